/*
 * Decodes a family of DVB descriptors from their raw payloads and renders them as indented text
 * lines. Each decoder builds a reader over the record, copies the fields into a struct returned by
 * value and puts the variable parts in heap blocks. Each renderer decodes the record, appends its
 * lines to the caller's arrays and then releases what the decoder allocated, so nothing decoded
 * outlives the call. Code that calls a decoder directly has to call the matching release itself.
 * The payload stays the record's and is not freed here, and the only data shared between calls is
 * constant name tables and sizes.
 */
#include "descriptors/dvb_general.h"

#include "descriptors/desc_reader.h"
#include "text/dvbfield.h"
#include "sys/si_memory.h"

#include <iterator>

namespace {

// Bytes of a cell ahead of its subcells: id 2, latitude 2, longitude 2, two packed 12-bit extents
// 3, loop length 1.
const uint32_t kCellFixed = 10;
// One subcell is exactly 64 bits: id extension 8, latitude 16, longitude 16 and two extents of 12
// each, which is why it can be kept in a single word.
const uint32_t kSubcellSize = 8;
// Cell id 2, frequency 4, loop length 1; the length byte therefore sits at offset 6.
const uint32_t kCellFrequencyFixed = 7;
// Id extension 1 and transposer frequency 4. The renderer divides by a literal 5 of its own, so
// the two have to change together.
const uint32_t kSubcellFrequencySize = 5;

const char16_t *const kAdaptationFieldNames[] = {
    u"announcement switching data field",
    u"AU_information data field",
    u"PVR_assist_information_data_field",
};

const char16_t *const kAncillaryDataNames[] = {
    u"DVD-Video Ancillary Data",
    u"Extended Ancillary Data",
    u"Announcement Switching Data",
    u"DAB Ancillary Data",
    u"Scale Factor Error Check (ScF-CRC)",
    u"MPEG-4 ancillary data",
    u"RDS via UECP",
};

// Used in two ways: indexed by the 4-bit announcement type, and handed to DescFlagText to label
// the support indicator. Reordering or inserting a name affects both outputs.
const char16_t *const kAnnouncementNames[] = {
    u"Emergency alarm", u"Road Traffic flash", u"Public Transport flash", u"Warning message",
    u"News flash",      u"Weather flash",      u"Event announcement",     u"Personal call",
};

// Indexed by the low three bits of an entry's type byte. Entries 1 to 3 are the ones for which
// ReferencesService expects service ids to follow.
const char16_t *const kReferenceTypeNames[] = {
    u"Usual audio stream of the service",
    u"Separate audio stream that is part of the service",
    u"Means of a different service within the same transport stream",
    u"Means of a different service within a different transport stream",
};

// Decides both the size of an announcement entry in the payload and whether its ids are printed,
// so decoder and renderer agree on which entries have them. For example 0x12 has reference type 2
// and gives true, while 0x10 and 0x14 (types 0 and 4) give false.
bool ReferencesService(uint8_t typeByte)
{
    const uint8_t reference = typeByte & 0x07;
    return reference >= 1 && reference <= 3;
}

} // namespace

tDescBouquetName DescDecodeBouquetName(tDescRecord record)
{
    tDescBouquetName d = DescDecodedOf<tDescBouquetName>(record);
    const tDescReader in = DescReaderOf(record);
    // The whole payload is the name. It is kept as raw bytes here and becomes text only when
    // DescDvbTextLine renders it.
    d.name = DescReadBytes(in, 0, in.size, 1);
    return d;
}

tDescCountryAvailability DescDecodeCountryAvailability(tDescRecord record)
{
    tDescCountryAvailability d = DescDecodedOf<tDescCountryAvailability>(record);
    const tDescReader in = DescReaderOf(record);
    d.flagByte = DescRead8(in, 0);
    // Only whole three-byte codes after the flag byte count: a payload of 8 bytes leaves 7, which
    // gives 2 codes and ignores the last byte.
    const uint32_t count = DescReaderLeft(in, 1) / 3;
    // The copy is viewed as an array of three-byte rows, so codes[i] is the i-th country code
    // without any offset arithmetic.
    d.codes = reinterpret_cast<uint8_t(*)[3]>(DescReadBytes(in, 1, count * 3, 0));
    // The count follows the pointer: if the copy failed it is 0, and loops bounded by codeCount
    // never index a null array.
    d.codeCount = d.codes ? static_cast<uint16_t>(count) : 0;
    return d;
}

