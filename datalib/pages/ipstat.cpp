/*
 * Turns an IPTV statistics page into CSV text and back, keeps such pages in the file store, and
 * lists, deletes and names MPEG-analysis files. Writing runs through writeWithFlags, which hands
 * the header, title and row callbacks to StatPageWrite with a Writer as their common context.
 * Reading hands readHeaderField and readRowField to the page readers, which call them by index, so
 * the order in which the writer puts records and columns has to match the cases there. A missing
 * count or delay is all ones in memory and an empty field in the text. The MPEG-analysis functions
 * have result codes of their own.
 */
#include "pages/ipstat.h"

#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/kinds.h"
#include "base/numutil.h"
#include "pages/statpage.h"
#include "pages/statpage_fields.h"
#include "pages/statpage_normalised_read.h"

#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The shared StatPage functions answer with STATPAGE_ codes, and the functions here return them
// unchanged as IPSTAT_ codes. The two enums must therefore keep the same numbers, and a mismatch
// stops the build here instead of changing what a caller is told.
static_assert(
    int(IPSTAT_ERR_ARGUMENT) == STATPAGE_ERR_ARGUMENT && int(IPSTAT_ERR_MEMORY) == STATPAGE_ERR_MEMORY &&
        int(IPSTAT_ERR_DELETE) == STATPAGE_ERR_DELETE && int(IPSTAT_ERR_FORMAT) == STATPAGE_ERR_FORMAT &&
        int(IPSTAT_ERR_WRITE) == STATPAGE_ERR_WRITE && int(IPSTAT_ERR_NOT_FOUND) == STATPAGE_ERR_NOT_FOUND &&
        int(IPSTAT_ERR_SETTING) == STATPAGE_ERR_SETTING && int(IPSTAT_ERR_VALUE) == STATPAGE_ERR_VALUE &&
        int(IPSTAT_ERR_SETUP) == STATPAGE_ERR_SETUP && int(IPSTAT_ERR_TIME) == STATPAGE_ERR_TIME &&
        int(IPSTAT_ERR_METADATA) == STATPAGE_ERR_METADATA &&
        int(IPSTAT_ERR_VERSION) == STATPAGE_ERR_VERSION &&
        int(IPSTAT_ERR_STORE_DRIVE) == STATPAGE_ERR_STORE_DRIVE &&
        int(IPSTAT_ERR_STORE_VOLUME) == STATPAGE_ERR_STORE_VOLUME &&
        int(IPSTAT_ERR_STORE_NOT_FOUND) == STATPAGE_ERR_STORE_NOT_FOUND,
    "the IPTV statistics codes are the statistics pages' codes");
// One flags word passes through kLayout, which uses the IPSTAT_ shifts, and through the shared
// StatPage functions, so both must place each field at the same bits.
static_assert(int(IPSTAT_VERSION) == STATPAGE_VERSION &&
                  int(IPSTAT_LOAD_CAPACITY) == STATPAGE_LOAD_CAPACITY &&
                  int(IPSTAT_DECIMAL_SHIFT) == STATPAGE_DECIMAL_SHIFT &&
                  int(IPSTAT_DELIMITER_SHIFT) == STATPAGE_DELIMITER_SHIFT &&
                  int(IPSTAT_DATE_SHIFT) == STATPAGE_DATE_SHIFT &&
                  int(IPSTAT_TIME_SHIFT) == STATPAGE_TIME_SHIFT,
              "the IPTV statistics flags are the statistics pages' fields");

// Indexes into kLabels: a label added here needs its text pair at the same place there. The first
// seven name the page and its header records, the last six the delay columns of the table.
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

// Indexed by the header's protocol. The writer prints the text and readStream compares with it, so
// changing a text here also changes how pages already written are read.
const char *const kProtocols[2] = {"UDP", "RTP"};
// Written after the two bitrates and cut off again by readBitrates, which refuses a value without
// it.
const char kMegabits[] = "Mbit/s";

const char *label(int index)
{
    return TextOfPair(&kLabels[index]);
}

// A triple counts as missing as soon as one of its three values is all ones.
bool anyNone(const uint32_t values[3])
{
    return values[0] == IPSTAT_NONE32 || values[1] == IPSTAT_NONE32 || values[2] == IPSTAT_NONE32;
}

