/*
 * Splits a raw descriptor loop into records that own their payloads, and renders those records as
 * indented text lines. One table, sorted by tag, links a tag to its renderer and, where needed, to
 * the release of its decoded form; a lookup that finds nothing leads to a hex dump. DescRenderLoop
 * writes the heading lines and passes each record to DescRenderByTag, and the text formatted
 * through DescAppendLineArgs lands in two parallel arrays owned by the caller. Records from
 * DescSplitLoop need DescFreeRecords first and then a free of the array itself.
 */
#include "descriptors/descriptor.h"

#include "descriptors/delivery.h"
#include "descriptors/dvb_general.h"
#include "descriptors/data_broadcast.h"
#include "descriptors/event.h"
#include "descriptors/extension.h"
#include "descriptors/linkage.h"
#include "descriptors/mpeg.h"
#include "descriptors/multilingual.h"
#include "descriptors/service.h"
#include "descriptors/stream.h"
#include "sys/si_memory.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

// Indexed directly by tag, so each string must stay at its own position, and one inserted in the
// middle would shift all later names. Blank entries hold the place of tags without a name. Having
// a name does not imply having a renderer: 0x42 is named here but is not in kDescKinds, so its
// payload is shown in hex.
const char16_t *const DescTagNames[DESC_TAG_NAME_COUNT] = {
    u"Reserved",                                      // 0x00
    u"Reserved",                                      // 0x01
    u"Video stream descriptor",                       // 0x02
    u"Audio stream descriptor",                       // 0x03
    u"Hierarchy descriptor",                          // 0x04
    u"Registration descriptor",                       // 0x05
    u"Data stream alignment descriptor",              // 0x06
    u"Target background grid descriptor",             // 0x07
    u"Video window descriptor",                       // 0x08
    u"Conditional access descriptor",                 // 0x09
    u"ISO 639 language descriptor",                   // 0x0A
    u"System clock descriptor",                       // 0x0B
    u"Multiplex buffer utilization descriptor",       // 0x0C
    u"Copyright descriptor",                          // 0x0D
    u"Maximum bitrate descriptor",                    // 0x0E
    u"Private data indicator descriptor",             // 0x0F
    u"Smoothing buffer descriptor",                   // 0x10
    u"STD descriptor",                                // 0x11
    u"IBP descriptor",                                // 0x12
    u"Define in ISO/IEC 13818-6",                     // 0x13
    u"Define in ISO/IEC 13818-6",                     // 0x14
    u"Define in ISO/IEC 13818-6",                     // 0x15
    u"Define in ISO/IEC 13818-6",                     // 0x16
    u"Define in ISO/IEC 13818-6",                     // 0x17
    u"Define in ISO/IEC 13818-6",                     // 0x18
    u"Define in ISO/IEC 13818-6",                     // 0x19
    u"Define in ISO/IEC 13818-6",                     // 0x1A
    u"MPEG-4 video descriptor",                       // 0x1B
    u"MPEG-4 audio descriptor",                       // 0x1C
    u"IOD descriptor",                                // 0x1D
    u"SL descriptor",                                 // 0x1E
    u"FMC descriptor",                                // 0x1F
    u"External_ES_ID descriptor",                     // 0x20
    u"Muxcode descriptor",                            // 0x21
    u"FmxBufferSize descriptor",                      // 0x22
    u"MultiplexBuffer descriptor",                    // 0x23
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x24
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x25
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x26
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x27
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x28
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x29
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x2A
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x2B
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x2C
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x2D
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x2E
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x2F
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x30
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x31
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x32
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x33
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x34
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x35
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x36
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x37
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x38
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x39
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x3A
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x3B
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x3C
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x3D
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x3E
    u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved", // 0x3F
    u"network_name_descriptor",                       // 0x40
    u"service_list_descriptor",                       // 0x41
    u"stuffing_descriptor",                           // 0x42
    u"satellite_delivery_system_descriptor",          // 0x43
    u"cable_delivery_system_descriptor",              // 0x44
    u"VBI_data_descriptor",                           // 0x45
    u"VBI_teletext_descriptor",                       // 0x46
    u"bouquet_name_descriptor",                       // 0x47
    u"service_descriptor",                            // 0x48
    u"country_availability_descriptor",               // 0x49
    u"linkage_descriptor",                            // 0x4A
    u"NVOD_reference_descriptor",                     // 0x4B
    u"time_shifted_service_descriptor",               // 0x4C
    u"short_event_descriptor",                        // 0x4D
    u"extended_event_descriptor",                     // 0x4E
    u"time_shifted_event_descriptor",                 // 0x4F
    u"component_descriptor",                          // 0x50
    u"mosaic_descriptor",                             // 0x51
    u"stream_identifier_descriptor",                  // 0x52
    u"CA_identifier_descriptor",                      // 0x53
    u"content_descriptor",                            // 0x54
    u"parental_rating_descriptor",                    // 0x55
    u"teletext_descriptor",                           // 0x56
    u"telephone_descriptor",                          // 0x57
    u"local_time_offset_descriptor",                  // 0x58
    u"subtitling_descriptor",                         // 0x59
    u"terrestrial_delivery_system_descriptor",        // 0x5A
    u"multilingual_network_name_descriptor",          // 0x5B
    u"multilingual_bouquet_name_descriptor",          // 0x5C
    u"multilingual_service_name_descriptor",          // 0x5D
    u"multilingual_component_descriptor",             // 0x5E
    u"private_data_specifier_descriptor",             // 0x5F
    u"service_move_descriptor",                       // 0x60
    u"short_smoothing_buffer_descriptor",             // 0x61
    u"frequency_list_descriptor",                     // 0x62
    u"partial_transport_stream_descriptor",           // 0x63
    u"data_broadcast_descriptor",                     // 0x64
    u"scrambling_descriptor",                         // 0x65
    u"data_broadcast_id_descriptor",                  // 0x66
    u"transport_stream_descriptor",                   // 0x67
    u"DSNG_descriptor",                               // 0x68
    u"PDC_descriptor",                                // 0x69
    u"AC-3_descriptor",                               // 0x6A
    u"ancillary_data_descriptor",                     // 0x6B
    u"cell_list_descriptor",                          // 0x6C
    u"cell_frequency_link_descriptor",                // 0x6D
    u"announcement_support_descriptor",               // 0x6E
    u"application_signalling_descriptor",             // 0x6F
    u"adaptation_field_data_descriptor",              // 0x70
    u"service_identifier_descriptor",                 // 0x71
    u"service_availability_descriptor",               // 0x72
    u"default_authority_descriptor",                  // 0x73
    u"related_content_descriptor",                    // 0x74
    u"TVA_id_descriptor",                             // 0x75
    u"content_identifier_descriptor",                 // 0x76
    u"time_slice_fec_identifier_descriptor",          // 0x77
    u"ECM_repetition_rate_descriptor",                // 0x78
    u"S2_satellite_delivery_system_descriptor",       // 0x79
    u"enhanced_AC-3_descriptor",                      // 0x7A
    u"DTS descriptor",                                // 0x7B
    u"AAC descriptor",                                // 0x7C
    u"XAIT location descriptor",                      // 0x7D
    u"FTA_content_management_descriptor",             // 0x7E
    u"extension descriptor",                          // 0x7F
    u"",                                              // 0x80
    u"",                                              // 0x81
    u"",                                              // 0x82
    u"logical_channel_v1_descriptor",                 // 0x83
    u"",                                              // 0x84
    u"",                                              // 0x85
    u"",                                              // 0x86
    u"logical_channel_v2_descriptor",                 // 0x87
};