tDescComponent DescDecodeComponent(tDescRecord record)
{
    tDescComponent d = DescDecodedOf<tDescComponent>(record);
    const tDescReader in = DescReaderOf(record);
    d.contentByte = DescRead8(in, 0);
    d.componentType = DescRead8(in, 1);
    // One read takes two fields: the component tag ends up in the top byte and the language code
    // in the low 24 bits. Bytes 05 65 6E 67 give 0x05656E67, which the renderer splits into tag 5
    // and code 0x656E67.
    d.tagLanguage = DescRead32(in, 2);
    // The text is whatever follows the six fixed bytes; with nothing there, no copy is made.
    if (DescReaderLeft(in, 6))
        d.text = DescReadBytes(in, 6, DescReaderLeft(in, 6), 1);
    return d;
}

tDescCaIdentifier DescDecodeCaIdentifier(tDescRecord record)
{
    tDescCaIdentifier d = DescDecodedOf<tDescCaIdentifier>(record);
    const tDescReader in = DescReaderOf(record);
    // An odd last byte is dropped: 5 bytes hold 2 ids. The one-byte descriptor length keeps the
    // count at 127 or less, so the narrowing to 16 bits below loses nothing.
    const uint32_t count = in.size / 2;
    d.caSystemIds = static_cast<uint16_t *>(DescAllocEntries(count, sizeof(uint16_t)));
    // The pointer is part of the loop condition, so a failed allocation skips the reads and the
    // count then becomes 0.
    for (uint32_t i = 0; d.caSystemIds && i < count; ++i)
        d.caSystemIds[i] = DescRead16(in, 2 * i);
    d.count = d.caSystemIds ? static_cast<uint16_t>(count) : 0;
    return d;
}

tDescContent DescDecodeContent(tDescRecord record)
{
    tDescContent d = DescDecodedOf<tDescContent>(record);
    const tDescReader in = DescReaderOf(record);
    // Each item is a pair of bytes, the two genre nibbles and the user byte; a lone last byte is
    // ignored.
    const uint32_t count = in.size / 2;
    d.items = static_cast<tDescContentItem *>(DescAllocEntries(count, sizeof(tDescContentItem)));
    for (uint32_t i = 0; d.items && i < count; ++i) {
        d.items[i].nibbles = DescRead8(in, 2 * i);
        d.items[i].userByte = DescRead8(in, 2 * i + 1);
    }
    d.count = d.items ? static_cast<uint16_t>(count) : 0;
    return d;
}

tDescAncillaryData DescDecodeAncillaryData(tDescRecord record)
{
    tDescAncillaryData d = DescDecodedOf<tDescAncillaryData>(record);
    d.ancillaryDataIdentifier = DescRead8(DescReaderOf(record), 0);
    return d;
}

namespace {

// Both cell loops: a cell is read while its fixed part lies inside the payload, and the next one
// starts after its subcell loop. cellAt(offset, index) answers that cell's loop length, already cut
// to the bytes left, and may fill the cell.
template <typename tCellOf>
uint16_t WalkCells(const tDescReader &in, uint32_t fixed, tCellOf cellAt)
{
    uint16_t count = 0;
    // The offset grows by at least `fixed` each round, so the walk ends even when every loop is
    // empty. The index passed to cellAt is the current cell's, as count rises only after the body.
    // With 10 fixed bytes and a 28-byte payload whose first loop is 8 long, cells start at 0 and
    // 18 and the result is 2.
    for (uint32_t at = 0; DescReaderHas(in, at, fixed); ++count)
        at += fixed + cellAt(at, count);
    return count;
}

} // namespace

