/*
 * Checks the UTF-16 printf helpers: the conversions they support, and how a text is cut when it
 * outgrows a caller's buffer, a heap line or a block of fixed length. Format prints into a stack
 * buffer and hands back UTF-8 for the table of cases, while the size tests call the helpers
 * directly. Sizes and results of WPrintf are in bytes, the limit of WBlockPrintf in characters.
 */
#include "text/wprintf.h"

#include "sys/si_memory.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

namespace {

// A length of -1 reads up to the null; a buffer filled to its end has none and needs its length
// given.
std::string Utf8(const char16_t *text, int length = -1)
{
    return QString::fromUtf16(text, length).toStdString();
}

template <typename... Args>
std::string Format(const char16_t *format, const Args &...args)
{
    char16_t buffer[256];
    const uint32_t written = WPrintf(buffer, sizeof buffer, format, args...);
    // A result equal to the size would mean a text that filled the buffer without a closing null.
    EXPECT_LT(written, sizeof buffer);
    return Utf8(buffer, static_cast<int>(written / 2));
}

struct tFormatCase
{
    const char *expected;
    std::string actual;
};

} // namespace

TEST(WPrintf, FormatsTheConversionsTheRenderersUse)
{
    const tFormatCase cases[] = {
        {"-5", Format(u"%d", -5)},
        {"-1", Format(u"%d", 0xFFFFFFFFu)},
        {"4294967295", Format(u"%u", 0xFFFFFFFFu)},
        {"ff", Format(u"%x", 255)},
        {"0x05", Format(u"0x%.2x", static_cast<uint8_t>(5))},
        {"0x001b", Format(u"0x%.4x", static_cast<uint16_t>(0x1B))},
        {"0x00000abc", Format(u"0x%08x", 0xABCu)},
        {"07:05", Format(u"%02d:%02d", 7, 5)},
        {"   42|42   |", Format(u"%5d|%-5d|", 42, 42)},
        {"AB", Format(u"%c%c", u'A', 0x42)},
        {"\xEF\xBD\x81", Format(u"%c", 0xFF41)},
        {"wide wide", Format(u"%ls %s", u"wide", u"wide")},
        {"(null)", Format(u"%ls", static_cast<const char16_t *>(nullptr))},
        {"1677.721200 Mbps", Format(u"%f Mbps", 4194303 * 400.0 / 1000000.0)},
        {"474.000000", Format(u"%.6f", 474.0)},
        {"0.000900", Format(u"%f", 0.0009)},
        {"-2.50", Format(u"%.2f", -2.5)},
        {"100%", Format(u"%d%%", 100)},
        {"descriptor_tag: 138 (0x8a) ", Format(u"descriptor_tag: %d (0x%x) ", 138, 138)},
        {"0 ", Format(u"%d %ls")},
        {"%q", Format(u"%q")},
    };
    // Missing arguments read as 0 or as empty text, while a null pointer that is passed prints
    // "(null)". An unknown conversion is copied as it stands.
    for (const tFormatCase &c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(WPrintf, TextThatDoesNotFitFillsTheBufferAndAnswersItsSize)
{
    char16_t buffer[5] = {u'x', u'x', u'x', u'x', u'x'};
    // Eight bytes hold four characters, so the fifth element serves as a guard.
    EXPECT_EQ(WPrintf(buffer, 8, u"abcdef"), 8u);
    EXPECT_EQ(Utf8(buffer, 4), "abcd");
    EXPECT_EQ(buffer[4], u'x'); // nothing beyond size / 2 characters

    EXPECT_EQ(WPrintf(buffer, 8, u"abcd"), 8u); // no room for the null
    EXPECT_EQ(WPrintf(buffer, 8, u"abc"), 6u);
    EXPECT_EQ(Utf8(buffer), "abc");
    EXPECT_EQ(WPrintf(nullptr, 8, u"abc"), 0u);
}

TEST(WHeapPrintf, CutsALineAtOneThousandTwentyFourCharacters)
{
    for (const uint32_t length : {1023u, 1024u, 1500u}) {
        const std::u16string text(length, u'z');
        char16_t *line = WHeapPrintf(u"%ls", text.c_str());
        ASSERT_NE(line, nullptr);
        // WTextLength stops at the null, so even the cut lines must be terminated.
        EXPECT_EQ(WTextLength(line), length < 1024 ? length : 1024u) << length;
        SiFree(line);
    }
}

TEST(WBlockPrintf, CutsTheTextToTheBlock)
{
    // "165:165" has seven characters, of which five are kept.
    char16_t *text = WBlockPrintf(5, u"%02d:%02d", 165, 165);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Utf8(text), "165:1");
    SiFree(text);
}
