/*
 * Converts a page of IPTV measurements between memory and delimited text, and offers listing,
 * result-code and name helpers for stored files. Writing packs the device's format settings into
 * one flag word, then sends header rows, two title rows and the records through a shared Writer
 * until the first nonzero result. Reading takes the header first, because its flag word tells the
 * table step how times are formatted. Cells gather in a TableReader and are appended to the page
 * at the end of each row. Rows and columns are known by position, so the writing and reading
 * halves must change together.
 */
#include "ipstat.h"

#include "filestore.h"
#include "numutil.h"

#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// These values index kLabels, so both lists must keep the same order.
enum
{
    LABEL_PAGE,
    LABEL_STREAM,
    LABEL_BITRATE,
    LABEL_ERRORED,
    LABEL_MLT,
    LABEL_DF,
    LABEL_IAT,
    LABEL_DF_MIN,
    LABEL_DF_AVR,
    LABEL_DF_MAX,
    LABEL_IAT_MIN,
    LABEL_IAT_AVR,
    LABEL_IAT_MAX,
    LABEL_COUNT
};

// Each pair holds the English text first and the Russian text second. The Russian is spelled in
// single-byte escapes, with its readable form in the comment above the entry.
const tTextPair kLabels[LABEL_COUNT] = {
    // Страница статистики IPTV
    {{"IPTV Statistics page",
      "\xD1\xF2\xF0\xE0\xED\xE8\xF6\xE0 \xF1\xF2\xE0\xF2\xE8\xF1\xF2\xE8\xEA\xE8 IPTV"}},
    // Источник/тип потока
    {{"Stream Source/Type", "\xC8\xF1\xF2\xEE\xF7\xED\xE8\xEA/\xF2\xE8\xEF \xEF\xEE\xF2\xEE\xEA\xE0"}},
    // Скорость IP/MPEG
    {{"IP/MPEG Bitrate", "\xD1\xEA\xEE\xF0\xEE\xF1\xF2\xFC IP/MPEG"}},
    {{"ES/SES", "ES/SES"}},
    {{"MLT", "MLT"}},
    // DF мин/сред/макс
    {{"DF min/avr/max", "DF \xEC\xE8\xED/\xF1\xF0\xE5\xE4/\xEC\xE0\xEA\xF1"}},
    // IAT мин/сред/макс
    {{"IAT min/avr/max", "IAT \xEC\xE8\xED/\xF1\xF0\xE5\xE4/\xEC\xE0\xEA\xF1"}},
    // DF мин., DF сред., DF макс.
    {{"DF min.", "DF \xEC\xE8\xED."}},
    {{"DF avr.", "DF \xF1\xF0\xE5\xE4."}},
    {{"DF max.", "DF \xEC\xE0\xEA\xF1."}},
    // IAT мин., IAT сред., IAT макс.
    {{"IAT min.", "IAT \xEC\xE8\xED."}},
    {{"IAT avr.", "IAT \xF1\xF0\xE5\xE4."}},
    {{"IAT max.", "IAT \xEC\xE0\xEA\xF1."}},
};

// Indexed by the header's protocol number. The writer looks names up here and readStream searches
// the same table, so the spelling must serve both.
const char *const kProtocols[2] = {"UDP", "RTP"};
const char kSeconds[] = "sec";
const char kMegabits[] = "Mbit/s";

const char *label(int index)
{
    return TextOfPair(&kLabels[index]);
}

// One missing value is enough, because min, average and max are printed together or not at all.
bool anyNone(const uint32_t values[3])
{
    return values[0] == IPSTAT_NONE32 || values[1] == IPSTAT_NONE32 || values[2] == IPSTAT_NONE32;
}

struct Format
{
    char decimal;
    int timeCode;
    int dateCode;
};

// Unpacks the display settings from a flag word. The writer and both field readers use it, so they
// agree on the bit positions.
Format formatOf(uint32_t flags)
{
    Format format;
    format.decimal = PageDecimalOf(flags, IPSTAT_DECIMAL_SHIFT);
    // The shift binds tighter than the mask, so the field is moved down first and then cut to
    // three bits, 0 to 7. The date field below has four bits, 0 to 15. IpStatWrite passes matching
    // limits of 8 and 16.
    format.timeCode = int(flags >> IPSTAT_TIME_SHIFT & 7);
    format.dateCode = int(flags >> IPSTAT_DATE_SHIFT & 15);
    return format;
}

