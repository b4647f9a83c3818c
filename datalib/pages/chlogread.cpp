// The channel-log page read from the analyser's CSV page: the header records, the limit bytes of
// the Metadata record and the table, whose rows build the page's channel plan as they come.
#include "pages/chlog.h"

#include "pages/chlogtexts.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/kinds.h"
#include "base/levelunit.h"
#include "base/textutil.h"
#include "base/numutil.h"
#include "base/ztime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace ChLogText;

namespace {

// --- Reading the header ---

struct HeaderReader
{
    // Borrowed pointer: the struct only carries the caller's header through the void context of
    // PageReadHeader to readHeaderField.
    tChLogHeader *header;
};

// Splits "ABC (12)" into device "ABC" and info "12". Returns 0 when accepted and 1 when a
// parenthesis is missing. The two header fields are emptied first and filled only at the end, so a
// refused value leaves both empty.
int readDevice(const char *value, tChLogHeader &h)
{
    h.device[0] = '\0';
    h.deviceInfo[0] = '\0';
    if (!value[0])
        return 0;
    const char *open = std::strchr(value, '(');
    if (!open)
        return 1;
    // A page without a device or device info writes an empty part; it reads back empty.
    const char *close = std::strchr(open + 1, ')');
    if (!close)
        return 1;
    // Zero when the text starts with the parenthesis; the test below therefore checks the length
    // before it looks at the preceding byte.
    size_t deviceLength = size_t(open - value);
    // The device is followed by the blank before the parenthesis.
    if (deviceLength > 0 && value[deviceLength - 1] == ' ')
        --deviceLength;
    char device[PAGE_TEXT_SIZE];
    std::memcpy(device, value, deviceLength);
    device[deviceLength] = '\0';
    char info[PAGE_TEXT_SIZE];
    const size_t infoLength = size_t(close - open - 1);
    std::memcpy(info, open + 1, infoLength);
    info[infoLength] = '\0';
    PageCopy(h.device, sizeof h.device, device);
    PageCopy(h.deviceInfo, sizeof h.deviceInfo, info);
    return 0;
}

// Expects a time of fixed width, one separator and then the date. The empty value is accepted as 0
// seconds, and every refusal also leaves 0 in the result.
int readTime(const char *value, const Format &format, uint32_t *seconds)
{
    *seconds = 0;
    if (!value[0])
        return 0;
    // With a width of 5 the date starts at offset 6; with 8 it starts at offset 9. The separator
    // between them is skipped without being compared.
    const size_t width = format.timeCode == 0 ? 5 : 8;
    const size_t length = std::strlen(value);
    // At least one character of date must follow the separator, so the shortest text let through
    // has 7 characters for time code 0 and 10 otherwise.
    if (length < width + 2 || length - width - 1 >= ZTIME_TEXT_SIZE * 2)
        return 1;
    char timePart[ZTIME_TEXT_SIZE];
    std::memcpy(timePart, value, width);
    timePart[width] = '\0';
    tTime time{};
    tDate date{};
    if (!TimeFromText(timePart, &time, format.timeCode) ||
        !DateFromText(value + width + 1, &date, format.dateCode))
        return 1;
    // A negative result means failure here and must be caught before the cast, which would turn it
    // into a huge unsigned time.
    const int32_t result = DateTimeToSeconds(&time, &date);
    if (result < 0)
        return 1;
    *seconds = uint32_t(result);
    return 0;
}

// Takes three comma-separated parts: source, supply voltage and reference level. Each is decoded
// into a local and the header is written only after all three are accepted, so a refusal changes
// nothing in it.
int readSource(const char *value, const Format &format, tChLogHeader &h)
{
    char parts[3][PAGE_TEXT_SIZE];
    if (!PageSplit(value, ',', parts, 3))
        return 1;
    int source = -1;
    if (TextIsPairWord(parts[0], &Labels[LABEL_RF]))
        source = CHLOG_SOURCE_RF;
    else if (TextIsPairWord(parts[0], &Labels[LABEL_OPTICAL]))
        source = CHLOG_SOURCE_OPTICAL;
    // -1 marks "not recognised". An unknown word, a missing volt unit or a voltage outside the
    // table leaves it in place, and the common test further down refuses the value.
    int power = -1;
    if (TextIsPairWord(parts[1], &Labels[LABEL_OFF])) {
        power = 0;
    } else if (TextCutUnit(parts[1], TextPairAt(TEXT_VOLT))) {
        uint64_t volts = 0;
        if (PageParseUnsigned(parts[1], 99, &volts)) {
            // Starts at 1 because power code 0 already means off; the code stored is the index
            // into Volts, not the voltage.
            for (int i = 1; i <= 4; ++i) {
                if (volts == uint64_t(Volts[i]))
                    power = i;
            }
        }
    }
    // 0 stands for the automatic reference, so a written level must give a step from 1 to
    // LEVEL_STEP_COUNT.
    int reference = 0;
    if (!TextIsPairWord(parts[2], &Labels[LABEL_AUTO])) {
        reference = LevelStepIndex(parts[2], format.unit, format.decimal);
        if (reference < 1 || reference > LEVEL_STEP_COUNT)
            return 1;
    }
    if (source < 0 || power < 0)
        return 1;
    h.source = uint16_t(source);
    h.power = uint16_t(power);
    h.reference = uint16_t(reference);
    return 0;
}

int readAttenuation(const char *value, const Format &format, tChLogHeader &h)
{
    // The unit is cut from a local copy because the value itself is const.
    char text[PAGE_TEXT_SIZE];
    PageCopy(text, sizeof text, value);
    if (!TextCutUnit(text, TextPairAt(TEXT_DB)))
        return 1;
    const long double number = ParseNumber(text, format.decimal);
    // NaN compares false with everything, so a text that is no number would pass both range tests
    // without the isnan check.
    if (std::isnan(number) || number < 0 || number > 429496729.0L)
        return 1;
    h.attenuation = float(number);
    return 0;
}

// Callback of PageReadHeader, called with the position of a header record. Returning 1 refuses the
// record. The flags carry the page's format, which decides how times, dates, decimals and level
// units are read.
int readHeaderField(void *context, int index, const char *value, uint32_t flags)
{
    tChLogHeader &h = *static_cast<HeaderReader *>(context)->header;
    const Format format = formatOf(flags);
    // A null value is refused for records 3 to 6; for the others it is treated as empty text. An
    // empty but non-null value goes on to the record's own reader in either case.
    if (!value) {
        if (index >= 3 && index <= 6)
            return 1;
        value = "";
    }
    switch (index) {
    case 0:
        PageCopy(h.name, sizeof h.name, value);
        return 0;
    case 1:
        return readDevice(value, h);
    case 2:
        return readTime(value, format, &h.time);
    // This record must be present, but its text is not taken over.
    case 3:
        return 0;
    case 4:
        return readSource(value, format, h);
    case 5:
        return readAttenuation(value, format, h);
    case 6:
        // A word that matches none of the three labels is not an error: the speed stays unknown.
        // The labels from LABEL_FAST on must stand in the order of the speed codes 0 to 2, as the
        // loop index becomes the stored code.
        h.speed = CHLOG_SPEED_UNKNOWN;
        for (int i = 0; i < 3; ++i) {
            if (TextIsPairWord(value, &Labels[LABEL_FAST + i]))
                h.speed = uint32_t(i);
        }
        return 0;
    case 7:
        PageCopy(h.tvSystem, sizeof h.tvSystem, value);
        return 0;
    case 8:
        PageCopy(h.chPlanName, sizeof h.chPlanName, value);
        return 0;
    case 9:
        PageCopy(h.lmPlanName, sizeof h.lmPlanName, value);
        return 0;
    default:
        return 1;
    }
}

// Fills the header and, when a buffer is given, the extra text that readLimits decodes later. On
// failure the PAGE code is returned unchanged, the flags are not written and the header may be
// partly filled.
int readHeader(const tPageSource *source, tChLogHeader *header, uint32_t *flags, char *extra,
               size_t extraSize)
{
    std::memset(header, 0, sizeof *header);
    HeaderReader reader{header};
    uint32_t pageFlags = 0;
    const int result =
        PageReadHeader(source, &Layout, readHeaderField, &reader, extra, extraSize, &pageFlags);
    if (result != PAGE_OK)
        return result;
    // The shift binds tighter than the mask: state is the two bits starting at its shift, option
    // the three bits starting at its own.
    header->state = uint8_t(pageFlags >> CHLOG_STATE_SHIFT & 3);
    header->option = pageFlags >> CHLOG_OPTION_SHIFT & 7;
    if (flags)
        *flags = pageFlags;
    return CHLOG_OK;
}

// --- Reading the limit bytes ---

int readLimits(tChLogPage *page, const char *extra)
{
    // Two hex digits make one byte, so 88 digits give 44 limits. No bytes at all counts as success
    // and leaves the page's limit plan as it is.
    const size_t count = std::strlen(extra) / 2;
    if (count == 0)
        return CHLOG_OK;
    int created = LMPLAN_OK;
    // The plan is built aside and belongs to this function until the page takes it, so each
    // failing exit after this point must free it. The page's former plan stays untouched until
    // then.
    tLmPlan *plan = LmPlanNewDefault(&created);
    if (!plan)
        return CHLOG_ERR_LMPLAN;
    if (count != CHLOG_LIMIT_COUNT && count != CHLOG_LIMIT_COUNT - 1) {
        LmPlanFree(plan);
        return CHLOG_ERR_METADATA;
    }
    for (size_t i = 0; i < count; ++i) {
        uint32_t byte = 0;
        // Limits are signed: the byte goes through uint8_t to int8_t, so "FF" becomes -1 and "7F"
        // becomes 127.
        if (!TextParseHex(extra + 2 * i, 2, &byte) ||
            ChLogSetLimitParam(plan, int(i), int8_t(uint8_t(byte))) == CHLOG_LIMIT_NONE) {
            LmPlanFree(plan);
            return CHLOG_ERR_LMPLAN;
        }
    }
    // Files of 44 bytes come from before the DVB-T2 QAM256 MER minimum.
    if (count == CHLOG_LIMIT_COUNT - 1)
        ChLogSetLimitParam(plan, CHLOG_LIMIT_COUNT - 1, int8_t(CHLOG_LIMIT_OFF));
    // Ownership passes to the page here; the plan it held before is released first, or it would
    // leak.
    LmPlanFree(page->lmPlan);
    page->lmPlan = plan;
    return CHLOG_OK;
}

// --- Reading the table ---

enum
{
    // The order matters in three places: it indexes the setter table in storeValues, the columns 8
    // to 12 map onto the first five by subtraction, and readValue treats everything from
    // VALUE_BER1 on as an error ratio.
    VALUE_LEVEL,
    VALUE_VA1,
    VALUE_VA2,
    VALUE_SNR,
    VALUE_MER,
    VALUE_BER1,
    VALUE_BER2,
    VALUE_BER3,
    VALUE_COUNT
};

// Collects the cells of one row until readRowEnd turns them into a channel or a further stream.
// The present flags tell an empty measurement from one that reads zero. It is cleared with memset,
// so it must keep to plain members.
struct Row
{
    bool hasWord;
    // Packed channel settings: the low four bits are the type, and the meaning of the bits above
    // depends on that type, as addChannel unpacks them.
    uint32_t word;
    bool hasFreq;
    uint32_t khz;
    char name[CH_NAME_SIZE];
    uint32_t streamId;
    int modulation;
    // 1 when the error column holds any text, 0 when it is empty.
    int error;
    bool present[VALUE_COUNT];
    float values[VALUE_COUNT];
};

// State kept across the rows of one load. The page is borrowed from ChLogRead.
struct TableReader
{
    tChLogPage *page;
    // Number of entries allocated in page->entries; 0 until the first row allocates them.
    // addChannel refuses a channel once the count reaches it.
    uint32_t entryRoom;
    int previous; // channel of the previous row, -1 before the first
    Row row;
};

// Needed before the first row and after each one: empty measurement cells are skipped without
// touching the row, so they would otherwise keep the previous row's values.
void clearRow(Row &row)
{
    std::memset(&row, 0, sizeof row);
    row.streamId = CHLOG_STREAM_NONE;
    row.modulation = CHLOG_MODULATION_UNKNOWN;
}

// Reads 0 until the row's first column has been stored. It can be as high as 15, so readRowEnd
// checks it against CH_TYPE_COUNT before a channel is made.
int rowType(const Row &row)
{
    return int(row.word & 15);
}

bool startsWith(const char *text, const char *prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// A measurement: the no-lock word, or a number (1 meaning no lock for error ratios).
int readValue(const char *text, const Format &format, int which, Row &row)
{
    float value = 0;
    if (TextIsPairWord(text, &Labels[LABEL_NO_LOCK])) {
        value = CHLOG_NO_LOCK;
    } else {
        const long double number = ParseNumber(text, format.decimal);
        // The bound keeps the number well inside the range of float, so the narrowing below cannot
        // overflow.
        if (std::isnan(number) || std::fabs(number) > 1e30L)
            return 1;
        value = float(number);
        // Levels are stored in dBµV whatever unit the page uses. The no-lock word has taken the
        // other branch, so its marker is never converted.
        if (which == VALUE_LEVEL)
            value = LevelToDbuv(value, format.unit);
        else if (which >= VALUE_BER1 && value == 1.0f)
            value = CHLOG_NO_LOCK;
    }
    row.present[which] = true;
    row.values[which] = value;
    return 0;
}

// Takes one cell of the table into the current row. Returning 1 refuses it. The first column must
// arrive before the others, since the stream, modulation and error ratio columns are read
// according to the type in its word.
int readRowField(void *context, int index, const char *text, size_t length, uint32_t flags)
{
    auto *reader = static_cast<TableReader *>(context);
    Row &row = reader->row;
    const Format format = formatOf(flags);
    if (length >= PAGE_TEXT_SIZE)
        return 1;
    const bool absent = length == 0;
    // An empty cell here leaves the row as clearRow set it. Columns 1 to 7 decide for themselves:
    // an empty error column means no error, while an empty frequency is refused.
    if (absent && (index == 0 || index >= 8))
        return 0;
    const int type = rowType(row);
    switch (index) {
    case 0: {
        uint32_t word = 0;
        // An "x" followed by one to eight hex digits, which is what fits the 32-bit word.
        if (text[0] != 'x' || length < 2 || length > 9 || !TextParseHex(text + 1, length - 1, &word))
            return 1;
        row.hasWord = true;
        row.word = word;
        return 0;
    }
    case 1:
        row.error = absent ? 0 : 1;
        return 0;
    case 2:
    case 5:
        return 0;
    case 3:
        PageCopy(row.name, sizeof row.name, text);
        return 0;
    case 4: {
        if (absent || TextIsPairWord(text, &Labels[LABEL_NO_LOCK]))
            return 1;
        const long double mhz = ParseNumber(text, format.decimal);
        if (std::isnan(mhz) || mhz < 0)
            return 1;
        // Rounds to whole kHz, so a value parsed as 48.2499999 still gives 48250.
        const long double khz = std::trunc(mhz * 1000.0L + 0.5L);
        // UINT32_MAX / 1000 is 4294967; anything above would overflow when addChannel multiplies
        // the frequency by 1000.
        if (khz > static_cast<long double>(UINT32_MAX / 1000))
            return 1;
        row.hasFreq = true;
        row.khz = uint32_t(khz);
        return 0;
    }
    case 6:
        // A channel without streams has an empty stream column.
        if (absent || !row.hasWord)
            return 0;
        // DVB-T2 takes a number from 0 to 255. DVB-T takes only "LO" as stream 1 and "HI" as
        // stream 0. For other types the text is ignored and the row keeps CHLOG_STREAM_NONE.
        if (type == CH_TYPE_DVBT2) {
            uint64_t id = 0;
            if (!PageParseUnsigned(text, 255, &id))
                return 1;
            row.streamId = uint32_t(id);
        } else if (type == CH_TYPE_DVBT) {
            if (std::strcmp(text, "LO") == 0)
                row.streamId = 1;
            else if (std::strcmp(text, "HI") == 0)
                row.streamId = 0;
            else
                return 1;
        }
        return 0;
    case 7:
        // For J.83 the text is only checked, and an empty cell is refused; the QAM setting itself
        // comes from the word in addChannel.
        if (isJ83(type)) {
            return startsWith(text, "QAM64") || startsWith(text, "QAM128") || startsWith(text, "QAM256") ? 0
                                                                                                         : 1;
        }
        // Text shorter than two characters counts as no modulation and leaves it unknown; longer
        // text must begin with a known name.
        if (isTerrestrial(type) && length >= 2) {
            // The longest name first, so "QAM16" does not take "QAM128".
            for (int code = MODULATION_COUNT - 1; code >= 0; --code) {
                if (startsWith(text, Modulations[code])) {
                    row.modulation = code;
                    return 0;
                }
            }
            return 1;
        }
        return 0;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        // Column 8 gives the level, 9 and 10 the two V/A ratios, 11 the SNR and 12 the MER.
        return readValue(text, format, VALUE_LEVEL + (index - 8), row);
    case 13:
        // The writer leaves this column empty for a J.83 channel (annexes A and C give their first
        // ratio in the next column, annex B has none): what stands here would not be written back.
        if (type == CH_TYPE_J83A || type == CH_TYPE_J83B || type == CH_TYPE_J83C)
            return 0;
        return readValue(text, format, VALUE_BER1, row);
    case 14:
        // For annexes A and C this column holds the first ratio, so it is stored as BER1; for
        // other types it is the second.
        return readValue(text, format, type == CH_TYPE_J83A || type == CH_TYPE_J83C ? VALUE_BER1 : VALUE_BER2,
                         row);
    case 15:
        return readValue(text, format, VALUE_BER3, row);
    default:
        return 1;
    }
}

// A channel-plan setter's refusal ends the load with 20.
bool planOk(int result)
{
    return result == CHPLAN_OK;
}

// Adds the row's channel to the plan and a fresh entry at its place; -1 on failure.
int addChannel(TableReader &reader, int *code)
{
    tChLogPage *page = reader.page;
    const Row &row = reader.row;
    const int type = rowType(row);
    const uint32_t word = row.word;
    int added = CHPLAN_OK;
    const int32_t ch = ChPlanAddNew(page->chPlan, uint32_t(type), row.khz * 1000, &added);
    // An index equal to the count appends. A larger one would leave a gap in the entries, and a
    // full array has no room for the shift below.
    if (ch < 0 || uint32_t(ch) > page->entryCount || page->entryCount >= reader.entryRoom) {
        *code = CHLOG_ERR_CHPLAN;
        return -1;
    }
    // The plan keeps its channels in frequency order: the entries after the new one move up with them.
    tChLogEntry *entries = page->entries;
    // With 5 entries and the new channel at 2, entries 2 to 4 move to 3 to 5. The ranges overlap,
    // hence memmove, and the count must still be the old one.
    std::memmove(&entries[ch + 1], &entries[ch], (page->entryCount - uint32_t(ch)) * sizeof(tChLogEntry));
    // The move leaves the former entry's bytes at this place, and an appended place was never
    // initialised, so it is cleared before use.
    std::memset(&entries[ch], 0, sizeof(tChLogEntry));
    ++page->entryCount;
    ChLogResetRecord(&entries[ch].record, type);

    tChPlan *plan = page->chPlan;
    const uint32_t i = uint32_t(ch);
    // The plan keeps 10 characters of the name: cut there, it must not end in a blank or a tab,
    // which the CSV reader of the written page would drop.
    char name[CH_NAME_SIZE];
    std::snprintf(name, sizeof name, "%s", row.name);
    for (size_t n = std::strlen(name); n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t'); --n)
        name[n - 1] = '\0';
    // The setters are chained through ok: the first refusal skips the rest and is reported once at
    // the end.
    bool ok = planOk(ChPlanSetChName(plan, i, name));
    if (ok && type != CH_TYPE_FM)
        ok = planOk(ChPlanSetSnr(plan, i, int32_t(word >> 4 & 3)));
    // Analogue word: bits 6 to 8 standard, 9 and 10 system, 11 and 12 audio. For NICAM and dual
    // sound the upper half is a signed offset, scaled by 1000: 0xFFF6 is -10 and is set as -10000.
    if (ok && type == CH_TYPE_ANALOG) {
        const int audio = int(word >> 11 & 3);
        ok = planOk(ChPlanSetStandard(plan, i, int32_t(word >> 6 & 7))) &&
             planOk(ChPlanSetSystem(plan, i, int32_t(word >> 9 & 3))) &&
             planOk(ChPlanSetAudio(plan, i, audio));
        if (ok && (audio == CH_AUDIO_NICAM || audio == CH_AUDIO_DUAL))
            ok = planOk(ChPlanSetAudio2Offset(plan, i, int32_t(int16_t(uint16_t(word >> 16))) * 1000));
    } else if (ok && type == CH_TYPE_DIGITAL) {
        // Sixteen bits from bit 6, scaled by 1000: 8000 is set as 8000000. The terrestrial types
        // keep the same quantity one bit higher, from bit 7.
        ok = planOk(ChPlanSetBandwidth(plan, i, int32_t(word >> 6 & 0xFFFF) * 1000));
    } else if (ok && isJ83(type)) {
        // QAM is in bits 6 and 7, the symbol rate in the sixteen bits from bit 8; the rate is
        // passed on unscaled.
        ok = planOk(ChPlanSetQam(plan, i, int32_t(word >> 6 & 3))) &&
             planOk(ChPlanSetSymbolRate(plan, i, int32_t(word >> 8 & 0xFFFF)));
    } else if (ok && isTerrestrial(type)) {
        ok = planOk(ChPlanSetBandwidth(plan, i, int32_t(word >> 7 & 0xFFFF) * 1000));
    }
    // The channel and its entry are not taken out again; they stay in the page, which ChLogRead
    // returns together with the code.
    if (!ok) {
        *code = CHLOG_ERR_CHPLAN;
        return -1;
    }
    return ch;
}

// Passes on the modulation and the measurements the row really had. CHLOG_ERR_TYPE is tolerated,
// so a value that does not apply to the channel's type is dropped instead of ending the load; any
// other refusal ends it.
int storeValues(tChLogPage *page, uint32_t ch, const Row &row)
{
    typedef int (*tSetter)(tChLogPage *, uint32_t, uint32_t, float);
    // Must follow the order of the VALUE_ constants, as the same index picks the value and its
    // setter.
    static const tSetter setters[VALUE_COUNT] = {ChLogSetLevel, ChLogSetVa1,  ChLogSetVa2,  ChLogSetSnr,
                                                 ChLogSetMer,   ChLogSetBer1, ChLogSetBer2, ChLogSetBer3};
    if (row.modulation != CHLOG_MODULATION_UNKNOWN) {
        const int result = ChLogSetModulation(page, ch, row.streamId, row.modulation);
        if (result != CHLOG_OK && result != CHLOG_ERR_TYPE)
            return result;
    }
    for (int i = 0; i < VALUE_COUNT; ++i) {
        if (!row.present[i])
            continue;
        const int result = setters[i](page, ch, row.streamId, row.values[i]);
        if (result != CHLOG_OK && result != CHLOG_ERR_TYPE)
            return result;
    }
    return CHLOG_OK;
}

// Ends a row: creates the plan on the first one, finds or adds the channel, then stores the
// measurements in the record of the row's stream. A result other than CHLOG_OK reports failure to
// the table reader.
int readRowEnd(void *context)
{
    auto *reader = static_cast<TableReader *>(context);
    tChLogPage *page = reader->page;
    const Row &row = reader->row;
    const int type = rowType(row);
    // A row needs both its word and its frequency, even when it only adds a stream to an existing
    // channel.
    if (!row.hasWord || !row.hasFreq || type >= CH_TYPE_COUNT)
        return CHLOG_ERR_FORMAT;

    // Made on demand, so a table without rows leaves the page with neither channel plan nor
    // entries.
    if (!page->chPlan) {
        int created = CHPLAN_OK;
        tChPlan *plan = ChPlanNew(CHLOG_LOAD_CHANNELS, &created);
        if (!plan)
            return created == CHPLAN_ERR_NO_MEMORY ? CHLOG_ERR_MEMORY : CHLOG_ERR_CHPLAN;
        // Each entry is cleared as its channel is added; the room past the count is never read.
        auto *entries = static_cast<tChLogEntry *>(std::malloc(CHLOG_LOAD_CHANNELS * sizeof(tChLogEntry)));
        if (!entries) {
            ChPlanFree(plan);
            return CHLOG_ERR_MEMORY;
        }
        // The page takes both only after both allocations succeeded, so it never holds a new plan
        // without its entries.
        page->chPlan = plan;
        page->entries = entries;
        page->entryCount = 0;
        reader->entryRoom = CHLOG_LOAD_CHANNELS;
    }

    int ch = -1;
    int result = CHLOG_OK;
    if (isTerrestrial(type) && (row.word & FURTHER_STREAM)) {
        // A further stream belongs to the channel of the row before it.
        ch = reader->previous;
        // Refuses a further stream on the first row, where previous is still -1, and one whose
        // type differs from the channel it would join.
        if (ch < 0 || ChPlanGetType(page->chPlan, uint32_t(ch)) != type)
            return CHLOG_ERR_FORMAT;
    } else {
        ch = addChannel(*reader, &result);
        if (ch < 0)
            return result;
        // Rows of further streams leave this alone, so several in a row join the same channel. It
        // is renewed with each added channel, so no later insertion can shift the entry it points
        // to.
        reader->previous = ch;
    }

    tChLogRecord *record = ChLogFindRecord(page, uint32_t(ch), row.streamId, 1, &result);
    // A stream refusal comes from the text of the row and is therefore reported as a format error.
    if (!record)
        return result == CHLOG_ERR_STREAM ? CHLOG_ERR_FORMAT : result;
    // Must come before the flag and the values are stored, because it resets the record they go
    // into.
    ChLogResetRecord(record, type);
    // The error flag is kept as read, also on a page without a limit plan; on a page not measured
    // the writer gives no flag, so none is taken.
    const bool measured = (page->formatFlags >> CHLOG_STATE_SHIFT & 3u) != CHLOG_STATE_NOT_MEASURED;
    // Only bit 0 is replaced; the other level flags keep what the reset gave them.
    record->flagsLevel = uint16_t((record->flagsLevel & ~1u) | (measured && row.error == 1 ? 1u : 0u));
    result = storeValues(page, uint32_t(ch), row);
    // The local row refers to this same object, so it must be cleared only after storeValues has
    // read it.
    clearRow(reader->row);
    return result;
}

// The entries of a load, cut to the plan's channel count.
void shrinkEntries(tChLogPage *page)
{
    if (!page->entries)
        return;
    // The result of realloc with size 0 depends on the implementation, so an empty array is freed
    // explicitly. This happens when the very first channel was refused.
    if (page->entryCount == 0) {
        std::free(page->entries);
        page->entries = nullptr;
        return;
    }
    auto *entries =
        static_cast<tChLogEntry *>(std::realloc(page->entries, page->entryCount * sizeof(tChLogEntry)));
    // A failed realloc leaves the old block valid, so the page simply keeps the larger one.
    if (entries)
        page->entries = entries;
}

// Runs after the limits and the table, because the plan names can only be set on plans that exist
// by then; without a plan its name is dropped.
int applyHeader(tChLogPage *page, const tChLogHeader &h)
{
    PageCopy(page->name, sizeof page->name, h.name);
    PageCopy(page->device, sizeof page->device, h.device);
    PageCopy(page->deviceInfo, sizeof page->deviceInfo, h.deviceInfo);
    page->time = h.time;
    // Two four-bit codes share each byte: source 1 with state 2 gives 0x12, and reference 3 with
    // power 2 gives 0x32 in the next one.
    page->stateSource = uint8_t((h.source & 0x0F) << 4 | (h.state & 0x0F));
    page->powerReference = uint8_t((h.reference & 0x0F) << 4 | (h.power & 0x0F));
    page->speed = h.speed;
    if (ChLogSetAttenuation(page, h.attenuation) != CHLOG_OK)
        return CHLOG_ERR_FORMAT;
    if (page->chPlan && ChPlanSetName(page->chPlan, h.chPlanName) != CHPLAN_OK)
        return CHLOG_ERR_CHPLAN;
    if (page->lmPlan && LmPlanSetName(page->lmPlan, h.lmPlanName) != LMPLAN_OK)
        return CHLOG_ERR_LMPLAN;
    return CHLOG_OK;
}

} // namespace

int ChLogReadHeader(const tPageSource *source, tChLogHeader *header, uint32_t *flags)
{
    if (!source || !header)
        return CHLOG_ERR_ARGUMENT;
    // No buffer is passed for the extra text, as the limit bytes are of no use without a page. The
    // flags pointer may be null.
    return readHeader(source, header, flags, nullptr, 0);
}

// Returns null when the header cannot be read or the page cannot be created. A later failure still
// returns the partly loaded page, so the caller must look at the code as well as the pointer, and
// owns the page either way. The code pointer may be null.
tChLogPage *ChLogRead(const tPageSource *source, int *code)
{
    int result = CHLOG_OK;
    tChLogPage *page = nullptr;
    tChLogHeader header;
    uint32_t flags = 0;
    char extra[PAGE_TEXT_SIZE] = {};
    if (!source)
        result = CHLOG_ERR_ARGUMENT;
    else
        result = readHeader(source, &header, &flags, extra, sizeof extra);
    if (result == CHLOG_OK) {
        page = ChLogCreate(nullptr, nullptr, &result);
        if (!page)
            result = CHLOG_ERR_MEMORY;
    }
    if (page) {
        // Set before the table is read: readRowEnd takes the measurement state from these flags to
        // decide whether error marks count.
        page->formatFlags = flags;
        result = readLimits(page, extra);
        if (result == CHLOG_OK) {
            TableReader reader{page, 0, -1, {}};
            clearRow(reader.row);
            result = PageReadTable(source, &Layout, flags, readRowField, readRowEnd, &reader);
        }
        // Done after a failed table as well, since the page is returned then too. No channel may
        // be added through the reader afterwards, as its entryRoom no longer matches the
        // allocation.
        shrinkEntries(page);
        if (result == CHLOG_OK)
            result = applyHeader(page, header);
        // Taken last, so that it covers the header fields and the plan names just applied.
        page->checksum = ChLogChecksum(page);
    }
    if (code)
        *code = result;
    return page;
}

tChLogPage *ChLogLoad(tFmDrive *drive, uint32_t id, int *code)
{
    // The id is passed by address; the local copy, as the open leaves it, is the one used for
    // reading and closing.
    const int opened = FmOpenFile(drive, &id, FM_KIND_TVLOG, READ_FLAGS);
    if (opened != FM_OK) {
        if (code)
            *code = storeCode(opened);
        return nullptr;
    }
    tPageFile file{drive, id};
    const tPageSource source = PageFileSource(&file);
    tChLogPage *page = ChLogRead(&source, code);
    // Closed whether or not the read succeeded; the result code was already set by ChLogRead.
    FmCloseFile(drive, id);
    return page;
}

// Reads only the header of a stored page, without building a page. Failures to open are mapped
// here rather than through storeCode, so the codes can differ from those of ChLogLoad.
int ChLogLoadHeader(tFmDrive *drive, uint32_t id, tChLogHeader *header)
{
    if (!header)
        return CHLOG_ERR_ARGUMENT;
    const int opened = FmOpenFile(drive, &id, FM_KIND_TVLOG, READ_FLAGS);
    if (opened != FM_OK) {
        switch (opened) {
        case FM_ERR_NOT_FOUND:
        case FM_ERR_VOLUME:
        case FM_ERR_UNSUPPORTED:
            return CHLOG_ERR_HEADER_OPEN;
        case FM_ERR_DRIVE:
            return CHLOG_ERR_STORE_DRIVE;
        default:
            return CHLOG_ERR_WRITE;
        }
    }
    tPageFile file{drive, id};
    const tPageSource source = PageFileSource(&file);
    const int result = ChLogReadHeader(&source, header, nullptr);
    // The result is held in a local so that the file is closed on success and failure alike.
    FmCloseFile(drive, id);
    return result;
}
