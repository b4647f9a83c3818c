// Independent check: the same transport streams decoded by this library and by tshark, compared
// field by field. One stream is written by ffmpeg, one is crafted here. Skips itself where ffmpeg
// or tshark is not installed.
#include "sicollect.h"

#include "dvbfield.h"
#include "section_builder.h"
#include "si_memory.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace SectionBuilder;

namespace {

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

std::string Num(uint32_t value)
{
    return std::to_string(value);
}

// One decoded section as a line of text, keyed by what identifies its slot in the collector.
struct tEntry
{
    std::string key;
    uint32_t version;
    std::string text;
};

// ---- this library's side ----

std::string DescriptorText(const tDescRecord &record, uint16_t offset, uint16_t length)
{
    if (offset + length > record.length)
        return "?";
    char16_t *wide = DvbText(record.data + offset, length);
    const std::string text = wide ? QString::fromUtf16(wide).toStdString() : "<null>";
    SiFree(wide);
    return text;
}

std::string ServiceName(const tSiSdtService &service)
{
    for (uint16_t i = 0; i < service.descriptorCount; ++i) {
        const tDescRecord &d = service.descriptors[i];
        if (d.tag != 0x48 || d.length < 3)
            continue;
        const uint16_t providerLength = d.data[1];
        if (2u + providerLength >= d.length)
            return "?";
        return DescriptorText(d, 3 + providerLength, d.data[2 + providerLength]);
    }
    return "";
}

std::string NetworkName(const tSiNit &nit)
{
    for (uint16_t i = 0; i < nit.descriptorCount; ++i)
        if (nit.descriptors[i].tag == 0x40)
            return DescriptorText(nit.descriptors[i], 0, nit.descriptors[i].length);
    return "";
}

void OurEntries(const tSiCollector &collector, std::vector<tEntry> &entries)
{
    for (uint32_t s = 0; s < collector.pat.count; ++s) {
        const tSiPat &pat = collector.pat.records[s];
        if (SiSectionLength(pat.header) == 0)
            continue;
        std::string programs;
        for (uint16_t i = 0; i < pat.programCount; ++i)
            programs += (i ? "," : "") + Num(pat.programs[i].programNumber) + ":" +
                        Num(SiPid(pat.programs[i].pidWord));
        entries.push_back({"PAT/" + Num(s), SiVersionNumber(pat.header),
                           "PAT tsid=" + Num(pat.header.tableIdExtension) + " programs=" + programs +
                               " crc=" + Hex(pat.crc32)});
    }
    for (uint16_t list = 0; list < collector.pmtListCount; ++list) {
        for (uint32_t s = 0; s < collector.pmtList[list].count; ++s) {
            const tSiPmt &pmt = collector.pmtList[list].records[s];
            if (SiSectionLength(pmt.header) == 0)
                continue;
            std::string streams;
            for (uint16_t i = 0; i < pmt.streamCount; ++i)
                streams += (i ? "," : "") + Num(pmt.streams[i].streamType) + ":" +
                           Num(SiPid(pmt.streams[i].pidWord));
            entries.push_back({"PMT/" + Num(pmt.header.tableIdExtension), SiVersionNumber(pmt.header),
                               "PMT program=" + Num(pmt.header.tableIdExtension) +
                                   " pcr=" + Num(SiPid(pmt.pcrPidWord)) + " streams=" + streams +
                                   " crc=" + Hex(pmt.crc32)});
        }
    }
    for (const tSiSectionArray<tSiSdt> *array : {&collector.sdtActual, &collector.sdtOther}) {
        for (uint32_t s = 0; s < array->count; ++s) {
            const tSiSdt &sdt = array->records[s];
            if (SiSectionLength(sdt.header) == 0)
                continue;
            std::string services;
            for (uint16_t i = 0; i < sdt.serviceCount; ++i)
                services +=
                    (i ? "," : "") + Num(sdt.services[i].serviceId) + ":" + ServiceName(sdt.services[i]);
            entries.push_back({"SDT" + Num(sdt.header.tableId) + "/" + Num(s), SiVersionNumber(sdt.header),
                               "SDT tid=" + Num(sdt.header.tableId) + " tsid=" +
                                   Num(sdt.header.tableIdExtension) + " onid=" + Num(sdt.originalNetworkId) +
                                   " services=" + services + " crc=" + Hex(sdt.crc32)});
        }
    }
    for (const tSiSectionArray<tSiNit> *array : {&collector.nitActual, &collector.nitOther, &collector.bat}) {
        for (uint32_t s = 0; s < array->count; ++s) {
            const tSiNit &nit = array->records[s];
            if (SiSectionLength(nit.header) == 0)
                continue;
            std::string streams;
            for (uint16_t i = 0; i < nit.transportStreamCount; ++i)
                streams += (i ? "," : "") + Num(nit.transportStreams[i].transportStreamId) + "/" +
                           Num(nit.transportStreams[i].originalNetworkId);
            const bool bouquet = nit.header.tableId == 0x4A;
            entries.push_back(
                {(bouquet ? "BAT/" : "NIT" + Num(nit.header.tableId) + "/") + Num(s),
                 SiVersionNumber(nit.header),
                 (bouquet ? "BAT bouquet=" : "NIT tid=" + Num(nit.header.tableId) + " network=") +
                     Num(nit.header.tableIdExtension) + (bouquet ? "" : " name=" + NetworkName(nit)) +
                     " ts=" + streams + " crc=" + Hex(nit.crc32)});
        }
    }
    for (uint32_t s = 0; s < collector.cat.count; ++s) {
        const tSiCat &cat = collector.cat.records[s];
        if (SiSectionLength(cat.header) == 0)
            continue;
        std::string systems;
        for (uint16_t i = 0; i < cat.descriptorCount; ++i) {
            const tDescRecord &d = cat.descriptors[i];
            if (d.tag == 0x09 && d.length >= 4)
                systems += (systems.empty() ? "" : ",") + Num(d.data[0] << 8 | d.data[1]) + "/" +
                           Num((d.data[2] & 0x1F) << 8 | d.data[3]);
        }
        entries.push_back(
            {"CAT/" + Num(s), SiVersionNumber(cat.header), "CAT ca=" + systems + " crc=" + Hex(cat.crc32)});
    }
}

// Entries in the order the collector stored them, each with the version it had then.
std::vector<tEntry> gDelivered;
std::set<std::string> gSeen;

uint32_t Delivered(tSiCollector *collector, uint32_t code)
{
    if (code == SI_COLLECT_NEW_PID || code == SI_COLLECT_PACKETS)
        return 0;
    std::vector<tEntry> now;
    OurEntries(*collector, now);
    for (const tEntry &entry : now) {
        const std::string id = entry.key + " v" + Num(entry.version) + " " + entry.text;
        if (gSeen.insert(id).second)
            gDelivered.push_back(entry);
    }
    return 0;
}

// ---- tshark's side ----

const char *const kFields[] = {
    "mpeg_sect.tid",
    "mpeg_sect.crc",
    "mpeg_pat.tsid",
    "mpeg_pat.version",
    "mpeg_pat.prog_num",
    "mpeg_pat.prog_map_pid",
    "mpeg_pmt.pg_num",
    "mpeg_pmt.version",
    "mpeg_pmt.pcr_pid",
    "mpeg_pmt.stream.type",
    "mpeg_pmt.stream.elementary_pid",
    "dvb_sdt.tsid",
    "dvb_sdt.version",
    "dvb_sdt.original_nid",
    "dvb_sdt.svc.id",
    "mpeg_descr.svc.svc_name",
    "dvb_nit.sid",
    "dvb_nit.version",
    "dvb_nit.ts.id",
    "dvb_nit.ts.original_network_id",
    "mpeg_descr.net_name.name",
    "dvb_bat.bouquet_id",
    "dvb_bat.version",
    "dvb_bat.ts.id",
    "dvb_bat.ts.original_nid",
    "mpeg_ca.version",
    "mpeg_descr.ca.sys_id",
    "mpeg_descr.ca.pid",
    "dvb_sdt.sect_num",
    "dvb_nit.sect_num",
    "dvb_bat.sect_num",
    "mpeg_pat.sect_num",
    "mpeg_ca.sect_num",
    "mpeg_sect.crc.status",
};

std::vector<std::string> Split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

uint32_t Value(const std::string &text)
{
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 0));
}

