// LNB profiles in memory: profiles and their slots, LNB records with presets and type rules,
// oscillator rows, checksums, the band check and the RF/IF conversions.
#include "satellites/lnb.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/crc32.h"

namespace {

// CfgErrorName uses the code as the index, so the order of these names has to follow the numeric
// values of the codes. A name inserted in the middle would shift all those after it.
const char *const kErrorNames[] = {
    "CFG_ERR_OK",
    "CFG_ERR_BAD_INPUT_PARAMETERS",
    "CFG_ERR_NOT_EXISTS",
    "CFG_ERR_FAILED_TO_READ",
    "CFG_ERR_MEMORY_ALLOCATION_ERROR",
    "CFG_ERR_FORMAT_ERROR",
    "CFG_ERR_FAILED_TO_WRITE",
    "CFG_ERR_NO_ENOUGH_MEMORY",
    "CFG_ERR_NO_FREE_ENTRIES",
    "CFG_ERR_FAILED_TO_DELETE",
    "CFG_ERR_TP_SKIPPED",
};

const char kNewProfileName[] = "new config";
// Polarization value of a row that is not tied to one polarization. It is also the upper bound
// that LnbLoSetPolarization accepts.
const uint32_t kPolBoth = 4;

// The plain values of one oscillator row, in MHz where they are frequencies. Index and owner are
// missing here because attachRows supplies them in the record. The presets fill this by position,
// so the order of the fields matters.
struct tLoRow
{
    uint32_t lo;
    uint32_t bandMin;
    uint32_t bandMax;
    uint32_t polarization;
    uint32_t select;
};

// A template for a whole LNB record. It holds no row count: fillPreset takes that from kLoCounts
// by the type, so the rows listed in a preset have to agree with that table.
struct tPreset
{
    const char *name;
    uint32_t type;
    uint32_t loControl;
    uint32_t polControl;
    tLoRow rows[LNB_MAX_LO];
    uint32_t scrCount;
    uint32_t scr[LNB_MAX_SCR];
};

// The position in this table is the preset number that LnbCfgPreset takes, and the PRESET_
// constants below name some of the positions. Reordering the entries means changing those
// constants as well.
const tPreset kPresets[LNB_PRESET_COUNT] = {
    {"LO_10750MHz", LNB_TYPE_1LO, 0, 1, {{10750, 11700, 12750, 4, 0}}, 0, {}},
    {"LO_5150MHz", LNB_TYPE_1LO, 0, 1, {{5150, 3000, 4200, 4, 0}}, 0, {}},
    {"Universal", LNB_TYPE_2LO, 1, 1, {{9750, 10700, 11700, 4, 0}, {10600, 11700, 12700, 4, 1}}, 0, {}},
    {"Universal SCR",
     LNB_TYPE_SCR,
     2,
     2,
     {{9750, 10700, 11700, 4, 0}, {10600, 11700, 12700, 4, 1}},
     4,
     {1210, 1420, 1680, 2040}},
    {"3LO LNB",
     LNB_TYPE_3LO,
     0,
     0,
     {{9670, 11037, 11450, 0, 0}, {9922, 11770, 12070, 1, 0}, {10000, 10950, 11280, 1, 1}},
     0,
     {}},
    {"4LO LNB",
     LNB_TYPE_4LO,
     0,
     0,
     {{12860, 11010, 11068, 0, 0},
      {13112, 10962, 11200, 1, 0},
      {13435, 11704, 11941, 0, 1},
      {13138, 11704, 12188, 1, 1}},
     0,
     {}},
    {"DLNB", LNB_TYPE_DLNB, 0, 0, {}, 0, {}},
};

// Positions in kPresets that LnbCfgSetType takes its default rows and SCR frequencies from.
enum
{
    PRESET_1LO = 0,
    PRESET_UNIVERSAL = 2,
    PRESET_SCR = 3,
    PRESET_3LO = 4,
    PRESET_4LO = 5
};

// An oscillator frequency with the RF band that goes with it, all in MHz.
struct tKnownLo
{
    uint32_t lo;
    uint32_t bandMin;
    uint32_t bandMax;
};

// The known bands are kept apart by the number of oscillators in the LNB, because LnbKnownLoBand
// looks only in the table for that number. There is no table for three oscillators, so an LO of
// such an LNB finds no band.
const tKnownLo kKnown1[] = {{10750, 11700, 12750}, {5150, 3400, 4200},    {5750, 3600, 4400},
                            {6300, 7250, 7750},    {6950, 7900, 8400},    {17250, 18200, 19200},
                            {18250, 19200, 20200}, {19250, 20200, 21200}, {20250, 21200, 22200},
                            {3620, 2520, 2670},    {3650, 2300, 2700},    {3750, 2200, 2700},
                            {3850, 2500, 2900},    {3950, 2300, 2900}};
const tKnownLo kKnown2[] = {{9750, 10700, 11700},
                            {10600, 11700, 12750},
                            {10000, 10950, 11700},
                            {10750, 11700, 12750},
                            {11300, 12250, 12750}};
const tKnownLo kKnown4[] = {{10500, 11450, 12200},
                            {10300, 11250, 12050},
                            {11050, 12000, 12800},
                            {11800, 12750, 13550},
                            {9550, 10500, 11300}};

// Number of oscillator rows by LNB type. There is no entry past LNB_TYPE_DLNB, so a type from a
// caller has to be checked before it is used as the index.
const uint32_t kLoCounts[] = {1, 2, 3, 4, 2, 0};

// Clears the whole field first, so that no bytes of a longer old name stay behind the terminator.
// LnbCfgCrc hashes the full field, and such leftovers would give two records with the same name
// different checksums. A longer name is cut to LNB_NAME_SIZE - 1 characters. The name must not lie
// inside target, which is wiped before the name is read.
void copyName(char *target, const char *name)
{
    std::memset(target, 0, LNB_NAME_SIZE);
    std::strncpy(target, name, LNB_NAME_SIZE - 1);
}

// Cuts the text to the buffer and terminates it. The size must be at least 1, since size - 1 would
// wrap around for 0; the callers refuse that size.
void copyOut(char *buffer, size_t size, const char *text)
{
    std::strncpy(buffer, text, size - 1);
    buffer[size - 1] = '\0';
}

// Lets callers pass null when they do not want the code.
void setCode(int *code, int value)
{
    if (code != nullptr) {
        *code = value;
    }
}

// The test that most functions on a record start with: it must name a profile and have an index
// among the slots in use. A fresh preset has no owner and fails. The address is not compared with
// the slot, so a clone of a profile's record, which keeps owner and index, passes while that
// profile exists.
bool validCfg(const tLnbCfg *record)
{
    return record != nullptr && record->owner != nullptr && record->index < record->owner->count;
}

// Stricter than validCfg: the row must also be the very element its owner holds at that index. A
// row copied into a local variable is refused, as is a row beyond loCount.
bool validRow(const tLnbLo *row)
{
    return row != nullptr && validCfg(row->owner) && row->index < row->owner->loCount &&
           row == &row->owner->lo[row->index];
}

// Rows number themselves and point at the record that holds them.
void attachRows(tLnbCfg *record)
{
    // Covers the rows beyond loCount too, so they are ready when the type changes. It has to run
    // again after a record is copied or moved, because the copied rows still point at the old
    // record and validRow would refuse them.
    for (uint32_t r = 0; r < LNB_MAX_LO; ++r) {
        record->lo[r].index = r;
        record->lo[r].owner = record;
    }
}

// Clears the values but leaves index and owner, so the row stays attached to its record. setRow
// keeps them in the same way.
void clearRow(tLnbLo &row)
{
    row.lo = 0;
    row.bandMin = 0;
    row.bandMax = 0;
    row.polarization = 0;
    row.select = 0;
}

void setRow(tLnbLo &row, const tLoRow &values)
{
    row.lo = values.lo;
    row.bandMin = values.bandMin;
    row.bandMax = values.bandMax;
    row.polarization = values.polarization;
    row.select = values.select;
}

// Rows 0..count-1 from the preset's rows, the others cleared.
void rowsFromPreset(tLnbCfg *record, int preset, uint32_t count)
{
    // A count of 0 clears all rows, whichever preset is named.
    for (uint32_t r = 0; r < LNB_MAX_LO; ++r) {
        if (r < count) {
            setRow(record->lo[r], kPresets[preset].rows[r]);
        } else {
            clearRow(record->lo[r]);
        }
    }
}

// Callers keep count within LNB_MAX_SCR. With count 0 the list is not read and may be null. Unused
// slots are set to 0 because LnbCfgEqual compares the whole array, so leftovers would make equal
// settings differ.
void setScr(tLnbCfg *record, const uint32_t *mhz, uint32_t count)
{
    record->scrCount = count;
    for (uint32_t i = 0; i < LNB_SCR_SLOTS; ++i) {
        record->scrFreq[i] = i < count ? mhz[i] : 0;
    }
}

// Builds the record from nothing: the memset also removes the owner, so the result belongs to no
// profile and validCfg refuses it until LnbProfileAddLnb gives it a slot. attachRows has to come
// after the memset, which would wipe its work.
void fillPreset(tLnbCfg *record, uint32_t i)
{
    const tPreset &preset = kPresets[i];
    std::memset(record, 0, sizeof *record);
    copyName(record->name, preset.name);
    record->type = preset.type;
    record->loCount = kLoCounts[preset.type];
    record->loControl = preset.loControl;
    record->polControl = preset.polControl;
    rowsFromPreset(record, int(i), record->loCount);
    setScr(record, preset.scr, preset.scrCount);
    attachRows(record);
}

// Lowest IF of the row in MHz. An LO above the band inverts the spectrum, so the lowest IF then
// comes from the upper band edge: LO 5150 with band 3000 to 4200 gives 5150 - 4200 = 950. An LO
// below the band uses the lower edge: 9750 with 10700 to 11700 gives 10700 - 9750 = 950. The
// subtraction is signed because an LO inside its band gives a negative result.
int32_t ifMin(const tLnbLo &row)
{
    return row.lo > row.bandMax ? int32_t(row.lo) - int32_t(row.bandMax)
                                : int32_t(row.bandMin) - int32_t(row.lo);
}

// The opposite edge to ifMin: LO 5150 with band 3000 to 4200 gives 5150 - 3000 = 2150, and LO 9750
// with 10700 to 11700 gives 1950.
int32_t ifMax(const tLnbLo &row)
{
    return row.lo > row.bandMax ? int32_t(row.lo) - int32_t(row.bandMin)
                                : int32_t(row.bandMax) - int32_t(row.lo);
}

// A band edge of 0 means that no band is known, so the row does not fit whatever its LO. Both IF
// limits are inclusive.
bool rowFits(const tLnbLo &row)
{
    return row.bandMin != 0 && row.bandMax != 0 && ifMin(row) >= LNB_IF_MIN && ifMax(row) <= LNB_IF_MAX;
}

// Works in kHz, with 64 bits so that multiplying by 1000 cannot overflow. The IF is computed even
// for a frequency outside the band; only the code tells the difference. LO 9750 turns 11000000
// into 1250000. The inverted LO 5150 turns 3800000 into 5150000 - 3800000 = 1350000, so there a
// higher RF gives a lower IF.
int32_t rfToIf(const tLnbLo &row, int64_t rfKhz, int *code)
{
    const int64_t lo = int64_t(row.lo) * 1000;
    setCode(code, rfKhz < int64_t(row.bandMin) * 1000 || rfKhz > int64_t(row.bandMax) * 1000
                      ? CFG_ERR_OUT_OF_BAND
                      : CFG_ERR_OK);
    return int32_t(row.lo > row.bandMax ? lo - rfKhz : rfKhz - lo);
}

int rfToIfAny(const tLnbCfg *record, int32_t rfKhz, bool anyPol, uint32_t pol, int32_t *ifKhz, int *rowIndex)
{
    if (!validCfg(record) || ifKhz == nullptr || rowIndex == nullptr) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    // Searches from the last row down, so where bands meet the higher row wins. For the Universal
    // preset, 11700000 kHz lies in both rows; row 1 with LO 10600 is taken and gives 1100000. The
    // index is signed so that the loop can end below 0.
    for (int r = int(record->loCount) - 1; r >= 0; --r) {
        const tLnbLo &row = record->lo[r];
        // The polarization has to match exactly: a row holding kPolBoth is found by pol 4, not by
        // 0 or 1. When no row matches, *ifKhz and *rowIndex keep their old values.
        if (rfKhz >= int64_t(row.bandMin) * 1000 && rfKhz <= int64_t(row.bandMax) * 1000 &&
            (anyPol || row.polarization == pol)) {
            *ifKhz = rfToIf(row, rfKhz, nullptr);
            *rowIndex = r;
            return CFG_ERR_OK;
        }
    }
    return CFG_ERR_OUT_OF_BAND;
}

} // namespace

