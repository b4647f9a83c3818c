// The per-limit getters and setters of a limit plan and the limit item table.
#include "channels/lmplan.h"

namespace {

const int kNoSlot = -1; // the kind has no such limit

// These two slots may hold negative limits. The byte 0xFB reads as -5 in them and as 251 in the
// others, so reading and clamping both ask here first.
bool isSignedSlot(int slot)
{
    return slot == LM_SLOT_ANDG_DELTA_MIN || slot == LM_SLOT_ANDG_DELTA_MAX;
}

// Valid kinds run from 0 to LM_KIND_COUNT - 1. The slot functions add the kind to a base slot, so
// an unchecked kind would select another limit's byte.
bool kindInvalid(int32_t kind)
{
    return kind < 0 || kind >= LM_KIND_COUNT;
}

// Position of a kind among J.83, DVB-T and DVB-T2; -1 for the others.
int digitalPosition(int32_t kind)
{
    // The positions serve as offsets into the BER and MER slots and as bit numbers in the kind
    // masks, so changing one moves the limits it selects.
    switch (kind) {
    case LM_KIND_J83:
        return 0;
    case LM_KIND_DVBT:
        return 1;
    case LM_KIND_DVBT2:
        return 2;
    default:
        return -1;
    }
}

// The off byte is tested before the sign is considered, so 127 means off in signed and unsigned
// slots alike and cannot be a limit value.
int32_t answerOf(uint8_t byte, int slot)
{
    if (byte == LM_OFF_BYTE) {
        return LM_OFF;
    }
    return isSignedSlot(slot) ? int32_t(int8_t(byte)) : int32_t(byte);
}

// The slot indexes both range tables directly, so kNoSlot has to be sorted out before the call.
int clampToRange(int32_t value, int slot)
{
    const int minimum = LmSlotMinimum[slot];
    const int maximum = LmSlotMaximum[slot];
    return value < minimum ? minimum : value > maximum ? maximum : int(value);
}

// A candidate byte clamped to the slot's range, read as a signed byte in the signed slots; 127
// stays off.
uint8_t clampByte(uint8_t byte, int slot)
{
    // Off has to leave before the clamp, which would treat 127 as a number and could turn off into
    // a limit.
    if (byte == LM_OFF_BYTE) {
        return byte;
    }
    const int32_t value = isSignedSlot(slot) ? int32_t(int8_t(byte)) : int32_t(byte);
    return uint8_t(int8_t(clampToRange(value, slot)));
}

// A null plan or bad kind answers LM_INVALID, while a valid kind without this limit answers
// LM_OFF. The kind is checked first, so a bad one is not mistaken for a limit that is switched
// off.
int32_t getSlot(const tLmPlan *plan, int32_t kind, int slot)
{
    if (plan == nullptr || kindInvalid(kind)) {
        return LM_INVALID;
    }
    if (slot == kNoSlot) {
        return LM_OFF;
    }
    return answerOf(plan->limits[slot], slot);
}

// The value is either a command or a new limit. The answer is what the slot holds afterwards, not
// what was asked: in a slot ranging from 20 to 100, setting 5 stores and answers 20.
int32_t setSlot(tLmPlan *plan, int32_t kind, int slot, int32_t value)
{
    if (plan == nullptr || kindInvalid(kind)) {
        return LM_INVALID;
    }
    // Setting a limit the kind does not have changes nothing and answers LM_OFF, whatever the
    // value.
    if (slot == kNoSlot) {
        return LM_OFF;
    }
    const uint8_t current = plan->limits[slot];
    uint8_t candidate = current;
    switch (value) {
    case LM_OFF:
        candidate = LM_OFF_BYTE;
        break;
    case LM_CMD_DEFAULT:
        candidate = uint8_t(LmSlotDefault[slot]);
        break;
    // Byte arithmetic: from off (127) up gives 128 and down 126, which clamp to the maximum of an
    // unsigned slot; a signed slot reads them as -128 and 126.
    case LM_CMD_UP:
        candidate = uint8_t(current + 1);
        break;
    case LM_CMD_DOWN:
        candidate = uint8_t(current - 1);
        break;
    case LM_CMD_MIN:
        candidate = uint8_t(LmSlotMinimum[slot]);
        break;
    case LM_CMD_MAX:
        candidate = uint8_t(LmSlotMaximum[slot]);
        break;
    default:
        // Any other value above 126 keeps the current one. The others are clamped before they are
        // narrowed, so a value below the range takes its minimum and no far value wraps into it.
        if (value <= LM_OFF_BYTE - 1) {
            // For -300 in an unsigned slot the clamp gives the minimum. Narrowed first, it would
            // become 212 and end at the maximum.
            candidate = uint8_t(int8_t(clampToRange(value, slot)));
        }
        break;
    }
    // Every path passes through this clamp, including the one that keeps the current byte, so a
    // stored byte outside its range is corrected by any set call.
    plan->limits[slot] = clampByte(candidate, slot);
    return answerOf(plan->limits[slot], slot);
}

// The level slots lie one per kind in kind order, so kind 0 uses LM_SLOT_LEVEL_MIN itself.
// Renumbering the kinds would shift the limits.
int levelMinSlot(int32_t kind)
{
    return LM_SLOT_LEVEL_MIN + kind;
}

int levelMaxSlot(int32_t kind)
{
    return LM_SLOT_LEVEL_MAX + kind;
}

// FM has no such limit. The other kinds still add their full kind number, so the kinds after FM do
// not move up by one.
int cnSlot(int32_t kind)
{
    return kind == LM_KIND_FM ? kNoSlot : LM_SLOT_CN_MIN + kind;
}

// Gives the slot to the analog kind only; for the others the getters and setters answer LM_OFF.
int analogSlot(int32_t kind, int slot)
{
    return kind == LM_KIND_ANALOG ? slot : kNoSlot;
}

// MER constellations.
enum
{
    // The values are offsets inside a group of five slots per digital kind, so a further
    // constellation would also need a larger factor in merSlot.
    MER_QPSK = 0,
    MER_QAM16 = 1,
    MER_QAM64 = 2,
    MER_QAM128 = 3,
    MER_QAM256 = 4
};

// The MER slot of a kind and constellation, where the kinds given by bit mask (1 << position) have
// it.
int merSlot(int32_t kind, int constellation, unsigned positions)
{
    const int position = digitalPosition(kind);
    // The position is tested before the shift, because shifting by -1 is undefined.
    if (position < 0 || (positions & (1u << position)) == 0) {
        return kNoSlot;
    }
    // DVB-T is position 1 and QAM16 is 1, which gives LM_SLOT_MER + 6; DVB-T2 with QAM256 gives 5
    // * 2 + 4, or LM_SLOT_MER + 14.
    return LM_SLOT_MER + 5 * position + constellation;
}

// Each mask has the bit of its kind's digitalPosition set, and the two must stay in step.
const unsigned kJ83 = 1u << 0;
const unsigned kDvbt = 1u << 1;
const unsigned kDvbt2 = 1u << 2;

// Starts at position 1, so J.83 has no such limit. The position is added unchanged, which puts
// DVB-T at LM_SLOT_PRE_BER + 1 and DVB-T2 at + 2.
int preBerSlot(int32_t kind)
{
    const int position = digitalPosition(kind);
    return position >= 1 ? LM_SLOT_PRE_BER + position : kNoSlot;
}

// Here J.83 counts as well, so the three digital positions take three slots in a row.
int postBerSlot(int32_t kind)
{
    const int position = digitalPosition(kind);
    return position >= 0 ? LM_SLOT_POST_BER + position : kNoSlot;
}

// Slot lookups run only for a valid kind.
int32_t getKind(const tLmPlan *plan, int32_t kind, int (*slotOf)(int32_t))
{
    // For a bad kind kNoSlot is only a filler: getSlot looks at the kind first and answers
    // LM_INVALID.
    return getSlot(plan, kind, kindInvalid(kind) ? kNoSlot : slotOf(kind));
}

// Works as getKind does, with setSlot making the checks and storing the value.
int32_t setKind(tLmPlan *plan, int32_t kind, int32_t value, int (*slotOf)(int32_t))
{
    return setSlot(plan, kind, kindInvalid(kind) ? kNoSlot : slotOf(kind), value);
}

// getKind and setKind take a function of the kind alone, so each fixed analog slot is wrapped in a
// function of that shape.
int va1stMinSlot(int32_t kind)
{
    return analogSlot(kind, LM_SLOT_VA_1ST_MIN);
}
int va2ndMinSlot(int32_t kind)
{
    return analogSlot(kind, LM_SLOT_VA_2ND_MIN);
}
int vaNicamMinSlot(int32_t kind)
{
    return analogSlot(kind, LM_SLOT_VA_NICAM_MIN);
}
int va1stMaxSlot(int32_t kind)
{
    return analogSlot(kind, LM_SLOT_VA_1ST_MAX);
}
int va2ndMaxSlot(int32_t kind)
{
    return analogSlot(kind, LM_SLOT_VA_2ND_MAX);
}
int vaNicamMaxSlot(int32_t kind)
{
    return analogSlot(kind, LM_SLOT_VA_NICAM_MAX);
}
// J.83 is not in the mask, so its QPSK limit reads as LM_OFF and cannot be set.
int merQpskSlot(int32_t kind)
{
    return merSlot(kind, MER_QPSK, kDvbt | kDvbt2);
}
int merQam16Slot(int32_t kind)
{
    return merSlot(kind, MER_QAM16, kDvbt | kDvbt2);
}
// The one constellation here that all three digital kinds have.
int merQam64Slot(int32_t kind)
{
    return merSlot(kind, MER_QAM64, kJ83 | kDvbt | kDvbt2);
}
int merQam128Slot(int32_t kind)
{
    return merSlot(kind, MER_QAM128, kJ83);
}
// DVB-T is left out: its group has room at this offset, but the slot is not reachable through this
// function.
int merQam256Slot(int32_t kind)
{
    return merSlot(kind, MER_QAM256, kJ83 | kDvbt2);
}

// The plan-wide limits pass a valid kind so that only the plan is checked.
int32_t getPlanWide(const tLmPlan *plan, int slot)
{
    return getSlot(plan, LM_KIND_ANALOG, slot);
}

// As the kind passed is valid and the slot fixed, LM_INVALID can come back only for a null plan.
int32_t setPlanWide(tLmPlan *plan, int slot, int32_t value)
{
    return setSlot(plan, LM_KIND_ANALOG, slot, value);
}

} // namespace

