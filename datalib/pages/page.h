// The layout that the analyser's measurement pages share (channel-log, RF statistics and IPTV
// statistics pages): a block of header records, each one CSV field "label:     value", closed by a
// "Metadata" record whose value is the page's format-flags word in hexadecimal, then an empty
// record and a table whose rows use the delimiter that the flags name. This module holds what the
// three kinds share: the record writer, the header and table readers (libcsv does the parsing),
// the device settings source that writers consult, and the small texts and number conversions of
// the header values. It knows nothing of a kind's records; each kind passes its counts and its
// field callbacks. Lines come from a tPageSource and records go to a tPageSink, so the same code
// serves files of the store and pages held in memory.
#pragma once

#include "base/csvsetup.h"
#include "base/texttable.h"
#include "base/textutil.h"
#include "store/drive.h"
#include "store/fileops.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum
{
    PAGE_HEADER_LINE_SIZE = 128, // a header line as read, with its newline and NUL
    PAGE_TEXT_SIZE = 128,        // formatted header text and table fields, NUL included
    PAGE_LOG_LINE_SIZE = 512,    // the channel-log record writer and table reader
    PAGE_STAT_LINE_SIZE = 1024,  // the RF and IPTV record writer and table reader
    PAGE_HEADER_MAX = 16,        // the most header records any kind has
};

// The header record format: label, colon, five spaces, value.
extern const char PageHeaderFormat[]; // "%s:     %s"

// Delimiter and decimal separator tables that the flag indexes select.
constexpr int PAGE_DELIMITER_COUNT = 3;
constexpr int PAGE_DECIMAL_COUNT = 2;
extern const char PageDelimiters[PAGE_DELIMITER_COUNT]; // ',', ';', tab
extern const char PageDecimals[PAGE_DECIMAL_COUNT];     // '.', ','

// Labels that the kinds share (English, Russian in CP1251).
extern const tTextPair PageLabelMetadata; // "Metadata"
extern const tTextPair PageLabelDevice;   // "Device"
extern const tTextPair PageLabelMeasured; // "Measured"
extern const tTextPair PageLabelDuration; // "Duration/Interval"
extern const tTextPair PageLabelTime;     // "Time", the first column title

// --- Device settings ------------------------------------------------------------------------
enum
{
    DEV_SETTING_DATE_FORMAT = 1,
    DEV_SETTING_TIME_FORMAT = 2,
    DEV_SETTING_DECIMAL = 3,
    DEV_SETTING_DELIMITER = 4,
};

// A supplier of device settings: 1 and the value when it has the setting, else 0.
typedef int (*tDevSettingSource)(int index, uint32_t *value);

// Installs the supplier (null: none, the PC's state, where nothing is supplied).
void DevSettingSetSource(tDevSettingSource source);

// 1 and the 4-byte setting in buffer when supplied; 0 when not, for an index above 4, a size other
// than 4 or a null buffer. The buffer is not touched unless the setting is supplied.
int DevSettingGet(int index, void *buffer, size_t size);

// Asks for one setting (the buffer zeroed first): 1 with *value set when it is supplied and below
// limit, else 0.
int PageDeviceSetting(int index, uint32_t limit, uint32_t *value);

// --- Lines in and records out -----------------------------------------------------------------
// Where a reader takes its lines: readLine behaves as FmReadLine does (FM_OK with a line that ends
// in '\n' unless it filled the buffer, FM_EOF at the end with nothing read, another store result on
// failure).
struct tPageSource
{
    int (*readLine)(void *context, char *buffer, uint32_t size);
    void *context;
};

// Where a writer puts its records: write answers FM_OK when the whole text is taken.
struct tPageSink
{
    int (*write)(void *context, const char *text);
    void *context;
};

// A page held in memory, read line by line; lines end at '\n'.
struct tPageTextReader
{
    const char *text;
    size_t length;
    size_t position;
};

