// The PID tree: object ids, typing of a first tree, merges of later trees and their refusals,
// lookup, the walk, and the tree read's deferral to the end of the 3000 ms window.
#include "engine_fixture.h"

#include "engine/mpegcore_record.h"
#include "engine/mpegtree.h"

#include <string>

using namespace EngineFixture;

namespace {

class EngineTree : public EngineTest
{
};

tStandInBytes pidWord(uint16_t pid, uint8_t kind, uint16_t countOrKey)
{
    return {static_cast<uint8_t>(pid), static_cast<uint8_t>((pid >> 8 & 0x1F) | kind << 5),
            static_cast<uint8_t>(countOrKey), static_cast<uint8_t>(countOrKey >> 8)};
}

tStandInBytes tableObject(uint8_t tableId, uint16_t sections)
{
    return {tableId, 0, static_cast<uint8_t>(sections), static_cast<uint8_t>(sections >> 8)};
}

tStandInBytes wireTree(uint16_t count, const std::vector<tStandInBytes> &parts)
{
    tStandInBytes wire{static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
    for (const tStandInBytes &part : parts)
        wire.insert(wire.end(), part.begin(), part.end());
    return wire;
}

tMpegCore *g_engine = nullptr;
tStandInBytes g_wire;

// Merges g_wire on the engine thread, as a tree read does.
uint32_t merge(tMpegCore *engine, const tStandInBytes &wire)
{
    g_engine = engine;
    g_wire = wire;
    return MpegCoreCallInThread(
        engine,
        [](uint32_t) {
            return static_cast<int32_t>(
                MpegTreeMerge(g_engine, g_wire.data(), static_cast<uint16_t>(g_wire.size())));
        },
        0);
}

uint32_t pidNodeType(tMpegCore *engine, uint16_t record)
{
    uint32_t type = 99;
    EXPECT_EQ(MpegClassifyPid(&engine->tree, record, MPEG_OBJECT_PID_NODE, MPEG_SUBITEM_NONE, &type), 0u);
    return engine->tree.records[record].info ? engine->tree.records[record].info->type : 99;
}

// PAT (one section), NIT actual on 0x0010 (one section), and the null PID of kind 6.
tStandInBytes firstTree()
{
    return wireTree(3, {pidWord(0x0000, 0, 1),
                        tableObject(0x00, 1),
                        pidWord(0x0010, 0, 1),
                        tableObject(0x40, 1),
                        pidWord(0x1FFF, 6, 1),
                        {1, 0, 0, 0}});
}

} // namespace

TEST(EngineTreeIds, AnIdPacksPidOccurrenceObjectAndSubItem)
{
    const uint32_t id = MpegObjectId(0x0012, 0, 2, 3);
    EXPECT_EQ(id, 0x01840012u);
    const uint8_t stored[4] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                               static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 24)};
    const uint8_t expected[4] = {0x12, 0x00, 0x84, 0x01};
    EXPECT_EQ(std::memcmp(stored, expected, 4), 0);
    EXPECT_EQ(MpegIdPid(id), 0x12);
    EXPECT_EQ(MpegIdOccurrence(id), 0);
    EXPECT_EQ(MpegIdObject(id), 2);
    EXPECT_EQ(MpegIdSubItem(id), 3);
}

TEST_F(EngineTree, AFirstTreeTypesItsNodesAndAnnouncesEachRecord)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(merge(engine, firstTree()), 0u);
    ASSERT_EQ(engine->tree.count, 3);
    EXPECT_EQ(pidNodeType(engine, 0), 1u);
    EXPECT_EQ(pidNodeType(engine, 1), 7u);
    EXPECT_EQ(pidNodeType(engine, 2), 35u);
    EXPECT_EQ(engine->tree.records[0].objects[0].subItems[0].type, 2u);
    EXPECT_EQ(engine->tree.records[1].objects[0].subItems[0].type, 8u);
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_PID_ADDED), 3u);
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_FIRST_TREE), 1u);
    // The same tree again changes nothing.
    recorder().clear();
    EXPECT_EQ(merge(engine, firstTree()), 0u);
    EXPECT_EQ(recorder().calls().size(), 0u);
    destroyEngine(engine);
}