tDescCellList DescDecodeCellList(tDescRecord record)
{
    tDescCellList d = DescDecodedOf<tDescCellList>(record);
    const tDescReader in = DescReaderOf(record);
    // Byte 9 of the cell is its declared loop length, cut to what remains behind the fixed part: a
    // declared 16 with 8 bytes left gives 8. Both walks below use this same function, so they
    // visit the same cells.
    auto loopLength = [&](uint32_t at) { return DescReaderCut(in, at + kCellFixed, DescRead8(in, at + 9)); };
    // The first walk only counts, to size the array. The second fills it by index, and would write
    // past its end if the two ever stepped differently.
    const uint16_t count = WalkCells(in, kCellFixed, [&](uint32_t at, uint16_t) { return loopLength(at); });
    d.cells = static_cast<tDescCell *>(DescAllocEntries(count, sizeof(tDescCell)));
    // The second walk writes into the array, so it must not run without one.
    if (!d.cells)
        return d;
    d.cellCount = WalkCells(in, kCellFixed, [&](uint32_t at, uint16_t index) {
        tDescCell &cell = d.cells[index];
        const uint32_t loop = loopLength(at);
        cell.cellId = DescRead16(in, at);
        cell.cellLatitude = DescRead16(in, at + 2);
        cell.cellLongitude = DescRead16(in, at + 4);
        // Packs the two 12-bit extents above the loop length. The low byte holds the cut length,
        // not the declared one, and cannot exceed 255. Bytes 01 20 34 with a loop of 8 give
        // 0x01203408: latitude extent 0x012, longitude extent 0x034, length 8.
        cell.extentWord = DescRead24(in, at + 6) << 8 | loop;
        // A partial subcell at the end is not decoded: a loop of 20 bytes holds 2 subcells and 4
        // spare bytes.
        const uint32_t subcells = loop / kSubcellSize;
        cell.subcells = static_cast<tDescSubcell *>(DescAllocEntries(subcells, sizeof(tDescSubcell)));
        // Each subcell is kept as one 64-bit number with its first byte on top; DescRenderCellList
        // takes the fields out by shifting.
        for (uint32_t s = 0; cell.subcells && s < subcells; ++s)
            cell.subcells[s].subcellWord = DescReadNumber(in, at + kCellFixed + s * kSubcellSize, 8);
        // If the subcells could not be allocated, the stored length is cleared so that it does not
        // promise entries that are absent. The rest of the cell stays valid.
        if (subcells && !cell.subcells)
            cell.extentWord &= 0xFFFFFF00u;
        // The local value is returned, not the stored length, which may just have been cleared.
        // The next cell therefore starts after the full loop, spare bytes included.
        return loop;
    });
    return d;
}

tDescCellFrequencyLink DescDecodeCellFrequencyLink(tDescRecord record)
{
    tDescCellFrequencyLink d = DescDecodedOf<tDescCellFrequencyLink>(record);
    const tDescReader in = DescReaderOf(record);
    // Same scheme as in the cell list, with the length byte at offset 6; counting and filling
    // share it so that their steps match.
    auto loopLength = [&](uint32_t at) {
        return DescReaderCut(in, at + kCellFrequencyFixed, DescRead8(in, at + 6));
    };
    const uint16_t count =
        WalkCells(in, kCellFrequencyFixed, [&](uint32_t at, uint16_t) { return loopLength(at); });
    d.cells = static_cast<tDescCellFrequency *>(DescAllocEntries(count, sizeof(tDescCellFrequency)));
    if (!d.cells)
        return d;
    d.cellCount = WalkCells(in, kCellFrequencyFixed, [&](uint32_t at, uint16_t index) {
        tDescCellFrequency &cell = d.cells[index];
        const uint32_t loop = loopLength(at);
        cell.cellId = DescRead16(in, at);
        cell.frequency = DescRead32(in, at + 2);
        // The cast loses nothing, since the value comes from a single byte and cutting can only
        // lower it.
        cell.subcellInfoLoopLength = static_cast<uint8_t>(loop);
        const uint32_t subcells = loop / kSubcellFrequencySize;
        cell.subcells =
            static_cast<tDescSubcellFrequency *>(DescAllocEntries(subcells, sizeof(tDescSubcellFrequency)));
        for (uint32_t s = 0; cell.subcells && s < subcells; ++s) {
            const uint32_t from = at + kCellFrequencyFixed + s * kSubcellFrequencySize;
            cell.subcells[s].cellIdExtension = DescRead8(in, from);
            cell.subcells[s].transposerFrequency = DescRead32(in, from + 1);
        }
        // A stored length of 0 marks the missing subcells, while the walk still steps over them
        // using `loop`.
        if (subcells && !cell.subcells)
            cell.subcellInfoLoopLength = 0;
        return loop;
    });
    return d;
}