// The LmKind functions take a kind and ignore it, which gives the plan-wide limits the same
// signature as the per-kind ones. LmItems can then hold both, with LM_KIND_NONE on these rows.
int32_t LmKindGetAdjDeltaMax(const tLmPlan *plan, int32_t)
{
    return LmGetAdjDeltaMax(plan);
}
// Passes on the stored value, so a caller going through LmItems also sees the clamped result.
int32_t LmKindSetAdjDeltaMax(tLmPlan *plan, int32_t, int32_t value)
{
    return LmSetAdjDeltaMax(plan, value);
}
int32_t LmKindGetAllDeltaMax(const tLmPlan *plan, int32_t)
{
    return LmGetAllDeltaMax(plan);
}
int32_t LmKindSetAllDeltaMax(tLmPlan *plan, int32_t, int32_t value)
{
    return LmSetAllDeltaMax(plan, value);
}
// One of the two signed limits, so a negative answer is an ordinary value here.
int32_t LmKindGetAndgDeltaMax(const tLmPlan *plan, int32_t)
{
    return LmGetAndgDeltaMax(plan);
}
int32_t LmKindSetAndgDeltaMax(tLmPlan *plan, int32_t, int32_t value)
{
    return LmSetAndgDeltaMax(plan, value);
}
int32_t LmKindGetAndgDeltaMin(const tLmPlan *plan, int32_t)
{
    return LmGetAndgDeltaMin(plan);
}
int32_t LmKindSetAndgDeltaMin(tLmPlan *plan, int32_t, int32_t value)
{
    return LmSetAndgDeltaMin(plan, value);
}

