/*
 * Decodes linkage and mosaic descriptors into structs and renders those structs as text lines. In
 * both, a type field read early decides which fields follow and where the next part begins, so
 * decoder and renderer must branch on the same values. The linkage decoder moves a private data
 * offset along as it reads optional fields. The mosaic decoder walks the cells twice, first to
 * count them for the allocation and then to fill them. Decoded structs own heap copies, which the
 * renderers release after their last line and other callers must release with the matching free
 * function.
 */
#include "descriptors/linkage.h"

#include "descriptors/desc_reader.h"
#include "sys/si_memory.h"

#include <iterator>

namespace {

const uint8_t kMobileHandOver = 0x08;
const uint8_t kEventLinkage = 0x0D;

// Asked by both decoder and renderer, so network_id is printed exactly when it was read. Types 0
// and 4 to 15 carry none.
bool HandOverHasNetwork(uint8_t handOverByte)
{
    const uint8_t type = handOverByte >> 4;
    return type >= 1 && type <= 3;
}

bool OriginIsNit(uint8_t handOverByte)
{
    return !(handOverByte & 1);
}

// Bytes of linkage fields a cell_linkage_info calls for.
uint32_t CellLinkageSize(uint8_t info)
{
    // Case 1 is a lone bouquet_id, cases 2 and 3 are three 16-bit ids, and case 4 adds an
    // event_id. With 0 the next cell starts right after the info byte.
    switch (info) {
    case 1:
        return 2;
    case 2:
    case 3:
        return 6;
    case 4:
        return 8;
    default:
        return 0;
    }
}

// One walk over the mosaic cells from offset 1; a cell counts while its whole fixed part fits.
// With `cells` null it only counts.
uint16_t WalkCells(const tDescReader &in, tDescMosaicCell *cells)
{
    uint16_t count = 0;
    uint32_t at = 1;
    // A cell is a 16-bit word, a length byte, that many elementary cells, an info byte and its
    // linkage fields. From `at` 1 with two elementary cells and info 4, the info byte is at 1 + 3
    // + 2 = 6 and the next cell at 6 + 1 + 8 = 15.
    while (DescReaderHas(in, at, 3)) {
        const uint32_t elementary = DescRead8(in, at + 2);
        const uint32_t infoAt = at + 3 + elementary;
        if (!DescReaderHas(in, infoAt, 1))
            break;
        const uint8_t info = DescRead8(in, infoAt);
        const uint32_t linkage = CellLinkageSize(info);
        if (!DescReaderHas(in, infoAt + 1, linkage))
            break;
        // Nothing in this block moves `at` or ends the walk. The filling pass thus stops where the
        // counting pass did and cannot write past the array sized from the first count.
        if (cells) {
            tDescMosaicCell &cell = cells[count];
            cell.cellWord = DescRead16(in, at);
            cell.elementaryCellFieldLength = static_cast<uint8_t>(elementary);
            if (elementary) {
                cell.elementaryCells = DescReadBytes(in, at + 3, elementary, 0);
                // If the copy fails the length drops to 0 to match the null pointer; the cell
                // itself is kept and the walk goes on.
                if (!cell.elementaryCells)
                    cell.elementaryCellFieldLength = 0;
            }
            cell.cellLinkageInfo = info;
            if (info == 1) {
                cell.bouquetId = DescRead16(in, infoAt + 1);
            } else if (linkage) {
                cell.originalNetworkId = DescRead16(in, infoAt + 1);
                cell.transportStreamId = DescRead16(in, infoAt + 3);
                cell.serviceId = DescRead16(in, infoAt + 5);
                if (info == 4)
                    cell.eventId = DescRead16(in, infoAt + 7);
            }
        }
        ++count;
        at = infoAt + 1 + linkage;
    }
    return count;
}

const char16_t *NameIn(const char16_t *const *names, uint32_t size, uint32_t value)
{
    return value < size ? names[value] : u"Reserved for future use";
}

// The value is passed twice because the formats show it in decimal and in hex: 4660 prints as
// "4660 (0x1234)".
void IdLine(tDescLines &out, uint16_t level, const char16_t *format, uint16_t value)
{
    DescLine(out, level, format, value, value);
}

} // namespace

const char16_t *DescLinkageTypeName(uint8_t type)
{
    static const char16_t *const names[] = {
        u"reserved for future use",
        u"information service",
        u"EPG service",
        u"CA replacement service",
        u"TS containing complete Network/Bouquet SI",
        u"service replacement service",
        u"data broadcast service",
        u"RCS Map",
        u"mobile hand-over",
        u"System Software Update Service (TS 102 006 [11])",
        u"TS containing SSU BAT or NIT (TS 102 006 [11])",
        u"IP/MAC Notification Service (EN 301 192 [4])",
        u"TS containing INT BAT or NIT (EN 301 192 [4])",
        u"event linkage",
    };
    // 0xFF lies outside the user range on purpose of this test and falls through to the lookup,
    // which answers reserved, as it does for 0x0E to 0x7F.
    if (type >= 0x80 && type <= 0xFE)
        return u"user defined";
    return NameIn(names, std::size(names), type);
}

