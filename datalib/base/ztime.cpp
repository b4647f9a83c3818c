/*
 * Converts between wall-clock records, seconds since 1970, packed FAT stamps and text, using a
 * clock and a UTC offset that the host supplies through callbacks. Calendar arithmetic goes
 * through one day-count formula, and range checks can either refuse a value or correct it. The
 * ZTime functions return ZTIME_ERR codes or -1 and work on records or on small heap objects that
 * hold a value with its display layout. The functions at the end wrap them for tTime and tDate,
 * mostly answering 1 or 0 and writing default values when a conversion fails. Two process-wide
 * defaults supply the layout when a format code asks for it.
 */
#include "base/ztime.h"

#include "base/hostcallbacks.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Both defaults are read when a format code has 15 in its low bits, and by their getters. Objects
// copy their layout at creation, so changing a default does not alter existing ones. Atomics let
// one thread set a default while another reads it.
std::atomic<int> g_timeFormat{ZTIME_FORMAT_24H};
std::atomic<int> g_dateOrder{2};

// Positions count the fields from the left, starting at 0. The three positions must be a
// permutation of 0, 1 and 2, since they index the split text when parsing and pick the field when
// formatting.
struct DateOrder
{
    char separator;
    int dayPosition;
    int monthPosition;
    int yearPosition;
    bool twoDigitYear;
};

// The index is the public order code, so entries must keep their places. Entry 0 puts the month
// first, the day second and the year third with slashes; entry 6 gives year-month-day with dashes.
const DateOrder kOrders[7] = {
    {'/', 1, 0, 2, false}, {'/', 0, 1, 2, false}, {'.', 0, 1, 2, false}, {'-', 0, 1, 2, false},
    {'/', 2, 1, 0, false}, {'.', 2, 1, 0, false}, {'-', 2, 1, 0, false},
};

// Must equal the length of kOrders, because orderOf and DateFormatDecode use it as the bound for
// codes.
const int kOrderCount = 7;

// 1970-01-01 00:00:00 on the scale of seconds since year 0.
const int64_t kEpochSinceYearZero = 62167219200LL;

// Indexed by the negated error code, so the entries must follow the numbering of the codes, ending
// with ZTIME_ERR_TIME_MODIFIED. ZTimeErrorName uses that last code as its lower bound, so a new
// code has to extend both.
const char *const kErrorNames[] = {
    "ZTIME_ERR_OK",
    "ZTIME_ERR_BAD_INPUT_PARAMETERS",
    "ZTIME_ERR_ACCESS_ERROR",
    "ZTIME_ERR_HARDWARE_ERROR",
    "ZTIME_ERR_INVALID_DATE",
    "ZTIME_ERR_INVALID_TIME",
    "ZTIME_ERR_ALREADY_INITIALIZED",
    "ZTIME_ERR_MEMORY_ALLOCATION_ERROR",
    "ZTIME_ERR_ALREADY_FINALIZED",
    "ZTIME_ERR_INVALID_FORMAT",
    "ZTIME_ERR_NOT_INITIALIZED",
    "ZTIME_ERR_INCORRECT_DATE",
    "ZTIME_ERR_DATE_MODIFIED",
    "ZTIME_ERR_TIME_MODIFIED",
};

// Rounds towards minus infinity, where the built-in division rounds towards zero: -1 / 12 is 0,
// but floorDiv(-1, 12) is -1. Month and year normalisation relies on this for values before the
// start of a cycle. The divisor must not be 0.
int64_t floorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Day count since year 0 of a calendar date with month 1-12 (any day, any year).
int64_t dayCount(int64_t year, int month, int64_t day)
{
    // January and February come before the leap day, so they count the leap days up to the
    // previous year only.
    const int64_t y = month > 2 ? year : year - 1;
    // Treats each month as 31 days long; the next step takes back the surplus. For March that is
    // 62 - (4 * 3 + 23) / 10 = 62 - 3 = 59, the length of January plus a 28-day February.
    int64_t days = year * 365 + day + int64_t(month - 1) * 31;
    if (month > 2)
        days -= (4 * month + 23) / 10;
    // Adds a day for each fourth year and removes the century years not divisible by 400. For
    // 1970-01-01, y is 1969 and the sum is 719050 + 1 + 492 - 15 = 719528, which times 86400 is
    // kEpochSinceYearZero.
    days += floorDiv(y, 4) - floorDiv(3 * (floorDiv(y, 100) + 1), 4);
    return days;
}

// Seconds since 1970 of fields taken as UTC; month may lie outside 1-12 and the other fields out
// of their ranges, as calendar normalisation allows.
int64_t fieldSeconds(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    // Whole years are moved out of the month first, since dayCount needs a month of 1-12. Month 13
    // becomes January of the next year, and month 0 gives floorDiv(-1, 12) = -1, so December of
    // the year before.
    year += floorDiv(month - 1, 12);
    const int monthInYear = int(month - 1 - floorDiv(month - 1, 12) * 12) + 1;
    // Counts from the first of the month and adds the day as a plain offset, so day 0 is the last
    // day of the previous month.
    const int64_t days = dayCount(year, monthInYear, 1) + (day - 1);
    return days * 86400 + hour * 3600 + minute * 60 + second - kEpochSinceYearZero;
}

// Takes the record as if it were UTC and checks nothing. A caller holding local time gets local
// seconds and must subtract the offset itself.
int64_t recordSeconds(const tZTime &time, const tZDate &date)
{
    return fieldSeconds(date.year, date.month, date.day, time.hour, time.minute, time.second);
}

// Gregorian rule: 2000 is a leap year, while 1900 and 2100 are not.
bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be 1-12, because it indexes the table directly. Callers check or correct
// it first.
int daysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && isLeapYear(year))
        return 29;
    return kDays[month - 1];
}

// A real calendar date in any year (the range is checked elsewhere).
bool isCalendarDate(const tZDate &date)
{
    // The month is tested before daysInMonth is called, and the short-circuit keeps an invalid
    // month from being used as an index.
    return date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= daysInMonth(date.year, date.month);
}

// Checks one field against lo..hi; below marks a value under the range. Answers whether the field
// was out of range, correcting it when the flags ask for that.
bool checkField(int &value, int lo, int hi, bool below, int flags)
{
    // The caller decides what counts as below, because the time fields use 255 for that although
    // it is numerically above the range. Testing below first keeps such a value from being treated
    // as too high.
    const bool above = !below && value > hi;
    if (!below && !above)
        return false;
    if (flags & ZTIME_CHECK_CORRECT) {
        // Clamping moves to the nearest end of the range, wrapping to the opposite end. For a
        // range of 0-59, a value of 60 becomes 59 when clamped and 0 when wrapped.
        const bool wrap = (flags & ZTIME_CHECK_WRAP) != 0;
        if (below)
            value = wrap ? hi : lo;
        else
            value = wrap ? lo : hi;
    }
    return true;
}

