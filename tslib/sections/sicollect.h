// SI section collector: turns a stream of 188-byte transport-stream packets into parsed PSI/SI
// tables. It keeps one slot per PID (in order of first appearance), assembles each collected PID's
// sections in a 4096-byte buffer, hands every complete section to the parser of its table_id and
// keeps the record of every section_number of every table, replacing a record only by a greater
// version_number. A caller's callback hears of each stored section, each new PID and every 100,000
// packets. SiReadTsFile runs the collector over a whole TS file.
//
// The collector checks neither CRC_32 nor current_next_indicator, nor continuity counters (that is
// the continuity checker's job, tscheck.h). It is used by one thread at a time; the callback runs in
// the middle of a packet and must not touch the slots or their buffers.
#pragma once

#include "tables/sitable.h"
#include "tables/eit_tdt_tot.h"
#include "tables/nit_bat_sdt.h"
#include "tables/psi.h"
#include "tables/rst_st_dit_sit.h"

#include <cstddef>
#include <cstdint>

// The four header bytes of a packet, the 16-bit word in host order.
struct tSiTsHeader
{
    uint8_t syncByte;
    // transport_error_indicator (15), payload_unit_start_indicator (14), transport_priority (13),
    // PID (12-0).
    uint16_t pidWord;
    // transport_scrambling_control (7-6), adaptation_field_control (5-4), continuity_counter (3-0).
    uint8_t controlByte;
};

// A packet split by SiTsPacketHeader. payload is a heap copy (SiAlloc) of payloadLength bytes, or
// null when the packet has none; the caller frees it with SiFree.
struct tSiTsPacket
{
    tSiTsHeader header;
    uint8_t payloadLength;
    uint8_t *payload;
};

enum
{
    SI_TS_PACKET_SIZE = 188,
    SI_TS_SYNC_BYTE = 0x47,
    SI_SECTION_BUFFER_SIZE = 4096,
    SI_EIT_SCHEDULE_LISTS = 255,
    SI_NO_SLOT = 0xFFFF,
    SI_PID_COUNT = 8192,
};

// Values of tSiPidSlot::collect and ::role.
enum
{
    SI_SLOT_COLLECT = 0,
    SI_SLOT_COUNT_ONLY = 2,
    SI_SLOT_ROLE_NAMED_BY_PAT = 2,
    SI_SLOT_ROLE_NEW = 150,
};

struct tSiPidSlot
{
    uint32_t packets; // packets of this PID handed on (a lookup by the PAT handler counts too)
    uint16_t pid;
    uint32_t collect;    // SI_SLOT_COLLECT or SI_SLOT_COUNT_ONLY
    uint32_t role;       // SI_SLOT_ROLE_NEW, or SI_SLOT_ROLE_NAMED_BY_PAT
    uint16_t tableIndex; // entry of the PMT list or of an EIT schedule list for this PID
    uint8_t complete;    // 1 while buffer holds a complete section not yet handed on
    uint32_t length;     // bytes held in buffer, 0-4096
    uint8_t *buffer;     // SI_SECTION_BUFFER_SIZE bytes, made with the PID's first collected payload
};

struct tSiCollector
{
    tSiSectionArray<tSiPat> pat;
    tSiSectionArray<tSiPmt> *pmtList; // one per program_map_PID entry of the stored PATs
    uint16_t pmtListCount;
    tSiSectionArray<tSiCat> cat;
    tSiSectionArray<tSiTsdt> tsdt;
    tSiSectionArray<tSiNit> nitActual;
    tSiSectionArray<tSiNit> nitOther;
    tSiSectionArray<tSiBat> bat;
    tSiSectionArray<tSiSdt> sdtActual;
    tSiSectionArray<tSiSdt> sdtOther;
    // SI_EIT_SCHEDULE_LISTS arrays each, indexed by the PID's tableIndex (counts 0 when the lists
    // could not be made).
    tSiSectionArray<tSiEit> *eitScheduleActual;
    uint16_t eitScheduleActualCount;
    tSiSectionArray<tSiEit> *eitScheduleOther;
    uint16_t eitScheduleOtherCount;
    tSiSectionArray<tSiEit> eitPfActual;
    tSiSectionArray<tSiEit> eitPfOther;
    // The tables without section numbers: the latest section, present 1 once one was stored.
    tSiTableHolder<tSiRst> rst;
    tSiTableHolder<tSiTdt> tdt;
    tSiTableHolder<tSiTot> tot;
    tSiTableHolder<tSiSt> st;
    tSiSectionArray<tSiSit> sit;
    tSiTableHolder<tSiDit> dit;
    uint16_t slotCount;
    tSiPidSlot *slots;
    uint64_t packets; // packets handed to the collector
    // Beside the slots: for each of the 8192 PIDs its slot index + 1, 0 while it has none. Made by
    // SiCollectorInit; null (slots then searched in order) when it could not be.
    uint16_t *slotByPid;
};

