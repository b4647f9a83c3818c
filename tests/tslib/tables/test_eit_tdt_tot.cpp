/*
 * Runs the EIT, TDT and TOT table code on hand-built sections and compares the parsed fields,
 * rendered text lines and copies with expected values. Section bytes go through a parser that
 * returns a record and a status; a render call then fills the record's line list, which is read
 * back as text with an indent level. Records are released explicitly, and a copied record is
 * released apart from its source. The fixture holds the time zone and locale still while text is
 * compared. The closing random test checks no text and runs without the fixture.
 */
#include "tables/eit_tdt_tot.h"

#include "section_builder.h"
#include "sys/si_memory.h"
#include "tables/sitable.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

using namespace SectionBuilder;

namespace {

// The time texts depend on the zone and the locale: both pinned to UTC and C.
class SiTimeTables : public ::testing::Test
{
protected:
    // Saving has to come before setenv, because the old values are gone once it runs. tzset then
    // makes the C library take up the new TZ, which changing the environment alone does not
    // guarantee.
    void SetUp() override
    {
        Save("TZ", m_zone, m_hadZone);
        Save("LANG", m_lang, m_hadLang);
        setenv("TZ", "UTC", 1);
        setenv("LANG", "C", 1);
        tzset();
        QLocale::setDefault(QLocale::c());
    }
    // The second tzset matters as much as the one in SetUp: without it the C library could go on
    // using UTC after TZ has its old value back.
    void TearDown() override
    {
        Restore("TZ", m_zone, m_hadZone);
        Restore("LANG", m_lang, m_hadLang);
        tzset();
    }

private:
    // The value is copied into a string because the pointer from getenv may stop being valid after
    // a later setenv. The flag keeps an unset variable apart from one set to empty text, and the
    // null test is needed since a string cannot be built from a null pointer.
    static void Save(const char *name, std::string &value, bool &had)
    {
        const char *current = std::getenv(name);
        had = current != nullptr;
        if (current)
            value = current;
    }
    // A variable that was absent is removed again rather than set to empty text, since an empty TZ
    // is not the same as no TZ.
    static void Restore(const char *name, const std::string &value, bool had)
    {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }
    std::string m_zone, m_lang;
    bool m_hadZone = false, m_hadLang = false;
};

} // namespace

