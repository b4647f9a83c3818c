/*
 * Builds DVB SDT, NIT and BAT sections byte by byte, runs them through the library's parse,
 * render, copy and free calls, and compares the rendered lines with text worked out by hand. A
 * parse turns bytes into a record that owns its loops; rendering then fills that record with
 * lines, which Rendered reads back as pairs of level and text. So a test parses, renders, reads
 * and only then frees. Sections whose bytes are patched after building have to be sealed again,
 * because the rendered CRC line is compared too.
 */
#include "tables/nit_bat_sdt.h"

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

// Takes the name from the library's own DescTagNames, indexed by the tag, so the tests pin where a
// descriptor's title line stands and not how it is worded.
std::string TagName(uint8_t tag)
{
    return QString::fromUtf16(DescTagNames[tag]).toStdString();
}

} // namespace

TEST(SiSdt, RendersAServiceWithItsServiceDescriptorThroughTheDescriptorLoop)
{
    const tBytes service = ServiceDescriptor(0x01, "Maker", "News");
    // The arguments come back in the lines below: transport_stream_id 17, original_network_id
    // 8755, one service with running_status 4, and version 6. The descriptor is 14 bytes (tag,
    // length, type, two name lengths, 5 + 4 characters), so the loop length is 14, the
    // descriptor_length 12 and the section_length 34 - 3 = 31.
    tBytes section = SdtSection(0x42, 0x0011, 0x2233, {{0x0101, 4, service}}, 6);
    uint8_t status = 9;
    tSiSdt sdt = SiSdtParse(section.data(), section.size(), &status);
    EXPECT_EQ(status, SI_PARSE_OK);
    ASSERT_EQ(sdt.serviceCount, 1);
    ASSERT_EQ(sdt.services[0].descriptorCount, 1);
    EXPECT_EQ(sdt.services[0].descriptors[0].tag, 0x48);
    SiSdtRender(&sdt);
    const tLines lines = Rendered(sdt);
    const tLines expected = {
        {0, "table_id: 66 (0x42)"},
        {0, "section_syntax_indicator: 1"},
        {0, "reserved_future_use: 1"},
        {0, "reserved: 3"},
        {0, "section_length: " + std::to_string(section.size() - 3)},
        {0, "transport_stream_id: 17 (0x0011)"},
        {0, "reserved: 3"},
        {0, "version_number: 6"},
        {0, "current_next_indicator: 1"},
        {0, "section_number: 0"},
        {0, "last_section_number: 0"},
        {0, "original_network_id: 8755 (0x2233)"},
        {0, "reserved_future_use: 255"},
        {0, "Services: 1"},
        {1, "Service: 257 (0x0101)"},
        {2, "service_id: 257 (0x0101)"},
        {2, "reserved_future_use: 63"},
        {2, "EIT_schedule_flag: 1"},
        {2, "EIT_present_following_flag: 1"},
        {2, "running_status: 4 (running)"},
        {2, "free_CA_mode: 0"},
        {2, "descriptors_loop_length: " + std::to_string(service.size())},
        {2, "Descriptors: 1"},
        {3, TagName(0x48)},
        {4, "descriptor_tag: 72 (0x48) "},
        {4, "descriptor_length: " + std::to_string(service.size() - 2)},
    };
    // Must stop the test here when it fails: the next check steps expected.size() lines into the
    // list. Strictly greater, because the descriptor's own fields and the CRC line still follow
    // the 26 expected ones.
    ASSERT_GT(lines.size(), expected.size());
    EXPECT_EQ(tLines(lines.begin(), lines.begin() + expected.size()), expected);
    // The descriptor's own lines sit below it; the CRC closes the table at level 0.
    for (size_t i = expected.size(); i + 1 < lines.size(); ++i)
        EXPECT_GE(lines[i].first, 4) << lines[i].second;
    EXPECT_EQ(lines.back(), (tLine{0, CrcLine(section)}));
    // SiTableFree gets only the record's address, without its type, whereas the other tests call
    // SiSdtFree. The two checks after it show that the pointer and the count are cleared, so a
    // freed record reads as one without services.
    SiTableFree(&sdt);
    EXPECT_EQ(sdt.services, nullptr);
    EXPECT_EQ(sdt.serviceCount, 0);
}