namespace {

// Bytes shown on one hex line. The row buffer in DescAppendHexRows is sized from it, so changing
// the value here is enough.
const uint32_t kHexRowBytes = 8;

} // namespace

// Walks the loop twice, once to count and once to copy, so the array is allocated a single time at
// its final size. The caller receives the array and one heap payload per record, independent of
// the loop buffer. On failure everything is freed, null is returned and the count stays 0.
tDescRecord *DescSplitLoop(const uint8_t *loop, uint16_t length, uint16_t *recordCount)
{
    // Set before anything can fail, so an early return never leaves a stale count. The count
    // pointer itself is optional.
    if (recordCount)
        *recordCount = 0;
    // A null loop is treated as an empty one, so neither walk below reads from it.
    if (!loop)
        length = 0;
    // Counted in 32 bits, so a loop near 64 KiB cannot wrap the offset back into itself.
    uint32_t count = 0;
    // A record is counted when both header bytes, tag and length, are inside the loop. For the
    // seven bytes 48 01 AA 52 01 05 40 the starts are 0 and 3; at 6 only one byte remains, so the
    // walk stops with two records. The copying walk must use the same condition and step, or it
    // would overrun the array.
    for (uint32_t start = 0; start + 2 <= length; start += 2u + loop[start + 1])
        ++count;

    tDescRecord *records = static_cast<tDescRecord *>(SiAlloc(count * sizeof(tDescRecord)));
    if (!records)
        return nullptr;
    // Puts every data pointer at null before any payload is allocated.
    SiMemSet(records, 0, count * sizeof(tDescRecord));

    uint32_t index = 0;
    for (uint32_t start = 0; start + 2 <= length; start += 2u + loop[start + 1], ++index) {
        tDescRecord &record = records[index];
        record.tag = loop[start];
        record.length = loop[start + 1];
        // Allocated at the declared length, even if fewer bytes follow in the loop, so later code
        // can rely on record.length bytes being there.
        record.data = static_cast<uint8_t *>(SiAlloc(record.length));
        if (!record.data) {
            // index is the number of records already completed; the current one has no payload to
            // free. DescFreeRecords releases payloads only, so the array needs its own free
            // afterwards.
            DescFreeRecords(records, static_cast<uint16_t>(index));
            SiFree(records);
            return nullptr;
        }
        // Never past the loop: what is there is copied, the rest of the declared length is zero.
        const uint32_t present = length - (start + 2);
        // With a declared length of 10 and 4 bytes present, 4 are copied and 6 become zero. The
        // record keeps its length of 10, and the next start lies past the end, so such a record is
        // always the last.
        const uint32_t copied = record.length < present ? record.length : present;
        SiMemCopy(record.data, loop + start + 2, copied);
        SiMemSet(record.data + copied, 0, record.length - copied);
    }
    // The narrowing loses nothing: a record takes at least two bytes and the loop at most 65535,
    // so there are at most 32767 records.
    if (recordCount)
        *recordCount = static_cast<uint16_t>(count);
    return records;
}

