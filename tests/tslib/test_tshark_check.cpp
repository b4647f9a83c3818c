// Independent check: the same transport streams decoded by this library and by tshark, compared
// field by field: the tables of a stream written by ffmpeg and of a crafted one, then the
// descriptor fields our lines show in two more ffmpeg streams (one of AC-3 and enhanced AC-3 audio)
// and in crafted tables that carry each descriptor. Skips itself where ffmpeg, its encoders or
// tshark are not installed.
#include "sections/sicollect.h"

#include "tables/eit_tdt_tot.h"
#include "tables/nit_bat_sdt.h"
#include "tables/psi.h"

#include "descriptors/descriptor_cases.h"
#include "text/dvbfield.h"
#include "section_builder.h"
#include "sys/si_memory.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace SectionBuilder;

namespace {

// Writes the CRC of both sides, without leading zeros. As the entries are compared as text, both
// have to go through the same formatting.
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
    // "PAT/0", "SDT66/0" or "NIT64/0": the table, its table_id where several share a format, and
    // the section number. A PMT is keyed by its program number instead, as in "PMT/257". Both
    // sides build the same keys, since the comparison joins on them.
    std::string key;
    // Kept apart from the text, because Expected decides by it whether a section replaces the one
    // held in its slot.
    uint32_t version;
    // The decoded content including the CRC, in one format that OurEntries and RunTshark must
    // build character for character alike.
    std::string text;
};

// ---- this library's side ----

std::string DescriptorText(const tDescRecord &record, uint16_t offset, uint16_t length)
{
    // A text that would run past the descriptor becomes "?" instead of being read. No failure is
    // recorded here; the mark then differs from tshark's text in the comparison.
    if (offset + length > record.length)
        return "?";
    char16_t *wide = DvbText(record.data + offset, length);
    const std::string text = wide ? QString::fromUtf16(wide).toStdString() : "<null>";
    SiFree(wide);
    return text;
}

// The first usable service descriptor decides; a service without one has an empty name. For
// "Maker" and "News" the payload is type, 5, "Maker", 4, "News": the provider length is at 1, the
// name length at 2 + 5 = 7 and the name at 8, ending at 12, which is the descriptor's length.
std::string ServiceName(const tSiSdtService &service)
{
    for (uint16_t i = 0; i < service.descriptorCount; ++i) {
        const tDescRecord &d = service.descriptors[i];
        // Fewer than three bytes cannot hold the type and both name lengths, so such a descriptor
        // is passed over.
        if (d.tag != 0x48 || d.length < 3)
            continue;
        const uint16_t providerLength = d.data[1];
        // The byte with the name's length must itself lie inside the payload before it is read
        // below.
        if (2u + providerLength >= d.length)
            return "?";
        return DescriptorText(d, 3 + providerLength, d.data[2 + providerLength]);
    }
    return "";
}

// The name fills the payload of descriptor 0x40, so it is taken from offset 0 over its full
// length. Only the first such descriptor counts.
std::string NetworkName(const tSiNit &nit)
{
    for (uint16_t i = 0; i < nit.descriptorCount; ++i)
        if (nit.descriptors[i].tag == 0x40)
            return DescriptorText(nit.descriptors[i], 0, nit.descriptors[i].length);
    return "";
}

// Turns what the collector holds at this moment into entries, appended in a fixed order: PAT, PMT,
// SDT, NIT, BAT, CAT. The arrays are indexed by section number, and that index goes into the key.
// The entries hold copies of the values, so they outlive the collector's tables.
void OurEntries(const tSiCollector &collector, std::vector<tEntry> &entries)
{
    for (uint32_t s = 0; s < collector.pat.count; ++s) {
        const tSiPat &pat = collector.pat.records[s];
        // A length of 0 marks a place in the array for which no section is held; it must not
        // become an entry. The loops below make the same check.
        if (SiSectionLength(pat.header) == 0)
            continue;
        // Number and PID of each program, as in "0:16,257:512" for program 0 on PID 0x10 and
        // program 0x101 on 0x200. SiPid takes the PID out of the word with its reserved bits.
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
            // Uses the program number, not the indices of the two loops: the place of a PMT in the
            // collector's lists has no counterpart in tshark's output.
            entries.push_back({"PMT/" + Num(pmt.header.tableIdExtension), SiVersionNumber(pmt.header),
                               "PMT program=" + Num(pmt.header.tableIdExtension) +
                                   " pcr=" + Num(SiPid(pmt.pcrPidWord)) + " streams=" + streams +
                                   " crc=" + Hex(pmt.crc32)});
        }
    }
    // Actual and other SDT have the same layout, so one loop serves both. The table_id in the key
    // keeps section 0 of the one apart from section 0 of the other.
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
            // A BAT is stored in the same record type as a NIT, so the table_id has to tell them
            // apart. A bouquet's entry has no name part, and RunTshark leaves it out likewise.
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
            // Four bytes are needed for the system and the PID. The PID's upper three bits are
            // reserved and masked off: 0x0B 0x00 0xFF 0xF0 gives "2816/8176". The separator
            // depends on the text so far and not on i, because descriptors of other kinds are
            // skipped.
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
// Version and text are part of what is remembered, so an identical repeat is ignored while a new
// version of the same slot counts as a new delivery.
std::set<std::string> gSeen;

// The callback given to SiReadTsFile. It rebuilds the list of entries at each event that may
// concern a table and appends those not met before, which yields the order in which tables were
// taken. It has to work through the two globals, as its signature has no place for a pointer of
// the caller's.
uint32_t Delivered(tSiCollector *collector, uint32_t code)
{
    // These two codes are left before the walk, so the whole collector is not gone through for
    // events that do not announce a table.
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

// Keeps empty parts, so columns stay in their places: "a||b" gives three parts, and an empty text
// gives one empty part. At the last part `at` is npos, and the oversized count makes substr take
// the rest.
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

// Base 0 lets one function read tshark's "0x42" and plain decimals alike. Reading stops at the
// first character that does not fit, so "0x30)" gives 48; text without a number gives 0. A leading
// zero would mean octal.
uint32_t Value(const std::string &text)
{
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 0));
}

// Joins two of tshark's comma lists item by item: "257,258" and "0x200,0x210" with ":" become
// "257:512,258:528". Where the second list is shorter a "?" is put in, and surplus items of it are
// dropped. With numericSecond false the second items are names and stay as they are; as commas
// separate the items, the names in the test streams must not contain one.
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
    // The raw output lines whose CRC status was not good, kept for the failure message. Compare
    // expects none.
    std::vector<std::string> badCrc;
};

// Runs tshark over the file and turns each output line that carries a section into an entry, in
// stream order. Fields are separated by "|", repeated values within a field by ",". The CRC check
// has to be switched on, because the status column is read below. Answers false, with tshark's
// error output, when it does not finish within two minutes or exits with an error.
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
    // The columns come out in the order of these arguments, which is what lets the loop below pair
    // column i with kFields[i].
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
        // Lines without a table_id belong to packets in which no section was completed. The count
        // also drops the empty text after the last newline, and a line in which some value
        // contained the separator.
        if (f.size() != sizeof kFields / sizeof kFields[0] || f[0].empty())
            continue;
        // Keyed by field name, so the branches below do not depend on the order of kFields. A
        // column that is empty for this table stays an empty text, which Value reads as 0.
        std::map<std::string, std::string> v;
        for (size_t i = 0; i < f.size(); ++i)
            v[kFields[i]] = f[i];
        const uint32_t tableId = Value(v["mpeg_sect.tid"]);
        const std::string crc = " crc=" + Hex(Value(v["mpeg_sect.crc"]));
        if (Value(v["mpeg_sect.crc.status"]) != 1) // 1: verified and good
            out.badCrc.push_back(line);
        // The branches cover the same tables that OurEntries lists. Any other table_id adds no
        // entry; were one added on one side alone, the number of slots would no longer agree.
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
            // Service names are paired with service ids by position, so each service in a compared
            // stream needs its own service descriptor: one without would shift the names after it.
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

// Serves the failure messages and also the comparison of delivery order in Compare, where both
// lists are compared as one text and the order of the lines therefore counts.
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
        // Versions are compared as plain numbers, without a wrap from 31 to 0, and an equal one is
        // a repeat. For versions 1, 1, 3, 2 in one slot the first and the third are delivered, and
        // 3 remains held.
        if (found != held.end() && entry.version <= found->second.version)
            continue;
        held[entry.key] = entry;
        delivered.push_back(entry);
    }
}

// Holds the paths of the two tools and the steps that the stream tests share: writing a stream
// with ffmpeg, and comparing the tables decoded from a file.
struct TsharkCheck : ::testing::Test
{
    QString tshark;
    QString ffmpeg;

    void SetUp() override
    {
        // An empty path means the program was not found. Each test checks the paths it needs and
        // skips itself before starting a process.
        tshark = QStandardPaths::findExecutable("tshark");
        ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        // The delivery logs are globals and would otherwise carry entries of an earlier test in
        // this process into the next comparison.
        gDelivered.clear();
        gSeen.clear();
    }

    // ffmpeg's options before the output, each with its value, in order.
    using tFfmpegOptions = std::vector<std::pair<QString, QString>>;

    // Writes a stream with ffmpeg to a temporary file `name`: the lavfi `sources` as its inputs, then
    // each option with its value, muxed as MPEG-TS. Answers its path, or an empty one, the failure
    // recorded, when ffmpeg does not finish or fails.
    std::string WriteFfmpegStream(const char *name, const QStringList &sources, const tFfmpegOptions &options)
    {
        const std::string path = (TestSupport::makeTempDir() + "/" + name).toStdString();
        // "-y" lets ffmpeg overwrite without asking, which would otherwise block a process that
        // nobody answers. With the log level at "error" its error output is short enough to go
        // into the failure message.
        QStringList arguments{"-hide_banner", "-loglevel", "error", "-y"};
        for (const QString &source : sources)
            arguments << "-f"
                      << "lavfi"
                      << "-i" << source;
        // These come after the inputs and before the output path, so ffmpeg applies them to the
        // output: codecs, stream mapping, metadata and muxer settings.
        for (const auto &option : options)
            arguments << option.first << option.second;
        arguments << "-f"
                  << "mpegts" << QString::fromStdString(path);
        QProcess process;
        process.start(ffmpeg, arguments);
        // Blocks on ffmpeg alone, serving no events: no window, drive or device is held meanwhile.
        const bool finished = process.waitForFinished(120000);
        // The failure is recorded here, where ffmpeg's state is known. The function returns a
        // value and so cannot use ASSERT; callers stop on the empty path.
        EXPECT_TRUE(finished) << "ffmpeg did not finish";
        if (!finished)
            return std::string();
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.exitCode() == 0 ? path : std::string();
    }

    // Decodes the file with both programs and compares three things: which slots are held at the
    // end, the version and content of each, and the order in which tables were delivered. tshark
    // only lists sections, so Expected first works out what a collector that keeps the greatest
    // version should have taken from that list. minimumSections counts slots, not repeats, and
    // keeps a nearly empty stream from passing.
    void Compare(const std::string &path, size_t minimumSections)
    {
        tTshark theirs;
        std::string error;
        ASSERT_TRUE(RunTshark(tshark, path, theirs, error)) << error;
        // front() is evaluated only when the check fails, that is when the list has an element.
        EXPECT_TRUE(theirs.badCrc.empty()) << theirs.badCrc.front();
        std::vector<tEntry> expectedDelivered;
        std::map<std::string, tEntry> held;
        Expected(theirs.entries, expectedDelivered, held);
        ASSERT_GE(held.size(), minimumSections) << Describe(theirs.entries);

        tSiCollector collector;
        SiReadTsFile(&collector, path.c_str(), Delivered);
        std::vector<tEntry> ours;
        OurEntries(collector, ours);
        // The entries in `ours` and gDelivered are texts of their own, so the tables can go before
        // the comparison.
        SiFreeAllTables(&collector);

        std::vector<tEntry> theirsHeld;
        std::map<std::string, tEntry> oursByKey;
        // With equal sizes here and each of tshark's keys found below, neither side can hold a
        // slot that the other lacks. The maps also make the collector's own order irrelevant for
        // this part.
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
        // The order does count here. gDelivered was filled by the callback while the file was
        // read, so this catches an older version that was taken for a moment and then replaced,
        // which the final state would not show.
        EXPECT_EQ(Describe(gDelivered), Describe(expectedDelivered));
    }
};

