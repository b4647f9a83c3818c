// Parsed forms of the tree's table nodes, the program table with bitrates and shares, the service
// and network names, the rate block with the error group totals, and the searches over the parsed
// tables.
#include "engine/mpegcore_record.h"

#include "descriptors/service.h"
#include "text/dvbfield.h"
#include "engine/mpegcpu.h"
#include "sys/si_memory.h"
#include "tables/eit_tdt_tot.h"
#include "tables/nit_bat_sdt.h"
#include "tables/psi.h"
#include "tables/rst_st_dit_sit.h"
#include "text/wprintf.h"

#include <algorithm>
#include <cstring>

namespace {

// Long-form section bytes 0-7; byte 7 is last_section_number.
constexpr uint16_t kLongHeader = 8;

// Type-erased parser for one section: it writes one finished record into slot, which must have
// room for recordSize bytes, and reports failure through status.
typedef void (*tParseInto)(void *slot, const uint8_t *bytes, uint32_t length, uint8_t *status);
// Copies count records with their own loops into new Si heap records; SI_COPY_NO_MEMORY leaves
// the records that could not be copied whole without their loops.
typedef uint32_t (*tCopyRecords)(const void *records, uint32_t count, void **copy);

// Adapts a parser that returns its record by value to the untyped slot. The bytes are copied flat,
// so pointers to the record's loops move into the slot, which owns them from then on. Whatever the
// slot held before is overwritten without being released.
template <typename tRecord, tRecord (*Parse)(const uint8_t *, uint32_t, uint8_t *)>
void parseInto(void *slot, const uint8_t *bytes, uint32_t length, uint8_t *status)
{
    const tRecord record = Parse(bytes, length, status);
    std::memcpy(slot, &record, sizeof record);
}

template <typename tRecord>
using tSlotsCopy = uint32_t (*)(tSiSectionArray<tRecord> *, const tSiSectionArray<tRecord> *);
template <typename tRecord>
using tHolderCopy = uint32_t (*)(tSiTableHolder<tRecord> *, const tSiTableHolder<tRecord> *);

// Wraps the bare record array in temporary section arrays so that the typed Copy can run on it.
// The const_cast only fits the field type; Copy receives the source as const. The new array is
// handed out whatever the result, so the caller has to look at both.
template <typename tRecord, tSlotsCopy<tRecord> Copy>
uint32_t copySlots(const void *records, uint32_t count, void **copy)
{
    tSiSectionArray<tRecord> source{};
    source.count = count;
    source.records = static_cast<tRecord *>(const_cast<void *>(records));
    tSiSectionArray<tRecord> destination{};
    const uint32_t result = Copy(&destination, &source);
    *copy = destination.records;
    return result;
}

// A single-section table's record goes through its holder copy.
template <typename tRecord, tHolderCopy<tRecord> Copy>
uint32_t copySingle(const void *records, uint32_t, void **copy)
{
    // Allocated before the copy starts, so when this fails *copy keeps the caller's value;
    // MpegCopyParsed presets it to null and takes that as no memory.
    tRecord *record = static_cast<tRecord *>(SiCalloc(1, sizeof(tRecord)));
    if (!record)
        return SI_COPY_NO_MEMORY;
    tSiTableHolder<tRecord> source{};
    std::memcpy(&source.record, records, sizeof(tRecord));
    source.count = 1;
    source.present = 1;
    tSiTableHolder<tRecord> destination{};
    const uint32_t result = Copy(&destination, &source);
    // Moved into the heap record even when Copy reports a failure, because the partly copied
    // record may own loops that the caller has to release.
    std::memcpy(record, &destination.record, sizeof(tRecord));
    *copy = record;
    return result;
}

// The operations and the record size for one node type. recordSize is the stride between slots, so
// it has to match the record that parse writes and copy reads.
struct tTableKind
{
    tParseInto parse;
    tCopyRecords copy;
    uint32_t recordSize;
    bool slots; // multi-section: slots by section_number
};

// Binds the parser, copier and size to one record type at compile time, so the three cannot
// disagree.
template <typename tRecord, tRecord (*Parse)(const uint8_t *, uint32_t, uint8_t *), tSlotsCopy<tRecord> Copy>
constexpr tTableKind slotsKind()
{
    return {parseInto<tRecord, Parse>, copySlots<tRecord, Copy>, sizeof(tRecord), true};
}

template <typename tRecord, tRecord (*Parse)(const uint8_t *, uint32_t, uint8_t *), tHolderCopy<tRecord> Copy>
constexpr tTableKind singleKind()
{
    return {parseInto<tRecord, Parse>, copySingle<tRecord, Copy>, sizeof(tRecord), false};
}

// Maps a node's type to its record handling. Several types share one layout: 8 and 9 both parse as
// a NIT, 15 to 18 as an EIT. On false *kind is left unwritten, so the result must be tested before
// kind is used.
bool tableKind(uint32_t type, tTableKind *kind)
{
    switch (type) {
    case 2:
        *kind = slotsKind<tSiPat, SiPatParse, SiPatCopy>();
        return true;
    case 4:
        *kind = slotsKind<tSiCat, SiCatParse, SiCatCopy>();
        return true;
    case 6:
        *kind = slotsKind<tSiPmt, SiPmtParse, SiPmtCopy>();
        return true;
    case 41:
        *kind = slotsKind<tSiTsdt, SiTsdtParse, SiTsdtCopy>();
        return true;
    case 8:
    case 9:
        *kind = slotsKind<tSiNit, SiNitParse, SiNitCopy>();
        return true;
    case 11:
    case 12:
        *kind = slotsKind<tSiSdt, SiSdtParse, SiSdtCopy>();
        return true;
    case 13:
        *kind = slotsKind<tSiBat, SiBatParse, SiBatCopy>();
        return true;
    case 15:
    case 16:
    case 17:
    case 18:
        *kind = slotsKind<tSiEit, SiEitParse, SiEitCopy>();
        return true;
    case 39:
        *kind = slotsKind<tSiSit, SiSitParse, SiSitCopy>();
        return true;
    case 20:
        *kind = singleKind<tSiTdt, SiTdtParse, SiTdtCopy>();
        return true;
    case 21:
        *kind = singleKind<tSiTot, SiTotParse, SiTotCopy>();
        return true;
    case 23:
        *kind = singleKind<tSiRst, SiRstParse, SiRstCopy>();
        return true;
    case 24:
        *kind = singleKind<tSiSt, SiStParse, SiStCopy>();
        return true;
    case 37:
        *kind = singleKind<tSiDit, SiDitParse, SiDitCopy>();
        return true;
    default:
        return false;
    }
}

// Joins two 32-bit words with the low half first: words 1 and 1 give 0x100000001.
uint64_t read64(const uint8_t *bytes)
{
    return static_cast<uint64_t>(MpegRead32(bytes)) | static_cast<uint64_t>(MpegRead32(bytes + 4)) << 32;
}

// value rounded half up and clamped into [0, limit]; a divisor of 0 or below gives 0.
uint64_t scaled(double value, double factor, double divisor, uint64_t limit)
{
    // Written as a negated comparison so that a NaN divisor also gives 0.
    if (!(divisor > 0))
        return 0;
    // Adding 0.5 before the truncating cast rounds half up: 2 * 1000 / 3 is 666.67, becomes 667.17
    // and returns 667. A quotient below 0.5 stays under 1 here and returns 0, as does a negative
    // one.
    const double result = value * factor / divisor + 0.5;
    if (!(result >= 1))
        return 0;
    // Compared as double before the cast, because converting a double that does not fit the
    // integer type is undefined.
    if (result >= static_cast<double>(limit))
        return limit;
    return static_cast<uint64_t>(result);
}

// Bits per second: a transport packet has 188 bytes, and 188 * 8 bits * 1000 ms/s is 1504000. So
// 1000 packets in 2000 ms give 752000. A duration of 0 or below gives 0, and results beyond 32
// bits stay at UINT32_MAX.
uint32_t bitrateOf(uint64_t packets, int32_t milliseconds)
{
    return static_cast<uint32_t>(scaled(static_cast<double>(packets), 1504000.0, milliseconds, UINT32_MAX));
}

// Share in thousandths, rounded: 2 packets of 3 give 667. A total of 0 gives 0 rather than a
// division by zero.
uint16_t shareOf(uint64_t packets, uint64_t total)
{
    return static_cast<uint16_t>(
        scaled(static_cast<double>(packets), 1000.0, static_cast<double>(total), UINT16_MAX));
}

// ---- Error group totals ---------------------------------------------------------------------------

uint64_t classTotal(const tMpegErrorStats *stats, uint32_t first, uint32_t last)
{
    // Both ends of the class range are included. Without statistics the total is 0.
    if (!stats)
        return 0;
    uint64_t total = 0;
    for (uint32_t errorClass = first; errorClass <= last; ++errorClass) {
        // 36 shares the counter of 35; 1 has none.
        const int32_t counter = errorClass == 36 ? -1 : MpegErrorCounterOf(errorClass);
        // A negative counter index means there is nothing to add. Treating 36 this way keeps the
        // counter it shares with 35 from being added twice when the range covers both.
        if (counter >= 0)
            total += MpegErrorCounter(*stats, static_cast<uint32_t>(counter));
    }
    return total;
}

// ---- Program table ---------------------------------------------------------------------------------

tMpegProgram *programRecord(tMpegPrograms &programs, uint16_t number, bool create)
{
    // The records are kept in ascending program number without duplicates, so the scan stops at
    // the first number that is not lower. With 1, 3, 7 stored, a search for 5 stops at index 2,
    // which is also where 5 would be inserted.
    uint16_t at = 0;
    while (at < programs.count && programs.records[at].programNumber < number)
        ++at;
    if (at < programs.count && programs.records[at].programNumber == number)
        return &programs.records[at];
    // Null stands for two cases: the number is missing and create is false, or the table is full.
    // Callers skip the program in both.
    if (!create || programs.count >= MPEG_PROGRAM_CAPACITY)
        return nullptr;
    // The ranges overlap, hence memmove; the capacity test above guarantees room for one more
    // record. Pointers to records from this position on refer to a different program afterwards,
    // so a returned pointer must not be kept across another insertion.
    std::memmove(&programs.records[at + 1], &programs.records[at],
                 static_cast<size_t>(programs.count - at) * sizeof(tMpegProgram));
    tMpegProgram &record = programs.records[at];
    std::memset(&record, 0, sizeof record);
    record.programNumber = number;
    // The low four bits hold flags and the bits above them count the entries added with PID data.
    // This sets the value 4 and starts that count at 0.
    record.flags = 2u << 1;
    ++programs.count;
    return &record;
}

// The data block for a record's PID node: its own, or the nearest earlier record's of the PID.
const tMpegInfo *pidNodeWithData(const tMpegTree &tree, uint16_t index)
{
    // Depends on records of one PID being adjacent in the tree: the walk goes back from index and
    // ends at the first different PID. The signed counter lets it run past record 0 and stop at
    // -1.
    const uint16_t pid = MpegRecPid(tree.records[index]);
    for (int32_t i = index; i >= 0 && MpegRecPid(tree.records[i]) == pid; --i)
        if (tree.records[i].info && tree.records[i].info->data)
            return tree.records[i].info;
    return nullptr;
}

uint8_t firstSubItemErrorMark(const tMpegPidRec &record)
{
    // The tests run in this order so that objects[0] and subItems[0] are read only once both are
    // known to exist.
    if (!record.objects || !MpegRecObjectCount(record) || !MpegRecSubCount(record, 0) ||
        !record.objects[0].subItems)
        return 0;
    return record.objects[0].subItems[0].errorMark ? 1 : 0;
}

// Appends one tree record to a program as a PID entry and adds its packets to the program's
// totals. A PID used by several programs is entered and counted in each of them. A full entry list
// is an error, which ends the building of the program table in MpegOpReadServices.
uint32_t addPidEntry(const tMpegCore *engine, const uint8_t *common, tMpegProgram &program, uint16_t index)
{
    if (program.pidCount >= MPEG_PROGRAM_PID_CAPACITY)
        return X_ERR_PROGRAM_PIDS_FULL;
    const tMpegTree &tree = engine->tree;
    const tMpegPidRec &record = tree.records[index];
    tMpegProgramPid &entry = program.pids[program.pidCount];
    std::memset(&entry, 0, sizeof entry);
    // Without PID data the entry is still added, with bitrate and share 0, and the program's
    // totals stay as they are.
    const tMpegInfo *node = pidNodeWithData(tree, index);
    if (node) {
        // Both values come from the caller's copy of the common block, so every entry is measured
        // against the same total and duration.
        const uint64_t total = read64(common + 16);
        const int32_t milliseconds = static_cast<int32_t>(MpegRead32(common + 48));
        const uint8_t *data = node->data;
        if (data[1] & 0x80) {
            program.flags |= 1;
            entry.flags |= 1u << 3;
        }
        // The lowest bit of this word is not part of the packet count and is shifted out: a word
        // of 9 means 4 packets.
        const uint32_t x = MpegRead32(data + 2) >> 1;
        const uint64_t packets = program.packets + x;
        program.packets = packets;
        entry.bitrate = bitrateOf(x, milliseconds);
        entry.share = shareOf(x, total);
        // Worked out again from the packet sum instead of adding up the entries' rounded values.
        // Three PIDs with 1 packet each out of 3000 have share 0 each, while the program gets 1.
        program.bitrate = bitrateOf(packets, milliseconds);
        program.share = shareOf(packets, total);
        // Adds 1 to the count held above the low four bits and leaves the flags below untouched:
        // 0x0014 becomes 0x0024.
        program.flags = static_cast<uint16_t>((program.flags & 0x000F) | ((program.flags >> 4) + 1) << 4);
        if (node->errorMark) {
            entry.flags |= 1u << 4;
            program.errorMark = 1;
        }
    }
    // The record's kind goes into the low three bits, so the bits 3 and 4 set above are kept.
    entry.flags = static_cast<uint8_t>((entry.flags & ~7u) | MpegRecKind(record));
    entry.marker = 0x80;
    entry.pid = MpegRecPid(record);
    entry.subItemErrorMark = firstSubItemErrorMark(record);
    // Raised after the entry is filled, so pidCount covers completed entries.
    ++program.pidCount;
    return X_ERR_OK;
}

// The program numbers a record belongs to.
uint16_t programNumbersOf(const tMpegPidRec &record, uint16_t *numbers, uint16_t capacity)
{
    // A stream record carries a single program number as its key, an id record has one per object,
    // and a table record yields one per suitable object. Other kinds give none. The caller's array
    // must hold at least one number, because the stream case does not test capacity.
    uint16_t count = 0;
    const uint8_t kind = MpegRecKind(record);
    // Without an object array the count is forced to 0, so the loops below do not touch a null
    // pointer.
    const uint16_t objects = record.objects ? MpegRecObjectCount(record) : 0;
    switch (kind) {
    case MPEG_KIND_STREAM1:
    case MPEG_KIND_STREAM2:
    case MPEG_KIND_STREAM3:
        numbers[count++] = MpegRecStreamKey(record);
        break;
    case MPEG_KIND_IDS:
    case MPEG_KIND_IDS_INFO:
        for (uint16_t i = 0; i < objects && count < capacity; ++i)
            numbers[count++] = MpegObjectU16Id(record.objects[i]);
        break;
    case MPEG_KIND_TABLES:
        for (uint16_t i = 0; i < objects && count < capacity; ++i) {
            const uint8_t tableId = record.objects[i].word[0];
            // 0x02 is a PMT section and 0x4E the present/following EIT of the actual stream; both
            // are tied to one program. The number is read from the additional information of the
            // object's first sub-item, which fetchProgramInputs has requested beforehand when the
            // backend is not local.
            if ((tableId == 0x02 || tableId == 0x4E) && MpegRecSubCount(record, i) &&
                record.objects[i].subItems)
                numbers[count++] = MpegRead16(record.objects[i].subItems[0].addInfo);
        }
        break;
    default:
        break;
    }
    return count;
}

// Additional information of the program-bearing sub-items and the PID nodes' data, where the
// co-processor holds them.
void fetchProgramInputs(tMpegCore *engine)
{
    if (engine->backend == MPEG_BACKEND_LOCAL)
        return;
    const tMpegBackendOps &backend = MpegBackend(engine);
    for (uint16_t r = 0; r < engine->tree.count; ++r) {
        const tMpegPidRec &record = engine->tree.records[r];
        const uint16_t pid = MpegRecPid(record);
        uint16_t occurrence = 0;
        // Counts the records of the same PID directly before this one, since object ids tell
        // repeated PIDs apart by that position. With PIDs 17, 18, 18 the third record has
        // occurrence 1.
        while (occurrence < r && MpegRecPid(engine->tree.records[r - occurrence - 1]) == pid)
            ++occurrence;
        if (MpegRecKind(record) == MPEG_KIND_TABLES && record.objects)
            for (uint16_t i = 0; i < MpegRecObjectCount(record); ++i) {
                const uint8_t tableId = record.objects[i].word[0];
                if ((tableId == 0x02 || tableId == 0x4E) && MpegRecSubCount(record, i))
                    backend.readAddInfo(engine, MpegObjectId(pid, occurrence, i, 0));
            }
        backend.readObject(engine, MpegObjectId(pid, occurrence, MPEG_OBJECT_PID_NODE, MPEG_SUBITEM_NONE));
    }
}

// Names the programs from one parsed SDT actual; false when the SDT is incomplete.
bool nameServices(tMpegPrograms &programs, const tMpegParsed *parsed)
{
    bool complete = true;
    for (uint32_t s = 0; s < parsed->count; ++s) {
        const tSiSdt *sdt = static_cast<const tSiSdt *>(MpegParsedSlot(parsed, s));
        // Slots start zeroed, so a section length of 0 marks a section number that has not been
        // parsed. The others are still used for names.
        if (SiSectionLength(sdt->header) == 0) {
            complete = false;
            continue;
        }
        // last_section_number counts from 0: a value of 3 means four sections, and fewer slots
        // than that make the table incomplete.
        if (static_cast<uint32_t>(sdt->header.lastSectionNumber) + 1 > parsed->count)
            complete = false;
        if (sdt->header.tableId != 0x42)
            continue;
        for (uint16_t v = 0; v < sdt->serviceCount; ++v) {
            const tSiSdtService &service = sdt->services[v];
            // Looked up without creating, so a service known only from the SDT does not add a
            // program. The program table therefore has to be built before this runs.
            tMpegProgram *program = programRecord(programs, service.serviceId, false);
            if (!program || !service.descriptorCount)
                continue;
            for (uint16_t d = 0; d < service.descriptorCount; ++d) {
                // 0x48 is the DVB service descriptor. The first one found names the program and
                // ends the search for this service.
                if (service.descriptors[d].tag != 0x48)
                    continue;
                tDescService decoded = DescDecodeService(service.descriptors[d]);
                // The converted text and the decoded descriptor are separate allocations, and both
                // are released below even when the conversion gave no text. The program then keeps
                // the empty name from its zeroed record.
                char16_t *text = DvbText(reinterpret_cast<const uint8_t *>(decoded.serviceName),
                                         decoded.serviceNameLength);
                if (text)
                    WPrintf(program->name, MPEG_NAME_BYTES, u"%ls", static_cast<const char16_t *>(text));
                SiFree(text);
                DescFreeService(&decoded);
                break;
            }
        }
    }
    return complete;
}

// The first record of a PID, or null.
const tMpegPidRec *firstRecordOf(const tMpegTree &tree, uint16_t pid)
{
    for (uint16_t i = 0; i < tree.count; ++i)
        if (MpegRecPid(tree.records[i]) == pid)
            return &tree.records[i];
    return nullptr;
}

// Parses every sub-item of a PID's first record: the searches need parsed tables and nothing else
// parses them, so they are parsed here before the search takes the lock.
void parseSubItemsOf(tMpegCore *engine, uint16_t pid, uint8_t tableId)
{
    // The lock is released again at the end, so the tree may change before the search takes it.
    // The searches therefore look the record up again and carry no pointer over from here. Parse
    // errors are not passed on: a sub-item that failed has no parsed form and is passed over.
    if (!MpegTreeLock(engine))
        return;
    const tMpegPidRec *record = firstRecordOf(engine->tree, pid);
    if (record && record->objects && MpegRecKind(*record) == MPEG_KIND_TABLES)
        for (uint16_t i = 0; i < MpegRecObjectCount(*record); ++i)
            if (record->objects[i].word[0] == tableId && record->objects[i].subItems)
                for (uint16_t s = 0; s < MpegRecSubCount(*record, i); ++s)
                    MpegParseSectionLocked(&record->objects[i].subItems[s]);
    MpegTreeUnlock(engine);
}

// Direct reads on callers' threads write parts of the common block under the lock.
bool copyCommonBlock(tMpegCore *engine, uint8_t *common)
{
    // The whole block is copied under one lock, so the packet counts and the duration used
    // together belong to the same state.
    if (!MpegTreeLock(engine))
        return false;
    std::memcpy(common, engine->tsCheckCommon, MPEG_TSCHECK_COMMON_SIZE);
    MpegTreeUnlock(engine);
    return true;
}

bool isLiveEngine(tMpegCore *engine)
{
    // An engine counts as live when MpegCoreGetLog returns a log for it; the readers below return
    // null otherwise.
    return MpegCoreGetLog(engine) != nullptr;
}

} // namespace

