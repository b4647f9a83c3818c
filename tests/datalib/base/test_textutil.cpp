/*
 * Checks the text helpers: bounded printing with a unit, matching and cutting unit words, joining
 * with bars and reading hex digits. Units come as pairs of English and Russian text; printing uses
 * the language in force, while matching accepts both halves. One test switches the whole process
 * to a locale with a decimal comma to show that printed and parsed numbers do not depend on it,
 * and restores the locale before checking.
 */
#include "base/hostcallbacks.h"
#include "base/levelunit.h"
#include "base/numutil.h"
#include "base/textutil.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int answerRussian()
{
    return 1;
}

// Selects Russian through the language hook while it lives, and clears all callbacks at the end so
// that following tests see English.
struct RussianHost
{
    RussianHost()
    {
        FmSetHostCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, answerRussian,
                           nullptr);
    }
    ~RussianHost()
    {
        FmSetHostCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
};

// The first text is used in English and the second, in CP1251 bytes, in Russian. The two differ,
// so a print shows which one was chosen.
const tTextPair kNoLock = {{"no lock", "\xED\xE5\xF1\xE8\xED\xF5\xF0."}};

} // namespace

TEST(TextPrintUnit, PrintsTheNumberABlankAndTheUnitOfTheLanguageInForce)
{
    char buffer[64];
    // The answer is the length without the terminator: two digits, a blank and two letters make 5.
    EXPECT_EQ(TextPrintUnit(buffer, TextPairAt(TEXT_MS), "%d", 12), 5);
    EXPECT_STREQ(buffer, "12 ms");
    EXPECT_EQ(TextPrintUnit(buffer, &kNoLock, "%s", "x"), 9);
    EXPECT_STREQ(buffer, "x no lock");
    {
        RussianHost russian;
        TextPrintUnit(buffer, &kNoLock, "%s", "x");
        EXPECT_STREQ(buffer, "x \xED\xE5\xF1\xE8\xED\xF5\xF0.");
    }
    // Without a pair the blank is left out too, not only the unit.
    EXPECT_EQ(TextPrintUnit(buffer, nullptr, "%d", 7), 1);
    EXPECT_STREQ(buffer, "7");
}

TEST(TextPrintUnitN, StaysInsideTheBufferAndAddsTheUnitOnlyAfterAWholeFirstPart)
{
    // An answer not smaller than the size means the text was cut. Size 6 holds "125 d" and a
    // terminator and still answers the full 6. Size 3 already cuts the number, so the unit is not
    // tried and the answer is the 3 characters of "125".
    const struct
    {
        size_t size;
        const char *text;
        int answer;
    } cases[] = {
        {16, "125 dB", 6}, // whole
        {6, "125 d", 6},   // first part fitted, the unit is cut
        {4, "125", 6},     // first part just fitted, no room for the unit
        {3, "12", 3},      // first part cut: no unit, its own length
    };
    for (const auto &c : cases) {
        char buffer[32];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(TextPrintUnitN(buffer, c.size, TextPairAt(TEXT_DB), "%d", 125), c.answer) << c.size;
        EXPECT_STREQ(buffer, c.text) << c.size;
        // The byte just past the stated size must keep its filler, which shows that the terminator
        // also stays inside.
        EXPECT_EQ(buffer[c.size], '#') << c.size;
    }
    // With no buffer the first part counts as cut, so the length covers "125" alone.
    EXPECT_EQ(TextPrintUnitN(nullptr, 0, TextPairAt(TEXT_DB), "%d", 125), 3);
}

TEST(TextPrintN, IsABoundedPrint)
{
    char buffer[8];
    // "abcdef-42" needs 9 characters; the buffer keeps the first 7 and the terminator.
    EXPECT_EQ(TextPrintN(buffer, sizeof buffer, "%s-%d", "abcdef", 42), 9);
    EXPECT_STREQ(buffer, "abcdef-");
    EXPECT_EQ(TextPrintN(buffer, sizeof buffer, nullptr), -1);
}

