/*
 * Checks the parsing, rendering, copying and release of RST, ST, DIT and SIT sections. Small
 * builders put together entries and loops whose declared lengths may differ from the bytes
 * present, and tHeapSection passes the result to a parser as data and size. The parsed record is
 * rendered and its lines are compared with their levels, or its counts are checked after a loop
 * was cut. RST, ST and DIT records are copied through a tSiTableHolder, SIT records through a
 * tSiSectionArray. The last test repeats the whole path on pseudo-random sections.
 */
#include "tables/rst_st_dit_sit.h"

#include "section_builder.h"
#include "sys/si_memory.h"
#include "tables/sitable.h"

#include <gtest/gtest.h>

#include <QString>

#include <random>
#include <string>

using namespace SectionBuilder;

namespace {

// An entry takes 9 bytes: four 16-bit ids and a status byte with 5 reserved bits above the 3 bits
// of running_status. The entry counts expected below rest on this size.
tBytes RstEntry(uint16_t transportStreamId, uint16_t originalNetworkId, uint16_t serviceId, uint16_t eventId,
                uint8_t statusByte)
{
    tBytes bytes;
    Put16(bytes, transportStreamId);
    Put16(bytes, originalNetworkId);
    Put16(bytes, serviceId);
    Put16(bytes, eventId);
    Put8(bytes, statusByte);
    return bytes;
}

tBytes Repeat(const tBytes &bytes, int times)
{
    tBytes result;
    for (int i = 0; i < times; ++i)
        Append(result, bytes);
    return result;
}

// A SIT body: the info word (reserved bits set), the transmission info loop, then the services.
tBytes SitBody(uint16_t infoLength, const tBytes &infoLoop, const tBytes &services)
{
    tBytes body;
    // infoLength is written as given and not measured from infoLoop, so a test can declare a loop
    // longer than its bytes. A value above 0x0FFF would run into the reserved bits.
    Put16(body, 0xF000 | infoLength);
    Append(body, infoLoop);
    Append(body, services);
    return body;
}

tBytes SitService(uint16_t serviceId, uint8_t reservedBit, uint8_t runningStatus, uint16_t loopLength,
                  const tBytes &loop)
{
    tBytes bytes;
    Put16(bytes, serviceId);
    // Bit 15 is reserved, bits 14 to 12 hold running_status and the low 12 bits the loop length,
    // so 1, 3 and 3 give 0xB003. Here too the length need not match the loop.
    Put16(bytes, reservedBit << 15 | runningStatus << 12 | loopLength);
    Append(bytes, loop);
    return bytes;
}

} // namespace

TEST(SiRst, RendersTheHeaderTheCountAndSixLinesPerEntry)
{
    // 0xFC is 11111 100 in binary, so the reserved bits read 31 and running_status 4.
    // section_length comes to 9 because the section holds one entry and no CRC_32.
    tHeapSection section(ShortSection(0x71, RstEntry(0x0011, 0x0022, 0x0033, 0x0044, 0xFC), false));
    uint8_t status = 9;
    tSiRst rst = SiRstParse(section.data, section.size, &status);
    EXPECT_EQ(status, SI_PARSE_OK);
    SiRstRender(&rst);
    const std::vector<tLevelLine> expected = {
        {0, "table_id: 113 (0x71)"},
        {0, "section_syntax_indicator: 0"},
        {0, "reserved_future_use: 1"},
        {0, "reserved: 3"},
        {0, "section_length: 9"},
        {0, "Events: 1"},
        {1, "transport_stream_id: 17 (0x0011)"},
        {2, "original_network_id: 34 (0x0022)"},
        {2, "service_id: 51 (0x0033)"},
        {2, "event_id: 68 (0x0044)"},
        {2, "reserved_future_use: 31"},
        {2, "running_status: 4 (running)"},
    };
    EXPECT_EQ(LevelLines(rst), expected);
    uint16_t level = 9;
    // LevelLines has walked the record to its end, and the next call is expected to start over at
    // the first line.
    EXPECT_EQ(Utf8(SiTableLine(&rst, &level)), "table_id: 113 (0x71)");
    SiTableFree(&rst);
    EXPECT_EQ(rst.entries, nullptr);
    EXPECT_EQ(rst.lines.text.count, 0);
}

