// The TVPLAN file as an INI dictionary: the empty section holds the plan name, then one section per
// channel. Building writes the sections in list order; reading takes channel sections in any order,
// checks every value against the channel rules and sorts the plan by frequency. No file is touched
// here: the store flows are in chplan_store.cpp.
#include "channels/chfields.h"
#include "channels/chplan.h"
#include "base/sort.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

using namespace ChFields;

namespace {

// A word's position is its CH_TYPE_* code: writing indexes the table and reading turns the
// position back into the code, so the order must follow the enum. The null entry ends the list for
// the lookup, which gets no length.
const char *const kTypeWords[] = {"analog", "single", "fm",   "digital", "j83a",
                                  "j83b",   "j83c",   "dvbt", "dvbt2",   nullptr};
// The two SNR bits can also hold 3, which has no word here; writable refuses such a record before
// this table is indexed.
const char *const kSnrWords[] = {"off", "inband", "outband", nullptr};
const char *const kStandardWords[] = {"b", "g", "h", "d", "k", "i", "m", "n", nullptr};
const char *const kSystemWords[] = {"auto", "pal", "secam", "ntsc", nullptr};
const char *const kAudioWords[] = {"mono", "nicam", "dual", nullptr};
const char *const kQamWords[] = {"qam64", "qam128", "qam256", nullptr};

void setCode(int *code, int value)
{
    if (code != nullptr) {
        *code = value;
    }
}

// Dictionary entries of one channel section, its own entry included.
int entriesOf(uint32_t t)
{
    if (t == CH_TYPE_ANALOG) {
        return 8;
    }
    if (t == CH_TYPE_SINGLE) {
        return 4;
    }
    if (t == CH_TYPE_FM) {
        return 3;
    }
    return isJ83(t) ? 6 : 5;
}

// The section being built; the first refused entry makes the whole build fail.
struct tSectionWriter
{
    // Belongs to one channel at a time; the dictionary is only borrowed. Once failed is set it
    // stays set, so writeChannel can issue its entries without testing each one.
    IniDict *dict;
    char section[16];
    bool failed;
};

void putText(tSectionWriter &out, const char *name, const char *value)
{
    char key[CHPLAN_KEY_SIZE];
    // With section 3 and the name freq the entry is "3:freq". After a refusal nothing more is
    // added.
    if (!out.failed && IniDictSet(out.dict, ChIniKey(key, out.section, name), value) != 0) {
        out.failed = true;
    }
}

void putUnsigned(tSectionWriter &out, const char *name, uint32_t value)
{
    // Room for the longest 32-bit number: 10 digits, or 11 characters with a sign in putSigned.
    char text[16];
    std::snprintf(text, sizeof text, "%" PRIu32, value);
    putText(out, name, text);
}

void putSigned(tSectionWriter &out, const char *name, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%" PRId32, value);
    putText(out, name, text);
}

// Every coded field of the record has a word to write.
bool writable(const tChannel &c)
{
    const uint32_t t = type(c);
    // The type bits reach 15 and the SNR bits 3, so both can hold codes without a word. This must
    // be tested before kTypeWords and kSnrWords are indexed.
    if (t >= CH_TYPE_COUNT || snr(c) > CH_SNR_OUTBAND) {
        return false;
    }
    if (t == CH_TYPE_ANALOG) {
        return standard(c) < CH_STD_COUNT && audio(c) <= CH_AUDIO_DUAL;
    }
    return !isJ83(t) || qam(c) <= CH_QAM256;
}

// Relies on writable having accepted the record, as the word tables are indexed here without a
// check.
void writeChannel(tSectionWriter &out, const tChannel &c)
{
    const uint32_t t = type(c);
    char name[CH_NAME_SIZE];
    // The local copy is sure to end in a NUL, whatever the record's name field holds.
    ChStrCopy(name, c.name, sizeof name);
    putText(out, "name", name);
    putText(out, "type", kTypeWords[t]);
    putUnsigned(out, "freq", c.freq);
    // Off is expressed by leaving the key out; readChannel starts from a zeroed record and so gets
    // off back.
    if (snr(c) != CH_SNR_OFF) {
        putText(out, "snr", kSnrWords[snr(c)]);
    }
    if (t == CH_TYPE_ANALOG) {
        putText(out, "standard", kStandardWords[standard(c)]);
        putText(out, "system", kSystemWords[colorSystem(c)]);
        putText(out, "audio", kAudioWords[audio(c)]);
        // The offset is written only when there is a second audio carrier. The reader refuses a
        // mono channel that has this key, so the condition must match there.
        if (audio(c) != CH_AUDIO_MONO) {
            putSigned(out, "audio2-offset", audio2Offset(c));
        }
    } else if (t == CH_TYPE_SINGLE) {
        // The file holds Hz while the record holds kHz: 250 is written as 250000. The reader
        // divides again.
        putUnsigned(out, "noise-bw", noiseBwKhz(c) * 1000);
        putSigned(out, "noise-offset", noiseOffsetKhz(c) * 1000);
    } else if (hasStoredBandwidth(t)) {
        putUnsigned(out, "bw", bandwidth(c));
    } else if (isJ83(t)) {
        putText(out, "qam", kQamWords[qam(c)]);
        putUnsigned(out, "sr", symbolRate(c));
    }
}

// The channel section being read.
struct tSectionReader
{
    // Both pointers are borrowed, so the dictionary has to outlive the reader.
    const IniDict *dict;
    const char *section;
};

const char *getText(const tSectionReader &in, const char *name)
{
    char key[CHPLAN_KEY_SIZE];
    // The null default makes an absent key distinguishable from one with an empty value.
    return IniGetString(in.dict, ChIniKey(key, in.section, name), nullptr);
}

// Index of the value among words; -1 when absent or not one of them.
int getWord(const tSectionReader &in, const char *name, const char *const *words)
{
    char key[CHPLAN_KEY_SIZE];
    return IniGetIndex(in.dict, ChIniKey(key, in.section, name), -1, words);
}

// An unsigned number; false when absent or signed. Text without digits reads as 0, which no rule
// accepts.
bool getUnsigned(const tSectionReader &in, const char *name, int64_t &value)
{
    const char *raw = getText(in, name);
    // A minus sign anywhere refuses the text before it is converted, so a negative number cannot
    // turn into a large unsigned one.
    if (raw == nullptr || std::strchr(raw, '-') != nullptr) {
        return false;
    }
    char key[CHPLAN_KEY_SIZE];
    value = IniGetULong(in.dict, ChIniKey(key, in.section, name), 0);
    return true;
}

// A signed number; false when absent. The fallback for unreadable text is no whole kHz, so it fails
// every rule.
bool getSigned(const tSectionReader &in, const char *name, int64_t &value)
{
    // Presence is tested separately, because the fallback value below would not tell an absent key
    // from unreadable text.
    if (getText(in, name) == nullptr) {
        return false;
    }
    char key[CHPLAN_KEY_SIZE];
    value = IniGetInt(in.dict, ChIniKey(key, in.section, name), int32_t(CH_NO_OFFSET));
    return true;
}

// TV stands for every type but FM. The selection is a bit mask, so 3 takes both groups and 0 takes
// none.
bool selected(uint32_t t, uint32_t selection)
{
    return (selection & (t == CH_TYPE_FM ? CHPLAN_SELECT_FM : CHPLAN_SELECT_TV)) != 0;
}

// One channel section into record; CHPLAN_OK with accepted false for a type not selected.
int readChannel(const IniDict *dict, const char *section, uint32_t selection, tChannel &record,
                bool &accepted)
{
    const tSectionReader in = {dict, section};
    // Keys that may be absent then read as code 0, such as SNR off or colour system auto. It also
    // clears the bytes that are hashed and compared with the record.
    std::memset(&record, 0, sizeof record);
    accepted = false;

    const char *name = getText(in, "name");
    const int t = getWord(in, "type", kTypeWords);
    // Name and type are required even in a section that is not selected.
    if (name == nullptr || t < 0) {
        return CHPLAN_ERR_FORMAT;
    }
    ChStrCopy(record.name, name, sizeof record.name);
    IniTrimEnd(record.name);
    setType(record, uint32_t(t));
    // Leaves before the other keys are read, so a bad frequency in a section that is not selected
    // does not stop the load.
    if (!selected(uint32_t(t), selection)) {
        return CHPLAN_OK;
    }

    int64_t number = 0;
    // The range is tested on the 64-bit number, before it is narrowed to the record's 32 bits.
    if (!getUnsigned(in, "freq", number) || number == 0 || !freqValid(uint32_t(t), number)) {
        return CHPLAN_ERR_FORMAT;
    }
    record.freq = uint32_t(number);

    // getWord answers -1 both for an absent key and for an unknown word, so presence is asked
    // first: absent means off, an unknown word fails the load.
    if (getText(in, "snr") != nullptr) {
        const int method = getWord(in, "snr", kSnrWords);
        if (method < 0) {
            return CHPLAN_ERR_FORMAT;
        }
        setSnr(record, uint32_t(method));
    }
    // Tested also without an snr key, and only now that type and frequency are in the record.
    if (!ChSnrAllowed(&record)) {
        return CHPLAN_ERR_FORMAT;
    }

    switch (t) {
    case CH_TYPE_ANALOG: {
        const int code = getWord(in, "standard", kStandardWords);
        if (code < 0) {
            return CHPLAN_ERR_FORMAT;
        }
        // The rule judges the record, so the code has to be stored before it is tested.
        setStandard(record, uint32_t(code));
        if (!ChStandardFits(&record)) {
            return CHPLAN_ERR_FORMAT;
        }
        // The colour system may be absent and is then auto; standard and audio mode are required.
        if (getText(in, "system") != nullptr) {
            const int colour = getWord(in, "system", kSystemWords);
            if (colour < 0) {
                return CHPLAN_ERR_FORMAT;
            }
            setColorSystem(record, uint32_t(colour));
        }
        const int mode = getWord(in, "audio", kAudioWords);
        if (mode < 0) {
            return CHPLAN_ERR_FORMAT;
        }
        setAudio(record, uint32_t(mode));
        // Both rules run once standard, system and audio mode are all stored, so neither sees a
        // half-filled record.
        if (!ChSystemAllowed(&record) || !ChAudioAllowed(&record)) {
            return CHPLAN_ERR_FORMAT;
        }
        const bool hasOffset = getSigned(in, "audio2-offset", number);
        // A mono channel must not have an offset key, and the record then gets -1; the other modes
        // must have one that suits standard and mode.
        if (mode == CH_AUDIO_MONO) {
            if (hasOffset) {
                return CHPLAN_ERR_FORMAT;
            }
            setAudio2Offset(record, -1);
        } else {
            if (!hasOffset || !audio2OffsetValid(uint32_t(code), uint32_t(mode), number)) {
                return CHPLAN_ERR_FORMAT;
            }
            setAudio2Offset(record, int32_t(number));
        }
        break;
    }
    case CH_TYPE_SINGLE:
        if (!getUnsigned(in, "noise-bw", number) || !noiseBwValid(number)) {
            return CHPLAN_ERR_FORMAT;
        }
        setNoiseBwKhz(record, uint32_t(number / 1000));
        // The allowed offset depends on the carrier, which is why the frequency was stored first.
        if (!getSigned(in, "noise-offset", number) || !noiseOffsetValid(record.freq, number)) {
            return CHPLAN_ERR_FORMAT;
        }
        setNoiseOffsetKhz(record, int32_t(number / 1000));
        break;
    case CH_TYPE_DIGITAL:
    case CH_TYPE_DVBT:
    case CH_TYPE_DVBT2:
        if (!getUnsigned(in, "bw", number) || !bandwidthValid(record, number)) {
            return CHPLAN_ERR_FORMAT;
        }
        setBandwidth(record, uint32_t(number));
        break;
    case CH_TYPE_J83A:
    case CH_TYPE_J83B:
    case CH_TYPE_J83C: {
        const int constellation = getWord(in, "qam", kQamWords);
        if (constellation < 0) {
            return CHPLAN_ERR_FORMAT;
        }
        // The constellation goes in before the symbol rate, because symbolRateValid is given the
        // record as well as the rate.
        setQam(record, uint32_t(constellation));
        if (!ChQamAllowed(&record)) {
            return CHPLAN_ERR_FORMAT;
        }
        if (!getUnsigned(in, "sr", number) || number == 0 || !symbolRateValid(record, number)) {
            return CHPLAN_ERR_FORMAT;
        }
        setSymbolRate(record, uint32_t(number));
        break;
    }
    // FM has no fields beyond the common ones.
    default:
        break;
    }
    // Set only here, so the caller adds a record only after all its fields have passed.
    accepted = true;
    return CHPLAN_OK;
}

// The name of the first section at entry position at or after it, at then past it; null after the
// last. One walk of the entries visits every section, where asking each by its number would walk
// them from the start every time.
const char *nextSection(const IniDict *dict, int &at)
{
    const char *key = nullptr;
    while (IniDictEntry(dict, at, &key, nullptr) == 0) {
        // Advanced before the return, so the next call goes on behind the section just found
        // instead of finding it again.
        ++at;
        // Keys carry a colon and section entries do not: of "", ":name", "0" and "0:name", the
        // walk returns "" and "0".
        if (std::strchr(key, ':') == nullptr) {
            return key;
        }
    }
    return nullptr;
}

// Channel sections per kind, by their type word alone.
void countSections(const IniDict *dict, uint32_t &tv, uint32_t &fm)
{
    tv = 0;
    fm = 0;
    int at = 0;
    for (const char *section = nextSection(dict, at); section != nullptr; section = nextSection(dict, at)) {
        // The empty section holds the plan's name and is no channel.
        if (section[0] == '\0') {
            continue;
        }
        // A section without a known type word is not counted; readChannel later refuses the whole
        // load because of it.
        const int t = getWord(tSectionReader{dict, section}, "type", kTypeWords);
        if (t == CH_TYPE_FM) {
            ++fm;
        } else if (t >= 0) {
            ++tv;
        }
    }
}

} // namespace