TEST_F(EngineTree, AnUnclassifiedRecordThatBecomesAPmtPidIsRetypedAndAnnounced)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(merge(engine, wireTree(1, {pidWord(0x0100, 7, 0)})), 0u);
    EXPECT_EQ(pidNodeType(engine, 0), 32u);
    recorder().clear();
    ASSERT_EQ(merge(engine, wireTree(1, {pidWord(0x0100, 0, 1), tableObject(0x02, 2)})), 0u);
    EXPECT_EQ(pidNodeType(engine, 0), 5u);
    EXPECT_EQ(engine->tree.records[0].objects[0].subItems[1].type, 6u);
    ASSERT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_PID_CHANGED), 1u);
    EXPECT_EQ(recorder().calls().front().a, 0u);
    destroyEngine(engine);
}

TEST_F(EngineTree, LaterTreesThatContradictTheTreeAreRefused)
{
    const tStandInBytes base =
        wireTree(2, {pidWord(0x0000, 0, 1), tableObject(0x00, 2), pidWord(0x0200, 1, 5), {0x01, 0x02, 0, 0}});
    const struct
    {
        const char *name;
        tStandInBytes wire;
        uint32_t expected;
    } rows[] = {
        {"fewer sections of an object",
         wireTree(2,
                  {pidWord(0x0000, 0, 1), tableObject(0x00, 1), pidWord(0x0200, 1, 5), {0x01, 0x02, 0, 0}}),
         X_TSERR_TREE_OBJ_NUM_LOWER},
        {"another table",
         wireTree(2,
                  {pidWord(0x0000, 0, 1), tableObject(0x01, 2), pidWord(0x0200, 1, 5), {0x01, 0x02, 0, 0}}),
         X_TSERR_TREE_OBJ_CHNG_TYPE},
        {"a known record missing",
         wireTree(2, {pidWord(0x0000, 0, 1), tableObject(0x00, 2), pidWord(0x0300, 4, 0)}),
         X_TSERR_INVALID_TREE_PID_LOSS},
        {"fewer records", wireTree(1, {pidWord(0x0000, 0, 1), tableObject(0x00, 2)}),
         X_TSERR_INVALID_TREE_PID_NUM},
        {"a kind change of a classified record",
         wireTree(2, {pidWord(0x0000, 4, 0), pidWord(0x0200, 1, 5), {0x01, 0x02, 0, 0}}),
         X_ERR_TREE_CHANGE_PID_TYPE},
        {"a stream object with another PID",
         wireTree(2,
                  {pidWord(0x0000, 0, 1), tableObject(0x00, 2), pidWord(0x0200, 1, 5), {0x02, 0x02, 0, 0}}),
         X_TSERR_TREE_PRG_CHANGE},
        {"cut short", tStandInBytes(base.begin(), base.end() - 1), X_ERR_INVALID_TREE_LENGTH},
        {"a length below 2", {3}, X_ERR_INVALID_TREE_LENGTH},
        {"more sub-items than an id can address",
         wireTree(3, {pidWord(0x0000, 0, 1),
                      tableObject(0x00, 2),
                      pidWord(0x0100, 0, 1),
                      tableObject(0x02, 512),
                      pidWord(0x0200, 1, 5),
                      {0x01, 0x02, 0, 0}}),
         X_ERR_INVALID_TREE_LENGTH},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        recorder().clear();
        tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
        ASSERT_NE(engine, nullptr);
        ASSERT_EQ(merge(engine, base), 0u);
        EXPECT_EQ(merge(engine, row.wire), row.expected);
        EXPECT_EQ(engine->lastTreeRead, static_cast<int32_t>(row.expected));
        destroyEngine(engine);
    }
}

TEST_F(EngineTree, AnEmptyTreeOfTwoBytesChangesNothing)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_STARTED));
    recorder().clear();
    EXPECT_EQ(merge(engine, wireTree(0, {})), 0u);
    EXPECT_EQ(engine->tree.count, 0);
    EXPECT_EQ(recorder().calls().size(), 0u);
    destroyEngine(engine);
}