// ---- descriptors: the values our lines show against tshark's fields ----

// How a value is compared: as a number, a text, a real number (ours times a scale, both to three
// decimals), each byte of a byte list as a number, a byte list as one run of hex digits, or a
// 24-bit number against its three characters.
enum tValueKind
{
    // Only the first token of our value is read, so "66 (0x42)" counts as 66. A line with an empty
    // value adds nothing.
    VALUE_NUMBER,
    VALUE_TEXT,
    VALUE_ANY_TEXT, // a text, an empty one too
    VALUE_REAL,
    VALUE_BYTES,
    VALUE_HEX_RUN,
    VALUE_CODE24,
    VALUE_PAREN_TEXT, // the text in the value's parentheses
    VALUE_HEX_ROWS,   // the hex rows under a line without a value, as one run of hex digits
    VALUE_PLUS_ONE,   // a number that ours shows plus one
    VALUE_BITS,       // `bits` bits of our number from bit `shift`
    VALUE_PACKED,     // packed in line order into one run of hex digits per descriptor: `bits` bits
                      // of the number, or, with `bits` 0, the hex rows under the line or its text
};

// One row ties a line of ours to a field of tshark's. The same label may have several rows, each
// feeding another field, and several rows may feed one field. Rows with the same field must have
// kinds that TheirValue converts alike, because tshark is asked for a field once and the first
// row's kind is used for it.
struct tFieldMap
{
    // The descriptor the row applies to. Labels such as "reserved" or "service_id" occur in many
    // descriptors, so the label alone would not do.
    uint8_t tag;
    const char *label; // our line's text before ": "
    const char *field; // tshark's field
    tValueKind kind;
    // Applied to our value only, and only for VALUE_REAL: a peak rate of 1 Mbit/s times 1000000 /
    // 400 gives the 2500 that tshark shows.
    double scale;
    const char *parent = nullptr; // the label of the line it stands under; any when null
    // Tells apart lines that repeat a label within one descriptor: the first "bsid_flag" of an
    // AC-3 descriptor is the flag, the second holds the byte that the flag announces.
    uint8_t nth = 0;              // only the label's nth line in one descriptor; every line when 0
    // Used by VALUE_BITS alone: the position of the wanted part's lowest bit.
    uint8_t shift = 0;
    // The width in bits, for VALUE_BITS and VALUE_PACKED. In a packed row 0 means that whole bytes
    // are taken from the hex rows or the text.
    uint8_t bits = 0;
};