TEST(SiRst, ASectionOfLengthZeroIsReleasedWithItsLines)
{
    // One packet's RST and ST of section_length 0: their rendered lines are freed (the leak check
    // of the sanitizer build sees it).
    tHeapSection rstSection(ShortSection(0x71, {}, false));
    tSiRst rst = SiRstParse(rstSection.data, rstSection.size, nullptr);
    SiRstRender(&rst);
    // The header lines take memory even without entries, so the release must not treat
    // section_length 0 as nothing to free.
    EXPECT_GT(rst.lines.text.count, 0);
    SiTableFree(&rst);
    EXPECT_EQ(rst.lines.text.count, 0);
    tHeapSection stSection(ShortSection(0x72, {}, false));
    tSiSt st = SiStParse(stSection.data, stSection.size, nullptr);
    SiStRender(&st);
    EXPECT_GT(st.lines.text.count, 0);
    SiTableFree(&st);
    EXPECT_EQ(st.lines.text.count, 0);
}

TEST(SiRst, CountsTheWholeEntriesThatSectionLengthAndTheCollectedBytesHold)
{
    const tBytes entry = RstEntry(1, 2, 3, 4, 0x01);
    // The count is the smaller of section_length and the collected bytes less the 3 leading ones,
    // divided by 9 and rounded down. In the last case 6 of 21 bytes are dropped: 15 - 3 = 12 bytes
    // hold one whole entry although 18 are declared.
    struct
    {
        const char *name;
        tBytes body;
        uint32_t cut; // bytes dropped from the end of the collected section
        uint16_t entries;
    } const cases[] = {
        {"section_length 0", {}, 0, 0},
        {"section_length 8", tBytes(entry.begin(), entry.end() - 1), 0, 0},
        {"section_length 9", entry, 0, 1},
        {"section_length 10: the trailing byte ignored", Append2(entry, {0xAA}), 0, 1},
        {"section_length 18", Repeat(entry, 2), 0, 2},
        {"18 declared, 15 collected", Repeat(entry, 2), 6, 1},
    };
    for (const auto &c : cases) {
        const tBytes bytes = ShortSection(0x71, c.body, false);
        // Cutting after the section is built leaves section_length at its declared value, so only
        // the collected size shrinks.
        tHeapSection section(tBytes(bytes.begin(), bytes.end() - c.cut));
        tSiRst rst = SiRstParse(section.data, section.size, nullptr);
        EXPECT_EQ(rst.entryCount, c.entries) << c.name;
        if (c.entries) {
            EXPECT_EQ(rst.entries[c.entries - 1].statusByte & 7, 1) << c.name;
        }
        SiRstRender(&rst);
        // Five header lines and the "Events" line come first, then six lines for each entry.
        EXPECT_EQ(rst.lines.text.count, 6 + 6 * c.entries) << c.name;
        SiRstFree(&rst);
    }
}

