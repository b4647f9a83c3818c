/*
 * Number helpers that keep no state of their own: reading a decimal text, rounding to a step,
 * absolute values, checksums and a binary search over storage that only the caller's compare
 * function understands. They are independent of each other, except that ParseNumber asks
 * DecimalPoint for the host's decimal character.
 */
#include "base/numutil.h"

#include "base/c_numeric_locale.h"
#include "base/crc32.h"
#include "base/hostcallbacks.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

int DecimalPoint(void)
{
    const int point = FmHostCallbacks()->decimalPoint();
    if (point <= 0 || point > 127 || !std::ispunct(point))
        return '.';
    return point;
}

long double ParseNumber(const char *text, int decimal)
{
    const long double none = std::numeric_limits<long double>::quiet_NaN();
    if (!text || text[0] == '\0')
        return none;

    const int point = DecimalPoint();
    std::string copy(text);
    if (decimal != point) {
        // Only the first match is replaced. With decimal 0 and point '.', "1,5" reads as 1.5, but
        // "1,234.5" becomes "1.234.5" and is refused by the end test.
        const size_t at = decimal == 0 ? copy.find_first_of(".,") : copy.find(char(decimal));
        if (at != std::string::npos)
            copy[at] = char(point);
    }
    // The conversion runs in the "C" locale, which reads '.' only; a host with another decimal
    // point gets its own character read as the point and a '.' read as no part of a number.
    if (point != '.') {
        for (char &c : copy) {
            if (c == '.')
                c = '\x7F';
        }
        const size_t at = copy.find(char(point));
        if (at != std::string::npos)
            copy[at] = '.';
    }

    const char *begin = copy.c_str();
    char *end = nullptr;
    const locale_t c = CNumericLocale();
    const long double value = c ? strtold_l(begin, &end, c) : std::strtold(begin, &end);
    // Leading white space is skipped by the conversion, but anything left after the number, even a
    // blank, gives NaN.
    if (end == begin || *end != '\0')
        return none;
    return value;
}

float RoundToStep(float value, float step)
{
    if (value == 0.0f || step == 0.0f)
        return value;
    // Halves go up for a positive step: with step 5, 7.5 gives 10 and -7.5 gives -5.
    const float steps = value / step + 0.5f;
    if (!std::isfinite(steps))
        return value;
    return step * std::floor(steps);
}

int8_t AbsI8(int8_t value)
{
    // -128 has no positive counterpart in int8_t, so it comes back negative; the wider versions
    // treat their minimum alike.
    if (value == std::numeric_limits<int8_t>::min())
        return value;
    return value < 0 ? int8_t(-value) : value;
}

int16_t AbsI16(int16_t value)
{
    if (value == std::numeric_limits<int16_t>::min())
        return value;
    return value < 0 ? int16_t(-value) : value;
}

int32_t AbsI32(int32_t value)
{
    if (value == std::numeric_limits<int32_t>::min())
        return value;
    return value < 0 ? -value : value;
}

float AbsF32(float value)
{
    return std::fabs(value);
}

double AbsF64(double value)
{
    return std::fabs(value);
}

uint8_t XorBytes(uint8_t seed, const void *bytes, size_t length)
{
    if (!bytes)
        return seed;
    const unsigned char *p = static_cast<const unsigned char *>(bytes);
    for (size_t i = 0; i < length; ++i)
        seed ^= p[i];
    return seed;
}

uint32_t Crc32Bytes(uint32_t crc, const void *bytes, size_t length)
{
    return Crc32Mpeg(crc, bytes, length);
}

int BinarySearch(const void *base, int count, const void *key, tBinarySearchCompare compare, int *nearest)
{
    if (count < 0 || !compare)
        count = 0;
    int lo = 0;
    int hi = count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        // A positive answer means the key lies after entry mid. An equal entry moves hi down, so
        // the first of several duplicates is found.
        if (compare(base, mid, key) > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    int found = -1;
    // Stands when the key lies after the last entry; -1 for an empty range.
    int near = count - 1;
    if (hi < count) {
        const int order = compare(base, hi, key);
        if (order == 0) {
            found = hi;
            near = hi;
        } else if (order < 0) {
            // The last entry below the key: with 10, 20, 30 and key 25, hi ends at 2 and near is
            // 1.
            near = hi > 0 ? hi - 1 : 0;
        } else {
            near = hi;
        }
    }
    if (nearest)
        *nearest = near;
    return found;
}
