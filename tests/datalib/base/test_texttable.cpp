/*
 * Checks the table of English and Russian texts and the choice of column. An entry is fetched by
 * index as a pair, and the language answered by the host hook decides which half a plain text
 * lookup returns. Without a hook the language is English. Russian texts are stored as CP1251
 * bytes, so the tests convert them to Unicode before comparing or looking for Cyrillic letters.
 */
#include "base/hostcallbacks.h"
#include "base/texttable.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTextCodec>

#include <cstring>
#include <set>

namespace {

int g_languageAnswer = 0;
int languageHook()
{
    return g_languageAnswer;
}

// Installs a language hook answering the given value for the test's lifetime.
struct HostLanguage
{
    // The answer is stored before the hook is installed, so the hook cannot report the language of
    // an earlier test.
    explicit HostLanguage(int answer)
    {
        g_languageAnswer = answer;
        FmSetHostCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, languageHook,
                           nullptr);
    }
    ~HostLanguage()
    {
        FmSetHostCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
};

QString fromCp1251(const char *bytes)
{
    return QTextCodec::codecForName("CP1251")->toUnicode(bytes);
}

// One Cyrillic letter is enough, since a Russian text may also contain Latin names, digits or
// signs.
bool hasCyrillic(const QString &text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    }
    return false;
}

} // namespace

TEST(TextTable, EntriesHaveTheirEnglishTexts)
{
    // The indexes are fixed positions that callers rely on, so the same word may appear at several
    // of them, as "Off" does at 1, 30 and 33.
    const struct
    {
        int index;
        const char *english;
    } cases[] = {
        {0, "File saved"},
        {1, "Off"},
        {30, "Off"},
        {33, "Off"},
        {2, "On"},
        {31, "On"},
        {32, "On"},
        {10, "MSps"},
        {28, "QX-410"},
        {42, "\x10"
             "F"},
        {43, "\x10"
             "C"},
        {48, "ms"},
        {55, "V"},
        {57, "dBm"},
        {58, "dBmV"},
        {59, "dBuV"},
        {60, "MHz"},
        {64, "dB"},
        {65, " %s"},
        {80, "Cancel"},
        {82, "Cancel"},
        {85, ""},
        {88, "Save changes?"},
        {8, "No disks available.\nUnplug USB cable or plug USB flash in."},
    };
    for (const auto &c : cases) {
        const tTextPair *pair = TextPairAt(c.index);
        // Stops the test on a null pair, which the next line would dereference.
        ASSERT_NE(pair, nullptr) << c.index;
        EXPECT_STREQ(pair->text[0], c.english) << c.index;
        EXPECT_STREQ(TextAt(c.index), c.english) << c.index;
    }
    EXPECT_EQ(TextPairAt(TEXT_MHZ), TextPairAt(60));
}

TEST(TextTable, IndexesOutsideTheTableGiveNoText)
{
    EXPECT_EQ(TextPairAt(-1), nullptr);
    // The size is one past the last valid index, and the last line of this test checks that the
    // index before it still has an entry.
    EXPECT_EQ(TextPairAt(TEXT_TABLE_SIZE), nullptr);
    EXPECT_EQ(TextAt(TEXT_TABLE_SIZE), nullptr);
    EXPECT_EQ(TextOfPair(nullptr), nullptr);
    EXPECT_NE(TextPairAt(TEXT_TABLE_SIZE - 1), nullptr);
}

TEST(TextTable, RussianHookPicksTheRussianColumnInCp1251)
{
    EXPECT_EQ(TextLanguage(), TEXT_LANGUAGE_ENGLISH);
    EXPECT_STREQ(TextAt(0), "File saved");
    {
        // The inner block ends the object's life, so the last check of the test sees English
        // again.
        HostLanguage russian(1);
        EXPECT_EQ(TextLanguage(), TEXT_LANGUAGE_RUSSIAN);
        EXPECT_EQ(fromCp1251(TextAt(0)), QString::fromUtf8("Файл сохранен"));
        EXPECT_EQ(fromCp1251(TextAt(88)), QString::fromUtf8("Сохранить изменения?"));
        EXPECT_STREQ(TextAt(TEXT_DBMV), "dBmV");
    }
    {
        // Any non-zero answer means Russian, never an index past the two columns.
        HostLanguage odd(7);
        EXPECT_EQ(TextLanguage(), TEXT_LANGUAGE_RUSSIAN);
    }
    EXPECT_EQ(TextLanguage(), TEXT_LANGUAGE_ENGLISH);
}

TEST(TextTable, EveryWordedEntryHasARussianTextAndUnitNamesReadTheSame)
{
    // Entries whose two columns must be identical: 28, the empty text at 85, and the ranges 15 to
    // 21 and 34 to 65. Adding a table entry with equal texts means adding its index here; the
    // others must contain a Cyrillic letter.
    std::set<int> same = {28, 85};
    for (int i = 15; i <= 21; ++i)
        same.insert(i);
    for (int i = 34; i <= 65; ++i)
        same.insert(i);
    for (int i = 0; i < TEXT_TABLE_SIZE; ++i) {
        const tTextPair *pair = TextPairAt(i);
        ASSERT_NE(pair->text[0], nullptr) << i;
        ASSERT_NE(pair->text[1], nullptr) << i;
        if (same.count(i)) {
            EXPECT_STREQ(pair->text[1], pair->text[0]) << i;
        } else {
            EXPECT_TRUE(hasCyrillic(fromCp1251(pair->text[1]))) << i;
        }
    }
}

TEST(TextTable, LanguageNamesFollowTheReadersLanguage)
{
    // The argument chooses the language being named, while the hook chooses the language the name
    // is written in.
    EXPECT_STREQ(LanguageName(0), "English (USA)");
    EXPECT_STREQ(LanguageName(1), "Russian");
    EXPECT_EQ(LanguageName(2), nullptr);
    EXPECT_EQ(LanguageName(-1), nullptr);
    HostLanguage russian(1);
    EXPECT_EQ(fromCp1251(LanguageName(0)), QString::fromUtf8("Английский (США)"));
    EXPECT_EQ(fromCp1251(LanguageName(1)), QString::fromUtf8("Русский"));
}
