/*
 * Turns RST, ST, DIT and SIT sections into records, renders those records as indented text lines,
 * and releases and copies them. Each parser takes a bounded view of the section, refuses a wrong
 * table_id or too short a section, and returns the record by value together with the heap arrays
 * it points to, which the matching release frees later. Rendering works from the record alone and
 * keeps its lines inside it. The three short tables share one header helper, while the SIT goes
 * through the full section header, two levels of descriptor loops and a CRC_32.
 */
#include "tables/rst_st_dit_sit.h"

#include "sys/si_memory.h"

#include <cstddef>

// The release by table_id reads table_id and section_length where tSiSectionHeader has them.
static_assert(offsetof(tSiRst, syntaxWord) == offsetof(tSiSectionHeader, syntaxWord), "RST word");
static_assert(offsetof(tSiSt, syntaxWord) == offsetof(tSiSectionHeader, syntaxWord), "ST word");
static_assert(offsetof(tSiDit, syntaxWord) == offsetof(tSiSectionHeader, syntaxWord), "DIT word");

namespace {

const uint8_t kRstTableId = 0x71;
const uint8_t kStTableId = 0x72;
const uint8_t kDitTableId = 0x7E;
const uint8_t kSitTableId = 0x7F;

const uint32_t kShortHeaderBytes = 3;
const uint32_t kRstEntryBytes = 9;
const uint32_t kDitBytes = 4;
const uint32_t kSitFixedBytes = 10;
// The smallest SIT: 3 + 11 = 14 bytes, which is the 10 fixed bytes and the CRC_32, with both loops
// empty. It also keeps section_length - 1 from falling below the end of the fixed part.
const uint16_t kSitMinimumLength = 11;
const uint32_t kSitServiceFixedBytes = 4;
const uint32_t kHexRowBytes = 8;

// Gives 0 for a null or empty section. None of the four table_ids is 0, so such input fails the
// table_id test without a read.
uint8_t FirstByte(const uint8_t *section, uint32_t collected)
{
    return section && collected ? section[0] : 0;
}

template <typename... Args>
void Line(tSiTableLines &lines, uint16_t level, const char16_t *format, const Args &...args)
{
    DescAppendLine(lines.text, level, format, args...);
}

// Borrows a temporary long-form header holding just the two fields a short section has, so these
// tables go through the same header renderer as the SIT.
void ShortHeader(tSiTableLines &lines, uint8_t tableId, uint16_t syntaxWord)
{
    tSiSectionHeader header{};
    header.tableId = tableId;
    header.syntaxWord = syntaxWord;
    SiAppendSectionHeader(header, lines.text.lines, lines.text.levels, lines.text.count);
}

} // namespace

tSiRst SiRstParse(const uint8_t *section, uint32_t collected, uint8_t *status)
{
    tSiRst record{};
    // Set before any check, so a refused record still names its table while its syntaxWord, and
    // with it section_length, stays 0.
    record.tableId = kRstTableId;
    // Refusal is stored first, so the early return below needs no status of its own; success
    // overwrites it at the end.
    SiSetStatus(status, SI_PARSE_REFUSED);
    const tSiSectionView view = SiSectionViewOf(section, collected);
    if (FirstByte(section, collected) != kRstTableId || view.size < kShortHeaderBytes)
        return record;
    record.syntaxWord = SiViewU16(view, 1);

    // Whole 9-byte entries inside the bytes that are there; a shorter remainder is ignored.
    const uint32_t count = (view.size - kShortHeaderBytes) / kRstEntryBytes;
    // A section_length of 20 gives a view of 23 bytes and (23 - 3) / 9 = 2 entries, with 2 bytes
    // left over. A 12-bit section_length allows at most 455 entries, so the count fits 16 bits.
    uint8_t result = SI_PARSE_OK;
    record.entries = static_cast<tSiRstEntry *>(SiCalloc(count, sizeof(tSiRstEntry)));
    // A null array counts as failure only when entries were expected. entryCount then stays 0, so
    // the loop below does not touch the missing array.
    if (count && !record.entries)
        result = SI_PARSE_NO_MEMORY;
    else
        record.entryCount = static_cast<uint16_t>(count);
    for (uint16_t i = 0; i < record.entryCount; ++i) {
        const uint32_t at = kShortHeaderBytes + i * kRstEntryBytes;
        tSiRstEntry &entry = record.entries[i];
        entry.transportStreamId = SiViewU16(view, at);
        entry.originalNetworkId = SiViewU16(view, at + 2);
        entry.serviceId = SiViewU16(view, at + 4);
        entry.eventId = SiViewU16(view, at + 6);
        entry.statusByte = SiViewU8(view, at + 8);
    }
    SiSetStatus(status, result);
    return record;
}

