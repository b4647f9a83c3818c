#include "sections/tscheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Adaptation field flag bytes.
const uint8_t kNoFlags = 0x00;
const uint8_t kPcr = 0x10;
const uint8_t kDisc = 0x80;
const uint8_t kDiscPcr = 0x90;

// One crafted packet of a sequence, with the verdict and lost count it must give.
struct Step
{
    uint16_t pid;
    uint8_t cc;
    uint8_t afc;         // adaptation_field_control, 0-3
    uint8_t fieldLength; // adaptation_field_length, used when afc has an adaptation field
    uint8_t flags;       // the adaptation field's flag byte
    uint32_t verdict;
    uint32_t lost;
    uint8_t sync = 0x47;
    bool transportError = false;
};

std::array<uint8_t, 188> makePacket(const Step &step)
{
    std::array<uint8_t, 188> packet{};
    packet.fill(0xFF);
    packet[0] = step.sync;
    packet[1] = static_cast<uint8_t>((step.transportError ? 0x80 : 0x00) | 0x40 | ((step.pid >> 8) & 0x1F));
    packet[2] = static_cast<uint8_t>(step.pid & 0xFF);
    packet[3] = static_cast<uint8_t>((step.afc & 0x03) << 4 | (step.cc & 0x0F));
    if (step.afc & 0x02) {
        packet[4] = step.fieldLength;
        packet[5] = step.flags;
    } else {
        // Payload bytes that would read as a set discontinuity and PCR if mistaken for a field.
        packet[4] = 0x07;
        packet[5] = 0x90;
    }
    return packet;
}

Step payload(uint16_t pid, uint8_t cc, uint32_t verdict, uint32_t lost = 0)
{
    return {pid, cc, 1, 0, 0, verdict, lost};
}

Step withField(uint16_t pid, uint8_t cc, uint8_t afc, uint8_t flags, uint32_t verdict, uint32_t lost = 0)
{
    return {pid, cc, afc, 7, flags, verdict, lost};
}

struct Sequence
{
    const char *name;
    std::vector<Step> steps;
};

} // namespace

