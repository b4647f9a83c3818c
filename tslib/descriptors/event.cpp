/*
 * Turns event and local-time descriptors into decoded records and prints those records as levelled
 * text lines. A decoder wraps the raw record in a bounded reader and copies fields, strings and
 * repeated entries out of it; the strings and arrays are heap blocks owned by the record. A
 * renderer does its own decode from the raw record, writes through the caller's lines, levels and
 * count, then calls the matching free function before it returns. Copying a decoded record copies
 * only its pointers, so just one copy may be freed. Time-shifted events and PDC hold plain numbers
 * and need no release.
 */
#include "descriptors/event.h"

#include "descriptors/desc_reader.h"
#include "text/dvbfield.h"
#include "sys/si_memory.h"

namespace {

// Four bytes of descriptor numbers and language code, then the length_of_items byte, come before
// the first item.
const uint32_t kItemsAt = 5;
// 3 bytes country code, 1 region byte, 2 offset, 5 time of change, 2 next offset.
const uint32_t kOffsetEntrySize = 13;

// The final 1 asks for the extra 0 byte that ends the text. The block belongs to the caller, which
// checks for null and zeroes the stored length so that pointer and length agree.
char *ReadText(const tDescReader &in, uint32_t offset, uint32_t length)
{
    return reinterpret_cast<char *>(DescReadBytes(in, offset, length, 1));
}

// Taking the array by reference fixes its size at three, so a shorter buffer does not compile. No
// terminator is written, so the code is not a C string.
void ReadCode(const tDescReader &in, uint32_t offset, uint8_t (&code)[3])
{
    for (uint32_t i = 0; i < 3; ++i)
        code[i] = DescRead8(in, offset + i);
}

// One walk over the items area [kItemsAt, end): an item counts while both its length bytes lie in
// the area; its item text is cut at the area's end. With `items` null it only counts.
uint8_t WalkItems(const tDescReader &in, uint32_t end, tDescExtendedEventItem *items)
{
    // Eight bits are enough: the area is at most 255 bytes and an item takes at least its two
    // length bytes, so there are at most 127 items.
    uint8_t count = 0;
    for (uint32_t at = kItemsAt; at < end;) {
        const uint32_t descriptionLength = DescRead8(in, at);
        const uint32_t itemLengthAt = at + 1 + descriptionLength;
        // A description that reaches or passes the end leaves no room for the item length byte, so
        // the walk stops and that item is dropped. This also keeps the subtraction below from
        // wrapping.
        if (itemLengthAt >= end)
            break;
        // With end 15 and an item at 5 whose description length is 3, the item length byte is at 9
        // and left is 5; a stated length of 8 is cut to 5 and the walk ends at 15.
        const uint32_t left = end - (itemLengthAt + 1);
        const uint32_t itemLength = DescRead8(in, itemLengthAt) < left ? DescRead8(in, itemLengthAt) : left;
        if (items) {
            tDescExtendedEventItem &item = items[count];
            item.itemDescriptionLength = static_cast<uint8_t>(descriptionLength);
            item.itemDescription = ReadText(in, at + 1, descriptionLength);
            item.itemLength = static_cast<uint8_t>(itemLength);
            item.item = ReadText(in, itemLengthAt + 1, itemLength);
            // Only the stored length is cleared when a text is missing. The local lengths still
            // drive the walk, so the filling pass steps exactly like the counting pass and stays
            // inside the array.
            if (!item.itemDescription)
                item.itemDescriptionLength = 0;
            if (!item.item)
                item.itemLength = 0;
        }
        ++count;
        at = itemLengthAt + 1 + itemLength;
    }
    return count;
}

// Ratings 1 to 15 mean an age of rating plus 3, so 1 gives 4 years and 15 gives 18. The result is
// either a literal or the caller's buffer: it must not be freed, and the buffer must outlive its
// use.
const char16_t *RatingText(uint8_t rating, char16_t *buffer, uint32_t size)
{
    if (rating == 0)
        return u"undefined";
    if (rating > 0x0F)
        return u"defined by the broadcaster";
    WPrintf(buffer, size, u"minimum age: %d years", rating + 3);
    return buffer;
}

} // namespace

