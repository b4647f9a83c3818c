/*
 * Checks a reference-counted array of raw elements with a fixed element size, an optional
 * destructor and an optional zeroed terminator slot. Most tests build an int array through intsOf,
 * change it, then compare its contents, the slot after the last element and the status code.
 * Destroyed elements are logged in one global list, which tests clear before the steps they
 * measure. Each array made holds one reference, which the test gives back through DArrayRelease or
 * DArrayFree.
 */
#include "base/darray.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Reads the storage directly as int, so it fits arrays made with sizeof(int) alone. An array with
// no storage gives an empty vector, as its count is 0.
std::vector<int> contents(const tDArray *array)
{
    const int *p = static_cast<const int *>(array->data);
    return std::vector<int>(p, p + array->count);
}

// Reads one slot beyond the count, which is allocated for sure when the array is terminated. A
// plain array may be full, and then this would read outside its storage.
int elementAfterLast(const tDArray *array)
{
    return static_cast<const int *>(array->data)[array->count];
}

// The caller owns the returned reference. EXPECT is used because the ASSERT macros return without
// a value and so cannot stand in a function that returns one.
tDArray *intsOf(uint32_t flags, std::vector<int> values)
{
    tDArray *array = DArrayCreate(flags, sizeof(int));
    EXPECT_EQ(DArrayAppend(array, values.data(), uint32_t(values.size())), DARRAY_OK);
    return array;
}

// Shared by the tests in this program and not reset between them, so a test clears it once its
// array is set up.
std::vector<int> g_destroyed;

void recordDestroyed(void *element)
{
    g_destroyed.push_back(*static_cast<int *>(element));
}

// A destructor receives the address of the slot, not the element's value, so the owned pointer has
// to be read out first. A zeroed slot is harmless because free accepts null.
void freePointer(void *element)
{
    std::free(*static_cast<void **>(element));
}

int compareInts(const void *a, const void *b)
{
    const int x = *static_cast<const int *>(a);
    const int y = *static_cast<const int *>(b);
    // Comparing instead of subtracting keeps the sign right for values far apart, where x - y
    // would overflow.
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Follows the comparison convention in which 0 means a match. Division by ten puts 21 and 23 in
// the same group, so a match need not be an equal value.
int matchTens(const void *element, const void *given)
{
    return *static_cast<const int *>(element) / 10 == *static_cast<const int *>(given) / 10 ? 0 : 1;
}

} // namespace

TEST(DArrayCreate, TerminatedArrayStartsWithEightZeroedElements)
{
    tDArray *array = DArrayCreate(DARRAY_TERMINATED, 4);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->capacity, 8u);
    EXPECT_EQ(array->count, 0u);
    EXPECT_EQ(array->refCount, 1);
    EXPECT_EQ(array->destructor, nullptr);
    EXPECT_EQ(elementAfterLast(array), 0);
    DArrayRelease(array);

    tDArray *plain = DArrayCreate(0, 4);
    ASSERT_NE(plain, nullptr);
    // Without a terminator there is nothing to store yet, so the storage is first made when
    // elements arrive.
    EXPECT_EQ(plain->data, nullptr);
    EXPECT_EQ(plain->capacity, 0u);
    EXPECT_EQ(DArrayElemSize(plain), 4u);
    DArrayRelease(plain);

    EXPECT_EQ(DArrayCreate(DARRAY_TERMINATED, 0), nullptr);
    EXPECT_EQ(DArrayElemSize(nullptr), 0u);
}