// Each kind has its own minimum level, so only a bad kind or a null plan gives LM_INVALID, and
// LM_OFF means that the limit is switched off.
int32_t LmGetLevelMin(const tLmPlan *plan, int32_t kind)
{
    return getKind(plan, kind, levelMinSlot);
}
// Accepts the commands of setSlot as well as plain values. The minimum is not compared with the
// maximum level, so the two can be set to cross.
int32_t LmSetLevelMin(tLmPlan *plan, int32_t kind, int32_t value)
{
    return setKind(plan, kind, value, levelMinSlot);
}
int32_t LmGetLevelMax(const tLmPlan *plan, int32_t kind)
{
    return getKind(plan, kind, levelMaxSlot);
}
// The maximum is clamped only to its own slot's range, independently of the minimum.
int32_t LmSetLevelMax(tLmPlan *plan, int32_t kind, int32_t value)
{
    return setKind(plan, kind, value, levelMaxSlot);
}
// For FM the answer is LM_OFF, which a caller cannot tell from a limit that was switched off.
int32_t LmGetCnMin(const tLmPlan *plan, int32_t kind)
{
    return getKind(plan, kind, cnSlot);
}
int32_t LmSetCnMin(tLmPlan *plan, int32_t kind, int32_t value)
{
    return setKind(plan, kind, value, cnSlot);
}
// Only the analog kind has the six Va limits; the other valid kinds answer LM_OFF.
int32_t LmGetVa1stMin(const tLmPlan *plan, int32_t kind)
{
    return getKind(plan, kind, va1stMinSlot);
}
// For a kind other than analog the plan is left unchanged.
int32_t LmSetVa1stMin(tLmPlan *plan, int32_t kind, int32_t value)
{
    return setKind(plan, kind, value, va1stMinSlot);
}
int32_t LmGetVa2ndMin(const tLmPlan *plan, int32_t kind)
{
    return getKind(plan, kind, va2ndMinSlot);
}
int32_t LmSetVa2ndMin(tLmPlan *plan, int32_t kind, int32_t value)
{
    return setKind(plan, kind, value, va2ndMinSlot);
}
int32_t LmGetVaNicamMin(const tLmPlan *plan, int32_t kind)
{
    return getKind(plan, kind, vaNicamMinSlot);
}
int32_t LmSetVaNicamMin(tLmPlan *plan, int32_t kind, int32_t value)
{
    return setKind(plan, kind, value, vaNicamMinSlot);
}
int32_t LmGetVa1stMax(const tLmPlan *plan, int32_t kind)
{
    return getKind(plan, kind, va1stMaxSlot);
}
int32_t LmSetVa1stMax(tLmPlan *plan, int32_t kind, int32_t value)
{
    return setKind(plan, kind, value, va1stMaxSlot);
}
int32_t LmGetVa2ndMax(const tLmPlan *plan, int32_t kind)
{
    return getKind(plan, kind, va2ndMaxSlot);
}
int32_t LmSetVa2ndMax(tLmPlan *plan, int32_t kind, int32_t value)
{
    return setKind(plan, kind, value, va2ndMaxSlot);
}
int32_t LmGetVaNicamMax(const tLmPlan *plan, int32_t kind)
{
    return getKind(plan, kind, vaNicamMaxSlot);
}
int32_t LmSetVaNicamMax(tLmPlan *plan, int32_t kind, int32_t value)
{
    return setKind(plan, kind, value, vaNicamMaxSlot);
}
// Defined for DVB-T and DVB-T2, with a separate slot for each, so changing one leaves the other as
// it was.
int32_t LmGetMerQpskMin(const tLmPlan *plan, int32_t kind)
{
    return getKind(plan, kind, merQpskSlot);
}
int32_t LmSetMerQpskMin(tLmPlan *plan, int32_t kind, int32_t value)
{
    return setKind(plan, kind, value, merQpskSlot);
}
int32_t LmGetMerQam16Min(const tLmPlan *plan, int32_t kind)
{
    return getKind(plan, kind, merQam16Slot);
}
int32_t LmSetMerQam16Min(tLmPlan *plan, int32_t kind, int32_t value)
{
    return setKind(plan, kind, value, merQam16Slot);
}
int32_t LmGetMerQam64Min(const tLmPlan *plan, int32_t kind)
{
    return getKind(plan, kind, merQam64Slot);
}
int32_t LmSetMerQam64Min(tLmPlan *plan, int32_t kind, int32_t value)
{
    return setKind(plan, kind, value, merQam64Slot);
}
// Only J.83 has this limit; DVB-T and DVB-T2 answer LM_OFF.
int32_t LmGetMerQam128Min(const tLmPlan *plan, int32_t kind)
{
    return getKind(plan, kind, merQam128Slot);
}
int32_t LmSetMerQam128Min(tLmPlan *plan, int32_t kind, int32_t value)
{
    return setKind(plan, kind, value, merQam128Slot);
}
// Reads the J.83 or DVB-T2 slot and answers LM_OFF for DVB-T.
int32_t LmGetMerQam256Min(const tLmPlan *plan, int32_t kind)
{
    return getKind(plan, kind, merQam256Slot);
}
int32_t LmSetMerQam256Min(tLmPlan *plan, int32_t kind, int32_t value)
{
    return setKind(plan, kind, value, merQam256Slot);
}
// Only DVB-T and DVB-T2 have this limit, while the post-BER one exists for J.83 too.
int32_t LmGetPreBerMax(const tLmPlan *plan, int32_t kind)
{
    return getKind(plan, kind, preBerSlot);
}
int32_t LmSetPreBerMax(tLmPlan *plan, int32_t kind, int32_t value)
{
    return setKind(plan, kind, value, preBerSlot);
}
int32_t LmGetPostBerMax(const tLmPlan *plan, int32_t kind)
{
    return getKind(plan, kind, postBerSlot);
}
int32_t LmSetPostBerMax(tLmPlan *plan, int32_t kind, int32_t value)
{
    return setKind(plan, kind, value, postBerSlot);
}

