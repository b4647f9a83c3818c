// Transponder rows of a satellite table: field rules per delivery system, normalisation, the line
// form and its parser, ordered insertion and the row accessors.
#include "satellites/satellite.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/tokens.h"

namespace {

// SatTpNormalise puts this frequency in place of one outside the limits, and SatAddDefaultTp
// builds its row on it.
const uint32_t kDefaultFrequency = 11222;
const uint32_t kDefaultSymbolRate = 27500;
// The two FEC defaults are 1-based positions in the lists below, not code rates: 3 is 3/4 in the
// DVB-S list and 5 is 6/7 in the DSS list. Position 3 is another rate in some DVB-S2 lists, such
// as 2/5 for QPSK, so reordering a list also changes what its default means.
const uint8_t kDefaultFec = 3;
const uint8_t kDefaultDssFec = 5;
const size_t kFirstPartMax = 16; // the analyser's room for frequency, polarisation, rate and FEC

// Each entry is a code rate with its digits joined: 34 is 3/4, and 91 is 9/10, whose denominator
// needs two digits. A row stores the position in its list, not the code, so inserting or moving an
// entry changes the meaning of rows already held.
const uint8_t kFecDvbs[] = {12, 23, 34, 56, 78};
const uint8_t kFecDss[] = {12, 23, 34, 56, 67, 78};
const uint8_t kFecQpsk[] = {14, 13, 25, 12, 35, 23, 34, 45, 56, 89, 91};
const uint8_t kFec8psk[] = {35, 23, 34, 56, 89, 91};
const uint8_t kFec16apsk[] = {23, 34, 45, 56, 89, 91};
const uint8_t kFec32apsk[] = {34, 45, 56, 89, 91};

// The position of a word in these two lists is the value stored in the row's flags, and
// SatTpFormat indexes them with that value, so their order must stay in step with the polarisation
// and modulation constants. The null entry marks the end.
const char *const kPolWords[] = {"v", "h", "l", "r", nullptr};
const char *const kModWords[] = {"qpsk", "8psk", "16apsk", "32apsk", nullptr};

// The flags word packs three fields: bits 0 to 1 hold the polarisation, bits 2 to 4 the system and
// bits 5 to 9 the modulation. Polarisation 1, system 2 and modulation 1 give 1 + 8 + 32 = 41.
int polOf(const tTransponder &row)
{
    return row.flags & 3;
}

int systemOf(const tTransponder &row)
{
    return (row.flags >> 2) & 7;
}

int modulationOf(const tTransponder &row)
{
    return (row.flags >> 5) & 0x1F;
}

// The three setters replace their own bits and keep the others. They cut a value that is too wide
// instead of refusing it, so callers check the range first.
void setPol(tTransponder &row, uint32_t pol)
{
    row.flags = uint16_t((row.flags & ~3u) | (pol & 3u));
}

void setSystem(tTransponder &row, uint32_t system)
{
    row.flags = uint16_t((row.flags & ~(7u << 2)) | ((system & 7u) << 2));
}

void setModulation(tTransponder &row, uint32_t modulation)
{
    row.flags = uint16_t((row.flags & ~(0x1Fu << 5)) | ((modulation & 0x1Fu) << 5));
}

// The FEC list of a system and modulation; null for an unknown system or modulation.
const uint8_t *fecList(int system, int modulation, int *count)
{
    // A combination with no list leaves the pointer null and the count 0, so a loop over the count
    // does nothing.
    const uint8_t *list = nullptr;
    size_t size = 0;
    if (system == SAT_SYS_DVBS) {
        list = kFecDvbs;
        // The entries are single bytes, so sizeof is also the number of entries; a wider element
        // type would break this.
        size = sizeof kFecDvbs;
    } else if (system == SAT_SYS_DSS) {
        list = kFecDss;
        size = sizeof kFecDss;
    } else if (system == SAT_SYS_DVBS2) {
        switch (modulation) {
        case SAT_MOD_QPSK:
            list = kFecQpsk;
            size = sizeof kFecQpsk;
            break;
        case SAT_MOD_8PSK:
            list = kFec8psk;
            size = sizeof kFec8psk;
            break;
        case SAT_MOD_16APSK:
            list = kFec16apsk;
            size = sizeof kFec16apsk;
            break;
        case SAT_MOD_32APSK:
            list = kFec32apsk;
            size = sizeof kFec32apsk;
            break;
        default:
            break;
        }
    }
    *count = int(size);
    return list;
}

// 1-based index of a code rate code in the row's list; 0 when it is not there.
uint8_t fecIndexOf(int system, int modulation, uint64_t code)
{
    // The automatic FEC, code 0, is in none of the lists and so gives index 0, as does a rate the
    // system does not offer: 6/7 on a DVB-S row becomes automatic.
    int count = 0;
    const uint8_t *list = fecList(system, modulation, &count);
    for (int i = 0; i < count; ++i) {
        if (list[i] == code) {
            return uint8_t(i + 1);
        }
    }
    return 0;
}

bool freqValid(uint32_t mhz)
{
    return mhz >= SAT_FREQ_MIN && mhz <= SAT_FREQ_MAX;
}

// The value -1 means that the row has no IF of its own, so it passes beside the real range.
bool ifValid(int32_t mhz)
{
    return mhz == -1 || (mhz >= SAT_IF_MIN && mhz <= SAT_IF_MAX);
}

// Zero would read as a real stream number or IF, so these two fields start at -1. The frequency
// stays 0, and SatTpNormalise replaces it if no field is read.
void clearRow(tTransponder &row)
{
    std::memset(&row, 0, sizeof row);
    row.isi = -1;
    row.ifFreq = -1;
    row.symbolRate = kDefaultSymbolRate;
}

// The row accessors check the satellite and the index here. The pointer goes into the table
// itself, so it refers to another row once an insertion or deletion has shifted the rows.
tTransponder *rowAt(const tSatellite *sat, uint32_t i)
{
    return sat != nullptr && i < sat->count ? &sat->transponders[i] : nullptr;
}

// Reads the fields of a lower-cased line into row and answers the system it names; any step that
// fails answers unknown and keeps what was read so far.
int parseFields(const char *line, tTransponder &row)
{
    const char *p = line;
    uint32_t number = 0;
    char word[TOK_LOWER_SIZE];
    if (TokNumber(p, TOK_DELIMITERS, &p, &number) & TOK_BAD) {
        return SAT_SYS_UNKNOWN;
    }
    // Stored without a range check: SatTpNormalise later replaces a frequency outside the limits,
    // so it does not make the line fail.
    row.frequency = number;
    if (TokWord(p, TOK_DELIMITERS, &p, word, sizeof word) & TOK_BAD) {
        return SAT_SYS_UNKNOWN;
    }
    const int pol = TokListIndex(word, kPolWords);
    if (pol < 0) {
        return SAT_SYS_UNKNOWN;
    }
    setPol(row, uint32_t(pol));
    if (TokNumber(p, TOK_DELIMITERS, &p, &number) & TOK_BAD) {
        return SAT_SYS_UNKNOWN;
    }
    row.symbolRate = number;
    // The FEC follows: one character at least ("0" is the automatic FEC the writer gives).
    if (*p == '\0') {
        return SAT_SYS_UNKNOWN;
    }

    // FEC: "auto", a fraction n/d or a two-digit code.
    uint64_t code = 0;
    // The position p stays at the start of the FEC field, because the same text is read again as a
    // number when the word is not "auto".
    const char *rest = p;
    if (!(TokWord(p, TOK_DELIMITERS, &rest, word, sizeof word) & TOK_BAD) && std::strcmp(word, "auto") == 0) {
        code = 0;
    } else {
        if (TokNumber(p, TOK_DELIMITERS, &rest, &number) & TOK_BAD) {
            return SAT_SYS_UNKNOWN;
        }
        if (*rest == '/') {
            uint32_t denominator = 0;
            if (TokNumber(rest + 1, TOK_DELIMITERS, &rest, &denominator) & TOK_BAD) {
                return SAT_SYS_UNKNOWN;
            }
            // The digits are joined in 64 bits so that a huge numerator cannot wrap round to a
            // real code: 429496730/8 would come out as 12 in 32 bits. 3/4 gives 34, 9/10 gives 91,
            // and a denominator above 10 gives the automatic FEC.
            code = denominator < 10    ? uint64_t(number) * 10 + denominator
                   : denominator == 10 ? uint64_t(number) * 10 + 1
                                       : 0;
        } else {
            // The smallest code in the lists is 12, so a lower plain number is taken as automatic.
            code = number >= 12 ? number : 0;
        }
    }
    // Delimiters are skipped first so that a line ending after the FEC leaves an empty rest, which
    // the next test reads as plain DVB-S.
    TokSkip(&rest, TOK_DELIMITERS);

    // The system is found by searching the rest of the line, so the order of the tests matters:
    // "s2x" contains "s2" and has to be turned away before it. A line whose rest has just an "if"
    // field is DVB-S, since SatTpFormat writes no system word for that system.
    int system = SAT_SYS_UNKNOWN;
    if (*rest == '\0' || std::strstr(rest, "dvb-s") != nullptr) {
        system = SAT_SYS_DVBS;
    } else if (std::strstr(rest, "dss") != nullptr) {
        system = SAT_SYS_DSS;
    } else if (std::strstr(rest, "s2x") != nullptr) {
        return SAT_SYS_UNKNOWN;
    } else if (std::strstr(rest, "s2") != nullptr) {
        system = SAT_SYS_DVBS2;
    } else if (std::strstr(rest, "dcii") != nullptr || std::strstr(rest, "isdb") != nullptr ||
               std::strstr(rest, "unk") != nullptr) {
        return SAT_SYS_UNKNOWN;
    } else if (std::strstr(rest, "if") != nullptr) {
        system = SAT_SYS_DVBS;
    } else {
        return SAT_SYS_UNKNOWN;
    }

    int found = TokFindNumber(rest, TOK_DELIMITERS, "if", &number);
    if (found != 0) {
        // A number above INT32_MAX would turn negative in the signed field, and 4294967295 would
        // become -1, the mark for no IF.
        if ((found & TOK_BAD) || number > uint32_t(INT32_MAX)) {
            return SAT_SYS_UNKNOWN;
        }
        row.ifFreq = int32_t(number);
    }

    int modulation = 0;
    if (system == SAT_SYS_DSS) {
        found = TokFindWord(rest, TOK_DELIMITERS, "dss", word, sizeof word);
        // DSS has a single modulation, and the line must name it right after the system word, as
        // SatTpFormat writes it.
        if (found == 0 || (found & TOK_BAD) || std::strcmp(word, "qpsk") != 0) {
            return SAT_SYS_UNKNOWN;
        }
    } else if (system == SAT_SYS_DVBS2) {
        found = TokFindWord(rest, TOK_DELIMITERS, "s2", word, sizeof word);
        // A missing, unreadable or unknown modulation word comes out as -1 and fails the line,
        // because the FEC list cannot be chosen without it.
        modulation = found == 0 || (found & TOK_BAD) ? -1 : TokListIndex(word, kModWords);
        if (modulation < 0) {
            return SAT_SYS_UNKNOWN;
        }
        setModulation(row, uint32_t(modulation));
        found = TokFindNumber(rest, TOK_DELIMITERS, "isi", &number);
        // The stream number and the scrambling code are optional: 0 from the search means the
        // keyword is absent, and the row keeps the value from clearRow. A keyword with a bad
        // number fails the line.
        if (found != 0) {
            if ((found & TOK_BAD) || number > 255) {
                return SAT_SYS_UNKNOWN;
            }
            row.isi = int32_t(number);
        }
        found = TokFindNumber(rest, TOK_DELIMITERS, "pls", &number);
        if (found != 0) {
            if (found & TOK_BAD) {
                return SAT_SYS_UNKNOWN;
            }
            // The upper limit is left to SatTpNormalise, which turns a value above SAT_PLS_MAX
            // into 0.
            row.pls = number;
        }
    }
    // The FEC is stored last because its index depends on the system and modulation that stand
    // after it in the line: 3/4 is index 3 for 8PSK but 7 for QPSK on DVB-S2.
    row.fec = fecIndexOf(system, modulation, code);
    return system;
}

// Appends printf output at *length; false when it does not fit.
template <typename... Args>
bool append(char *buffer, size_t size, size_t *length, const char *format, Args... args)
{
    // snprintf returns the length the whole text needs, without its terminator, so a result equal
    // to the room left is already cut short. The length then stays as it was.
    const int n = std::snprintf(buffer + *length, size - *length, format, args...);
    if (n < 0 || size_t(n) >= size - *length) {
        return false;
    }
    *length += size_t(n);
    return true;
}

} // namespace

