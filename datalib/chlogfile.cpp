// The channel-log page as the analyser's CSV page: eleven header records ending with the Metadata
// record (flags and the 45 limit bytes), three column-title rows and one row per page row; and the
// TVLOG files of the store.
#include "chlog.h"

#include "chtemplate.h"
#include "fileops.h"
#include "filestore.h"
#include "levelunit.h"
#include "numutil.h"
#include "tvstd.h"
#include "ztime.h"

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Indexes into kLabels, so both lists must keep the same order. LABEL_FAST, LABEL_NORMAL and
// LABEL_PRECISE must also stay adjacent, because the speed is written and read as LABEL_FAST plus
// 0-2.
enum
{
    LABEL_PAGE,
    LABEL_MEASURED,
    LABEL_STATE,
    LABEL_SOURCE,
    LABEL_ATTENUATION,
    LABEL_SPEED,
    LABEL_TEMPLATE,
    LABEL_CHPLAN,
    LABEL_LMPLAN,
    LABEL_NOT_MEASURED,
    LABEL_PASSED,
    LABEL_FAILED,
    LABEL_RF,
    LABEL_OPTICAL,
    LABEL_OFF,
    LABEL_AUTO,
    LABEL_FAST,
    LABEL_NORMAL,
    LABEL_PRECISE,
    LABEL_META,
    LABEL_ERR,
    LABEL_CH,
    LABEL_NAME,
    LABEL_FREQUENCY,
    LABEL_TYPE,
    LABEL_LEVEL,
    LABEL_VA1,
    LABEL_VA2,
    LABEL_SNR,
    LABEL_NO_LOCK,
    LABEL_COUNT
};

// These texts are file content as well as titles: the reader compares the source, power,
// reference, speed and no-lock words with the same pairs. Changing one of those words changes
// which files can be read back.
const tTextPair kLabels[LABEL_COUNT] = {
    // Страница записной книжки каналов
    {{"Channel data logger page", "\xD1\xF2\xF0\xE0\xED\xE8\xF6\xE0 \xE7\xE0\xEF\xE8\xF1\xED\xEE\xE9 "
                                  "\xEA\xED\xE8\xE6\xEA\xE8 \xEA\xE0\xED\xE0\xEB\xEE\xE2"}},
    // Измерена
    {{"Measured at", "\xC8\xE7\xEC\xE5\xF0\xE5\xED\xE0"}},
    // Результат проверки
    {{"State", "\xD0\xE5\xE7\xF3\xEB\xFC\xF2\xE0\xF2 \xEF\xF0\xEE\xE2\xE5\xF0\xEA\xE8"}},
    // Вход, Питание, Опорный уровень
    {{"Source, Power, Reference level", "\xC2\xF5\xEE\xE4, \xCF\xE8\xF2\xE0\xED\xE8\xE5, "
                                        "\xCE\xEF\xEE\xF0\xED\xFB\xE9 \xF3\xF0\xEE\xE2\xE5\xED\xFC"}},
    // Затухание отвода
    {{"Test point attenuation", "\xC7\xE0\xF2\xF3\xF5\xE0\xED\xE8\xE5 \xEE\xF2\xE2\xEE\xE4\xE0"}},
    // Скорость/Точность
    {{"Speed/Precision", "\xD1\xEA\xEE\xF0\xEE\xF1\xF2\xFC/\xD2\xEE\xF7\xED\xEE\xF1\xF2\xFC"}},
    // ТВ система
    {{"Channel template", "\xD2\xC2 \xF1\xE8\xF1\xF2\xE5\xEC\xE0"}},
    // Канальный план
    {{"Channel plan", "\xCA\xE0\xED\xE0\xEB\xFC\xED\xFB\xE9 \xEF\xEB\xE0\xED"}},
    // Лимит план
    {{"Limit plan", "\xCB\xE8\xEC\xE8\xF2 \xEF\xEB\xE0\xED"}},
    // не измерена
    {{"not measured", "\xED\xE5 \xE8\xE7\xEC\xE5\xF0\xE5\xED\xE0"}},
    // без ошибок
    {{"errors not found", "\xE1\xE5\xE7 \xEE\xF8\xE8\xE1\xEE\xEA"}},
    // с ошибками
    {{"errors found", "\xF1 \xEE\xF8\xE8\xE1\xEA\xE0\xEC\xE8"}},
    // Радиочастотный
    {{"RF", "\xD0\xE0\xE4\xE8\xEE\xF7\xE0\xF1\xF2\xEE\xF2\xED\xFB\xE9"}},
    // Оптический
    {{"Optical", "\xCE\xEF\xF2\xE8\xF7\xE5\xF1\xEA\xE8\xE9"}},
    // выкл.
    {{"off", "\xE2\xFB\xEA\xEB."}},
    // Авто
    {{"Auto", "\xC0\xE2\xF2\xEE"}},
    // быстро
    {{"fast", "\xE1\xFB\xF1\xF2\xF0\xEE"}},
    // норма
    {{"normal", "\xED\xEE\xF0\xEC\xE0"}},
    // точно
    {{"precise", "\xF2\xEE\xF7\xED\xEE"}},
    // Мета
    {{"Meta", "\xCC\xE5\xF2\xE0"}},
    // Ош
    {{"Err", "\xCE\xF8"}},
    // Канал
    {{"Ch", "\xCA\xE0\xED\xE0\xEB"}},
    // Имя
    {{"Name", "\xC8\xEC\xFF"}},
    // Частота
    {{"Frequency", "\xD7\xE0\xF1\xF2\xEE\xF2\xE0"}},
    // Тип
    {{"Type", "\xD2\xE8\xEF"}},
    // Уровень
    {{"Level", "\xD3\xF0\xEE\xE2\xE5\xED\xFC"}},
    // В/А 1
    {{"V/A 1", "\xC2/\xC0 1"}},
    // В/А 2
    {{"V/A 2", "\xC2/\xC0 2"}},
    // С/Ш
    {{"SNR", "\xD1/\xD8"}},
    // несинхр.
    {{"no lock", "\xED\xE5\xF1\xE8\xED\xF5\xF0."}},
};

// Indexed by the channel type, so the order must follow the type codes. The reader skips this
// column and takes the type from the channel word.
const tTextPair kTypes[CH_TYPE_COUNT] = {
    // Аналог
    {{"Analogue", "\xC0\xED\xE0\xEB\xEE\xE3"}},
    // Пилот
    {{"Pilot", "\xCF\xE8\xEB\xEE\xF2"}},
    {{"FM", "FM"}},
    // Цифр
    {{"Digital", "\xD6\xE8\xF4\xF0"}},
    {{"DVB-C", "DVB-C"}},
    {{"J83B", "J83B"}},
    {{"J83C", "J83C"}},
    {{"DVB-T", "DVB-T"}},
    {{"DVB-T2", "DVB-T2"}},
};

