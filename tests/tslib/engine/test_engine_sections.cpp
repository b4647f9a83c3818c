// Node reads and the section data path over the scripted link: object data blocks, additional
// information read once, sections merged in section-number order, replaced in place or grown,
// EIT-other repeats dropped before queueing, section records too short to read, destroys that end
// whatever failed before or during the quit, and section-thread callbacks that call while it quits.
#include "engine_fixture.h"

#include "engine/mpegcore_record.h"
#include "engine/mpegtree.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>

using namespace EngineFixture;

namespace {

class EngineSections : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        StandInSetResponder(answer);
        // Section events wait for their acknowledgement; the test gives it from the callback.
        recorder().hook = [](tMpegCore *engine, const tCall &call) {
            if (call.kind == CALL_EVENT &&
                (call.code == MPEG_EVENT_SECTION_REPLACING || call.code == MPEG_EVENT_SECTION_MERGED))
                MpegCoreAckEvent(engine);
        };
    }

    // PID 0x0000 with a PAT of two sections and an unlisted table 0x05; PID 0x0012 with an EIT
    // present/following of another stream.
public:
    static uint32_t answer(const tStandInFrame &frame, tStandInBytes &response)
    {
        if (frame.kind != MPEGCPU_FRAME_QUERY)
            return StandInDefaultAnswer(frame, response);
        tStandInBytes payload;
        switch (frame.code) {
        case MPEGCPU_QUERY_TREE:
            payload = {2, 0, 0x00, 0x00, 2, 0, 0x00, 0, 2, 0, 0x05, 0, 1, 0, 0x12, 0x00, 1, 0, 0x4F, 0, 1, 0};
            break;
        case MPEGCPU_QUERY_OBJECT:
            payload = MpegIdPid(frame.parameter) == 0x0012 ? tStandInBytes{1, 2, 3}
                                                           : tStandInBytes{1, 2, 3, 4, 5, 6, 7};
            break;
        case MPEGCPU_QUERY_ADDINFO:
            payload = {9, 8, 7, 6, 5, 4, 3, 2};
            break;
        default:
            return StandInDefaultAnswer(frame, response);
        }
        response = StandInQueryResponse(MPEGCPU_STATUS_RUNNING, 0, 0, payload);
        return MPEGCPU_ERR_OK;
    }
};

// A kind-1 packet: the object id, two bytes, then a section of the given number, version and size.
tStandInBytes sectionPacket(uint32_t id, uint8_t number, uint8_t version, size_t size)
{
    tStandInBytes packet{MPEGCPU_PACKET_SECTION, 0};
    for (int i = 0; i < 4; ++i)
        packet.push_back(static_cast<uint8_t>(id >> (8 * i)));
    packet.push_back(0);
    packet.push_back(0);
    tStandInBytes section(size, 0xAA);
    section[0] = 0x00;
    section[1] = 0x80;
    section[5] = version;
    section[6] = number;
    packet.insert(packet.end(), section.begin(), section.end());
    return packet;
}

tMpegCore *runningEngine()
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    const std::vector<uint8_t> block = params();
    EXPECT_EQ(MpegCoreStart(engine, block.data()), 0u);
    return engine;
}

uint32_t sync(tMpegCore *engine)
{
    return MpegCoreCallInThread(
        engine, [](uint32_t) { return 0; }, 0);
}

} // namespace

TEST_F(EngineSections, AnUnknownIdReadsTheTreeThenSectionsAreKeptInNumberOrder)
{
    tMpegCore *engine = runningEngine();
    ASSERT_NE(engine, nullptr);
    const uint32_t pat = MpegObjectId(0x0000, 0, 0, 0);
    EXPECT_EQ(StandInPush(sectionPacket(pat, 1, 0, 20)), 0);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_SECTION_MERGED, 1));
    EXPECT_EQ(StandInCount(MPEGCPU_FRAME_QUERY, MPEGCPU_QUERY_TREE), 1u);
    EXPECT_EQ(StandInPush(sectionPacket(pat, 0, 0, 30)), 0);
    EXPECT_EQ(StandInPush(sectionPacket(pat, 1, 1, 12)), 0); // shorter: in place
    EXPECT_EQ(StandInPush(sectionPacket(pat, 0, 1, 40)), 0); // longer: grown
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_SECTION_MERGED, 4));
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_SECTION_REPLACING), 2u);
    ASSERT_EQ(sync(engine), 0u);
    const tMpegInfo &node = engine->tree.records[0].objects[0].subItems[0];
    ASSERT_EQ(node.sectionCount, 2);
    EXPECT_EQ(node.sections[0].number, 0);
    EXPECT_EQ(node.sections[0].size, 40);
    EXPECT_EQ(node.sections[1].number, 1);
    EXPECT_EQ(node.sections[1].size, 12);
    EXPECT_EQ(node.sections[1].bytes[5], 1);
    EXPECT_EQ(node.addInfoRead, 1);
    // Additional information is asked for once per node.
    EXPECT_EQ(StandInCount(MPEGCPU_FRAME_QUERY, MPEGCPU_QUERY_ADDINFO), 1u);
    destroyEngine(engine);
}