// ---- Parsed forms -----------------------------------------------------------------------------------

void MpegFreeParsed(tMpegInfo *info)
{
    // Released from the inside out: the loops of each slot, then the slot array, then the header
    // that points to it. The node's fields are cleared afterwards so that no pointer to released
    // memory remains.
    tMpegParsed *parsed = MpegParsedOf(info);
    if (parsed) {
        for (uint32_t i = 0; i < parsed->count; ++i)
            SiTableFree(MpegParsedSlot(parsed, i));
        SiFree(parsed->records);
        SiFree(parsed);
    }
    info->tables = nullptr;
    info->tableCount = 0;
}

// Rebuilds a node's parsed form from its raw sections; the caller must hold the tree lock.
// X_ERR_OK does not promise a parsed form: a type without a parser or a node without usable
// sections also returns it. Callers must check MpegParsedOf before reading. Pointers into the
// previous form are invalid after the call.
uint32_t MpegParseSectionLocked(tMpegInfo *info)
{
    if (!info || !info->sectionCount || !info->sections)
        return X_ERR_OK;
    MpegFreeParsed(info);
    tTableKind kind;
    if (!tableKind(info->type, &kind))
        return X_ERR_OK;
    // Slots come from byte 7 of the sections long enough to carry it; others are skipped.
    uint32_t slots = 1;
    if (kind.slots) {
        slots = 0;
        // The highest last_section_number decides the size: sections with 2 and 4 in byte 7 give
        // five slots. A maximum is needed because sections of differing versions or sub-tables may
        // disagree.
        for (uint16_t i = 0; i < info->sectionCount; ++i)
            if (info->sections[i].bytes && info->sections[i].size >= kLongHeader)
                slots = std::max<uint32_t>(slots, info->sections[i].bytes[7] + 1u);
        if (!slots)
            return X_ERR_OK;
    }
    tMpegParsed *parsed = static_cast<tMpegParsed *>(SiCalloc(1, sizeof(tMpegParsed)));
    void *records = parsed ? SiCalloc(slots, kind.recordSize) : nullptr;
    if (!records) {
        SiFree(parsed);
        return X_ERR_MEMORY_ALLOC;
    }
    *parsed = {slots, records, 0, kind.recordSize};
    uint8_t status = SI_PARSE_OK;
    // Stops at the first section that fails to parse; the failure handling below then drops the
    // slots already filled.
    for (uint16_t i = 0; i < info->sectionCount && status == SI_PARSE_OK; ++i) {
        const tMpegSection &section = info->sections[i];
        if (!section.bytes || !section.size)
            continue;
        uint32_t slot = 0;
        if (kind.slots) {
            // Byte 6 is section_number and becomes the slot index. Numbers at or above the slot
            // count are skipped, which keeps the index inside the array.
            if (section.size < kLongHeader || section.bytes[6] >= slots)
                continue;
            slot = section.bytes[6];
        }
        void *into = MpegParsedSlot(parsed, slot);
        // When a section number repeats, the later section wins. The earlier record has to be
        // released first because parse overwrites the slot and would lose its loops.
        SiTableFree(into);
        kind.parse(into, section.bytes, section.size, &status);
        // Tables without slots use the first section that has bytes; further ones are ignored.
        if (!kind.slots)
            break;
    }
    // Attached to the node before the status is examined, so that MpegFreeParsed can release a
    // partly filled form on failure. tableCount is 1 for the one header, however many slots it
    // has.
    info->tables = static_cast<void **>(static_cast<void *>(parsed));
    info->tableCount = 1;
    if (status == SI_PARSE_OK)
        return X_ERR_OK;
    MpegFreeParsed(info);
    return status == SI_PARSE_NO_MEMORY ? uint32_t{X_ERR_MEMORY_ALLOC}
                                        : uint32_t{X_ERR_INVALID_INPUT_PARAMETERS};
}

