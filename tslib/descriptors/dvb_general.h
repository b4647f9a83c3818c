// DVB descriptors of ETSI EN 300 468 that name, identify and describe: bouquet_name (0x47),
// country_availability (0x49), component (0x50), CA_identifier (0x53), content (0x54),
// ancillary_data (0x6B), cell_list (0x6C), cell_frequency_link (0x6D), announcement_support (0x6E)
// and adaptation_field_data (0x70): each tag's decoded record, decoder, renderer and release.
//
// Decoders read through the bounded descriptor reader: fields past the payload are 0, inner loop
// lengths are cut to the bytes left (the record keeps the cut value), and only whole entries that
// lie inside the payload are decoded.
#pragma once

#include "descriptors/descriptor.h"

#include <cstdint>

struct tDescBouquetName
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t *name; // descriptor_length bytes and a 0 byte
};

struct tDescCountryAvailability
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t flagByte; // country_availability_flag (7), reserved_future_use (6-0)
    uint8_t (*codes)[3];
    uint16_t codeCount;
};

struct tDescComponent
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t contentByte; // reserved_future_use (7-4), stream_content (3-0)
    uint8_t componentType;
    uint32_t tagLanguage; // component_tag (31-24), ISO_639_language_code (23-0)
    // descriptor_length - 6 text bytes and a 0 byte; null when there is no text.
    uint8_t *text;
};

struct tDescCaIdentifier
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint16_t *caSystemIds;
    uint16_t count; // descriptor_length / 2
};

struct tDescContentItem
{
    uint8_t nibbles; // content_nibble_level_1 (7-4), content_nibble_level_2 (3-0)
    uint8_t userByte;
};

struct tDescContent
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    tDescContentItem *items;
    uint16_t count; // descriptor_length / 2
};

struct tDescAncillaryData
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t ancillaryDataIdentifier;
};

struct tDescSubcell
{
    // cell_id_extension (63-56), subcell_latitude (55-40), subcell_longitude (39-24),
    // subcell_extent_of_latitude (23-12), subcell_extent_of_longitude (11-0).
    uint64_t subcellWord;
};

struct tDescCell
{
    uint16_t cellId;
    uint16_t cellLatitude;
    uint16_t cellLongitude;
    // cell_extent_of_latitude (31-20), cell_extent_of_longitude (19-8), subcell_info_loop_length
    // (7-0, cut to the bytes left).
    uint32_t extentWord;
    tDescSubcell *subcells; // subcell_info_loop_length / 8
};

struct tDescCellList
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    tDescCell *cells;
    uint16_t cellCount;
};

struct tDescSubcellFrequency
{
    uint8_t cellIdExtension;
    uint32_t transposerFrequency;
};

struct tDescCellFrequency
{
    uint16_t cellId;
    uint32_t frequency;
    uint8_t subcellInfoLoopLength;   // cut to the bytes left
    tDescSubcellFrequency *subcells; // subcellInfoLoopLength / 5
};

struct tDescCellFrequencyLink
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    tDescCellFrequency *cells;
    uint16_t cellCount;
};

struct tDescAnnouncement
{
    uint8_t typeByte; // announcement_type (7-4), reserved_future_use (3), reference_type (2-0)
    // The next four only for reference_type 1 to 3, else 0.
    uint16_t originalNetworkId;
    uint16_t transportStreamId;
    uint16_t serviceId;
    uint8_t componentTag;
};

struct tDescAnnouncementSupport
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint16_t announcementSupportIndicator;
    tDescAnnouncement *entries;
    uint16_t count;
};

struct tDescAdaptationFieldData
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t adaptationFieldDataIdentifier;
};

tDescBouquetName DescDecodeBouquetName(tDescRecord record);
tDescCountryAvailability DescDecodeCountryAvailability(tDescRecord record);
tDescComponent DescDecodeComponent(tDescRecord record);
tDescCaIdentifier DescDecodeCaIdentifier(tDescRecord record);
tDescContent DescDecodeContent(tDescRecord record);
tDescAncillaryData DescDecodeAncillaryData(tDescRecord record);
tDescCellList DescDecodeCellList(tDescRecord record);
tDescCellFrequencyLink DescDecodeCellFrequencyLink(tDescRecord record);
tDescAnnouncementSupport DescDecodeAnnouncementSupport(tDescRecord record);
tDescAdaptationFieldData DescDecodeAdaptationFieldData(tDescRecord record);

void DescRenderBouquetName(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level);
void DescRenderCountryAvailability(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                   uint16_t level);
void DescRenderComponent(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                         uint16_t level);
void DescRenderCaIdentifier(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                            uint16_t level);
void DescRenderContent(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                       uint16_t level);
void DescRenderAncillaryData(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                             uint16_t level);
void DescRenderCellList(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                        uint16_t level);
void DescRenderCellFrequencyLink(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                 uint16_t level);
void DescRenderAnnouncementSupport(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                   uint16_t level);
void DescRenderAdaptationFieldData(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                   uint16_t level);

void DescFreeBouquetName(tDescBouquetName *decoded);
void DescFreeCountryAvailability(tDescCountryAvailability *decoded);
void DescFreeComponent(tDescComponent *decoded);
void DescFreeCaIdentifier(tDescCaIdentifier *decoded);
void DescFreeContent(tDescContent *decoded);
void DescFreeCellList(tDescCellList *decoded);
void DescFreeCellFrequencyLink(tDescCellFrequencyLink *decoded);
void DescFreeAnnouncementSupport(tDescAnnouncementSupport *decoded);

// The name of an announcement_type (0-7; "Reserved for future use" above) and of a reference_type
// (0-3; "Reserved for future use" above); never null.
const char16_t *DescAnnouncementTypeName(uint8_t type);
const char16_t *DescReferenceTypeName(uint8_t type);