tSiSt SiStParse(const uint8_t *section, uint32_t collected, uint8_t *status)
{
    tSiSt record{};
    record.tableId = kStTableId;
    SiSetStatus(status, SI_PARSE_REFUSED);
    const tSiSectionView view = SiSectionViewOf(section, collected);
    if (FirstByte(section, collected) != kStTableId || view.size < kShortHeaderBytes)
        return record;
    record.syntaxWord = SiViewU16(view, 1);
    // What follows the header as far as it was collected, which can be less than section_length
    // says; at most 4095 bytes, so it fits dataLength.
    const uint32_t length = view.size - kShortHeaderBytes;
    uint8_t result = SI_PARSE_OK;
    // An empty stuffing section is a success with null data and dataLength 0, and nothing is
    // allocated for it.
    if (length) {
        record.data = static_cast<uint8_t *>(SiAlloc(length));
        if (record.data) {
            SiMemCopy(record.data, view.bytes + kShortHeaderBytes, length);
            // Set only once the bytes are in place, so a failed allocation leaves length 0 beside
            // the null pointer.
            record.dataLength = static_cast<uint16_t>(length);
        } else {
            result = SI_PARSE_NO_MEMORY;
        }
    }
    SiSetStatus(status, result);
    return record;
}

tSiDit SiDitParse(const uint8_t *section, uint32_t collected, uint8_t *status)
{
    tSiDit record{};
    record.tableId = kDitTableId;
    SiSetStatus(status, SI_PARSE_REFUSED);
    const tSiSectionView view = SiSectionViewOf(section, collected);
    // The view ends at section_length + 3, so a section_length of 0 is refused here even when more
    // bytes were collected.
    if (FirstByte(section, collected) != kDitTableId || !SiViewHas(view, 0, kDitBytes))
        return record;
    record.syntaxWord = SiViewU16(view, 1);
    record.flagByte = SiViewU8(view, 3);
    SiSetStatus(status, SI_PARSE_OK);
    return record;
}

tSiSit SiSitParse(const uint8_t *section, uint32_t collected, uint8_t *status)
{
    tSiSit record{};
    record.header.tableId = kSitTableId;
    SiSetStatus(status, SI_PARSE_REFUSED);
    const tSiSectionView view = SiSectionViewOf(section, collected);
    // section_length is tested as declared, but only the 10 fixed bytes must have been collected.
    // A SIT cut off after them is still parsed, with its loops shortened.
    if (FirstByte(section, collected) != kSitTableId || view.sectionLength < kSitMinimumLength ||
        !SiViewHas(view, 0, kSitFixedBytes))
        return record;
    SiReadSectionHeader(section, view.size, &record.header);
    record.infoWord = SiViewU16(view, 8);

    uint8_t result = SI_PARSE_OK;
    // No loop reaches the CRC_32 at L - 1, nor past the bytes collected.
    const uint32_t crcOffset = view.sectionLength - 1u;
    const uint32_t loopEnd = crcOffset < view.size ? crcOffset : view.size;
    const uint32_t infoLength = record.infoWord & 0x0FFF;
    // Running out of memory here is only noted in result; the services are still read, so the
    // caller may get a partly filled record with SI_PARSE_NO_MEMORY.
    if (!SiViewSplitLoop(view, kSitFixedBytes, infoLength, crcOffset, &record.descriptors,
                         &record.descriptorCount))
        result = SI_PARSE_NO_MEMORY;

    // Uses the declared length, not the cut one. A transmission loop that claims to pass loopEnd
    // therefore puts first beyond it, and no services are counted.
    const uint32_t first = kSitFixedBytes + infoLength;
    uint32_t count = 0;
    // Counts the services by hopping over their loops. With L = 30 and infoLength 5, loopEnd is 29
    // and first is 15; two services with 3 loop bytes each start at 15 and 22, and the walk stops
    // at 29. A service counts as soon as its 4 fixed bytes fit.
    for (uint32_t at = first; at + kSitServiceFixedBytes <= loopEnd;
         at += kSitServiceFixedBytes + (SiViewU16(view, at + 2) & 0x0FFF))
        ++count;
    record.services = static_cast<tSiSitService *>(SiCalloc(count, sizeof(tSiSitService)));
    if (count && !record.services)
        result = SI_PARSE_NO_MEMORY;
    else
        record.serviceCount = static_cast<uint16_t>(count);

    // The second walk must advance exactly as the counting walk did, or it would read services at
    // offsets that were never checked.
    uint32_t at = first;
    for (uint16_t i = 0; i < record.serviceCount; ++i) {
        tSiSitService &service = record.services[i];
        service.serviceId = SiViewU16(view, at);
        service.statusWord = SiViewU16(view, at + 2);
        const uint32_t loopLength = service.statusWord & 0x0FFF;
        // The last service's loop may claim more than is left; its descriptors are cut at the
        // CRC_32 or the end of the view, while statusWord keeps the declared length.
        if (!SiViewSplitLoop(view, at + kSitServiceFixedBytes, loopLength, crcOffset, &service.descriptors,
                             &service.descriptorCount))
            result = SI_PARSE_NO_MEMORY;
        at += kSitServiceFixedBytes + loopLength;
    }
    // Stored for display only; it is not compared with a computed value and does not affect the
    // status.
    record.crc32 = SiViewU32(view, crcOffset);
    SiSetStatus(status, result);
    return record;
}

