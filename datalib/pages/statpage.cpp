/*
 * Writes and reads the records that statistics pages share and moves whole pages to and from store
 * files, leaving each kind's own content to callbacks. StatPageSaveFile creates a file and hands
 * the kind's writer a sink; StatPageWrite drives header, titles and rows onto such a sink.
 * StatPageWriteOpening and StatPageWriteClosing put the common header records, and the read
 * functions take such values apart again. The format flags tie both directions together: a time
 * has to be parsed with the date and time codes it was written with.
 */
#include "pages/statpage.h"

#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"

#include <cinttypes>
#include <cstring>

namespace {

const char kSeconds[] = "sec";

// "w", text mode, CR LF unless the page's text flags choose; and "r" in text mode with the
// separator found in the file.
constexpr uint32_t kCreateFlags = 18;
constexpr uint32_t kReadFlags = 496;

} // namespace

// Shifts each field down and masks off its neighbours. With flags 0x46001, a shift by 17 leaves 2
// as the time code; a shift by 13 leaves 35, and the mask 15 cuts that to date code 3.
tStatPageFormat StatPageFormatOf(uint32_t flags)
{
    tStatPageFormat format;
    format.decimal = PageDecimalOf(flags, STATPAGE_DECIMAL_SHIFT);
    format.timeCode = int(flags >> STATPAGE_TIME_SHIFT & 7);
    format.dateCode = int(flags >> STATPAGE_DATE_SHIFT & 15);
    return format;
}

int StatPageStoreCode(int storeResult, int creating)
{
    if (storeResult == FM_ERR_DRIVE)
        return STATPAGE_ERR_STORE_DRIVE;
    if (storeResult == FM_ERR_VOLUME || storeResult == FM_ERR_UNSUPPORTED)
        return STATPAGE_ERR_STORE_VOLUME;
    // A missing file has its own code only while creating; on opening it falls under
    // STATPAGE_ERR_FORMAT with the other store results.
    if (creating)
        return storeResult == FM_ERR_NOT_FOUND ? STATPAGE_ERR_STORE_NOT_FOUND : STATPAGE_ERR_WRITE;
    return STATPAGE_ERR_FORMAT;
}

int StatPageDeleteResult(int storeResult)
{
    switch (storeResult) {
    case FM_OK:
        return STATPAGE_OK;
    case FM_ERR_NOT_FOUND:
        return STATPAGE_ERR_NOT_FOUND;
    case FM_ERR_KIND:
    case FM_ERR_BAD_ID:
        return STATPAGE_ERR_ARGUMENT;
    default:
        return STATPAGE_ERR_DELETE;
    }
}

// --- Writing ---

int StatPageDeviceFlags(uint32_t *flags)
{
    // Index limits: a decimal separator index of 2 and delimiter indexes 3-7 name no character.
    uint32_t decimal = 0, delimiter = 0, date = 0, time = 0;
    // The limits 16 and 8 match the 4-bit date and 3-bit time fields, so an accepted index cannot
    // spill into the next field when shifted. *flags is written only after all four settings are
    // in.
    if (!PageDeviceSetting(DEV_SETTING_DECIMAL, PAGE_DECIMAL_COUNT, &decimal) ||
        !PageDeviceSetting(DEV_SETTING_DELIMITER, PAGE_DELIMITER_COUNT, &delimiter) ||
        !PageDeviceSetting(DEV_SETTING_DATE_FORMAT, 16, &date) ||
        !PageDeviceSetting(DEV_SETTING_TIME_FORMAT, 8, &time))
        return 0;
    *flags = STATPAGE_VERSION | decimal << STATPAGE_DECIMAL_SHIFT | delimiter << STATPAGE_DELIMITER_SHIFT |
             date << STATPAGE_DATE_SHIFT | time << STATPAGE_TIME_SHIFT;
    return 1;
}

// Taking the print result as an argument lets callers print and put without a test in between;
// those whose value was not printed pass 0. A negative result returns before value is used.
int StatPagePutHeader(tPageRecordWriter *records, const char *label, const char *value, int printed,
                      int failCode)
{
    if (printed < 0)
        return failCode;
    const int result = PageRecordWriterHeader(records, PageHeaderFormat, label, value);
    return result == PAGE_FORMAT_FAILED ? failCode : result;
}

// One buffer serves the device, start and duration values in turn, so each record has to be put
// before the next value is printed. The first failure returns at once, with the earlier records
// already handed to the writer.
int StatPageWriteOpening(tPageRecordWriter *records, const tStatPageOpening *opening,
                         const tStatPageFormat *format)
{
    char value[PAGE_TEXT_SIZE];
    int result;
    if ((result = StatPagePutHeader(records, opening->pageLabel, opening->name, 0, STATPAGE_ERR_VALUE)) != 0)
        return result;
    int printed = PagePrint(value, sizeof value, "%s (%s)", opening->device, opening->deviceInfo);
    if ((result = StatPagePutHeader(records, TextOfPair(&PageLabelDevice), value, printed,
                                    STATPAGE_ERR_VALUE)) != 0)
        return result;
    if (!PageTimeText(opening->time, format->timeCode, format->dateCode, value, sizeof value))
        return STATPAGE_ERR_TIME;
    if ((result = StatPagePutHeader(records, TextOfPair(&PageLabelMeasured), value, 0, STATPAGE_ERR_VALUE)) !=
        0)
        return result;
    char duration[16];
    PageDurationText(opening->duration, duration, sizeof duration);
    // An interval of 60 ends the value in " / 60 sec"; StatPageReadDuration relies on that slash
    // and that unit when it reads the value back.
    printed = PagePrint(value, sizeof value, "%s / %" PRIu32 " %s", duration, opening->interval, kSeconds);
    return StatPagePutHeader(records, TextOfPair(&PageLabelDuration), value, printed, STATPAGE_ERR_VALUE);
}