const tPageLayout kLayout = {IPSTAT_HEADER_RECORDS,
                             IPSTAT_VERSION,
                             IPSTAT_ERR_VERSION,
                             IPSTAT_ERR_SETUP,
                             0,
                             0,
                             IPSTAT_DECIMAL_SHIFT,
                             IPSTAT_DELIMITER_SHIFT,
                             PAGE_STAT_LINE_SIZE,
                             2,
                             nullptr};

// --- Writing ---

struct Writer
{
    tPageRecordWriter records;
    const tIpStatPage *page;
    Format format;
    // The same word that is printed on the metadata row; format is decoded from it, so the text
    // always matches what the row announces.
    uint32_t flags;
};

// Writes one label and value row. The printed argument is the result of the formatting that made
// the value: a negative one stops the row and returns failCode. Callers whose value was not made
// by PagePrint pass 0.
int putHeader(Writer &w, const char *labelText, const char *value, int printed, int failCode)
{
    if (printed < 0)
        return failCode;
    const int result = PageRecordWriterHeader(&w.records, PageHeaderFormat, labelText, value);
    // Only a formatting failure is translated to the caller's code; other results pass through
    // unchanged.
    return result == PAGE_FORMAT_FAILED ? failCode : result;
}

// Prints three values stored in tenths, so 12, 345 and 7 become "1.2 / 34.5 / 0.7" plus the unit.
// If any of them is missing the text stays empty and 0 is returned, which putHeader accepts as a
// valid empty value.
int tenthsText(char *buffer, size_t size, const uint32_t values[3])
{
    buffer[0] = '\0';
    if (anyNone(values))
        return 0;
    return PagePrint(buffer, size, "%.1f / %.1f / %.1f %s", values[0] / 10.0, values[1] / 10.0,
                     values[2] / 10.0, TextAt(TEXT_MS));
}

