#include "sections/sicollect.h"

#include "sys/si_memory.h"

#include <cstdio>

namespace {

// Packets read from a file at a time: 752 KiB, whole packets in whole pages (188 pages), a block
// that stays in the processor's cache while it is looked at.
const uint32_t kReadPackets = 4096;
const uint8_t kStuffingByte = 0xFF;

bool CollectedFromTheStart(uint16_t pid)
{
    return pid <= 0x0003 || (pid >= 0x0010 && pid <= 0x0016) || pid == 0x001E || pid == 0x001F;
}

uint16_t FirstTableIndex(uint16_t pid)
{
    if (pid >= 0x0050 && pid <= 0x005F)
        return static_cast<uint16_t>(pid - 0x0050);
    if (pid >= 0x0060 && pid <= 0x006F)
        return static_cast<uint16_t>(pid - 0x0060);
    return 0;
}

// The payload of 188 packet bytes by adaptation_field_control; false when there is none.
bool PayloadOf(const uint8_t *bytes, const uint8_t **payload, uint32_t *length)
{
    const uint8_t adaptationFieldControl = (bytes[3] >> 4) & 3;
    if (adaptationFieldControl == 1) {
        *payload = bytes + 4;
        *length = SI_TS_PACKET_SIZE - 4;
        return true;
    }
    if (adaptationFieldControl == 3 && bytes[4] <= 182) {
        *payload = bytes + 5 + bytes[4];
        *length = 183u - bytes[4];
        return true;
    }
    *payload = nullptr;
    *length = 0;
    return false;
}

void Notify(tSiCollectorCallback callback, tSiCollector *collector, uint32_t code)
{
    if (callback)
        callback(collector, code);
}

// Appends up to size bytes to the slot's section, never past its buffer, and runs the completion
// test. Answers how many of the bytes belong to the section; the rest follows its end.
uint32_t AppendToSection(tSiPidSlot &slot, const uint8_t *data, uint32_t size)
{
    const uint32_t room = SI_SECTION_BUFFER_SIZE - slot.length;
    const uint32_t copied = size < room ? size : room;
    SiMemCopy(slot.buffer + slot.length, data, copied);
    slot.length += copied;
    if (slot.length > 3) {
        const uint32_t total = ((static_cast<uint32_t>(slot.buffer[1]) << 8 | slot.buffer[2]) & 0x0FFF) + 3;
        if (slot.length >= total) {
            const uint32_t surplus = slot.length - total;
            slot.length = total;
            slot.complete = 1;
            return copied - surplus;
        }
    }
    return size;
}

// True when the section's raw header shows it cannot replace what the array holds: the array has
// room for its last_section_number already and holds a record of its section_number with a
// version_number as great. The parse would give the same header, so it is skipped.
template <typename tRecord>
bool HeldAlready(const tSiSectionArray<tRecord> &array, const uint8_t *section, uint32_t length)
{
    if (length < 8)
        return false;
    const uint32_t sectionNumber = section[6];
    const uint32_t lastSectionNumber = section[7];
    if (lastSectionNumber + 1u > array.count || sectionNumber >= array.count)
        return false;
    const tSiSectionHeader &stored = array.records[sectionNumber].header;
    return SiSectionLength(stored) != 0 && ((section[5] >> 1) & 0x1Fu) <= SiVersionNumber(stored);
}

// Stores a parsed record at its section_number when it is new there or carries a greater
// version_number; false (record released) otherwise.
template <typename tRecord>
bool StoreRecord(tSiSectionArray<tRecord> &array, tRecord record, uint8_t *sectionNumber)
{
    if (SiSectionLength(record.header) == 0)
        return false;
    const uint32_t section = record.header.sectionNumber;
    const uint32_t needed = record.header.lastSectionNumber + 1u;
    if (needed > array.count) {
        tRecord *grown = static_cast<tRecord *>(SiRealloc(array.records, needed * sizeof(tRecord)));
        if (!grown) {
            SiTableFree(&record);
            return false;
        }
        SiMemSet(grown + array.count, 0, (needed - array.count) * sizeof(tRecord));
        array.records = grown;
        array.count = needed;
    }
    if (section >= array.count) {
        SiTableFree(&record);
        return false;
    }
    tRecord &stored = array.records[section];
    if (SiSectionLength(stored.header) != 0) {
        if (SiVersionNumber(record.header) <= SiVersionNumber(stored.header)) {
            SiTableFree(&record);
            return false;
        }
        SiTableFree(&stored);
    }
    stored = record;
    *sectionNumber = static_cast<uint8_t>(section);
    return true;
}

template <typename tRecord>
void MarkStored(tSiSectionArray<tRecord> &array, uint8_t sectionNumber)
{
    array.mark = array.mark == 0 ? static_cast<uint16_t>(sectionNumber + 1) : 0xFFFF;
}

template <typename tRecord, typename tParse>
void ParseAndStore(tSiCollector *collector, tSiSectionArray<tRecord> &array, tParse parse,
                   const uint8_t *section, uint32_t length, uint32_t code, tSiCollectorCallback callback)
{
    if (HeldAlready(array, section, length))
        return;
    uint8_t status = 0;
    uint8_t sectionNumber = 0;
    if (!StoreRecord(array, parse(section, length, &status), &sectionNumber))
        return;
    MarkStored(array, sectionNumber);
    Notify(callback, collector, code);
}

// The tables without section numbers keep their latest section, whatever its version_number. A
// refused section (too short for its table) leaves the stored one as it is.
template <typename tRecord, typename tParse>
void ParseIntoHolder(tSiCollector *collector, tSiTableHolder<tRecord> &holder, tParse parse,
                     const uint8_t *section, uint32_t length, uint32_t code, tSiCollectorCallback callback)
{
    uint8_t status = 0;
    tRecord record = parse(section, length, &status);
    if (status == SI_PARSE_REFUSED) {
        SiTableFree(&record);
        return;
    }
    SiTableFree(&holder.record);
    holder.record = record;
    holder.present = 1;
    Notify(callback, collector, code);
}

// An EIT schedule section goes to the entry of its PID's tableIndex; dropped when there is none.
void StoreEitSchedule(tSiCollector *collector, tSiSectionArray<tSiEit> *lists, uint16_t listCount,
                      uint16_t tableIndex, const uint8_t *section, uint32_t length, uint32_t code,
                      tSiCollectorCallback callback)
{
    if (lists && tableIndex < listCount)
        ParseAndStore(collector, lists[tableIndex], SiEitParse, section, length, code, callback);
}

// A stored PAT section opens collection of every PID it names and gives each program_map_PID an
// entry of its own in the PMT list. Slots are reached by index: a lookup may grow the slot array.
void TakePatEntries(tSiCollector *collector, uint8_t sectionNumber, tSiCollectorCallback callback)
{
    const uint16_t programCount = collector->pat.records[sectionNumber].programCount;
    for (uint16_t i = 0; i < programCount; ++i) {
        const tSiPatProgram program = collector->pat.records[sectionNumber].programs[i];
        const uint16_t slotIndex = SiPidSlotFind(collector, SiPid(program.pidWord), callback);
        if (slotIndex == SI_NO_SLOT)
            continue;
        collector->slots[slotIndex].collect = SI_SLOT_COLLECT;
        collector->slots[slotIndex].role = SI_SLOT_ROLE_NAMED_BY_PAT;
        if (program.programNumber == 0 || collector->pmtListCount == 0xFFFF)
            continue;
        const uint32_t grownCount = collector->pmtListCount + 1u;
        tSiSectionArray<tSiPmt> *grown = static_cast<tSiSectionArray<tSiPmt> *>(
            SiRealloc(collector->pmtList, grownCount * sizeof(tSiSectionArray<tSiPmt>)));
        if (!grown)
            continue;
        grown[collector->pmtListCount] = tSiSectionArray<tSiPmt>{};
        collector->pmtList = grown;
        collector->slots[slotIndex].tableIndex = collector->pmtListCount;
        collector->pmtListCount = static_cast<uint16_t>(grownCount);
    }
}

// Hands the slot's complete section to its table and empties the slot.
void HandleSection(tSiCollector *collector, uint16_t slotIndex, tSiCollectorCallback callback)
{
    if (!collector->slots[slotIndex].complete)
        return;
    const uint8_t *section = collector->slots[slotIndex].buffer;
    const uint32_t length = collector->slots[slotIndex].length;
    const uint16_t tableIndex = collector->slots[slotIndex].tableIndex;
    switch (section[0]) {
    case 0x00: {
        uint8_t status = 0;
        uint8_t sectionNumber = 0;
        if (!HeldAlready(collector->pat, section, length) &&
            StoreRecord(collector->pat, SiPatParse(section, length, &status), &sectionNumber)) {
            TakePatEntries(collector, sectionNumber, callback);
            MarkStored(collector->pat, sectionNumber);
            Notify(callback, collector, SI_COLLECT_PAT);
        }
        break;
    }
    case 0x01:
        ParseAndStore(collector, collector->cat, SiCatParse, section, length, SI_COLLECT_CAT, callback);
        break;
    case 0x02:
        if (tableIndex < collector->pmtListCount)
            ParseAndStore(collector, collector->pmtList[tableIndex], SiPmtParse, section, length,
                          SI_COLLECT_PMT, callback);
        break;
    case 0x03:
        ParseAndStore(collector, collector->tsdt, SiTsdtParse, section, length, SI_COLLECT_TSDT, callback);
        break;
    case 0x40:
        ParseAndStore(collector, collector->nitActual, SiNitParse, section, length, SI_COLLECT_NIT_ACTUAL,
                      callback);
        break;
    case 0x41:
        ParseAndStore(collector, collector->nitOther, SiNitParse, section, length, SI_COLLECT_NIT_OTHER,
                      callback);
        break;
    case 0x42:
        ParseAndStore(collector, collector->sdtActual, SiSdtParse, section, length, SI_COLLECT_SDT_ACTUAL,
                      callback);
        break;
    case 0x46:
        ParseAndStore(collector, collector->sdtOther, SiSdtParse, section, length, SI_COLLECT_SDT_OTHER,
                      callback);
        break;
    case 0x4A:
        ParseAndStore(collector, collector->bat, SiBatParse, section, length, SI_COLLECT_BAT, callback);
        break;
    case 0x4E:
        ParseAndStore(collector, collector->eitPfActual, SiEitParse, section, length,
                      SI_COLLECT_EIT_PF_ACTUAL, callback);
        break;
    case 0x4F:
        ParseAndStore(collector, collector->eitPfOther, SiEitParse, section, length, SI_COLLECT_EIT_PF_OTHER,
                      callback);
        break;
    case 0x70:
        ParseIntoHolder(collector, collector->tdt, SiTdtParse, section, length, SI_COLLECT_TDT, callback);
        break;
    case 0x71:
        ParseIntoHolder(collector, collector->rst, SiRstParse, section, length, SI_COLLECT_RST, callback);
        break;
    case 0x72:
        ParseIntoHolder(collector, collector->st, SiStParse, section, length, SI_COLLECT_ST, callback);
        break;
    case 0x73:
        ParseIntoHolder(collector, collector->tot, SiTotParse, section, length, SI_COLLECT_TOT, callback);
        break;
    case 0x7E:
        ParseIntoHolder(collector, collector->dit, SiDitParse, section, length, SI_COLLECT_DIT, callback);
        break;
    case 0x7F:
        ParseAndStore(collector, collector->sit, SiSitParse, section, length, SI_COLLECT_SIT, callback);
        break;
    default:
        if (section[0] >= 0x50 && section[0] <= 0x5F)
            StoreEitSchedule(collector, collector->eitScheduleActual, collector->eitScheduleActualCount,
                             tableIndex, section, length, SI_COLLECT_EIT_SCHEDULE_ACTUAL, callback);
        else if (section[0] >= 0x60 && section[0] <= 0x6F)
            StoreEitSchedule(collector, collector->eitScheduleOther, collector->eitScheduleOtherCount,
                             tableIndex, section, length, SI_COLLECT_EIT_SCHEDULE_OTHER, callback);
        // Any other table_id has no destination: the section is dropped.
        break;
    }
    tSiPidSlot &slot = collector->slots[slotIndex];
    slot.length = 0;
    slot.complete = 0;
}

// The slot the index holds for pid, its packet counted; SI_NO_SLOT when the index holds none.
inline uint16_t CountIndexedSlot(tSiCollector *collector, uint16_t pid)
{
    const uint16_t held = collector->slotByPid && pid < SI_PID_COUNT ? collector->slotByPid[pid] : 0;
    if (held == 0)
        return SI_NO_SLOT;
    ++collector->slots[held - 1].packets;
    return static_cast<uint16_t>(held - 1);
}

// SiPidSlotFind, a PID that has a slot answered from the index in line.
uint16_t FindSlot(tSiCollector *collector, uint16_t pid, tSiCollectorCallback callback)
{
    const uint16_t indexed = CountIndexedSlot(collector, pid);
    return indexed != SI_NO_SLOT ? indexed : SiPidSlotFind(collector, pid, callback);
}

// Announces every SI_COLLECT_PACKET_STEP-th packet, once it is counted and handled.
void AnnouncePacketStep(tSiCollector *collector, tSiCollectorCallback callback)
{
    if (collector->packets % SI_COLLECT_PACKET_STEP == 0)
        Notify(callback, collector, SI_COLLECT_PACKETS);
}

// Section assembly for one packet's payload. A payload_unit_start packet first ends the section in
// progress with the pointer_field bytes, then starts one section after another until the payload
// or its stuffing ends; any other packet continues the section in progress, and its bytes after
// that section's end are stuffing.
void CollectPayload(tSiCollector *collector, uint16_t pidWord, const uint8_t *payload, uint32_t payloadLength,
                    tSiCollectorCallback callback)
{
    ++collector->packets;
    const uint16_t slotIndex = FindSlot(collector, pidWord & 0x1FFF, callback);
    if (slotIndex != SI_NO_SLOT && collector->slots[slotIndex].collect == SI_SLOT_COLLECT && payload &&
        payloadLength != 0) {
        tSiPidSlot *slot = &collector->slots[slotIndex];
        if (!slot->buffer)
            slot->buffer = static_cast<uint8_t *>(SiAlloc(SI_SECTION_BUFFER_SIZE));
        if (slot->buffer) {
            const bool unitStart = (pidWord & 0x4000) != 0;
            const uint8_t *data = payload;
            uint32_t size = payloadLength;
            if (!unitStart) {
                // Bytes without a section in progress are the middle of a section whose start was
                // not seen.
                if (slot->length != 0) {
                    AppendToSection(*slot, data, size);
                    HandleSection(collector, slotIndex, callback);
                }
            } else {
                uint32_t pointer = data[0];
                ++data;
                --size;
                if (pointer > size)
                    pointer = size;
                if (slot->length != 0) {
                    AppendToSection(*slot, data, pointer);
                    HandleSection(collector, slotIndex, callback);
                    slot = &collector->slots[slotIndex];
                }
                // A section still incomplete here lost its end; the new one starts on an empty buffer.
                slot->length = 0;
                slot->complete = 0;
                data += pointer;
                size -= pointer;
                while (size != 0 && data[0] != kStuffingByte) {
                    const uint32_t used = AppendToSection(*slot, data, size);
                    if (!slot->complete)
                        break;
                    HandleSection(collector, slotIndex, callback);
                    slot = &collector->slots[slotIndex];
                    data += used;
                    size -= used;
                }
            }
        }
    }
    AnnouncePacketStep(collector, callback);
}

void CollectTsBytes(const uint8_t *bytes, tSiCollector *collector, tSiCollectorCallback callback)
{
    const uint8_t *payload = nullptr;
    uint32_t length = 0;
    PayloadOf(bytes, &payload, &length);
    CollectPayload(collector, static_cast<uint16_t>(bytes[1] << 8 | bytes[2]), payload, length, callback);
}

uint16_t PidOf(const uint8_t *packet)
{
    return static_cast<uint16_t>((packet[1] & 0x1F) << 8 | packet[2]);
}

// Counts the packets from packet up to limit whose PIDs' slots only count and answers the first
// packet that needs more (no sync byte, a PID without a slot or one collected), or limit.
const uint8_t *CountUpTo(const uint8_t *packet, const uint8_t *limit, tSiPidSlot *slots,
                         const uint16_t *slotByPid)
{
    for (; packet != limit; packet += SI_TS_PACKET_SIZE) {
        const uint16_t held = slotByPid[PidOf(packet)];
        if (packet[0] != SI_TS_SYNC_BYTE || held == 0)
            break;
        tSiPidSlot &slot = slots[held - 1];
        if (slot.collect == SI_SLOT_COLLECT)
            break;
        ++slot.packets;
    }
    return packet;
}

// Counts the packets from packet on whose PIDs' slots only count, as the collector would, with the
// announcement of every SI_COLLECT_PACKET_STEP-th packet, and answers the first packet that needs
// more, or end.
const uint8_t *SkipCountOnlyPackets(const uint8_t *packet, const uint8_t *end, tSiCollector *collector,
                                    tSiCollectorCallback callback)
{
    if (!collector->slotByPid)
        return packet;
    for (;;) {
        const uint64_t untilStep = SI_COLLECT_PACKET_STEP - collector->packets % SI_COLLECT_PACKET_STEP;
        const uint64_t left = static_cast<uint64_t>(end - packet) / SI_TS_PACKET_SIZE;
        const uint8_t *const limit = left > untilStep ? packet + untilStep * SI_TS_PACKET_SIZE : end;
        const uint8_t *const from = packet;
        packet = CountUpTo(packet, limit, collector->slots, collector->slotByPid);
        collector->packets += static_cast<uint64_t>(packet - from) / SI_TS_PACKET_SIZE;
        if (packet != from)
            AnnouncePacketStep(collector, callback);
        if (packet != limit || packet == end)
            return packet;
    }
}

template <typename tRecord>
void FreeSectionArray(tSiSectionArray<tRecord> &array)
{
    for (uint32_t i = 0; array.records && i < array.count; ++i)
        SiTableFree(&array.records[i]);
    SiFree(array.records);
    array = tSiSectionArray<tRecord>{};
}

// A list of EIT schedule arrays, all empty; null when memory runs out.
tSiSectionArray<tSiEit> *NewEitScheduleLists(uint16_t *count)
{
    tSiSectionArray<tSiEit> *lists = static_cast<tSiSectionArray<tSiEit> *>(
        SiCalloc(SI_EIT_SCHEDULE_LISTS, sizeof(tSiSectionArray<tSiEit>)));
    *count = lists ? SI_EIT_SCHEDULE_LISTS : 0;
    return lists;
}

void FreeEitScheduleLists(tSiSectionArray<tSiEit> *lists, uint16_t count)
{
    for (uint16_t i = 0; lists && i < count; ++i)
        FreeSectionArray(lists[i]);
    SiFree(lists);
}

} // namespace

