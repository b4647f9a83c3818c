// The SATLNB file as an INI dictionary: section "lnbsat", one "lnbN" section per LNB and one
// "satelliteN" section per input, built from a profile and read back into one (whole or its header
// only). No file is touched here: the store flows are in lnb_store.cpp, the profile in lnb.cpp.
#include "satellites/lnb.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/tokens.h"

namespace {

// Turns an LNB profile into dictionary entries and rebuilds a profile from them. On the way out,
// LnbProfileToDict first checks names and band counts, then sends the values through put, which
// keeps the first failure in the shared tBuilder and turns later calls into no-ops. On the way in,
// LnbProfileFromDict creates the profile, fills the LNBs and then the satellites, and returns a
// finished profile or null. Both directions use the same numbered keys and the same word lists,
// where a word's index is the stored value, so a change on one side needs its match on the other.
const char *const kTypeWords[] = {"1lo", "2lo", "3lo", "4lo", "scr", "dlnb", nullptr};
// The order of the words is part of the format: "diseqc" at index 2 means a stored 2. Moving or
// inserting a word would change the meaning of existing files. The closing null ends the walk in
// wordOf, so it has to stay last.
const char *const kLoControlWords[] = {"no", "0/22k", "diseqc", nullptr};
const char *const kPolControlWords[] = {"no", "13/18v", "diseqc", nullptr};
const char *const kSwitchOrderWords[] = {"no", "10_11_tb", "11_10_tb", nullptr};
const char *const kMotorWords[] = {"no", "diseqc12", "usals", nullptr};

const tDate kEpoch = {1970, 1, 1};

void setCode(int *code, int value)
{
    if (code != nullptr) {
        *code = value;
    }
}

// The word of a field; null when the field holds no value of the list.
const char *wordOf(const char *const *words, uint32_t value)
{
    // The walk stops at the null, so a value past the end of the list yields null instead of
    // reading beyond the array. With kMotorWords, 2 gives "usals" and 3 gives null.
    for (uint32_t i = 0; words[i] != nullptr; ++i) {
        if (i == value) {
            return words[i];
        }
    }
    return nullptr;
}

// Builds the dictionary; every failure ends the build with its code.
struct tBuilder
{
    IniDict *dict;
    int result;
    // Prefix of the keys that put writes, without the colon; it holds until the next openSection.
    char section[32];
};

// Does nothing once a failure is recorded, so callers can string calls together and test the
// result at the end. A null value, as wordOf gives for a field outside its list, is itself a
// failure and must not reach the dictionary, where openSection uses a null value for the section
// entry.
void put(tBuilder &b, const char *key, const char *value)
{
    if (b.result != CFG_ERR_OK) {
        return;
    }
    if (value == nullptr) {
        b.result = CFG_ERR_FAILED_TO_WRITE;
        return;
    }
    char full[64];
    // Section "lnb1" and key "6" give the entry "lnb1:6", the same form that valueOf builds when
    // reading.
    std::snprintf(full, sizeof full, "%s:%s", b.section, key);
    if (IniDictSet(b.dict, full, value) != 0) {
        b.result = CFG_ERR_MEMORY_ALLOCATION_ERROR;
    }
}

void putNumber(tBuilder &b, const char *key, uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%lu", (unsigned long)value);
    put(b, key, text);
}

// Sets the prefix for the following put calls and adds the section's own entry, a name with a null
// value. Numbers start at 1: "lnb" with 2 gives "lnb2", while 0 gives the bare name, as "lnbsat"
// needs.
void openSection(tBuilder &b, const char *name, int number)
{
    if (number > 0) {
        std::snprintf(b.section, sizeof b.section, "%s%d", name, number);
    } else {
        std::snprintf(b.section, sizeof b.section, "%s", name);
    }
    if (b.result == CFG_ERR_OK && IniDictSet(b.dict, b.section, nullptr) != 0) {
        b.result = CFG_ERR_MEMORY_ALLOCATION_ERROR;
    }
}

// Writes keys "0" to "15" of one LNB section. The key numbers are fixed by the file format and are
// the ones readLnbSettings asks for.
void putLnb(tBuilder &b, const tLnbCfg &lnb)
{
    char text[256];
    char name[LNB_NAME_SIZE];
    std::memcpy(name, lnb.name, sizeof name);
    // The bytes are copied as they stand in the field, so the terminator is set here; put needs a
    // string that ends.
    name[LNB_NAME_SIZE - 1] = '\0';
    put(b, "0", name);
    put(b, "1", wordOf(kTypeWords, lnb.type));
    for (uint32_t r = 0; r < LNB_MAX_LO; ++r) {
        const tLnbLo &row = lnb.lo[r];
        // Rows beyond loCount are still written, as "0, 0, 0, 0, 0", so their keys are present
        // whatever the LNB type and old contents of unused rows do not reach the file.
        const bool used = r < lnb.loCount;
        std::snprintf(text, sizeof text, "%lu, %lu, %lu, %lu, %lu", used ? (unsigned long)row.lo : 0ul,
                      used ? (unsigned long)row.bandMin : 0ul, used ? (unsigned long)row.bandMax : 0ul,
                      used ? (unsigned long)row.polarization : 0ul, used ? (unsigned long)row.select : 0ul);
        char key[16];
        // Keys "0" and "1" hold the name and the type, so row 0 goes to key "2" and row 3 to key
        // "5".
        std::snprintf(key, sizeof key, "%lu", (unsigned long)(r + 2));
        put(b, key, text);
    }
    put(b, "6", wordOf(kLoControlWords, lnb.loControl));
    put(b, "7", wordOf(kPolControlWords, lnb.polControl));
    putNumber(b, "8", lnb.toneBurstInput);
    putNumber(b, "9", lnb.diseqc10Input);
    putNumber(b, "10", lnb.diseqc11Input);
    put(b, "11", wordOf(kSwitchOrderWords, lnb.switchOrder));

    // Limited to the array size, because the loop below indexes scrFreq with it. The limited count
    // is also the one written, so the number in front matches the values that follow.
    const uint32_t scrCount = lnb.scrCount <= LNB_MAX_SCR ? lnb.scrCount : LNB_MAX_SCR;
    int length = std::snprintf(text, sizeof text, "%lu", (unsigned long)scrCount);
    for (uint32_t i = 0; i < scrCount; ++i) {
        // Each value is appended at the end of the text so far, with length as the write position.
        // Four bands of 1210, 1420, 1680 and 2040 give "4,1210,1420,1680,2040".
        length +=
            std::snprintf(text + length, sizeof text - size_t(length), ",%lu", (unsigned long)lnb.scrFreq[i]);
    }
    put(b, "12", text);

    const uint32_t byteCount = lnb.byteCount <= LNB_MAX_BYTES ? lnb.byteCount : LNB_MAX_BYTES;
    length = std::snprintf(text, sizeof text, "%lu", (unsigned long)byteCount);
    for (uint32_t i = 0; i < byteCount; ++i) {
        // The count in front is decimal but the bytes are hexadecimal without a prefix: 0xE0, 0x10
        // and 0x5A give "3,e0,10,5a". readBytes parses them the same way.
        length += std::snprintf(text + length, sizeof text - size_t(length), ",%x", unsigned(lnb.bytes[i]));
    }
    put(b, "13", text);
    put(b, "14", wordOf(kMotorWords, lnb.motorControl));
    putNumber(b, "15", lnb.motorParam);
}

// Writes name, position, date and count to keys "0" to "3", then one line per transponder from key
// "4" on. The position is written as tenths of a degree east, so 5.0 west is stored as 3550.
void putSatellite(tBuilder &b, const tSatellite &sat)
{
    char text[256];
    char name[SAT_NAME_SIZE];
    SatGetName(&sat, name, sizeof name);
    put(b, "0", name);
    uint32_t position = 0;
    SatGetOrbPos(&sat, &position);
    putNumber(b, "1", position);
    // The date key is required when read: a record without a valid month is written as the epoch.
    if (SatDateText(&sat.date, text, sizeof text) == 0) {
        SatDateText(&kEpoch, text, sizeof text);
    }
    put(b, "2", text);
    putNumber(b, "3", sat.count);
    // Stops at the first failure, since formatting the remaining rows would be wasted work: put
    // would drop them.
    for (uint32_t i = 0; i < sat.count && b.result == CFG_ERR_OK; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%lu", (unsigned long)(i + 4));
        // A row that cannot be formatted is passed as null, which put turns into a failure of the
        // whole build. Skipping the row instead would leave a gap in the keys, and readSatellite
        // refuses a missing line.
        put(b, key, SatTpFormat(&sat.transponders[i], text, sizeof text) > 0 ? text : nullptr);
    }
}

// --- Reading -----------------------------------------------------------------------------------

const char *valueOf(const IniDict *dict, const char *section, int number, const char *key)
{
    char full[64];
    std::snprintf(full, sizeof full, "%s%d:%s", section, number, key);
    return IniGetString(dict, full, nullptr);
}

// A whole value of one decimal number at most maximum.
bool readNumber(const char *value, uint32_t maximum, uint32_t *out)
{
    if (value == nullptr) {
        return false;
    }
    const char *end = value;
    uint32_t number = 0;
    // Text left after the number refuses the value, so "12 5" is not read as 12. The out parameter
    // is written only on success.
    if ((TokNumber(value, TOK_DELIMITERS, &end, &number) & TOK_BAD) || *end != '\0' || number > maximum) {
        return false;
    }
    *out = number;
    return true;
}

// The reverse of wordOf: the index of the word becomes the stored value. The text is lower-cased
// first because the lists hold lower-case words, so "DiSEqC" in a file is still found.
bool readWord(const char *value, const char *const *words, uint32_t *out)
{
    char lower[TOK_LOWER_SIZE];
    if (value == nullptr || TokLower(value, lower) == nullptr) {
        return false;
    }
    const int index = TokListIndex(lower, words);
    if (index < 0) {
        return false;
    }
    *out = uint32_t(index);
    return true;
}

// A count followed by that many numbers; a byte list in hexadecimal.
const char *readCount(const char *value, uint32_t *count)
{
    const char *p = value;
    if (value == nullptr || (TokNumber(value, TOK_DELIMITERS, &p, count) & TOK_BAD)) {
        return nullptr;
    }
    return p;
}

bool readScr(const char *value, tLnbCfg *lnb)
{
    uint32_t count = 0;
    const char *p = readCount(value, &count);
    // The count is checked before the loop because it bounds the writes into mhz. Only 0, 4 and 8
    // are taken, which is why LnbProfileToDict refuses to write other counts.
    if (p == nullptr || (count != 0 && count != 4 && count != 8)) {
        return false;
    }
    uint32_t mhz[LNB_MAX_SCR] = {};
    for (uint32_t i = 0; i < count; ++i) {
        if (TokNumber(p, TOK_DELIMITERS, &p, &mhz[i]) & TOK_BAD) {
            return false;
        }
    }
    return LnbCfgSetScrSlots(lnb, mhz, count) == CFG_ERR_OK;
}

bool readBytes(const char *value, tLnbCfg *lnb)
{
    uint32_t count = 0;
    const char *p = readCount(value, &count);
    if (p == nullptr) {
        return false;
    }
    // A larger count is cut, not refused: the first LNB_MAX_BYTES bytes are kept and the rest of
    // the line is not looked at. The cut also keeps the index inside bytes.
    if (count > LNB_MAX_BYTES) {
        count = LNB_MAX_BYTES;
    }
    uint32_t bytes[LNB_MAX_BYTES] = {};
    char word[TOK_LOWER_SIZE];
    for (uint32_t i = 0; i < count; ++i) {
        if (TokWord(p, TOK_DELIMITERS, &p, word, sizeof word) & TOK_BAD) {
            return false;
        }
        char *end = nullptr;
        const unsigned long number = std::strtoul(word, &end, 16);
        // strtoul would accept a sign and wrap "-1" to a huge number, so signs are refused by
        // hand. The other tests refuse an empty word, trailing letters as in "1g", and values over
        // one byte such as "100", which is 256 in hexadecimal.
        if (end == word || *end != '\0' || word[0] == '-' || word[0] == '+' || number > 0xFF) {
            return false;
        }
        bytes[i] = uint32_t(number);
    }
    return LnbCfgSetBytes(lnb, bytes, count) == CFG_ERR_OK;
}

// Reads the five numbers in the order putLnb writes them: frequency, band minimum, band maximum,
// polarization, select. The whole row is parsed and range-checked before the first setter runs, so
// a line refused by those checks leaves the row as it was.
bool readRow(const char *value, tLnbLo *row)
{
    uint32_t fields[5] = {};
    const char *p = value;
    if (value == nullptr) {
        return false;
    }
    for (uint32_t &field : fields) {
        if (TokNumber(p, TOK_DELIMITERS, &p, &field) & TOK_BAD) {
            return false;
        }
    }
    if (fields[0] > LNB_FREQ_MAX || fields[1] > LNB_FREQ_MAX || fields[2] > LNB_FREQ_MAX || fields[3] > 4 ||
        fields[4] > 2) {
        return false;
    }
    return LnbLoSetFreq(row, fields[0]) == CFG_ERR_OK && LnbLoSetBandMin(row, fields[1]) == CFG_ERR_OK &&
           LnbLoSetBandMax(row, fields[2]) == CFG_ERR_OK &&
           LnbLoSetPolarization(row, fields[3]) == CFG_ERR_OK && LnbLoSetSelect(row, fields[4]) == CFG_ERR_OK;
}

// Fills one LNB from keys "1" to "15"; the name is read by the caller. On failure the record may
// be half filled, which is harmless because LnbProfileFromDict then frees the whole profile.
bool readLnbSettings(const IniDict *dict, int k, tLnbCfg *lnb)
{
    uint32_t value = 0;
    // The type has to be set before the rows are read, since the loop below takes its limit from
    // the record's loCount.
    if (!readWord(valueOf(dict, "lnb", k, "1"), kTypeWords, &value) ||
        LnbCfgSetType(lnb, value) != CFG_ERR_OK) {
        return false;
    }
    if (!readWord(valueOf(dict, "lnb", k, "6"), kLoControlWords, &value) ||
        LnbCfgSetLoControl(lnb, value) != CFG_ERR_OK) {
        return false;
    }
    if (!readWord(valueOf(dict, "lnb", k, "7"), kPolControlWords, &value) ||
        LnbCfgSetPolControl(lnb, value) != CFG_ERR_OK) {
        return false;
    }
    for (uint32_t r = 0; r < lnb->loCount; ++r) {
        char key[16];
        std::snprintf(key, sizeof key, "%lu", (unsigned long)(r + 2));
        if (!readRow(valueOf(dict, "lnb", k, key), &lnb->lo[r])) {
            return false;
        }
    }
    uint32_t toneBurst = 0;
    uint32_t diseqc10 = 0;
    uint32_t diseqc11 = 0;
    uint32_t order = 0;
    // The limits 2, 4 and 16 are enforced here: the setter calls below do not have their results
    // tested, so an input outside the range must be refused before them.
    if (!readNumber(valueOf(dict, "lnb", k, "8"), 2, &toneBurst) ||
        !readNumber(valueOf(dict, "lnb", k, "9"), 4, &diseqc10) ||
        !readNumber(valueOf(dict, "lnb", k, "10"), 16, &diseqc11) ||
        !readWord(valueOf(dict, "lnb", k, "11"), kSwitchOrderWords, &order)) {
        return false;
    }
    // The order first: its "no" clears the inputs, which the file gives as the record held them.
    LnbCfgSetSwitchOrder(lnb, order);
    LnbCfgSetToneBurstInput(lnb, toneBurst);
    LnbCfgSetDiseqc10Input(lnb, diseqc10);
    LnbCfgSetDiseqc11Input(lnb, diseqc11);
    if (!readScr(valueOf(dict, "lnb", k, "12"), lnb) || !readBytes(valueOf(dict, "lnb", k, "13"), lnb)) {
        return false;
    }
    if (!readWord(valueOf(dict, "lnb", k, "14"), kMotorWords, &value) ||
        LnbCfgSetMotorControl(lnb, value) != CFG_ERR_OK) {
        return false;
    }
    return readNumber(valueOf(dict, "lnb", k, "15"), 255, &value) &&
           LnbCfgSetMotorParam(lnb, value) == CFG_ERR_OK;
}

// Fills one satellite. With headerOnly it stops after name, position and date, the three satellite
// keys that kLnbHeaderKeys lists, and leaves the transponder rows alone.
bool readSatellite(const IniDict *dict, int k, bool headerOnly, tSatellite *sat)
{
    // A satellite may lack a name, unlike a profile or an LNB: a missing key becomes an empty name
    // and the read goes on.
    const char *name = valueOf(dict, "satellite", k, "0");
    SatSetName(sat, name != nullptr ? name : "");
    IniTrimEnd(sat->name);
    uint32_t position = 0;
    if (!readNumber(valueOf(dict, "satellite", k, "1"), 3600, &position) ||
        SatSetOrbPos(sat, position) != SAT_ERR_OK) {
        return false;
    }
    const char *date = valueOf(dict, "satellite", k, "2");
    // A missing or empty date refuses the file, which is why putSatellite writes the epoch when a
    // record has no usable month.
    if (date == nullptr || date[0] == '\0' || SatSetUpdateDateText(sat, date) != SAT_ERR_OK) {
        return false;
    }
    if (!headerOnly) {
        uint32_t count = 0;
        if (!readNumber(valueOf(dict, "satellite", k, "3"), UINT32_MAX - 1, &count)) {
            return false;
        }
        // A count above SAT_MAX_TRANSPONDERS is accepted, but only that many lines are read.
        const uint32_t lines = count < SAT_MAX_TRANSPONDERS ? count : SAT_MAX_TRANSPONDERS;
        for (uint32_t i = 0; i < lines; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "%lu", (unsigned long)(i + 4));
            const char *line = valueOf(dict, "satellite", k, key);
            int code = SAT_ERR_OK;
            // SatAddTpText reports in two ways, by a negative result and through code, and both
            // must be good; a row added with another code still refuses the file.
            if (line == nullptr || line[0] == '\0' || SatAddTpText(sat, line, &code) < 0 ||
                code != SAT_ERR_OK) {
                return false;
            }
        }
    }
    // Has to come last: it stores the hash of the contents just read, so SatModified reports no
    // change until something is edited.
    SatMarkSaved(sat);
    return true;
}

} // namespace

