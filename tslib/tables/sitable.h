// SI table records: the shape shared by every parsed PSI/SI table record, the two containers that
// hold records (one per section_number, or a single record for the tables without section numbers),
// and the operations that work on any record whatever its table: the lines of the common section
// header, the walk over a record's rendered lines, the release by table_id and the release of lines.
//
// A long-form record begins with tSiSectionHeader; the TDT and TOT records begin with tSiTimeHead.
// Every record ends with tSiTableLines. Multi-byte fields hold host-order values; bit fields keep the
// standards' bit positions. The tables themselves live in their own modules and plug into the
// dispatch of sitable.cpp (release and lines of a table_id); this module parses no table.
#pragma once

#include "descriptors/descriptor.h"

#include <cstdint>

// The first eight bytes of a long-form section.
struct tSiSectionHeader
{
    uint8_t tableId;
    // section_syntax_indicator (bit 15), the '0' / reserved_future_use bit (14), reserved (13-12),
    // section_length (11-0).
    uint16_t syntaxWord;
    // transport_stream_id, program_number, network_id, bouquet_id, service_id or reserved bits.
    uint16_t tableIdExtension;
    // reserved (7-6), version_number (5-1), current_next_indicator (0).
    uint8_t versionByte;
    uint8_t sectionNumber;
    uint8_t lastSectionNumber;
};

inline uint16_t SiSectionLength(const tSiSectionHeader &header)
{
    return header.syntaxWord & 0x0FFF;
}
inline uint8_t SiVersionNumber(const tSiSectionHeader &header)
{
    return (header.versionByte >> 1) & 0x1F;
}

// Reads the header from section bytes; false (header zeroed) when fewer than 8 bytes are there.
bool SiReadSectionHeader(const uint8_t *section, uint32_t length, tSiSectionHeader *header);

// The head of a TDT or TOT record: table_id, then the first eight section bytes as one number
// (table_id in bits 63-56, the syntax/section_length word in bits 55-40, UTC_time in bits 39-0).
struct tSiTimeHead
{
    uint8_t tableId;
    uint64_t head;
};

inline uint16_t SiTimeHeadSectionLength(const tSiTimeHead &head)
{
    return static_cast<uint16_t>((head.head >> 40) & 0x0FFF);
}

// The rendered lines that end every record, and the cursor of SiTableLine.
struct tSiTableLines
{
    tTextLines text;
    uint16_t cursor;
};

// The records of one table indexed by section_number. count never shrinks; a record whose
// section_length is 0 is an empty slot. mark: 0 while nothing was stored, the first stored
// section_number + 1, then 0xFFFF once a second store happened.
template <typename tRecord>
struct tSiSectionArray
{
    uint32_t count;
    tRecord *records;
    uint16_t mark;
};

// The single record of a table without section numbers (TDT, TOT, RST, ST, DIT).
template <typename tRecord>
struct tSiTableHolder
{
    uint32_t count;
    tRecord record;
    uint16_t present;
};

// True for the table_ids whose records this library holds: 0x00-0x03, 0x40-0x42, 0x46, 0x4A,
// 0x4E-0x73, 0x7E and 0x7F.
bool SiTableIdKnown(uint8_t tableId);

// The release and the rendered lines of a table's record, as the table modules plug them in; null
// for a table_id without them (yet).
typedef void (*tSiTableRelease)(void *record);
typedef tSiTableLines *(*tSiTableLinesOf)(void *record);
tSiTableRelease SiTableReleaseOf(uint8_t tableId);
tSiTableLinesOf SiTableLinesAccessOf(uint8_t tableId);

// Releases a record by its table_id (read from its first byte): nothing for a table_id this library
// does not hold or, but for RST and ST, a section_length of 0 (read from the head for TDT and TOT);
// the header stays.
void SiTableFree(void *record);

// The record's next rendered line (level through `level`), or the constant empty text once past the
// last; the cursor moves on either way (16 bits, wrapping). Null, nothing changed, for a table_id
// without lines.
const char16_t *SiTableLine(void *record, uint16_t *level);
// The same walk over a record's lines.
const char16_t *SiTableLinesNext(tSiTableLines &lines, uint16_t *level);

// The section-header field lines, numbered 0-4: table_id, section_syntax_indicator, zero or
// reserved_future_use (by table_id), reserved, section_length; "unkown" for any other number. word
// holds table_id in bits 7-0 and the syntax/section_length word in bits 23-8. A new heap line at
// level 0 (through `level`); null when memory runs out.
enum
{
    SI_HEADER_FIELD_COUNT = 5
};
char16_t *SiRenderSectionHeader(uint32_t word, uint16_t field, uint16_t *level);
// Field 0 of a record's header (its table_id is its first byte).
char16_t *SiRenderTableIdLine(const void *record, uint16_t *level);
// Appends the five header field lines at level 0, as every long-form table rendering begins.
void SiAppendSectionHeader(const tSiSectionHeader &header, char16_t **&lines, uint16_t *&levels,
                           uint16_t &count);

// Frees the count lines and the lines array when it is not null, then the levels array.
void SiFreeLines(char16_t **lines, uint16_t *levels, uint16_t count);
// Nothing when both arrays are null, else SiFreeLines.
void SiReleaseLines(char16_t **lines, uint16_t *levels, uint16_t count);
// SiReleaseLines on a record's lines, then its count and arrays set to 0 (the cursor stays).
void SiTableLinesRelease(tSiTableLines &lines);
