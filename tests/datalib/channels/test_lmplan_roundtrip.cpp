// TVLIM round trips over the whole value space: every limit slot off, at both ends of its range
// and in its middle (the signed level differences too), in plans saved through the store to a local
// drive, loaded, compared slot by slot, saved again and compared byte by byte; seeded random plans
// on top. A plan that its reader would refuse is refused at save.
#include "roundtrip_fixture.h"
#include "channels/lmplan.h"

#include <cstring>
#include <memory>

using namespace RoundTripTest;

namespace {

struct LmFree
{
    void operator()(tLmPlan *plan) const { LmPlanFree(plan); }
};
using LmPtr = std::unique_ptr<tLmPlan, LmFree>;

bool isSpare(int slot)
{
    return LmSlotMinimum[slot] == 0 && LmSlotMaximum[slot] == 0;
}

class LmPlanRoundTrip : public AttachedDriveTest
{
protected:
    void roundTrip(tLmPlan *plan, const std::string &what)
    {
        SCOPED_TRACE(what);
        uint32_t first = 0;
        ASSERT_EQ(LmPlanSave(plan, &drive, &first), LMPLAN_OK);
        int code = -1;
        LmPtr back(LmPlanLoad(&drive, first, &code));
        ASSERT_EQ(code, LMPLAN_OK);
        ASSERT_TRUE(back);
        EXPECT_EQ(std::memcmp(back->name, plan->name, LM_NAME_SIZE), 0);
        for (int slot = 0; slot < LM_SLOT_COUNT; ++slot)
            EXPECT_EQ(int(back->limits[slot]), int(plan->limits[slot])) << "slot " << slot;
        EXPECT_EQ(LmPlanCrc(back.get()), LmPlanCrc(plan));
        uint32_t second = 0;
        ASSERT_EQ(LmPlanSave(back.get(), &drive, &second), LMPLAN_OK);
        EXPECT_EQ(fileText(&drive, first), fileText(&drive, second));
        LmPlanDeleteFile(&drive, first);
        LmPlanDeleteFile(&drive, second);
    }
};

uint8_t slotByte(int, int value)
{
    return uint8_t(int8_t(value));
}

} // namespace

TEST_F(LmPlanRoundTrip, EveryLimitOffAtItsEndsAndInItsMiddle)
{
    // One plan per choice: every slot off, at its minimum, its maximum, its middle; then each slot
    // alone at each of the four with the others at their defaults.
    const char *const choices[] = {"off", "minimum", "maximum", "middle"};
    const auto valueOf = [](int slot, int choice) {
        const int low = LmSlotMinimum[slot];
        const int high = LmSlotMaximum[slot];
        switch (choice) {
        case 0:
            return int(int8_t(LM_OFF_BYTE));
        case 1:
            return low;
        case 2:
            return high;
        default:
            return low + (high - low) / 2;
        }
    };
    for (int choice = 0; choice < 4; ++choice) {
        LmPtr plan(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
        for (int slot = 0; slot < LM_SLOT_COUNT; ++slot) {
            if (!isSpare(slot))
                plan->limits[slot] = slotByte(slot, valueOf(slot, choice));
        }
        roundTrip(plan.get(), std::string("every slot ") + choices[choice]);
    }
    for (int slot = 0; slot < LM_SLOT_COUNT; ++slot) {
        if (isSpare(slot))
            continue;
        for (int choice = 0; choice < 4; ++choice) {
            LmPtr plan(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
            plan->limits[slot] = slotByte(slot, valueOf(slot, choice));
            roundTrip(plan.get(), "slot " + std::to_string(slot) + " " + choices[choice]);
        }
    }
}

TEST_F(LmPlanRoundTrip, SeededRandomPlans)
{
    const uint32_t s = seed();
    SCOPED_TRACE("seed " + std::to_string(s) + " (OSTREL_ROUNDTRIP_SEED repeats it)");
    std::mt19937 random(s);
    for (int round = 0; round < 30; ++round) {
        LmPtr plan(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
        LmPlanSetName(plan.get(), ("Limits " + std::to_string(random() % 100000)).c_str());
        for (int slot = 0; slot < LM_SLOT_COUNT; ++slot) {
            if (isSpare(slot))
                continue;
            const int low = LmSlotMinimum[slot];
            const int high = LmSlotMaximum[slot];
            plan->limits[slot] = random() % 8 == 0 ? uint8_t(LM_OFF_BYTE)
                                                   : slotByte(slot, low + int(random() % uint32_t(high - low + 1)));
        }
        roundTrip(plan.get(), "round " + std::to_string(round));
    }
}

TEST_F(LmPlanRoundTrip, APlanItsReaderWouldRefuseIsRefusedAtSaveAndTheFileStays)
{
    LmPtr plan(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    uint32_t id = 0;
    ASSERT_EQ(LmPlanSave(plan.get(), &drive, &id), LMPLAN_OK);
    const std::vector<uint8_t> old = fileBytes(&drive, id);
    // A BER exponent above 12, a level beyond its range, no name.
    for (int slot = 0; slot < LM_SLOT_COUNT; ++slot) {
        if (isSpare(slot) || LmSlotMaximum[slot] >= 126)
            continue;
        LmPtr bad(LmPlanCopy(plan.get(), nullptr));
        bad->limits[slot] = uint8_t(LmSlotMaximum[slot] + 1);
        uint32_t again = id;
        EXPECT_EQ(LmPlanSave(bad.get(), &drive, &again), LMPLAN_ERR_FORMAT) << "slot " << slot;
        EXPECT_EQ(fileBytes(&drive, id), old);
    }
    LmPtr unnamed(LmPlanCopy(plan.get(), nullptr));
    LmPlanSetName(unnamed.get(), " ");
    uint32_t again = id;
    EXPECT_EQ(LmPlanSave(unnamed.get(), &drive, &again), LMPLAN_ERR_FORMAT);
    EXPECT_EQ(fileBytes(&drive, id), old);
}

TEST_F(LmPlanRoundTrip, TheNameCarriesEveryCharacterButBlanksAtTheEndsAndLineBreaks)
{
    const auto name = [&](const std::string &text) {
        LmPtr plan(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
        LmPlanSetName(plan.get(), text.c_str());
        uint32_t id = 0;
        if (LmPlanSave(plan.get(), &drive, &id) != LMPLAN_OK)
            return std::string();
        LmPtr back(LmPlanLoad(&drive, id, nullptr));
        LmPlanDeleteFile(&drive, id);
        char out[LM_NAME_SIZE + 1] = {};
        LmPlanGetName(back.get(), out, sizeof out);
        return std::string(out);
    };
    EXPECT_EQ(lostCharacters(LM_NAME_SIZE - 1, name), iniNotCarried());
}