// The keys LnbProfileFromDict reads for a header, for up to four LNBs and their satellites;
// LnbProfileLoadHeader hands this list to the store. A key added to the header path must be added
// here too, and the closing null kept.
const char *const kLnbHeaderKeys[] = {
    ":name",        "lnbsat:0",     "lnbsat:1",     "lnbsat:2",     "lnbsat:3",     "lnb1:0",
    "lnb2:0",       "lnb3:0",       "lnb4:0",       "satellite1:0", "satellite1:1", "satellite1:2",
    "satellite2:0", "satellite2:1", "satellite2:2", "satellite3:0", "satellite3:1", "satellite3:2",
    "satellite4:0", "satellite4:1", "satellite4:2", nullptr};

// On success the caller owns the new dictionary and frees it with IniDictFree. On a failure with a
// non-null dict argument, *dict is null, because it is cleared before anything else is tested.
int LnbProfileToDict(const tLnbProfile *profile, IniDict **dict)
{
    if (dict != nullptr) {
        *dict = nullptr;
    }
    if (profile == nullptr || dict == nullptr) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    // The reader refuses a profile or an LNB without a name, and a count of user bands other than 0,
    // 4 and 8: such a profile is not written.
    char profileName[LNB_NAME_SIZE];
    LnbProfileGetName(profile, profileName, sizeof profileName);
    bool named = !IniTextIsBlank(profileName) && IniValueStorable(profileName);
    for (uint32_t i = 0; named && i < profile->count; ++i) {
        // One byte longer than the field and zeroed, so a name that fills all LNB_NAME_SIZE bytes
        // is still terminated after strncpy.
        char lnbName[LNB_NAME_SIZE + 1] = {};
        std::strncpy(lnbName, profile->records[i].name, LNB_NAME_SIZE);
        named = !IniTextIsBlank(lnbName) && IniValueStorable(lnbName);
        // The reader takes 0, 4 or 8 user bands; the setter any count up to 8.
        const uint32_t bands = profile->records[i].scrCount;
        named = named && (bands == 0 || bands == 4 || bands == 8);
    }
    if (!named) {
        return CFG_ERR_FORMAT_ERROR;
    }
    // Counts the values to be stored: 4 for the profile, 16 per LNB, and 4 plus the transponder
    // count per satellite. One LNB whose satellite has 10 transponders gives 4 + 16 + 14 = 34.
    int wanted = 4 + 16 * int(profile->count);
    for (uint32_t i = 0; i < profile->count && i < profile->capacity; ++i) {
        wanted += profile->satellites[i] != nullptr ? int(profile->satellites[i]->count) + 4 : 0;
    }
    tBuilder b = {IniDictNew(wanted), CFG_ERR_OK, {}};
    if (b.dict == nullptr) {
        return CFG_ERR_MEMORY_ALLOCATION_ERROR;
    }
    char name[LNB_NAME_SIZE];
    LnbProfileGetName(profile, name, sizeof name);
    openSection(b, "lnbsat", 0);
    put(b, "0", name);
    putNumber(b, "1", profile->count);
    // Keys "2" and "3" are written as fixed text; LnbProfileFromDict does not read them back.
    put(b, "2", "rf");
    put(b, "3", "0");
    for (uint32_t i = 0; i < profile->count; ++i) {
        openSection(b, "lnb", int(i + 1));
        putLnb(b, profile->records[i]);
    }
    for (uint32_t i = 0; i < profile->count && i < profile->capacity; ++i) {
        if (profile->satellites[i] != nullptr) {
            openSection(b, "satellite", int(i + 1));
            putSatellite(b, *profile->satellites[i]);
        }
    }
    // The one check for all the put calls above. A partly built dictionary is freed here and not
    // handed out.
    if (b.result != CFG_ERR_OK) {
        IniDictFree(b.dict);
        return b.result;
    }
    *dict = b.dict;
    return CFG_ERR_OK;
}

