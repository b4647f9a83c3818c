// Bounded reading of one section for the table parsers: the view a parser may read (the bytes
// collected, never more than section_length says), big-endian field reads inside it, and the clamp
// of a length field to what remains of the view. Whatever the section bytes claim, a parser that
// reads through this module stays inside the bytes it was given.
#pragma once

#include "sitable.h"

#include <cstdint>

// Parser status values shared by the table parsers.
enum
{
    SI_PARSE_OK = 0,
    SI_PARSE_NO_MEMORY = 1,   // the heap refused a loop array
    SI_PARSE_LOOP_LENGTH = 2, // the loops do not end where the section says
    // Shorter than the table's minimum, or another table's table_id: an empty record (all zero,
    // section_length 0), so that no release by table_id can take it for another table's record.
    SI_PARSE_REFUSED = 3,
};

struct tSiSectionView
{
    const uint8_t *bytes;
    // Bytes a parser may read: section_length + 3, or fewer when fewer were collected.
    uint32_t size;
    // The section_length that the view holds (size - 3); the CRC_32 lies at sectionLength - 1.
    uint32_t sectionLength;
};

// Opens the view; false when it holds a section_length below minimumSectionLength (the shortest
// section of the table, CRC_32 included).
inline bool SiSectionViewOpen(const uint8_t *section, uint32_t collected, uint32_t minimumSectionLength,
                              tSiSectionView *view)
{
    *view = tSiSectionView{section, 0, 0};
    if (!section || collected < 3)
        return false;
    const uint32_t declared = (static_cast<uint32_t>(section[1]) << 8 | section[2]) & 0x0FFF;
    view->size = declared + 3 < collected ? declared + 3 : collected;
    view->sectionLength = view->size - 3;
    return view->sectionLength >= minimumSectionLength;
}

inline uint16_t SiRead16(const uint8_t *bytes)
{
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

inline uint32_t SiRead32(const uint8_t *bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// The CRC_32 at section_length - 1 of the view.
inline uint32_t SiReadCrc(const tSiSectionView &view)
{
    return SiRead32(view.bytes + view.sectionLength - 1);
}

// A length field cut to the bytes between offset and end (0 when offset is at or past end).
inline uint16_t SiClampLength(uint32_t length, uint32_t offset, uint32_t end)
{
    if (offset >= end)
        return 0;
    const uint32_t room = end - offset;
    return static_cast<uint16_t>(length < room ? length : room);
}
