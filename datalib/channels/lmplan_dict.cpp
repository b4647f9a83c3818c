// The TVLIM file as an INI dictionary: the section with the empty name holds the plan name and the
// 45 limit keys in the file's order. Reading checks every key against its slot's range; building
// refuses a plan that the reader would refuse. No file is touched here: the store flows are in
// lmplan_store.cpp, the plan in lmplan.cpp.
#include "channels/lmplan.h"

#include "base/ini.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// How a slot's value is written in a TVLIM file.
enum SlotForm
{
    FORM_NUMBER,
    FORM_SIGNED,
    FORM_BER
};

struct tLmKey
{
    const char *key; // as looked up in the dictionary: section "" and the file's key
    int slot;
};

// The limit keys in the order of the file.
const tLmKey kKeys[LM_KEY_COUNT] = {
    {":analog_level_min", LM_SLOT_LEVEL_MIN + LM_KIND_ANALOG},
    {":analog_level_max", LM_SLOT_LEVEL_MAX + LM_KIND_ANALOG},
    {":analog_va_1st_min", LM_SLOT_VA_1ST_MIN},
    {":analog_va_1st_max", LM_SLOT_VA_1ST_MAX},
    {":analog_va_2nd_min", LM_SLOT_VA_2ND_MIN},
    {":analog_va_2nd_max", LM_SLOT_VA_2ND_MAX},
    {":analog_va_nicam_min", LM_SLOT_VA_NICAM_MIN},
    {":analog_va_nicam_max", LM_SLOT_VA_NICAM_MAX},
    {":analog_cn_min", LM_SLOT_CN_MIN + LM_KIND_ANALOG},
    {":pilot_level_min", LM_SLOT_LEVEL_MIN + LM_KIND_PILOT},
    {":pilot_level_max", LM_SLOT_LEVEL_MAX + LM_KIND_PILOT},
    {":pilot_cn_min", LM_SLOT_CN_MIN + LM_KIND_PILOT},
    {":fm_level_min", LM_SLOT_LEVEL_MIN + LM_KIND_FM},
    {":fm_level_max", LM_SLOT_LEVEL_MAX + LM_KIND_FM},
    {":adj_delta_max", LM_SLOT_ADJ_DELTA_MAX},
    {":all_delta_max", LM_SLOT_ALL_DELTA_MAX},
    {":andg_delta_min", LM_SLOT_ANDG_DELTA_MIN},
    {":andg_delta_max", LM_SLOT_ANDG_DELTA_MAX},
    {":digital_level_min", LM_SLOT_LEVEL_MIN + LM_KIND_DIGITAL},
    {":digital_level_max", LM_SLOT_LEVEL_MAX + LM_KIND_DIGITAL},
    {":digital_cn_min", LM_SLOT_CN_MIN + LM_KIND_DIGITAL},
    {":j83_level_min", LM_SLOT_LEVEL_MIN + LM_KIND_J83},
    {":j83_level_max", LM_SLOT_LEVEL_MAX + LM_KIND_J83},
    {":j83_cn_min", LM_SLOT_CN_MIN + LM_KIND_J83},
    {":j83_qam64_mer_min", LM_SLOT_MER + 2},
    {":j83_qam128_mer_min", LM_SLOT_MER + 3},
    {":j83_qam256_mer_min", LM_SLOT_MER + 4},
    {":j83_prers_max", LM_SLOT_POST_BER + 0},
    {":dvbt_level_min", LM_SLOT_LEVEL_MIN + LM_KIND_DVBT},
    {":dvbt_level_max", LM_SLOT_LEVEL_MAX + LM_KIND_DVBT},
    {":dvbt_cn_min", LM_SLOT_CN_MIN + LM_KIND_DVBT},
    {":dvbt_qpsk_mer_min", LM_SLOT_MER + 5 + 0},
    {":dvbt_qam16_mer_min", LM_SLOT_MER + 5 + 1},
    {":dvbt_qam64_mer_min", LM_SLOT_MER + 5 + 2},
    {":dvbt_prev_max", LM_SLOT_PRE_BER + 1},
    {":dvbt_postv_max", LM_SLOT_POST_BER + 1},
    {":dvbt2_level_min", LM_SLOT_LEVEL_MIN + LM_KIND_DVBT2},
    {":dvbt2_level_max", LM_SLOT_LEVEL_MAX + LM_KIND_DVBT2},
    {":dvbt2_cn_min", LM_SLOT_CN_MIN + LM_KIND_DVBT2},
    {":dvbt2_qpsk_mer_min", LM_SLOT_MER + 10 + 0},
    {":dvbt2_qam16_mer_min", LM_SLOT_MER + 10 + 1},
    {":dvbt2_qam64_mer_min", LM_SLOT_MER + 10 + 2},
    {":dvbt2_qam256_mer_min", LM_SLOT_MER + 10 + 4},
    {":dvbt2_prel_max", LM_SLOT_PRE_BER + 2},
    {":dvbt2_postl_max", LM_SLOT_POST_BER + 2},
};