// The position is the modulation code: writeRow prints the name for a code, and readRowField
// searches the names to get the code back. kModulationCount must follow the length of this list.
const char *const kModulations[] = {"QPSK", "QAM16", "QAM32", "QAM64", "QAM128", "QAM256"};
constexpr int kModulationCount = 6;

// Volts of power indexes 1-4.
const int kVolts[5] = {0, 5, 12, 18, 24};

constexpr int kColumns = 16;
constexpr uint32_t kCreateFlags = 18;
constexpr uint32_t kReadFlags = 496;
// Marks a row that holds another stream of the previous row's channel. Other channel types use bit
// 6 for their own fields, so it may be tested only after the type is known to be terrestrial.
constexpr uint32_t kFurtherStream = 1u << 6;

const char *label(int index)
{
    return TextOfPair(&kLabels[index]);
}

// Relies on the J83 type codes being consecutive from A to C.
bool isJ83(int type)
{
    return type >= CH_TYPE_J83A && type <= CH_TYPE_J83C;
}

bool isTerrestrial(int type)
{
    return type == CH_TYPE_DVBT || type == CH_TYPE_DVBT2;
}

// Page fields that the readers and writers take from the format flags.
struct Format
{
    char decimal;
    int unit;
    int timeCode;
    int dateCode;
};

// Unpacks the fields that ChLogWrite packs: three bits each for unit and time, four for the date.
// Since the formats travel in the file's flags, a page is parsed with the settings it was written
// with and not with the device's present ones.
Format formatOf(uint32_t flags)
{
    Format format;
    format.decimal = PageDecimalOf(flags, CHLOG_DECIMAL_SHIFT);
    format.unit = int(flags >> CHLOG_UNIT_SHIFT & 7);
    format.timeCode = int(flags >> CHLOG_TIME_SHIFT & 7);
    format.dateCode = int(flags >> CHLOG_DATE_SHIFT & 15);
    return format;
}

// Shared by readHeader and the table pass in ChLogRead, so both parts of a page are read under the
// same rules. The values are positional and must follow the field order of tPageLayout.
const tPageLayout kLayout = {CHLOG_HEADER_RECORDS,
                             CHLOG_VERSION,
                             CHLOG_ERR_VERSION,
                             CHLOG_ERR_SETUP,
                             0,
                             1,
                             CHLOG_DECIMAL_SHIFT,
                             CHLOG_DELIMITER_SHIFT,
                             PAGE_LOG_LINE_SIZE,
                             3,
                             nullptr};

// The module's code for a store failure to create, open or delete a file.
int storeCode(int result)
{
    // Volume and unsupported failures share one code. A result without a case of its own counts as
    // a write error, even when the call was an open.
    switch (result) {
    case FM_ERR_DRIVE:
        return CHLOG_ERR_STORE_DRIVE;
    case FM_ERR_VOLUME:
    case FM_ERR_UNSUPPORTED:
        return CHLOG_ERR_STORE_VOLUME;
    case FM_ERR_NOT_FOUND:
        return CHLOG_ERR_STORE_NOT_FOUND;
    default:
        return CHLOG_ERR_WRITE;
    }
}

// --- Writing ---

struct Writer
{
    // One writing run: the record writer with its sink, the page, and the formats unpacked from
    // the very flags that go into the Metadata record.
    tPageRecordWriter records;
    const tChLogPage *page;
    Format format;
    uint32_t flags;
};

// Results from the record writer pass through unchanged, except that a failed format becomes this
// module's setup error.
int putHeader(Writer &w, const char *labelText, const char *value)
{
    const int result = PageRecordWriterHeader(&w.records, PageHeaderFormat, labelText, value);
    return result == PAGE_FORMAT_FAILED ? CHLOG_ERR_SETUP : result;
}

// "time date" of the page's time in the flags' formats; empty without a time or when it cannot be
// converted.
void timeText(const tChLogPage *page, const Format &format, char *buffer, size_t size)
{
    // Cleared first, so that the early returns below leave an empty value. The limit on the time
    // is there because the conversion takes a signed 32-bit count of seconds.
    buffer[0] = '\0';
    if (page->time == 0 || page->time > uint32_t(INT32_MAX))
        return;
    tDate date{};
    tTime time{};
    char timePart[ZTIME_TEXT_SIZE * 2];
    char datePart[ZTIME_TEXT_SIZE * 2];
    if (!SecondsToDateTime(int32_t(page->time), &date, &time) ||
        !TimeToText(&time, timePart, format.timeCode) || !DateToText(&date, datePart, format.dateCode))
        return;
    if (PagePrint(buffer, size, "%s %s", timePart, datePart) < 0)
        buffer[0] = '\0';
}

// Builds three comma-separated parts in one value, for example "RF, off, Auto" for an RF source
// with power 0 and reference 0. readSource splits them at the commas again. A power index above 4
// or a reference beyond the level steps answers -1, which writeHeader reports as a setup error.
int sourceText(const tChLogPage *page, const Format &format, char *buffer, size_t size)
{
    const int source = ChLogGetSource(page);
    const int power = ChLogGetPower(page);
    const int reference = ChLogGetRefLevel(page);
    char powerText[PAGE_TEXT_SIZE];
    if (power == 0)
        PageCopy(powerText, sizeof powerText, label(LABEL_OFF));
    else if (power > 4 ||
             TextPrintUnitN(powerText, sizeof powerText, TextPairAt(TEXT_VOLT), "%d", kVolts[power]) < 0)
        return -1;
    char referenceText[PAGE_TEXT_SIZE];
    if (reference == 0)
        PageCopy(referenceText, sizeof referenceText, label(LABEL_AUTO));
    else if (reference > LEVEL_STEP_COUNT || !LevelStepText(reference, format.unit, referenceText))
        return -1;
    // A source other than optical is written as RF.
    return PagePrint(buffer, size, "%s, %s, %s",
                     label(source == CHLOG_SOURCE_OPTICAL ? LABEL_OPTICAL : LABEL_RF), powerText,
                     referenceText);
}

// The Metadata value: the flags and, with a limit plan, its 45 bytes as two hex digits each.
int metadataText(const tChLogPage *page, uint32_t flags, char *buffer, size_t size)
{
    int used = PagePrint(buffer, size, "%08" PRIx32, flags);
    if (used != 8)
        return CHLOG_ERR_METADATA;
    // Without a limit plan the value is just the eight flag digits, and readLimits takes the
    // missing bytes as "no plan".
    if (!page->lmPlan)
        return CHLOG_OK;
    for (int i = 0; i < CHLOG_LIMIT_COUNT; ++i) {
        const int32_t byte = ChLogLimitParam(page->lmPlan, i);
        if (byte == CHLOG_LIMIT_NONE)
            return CHLOG_ERR_METADATA;
        // Room is needed for two digits and the terminator. The cast to uint8_t keeps a negative
        // limit at two digits: -1 becomes "ff".
        if (size_t(used) + 3 > size ||
            PagePrint(buffer + used, size - size_t(used), "%02x", unsigned(uint8_t(byte))) != 2)
            return CHLOG_ERR_METADATA;
        used += 2;
    }
    return CHLOG_OK;
}