// Gives destination its own deep copy of source's parsed form. The old fields of destination are
// overwritten and not released, so it must not own a parsed form on entry. A source with nothing
// to copy leaves it empty and returns X_ERR_OK.
uint32_t MpegCopyParsed(tMpegInfo *destination, const tMpegInfo *source)
{
    destination->tables = nullptr;
    destination->tableCount = 0;
    const tMpegParsed *parsed = MpegParsedOf(source);
    tTableKind kind;
    // The size comparison makes sure the records were laid out for the type the node has now; with
    // another stride the copier would misread the array.
    if (!parsed || !parsed->count || !parsed->records || !tableKind(source->type, &kind) ||
        kind.recordSize != parsed->recordSize)
        return X_ERR_OK;
    tMpegParsed *copy = static_cast<tMpegParsed *>(SiCalloc(1, sizeof(tMpegParsed)));
    if (!copy)
        return X_ERR_MEMORY_ALLOC;
    void *records = nullptr;
    const uint32_t copied = kind.copy(parsed->records, parsed->count, &records);
    // No array at all means there is nothing to keep. An array with some loops missing takes the
    // path below instead, which attaches it and still reports the memory error.
    if (!records) {
        SiFree(copy);
        return X_ERR_MEMORY_ALLOC;
    }
    *copy = {parsed->count, records, 0, parsed->recordSize};
    // Kept even when a loop could not be copied, so that the copy's release frees what it holds.
    destination->tables = static_cast<void **>(static_cast<void *>(copy));
    destination->tableCount = 1;
    return copied == SI_COPY_OK ? uint32_t{X_ERR_OK} : uint32_t{X_ERR_MEMORY_ALLOC};
}

