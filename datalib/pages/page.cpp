/*
 * Provides the shared machinery of the CSV pages: line sources and text sinks, a record writer,
 * the header and table readers, and the small printers and parsers for values. A page is read with
 * PageReadHeader, which takes the format flags from the last header record, and then with
 * PageReadTable, which continues on the same source with those flags. The writer collects one
 * record in its line and sends it to the sink with the last field. The source of the device
 * settings is the one variable kept here between calls.
 */
#include "pages/page.h"

#include "base/c_numeric_locale.h"
#include "store/filestore.h"
#include "store/fileops.h"
#include "base/ztime.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// A header record is a single field made of the label, a colon, five blanks and the value.
// PageHeaderValue splits it at the first colon, so a label must not contain one.
const char PageHeaderFormat[] = "%s:     %s";
// The position of a sign is the number stored in a page's flags, so reordering the table would
// change how existing pages are read. The same holds for the decimal signs below.
const char PageDelimiters[PAGE_DELIMITER_COUNT] = {',', ';', '\t'};
const char PageDecimals[PAGE_DECIMAL_COUNT] = {'.', ','};

// Метаданные
const tTextPair PageLabelMetadata = {{"Metadata", "\xCC\xE5\xF2\xE0\xE4\xE0\xED\xED\xFB\xE5"}};
// Прибор
const tTextPair PageLabelDevice = {{"Device", "\xCF\xF0\xE8\xE1\xEE\xF0"}};
// Измерена
const tTextPair PageLabelMeasured = {{"Measured", "\xC8\xE7\xEC\xE5\xF0\xE5\xED\xE0"}};
// Длительность/Интервал
const tTextPair PageLabelDuration = {
    {"Duration/Interval",
     "\xC4\xEB\xE8\xF2\xE5\xEB\xFC\xED\xEE\xF1\xF2\xFC/\xC8\xED\xF2\xE5\xF0\xE2\xE0\xEB"}};
// Время
const tTextPair PageLabelTime = {{"Time", "\xC2\xF0\xE5\xEC\xFF"}};

