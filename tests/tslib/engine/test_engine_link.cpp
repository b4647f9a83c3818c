// The engine on its co-processor backend over the scripted link: start frames and their answers,
// the failed state, stop and the stop poll, periodic status, link events, command-queue overflow
// from the data-ready callback, and packets too short for their kind.
#include "engine_fixture.h"

#include "engine/mpegcore_record.h"

#include <future>
#include <iterator>
#include <thread>

using namespace EngineFixture;

namespace {

class EngineLink : public EngineTest
{
};

// The checks are EXPECT, since a gtest ASSERT needs a function that returns void. A start that
// fails therefore still hands back the engine, and callers test only for null. The default block
// is built anew for each call.
tMpegCore *startedEngine(std::vector<uint8_t> block = params())
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    EXPECT_NE(engine, nullptr);
    if (engine) {
        EXPECT_EQ(MpegCoreStart(engine, block.data()), 0u);
    }
    return engine;
}

// A status packet: kind 3, the word, 18 values counting up from first.
tStandInBytes statusPacket(uint32_t word, uint32_t first, size_t size = MPEGCPU_STATUS_PACKET_SIZE)
{
    // The two header bytes, the 4-byte word and 18 values of 4 bytes make 2 + 4 + 72 = 78 bytes,
    // low byte first: the word 0x22 goes in as 22 00 00 00. With first = 200, value 0 is 200 and
    // value 17 is 217.
    tStandInBytes packet{MPEGCPU_PACKET_STATUS, 0};
    for (int i = 0; i < 4; ++i)
        packet.push_back(static_cast<uint8_t>(word >> (8 * i)));
    for (uint32_t v = 0; v < 18; ++v)
        for (int i = 0; i < 4; ++i)
            packet.push_back(static_cast<uint8_t>((first + v) >> (8 * i)));
    // A smaller size cuts the tail, so 77 drops the top byte of value 17. A larger one appends
    // zeros, so 200 adds 122 bytes that belong to no value.
    packet.resize(size);
    return packet;
}

// Answers every frame as the default co-processor does, except starts and commands, whose
// responses are cut to the given sizes.
tStandInResponder cutResponses(size_t startSize, size_t commandSize)
{
    // The default answer's code is passed on unchanged, so the link itself reports no new error
    // and just the length of the response is wrong. The sizes are captured by value because the
    // responder is called long after this function has returned. A size of 6 is what tests pass
    // for the kind that should stay usable.
    return [startSize, commandSize](const tStandInFrame &frame, tStandInBytes &response) {
        const uint32_t code = StandInDefaultAnswer(frame, response);
        if (frame.kind == MPEGCPU_FRAME_START)
            response.resize(startSize);
        if (frame.kind == MPEGCPU_FRAME_COMMAND)
            response.resize(commandSize);
        return code;
    };
}

} // namespace

// Neighbouring bytes of the block differ, so a field copied from the wrong offset shows up in the
// comparison. The frame is then checked piece by piece against the block, and a table of small
// blocks covers the bits of frame byte 2.
TEST_F(EngineLink, TheStartFrameCarriesTheParameterBlockInItsPlaces)
{
    std::vector<uint8_t> block(MPEG_PARAMS_SIZE);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(0x80 + i);
    tMpegCore *engine = startedEngine(block);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(MpegCoreCallInThread(
                  engine, [](uint32_t) { return 0; }, 0),
              0u); // the poll is through
    const std::vector<tStandInFrame> frames = StandInFrames();
    ASSERT_FALSE(frames.empty());
    const tStandInBytes &frame = frames[0].bytes;
    ASSERT_EQ(frame.size(), MPEGCPU_START_FRAME_SIZE);
    EXPECT_EQ(frame[0], 1);
    EXPECT_EQ(frame[1], 0);
    // Options A and B set, input mode 0x85 & 7 = 5.
    EXPECT_EQ(frame[2], 0x01 | 0x02 | 5 << 2);
    EXPECT_EQ(frame[3], 0);
    // Block bytes 6 and 7 go to frame bytes 4 and 5, block bytes 0 and 1 to frame bytes 8 and 9,
    // and the rest from block byte 8 to frame byte 10 on. Comparing vectors checks their lengths
    // too, so the frame has to be exactly two bytes longer than the block.
    EXPECT_EQ(tStandInBytes(frame.begin() + 4, frame.begin() + 6),
              tStandInBytes(block.begin() + 6, block.begin() + 8));
    EXPECT_EQ(frame[6], 0);
    EXPECT_EQ(frame[7], 0);
    EXPECT_EQ(tStandInBytes(frame.begin() + 8, frame.begin() + 10),
              tStandInBytes(block.begin(), block.begin() + 2));
    EXPECT_EQ(tStandInBytes(frame.begin() + 10, frame.end()), tStandInBytes(block.begin() + 8, block.end()));
    EXPECT_EQ(StandInPrepares(), 1u);
    // After the start the engine polls the status.
    EXPECT_EQ(frames[1].kind, MPEGCPU_FRAME_COMMAND);
    EXPECT_EQ(frames[1].code, MPEGCPU_CMD_STATUS_POLL);
    destroyEngine(engine);

    // An option counts as set for whatever nonzero value it has and gives a single bit: option A =
    // 7 gives 0x01, not 0x07. The input mode is cut to three bits before the shift, so 0xFF
    // becomes 7 and 7 << 2 = 0x1C, leaving the bits above it clear.
    const struct
    {
        uint8_t optionA, optionB, inputMode, expected;
    } options[] = {{0, 0, 0, 0x00}, {7, 0, 0, 0x01}, {0, 1, 0, 0x02}, {0, 0, 1, 0x04}, {0, 0, 0xFF, 0x1C}};
    // Refused starts still show their frames and leave the engine idle, so it ends at once.
    for (const auto &row : options) {
        StandInReset();
        StandInSetResponder([](const tStandInFrame &, tStandInBytes &response) {
            response = StandInStatusResponse(MPEGCPU_STATUS_RUNNING);
            return uint32_t{MPEGCPU_ERR_OK};
        });
        std::vector<uint8_t> small = params();
        small[MPEG_PARAM_OPTION_A] = row.optionA;
        small[MPEG_PARAM_OPTION_B] = row.optionB;
        small[MPEG_PARAM_INPUT_MODE] = row.inputMode;
        tMpegCore *next = makeEngine(MPEG_BACKEND_COPROCESSOR);
        ASSERT_NE(next, nullptr);
        // The start returns the co-processor's verdict, so its frame has been recorded by the time
        // the call is back and needs no further wait.
        EXPECT_EQ(MpegCoreStart(next, small.data()), uint32_t{X_ERR_START_REFUSED});
        EXPECT_EQ(StandInFrames().at(0).bytes[2], row.expected);
        destroyEngine(next);
    }
}