const char *CfgErrorName(int code)
{
    const int count = int(sizeof kErrorNames / sizeof kErrorNames[0]);
    return code >= 0 && code < count ? kErrorNames[code] : "UNKNOWN_ERROR";
}

// An unknown type answers 0, the same as a type without oscillator rows.
uint32_t LnbTypeLoCount(uint32_t type)
{
    return type <= LNB_TYPE_DLNB ? kLoCounts[type] : 0;
}

// Both outputs are written even when nothing is found, as 0 and 0, which rowFits later refuses.
// The same LO can be known for one count and not for another: 10600 gives 11700 to 12750 with two
// oscillators, but 0 and 0 with one. Either output may be null.
void LnbKnownLoBand(uint32_t loCount, uint32_t lo, uint32_t *bandMin, uint32_t *bandMax)
{
    const tKnownLo *table = nullptr;
    size_t size = 0;
    if (loCount == 1) {
        table = kKnown1;
        size = sizeof kKnown1 / sizeof kKnown1[0];
    } else if (loCount == 2) {
        table = kKnown2;
        size = sizeof kKnown2 / sizeof kKnown2[0];
    } else if (loCount == 4) {
        table = kKnown4;
        size = sizeof kKnown4 / sizeof kKnown4[0];
    }
    uint32_t low = 0;
    uint32_t high = 0;
    for (size_t i = 0; i < size; ++i) {
        if (table[i].lo == lo) {
            low = table[i].bandMin;
            high = table[i].bandMax;
        }
    }
    if (bandMin != nullptr) {
        *bandMin = low;
    }
    if (bandMax != nullptr) {
        *bandMax = high;
    }
}