TEST_F(EngineSections, RepeatedEitOtherSectionsAreDroppedBeforeQueueing)
{
    tMpegCore *engine = runningEngine();
    ASSERT_NE(engine, nullptr);
    const uint32_t eit = MpegObjectId(0x0012, 0, 0, 0);
    EXPECT_EQ(StandInPush(sectionPacket(eit, 3, 5, 20)), 0);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_SECTION_MERGED, 1));
    EXPECT_EQ(StandInPush(sectionPacket(eit, 3, 5, 20)), 0);
    EXPECT_EQ(StandInPush(sectionPacket(eit, 3, 6, 20)), 0);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_SECTION_MERGED, 2));
    ASSERT_EQ(sync(engine), 0u);
    EXPECT_FALSE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_SECTION_MERGED, 3, kQuietMs));
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_SECTION_MERGED), 2u);
    destroyEngine(engine);
}

TEST_F(EngineSections, ShortSectionRecordsAreRefusedWithoutReadingPastThem)
{
    tMpegCore *engine = runningEngine();
    ASSERT_NE(engine, nullptr);
    tStandInBytes packet = sectionPacket(MpegObjectId(0, 0, 0, 0), 0, 0, 7);
    packet.pop_back();
    EXPECT_EQ(StandInPush(packet), 0);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_FAILURE));
    ASSERT_EQ(sync(engine), 0u);
    bool refused = false;
    for (const tCall &call : recorder().calls())
        refused = refused ||
                  (call.code == MPEG_EVENT_FAILURE && call.result == int32_t{X_ERR_INVALID_INPUT_PARAMETERS});
    EXPECT_TRUE(refused);
    destroyEngine(engine);
}

TEST_F(EngineSections, ObjectReadsStoreTheTypesDataLengthOrRefuse)
{
    tMpegCore *engine = runningEngine();
    ASSERT_NE(engine, nullptr);
    const struct
    {
        uint32_t id;
        uint32_t expected;
    } rows[] = {
        {MpegObjectId(0x0000, 0, 0, 0), 0},                     // PAT section: 6 of 7 bytes kept
        {MpegObjectId(0x0000, 0, 1, 0), X_ERR_GETCHECK_SIZE},   // an unlisted table has no data
        {MpegObjectId(0x0012, 0, 0, 0), X_ERR_ERROR_DATA_SIZE}, // 3 bytes for a type of 8
        {MpegObjectId(0x0100, 0, 0, 0), X_ERR_INVALID_OID},
    };
    // The tree first.
    static uint32_t readId = 0;
    static tMpegCore *current = nullptr;
    current = engine;
    ASSERT_EQ(MpegCoreCallInThread(
                  engine, [](uint32_t) { return static_cast<int32_t>(MpegOpReadTree(current, 1)); }, 0),
              0u);
    for (const auto &row : rows) {
        readId = row.id;
        EXPECT_EQ(
            MpegCoreCallInThread(
                engine, [](uint32_t) { return static_cast<int32_t>(MpegOpReadObject(current, readId)); }, 0),
            row.expected)
            << row.id;
    }
    const tMpegInfo &node = engine->tree.records[0].objects[0].subItems[0];
    ASSERT_NE(node.data, nullptr);
    EXPECT_EQ(node.data[5], 6);
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_OBJECT_READ), 1u);
    EXPECT_EQ(StandInCount(MPEGCPU_FRAME_QUERY, MPEGCPU_QUERY_OBJECT), 4u); // refusals come after the query
    destroyEngine(engine);
}