// Frees the payloads but not the array, which stays with the caller. That lets DescSplitLoop use
// it on a partly filled array as well.
void DescFreeRecords(tDescRecord *records, uint16_t recordCount)
{
    if (!records)
        return;
    for (uint16_t i = 0; i < recordCount; ++i) {
        SiFree(records[i].data);
        // Cleared so that a record left in the array no longer points at freed memory.
        records[i].data = nullptr;
    }
}

// Grows both arrays by one slot, formats the text and only then raises the count. At any failure
// the first count entries of both arrays are still valid and the caller can go on using or freeing
// them; the line is just not added. Returns true only when the line was stored.
bool DescAppendLineArgs(char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level,
                        const char16_t *format, const tWArg *args, uint32_t argCount)
{
    // The count is 16 bits wide; one more line would wrap it to 0 and lose track of all the stored
    // lines.
    if (count == 0xFFFF)
        return false;
    const uint32_t grown = count + 1u;
    char16_t **newLines = static_cast<char16_t **>(SiRealloc(lines, grown * sizeof(char16_t *)));
    if (!newLines)
        return false;
    // Stored back at once, because a successful reallocation may have moved the block and made the
    // old pointer invalid. Waiting until levels has grown too would leave the caller with that old
    // pointer if the second step failed.
    lines = newLines;
    uint16_t *newLevels = static_cast<uint16_t *>(SiRealloc(levels, grown * sizeof(uint16_t)));
    if (!newLevels)
        return false;
    levels = newLevels;
    // Formatted after both arrays have room, so no finished string has to be freed when growing
    // fails. If formatting fails, the extra slot stays unused and the next call asks for the same
    // size again.
    char16_t *line = WHeapFormatArgs(format, args, argCount);
    if (!line)
        return false;
    lines[count] = line;
    levels[count] = level;
    // Last step: it makes the new slot visible, so a counted entry always has both its text and
    // its level.
    ++count;
    return true;
}