// Follows one section through parse, render, line walk and release. The two events differ on
// purpose: the first carries a descriptor, the second has an empty loop and so gets no
// "Descriptors" line at all.
TEST_F(SiTimeTables, EitRendersHeaderFieldsEventsAndDescriptorsAtTheirLevels)
{
    // These events give the section_length of 44 expected below: 11 bytes of fixed fields after
    // the length, 12 + 5 for the first event with its descriptor, 12 for the second, and 4 for the
    // CRC_32.
    const tBytes events =
        Append2(Event(0x0101, 0xC079, 0x124500, 0x013000, 4, 1, 5, Descriptor(0x4D, {'e', 'n', 'g'})),
                Event(0x0202, 0xC958, 0x000000, 0x004530, 7, 0, 0, {}));
    const tBytes bytes = LongSection(0x4E, 0x1234, 5, 0, 1, EitBody(events));
    tHeapSection section(bytes);
    // Starts at a value other than the expected result, so the check also shows that the parser
    // wrote the status.
    uint8_t status = 9;
    tSiEit eit = SiEitParse(section.data, section.size, &status);
    EXPECT_EQ(status, SI_PARSE_OK);
    // An assertion rather than an expectation, because the next lines index the events and must
    // not run if the count is wrong.
    ASSERT_EQ(eit.eventCount, 2);
    // Start and duration share one 64-bit field: 16 bits of date (0xC079), 24 bits of BCD start
    // time (12:45:00) and 24 bits of BCD duration (01:30:00), from the top down.
    EXPECT_EQ(eit.events[0].timeField, 0xC079124500013000ull);
    EXPECT_EQ(eit.crc32, SectionCrc(bytes));

    SiEitRender(&eit);
    // The level is the nesting depth: 0 for section fields, 1 for an event's heading, 2 for its
    // fields, 3 for a descriptor's name and 4 for the descriptor's fields. The CRC line returns to
    // level 0 after the last event.
    const std::vector<tLevelLine> expected = {
        {0, "table_id: 78 (0x4e)"},
        {0, "section_syntax_indicator: 1"},
        {0, "reserved_future_use: 1"},
        {0, "reserved: 3"},
        {0, "section_length: 44"},
        {0, "service_id: 4660 (0x1234)"},
        {0, "reserved: 3"},
        {0, "version_number: 5"},
        {0, "current_next_indicator: 1"},
        {0, "section_number: 0"},
        {0, "last_section_number: 1"},
        {0, "transport_stream_id: 1 (0x0001)"},
        {0, "original_network_id: 2 (0x0002)"},
        {0, "segment_last_section_number: 1"},
        {0, "last_table_id: 78 (0x4e)"},
        {0, "Events: 2"},
        {1, "Event: 257 (0x0101)"},
        {2, "event_id: 257 (0x0101)"},
        {2, "start_time: 13 Oct 1993 12:45:00 UTC "},
        {2, "duration: 01:30:00"},
        {2, "running_status: 4 (running)"},
        {2, "free_CA_mode: 1"},
        {2, "descriptors_loop_length: 5"},
        {2, "Descriptors: 1"},
        {3, "short_event_descriptor"},
        {4, "descriptor_tag: 77 (0x4d) "},
        {4, "descriptor_length: 3"},
        {4, "ISO_639_language_code: eng"},
        {4, "event_name_length: 0"},
        {4, "event_name_char: "},
        {4, "text_length: 0"},
        {4, "text_char: "},
        {1, "Event: 514 (0x0202)"},
        {2, "event_id: 514 (0x0202)"},
        {2, "start_time: 1 Jan 2000 00:00:00 UTC "},
        {2, "duration: 00:45:30"},
        {2, "running_status: 7 (reserved for future use)"},
        {2, "free_CA_mode: 0"},
        {2, "descriptors_loop_length: 0"},
        {0, CrcLine(bytes)},
    };
    EXPECT_EQ(LevelLines(eit), expected);

    // The same lines come out through the walk by table_id.
    uint16_t level = 99;
    // Reading all lines through LevelLines has not moved the record's own read position, so this
    // first call still yields the first line. The preset level of 99 shows that the call writes
    // it.
    EXPECT_EQ(Utf8(SiTableLine(&eit, &level)), "table_id: 78 (0x4e)");
    EXPECT_EQ(level, 0);
    // Release clears the event pointer and the line count but not the header, so section_length
    // can still be read afterwards.
    SiTableFree(&eit);
    EXPECT_EQ(eit.events, nullptr);
    EXPECT_EQ(eit.lines.text.count, 0);
    EXPECT_EQ(SiSectionLength(eit.header), 44); // the header stays
}

TEST_F(SiTimeTables, EitWithoutEventsRendersHeaderCountAndCrc)
{
    const tBytes bytes = LongSection(0x50, 7, 0, 0, 0, EitBody({}));
    tHeapSection section(bytes);
    uint8_t status = 9;
    tSiEit eit = SiEitParse(section.data, section.size, &status);
    EXPECT_EQ(status, SI_PARSE_OK);
    // The smallest EIT length: 5 bytes from service_id to last_section_number, 6 more up to
    // last_table_id, and 4 for the CRC_32.
    EXPECT_EQ(SiSectionLength(eit.header), 15);
    SiEitRender(&eit);
    const std::vector<tLevelLine> lines = LevelLines(eit);
    // 15 header lines, the event count and the CRC line. The assertion guards the fixed indexes 15
    // and 16 below.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[15].text, "Events: 0");
    EXPECT_EQ(lines[16].text, CrcLine(bytes));
    SiEitFree(&eit);
}