// --- Profiles ----------------------------------------------------------------------------------

tLnbProfile *LnbProfileNew(uint32_t inputs, uint32_t satCapacity, int *code)
{
    if (inputs > LNB_MAX_INPUTS || satCapacity > SAT_MAX_TRANSPONDERS) {
        setCode(code, CFG_ERR_BAD_INPUT_PARAMETERS);
        return nullptr;
    }
    // A request for no inputs is reported with the allocation code, unlike the limits above, which
    // answer CFG_ERR_BAD_INPUT_PARAMETERS.
    if (inputs == 0) {
        setCode(code, CFG_ERR_MEMORY_ALLOCATION_ERROR);
        return nullptr;
    }
    tLnbProfile *profile = static_cast<tLnbProfile *>(std::calloc(1, sizeof(tLnbProfile)));
    if (profile != nullptr) {
        profile->records = static_cast<tLnbCfg *>(std::calloc(inputs, sizeof(tLnbCfg)));
        profile->satellites = static_cast<tSatellite **>(std::calloc(inputs, sizeof(tSatellite *)));
    }
    bool ok = profile != nullptr && profile->records != nullptr && profile->satellites != nullptr;
    for (uint32_t i = 0; ok && i < inputs; ++i) {
        // Each input gets its own satellite now, before any LNB is added, so LnbCfgGetSatellite
        // can find it later by the record's index alone.
        profile->satellites[i] = SatCreate(satCapacity, nullptr);
        ok = profile->satellites[i] != nullptr;
    }
    // Has to be set before the failure branch: LnbProfileFree walks capacity entries, and with 0
    // it would leak the satellites made before the failure.
    if (profile != nullptr) {
        profile->capacity = inputs;
    }
    if (!ok) {
        LnbProfileFree(profile);
        setCode(code, CFG_ERR_MEMORY_ALLOCATION_ERROR);
        return nullptr;
    }
    profile->textFlags = SAT_TEXT_FLAGS_NEW;
    copyName(profile->name, kNewProfileName);
    // Computed last, once the name is in place, so that the stored checksum matches the new
    // profile's content.
    profile->crc = LnbProfileCrc(profile);
    setCode(code, CFG_ERR_OK);
    return profile;
}

// Also takes the half-built profile that LnbProfileNew hands over on failure, hence the test of
// satellites before the loop. The records and satellites go with the profile, so pointers to them
// that callers still hold are dead afterwards.
int LnbProfileFree(tLnbProfile *profile)
{
    if (profile == nullptr) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    if (profile->satellites != nullptr) {
        for (uint32_t i = 0; i < profile->capacity; ++i) {
            SatFree(profile->satellites[i]);
        }
    }
    std::free(profile->satellites);
    std::free(profile->records);
    std::free(profile);
    return CFG_ERR_OK;
}

// Appends a record and returns its slot, which the profile owns, or null when the profile is full.
// A null record adds an empty one. The content is copied first, and then index, owner and row
// links are overwritten, because the copied ones describe the source. The slot's own CRC is
// brought up to date but the profile's is not, and that is how LnbProfileModified notices the
// addition.
tLnbCfg *LnbProfileAddLnb(tLnbProfile *profile, const tLnbCfg *record)
{
    if (profile == nullptr || profile->count >= profile->capacity) {
        return nullptr;
    }
    tLnbCfg *slot = &profile->records[profile->count];
    if (record != nullptr) {
        std::memmove(slot, record, sizeof *slot);
    } else {
        std::memset(slot, 0, sizeof *slot);
    }
    slot->index = profile->count;
    slot->owner = profile;
    attachRows(slot);
    slot->crc = LnbCfgCrc(0, slot);
    ++profile->count;
    return slot;
}

int LnbProfileRemoveLnb(tLnbCfg *record)
{
    if (!validCfg(record)) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    tLnbProfile *profile = record->owner;
    const uint32_t index = record->index;
    // Closes the gap. Removing index 1 of 4 moves the two records 2 and 3 down to 1 and 2;
    // removing the last one moves nothing. A pointer to the removed slot then shows the record
    // that followed it.
    std::memmove(&profile->records[index], &profile->records[index + 1],
                 (profile->count - index - 1) * sizeof(tLnbCfg));
    --profile->count;
    // Empties the slot that became free at the end. With its owner gone, validCfg refuses a
    // pointer that a caller still holds to it.
    std::memset(&profile->records[profile->count], 0, sizeof(tLnbCfg));
    // The moved records still carry their old index, and their rows point at the old slots, so
    // both have to be set again from the gap onwards.
    for (uint32_t i = index; i < profile->count; ++i) {
        profile->records[i].index = i;
        attachRows(&profile->records[i]);
    }
    return CFG_ERR_OK;
}

int LnbProfileSetName(tLnbProfile *profile, const char *name)
{
    if (profile == nullptr || name == nullptr) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    copyName(profile->name, name);
    return CFG_ERR_OK;
}

int LnbProfileGetName(const tLnbProfile *profile, char *buffer, size_t size)
{
    if (profile == nullptr || buffer == nullptr || size == 0) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    copyOut(buffer, size, profile->name);
    return CFG_ERR_OK;
}

int LnbProfileLnbCount(const tLnbProfile *profile)
{
    return profile != nullptr ? int(profile->count) : -1;
}