// Direct starts send the kept parameter block on the caller's thread with their own option bits,
// begin the analysis and hand back the co-processor's status word.
TEST_F(EngineLink, DirectStartsSetTheirOptionBitsOnTheCallersThread)
{
    // AB sets both bits and B sets bit 1 alone, whatever the block says. The rows with 1, 1 matter
    // most for B: option A is set in the block, yet the expected 0x02 has its bit cleared.
    struct
    {
        uint32_t (*start)(tMpegCore *, uint32_t *);
        uint8_t optionA, optionB, expected;
    } rows[] = {
        {MpegCoreStartDirectAB, 0, 0, 0x03},
        {MpegCoreStartDirectAB, 1, 1, 0x03},
        {MpegCoreStartDirectB, 0, 0, 0x02},
        {MpegCoreStartDirectB, 1, 1, 0x02},
    };
    for (const auto &row : rows) {
        StandInReset();
        std::vector<uint8_t> block = params();
        block[MPEG_PARAM_OPTION_A] = row.optionA;
        block[MPEG_PARAM_OPTION_B] = row.optionB;
        block[MPEG_PARAM_INPUT_MODE] = 1;
        block[MPEG_PARAM_START_OPTIONS] = 0x01; // log code 68
        // A refused start keeps the block in the engine for the direct start after it.
        StandInSetResponder([](const tStandInFrame &, tStandInBytes &response) {
            response = StandInStatusResponse(MPEGCPU_STATUS_RUNNING);
            return uint32_t{MPEGCPU_ERR_OK};
        });
        tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
        ASSERT_NE(engine, nullptr);
        ASSERT_EQ(MpegCoreStart(engine, block.data()), uint32_t{X_ERR_START_REFUSED});
        const std::thread::id caller = std::this_thread::get_id();
        std::thread::id sender;
        // The responder runs on the thread that sends the frame, so the id stored here tells the
        // caller's thread from the engine's. The word 0x40 has bit 0 clear and is therefore an
        // acceptance, and it differs from the preset 0xFFFFFFFF, which proves that the out word
        // was written.
        StandInSetResponder([&sender](const tStandInFrame &frame, tStandInBytes &response) {
            if (frame.kind == MPEGCPU_FRAME_START) {
                sender = std::this_thread::get_id();
                response = StandInStatusResponse(0x40);
                return uint32_t{MPEGCPU_ERR_OK};
            }
            return StandInDefaultAnswer(frame, response);
        });
        uint32_t status = 0xFFFFFFFF;
        EXPECT_EQ(row.start(engine, &status), 0u);
        EXPECT_EQ(status, 0x40u);
        EXPECT_EQ(sender, caller);
        const std::vector<tStandInFrame> frames = StandInFrames();
        // The three frames are the refused start, the direct start and the status poll that
        // follows an accepted start. They are counted without a wait, so the poll must have gone
        // out before the direct start returns.
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[1].kind, MPEGCPU_FRAME_START);
        // Input mode 1 adds 1 << 2 = 0x04, so byte 2 is 0x07 for AB and 0x06 for B. From byte 3 on
        // the frame must equal the refused one, which shows that the block came from the engine,
        // as the direct start is given none.
        EXPECT_EQ(frames[1].bytes[2], row.expected | 1 << 2);
        EXPECT_EQ(tStandInBytes(frames[1].bytes.begin() + 3, frames[1].bytes.end()),
                  tStandInBytes(frames[0].bytes.begin() + 3, frames[0].bytes.end()));
        EXPECT_EQ(frames[2].code, MPEGCPU_CMD_STATUS_POLL);
        const tMpegLog *log = MpegCoreGetLog(engine);
        // One entry is the start's own and the other comes from option bit 0. A count of 2 also
        // shows that the refused start left nothing in the log.
        ASSERT_EQ(log->count, 2u);
        EXPECT_EQ(log->entries[1].code, 68u);
        // Running now: a stop goes through the engine thread as after any start.
        const IdleWaitsPass idle(engine);
        EXPECT_EQ(MpegCoreStop(engine), 0u);
        EXPECT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_STOPPED));
        destroyEngine(engine);
    }
}

