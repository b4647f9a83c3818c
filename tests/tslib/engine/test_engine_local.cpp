// The engine on its local backend: commands with their events and done callbacks, the waiting
// calls, refusals, calls from the engine thread, a full command queue, the event log and names.
#include "engine_fixture.h"

#include <string>
#include <thread>

using namespace EngineFixture;

namespace {

class EngineLocal : public EngineTest
{
};

// The calls after the start event, up to and including the ping's done callback that marks the end.
std::vector<tCall> callsUntilPing()
{
    EXPECT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_PING));
    std::vector<tCall> calls;
    for (const tCall &call : recorder().calls()) {
        if (call.kind == CALL_EVENT && call.code == MPEG_EVENT_STARTED)
            continue;
        calls.push_back(call);
        if (call.kind == CALL_DONE && call.code == MPEG_CMD_PING)
            break;
    }
    return calls;
}

std::string describe(const std::vector<tCall> &calls)
{
    std::string text;
    for (const tCall &call : calls)
        text += std::string(call.kind == CALL_EVENT  ? "event "
                            : call.kind == CALL_DONE ? "done "
                                                     : "status ") +
                std::to_string(call.code) + "/" + std::to_string(call.result) + " ";
    return text;
}

} // namespace

TEST_F(EngineLocal, EachCommandGivesItsEventsAndDoneCallbackInOrder)
{
    const tCall ping[] = {{CALL_EVENT, MPEG_EVENT_PING, 0, 0, 0, {}, false},
                          {CALL_DONE, MPEG_CMD_PING, 0, 0, 0, {}, false}};
    struct tRow
    {
        const char *name;
        std::function<uint32_t(tMpegCore *)> post;
        std::vector<tCall> expected; // before the closing ping
    };
    auto event = [](uint32_t code, int32_t result = 0) {
        return tCall{CALL_EVENT, code, result, 0, 0, {}, false};
    };
    auto done = [](uint32_t code, int32_t result = 0) {
        return tCall{CALL_DONE, code, result, 0, 0, {}, false};
    };
    const tRow rows[] = {
        {"poll status", MpegCorePollStatus, {event(MPEG_EVENT_STATUS), done(MPEG_CMD_POLL_STATUS)}},
        {"read tree", MpegCoreReadTree, {event(MPEG_EVENT_FIRST_TREE), done(MPEG_CMD_READ_TREE)}},
        {"common block",
         MpegCoreReadTsCheckCommon,
         {event(MPEG_EVENT_TSCHECK_COMMON), done(MPEG_CMD_READ_TSCHECK_COMMON)}},
        {"fatal block",
         MpegCoreReadTsCheckFatal,
         {event(MPEG_EVENT_TSCHECK_FATAL), done(MPEG_CMD_READ_TSCHECK_FATAL)}},
        {"rates",
         MpegCoreReadRates,
         {event(MPEG_EVENT_SERVICES), event(MPEG_EVENT_RATES), done(MPEG_CMD_READ_RATES)}},
        {"services", MpegCoreReadServices, {event(MPEG_EVENT_SERVICES), done(MPEG_CMD_READ_SERVICES)}},
        {"refresh all", MpegCoreRefreshAll, {event(MPEG_EVENT_REFRESHED), done(MPEG_CMD_REFRESH_ALL)}},
        {"command 3 needs the link",
         [](tMpegCore *engine) { return MpegCoreSendCommand3(engine, 5); },
         {done(MPEG_CMD_SEND_COMMAND3, X_ERR_INVALID_COMMAND),
          event(MPEG_EVENT_FAILURE, X_ERR_INVALID_COMMAND)}},
        {"object read of an empty tree",
         [](tMpegCore *engine) { return MpegCoreReadObject(engine, 0x00000010); },
         {done(MPEG_CMD_READ_OBJECT, X_ERR_INVALID_OID), event(MPEG_EVENT_FAILURE, X_ERR_INVALID_OID)}},
        {"additional information of an empty tree",
         [](tMpegCore *engine) { return MpegCoreReadAddInfo(engine, 0x00000010); },
         {done(MPEG_CMD_READ_ADDINFO, X_ERR_INVALID_OID), event(MPEG_EVENT_FAILURE, X_ERR_INVALID_OID)}},
        {"refresh for a waiting caller answers without a done callback",
         MpegCoreRefreshAllWait,
         {event(MPEG_EVENT_REFRESHED_WAIT)}},
        {"additional information for a waiting caller",
         [](tMpegCore *engine) {
             return MpegCoreReadAddInfoWait(engine, 0x10) == X_ERR_INVALID_OID ? 0u : 1u;
         },
         {}},
        {"object read for a waiting caller while idle posts nothing",
         [](tMpegCore *engine) { return MpegCoreReadObjectWait(engine, 0x10); },
         {}},
    };
    for (const tRow &row : rows) {
        SCOPED_TRACE(row.name);
        recorder().clear();
        tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(row.post(engine), 0u);
        EXPECT_EQ(MpegCorePing(engine), 0u);
        std::vector<tCall> expected = row.expected;
        expected.insert(expected.end(), std::begin(ping), std::end(ping));
        const std::vector<tCall> calls = callsUntilPing();
        EXPECT_EQ(calls, expected) << describe(calls);
        destroyEngine(engine);
    }
}

