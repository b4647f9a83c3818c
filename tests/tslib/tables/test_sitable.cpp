/*
 * Checks the parts that the section tables share: reading the common header, rendering its fields
 * as lines, stepping through a record's lines, and releasing them. Lines live in two parallel
 * arrays, texts and levels, with one count, and a 16-bit cursor remembers which line is read next.
 * Some calls hand out a new text that the caller must free, others lend one from the record; the
 * helpers Take and Utf8 stand for these two cases, and mixing them up would leak a text or free
 * one twice.
 */
#include "tables/sitable.h"

#include "sys/si_memory.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>

namespace {

// For texts the caller owns: converts, then gives the memory back with SiFree. A null becomes
// "<null>", so a comparison fails readably.
std::string Take(char16_t *text)
{
    if (!text)
        return "<null>";
    const std::string utf8 = QString::fromUtf16(text).toStdString();
    SiFree(text);
    return utf8;
}

// For texts that stay with the record: converts without freeing.
std::string Utf8(const char16_t *text)
{
    return text ? QString::fromUtf16(text).toStdString() : "<null>";
}

} // namespace

TEST(SiRenderSectionHeader, WritesEachFieldOfTheHeaderAtLevelZero)
{
    // PMT: table_id 0x02, syntax 1, '0' bit 0, reserved 3, section_length 0x00D.
    const uint32_t pmt = 0x02 | 0xB00Du << 8;
    // SDT: table_id 0x42, syntax 1, reserved_future_use 1, reserved 3, section_length 0x3FF.
    const uint32_t sdt = 0x42 | 0xF3FFu << 8;
    // The word holds the table_id in its low byte and the next two section bytes above it, the
    // first as the higher one: 0xB00D is syntax 1, a 0 bit, reserved 3 and length 13. The last two
    // rows sit on both sides of a border: the second flag is called "zero" at table_id 0x3F and
    // "reserved_future_use" from 0x40. Field 5 is one past the last.
    struct
    {
        uint32_t word;
        uint16_t field;
        const char *expected;
    } const cases[] = {
        {pmt, 0, "table_id: 2 (0x02)"},
        {pmt, 1, "section_syntax_indicator: 1"},
        {pmt, 2, "zero: 0"},
        {pmt, 3, "reserved: 3"},
        {pmt, 4, "section_length: 13"},
        {pmt, 5, "unkown"},
        {sdt, 0, "table_id: 66 (0x42)"},
        {sdt, 2, "reserved_future_use: 1"},
        {sdt, 4, "section_length: 1023"},
        {0x3F | 0x4000u << 8, 2, "zero: 1"},
        {0x40, 2, "reserved_future_use: 0"},
    };
    for (const auto &c : cases) {
        // Starts at a level no header line has, so the 0 checked below was written by the call.
        uint16_t level = 7;
        EXPECT_EQ(Take(SiRenderSectionHeader(c.word, c.field, &level)), c.expected) << c.field;
        EXPECT_EQ(level, 0);
    }
}

TEST(SiRenderTableIdLine, ReadsTheTableIdFromTheRecordsFirstByte)
{
    tSiTimeHead tdt = {0x70, 0x70B0050000000000ull};
    uint16_t level = 3;
    EXPECT_EQ(Take(SiRenderTableIdLine(&tdt, &level)), "table_id: 112 (0x70)");
    EXPECT_EQ(level, 0);
}