void SiTablesAttach(void)
{
    SiAttach();
}

void SiTablesDetach(void)
{
    SiDetach();
}

void SiCollectorInit(tSiCollector *collector)
{
    if (!collector)
        return;
    *collector = tSiCollector{};
    collector->eitScheduleActual = NewEitScheduleLists(&collector->eitScheduleActualCount);
    collector->eitScheduleOther = NewEitScheduleLists(&collector->eitScheduleOtherCount);
    collector->slotByPid = static_cast<uint16_t *>(SiCalloc(SI_PID_COUNT, sizeof(uint16_t)));
}

tSiTsPacket *SiTsPacketHeader(tSiTsPacket *out, const uint8_t *bytes)
{
    if (!out || !bytes)
        return nullptr;
    *out = tSiTsPacket{};
    out->header.syncByte = bytes[0];
    out->header.pidWord = static_cast<uint16_t>(bytes[1] << 8 | bytes[2]);
    out->header.controlByte = bytes[3];
    const uint8_t *payload = nullptr;
    uint32_t length = 0;
    if (PayloadOf(bytes, &payload, &length)) {
        out->payload = static_cast<uint8_t *>(SiAlloc(length));
        if (out->payload) {
            SiMemCopy(out->payload, payload, length);
            out->payloadLength = static_cast<uint8_t>(length);
        }
    }
    return out;
}