TEST(DArrayGrow, RoundsTheNeededRoomToTheNextMultipleOfFour)
{
    tDArray *array = DArrayCreate(DARRAY_TERMINATED, sizeof(int));
    // The eighth element fills the initial capacity, but the terminator needs a ninth slot, so the
    // array grows to 12.
    for (int i = 1; i <= 8; ++i)
        ASSERT_EQ(DArrayAppend(array, &i, 1), DARRAY_OK);
    EXPECT_EQ(array->capacity, 12u);
    EXPECT_EQ(contents(array), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(elementAfterLast(array), 0);
    DArrayRelease(array);

    // The multiple of four lies strictly above the needed room: 8 plain elements give 12, and 11
    // terminated ones need 12 slots and give 16. One plain element gives 8, not 4, and 7
    // terminated ones still fit the initial 8.
    const struct
    {
        uint32_t flags;
        uint32_t appended;
        uint32_t capacity;
    } cases[] = {{0, 1, 8},
                 {0, 8, 12},
                 {0, 9, 12},
                 {0, 13, 16},
                 {DARRAY_TERMINATED, 7, 8},
                 {DARRAY_TERMINATED, 11, 16},
                 {DARRAY_TERMINATED, 12, 16}};
    for (const auto &c : cases) {
        std::vector<int> values(c.appended, 5);
        tDArray *grown = intsOf(c.flags, values);
        EXPECT_EQ(grown->capacity, c.capacity) << c.flags << " " << c.appended;
        DArrayRelease(grown);
    }
}

TEST(DArrayInsert, PlacesElementsBeforeTheIndexAndKeepsTheTerminator)
{
    tDArray *array = intsOf(DARRAY_TERMINATED, {1, 2, 3});
    const int two[] = {8, 9};
    EXPECT_EQ(DArrayInsert(array, 1, two, 2), DARRAY_OK);
    EXPECT_EQ(contents(array), (std::vector<int>{1, 8, 9, 2, 3}));
    // An index equal to the count is valid and appends. With the count at 7 further down, index 8
    // is the first one refused.
    EXPECT_EQ(DArrayInsert(array, 5, two, 1), DARRAY_OK);
    EXPECT_EQ(DArrayInsert(array, 0, two + 1, 1), DARRAY_OK);
    EXPECT_EQ(contents(array), (std::vector<int>{9, 1, 8, 9, 2, 3, 8}));
    EXPECT_EQ(elementAfterLast(array), 0);
    EXPECT_EQ(DArrayInsert(array, 8, two, 1), DARRAY_ERR_RANGE);
    EXPECT_EQ(DArrayInsert(array, 0, nullptr, 1), DARRAY_ERR_NULL_POINTER);
    EXPECT_EQ(DArrayAppend(array, nullptr, 1), DARRAY_ERR_NULL_POINTER);
    EXPECT_EQ(DArrayInsert(nullptr, 0, two, 1), DARRAY_ERR_NULL_ARRAY);
    EXPECT_EQ(array->count, 7u);
    DArrayRelease(array);
}

TEST(DArrayAppend, CopiesElementsTakenFromItsOwnStorageWhileGrowing)
{
    tDArray *array = intsOf(0, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(array->capacity, 12u); // the copy below needs 16, so the storage moves
    EXPECT_EQ(DArrayAppend(array, array->data, 8), DARRAY_OK);
    EXPECT_EQ(contents(array), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8}));
    // The source is the last element, which itself moves up when room is made at the front.
    // Reading slot 15 after that move would give 7, the value that stood before it, so the front
    // must be 8.
    EXPECT_EQ(DArrayInsert(array, 0, static_cast<int *>(array->data) + 15, 1), DARRAY_OK);
    EXPECT_EQ(contents(array).front(), 8);
    DArrayRelease(array);
}

