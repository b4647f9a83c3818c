/*
 * Folds bytes into a reflected CRC-16, one table lookup per byte, with the table computed at
 * compile time.
 */
#include "base/crc16.h"

#include <array>

namespace {

constexpr std::array<uint16_t, 256> makeTable()
{
    std::array<uint16_t, 256> table{};
    for (uint16_t i = 0; i < 256; ++i) {
        uint16_t c = i;
        // Bits leave at the low end: 0x80 shifts down to 1 in seven rounds, and the eighth makes
        // its entry 0xA001.
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? uint16_t((c >> 1) ^ 0xA001u) : uint16_t(c >> 1);
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kTable = makeTable();

} // namespace

uint16_t Crc16Arc(uint16_t crc, const void *bytes, size_t length)
{
    const auto *p = static_cast<const uint8_t *>(bytes);
    if (!p)
        return crc;
    for (size_t i = 0; i < length; ++i)
        crc = uint16_t((crc >> 8) ^ kTable[(crc ^ p[i]) & 0xFFu]);
    return crc;
}
