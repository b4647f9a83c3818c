/*
 * Turns raw descriptor payloads into typed records and prints those records as indented text
 * lines. A renderer calls its decoder, appends lines to the caller's lines, levels and count, then
 * releases the decoded record. Decoders share no state: they wrap the record in a bounded reader
 * and return a struct by value, some with heap arrays or texts attached. Such a struct belongs to
 * the caller, who must pass it to the matching DescFree function once the last use of its arrays
 * is over. The time-shifted, private data specifier and service move records own no heap memory
 * and so have no release function.
 */
#include "descriptors/service.h"

#include "descriptors/desc_reader.h"
#include "text/dvbfield.h"
#include "sys/si_memory.h"

namespace {

// Bytes on the wire per channel: a 2-byte service id and the 2-byte channelWord. Both
// logical-channel decoders divide by it to get their counts, and ReadChannels steps by it.
const uint32_t kChannelSize = 4;

// Shared by both logical-channel decoders; offset is where the first entry starts in the payload.
// The caller owns the returned array. A null result means the allocation gave nothing, and callers
// must then store a count of 0.
tDescLogicalChannel *ReadChannels(const tDescReader &in, uint32_t offset, uint32_t count)
{
    tDescLogicalChannel *channels =
        static_cast<tDescLogicalChannel *>(DescAllocEntries(count, sizeof(tDescLogicalChannel)));
    // With count 3 and offset 9 the entries are read at 9, 13 and 17. Testing the pointer in the
    // loop condition skips the loop when there is no array.
    for (uint32_t i = 0; channels && i < count; ++i) {
        channels[i].serviceId = DescRead16(in, offset + kChannelSize * i);
        channels[i].channelWord = DescRead16(in, offset + kChannelSize * i + 2);
    }
    return channels;
}

// Prints a heading per channel at level and its fields one level deeper. Takes a null array as an
// empty list, whatever count says.
void ChannelLines(tDescLines &out, uint16_t level, const tDescLogicalChannel *channels, uint32_t count)
{
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 1);
    for (uint32_t i = 0; channels && i < count; ++i) {
        const tDescLogicalChannel &channel = channels[i];
        // The low 10 bits are the channel number. The word 0xFC05 gives number 5, visible flag 1
        // and reserved 31. The number is used both in the heading and in its own field line.
        const uint16_t number = channel.channelWord & 0x03FF;
        DescLine(out, level, u"Channel: %d", number);
        DescLine(out, fieldLevel, u"service_id: %d (0x%.4x)", channel.serviceId, channel.serviceId);
        DescLine(out, fieldLevel, u"visible_service_flag: %d", channel.channelWord >> 15);
        // The shift binds tighter than the mask, so this is (word >> 10) & 0x1F; the mask drops
        // the visible flag, which the shift leaves in bit 5.
        DescLine(out, fieldLevel, u"reserved: %d", channel.channelWord >> 10 & 0x1F);
        DescLine(out, fieldLevel, u"logical_channel_number: %d", number);
    }
}

} // namespace

// Looks the type up in a table for low values and falls back to two range texts, so the renderers
// can pass the result straight to a %ls.
const char16_t *DescServiceTypeName(uint8_t serviceType)
{
    // Indexed directly by service_type, so position matters: reserved values need their own entry
    // to keep the later names in place. The array size and the bound tested below must change
    // together, as an element without an initializer would be null.
    static const char16_t *const names[0x1C] = {
        u"reserved for future use",
        u"digital television service",
        u"digital radio sound service",
        u"Teletext service",
        u"NVOD reference service",
        u"NVOD time-shifted service",
        u"mosaic service",
        u"FM radio service",
        u"DVB SRM service",
        u"reserved for future use",
        u"advanced codec digital radio sound service",
        u"advanced codec mosaic service",
        u"data broadcast service",
        u"reserved for Common Interface Usage (EN 50221 [37])",
        u"RCS Map (see EN 301 790 [7])",
        u"RCS FLS (see EN 301 790 [7])",
        u"DVB MHP service",
        u"MPEG-2 HD digital television service",
        u"reserved for future use",
        u"reserved for future use",
        u"reserved for future use",
        u"reserved for future use",
        u"advanced codec SD digital television service",
        u"advanced codec SD NVOD time-shifted service",
        u"advanced codec SD NVOD reference service",
        u"advanced codec HD digital television service",
        u"advanced codec HD NVOD time-shifted service",
        u"advanced codec HD NVOD reference service",
    };
    if (serviceType < 0x1C)
        return names[serviceType];
    // 0x80 to 0xFE is the user defined range; 0x1C to 0x7F and 0xFF fall through to the reserved
    // text.
    if (serviceType >= 0x80 && serviceType <= 0xFE)
        return u"user defined";
    return u"Reserved for future use";
}

