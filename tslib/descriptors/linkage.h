// Linkage (0x4A) and mosaic (0x51) descriptors of ETSI EN 300 468, both with layouts that depend
// on a type field. Decoders read through the bounded descriptor reader: fixed fields past the
// payload are 0, private data starts where its type says and is empty when the payload ends
// before it, and mosaic cells whose fixed part does not fit are not read.
#pragma once

#include "descriptors/descriptor.h"

#include <cstdint>

struct tDescLinkage
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint16_t transportStreamId;
    uint16_t originalNetworkId;
    uint16_t serviceId;
    uint8_t linkageType;
    // Mobile hand-over (0x08): hand_over_type (7-4), reserved_future_use (3-1), origin_type (0);
    // network_id for hand_over_type 1 to 3, initial_service_id for origin_type 0 (NIT).
    uint8_t handOverByte;
    uint16_t networkId;
    uint16_t initialServiceId;
    // Event linkage (0x0D): target_event_id, then target_listed (7), event_simulcast (6), reserved.
    uint16_t targetEventId;
    uint8_t eventByte;
    uint8_t *privateData; // null when there is none
    uint16_t privateDataLength;
};

struct tDescMosaicCell
{
    // logical_cell_id (15-10), reserved_future_use (9-3), logical_cell_presentation_info (2-0).
    uint16_t cellWord;
    uint8_t elementaryCellFieldLength;
    uint8_t *elementaryCells; // reserved_future_use (7-6), elementary_cell_id (5-0) each
    uint8_t cellLinkageInfo;
    uint16_t bouquetId;         // cell_linkage_info 1
    uint16_t originalNetworkId; // 2 to 4
    uint16_t transportStreamId; // 2 to 4
    uint16_t serviceId;         // 2 to 4
    uint16_t eventId;           // 4
};

struct tDescMosaic
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    // mosaic_entry_point (7), number_of_horizontal_elementary_cells (6-4), reserved_future_use (3),
    // number_of_vertical_elementary_cells (2-0).
    uint8_t layoutByte;
    tDescMosaicCell *cells;
    uint16_t cellCount;
};

tDescLinkage DescDecodeLinkage(tDescRecord record);
tDescMosaic DescDecodeMosaic(tDescRecord record);
void DescRenderLinkage(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                       uint16_t level);
void DescRenderMosaic(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                      uint16_t level);
void DescFreeLinkage(tDescLinkage *decoded);
void DescFreeMosaic(tDescMosaic *decoded);

// The name of a linkage_type; never null.
const char16_t *DescLinkageTypeName(uint8_t type);
