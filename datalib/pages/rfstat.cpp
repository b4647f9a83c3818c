/*
 * Converts RF channel statistics between a page structure in memory and its CSV text form, and
 * saves, loads, lists and deletes such pages in the store. Writing runs from RfStatWrite or
 * RfStatSave through writeWithFlags, which completes the flags word and hands StatPageWrite the
 * header, titles and row callbacks. Reading goes the other way: readHeaderField and readRowField
 * turn text back into fields, and RfStatRead also supplies rewrite, so that a page can be written
 * again in its own format. The flags word ties both directions together, since it carries the
 * decimal separator, level unit, channel type and time formats. The record order, the column order
 * and the stream text layout appear once in the writers and once in the readers, so a change to
 * one side needs the same change to the other.
 */
#include "pages/rfstat.h"

#include "store/drive.h"
#include "store/fileops.h"
#include "store/kinds.h"
#include "base/levelunit.h"
#include "base/numutil.h"
#include "pages/statpage.h"
#include "pages/statpage_fields.h"
#include "pages/statpage_normalised_read.h"

#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Many functions below return the result of a shared StatPage function unchanged as an RFSTAT
// code, so the two sets must have equal numbers. The int casts allow constants of different
// enumerations to be compared.
static_assert(
    int(RFSTAT_ERR_ARGUMENT) == STATPAGE_ERR_ARGUMENT && int(RFSTAT_ERR_MEMORY) == STATPAGE_ERR_MEMORY &&
        int(RFSTAT_ERR_DELETE) == STATPAGE_ERR_DELETE && int(RFSTAT_ERR_FORMAT) == STATPAGE_ERR_FORMAT &&
        int(RFSTAT_ERR_WRITE) == STATPAGE_ERR_WRITE && int(RFSTAT_ERR_NOT_FOUND) == STATPAGE_ERR_NOT_FOUND &&
        int(RFSTAT_ERR_SETTING) == STATPAGE_ERR_SETTING && int(RFSTAT_ERR_VALUE) == STATPAGE_ERR_VALUE &&
        int(RFSTAT_ERR_SETUP) == STATPAGE_ERR_SETUP && int(RFSTAT_ERR_TIME) == STATPAGE_ERR_TIME &&
        int(RFSTAT_ERR_METADATA) == STATPAGE_ERR_METADATA &&
        int(RFSTAT_ERR_VERSION) == STATPAGE_ERR_VERSION &&
        int(RFSTAT_ERR_STORE_DRIVE) == STATPAGE_ERR_STORE_DRIVE &&
        int(RFSTAT_ERR_STORE_VOLUME) == STATPAGE_ERR_STORE_VOLUME &&
        int(RFSTAT_ERR_STORE_NOT_FOUND) == STATPAGE_ERR_STORE_NOT_FOUND,
    "the RF statistics codes are the statistics pages' codes");
// StatPageFormatOf picks the common fields out of an RF flags word by the STATPAGE positions,
// while kLayout gives the header reader the RFSTAT ones. Both must mean the same bits.
static_assert(int(RFSTAT_VERSION) == STATPAGE_VERSION &&
                  int(RFSTAT_LOAD_CAPACITY) == STATPAGE_LOAD_CAPACITY &&
                  int(RFSTAT_DECIMAL_SHIFT) == STATPAGE_DECIMAL_SHIFT &&
                  int(RFSTAT_DELIMITER_SHIFT) == STATPAGE_DELIMITER_SHIFT &&
                  int(RFSTAT_DATE_SHIFT) == STATPAGE_DATE_SHIFT &&
                  int(RFSTAT_TIME_SHIFT) == STATPAGE_TIME_SHIFT,
              "the RF statistics flags begin with the statistics pages' fields");

// Indexes into kLabels, so both lists must keep the same order. LABEL_MIN, LABEL_AVR and LABEL_MAX
// must stay next to each other because writeTitles reaches them as LABEL_MIN + i.
enum
{
    LABEL_PAGE,
    LABEL_CHANNEL,
    LABEL_SOURCE,
    LABEL_ATTENUATION,
    LABEL_BITS,
    LABEL_ERRORED,
    LABEL_MIN_AVR_MAX,
    LABEL_RF,
    LABEL_OPTICAL,
    LABEL_OFF,
    LABEL_AUTO,
    LABEL_CORRECTED,
    LABEL_UNCORRECTED,
    LABEL_BIT,
    LABEL_MIN,
    LABEL_AVR,
    LABEL_MAX,
    LABEL_COUNT
};