TEST(TsCcCheckPacket, SequencesGiveTheirVerdictsAndLostCounts)
{
    const Sequence sequences[] = {
        {"first packet of PID 0 is taken, a repeat is a duplicate, a second repeat loses 15",
         {payload(0, 5, TS_CC_OK), payload(0, 5, TS_CC_DUPLICATE),
          payload(0, 5, TS_CC_CONTINUITY_ERROR, 15)}},
        {"any counter starts a new PID",
         {payload(0x100, 9, TS_CC_OK), payload(0x100, 10, TS_CC_OK), payload(0x101, 3, TS_CC_OK)}},
        {"15 is followed by 0",
         {payload(0x20, 14, TS_CC_OK), payload(0x20, 15, TS_CC_OK), payload(0x20, 0, TS_CC_OK)}},
        {"skipped counters count the missing packets modulo 16",
         {payload(0x20, 14, TS_CC_OK), payload(0x20, 1, TS_CC_CONTINUITY_ERROR, 2),
          payload(0x20, 3, TS_CC_CONTINUITY_ERROR, 1), payload(0x20, 2, TS_CC_CONTINUITY_ERROR, 14),
          payload(0x20, 3, TS_CC_OK)}},
        {"a duplicate does not move the position and the next in order clears it",
         {payload(0x30, 3, TS_CC_OK), payload(0x30, 3, TS_CC_DUPLICATE), payload(0x30, 4, TS_CC_OK),
          payload(0x30, 4, TS_CC_DUPLICATE), payload(0x30, 6, TS_CC_CONTINUITY_ERROR, 1)}},
        {"an error after a duplicate starts from the new counter",
         {payload(0x30, 3, TS_CC_OK), payload(0x30, 3, TS_CC_DUPLICATE),
          payload(0x30, 9, TS_CC_CONTINUITY_ERROR, 5), payload(0x30, 9, TS_CC_DUPLICATE),
          payload(0x30, 10, TS_CC_OK)}},
        {"adaptation-only packets must keep the counter; advancing by one is an error with 0 lost",
         {payload(0x40, 7, TS_CC_OK), withField(0x40, 7, 2, kNoFlags, TS_CC_OK),
          withField(0x40, 8, 2, kNoFlags, TS_CC_CONTINUITY_ERROR, 0),
          withField(0x40, 11, 2, kNoFlags, TS_CC_CONTINUITY_ERROR, 2), payload(0x40, 12, TS_CC_OK)}},
        {"adaptation-only packets do not touch the duplicate mark",
         {payload(0x41, 7, TS_CC_OK), payload(0x41, 7, TS_CC_DUPLICATE),
          withField(0x41, 7, 2, kNoFlags, TS_CC_OK), payload(0x41, 7, TS_CC_CONTINUITY_ERROR, 15)}},
        {"afc 0 counts as neither payload nor adaptation field",
         {payload(0x42, 2, TS_CC_OK),
          {0x42, 2, 0, 0, 0, TS_CC_OK, 0},
          {0x42, 3, 0, 0, 0, TS_CC_CONTINUITY_ERROR, 0}}},
        {"a payload packet with field and counter in order is checked like any other",
         {payload(0x43, 2, TS_CC_OK), withField(0x43, 3, 3, kNoFlags, TS_CC_OK),
          withField(0x43, 3, 3, kNoFlags, TS_CC_DUPLICATE),
          withField(0x43, 5, 3, kNoFlags, TS_CC_CONTINUITY_ERROR, 1)}},
        {"without PCRs every packet with field, payload and the indicator set is let through",
         {payload(0x50, 1, TS_CC_OK), withField(0x50, 9, 3, kDisc, TS_CC_OK),
          withField(0x50, 2, 3, kDisc, TS_CC_OK), payload(0x50, 3, TS_CC_OK),
          payload(0x50, 9, TS_CC_CONTINUITY_ERROR, 5)}},
        {"the indicator on a payload packet without field is not read",
         {payload(0x51, 1, TS_CC_OK), payload(0x51, 9, TS_CC_CONTINUITY_ERROR, 7)}},
        {"on a PCR PID only the packet that raises the indicator passes; a PCR packet lowers it",
         {withField(0x60, 0, 3, kPcr, TS_CC_OK), withField(0x60, 9, 3, kDiscPcr, TS_CC_OK),
          withField(0x60, 3, 3, kDisc, TS_CC_CONTINUITY_ERROR, 9),
          withField(0x60, 8, 3, kDiscPcr, TS_CC_CONTINUITY_ERROR, 4), withField(0x60, 9, 3, kPcr, TS_CC_OK),
          withField(0x60, 3, 3, kDiscPcr, TS_CC_OK), withField(0x60, 4, 3, kPcr, TS_CC_OK)}},
        {"a raising PCR packet without payload goes through the adaptation-only check",
         {withField(0x61, 4, 3, kPcr, TS_CC_OK), withField(0x61, 4, 2, kDiscPcr, TS_CC_OK),
          withField(0x61, 6, 2, kPcr, TS_CC_CONTINUITY_ERROR, 1),
          withField(0x61, 9, 2, kDiscPcr, TS_CC_CONTINUITY_ERROR, 2)}},
        {"a PCR packet with the indicator already recorded is counter-checked",
         {withField(0x62, 0, 3, kDiscPcr, TS_CC_OK),
          withField(0x62, 7, 3, kDiscPcr, TS_CC_CONTINUITY_ERROR, 6),
          withField(0x62, 8, 3, kDiscPcr, TS_CC_OK)}},
        {"once a PCR packet has lowered the indicator, a field with it passes again without PCR",
         {withField(0x63, 0, 3, kPcr, TS_CC_OK), withField(0x63, 9, 3, kDiscPcr, TS_CC_OK),
          withField(0x63, 10, 3, kDisc, TS_CC_OK), withField(0x63, 11, 3, kPcr, TS_CC_OK),
          withField(0x63, 2, 3, kDisc, TS_CC_OK), payload(0x63, 3, TS_CC_OK),
          payload(0x63, 5, TS_CC_CONTINUITY_ERROR, 1)}},
        {"an adaptation_field_length of 0 carries neither discontinuity nor PCR",
         {payload(0x70, 1, TS_CC_OK),
          {0x70, 9, 3, 0, kDiscPcr, TS_CC_CONTINUITY_ERROR, 7},
          {0x70, 9, 2, 0, kDiscPcr, TS_CC_OK, 0}}},
        {"a wrong sync byte is answered first and changes nothing",
         {payload(0x80, 1, TS_CC_OK),
          {0x80, 9, 1, 0, 0, TS_CC_NO_SYNC, 0, 0x46, false},
          {0x80, 9, 1, 0, 0, TS_CC_NO_SYNC, 0, 0x00, true},
          payload(0x80, 2, TS_CC_OK)}},
        {"the transport error bit is answered before the PID is looked at and changes nothing",
         {payload(0x81, 1, TS_CC_OK),
          {0x81, 9, 1, 0, 0, TS_CC_TRANSPORT_ERROR, 0, 0x47, true},
          {0x1FFF, 9, 1, 0, 0, TS_CC_TRANSPORT_ERROR, 0, 0x47, true},
          payload(0x81, 2, TS_CC_OK)}},
        {"null packets are never checked",
         {payload(0x1FFF, 1, TS_CC_OK), payload(0x1FFF, 1, TS_CC_OK), payload(0x1FFF, 9, TS_CC_OK),
          withField(0x1FFF, 3, 2, kNoFlags, TS_CC_OK)}},
        {"PIDs are followed independently",
         {payload(0x90, 1, TS_CC_OK), payload(0x91, 8, TS_CC_OK), payload(0x90, 2, TS_CC_OK),
          payload(0x91, 9, TS_CC_OK), payload(0x91, 9, TS_CC_DUPLICATE), payload(0x90, 2, TS_CC_DUPLICATE),
          payload(0x90, 4, TS_CC_CONTINUITY_ERROR, 1), payload(0x91, 10, TS_CC_OK)}},
    };

    for (bool withLost : {true, false}) {
        for (const Sequence &sequence : sequences) {
            tTsCcChecker *checker = TsCcCreate();
            ASSERT_NE(checker, nullptr);
            for (size_t i = 0; i < sequence.steps.size(); ++i) {
                const Step &step = sequence.steps[i];
                const std::array<uint8_t, 188> packet = makePacket(step);
                uint32_t lost = 99;
                const uint32_t verdict = TsCcCheckPacket(checker, packet.data(), withLost ? &lost : nullptr);
                EXPECT_EQ(verdict, step.verdict) << sequence.name << ", packet " << i;
                if (withLost) {
                    EXPECT_EQ(lost, step.lost) << sequence.name << ", packet " << i;
                }
            }
            TsCcDestroy(checker);
        }
    }
}