namespace {

// One walk over the announcement entries after the indicator; an entry that does not fit whole
// ends it. With `entries` null it only counts.
uint16_t WalkAnnouncements(const tDescReader &in, tDescAnnouncement *entries)
{
    uint16_t count = 0;
    // Entries start behind the two-byte support indicator.
    uint32_t at = 2;
    while (DescReaderHas(in, at, 1)) {
        const uint8_t typeByte = DescRead8(in, at);
        // An entry is the type byte alone, or 8 bytes with network, stream and service ids of 2
        // bytes each and a component tag. In a 12-byte payload with 0x11 at offset 2, the next
        // entries are at 10 and 11; if those are 0x20 and 0x31, the last lacks its 7 further bytes
        // and the count is 2.
        const uint32_t size = ReferencesService(typeByte) ? 8 : 1;
        if (!DescReaderHas(in, at, size))
            break;
        // The size checks above run alike with and without an array, so the filling walk stores
        // exactly as many entries as the counting walk found.
        if (entries) {
            tDescAnnouncement &entry = entries[count];
            entry.typeByte = typeByte;
            // For a one-byte entry the id fields are not written; a reader of the record has to
            // test the type byte before using them.
            if (size > 1) {
                entry.originalNetworkId = DescRead16(in, at + 1);
                entry.transportStreamId = DescRead16(in, at + 3);
                entry.serviceId = DescRead16(in, at + 5);
                entry.componentTag = DescRead8(in, at + 7);
            }
        }
        at += size;
        ++count;
    }
    return count;
}

} // namespace

tDescAnnouncementSupport DescDecodeAnnouncementSupport(tDescRecord record)
{
    tDescAnnouncementSupport d = DescDecodedOf<tDescAnnouncementSupport>(record);
    const tDescReader in = DescReaderOf(record);
    d.announcementSupportIndicator = DescRead16(in, 0);
    const uint16_t count = WalkAnnouncements(in, nullptr);
    d.entries = static_cast<tDescAnnouncement *>(DescAllocEntries(count, sizeof(tDescAnnouncement)));
    // The count is taken from the filling walk, and that walk runs only if there is an array to
    // fill.
    if (d.entries)
        d.count = WalkAnnouncements(in, d.entries);
    return d;
}

tDescAdaptationFieldData DescDecodeAdaptationFieldData(tDescRecord record)
{
    tDescAdaptationFieldData d = DescDecodedOf<tDescAdaptationFieldData>(record);
    d.adaptationFieldDataIdentifier = DescRead8(DescReaderOf(record), 0);
    return d;
}

void DescFreeBouquetName(tDescBouquetName *decoded)
{
    // Releases only the heap part. The struct itself belongs to the caller, and in the renderers
    // it is a local variable.
    if (!decoded)
        return;
    SiFree(decoded->name);
    decoded->name = nullptr;
}

void DescFreeCountryAvailability(tDescCountryAvailability *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->codes);
    decoded->codes = nullptr;
    // The count is reset along with the pointer, so the released record reads as an empty list.
    decoded->codeCount = 0;
}

void DescFreeComponent(tDescComponent *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->text);
    decoded->text = nullptr;
}

void DescFreeCaIdentifier(tDescCaIdentifier *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->caSystemIds);
    decoded->caSystemIds = nullptr;
    decoded->count = 0;
}

void DescFreeContent(tDescContent *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->items);
    decoded->items = nullptr;
    decoded->count = 0;
}

void DescFreeCellList(tDescCellList *decoded)
{
    if (!decoded)
        return;
    // The subcell blocks go first, because the pointers to them live inside the cells array that
    // is freed next.
    for (uint16_t i = 0; decoded->cells && i < decoded->cellCount; ++i)
        SiFree(decoded->cells[i].subcells);
    SiFree(decoded->cells);
    decoded->cells = nullptr;
    decoded->cellCount = 0;
}