tLnbCfg *LnbProfileLnb(const tLnbProfile *profile, uint32_t i)
{
    return profile != nullptr && i < profile->count ? &profile->records[i] : nullptr;
}

// The name and the spare bytes are hashed as one run, which relies on spare following name
// directly in the structure. Each record's checksum is the seed for the next, so the order of the
// records counts. Capacity, text flags and satellites are not included.
uint32_t LnbProfileCrc(const tLnbProfile *profile)
{
    if (profile == nullptr) {
        return 0;
    }
    uint32_t crc = Crc32Mpeg(0, profile->name, sizeof profile->name + sizeof profile->spare);
    for (uint32_t i = 0; i < profile->count; ++i) {
        crc = LnbCfgCrc(crc, &profile->records[i]);
    }
    return crc;
}

int LnbProfileModified(const tLnbProfile *profile)
{
    if (profile == nullptr) {
        return 0;
    }
    if (LnbProfileCrc(profile) != profile->crc) {
        return 1;
    }
    // Satellites are outside the profile's checksum, so they are asked one by one, and only for
    // the inputs that have a record.
    for (uint32_t i = 0; i < profile->count && i < profile->capacity; ++i) {
        if (SatModified(profile->satellites[i])) {
            return 1;
        }
    }
    return 0;
}

// Makes the profile count as changed, since LnbProfileModified compares the stored value with a
// fresh checksum; only content whose checksum is itself 0 would still match.
void LnbProfileClearCrc(tLnbProfile *profile)
{
    if (profile != nullptr) {
        profile->crc = 0;
    }
}

// Answers with a code, not with true or false: equality is CFG_ERR_EQUAL. Profiles with the same
// records but a different capacity are not equal. Stored checksums and text flags are not
// compared.
int LnbProfileEqual(const tLnbProfile *a, const tLnbProfile *b)
{
    if (a == nullptr || b == nullptr) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    if (a->capacity != b->capacity || a->count != b->count ||
        std::strncmp(a->name, b->name, LNB_NAME_SIZE) != 0) {
        return CFG_ERR_NOT_EQUAL;
    }
    for (uint32_t i = 0; i < a->count; ++i) {
        if (SatCompare(a->satellites[i], b->satellites[i], 3) != SAT_ERR_EQUAL ||
            LnbCfgEqual(&a->records[i], &b->records[i]) != CFG_ERR_EQUAL) {
            return CFG_ERR_NOT_EQUAL;
        }
    }
    return CFG_ERR_EQUAL;
}

void LnbProfileMarkSaved(tLnbProfile *profile)
{
    if (profile == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < profile->count; ++i) {
        // Record checksums start from seed 0, so that LnbCfgModified can check one record on its
        // own. The profile's checksum below is chained through all records, so it is not a sum of
        // these.
        profile->records[i].crc = LnbCfgCrc(0, &profile->records[i]);
        SatMarkSaved(profile->satellites[i]);
    }
    profile->crc = LnbProfileCrc(profile);
}

// --- LNB records -------------------------------------------------------------------------------

tLnbCfg *LnbCfgPreset(uint32_t i, int *code)
{
    if (i >= LNB_PRESET_COUNT) {
        setCode(code, CFG_ERR_BAD_INPUT_PARAMETERS);
        return nullptr;
    }
    tLnbCfg *record = static_cast<tLnbCfg *>(std::calloc(1, sizeof(tLnbCfg)));
    if (record == nullptr) {
        setCode(code, CFG_ERR_MEMORY_ALLOCATION_ERROR);
        return nullptr;
    }
    fillPreset(record, i);
    setCode(code, CFG_ERR_OK);
    return record;
}

// The copy belongs to the caller but keeps the owner and index of its source. Only the row links
// are renewed, so that the rows of the copy point at the copy.
tLnbCfg *LnbCfgClone(const tLnbCfg *record, int *code)
{
    if (record == nullptr) {
        setCode(code, CFG_ERR_BAD_INPUT_PARAMETERS);
        return nullptr;
    }
    tLnbCfg *copy = static_cast<tLnbCfg *>(std::calloc(1, sizeof(tLnbCfg)));
    if (copy == nullptr) {
        setCode(code, CFG_ERR_MEMORY_ALLOCATION_ERROR);
        return nullptr;
    }
    std::memcpy(copy, record, sizeof *copy);
    attachRows(copy);
    setCode(code, CFG_ERR_OK);
    return copy;
}

int LnbCfgFree(tLnbCfg *record)
{
    if (record == nullptr) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    // A profile's own slot is released with its profile.
    const tLnbProfile *owner = record->owner;
    // Tests against capacity, not count, so unused slots are refused as well. A clone lies outside
    // the array and passes on to free. Because the owner is read here, a clone has to be freed
    // before the profile it was taken from.
    if (owner != nullptr && owner->records != nullptr && record >= owner->records &&
        record < owner->records + owner->capacity) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    std::free(record);
    return CFG_ERR_OK;
}

// Replaces the content of a profile's record, or empties it when source is null. Index and owner
// are kept because they describe the slot, not the content. The old CRC is kept so that
// LnbCfgModified reports the change.
int LnbCfgCopy(tLnbCfg *target, const tLnbCfg *source)
{
    if (!validCfg(target)) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    const uint32_t index = target->index;
    tLnbProfile *owner = target->owner;
    const uint32_t crc = target->crc;
    if (source != nullptr) {
        std::memmove(target, source, sizeof *target);
    } else {
        std::memset(target, 0, sizeof *target);
    }
    target->index = index;
    target->owner = owner;
    target->crc = crc;
    attachRows(target);
    return CFG_ERR_OK;
}

// A plain copy of all bytes for any target, in a profile or not. Unlike LnbCfgCopy it also takes
// over the index, owner, CRC and row links of the source as they stand.
int LnbCfgAssign(tLnbCfg *target, const tLnbCfg *source)
{
    if (target == nullptr) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    if (source != nullptr) {
        std::memmove(target, source, sizeof *target);
    } else {
        std::memset(target, 0, sizeof *target);
    }
    return CFG_ERR_OK;
}

