// CRC-32/MPEG-2 of the file store: polynomial 0x04C11DB7, most significant bit first, no reflection
// and no final XOR. The caller gives the seed and nothing is inverted, so the same routine makes file
// ids (seeded from the name's length) and the documents' modification checksums (seeded from 0).
#pragma once

#include <cstddef>
#include <cstdint>

// Continues crc over length bytes; a length of 0 answers the seed.
uint32_t Crc32Mpeg(uint32_t crc, const void *bytes, size_t length);

// Continues crc over count 32-bit words, each fed most significant byte first.
uint32_t Crc32MpegWords(uint32_t crc, const uint32_t *words, size_t count);
