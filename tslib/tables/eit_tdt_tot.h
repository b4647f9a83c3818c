// Event information, time and date, and time offset tables: records, parsers, renderers, releases
// and copies of the EIT (table_id 0x4E-0x6F), the TDT (0x70) and the TOT (0x73).
//
// The EIT is a long-form section and begins with tSiSectionHeader; the TDT and TOT are short-form
// sections whose record begins with tSiTimeHead (the first eight section bytes as one number, the
// UTC_time in its low 40 bits). Every parser reads through a bounded view of its section, so a
// length inside the section never takes a read past the bytes collected or past section_length.
#pragma once

#include "tables/sitable.h"
#include "tables/section_view.h"

#include <cstdint>

// One event of an EIT section.
struct tSiEitEvent
{
    uint16_t eventId;
    // start_time in bits 63-24 (MJD in 63-48, 6 BCD digits of UTC in 47-24), duration in bits 23-0.
    uint64_t timeField;
    // running_status (bits 15-13), free_CA_mode (12), descriptors_loop_length (11-0).
    uint16_t statusWord;
    uint16_t descriptorCount;
    tDescRecord *descriptors;
};

struct tSiEit
{
    tSiSectionHeader header; // table_id_extension = service_id
    uint16_t transportStreamId;
    uint16_t originalNetworkId;
    uint8_t segmentLastSectionNumber;
    uint8_t lastTableId;
    uint16_t eventCount;
    tSiEitEvent *events;
    uint32_t crc32;
    tSiTableLines lines;
};

struct tSiTdt
{
    tSiTimeHead time;
    tSiTableLines lines;
};

struct tSiTot
{
    tSiTimeHead time;
    // reserved (bits 15-12), descriptors_loop_length (11-0).
    uint16_t loopWord;
    uint16_t descriptorCount;
    tDescRecord *descriptors;
    uint32_t crc32;
    tSiTableLines lines;
};

inline bool SiEitTableId(uint8_t tableId)
{
    return tableId >= 0x4E && tableId <= 0x6F;
}

// Parse a section of `collected` bytes. An EIT is refused unless collected is section_length + 3 or
// + 4 and section_length is at least 15; a TDT needs its 8 bytes (section_length at least 5); a TOT
// needs its 10 fixed bytes and section_length at least 11, and one that is not wholly collected
// keeps its head without descriptors and with a CRC_32 of 0. Status through `status` (SI_PARSE_*).
tSiEit SiEitParse(const uint8_t *section, uint32_t collected, uint8_t *status);
tSiTdt SiTdtParse(const uint8_t *section, uint32_t collected, uint8_t *status);
tSiTot SiTotParse(const uint8_t *section, uint32_t collected, uint8_t *status);

// Build the record's lines (lines it already held are released first).
void SiEitRender(tSiEit *record);
void SiTdtRender(tSiTdt *record);
void SiTotRender(tSiTot *record);

// Free what the record's pointers reach; counts and pointers become 0, the header stays.
void SiEitFree(tSiEit *record);
void SiTdtFree(tSiTdt *record);
void SiTotFree(tSiTot *record);

// Deep copies without rendered lines: SI_COPY_OK, SI_COPY_NULL_ARGUMENT, or SI_COPY_NO_MEMORY when
// the heap refused a part (the destination can still be released).
uint32_t SiEitCopy(tSiSectionArray<tSiEit> *destination, const tSiSectionArray<tSiEit> *source);
uint32_t SiTdtCopy(tSiTableHolder<tSiTdt> *destination, const tSiTableHolder<tSiTdt> *source);
uint32_t SiTotCopy(tSiTableHolder<tSiTot> *destination, const tSiTableHolder<tSiTot> *source);
