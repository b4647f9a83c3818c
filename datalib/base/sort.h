// In-place sorting of fixed-size records: a Shell sort over a fixed gap sequence and a two-key
// variant that sorts each run of first-key equals by a second key. Neither sort is stable. The format
// modules use it to order channels and transponders by frequency.
#pragma once

#include <cstddef>

// Compares two element addresses: negative, zero or positive (the callers answer -1, 0 or 1).
typedef int (*tSortCompare)(const void *a, const void *b);

enum
{
    SORT_OK = 0,
    SORT_ERR_ARGUMENT = 1, // null base or comparator with elements to sort, or element size 0
    SORT_ERR_NO_MEMORY = 2 // no room for the scratch element; nothing was moved
};

// Sorts count elements of size bytes at base ascending by compare. Fewer than two elements are
// sorted already (SORT_OK, base may then be null).
int SortShell(void *base, size_t count, size_t size, tSortCompare compare);

// SortShell by first, then SortShell by second of every run that first finds equal to the run's
// first element.
int SortTwoKeys(void *base, size_t count, size_t size, tSortCompare first, tSortCompare second);