// Every field of the descriptors built so far that tshark 4.0 decodes. Left out, as tshark 4.0
// does not decode them: the hierarchy, target background grid, video window, multiplex buffer
// utilization, copyright, private data indicator, IBP and MPEG-4 descriptors (0x04, 0x07, 0x08,
// 0x0C, 0x0D, 0x0F, 0x12, 0x1B-0x21, 0x23), service_move, frequency_list, ancillary_data,
// cell_list, cell_frequency_link, announcement_support, adaptation_field_data and the S2 delivery
// system; the second and later entries of an ISO 639 descriptor (tshark shows the first only, so
// the stream carries one entry each); and the reserved bits of the logical channels, where tshark
// reads a 14-bit channel number (the stream keeps bits 14-10 clear, so the 10-bit numbers agree);
// the video stream's chroma_format, which tshark 4.0 shows as the whole byte. tshark leaves out
// empty texts, so empty texts are not compared, except in the multilingual service names, where it
// shows them. tshark 4.0 shows a VBI line_offset as the whole byte (with reserved and field_parity). Of the
// event, stream and linkage descriptors, left out: parental ratings after the first (tshark 4.0 shows one),
// the mobile hand-over linkage (tshark 4.0 misreads origin_type), the body of the extension descriptor
// (tshark 4.0 shows no T2 body), the times of a local time offset, the PDC label's day, month, hour and
// minute (its raw value is compared), the first reserved bits of a partial transport stream (our line has no
// colon) and its minimum rate when "undefined", the body of every extension descriptor (tshark 4.0
// shows its tag alone), and fields of ours whose line holds no single value. tshark 4.0 files the
// telephone's national_area_code_length under its country prefix length's field, and shows the
// VBI_teletext and enhanced AC-3 descriptors as raw bytes: those are compared against the bytes our
// fields pack into.
const tFieldMap kDescriptorFields[] = {
    {0x02, "multiple_frame_rate_flag", "mpeg_descr.video_stream.multiple_frame_rate_flag", VALUE_NUMBER, 1},
    {0x02, "frame_rate_code", "mpeg_descr.video_stream.frame_rate_code", VALUE_NUMBER, 1},
    {0x02, "MPEG_1_only_flag", "mpeg_descr.video_stream.mpeg1_only_flag", VALUE_NUMBER, 1},
    {0x02, "constrained_parameter_flag", "mpeg_descr.video_stream.constrained_parameter_flag", VALUE_NUMBER,
     1},
    {0x02, "still_picture_flag", "mpeg_descr.video_stream.still_picture_flag", VALUE_NUMBER, 1},
    {0x02, "profile_and_level_indication", "mpeg_descr.video_stream.profile_level_ind", VALUE_NUMBER, 1},
    {0x02, "frame_rate_extension_flag", "mpeg_descr.video_stream.frame_rate_extension_flag", VALUE_NUMBER, 1},
    {0x02, "reserved", "mpeg_descr.video_stream.reserved", VALUE_NUMBER, 1},
    {0x03, "free_format_flag", "mpeg_descr.audio_stream.free_format_flag", VALUE_NUMBER, 1},
    {0x03, "ID", "mpeg_descr.audio_stream.id", VALUE_NUMBER, 1},
    {0x03, "layer", "mpeg_descr.audio_stream.layer", VALUE_NUMBER, 1},
    {0x03, "variable_rate_audio_indicator", "mpeg_descr.audio_stream.vbr_indicator", VALUE_NUMBER, 1},
    {0x03, "reserved", "mpeg_descr.audio_stream.reserved", VALUE_NUMBER, 1},
    {0x05, "format_identifier", "mpeg_descr.registration.format_identifier", VALUE_NUMBER, 1},
    {0x05, "additional_identification_info", "mpeg_descr.registration.add_id_info", VALUE_BYTES, 1},
    {0x06, "alignment_type", "mpeg_descr.data_stream_alignment.alignment", VALUE_NUMBER, 1},
    {0x09, "CA_system_ID", "mpeg_descr.ca.sys_id", VALUE_NUMBER, 1},
    {0x09, "reserved", "mpeg_descr.ca.reserved", VALUE_NUMBER, 1},
    {0x09, "CA_PID", "mpeg_descr.ca.pid", VALUE_NUMBER, 1},
    {0x09, "private_data_byte", "mpeg_descr.ca.private", VALUE_HEX_RUN, 1},
    {0x0A, "ISO_639_language_code", "mpeg_descr.lang.code", VALUE_TEXT, 1},
    {0x0A, "audio_type", "mpeg_descr.lang.type", VALUE_NUMBER, 1},
    {0x0B, "external_clock_reference_indicator", "mpeg_descr.sys_clk.external_clk_ref_ind", VALUE_NUMBER, 1},
    {0x0B, "clock_accuracy_integer", "mpeg_descr.sys_clk.accuracy_integer", VALUE_NUMBER, 1},
    {0x0B, "clock_accuracy_exponent", "mpeg_descr.sys_clk.accuracy_exponent", VALUE_NUMBER, 1},
    // Ours in Mbps, tshark's in the coded units of 50 bytes per second.
    {0x0E, "maximum_bitrate", "mpeg_descr.max_bitrate.rate", VALUE_REAL, 1000000.0 / 400.0},
    {0x10, "sb_leak_rate", "mpeg_descr.smoothing_buf.leak_rate", VALUE_NUMBER, 1},
    {0x10, "sb_size", "mpeg_descr.smoothing_buf.size", VALUE_NUMBER, 1},
    {0x11, "reserved", "mpeg_descr.std.reserved", VALUE_NUMBER, 1},
    {0x11, "leak_valid_flag", "mpeg_descr.std.leak_valid", VALUE_NUMBER, 1},
    {0x40, "Network name", "mpeg_descr.net_name.name", VALUE_TEXT, 1},
    {0x41, "service_id", "mpeg_descr.svc_list.id", VALUE_NUMBER, 1},
    {0x41, "service_type", "mpeg_descr.svc_list.type", VALUE_NUMBER, 1},
    {0x43, "frequency", "mpeg_descr.sat_delivery.freq", VALUE_REAL, 1},
    {0x43, "orbital_position", "mpeg_descr.sat_delivery.orbital_pos", VALUE_REAL, 1},
    {0x43, "west_east_flag", "mpeg_descr.sat_delivery.west_east_flag", VALUE_NUMBER, 1},
    {0x43, "polarization", "mpeg_descr.sat_delivery.polarization", VALUE_NUMBER, 1},
    {0x43, "roll_off", "mpeg_descr.sat_delivery.roll_off", VALUE_NUMBER, 1},
    {0x43, "zero", "mpeg_descr.sat_delivery.zero", VALUE_NUMBER, 1},
    {0x43, "modulation_system", "mpeg_descr.sat_delivery.modulation_system", VALUE_NUMBER, 1},
    {0x43, "modulation_type", "mpeg_descr.sat_delivery.modulation_type", VALUE_NUMBER, 1},
    {0x43, "symbol_rate", "mpeg_descr.sat_delivery.symbol_rate", VALUE_REAL, 1},
    {0x43, "FEC_inner", "mpeg_descr.sat_delivery.fec_inner", VALUE_NUMBER, 1},
    {0x44, "frequency", "mpeg_descr.cable_delivery.freq", VALUE_REAL, 1},
    {0x44, "reserved_future_use", "mpeg_descr.cable_delivery.reserved", VALUE_NUMBER, 1},
    {0x44, "FEC_outer", "mpeg_descr.cable_delivery.fec_outer", VALUE_NUMBER, 1},
    {0x44, "modulation", "mpeg_descr.cable_delivery.modulation", VALUE_NUMBER, 1},
    {0x44, "symbol_rate", "mpeg_descr.cable_delivery.sym_rate", VALUE_REAL, 1},
    {0x44, "FEC_inner", "mpeg_descr.cable_delivery.fec_inner", VALUE_NUMBER, 1},
    {0x47, "name", "mpeg_descr.bouquet_name.name", VALUE_TEXT, 1},
    {0x48, "service_type", "mpeg_descr.svc.type", VALUE_NUMBER, 1},
    {0x48, "service_provider_name_length", "mpeg_descr.svc.provider_name_len", VALUE_NUMBER, 1},
    {0x48, "provider_name", "mpeg_descr.svc.provider_name", VALUE_TEXT, 1},
    {0x48, "service_name_length", "mpeg_descr.svc.svc_name_len", VALUE_NUMBER, 1},
    {0x48, "service_name", "mpeg_descr.svc.svc_name", VALUE_TEXT, 1},
    {0x49, "country_availability_flag", "mpeg_descr.country_avail.avail_flag", VALUE_NUMBER, 1},
    {0x49, "reserved_future_use", "mpeg_descr.country_avail.reserved", VALUE_NUMBER, 1},
    {0x49, "country_code", "mpeg_descr.country_avail.country_code", VALUE_TEXT, 1},
    {0x4B, "transport_stream_id", "mpeg_descr.nvod_ref.tsid", VALUE_NUMBER, 1},
    {0x4B, "original_network_id", "mpeg_descr.nvod_ref.onid", VALUE_NUMBER, 1},
    {0x4B, "service_id", "mpeg_descr.nvod_ref.sid", VALUE_NUMBER, 1},
    {0x4C, "reference_service_id", "mpeg_descr.time_shifted_service.id", VALUE_NUMBER, 1},
    {0x50, "stream_content", "mpeg_descr.component.stream_content", VALUE_NUMBER, 1},
    {0x50, "component_type", "mpeg_descr.component.type", VALUE_NUMBER, 1},
    {0x50, "component_tag", "mpeg_descr.component.tag", VALUE_NUMBER, 1},
    {0x50, "ISO_639_language_code", "mpeg_descr.component.lang_code", VALUE_TEXT, 1},
    {0x50, "text_char", "mpeg_descr.component.text", VALUE_TEXT, 1},
    {0x53, "CA_system_id", "mpeg_descr.ca_id.sys_id", VALUE_NUMBER, 1},
    {0x54, "content_nibble_level_1", "mpeg_descr.content.nibble_lvl_1", VALUE_NUMBER, 1},
    {0x54, "content_nibble_level_2", "mpeg_descr.content.nibble_lvl_2", VALUE_NUMBER, 1},
    {0x54, "user_byte", "mpeg_descr.content.user", VALUE_NUMBER, 1},
    // Ours in MHz, tshark's in Hz.
    {0x5A, "centre_frequency", "mpeg_descr.terr_delivery.centre_freq", VALUE_REAL, 1000000.0},
    {0x5A, "bandwidth", "mpeg_descr.terr_delivery.bandwidth", VALUE_NUMBER, 1},
    {0x5A, "priority", "mpeg_descr.terr_delivery.priority", VALUE_NUMBER, 1},
    {0x5A, "Time_Slicing_indicator", "mpeg_descr.terr_delivery.time_slicing_ind", VALUE_NUMBER, 1},
    {0x5A, "MPE_FEC_indicator", "mpeg_descr.terr_delivery.mpe_fec_ind", VALUE_NUMBER, 1},
    {0x5A, "reserved_future_use", "mpeg_descr.terr_delivery.reserved1", VALUE_NUMBER, 1},
    {0x5A, "constellation", "mpeg_descr.terr_delivery.constellation", VALUE_NUMBER, 1},
    {0x5A, "hierarchy_information", "mpeg_descr.terr_delivery.hierarchy_information", VALUE_NUMBER, 1},
    {0x5A, "code_rateHPstream", "mpeg_descr.terr_delivery.code_rate_hp_stream", VALUE_NUMBER, 1},
    {0x5A, "code_rateLPstream", "mpeg_descr.terr_delivery.code_rate_lp_stream", VALUE_NUMBER, 1},
    {0x5A, "guard_interval", "mpeg_descr.terr_delivery.guard_interval", VALUE_NUMBER, 1},
    {0x5A, "transmission_mode", "mpeg_descr.terr_delivery.transmission_mode", VALUE_NUMBER, 1},
    {0x5A, "other_frequency_flag", "mpeg_descr.terr_delivery.other_freq_flag", VALUE_NUMBER, 1},
    {0x5A, "reserved_future_use2", "mpeg_descr.terr_delivery.reserved2", VALUE_NUMBER, 1},
    {0x5F, "private_data_specifier", "mpeg_descr.private_data_specifier.id", VALUE_NUMBER, 1},
    {0x72, "availability_flag", "mpeg_descr.srv_avail.flag", VALUE_NUMBER, 1},
    {0x72, "reserved", "mpeg_descr.srv_avail.reserved", VALUE_NUMBER, 1},
    {0x72, "cell_id", "mpeg_descr.srv_avail.cid", VALUE_NUMBER, 1},
    {0x83, "service_id", "mpeg_descr.nordig.lcd.svc_list.id", VALUE_NUMBER, 1},
    {0x83, "visible_service_flag", "mpeg_descr.nordig.lcd.svc_list.visible", VALUE_NUMBER, 1},
    {0x83, "logical_channel_number", "mpeg_descr.nordig.lcd.svc_list.lcn", VALUE_NUMBER, 1},
    {0x87, "channel_list_id", "mpeg_descr.nordig.lcd.ch_list.id", VALUE_NUMBER, 1},
    {0x87, "channel_list_name_length", "mpeg_descr.nordig.lcd.ch_list.name_length", VALUE_NUMBER, 1},
    {0x87, "channel_list_name", "mpeg_descr.nordig.lcd.ch_list.name", VALUE_TEXT, 1},
    {0x87, "country_code", "mpeg_descr.nordig.lcd.country_code", VALUE_CODE24, 1},
    {0x87, "descriptor_length", "mpeg_descr.nordig.lcd.ch_list.descriptor_length", VALUE_NUMBER, 1},
    {0x87, "service_id", "mpeg_descr.nordig.lcd.svc_list.id", VALUE_NUMBER, 1},
    {0x87, "visible_service_flag", "mpeg_descr.nordig.lcd.svc_list.visible", VALUE_NUMBER, 1},
    {0x87, "logical_channel_number", "mpeg_descr.nordig.lcd.svc_list.lcn", VALUE_NUMBER, 1},
    {0x4A, "transport_stream_id", "mpeg_descr.linkage.tsid", VALUE_NUMBER, 1},
    {0x4A, "original_network_id", "mpeg_descr.linkage.original_nid", VALUE_NUMBER, 1},
    {0x4A, "service_id", "mpeg_descr.linkage.svc_id", VALUE_NUMBER, 1},
    {0x4A, "linkage_type", "mpeg_descr.linkage.type", VALUE_NUMBER, 1},
    {0x4A, "target_event_id", "mpeg_descr.linkage.target_evt_id", VALUE_NUMBER, 1},
    {0x4A, "target_listed", "mpeg_descr.linkage.target_listed", VALUE_NUMBER, 1},
    {0x4A, "event_simulcast", "mpeg_descr.linkage.evt_simulcast", VALUE_NUMBER, 1},
    {0x4A, "reserved", "mpeg_descr.linkage.reserved2", VALUE_NUMBER, 1},
    {0x4D, "ISO_639_language_code", "mpeg_descr.short_evt.lang_code", VALUE_TEXT, 1},
    {0x4D, "event_name_length", "mpeg_descr.short_evt.name_len", VALUE_NUMBER, 1},
    {0x4D, "event_name_char", "mpeg_descr.short_evt.name", VALUE_TEXT, 1},
    {0x4D, "text_length", "mpeg_descr.short_evt.txt_len", VALUE_NUMBER, 1},
    {0x4D, "text_char", "mpeg_descr.short_evt.txt", VALUE_TEXT, 1},
    {0x4E, "descriptor_number", "mpeg_descr.ext_evt.descr_num", VALUE_NUMBER, 1},
    {0x4E, "last_descriptor_number", "mpeg_descr.ext_evt.last_descr_num", VALUE_NUMBER, 1},
    {0x4E, "ISO_639_language_code", "mpeg_descr.ext_evt.lang_code", VALUE_TEXT, 1},
    {0x4E, "length_of_items", "mpeg_descr.ext_evt.items_len", VALUE_NUMBER, 1},
    {0x4E, "item_description_length", "mpeg_descr.ext_evt.item_descr_len", VALUE_NUMBER, 1},
    {0x4E, "item_description_char", "mpeg_descr.ext_evt.item_descr", VALUE_TEXT, 1},
    {0x4E, "item_length", "mpeg_descr.ext_evt.item_len", VALUE_NUMBER, 1},
    {0x4E, "item_char", "mpeg_descr.ext_evt.item", VALUE_TEXT, 1},
    {0x4E, "text_length", "mpeg_descr.ext_evt.txt_len", VALUE_NUMBER, 1},
    {0x4E, "text_char", "mpeg_descr.ext_evt.txt", VALUE_TEXT, 1},
    {0x4F, "reference_service_id", "mpeg_descr.tshift_evt.sid", VALUE_NUMBER, 1},
    {0x4F, "reference_event_id", "mpeg_descr.tshift_evt.eid", VALUE_NUMBER, 1},
    {0x52, "component_tag", "mpeg_descr.stream_id.component_tag", VALUE_NUMBER, 1},
    {0x55, "country_code", "mpeg_descr.parental_rating.country_code", VALUE_TEXT, 1},
    {0x55, "rating", "mpeg_descr.parental_rating.rating", VALUE_NUMBER, 1},
    {0x56, "ISO_639_language_code", "mpeg_descr.teletext.lang_code", VALUE_TEXT, 1},
    {0x56, "teletext_type", "mpeg_descr.teletext.type", VALUE_NUMBER, 1},
    {0x56, "teletext_magazine_number", "mpeg_descr.teletext.magazine_num", VALUE_NUMBER, 1},
    {0x56, "teletext_page_number", "mpeg_descr.teletext.page_num", VALUE_NUMBER, 1},
    {0x58, "country_code", "mpeg_descr.local_time_offset.country_code", VALUE_PAREN_TEXT, 1},
    {0x58, "country_region_id", "mpeg_descr.local_time_offset.region_id", VALUE_NUMBER, 1},
    {0x58, "local_time_offset_polarity", "mpeg_descr.local_time_offset.polarity", VALUE_NUMBER, 1},
    {0x59, "ISO_639_language_code", "mpeg_descr.subtitling.lang_code", VALUE_TEXT, 1},
    {0x59, "subtitling_type", "mpeg_descr.subtitling.type", VALUE_NUMBER, 1},
    {0x59, "composition_page_id", "mpeg_descr.subtitling.composition_page_id", VALUE_NUMBER, 1},
    {0x59, "ancillary_page_id", "mpeg_descr.subtitling.ancillary_page_id", VALUE_NUMBER, 1},
    {0x61, "sb_size", "mpeg_descr.ssb.sb_size", VALUE_NUMBER, 1},
    {0x61, "sb_leak_rate", "mpeg_descr.ssb.sb_leak_rate", VALUE_NUMBER, 1},
    {0x64, "data_broadcast_id", "mpeg_descr.data_bcast.id", VALUE_NUMBER, 1},
    {0x64, "component_tag", "mpeg_descr.data_bcast.component_tag", VALUE_NUMBER, 1},
    {0x64, "selector_length", "mpeg_descr.data_bcast.selector_len", VALUE_NUMBER, 1},
    {0x64, "ISO_639_language_code", "mpeg_descr.data_bcast.lang_code", VALUE_TEXT, 1},
    {0x64, "text_length", "mpeg_descr.data_bcast.text_len", VALUE_NUMBER, 1},
    {0x64, "text", "mpeg_descr.data_bcast.text", VALUE_TEXT, 1},
    {0x66, "data_broadcast_id", "mpeg_descr.data_bcast_id.id", VALUE_NUMBER, 1},
    {0x7E, "do_not_scramble", "mpeg_descr.fta.scramble", VALUE_NUMBER, 1},
    {0x7E, "control_remote_access_over_internet", "mpeg_descr.fta.remote", VALUE_NUMBER, 1},
    {0x7E, "do_not_apply_revocation", "mpeg_descr.fta.revocation", VALUE_NUMBER, 1},
    {0x69, "reserved_future_use", "mpeg_descr.pdc.reserved", VALUE_NUMBER, 1},
    {0x69, "programme_identification_label", "mpeg_descr.pdc.pil", VALUE_NUMBER, 1},
    {0x45, "data_service_id", "mpeg_descr.vbi_data.svc_id", VALUE_NUMBER, 1},
    {0x45, "data_service_descriptor_length", "mpeg_descr.vbi_data.decr_len", VALUE_NUMBER, 1},
    {0x45, "reserved", "mpeg_descr.vbi_data.reserved1", VALUE_NUMBER, 1},
    {0x45, "field_parity", "mpeg_descr.vbi_data.field_parity", VALUE_NUMBER, 1},
    {0x45, "line_offset", "mpeg_descr.vbi_data.line_offset", VALUE_NUMBER, 1},
    {0x45, "reserved", "mpeg_descr.vbi_data.reserved2", VALUE_HEX_ROWS, 1},
    {0x46, "ISO_639_language_code", "mpeg_descr.data", VALUE_PACKED, 1},
    {0x46, "teletext_type", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 0, 0, 5},
    {0x46, "teletext_magazine_number", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 0, 0, 3},
    {0x46, "teletext_page_number", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 0, 0, 8},
    {0x51, "mosaic_entry_point", "mpeg_descr.mosaic.entry_point", VALUE_NUMBER, 1},
    {0x51, "number_of_horizontal_elementary_cells", "mpeg_descr.mosaic.h_cells_num", VALUE_PLUS_ONE, 1},
    {0x51, "reserved_future_use", "mpeg_descr.mosaic.reserved1", VALUE_NUMBER, 1, "descriptor_length"},
    {0x51, "number_of_vertical_elementary_cells", "mpeg_descr.mosaic.v_cells_num", VALUE_PLUS_ONE, 1},
    {0x51, "logical_cell_id", "mpeg_descr.mosaic.l_cell_id", VALUE_NUMBER, 1},
    {0x51, "reserved_future_use", "mpeg_descr.mosaic.reserved2", VALUE_NUMBER, 1, "Cells"},
    {0x51, "logical_cell_presentation_info", "mpeg_descr.mosaic.l_cell_pr_info", VALUE_NUMBER, 1},
    {0x51, "elementary_cell_field_length", "mpeg_descr.mosaic.e_cell_field_len", VALUE_NUMBER, 1},
    {0x51, "reserved_future_use", "mpeg_descr.mosaic.reserved3", VALUE_NUMBER, 1, "Elementary cell"},
    {0x51, "elementary_cell_id", "mpeg_descr.mosaic.e_cell_id", VALUE_NUMBER, 1},
    {0x51, "cell_linkage_info", "mpeg_descr.mosaic.cell_link_info", VALUE_NUMBER, 1},
    {0x51, "bouquet_id", "mpeg_descr.mosaic.bouquet_id", VALUE_NUMBER, 1},
    {0x51, "original_network_id", "mpeg_descr.mosaic.onid", VALUE_NUMBER, 1},
    {0x51, "transport_stream_id", "mpeg_descr.mosaic.tsid", VALUE_NUMBER, 1},
    {0x51, "service_id", "mpeg_descr.mosaic.sid", VALUE_NUMBER, 1},
    {0x51, "event_id", "mpeg_descr.mosaic.event_id", VALUE_NUMBER, 1},
    {0x57, "reserved_future_use", "mpeg_descr.phone.reserved1", VALUE_NUMBER, 1, nullptr, 1},
    {0x57, "foreign_availability", "mpeg_descr.phone.foreign", VALUE_NUMBER, 1},
    {0x57, "connection_type", "mpeg_descr.phone.conn_t", VALUE_NUMBER, 1},
    {0x57, "reserved_future_use", "mpeg_descr.phone.reserved2", VALUE_NUMBER, 1, nullptr, 2},
    {0x57, "country_prefix_length", "mpeg_descr.phone.nat_code_len", VALUE_NUMBER, 1},
    {0x57, "international_area_code_length", "mpeg_descr.phone.int_code_len", VALUE_NUMBER, 1},
    {0x57, "operator_code_length", "mpeg_descr.phone.op_code_len", VALUE_NUMBER, 1},
    {0x57, "reserved_future_use", "mpeg_descr.phone.reserved3", VALUE_NUMBER, 1, nullptr, 3},
    {0x57, "national_area_code_length", "mpeg_descr.phone.nat_code_len", VALUE_NUMBER, 1},
    {0x57, "core_number_length", "mpeg_descr.phone.core_n_len", VALUE_NUMBER, 1},
    {0x57, "country_prefix_char", "mpeg_descr.phone.country", VALUE_TEXT, 1},
    {0x57, "international_area_code_char", "mpeg_descr.phone.int_area", VALUE_TEXT, 1},
    {0x57, "operator_code_char", "mpeg_descr.phone.operator", VALUE_TEXT, 1},
    {0x57, "national_area_code_char", "mpeg_descr.phone.nat_code", VALUE_TEXT, 1},
    {0x57, "core_number_char", "mpeg_descr.phone.core", VALUE_TEXT, 1},
    {0x5B, "ISO_639_language_code", "mpeg_descr.net_name.lang_code", VALUE_TEXT, 1},
    {0x5B, "network_name_length", "mpeg_descr.net_name.name_length", VALUE_NUMBER, 1},
    {0x5B, "network_name", "mpeg_descr.net_name.name", VALUE_TEXT, 1},
    {0x5C, "ISO_639_language_code", "mpeg_descr.bouquet_name.lang_code", VALUE_TEXT, 1},
    {0x5C, "bouquet_name_length", "mpeg_descr.bouquet_name.name_length", VALUE_NUMBER, 1},
    {0x5C, "bouquet_name", "mpeg_descr.bouquet_name.name", VALUE_TEXT, 1},
    {0x5D, "ISO_639_language_code", "mpeg_descr.svc.lang_code", VALUE_TEXT, 1},
    {0x5D, "service_provider_name_length", "mpeg_descr.svc.provider_name_len", VALUE_NUMBER, 1},
    {0x5D, "provider_name", "mpeg_descr.svc.provider_name", VALUE_ANY_TEXT, 1},
    {0x5D, "service_name_length", "mpeg_descr.svc.svc_name_len", VALUE_NUMBER, 1},
    {0x5D, "service_name", "mpeg_descr.svc.svc_name", VALUE_ANY_TEXT, 1},
    {0x5E, "component_tag", "mpeg_descr.component.tag", VALUE_NUMBER, 1},
    {0x5E, "ISO_639_language_code", "mpeg_descr.component.lang_code", VALUE_TEXT, 1},
    {0x5E, "text_description_length", "mpeg_descr.component.text_length", VALUE_NUMBER, 1},
    {0x5E, "text_char", "mpeg_descr.component.text", VALUE_TEXT, 1},
    // Ours in Mbit/s and Kb, tshark's in the coded units of 400 bit/s and bytes.
    {0x63, "peak_rate", "mpeg_descr.partial_transport_stream.peak_rate", VALUE_REAL, 1000000.0 / 400.0},
    {0x63, "DVB_reserved_future_use2", "mpeg_descr.partial_transport_stream.reserved_future_use2",
     VALUE_NUMBER, 1},
    {0x63, "minimum_overall_smoothing_rate",
     "mpeg_descr.partial_transport_stream.minimum_overall_smoothing_rate", VALUE_REAL, 1000000.0 / 400.0},
    {0x63, "DVB_reserved_future_use3", "mpeg_descr.partial_transport_stream.reserved_future_use3",
     VALUE_NUMBER, 1},
    {0x63, "maximum_overall_smoothing_buffer",
     "mpeg_descr.partial_transport_stream.maximum_overall_smoothing_buffer", VALUE_REAL, 1000.0},
    // The second bsid, mainid and asvc lines carry the decoded bytes.
    {0x6A, "component_type_flag", "mpeg_descr.ac3.component_type_flag", VALUE_NUMBER, 1},
    {0x6A, "bsid_flag", "mpeg_descr.ac3.bsid_flag", VALUE_NUMBER, 1, nullptr, 1},
    {0x6A, "mainid_flag", "mpeg_descr.ac3_main_id_flag", VALUE_NUMBER, 1, nullptr, 1},
    {0x6A, "asvc_flag", "mpeg_descr.ac3.asvc_flag", VALUE_NUMBER, 1, nullptr, 1},
    {0x6A, "reserved_flags", "mpeg_descr.ac3.reserved", VALUE_NUMBER, 1},
    {0x6A, "component_type", "mpeg_descr.ac3.component_type.reserved_flag", VALUE_BITS, 1, nullptr, 0, 7, 1},
    {0x6A, "component_type", "mpeg_descr.ac3.component_type.full_service_flag", VALUE_BITS, 1, nullptr, 0, 6,
     1},
    {0x6A, "component_type", "mpeg_descr.ac3.component_type.service_type_flags", VALUE_BITS, 1, nullptr, 0, 3,
     3},
    {0x6A, "component_type", "mpeg_descr.ac3.component_type.number_chan_flags", VALUE_BITS, 1, nullptr, 0, 0,
     3},
    {0x6A, "bsid_flag", "mpeg_descr.ac3.bsid", VALUE_NUMBER, 1, nullptr, 2},
    {0x6A, "mainid_flag", "mpeg_descr.ac3.mainid", VALUE_NUMBER, 1, nullptr, 2},
    {0x6A, "asvc_flag", "mpeg_descr.ac3.asvc", VALUE_NUMBER, 1, nullptr, 2},
    {0x6A, "count_additional_info_byte", "mpeg_descr.ac3.additional_info", VALUE_HEX_ROWS, 1},
    {0x7A, "component_type_flag", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 0, 0, 1},
    {0x7A, "bsid_flag", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 1, 0, 1},
    {0x7A, "mainid_flag", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 1, 0, 1},
    {0x7A, "asvc_flag", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 1, 0, 1},
    {0x7A, "mixinfoexists", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 0, 0, 1},
    {0x7A, "substream1_flag", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 0, 0, 1},
    {0x7A, "substream2_flag", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 0, 0, 1},
    {0x7A, "substream3_flag", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 0, 0, 1},
    {0x7A, "component_type", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 0, 0, 8},
    {0x7A, "bsid_flag", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 2, 0, 8},
    {0x7A, "mainid_flag", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 2, 0, 8},
    {0x7A, "asvc_flag", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 2, 0, 8},
    {0x7A, "substream1", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 0, 0, 8},
    {0x7A, "substream2", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 0, 0, 8},
    {0x7A, "substream3", "mpeg_descr.data", VALUE_PACKED, 1, nullptr, 0, 0, 8},
    {0x7A, "additional_info_byte", "mpeg_descr.data", VALUE_PACKED, 1},
    {0x7F, "descriptor_tag_extension", "mpeg_descr.ext.tag", VALUE_NUMBER, 1},
};