TEST_F(EngineLink, DirectStartsAnswerLikeTheStartCommand)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    ASSERT_NE(engine, nullptr);
    // Refused with status bit 0; without an out word; cut answer.
    StandInSetResponder([](const tStandInFrame &, tStandInBytes &response) {
        response = StandInStatusResponse(MPEGCPU_STATUS_RUNNING | 0x10);
        return uint32_t{MPEGCPU_ERR_OK};
    });
    // The preset 7 has to survive each call below, because the out word is written for an accepted
    // start alone. The first answer is RUNNING | 0x10, which shows that bit 0 decides the refusal
    // even with other bits set.
    uint32_t status = 7;
    EXPECT_EQ(MpegCoreStartDirectAB(engine, &status), uint32_t{X_ERR_START_REFUSED});
    EXPECT_EQ(status, 7u);
    EXPECT_EQ(MpegCoreStartDirectB(engine, nullptr), uint32_t{X_ERR_START_REFUSED});
    StandInSetResponder(cutResponses(5, 6));
    EXPECT_EQ(MpegCoreStartDirectB(engine, &status), uint32_t{X_ERR_INVALID_COMMAND});
    // A link failure fails the engine; after it nothing is sent.
    StandInSetResponder([](const tStandInFrame &, tStandInBytes &) { return uint32_t{MPEGCPU_ERR_TIMEOUT}; });
    EXPECT_EQ(MpegCoreStartDirectAB(engine, &status), uint32_t{X_ERR_INVALID_COMMAND});
    // The count is taken after the link failure, so an unchanged count proves that the second call
    // was turned down before it reached the link. The returned code alone would not show this, as
    // both calls answer the same one.
    const size_t sent = StandInFrames().size();
    EXPECT_EQ(MpegCoreStartDirectB(engine, &status), uint32_t{X_ERR_INVALID_COMMAND});
    EXPECT_EQ(StandInFrames().size(), sent);
    EXPECT_EQ(status, 7u);
    destroyEngine(engine);

    tMpegCore *local = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(MpegCoreStartDirectAB(local, nullptr), uint32_t{X_ERR_NOT_LOCAL});
    EXPECT_EQ(MpegCoreStartDirectB(local, nullptr), uint32_t{X_ERR_NOT_LOCAL});
    destroyEngine(local);
    EXPECT_EQ(MpegCoreStartDirectAB(nullptr, nullptr), uint32_t{X_ERR_INVALID_HANDLER});
    EXPECT_EQ(MpegCoreStartDirectB(nullptr, nullptr), uint32_t{X_ERR_INVALID_HANDLER});
}

