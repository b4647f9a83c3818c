/*
 * Turns the payloads of several DVB descriptors into small structs and then into indented text
 * lines. Each renderer decodes its record, appends one line per field through the shared lines,
 * levels and count arrays, and releases what the decoder allocated; the decoders can also be
 * called on their own, and then the caller owes the matching free. Decoders keep packed bytes as
 * they came, and renderers split them into bit fields. Where a decoder fills an entry array, its
 * count stays in step with the array, so loops over the entries need no further null test. Types
 * whose structs own no heap memory have no free function.
 */
#include "descriptors/stream.h"

#include "descriptors/desc_reader.h"
#include "text/dvbfield.h"
#include "sys/si_memory.h"

#include <iterator>

namespace {

const char16_t *const kReserved = u"Reserved for future use";

// Returns a static string that must not be freed. Slot 0 of the table is null and is kept out by
// the lower bound, so id 0 and ids from 8 upwards both come back as the reserved text.
const char16_t *VbiServiceName(uint8_t id)
{
    static const char16_t *const names[] = {
        nullptr,
        u"EBU teletext (Requires additional teletext_descriptor)",
        u"inverted teletext",
        u"reserved",
        u"VPS",
        u"WSS",
        u"Closed Captioning",
        u"monochrome 4:2:2 samples",
    };
    return id >= 1 && id < std::size(names) ? names[id] : kReserved;
}

// Tells the renderer whether the service's bytes are one-byte line records (parity and line
// offset) or opaque data. Id 3 has a name in the table above but is left out here, so its bytes
// are shown as hex rows.
bool VbiHasFieldBytes(uint8_t id)
{
    return id == 1 || id == 2 || (id >= 4 && id <= 7);
}

// Same scheme as VbiServiceName: the null slot 0 is never returned, and types 0 and 6 to 31 give
// the reserved text.
const char16_t *TeletextTypeName(uint8_t type)
{
    static const char16_t *const names[] = {
        nullptr,
        u"initial Teletext page",
        u"Teletext subtitle page",
        u"additional information page",
        u"programme schedule page",
        u"Teletext subtitle page for hearing impaired people",
    };
    return type >= 1 && type < std::size(names) ? names[type] : kReserved;
}

// sb_leak_rate in Mbit/s by code (EN 300 468); 0 where the code is DVB_reserved.
const double kLeakRates[64] = {
    0,   0.0009, 0.0018, 0.0036, 0.0072, 0.0108, 0.0144, 0.0216, 0.0288, 0.075, 0.5, 0.5625, 0.8437,
    1.0, 1.125,  1.5,    1.6875, 2.0,    2.25,   2.5,    3.0,    3.375,  3.5,   4.0, 4.5,    5.0,
    5.5, 6.0,    6.5,    6.75,   7.0,    7.5,    8.0,    9,      10,     11,    12,  13,     13.5,
    14,  15,     16,     17,     18,     20,     22,     24,     26,     27,    28,  30,     32,
    34,  36,     38,     40,     44,     48,     54,     72,     108,    0,     0,   0,
};

// Returns heap text in every branch, the reserved case included, so the caller can release the
// result with SiFree without looking at it.
char16_t *LeakRateText(uint8_t code)
{
    // The mask keeps the index within the 64 entries whatever the caller passes in the upper two
    // bits.
    const double rate = kLeakRates[code & 0x3F];
    // Zero is the table's mark for a reserved code, here code 0 and codes 61 to 63; it is stored
    // exactly, so the comparison with 0 is reliable.
    if (rate == 0)
        return WHeapPrintf(u"DVB_reserved");
    // Above code 32 the table holds whole numbers except for code 38, which is 13.5 and would lose
    // its half in the integer branch. Code 37 therefore prints as 13 through %d, while code 38
    // goes through %f.
    if (code <= 32 || code == 38)
        return WHeapPrintf(u"%f", rate);
    return WHeapPrintf(u"%d", static_cast<int>(rate));
}

// Shared body of the two teletext decoders. Each entry takes five bytes: three of language code,
// one packed type and magazine byte, and one page number.
tDescTeletext DecodeTeletextEntries(const tDescRecord &record)
{
    const tDescReader in = DescReaderOf(record);
    tDescTeletext d = DescDecodedOf<tDescTeletext>(record);
    // The division drops a trailing partial entry: a 12-byte payload gives two entries and its
    // last two bytes are not decoded.
    const uint32_t count = in.size / 5;
    d.entries = static_cast<tDescTeletextEntry *>(DescAllocEntries(count, sizeof(tDescTeletextEntry)));
    // The test of d.entries sits in the loop condition so that a failed allocation skips the
    // filling and still reaches the count assignment below.
    for (uint32_t i = 0; d.entries && i < count; ++i) {
        for (uint32_t k = 0; k < 3; ++k)
            d.entries[i].languageCode[k] = DescRead8(in, 5 * i + k);
        // Stored packed; the renderers take the type with a shift by 3 and the magazine with a
        // mask of 7.
        d.entries[i].typeMagazine = DescRead8(in, 5 * i + 3);
        d.entries[i].pageNumber = DescRead8(in, 5 * i + 4);
    }
    // A non-zero count must imply a valid array, because the renderers index entries by count
    // alone.
    d.count = d.entries ? static_cast<uint16_t>(count) : 0;
    return d;
}

// The additional_info after the bytes consumed; none when the flags consumed the whole payload
// or more.
uint8_t *ReadAdditionalInfo(const tDescReader &in, uint32_t consumed, uint8_t &length)
{
    // A consumed offset beyond the end can occur here, since Optional moves on even when the
    // payload has run out; the length must then come out as 0.
    length = static_cast<uint8_t>(DescReaderLeft(in, consumed));
    if (length == 0)
        return nullptr;
    // The block passes to the decoded struct and is later released with SiFree by the struct's
    // free function.
    uint8_t *bytes = DescReadBytes(in, consumed, length, 0);
    // Pointer and length have to agree, because the renderers hand both to DescHexRows without a
    // test of their own.
    if (!bytes)
        length = 0;
    return bytes;
}

// Reads the optional byte when its flag is set, moving on past it.
uint8_t Optional(const tDescReader &in, uint8_t flags, uint8_t bit, uint32_t &at)
{
    // A clear flag means the byte is absent from the payload, so the offset must stay where it is
    // for the next field.
    if (!(flags & bit))
        return 0;
    // The offset advances even past the end. With a payload of flags 0xC0 and one more byte, the
    // first optional field gets that byte, the second reads as 0, and the offset ends at 3 in a
    // 2-byte payload.
    return DescRead8(in, at++);
}

} // namespace