// Steers the shared readers. The record count includes the closing Metadata record, which
// PageReadHeader handles itself, so readHeaderField gets indexes 0 to 9 of the 11. The 2 is the
// number of title rows that writeTitles puts before the first data row, and the null entry means
// that there is no extra check of the flags.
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
    tStatPageFormat format;
    // The format word from which format is decoded; writeHeader closes the header with it, so that
    // a reader can decode the page in the same way.
    uint32_t flags;
};

// Prints a triple held in tenths as milliseconds, so 125, 130 and 148 become "12.5 / 13.0 / 14.8"
// and the unit. Returns the printed length, 0 with an empty buffer when a value is missing, or a
// negative number when printing fails.
int tenthsText(char *buffer, size_t size, const uint32_t values[3])
{
    buffer[0] = '\0';
    if (anyNone(values))
        return 0;
    return PagePrint(buffer, size, "%.1f / %.1f / %.1f %s", values[0] / 10.0, values[1] / 10.0,
                     values[2] / 10.0, TextAt(TEXT_MS));
}

// Puts the records in the order in which readHeaderField counts them: the opening ones, then
// stream, bitrates, ES/SES, MLT, DF and IAT as indexes 4 to 9. The flags come last, where
// PageReadHeader looks for them. The first step that fails ends the header with its code.
int writeHeader(void *context)
{
    Writer &w = *static_cast<Writer *>(context);
    const tIpStatHeader &h = w.page->header;
    char value[PAGE_TEXT_SIZE];
    int result;

    const tStatPageOpening opening = StatPageOpeningOf(label(LABEL_PAGE), h);
    if ((result = StatPageWriteOpening(&w.records, &opening, &w.format)) != 0)
        return result;

    // The protocol indexes kProtocols in the print below, so a value past 1 has to be refused
    // first.
    if (h.protocol > IPSTAT_RTP)
        return IPSTAT_ERR_VALUE;
    int printed = PagePrint(value, sizeof value, "%u.%u.%u.%u:%u / %s", h.address[0], h.address[1],
                            h.address[2], h.address[3], unsigned(h.port), kProtocols[h.protocol]);
    if ((result = StatPagePutHeader(&w.records, label(LABEL_STREAM), value, printed, IPSTAT_ERR_VALUE)) != 0)
        return result;
    // Bits per second become megabits with three decimals: 12345678 prints as 12.346 and reads
    // back as 12346000.
    printed = PagePrint(value, sizeof value, "%.3f / %.3f %s", h.ipBitrate * 0.000001,
                        h.mpegBitrate * 0.000001, kMegabits);
    // The reader refuses an empty bitrate, so a print without characters is passed on as -1 and
    // not as the 0 that goes with an empty value in the records below.
    if ((result = StatPagePutHeader(&w.records, label(LABEL_BITRATE), value, printed > 0 ? printed : -1,
                                    IPSTAT_ERR_VALUE)) != 0)
        return result;

    // ES and SES share one record, which stays empty unless both are present; readHeaderField
    // turns the empty record back into two missing values.
    value[0] = '\0';
    printed = 0;
    if (h.es != IPSTAT_NONE32 && h.ses != IPSTAT_NONE32)
        printed = PagePrint(value, sizeof value, "%" PRIu32 " / %" PRIu32, h.es, h.ses);
    if ((result = StatPagePutHeader(&w.records, label(LABEL_ERRORED), value, printed, IPSTAT_ERR_VALUE)) != 0)
        return result;
    value[0] = '\0';
    printed = 0;
    if (h.mlt != IPSTAT_NONE64)
        printed = PagePrint(value, sizeof value, "%" PRIu64, h.mlt);
    if ((result = StatPagePutHeader(&w.records, label(LABEL_MLT), value, printed, IPSTAT_ERR_VALUE)) != 0)
        return result;
    printed = tenthsText(value, sizeof value, h.df);
    if ((result = StatPagePutHeader(&w.records, label(LABEL_DF), value, printed, IPSTAT_ERR_VALUE)) != 0)
        return result;
    printed = tenthsText(value, sizeof value, h.iat);
    if ((result = StatPagePutHeader(&w.records, label(LABEL_IAT), value, printed, IPSTAT_ERR_VALUE)) != 0)
        return result;

    return StatPageWriteClosing(&w.records, w.flags);
}

// Writes two rows, the column names and below them the units, with the millisecond unit under the
// six delay columns and nothing under the first four. PageReadTable skips as many rows as kLayout
// says, so a row added here has to be counted there.
int writeTitles(void *context)
{
    Writer &w = *static_cast<Writer *>(context);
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
    for (int i = 0; i < 10 && result == 0; ++i)
        result = PageRecordWriterPut(&w.records, i < 4 ? "" : TextAt(TEXT_MS), i == 9);
    return result;
}