// Writes ten value rows, the metadata row and a closing empty record. The order of the first ten
// is the index that readHeaderField switches on, so a row added or moved here needs the same
// change there.
int writeHeader(Writer &w)
{
    const tIpStatHeader &h = w.page->header;
    char value[PAGE_TEXT_SIZE];
    int result;

    if ((result = putHeader(w, label(LABEL_PAGE), h.name, 0, IPSTAT_ERR_VALUE)) != 0)
        return result;
    int printed = PagePrint(value, sizeof value, "%s (%s)", h.device, h.deviceInfo);
    if ((result = putHeader(w, TextOfPair(&PageLabelDevice), value, printed, IPSTAT_ERR_VALUE)) != 0)
        return result;
    if (!PageTimeText(h.time, w.format.timeCode, w.format.dateCode, value, sizeof value))
        return IPSTAT_ERR_TIME;
    if ((result = putHeader(w, TextOfPair(&PageLabelMeasured), value, 0, IPSTAT_ERR_VALUE)) != 0)
        return result;
    char duration[16];
    PageDurationText(h.duration, duration, sizeof duration);
    printed = PagePrint(value, sizeof value, "%s / %" PRIu32 " %s", duration, h.interval, kSeconds);
    if ((result = putHeader(w, TextOfPair(&PageLabelDuration), value, printed, IPSTAT_ERR_VALUE)) != 0)
        return result;

    // The check must come before the lookup below, since the protocol number indexes a table of
    // two names.
    if (h.protocol > IPSTAT_RTP)
        return IPSTAT_ERR_VALUE;
    printed = PagePrint(value, sizeof value, "%u.%u.%u.%u:%u / %s", h.address[0], h.address[1], h.address[2],
                        h.address[3], unsigned(h.port), kProtocols[h.protocol]);
    if ((result = putHeader(w, label(LABEL_STREAM), value, printed, IPSTAT_ERR_VALUE)) != 0)
        return result;
    // Bits per second are shown as megabits with three decimals, so 12345678 is written as 12.346.
    // Digits below a thousand bits per second do not survive a write and read.
    printed = PagePrint(value, sizeof value, "%.3f / %.3f %s", h.ipBitrate * 0.000001,
                        h.mpegBitrate * 0.000001, kMegabits);
    // An empty result counts as a failure here as well, so 0 is turned into the negative value
    // that putHeader rejects.
    if ((result = putHeader(w, label(LABEL_BITRATE), value, printed > 0 ? printed : -1, IPSTAT_ERR_VALUE)) !=
        0)
        return result;

    value[0] = '\0';
    printed = 0;
    // ES and SES are shown only as a pair; if either is missing the row keeps its label with an
    // empty value, and the reader turns that back into two missing values.
    if (h.es != IPSTAT_NONE32 && h.ses != IPSTAT_NONE32)
        printed = PagePrint(value, sizeof value, "%" PRIu32 " / %" PRIu32, h.es, h.ses);
    if ((result = putHeader(w, label(LABEL_ERRORED), value, printed, IPSTAT_ERR_VALUE)) != 0)
        return result;
    value[0] = '\0';
    printed = 0;
    if (h.mlt != IPSTAT_NONE64)
        printed = PagePrint(value, sizeof value, "%" PRIu64, h.mlt);
    if ((result = putHeader(w, label(LABEL_MLT), value, printed, IPSTAT_ERR_VALUE)) != 0)
        return result;
    printed = tenthsText(value, sizeof value, h.df);
    if ((result = putHeader(w, label(LABEL_DF), value, printed, IPSTAT_ERR_VALUE)) != 0)
        return result;
    printed = tenthsText(value, sizeof value, h.iat);
    if ((result = putHeader(w, label(LABEL_IAT), value, printed, IPSTAT_ERR_VALUE)) != 0)
        return result;

    // Eight hexadecimal digits with leading zeros. This row has its own failure code, unlike the
    // value rows above.
    printed = PagePrint(value, sizeof value, "%08" PRIx32, w.flags);
    if ((result = putHeader(w, TextOfPair(&PageLabelMetadata), value, printed, IPSTAT_ERR_METADATA)) != 0)
        return result;
    // A record with a single empty field separates the header from the table.
    return PageRecordWriterPut(&w.records, "", 1);
}

// Writes two records, the column titles and then their units. The loops stop at the first nonzero
// result, which is returned.
int writeTitles(Writer &w)
{
    const char *titles[10] = {TextOfPair(&PageLabelTime),
                              "ES",
                              "SES",
                              "MLR",
                              label(LABEL_DF_MIN),
                              label(LABEL_DF_AVR),
                              label(LABEL_DF_MAX),
                              label(LABEL_IAT_MIN),
                              label(LABEL_IAT_AVR),
                              label(LABEL_IAT_MAX)};
    int result = 0;
    for (int i = 0; i < 10 && result == 0; ++i)
        result = PageRecordWriterPut(&w.records, titles[i], i == 9);
    // The first four columns (time, ES, SES and MLR) have no unit; the six DF and IAT columns are
    // in milliseconds.
    for (int i = 0; i < 10 && result == 0; ++i)
        result = PageRecordWriterPut(&w.records, i < 4 ? "" : TextAt(TEXT_MS), i == 9);
    return result;
}