// Works in two passes, one to count the variable-length entries and one to fill the array
// allocated for them. Both passes must step through the payload in exactly the same way, or the
// second would run out of step with the count.
tDescVbiData DescDecodeVbiData(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescVbiData d = DescDecodedOf<tDescVbiData>(record);
    uint32_t count = 0;
    // Each entry is an id byte, a length byte and that many data bytes. For the payload 04 01 E5
    // 05 09 20 the offset goes 0, 3, 6: the second entry claims 9 bytes but is cut to the 1 left,
    // so the count is 2. A single byte left over is no full entry header and ends the loop.
    for (uint32_t at = 0; DescReaderHas(in, at, 2); ++count)
        at += 2 + DescReaderCut(in, at + 2, DescRead8(in, at + 1));
    d.entries = static_cast<tDescVbiDataEntry *>(DescAllocEntries(count, sizeof(tDescVbiDataEntry)));
    if (!d.entries)
        return d;
    uint32_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        tDescVbiDataEntry &entry = d.entries[i];
        entry.dataServiceId = DescRead8(in, at);
        entry.dataServiceDescriptorLength =
            static_cast<uint8_t>(DescReaderCut(in, at + 2, DescRead8(in, at + 1)));
        // An empty entry skips the copy, so its data pointer is not set here.
        if (entry.dataServiceDescriptorLength) {
            entry.data = DescReadBytes(in, at + 2, entry.dataServiceDescriptorLength, 0);
            // When the bytes could not be had, the length is zeroed too, so that nobody indexes a
            // null pointer by a non-zero length.
            if (!entry.data)
                entry.dataServiceDescriptorLength = 0;
        }
        // The step is worked out from the payload again instead of from the entry's stored length,
        // which may just have been zeroed; using that one would make the next entry start inside
        // this one's data.
        at += 2u + DescReaderCut(in, at + 2, DescRead8(in, at + 1));
    }
    // Set only after the whole array is filled; the early return above leaves the count as
    // DescDecodedOf made it.
    d.count = static_cast<uint16_t>(count);
    return d;
}