tDescShortEvent DescDecodeShortEvent(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescShortEvent d = DescDecodedOf<tDescShortEvent>(record);
    ReadCode(in, 0, d.languageCode);
    d.eventNameLength = static_cast<uint8_t>(DescReaderCut(in, 4, DescRead8(in, 3)));
    d.eventName = ReadText(in, 4, d.eventNameLength);
    if (!d.eventName)
        d.eventNameLength = 0;
    // The text length byte follows the name as cut, not as stated. If 10 bytes are left for a name
    // that claims 20, the name takes 10 and this offset lands on the payload's end, so the record
    // keeps no text.
    const uint32_t textLengthAt = 4u + d.eventNameLength;
    if (DescReaderHas(in, textLengthAt, 1)) {
        d.textLength = static_cast<uint8_t>(DescReaderCut(in, textLengthAt + 1, DescRead8(in, textLengthAt)));
        d.text = ReadText(in, textLengthAt + 1, d.textLength);
        if (!d.text)
            d.textLength = 0;
    }
    return d;
}

tDescExtendedEvent DescDecodeExtendedEvent(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescExtendedEvent d = DescDecodedOf<tDescExtendedEvent>(record);
    d.numberCode = DescRead32(in, 0);
    d.lengthOfItems = static_cast<uint8_t>(DescReaderCut(in, kItemsAt, DescRead8(in, 4)));
    const uint32_t end = kItemsAt + d.lengthOfItems;
    // The first pass only counts, to size the array; the second fills it. Both must get the same
    // end, or the fill could outrun the allocation.
    const uint8_t count = WalkItems(in, end, nullptr);
    d.items = static_cast<tDescExtendedEventItem *>(DescAllocEntries(count, sizeof(tDescExtendedEventItem)));
    if (d.items)
        d.itemCount = WalkItems(in, end, d.items);
    // The text length byte sits right after the items area. When the items use up the payload,
    // this reads past it and yields 0, hence an empty text.
    d.textLength = static_cast<uint8_t>(DescReaderCut(in, end + 1, DescRead8(in, end)));
    d.text = ReadText(in, end + 1, d.textLength);
    if (!d.text)
        d.textLength = 0;
    return d;
}

tDescTimeShiftedEvent DescDecodeTimeShiftedEvent(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescTimeShiftedEvent d = DescDecodedOf<tDescTimeShiftedEvent>(record);
    d.referenceServiceId = DescRead16(in, 0);
    d.referenceEventId = DescRead16(in, 2);
    return d;
}

tDescParentalRating DescDecodeParentalRating(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescParentalRating d = DescDecodedOf<tDescParentalRating>(record);
    // Integer division ignores a trailing partial entry: 10 bytes give 2 ratings and the last 2
    // bytes are skipped.
    const uint32_t count = in.size / 4;
    d.entries =
        static_cast<tDescParentalRatingEntry *>(DescAllocEntries(count, sizeof(tDescParentalRatingEntry)));
    // The null test in the condition skips the loop after a failed allocation, and the count below
    // then becomes 0, so callers can loop on count alone.
    for (uint32_t i = 0; d.entries && i < count; ++i) {
        ReadCode(in, 4 * i, d.entries[i].countryCode);
        d.entries[i].rating = DescRead8(in, 4 * i + 3);
    }
    d.count = d.entries ? static_cast<uint16_t>(count) : 0;
    return d;
}

tDescLocalTimeOffset DescDecodeLocalTimeOffset(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescLocalTimeOffset d = DescDecodedOf<tDescLocalTimeOffset>(record);
    // 27 payload bytes give 2 entries; the odd byte at the end is ignored.
    const uint32_t count = in.size / kOffsetEntrySize;
    d.entries =
        static_cast<tDescLocalTimeOffsetEntry *>(DescAllocEntries(count, sizeof(tDescLocalTimeOffsetEntry)));
    for (uint32_t i = 0; d.entries && i < count; ++i) {
        const uint32_t at = kOffsetEntrySize * i;
        tDescLocalTimeOffsetEntry &entry = d.entries[i];
        entry.countryCode = DescRead24(in, at);
        entry.regionByte = DescRead8(in, at + 3);
        entry.localTimeOffset = DescRead16(in, at + 4);
        // Five bytes are read as one 40-bit number, the date in the upper 16 bits and the time in
        // the lower 24.
        entry.timeOfChange = DescReadNumber(in, at + 6, 5);
        entry.nextTimeOffset = DescRead16(in, at + 11);
    }
    d.count = d.entries ? static_cast<uint16_t>(count) : 0;
    return d;
}