// Covers both sides of the boundary at the CRC_32: an event that ends exactly there is complete,
// while a loop that claims more bytes is shortened to what lies before it.
TEST_F(SiTimeTables, EitKeepsEveryEventUpToTheCrcAndCutsALoopThatRunsIntoIt)
{
    // The last event's fixed part ends right at the CRC_32, with an empty loop: it is kept.
    {
        const tBytes events =
            Append2(Event(1, 0xC079, 0, 0, 1, 0, 0, {}), Event(2, 0xC079, 0, 0, 1, 0, 0, {}));
        tHeapSection section(LongSection(0x4F, 1, 0, 0, 0, EitBody(events)));
        // The status argument is optional: null is passed where only the record matters.
        tSiEit eit = SiEitParse(section.data, section.size, nullptr);
        ASSERT_EQ(eit.eventCount, 2);
        EXPECT_EQ(eit.events[1].eventId, 2);
        SiEitFree(&eit);
    }
    // A loop length of 40 where only one 3-byte descriptor lies before the CRC_32: the descriptor's
    // declared 30 bytes are filled with zeros, never with the CRC_32 or bytes past the section.
    {
        const tBytes loop = {0x4D, 30, 'a', 'b', 'c'};
        tHeapSection section(LongSection(0x4E, 1, 0, 0, 0, EitBody(Event(9, 0xC079, 0, 0, 4, 0, 40, loop))));
        uint8_t status = 9;
        tSiEit eit = SiEitParse(section.data, section.size, &status);
        EXPECT_EQ(status, SI_PARSE_OK);
        ASSERT_EQ(eit.eventCount, 1);
        ASSERT_EQ(eit.events[0].descriptorCount, 1);
        const tDescRecord &record = eit.events[0].descriptors[0];
        EXPECT_EQ(record.length, 30);
        EXPECT_EQ(tBytes(record.data, record.data + 4), (tBytes{'a', 'b', 'c', 0}));
        // Of the 30 declared bytes 3 are present, so the remaining 27 must be zero. The record
        // keeps the declared length, which means its data buffer has to be that long too.
        EXPECT_EQ(tBytes(record.data + 3, record.data + 30), tBytes(27, 0));
        SiEitRender(&eit);
        SiEitFree(&eit);
    }
}

// The collected size may exceed the declared section by at most one byte. The good section is 30
// bytes with a section_length of 27, so 30 and 31 are accepted while 29 and 32 are refused.
TEST_F(SiTimeTables, EitIsRefusedUnlessItsLengthsAgree)
{
    const tBytes good = LongSection(0x4E, 0x1234, 1, 0, 0, EitBody(Event(1, 0xC079, 0, 0, 4, 0, 0, {})));
    tBytes padded = good;
    padded.push_back(0xFF);
    tBytes tooLong = padded;
    tooLong.push_back(0xFF);
    // section_length 11: a complete section of 14 bytes, too short for the EIT's fixed part and CRC.
    tBytes shortLength(good.begin(), good.begin() + 14);
    // Setting the low length byte is enough because the high bits are already zero. 3 + 11 matches
    // the 14 bytes, so this case is refused for its content being short of the minimum 15, not for
    // a size mismatch.
    shortLength[2] = 11;
    tBytes foreign = good;
    foreign[0] = 0x42;
    struct
    {
        const char *name;
        tBytes bytes;
        uint32_t collected;
        uint8_t status;
        // The table_id expected in the returned record, not the one in the input: the foreign
        // section starts with 0x42, yet its refused record reports 0x4E.
        uint8_t tableId;
    } const cases[] = {
        {"exact", good, static_cast<uint32_t>(good.size()), SI_PARSE_OK, 0x4E},
        {"one byte more", padded, static_cast<uint32_t>(padded.size()), SI_PARSE_OK, 0x4E},
        {"two bytes more", tooLong, static_cast<uint32_t>(tooLong.size()), SI_PARSE_REFUSED, 0x4E},
        {"one byte less", good, static_cast<uint32_t>(good.size() - 1), SI_PARSE_REFUSED, 0x4E},
        {"13 bytes", good, 13, SI_PARSE_REFUSED, 0x4E},
        {"section_length 11", shortLength, 14, SI_PARSE_REFUSED, 0x4E},
        {"foreign table_id", foreign, static_cast<uint32_t>(foreign.size()), SI_PARSE_REFUSED, 0x4E},
        {"nothing", good, 0, SI_PARSE_REFUSED, 0x4E},
    };
    for (const auto &c : cases) {
        // Cuts the buffer down to the collected size, so the section handed over holds no bytes
        // beyond the size the parser is told.
        const tBytes bytes(c.bytes.begin(), c.bytes.begin() + std::min<size_t>(c.collected, c.bytes.size()));
        tHeapSection section(bytes);
        uint8_t status = 9;
        tSiEit eit = SiEitParse(section.data, c.collected, &status);
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(eit.header.tableId, c.tableId) << c.name;
        // A refused record still has a usable header, with a zero length and no events, so callers
        // can inspect and release it like an accepted one.
        if (c.status == SI_PARSE_REFUSED) {
            EXPECT_EQ(SiSectionLength(eit.header), 0) << c.name;
            EXPECT_EQ(eit.eventCount, 0) << c.name;
        } else {
            EXPECT_EQ(eit.eventCount, 1) << c.name;
        }
        SiTableFree(&eit);
    }
    uint8_t status = 9;
    // A null pointer is refused even when the size claims 100 bytes.
    tSiEit none = SiEitParse(nullptr, 100, &status);
    EXPECT_EQ(status, SI_PARSE_REFUSED);
    EXPECT_EQ(none.header.tableId, 0x4E);
}