namespace {

// The call in a thread of its own, so that a call that never returns fails the test instead of
// hanging it; false at the deadline.
bool returnsInTime(std::function<uint32_t()> call, uint32_t *result)
{
    struct tOutcome
    {
        std::atomic<bool> returned{false};
        std::atomic<uint32_t> result{0};
    };
    // Shared with a caller left behind, which may still return after the deadline.
    const auto outcome = std::make_shared<tOutcome>();
    std::thread caller([call, outcome] {
        outcome->result = call();
        outcome->returned = true;
    });
    const uint32_t begin = SysTicks();
    while (!outcome->returned.load() && SysTicks() - begin < kDeadlineMs)
        SysSleep(10);
    if (!outcome->returned.load()) {
        caller.detach();
        return false;
    }
    caller.join();
    *result = outcome->result.load();
    return true;
}

bool destroyInTime(tMpegCore *engine)
{
    uint32_t result = 1;
    const IdleWaitsPass idle(engine);
    if (!returnsInTime([engine] { return MpegCoreDestroy(engine); }, &result))
        return false;
    EXPECT_EQ(result, 0u);
    return true;
}

} // namespace

// A merge event nobody acknowledges: destroy still ends the section thread and returns.
TEST_F(EngineSections, DestroyReturnsWithAHandshakeLeftUnacknowledged)
{
    recorder().hook = nullptr;
    tMpegCore *engine = runningEngine();
    ASSERT_NE(engine, nullptr);
    const uint32_t pat = MpegObjectId(0x0000, 0, 0, 0);
    EXPECT_EQ(StandInPush(sectionPacket(pat, 0, 0, 20)), 0);
    EXPECT_EQ(StandInPush(sectionPacket(pat, 1, 0, 20)), 0);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_SECTION_MERGED, 1));
    EXPECT_TRUE(destroyInTime(engine)) << "destroy waits for the acknowledgement";
}

namespace {

// The event callback of the direct-start tests: it holds the node of an object read at the gate.
struct tHeldNode
{
    std::atomic<bool> entered{false};
    std::atomic<bool> done{false};
    std::atomic<uint32_t> type{0};
    std::atomic<tMpegCore *> engine{nullptr};
    std::atomic<Gate *> gate{nullptr};
};
tHeldNode g_held;

void holdNode(tMpegCore *engine, uint32_t code, uint32_t, void *, uint32_t, int32_t, void *c)
{
    if (code == MPEG_EVENT_SECTION_REPLACING || code == MPEG_EVENT_SECTION_MERGED)
        MpegCoreAckEvent(engine);
    if (code != MPEG_EVENT_OBJECT_READ || g_held.entered.exchange(true))
        return;
    if (Gate *gate = g_held.gate.load())
        gate->wait();
    const tMpegInfo *node = static_cast<const tMpegInfo *>(c);
    g_held.type = node->type + node->data[0];
    g_held.done = true;
}

// An idle co-processor engine over the test's callback, with the PAT's tree read.
tMpegCore *idleEngineWithATree()
{
    const tMpegCoreParams callbacks{MPEG_BACKEND_COPROCESSOR, holdNode, nullptr, nullptr, nullptr, 0};
    g_held.gate = nullptr;
    tMpegCore *engine = MpegCoreCreate(&callbacks, nullptr);
    if (!engine)
        return nullptr;
    g_held.engine = engine;
    const std::vector<uint8_t> block = params();
    EXPECT_EQ(MpegCoreStart(engine, block.data()), 0u);
    EXPECT_EQ(StandInPush(sectionPacket(MpegObjectId(0x0000, 0, 0, 0), 0, 0, 20)), 0); // reads the tree
    EXPECT_EQ(sync(engine), 0u);
    StandInSetRunning(false);
    EXPECT_EQ(MpegCoreStop(engine), 0u);
    for (int i = 0; i < 500 && engine->state.load() != MPEG_STATE_IDLE; ++i)
        SysSleep(10);
    EXPECT_EQ(engine->state.load(), uint32_t{MPEG_STATE_IDLE});
    EXPECT_GT(MpegCorePidCount(engine), 0u);
    g_held.entered = false;
    g_held.done = false;
    g_held.type = 0;
    return engine;
}

} // namespace