// The highest index is also the number of entries, since indexes start at 1. The answer -1 means
// there is no list, and then even index 0 counts as too high.
int SatFecHighest(int system, int modulation)
{
    int count = 0;
    if (system == SAT_SYS_DVBS || system == SAT_SYS_DSS) {
        modulation = 0;
    }
    return fecList(system, modulation, &count) != nullptr ? count : -1;
}

// The limits are the same for the systems accepted here; the system and modulation decide just
// whether the combination is usable at all. An unknown system passes, so its rate is still held to
// the range.
int SatSymbolRateValid(int system, int modulation, uint32_t symbolRate)
{
    const bool systemOk = system == SAT_SYS_UNKNOWN || system == SAT_SYS_DVBS || system == SAT_SYS_DSS ||
                          (system == SAT_SYS_DVBS2 && modulation >= 0 && modulation <= SAT_MOD_32APSK);
    return systemOk && symbolRate >= SAT_SR_MIN && symbolRate <= SAT_SR_MAX ? 1 : 0;
}

// Turns the stored index back into the joined digits: index 3 on a DVB-S row gives 34. An
// automatic FEC, a missing list and an index past its end give 0.
int SatTpFecCode(const tTransponder *row)
{
    if (row == nullptr || row->fec == 0) {
        return 0;
    }
    int count = 0;
    const int system = systemOf(*row);
    const uint8_t *list = fecList(system, system == SAT_SYS_DVBS2 ? modulationOf(*row) : 0, &count);
    return list != nullptr && row->fec <= count ? list[row->fec - 1] : 0;
}