// Writes rows of up to kHexRowBytes bytes, all at the same level. Twenty bytes give rows of 8, 8
// and 4; a null pointer or a length of 0 adds no line.
void DescAppendHexRows(const uint8_t *data, uint32_t length, char16_t **&lines, uint16_t *&levels,
                       uint16_t &count, uint16_t level)
{
    if (!data)
        return;
    for (uint32_t row = 0; row < length; row += kHexRowBytes) {
        // Each byte takes five characters, as in "0x0a ", and one more is for the terminator: 8 *
        // 5 + 1 = 41.
        char16_t text[kHexRowBytes * 5 + 1];
        uint32_t used = 0;
        // Stops at the end of the data or of the row, whichever comes first. used counts
        // characters while WPrintf works in bytes, so the room left is reduced by used * 2 and the
        // result is halved.
        for (uint32_t i = row; i < length && i < row + kHexRowBytes; ++i)
            used += WPrintf(text + used, sizeof text - used * 2, u"0x%.2x ", data[i]) / 2;
        text[used] = 0;
        DescAppendLine(lines, levels, count, level, u"%ls", text);
    }
}

// Writes the "data: " heading even when there are no bytes to show, then the rows one level
// deeper.
void DescRenderHexDump(const uint8_t *data, uint32_t length, char16_t **&lines, uint16_t *&levels,
                       uint16_t &count, uint16_t level)
{
    DescAppendLine(lines, levels, count, level, u"data: ");
    DescAppendHexRows(data, length, lines, levels, count, static_cast<uint16_t>(level + 1));
}

