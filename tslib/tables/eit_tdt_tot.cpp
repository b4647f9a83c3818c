/*
 * Parses EIT, TDT and TOT sections into records, renders the records as text lines, and frees or
 * copies what they own. Each parser reports SI_PARSE_REFUSED first and replaces that only after
 * its checks, so an early return leaves a record that carries little more than a table_id. Fields
 * are kept as packed words and taken apart by shifts when rendered. A render first releases the
 * lines of the previous one, so it can be repeated. The TDT and TOT copies start without lines and
 * have to be rendered themselves.
 */
#include "tables/eit_tdt_tot.h"

#include "text/dvbfield.h"
#include "sys/si_memory.h"

namespace {

const uint8_t kEitPresentActual = 0x4E;
const uint8_t kTdtTableId = 0x70;
const uint8_t kTotTableId = 0x73;

// Bytes before the event loop, and the smallest section_length: those bytes after the length
// field plus the CRC_32.
const uint32_t kEitFixedBytes = 14;
const uint16_t kEitMinimumLength = 15;
// event_id 2, start_time 5, duration 3 and the status word 2 bytes.
const uint32_t kEitEventFixedBytes = 12;
// Three bytes up to the end of the length field plus the 5-byte UTC_time; a TOT begins with the
// same eight.
const uint32_t kTdtBytes = 8;
// A TDT has no CRC_32, so this is just 8 - 3.
const uint16_t kTdtMinimumLength = 5;
const uint32_t kTotFixedBytes = 10;
const uint16_t kTotMinimumLength = 11;

uint8_t FirstByte(const uint8_t *section, uint32_t collected)
{
    // A null or empty section reads as 0, which is neither the TDT's nor the TOT's table_id.
    return section && collected ? section[0] : 0;
}

// A refused short-form record: its own table_id, section_length 0.
tSiTimeHead EmptyTimeHead(uint8_t tableId)
{
    // The table_id goes to the top byte, where RenderTimeHead looks for it; 0x70 gives
    // 0x7000000000000000.
    tSiTimeHead head = {tableId, static_cast<uint64_t>(tableId) << 56};
    return head;
}

// The level is the depth in the output: 0 for section fields, 1 for an event, 2 for its fields.
template <typename... Args>
void Line(tSiTableLines &lines, uint16_t level, const char16_t *format, const Args &...args)
{
    DescAppendLine(lines.text, level, format, args...);
}

// The six lines a TDT and a TOT begin with, from the head.
void RenderTimeHead(const tSiTimeHead &time, tSiTableLines &lines)
{
    // The section's first eight bytes, first byte on top: table_id in bits 63-56, flags in 55-52,
    // section_length in 51-40, UTC_time in 39-0. Bytes 70 70 05 give table_id 0x70, syntax
    // indicator 0, reserved_future_use 1, reserved 3 and length 5.
    const uint64_t head = time.head;
    const uint32_t tableId = static_cast<uint32_t>(head >> 56);
    Line(lines, 0, u"table_id: %u (0x%.2x)", tableId, tableId);
    Line(lines, 0, u"section_syntax_indicator: %u", static_cast<uint32_t>(head >> 55) & 1);
    Line(lines, 0, u"reserved_future_use: %u", static_cast<uint32_t>(head >> 54) & 1);
    Line(lines, 0, u"reserved: %u", static_cast<uint32_t>(head >> 52) & 3);
    Line(lines, 0, u"section_length: %u", static_cast<uint32_t>(head >> 40) & 0x0FFF);
    // The text is a heap block owned here, so it is freed once its line has been made.
    char16_t *utc = DvbUtcText(head & 0xFFFFFFFFFFull);
    Line(lines, 0, u"UTC_time: %s", utc);
    SiFree(utc);
}

} // namespace