TEST(DArrayRemove, DestroysTheElementAndMovesTheLaterOnesDown)
{
    // DArraySetDestructor hands the array back, which lets the setup be one expression.
    tDArray *array = DArraySetDestructor(intsOf(DARRAY_TERMINATED, {1, 2, 3, 4}), recordDestroyed);
    g_destroyed.clear();
    EXPECT_EQ(DArrayRemove(array, 1), DARRAY_OK);
    EXPECT_EQ(contents(array), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(elementAfterLast(array), 0);
    // Unlike insertion, removal needs an existing element, so an index equal to the count is
    // refused and nothing is destroyed.
    EXPECT_EQ(DArrayRemove(array, 3), DARRAY_ERR_RANGE);
    EXPECT_EQ(contents(array), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(g_destroyed, (std::vector<int>{2}));
    EXPECT_EQ(DArrayRemove(nullptr, 0), DARRAY_ERR_NULL_ARRAY);
    // The removed 2 must not be destroyed again here; the three elements still counted follow it
    // in array order.
    DArrayRelease(array);
    EXPECT_EQ(g_destroyed, (std::vector<int>{2, 1, 3, 4}));
}

TEST(DArrayRemoveRange, AcceptsOnlyRangesInsideTheArray)
{
    const struct
    {
        uint32_t index;
        uint32_t n;
        int result;
        // The index must name an existing element even when nothing is removed, so 4+0 passes and
        // 5+0 does not. In the last case 1 + 0xFFFFFFFF wraps to 0 in 32 bits, so a check on the
        // plain sum would let it through.
        std::vector<int> left;
    } cases[] = {
        {1, 3, DARRAY_OK, {1, 5}},
        {2, 3, DARRAY_OK, {1, 2}},
        {0, 5, DARRAY_OK, {}},
        {4, 0, DARRAY_OK, {1, 2, 3, 4, 5}},
        {5, 0, DARRAY_ERR_RANGE, {1, 2, 3, 4, 5}},
        {2, 4, DARRAY_ERR_RANGE, {1, 2, 3, 4, 5}},
        {1, 0xFFFFFFFFu, DARRAY_ERR_RANGE, {1, 2, 3, 4, 5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << "+" << c.n);
        tDArray *array = DArraySetDestructor(intsOf(DARRAY_TERMINATED, {1, 2, 3, 4, 5}), recordDestroyed);
        g_destroyed.clear();
        EXPECT_EQ(DArrayRemoveRange(array, c.index, c.n), c.result);
        EXPECT_EQ(contents(array), c.left);
        EXPECT_EQ(g_destroyed.size(), 5 - c.left.size());
        EXPECT_EQ(elementAfterLast(array), 0);
        // Taking the destructor off first keeps the release from adding the leftover elements to
        // the log.
        DArraySetDestructor(array, nullptr);
        DArrayRelease(array);
    }
}

TEST(DArraySetCount, ShrinksWithDestructorsAndGrowsWithZeroedElements)
{
    tDArray *array = DArraySetDestructor(intsOf(DARRAY_TERMINATED, {1, 2, 3, 4, 5}), recordDestroyed);
    g_destroyed.clear();
    EXPECT_EQ(DArraySetCount(array, 2), DARRAY_OK);
    EXPECT_EQ(g_destroyed, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(elementAfterLast(array), 0);
    // The slots behind the count still hold the dropped elements' bytes; growing must not revive them.
    EXPECT_EQ(DArraySetCount(array, 5), DARRAY_OK);
    EXPECT_EQ(contents(array), (std::vector<int>{1, 2, 0, 0, 0}));
    // Twenty elements and the terminator need 21 slots, so this step has to grow the storage as
    // well as zero the new elements.
    EXPECT_EQ(DArraySetCount(array, 20), DARRAY_OK);
    EXPECT_EQ(array->count, 20u);
    EXPECT_GE(array->capacity, 21u);
    EXPECT_EQ(elementAfterLast(array), 0);
    EXPECT_EQ(DArraySetCount(nullptr, 1), DARRAY_ERR_NULL_ARRAY);
    DArraySetDestructor(array, nullptr);
    DArrayRelease(array);
}

TEST(DArraySetCount, NeverDestroysAnElementTwice)
{
    // The elements are owned pointers, so a second destruction would be a double free. Removing
    // one and shrinking to one frees two blocks; growing back to three must then expose nulls, not
    // the stale pointers left in those slots.
    tDArray *array = DArraySetDestructor(DArrayCreate(0, sizeof(void *)), freePointer);
    for (int i = 0; i < 3; ++i) {
        void *owned = std::malloc(16);
        ASSERT_EQ(DArrayAppend(array, &owned, 1), DARRAY_OK);
    }
    EXPECT_EQ(DArrayRemove(array, 0), DARRAY_OK);
    EXPECT_EQ(DArraySetCount(array, 1), DARRAY_OK);
    EXPECT_EQ(DArraySetCount(array, 3), DARRAY_OK);
    EXPECT_EQ(DArrayRelease(array), DARRAY_OK); // frees one pointer and two nulls
}

TEST(DArraySetCapacity, NeverLeavesTheCountAboveTheCapacity)
{
    tDArray *array = intsOf(DARRAY_TERMINATED, {1, 2, 3});
    // Three elements and the terminator take four slots, so 3 is too small although it equals the
    // count.
    EXPECT_EQ(DArraySetCapacity(array, 3), DARRAY_ERR_RANGE);
    EXPECT_EQ(DArraySetCapacity(array, 4), DARRAY_OK);
    EXPECT_EQ(array->capacity, 4u);
    EXPECT_EQ(contents(array), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(elementAfterLast(array), 0);
    EXPECT_EQ(DArraySetCapacity(array, 40), DARRAY_OK);
    // Slot 39 is the last of the 40, so added capacity is zeroed to its end and not just at the
    // terminator.
    EXPECT_EQ(static_cast<int *>(array->data)[39], 0);
    DArrayRelease(array);

    tDArray *plain = intsOf(0, {1, 2});
    EXPECT_EQ(DArraySetCapacity(plain, 2), DARRAY_OK);
    EXPECT_EQ(DArraySetCapacity(plain, 1), DARRAY_ERR_RANGE);
    // Capacity 0 is reachable once the count is 0, and it drops the storage altogether. A
    // terminated array would still need one slot.
    EXPECT_EQ(DArraySetCount(plain, 0), DARRAY_OK);
    EXPECT_EQ(DArraySetCapacity(plain, 0), DARRAY_OK);
    EXPECT_EQ(plain->data, nullptr);
    EXPECT_EQ(DArraySetCapacity(nullptr, 1), DARRAY_ERR_NULL_ARRAY);
    DArrayRelease(plain);
}

TEST(DArrayFree, HandsOverOrFreesTheStorageByTheFlag)
{
    // Last reference, storage kept: the caller owns it afterwards.
    tDArray *array = DArraySetDestructor(intsOf(0, {1, 2}), recordDestroyed);
    g_destroyed.clear();
    // Flag 0 skips the destructors, since the elements live on in the storage handed over. This
    // was the last reference, so the array record must not be used after the call.
    void *storage = DArrayFree(array, 0);
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(static_cast<int *>(storage)[1], 2);
    EXPECT_TRUE(g_destroyed.empty());
    std::free(storage);

    // Still referenced: the record stays, emptied; with the flag the storage goes too.
    tDArray *shared = DArraySetDestructor(intsOf(0, {1, 2}), recordDestroyed);
    EXPECT_EQ(DArrayRetain(shared), DARRAY_OK);
    EXPECT_EQ(DArrayRetain(shared), DARRAY_OK);
    // Two retains bring the count of references to 3 and this call gives one back, which leaves 2.
    // The elements are destroyed although others still hold the array, so every holder sees it
    // empty.
    EXPECT_EQ(DArrayFree(shared, 1), nullptr);
    EXPECT_EQ(g_destroyed, (std::vector<int>{1, 2}));
    EXPECT_EQ(shared->data, nullptr);
    EXPECT_EQ(shared->count, 0u);
    EXPECT_EQ(shared->capacity, 0u);
    EXPECT_EQ(shared->refCount, 2);
    const int three = 3;
    // An emptied record still knows its element size and can be filled again.
    EXPECT_EQ(DArrayAppend(shared, &three, 1), DARRAY_OK);
    void *kept = DArrayFree(shared, 0);
    ASSERT_NE(kept, nullptr);
    std::free(kept);
    EXPECT_EQ(shared->count, 0u);
    g_destroyed.clear();
    // This gives back the third and last reference. The 3 left with the kept storage, so there is
    // no element to destroy.
    EXPECT_EQ(DArrayFree(shared, 1), nullptr);
    EXPECT_TRUE(g_destroyed.empty());

    EXPECT_EQ(DArrayFree(nullptr, 1), nullptr);
    EXPECT_EQ(DArrayRetain(nullptr), DARRAY_ERR_NULL_ARRAY);
    EXPECT_EQ(DArrayRelease(nullptr), DARRAY_ERR_NULL_ARRAY);
}

TEST(DArrayRelease, DestroysOnlyWithTheLastReference)
{
    tDArray *array = DArraySetDestructor(intsOf(0, {7, 8}), recordDestroyed);
    g_destroyed.clear();
    // The test now holds two references, so the first release just lowers the count and leaves the
    // elements readable.
    DArrayRetain(array);
    EXPECT_EQ(DArrayRelease(array), DARRAY_OK);
    EXPECT_TRUE(g_destroyed.empty());
    EXPECT_EQ(contents(array), (std::vector<int>{7, 8}));
    EXPECT_EQ(DArrayRelease(array), DARRAY_OK);
    EXPECT_EQ(g_destroyed, (std::vector<int>{7, 8}));
}

TEST(DArraySort, SortsAllOrARangeWithinTheCount)
{
    tDArray *array = intsOf(DARRAY_TERMINATED, {5, 4, 3, 2, 1, 0});
    // The arguments are a start and a length, so this sorts slots 1 to 3 and turns 4, 3, 2 into 2,
    // 3, 4.
    EXPECT_EQ(DArraySortRange(array, 1, 3, compareInts), DARRAY_OK);
    EXPECT_EQ(contents(array), (std::vector<int>{5, 2, 3, 4, 1, 0}));
    EXPECT_EQ(DArraySortRange(array, 4, 3, compareInts), DARRAY_ERR_RANGE);
    // 0xFFFFFFFF + 2 wraps to 1 in 32 bits, which would look like a range inside the six elements.
    EXPECT_EQ(DArraySortRange(array, 0xFFFFFFFFu, 2, compareInts), DARRAY_ERR_RANGE);
    EXPECT_EQ(DArraySortRange(array, 0, 2, nullptr), DARRAY_ERR_RANGE);
    EXPECT_EQ(DArraySort(array, nullptr), DARRAY_ERR_RANGE);
    EXPECT_EQ(DArraySort(array, compareInts), DARRAY_OK);
    EXPECT_EQ(contents(array), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(elementAfterLast(array), 0);
    EXPECT_EQ(DArraySort(nullptr, compareInts), DARRAY_ERR_NULL_ARRAY);
    DArrayRelease(array);
}

TEST(DArrayGet, CopiesOneElementOut)
{
    tDArray *array = intsOf(0, {10, 20});
    int out = 0;
    EXPECT_EQ(DArrayGet(&out, array, 1), DARRAY_OK);
    EXPECT_EQ(out, 20);
    // With both pointers null the destination is reported first.
    EXPECT_EQ(DArrayGet(nullptr, nullptr, 0), DARRAY_ERR_NULL_POINTER);
    EXPECT_EQ(DArrayGet(&out, nullptr, 0), DARRAY_ERR_NULL_ARRAY);
    // A refused read leaves the destination as it was, here still 20.
    EXPECT_EQ(DArrayGet(&out, array, 2), DARRAY_ERR_RANGE);
    EXPECT_EQ(out, 20);
    DArrayRelease(array);
}

TEST(DArrayFind, AnswersTheFirstMatchOrTheCount)
{
    tDArray *array = intsOf(0, {10, 23, 21, 23});
    const int twentyOne = 21;
    const int twentyThree = 23;
    const int forty = 40;
    EXPECT_EQ(DArrayFind(array, &twentyThree, nullptr), 1);
    // No match answers the count, so callers compare the result with the count and not with a
    // negative value. In an empty array that answer is 0, which elsewhere is a valid index.
    EXPECT_EQ(DArrayFind(array, &forty, nullptr), 4);
    // The group match stops at 23 in slot 1, before the exact 21 in slot 2.
    EXPECT_EQ(DArrayFind(array, &twentyOne, matchTens), 1);
    EXPECT_EQ(DArrayFind(array, &forty, matchTens), 4);
    // Negative answers are kept for bad arguments: -1 for a missing array and -2 for a missing
    // value.
    EXPECT_EQ(DArrayFind(nullptr, &forty, nullptr), -1);
    EXPECT_EQ(DArrayFind(array, nullptr, nullptr), -2);
    DArrayRelease(array);

    tDArray *empty = DArrayCreate(0, sizeof(int));
    EXPECT_EQ(DArrayFind(empty, &forty, nullptr), 0);
    DArrayRelease(empty);
}