// Values by "table_id/field", in the order they were shown.
typedef std::map<std::string, std::vector<std::string>> tFieldValues;

// The table_id is written in decimal, as in "2/mpeg_descr.ac3.bsid" for a PMT. It separates the
// same descriptor in different tables, so the order in which the tables are walked does not have
// to match tshark's.
std::string FieldKey(uint32_t tableId, const std::string &field)
{
    return Num(tableId) + "/" + field;
}

// Both sides are rounded to three decimals by this one function and then compared as text, which
// hides the rounding noise of the scaling.
std::string Real(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// "257 (0x0101)" gives "257". Without a blank find answers npos and the whole text is returned.
std::string FirstToken(const std::string &text)
{
    return text.substr(0, text.find(' '));
}

// The bytes of hex rows ("0x12 0x34 "), as one run of hex digits.
std::string HexRun(const std::string &rows)
{
    std::string run;
    for (const std::string &byte : Split(rows, ' ')) {
        // The rows end in a blank, so splitting leaves an empty part that must not count as a byte
        // 0.
        if (byte.empty())
            continue;
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", Value(byte));
        run += hex;
    }
    return run;
}

// `rows`: the hex rows under the line, joined.
void OurValue(const tFieldMap &map, const std::string &value, const std::string &rows,
              std::vector<std::string> &out)
{
    // Turns one line of ours into the form tshark's value has after TheirValue. It appends none,
    // one or several values; whatever is not appended is not compared, and that is how empty texts
    // drop out for VALUE_TEXT but stay for VALUE_ANY_TEXT.
    switch (map.kind) {
    case VALUE_NUMBER:
        if (!value.empty())
            out.push_back(Num(Value(FirstToken(value))));
        break;
    case VALUE_PLUS_ONE:
        // Our line shows the count and tshark the coded number: the crafted mosaic's first byte
        // 0xA3 codes 2 horizontal cells, which stands for 3.
        out.push_back(Num(Value(FirstToken(value)) - 1));
        break;
    case VALUE_BITS:
        // The shift binds tighter than the mask. For component_type 0x42, shift 6 with one bit
        // gives 1, shift 3 with three bits gives 0, and shift 0 with three bits gives 2.
        out.push_back(Num(Value(FirstToken(value)) >> map.shift & ((1u << map.bits) - 1)));
        break;
    case VALUE_TEXT:
        if (!value.empty())
            out.push_back(value);
        break;
    case VALUE_ANY_TEXT:
        out.push_back(value);
        break;
    case VALUE_REAL:
        // strtod reads the leading number, the scale brings it into tshark's unit, and Real rounds
        // it.
        out.push_back(Real(std::strtod(FirstToken(value).c_str(), nullptr) * map.scale));
        break;
    case VALUE_BYTES:
        // Each byte becomes a value of its own, to match a field that tshark repeats byte by byte.
        for (const std::string &byte : Split(value, ' '))
            if (!byte.empty())
                out.push_back(Num(Value(byte)));
        break;
    case VALUE_HEX_RUN:
    case VALUE_HEX_ROWS: {
        // For VALUE_HEX_ROWS the rows count only when the line has no value. The VBI descriptor
        // needs this: its "reserved" label stands both for a number and for a heading over raw
        // bytes, and each has a row in the map. VALUE_NUMBER skips the empty value and this kind
        // skips the number, so a line feeds just one of the two fields.
        const std::string run = HexRun(map.kind == VALUE_HEX_RUN ? value : value.empty() ? rows : "");
        if (!run.empty())
            out.push_back(run);
        break;
    }
    case VALUE_PAREN_TEXT: {
        // From the first opening to the last closing parenthesis, so a text that has parentheses
        // itself stays whole. A line without a pair adds nothing.
        const size_t open = value.find('(');
        const size_t close = value.rfind(')');
        if (open != std::string::npos && close != std::string::npos && close > open)
            out.push_back(value.substr(open + 1, close - open - 1));
        break;
    }
    case VALUE_CODE24: {
        // The three characters sit in one number, the first on top: 0x46494E is "FIN".
        const uint32_t code = Value(FirstToken(value));
        out.push_back(std::string{static_cast<char>(code >> 16), static_cast<char>(code >> 8),
                                  static_cast<char>(code)});
        break;
    }
    // Nothing to do here: packed rows are collected over the whole descriptor by
    // OurDescriptorValues and EndDescriptor.
    case VALUE_PACKED:
        break;
    }
}

// Brings tshark's value into the same form. Numbers lose their hex notation, so 0x0101 becomes
// "257", and reals get three decimals; texts and hex runs stay as they are. Scale, shift and width
// are not applied, as they describe our side.
std::string TheirValue(const tFieldMap &map, const std::string &value)
{
    switch (map.kind) {
    case VALUE_NUMBER:
    case VALUE_BYTES:
    case VALUE_PLUS_ONE:
    case VALUE_BITS:
        return Num(Value(value));
    case VALUE_REAL:
        return Real(std::strtod(value.c_str(), nullptr));
    default:
        return value;
    }
}

// A line's label: its text before ": " (or a final ':'), else before its last blank ("Item 0").
std::string LabelOf(const std::string &text)
{
    // "service_id: 257 (0x0101)" gives "service_id", and "Item 0" gives "Item", so numbered
    // headings share one label and a row can name them as its parent.
    const size_t colon = text.find(": ");
    if (colon != std::string::npos)
        return text.substr(0, colon);
    if (!text.empty() && text.back() == ':')
        return text.substr(0, text.size() - 1);
    const size_t blank = text.rfind(' ');
    return blank == std::string::npos ? text : text.substr(0, blank);
}

// One descriptor's lines as they are read: the labels above the current line, how often each label
// was seen, and the bits its packed fields add up to.
struct tDescriptorWalk
{
    // -1 while no descriptor is being read, so lines of the table itself are passed over.
    int tag = -1;
    // The level of the descriptor_tag line. A line above this level no longer belongs to the
    // descriptor.
    uint16_t fieldLevel = 0;
    // A stack of level and label, the innermost last. Once entries at the current level or deeper
    // are removed, its top is the line that the current one stands under.
    std::vector<std::pair<uint16_t, std::string>> above;
    // How many lines with a label the descriptor has had, compared with the map's nth.
    std::map<std::string, uint8_t> seen;
    // One character, '0' or '1', for each bit, in the order of the lines. Parts of 1, 3 or 5 bits
    // can so be joined before bytes are formed.
    std::string packedBits;
    // The field that the packed bits go to; null when the descriptor has no packed row.
    const char *packedField = nullptr;
};

void AppendBits(std::string &bits, uint32_t value, uint8_t width)
{
    // Highest bit first, as the bits stand in the stream: value 5 with width 3 adds "101". Bits
    // above the width are ignored.
    for (int bit = width - 1; bit >= 0; --bit)
        bits += (value >> bit & 1) ? '1' : '0';
}

// Hands over the collected bits as one hex run and resets the walk. It is called at the next
// descriptor, at a line outside the descriptor and at the end of the table, so it may run when
// nothing was collected and then only resets.
void EndDescriptor(uint8_t tableId, tDescriptorWalk &walk, tFieldValues &out)
{
    if (walk.packedField && !walk.packedBits.empty()) {
        std::string hex;
        // Seven zeros complete a last part byte and add none when the bits already fill whole
        // bytes: 9 bits become 16 and give two bytes, while 8 become 15 and the loop stops after
        // one.
        const std::string bits = walk.packedBits + "0000000"; // a last part byte, filled up
        for (size_t at = 0; at + 8 <= bits.size(); at += 8) {
            const uint32_t byte = static_cast<uint32_t>(std::stoul(bits.substr(at, 8), nullptr, 2));
            char digits[4];
            std::snprintf(digits, sizeof digits, "%02x", byte);
            hex += digits;
        }
        out[FieldKey(tableId, walk.packedField)].push_back(hex);
    }
    walk = tDescriptorWalk();
}

// The descriptor lines of one rendered table: the lines after a descriptor's tag and length lines,
// at their level, belong to it.
void OurDescriptorValues(uint8_t tableId, const std::vector<tLevelLine> &lines, tFieldValues &out)
{
    // Reads the rendered text of a table back into values. Each descriptor_tag line opens a
    // descriptor, the levels tell where it ends and which heading a line stands under, and every
    // map row that fits the tag, label, parent and count takes a value from the line. Working on
    // the rendered lines tests the text a user sees, not merely the parsed record.
    tDescriptorWalk walk;
    const std::string tagPrefix = "descriptor_tag: ";
    for (size_t i = 0; i < lines.size(); ++i) {
        const tLevelLine &line = lines[i];
        if (line.text.compare(0, tagPrefix.size(), tagPrefix) == 0) {
            EndDescriptor(tableId, walk, out);
            walk.tag = static_cast<int>(Value(line.text.substr(tagPrefix.size())));
            walk.fieldLevel = line.level;
            // Deeper lines that follow directly have this label as their parent, which is how the
            // mosaic row with the parent "descriptor_length" picks the first of its three reserved
            // fields.
            walk.above.push_back({line.level, "descriptor_length"});
            // Steps over the descriptor's own length line. The map has a "descriptor_length" row
            // for tag 0x87 that means the length inside the channel list, and the outer line would
            // match it as well.
            ++i; // descriptor_length
            continue;
        }
        // Either no descriptor has begun yet or this line is shallower than its fields, like the
        // next service's title or the CRC. Ending it twice does no harm.
        if (walk.tag < 0 || line.level < walk.fieldLevel) {
            EndDescriptor(tableId, walk, out);
            continue;
        }
        // Removes siblings and anything deeper, so what is left on top is the nearest line with a
        // smaller level.
        while (!walk.above.empty() && walk.above.back().first >= line.level)
            walk.above.pop_back();
        const std::string parent = walk.above.empty() ? "" : walk.above.back().second;
        const std::string label = LabelOf(line.text);
        walk.above.push_back({line.level, label});
        // Counted before the lines without a value are left, so a heading with the same label
        // counts too.
        const uint8_t nth = ++walk.seen[label];
        const size_t colon = line.text.find(": ");
        // A heading without ": " has no value to compare, but it is already on the stack as a
        // possible parent.
        if (colon == std::string::npos)
            continue;
        const std::string value = line.text.substr(colon + 2);
        std::string rows;
        // Gathers the hex rows directly beneath, which are deeper and begin with "0x". They are
        // joined without a separator, since a row ends with a blank of its own.
        for (size_t j = i + 1;
             j < lines.size() && lines[j].level > line.level && lines[j].text.compare(0, 2, "0x") == 0; ++j)
            rows += lines[j].text;
        // The search goes on after a match, because one line may feed several fields:
        // component_type of the AC-3 descriptor is split over four rows.
        for (const tFieldMap &map : kDescriptorFields) {
            if (map.tag != walk.tag || label != map.label || (map.parent && parent != map.parent) ||
                (map.nth && map.nth != nth))
                continue;
            if (map.kind == VALUE_PACKED) {
                walk.packedField = map.field;
                // A number adds its bits, hex rows add their bytes, and a text adds its
                // characters. A VBI teletext entry for "eng" with type 2, magazine 1 and page 0x88
                // so adds 24 + 5 + 3 + 8 bits, which come out as "656e671188". This relies on our
                // lines standing in the order of the coded bits.
                if (map.bits) {
                    AppendBits(walk.packedBits, Value(FirstToken(value)), map.bits);
                } else if (!rows.empty()) {
                    for (const std::string &byte : Split(rows, ' '))
                        if (!byte.empty())
                            AppendBits(walk.packedBits, Value(byte), 8);
                } else {
                    for (char c : value)
                        AppendBits(walk.packedBits, static_cast<uint8_t>(c), 8);
                }
                continue;
            }
            std::vector<std::string> values;
            OurValue(map, value, rows, values);
            if (!values.empty()) {
                std::vector<std::string> &field = out[FieldKey(tableId, map.field)];
                field.insert(field.end(), values.begin(), values.end());
            }
        }
    }
    // The last descriptor may be followed by no further line that would end it, so its packed bits
    // are handed over here.
    EndDescriptor(tableId, walk, out);
}

// Renders each section that the array holds and reads its lines. It is a template because the
// record types and their render functions differ; what it needs from a record is the header and
// the lines. The table_id of the keys comes from the record and not from the array.
template <typename tRecord, typename tRender>
void RenderedValues(tSiSectionArray<tRecord> &array, tRender render, tFieldValues &out)
{
    for (uint32_t s = 0; s < array.count; ++s) {
        tRecord &record = array.records[s];
        if (SiSectionLength(record.header) == 0)
            continue;
        render(&record);
        OurDescriptorValues(record.header.tableId, LevelLines(record), out);
    }
}

// Collects our values from the tables of the finished collector. Only the actual NIT, SDT and
// present/following EIT are read, so a stream for this comparison should keep its descriptors out
// of the "other" tables, which tshark would list too. Within one table_id the values follow the
// collector's order, which has to agree with the order in the stream.
tFieldValues OurDescriptorFields(const std::string &path)
{
    tSiCollector collector;
    SiReadTsFile(&collector, path.c_str(), nullptr);
    tFieldValues values;
    for (uint16_t list = 0; list < collector.pmtListCount; ++list)
        RenderedValues(collector.pmtList[list], SiPmtRender, values);
    RenderedValues(collector.cat, SiCatRender, values);
    RenderedValues(collector.nitActual, SiNitRender, values);
    RenderedValues(collector.bat, SiBatRender, values);
    RenderedValues(collector.sdtActual, SiSdtRender, values);
    RenderedValues(collector.eitPfActual, SiEitRender, values);
    // The TOT is a single record with a flag, not an array of sections, so it does not go through
    // RenderedValues.
    if (collector.tot.present) {
        SiTotRender(&collector.tot.record);
        OurDescriptorValues(collector.tot.record.time.tableId, LevelLines(collector.tot.record), values);
    }
    SiFreeAllTables(&collector);
    return values;
}

bool TheirDescriptorFields(const QString &tshark, const std::string &path, tFieldValues &values,
                           std::string &error)
{
    std::vector<const tFieldMap *> fields;
    // Several rows name the same field, such as the service id of both logical channel
    // descriptors. Each field is asked for once, or its values would be counted once per row; the
    // first row that names it stands for it from here on.
    for (const tFieldMap &map : kDescriptorFields) {
        bool seen = false;
        for (const tFieldMap *known : fields)
            seen = seen || std::string(known->field) == map.field;
        if (!seen)
            fields.push_back(&map);
    }
    // Values within a field are joined by the control character 0x1F and not by a comma, since the
    // texts compared here may contain commas. The table_id is the first column, so the map's
    // fields begin at column 1.
    QStringList arguments{"-n",
                          "-r",
                          QString::fromStdString(path),
                          "-T",
                          "fields",
                          "-E",
                          "separator=|",
                          "-E",
                          "occurrence=a",
                          "-E",
                          "aggregator=\x1f",
                          "-e",
                          "mpeg_sect.tid"};
    for (const tFieldMap *map : fields)
        arguments << "-e" << map->field;
    QProcess process;
    process.start(tshark, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        error = process.readAllStandardError().toStdString();
        return false;
    }
    // A table repeated in the stream is one table to the collector: each distinct line counts once.
    std::set<std::string> seen;
    // The set makes an exact repeat count once. It compares only the printed columns, so two
    // sections of one table_id that show the same values throughout count once too; a crafted
    // stream needs sections that differ.
    for (const std::string &line : Split(process.readAllStandardOutput().toStdString(), '\n')) {
        const std::vector<std::string> f = Split(line, '|');
        if (f.size() != fields.size() + 1 || f[0].empty() || !seen.insert(line).second)
            continue;
        const uint32_t tableId = Value(f[0]);
        for (size_t i = 0; i < fields.size(); ++i) {
            // An empty column means that the section does not have the field. An empty text is
            // therefore seen only next to another value, as with the provider names "Prv" and ""
            // of the multilingual descriptor, where the separator keeps its place.
            if (f[i + 1].empty())
                continue;
            for (const std::string &value : Split(f[i + 1], '\x1f'))
                values[FieldKey(tableId, fields[i]->field)].push_back(TheirValue(*fields[i], value));
        }
    }
    return true;
}

// Writes one line per key with each value in brackets, which keeps empty values and blanks
// visible. The map is sorted by key, so both sides come out in the same order and can be compared
// as whole texts.
std::string DescribeValues(const tFieldValues &values)
{
    std::string text;
    for (const auto &item : values) {
        text += "  " + item.first + ":";
        for (const std::string &value : item.second)
            text += " [" + value + "]";
        text += "\n";
    }
    return text;
}

// `required`: "table_id/field" keys that tshark must show, so the stream carries what it is made for.
void CompareDescriptorFields(const QString &tshark, const std::string &path, size_t minimumFields,
                             const std::vector<std::string> &required = {})
{
    tFieldValues theirs;
    std::string error;
    // Without tshark's values there is nothing to compare, so the test stops here with tshark's
    // own message.
    ASSERT_TRUE(TheirDescriptorFields(tshark, path, theirs, error)) << error;
    const tFieldValues ours = OurDescriptorFields(path);
    // Counts keys, that is fields per table, not single values. It guards against a stream in
    // which tshark finds so little that the comparison would say nothing.
    EXPECT_GE(theirs.size(), minimumFields) << DescribeValues(theirs);
    for (const std::string &key : required)
        EXPECT_EQ(theirs.count(key), 1u) << key << "\n" << DescribeValues(theirs);
    // Comparing the full texts also catches a key that only one side has and values in another
    // order, and the failure shows both lists.
    EXPECT_EQ(DescribeValues(ours), DescribeValues(theirs));
}

// Whether what ffmpeg prints for `arguments` (its encoders, a muxer's help) holds every one of
// `words`.
bool FfmpegOffers(const QString &ffmpeg, const QStringList &arguments, const QStringList &words)
{
    // Looks at the printed text alone, not at the exit code. When ffmpeg cannot be started or
    // takes longer than 30 seconds the answer is no, and the caller skips its test or leaves the
    // option out.
    QProcess help;
    help.start(ffmpeg, QStringList{"-hide_banner"} + arguments);
    if (!help.waitForFinished(30000))
        return false;
    const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
    for (const QString &word : words)
        if (!text.contains(word))
            return false;
    return true;
}

// One logical channel entry: service_id, visible flag, bits 14-10 clear, a 10-bit number.
tBytes Channel(uint16_t serviceId, bool visible, uint16_t number)
{
    // Channel(0x101, true, 5) gives 01 01 80 05, and Channel(0x102, false, 1023) gives 01 02 03
    // FF. The mask keeps a larger number from reaching bits 14-10, where the two decoders would
    // read different values.
    tBytes bytes;
    Put16(bytes, serviceId);
    Put16(bytes, (visible ? 0x8000 : 0) | (number & 0x03FF));
    return bytes;
}

// Writes each section in turn on its PID, with one continuity counter per PID, to a temporary
// file; answers its path, or an empty one when the file cannot be written.
std::string WriteCraftedStream(const char *name, const std::vector<std::pair<uint16_t, tBytes>> &sections)
{
    // A PID's counter begins at 0 on first use and carries on after that, so SDT and BAT, which
    // share PID 0x0011, are numbered as one run of packets.
    std::map<uint16_t, uint8_t> cc;
    std::vector<tBytes> stream;
    for (const auto &section : sections)
        AppendPackets(stream, Packetize(section.first, {section.second}, cc[section.first]));
    const std::string path = (TestSupport::makeTempDir() + "/" + name).toStdString();
    return WriteFile(path, stream) ? path : std::string();
}

} // namespace

