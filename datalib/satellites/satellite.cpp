// Satellite records: creation and copies, names, orbital positions, update dates, bands, the
// content hash and comparison. The transponder rows are in transponder.cpp, the SAT file's
// dictionary form in satellite_dict.cpp and its store flows in satellite_store.cpp.
#include "satellites/satellite.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/crc32.h"
#include "base/tokens.h"

namespace {

// Manages satellite records in memory. SatCreate allocates a record with its transponder rows, the
// setters check and pack values into it, and SatFree releases both. The hash field ties the parts
// together: SatMarkSaved stores the hash of the current contents, and SatModified compares it with
// a fresh one. Positions are kept packed as degrees, tenths and a west bit, and converted on the
// way in and out. Dates go through one month table for both parsing and printing.
const char *const kErrorNames[] = {
    "SAT_ERR_OK",
    "SAT_ERR_BAD_INPUT_PARAMETERS",
    "SAT_ERR_NOT_EXISTS",
    "SAT_ERR_FAILED_TO_READ",
    "SAT_ERR_MEMORY_ALLOCATION_ERROR",
    "SAT_ERR_FORMAT_ERROR",
    "SAT_ERR_FAILED_TO_WRITE",
    "SAT_ERR_NO_ENOUGH_MEMORY",
    "SAT_ERR_NO_FREE_ENTRIES",
    "SAT_ERR_FAILED_TO_DELETE",
    "SAT_ERR_TP_SKIPPED",
    "SAT_ERR_BAD_INPUT_ORB_POS",
    "SAT_ERR_BAD_INPUT_PLS",
    "SAT_ERR_BAD_INPUT_ISI",
    "SAT_ERR_RF_OUT_OF_RANGE",
    "SAT_ERR_IF_OUT_OF_RANGE",
    "SAT_ERR_SR_OUT_OF_RANGE",
    "SAT_ERR_EQUAL",
    "SAT_ERR_NOT_EQUAL",
};

// Lower case, because SatDateParse lower-cases its input before the search. The index is the month
// minus one.
const char *const kMonthWords[] = {"jan", "feb", "mar", "apr", "may", "jun",  "jul",
                                   "aug", "sep", "oct", "nov", "dec", nullptr};

const char kNewName[] = "empty satellite";
const tDate kEpoch = {1970, 1, 1};

// Lies above the position digits: bits 0 to 3 hold the tenths and bits 4 to 11 the whole degrees.
const uint16_t kWestBit = 0x1000;

// The hashed header: name, band mask, position, date and the spare bytes.
const size_t kHeaderOffset = offsetof(tSatellite, name);
// The range is hashed as raw bytes, so a field added between name and spare changes the hash. The
// assertion below makes such a layout change visible at compile time.
const size_t kHeaderBytes = offsetof(tSatellite, spare) + sizeof(uint16_t) - kHeaderOffset;
static_assert(kHeaderBytes == 44, "the hashed satellite header is 44 bytes");

// Clears the whole field first because the hash covers all its bytes: remains of a longer old name
// after the terminator would make equal names hash differently.
void copyName(char *target, const char *name)
{
    std::memset(target, 0, SAT_NAME_SIZE);
    std::strncpy(target, name, SAT_NAME_SIZE - 1);
}

// The size must be at least 1, since size - 1 would wrap for 0; the callers test this first.
void copyOut(char *buffer, size_t size, const char *text)
{
    std::strncpy(buffer, text, size - 1);
    buffer[size - 1] = '\0';
}

void setCode(int *code, int value)
{
    if (code != nullptr) {
        *code = value;
    }
}

} // namespace

const char *SatErrorName(int code)
{
    // Names are found by index, so kErrorNames must follow the numeric order of the codes,
    // starting from 0.
    const int count = int(sizeof kErrorNames / sizeof kErrorNames[0]);
    return code >= 0 && code < count ? kErrorNames[code] : "UNKNOWN_ERROR";
}

tSatellite *SatCreate(uint32_t capacity, int *code)
{
    if (capacity > SAT_MAX_TRANSPONDERS) {
        setCode(code, SAT_ERR_BAD_INPUT_PARAMETERS);
        return nullptr;
    }
    tSatellite *sat = static_cast<tSatellite *>(std::calloc(1, sizeof(tSatellite)));
    tTransponder *rows =
        capacity > 0 ? static_cast<tTransponder *>(std::calloc(capacity, sizeof(tTransponder))) : nullptr;
    // A capacity of 0 is valid and leaves the rows null, so null rows are an error only when some
    // were requested. free accepts null, so both pointers can be released whichever allocation
    // failed.
    if (sat == nullptr || (capacity > 0 && rows == nullptr)) {
        std::free(sat);
        std::free(rows);
        setCode(code, SAT_ERR_MEMORY_ALLOCATION_ERROR);
        return nullptr;
    }
    sat->capacity = capacity;
    sat->textFlags = SAT_TEXT_FLAGS_NEW;
    copyName(sat->name, kNewName);
    sat->date = kEpoch;
    sat->transponders = rows;
    // Computed after name and date are set, so a fresh record counts as unmodified.
    sat->hash = SatHash(sat);
    setCode(code, SAT_ERR_OK);
    return sat;
}