// Checks a deep copy at three depths: the events array, each descriptor array and the descriptor
// data. Rendered lines are deliberately not carried over and have to be rendered again for the
// copy.
TEST_F(SiTimeTables, EitCopyGivesEveryRecordItsOwnEventsAndNoLines)
{
    tHeapSection section(
        LongSection(0x4E, 0x1234, 3, 1, 1,
                    EitBody(Event(5, 0xC079, 0x124500, 0x000100, 4, 0, 4, Descriptor(0x4D, {1, 2})))));
    // Two slots with only the second filled: the zeroed first slot stands for a section that has
    // not arrived and must pass through copy and release unharmed.
    tSiSectionArray<tSiEit> source = {2, static_cast<tSiEit *>(SiCalloc(2, sizeof(tSiEit))), 0xFFFF};
    source.records[1] = SiEitParse(section.data, section.size, nullptr);
    // Rendered before copying so that the source has lines; otherwise the check that the copy has
    // none would prove nothing.
    SiEitRender(&source.records[1]);

    tSiSectionArray<tSiEit> copy = {};
    EXPECT_EQ(SiEitCopy(&copy, &source), SI_COPY_OK);
    EXPECT_EQ(copy.count, 2u);
    EXPECT_EQ(copy.mark, 0xFFFF);
    EXPECT_EQ(SiSectionLength(copy.records[0].header), 0); // the empty slot stays empty
    const tSiEit &record = copy.records[1];
    EXPECT_EQ(record.lines.text.count, 0);
    EXPECT_EQ(record.lines.text.lines, nullptr);
    ASSERT_EQ(record.eventCount, 1);
    EXPECT_NE(record.events, source.records[1].events);
    ASSERT_EQ(record.events[0].descriptorCount, 1);
    EXPECT_NE(record.events[0].descriptors, source.records[1].events[0].descriptors);
    EXPECT_NE(record.events[0].descriptors[0].data, source.records[1].events[0].descriptors[0].data);
    EXPECT_EQ(record.events[0].descriptors[0].data[1], 2);

    // Releasing the source leaves the copy whole.
    for (uint32_t i = 0; i < source.count; ++i)
        SiTableFree(&source.records[i]);
    // SiTableFree releases what a record owns, not the array the records sit in, so the array is
    // freed separately and only after the loop.
    SiFree(source.records);
    SiEitRender(&copy.records[1]);
    // The copy can be rendered from its own data after the source is gone. Without descriptor
    // details it already has 25 lines: 15 header lines, the count, 8 for the event and the CRC.
    EXPECT_GT(copy.records[1].lines.text.count, 20);
    for (uint32_t i = 0; i < copy.count; ++i)
        SiTableFree(&copy.records[i]);
    SiFree(copy.records);

    // The array inside copy was released just above, so these calls must return on the null
    // argument without going through copy.records.
    EXPECT_EQ(SiEitCopy(nullptr, &copy), SI_COPY_NULL_ARGUMENT);
    EXPECT_EQ(SiEitCopy(&copy, nullptr), SI_COPY_NULL_ARGUMENT);
}

