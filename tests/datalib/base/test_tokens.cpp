/*
 * Checks the tokenizer for lines of words and numbers separated by delimiters. The basic calls
 * read one token, skip what separates it from the next and report this in flags: TOK_SKIPPED for
 * delimiters passed, TOK_END for the end of the text, TOK_BAD for a failure. The keyword searches
 * build on the same flags and read the value that follows a keyword. The last tests cover list
 * lookup and lower-casing, which belong together because the lookup respects case.
 */
#include "base/tokens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(TokSkip, ReportsWhatItSkipped)
{
    // The flags combine: "; , " skips four delimiters and also reaches the end, while "abc" gives
    // 0 because neither happened.
    const struct
    {
        const char *text;
        int flags;
        size_t advanced;
    } cases[] = {
        {"", TOK_END, 0}, {"abc", 0, 0}, {" ,;x", TOK_SKIPPED, 3}, {"; , ", TOK_SKIPPED | TOK_END, 4},
        {"\tx", 0, 0}, // a tab is no delimiter of the set
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The cursor is passed by address and moved past the delimiters, so its distance from the
        // start is the number skipped.
        const char *cursor = c.text;
        EXPECT_EQ(TokSkip(&cursor, TOK_DELIMITERS), c.flags);
        EXPECT_EQ(size_t(cursor - c.text), c.advanced);
    }
    // A cursor that points to null is refused like a missing cursor.
    const char *none = nullptr;
    EXPECT_EQ(TokSkip(&none, TOK_DELIMITERS), TOK_BAD);
    EXPECT_EQ(TokSkip(nullptr, TOK_DELIMITERS), TOK_BAD);
    const char *text = "x";
    EXPECT_EQ(TokSkip(&text, nullptr), TOK_BAD);
}

