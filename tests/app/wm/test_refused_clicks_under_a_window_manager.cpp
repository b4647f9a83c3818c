// A click that the window refuses while a save waits on a stick that stopped answering, given as a
// user gives it: through a real X server with a window manager, by xdotool. Once the stick answers
// and the save has ended, the keys and the tab's current cell are where they were before the click,
// without another click: a letter reaches the name field that had the keys, or Down moves the row of
// My Computer that had them. Each test runs its own Xvfb and openbox and a stick of its own in a
// mount namespace of its own; it is skipped where one of them, or xdotool, xprop or xwininfo, is
// missing.
#include "desktop.h"
#include "stoppable_fat.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

using namespace TestProgram;

namespace {

constexpr int trials = 8;

const QByteArray refused = "Waiting for a device to answer. Try again in a moment.";

struct Scenario
{
    const char *name;
    const char *startRow;  // the row of My Computer clicked first; null: the name field
    const char *clickedAt; // a where command, or a cellat command for a cell of the tab's table
};

// The program with the stick's plan open in a tab, on a desktop of its own.
class Session
{
public:
    Desktop desktop;
    std::unique_ptr<StoppableFat> stick;
    Control control;
    QString errors;

    ::testing::AssertionResult starts()
    {
        stick = std::make_unique<StoppableFat>(TestSupport::makeTempDir(QStringLiteral("img")),
                                               QStringLiteral("/media/qx-refused"));
        if (!stick->mounted)
            return ::testing::AssertionFailure() << stick->reason;
        // Three channels, so that a click can land on a cell that is not current.
        const QString plan = savePlan(stick->mountPoint() + QLatin1Char('/'), "Field", 3);
        if (plan.isEmpty())
            return ::testing::AssertionFailure() << "the stick's plan was not saved";
        control.showOn(desktop.display());
        errors = TestSupport::makeTempDir(QStringLiteral("errors")) + QStringLiteral("/stderr");
        control.keepErrorsIn(errors);
        const ::testing::AssertionResult started =
            control.startsShowing("|Drive /media/qx-refused/", Control::Documents);
        if (!started)
            return started;
        if (control.ask("open " + QFile::encodeName(plan), "open:") != " Field")
            return ::testing::AssertionFailure() << "the plan did not open";
        return ::testing::AssertionSuccess();
    }

    // Where the program and the window manager have the keys, for a failure.
    QByteArray where()
    {
        return "focus " + control.ask("focus", "focus:") + ", active window " + desktop.activeWindow() +
               ", windows " + control.ask("windows", "windows:") + ", cell " + control.ask("cell", "cell:") +
               ", current " + control.ask("current", "current:") + ", notice " +
               control.ask("notice", "notice:");
    }

    std::string errorsEnd() const
    {
        QFile file(errors);
        return file.open(QIODevice::ReadOnly) ? file.readAll().right(4000).toStdString() : std::string();
    }

    // One trial: the tab renamed, the keys put where the scenario starts with a click, Ctrl+S
    // answered Yes once the stick stopped, the scenario's click given during the save's wait, and
    // the stick let answer.
    ::testing::AssertionResult savesWithARefusedClick(const Scenario &scenario, int trial)
    {
        const QByteArray renamed = "Roof" + QByteArray::number(trial);
        if (control.ask("name " + renamed, "name:") != "* " + renamed)
            return ::testing::AssertionFailure() << "the plan was not renamed";
        const QByteArray start = scenario.startRow ? QByteArray(scenario.startRow) : QByteArray("leName");
        desktop.click(control.ask("where " + start, "where:"));
        if (!comes(control, "focus", hasTheKeys(scenario)))
            return ::testing::AssertionFailure()
                   << "the first click did not give the keys: " << where().toStdString();
        m_cell = control.ask("cell", "cell:");
        m_current = control.ask("current", "current:");
        desktop.key("ctrl+s");
        if (!comes(control, "box", is("File was modified|Save changes?"), commandBound))
            return ::testing::AssertionFailure() << "Ctrl+S asked nothing: " << where().toStdString();
        stick->stop();
        desktop.key("Return");
        if (!comes(control, "waiting", is("1"), commandBound)) {
            stick->carryOn();
            return ::testing::AssertionFailure() << "the save did not wait on the stick";
        }
        const QByteArray command = scenario.clickedAt;
        desktop.click(control.ask(command, command.split(' ').first() + ':'));
        const bool clickRefused = comes(control, "notice", is(refused));
        const bool stillWaiting = control.ask("waiting", "waiting:") == "1";
        stick->carryOn();
        if (!stillWaiting)
            return ::testing::AssertionFailure()
                   << "the wait ended under the click: " << where().toStdString();
        if (!clickRefused)
            return ::testing::AssertionFailure() << "the click was not refused: " << where().toStdString();
        if (!comes(control, "tab", is(" " + renamed), commandBound))
            return ::testing::AssertionFailure() << "the save did not end: " << where().toStdString();
        return ::testing::AssertionSuccess();
    }