uint16_t SiPidSlotFind(tSiCollector *collector, uint16_t pid, tSiCollectorCallback callback)
{
    if (!collector)
        return SI_NO_SLOT;
    if (collector->slotByPid && pid < SI_PID_COUNT) {
        const uint16_t indexed = CountIndexedSlot(collector, pid);
        if (indexed != SI_NO_SLOT)
            return indexed;
    } else {
        for (uint16_t i = 0; i < collector->slotCount; ++i) {
            if (collector->slots[i].pid == pid) {
                ++collector->slots[i].packets;
                return i;
            }
        }
    }
    if (collector->slotCount == SI_NO_SLOT)
        return SI_NO_SLOT;
    const uint32_t grownCount = collector->slotCount + 1u;
    tSiPidSlot *grown =
        static_cast<tSiPidSlot *>(SiRealloc(collector->slots, grownCount * sizeof(tSiPidSlot)));
    if (!grown)
        return SI_NO_SLOT;
    collector->slots = grown;
    const uint16_t index = collector->slotCount;
    tSiPidSlot &slot = grown[index];
    slot = tSiPidSlot{};
    slot.packets = 1;
    slot.pid = pid;
    slot.collect = CollectedFromTheStart(pid) ? SI_SLOT_COLLECT : SI_SLOT_COUNT_ONLY;
    slot.role = SI_SLOT_ROLE_NEW;
    slot.tableIndex = FirstTableIndex(pid);
    collector->slotCount = static_cast<uint16_t>(grownCount);
    if (collector->slotByPid && pid < SI_PID_COUNT)
        collector->slotByPid[pid] = static_cast<uint16_t>(grownCount);
    Notify(callback, collector, SI_COLLECT_NEW_PID);
    return index;
}