TEST_F(EngineLocal, CallInThreadRunsTheFunctionOnTheEngineThreadAndAnswersItsResult)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(engine, nullptr);
    static std::atomic<tSysThread *> ranOn{nullptr};
    const tMpegThreadFunction function = [](uint32_t argument) -> int32_t {
        ranOn = SysThreadSelf();
        return static_cast<int32_t>(argument * 2);
    };
    EXPECT_EQ(MpegCoreCallInThread(engine, function, 21), 42u);
    EXPECT_NE(ranOn.load(), SysThreadSelf());
    EXPECT_EQ(MpegCoreCallInThread(engine, nullptr, 1), uint32_t{X_ERR_INVALID_INPUT_PARAMETERS});
    EXPECT_EQ(MpegCorePing(engine), 0u);
    ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_PING));
    EXPECT_EQ(recorder().count(CALL_DONE, MPEG_CMD_CALL_IN_THREAD), 0u);
    destroyEngine(engine);
}

TEST_F(EngineLocal, RefusalsComeBeforeAnythingIsPosted)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(engine, nullptr);
    const std::vector<uint8_t> block = params();
    EXPECT_EQ(MpegCoreStart(engine, block.data()), uint32_t{X_ERR_NOT_LOCAL});
    EXPECT_EQ(MpegCoreStop(engine), uint32_t{X_ERR_NOT_LOCAL});
    EXPECT_EQ(MpegCoreStatusOn(engine, 1), uint32_t{X_ERR_NOT_LOCAL});
    EXPECT_EQ(MpegCoreStatusOff(engine), uint32_t{X_ERR_NOT_LOCAL});
    EXPECT_EQ(MpegCoreAddLog(engine, 78), uint32_t{X_ERR_USER_LOG_CODE});
    EXPECT_EQ(MpegCoreAddLog(engine, 79), 0u);
    EXPECT_EQ(MpegCoreGetParams(engine, nullptr), uint32_t{X_ERR_INVALID_INPUT_PARAMETERS});
    uint8_t copy[72];
    EXPECT_EQ(MpegCoreGetParams(engine, copy), 0u);
    EXPECT_EQ(copy[MPEG_PARAM_EVENTS - 2], 1); // the events switch is on from creation
    EXPECT_EQ(MpegCorePing(engine), 0u);
    ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_PING));
    EXPECT_EQ(recorder().calls().size(), 3u); // started, ping event, ping done
    destroyEngine(engine);
}