// Locking form for callers that do not hold the tree lock; code already inside it uses
// MpegParseSectionLocked. Nodes without sections return before the lock is taken.
uint32_t MpegParseSection(tMpegCore *engine, tMpegInfo *info)
{
    if (!info || !info->sectionCount)
        return X_ERR_OK;
    if (!MpegTreeLock(engine))
        return X_ERR_INTFSEMAFORE;
    const uint32_t result = MpegParseSectionLocked(info);
    MpegTreeUnlock(engine);
    return result;
}

// ---- Programs, names and rates ----------------------------------------------------------------------

uint32_t MpegOpReadServices(tMpegCore *engine)
{
    // Rebuilds the program table from the tree in a fixed order: refresh the inputs, snapshot the
    // common block, enter each record's PID under its programs, then take names from the SDT. The
    // names come last because they attach to existing programs only. An error on the way leaves
    // the table empty or partly built.
    tMpegPrograms &programs = engine->programs;
    programs.count = 0;
    // The local block is the one loaded; only the co-processor has a newer one.
    uint32_t result = engine->backend == MPEG_BACKEND_LOCAL ? uint32_t{X_ERR_OK}
                                                            : MpegBackend(engine).readTsCheckCommon(engine);
    if (result != X_ERR_OK)
        return result;
    fetchProgramInputs(engine);
    uint8_t common[MPEG_TSCHECK_COMMON_SIZE];
    if (!copyCommonBlock(engine, common))
        return X_ERR_INTFSEMAFORE;
    const tMpegTree &tree = engine->tree;
    for (uint16_t r = 0; r < tree.count && result == X_ERR_OK; ++r) {
        uint16_t numbers[64];
        const uint16_t count = programNumbersOf(tree.records[r], numbers, 64);
        for (uint16_t n = 0; n < count && result == X_ERR_OK; ++n) {
            tMpegProgram *program = programRecord(programs, numbers[n], true);
            // A null program means the table is full. That PID is left out for this program and
            // the run goes on, whereas a full PID list inside a program ends it.
            if (program)
                result = addPidEntry(engine, common, *program, r);
        }
    }
    if (result != X_ERR_OK)
        return result;

    bool complete = false;
    uint16_t lastSdtObject = 0;
    for (uint16_t r = 0; r < tree.count; ++r) {
        const tMpegPidRec &record = tree.records[r];
        if (!record.info || record.info->type != 10 || !record.objects)
            continue;
        for (uint16_t i = 0; i < MpegRecObjectCount(record); ++i) {
            if (!MpegRecSubCount(record, i) || !record.objects[i].subItems ||
                record.objects[i].subItems[0].type != 11)
                continue;
            lastSdtObject = i;
            // One sub-item holds all sections of the SDT, so the first is enough here.
            tMpegInfo *node = &record.objects[i].subItems[0];
            // Callers' searches parse too; the parsed form is only used under the lock.
            if (!MpegTreeLock(engine))
                return X_ERR_INTFSEMAFORE;
            result = MpegParseSectionLocked(node);
            const tMpegParsed *parsed = MpegParsedOf(node);
            complete = result == X_ERR_OK && parsed && nameServices(programs, parsed);
            MpegTreeUnlock(engine);
            if (result != X_ERR_OK)
                return result;
        }
    }
    // An incomplete SDT is not an error: the programs stay listed, some without a name, and the
    // co-processor is sent a command with the object id of the last SDT seen, or object 0 if there
    // was none.
    if (!complete && engine->backend == MPEG_BACKEND_COPROCESSOR)
        MpegLinkCommand(engine, MPEGCPU_CMD_INSTRUCTION, MpegObjectId(0x0011, 0, lastSdtObject, 0));
    // Sent after the table and its names are filled in, so a listener that reads the programs on
    // this event finds the result of this run.
    if (engine->eventsOn.load())
        MpegSendEvent(engine, MPEG_EVENT_SERVICES, 0, nullptr, 0, nullptr);
    return X_ERR_OK;
}