// A direct start's analysis runs from the moment the co-processor takes the frame, also while the
// engine thread is still busy and the reset waits for it, whether with a command or with another
// waiting call: each packet announced meanwhile is read for its own notice.
TEST_F(EngineLink, DataAnnouncedBeforeADirectStartsResetIsReadNoticeByNotice)
{
    // Static, because the function handed to MpegCoreCallInThread has no captures and still has to
    // reach the gate. It is pointed at a new gate for each row.
    static Gate *g_busy = nullptr;
    const struct
    {
        const char *name;
        bool waitingCall;
        uint32_t (*start)(tMpegCore *, uint32_t *);
    } rows[] = {
        {"a ping, AB", false, MpegCoreStartDirectAB},
        {"a ping, B", false, MpegCoreStartDirectB},
        {"a waiting call", true, MpegCoreStartDirectAB},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        StandInReset();
        recorder().clear();
        Gate busy;
        g_busy = &busy;
        recorder().hook = [](tMpegCore *, const tCall &call) {
            if (call.kind == CALL_EVENT && call.code == MPEG_EVENT_PING)
                g_busy->wait();
        };
        tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
        ASSERT_NE(engine, nullptr);
        std::future<uint32_t> waiting;
        if (row.waitingCall) {
            waiting = std::async(std::launch::async, [engine] {
                return MpegCoreCallInThread(
                    engine,
                    [](uint32_t) {
                        g_busy->wait();
                        return 0;
                    },
                    0);
            });
        } else {
            ASSERT_EQ(MpegCorePing(engine), 0u);
        }
        // The engine thread must be stuck before the direct start begins. Otherwise the reset
        // could run at once and the notice below would no longer arrive ahead of it.
        ASSERT_TRUE(busy.waitUntilBlocked());
        const auto start = row.start;
        // The start needs a thread of its own: it waits for the held engine thread, and it is this
        // thread that opens the gate, so calling it here would deadlock.
        auto started = std::async(std::launch::async, [engine, start] { return start(engine, nullptr); });
        const uint32_t begin = SysTicks();
        // The state turns to running before the start returns. Polling it is how the test finds
        // the moment when the frame has been taken but the reset is still waiting.
        while (engine->state.load() != MPEG_STATE_RUNNING && SysTicks() - begin < kDeadlineMs)
            SysSleep(1);
        EXPECT_EQ(engine->state.load(), uint32_t{MPEG_STATE_RUNNING});
        EXPECT_EQ(StandInCount(MPEGCPU_FRAME_START, 0), 1u);
        EXPECT_EQ(StandInPush({4, 0}), 0);
        busy.open();
        ASSERT_EQ(started.wait_for(std::chrono::milliseconds(kDeadlineMs)), std::future_status::ready);
        EXPECT_EQ(started.get(), 0u);
        if (row.waitingCall) {
            EXPECT_EQ(waiting.get(), 0u);
        }
        // This empty call queues behind the notice, so the number of reads is settled when it
        // returns. One read here and two after the next push mean that neither notice was lost in
        // the reset or merged with the other.
        ASSERT_EQ(MpegCoreCallInThread(
                      engine, [](uint32_t) { return 0; }, 0),
                  0u);
        EXPECT_EQ(StandInReads(), 1u);
        EXPECT_EQ(StandInPush({4, 0}), 0);
        ASSERT_EQ(MpegCoreCallInThread(
                      engine, [](uint32_t) { return 0; }, 0),
                  0u);
        EXPECT_EQ(StandInReads(), 2u);
        recorder().hook = nullptr;
        destroyEngine(engine);
    }
}

// A notice that comes while a direct start moves the state to running and posts its begin is
// queued behind the begin: its packet is handled in the new analysis, after the reset.
TEST_F(EngineLink, ANoticeDuringTheBeginsPostIsHandledAfterTheReset)
{
    // The value -1 stands for no status callback yet. The begin writes the start's log entry, so a
    // callback that finds an empty log ran before the analysis was reset. It is atomic because the
    // hook writes it on the thread that calls back.
    std::atomic<int> logAtStatus{-1};
    recorder().hook = [&logAtStatus](tMpegCore *target, const tCall &call) {
        if (call.kind == CALL_STATUS)
            logAtStatus = static_cast<int>(MpegCoreGetLog(target)->count);
    };
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_STARTED)); // the data stream is open
    // The delay holds the put of the begin command for 200 ms, which widens the gap between the
    // state change and the begin entering the queue. The queue is set last, so that the time and
    // the code are already in place when a put on it can match.
    g_slowPut.sleepMs = 200;
    g_slowPut.code = MPEG_CMD_BEGIN_ANALYSIS;
    g_slowPut.queue = engine->commands;
    auto started = std::async(std::launch::async, [engine] { return MpegCoreStartDirectB(engine, nullptr); });
    const uint32_t begin = SysTicks();
    while (engine->state.load() != MPEG_STATE_RUNNING && SysTicks() - begin < kDeadlineMs)
        SysSleep(1);
    ASSERT_EQ(engine->state.load(), uint32_t{MPEG_STATE_RUNNING});
    // The state is running, so the notice is accepted, while the begin may still be on its way
    // into the queue. It has to line up behind the begin although it is announced first.
    EXPECT_EQ(StandInPush(statusPacket(1, 100)), 0);
    EXPECT_EQ(started.get(), 0u);
    ASSERT_TRUE(recorder().waitFor(CALL_STATUS, 1));
    EXPECT_GE(logAtStatus.load(), 1) << "the packet was handled before the analysis began";
    destroyEngine(engine);
    recorder().hook = nullptr;
    g_slowPut.queue = nullptr;
}