TEST(SiSt, RendersTheStuffingBytesInRowsOfEight)
{
    tBytes data;
    for (uint8_t i = 0; i < 9; ++i)
        data.push_back(i);
    tHeapSection section(ShortSection(0x72, data, false));
    uint8_t status = 9;
    tSiSt st = SiStParse(section.data, section.size, &status);
    EXPECT_EQ(status, SI_PARSE_OK);
    ASSERT_EQ(st.dataLength, 9);
    SiStRender(&st);
    // Nine bytes give one full row of eight and a second row with the last byte. A space follows
    // each byte, so the rows end in one.
    const std::vector<tLevelLine> expected = {
        {0, "table_id: 114 (0x72)"},
        {0, "section_syntax_indicator: 0"},
        {0, "reserved_future_use: 1"},
        {0, "reserved: 3"},
        {0, "section_length: 9"},
        {0, "Stuffing: "},
        {1, "0x00 0x01 0x02 0x03 0x04 0x05 0x06 0x07 "},
        {1, "0x08 "},
    };
    EXPECT_EQ(LevelLines(st), expected);

    // The holder gets a plain member copy of st and so shares its data and lines. Only st is
    // released below; freeing holder.record as well would free the same memory twice.
    tSiTableHolder<tSiSt> holder = {1, st, 1};
    tSiTableHolder<tSiSt> copy = {};
    EXPECT_EQ(SiStCopy(&copy, &holder), SI_COPY_OK);
    EXPECT_NE(copy.record.data, st.data);
    EXPECT_EQ(copy.record.lines.text.count, 0);
    SiTableFree(&st);
    EXPECT_EQ(st.data, nullptr);
    EXPECT_EQ(st.dataLength, 0);
    // Reading the last byte after st is released shows that the copy has its own bytes.
    EXPECT_EQ(copy.record.data[8], 8);
    SiTableFree(&copy.record);
}

TEST(SiSt, KeepsOnlyTheBytesThatWereCollected)
{
    {
        tHeapSection section(ShortSection(0x72, {}, false));
        tSiSt st = SiStParse(section.data, section.size, nullptr);
        EXPECT_EQ(st.data, nullptr);
        SiStRender(&st);
        EXPECT_EQ(st.lines.text.count, 6);
        SiStFree(&st);
    }
    {
        const tBytes bytes = ShortSection(0x72, tBytes(9, 0xFF), false);
        // Of the 7 bytes kept, 3 are table_id and section_length, which leaves 4 of the 9 declared
        // stuffing bytes.
        tHeapSection section(tBytes(bytes.begin(), bytes.begin() + 7));
        tSiSt st = SiStParse(section.data, section.size, nullptr);
        EXPECT_EQ(st.dataLength, 4);
        SiStFree(&st);
    }
}

TEST(SiDit, RendersSevenLines)
{
    tHeapSection section(ShortSection(0x7E, {0xFF}, false));
    uint8_t status = 9;
    tSiDit dit = SiDitParse(section.data, section.size, &status);
    EXPECT_EQ(status, SI_PARSE_OK);
    SiDitRender(&dit);
    // The body byte 0xFF splits into transition_flag in the top bit and seven reserved bits that
    // read 127.
    const std::vector<tLevelLine> expected = {
        {0, "table_id: 126 (0x7e)"},     {0, "section_syntax_indicator: 0"},
        {0, "reserved_future_use: 1"},   {0, "reserved: 3"},
        {0, "section_length: 1"},        {0, "transition_flag: 1"},
        {0, "reserved_future_use: 127"},
    };
    EXPECT_EQ(LevelLines(dit), expected);
    tSiTableHolder<tSiDit> holder = {1, dit, 1};
    tSiTableHolder<tSiDit> copy = {};
    EXPECT_EQ(SiDitCopy(&copy, &holder), SI_COPY_OK);
    EXPECT_EQ(copy.record.flagByte, 0xFF);
    EXPECT_EQ(copy.record.lines.text.lines, nullptr);
    SiTableFree(&dit);
    EXPECT_EQ(dit.lines.text.count, 0);
}