// Returns a profile the caller owns, or null with the reason in code. Result steers the flow: once
// it is not CFG_ERR_OK the later steps are skipped and control falls through to the cleanup at the
// end.
tLnbProfile *LnbProfileFromDict(const IniDict *dict, int headerOnly, uint32_t satCapacity, int *code)
{
    int result = CFG_ERR_OK;
    if (dict == nullptr) {
        result = CFG_ERR_FAILED_TO_READ;
    }
    uint32_t count = 0;
    // A bad count does not end the read here. It is remembered and reported as a format error with
    // the name check below.
    const bool countValid =
        dict != nullptr && readNumber(IniGetString(dict, "lnbsat:1", nullptr), LNB_MAX_INPUTS, &count);
    // A header read stores no transponders, so its satellites need no rows.
    if (headerOnly) {
        satCapacity = 0;
    } else if (countValid) {
        // Raises the requested capacity to the longest satellite, so its lines fit: with 100
        // requested and satellites of 80 and 250 lines it becomes 250. The same capacity is used
        // for the satellites of the whole profile.
        for (uint32_t k = 1; k <= count; ++k) {
            uint32_t lines = 0;
            if (readNumber(valueOf(dict, "satellite", int(k), "3"), SAT_MAX_TRANSPONDERS, &lines) &&
                lines > satCapacity) {
                satCapacity = lines;
            }
        }
    }
    if (satCapacity > SAT_MAX_TRANSPONDERS) {
        satCapacity = SAT_MAX_TRANSPONDERS;
    }
    tLnbProfile *profile =
        result == CFG_ERR_OK ? LnbProfileNew(LNB_MAX_INPUTS, satCapacity, &result) : nullptr;

    if (result == CFG_ERR_OK) {
        // The key without a section takes precedence over "lnbsat:0", which is the only one of the
        // two that LnbProfileToDict writes.
        const char *name = IniGetString(dict, ":name", nullptr);
        if (name == nullptr || name[0] == '\0') {
            name = IniGetString(dict, "lnbsat:0", nullptr);
        }
        if (name == nullptr || name[0] == '\0' || !countValid) {
            result = CFG_ERR_FORMAT_ERROR;
        } else {
            LnbProfileSetName(profile, name);
            // Cut to its field, a name can be left empty ("''" and blanks): no name.
            if (IniTrimEnd(profile->name)[0] == '\0') {
                result = CFG_ERR_FORMAT_ERROR;
            }
        }
    }
    for (uint32_t k = 1; result == CFG_ERR_OK && k <= count; ++k) {
        const char *name = valueOf(dict, "lnb", int(k), "0");
        if (name == nullptr || name[0] == '\0') {
            result = CFG_ERR_FORMAT_ERROR;
            break;
        }
        // The null argument adds an LNB without a source record; the returned pointer is then
        // filled in place from the dictionary.
        tLnbCfg *lnb = LnbProfileAddLnb(profile, nullptr);
        if (lnb == nullptr) {
            result = CFG_ERR_BAD_INPUT_PARAMETERS;
            break;
        }
        LnbCfgSetName(lnb, name);
        // Trimming comes after the name has been cut to its field, so a name of blanks counts as
        // missing. In a header read the settings keep the values the added record started with.
        if (IniTrimEnd(lnb->name)[0] == '\0' || (!headerOnly && !readLnbSettings(dict, int(k), lnb))) {
            result = CFG_ERR_FORMAT_ERROR;
        }
    }
    for (uint32_t k = 1; result == CFG_ERR_OK && k <= count; ++k) {
        // Sections are numbered from 1 and slots from 0, so "satellite1" fills satellites[0].
        if (!readSatellite(dict, int(k), headerOnly != 0, profile->satellites[k - 1])) {
            result = CFG_ERR_FORMAT_ERROR;
        }
    }
    // The common exit for failures: the caller gets null and a code, not a half-read profile.
    if (result != CFG_ERR_OK) {
        LnbProfileFree(profile);
        setCode(code, result);
        return nullptr;
    }
    // Done after the last setter, since the setters change the contents that count as saved.
    LnbProfileMarkSaved(profile);
    setCode(code, CFG_ERR_OK);
    return profile;
}
