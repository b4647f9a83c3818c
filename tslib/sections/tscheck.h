// TS continuity checker: fed one 188-byte transport-stream packet at a time, it says whether the
// packet's continuity_counter follows on from the previous packet of the same PID, and if not, how
// many packets are missing. It keeps one small entry per PID seen, in an array sorted by PID. It
// is not the section collector and shares nothing with it or the engine; a checker is used by one
// thread at a time.
#pragma once

#include <cstdint>

// Verdicts of TsCcCheckPacket.
constexpr uint32_t TS_CC_OK = 0;               // in order, or nothing to check (new PID, null packet,
                                               // accepted discontinuity)
constexpr uint32_t TS_CC_CONTINUITY_ERROR = 1; // the lost count says how many packets are missing
constexpr uint32_t TS_CC_DUPLICATE = 2;        // the counter repeats the previous one for the first time
constexpr uint32_t TS_CC_NO_SYNC = 3;          // the first byte is not 0x47 (also a null checker or packet)
constexpr uint32_t TS_CC_TRANSPORT_ERROR = 4;  // transport_error_indicator is set

struct tTsCcEntry
{
    uint16_t pid;
    uint8_t lastCc;           // counter of the packet taken as the PID's current position
    uint8_t discontinuity;    // discontinuity_indicator last recorded
    uint8_t pcrDiscontinuity; // raised by a PCR packet with the indicator, lowered by one without
    uint8_t duplicate;        // the previous packet repeated the counter of the one before it
};
static_assert(sizeof(tTsCcEntry) == 6, "tTsCcEntry is packed");

struct tTsCcChecker
{
    uint32_t count;      // PIDs held
    uint32_t capacity;   // entries allocated: 100, then 10 more whenever full; never shrunk
    tTsCcEntry *entries; // first count in use, ascending PID, each PID once
};

// Null when the record or its entries cannot be allocated.
tTsCcChecker *TsCcCreate(void);
void TsCcDestroy(tTsCcChecker *checker);
// Forgets every PID; keeps the allocated capacity.
void TsCcReset(tTsCcChecker *checker);
// Checks one packet (only its first six bytes are read). lost, when not null, always receives the
// number of counter values skipped modulo 16, 0 unless the verdict is TS_CC_CONTINUITY_ERROR.
uint32_t TsCcCheckPacket(tTsCcChecker *checker, const uint8_t *packet, uint32_t *lost);