// Succeeds only for exactly three non-empty runs of digits, so signs, spaces, doubled separators
// and a trailing separator are refused. The widths are returned as well, because the callers'
// limits depend on the layout. On failure the outputs may be partly filled and must not be used.
bool splitFields(const char *text, char separator, char fields[3][8], int widths[3])
{
    int count = 0;
    int width = 0;
    for (const char *p = text;; ++p) {
        if (*p == separator || *p == '\0') {
            if (count >= 3 || width == 0)
                return false;
            fields[count][width] = '\0';
            widths[count++] = width;
            width = 0;
            if (*p == '\0')
                break;
            continue;
        }
        // A field takes at most 7 digits, which leaves room for the terminating zero in its 8
        // characters.
        if (count >= 3 || width >= 7 || !std::isdigit(static_cast<unsigned char>(*p)))
            return false;
        fields[count][width++] = *p;
    }
    return count == 3;
}

// The zone offset that the C library gives for an instant, in seconds east of UTC.
long zoneOffsetAt(int64_t seconds)
{
    // An instant the C library cannot convert counts as offset 0.
    const std::time_t t = std::time_t(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
}

// The host knows the offset now; the zone rules tell how the offset at another instant differs from
// it. So a host with a fixed offset keeps it, and a host on a zone with daylight saving gets the
// offset each instant had.
struct OffsetRule
{
    // Both offsets are in seconds east of UTC and belong to the same moment. Only the pairing
    // makes the difference taken in offsetAt meaningful.
    int hostOffsetNow;
    long zoneOffsetNow;
};

OffsetRule currentOffsetRule()
{
    OffsetRule rule{};
    rule.hostOffsetNow = FmHostCallbacks()->utcOffset();
    const int32_t hostNow = ZTimeNowSeconds();
    // ZTimeNowSeconds answers -1 when the host clock is unusable or out of range. The system time
    // then stands in, so that the zone rules are still asked about the present.
    rule.zoneOffsetNow = zoneOffsetAt(hostNow >= 0 ? int64_t(hostNow) : int64_t(std::time(nullptr)));
    return rule;
}

int64_t offsetAt(const OffsetRule &rule, int64_t utcSeconds)
{
    // With a host offset of 7200 now and a zone offset of 7200 now, an instant for which the zone
    // gives 3600 yields 7200 + (3600 - 7200) = 3600. If the zone offset is the same at both
    // instants, the host's value comes back unchanged.
    return rule.hostOffsetNow + (zoneOffsetAt(utcSeconds) - rule.zoneOffsetNow);
}

// The offset that applies to a local wall-clock time given as seconds on the UTC scale. In a gap
// or an overlap of a daylight-saving change the answer is one of the two candidates.
int64_t offsetAtLocal(const OffsetRule &rule, int64_t localSeconds)
{
    // The offset depends on the UTC instant, which is not known until the offset is. The first
    // pass guesses the instant with today's offset, and the second repeats the lookup with the
    // offset found there. This matters when today and the given time lie on different sides of a
    // daylight-saving change.
    const int64_t first = offsetAt(rule, localSeconds - rule.hostOffsetNow);
    const int64_t second = offsetAt(rule, localSeconds - first);
    return second;
}

int readHostClock(tZTime *time, tZDate *date)
{
    if (!time || !date)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    const tFmHostCallbacks *host = FmHostCallbacks();
    const int second = host->utcSecond();
    const int minute = host->utcMinute();
    const int hour = host->utcHour();
    const int day = host->utcDay();
    const int month = host->utcMonth();
    const int year = host->utcYear();
    // A value that does not fit its field is stored as one the checks refuse.
    time->second = uint8_t(second >= 0 && second < 255 ? second : 254);
    // The substitute for time fields is 254 and not 255, since ZTimeCheckTime reads 255 as below
    // the range. For date fields 0 serves, as it lies below the lower limit of day, month and year
    // alike.
    time->minute = uint8_t(minute >= 0 && minute < 255 ? minute : 254);
    time->hour = uint8_t(hour >= 0 && hour < 255 ? hour : 254);
    date->day = uint8_t(day >= 0 && day <= 255 ? day : 0);
    date->month = uint8_t(month >= 0 && month <= 255 ? month : 0);
    date->year = uint16_t(year >= 0 && year <= 65535 ? year : 0);
    return ZTIME_ERR_OK;
}

// Gives null for an unknown code, which lets callers use one lookup both to validate an order and
// to fetch its layout.
const DateOrder *orderOf(int order)
{
    return order >= 0 && order < kOrderCount ? &kOrders[order] : nullptr;
}

// Bit 0 of the flags says whether seconds are shown. The 12-hour format adds the AM/PM field, so
// the count runs from 2 to 4.
int timeFieldCount(const tZTimeTimeObj &object)
{
    const int numbers = (object.flags & 1) ? 3 : 2;
    return object.format == ZTIME_FORMAT_12H ? numbers + 1 : numbers;
}

// Which record field a time-text position holds: 0 hour, 1 minute, 2 second, 3 AM/PM; -1 none.
int timeFieldKind(const tZTimeTimeObj &object, int field)
{
    const int count = timeFieldCount(object);
    if (field < 0 || field >= count)
        return -1;
    // The AM/PM field is last, so its position depends on the seconds: it is field 2 in a text
    // without them and field 3 in a text with them. This test must come before the position is
    // returned as the kind, or field 2 would be taken for seconds.
    if (object.format == ZTIME_FORMAT_12H && field == count - 1)
        return 3;
    return field;
}

// Appends a field and its separator to a text of ZTIME_TEXT_SIZE characters.
void appendField(char *text, const tZTimeField &part)
{
    // The target must already hold a terminated string. A zero separator makes the second string
    // empty, which is how the last field ends the text without a trailing sign.
    const size_t length = std::strlen(text);
    const char separator[2] = {part.separator, '\0'};
    std::snprintf(text + length, ZTIME_TEXT_SIZE - length, "%s%s", part.text, separator);
}

void setTimeDefault(tTime *time)
{
    if (time) {
        time->hour = 0;
        time->minute = 0;
        time->second = 0;
    }
}

// A null pointer is accepted, so callers with optional outputs can pass them on without testing.
void setDateDefault(tDate *date)
{
    if (date) {
        date->year = 2000;
        date->month = 1;
        date->day = 1;
    }
}

// The conversions between the two record families copy field by field and check nothing;
// validation happens in the ZTime functions they feed.
tZTime toModule(const tTime &time)
{
    tZTime z{};
    z.second = time.second;
    z.minute = time.minute;
    z.hour = time.hour;
    return z;
}

tZDate toModule(const tDate &date)
{
    tZDate z{};
    z.day = date.day;
    z.month = date.month;
    z.year = date.year;
    return z;
}

tTime toFacade(const tZTime &time)
{
    tTime t{};
    t.hour = time.hour;
    t.minute = time.minute;
    t.second = time.second;
    return t;
}

tDate toFacade(const tZDate &date)
{
    tDate d{};
    d.year = date.year;
    d.month = date.month;
    d.day = date.day;
    return d;
}

} // namespace