uint32_t MpegNetworkNameText(tMpegCore *engine, char16_t *buffer, uint32_t size, uint32_t *found)
{
    // Returns the result of writing the name, or the raw descriptor length when no text was
    // written, which lets a caller pass a null buffer to learn whether there is a name. When the
    // lock cannot be taken the buffer is left as it was.
    if (found)
        *found = 0;
    uint32_t written = 0;
    bool wrote = false;
    // Callers' threads ask too, so the walk holds the lock throughout.
    if (!MpegTreeLock(engine))
        return 0;
    const tMpegTree &tree = engine->tree;
    for (uint16_t r = 0; r < tree.count; ++r) {
        const tMpegPidRec &record = tree.records[r];
        if (!record.info || record.info->type != 7 || !record.objects)
            continue;
        for (uint16_t i = 0; i < MpegRecObjectCount(record); ++i) {
            if (!MpegRecSubCount(record, i) || !record.objects[i].subItems)
                continue;
            tMpegInfo *node = &record.objects[i].subItems[0];
            // Type 8 is the NIT whose name is wanted; other NIT nodes are parsed here but not
            // read.
            if (MpegParseSectionLocked(node) != X_ERR_OK || node->type != 8)
                continue;
            const tMpegParsed *parsed = MpegParsedOf(node);
            if (!parsed)
                continue;
            // Set once a NIT has been parsed, even if it has no name descriptor, so the caller can
            // tell a nameless network from a NIT that has not arrived.
            if (found)
                *found = 1;
            const tSiNit *nit = static_cast<const tSiNit *>(MpegParsedSlot(parsed, 0));
            for (uint16_t d = 0; d < nit->descriptorCount; ++d) {
                const tDescRecord &descriptor = nit->descriptors[d];
                // 0x40 is the DVB network name descriptor. Slot 0, the first section, is the one
                // searched.
                if (descriptor.tag != 0x40)
                    continue;
                written = descriptor.length;
                char16_t *text = DvbText(descriptor.data, descriptor.length);
                if (text && buffer && size) {
                    written = WPrintf(buffer, size, u"%ls", static_cast<const char16_t *>(text));
                    wrote = true;
                }
                SiFree(text);
                break;
            }
        }
    }
    MpegTreeUnlock(engine);
    // Ends the buffer as an empty string when no name was written. Buffers of 3 bytes or less are
    // left alone.
    if (!wrote && buffer && size > 3)
        buffer[0] = 0;
    return written;
}

