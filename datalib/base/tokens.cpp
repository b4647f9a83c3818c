/*
 * Reads keywords, words and numbers from a delimited line without changing it. The word and number
 * readers consume one token and then use the delimiter skip, whose flags they pass on. The keyword
 * search finds a whole token, steps over the delimiters behind it and hands the rest to one of
 * those readers, then reduces their flags to its own result. List lookup and lower-casing stand
 * apart from the scanning.
 */
#include "base/tokens.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool isDelimiter(char c, const char *delimiters)
{
    // strchr also finds the terminating NUL of the set, so without the first test the NUL would
    // count as a delimiter and TokSkip would run past the end of the text.
    return c != '\0' && std::strchr(delimiters, c) != nullptr;
}

// Offset of the first delimiter or the NUL from text.
size_t tokenLength(const char *text, const char *delimiters)
{
    size_t n = 0;
    while (text[n] != '\0' && !isDelimiter(text[n], delimiters))
        ++n;
    return n;
}

// The first occurrence of keyword that stands as a whole token: at the start of the line or after a
// delimiter, and ended by a delimiter or the end.
const char *findToken(const char *line, const char *delimiters, const char *keyword)
{
    const size_t length = std::strlen(keyword);
    // The search resumes one character further after a partial hit: for s2 in "s2x,s2" the first
    // hit is a token of length 3, and the one at offset 4 is taken.
    for (const char *p = std::strstr(line, keyword); p; p = std::strstr(p + 1, keyword)) {
        const bool opens = p == line || isDelimiter(p[-1], delimiters);
        if (opens && tokenLength(p, delimiters) == length)
            return p;
    }
    return nullptr;
}

} // namespace

int TokSkip(const char **cursor, const char *delimiters)
{
    if (!cursor || !*cursor || !delimiters)
        return TOK_BAD;
    const char *p = *cursor;
    if (*p == '\0')
        return TOK_END;
    if (!isDelimiter(*p, delimiters))
        return 0;
    while (isDelimiter(*p, delimiters))
        ++p;
    *cursor = p;
    return *p == '\0' ? (TOK_SKIPPED | TOK_END) : TOK_SKIPPED;
}

int TokNumber(const char *text, const char *delimiters, const char **end, uint32_t *value)
{
    if (!text || !delimiters || !value)
        return TOK_BAD;
    // Set before parsing so that a failed read leaves the caller at the start of the token.
    if (end)
        *end = text;
    char *stop = nullptr;
    // strtoul sets errno only on failure, so an older ERANGE would otherwise reject a good number.
    errno = 0;
    const unsigned long number = std::strtoul(text, &stop, 10);
    // A negative text wraps far above 32 bits here; so does an overflow.
    if (stop == text || errno == ERANGE || number >= 0xFFFFFFFFul)
        return TOK_BAD;
    const char *cursor = stop;
    // Characters directly behind the digits are no error: "8psk" stores 8, answers 0 and leaves
    // the end at "psk".
    const int flags = TokSkip(&cursor, delimiters);
    *value = uint32_t(number);
    if (end)
        *end = cursor;
    return flags;
}

int TokWord(const char *text, const char *delimiters, const char **end, char *word, size_t wordSize)
{
    if (!text || !delimiters || !word || wordSize == 0)
        return TOK_BAD;
    word[0] = '\0';
    if (end)
        *end = text;
    const char *p = text;
    // The cast keeps bytes above 0x7F, such as CP1251 letters, from reaching isspace as negative
    // values.
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const size_t length = tokenLength(p, delimiters);
    // An overlong word is refused, not shortened; a wordSize of 5 takes at most 4 characters.
    if (length == 0 || length >= wordSize)
        return TOK_BAD;
    for (size_t i = 0; i < length; ++i)
        word[i] = char(std::tolower(static_cast<unsigned char>(p[i])));
    word[length] = '\0';
    const char *cursor = p + length;
    const int flags = TokSkip(&cursor, delimiters);
    if (end)
        *end = cursor;
    return flags;
}

int TokFindKey(const char *line, const char *delimiters, const char *keyword, void *value, size_t valueSize,
               int kind)
{
    if (!line || !delimiters || !keyword || !value || keyword[0] == '\0')
        return TOK_BAD;
    // The size is checked before anything is written: a number needs 4 bytes, a word at least room
    // for its NUL.
    if (kind == TOK_KIND_NUMBER ? valueSize < sizeof(uint32_t) : (kind != TOK_KIND_WORD || valueSize == 0))
        return TOK_BAD;

    const char *at = findToken(line, delimiters, keyword);
    if (!at)
        return 0;
    const char *cursor = at + std::strlen(keyword);
    // A keyword that ends the line yields TOK_END alone and counts as not found.
    if (!(TokSkip(&cursor, delimiters) & TOK_SKIPPED))
        return 0;

    const char *end = cursor;
    int flags;
    if (kind == TOK_KIND_NUMBER) {
        uint32_t number = 0;
        flags = TokNumber(cursor, delimiters, &end, &number);
        // Copied bytewise, so value needs no particular alignment; a bad number leaves it
        // untouched.
        if (!(flags & TOK_BAD))
            std::memcpy(value, &number, sizeof number);
    } else {
        flags = TokWord(cursor, delimiters, &end, static_cast<char *>(value), valueSize);
    }
    const int r = (flags & TOK_BAD) ? TOK_BAD : TOK_SKIPPED;
    // "isi,5" answers TOK_SKIPPED | TOK_END, but "s2,isi,5" only TOK_SKIPPED, because the keyword
    // does not open the line.
    if (*end != '\0' || at != line)
        return r;
    return r | TOK_END;
}

int TokFindNumber(const char *line, const char *delimiters, const char *keyword, uint32_t *value)
{
    return TokFindKey(line, delimiters, keyword, value, sizeof *value, TOK_KIND_NUMBER);
}

int TokFindWord(const char *line, const char *delimiters, const char *keyword, char *word, size_t wordSize)
{
    return TokFindKey(line, delimiters, keyword, word, wordSize, TOK_KIND_WORD);
}

int TokListIndex(const char *text, const char *const *list)
{
    if (!text || !list)
        return -1;
    for (int i = 0; list[i]; ++i) {
        // The match is case-sensitive, so a word from TokWord can only match lower-case entries.
        if (std::strcmp(text, list[i]) == 0)
            return i;
    }
    return -1;
}

char *TokLower(const char *text, char *buffer)
{
    if (!text || !buffer)
        return nullptr;
    size_t i = 0;
    // Stops at index 256 at the latest, which leaves the last byte for the NUL.
    for (; i < TOK_LOWER_SIZE - 1 && text[i] != '\0'; ++i)
        buffer[i] = char(std::tolower(static_cast<unsigned char>(text[i])));
    buffer[i] = '\0';
    return buffer;
}