void SiRstRender(tSiRst *record)
{
    if (!record)
        return;
    tSiTableLines &lines = record->lines;
    // Done before anything is appended, so rendering the same record twice replaces the text
    // instead of adding to it.
    SiTableLinesRelease(lines);
    ShortHeader(lines, record->tableId, record->syntaxWord);
    Line(lines, 0, u"Events: %d", record->entryCount);
    for (uint16_t i = 0; record->entries && i < record->entryCount; ++i) {
        const tSiRstEntry &entry = record->entries[i];
        Line(lines, 1, u"transport_stream_id: %d (0x%.4x)", entry.transportStreamId, entry.transportStreamId);
        Line(lines, 2, u"original_network_id: %d (0x%.4x)", entry.originalNetworkId, entry.originalNetworkId);
        Line(lines, 2, u"service_id: %d (0x%.4x)", entry.serviceId, entry.serviceId);
        Line(lines, 2, u"event_id: %d (0x%.4x)", entry.eventId, entry.eventId);
        // A statusByte of 0xFC gives 31 here and running_status 4 below.
        Line(lines, 2, u"reserved_future_use: %d", entry.statusByte >> 3);
        const uint8_t runningStatus = entry.statusByte & 7;
        Line(lines, 2, u"running_status: %d (%s)", runningStatus, SiRunningStatusName(runningStatus));
    }
}

void SiStRender(tSiSt *record)
{
    if (!record)
        return;
    tSiTableLines &lines = record->lines;
    SiTableLinesRelease(lines);
    ShortHeader(lines, record->tableId, record->syntaxWord);
    Line(lines, 0, u"Stuffing: ");
    // One line for each 8 data bytes: 20 bytes give rows of 8, 8 and 4. The 32-bit row cannot wrap
    // when compared with the 16-bit dataLength.
    for (uint32_t row = 0; record->data && row < record->dataLength; row += kHexRowBytes) {
        // Each byte prints as five characters, such as "0x0a ", so a full row needs 40 and the
        // terminator.
        char16_t text[kHexRowBytes * 5 + 1];
        uint32_t used = 0;
        // The buffer size is passed in bytes and the result is taken as bytes, hence the factors
        // of 2 between them and used, which counts 16-bit characters.
        for (uint32_t i = row; i < record->dataLength && i < row + kHexRowBytes; ++i)
            used += WPrintf(text + used, sizeof text - used * 2, u"0x%.2x ", record->data[i]) / 2;
        text[used] = 0;
        Line(lines, 1, u"%ls", text);
    }
}

void SiDitRender(tSiDit *record)
{
    if (!record)
        return;
    tSiTableLines &lines = record->lines;
    SiTableLinesRelease(lines);
    ShortHeader(lines, record->tableId, record->syntaxWord);
    Line(lines, 0, u"transition_flag: %d", record->flagByte >> 7);
    Line(lines, 0, u"reserved_future_use: %d", record->flagByte & 0x7F);
}