    // The keys and the tab's cell are where they were, and the keys reach the widget that had them.
    ::testing::AssertionResult keysStayed(const Scenario &scenario)
    {
        if (!comes(control, "focus", hasTheKeys(scenario)))
            return ::testing::AssertionFailure() << "the keys moved: " << where().toStdString();
        if (control.ask("cell", "cell:") != m_cell)
            return ::testing::AssertionFailure()
                   << "the current cell moved from " << m_cell.toStdString() << ": " << where().toStdString();
        if (control.ask("current", "current:") != m_current)
            return ::testing::AssertionFailure()
                   << "a current row moved from " << m_current.toStdString() << ": " << where().toStdString();
        if (scenario.startRow) {
            desktop.key("Down");
            const auto moved = [this](const QByteArray &c) {
                return c.split('|').value(1) != m_current.split('|').value(1);
            };
            if (!comes(control, "current", moved))
                return ::testing::AssertionFailure()
                       << "Down did not move My Computer's row: " << where().toStdString();
        } else {
            desktop.type("q");
            if (!comes(control, "tab", [](const QByteArray &t) { return t.endsWith("q"); }))
                return ::testing::AssertionFailure()
                       << "the letter did not reach the name field: " << where().toStdString();
        }
        return ::testing::AssertionSuccess();
    }

private:
    static std::function<bool(const QByteArray &)> hasTheKeys(const Scenario &scenario)
    {
        const QByteArray widget = scenario.startRow ? "localStorageView" : "leName";
        return [widget](const QByteArray &f) {
            const Focus focus(f);
            return focus.widget == widget && focus.active == mainWindow;
        };
    }

    QByteArray m_cell;
    QByteArray m_current;
};

const Scenario scenarios[] = {
    {"FromTheNameFieldOnACellOfTheTable", nullptr, "cellat 2 1"},
    {"FromTheNameFieldOnARowOfMyComputer", nullptr, "where Satellites"},
    {"FromMyComputerOnACellOfTheTable", "Channel plans", "cellat 2 1"},
};

void PrintTo(const Scenario &scenario, std::ostream *out)
{
    *out << scenario.name;
}

class RefusedClicksUnderAWindowManager : public ::testing::TestWithParam<Scenario>
{
};

TEST_P(RefusedClicksUnderAWindowManager, LeaveTheKeysAndTheCurrentCellWhereTheyWere)
{
    OSTREL_START_SESSION(s);
    const Scenario &scenario = GetParam();

    int failed = 0;
    for (int trial = 1; trial <= trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        ASSERT_TRUE(s.savesWithARefusedClick(scenario, trial))
            << failed << " of " << trial - 1 << " trials failed";
        const ::testing::AssertionResult stayed = s.keysStayed(scenario);
        EXPECT_TRUE(stayed);
        failed += stayed ? 0 : 1;
    }
    EXPECT_EQ(failed, 0) << "of " << trials << " trials";
    // The tab's last letter, where one was typed, is dropped as the window closes.
    s.control.send("close");
    if (comes(s.control, "box", startsWith("Quit the program?|")))
        s.control.send("press No");
    QProcess &program = s.control.process();
    EXPECT_TRUE(program.state() == QProcess::NotRunning || program.waitForFinished(10000)) << s.errorsEnd();
    EXPECT_TRUE(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0) << s.errorsEnd();
}

INSTANTIATE_TEST_SUITE_P(DuringADeviceWait, RefusedClicksUnderAWindowManager, ::testing::ValuesIn(scenarios),
                         [](const ::testing::TestParamInfo<Scenario> &info) { return info.param.name; });

} // namespace