// Writes the records in the order that readHeaderField numbers 0-9, followed by the Metadata
// record. Adding or moving a record here means changing the reader's cases and the record count
// together. The first failing record ends the header.
int writeHeader(Writer &w, const char *metadata)
{
    const tChLogPage *page = w.page;
    char value[PAGE_TEXT_SIZE];
    int result;
    if ((result = putHeader(w, label(LABEL_PAGE), page->name)) != 0)
        return result;
    if (PagePrint(value, sizeof value, "%s (%s)", page->device, page->deviceInfo) < 0)
        return CHLOG_ERR_SETUP;
    if ((result = putHeader(w, TextOfPair(&PageLabelDevice), value)) != 0)
        return result;
    timeText(page, w.format, value, sizeof value);
    if ((result = putHeader(w, label(LABEL_MEASURED), value)) != 0)
        return result;
    // The text is for people reading the file. The reader takes the state from the flags, where
    // ChLogWrite puts it.
    const int state = ChLogGetState(page);
    const int stateLabel = state == CHLOG_STATE_PASSED   ? LABEL_PASSED
                           : state == CHLOG_STATE_FAILED ? LABEL_FAILED
                                                         : LABEL_NOT_MEASURED;
    if ((result = putHeader(w, label(LABEL_STATE), label(stateLabel))) != 0)
        return result;
    if (sourceText(page, w.format, value, sizeof value) < 0)
        return CHLOG_ERR_SETUP;
    if ((result = putHeader(w, label(LABEL_SOURCE), value)) != 0)
        return result;
    // The page keeps tenths of a decibel, so 205 is written as 20.5.
    if (TextPrintUnitN(value, sizeof value, TextPairAt(TEXT_DB), "%.1f", page->attenuation / 10.0) < 0)
        return CHLOG_ERR_SETUP;
    if ((result = putHeader(w, label(LABEL_ATTENUATION), value)) != 0)
        return result;
    // A speed the page does not know (read from a file) keeps a text the reader answers with 3.
    const char *speed = page->speed <= CHLOG_SPEED_PRECISE ? label(LABEL_FAST + int(page->speed)) : "-";
    if ((result = putHeader(w, label(LABEL_SPEED), speed)) != 0)
        return result;
    value[0] = '\0';
    if (page->chPlan) {
        int system = 0;
        // The name comes from the device's current TV system, not from the page, and is needed
        // only when there is a channel plan. Without a plan the record stays empty and the device
        // setting is not asked for.
        if (!DevTvSystem(&system) || system < 0 || TvSysNameOf(uint32_t(system), value, sizeof value) != 0)
            return CHLOG_ERR_TV_SYSTEM;
    }
    if ((result = putHeader(w, label(LABEL_TEMPLATE), value)) != 0)
        return result;
    // The shared buffer still holds the previous record's text, so it is emptied explicitly when
    // the page has no channel plan. The limit plan below is handled in the same way.
    ChPlanGetName(page->chPlan, value, CHLOG_PLAN_NAME_SIZE);
    if (!page->chPlan)
        value[0] = '\0';
    if ((result = putHeader(w, label(LABEL_CHPLAN), value)) != 0)
        return result;
    LmPlanGetName(page->lmPlan, value, CHLOG_PLAN_NAME_SIZE);
    if (!page->lmPlan)
        value[0] = '\0';
    if ((result = putHeader(w, label(LABEL_LMPLAN), value)) != 0)
        return result;
    if ((result = putHeader(w, TextOfPair(&PageLabelMetadata), metadata)) != 0)
        return result;
    // A single empty field, marked as the last of its record, closes the header.
    return PageRecordWriterPut(&w.records, "", 1);
}

// Writes one 16-column record. Null stands for an empty column, and the last column carries the
// end-of-record mark; a failure stops the row at that column.
int putRow(Writer &w, const char *const fields[kColumns])
{
    int result = 0;
    for (int i = 0; i < kColumns && result == 0; ++i)
        result = PageRecordWriterPut(&w.records, fields[i] ? fields[i] : "", i == kColumns - 1);
    return result;
}

// The column order here is shared with writeRow and with the cases of readRowField. Column 14 uses
// all three rows, for preBER, VBER and LBER, because its meaning depends on the channel type.
int writeTitles(Writer &w)
{
    const char *db = TextAt(TEXT_DB);
    const char *first[kColumns] = {label(LABEL_META),
                                   label(LABEL_ERR),
                                   label(LABEL_CH),
                                   label(LABEL_NAME),
                                   label(LABEL_FREQUENCY),
                                   label(LABEL_TYPE),
                                   "PLP",
                                   "QAM",
                                   label(LABEL_LEVEL),
                                   label(LABEL_VA1),
                                   label(LABEL_VA2),
                                   label(LABEL_SNR),
                                   "MER",
                                   "CBER",
                                   "preBER",
                                   "PER"};
    const char *second[kColumns] = {nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    TextAt(TEXT_MHZ),
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    LevelUnitName(w.format.unit),
                                    db,
                                    db,
                                    db,
                                    db,
                                    nullptr,
                                    "VBER",
                                    nullptr};
    const char *third[kColumns] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "LBER",  nullptr};
    int result = putRow(w, first);
    if (result == 0)
        result = putRow(w, second);
    if (result == 0)
        result = putRow(w, third);
    return result;
}

// "%.1f", the no-lock word, or empty for a decibel value.
void decibelField(float value, char *buffer)
{
    buffer[0] = '\0';
    if (ChLogSameFloat(value, CHLOG_NO_VALUE))
        return;
    if (ChLogSameFloat(value, CHLOG_NO_LOCK))
        PageCopy(buffer, PAGE_TEXT_SIZE, label(LABEL_NO_LOCK));
    else
        PagePrint(buffer, PAGE_TEXT_SIZE, "%.1f", double(value));
}

// "%.1E", "1" for no lock, or empty for an error ratio.
void ratioField(float value, char *buffer)
{
    buffer[0] = '\0';
    if (ChLogSameFloat(value, CHLOG_NO_VALUE))
        return;
    if (ChLogSameFloat(value, CHLOG_NO_LOCK))
        PageCopy(buffer, PAGE_TEXT_SIZE, "1");
    else
        PagePrint(buffer, PAGE_TEXT_SIZE, "%.1E", double(value));
}