TEST(SiSit, RendersTheInfoLoopAndTheServicesWithTheirDescriptors)
{
    const tBytes info = Descriptor(0x63, {1, 2, 3, 4});
    const tBytes service = SitService(0x0101, 1, 3, 3, Descriptor(0x48, {0x01}));
    // section_length becomes 24: 5 header bytes, 2 for the info word, 6 for the info loop, 7 for
    // the service with its 3-byte loop and 4 for the CRC_32.
    const tBytes bytes = LongSection(0x7F, 0xFFFF, 2, 0, 0, SitBody(6, info, service));
    tHeapSection section(bytes);
    uint8_t status = 9;
    tSiSit sit = SiSitParse(section.data, section.size, &status);
    EXPECT_EQ(status, SI_PARSE_OK);
    // A 6-byte transmission info loop puts the first service at offset 16.
    ASSERT_EQ(sit.serviceCount, 1);
    EXPECT_EQ(sit.services[0].serviceId, 0x0101);
    EXPECT_EQ(sit.crc32, SectionCrc(bytes));
    SiSitRender(&sit);
    // Both descriptors are shorter than their full layout, and the fields that do not fit show as
    // 0 or as empty text. The first three bytes of the 0x63 body, 1, 2 and 3, give 0x010203 =
    // 66051 units of 400 bit/s, which is 26.4204 Mbit/s. The fourth byte holds only part of the
    // next rate, so that rate is 0.
    const std::vector<tLevelLine> expected = {
        {0, "table_id: 127 (0x7f)"},
        {0, "section_syntax_indicator: 1"},
        {0, "reserved_future_use: 1"},
        {0, "reserved: 3"},
        {0, "section_length: 24"},
        {0, "DVB_reserved_future_use: 65535"},
        {0, "ISO_reserved2: 3"},
        {0, "version_number: 2"},
        {0, "current_next_indicator: 1"},
        {0, "section_number: 0"},
        {0, "last_section_number: 0"},
        {0, "DVB_reserved_for_future_use: 15"},
        {0, "transmission_info_loop_length: 6"},
        {0, "Descriptors: 1"},
        {1, "partial_transport_stream_descriptor"},
        {2, "descriptor_tag: 99 (0x63) "},
        {2, "descriptor_length: 4"},
        {3, "DVB_reserved_future_use1 0"},
        {4, "peak_rate: 26.420400 Mbit/s"},
        {4, "DVB_reserved_future_use2: 0"},
        {4, "minimum_overall_smoothing_rate: 0.000000 Mbit/s"},
        {4, "DVB_reserved_future_use3: 0"},
        {4, "maximum_overall_smoothing_buffer: 0.000000 Kb"},
        {0, "Services: 1"},
        {1, "Service: 257 (0x0101)"},
        {2, "service_id: 257 (0x0101)"},
        {2, "DVB_reserved_future_use: 1"},
        {2, "running_status: 3 (pausing)"},
        {2, "service_loop_length: 3"},
        {2, "Descriptors: 1"},
        {3, "service_descriptor"},
        {4, "descriptor_tag: 72 (0x48) "},
        {4, "descriptor_length: 1"},
        {4, "service_type: 0x1 (digital television service)"},
        {4, "service_provider_name_length: 0"},
        {4, "provider_name: "},
        {4, "service_name_length: 0"},
        {4, "service_name: "},
        {0, CrcLine(bytes)},
    };
    EXPECT_EQ(LevelLines(sit), expected);
    SiTableFree(&sit);
    EXPECT_EQ(sit.services, nullptr);
    EXPECT_EQ(sit.descriptors, nullptr);
}

