/*
 * Checks the Shell sort and the two-key sort built for records of any size. Results are compared
 * with std::sort or with known orders, and the input is either drawn from a fixed seed or laid out
 * so that one property shows. One comparator records its first call in globals, which reveals the
 * gap the sort started with. The two-key tests use a comparator for each field and look at the
 * order inside runs of equal first keys.
 */
#include "base/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

// Compares instead of subtracting, so values far apart cannot overflow.
int compareInts(const void *a, const void *b)
{
    const int x = *static_cast<const int *>(a);
    const int y = *static_cast<const int *>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Answers the raw difference, which does not fit 16 bits for the values used below.
int compareIntsByDifference(const void *a, const void *b)
{
    return *static_cast<const int *>(a) - *static_cast<const int *>(b);
}

// The fixed seed makes a failing run repeatable. The upper bound is included, so a small range
// with a large count is certain to hold duplicates.
std::vector<int> randomInts(size_t count, unsigned seed, int range)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, range);
    std::vector<int> values(count);
    for (int &v : values)
        v = pick(random);
    return values;
}

// Both globals must be reset before each sort that uses compareRecordingFirst; otherwise the value
// of the previous sort stays in place.
int g_firstAside = -1;
int g_calls = 0;

// Notes the element taken aside in the very first comparison, which is element gap of the input.
int compareRecordingFirst(const void *a, const void *b)
{
    if (g_calls++ == 0)
        g_firstAside = *static_cast<const int *>(b);
    return compareInts(a, b);
}

} // namespace

TEST(SortShell, SortsAscendingForEveryGapRange)
{
    // Counts 0 and 1 leave nothing to sort, and pairs such as 10 and 11 or 115 and 116 lie close
    // to the places where the starting gap changes.
    for (size_t count : {0u, 1u, 2u, 3u, 9u, 10u, 11u, 22u, 24u, 57u, 115u, 116u, 200u, 1000u, 5000u}) {
        SCOPED_TRACE(count);
        std::vector<int> values = randomInts(count, unsigned(count), 50);
        std::vector<int> expected = values;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SortShell(values.data(), values.size(), sizeof(int), compareInts), SORT_OK);
        EXPECT_EQ(values, expected);
    }
}

TEST(SortShell, StartsFromTheGapChosenByHalfTheCount)
{
    const struct
    {
        size_t count;
        int gap;
    } cases[] = {{9, 1}, {10, 4}, {21, 4}, {22, 10}, {47, 10}, {48, 23}, {115, 23}, {116, 57}, {200, 57}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<int> values(c.count);
        for (size_t i = 0; i < c.count; ++i)
            values[i] = int(c.count - i);
        g_calls = 0;
        g_firstAside = -1;
        SortShell(values.data(), values.size(), sizeof(int), compareRecordingFirst);
        EXPECT_EQ(g_firstAside, int(c.count) - c.gap);
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    }
}

TEST(SortShell, SortsRecordsLargerThanTheLocalScratch)
{
    struct Big
    {
        // The key has to be the first member, because compareInts reads an int at the start of the
        // record.
        int key;
        char payload[600];
    };
    std::vector<Big> records(40);
    for (size_t i = 0; i < records.size(); ++i) {
        // 17 and 40 share no factor, so the 40 records get each key from 0 to 39 exactly once and
        // record i must end up with key i.
        records[i].key = int((i * 17) % 40);
        std::memset(records[i].payload, records[i].key, sizeof records[i].payload);
    }
    ASSERT_EQ(SortShell(records.data(), records.size(), sizeof(Big), compareInts), SORT_OK);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].key, int(i));
        // The last payload byte shows that the whole record moved together with its key.
        EXPECT_EQ(records[i].payload[599], char(i));
    }
}

TEST(SortShell, ReadsTheComparatorsWholeAnswer)
{
    // 65536 - 0 has only zeros in its low 16 bits, so an answer cut to 16 bits would take the two
    // values for equal.
    std::vector<int> values = {0, 65536, 131072, 1, 65537};
    SortShell(values.data(), values.size(), sizeof(int), compareIntsByDifference);
    EXPECT_EQ(values, (std::vector<int>{0, 1, 65536, 65537, 131072}));
}

TEST(SortShell, RefusesMissingArgumentsOnlyWhenThereIsWorkToDo)
{
    int values[] = {2, 1};
    EXPECT_EQ(SortShell(values, 2, sizeof(int), nullptr), SORT_ERR_ARGUMENT);
    EXPECT_EQ(SortShell(nullptr, 2, sizeof(int), compareInts), SORT_ERR_ARGUMENT);
    EXPECT_EQ(SortShell(values, 2, 0, compareInts), SORT_ERR_ARGUMENT);
    EXPECT_EQ(values[0], 2);
    // A single element is already in order, so the missing array and comparator do not matter.
    EXPECT_EQ(SortShell(nullptr, 1, sizeof(int), nullptr), SORT_OK);
}

namespace {

struct Pair
{
    int first;
    int second;
};

// Hands the address of one field to compareInts, so both key comparators share its order.
int compareFirst(const void *a, const void *b)
{
    return compareInts(&static_cast<const Pair *>(a)->first, &static_cast<const Pair *>(b)->first);
}

int compareSecond(const void *a, const void *b)
{
    return compareInts(&static_cast<const Pair *>(a)->second, &static_cast<const Pair *>(b)->second);
}

} // namespace

TEST(SortTwoKeys, OrdersByTheFirstKeyThenWithinEachRunByTheSecond)
{
    for (size_t count : {1u, 2u, 7u, 60u, 300u}) {
        SCOPED_TRACE(count);
        // First keys lie between 0 and 5, so the larger counts must contain long runs for the
        // second key to order.
        const std::vector<int> firsts = randomInts(count, 7, 5);
        const std::vector<int> seconds = randomInts(count, 11, 1000);
        std::vector<Pair> pairs(count);
        std::vector<std::pair<int, int>> expected(count);
        for (size_t i = 0; i < count; ++i) {
            pairs[i] = {firsts[i], seconds[i]};
            expected[i] = {firsts[i], seconds[i]};
        }
        // std::pair compares its first member and then its second, which is the order expected of
        // SortTwoKeys.
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(SortTwoKeys(pairs.data(), count, sizeof(Pair), compareFirst, compareSecond), SORT_OK);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(pairs[i].first, expected[i].first);
            EXPECT_EQ(pairs[i].second, expected[i].second);
        }
    }
}

TEST(SortTwoKeys, SortsTheLastRunToo)
{
    // The run with first key 2 ends at the end of the array and not at a change of key, so it
    // needs its own handling. The expected pairs are (1,4), (1,5), (2,1), (2,3), (2,9).
    Pair pairs[] = {{2, 9}, {1, 5}, {2, 3}, {2, 1}, {1, 4}};
    SortTwoKeys(pairs, 5, sizeof(Pair), compareFirst, compareSecond);
    const int seconds[] = {4, 5, 1, 3, 9};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pairs[i].second, seconds[i]) << i;
}