// Formats all ten cells before putting out any, so a value that cannot be formatted leaves no
// partial row behind. Cells start empty, and a missing value simply stays that way.
int writeRow(Writer &w, const tIpStatRecord &r)
{
    char fields[10][PAGE_TEXT_SIZE] = {};
    if (!PageTimeText(r.time, w.format.timeCode, w.format.dateCode, fields[0], PAGE_TEXT_SIZE))
        return IPSTAT_ERR_TIME;
    // As in the header, ES and SES appear together or both cells stay empty.
    if (r.es != IPSTAT_NONE32 && r.ses != IPSTAT_NONE32 &&
        (PagePrint(fields[1], PAGE_TEXT_SIZE, "%" PRIu32, r.es) < 0 ||
         PagePrint(fields[2], PAGE_TEXT_SIZE, "%" PRIu32, r.ses) < 0))
        return IPSTAT_ERR_VALUE;
    if (r.mlr != IPSTAT_NONE64 && PagePrint(fields[3], PAGE_TEXT_SIZE, "%" PRIu64, r.mlr) < 0)
        return IPSTAT_ERR_VALUE;
    for (int i = 0; i < 3; ++i) {
        // DF takes cells 4 to 6 and IAT cells 7 to 9, the same offsets that readRowField
        // subtracts.
        if (r.df[i] != IPSTAT_NONE32 && PagePrint(fields[4 + i], PAGE_TEXT_SIZE, "%.1f", r.df[i] / 10.0) < 0)
            return IPSTAT_ERR_VALUE;
        if (r.iat[i] != IPSTAT_NONE32 &&
            PagePrint(fields[7 + i], PAGE_TEXT_SIZE, "%.1f", r.iat[i] / 10.0) < 0)
            return IPSTAT_ERR_VALUE;
    }
    int result = 0;
    for (int i = 0; i < 10 && result == 0; ++i)
        result = PageRecordWriterPut(&w.records, fields[i], i == 9);
    return result;
}

// --- Reading ---