// The Russian bytes are CP1251. A hexadecimal escape takes in every hex digit that follows it, so
// a plain digit or a letter from a to f after an escape has to start a new string literal.
// TextIsPairWord compares page text with some of these pairs, so changing a wording also changes
// which pages readSource accepts.
const tTextPair kLabels[LABEL_COUNT] = {
    // Страница статистики РЧ
    {{"RF Statistics page",
      "\xD1\xF2\xF0\xE0\xED\xE8\xF6\xE0 \xF1\xF2\xE0\xF2\xE8\xF1\xF2\xE8\xEA\xE8 \xD0\xD7"}},
    // Имя/тип канала
    {{"Channel Name/Type", "\xC8\xEC\xFF/\xF2\xE8\xEF \xEA\xE0\xED\xE0\xEB\xE0"}},
    // Вход, Питание, Опорный уровень
    {{"Source, Power, Reference level", "\xC2\xF5\xEE\xE4, \xCF\xE8\xF2\xE0\xED\xE8\xE5, "
                                        "\xCE\xEF\xEE\xF0\xED\xFB\xE9 \xF3\xF0\xEE\xE2\xE5\xED\xFC"}},
    // Затухание отвода
    {{"Test point attenuation", "\xC7\xE0\xF2\xF3\xF5\xE0\xED\xE8\xE5 \xEE\xF2\xE2\xEE\xE4\xE0"}},
    // Бит всего/исправленных/неисправленных
    {{"Bit Total/Corrected/Uncorrected",
      "\xC1\xE8\xF2 \xE2\xF1\xE5\xE3\xEE/\xE8\xF1\xEF\xF0\xE0\xE2\xEB\xE5"
      "\xED\xED\xFB\xF5/\xED\xE5\xE8\xF1\xEF\xF0\xE0\xE2\xEB\xE5\xED\xED\xFB\xF5"}},
    {{"ES/SES/UAT", "ES/SES/UAT"}},
    // мин/сред/макс
    {{"min/avr/max", "\xEC\xE8\xED/\xF1\xF0\xE5\xE4/\xEC\xE0\xEA\xF1"}},
    // Радиочастотный
    {{"RF", "\xD0\xE0\xE4\xE8\xEE\xF7\xE0\xF1\xF2\xEE\xF2\xED\xFB\xE9"}},
    // Оптический
    {{"Optical", "\xCE\xEF\xF2\xE8\xF7\xE5\xF1\xEA\xE8\xE9"}},
    // выкл.
    {{"off", "\xE2\xFB\xEA\xEB."}},
    // Авто
    {{"Auto", "\xC0\xE2\xF2\xEE"}},
    // Исправлено
    {{"Corrected", "\xC8\xF1\xEF\xF0\xE0\xE2\xEB\xE5\xED\xEE"}},
    // Не исправлено
    {{"Uncorrected", "\xCD\xE5 \xE8\xF1\xEF\xF0\xE0\xE2\xEB\xE5\xED\xEE"}},
    // бит
    {{"bit", "\xE1\xE8\xF2"}},
    // мин.
    {{"min", "\xEC\xE8\xED."}},
    // сред.
    {{"avr", "\xF1\xF0\xE5\xE4."}},
    // макс.
    {{"max", "\xEC\xE0\xEA\xF1."}},
};

// Indexed by channel type. Each name has to stay free of spaces, because readChannel ends the type
// at the first one. It also compares the word with "DVB-T", "DVB-T2" and "DVB-S2", which are
// therefore the same in both languages.
const tTextPair kTypes[RFSTAT_TYPE_COUNT] = {
    // Аналоговый
    {{"Analog", "\xC0\xED\xE0\xEB\xEE\xE3\xEE\xE2\xFB\xE9"}},
    // Пилот
    {{"Pilot", "\xCF\xE8\xEB\xEE\xF2"}},
    {{"FM", "FM"}},
    // Цифровой
    {{"Digital", "\xD6\xE8\xF4\xF0\xEE\xE2\xEE\xE9"}},
    {{"DVB-C", "DVB-C"}},
    {{"J83B", "J83B"}},
    {{"J83C", "J83C"}},
    {{"DVB-T", "DVB-T"}},
    {{"DVB-T2", "DVB-T2"}},
    {{"DVB-S", "DVB-S"}},
    {{"DVB-S2", "DVB-S2"}},
};

// Volts of power indexes 1-5.
const int kVolts[RFSTAT_POWER_COUNT] = {0, 5, 12, 13, 18, 24};

const char *label(int index)
{
    return TextOfPair(&kLabels[index]);
}

// Relies on the type constants from RFSTAT_DVBC to RFSTAT_DVBS2 being contiguous; a new type
// placed between them counts as demodulated. The answer decides whether bit counts are written and
// which words name the quality and level columns.
bool isDemodulated(int type)
{
    return type >= RFSTAT_DVBC && type <= RFSTAT_DVBS2;
}

// Types outside this set get an empty ES/SES/UAT record and three empty row columns, whatever
// numbers the page holds.
bool hasErroredSeconds(int type)
{
    return type == RFSTAT_ANALOG || isDemodulated(type);
}

const char *snrWord(int type)
{
    return isDemodulated(type) ? "MER" : "SNR";
}

const char *levelWord(int type)
{
    return isDemodulated(type) ? "POW" : "LEV";
}

// One missing value is enough to make writeHeader leave the whole min/avr/max record empty, as a
// triple is written complete or not at all. Rows differ: writeRow decides for each value
// separately.
bool anyNone(const uint32_t values[3])
{
    return values[0] == RFSTAT_NONE32 || values[1] == RFSTAT_NONE32 || values[2] == RFSTAT_NONE32;
}

// Page fields that the readers take from the format flags.
struct Format
{
    // Handed to ParseNumber and LevelStepParse when page text is read.
    char decimal;
    // Level unit index. Three bits can hold 0 to 7; checkFlags narrows this to the known units for
    // a page being read, and RfStatWrite checks its argument before the unit enters the flags.
    int unit;
    int timeCode;
    int dateCode;
};

// The shift binds tighter than the &, so the unit field is first moved down to bit 0 and then cut
// to its three bits.
Format formatOf(uint32_t flags)
{
    const tStatPageFormat common = StatPageFormatOf(flags);
    return Format{common.decimal, int(flags >> RFSTAT_UNIT_SHIFT & 7), common.timeCode, common.dateCode};
}