tSiEit SiEitParse(const uint8_t *section, uint32_t collected, uint8_t *status)
{
    tSiEit record{};
    SiSetStatus(status, SI_PARSE_REFUSED);
    const uint8_t tableId = FirstByte(section, collected);
    // Even a refused record names an EIT table: the section's own table_id if it is one, else
    // kEitPresentActual.
    record.header.tableId = SiEitTableId(tableId) ? tableId : kEitPresentActual;
    if (!SiEitTableId(tableId) || collected < kEitFixedBytes)
        return record;
    const tSiSectionView view = SiSectionViewOf(section, collected);
    const uint32_t length = view.sectionLength;
    // The length counts from after the first 3 bytes, so a whole section has length + 3 bytes; one
    // extra byte is tolerated. A length of 15 accepts 18 or 19 collected bytes.
    if ((collected != length + 3 && collected != length + 4) || length < kEitMinimumLength)
        return record;

    SiReadSectionHeader(section, view.size, &record.header);
    record.transportStreamId = SiViewU16(view, 8);
    record.originalNetworkId = SiViewU16(view, 10);
    record.segmentLastSectionNumber = SiViewU8(view, 12);
    record.lastTableId = SiViewU8(view, 13);

    // The loop runs from offset 14 to the CRC_32 at L - 1.
    const uint32_t crcOffset = length - 1;
    // Cannot wrap below zero: the length is at least 15, so crcOffset is at least 14.
    const uint32_t loopBytes = crcOffset - kEitFixedBytes;
    uint32_t count = 0;
    // Counts first, so that the array is allocated once. An event counts when its 12 fixed bytes
    // fit before the CRC_32, even if its descriptor length points past it; a shorter tail is
    // ignored. With 40 loop bytes and descriptor lengths 10 and 6, the positions are 0, 22 and 40,
    // which makes two events.
    for (uint32_t position = 0; position + kEitEventFixedBytes <= loopBytes;
         position += kEitEventFixedBytes + (SiViewU16(view, kEitFixedBytes + position + 10) & 0x0FFF))
        ++count;

    uint8_t result = SI_PARSE_OK;
    record.events = static_cast<tSiEitEvent *>(SiCalloc(count, sizeof(tSiEitEvent)));
    // With no events SiCalloc returns null by design, so null is a failure only when count is
    // nonzero.
    if (count && !record.events)
        result = SI_PARSE_NO_MEMORY;
    else
        record.eventCount = static_cast<uint16_t>(count);

    uint32_t position = 0;
    // After a failed allocation eventCount is still 0, so this loop is skipped and the CRC_32 is
    // read all the same.
    for (uint16_t i = 0; i < record.eventCount; ++i) {
        const uint32_t at = kEitFixedBytes + position;
        tSiEitEvent &event = record.events[i];
        event.eventId = SiViewU16(view, at);
        // Both times in one number: start_time in the upper 40 bits, duration in the lower 24.
        event.timeField = SiViewNumber(view, at + 2, 8);
        event.statusWord = SiViewU16(view, at + 10);
        const uint32_t loopLength = event.statusWord & 0x0FFF;
        // A failure here is only noted: the remaining events are still read, and the status ends
        // as SI_PARSE_NO_MEMORY.
        if (!SiViewSplitLoop(view, at + kEitEventFixedBytes, loopLength, crcOffset, &event.descriptors,
                             &event.descriptorCount))
            result = SI_PARSE_NO_MEMORY;
        // Has to advance exactly as the counting loop does, or the entries would no longer match
        // the events counted.
        position += kEitEventFixedBytes + loopLength;
    }
    record.crc32 = SiViewU32(view, crcOffset);
    SiSetStatus(status, result);
    return record;
}

tSiTdt SiTdtParse(const uint8_t *section, uint32_t collected, uint8_t *status)
{
    tSiTdt record{};
    record.time = EmptyTimeHead(kTdtTableId);
    SiSetStatus(status, SI_PARSE_REFUSED);
    const tSiSectionView view = SiSectionViewOf(section, collected);
    // Unlike the EIT, this asks only for enough bytes, not for an exact collected size.
    if (FirstByte(section, collected) != kTdtTableId || view.sectionLength < kTdtMinimumLength ||
        !SiViewHas(view, 0, kTdtBytes))
        return record;
    record.time.head = SiViewNumber(view, 0, kTdtBytes);
    SiSetStatus(status, SI_PARSE_OK);
    return record;
}

