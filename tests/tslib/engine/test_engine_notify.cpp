// Notifications over the scripted link: error classes by code, node type and enable mask, with
// their marks, counts, log entries and events; new objects, the end of the analysis, periodic
// status suppression, the object callback's read, and the tree readers' copies.
#include "engine_fixture.h"

#include "engine/mpegcore_record.h"
#include "engine/mpegtree.h"

#include <atomic>
#include <future>
#include <thread>
#include <utility>

using namespace EngineFixture;

namespace {

// Drives a running engine through notification packets pushed into a scripted link, then compares
// its counters, log, tree marks and recorded callbacks with what each code should cause. The
// fixture starts an engine with a chosen error mask and reads the scripted tree, so that the ids
// in later packets can be looked up. Tests build a packet, push it, and pass a call through the
// engine thread before they look at engine state. Endings and failures are awaited as events
// instead. Later tests run callers' threads against the engine to check that copies and direct
// reads hold up beside its own changes.
const uint32_t kPat = MpegObjectId(0x0000, 0, 0, 0); // a PAT section node, type 2
const uint32_t kAbsent = MpegObjectId(0x0100, 0, 0, 0);

// Lambdas handed to the engine thread are plain function pointers and cannot capture, so they find
// the engine here. It must be set before such a call is made.
tMpegCore *g_current = nullptr;

// The mask value for one enable bit: bit(2) is 4, and bit(2) | bit(16) is 0x00010004. The bit
// number must be below 32, or the shift is undefined.
uint32_t bit(uint32_t n)
{
    return 1u << n;
}

// PID 0x0000 with a PAT of 200 sections and a table 0x05; PID 0x0012 with one EIT section.
uint32_t answer(const tStandInFrame &frame, tStandInBytes &response)
{
    if (frame.kind != MPEGCPU_FRAME_QUERY || frame.code != MPEGCPU_QUERY_TREE)
        return StandInDefaultAnswer(frame, response);
    const tStandInBytes tree{2, 0, 0x00, 0x00, 2,    0, 0x00, 0,    200, 0, 0x05,
                             0, 1, 0,    0x12, 0x00, 1, 0,    0x4F, 0,   1, 0};
    response = StandInQueryResponse(MPEGCPU_STATUS_RUNNING, 0, 0, tree);
    return MPEGCPU_ERR_OK;
}

// Builds one packet out of a two-byte header and six bytes per note: the code in two bytes, then
// the id in four, both low byte first. Two notes therefore take 2 + 2 * 6 = 14 bytes, and an empty
// list leaves the header alone.
tStandInBytes notes(const std::vector<std::pair<uint16_t, uint32_t>> &list)
{
    tStandInBytes packet{MPEGCPU_PACKET_NOTIFICATIONS, 0};
    for (const auto &note : list) {
        packet.push_back(static_cast<uint8_t>(note.first));
        packet.push_back(static_cast<uint8_t>(note.first >> 8));
        for (int i = 0; i < 4; ++i)
            packet.push_back(static_cast<uint8_t>(note.second >> (8 * i)));
    }
    return packet;
}

// A barrier: the engine thread runs an empty call and the caller waits for its result, so notices
// queued earlier have been handled when it returns 0. Tests that read the engine's fields directly
// need this first.
uint32_t sync(tMpegCore *engine)
{
    return MpegCoreCallInThread(
        engine, [](uint32_t) { return 0; }, 0);
}

// The log entries after the start's own.
std::vector<std::pair<uint32_t, uint32_t>> logAfterStart(tMpegCore *engine)
{
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    const tMpegLog *log = MpegCoreGetLog(engine);
    // Entry 0 belongs to the start. The log is read in place, so callers pass through sync first;
    // a log with no more than that entry gives an empty list.
    for (uint32_t i = 1; i < log->count; ++i)
        entries.emplace_back(log->entries[i].code, log->entries[i].value);
    return entries;
}

class EngineNotify : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        StandInSetResponder(answer);
    }
    // Also ends engines left behind by an assertion that returned early. A test that destroys its
    // engine itself must set m_engine to null, or it would be destroyed twice.
    void TearDown() override
    {
        if (m_engine)
            destroyEngine(m_engine);
        EngineTest::TearDown();
    }

    // A running engine over the scripted tree, read once.
    tMpegCore *start(uint32_t mask, tMpegObjectCallback object = nullptr)
    {
        m_engine = makeEngine(MPEG_BACKEND_COPROCESSOR, nullptr, object);
        std::vector<uint8_t> block = params();
        // The mask goes into the parameter block low byte first: bit(16) is stored as 0, 0, 1, 0.
        for (int i = 0; i < 4; ++i)
            block[MPEG_PARAM_ERROR_MASK + i] = static_cast<uint8_t>(mask >> (8 * i));
        EXPECT_EQ(MpegCoreStart(m_engine, block.data()), 0u);
        g_current = m_engine;
        // The tree is read on the engine thread before any notice is pushed, so a known id
        // resolves without a further read. Tests that count tree queries take their starting count
        // after this one.
        EXPECT_EQ(
            MpegCoreCallInThread(
                m_engine, [](uint32_t) { return static_cast<int32_t>(MpegOpReadTree(g_current, 1)); }, 0),
            0u);
        EXPECT_EQ(m_engine->tree.count, 2);
        return m_engine;
    }

    // The copy has lists of its own, so each caller releases it with MpegCoreFreeErrorStats.
    tMpegErrorStats stats()
    {
        tMpegErrorStats copy{};
        EXPECT_EQ(MpegCoreCopyErrorStats(m_engine, &copy), 0u);
        return copy;
    }

    // Null when no engine is left for TearDown to destroy.
    tMpegCore *m_engine = nullptr;
};