uint32_t MpegCalcRates(tMpegCore *engine, tMpegRates *rates)
{
    if (!rates)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    // Runs first because it refreshes the common block and the program table that the values below
    // are taken from.
    uint32_t result = MpegOpReadServices(engine);
    if (result != X_ERR_OK)
        return result;
    uint8_t common[MPEG_TSCHECK_COMMON_SIZE];
    if (!copyCommonBlock(engine, common))
        return X_ERR_INTFSEMAFORE;
    rates->milliseconds = MpegRead32(common + 48);
    rates->zero = 0;
    std::memset(rates->networkName, 0, sizeof rates->networkName);
    uint32_t found = 0;
    MpegNetworkNameText(engine, rates->networkName, MPEG_NAME_BYTES, &found);
    if (!found && engine->backend == MPEG_BACKEND_COPROCESSOR)
        MpegLinkCommand(engine, MPEGCPU_CMD_INSTRUCTION, 16);
    // The word at 52 is split: its upper 31 bits go here and its lowest bit moves into pidWord.
    rates->word272 = MpegRead32(common + 52) >> 1;
    // Bit 0 is the bit taken from the common block and the 23 bits above hold the number of
    // distinct PIDs. With the bit set and 5 PIDs the value is 1 | 10 = 11, stored with the lowest
    // byte first.
    const uint32_t pidWord = (common[52] & 1u) | (MpegCoreDistinctPidCount(&engine->tree) & 0x7FFFFFu) << 1;
    for (uint32_t i = 0; i < sizeof rates->pidWord; ++i)
        rates->pidWord[i] = static_cast<uint8_t>(pidWord >> (8 * i));
    rates->programCount = static_cast<uint8_t>(engine->programs.count);
    const uint64_t p1 = read64(common + 24);
    const uint64_t p2 = read64(common + 32);
    const uint64_t p3 = read64(common + 40);
    const uint64_t total = p1 + p2 + p3;
    rates->total = total;
    rates->shareP1 = rates->shareP2 = rates->shareP3 = 0;
    if (total) {
        // Truncating division, so the three shares can add up to less than 1000 but not to more.
        rates->shareP2 = static_cast<uint16_t>(p2 * 1000 / total);
        rates->shareP3 = static_cast<uint16_t>(p3 * 1000 / total);
        rates->shareP1 = static_cast<uint16_t>(p1 * 1000 / total);
        const uint32_t sum = static_cast<uint32_t>(rates->shareP1) + rates->shareP2 + rates->shareP3;
        // The rounding loss goes to one share so that the sum is exactly 1000. Counts of 1, 1, 1
        // give 333 each, 999 together, and shareP2 becomes 334. P1 takes the rest when P2 has no
        // packets, and P3 when both have none.
        if (sum < 1000) {
            uint16_t &rest = p2 ? rates->shareP2 : p1 ? rates->shareP1 : rates->shareP3;
            rest = static_cast<uint16_t>(rest + (1000 - sum));
        }
    }
    rates->errorsFirst = MpegErrorTotalFirst(&engine->errorStats);
    rates->errorsSecond = MpegErrorTotalSecond(&engine->errorStats);
    rates->errorsThird = MpegErrorTotalThird(&engine->errorStats);
    return X_ERR_OK;
}