tDescLinkage DescDecodeLinkage(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescLinkage d = DescDecodedOf<tDescLinkage>(record);
    d.transportStreamId = DescRead16(in, 0);
    d.originalNetworkId = DescRead16(in, 2);
    d.serviceId = DescRead16(in, 4);
    d.linkageType = DescRead8(in, 6);
    uint32_t privateAt = 7;
    if (d.linkageType == kMobileHandOver) {
        d.handOverByte = DescRead8(in, 7);
        privateAt = 8;
        // The two optional fields are independent, so each moves the offset on its own. A
        // hand-over byte of 0x20 puts network_id at 8, initial_service_id at 10 and private data
        // at 12; 0x21 has no initial_service_id and 0x40 no network_id, so in both private data
        // starts at 10.
        if (HandOverHasNetwork(d.handOverByte)) {
            d.networkId = DescRead16(in, privateAt);
            privateAt += 2;
        }
        if (OriginIsNit(d.handOverByte)) {
            d.initialServiceId = DescRead16(in, privateAt);
            privateAt += 2;
        }
    } else if (d.linkageType == kEventLinkage) {
        d.targetEventId = DescRead16(in, 7);
        d.eventByte = DescRead8(in, 9);
        privateAt = 10;
    }
    d.privateDataLength = static_cast<uint16_t>(DescReaderLeft(in, privateAt));
    if (d.privateDataLength) {
        d.privateData = DescReadBytes(in, privateAt, d.privateDataLength, 0);
        // Length and pointer stay in step: a failed copy looks like a descriptor without private
        // data.
        if (!d.privateData)
            d.privateDataLength = 0;
    }
    return d;
}

tDescMosaic DescDecodeMosaic(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescMosaic d = DescDecodedOf<tDescMosaic>(record);
    d.layoutByte = DescRead8(in, 0);
    const uint16_t count = WalkCells(in, nullptr);
    d.cells = static_cast<tDescMosaicCell *>(DescAllocEntries(count, sizeof(tDescMosaicCell)));
    // cellCount is set only once there is an array behind it, so loops bounded by it never index a
    // null pointer.
    if (d.cells)
        d.cellCount = WalkCells(in, d.cells);
    return d;
}

void DescFreeLinkage(tDescLinkage *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->privateData);
    decoded->privateData = nullptr;
    decoded->privateDataLength = 0;
}

void DescFreeMosaic(tDescMosaic *decoded)
{
    if (!decoded)
        return;
    // The elementary cell copies are reachable only through the array, so they must be freed
    // before it.
    for (uint16_t i = 0; decoded->cells && i < decoded->cellCount; ++i) {
        SiFree(decoded->cells[i].elementaryCells);
        decoded->cells[i].elementaryCells = nullptr;
        decoded->cells[i].elementaryCellFieldLength = 0;
    }
    SiFree(decoded->cells);
    decoded->cells = nullptr;
    decoded->cellCount = 0;
}

void DescRenderLinkage(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                       uint16_t level)
{
    static const char16_t *const handOverTypes[] = {
        u"Reserved for future use",
        u"DVB hand-over to an identical service in a neighbouring country",
        u"DVB hand-over to a local variation of the same service",
        u"DVB hand-over to an associated service",
    };
    static const char16_t *const originTypes[] = {u"NIT", u"SDT"};
    tDescLines out{lines, levels, count};
    tDescLinkage d = DescDecodeLinkage(record);
    IdLine(out, level, u"transport_stream_id: %d (0x%.4x)", d.transportStreamId);
    IdLine(out, level, u"original_network_id: %d (0x%.4x)", d.originalNetworkId);
    IdLine(out, level, u"service_id: %d (0x%.4x)", d.serviceId);
    DescLine(out, level, u"linkage_type: %d (%ls)", d.linkageType, DescLinkageTypeName(d.linkageType));
    if (d.linkageType == kMobileHandOver) {
        const uint8_t handOver = d.handOverByte >> 4;
        DescLine(out, level, u"hand_over_type: %d (%ls)", handOver,
                 NameIn(handOverTypes, std::size(handOverTypes), handOver));
        DescLine(out, level, u"reserved_future_use: %d", d.handOverByte >> 1 & 7);
        // The same low bit that OriginIsNit tests picks the name, and one bit cannot leave the
        // two-entry table.
        DescLine(out, level, u"origin_type: %d (%ls)", d.handOverByte & 1, originTypes[d.handOverByte & 1]);
        if (HandOverHasNetwork(d.handOverByte))
            IdLine(out, level, u"network_id: %d (0x%.4x)", d.networkId);
        if (OriginIsNit(d.handOverByte))
            IdLine(out, level, u"initial_service_id: %d (0x%.4x)", d.initialServiceId);
    } else if (d.linkageType == kEventLinkage) {
        IdLine(out, level, u"target_event_id: %d (0x%.4x)", d.targetEventId);
        DescLine(out, level, u"target_listed: %d", d.eventByte >> 7);
        DescLine(out, level, u"event_simulcast: %d", d.eventByte >> 6 & 1);
        DescLine(out, level, u"reserved: %d", d.eventByte & 0x3F);
    }
    DescLine(out, level, u"private_data_bytes:");
    DescHexRows(out, static_cast<uint16_t>(level + 1), d.privateData, d.privateDataLength);
    // The hex rows above still read the decoder's copy, so it is released only here.
    DescFreeLinkage(&d);
}

