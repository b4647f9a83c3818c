// Limit plans in memory: the slots' ranges and defaults, new plans and copies, names, the checksum
// of the modified state and the BER ratios. The TVLIM file's dictionary form is in lmplan_dict.cpp,
// its store flows in lmplan_store.cpp; the per-limit getters and setters in lmparam.cpp.
#include "channels/lmplan.h"

#include "base/crc32.h"
#include "store/drive.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// clang-format off
const int8_t LmSlotMaximum[LM_SLOT_COUNT] = {
    30, 30, 30, 10,
    120, 120, 120, 120, 120, 120, 120,
    120, 120, 120, 120, 120, 120, 120,
    55, 55, 0, 55, 55, 55, 55,
    0, 0, 40, 40, 40,
    35, 35, 35, 0, 0,
    35, 35, 35, 0, 35,
    0, 6, 6, 8, 8, 8,
    25, 25, 35, 25, 25, 35};

// Indexed by the same slot numbers as the maxima and defaults, so the rows of the three tables
// must stay aligned. A slot with 0 both here and in the maxima counts as spare.
const int8_t LmSlotMinimum[LM_SLOT_COUNT] = {
    -30, -30, 5, 2,
    20, 20, 20, 20, 20, 20, 20,
    20, 20, 20, 20, 20, 20, 20,
    15, 15, 0, 15, 15, 15, 15,
    0, 0, 25, 25, 25,
    2, 6, 10, 0, 0,
    4, 10, 16, 0, 22,
    0, 3, 3, 4, 4, 4,
    5, 5, 15, 5, 5, 15};

// The largest maximum is 120, so the off byte 127 can never be mistaken for a value within a
// range.
const int8_t LmSlotDefault[LM_SLOT_COUNT] = {
    0, 10, 15, 3,
    60, 60, 60, 50, 50, 50, 50,
    80, 80, 80, 80, 80, 80, 80,
    43, LM_OFF_BYTE, 0, 31, LM_OFF_BYTE, LM_OFF_BYTE, LM_OFF_BYTE,
    0, 0, 31, 34, 37,
    13, 20, 27, 0, 0,
    8, 14, 19, 0, 24,
    0, 6, 3, 7, 7, 6,
    10, 10, 20, 20, 20, 30};
// clang-format on

namespace {

const char kNewPlanName[] = "new plan";
const uint32_t kTextFlagsNeverRead = FM_TEXT_FLAGS_NONE;

// Slot 20, the C/N slot of the FM kind (18 + 2), has 0 in both tables and is spare; slot 0 runs
// from -30 to 30 and is not.
bool isSpare(int slot)
{
    return LmSlotMaximum[slot] == 0 && LmSlotMinimum[slot] == 0;
}

void setCode(int *code, int value)
{
    if (code != nullptr) {
        *code = value;
    }
}

tLmPlan *allocatePlan(int *code)
{
    // Zeroed so that padding and spare slots never reach the checksum or a file.
    tLmPlan *plan = static_cast<tLmPlan *>(std::calloc(1, sizeof(tLmPlan)));
    if (plan == nullptr) {
        setCode(code, LMPLAN_ERR_NO_MEMORY);
    }
    return plan;
}

// The checksum comes last because it reads the name and the limits set before it; a new plan
// therefore counts as unmodified.
void fillPlan(tLmPlan *plan, int mode)
{
    std::memset(plan, 0, sizeof *plan);
    std::memcpy(plan->name, kNewPlanName, sizeof kNewPlanName);
    for (int slot = 0; slot < LM_SLOT_COUNT; ++slot) {
        // Spare slots keep the 0 from the memset in both modes, so an all-off plan does not hold
        // 127 there.
        if (isSpare(slot)) {
            continue;
        }
        plan->limits[slot] = mode == LMPLAN_NEW_ALL_OFF ? uint8_t(LM_OFF_BYTE) : uint8_t(LmSlotDefault[slot]);
    }
    plan->textFlags = kTextFlagsNeverRead;
    plan->crc = LmPlanCrc(plan);
}

// The plan's name as a terminated text, whatever the record holds.
void nameText(const tLmPlan *plan, char *text)
{
    std::memcpy(text, plan->name, LM_NAME_SIZE - 1);
    text[LM_NAME_SIZE - 1] = '\0';
}

} // namespace