bool ChFields::loadArgumentsValid(uint32_t selection, uint32_t capacity)
{
    if (selection > CHPLAN_SELECT_ALL) {
        return false;
    }
    // The capacity limit follows the selection: 240 for both groups, which is the sum of 140 for
    // TV and 100 for FM.
    if (selection == CHPLAN_SELECT_ALL) {
        return capacity <= CHPLAN_MAX_CHANNELS;
    }
    return capacity <= (selection == CHPLAN_SELECT_TV ? CHPLAN_MAX_TV : CHPLAN_MAX_FM);
}

IniDict *ChPlanToDict(const tChPlan *plan, int *code)
{
    if (plan == nullptr || (plan->count > 0 && plan->records == nullptr)) {
        setCode(code, CHPLAN_ERR_ARGUMENT);
        return nullptr;
    }
    char name[CHPLAN_NAME_SIZE];
    ChStrCopy(name, plan->name, sizeof name);
    // The reader refuses a plan without a name: such a plan is not written (the file stays).
    if (IniTextIsBlank(name)) {
        setCode(code, CHPLAN_ERR_FORMAT);
        return nullptr;
    }
    int wanted = 1;
    for (uint32_t i = 0; i < plan->count; ++i) {
        // Each record is checked before a dictionary exists, so an unwritable channel needs no
        // cleanup.
        if (!writable(plan->records[i])) {
            setCode(code, CHPLAN_ERR_ARGUMENT);
            return nullptr;
        }
        wanted += entriesOf(type(plan->records[i]));
    }
    IniDict *dict = IniDictNew(wanted);
    if (dict == nullptr) {
        setCode(code, CHPLAN_ERR_NO_MEMORY);
        return nullptr;
    }
    // An entry with a null value opens a section; a key follows it with the section's name before
    // the colon.
    bool failed = IniDictSet(dict, "", nullptr) != 0 || IniDictSet(dict, ":name", name) != 0;
    for (uint32_t i = 0; i < plan->count && !failed; ++i) {
        tSectionWriter out = {dict, {}, false};
        // The section is named by the channel's position, starting with 0.
        std::snprintf(out.section, sizeof out.section, "%" PRIu32, i);
        failed = IniDictSet(dict, out.section, nullptr) != 0;
        if (!failed) {
            writeChannel(out, plan->records[i]);
            failed = out.failed;
        }
    }
    // A partly built dictionary is never handed out: one refused entry frees it all.
    if (failed) {
        IniDictFree(dict);
        setCode(code, CHPLAN_ERR_NO_MEMORY);
        return nullptr;
    }
    setCode(code, CHPLAN_OK);
    return dict;
}