TEST_F(EngineLocal, EveryFunctionAnswersANullOrDestroyedHandleWithoutTouchingIt)
{
    tMpegCore *gone = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(gone, nullptr);
    destroyEngine(gone);
    const uint8_t block[MPEG_PARAMS_SIZE] = {};
    uint8_t copy[72];
    for (tMpegCore *engine : {static_cast<tMpegCore *>(nullptr), gone}) {
        const uint32_t handler = X_ERR_INVALID_HANDLER, input = X_ERR_INVALID_INPUT_PARAMETERS;
        EXPECT_EQ(MpegCoreDestroy(engine), handler);
        EXPECT_EQ(MpegCoreStop(engine), handler);
        EXPECT_EQ(MpegCoreStart(engine, block), handler);
        EXPECT_EQ(MpegCoreRequestQuit(engine), handler);
        EXPECT_EQ(MpegCorePollStatus(engine), handler);
        EXPECT_EQ(MpegCoreReadTree(engine), handler);
        EXPECT_EQ(MpegCoreReadObject(engine, 1), handler);
        EXPECT_EQ(MpegCoreReadObjectWait(engine, 1), handler);
        EXPECT_EQ(MpegCoreReadAddInfo(engine, 1), handler);
        EXPECT_EQ(MpegCoreReadAddInfoWait(engine, 1), input);
        EXPECT_EQ(MpegCoreReadTsCheckCommon(engine), handler);
        EXPECT_EQ(MpegCoreReadTsCheckFatal(engine), handler);
        EXPECT_EQ(MpegCoreStatusOn(engine, 1), handler);
        EXPECT_EQ(MpegCoreStatusOff(engine), handler);
        EXPECT_EQ(MpegCoreReadRates(engine), handler);
        EXPECT_EQ(MpegCoreReadServices(engine), handler);
        EXPECT_EQ(MpegCoreSendCommand3(engine, 1), handler);
        EXPECT_EQ(MpegCoreRefreshAll(engine), handler);
        EXPECT_EQ(MpegCorePing(engine), handler);
        EXPECT_EQ(MpegCoreRefreshAllWait(engine), handler);
        EXPECT_EQ(MpegCoreCallInThread(
                      engine, [](uint32_t) { return 0; }, 0),
                  input);
        EXPECT_EQ(MpegCoreGetLog(engine), nullptr);
        EXPECT_EQ(MpegCoreGetParams(engine, copy), input);
        EXPECT_EQ(MpegCoreAckEvent(engine), input);
        EXPECT_EQ(MpegCoreAddLog(engine, 100), handler);
        EXPECT_EQ(MpegCoreWaitThreadEnd(nullptr, 0), handler);
    }
}

TEST_F(EngineLocal, WaitingCallsFromTheEngineThreadAnswer9949FromTheStartEventOn)
{
    std::vector<uint32_t> answers;
    recorder().hook = [&answers](tMpegCore *engine, const tCall &call) {
        if (call.kind != CALL_EVENT || (call.code != MPEG_EVENT_STARTED && call.code != MPEG_EVENT_PING))
            return;
        answers.push_back(MpegCoreCallInThread(
            engine, [](uint32_t) { return 0; }, 0));
        answers.push_back(MpegCoreRefreshAllWait(engine));
        answers.push_back(MpegCoreReadAddInfoWait(engine, 1));
    };
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(MpegCorePing(engine), 0u);
    ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_PING));
    recorder().hook = nullptr;
    EXPECT_EQ(answers, std::vector<uint32_t>(6, X_ERR_ON_ENGINE_THREAD));
    destroyEngine(engine);
}

TEST_F(EngineLocal, AFullCommandQueueRefusesAfterAbout100MsAndLosesNothingQueued)
{
    Gate gate;
    recorder().hook = [&gate](tMpegCore *, const tCall &call) {
        if (call.kind == CALL_EVENT && call.code == MPEG_EVENT_PING)
            gate.wait();
    };
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(MpegCorePing(engine), 0u);
    ASSERT_TRUE(gate.waitUntilBlocked());
    for (int i = 0; i < 640; ++i)
        ASSERT_EQ(MpegCoreRefreshAll(engine), 0u) << i;
    const uint32_t before = SysTicks();
    EXPECT_EQ(MpegCoreRefreshAll(engine), uint32_t{X_ERR_CMDQUEUEOVERFLOW});
    const uint32_t waited = SysTicks() - before;
    EXPECT_GE(waited, 90u);
    EXPECT_LT(waited, 3000u);
    // A waiting call whose post fails answers at once, without waiting for a reply.
    EXPECT_EQ(MpegCoreRefreshAllWait(engine), uint32_t{X_ERR_CMDQUEUEOVERFLOW});
    gate.open();
    EXPECT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_REFRESH_ALL, 640));
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_REFRESHED_WAIT), 0u);
    recorder().hook = nullptr;
    destroyEngine(engine);
    EXPECT_EQ(recorder().count(CALL_DONE, MPEG_CMD_REFRESH_ALL), 640u);
}