// A source over length bytes of text, which must outlive the source.
tPageSource PageTextSource(tPageTextReader *reader, const char *text, size_t length);

// The bytes of a page file already read whole, read line by line exactly as FmReadLine reads the
// file open in text mode with the separator (as FmTextModeOfSample chose it).
struct tPageBytesReader
{
    tFmLineFeed feed;
    const char *separator;
};

// A source over length bytes, which must outlive the source.
tPageSource PageBytesSource(tPageBytesReader *reader, const char *bytes, uint32_t length, const char *separator);

// A sink that appends to a string.
tPageSink PageStringSink(std::string *text);

// A page file of the store, open in text mode: lines through FmReadLine, records through
// FmWriteText.
struct tPageFile
{
    struct tFmDrive *drive;
    uint32_t id;
};

tPageSource PageFileSource(tPageFile *file);
tPageSink PageFileSink(tPageFile *file);

// --- Record writer ----------------------------------------------------------------------------
enum
{
    PAGE_WRITER_CHANNEL_LOG = 0, // 512 bytes; full 17, store failures 29, 30, 31 or 5
    PAGE_WRITER_STATISTICS = 1,  // 1024 bytes; full 12, any store failure 5
    PAGE_FORMAT_FAILED = -1,     // PageRecordWriterHeader: the text could not be formatted
};

// Collects the fields of one record and hands the record to the sink when its last field comes.
struct tPageRecordWriter
{
    char line[PAGE_STAT_LINE_SIZE + 1];
    size_t used;
    size_t room;
    size_t capacity;
    int kind;
    const struct csv_parser *parser; // its delimiter and quote decide the quoting
    tPageSink sink;
    char scratch[PAGE_TEXT_SIZE];
};

void PageRecordWriterInit(tPageRecordWriter *writer, const struct csv_parser *parser, tPageSink sink,
                          int kind);

// Empties the record.
void PageRecordWriterReset(tPageRecordWriter *writer);

// Appends text as one field, then the delimiter, or the newline when last is 1, which also writes
// the record and empties the buffer. 0; the kind's full code when the field does not fit (the
// record is left as it was); the kind's code for a failed write.
int PageRecordWriterPut(tPageRecordWriter *writer, const char *text, int last);

// Formats label and value with format (PageHeaderFormat) into the scratch buffer, cut at 127
// characters, and puts it as one whole record. PAGE_FORMAT_FAILED when the format cannot print.
int PageRecordWriterHeader(tPageRecordWriter *writer, const char *format, const char *label,
                           const char *value);

// Bounded print into at most PAGE_TEXT_SIZE bytes of buffer (text beyond is cut); the length the
// whole text has, or -1.
int PagePrint(char *buffer, size_t size, const char *format, ...) TEXT_PRINTF_FORMAT(3, 4);

// --- Readers ----------------------------------------------------------------------------------
// What the header and table readers need to know of a kind.
struct tPageLayout
{
    int headerCount;    // header records with the Metadata record
    int version;        // the format version in bits 0-7
    int versionCode;    // result for another version
    int setupCode;      // result when the CSV parser cannot be set up
    int spacesAtMost;   // blanks after the colon: 0 any white space (also none), n from 1 to n
    int extraData;      // 1: the flags are the first eight characters, extra data follows
    int decimalShift;   // bit of the decimal separator index (2 bits)
    int delimiterShift; // bit of the delimiter index (3 bits)
    int lineSize;       // table line buffer
    int titleRows;      // column-title rows skipped before the data rows
    // Further checks of the flags' indexes (null: none); 1 accepts.
    int (*checkFlags)(uint32_t flags);
};

// Called for header record index (0 = first) with its value, or null when the record has none;
// 0 accepts it, anything else refuses the page.
typedef int (*tPageHeaderField)(void *context, int index, const char *value, uint32_t flags);

// Called for field index (0 = first) of a table row; text is never null. 0 accepts it.
typedef int (*tPageRowField)(void *context, int index, const char *text, size_t length, uint32_t flags);