// Counters have their own numbering, so a class number is translated first. Loops over all
// counters use the counter index directly.
uint32_t counterOf(const tMpegErrorStats &stats, uint32_t errorClass)
{
    return MpegErrorCounter(stats, MpegErrorCounterOf(errorClass));
}

} // namespace

// Each row starts a fresh engine with its own mask and pushes a single notice about the first PAT
// section, so that nothing counted or marked in one row can show in the next.
TEST_F(EngineNotify, ErrorClassesCountLogAndReportByCodeTypeAndMask)
{
    struct tCase
    {
        const char *name;
        uint32_t mask;
        uint16_t code;
        std::vector<uint32_t> counted;                  // classes whose counter reads 1
        std::vector<std::pair<uint32_t, uint32_t>> log; // entries after the start's
        bool marked;
    };
    // One code can feed two classes with separate bits: code 12 counts class 3 under bit 2 and
    // class 36 under bit 16. With both set, each counter reads 1 and the log holds 36 before 3;
    // the order is part of the check. A log code may differ from the class counted, as for code
    // 34, which counts class 3 but logs 75.
    const tCase cases[] = {
        {"code 4, bit 0 clear", 0, 4, {}, {}, false},
        {"code 4, bit 0 set", bit(0), 4, {0}, {{0, kPat}}, false},
        {"code 12 on a PAT node, group only", bit(16), 12, {36}, {{36, kPat}}, true},
        {"code 12 on a PAT node, bits 2 and 16",
         bit(2) | bit(16),
         12,
         {3, 36},
         {{36, kPat}, {3, kPat}},
         true},
        {"code 12 on a PAT node, bit 2 only", bit(2), 12, {3}, {{3, kPat}}, true},
        {"code 8 on a PAT node", 0xFFFFFFFF, 8, {}, {}, false},
        {"code 15 on a PAT node", bit(7), 15, {11}, {{11, kPat}}, true},
        {"code 13 on a PAT node, group", bit(16), 13, {35}, {{35, kPat}}, true},
        {"code 34 counts as class 3", bit(2), 34, {3}, {{75, kPat}}, false},
        {"code 33 needs no bit, counts nothing", 0, 33, {}, {{1, kPat}}, false},
        {"code 14 ends after the look-up", 0xFFFFFFFF, 14, {}, {}, false},
    };
    for (const tCase &c : cases) {
        SCOPED_TRACE(c.name);
        recorder().clear();
        start(c.mask);
        ASSERT_GE(StandInPush(notes({{c.code, kPat}})), 0);
        ASSERT_EQ(sync(m_engine), 0u);
        const tMpegErrorStats counts = stats();
        uint32_t total = 0;
        for (uint32_t counter = 0; counter < MPEG_ERROR_COUNTERS; ++counter)
            total += MpegErrorCounter(counts, counter);
        // With each listed class at 1, a total equal to the length of the list means that no other
        // counter moved. Two classes give 2, and an empty list gives 0.
        EXPECT_EQ(total, c.counted.size());
        for (uint32_t errorClass : c.counted)
            EXPECT_EQ(counterOf(counts, errorClass), 1u) << "class " << errorClass;
        EXPECT_EQ(logAfterStart(m_engine), c.log);
        // One notice gives at most one event, even when it writes two log entries, as code 12 does
        // with bits 2 and 16.
        EXPECT_EQ(recorder().count(CALL_EVENT, c.code), c.log.empty() ? 0u : 1u);
        const tMpegPidRec &pat = m_engine->tree.records[0];
        // The mark goes on the section and up to its PID's own node. The neighbouring section must
        // stay unmarked.
        EXPECT_EQ(pat.objects[0].subItems[0].errorMark, c.marked ? 1 : 0);
        EXPECT_EQ(pat.info->errorMark, c.marked ? 1 : 0);
        EXPECT_EQ(pat.objects[0].subItems[1].errorMark, 0);
        MpegCoreFreeErrorStats(const_cast<tMpegErrorStats *>(&counts));
        destroyEngine(m_engine);
        // Keeps TearDown from destroying it again after the last row.
        m_engine = nullptr;
    }
}