// With reset set, a row of a named system gets its defaults whatever it held; without it, just the
// values that do not suit the system are replaced. The frequency is checked in both cases.
void SatTpNormalise(tTransponder *row, int reset)
{
    if (row == nullptr) {
        return;
    }
    if (!freqValid(row->frequency)) {
        row->frequency = kDefaultFrequency;
    }
    const int system = systemOf(*row);
    if (reset) {
        // Keeps the ten bits of polarisation, system and modulation and clears the ones above
        // them.
        row->flags &= 0x03FF;
        row->spare2 = 0;
        if (system == SAT_SYS_DVBS2 || system == SAT_SYS_DVBS || system == SAT_SYS_DSS) {
            setPol(*row, SAT_POL_V);
            setModulation(*row, system == SAT_SYS_DVBS2 ? SAT_MOD_8PSK : 0);
            row->fec = system == SAT_SYS_DSS ? kDefaultDssFec : kDefaultFec;
            row->symbolRate = kDefaultSymbolRate;
            row->ifFreq = -1;
            row->isi = -1;
            row->pls = 0;
        }
        return;
    }
    if (system == SAT_SYS_UNKNOWN || system > SAT_SYS_DSS) {
        return;
    }
    if (system == SAT_SYS_DVBS2) {
        // The modulation is settled before the FEC because it chooses the list. A 32APSK row with
        // index 6, which 8PSK would allow, exceeds the five entries and falls back to 3, which is
        // 5/6 there.
        if (modulationOf(*row) > SAT_MOD_32APSK) {
            setModulation(*row, SAT_MOD_8PSK);
        }
        if (row->fec > SatFecHighest(system, modulationOf(*row))) {
            row->fec = kDefaultFec;
        }
        if (row->pls > SAT_PLS_MAX) {
            row->pls = 0;
        }
    } else {
        setModulation(*row, 0);
        if (row->fec > SatFecHighest(system, 0)) {
            row->fec = system == SAT_SYS_DSS ? kDefaultDssFec : kDefaultFec;
        }
    }
    if (!SatSymbolRateValid(system, modulationOf(*row), row->symbolRate)) {
        row->symbolRate = kDefaultSymbolRate;
    }
    if (!ifValid(row->ifFreq)) {
        row->ifFreq = -1;
    }
}