// Checks each selected field on its own against day 1-31, month 1-12 and year 1970-2038, and does
// not ask whether the day exists in the month, so 31 February passes. At least one field must be
// selected. With the correction flag the record is changed in place and the result says so;
// without it the record stays as it was.
int ZTimeCheckDateFields(tZDate *date, int flags)
{
    if (!date || !(flags & ZTIME_CHECK_ALL))
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    bool outOfRange = false;
    if (flags & ZTIME_CHECK_FIRST) {
        int day = date->day;
        if (checkField(day, 1, 31, day < 1, flags)) {
            outOfRange = true;
            date->day = uint8_t(day);
        }
    }
    if (flags & ZTIME_CHECK_SECOND) {
        int month = date->month;
        if (checkField(month, 1, 12, month < 1, flags)) {
            outOfRange = true;
            date->month = uint8_t(month);
        }
    }
    if (flags & ZTIME_CHECK_THIRD) {
        int year = date->year;
        if (checkField(year, 1970, 2038, year < 1970, flags)) {
            outOfRange = true;
            date->year = uint16_t(year);
        }
    }
    if (!outOfRange)
        return ZTIME_ERR_OK;
    return (flags & ZTIME_CHECK_CORRECT) ? ZTIME_ERR_DATE_MODIFIED : ZTIME_ERR_INCORRECT_DATE;
}

// Works like the date field check, with seconds, minutes and hours as first, second and third
// field. The fields are unsigned bytes, so a step below zero shows up as 255 and is the one value
// treated as too low: clamping turns 255 into 0, while 200 seconds become 59.
int ZTimeCheckTime(tZTime *time, int flags)
{
    if (!time || !(flags & ZTIME_CHECK_ALL))
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    bool outOfRange = false;
    struct
    {
        int flag;
        uint8_t *field;
        int hi;
    } fields[] = {{ZTIME_CHECK_FIRST, &time->second, 59},
                  {ZTIME_CHECK_SECOND, &time->minute, 59},
                  {ZTIME_CHECK_THIRD, &time->hour, 23}};
    for (auto &f : fields) {
        if (!(flags & f.flag))
            continue;
        int value = *f.field;
        if (checkField(value, 0, f.hi, value == 255, flags)) {
            outOfRange = true;
            *f.field = uint8_t(value);
        }
    }
    if (!outOfRange)
        return ZTIME_ERR_OK;
    return (flags & ZTIME_CHECK_CORRECT) ? ZTIME_ERR_TIME_MODIFIED : ZTIME_ERR_INVALID_TIME;
}

// Checks a whole date, so all three field flags are required. The order matters: fields are
// brought into range first, then the day is fitted to the month, and last the date is compared
// with the ends of the supported span.
int ZTimeCheckDate(tZDate *date, int flags)
{
    if (!date || (flags & ZTIME_CHECK_ALL) != ZTIME_CHECK_ALL)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    const bool correct = (flags & ZTIME_CHECK_CORRECT) != 0;
    // Clamping a date before the range gives the first valid day, not the same day in 1970.
    if (correct && !(flags & ZTIME_CHECK_WRAP) && date->year < 1970) {
        date->day = 1;
        date->month = 1;
        date->year = 1970;
        return ZTIME_ERR_DATE_MODIFIED;
    }
    // Once this has passed or corrected the fields, the month is 1-12, as daysInMonth requires.
    // The single-field error is translated into the one for whole dates.
    int result = ZTimeCheckDateFields(date, flags);
    if (result == ZTIME_ERR_INCORRECT_DATE)
        return ZTIME_ERR_INVALID_DATE;
    if (result != ZTIME_ERR_OK && result != ZTIME_ERR_DATE_MODIFIED)
        return result;

    const int lastDay = daysInMonth(date->year, date->month);
    // With correction on, 31 April becomes 30 April, and 29 February in a common year becomes the
    // 28th.
    if (date->day > lastDay) {
        if (!correct)
            return ZTIME_ERR_INVALID_DATE;
        date->day = uint8_t(lastDay);
        result = ZTIME_ERR_DATE_MODIFIED;
    }

    const int64_t days = dayCount(date->year, date->month, date->day);
    if (days < dayCount(1970, 1, 1)) {
        if (!correct)
            return ZTIME_ERR_INVALID_DATE;
        date->day = 1;
        date->month = 1;
        date->year = 1970;
        // The upper end is 19 January 2038, the day on which a signed 32-bit count of seconds runs
        // out. The comparison is by whole days; the time of day is left to ZTimeToSeconds.
        result = ZTIME_ERR_DATE_MODIFIED;
    } else if (days > dayCount(2038, 1, 19)) {
        if (!correct)
            return ZTIME_ERR_INVALID_DATE;
        date->day = 19;
        date->month = 1;
        date->year = 2038;
        result = ZTIME_ERR_DATE_MODIFIED;
    }
    return result;
}

int ZTimeDateIsValid(const tZDate *date)
{
    if (!date)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    // The check takes a modifiable record, so it gets a copy. No correction flag is passed, so the
    // answer is OK or an error and never a modified code.
    tZDate copy = *date;
    return ZTimeCheckDate(&copy, ZTIME_CHECK_ALL);
}

int ZTimeTimeIsValid(const tZTime *time)
{
    if (!time)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    tZTime copy = *time;
    return ZTimeCheckTime(&copy, ZTIME_CHECK_ALL);
}

// Reads the record as UTC and applies no offset; ZTimeToUtcSeconds is the counterpart for local
// time. Returns -1 for null or invalid input.
int32_t ZTimeToSeconds(const tZTime *time, const tZDate *date)
{
    if (ZTimeTimeIsValid(time) != ZTIME_ERR_OK || ZTimeDateIsValid(date) != ZTIME_ERR_OK)
        return -1;
    const int64_t seconds = recordSeconds(*time, *date);
    // A valid date can still be too late: 2038-01-19 03:14:07 gives 2147483647, the largest
    // int32_t, and one second later is refused here.
    if (seconds < 0 || seconds > INT32_MAX)
        return -1;
    return int32_t(seconds);
}

