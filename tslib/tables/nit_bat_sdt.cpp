/*
 * Turns NIT, BAT and SDT sections into records, and those records into indented text, with
 * matching releases and deep copies. The NIT and BAT functions forward to one set of helpers that
 * vary only in the accepted table_id and two label formats; the SDT has its own code. A parser
 * opens a bounded view, reads the fixed fields, counts the loop entries, allocates their array
 * once and walks the loop a second time to fill it. What a parser, renderer or copy puts into a
 * record is given back through the matching free function.
 */
#include "tables/nit_bat_sdt.h"

#include "sys/si_memory.h"
#include "tables/section_view.h"

namespace {

// section_length counts what follows it: 5 header bytes, descriptorsWord (2), loopWord (2) and the
// CRC_32 (4) make 13.
const uint32_t kNitMinimumLength = 13;
// 5 header bytes, originalNetworkId (2), one reserved byte and the CRC_32 (4) make 12, an SDT
// without services.
const uint32_t kSdtMinimumLength = 12;

// The result can be rendered and freed even when parsing stops early, because an array's count is
// set only once the array exists. `bouquet` selects the accepted table_id and nothing else.
tSiNit ParseNetworkTable(const uint8_t *section, uint32_t length, bool bouquet, uint8_t *status)
{
    tSiSectionView view;
    const bool opened = SiSectionViewOpen(section, length, kNitMinimumLength, &view);
    // `opened` is tested first because the view's bytes mean something only after a successful
    // open.
    const bool ownTable =
        opened && (bouquet ? view.bytes[0] == 0x4A : view.bytes[0] == 0x40 || view.bytes[0] == 0x41);
    if (!ownTable) {
        SiSetStatus(status, SI_PARSE_REFUSED);
        return tSiNit{};
    }
    tSiNit record{};
    SiReadSectionHeader(view.bytes, view.size, &record.header);
    record.descriptorsWord = SiViewU16(view, 8);
    // section_length leaves out the first three bytes, so the four CRC_32 bytes at the section's
    // end begin at section_length - 1: a length of 13 means 16 bytes, with the CRC_32 in 12 to 15.
    const uint32_t end = SiViewHeldLength(view) - 1;
    record.crc32 = SiViewU32(view, end);
    const uint32_t descriptorsLength = SiLength12(record.descriptorsWord);
    bool whole =
        SiViewSplitLoop(view, 10, descriptorsLength, end, &record.descriptors, &record.descriptorCount);
    // Set here because the returns for a missing or empty stream loop leave this as the final
    // status.
    SiSetStatus(status, whole ? SI_PARSE_OK : SI_PARSE_NO_MEMORY);

    const uint32_t loopWordOffset = 10 + descriptorsLength;
    // Descriptors that use up the room of the loop word end the parse with loopWord 0 and no
    // streams. With `end` 12, a descriptorsLength of 0 gives 12 and passes; a length of 1 gives 13
    // and returns.
    if (loopWordOffset + 2 > end)
        return record;
    record.loopWord = SiViewU16(view, loopWordOffset);
    const uint32_t loopStart = loopWordOffset + 2;
    const uint32_t loopLength = SiLength12(record.loopWord);
    // A loop declared past the CRC_32 is shortened to it; a shorter one keeps its own end, and
    // bytes between that end and the CRC_32 are ignored.
    const uint32_t loopEnd = loopStart + loopLength < end ? loopStart + loopLength : end;

    // An entry is taken while its six fixed bytes fit in the loop.
    uint32_t count = 0;
    // Each step moves on by at least 6, so the walk ends even when the lengths are zero. With
    // loopStart 12, loopEnd 32 and two entries of 4 descriptor bytes each, `at` goes 12, 22, 32
    // and count is 2.
    for (uint32_t at = loopStart; at + 6 <= loopEnd; at += 6 + SiLength12(SiViewU16(view, at + 4)))
        ++count;
    if (count == 0)
        return record;
    record.transportStreams =
        static_cast<tSiNitTransportStream *>(SiCalloc(count, sizeof(tSiNitTransportStream)));
    if (!record.transportStreams) {
        SiSetStatus(status, SI_PARSE_NO_MEMORY);
        return record;
    }
    uint32_t at = loopStart;
    // Must step exactly as the counting loop did, or the entries filled would not be the ones
    // counted.
    for (uint32_t i = 0; i < count; ++i) {
        tSiNitTransportStream &stream = record.transportStreams[i];
        stream.transportStreamId = SiViewU16(view, at);
        stream.originalNetworkId = SiViewU16(view, at + 2);
        stream.descriptorsWord = SiViewU16(view, at + 4);
        const uint32_t streamDescriptorsLength = SiLength12(stream.descriptorsWord);
        // The call stands left of && so that it runs for every stream, even after an earlier one
        // failed, while `whole` keeps that failure. A stream whose length passes loopEnd is the
        // last one, since no further entry fits.
        whole = SiViewSplitLoop(view, at + 6, streamDescriptorsLength, loopEnd, &stream.descriptors,
                                &stream.descriptorCount) &&
                whole;
        at += 6 + streamDescriptorsLength;
    }
    record.transportStreamCount = static_cast<uint16_t>(count);
    SiSetStatus(status, whole ? SI_PARSE_OK : SI_PARSE_NO_MEMORY);
    return record;
}

// idFormat receives the id twice, for a decimal and a hexadecimal placeholder; lengthFormat
// receives one number. Lengths are printed as the section declared them, so after a cut loop they
// can exceed what the listed descriptors add up to.
void RenderNetworkTable(tSiNit *record, const char16_t *idFormat, const char16_t *lengthFormat)
{
    if (!record)
        return;
    SiTableLinesRelease(record->lines);
    tTextLines &text = record->lines.text;
    const tSiSectionHeader &header = record->header;
    SiAppendSectionHeader(header, text.lines, text.levels, text.count);
    DescAppendLine(text, 0, idFormat, header.tableIdExtension, header.tableIdExtension);
    SiAppendVersionLines(header, text);
    DescAppendLine(text, 0, u"reserved_future_use: %d", record->descriptorsWord >> 12);
    DescAppendLine(text, 0, lengthFormat, SiLength12(record->descriptorsWord));
    DescRenderLoop(record->descriptors, record->descriptorCount, text.lines, text.levels, text.count, 0);
    DescAppendLine(text, 0, u"reserved_future_use: %d", record->loopWord >> 12);
    DescAppendLine(text, 0, u"transport_stream_loop_length: %d", SiLength12(record->loopWord));
    DescAppendLine(text, 0, u"Transport streams: %d", record->transportStreamCount);
    for (uint16_t i = 0; record->transportStreams && i < record->transportStreamCount; ++i) {
        const tSiNitTransportStream &stream = record->transportStreams[i];
        DescAppendLine(text, 1, u"Transport stream: %d (0x%.4x)", stream.transportStreamId,
                       stream.transportStreamId);
        DescAppendLine(text, 2, u"transport_stream_id: %d (0x%.4x)", stream.transportStreamId,
                       stream.transportStreamId);
        DescAppendLine(text, 2, u"original_network_id: %d (0x%.4x)", stream.originalNetworkId,
                       stream.originalNetworkId);
        DescAppendLine(text, 2, u"reserved_future_use: %d", stream.descriptorsWord >> 12);
        DescAppendLine(text, 2, u"transport_descriptors_length: %d", SiLength12(stream.descriptorsWord));
        DescRenderLoop(stream.descriptors, stream.descriptorCount, text.lines, text.levels, text.count, 2);
    }
    DescAppendLine(text, 0, u"CRC_32: 0x%x", record->crc32);
}

// Clears what the record owns, not the record itself; descriptorsWord, loopWord and crc32 keep
// their values.
void FreeNetworkTable(tSiNit *record)
{
    if (!record)
        return;
    SiFreeEntries(record->transportStreams, record->transportStreamCount);
    SiFreeDescArray(record->descriptors, record->descriptorCount);
    SiTableLinesRelease(record->lines);
}

// Works on `to` alone: its pointers and counts must already hold the source's values on entry, and
// the helpers replace them with copies.
bool CopyNetworkTable(tSiNit &to, const tSiNit &)
{
    // Kept in a variable so that both copies run whatever either returns. A skipped one would
    // leave `to` sharing an array with the source, and releasing both would free it twice.
    const bool descriptors = SiCopyDescLoop(to.descriptors, to.descriptorCount);
    return SiCopyEntries(to.transportStreams, to.transportStreamCount) && descriptors;
}

} // namespace

