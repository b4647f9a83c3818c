/*
 * Checks how PAT, CAT, PMT and TSDT sections become records, text lines and copies. A section
 * built in memory goes through a Parse function, which returns a record by value and reports a
 * status. A Render function then fills the record's own lines, which the tests read back as pairs
 * of level and text. Records own heap memory for their loops and lines, so they end in their own
 * Free function or in SiTableFree. The Copy functions duplicate whole arrays of records, and one
 * test releases the source before it renders the copy.
 */
#include "tables/psi.h"

#include "section_builder.h"
#include "sys/si_memory.h"
#include "tables/sitable.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <utility>
#include <vector>

using namespace SectionBuilder;

namespace {

// section_length 13 counts what follows it: 5 header bytes, one 4-byte program entry and the
// 4-byte CRC_32. The CRC line is missing because the test computes its value. Program number 0 is
// shown as "NIT" with a network_PID.
const tLines kPatNitOnly = {
    {0, "table_id: 0 (0x00)"},
    {0, "section_syntax_indicator: 1"},
    {0, "zero: 0"},
    {0, "reserved: 3"},
    {0, "section_length: 13"},
    {0, "transport_stream_id: 4660 (0x1234)"},
    {0, "reserved: 3"},
    {0, "version_number: 5"},
    {0, "current_next_indicator: 1"},
    {0, "section_number: 0"},
    {0, "last_section_number: 0"},
    {0, "Programs: 1"},
    {1, "NIT"},
    {2, "program_number: 0 (0x0000)"},
    {2, "reserved: 7"},
    {2, "network_PID: 16 (0x0010)"},
};

} // namespace

TEST(SiPat, RendersHeaderFieldsEachProgramAndTheCrcLast)
{
    tBytes section = PatSection(0x1234, {{0, 0x0010}}, 5);
    // The odd start value makes the status check depend on the parser writing it.
    uint8_t status = 9;
    tSiPat pat = SiPatParse(section.data(), section.size(), &status);
    EXPECT_EQ(status, SI_PARSE_OK);
    ASSERT_EQ(pat.programCount, 1);
    // The stored word still carries the three reserved bits on top, rendered as "reserved: 7", so
    // 0xE010 has to go through SiPid to give 0x0010.
    EXPECT_EQ(SiPid(pat.programs[0].pidWord), 0x0010);
    SiPatRender(&pat);
    tLines expected = kPatNitOnly;
    const uint32_t crc = SectionCrc(section);
    char crcLine[32];
    std::snprintf(crcLine, sizeof crcLine, "CRC_32: 0x%x", crc);
    expected.push_back({0, crcLine});
    EXPECT_EQ(Rendered(pat), expected);
    // Past the last line the walk answers the empty text.
    uint16_t level = 42;
    // Rendered has already walked all the lines, so this call is past the end. It must leave level
    // alone, hence the preset value that no line of this table uses.
    EXPECT_EQ(std::u16string(SiTableLine(&pat, &level)), u"");
    EXPECT_EQ(level, 42);
    // The release goes by the record's table_id and also clears the pointer and the line count.
    SiTableFree(&pat);
    EXPECT_EQ(pat.programs, nullptr);
    EXPECT_EQ(pat.lines.text.count, 0);
}

TEST(SiPat, NamesProgramsAndTheirMapPids)
{
    tBytes section = PatSection(1, {{0x0101, 0x0200}, {0x0102, 0x1FFE}});
    uint8_t status = 9;
    tSiPat pat = SiPatParse(section.data(), section.size(), &status);
    SiPatRender(&pat);
    const tLines lines = Rendered(pat);
    // Twelve lines run from table_id to the program count, each program adds four, and the CRC_32
    // comes last. Program 1 thus starts at index 12 with its PID at 15, and program 2 at 16 with
    // its PID at 19.
    ASSERT_EQ(lines.size(), 12u + 2 * 4 + 1);
    EXPECT_EQ(lines[11].second, "Programs: 2");
    EXPECT_EQ(lines[12], (std::pair<int, std::string>{1, "Program: 257"}));
    EXPECT_EQ(lines[15], (std::pair<int, std::string>{2, "program_map_PID: 512 (0x0200)"}));
    EXPECT_EQ(lines[19], (std::pair<int, std::string>{2, "program_map_PID: 8190 (0x1ffe)"}));
    SiPatFree(&pat);
}