TEST_F(EngineSections, ADirectStartResetsTheTreeOnlyOnceNoCallbackHoldsANode)
{
    tMpegCore *engine = idleEngineWithATree();
    ASSERT_NE(engine, nullptr);
    Gate holding;
    g_held.gate = &holding;
    ASSERT_EQ(MpegCoreReadObject(engine, MpegObjectId(0x0000, 0, 0, 0)), 0u);
    ASSERT_TRUE(holding.waitUntilBlocked());
    // The callback goes on once the start has taken the co-processor and posts its begin.
    Gate begins;
    g_slowPut.gate = &begins;
    g_slowPut.code = MPEG_CMD_BEGIN_ANALYSIS;
    g_slowPut.queue = engine->commands;
    auto started =
        std::async(std::launch::async, [engine] { return MpegCoreStartDirectAB(engine, nullptr); });
    EXPECT_TRUE(begins.waitUntilBlocked());
    begins.open();
    holding.open();
    ASSERT_EQ(started.wait_for(std::chrono::milliseconds(kDeadlineMs)), std::future_status::ready);
    EXPECT_EQ(started.get(), 0u);
    g_held.gate = nullptr;
    g_slowPut.queue = nullptr;
    g_slowPut.gate = nullptr;
    EXPECT_TRUE(g_held.done.load());
    EXPECT_EQ(g_held.type.load(), 2u + 1u); // a PAT section node, data as answered
    EXPECT_EQ(MpegCorePidCount(engine), 0u);
    EXPECT_EQ(engine->state.load(), uint32_t{MPEG_STATE_RUNNING});

    // From a callback on the engine thread the reset could free the node under it: refused.
    EXPECT_EQ(MpegCoreCallInThread(
                  engine,
                  [](uint32_t) {
                      return static_cast<int32_t>(MpegCoreStartDirectB(g_held.engine.load(), nullptr));
                  },
                  0),
              uint32_t{X_ERR_ON_ENGINE_THREAD});
    destroyEngine(engine);
}

TEST_F(EngineSections, ADirectReadHandsItsCallbackACopyThatOutlivesAStart)
{
    tMpegCore *engine = idleEngineWithATree();
    ASSERT_NE(engine, nullptr);
    Gate holding;
    g_held.gate = &holding;
    std::thread reader([engine] { EXPECT_EQ(MpegCoreReadObjectAt(engine, 0x0000, 0, 0), 0u); });
    ASSERT_TRUE(holding.waitUntilBlocked());
    const std::vector<uint8_t> block = params();
    EXPECT_EQ(MpegCoreStart(engine, block.data()), 0u); // releases the tree on the engine thread
    EXPECT_EQ(MpegCorePidCount(engine), 0u);
    holding.open(); // the callback reads its copy only now
    reader.join();
    g_held.gate = nullptr;
    EXPECT_TRUE(g_held.done.load());
    EXPECT_EQ(g_held.type.load(), 2u + 1u);
    destroyEngine(engine);
}