TEST_F(EngineNotify, OneIdCountedTwentyFiveTimesIsOneEntry)
{
    start(bit(3)); // class 6, with a list
    std::vector<std::pair<uint16_t, uint32_t>> list(25, {7, kPat});
    ASSERT_GE(StandInPush(notes(list)), 0);
    ASSERT_EQ(sync(m_engine), 0u);
    tMpegErrorStats counts = stats();
    EXPECT_EQ(counterOf(counts, 6), 25u);
    const tMpegErrorList &ids = MpegErrorList(counts, MpegErrorListOf(6));
    ASSERT_EQ(ids.count, 1u);
    EXPECT_EQ(ids.entries[0].id, kPat);
    EXPECT_EQ(ids.entries[0].count, 25u);
    // Looks at the engine's own list, not the copy. Repeats of one id use a single slot, so 25
    // notices do not make the list grow past its first ten.
    EXPECT_EQ(MpegErrorList(m_engine->errorStats, MpegErrorListOf(6)).capacity, 10u);
    MpegCoreFreeErrorStats(&counts);
}

// The class still counts when its id list cannot grow; the id alone is lost and the analysis goes on.
TEST_F(EngineNotify, AnIdListThatCannotGrowLosesOnlyTheNewId)
{
    start(bit(3)); // class 6, with a list
    // Ten different ids fill the list's first ten slots exactly, so the next new id is the one
    // that needs a reallocation.
    std::vector<std::pair<uint16_t, uint32_t>> first;
    for (uint16_t section = 0; section < 10; ++section)
        first.push_back({7, MpegObjectId(0x0000, 0, 0, section)});
    ASSERT_GE(StandInPush(notes(first)), 0);
    ASSERT_EQ(sync(m_engine), 0u);
    // Arms the next reallocation to fail. The value -1 checked below shows that the failure was
    // really used, without which the test would prove nothing.
    g_failRealloc.skip = 0;
    // Section 10 is new and finds no room. kPat is section 0, already listed, so it can still be
    // counted after the failure.
    ASSERT_GE(StandInPush(notes({{7, MpegObjectId(0x0000, 0, 0, 10)}, {7, kPat}})), 0);
    ASSERT_EQ(sync(m_engine), 0u);
    EXPECT_EQ(g_failRealloc.skip.load(), -1);
    tMpegErrorStats counts = stats();
    // Both notices count, 10 + 2 = 12, while the list's own counts add up to 11: nine ids once and
    // section 0 twice.
    EXPECT_EQ(counterOf(counts, 6), 12u);
    const tMpegErrorList &ids = MpegErrorList(counts, MpegErrorListOf(6));
    ASSERT_EQ(ids.count, 10u);
    for (uint16_t section = 0; section < 10; ++section)
        EXPECT_EQ(ids.entries[section].id, MpegObjectId(0x0000, 0, 0, section));
    EXPECT_EQ(ids.entries[0].count, 2u);
    EXPECT_EQ(MpegErrorList(m_engine->errorStats, MpegErrorListOf(6)).capacity, 10u);
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_FAILURE), 0u);
    MpegCoreFreeErrorStats(&counts);
}