// Takes no kind, as the whole plan shares one value, held in a signed slot: a stored 0xFB answers
// -5.
int32_t LmGetAndgDeltaMin(const tLmPlan *plan)
{
    return getPlanWide(plan, LM_SLOT_ANDG_DELTA_MIN);
}
// A negative value survives the narrowing to a byte because the slot is read back as signed,
// provided it lies within the slot's range.
int32_t LmSetAndgDeltaMin(tLmPlan *plan, int32_t value)
{
    return setPlanWide(plan, LM_SLOT_ANDG_DELTA_MIN, value);
}
int32_t LmGetAndgDeltaMax(const tLmPlan *plan)
{
    return getPlanWide(plan, LM_SLOT_ANDG_DELTA_MAX);
}
int32_t LmSetAndgDeltaMax(tLmPlan *plan, int32_t value)
{
    return setPlanWide(plan, LM_SLOT_ANDG_DELTA_MAX, value);
}
// Held in an unsigned slot, so a stored byte above 127 is answered as a positive number.
int32_t LmGetAllDeltaMax(const tLmPlan *plan)
{
    return getPlanWide(plan, LM_SLOT_ALL_DELTA_MAX);
}
int32_t LmSetAllDeltaMax(tLmPlan *plan, int32_t value)
{
    return setPlanWide(plan, LM_SLOT_ALL_DELTA_MAX, value);
}
int32_t LmGetAdjDeltaMax(const tLmPlan *plan)
{
    return getPlanWide(plan, LM_SLOT_ADJ_DELTA_MAX);
}
int32_t LmSetAdjDeltaMax(tLmPlan *plan, int32_t value)
{
    return setPlanWide(plan, LM_SLOT_ADJ_DELTA_MAX, value);
}