TEST(SiPat, WithoutProgramsGoesFromTheCountStraightToTheCrc)
{
    tBytes section = PatSection(7, {});
    // Without entries section_length is just the 5 header bytes plus the 4 CRC_32 bytes.
    ASSERT_EQ(section[2], 9);
    uint8_t status = 9;
    tSiPat pat = SiPatParse(section.data(), section.size(), &status);
    EXPECT_EQ(status, SI_PARSE_OK);
    EXPECT_EQ(pat.programCount, 0);
    SiPatRender(&pat);
    const tLines lines = Rendered(pat);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[11].second, "Programs: 0");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the CRC value open.
    EXPECT_EQ(lines[12].second.rfind("CRC_32: 0x", 0), 0u);
    SiPatFree(&pat);
}

TEST(SiPmt, RendersStreamsWithClassNameAndDescriptorsUnderEachStream)
{
    const tBytes language = Descriptor(0x0A, {'e', 'n', 'g', 0x00});
    tBytes section = PmtSection(0x0101, 0x0100, {}, {{0x1B, 0x0100, {}}, {0x04, 0x0101, language}}, 3);
    uint8_t status = 9;
    tSiPmt pmt = SiPmtParse(section.data(), section.size(), &status);
    EXPECT_EQ(status, SI_PARSE_OK);
    ASSERT_EQ(pmt.streamCount, 2);
    EXPECT_EQ(pmt.streams[1].descriptorCount, 1);
    EXPECT_EQ(pmt.streams[1].descriptors[0].tag, 0x0A);
    SiPmtRender(&pmt);
    const tLines lines = Rendered(pmt);
    // The comparison starts at program_number and skips the five lines from table_id to
    // section_length. Stream headings sit at level 1, their fields at level 2 and descriptor names
    // at level 3. The first stream has no "Descriptors" line because its loop is empty.
    const tLines head = {
        {0, "program_number: 257 (0x0101)"},
        {0, "reserved: 3"},
        {0, "version_number: 3"},
        {0, "current_next_indicator: 1"},
        {0, "section_number: 0"},
        {0, "last_section_number: 0"},
        {0, "reserved: 7"},
        {0, "PCR_PID: 256 (0x0100)"},
        {0, "reserved: 15"},
        {0, "program_info_length: 0"},
        // No program_info descriptors: no "Descriptors" line before the streams.
        {0, "Streams: 2"},
        {1, "Stream 1: VIDEO"},
        {2, "stream_type: 27 (ITU-T Rec. H.264 and ISO/IEC 14496-10 (lower bit-rate video) in a packetized "
            "stream)"},
        {2, "reserved: 7"},
        {2, "elementary_PID: 256 (0x0100)"},
        {2, "reserved: 15"},
        {2, "ES_info_length: 0"},
        {1, "Stream 2: AUDIO"},
        {2, "stream_type: 4 (ISO/IEC 13818-3 Audio)"},
        {2, "reserved: 7"},
        {2, "elementary_PID: 257 (0x0101)"},
        {2, "reserved: 15"},
        {2, "ES_info_length: 6"},
        {2, "Descriptors: 1"},
        {3, QString::fromUtf16(DescTagNames[0x0A]).toStdString()},
    };
    // Without this check the iterator range below could run past the end of lines.
    ASSERT_GT(lines.size(), 5 + head.size());
    EXPECT_EQ(tLines(lines.begin() + 5, lines.begin() + 5 + head.size()), head);
    EXPECT_EQ(lines.back().first, 0);
    EXPECT_EQ(lines.back().second.rfind("CRC_32: 0x", 0), 0u);
    SiTableFree(&pmt);
    EXPECT_EQ(pmt.streams, nullptr);
    EXPECT_EQ(pmt.streamCount, 0);
}