TEST_F(EngineNotify, AnIdNoTreeHoldsEndsTheAnalysisAsAFailure)
{
    start(0xFFFFFFFF);
    const uint32_t reads = StandInCount(MPEGCPU_FRAME_QUERY, MPEGCPU_QUERY_TREE);
    ASSERT_GE(StandInPush(notes({{7, kAbsent}})), 0);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_FAILURE));
    // An unknown id makes the engine read the tree once more before giving up, since the object
    // might be newer than the tree it holds.
    EXPECT_EQ(StandInCount(MPEGCPU_FRAME_QUERY, MPEGCPU_QUERY_TREE), reads + 1);
    bool found = false;
    // The wait matches the event code alone, so the reason for the failure is looked up among the
    // recorded calls.
    for (const tCall &call : recorder().calls())
        found = found || (call.kind == CALL_EVENT && call.code == MPEG_EVENT_FAILURE &&
                          call.result == X_ERR_INVALID_OID);
    EXPECT_TRUE(found);
}

TEST_F(EngineNotify, EndOfAnalysisAndShortPackets)
{
    start(bit(0));
    // Seven bytes hold no notification; 19 hold two and a remainder.
    ASSERT_GE(StandInPush({MPEGCPU_PACKET_NOTIFICATIONS, 0, 4, 0, 1, 2, 3}), 0);
    tStandInBytes two = notes({{4, 1}, {4, 2}});
    // Five bytes follow two whole notes, one short of a third: 2 + 12 + 5 = 19. The count of two
    // below shows the remainder is dropped.
    two.insert(two.end(), {4, 0, 3, 0, 0});
    ASSERT_GE(StandInPush(two), 0);
    ASSERT_EQ(sync(m_engine), 0u);
    EXPECT_EQ(recorder().count(CALL_EVENT, 4), 2u);
    ASSERT_GE(StandInPush(notes({{3, 0}})), 0);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_ENDED));
}

// The read after an end notice takes the packet announced behind it: that packet's own notice
// then reads nothing, instead of waiting for a packet that never comes.
TEST_F(EngineNotify, APacketTakenAfterTheEndLeavesItsOwnNoticeNothingToWaitFor)
{
    start(0);
    Gate busy;
    // Holds the engine thread inside the ping's callback until both packets are in the link.
    // Otherwise the end could be handled before the second packet exists, and its read would have
    // nothing to take.
    recorder().hook = [&busy](tMpegCore *, const tCall &call) {
        if (call.kind == CALL_EVENT && call.code == MPEG_EVENT_PING)
            busy.wait();
    };
    ASSERT_EQ(MpegCorePing(m_engine), 0u);
    ASSERT_TRUE(busy.waitUntilBlocked());
    const uint32_t before = StandInReads();
    ASSERT_GE(StandInPush(notes({{3, 0}})), 0);
    ASSERT_GE(StandInPush(notes({{4, 1}})), 0);
    busy.open();
    tMpegCore *engine = m_engine;
    // The barrier runs on another thread, because a notice stuck waiting for a packet would block
    // it for good and hang the test.
    auto synced = std::async(std::launch::async, [engine] { return sync(engine); });
    if (synced.wait_for(std::chrono::milliseconds(kDeadlineMs)) != std::future_status::ready) {
        StandInQueue({4, 0}); // lets the stuck read go, so that the engine can end
        ADD_FAILURE() << "a notice waits for a packet that was already taken";
    }
    EXPECT_EQ(synced.get(), 0u);
    // Two packets, two reads: a third would be the second notice reading for a packet already
    // taken.
    EXPECT_EQ(StandInReads() - before, 2u);
    EXPECT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_ENDED));
    // The stop's completion still calls back: the hook goes with the engine.
    destroyEngine(m_engine);
    m_engine = nullptr;
    // The hook refers to the local gate, so it must be gone before the gate is.
    recorder().hook = nullptr;
}

