// The channel-log page written as the analyser's CSV page: eleven header records ending with the
// Metadata record (flags and the 45 limit bytes), three column-title rows and one row per page row;
// and the TVLOG files of the store.
#include "pages/chlog.h"

#include "pages/chlogtexts.h"
#include "channels/chtemplate.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/kinds.h"
#include "base/levelunit.h"
#include "channels/tvstd.h"
#include "base/ztime.h"

#include <cinttypes>
#include <cstring>

using namespace ChLogText;

namespace ChLogText {

// Indexed by the LABEL_ enumerators, so the order here must follow theirs. The fast, normal and
// precise entries must also stay adjacent, because writeHeader picks one as LABEL_FAST plus the
// page's speed. In the byte strings, a hex escape swallows any hex digit that follows it, so such
// a letter would need a split literal.
const tTextPair Labels[LABEL_COUNT] = {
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

// Indexed by the code from ChLogGetModulation. writeRow checks the range first, so an unknown
// modulation (-1) leaves the QAM column empty.
const char *const Modulations[MODULATION_COUNT] = {"QPSK", "QAM16", "QAM32", "QAM64", "QAM128", "QAM256"};

// Indexed by the page's power code. sourceText prints code 0 as the word for off, so the first
// entry only keeps the others at their codes: code 3 gives 18.
const int Volts[5] = {0, 5, 12, 18, 24};

// Unpacks the display choices from the flags word. The masks match the widths that ChLogWrite
// allows when packing: three bits for unit and time, four for date. The shift binds tighter than
// the mask, so the field is moved down first and then cut.
Format formatOf(uint32_t flags)
{
    Format format;
    format.decimal = PageDecimalOf(flags, CHLOG_DECIMAL_SHIFT);
    format.unit = int(flags >> CHLOG_UNIT_SHIFT & 7);
    format.timeCode = int(flags >> CHLOG_TIME_SHIFT & 7);
    format.dateCode = int(flags >> CHLOG_DATE_SHIFT & 15);
    return format;
}

// The values are positional, so they must stay in the member order of tPageLayout. The decimal and
// delimiter shifts are the ones ChLogWrite packs with.
const tPageLayout Layout = {CHLOG_HEADER_RECORDS,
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

// Folds a store failure into the page's own codes; an unsupported volume is reported like a volume
// error. Call it with failures only, since FM_OK would fall into the default and come back as a
// write error.
int storeCode(int result)
{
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

} // namespace ChLogText

namespace {

// Indexed by channel type; writeRow rejects a type outside the table before it looks here. Names
// that are the same in both languages are simply repeated.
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

// Width of the title rows and of the data rows. putRow ends the record at column kColumns - 1, so
// a new column needs an entry in the three title arrays and in writeRow.
constexpr int kColumns = 16;
constexpr uint32_t kCreateFlags = 18;

// --- Writing ---

struct Writer
{
    tPageRecordWriter records;
    const tChLogPage *page;
    // Derived from flags through formatOf, so it has to be set again if flags change.
    Format format;
    uint32_t flags;
};

// Puts one label and value record. A formatting failure becomes CHLOG_ERR_SETUP; any other result
// goes up unchanged, and writeHeader stops at the first that is not zero.
int putHeader(Writer &w, const char *labelText, const char *value)
{
    const int result = PageRecordWriterHeader(&w.records, PageHeaderFormat, labelText, value);
    return result == PAGE_FORMAT_FAILED ? CHLOG_ERR_SETUP : result;
}

// "time date" of the page's time in the flags' formats; empty without a time or when it cannot be
// converted.
void timeText(const tChLogPage *page, const Format &format, char *buffer, size_t size)
{
    // Emptied first, so that each early return below leaves a valid empty string.
    buffer[0] = '\0';
    // Zero stands for no time. A value above INT32_MAX would turn negative in the cast below.
    if (page->time == 0 || page->time > uint32_t(INT32_MAX))
        return;
    tDate date{};
    tTime time{};
    char timePart[ZTIME_TEXT_SIZE * 2];
    char datePart[ZTIME_TEXT_SIZE * 2];
    // The steps run left to right and stop at the first failure, so the time and date parts are
    // read only when both were produced.
    if (!SecondsToDateTime(int32_t(page->time), &date, &time) ||
        !TimeToText(&time, timePart, format.timeCode) || !DateToText(&date, datePart, format.dateCode))
        return;
    if (PagePrint(buffer, size, "%s %s", timePart, datePart) < 0)
        buffer[0] = '\0';
}

// Builds the "source, power, reference" value; a negative result means a code out of range or a
// text that could not be made, which writeHeader turns into CHLOG_ERR_SETUP.
int sourceText(const tChLogPage *page, const Format &format, char *buffer, size_t size)
{
    const int source = ChLogGetSource(page);
    const int power = ChLogGetPower(page);
    const int reference = ChLogGetRefLevel(page);
    char powerText[PAGE_TEXT_SIZE];
    // Code 0 prints the word for off. The test for codes above 4 stands before the Volts lookup in
    // the same condition, so the table is not read past its end.
    if (power == 0)
        PageCopy(powerText, sizeof powerText, label(LABEL_OFF));
    else if (power > 4 ||
             TextPrintUnitN(powerText, sizeof powerText, TextPairAt(TEXT_VOLT), "%d", Volts[power]) < 0)
        return -1;
    char referenceText[PAGE_TEXT_SIZE];
    // Step 0 is the automatic reference; steps up to LEVEL_STEP_COUNT are turned into text in the
    // page's level unit.
    if (reference == 0)
        PageCopy(referenceText, sizeof referenceText, label(LABEL_AUTO));
    else if (reference > LEVEL_STEP_COUNT || !LevelStepText(reference, format.unit, referenceText))
        return -1;
    return PagePrint(buffer, size, "%s, %s, %s",
                     label(source == CHLOG_SOURCE_OPTICAL ? LABEL_OPTICAL : LABEL_RF), powerText,
                     referenceText);
}

// The Metadata value: the flags and, with a limit plan, its 45 bytes as two hex digits each.
int metadataText(const tChLogPage *page, uint32_t flags, char *buffer, size_t size)
{
    // Eight digits padded with zeros, so the limit bytes start at a fixed position: flags of 0x1f0
    // give 000001f0.
    int used = PagePrint(buffer, size, "%08" PRIx32, flags);
    // Any other length means the print failed or was cut short.
    if (used != 8)
        return CHLOG_ERR_METADATA;
    // Without a limit plan the value is the eight flag digits alone.
    if (!page->lmPlan)
        return CHLOG_OK;
    for (int i = 0; i < CHLOG_LIMIT_COUNT; ++i) {
        const int32_t byte = ChLogLimitParam(page->lmPlan, i);
        // A limit that has no byte form fails the whole value, because leaving it out would shift
        // the bytes after it.
        if (byte == CHLOG_LIMIT_NONE)
            return CHLOG_ERR_METADATA;
        // Room for two digits and the terminator. With 45 limits the text grows to 8 + 90 = 98
        // characters, so the buffer needs 99 bytes. The cast to uint8_t keeps negative values at
        // two digits: -6 prints as fa, not fffffffa.
        if (size_t(used) + 3 > size ||
            PagePrint(buffer + used, size - size_t(used), "%02x", unsigned(uint8_t(byte))) != 2)
            return CHLOG_ERR_METADATA;
        used += 2;
    }
    return CHLOG_OK;
}

// Puts the header records in their fixed order and stops at the first failure. The value buffer is
// shared by most records, so it must be refilled or emptied before each use.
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
    const int state = ChLogGetState(page);
    // Any state other than passed or failed is written as not measured.
    const int stateLabel = state == CHLOG_STATE_PASSED   ? LABEL_PASSED
                           : state == CHLOG_STATE_FAILED ? LABEL_FAILED
                                                         : LABEL_NOT_MEASURED;
    if ((result = putHeader(w, label(LABEL_STATE), label(stateLabel))) != 0)
        return result;
    if (sourceText(page, w.format, value, sizeof value) < 0)
        return CHLOG_ERR_SETUP;
    if ((result = putHeader(w, label(LABEL_SOURCE), value)) != 0)
        return result;
    // The attenuation is held in tenths of a decibel: 125 prints as 12.5.
    if (TextPrintUnitN(value, sizeof value, TextPairAt(TEXT_DB), "%.1f", page->attenuation / 10.0) < 0)
        return CHLOG_ERR_SETUP;
    if ((result = putHeader(w, label(LABEL_ATTENUATION), value)) != 0)
        return result;
    // A speed the page does not know (read from a file) keeps a text the reader answers with 3.
    const char *speed = page->speed <= CHLOG_SPEED_PRECISE ? label(LABEL_FAST + int(page->speed)) : "-";
    if ((result = putHeader(w, label(LABEL_SPEED), speed)) != 0)
        return result;
    // Without a channel plan the template record is still written, with an empty value, so the
    // number of header records stays the same.
    value[0] = '\0';
    if (page->chPlan) {
        int system = 0;
        // The system number is checked for a negative value before the cast, which would otherwise
        // make it a huge index.
        if (!DevTvSystem(&system) || system < 0 || TvSysNameOf(uint32_t(system), value, sizeof value) != 0)
            return CHLOG_ERR_TV_SYSTEM;
    }
    if ((result = putHeader(w, label(LABEL_TEMPLATE), value)) != 0)
        return result;
    ChPlanGetName(page->chPlan, value, CHLOG_PLAN_NAME_SIZE);
    // Clears whatever the buffer holds after the call, so a page without a plan gets an empty
    // name.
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
    // A single empty field that ends its record, separating the header from the title rows.
    return PageRecordWriterPut(&w.records, "", 1);
}

// Puts one full row: a null field becomes an empty one, the last field closes the record, and the
// first failure ends the loop and is returned.
int putRow(Writer &w, const char *const fields[kColumns])
{
    int result = 0;
    for (int i = 0; i < kColumns && result == 0; ++i)
        result = PageRecordWriterPut(&w.records, fields[i] ? fields[i] : "", i == kColumns - 1);
    return result;
}

// The second row holds units and the third only a further name. The preBER column thus reads
// preBER, VBER, LBER from top to bottom. The three arrays must stay aligned by position with the
// fields in writeRow.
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
    // The level unit comes from the same format that writeRow converts levels with, so title and
    // numbers agree.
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
    // The buffer must hold PAGE_TEXT_SIZE bytes, as the size is not passed in.
    buffer[0] = '\0';
    // The two marker values are sorted out before printing; otherwise they would appear in the
    // page as measurements.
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
    // A plain 1 stands for no lock, while a measured ratio of one prints as 1.0E+00, so the two
    // remain distinct.
    if (ChLogSameFloat(value, CHLOG_NO_LOCK))
        PageCopy(buffer, PAGE_TEXT_SIZE, "1");
    else
        PagePrint(buffer, PAGE_TEXT_SIZE, "%.1E", double(value));
}

// Resolves the row to a plan channel and stream, fills the sixteen fields in column order and puts
// them out together at the end. A failure on the way therefore leaves no partial row behind.
int writeRow(Writer &w, uint32_t row)
{
    const tChLogPage *page = w.page;
    uint32_t ch = 0;
    uint32_t id = 0;
    if (ChLogRowToChannel(page, row, &ch, &id) != CHLOG_OK)
        return CHLOG_ERR_CHPLAN;
    const int type = int(ChPlanGetType(page->chPlan, ch));
    const uint32_t freq = ChPlanGetFreq(page->chPlan, ch);
    // The type check also guards the kTypes lookup below.
    if (type < 0 || type >= CH_TYPE_COUNT || freq == CH_NO_FREQ)
        return CHLOG_ERR_CHPLAN;

    // Zeroed, so a field that no branch fills is written empty.
    char fields[kColumns][PAGE_TEXT_SIZE] = {};
    // True for a terrestrial row whose stream is not the first of its channel. With stream ids 0
    // and 1, the row of id 0 gives false and that of id 1 gives true.
    const bool further = isTerrestrial(type) && id != CHLOG_STREAM_NONE &&
                         page->entries[ch].streamCount > 0 && page->entries[ch].streamIds[0] != id;
    PagePrint(fields[0], PAGE_TEXT_SIZE, "x%08" PRIx32, ChLogChannelWord(page->chPlan, ch, further ? 1 : 0));
    // The error mark is looked up only once the page has been judged; before that the column stays
    // empty.
    if (ChLogGetState(page) != CHLOG_STATE_NOT_MEASURED && ChLogGetError(page, ch, id, nullptr) == 1)
        PageCopy(fields[1], PAGE_TEXT_SIZE, "X");

    int system = 0;
    // Opened for this row alone. There must be no return between here and TvSysClose, or the
    // handle would leak.
    tTvSystem *tpl = DevTvSystem(&system) && system >= 0 ? TvSysOpen(uint32_t(system), nullptr) : nullptr;
    if (!tpl)
        return CHLOG_ERR_TV_SYSTEM;
    // The channel number is looked up by frequency in the device's current TV system, not taken
    // from the row or plan index.
    TplNumberAt(tpl, freq, fields[2], PAGE_TEXT_SIZE);
    TvSysClose(tpl);

    ChPlanGetChName(page->chPlan, ch, fields[3], PAGE_TEXT_SIZE);
    // Hertz to megahertz: 474000000 prints as 474.000.
    PagePrint(fields[4], PAGE_TEXT_SIZE, "%.3f", freq / 1000000.0);
    PageCopy(fields[5], PAGE_TEXT_SIZE, TextOfPair(&kTypes[type]));
    // DVB-T ids 0 and 1 are the HI and LO streams, and DVB-T2 prints the id itself. Other types
    // and other DVB-T ids leave the PLP column empty.
    if (id != CHLOG_STREAM_NONE) {
        if (type == CH_TYPE_DVBT && id <= 1)
            PageCopy(fields[6], PAGE_TEXT_SIZE, id == 0 ? "HI" : "LO");
        else if (type == CH_TYPE_DVBT2)
            PagePrint(fields[6], PAGE_TEXT_SIZE, "%" PRIu32, id);
    }
    const int modulation = ChLogGetModulation(page, ch, id, nullptr);
    if (modulation >= 0 && modulation < MODULATION_COUNT)
        PageCopy(fields[7], PAGE_TEXT_SIZE, Modulations[modulation]);

    const float level = ChLogGetLevel(page, ch, id, nullptr);
    // Only a real level is converted to the page's unit. Converting a marker would change it, and
    // decibelField would no longer recognise it.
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
    // J83A and J83C carry their first error ratio in the preBER column; the remaining types put
    // the second one there.
    ratioField(type == CH_TYPE_J83A || type == CH_TYPE_J83C ? ber1 : ChLogGetBer2(page, ch, id, nullptr),
               fields[14]);
    ratioField(ChLogGetBer3(page, ch, id, nullptr), fields[15]);

    const char *row_[kColumns];
    for (int i = 0; i < kColumns; ++i)
        row_[i] = fields[i];
    return putRow(w, row_);
}

} // namespace

// Packs a channel's settings into one word: the type in bits 0-3, the SNR setting in bits 4-5 and
// fields that depend on the type above them. Each value is masked to its width so that it cannot
// spill into its neighbour. A type out of range gives 0.
uint32_t ChLogChannelWord(const tChPlan *plan, uint32_t ch, int furtherStream)
{
    const int type = int(ChPlanGetType(plan, ch));
    if (type < 0 || type >= CH_TYPE_COUNT)
        return 0;
    uint32_t word = uint32_t(type);
    if (type != CH_TYPE_FM)
        word |= (uint32_t(ChPlanGetSnr(plan, ch)) & 3) << 4;
    // Standard in bits 6-8, system in 9-10, audio in 11-12. With SNR 1, standard 1, system 2,
    // audio 1 and no offset: 0x10 + 0x40 + 0x400 + 0x800 = 0xC50.
    if (type == CH_TYPE_ANALOG) {
        word |= (uint32_t(ChPlanGetStandard(plan, ch)) & 7) << 6;
        word |= (uint32_t(ChPlanGetSystem(plan, ch)) & 3) << 9;
        word |= (uint32_t(ChPlanGetAudio(plan, ch)) & 3) << 11;
        const int32_t offset = ChPlanGetAudio2Offset(plan, ch);
        // The upper half holds the offset divided by 1000 as a signed 16-bit number: 5850000 gives
        // 0x16DA and -1000000 gives 0xFC18. Without an offset it stays zero.
        if (offset != CH_NO_OFFSET)
            word |= uint32_t(uint16_t(int16_t(offset / 1000))) << 16;
    } else if (type == CH_TYPE_DIGITAL) {
        // The bandwidth is divided by 1000 to fit sixteen bits: 8000000 is stored as 8000. It
        // starts at bit 6 here but at bit 7 in the last branch, so a reader must look at the type
        // first.
        word |= (uint32_t(ChPlanGetBandwidth(plan, ch)) / 1000 & 0xFFFF) << 6;
    } else if (isJ83(type)) {
        // Two bits of QAM, then the symbol rate in bits 8-23.
        word |= (uint32_t(ChPlanGetQam(plan, ch)) & 3) << 6;
        word |= (uint32_t(ChPlanGetSymbolRate(plan, ch)) & 0xFFFF) << 8;
    } else {
        if (furtherStream)
            word |= FURTHER_STREAM;
        word |= (uint32_t(ChPlanGetBandwidth(plan, ch)) / 1000 & 0xFFFF) << 7;
    }
    return word;
}

// Gathers the device settings, packs them into the flags and builds the metadata before the first
// record goes to the sink, so a failure up to there produces no output. A later failure can leave
// a partial page in the sink.
int ChLogWrite(const tChLogPage *page, const tPageSink *sink)
{
    if (!page || !sink)
        return CHLOG_ERR_ARGUMENT;
    // Indexes outside the delimiter and decimal tables name no character, so they are not taken.
    uint32_t decimal = 0, delimiter = 0, date = 0, time = 0;
    int unit = 0;
    // The upper bounds keep each setting inside its bit field: 16 date formats fit four bits, 8
    // time formats and 8 units fit three.
    if (!PageDeviceSetting(DEV_SETTING_DECIMAL, PAGE_DECIMAL_COUNT, &decimal) ||
        !PageDeviceSetting(DEV_SETTING_DELIMITER, PAGE_DELIMITER_COUNT, &delimiter) || !DevLevelUnit(&unit) ||
        unit < 0 || unit >= 8 || !PageDeviceSetting(DEV_SETTING_DATE_FORMAT, 16, &date) ||
        !PageDeviceSetting(DEV_SETTING_TIME_FORMAT, 8, &time))
        return CHLOG_ERR_SETTING;

    Writer w{};
    w.page = page;
    // Of the page's own formatFlags only the three option bits are kept; the other fields come
    // from the current device settings and the page's state.
    w.flags = CHLOG_VERSION | uint32_t(ChLogGetState(page) & 3) << CHLOG_STATE_SHIFT |
              decimal << CHLOG_DECIMAL_SHIFT | delimiter << CHLOG_DELIMITER_SHIFT | date << CHLOG_DATE_SHIFT |
              time << CHLOG_TIME_SHIFT | uint32_t(unit) << CHLOG_UNIT_SHIFT |
              (page->formatFlags & 7u << CHLOG_OPTION_SHIFT);
    // Read back from the packed word, so the texts follow exactly what the Metadata record
    // declares.
    w.format = formatOf(w.flags);

    // Every limit must have its byte before anything is written.
    char metadata[PAGE_TEXT_SIZE];
    int result = metadataText(page, w.flags, metadata, sizeof metadata);
    if (result != CHLOG_OK)
        return result;

    csv_parser parser;
    if (CsvSetup(&parser) != 0)
        return CHLOG_ERR_SETUP;
    // Must come before the first record, and must use the delimiter index stored in the flags.
    csv_set_delim(&parser, static_cast<unsigned char>(PageDelimiters[delimiter]));
    PageRecordWriterInit(&w.records, &parser, *sink, PAGE_WRITER_CHANNEL_LOG);
    result = writeHeader(w, metadata);
    const uint32_t rows = ChLogRowCount(page);
    // A page without rows ends after the header, without titles.
    if (result == 0 && rows > 0)
        result = writeTitles(w);
    for (uint32_t row = 0; row < rows && result == 0; ++row)
        result = writeRow(w, row);
    // Reached on success and failure alike, since nothing returns between the setup of the parser
    // and here.
    csv_free(&parser);
    return result;
}

// Creates a TVLOG file and writes the page into it. After a failed write the file is closed but
// not deleted, and *id keeps what FmOpenFile left there, so callers must go by the result.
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
    // An error from writing takes precedence; the close result counts only when the page itself
    // was written.
    if (result == CHLOG_OK && closed != FM_OK)
        result = storeCode(closed);
    // Refreshed only after both the write and the close succeeded, so a failed save leaves the old
    // checksum in place.
    if (result == CHLOG_OK)
        page->checksum = ChLogChecksum(page);
    return result;
}

// Free the returned list with ChLogFreeList, which hands it back to the store.
uint32_t *ChLogListFiles(tFmDrive *drive, uint32_t *buffer, int *count)
{
    return FmListKindAlloc(drive, FM_KIND_TVLOG, buffer, count);
}

void ChLogFreeList(uint32_t *list)
{
    FmFreeList(list);
}

int ChLogDelete(tFmDrive *drive, uint32_t id)
{
    const int result = FmDeleteFile(drive, id);
    // Only the drive, volume and not-found failures go through storeCode. Its default would report
    // other failures as write errors, so they get the delete code here.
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