tDescPdc DescDecodePdc(tDescRecord record)
{
    tDescPdc d{};
    d.descriptorTag = record.tag;
    // The length is widened before the shift so that it moves into the top byte as an unsigned
    // value. Length 3 with payload F7 B5 1E gives 0x03F7B51E.
    d.labelWord = static_cast<uint32_t>(record.length) << 24 | DescRead24(DescReaderOf(record), 0);
    return d;
}

// Releases what the record owns, not the record itself, which may be a local variable as in the
// renderer. Clearing pointers and lengths leaves an empty record with no dangling pointers.
void DescFreeShortEvent(tDescShortEvent *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->eventName);
    SiFree(decoded->text);
    decoded->eventName = nullptr;
    decoded->text = nullptr;
    decoded->eventNameLength = 0;
    decoded->textLength = 0;
}

void DescFreeExtendedEvent(tDescExtendedEvent *decoded)
{
    if (!decoded)
        return;
    // The texts inside the items must go before the array, which holds the only pointers to them.
    for (uint8_t i = 0; decoded->items && i < decoded->itemCount; ++i) {
        tDescExtendedEventItem &item = decoded->items[i];
        SiFree(item.itemDescription);
        SiFree(item.item);
        item.itemDescription = nullptr;
        item.item = nullptr;
        item.itemDescriptionLength = 0;
        item.itemLength = 0;
    }
    SiFree(decoded->items);
    decoded->items = nullptr;
    decoded->itemCount = 0;
    SiFree(decoded->text);
    decoded->text = nullptr;
    decoded->textLength = 0;
}

void DescFreeParentalRating(tDescParentalRating *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->entries);
    decoded->entries = nullptr;
    decoded->count = 0;
}

void DescFreeLocalTimeOffset(tDescLocalTimeOffset *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->entries);
    decoded->entries = nullptr;
    decoded->count = 0;
}

void DescRenderShortEvent(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                          uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescShortEvent d = DescDecodeShortEvent(record);
    DescOwnedTextLine(out, level, u"ISO_639_language_code: %ls", DescCodeBytesText(d.languageCode));
    DescLine(out, level, u"event_name_length: %d", d.eventNameLength);
    DescDvbTextLine(out, level, u"event_name_char: %ls", DescTextBytes(d.eventName), d.eventNameLength);
    DescLine(out, level, u"text_length: %d", d.textLength);
    DescDvbTextLine(out, level, u"text_char: %ls", DescTextBytes(d.text), d.textLength);
    DescFreeShortEvent(&d);
}

void DescRenderExtendedEvent(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                             uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescExtendedEvent d = DescDecodeExtendedEvent(record);
    const uint16_t itemLevel = static_cast<uint16_t>(level + 1);
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 2);
    // The top byte holds two 4-bit numbers: 0x12656E67 is descriptor 1, last descriptor 2,
    // language "eng".
    DescLine(out, level, u"descriptor_number: %u ", d.numberCode >> 28);
    DescLine(out, level, u"last_descriptor_number: %u", d.numberCode >> 24 & 0x0F);
    DescOwnedTextLine(out, level, u"ISO_639_language_code: %ls", DescCodeText(d.numberCode & 0xFFFFFF));
    DescLine(out, level, u"length_of_items: %d", d.lengthOfItems);
    DescLine(out, level, u"Items: %d", d.itemCount);
    for (uint8_t i = 0; i < d.itemCount; ++i) {
        const tDescExtendedEventItem &item = d.items[i];
        // Converted once because two lines show it, the item heading and its field; it must be
        // freed only after the second.
        char16_t *description = DvbText(DescTextBytes(item.itemDescription), item.itemDescriptionLength);
        DescLine(out, itemLevel, u"Items %d: %ls", i, description);
        DescLine(out, fieldLevel, u"item_description_length: %d", item.itemDescriptionLength);
        DescLine(out, fieldLevel, u"item_description_char: %ls", description);
        SiFree(description);
        DescLine(out, fieldLevel, u"item_length: %d", item.itemLength);
        DescDvbTextLine(out, fieldLevel, u"item_char: %ls", DescTextBytes(item.item), item.itemLength);
    }
    DescLine(out, level, u"text_length: %d", d.textLength);
    DescDvbTextLine(out, level, u"text_char: %ls", DescTextBytes(d.text), d.textLength);
    DescFreeExtendedEvent(&d);
}