tSiNit SiNitParse(const uint8_t *section, uint32_t length, uint8_t *status)
{
    return ParseNetworkTable(section, length, false, status);
}

tSiBat SiBatParse(const uint8_t *section, uint32_t length, uint8_t *status)
{
    return ParseNetworkTable(section, length, true, status);
}

tSiSdt SiSdtParse(const uint8_t *section, uint32_t length, uint8_t *status)
{
    tSiSectionView view;
    if (!SiSectionViewOpen(section, length, kSdtMinimumLength, &view) ||
        (view.bytes[0] != 0x42 && view.bytes[0] != 0x46)) {
        SiSetStatus(status, SI_PARSE_REFUSED);
        return tSiSdt{};
    }
    tSiSdt record{};
    SiReadSectionHeader(view.bytes, view.size, &record.header);
    record.originalNetworkId = SiViewU16(view, 8);
    record.reservedFutureUse = SiViewU8(view, 10);
    const uint32_t crcOffset = SiViewHeldLength(view) - 1;
    record.crc32 = SiViewU32(view, crcOffset);
    SiSetStatus(status, SI_PARSE_OK);

    // The service loop runs from offset 11 to the CRC_32; an entry is taken while its five fixed
    // bytes lie before the CRC_32, and its descriptors are cut there.
    const uint32_t loopStart = 11;
    uint32_t count = 0;
    // With section_length 27 the CRC_32 begins at 26. Services with 0 and 5 descriptor bytes put
    // `at` at 11, 16 and 26, where 26 + 5 no longer fits, so count is 2.
    for (uint32_t at = loopStart; at + 5 <= crcOffset; at += 5 + SiLength12(SiViewU16(view, at + 3)))
        ++count;
    if (count == 0)
        return record;
    record.services = static_cast<tSiSdtService *>(SiCalloc(count, sizeof(tSiSdtService)));
    if (!record.services) {
        SiSetStatus(status, SI_PARSE_NO_MEMORY);
        return record;
    }
    bool whole = true;
    uint32_t at = loopStart;
    for (uint32_t i = 0; i < count; ++i) {
        tSiSdtService &service = record.services[i];
        service.serviceId = SiViewU16(view, at);
        service.flags = SiViewU8(view, at + 2);
        service.statusWord = SiViewU16(view, at + 3);
        const uint32_t loopLengthOfService = SiLength12(service.statusWord);
        whole = SiViewSplitLoop(view, at + 5, loopLengthOfService, crcOffset, &service.descriptors,
                                &service.descriptorCount) &&
                whole;
        at += 5 + loopLengthOfService;
    }
    record.serviceCount = static_cast<uint16_t>(count);
    SiSetStatus(status, whole ? SI_PARSE_OK : SI_PARSE_NO_MEMORY);
    return record;
}