int writeRow(Writer &w, uint32_t row)
{
    const tChLogPage *page = w.page;
    uint32_t ch = 0;
    uint32_t id = 0;
    // A page row is one stream of a channel, so a channel with several streams takes several rows.
    // This call finds both the channel index and the stream id.
    if (ChLogRowToChannel(page, row, &ch, &id) != CHLOG_OK)
        return CHLOG_ERR_CHPLAN;
    const int type = int(ChPlanGetType(page->chPlan, ch));
    const uint32_t freq = ChPlanGetFreq(page->chPlan, ch);
    if (type < 0 || type >= CH_TYPE_COUNT || freq == CH_NO_FREQ)
        return CHLOG_ERR_CHPLAN;

    // Zero-filled, so a column that is not set below is written empty.
    char fields[kColumns][PAGE_TEXT_SIZE] = {};
    // The first stream listed for a terrestrial channel stands for the channel itself; rows of its
    // other streams get the further-stream bit. The reader then adds them to that channel instead
    // of creating a second one.
    const bool further = isTerrestrial(type) && id != CHLOG_STREAM_NONE &&
                         page->entries[ch].streamCount > 0 && page->entries[ch].streamIds[0] != id;
    PagePrint(fields[0], PAGE_TEXT_SIZE, "x%08" PRIx32, ChLogChannelWord(page->chPlan, ch, further ? 1 : 0));
    // The error mark needs a page that has been judged, so a page in the not-measured state has
    // none.
    if (ChLogGetState(page) != CHLOG_STATE_NOT_MEASURED && ChLogGetError(page, ch, id, nullptr) == 1)
        PageCopy(fields[1], PAGE_TEXT_SIZE, "X");

    int system = 0;
    // The handle is needed just for the channel number at this frequency and is closed again
    // within the row. A device without a usable TV system ends the write.
    tTvSystem *tpl = DevTvSystem(&system) && system >= 0 ? TvSysOpen(uint32_t(system), nullptr) : nullptr;
    if (!tpl)
        return CHLOG_ERR_TV_SYSTEM;
    TplNumberAt(tpl, freq, fields[2], PAGE_TEXT_SIZE);
    TvSysClose(tpl);

    ChPlanGetChName(page->chPlan, ch, fields[3], PAGE_TEXT_SIZE);
    // Three decimals of a megahertz are whole kilohertz, so a finer part of the frequency is not
    // kept in the file.
    PagePrint(fields[4], PAGE_TEXT_SIZE, "%.3f", freq / 1000000.0);
    PageCopy(fields[5], PAGE_TEXT_SIZE, TextOfPair(&kTypes[type]));
    if (id != CHLOG_STREAM_NONE) {
        // The stream column uses words for DVB-T, HI for 0 and LO for 1, and the plain number for
        // DVB-T2. readRowField has the matching rules.
        if (type == CH_TYPE_DVBT && id <= 1)
            PageCopy(fields[6], PAGE_TEXT_SIZE, id == 0 ? "HI" : "LO");
        else if (type == CH_TYPE_DVBT2)
            PagePrint(fields[6], PAGE_TEXT_SIZE, "%" PRIu32, id);
    }
    const int modulation = ChLogGetModulation(page, ch, id, nullptr);
    if (modulation >= 0 && modulation < kModulationCount)
        PageCopy(fields[7], PAGE_TEXT_SIZE, kModulations[modulation]);

    const float level = ChLogGetLevel(page, ch, id, nullptr);
    // The level is converted from dBuV to the chosen unit only when it is a real measurement.
    // Converting a marker would turn it into a plausible number that decibelField no longer
    // recognises.
    if (!ChLogSameFloat(level, CHLOG_NO_VALUE) && !ChLogSameFloat(level, CHLOG_NO_LOCK))
        PagePrint(fields[8], PAGE_TEXT_SIZE, "%.1f", double(LevelFromDbuv(level, w.format.unit)));
    else
        decibelField(level, fields[8]);
    decibelField(ChLogGetVa1(page, ch, id, nullptr), fields[9]);
    decibelField(ChLogGetVa2(page, ch, id, nullptr), fields[10]);
    decibelField(ChLogGetSnr(page, ch, id, nullptr), fields[11]);
    decibelField(ChLogGetMer(page, ch, id, nullptr), fields[12]);
    const float ber1 = ChLogGetBer1(page, ch, id, nullptr);
    if (!isJ83(type))
        ratioField(ber1, fields[13]);
    // J83A and J83C have their first error ratio in the preBER column and leave the CBER column
    // empty; the other types put the second ratio here. readRowField makes the same choice for
    // column 14.
    ratioField(type == CH_TYPE_J83A || type == CH_TYPE_J83C ? ber1 : ChLogGetBer2(page, ch, id, nullptr),
               fields[14]);
    ratioField(ChLogGetBer3(page, ch, id, nullptr), fields[15]);

    const char *row_[kColumns];
    for (int i = 0; i < kColumns; ++i)
        row_[i] = fields[i];
    return putRow(w, row_);
}

// --- Reading the header ---

struct HeaderReader
{
    tChLogHeader *header;
};

int readDevice(const char *value, tChLogHeader &h)
{
    h.device[0] = '\0';
    h.deviceInfo[0] = '\0';
    if (!value[0])
        return 0;
    const char *open = std::strchr(value, '(');
    // At least one character must stand before the parenthesis, which also keeps the look at the
    // preceding character inside the text. A page with an empty device name still passes, as the
    // writer puts a blank there.
    if (!open || open == value)
        return 1;
    // A page without device info writes empty parentheses; they read back as an empty info.
    const char *close = std::strchr(open + 1, ')');
    if (!close)
        return 1;
    // For "DEV 1 (abc)" the parenthesis is at index 6; the blank is dropped to give 5 characters
    // of device, and the info is 10 - 6 - 1 = 3 characters long.
    size_t deviceLength = size_t(open - value);
    // The device is followed by the blank before the parenthesis.
    if (value[deviceLength - 1] == ' ')
        --deviceLength;
    char device[PAGE_TEXT_SIZE];
    std::memcpy(device, value, deviceLength);
    device[deviceLength] = '\0';
    char info[PAGE_TEXT_SIZE];
    const size_t infoLength = size_t(close - open - 1);
    std::memcpy(info, open + 1, infoLength);
    info[infoLength] = '\0';
    // Both parts go through full-size local buffers, and PageCopy is given the size of the smaller
    // header fields.
    PageCopy(h.device, sizeof h.device, device);
    PageCopy(h.deviceInfo, sizeof h.deviceInfo, info);
    return 0;
}

int readTime(const char *value, const Format &format, uint32_t *seconds)
{
    *seconds = 0;
    if (!value[0])
        return 0;
    // Time code 0 has a text of 5 characters and the other codes have 8. The date starts one
    // separator later, so the value needs at least width + 2 characters, or 7 for code 0.
    const size_t width = format.timeCode == 0 ? 5 : 8;
    const size_t length = std::strlen(value);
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
    // A negative result means that time and date form no valid count of seconds. An empty value,
    // by contrast, was accepted above as time 0.
    const int32_t result = DateTimeToSeconds(&time, &date);
    if (result < 0)
        return 1;
    *seconds = uint32_t(result);
    return 0;
}

