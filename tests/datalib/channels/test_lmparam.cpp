/*
 * Checks how the channel limits of a plan are read, set, stepped, clamped and switched off, both
 * through the LmItems table and through the named setters and getters. A limit lives as one byte
 * in the plan's limits array, where 127 means off, while callers see an int32_t answer with LM_OFF
 * in its place. The expected numbers come from kLimits, which is matched to LmItems by row index,
 * so the table-driven tests walk both with one counter. Plans are created inside the tests, so no
 * state passes from one test to the next.
 */
#include "channels/lmplan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Makes unique_ptr release a plan through LmPlanFree when it leaves scope, which in the loops
// below is once per iteration. unique_ptr doesn't call the deleter for a null pointer.
struct PlanDeleter
{
    void operator()(tLmPlan *plan) const { LmPlanFree(plan); }
};
using Plan = std::unique_ptr<tLmPlan, PlanDeleter>;

// Each call gives a separate plan owned by the caller, so a second one can serve as the untouched
// reference for a comparison.
Plan newPlan(int mode = LMPLAN_NEW_DEFAULTS)
{
    return Plan(LmPlanNew(mode, nullptr));
}

// Every limit as the item table lists it, with its slot, range and default written out by hand.
struct Limit
{
    const char *name;
    // Index into the plan's limits array. It doesn't follow the row order: row 0 is slot 3, for
    // example.
    int slot;
    // Negative only in the two analog-digital rows, which is how the stepping test tells signed
    // limits from the others.
    int minimum;
    int maximum;
    int defaultValue; // 127: off
};

// Row N must describe LmItems[N], because the tests use one index for both. The first four rows
// are the limits without a channel kind, and the first test relies on that position. Slot numbers
// have gaps, such as 20 between the pilot and digital C/N rows.
const Limit kLimits[LM_ITEM_COUNT] = {
    {"adjacent difference max", 3, 2, 10, 3},
    {"all difference max", 2, 5, 30, 15},
    {"analog-digital difference max", 1, -30, 30, 10},
    {"analog-digital difference min", 0, -30, 30, 0},
    {"level min analog", 4, 20, 120, 60},
    {"level min pilot", 5, 20, 120, 60},
    {"level min fm", 6, 20, 120, 60},
    {"level min digital", 7, 20, 120, 50},
    {"level min j83", 8, 20, 120, 50},
    {"level min dvbt", 9, 20, 120, 50},
    {"level min dvbt2", 10, 20, 120, 50},
    {"level max analog", 11, 20, 120, 80},
    {"level max pilot", 12, 20, 120, 80},
    {"level max fm", 13, 20, 120, 80},
    {"level max digital", 14, 20, 120, 80},
    {"level max j83", 15, 20, 120, 80},
    {"level max dvbt", 16, 20, 120, 80},
    {"level max dvbt2", 17, 20, 120, 80},
    {"cn min analog", 18, 15, 55, 43},
    {"cn min pilot", 19, 15, 55, 127},
    {"cn min digital", 21, 15, 55, 31},
    {"cn min j83", 22, 15, 55, 127},
    {"cn min dvbt", 23, 15, 55, 127},
    {"cn min dvbt2", 24, 15, 55, 127},
    {"va 1st min", 46, 5, 25, 10},
    {"va 2nd min", 47, 5, 25, 10},
    {"va nicam min", 48, 15, 35, 20},
    {"va 1st max", 49, 5, 25, 20},
    {"va 2nd max", 50, 5, 25, 20},
    {"va nicam max", 51, 15, 35, 30},
    {"pre ber dvbt", 41, 3, 6, 6},
    {"pre ber dvbt2", 42, 3, 6, 3},
    {"post ber j83", 43, 4, 8, 7},
    {"post ber dvbt", 44, 4, 8, 7},
    {"post ber dvbt2", 45, 4, 8, 6},
    {"mer qpsk dvbt", 30, 2, 35, 13},
    {"mer qpsk dvbt2", 35, 4, 35, 8},
    {"mer qam16 dvbt", 31, 6, 35, 20},
    {"mer qam16 dvbt2", 36, 10, 35, 14},
    {"mer qam64 j83", 27, 25, 40, 31},
    {"mer qam64 dvbt", 32, 10, 35, 27},
    {"mer qam64 dvbt2", 37, 16, 35, 19},
    {"mer qam128 j83", 28, 25, 40, 34},
    {"mer qam256 j83", 29, 25, 40, 37},
    {"mer qam256 dvbt2", 39, 22, 35, 24},
};

