// Fuzz target: arbitrary bytes as 188-byte packets through the section collector, then every
// stored table rendered and its lines walked, then everything released. The same bytes handed on in
// blocks, as the file reader does, must give the same events, counts and slots as packet by packet.
#include "sections/sicollect.h"
#include "sys/si_memory.h"
#include "tables/eit_tdt_tot.h"
#include "tables/nit_bat_sdt.h"
#include "tables/psi.h"
#include "tables/rst_st_dit_sit.h"

#include "fuzz_main.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

template <typename tRecord>
void WalkLines(tRecord &record)
{
    uint16_t level = 0;
    for (uint32_t i = 0; i < record.lines.text.count; ++i)
        SiTableLine(&record, &level);
}

template <typename tRecord, typename tRender>
void RenderArray(tSiSectionArray<tRecord> &array, tRender render)
{
    for (uint32_t i = 0; array.records && i < array.count; ++i) {
        if (SiSectionLength(array.records[i].header) == 0)
            continue;
        render(&array.records[i]);
        WalkLines(array.records[i]);
    }
}

template <typename tRecord, typename tRender>
void RenderHolder(tSiTableHolder<tRecord> &holder, tRender render)
{
    if (!holder.present)
        return;
    render(&holder.record);
    WalkLines(holder.record);
}

std::vector<uint32_t> gEvents;

uint32_t RecordEvent(tSiCollector *collector, uint32_t code)
{
    gEvents.push_back(code);
    gEvents.push_back(static_cast<uint32_t>(collector->packets));
    return 0;
}

template <typename tRecord>
uint32_t CountOf(const tSiSectionArray<tRecord> &array)
{
    return array.count;
}

// What the two ways of handing packets on must agree on, beyond the events.
std::vector<uint32_t> Outline(const tSiCollector &collector)
{
    std::vector<uint32_t> outline{static_cast<uint32_t>(collector.packets),
                                  collector.slotCount,
                                  collector.pmtListCount,
                                  CountOf(collector.pat),
                                  CountOf(collector.cat),
                                  CountOf(collector.nitActual),
                                  CountOf(collector.sdtActual),
                                  CountOf(collector.eitPfActual),
                                  collector.tdt.present,
                                  collector.tot.present};
    for (uint16_t i = 0; i < collector.slotCount; ++i) {
        const tSiPidSlot &slot = collector.slots[i];
        outline.insert(outline.end(), {slot.pid, slot.packets, slot.collect, slot.role, slot.tableIndex,
                                       slot.complete, slot.length});
    }
    return outline;
}

// The bytes in heap blocks of exactly their size, of a length the input's first byte chooses, each
// block's bytes after its last whole packet handed on again with the next block.
void CollectInBlocks(const uint8_t *data, size_t size, tSiCollector *collector)
{
    const size_t block = size ? (data[0] % 5 + 1) * SI_TS_PACKET_SIZE + (data[0] >> 5) : 1;
    for (size_t at = 0; at < size;) {
        const size_t length = size - at < block ? size - at : block;
        uint8_t *bytes = static_cast<uint8_t *>(std::malloc(length));
        if (!bytes)
            return;
        std::memcpy(bytes, data + at, length);
        SiCollectTsBlock(bytes, length, collector, RecordEvent);
        std::free(bytes);
        if (length < SI_TS_PACKET_SIZE)
            return;
        at += length / SI_TS_PACKET_SIZE * SI_TS_PACKET_SIZE;
    }
}

} // namespace

OSTREL_FUZZ_NO_SEEDS()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tSiCollector collector;
    SiCollectorInit(&collector);
    gEvents.clear();
    for (size_t at = 0; at + SI_TS_PACKET_SIZE <= size; at += SI_TS_PACKET_SIZE) {
        // Each packet in a block of exactly its size.
        uint8_t *bytes = static_cast<uint8_t *>(SiAlloc(SI_TS_PACKET_SIZE));
        if (!bytes)
            break;
        std::memcpy(bytes, data + at, SI_TS_PACKET_SIZE);
        tSiTsPacket packet;
        if (SiTsPacketHeader(&packet, bytes)) {
            SiCollectPacket(&packet, &collector, RecordEvent);
            SiFree(packet.payload);
        }
        SiFree(bytes);
    }
    const std::vector<uint32_t> events = gEvents;
    const std::vector<uint32_t> outline = Outline(collector);
    tSiCollector blocks;
    SiCollectorInit(&blocks);
    gEvents.clear();
    CollectInBlocks(data, size, &blocks);
    if (gEvents != events || Outline(blocks) != outline) {
        std::fprintf(stderr, "round-trip difference: blocks and single packets disagree\n");
        std::abort();
    }
    SiFreeAllTables(&blocks);
    RenderArray(collector.pat, SiPatRender);
    for (uint16_t i = 0; collector.pmtList && i < collector.pmtListCount; ++i)
        RenderArray(collector.pmtList[i], SiPmtRender);
    RenderArray(collector.cat, SiCatRender);
    RenderArray(collector.tsdt, SiTsdtRender);
    RenderArray(collector.nitActual, SiNitRender);
    RenderArray(collector.nitOther, SiNitRender);
    RenderArray(collector.bat, SiBatRender);
    RenderArray(collector.sdtActual, SiSdtRender);
    RenderArray(collector.sdtOther, SiSdtRender);
    RenderArray(collector.eitPfActual, SiEitRender);
    RenderArray(collector.eitPfOther, SiEitRender);
    for (uint16_t i = 0; collector.eitScheduleActual && i < collector.eitScheduleActualCount; ++i)
        RenderArray(collector.eitScheduleActual[i], SiEitRender);
    for (uint16_t i = 0; collector.eitScheduleOther && i < collector.eitScheduleOtherCount; ++i)
        RenderArray(collector.eitScheduleOther[i], SiEitRender);
    RenderArray(collector.sit, SiSitRender);
    RenderHolder(collector.rst, SiRstRender);
    RenderHolder(collector.tdt, SiTdtRender);
    RenderHolder(collector.tot, SiTotRender);
    RenderHolder(collector.st, SiStRender);
    RenderHolder(collector.dit, SiDitRender);
    SiFreeAllTables(&collector);
    return 0;
}