// The fields are wider than their valid ranges: four bits allow types up to 15, while kTypes lists
// eleven names. Refusing the rest here keeps the type usable as an index and the unit usable for
// level conversion.
int checkFlags(uint32_t flags)
{
    return (flags >> RFSTAT_UNIT_SHIFT & 7) <= LEVEL_UNIT_DBM &&
                   (flags >> RFSTAT_TYPE_SHIFT & 15) < RFSTAT_TYPE_COUNT
               ? 1
               : 0;
}

// The values are positional, in the order of tPageLayout. The 5 matches the five spaces of
// PageHeaderFormat, so blanks beyond those remain part of the value. The 0 says that no extra data
// follows the flags, and the 2 stands for the title row and the unit row that writeTitles
// produces.
const tPageLayout kLayout = {RFSTAT_HEADER_RECORDS,
                             RFSTAT_VERSION,
                             RFSTAT_ERR_VERSION,
                             RFSTAT_ERR_SETUP,
                             5,
                             0,
                             RFSTAT_DECIMAL_SHIFT,
                             RFSTAT_DELIMITER_SHIFT,
                             PAGE_STAT_LINE_SIZE,
                             2,
                             checkFlags};

// --- Writing ---

struct Writer
{
    tPageRecordWriter records;
    // Borrowed from the caller for the length of one write.
    const tRfStatPage *page;
    // Derived from flags, so it has to be computed again whenever flags changes.
    Format format;
    uint32_t flags;
};

// Builds "source, power, reference", for instance "RF, 12 V, Auto" for source 0, power index 2 and
// an automatic reference. A source or power outside its table gives -1, as does a part that cannot
// be printed; writeHeader passes that on as the printed length together with RFSTAT_ERR_VALUE.
int sourceText(const tRfStatHeader &header, int unit, char *buffer, size_t size)
{
    if (header.source > 1 || header.power >= RFSTAT_POWER_COUNT)
        return -1;
    const char *source = label(header.source == 0 ? LABEL_RF : LABEL_OPTICAL);
    char power[PAGE_TEXT_SIZE];
    if (header.power == 0)
        PageCopy(power, sizeof power, label(LABEL_OFF));
    else if (TextPrintUnitN(power, sizeof power, TextPairAt(TEXT_VOLT), "%d", kVolts[header.power]) < 0)
        return -1;
    char reference[PAGE_TEXT_SIZE];
    if (header.referenceLevel == RFSTAT_REFERENCE_AUTO)
        PageCopy(reference, sizeof reference, label(LABEL_AUTO));
    else if (LevelStepFormat(header.referenceLevel, unit, reference) < 0)
        return -1;
    return PagePrint(buffer, size, "%s, %s, %s", source, power, reference);
}

// The values are tenths, so 605 becomes 60.5. A negative unit means plain decibels, used for SNR;
// any other unit converts from dBuV first. The caller has to rule out RFSTAT_NONE32 with anyNone,
// since it would be printed here as a number.
int tripleText(char *buffer, size_t size, const uint32_t values[3], int unit, const char *unitName)
{
    double shown[3];
    for (int i = 0; i < 3; ++i)
        shown[i] = unit < 0 ? values[i] / 10.0 : double(LevelFromDbuv(float(values[i] / 10.0), unit));
    return PagePrint(buffer, size, "%.1f / %.1f / %.1f %s", shown[0], shown[1], shown[2], unitName);
}

