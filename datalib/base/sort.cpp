/*
 * Sorts fixed-size records in place, moving them as raw bytes and leaving their meaning to the
 * caller's comparator. The single-key sort makes insertion passes over shrinking gaps down to 1,
 * holding the record being placed in a scratch copy. The two-key sort runs it over the whole
 * array, then once more over each run of equal first keys.
 */
#include "base/sort.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The gap sequence; only the first five entries are reachable from the starting-gap rule.
constexpr uint16_t kGaps[] = {1, 4, 10, 23, 57, 132, 301, 701, 1750};

// Index into kGaps of the first gap, from half the element count.
int startingGap(size_t count)
{
    // Under 10 elements this is a plain insertion sort at gap 1; 30 elements give half 15, index
    // 2, and start at gap 10.
    const size_t half = count / 2;
    if (half <= 4)
        return 0;
    if (half <= 10)
        return 1;
    if (half <= 23)
        return 2;
    if (half <= 57)
        return 3;
    return 4;
}

// Records up to this size are set aside on the stack; larger ones in one allocation.
constexpr size_t kLocalScratch = 256;

} // namespace

int SortShell(void *base, size_t count, size_t size, tSortCompare compare)
{
    if (count < 2)
        return SORT_OK;
    if (!base || !compare || size == 0)
        return SORT_ERR_ARGUMENT;

    unsigned char local[kLocalScratch];
    unsigned char *aside = local;
    if (size > kLocalScratch) {
        aside = static_cast<unsigned char *>(std::malloc(size));
        if (!aside)
            return SORT_ERR_NO_MEMORY;
    }

    auto *bytes = static_cast<unsigned char *>(base);
    auto at = [bytes, size](size_t i) { return bytes + i * size; };

    for (int g = startingGap(count); g >= 0; --g) {
        const size_t gap = kGaps[g];
        if (gap >= count)
            continue;
        for (size_t i = gap; i < count; ++i) {
            // Copied out first because the shifts below overwrite slot i, so the comparator also
            // gets an address outside the array.
            std::memcpy(aside, at(i), size);
            size_t j = i;
            // The bound is tested first: j is unsigned, and j - gap would wrap below the first
            // slot.
            while (j >= gap && compare(at(j - gap), aside) > 0) {
                std::memcpy(at(j), at(j - gap), size);
                j -= gap;
            }
            if (j != i)
                std::memcpy(at(j), aside, size);
        }
    }

    if (aside != local)
        std::free(aside);
    return SORT_OK;
}

int SortTwoKeys(void *base, size_t count, size_t size, tSortCompare first, tSortCompare second)
{
    if (count < 2)
        return SORT_OK;
    if (!second)
        return SORT_ERR_ARGUMENT;
    int result = SortShell(base, count, size, first);
    if (result != SORT_OK)
        return result;

    auto *bytes = static_cast<unsigned char *>(base);
    size_t runStart = 0;
    for (size_t i = 1; i < count && result == SORT_OK; ++i) {
        // With first keys 5, 5, 7 the run 0-1 is sorted at i = 2, where the next run starts.
        if (first(bytes + runStart * size, bytes + i * size) != 0) {
            result = SortShell(bytes + runStart * size, i - runStart, size, second);
            runStart = i;
        }
    }
    // The last run has no differing record after it to close it in the loop.
    if (result == SORT_OK)
        result = SortShell(bytes + runStart * size, count - runStart, size, second);
    return result;
}