void DescRenderTimeShiftedEvent(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescTimeShiftedEvent d = DescDecodeTimeShiftedEvent(record);
    DescLine(out, level, u"reference_service_id: %d (0x%.4x)", d.referenceServiceId, d.referenceServiceId);
    DescLine(out, level, u"reference_event_id: %d (0x%.4x)", d.referenceEventId, d.referenceEventId);
}

void DescRenderParentalRating(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                              uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescParentalRating d = DescDecodeParentalRating(record);
    DescLine(out, level, u"Ratings: %d", d.count);
    for (uint16_t i = 0; i < d.count; ++i) {
        char16_t buffer[64];
        // The text may point into buffer, which lives for this pass of the loop; both lines that
        // use it are written before the pass ends.
        const char16_t *text = RatingText(d.entries[i].rating, buffer, sizeof buffer);
        DescLine(out, static_cast<uint16_t>(level + 1), u"Rating %ls", text);
        DescOwnedTextLine(out, static_cast<uint16_t>(level + 2), u"country_code: %ls",
                          DescCodeBytesText(d.entries[i].countryCode));
        DescLine(out, static_cast<uint16_t>(level + 2), u"rating: %d (%ls)", d.entries[i].rating, text);
    }
    DescFreeParentalRating(&d);
}

void DescRenderLocalTimeOffset(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                               uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescLocalTimeOffset d = DescDecodeLocalTimeOffset(record);
    const uint16_t entryLevel = static_cast<uint16_t>(level + 1);
    DescLine(out, level, u"Offsets: %d", d.count);
    for (uint16_t i = 0; i < d.count; ++i) {
        const tDescLocalTimeOffsetEntry &entry = d.entries[i];
        // Region byte 0x05 splits into region 1, reserved bit 0 and polarity 1, which is negative.
        // Six bits allow regions up to 63, so 61 to 63 are shown as reserved.
        const uint32_t region = entry.regionByte >> 2;
        const bool negative = entry.regionByte & 1;
        char16_t *code = DescCodeText(entry.countryCode);
        DescLine(out, entryLevel, u"country_code: 0x%x (%ls)", entry.countryCode, code);
        SiFree(code);
        if (region == 0)
            DescLine(out, entryLevel, u"country_region_id: %u (no time zone extension used)", region);
        else if (region <= 60)
            DescLine(out, entryLevel, u"country_region_id: (time zone %u)", region);
        else
            DescLine(out, entryLevel, u"country_region_id: %u (reserved)", region);
        DescLine(out, entryLevel, u"reserved: %u", entry.regionByte >> 1 & 1);
        DescLine(out, entryLevel, u"local_time_offset_polarity: %u ", entry.regionByte & 1);
        char16_t *offset = DvbBcdHmText(entry.localTimeOffset);
        // The digits are BCD, so the hex output shows them directly: 0x0130 prints as 0x130. The
        // single polarity bit gives the sign for this offset and for the next one.
        DescLine(out, entryLevel,
                 negative ? u"local_time_offset: 0x%x (-%ls)" : u"local_time_offset: 0x%x (+%ls)",
                 entry.localTimeOffset, offset);
        SiFree(offset);
        DescOwnedTextLine(out, entryLevel, u"time_of_change: %ls", DvbUtcText(entry.timeOfChange));
        char16_t *next = DvbBcdHmText(entry.nextTimeOffset);
        DescLine(out, entryLevel,
                 negative ? u"next_time_offset: 0x%x (-%ls)" : u"next_time_offset: 0x%x (+%ls)",
                 entry.nextTimeOffset, next);
        SiFree(next);
    }
    DescFreeLocalTimeOffset(&d);
}

void DescRenderPdc(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescPdc d = DescDecodePdc(record);
    const uint32_t label = d.labelWord & 0xFFFFF;
    // The 20-bit label packs day (5 bits), month (4), hour (5) and minute (6). 0x7B51E unpacks to
    // 15/6 20:30.
    char16_t *text =
        WHeapPrintf(u"%u/%u %u:%u ", label >> 15, label >> 11 & 0x0F, label >> 6 & 0x1F, label & 0x3F);
    DescLine(out, level, u"reserved_future_use: %u", d.labelWord >> 20 & 0x0F);
    DescLine(out, level, u"programme_identification_label: 0x%x (%ls)", label, text);
    SiFree(text);
}
