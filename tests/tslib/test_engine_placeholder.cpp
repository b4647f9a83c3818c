// The engine over the product's link placeholder: a co-processor engine starts and fails at its
// first link request; a local engine never uses the link.
#include "engine/mpegcore.h"
#include "snapshot_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Guards the two logs below. The callbacks append under it; the tests clear the logs before an
// engine exists and read them, under the lock, after it is destroyed.
std::mutex g_lock;
std::vector<uint32_t> g_events;
std::vector<std::pair<uint32_t, int32_t>> g_dones;

// Keeps just the event code, in order of arrival; the other arguments do not matter to these
// tests.
void onEvent(tMpegCore *, uint32_t code, uint32_t, void *, uint32_t, int32_t, void *)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_events.push_back(code);
}

// Logs the command with its result, since a call may return 0 and report its failure only here.
void onDone(tMpegCore *, uint32_t code, void *, uint32_t, int32_t result)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_dones.emplace_back(code, result);
}

} // namespace

TEST(EnginePlaceholder, ACoProcessorEngineStartsThenFailsAtItsFirstLinkRequest)
{
    g_events.clear();
    g_dones.clear();
    const tMpegCoreParams params{MPEG_BACKEND_COPROCESSOR, onEvent, onDone, nullptr, nullptr, 0};
    // Preset to 1, so the 0 expected afterwards must come from the create call.
    uint32_t code = 1;
    tMpegCore *engine = MpegCoreCreate(&params, &code);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(code, 0u);
    uint8_t block[MPEG_PARAMS_SIZE] = {};
    EXPECT_EQ(MpegCoreStart(engine, block), uint32_t{X_ERR_INVALID_COMMAND});
    EXPECT_EQ(MpegCoreStart(engine, block), uint32_t{X_ERR_INVALID_COMMAND}); // refused: failed
    EXPECT_EQ(MpegCoreStop(engine), uint32_t{X_ERR_INVALID_COMMAND});
    // The poll itself returns 0 although the engine has failed; its error arrives through onDone,
    // as the list at the end of the test shows.
    EXPECT_EQ(MpegCorePollStatus(engine), 0u);
    EXPECT_EQ(MpegCoreRefreshAllWait(engine), uint32_t{X_ERR_INVALID_COMMAND});
    EXPECT_EQ(MpegCoreDestroy(engine), 0u);
    std::lock_guard<std::mutex> hold(g_lock);
    ASSERT_FALSE(g_events.empty());
    // Only the two ends of the log are pinned: started first, ending last. Events in between are
    // left open.
    EXPECT_EQ(g_events.front(), uint32_t{MPEG_EVENT_STARTED});
    EXPECT_EQ(g_events.back(), uint32_t{MPEG_EVENT_ENDING});
    // Two completions in all. The second start, the stop and the refresh return their errors
    // directly and add no entry.
    const std::vector<std::pair<uint32_t, int32_t>> expected{{MPEG_CMD_START, 0},
                                                             {MPEG_CMD_POLL_STATUS, X_ERR_INVALID_COMMAND}};
    EXPECT_EQ(g_dones, expected);
}

TEST(EnginePlaceholder, DirectStartsFailTheEngineAtTheirFirstFrame)
{
    // Runs without callbacks, so both may be null. The status keeps its 5, because a failed direct
    // start must not write to it.
    const tMpegCoreParams params{MPEG_BACKEND_COPROCESSOR, nullptr, nullptr, nullptr, nullptr, 0};
    tMpegCore *engine = MpegCoreCreate(&params, nullptr);
    ASSERT_NE(engine, nullptr);
    uint32_t status = 5;
    EXPECT_EQ(MpegCoreStartDirectAB(engine, &status), uint32_t{X_ERR_INVALID_COMMAND});
    EXPECT_EQ(MpegCoreStartDirectB(engine, &status), uint32_t{X_ERR_INVALID_COMMAND});
    EXPECT_EQ(status, 5u);
    uint8_t block[MPEG_PARAMS_SIZE] = {};
    // The failure outlasts the call that caused it: even an ordinary start is refused afterwards,
    // and only destroying the engine still succeeds.
    EXPECT_EQ(MpegCoreStart(engine, block), uint32_t{X_ERR_INVALID_COMMAND}); // failed for good
    EXPECT_EQ(MpegCoreDestroy(engine), 0u);
}