tChPlan *ChPlanFromDict(const IniDict *dict, uint32_t selection, uint32_t capacity, int *code)
{
    if (!loadArgumentsValid(selection, capacity)) {
        setCode(code, CHPLAN_ERR_ARGUMENT);
        return nullptr;
    }
    if (dict == nullptr) {
        setCode(code, CHPLAN_ERR_UNREADABLE);
        return nullptr;
    }
    uint32_t tv = 0;
    uint32_t fm = 0;
    countSections(dict, tv, fm);
    // The limits apply to the whole dictionary, not to the selection: 141 TV channels are refused
    // even when only FM is wanted.
    if (tv > CHPLAN_MAX_TV || fm > CHPLAN_MAX_FM) {
        setCode(code, CHPLAN_ERR_FORMAT);
        return nullptr;
    }
    const uint32_t wanted =
        ((selection & CHPLAN_SELECT_TV) ? tv : 0) + ((selection & CHPLAN_SELECT_FM) ? fm : 0);
    // The asked capacity is a minimum. With 12 TV and 5 FM channels and only TV selected, capacity
    // 0 gives 12 records and capacity 50 gives 50.
    tChPlan *plan = ChPlanAlloc(wanted > capacity ? wanted : capacity);
    if (plan == nullptr) {
        setCode(code, CHPLAN_ERR_NO_MEMORY);
        return nullptr;
    }
    const char *name = IniGetString(dict, ":name", nullptr);
    // From here failures are collected in result instead of returning, so that the plan is freed
    // in one place below.
    int result = name == nullptr || name[0] == '\0' ? CHPLAN_ERR_FORMAT : CHPLAN_OK;
    if (result == CHPLAN_OK) {
        ChStrCopy(plan->name, name, sizeof plan->name);
        // Cut to its field, a name can be left empty ("''" and blanks): a plan without a name.
        if (IniTrimEnd(plan->name)[0] == '\0') {
            result = CHPLAN_ERR_FORMAT;
        }
    }
    int at = 0;
    for (const char *section = nextSection(dict, at); section != nullptr && result == CHPLAN_OK;
         section = nextSection(dict, at)) {
        if (section[0] == '\0') {
            continue;
        }
        tChannel record;
        bool accepted = false;
        result = readChannel(dict, section, selection, record, accepted);
        // Either the load has failed, and the loop condition then ends it, or the section was not
        // selected and is passed over.
        if (result != CHPLAN_OK || !accepted) {
            continue;
        }
        // The count pass saw every section with a type word, so the array has room.
        if (plan->count >= plan->capacity) {
            result = CHPLAN_ERR_FORMAT;
            break;
        }
        plan->records[plan->count++] = record;
        if (type(record) == CH_TYPE_FM) {
            ++plan->fmCount;
        } else {
            ++plan->tvCount;
        }
    }
    // Sections may come in any order, while a plan's records must ascend in frequency.
    if (result == CHPLAN_OK &&
        SortShell(plan->records, plan->count, sizeof(tChannel), ChFreqCompare) != SORT_OK) {
        result = CHPLAN_ERR_NO_MEMORY;
    }
    if (result != CHPLAN_OK) {
        ChPlanDealloc(plan);
        setCode(code, result);
        return nullptr;
    }
    // Taken after sorting, since the checksum covers the records in their order; a freshly loaded
    // plan then reads as unmodified.
    plan->crc = ChPlanCrc(plan);
    setCode(code, CHPLAN_OK);
    return plan;
}

int ChPlanNameFromDict(const IniDict *dict, char *buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return CHPLAN_ERR_ARGUMENT;
    }
    // Emptied first, so each failure below leaves an empty string.
    buffer[0] = '\0';
    const char *name = IniGetString(dict, ":name", nullptr);
    if (name == nullptr || name[0] == '\0') {
        return CHPLAN_ERR_FORMAT;
    }
    // Cutting to the plan's field and trimming happen as in ChPlanFromDict, so both give the same
    // name for the same dictionary.
    char stored[CHPLAN_NAME_SIZE];
    ChStrCopy(stored, name, sizeof stored);
    if (IniTrimEnd(stored)[0] == '\0') {
        return CHPLAN_ERR_FORMAT;
    }
    // A small buffer gets a shortened name with its NUL, and the answer is still CHPLAN_OK.
    std::snprintf(buffer, size, "%s", stored);
    return CHPLAN_OK;
}