// Emits the records in the order in which readHeaderField numbers them. A value that does not
// apply is still written as an empty record, because leaving one out would shift the index of all
// that follow.
int writeHeader(void *context)
{
    Writer &w = *static_cast<Writer *>(context);
    const tRfStatHeader &h = w.page->header;
    const int type = h.channelType;
    char value[PAGE_TEXT_SIZE];
    char labelText[PAGE_TEXT_SIZE];
    int result;

    const tStatPageOpening opening = StatPageOpeningOf(label(LABEL_PAGE), h);
    const tStatPageFormat common = StatPageFormatOf(w.flags);
    if ((result = StatPageWriteOpening(&w.records, &opening, &common)) != 0)
        return result;

    // A type without a name ends the write here, after the opening records have already been
    // passed on.
    const char *typeText = RfStatTypeText(type);
    if (!typeText)
        return RFSTAT_ERR_VALUE;
    char stream[PAGE_TEXT_SIZE];
    RfStatStreamText(type, h.streamId, stream, sizeof stream);
    // With stream 3 of a DVB-T2 channel "CH1" this gives "CH1 / DVB-T2 (PLP = 3)". Without a
    // stream the value ends in a blank, which readChannel tolerates because it ends the type at a
    // space.
    int printed = PagePrint(value, sizeof value, "%s / %s %s", h.channelName, typeText, stream);
    if ((result = StatPagePutHeader(&w.records, label(LABEL_CHANNEL), value, printed, RFSTAT_ERR_VALUE)) != 0)
        return result;
    printed = sourceText(h, w.format.unit, value, sizeof value);
    if ((result = StatPagePutHeader(&w.records, label(LABEL_SOURCE), value, printed, RFSTAT_ERR_VALUE)) != 0)
        return result;
    // Attenuation is kept in tenths of a decibel: 200 is shown as 20.0.
    printed = TextPrintUnitN(value, sizeof value, TextPairAt(TEXT_DB), "%.1f", h.attenuation / 10.0);
    if ((result =
             StatPagePutHeader(&w.records, label(LABEL_ATTENUATION), value, printed, RFSTAT_ERR_VALUE)) != 0)
        return result;

    // The counts are written only if all three are known. An empty value is read back as three
    // RFSTAT_NONE64. Three significant digits are kept, so 1234567 is written as 1.23e+06 and read
    // back as 1230000.
    value[0] = '\0';
    printed = 0;
    if (isDemodulated(type) && h.bits[0] != RFSTAT_NONE64 && h.bits[1] != RFSTAT_NONE64 &&
        h.bits[2] != RFSTAT_NONE64)
        printed = PagePrint(value, sizeof value, "%.2e / %.2e / %.2e", double(h.bits[0]), double(h.bits[1]),
                            double(h.bits[2]));
    if ((result = StatPagePutHeader(&w.records, label(LABEL_BITS), value, printed, RFSTAT_ERR_VALUE)) != 0)
        return result;
    // printed is not reset here. A type without errored seconds is not demodulated either, so the
    // bit count step above has left it at 0, which fits the empty value.
    value[0] = '\0';
    if (hasErroredSeconds(type))
        printed = PagePrint(value, sizeof value, "%" PRIu32 " / %" PRIu32 " / %" PRIu32, h.errored[0],
                            h.errored[1], h.errored[2]);
    if ((result = StatPagePutHeader(&w.records, label(LABEL_ERRORED), value, printed, RFSTAT_ERR_VALUE)) != 0)
        return result;

    value[0] = '\0';
    // The unit of -1 keeps SNR out of the level conversion that the next record needs.
    printed = anyNone(h.snr) ? 0 : tripleText(value, sizeof value, h.snr, -1, TextAt(TEXT_DB));
    PagePrint(labelText, sizeof labelText, "%s %s", snrWord(type), label(LABEL_MIN_AVR_MAX));
    if ((result = StatPagePutHeader(&w.records, labelText, value, printed, RFSTAT_ERR_VALUE)) != 0)
        return result;
    value[0] = '\0';
    printed = anyNone(h.level)
                  ? 0
                  : tripleText(value, sizeof value, h.level, w.format.unit, LevelUnitName(w.format.unit));
    PagePrint(labelText, sizeof labelText, "%s %s", levelWord(type), label(LABEL_MIN_AVR_MAX));
    if ((result = StatPagePutHeader(&w.records, labelText, value, printed, RFSTAT_ERR_VALUE)) != 0)
        return result;

    // The flags carry the channel type and option, which RfStatReadHeader takes from them and not
    // from the text records.
    return StatPageWriteClosing(&w.records, w.flags);
}

// Writes two rows of twelve fields, names and then units, matching the two title rows that kLayout
// tells the reader to skip. The columns are time, two bit counts, three errored second counts,
// three levels and three SNR values; writeRow and readRowField use the same positions.
int writeTitles(void *context)
{
    Writer &w = *static_cast<Writer *>(context);
    const int type = w.page->header.channelType;
    char titles[12][PAGE_TEXT_SIZE] = {};
    PageCopy(titles[0], PAGE_TEXT_SIZE, TextOfPair(&PageLabelTime));
    PageCopy(titles[1], PAGE_TEXT_SIZE, label(LABEL_CORRECTED));
    PageCopy(titles[2], PAGE_TEXT_SIZE, label(LABEL_UNCORRECTED));
    PageCopy(titles[3], PAGE_TEXT_SIZE, "ES");
    PageCopy(titles[4], PAGE_TEXT_SIZE, "SES");
    PageCopy(titles[5], PAGE_TEXT_SIZE, "UAT");
    for (int i = 0; i < 3; ++i) {
        PagePrint(titles[6 + i], PAGE_TEXT_SIZE, "%s %s", levelWord(type), label(LABEL_MIN + i));
        PagePrint(titles[9 + i], PAGE_TEXT_SIZE, "%s %s", snrWord(type), label(LABEL_MIN + i));
    }
    int result = 0;
    // The last argument is 1 at index 11, which ends the record and sends it to the sink. The
    // first failure stops this loop and also keeps the unit row from starting.
    for (int i = 0; i < 12 && result == 0; ++i)
        result = PageRecordWriterPut(&w.records, titles[i], i == 11);
    const char *units[12] = {"",
                             label(LABEL_BIT),
                             label(LABEL_BIT),
                             "",
                             "",
                             "",
                             LevelUnitName(w.format.unit),
                             LevelUnitName(w.format.unit),
                             LevelUnitName(w.format.unit),
                             TextAt(TEXT_DB),
                             TextAt(TEXT_DB),
                             TextAt(TEXT_DB)};
    for (int i = 0; i < 12 && result == 0; ++i)
        result = PageRecordWriterPut(&w.records, units[i], i == 11);
    return result;
}