// The frame goes out while an idle engine quits: the start answers 9996 and the co-processor,
// which took the frame, is asked to stop again instead of being left running.
TEST_F(EngineLink, ADirectStartWhoseFrameIsInFlightWhileAnIdleEngineQuitsStopsTheCoProcessor)
{
    static Gate *g_frame = nullptr;
    Gate frame;
    g_frame = &frame;
    // The wait blocks the thread that sends the frame, which for a direct start is the caller's.
    // The engine thread stays free and idle, so it can take the quit while the frame is still
    // unanswered.
    StandInSetResponder([](const tStandInFrame &sent, tStandInBytes &response) {
        if (sent.kind == MPEGCPU_FRAME_START)
            g_frame->wait();
        return StandInDefaultAnswer(sent, response);
    });
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    ASSERT_NE(engine, nullptr);
    auto started =
        std::async(std::launch::async, [engine] { return MpegCoreStartDirectAB(engine, nullptr); });
    ASSERT_TRUE(frame.waitUntilBlocked());
    ASSERT_EQ(MpegCoreRequestQuit(engine), 0u);
    // The thread has to be gone before the frame is answered. Opening the gate earlier could let
    // the start reach a live engine and succeed.
    ASSERT_EQ(MpegCoreWaitThreadEnd(engine, kDeadlineMs), 0u);
    frame.open();
    ASSERT_EQ(started.wait_for(std::chrono::milliseconds(kDeadlineMs)), std::future_status::ready);
    EXPECT_EQ(started.get(), uint32_t{X_ERR_INVALID_COMMAND});
    // The frames are copied before the destroy, so a stop that the destroy might send cannot stand
    // in for the one expected here.
    const std::vector<tStandInFrame> frames = StandInFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().kind, MPEGCPU_FRAME_START);
    EXPECT_TRUE(frames.back().kind == MPEGCPU_FRAME_COMMAND && frames.back().code == MPEGCPU_CMD_STOP)
        << "the co-processor is left running";
    destroyEngine(engine);
}

// A direct start while the failure's stop is still awaited begins a new analysis of its own: its
// caller's stop ends it as stopped, not as the failure before it.
TEST_F(EngineLink, ADirectStartAfterAFailureEndsAsStoppedByItsCaller)
{
    // The flag is static and so keeps its value between runs in one process, which is why it is
    // set again below. While it is true, instruction commands get 5 bytes, one too few, and the
    // running analysis fails.
    static std::atomic<bool> cutInstruction{true};
    cutInstruction = true;
    StandInSetResponder([](const tStandInFrame &frame, tStandInBytes &response) {
        const uint32_t code = StandInDefaultAnswer(frame, response);
        if (cutInstruction.load() && frame.kind == MPEGCPU_FRAME_COMMAND &&
            frame.code == MPEGCPU_CMD_INSTRUCTION)
            response.resize(5);
        return code;
    });
    tMpegCore *engine = startedEngine();
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(MpegCoreSendCommand3(engine, 1), 0u);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_FAILURE));
    // The failure event can arrive before the failing command is finished. The empty call waits
    // for the rest, so that the state read next is the settled error state and not a passing one.
    ASSERT_EQ(MpegCoreCallInThread(
                  engine, [](uint32_t) { return 0; }, 0),
              0u);
    ASSERT_EQ(engine->state.load(), uint32_t{MPEG_STATE_ERROR});
    cutInstruction = false;
    ASSERT_EQ(MpegCoreStartDirectB(engine, nullptr), 0u);
    EXPECT_EQ(engine->state.load(), uint32_t{MPEG_STATE_RUNNING});
    const IdleWaitsPass idle(engine);
    ASSERT_EQ(MpegCoreStop(engine), 0u);
    // Either ending stops the loop below, so a wrong one is reported straight away instead of
    // after the whole deadline.
    const auto ended = [] {
        return recorder().count(CALL_EVENT, MPEG_EVENT_STOPPED) +
               recorder().count(CALL_EVENT, MPEG_EVENT_ERROR_END);
    };
    const uint32_t begin = SysTicks();
    while (ended() == 0 && SysTicks() - begin < kDeadlineMs)
        SysSleep(5);
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_STOPPED), 1u);
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_ERROR_END), 0u);
    destroyEngine(engine);
}

TEST_F(EngineLink, AStartLogsItselfAndItsOptionFlagsInTheirOrder)
{
    std::vector<uint8_t> block = params();
    block[MPEG_PARAM_START_OPTIONS] = 0x81; // bits 7 and 0: codes 66 and 68
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(MpegCoreAddLog(engine, 100), 0u);
    ASSERT_EQ(MpegCoreStart(engine, block.data()), 0u);
    // The start can return before its command is finished on the engine thread, and the log
    // pointer shows the live log. The empty call makes sure that all three entries are in place
    // before they are read.
    ASSERT_EQ(MpegCoreCallInThread(
                  engine, [](uint32_t) { return 0; }, 0),
              0u); // the start is through
    const tMpegLog *log = MpegCoreGetLog(engine);
    ASSERT_EQ(log->count, 3u); // the entry before the start is gone
    EXPECT_EQ(log->entries[0].code, 54u);
    EXPECT_EQ(log->entries[1].code, 66u);
    EXPECT_EQ(log->entries[2].code, 68u);
    destroyEngine(engine);
}