TEST(SiSdt, ServiceWithoutDescriptorsHasEightLinesAndNoDescriptorCount)
{
    tBytes section = SdtSection(0x46, 1, 2, {{0x0202, 1, {}}});
    // The low byte of section_length: 8 bytes from transport_stream_id to the reserved byte, 5 for
    // the service's fixed part and 4 for the CRC.
    ASSERT_EQ(section[2], 17);
    uint8_t status = 9;
    tSiSdt sdt = SiSdtParse(section.data(), section.size(), &status);
    ASSERT_EQ(sdt.serviceCount, 1);
    SiSdtRender(&sdt);
    const tLines lines = Rendered(sdt);
    // Five header lines and nine more of the table come before the first service, hence index 14
    // for its title. The service adds its title and seven fields, ending with the loop length at
    // 21; with an empty loop no "Descriptors" line follows, so the CRC is at 22.
    ASSERT_EQ(lines.size(), 14u + 8 + 1);
    EXPECT_EQ(lines[0].second, "table_id: 70 (0x46)");
    EXPECT_EQ(lines[14], (tLine{1, "Service: 514 (0x0202)"}));
    EXPECT_EQ(lines[19], (tLine{2, "running_status: 1 (not running)"}));
    EXPECT_EQ(lines[21], (tLine{2, "descriptors_loop_length: 0"}));
    EXPECT_EQ(lines[22], (tLine{0, CrcLine(section)}));
    SiSdtFree(&sdt);
}

// Sets the last service's declared loop length to a right, a far too large and a too small value.
// The service is kept with its one descriptor in each case: 0x0FFF is cut at the CRC, and 3 still
// admits the 7-byte descriptor that starts inside it.
TEST(SiSdt, KeepsEveryServiceUpToTheCrcAndCutsTheLastLoopThere)
{
    struct
    {
        const char *what;
        uint16_t lastLoopLength; // declared descriptors_loop_length of the last service
        uint16_t expectedLastDescriptors;
    } const cases[] = {
        {"exact", 7, 1},
        {"running past the CRC", 0x0FFF, 1},
        {"shorter than its descriptor", 3, 1},
    };
    for (const auto &c : cases) {
        const tBytes descriptor = ServiceDescriptor(1, "P", "S"); // 7 bytes
        tBytes section = SdtSection(0x42, 1, 1, {{1, 4, {}}, {2, 4, descriptor}, {3, 4, descriptor}});
        // Last service's loop length at its fixed bytes 3-4: offset 11 + 5 + 12 + 3.
        const size_t at = 11 + 5 + 12 + 3;
        // The high byte shares its bits with the status: 0x80 is running_status 4 in the top three
        // bits with free_CA_mode clear, and the low four bits are the top of the length. For
        // 0x0FFF the two bytes become 0x8F and 0xFF.
        section[at] = static_cast<uint8_t>(0x80 | c.lastLoopLength >> 8);
        section[at + 1] = static_cast<uint8_t>(c.lastLoopLength);
        // Cuts off the old four CRC bytes and seals the rest again, since the patched length is
        // among the bytes the CRC covers.
        section = Seal(tBytes(section.begin(), section.end() - 4));
        uint8_t status = 9;
        tSiSdt sdt = SiSdtParse(section.data(), section.size(), &status);
        ASSERT_EQ(sdt.serviceCount, 3) << c.what;
        EXPECT_EQ(sdt.services[2].serviceId, 3) << c.what;
        EXPECT_EQ(sdt.services[2].descriptorCount, c.expectedLastDescriptors) << c.what;
        // The service before the patched one must come out untouched: its descriptor still has the
        // 5 payload bytes of type, two lengths, "P" and "S".
        EXPECT_EQ(sdt.services[1].descriptors[0].length, 5) << c.what;
        SiSdtFree(&sdt);
    }
}