// The name and limits take 17 + 52 = 69 bytes, 3 bytes of padding align the checksum at 72, and
// the two 4-byte fields make 80.
static_assert(sizeof(tLmPlan) == 80, "tLmPlan keeps the record's 80 bytes");

tLmPlan *LmPlanNew(int mode, int *code)
{
    if (mode != LMPLAN_NEW_DEFAULTS && mode != LMPLAN_NEW_ALL_OFF) {
        setCode(code, LMPLAN_ERR_ARGUMENT);
        return nullptr;
    }
    tLmPlan *plan = allocatePlan(code);
    if (plan == nullptr) {
        return nullptr;
    }
    fillPlan(plan, mode);
    setCode(code, LMPLAN_OK);
    return plan;
}

tLmPlan *LmPlanNewDefault(int *code)
{
    return LmPlanNew(LMPLAN_NEW_DEFAULTS, code);
}

int LmPlanFree(tLmPlan *plan)
{
    if (plan == nullptr) {
        return LMPLAN_ERR_ARGUMENT;
    }
    std::free(plan);
    return LMPLAN_OK;
}

// The second call continues from the first one's result. Padding, textFlags and the stored
// checksum stay outside, so writing plan->crc does not change the answer.
uint32_t LmPlanCrc(const tLmPlan *plan)
{
    if (plan == nullptr) {
        return 0;
    }
    const uint32_t crc = Crc32Mpeg(0, plan->name, sizeof plan->name);
    return Crc32Mpeg(crc, plan->limits, sizeof plan->limits);
}

int LmPlanModified(const tLmPlan *plan)
{
    if (plan == nullptr) {
        return 0;
    }
    return LmPlanCrc(plan) != plan->crc ? 1 : 0;
}

tLmPlan *LmPlanCopy(const tLmPlan *source, int *code)
{
    if (source == nullptr) {
        return LmPlanNew(LMPLAN_NEW_DEFAULTS, code);
    }
    tLmPlan *plan = allocatePlan(code);
    if (plan == nullptr) {
        return nullptr;
    }
    std::memcpy(plan, source, sizeof *plan);
    // With 0 stored, the copy counts as modified unless its content happens to give checksum 0. A
    // null source took the other path and gives an unmodified plan.
    plan->crc = 0;
    setCode(code, LMPLAN_OK);
    return plan;
}

int LmPlanSetName(tLmPlan *plan, const char *name)
{
    if (plan == nullptr || name == nullptr) {
        return LMPLAN_ERR_ARGUMENT;
    }
    // The checksum covers all 17 bytes, so no remains of a longer old name may stay behind the
    // NUL. strncpy fills only the first 16; this clears the last. The new name must not point into
    // this field, and plan->crc is left alone so that the change shows as modified.
    std::memset(plan->name, 0, sizeof plan->name);
    std::strncpy(plan->name, name, LM_NAME_SIZE - 1);
    return LMPLAN_OK;
}

void LmPlanGetName(const tLmPlan *plan, char *buffer, int size)
{
    if (buffer == nullptr || size <= 0) {
        return;
    }
    if (plan == nullptr) {
        buffer[0] = '\0';
        return;
    }
    char text[LM_NAME_SIZE];
    nameText(plan, text);
    std::snprintf(buffer, size_t(size), "%s", text);
}

float LmBerValue(int32_t exponent)
{
    // Tested before the range check, since LM_OFF is far above 12 and would otherwise give -1.
    if (exponent == LM_OFF) {
        return 1.0f;
    }
    static const float kRatios[LM_BER_MAX_EXPONENT + 1] = {1e0f,  1e-1f, 1e-2f, 1e-3f,  1e-4f,  1e-5f, 1e-6f,
                                                           1e-7f, 1e-8f, 1e-9f, 1e-10f, 1e-11f, 1e-12f};
    if (exponent < 0 || exponent > LM_BER_MAX_EXPONENT) {
        return -1.0f;
    }
    return kRatios[exponent];
}