tDescVbiTeletext DescDecodeVbiTeletext(tDescRecord record)
{
    return DecodeTeletextEntries(record);
}

tDescTeletext DescDecodeTeletext(tDescRecord record)
{
    return DecodeTeletextEntries(record);
}

// An empty payload yields tag 0, the same as a real tag of 0; only descriptorLength tells the two
// apart.
tDescStreamIdentifier DescDecodeStreamIdentifier(tDescRecord record)
{
    tDescStreamIdentifier d = DescDecodedOf<tDescStreamIdentifier>(record);
    d.componentTag = DescRead8(DescReaderOf(record), 0);
    return d;
}

// Fixed entries of eight bytes: three of language code, one of type and two 16-bit page ids at
// offsets 4 and 6. A partial entry at the end is dropped, so 17 bytes give two entries.
tDescSubtitling DescDecodeSubtitling(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescSubtitling d = DescDecodedOf<tDescSubtitling>(record);
    const uint32_t count = in.size / 8;
    d.entries = static_cast<tDescSubtitlingEntry *>(DescAllocEntries(count, sizeof(tDescSubtitlingEntry)));
    for (uint32_t i = 0; d.entries && i < count; ++i) {
        tDescSubtitlingEntry &entry = d.entries[i];
        for (uint32_t k = 0; k < 3; ++k)
            entry.languageCode[k] = DescRead8(in, 8 * i + k);
        entry.subtitlingType = DescRead8(in, 8 * i + 3);
        entry.compositionPageId = DescRead16(in, 8 * i + 4);
        entry.ancillaryPageId = DescRead16(in, 8 * i + 6);
    }
    // Zero when the allocation failed, so that the renderer's loop does not touch a null array.
    d.count = d.entries ? static_cast<uint16_t>(count) : 0;
    return d;
}

// Keeps the first byte packed and takes the remaining bytes as a separate block, which
// DescFreeShortSmoothingBuffer releases. The block's length is not stored in the struct.
tDescShortSmoothingBuffer DescDecodeShortSmoothingBuffer(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescShortSmoothingBuffer d = DescDecodedOf<tDescShortSmoothingBuffer>(record);
    d.bufferByte = DescRead8(in, 0);
    if (DescReaderLeft(in, 1))
        d.dvbReserved = DescReadBytes(in, 1, DescReaderLeft(in, 1), 0);
    return d;
}

tDescPartialTransportStream DescDecodePartialTransportStream(tDescRecord record)
{
    tDescPartialTransportStream d = DescDecodedOf<tDescPartialTransportStream>(record);
    // Field by field, so a short payload keeps the fields it holds.
    const tDescReader in = DescReaderOf(record);
    // Puts the eight payload bytes in one word: the first three in bits 63-40, the next three in
    // bits 39-16 and the last two in bits 15-0. The parts are widened before shifting because a
    // shift by 40 does not fit a 32-bit type. A payload of three bytes still gives a full
    // peak_rate, with the lower fields 0.
    d.rateWord = static_cast<uint64_t>(DescRead24(in, 0)) << 40 |
                 static_cast<uint64_t>(DescRead24(in, 3)) << 16 | DescRead16(in, 6);
    return d;
}