// Checks the name function and the rendered line against one list. running_status has three bits,
// so there are eight names, and the last two codes share a text. The loop runs to
// SI_RUNNING_STATUS_COUNT, so names needs at least that many entries. Index 19 is the status line:
// 14 table lines, then the service's title and four fields before it.
TEST(SiSdt, NamesEveryRunningStatus)
{
    const char *names[] = {"undefined",
                           "not running",
                           "starts in a few seconds (e.g. for video recording)",
                           "pausing",
                           "running",
                           "service off-air",
                           "reserved for future use",
                           "reserved for future use"};
    for (uint8_t status = 0; status < SI_RUNNING_STATUS_COUNT; ++status) {
        EXPECT_EQ(QString::fromUtf16(SiRunningStatusName(status)).toStdString(), names[status]);
        tBytes section = SdtSection(0x42, 1, 1, {{9, status, {}}});
        uint8_t parseStatus = 0;
        tSiSdt sdt = SiSdtParse(section.data(), section.size(), &parseStatus);
        SiSdtRender(&sdt);
        EXPECT_EQ(Rendered(sdt)[19].second,
                  "running_status: " + std::to_string(status) + " (" + names[status] + ")");
        SiSdtFree(&sdt);
    }
}

TEST(SiNit, EmptyLoopsGoStraightFromTheirLengthsToTheNextField)
{
    tBytes section = NetworkSection(0x40, 0x3001, {}, {});
    uint8_t status = 9;
    tSiNit nit = SiNitParse(section.data(), section.size(), &status);
    EXPECT_EQ(status, SI_PARSE_OK);
    SiNitRender(&nit);
    const tLines lines = Rendered(nit);
    const tLines expected = {
        {0, "network_id: 12289 (0x3001)"}, {0, "reserved: 3"},
        {0, "version_number: 0"},          {0, "current_next_indicator: 1"},
        {0, "section_number: 0"},          {0, "last_section_number: 0"},
        {0, "reserved_future_use: 15"},    {0, "network_descriptors_length: 0"},
        {0, "reserved_future_use: 15"},    {0, "transport_stream_loop_length: 0"},
        {0, "Transport streams: 0"},       {0, CrcLine(section)},
    };
    ASSERT_EQ(lines.size(), 5 + expected.size());
    // The five header lines are skipped, as the SDT test spells such lines out. What matters is
    // the order after them: an empty network loop writes no "Descriptors" line, while an empty
    // stream loop still writes its count of 0.
    EXPECT_EQ(tLines(lines.begin() + 5, lines.end()), expected);
    SiNitFree(&nit);
}