// A quit that a failure interrupts still ends the engine thread: after a stop whose completion
// failed on a damaged tree, and when the link fails while the quit waits for its stop.
TEST_F(EngineSections, DestroyEndsWhateverFailedBeforeOrDuringItsQuit)
{
    for (bool damagedTree : {true, false}) {
        SCOPED_TRACE(damagedTree ? "damaged tree" : "link failure while quitting");
        StandInReset();
        recorder().clear();
        // Once damaged, the tree has lost PID 0x0012 for a PID 0x0011 of one object; once the
        // stop request is answered, the link fails.
        static std::atomic<bool> damaged{false};
        static std::atomic<bool> failAfterStop{false};
        static std::atomic<bool> stopAnswered{false};
        damaged = false;
        stopAnswered = false;
        failAfterStop = !damagedTree;
        StandInSetResponder([](const tStandInFrame &frame, tStandInBytes &response) {
            if (stopAnswered.load())
                return uint32_t{MPEGCPU_ERR_TIMEOUT};
            if (failAfterStop.load() && frame.kind == MPEGCPU_FRAME_COMMAND && frame.code == MPEGCPU_CMD_STOP)
                stopAnswered = true;
            if (!damaged.load() || frame.kind != MPEGCPU_FRAME_QUERY || frame.code != MPEGCPU_QUERY_TREE)
                return answer(frame, response);
            const tStandInBytes tree{2, 0, 0x00, 0x00, 2,    0, 0x00, 0,    2, 0, 0x05,
                                     0, 1, 0,    0x11, 0x00, 1, 0,    0x42, 0, 1, 0};
            response = StandInQueryResponse(MPEGCPU_STATUS_RUNNING, 0, 0, tree);
            return uint32_t{MPEGCPU_ERR_OK};
        });
        tMpegCore *engine = runningEngine();
        ASSERT_NE(engine, nullptr);
        // The failure's stop comes to its completion at the stop poll.
        const IdleWaitsPass idle(engine);
        if (damagedTree) {
            EXPECT_EQ(StandInPush(sectionPacket(MpegObjectId(0x0000, 0, 0, 0), 0, 0, 20)), 0);
            ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_SECTION_MERGED));
            damaged = true;
            // A section of an id the tree lacks makes the engine read the tree, which fails; the
            // stop that follows fails the same way at its completion and never ends.
            EXPECT_EQ(StandInPush(sectionPacket(MpegObjectId(0x0011, 0, 0, 0), 0, 0, 20)), 0);
            ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_FAILURE, 2));
            ASSERT_EQ(sync(engine), 0u);
            for (const tCall &call : recorder().calls())
                if (call.kind == CALL_EVENT && call.code == MPEG_EVENT_FAILURE) {
                    EXPECT_EQ(call.result, int32_t{X_TSERR_INVALID_TREE_PID_LOSS});
                }
            EXPECT_EQ(engine->state.load(), uint32_t{MPEG_STATE_ERROR});
            EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_ERROR_END), 0u);
        }
        ASSERT_TRUE(destroyInTime(engine)) << "destroy waits for good";
        EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_ENDING), 1u);
    }
}

namespace {

// Waits for the quit's stop request to have reached the link; false at the deadline.
bool stopRequested()
{
    const uint32_t begin = SysTicks();
    while (StandInCount(MPEGCPU_FRAME_COMMAND, MPEGCPU_CMD_STOP) == 0) {
        if (SysTicks() - begin >= kDeadlineMs)
            return false;
        SysSleep(1);
    }
    return true;
}

} // namespace