tDescScrambling DescDecodeScrambling(tDescRecord record)
{
    tDescScrambling d = DescDecodedOf<tDescScrambling>(record);
    d.scramblingMode = DescRead8(DescReaderOf(record), 0);
    return d;
}

// The optional bytes are packed without gaps, so a field's position depends on which flags before
// it are set. For the payload 50 08 03 AA, the flags 0x50 select bsid (8) and asvc (3), and the
// one byte left, AA, becomes additional info.
tDescAc3 DescDecodeAc3(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescAc3 d = DescDecodedOf<tDescAc3>(record);
    d.flags = DescRead8(in, 0);
    uint32_t at = 1;
    // These calls must keep the payload's order, since each one moves the shared offset for those
    // after it.
    d.componentType = Optional(in, d.flags, 0x80, at);
    d.bsid = Optional(in, d.flags, 0x40, at);
    d.mainid = Optional(in, d.flags, 0x20, at);
    d.asvc = Optional(in, d.flags, 0x10, at);
    d.additionalInfo = ReadAdditionalInfo(in, at, d.additionalInfoLength);
    return d;
}

// Like DescDecodeAc3, with three more optional bytes taken from the low flag bits. Flags 0x8A, for
// example, select component_type and substream2, so additional info starts at offset 3.
tDescEnhancedAc3 DescDecodeEnhancedAc3(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescEnhancedAc3 d = DescDecodedOf<tDescEnhancedAc3>(record);
    d.flags = DescRead8(in, 0);
    uint32_t at = 1;
    d.componentType = Optional(in, d.flags, 0x80, at);
    d.bsid = Optional(in, d.flags, 0x40, at);
    d.mainid = Optional(in, d.flags, 0x20, at);
    d.asvc = Optional(in, d.flags, 0x10, at);
    // Bit 0x08 is passed over on purpose: mixinfoexists is a plain flag with no byte of its own,
    // and reading one for it would shift the substream fields.
    d.substream1 = Optional(in, d.flags, 0x04, at);
    d.substream2 = Optional(in, d.flags, 0x02, at);
    d.substream3 = Optional(in, d.flags, 0x01, at);
    d.additionalInfo = ReadAdditionalInfo(in, at, d.additionalInfoLength);
    return d;
}

tDescFtaContentManagement DescDecodeFtaContentManagement(tDescRecord record)
{
    tDescFtaContentManagement d = DescDecodedOf<tDescFtaContentManagement>(record);
    d.flags = DescRead8(DescReaderOf(record), 0);
    return d;
}

// Releases what the decoder allocated, not the struct itself, which the caller holds by value.
void DescFreeVbiData(tDescVbiData *decoded)
{
    if (!decoded)
        return;
    // The inner blocks go first, because their only pointers are stored in the array freed after
    // the loop.
    for (uint16_t i = 0; decoded->entries && i < decoded->count; ++i) {
        SiFree(decoded->entries[i].data);
        decoded->entries[i].data = nullptr;
    }
    SiFree(decoded->entries);
    decoded->entries = nullptr;
    // With the count cleared along with the pointer, a struct that was already released shows no
    // entries to a later loop.
    decoded->count = 0;
}

// One SiFree is enough here, since teletext entries hold their bytes inline and own nothing.
void DescFreeTeletext(tDescTeletext *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->entries);
    decoded->entries = nullptr;
    decoded->count = 0;
}

void DescFreeVbiTeletext(tDescVbiTeletext *decoded)
{
    DescFreeTeletext(decoded);
}

void DescFreeSubtitling(tDescSubtitling *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->entries);
    decoded->entries = nullptr;
    decoded->count = 0;
}