TEST_F(SiTimeTables, TdtRendersExactlySixLinesFromItsHead)
{
    tHeapSection section(TdtSection(0xC079, 0x124500));
    uint8_t status = 9;
    tSiTdt tdt = SiTdtParse(section.data, section.size, &status);
    EXPECT_EQ(status, SI_PARSE_OK);
    EXPECT_EQ(tdt.time.tableId, 0x70);
    // The whole 8-byte section is held in one integer, first byte on top: table_id 0x70, then
    // 0x7005 with the flags and section_length 5, then the 5 bytes of UTC time.
    EXPECT_EQ(tdt.time.head, 0x707005C079124500ull);
    SiTdtRender(&tdt);
    const std::vector<tLevelLine> expected = {
        {0, "table_id: 112 (0x70)"},   {0, "section_syntax_indicator: 0"},
        {0, "reserved_future_use: 1"}, {0, "reserved: 3"},
        {0, "section_length: 5"},      {0, "UTC_time: 13 Oct 1993 12:45:00 UTC"},
    };
    EXPECT_EQ(LevelLines(tdt), expected);
    // Six calls use up the six lines. The seventh returns empty text and leaves the level argument
    // at 42, so the end of the walk does not overwrite it.
    for (int i = 0; i < 6; ++i)
        SiTableLine(&tdt, nullptr);
    uint16_t level = 42;
    EXPECT_EQ(Utf8(SiTableLine(&tdt, &level)), ""); // no CRC line
    EXPECT_EQ(level, 42);

    // The holder's record is made from tdt by value, so only tdt and the separate copy are
    // released below, not the holder.
    tSiTableHolder<tSiTdt> holder = {1, tdt, 1};
    tSiTableHolder<tSiTdt> copy = {};
    EXPECT_EQ(SiTdtCopy(&copy, &holder), SI_COPY_OK);
    EXPECT_EQ(copy.record.time.head, tdt.time.head);
    EXPECT_EQ(copy.present, 1);
    EXPECT_EQ(copy.record.lines.text.lines, nullptr);
    SiTableFree(&tdt);
    EXPECT_EQ(tdt.lines.text.count, 0);
    SiTableFree(&copy.record);
}

TEST_F(SiTimeTables, TdtTakesItsTableIdFromTheHead)
{
    // The record's table_id field is the dispatch key; the first line reads the head.
    tHeapSection section(TdtSection(0xC079, 0x124500));
    tSiTdt tdt = SiTdtParse(section.data, section.size, nullptr);
    // Replaces just the top byte of the head, leaving time.tableId at 0x70. The two now disagree,
    // which shows which one the text comes from.
    tdt.time.head = (tdt.time.head & 0x00FFFFFFFFFFFFFFull) | 0x7100000000000000ull;
    SiTdtRender(&tdt);
    EXPECT_EQ(LevelLines(tdt)[0].text, "table_id: 113 (0x71)");
    SiTdtFree(&tdt);
}

