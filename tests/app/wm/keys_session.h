// The program with a stick and an edited tab on a desktop of its own (desktop.h), for the tests
// of where the keys go after the commands that show boxes and the wait window: a trial puts the keys
// on a pane's row or the tab's name field with a click, runs a command, and checks, without a click,
// that Down (Up on the last row) and a letter move the current row of the pane that had the keys, a
// letter reaches the name field that had them, and Ctrl+S asks to save the edited tab.
#pragma once

#include "desktop.h"
#include "stoppable_fat.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <functional>
#include <memory>
#include <string>

namespace TestProgram {

constexpr int trials = 20;

enum class Pane
{
    Devices,
    Local
};

// Where the keys are when a trial begins: a row of a pane, clicked, or the tab's name field.
struct Start
{
    Pane pane;
    const char *row; // null: the name field
};

// The program with a stick and an edited tab on a desktop of its own.
class Session
{
public:
    Desktop desktop;
    std::unique_ptr<StoppableFat> stick;
    Control control;
    QString errors;

    // Sets the stick and the local store up and starts the program on the desktop, told its display
    // as naming says (Program::showOn).
    ::testing::AssertionResult starts(Program::Naming naming = Program::Naming::Environment,
                                      const QString &environmentDisplay = QString())
    {
        stick = std::make_unique<StoppableFat>(TestSupport::makeTempDir(QStringLiteral("img")),
                                               QStringLiteral("/media/qx-keys"));
        if (!stick->mounted)
            return ::testing::AssertionFailure() << stick->reason;
        // On the stick: two streams, two plans, and results that are offered for download.
        const QString analyser = stick->mountPoint() + QStringLiteral("/QX410MEM/");
        for (const char *stream : {"TS/TS01.TS", "TS/TS02.TS"})
            if (!write(analyser + QLatin1String(stream), QByteArray(188 * 16, char(0x47))))
                return ::testing::AssertionFailure() << "the streams were not written";
        if (savePlan(stick->mountPoint() + QLatin1Char('/'), "Field").isEmpty() ||
            savePlan(stick->mountPoint() + QLatin1Char('/'), "Meadow").isEmpty())
            return ::testing::AssertionFailure() << "the stick's plans were not saved";
        // In My Computer: the plan of the tab, a namesake of the stick's first plan and a damaged plan.
        const QString local = Program::localStore();
        if (!QDir().mkpath(local + QStringLiteral("QX410MEM")))
            return ::testing::AssertionFailure() << "My Computer's folder was not made";
        m_plan = savePlan(local, "Town");
        if (m_plan.isEmpty() || savePlan(local, "Field").isEmpty() ||
            !write(local + QStringLiteral("QX410MEM/TVPLAN/TVPLAN09.INI"), "[broken\x01\x02"))
            return ::testing::AssertionFailure() << "the local plans were not saved";

        control.showOn(desktop.display(), naming, environmentDisplay);
        errors = TestSupport::makeTempDir(QStringLiteral("errors")) + QStringLiteral("/stderr");
        control.keepErrorsIn(errors);
        const ::testing::AssertionResult started = control.startsShowing("|Drive /media/qx-keys/", Control::Documents);
        if (!started)
            return started;
        const ::testing::AssertionResult declined = declinesTheResultsOffer(control);
        if (!declined)
            return declined;
        if (control.ask("open " + QFile::encodeName(m_plan), "open:") != " Town")
            return ::testing::AssertionFailure() << "the plan did not open";
        if (control.ask("name Roof", "name:") != "* Roof")
            return ::testing::AssertionFailure() << "the plan was not renamed";
        return ::testing::AssertionSuccess();
    }