void DescFreeCellFrequencyLink(tDescCellFrequencyLink *decoded)
{
    if (!decoded)
        return;
    // Same order as for the cell list: the subcell pointers would be lost once the cells array is
    // gone.
    for (uint16_t i = 0; decoded->cells && i < decoded->cellCount; ++i)
        SiFree(decoded->cells[i].subcells);
    SiFree(decoded->cells);
    decoded->cells = nullptr;
    decoded->cellCount = 0;
}

void DescFreeAnnouncementSupport(tDescAnnouncementSupport *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->entries);
    decoded->entries = nullptr;
    decoded->count = 0;
}

const char16_t *DescAnnouncementTypeName(uint8_t type)
{
    // The type comes from four bits but only 0 to 7 have names; 8 to 15 get the reserved text.
    return type < std::size(kAnnouncementNames) ? kAnnouncementNames[type] : u"Reserved for future use";
}

const char16_t *DescReferenceTypeName(uint8_t type)
{
    // Three bits reach 7, so reference types 4 to 7 fall through to the reserved text.
    return type < std::size(kReferenceTypeNames) ? kReferenceTypeNames[type] : u"Reserved for future use";
}

void DescRenderBouquetName(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescBouquetName d = DescDecodeBouquetName(record);
    DescDvbTextLine(out, level, u"name: %ls", d.name, d.descriptorLength);
    DescFreeBouquetName(&d);
}

void DescRenderCountryAvailability(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                   uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescCountryAvailability d = DescDecodeCountryAvailability(record);
    // The top bit is the flag and the other seven are reserved: 0x80 prints 1 and 0.
    DescLine(out, level, u"country_availability_flag: %d", d.flagByte >> 7);
    DescLine(out, level, u"reserved_future_use: %d", d.flagByte & 0x7F);
    DescLine(out, level, u"Codes: %d", d.codeCount);
    for (uint16_t i = 0; i < d.codeCount; ++i)
        DescOwnedTextLine(out, static_cast<uint16_t>(level + 1), u"country_code: %ls",
                          DescCodeBytesText(d.codes[i]));
    DescFreeCountryAvailability(&d);
}

void DescRenderComponent(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                         uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescComponent d = DescDecodeComponent(record);
    const uint8_t content = d.contentByte & 0x0F;
    // The description depends on stream content and component type together, so the one text is
    // printed behind both values and freed after the second line.
    char16_t *component = DescComponentTypeText(content, d.componentType);
    DescLine(out, level, u"reserved_future_use: %d", d.contentByte >> 4);
    DescLine(out, level, u"stream_content: 0x%x (%ls)", content, component);
    DescLine(out, level, u"component_type: 0x%x (%ls)", d.componentType, component);
    SiFree(component);
    DescLine(out, level, u"component_tag: %u", d.tagLanguage >> 24);
    DescOwnedTextLine(out, level, u"ISO_639_language_code: %ls", DescCodeText(d.tagLanguage & 0xFFFFFF));
    // The length handed over is what the descriptor has after its six fixed bytes, matching the
    // offset at which the decoder copied the text.
    DescDvbTextLine(out, level, u"text_char: %ls", d.text, DescBytesAfter(d.descriptorLength, 6));
    DescFreeComponent(&d);
}

void DescRenderCaIdentifier(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                            uint16_t level)
{
    tDescCaIdentifier d = DescDecodeCaIdentifier(record);
    // There is no heading or count line, so a payload of fewer than two bytes appends nothing.
    for (uint16_t i = 0; i < d.count; ++i)
        DescAppendLine(lines, levels, count, level, u"CA_system_id: %d", d.caSystemIds[i]);
    DescFreeCaIdentifier(&d);
}