void DescFreeShortSmoothingBuffer(tDescShortSmoothingBuffer *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->dvbReserved);
    // There is no length field to clear, so the null pointer alone marks the bytes as gone; the
    // renderer's loop tests it.
    decoded->dvbReserved = nullptr;
}

void DescFreeAc3(tDescAc3 *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->additionalInfo);
    decoded->additionalInfo = nullptr;
    // Cleared together with the pointer, to keep the pair consistent as ReadAdditionalInfo does.
    decoded->additionalInfoLength = 0;
}

void DescFreeEnhancedAc3(tDescEnhancedAc3 *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->additionalInfo);
    decoded->additionalInfo = nullptr;
    decoded->additionalInfoLength = 0;
}

// Appends a block of lines for each service. Field lines sit one level below the service's
// heading, and the parts of each data byte one level below that.
void DescRenderVbiData(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                       uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescVbiData d = DescDecodeVbiData(record);
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 1);
    const uint16_t byteLevel = static_cast<uint16_t>(level + 2);
    for (uint16_t i = 0; i < d.count; ++i) {
        const tDescVbiDataEntry &entry = d.entries[i];
        DescLine(out, level, u"data_service %d", i);
        DescLine(out, fieldLevel, u"data_service_id: %d (%ls)", entry.dataServiceId,
                 VbiServiceName(entry.dataServiceId));
        DescLine(out, fieldLevel, u"data_service_descriptor_length: %d", entry.dataServiceDescriptorLength);
        // Line records are split bit by bit. The byte 0xE5, for example, prints reserved 3,
        // field_parity 1 and line_offset 5.
        if (VbiHasFieldBytes(entry.dataServiceId)) {
            for (uint32_t j = 0; entry.data && j < entry.dataServiceDescriptorLength; ++j) {
                const uint8_t byte = entry.data[j];
                DescLine(out, fieldLevel, u"data %d", j);
                DescLine(out, byteLevel, u"reserved: %d", byte >> 6);
                DescLine(out, byteLevel, u"field_parity: %d", byte >> 5 & 1);
                DescLine(out, byteLevel, u"line_offset: %d", byte & 0x1F);
            }
            continue;
        }
        DescLine(out, fieldLevel, u"reserved: ");
        // Reached with a null pointer both for a service of length 0 and for one whose bytes could
        // not be copied; both show NO DATA.
        if (!entry.data)
            DescLine(out, byteLevel, u"NO DATA");
        else
            DescHexRows(out, byteLevel, entry.data, entry.dataServiceDescriptorLength);
    }
    DescFreeVbiData(&d);
}

// Unlike DescRenderTeletext, this prints no line with the number of pages and shows the teletext
// type as a bare number without its name.
void DescRenderVbiTeletext(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level)
{
    tDescVbiTeletext d = DescDecodeVbiTeletext(record);
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 2);
    for (uint16_t i = 0; i < d.count; ++i) {
        const tDescTeletextEntry &entry = d.entries[i];
        DescAppendLine(lines, levels, count, static_cast<uint16_t>(level + 1), u"Item %d", i);
        // Heap text owned by this loop: it has to last until the line below has been formatted,
        // and is released right after it.
        char16_t *code = DescCodeBytesText(entry.languageCode);
        DescAppendLine(lines, levels, count, fieldLevel, u"ISO_639_language_code: %ls", code);
        SiFree(code);
        DescAppendLine(lines, levels, count, fieldLevel, u"teletext_type: %d", entry.typeMagazine >> 3);
        DescAppendLine(lines, levels, count, fieldLevel, u"teletext_magazine_number: %d",
                       entry.typeMagazine & 7);
        DescAppendLine(lines, levels, count, fieldLevel, u"teletext_page_number: %d", entry.pageNumber);
    }
    DescFreeVbiTeletext(&d);
}

// The decoded struct owns no memory, so it can be used as a temporary without a free call.
void DescRenderStreamIdentifier(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                uint16_t level)
{
    DescAppendLine(lines, levels, count, level, u"component_tag: %d",
                   DescDecodeStreamIdentifier(record).componentTag);
}