int readDevice(const char *value, tIpStatHeader &h)
{
    // Splits "device (info)" at the first opening bracket and the first closing one after it. Both
    // parts must hold at least one character, and text after the closing bracket is ignored.
    const char *open = std::strchr(value, '(');
    if (!open || open == value)
        return 1;
    const char *close = std::strchr(open + 1, ')');
    if (!close || close == open + 1)
        return 1;
    // For "QX-410 (A1)" the bracket is at 7, so the length starts as 7 and drops to 6 with the
    // space before it. The closing bracket is at 10, which gives an info length of 10 - 7 - 1 = 2.
    size_t deviceLength = size_t(open - value);
    if (value[deviceLength - 1] == ' ')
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

// Parses "duration / interval unit". Both parts must be valid before either is stored, so a bad
// value leaves the header as it was.
int readDuration(const char *value, tIpStatHeader &h)
{
    char parts[2][PAGE_TEXT_SIZE];
    if (!PageSplit(value, '/', parts, 2))
        return 1;
    // The interval is written with its unit.
    PageCutUnit(parts[1], kSeconds);
    uint64_t interval = 0;
    uint32_t duration = 0;
    if (!PageDurationParse(parts[0], &duration) || !PageParseUnsigned(parts[1], UINT32_MAX, &interval))
        return 1;
    h.duration = duration;
    h.interval = uint32_t(interval);
    return 0;
}

// Takes the text apart from the outside in: the slash separates endpoint from protocol, the colon
// separates host from port, and the dots give four octets. Octets above 255 or a port above 65535
// are refused before the header is touched.
int readStream(const char *value, tIpStatHeader &h)
{
    char sides[2][PAGE_TEXT_SIZE];
    char endpoint[2][PAGE_TEXT_SIZE];
    char octets[4][PAGE_TEXT_SIZE];
    if (!PageSplit(value, '/', sides, 2) || !PageSplit(sides[0], ':', endpoint, 2) ||
        !PageSplit(endpoint[0], '.', octets, 4))
        return 1;
    uint8_t address[4];
    for (int i = 0; i < 4; ++i) {
        uint64_t octet = 0;
        if (!PageParseUnsigned(octets[i], 255, &octet))
            return 1;
        address[i] = uint8_t(octet);
    }
    uint64_t port = 0;
    if (!PageParseUnsigned(endpoint[1], 65535, &port))
        return 1;
    std::memcpy(h.address, address, sizeof address);
    h.port = uint16_t(port);
    // A name that matches neither entry is not an error; the protocol already in the header stays.
    for (uint32_t protocol = 0; protocol < 2; ++protocol) {
        if (std::strcmp(sides[1], kProtocols[protocol]) == 0)
            h.protocol = protocol;
    }
    return 0;
}

// Cuts the unit out of the text in place, so it needs a writable copy. The unit is required. Both
// rates are converted before either is stored.
int readBitrates(char *text, tIpStatHeader &h)
{
    char parts[2][PAGE_TEXT_SIZE];
    if (!PageCutUnit(text, kMegabits) || !PageSplit(text, '/', parts, 2))
        return 1;
    uint64_t rates[2];
    for (int i = 0; i < 2; ++i) {
        // Megabits become bits per second: 12.346 is scaled to 12346000. A result that does not
        // fit in 32 bits fails the field.
        if (!PageScale(ParseNumber(parts[i], 0), 1000000.0L, UINT32_MAX, &rates[i]))
            return 1;
    }
    h.ipBitrate = uint32_t(rates[0]);
    h.mpegBitrate = uint32_t(rates[1]);
    return 0;
}

// DF (every part a number) and IAT (a part that is no number keeps its value).
int readTenths(char *text, bool strict, uint32_t target[3])
{
    // Empty text is how the writer shows missing values, so it sets all three to none, in strict
    // mode or not.
    if (!text[0]) {
        target[0] = target[1] = target[2] = IPSTAT_NONE32;
        return 0;
    }
    char parts[3][PAGE_TEXT_SIZE];
    if (!PageCutUnit(text, TextAt(TEXT_MS)) || !PageSplit(text, '/', parts, 3))
        return 1;
    uint32_t values[3];
    for (int i = 0; i < 3; ++i) {
        uint64_t value = 0;
        // The limit is one below the missing-value mark, so no number read from the text can be
        // mistaken for it. A part such as 12.5 is stored as 125.
        if (PageScale(ParseNumber(parts[i], 0), 10.0L, IPSTAT_NONE32 - 1, &value))
            values[i] = uint32_t(value);
        else if (strict)
            return 1;
        else
            values[i] = target[i];
    }
    // Stored in one go, so a strict failure part way through leaves the old three values in place.
    std::memcpy(target, values, sizeof values);
    return 0;
}

// Callback for one header row; returns 0 when the value was accepted and 1 when not. The index is
// the row's position as written by writeHeader, and flags supply the time and date codes for row
// 2.
int readHeaderField(void *context, int index, const char *value, uint32_t flags)
{
    tIpStatHeader &h = *static_cast<tIpStatHeader *>(context);
    const Format format = formatOf(flags);
    if (!value)
        value = "";
    // Rows 0 to 5 must have a value. Rows 6 to 9 may be empty, because the writer leaves them so
    // for missing measurements.
    if (index <= 5 && !value[0])
        return 1;
    // The bitrate and tenths readers cut the unit out of their text, so they work on this copy and
    // not on the caller's constant string.
    char text[PAGE_TEXT_SIZE];
    PageCopy(text, sizeof text, value);
    char parts[2][PAGE_TEXT_SIZE];
    uint64_t numbers[2];
    switch (index) {
    case 0:
        PageCopy(h.name, sizeof h.name, value);
        return 0;
    case 1:
        return readDevice(value, h);
    case 2:
        return PageTimeParse(value, format.timeCode, format.dateCode, &h.time) ? 0 : 1;
    case 3:
        return readDuration(value, h);
    case 4:
        return readStream(value, h);
    case 5:
        return readBitrates(text, h);
    case 6:
        if (!text[0]) {
            h.es = h.ses = IPSTAT_NONE32;
            return 0;
        }
        if (!PageSplit(text, '/', parts, 2) || !PageParseUnsigned(parts[0], UINT32_MAX, &numbers[0]) ||
            !PageParseUnsigned(parts[1], UINT32_MAX, &numbers[1]))
            return 1;
        h.es = uint32_t(numbers[0]);
        h.ses = uint32_t(numbers[1]);
        return 0;
    case 7:
        if (!text[0]) {
            h.mlt = IPSTAT_NONE64;
            return 0;
        }
        if (!PageParseUnsigned(text, IPSTAT_NONE64, &numbers[0]))
            return 1;
        h.mlt = numbers[0];
        return 0;
    case 8:
        return readTenths(text, true, h.df);
    case 9:
        return readTenths(text, false, h.iat);
    default:
        return 1;
    }
}

// State of the table pass: readRowField fills the record cell by cell, and readRowEnd moves it to
// the page. The page is borrowed, not owned.
struct TableReader
{
    tIpStatPage *page;
    tIpStatRecord record;
};

// Callback for one table cell. It always returns 0: a cell that cannot be read becomes a missing
// value and does not stop the load, unlike a bad header row.
int readRowField(void *context, int index, const char *text, size_t length, uint32_t flags)
{
    auto *reader = static_cast<TableReader *>(context);
    tIpStatRecord &r = reader->record;
    const Format format = formatOf(flags);
    uint64_t value = 0;
    switch (index) {
    case 0:
        // An empty time cell leaves the time at the 0 set for a fresh record; only text that fails
        // to parse marks it as missing.
        if (length > 0 && !PageTimeParse(text, format.timeCode, format.dateCode, &r.time))
            r.time = IPSTAT_NONE32;
        break;
    case 1:
    case 2:
        (index == 1 ? r.es : r.ses) =
            PageParseUnsigned(text, UINT32_MAX, &value) ? uint32_t(value) : IPSTAT_NONE32;
        break;
    case 3:
        r.mlr = PageParseUnsigned(text, IPSTAT_NONE64, &value) ? value : IPSTAT_NONE64;
        break;
    default:
        // Columns 4 to 6 land in df[0] to df[2] and columns 7 to 9 in iat[0] to iat[2]. Columns
        // past 9 are ignored.
        if (index <= 9) {
            uint32_t &target = index <= 6 ? r.df[index - 4] : r.iat[index - 7];
            target = PageScale(ParseNumber(text, 0), 10.0L, IPSTAT_NONE32 - 1, &value) ? uint32_t(value)
                                                                                       : IPSTAT_NONE32;
        }
        break;
    }
    return 0;
}

// Appends the finished row and passes on the result, so a page that is already full reports an
// argument error here.
int readRowEnd(void *context)
{
    auto *reader = static_cast<TableReader *>(context);
    const int result = IpStatAddRecord(reader->page, &reader->record);
    // Without this reset, a row with fewer cells would inherit the last values of the row before
    // it. Its unset cells are zero instead.
    std::memset(&reader->record, 0, sizeof reader->record);
    return result;
}

uint32_t *listKind(tFmDrive *drive, uint32_t kind, uint32_t *buffer, int *count)
{
    return FmListKindAlloc(drive, kind, buffer, count);
}

} // namespace

