/*
 * Keeps elements as raw bytes in one malloc block and moves them with memcpy and memmove, so an
 * element's address holds only until the next call that grows, shifts or frees the storage. Public
 * functions check their arguments, then hand over to shared helpers: insertAt adds elements after
 * DArrayGrow has made room, removeAt destroys and closes the gap, and reallocate is the one place
 * that obtains new storage. On a terminated array the capacity stays above the count while it has
 * storage, and each change of the count ends in terminate to zero the element behind the last.
 */
#include "base/darray.h"

#include "base/sort.h"

#include <cstdlib>
#include <cstring>

namespace {

unsigned char *elementAt(const tDArray *array, uint32_t index)
{
    // Widening to size_t before multiplying keeps the byte offset from wrapping at 32 bits on a
    // 64-bit host.
    return static_cast<unsigned char *>(array->data) + size_t(index) * array->elemSize;
}

// The terminator takes up capacity but is not part of count, so capacity checks add this 0 or 1 to
// the count.
uint32_t terminatorRoom(const tDArray *array)
{
    return (array->flags & DARRAY_TERMINATED) ? 1u : 0u;
}

// Zeroes the element behind the last, where the array keeps one and has room for it.
void terminate(tDArray *array)
{
    if ((array->flags & DARRAY_TERMINATED) && array->data && array->count < array->capacity)
        std::memset(elementAt(array, array->count), 0, array->elemSize);
}

void destroy(tDArray *array, uint32_t first, uint32_t n)
{
    if (!array->destructor)
        return;
    for (uint32_t i = 0; i < n; ++i)
        array->destructor(elementAt(array, first + i));
}

void freeStorage(tDArray *array)
{
    // Destructors need the elements still in place, so they run before the block is freed. Element
    // size, flags, destructor and reference count survive, so the emptied record can be filled
    // again.
    destroy(array, 0, array->count);
    std::free(array->data);
    array->data = nullptr;
    array->count = 0;
    array->capacity = 0;
}

// Moves the storage to room for capacity elements: the old bytes that fit are kept, the rest zeroed.
int reallocate(tDArray *array, uint32_t capacity)
{
    // Capacity 0 skips the allocation and leaves data null.
    const size_t bytes = size_t(capacity) * array->elemSize;
    void *storage = nullptr;
    if (bytes > 0) {
        storage = std::malloc(bytes);
        if (!storage)
            return DARRAY_ERR_NO_MEMORY;
        // Growing from 8 to 12 elements of 4 bytes keeps 32 bytes and zeroes 16; shrinking from 12
        // to 8 keeps 32 and zeroes none.
        const size_t kept = size_t(capacity < array->capacity ? capacity : array->capacity) * array->elemSize;
        if (kept > 0)
            std::memcpy(storage, array->data, kept);
        std::memset(static_cast<unsigned char *>(storage) + kept, 0, bytes - kept);
    }
    // The old block goes only after the new one is filled, so a failed malloc leaves the array as
    // it was.
    std::free(array->data);
    array->data = storage;
    array->capacity = capacity;
    return DARRAY_OK;
}

// Copies n elements in at index after making room; a source inside the array's own storage is
// copied aside first, since growing may free it.
int insertAt(tDArray *array, uint32_t index, const void *elements, uint32_t n)
{
    const size_t bytes = size_t(n) * array->elemSize;
    const auto *source = static_cast<const unsigned char *>(elements);
    const uintptr_t from = reinterpret_cast<uintptr_t>(elements);
    const uintptr_t storage = reinterpret_cast<uintptr_t>(array->data);
    void *copy = nullptr;
    // Tests for overlap with the whole capacity, not just the used part. The copy is needed even
    // without growth, because shifting the tail would overwrite a source lying there.
    if (array->data && from < storage + size_t(array->capacity) * array->elemSize && from + bytes > storage) {
        copy = std::malloc(bytes);
        if (!copy)
            return DARRAY_ERR_NO_MEMORY;
        std::memcpy(copy, source, bytes);
        source = static_cast<const unsigned char *>(copy);
    }
    const int result = DArrayGrow(array, n);
    if (result == DARRAY_OK) {
        // The address is taken after DArrayGrow, which may have moved the storage or created the
        // first block.
        unsigned char *at = elementAt(array, index);
        // With count 5, index 2 and n 3, elements 2 to 4 move to 5 to 7, leaving 2 to 4 free for
        // the new ones. An append moves nothing.
        std::memmove(at + bytes, at, size_t(array->count - index) * array->elemSize);
        std::memcpy(at, source, bytes);
        array->count += n;
        terminate(array);
    }
    std::free(copy);
    return result;
}

void removeAt(tDArray *array, uint32_t index, uint32_t n)
{
    destroy(array, index, n);
    unsigned char *at = elementAt(array, index);
    // With count 6, index 1 and n 2, three later elements move from 3 to 1 and the count becomes
    // 4. The bytes they leave behind stay in storage, apart from the terminator.
    const uint32_t later = array->count - index - n;
    std::memmove(at, at + size_t(n) * array->elemSize, size_t(later) * array->elemSize);
    array->count -= n;
    terminate(array);
}

} // namespace

