// A scanner for keyword, word and number tokens in one line of text, as the satellite-table lines
// are written ("11229,h,22000,23,s2,8psk,isi,5"). Tokens are separated by runs of delimiter
// characters; the callers pass " ,;". Texts are NUL-terminated; nothing is read past the NUL and no
// word is written past its buffer.
#pragma once

#include <cstddef>
#include <cstdint>

// The delimiter set the callers use: blank, comma, semicolon.
#define TOK_DELIMITERS " ,;"

// Result flags; the scanners answer a combination. 0 alone: the token is followed directly by a
// character that is not a delimiter.
enum
{
    TOK_BAD = 1,    // bad input or nothing read
    TOK_END = 2,    // the end of the text was reached
    TOK_SKIPPED = 4 // at least one delimiter was skipped after the token
};

// Kinds of value that TokFindKey reads after its keyword.
enum
{
    TOK_KIND_NUMBER = 0,
    TOK_KIND_WORD = 1
};

// Size of the buffer that TokLower fills: 256 characters and the NUL.
enum
{
    TOK_LOWER_SIZE = 257
};

// Advances *cursor over delimiters: TOK_END when it is already at the end, 0 when the first
// character is no delimiter, TOK_SKIPPED when delimiters were skipped up to another character,
// TOK_SKIPPED | TOK_END when they ran to the end; TOK_BAD for a null argument or a null *cursor.
int TokSkip(const char **cursor, const char *delimiters);

// Reads an unsigned decimal number (strtoul) into *value and skips the delimiters after it, leaving
// *end (optional) behind them; answers the skip's flags. TOK_BAD, with *value untouched and *end at
// text, when no digit was read or the number does not fit below 0xFFFFFFFF.
int TokNumber(const char *text, const char *delimiters, const char **end, uint32_t *value);

// Skips white space, copies the characters up to the next delimiter or the end, lower-cased, into
// word and skips the delimiters after it, leaving *end (optional) behind them; answers the skip's
// flags. An empty word, or one that does not fit in wordSize with its NUL, answers TOK_BAD with word
// empty and *end at text.
int TokWord(const char *text, const char *delimiters, const char **end, char *word, size_t wordSize);

// Finds keyword as a whole token of line (its first such occurrence) and reads the value after it:
// a number (kind TOK_KIND_NUMBER, value a uint32_t, valueSize at least 4) or a word (kind
// TOK_KIND_WORD, value a char buffer of valueSize bytes). Answers 0 when the keyword is no token of
// the line or is not followed by a delimiter; else, with r = TOK_BAD for a bad value and
// TOK_SKIPPED for a good one: r when text follows the value, and when the value ends the line,
// TOK_BAD | TOK_END (bad) or TOK_SKIPPED | TOK_END (good) if the keyword opens the line, else r.
// TOK_BAD for a null argument, an empty keyword or an unknown kind.
int TokFindKey(const char *line, const char *delimiters, const char *keyword, void *value, size_t valueSize,
               int kind);

// TokFindKey for a number.
int TokFindNumber(const char *line, const char *delimiters, const char *keyword, uint32_t *value);

// TokFindKey for a word.
int TokFindWord(const char *line, const char *delimiters, const char *keyword, char *word, size_t wordSize);

// Index of the first entry of the null-terminated list equal to text; -1 when none, for an empty
// list or a null argument.
int TokListIndex(const char *text, const char *const *list);

// Lower-case copy of at most the first 256 characters of text into buffer (TOK_LOWER_SIZE bytes);
// answers buffer, or null for a null text or buffer.
char *TokLower(const char *text, char *buffer);
