// Section generator of the table tests: builds long-form and short-form PSI/SI sections byte by byte
// with a correct section_length and CRC_32, and hands them out in heap blocks of exactly their size
// so that a read past the section shows under the address sanitizer.
#pragma once

#include "si_memory.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace SiTest {

using tBytes = std::vector<uint8_t>;

// CRC-32/MPEG-2: polynomial 0x04C11DB7, most significant bit first, seed 0xFFFFFFFF, no final XOR.
inline uint32_t Crc32(const uint8_t *bytes, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint32_t>(bytes[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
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
    Put16(bytes, value);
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

// One descriptor: tag, length, payload.
inline tBytes Descriptor(uint8_t tag, std::initializer_list<uint8_t> payload)
{
    tBytes bytes = {tag, static_cast<uint8_t>(payload.size())};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Sets section_length (low 12 bits of bytes 1-2, the flag bits kept) from the size, counting the
// CRC_32 when one is to follow, then appends the CRC_32 over everything before it.
inline tBytes Finish(tBytes bytes, bool withCrc)
{
    const size_t length = bytes.size() - 3 + (withCrc ? 4 : 0);
    bytes[1] = static_cast<uint8_t>((bytes[1] & 0xF0) | ((length >> 8) & 0x0F));
    bytes[2] = static_cast<uint8_t>(length);
    if (withCrc)
        Put32(bytes, Crc32(bytes.data(), bytes.size()));
    return bytes;
}

// A long-form section: syntax 1, reserved_future_use 1, reserved 3, then the extension, the version
// byte (reserved 3, version, current_next 1), section numbers, the body and the CRC_32.
inline tBytes LongSection(uint8_t tableId, uint16_t extension, uint8_t version, uint8_t sectionNumber,
                          uint8_t lastSectionNumber, const tBytes &body)
{
    tBytes bytes = {tableId, 0xF0, 0x00};
    Put16(bytes, extension);
    Put8(bytes, 0xC0 | (version & 0x1F) << 1 | 1);
    Put8(bytes, sectionNumber);
    Put8(bytes, lastSectionNumber);
    Append(bytes, body);
    return Finish(bytes, true);
}

// A short-form section: syntax 0, reserved_future_use 1, reserved 3, the body, optionally a CRC_32.
inline tBytes ShortSection(uint8_t tableId, const tBytes &body, bool withCrc)
{
    tBytes bytes = {tableId, 0x70, 0x00};
    Append(bytes, body);
    return Finish(bytes, withCrc);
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
struct tLine
{
    uint16_t level;
    std::string text;
    bool operator==(const tLine &other) const { return level == other.level && text == other.text; }
};

inline void PrintTo(const tLine &line, std::ostream *out)
{
    *out << line.level << " \"" << line.text << "\"";
}

template <typename tRecord>
std::vector<tLine> Lines(const tRecord &record)
{
    std::vector<tLine> lines;
    for (uint16_t i = 0; i < record.lines.text.count; ++i)
        lines.push_back({record.lines.text.levels[i], Utf8(record.lines.text.lines[i])});
    return lines;
}

} // namespace SiTest