TEST(TokNumber, ReadsAnUnsignedNumberAndSkipsItsDelimiters)
{
    // Leading blanks are passed over, but a leading comma is not. The largest accepted number is
    // 4294967294; the full 32-bit maximum is refused. "12x" gives 12 with no flag, which tells the
    // caller that the number was not followed by a delimiter.
    const struct
    {
        const char *text;
        int flags;
        uint32_t value;
        const char *rest;
    } cases[] = {
        {"12, 34", TOK_SKIPPED, 12, "34"},
        {"12x", 0, 12, "x"},
        {"12", TOK_END, 12, ""},
        {"12 ;", TOK_SKIPPED | TOK_END, 12, ""},
        {"  7,8", TOK_SKIPPED, 7, "8"},
        {"0,", TOK_SKIPPED | TOK_END, 0, ""},
        {"4294967294", TOK_END, 4294967294u, ""},
        {"x", TOK_BAD, 99, "x"},
        {"", TOK_BAD, 99, ""},
        {",12", TOK_BAD, 99, ",12"},
        {"4294967295", TOK_BAD, 99, "4294967295"},
        {"99999999999", TOK_BAD, 99, "99999999999"},
        {"-5", TOK_BAD, 99, "-5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // 99 reappears in the failing cases, which shows that a refused number leaves the output
        // untouched and the end pointer at the start of the text.
        uint32_t value = 99;
        const char *end = nullptr;
        EXPECT_EQ(TokNumber(c.text, TOK_DELIMITERS, &end, &value), c.flags);
        EXPECT_EQ(value, c.value);
        ASSERT_NE(end, nullptr);
        EXPECT_STREQ(end, c.rest);
    }
    uint32_t value = 0;
    // The end pointer is optional, but the place for the value is not.
    EXPECT_EQ(TokNumber("5", TOK_DELIMITERS, nullptr, &value), TOK_END);
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(TokNumber(nullptr, TOK_DELIMITERS, nullptr, &value), TOK_BAD);
    EXPECT_EQ(TokNumber("5", TOK_DELIMITERS, nullptr, nullptr), TOK_BAD);
}

TEST(TokWord, CopiesTheLowerCasedTokenAndSkipsItsDelimiters)
{
    // Only delimiters end a word, so "3/4" stays whole. A text that starts with a comma or holds
    // nothing but blanks has no word, and the end pointer then stays at its start.
    const struct
    {
        const char *text;
        int flags;
        const char *word;
        const char *rest;
    } cases[] = {
        {"  QPSK, 8psk", TOK_SKIPPED, "qpsk", "8psk"},
        {"auto", TOK_END, "auto", ""},
        {"v;", TOK_SKIPPED | TOK_END, "v", ""},
        {"3/4,s2", TOK_SKIPPED, "3/4", "s2"},
        {",x", TOK_BAD, "", ",x"},
        {"   ", TOK_BAD, "", "   "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The old content shows that a failure empties the buffer instead of leaving the previous
        // word in it.
        char word[16] = "junk";
        const char *end = nullptr;
        EXPECT_EQ(TokWord(c.text, TOK_DELIMITERS, &end, word, sizeof word), c.flags);
        EXPECT_STREQ(word, c.word);
        EXPECT_STREQ(end, c.rest);
    }
}

TEST(TokWord, RefusesAWordThatDoesNotFitItsBuffer)
{
    char word[8];
    std::memset(word, '#', sizeof word);
    const char *end = nullptr;
    // Eight letters and the terminator need nine bytes, so size 8 is too small; seven letters fit
    // exactly. A cut word is never returned, since it could be taken for a different one.
    EXPECT_EQ(TokWord("abcdefgh,x", TOK_DELIMITERS, &end, word, 8), TOK_BAD);
    EXPECT_STREQ(word, "");
    EXPECT_EQ(TokWord("abcdefg,x", TOK_DELIMITERS, &end, word, 8), TOK_SKIPPED);
    EXPECT_STREQ(word, "abcdefg");
    // With size 0 there is no room even for the terminator.
    EXPECT_EQ(TokWord("a", TOK_DELIMITERS, &end, word, 0), TOK_BAD);
}

TEST(TokFindNumber, ReadsTheNumberAfterTheKeyword)
{
    // A result of 0 means that the keyword was not found, and TOK_BAD that no number follows it.
    // TOK_SKIPPED already comes from the delimiter between keyword and number, so "sr 27500x"
    // reports the same as a number with more text behind it. A keyword at the very end with no
    // delimiter after it does not count as found.
    const struct
    {
        const char *line;
        const char *keyword;
        int result;
        uint32_t value;
    } cases[] = {
        {"freq 100 sr 27500", "sr", TOK_SKIPPED, 27500},
        {"sr 27500", "sr", TOK_SKIPPED | TOK_END, 27500},
        {"sr 27500;", "sr", TOK_SKIPPED | TOK_END, 27500},
        {"sr 27500 freq 1", "sr", TOK_SKIPPED, 27500},
        {"sr 27500x", "sr", TOK_SKIPPED, 27500},
        {"sr x", "sr", TOK_BAD, 0},
        {"sr ", "sr", TOK_BAD | TOK_END, 0},
        {"freq 1 sr ", "sr", TOK_BAD, 0},
        {"freq 100", "sr", 0, 0},
        {"sr27500", "sr", 0, 0},
        {"freq 1 sr", "sr", 0, 0},
        {"10714,h,22000,56,if,1200", "if", TOK_SKIPPED, 1200},
        {"11229,h,22000,23,s2,8psk,isi,5,pls,262141", "pls", TOK_SKIPPED, 262141},
        {"11229,h,22000,23,s2,8psk,isi,5,pls,262141", "isi", TOK_SKIPPED, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " in " + c.line);
        uint32_t value = 0;
        EXPECT_EQ(TokFindNumber(c.line, TOK_DELIMITERS, c.keyword, &value), c.result);
        EXPECT_EQ(value, c.value);
    }
}

TEST(TokFindKey, MatchesTheKeywordOnlyAsAWholeToken)
{
    // A match needs the line start or a delimiter before the keyword and a delimiter after it. The
    // search goes on after a partial match: in "xpls,1,pls,7" it passes the end of "xpls" and
    // returns 7.
    const struct
    {
        const char *line;
        const char *keyword;
        int result;
        uint32_t value;
    } cases[] = {
        {"12000,h,27500,34,dvb-s2,7", "s2", 0, 0}, // "s2" ends the token "dvb-s2"
        {"diff,5", "if", 0, 0},
        {"xpls,1,pls,7", "pls", TOK_SKIPPED, 7}, // the first whole token counts
        {"apls 1", "pls", 0, 0},
        {"pls,7", "ls", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " in " + c.line);
        uint32_t value = 0;
        EXPECT_EQ(TokFindNumber(c.line, TOK_DELIMITERS, c.keyword, &value), c.result);
        EXPECT_EQ(value, c.value);
    }
}

TEST(TokFindWord, ReadsTheWordAfterTheKeyword)
{
    char word[TOK_LOWER_SIZE];
    // The word is lower-cased on the way out, so "8PSK" can be looked up directly in a list of
    // lower-case names.
    EXPECT_EQ(TokFindWord("11229,h,22000,23,s2,8PSK,isi,5", TOK_DELIMITERS, "s2", word, sizeof word),
              TOK_SKIPPED);
    EXPECT_STREQ(word, "8psk");
    EXPECT_EQ(TokFindWord("dss qpsk", TOK_DELIMITERS, "dss", word, sizeof word), TOK_SKIPPED | TOK_END);
    EXPECT_STREQ(word, "qpsk");
    EXPECT_EQ(TokFindWord("12,dss,", TOK_DELIMITERS, "dss", word, sizeof word), TOK_BAD);
    // The failed search has cleared "qpsk" from the previous call.
    EXPECT_STREQ(word, "");
    // "16apsk" needs seven bytes with its terminator, so a buffer of 4 is refused.
    EXPECT_EQ(TokFindWord("s2 16apsk", TOK_DELIMITERS, "s2", word, 4), TOK_BAD);
}

TEST(TokFindKey, RefusesBadArguments)
{
    uint32_t value = 0;
    char word[4];
    EXPECT_EQ(TokFindNumber(nullptr, TOK_DELIMITERS, "sr", &value), TOK_BAD);
    EXPECT_EQ(TokFindNumber("sr 1", nullptr, "sr", &value), TOK_BAD);
    EXPECT_EQ(TokFindNumber("sr 1", TOK_DELIMITERS, nullptr, &value), TOK_BAD);
    EXPECT_EQ(TokFindNumber("sr 1", TOK_DELIMITERS, "", &value), TOK_BAD);
    EXPECT_EQ(TokFindNumber("sr 1", TOK_DELIMITERS, "sr", nullptr), TOK_BAD);
    // The general form takes the size of the output and the kind of value; 2 bytes are too few for
    // a 32-bit number.
    EXPECT_EQ(TokFindKey("sr 1", TOK_DELIMITERS, "sr", &value, 2, TOK_KIND_NUMBER), TOK_BAD);
    EXPECT_EQ(TokFindKey("sr 1", TOK_DELIMITERS, "sr", word, sizeof word, 7), TOK_BAD);
    EXPECT_EQ(TokFindWord("sr a", TOK_DELIMITERS, "sr", word, 0), TOK_BAD);
}

TEST(TokListIndex, FindsTheFirstEqualEntry)
{
    // The null entry ends the list, so no count is passed. "8psk" stands in it twice, and the
    // first position, 1, is the one reported.
    const char *const list[] = {"qpsk", "8psk", "16apsk", "8psk", nullptr};
    const char *const empty[] = {nullptr};
    EXPECT_EQ(TokListIndex("qpsk", list), 0);
    EXPECT_EQ(TokListIndex("8psk", list), 1);
    EXPECT_EQ(TokListIndex("8PSK", list), -1);
    EXPECT_EQ(TokListIndex("32apsk", list), -1);
    EXPECT_EQ(TokListIndex("qpsk", empty), -1);
    EXPECT_EQ(TokListIndex(nullptr, list), -1);
    EXPECT_EQ(TokListIndex("qpsk", nullptr), -1);
}

TEST(TokLower, CopiesAtMost256CharactersLowerCased)
{
    // The 8 extra bytes keep their filler, which makes a write past TOK_LOWER_SIZE visible.
    char buffer[TOK_LOWER_SIZE + 8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(TokLower("11222,V,27500,DVB-S2 \xC0\xDF", buffer), buffer);
    EXPECT_STREQ(buffer, "11222,v,27500,dvb-s2 \xC0\xDF"); // CP1251 letters pass unchanged

    const std::string longText(300, 'A');
    std::memset(buffer, '#', sizeof buffer);
    TokLower(longText.c_str(), buffer);
    // The 300 characters are cut to 256 and still terminated; the next check shows that nothing
    // was written at offset TOK_LOWER_SIZE.
    EXPECT_EQ(std::string(buffer), std::string(256, 'a'));
    EXPECT_EQ(buffer[TOK_LOWER_SIZE], '#');
    EXPECT_EQ(TokLower(nullptr, buffer), nullptr);
}