// Compares settings only: index, owner and CRC are left out, so records of different profiles can
// be equal, and neither has to belong to one. Rows beyond loCount are ignored. The row loop can
// use a's count for both because the counts were compared first.
int LnbCfgEqual(const tLnbCfg *a, const tLnbCfg *b)
{
    if (a == nullptr || b == nullptr) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    bool equal = std::strncmp(a->name, b->name, LNB_NAME_SIZE) == 0 && a->loCount == b->loCount &&
                 a->type == b->type && a->loControl == b->loControl && a->polControl == b->polControl &&
                 a->diseqc10Input == b->diseqc10Input && a->diseqc11Input == b->diseqc11Input &&
                 a->toneBurstInput == b->toneBurstInput && a->switchOrder == b->switchOrder &&
                 a->scrCount == b->scrCount && std::memcmp(a->scrFreq, b->scrFreq, sizeof a->scrFreq) == 0 &&
                 a->motorControl == b->motorControl && a->motorParam == b->motorParam &&
                 a->byteCount == b->byteCount && std::memcmp(a->bytes, b->bytes, sizeof a->bytes) == 0;
    for (uint32_t r = 0; equal && r < a->loCount && r < LNB_MAX_LO; ++r) {
        const tLnbLo &x = a->lo[r];
        const tLnbLo &y = b->lo[r];
        equal = x.lo == y.lo && x.bandMin == y.bandMin && x.bandMax == y.bandMax &&
                x.polarization == y.polarization && x.select == y.select;
    }
    return equal ? CFG_ERR_EQUAL : CFG_ERR_NOT_EQUAL;
}

// The seed allows chaining: LnbProfileCrc passes the result for one record into the next, and a
// null record hands the seed on unchanged.
uint32_t LnbCfgCrc(uint32_t seed, const tLnbCfg *record)
{
    if (record == nullptr) {
        return seed;
    }
    uint32_t crc = Crc32Mpeg(seed, record->name, sizeof record->name);
    // type through the last byte are one run of fields.
    const char *settings = reinterpret_cast<const char *>(&record->type);
    // The length runs from the start of type to the end of bytes, so a field placed between those
    // two joins the checksum without a change here.
    const size_t length = offsetof(tLnbCfg, bytes) + sizeof record->bytes - offsetof(tLnbCfg, type);
    crc = Crc32Mpeg(crc, settings, length);
    for (uint32_t r = 0; r < record->loCount && r < LNB_MAX_LO; ++r) {
        const tLnbLo &row = record->lo[r];
        // The row's values are gathered by hand because the structure also holds the index and the
        // owner pointer. The pointer differs between equal records in different places and would
        // spoil the comparison.
        const uint32_t fields[] = {row.lo, row.bandMin, row.bandMax, row.polarization, row.select};
        crc = Crc32Mpeg(crc, fields, sizeof fields);
    }
    return crc;
}

// A record outside a profile answers 0, the same as an unchanged one.
int LnbCfgModified(const tLnbCfg *record)
{
    return validCfg(record) && LnbCfgCrc(0, record) != record->crc ? 1 : 0;
}

int LnbCfgMarkSaved(tLnbCfg *record)
{
    if (!validCfg(record)) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    record->crc = LnbCfgCrc(0, record);
    return CFG_ERR_OK;
}

int LnbCfgSetName(tLnbCfg *record, const char *name)
{
    if (!validCfg(record) || name == nullptr) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    copyName(record->name, name);
    return CFG_ERR_OK;
}

int LnbCfgGetName(const tLnbCfg *record, char *buffer, size_t size)
{
    return validCfg(record) ? LnbCfgGetNameOf(record, buffer, size) : CFG_ERR_BAD_INPUT_PARAMETERS;
}

// Works for a record without a profile too, such as a fresh preset, which LnbCfgGetName refuses.
int LnbCfgGetNameOf(const tLnbCfg *record, char *buffer, size_t size)
{
    if (record == nullptr || buffer == nullptr || size == 0) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    copyOut(buffer, size, record->name);
    return CFG_ERR_OK;
}

// Changing the type resets all that depends on it: row count, rows, SCR frequencies and both
// control settings. Edits made to the rows are lost, even when the type stays the same. The name,
// switch inputs, motor settings and bytes are left alone.
int LnbCfgSetType(tLnbCfg *record, uint32_t type)
{
    if (!validCfg(record) || type > LNB_TYPE_DLNB) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    record->type = type;
    record->loCount = kLoCounts[type];
    attachRows(record);
    switch (type) {
    case LNB_TYPE_1LO:
        setScr(record, nullptr, 0);
        record->polControl = 1;
        record->loControl = 0;
        rowsFromPreset(record, PRESET_1LO, 1);
        break;
    case LNB_TYPE_2LO:
        setScr(record, nullptr, 0);
        record->polControl = 1;
        record->loControl = 1;
        rowsFromPreset(record, PRESET_UNIVERSAL, 2);
        break;
    case LNB_TYPE_SCR:
        setScr(record, kPresets[PRESET_SCR].scr, kPresets[PRESET_SCR].scrCount);
        record->loControl = 2;
        record->polControl = 2;
        // The Universal rows hold the same values as those of the SCR preset.
        rowsFromPreset(record, PRESET_UNIVERSAL, 2);
        break;
    case LNB_TYPE_3LO:
    case LNB_TYPE_4LO:
        setScr(record, nullptr, 0);
        record->loControl = 0;
        record->polControl = 0;
        rowsFromPreset(record, type == LNB_TYPE_3LO ? PRESET_3LO : PRESET_4LO, record->loCount);
        break;
    default:
        setScr(record, nullptr, 0);
        record->loControl = 0;
        record->polControl = 0;
        // The count of 0 clears the rows, so the preset named here has no effect.
        rowsFromPreset(record, PRESET_1LO, 0);
        break;
    }
    return CFG_ERR_OK;
}

// The type has the last word: the value is range-checked but then replaced where the type allows
// one setting only. On a 1LO record a request for 2 stores 0 and still answers CFG_ERR_OK, so a
// caller who needs the real setting has to read it back.
int LnbCfgSetLoControl(tLnbCfg *record, uint32_t value)
{
    if (!validCfg(record) || value > 2) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    switch (record->type) {
    case LNB_TYPE_1LO:
        record->loControl = 0;
        record->lo[0].select = 0;
        break;
    case LNB_TYPE_2LO:
        record->loControl = value;
        // With a control in use, the two rows must be told apart, so they are fixed at 0 and 1.
        // With 0 the rows keep what LnbLoSetSelect gave them.
        if (value != 0) {
            record->lo[0].select = 0;
            record->lo[1].select = 1;
        }
        break;
    case LNB_TYPE_3LO:
    case LNB_TYPE_4LO:
        record->loControl = 0;
        for (uint32_t r = 0; r < record->loCount; ++r) {
            // Gives 0, 0, 1 for three rows and 0, 0, 1, 1 for four, the same as in the presets.
            record->lo[r].select = r < 2 ? 0 : 1;
        }
        break;
    case LNB_TYPE_SCR:
        record->loControl = 2;
        record->lo[0].select = 0;
        record->lo[1].select = 1;
        break;
    default:
        record->loControl = value;
        break;
    }
    return CFG_ERR_OK;
}