namespace {

// Null until DevSettingSetSource is called, and until then DevSettingGet answers 0.
tDevSettingSource g_settingSource = nullptr;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// --- Memory source and string sink ---

int readTextLine(void *context, char *buffer, uint32_t size)
{
    // Gives out the text a line at a time, newline included. A line longer than the buffer comes
    // in pieces, and a piece without its newline is how the page readers notice that the line is
    // too long.
    auto *reader = static_cast<tPageTextReader *>(context);
    if (!reader || !buffer || size == 0)
        return FM_ERR_ARGUMENT;
    buffer[0] = '\0';
    if (reader->position >= reader->length)
        return FM_EOF;
    uint32_t taken = 0;
    bool ended = false;
    // One byte is kept free for the terminator.
    while (taken + 1 < size && reader->position < reader->length) {
        const char c = reader->text[reader->position++];
        buffer[taken++] = c;
        if (c == '\n') {
            ended = true;
            break;
        }
    }
    // The last line of a text without a final newline gets one, as a file's does.
    if (!ended && reader->position >= reader->length && taken + 1 < size)
        buffer[taken++] = '\n';
    buffer[taken] = '\0';
    return FM_OK;
}

int writeString(void *context, const char *text)
{
    auto *target = static_cast<std::string *>(context);
    if (!target || !text)
        return FM_ERR_ARGUMENT;
    // Appends, so one string gathers all the records of a page, and what it held before stays in
    // front of them.
    target->append(text);
    return FM_OK;
}

int readFileLine(void *context, char *buffer, uint32_t size)
{
    auto *file = static_cast<tPageFile *>(context);
    return file ? FmReadLine(file->drive, file->id, buffer, size) : FM_ERR_ARGUMENT;
}

int readBytesLine(void *context, char *buffer, uint32_t size)
{
    auto *reader = static_cast<tPageBytesReader *>(context);
    return reader ? FmTakeLine(&reader->feed, reader->separator, buffer, size) : FM_ERR_ARGUMENT;
}

int writeFileText(void *context, const char *text)
{
    auto *file = static_cast<tPageFile *>(context);
    return file ? FmWriteText(file->drive, file->id, text) : FM_ERR_ARGUMENT;
}

// --- Record writer ---

int writerFullCode(int kind)
{
    // A field that does not fit the line is answered in the numbering of the page module that owns
    // the writer, hence the choice by kind.
    return kind == PAGE_WRITER_CHANNEL_LOG ? 17 : 12;
}

int writerStoreCode(int kind, int result)
{
    // The channel log tells drive, volume and not-found failures apart, while the other writers
    // answer 5 for every failure. Meant for results other than FM_OK, since FM_OK would come out
    // as 5 too.
    if (kind != PAGE_WRITER_CHANNEL_LOG)
        return 5;
    switch (result) {
    case FM_ERR_DRIVE:
        return 29;
    case FM_ERR_VOLUME:
    case FM_ERR_UNSUPPORTED:
        return 30;
    case FM_ERR_NOT_FOUND:
        return 31;
    default:
        return 5;
    }
}

// --- Parsing one line with libcsv ---

struct HeaderFields
{
    // Counts all fields of the line although only the first is kept, because headerLineValue
    // refuses a line with more than one.
    int count;
    char first[PAGE_HEADER_LINE_SIZE];
};

void onHeaderField(void *field, size_t length, void *data)
{
    auto *fields = static_cast<HeaderFields *>(data);
    if (fields->count++ == 0) {
        // A longer field is cut to the buffer, and a null one from libcsv is kept as empty text.
        const size_t kept = length < sizeof fields->first ? length : sizeof fields->first - 1;
        if (field)
            std::memcpy(fields->first, field, kept);
        fields->first[field ? kept : 0] = '\0';
    }
}

void onHeaderRecord(int, void *) {}

// Parses the whole line as one record; 1 when libcsv took all of it.
bool parseLine(csv_parser *parser, const char *line, void (*onField)(void *, size_t, void *),
               void (*onRecord)(int, void *), void *data)
{
    const size_t length = std::strlen(line);
    // csv_parse returns the number of bytes it took, so less than the full length means a
    // malformed line. csv_fini then completes a record that had no newline and reports a failure
    // to do so.
    const bool whole = csv_parse(parser, line, length, onField, onRecord, data) == length;
    const bool finished = csv_fini(parser, onField, onRecord, data) == 0;
    return whole && finished;
}

// The one field of a header line and its value; -1 when the line is not one field with a label.
int headerLineValue(csv_parser *parser, const char *line, int spacesAtMost, char *value, size_t size)
{
    // A value that contains the delimiter has to be quoted in the file; otherwise the line splits
    // into more than one field and is refused.
    HeaderFields fields{};
    if (!parseLine(parser, line, onHeaderField, onHeaderRecord, &fields) || fields.count != 1)
        return -1;
    return PageHeaderValue(fields.first, spacesAtMost, value, size);
}

bool endsWithNewline(const char *line)
{
    const size_t length = std::strlen(line);
    return length > 0 && line[length - 1] == '\n';
}

// Travels through libcsv as the user data of a table read. index is the column that comes next and
// starts again with each line, and result keeps the first failure.
struct RowState
{
    const tPageLayout *layout;
    uint32_t flags;
    tPageRowField field;
    tPageRowEnd row;
    void *context;
    int index;
    int result;
};

void onRowField(void *field, size_t length, void *data)
{
    auto *state = static_cast<RowState *>(data);
    const int index = state->index++;
    // After a failure libcsv may still deliver the rest of the line, which is passed over here.
    if (state->result != PAGE_OK)
        return;
    if (length >= PAGE_TEXT_SIZE + 1) {
        state->result = PAGE_MALFORMED;
        return;
    }
    const char *text = field ? static_cast<const char *>(field) : "";
    if (state->field(state->context, index, text, field ? length : 0, state->flags) != 0)
        state->result = PAGE_MALFORMED;
}

void onRowEnd(int, void *data)
{
    auto *state = static_cast<RowState *>(data);
    // The row is handed on only if it had fields and all of them were accepted.
    if (state->result == PAGE_OK && state->index > 0 && state->row)
        state->result = state->row(state->context);
    state->index = 0;
}

} // namespace