// Codes given to the callback.
enum
{
    SI_COLLECT_PAT = 1,
    SI_COLLECT_PMT = 2,
    SI_COLLECT_CAT = 3,
    SI_COLLECT_TSDT = 4,
    SI_COLLECT_BAT = 5,
    SI_COLLECT_NIT_ACTUAL = 6,
    SI_COLLECT_NIT_OTHER = 7,
    SI_COLLECT_EIT_PF_ACTUAL = 8,
    SI_COLLECT_EIT_PF_OTHER = 9,
    SI_COLLECT_EIT_SCHEDULE_ACTUAL = 10,
    SI_COLLECT_EIT_SCHEDULE_OTHER = 11,
    SI_COLLECT_SDT_ACTUAL = 12,
    SI_COLLECT_SDT_OTHER = 13,
    SI_COLLECT_ST = 14,
    SI_COLLECT_RST = 15,
    SI_COLLECT_TOT = 16,
    SI_COLLECT_TDT = 17,
    SI_COLLECT_DIT = 18,
    SI_COLLECT_SIT = 19,
    SI_COLLECT_NEW_PID = 20,
    SI_COLLECT_PACKETS = 21, // the packet count reached a multiple of SI_COLLECT_PACKET_STEP
    SI_COLLECT_PACKET_STEP = 100000,
};

// Told of each event; its result is ignored.
typedef uint32_t (*tSiCollectorCallback)(tSiCollector *collector, uint32_t code);

void SiTablesAttach(void);
void SiTablesDetach(void);

// Prepares a fresh, empty collector with its two lists of SI_EIT_SCHEDULE_LISTS EIT schedule
// arrays; nothing for null.
void SiCollectorInit(tSiCollector *collector);
// Splits 188 packet bytes into out (payload copied to the heap); returns out. Null for a null
// argument.
tSiTsPacket *SiTsPacketHeader(tSiTsPacket *out, const uint8_t *bytes);
// Hands one split packet to the collector; a packet whose sync_byte is not 0x47 is ignored. The
// packet itself is left as it is.
void SiCollectPacket(const tSiTsPacket *packet, tSiCollector *collector, tSiCollectorCallback callback);
// Hands 188 packet bytes to the collector as SiTsPacketHeader and SiCollectPacket would, without
// the heap copy of the payload: for callers whose packet stays in place during the call.
void SiCollectTsBytes(const uint8_t *bytes, tSiCollector *collector, tSiCollectorCallback callback);
// Hands the whole 188-byte packets of a block (size bytes from bytes) to the collector as
// SiCollectTsBytes would, one after the other; bytes after the last whole packet are left alone.
void SiCollectTsBlock(const uint8_t *bytes, size_t size, tSiCollector *collector,
                      tSiCollectorCallback callback);
// Reads a TS file in 188-byte steps from its start, in blocks of whole packets and whole pages,
// into a fresh collector and hands it back through out (also the result); bytes after the last
// whole packet are left alone, and a file that cannot be opened gives an empty collector. The
// callback sees the working collector during reading, not out.
tSiCollector *SiReadTsFile(tSiCollector *out, const char *path, tSiCollectorCallback callback);
// Frees everything the collector owns and leaves it empty (as SiCollectorInit without its lists);
// nothing for null.
void SiFreeAllTables(tSiCollector *collector);

// The slot of a PID: found, its packets raised by 1; else a new slot (callback told
// SI_COLLECT_NEW_PID). SI_NO_SLOT when memory runs out.
uint16_t SiPidSlotFind(tSiCollector *collector, uint16_t pid, tSiCollectorCallback callback);