// Every row has twelve fields. The array starts out empty, so a column that is skipped, because
// the type does not use it or the value is none, still takes its place as an empty field.
int writeRow(void *context, uint32_t index)
{
    Writer &w = *static_cast<Writer *>(context);
    const tRfStatRecord &r = w.page->records[index];
    const int type = w.page->header.channelType;
    char fields[12][PAGE_TEXT_SIZE] = {};
    // A time that cannot be converted fails the write, since the reader needs a time in each row.
    if (!PageTimeText(r.time, w.format.timeCode, w.format.dateCode, fields[0], PAGE_TEXT_SIZE))
        return RFSTAT_ERR_TIME;
    const uint64_t bits[2] = {r.corrected, r.uncorrected};
    for (int i = 0; i < 2; ++i) {
        if (isDemodulated(type) && bits[i] != RFSTAT_NONE64 &&
            PagePrint(fields[1 + i], PAGE_TEXT_SIZE, "%.2e", double(bits[i])) < 0)
            return RFSTAT_ERR_VALUE;
    }
    for (int i = 0; i < 3; ++i) {
        if (hasErroredSeconds(type) && PagePrint(fields[3 + i], PAGE_TEXT_SIZE, "%" PRIu32, r.errored[i]) < 0)
            return RFSTAT_ERR_VALUE;
        // Levels are stored as tenths of dBuV and converted to the page's unit on the way out;
        // readRowField undoes this with LevelToDbuv.
        if (r.level[i] != RFSTAT_NONE32 &&
            PagePrint(fields[6 + i], PAGE_TEXT_SIZE, "%.1f",
                      double(LevelFromDbuv(float(r.level[i] / 10.0), w.format.unit))) < 0)
            return RFSTAT_ERR_VALUE;
        // SNR is plain decibels in tenths, so 385 gives 38.5. The column stays empty for
        // RFSTAT_DIGITAL.
        if (r.snr[i] != RFSTAT_NONE32 && type != RFSTAT_DIGITAL &&
            PagePrint(fields[9 + i], PAGE_TEXT_SIZE, "%.1f", r.snr[i] / 10.0) < 0)
            return RFSTAT_ERR_VALUE;
    }
    int result = 0;
    for (int i = 0; i < 12 && result == 0; ++i)
        result = PageRecordWriterPut(&w.records, fields[i], i == 11);
    return result;
}

// --- Reading ---

struct HeaderReader
{
    // Points at the caller's header, which is filled in record by record as the lines arrive.
    tRfStatHeader *header;
};

// Fails only when the text does not have exactly three parts. A part that is no number is left in
// numbers for the caller to judge: the bit counts refuse the header for it, while tenthsOf turns
// it into none. The parts array is working space that the caller provides.
int parseNumbers(char *text, char decimal, char parts[3][PAGE_TEXT_SIZE], long double numbers[3])
{
    if (!PageSplit(text, '/', parts, 3))
        return 0;
    for (int i = 0; i < 3; ++i)
        numbers[i] = ParseNumber(parts[i], decimal);
    return 1;
}

// Tenths of each number (levels converted from the unit to dBuV first); a part that is no number
// is none.
void tenthsOf(const long double numbers[3], int unit, uint32_t out[3])
{
    for (int i = 0; i < 3; ++i) {
        long double number = numbers[i];
        // A value that is not a number skips the conversion and goes on to PageScale, which
        // refuses it.
        if (unit >= 0 && !std::isnan(number))
            number = LevelToDbuv(float(number), unit);
        uint64_t value = 0;
        // The limit is one below RFSTAT_NONE32, so a real value can never be mistaken for the none
        // marker. 60.5 becomes 605; a result below zero or above the limit becomes none.
        out[i] = PageScale(number, 10.0L, RFSTAT_NONE32 - 1, &value) ? uint32_t(value) : RFSTAT_NONE32;
    }
}

// Splits "name / type (stream)". The type word only decides how the stream part is read; the
// channel type itself comes from the flags. The header is changed at the end, so a refused value
// leaves it as it was.
int readChannel(const char *value, tRfStatHeader &h)
{
    const char *slash = std::strchr(value, '/');
    if (!slash || slash == value)
        return 1;
    size_t nameLength = size_t(slash - value);
    // Takes off the single blank that the writer puts before the slash; further blanks at the end
    // belong to the name.
    if (value[nameLength - 1] == ' ')
        --nameLength;
    char name[PAGE_TEXT_SIZE];
    std::memcpy(name, value, nameLength);
    name[nameLength] = '\0';

    const char *rest = slash + 1;
    while (*rest == ' ')
        ++rest;
    const size_t typeLength = std::strcspn(rest, " ");
    if (typeLength == 0 || typeLength >= PAGE_TEXT_SIZE)
        return 1;
    char type[PAGE_TEXT_SIZE];
    std::memcpy(type, rest, typeLength);
    type[typeLength] = '\0';

    uint16_t streamId = RFSTAT_STREAM_NONE;
    const char *open = std::strchr(rest + typeLength, '(');
    const char *close = open ? std::strchr(open + 1, ')') : nullptr;
    // Missing or empty parentheses are no error: the stream id then stays RFSTAT_STREAM_NONE.
    if (open && close && close > open + 1) {
        char stream[PAGE_TEXT_SIZE];
        const size_t length = size_t(close - open - 1);
        std::memcpy(stream, open + 1, length);
        stream[length] = '\0';
        // HP is 0 and LP is 1, as RfStatStreamText writes them. Any other word gives no stream and
        // does not refuse the page.
        if (std::strcmp(type, "DVB-T") == 0) {
            streamId = std::strcmp(stream, "LP") == 0   ? 1
                       : std::strcmp(stream, "HP") == 0 ? 0
                                                        : RFSTAT_STREAM_NONE;
        } else if (std::strcmp(type, "DVB-T2") == 0 || std::strcmp(type, "DVB-S2") == 0) {
            // The number starts at offset 6, because "PLP = " and "ISI = " both have six
            // characters. "PLP = 3" is seven long, the shortest text accepted, and its tail "3" is
            // parsed.
            uint64_t number = 0;
            if (length < 7 || !PageParseUnsigned(stream + 6, RFSTAT_STREAM_NONE, &number))
                return 1;
            streamId = uint16_t(number);
        }
    }
    PageCopy(h.channelName, sizeof h.channelName, name);
    h.streamId = streamId;
    return 0;
}