namespace {

// The release of a decoded record by its free function, whose parameter gives the record's type.
template <typename tDecoded>
tDecoded *DecodedAs(void (*)(tDecoded *), void *decoded)
{
    // The unnamed first parameter exists only so the compiler can deduce the record type from the
    // free function's signature; it is never called here.
    return static_cast<tDecoded *>(decoded);
}

// Makes a function taking void * out of a typed free function, so that free functions for
// different record types fit in one table column. Calling a typed function through a cast function
// pointer would be undefined behaviour, whereas here the pointer is converted back to its real
// type before the call.
template <auto Free>
void Release(void *decoded)
{
    Free(DecodedAs(Free, decoded));
}

// One kind of descriptor: its tag, its family's renderer and, where its decoded record owns heap
// memory, its release.
struct tDescKind
{
    // The key for the binary search in KindOf.
    uint8_t tag;
    // Set in every row; a tag without a renderer is left out of the table instead of being listed
    // with null.
    tDescRenderer render;
    // When a decoded struct gains its first heap member, its row must change from nullptr to a
    // Release of its free function, or DescFreeByTag will skip it.
    tDescRelease release;
};

// Every tag with a renderer, in tag order; a tag not listed renders as a hex dump and has no release.
constexpr tDescKind kDescKinds[] = {
    {0x02, DescRenderVideoStream, nullptr},
    {0x03, DescRenderAudioStream, nullptr},
    {0x04, DescRenderHierarchy, nullptr},
    {0x05, DescRenderRegistration, Release<DescFreeRegistration>},
    {0x06, DescRenderDataStreamAlignment, nullptr},
    {0x07, DescRenderTargetBackgroundGrid, nullptr},
    {0x08, DescRenderVideoWindow, nullptr},
    {0x09, DescRenderCa, Release<DescFreeCa>},
    {0x0A, DescRenderIso639Language, Release<DescFreeIso639Language>},
    {0x0B, DescRenderSystemClock, nullptr},
    {0x0C, DescRenderMultiplexBufferUtilization, nullptr},
    {0x0D, DescRenderCopyright, Release<DescFreeCopyright>},
    {0x0E, DescRenderMaximumBitrate, nullptr},
    {0x0F, DescRenderPrivateDataIndicator, nullptr},
    {0x10, DescRenderSmoothingBuffer, nullptr},
    {0x11, DescRenderStd, nullptr},
    {0x12, DescRenderIbp, nullptr},
    {0x1B, DescRenderMpeg4Video, nullptr},
    {0x1C, DescRenderMpeg4Audio, nullptr},
    {0x1D, DescRenderIod, nullptr},
    {0x1E, DescRenderSl, nullptr},
    {0x1F, DescRenderFmc, Release<DescFreeFmc>},
    {0x20, DescRenderExternalEsId, nullptr},
    {0x21, DescRenderMuxCode, Release<DescFreeMuxCode>},
    {0x23, DescRenderMultiplexBuffer, nullptr},
    {0x40, DescRenderNetworkName, Release<DescFreeNetworkName>},
    {0x41, DescRenderServiceList, Release<DescFreeServiceList>},
    {0x43, DescRenderSatelliteDeliverySystem, nullptr},
    {0x44, DescRenderCableDeliverySystem, nullptr},
    {0x45, DescRenderVbiData, Release<DescFreeVbiData>},
    {0x46, DescRenderVbiTeletext, Release<DescFreeVbiTeletext>},
    {0x47, DescRenderBouquetName, Release<DescFreeBouquetName>},
    {0x48, DescRenderService, Release<DescFreeService>},
    {0x49, DescRenderCountryAvailability, Release<DescFreeCountryAvailability>},
    {0x4A, DescRenderLinkage, Release<DescFreeLinkage>},
    {0x4B, DescRenderNvodReference, Release<DescFreeNvodReference>},
    {0x4C, DescRenderTimeShiftedService, nullptr},
    {0x4D, DescRenderShortEvent, Release<DescFreeShortEvent>},
    {0x4E, DescRenderExtendedEvent, Release<DescFreeExtendedEvent>},
    {0x4F, DescRenderTimeShiftedEvent, nullptr},
    {0x50, DescRenderComponent, Release<DescFreeComponent>},
    {0x51, DescRenderMosaic, Release<DescFreeMosaic>},
    {0x52, DescRenderStreamIdentifier, nullptr},
    {0x53, DescRenderCaIdentifier, Release<DescFreeCaIdentifier>},
    {0x54, DescRenderContent, Release<DescFreeContent>},
    {0x55, DescRenderParentalRating, Release<DescFreeParentalRating>},
    {0x56, DescRenderTeletext, Release<DescFreeTeletext>},
    {0x57, DescRenderTelephone, Release<DescFreeTelephone>},
    {0x58, DescRenderLocalTimeOffset, Release<DescFreeLocalTimeOffset>},
    {0x59, DescRenderSubtitling, Release<DescFreeSubtitling>},
    {0x5A, DescRenderTerrestrialDeliverySystem, nullptr},
    {0x5B, DescRenderMultilingualNetworkName, Release<DescFreeMultilingualNetworkName>},
    {0x5C, DescRenderMultilingualBouquetName, Release<DescFreeMultilingualBouquetName>},
    {0x5D, DescRenderMultilingualServiceName, Release<DescFreeMultilingualServiceName>},
    {0x5E, DescRenderMultilingualComponent, Release<DescFreeMultilingualComponent>},
    {0x5F, DescRenderPrivateDataSpecifier, nullptr},
    {0x60, DescRenderServiceMove, nullptr},
    {0x61, DescRenderShortSmoothingBuffer, Release<DescFreeShortSmoothingBuffer>},
    {0x62, DescRenderFrequencyList, Release<DescFreeFrequencyList>},
    {0x63, DescRenderPartialTransportStream, nullptr},
    {0x64, DescRenderDataBroadcast, Release<DescFreeDataBroadcast>},
    {0x65, DescRenderScrambling, nullptr},
    {0x66, DescRenderDataBroadcastId, Release<DescFreeDataBroadcastId>},
    {0x69, DescRenderPdc, nullptr},
    {0x6A, DescRenderAc3, Release<DescFreeAc3>},
    {0x6B, DescRenderAncillaryData, nullptr},
    {0x6C, DescRenderCellList, Release<DescFreeCellList>},
    {0x6D, DescRenderCellFrequencyLink, Release<DescFreeCellFrequencyLink>},
    {0x6E, DescRenderAnnouncementSupport, Release<DescFreeAnnouncementSupport>},
    {0x70, DescRenderAdaptationFieldData, nullptr},
    {0x72, DescRenderServiceAvailability, Release<DescFreeServiceAvailability>},
    {0x79, DescRenderS2SatelliteDeliverySystem, nullptr},
    {0x7A, DescRenderEnhancedAc3, Release<DescFreeEnhancedAc3>},
    {0x7E, DescRenderFtaContentManagement, nullptr},
    {0x7F, DescRenderExtension, Release<DescFreeExtension>},
    {0x83, DescRenderLogicalChannelV1, Release<DescFreeLogicalChannelV1>},
    {0x87, DescRenderLogicalChannelV2, Release<DescFreeLogicalChannelV2>},
};

// Runs at compile time over neighbouring pairs, starting at 1 so that i - 1 exists. The comparison
// is >=, so it rejects equal tags as well as descending ones.
constexpr bool ListsEachTagOnceInOrder()
{
    for (size_t i = 1; i < std::size(kDescKinds); ++i)
        if (kDescKinds[i - 1].tag >= kDescKinds[i].tag)
            return false;
    return true;
}
// KindOf uses a binary search, which gives wrong answers on an unsorted table. With this check, a
// row for 0x42 placed after 0x43 stops the build instead of hiding descriptors at run time.
static_assert(ListsEachTagOnceInOrder(), "kDescKinds must list each tag once, in tag order");

// The kind of a tag; null where the tag is not listed.
const tDescKind *KindOf(uint8_t tag)
{
    const tDescKind *end = std::end(kDescKinds);
    // Finds the first row whose tag is not below the wanted one. That is the match if there is
    // one, otherwise the next higher tag: 0x42 lands on the row for 0x43.
    const tDescKind *kind = std::lower_bound(std::begin(kDescKinds), end, tag,
                                             [](const tDescKind &k, uint8_t t) { return k.tag < t; });
    // The end test comes first, since a tag above the last row, such as 0xC1, yields the end
    // pointer, which must not be read. The equality test then turns a near miss into null.
    return kind != end && kind->tag == tag ? kind : nullptr;
}

} // namespace