int SatFree(tSatellite *sat)
{
    if (sat == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    std::free(sat->transponders);
    std::free(sat);
    return SAT_ERR_OK;
}

// Copies the contents into rows the target already has; capacity and row storage stay the target's
// own. A null source resets the target to an empty satellite.
int SatCopy(tSatellite *target, const tSatellite *source)
{
    if (target == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    if (source == nullptr) {
        copyName(target->name, kNewName);
        target->date = kEpoch;
        target->count = 0;
        target->bandMask = 0;
        target->orbPos = 0;
        target->hash = 0;
        return SAT_ERR_OK;
    }
    // Tested before any field is written, so a target that is too small keeps its old contents.
    if (source->count > target->capacity) {
        return SAT_ERR_NO_FREE_ENTRIES;
    }
    if (source != target) {
        target->count = source->count;
        target->textFlags = source->textFlags;
        std::memcpy(target->name, source->name, SAT_NAME_SIZE);
        target->bandMask = source->bandMask;
        target->orbPos = source->orbPos;
        target->date = source->date;
        if (source->count > 0) {
            std::memmove(target->transponders, source->transponders, source->count * sizeof(tTransponder));
        }
    }
    // The source's hash is not taken over. With 0 stored, the copy counts as modified until
    // SatMarkSaved, unless its contents happen to hash to 0. This also applies when a record is
    // copied onto itself.
    target->hash = 0;
    return SAT_ERR_OK;
}

uint32_t SatHash(const tSatellite *sat)
{
    if (sat == nullptr) {
        return 0;
    }
    const uint32_t header = Crc32Mpeg(0, reinterpret_cast<const char *>(sat) + kHeaderOffset, kHeaderBytes);
    // The header's checksum is the starting value for the rows, giving one hash for both. Only the
    // rows in use are included, so leftovers beyond count have no effect.
    return sat->count > 0 ? Crc32Mpeg(header, sat->transponders, sat->count * sizeof(tTransponder)) : header;
}

int SatModified(const tSatellite *sat)
{
    return sat != nullptr && SatHash(sat) != sat->hash ? 1 : 0;
}

int SatMarkSaved(tSatellite *sat)
{
    if (sat == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    sat->hash = SatHash(sat);
    return SAT_ERR_OK;
}

// Returns 1 or 0, and 0 if either row is null. Only the low ten bits of flags are compared; rows
// that differ in the higher bits still count as equal.
int SatTpEqual(const tTransponder *a, const tTransponder *b)
{
    if (a == nullptr || b == nullptr) {
        return 0;
    }
    return a->frequency == b->frequency && a->symbolRate == b->symbolRate && a->ifFreq == b->ifFreq &&
                   a->fec == b->fec && a->isi == b->isi && a->pls == b->pls &&
                   (a->flags & 0x03FF) == (b->flags & 0x03FF)
               ? 1
               : 0;
}

// Bit 0 of flags compares name, band mask and date, bit 1 all rows, and bit 2 a single row whose
// index is in the upper 16 bits: 0x00050004 compares row 5 of both. The answer is SAT_ERR_EQUAL or
// SAT_ERR_NOT_EQUAL, so a result must not be tested as true or false.
int SatCompare(const tSatellite *a, const tSatellite *b, uint32_t flags)
{
    const uint32_t k = flags >> 16;
    if (a == nullptr || b == nullptr || (flags & 7) == 0 || k > SAT_MAX_TRANSPONDERS) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    // A row beyond either count holds nothing to compare.
    if ((flags & 4) && (k >= a->count || k >= b->count)) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    bool equal = true;
    if (flags & 1) {
        equal = std::strncmp(a->name, b->name, SAT_NAME_SIZE) == 0 && a->bandMask == b->bandMask &&
                std::memcmp(&a->date, &b->date, sizeof a->date) == 0;
    }
    if (equal && (flags & 2)) {
        // Equal counts are required first, which keeps the loop inside the rows of both records.
        equal = a->count == b->count;
        for (uint32_t i = 0; equal && i < a->count; ++i) {
            equal = SatTpEqual(&a->transponders[i], &b->transponders[i]) != 0;
        }
    }
    if (equal && (flags & 4)) {
        equal = SatTpEqual(&a->transponders[k], &b->transponders[k]) != 0;
    }
    return equal ? SAT_ERR_EQUAL : SAT_ERR_NOT_EQUAL;
}

int SatSetName(tSatellite *sat, const char *name)
{
    if (sat == nullptr || name == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    copyName(sat->name, name);
    return SAT_ERR_OK;
}

int SatGetName(const tSatellite *sat, char *buffer, size_t size)
{
    if (sat == nullptr || buffer == nullptr || size == 0) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    copyOut(buffer, size, sat->name);
    return SAT_ERR_OK;
}

int SatTpCount(const tSatellite *sat)
{
    return sat != nullptr ? int(sat->count) : -1;
}

int32_t SatGetBandMask(const tSatellite *sat)
{
    return sat != nullptr ? int32_t(sat->bandMask) : -1;
}

int SatSetOrbPos(tSatellite *sat, uint32_t tenthsEast)
{
    if (sat == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    if (tenthsEast > SAT_ORBPOS_CIRCLE) {
        return SAT_ERR_BAD_INPUT_ORB_POS;
    }
    // Past the half circle the position is turned into a western one: 3550 of 3600 tenths becomes
    // 50 tenths west, or 5.0 W.
    return tenthsEast > SAT_ORBPOS_MAX ? SatSetOrbPosEw(sat, SAT_ORBPOS_CIRCLE - tenthsEast, 1)
                                       : SatSetOrbPosEw(sat, tenthsEast, 0);
}

int SatSetOrbPosEw(tSatellite *sat, uint32_t tenths, uint32_t west)
{
    if (sat == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    if (tenths > SAT_ORBPOS_MAX || west > 1) {
        return SAT_ERR_BAD_INPUT_ORB_POS;
    }
    // One tenth digit sits below the whole degrees: 192 east gives 19 << 4 | 2 = 0x132, and 50
    // west gives 0x1050. SatGetOrbPosEw undoes this.
    sat->orbPos = uint16_t((tenths % 10) | ((tenths / 10) << 4) | (west ? kWestBit : 0));
    return SAT_ERR_OK;
}

int SatGetOrbPosEw(const tSatellite *sat, uint16_t *tenths, uint16_t *west)
{
    if (tenths == nullptr || west == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    *tenths = 0;
    *west = 0;
    if (sat == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    *tenths = uint16_t(((sat->orbPos >> 4) & 0xFF) * 10 + (sat->orbPos & 0x0F));
    *west = (sat->orbPos & kWestBit) ? 1 : 0;
    return SAT_ERR_OK;
}

int SatGetOrbPos(const tSatellite *sat, uint32_t *tenthsEast)
{
    uint16_t tenths = 0;
    uint16_t west = 0;
    if (tenthsEast == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    *tenthsEast = 0;
    if (SatGetOrbPosEw(sat, &tenths, &west) != SAT_ERR_OK) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    *tenthsEast = west && tenths != 0 ? SAT_ORBPOS_CIRCLE - tenths : tenths;
    return SAT_ERR_OK;
}

// Mode 0 gives the name, mode 1 the position, mode 2 both. The position takes 7 characters, so
// mode 1 needs 8 bytes with the terminator and mode 2 needs 9 with the space before the name.
int SatOrbPosText(const tSatellite *sat, int mode, char *buffer, size_t size)
{
    if (sat == nullptr || buffer == nullptr || size == 0 || mode < 0 || mode > 2 || (mode == 1 && size < 8) ||
        (mode == 2 && size < 9)) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    if (mode == 0) {
        copyOut(buffer, size, sat->name);
        return SAT_ERR_OK;
    }
    uint16_t tenths = 0;
    uint16_t west = 0;
    SatGetOrbPosEw(sat, &tenths, &west);
    // "%5.1f" without the locale's decimal point: three digits of degrees, '.', the tenths.
    char text[16];
    std::snprintf(text, sizeof text, "%3u.%u\x10%c", unsigned(tenths / 10), unsigned(tenths % 10),
                  west ? 'W' : 'E');
    if (mode == 1) {
        copyOut(buffer, size, text);
    } else {
        // The name gets what is left after position, space and terminator: a buffer of 20 bytes
        // leaves 11 characters. The size test at the top keeps this from going negative.
        std::snprintf(buffer, size, "%s %.*s", text, int(size - 9), sat->name);
    }
    return SAT_ERR_OK;
}

// Accepts "15 mar 2021" and "mar 15,2021", the second being the form SatDateText writes. The date
// is set to the epoch before the text is looked at, so a failed parse still leaves a defined
// value.
int SatDateParse(const char *text, tDate *date)
{
    if (date == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    *date = kEpoch;
    // Ten characters is the shortest form with a four-digit year, as in "mar 5,2021".
    if (text == nullptr || std::strlen(text) < 10) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    char line[TOK_LOWER_SIZE];
    TokLower(text, line);
    const char *p = line;
    TokSkip(&p, TOK_DELIMITERS);
    char word[TOK_LOWER_SIZE];
    uint32_t day = 0;
    uint32_t year = 0;
    int month = -1;
    // The first token decides the form: a number means the day leads, otherwise it is tried as the
    // month word.
    if (!(TokNumber(p, TOK_DELIMITERS, &p, &day) & TOK_BAD)) {
        // Day, month word, year.
        if (!(TokWord(p, TOK_DELIMITERS, &p, word, sizeof word) & TOK_BAD)) {
            month = TokListIndex(word, kMonthWords);
        }
    } else if (!(TokWord(p, TOK_DELIMITERS, &p, word, sizeof word) & TOK_BAD)) {
        // Month word, day, year.
        month = TokListIndex(word, kMonthWords);
        if (TokNumber(p, TOK_DELIMITERS, &p, &day) & TOK_BAD) {
            month = -1;
        }
    }
    // The ranges are tested before the narrowing casts below, which would otherwise turn day 257
    // into 1 and year 65537 into 1.
    if (month < 0 || (TokNumber(p, TOK_DELIMITERS, &p, &year) & TOK_BAD) || day > 31 || year > 0xFFFF) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    const tDate parsed = {uint16_t(year), uint8_t(month + 1), uint8_t(day)};
    if (!DateIsValid(&parsed)) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    *date = parsed;
    return SAT_ERR_OK;
}

// Returns the length without the terminator, or 0 with an empty text in a usable buffer. March 15,
// 2021 gives "mar 15,2021" and 11.
size_t SatDateText(const tDate *date, char *buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    buffer[0] = '\0';
    // The month indexes the word table: a date read without one has month 0.
    if (date == nullptr || date->month < 1 || date->month > 12) {
        return 0;
    }
    const int n = std::snprintf(buffer, size, "%s %lu,%lu", kMonthWords[date->month - 1],
                                (unsigned long)date->day, (unsigned long)date->year);
    // A text that does not fit is dropped entirely, because a cut year would still look like a
    // date.
    if (n < 0 || size_t(n) >= size) {
        buffer[0] = '\0';
        return 0;
    }
    return size_t(n);
}

int SatSetUpdateDate(tSatellite *sat, tDate date)
{
    if (sat == nullptr || !DateIsValid(&date)) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    sat->date = date;
    return SAT_ERR_OK;
}

int SatSetUpdateDateText(tSatellite *sat, const char *text)
{
    if (sat == nullptr || text == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    tDate date;
    // The parse result is not tested: for unreadable text the date holds the epoch, and that is
    // what goes on to SatSetUpdateDate.
    SatDateParse(text, &date);
    return SatSetUpdateDate(sat, date);
}

int SatGetUpdateDate(const tSatellite *sat, uint32_t *date)
{
    if (date == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    *date = 0;
    if (sat == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    // Copies the bytes of tDate as they lie in memory, so the number is a packed date whose value
    // depends on byte order, not a count of days.
    std::memcpy(date, &sat->date, sizeof sat->date);
    return SAT_ERR_OK;
}

// The named ranges adjoin without overlap from 950 to 40000 MHz, so a frequency belongs to at most
// one of them. Moving a limit means moving its neighbour as well.
int SatInBand(int band, uint32_t mhz)
{
    switch (band) {
    case SAT_BAND_C:
        return mhz >= 3400 && mhz <= 10699;
    case SAT_BAND_KU:
        return mhz >= 10700 && mhz <= 18299;
    case SAT_BAND_KA:
        return mhz >= 18300 && mhz <= 40000;
    case SAT_BAND_L:
        return mhz >= 950 && mhz <= 2150;
    case SAT_BAND_S:
        return mhz >= 2151 && mhz <= 3399;
    case SAT_BAND_ANY:
        return 1;
    default:
        return 0;
    }
}

// Computes the mask from the rows in use and returns it; the record's bandMask field is not
// changed.
uint32_t SatBandMask(const tSatellite *sat)
{
    if (sat == nullptr) {
        return 0;
    }
    uint32_t mask = 0;
    for (uint32_t i = 0; i < sat->count; ++i) {
        int band = SAT_BAND_C;
        // Tries the bands in numeric order from SAT_BAND_C to SAT_BAND_S. A frequency outside
        // them, such as 500, ends the loop at SAT_BAND_S + 1, and the bit of that number is set
        // instead.
        while (band <= SAT_BAND_S && !SatInBand(band, sat->transponders[i].frequency)) {
            ++band;
        }
        mask |= 1u << band;
    }
    return mask;
}