TEST_F(EngineTree, LookupFindsNodesByIdAndRefusesIndexesOutOfRange)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(merge(engine, wireTree(4, {pidWord(0x0000, 0, 1),
                                         tableObject(0x00, 2),
                                         pidWord(0x0200, 1, 5),
                                         {0x01, 0x02, 0, 0},
                                         pidWord(0x0300, 4, 0),
                                         pidWord(0x1FFF, 6, 1),
                                         {1, 0, 0, 0}})),
              0u);
    const struct
    {
        uint32_t id;
        uint32_t expected;
        int32_t record;
        uint32_t type;
    } rows[] = {
        {MpegObjectId(0x0000, 0, 63, 511), 0, 0, 1},
        {MpegObjectId(0x0000, 0, 0, 1), 0, 0, 2},
        {MpegObjectId(0x0000, 0, 0, 2), X_ERR_UNKNOWN_OID, -1, 0},
        {MpegObjectId(0x0000, 0, 63, 10), X_ERR_UNKNOWN_OID, -1, 0},
        {MpegObjectId(0x0000, 1, 63, 511), X_ERR_INVALID_OID, -1, 0},
        {MpegObjectId(0x0200, 0, 0, 0), 0, 1, 26},
        {MpegObjectId(0x0200, 0, 0, 1), X_ERR_INVALID_OID, -1, 0},
        {MpegObjectId(0x0300, 0, 0, 0), X_ERR_INVALID_OID, -1, 0},
        {MpegObjectId(0x0300, 0, 63, 511), 0, 2, 33},
        {MpegObjectId(0x1FFF, 0, 0, 0), X_ERR_INVALID_OID, -1, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.id));
        int32_t record = 7;
        uint32_t result = 1;
        const tMpegInfo *info = MpegFindInfo(engine, &row.id, &record, &result);
        EXPECT_EQ(result, row.expected);
        EXPECT_EQ(record, row.record);
        if (row.expected == 0) {
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->type, row.type);
        }
    }
    uint32_t result = 0;
    EXPECT_EQ(MpegFindInfo(engine, nullptr, nullptr, &result), nullptr);
    EXPECT_EQ(result, uint32_t{X_ERR_INVALID_OID});
    destroyEngine(engine);
}

TEST_F(EngineTree, TheWalkVisitsEveryReadableNodeInTreeOrderAndEnds)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(merge(engine, wireTree(4, {pidWord(0x0000, 0, 1),
                                         tableObject(0x00, 2),
                                         pidWord(0x0100, 0, 3),
                                         tableObject(0x02, 1),
                                         tableObject(0x05, 0),
                                         tableObject(0x42, 1),
                                         pidWord(0x0200, 1, 5),
                                         {0x01, 0x02, 0, 0},
                                         pidWord(0x0200, 2, 6),
                                         {0x01, 0x02, 0, 0}})),
              0u);
    uint32_t id = 0;
    ASSERT_EQ(MpegFirstObjectId(engine, &id), 0u);
    std::vector<uint32_t> walk{id};
    while (walk.size() < 100 && MpegNextObjectId(engine, walk.back(), &id))
        walk.push_back(id);
    const std::vector<uint32_t> expected{MpegObjectId(0x0000, 0, 0, 0),    MpegObjectId(0x0000, 0, 0, 1),
                                         MpegObjectId(0x0100, 0, 63, 511), MpegObjectId(0x0100, 0, 0, 0),
                                         MpegObjectId(0x0100, 0, 2, 0),    MpegObjectId(0x0200, 0, 63, 511),
                                         MpegObjectId(0x0200, 1, 63, 511)};
    EXPECT_EQ(walk, expected);
    destroyEngine(engine);

    // The largest object an id can address still ends its walk.
    recorder().clear();
    engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(merge(engine, wireTree(1, {pidWord(0x0100, 0, 1), tableObject(0x02, 511)})), 0u);
    ASSERT_EQ(MpegFirstObjectId(engine, &id), 0u);
    size_t steps = 1;
    while (steps < 2000 && MpegNextObjectId(engine, id, &id))
        ++steps;
    EXPECT_EQ(steps, 511u);
    destroyEngine(engine);
}