// --- Device settings ---

void DevSettingSetSource(tDevSettingSource source)
{
    g_settingSource = source;
}

int DevSettingGet(int index, void *buffer, size_t size)
{
    // Settings are numbered 0 to 4 and copied out as a uint32_t, so a buffer of another size is
    // refused.
    if (!buffer || size != sizeof(uint32_t) || index < 0 || index > 4 || !g_settingSource)
        return 0;
    // Fetched into a local first, so a source that fails leaves the caller's buffer alone.
    uint32_t value = 0;
    if (g_settingSource(index, &value) != 1)
        return 0;
    std::memcpy(buffer, &value, sizeof value);
    return 1;
}

// Adds a range check to DevSettingGet: a setting has to be below limit, so with a limit of 3 only
// 0, 1 and 2 pass. The caller's value changes on success only.
int PageDeviceSetting(int index, uint32_t limit, uint32_t *value)
{
    uint32_t setting = 0;
    if (!value || DevSettingGet(index, &setting, sizeof setting) != 1 || setting >= limit)
        return 0;
    *value = setting;
    return 1;
}

// --- Sources and sinks ---

tPageSource PageTextSource(tPageTextReader *reader, const char *text, size_t length)
{
    // The source points at the reader and the reader at the text, without copies, so both must
    // outlive the reading. A null text reads as an empty one, and a null reader gives a source
    // whose reads fail with FM_ERR_ARGUMENT.
    if (reader) {
        reader->text = text;
        reader->length = text ? length : 0;
        reader->position = 0;
    }
    return tPageSource{readTextLine, reader};
}

tPageSource PageBytesSource(tPageBytesReader *reader, const char *bytes, uint32_t length, const char *separator)
{
    if (reader) {
        reader->feed = tFmLineFeed{bytes, 0, bytes ? length : 0, nullptr, nullptr};
        reader->separator = separator;
    }
    return tPageSource{readBytesLine, reader};
}

tPageSink PageStringSink(std::string *text)
{
    return tPageSink{writeString, text};
}

// Keeps only the pointer and neither opens nor closes the file; that stays with the caller, as it
// does for PageFileSink.
tPageSource PageFileSource(tPageFile *file)
{
    return tPageSource{readFileLine, file};
}

tPageSink PageFileSink(tPageFile *file)
{
    return tPageSink{writeFileText, file};
}

// --- Record writer ---

void PageRecordWriterInit(tPageRecordWriter *writer, const struct csv_parser *parser, tPageSink sink,
                          int kind)
{
    if (!writer)
        return;
    std::memset(writer, 0, sizeof *writer);
    writer->kind = kind;
    writer->capacity = kind == PAGE_WRITER_CHANNEL_LOG ? PAGE_LOG_LINE_SIZE : PAGE_STAT_LINE_SIZE;
    // Kept as a pointer, so the parser has to outlive the writer.
    writer->parser = parser;
    writer->sink = sink;
    PageRecordWriterReset(writer);
}

void PageRecordWriterReset(tPageRecordWriter *writer)
{
    if (!writer)
        return;
    // used and room add up to capacity, and PageRecordWriterPut moves both by the same amount.
    writer->used = 0;
    writer->room = writer->capacity;
    writer->line[0] = '\0';
}

// Adds one field to the current record; the field marked last completes the record and sends it to
// the sink. Fields must therefore come in column order, with last set on exactly one of them. A
// null text is written as an empty field.
int PageRecordWriterPut(tPageRecordWriter *writer, const char *text, int last)
{
    if (!writer || !writer->parser)
        return 1;
    if (!text)
        text = "";
    const size_t length = std::strlen(text);
    // The first call has no buffer and only measures, so a field that does not fit is refused
    // before any of it lands in the line.
    const size_t needed = CsvWriteField(writer->parser, nullptr, 0, text, length, last);
    if (needed == 0 || needed > writer->room)
        return writerFullCode(writer->kind);
    CsvWriteField(writer->parser, writer->line + writer->used, writer->room, text, length, last);
    writer->used += needed;
    writer->room -= needed;
    if (!last)
        return 0;
    writer->line[writer->used] = '\0';
    const int result =
        writer->sink.write ? writer->sink.write(writer->sink.context, writer->line) : FM_ERR_ARGUMENT;
    // Done whatever the sink answered, so a record that failed is not sent again in front of the
    // next one.
    PageRecordWriterReset(writer);
    return result == FM_OK ? 0 : writerStoreCode(writer->kind, result);
}