TEST(SiAppendSectionHeader, BeginsATableRenderingWithTheFiveHeaderLines)
{
    // Only the first eight bytes, though section_length claims 0x11 more after the third: reading
    // the header needs no more than these. 0xC3 is reserved 3, version 1 and current_next 1.
    const uint8_t section[] = {0x00, 0xB0, 0x11, 0x12, 0x34, 0xC3, 0x00, 0x00};
    tSiSectionHeader header;
    ASSERT_TRUE(SiReadSectionHeader(section, sizeof section, &header));
    EXPECT_EQ(header.tableIdExtension, 0x1234);
    EXPECT_EQ(SiSectionLength(header), 0x11);
    EXPECT_EQ(SiVersionNumber(header), 1);
    tSiTableLines lines = {{0, nullptr, nullptr}, 0};
    SiAppendSectionHeader(header, lines.text.lines, lines.text.levels, lines.text.count);
    const char *expected[] = {"table_id: 0 (0x00)", "section_syntax_indicator: 1", "zero: 0", "reserved: 3",
                              "section_length: 17"};
    ASSERT_EQ(lines.text.count, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Utf8(lines.text.lines[i]), expected[i]);
        EXPECT_EQ(lines.text.levels[i], 0);
    }
    SiTableLinesRelease(lines);
    EXPECT_EQ(lines.text.count, 0);
    EXPECT_EQ(lines.text.lines, nullptr);
}

TEST(SiReadSectionHeader, RefusesAShortSection)
{
    const uint8_t section[] = {0x42, 0xF0, 0x10, 0, 1, 0, 0};
    tSiSectionHeader header;
    // Filled beforehand to show that a refused read also clears the header. Seven bytes are one
    // short of what the test above passes.
    header.tableId = 0x99;
    EXPECT_FALSE(SiReadSectionHeader(section, sizeof section, &header));
    EXPECT_EQ(header.tableId, 0);
}

TEST(SiTableLinesNext, ReturnsTheLinesInOrderThenTheEmptyText)
{
    tSiTableLines lines = {{0, nullptr, nullptr}, 0};
    DescAppendLine(lines.text, 0, u"first");
    DescAppendLine(lines.text, 1, u"second");
    DescAppendLine(lines.text, 2, u"third");
    uint16_t level = 9;
    EXPECT_EQ(Utf8(SiTableLinesNext(lines, &level)), "first");
    EXPECT_EQ(level, 0);
    EXPECT_EQ(Utf8(SiTableLinesNext(lines, &level)), "second");
    EXPECT_EQ(level, 1);
    EXPECT_EQ(Utf8(SiTableLinesNext(lines, &level)), "third");
    EXPECT_EQ(level, 2);
    level = 9;
    EXPECT_EQ(Utf8(SiTableLinesNext(lines, &level)), "");
    EXPECT_EQ(level, 9); // left alone past the end
    // Three lines and one call past the end: the cursor moves on even when there is nothing left
    // to return.
    EXPECT_EQ(lines.cursor, 4);

    lines.cursor = 0xFFFF; // the cursor wraps in 16 bits
    EXPECT_EQ(Utf8(SiTableLinesNext(lines, &level)), "");
    EXPECT_EQ(lines.cursor, 0);
    EXPECT_EQ(Utf8(SiTableLinesNext(lines, &level)), "first");
    SiTableLinesRelease(lines);
}

TEST(SiTableLine, AnswersNullForATableItDoesNotHold)
{
    // One byte only: nothing past the table_id may be read.
    uint8_t *record = static_cast<uint8_t *>(SiAlloc(1));
    // SiTableFree is given this one-byte record as well, and it releases only what a record holds;
    // the block itself goes back through SiFree.
    record[0] = 0x10;
    uint16_t level = 5;
    EXPECT_EQ(SiTableLine(record, &level), nullptr);
    EXPECT_EQ(level, 5);
    SiTableFree(record);
    SiFree(record);
    EXPECT_EQ(SiTableLine(nullptr, &level), nullptr);
}

TEST(SiReleaseLines, FreesWhateverArraysAreThere)
{
    SiReleaseLines(nullptr, nullptr, 4); // nothing to do

    tTextLines text = {0, nullptr, nullptr};
    DescAppendLine(text, 0, u"a");
    DescAppendLine(text, 0, u"b");
    uint16_t *levels = text.levels;
    // With null for the levels only the texts are freed, so the saved pointer can still be read on
    // the next line. The final call then frees the levels, with a count of 0 because there are no
    // texts to walk.
    SiReleaseLines(text.lines, nullptr, text.count); // the lines go, the levels stay
    EXPECT_EQ(levels[1], 0);
    SiReleaseLines(nullptr, levels, 0);
}