tDArray *DArrayCreate(uint32_t flags, uint32_t elemSize)
{
    if (elemSize == 0)
        return nullptr;
    auto *array = static_cast<tDArray *>(std::calloc(1, sizeof(tDArray)));
    if (!array)
        return nullptr;
    array->elemSize = elemSize;
    array->flags = flags;
    array->refCount = 1;
    // reallocate zeroes the fresh block, so the terminator is in place without a call to
    // terminate.
    if ((flags & DARRAY_TERMINATED) && reallocate(array, 8) != DARRAY_OK) {
        std::free(array);
        return nullptr;
    }
    return array;
}

tDArray *DArraySetDestructor(tDArray *array, tDArrayDestructor destructor)
{
    if (array)
        array->destructor = destructor;
    return array;
}

int DArrayRetain(tDArray *array)
{
    if (!array)
        return DARRAY_ERR_NULL_ARRAY;
    ++array->refCount;
    return DARRAY_OK;
}

int DArrayRelease(tDArray *array)
{
    if (!array)
        return DARRAY_ERR_NULL_ARRAY;
    // Holders share a single record, so the elements stay untouched until the count reaches zero.
    if (--array->refCount <= 0) {
        freeStorage(array);
        std::free(array);
    }
    return DARRAY_OK;
}

void *DArrayFree(tDArray *array, int freeData)
{
    if (!array)
        return nullptr;
    // Remembered before the record is emptied or freed, since it is the return value when the
    // caller takes over the block. In that case no destructor runs, and the elements pass to the
    // caller with it.
    void *storage = array->data;
    if (freeData) {
        freeStorage(array);
        storage = nullptr;
    }
    if (--array->refCount <= 0) {
        std::free(array);
    } else {
        array->data = nullptr;
        array->count = 0;
        array->capacity = 0;
    }
    return storage;
}

uint32_t DArrayElemSize(const tDArray *array)
{
    return array ? array->elemSize : 0;
}

int DArrayGrow(tDArray *array, uint32_t added)
{
    if (!array)
        return DARRAY_ERR_NULL_ARRAY;
    // Summed in 64 bits, so a large added cannot wrap round and look as if it fits.
    const uint64_t room = uint64_t(array->count) + added + terminatorRoom(array);
    if (room <= array->capacity)
        return DARRAY_OK;
    if (room > uint64_t(DARRAY_MAX_COUNT) + terminatorRoom(array))
        return DARRAY_ERR_NO_MEMORY;
    // Rounds down to a multiple of 4 and adds 4, which always exceeds room: room 9 gives 12, and
    // room 12 gives 16.
    uint64_t capacity = (room & ~uint64_t(3)) + 4;
    if (capacity < 8)
        capacity = 8;
    if (capacity * array->elemSize > SIZE_MAX / 2)
        return DARRAY_ERR_NO_MEMORY;
    return reallocate(array, uint32_t(capacity));
}

int DArraySetCapacity(tDArray *array, uint32_t n)
{
    if (!array)
        return DARRAY_ERR_NULL_ARRAY;
    // Shrinking never drops elements; the count has to be lowered first.
    if (uint64_t(n) < uint64_t(array->count) + terminatorRoom(array))
        return DARRAY_ERR_RANGE;
    if (n == array->capacity)
        return DARRAY_OK;
    if (n > DARRAY_MAX_COUNT + terminatorRoom(array) || uint64_t(n) * array->elemSize > SIZE_MAX / 2)
        return DARRAY_ERR_NO_MEMORY;
    return reallocate(array, n);
}