int PageRecordWriterHeader(tPageRecordWriter *writer, const char *format, const char *label,
                           const char *value)
{
    if (!writer || !format || !label || !value)
        return PAGE_FORMAT_FAILED;
    // Label and value are joined in the scratch buffer first because they form one CSV field.
    if (PagePrint(writer->scratch, sizeof writer->scratch, format, label, value) < 0)
        return PAGE_FORMAT_FAILED;
    return PageRecordWriterPut(writer, writer->scratch, 1);
}

// Formats into a local buffer first, so arguments may point into buffer. The result is the length
// before any cut and can therefore exceed what buffer holds; a formatting failure empties buffer
// and gives -1.
int PagePrint(char *buffer, size_t size, const char *format, ...)
{
    if (!buffer || size == 0 || !format)
        return -1;
    if (size > PAGE_TEXT_SIZE)
        size = PAGE_TEXT_SIZE;
    char text[PAGE_TEXT_SIZE];
    // Numbers are printed with '.', whatever the process locale.
    const locale_t c = CNumericLocale();
    // uselocale changes the calling thread only, and the former locale has to be put back before
    // returning, or the caller would go on with this one.
    const locale_t previous = c ? uselocale(c) : locale_t(0);
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (previous)
        uselocale(previous);
    if (length < 0) {
        buffer[0] = '\0';
        return -1;
    }
    PageCopy(buffer, size, text);
    return length;
}

// --- Readers ---

int PageReadHeader(const tPageSource *source, const tPageLayout *layout, tPageHeaderField field,
                   void *context, char *extra, size_t extraSize, uint32_t *flags)
{
    if (!source || !source->readLine || !layout || !field || layout->headerCount < 1 ||
        layout->headerCount > PAGE_HEADER_MAX)
        return PAGE_MALFORMED;

    // The lines are all kept because the last one must be understood first: its flags give the
    // version of the page and the delimiter of the other records.
    char lines[PAGE_HEADER_MAX][PAGE_HEADER_LINE_SIZE];
    int count = 0;
    while (count < layout->headerCount) {
        char *line = lines[count];
        if (source->readLine(source->context, line, PAGE_HEADER_LINE_SIZE) != FM_OK)
            return PAGE_MALFORMED;
        // A blank line ends a header that is shorter than expected; the count is judged further
        // down. A header of full length ends the loop before its blank line is read, and
        // PageReadTable then skips that line.
        if (std::strcmp(line, "\n") == 0) {
            if (count < 2)
                return PAGE_MALFORMED;
            break;
        }
        // A line that filled the buffer is longer than any header record can be.
        if (!endsWithNewline(line))
            return PAGE_MALFORMED;
        ++count;
    }

    csv_parser parser;
    if (CsvSetup(&parser) != 0)
        return layout->setupCode;

    int result = PAGE_OK;
    char metadata[PAGE_HEADER_LINE_SIZE];
    char value[PAGE_HEADER_LINE_SIZE];
    uint32_t pageFlags = 0;
    if (headerLineValue(&parser, lines[count - 1], layout->spacesAtMost, metadata, sizeof metadata) != 1 ||
        !TextParseHex(metadata, layout->extraData ? 8 : 0, &pageFlags) || pageFlags == 0) {
        result = PAGE_MALFORMED;
    } else if (int(pageFlags & 0xFF) != layout->version) {
        // Tested before the record count, so a page of another version with fewer records is
        // reported by its version and not as malformed.
        result = layout->versionCode;
    } else if (count != layout->headerCount) {
        result = PAGE_MALFORMED;
    } else {
        const char delimiter = PageDelimiterOf(pageFlags, layout->delimiterShift);
        // An index outside the sign tables comes back as '\0' and refuses the page.
        if (!delimiter || !PageDecimalOf(pageFlags, layout->decimalShift) ||
            (layout->checkFlags && layout->checkFlags(pageFlags) != 1)) {
            result = PAGE_MALFORMED;
        } else {
            csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
            // Leaves out the last line, the Metadata record already read above. A label without a
            // value reaches the callback as null, and the callback decides whether that is
            // allowed.
            for (int index = 0; index < count - 1 && result == PAGE_OK; ++index) {
                const int found =
                    headerLineValue(&parser, lines[index], layout->spacesAtMost, value, sizeof value);
                if (found < 0 || field(context, index, found == 1 ? value : nullptr, pageFlags) != 0)
                    result = PAGE_MALFORMED;
            }
        }
    }
    csv_free(&parser);

    if (result != PAGE_OK)
        return result;
    // The Metadata value holds the eight flag digits and then the extra data.
    if (extra && extraSize > 0)
        PageCopy(extra, extraSize, layout->extraData ? metadata + 8 : "");
    if (flags)
        *flags = pageFlags;
    return PAGE_OK;
}

