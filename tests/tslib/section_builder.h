// Test fixtures for the table and collector tests: long-form and short-form PSI/SI sections built
// byte by byte with a correct section_length and CRC_32, descriptor bytes, heap blocks of exactly a
// section's size (so that a read past the section shows under the address sanitizer), 188-byte
// transport-stream packets that carry sections (one section per packet start, or several packed
// back to back), and the rendered lines of a record for comparing whole renderings.
#pragma once

#include "sys/si_memory.h"
#include "tables/sitable.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace SectionBuilder {

typedef std::vector<uint8_t> tBytes;

// CRC-32/MPEG-2: polynomial 0x04C11DB7, most significant bit first, initial 0xFFFFFFFF, no final XOR.
inline uint32_t Crc32(const uint8_t *bytes, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint32_t>(bytes[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

inline void Put8(tBytes &bytes, uint32_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
}

inline void Put16(tBytes &bytes, uint32_t value)
{
    Put8(bytes, value >> 8);
    Put8(bytes, value);
}

inline void Put32(tBytes &bytes, uint32_t value)
{
    Put16(bytes, value >> 16);
    Put16(bytes, value & 0xFFFF);
}

inline void Append(tBytes &bytes, const tBytes &more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// The two byte runs one after the other.
inline tBytes Append2(tBytes first, const tBytes &second)
{
    Append(first, second);
    return first;
}

// The big-endian number in the four bytes at `bytes`.
inline uint32_t Read32(const uint8_t *bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// The CRC_32 in the last four bytes of a section, and the line its rendering ends with.
inline uint32_t SectionCrc(const tBytes &section)
{
    return Read32(section.data() + section.size() - 4);
}

inline std::string CrcLine(const tBytes &section)
{
    char line[32];
    std::snprintf(line, sizeof line, "CRC_32: 0x%x", SectionCrc(section));
    return line;
}

// A descriptor: tag, length, payload.
inline tBytes Descriptor(uint8_t tag, const tBytes &payload)
{
    tBytes bytes(2 + payload.size());
    bytes[0] = tag;
    bytes[1] = static_cast<uint8_t>(payload.size());
    std::copy(payload.begin(), payload.end(), bytes.begin() + 2);
    return bytes;
}

inline tBytes Text(const std::string &text)
{
    return tBytes(text.begin(), text.end());
}

// service_descriptor (0x48): service_type, provider name, service name (default character table).
inline tBytes ServiceDescriptor(uint8_t serviceType, const std::string &provider, const std::string &name)
{
    tBytes payload{serviceType, static_cast<uint8_t>(provider.size())};
    Append(payload, Text(provider));
    payload.push_back(static_cast<uint8_t>(name.size()));
    Append(payload, Text(name));
    return Descriptor(0x48, payload);
}

// Sets section_length (low 12 bits of bytes 1-2, the flag bits kept) from the size, counting the
// CRC_32 when one is to follow, then appends the CRC_32 over everything before it.
inline tBytes Seal(tBytes section, bool withCrc = true)
{
    const size_t length = section.size() - 3 + (withCrc ? 4 : 0);
    section[1] = static_cast<uint8_t>((section[1] & 0xF0) | ((length >> 8) & 0x0F));
    section[2] = static_cast<uint8_t>(length);
    if (withCrc)
        Put32(section, Crc32(section.data(), section.size()));
    return section;
}

struct tLongForm
{
    uint8_t tableId;
    uint16_t extension;
    uint8_t version;
    uint8_t sectionNumber;
    uint8_t lastSectionNumber;
    bool currentNext;
    uint8_t reservedBits; // the two bits above version_number
};

inline tLongForm Long(uint8_t tableId, uint16_t extension, uint8_t version = 0, uint8_t sectionNumber = 0,
                      uint8_t lastSectionNumber = 0)
{
    return tLongForm{tableId, extension, version, sectionNumber, lastSectionNumber, true, 3};
}

// A long-form section: the eight header bytes (section_syntax_indicator 1, the next bit 1 for the
// DVB tables from 0x40 and 0 below, reserved 11), the body, the CRC_32.
inline tBytes LongSection(const tLongForm &form, const tBytes &body)
{
    tBytes section{form.tableId, static_cast<uint8_t>(form.tableId >= 0x40 ? 0xF0 : 0xB0), 0};
    Put16(section, form.extension);
    section.push_back(static_cast<uint8_t>(form.reservedBits << 6 | (form.version & 0x1F) << 1 |
                                           (form.currentNext ? 1 : 0)));
    section.push_back(form.sectionNumber);
    section.push_back(form.lastSectionNumber);
    Append(section, body);
    return Seal(section);
}

inline tBytes LongSection(uint8_t tableId, uint16_t extension, uint8_t version, uint8_t sectionNumber,
                          uint8_t lastSectionNumber, const tBytes &body)
{
    return LongSection(Long(tableId, extension, version, sectionNumber, lastSectionNumber), body);
}

// A short-form section: syntax 0, reserved_future_use 1, reserved 3, the body, optionally a CRC_32.
inline tBytes ShortSection(uint8_t tableId, const tBytes &body, bool withCrc)
{
    tBytes section = {tableId, 0x70, 0x00};
    Append(section, body);
    return Seal(section, withCrc);
}

// PAT body entries: {program_number, PID}; reserved bits set.
inline tBytes PatSection(uint16_t transportStreamId,
                         const std::vector<std::pair<uint16_t, uint16_t>> &programs, uint8_t version = 0,
                         uint8_t sectionNumber = 0, uint8_t lastSectionNumber = 0)
{
    tBytes body;
    for (const auto &program : programs) {
        Put16(body, program.first);
        Put16(body, 0xE000 | program.second);
    }
    return LongSection(Long(0x00, transportStreamId, version, sectionNumber, lastSectionNumber), body);
}

struct tPmtStream
{
    uint8_t streamType;
    uint16_t pid;
    tBytes descriptors;
};

inline tBytes PmtSection(uint16_t programNumber, uint16_t pcrPid, const tBytes &programInfo,
                         const std::vector<tPmtStream> &streams, uint8_t version = 0)
{
    tBytes body;
    Put16(body, 0xE000 | pcrPid);
    Put16(body, 0xF000 | programInfo.size());
    Append(body, programInfo);
    for (const tPmtStream &stream : streams) {
        body.push_back(stream.streamType);
        Put16(body, 0xE000 | stream.pid);
        Put16(body, 0xF000 | stream.descriptors.size());
        Append(body, stream.descriptors);
    }
    return LongSection(Long(0x02, programNumber, version), body);
}

struct tSdtService
{
    uint16_t serviceId;
    uint8_t runningStatus;
    tBytes descriptors;
};

inline tBytes SdtSection(uint8_t tableId, uint16_t transportStreamId, uint16_t originalNetworkId,
                         const std::vector<tSdtService> &services, uint8_t version = 0,
                         uint8_t sectionNumber = 0, uint8_t lastSectionNumber = 0)
{
    tBytes body;
    Put16(body, originalNetworkId);
    body.push_back(0xFF);
    for (const tSdtService &service : services) {
        Put16(body, service.serviceId);
        body.push_back(0xFC | 0x03);
        Put16(body, static_cast<uint32_t>(service.runningStatus) << 13 | service.descriptors.size());
        Append(body, service.descriptors);
    }
    return LongSection(Long(tableId, transportStreamId, version, sectionNumber, lastSectionNumber), body);
}

struct tNitStream
{
    uint16_t transportStreamId;
    uint16_t originalNetworkId;
    tBytes descriptors;
};

// NIT (0x40/0x41) or BAT (0x4A).
inline tBytes NetworkSection(uint8_t tableId, uint16_t id, const tBytes &descriptors,
                             const std::vector<tNitStream> &streams, uint8_t version = 0)
{
    tBytes body;
    Put16(body, 0xF000 | descriptors.size());
    Append(body, descriptors);
    tBytes loop;
    for (const tNitStream &stream : streams) {
        Put16(loop, stream.transportStreamId);
        Put16(loop, stream.originalNetworkId);
        Put16(loop, 0xF000 | stream.descriptors.size());
        Append(loop, stream.descriptors);
    }
    Put16(body, 0xF000 | loop.size());
    Append(body, loop);
    return LongSection(Long(tableId, id, version), body);
}

// An EIT body (after the 8 header bytes) with the given events appended.
inline tBytes EitBody(const tBytes &events)
{
    tBytes body;
    Put16(body, 0x0001); // transport_stream_id
    Put16(body, 0x0002); // original_network_id
    Put8(body, 1);       // segment_last_section_number
    Put8(body, 0x4E);    // last_table_id
    Append(body, events);
    return body;
}

// An event: event_id, start_time (MJD and BCD time), BCD duration, running_status, free_CA_mode,
// the declared descriptors_loop_length and the loop bytes that follow.
inline tBytes Event(uint16_t eventId, uint16_t mjd, uint32_t startBcd, uint32_t durationBcd,
                    uint8_t runningStatus, uint8_t freeCa, uint16_t loopLength, const tBytes &loop)
{
    tBytes bytes;
    Put16(bytes, eventId);
    Put16(bytes, mjd);
    Put8(bytes, startBcd >> 16);
    Put16(bytes, startBcd);
    Put8(bytes, durationBcd >> 16);
    Put16(bytes, durationBcd);
    Put16(bytes, runningStatus << 13 | freeCa << 12 | loopLength);
    Append(bytes, loop);
    return bytes;
}

// A TDT: the UTC_time as MJD and six BCD digits.
inline tBytes TdtSection(uint16_t mjd, uint32_t bcd)
{
    tBytes body;
    Put16(body, mjd);
    Put8(body, bcd >> 16);
    Put16(body, bcd);
    return ShortSection(0x70, body, false);
}

// A TOT: the UTC_time, then the loop word (reserved bits set) and the loop bytes, then the CRC_32.
inline tBytes TotSection(uint16_t mjd, uint32_t bcd, uint16_t loopLength, const tBytes &loop)
{
    tBytes body;
    Put16(body, mjd);
    Put8(body, bcd >> 16);
    Put16(body, bcd);
    Put16(body, 0xF000 | loopLength);
    Append(body, loop);
    return ShortSection(0x73, body, true);
}

// One 188-byte packet: header, an optional adaptation field of adaptationLength bytes after its
// length byte, then the payload, the rest stuffed with 0xFF.
inline tBytes Packet(uint16_t pid, bool unitStart, uint8_t continuityCounter, const tBytes &payload,
                     int adaptationLength = -1)
{
    tBytes packet{0x47, static_cast<uint8_t>((unitStart ? 0x40 : 0) | (pid >> 8 & 0x1F)),
                  static_cast<uint8_t>(pid)};
    const uint8_t control = adaptationLength < 0 ? 0x10 : payload.empty() ? 0x20 : 0x30;
    packet.push_back(static_cast<uint8_t>(control | (continuityCounter & 0x0F)));
    if (adaptationLength >= 0) {
        packet.push_back(static_cast<uint8_t>(adaptationLength));
        packet.insert(packet.end(), adaptationLength, 0xFF);
    }
    for (size_t i = 0; i < payload.size() && packet.size() < 188; ++i)
        packet.push_back(payload[i]);
    packet.resize(188, 0xFF);
    return packet;
}

// Carries sections on one PID. Unpacked: every section starts a packet with pointer_field 0 and
// its last packet is stuffed. Packed: the sections run back to back and a packet's pointer_field
// points to the first section that starts in it. The continuity counter runs on from cc.
inline std::vector<tBytes> Packetize(uint16_t pid, const std::vector<tBytes> &sections, uint8_t &cc,
                                     bool packed = false)
{
    std::vector<tBytes> packets;
    std::vector<std::pair<tBytes, std::vector<size_t>>> runs;
    if (packed) {
        runs.push_back({});
        for (const tBytes &section : sections) {
            runs.back().second.push_back(runs.back().first.size());
            Append(runs.back().first, section);
        }
    } else {
        for (const tBytes &section : sections)
            runs.push_back({section, {0}});
    }
    for (const auto &run : runs) {
        const tBytes &stream = run.first;
        size_t position = 0;
        while (position < stream.size()) {
            bool found = false;
            size_t start = 0;
            for (size_t s : run.second)
                if (s >= position && s < position + 184) {
                    found = true;
                    start = s;
                    break;
                }
            tBytes payload;
            const bool unitStart = found && start < position + 183;
            // A section starting at the last byte of a packet waits for the next one.
            size_t room = found && start == position + 183 ? 183 : 184;
            if (unitStart) {
                payload.push_back(static_cast<uint8_t>(start - position));
                room = 183;
            }
            const size_t take = std::min(room, stream.size() - position);
            payload.insert(payload.end(), stream.begin() + position, stream.begin() + position + take);
            packets.push_back(Packet(pid, unitStart, cc++, payload));
            position += take;
        }
    }
    return packets;
}

inline void AppendPackets(std::vector<tBytes> &stream, const std::vector<tBytes> &packets)
{
    stream.insert(stream.end(), packets.begin(), packets.end());
}

inline bool WriteFile(const std::string &path, const std::vector<tBytes> &packets)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = true;
    for (const tBytes &packet : packets)
        if (!packet.empty())
            written = std::fwrite(packet.data(), 1, packet.size(), file) == packet.size() && written;
    return std::fclose(file) == 0 && written;
}

// The bytes in a heap block of exactly their size (at least one byte is allocated for none).
struct tHeapSection
{
    explicit tHeapSection(const tBytes &bytes) : size(static_cast<uint32_t>(bytes.size()))
    {
        data = static_cast<uint8_t *>(SiAlloc(size));
        SiMemCopy(data, bytes.data(), size);
    }
    ~tHeapSection() { SiFree(data); }
    tHeapSection(const tHeapSection &) = delete;
    tHeapSection &operator=(const tHeapSection &) = delete;
    uint8_t *data;
    uint32_t size;
};

inline std::string Utf8(const char16_t *text)
{
    return text ? QString::fromUtf16(text).toStdString() : "<null>";
}

// A rendered line with its level, for comparing whole renderings.
struct tLevelLine
{
    uint16_t level;
    std::string text;
    bool operator==(const tLevelLine &other) const { return level == other.level && text == other.text; }
};

inline void PrintTo(const tLevelLine &line, std::ostream *out)
{
    *out << line.level << " \"" << line.text << "\"";
}

// The record's rendered lines, read straight from its line arrays (the cursor is not moved).
template <typename tRecord>
std::vector<tLevelLine> LevelLines(const tRecord &record)
{
    std::vector<tLevelLine> lines;
    for (uint16_t i = 0; i < record.lines.text.count; ++i)
        lines.push_back({record.lines.text.levels[i], Utf8(record.lines.text.lines[i])});
    return lines;
}

// A rendered line as a reader gets it: its level and its text.
typedef std::pair<int, std::string> tLine;
typedef std::vector<tLine> tLines;

// Every rendered line of the record with its level, walked through SiTableLine as a reader would
// (the cursor moves on).
template <typename tRecord>
tLines Rendered(tRecord &record)
{
    tLines lines;
    for (uint16_t i = 0; i < record.lines.text.count; ++i) {
        uint16_t level = 0xEEEE;
        const char16_t *line = SiTableLine(&record, &level);
        lines.push_back({level, Utf8(line)});
    }
    return lines;
}

} // namespace SectionBuilder