TEST(SiNit, RendersNetworkDescriptorsAndEachTransportStream)
{
    const tBytes name = Descriptor(0x40, Text("Net"));
    const tBytes list = Descriptor(0x41, {0x01, 0x01, 0x01});
    tBytes section = NetworkSection(0x41, 7, name, {{0x11, 0x22, list}, {0x12, 0x22, {}}}, 9);
    uint8_t status = 9;
    tSiNit nit = SiNitParse(section.data(), section.size(), &status);
    ASSERT_EQ(nit.descriptorCount, 1);
    ASSERT_EQ(nit.transportStreamCount, 2);
    EXPECT_EQ(nit.transportStreams[0].transportStreamId, 0x11);
    EXPECT_EQ(nit.transportStreams[0].descriptorCount, 1);
    EXPECT_EQ(nit.transportStreams[1].originalNetworkId, 0x22);
    SiNitRender(&nit);
    const tLines lines = Rendered(nit);
    EXPECT_EQ(lines[0].second, "table_id: 65 (0x41)");
    // Five header lines and the eight fields from network_id to network_descriptors_length come
    // first, so a filled network loop puts its count at 13 and the first descriptor's title at 14,
    // one level deeper.
    EXPECT_EQ(lines[13], (tLine{0, "Descriptors: 1"}));
    EXPECT_EQ(lines[14], (tLine{1, TagName(0x40)}));
    // Finds a line by its text, whatever its level, because the number of lines the network
    // descriptor takes is not fixed here. Answers -1 when there is none, which the ASSERT below
    // has to rule out before the result is used as an index.
    auto at = [&](const std::string &text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].second == text)
                return static_cast<int>(i);
        return -1;
    };
    const int streams = at("Transport streams: 2");
    ASSERT_GT(streams, 14);
    EXPECT_EQ(lines[streams + 1], (tLine{1, "Transport stream: 17 (0x0011)"}));
    EXPECT_EQ(lines[streams + 2], (tLine{2, "transport_stream_id: 17 (0x0011)"}));
    EXPECT_EQ(lines[streams + 3], (tLine{2, "original_network_id: 34 (0x0022)"}));
    EXPECT_EQ(lines[streams + 5], (tLine{2, "transport_descriptors_length: 5"}));
    EXPECT_EQ(lines[streams + 6], (tLine{2, "Descriptors: 1"}));
    EXPECT_NE(at("Transport stream: 18 (0x0012)"), -1);
    EXPECT_EQ(lines.back(), (tLine{0, CrcLine(section)}));
    SiTableFree(&nit);
    EXPECT_EQ(nit.transportStreams, nullptr);
    EXPECT_EQ(nit.descriptors, nullptr);
}

TEST(SiNit, CutsLoopsThatRunPastTheCrc)
{
    struct
    {
        const char *what;
        size_t offset;
        uint8_t high, low;
        uint16_t descriptors, streams;
    } const cases[] = {
        // network_descriptors_length 0xFFF: the descriptors take the rest (the loop word and entry
        // read as a second descriptor), no loop word is left.
        {"network descriptors", 8, 0xFF, 0xFF, 2, 0},
        // transport_stream_loop_length 0xFFF: the one entry is read, its loop cut.
        {"transport stream loop", 15, 0xFF, 0xFF, 1, 1},
        // transport_descriptors_length 0xFFF in the entry.
        {"transport descriptors", 21, 0xFF, 0xFF, 1, 1},
    };
    for (const auto &c : cases) {
        tBytes section = NetworkSection(0x40, 1, Descriptor(0x40, Text("N")), {{1, 2, Descriptor(0x41, {})}});
        section[c.offset] = c.high;
        section[c.offset + 1] = c.low;
        section = Seal(tBytes(section.begin(), section.end() - 4));
        uint8_t status = 9;
        tSiNit nit = SiNitParse(section.data(), section.size(), &status);
        // With 0xFFF at offset 8 the network loop runs to the CRC. Its first descriptor takes 3
        // bytes; the next two bytes, 0xF0 0x08, were the stream loop's length word and now read as
        // tag 0xF0 with length 8, which covers exactly the 6-byte entry and its empty descriptor.
        // That makes two descriptors and leaves no stream.
        EXPECT_EQ(nit.descriptorCount, c.descriptors) << c.what;
        EXPECT_EQ(nit.transportStreamCount, c.streams) << c.what;
        SiNitRender(&nit);
        // However far a loop length reaches, the last line must still show the section's own CRC,
        // so the loops may not use up its four bytes.
        EXPECT_EQ(Rendered(nit).back().second, CrcLine(section)) << c.what;
        SiNitFree(&nit);
    }
}

