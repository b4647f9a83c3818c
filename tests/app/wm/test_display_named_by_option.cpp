// The keys after a box when the program is told its display by Qt's -display option alone, or with
// DISPLAY naming another server: the window system's word on the focus is asked of, and told to,
// the server that the window shows on (the program's answer to serverfocus, and the keys after
// twenty boxes). No platform is asked for, so the start goes by the option too, and the program's
// own parser must not refuse it. Skipped as the other window-manager tests are (keys_session.h).
#include "keys_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace TestProgram;

namespace {

struct Naming
{
    const char *name;
    bool otherServerInDisplay; // DISPLAY names a server of its own; else DISPLAY is unset
};

void PrintTo(const Naming &naming, std::ostream *out)
{
    *out << naming.name;
}

class KeysOnADisplayNamedByOption : public ::testing::TestWithParam<Naming>
{
};

TEST_P(KeysOnADisplayNamedByOption, ComeBackAfterEachSameNameQuestionAnsweredWithEscape)
{
    OSTREL_IN_PRIVATE_MOUNTS();
    Session s;
    if (!s.desktop.ready)
        GTEST_SKIP() << s.desktop.reason;
    std::unique_ptr<Desktop> other;
    if (GetParam().otherServerInDisplay) {
        other = std::make_unique<Desktop>();
        if (!other->ready)
            GTEST_SKIP() << other->reason;
    }
    const ::testing::AssertionResult started =
        s.starts(Program::Naming::Option, other ? other->display() : QString());
    if (!started && s.stick && !s.stick->mounted)
        GTEST_SKIP() << s.stick->reason;
    ASSERT_TRUE(started) << s.errorsEnd();
    ASSERT_TRUE(s.showsSections("Channel plans"));

    runTrials(s, {Pane::Devices, "Field"}, [](Session &t) {
        // The program asks the server that shows the window, where the click gave it the keys.
        if (!comes(t.control, "serverfocus", is("1")))
            return ::testing::AssertionFailure() << "the program asks another server where the keys are";
        return copiesFromTheMenu(t, "Field", [](Session &u) { u.desktop.key("Escape"); });
    });
}

const Naming namings[] = {
    {"WithoutDISPLAY", false},
    {"WithDISPLAYNamingAnotherServer", true},
};

INSTANTIATE_TEST_SUITE_P(DisplayNamedByOption, KeysOnADisplayNamedByOption, ::testing::ValuesIn(namings),
                         [](const ::testing::TestParamInfo<Naming> &info) { return info.param.name; });

} // namespace