void DescRenderContent(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                       uint16_t level)
{
    tDescContent d = DescDecodeContent(record);
    const uint16_t genreLevel = static_cast<uint16_t>(level + 1);
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 2);
    DescAppendLine(lines, levels, count, level, u"Contents: %d", d.count);
    for (uint16_t i = 0; i < d.count; ++i) {
        // The high nibble is the main genre level and the low nibble the one below it: 0x14 gives
        // 1 and 4.
        const uint8_t level1 = d.items[i].nibbles >> 4;
        const uint8_t level2 = d.items[i].nibbles & 0x0F;
        char16_t *genre = DescContentGenreText(level1, level2);
        DescAppendLine(lines, levels, count, genreLevel, u"%ls", genre);
        // Can be freed at once, because appending a line formats the text into a block of its own.
        SiFree(genre);
        DescAppendLine(lines, levels, count, fieldLevel, u"content_nibble_level_1: %d", level1);
        DescAppendLine(lines, levels, count, fieldLevel, u"content_nibble_level_2: %d", level2);
        DescAppendLine(lines, levels, count, fieldLevel, u"user_byte: 0x%.2x", d.items[i].userByte);
    }
    DescFreeContent(&d);
}

void DescRenderAncillaryData(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                             uint16_t level)
{
    tDescLines out{lines, levels, count};
    // The decoded record holds just this identifier and no heap part, so the flag text is the only
    // thing to free.
    const tDescAncillaryData d = DescDecodeAncillaryData(record);
    char16_t *flags =
        DescFlagText(d.ancillaryDataIdentifier, kAncillaryDataNames, std::size(kAncillaryDataNames));
    DescLine(out, level, u"ancillary_data_identifier: %d (%ls)", d.ancillaryDataIdentifier, flags);
    SiFree(flags);
}

void DescRenderCellList(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                        uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescCellList d = DescDecodeCellList(record);
    const uint16_t cellLevel = static_cast<uint16_t>(level + 1);
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 2);
    const uint16_t subLevel = static_cast<uint16_t>(level + 3);
    DescLine(out, level, u"List of cells: %d", d.cellCount);
    for (uint16_t i = 0; i < d.cellCount; ++i) {
        const tDescCell &cell = d.cells[i];
        // This is the length after cutting, so the value printed below can be smaller than the one
        // in the payload.
        const uint32_t loop = cell.extentWord & 0xFF;
        DescLine(out, cellLevel, u"Cell %d", cell.cellId);
        DescLine(out, fieldLevel, u"cell_id %d", cell.cellId);
        DescLine(out, fieldLevel, u"cell_latitude %d", cell.cellLatitude);
        DescLine(out, fieldLevel, u"cell_longitude %d", cell.cellLongitude);
        DescLine(out, fieldLevel, u"cell_extent_of_latitude %u", cell.extentWord >> 20);
        DescLine(out, fieldLevel, u"cell_extent_of_longitude %u", cell.extentWord >> 8 & 0xFFF);
        DescLine(out, fieldLevel, u"subcell_info_loop_length %u", loop);
        DescLine(out, fieldLevel, u"List of subcells");
        // Derives the number of subcells with the same division as the decoder, as the cell stores
        // no count of its own.
        for (uint32_t s = 0; cell.subcells && s < loop / kSubcellSize; ++s) {
            // The fields lie from the top as 8, 16, 16, 12 and 12 bits. 0x0100100020003004 gives
            // id extension 1, latitude 16, longitude 32 and extents 3 and 4.
            const uint64_t w = cell.subcells[s].subcellWord;
            DescLine(out, subLevel, u"cell_id_extension %u", static_cast<uint32_t>(w >> 56));
            DescLine(out, subLevel, u"subcell_latitude %u", static_cast<uint32_t>(w >> 40 & 0xFFFF));
            DescLine(out, subLevel, u"subcell_longitude %u", static_cast<uint32_t>(w >> 24 & 0xFFFF));
            DescLine(out, subLevel, u"subcell_extent_of_latitude %u", static_cast<uint32_t>(w >> 12 & 0xFFF));
            DescLine(out, subLevel, u"subcell_extent_of_longitude %u", static_cast<uint32_t>(w & 0xFFF));
        }
    }
    DescFreeCellList(&d);
}