TEST(SiSit, CutsLoopsAtTheCrcAndAtTheBytesCollected)
{
    const tBytes info = Descriptor(0x63, {1, 2, 3, 4});
    const tBytes service = SitService(7, 0, 4, 0, {});
    // In the last case services start at offset 10 and take 4 bytes each. The 16 collected bytes
    // hold the first one at 10 to 13 and just 2 bytes of the second, which is therefore not
    // counted.
    struct
    {
        const char *name;
        tBytes body;
        uint32_t collected; // 0: the whole section
        uint16_t infoDescriptors;
        uint16_t services;
        uint16_t lastServiceDescriptors;
    } const cases[] = {
        // A service loop length of 100 where 3 bytes lie before the CRC_32.
        {"service loop past the CRC", SitBody(0, {}, SitService(1, 0, 4, 100, Descriptor(0x48, {9}))), 0, 0,
         1, 1},
        // An info loop of 200 takes every byte up to the CRC_32: the service's four bytes become a
        // second descriptor (tag 0x00, length 7, cut at the CRC_32) and no service starts.
        {"info loop past the CRC", SitBody(200, info, service), 0, 2, 0, 0},
        {"two services, the last one empty", SitBody(0, {}, Append2(service, service)), 0, 0, 2, 0},
        // 16 bytes of a 22-byte section: the second service's fixed part is missing.
        {"section cut short", SitBody(0, {}, Append2(service, service)), 16, 0, 1, 0},
    };
    for (const auto &c : cases) {
        const tBytes bytes = LongSection(0x7F, 0, 0, 0, 0, c.body);
        const uint32_t collected = c.collected ? c.collected : static_cast<uint32_t>(bytes.size());
        tHeapSection section(tBytes(bytes.begin(), bytes.begin() + collected));
        tSiSit sit = SiSitParse(section.data, section.size, nullptr);
        EXPECT_EQ(sit.descriptorCount, c.infoDescriptors) << c.name;
        ASSERT_EQ(sit.serviceCount, c.services) << c.name;
        if (c.services) {
            EXPECT_EQ(sit.services[c.services - 1].descriptorCount, c.lastServiceDescriptors) << c.name;
        }
        if (c.collected) {
            // The CRC_32 lies at the end of the section, so a cut section has none to read and the
            // field stays 0.
            EXPECT_EQ(sit.crc32, 0u) << c.name;
        }
        // Nothing is compared here; the call makes the renderer walk the cut loops as well.
        SiSitRender(&sit);
        SiSitFree(&sit);
    }
}

TEST(SiSit, CopyGivesEveryRecordItsOwnDescriptorsAndServices)
{
    const tBytes bytes = LongSection(
        0x7F, 0, 1, 0, 0,
        SitBody(6, Descriptor(0x63, {1, 2, 3, 4}), SitService(5, 0, 4, 3, Descriptor(0x48, {0x42}))));
    tHeapSection section(bytes);
    // Only slot 0 is filled. The other stays zeroed, so the copy and the release below also have
    // to cope with an empty record.
    tSiSectionArray<tSiSit> source = {2, static_cast<tSiSit *>(SiCalloc(2, sizeof(tSiSit))), 1};
    source.records[0] = SiSitParse(section.data, section.size, nullptr);
    SiSitRender(&source.records[0]);
    tSiSectionArray<tSiSit> copy = {};
    EXPECT_EQ(SiSitCopy(&copy, &source), SI_COPY_OK);
    ASSERT_EQ(copy.count, 2u);
    EXPECT_EQ(copy.mark, 1);
    const tSiSit &record = copy.records[0];
    EXPECT_EQ(record.lines.text.count, 0);
    ASSERT_EQ(record.descriptorCount, 1);
    EXPECT_NE(record.descriptors, source.records[0].descriptors);
    ASSERT_EQ(record.serviceCount, 1);
    EXPECT_NE(record.services, source.records[0].services);
    EXPECT_NE(record.services[0].descriptors, source.records[0].services[0].descriptors);
    for (uint32_t i = 0; i < source.count; ++i)
        SiTableFree(&source.records[i]);
    SiFree(source.records);
    // The source is gone by now, so these reads work only if the descriptor bytes were duplicated
    // at both depths.
    EXPECT_EQ(copy.records[0].services[0].descriptors[0].data[0], 0x42);
    EXPECT_EQ(copy.records[0].descriptors[0].data[3], 4);
    for (uint32_t i = 0; i < copy.count; ++i)
        SiTableFree(&copy.records[i]);
    SiFree(copy.records);

    // The null target has to be refused before the source is read, because the array behind
    // copy.records has just been released.
    EXPECT_EQ(SiSitCopy(nullptr, &copy), SI_COPY_NULL_ARGUMENT);
    EXPECT_EQ(SiRstCopy(nullptr, nullptr), SI_COPY_NULL_ARGUMENT);
    EXPECT_EQ(SiStCopy(nullptr, nullptr), SI_COPY_NULL_ARGUMENT);
    EXPECT_EQ(SiDitCopy(nullptr, nullptr), SI_COPY_NULL_ARGUMENT);
}