// Only the first two commas separate parts, because a reference level with ',' as its decimal
// separator contains one of its own. All three parts are checked before the header is changed.
int readSource(const char *value, const Format &format, tRfStatHeader &h)
{
    // "source, power, reference": the reference text is the rest after the second comma.
    const char *first = std::strchr(value, ',');
    const char *second = first ? std::strchr(first + 1, ',') : nullptr;
    if (!first || !second || first == value)
        return 1;
    char parts[2][PAGE_TEXT_SIZE];
    char text[PAGE_TEXT_SIZE];
    PageCopy(text, sizeof text, value);
    // Cuts the copy at the second comma, so that PageSplit sees exactly the source and the power.
    text[second - value] = '\0';
    if (!PageSplit(text, ',', parts, 2))
        return 1;
    char reference[PAGE_TEXT_SIZE];
    const char *rest = second + 1;
    while (*rest == ' ')
        ++rest;
    PageCopy(reference, sizeof reference, rest);

    int source = -1;
    if (TextIsPairWord(parts[0], &kLabels[LABEL_RF]))
        source = 0;
    else if (TextIsPairWord(parts[0], &kLabels[LABEL_OPTICAL]))
        source = 1;
    int power = -1;
    // The off word gives index 0. Otherwise "12 V" loses its unit, and 12 is looked up in kVolts,
    // giving index 2. The search starts at 1, so "0 V" does not count as off, and a voltage
    // outside the table leaves -1, which refuses the page.
    if (TextIsPairWord(parts[1], &kLabels[LABEL_OFF])) {
        power = 0;
    } else if (PageCutUnit(parts[1], "V")) {
        uint64_t volts = 0;
        for (int i = 1; i < RFSTAT_POWER_COUNT && PageParseUnsigned(parts[1], 99, &volts); ++i) {
            if (volts == uint64_t(kVolts[i]))
                power = i;
        }
    }
    int level = RFSTAT_REFERENCE_AUTO;
    if (!TextIsPairWord(reference, &kLabels[LABEL_AUTO])) {
        // LevelStepParse answers -1 for a text it cannot read.
        level = LevelStepParse(reference, format.unit, format.decimal);
        if (level == -1)
            return 1;
    }
    if (source < 0 || power < 0)
        return 1;
    h.source = uint16_t(source);
    h.power = uint16_t(power);
    h.referenceLevel = level;
    return 0;
}

// Handles one header record by its position, since the label is not passed in. A return of 1
// refuses the page.
int readHeaderField(void *context, int index, const char *value, uint32_t flags)
{
    tRfStatHeader &h = *static_cast<HeaderReader *>(context)->header;
    const Format format = formatOf(flags);
    if (!value)
        value = "";
    // Records 0 to 6 must have a value. From 7 on an empty value is legal, as writeHeader leaves
    // those empty when the measurement does not apply.
    if (index <= 6 && !value[0])
        return 1;
    if (index < STATPAGE_OPENING_RECORDS)
        return StatPageReadOpening(h, index, value, flags);
    // A copy is needed because PageCutUnit and PageCutDecibels shorten the text in place.
    char text[PAGE_TEXT_SIZE];
    PageCopy(text, sizeof text, value);
    char parts[3][PAGE_TEXT_SIZE];
    long double numbers[3];
    switch (index) {
    case 4:
        return readChannel(value, h);
    case 5:
        return readSource(value, format, h);
    case 6: {
        uint64_t tenths = 0;
        // Both the unit and a readable number are required: "20.0 dB" becomes 200 tenths.
        if (!PageCutUnit(text, TextAt(TEXT_DB)) ||
            !PageScale(ParseNumber(text, format.decimal), 10.0L, UINT32_MAX, &tenths))
            return 1;
        h.attenuation = uint32_t(tenths);
        return 0;
    }
    case 7:
        if (!text[0]) {
            h.bits[0] = h.bits[1] = h.bits[2] = RFSTAT_NONE64;
            return 0;
        }
        if (!parseNumbers(text, 0, parts, numbers))
            return 1;
        // Unlike the level and SNR triples, a single count that is unreadable or out of range
        // refuses the header.
        for (int i = 0; i < 3; ++i) {
            uint64_t count = 0;
            if (!PageScale(numbers[i], 1.0L, RFSTAT_NONE64 - 1, &count))
                return 1;
            h.bits[i] = count;
        }
        return 0;
    case 8:
        if (!text[0])
            return 0;
        if (!PageSplit(text, '/', parts, 3))
            return 1;
        for (int i = 0; i < 3; ++i) {
            uint64_t count = 0;
            if (!PageParseUnsigned(parts[i], UINT32_MAX, &count))
                return 1;
            h.errored[i] = uint32_t(count);
        }
        return 0;
    case 9:
    case 10: {
        // SNR comes before level in the header records, the reverse of their order in the table
        // columns.
        uint32_t *target = index == 9 ? h.snr : h.level;
        if (!text[0]) {
            target[0] = target[1] = target[2] = RFSTAT_NONE32;
            return 0;
        }
        if (!PageCutDecibels(text) || !parseNumbers(text, format.decimal, parts, numbers))
            return 1;
        tenthsOf(numbers, index == 9 ? -1 : format.unit, target);
        return 0;
    }
    default:
        return 1;
    }
}