void SiNitRender(tSiNit *record)
{
    RenderNetworkTable(record, u"network_id: %d (0x%.4x)", u"network_descriptors_length: %d");
}

void SiBatRender(tSiBat *record)
{
    RenderNetworkTable(record, u"bouquet_id: %d (0x%.4x)", u"bouquet_descriptors_length: %d");
}

void SiSdtRender(tSiSdt *record)
{
    if (!record)
        return;
    SiTableLinesRelease(record->lines);
    tTextLines &text = record->lines.text;
    const tSiSectionHeader &header = record->header;
    SiAppendSectionHeader(header, text.lines, text.levels, text.count);
    DescAppendLine(text, 0, u"transport_stream_id: %d (0x%.4x)", header.tableIdExtension,
                   header.tableIdExtension);
    SiAppendVersionLines(header, text);
    DescAppendLine(text, 0, u"original_network_id: %d (0x%.4x)", record->originalNetworkId,
                   record->originalNetworkId);
    DescAppendLine(text, 0, u"reserved_future_use: %d", record->reservedFutureUse);
    DescAppendLine(text, 0, u"Services: %d", record->serviceCount);
    for (uint16_t i = 0; record->services && i < record->serviceCount; ++i) {
        const tSiSdtService &service = record->services[i];
        // For a statusWord of 0x8012 the lines below show running_status 4, free_CA_mode 0 and a
        // loop length of 18.
        const uint16_t runningStatus = service.statusWord >> 13;
        DescAppendLine(text, 1, u"Service: %d (0x%.4x)", service.serviceId, service.serviceId);
        DescAppendLine(text, 2, u"service_id: %d (0x%.4x)", service.serviceId, service.serviceId);
        // flags 0xFD prints as 63 here, then 0 and 1 for the two EIT flags.
        DescAppendLine(text, 2, u"reserved_future_use: %d", service.flags >> 2);
        DescAppendLine(text, 2, u"EIT_schedule_flag: %d", (service.flags >> 1) & 1);
        DescAppendLine(text, 2, u"EIT_present_following_flag: %d", service.flags & 1);
        DescAppendLine(text, 2, u"running_status: %d (%s)", runningStatus,
                       SiRunningStatusName(static_cast<uint8_t>(runningStatus)));
        DescAppendLine(text, 2, u"free_CA_mode: %d", (service.statusWord >> 12) & 1);
        DescAppendLine(text, 2, u"descriptors_loop_length: %d", SiLength12(service.statusWord));
        DescRenderLoop(service.descriptors, service.descriptorCount, text.lines, text.levels, text.count, 2);
    }
    DescAppendLine(text, 0, u"CRC_32: 0x%x", record->crc32);
}

void SiNitFree(tSiNit *record)
{
    FreeNetworkTable(record);
}

void SiBatFree(tSiBat *record)
{
    FreeNetworkTable(record);
}

void SiSdtFree(tSiSdt *record)
{
    if (!record)
        return;
    // An SDT has no descriptor loop at section level, so the services and the lines are all there
    // is to release.
    SiFreeEntries(record->services, record->serviceCount);
    SiTableLinesRelease(record->lines);
}

uint32_t SiNitCopy(tSiSectionArray<tSiNit> *destination, const tSiSectionArray<tSiNit> *source)
{
    return SiCopySectionArray(destination, source, CopyNetworkTable);
}

uint32_t SiBatCopy(tSiSectionArray<tSiBat> *destination, const tSiSectionArray<tSiBat> *source)
{
    return SiCopySectionArray(destination, source, CopyNetworkTable);
}

uint32_t SiSdtCopy(tSiSectionArray<tSiSdt> *destination, const tSiSectionArray<tSiSdt> *source)
{
    return SiCopySectionArray(destination, source, [](tSiSdt &to, const tSiSdt &) {
        return SiCopyEntries(to.services, to.serviceCount);
    });
}