// Null tells the caller there is no dedicated renderer; DescRenderByTag then falls back to the hex
// dump.
tDescRenderer DescRendererOf(uint8_t tag)
{
    const tDescKind *kind = KindOf(tag);
    return kind ? kind->render : nullptr;
}

// Null covers two cases that need no distinction when freeing: the tag is not listed, or its
// decoded record owns no heap memory.
tDescRelease DescReleaseOf(uint8_t tag)
{
    const tDescKind *kind = KindOf(tag);
    return kind ? kind->release : nullptr;
}

// Adds only the lines for the payload. The name, tag and length lines come from DescRenderLoop, so
// a direct caller does not get them.
void DescRenderByTag(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                     uint16_t level)
{
    if (const tDescRenderer render = DescRendererOf(record.tag)) {
        render(record, lines, levels, count, level);
        return;
    }
    // Reached only without a renderer, so a payload is shown either as fields or as hex, not both.
    DescRenderHexDump(record.data, record.length, lines, levels, count, level);
}

// Builds a three-step outline: the descriptor count at level, each name at level + 1, and the tag,
// length and decoded fields at level + 2. New lines follow those already in the caller's arrays,
// so several loops can be rendered into the same output.
void DescRenderLoop(const tDescRecord *records, uint16_t recordCount, char16_t **&lines, uint16_t *&levels,
                    uint16_t &count, uint16_t level)
{
    // An empty loop adds nothing at all, not even a heading with a count of 0.
    if (!records || recordCount == 0)
        return;
    const uint16_t nameLevel = static_cast<uint16_t>(level + 1);
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 2);
    DescAppendLine(lines, levels, count, level, u"Descriptors: %d", recordCount);
    for (uint16_t i = 0; i < recordCount; ++i) {
        const tDescRecord &record = records[i];
        // Keeps the index inside DescTagNames. A tag beyond it has no entry and is shown by number
        // instead: 0xC1 appears as "User Private: 193 (0xc1)".
        if (record.tag < DESC_TAG_NAME_COUNT)
            DescAppendLine(lines, levels, count, nameLevel, u"%ls", DescTagNames[record.tag]);
        else
            DescAppendLine(lines, levels, count, nameLevel, u"User Private: %d (0x%.2x)", record.tag,
                           record.tag);
        DescAppendLine(lines, levels, count, fieldLevel, u"descriptor_tag: %d (0x%x) ", record.tag,
                       record.tag);
        DescAppendLine(lines, levels, count, fieldLevel, u"descriptor_length: %d", record.length);
        // Every record goes through the dispatcher, so one with an unlisted tag still has its
        // bytes shown and the loop carries on with the next.
        DescRenderByTag(record, lines, levels, count, fieldLevel);
    }
}

// Frees what a decoded record owns when the caller has only an untyped pointer. It relies on the
// record beginning with its tag byte, as DescDecodedOf fills it in, so that member must stay first
// and keep its value until this call. A null pointer is ignored.
void DescFreeByTag(void *decoded)
{
    if (!decoded)
        return;
    // The first byte selects the release, which casts the pointer to the struct type for that tag;
    // a changed tag would free the memory as the wrong type. Where no release is registered
    // nothing happens, as for the satellite and cable records, which are plain values.
    if (const tDescRelease release = DescReleaseOf(*static_cast<const uint8_t *>(decoded)))
        release(decoded);
}