TEST_F(EngineLink, StartAnswersThatDoNotAcceptItLeaveTheEngineIdle)
{
    // The flag separates two kinds of refusal. When the co-processor declines or its answer is too
    // short, the engine stays idle and the second start sends a second frame. After a link error
    // the engine is failed, so the second start sends nothing and the count stays at 1.
    struct tRow
    {
        const char *name;
        tStandInResponder responder;
        uint32_t expected;
        bool failed;
    };
    const tRow rows[] = {
        {"refused by status bit 0",
         [](const tStandInFrame &frame, tStandInBytes &response) {
             StandInDefaultAnswer(frame, response);
             if (frame.kind == MPEGCPU_FRAME_START)
                 response = StandInStatusResponse(MPEGCPU_STATUS_RUNNING);
             return uint32_t{MPEGCPU_ERR_OK};
         },
         X_ERR_START_REFUSED, false},
        {"4 bytes cannot carry the status word", cutResponses(4, 6), X_ERR_INVALID_COMMAND, false},
        {"5 bytes", cutResponses(5, 6), X_ERR_INVALID_COMMAND, false},
        {"no bytes", cutResponses(0, 6), X_ERR_INVALID_COMMAND, false},
        {"a link code fails the engine",
         [](const tStandInFrame &, tStandInBytes &) { return uint32_t{MPEGCPU_ERR_TIMEOUT}; },
         X_ERR_INVALID_COMMAND, true},
    };
    for (const tRow &row : rows) {
        SCOPED_TRACE(row.name);
        StandInReset();
        StandInSetResponder(row.responder);
        tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
        ASSERT_NE(engine, nullptr);
        const std::vector<uint8_t> block = params();
        EXPECT_EQ(MpegCoreStart(engine, block.data()), row.expected);
        // The thread stays in its loop; a second start is sent again unless the engine failed.
        EXPECT_EQ(MpegCoreStart(engine, block.data()),
                  row.failed ? uint32_t{X_ERR_INVALID_COMMAND} : row.expected);
        EXPECT_EQ(StandInCount(MPEGCPU_FRAME_START, 0), row.failed ? 1u : 2u);
        EXPECT_EQ(MpegCoreStop(engine), row.failed ? uint32_t{X_ERR_INVALID_COMMAND} : 0u);
        destroyEngine(engine);
    }
}

TEST_F(EngineLink, AShortCommandAnswerFailsTheCommandButNotTheEngine)
{
    StandInSetResponder(cutResponses(6, 5));
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(MpegCorePollStatus(engine), 0u);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_FAILURE));
    // The done callback comes even though the command failed. It is counted right after the
    // failure event, so the test relies on its being reported first.
    EXPECT_EQ(recorder().count(CALL_DONE, MPEG_CMD_POLL_STATUS), 1u);
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_STATUS), 0u);
    const std::vector<uint8_t> block = params();
    EXPECT_EQ(MpegCoreStart(engine, block.data()), 0u); // not failed: the start is sent and accepted
    destroyEngine(engine);
}

TEST_F(EngineLink, StartOnARunningEngineOnlyRequestsAStopAndStopWhenIdlePostsNothing)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(MpegCoreStop(engine), 0u);
    ASSERT_EQ(MpegCoreCallInThread(
                  engine, [](uint32_t) { return 0; }, 0),
              0u);
    EXPECT_TRUE(StandInFrames().empty());

    const std::vector<uint8_t> block = params();
    const IdleWaitsPass idle(engine);
    ASSERT_EQ(MpegCoreStart(engine, block.data()), 0u);
    // On a running engine this start sends no start frame and its block is not used. It still
    // answers 0, so a caller cannot tell from the code that a stop was requested instead; the
    // frame counts below show it.
    EXPECT_EQ(MpegCoreStart(engine, block.data()), 0u);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_STOPPED));
    // The engine is idle once the completion's done callback came.
    ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_STOP_COMPLETED));
    EXPECT_EQ(StandInCount(MPEGCPU_FRAME_START, 0), 1u);
    EXPECT_EQ(StandInCount(MPEGCPU_FRAME_COMMAND, MPEGCPU_CMD_STOP), 1u);
    EXPECT_EQ(MpegCoreStart(engine, block.data()), 0u);
    EXPECT_EQ(StandInCount(MPEGCPU_FRAME_START, 0), 2u);
    destroyEngine(engine);
}

TEST_F(EngineLink, AStopCompletesAtTheStopPollAfter3000MsWithReadsAndLogEntries)
{
    tMpegCore *engine = startedEngine();
    ASSERT_NE(engine, nullptr);
    const uint32_t before = SysTicks();
    ASSERT_EQ(MpegCoreStop(engine), 0u);
    // The poll is timed from the stop's frame, which has gone once the stop is done.
    ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_STOP));
    moveClock(MPEG_STOP_POLL_MS);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_STOPPED));
    // The ticks include the moved clock, so the 3000 ms pass without a real wait of that length.
    // The lower bound leaves 10 ms for rounding, and the upper one catches a poll that missed its
    // first chance.
    const uint32_t waited = SysTicks() - before;
    EXPECT_GE(waited, 2990u);
    EXPECT_LT(waited, 7000u);
    ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_STOP_COMPLETED));
    // Completion reads the tree and then the fatal block, and logs the end.
    const std::vector<tStandInFrame> frames = StandInFrames();
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[frames.size() - 2].code, MPEGCPU_QUERY_TREE);
    EXPECT_EQ(frames.back().code, MPEGCPU_QUERY_TSCHECK_FATAL);
    const tMpegLog *log = MpegCoreGetLog(engine);
    EXPECT_EQ(log->entries[log->count - 1].code, 55u);
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_ERROR_END), 0u);
    destroyEngine(engine);
}