// Stores one column in the record being built. Only the time can refuse the row; an unreadable
// count, level or SNR becomes none, and an unreadable errored second count becomes 0. That lets
// the empty columns of types that do not use them pass. Columns after index 11 are ignored.
int readRowField(void *context, int index, const char *text, size_t length, uint32_t flags)
{
    // The context must be the table reader's state for this page type, not the HeaderReader that
    // the header callback receives.
    tRfStatRecord &r = static_cast<tStatPageTable<tRfStatPage> *>(context)->record;
    const Format format = formatOf(flags);
    uint64_t value = 0;
    if (index == 0)
        return StatPageReadRowTime(text, length, flags, &r.time);
    if (index <= 2) {
        uint64_t &bits = index == 1 ? r.corrected : r.uncorrected;
        bits = PageScale(ParseNumber(text, format.decimal), 1.0L, RFSTAT_NONE64 - 1, &value) ? value
                                                                                             : RFSTAT_NONE64;
    } else if (index <= 5) {
        r.errored[index - 3] = PageParseUnsigned(text, UINT32_MAX, &value) ? uint32_t(value) : 0;
    } else if (index <= 11) {
        // Columns 6 to 8 are levels and 9 to 11 SNR, so index 7 goes to level[1] and index 10 to
        // snr[1].
        const bool level = index <= 8;
        long double number = ParseNumber(text, format.decimal);
        if (level && !std::isnan(number))
            number = LevelToDbuv(float(number), format.unit);
        uint32_t &target = level ? r.level[index - 6] : r.snr[index - 9];
        target = PageScale(number, 10.0L, RFSTAT_NONE32 - 1, &value) ? uint32_t(value) : RFSTAT_NONE32;
    }
    return 0;
}

} // namespace

// The reference level starts as automatic. Returns null when the page could not be created.
tRfStatPage *RfStatCreate(uint32_t capacity, int *code)
{
    tRfStatPage *page = StatPageCreateNamed<tRfStatPage>(capacity, code, "new log");
    if (page)
        page->header.referenceLevel = RFSTAT_REFERENCE_AUTO;
    return page;
}

int RfStatFree(tRfStatPage *page)
{
    return StatPageFree(page);
}

// Checks everything before the assignment, so a refused header leaves the page unchanged. The
// header is copied whole, and the channel name must not be empty.
int RfStatSetHeader(tRfStatPage *page, const tRfStatHeader *header)
{
    if (!page || !header)
        return RFSTAT_ERR_ARGUMENT;
    const tRfStatHeader &h = *header;
    if (h.channelType >= RFSTAT_TYPE_COUNT || h.source > 1 || h.power > 6)
        return RFSTAT_ERR_ARGUMENT;
    // A DVB-T stream is 0, 1 or none, and a DVB-T2 stream must lie in 0 to 255. Stream ids of
    // other types are not checked.
    if (h.channelType == RFSTAT_DVBT && h.streamId > 1 && h.streamId != RFSTAT_STREAM_NONE)
        return RFSTAT_ERR_ARGUMENT;
    if (h.channelType == RFSTAT_DVBT2 && h.streamId > 255)
        return RFSTAT_ERR_ARGUMENT;
    if (!StatPageHasTexts(h) || !h.channelName[0])
        return RFSTAT_ERR_ARGUMENT;
    page->header = h;
    // Texts held in the header are kept terminated whatever the caller left in them.
    StatPageTerminateTexts(page->header);
    page->header.channelName[RFSTAT_CHANNEL_NAME_SIZE - 1] = '\0';
    // Keeps the flags in step with the new header. The old type and option bits have to be cleared
    // first, or the OR would mix both types. The unit and the other format bits are left alone.
    page->formatFlags &= ~(uint32_t(15) << RFSTAT_TYPE_SHIFT | uint32_t(1) << RFSTAT_OPTION_SHIFT);
    page->formatFlags |= uint32_t(h.channelType) << RFSTAT_TYPE_SHIFT | uint32_t(h.option & 1)
                                                                            << RFSTAT_OPTION_SHIFT;
    return RFSTAT_OK;
}

int RfStatGetHeader(const tRfStatPage *page, tRfStatHeader *header)
{
    return StatPageGetHeader(page, header);
}

int RfStatAddRecord(tRfStatPage *page, const tRfStatRecord *record)
{
    return StatPageAddRecord(page, record);
}

uint32_t RfStatRecordCount(const tRfStatPage *page)
{
    return StatPageRecordCount(page);
}

int RfStatGetRecord(const tRfStatPage *page, uint32_t index, tRfStatRecord *record)
{
    return StatPageGetRecord(page, index, record);
}

// Null for a type outside the table, so callers must test the result before printing it.
const char *RfStatTypeText(int type)
{
    return type >= 0 && type < RFSTAT_TYPE_COUNT ? TextOfPair(&kTypes[type]) : nullptr;
}

// Leaves an empty text for a type without streams or an id that is none or negative. readChannel
// depends on these exact layouts, including the six characters before the number.
void RfStatStreamText(int type, int streamId, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    buffer[0] = '\0';
    if (streamId < 0 || streamId >= RFSTAT_STREAM_NONE)
        return;
    if (type == RFSTAT_DVBT && streamId <= 1)
        PagePrint(buffer, size, "(%s)", streamId == 0 ? "HP" : "LP");
    else if (type == RFSTAT_DVBT2)
        PagePrint(buffer, size, "(PLP = %d)", streamId);
    else if (type == RFSTAT_DVBS2)
        PagePrint(buffer, size, "(ISI = %d)", streamId);
}

