/*
 * Judges each packet's continuity_counter against the state remembered for its PID.
 * TsCcCheckPacket guards against null arguments and passes the packet to check, which filters on
 * the header, finds the PID by search in the sorted entries, and either inserts a new entry or
 * picks the rule that fits the packet: plain counting, an unchanged counter when there is no
 * payload, or acceptance of a signalled jump. Those rules update the entry in place, so verdicts
 * depend on packets arriving in stream order. A checker must come from TsCcCreate, which also
 * attaches the Sys layer until TsCcDestroy.
 */
#include "sections/tscheck.h"

#include "sys/sys.h"

namespace {

const uint32_t kInitialCapacity = 100;
const uint32_t kGrowth = 10;
const uint16_t kNullPid = 0x1FFF;

// The result is positive when the wanted PID lies above the entry; both are 16-bit, so the 32-bit
// difference cannot overflow.
int32_t comparePid(const void *collection, int32_t index, const void *key)
{
    const uint16_t pid = static_cast<const tTsCcEntry *>(collection)[index].pid;
    const uint16_t wanted = *static_cast<const uint16_t *>(key);
    return static_cast<int32_t>(wanted) - static_cast<int32_t>(pid);
}

// Inserts a new entry at its sorted place; false when the array is full and cannot grow, in which
// case the PID stays unrecorded and the checker stays as it was.
bool insertEntry(tTsCcChecker *checker, int32_t hint, uint16_t pid, uint8_t cc, uint8_t disc)
{
    if (checker->count >= checker->capacity) {
        const uint32_t grown = checker->capacity + kGrowth;
        // The result goes into a local first, so a failed growth leaves the old array and capacity
        // in use.
        void *entries = SysRealloc(checker->entries, grown * static_cast<uint32_t>(sizeof(tTsCcEntry)));
        if (!entries)
            return false;
        checker->entries = static_cast<tTsCcEntry *>(entries);
        checker->capacity = grown;
    }
    // On a miss the hint is the last entry below the PID, or 0 when every entry is above it.
    uint32_t at = 0;
    // A hint of 0 is ambiguous, so the first entry decides: with PIDs 0x10 and 0x20 held, 0x18
    // goes to index 1 and 0x08 to index 0.
    if (checker->count > 0 && checker->entries[0].pid < pid)
        at = static_cast<uint32_t>(hint) + 1;
    // Moves from the top down, so that no entry is overwritten before it has been copied.
    for (uint32_t move = checker->count; move > at; --move)
        checker->entries[move] = checker->entries[move - 1];
    tTsCcEntry &entry = checker->entries[at];
    entry.pid = pid;
    entry.lastCc = cc;
    entry.discontinuity = disc;
    entry.pcrDiscontinuity = 0;
    entry.duplicate = 0;
    ++checker->count;
    return true;
}

uint32_t skipped(uint8_t cc, uint8_t old)
{
    // The mask handles the wrap: from 14 to 1 gives -14, masked to 2, for the missing 15 and 0.
    return static_cast<uint32_t>(cc - old - 1) & 0x0Fu;
}

uint32_t counterCheck(tTsCcEntry &entry, uint8_t cc, uint32_t &lost)
{
    const uint8_t old = entry.lastCc;
    if (cc == ((old + 1) & 0x0F)) {
        entry.duplicate = 0;
        entry.lastCc = cc;
        return TS_CC_OK;
    }
    // Only one repeat is tolerated; a second falls through to an error with 15 skipped.
    if (cc == old && entry.duplicate == 0) {
        entry.duplicate = 1;
        return TS_CC_DUPLICATE;
    }
    entry.duplicate = 0;
    // Resynchronises to the new counter, so one gap is reported once.
    entry.lastCc = cc;
    lost = skipped(cc, old);
    return TS_CC_CONTINUITY_ERROR;
}

// Packets without payload must not advance the counter.
uint32_t adaptationOnlyCheck(tTsCcEntry &entry, uint8_t cc, uint32_t &lost)
{
    const uint8_t old = entry.lastCc;
    entry.lastCc = cc;
    if (cc == old)
        return TS_CC_OK;
    lost = skipped(cc, old);
    return TS_CC_CONTINUITY_ERROR;
}

uint32_t accept(tTsCcEntry &entry, uint8_t cc)
{
    entry.lastCc = cc;
    return TS_CC_OK;
}

uint32_t check(tTsCcChecker *checker, const uint8_t *packet, uint32_t &lost)
{
    if (packet[0] != 0x47)
        return TS_CC_NO_SYNC;
    // Leaves before the PID is read, so a damaged header cannot disturb any entry.
    if (packet[1] & 0x80)
        return TS_CC_TRANSPORT_ERROR;
    const uint16_t pid = static_cast<uint16_t>(((packet[1] & 0x1F) << 8) | packet[2]);
    if (pid == kNullPid)
        return TS_CC_OK;

    const uint8_t cc = packet[3] & 0x0F;
    const uint8_t afc = (packet[3] >> 4) & 0x03;
    const bool payload = (afc & 0x01) != 0;
    const bool adaptation = (afc & 0x02) != 0;
    uint8_t disc = 0;
    uint8_t pcr = 0;
    // With a zero adaptation_field_length there is no flags byte, so both flags stay 0.
    if (adaptation && packet[4] > 0) {
        disc = (packet[5] >> 7) & 0x01;
        pcr = (packet[5] >> 4) & 0x01;
    }

    int32_t hint = 0;
    const int32_t found =
        SysSearch(checker->entries, static_cast<int32_t>(checker->count), &pid, comparePid, &hint);
    if (found < 0) {
        // The first packet only sets the starting point; if the insertion fails, the PID's next
        // packet is treated as new again.
        insertEntry(checker, hint, pid, cc, disc);
        return TS_CC_OK;
    }
    tTsCcEntry &entry = checker->entries[found];

    if (pcr) {
        // Only the change of the indicator from 0 to 1 excuses a jump; later PCR packets still
        // carrying it are counted normally.
        if (entry.discontinuity == 0 && disc == 1) {
            entry.pcrDiscontinuity = 1;
            entry.discontinuity = 1;
            return payload ? accept(entry, cc) : adaptationOnlyCheck(entry, cc, lost);
        }
        if (entry.discontinuity == 1 && disc == 0)
            entry.pcrDiscontinuity = 0;
        entry.discontinuity = disc;
        return payload ? counterCheck(entry, cc, lost) : adaptationOnlyCheck(entry, cc, lost);
    }
    if (!payload)
        return adaptationOnlyCheck(entry, cc, lost);
    if (!adaptation)
        return counterCheck(entry, cc, lost);
    entry.discontinuity = disc;
    // Once a PCR packet has raised pcrDiscontinuity, the indicator alone no longer excuses a jump
    // here.
    if (disc == 1 && entry.pcrDiscontinuity == 0)
        return accept(entry, cc);
    return counterCheck(entry, cc, lost);
}

} // namespace