void SiSitRender(tSiSit *record)
{
    if (!record)
        return;
    tSiTableLines &lines = record->lines;
    SiTableLinesRelease(lines);
    const tSiSectionHeader &header = record->header;
    SiAppendSectionHeader(header, lines.text.lines, lines.text.levels, lines.text.count);
    Line(lines, 0, u"DVB_reserved_future_use: %d", header.tableIdExtension);
    Line(lines, 0, u"ISO_reserved2: %d", header.versionByte >> 6);
    Line(lines, 0, u"version_number: %d", SiVersionNumber(header));
    Line(lines, 0, u"current_next_indicator: %d", header.versionByte & 1);
    Line(lines, 0, u"section_number: %d", header.sectionNumber);
    Line(lines, 0, u"last_section_number: %d", header.lastSectionNumber);
    Line(lines, 0, u"DVB_reserved_for_future_use: %d", record->infoWord >> 12);
    Line(lines, 0, u"transmission_info_loop_length: %d", record->infoWord & 0x0FFF);
    // Transmission descriptors are rendered at level 0; those of a service use level 2, beside the
    // service's own fields.
    DescRenderLoop(record->descriptors, record->descriptorCount, lines.text.lines, lines.text.levels,
                   lines.text.count, 0);
    Line(lines, 0, u"Services: %d", record->serviceCount);
    for (uint16_t i = 0; record->services && i < record->serviceCount; ++i) {
        const tSiSitService &service = record->services[i];
        Line(lines, 1, u"Service: %d (0x%.4x)", service.serviceId, service.serviceId);
        Line(lines, 2, u"service_id: %d (0x%.4x)", service.serviceId, service.serviceId);
        Line(lines, 2, u"DVB_reserved_future_use: %d", service.statusWord >> 15);
        // A statusWord of 0xC005 splits into reserved bit 1, running_status 4 and
        // service_loop_length 5.
        const uint8_t runningStatus = (service.statusWord >> 12) & 7;
        Line(lines, 2, u"running_status: %d (%s)", runningStatus, SiRunningStatusName(runningStatus));
        Line(lines, 2, u"service_loop_length: %d", service.statusWord & 0x0FFF);
        DescRenderLoop(service.descriptors, service.descriptorCount, lines.text.lines, lines.text.levels,
                       lines.text.count, 2);
    }
    Line(lines, 0, u"CRC_32: 0x%x", record->crc32);
}

void SiRstFree(tSiRst *record)
{
    if (!record)
        return;
    SiFree(record->entries);
    record->entries = nullptr;
    record->entryCount = 0;
    SiTableLinesRelease(record->lines);
}

void SiStFree(tSiSt *record)
{
    if (!record)
        return;
    SiFree(record->data);
    record->data = nullptr;
    record->dataLength = 0;
    SiTableLinesRelease(record->lines);
}

void SiDitFree(tSiDit *record)
{
    if (record)
        SiTableLinesRelease(record->lines);
}

void SiSitFree(tSiSit *record)
{
    if (!record)
        return;
    // Takes the count along with the array because each service owns a descriptor array of its
    // own.
    SiFreeEntries(record->services, record->serviceCount);
    SiFreeDescArray(record->descriptors, record->descriptorCount);
    SiTableLinesRelease(record->lines);
}

uint32_t SiRstCopy(tSiTableHolder<tSiRst> *destination, const tSiTableHolder<tSiRst> *source)
{
    if (!destination || !source)
        return SI_COPY_NULL_ARGUMENT;
    *destination = *source;
    // The assignment has copied the source's pointers over whatever the destination held, so the
    // destination should come in empty. The lines are dropped and the entries duplicated;
    // otherwise both records would release the same memory.
    tSiRst &record = destination->record;
    record.lines = tSiTableLines{};
    return SiCopyPlainEntries(record.entries, record.entryCount) ? SI_COPY_OK : SI_COPY_NO_MEMORY;
}

uint32_t SiStCopy(tSiTableHolder<tSiSt> *destination, const tSiTableHolder<tSiSt> *source)
{
    if (!destination || !source)
        return SI_COPY_NULL_ARGUMENT;
    *destination = *source;
    tSiSt &record = destination->record;
    record.lines = tSiTableLines{};
    return SiCopyPlainEntries(record.data, record.dataLength) ? SI_COPY_OK : SI_COPY_NO_MEMORY;
}

uint32_t SiDitCopy(tSiTableHolder<tSiDit> *destination, const tSiTableHolder<tSiDit> *source)
{
    if (!destination || !source)
        return SI_COPY_NULL_ARGUMENT;
    *destination = *source;
    // The lines are the only thing a DIT record points to, so clearing them completes the copy and
    // no allocation can fail.
    destination->record.lines = tSiTableLines{};
    return SI_COPY_OK;
}

uint32_t SiSitCopy(tSiSectionArray<tSiSit> *destination, const tSiSectionArray<tSiSit> *source)
{
    return SiCopySectionArray(destination, source, [](tSiSit &to, const tSiSit &) {
        // Both copies must run even if one fails. Testing the descriptor result first in the &&
        // would skip the services and leave the destination pointing at the source's array.
        const bool descriptors = SiCopyDescLoop(to.descriptors, to.descriptorCount);
        return SiCopyEntries(to.services, to.serviceCount) && descriptors;
    });
}