int32_t ZTimeToUtcSeconds(const tZTime *time, const tZDate *date)
{
    // The local date only has to exist in the calendar, because it may lie just outside the
    // supported range while its UTC instant lies inside. With an offset of -18000, 1969-12-31
    // 19:00:00 becomes 1970-01-01 00:00:00 UTC and gives 0. The range is enforced after the shift,
    // by ZTimeToSeconds.
    if (!time || !date || ZTimeTimeIsValid(time) != ZTIME_ERR_OK || !isCalendarDate(*date))
        return -1;
    const OffsetRule rule = currentOffsetRule();
    const int64_t offset = offsetAtLocal(rule, recordSeconds(*time, *date));
    if (offset < INT32_MIN || offset > INT32_MAX)
        return -1;
    tZTime utcTime = *time;
    tZDate utcDate = *date;
    if (ZTimeAddSeconds(&utcTime, &utcDate, -int32_t(offset)) != ZTIME_ERR_OK)
        return -1;
    return ZTimeToSeconds(&utcTime, &utcDate);
}

// Turns UTC seconds into local fields by adding the offset valid at that instant and stepping that
// far from midnight on 1970-01-01. The sum may be negative west of UTC, which gives a date in
// 1969. The outputs are written only on success.
int ZTimeFromSeconds(int32_t seconds, tZTime *time, tZDate *date)
{
    if (!time || !date)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    if (seconds < 0)
        return ZTIME_ERR_INVALID_TIME;
    const int64_t offset = offsetAt(currentOffsetRule(), seconds);
    const int64_t local = int64_t(seconds) + offset;
    if (local < INT32_MIN || local > INT32_MAX)
        return ZTIME_ERR_INVALID_TIME;
    tZTime t{};
    tZDate d{};
    d.day = 1;
    d.month = 1;
    d.year = 1970;
    if (ZTimeAddSeconds(&t, &d, int32_t(local)) != ZTIME_ERR_OK)
        return ZTIME_ERR_INVALID_TIME;
    *time = t;
    *date = d;
    return ZTIME_ERR_OK;
}

// Adds a signed number of seconds in place, carrying through minutes, hours, days and years:
// 23:59:30 plus 45 becomes 00:00:15 on the next day. The input need not be normalised, as
// recordSeconds accepts fields outside their ranges. On an error the records keep their old
// values.
int ZTimeAddSeconds(tZTime *time, tZDate *date, int32_t seconds)
{
    if (!time || !date)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    const std::time_t total = std::time_t(recordSeconds(*time, *date) + seconds);
    std::tm fields{};
    if (!gmtime_r(&total, &fields))
        return ZTIME_ERR_INVALID_DATE;
    // The year must fit the 16-bit field of the record. No 1970-2038 check is made here, so
    // callers that need that range have to test the result.
    const long year = long(fields.tm_year) + 1900;
    if (year < 0 || year > 65535)
        return ZTIME_ERR_INVALID_DATE;
    time->second = uint8_t(fields.tm_sec);
    time->minute = uint8_t(fields.tm_min);
    time->hour = uint8_t(fields.tm_hour);
    date->day = uint8_t(fields.tm_mday);
    date->month = uint8_t(fields.tm_mon + 1);
    date->year = uint16_t(year);
    return ZTIME_ERR_OK;
}

// Delivers the host clock as UTC, and only a result of ZTIME_ERR_OK makes the records usable. On a
// failed check they still hold the refused values, because they are filled before being tested.
int ZTimeReadClock(tZTime *time, tZDate *date)
{
    if (!time || !date)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    if (readHostClock(time, date) != ZTIME_ERR_OK)
        return ZTIME_ERR_HARDWARE_ERROR;
    const int result = ZTimeCheckTime(time, ZTIME_CHECK_ALL);
    if (result != ZTIME_ERR_OK)
        return result;
    return ZTimeCheckDate(date, ZTIME_CHECK_ALL);
}

// Either output may be null, but not both. Full local records are computed even if one half is
// wanted, since the offset can move the date. The shifted date is not range-checked again.
int ZTimeNow(tZTime *time, tZDate *date, int utc)
{
    if (!time && !date)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    tZTime t{};
    tZDate d{};
    int result = ZTimeReadClock(&t, &d);
    if (result != ZTIME_ERR_OK)
        return result;
    if (!utc) {
        result = ZTimeAddSeconds(&t, &d, FmHostCallbacks()->utcOffset());
        if (result != ZTIME_ERR_OK)
            return result;
    }
    if (time)
        *time = t;
    if (date)
        *date = d;
    return ZTIME_ERR_OK;
}

// Seconds since 1970 in UTC, or -1 if the clock cannot be read, is invalid or lies past the
// int32_t limit.
int32_t ZTimeNowSeconds(void)
{
    tZTime time{};
    tZDate date{};
    if (ZTimeReadClock(&time, &date) != ZTIME_ERR_OK)
        return -1;
    return ZTimeToSeconds(&time, &date);
}

int ZTimeSetTimeFormat(int format)
{
    if (format < 0 || format > 1)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    g_timeFormat = format;
    return ZTIME_ERR_OK;
}

int ZTimeGetTimeFormat(int *format)
{
    if (!format)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    *format = g_timeFormat;
    return ZTIME_ERR_OK;
}

// Looking the order up in the table doubles as the range check, so new table entries are accepted
// here without a change.
int ZTimeSetDateOrder(int order)
{
    if (!orderOf(order))
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    g_dateOrder = order;
    return ZTIME_ERR_OK;
}

int ZTimeGetDateOrder(int *order)
{
    if (!order)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    *order = g_dateOrder;
    return ZTIME_ERR_OK;
}

// A null date means today in local time. The caller owns the object and releases it with
// ZTimeObjFree. On failure the answer is null and the reason is in result, which may itself be
// null if the caller does not care.
tZTimeDateObj *ZTimeDateNew(const tZDate *date, int order, int *result)
{
    int dummy = 0;
    // Binding to a local dummy lets the rest of the function set the code without testing the
    // pointer each time.
    int &code = result ? *result : dummy;
    if (!orderOf(order)) {
        code = ZTIME_ERR_BAD_INPUT_PARAMETERS;
        return nullptr;
    }
    tZDate value{};
    if (date) {
        value = *date;
        code = ZTimeDateIsValid(&value);
    } else {
        code = ZTimeNow(nullptr, &value, 0);
    }
    if (code != ZTIME_ERR_OK)
        return nullptr;
    auto *object = static_cast<tZTimeDateObj *>(std::calloc(1, sizeof(tZTimeDateObj)));
    if (!object) {
        code = ZTIME_ERR_MEMORY_ALLOCATION_ERROR;
        return nullptr;
    }
    object->date = value;
    object->order = order;
    return object;
}