// A section-thread callback that starts or waits while the engine quits gets 9996, and the quit
// ends: in the exit sequence (whose wait for the section thread would otherwise wait for the call)
// and while the quit waits for its stop (where a start would run again).
TEST_F(EngineSections, ACallFromASectionCallbackWhileTheEngineQuitsIsRefused)
{
    static tMpegCore *g_engine = nullptr;
    const struct
    {
        const char *name;
        bool stopFails;
        uint32_t (*call)();
    } rows[] = {
        {"direct start in the exit sequence", true, [] { return MpegCoreStartDirectAB(g_engine, nullptr); }},
        {"waiting call in the exit sequence", true,
         [] {
             return MpegCoreCallInThread(
                 g_engine, [](uint32_t) { return 0; }, 0);
         }},
        {"direct start while the stop is awaited", false,
         [] { return MpegCoreStartDirectB(g_engine, nullptr); }},
        // A direct start that passed its refusals before the quit, with its frame taken after the
        // quit's stop request.
        {"begin after the quit's stop request", false,
         [] {
             StandInSetRunning(true);
             return MpegBeginAndWait(g_engine);
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        StandInReset();
        recorder().clear();
        static std::atomic<bool> stopFails{false};
        stopFails = row.stopFails;
        // A stop request answered too short fails the quit without failing the link.
        StandInSetResponder([](const tStandInFrame &frame, tStandInBytes &response) {
            const uint32_t code = answer(frame, response);
            if (stopFails.load() && frame.kind == MPEGCPU_FRAME_COMMAND && frame.code == MPEGCPU_CMD_STOP)
                response.resize(5);
            return code;
        });
        std::atomic<bool> entered{false};
        std::atomic<uint32_t> answered{0};
        const auto call = row.call;
        recorder().hook = [&entered, &answered, call](tMpegCore *engine, const tCall &event) {
            if (event.kind != CALL_EVENT || event.code != MPEG_EVENT_SECTION_MERGED)
                return;
            if (!entered.exchange(true)) {
                if (stopRequested())
                    answered = call();
            }
            MpegCoreAckEvent(engine);
        };
        tMpegCore *engine = runningEngine();
        ASSERT_NE(engine, nullptr);
        g_engine = engine;
        const size_t starts = StandInCount(MPEGCPU_FRAME_START, 0);
        EXPECT_EQ(StandInPush(sectionPacket(MpegObjectId(0x0000, 0, 0, 0), 0, 0, 20)), 0);
        const uint32_t begin = SysTicks();
        while (!entered.load() && SysTicks() - begin < kDeadlineMs)
            SysSleep(1);
        ASSERT_TRUE(entered.load());
        const IdleWaitsPass idle(engine);
        ASSERT_EQ(MpegCoreRequestQuit(engine), 0u);
        if (MpegCoreWaitThreadEnd(engine, kDeadlineMs) != X_ERR_OK) {
            ADD_FAILURE() << "the engine thread does not end";
            recorder().hook = nullptr;
            return;
        }
        EXPECT_EQ(answered.load(), uint32_t{X_ERR_INVALID_COMMAND});
        EXPECT_EQ(StandInCount(MPEGCPU_FRAME_START, 0), starts);
        recorder().hook = nullptr;
        destroyEngine(engine);
    }
}

// A destroy from a callback on the engine's own threads could only wait for itself: it is refused
// with 9949, and the engine goes on.
TEST_F(EngineSections, DestroyFromACallbackOnTheEnginesThreadsIsRefused)
{
    static tMpegCore *g_target = nullptr;
    tMpegCore *engine = runningEngine();
    ASSERT_NE(engine, nullptr);
    g_target = engine;
    uint32_t fromEngine = 0;
    ASSERT_TRUE(returnsInTime(
        [] {
            return MpegCoreCallInThread(
                g_target, [](uint32_t) { return static_cast<int32_t>(MpegCoreDestroy(g_target)); }, 0);
        },
        &fromEngine))
        << "a destroy on the engine thread waits for itself";
    EXPECT_EQ(fromEngine, uint32_t{X_ERR_ON_ENGINE_THREAD});
    std::atomic<uint32_t> fromSections{0};
    recorder().hook = [&fromSections](tMpegCore *target, const tCall &call) {
        if (call.kind != CALL_EVENT || call.code != MPEG_EVENT_SECTION_MERGED)
            return;
        fromSections = MpegCoreDestroy(target);
        MpegCoreAckEvent(target);
    };
    EXPECT_EQ(StandInPush(sectionPacket(MpegObjectId(0x0000, 0, 0, 0), 0, 0, 20)), 0);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_SECTION_MERGED))
        << "a destroy on the section thread waits";
    EXPECT_EQ(fromSections.load(), uint32_t{X_ERR_ON_ENGINE_THREAD});
    EXPECT_EQ(MpegCorePing(engine), 0u);
    EXPECT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_PING));
    EXPECT_TRUE(destroyInTime(engine));
    recorder().hook = nullptr;
}

namespace {

// Every object answered with a block long enough for any node type.
uint32_t longObjects(const tStandInFrame &frame, tStandInBytes &response)
{
    if (frame.kind == MPEGCPU_FRAME_QUERY && frame.code == MPEGCPU_QUERY_OBJECT) {
        response = StandInQueryResponse(MPEGCPU_STATUS_RUNNING, 0, 0, tStandInBytes(256, 1));
        return MPEGCPU_ERR_OK;
    }
    return EngineSections::answer(frame, response);
}

// A running engine whose tree holds PIDs 0x0000 and 0x0012.
tMpegCore *runningEngineWithATree()
{
    tMpegCore *engine = runningEngine();
    EXPECT_EQ(StandInPush(sectionPacket(MpegObjectId(0x0000, 0, 0, 0), 0, 0, 20)), 0); // reads the tree
    EXPECT_EQ(sync(engine), 0u);
    EXPECT_EQ(MpegCorePidCount(engine), 2u);
    // No callback is left in flight when the test sets its own hook.
    EXPECT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_SECTION_MERGED));
    return engine;
}

} // namespace