TEST(EnginePlaceholder, ALocalEngineAnswersWithoutTheLink)
{
    g_events.clear();
    g_dones.clear();
    const tMpegCoreParams params{MPEG_BACKEND_LOCAL, onEvent, onDone, nullptr, nullptr, 0};
    tMpegCore *engine = MpegCoreCreate(&params, nullptr);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(MpegCorePing(engine), 0u);
    EXPECT_EQ(MpegCoreRefreshAllWait(engine), 0u);
    EXPECT_EQ(MpegCoreDestroy(engine), 0u);
    std::lock_guard<std::mutex> hold(g_lock);
    // The whole sequence is pinned here: one event for each of the four calls, from create to
    // destroy. The ending event must be in the log by the time destroy returns.
    const std::vector<uint32_t> expected{MPEG_EVENT_STARTED, MPEG_EVENT_PING, MPEG_EVENT_REFRESHED_WAIT,
                                         MPEG_EVENT_ENDING};
    EXPECT_EQ(g_events, expected);
}

using namespace SnapshotBuilder;

// A save needs the quiet refresh, which needs the link; a loaded snapshot makes the engine local.
TEST(EnginePlaceholder, ACoProcessorEngineCannotSaveButALoadMakesItLocal)
{
    // A local engine first saves an untouched state, which becomes the reference bytes for the
    // rest of the test.
    const tMpegCoreParams local{MPEG_BACKEND_LOCAL, nullptr, nullptr, nullptr, nullptr, 0};
    tMpegCore *source = MpegCoreCreate(&local, nullptr);
    ASSERT_NE(source, nullptr);
    ResetStream(1);
    ASSERT_EQ(MpegCoreSaveSnapshot(source, 1, MemoryWrite), 0u);
    EXPECT_EQ(Streams()[0].bytes.size(), 1056u);
    EXPECT_EQ(MpegCoreDestroy(source), 0u);

    const tMpegCoreParams params{MPEG_BACKEND_COPROCESSOR, nullptr, nullptr, nullptr, nullptr, 0};
    tMpegCore *engine = MpegCoreCreate(&params, nullptr);
    ASSERT_NE(engine, nullptr);
    // Copied before ResetStream replaces the memory stream, as the same bytes are loaded later and
    // compared once more at the end.
    const tBytes empty = Streams()[0].bytes;
    ResetStream(1);
    EXPECT_EQ(MpegCoreSaveSnapshot(engine, 1, MemoryWrite), uint32_t{X_ERR_SNAPSHOT_SAVE});
    // A refused save must not leave a partial stream behind.
    EXPECT_TRUE(Streams()[0].bytes.empty());
    ResetStream(1, empty);
    EXPECT_EQ(MpegCoreLoadSnapshot(engine, 1, MemoryRead), 0u);
    uint8_t block[MPEG_PARAMS_SIZE] = {};
    // The error has changed from X_ERR_INVALID_COMMAND to X_ERR_NOT_LOCAL, which shows that the
    // load turned the engine local. The save that failed before now works and returns the loaded
    // bytes unchanged.
    EXPECT_EQ(MpegCoreStart(engine, block), uint32_t{X_ERR_NOT_LOCAL});
    ResetStream(1);
    EXPECT_EQ(MpegCoreSaveSnapshot(engine, 1, MemoryWrite), 0u);
    EXPECT_EQ(Streams()[0].bytes, empty);
    EXPECT_EQ(MpegCoreDestroy(engine), 0u);
}