// Turns an expected slot value into what a getter or setter returns for it: 127 becomes LM_OFF,
// and other values pass unchanged.
int32_t answer(int value)
{
    return value == 127 ? LM_OFF : value;
}

// Gives the stored form of a limit. Negative values go through a signed byte first, so -30 is
// expected in the slot as 226.
uint8_t byteOf(int value)
{
    return uint8_t(int8_t(value));
}

} // namespace

TEST(LmParam, ItemTableReachesEachLimitsSlotWithItsKindAndEndsWithAnEmptyRow)
{
    for (int row = 0; row < LM_ITEM_COUNT; ++row) {
        const Limit &limit = kLimits[row];
        SCOPED_TRACE(limit.name);
        const tLmItem &item = LmItems[row];
        ASSERT_NE(item.get, nullptr);
        ASSERT_NE(item.set, nullptr);
        if (row < 4) {
            EXPECT_EQ(item.kind, LM_KIND_NONE);
        }
        Plan plan = newPlan();
        // One above the minimum lies inside each range, so it must come back unclamped: 21 for 20
        // to 120, or -29 for -30 to 30.
        const int value = limit.minimum + 1;
        EXPECT_EQ(item.set(plan.get(), item.kind, value), value);
        // Only the limit's own slot changed.
        Plan defaults = newPlan();
        for (int slot = 0; slot < LM_SLOT_COUNT; ++slot) {
            const uint8_t expected = slot == limit.slot ? byteOf(value) : defaults->limits[slot];
            EXPECT_EQ(plan->limits[slot], expected) << "slot " << slot;
        }
        EXPECT_EQ(item.get(plan.get(), item.kind), value);
    }
    // The table has one row more than LM_ITEM_COUNT, so a loop over it can also stop at the null
    // getter.
    const tLmItem &end = LmItems[LM_ITEM_COUNT];
    EXPECT_TRUE(end.get == nullptr && end.set == nullptr && end.kind == 0 && end.toByte == nullptr &&
                end.fromByte == nullptr);
}