// All ten fields are printed before the first one is put, so a value that cannot be printed leaves
// no half record in the writer's line.
int writeRow(void *context, uint32_t index)
{
    Writer &w = *static_cast<Writer *>(context);
    const tIpStatRecord &r = w.page->records[index];
    // Zero-filled, so a field whose value is missing goes out empty.
    char fields[10][PAGE_TEXT_SIZE] = {};
    if (!PageTimeText(r.time, w.format.timeCode, w.format.dateCode, fields[0], PAGE_TEXT_SIZE))
        return IPSTAT_ERR_TIME;
    // ES and SES are written as a pair or not at all, as in the header.
    if (r.es != IPSTAT_NONE32 && r.ses != IPSTAT_NONE32 &&
        (PagePrint(fields[1], PAGE_TEXT_SIZE, "%" PRIu32, r.es) < 0 ||
         PagePrint(fields[2], PAGE_TEXT_SIZE, "%" PRIu32, r.ses) < 0))
        return IPSTAT_ERR_VALUE;
    if (r.mlr != IPSTAT_NONE64 && PagePrint(fields[3], PAGE_TEXT_SIZE, "%" PRIu64, r.mlr) < 0)
        return IPSTAT_ERR_VALUE;
    // Unlike in the header, each delay stands for itself: a missing minimum leaves one empty field
    // and the others are still written. Columns 4 to 6 hold DF and 7 to 9 hold IAT.
    for (int i = 0; i < 3; ++i) {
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

int readStream(const char *value, tIpStatHeader &h)
{
    // The text is taken apart from the outside in: '/' parts the endpoint from the protocol, ':'
    // the address from the port, and '.' the octets. PageSplit wants the exact number of parts, so
    // an address with three or five octets is refused.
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
    // The header is touched only after all octets and the port have parsed, so a refused endpoint
    // leaves the old address and port in place.
    std::memcpy(h.address, address, sizeof address);
    h.port = uint16_t(port);
    for (uint32_t protocol = 0; protocol < 2; ++protocol) {
        if (std::strcmp(sides[1], kProtocols[protocol]) == 0)
            h.protocol = protocol;
    }
    return 0;
}

int readBitrates(char *text, tIpStatHeader &h)
{
    char parts[2][PAGE_TEXT_SIZE];
    // The unit itself holds a slash, so it must be cut off before the split; otherwise PageSplit
    // would find three parts and refuse the value.
    if (!PageCutUnit(text, kMegabits) || !PageSplit(text, '/', parts, 2))
        return 1;
    uint64_t rates[2];
    for (int i = 0; i < 2; ++i) {
        // Converts megabits back to bits per second, so 12.346 gives 12346000. A rate that does
        // not fit 32 bits, from about 4295 Mbit/s on, is refused.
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
    // An empty value is what tenthsText leaves for a missing triple.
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
        // Rounds to whole tenths, so 12.34 is kept as 123. The limit ends one below the missing
        // mark, so that no number in a file can turn into that mark.
        if (PageScale(ParseNumber(parts[i], 0), 10.0L, IPSTAT_NONE32 - 1, &value))
            values[i] = uint32_t(value);
        else if (strict)
            return 1;
        else
            values[i] = target[i];
    }
    // Copied in one go, so a refused triple leaves target as it was.
    std::memcpy(target, values, sizeof values);
    return 0;
}

// Called by PageReadHeader for the records before Metadata, in file order; a result other than 0
// makes the whole page malformed. Records 0 to 5 must have a value, while 6 to 9 may be empty,
// which means missing.
int readHeaderField(void *context, int index, const char *value, uint32_t flags)
{
    tIpStatHeader &h = *static_cast<tIpStatHeader *>(context);
    if (!value)
        value = "";
    if (index <= 5 && !value[0])
        return 1;
    if (index < STATPAGE_OPENING_RECORDS)
        return StatPageReadOpening(h, index, value, flags);
    // A copy is needed because cutting the unit writes into the text.
    char text[PAGE_TEXT_SIZE];
    PageCopy(text, sizeof text, value);
    char parts[2][PAGE_TEXT_SIZE];
    uint64_t numbers[2];
    switch (index) {
    case 4:
        return readStream(value, h);
    case 5:
        return readBitrates(text, h);
    case 6:
        if (!text[0]) {
            h.es = h.ses = IPSTAT_NONE32;
            return 0;
        }
        // Both numbers are parsed before either is stored, so a bad SES does not leave a new ES
        // behind.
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

// Fills the table's current record one column at a time. Only the time can refuse the row; another
// column that is empty or no number becomes missing, and columns past the tenth are ignored.
int readRowField(void *context, int index, const char *text, size_t length, uint32_t flags)
{
    tIpStatRecord &r = static_cast<tStatPageTable<tIpStatPage> *>(context)->record;
    uint64_t value = 0;
    switch (index) {
    case 0:
        return StatPageReadRowTime(text, length, flags, &r.time);
    case 1:
    case 2:
        (index == 1 ? r.es : r.ses) =
            PageParseUnsigned(text, UINT32_MAX, &value) ? uint32_t(value) : IPSTAT_NONE32;
        break;
    case 3:
        r.mlr = PageParseUnsigned(text, IPSTAT_NONE64, &value) ? value : IPSTAT_NONE64;
        break;
    default:
        if (index <= 9) {
            // Column 5 is df[1] and column 8 is iat[1].
            uint32_t &target = index <= 6 ? r.df[index - 4] : r.iat[index - 7];
            target = PageScale(ParseNumber(text, 0), 10.0L, IPSTAT_NONE32 - 1, &value) ? uint32_t(value)
                                                                                       : IPSTAT_NONE32;
        }
        break;
    }
    return 0;
}

} // namespace

tIpStatPage *IpStatCreate(uint32_t capacity, int *code)
{
    return StatPageCreateNamed<tIpStatPage>(capacity, code, "new iptv log");
}

int IpStatFree(tIpStatPage *page)
{
    return StatPageFree(page);
}

int IpStatSetHeader(tIpStatPage *page, const tIpStatHeader *header)
{
    if (!page || !header || !StatPageHasTexts(*header))
        return IPSTAT_ERR_ARGUMENT;
    // The caller's header is const, so its texts are terminated in the page's own copy.
    page->header = *header;
    StatPageTerminateTexts(page->header);
    return IPSTAT_OK;
}

int IpStatGetHeader(const tIpStatPage *page, tIpStatHeader *header)
{
    return StatPageGetHeader(page, header);
}

int IpStatAddRecord(tIpStatPage *page, const tIpStatRecord *record)
{
    return StatPageAddRecord(page, record);
}

uint32_t IpStatRecordCount(const tIpStatPage *page)
{
    return StatPageRecordCount(page);
}

int IpStatGetRecord(const tIpStatPage *page, uint32_t index, tIpStatRecord *record)
{
    return StatPageGetRecord(page, index, record);
}

namespace {

// Writes the page with the format fields of flags (version, decimal, delimiter, date and time).
int writeWithFlags(const tIpStatPage *page, uint32_t flags, const tPageSink *sink)
{
    Writer w{};
    w.flags = flags;
    w.page = page;
    w.format = StatPageFormatOf(w.flags);

    // A page without a record array is written with its header and titles but no rows, whatever
    // its count says.
    const tStatPageBody body = {writeHeader, writeTitles, writeRow, page->records ? page->count : 0};
    return StatPageWrite(&w.records, sink, w.flags, &body, &w);
}

} // namespace

int IpStatWrite(const tIpStatPage *page, const tPageSink *sink)
{
    if (!page || !sink)
        return IPSTAT_ERR_ARGUMENT;
    // The device settings are fetched before anything reaches the sink, so a missing one leaves
    // the sink untouched.
    uint32_t flags = 0;
    if (!StatPageDeviceFlags(&flags))
        return IPSTAT_ERR_SETTING;
    return writeWithFlags(page, flags, sink);
}

int IpStatReadHeader(const tPageSource *source, tIpStatHeader *header, uint32_t *flags)
{
    if (!source || !header)
        return IPSTAT_ERR_ARGUMENT;
    // readHeaderField writes straight into the caller's header, so a page refused halfway leaves
    // it partly filled. This format has no extra data after the flags, hence the null buffer.
    return PageReadHeader(source, &kLayout, readHeaderField, header, nullptr, 0, flags);
}

tIpStatPage *IpStatRead(const tPageSource *source, int *code)
{
    // What the file holds beyond what the writer writes (an ES/SES pair or a delay triple with a
    // value missing, tenths past the first) is dropped.
    return StatPageReadNormalised(source, code, IpStatCreate, IpStatReadHeader, &kLayout, readRowField,
                                  writeWithFlags);
}

int IpStatSave(const tIpStatPage *page, tFmDrive *drive, uint32_t *id)
{
    if (!page || !id)
        return IPSTAT_ERR_ARGUMENT;
    struct Saving
    {
        const tIpStatPage *page;
    } saving{page};
    // The lambda captures nothing and gets the page through its context, which is the local saving
    // struct.
    const tStatPageWriter write = [](void *context, const tPageSink *sink) {
        return IpStatWrite(static_cast<Saving *>(context)->page, sink);
    };
    return StatPageSaveFile(drive, FM_KIND_IPSTAT, page->textFlags, id, write, &saving);
}

tIpStatPage *IpStatLoad(tFmDrive *drive, uint32_t id, int *code)
{
    return StatPageLoad(drive, FM_KIND_IPSTAT, id, code, IpStatRead);
}

int IpStatLoadHeader(tFmDrive *drive, uint32_t id, tIpStatHeader *header)
{
    return StatPageLoadHeader(drive, FM_KIND_IPSTAT, id, header, IpStatReadHeader);
}

int IpStatDelete(tFmDrive *drive, uint32_t id)
{
    return IpStatDeleteResult(FmDeleteFile(drive, id));
}

uint32_t *IpStatListFiles(tFmDrive *drive, uint32_t *buffer, int *count)
{
    return FmListKindAlloc(drive, FM_KIND_IPSTAT, buffer, count);
}

void IpStatFreeList(uint32_t *list)
{
    FmFreeList(list);
}

int IpStatDeleteResult(int storeResult)
{
    return StatPageDeleteResult(storeResult);
}

uint32_t *MpegAnListFiles(tFmDrive *drive, uint32_t *buffer, int *count)
{
    return FmListKindAlloc(drive, FM_KIND_MPEGAN, buffer, count);
}

void MpegAnFreeList(uint32_t *list)
{
    FmFreeList(list);
}

// MPEG-analysis files number their answers apart from the statistics pages: a file that is not
// found is 2 here and 7 there. A refused id or kind counts as a bad argument.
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

int MpegAnDelete(tFmDrive *drive, uint32_t id)
{
    return MpegAnDeleteResult(FmDeleteFile(drive, id));
}

int MpegAnReadName(tFmDrive *drive, uint32_t id, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return MPEGAN_ERR_ARGUMENT;
    // Cleared first, so the failures that follow leave an empty text.
    buffer[0] = '\0';
    // Only an MPEG-analysis file has the name in its head.
    if (FmIdKind(id) != FM_KIND_MPEGAN)
        return MPEGAN_ERR_NOT_FOUND;
    const int opened = FmOpenFile(drive, &id, FM_KIND_MPEGAN, 0);
    if (opened != FM_OK) {
        if (opened == FM_ERR_NOT_FOUND)
            return MPEGAN_ERR_NOT_FOUND;
        // A volume or unsupported failure of the open answers busy, which sets it apart from the
        // general read failure.
        return opened == FM_ERR_VOLUME || opened == FM_ERR_UNSUPPORTED ? MPEGAN_ERR_BUSY : MPEGAN_ERR_READ;
    }
    uint8_t head[MPEGAN_HEAD_SIZE];
    const int read = FmBlockIo(drive, id, 0, sizeof head, head);
    // Closed before the result of the read is looked at, so a failed read does not leave the file
    // open.
    FmCloseFile(drive, id);
    if (read != FM_OK)
        return MPEGAN_ERR_READ;
    return MpegAnNameFromHead(head, buffer, size);
}

int MpegAnNameFromHead(const uint8_t *head, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return MPEGAN_ERR_ARGUMENT;
    // Cleared before the head is checked, so a null head also leaves an empty text.
    buffer[0] = '\0';
    if (!head)
        return MPEGAN_ERR_ARGUMENT;
    const char *name = reinterpret_cast<const char *>(head + MPEGAN_NAME_OFFSET);
    // The name may fill its 37 bytes without a terminator, so the search stops there, which is
    // also the end of the 41-byte head. With a size of 10, at most 9 characters are copied and one
    // byte is left for the terminator.
    size_t length = strnlen(name, MPEGAN_NAME_LENGTH);
    if (length > size - 1)
        length = size - 1;
    std::memcpy(buffer, name, length);
    buffer[length] = '\0';
    return MPEGAN_OK;
}
