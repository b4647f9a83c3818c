// The library's calendar: time and date records with their checks and corrections, seconds since
// 1970 (UTC) in both directions, the current time from the host hooks, the seven date orders and
// the 12/24-hour clock with their texts and parsers, and the small facade (functions without the
// ZTime prefix) that the format modules use. Valid dates run from 1970-01-01 to 2038-01-19.
//
// Local time is the host's: the hooks give the UTC clock and today's offset; the offset at another
// instant is today's offset corrected by the difference that the C library's zone rules give between
// that instant and now, so times on either side of a daylight-saving change convert right.
// It is not a time-zone database and keeps no state besides the two display settings.
#pragma once

#include <cstdint>

enum
{
    ZTIME_ERR_OK = 0,
    ZTIME_ERR_BAD_INPUT_PARAMETERS = -1,
    ZTIME_ERR_ACCESS_ERROR = -2,
    ZTIME_ERR_HARDWARE_ERROR = -3,
    ZTIME_ERR_INVALID_DATE = -4,
    ZTIME_ERR_INVALID_TIME = -5,
    ZTIME_ERR_ALREADY_INITIALIZED = -6,
    ZTIME_ERR_MEMORY_ALLOCATION_ERROR = -7,
    ZTIME_ERR_ALREADY_FINALIZED = -8,
    ZTIME_ERR_INVALID_FORMAT = -9,
    ZTIME_ERR_NOT_INITIALIZED = -10,
    ZTIME_ERR_INCORRECT_DATE = -11,
    ZTIME_ERR_DATE_MODIFIED = -12,
    ZTIME_ERR_TIME_MODIFIED = -13
};

// Check flags: which fields to check (day or second, month or minute, year or hour), whether to
// correct a field out of range, and whether a correction wraps round instead of clamping.
enum
{
    ZTIME_CHECK_FIRST = 1,
    ZTIME_CHECK_SECOND = 2,
    ZTIME_CHECK_THIRD = 4,
    ZTIME_CHECK_ALL = 7,
    ZTIME_CHECK_CORRECT = 8,
    ZTIME_CHECK_WRAP = 16
};

// Time formats.
enum
{
    ZTIME_FORMAT_12H = 0,
    ZTIME_FORMAT_24H = 1
};

// Field-set commands in place of a value.
enum
{
    ZTIME_FIELD_UP = -1,
    ZTIME_FIELD_DOWN = -2
};

// Every text buffer handed to this module holds at least this many characters.
enum
{
    ZTIME_TEXT_SIZE = 16
};

struct tZTime
{
    uint8_t second;
    uint8_t minute;
    uint8_t hour;
};

struct tZDate
{
    uint8_t day;
    uint8_t month;
    uint16_t year;
};

struct tZTimeDateObj
{
    tZDate date;
    int32_t order; // 0-6
};

struct tZTimeTimeObj
{
    tZTime time;
    int32_t format; // ZTIME_FORMAT_*
    int32_t flags;  // bit 0: the seconds field is shown
};

// One field of a date or time text: the text, its start column in the whole text, its width and
// the separator written after it ('\0' for none).
struct tZTimeField
{
    char text[8];
    int32_t start;
    int32_t width;
    char separator;
};

// Field checks. The date ranges are day 1-31, month 1-12, year 1970-2038; the time ranges second and
// minute 0-59, hour 0-23 (255, one step below 0, counts as below). Out of range answers
// ZTIME_ERR_INCORRECT_DATE / ZTIME_ERR_INVALID_TIME, or with ZTIME_CHECK_CORRECT the field is set to
// the near end of its range (the far end with ZTIME_CHECK_WRAP) and *_MODIFIED is answered.
int ZTimeCheckDateFields(tZDate *date, int flags);
int ZTimeCheckTime(tZTime *time, int flags);

// Full date check (flags must hold ZTIME_CHECK_ALL): fields, the month's length and the range
// 1970-01-01..2038-01-19. 0, ZTIME_ERR_INVALID_DATE, ZTIME_ERR_DATE_MODIFIED or bad parameters.
int ZTimeCheckDate(tZDate *date, int flags);

// The full checks with ZTIME_CHECK_ALL, on a copy.
int ZTimeDateIsValid(const tZDate *date);
int ZTimeTimeIsValid(const tZTime *time);

// Seconds since 1970-01-01 00:00:00 of the date and time taken as UTC; -1 when either is invalid
// or the result does not fit 2^31 - 1.
int32_t ZTimeToSeconds(const tZTime *time, const tZDate *date);

// Seconds since 1970 UTC of a local date and time, with the offset valid at that date; -1 on
// failure (null or impossible fields, a UTC result outside the valid range).
int32_t ZTimeToUtcSeconds(const tZTime *time, const tZDate *date);

// The local date and time of an instant, with the offset valid at that instant;
// ZTIME_ERR_INVALID_TIME for a negative count or a failed conversion.
int ZTimeFromSeconds(int32_t seconds, tZTime *time, tZDate *date);

// Adds signed seconds and normalises every field (month 13 is January of the next year, day 0 the
// last day of the month before, and so on). Plain calendar arithmetic: no daylight rule moves a
// field. ZTIME_ERR_INVALID_DATE when the year would leave 0-65535 (the record is then unchanged).
int ZTimeAddSeconds(tZTime *time, tZDate *date, int32_t seconds);

// The host's UTC clock through the hooks, then checked; ZTIME_ERR_HARDWARE_ERROR when it cannot be
// read, the check's result for an impossible clock.
int ZTimeReadClock(tZTime *time, tZDate *date);

