/*
 * Checks the DVB field helpers: byte order fixes on raw records, decoding of text bytes by their
 * leading table selector, BCD and MJD times, and the texts for descriptor codes, numbers and
 * genres. Inputs go in as literal bytes or integers, and most results come back as heap UTF-16
 * that Take turns into UTF-8 and frees, so one expectation covers both the value and the release.
 * DvbTextOf adds an exactly sized input block in front of that path. Tests whose output could
 * depend on the host's zone or locale run in the DvbTimeTexts fixture, which pins both before the
 * test body and puts the zone back afterwards.
 */
#include "text/dvbfield.h"

#include "sys/si_memory.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Takes a heap text of the helpers, frees it and answers it as UTF-8 ("<null>" for null).
std::string Take(char16_t *text)
{
    // Null gets a text of its own, so a failed call cannot pass for an empty text or for the "?"
    // that the decoders answer.
    if (!text)
        return "<null>";
    // The conversion reads up to the first null character, so a text with embedded zeros must be
    // compared unit by unit instead of through here.
    const std::string utf8 = QString::fromUtf16(text).toStdString();
    SiFree(text);
    return utf8;
}

std::string DvbTextOf(const std::vector<uint8_t> &bytes)
{
    // A block of exactly the field's size, so a read past it shows under the address sanitizer.
    uint8_t *copy = static_cast<uint8_t *>(SiAlloc(static_cast<uint32_t>(bytes.size())));
    SiMemCopy(copy, bytes.data(), static_cast<uint32_t>(bytes.size()));
    const std::string text = Take(DvbText(copy, static_cast<uint16_t>(bytes.size())));
    // The input block and the decoded text are separate allocations. Take has already released the
    // text, so only the input is left to free.
    SiFree(copy);
    return text;
}