std::string Pairs(const std::string &first, const std::string &second, const char *joint,
                  bool numericSecond = true)
{
    if (first.empty())
        return "";
    const std::vector<std::string> a = Split(first, ',');
    const std::vector<std::string> b = Split(second, ',');
    std::string out;
    for (size_t i = 0; i < a.size(); ++i)
        out += (i ? "," : "") + Num(Value(a[i])) + joint +
               (i < b.size() ? (numericSecond ? Num(Value(b[i])) : b[i]) : std::string("?"));
    return out;
}

struct tTshark
{
    std::vector<tEntry> entries; // one a decoded section, in stream order
    std::vector<std::string> badCrc;
};

bool RunTshark(const QString &tshark, const std::string &path, tTshark &out, std::string &error)
{
    QStringList arguments{"-n",
                          "-r",
                          QString::fromStdString(path),
                          "-o",
                          "mpeg_sect.verify_crc:TRUE",
                          "-T",
                          "fields",
                          "-E",
                          "separator=|",
                          "-E",
                          "occurrence=a",
                          "-E",
                          "aggregator=,"};
    for (const char *field : kFields)
        arguments << "-e" << field;
    QProcess process;
    process.start(tshark, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        error = process.readAllStandardError().toStdString();
        return false;
    }
    const std::vector<std::string> lines = Split(process.readAllStandardOutput().toStdString(), '\n');
    for (const std::string &line : lines) {
        std::vector<std::string> f = Split(line, '|');
        if (f.size() != sizeof kFields / sizeof kFields[0] || f[0].empty())
            continue;
        std::map<std::string, std::string> v;
        for (size_t i = 0; i < f.size(); ++i)
            v[kFields[i]] = f[i];
        const uint32_t tableId = Value(v["mpeg_sect.tid"]);
        const std::string crc = " crc=" + Hex(Value(v["mpeg_sect.crc"]));
        if (Value(v["mpeg_sect.crc.status"]) != 1) // 1: verified and good
            out.badCrc.push_back(line);
        if (tableId == 0x00) {
            out.entries.push_back({"PAT/" + Num(Value(v["mpeg_pat.sect_num"])), Value(v["mpeg_pat.version"]),
                                   "PAT tsid=" + Num(Value(v["mpeg_pat.tsid"])) + " programs=" +
                                       Pairs(v["mpeg_pat.prog_num"], v["mpeg_pat.prog_map_pid"], ":") + crc});
        } else if (tableId == 0x02) {
            const std::string program = Num(Value(v["mpeg_pmt.pg_num"]));
            out.entries.push_back(
                {"PMT/" + program, Value(v["mpeg_pmt.version"]),
                 "PMT program=" + program + " pcr=" + Num(Value(v["mpeg_pmt.pcr_pid"])) + " streams=" +
                     Pairs(v["mpeg_pmt.stream.type"], v["mpeg_pmt.stream.elementary_pid"], ":") + crc});
        } else if (tableId == 0x42 || tableId == 0x46) {
            out.entries.push_back(
                {"SDT" + Num(tableId) + "/" + Num(Value(v["dvb_sdt.sect_num"])), Value(v["dvb_sdt.version"]),
                 "SDT tid=" + Num(tableId) + " tsid=" + Num(Value(v["dvb_sdt.tsid"])) +
                     " onid=" + Num(Value(v["dvb_sdt.original_nid"])) + " services=" +
                     Pairs(v["dvb_sdt.svc.id"], v["mpeg_descr.svc.svc_name"], ":", false) + crc});
        } else if (tableId == 0x40 || tableId == 0x41) {
            out.entries.push_back(
                {"NIT" + Num(tableId) + "/" + Num(Value(v["dvb_nit.sect_num"])), Value(v["dvb_nit.version"]),
                 "NIT tid=" + Num(tableId) + " network=" + Num(Value(v["dvb_nit.sid"])) +
                     " name=" + v["mpeg_descr.net_name.name"] +
                     " ts=" + Pairs(v["dvb_nit.ts.id"], v["dvb_nit.ts.original_network_id"], "/") + crc});
        } else if (tableId == 0x4A) {
            out.entries.push_back({"BAT/" + Num(Value(v["dvb_bat.sect_num"])), Value(v["dvb_bat.version"]),
                                   "BAT bouquet=" + Num(Value(v["dvb_bat.bouquet_id"])) + " ts=" +
                                       Pairs(v["dvb_bat.ts.id"], v["dvb_bat.ts.original_nid"], "/") + crc});
        } else if (tableId == 0x01) {
            out.entries.push_back(
                {"CAT/" + Num(Value(v["mpeg_ca.sect_num"])), Value(v["mpeg_ca.version"]),
                 "CAT ca=" + Pairs(v["mpeg_descr.ca.sys_id"], v["mpeg_descr.ca.pid"], "/") + crc});
        }
    }
    return true;
}