TEST(LmParam, CommandsGiveDefaultStepsAndRangeEndsOverEveryLimit)
{
    // The codes from 1000 up stand for values that depend on the limit, which lets one list of
    // steps serve all rows. They can't collide with real slot values, which don't exceed 127.
    struct Step
    {
        const char *what;
        int start; // slot value before the call: 127 off; 1000 the minimum, 1001 the maximum
        int32_t argument;
        int expected; // 1000 the minimum, 1001 the maximum, 1002 the default, 1003 start + 1,
                      // 1004 start - 1
    };
    const int kMin = 1000, kMax = 1001, kDefault = 1002;
    // The last rows fix the border between values and commands: 126 is still a number and clamps
    // to the maximum, while 127 leaves the slot as it was. Turning a limit off therefore takes
    // LM_OFF, not the stored 127.
    const Step steps[] = {
        {"default", kMin, LM_CMD_DEFAULT, kDefault},
        {"minimum", kMax, LM_CMD_MIN, kMin},
        {"maximum", kMin, LM_CMD_MAX, kMax},
        {"up", kMin, LM_CMD_UP, 1003},
        {"down", kMax, LM_CMD_DOWN, 1004},
        {"up at the maximum", kMax, LM_CMD_UP, kMax},
        {"down at the minimum", kMin, LM_CMD_DOWN, kMin},
        {"off", kMin, LM_OFF, 127},
        {"minimum from off", 127, LM_CMD_MIN, kMin},
        {"maximum from off", 127, LM_CMD_MAX, kMax},
        {"keep", kMax, LM_INVALID, kMax},
        {"keep on an unknown command", kMin, 0x7FFFFFF9, kMin},
        {"keep on 127", kMin, 127, kMin},
        {"keep while off", 127, LM_INVALID, 127},
        {"value below the range", kMax, -100000, kMin},
        {"value above the range", kMin, 126, kMax},
    };
    for (int row = 0; row < LM_ITEM_COUNT; ++row) {
        const Limit &limit = kLimits[row];
        const tLmItem &item = LmItems[row];
        for (const Step &step : steps) {
            SCOPED_TRACE(std::string(limit.name) + ": " + step.what);
            // Replaces a code with this limit's number. With a range of 20 to 120, "down" starts
            // from 1001, so 120, and expects 1004, so 119.
            auto resolve = [&](int code, int start) {
                switch (code) {
                case 1000:
                    return limit.minimum;
                case 1001:
                    return limit.maximum;
                case 1002:
                    return limit.defaultValue;
                case 1003:
                    return start + 1;
                case 1004:
                    return start - 1;
                default:
                    return code;
                }
            };
            Plan plan = newPlan();
            // The start codes never refer to a previous start, so the 0 passed here goes unused.
            const int start = resolve(step.start, 0);
            // Writing the byte directly sets the starting state without depending on the setter
            // under test.
            plan->limits[limit.slot] = byteOf(start);
            const int expected = resolve(step.expected, start);
            EXPECT_EQ(item.set(plan.get(), item.kind, step.argument), answer(expected));
            EXPECT_EQ(plan->limits[limit.slot], byteOf(expected));
            EXPECT_EQ(item.get(plan.get(), item.kind), answer(expected));
        }
    }
}

// The results match stepping 127 as a number and then clamping. For a signed limit, up from 127
// wraps to -128 in a signed byte and lands on -30, while down gives 126 and lands on 30. For the
// other limits 128 and 126 both exceed the range, so both steps end at the maximum.
TEST(LmParam, StepsFromOffLandOnTheMaximumOrTheSignedEnds)
{
    for (int row = 0; row < LM_ITEM_COUNT; ++row) {
        const Limit &limit = kLimits[row];
        const tLmItem &item = LmItems[row];
        SCOPED_TRACE(limit.name);
        const bool isSigned = limit.minimum < 0;
        Plan plan = newPlan(LMPLAN_NEW_ALL_OFF);
        EXPECT_EQ(item.set(plan.get(), item.kind, LM_CMD_UP), isSigned ? -30 : limit.maximum);
        // The step up has just given the slot a value, so it must be off again before the step
        // down.
        plan->limits[limit.slot] = 127;
        EXPECT_EQ(item.set(plan.get(), item.kind, LM_CMD_DOWN), isSigned ? 30 : limit.maximum);
    }
}