TEST_F(EngineTree, ATreeReadEarlyInAnAnalysisWaitsForTheEndOfItsWindow)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    ASSERT_NE(engine, nullptr);
    const std::vector<uint8_t> block = params();
    const uint32_t started = SysTicks();
    ASSERT_EQ(MpegCoreStart(engine, block.data()), 0u);
    moveClock(1000);
    ASSERT_EQ(MpegCoreReadTree(engine), 0u);
    ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_READ_TREE));
    EXPECT_EQ(StandInCount(MPEGCPU_FRAME_QUERY, MPEGCPU_QUERY_TREE), 0u);
    // The delay thread posts the read when the window ends.
    moveClock(MPEG_TREE_WINDOW_MS - 1000);
    ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_READ_TREE, 2));
    EXPECT_GE(SysTicks() - started, 2990u);
    EXPECT_EQ(StandInCount(MPEGCPU_FRAME_QUERY, MPEGCPU_QUERY_TREE), 1u);
    destroyEngine(engine);
}

TEST_F(EngineTree, AForcedReadGoesAtOnceAndCancelsTheDeferral)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    ASSERT_NE(engine, nullptr);
    const std::vector<uint8_t> block = params();
    ASSERT_EQ(MpegCoreStart(engine, block.data()), 0u);
    ASSERT_EQ(MpegCoreReadTree(engine), 0u);
    g_engine = engine;
    EXPECT_EQ(MpegCoreCallInThread(
                  engine, [](uint32_t) { return static_cast<int32_t>(MpegOpReadTree(g_engine, 1)); }, 0),
              0u);
    EXPECT_EQ(StandInCount(MPEGCPU_FRAME_QUERY, MPEGCPU_QUERY_TREE), 1u);
    moveClock(3500);
    EXPECT_FALSE(recorder().waitFor(CALL_DONE, MPEG_CMD_READ_TREE, 2, kQuietMs));
    EXPECT_EQ(recorder().count(CALL_DONE, MPEG_CMD_READ_TREE), 1u);
    EXPECT_EQ(StandInCount(MPEGCPU_FRAME_QUERY, MPEGCPU_QUERY_TREE), 1u);
    destroyEngine(engine);
}

TEST_F(EngineTree, DestroyDuringADeferralEndsTheDelayThreadFirst)
{
    for (int i = 0; i < 3; ++i) {
        StandInReset();
        tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
        ASSERT_NE(engine, nullptr);
        const std::vector<uint8_t> block = params();
        ASSERT_EQ(MpegCoreStart(engine, block.data()), 0u);
        ASSERT_EQ(MpegCoreReadTree(engine), 0u);
        // Quit while running reads the tree again (deferred) before the stop completes.
        destroyEngine(engine);
    }
    EXPECT_TRUE(waitForNoThreads());
}

// A tree read deferred while idle: the quit ends the engine thread at once, and the delay thread
// must not outlive the record it waits on.
TEST_F(EngineTree, AQuitWhileIdleEndsTheDelayThreadBeforeTheRecordGoes)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    ASSERT_NE(engine, nullptr);
    const std::vector<uint8_t> block = params();
    ASSERT_EQ(MpegCoreStart(engine, block.data()), 0u);
    StandInSetRunning(false); // the stop completes at once, inside the tree-read window
    ASSERT_EQ(MpegCoreStop(engine), 0u);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_STOPPED));
    ASSERT_EQ(MpegCoreReadTree(engine), 0u);
    ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_READ_TREE));
    const uint32_t reads = StandInCount(MPEGCPU_FRAME_QUERY, MPEGCPU_QUERY_TREE);
    EXPECT_EQ(runningThreads(), 3); // engine, sections and the waiting delay thread
    destroyEngine(engine);
    EXPECT_TRUE(waitForNoThreads());
    EXPECT_EQ(StandInCount(MPEGCPU_FRAME_QUERY, MPEGCPU_QUERY_TREE), reads);
}
