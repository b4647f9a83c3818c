// Bounded section reader of the SI table parsers: a view over the bytes of one section that never
// reaches past what was collected nor past what its section_length says, with reads that answer 0
// outside it and the split of a descriptor loop clamped to a limit inside it. Also the pieces the
// table modules share: their result codes, the copy of a descriptor record array and the
// running_status names.
//
// This module parses no table; it only keeps every parser's reads inside its section.
#pragma once

#include "descriptor.h"

#include <cstdint>

// Parser status, as the table parsers return it through their out argument.
enum
{
    SI_PARSE_OK = 0,
    // The heap refused a loop array; the record holds what was read without it.
    SI_PARSE_NO_MEMORY = 1,
    // The loops do not end exactly where the section says; the record is still returned.
    SI_PARSE_LOOPS_MISMATCH = 2,
    // Not a section of this table (too short, a length that does not match, a foreign table_id):
    // the record is empty (section_length 0) and keeps a table_id of its own table.
    SI_PARSE_REFUSED = 3,
};

// Copy results.
enum
{
    SI_COPY_OK = 0,
    // The heap refused a part; the destination is complete up to it and can be released.
    SI_COPY_NO_MEMORY = 1,
    SI_COPY_NULL_ARGUMENT = 3,
};

struct tSiSectionView
{
    const uint8_t *bytes;
    // Bytes readable: the collected length, never more than section_length + 3.
    uint32_t size;
    // section_length, the low 12 bits of the word at offset 1 (0 when fewer than 3 bytes).
    uint16_t sectionLength;
};

// The view of a section of `collected` bytes; empty for a null pointer.
tSiSectionView SiSectionViewOf(const uint8_t *section, uint32_t collected);
// True when `count` bytes from `offset` lie inside the view.
bool SiViewHas(const tSiSectionView &view, uint32_t offset, uint32_t count);
// Big-endian reads of 1 to 8 bytes; 0 when any byte lies outside the view.
uint64_t SiViewNumber(const tSiSectionView &view, uint32_t offset, uint32_t count);
inline uint8_t SiViewU8(const tSiSectionView &view, uint32_t offset)
{
    return static_cast<uint8_t>(SiViewNumber(view, offset, 1));
}
inline uint16_t SiViewU16(const tSiSectionView &view, uint32_t offset)
{
    return static_cast<uint16_t>(SiViewNumber(view, offset, 2));
}
inline uint32_t SiViewU32(const tSiSectionView &view, uint32_t offset)
{
    return static_cast<uint32_t>(SiViewNumber(view, offset, 4));
}

// Splits the descriptor loop of `length` bytes at `offset`, cut at `limit` (an offset, normally
// where the CRC_32 begins) and at the end of the view. False when the heap refused the records
// (none are then kept); an empty loop gives true with no records.
bool SiViewSplitLoop(const tSiSectionView &view, uint32_t offset, uint32_t length, uint32_t limit,
                     tDescRecord **records, uint16_t *count);

// A new array holding copies of the records, each with its own payload. False, with no array, when
// the heap refused a part; a count of 0 gives true and no array.
bool SiViewCopyDescRecords(const tDescRecord *source, uint16_t count, tDescRecord **copy,
                           uint16_t *copyCount);
// Frees the payloads and the array, and zeroes the pointer and count.
void SiViewFreeDescRecords(tDescRecord *&records, uint16_t &count);

// The name of a 3-bit running_status; never null.
const char16_t *SiViewRunningStatusName(uint8_t runningStatus);