tSiTot SiTotParse(const uint8_t *section, uint32_t collected, uint8_t *status)
{
    tSiTot record{};
    record.time = EmptyTimeHead(kTotTableId);
    SiSetStatus(status, SI_PARSE_REFUSED);
    const tSiSectionView view = SiSectionViewOf(section, collected);
    // The ten fixed bytes are enough to accept a TOT, so a section cut off after them still yields
    // its time and loop word with SI_PARSE_OK.
    if (FirstByte(section, collected) != kTotTableId || view.sectionLength < kTotMinimumLength ||
        !SiViewHas(view, 0, kTotFixedBytes))
        return record;
    record.time.head = SiViewNumber(view, 0, kTdtBytes);
    record.loopWord = SiViewU16(view, kTdtBytes);

    uint8_t result = SI_PARSE_OK;
    // Only a wholly collected section has its descriptors and CRC_32 read.
    const uint32_t length = view.sectionLength;
    if (length + 3 <= collected) {
        // The minimum length of 11 puts this at 10 or later, never before the start of the
        // descriptor loop.
        const uint32_t crcOffset = length - 1;
        if (!SiViewSplitLoop(view, kTotFixedBytes, record.loopWord & 0x0FFF, crcOffset, &record.descriptors,
                             &record.descriptorCount))
            result = SI_PARSE_NO_MEMORY;
        record.crc32 = SiViewU32(view, crcOffset);
    }
    SiSetStatus(status, result);
    return record;
}

void SiEitRender(tSiEit *record)
{
    if (!record)
        return;
    tSiTableLines &lines = record->lines;
    // Without this a second render would append to the lines of the first.
    SiTableLinesRelease(lines);
    const tSiSectionHeader &header = record->header;
    SiAppendSectionHeader(header, lines.text.lines, lines.text.levels, lines.text.count);
    // In an EIT the header's table_id_extension carries the service_id.
    Line(lines, 0, u"service_id: %d (0x%.4x)", header.tableIdExtension, header.tableIdExtension);
    Line(lines, 0, u"reserved: %d", header.versionByte >> 6);
    Line(lines, 0, u"version_number: %d", SiVersionNumber(header));
    Line(lines, 0, u"current_next_indicator: %d", header.versionByte & 1);
    Line(lines, 0, u"section_number: %d", header.sectionNumber);
    Line(lines, 0, u"last_section_number: %d", header.lastSectionNumber);
    Line(lines, 0, u"transport_stream_id: %d (0x%.4x)", record->transportStreamId, record->transportStreamId);
    Line(lines, 0, u"original_network_id: %d (0x%.4x)", record->originalNetworkId, record->originalNetworkId);
    Line(lines, 0, u"segment_last_section_number: %d", record->segmentLastSectionNumber);
    Line(lines, 0, u"last_table_id: %d (0x%.2x)", record->lastTableId, record->lastTableId);
    Line(lines, 0, u"Events: %d", record->eventCount);
    for (uint16_t i = 0; record->events && i < record->eventCount; ++i) {
        const tSiEitEvent &event = record->events[i];
        Line(lines, 1, u"Event: %d (0x%.4x)", event.eventId, event.eventId);
        Line(lines, 2, u"event_id: %d (0x%.4x)", event.eventId, event.eventId);
        // Undoes the packing of SiEitParse: the shift drops the 24 duration bits and leaves the 40
        // of start_time.
        char16_t *start = DvbUtcText(event.timeField >> 24);
        Line(lines, 2, u"start_time: %s ", start);
        SiFree(start);
        char16_t *duration = DvbBcdHmsText(static_cast<uint32_t>(event.timeField & 0xFFFFFF));
        Line(lines, 2, u"duration: %s", duration);
        SiFree(duration);
        // The top three bits, 0-7. A status word of 0x8123 gives running_status 4, free_CA_mode 0
        // and a loop length of 0x123 = 291.
        const uint8_t runningStatus = static_cast<uint8_t>(event.statusWord >> 13);
        Line(lines, 2, u"running_status: %d (%s)", runningStatus, SiRunningStatusName(runningStatus));
        Line(lines, 2, u"free_CA_mode: %d", (event.statusWord >> 12) & 1);
        Line(lines, 2, u"descriptors_loop_length: %d", event.statusWord & 0x0FFF);
        // Level 2 places the descriptors beside the event's own fields; the TOT passes 0, as its
        // descriptors belong to the section.
        DescRenderLoop(event.descriptors, event.descriptorCount, lines.text.lines, lines.text.levels,
                       lines.text.count, 2);
    }
    Line(lines, 0, u"CRC_32: 0x%x", record->crc32);
}

