/*
 * Formats UTF-16 text from a printf-like format and a list of tagged arguments. WFormatArgs parses
 * each conversion into a tWSpec, takes the next argument and passes both to a Put function, which
 * writes through a shared tWOut cursor. That cursor keeps counting after the buffer is full, which
 * is how truncation is noticed. WHeapFormatArgs and WBlockFormatArgs wrap this with heap storage.
 * Buffer sizes and results of WFormatArgs are in bytes, whereas lengths, widths and maxChars count
 * UTF-16 units.
 */
#include "text/wprintf.h"

#include "sys/si_memory.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

const uint32_t kLineBytes = 2048;
const uint32_t kLineChars = kLineBytes / 2;

// Output cursor: counts every character, stores those that fit.
struct tWOut
{
    char16_t *buffer;
    uint32_t capacity;
    // May grow beyond capacity; a total equal to or above it means there was no room left for the
    // null.
    uint32_t total;
};

void Put(tWOut &out, char16_t c)
{
    if (out.total < out.capacity)
        out.buffer[out.total] = c;
    ++out.total;
}

void PutRepeat(tWOut &out, char16_t c, int count)
{
    for (int i = 0; i < count; ++i)
        Put(out, c);
}

// Holds what was parsed between the percent sign and the conversion letter. PutInteger and PutReal
// take it by value, so PutInteger can clear a flag without affecting its caller.
struct tWSpec
{
    bool left;
    bool zero;
    bool plus;
    bool space;
    bool alternate;
    int width;
    int precision; // -1: none
};

// Pads a body of ASCII (prefix, zero run, digits) to the field width.
void PutField(tWOut &out, const tWSpec &spec, const char *prefix, int zeros, const char *digits,
              int digitCount)
{
    const int prefixLength = static_cast<int>(std::strlen(prefix));
    const int body = prefixLength + zeros + digitCount;
    const int pad = spec.width > body ? spec.width - body : 0;
    // Blanks go before the sign but zeros go after it, so -5 with "%4d" gives "  -5" and with
    // "%04d" gives "-005". Left alignment overrides the zero flag.
    if (!spec.left && !spec.zero)
        PutRepeat(out, u' ', pad);
    for (int i = 0; i < prefixLength; ++i)
        Put(out, static_cast<char16_t>(prefix[i]));
    if (!spec.left && spec.zero)
        PutRepeat(out, u'0', pad);
    PutRepeat(out, u'0', zeros);
    for (int i = 0; i < digitCount; ++i)
        Put(out, static_cast<char16_t>(digits[i]));
    if (spec.left)
        PutRepeat(out, u' ', pad);
}

void PutInteger(tWOut &out, tWSpec spec, char conversion, const tWArg *arg)
{
    // A missing argument or one of another kind prints as 0 instead of being reinterpreted.
    const int64_t raw = arg && (arg->kind == WARG_SIGNED || arg->kind == WARG_UNSIGNED) ? arg->integer : 0;
    bool negative = false;
    uint32_t magnitude;
    if (conversion == 'd' || conversion == 'i') {
        // Only the low 32 bits count, so a 64-bit argument is cut and 0xFFFFFFFF prints as -1 with
        // "%d".
        const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(raw));
        negative = value < 0;
        // Negating in unsigned arithmetic keeps the lowest int32_t value defined: it yields
        // 2147483648, which a signed negation could not hold.
        magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    } else {
        magnitude = static_cast<uint32_t>(raw);
    }
    const int base = conversion == 'x' || conversion == 'X' ? 16 : 10;
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, magnitude, base);
    int digitCount = static_cast<int>(result.ptr - digits);
    if (conversion == 'X')
        for (int i = 0; i < digitCount; ++i)
            if (digits[i] >= 'a' && digits[i] <= 'f')
                digits[i] = static_cast<char>(digits[i] - 'a' + 'A');
    // As in C, a precision switches zero padding off, and precision 0 prints the value 0 as no
    // digits. With "%05.3d" the value 7 gives "  007".
    if (spec.precision >= 0) {
        spec.zero = false;
        if (spec.precision == 0 && magnitude == 0)
            digitCount = 0;
    }
    const int zeros = spec.precision > digitCount ? spec.precision - digitCount : 0;
    const char *prefix = "";
    if (negative)
        prefix = "-";
    else if ((conversion == 'd' || conversion == 'i') && spec.plus)
        prefix = "+";
    else if ((conversion == 'd' || conversion == 'i') && spec.space)
        prefix = " ";
    else if (spec.alternate && base == 16 && magnitude != 0)
        prefix = conversion == 'X' ? "0X" : "0x";
    PutField(out, spec, prefix, zeros, digits, digitCount);
}