void DescRenderTeletext(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                        uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescTeletext d = DescDecodeTeletext(record);
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 2);
    // With no entries nothing at all is printed, whereas DescRenderSubtitling prints its count
    // even when it is 0.
    if (d.count)
        DescLine(out, level, u"Pages: %d", d.count);
    for (uint16_t i = 0; i < d.count; ++i) {
        const tDescTeletextEntry &entry = d.entries[i];
        // A packed byte of 0x11 splits into type 2, a Teletext subtitle page, and magazine 1.
        const uint8_t type = entry.typeMagazine >> 3;
        DescLine(out, static_cast<uint16_t>(level + 1), u"Page: %d", i);
        // The code text is heap memory whose pointer is not kept here, so releasing it is left to
        // DescOwnedTextLine.
        DescOwnedTextLine(out, fieldLevel, u"ISO_639_language_code: %ls",
                          DescCodeBytesText(entry.languageCode));
        DescLine(out, fieldLevel, u"teletext_type: %d (%ls)", type, TeletextTypeName(type));
        DescLine(out, fieldLevel, u"teletext_magazine_number: %d", entry.typeMagazine & 0x07);
        DescLine(out, fieldLevel, u"teletext_page_number: %d", entry.pageNumber);
    }
    DescFreeTeletext(&d);
}

void DescRenderSubtitling(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                          uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescSubtitling d = DescDecodeSubtitling(record);
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 2);
    DescLine(out, level, u"Subtitlings: %d", d.count);
    for (uint16_t i = 0; i < d.count; ++i) {
        const tDescSubtitlingEntry &entry = d.entries[i];
        DescLine(out, static_cast<uint16_t>(level + 1), u"Subtitling %d", i);
        DescOwnedTextLine(out, fieldLevel, u"ISO_639_language_code: %ls",
                          DescCodeBytesText(entry.languageCode));
        // Subtitling types share their codes with the component types of stream_content 0x03 in EN
        // 300 468, so the name comes from that lookup. The text is heap memory, released after the
        // line is made.
        char16_t *type = DescComponentTypeText(0x03, entry.subtitlingType);
        DescLine(out, fieldLevel, u"subtitling_type: %d (%ls)", entry.subtitlingType, type);
        SiFree(type);
        DescLine(out, fieldLevel, u"composition_page_id: %d", entry.compositionPageId);
        DescLine(out, fieldLevel, u"ancillary_page_id: %d", entry.ancillaryPageId);
    }
    DescFreeSubtitling(&d);
}

void DescRenderShortSmoothingBuffer(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                    uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescShortSmoothingBuffer d = DescDecodeShortSmoothingBuffer(record);
    // One byte holds both fields: 0x4D gives size 1, shown as 1 536, and leak code 13, shown as a
    // rate of 1.0.
    const uint8_t size = d.bufferByte >> 6;
    const uint8_t leak = d.bufferByte & 0x3F;
    DescLine(out, level, u"sb_size: %d (%ls)", size, size == 1 ? u"1 536" : u"DVB_reserved");
    char16_t *rate = LeakRateText(leak);
    DescLine(out, level, u"sb_leak_rate: %d (%ls)", leak, rate);
    SiFree(rate);
    // The null test covers both a payload without further bytes and a failed copy.
    for (uint32_t k = 0; d.dvbReserved && k < DescBytesAfter(d.descriptorLength, 1); ++k)
        DescLine(out, level, u"DVB_reserved[%d]: %d", k, d.dvbReserved[k]);
    DescFreeShortSmoothingBuffer(&d);
}