// Follows the same ownership and error rules as ZTimeDateNew, with a null time meaning the current
// local time. The seconds choice is stored as bit 0 of the flags, where timeFieldCount looks for
// it.
tZTimeTimeObj *ZTimeTimeNew(const tZTime *time, int format, int showSeconds, int *result)
{
    int dummy = 0;
    int &code = result ? *result : dummy;
    if (format < 0 || format > 1 || showSeconds < 0 || showSeconds > 1) {
        code = ZTIME_ERR_BAD_INPUT_PARAMETERS;
        return nullptr;
    }
    tZTime value{};
    if (time) {
        value = *time;
        code = ZTimeTimeIsValid(&value);
    } else {
        code = ZTimeNow(&value, nullptr, 0);
    }
    if (code != ZTIME_ERR_OK)
        return nullptr;
    auto *object = static_cast<tZTimeTimeObj *>(std::calloc(1, sizeof(tZTimeTimeObj)));
    if (!object) {
        code = ZTIME_ERR_MEMORY_ALLOCATION_ERROR;
        return nullptr;
    }
    object->time = value;
    object->format = format;
    object->flags = showSeconds;
    return object;
}

// Serves both object kinds, which are single calloc blocks without nested allocations.
int ZTimeObjFree(void *object)
{
    if (!object)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    std::free(object);
    return ZTIME_ERR_OK;
}

int ZTimeDateFieldCount(const tZTimeDateObj *object, int *count)
{
    if (!object || !count)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    *count = 3;
    return ZTIME_ERR_OK;
}

int ZTimeTimeFieldCount(const tZTimeTimeObj *object, int *count)
{
    if (!object || !count)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    *count = timeFieldCount(*object);
    return ZTIME_ERR_OK;
}

// Yields one field with its place in the finished text, so that ZTimeDateText can join the parts
// and an editor can mark them.
int ZTimeDateFieldText(const tZTimeDateObj *object, int field, tZTimeField *out)
{
    const DateOrder *order = object ? orderOf(object->order) : nullptr;
    if (!order || !out || field < 0 || field > 2)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    *out = tZTimeField{};
    if (field == order->dayPosition) {
        std::snprintf(out->text, sizeof out->text, "%02d", object->date.day);
        out->width = 2;
    } else if (field == order->monthPosition) {
        std::snprintf(out->text, sizeof out->text, "%02d", object->date.month);
        out->width = 2;
    } else if (order->twoDigitYear) {
        std::snprintf(out->text, sizeof out->text, "%02d", object->date.year % 100);
        out->width = 2;
    } else {
        std::snprintf(out->text, sizeof out->text, "%04d", object->date.year);
        out->width = 4;
    }
    // Each earlier field takes two digits and a separator, hence 3 * field. A four-digit year to
    // the left adds 2 more: in 2024/03/09 the month starts at 3 + 2 = 5 and the day at 6 + 2 = 8.
    out->start = 3 * field;
    if (!order->twoDigitYear && order->yearPosition < field)
        out->start += 2;
    out->separator = field < 2 ? order->separator : '\0';
    return ZTIME_ERR_OK;
}

int ZTimeTimeFieldText(const tZTimeTimeObj *object, int field, tZTimeField *out)
{
    const int kind = object ? timeFieldKind(*object, field) : -1;
    if (kind < 0 || !out)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    *out = tZTimeField{};
    const tZTime &time = object->time;
    const bool twelve = object->format == ZTIME_FORMAT_12H;
    switch (kind) {
    case 0: {
        int hour = time.hour;
        // Hours 0 and 12 both show as 12, and 13 shows as 01; the AM/PM field tells the halves
        // apart.
        if (twelve)
            hour = (hour % 12 == 0) ? 12 : hour % 12;
        std::snprintf(out->text, sizeof out->text, "%02d", hour);
        break;
    }
    case 1:
        std::snprintf(out->text, sizeof out->text, "%02d", time.minute);
        break;
    case 2:
        std::snprintf(out->text, sizeof out->text, "%02d", time.second);
        break;
    default:
        std::snprintf(out->text, sizeof out->text, "%s", time.hour < 12 ? "AM" : "PM");
        break;
    }
    out->width = 2;
    out->start = 3 * field;
    // The last field gets no separator. In the 12-hour format the field before it gets a space,
    // giving texts like 01:05 PM.
    const int count = timeFieldCount(*object);
    if (field == count - 1)
        out->separator = '\0';
    else if (twelve && field == count - 2)
        out->separator = ' ';
    else
        out->separator = ':';
    return ZTIME_ERR_OK;
}

// Sets or steps one field and stores the outcome even when it had to be corrected, in which case
// the result is ZTIME_ERR_DATE_MODIFIED. Only this field is checked, so the day may not exist in
// the month until the others are edited; ZTimeDateIsValid tells whether the whole date holds.
int ZTimeDateFieldSet(tZTimeDateObj *object, int field, int value)
{
    const DateOrder *order = object ? orderOf(object->order) : nullptr;
    if (!order || field < 0 || field > 2 || value < ZTIME_FIELD_DOWN)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    int flag = ZTIME_CHECK_THIRD;
    int current = object->date.year;
    int limit = 65535;
    if (field == order->dayPosition) {
        flag = ZTIME_CHECK_FIRST;
        current = object->date.day;
        limit = 255;
    } else if (field == order->monthPosition) {
        flag = ZTIME_CHECK_SECOND;
        current = object->date.month;
        limit = 255;
    }
    int next = current;
    int flags = flag | ZTIME_CHECK_CORRECT;
    // Steps wrap around and typed values clamp: day 31 stepped up becomes 32 and then 1, while a
    // typed 40 becomes 31. A wrapped step is also reported as modified.
    if (value == ZTIME_FIELD_UP || value == ZTIME_FIELD_DOWN) {
        next = current + (value == ZTIME_FIELD_UP ? 1 : -1);
        flags |= ZTIME_CHECK_WRAP;
    } else {
        next = (flag == ZTIME_CHECK_THIRD && order->twoDigitYear) ? value + 1900 : value;
    }
    // Keep the value inside the field's width; anything outside still counts as out of range.
    if (next < 0)
        next = 0;
    // The cap must come before the narrowing casts. A typed day of 256 would otherwise turn into 0
    // and be corrected to 1 instead of 31.
    if (next > limit)
        next = limit;
    tZDate date = object->date;
    if (flag == ZTIME_CHECK_FIRST)
        date.day = uint8_t(next);
    else if (flag == ZTIME_CHECK_SECOND)
        date.month = uint8_t(next);
    else
        date.year = uint16_t(next);
    const int result = ZTimeCheckDateFields(&date, flags);
    object->date = date;
    return result;
}