// Called at the end of a row; 0 goes on, anything else ends the table with that result.
typedef int (*tPageRowEnd)(void *context);

enum
{
    PAGE_OK = 0,
    PAGE_MALFORMED = 4,
};

// Reads the header records: the Metadata record first (it must hold non-zero flags, then the
// version must be the kind's and the header complete), then every other record through field in
// order. With layout->extraData the characters after the flags (at most extraSize - 1) go to extra.
// PAGE_OK with *flags set; PAGE_MALFORMED; the kind's version or set-up code.
int PageReadHeader(const tPageSource *source, const tPageLayout *layout, tPageHeaderField field,
                   void *context, char *extra, size_t extraSize, uint32_t *flags);

// Reads the rest of the page: empty lines skipped, the title rows skipped, every further line a row
// given field by field to field, then to row. Ends at the end of the file with PAGE_OK;
// PAGE_MALFORMED for a row that does not parse, a refused field, a line too long for the buffer or a
// failed read; the set-up code; or row's result.
int PageReadTable(const tPageSource *source, const tPageLayout *layout, uint32_t flags, tPageRowField field,
                  tPageRowEnd row, void *context);

// --- Flags ------------------------------------------------------------------------------------
// The character an index field of the flags names, or 0 when the index is outside its table.
char PageDelimiterOf(uint32_t flags, int shift);
char PageDecimalOf(uint32_t flags, int shift);

// --- Header values ----------------------------------------------------------------------------
// The value of a header field: the text after the first colon and the blanks that follow it
// (spacesAtMost as in tPageLayout), at most size - 1 characters. 1 with a value, 0 when the
// record has none, -1 without a colon.
int PageHeaderValue(const char *field, int spacesAtMost, char *value, size_t size);

// "HH:MM:SS" of a duration, the hours taken modulo 256 ("01:02:05" for 3725 s). buffer holds at
// least 9 bytes.
void PageDurationText(uint32_t seconds, char *buffer, size_t size);

// Seconds of "H:M:S" (three decimal numbers); 1, or 0 when the text is no such triple or the
// total does not fit 32 bits.
int PageDurationParse(const char *text, uint32_t *seconds);

// "time date" of seconds since 1970 (local time): the time with seconds in the time format code,
// the date in the date format code. 1, or 0 with an empty text when it cannot be converted.
int PageTimeText(uint32_t seconds, int timeCode, int dateCode, char *buffer, size_t size);

// The inverse of PageTimeText: 8 time characters for time code 0, else 11, one separator, the
// date. 1 with *seconds set, else 0.
int PageTimeParse(const char *text, int timeCode, int dateCode, uint32_t *seconds);

// A whole decimal number of digits only, at most limit; 1 with *value set, else 0.
int PageParseUnsigned(const char *text, uint64_t limit, uint64_t *value);

// number x scale rounded to the nearest whole number (halves away from zero); 1 when it is a
// number and the result lies in 0..limit, else 0.
int PageScale(long double number, long double scale, uint64_t limit, uint64_t *value);

// Splits text at each separator into exactly count parts, blanks around each part removed, each part
// at most PAGE_TEXT_SIZE - 1 characters. 1, or 0 for another number of parts or a part too long.
int PageSplit(const char *text, char separator, char parts[][PAGE_TEXT_SIZE], int count);

// Removes a final blank and unit from text. 1 when it was there, else 0 with the text unchanged.
int PageCutUnit(char *text, const char *unit);

// Removes a final blank and a word that begins with "dB" (dB and the three level-unit names). 1 when
// it was there, else 0 with the text unchanged.
int PageCutDecibels(char *text);

// Copies at most size - 1 characters and a NUL; a text that had to be cut loses the blanks and tabs
// at the end of what is kept (a written page would not give them back).
void PageCopy(char *destination, size_t size, const char *source);
