#include "base/crc32.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

inline uint32_t step(uint32_t crc, uint8_t b)
{
    return (crc << 8) ^ kTable[((crc >> 24) ^ b) & 0xFFu];
}

} // namespace

uint32_t Crc32Mpeg(uint32_t crc, const void *bytes, size_t length)
{
    const auto *p = static_cast<const uint8_t *>(bytes);
    if (!p)
        return crc;
    for (size_t i = 0; i < length; ++i)
        crc = step(crc, p[i]);
    return crc;
}

uint32_t Crc32MpegWords(uint32_t crc, const uint32_t *words, size_t count)
{
    if (!words)
        return crc;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t w = words[i];
        crc = step(crc, uint8_t(w >> 24));
        crc = step(crc, uint8_t(w >> 16));
        crc = step(crc, uint8_t(w >> 8));
        crc = step(crc, uint8_t(w));
    }
    return crc;
}