int LnbCfgSetPolControl(tLnbCfg *record, uint32_t value)
{
    if (!validCfg(record) || value > 2) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    switch (record->type) {
    case LNB_TYPE_1LO:
        record->polControl = value;
        // Keeps setting and row in step: with a control the single row takes both polarizations,
        // and without one it must name one of them, so kPolBoth falls back to 0.
        if (value != 0) {
            record->lo[0].polarization = kPolBoth;
        } else if (record->lo[0].polarization == kPolBoth) {
            record->lo[0].polarization = 0;
        }
        break;
    case LNB_TYPE_2LO:
        record->polControl = value;
        // The test of value sits in the loop condition, so the rows are touched only when the
        // control is switched off.
        for (uint32_t r = 0; value == 0 && r < record->loCount; ++r) {
            if (record->lo[r].polarization == kPolBoth) {
                record->lo[r].polarization = 0;
            }
        }
        break;
    case LNB_TYPE_3LO:
    case LNB_TYPE_4LO:
        record->polControl = 0;
        for (uint32_t r = 0; r < record->loCount; ++r) {
            record->lo[r].polarization = r < 2 ? 0 : 1;
        }
        break;
    case LNB_TYPE_SCR:
        record->polControl = 2;
        record->lo[0].polarization = kPolBoth;
        record->lo[1].polarization = kPolBoth;
        break;
    default:
        record->polControl = value;
        break;
    }
    return CFG_ERR_OK;
}

namespace {

// Shared by the simple setters, which pass the field as a member pointer. There is no lower bound
// because the value is unsigned; a negative number from a caller turns into a huge one and is
// refused. The record is unchanged on refusal.
int setBounded(tLnbCfg *record, uint32_t tLnbCfg::*field, uint32_t value, uint32_t maximum)
{
    if (!validCfg(record) || value > maximum) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    record->*field = value;
    return CFG_ERR_OK;
}

// Returns -1 for an invalid record, which a bounded setting cannot hold.
int getField(const tLnbCfg *record, uint32_t tLnbCfg::*field)
{
    return validCfg(record) ? int(record->*field) : -1;
}

} // namespace

int LnbCfgSetToneBurstInput(tLnbCfg *record, uint32_t value)
{
    return setBounded(record, &tLnbCfg::toneBurstInput, value, 2);
}

int LnbCfgSetDiseqc10Input(tLnbCfg *record, uint32_t value)
{
    return setBounded(record, &tLnbCfg::diseqc10Input, value, 4);
}

int LnbCfgSetDiseqc11Input(tLnbCfg *record, uint32_t value)
{
    return setBounded(record, &tLnbCfg::diseqc11Input, value, 16);
}

int LnbCfgSetSwitchOrder(tLnbCfg *record, uint32_t value)
{
    const int result = setBounded(record, &tLnbCfg::switchOrder, value, 2);
    // Order 0 means that no switch input is kept, so all three are cleared, but only after the
    // value was accepted. The rule works one way: setting an input later does not change the
    // order.
    if (result == CFG_ERR_OK && value == 0) {
        record->toneBurstInput = 0;
        record->diseqc10Input = 0;
        record->diseqc11Input = 0;
    }
    return result;
}

// A null list is allowed with count 0 and clears all slots. The frequencies themselves are stored
// unchecked.
int LnbCfgSetScrSlots(tLnbCfg *record, const uint32_t *mhz, uint32_t count)
{
    if (!validCfg(record) || count > LNB_MAX_SCR || (mhz == nullptr && count > 0)) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    setScr(record, mhz, count);
    return CFG_ERR_OK;
}

int LnbCfgSetMotorControl(tLnbCfg *record, uint32_t value)
{
    return setBounded(record, &tLnbCfg::motorControl, value, 2);
}

int LnbCfgSetMotorParam(tLnbCfg *record, uint32_t value)
{
    return setBounded(record, &tLnbCfg::motorParam, value, 255);
}

int LnbCfgSetBytes(tLnbCfg *record, const uint32_t *values, uint32_t count)
{
    if (!validCfg(record) || count > LNB_MAX_BYTES || (values == nullptr && count > 0)) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    record->byteCount = count;
    for (uint32_t i = 0; i < LNB_MAX_BYTES; ++i) {
        // Only the low 8 bits are kept, so 0x1E0 is stored as 0xE0. The unused bytes are cleared
        // because both LnbCfgEqual and LnbCfgCrc cover the whole array.
        record->bytes[i] = i < count ? uint8_t(values[i] & 0xFF) : 0;
    }
    return CFG_ERR_OK;
}

int LnbCfgGetType(const tLnbCfg *record)
{
    return getField(record, &tLnbCfg::type);
}

int LnbCfgGetLoControl(const tLnbCfg *record)
{
    return getField(record, &tLnbCfg::loControl);
}

// Not a pure getter, hence the record that is not const: for a 1LO type it first applies the same
// rule as LnbCfgSetPolControl to the row. If the row had got out of step, this call changes it,
// and with it the record's checksum.
int LnbCfgGetPolControl(tLnbCfg *record)
{
    if (!validCfg(record)) {
        return -1;
    }
    if (record->type == LNB_TYPE_1LO) {
        if (record->polControl != 0) {
            record->lo[0].polarization = kPolBoth;
        } else if (record->lo[0].polarization == kPolBoth) {
            record->lo[0].polarization = 0;
        }
    }
    return int(record->polControl);
}

int LnbCfgGetToneBurstInput(const tLnbCfg *record)
{
    return getField(record, &tLnbCfg::toneBurstInput);
}

int LnbCfgGetDiseqc10Input(const tLnbCfg *record)
{
    return getField(record, &tLnbCfg::diseqc10Input);
}

int LnbCfgGetDiseqc11Input(const tLnbCfg *record)
{
    return getField(record, &tLnbCfg::diseqc11Input);
}

int LnbCfgGetSwitchOrder(const tLnbCfg *record)
{
    return getField(record, &tLnbCfg::switchOrder);
}

int LnbCfgGetMotorControl(const tLnbCfg *record)
{
    return getField(record, &tLnbCfg::motorControl);
}

int LnbCfgGetMotorParam(const tLnbCfg *record)
{
    return getField(record, &tLnbCfg::motorParam);
}

int LnbCfgGetScrSlots(const tLnbCfg *record, uint32_t *mhz)
{
    if (!validCfg(record) || mhz == nullptr) {
        return -1;
    }
    // Limits the stored count, so a caller's array of LNB_MAX_SCR entries is enough. Entries past
    // the returned count are not written.
    const uint32_t count = record->scrCount < LNB_MAX_SCR ? record->scrCount : LNB_MAX_SCR;
    std::memcpy(mhz, record->scrFreq, count * sizeof(uint32_t));
    return int(count);
}