TEST(TsCcCheckPacket, OnlyCheckedPacketsAddEntries)
{
    tTsCcChecker *checker = TsCcCreate();
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->count, 0u);
    EXPECT_EQ(checker->capacity, 100u);
    const Step skipped[] = {
        payload(0x1FFF, 0, TS_CC_OK),
        {0x10, 0, 1, 0, 0, TS_CC_NO_SYNC, 0, 0xB8, false},
        {0x11, 0, 1, 0, 0, TS_CC_TRANSPORT_ERROR, 0, 0x47, true},
    };
    for (const Step &step : skipped) {
        const std::array<uint8_t, 188> packet = makePacket(step);
        EXPECT_EQ(TsCcCheckPacket(checker, packet.data(), nullptr), step.verdict);
    }
    EXPECT_EQ(checker->count, 0u);
    const std::array<uint8_t, 188> packet = makePacket(payload(0, 4, TS_CC_OK));
    EXPECT_EQ(TsCcCheckPacket(checker, packet.data(), nullptr), TS_CC_OK);
    ASSERT_EQ(checker->count, 1u);
    EXPECT_EQ(checker->entries[0].pid, 0);
    EXPECT_EQ(checker->entries[0].lastCc, 4);
    TsCcDestroy(checker);
}

TEST(TsCcChecker, GrowsByTenAndKeepsEntriesSortedWhateverTheArrivalOrder)
{
    tTsCcChecker *checker = TsCcCreate();
    ASSERT_NE(checker, nullptr);
    // 101 distinct PIDs in a scrambled order, each arriving twice.
    std::vector<uint16_t> pids;
    for (uint32_t i = 0; i < 101; ++i)
        pids.push_back(static_cast<uint16_t>((i * 2693u + 77u) % 0x1FFF));
    for (int pass = 0; pass < 2; ++pass) {
        for (uint16_t pid : pids) {
            const std::array<uint8_t, 188> packet =
                makePacket(payload(pid, static_cast<uint8_t>(pid + pass), 0));
            uint32_t lost = 99;
            ASSERT_EQ(TsCcCheckPacket(checker, packet.data(), &lost), TS_CC_OK) << pid;
            EXPECT_EQ(lost, 0u);
        }
        EXPECT_EQ(checker->count, 101u);
        EXPECT_EQ(checker->capacity, 110u);
    }
    std::vector<uint16_t> sorted = pids;
    std::sort(sorted.begin(), sorted.end());
    for (uint32_t i = 0; i < checker->count; ++i) {
        EXPECT_EQ(checker->entries[i].pid, sorted[i]) << i;
        EXPECT_EQ(checker->entries[i].lastCc, (sorted[i] + 1) & 0x0F) << i;
    }
    TsCcDestroy(checker);
}