tDescNetworkName DescDecodeNetworkName(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescNetworkName d = DescDecodedOf<tDescNetworkName>(record);
    // The payload has no inner length field: the whole of it is the name. The last argument asks
    // for one extra byte, the closing 0.
    d.networkName = reinterpret_cast<char *>(DescReadBytes(in, 0, in.size, 1));
    return d;
}

tDescServiceList DescDecodeServiceList(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescServiceList d = DescDecodedOf<tDescServiceList>(record);
    // Entries are 3 bytes: a 16-bit service id, then the type. The division drops an incomplete
    // tail, so 10 bytes give 3 entries and the last byte is ignored.
    const uint32_t count = in.size / 3;
    d.entries = static_cast<tDescServiceListEntry *>(DescAllocEntries(count, sizeof(tDescServiceListEntry)));
    for (uint32_t i = 0; d.entries && i < count; ++i) {
        d.entries[i].serviceId = DescRead16(in, 3 * i);
        d.entries[i].serviceType = DescRead8(in, 3 * i + 2);
    }
    // The count follows the array: without entries it is 0, so loops that test only count never
    // touch a null pointer.
    d.count = d.entries ? static_cast<uint16_t>(count) : 0;
    return d;
}

// Walks two length-prefixed texts after the type byte. For the payload 01 03 'A' 'B' 'C' 02 'X'
// 'Y' the provider name is 3 bytes at offset 2, nameAt is 5, and the service name is 2 bytes at
// offset 6.
tDescService DescDecodeService(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescService d = DescDecodedOf<tDescService>(record);
    d.serviceType = DescRead8(in, 0);
    // The cut length is at most the byte just read, so the cast back to 8 bits loses nothing.
    d.serviceProviderNameLength = static_cast<uint8_t>(DescReaderCut(in, 2, DescRead8(in, 1)));
    d.serviceProviderName = reinterpret_cast<char *>(DescReadBytes(in, 2, d.serviceProviderNameLength, 1));
    // Offset of the second length byte. It must be taken while the provider length is still the
    // one in the payload: resetting that length first, after a failed allocation, would make the
    // service name start at the wrong place. If the provider name fills the payload, nameAt lies
    // at its end and the second length reads as 0.
    const uint32_t nameAt = 2u + d.serviceProviderNameLength;
    d.serviceNameLength = static_cast<uint8_t>(DescReaderCut(in, nameAt + 1, DescRead8(in, nameAt)));
    d.serviceName = reinterpret_cast<char *>(DescReadBytes(in, nameAt + 1, d.serviceNameLength, 1));
    // A length must not promise bytes that are not there, so a missing text gets length 0. Each
    // name is handled alone; one can be missing while the other is kept.
    if (!d.serviceProviderName)
        d.serviceProviderNameLength = 0;
    if (!d.serviceName)
        d.serviceNameLength = 0;
    return d;
}

tDescNvodReference DescDecodeNvodReference(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescNvodReference d = DescDecodedOf<tDescNvodReference>(record);
    // Three 16-bit ids per entry; entry 2 is read at offsets 12, 14 and 16. A tail shorter than 6
    // bytes is dropped.
    const uint32_t count = in.size / 6;
    d.entries =
        static_cast<tDescNvodReferenceEntry *>(DescAllocEntries(count, sizeof(tDescNvodReferenceEntry)));
    for (uint32_t i = 0; d.entries && i < count; ++i) {
        // The transport stream id comes before the original network id here, the reverse of the
        // order in the service move descriptor.
        d.entries[i].transportStreamId = DescRead16(in, 6 * i);
        d.entries[i].originalNetworkId = DescRead16(in, 6 * i + 2);
        d.entries[i].serviceId = DescRead16(in, 6 * i + 4);
    }
    d.count = d.entries ? static_cast<uint16_t>(count) : 0;
    return d;
}

tDescTimeShiftedService DescDecodeTimeShiftedService(tDescRecord record)
{
    tDescTimeShiftedService d = DescDecodedOf<tDescTimeShiftedService>(record);
    // A payload without the id yields 0, which the caller cannot tell from a transmitted 0.
    d.referenceServiceId = DescRead16(DescReaderOf(record), 0);
    return d;
}

tDescPrivateDataSpecifier DescDecodePrivateDataSpecifier(tDescRecord record)
{
    tDescPrivateDataSpecifier d = DescDecodedOf<tDescPrivateDataSpecifier>(record);
    d.privateDataSpecifier = DescRead32(DescReaderOf(record), 0);
    return d;
}