// Edits one field of the time without carrying into its neighbours. The AM/PM field and the
// 12-hour hour are handled first, because their ranges differ from what ZTimeCheckTime tests; the
// remaining fields share the path at the end.
int ZTimeTimeFieldSet(tZTimeTimeObj *object, int field, int value)
{
    const int kind = object ? timeFieldKind(*object, field) : -1;
    if (kind < 0 || value < ZTIME_FIELD_DOWN)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    const bool step = value == ZTIME_FIELD_UP || value == ZTIME_FIELD_DOWN;
    tZTime &time = object->time;
    // Remembered so that editing a 12-hour hour stays in the same half of the day.
    const int half = time.hour >= 12 ? 12 : 0;

    if (kind == 3) {
        if (!step)
            return ZTIME_ERR_TIME_MODIFIED;
        // Up and down do the same here, as there are just two states: 13 becomes (13 + 12) % 24 =
        // 1, and 1 becomes 13 again. A typed number has no meaning for this field and leaves the
        // time unchanged.
        time.hour = uint8_t(time.hour < 24 ? (time.hour + 12) % 24 : time.hour);
        return ZTIME_ERR_OK;
    }
    if (kind == 0 && object->format == ZTIME_FORMAT_12H) {
        // The hour runs 12, 1, ..., 11 inside its half of the day.
        const int inHalf = time.hour < 24 ? time.hour % 12 : 0;
        if (step) {
            // Adding 11 modulo 12 steps back by one without going negative. From 23, which is 11
            // PM, a step up gives (11 + 1) % 12 = 0 and so hour 12, shown as 12 PM.
            const int next = (inHalf + (value == ZTIME_FIELD_UP ? 1 : 11)) % 12;
            time.hour = uint8_t(half + next);
            return ZTIME_ERR_OK;
        }
        if (value >= 1 && value <= 11) {
            time.hour = uint8_t(half + value);
            return ZTIME_ERR_OK;
        }
        // Twelve o'clock is the start of its half, so it is stored as 0 in the morning and as 12
        // in the afternoon.
        if (value == 12) {
            time.hour = uint8_t(half);
            return ZTIME_ERR_OK;
        }
        time.hour = uint8_t(value == 0 ? half + 1 : half);
        return ZTIME_ERR_TIME_MODIFIED;
    }

    // Indexed by field kind, hour, minute, second, which is the reverse of the flag order in
    // ZTimeCheckTime.
    static const int kFlags[3] = {ZTIME_CHECK_THIRD, ZTIME_CHECK_SECOND, ZTIME_CHECK_FIRST};
    uint8_t *target = kind == 0 ? &time.hour : kind == 1 ? &time.minute : &time.second;
    int flags = kFlags[kind] | ZTIME_CHECK_CORRECT;
    int next = value;
    // A step wraps: minute 59 goes to 60 and is turned into 0, and minute 0 goes to -1, becomes
    // 255 below and ends as 59. A typed 300 is capped to 254, counts as too high and is clamped to
    // 59.
    if (step) {
        next = *target + (value == ZTIME_FIELD_UP ? 1 : -1);
        flags |= ZTIME_CHECK_WRAP;
    }
    // One step below 0 is 255, the value the check reads as below the range.
    if (next < 0 || next > 255)
        next = next < 0 ? 255 : 254;
    tZTime changed = time;
    *(kind == 0 ? &changed.hour : kind == 1 ? &changed.minute : &changed.second) = uint8_t(next);
    const int result = ZTimeCheckTime(&changed, flags);
    time = changed;
    return result;
}

int ZTimeDateGet(const tZTimeDateObj *object, tZDate *date)
{
    if (!object || !date)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    *date = object->date;
    return ZTIME_ERR_OK;
}

// The stored date is replaced only if the new one passes the full check, so a refused value leaves
// the object as it was.
int ZTimeDateSet(tZTimeDateObj *object, const tZDate *date)
{
    if (!object || !date)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    const int result = ZTimeDateIsValid(date);
    if (result == ZTIME_ERR_OK)
        object->date = *date;
    return result;
}

int ZTimeTimeGet(const tZTimeTimeObj *object, tZTime *time)
{
    if (!object || !time)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    *time = object->time;
    return ZTIME_ERR_OK;
}

int ZTimeTimeSet(tZTimeTimeObj *object, const tZTime *time)
{
    if (!object || !time)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    const int result = ZTimeTimeIsValid(time);
    if (result == ZTIME_ERR_OK)
        object->time = *time;
    return result;
}

// The buffer must hold ZTIME_TEXT_SIZE characters, since appendField limits its writes by that
// size. A failing field empties the text, so no partial date is left behind.
int ZTimeDateText(const tZTimeDateObj *object, char *text)
{
    if (!object || !text)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    text[0] = '\0';
    for (int field = 0; field < 3; ++field) {
        tZTimeField part{};
        const int result = ZTimeDateFieldText(object, field, &part);
        if (result != ZTIME_ERR_OK) {
            text[0] = '\0';
            return result;
        }
        appendField(text, part);
    }
    return ZTIME_ERR_OK;
}

int ZTimeTimeText(const tZTimeTimeObj *object, char *text)
{
    if (!object || !text)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    text[0] = '\0';
    // Depends on the format and the seconds flag, so the loop also picks up the AM/PM field when
    // there is one.
    const int count = timeFieldCount(*object);
    for (int field = 0; field < count; ++field) {
        tZTimeField part{};
        const int result = ZTimeTimeFieldText(object, field, &part);
        if (result != ZTIME_ERR_OK) {
            text[0] = '\0';
            return result;
        }
        appendField(text, part);
    }
    return ZTIME_ERR_OK;
}

// Formats through a temporary object, which is freed before returning. A null date gives today's
// local date. The text is emptied before any other check, so it is a valid empty string on later
// failures.
int ZTimeDateToText(const tZDate *date, char *text, int order)
{
    if (!text)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    text[0] = '\0';
    int result = ZTIME_ERR_OK;
    tZTimeDateObj *object = ZTimeDateNew(date, order, &result);
    if (!object)
        return result;
    result = ZTimeDateText(object, text);
    ZTimeObjFree(object);
    return result;
}

int ZTimeTimeToText(const tZTime *time, char *text, int format, int noSeconds)
{
    if (!text)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    text[0] = '\0';
    if (noSeconds < 0 || noSeconds > 1)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    int result = ZTIME_ERR_OK;
    // The argument here says to leave seconds out, while ZTimeTimeNew asks whether to show them,
    // hence the inversion.
    tZTimeTimeObj *object = ZTimeTimeNew(time, format, noSeconds ? 0 : 1, &result);
    if (!object)
        return result;
    result = ZTimeTimeText(object, text);
    ZTimeObjFree(object);
    return result;
}