TEST_F(EngineNotify, CodesThirtyTwoAndThirtyOneSuppressAndReleasePeriodicStatus)
{
    start(0);
    ASSERT_EQ(MpegCoreStatusOn(m_engine, 5), 0u);
    ASSERT_TRUE(moveClockUntil(CALL_STATUS, 5, 1, MPEG_PERIODIC_STATUS_MS + 1));
    ASSERT_GE(StandInPush(notes({{32, 0}})), 0);
    ASSERT_EQ(sync(m_engine), 0u);
    // With periodic status suppressed, the engine has no reason to wake by itself and waits
    // without a limit. Code 31 brings the period back.
    EXPECT_EQ(m_engine->waitTimeout, SYS_WAIT_INFINITE);
    EXPECT_EQ(recorder().count(CALL_EVENT, 32), 1u);
    // Taken before the release, so that waiting for one report more proves that reports resumed,
    // instead of matching an old one.
    const size_t reports = recorder().count(CALL_STATUS, 5);
    ASSERT_GE(StandInPush(notes({{31, 0}})), 0);
    ASSERT_EQ(sync(m_engine), 0u);
    EXPECT_EQ(m_engine->waitTimeout, MPEG_PERIODIC_STATUS_MS);
    EXPECT_TRUE(moveClockUntil(CALL_STATUS, 5, reports + 1, MPEG_PERIODIC_STATUS_MS + 1));
    EXPECT_EQ(logAfterStart(m_engine), (std::vector<std::pair<uint32_t, uint32_t>>{{58, 0}, {57, 0}}));
}

namespace {

// Both are atomic because the engine calls back on its own thread while the test reads them. The
// starting reason of 99 is neither of the values expected, 0 and 1.
std::atomic<int> g_asked{0};
std::atomic<uint32_t> g_reason{99};

// Asks for an immediate read through readNow, which the test sees as one object query per call.
// Only calls that bring a node's information are counted.
int32_t readAtOnce(tMpegCore *, uint32_t *, uint32_t, uint32_t reason, uint8_t *readNow, tMpegInfo *info)
{
    g_reason = reason;
    g_asked += info != nullptr;
    *readNow = 1;
    return 0;
}

} // namespace

TEST_F(EngineNotify, NewObjectsClearTheMarkAndTheCallbackCanReadAtOnce)
{
    g_asked = 0;
    start(bit(2), readAtOnce);
    ASSERT_GE(StandInPush(notes({{12, kPat}})), 0);
    ASSERT_EQ(sync(m_engine), 0u);
    // Reason 1 comes with an error notice and reason 0, further down, with a new object.
    EXPECT_EQ(g_reason.load(), 1u);
    EXPECT_EQ(StandInCount(MPEGCPU_FRAME_QUERY, MPEGCPU_QUERY_OBJECT), 1u);
    EXPECT_EQ(m_engine->tree.records[0].objects[0].subItems[0].errorMark, 1);

    ASSERT_GE(StandInPush(notes({{2, kPat}})), 0);
    ASSERT_EQ(sync(m_engine), 0u);
    EXPECT_EQ(g_reason.load(), 0u);
    EXPECT_EQ(g_asked.load(), 2);
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_NEW_OBJECT), 1u);
    EXPECT_EQ(StandInCount(MPEGCPU_FRAME_QUERY, MPEGCPU_QUERY_OBJECT), 2u);
    EXPECT_EQ(m_engine->tree.records[0].objects[0].subItems[0].errorMark, 0);
}