// A direct read calls back on its caller's thread, inside the read: a destroy there would free what
// the read goes on with, so it is refused and the read ends.
TEST_F(EngineSections, DestroyFromADirectReadsCallbackIsRefused)
{
    StandInSetResponder(longObjects);
    tMpegCore *engine = runningEngineWithATree();
    ASSERT_NE(engine, nullptr);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> reads{0};
    std::atomic<uint32_t> destroyed{0};
    recorder().hook = [caller, &reads, &destroyed](tMpegCore *target, const tCall &call) {
        if (call.kind == CALL_EVENT &&
            (call.code == MPEG_EVENT_SECTION_REPLACING || call.code == MPEG_EVENT_SECTION_MERGED))
            MpegCoreAckEvent(target);
        if (call.kind != CALL_EVENT || call.code != MPEG_EVENT_OBJECT_READ ||
            std::this_thread::get_id() != caller)
            return;
        if (reads++ == 0)
            destroyed = MpegCoreDestroy(target);
    };
    EXPECT_EQ(MpegCoreReadAllPids(engine), 0u);
    EXPECT_EQ(reads.load(), 2);
    EXPECT_EQ(destroyed.load(), uint32_t{X_ERR_ON_ENGINE_THREAD});
    EXPECT_EQ(MpegCorePidCount(engine), 2u);
    destroyEngine(engine);
    recorder().hook = nullptr;
}

// A walk on a caller's thread answers 10015 even while the engine thread runs a command whose
// caller waits (10016 belongs to that command's own walk).
TEST_F(EngineSections, AWalkOnACallersThreadReportsItselfAsNotWaitedFor)
{
    StandInSetResponder(longObjects);
    tMpegCore *engine = runningEngineWithATree();
    ASSERT_NE(engine, nullptr);
    Gate held;
    const std::thread::id caller = std::this_thread::get_id();
    recorder().hook = [caller, &held](tMpegCore *target, const tCall &call) {
        if (call.kind == CALL_EVENT &&
            (call.code == MPEG_EVENT_SECTION_REPLACING || call.code == MPEG_EVENT_SECTION_MERGED))
            MpegCoreAckEvent(target);
        if (call.kind == CALL_EVENT && call.code == MPEG_EVENT_OBJECT_READ &&
            std::this_thread::get_id() != caller)
            held.wait();
    };
    const uint32_t pidNode = MpegObjectId(0x0000, 0, MPEG_OBJECT_PID_NODE, MPEG_SUBITEM_NONE);
    auto waited =
        std::async(std::launch::async, [engine, pidNode] { return MpegCoreReadObjectWait(engine, pidNode); });
    ASSERT_TRUE(held.waitUntilBlocked());
    EXPECT_EQ(MpegCoreReadAllPids(engine), 0u);
    held.open();
    EXPECT_EQ(waited.get(), 0u);
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_REFRESHED), 1u);
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_REFRESHED_WAIT), 0u);
    destroyEngine(engine);
    recorder().hook = nullptr;
}

// The EIT-other filter looks at a node's sections while the section thread grows them, and the
// rate computation reads the common block that direct reads write: both under the tree lock (the
// sanitizers see the faults).
TEST_F(EngineSections, TheFilterAndTheRatesReadUnderTheLockWhatOtherThreadsChange)
{
    StandInSetResponder(longObjects);
    tMpegCore *engine = runningEngineWithATree();
    ASSERT_NE(engine, nullptr);
    const uint32_t eit = MpegObjectId(0x0012, 0, 0, 0);
    std::thread reader([engine] {
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(MpegCoreReadPidObject(engine, 0x0000), 0u);
    });
    for (int number = 0; number < 256; ++number) {
        // Kept below the backlog past which the filter drops EIT-other sections.
        while (SysQueueCount(engine->commands) + SysQueueCount(engine->sections) > 64)
            SysSleep(1);
        EXPECT_EQ(StandInPush(sectionPacket(eit, static_cast<uint8_t>(number), 0, 20)), 0);
        if (number % 4 == 0) {
            EXPECT_EQ(MpegCoreReadRates(engine), 0u);
        }
    }
    reader.join();
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_SECTION_MERGED, 257));
    ASSERT_EQ(sync(engine), 0u);
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_FAILURE), 0u);
    destroyEngine(engine);
}