// Day and month may have one or two digits, the year must have its full width, and the separator
// must be that of the given order. A date that does not exist or is out of range is reported as
// ZTIME_ERR_INVALID_FORMAT too. The output is written only on success.
int ZTimeDateFromText(const char *text, tZDate *date, int order)
{
    const DateOrder *layout = orderOf(order);
    if (!text || !date || !layout)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    // Ten characters is the longest form, as in 31.12.2024. The limit of 11 stops the scan early
    // on longer input.
    if (strnlen(text, 11) > 10)
        return ZTIME_ERR_INVALID_FORMAT;
    char fields[3][8];
    int widths[3];
    if (!splitFields(text, layout->separator, fields, widths))
        return ZTIME_ERR_INVALID_FORMAT;
    // The width limits also keep the conversions below in range: two digits fit a byte and four
    // digits fit the 16-bit year.
    const int yearWidth = layout->twoDigitYear ? 2 : 4;
    if (widths[layout->dayPosition] > 2 || widths[layout->monthPosition] > 2 ||
        widths[layout->yearPosition] != yearWidth)
        return ZTIME_ERR_INVALID_FORMAT;
    tZDate parsed{};
    parsed.day = uint8_t(std::atol(fields[layout->dayPosition]));
    parsed.month = uint8_t(std::atol(fields[layout->monthPosition]));
    long year = std::atol(fields[layout->yearPosition]);
    if (layout->twoDigitYear)
        year += 1900;
    parsed.year = uint16_t(year);
    // The correction flag cannot let an adjusted date through: a corrected field gives
    // ZTIME_ERR_DATE_MODIFIED, which is not OK, and the parsed copy is dropped. The second check
    // then refuses days the month does not have.
    if (ZTimeCheckDateFields(&parsed, ZTIME_CHECK_ALL | ZTIME_CHECK_CORRECT) != ZTIME_ERR_OK ||
        ZTimeCheckDate(&parsed, ZTIME_CHECK_ALL) != ZTIME_ERR_OK)
        return ZTIME_ERR_INVALID_FORMAT;
    *date = parsed;
    return ZTIME_ERR_OK;
}

// Reduces each accepted form to plain hour:minute:second and then splits it. Malformed text gives
// ZTIME_ERR_INVALID_FORMAT, while well-formed fields out of range, such as 24:00, give
// ZTIME_ERR_INVALID_TIME.
int ZTimeTimeFromText(const char *text, tZTime *time, int format, int noSeconds)
{
    if (!text || !time || format < 0 || format > 1 || noSeconds < 0 || noSeconds > 1)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    // Eleven characters is the longest form, as in 12:34:56 PM.
    const size_t length = strnlen(text, 12);
    if (length > 11)
        return ZTIME_ERR_INVALID_FORMAT;
    // A working copy, since the AM/PM mark is cut off and seconds may be added. The longest input
    // plus the added part needs 11 + 3 = 14 characters, so ZTIME_TEXT_SIZE must not be smaller.
    char buffer[ZTIME_TEXT_SIZE] = {};
    std::memcpy(buffer, text, length);
    size_t end = length;
    const bool twelve = format == ZTIME_FORMAT_12H;
    bool afternoon = false;
    if (twelve) {
        // The minimum covers the shortest forms, 1:5PM and 1:5:9PM. It must be tested before the
        // last two characters are read, or a short text would be indexed before its start.
        if (length < (noSeconds ? 5u : 7u))
            return ZTIME_ERR_INVALID_FORMAT;
        const int first = std::toupper(static_cast<unsigned char>(buffer[end - 2]));
        const int second = std::toupper(static_cast<unsigned char>(buffer[end - 1]));
        if ((first != 'A' && first != 'P') || second != 'M')
            return ZTIME_ERR_INVALID_FORMAT;
        afternoon = first == 'P';
        end -= 2;
        // One space before the mark is optional; a second one stays in the text and makes
        // splitFields refuse it.
        if (end > 0 && buffer[end - 1] == ' ')
            --end;
        buffer[end] = '\0';
    } else if (length < (noSeconds ? 3u : 5u)) {
        return ZTIME_ERR_INVALID_FORMAT;
    }
    // Supplies zero seconds so that the split finds three fields; the 3 bytes include the
    // terminating zero. A text that carries seconds of its own then has four fields and is
    // refused.
    if (noSeconds)
        std::memcpy(buffer + end, ":0", 3);

    char fields[3][8];
    int widths[3];
    if (!splitFields(buffer, ':', fields, widths) || widths[0] > 2 || widths[1] > 2 || widths[2] > 2)
        return ZTIME_ERR_INVALID_FORMAT;
    int hour = int(std::atol(fields[0]));
    tZTime parsed{};
    parsed.minute = uint8_t(std::atol(fields[1]));
    parsed.second = uint8_t(std::atol(fields[2]));
    if (twelve) {
        // There is no hour 0 or 13 on a 12-hour clock. The mapping that follows turns 12 AM into
        // 0, 12 PM into 12 and 1 PM into 13.
        if (hour == 0 || hour > 12)
            return ZTIME_ERR_INVALID_FORMAT;
        hour = (hour == 12 ? 0 : hour) + (afternoon ? 12 : 0);
    }
    parsed.hour = uint8_t(hour);
    const int result = ZTimeCheckTime(&parsed, ZTIME_CHECK_ALL);
    if (result != ZTIME_ERR_OK)
        return result;
    *time = parsed;
    return ZTIME_ERR_OK;
}

// Unpacks the FAT layout: seconds are stored halved in 5 bits, minutes in 6, hours in 5, and the
// date holds day, month and years since 1980. A date of 0x5821 gives 1980 + 44 = 2024, month 1,
// day 1. Bit patterns with no real meaning, such as month 0 or 62 seconds, fail the checks, as do
// years after 2038; the outputs then stay untouched.
int ZTimeUnpackFat(uint16_t packedDate, uint16_t packedTime, tZTime *time, tZDate *date)
{
    if (!time || !date)
        return ZTIME_ERR_BAD_INPUT_PARAMETERS;
    tZTime t{};
    t.second = uint8_t((packedTime & 0x1F) * 2);
    t.minute = uint8_t((packedTime >> 5) & 0x3F);
    t.hour = uint8_t(packedTime >> 11);
    tZDate d{};
    d.day = uint8_t(packedDate & 0x1F);
    d.month = uint8_t((packedDate >> 5) & 0x0F);
    d.year = uint16_t(1980 + (packedDate >> 9));
    int result = ZTimeTimeIsValid(&t);
    if (result != ZTIME_ERR_OK)
        return result;
    result = ZTimeDateIsValid(&d);
    if (result != ZTIME_ERR_OK)
        return result;
    *time = t;
    *date = d;
    return ZTIME_ERR_OK;
}

// The packed fields are taken as local time, so the offset for that date is applied. Returns -1 if
// they do not unpack or convert.
int32_t ZTimeFatToUtcSeconds(uint16_t packedDate, uint16_t packedTime)
{
    tZTime time{};
    tZDate date{};
    if (ZTimeUnpackFat(packedDate, packedTime, &time, &date) != ZTIME_ERR_OK)
        return -1;
    return ZTimeToUtcSeconds(&time, &date);
}

const char *ZTimeErrorName(int code)
{
    if (code > 0 || code < ZTIME_ERR_TIME_MODIFIED)
        return "UNKNOWN_ERROR";
    // The names are indexed by the negated code; the test above keeps the index inside the table.
    return kErrorNames[-code];
}