// Makes a page with default names and room for a fixed number of records. The caller owns it and
// releases it with IpStatFree. A capacity of 0 is valid and gives a page for header use only.
tIpStatPage *IpStatCreate(uint32_t capacity, int *code)
{
    auto *page = static_cast<tIpStatPage *>(std::calloc(1, sizeof(tIpStatPage)));
    if (!page) {
        if (code)
            *code = IPSTAT_ERR_MEMORY;
        return nullptr;
    }
    PageCopy(page->header.name, sizeof page->header.name, "new iptv log");
    PageCopy(page->header.device, sizeof page->header.device, "QX-410");
    page->textFlags = FM_TEXT_FLAGS_NONE;
    page->formatFlags = IPSTAT_VERSION;
    int result = IPSTAT_OK;
    if (capacity > 0) {
        page->records = static_cast<tIpStatRecord *>(std::calloc(capacity, sizeof(tIpStatRecord)));
        // If only the record array fails, the page is still returned, with capacity 0 and a memory
        // error in code. A caller must therefore check the code and not just the pointer.
        if (page->records)
            page->capacity = capacity;
        else
            result = IPSTAT_ERR_MEMORY;
    }
    if (code)
        *code = result;
    return page;
}

// Frees the records before the page that points to them. A null page is reported as an argument
// error and is otherwise harmless.
int IpStatFree(tIpStatPage *page)
{
    if (!page)
        return IPSTAT_ERR_ARGUMENT;
    std::free(page->records);
    std::free(page);
    return IPSTAT_OK;
}