std::string Describe(const std::vector<tEntry> &entries)
{
    std::string text;
    for (const tEntry &e : entries)
        text += "  " + e.key + " v" + Num(e.version) + ": " + e.text + "\n";
    return text;
}

// What a reader that keeps the greatest version of every slot hears, in stream order; and what it
// holds at the end.
void Expected(const std::vector<tEntry> &decoded, std::vector<tEntry> &delivered,
              std::map<std::string, tEntry> &held)
{
    for (const tEntry &entry : decoded) {
        auto found = held.find(entry.key);
        if (found != held.end() && entry.version <= found->second.version)
            continue;
        held[entry.key] = entry;
        delivered.push_back(entry);
    }
}

struct TsharkCheck : ::testing::Test
{
    QString tshark;
    QString ffmpeg;

    void SetUp() override
    {
        tshark = QStandardPaths::findExecutable("tshark");
        ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        gDelivered.clear();
        gSeen.clear();
    }

    void Compare(const std::string &path, size_t minimumSections)
    {
        tTshark theirs;
        std::string error;
        ASSERT_TRUE(RunTshark(tshark, path, theirs, error)) << error;
        EXPECT_TRUE(theirs.badCrc.empty()) << theirs.badCrc.front();
        std::vector<tEntry> expectedDelivered;
        std::map<std::string, tEntry> held;
        Expected(theirs.entries, expectedDelivered, held);
        ASSERT_GE(held.size(), minimumSections) << Describe(theirs.entries);

        tSiCollector collector;
        SiReadTsFile(&collector, path.c_str(), Delivered);
        std::vector<tEntry> ours;
        OurEntries(collector, ours);
        SiFreeAllTables(&collector);

        std::vector<tEntry> theirsHeld;
        std::map<std::string, tEntry> oursByKey;
        for (const tEntry &entry : ours)
            oursByKey[entry.key] = entry;
        ASSERT_EQ(oursByKey.size(), held.size()) << "ours:\n"
                                                 << Describe(ours) << "tshark:\n"
                                                 << Describe(theirs.entries);
        for (const auto &item : held) {
            const auto found = oursByKey.find(item.first);
            ASSERT_NE(found, oursByKey.end()) << item.first;
            EXPECT_EQ(found->second.version, item.second.version) << item.first;
            EXPECT_EQ(found->second.text, item.second.text) << item.first;
        }
        EXPECT_EQ(Describe(gDelivered), Describe(expectedDelivered));
    }
};

} // namespace

