// CRC-16/ARC: the reflected CRC-16 with polynomial 0x8005 (table built from 0xA001). The caller gives
// the seed and nothing is inverted; from 0 it is the published CRC-16/ARC. Kept for the library's
// interface; no format of the file store uses it.
#pragma once

#include <cstddef>
#include <cstdint>

// Continues crc over length bytes; a length of 0 or null bytes answers the seed.
uint16_t Crc16Arc(uint16_t crc, const void *bytes, size_t length);
