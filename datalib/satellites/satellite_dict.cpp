// The SAT file as an INI dictionary: the sections "sattype" (position and name), "update" (the
// date) and "dvb" (the count and a line per transponder). Building refuses a table that the reader
// would refuse; reading takes the older key forms too, sorts the rows by frequency and reads a
// header without rows on its own. The text's two comment passes are here as well. No file is
// touched here: the store flows are in satellite_store.cpp, the record in satellite.cpp and
// transponder.cpp.
#include "satellites/satellite.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/sort.h"

namespace {

int compareFrequency(const void *a, const void *b)
{
    const uint32_t first = static_cast<const tTransponder *>(a)->frequency;
    const uint32_t second = static_cast<const tTransponder *>(b)->frequency;
    return first < second ? -1 : (first > second ? 1 : 0);
}

void setCode(int *code, int value)
{
    if (code != nullptr) {
        *code = value;
    }
}

// "sattype:3": degrees at the start, the tenths digit from the fifth character, 'w' sixth for West.
void readPositionText(tSatellite *sat, const char *text)
{
    if (std::strlen(text) < 6) {
        SatSetOrbPosEw(sat, 0, 0);
        return;
    }
    unsigned long degrees = std::strtoul(text, nullptr, 10);
    unsigned long tenths = std::strtoul(text + 4, nullptr, 10);
    if (degrees > 180) {
        degrees = 0;
    }
    if (tenths > 9) {
        tenths = 0;
    }
    uint32_t position = uint32_t(degrees * 10 + tenths);
    if (position > SAT_ORBPOS_MAX) {
        position = 0;
    }
    SatSetOrbPosEw(sat, position, text[5] == 'w' ? 1 : 0);
}

bool setEntry(IniDict *dict, const char *key, const char *value)
{
    return IniDictSet(dict, key, value) == 0;
}

} // namespace

const char *const kSatHeaderKeys[] = {":name",    "sattype:2", "sattype:1", "sattype:3",
                                      "update:0", "dvb:0",     nullptr};