TEST(SiRst, CopyGivesTheHolderItsOwnEntries)
{
    tHeapSection section(ShortSection(0x71, Repeat(RstEntry(1, 2, 3, 4, 5), 2), false));
    tSiTableHolder<tSiRst> holder = {1, SiRstParse(section.data, section.size, nullptr), 1};
    SiRstRender(&holder.record);
    tSiTableHolder<tSiRst> copy = {};
    EXPECT_EQ(SiRstCopy(&copy, &holder), SI_COPY_OK);
    ASSERT_EQ(copy.record.entryCount, 2);
    EXPECT_NE(copy.record.entries, holder.record.entries);
    EXPECT_EQ(copy.record.lines.text.count, 0);
    // The source goes first, so that the entry read next can come only from the copy's own list.
    SiTableFree(&holder.record);
    EXPECT_EQ(copy.record.entries[1].eventId, 4);
    SiTableFree(&copy.record);
}

TEST(SiShortAndSelectionTables, RefuseSectionsOfOtherTablesOrShorterThanTheirFixedPart)
{
    // This is the smallest SIT: 5 header bytes, the 2-byte info word and the CRC_32 make
    // section_length 11. Setting it to 10 below leaves it one byte short while the buffer keeps
    // its size.
    const tBytes sit = LongSection(0x7F, 0, 0, 0, 0, SitBody(0, {}, {}));
    tBytes sitShortLength = sit;
    sitShortLength[2] = 10;
    struct
    {
        const char *name;
        uint8_t table;
        tBytes bytes;
    } const cases[] = {
        {"RST of 2 bytes", 0x71, {0x71, 0x70}},
        {"RST with another table_id", 0x71, ShortSection(0x72, {}, false)},
        {"ST of 2 bytes", 0x72, {0x72, 0x70}},
        {"ST with another table_id", 0x72, ShortSection(0x71, {}, false)},
        {"DIT of 3 bytes", 0x7E, {0x7E, 0x70, 0x01}},
        {"DIT section_length 0", 0x7E, {0x7E, 0x70, 0x00, 0x80}},
        {"DIT with another table_id", 0x7E, ShortSection(0x72, {0x80}, false)},
        {"SIT of 9 bytes", 0x7F, tBytes(sit.begin(), sit.begin() + 9)},
        {"SIT section_length 10", 0x7F, sitShortLength},
        {"SIT with another table_id", 0x7F, LongSection(0x42, 0, 0, 0, 0, SitBody(0, {}, {}))},
        {"nothing", 0x7F, {}},
    };
    for (const auto &c : cases) {
        tHeapSection section(c.bytes);
        uint8_t status = 9;
        uint8_t tableId = 0;
        // The start values differ from the expected ones, so the checks after the switch depend on
        // what the record holds.
        uint16_t sectionLength = 0xFFFF;
        switch (c.table) {
        case 0x71: {
            // The refused records are not freed in this switch, so memory that a parser took
            // before refusing would show up in a leak check.
            tSiRst record = SiRstParse(section.data, section.size, &status);
            tableId = record.tableId;
            sectionLength = record.syntaxWord & 0x0FFF;
            break;
        }
        case 0x72: {
            tSiSt record = SiStParse(section.data, section.size, &status);
            tableId = record.tableId;
            sectionLength = record.syntaxWord & 0x0FFF;
            break;
        }
        case 0x7E: {
            tSiDit record = SiDitParse(section.data, section.size, &status);
            tableId = record.tableId;
            sectionLength = record.syntaxWord & 0x0FFF;
            break;
        }
        default: {
            tSiSit record = SiSitParse(section.data, section.size, &status);
            tableId = record.header.tableId;
            sectionLength = SiSectionLength(record.header);
            break;
        }
        }
        EXPECT_EQ(status, SI_PARSE_REFUSED) << c.name;
        // A refused record carries the table_id its parser stands for, not the one in the section:
        // an ST section given to the RST parser yields 0x71 with length 0. Releasing by table_id
        // can then still find the right function.
        EXPECT_EQ(tableId, c.table) << c.name;
        EXPECT_EQ(sectionLength, 0) << c.name;
    }
}

