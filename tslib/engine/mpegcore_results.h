// What the engine derives from its tree and the co-processor's running values: the program table
// with per-PID bitrates and shares, the service and network names, the rate block with the error
// group totals, the searches over the parsed tables, and snapshots of everything an engine knows.
// Included by mpegcore.h.
#pragma once

#include <cstddef>
#include <cstdint>

struct tMpegCore;

constexpr uint32_t MPEG_PROGRAM_CAPACITY = 100;
constexpr uint32_t MPEG_PROGRAM_PID_CAPACITY = 40;
constexpr uint32_t MPEG_NAME_UNITS = 128; // 256 bytes, of which the names fill at most 128
constexpr uint32_t MPEG_NAME_BYTES = 128;

// Stored sizes in snapshots.
constexpr uint32_t MPEG_PROGRAM_RECORD_SIZE = 800;
constexpr uint32_t MPEG_PROGRAM_PID_SIZE = 13;
constexpr uint32_t MPEG_RATES_SIZE = 310;
constexpr uint32_t MPEG_LOG_ENTRY_SIZE = 12;

// The program table and the rate block are laid out byte for byte as they are stored: records of
// 800 bytes after the u16 count, PID entries of 13 bytes, a rate block of 310 bytes. Fields at
// offsets their type cannot be aligned to are tMpegUnaligned.
struct tMpegProgramPid
{
    // Bits 0-2 the PID record's kind, bit 3 the PID node's data byte 1 bit 7, bit 4 its error mark.
    uint8_t flags;
    uint8_t marker;               // bit 7 set
    tMpegUnaligned<uint16_t> pid; // 13 bits
    tMpegUnaligned<uint16_t> zero;
    uint8_t subItemErrorMark;         // 1 when the record's first object sub-item carries an error mark
    tMpegUnaligned<uint16_t> share;   // per mille of the transport stream
    tMpegUnaligned<uint32_t> bitrate; // bit/s
};
static_assert(sizeof(tMpegProgramPid) == MPEG_PROGRAM_PID_SIZE, "PID entry of 13 bytes");
static_assert(offsetof(tMpegProgramPid, pid) == 2 && offsetof(tMpegProgramPid, subItemErrorMark) == 6 &&
                  offsetof(tMpegProgramPid, share) == 7 && offsetof(tMpegProgramPid, bitrate) == 9,
              "PID entry fields");

// Records follow the table's u16 count, so nothing wider than two bytes is aligned in them.
struct tMpegProgram
{
    char16_t name[MPEG_NAME_UNITS]; // at most 64 units, not always terminated
    uint16_t programNumber;
    // Bit 0 a PID is flagged, bits 1-3 = 2 at creation, bits 4-15 PIDs whose data block was read.
    uint16_t flags;
    uint16_t errorMark;
    uint16_t pidCount;
    tMpegProgramPid pids[MPEG_PROGRAM_PID_CAPACITY];
    uint8_t byte784;
    uint8_t byte785;
    uint16_t share;
    tMpegUnaligned<uint32_t> bitrate;
    tMpegUnaligned<uint64_t> packets;
};
static_assert(sizeof(tMpegProgram) == MPEG_PROGRAM_RECORD_SIZE && alignof(tMpegProgram) == 2,
              "program record of 800 bytes");
static_assert(offsetof(tMpegProgram, programNumber) == 256 && offsetof(tMpegProgram, flags) == 258 &&
                  offsetof(tMpegProgram, errorMark) == 260 && offsetof(tMpegProgram, pidCount) == 262 &&
                  offsetof(tMpegProgram, pids) == 264 && offsetof(tMpegProgram, byte784) == 784 &&
                  offsetof(tMpegProgram, share) == 786 && offsetof(tMpegProgram, bitrate) == 788 &&
                  offsetof(tMpegProgram, packets) == 792,
              "program record fields");