int PageReadTable(const tPageSource *source, const tPageLayout *layout, uint32_t flags, tPageRowField field,
                  tPageRowEnd row, void *context)
{
    if (!source || !source->readLine || !layout || !field || layout->lineSize < 2)
        return PAGE_MALFORMED;
    const char delimiter = PageDelimiterOf(flags, layout->delimiterShift);
    if (!delimiter)
        return PAGE_MALFORMED;

    csv_parser parser;
    if (CsvSetup(&parser) != 0)
        return layout->setupCode;
    // The delimiter comes from the flags that PageReadHeader returned for the same page, so the
    // header has to be read first.
    csv_set_delim(&parser, static_cast<unsigned char>(delimiter));

    std::string buffer(size_t(layout->lineSize), '\0');
    char *line = &buffer[0];
    RowState state{layout, flags, field, row, context, 0, PAGE_OK};
    int titles = 0;
    int result = PAGE_OK;
    for (;;) {
        const int read = source->readLine(source->context, line, uint32_t(layout->lineSize));
        if (read == FM_EOF)
            break;
        // A line without its newline did not fit lineSize; its remainder would otherwise be taken
        // for a further row.
        if (read != FM_OK || !endsWithNewline(line)) {
            result = PAGE_MALFORMED;
            break;
        }
        // Blank lines are skipped before the titles are counted, so the one between header and
        // table is not mistaken for a title row.
        if (std::strcmp(line, "\n") == 0)
            continue;
        if (titles < layout->titleRows) {
            ++titles;
            continue;
        }
        // Set anew for each line, so column numbers start at 0 again.
        state.index = 0;
        state.result = PAGE_OK;
        // Each line is finished as a record of its own, so a quoted field cannot run on into the
        // next line.
        if (!parseLine(&parser, line, onRowField, onRowEnd, &state)) {
            result = PAGE_MALFORMED;
            break;
        }
        if (state.result != PAGE_OK) {
            result = state.result;
            break;
        }
    }
    csv_free(&parser);
    return result;
}

// --- Flags ---

char PageDelimiterOf(uint32_t flags, int shift)
{
    // With a shift of 10, flags of 0x401 give index 1 and so ';'. Three bits can hold up to 7, and
    // the indexes without a sign give '\0'.
    const uint32_t index = (flags >> shift) & 7;
    return index < PAGE_DELIMITER_COUNT ? PageDelimiters[index] : '\0';
}

char PageDecimalOf(uint32_t flags, int shift)
{
    // With a shift of 8, the same flags of 0x401 give index 0 and so '.'; indexes 2 and 3 have no
    // sign.
    const uint32_t index = (flags >> shift) & 3;
    return index < PAGE_DECIMAL_COUNT ? PageDecimals[index] : '\0';
}

// --- Header values ---