// Takes a stream from an independent muxer, with video and audio of one second each. The ids are
// set to different values (4660, 77, 8755), so two fields read in each other's place would show.
// Version 5 is set to compare a version other than 0.
TEST_F(TsharkCheck, StreamWrittenByFfmpegDecodesAlike)
{
    if (tshark.isEmpty() || ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg or tshark is not installed; the independent check is skipped";
    // The muxer's help is asked first, as an ffmpeg without this flag would fail on the option.
    // Without it the test still runs, with one table less.
    const bool withNit = FfmpegOffers(ffmpeg, {"-h", "muxer=mpegts"}, {"Enable NIT"});

    tFfmpegOptions options{{"-c:v", "mpeg2video"},
                           {"-c:a", "mp2"},
                           {"-metadata", "service_name=Check One"},
                           {"-metadata", "service_provider=Maker"},
                           {"-mpegts_service_id", "4660"},
                           {"-mpegts_transport_stream_id", "77"},
                           {"-mpegts_original_network_id", "8755"},
                           {"-mpegts_pmt_start_pid", "512"},
                           {"-mpegts_start_pid", "768"},
                           {"-tables_version", "5"}};
    if (withNit)
        options.push_back({"-mpegts_flags", "nit"});
    const std::string path = WriteFfmpegStream(
        "ffmpeg.ts", {"testsrc=duration=1:size=160x120:rate=10", "sine=duration=1"}, options);
    ASSERT_FALSE(path.empty());
    // PAT, PMT, SDT and, where the muxer writes one, the NIT.
    Compare(path, withNit ? 4 : 3);
}

// Uses sections of our own to reach what ffmpeg does not write: a CAT, a BAT, "other" tables, a
// section longer than a packet, and versions that go up and down. Eight slots are held at the end:
// PAT, CAT, two PMTs, NIT, SDT 0x42, SDT 0x46 and BAT.
TEST_F(TsharkCheck, CraftedStreamWithSeveralTablesAndVersionsDecodesAlike)
{
    if (tshark.isEmpty())
        GTEST_SKIP() << "tshark is not installed; the independent check is skipped";
    // One continuity counter for each PID, carried through the whole stream. The BAT is sent with
    // ccSdt because it shares PID 0x0011 with the SDT.
    uint8_t ccPat = 0, ccCat = 0, ccNit = 0, ccSdt = 0, ccPmt1 = 0, ccPmt2 = 0;
    std::vector<tBytes> stream;
    const tBytes pat = PatSection(1, {{0, 0x10}, {0x101, 0x200}, {0x102, 0x210}}, 3);
    const tBytes pmt1 = PmtSection(0x101, 0x201, {},
                                   {{0x02, 0x201, {}}, {0x04, 0x202, Descriptor(0x0A, Text("eng\x01"))}}, 1);
    const tBytes pmt2 = PmtSection(0x102, 0x211, Descriptor(0x09, {0x0B, 0x00, 0xE1, 0x11}),
                                   {{0x1B, 0x211, {}}, {0x0F, 0x212, {}}}, 7);
    // Only the version and the first service's name vary, so the three SDTs sent below compete for
    // the same slot.
    auto sdt = [](uint8_t version, const std::string &first) {
        return SdtSection(0x42, 1, 0x2233,
                          {{0x101, 4, ServiceDescriptor(1, "Crafter", first)},
                           {0x102, 4, ServiceDescriptor(2, "Crafter", "Beta Radio")}},
                          version);
    };
    // Version 4 of section 0 of table 0x46. The long SDT below has another transport_stream_id but
    // the same slot, since the key consists of table_id and section number.
    const tBytes sdtOther =
        SdtSection(0x46, 9, 0x2233, {{0x501, 4, ServiceDescriptor(1, "Far", "Remote")}}, 4);
    const tBytes nit =
        NetworkSection(0x40, 0x3001, Descriptor(0x40, Text("Crafted Net")),
                       {{1, 0x2233, {}}, {9, 0x2233, Descriptor(0x41, {0x05, 0x01, 0x01})}}, 2);
    const tBytes bat = NetworkSection(0x4A, 0x0042, Descriptor(0x47, Text("Bouquet")), {{1, 0x2233, {}}}, 5);
    const tBytes cat = LongSection(Long(0x01, 0xFFFF, 6), Descriptor(0x09, {0x0B, 0x00, 0xFF, 0xF0}));
    // A long SDT that spans packets, with a dozen services.
    std::vector<tSdtService> many;
    // Twelve services of 29 bytes each, which with the fixed part and the CRC make 363 bytes,
    // while a packet has room for 184.
    for (uint16_t id = 0x700; id < 0x70C; ++id)
        many.push_back({id, 4, ServiceDescriptor(1, "Crafter", "Channel " + Num(id))});
    const tBytes sdtLong = SdtSection(0x46, 10, 0x2233, many, 0, 0, 0);

    // The second round repeats identical tables. They must not be delivered again, either by the
    // collector or by Expected.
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
    // Version 3 replaces the version 1 of both rounds, so this slot is delivered a second time.
    AppendPackets(stream, Packetize(0x0011, {sdt(3, "Alpha HD")}, ccSdt));
    AppendPackets(stream, Packetize(0x0000, {pat}, ccPat));
    AppendPackets(stream, Packetize(0x0011, {sdt(2, "Alpha Old")}, ccSdt)); // older: not taken
    AppendPackets(stream, Packetize(0x0011, {sdtLong}, ccSdt));             // same slot as sdtOther, older
    // The long table again, now with version 5: it beats the 4 held in the slot, so this time the
    // section that spans packets is taken.
    AppendPackets(stream, Packetize(0x0011, {SdtSection(0x46, 10, 0x2233, many, 5)}, ccSdt));
    const std::string path = (TestSupport::makeTempDir() + "/crafted.ts").toStdString();
    ASSERT_TRUE(WriteFile(path, stream));
    Compare(path, 8);
}

// Compares descriptor values in tables that ffmpeg wrote. It skips where the muxer cannot write a
// NIT, because the network name and service list descriptors come from there. The sample rate of
// 48000 and the two channels suit the SMPTE 302M encoder, which "-strict -2" permits as an
// experimental one.
TEST_F(TsharkCheck, DescriptorsWrittenByFfmpegShowTheSameValues)
{
    if (tshark.isEmpty() || ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg or tshark is not installed; the independent check is skipped";
    if (!FfmpegOffers(ffmpeg, {"-h", "muxer=mpegts"}, {"Enable NIT"}))
        GTEST_SKIP() << "this ffmpeg writes no NIT";
    // The SMPTE 302M stream brings a registration descriptor, both audio streams an ISO 639 one.
    const std::string path = WriteFfmpegStream(
        "descriptors.ts", {"testsrc=duration=1:size=160x120:rate=10", "sine=duration=1:sample_rate=48000"},
        {{"-map", "0:v"},
         {"-map", "1:a"},
         {"-map", "1:a"},
         {"-c:v", "mpeg2video"},
         {"-c:a:0", "mp2"},
         {"-c:a:1", "s302m"},
         {"-ac:a:1", "2"},
         {"-strict", "-2"},
         {"-metadata:s:a:0", "language=fin"},
         {"-metadata:s:a:1", "language=swe"},
         {"-metadata", "service_name=Check One"},
         {"-metadata", "service_provider=Maker"},
         {"-mpegts_service_id", "4660"},
         {"-mpegts_flags", "nit"}});
    ASSERT_FALSE(path.empty());
    // Registration, ISO 639, service, network name and service list.
    CompareDescriptorFields(tshark, path, 10);
}

// Carries many descriptors in one stream, placed in the tables they belong to: PMT, CAT, NIT, SDT,
// BAT and EIT. The payloads are written out as bytes, with values chosen to be non-zero and
// different where possible, so a field read from the wrong bits shows up against tshark.
TEST_F(TsharkCheck, CraftedDescriptorsShowTheSameValues)
{
    if (tshark.isEmpty())
        GTEST_SKIP() << "tshark is not installed; the independent check is skipped";
    const tBytes pat = PatSection(1, {{0, 0x10}, {0x101, 0x200}});
    const tBytes programInfo = Append2(
        Append2(Descriptor(0x05, Append2(Text("CUEI"), {0x01, 0xAB})), Descriptor(0x0E, {0xC1, 0x23, 0x45})),
        Descriptor(0x09, {0x0B, 0x00, 0xE1, 0x11, 0x01, 0xAB}));
    // 0x48 is frame_rate_code 9 with MPEG_1_only_flag clear, so two more bytes follow: profile and
    // level 0x85, then 0xBF with the extension flag set and reserved 31. The stream `other` below
    // has the short form, 0x04, where the flag is set and nothing follows.
    tBytes video = Descriptor(0x02, {0x48, 0x85, 0xBF});
    Append(video, Descriptor(0x06, {0x02}));
    Append(video, Descriptor(0x10, {0xC1, 0x02, 0x03, 0x44, 0x05, 0x06}));
    Append(video, Descriptor(0x11, {0xFE}));
    // 0xC5 is the external clock bit, a reserved bit and accuracy 5; the top three bits of 0xE3
    // are the exponent 7.
    Append(video, Descriptor(0x0B, {0xC5, 0xE3}));
    const tBytes audio = Append2(Descriptor(0x03, {0xDD}), Descriptor(0x0A, Text("eng\x01")));
    const tBytes other = Append2(Descriptor(0x0A, Text("fin\x03")), Descriptor(0x02, {0x04}));
    const tBytes pmt = PmtSection(0x101, 0x201, programInfo,
                                  {{0x02, 0x201, video}, {0x04, 0x202, audio}, {0x06, 0x203, other}});
    const tBytes cat =
        LongSection(Long(0x01, 0xFFFF, 1), Append2(Descriptor(0x09, {0x0B, 0x00, 0xFF, 0xF0}),
                                                   Descriptor(0x09, {0x09, 0x8C, 0xE1, 0x00, 0x12})));

    const tBytes networkLoop =
        Append2(Descriptor(0x40, Text("Crafted Net")), Descriptor(0x5F, {0x00, 0x00, 0x00, 0x29}));
    // Frequency, position and symbol rate are BCD digits: 11.75000, 19.2 and 27.5000. The flag
    // byte 0xA5 is east, polarization 1, roll_off 0, modulation_system 1 and modulation_type 1,
    // and the last four bits are FEC 3.
    tBytes satellite = Descriptor(0x43, {0x01, 0x17, 0x50, 0x00, 0x01, 0x92, 0xA5, 0x02, 0x75, 0x00, 0x03});
    Append(satellite, Descriptor(0x41, {0x01, 0x01, 0x01, 0x01, 0x02, 0x19}));
    Append(satellite, Descriptor(0x5F, {0x00, 0x00, 0x00, 0x29}));
    // One visible and one hidden channel; 1023 is the largest number that the 10 bits can hold.
    Append(satellite, Descriptor(0x83, Append2(Channel(0x101, true, 5), Channel(0x102, false, 1023))));
    tBytes cable = Descriptor(0x44, {0x03, 0x12, 0x00, 0x00, 0xFF, 0xF2, 0x03, 0x00, 0x69, 0x00, 0x05});
    // List id 1, name length 3, "All" and the country "FIN". The 8 pushed next is the length of
    // the two channel entries of 4 bytes each.
    tBytes list = Append2({0x01, 0x03}, Text("AllFIN"));
    list.push_back(8);
    Append(list, Append2(Channel(0x201, true, 1), Channel(0x202, true, 2)));
    Append(cable, Descriptor(0x87, list));
    // The flag byte 0x13 has modulation_system clear. Bits 4-3 are then called "zero" instead of
    // roll_off, so this second satellite descriptor is needed to compare that row of the map.
    tBytes satelliteDvbS =
        Descriptor(0x43, {0x01, 0x23, 0x45, 0x67, 0x13, 0x00, 0x72, 0x02, 0x20, 0x00, 0x0F});
    const tBytes terrestrial =
        Descriptor(0x5A, {0x02, 0xD3, 0x44, 0x40, 0x13, 0x82, 0xE3, 0xFF, 0xFF, 0xFF, 0xFF});
    // Four transport streams, because each delivery descriptor describes one of them: two
    // satellite forms, cable and terrestrial.
    const tBytes nit = NetworkSection(
        0x40, 0x3001, networkLoop,
        {{1, 0x2233, satellite}, {2, 0x2233, cable}, {3, 0x2233, satelliteDvbS}, {4, 0x2233, terrestrial}},
        2);

    // 0x85 is country_availability_flag 1 and reserved 5, followed by two country codes of three
    // letters.
    const tBytes bouquetLoop =
        Append2(Descriptor(0x47, Text("Bouquet")), Descriptor(0x49, Append2({0x85}, Text("FINSWE"))));
    const tBytes bat =
        NetworkSection(0x4A, 0x0042, bouquetLoop, {{1, 0x2233, Descriptor(0x41, {0x01, 0x01, 0x01})}}, 5);

    tBytes first = ServiceDescriptor(0x19, "Crafter", "Alpha HD");
    Append(first, Descriptor(0x53, {0x0B, 0x00, 0x09, 0x8C}));
    Append(first, Descriptor(0x50, Append2({0xF2, 0x03, 0x07}, Text("engStereo"))));
    // The name in UTF-8 (selector 0x15).
    tBytes second = Descriptor(0x48, Append2({0x04, 0x00, 0x06}, Text("\x15"
                                                                      "Caf\xC3\xA9")));
    // Two references of 6 bytes each: transport stream, original network and service.
    Append(second,
           Descriptor(0x4B, {0x00, 0x01, 0x22, 0x33, 0x01, 0x03, 0x00, 0x02, 0x22, 0x33, 0x01, 0x04}));
    // The provider name is empty on purpose. Its length 0 is still compared, while the empty text
    // drops out on both sides.
    tBytes third = ServiceDescriptor(0x05, "", "Later");
    Append(third, Descriptor(0x4C, {0x01, 0x02}));
    Append(third, Descriptor(0x72, {0x80, 0x00, 0x01, 0x00, 0x02}));
    Append(third, Descriptor(0x49, Append2({0x7F}, Text("DEU"))));
    const tBytes sdt =
        SdtSection(0x42, 1, 0x2233, {{0x101, 4, first}, {0x102, 4, second}, {0x103, 1, third}}, 3);

    const tBytes loop = Append2(Descriptor(0x54, {0x10, 0x00, 0x3F, 0xAB}),
                                Descriptor(0x50, Append2({0x01, 0x03, 0x02}, Text("finVideo"))));
    // Event 0x0042 with its start time and duration as BCD, 12:45:00 and 01:30:00, then running
    // status 4, and the length of the descriptor loop passed along with the loop itself.
    const tBytes eit = LongSection(
        Long(0x4E, 0x0101, 1),
        EitBody(Event(0x0042, 0xC079, 0x124500, 0x013000, 4, 0, static_cast<uint16_t>(loop.size()), loop)));

    const std::string path = WriteCraftedStream("crafted-descriptors.ts", {{0x0000, pat},
                                                                           {0x0001, cat},
                                                                           {0x0200, pmt},
                                                                           {0x0010, nit},
                                                                           {0x0011, sdt},
                                                                           {0x0011, bat},
                                                                           {0x0012, eit}});
    ASSERT_FALSE(path.empty());
    // The high minimum makes sure that tshark recognised the bulk of the crafted descriptors
    // before the two lists are compared.
    CompareDescriptorFields(tshark, path, 80);
}

// Adds the descriptors that belong to events, subtitles, teletext, links and the time table,
// spread over PMT, SDT, EIT and TOT.
TEST_F(TsharkCheck, CraftedEventStreamAndLinkageDescriptorsShowTheSameValues)
{
    if (tshark.isEmpty())
        GTEST_SKIP() << "tshark is not installed; the independent check is skipped";
    const tBytes pat = PatSection(1, {{0, 0x10}, {0x101, 0x200}});
    tBytes subtitles = Descriptor(0x59, Append2(Text("fin"), {0x10, 0x00, 0x01, 0x00, 0x02}));
    Append(subtitles, Descriptor(0x52, {0x07}));
    const tBytes teletext = Descriptor(0x56, Append2(Text("eng"), {0x11, 0x88}));
    const tBytes pmt = PmtSection(0x101, 0x201, {}, {{0x06, 0x201, teletext}, {0x06, 0x202, subtitles}});
    tBytes service = ServiceDescriptor(1, "Crafter", "Alpha");
    // Linkage type 0x0D carries an event part: target event 0x1234, then 0xC5 as target_listed 1,
    // event_simulcast 1 and reserved 5, and one private byte. The second linkage has type 1, which
    // ends after the type, so both lengths are covered.
    Append(service, Descriptor(0x4A, {0x00, 0x01, 0x22, 0x33, 0x01, 0x02, 0x0D, 0x12, 0x34, 0xC5, 0xCC}));
    Append(service, Descriptor(0x4A, {0x00, 0x01, 0x22, 0x33, 0x01, 0x03, 0x01}));
    // Data broadcast id 5 on component 7, one selector byte 0xAA, then the language and a text
    // whose length 2 stands before "Hi".
    Append(service, Descriptor(0x64, Append2({0x00, 0x05, 0x07, 0x01, 0xAA}, Text("eng\x02Hi"))));
    Append(service, Descriptor(0x66, {0x01, 0x23, 0xAB}));
    // 0xFB is four reserved bits, do_not_scramble 1, remote access 1 and do_not_apply_revocation
    // 1.
    Append(service, Descriptor(0x7E, {0xFB}));
    const tBytes sdt = SdtSection(0x42, 1, 0x2233, {{0x101, 4, service}}, 1);
    tBytes events = Descriptor(0x4D, Append2(Text("fin\x02Nm"), Text("\x03Txt")));
    // 0x12 is descriptor 1 with 2 as the last one. The item loop is 6 bytes long, the two lengths
    // and the two texts "De" and "It", and the closing text "Txt" has its own length 3.
    Append(events,
           Descriptor(0x4E, Append2({0x12}, Append2(Text("eng"), Append2({6, 2}, Text("De\x02It\x03Txt"))))));
    Append(events, Descriptor(0x4F, {0x00, 0x01, 0x00, 0x02}));
    // A single rating, as tshark shows only the first one of a descriptor.
    Append(events, Descriptor(0x55, Text("FIN\x05")));
    // The byte 0x61 splits into sb_size 1 in the top two bits and sb_leak_rate 33 in the other
    // six.
    Append(events, Descriptor(0x61, {0x61}));
    const tBytes eit =
        LongSection(Long(0x4E, 0x0101, 1), EitBody(Event(0x0042, 0xC079, 0x124500, 0x013000, 4, 0,
                                                         static_cast<uint16_t>(events.size()), events)));
    // 0x03 is region 0, one reserved bit and polarity 1. An offset of 01:00, the time of change
    // and the next offset 02:00 follow in BCD.
    const tBytes offsets =
        Descriptor(0x58, Append2(Text("DEU"), {0x03, 0x01, 0x00, 0xC0, 0x79, 0x12, 0x45, 0x00, 0x02, 0x00}));
    const tBytes tot = TotSection(0xC079, 0x124500, static_cast<uint16_t>(offsets.size()), offsets);

    const std::string path = WriteCraftedStream(
        "crafted-events.ts", {{0x0000, pat}, {0x0200, pmt}, {0x0011, sdt}, {0x0012, eit}, {0x0014, tot}});
    ASSERT_FALSE(path.empty());
    CompareDescriptorFields(tshark, path, 40);
}

// Covers the descriptors with nested loops or repeated labels and the two that tshark shows as raw
// bytes. It is here that the map's parent, nth and packed rows are put to use.
TEST_F(TsharkCheck, CraftedVbiMosaicTelephoneMultilingualAndAudioDescriptorsShowTheSameValues)
{
    if (tshark.isEmpty())
        GTEST_SKIP() << "tshark is not installed; the independent check is skipped";
    const tBytes pat = PatSection(1, {{0, 0x10}, {0x101, 0x200}});
    // Peak rate 1 Mbit/s, a minimum rate, a buffer of 2000 bytes.
    const tBytes partial = Descriptor(0x63, {0xC0, 0x09, 0xC4, 0x3F, 0x12, 0x34, 0x47, 0xD0});
    // Two teletext lines, then a service whose bytes are reserved. tshark 4.0 shows line_offset as
    // the whole byte, so reserved and field_parity stay clear.
    const tBytes vbi = Descriptor(0x45, {0x01, 0x02, 0x05, 0x17, 0x03, 0x03, 0xAA, 0xBB, 0xCC});
    // Two entries of 5 bytes. tshark gives the payload as one run, so our packed fields must add
    // up to "656e67118866696e0a01".
    const tBytes vbiTeletext =
        Descriptor(0x46, Append2(Append2(Text("eng"), {0x11, 0x88}), Append2(Text("fin"), {0x0A, 0x01})));
    // 0xF5 sets the four flags and reserved 5, so the component type, bsid, mainid and asvc bytes
    // all follow, and then two additional bytes.
    const tBytes ac3 = Descriptor(0x6A, {0xF5, 0x42, 0x08, 0x03, 0x05, 0x11, 0x22});
    // With 0xFF the eight flag bits are set and seven bytes follow for them, then one additional
    // byte. The packed run must come out as "ff4210020701020399".
    const tBytes enhancedAc3 = Descriptor(0x7A, {0xFF, 0x42, 0x10, 0x02, 0x07, 0x01, 0x02, 0x03, 0x99});
    const tBytes pmt = PmtSection(
        0x101, 0x201, partial,
        {{0x06, 0x201, vbi}, {0x06, 0x202, vbiTeletext}, {0x06, 0x203, ac3}, {0x06, 0x204, enhancedAc3}});

    // A bouquet-related cell of two elementary cells, and an event-related one of none.
    const tBytes mosaic = Descriptor(0x51, {0xA3, 0x08, 0x05, 2,    0x41, 0x02, 1,    0x12, 0x34, 0x0C, 0x01,
                                            0,    4,    0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04});
    // Lengths 1, 2, 1, 3 and 4.
    const tBytes telephone = Descriptor(0x57, Append2({0xE4, 0xA9, 0xB4}, Text("4127089"
                                                                               "5551")));
    // Two languages: "eng" with provider "Prv" and name "Name", and "fin" with an empty provider
    // and "Nm". The empty one is compared here, as tshark does show it in this descriptor.
    const tBytes serviceNames = Descriptor(
        0x5D, Append2(Append2(Text("eng"), Append2({3}, Append2(Text("Prv"), Append2({4}, Text("Name"))))),
                      Append2(Text("fin"), Append2({0, 2}, Text("Nm")))));
    tBytes service = Append2(mosaic, telephone);
    Append(service, serviceNames);
    const tBytes sdt = SdtSection(0x42, 1, 0x2233, {{0x101, 4, service}}, 1);

    const tBytes networkNames = Descriptor(0x5B, Append2(Append2(Text("eng"), Append2({3}, Text("Net"))),
                                                         Append2(Text("fin"), Append2({4}, Text("Verk")))));
    // T2: plp 1, system 0x2345, MISO 7 MHz, 1/8, 8k, one cell at 474 MHz.
    const tBytes t2 =
        Descriptor(0x7F, {0x04, 0x01, 0x23, 0x45, 0x44, 0x44, 0x00, 0x07, 0x04, 0x85, 0x2C, 0xE0, 0x00});
    // Only the extension tag 0x04 of the T2 descriptor is compared; the body is there so that our
    // side has a full descriptor to render.
    const tBytes nit = NetworkSection(0x40, 0x3001, networkNames, {{1, 0x2233, t2}}, 2);
    const tBytes bouquetNames = Descriptor(0x5C, Append2(Text("eng"), Append2({2}, Text("Bq"))));
    const tBytes bat = NetworkSection(0x4A, 0x0042, bouquetNames, {{1, 0x2233, {}}}, 5);

    // Day 24, month 12, 20:15.
    const uint32_t label = 24u << 15 | 12u << 11 | 20u << 6 | 15u;
    // The label is 0xC650F, 20 bits wide. Its top four bits share the first byte with four
    // reserved ones, so the payload is FC 65 0F.
    tBytes events = Descriptor(0x69, {static_cast<uint8_t>(0xF0 | label >> 16),
                                      static_cast<uint8_t>(label >> 8), static_cast<uint8_t>(label)});
    Append(events, Descriptor(0x5E, Append2({7}, Append2(Text("eng"), Append2({6}, Text("Stereo"))))));
    const tBytes eit =
        LongSection(Long(0x4E, 0x0101, 1), EitBody(Event(0x0042, 0xC079, 0x124500, 0x013000, 4, 0,
                                                         static_cast<uint16_t>(events.size()), events)));

    const std::string path = WriteCraftedStream(
        "crafted-vbi-mosaic.ts",
        {{0x0000, pat}, {0x0200, pmt}, {0x0011, sdt}, {0x0011, bat}, {0x0010, nit}, {0x0012, eit}});
    ASSERT_FALSE(path.empty());
    CompareDescriptorFields(tshark, path, 60);
}

// Takes the AC-3 and enhanced AC-3 descriptors from ffmpeg's own encoders and muxer, as a check on
// the bytes crafted above. One sine source is mapped twice and encoded once in each format.
TEST_F(TsharkCheck, AudioDescriptorsOfAnFfmpegSystemBStreamShowTheSameValues)
{
    if (tshark.isEmpty() || ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg or tshark is not installed; the independent check is skipped";
    // The blanks around the names matter: without them "ac3" would also be found within "eac3".
    // The encoders and the muxer flag are asked for separately, because either may be missing from
    // a build.
    if (!FfmpegOffers(ffmpeg, {"-encoders"}, {" ac3 ", " eac3 "}) ||
        !FfmpegOffers(ffmpeg, {"-h", "muxer=mpegts"}, {"system_b"}))
        GTEST_SKIP() << "this ffmpeg has no ac3 or eac3 encoder, or no system_b flag";
    // System B writes the AC-3 and enhanced AC-3 descriptors of DVB, not the registration kind.
    const std::string path = WriteFfmpegStream("system-b.ts", {"sine=duration=1:sample_rate=48000"},
                                               {{"-map", "0:a"},
                                                {"-map", "0:a"},
                                                {"-c:a:0", "ac3"},
                                                {"-c:a:1", "eac3"},
                                                {"-metadata:s:a:0", "language=fin"},
                                                {"-metadata", "service_name=Check One"},
                                                {"-mpegts_flags", "system_b"}});
    ASSERT_FALSE(path.empty());
    // The minimum alone could be met by other descriptors. The required keys, for table_id 2, the
    // PMT, prove that the AC-3 fields and the raw bytes of the enhanced AC-3 descriptor are in the
    // stream.
    CompareDescriptorFields(
        tshark, path, 8,
        {"2/mpeg_descr.ac3.component_type_flag", "2/mpeg_descr.ac3.bsid", "2/mpeg_descr.data"});
}

// The whole sb_leak_rate table against the rates tshark names for the codes ("27,0 Mbit/s").
TEST_F(TsharkCheck, ShortSmoothingBufferLeakRatesMatchTsharksTable)
{
    if (tshark.isEmpty())
        GTEST_SKIP() << "tshark is not installed; the independent check is skipped";
    // One PMT with a short smoothing buffer descriptor of each code; tshark names them in its tree.
    tBytes loop;
    // The rate is in the low six bits, so the 64 codes cover the whole table, with sb_size 0 in
    // the top two bits.
    for (uint32_t code = 0; code < 64; ++code)
        Append(loop, Descriptor(0x61, {static_cast<uint8_t>(code)}));
    const std::string path =
        WriteCraftedStream("leak-rates.ts", {{0x0000, PatSection(1, {{0x101, 0x200}})},
                                             {0x0200, PmtSection(0x101, 0x201, {}, {{0x06, 0x201, loop}})}});
    ASSERT_FALSE(path.empty());
    QProcess process;
    // The full tree is asked for and not the field, because the field gives only the code while
    // the tree also prints the rate's name.
    process.start(tshark, {"-n", "-r", QString::fromStdString(path), "-V"});
    ASSERT_TRUE(process.waitForFinished(120000));
    std::map<uint32_t, std::string> theirs; // "..11 0000 = SB Leak Rate: 27,0 Mbit/s (0x30)"
    const std::string name = "SB Leak Rate: ";
    for (const std::string &line : Split(process.readAllStandardOutput().toStdString(), '\n')) {
        const size_t at = line.find(name);
        // Searched from the end, as the code in parentheses closes the line. Value reads "0x30)"
        // as 48, which becomes the key, and the text between the label and this place is the rate.
        const size_t open = line.rfind(" (");
        if (at != std::string::npos && open != std::string::npos && open > at)
            theirs[Value(line.substr(open + 2))] = line.substr(at + name.size(), open - at - name.size());
    }
    // Each code must have been found, or the lookup below would add an empty text for the missing
    // one and compare against it.
    ASSERT_EQ(theirs.size(), 64u);
    for (uint32_t code = 0; code < 64; ++code) {
        const DescriptorCases::tLines lines = DescriptorCases::Render(0x61, {static_cast<uint8_t>(code)});
        ASSERT_EQ(lines.size(), 2u);
        std::vector<std::string> ours;
        // OurValue needs nothing but the kind from this map: it takes the text in parentheses from
        // our second line.
        OurValue({0x61, "", "", VALUE_PAREN_TEXT, 1}, lines[1].second, "", ours);
        ASSERT_EQ(ours.size(), 1u) << lines[1].second;
        std::string rate = theirs[code];
        // Reserved codes have no rate, so their names are compared as text, before the conversion
        // to numbers would turn both into 0.
        if (rate == "DVB_reserved") {
            EXPECT_EQ(ours[0], rate) << code;
            continue;
        }
        // tshark writes a decimal comma, at which strtod would stop: "27,0 Mbit/s" becomes "27.0
        // Mbit/s" and reads as 27. The unit after the number is ignored on both sides.
        std::replace(rate.begin(), rate.end(), ',', '.');
        EXPECT_EQ(Real(std::strtod(ours[0].c_str(), nullptr)), Real(std::strtod(rate.c_str(), nullptr)))
            << code << ": " << lines[1].second << " against " << theirs[code];
    }
}
