/*
 * Halves the range down to the leftmost element not before the key, then compares once more to
 * tell a match from a gap.
 */
#include "sys/sys.h"

int32_t SysSearch(const void *collection, int32_t count, const void *key, tSysCompare compare, int32_t *hint)
{
    // Stands when the key sorts after every element; an empty collection gives -1.
    int32_t where = count - 1;
    int32_t result = -1;
    if (count > 0 && compare) {
        // Lower bound: high ends on the first element that does not sort before the key.
        int32_t low = 0;
        int32_t high = count;
        while (low < high) {
            const int32_t middle = low + ((high - low) >> 1);
            if (compare(collection, middle, key) > 0)
                low = middle + 1;
            else
                high = middle;
        }
        if (high < count) {
            // In 10, 20, 20, 30 the key 20 ends at high = 1, a match; 25 ends at 3, so the hint is
            // 2.
            const int32_t order = compare(collection, high, key);
            if (order == 0) {
                result = high;
                where = high;
            } else if (order < 0) {
                where = high > 0 ? high - 1 : 0;
            } else {
                where = high;
            }
        }
    }
    if (hint)
        *hint = where;
    return result;
}