tDescServiceMove DescDecodeServiceMove(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescServiceMove d = DescDecodedOf<tDescServiceMove>(record);
    // Fixed layout with the network id first, at offsets 0, 2 and 4.
    d.newOriginalNetworkId = DescRead16(in, 0);
    d.newTransportStreamId = DescRead16(in, 2);
    d.newServiceId = DescRead16(in, 4);
    return d;
}

tDescServiceAvailability DescDecodeServiceAvailability(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescServiceAvailability d = DescDecodedOf<tDescServiceAvailability>(record);
    d.flagByte = DescRead8(in, 0);
    // The flag byte takes offset 0 and 16-bit cell ids fill the rest. A payload of 8 bytes leaves
    // 7, which makes 3 ids and one ignored byte.
    const uint32_t count = DescReaderLeft(in, 1) / 2;
    d.cellIds = static_cast<uint16_t *>(DescAllocEntries(count, sizeof(uint16_t)));
    for (uint32_t i = 0; d.cellIds && i < count; ++i)
        d.cellIds[i] = DescRead16(in, 1 + 2 * i);
    d.count = d.cellIds ? static_cast<uint16_t>(count) : 0;
    return d;
}

tDescLogicalChannelV1 DescDecodeLogicalChannelV1(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescLogicalChannelV1 d = DescDecodedOf<tDescLogicalChannelV1>(record);
    // The channel loop starts at offset 0 with no header of its own. A payload of 10 bytes gives 2
    // channels and drops the last 2 bytes.
    const uint32_t count = in.size / kChannelSize;
    d.channels = ReadChannels(in, 0, count);
    d.count = d.channels ? count : 0;
    return d;
}

namespace {

// One walk over the channel lists; with `lists` null it only counts. Each list takes its 2-byte
// header, its name, the country code and inner length, and its entries, every length cut to what
// is left, so a list that runs past the payload is kept with what fits.
uint32_t WalkChannelLists(const tDescReader &in, tDescChannelList *lists)
{
    uint32_t count = 0;
    // With a size of 0 or 1 the loop bound size - 2 would wrap to a huge unsigned value, so short
    // payloads leave here.
    if (in.size <= 2)
        return 0;
    // A list is started only when at least 3 bytes remain. Each pass moves at by 6 or more (2
    // header bytes, 4 for code and length), so the loop ends even when the lengths in the payload
    // are 0.
    for (uint32_t at = 0; at < in.size - 2; ++count) {
        tDescChannelList list{};
        list.channelListId = DescRead8(in, at);
        // In a 10-byte payload whose first list claims a 20-byte name, the name is cut to the 8
        // bytes left. The code word then lies past the end and reads as 0, so the list has no
        // channels, and at becomes 14, which ends the walk.
        list.channelListNameLength = static_cast<uint8_t>(DescReaderCut(in, at + 2, DescRead8(in, at + 1)));
        at += 2;
        // Remembers where the name starts, because at moves on before the name is copied.
        const uint32_t nameAt = at;
        at += list.channelListNameLength;
        // One 32-bit read takes the 3-byte country code and the 1-byte inner length together:
        // 0x49544108 splits into code 0x495441 and length 8, which is 2 channels.
        const uint32_t codeWord = DescRead32(in, at);
        list.countryCode = codeWord >> 8;
        at += 4;
        list.descriptorLength = static_cast<uint8_t>(DescReaderCut(in, at, codeWord & 0xFF));
        list.channelCount = list.descriptorLength / kChannelSize;
        // Only the filling walk allocates. Nothing in this block moves at, so both walks take the
        // same steps and reach the same count.
        if (lists) {
            list.channelListName = DescReadBytes(in, nameAt, list.channelListNameLength, 0);
            list.channels = ReadChannels(in, at, list.channelCount);
            // The position was already advanced by the full name length, so clearing it here does
            // not shift the fields that follow.
            if (!list.channelListName)
                list.channelListNameLength = 0;
            if (!list.channels)
                list.channelCount = 0;
            // Copies the struct with its pointers; from here the array element owns the name and
            // the channels.
            lists[count] = list;
        }
        // Advances by the inner length, not by whole channels: with a length of 10, 2 channels are
        // read and the 2 odd bytes are skipped.
        at += list.descriptorLength;
    }
    return count;
}

} // namespace