// Replaces the whole header, but only if name, device and device info are all non-empty. A refused
// call leaves the page unchanged.
int IpStatSetHeader(tIpStatPage *page, const tIpStatHeader *header)
{
    if (!page || !header || !header->name[0] || !header->device[0] || !header->deviceInfo[0])
        return IPSTAT_ERR_ARGUMENT;
    page->header = *header;
    // The copied arrays may be filled to the last byte, so each is ended here before it is used as
    // a string.
    page->header.name[IPSTAT_TEXT_SIZE - 1] = '\0';
    page->header.device[IPSTAT_TEXT_SIZE - 1] = '\0';
    page->header.deviceInfo[IPSTAT_TEXT_SIZE - 1] = '\0';
    return IPSTAT_OK;
}

int IpStatGetHeader(const tIpStatPage *page, tIpStatHeader *header)
{
    if (!page || !header)
        return IPSTAT_ERR_ARGUMENT;
    *header = page->header;
    return IPSTAT_OK;
}

// Copies the record into the next free slot. The array never grows: a page of capacity 2 takes two
// records and refuses the third with IPSTAT_ERR_ARGUMENT.
int IpStatAddRecord(tIpStatPage *page, const tIpStatRecord *record)
{
    if (!page || !record || !page->records || page->count >= page->capacity)
        return IPSTAT_ERR_ARGUMENT;
    page->records[page->count++] = *record;
    return IPSTAT_OK;
}

uint32_t IpStatRecordCount(const tIpStatPage *page)
{
    return page ? page->count : 0;
}

// Hands out a copy, so changing it does not change the page. Valid indexes are 0 to count - 1.
int IpStatGetRecord(const tIpStatPage *page, uint32_t index, tIpStatRecord *record)
{
    if (!page || !record || index >= page->count)
        return IPSTAT_ERR_ARGUMENT;
    *record = page->records[index];
    return IPSTAT_OK;
}

// Reads the device's format settings, then writes header, titles and records to the sink. Nothing
// is sent if a setting cannot be read. A failure later on leaves the sink with the records already
// put out.
int IpStatWrite(const tIpStatPage *page, const tPageSink *sink)
{
    if (!page || !sink)
        return IPSTAT_ERR_ARGUMENT;
    // Index limits: a decimal separator index of 2 and delimiter indexes 3-7 name no character.
    uint32_t decimal = 0, delimiter = 0, date = 0, time = 0;
    if (!PageDeviceSetting(DEV_SETTING_DECIMAL, PAGE_DECIMAL_COUNT, &decimal) ||
        !PageDeviceSetting(DEV_SETTING_DELIMITER, PAGE_DELIMITER_COUNT, &delimiter) ||
        !PageDeviceSetting(DEV_SETTING_DATE_FORMAT, 16, &date) ||
        !PageDeviceSetting(DEV_SETTING_TIME_FORMAT, 8, &time))
        return IPSTAT_ERR_SETTING;

    Writer w{};
    w.page = page;
    // The page's own formatFlags are not used: the text follows the device's settings at the time
    // of writing.
    w.flags = IPSTAT_VERSION | decimal << IPSTAT_DECIMAL_SHIFT | delimiter << IPSTAT_DELIMITER_SHIFT |
              date << IPSTAT_DATE_SHIFT | time << IPSTAT_TIME_SHIFT;
    w.format = formatOf(w.flags);

    csv_parser parser;
    if (CsvSetup(&parser) != 0)
        return IPSTAT_ERR_SETUP;
    csv_set_delim(&parser, static_cast<unsigned char>(PageDelimiters[delimiter]));
    PageRecordWriterInit(&w.records, &parser, *sink, PAGE_WRITER_STATISTICS);
    // Failures from here on run through to the end instead of returning, so the parser is freed on
    // every path.
    int result = writeHeader(w);
    if (result == 0)
        result = writeTitles(w);
    for (uint32_t i = 0; i < page->count && page->records && result == 0; ++i)
        result = writeRow(w, page->records[i]);
    csv_free(&parser);
    return result;
}