// The BER words of a file, index k for the ratio 10^-k.
const char *const kBerWords[] = {"1E0",  "1E-1", "1E-2", "1E-3",  "1E-4",  "1E-5",  "1E-6",
                                 "1E-7", "1E-8", "1E-9", "1E-10", "1E-11", "1E-12", nullptr};

const char kOffWord[] = "off";

SlotForm slotForm(int slot)
{
    if (slot == LM_SLOT_ANDG_DELTA_MIN || slot == LM_SLOT_ANDG_DELTA_MAX) {
        return FORM_SIGNED;
    }
    if (slot >= LM_SLOT_PRE_BER + 1 && slot <= LM_SLOT_POST_BER + 2) {
        return FORM_BER;
    }
    return FORM_NUMBER;
}

void setCode(int *code, int value)
{
    if (code != nullptr) {
        *code = value;
    }
}

// Reads one limit key into its slot; false when the key is missing, its value is no number, BER
// word or "off", or lies outside the slot's range.
bool readSlot(const IniDict *dict, const tLmKey &entry, tLmPlan *plan)
{
    const char *text = IniGetString(dict, entry.key, nullptr);
    if (text == nullptr) {
        return false;
    }
    if (std::strcmp(text, kOffWord) == 0) {
        plan->limits[entry.slot] = LM_OFF_BYTE;
        return true;
    }
    const int minimum = LmSlotMinimum[entry.slot];
    const int maximum = LmSlotMaximum[entry.slot];
    int32_t value = 0;
    if (slotForm(entry.slot) == FORM_BER) {
        value = IniGetIndex(dict, entry.key, -1, kBerWords);
    } else {
        // INT32_MIN also stands for a text that is no number: it lies below every range.
        value = IniGetInt(dict, entry.key, INT32_MIN);
    }
    if (value < minimum || value > maximum) {
        return false;
    }
    plan->limits[entry.slot] = uint8_t(int8_t(value));
    return true;
}

// The file text of one slot into a buffer of at least 8 bytes.
void formatSlot(const tLmPlan *plan, int slot, char *text, size_t size)
{
    const uint8_t byte = plan->limits[slot];
    if (byte == LM_OFF_BYTE) {
        std::snprintf(text, size, "%s", kOffWord);
        return;
    }
    switch (slotForm(slot)) {
    case FORM_SIGNED:
        std::snprintf(text, size, "%d", int(int8_t(byte)));
        break;
    case FORM_BER:
        if (byte == 0) {
            std::snprintf(text, size, "1E0");
        } else {
            std::snprintf(text, size, "1E-%u", unsigned(byte));
        }
        break;
    case FORM_NUMBER:
        std::snprintf(text, size, "%u", unsigned(byte));
        break;
    }
}