TEST(SiPmt, ReportsLoopsThatDoNotEndAtTheCrcAndNeverReadPastIt)
{
    // The last ES_info_length claims 40 bytes where 6 are left before the CRC_32.
    tBytes section = PmtSection(1, 0x100, {}, {{0x02, 0x100, Descriptor(0x52, {0x11, 0x22, 0x33, 0x44})}});
    // The fixed part of a PMT takes bytes 0 to 11 and program info is empty, so the stream starts
    // at 12: its type at 12, its PID at 13 and 14, its ES_info_length at 15 and 16.
    section[16] = 40; // ES_info_length low byte
    // The old CRC_32 was computed before the length byte changed, so its four bytes are cut off
    // before sealing.
    section = Seal(tBytes(section.begin(), section.end() - 4));
    uint8_t status = 9;
    tSiPmt pmt = SiPmtParse(section.data(), section.size(), &status);
    // A mismatch is not a refusal: the record comes back with the descriptor that fits and still
    // has to be freed.
    EXPECT_EQ(status, SI_PARSE_LOOPS_MISMATCH);
    ASSERT_EQ(pmt.streamCount, 1);
    ASSERT_EQ(pmt.streams[0].descriptorCount, 1);
    EXPECT_EQ(pmt.streams[0].descriptors[0].length, 4);
    SiPmtFree(&pmt);

    // A program_info_length beyond the section gives a loop cut at the CRC_32 and no streams.
    tBytes wide = PmtSection(1, 0x100, Descriptor(0x09, {0x0B, 0x00, 0xE1, 0x00}), {});
    // This is the low byte of program_info_length, raised from 6 to 255 while the loop still holds
    // a single 6-byte descriptor.
    wide[11] = 0xFF;
    wide = Seal(tBytes(wide.begin(), wide.end() - 4));
    pmt = SiPmtParse(wide.data(), wide.size(), &status);
    EXPECT_EQ(pmt.descriptorCount, 1);
    EXPECT_EQ(pmt.streamCount, 0);
    EXPECT_EQ(status, SI_PARSE_LOOPS_MISMATCH);
    SiPmtFree(&pmt);
}