TEST_F(TsharkCheck, StreamWrittenByFfmpegDecodesAlike)
{
    if (tshark.isEmpty() || ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg or tshark is not installed; the independent check is skipped";
    QProcess help;
    help.start(ffmpeg, {"-hide_banner", "-h", "muxer=mpegts"});
    help.waitForFinished(30000);
    const bool withNit = help.readAllStandardOutput().contains("Enable NIT");

    const std::string path = (TestSupport::makeTempDir() + "/ffmpeg.ts").toStdString();
    QStringList arguments{"-hide_banner",
                          "-loglevel",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          "testsrc=duration=1:size=160x120:rate=10",
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=duration=1",
                          "-c:v",
                          "mpeg2video",
                          "-c:a",
                          "mp2",
                          "-metadata",
                          "service_name=Check One",
                          "-metadata",
                          "service_provider=Maker",
                          "-mpegts_service_id",
                          "4660",
                          "-mpegts_transport_stream_id",
                          "77",
                          "-mpegts_original_network_id",
                          "8755",
                          "-mpegts_pmt_start_pid",
                          "512",
                          "-mpegts_start_pid",
                          "768",
                          "-tables_version",
                          "5"};
    if (withNit)
        arguments << "-mpegts_flags"
                  << "nit";
    arguments << "-f"
              << "mpegts" << QString::fromStdString(path);
    QProcess process;
    process.start(ffmpeg, arguments);
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // PAT, PMT, SDT and, where the muxer writes one, the NIT.
    Compare(path, withNit ? 4 : 3);
}

TEST_F(TsharkCheck, CraftedStreamWithSeveralTablesAndVersionsDecodesAlike)
{
    if (tshark.isEmpty())
        GTEST_SKIP() << "tshark is not installed; the independent check is skipped";
    uint8_t ccPat = 0, ccCat = 0, ccNit = 0, ccSdt = 0, ccPmt1 = 0, ccPmt2 = 0;
    std::vector<tBytes> stream;
    const tBytes pat = PatSection(1, {{0, 0x10}, {0x101, 0x200}, {0x102, 0x210}}, 3);
    const tBytes pmt1 = PmtSection(0x101, 0x201, {},
                                   {{0x02, 0x201, {}}, {0x04, 0x202, Descriptor(0x0A, Text("eng\x01"))}}, 1);
    const tBytes pmt2 = PmtSection(0x102, 0x211, Descriptor(0x09, {0x0B, 0x00, 0xE1, 0x11}),
                                   {{0x1B, 0x211, {}}, {0x0F, 0x212, {}}}, 7);
    auto sdt = [](uint8_t version, const std::string &first) {
        return SdtSection(0x42, 1, 0x2233,
                          {{0x101, 4, ServiceDescriptor(1, "Crafter", first)},
                           {0x102, 4, ServiceDescriptor(2, "Crafter", "Beta Radio")}},
                          version);
    };
    const tBytes sdtOther =
        SdtSection(0x46, 9, 0x2233, {{0x501, 4, ServiceDescriptor(1, "Far", "Remote")}}, 4);
    const tBytes nit =
        NetworkSection(0x40, 0x3001, Descriptor(0x40, Text("Crafted Net")),
                       {{1, 0x2233, {}}, {9, 0x2233, Descriptor(0x41, {0x05, 0x01, 0x01})}}, 2);
    const tBytes bat = NetworkSection(0x4A, 0x0042, Descriptor(0x47, Text("Bouquet")), {{1, 0x2233, {}}}, 5);
    const tBytes cat = LongSection(Long(0x01, 0xFFFF, 6), Descriptor(0x09, {0x0B, 0x00, 0xFF, 0xF0}));
    // A long SDT that spans packets, with a dozen services.
    std::vector<tSdtService> many;
    for (uint16_t id = 0x700; id < 0x70C; ++id)
        many.push_back({id, 4, ServiceDescriptor(1, "Crafter", "Channel " + Num(id))});
    const tBytes sdtLong = SdtSection(0x46, 10, 0x2233, many, 0, 0, 0);

    for (int round = 0; round < 2; ++round) {
        AppendPackets(stream, Packetize(0x0000, {pat}, ccPat));
        AppendPackets(stream, Packetize(0x0001, {cat}, ccCat));
        AppendPackets(stream, Packetize(0x0200, {pmt1}, ccPmt1));
        AppendPackets(stream, Packetize(0x0210, {pmt2}, ccPmt2));
        AppendPackets(stream, Packetize(0x0010, {nit}, ccNit));
        AppendPackets(stream, Packetize(0x0011, {sdt(1, "Alpha")}, ccSdt));
    }
    AppendPackets(stream, Packetize(0x0011, {sdtOther}, ccSdt));
    AppendPackets(stream, Packetize(0x0011, {bat}, ccSdt));
    AppendPackets(stream, Packetize(0x0011, {sdt(3, "Alpha HD")}, ccSdt));
    AppendPackets(stream, Packetize(0x0000, {pat}, ccPat));
    AppendPackets(stream, Packetize(0x0011, {sdt(2, "Alpha Old")}, ccSdt)); // older: not taken
    AppendPackets(stream, Packetize(0x0011, {sdtLong}, ccSdt));             // same slot as sdtOther, older
    AppendPackets(stream, Packetize(0x0011, {SdtSection(0x46, 10, 0x2233, many, 5)}, ccSdt));
    const std::string path = (TestSupport::makeTempDir() + "/crafted.ts").toStdString();
    ASSERT_TRUE(WriteFile(path, stream));
    Compare(path, 8);
}
