// Wide formatter: printf-style formatting into UTF-16 buffers for the table and descriptor
// renderers. It never consults the process locale ("." is always the decimal point) and follows the
// wide conventions the renderers are written for: "%s" and "%ls" both take a UTF-16 text.
//
// Conversions: %d %i (signed 32-bit), %u %x %X (unsigned 32-bit), %c (one UTF-16 unit), %s %ls
// (UTF-16 text; a null text prints "(null)"), %f (double, 6 decimals unless a precision is given)
// and %%; flags '-', '0', '+', ' ', '#', a width or '*', a precision; the length letters h, l, ll
// are accepted and ignored. Arguments are checked by type, never read past the list: a missing or
// mismatched argument prints as 0 or the empty text.
#pragma once

#include <cstdint>
#include <type_traits>

enum
{
    WARG_NONE = 0,
    WARG_SIGNED = 1,
    WARG_UNSIGNED = 2,
    WARG_REAL = 3,
    WARG_TEXT = 4,
};

// One argument of a wide format, as the templates below capture it.
struct tWArg
{
    uint8_t kind;
    int64_t integer;
    double real;
    const char16_t *text;
};

template <typename T>
inline tWArg WArg(T value)
{
    tWArg arg{WARG_NONE, 0, 0.0, nullptr};
    if constexpr (std::is_enum_v<T>) {
        return WArg(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
        arg.kind = std::is_signed_v<T> ? WARG_SIGNED : WARG_UNSIGNED;
        arg.integer = static_cast<int64_t>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        arg.kind = WARG_REAL;
        arg.real = static_cast<double>(value);
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
        arg.kind = WARG_TEXT;
    } else {
        static_assert(std::is_convertible_v<T, const char16_t *>, "WPrintf takes numbers and UTF-16 texts");
        arg.kind = WARG_TEXT;
        arg.text = value;
    }
    return arg;
}

// Formats into at most size / 2 characters of buffer. Answers the bytes written (2 a character, the
// terminating null not counted) when the text and its null fit; otherwise the buffer holds the first
// size / 2 characters WITHOUT a terminator and the answer is size itself. A null buffer answers 0.
uint32_t WFormatArgs(char16_t *buffer, uint32_t size, const char16_t *format, const tWArg *args,
                     uint32_t argCount);

// The line rule's formatting: a 2048-byte scratch buffer, text beyond 1024 characters cut, then a
// heap block (SiAlloc) just large enough for the text and its null. Null only when memory runs out.
char16_t *WHeapFormatArgs(const char16_t *format, const tWArg *args, uint32_t argCount);

// Formats straight into a heap block of maxChars characters and a null; longer text is cut.
char16_t *WBlockFormatArgs(uint32_t maxChars, const char16_t *format, const tWArg *args, uint32_t argCount);

template <typename... Args>
inline uint32_t WPrintf(char16_t *buffer, uint32_t size, const char16_t *format, const Args &...args)
{
    const tWArg list[] = {WArg(args)..., WArg(nullptr)};
    return WFormatArgs(buffer, size, format, list, sizeof...(Args));
}

template <typename... Args>
inline char16_t *WHeapPrintf(const char16_t *format, const Args &...args)
{
    const tWArg list[] = {WArg(args)..., WArg(nullptr)};
    return WHeapFormatArgs(format, list, sizeof...(Args));
}

template <typename... Args>
inline char16_t *WBlockPrintf(uint32_t maxChars, const char16_t *format, const Args &...args)
{
    const tWArg list[] = {WArg(args)..., WArg(nullptr)};
    return WBlockFormatArgs(maxChars, format, list, sizeof...(Args));
}

// Number of UTF-16 units before the null; 0 for a null text.
uint32_t WTextLength(const char16_t *text);

// A heap text (SiFree frees it) of the first length units of text and a null; null when memory
// runs out.
char16_t *WHeapCopy(const char16_t *text, uint32_t length);