TEST_F(EngineLink, PeriodicStatusComesAboutOncePerSecondAlsoWhileCommandsArrive)
{
    tMpegCore *engine = startedEngine();
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(MpegCoreStatusOn(engine, 0xABCD), 0u);
    ASSERT_TRUE(moveClockUntil(CALL_STATUS, 0xABCD, 2, MPEG_PERIODIC_STATUS_MS + 1));
    // A busy phase: commands one after the other for a second and a half.
    const uint32_t busyStart = SysTicks();
    // Each round moves the clock by 20 ms, so at most 75 rounds fill the 1500 ms. The queue is
    // hardly ever idle in that time, so a status sent only when the wait for a command runs out
    // would not come, and the gap check below would fail.
    while (SysTicks() - busyStart < 1500) {
        moveClock(20);
        ASSERT_EQ(MpegCoreCallInThread(
                      engine, [](uint32_t) { return 0; }, 0),
                  0u);
    }
    ASSERT_TRUE(moveClockUntil(CALL_STATUS, 0xABCD, 4, MPEG_PERIODIC_STATUS_MS + 1));
    ASSERT_EQ(MpegCoreStatusOff(engine), 0u);
    ASSERT_EQ(MpegCoreCallInThread(
                  engine, [](uint32_t) { return 0; }, 0),
              0u);
    std::vector<tCall> reports;
    for (const tCall &call : recorder().calls())
        if (call.kind == CALL_STATUS)
            reports.push_back(call);
    ASSERT_GE(reports.size(), 4u);
    // The first pair already checks the period, and the pairs around the busy phase check that
    // commands neither delay a report past 3000 ms nor bring one early. The tick is the time at
    // which the callback was recorded.
    for (size_t i = 1; i < reports.size(); ++i) {
        EXPECT_GE(reports[i].tick - reports[i - 1].tick, 990u) << i;
        EXPECT_LT(reports[i].tick - reports[i - 1].tick, 3000u) << i;
    }
    // No status packet was pushed, so the report shows the values an analysis begins with:
    // 2147483647, the largest int32_t, for all but value 15, which is one less. The result 72 is
    // their size in bytes, 18 * 4.
    std::vector<uint32_t> noValue(18, 2147483647u);
    noValue[15] = 2147483646u;
    EXPECT_EQ(reports[0].values, noValue);
    EXPECT_EQ(reports[0].result, 72);
    const size_t count = reports.size();
    moveClock(1200);
    EXPECT_FALSE(recorder().waitFor(CALL_STATUS, 0xABCD, count + 1, kQuietMs));
    EXPECT_EQ(recorder().count(CALL_STATUS, 0xABCD), count); // off means off
    EXPECT_EQ(StandInCount(MPEGCPU_FRAME_COMMAND, MPEGCPU_CMD_STATUS_ON), 1u);
    // Frame 0 is the start, frame 1 its status poll, and frame 2 the switch-on, which carries the
    // caller's word.
    EXPECT_EQ(StandInFrames().at(2).parameter, 0xABCDu);
    destroyEngine(engine);
}

TEST_F(EngineLink, ALinkEventFailsTheEngineOnceAndHaltsTheLink)
{
    tMpegCore *engine = startedEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(StandInRaiseEvent(0x55), 0);
    // The second event must meet an engine that has already failed, so the first one is waited
    // for. The second is still answered with 0 but must not be queued, which the single done
    // callback and the single halt confirm.
    ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_LINK_EVENT));
    EXPECT_EQ(StandInRaiseEvent(0x56), 0);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_FAILURE));
    ASSERT_EQ(MpegCoreCallInThread(
                  engine, [](uint32_t) { return 0; }, 0),
              0u);
    EXPECT_EQ(recorder().count(CALL_DONE, MPEG_CMD_LINK_EVENT), 1u);
    EXPECT_EQ(StandInHalts(), 1u);
    const size_t sent = StandInFrames().size();
    const std::vector<uint8_t> block = params();
    EXPECT_EQ(MpegCoreStart(engine, block.data()), uint32_t{X_ERR_INVALID_COMMAND});
    EXPECT_EQ(MpegCoreStop(engine), uint32_t{X_ERR_INVALID_COMMAND});
    // A failed engine still takes the command and reports it as done. Only the frame is left out,
    // so neither the return code nor the done callback proves that anything was sent.
    ASSERT_EQ(MpegCorePollStatus(engine), 0u);
    ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_POLL_STATUS));
    EXPECT_EQ(StandInFrames().size(), sent); // a failed engine sends nothing
    destroyEngine(engine);
}