TEST(TsCcChecker, HoldsAtMostEveryPidButTheNullPid)
{
    tTsCcChecker *checker = TsCcCreate();
    ASSERT_NE(checker, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t pid = 0x1FFF + 1; pid-- > 0;) {
            const std::array<uint8_t, 188> packet = makePacket(payload(static_cast<uint16_t>(pid), 0, 0));
            TsCcCheckPacket(checker, packet.data(), nullptr);
        }
    }
    EXPECT_EQ(checker->count, 0x1FFFu);
    EXPECT_EQ(checker->capacity, 8200u);
    for (uint32_t i = 0; i < checker->count; ++i)
        ASSERT_EQ(checker->entries[i].pid, i);
    TsCcDestroy(checker);
}

TEST(TsCcChecker, ResetForgetsPidsButKeepsCapacity)
{
    tTsCcChecker *checker = TsCcCreate();
    ASSERT_NE(checker, nullptr);
    for (uint16_t pid = 0; pid < 105; ++pid) {
        const std::array<uint8_t, 188> packet = makePacket(payload(pid, 3, 0));
        TsCcCheckPacket(checker, packet.data(), nullptr);
    }
    ASSERT_EQ(checker->capacity, 110u);
    TsCcReset(checker);
    EXPECT_EQ(checker->count, 0u);
    EXPECT_EQ(checker->capacity, 110u);
    for (uint32_t i = 0; i < checker->capacity; ++i) {
        const tTsCcEntry &entry = checker->entries[i];
        ASSERT_EQ(entry.pid | entry.lastCc | entry.discontinuity | entry.pcrDiscontinuity | entry.duplicate,
                  0)
            << i;
    }
    // A formerly known PID starts afresh whatever its counter.
    const std::array<uint8_t, 188> packet = makePacket(payload(7, 12, 0));
    EXPECT_EQ(TsCcCheckPacket(checker, packet.data(), nullptr), TS_CC_OK);
    EXPECT_EQ(checker->count, 1u);
    TsCcDestroy(checker);
}

TEST(TsCcCheckPacket, NullCheckerOrPacketIsRefusedAndClearsLost)
{
    tTsCcChecker *checker = TsCcCreate();
    ASSERT_NE(checker, nullptr);
    const std::array<uint8_t, 188> packet = makePacket(payload(1, 0, 0));
    uint32_t lost = 99;
    EXPECT_EQ(TsCcCheckPacket(nullptr, packet.data(), &lost), TS_CC_NO_SYNC);
    EXPECT_EQ(lost, 0u);
    lost = 99;
    EXPECT_EQ(TsCcCheckPacket(checker, nullptr, &lost), TS_CC_NO_SYNC);
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(checker->count, 0u);
    TsCcReset(nullptr);
    TsCcDestroy(nullptr);
    TsCcDestroy(checker);
}