int LnbCfgGetBytes(const tLnbCfg *record, uint32_t *values)
{
    if (!validCfg(record) || values == nullptr) {
        return -1;
    }
    // The values array needs room for LNB_MAX_BYTES entries of 32 bits, one for each byte.
    const uint32_t count = record->byteCount < LNB_MAX_BYTES ? record->byteCount : LNB_MAX_BYTES;
    for (uint32_t i = 0; i < count; ++i) {
        values[i] = record->bytes[i];
    }
    return int(count);
}

// Copies into the satellite that the profile already holds for this input, so the caller keeps its
// own object. A record without a profile has no such satellite and is refused.
int LnbCfgSetSatellite(tLnbCfg *record, const tSatellite *satellite)
{
    tSatellite *own = LnbCfgGetSatellite(record);
    return own != nullptr && SatCopy(own, satellite) == SAT_ERR_OK ? CFG_ERR_OK
                                                                   : CFG_ERR_BAD_INPUT_PARAMETERS;
}

// Record and satellite belong together by index alone. The pointer returned is the profile's own
// object and must not be freed by the caller.
tSatellite *LnbCfgGetSatellite(const tLnbCfg *record)
{
    if (!validCfg(record) || record->index >= record->owner->capacity) {
        return nullptr;
    }
    return record->owner->satellites[record->index];
}

int LnbCfgLoCount(const tLnbCfg *record)
{
    return validCfg(record) ? int(record->loCount) : 0;
}

// Gives out only rows in use, so a row obtained before a type change to fewer rows is refused by
// validRow afterwards.
tLnbLo *LnbCfgLo(tLnbCfg *record, uint32_t i)
{
    return validCfg(record) && i < record->loCount ? &record->lo[i] : nullptr;
}

int LnbCfgIndex(const tLnbCfg *record)
{
    return validCfg(record) ? int(record->index) : -1;
}

tLnbProfile *LnbCfgProfile(const tLnbCfg *record)
{
    return validCfg(record) ? record->owner : nullptr;
}

// Needs no profile, so a preset can be checked before it is added. One row that does not fit fails
// the record, and a record without rows passes.
int LnbCfgCheckBands(const tLnbCfg *record)
{
    if (record == nullptr) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    for (uint32_t r = 0; r < record->loCount && r < LNB_MAX_LO; ++r) {
        if (!rowFits(record->lo[r])) {
            return CFG_ERR_FORMAT_ERROR;
        }
    }
    return CFG_ERR_OK;
}

// Answers 1 as soon as one pair of rows has separate IF ranges; ranges that touch do not count as
// separate. The Universal preset gives 950 to 1950 and 1100 to 2100, which overlap, so 0. In the
// 3LO preset row 0 ends at 1780 and row 1 starts at 1848, so 1. A single row has no pair and gives
// 0.
int LnbCfgIfRangesApart(const tLnbCfg *record)
{
    if (!validCfg(record)) {
        return 0;
    }
    if (record->type == LNB_TYPE_SCR || record->type == LNB_TYPE_DLNB) {
        return 1;
    }
    for (uint32_t i = 0; i < record->loCount && i < LNB_MAX_LO; ++i) {
        for (uint32_t j = i + 1; j < record->loCount && j < LNB_MAX_LO; ++j) {
            const tLnbLo &a = record->lo[i];
            const tLnbLo &b = record->lo[j];
            if (ifMax(a) < ifMin(b) || ifMax(b) < ifMin(a)) {
                return 1;
            }
        }
    }
    return 0;
}

// Combines one value per row by OR, with 5 and 6 as fixed answers for a record without usable rows
// and for a DLNB. The LOs 9750 and 10600 both add 1 and give 1, while 10750 with 17250 gives 1 | 2
// = 3. The limits are in MHz and belong to the upper range: 8550 adds 1, and 8549 adds nothing.
int LnbCfgLoClass(const tLnbCfg *record)
{
    if (!validCfg(record)) {
        return 5;
    }
    if (record->type == LNB_TYPE_DLNB) {
        return 6;
    }
    if (record->loCount == 0) {
        return 5;
    }
    int result = 0;
    for (uint32_t r = 0; r < record->loCount && r < LNB_MAX_LO; ++r) {
        const uint32_t lo = record->lo[r].lo;
        if (lo >= 16150) {
            result |= 2;
        } else if (lo >= 8550) {
            result |= 1;
        } else if (lo >= 5150) {
            // C-band LOs between the classes add nothing.
        } else if (lo >= 3600) {
            result |= 4;
        } else {
            result |= 3;
        }
    }
    return result;
}

int LnbCfgPresetCount(void)
{
    return LNB_PRESET_COUNT;
}

// --- Oscillator rows ---------------------------------------------------------------------------

int LnbLoSetFreq(tLnbLo *row, uint32_t mhz)
{
    if (!validRow(row) || mhz > LNB_FREQ_MAX) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    row->lo = mhz;
    // Setting the LO also replaces the band, with 0 and 0 when the LO is not known. Band edges
    // chosen by hand therefore have to be set after the frequency. On a two-oscillator LNB, 10600
    // brings the band 11700 to 12750.
    LnbKnownLoBand(row->owner->loCount, mhz, &row->bandMin, &row->bandMax);
    return CFG_ERR_OK;
}

// The edge is not compared with the other one, so the two can be set in either order. Whether the
// band suits the LO is left to LnbCfgCheckBands.
int LnbLoSetBandMin(tLnbLo *row, uint32_t mhz)
{
    if (!validRow(row) || mhz > LNB_FREQ_MAX) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    row->bandMin = mhz;
    return CFG_ERR_OK;
}

int LnbLoSetBandMax(tLnbLo *row, uint32_t mhz)
{
    if (!validRow(row) || mhz > LNB_FREQ_MAX) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    row->bandMax = mhz;
    return CFG_ERR_OK;
}

int LnbLoSetSelect(tLnbLo *row, uint32_t value)
{
    if (!validRow(row) || value > 2) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    tLnbCfg *record = row->owner;
    // The value 2 is accepted but stored as 0. The type can still override the result below: a
    // single oscillator has nothing to select, and a 2LO record under control or an SCR record has
    // its rows fixed at 0 and 1, whichever row was named.
    row->select = value == 2 ? 0 : value;
    if (record->type == LNB_TYPE_1LO) {
        row->select = 0;
    } else if ((record->type == LNB_TYPE_2LO && record->loControl != 0) || record->type == LNB_TYPE_SCR) {
        record->lo[0].select = 0;
        record->lo[1].select = 1;
    }
    return CFG_ERR_OK;
}

