// SI tables of the network and its services: the network information table (table_id 0x40 actual
// network, 0x41 other network), the bouquet association table (0x4A), which shares the NIT's layout,
// and the service description table (0x42 actual transport stream, 0x46 other). Each has a record
// parsed from section bytes, a renderer into indented text lines, a release and a deep copy of a
// whole section array.
//
// Parsers read a bounded view of the section (section_view.h) and cut every loop at the CRC_32.
#pragma once

#include "tables/sitable.h"
#include "tables/psi.h"

#include <cstdint>

struct tSiNitTransportStream
{
    uint16_t transportStreamId;
    uint16_t originalNetworkId;
    uint16_t descriptorsWord; // reserved_future_use (15-12), transport_descriptors_length (11-0)
    uint16_t descriptorCount;
    tDescRecord *descriptors;
};

// NIT and BAT: table_id_extension is network_id or bouquet_id.
struct tSiNit
{
    tSiSectionHeader header;
    uint16_t descriptorsWord; // reserved_future_use (15-12), network/bouquet_descriptors_length (11-0)
    uint16_t descriptorCount;
    tDescRecord *descriptors;
    uint16_t loopWord; // reserved_future_use (15-12), transport_stream_loop_length (11-0)
    uint16_t transportStreamCount;
    tSiNitTransportStream *transportStreams;
    uint32_t crc32;
    tSiTableLines lines;
};
typedef tSiNit tSiBat;

struct tSiSdtService
{
    uint16_t serviceId;
    uint8_t flags;       // reserved_future_use (7-2), EIT_schedule_flag (1), EIT_present_following_flag (0)
    uint16_t statusWord; // running_status (15-13), free_CA_mode (12), descriptors_loop_length (11-0)
    uint16_t descriptorCount;
    tDescRecord *descriptors;
};

struct tSiSdt
{
    tSiSectionHeader header; // table_id_extension = transport_stream_id
    uint16_t originalNetworkId;
    uint8_t reservedFutureUse;
    uint16_t serviceCount;
    tSiSdtService *services;
    uint32_t crc32;
    tSiTableLines lines;
};

// Parsers (status SI_PARSE_OK, or SI_PARSE_REFUSED with a zero record for a section too short or
// of another table_id). SiNitParse takes 0x40 and 0x41, SiBatParse 0x4A, SiSdtParse 0x42 and 0x46.
tSiNit SiNitParse(const uint8_t *section, uint32_t length, uint8_t *status);
tSiBat SiBatParse(const uint8_t *section, uint32_t length, uint8_t *status);
tSiSdt SiSdtParse(const uint8_t *section, uint32_t length, uint8_t *status);

// Renderers: build the record's lines; lines a record already holds are released first.
void SiNitRender(tSiNit *record);
void SiBatRender(tSiBat *record);
void SiSdtRender(tSiSdt *record);

// Releases: counts and pointers become 0, the header stays.
void SiNitFree(tSiNit *record);
void SiBatFree(tSiBat *record);
void SiSdtFree(tSiSdt *record);

// Copies of a whole section array, as the PSI table copies.
uint32_t SiNitCopy(tSiSectionArray<tSiNit> *destination, const tSiSectionArray<tSiNit> *source);
uint32_t SiBatCopy(tSiSectionArray<tSiBat> *destination, const tSiSectionArray<tSiBat> *source);
uint32_t SiSdtCopy(tSiSectionArray<tSiSdt> *destination, const tSiSectionArray<tSiSdt> *source);