TEST(SiShortAndSelectionTablesRandom, ParsersStayInsideRandomSections)
{
    // The fixed seed repeats the same sections on each run, so the round number printed on failure
    // is enough to reproduce it.
    std::mt19937 random(0x715172u);
    const uint8_t tableIds[] = {0x71, 0x72, 0x7E, 0x7F};
    for (int round = 0; round < 4000; ++round) {
        const uint32_t size = random() % 300;
        tBytes bytes(size);
        for (uint8_t &b : bytes)
            b = static_cast<uint8_t>(random());
        const uint8_t table = tableIds[round % 4];
        if (size > 0)
            bytes[0] = table;
        // About three in four sections of 4 bytes or more get a section_length near the truth. The
        // exact value is size - 3, and the sum gives one less, the exact value or one more: 295,
        // 296 or 297 for 299 bytes. The rest keep a random length.
        if (size >= 4 && random() % 4 != 0) {
            const uint32_t length = size - 4 + random() % 3;
            bytes[1] = static_cast<uint8_t>((bytes[1] & 0xF0) | ((length >> 8) & 0x0F));
            bytes[2] = static_cast<uint8_t>(length);
        }
        tHeapSection section(bytes);
        uint8_t status = 9;
        switch (table) {
        case 0x71: {
            tSiTableHolder<tSiRst> holder = {0, SiRstParse(section.data, section.size, &status), 1};
            SiRstRender(&holder.record);
            tSiTableHolder<tSiRst> copy = {};
            EXPECT_EQ(SiRstCopy(&copy, &holder), SI_COPY_OK);
            // Freeing the source before the copy is rendered turns a shared entry list into a use
            // of freed memory that a sanitizer reports.
            SiRstFree(&holder.record);
            SiRstRender(&copy.record);
            SiRstFree(&copy.record);
            break;
        }
        case 0x72: {
            tSiTableHolder<tSiSt> holder = {0, SiStParse(section.data, section.size, &status), 1};
            SiStRender(&holder.record);
            tSiTableHolder<tSiSt> copy = {};
            EXPECT_EQ(SiStCopy(&copy, &holder), SI_COPY_OK);
            SiStFree(&holder.record);
            SiStFree(&copy.record);
            break;
        }
        case 0x7E: {
            tSiTableHolder<tSiDit> holder = {0, SiDitParse(section.data, section.size, &status), 1};
            SiDitRender(&holder.record);
            SiDitFree(&holder.record);
            break;
        }
        default: {
            // SIT records are copied as an array, so the records and the array that holds them are
            // released separately.
            tSiSectionArray<tSiSit> array = {1, static_cast<tSiSit *>(SiCalloc(1, sizeof(tSiSit))), 1};
            array.records[0] = SiSitParse(section.data, section.size, &status);
            SiSitRender(&array.records[0]);
            tSiSectionArray<tSiSit> copy = {};
            EXPECT_EQ(SiSitCopy(&copy, &array), SI_COPY_OK);
            SiSitFree(&array.records[0]);
            SiSitRender(&copy.records[0]);
            SiSitFree(&copy.records[0]);
            SiFree(array.records);
            SiFree(copy.records);
            break;
        }
        }
        // Loops and entries that had to be cut still count as SI_PARSE_OK for these four tables,
        // unlike the PMT, which reports SI_PARSE_LOOPS_MISMATCH.
        EXPECT_TRUE(status == SI_PARSE_OK || status == SI_PARSE_REFUSED) << round;
    }
}