namespace {

// Writes the page with the format fields of flags (version, decimal, delimiter, date and time).
int writeWithFlags(const tRfStatPage *page, uint32_t flags, int levelUnit, const tPageSink *sink)
{
    Writer w{};
    w.flags = flags;
    w.page = page;
    // The fields are joined by OR, so flags must arrive with the unit, type and option bits clear.
    // The masks stop a large type or option from spilling into neighbouring fields.
    w.flags |= uint32_t(levelUnit) << RFSTAT_UNIT_SHIFT |
               uint32_t(page->header.channelType & 15) << RFSTAT_TYPE_SHIFT |
               uint32_t(page->header.option & 1) << RFSTAT_OPTION_SHIFT;
    // Has to follow the line above, since the level unit is taken from the completed flags.
    w.format = formatOf(w.flags);

    // A page without a record array is written with no rows, whatever its count says.
    const tStatPageBody body = {writeHeader, writeTitles, writeRow, page->records ? page->count : 0};
    return StatPageWrite(&w.records, sink, w.flags, &body, &w);
}

// Writes the page again with the format fields of flags and the level unit its own flags name.
int rewrite(const tRfStatPage *page, uint32_t flags, const tPageSink *sink)
{
    // Taking the unit from the page itself makes the second text use the same level steps as the
    // first, where another unit would round the levels differently.
    return writeWithFlags(page, flags, int(page->formatFlags >> RFSTAT_UNIT_SHIFT & 7), sink);
}

} // namespace

// The unit is checked because it goes into a three-bit field unmasked. If the device flags are not
// available, the call ends before anything reaches the sink.
int RfStatWrite(const tRfStatPage *page, int levelUnit, const tPageSink *sink)
{
    if (!page || !sink || levelUnit < LEVEL_UNIT_DBUV || levelUnit > LEVEL_UNIT_DBM)
        return RFSTAT_ERR_ARGUMENT;
    uint32_t flags = 0;
    if (!StatPageDeviceFlags(&flags))
        return RFSTAT_ERR_SETTING;
    return writeWithFlags(page, flags, levelUnit, sink);
}

// Fills the header directly while reading, so after a failure it may hold some of the new values.
// *flags is set only on success, and flags may be null.
int RfStatReadHeader(const tPageSource *source, tRfStatHeader *header, uint32_t *flags)
{
    if (!source || !header)
        return RFSTAT_ERR_ARGUMENT;
    HeaderReader reader{header};
    uint32_t pageFlags = 0;
    const int result = PageReadHeader(source, &kLayout, readHeaderField, &reader, nullptr, 0, &pageFlags);
    if (result != PAGE_OK)
        return result;
    // Done after the text records, which never set these two fields; the type word in the channel
    // record is not used for them.
    header->channelType = uint16_t(pageFlags >> RFSTAT_TYPE_SHIFT & 15);
    header->option = uint16_t(pageFlags >> RFSTAT_OPTION_SHIFT & 1);
    if (flags)
        *flags = pageFlags;
    return RFSTAT_OK;
}

tRfStatPage *RfStatRead(const tPageSource *source, int *code)
{
    // What the file holds beyond what the writer writes (bit counts past three digits, values of
    // the other types' columns, a triple with one value missing, levels between the steps of the
    // file's unit) is dropped.
    return StatPageReadNormalised(source, code, RfStatCreate, RfStatReadHeader, &kLayout, readRowField,
                                  rewrite);
}

// The page and unit are checked here, before the store is involved; the page must also be known to
// exist because its textFlags are read below.
int RfStatSave(const tRfStatPage *page, tFmDrive *drive, int levelUnit, uint32_t *id)
{
    if (!page || !id || levelUnit < LEVEL_UNIT_DBUV || levelUnit > LEVEL_UNIT_DBM)
        return RFSTAT_ERR_ARGUMENT;
    struct Saving
    {
        const tRfStatPage *page;
        int levelUnit;
    } saving{page, levelUnit};
    // The lambda captures nothing, so the page and the unit travel through the context pointer to
    // saving, which lives on this stack frame.
    const tStatPageWriter write = [](void *context, const tPageSink *sink) {
        const Saving &save = *static_cast<Saving *>(context);
        return RfStatWrite(save.page, save.levelUnit, sink);
    };
    return StatPageSaveFile(drive, FM_KIND_RFSTAT, page->textFlags, id, write, &saving);
}

// Hands RfStatRead to the shared loader, so a stored page goes through the same normalising read
// as one held in memory.
tRfStatPage *RfStatLoad(tFmDrive *drive, uint32_t id, int *code)
{
    return StatPageLoad(drive, FM_KIND_RFSTAT, id, code, RfStatRead);
}

int RfStatLoadHeader(tFmDrive *drive, uint32_t id, tRfStatHeader *header)
{
    return StatPageLoadHeader(drive, FM_KIND_RFSTAT, id, header, RfStatReadHeader);
}

// Translates the store's result into this module's codes through RfStatDeleteResult.
int RfStatDelete(tFmDrive *drive, uint32_t id)
{
    return RfStatDeleteResult(FmDeleteFile(drive, id));
}

uint32_t *RfStatListFiles(tFmDrive *drive, uint32_t *buffer, int *count)
{
    return FmListKindAlloc(drive, FM_KIND_RFSTAT, buffer, count);
}

void RfStatFreeList(uint32_t *list)
{
    FmFreeList(list);
}

int RfStatDeleteResult(int storeResult)
{
    return StatPageDeleteResult(storeResult);
}
