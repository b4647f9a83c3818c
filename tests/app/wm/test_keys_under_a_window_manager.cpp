// The keys after the commands that show boxes and the wait window over or beside the main window,
// given as a user gives them: through a real X server with a window manager, by xdotool. After each
// command, without a click, Down (Up on the last row) and a letter move the current row of the pane
// that had the keys, a letter reaches the name field that had them, and Ctrl+S asks to save the
// edited tab. Each test runs its own Xvfb and openbox and a stick of its own in a mount namespace of
// its own; it is skipped where one of them, or xdotool, xprop or xwininfo, is missing.
#include "keys_session.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <ostream>

using namespace TestProgram;

namespace {

struct Scenario
{
    const char *name;
    const char *deviceSection;
    Start start;
    std::function<::testing::AssertionResult(Session &)> command;
};

const Scenario scenarios[] = {
    {"ACopyFromTheContextMenuConfirmedWithReturn", "Transport streams", {Pane::Devices, "TS01.TS"},
     [](Session &s) { return copiesFromTheMenu(s, "TS01.TS"); }},
    {"ASameNameQuestionAnsweredWithReturn", "Channel plans", {Pane::Devices, "Field"},
     [](Session &s) { return copiesFromTheMenu(s, "Field", [](Session &t) { t.desktop.key("Return"); }); }},
    {"ASameNameQuestionAnsweredWithEscape", "Channel plans", {Pane::Devices, "Field"},
     [](Session &s) { return copiesFromTheMenu(s, "Field", [](Session &t) { t.desktop.key("Escape"); }); }},
    {"ASameNameQuestionAnsweredByItsButton", "Channel plans", {Pane::Devices, "Field"},
     [](Session &s) { return copiesFromTheMenu(s, "Field", [](Session &t) { clickOnTheBox(t, "Replace"); }); }},
    // A copy that waits on the stick: a click and a key in the window meanwhile are refused.
    {"PressesRefusedDuringADeviceWait", "Transport streams", {Pane::Devices, nullptr},
     [](Session &s) {
         s.control.send("copy " + QFile::encodeName(s.stick->mountPoint()) + "/QX410MEM/TS/TS01.TS");
         if (!comes(s.control, "box", startsWith("Copy|"), commandBound))
             return ::testing::AssertionFailure() << "the copy asked nothing";
         s.stick->stop();
         s.desktop.key("Return");
         if (!comes(s.control, "waiting", is("1"), commandBound)) {
             s.stick->carryOn();
             return ::testing::AssertionFailure() << "the copy did not wait on the stick";
         }
         // The copy under way answers before the device wait does.
         const QByteArray refused = "Another operation is in progress. Try again when it has finished.";
         // The path line above the devices pane, which the wait window in the middle leaves free.
         s.desktop.click(s.control.ask("where devicesCwd", "where:"));
         const bool clickRefused = comes(s.control, "notice", is(refused));
         s.desktop.type("x");
         s.control.ask("ping", "pong");
         s.stick->carryOn();
         if (!clickRefused)
             return ::testing::AssertionFailure() << "the click was not refused: " << s.where().toStdString();
         return s.commandEnded();
     }},
    // Delete's question answered No and the damaged plan's error box, each by a click.
    {"TwoBoxesInARowAnsweredByClicks", "Transport streams", {Pane::Local, "*corrupted file*"},
     [](Session &s) {
         s.desktop.key("Delete");
         if (!comes(s.control, "box", startsWith("Delete files|"), commandBound))
             return ::testing::AssertionFailure() << "Delete asked nothing";
         clickOnTheBox(s, "No");
         if (!comes(s.control, "box", is(""), commandBound))
             return ::testing::AssertionFailure() << "No did not answer";
         s.desktop.key("Return");
         if (!comes(s.control, "box", [](const QByteArray &b) { return b.endsWith("|File is corrupted"); },
                    commandBound))
             return ::testing::AssertionFailure() << "the damaged plan showed no error: " << s.where().toStdString();
         clickOnTheBox(s, "OK");
         return s.commandEnded();
     }},
};

void PrintTo(const Scenario &scenario, std::ostream *out)
{
    *out << scenario.name;
}

class KeysUnderAWindowManager : public ::testing::TestWithParam<Scenario>
{
};

TEST_P(KeysUnderAWindowManager, ReachWhereTheyWereWithoutAClick)
{
    OSTREL_START_SESSION(s);
    const Scenario &scenario = GetParam();
    ASSERT_TRUE(s.showsSections(scenario.deviceSection));

    runTrials(s, scenario.start, scenario.command);
}

INSTANTIATE_TEST_SUITE_P(AfterEachCommand, KeysUnderAWindowManager, ::testing::ValuesIn(scenarios),
                         [](const ::testing::TestParamInfo<Scenario> &info) { return info.param.name; });

} // namespace