TEST_F(EngineLocal, OneWaitingCallIsInFlightAtATimeAndEachGetsItsOwnAnswer)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(engine, nullptr);
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (uint32_t t = 0; t < 8; ++t)
        callers.emplace_back([engine, t, &wrong] {
            for (uint32_t i = 0; i < 50; ++i) {
                const uint32_t argument = t * 1000 + i;
                if (MpegCoreCallInThread(
                        engine, [](uint32_t value) { return static_cast<int32_t>(value); }, argument) !=
                    argument)
                    ++wrong;
            }
        });
    for (std::thread &caller : callers)
        caller.join();
    EXPECT_EQ(wrong.load(), 0);
    destroyEngine(engine);
}

TEST_F(EngineLocal, TheLogKeepsItsLastEntryForTheOneThatSaysItIsFull)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(engine, nullptr);
    const uint32_t before = SysTimeUnix();
    for (uint32_t i = 0; i < MPEG_LOG_CAPACITY - 1; ++i)
        ASSERT_EQ(MpegCoreAddLog(engine, 79 + i % 5), 0u) << i;
    EXPECT_EQ(MpegCoreAddLog(engine, 100), uint32_t{X_ERR_LOG_FULL});
    EXPECT_EQ(MpegCoreAddLog(engine, 101), uint32_t{X_ERR_LOG_FULL});
    const uint32_t after = SysTimeUnix();
    const tMpegLog *log = MpegCoreGetLog(engine);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->count, MPEG_LOG_CAPACITY);
    EXPECT_EQ(log->entries[0].code, 79u);
    EXPECT_EQ(log->entries[0].value, 0u);
    EXPECT_GE(log->entries[0].time, before);
    EXPECT_EQ(log->entries[MPEG_LOG_CAPACITY - 2].code, 79u + (MPEG_LOG_CAPACITY - 2) % 5);
    EXPECT_EQ(log->entries[MPEG_LOG_CAPACITY - 1].code, MPEG_LOG_FULL_CODE);
    EXPECT_LE(log->entries[MPEG_LOG_CAPACITY - 1].time, after);
    destroyEngine(engine);
}

TEST(EngineNames, CodesHaveTheirNamesAndOthersAreUnknown)
{
    const struct
    {
        int32_t code;
        const char *core;
        const char *link;
    } rows[] = {
        {0, "X_ERR_OK", "MPEGCPU_ERR_OK"},
        {993, "UNKNOWN_ERROR", "MPEGCPU_ERR_BAD_INPUT_PARAMETERS"},
        {999, "UNKNOWN_ERROR", "MPEGCPU_ERR_ALREADY_OPENED"},
        {988, "UNKNOWN_ERROR", "UNKNOWN_ERROR"},
        {9949, "UNKNOWN_ERROR", "UNKNOWN_ERROR"},
        {9955, "X_ERR_SET_BAUDRATE", "UNKNOWN_ERROR"},
        {9977, "X_ERR_WAIT_READTREE", "UNKNOWN_ERROR"},
        {9995, "UNKNOWN_ERROR", "UNKNOWN_ERROR"},
        {9999, "X_ERR_INVALID_HANDLER", "UNKNOWN_ERROR"},
        {-1, "UNKNOWN_ERROR", "UNKNOWN_ERROR"},
    };
    for (const auto &row : rows) {
        EXPECT_STREQ(MpegCoreErrorName(row.code), row.core) << row.code;
        EXPECT_STREQ(MpegCpuErrorName(row.code), row.link) << row.code;
    }
}
