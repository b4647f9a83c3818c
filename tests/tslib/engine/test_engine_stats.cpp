// The error statistics record: where each class counts, id-list growth, reset and copies.
#include "engine_fixture.h"

#include "engine/mpegcore_record.h"

#include <cstring>

using namespace EngineFixture;

namespace {

class EngineStats : public EngineTest
{
};

TEST_F(EngineStats, ClassesFindTheirCountersAndListsInStoredOrder)
{
    struct tCase
    {
        uint32_t errorClass;
        int32_t counter;
        int32_t list;
    };
    const tCase cases[] = {
        {0, 0, -1},   {1, -1, -1},  {2, 1, -1},   {5, 4, -1},   {6, 5, 0},    {9, 8, 3},    {10, 9, -1},
        {13, 12, 4},  {15, 14, 5},  {20, 19, 10}, {22, 21, 11}, {29, 28, 17}, {34, 33, 18}, {35, 34, 19},
        {36, 34, 19}, {37, 35, 20}, {41, 39, 21}, {48, 46, 28}, {53, 51, -1}, {57, -1, -1}, {64, -1, -1},
        {75, 2, -1},  {76, 36, -1}, {77, 30, -1}, {78, 49, -1},
    };
    for (const tCase &c : cases) {
        EXPECT_EQ(MpegErrorCounterOf(c.errorClass), c.counter) << "class " << c.errorClass;
        EXPECT_EQ(MpegErrorListOf(c.errorClass), c.list) << "class " << c.errorClass;
    }
    // Every list follows exactly one counter, in order; counter and list words make the stored size.
    int32_t next = 0;
    for (uint32_t counter = 0; counter < MPEG_ERROR_COUNTERS; ++counter) {
        const int32_t list = MpegErrorListAfterCounter(counter);
        if (list < 0)
            continue;
        EXPECT_EQ(list, next++);
    }
    EXPECT_EQ(next, static_cast<int32_t>(MPEG_ERROR_LISTS));
    EXPECT_EQ(MPEG_ERROR_COUNTERS * 4 + MPEG_ERROR_LISTS * 12, MPEG_ERROR_STATS_STORED_SIZE);
}

TEST_F(EngineStats, IdListsCountRepeatsAndGrowByTen)
{
    tMpegErrorStats stats{};
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(MpegErrorListAdd(&MpegErrorList(stats, 0), 0x01840012), 1u);
    EXPECT_EQ(MpegErrorList(stats, 0).count, 1u);
    EXPECT_EQ(MpegErrorList(stats, 0).capacity, 10u);
    EXPECT_EQ(MpegErrorList(stats, 0).entries[0].count, 25u);

    for (uint32_t id = 0; id < 25; ++id)
        ASSERT_EQ(MpegErrorListAdd(&MpegErrorList(stats, 1), id), 1u);
    EXPECT_EQ(MpegErrorList(stats, 1).count, 25u);
    EXPECT_EQ(MpegErrorList(stats, 1).capacity, 30u);
    for (uint32_t id = 0; id < 25; ++id)
        EXPECT_EQ(MpegErrorList(stats, 1).entries[id].id, id);

    MpegErrorStatsReset(&stats);
    const tMpegErrorStats zero{};
    EXPECT_EQ(std::memcmp(&stats, &zero, sizeof stats), 0);
}

TEST_F(EngineStats, AListThatCannotGrowKeepsItsEntriesAndCountsNothingNew)
{
    tMpegErrorList list{};
    for (uint32_t id = 0; id < 10; ++id)
        ASSERT_EQ(MpegErrorListAdd(&list, id), 1u);
    const tMpegErrorListEntry *entries = list.entries;
    g_failRealloc.skip = 0;
    EXPECT_EQ(MpegErrorListAdd(&list, 10), 0u);
    EXPECT_EQ(list.count, 10u);
    EXPECT_EQ(list.capacity, 10u);
    EXPECT_EQ(list.entries.get(), entries);
    for (uint32_t id = 0; id < 10; ++id)
        EXPECT_EQ(list.entries[id].id, id);
    // A known id needs no growth and still counts; the next growth goes through.
    EXPECT_EQ(MpegErrorListAdd(&list, 3), 1u);
    EXPECT_EQ(list.entries[3].count, 2u);
    EXPECT_EQ(MpegErrorListAdd(&list, 10), 1u);
    EXPECT_EQ(list.count, 11u);
    EXPECT_EQ(list.capacity, 20u);
    tMpegErrorStats stats{};
    MpegErrorList(stats, 0) = list;
    MpegErrorStatsReset(&stats);
}

TEST_F(EngineStats, CopiesOwnExactArraysAndAFailedCopyOwnsNothingOfTheSource)
{
    tMpegErrorStats source{};
    MpegErrorCounter(source, 5) = 7;
    for (uint32_t id = 0; id < 3; ++id)
        MpegErrorListAdd(&MpegErrorList(source, 0), id);
    MpegErrorListAdd(&MpegErrorList(source, 4), 99);

    tMpegErrorStats copy;
    std::memset(&copy, 0xA5, sizeof copy);
    ASSERT_EQ(MpegErrorStatsCopy(&copy, &source), static_cast<uint32_t>(X_ERR_OK));
    EXPECT_EQ(MpegErrorCounter(copy, 5), 7u);
    EXPECT_EQ(MpegErrorList(copy, 0).count, 3u);
    EXPECT_EQ(MpegErrorList(copy, 0).capacity, 3u);
    EXPECT_NE(MpegErrorList(copy, 0).entries.get(), MpegErrorList(source, 0).entries.get());
    EXPECT_EQ(MpegErrorList(copy, 4).entries[0].id, 99u);
    EXPECT_EQ(MpegErrorList(copy, 1).entries.get(), nullptr);
    MpegCoreFreeErrorStats(&copy);
    EXPECT_EQ(MpegErrorList(copy, 0).entries.get(), nullptr);

    // The second array cannot be made: the first stays with the copy, the rest stay empty.
    EXPECT_EQ(MpegErrorStatsCopy(nullptr, &source), static_cast<uint32_t>(X_ERR_INVALID_INPUT_PARAMETERS));
    g_failCalloc.skip = 1;
    EXPECT_EQ(MpegErrorStatsCopy(&copy, &source), static_cast<uint32_t>(X_ERR_MEMORY_ALLOC));
    EXPECT_EQ(MpegErrorList(copy, 0).count, 3u);
    EXPECT_EQ(MpegErrorList(copy, 4).count, 0u);
    EXPECT_EQ(MpegErrorList(copy, 4).entries.get(), nullptr);
    MpegCoreFreeErrorStats(&copy);
    MpegErrorStatsReset(&source);
}

TEST_F(EngineStats, AnEngineCopiesItsZeroedStatistics)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    ASSERT_NE(engine, nullptr);
    tMpegErrorStats copy;
    std::memset(&copy, 0xA5, sizeof copy);
    ASSERT_EQ(MpegCoreCopyErrorStats(engine, &copy), static_cast<uint32_t>(X_ERR_OK));
    const tMpegErrorStats zero{};
    EXPECT_EQ(std::memcmp(&copy, &zero, sizeof copy), 0);
    EXPECT_EQ(MpegCoreCopyErrorStats(engine, nullptr), static_cast<uint32_t>(X_ERR_INVALID_INPUT_PARAMETERS));
    EXPECT_EQ(MpegCoreCopyErrorStats(nullptr, &copy), static_cast<uint32_t>(X_ERR_INVALID_HANDLER));
    destroyEngine(engine);
}

} // namespace