int PageHeaderValue(const char *field, int spacesAtMost, char *value, size_t size)
{
    // Cleared up front, so the results 0 for a missing value and -1 for a missing label both come
    // with an empty text.
    if (value && size > 0)
        value[0] = '\0';
    if (!field || !value || size == 0)
        return -1;
    // The first colon ends the label and later ones belong to the value, so "Duration:
    // 01:00:00" gives 01:00:00. A field that starts with the colon has no label and is refused.
    const char *colon = std::strchr(field, ':');
    if (!colon || colon == field)
        return -1;
    const char *rest = colon + 1;
    // Without a limit all leading white space is dropped. With one, at most that many blanks go
    // and further ones stay in the value, and a value with no blank before it counts as missing.
    if (spacesAtMost <= 0) {
        while (isBlank(*rest) || *rest == '\n' || *rest == '\r' || *rest == '\v' || *rest == '\f')
            ++rest;
    } else {
        int blanks = 0;
        while (blanks < spacesAtMost && *rest == ' ') {
            ++rest;
            ++blanks;
        }
        if (blanks == 0)
            return 0;
    }
    const size_t length = std::strcspn(rest, "\n");
    if (length == 0)
        return 0;
    const size_t kept = length < size ? length : size - 1;
    std::memcpy(value, rest, kept);
    value[kept] = '\0';
    return 1;
}

// Hours are not folded into days: 90061 seconds print as 25:01:01.
void PageDurationText(uint32_t seconds, char *buffer, size_t size)
{
    PagePrint(buffer, size, "%02u:%02u:%02u", (seconds / 3600) % 256, seconds / 60 % 60, seconds % 60);
}

int PageDurationParse(const char *text, uint32_t *seconds)
{
    char parts[3][PAGE_TEXT_SIZE];
    if (!text || !seconds || !PageSplit(text, ':', parts, 3))
        return 0;
    uint64_t values[3];
    for (int i = 0; i < 3; ++i) {
        if (!PageParseUnsigned(parts[i], UINT32_MAX, &values[i]))
            return 0;
    }
    // Minutes and seconds may exceed 59, so 00:90:00 gives 5400. Three 32-bit parts cannot
    // overflow the 64-bit sum, which is only then held against the 32-bit range.
    const uint64_t total = values[0] * 3600 + values[1] * 60 + values[2];
    if (total > UINT32_MAX)
        return 0;
    *seconds = uint32_t(total);
    return 1;
}

int PageTimeText(uint32_t seconds, int timeCode, int dateCode, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = '\0';
    // The conversion takes a signed 32-bit number, so larger values are refused instead of turning
    // negative.
    if (seconds > uint32_t(INT32_MAX))
        return 0;
    tDate date{};
    tTime time{};
    char timeText[ZTIME_TEXT_SIZE * 2];
    char dateText[ZTIME_TEXT_SIZE * 2];
    // PageTimeParse sets the same 0x10 in its time code; the two must stay alike for a written
    // time to be read back.
    if (!SecondsToDateTime(int32_t(seconds), &date, &time) || !TimeToText(&time, timeText, timeCode | 0x10) ||
        !DateToText(&date, dateText, dateCode))
        return 0;
    return PagePrint(buffer, size, "%s %s", timeText, dateText) > 0 ? 1 : 0;
}

int PageTimeParse(const char *text, int timeCode, int dateCode, uint32_t *seconds)
{
    if (!text || !seconds)
        return 0;
    // The time part has a fixed width, 8 characters for code 0 and 11 for the others, and the date
    // starts one character after it. With code 0 a text therefore needs at least 10 characters.
    const size_t width = timeCode == 0 ? 8 : 11;
    const size_t length = std::strlen(text);
    if (length < width + 2 || length - width - 1 >= ZTIME_TEXT_SIZE)
        return 0;
    char timeText[ZTIME_TEXT_SIZE];
    std::memcpy(timeText, text, width);
    timeText[width] = '\0';
    tTime time{};
    tDate date{};
    if (!TimeFromText(timeText, &time, timeCode | 0x10) || !DateFromText(text + width + 1, &date, dateCode))
        return 0;
    const int32_t result = DateTimeToSeconds(&time, &date);
    if (result < 0)
        return 0;
    *seconds = uint32_t(result);
    return 1;
}