// Reverses sourceText. All three parts are parsed into locals first, so the header's fields stay
// untouched when one of them is refused.
int readSource(const char *value, const Format &format, tChLogHeader &h)
{
    char parts[3][PAGE_TEXT_SIZE];
    if (!PageSplit(value, ',', parts, 3))
        return 1;
    int source = -1;
    if (TextIsPairWord(parts[0], &kLabels[LABEL_RF]))
        source = CHLOG_SOURCE_RF;
    else if (TextIsPairWord(parts[0], &kLabels[LABEL_OPTICAL]))
        source = CHLOG_SOURCE_OPTICAL;
    int power = -1;
    if (TextIsPairWord(parts[1], &kLabels[LABEL_OFF])) {
        power = 0;
    } else if (TextCutUnit(parts[1], TextPairAt(TEXT_VOLT))) {
        uint64_t volts = 0;
        // Only the voltages in kVolts are accepted: "12" gives power index 2, while "13" leaves
        // power at -1 and the record is refused.
        if (PageParseUnsigned(parts[1], 99, &volts)) {
            for (int i = 1; i <= 4; ++i) {
                if (volts == uint64_t(kVolts[i]))
                    power = i;
            }
        }
    }
    int reference = 0;
    if (!TextIsPairWord(parts[2], &kLabels[LABEL_AUTO])) {
        // Step indexes start at 1, because 0 stands for the automatic reference. The text is read
        // in the unit and with the decimal character of the file.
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
    char text[PAGE_TEXT_SIZE];
    PageCopy(text, sizeof text, value);
    if (!TextCutUnit(text, TextPairAt(TEXT_DB)))
        return 1;
    const long double number = ParseNumber(text, format.decimal);
    // 429496729 is the largest 32-bit unsigned value divided by ten, in keeping with the page's
    // tenths of a decibel. NaN is how an unreadable number shows itself here.
    if (std::isnan(number) || number < 0 || number > 429496729.0L)
        return 1;
    h.attenuation = float(number);
    return 0;
}

// Called with the record's index in the order of writeHeader. A non-zero answer refuses the
// record.
int readHeaderField(void *context, int index, const char *value, uint32_t flags)
{
    tChLogHeader &h = *static_cast<HeaderReader *>(context)->header;
    const Format format = formatOf(flags);
    if (!value) {
        // Records 3-6 must have a value; the names, the device and the time may be missing and are
        // then read as empty text.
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
    // The state's words are not interpreted; readHeader takes the state from the flags.
    case 3:
        return 0;
    case 4:
        return readSource(value, format, h);
    case 5:
        return readAttenuation(value, format, h);
    case 6:
        // A word that matches none of the three speeds is no error: the speed stays unknown and
        // the header is still accepted.
        h.speed = CHLOG_SPEED_UNKNOWN;
        for (int i = 0; i < 3; ++i) {
            if (TextIsPairWord(value, &kLabels[LABEL_FAST + i]))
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

int readHeader(const tPageSource *source, tChLogHeader *header, uint32_t *flags, char *extra,
               size_t extraSize)
{
    // Cleared up front, so fields whose records are empty read as zero or empty text.
    std::memset(header, 0, sizeof *header);
    HeaderReader reader{header};
    uint32_t pageFlags = 0;
    const int result =
        PageReadHeader(source, &kLayout, readHeaderField, &reader, extra, extraSize, &pageFlags);
    if (result != PAGE_OK)
        return result;
    // State and option come from the flag bits: two bits for the state and three for the option,
    // which is stored already shifted down.
    header->state = uint8_t(pageFlags >> CHLOG_STATE_SHIFT & 3);
    header->option = pageFlags >> CHLOG_OPTION_SHIFT & 7;
    if (flags)
        *flags = pageFlags;
    return CHLOG_OK;
}

// --- Reading the limit bytes ---

int hexDigit(char c)
{
    // Accepts both letter cases, although the writer prints lower case. -1 marks any other
    // character and must be tested before the digits are combined.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Turns the hex digits of the Metadata record into a limit plan. Without digits the page keeps the
// plan it has. The new plan is filled completely before it replaces the old one, so each failure
// path frees just the new plan and leaves the page unchanged.
int readLimits(tChLogPage *page, const char *extra)
{
    const size_t count = std::strlen(extra) / 2;
    if (count == 0)
        return CHLOG_OK;
    int created = LMPLAN_OK;
    tLmPlan *plan = LmPlanNewDefault(&created);
    if (!plan)
        return CHLOG_ERR_LMPLAN;
    if (count != CHLOG_LIMIT_COUNT && count != CHLOG_LIMIT_COUNT - 1) {
        LmPlanFree(plan);
        return CHLOG_ERR_METADATA;
    }
    for (size_t i = 0; i < count; ++i) {
        const int high = hexDigit(extra[2 * i]);
        const int low = hexDigit(extra[2 * i + 1]);
        // Two digits make one signed byte: "0a" is 10 and "ff" is -1. A refused limit ends the
        // load rather than leaving a half-filled plan.
        if (high < 0 || low < 0 ||
            ChLogSetLimitParam(plan, int(i), int8_t(uint8_t(high << 4 | low))) == CHLOG_LIMIT_NONE) {
            LmPlanFree(plan);
            return CHLOG_ERR_LMPLAN;
        }
    }
    // Files of 44 bytes come from before the DVB-T2 QAM256 MER minimum.
    if (count == CHLOG_LIMIT_COUNT - 1)
        ChLogSetLimitParam(plan, CHLOG_LIMIT_COUNT - 1, int8_t(CHLOG_LIMIT_OFF));
    LmPlanFree(page->lmPlan);
    page->lmPlan = plan;
    return CHLOG_OK;
}

// --- Reading the table ---

enum
{
    // The order is fixed by two users: storeValues indexes its setters with these values, and
    // columns 8-12 map to them by subtracting 8. The error ratios must stay last, since readValue
    // tests for VALUE_BER1 and above.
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

// Collects the columns of one row until readRowEnd stores them. The flags hasWord, hasFreq and
// present tell a missing column from one that holds zero.
struct Row
{
    bool hasWord;
    uint32_t word;
    bool hasFreq;
    uint32_t khz;
    char name[CH_NAME_SIZE];
    uint32_t streamId;
    int modulation;
    int error;
    bool present[VALUE_COUNT];
    float values[VALUE_COUNT];
};

// State kept between the rows of one load. entryRoom is the allocated number of page entries and
// stays 0 until the first row creates them.
struct TableReader
{
    tChLogPage *page;
    uint32_t entryRoom;
    int previous; // channel of the previous row, -1 before the first
    Row row;
};

void clearRow(Row &row)
{
    // Zero bytes mean "absent" for the flags and values, but 0 is a valid stream id and a valid
    // modulation code, so these two need their own markers.
    std::memset(&row, 0, sizeof row);
    row.streamId = CHLOG_STREAM_NONE;
    row.modulation = CHLOG_MODULATION_UNKNOWN;
}

int rowType(const Row &row)
{
    // The type is in the low four bits of the channel word, so it can be as high as 15. readRowEnd
    // checks it against CH_TYPE_COUNT before the row is used.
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
    if (TextIsPairWord(text, &kLabels[LABEL_NO_LOCK])) {
        value = CHLOG_NO_LOCK;
    } else {
        const long double number = ParseNumber(text, format.decimal);
        // The bound keeps the value well inside the range of float before the conversion below.
        if (std::isnan(number) || std::fabs(number) > 1e30L)
            return 1;
        value = float(number);
        // Levels are kept in dBuV whatever unit the file uses. For error ratios an exact 1 is the
        // written form of no lock; in the other columns 1 is an ordinary value.
        if (which == VALUE_LEVEL)
            value = LevelToDbuv(value, format.unit);
        else if (which >= VALUE_BER1 && value == 1.0f)
            value = CHLOG_NO_LOCK;
    }
    row.present[which] = true;
    row.values[which] = value;
    return 0;
}

// Parses one column into the pending row; nothing reaches the page before readRowEnd. Column 0
// must come first, because its word gives the type that decides how columns 6, 7 and 14 are read.
int readRowField(void *context, int index, const char *text, size_t length, uint32_t flags)
{
    auto *reader = static_cast<TableReader *>(context);
    Row &row = reader->row;
    const Format format = formatOf(flags);
    if (length >= PAGE_TEXT_SIZE)
        return 1;
    const bool absent = length == 0;
    // An empty channel word is let through here and refused in readRowEnd. Empty measurement
    // columns simply stay marked as not present.
    if (absent && (index == 0 || index >= 8))
        return 0;
    const int type = rowType(row);
    switch (index) {
    case 0: {
        // An x followed by one to eight hex digits, which is as much as 32 bits can hold.
        if (text[0] != 'x' || length < 2 || length > 9)
            return 1;
        uint32_t word = 0;
        for (size_t i = 1; i < length; ++i) {
            const int digit = hexDigit(text[i]);
            if (digit < 0)
                return 1;
            word = word << 4 | uint32_t(digit);
        }
        row.hasWord = true;
        row.word = word;
        return 0;
    }
    case 1:
        // Any text in this column counts as an error mark, not just the X that writeRow uses.
        row.error = absent ? 0 : 1;
        return 0;
    // The channel number and the type text are derived data: the frequency and the channel word
    // already determine the channel.
    case 2:
    case 5:
        return 0;
    case 3:
        PageCopy(row.name, sizeof row.name, text);
        return 0;
    case 4: {
        if (absent || TextIsPairWord(text, &kLabels[LABEL_NO_LOCK]))
            return 1;
        const long double mhz = ParseNumber(text, format.decimal);
        if (std::isnan(mhz) || mhz < 0)
            return 1;
        // Rounds to whole kilohertz: 474.1664 MHz becomes 474166. The upper bound, 4294967 kHz,
        // lets addChannel multiply by 1000 without leaving 32 bits.
        const long double khz = std::trunc(mhz * 1000.0L + 0.5L);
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
        // For J83 types the name is checked but not stored, since addChannel takes the QAM from
        // the channel word.
        if (isJ83(type)) {
            return startsWith(text, "QAM64") || startsWith(text, "QAM128") || startsWith(text, "QAM256") ? 0
                                                                                                         : 1;
        }
        if (isTerrestrial(type) && length >= 2) {
            // The longest name first, so "QAM16" does not take "QAM128".
            for (int code = kModulationCount - 1; code >= 0; --code) {
                if (startsWith(text, kModulations[code])) {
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
        return readValue(text, format, VALUE_LEVEL + (index - 8), row);
    case 13:
        return readValue(text, format, VALUE_BER1, row);
    case 14:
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
    // The plan chooses the index, which need not be the last one. The entries array must mirror
    // it, so the index has to lie within the present entries and there must be room for one more.
    const int32_t ch = ChPlanAddNew(page->chPlan, uint32_t(type), row.khz * 1000, &added);
    if (ch < 0 || uint32_t(ch) > page->entryCount || page->entryCount >= reader.entryRoom) {
        *code = CHLOG_ERR_CHPLAN;
        return -1;
    }
    // The plan keeps its channels in frequency order: the entries after the new one move up with them.
    tChLogEntry *entries = page->entries;
    std::memmove(&entries[ch + 1], &entries[ch], (page->entryCount - uint32_t(ch)) * sizeof(tChLogEntry));
    std::memset(&entries[ch], 0, sizeof(tChLogEntry));
    ++page->entryCount;
    ChLogResetRecord(&entries[ch].record, type);

    tChPlan *plan = page->chPlan;
    const uint32_t i = uint32_t(ch);
    bool ok = planOk(ChPlanSetChName(plan, i, row.name));
    // The bit positions from here on are those of ChLogChannelWord; the two functions must be
    // changed together. FM channels have no SNR field in the word.
    if (ok && type != CH_TYPE_FM)
        ok = planOk(ChPlanSetSnr(plan, i, int32_t(word >> 4 & 3)));
    if (ok && type == CH_TYPE_ANALOG) {
        const int audio = int(word >> 11 & 3);
        ok = planOk(ChPlanSetStandard(plan, i, int32_t(word >> 6 & 7))) &&
             planOk(ChPlanSetSystem(plan, i, int32_t(word >> 9 & 3))) &&
             planOk(ChPlanSetAudio(plan, i, audio));
        // The upper 16 bits mean something only with a second sound carrier. Going through int16_t
        // restores the sign, so 0xE926 is read as -5850 kHz.
        if (ok && (audio == CH_AUDIO_NICAM || audio == CH_AUDIO_DUAL))
            ok = planOk(ChPlanSetAudio2Offset(plan, i, int32_t(int16_t(uint16_t(word >> 16))) * 1000));
    } else if (ok && type == CH_TYPE_DIGITAL) {
        ok = planOk(ChPlanSetBandwidth(plan, i, int32_t(word >> 6 & 0xFFFF) * 1000));
    } else if (ok && isJ83(type)) {
        ok = planOk(ChPlanSetQam(plan, i, int32_t(word >> 6 & 3))) &&
             planOk(ChPlanSetSymbolRate(plan, i, int32_t(word >> 8 & 0xFFFF)));
    } else if (ok && isTerrestrial(type)) {
        ok = planOk(ChPlanSetBandwidth(plan, i, int32_t(word >> 7 & 0xFFFF) * 1000));
    }
    if (!ok) {
        *code = CHLOG_ERR_CHPLAN;
        return -1;
    }
    return ch;
}

int storeValues(tChLogPage *page, uint32_t ch, const Row &row)
{
    // Writes the columns that were present through the page's setters, in the order of the VALUE
    // list. A setter that answers CHLOG_ERR_TYPE is passed over, so a column that does not suit
    // the channel type does not end the load; other errors do.
    typedef int (*tSetter)(tChLogPage *, uint32_t, uint32_t, float);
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

// Commits the pending row: finds or creates the channel, then the stream's record, then stores the
// values. The row is cleared at the end so that nothing carries over into the next one.
int readRowEnd(void *context)
{
    auto *reader = static_cast<TableReader *>(context);
    tChLogPage *page = reader->page;
    const Row &row = reader->row;
    const int type = rowType(row);
    if (!row.hasWord || !row.hasFreq || type >= CH_TYPE_COUNT)
        return CHLOG_ERR_FORMAT;

    // The plan is created by the first row, so a page without rows gets none. Plan and entries are
    // attached together after both allocations succeed, both sized for CHLOG_LOAD_CHANNELS.
    if (!page->chPlan) {
        int created = CHPLAN_OK;
        tChPlan *plan = ChPlanNew(CHLOG_LOAD_CHANNELS, &created);
        if (!plan)
            return created == CHPLAN_ERR_NO_MEMORY ? CHLOG_ERR_MEMORY : CHLOG_ERR_CHPLAN;
        auto *entries = static_cast<tChLogEntry *>(std::calloc(CHLOG_LOAD_CHANNELS, sizeof(tChLogEntry)));
        if (!entries) {
            ChPlanFree(plan);
            return CHLOG_ERR_MEMORY;
        }
        page->chPlan = plan;
        page->entries = entries;
        page->entryCount = 0;
        reader->entryRoom = CHLOG_LOAD_CHANNELS;
    }

    int ch = -1;
    int result = CHLOG_OK;
    if (isTerrestrial(type) && (row.word & kFurtherStream)) {
        // A further stream belongs to the channel of the row before it.
        ch = reader->previous;
        // The previous index is still right here, because further-stream rows insert no channel
        // that could move it. The type must match as well; a further stream as the first row has
        // no channel to join and is a format error.
        if (ch < 0 || ChPlanGetType(page->chPlan, uint32_t(ch)) != type)
            return CHLOG_ERR_FORMAT;
    } else {
        ch = addChannel(*reader, &result);
        if (ch < 0)
            return result;
        reader->previous = ch;
    }

    tChLogRecord *record = ChLogFindRecord(page, uint32_t(ch), row.streamId, 1, &result);
    if (!record)
        return result == CHLOG_ERR_STREAM ? CHLOG_ERR_FORMAT : result;
    ChLogResetRecord(record, type);
    // The error flag is kept as read, also on a page without a limit plan.
    record->flagsLevel = uint16_t((record->flagsLevel & ~1u) | (row.error == 1 ? 1u : 0u));
    result = storeValues(page, uint32_t(ch), row);
    clearRow(reader->row);
    return result;
}

// The entries of a load, cut to the plan's channel count.
void shrinkEntries(tChLogPage *page)
{
    if (!page->entries)
        return;
    // A plan was created but its first channel was not accepted. Handled apart because realloc
    // with size 0 has no dependable result.
    if (page->entryCount == 0) {
        std::free(page->entries);
        page->entries = nullptr;
        return;
    }
    auto *entries =
        static_cast<tChLogEntry *>(std::realloc(page->entries, page->entryCount * sizeof(tChLogEntry)));
    // If shrinking fails, the larger block is still valid and is kept.
    if (entries)
        page->entries = entries;
}

int applyHeader(tChLogPage *page, const tChLogHeader &h)
{
    PageCopy(page->name, sizeof page->name, h.name);
    PageCopy(page->device, sizeof page->device, h.device);
    PageCopy(page->deviceInfo, sizeof page->deviceInfo, h.deviceInfo);
    page->time = h.time;
    // Two 4-bit fields share a byte: source 1 with state 2 gives 0x12. The next line packs the
    // reference above the power in the same way.
    page->stateSource = uint8_t((h.source & 0x0F) << 4 | (h.state & 0x0F));
    page->powerReference = uint8_t((h.reference & 0x0F) << 4 | (h.power & 0x0F));
    page->speed = h.speed;
    if (ChLogSetAttenuation(page, h.attenuation) != CHLOG_OK)
        return CHLOG_ERR_FORMAT;
    // The plan names are set last, on the plans that the limit bytes and the table rows created. A
    // name for a plan that the page does not have is dropped.
    if (page->chPlan && ChPlanSetName(page->chPlan, h.chPlanName) != CHPLAN_OK)
        return CHLOG_ERR_CHPLAN;
    if (page->lmPlan && LmPlanSetName(page->lmPlan, h.lmPlanName) != LMPLAN_OK)
        return CHLOG_ERR_LMPLAN;
    return CHLOG_OK;
}

} // namespace

// Packs a channel's settings into 32 bits: type in bits 0-3, SNR setting in bits 4-5, and the rest
// by type. addChannel is its inverse. An invalid channel type gives 0.
uint32_t ChLogChannelWord(const tChPlan *plan, uint32_t ch, int furtherStream)
{
    const int type = int(ChPlanGetType(plan, ch));
    if (type < 0 || type >= CH_TYPE_COUNT)
        return 0;
    uint32_t word = uint32_t(type);
    if (type != CH_TYPE_FM)
        word |= (uint32_t(ChPlanGetSnr(plan, ch)) & 3) << 4;
    if (type == CH_TYPE_ANALOG) {
        word |= (uint32_t(ChPlanGetStandard(plan, ch)) & 7) << 6;
        word |= (uint32_t(ChPlanGetSystem(plan, ch)) & 3) << 9;
        word |= (uint32_t(ChPlanGetAudio(plan, ch)) & 3) << 11;
        const int32_t offset = ChPlanGetAudio2Offset(plan, ch);
        // Stored as signed kilohertz in 16 bits: 5850000 Hz becomes 5850, or 0x16DA in the upper
        // half. Without an offset these bits stay 0.
        if (offset != CH_NO_OFFSET)
            word |= uint32_t(uint16_t(int16_t(offset / 1000))) << 16;
    } else if (type == CH_TYPE_DIGITAL) {
        // Bandwidth in kilohertz: 8 MHz is 8000, which shifted by 6 adds 0x7D000. The terrestrial
        // types shift by 7 instead, since bit 6 is their further-stream bit.
        word |= (uint32_t(ChPlanGetBandwidth(plan, ch)) / 1000 & 0xFFFF) << 6;
    } else if (isJ83(type)) {
        word |= (uint32_t(ChPlanGetQam(plan, ch)) & 3) << 6;
        word |= (uint32_t(ChPlanGetSymbolRate(plan, ch)) & 0xFFFF) << 8;
    } else {
        if (furtherStream)
            word |= kFurtherStream;
        word |= (uint32_t(ChPlanGetBandwidth(plan, ch)) / 1000 & 0xFFFF) << 7;
    }
    return word;
}

// Takes the formats from the device settings, packs them into the flags and writes header, titles
// and rows through the sink. The first error stops the writing and is returned, so the sink may
// then hold an incomplete page.
int ChLogWrite(const tChLogPage *page, const tPageSink *sink)
{
    if (!page || !sink)
        return CHLOG_ERR_ARGUMENT;
    // Indexes outside the delimiter and decimal tables name no character, so they are not taken.
    uint32_t decimal = 0, delimiter = 0, date = 0, time = 0;
    int unit = 0;
    if (!PageDeviceSetting(DEV_SETTING_DECIMAL, PAGE_DECIMAL_COUNT, &decimal) ||
        !PageDeviceSetting(DEV_SETTING_DELIMITER, PAGE_DELIMITER_COUNT, &delimiter) || !DevLevelUnit(&unit) ||
        unit < 0 || unit >= 8 || !PageDeviceSetting(DEV_SETTING_DATE_FORMAT, 16, &date) ||
        !PageDeviceSetting(DEV_SETTING_TIME_FORMAT, 8, &time))
        return CHLOG_ERR_SETTING;

    Writer w{};
    w.page = page;
    // The range checks above keep each setting inside its bit field, so none can spill into its
    // neighbour. The option bits are carried over from the page, which lets them survive a load
    // and save.
    w.flags = CHLOG_VERSION | uint32_t(ChLogGetState(page) & 3) << CHLOG_STATE_SHIFT |
              decimal << CHLOG_DECIMAL_SHIFT | delimiter << CHLOG_DELIMITER_SHIFT | date << CHLOG_DATE_SHIFT |
              time << CHLOG_TIME_SHIFT | uint32_t(unit) << CHLOG_UNIT_SHIFT |
              (page->formatFlags & 7u << CHLOG_OPTION_SHIFT);
    w.format = formatOf(w.flags);

    // Every limit must have its byte before anything is written.
    char metadata[PAGE_TEXT_SIZE];
    int result = metadataText(page, w.flags, metadata, sizeof metadata);
    if (result != CHLOG_OK)
        return result;

    csv_parser parser;
    if (CsvSetup(&parser) != 0)
        return CHLOG_ERR_SETUP;
    // The same delimiter index is stored in the flags, which is how a reader can know the
    // character.
    csv_set_delim(&parser, static_cast<unsigned char>(PageDelimiters[delimiter]));
    PageRecordWriterInit(&w.records, &parser, *sink, PAGE_WRITER_CHANNEL_LOG);
    result = writeHeader(w, metadata);
    const uint32_t rows = ChLogRowCount(page);
    // A page without rows ends after the header and gets no column titles.
    if (result == 0 && rows > 0)
        result = writeTitles(w);
    for (uint32_t row = 0; row < rows && result == 0; ++row)
        result = writeRow(w, row);
    // Reached after a failed write too, so the parser's memory is released on each path past its
    // setup.
    csv_free(&parser);
    return result;
}

int ChLogReadHeader(const tPageSource *source, tChLogHeader *header, uint32_t *flags)
{
    if (!source || !header)
        return CHLOG_ERR_ARGUMENT;
    return readHeader(source, header, flags, nullptr, 0);
}

// Reads the header, then the limit bytes, then the table, and applies the header last. Once the
// page has been created it is returned even if a later step fails, so the caller must check the
// code as well as the pointer and owns the page in both cases.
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
        page->formatFlags = flags;
        result = readLimits(page, extra);
        if (result == CHLOG_OK) {
            TableReader reader{page, 0, -1, {}};
            clearRow(reader.row);
            result = PageReadTable(source, &kLayout, flags, readRowField, readRowEnd, &reader);
        }
        // Runs after a failed table too, so the entries of a partly loaded page match its channel
        // count.
        shrinkEntries(page);
        if (result == CHLOG_OK)
            result = applyHeader(page, header);
        // Taken last, so that it covers the loaded content together with the header fields.
        page->checksum = ChLogChecksum(page);
    }
    if (code)
        *code = result;
    return page;
}

// Creates a store file, writes the page into it and closes it. The new file's id goes to the
// caller through id, which is set to 0 before the open.
int ChLogSave(tChLogPage *page, tFmDrive *drive, uint32_t *id)
{
    if (!page || !id)
        return CHLOG_ERR_ARGUMENT;
    *id = 0;
    const int opened = FmOpenFile(drive, id, FM_KIND_TVLOG, page->textFlags | kCreateFlags);
    if (opened != FM_OK)
        return storeCode(opened);
    tPageFile file{drive, *id};
    const tPageSink sink = PageFileSink(&file);
    int result = ChLogWrite(page, &sink);
    // A close that fails loses what was written.
    const int closed = FmCloseFile(drive, *id);
    // The close runs after a failed write too, but its own failure is reported only when the write
    // succeeded, so the first error is the one returned.
    if (result == CHLOG_OK && closed != FM_OK)
        result = storeCode(closed);
    if (result == CHLOG_OK)
        page->checksum = ChLogChecksum(page);
    return result;
}

// The id is a local copy, so whatever the open writes to it does not reach the caller. On an open
// failure code is set here; after that ChLogRead sets it.
tChLogPage *ChLogLoad(tFmDrive *drive, uint32_t id, int *code)
{
    const int opened = FmOpenFile(drive, &id, FM_KIND_TVLOG, kReadFlags);
    if (opened != FM_OK) {
        if (code)
            *code = storeCode(opened);
        return nullptr;
    }
    tPageFile file{drive, id};
    const tPageSource source = PageFileSource(&file);
    tChLogPage *page = ChLogRead(&source, code);
    FmCloseFile(drive, id);
    return page;
}

// Reads the header records without building a page, which suits listings. Open failures are mapped
// differently from storeCode: not found, volume and unsupported all become CHLOG_ERR_HEADER_OPEN.
int ChLogLoadHeader(tFmDrive *drive, uint32_t id, tChLogHeader *header)
{
    if (!header)
        return CHLOG_ERR_ARGUMENT;
    const int opened = FmOpenFile(drive, &id, FM_KIND_TVLOG, kReadFlags);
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
    FmCloseFile(drive, id);
    return result;
}

uint32_t *ChLogListFiles(tFmDrive *drive, uint32_t *buffer, int *count)
{
    return FmListKindAlloc(drive, FM_KIND_TVLOG, buffer, count);
}

// Counterpart of ChLogListFiles for the lists that it allocates.
void ChLogFreeList(uint32_t *list)
{
    FmFreeList(list);
}

int ChLogDelete(tFmDrive *drive, uint32_t id)
{
    const int result = FmDeleteFile(drive, id);
    // The known store failures share storeCode's mapping. The rest are caught here, since
    // storeCode would report them as write errors.
    switch (result) {
    case FM_OK:
        return CHLOG_OK;
    case FM_ERR_DRIVE:
    case FM_ERR_VOLUME:
    case FM_ERR_UNSUPPORTED:
    case FM_ERR_NOT_FOUND:
        return storeCode(result);
    default:
        return CHLOG_ERR_DELETE;
    }
}