tDescLogicalChannelV2 DescDecodeLogicalChannelV2(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescLogicalChannelV2 d = DescDecodedOf<tDescLogicalChannelV2>(record);
    // First walk sizes the array, second walk fills it. Both must see the same reader and apply
    // the same length rules, or the second could write past the array.
    const uint32_t count = WalkChannelLists(in, nullptr);
    d.lists = static_cast<tDescChannelList *>(DescAllocEntries(count, sizeof(tDescChannelList)));
    if (d.lists)
        d.listCount = WalkChannelLists(in, d.lists);
    return d;
}

void DescFreeNetworkName(tDescNetworkName *decoded)
{
    if (!decoded)
        return;
    // Frees what the record points to, not the record itself, which the renderers keep on the
    // stack. Clearing the pointer keeps the freed address from being used again.
    SiFree(decoded->networkName);
    decoded->networkName = nullptr;
}

void DescFreeServiceList(tDescServiceList *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->entries);
    decoded->entries = nullptr;
    decoded->count = 0;
}

void DescFreeService(tDescService *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->serviceProviderName);
    SiFree(decoded->serviceName);
    decoded->serviceProviderName = nullptr;
    decoded->serviceName = nullptr;
    decoded->serviceProviderNameLength = 0;
    decoded->serviceNameLength = 0;
}

void DescFreeNvodReference(tDescNvodReference *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->entries);
    decoded->entries = nullptr;
    decoded->count = 0;
}

void DescFreeServiceAvailability(tDescServiceAvailability *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->cellIds);
    decoded->cellIds = nullptr;
    decoded->count = 0;
}

void DescFreeLogicalChannelV1(tDescLogicalChannelV1 *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->channels);
    decoded->channels = nullptr;
}

void DescFreeLogicalChannelV2(tDescLogicalChannelV2 *decoded)
{
    if (!decoded)
        return;
    // The names and channel arrays are reachable only through the list elements, so they have to
    // go before the array that holds them.
    for (uint32_t i = 0; decoded->lists && i < decoded->listCount; ++i) {
        SiFree(decoded->lists[i].channelListName);
        SiFree(decoded->lists[i].channels);
    }
    SiFree(decoded->lists);
    decoded->lists = nullptr;
}

void DescRenderNetworkName(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescNetworkName d = DescDecodeNetworkName(record);
    // The name is still raw DVB-coded bytes at this point; it is passed with its length, and text
    // conversion belongs to the line helper.
    DescDvbTextLine(out, level, u"Network name: %ls", reinterpret_cast<const uint8_t *>(d.networkName),
                    d.descriptorLength);
    DescFreeNetworkName(&d);
}

void DescRenderServiceList(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level)
{
    tDescServiceList d = DescDecodeServiceList(record);
    // Three depths are used: the total at level, one heading per service below it, and that
    // service's fields below the heading. The casts are needed because the sum is an int.
    const uint16_t entryLevel = static_cast<uint16_t>(level + 1);
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 2);
    DescAppendLine(lines, levels, count, level, u"Services: %d", d.count);
    for (uint16_t i = 0; i < d.count; ++i) {
        const tDescServiceListEntry &entry = d.entries[i];
        DescAppendLine(lines, levels, count, entryLevel, u"Service %d (0x%.4x)", entry.serviceId,
                       entry.serviceId);
        DescAppendLine(lines, levels, count, fieldLevel, u"service_id: %d (0x%.4x)", entry.serviceId,
                       entry.serviceId);
        DescAppendLine(lines, levels, count, fieldLevel, u"service_type: %d (%ls)", entry.serviceType,
                       DescServiceTypeName(entry.serviceType));
    }
    // Comes last because entry refers into the decoded array during the loop.
    DescFreeServiceList(&d);
}

void DescRenderService(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                       uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescService d = DescDecodeService(record);
    DescLine(out, level, u"service_type: 0x%x (%ls)", d.serviceType, DescServiceTypeName(d.serviceType));
    DescLine(out, level, u"service_provider_name_length: %d", d.serviceProviderNameLength);
    // The lengths shown and used here are the cut ones from the decoder, so they can be smaller
    // than the length bytes in the payload.
    DescDvbTextLine(out, level, u"provider_name: %ls",
                    reinterpret_cast<const uint8_t *>(d.serviceProviderName), d.serviceProviderNameLength);
    DescLine(out, level, u"service_name_length: %d", d.serviceNameLength);
    DescDvbTextLine(out, level, u"service_name: %ls", reinterpret_cast<const uint8_t *>(d.serviceName),
                    d.serviceNameLength);
    DescFreeService(&d);
}