int StatPageWriteClosing(tPageRecordWriter *records, uint32_t flags)
{
    char value[PAGE_TEXT_SIZE];
    // Eight digits with leading zeros, so flags 0x46001 become "00046001".
    const int printed = PagePrint(value, sizeof value, "%08" PRIx32, flags);
    const int result =
        StatPagePutHeader(records, TextOfPair(&PageLabelMetadata), value, printed, STATPAGE_ERR_METADATA);
    if (result != 0)
        return result;
    return PageRecordWriterPut(records, "", 1);
}

int StatPageWrite(tPageRecordWriter *records, const tPageSink *sink, uint32_t flags,
                  const tStatPageBody *body, void *context)
{
    csv_parser parser;
    if (CsvSetup(&parser) != 0)
        return STATPAGE_ERR_SETUP;
    csv_set_delim(&parser, static_cast<unsigned char>(PageDelimiterOf(flags, STATPAGE_DELIMITER_SHIFT)));
    // The writer is given the address of a parser that lives in this call and is freed at its end,
    // so records is meant for use by the callbacks during the call, not afterwards.
    PageRecordWriterInit(records, &parser, *sink, PAGE_WRITER_STATISTICS);
    int result = body->header(context);
    if (result == 0)
        result = body->titles(context);
    // The result test stops at the first row that fails and also skips the rows after a failed
    // header or title. Control still reaches csv_free. With no rows the page ends after its
    // titles.
    for (uint32_t i = 0; i < body->rows && result == 0; ++i)
        result = body->row(context, i);
    csv_free(&parser);
    return result;
}

// --- Reading ---

int StatPageReadDevice(const char *value, char *device, size_t deviceSize, char *info, size_t infoSize)
{
    const char *open = std::strchr(value, '(');
    if (!open || open == value)
        return 1;
    // The info ends at the first closing parenthesis after the opening one. "QX-410 (SN 12)" has
    // them at 7 and 13, which gives a device of 6 characters without its blank and an info of 5.
    const char *close = std::strchr(open + 1, ')');
    if (!close || close == open + 1)
        return 1;
    // The device is followed by the blank before the parenthesis.
    size_t deviceLength = size_t(open - value);
    if (value[deviceLength - 1] == ' ')
        --deviceLength;
    const size_t infoLength = size_t(close - open - 1);
    // Each part goes through a buffer of PAGE_TEXT_SIZE: a longer part is no device text.
    if (deviceLength >= PAGE_TEXT_SIZE || infoLength >= PAGE_TEXT_SIZE)
        return 1;
    char deviceText[PAGE_TEXT_SIZE];
    std::memcpy(deviceText, value, deviceLength);
    deviceText[deviceLength] = '\0';
    char infoText[PAGE_TEXT_SIZE];
    std::memcpy(infoText, open + 1, infoLength);
    infoText[infoLength] = '\0';
    // The outputs are filled only after both parts have passed their checks, so a refused value
    // leaves them as they were.
    PageCopy(device, deviceSize, deviceText);
    PageCopy(info, infoSize, infoText);
    return 0;
}

int StatPageReadDuration(const char *value, uint32_t *duration, uint32_t *interval)
{
    char parts[2][PAGE_TEXT_SIZE];
    if (!PageSplit(value, '/', parts, 2))
        return 1;
    // The unit has to go before the number is parsed. The limit UINT32_MAX then makes the later
    // narrowing to 32 bits lossless.
    PageCutUnit(parts[1], kSeconds);
    uint64_t number = 0;
    uint32_t seconds = 0;
    if (!PageDurationParse(parts[0], &seconds) || !PageParseUnsigned(parts[1], UINT32_MAX, &number))
        return 1;
    *duration = seconds;
    *interval = uint32_t(number);
    return 0;
}

// --- Page files ---

int StatPageSaveFile(tFmDrive *drive, uint32_t kind, uint32_t textFlags, uint32_t *id, tStatPageWriter write,
                     void *context)
{
    *id = 0;
    const int opened = FmOpenFile(drive, id, kind, textFlags | kCreateFlags);
    if (opened != FM_OK)
        return StatPageStoreCode(opened, 1);
    tPageFile file{drive, *id};
    const tPageSink sink = PageFileSink(&file);
    // The file is closed whether or not the writing succeeds. A failure of the writer keeps its
    // own code even when the close fails too.
    const int result = write(context, &sink);
    // A close that fails loses what was written.
    const int closed = FmCloseFile(drive, *id);
    return result == STATPAGE_OK && closed != FM_OK ? STATPAGE_ERR_WRITE : result;
}

int StatPageLoadFile(tFmDrive *drive, uint32_t kind, uint32_t id, int what, tStatPageReader read,
                     void *context)
{
    const int opened = FmOpenFile(drive, &id, kind, kReadFlags);
    if (opened != FM_OK) {
        if (what == STATPAGE_READ_HEADER)
            return StatPageStoreCode(opened, 0);
        // For a whole page a drive failure counts as STATPAGE_ERR_FORMAT, while a header read
        // reports it as STATPAGE_ERR_STORE_DRIVE.
        return opened == FM_ERR_VOLUME || opened == FM_ERR_UNSUPPORTED ? STATPAGE_ERR_STORE_VOLUME
                                                                       : STATPAGE_ERR_FORMAT;
    }
    tPageFile file{drive, id};
    const tPageSource source = PageFileSource(&file);
    const int result = read(context, &source);
    FmCloseFile(drive, id);
    return result;
}
