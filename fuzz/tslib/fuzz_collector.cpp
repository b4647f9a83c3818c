// Fuzz target: arbitrary bytes as 188-byte packets through the section collector, then every
// stored table rendered and its lines walked, then everything released.
#include "sections/sicollect.h"
#include "sys/si_memory.h"
#include "tables/eit_tdt_tot.h"
#include "tables/nit_bat_sdt.h"
#include "tables/psi.h"
#include "tables/rst_st_dit_sit.h"

#include "fuzz_main.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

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

} // namespace

OSTREL_FUZZ_NO_SEEDS()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tSiCollector collector;
    SiCollectorInit(&collector);
    for (size_t at = 0; at + SI_TS_PACKET_SIZE <= size; at += SI_TS_PACKET_SIZE) {
        // Each packet in a block of exactly its size.
        uint8_t *bytes = static_cast<uint8_t *>(SiAlloc(SI_TS_PACKET_SIZE));
        if (!bytes)
            break;
        std::memcpy(bytes, data + at, SI_TS_PACKET_SIZE);
        tSiTsPacket packet;
        if (SiTsPacketHeader(&packet, bytes)) {
            SiCollectPacket(&packet, &collector, nullptr);
            SiFree(packet.payload);
        }
        SiFree(bytes);
    }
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