tTsCcChecker *TsCcCreate(void)
{
    SysAttach();
    tTsCcChecker *checker = static_cast<tTsCcChecker *>(SysAlloc(sizeof(tTsCcChecker)));
    if (!checker) {
        SysDetach();
        return nullptr;
    }
    // All fields are set before the entries are allocated, because the failure path hands the
    // record to TsCcDestroy.
    checker->count = 0;
    checker->capacity = 0;
    checker->entries = static_cast<tTsCcEntry *>(SysCalloc(kInitialCapacity, sizeof(tTsCcEntry)));
    if (!checker->entries) {
        TsCcDestroy(checker);
        return nullptr;
    }
    checker->capacity = kInitialCapacity;
    TsCcReset(checker);
    return checker;
}

void TsCcDestroy(tTsCcChecker *checker)
{
    if (!checker)
        return;
    SysFreeIfSet(checker->entries);
    SysFreeIfSet(checker);
    SysDetach();
}

void TsCcReset(tTsCcChecker *checker)
{
    if (!checker)
        return;
    checker->count = 0;
    SysMemSet(checker->entries, 0, checker->capacity * static_cast<uint32_t>(sizeof(tTsCcEntry)));
}

uint32_t TsCcCheckPacket(tTsCcChecker *checker, const uint8_t *packet, uint32_t *lost)
{
    uint32_t skippedCount = 0;
    const uint32_t verdict = (checker && packet) ? check(checker, packet, skippedCount) : TS_CC_NO_SYNC;
    if (lost)
        *lost = skippedCount;
    return verdict;
}
