// Running status, stuffing, discontinuity information and selection information tables: records,
// parsers, renderers, releases and copies of the RST (table_id 0x71), the ST (0x72), the DIT (0x7E)
// and the SIT (0x7F).
//
// RST, ST and DIT are short-form sections without CRC_32; their records begin with table_id and the
// syntax/section_length word, laid out as in tSiSectionHeader so the release by table_id finds the
// section_length. The SIT is a long-form section and begins with tSiSectionHeader. Every parser
// reads through a bounded view of its section (the bytes collected, never past section_length).
#pragma once

#include "tables/sitable.h"
#include "tables/section_view.h"

#include <cstdint>

struct tSiRstEntry
{
    uint16_t transportStreamId;
    uint16_t originalNetworkId;
    uint16_t serviceId;
    uint16_t eventId;
    // reserved_future_use (bits 7-3), running_status (2-0).
    uint8_t statusByte;
};

struct tSiRst
{
    uint8_t tableId;
    // section_syntax_indicator (bit 15), reserved_future_use (14), reserved (13-12), section_length.
    uint16_t syntaxWord;
    uint16_t entryCount;
    tSiRstEntry *entries;
    tSiTableLines lines;
};

struct tSiSt
{
    uint8_t tableId;
    uint16_t syntaxWord;
    uint16_t dataLength;
    uint8_t *data;
    tSiTableLines lines;
};

struct tSiDit
{
    uint8_t tableId;
    uint16_t syntaxWord;
    // transition_flag (bit 7), reserved_future_use (6-0).
    uint8_t flagByte;
    tSiTableLines lines;
};

struct tSiSitService
{
    uint16_t serviceId;
    // DVB_reserved_future_use (bit 15), running_status (14-12), service_loop_length (11-0).
    uint16_t statusWord;
    uint16_t descriptorCount;
    tDescRecord *descriptors;
};

struct tSiSit
{
    tSiSectionHeader header; // table_id_extension: DVB_reserved_future_use
    // DVB_reserved_for_future_use (bits 15-12), transmission_info_loop_length (11-0).
    uint16_t infoWord;
    uint16_t descriptorCount;
    tDescRecord *descriptors;
    uint16_t serviceCount;
    tSiSitService *services;
    uint32_t crc32;
    tSiTableLines lines;
};

// Parse a section of `collected` bytes; a section of another table_id, or shorter than its table's
// fixed part (RST and ST 3 bytes, DIT 4, SIT 10 and section_length at least 11), is refused with an
// empty record. Entries and loops are read only as far as both section_length and the bytes
// collected reach. Status through `status` (SI_PARSE_*).
tSiRst SiRstParse(const uint8_t *section, uint32_t collected, uint8_t *status);
tSiSt SiStParse(const uint8_t *section, uint32_t collected, uint8_t *status);
tSiDit SiDitParse(const uint8_t *section, uint32_t collected, uint8_t *status);
tSiSit SiSitParse(const uint8_t *section, uint32_t collected, uint8_t *status);

// Build the record's lines (lines it already held are released first).
void SiRstRender(tSiRst *record);
void SiStRender(tSiSt *record);
void SiDitRender(tSiDit *record);
void SiSitRender(tSiSit *record);

// Free what the record's pointers reach; counts and pointers become 0, the header stays.
void SiRstFree(tSiRst *record);
void SiStFree(tSiSt *record);
void SiDitFree(tSiDit *record);
void SiSitFree(tSiSit *record);

// Deep copies without rendered lines: SI_COPY_OK, SI_COPY_NULL_ARGUMENT, or SI_COPY_NO_MEMORY when
// the heap refused a part (the destination can still be released).
uint32_t SiRstCopy(tSiTableHolder<tSiRst> *destination, const tSiTableHolder<tSiRst> *source);
uint32_t SiStCopy(tSiTableHolder<tSiSt> *destination, const tSiTableHolder<tSiSt> *source);
uint32_t SiDitCopy(tSiTableHolder<tSiDit> *destination, const tSiTableHolder<tSiDit> *source);
uint32_t SiSitCopy(tSiSectionArray<tSiSit> *destination, const tSiSectionArray<tSiSit> *source);