struct tMpegPrograms
{
    uint16_t count;
    tMpegProgram records[MPEG_PROGRAM_CAPACITY];
};
static_assert(offsetof(tMpegPrograms, records) == 2 &&
                  sizeof(tMpegPrograms) == 2 + MPEG_PROGRAM_CAPACITY * MPEG_PROGRAM_RECORD_SIZE,
              "u16 count, then the records");

struct tMpegRates
{
    tMpegUnaligned<uint32_t> milliseconds; // B
    tMpegUnaligned<uint32_t> zero;
    char16_t networkName[MPEG_NAME_UNITS];
    tMpegUnaligned<uint64_t> total;   // P1 + P2 + P3
    tMpegUnaligned<uint32_t> word272; // common block bytes 52-55 shifted right by one
    uint8_t pidWord[3];               // bit 0 common block byte 52 bit 0, bits 1-23 distinct PIDs
    uint8_t programCount;
    uint16_t shareP2;
    uint16_t shareP3;
    uint16_t shareP1;
    tMpegUnaligned<uint64_t> errorsFirst;  // classes 0 and 2 to 9
    tMpegUnaligned<uint64_t> errorsSecond; // classes 10 to 30
    tMpegUnaligned<uint64_t> errorsThird;  // classes 31 to 53
};
static_assert(sizeof(tMpegRates) == MPEG_RATES_SIZE, "rate block of 310 bytes");
static_assert(offsetof(tMpegRates, zero) == 4 && offsetof(tMpegRates, networkName) == 8 &&
                  offsetof(tMpegRates, total) == 264 && offsetof(tMpegRates, word272) == 272 &&
                  offsetof(tMpegRates, pidWord) == 276 && offsetof(tMpegRates, programCount) == 279 &&
                  offsetof(tMpegRates, shareP2) == 280 && offsetof(tMpegRates, shareP3) == 282 &&
                  offsetof(tMpegRates, shareP1) == 284 && offsetof(tMpegRates, errorsFirst) == 286 &&
                  offsetof(tMpegRates, errorsSecond) == 294 && offsetof(tMpegRates, errorsThird) == 302,
              "rate block fields");

// A snapshot's transfer function: moves count bytes, answers how many it moved and sets the error
// to 0 on success. It runs on the engine thread, a save's while the tree lock is held: it must not
// call the engine.
typedef uint32_t (*tMpegTransferFunction)(uint32_t handle, uint8_t *bytes, uint32_t count, uint32_t *error);

// Waiting calls: 9998 for a null function or handle, 9999 for a handle that is not live, 9949 on
// the engine thread. A load makes the engine answer as a local-backend engine.
uint32_t MpegCoreSaveSnapshot(tMpegCore *engine, uint32_t handle, tMpegTransferFunction write);
uint32_t MpegCoreLoadSnapshot(tMpegCore *engine, uint32_t handle, tMpegTransferFunction read);

// The blocks inside the engine, not copies; null for a handle that is not live. The engine thread
// rebuilds them without the lock: read them while no analysis runs and no command is pending.
const tMpegRates *MpegCoreGetRates(tMpegCore *engine);
const tMpegPrograms *MpegCoreGetPrograms(tMpegCore *engine);
const tMpegProgram *MpegCoreFindProgramOfPid(tMpegCore *engine, uint16_t pid);

// Searches over the parsed tables: 1 found (id written), 0 otherwise.
uint32_t MpegCoreFindPmtObject(tMpegCore *engine, uint16_t programNumber, uint32_t *objectId);
uint32_t MpegCoreFindEitPfObject(tMpegCore *engine, uint16_t serviceId, uint32_t *objectId);
uint32_t MpegCoreFindSdtObject(tMpegCore *engine, uint32_t *objectId);
// The network name of the NIT actual into buffer (size bytes); the bytes written.
uint32_t MpegCoreNetworkName(tMpegCore *engine, char16_t *buffer, uint32_t size, uint32_t *found);