// Reads the header alone, without building a page. IpStatRead uses it for its first step.
int IpStatReadHeader(const tPageSource *source, tIpStatHeader *header, uint32_t *flags)
{
    if (!source || !header)
        return IPSTAT_ERR_ARGUMENT;
    return PageReadHeader(source, &kLayout, readHeaderField, header, nullptr, 0, flags);
}

// Returns a complete page or null, never a partly read one. Each step runs only if the one before
// it succeeded.
tIpStatPage *IpStatRead(const tPageSource *source, int *code)
{
    int result = IPSTAT_OK;
    tIpStatPage *page = source ? IpStatCreate(IPSTAT_LOAD_CAPACITY, &result) : nullptr;
    if (!source)
        result = IPSTAT_ERR_ARGUMENT;
    if (page && result == IPSTAT_OK)
        result = IpStatReadHeader(source, &page->header, &page->formatFlags);
    if (page && result == IPSTAT_OK) {
        TableReader reader{page, {}};
        // This must follow the header step, which stored the flag word in page->formatFlags; the
        // cells are decoded with it.
        result = PageReadTable(source, &kLayout, page->formatFlags, readRowField, readRowEnd, &reader);
    }
    // This also covers a page whose record array could not be allocated, which IpStatCreate
    // returns together with an error.
    if (result != IPSTAT_OK) {
        IpStatFree(page);
        page = nullptr;
    }
    if (code)
        *code = result;
    return page;
}

uint32_t *IpStatListFiles(tFmDrive *drive, uint32_t *buffer, int *count)
{
    return listKind(drive, FM_KIND_IPSTAT, buffer, count);
}

void IpStatFreeList(uint32_t *list)
{
    FmFreeList(list);
}

// Only translates a store result that the caller already has; it deletes nothing itself.
// Unsupported operations fall under the general delete error here, while MpegAnDeleteResult
// reports them as busy.
int IpStatDeleteResult(int storeResult)
{
    switch (storeResult) {
    case FM_OK:
        return IPSTAT_OK;
    case FM_ERR_NOT_FOUND:
        return IPSTAT_ERR_NOT_FOUND;
    case FM_ERR_KIND:
    case FM_ERR_BAD_ID:
        return IPSTAT_ERR_ARGUMENT;
    default:
        return IPSTAT_ERR_DELETE;
    }
}

uint32_t *MpegAnListFiles(tFmDrive *drive, uint32_t *buffer, int *count)
{
    return listKind(drive, FM_KIND_MPEGAN, buffer, count);
}

void MpegAnFreeList(uint32_t *list)
{
    FmFreeList(list);
}

int MpegAnDeleteResult(int storeResult)
{
    switch (storeResult) {
    case FM_OK:
        return MPEGAN_OK;
    case FM_ERR_NOT_FOUND:
        return MPEGAN_ERR_NOT_FOUND;
    case 6: // no store result of this build has the number; kept with the busy answers
    case FM_ERR_UNSUPPORTED:
        return MPEGAN_ERR_BUSY;
    case FM_ERR_KIND:
    case FM_ERR_BAD_ID:
        return MPEGAN_ERR_ARGUMENT;
    default:
        return MPEGAN_ERR_DELETE;
    }
}

// Copies the name out of the raw start of a file. The head must reach at least to the end of the
// name field, MPEGAN_NAME_OFFSET + MPEGAN_NAME_LENGTH bytes. A name that does not fit is shortened
// and still counts as success.
int MpegAnNameFromHead(const uint8_t *head, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return MPEGAN_ERR_ARGUMENT;
    // Emptied before the head is checked, so a null head still leaves the caller with a valid
    // empty string.
    buffer[0] = '\0';
    if (!head)
        return MPEGAN_ERR_ARGUMENT;
    const char *name = reinterpret_cast<const char *>(head + MPEGAN_NAME_OFFSET);
    // The search is bounded because a name that fills its field has no terminator.
    size_t length = strnlen(name, MPEGAN_NAME_LENGTH);
    // Keeps one byte for the terminator: with a size of 5, "Channel" is stored as "Chan".
    if (length > size - 1)
        length = size - 1;
    std::memcpy(buffer, name, length);
    buffer[length] = '\0';
    return MPEGAN_OK;
}