TEST(SiStreamTypes, ClassAndNameFollowTheStreamTypeTables)
{
    struct
    {
        uint8_t streamType;
        const char16_t *className;
        const char16_t *name;
    } const cases[] = {
        {0x00, u"DATA", u"ITU-T | ISO/IEC Reserved"},
        {0x02, u"VIDEO",
         u"ITU-T Rec. H.262 | ISO/IEC 13818-2 Video or ISO/IEC 11172-2 constrained parameter video "
         u"stream"},
        {0x0E, u"DATA", u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 auxiliary"},
        {0x11, u"AUDIO",
         u"ISO/IEC 14496-3 Audio with the LATM transport syntax as defined in ISO/IEC 14496-3 / AMD 1"},
        {0x1A, u"DATA", u"ISO/IEC 13818-11 IPMP"},
        {0x1C, u"User Private", u"User Private"},
        {0x24, u"VIDEO", u"ITU-T Rec. H.265 and ISO/IEC 23008-2 (Ultra HD video) in a packetized stream"},
        {0x42, u"VIDEO", u"Chinese Video Standart in a packetized stream"},
        {0x82, u"DATA", u"SCTE subtitle or DTS 6 channel audio for Blu-ray in a packetized stream"},
        {0x86, u"DATA", u"SCTE-35 digital program insertion cue message"},
        {0x87, u"AUDIO", u"Dolby Digital Plus up to 16 channel audio for ATSC in a packetized stream"},
        {0x99, u"User Private", u"User Private"},
        {0xC1, u"User Private", u"User Private"},
        {0xC2, u"DATA", u"ATSC DSM CC synchronous data"},
        {0xEA, u"VIDEO", u"Microsoft Windows Media Video 9 (lower bit-rate video) in a packetized stream"},
        {0xFF, u"User Private", u"User Private"},
    };
    for (const auto &c : cases) {
        // Both sides are compared as text, because comparing char16_t pointers would compare
        // addresses. The cast to int makes a failure print the type as a number and not as a
        // character.
        EXPECT_EQ(std::u16string(SiStreamClassText(c.streamType)), c.className) << int(c.streamType);
        EXPECT_EQ(std::u16string(SiStreamTypeName(c.streamType)), c.name) << int(c.streamType);
    }
}

TEST(SiCat, ShowsTheEighteenReservedBitsAndItsDescriptorLoop)
{
    // In the CAT the 16 bits after section_length are reserved and join the 2 reserved bits before
    // version_number. With 0xFFFF here and both bits set, the 18 bits read 2^18 - 1 = 262143.
    tLongForm form = Long(0x01, 0xFFFF, 2);
    tBytes section = LongSection(form, Descriptor(0x09, {0x06, 0x04, 0xE1, 0x23}));
    uint8_t status = 9;
    tSiCat cat = SiCatParse(section.data(), section.size(), &status);
    EXPECT_EQ(status, SI_PARSE_OK);
    ASSERT_EQ(cat.descriptorCount, 1);
    SiCatRender(&cat);
    const tLines lines = Rendered(cat);
    ASSERT_GT(lines.size(), 13u);
    EXPECT_EQ(lines[5].second, "reserved: 262143");
    EXPECT_EQ(lines[6].second, "version_number: 2");
    EXPECT_EQ(lines[9].second, "last_section_number: 0");
    EXPECT_EQ(lines[10], (std::pair<int, std::string>{0, "Descriptors: 1"}));
    EXPECT_EQ(lines[11],
              (std::pair<int, std::string>{1, QString::fromUtf16(DescTagNames[0x09]).toStdString()}));
    EXPECT_EQ(lines.back().second.rfind("CRC_32: 0x", 0), 0u);
    SiTableFree(&cat);
    EXPECT_EQ(cat.descriptors, nullptr);

    // The TSDT renders the same lines.
    form.tableId = 0x03;
    tBytes tsdt = LongSection(form, Descriptor(0x09, {0x06, 0x04, 0xE1, 0x23}));
    tSiTsdt record = SiTsdtParse(tsdt.data(), tsdt.size(), &status);
    SiTsdtRender(&record);
    tLines tsdtLines = Rendered(record);
    ASSERT_EQ(tsdtLines.size(), lines.size());
    // The first five lines are skipped because they include table_id, which differs. The last line
    // is left out too, as the CRC_32 covers table_id.
    for (size_t i = 5; i + 1 < lines.size(); ++i)
        EXPECT_EQ(tsdtLines[i], lines[i]) << i;
    SiTableFree(&record);
}

TEST(SiPsiParsers, ReadNoMoreThanTheSectionAndRefuseSectionsTooShort)
{
    typedef uint16_t (*tParseLength)(const uint8_t *, uint32_t, uint8_t *);
    // The order matters: the index also serves as the table_id below, so PAT, CAT, PMT and TSDT
    // stand at 0, 1, 2 and 3. Each lambda hides its record type behind one common signature.
    const tParseLength parsers[] = {
        [](const uint8_t *s, uint32_t n, uint8_t *st) {
            tSiPat r = SiPatParse(s, n, st);
            const uint16_t length = SiSectionLength(r.header);
            SiPatFree(&r);
            return length;
        },
        [](const uint8_t *s, uint32_t n, uint8_t *st) {
            tSiCat r = SiCatParse(s, n, st);
            const uint16_t length = SiSectionLength(r.header);
            SiCatFree(&r);
            return length;
        },
        [](const uint8_t *s, uint32_t n, uint8_t *st) {
            tSiPmt r = SiPmtParse(s, n, st);
            const uint16_t length = SiSectionLength(r.header);
            SiPmtFree(&r);
            return length;
        },
        [](const uint8_t *s, uint32_t n, uint8_t *st) {
            tSiTsdt r = SiTsdtParse(s, n, st);
            const uint16_t length = SiSectionLength(r.header);
            SiTsdtFree(&r);
            return length;
        },
    };
    // A section needs 5 header bytes and 4 CRC_32 bytes after section_length, so 9. The PMT adds 2
    // for PCR_PID and 2 for program_info_length, so 13.
    const uint32_t minimum[] = {9, 9, 13, 9};
    for (size_t p = 0; p < 4; ++p) {
        // Each buffer is exactly as long as collected, so ASan sees any read beyond it.
        for (uint32_t sectionLength = 0; sectionLength < minimum[p] + 3; ++sectionLength) {
            // The 3 extra bytes are table_id and the two that hold section_length. The 0xFF fill
            // makes the inner loop lengths as large as they can be.
            std::vector<uint8_t> bytes(sectionLength + 3, 0xFF);
            bytes[0] = static_cast<uint8_t>(p);
            bytes[1] = 0xB0;
            bytes[2] = static_cast<uint8_t>(sectionLength);
            uint8_t status = 9;
            const uint16_t parsed = parsers[p](bytes.data(), bytes.size(), &status);
            if (sectionLength < minimum[p]) {
                EXPECT_EQ(status, SI_PARSE_REFUSED) << p << " " << sectionLength;
                EXPECT_EQ(parsed, 0);
            } else {
                // The check asks only for no refusal, since the 0xFF bytes declare a PMT loop far
                // beyond the section and that may count as a mismatch.
                EXPECT_NE(status, SI_PARSE_REFUSED) << p << " " << sectionLength;
                EXPECT_EQ(parsed, sectionLength);
            }
        }
        // A section_length of 4095 over 20 collected bytes reads only those 20.
        std::vector<uint8_t> cut(20, 0xFF);
        // Bytes 1 and 2 keep 0xFF, so the low 12 bits read 0xFFF = 4095.
        cut[0] = static_cast<uint8_t>(p);
        uint8_t status = 9;
        parsers[p](cut.data(), cut.size(), &status);
        EXPECT_NE(status, SI_PARSE_REFUSED);
        // Another table's section is refused: its record could not be released by table_id.
        std::vector<uint8_t> other(40, 0x00);
        other[0] = static_cast<uint8_t>(p == 0 ? 0x42 : 0x00);
        other[1] = 0xB0;
        // 37 is 40 minus the 3 leading bytes, so the length is right and only table_id can cause
        // the refusal.
        other[2] = 37;
        EXPECT_EQ(parsers[p](other.data(), other.size(), &status), 0);
        EXPECT_EQ(status, SI_PARSE_REFUSED);
        // Null section bytes are refused.
        EXPECT_EQ(parsers[p](nullptr, 100, &status), 0);
        EXPECT_EQ(status, SI_PARSE_REFUSED);
    }
}

TEST(SiPsiCopies, GiveEveryRecordItsOwnLoopsAndNoLines)
{
    tBytes first = PmtSection(9, 0x100, Descriptor(0x09, {0x0B, 0x00, 0xE1, 0x00}),
                              {{0x02, 0x100, Descriptor(0x52, {0x01})}, {0x03, 0x101, {}}}, 4);
    tSiSectionArray<tSiPmt> source{};
    source.count = 2; // slot 1 stays empty
    // Zeroed memory makes the unused slot a record with section_length 0, and the copy must keep
    // it that way.
    source.records = static_cast<tSiPmt *>(SiCalloc(2, sizeof(tSiPmt)));
    source.mark = 1;
    uint8_t status = 0;
    source.records[0] = SiPmtParse(first.data(), first.size(), &status);
    // Rendering before the copy gives the source lines, so the empty lines of the copy show that
    // they are not carried over.
    SiPmtRender(&source.records[0]);
    const tLines original = Rendered(source.records[0]);

    tSiSectionArray<tSiPmt> copy{};
    EXPECT_EQ(SiPmtCopy(&copy, &source), SI_COPY_OK);
    EXPECT_EQ(copy.count, 2u);
    EXPECT_EQ(copy.mark, 1);
    EXPECT_EQ(copy.records[0].lines.text.count, 0);
    EXPECT_EQ(copy.records[0].lines.text.lines, nullptr);
    EXPECT_EQ(SiSectionLength(copy.records[1].header), 0);
    EXPECT_NE(copy.records[0].streams, source.records[0].streams);
    // Descriptor bytes lie two levels below the streams array, and a copy of that array alone
    // would still share them.
    EXPECT_NE(copy.records[0].streams[0].descriptors[0].data,
              source.records[0].streams[0].descriptors[0].data);

    // Released source, the copy still renders the same lines.
    for (uint32_t i = 0; i < source.count; ++i)
        SiTableFree(&source.records[i]);
    SiFree(source.records);
    SiPmtRender(&copy.records[0]);
    EXPECT_EQ(Rendered(copy.records[0]), original);
    for (uint32_t i = 0; i < copy.count; ++i)
        SiTableFree(&copy.records[i]);
    SiFree(copy.records);

    EXPECT_EQ(SiPmtCopy(nullptr, &source), SI_COPY_NULL_ARGUMENT);
    tSiSectionArray<tSiPat> empty{};
    EXPECT_EQ(SiPatCopy(&empty, nullptr), SI_COPY_NULL_ARGUMENT);
}

TEST(SiPsiCopies, CopyProgramsAndDescriptorTables)
{
    tBytes pat = PatSection(3, {{0, 0x10}, {5, 0x500}});
    tBytes cat = LongSection(Long(0x01, 0xFFFF), Descriptor(0x09, {1, 2, 3, 4}));
    uint8_t status = 0;
    tSiSectionArray<tSiPat> pats{1, static_cast<tSiPat *>(SiCalloc(1, sizeof(tSiPat))), 1};
    pats.records[0] = SiPatParse(pat.data(), pat.size(), &status);
    tSiSectionArray<tSiCat> cats{1, static_cast<tSiCat *>(SiCalloc(1, sizeof(tSiCat))), 1};
    cats.records[0] = SiCatParse(cat.data(), cat.size(), &status);

    tSiSectionArray<tSiPat> patCopy{};
    tSiSectionArray<tSiCat> catCopy{};
    tSiSectionArray<tSiTsdt> tsdtCopy{};
    EXPECT_EQ(SiPatCopy(&patCopy, &pats), SI_COPY_OK);
    EXPECT_EQ(SiCatCopy(&catCopy, &cats), SI_COPY_OK);
    // CAT records can be the source here because both tables use one record type, which also lets
    // the loop below list their arrays together.
    EXPECT_EQ(SiTsdtCopy(&tsdtCopy, &cats), SI_COPY_OK);
    ASSERT_EQ(patCopy.records[0].programCount, 2);
    EXPECT_NE(patCopy.records[0].programs, pats.records[0].programs);
    EXPECT_EQ(SiPid(patCopy.records[0].programs[1].pidWord), 0x500);
    ASSERT_EQ(catCopy.records[0].descriptorCount, 1);
    EXPECT_EQ(catCopy.records[0].descriptors[0].data[3], 4);
    EXPECT_NE(catCopy.records[0].descriptors[0].data, cats.records[0].descriptors[0].data);

    for (auto *array : {&pats, &patCopy}) {
        SiTableFree(&array->records[0]);
        SiFree(array->records);
    }
    for (auto *array : {&cats, &catCopy, &tsdtCopy}) {
        SiTableFree(&array->records[0]);
        SiFree(array->records);
    }
    EXPECT_EQ(SiCopyDescRecords(nullptr, 3), nullptr);
}

TEST(SiPsiRender, RenderingAgainGivesTheSameLinesWithoutGrowing)
{
    tBytes section = PatSection(1, {{1, 0x100}});
    uint8_t status = 0;
    tSiPat pat = SiPatParse(section.data(), section.size(), &status);
    SiPatRender(&pat);
    const uint16_t count = pat.lines.text.count;
    // The second call has to replace the lines of the first; appending would double the count
    // saved above.
    SiPatRender(&pat);
    EXPECT_EQ(pat.lines.text.count, count);
    SiPatFree(&pat);
}