// Local time, unlike NowSeconds, which counts in UTC. If the clock cannot be read, the output
// becomes 00:00:00 and the answer is 0.
int NowTime(tTime *time)
{
    if (!time)
        return 0;
    tZTime now{};
    if (ZTimeNow(&now, nullptr, 0) != ZTIME_ERR_OK) {
        setTimeDefault(time);
        return 0;
    }
    *time = toFacade(now);
    return 1;
}

int NowDate(tDate *date)
{
    if (!date)
        return 0;
    tZDate today{};
    if (ZTimeNow(nullptr, &today, 0) != ZTIME_ERR_OK) {
        setDateDefault(date);
        return 0;
    }
    *date = toFacade(today);
    return 1;
}

int TimeIsValid(const tTime *time)
{
    if (!time)
        return 0;
    const tZTime z = toModule(*time);
    return ZTimeTimeIsValid(&z) == ZTIME_ERR_OK ? 1 : 0;
}

int DateIsValid(const tDate *date)
{
    if (!date)
        return 0;
    const tZDate z = toModule(*date);
    return ZTimeDateIsValid(&z) == ZTIME_ERR_OK ? 1 : 0;
}

// Takes local time and returns UTC seconds, or -1 for null or unusable input.
int32_t DateTimeToSeconds(const tTime *time, const tDate *date)
{
    if (!time || !date)
        return -1;
    const tZTime t = toModule(*time);
    const tZDate d = toModule(*date);
    return ZTimeToUtcSeconds(&t, &d);
}

// The date comes first here, while DateTimeToSeconds takes the time first. On failure *seconds is
// set to -1.
int DateTimeToSecondsChecked(const tDate *date, const tTime *time, int32_t *seconds)
{
    if (!seconds)
        return 0;
    *seconds = DateTimeToSeconds(time, date);
    return *seconds != -1 ? 1 : 0;
}

int32_t NowSeconds(void)
{
    return ZTimeNowSeconds();
}

int NowSecondsChecked(int32_t *seconds)
{
    if (!seconds)
        return 0;
    *seconds = NowSeconds();
    return *seconds != -1 ? 1 : 0;
}

// Either output may be null. A negative count or a failed conversion writes 2000-01-01 and
// 00:00:00 to the outputs given and answers 0, so callers must look at the result to tell a
// default from a real date.
int SecondsToDateTime(int32_t seconds, tDate *date, tTime *time)
{
    tZTime t{};
    tZDate d{};
    if (ZTimeFromSeconds(seconds, &t, &d) != ZTIME_ERR_OK) {
        setDateDefault(date);
        setTimeDefault(time);
        return 0;
    }
    if (date)
        *date = toFacade(d);
    if (time)
        *time = toFacade(t);
    return 1;
}

int SecondsToDateTimeChecked(const int32_t *seconds, tDate *date, tTime *time)
{
    // A missing input gets the same defaults and answer as a failed conversion.
    if (!seconds) {
        setDateDefault(date);
        setTimeDefault(time);
        return 0;
    }
    return SecondsToDateTime(*seconds, date, time);
}

int TimeInit(tTime *time)
{
    if (!time)
        return 0;
    setTimeDefault(time);
    return 1;
}

int DateInit(tDate *date)
{
    if (!date)
        return 0;
    setDateDefault(date);
    return 1;
}

// The low four bits choose the format, with 15 meaning the process default, and bit 4 asks for
// seconds: 0x11 is 12-hour with seconds, and 0x0F the default format without them. Other low
// values and codes above 0x1F are refused without touching the outputs.
int TimeFormatDecode(int code, int *format, int *showSeconds)
{
    if (!format || !showSeconds || code < 0 || code > 0x1F)
        return 0;
    switch (code & 0x0F) {
    case 0:
        *format = ZTIME_FORMAT_24H;
        break;
    case 1:
        *format = ZTIME_FORMAT_12H;
        break;
    case 15:
        *format = g_timeFormat;
        break;
    default:
        return 0;
    }
    *showSeconds = (code & 0x10) ? 1 : 0;
    return 1;
}

// Codes 0-6 are table orders and 15 stands for the process default, read at the time of the call.
// A table grown to 16 entries would collide with that code.
int DateFormatDecode(int code, int *order)
{
    if (!order)
        return 0;
    if (code >= 0 && code < kOrderCount) {
        *order = code;
        return 1;
    }
    if (code == 15) {
        *order = g_dateOrder;
        return 1;
    }
    return 0;
}

// A null time formats the current local time. The buffer must hold ZTIME_TEXT_SIZE characters and
// is left empty when the answer is 0.
int TimeToText(const tTime *time, char *text, int code)
{
    if (!text)
        return 0;
    text[0] = '\0';
    int format = 0;
    int showSeconds = 0;
    if (!TimeFormatDecode(code, &format, &showSeconds))
        return 0;
    tZTime z{};
    if (time)
        z = toModule(*time);
    // The null has to be passed on rather than the zeroed record, which would print as midnight.
    return ZTimeTimeToText(time ? &z : nullptr, text, format, showSeconds ? 0 : 1) == ZTIME_ERR_OK ? 1 : 0;
}

int DateToText(const tDate *date, char *text, int code)
{
    if (!text)
        return 0;
    text[0] = '\0';
    int order = 0;
    if (!DateFormatDecode(code, &order))
        return 0;
    tZDate z{};
    if (date)
        z = toModule(*date);
    // Passing null on selects today's date; the zeroed record would fail the date check, since
    // month 0 is invalid.
    return ZTimeDateToText(date ? &z : nullptr, text, order) == ZTIME_ERR_OK ? 1 : 0;
}

// An unknown code, a null text or a text that does not parse sets the output to 00:00:00 and
// answers 0. The code also fixes whether seconds must be present or must be absent.
int TimeFromText(const char *text, tTime *time, int code)
{
    if (!time)
        return 0;
    int format = 0;
    int showSeconds = 0;
    tZTime z{};
    if (!TimeFormatDecode(code, &format, &showSeconds) ||
        ZTimeTimeFromText(text, &z, format, showSeconds ? 0 : 1) != ZTIME_ERR_OK) {
        setTimeDefault(time);
        return 0;
    }
    *time = toFacade(z);
    return 1;
}

int DateFromText(const char *text, tDate *date, int code)
{
    if (!date)
        return 0;
    int order = 0;
    tZDate z{};
    // The code is decoded first because the parser needs the order, and the short-circuit skips
    // parsing if it is unknown. Either failure leaves 2000-01-01 in the output.
    if (!DateFormatDecode(code, &order) || ZTimeDateFromText(text, &z, order) != ZTIME_ERR_OK) {
        setDateDefault(date);
        return 0;
    }
    *date = toFacade(z);
    return 1;
}
