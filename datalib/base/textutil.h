// Text helpers of the device data library: formatted printing (numbers always with '.', whatever
// the process locale), printing followed by a unit suffix from a text pair, and the small tests and
// edits that the measurement-page readers make on unit-suffixed texts, and the reading of
// hexadecimal digits. The texts are CP1251 bytes. The runtime's own strnlen (length of a text, at
// most a bound) is the one the library uses. Numbers in decimal are read by numutil.h, not here.
#pragma once

#include "base/texttable.h"

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define TEXT_PRINTF_FORMAT(formatIndex, firstArgument)                                                       \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define TEXT_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

// Bounded formatted print: at most size - 1 characters and a NUL (nothing for a size of 0). Answers
// the length the whole text has, or a negative number when the format cannot be printed.
int TextPrintN(char *buffer, size_t size, const char *format, ...) TEXT_PRINTF_FORMAT(3, 4);

// Prints the format, then " %s" with the pair's text in the language in force (no suffix for a null
// pair). Answers the total length, or the first print's negative result. The buffer must hold the
// whole text.
int TextPrintUnit(char *buffer, const tTextPair *pair, const char *format, ...) TEXT_PRINTF_FORMAT(3, 4);

// TextPrintUnit bounded by size; the suffix is printed only when the first part fitted whole. Answers
// the length of the first part, plus the suffix's length when it was printed; or the first print's
// negative result.
int TextPrintUnitN(char *buffer, size_t size, const tTextPair *pair, const char *format, ...)
    TEXT_PRINTF_FORMAT(4, 5);

// 1 when the text equals either text of the pair; 0 otherwise and for null arguments.
int TextIsPairWord(const char *text, const tTextPair *pair);

// Cuts a unit suffix: when the text ends with " " and the pair's English text (else its Russian
// one), ends the text before that blank and answers 1; else leaves it and answers 0. A unit name
// inside the text does not count ("10 dBmV" has no " dBm" suffix).
int TextCutUnit(char *text, const tTextPair *pair);

// Appends '|' (when the text is not empty) and then the addition; the buffer must have room. Answers
// the text; nothing happens for a null argument.
char *TextAppendBar(char *text, const char *addition);

// The value of a hexadecimal digit of either case, -1 for any other byte (NUL included).
int TextHexDigit(char c);

// Reads the first count hexadecimal digits of the text (for a count of 0, the whole text) into
// *value, first digit highest. Answers 1; 0, leaving *value, when count (or the whole text's length)
// is not 1 to 8 or the text is shorter, when a byte among them is no digit, and for null arguments.
int TextParseHex(const char *text, size_t count, uint32_t *value);