TEST(TextPrint, NumbersKeepThePointUnderACommaLocale)
{
    // Qt applies the environment's locale at start-up; a German one writes 54,5 with the runtime's
    // own printf. Build such a locale privately so the test needs nothing installed.
    const QString folder = TestSupport::makeTempDir(QStringLiteral("locale"));
    // A negative result means the program could not be started or crashed. Other exit codes are
    // accepted as long as the locale appears on disk, which the next condition checks.
    const int built = QProcess::execute(QStringLiteral("localedef"),
                                        {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                         QStringLiteral("UTF-8"), folder + QStringLiteral("/de_DE.UTF-8")});
    if (built < 0 || !QFile::exists(folder + QStringLiteral("/de_DE.UTF-8")))
        GTEST_SKIP() << "localedef cannot build a comma locale here";
    // LOCPATH has to be set before setlocale, which looks for the new locale there.
    setenv("LOCPATH", QFile::encodeName(folder).constData(), 1);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        // The skip leaves the test at once, so the variable must be removed first or it would stay
        // set for the tests that follow.
        unsetenv("LOCPATH");
        GTEST_SKIP() << "the comma locale cannot be loaded";
    }
    char runtime[32];
    // The runtime's own print serves as the control: without a comma here, the other results would
    // prove nothing.
    std::snprintf(runtime, sizeof runtime, "%.1f", 54.5);

    // Results are collected in locals while the comma locale is active and compared only after the
    // C locale is back, so the checks and their messages run under normal settings.
    char printed[32];
    char level[32];
    char step[32];
    TextPrintN(printed, sizeof printed, "%.1f", 54.5);
    LevelText(level, "%.1f", 54.5f, LEVEL_UNIT_DBUV);
    LevelStepText(3, LEVEL_UNIT_DBM, step);
    const long double parsed = ParseNumber("12.5", '.');
    const long double parsedComma = ParseNumber("12,5", ',');

    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");

    EXPECT_STREQ(runtime, "54,5"); // the locale really writes a comma
    EXPECT_STREQ(printed, "54.5");
    EXPECT_STREQ(level, "54.5 dBuV");
    EXPECT_STREQ(step, "-40 dBm");
    EXPECT_EQ(parsed, 12.5L);
    EXPECT_EQ(parsedComma, 12.5L);
}

TEST(TextIsPairWord, MatchesEitherLanguage)
{
    EXPECT_EQ(TextIsPairWord("no lock", &kNoLock), 1);
    // No hook is installed, so English is in force and the Russian word still matches. The
    // comparison covers the whole text, and a trailing blank is enough to fail it.
    EXPECT_EQ(TextIsPairWord("\xED\xE5\xF1\xE8\xED\xF5\xF0.", &kNoLock), 1);
    EXPECT_EQ(TextIsPairWord("no lock ", &kNoLock), 0);
    EXPECT_EQ(TextIsPairWord("", &kNoLock), 0);
    EXPECT_EQ(TextIsPairWord(nullptr, &kNoLock), 0);
    EXPECT_EQ(TextIsPairWord("no lock", nullptr), 0);
}