// The smallest sizes differ by table. A TDT needs 8 bytes and a section_length of 5; a TOT needs
// 10 bytes for head and loop word, and a section_length of 11, which also counts the CRC_32.
TEST_F(SiTimeTables, ShortTimeSectionsAreRefusedWhenTheirFixedPartIsMissing)
{
    tBytes tdtShortLength = TdtSection(0xC079, 0x124500);
    tdtShortLength[2] = 4;
    tBytes totShortLength = TotSection(0xC079, 0x124500, 0, {});
    totShortLength[2] = 10;
    const tBytes tot = TotSection(0xC079, 0x124500, 0, {});
    const tBytes tdt = TdtSection(0xC079, 0x124500);
    struct
    {
        const char *name;
        tBytes bytes;
        // Selects the parser, not the kind of input: in the table_id cases the bytes are those of
        // the other table.
        bool tdt;
    } const cases[] = {
        {"TDT of 7 bytes", tBytes(tdt.begin(), tdt.begin() + 7), true},
        {"TDT section_length 4", tdtShortLength, true},
        {"TDT with another table_id", TotSection(0xC079, 0, 0, {}), true},
        {"TOT of 9 bytes", tBytes(tot.begin(), tot.begin() + 9), false},
        {"TOT section_length 10", totShortLength, false},
        {"TOT with another table_id", TdtSection(0xC079, 0), false},
    };
    for (const auto &c : cases) {
        tHeapSection section(c.bytes);
        uint8_t status = 9;
        if (c.tdt) {
            tSiTdt record = SiTdtParse(section.data, section.size, &status);
            EXPECT_EQ(record.time.tableId, 0x70) << c.name;
            EXPECT_EQ(SiTimeHeadSectionLength(record.time), 0) << c.name;
            // A refused record's head is not all zero: it keeps the table_id in its top byte above
            // a zero length, so it agrees with time.tableId.
            EXPECT_EQ(record.time.head >> 56, 0x70u) << c.name;
        } else {
            tSiTot record = SiTotParse(section.data, section.size, &status);
            EXPECT_EQ(record.time.tableId, 0x73) << c.name;
            EXPECT_EQ(SiTimeHeadSectionLength(record.time), 0) << c.name;
            EXPECT_EQ(record.descriptors, nullptr) << c.name;
        }
        EXPECT_EQ(status, SI_PARSE_REFUSED) << c.name;
    }
}

TEST_F(SiTimeTables, TotRendersTheTimeHeadItsLoopWordDescriptorsAndCrc)
{
    // One 13-byte offset entry. The byte 0x02 after the country code splits into region 0,
    // reserved bit 1 and polarity 0; then follow the offset 01:00, the 5-byte time of change and
    // the next offset 02:00.
    const tBytes offset =
        Descriptor(0x58, {'D', 'E', 'U', 0x02, 0x01, 0x00, 0xC0, 0x79, 0x12, 0x45, 0x00, 0x02, 0x00});
    // The descriptor takes 15 bytes with its tag and length, so section_length comes to 5 for the
    // time, 2 for the loop word, 15 for the loop and 4 for the CRC_32, which is 26.
    const tBytes bytes = TotSection(0xC079, 0x124500, static_cast<uint16_t>(offset.size()), offset);
    tHeapSection section(bytes);
    uint8_t status = 9;
    tSiTot tot = SiTotParse(section.data, section.size, &status);
    EXPECT_EQ(status, SI_PARSE_OK);
    ASSERT_EQ(tot.descriptorCount, 1);
    EXPECT_EQ(tot.crc32, SectionCrc(bytes));
    SiTotRender(&tot);
    const std::vector<tLevelLine> expected = {
        {0, "table_id: 115 (0x73)"},
        {0, "section_syntax_indicator: 0"},
        {0, "reserved_future_use: 1"},
        {0, "reserved: 3"},
        {0, "section_length: 26"},
        {0, "UTC_time: 13 Oct 1993 12:45:00 UTC"},
        {0, "reserved: 15"},
        {0, "descriptors_loop_length: 15"},
        {0, "Descriptors: 1"},
        {1, "local_time_offset_descriptor"},
        {2, "descriptor_tag: 88 (0x58) "},
        {2, "descriptor_length: 13"},
        {2, "Offsets: 1"},
        {3, "country_code: 0x444555 (DEU)"},
        {3, "country_region_id: 0 (no time zone extension used)"},
        {3, "reserved: 1"},
        {3, "local_time_offset_polarity: 0 "},
        {3, "local_time_offset: 0x100 (+01:00)"},
        {3, "time_of_change: 13 Oct 1993 12:45:00 UTC"},
        {3, "next_time_offset: 0x200 (+02:00)"},
        {0, CrcLine(bytes)},
    };
    EXPECT_EQ(LevelLines(tot), expected);

    tSiTableHolder<tSiTot> holder = {1, tot, 1};
    tSiTableHolder<tSiTot> copy = {};
    EXPECT_EQ(SiTotCopy(&copy, &holder), SI_COPY_OK);
    ASSERT_EQ(copy.record.descriptorCount, 1);
    EXPECT_NE(copy.record.descriptors, tot.descriptors);
    EXPECT_NE(copy.record.descriptors[0].data, tot.descriptors[0].data);
    EXPECT_EQ(copy.record.lines.text.count, 0);
    SiTableFree(&tot);
    EXPECT_EQ(tot.descriptors, nullptr);
    // Read after tot was released, so the copy's descriptor data has to be its own.
    EXPECT_EQ(copy.record.descriptors[0].data[0], 'D');
    SiTableFree(&copy.record);
    EXPECT_EQ(SiTotCopy(&copy, nullptr), SI_COPY_NULL_ARGUMENT);
    EXPECT_EQ(SiTdtCopy(nullptr, nullptr), SI_COPY_NULL_ARGUMENT);
}