void DescRenderMosaic(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                      uint16_t level)
{
    static const char16_t *const presentations[] = {u"undefined", u"video", u"still picture (see note)",
                                                    u"graphics/text"};
    static const char16_t *const linkages[] = {u"undefined", u"bouquet related", u"service related",
                                               u"other mosaic related", u"event related"};
    tDescLines out{lines, levels, count};
    tDescMosaic d = DescDecodeMosaic(record);
    const uint16_t cellLevel = static_cast<uint16_t>(level + 1);
    const uint16_t elementLevel = static_cast<uint16_t>(level + 2);
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 3);
    DescLine(out, cellLevel, u"mosaic_entry_point: %d)", d.layoutByte >> 7);
    // Both cell counts are coded as one less than the real number, hence the + 1: a layout byte of
    // 0x35 is 4 cells across and 6 down.
    DescLine(out, cellLevel, u"number_of_horizontal_elementary_cells: %d)", (d.layoutByte >> 4 & 7) + 1);
    DescLine(out, cellLevel, u"reserved_future_use: %d)", d.layoutByte >> 3 & 1);
    DescLine(out, cellLevel, u"number_of_vertical_elementary_cells: %d)", (d.layoutByte & 7) + 1);
    DescLine(out, level, u"Cells: %d", d.cellCount);
    for (uint16_t i = 0; i < d.cellCount; ++i) {
        const tDescMosaicCell &cell = d.cells[i];
        // A cell word of 0x0C02 is logical cell 3 with presentation 2, a still picture. Values 4
        // to 7 have no table entry and print as reserved.
        const uint8_t presentation = cell.cellWord & 7;
        DescLine(out, cellLevel, u"logical_cell_id: %d", cell.cellWord >> 10);
        DescLine(out, cellLevel, u"reserved_future_use: %d", cell.cellWord >> 3 & 0x7F);
        DescLine(out, cellLevel, u"logical_cell_presentation_info: %d (%ls)", presentation,
                 NameIn(presentations, std::size(presentations), presentation));
        DescLine(out, cellLevel, u"elementary_cell_field_length: %d", cell.elementaryCellFieldLength);
        DescLine(out, cellLevel, u"Elementary cells:");
        // Each byte packs a 6-bit id under two reserved bits: 0xC5 is cell 5 with reserved 3.
        for (uint32_t e = 0; cell.elementaryCells && e < cell.elementaryCellFieldLength; ++e) {
            const uint8_t byte = cell.elementaryCells[e];
            DescLine(out, elementLevel, u"Elementary cell: %d", byte & 0x3F);
            DescLine(out, fieldLevel, u"reserved_future_use: %d", byte >> 6);
            DescLine(out, fieldLevel, u"elementary_cell_id: %d", byte & 0x3F);
        }
        DescLine(out, cellLevel, u"cell_linkage_info: %d (%ls)", cell.cellLinkageInfo,
                 NameIn(linkages, std::size(linkages), cell.cellLinkageInfo));
        // Only the ids that the decoder read for this info value are printed; 0 and values above 4
        // have none.
        if (cell.cellLinkageInfo == 1) {
            IdLine(out, cellLevel, u"bouquet_id: %d (0x%.4x)", cell.bouquetId);
        } else if (cell.cellLinkageInfo >= 2 && cell.cellLinkageInfo <= 4) {
            IdLine(out, cellLevel, u"original_network_id: %d (0x%.4x)", cell.originalNetworkId);
            IdLine(out, cellLevel, u"transport_stream_id: %d (0x%.4x)", cell.transportStreamId);
            IdLine(out, cellLevel, u"service_id: %d (0x%.4x)", cell.serviceId);
            if (cell.cellLinkageInfo == 4)
                IdLine(out, cellLevel, u"event_id: %d (0x%.4x)", cell.eventId);
        }
    }
    DescFreeMosaic(&d);
}