TEST(TextCutUnit, CutsOnlyAUnitThatEndsTheText)
{
    // The two halves differ, so the case that uses this pair passes only if the Russian half is
    // tried as well.
    const tTextPair russianOnly = {{"Hz", "\xC3\xF6"}};
    const struct
    {
        const char *text;
        const tTextPair *pair;
        int answer;
        const char *after;
    } cases[] = {
        {"10 dBm", TextPairAt(TEXT_DBM), 1, "10"},
        {"10 dBmV", TextPairAt(TEXT_DBM), 0, "10 dBmV"}, // another unit that begins with the name
        {"10 dBm x", TextPairAt(TEXT_DBM), 0, "10 dBm x"},
        {"10 dBm ", TextPairAt(TEXT_DBM), 0, "10 dBm "},
        {"10dBm", TextPairAt(TEXT_DBM), 0, "10dBm"},
        {"dBm", TextPairAt(TEXT_DBM), 0, "dBm"},
        {" dBm", TextPairAt(TEXT_DBM), 1, ""},
        {"1 dBm 2 dBm", TextPairAt(TEXT_DBM), 1, "1 dBm 2"},
        {"5 \xC3\xF6", &russianOnly, 1, "5"},
    };
    for (const auto &c : cases) {
        // The cut changes the text in place, so each case works on a writable copy.
        char text[32];
        std::strcpy(text, c.text);
        EXPECT_EQ(TextCutUnit(text, c.pair), c.answer) << c.text;
        EXPECT_STREQ(text, c.after) << c.text;
    }
    char text[] = "10 dBm";
    EXPECT_EQ(TextCutUnit(text, nullptr), 0);
    EXPECT_EQ(TextCutUnit(nullptr, TextPairAt(TEXT_DBM)), 0);
}

TEST(TextAppendBar, SeparatesAdditionsWithABar)
{
    char text[32] = "";
    TextAppendBar(text, "TVLOG");
    EXPECT_STREQ(text, "TVLOG");
    TextAppendBar(text, "RFSTAT");
    // The bar depends on the text already there and not on the addition, so an empty addition
    // still leaves a bar at the end.
    EXPECT_STREQ(TextAppendBar(text, ""), "TVLOG|RFSTAT|");
    EXPECT_EQ(TextAppendBar(text, nullptr), text);
}

TEST(TextHexDigit, ReadsDigitsOfEitherCaseAndNothingBesideThem)
{
    // Besides the limits of each range, the table holds the characters directly next to them, such
    // as '/' and ':' around the digits. The codes above 0x7F are negative where char is signed;
    // 0xE1 without its top bit would be 'a'.
    const struct
    {
        char c;
        int value;
    } cases[] = {
        {'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},  {'/', -1},   {':', -1},
        {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1}, {'x', -1}, {'\0', -1}, {'\xC0', -1}, {'\xE1', -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextHexDigit(c.c), c.value) << int(static_cast<unsigned char>(c.c));
}

TEST(TextParseHex, ReadsOneToEightDigitsAndLeavesTheValueOnAFailure)
{
    // A count of 0 reads to the end of the text, and any other count demands exactly that many
    // digits: "3c2" with 2 gives 0x3C, while "3" with 2 fails. More than eight digits are refused
    // either way.
    const struct
    {
        const char *text;
        size_t count;
        int answer;
        uint32_t value;
    } cases[] = {
        {"0000A5F3", 0, 1, 0xA5F3u},
        {"ffffffff", 0, 1, 0xFFFFFFFFu},
        {"7", 0, 1, 7u},
        {"1ffffffff", 0, 0, 0},   // nine digits are more than a word holds
        {"", 0, 0, 0},
        {"3c2", 2, 1, 0x3Cu},     // only the digits counted are read
        {"3c", 2, 1, 0x3Cu},
        {"3", 2, 0, 0},           // the text is shorter than the count
        {"3g", 2, 0, 0},
        {"12 4", 0, 0, 0},
        {"123456789", 9, 0, 0},
    };
    for (const auto &c : cases) {
        // The start value lets the failing cases show that the output was left alone.
        uint32_t value = 0xDEADu;
        EXPECT_EQ(TextParseHex(c.text, c.count, &value), c.answer) << c.text << " " << c.count;
        EXPECT_EQ(value, c.answer ? c.value : 0xDEADu) << c.text << " " << c.count;
    }
    uint32_t value = 0;
    EXPECT_EQ(TextParseHex(nullptr, 2, &value), 0);
    EXPECT_EQ(TextParseHex("12", 2, nullptr), 0);
}