// Unlike the EIT, a TOT is accepted before all its bytes are there. What can be read then depends
// on both the collected size and the place of the CRC_32.
TEST_F(SiTimeTables, TotReadsNoLoopOrCrcBeyondWhatWasCollectedOrBeforeTheCrc)
{
    const tBytes offset = Descriptor(0x58, {'D', 'E', 'U', 0x02, 0x01, 0x00});
    // A loop length of 200 in a section that holds 8 loop bytes: cut where the CRC_32 begins.
    {
        tHeapSection section(TotSection(0xC079, 0x124500, 200, offset));
        tSiTot tot = SiTotParse(section.data, section.size, nullptr);
        ASSERT_EQ(tot.descriptorCount, 1);
        // The whole descriptor survives the cut, since its 8 bytes fill the room before the CRC_32
        // exactly. Its last data byte is the 0x00 from the payload, not a CRC byte.
        EXPECT_EQ(tot.descriptors[0].length, 6);
        EXPECT_EQ(tot.descriptors[0].data[5], 0x00);
        SiTotFree(&tot);
    }
    // Only 12 of the section's bytes collected: the head and loop word stay, nothing else is read.
    {
        const tBytes whole = TotSection(0xC079, 0x124500, static_cast<uint16_t>(offset.size()), offset);
        // Twelve bytes cover the 8-byte head, the loop word and two bytes of the loop. Those two
        // are the descriptor's tag and length, yet no partial descriptor is made from them.
        tHeapSection section(tBytes(whole.begin(), whole.begin() + 12));
        uint8_t status = 9;
        tSiTot tot = SiTotParse(section.data, section.size, &status);
        EXPECT_EQ(status, SI_PARSE_OK);
        // The head reports the declared length, 19 for a 22-byte section, although only 12 bytes
        // were collected; it is no measure of what can be read.
        EXPECT_EQ(SiTimeHeadSectionLength(tot.time), whole.size() - 3);
        EXPECT_EQ(tot.loopWord, 0xF000 | offset.size());
        EXPECT_EQ(tot.descriptorCount, 0);
        // Zero here means that the CRC_32 was not collected, not that it was read as zero.
        EXPECT_EQ(tot.crc32, 0u);
        SiTotRender(&tot);
        SiTotFree(&tot);
    }
}

// A second render starts the list afresh: six lines are expected, not twelve.
TEST_F(SiTimeTables, RenderingTwiceReplacesTheLines)
{
    tHeapSection section(TdtSection(0xC079, 0x124500));
    tSiTdt tdt = SiTdtParse(section.data, section.size, nullptr);
    SiTdtRender(&tdt);
    SiTdtRender(&tdt);
    EXPECT_EQ(tdt.lines.text.count, 6);
    SiTdtFree(&tdt);
}