void DescRenderPartialTransportStream(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                      uint16_t &count, uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescPartialTransportStream d = DescDecodePartialTransportStream(record);
    const uint64_t w = d.rateWord;
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 2);
    // Taken out on its own because the all-ones value has to be recognised before it is scaled.
    const uint32_t minimumRate = static_cast<uint32_t>(w >> 16 & 0x3FFFFF);
    DescLine(out, static_cast<uint16_t>(level + 1), u"DVB_reserved_future_use1 %u",
             static_cast<uint32_t>(w >> 62));
    // The field counts units of 400 bit/s, so a raw value of 125000 prints as 50 Mbit/s. The
    // floating-point factor also makes the argument the double that %f needs.
    DescLine(out, fieldLevel, u"peak_rate: %f Mbit/s", (w >> 40 & 0x3FFFFF) * 400.0 / 1000000.0);
    DescLine(out, fieldLevel, u"DVB_reserved_future_use2: %u", static_cast<uint32_t>(w >> 38 & 3));
    // All 22 bits set means that no rate is given; scaled like the others it would show as a rate
    // of about 1677.7 Mbit/s.
    if (minimumRate == 0x3FFFFF)
        DescLine(out, fieldLevel, u"undefined");
    else
        DescLine(out, fieldLevel, u"minimum_overall_smoothing_rate: %f Mbit/s",
                 minimumRate * 400.0 / 1000000.0);
    DescLine(out, fieldLevel, u"DVB_reserved_future_use3: %u", static_cast<uint32_t>(w >> 14 & 3));
    // The 14-bit field is divided by 1000, so its largest value, 16383, prints as 16.383.
    DescLine(out, fieldLevel, u"maximum_overall_smoothing_buffer: %f Kb", (w & 0x3FFF) / 1000.0);
}

namespace {

// The flag lines' second showing: a set bsid, mainid or asvc flag is followed by a line of the same
// label that carries the decoded byte, the only place the byte is shown.
void DecodedFlagLines(tDescLines &out, uint16_t level, uint8_t flags, uint8_t bsid, uint8_t mainid,
                      uint8_t asvc)
{
    // With a bsid of 8 the output has bsid_flag: 1 from the caller and then bsid_flag: 8 from
    // here; anything that parses these lines has to tell them apart by order.
    if (flags & 0x40)
        DescLine(out, level, u"bsid_flag: %d", bsid);
    if (flags & 0x20)
        DescLine(out, level, u"mainid_flag: %d", mainid);
    if (flags & 0x10)
        DescLine(out, level, u"asvc_flag: %d", asvc);
}

} // namespace

void DescRenderScrambling(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                          uint16_t level)
{
    const uint8_t mode = DescDecodeScrambling(record).scramblingMode;
    DescAppendLine(lines, levels, count, level, u"scrambling_mode: 0x%x (%ls)", mode,
                   DescScramblingModeName(mode));
}

void DescRenderAc3(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescAc3 d = DescDecodeAc3(record);
    DescLine(out, level, u"component_type_flag: %d", d.flags >> 7);
    DescLine(out, level, u"bsid_flag: %d", d.flags >> 6 & 1);
    DescLine(out, level, u"mainid_flag: %d", d.flags >> 5 & 1);
    DescLine(out, level, u"asvc_flag: %d", d.flags >> 4 & 1);
    // In this descriptor the low four bits carry no optional bytes, so they are printed together
    // as one number.
    DescLine(out, level, u"reserved_flags: %d", d.flags & 0x0F);
    if (d.flags & 0x80)
        DescLine(out, level, u"component_type: %d", d.componentType);
    DecodedFlagLines(out, level, d.flags, d.bsid, d.mainid, d.asvc);
    DescLine(out, level, u"count_additional_info_byte: ");
    // Without additional info this passes a null pointer with length 0, and the label above is
    // still printed.
    DescHexRows(out, static_cast<uint16_t>(level + 1), d.additionalInfo, d.additionalInfoLength);
    DescFreeAc3(&d);
}