// A caller copies the statistics while the engine counts new ids into a growing list.
TEST_F(EngineNotify, CopiesRacingTheCountingSeeWholeLists)
{
    // Only class 36 is enabled, so each code 12 notice raises one counter and one list entry.
    start(bit(16));
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            tMpegErrorStats copy{};
            if (MpegCoreCopyErrorStats(m_engine, &copy) == 0) {
                const tMpegErrorList &ids = MpegErrorList(copy, MpegErrorListOf(36));
                uint32_t sum = 0;
                for (uint32_t i = 0; i < ids.count; ++i)
                    sum += ids.entries[i].count;
                // The ids' counts must add up to the class counter in the same copy. A copy taken
                // between the two updates, or while the list moves, would break the equality.
                EXPECT_EQ(sum, MpegErrorCounter(copy, MpegErrorCounterOf(36)));
            }
            MpegCoreFreeErrorStats(&copy);
        }
    });
    // Each PAT section node is a new id, so the list grows while the reader copies.
    for (uint16_t section = 0; section < 200; ++section)
        ASSERT_GE(StandInPush(notes({{12, MpegObjectId(0x0000, 0, 0, section)}, {12, kPat}})), 0);
    EXPECT_EQ(sync(m_engine), 0u);
    done = true;
    reader.join();
    tMpegErrorStats counts = stats();
    EXPECT_EQ(counterOf(counts, 36), 400u);
    MpegCoreFreeErrorStats(&counts);
}

// The readers copy what the engine holds and release it without leaks.
TEST_F(EngineNotify, ReadersCopyRecordsObjectsAndBlocks)
{
    start(bit(2));
    ASSERT_GE(StandInPush(notes({{12, kPat}})), 0);
    ASSERT_EQ(sync(m_engine), 0u);
    EXPECT_EQ(MpegCorePidCount(m_engine), 2);
    uint32_t result = 0;
    EXPECT_EQ(MpegCorePidOfRecord(m_engine, 1, &result), 0x0012);
    // Records are numbered from 0, so with two PIDs the index 2 is the first one past the end.
    EXPECT_EQ(MpegCorePidOfRecord(m_engine, 2, &result), -1);
    EXPECT_EQ(result, static_cast<uint32_t>(X_ERR_INVALID_INPUT_PARAMETERS));

    tMpegPidRec *first = MpegCoreCopyFirstPid(m_engine, 1, &result);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objects[0].subItems[0].errorMark, 1);
    // The first copy tells the engine where to go on from. Going on from the last PID gives null
    // and PIDNOTFOUND, which is how a walk ends.
    tMpegPidRec *next = MpegCoreCopyNextPid(m_engine, first, 0, &result);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(MpegRecPid(*next), 0x0012);
    EXPECT_EQ(MpegCoreCopyNextPid(m_engine, next, 0, &result), nullptr);
    EXPECT_EQ(result, static_cast<uint32_t>(X_ERR_PIDNOTFOUND));
    const uint32_t eit = MpegObjectId(0x0012, 0, 0, 0);
    tMpegPidRec *byId = MpegCoreCopyPidById(m_engine, &eit, 0, &result);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(MpegRecPid(*byId), 0x0012);
    EXPECT_EQ(MpegCoreCopyPidById(m_engine, &kAbsent, 0, &result), nullptr);
    EXPECT_EQ(result, static_cast<uint32_t>(X_ERR_PIDNOTFOUND));

    // A value other than the expected kind, so the check shows that the call wrote it.
    uint8_t kind = 9;
    tMpegObject *object = MpegCoreCopyObject(m_engine, first, kPat, &kind, &result);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(kind, MPEG_KIND_TABLES);
    EXPECT_EQ(object->subItems[199].type, 2u);
    EXPECT_EQ(MpegCoreCopyObject(m_engine, nullptr, kPat, &kind, &result), nullptr);
    EXPECT_EQ(result, static_cast<uint32_t>(X_ERR_PIDNOTFOUND));

    tMpegInfo info{};
    EXPECT_EQ(MpegCoreCopyInfo(m_engine, kPat, &info, 1), 0u);
    EXPECT_EQ(info.type, 2u);
    EXPECT_EQ(info.errorMark, 1);
    MpegCoreFreeInfo(&info);
    EXPECT_NE(MpegCoreCopyInfo(m_engine, kAbsent, &info, 1), 0u);

    // The walk from the first object to the end visits each node once.
    uint32_t id = 0;
    ASSERT_EQ(MpegCoreFindObject(m_engine, nullptr, &id, &info), 0u);
    uint32_t visited = 1;
    // The last id found is the starting point of the next search, and the walk ends when a search
    // fails. The limit of 1000 stops a walk that goes round in circles, which the check after it
    // then reports.
    for (uint32_t at = id; MpegCoreFindObject(m_engine, &at, &id, &info) == 0 && visited < 1000; at = id) {
        MpegCoreFreeInfo(&info);
        ++visited;
    }
    EXPECT_LT(visited, 1000u);
    // The listed nodes alone are 200 PAT sections, one for table 0x05 and one EIT section, 202 in
    // all. It is a lower bound because the walk may also visit other nodes.
    EXPECT_GE(visited, 202u);
    MpegCoreFreeInfo(&info);

    MpegCoreFreeObject(object);
    MpegCoreFreePidCopy(first);
    MpegCoreFreePidCopy(next);
    MpegCoreFreePidCopy(byId);
}

