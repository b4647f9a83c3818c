#include "channels/lmplan.h"

#include "base/crc32.h"
#include "store/drive.h"
#include "store/kinds.h"
#include "base/ini.h"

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

void fillPlan(tLmPlan *plan, int mode)
{
    std::memset(plan, 0, sizeof *plan);
    std::memcpy(plan->name, kNewPlanName, sizeof kNewPlanName);
    for (int slot = 0; slot < LM_SLOT_COUNT; ++slot) {
        if (isSpare(slot)) {
            continue;
        }
        plan->limits[slot] = mode == LMPLAN_NEW_ALL_OFF ? uint8_t(LM_OFF_BYTE) : uint8_t(LmSlotDefault[slot]);
    }
    plan->textFlags = kTextFlagsNeverRead;
    plan->crc = LmPlanCrc(plan);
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

// The plan's name as a terminated text, whatever the record holds.
void nameText(const tLmPlan *plan, char *text)
{
    std::memcpy(text, plan->name, LM_NAME_SIZE - 1);
    text[LM_NAME_SIZE - 1] = '\0';
}

} // namespace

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
    plan->crc = 0;
    setCode(code, LMPLAN_OK);
    return plan;
}

int LmPlanSetName(tLmPlan *plan, const char *name)
{
    if (plan == nullptr || name == nullptr) {
        return LMPLAN_ERR_ARGUMENT;
    }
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

tLmPlan *LmPlanFromIni(const IniDict *dict, int *code)
{
    if (dict == nullptr) {
        setCode(code, LMPLAN_ERR_ARGUMENT);
        return nullptr;
    }
    tLmPlan *plan = allocatePlan(code);
    if (plan == nullptr) {
        return nullptr;
    }
    fillPlan(plan, LMPLAN_NEW_ALL_OFF);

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
        std::free(plan);
        setCode(code, LMPLAN_ERR_FORMAT);
        return nullptr;
    }
    plan->crc = LmPlanCrc(plan);
    setCode(code, LMPLAN_OK);
    return plan;
}

IniDict *LmPlanToIni(const tLmPlan *plan, int *code)
{
    if (plan == nullptr) {
        setCode(code, LMPLAN_ERR_ARGUMENT);
        return nullptr;
    }
    // A file that its reader would refuse (no name, a limit outside its range such as a BER exponent
    // above 12) is not written: the save answers the format code and the file stays.
    char name[LM_NAME_SIZE];
    nameText(plan, name);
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

int LmPlanNameFromIni(const IniDict *dict, char *buffer, int size)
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

uint32_t *LmPlanListFiles(tFmDrive *drive, uint32_t *buffer, int *count)
{
    return FmListKindAlloc(drive, FM_KIND_TVLIM, buffer, count);
}

void LmPlanFreeFileList(uint32_t *list)
{
    FmFreeList(list);
}