// The current time and date, local unless utc is non-zero; either output may be null, not both.
int ZTimeNow(tZTime *time, tZDate *date, int utc);

// Seconds since 1970 of the host's UTC clock; -1 on failure.
int32_t ZTimeNowSeconds(void);

// Module-wide display settings: time format (default 24 hours) and date order (default 2).
int ZTimeSetTimeFormat(int format);
int ZTimeGetTimeFormat(int *format);
int ZTimeSetDateOrder(int order);
int ZTimeGetDateOrder(int *order);

// Objects for editing a date or time field by field. A null date or time takes the current local
// one. The result (optional) is 0, or the reason the answer is null. Freed by ZTimeObjFree.
tZTimeDateObj *ZTimeDateNew(const tZDate *date, int order, int *result);
tZTimeTimeObj *ZTimeTimeNew(const tZTime *time, int format, int showSeconds, int *result);
int ZTimeObjFree(void *object);

int ZTimeDateFieldCount(const tZTimeDateObj *object, int *count);
int ZTimeTimeFieldCount(const tZTimeTimeObj *object, int *count);

// Field at a position of the object's text: for dates the order's layout, for times hour, minute,
// second when shown, then "AM"/"PM" in 12-hour format.
int ZTimeDateFieldText(const tZTimeDateObj *object, int field, tZTimeField *out);
int ZTimeTimeFieldText(const tZTimeTimeObj *object, int field, tZTimeField *out);

// Sets the field at a position to value (clamped into its range), or steps it with ZTIME_FIELD_UP /
// ZTIME_FIELD_DOWN (wrapping round). In 12-hour format the hour keeps its half of the day and the
// AM/PM field toggles on a step; setting it answers ZTIME_ERR_TIME_MODIFIED and changes nothing.
int ZTimeDateFieldSet(tZTimeDateObj *object, int field, int value);
int ZTimeTimeFieldSet(tZTimeTimeObj *object, int field, int value);

// Copy out, or copy in a valid record.
int ZTimeDateGet(const tZTimeDateObj *object, tZDate *date);
int ZTimeDateSet(tZTimeDateObj *object, const tZDate *date);
int ZTimeTimeGet(const tZTimeTimeObj *object, tZTime *time);
int ZTimeTimeSet(tZTimeTimeObj *object, const tZTime *time);

// The object's whole text, each field followed by its separator.
int ZTimeDateText(const tZTimeDateObj *object, char *text);
int ZTimeTimeText(const tZTimeTimeObj *object, char *text);

// Text of a record (null: now) in an order or format; the text is empty on failure.
int ZTimeDateToText(const tZDate *date, char *text, int order);
int ZTimeTimeToText(const tZTime *time, char *text, int format, int noSeconds);

// Parsers; the output is written only on success. A text that does not parse, a date out of range
// and a 12-hour time that had to be corrected answer ZTIME_ERR_INVALID_FORMAT; a time field out of
// range answers ZTIME_ERR_INVALID_TIME.
int ZTimeDateFromText(const char *text, tZDate *date, int order);
int ZTimeTimeFromText(const char *text, tZTime *time, int format, int noSeconds);

// The FAT directory encodings (date = day | month << 5 | (year - 1980) << 9, time = second / 2 |
// minute << 5 | hour << 11) as records, checked; and a packed local file time as seconds since 1970
// UTC (-1 for an impossible one).
int ZTimeUnpackFat(uint16_t packedDate, uint16_t packedTime, tZTime *time, tZDate *date);
int32_t ZTimeFatToUtcSeconds(uint16_t packedDate, uint16_t packedTime);

// The code's name, or "UNKNOWN_ERROR".
const char *ZTimeErrorName(int code);

// Facade for the format modules: results 1 for success and 0 for failure unless said otherwise.

struct tTime
{
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};

struct tDate
{
    uint16_t year;
    uint8_t month;
    uint8_t day;
};

// The current local time / date (00:00:00 / 2000-01-01 on failure).
int NowTime(tTime *time);
int NowDate(tDate *date);

int TimeIsValid(const tTime *time);
int DateIsValid(const tDate *date);

// Seconds since 1970 UTC of a local date and time; -1 on failure.
int32_t DateTimeToSeconds(const tTime *time, const tDate *date);
int DateTimeToSecondsChecked(const tDate *date, const tTime *time, int32_t *seconds);

// Seconds since 1970 UTC of now; -1 on failure.
int32_t NowSeconds(void);
int NowSecondsChecked(int32_t *seconds);

// The local date and time of an instant; either output may be null. Defaults on failure.
int SecondsToDateTime(int32_t seconds, tDate *date, tTime *time);
int SecondsToDateTimeChecked(const int32_t *seconds, tDate *date, tTime *time);

// 00:00:00 and 2000-01-01.
int TimeInit(tTime *time);
int DateInit(tDate *date);

// Format codes of the measurement pages. Time: bits 0-3 are 0 (24 hours), 1 (12 hours) or 15 (the
// module's format), bit 4 shows seconds. Date: 0-6, or 15 for the module's order.
int TimeFormatDecode(int code, int *format, int *showSeconds);
int DateFormatDecode(int code, int *order);

// Texts in a format code (a null record: now); an empty text on failure.
int TimeToText(const tTime *time, char *text, int code);
int DateToText(const tDate *date, char *text, int code);

// Parsers; on failure the record is set to 00:00:00 / 2000-01-01.
int TimeFromText(const char *text, tTime *time, int code);
int DateFromText(const char *text, tDate *date, int code);