// A line that cannot be parsed is not an error: the row is kept with an unknown system and the
// answer is SAT_ERR_OK. Null text is an error, yet the row still receives its default frequency
// and symbol rate.
int SatTpParse(const char *text, tTransponder *row)
{
    if (row == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    clearRow(*row);
    if (text == nullptr) {
        SatTpNormalise(row, 0);
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    char line[TOK_LOWER_SIZE];
    TokLower(text, line);
    const int system = parseFields(line, *row);
    setSystem(*row, uint32_t(system));
    if (system == SAT_SYS_UNKNOWN) {
        // The line of an unknown system carries frequency, polarisation and symbol rate alone: what
        // a failed step left of the other fields is dropped, and a symbol rate too long for the
        // line's first part gives way to the default, so that the row reads back as it was read.
        row->fec = 0;
        row->ifFreq = -1;
        row->isi = -1;
        row->pls = 0;
        setModulation(*row, 0);
    }
    SatTpNormalise(row, 0);
    char written[64];
    // The formatter serves as the length test. With frequency 11222 and FEC "0", a six-digit rate
    // makes 16 characters and stays, while a seven-digit rate makes 17 and is replaced.
    if (system == SAT_SYS_UNKNOWN && SatTpFormat(row, written, sizeof written) == 0) {
        row->symbolRate = kDefaultSymbolRate;
    }
    return SAT_ERR_OK;
}

// Returns the length written, or 0 on failure, which is unambiguous because a written line is not
// empty. The caller's buffer gets the whole line or an empty string, since the text is built in a
// local buffer first.
size_t SatTpFormat(const tTransponder *row, char *buffer, size_t size)
{
    if (row == nullptr || buffer == nullptr || size == 0) {
        return 0;
    }
    buffer[0] = '\0';
    char line[256];
    size_t length = 0;
    // The FEC goes out as joined digits, which parseFields accepts as a plain number.
    // "11222,v,27500,34" is exactly 16 characters, so one more digit in the frequency or the rate
    // makes the row unwritable.
    if (!append(line, sizeof line, &length, "%lu,%s,%lu,%lu", (unsigned long)row->frequency,
                kPolWords[polOf(*row)], (unsigned long)row->symbolRate, (unsigned long)SatTpFecCode(row)) ||
        length > kFirstPartMax) {
        return 0;
    }
    const unsigned long ifMhz = (unsigned long)(uint32_t)row->ifFreq;
    bool ok = true;
    switch (systemOf(*row)) {
    case SAT_SYS_DVBS:
        // DVB-S adds no system word; the parser recognises it by an empty rest or by the "if"
        // field alone.
        ok = row->ifFreq == -1 || append(line, sizeof line, &length, ",%s,%lu", "if", ifMhz);
        break;
    case SAT_SYS_DVBS2: {
        const int modulation = modulationOf(*row);
        if (modulation > SAT_MOD_32APSK) {
            return 0;
        }
        ok = append(line, sizeof line, &length, ",%s,%s", "s2", kModWords[modulation]) &&
             (row->isi == -1 ||
              append(line, sizeof line, &length, ",%s,%lu", "isi", (unsigned long)(uint32_t)row->isi)) &&
             (row->pls == 0 ||
              append(line, sizeof line, &length, ",%s,%lu", "pls", (unsigned long)row->pls)) &&
             (row->ifFreq == -1 || append(line, sizeof line, &length, ",%s,%lu", "if", ifMhz));
        break;
    }
    case SAT_SYS_DSS:
        ok = append(line, sizeof line, &length, ",%s,%s", "dss", "qpsk") &&
             (row->ifFreq == -1 || append(line, sizeof line, &length, ",%s,%lu", "if", ifMhz));
        break;
    default:
        ok = append(line, sizeof line, &length, ",%s", "unk");
        break;
    }
    // A length equal to size would leave no room for the terminator that the copy below includes.
    if (!ok || length >= size) {
        return 0;
    }
    std::memcpy(buffer, line, length + 1);
    return length;
}

// Answers 1 when the line was stored and 0 otherwise; a null row fails through the 0 from
// SatTpFormat.
int SatTpToText(const tTransponder *row, IniDict *dict, const char *key)
{
    char line[256];
    if (dict == nullptr || key == nullptr || SatTpFormat(row, line, sizeof line) == 0) {
        return 0;
    }
    return IniDictSet(dict, key, line) == 0 ? 1 : 0;
}

int SatInsertTp(tSatellite *sat, const tTransponder *row, int *code)
{
    int result = SAT_ERR_OK;
    int index = -1;
    if (sat == nullptr || row == nullptr) {
        result = SAT_ERR_BAD_INPUT_PARAMETERS;
    } else if (sat->count >= sat->capacity || sat->transponders == nullptr) {
        result = SAT_ERR_NO_FREE_ENTRIES;
    } else {
        uint32_t at = 0;
        // Keeps the rows in rising frequency. Because equal frequencies are passed over, a new
        // 11222 goes after the existing ones: into 10700, 11222, 12500 it is placed at index 2.
        while (at < sat->count && sat->transponders[at].frequency <= row->frequency) {
            ++at;
        }
        // The new row is read after this shift, so it must lie outside the table; SatSetTpFreq
        // passes a copy for that reason.
        std::memmove(&sat->transponders[at + 1], &sat->transponders[at],
                     (sat->count - at) * sizeof(tTransponder));
        sat->transponders[at] = *row;
        ++sat->count;
        // The mask is derived from the rows, so it is worked out again after each insertion and
        // deletion.
        sat->bandMask = SatBandMask(sat);
        index = int(at);
    }
    if (code != nullptr) {
        *code = result;
    }
    return index;
}

int SatAddTp(tSatellite *sat, uint32_t system, uint32_t frequency, int *code)
{
    if (sat == nullptr || system > SAT_SYS_DVBS2 || !freqValid(frequency)) {
        if (code != nullptr) {
            *code = SAT_ERR_BAD_INPUT_PARAMETERS;
        }
        return -1;
    }
    tTransponder row;
    std::memset(&row, 0, sizeof row);
    row.isi = -1;
    row.frequency = frequency;
    setSystem(row, system);
    // The reset fills in polarisation, modulation, FEC, symbol rate and IF for a named system, so
    // the caller supplies just system and frequency.
    SatTpNormalise(&row, 1);
    return SatInsertTp(sat, &row, code);
}

int SatAddDefaultTp(tSatellite *sat, int *code)
{
    return SatAddTp(sat, SAT_SYS_DVBS2, kDefaultFrequency, code);
}

int SatAddTpText(tSatellite *sat, const char *text, int *code)
{
    tTransponder row;
    // The satellite is checked before parsing, so a null one is reported without reading the text.
    // Text that does not parse still adds a row, of unknown system.
    const int parsed = sat == nullptr ? SAT_ERR_BAD_INPUT_PARAMETERS : SatTpParse(text, &row);
    if (parsed != SAT_ERR_OK) {
        if (code != nullptr) {
            *code = parsed;
        }
        return -1;
    }
    return SatInsertTp(sat, &row, code);
}

int SatDeleteTp(tSatellite *sat, uint32_t i)
{
    if (rowAt(sat, i) == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    // The bounds check above guarantees that count is at least i + 1, so the subtraction cannot
    // wrap; for the last row it moves nothing.
    std::memmove(&sat->transponders[i], &sat->transponders[i + 1],
                 (sat->count - i - 1) * sizeof(tTransponder));
    --sat->count;
    // The slot freed at the end still holds a copy of the last row, so it is wiped.
    std::memset(&sat->transponders[sat->count], 0, sizeof(tTransponder));
    sat->bandMask = SatBandMask(sat);
    return SAT_ERR_OK;
}

int SatNearestTp(const tSatellite *sat, uint32_t frequency)
{
    if (sat == nullptr || sat->count == 0 || !freqValid(frequency)) {
        return -1;
    }
    int best = 0;
    uint32_t bestDistance = UINT32_MAX;
    for (uint32_t i = 0; i < sat->count; ++i) {
        const uint32_t f = sat->transponders[i].frequency;
        // The smaller value is subtracted from the larger because the unsigned difference would
        // wrap.
        const uint32_t distance = f > frequency ? f - frequency : frequency - f;
        // The strict comparison leaves a tie with the earlier row: 11100 between 11000 and 11200
        // gives 11000.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return best;
}

int SatTpInBand(const tSatellite *sat, uint32_t i, int band)
{
    const tTransponder *row = rowAt(sat, i);
    return row != nullptr ? SatInBand(band, row->frequency) : 0;
}

int SatSetTpFreq(tSatellite *sat, uint32_t i, uint32_t mhz, uint32_t *newIndex)
{
    const tTransponder *row = rowAt(sat, i);
    if (row == nullptr || newIndex == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    if (!freqValid(mhz)) {
        return SAT_ERR_RF_OUT_OF_RANGE;
    }
    // The copy is taken before the deletion, which shifts other rows over the one that the pointer
    // refers to.
    tTransponder moved = *row;
    moved.frequency = mhz;
    // Deleting first frees a slot, so the insertion has room even in a full table, and the new
    // index counts the table without the old row. With 10800, 11000 and 11200, moving row 0 to
    // 11100 gives index 1.
    SatDeleteTp(sat, i);
    *newIndex = uint32_t(SatInsertTp(sat, &moved, nullptr));
    return SAT_ERR_OK;
}

int SatSetTpIf(tSatellite *sat, uint32_t i, int32_t mhz)
{
    tTransponder *row = rowAt(sat, i);
    if (row == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    if (!ifValid(mhz)) {
        return SAT_ERR_IF_OUT_OF_RANGE;
    }
    row->ifFreq = mhz;
    return SAT_ERR_OK;
}

int SatSetTpPolarization(tSatellite *sat, uint32_t i, uint32_t pol)
{
    tTransponder *row = rowAt(sat, i);
    // setPol keeps two bits, so without this check 4 would be stored as 0.
    if (row == nullptr || pol > SAT_POL_R) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    setPol(*row, pol);
    return SAT_ERR_OK;
}

int SatSetTpSystem(tSatellite *sat, uint32_t i, uint32_t system)
{
    tTransponder *row = rowAt(sat, i);
    if (row == nullptr || system > SAT_SYS_DVBS2) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    setSystem(*row, system);
    // The FEC index and the other fields were chosen for the old system, so they are checked again
    // under the new one.
    SatTpNormalise(row, 0);
    return SAT_ERR_OK;
}

int SatSetTpModulation(tSatellite *sat, uint32_t i, uint32_t modulation)
{
    tTransponder *row = rowAt(sat, i);
    if (row == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    const int system = systemOf(*row);
    const bool allowed = (system == SAT_SYS_DVBS2 && modulation <= SAT_MOD_32APSK) ||
                         ((system == SAT_SYS_DVBS || system == SAT_SYS_DSS) && modulation == 0);
    if (!allowed) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    setModulation(*row, modulation);
    // The FEC index is not translated to the new list: index 3 is 2/5 under DVB-S2 QPSK but 3/4
    // under 8PSK. A caller that wants to keep the rate sets the FEC again.
    SatTpNormalise(row, 0);
    return SAT_ERR_OK;
}

int SatSetTpFec(tSatellite *sat, uint32_t i, uint32_t fec)
{
    tTransponder *row = rowAt(sat, i);
    if (row == nullptr || fec > 0xFF) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    const int system = systemOf(*row);
    // The value is a list index, with 0 for automatic. An unknown system has no list to check
    // against, so it takes any value that fits in the byte.
    if (system != SAT_SYS_UNKNOWN && int(fec) > SatFecHighest(system, modulationOf(*row))) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    row->fec = uint8_t(fec);
    return SAT_ERR_OK;
}

int SatSetTpIsi(tSatellite *sat, uint32_t i, int32_t isi)
{
    tTransponder *row = rowAt(sat, i);
    if (row == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    // The range matches the one parseFields accepts; -1 removes the stream number, and SatTpFormat
    // then omits the field.
    if (systemOf(*row) != SAT_SYS_DVBS2 || isi < -1 || isi > 255) {
        return SAT_ERR_BAD_INPUT_ISI;
    }
    row->isi = isi;
    return SAT_ERR_OK;
}

int SatSetTpPls(tSatellite *sat, uint32_t i, uint32_t pls)
{
    tTransponder *row = rowAt(sat, i);
    if (row == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    if (systemOf(*row) != SAT_SYS_DVBS2 || pls > SAT_PLS_MAX) {
        return SAT_ERR_BAD_INPUT_PLS;
    }
    row->pls = pls;
    return SAT_ERR_OK;
}

int SatSetTpSymbolRate(tSatellite *sat, uint32_t i, uint32_t symbolRate)
{
    tTransponder *row = rowAt(sat, i);
    if (row == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    if (!SatSymbolRateValid(systemOf(*row), modulationOf(*row), symbolRate)) {
        return SAT_ERR_SR_OUT_OF_RANGE;
    }
    row->symbolRate = symbolRate;
    return SAT_ERR_OK;
}

int32_t SatGetTpFreq(const tSatellite *sat, uint32_t i)
{
    const tTransponder *row = rowAt(sat, i);
    return row != nullptr && freqValid(row->frequency) ? int32_t(row->frequency) : -1;
}

int32_t SatGetTpFreqMin(const tSatellite *sat, uint32_t i)
{
    return rowAt(sat, i) != nullptr ? SAT_FREQ_MIN : -1;
}

int32_t SatGetTpFreqMax(const tSatellite *sat, uint32_t i)
{
    return rowAt(sat, i) != nullptr ? SAT_FREQ_MAX : -1;
}

int32_t SatGetTpIf(const tSatellite *sat, uint32_t i)
{
    const tTransponder *row = rowAt(sat, i);
    // The answer -1 can mean a missing row, a row with no IF or a stored value out of range.
    return row != nullptr && ifValid(row->ifFreq) ? row->ifFreq : -1;
}

int32_t SatGetTpIfMin(const tSatellite *sat, uint32_t i)
{
    return rowAt(sat, i) != nullptr ? SAT_IF_MIN : -2;
}

int32_t SatGetTpIfMax(const tSatellite *sat, uint32_t i)
{
    return rowAt(sat, i) != nullptr ? SAT_IF_MAX : -2;
}

int32_t SatGetTpPolarization(const tSatellite *sat, uint32_t i)
{
    const tTransponder *row = rowAt(sat, i);
    return row != nullptr ? polOf(*row) : -1;
}

int32_t SatGetTpSystem(const tSatellite *sat, uint32_t i)
{
    const tTransponder *row = rowAt(sat, i);
    if (row == nullptr) {
        return -1;
    }
    const int system = systemOf(*row);
    return system <= SAT_SYS_DVBS2 ? system : SAT_SYS_UNKNOWN;
}

int32_t SatGetTpModulation(const tSatellite *sat, uint32_t i)
{
    const tTransponder *row = rowAt(sat, i);
    if (row == nullptr) {
        return -1;
    }
    const int system = systemOf(*row);
    const int modulation = modulationOf(*row);
    if (system == SAT_SYS_DVBS2) {
        return modulation <= SAT_MOD_32APSK ? modulation : -1;
    }
    if (system == SAT_SYS_DVBS || system == SAT_SYS_DSS) {
        return modulation == 0 ? 0 : -1;
    }
    return -1;
}

int32_t SatGetTpFec(const tSatellite *sat, uint32_t i)
{
    const tTransponder *row = rowAt(sat, i);
    // The result is the list index, not the code rate. An unknown system has the limit -1, so its
    // rows give -1 whatever they store.
    return row != nullptr && int(row->fec) <= SatFecHighest(systemOf(*row), modulationOf(*row)) ? row->fec
                                                                                                : -1;
}

int32_t SatFecCount(const tSatellite *sat, uint32_t i)
{
    const tTransponder *row = rowAt(sat, i);
    return row != nullptr ? SatFecHighest(systemOf(*row), modulationOf(*row)) : -1;
}

int32_t SatGetTpIsi(const tSatellite *sat, uint32_t i)
{
    const tTransponder *row = rowAt(sat, i);
    // A missing row gives -2 because -1 is a regular value here, meaning no stream number.
    return row != nullptr ? row->isi : -2;
}

uint32_t SatGetTpPls(const tSatellite *sat, uint32_t i)
{
    const tTransponder *row = rowAt(sat, i);
    if (row == nullptr) {
        // The return type is unsigned, so a missing row is marked by this value instead of -1; 0
        // means that no code is set or that the system does not use one.
        return 0x3FFFF;
    }
    return systemOf(*row) == SAT_SYS_DVBS2 && row->pls <= SAT_PLS_MAX ? row->pls : 0;
}

int32_t SatGetTpSymbolRate(const tSatellite *sat, uint32_t i)
{
    const tTransponder *row = rowAt(sat, i);
    return row != nullptr && SatSymbolRateValid(systemOf(*row), modulationOf(*row), row->symbolRate)
               ? int32_t(row->symbolRate)
               : -1;
}

int32_t SatGetTpSymbolRateMin(const tSatellite *sat, uint32_t i)
{
    const tTransponder *row = rowAt(sat, i);
    // Testing the limit itself always passes the range part, so the result depends on whether the
    // row's system and modulation are usable. SatGetTpSymbolRateMax does the same with the upper
    // limit.
    return row != nullptr && SatSymbolRateValid(systemOf(*row), modulationOf(*row), SAT_SR_MIN) ? SAT_SR_MIN
                                                                                                : -1;
}

int32_t SatGetTpSymbolRateMax(const tSatellite *sat, uint32_t i)
{
    const tTransponder *row = rowAt(sat, i);
    return row != nullptr && SatSymbolRateValid(systemOf(*row), modulationOf(*row), SAT_SR_MAX) ? SAT_SR_MAX
                                                                                                : -1;
}