    // Enters a section of the stick in the devices pane, and the channel plans in the local one.
    ::testing::AssertionResult showsSections(const char *deviceSection)
    {
        if (control.ask("enter Drive /media/qx-keys/", "enter:").isEmpty() ||
            control.ask(QByteArray("enter ") + deviceSection, "enter:").isEmpty())
            return ::testing::AssertionFailure() << "the stick's section was not entered";
        desktop.click(control.ask("where Channel plans", "where:"), "1", "2");
        const auto shown = [](const QByteArray &w) { return !w.isEmpty(); };
        if (!comes(control, "where *corrupted file*", shown, commandBound))
            return ::testing::AssertionFailure() << "the local plans are not shown";
        return ::testing::AssertionSuccess();
    }

    // Puts the keys where the trial begins, with a click, and answers whether they are there.
    ::testing::AssertionResult begins(const Start &start)
    {
        const QByteArray target = start.row ? QByteArray(start.row) : QByteArray("leName");
        desktop.click(control.ask("where " + target, "where:"));
        const QByteArray widget = start.row ? (start.pane == Pane::Devices ? "deviceView" : "localStorageView")
                                            : "leName";
        const auto there = [&widget](const QByteArray &f) {
            const Focus focus(f);
            return focus.widget == widget && focus.active == mainWindow;
        };
        if (!comes(control, "focus", there))
            return ::testing::AssertionFailure() << "the click on " << target.toStdString()
                                                 << " did not give the keys: " << where().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Waits until the command has ended: no box and no wait window is shown, and the window manager
    // calls the main window active again, as the user sees it.
    ::testing::AssertionResult commandEnded()
    {
        const auto over = [](const QByteArray &w) { return !w.contains("MessageBox") && !w.contains("WaitWindow"); };
        if (!comes(control, "windows", over, commandBound))
            return ::testing::AssertionFailure() << "the command did not end: "
                                                 << control.ask("windows", "windows:").toStdString();
        const QByteArray main = Focus(control.ask("focus", "focus:")).mainNumber;
        QElapsedTimer clock;
        clock.start();
        while (desktop.activeWindow() != main && clock.elapsed() < keyBound)
            QThread::msleep(20);
        if (desktop.activeWindow() != main)
            return ::testing::AssertionFailure() << "the window manager does not call the window active";
        return ::testing::AssertionSuccess();
    }

    // The last lines the program wrote to its standard error, for a failure.
    std::string errorsEnd() const
    {
        QFile file(errors);
        return file.open(QIODevice::ReadOnly) ? file.readAll().right(4000).toStdString() : std::string();
    }

    // Where the program and the window manager have the keys, for a failure.
    QByteArray where()
    {
        return "focus " + control.ask("focus", "focus:") + ", active window " + desktop.activeWindow() + ", windows " +
               control.ask("windows", "windows:") + ", notice " + control.ask("notice", "notice:");
    }

    // The keys that the pane or the field that had them takes, and Ctrl+S.
    ::testing::AssertionResult keysWork(const Start &start)
    {
        const ::testing::AssertionResult taken = start.row ? paneTakesKeys(start.pane) : fieldTakesKeys();
        if (!taken)
            return taken;
        desktop.key("ctrl+s");
        if (!comes(control, "box", is("File was modified|Save changes?")))
            return ::testing::AssertionFailure() << "Ctrl+S asked nothing: " << where().toStdString();
        desktop.key("Escape");
        if (!comes(control, "box", is("")))
            return ::testing::AssertionFailure() << "Escape did not answer the question";
        return ::testing::AssertionSuccess();
    }

private:
    static bool write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
               file.write(bytes) == bytes.size();
    }

    // Down (Up from the last row) moves the current row, and the first letter of the row that was
    // current brings it back.
    ::testing::AssertionResult paneTakesKeys(Pane pane)
    {
        const int index = pane == Pane::Devices ? 0 : 1;
        const QList<QByteArray> current = control.ask("current", "current:").split('|');
        const QByteArray before = current.value(index);
        const bool last = current.value(2 + 2 * index).toInt() + 1 >= current.value(3 + 2 * index).toInt();
        const auto row = [index](const QByteArray &c) { return c.split('|').value(index); };
        desktop.key(last ? "Up" : "Down");
        if (!comes(control, "current", [&](const QByteArray &c) { return row(c) != before; }))
            return ::testing::AssertionFailure() << (last ? "Up" : "Down") << " did not move the row "
                                                 << before.toStdString() << ": " << where().toStdString();
        desktop.type(before.left(1).constData());
        if (!comes(control, "current", [&](const QByteArray &c) { return row(c) == before; }))
            return ::testing::AssertionFailure() << "the letter did not bring back the row " << before.toStdString()
                                                 << ": " << where().toStdString();
        return ::testing::AssertionSuccess();
    }