TEST(LmParam, KindsWithoutTheLimitAnswerOffAndChangeNothing)
{
    struct Case
    {
        const char *what;
        tLmSetter set;
        tLmGetter get;
        int32_t kind;
    };
    const Case cases[] = {
        {"cn fm", LmSetCnMin, LmGetCnMin, LM_KIND_FM},
        {"va 1st min pilot", LmSetVa1stMin, LmGetVa1stMin, LM_KIND_PILOT},
        {"va 2nd min dvbt", LmSetVa2ndMin, LmGetVa2ndMin, LM_KIND_DVBT},
        {"va nicam min fm", LmSetVaNicamMin, LmGetVaNicamMin, LM_KIND_FM},
        {"va 1st max digital", LmSetVa1stMax, LmGetVa1stMax, LM_KIND_DIGITAL},
        {"va 2nd max j83", LmSetVa2ndMax, LmGetVa2ndMax, LM_KIND_J83},
        {"va nicam max dvbt2", LmSetVaNicamMax, LmGetVaNicamMax, LM_KIND_DVBT2},
        {"mer qpsk j83", LmSetMerQpskMin, LmGetMerQpskMin, LM_KIND_J83},
        {"mer qpsk analog", LmSetMerQpskMin, LmGetMerQpskMin, LM_KIND_ANALOG},
        {"mer qam16 j83", LmSetMerQam16Min, LmGetMerQam16Min, LM_KIND_J83},
        {"mer qam64 digital", LmSetMerQam64Min, LmGetMerQam64Min, LM_KIND_DIGITAL},
        {"mer qam128 dvbt", LmSetMerQam128Min, LmGetMerQam128Min, LM_KIND_DVBT},
        {"mer qam128 dvbt2", LmSetMerQam128Min, LmGetMerQam128Min, LM_KIND_DVBT2},
        {"mer qam256 dvbt", LmSetMerQam256Min, LmGetMerQam256Min, LM_KIND_DVBT},
        {"pre ber j83", LmSetPreBerMax, LmGetPreBerMax, LM_KIND_J83},
        {"pre ber digital", LmSetPreBerMax, LmGetPreBerMax, LM_KIND_DIGITAL},
        {"post ber fm", LmSetPostBerMax, LmGetPostBerMax, LM_KIND_FM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Plan plan = newPlan();
        Plan before = newPlan();
        // Covers a plain number, two commands and off, since a kind without the limit must answer
        // LM_OFF before any of them is acted on.
        for (int32_t argument : {int32_t(30), LM_CMD_DEFAULT, LM_CMD_MAX, LM_OFF}) {
            EXPECT_EQ(c.set(plan.get(), c.kind, argument), LM_OFF);
        }
        EXPECT_EQ(c.get(plan.get(), c.kind), LM_OFF);
        // Compares whole structures, padding included, so it relies on two new plans of the same
        // mode being identical byte for byte.
        EXPECT_EQ(std::memcmp(plan.get(), before.get(), sizeof(tLmPlan)), 0);
    }
}

TEST(LmParam, NullPlanAndKindsOutsideTheSevenAnswerInvalid)
{
    for (int row = 0; row < LM_ITEM_COUNT; ++row) {
        const tLmItem &item = LmItems[row];
        SCOPED_TRACE(kLimits[row].name);
        EXPECT_EQ(item.get(nullptr, item.kind), LM_INVALID);
        EXPECT_EQ(item.set(nullptr, item.kind, 30), LM_INVALID);
        // For these items LM_KIND_NONE is the proper kind, so the checks for rejected kinds below
        // don't apply to them.
        if (item.kind == LM_KIND_NONE) {
            continue;
        }
        Plan plan = newPlan();
        Plan before = newPlan();
        for (int32_t kind : {7, -1, LM_KIND_NONE}) {
            EXPECT_EQ(item.get(plan.get(), kind), LM_INVALID);
            EXPECT_EQ(item.set(plan.get(), kind, LM_CMD_MAX), LM_INVALID);
        }
        EXPECT_EQ(std::memcmp(plan.get(), before.get(), sizeof(tLmPlan)), 0);
    }
}

// The calls share one plan and build on each other, so their order matters: the step up at 120
// only proves the clamp because the line before stored 120.
TEST(LmParam, SettersStoreWhatTheyAnswerInTheNamedCases)
{
    Plan plan = newPlan();
    EXPECT_EQ(LmSetLevelMin(plan.get(), LM_KIND_DIGITAL, 70), 70);
    EXPECT_EQ(LmSetLevelMin(plan.get(), LM_KIND_DIGITAL, LM_CMD_DEFAULT), 50);
    EXPECT_EQ(LmSetLevelMin(plan.get(), LM_KIND_DIGITAL, 120), 120);
    EXPECT_EQ(LmSetLevelMin(plan.get(), LM_KIND_DIGITAL, LM_CMD_UP), 120);

    EXPECT_EQ(LmSetCnMin(plan.get(), LM_KIND_PILOT, 30), 30);
    // The default of this limit is off, so restoring it answers LM_OFF and puts 127 back in slot
    // 19.
    EXPECT_EQ(LmSetCnMin(plan.get(), LM_KIND_PILOT, LM_CMD_DEFAULT), LM_OFF);
    EXPECT_EQ(plan->limits[19], 127);

    EXPECT_EQ(LmSetAndgDeltaMin(plan.get(), -40), -30);
    EXPECT_EQ(LmGetAndgDeltaMin(plan.get()), -30);
    EXPECT_EQ(LmSetAndgDeltaMin(plan.get(), 100), 30);
    EXPECT_EQ(LmSetAndgDeltaMin(plan.get(), -5), -5);
    EXPECT_EQ(LmSetAndgDeltaMin(plan.get(), LM_CMD_DOWN), -6);
    EXPECT_EQ(LmSetAndgDeltaMax(plan.get(), LM_OFF), LM_OFF);
    EXPECT_EQ(LmSetAndgDeltaMax(plan.get(), LM_CMD_UP), -30);

    EXPECT_EQ(LmSetPreBerMax(plan.get(), LM_KIND_DVBT, 9), 6);
    EXPECT_EQ(LmGetPreBerMax(plan.get(), LM_KIND_J83), LM_OFF);

    const int32_t va = LmGetVa1stMin(plan.get(), LM_KIND_ANALOG);
    // LM_INVALID as the argument means keep, so the setter answers the value that was already
    // there.
    EXPECT_EQ(LmSetVa1stMin(plan.get(), LM_KIND_ANALOG, LM_INVALID), va);
}

TEST(LmParam, FarValuesAreClampedBeforeTheyAreNarrowed)
{
    // Taken as a byte, -200 would read as 56 and 200 (above 126) keeps the value.
    Plan plan = newPlan();
    // Narrowed first, -200 would become 56 and clamp to 30, the wrong end of the range.
    EXPECT_EQ(LmSetAndgDeltaMin(plan.get(), -200), -30);
    // Here 56 would even pass as a valid level between 20 and 120, so only clamping the full
    // int32_t gives 20.
    EXPECT_EQ(LmSetLevelMin(plan.get(), LM_KIND_ANALOG, -200), 20);
    EXPECT_EQ(LmSetLevelMin(plan.get(), LM_KIND_ANALOG, -1), 20);
    EXPECT_EQ(LmSetLevelMax(plan.get(), LM_KIND_ANALOG, INT32_MIN), 20);
    // The 20 expected here is the value left by the call before; clamping 200 would have given
    // 120.
    EXPECT_EQ(LmSetLevelMax(plan.get(), LM_KIND_ANALOG, 200), 20);
}

TEST(LmParam, ItemBytesMarkOffAndInvalid)
{
    // Used for both directions: value is the input and byte the result in the first table, and the
    // other way round in the second.
    struct Case
    {
        int32_t value;
        int8_t byte;
    };
    // Off and invalid have their own bytes, -8 and -1. Other values keep their low byte, so 0x1FF
    // becomes 0xFF, which is -1 as a signed byte.
    const Case toByte[] = {{LM_INVALID, -1}, {LM_OFF, -8}, {0, 0}, {-30, -30}, {120, 120}, {0x1FF, -1}};
    for (const Case &c : toByte) {
        EXPECT_EQ(LmItemValueToByte(c.value), c.byte) << c.value;
    }
    // Reading back, -8 and -1 are taken as marks rather than numbers, while other negative bytes
    // such as -30 and -128 keep their sign.
    const Case fromByte[] = {{LM_OFF, -8}, {LM_INVALID, -1}, {-30, -30}, {120, 120}, {-128, -128}};
    for (const Case &c : fromByte) {
        EXPECT_EQ(LmItemByteToValue(c.byte), c.value) << int(c.byte);
    }
    EXPECT_EQ(LmItems[0].toByte, LmItemValueToByte);
    EXPECT_EQ(LmItems[44].fromByte, LmItemByteToValue);
}