TEST_F(EngineLink, DataReadyOnAFullQueueIsReportedOnceAsOverflow)
{
    Gate gate;
    recorder().hook = [&gate](tMpegCore *, const tCall &call) {
        if (call.kind == CALL_EVENT && call.code == MPEG_EVENT_PING)
            gate.wait();
    };
    tMpegCore *engine = startedEngine();
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(MpegCorePing(engine), 0u);
    ASSERT_TRUE(gate.waitUntilBlocked());
    // The engine thread is held in the ping's callback and takes nothing out, so these 640
    // commands fill the queue exactly: each of them fits and the notice after them does not.
    for (int i = 0; i < 640; ++i)
        ASSERT_EQ(MpegCoreReadServices(engine), 0u);
    EXPECT_EQ(StandInPush(statusPacket(1, 0)), int32_t{X_ERR_CMDQUEUEOVERFLOW});
    // The code is returned for the first notice that does not fit. While the flag is set, later
    // notices answer 1 without trying the queue, so one overflow leads to one failure event
    // however many packets follow.
    EXPECT_EQ(StandInPush(statusPacket(1, 0)), 1); // the overflow flag: not posted again
    gate.open();
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_FAILURE));
    ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_READ_SERVICES, 640));
    ASSERT_EQ(MpegCoreCallInThread(
                  engine, [](uint32_t) { return 0; }, 0),
              0u);
    size_t overflows = 0;
    for (const tCall &call : recorder().calls())
        overflows += call.kind == CALL_EVENT && call.code == MPEG_EVENT_FAILURE &&
                     call.result == int32_t{X_ERR_CMDQUEUEOVERFLOW};
    EXPECT_EQ(overflows, 1u);
    // The failure stops the analysis.
    EXPECT_EQ(StandInCount(MPEGCPU_FRAME_COMMAND, MPEGCPU_CMD_STOP), 1u);
    recorder().hook = nullptr;
    destroyEngine(engine);
}

TEST_F(EngineLink, StatusPacketsReachTheStatusCallbackAndShortPacketsAreIgnored)
{
    tMpegCore *engine = startedEngine();
    ASSERT_NE(engine, nullptr);
    // The first four must produce no report: no bytes, a kind without the rest, a status packet of
    // 77 bytes, and another kind. The valid packets come last, so waiting for the word 0x33 means
    // that the short ones have been handled too.
    const tStandInBytes packets[] = {
        {},
        {MPEGCPU_PACKET_STATUS},
        statusPacket(0x11, 100, MPEGCPU_STATUS_PACKET_SIZE - 1),
        {4, 0, 1, 2, 3, 4, 5, 6},
        statusPacket(0x22, 200),
        statusPacket(0x33, 300, 200), // longer than needed: the first 78 bytes count
    };
    for (const tStandInBytes &packet : packets)
        EXPECT_EQ(StandInPush(packet), 0);
    ASSERT_TRUE(recorder().waitFor(CALL_STATUS, 0x33));
    ASSERT_EQ(MpegCoreCallInThread(
                  engine, [](uint32_t) { return 0; }, 0),
              0u);
    // Ignored packets are read as well, which makes six reads for two reports. A short packet left
    // unread would still be waiting at the next notice.
    EXPECT_EQ(StandInReads(), std::size(packets));
    std::vector<tCall> reports;
    for (const tCall &call : recorder().calls())
        if (call.kind == CALL_STATUS)
            reports.push_back(call);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].code, 0x22u);
    EXPECT_EQ(reports[0].values[0], 200u);
    EXPECT_EQ(reports[0].values[17], 217u);
    EXPECT_EQ(reports[1].code, 0x33u);
    destroyEngine(engine);

    // In input mode 1 the first nine values mean no value.
    StandInReset();
    recorder().clear();
    std::vector<uint8_t> block = params();
    block[MPEG_PARAM_INPUT_MODE] = 1;
    engine = startedEngine(block);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(StandInPush(statusPacket(0x44, 400)), 0);
    ASSERT_TRUE(recorder().waitFor(CALL_STATUS, 0x44));
    for (const tCall &call : recorder().calls())
        if (call.kind == CALL_STATUS) {
            // Index 8 is the last value replaced by the no-value mark and index 9 the first passed
            // through, 400 + 9 = 409, so the two checks pin the border from both sides.
            EXPECT_EQ(call.values[8], 2147483647u);
            EXPECT_EQ(call.values[9], 409u);
        }
    destroyEngine(engine);
}

TEST_F(EngineLink, DataReadyWhileNotRunningPostsNothing)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    ASSERT_NE(engine, nullptr);
    // Without this wait the push could come before the engine has opened the data stream, and the
    // test would pass without having tried a notice on an idle engine.
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_STARTED));
    EXPECT_EQ(StandInPush(statusPacket(1, 0)), 0);
    ASSERT_EQ(MpegCoreCallInThread(
                  engine, [](uint32_t) { return 0; }, 0),
              0u);
    // The push answers 0 just as an accepted one does, so the return value does not tell whether
    // the notice was queued. The empty call followed by a read count of 0 does.
    EXPECT_EQ(StandInReads(), 0u);
    destroyEngine(engine);
}