// Sends random bytes through parse, render, copy and release for each of the three tables in turn.
// It needs no pinned zone or locale because the rendered text is not compared.
TEST(SiTimeTablesRandom, ParsersStayInsideRandomSections)
{
    // The fixed seed makes the sequence the same on each run, so a failing round can be repeated
    // by its number.
    std::mt19937 random(0x5EC7104u);
    const uint8_t eitIds[] = {0x4E, 0x4F, 0x50, 0x5F, 0x60, 0x6F};
    for (int round = 0; round < 3000; ++round) {
        const uint32_t size = random() % 300;
        tBytes bytes(size);
        for (uint8_t &b : bytes)
            b = static_cast<uint8_t>(random());
        const int table = round % 3;
        // The first byte is set to a table_id that suits the chosen parser, as a random one would
        // mostly be refused before any loop is reached.
        if (size > 0)
            bytes[0] = table == 0 ? eitIds[random() % 6] : table == 1 ? 0x70 : 0x73;
        // Most rounds get a section_length that agrees with the size (exactly, one byte short of it,
        // or one byte over it), so the loops are walked.
        if (size >= 4 && random() % 4 != 0) {
            // With size 100 this gives 96, 97 or 98, where 97 is the exact value since the first 3
            // bytes are not counted. The size test above keeps the subtraction from wrapping below
            // zero.
            const uint32_t length = size - 4 + random() % 3;
            // The 12-bit length is split over two bytes: its upper 4 bits go into the low half of
            // this byte, whose random flag bits stay. Sizes above 258 need those upper bits.
            bytes[1] = static_cast<uint8_t>((bytes[1] & 0xF0) | ((length >> 8) & 0x0F));
            bytes[2] = static_cast<uint8_t>(length);
        }
        tHeapSection section(bytes);
        uint8_t status = 9;
        if (table == 0) {
            tSiSectionArray<tSiEit> array = {1, static_cast<tSiEit *>(SiCalloc(1, sizeof(tSiEit))), 1};
            array.records[0] = SiEitParse(section.data, section.size, &status);
            SiEitRender(&array.records[0]);
            tSiSectionArray<tSiEit> copy = {};
            // Copying has to succeed for refused records too, since most outcomes of the random
            // input reach this point unfiltered.
            EXPECT_EQ(SiEitCopy(&copy, &array), SI_COPY_OK);
            // An empty record is left alone by the release by table_id: its lines go with SiEitFree.
            SiTableFree(&array.records[0]);
            // Runs after SiTableFree even when that call has already released the record, so
            // SiEitFree has to cope with a record that is already empty.
            SiEitFree(&array.records[0]);
            SiEitRender(&copy.records[0]);
            SiTableFree(&copy.records[0]);
            SiEitFree(&copy.records[0]);
            SiFree(array.records);
            SiFree(copy.records);
        } else if (table == 1) {
            tSiTableHolder<tSiTdt> holder = {0, SiTdtParse(section.data, section.size, &status), 1};
            SiTdtRender(&holder.record);
            tSiTableHolder<tSiTdt> copy = {};
            EXPECT_EQ(SiTdtCopy(&copy, &holder), SI_COPY_OK);
            SiTdtFree(&holder.record);
            SiTdtFree(&copy.record);
        } else {
            tSiTableHolder<tSiTot> holder = {0, SiTotParse(section.data, section.size, &status), 1};
            SiTotRender(&holder.record);
            tSiTableHolder<tSiTot> copy = {};
            EXPECT_EQ(SiTotCopy(&copy, &holder), SI_COPY_OK);
            SiTotFree(&holder.record);
            // Renders the copy after the source was released, so that any data still shared
            // between the two would be touched here.
            SiTotRender(&copy.record);
            SiTotFree(&copy.record);
        }
        // Either outcome is fine for random input, but the preset 9 must be gone, so each parser
        // has to report a status on all paths taken.
        EXPECT_TRUE(status == SI_PARSE_OK || status == SI_PARSE_REFUSED) << round;
    }
}