int DArrayAppend(tDArray *array, const void *elements, uint32_t n)
{
    if (!array)
        return DARRAY_ERR_NULL_ARRAY;
    if (n == 0)
        return DARRAY_OK;
    if (!elements)
        return DARRAY_ERR_NULL_POINTER;
    return insertAt(array, array->count, elements, n);
}

int DArrayInsert(tDArray *array, uint32_t index, const void *elements, uint32_t n)
{
    if (!array)
        return DARRAY_ERR_NULL_ARRAY;
    if (index > array->count)
        return DARRAY_ERR_RANGE;
    if (n == 0)
        return DARRAY_OK;
    if (!elements)
        return DARRAY_ERR_NULL_POINTER;
    return insertAt(array, index, elements, n);
}

int DArrayRemove(tDArray *array, uint32_t index)
{
    if (!array)
        return DARRAY_ERR_NULL_ARRAY;
    if (index >= array->count)
        return DARRAY_ERR_RANGE;
    removeAt(array, index, 1);
    return DARRAY_OK;
}

int DArrayRemoveRange(tDArray *array, uint32_t index, uint32_t n)
{
    if (!array)
        return DARRAY_ERR_NULL_ARRAY;
    // The 64-bit sum keeps a huge n from wrapping past the check. An n of 0 passes for a valid
    // index and changes nothing.
    if (index >= array->count || uint64_t(index) + n > array->count)
        return DARRAY_ERR_RANGE;
    removeAt(array, index, n);
    return DARRAY_OK;
}

int DArraySetCount(tDArray *array, uint32_t n)
{
    if (!array)
        return DARRAY_ERR_NULL_ARRAY;
    if (n < array->count) {
        // Cutting the tail leaves no later elements to move, so this only destroys, lowers the
        // count and writes the terminator.
        removeAt(array, n, array->count - n);
        return DARRAY_OK;
    }
    if (n == array->count)
        return DARRAY_OK;
    const int result = DArrayGrow(array, n - array->count);
    if (result != DARRAY_OK)
        return result;
    // Storage behind the count may hold bytes of elements already dropped; never hand them out again.
    std::memset(elementAt(array, array->count), 0, size_t(n - array->count) * array->elemSize);
    array->count = n;
    terminate(array);
    return DARRAY_OK;
}

int DArraySort(tDArray *array, tDArrayCompare compare)
{
    if (!array)
        return DARRAY_ERR_NULL_ARRAY;
    return DArraySortRange(array, 0, array->count, compare);
}

int DArraySortRange(tDArray *array, uint32_t first, uint32_t n, tDArrayCompare compare)
{
    if (!array)
        return DARRAY_ERR_NULL_ARRAY;
    if (!compare || uint64_t(first) + n > array->count)
        return DARRAY_ERR_RANGE;
    // Returning early also keeps an empty array, whose data may be null, away from the sort.
    if (n < 2)
        return DARRAY_OK;
    const int result = SortShell(elementAt(array, first), n, array->elemSize, compare);
    return result == SORT_OK ? DARRAY_OK : DARRAY_ERR_NO_MEMORY;
}

int DArrayGet(void *destination, const tDArray *array, uint32_t index)
{
    if (!destination)
        return DARRAY_ERR_NULL_POINTER;
    if (!array)
        return DARRAY_ERR_NULL_ARRAY;
    if (index >= array->count)
        return DARRAY_ERR_RANGE;
    std::memcpy(destination, elementAt(array, index), array->elemSize);
    return DARRAY_OK;
}

int DArrayFind(const tDArray *array, const void *element, tDArrayMatch match)
{
    if (!array)
        return -1;
    if (!element)
        return -2;
    for (uint32_t i = 0; i < array->count; ++i) {
        const void *candidate = elementAt(array, i);
        // Without a matcher all elemSize bytes count, including any padding inside a struct
        // element.
        const bool found =
            match ? match(candidate, element) == 0 : std::memcmp(candidate, element, array->elemSize) == 0;
        if (found)
            return int(i);
    }
    // A miss must be tested against the count, not for a negative result; on an empty array it is
    // 0.
    return int(array->count);
}