int SatToDict(const tSatellite *sat, IniDict **out)
{
    if (out != nullptr) {
        *out = nullptr;
    }
    if (sat == nullptr || out == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    // The reader refuses a table without a name: such a table is not written (the file stays).
    char name[SAT_NAME_SIZE + 1];
    SatGetName(sat, name, SAT_NAME_SIZE);
    if (IniTextIsBlank(name) || !IniValueStorable(name)) {
        return SAT_ERR_FORMAT_ERROR;
    }
    IniDict *dict = IniDictNew(int(sat->count) + 7);
    if (dict == nullptr) {
        return SAT_ERR_MEMORY_ALLOCATION_ERROR;
    }
    char text[256];
    char key[32];
    uint32_t position = 0;
    SatGetOrbPos(sat, &position);
    std::snprintf(text, sizeof text, "%lu", (unsigned long)position);
    bool stored = setEntry(dict, "sattype", nullptr) && setEntry(dict, "sattype:1", text);
    SatGetName(sat, text, SAT_NAME_SIZE);
    stored = stored && setEntry(dict, "sattype:2", text) && setEntry(dict, "update", nullptr);
    // A record read without a date keeps none: the key stays out and reads back as no date.
    if (stored && SatDateText(&sat->date, text, sizeof text) > 0) {
        stored = setEntry(dict, "update:0", text);
    }
    std::snprintf(text, sizeof text, "%lu", (unsigned long)sat->count);
    stored = stored && setEntry(dict, "dvb", nullptr) && setEntry(dict, "dvb:0", text);
    int result = stored ? SAT_ERR_OK : SAT_ERR_MEMORY_ALLOCATION_ERROR;
    for (uint32_t i = 0; result == SAT_ERR_OK && i < sat->count; ++i) {
        std::snprintf(key, sizeof key, "dvb:%lu", (unsigned long)(i + 1));
        if (SatTpFormat(&sat->transponders[i], text, sizeof text) == 0) {
            result = SAT_ERR_FAILED_TO_WRITE;
        } else if (!setEntry(dict, key, text)) {
            result = SAT_ERR_MEMORY_ALLOCATION_ERROR;
        }
    }
    if (result != SAT_ERR_OK) {
        IniDictFree(dict);
        return result;
    }
    *out = dict;
    return SAT_ERR_OK;
}

tSatellite *SatFromDict(const IniDict *dict, int headerOnly, uint32_t capacity, int *code)
{
    if (dict == nullptr) {
        setCode(code, SAT_ERR_FAILED_TO_READ);
        return nullptr;
    }
    const uint32_t lines = IniGetULong(dict, "dvb:0", 0);
    if (headerOnly) {
        // No rows, so no room: a header record never claims rows it does not have.
        capacity = 0;
    } else if (lines > SAT_MAX_TRANSPONDERS) {
        capacity = SAT_MAX_TRANSPONDERS;
    } else if (lines > capacity) {
        capacity = lines;
    }
    if (capacity > SAT_MAX_TRANSPONDERS) {
        capacity = SAT_MAX_TRANSPONDERS;
    }
    int result = SAT_ERR_OK;
    tSatellite *sat = SatCreate(capacity, &result);
    if (sat == nullptr) {
        setCode(code, result);
        return nullptr;
    }

    const char *name = IniGetString(dict, ":name", nullptr);
    if (name == nullptr || name[0] == '\0') {
        name = IniGetString(dict, "sattype:2", nullptr);
    }
    const char *positionText = IniGetString(dict, "sattype:3", nullptr);
    if (name == nullptr || name[0] == '\0') {
        result = SAT_ERR_FORMAT_ERROR;
    } else if (IniHasKey(dict, "sattype:1")) {
        SatSetName(sat, name);
        IniTrimEnd(sat->name);
        const uint32_t tenths = IniGetULong(dict, "sattype:1", UINT32_MAX);
        SatSetOrbPosEw(sat, 0, 0);
        if (tenths <= SAT_ORBPOS_CIRCLE) {
            SatSetOrbPos(sat, tenths);
        }
    } else if (positionText == nullptr || positionText[0] == '\0') {
        result = SAT_ERR_FORMAT_ERROR;
    } else {
        SatSetName(sat, name);
        IniTrimEnd(sat->name);
        readPositionText(sat, positionText);
    }
    // Cut to its field, a name can be left empty ("''" and blanks): a table without a name.
    if (result == SAT_ERR_OK && sat->name[0] == '\0') {
        result = SAT_ERR_FORMAT_ERROR;
    }

    if (result == SAT_ERR_OK) {
        const char *dateText = IniGetString(dict, "update:0", nullptr);
        if (dateText == nullptr || dateText[0] == '\0') {
            std::memset(&sat->date, 0, sizeof sat->date);
        } else {
            SatDateParse(dateText, &sat->date);
        }
    }

    if (result == SAT_ERR_OK && !headerOnly) {
        const uint32_t last = lines < capacity ? lines : capacity;
        char key[32];
        for (uint32_t k = 1; result == SAT_ERR_OK && k <= last; ++k) {
            std::snprintf(key, sizeof key, "dvb:%lu", (unsigned long)k);
            const char *line = IniGetString(dict, key, nullptr);
            if (line != nullptr && line[0] != '\0') {
                result = SatTpParse(line, &sat->transponders[sat->count]);
                sat->count += result == SAT_ERR_OK ? 1 : 0;
            }
        }
        if (result == SAT_ERR_OK) {
            SortShell(sat->transponders, sat->count, sizeof(tTransponder), compareFrequency);
            sat->bandMask = SatBandMask(sat);
        }
    }

    sat->hash = SatHash(sat);
    setCode(code, result);
    if (result != SAT_ERR_OK && !headerOnly) {
        SatFree(sat);
        return nullptr;
    }
    return sat;
}

IniDict *SatLoadDict(tIniLineReader reader, void *context, void (*restart)(void *context), int headerOnly)
{
    const int modes[] = {INI_COMMENTS_HASH, INI_COMMENTS_SEMICOLON};
    for (int mode : modes) {
        if (restart != nullptr) {
            restart(context);
        }
        IniDict *dict = IniLoad(reader, context, headerOnly ? kSatHeaderKeys : nullptr, mode);
        if (dict != nullptr) {
            return dict;
        }
    }
    return nullptr;
}