// Takes digits only, so a sign, a blank or an empty text is refused. The caller's value changes on
// success only.
int PageParseUnsigned(const char *text, uint64_t limit, uint64_t *value)
{
    if (!text || !value || !isDigit(text[0]))
        return 0;
    uint64_t number = 0;
    for (const char *p = text; *p; ++p) {
        if (!isDigit(*p))
            return 0;
        const uint64_t digit = uint64_t(*p - '0');
        // Tests for the limit before multiplying, so the number cannot overflow. With a limit of
        // 255 and 25 read so far, a 5 passes because (255 - 5) / 10 is 25, while a 6 gives 24 and
        // is refused. The limit has to be at least 9, as the subtraction is unsigned.
        if (number > (limit - digit) / 10)
            return 0;
        number = number * 10 + digit;
    }
    *value = number;
    return 1;
}

int PageScale(long double number, long double scale, uint64_t limit, uint64_t *value)
{
    if (!value || std::isnan(number))
        return 0;
    // The range is tested after rounding: -0.04 with a scale of 10 rounds to zero and passes,
    // while -0.06 becomes -1 and is refused.
    const long double scaled = std::round(number * scale);
    if (!(scaled >= 0.0L && scaled <= static_cast<long double>(limit)))
        return 0;
    *value = static_cast<uint64_t>(scaled);
    return 1;
}

// Succeeds only with exactly count parts, each stripped of blanks and tabs at both ends. After a
// failure, parts may hold the pieces found so far.
int PageSplit(const char *text, char separator, char parts[][PAGE_TEXT_SIZE], int count)
{
    if (!text || !parts || count < 1)
        return 0;
    int found = 0;
    const char *start = text;
    for (;;) {
        const char *end = std::strchr(start, separator);
        const char *stop = end ? end : start + std::strlen(start);
        const char *first = start;
        while (first < stop && isBlank(*first))
            ++first;
        const char *last = stop;
        while (last > first && isBlank(last[-1]))
            --last;
        const size_t length = size_t(last - first);
        // Tested before the copy, so a part too many or too long does not reach the array.
        // Refusing an empty part also rules out a separator at either end of the text.
        if (found >= count || length == 0 || length >= PAGE_TEXT_SIZE)
            return 0;
        std::memcpy(parts[found], first, length);
        parts[found][length] = '\0';
        ++found;
        if (!end)
            break;
        start = end + 1;
    }
    return found == count ? 1 : 0;
}

int PageCutUnit(char *text, const char *unit)
{
    if (!text || !unit || !unit[0])
        return 0;
    const size_t length = std::strlen(text);
    const size_t unitLength = std::strlen(unit);
    // The unit has to end the text with a blank before it: with the unit ms, "12.5 ms" becomes
    // "12.5", while "12.5ms" is refused and left as it was.
    if (length <= unitLength || text[length - unitLength - 1] != ' ' ||
        std::memcmp(text + length - unitLength, unit, unitLength) != 0)
        return 0;
    text[length - unitLength - 1] = '\0';
    return 1;
}

int PageCutDecibels(char *text)
{
    if (!text)
        return 0;
    char *blank = std::strrchr(text, ' ');
    // Only the two letters after the last blank are compared, so units that go on after them, such
    // as dBm, are cut as well.
    if (!blank || blank == text || std::strncmp(blank + 1, "dB", 2) != 0)
        return 0;
    *blank = '\0';
    return 1;
}

void PageCopy(char *destination, size_t size, const char *source)
{
    if (!destination || size == 0)
        return;
    if (!source)
        source = "";
    // Looks at no more than size - 1 characters; the character at that length then tells whether
    // the text ended there or was cut.
    size_t length = strnlen(source, size - 1);
    // A text cut to its field must not end in a blank or a tab, which the reader of a written page
    // drops: the field would not read back as it was read.
    if (source[length] != '\0') {
        while (length > 0 && (source[length - 1] == ' ' || source[length - 1] == '\t'))
            --length;
    }
    std::memcpy(destination, source, length);
    destination[length] = '\0';
}