    // A letter reaches the name field, and BackSpace takes it away.
    ::testing::AssertionResult fieldTakesKeys()
    {
        const QByteArray before = control.ask("tab", "tab:");
        desktop.type("q");
        if (!comes(control, "tab", [&](const QByteArray &t) { return t.endsWith("q") && t != before; }))
            return ::testing::AssertionFailure() << "the letter did not reach the name field: " << where().toStdString();
        desktop.key("BackSpace");
        if (!comes(control, "tab", [&](const QByteArray &t) { return !t.endsWith("q"); }))
            return ::testing::AssertionFailure() << "BackSpace did not reach the name field";
        return ::testing::AssertionSuccess();
    }

    QString m_plan;
};

// Copies the stick's first row of the shown section into My Computer from its context menu and
// confirms with Return; the same-name question, where one comes, is answered by answer.
inline ::testing::AssertionResult copiesFromTheMenu(Session &s, const char *row,
                                                    const std::function<void(Session &)> &answer = nullptr)
{
    s.desktop.click(s.control.ask(QByteArray("where ") + row, "where:"), "3");
    const QByteArray entry = s.control.askUntil(
        "where Copy to \"My Computer\"", "where:", [](const QByteArray &w) { return !w.isEmpty(); }, keyBound);
    if (entry.isEmpty())
        return ::testing::AssertionFailure() << "no context menu: " << s.where().toStdString();
    s.desktop.click(entry);
    if (!comes(s.control, "box", startsWith("Copy|"), commandBound))
        return ::testing::AssertionFailure() << "the copy asked nothing";
    s.desktop.key("Return");
    if (answer) {
        if (!comes(s.control, "box", startsWith("File already exists|"), commandBound))
            return ::testing::AssertionFailure() << "no same-name question: " << s.where().toStdString();
        answer(s);
    }
    return s.commandEnded();
}

// Clicks the button of that text on the open box.
inline void clickOnTheBox(Session &s, const char *button)
{
    s.desktop.click(s.control.askUntil(
        QByteArray("where ") + button, "where:", [](const QByteArray &w) { return !w.isEmpty(); }, keyBound));
}

// The trials of the command from start, each beginning with a click that puts the keys there; then
// the window closes, dropping the tab's edit, and the program ends well.
inline void runTrials(Session &s, const Start &start,
                      const std::function<::testing::AssertionResult(Session &)> &command)
{
    int failed = 0;
    for (int trial = 1; trial <= trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        // Once the keys stay lost, no click gives them back: the trials end there.
        ASSERT_TRUE(s.begins(start)) << failed << " of " << trial - 1 << " trials failed";
        ASSERT_TRUE(command(s));
        const ::testing::AssertionResult worked = s.keysWork(start);
        EXPECT_TRUE(worked);
        failed += worked ? 0 : 1;
    }
    EXPECT_EQ(failed, 0) << "of " << trials << " trials";
    // The tab's edit is dropped as the window closes.
    s.control.send("close");
    EXPECT_TRUE(comes(s.control, "box", startsWith("Quit the program?|"), commandBound));
    s.control.send("press No");
    EXPECT_TRUE(s.control.process().waitForFinished(10000));
    EXPECT_TRUE(s.control.process().exitStatus() == QProcess::NormalExit && s.control.process().exitCode() == 0)
        << s.errorsEnd();
}

} // namespace TestProgram
