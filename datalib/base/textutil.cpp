/*
 * Prints numbers and units into caller buffers, and tests, cuts, joins and parses such texts. Each
 * print switches the calling thread to the locale from CNumericLocale for its duration, so
 * decimals keep their '.'. The unit printers write the formatted part first and append the pair's
 * text in the language in force, while the word test and the unit cut accept either language.
 * Nothing is allocated here; results go to the caller's buffers.
 */
#include "base/textutil.h"

#include "base/c_numeric_locale.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Runs the enclosed prints in the "C" locale on this thread only, and restores the thread's locale.
struct CLocaleScope
{
    // Stays zero when no locale was switched, which tells the destructor to leave the thread
    // alone.
    locale_t previous = locale_t(0);

    CLocaleScope()
    {
        if (const locale_t c = CNumericLocale())
            previous = uselocale(c);
    }
    ~CLocaleScope()
    {
        if (previous)
            uselocale(previous);
    }
    // A copy would restore the thread's locale a second time, at the end of its own life.
    CLocaleScope(const CLocaleScope &) = delete;
    CLocaleScope &operator=(const CLocaleScope &) = delete;
};

const char *suffixText(const tTextPair *pair)
{
    return pair ? TextOfPair(pair) : nullptr;
}

// A bounded print in the "C" locale: TextPrintN's, and the first part of TextPrintUnitN.
int printBounded(char *buffer, size_t size, const char *format, va_list arguments)
{
    // A null buffer is accepted with size 0, which only measures the text.
    if (!format || (!buffer && size > 0))
        return -1;
    CLocaleScope scope;
    return std::vsnprintf(buffer, size, format, arguments);
}

} // namespace

int TextPrintN(char *buffer, size_t size, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int length = printBounded(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}

int TextPrintUnit(char *buffer, const tTextPair *pair, const char *format, ...)
{
    if (!buffer)
        return -1;
    if (!format) {
        buffer[0] = '\0';
        return -1;
    }
    CLocaleScope scope;
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsprintf(buffer, format, arguments);
    va_end(arguments);
    if (length < 0)
        return length;
    const char *unit = suffixText(pair);
    if (!unit)
        return length;
    const int suffix = std::sprintf(buffer + length, " %s", unit);
    return suffix < 0 ? suffix : length + suffix;
}

int TextPrintUnitN(char *buffer, size_t size, const tTextPair *pair, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int length = printBounded(buffer, size, format, arguments);
    va_end(arguments);
    // A length equal to size is already truncated, since the NUL needs a place. Size 0 also leaves
    // here, so the suffix print below has at least one byte.
    if (length < 0 || size_t(length) >= size)
        return length;
    const char *unit = suffixText(pair);
    if (!unit)
        return length;
    // The suffix itself may be cut: "12.5" with dBm in 8 bytes leaves "12.5 dB" and answers 8, so
    // a result of size or more means truncation.
    const int suffix = std::snprintf(buffer + length, size - size_t(length), " %s", unit);
    return suffix < 0 ? suffix : length + suffix;
}

int TextIsPairWord(const char *text, const tTextPair *pair)
{
    if (!text || !pair)
        return 0;
    // Both languages count, so a text written under the other language setting is still
    // recognised.
    for (const char *word : pair->text) {
        if (word && std::strcmp(text, word) == 0)
            return 1;
    }
    return 0;
}

int TextCutUnit(char *text, const tTextPair *pair)
{
    if (!text || !pair)
        return 0;
    const size_t length = std::strlen(text);
    for (const char *unit : pair->text) {
        if (!unit)
            continue;
        const size_t unitLength = std::strlen(unit);
        // Room for the blank and the unit is required, or the pointer below would fall before the
        // text.
        if (length < unitLength + 1)
            continue;
        // In "10 dBm" the blank is sought at 6 - 3 - 1 = 2 and the text becomes "10"; in "10 dBmV"
        // index 3 holds 'd', so dBm does not match.
        char *blank = text + length - unitLength - 1;
        if (*blank == ' ' && std::memcmp(blank + 1, unit, unitLength) == 0) {
            *blank = '\0';
            return 1;
        }
    }
    return 0;
}

char *TextAppendBar(char *text, const char *addition)
{
    if (!text || !addition)
        return text;
    // An empty addition still gets its bar: "a" becomes "a|".
    if (text[0] != '\0')
        std::strcat(text, "|");
    std::strcat(text, addition);
    return text;
}

int TextHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int TextParseHex(const char *text, size_t count, uint32_t *value)
{
    if (!text || !value)
        return 0;
    const size_t length = std::strlen(text);
    if (count == 0)
        count = length;
    // Eight digits fill the 32-bit word; a ninth would shift the first one out.
    if (count == 0 || count > 8 || length < count)
        return 0;
    uint32_t word = 0;
    for (size_t i = 0; i < count; ++i) {
        const int digit = TextHexDigit(text[i]);
        if (digit < 0)
            return 0;
        // "1F" gives 1, then 1 << 4 | 15 = 31. The caller's value is written only after the last
        // digit has passed.
        word = word << 4 | uint32_t(digit);
    }
    *value = word;
    return 1;
}