void SiCollectPacket(const tSiTsPacket *packet, tSiCollector *collector, tSiCollectorCallback callback)
{
    if (!packet || !collector || packet->header.syncByte != SI_TS_SYNC_BYTE)
        return;
    CollectPayload(collector, packet->header.pidWord, packet->payload, packet->payloadLength, callback);
}

void SiCollectTsBytes(const uint8_t *bytes, tSiCollector *collector, tSiCollectorCallback callback)
{
    if (!bytes || !collector || bytes[0] != SI_TS_SYNC_BYTE)
        return;
    CollectTsBytes(bytes, collector, callback);
}

void SiCollectTsBlock(const uint8_t *bytes, size_t size, tSiCollector *collector,
                      tSiCollectorCallback callback)
{
    if (!bytes || !collector)
        return;
    const uint8_t *const end = bytes + size / SI_TS_PACKET_SIZE * SI_TS_PACKET_SIZE;
    for (const uint8_t *packet = bytes; packet != end; packet += SI_TS_PACKET_SIZE) {
        packet = SkipCountOnlyPackets(packet, end, collector, callback);
        if (packet == end)
            break;
        if (packet[0] == SI_TS_SYNC_BYTE)
            CollectTsBytes(packet, collector, callback);
    }
}

tSiCollector *SiReadTsFile(tSiCollector *out, const char *path, tSiCollectorCallback callback)
{
    if (!out)
        return nullptr;
    tSiCollector working;
    SiCollectorInit(&working);
    FILE *file = path ? std::fopen(path, "rb") : nullptr;
    if (file) {
        uint8_t *buffer = static_cast<uint8_t *>(SiAlloc(kReadPackets * SI_TS_PACKET_SIZE));
        if (buffer) {
            for (;;) {
                const size_t got = std::fread(buffer, 1, kReadPackets * SI_TS_PACKET_SIZE, file);
                SiCollectTsBlock(buffer, got, &working, callback);
                if (got < kReadPackets * SI_TS_PACKET_SIZE)
                    break;
            }
            SiFree(buffer);
        }
        std::fclose(file);
    }
    *out = working;
    return out;
}