// Builds the same body under table_id 0x40 and 0x4A and compares the renderings line by line. Only
// index 5 (the id) and index 12 (the length of the first loop) carry another label in a BAT; their
// values agree, 9 being the 2 + 7 bytes of the name descriptor.
TEST(SiBat, ReadsLikeTheNitExceptForItsTwoNames)
{
    const tBytes name = Descriptor(0x47, Text("Bouquet"));
    const std::vector<tNitStream> streams = {{0x11, 0x22, {}}};
    tBytes nitSection = NetworkSection(0x40, 0x55, name, streams);
    tBytes batSection = NetworkSection(0x4A, 0x55, name, streams);
    uint8_t status = 9;
    tSiNit nit = SiNitParse(nitSection.data(), nitSection.size(), &status);
    tSiBat bat = SiBatParse(batSection.data(), batSection.size(), &status);
    SiNitRender(&nit);
    SiBatRender(&bat);
    const tLines nitLines = Rendered(nit);
    const tLines batLines = Rendered(bat);
    ASSERT_EQ(nitLines.size(), batLines.size());
    for (size_t i = 0; i < nitLines.size(); ++i) {
        if (i == 0 || i + 1 == nitLines.size())
            continue; // table_id and CRC differ
        if (i == 5)
            EXPECT_EQ(batLines[i], (tLine{0, "bouquet_id: 85 (0x0055)"}));
        else if (i == 12)
            EXPECT_EQ(batLines[i], (tLine{0, "bouquet_descriptors_length: 9"}));
        else
            EXPECT_EQ(batLines[i], nitLines[i]) << i;
    }
    EXPECT_EQ(nitLines[5].second, "network_id: 85 (0x0055)");
    EXPECT_EQ(nitLines[12].second, "network_descriptors_length: 9");
    SiTableFree(&nit);
    SiTableFree(&bat);
}

TEST(SiSiParsers, RefuseSectionsShorterThanTheirTableAndStayInsideTheBytes)
{
    for (uint8_t tableId : {0x40, 0x4A, 0x42}) {
        // Counted after the length field: the SDT needs 8 fixed bytes and a 4-byte CRC, the NIT
        // and BAT 5 + 2 + 2 bytes, the last two pairs being loop lengths, and the CRC.
        const uint32_t minimum = tableId == 0x42 ? 12 : 13;
        for (uint32_t sectionLength = 0; sectionLength < minimum + 8; ++sectionLength) {
            // Sized to exactly the section, so a read past its end leaves the buffer and a memory
            // checker can see it. The 0xFF filling makes the loop lengths inside claim 0xFFF
            // bytes, far more than there are.
            std::vector<uint8_t> bytes(sectionLength + 3, 0xFF);
            bytes[0] = tableId;
            bytes[1] = 0xF0;
            bytes[2] = static_cast<uint8_t>(sectionLength);
            uint8_t status = 9;
            uint16_t parsed = 0;
            if (tableId == 0x42) {
                tSiSdt r = SiSdtParse(bytes.data(), bytes.size(), &status);
                // A refused section leaves a header whose length reads 0. Such a record is
                // rendered and freed like the others here, so both calls have to cope with an
                // empty one.
                parsed = SiSectionLength(r.header);
                SiSdtRender(&r);
                SiSdtFree(&r);
            } else {
                tSiNit r = tableId == 0x40 ? SiNitParse(bytes.data(), bytes.size(), &status)
                                           : SiBatParse(bytes.data(), bytes.size(), &status);
                parsed = SiSectionLength(r.header);
                SiNitRender(&r);
                SiNitFree(&r);
            }
            EXPECT_EQ(status, sectionLength < minimum ? SI_PARSE_REFUSED : SI_PARSE_OK)
                << int(tableId) << " " << sectionLength;
            EXPECT_EQ(parsed, sectionLength < minimum ? 0 : sectionLength);
        }
    }
}