void PutReal(tWOut &out, tWSpec spec, const tWArg *arg)
{
    double value = 0.0;
    if (arg && arg->kind == WARG_REAL)
        value = arg->real;
    else if (arg && arg->kind == WARG_SIGNED)
        value = static_cast<double>(arg->integer);
    else if (arg && arg->kind == WARG_UNSIGNED)
        value = static_cast<double>(static_cast<uint64_t>(arg->integer));
    const int precision = spec.precision >= 0 ? (spec.precision > 64 ? 64 : spec.precision) : 6;
    // The largest double has 309 digits before the point; with the point and at most 64 decimals
    // that makes 374 characters.
    char digits[400];
    // Negative zero compares equal to 0, so signbit is needed to give it its minus sign.
    const bool negative = value < 0 || (value == 0 && std::signbit(value));
    const double magnitude = negative ? -value : value;
    const auto result =
        std::to_chars(digits, digits + sizeof digits, magnitude, std::chars_format::fixed, precision);
    const int digitCount = result.ec == std::errc() ? static_cast<int>(result.ptr - digits) : 0;
    const char *prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    PutField(out, spec, prefix, 0, digits, digitCount);
}

void PutText(tWOut &out, const tWSpec &spec, const tWArg *arg)
{
    const char16_t *text = u"";
    // A null text pointer prints "(null)", while a missing argument or one of another kind prints
    // nothing but padding.
    if (arg && arg->kind == WARG_TEXT)
        text = arg->text ? arg->text : u"(null)";
    // The whole text is measured before the precision shortens it, so it must end with a null even
    // when a precision is given.
    uint32_t length = WTextLength(text);
    if (spec.precision >= 0 && length > static_cast<uint32_t>(spec.precision))
        length = static_cast<uint32_t>(spec.precision);
    const int pad = spec.width > static_cast<int>(length) ? spec.width - static_cast<int>(length) : 0;
    if (!spec.left)
        PutRepeat(out, spec.zero ? u'0' : u' ', pad);
    for (uint32_t i = 0; i < length; ++i)
        Put(out, text[i]);
    if (spec.left)
        PutRepeat(out, u' ', pad);
}

void PutCharacter(tWOut &out, const tWSpec &spec, const tWArg *arg)
{
    const int64_t value = arg && (arg->kind == WARG_SIGNED || arg->kind == WARG_UNSIGNED) ? arg->integer : 0;
    const int pad = spec.width > 1 ? spec.width - 1 : 0;
    if (!spec.left)
        PutRepeat(out, u' ', pad);
    // Keeps the low 16 bits. The value 0 is stored as a real null character and counted like
    // others.
    Put(out, static_cast<char16_t>(value));
    if (spec.left)
        PutRepeat(out, u' ', pad);
}

// Reads a decimal number below 100000 (larger widths are clamped, not overflowed).
int ReadNumber(const char16_t *&p)
{
    int value = 0;
    while (*p >= u'0' && *p <= u'9') {
        // Once the value reaches 100000, further digits are read over but not added, so the result
        // cannot pass 999999 or overflow.
        if (value < 100000)
            value = value * 10 + (*p - u'0');
        ++p;
    }
    return value;
}

} // namespace

uint32_t WTextLength(const char16_t *text)
{
    uint32_t length = 0;
    if (text)
        while (text[length])
            ++length;
    return length;
}

// Copies exactly length units, embedded nulls included, and adds the final null itself, so the
// source needs none.
char16_t *WHeapCopy(const char16_t *text, uint32_t length)
{
    char16_t *copy = static_cast<char16_t *>(SiAlloc((length + 1) * 2));
    if (!copy)
        return nullptr;
    SiMemCopy(copy, text, length * 2);
    copy[length] = 0;
    return copy;
}