void SiTdtRender(tSiTdt *record)
{
    if (!record)
        return;
    SiTableLinesRelease(record->lines);
    RenderTimeHead(record->time, record->lines);
}

void SiTotRender(tSiTot *record)
{
    if (!record)
        return;
    tSiTableLines &lines = record->lines;
    SiTableLinesRelease(lines);
    RenderTimeHead(record->time, lines);
    // The upper four bits are reserved, the lower twelve the loop length.
    Line(lines, 0, u"reserved: %d", record->loopWord >> 12);
    Line(lines, 0, u"descriptors_loop_length: %d", record->loopWord & 0x0FFF);
    DescRenderLoop(record->descriptors, record->descriptorCount, lines.text.lines, lines.text.levels,
                   lines.text.count, 0);
    Line(lines, 0, u"CRC_32: 0x%x", record->crc32);
}

void SiEitFree(tSiEit *record)
{
    if (!record)
        return;
    // Releases what the record holds, not the record itself, which remains the caller's.
    SiTableLinesRelease(record->lines);
    SiFreeEntries(record->events, record->eventCount);
}

void SiTdtFree(tSiTdt *record)
{
    // The rendered lines are all a TDT record owns; its time is held by value.
    if (record)
        SiTableLinesRelease(record->lines);
}

void SiTotFree(tSiTot *record)
{
    if (!record)
        return;
    SiFreeDescArray(record->descriptors, record->descriptorCount);
    SiTableLinesRelease(record->lines);
}

uint32_t SiEitCopy(tSiSectionArray<tSiEit> *destination, const tSiSectionArray<tSiEit> *source)
{
    // The callback works from the target entry alone, so that entry must already carry the
    // source's events pointer and count when it is called.
    return SiCopySectionArray(destination, source, [](tSiEit &to, const tSiEit &) {
        return SiCopyEntries(to.events, to.eventCount);
    });
}

uint32_t SiTdtCopy(tSiTableHolder<tSiTdt> *destination, const tSiTableHolder<tSiTdt> *source)
{
    if (!destination || !source)
        return SI_COPY_NULL_ARGUMENT;
    *destination = *source;
    // After the assignment these are still the source's lines. They are dropped without being
    // freed, or both records would release the same text.
    destination->record.lines = tSiTableLines{};
    return SI_COPY_OK;
}

uint32_t SiTotCopy(tSiTableHolder<tSiTot> *destination, const tSiTableHolder<tSiTot> *source)
{
    if (!destination || !source)
        return SI_COPY_NULL_ARGUMENT;
    *destination = *source;
    tSiTot &record = destination->record;
    record.lines = tSiTableLines{};
    // The assignment left the source's descriptor pointer in the record; this call works on it in
    // place to give the copy descriptors of its own, so it has to come after the assignment.
    if (!SiCopyDescLoop(record.descriptors, record.descriptorCount))
        return SI_COPY_NO_MEMORY;
    return SI_COPY_OK;
}