// Callers read nodes on their own threads and copy records while the engine merges fresh trees
// and marks nodes.
TEST_F(EngineNotify, DirectReadsAndCopiesRunBesideMergesAndMarks)
{
    start(bit(2));
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            EXPECT_EQ(MpegCoreReadPidObject(m_engine, 0x0000), 0u);
            EXPECT_EQ(MpegCoreReadObjectAt(m_engine, 0x0000, 0, 1), 0u);
            uint32_t result = 0;
            MpegCoreFreePidCopy(MpegCoreCopyFirstPid(m_engine, 1, &result));
            ++reads;
        }
    });
    // Each round merges a fresh tree and then marks another section, 0 to 49, all within the 200
    // of the scripted PAT, so both kinds of change meet the reader's work.
    for (int round = 0; round < 50; ++round) {
        ASSERT_EQ(
            MpegCoreCallInThread(
                m_engine, [](uint32_t) { return static_cast<int32_t>(MpegOpReadTree(g_current, 1)); }, 0),
            0u);
        ASSERT_GE(StandInPush(notes({{12, MpegObjectId(0x0000, 0, 0, static_cast<uint16_t>(round))}})), 0);
    }
    EXPECT_EQ(sync(m_engine), 0u);
    const uint32_t begin = SysTicks();
    // The rounds may finish before the reader has had much time, so it gets until the deadline to
    // complete three passes.
    while (reads.load() < 3 && SysTicks() - begin < kDeadlineMs)
        SysSleep(1);
    done = true;
    reader.join();
    EXPECT_EQ(MpegCoreReadAllPids(m_engine), 0u);
    EXPECT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_REFRESHED));
    EXPECT_EQ(MpegCoreReadPidObject(nullptr, 0), static_cast<uint32_t>(X_ERR_INVALID_HANDLER));
    tMpegInfo info{};
    ASSERT_EQ(MpegCoreCopyInfo(m_engine, MpegObjectId(0x0000, 0, 0, 1), &info, 0), 0u);
    EXPECT_NE(info.data, nullptr);
    MpegCoreFreeInfo(&info);
}