void DescRenderCellFrequencyLink(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                 uint16_t level)
{
    tDescCellFrequencyLink d = DescDecodeCellFrequencyLink(record);
    const uint16_t cellLevel = static_cast<uint16_t>(level + 1);
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 2);
    const uint16_t subLevel = static_cast<uint16_t>(level + 3);
    DescAppendLine(lines, levels, count, level, u"List of cells: %d", d.cellCount);
    for (uint16_t i = 0; i < d.cellCount; ++i) {
        const tDescCellFrequency &cell = d.cells[i];
        DescAppendLine(lines, levels, count, cellLevel, u"Cell %d", cell.cellId);
        DescAppendLine(lines, levels, count, fieldLevel, u"cell_id %d", cell.cellId);
        DescAppendLine(lines, levels, count, fieldLevel, u"frequency %u", cell.frequency);
        DescAppendLine(lines, levels, count, fieldLevel, u"subcell_info_loop_length %d",
                       cell.subcellInfoLoopLength);
        DescAppendLine(lines, levels, count, fieldLevel, u"List of subcells");
        // Fewer than five bytes cannot hold a subcell, so only the heading is printed for such a
        // cell.
        if (cell.subcellInfoLoopLength <= 4)
            continue;
        // Must yield the decoder's number of subcells, since that is how many were allocated: a
        // length of 12 gives 2 in both places.
        for (uint32_t s = 0; cell.subcells && s < cell.subcellInfoLoopLength / 5u; ++s) {
            DescAppendLine(lines, levels, count, subLevel, u"cell_id_extension %d",
                           cell.subcells[s].cellIdExtension);
            DescAppendLine(lines, levels, count, subLevel, u"transposer_frequency %u",
                           cell.subcells[s].transposerFrequency);
        }
    }
    DescFreeCellFrequencyLink(&d);
}

void DescRenderAnnouncementSupport(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                   uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescAnnouncementSupport d = DescDecodeAnnouncementSupport(record);
    const uint16_t nameLevel = static_cast<uint16_t>(level + 1);
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 2);
    char16_t *flags =
        DescFlagText(d.announcementSupportIndicator, kAnnouncementNames, std::size(kAnnouncementNames));
    DescLine(out, level, u"announcement_support_indicator: %d (%ls)", d.announcementSupportIndicator, flags);
    SiFree(flags);
    DescLine(out, level, u"Types: %d", d.count);
    for (uint16_t i = 0; i < d.count; ++i) {
        const tDescAnnouncement &entry = d.entries[i];
        // The type byte holds the type in bits 7 to 4, a reserved bit 3 and the reference type in
        // bits 2 to 0. 0x29 gives type 2, reserved 1 and reference type 1, so its ids are printed.
        const uint8_t type = entry.typeByte >> 4;
        const uint8_t reference = entry.typeByte & 0x07;
        DescLine(out, nameLevel, u"%ls", DescAnnouncementTypeName(type));
        DescLine(out, fieldLevel, u"announcement_type %d (%ls)", type, DescAnnouncementTypeName(type));
        DescLine(out, fieldLevel, u"reserved_future_use %d", entry.typeByte >> 3 & 1);
        DescLine(out, fieldLevel, u"reference_type %d ( %ls)", reference, DescReferenceTypeName(reference));
        // The same test that sized the entry in WalkAnnouncements; without it, one-byte entries
        // would show ids that were never read from the payload.
        if (!ReferencesService(entry.typeByte))
            continue;
        DescLine(out, fieldLevel, u"original_network_id %d (0x%.4x)", entry.originalNetworkId,
                 entry.originalNetworkId);
        DescLine(out, fieldLevel, u"transport_stream_id %d (0x%.4x)", entry.transportStreamId,
                 entry.transportStreamId);
        DescLine(out, fieldLevel, u"service_id %d (0x%.4x)", entry.serviceId, entry.serviceId);
        DescLine(out, fieldLevel, u"component_tag__ %d", entry.componentTag);
    }
    DescFreeAnnouncementSupport(&d);
}

void DescRenderAdaptationFieldData(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                   uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescAdaptationFieldData d = DescDecodeAdaptationFieldData(record);
    // The text returned here is used by the one line below and then freed; the decoded record
    // itself has nothing to release.
    char16_t *flags = DescFlagText(d.adaptationFieldDataIdentifier, kAdaptationFieldNames,
                                   std::size(kAdaptationFieldNames));
    DescLine(out, level, u"adaptation_field_data_identifier: %d (%ls)", d.adaptationFieldDataIdentifier,
             flags);
    SiFree(flags);
}
