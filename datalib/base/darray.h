// A growable, reference-counted array of fixed-size elements, copied in and out by value. It may
// keep one zeroed element behind the last so that its storage always reads as terminated, and may
// call a destructor on each element it drops. It is a plain record: callers read data and count
// directly and change them only through these functions.
#pragma once

#include <cstddef>
#include <cstdint>

// Called with an element's address just before the array drops that element.
typedef void (*tDArrayDestructor)(void *element);

// Compares an element of the array with a given one: 0 when they match.
typedef int (*tDArrayMatch)(const void *element, const void *given);

// Orders two elements: negative, zero or positive.
typedef int (*tDArrayCompare)(const void *a, const void *b);

enum
{
    DARRAY_ZERO_NEW = 0x1,  // zero storage as it is gained (growth zeroes it in any case)
    DARRAY_TERMINATED = 0x2 // keep one zeroed element after the last
};

enum
{
    DARRAY_OK = 0,
    DARRAY_ERR_NULL_ARRAY = -2,
    DARRAY_ERR_NULL_POINTER = -3, // null destination, or null elements to add
    DARRAY_ERR_RANGE = -4,        // index or range outside the array, or a null comparator
    DARRAY_ERR_NO_MEMORY = -5     // storage could not grow; the array is unchanged
};

// The largest element count an array holds, so that DArrayFind's index fits an int.
enum : uint32_t
{
    DARRAY_MAX_COUNT = 0x7FFFFFFEu
};

struct tDArray
{
    void *data;        // element storage, capacity elements
    uint32_t count;    // elements in use
    uint32_t capacity; // elements the storage holds
    uint32_t elemSize; // bytes per element
    uint32_t flags;    // DARRAY_ZERO_NEW, DARRAY_TERMINATED
    int32_t refCount;  // 1 at creation
    tDArrayDestructor destructor;
};

// A new, empty array with reference count 1; a DARRAY_TERMINATED one starts with storage for 8
// elements and a zeroed terminator. Null for elemSize 0 or without memory.
tDArray *DArrayCreate(uint32_t flags, uint32_t elemSize);

// Sets the destructor (null for none); answers array.
tDArray *DArraySetDestructor(tDArray *array, tDArrayDestructor destructor);

// Adds one reference.
int DArrayRetain(tDArray *array);

// Drops one reference; the last one destroys every element and frees the storage and the record.
int DArrayRelease(tDArray *array);

// Drops one reference. While others remain the record is emptied and kept; with the last one the
// record is freed. The storage is freed (elements destroyed first) only with freeData; otherwise it
// is handed to the caller, who then owns it. Answers the storage when it was not freed, else null;
// null for a null array.
void *DArrayFree(tDArray *array, int freeData);

// Element size in bytes, 0 for a null array.
uint32_t DArrayElemSize(const tDArray *array);

// Makes room for added more elements (and the terminator); keeps the old storage when memory is
// missing.
int DArrayGrow(tDArray *array, uint32_t added);

// Sets the capacity to n elements. The count never exceeds the capacity (nor reaches it on a
// DARRAY_TERMINATED array): a smaller n answers DARRAY_ERR_RANGE and changes nothing.
int DArraySetCapacity(tDArray *array, uint32_t n);

// Copies n elements behind the last.
int DArrayAppend(tDArray *array, const void *elements, uint32_t n);

// Copies n elements in before index (at most the count), moving the later ones up.
int DArrayInsert(tDArray *array, uint32_t index, const void *elements, uint32_t n);

// Destroys element index and moves the later ones down.
int DArrayRemove(tDArray *array, uint32_t index);

// Destroys n elements from index and moves the later ones down; index must be below the count and
// index + n at most the count.
int DArrayRemoveRange(tDArray *array, uint32_t index, uint32_t n);

// Sets the count to n: elements from n on are destroyed, new elements are zeroed.
int DArraySetCount(tDArray *array, uint32_t n);

// Sorts all elements with SortShell.
int DArraySort(tDArray *array, tDArrayCompare compare);

// Sorts n elements from first with SortShell; first + n must not exceed the count.
int DArraySortRange(tDArray *array, uint32_t first, uint32_t n, tDArrayCompare compare);

// Copies element index into destination.
int DArrayGet(void *destination, const tDArray *array, uint32_t index);

// Index of the first element byte-equal to element, or, with a matcher, the first for which it
// answers 0; the count when none; -1 for a null array, -2 for a null element.
int DArrayFind(const tDArray *array, const void *element, tDArrayMatch match);