// Returns the bytes written without the null, or size when the text and its null did not fit. In
// that second case the buffer holds no null, and the caller must end the text itself.
uint32_t WFormatArgs(char16_t *buffer, uint32_t size, const char16_t *format, const tWArg *args,
                     uint32_t argCount)
{
    if (!buffer)
        return 0;
    tWOut out{buffer, size / 2, 0};
    uint32_t next = 0;
    // Arguments are used strictly in order. When they run out, null is handed on and the Put
    // functions print a zero or an empty text.
    auto take = [&]() -> const tWArg * { return next < argCount ? &args[next++] : nullptr; };
    const char16_t *p = format ? format : u"";
    while (*p) {
        if (*p != u'%') {
            Put(out, *p++);
            continue;
        }
        const char16_t *start = p++;
        tWSpec spec{false, false, false, false, false, 0, -1};
        for (;; ++p) {
            if (*p == u'-')
                spec.left = true;
            else if (*p == u'0')
                spec.zero = true;
            else if (*p == u'+')
                spec.plus = true;
            else if (*p == u' ')
                spec.space = true;
            else if (*p == u'#')
                spec.alternate = true;
            else
                break;
        }
        if (*p == u'*') {
            ++p;
            // The width argument is taken before the value it applies to, so it must come first in
            // the list.
            const tWArg *arg = take();
            int width = arg && (arg->kind == WARG_SIGNED || arg->kind == WARG_UNSIGNED)
                            ? static_cast<int>(static_cast<int32_t>(arg->integer))
                            : 0;
            if (width < 0) {
                spec.left = true;
                // The lower bound is tested before the sign is changed, because the lowest int
                // cannot be negated.
                width = width < -100000 ? 100000 : -width;
            }
            spec.width = width > 100000 ? 100000 : width;
        } else {
            spec.width = ReadNumber(p);
        }
        if (*p == u'.') {
            ++p;
            spec.precision = ReadNumber(p);
        }
        // Size modifiers have no effect: the argument's own kind tells how to read it.
        while (*p == u'h' || *p == u'l')
            ++p;
        switch (*p) {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
            PutInteger(out, spec, static_cast<char>(*p), take());
            break;
        case u'f':
        case u'F':
            PutReal(out, spec, take());
            break;
        case u's':
            PutText(out, spec, take());
            break;
        case u'c':
            PutCharacter(out, spec, take());
            break;
        case u'%':
            Put(out, u'%');
            break;
        default:
            // Not a conversion of this formatter: copied as it stands.
            for (const char16_t *q = start; q < p; ++q)
                Put(out, *q);
            // At the end of the format, p must stay on the null so that the outer loop ends; the
            // increment below would step past it.
            if (!*p)
                continue;
            Put(out, *p);
            break;
        }
        ++p;
    }
    if (out.total < out.capacity) {
        buffer[out.total] = 0;
        return out.total * 2;
    }
    return size;
}

char16_t *WHeapFormatArgs(const char16_t *format, const tWArg *args, uint32_t argCount)
{
    char16_t scratch[kLineChars];
    const uint32_t written = WFormatArgs(scratch, kLineBytes, format, args, argCount);
    // A full scratch buffer carries no null, so the length is derived from the byte count, and
    // longer texts are cut to 1024 characters.
    const uint32_t length = written >= kLineBytes ? kLineChars : written / 2;
    return WHeapCopy(scratch, length);
}

char16_t *WBlockFormatArgs(uint32_t maxChars, const char16_t *format, const tWArg *args, uint32_t argCount)
{
    // Keeps the byte count below within 32 bits: 0x7FFFFFFE plus 1, times 2, is 0xFFFFFFFE.
    if (maxChars > 0x7FFFFFFEu)
        maxChars = 0x7FFFFFFEu;
    char16_t *text = static_cast<char16_t *>(SiAlloc((maxChars + 1) * 2));
    if (!text)
        return nullptr;
    // The spare unit for the null is not offered to the formatter, so a text of exactly maxChars
    // is reported as full and still kept whole. For maxChars 3 and "eng" the result is 6 and the
    // null goes to index 3.
    const uint32_t written = WFormatArgs(text, maxChars * 2, format, args, argCount);
    text[written >= maxChars * 2 ? maxChars : written / 2] = 0;
    return text;
}