TEST(SiSiParsers, RefuseAnotherTablesSection)
{
    // Three programs give the PAT a section_length of 5 + 12 + 4 = 21, above the minimum of 13 and
    // 12, so it is the table_id and not the size that gets it refused.
    const tBytes pat = PatSection(1, {{1, 0x100}, {2, 0x200}, {3, 0x300}});
    const tBytes sdt = SdtSection(0x42, 1, 1, {});
    uint8_t status = 0;
    EXPECT_EQ(SiSectionLength(SiNitParse(pat.data(), pat.size(), &status).header), 0);
    EXPECT_EQ(status, SI_PARSE_REFUSED);
    EXPECT_EQ(SiSectionLength(SiBatParse(sdt.data(), sdt.size(), &status).header), 0);
    EXPECT_EQ(status, SI_PARSE_REFUSED);
    EXPECT_EQ(SiSectionLength(SiSdtParse(pat.data(), pat.size(), &status).header), 0);
    EXPECT_EQ(status, SI_PARSE_REFUSED);
}

TEST(SiSiCopies, CopyEveryLoopOfNitBatAndSdt)
{
    tBytes nitSection =
        NetworkSection(0x40, 1, Descriptor(0x40, Text("N")), {{1, 2, Descriptor(0x41, {1, 2, 3})}});
    tBytes sdtSection = SdtSection(0x42, 1, 2, {{5, 4, ServiceDescriptor(1, "P", "S")}});
    uint8_t status = 0;
    // The record array comes from SiCalloc because it is given back with SiFree further down,
    // after SiTableFree has released what the record itself holds.
    tSiSectionArray<tSiNit> nits{1, static_cast<tSiNit *>(SiCalloc(1, sizeof(tSiNit))), 1};
    nits.records[0] = SiNitParse(nitSection.data(), nitSection.size(), &status);
    tSiSectionArray<tSiSdt> sdts{1, static_cast<tSiSdt *>(SiCalloc(1, sizeof(tSiSdt))), 1};
    sdts.records[0] = SiSdtParse(sdtSection.data(), sdtSection.size(), &status);
    SiNitRender(&nits.records[0]);
    SiSdtRender(&sdts.records[0]);
    const tLines nitLines = Rendered(nits.records[0]);
    const tLines sdtLines = Rendered(sdts.records[0]);

    tSiSectionArray<tSiNit> nitCopy{};
    tSiSectionArray<tSiBat> batCopy{};
    tSiSectionArray<tSiSdt> sdtCopy{};
    EXPECT_EQ(SiNitCopy(&nitCopy, &nits), SI_COPY_OK);
    // Copies the NIT records into a BAT array; the two array types are one and the same, which
    // also lets the clean-up loop below walk both copies in a single list.
    EXPECT_EQ(SiBatCopy(&batCopy, &nits), SI_COPY_OK);
    EXPECT_EQ(SiSdtCopy(&sdtCopy, &sdts), SI_COPY_OK);
    // A null source must leave the earlier copy as it was: sdtCopy is rendered and compared
    // further down.
    EXPECT_EQ(SiSdtCopy(&sdtCopy, nullptr), SI_COPY_NULL_ARGUMENT);
    EXPECT_EQ(SiNitCopy(nullptr, &nits), SI_COPY_NULL_ARGUMENT);
    // The sources go before the copies are rendered, so a copy that still shared a loop with them
    // would show up as wrong lines or a bad read.
    SiTableFree(&nits.records[0]);
    SiFree(nits.records);
    SiTableFree(&sdts.records[0]);
    SiFree(sdts.records);

    // Rendered lines are not carried over: the copy starts with none although the source had been
    // rendered, and has to be rendered itself.
    EXPECT_EQ(nitCopy.records[0].lines.text.count, 0);
    SiNitRender(&nitCopy.records[0]);
    SiSdtRender(&sdtCopy.records[0]);
    EXPECT_EQ(Rendered(nitCopy.records[0]), nitLines);
    EXPECT_EQ(Rendered(sdtCopy.records[0]), sdtLines);
    for (auto *array : {&nitCopy, &batCopy}) {
        SiTableFree(&array->records[0]);
        SiFree(array->records);
    }
    SiTableFree(&sdtCopy.records[0]);
    SiFree(sdtCopy.records);
}