// Whether the slot holds what its key can carry and its reader takes back: off, or a value in the
// slot's range.
bool slotWritable(const tLmPlan *plan, int slot)
{
    const uint8_t byte = plan->limits[slot];
    if (byte == LM_OFF_BYTE) {
        return true;
    }
    const int value = slotForm(slot) == FORM_SIGNED ? int(int8_t(byte)) : int(byte);
    return value >= LmSlotMinimum[slot] && value <= LmSlotMaximum[slot];
}

} // namespace

tLmPlan *LmPlanFromDict(const IniDict *dict, int *code)
{
    if (dict == nullptr) {
        setCode(code, LMPLAN_ERR_ARGUMENT);
        return nullptr;
    }
    // Every limit off until its key is read.
    tLmPlan *plan = LmPlanNew(LMPLAN_NEW_ALL_OFF, code);
    if (plan == nullptr) {
        return nullptr;
    }

    bool failed = false;
    const char *name = IniGetString(dict, ":name", nullptr);
    if (name == nullptr || name[0] == '\0') {
        failed = true;
    } else {
        LmPlanSetName(plan, name);
        // Cut to its field, a name can be left empty ("''" and blanks): a plan without a name.
        failed = IniTrimEnd(plan->name)[0] == '\0';
    }
    // Every key is read even after a failure.
    for (const tLmKey &entry : kKeys) {
        if (!readSlot(dict, entry, plan)) {
            failed = true;
        }
    }
    if (failed) {
        LmPlanFree(plan);
        setCode(code, LMPLAN_ERR_FORMAT);
        return nullptr;
    }
    plan->crc = LmPlanCrc(plan);
    setCode(code, LMPLAN_OK);
    return plan;
}

IniDict *LmPlanToDict(const tLmPlan *plan, int *code)
{
    if (plan == nullptr) {
        setCode(code, LMPLAN_ERR_ARGUMENT);
        return nullptr;
    }
    // A file that its reader would refuse (no name, a limit outside its range such as a BER exponent
    // above 12) is not written: the save answers the format code and the file stays.
    char name[LM_NAME_SIZE];
    LmPlanGetName(plan, name, sizeof name);
    bool writable = !IniTextIsBlank(name);
    for (const tLmKey &entry : kKeys) {
        writable = writable && slotWritable(plan, entry.slot);
    }
    if (!writable) {
        setCode(code, LMPLAN_ERR_FORMAT);
        return nullptr;
    }
    IniDict *dict = IniDictNew(LM_KEY_COUNT);
    if (dict == nullptr) {
        setCode(code, LMPLAN_ERR_NO_MEMORY);
        return nullptr;
    }
    bool refused = IniSet(dict, "", nullptr) != 0 || IniSet(dict, ":name", name) != 0;
    for (const tLmKey &entry : kKeys) {
        if (refused) {
            break;
        }
        char text[16];
        formatSlot(plan, entry.slot, text, sizeof text);
        refused = IniSet(dict, entry.key, text) != 0;
    }
    if (refused) {
        IniDictFree(dict);
        setCode(code, LMPLAN_ERR_NO_MEMORY);
        return nullptr;
    }
    setCode(code, LMPLAN_OK);
    return dict;
}

int LmPlanNameFromDict(const IniDict *dict, char *buffer, int size)
{
    if (buffer == nullptr || size <= 0) {
        return LMPLAN_ERR_ARGUMENT;
    }
    buffer[0] = '\0';
    const char *name = IniGetString(dict, ":name", nullptr);
    if (name == nullptr || name[0] == '\0') {
        return LMPLAN_ERR_FORMAT;
    }
    char stored[LM_NAME_SIZE] = {};
    std::strncpy(stored, name, LM_NAME_SIZE - 1);
    if (IniTrimEnd(stored)[0] == '\0') {
        return LMPLAN_ERR_FORMAT;
    }
    std::snprintf(buffer, size_t(size), "%s", stored);
    return LMPLAN_OK;
}