void DescRenderNvodReference(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                             uint16_t level)
{
    tDescNvodReference d = DescDecodeNvodReference(record);
    const uint16_t entryLevel = static_cast<uint16_t>(level + 1);
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 2);
    DescAppendLine(lines, levels, count, level, u"Services: %d", d.count);
    for (uint16_t i = 0; i < d.count; ++i) {
        const tDescNvodReferenceEntry &entry = d.entries[i];
        // The heading repeats the service id, the last of the three fields, so the entry can be
        // recognised before its details.
        DescAppendLine(lines, levels, count, entryLevel, u"Service %d", entry.serviceId);
        DescAppendLine(lines, levels, count, fieldLevel, u"transport_stream_id: %d (0x%.4x)",
                       entry.transportStreamId, entry.transportStreamId);
        DescAppendLine(lines, levels, count, fieldLevel, u"original_network_id: %d (0x%.4x)",
                       entry.originalNetworkId, entry.originalNetworkId);
        DescAppendLine(lines, levels, count, fieldLevel, u"service_id: %d (0x%.4x)", entry.serviceId,
                       entry.serviceId);
    }
    DescFreeNvodReference(&d);
}

void DescRenderTimeShiftedService(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                  uint16_t level)
{
    // Decoded once and printed twice, as decimal and hex. The temporary record holds no heap
    // memory, so nothing is released.
    const uint16_t id = DescDecodeTimeShiftedService(record).referenceServiceId;
    DescAppendLine(lines, levels, count, level, u"reference_service_id: %d (0x%.4x) ", id, id);
}

void DescRenderPrivateDataSpecifier(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                    uint16_t level)
{
    DescAppendLine(lines, levels, count, level, u"private_data_specifier: 0x%x",
                   DescDecodePrivateDataSpecifier(record).privateDataSpecifier);
}

void DescRenderServiceMove(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescServiceMove d = DescDecodeServiceMove(record);
    DescLine(out, level, u"new_original_network_id: %d (0x%.4x)", d.newOriginalNetworkId,
             d.newOriginalNetworkId);
    DescLine(out, level, u"new_transport_stream_id: %d (0x%.4x)", d.newTransportStreamId,
             d.newTransportStreamId);
    DescLine(out, level, u"new_service_id: %d (0x%.4x)", d.newServiceId, d.newServiceId);
}

void DescRenderServiceAvailability(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                   uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescServiceAvailability d = DescDecodeServiceAvailability(record);
    // Bit 7 is the flag and the low 7 bits are reserved: 0xFF prints 1 and 127.
    DescLine(out, level, u"availability_flag: %d", d.flagByte >> 7);
    DescLine(out, level, u"reserved: %d", d.flagByte & 0x7F);
    for (uint16_t i = 0; i < d.count; ++i)
        DescLine(out, level, u"cell_id: %u", d.cellIds[i]);
    DescFreeServiceAvailability(&d);
}

void DescRenderLogicalChannelV1(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescLogicalChannelV1 d = DescDecodeLogicalChannelV1(record);
    DescLine(out, level, u"Channels: %u", d.count);
    // Channel headings go one level below the total, and ChannelLines puts their fields one deeper
    // still.
    ChannelLines(out, static_cast<uint16_t>(level + 1), d.channels, d.count);
    DescFreeLogicalChannelV1(&d);
}

void DescRenderLogicalChannelV2(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescLogicalChannelV2 d = DescDecodeLogicalChannelV2(record);
    const uint16_t listLevel = static_cast<uint16_t>(level + 1);
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 2);
    DescLine(out, level, u"Channel lists: %u", d.listCount);
    for (uint32_t i = 0; i < d.listCount; ++i) {
        const tDescChannelList &list = d.lists[i];
        // Converted once for the two lines that show it. The length must be passed, as this name
        // has no closing 0. The result is a separate buffer owned here, so it is freed in each
        // pass after its last use and not by the record's release.
        char16_t *name = DvbText(list.channelListName, list.channelListNameLength);
        DescLine(out, listLevel, u"Lists: %d %ls", list.channelListId, name);
        DescLine(out, fieldLevel, u"channel_list_id: %d ", list.channelListId);
        DescLine(out, fieldLevel, u"channel_list_name_length: %d", list.channelListNameLength);
        DescLine(out, fieldLevel, u"channel_list_name: %ls", name);
        SiFree(name);
        // Printed as one number, not as letters: the characters 'I', 'T', 'A' are 0x495441 and
        // show as 4805697.
        DescLine(out, fieldLevel, u"country_code: %u", list.countryCode);
        DescLine(out, fieldLevel, u"descriptor_length: %u", list.descriptorLength);
        DescLine(out, fieldLevel, u"Channels: %u", list.channelCount);
        ChannelLines(out, listLevel, list.channels, list.channelCount);
    }
    DescFreeLogicalChannelV2(&d);
}