// Counts the places where the PID differs from the record before, which needs records of one PID
// to be adjacent: 17, 18, 18 gives 2.
uint32_t MpegCoreDistinctPidCount(const tMpegTree *tree)
{
    if (!tree)
        return 0;
    uint32_t count = 0;
    for (uint16_t i = 0; i < tree->count; ++i)
        if (i == 0 || MpegRecPid(tree->records[i]) != MpegRecPid(tree->records[i - 1]))
            ++count;
    return count;
}

// Adds up the sub-items of the objects with table id 0x02 in all table records.
uint32_t MpegCorePmtSectionCount(const tMpegTree *tree)
{
    if (!tree)
        return 0;
    uint32_t count = 0;
    for (uint16_t r = 0; r < tree->count; ++r) {
        const tMpegPidRec &record = tree->records[r];
        if (MpegRecKind(record) != MPEG_KIND_TABLES || !record.objects)
            continue;
        for (uint16_t i = 0; i < MpegRecObjectCount(record); ++i)
            if (record.objects[i].word[0] == 0x02)
                count += MpegObjectSubCount(record.objects[i]);
    }
    return count;
}

// The three totals split the error classes 0 to 53 into adjoining ranges, so no class is counted
// in two of them.
uint64_t MpegErrorTotalFirst(const tMpegErrorStats *stats)
{
    return classTotal(stats, 0, 9);
}

uint64_t MpegErrorTotalSecond(const tMpegErrorStats *stats)
{
    return classTotal(stats, 10, 30);
}

uint64_t MpegErrorTotalThird(const tMpegErrorStats *stats)
{
    return classTotal(stats, 31, 53);
}

// Clearing the count is enough for the programs, since programRecord zeroes a record when it
// creates it.
void MpegResultsReset(tMpegCore *engine)
{
    std::memset(&engine->rates, 0, sizeof engine->rates);
    engine->programs.count = 0;
    engine->storedStateKept = 0;
}

// ---- Public readers and searches ---------------------------------------------------------------------

const tMpegRates *MpegCoreGetRates(tMpegCore *engine)
{
    return isLiveEngine(engine) ? &engine->rates : nullptr;
}

// Returns the engine's own table and not a copy, so its contents change when MpegOpReadServices
// rebuilds it.
const tMpegPrograms *MpegCoreGetPrograms(tMpegCore *engine)
{
    return isLiveEngine(engine) ? &engine->programs : nullptr;
}

// The programs are in ascending order, so a PID shared by several yields the one with the lowest
// number.
const tMpegProgram *MpegCoreFindProgramOfPid(tMpegCore *engine, uint16_t pid)
{
    if (!isLiveEngine(engine))
        return nullptr;
    const tMpegPrograms &programs = engine->programs;
    for (uint16_t p = 0; p < programs.count && p < MPEG_PROGRAM_CAPACITY; ++p)
        for (uint16_t e = 0; e < programs.records[p].pidCount && e < MPEG_PROGRAM_PID_CAPACITY; ++e)
            if (programs.records[p].pids[e].pid == pid)
                return &programs.records[p];
    return nullptr;
}

