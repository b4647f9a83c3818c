// PSI tables: the program association table (table_id 0x00), the conditional access table (0x01),
// the program map table (0x02) and the transport stream description table (0x03). For each a record
// parsed from section bytes, a renderer into indented text lines, a release and a deep copy of a
// whole section array. Also the stream class and stream type names of the PMT and the version lines
// that every long-form table renders.
//
// Parsers read a bounded view of the section (section_view.h): at most section_length + 3 bytes,
// never more than were collected; inner lengths are cut where the section ends. They check neither
// CRC_32 nor current_next_indicator. Records follow the shape of sitable.h.
#pragma once

#include "tables/sitable.h"
#include "tables/section_view.h"

#include <cstdint>

struct tSiPatProgram
{
    uint16_t programNumber;
    // reserved (15-13), network_PID or program_map_PID (12-0).
    uint16_t pidWord;
};

struct tSiPat
{
    tSiSectionHeader header; // table_id_extension = transport_stream_id
    uint16_t programCount;
    tSiPatProgram *programs;
    uint32_t crc32;
    tSiTableLines lines;
};

// CAT and TSDT share one layout: the header (16 reserved bits as table_id_extension) and a loop.
struct tSiCat
{
    tSiSectionHeader header;
    uint16_t descriptorCount;
    tDescRecord *descriptors;
    uint32_t crc32;
    tSiTableLines lines;
};
typedef tSiCat tSiTsdt;

struct tSiPmtStream
{
    uint8_t streamType;
    uint16_t pidWord;    // reserved (15-13), elementary_PID (12-0)
    uint16_t esInfoWord; // reserved (15-12), ES_info_length (11-0)
    uint16_t descriptorCount;
    tDescRecord *descriptors;
};

struct tSiPmt
{
    tSiSectionHeader header;  // table_id_extension = program_number
    uint16_t pcrPidWord;      // reserved (15-13), PCR_PID (12-0)
    uint16_t programInfoWord; // reserved (15-12), program_info_length (11-0)
    uint16_t descriptorCount; // program_info descriptors
    tDescRecord *descriptors;
    uint16_t streamCount;
    tSiPmtStream *streams;
    uint32_t crc32;
    tSiTableLines lines;
};

inline uint16_t SiPid(uint16_t pidWord)
{
    return pidWord & 0x1FFF;
}
inline uint16_t SiLength12(uint16_t word)
{
    return word & 0x0FFF;
}

// Parsers: the record by value, with no lines and cursor 0; status through `status` (SI_PARSE_*).
// A section shorter than the table's minimum or of another table_id gives a zero record
// (section_length 0) and SI_PARSE_REFUSED.
tSiPat SiPatParse(const uint8_t *section, uint32_t length, uint8_t *status);
tSiCat SiCatParse(const uint8_t *section, uint32_t length, uint8_t *status);
tSiPmt SiPmtParse(const uint8_t *section, uint32_t length, uint8_t *status);
tSiTsdt SiTsdtParse(const uint8_t *section, uint32_t length, uint8_t *status);

// Renderers: build the record's lines; lines a record already holds are released first.
void SiPatRender(tSiPat *record);
void SiCatRender(tSiCat *record);
void SiPmtRender(tSiPmt *record);
void SiTsdtRender(tSiTsdt *record);

// Releases: free what the record's pointers reach; counts and pointers become 0, the header stays.
void SiPatFree(tSiPat *record);
void SiCatFree(tSiCat *record);
void SiPmtFree(tSiPmt *record);
void SiTsdtFree(tSiTsdt *record);

// Copies of a whole section array: the destination (taken as empty) receives the source's count
// and mark and a new array of records, each with its own loops and no lines; empty slots stay
// empty. SI_COPY_NULL_ARGUMENT when either pointer is null.
uint32_t SiPatCopy(tSiSectionArray<tSiPat> *destination, const tSiSectionArray<tSiPat> *source);
uint32_t SiCatCopy(tSiSectionArray<tSiCat> *destination, const tSiSectionArray<tSiCat> *source);
uint32_t SiPmtCopy(tSiSectionArray<tSiPmt> *destination, const tSiSectionArray<tSiPmt> *source);
uint32_t SiTsdtCopy(tSiSectionArray<tSiTsdt> *destination, const tSiSectionArray<tSiTsdt> *source);

// The five lines after a long-form table's own extension line: reserved, version_number,
// current_next_indicator, section_number, last_section_number, at level 0.
void SiAppendVersionLines(const tSiSectionHeader &header, tTextLines &text);

// The stream class ("VIDEO", "AUDIO", "DATA", "User Private") and the stream type name; never null.
const char16_t *SiStreamClassText(uint8_t streamType);
const char16_t *SiStreamTypeName(uint8_t streamType);
