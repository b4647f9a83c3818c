/*
 * Computes a most-significant-bit-first CRC-32 from tables built at compile time. Byte input goes
 * through eight tables in blocks of eight, and the remainder one byte at a time. Word input takes
 * the byte step throughout, split by shifts, so the result does not depend on the host's byte
 * order.
 */
#include "base/crc32.h"

#include <array>

namespace {

// kTables[0] is the byte-at-a-time table; kTables[k] steps a byte through k more zero bytes, so that
// eight bytes are taken at once.
constexpr std::array<std::array<uint32_t, 256>, 8> makeTables()
{
    std::array<std::array<uint32_t, 256>, 8> tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
        tables[0][i] = c;
    }
    // Each table extends the previous one by a zero byte, so table 0 must be complete first.
    for (size_t k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] << 8) ^ tables[0][tables[k - 1][i] >> 24];
    return tables;
}

constexpr std::array<std::array<uint32_t, 256>, 8> kTables = makeTables();

inline uint32_t step(uint32_t crc, uint8_t b)
{
    return (crc << 8) ^ kTables[0][((crc >> 24) ^ b) & 0xFFu];
}

} // namespace

uint32_t Crc32Mpeg(uint32_t crc, const void *bytes, size_t length)
{
    const auto *p = static_cast<const uint8_t *>(bytes);
    if (!p)
        return crc;
    for (; length >= 8; length -= 8, p += 8) {
        // The old crc overlaps only the first four bytes. A byte's table number is how many bytes
        // of the block follow it: p[0] uses table 7, p[7] table 0.
        const uint32_t high = crc ^ (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
        crc = kTables[7][high >> 24] ^ kTables[6][(high >> 16) & 0xFFu] ^ kTables[5][(high >> 8) & 0xFFu] ^
              kTables[4][high & 0xFFu] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^
              kTables[0][p[7]];
    }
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