void SiFreeAllTables(tSiCollector *collector)
{
    if (!collector)
        return;
    for (uint16_t i = 0; collector->slots && i < collector->slotCount; ++i)
        SiFree(collector->slots[i].buffer);
    SiFree(collector->slots);
    SiFree(collector->slotByPid);
    FreeSectionArray(collector->pat);
    for (uint16_t i = 0; collector->pmtList && i < collector->pmtListCount; ++i)
        FreeSectionArray(collector->pmtList[i]);
    SiFree(collector->pmtList);
    FreeSectionArray(collector->cat);
    FreeSectionArray(collector->tsdt);
    FreeSectionArray(collector->nitActual);
    FreeSectionArray(collector->nitOther);
    FreeSectionArray(collector->bat);
    FreeSectionArray(collector->sdtActual);
    FreeSectionArray(collector->sdtOther);
    FreeEitScheduleLists(collector->eitScheduleActual, collector->eitScheduleActualCount);
    FreeEitScheduleLists(collector->eitScheduleOther, collector->eitScheduleOtherCount);
    FreeSectionArray(collector->eitPfActual);
    FreeSectionArray(collector->eitPfOther);
    FreeSectionArray(collector->sit);
    SiTableFree(&collector->dit.record);
    SiTableFree(&collector->tdt.record);
    SiTableFree(&collector->tot.record);
    SiTableFree(&collector->st.record);
    SiTableFree(&collector->rst.record);
    *collector = tSiCollector{};
}