// Follows the PAT from program number to PMT PID, then looks for a PMT object in that PID's first
// record. Returns 1 and writes *objectId on success; otherwise it returns 0 and *objectId is
// unchanged.
uint32_t MpegCoreFindPmtObject(tMpegCore *engine, uint16_t programNumber, uint32_t *objectId)
{
    const tMpegUse use(engine);
    if (!use || !objectId)
        return 0;
    parseSubItemsOf(engine, 0x0000, 0x00);
    if (!MpegTreeLock(engine))
        return 0;
    uint32_t found = 0;
    const uint32_t patId = 0;
    const tMpegInfo *pat = MpegTreeFindInfo(&engine->tree, &patId, nullptr, nullptr);
    const tMpegParsed *parsed = MpegParsedOf(pat);
    // -1 means not found yet, because 0 is itself a possible PID value.
    int32_t pmtPid = -1;
    // parsed is tested first, so pat is not dereferenced when there is no parsed PAT.
    for (uint32_t s = 0; parsed && pat->type == 2 && s < parsed->count && pmtPid < 0; ++s) {
        const tSiPat *slot = static_cast<const tSiPat *>(MpegParsedSlot(parsed, s));
        for (uint16_t p = 0; p < slot->programCount; ++p)
            if (slot->programs[p].programNumber == programNumber) {
                pmtPid = SiPid(slot->programs[p].pidWord);
                break;
            }
    }
    const tMpegPidRec *record =
        pmtPid >= 0 ? firstRecordOf(engine->tree, static_cast<uint16_t>(pmtPid)) : nullptr;
    if (record && record->objects && MpegRecKind(*record) == MPEG_KIND_TABLES)
        for (uint16_t i = 0; i < MpegRecObjectCount(*record); ++i)
            if (record->objects[i].word[0] == 0x02 && MpegRecSubCount(*record, i)) {
                *objectId = MpegObjectId(static_cast<uint16_t>(pmtPid), 0, i, 0);
                found = 1;
                break;
            }
    MpegTreeUnlock(engine);
    return found;
}

// Finds the present/following EIT of a service on PID 0x0012. The sub-items are parsed in a
// separate locked step first, and the search itself then runs under its own lock.
uint32_t MpegCoreFindEitPfObject(tMpegCore *engine, uint16_t serviceId, uint32_t *objectId)
{
    const tMpegUse use(engine);
    if (!use || !objectId)
        return 0;
    parseSubItemsOf(engine, 0x0012, 0x4E);
    if (!MpegTreeLock(engine))
        return 0;
    uint32_t found = 0;
    const tMpegPidRec *record = firstRecordOf(engine->tree, 0x0012);
    int32_t object = -1;
    if (record && record->objects && MpegRecKind(*record) == MPEG_KIND_TABLES)
        for (uint16_t i = 0; i < MpegRecObjectCount(*record) && object < 0; ++i)
            if (record->objects[i].word[0] == 0x4E)
                object = i;
    if (object >= 0 && record->objects[object].subItems) {
        const tMpegObject &entry = record->objects[object];
        for (uint16_t s = 0; s < MpegRecSubCount(*record, static_cast<uint16_t>(object)); ++s) {
            const tMpegParsed *parsed =
                entry.subItems[s].type == 15 ? MpegParsedOf(&entry.subItems[s]) : nullptr;
            if (!parsed)
                continue;
            for (uint32_t k = 0; k < parsed->count; ++k) {
                const tSiEit *eit = static_cast<const tSiEit *>(MpegParsedSlot(parsed, k));
                // The section length test excludes slots that were not filled; the service id is
                // the section's table id extension.
                if (eit->header.tableId == 0x4E && SiSectionLength(eit->header) &&
                    eit->header.tableIdExtension == serviceId) {
                    *objectId = MpegObjectId(0x0012, 0, static_cast<uint16_t>(object), s);
                    found = 1;
                    break;
                }
            }
            break;
        }
    }
    MpegTreeUnlock(engine);
    return found;
}

// Finds the SDT of the actual stream, table id 0x42 on PID 0x0011. A sub-item qualifies when it
// has a parsed form with at least one slot; missing sections do not rule it out.
uint32_t MpegCoreFindSdtObject(tMpegCore *engine, uint32_t *objectId)
{
    const tMpegUse use(engine);
    if (!use || !objectId)
        return 0;
    parseSubItemsOf(engine, 0x0011, 0x42);
    if (!MpegTreeLock(engine))
        return 0;
    uint32_t found = 0;
    const tMpegPidRec *record = firstRecordOf(engine->tree, 0x0011);
    if (record && record->objects && MpegRecKind(*record) == MPEG_KIND_TABLES)
        for (uint16_t i = 0; i < MpegRecObjectCount(*record) && !found; ++i) {
            if (record->objects[i].word[0] != 0x42 || !record->objects[i].subItems)
                continue;
            for (uint16_t s = 0; s < MpegRecSubCount(*record, i); ++s) {
                const tMpegInfo &node = record->objects[i].subItems[s];
                const tMpegParsed *parsed = node.type == 11 ? MpegParsedOf(&node) : nullptr;
                if (parsed && parsed->count) {
                    *objectId = MpegObjectId(0x0011, 0, i, s);
                    found = 1;
                    break;
                }
            }
            // Reached after the first object with table id 0x42 has been searched; later objects
            // are not examined.
            break;
        }
    MpegTreeUnlock(engine);
    return found;
}

// Public entry that keeps the engine in use for the duration of the call. Here found must be
// given, while MpegNetworkNameText itself accepts null for it.
uint32_t MpegCoreNetworkName(tMpegCore *engine, char16_t *buffer, uint32_t size, uint32_t *found)
{
    const tMpegUse use(engine);
    if (!use || !found)
        return 0;
    return MpegNetworkNameText(engine, buffer, size, found);
}