void DescRenderEnhancedAc3(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescEnhancedAc3 d = DescDecodeEnhancedAc3(record);
    DescLine(out, level, u"component_type_flag: %d", d.flags >> 7);
    DescLine(out, level, u"bsid_flag: %d", d.flags >> 6 & 1);
    DescLine(out, level, u"mainid_flag: %d", d.flags >> 5 & 1);
    DescLine(out, level, u"asvc_flag: %d", d.flags >> 4 & 1);
    DescLine(out, level, u"mixinfoexists: %d", d.flags >> 3 & 1);
    DescLine(out, level, u"substream1_flag: %d", d.flags >> 2 & 1);
    DescLine(out, level, u"substream2_flag: %d", d.flags >> 1 & 1);
    DescLine(out, level, u"substream3_flag: %d", d.flags & 1);
    if (d.flags & 0x80)
        DescLine(out, level, u"component_type: %d", d.componentType);
    DecodedFlagLines(out, level, d.flags, d.bsid, d.mainid, d.asvc);
    // The substream bytes have labels of their own, unlike those in DecodedFlagLines. They are
    // printed only for set flags, so an absent byte is not mistaken for a value of 0.
    if (d.flags & 0x04)
        DescLine(out, level, u"substream1: %d", d.substream1);
    if (d.flags & 0x02)
        DescLine(out, level, u"substream2: %d", d.substream2);
    if (d.flags & 0x01)
        DescLine(out, level, u"substream3: %d", d.substream3);
    DescLine(out, level, u"additional_info_byte: ");
    DescHexRows(out, static_cast<uint16_t>(level + 1), d.additionalInfo, d.additionalInfoLength);
    DescFreeEnhancedAc3(&d);
}

void DescRenderFtaContentManagement(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                    uint16_t level)
{
    static const char16_t *const controls[4] = {
        u"Redistribution over the Internet is enabled.",
        u"Redistribution over the Internet is enabled but only within a managed domain.",
        u"Redistribution over the Internet is enabled but only within a managed domain and after a certain "
        u"short period of time (e.g. 24 hours).",
        u"Redistribution over the Internet is not allowed with the following exception: Redistribution over "
        u"the "
        u"Internet within a managed domain is enabled after a specified long (possibly indefinite) period of "
        u"time.",
    };
    tDescLines out{lines, levels, count};
    const tDescFtaContentManagement d = DescDecodeFtaContentManagement(record);
    // Two bits give 0 to 3, which matches the four texts, so the index needs no bounds check.
    // Flags of 0x0D give do_not_scramble 1, control 2 and do_not_apply_revocation 1.
    const uint8_t control = d.flags >> 1 & 3;
    DescLine(out, level, u"reserved_future_use: %d", d.flags >> 4);
    DescLine(out, level, u"do_not_scramble: %d", d.flags >> 3 & 1);
    DescLine(out, level, u"control_remote_access_over_internet: %d (%ls)", control, controls[control]);
    DescLine(out, level, u"do_not_apply_revocation: %d", d.flags & 1);
}

// Exact codes are matched first and the two ranges afterwards; 0x00, 0x06 to 0x6F and 0xFF fall
// through to the reserved text. The strings are static and must not be freed.
const char16_t *DescScramblingModeName(uint8_t mode)
{
    switch (mode) {
    case 0x01:
        return u"This value indicates use of DVB-CSA1. It is the default mode and shall be used when the "
               u"scrambling descriptor is not present in the program map section.";
    case 0x02:
        return u"This value indicates use of DVB-CSA2.";
    case 0x03:
        return u"This value indicates use of DVB-CSA3 in standard mode.";
    case 0x04:
        return u"This value indicates use of DVB-CSA3 in minimally enhanced mode.";
    case 0x05:
        return u"This value indicates use of DVB-CSA3 in fully enhanced mode.";
    default:
        break;
    }
    if (mode >= 0x70 && mode <= 0x7F)
        return u"ATIS defined (ATIS-0800006, see annex J)";
    if (mode >= 0x80 && mode <= 0xFE)
        return u"User defined";
    return u"Reserved for future use";
}