// Packs an answer of the getters into one byte, with -1 standing for LM_INVALID and -8 for LM_OFF.
// Other values keep their low 8 bits, so 90 stays 90 and -5 becomes 0xFB, which is -5 again as a
// signed byte.
int8_t LmItemValueToByte(int32_t value)
{
    // Both markers are tested before the mask, which would otherwise reduce the special values to
    // their low byte.
    if (value == LM_INVALID) {
        return -1;
    }
    if (value == LM_OFF) {
        return -8;
    }
    return int8_t(uint8_t(uint32_t(value) & 0xFFu));
}

// Reverses LmItemValueToByte. Values from -128 to 127 other than -1 and -8 come back unchanged,
// since the byte is widened with its sign. The two functions must agree on the marker bytes.
int32_t LmItemByteToValue(int8_t byte)
{
    if (byte == -8) {
        return LM_OFF;
    }
    if (byte == -1) {
        return LM_INVALID;
    }
    return byte;
}

// clang-format off
const tLmItem LmItems[LM_ITEM_COUNT + 1] = {
    {LmKindGetAdjDeltaMax, LmKindSetAdjDeltaMax, LM_KIND_NONE, LmItemValueToByte, LmItemByteToValue},
    {LmKindGetAllDeltaMax, LmKindSetAllDeltaMax, LM_KIND_NONE, LmItemValueToByte, LmItemByteToValue},
    {LmKindGetAndgDeltaMax, LmKindSetAndgDeltaMax, LM_KIND_NONE, LmItemValueToByte, LmItemByteToValue},
    {LmKindGetAndgDeltaMin, LmKindSetAndgDeltaMin, LM_KIND_NONE, LmItemValueToByte, LmItemByteToValue},
    {LmGetLevelMin, LmSetLevelMin, LM_KIND_ANALOG, LmItemValueToByte, LmItemByteToValue},
    {LmGetLevelMin, LmSetLevelMin, LM_KIND_PILOT, LmItemValueToByte, LmItemByteToValue},
    {LmGetLevelMin, LmSetLevelMin, LM_KIND_FM, LmItemValueToByte, LmItemByteToValue},
    {LmGetLevelMin, LmSetLevelMin, LM_KIND_DIGITAL, LmItemValueToByte, LmItemByteToValue},
    {LmGetLevelMin, LmSetLevelMin, LM_KIND_J83, LmItemValueToByte, LmItemByteToValue},
    {LmGetLevelMin, LmSetLevelMin, LM_KIND_DVBT, LmItemValueToByte, LmItemByteToValue},
    {LmGetLevelMin, LmSetLevelMin, LM_KIND_DVBT2, LmItemValueToByte, LmItemByteToValue},
    {LmGetLevelMax, LmSetLevelMax, LM_KIND_ANALOG, LmItemValueToByte, LmItemByteToValue},
    {LmGetLevelMax, LmSetLevelMax, LM_KIND_PILOT, LmItemValueToByte, LmItemByteToValue},
    {LmGetLevelMax, LmSetLevelMax, LM_KIND_FM, LmItemValueToByte, LmItemByteToValue},
    {LmGetLevelMax, LmSetLevelMax, LM_KIND_DIGITAL, LmItemValueToByte, LmItemByteToValue},
    {LmGetLevelMax, LmSetLevelMax, LM_KIND_J83, LmItemValueToByte, LmItemByteToValue},
    {LmGetLevelMax, LmSetLevelMax, LM_KIND_DVBT, LmItemValueToByte, LmItemByteToValue},
    {LmGetLevelMax, LmSetLevelMax, LM_KIND_DVBT2, LmItemValueToByte, LmItemByteToValue},
    {LmGetCnMin, LmSetCnMin, LM_KIND_ANALOG, LmItemValueToByte, LmItemByteToValue},
    {LmGetCnMin, LmSetCnMin, LM_KIND_PILOT, LmItemValueToByte, LmItemByteToValue},
    {LmGetCnMin, LmSetCnMin, LM_KIND_DIGITAL, LmItemValueToByte, LmItemByteToValue},
    {LmGetCnMin, LmSetCnMin, LM_KIND_J83, LmItemValueToByte, LmItemByteToValue},
    {LmGetCnMin, LmSetCnMin, LM_KIND_DVBT, LmItemValueToByte, LmItemByteToValue},
    {LmGetCnMin, LmSetCnMin, LM_KIND_DVBT2, LmItemValueToByte, LmItemByteToValue},
    {LmGetVa1stMin, LmSetVa1stMin, LM_KIND_ANALOG, LmItemValueToByte, LmItemByteToValue},
    {LmGetVa2ndMin, LmSetVa2ndMin, LM_KIND_ANALOG, LmItemValueToByte, LmItemByteToValue},
    {LmGetVaNicamMin, LmSetVaNicamMin, LM_KIND_ANALOG, LmItemValueToByte, LmItemByteToValue},
    {LmGetVa1stMax, LmSetVa1stMax, LM_KIND_ANALOG, LmItemValueToByte, LmItemByteToValue},
    {LmGetVa2ndMax, LmSetVa2ndMax, LM_KIND_ANALOG, LmItemValueToByte, LmItemByteToValue},
    {LmGetVaNicamMax, LmSetVaNicamMax, LM_KIND_ANALOG, LmItemValueToByte, LmItemByteToValue},
    {LmGetPreBerMax, LmSetPreBerMax, LM_KIND_DVBT, LmItemValueToByte, LmItemByteToValue},
    {LmGetPreBerMax, LmSetPreBerMax, LM_KIND_DVBT2, LmItemValueToByte, LmItemByteToValue},
    {LmGetPostBerMax, LmSetPostBerMax, LM_KIND_J83, LmItemValueToByte, LmItemByteToValue},
    {LmGetPostBerMax, LmSetPostBerMax, LM_KIND_DVBT, LmItemValueToByte, LmItemByteToValue},
    {LmGetPostBerMax, LmSetPostBerMax, LM_KIND_DVBT2, LmItemValueToByte, LmItemByteToValue},
    {LmGetMerQpskMin, LmSetMerQpskMin, LM_KIND_DVBT, LmItemValueToByte, LmItemByteToValue},
    {LmGetMerQpskMin, LmSetMerQpskMin, LM_KIND_DVBT2, LmItemValueToByte, LmItemByteToValue},
    {LmGetMerQam16Min, LmSetMerQam16Min, LM_KIND_DVBT, LmItemValueToByte, LmItemByteToValue},
    {LmGetMerQam16Min, LmSetMerQam16Min, LM_KIND_DVBT2, LmItemValueToByte, LmItemByteToValue},
    {LmGetMerQam64Min, LmSetMerQam64Min, LM_KIND_J83, LmItemValueToByte, LmItemByteToValue},
    {LmGetMerQam64Min, LmSetMerQam64Min, LM_KIND_DVBT, LmItemValueToByte, LmItemByteToValue},
    {LmGetMerQam64Min, LmSetMerQam64Min, LM_KIND_DVBT2, LmItemValueToByte, LmItemByteToValue},
    {LmGetMerQam128Min, LmSetMerQam128Min, LM_KIND_J83, LmItemValueToByte, LmItemByteToValue},
    {LmGetMerQam256Min, LmSetMerQam256Min, LM_KIND_J83, LmItemValueToByte, LmItemByteToValue},
    {LmGetMerQam256Min, LmSetMerQam256Min, LM_KIND_DVBT2, LmItemValueToByte, LmItemByteToValue},
    {nullptr, nullptr, 0, nullptr, nullptr},
};
// clang-format on