// Pins the time texts: UTC and the C locale.
class DvbTimeTexts : public ::testing::Test
{
protected:
    // The old zone is saved before it is overwritten. It is copied into a string because the
    // pointer from getenv may no longer hold the old value once setenv has run.
    void SetUp() override
    {
        const char *zone = std::getenv("TZ");
        // Kept apart from the text, because an unset TZ and an empty one are different states and
        // must be restored differently.
        m_hadZone = zone != nullptr;
        if (zone)
            m_zone = zone;
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the changed TZ; setting the variable alone need not reach
        // its zone data.
        tzset();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override
    {
        if (m_hadZone)
            setenv("TZ", m_zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_hadZone = false;
    std::string m_zone;
};

} // namespace

TEST(FixByteOrder, ReversesTheListedFieldsOfWidthTwoFourAndEight)
{
    uint8_t record[20];
    for (uint8_t i = 0; i < sizeof record; ++i)
        record[i] = i;
    // Each entry is a width and an offset. {2, 0} swaps bytes 0 and 1, {4, 2} turns 2 3 4 5 into 5
    // 4 3 2, and {8, 10} reverses bytes 10 to 17. Widths 1 and 3 change nothing, and a negative
    // offset skips just its own entry, since {8, 10} after it still works. Width 0 ends the list,
    // so {2, 18} is not reached and bytes 18 and 19 keep their order.
    const tByteOrderField layout[] = {{2, 0}, {4, 2}, {1, 6}, {3, 7}, {2, -1}, {8, 10}, {0, 0}, {2, 18}};
    FixByteOrder(record, layout);
    const uint8_t expected[20] = {1, 0, 5, 4, 3, 2, 6, 7, 8, 9, 17, 16, 15, 14, 13, 12, 11, 10, 18, 19};
    EXPECT_EQ(std::vector<uint8_t>(record, record + 20), std::vector<uint8_t>(expected, expected + 20));
}

TEST(FixByteOrder, SingleWidthListsEndAtTheFirstNegativeOffset)
{
    uint8_t record[16];
    for (uint8_t i = 0; i < sizeof record; ++i)
        record[i] = i;
    // Here a negative offset is the end mark, unlike in the mixed-width layout. The 2 after it is
    // never applied, so bytes 2 and 3 stay as they are.
    const int32_t offsets16[] = {0, -1, 2};
    const int32_t offsets32[] = {4, -1};
    const int32_t offsets64[] = {8, -1};
    FixByteOrder16(record, offsets16);
    FixByteOrder32(record, offsets32);
    FixByteOrder64(record, offsets64);
    const uint8_t expected[16] = {1, 0, 2, 3, 7, 6, 5, 4, 15, 14, 13, 12, 11, 10, 9, 8};
    EXPECT_EQ(std::vector<uint8_t>(record, record + 16), std::vector<uint8_t>(expected, expected + 16));
}

TEST(DvbText, FirstBytesSelectTheCharacterTable)
{
    struct
    {
        std::vector<uint8_t> bytes;
        const char *expected;
    } const cases[] = {
        {{}, ""},
        {{'A', 'B', 'C'}, "ABC"},                     // default table, the first byte included
        {{0x00}, ""},                                 // a lone zero byte
        {{0x00, 'A'}, "?"},                           // zero byte and more
        {{0x08, 'A'}, "?"},                           // selection without a table
        {{0x0C, 'A'}, "?"},                           //
        {{0x16, 'A'}, "?"},                           //
        {{0x1F, 'A'}, "?"},                           //
        {{0x15}, ""},                                 // UTF-8, no characters
        {{0x15, 0xC3, 0xA9, 't', 0xC3, 0xA9}, "été"}, // UTF-8
        {{0x01, 0xB0, 0xD0}, "Аа"},                   // ISO 8859-5
        {{0x07, 0xA1}, "ก"},                          // ISO 8859-11
        {{0x0B, 0xA4}, "€"},                          // ISO 8859-15
        {{0x11, 0x04, 0x10, 0x00, 0x41}, "АA"},       // ISO 10646, two bytes a character
        {{0x11, 0x04}, ""},                           // an odd last byte is dropped
        {{0x12, 0xB0, 0xA1}, "?"},                    // KSX 1001: no codec here
        {{0x13, 0xB0, 0xA1}, "啊"},                   // GB 2312
        {{0x14, 0xA4, 0x40}, "一"},                   // Big-5
        {{0x10, 0x00, 0x02}, ""},                     // three-byte selection alone
        {{0x10, 0x00}, "?"},                          // selection cut short
        {{0x10}, "?"},                                //
        {{0x10, 0x00, 0x02, 0xA1}, "Ą"},              // ISO 8859-2
        {{0x10, 0x00, 0x0D, 0xFF}, "’"},              // 0x0D selects ISO 8859-13
        {{0x10, 0x00, 0x0F, 0xA4}, "€"},              // 0x0F selects ISO 8859-15
        {{0x10, 0x00, 0x0C, 'A'}, "?"},               // 0x0C has no table
        {{0x10, 0x00, 0x00, 'A'}, "?"},               //
        {{0x10, 0x00, 0x10, 'A'}, "?"},               //
        {{0x10, 0x01, 0x02, 'A'}, "?"},               // the second byte must be zero
    };
    // The selector is consumed and never shows up in the text. Two-byte characters are read high
    // byte first: 0x04 0x10 gives U+0410 and 0x00 0x41 gives U+0041. A usable selector with
    // nothing after it gives an empty text, while an unusable or incomplete one gives "?".
    for (const auto &c : cases)
        EXPECT_EQ(DvbTextOf(c.bytes), c.expected) << ::testing::PrintToString(c.bytes);
    // A null pointer with a length is answered with "?", whereas the empty field in the table
    // above gives an empty text.
    EXPECT_EQ(Take(DvbText(nullptr, 3)), "?");
}

TEST(DvbText, DefaultTableIsIso6937WithItsDiacritics)
{
    struct
    {
        std::vector<uint8_t> bytes;
        const char *expected;
    } const cases[] = {
        {{'C', 'a', 'f', 0xC2, 'e'}, "Café"},
        {{0xC8, 'u', 'b', 'e', 'r'}, "über"}, // a diacritic first byte is text too
        {{0xCF, 'S', 0xCF, 'c'}, "Šč"},
        {{0xCB, 'c', 0xCE, 'a', 0xCD, 'o'}, "çąő"},
        {{0xC3, 'q'}, "q\xCC\x82"}, // no precomposed letter: letter and mark
        {{'a', 0xC2}, "a´"},        // a diacritic at the end stands alone
        {{0xC1, ' ', 'x'}, "`x"},   // a diacritic and a space
        {{0xA4, 0xA8, 0xA9, 0xAA}, "€¤‘“"},
        {{0xD0, 0xD4, 0xDC}, "―™⅛"},
        {{0xE0, 0xE9, 0xEA, 0xFB}, "\u2126ØŒß"},
        {{'e', 0xFF}, "e\xC2\xAD"}, // the last table entry, soft hyphen
        {{'A', 0x8A, 'B'},
         "A\xC2\x8A"
         "B"}, // control codes pass as they stand
    };
    // A diacritic byte comes before its letter, so 0xC2 'e' becomes the single character é. Where
    // Unicode has no combined letter the order turns round: 0xC3 'q' gives q followed by the
    // combining mark U+0302. The expected text around 0x8A is split into two literals because a B
    // straight after the hex escape would be read as part of it.
    for (const auto &c : cases)
        EXPECT_EQ(DvbTextOf(c.bytes), c.expected) << ::testing::PrintToString(c.bytes);
    // The ohm sign stays itself, not the Greek letter it normalises to.
    const uint8_t ohm[] = {0xE0};
    // Looks at the code unit itself: U+2126 and the Greek omega U+03A9 can look the same when
    // printed, but they are different characters.
    char16_t *text = DvbText(ohm, 1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[0], char16_t(0x2126));
    SiFree(text);
}

TEST(DvbLatin1Text, ReadsTheBytesAsLatin1OrAnswersAQuestionMark)
{
    const uint8_t bytes[] = {0x10, 'e', 0xE9};
    // 0x10 is an ordinary character here, although DvbText would take it as the start of a
    // three-byte selector. The literal is split so that the e does not extend the hex escape.
    EXPECT_EQ(Take(DvbLatin1Text(bytes, 3)), "\x10"
                                             "eé");
    // Zero length gives "?" here, while DvbText gives an empty text for an empty field.
    EXPECT_EQ(Take(DvbLatin1Text(bytes, 0)), "?");
    EXPECT_EQ(Take(DvbLatin1Text(nullptr, 3)), "?");
}

TEST(CodecToWide, KeepsEmbeddedZeroBytesAndRefusesTablesWithoutACodec)
{
    const uint8_t bytes[] = {'A', 0x00, 'B'};
    // Read unit by unit, as Take would stop at the zero in the middle. The result holds the three
    // characters plus a closing null at index 3, which the length passed in does not count.
    char16_t *text = CodecToWide(bytes, DVB_TABLE_ISO8859_1, 3);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[0], u'A');
    EXPECT_EQ(text[1], u'\0');
    EXPECT_EQ(text[2], u'B');
    EXPECT_EQ(text[3], u'\0');
    SiFree(text);
    // Without a codec the answer is null and not "?". DvbText shows "?" for the KSX 1001 selector,
    // so a direct caller has to check for null itself.
    EXPECT_EQ(CodecToWide(bytes, DVB_TABLE_KSX1001, 3), nullptr);
    EXPECT_EQ(CodecToWide(bytes, DVB_TABLE_NONE, 3), nullptr);
}

TEST(DvbBcdTimes, ReadEachPairAsTensAndUnitsAndCutTheText)
{
    // Each byte is a tens digit and a units digit, the hour in the highest byte. Digits above 9
    // are not rejected: 0xA0 reads as 10 * 10 + 0 = 100, and "100:00:00" is cut to eight
    // characters. In the shorter form 0xFF reads as 15 * 10 + 15 = 165, and "165:165" is cut to
    // five.
    EXPECT_EQ(Take(DvbBcdHmsText(0x124500)), "12:45:00");
    EXPECT_EQ(Take(DvbBcdHmsText(0x015959)), "01:59:59");
    EXPECT_EQ(Take(DvbBcdHmsText(0xFF124500)), "12:45:00"); // bits above 23 ignored
    EXPECT_EQ(Take(DvbBcdHmsText(0xA00000)), "100:00:0");   // digits above 9 at their value, cut
    EXPECT_EQ(Take(DvbBcdHmText(0x0930)), "09:30");
    EXPECT_EQ(Take(DvbBcdHmText(0xFFFF)), "165:1");
}

TEST_F(DvbTimeTexts, UtcFieldGivesTheAnnexCDateAndTheLocaleTexts)
{
    // C locale: short date "d MMM yyyy", long time "HH:mm:ss" (its zone token left out).
    EXPECT_EQ(Take(DvbUtcText(0xC079124500ull)), "13 Oct 1993 12:45:00 UTC");
    // The upper 16 of the 40 bits count days as a Modified Julian Date and the lower 24 hold the
    // BCD time. 0xC958 is 51544, which is 1 January 2000.
    EXPECT_EQ(Take(DvbUtcText(0xC958000000ull)), "1 Jan 2000 00:00:00 UTC");
    EXPECT_EQ(Take(DvbUtcText(0xEA60235959ull)), "25 Feb 2023 23:59:59 UTC");
    EXPECT_EQ(Take(DvbUtcText(0x3AE7000000ull)), "1 Mar 1900 00:00:00 UTC");
    // The largest day count the 16 bits can hold, 65535.
    EXPECT_EQ(Take(DvbUtcText(0xFFFF000000ull)), "22 Apr 2038 00:00:00 UTC");
    EXPECT_EQ(Take(DvbUtcText(0xFFC079124500ull)), "13 Oct 1993 12:45:00 UTC"); // bits above 39
}

TEST_F(DvbTimeTexts, UtcTextNamesNoZoneOfTheHost)
{
    // The time is UTC whatever the host's zone; the long time format's zone token is left out.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    // Under this rule 13 October still falls in summer time, two hours ahead of UTC, so a
    // conversion to local time would show 14:45:00.
    tzset();
    EXPECT_EQ(Take(DvbUtcText(0xC079124500ull)), "13 Oct 1993 12:45:00 UTC");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::string german = Take(DvbUtcText(0xC079124500ull));
    QLocale::setDefault(QLocale::c());
    // Only the last 13 characters are compared: a space, eight for the time, another space and
    // three for UTC. This leaves the wording of the German date open.
    EXPECT_EQ(german.substr(german.size() - 13), " 12:45:00 UTC");
    // Covers both zone names set above, CET and CEST.
    EXPECT_EQ(german.find("CE"), std::string::npos);
}

// The two separators are written even when the parts around them are empty, which is why two
// spaces stand before UTC.
TEST_F(DvbTimeTexts, UtcTextOfAnImpossibleFieldKeepsItsShape)
{
    // MJD 0 gives no valid date and BCD 0xAA no valid time: both parts stay empty.
    EXPECT_EQ(Take(DvbUtcText(0x0000AAAAAAull)), "  UTC");
}

TEST_F(DvbTimeTexts, LocaleTextsAreCopiedOnlyWhenTextAndNullFit)
{
    // The sizes passed below are in bytes, not characters. The 16 characters here are 32 bytes,
    // while the date needs 11 characters and a null, 12 * 2 = 24.
    char16_t buffer[16];
    for (char16_t &c : buffer)
        c = u'x';
    const tDvbDate date = {1993, 10, 13};
    EXPECT_FALSE(DvbLocaleDateText(date, buffer, 22)); // "13 Oct 1993" and its null need 24 bytes
    // A refused call leaves the buffer untouched, so the fill character must still be there.
    EXPECT_EQ(buffer[0], u'x');
    EXPECT_TRUE(DvbLocaleDateText(date, buffer, 24));
    EXPECT_EQ(QString::fromUtf16(buffer).toStdString(), "13 Oct 1993");

    const tDvbTime time = {7, 5, 9};
    EXPECT_TRUE(DvbLocaleTimeText(time, buffer, sizeof buffer));
    EXPECT_EQ(QString::fromUtf16(buffer).toStdString(), "07:05:09");
    // Month 13 gives an empty text, which still fits: the call answers true and writes just the
    // null. True therefore does not mean that the date was valid.
    const tDvbDate invalid = {1993, 13, 1};
    EXPECT_TRUE(DvbLocaleDateText(invalid, buffer, sizeof buffer));
    EXPECT_EQ(buffer[0], u'\0');
}

TEST(DescCodeTexts, WriteThreeCharacters)
{
    // The highest of the three bytes comes first: 0x65, 0x6E, 0x67 are e, n, g.
    EXPECT_EQ(Take(DescCodeText(0x656E67)), "eng");
    EXPECT_EQ(Take(DescCodeText(0xFF444555)), "DEU"); // bits above 23 ignored
    EXPECT_EQ(Take(DescCodeText(0x4AE94B)), "JéK");   // a byte is the character of its number
    const uint8_t bytes[] = {'d', 'e', 0xE9};
    // The byte form differs from the integer form above 0x7F. 0xE9 becomes 0xFF00 + 0xE9 = U+FFE9
    // here, but é in DescCodeText.
    EXPECT_EQ(Take(DescCodeBytesText(bytes)), "de\xEF\xBF\xA9"); // above 0x7F: 0xFF00 + byte
}

TEST(DescBcdNumbers, WriteTheDigitsWithThePointAfterTheGivenDigit)
{
    struct
    {
        uint32_t bcd;
        int8_t point;
        const char *expected;
    } const cases[] = {
        {0x01175000, 2, "11.75000"},  {0x03120000, 3, "312.0000"},
        {0x00000800, 2, "0.00800"},   {0, 3, "0.00000"},
        {0, -1, "0.00000"},           {0x01234567, 0, "0.1234567"},
        {0x12345678, 7, "12345678."}, {0x00012345, 8, "12345"},
        {0x00012345, -1, "00012345"}, {0x0A000000, 1, "10.000000"},
    };
    // The point follows the digit with the given index, counted from 0, and leading zeros are then
    // dropped down to one digit before the point: 0x01175000 with 2 is 011.75000, then 11.75000.
    // With 8 the point falls outside the eight digits and is left out, and -1 also keeps the
    // zeros. A value of 0 gives "0.00000" whatever the point, and a digit above 9 is written as
    // its number, so A becomes 10.
    for (const auto &c : cases)
        EXPECT_EQ(Take(DescBcdFrequencyText(c.bcd, c.point)), c.expected) << std::hex << c.bcd;

    // Seven digits with the point fixed after the third: 027.5000 loses its leading zero. The
    // eighth digit is masked off, so 0xF0000000 counts as zero.
    EXPECT_EQ(Take(DescBcdSymbolRateText(0x0275000)), "27.5000");
    EXPECT_EQ(Take(DescBcdSymbolRateText(0x1275000)), "127.5000");
    EXPECT_EQ(Take(DescBcdSymbolRateText(0x0002000)), "0.2000");
    EXPECT_EQ(Take(DescBcdSymbolRateText(0)), "0.0000");
    EXPECT_EQ(Take(DescBcdSymbolRateText(0xF0000000)), "0.0000"); // only bits 27-0 count
}

TEST(DescComponentTypeText, NamesTheStreamContentAndComponentType)
{
    struct
    {
        uint8_t content;
        uint8_t type;
        const char *expected;
    } const cases[] = {
        {0x01, 0x03, " MPEG-2 video, 16:9 aspect ratio without pan vectors, 25 Hz"},
        {0x01, 0x10, " MPEG-2 high definition video, > 16:9 aspect ratio, 30 Hz"},
        {0x01, 0x11, " Reserved for future use"},
        {0x02, 0x03, " MPEG-1 Layer 2 audio, stereo (2 channel)"},
        {0x02, 0x47,
         " MPEG-1 Layer 2 audio, receiver mix audio description as per annex E of TS 101 154 [9]"},
        {0x02, 0x80, " Reserved for future use"},
        {0x02, 0xB0, " user defined"},
        {0x02, 0xFE, " user defined"},
        {0x02, 0xFF, " Reserved for future use"},
        {0x03, 0x00, " Reserved for future use"},
        {0x03, 0x24, " DVB subtitles (for the hard of hearing) for display on a high definition monitor"},
        {0x04, 0x7F, " reserved for AC-3 audio modes"},
        {0x04, 0x80, " reserved for enhanced AC-3 audio modes"},
        {0x05, 0x02, " Reserved for future use"},
        {0x05, 0x0B, " H.264/AVC high definition video, 16:9 aspect ratio, 25 Hz"},
        {0x06, 0x4A, " HE-AAC v2 broadcaster mix audio description for the visually impaired"},
        {0x07, 0x00, " reserved for DTS audio modes (refer to annex G)"},
        {0x07, 0x80, " Reserved for future use"},
        {0x08, 0x00, " Reserved for future use"},
        {0x08, 0x01, " DVB SRM data [48]"},
        {0x08, 0xFF, " reserved for DVB CPCM modes [46] to [i.4]"},
        {0x00, 0x01, " Reserved for future use"},
        {0x0B, 0x01, " Reserved for future use"},
        {0x0C, 0x01, " user defined"},
        {0x0F, 0xFF, " user defined"},
    };
    // Many pairs sit on either side of a range border: for content 0x02, type 0xFE is user defined
    // and 0xFF reserved, and content 0x0B is reserved where 0x0C is user defined. The texts begin
    // with a space, which is part of the result. The casts to int make a failure print numbers
    // instead of raw characters.
    for (const auto &c : cases)
        EXPECT_EQ(Take(DescComponentTypeText(c.content, c.type)), c.expected)
            << int(c.content) << "/" << int(c.type);
}

TEST(DescContentGenreText, NamesTheGenreOfBothNibbles)
{
    struct
    {
        uint8_t level1;
        uint8_t level2;
        const char *expected;
    } const cases[] = {
        {0x0, 0x5, " undefined content"},
        {0x1, 0x8, " adult movie/drama"},
        {0x1, 0x9, " Reserved for future use"},
        {0x3, 0x0, " show/game show (general)"},
        {0x3, 0x1, " game show/quiz/contest"},
        {0x3, 0xF, " user defined"},
        {0x4, 0xB, " martial sports"},
        {0x4, 0xC, " Reserved for future use"},
        {0x5, 0x0, " children's/youth programmes (general)"},
        {0x7, 0xB, " fashion"},
        {0xA, 0x7, " gardening"},
        {0xB, 0x3, " live broadcast"},
        {0xB, 0x4, " Reserved for future use"},
        {0xC, 0x0, " Reserved for future use"},
        {0xE, 0xF, " Reserved for future use"},
        {0xF, 0x3, " user defined"},
    };
    // The first nibble can settle the text alone: 0xE with 0xF is reserved, although 0xF as second
    // nibble under genre 0x3 is user defined. Second nibble 0 names the genre in general.
    for (const auto &c : cases)
        EXPECT_EQ(Take(DescContentGenreText(c.level1, c.level2)), c.expected)
            << int(c.level1) << "/" << int(c.level2);
}