int LnbLoSetPolarization(tLnbLo *row, uint32_t value)
{
    if (!validRow(row) || value > kPolBoth) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    tLnbCfg *record = row->owner;
    // The value is stored first and then corrected for the type, with CFG_ERR_OK either way. On a
    // 1LO record with polControl 1, a request for polarization 1 ends up as kPolBoth.
    row->polarization = value;
    switch (record->type) {
    case LNB_TYPE_1LO:
        if (record->polControl != 0) {
            row->polarization = kPolBoth;
        } else if (row->polarization == kPolBoth) {
            row->polarization = 0;
        }
        break;
    case LNB_TYPE_2LO:
        if (record->polControl == 0 && record->lo[0].polarization == kPolBoth) {
            record->lo[0].polarization = 0;
        }
        break;
    case LNB_TYPE_3LO:
    case LNB_TYPE_4LO:
        // Rows of these types are tied to one polarization, so kPolBoth is turned into 0.
        if (row->polarization == kPolBoth) {
            row->polarization = 0;
        }
        break;
    case LNB_TYPE_SCR:
        record->lo[0].polarization = kPolBoth;
        record->lo[1].polarization = kPolBoth;
        break;
    default:
        break;
    }
    return CFG_ERR_OK;
}

int32_t LnbLoGetFreq(const tLnbLo *row)
{
    return validRow(row) ? int32_t(row->lo) : -1;
}

int32_t LnbLoGetBandMin(const tLnbLo *row)
{
    return validRow(row) ? int32_t(row->bandMin) : -1;
}

int32_t LnbLoGetBandMax(const tLnbLo *row)
{
    return validRow(row) ? int32_t(row->bandMax) : -1;
}

int32_t LnbLoGetSelect(const tLnbLo *row)
{
    return validRow(row) ? int32_t(row->select) : -1;
}

int32_t LnbLoGetPolarization(const tLnbLo *row)
{
    return validRow(row) ? int32_t(row->polarization) : -1;
}

// The result can also be negative for a valid row whose LO lies inside its band, so -1 alone does
// not prove that the row is invalid.
int32_t LnbLoGetIfMin(const tLnbLo *row)
{
    return validRow(row) ? ifMin(*row) : -1;
}

int32_t LnbLoGetIfMax(const tLnbLo *row)
{
    return validRow(row) ? ifMax(*row) : -1;
}

// A row whose band is unknown has bandMax 0, so it counts as inverted as soon as it has an LO.
int LnbLoInverted(const tLnbLo *row)
{
    return validRow(row) && row->lo > row->bandMax ? 1 : 0;
}

int LnbLoIndex(const tLnbLo *row)
{
    return validRow(row) ? int(row->index) : -1;
}

tLnbCfg *LnbLoLnb(const tLnbLo *row)
{
    return validRow(row) ? row->owner : nullptr;
}

// For an invalid row the input comes back unchanged, which looks like a result; the code has to be
// checked to tell them apart.
int32_t LnbRfToIf(const tLnbLo *row, int32_t rfKhz, int *code)
{
    if (!validRow(row)) {
        setCode(code, CFG_ERR_BAD_INPUT_PARAMETERS);
        return rfKhz;
    }
    return rfToIf(*row, rfKhz, code);
}

// Reverses LnbRfToIf: LO 10600 turns 1100000 into 11700000, and the inverted LO 5150 turns 950000
// into 5150000 - 950000 = 4200000. An IF outside the limits comes back unchanged with the
// bad-input code. An RF outside the band is still returned, with CFG_ERR_OUT_OF_BAND.
int32_t LnbIfToRf(const tLnbLo *row, int32_t ifKhz, int *code)
{
    if (!validRow(row) || ifKhz < LNB_IF_MIN * 1000 || ifKhz > LNB_IF_MAX * 1000) {
        setCode(code, CFG_ERR_BAD_INPUT_PARAMETERS);
        return ifKhz;
    }
    const int64_t lo = int64_t(row->lo) * 1000;
    const int64_t rf = row->lo > row->bandMax ? lo - ifKhz : lo + ifKhz;
    setCode(code, rf < int64_t(row->bandMin) * 1000 || rf > int64_t(row->bandMax) * 1000 ? CFG_ERR_OUT_OF_BAND
                                                                                         : CFG_ERR_OK);
    return int32_t(rf);
}

// The same conversion as LnbRfToIf in whole MHz: LO 9750 turns 11000 into 1250. The LO is widened
// to a signed type first, so a difference below 0 stays negative instead of wrapping around.
int32_t LnbRfToIfMhz(const tLnbLo *row, int32_t rfMhz, int *code)
{
    if (!validRow(row)) {
        setCode(code, CFG_ERR_BAD_INPUT_PARAMETERS);
        return rfMhz;
    }
    const int64_t lo = row->lo;
    setCode(code, rfMhz < int64_t(row->bandMin) || rfMhz > int64_t(row->bandMax) ? CFG_ERR_OUT_OF_BAND
                                                                                 : CFG_ERR_OK);
    return int32_t(row->lo > row->bandMax ? lo - rfMhz : rfMhz - lo);
}

// The MHz form of LnbIfToRf, with the same inclusive IF limits and the same answers for refused
// input.
int32_t LnbIfToRfMhz(const tLnbLo *row, int32_t ifMhz, int *code)
{
    if (!validRow(row) || ifMhz < LNB_IF_MIN || ifMhz > LNB_IF_MAX) {
        setCode(code, CFG_ERR_BAD_INPUT_PARAMETERS);
        return ifMhz;
    }
    const int64_t lo = row->lo;
    const int64_t rf = row->lo > row->bandMax ? lo - ifMhz : lo + ifMhz;
    setCode(code,
            rf < int64_t(row->bandMin) || rf > int64_t(row->bandMax) ? CFG_ERR_OUT_OF_BAND : CFG_ERR_OK);
    return int32_t(rf);
}

// Ignores the polarization of the rows, so the 0 passed for it has no effect.
int LnbRfToIfAnyLo(const tLnbCfg *record, int32_t rfKhz, int32_t *ifKhz, int *row)
{
    return rfToIfAny(record, rfKhz, true, 0, ifKhz, row);
}

int LnbRfToIfPol(const tLnbCfg *record, int32_t rfKhz, uint32_t pol, int32_t *ifKhz, int *row)
{
    return rfToIfAny(record, rfKhz, false, pol, ifKhz, row);
}
