/*
 * Checks conversions between calendar fields, text, packed file times and seconds since 1970, plus
 * the editable date and time objects and a facade whose calls answer 1 or 0. The hook functions
 * read one global clock, which the fixture resets and installs before each test, so a test moves
 * the current time or the UTC offset by assigning that global. Table-driven tests copy a row into
 * a fresh value, run the call, then compare the return code and the fields rendered as text. Rows
 * hold result codes as plain numbers, with 0 for success and negative values for the rest.
 */
#include "base/hostcallbacks.h"
#include "base/ztime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <unistd.h>

namespace {

// The members are plain ints, wider than the 8 and 16 bit fields of the date and time structs, so
// a test can feed the hooks values such as hour 268 or minute -1. Tests fill it by position, so
// the order year, month, day, hour, minute, second, offset must stay as it is.
struct FakeClock
{
    int year, month, day, hour, minute, second;
    int offset;
};

// Shared by the hooks and the test bodies. SetUp assigns it again for each test, so a value left
// behind by one test does not reach the next.
FakeClock g_clock;

// The hooks take no argument, which is why the clock they read has to be a global. They return it
// unchecked, so range checks are left to the code under test.
int fakeHour()
{
    return g_clock.hour;
}
int fakeMinute()
{
    return g_clock.minute;
}
int fakeSecond()
{
    return g_clock.second;
}
int fakeDay()
{
    return g_clock.day;
}
int fakeMonth()
{
    return g_clock.month;
}
int fakeYear()
{
    return g_clock.year;
}
// Seconds to add to UTC to get local time: with 3 * 3600, noon local is 09:00 UTC.
int fakeOffset()
{
    return g_clock.offset;
}

// Gives the expected values independently of the code under test. timegm reads the fields as UTC
// whatever TZ says, where mktime would apply the zone that a test has just set.
int64_t utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so 2019-06 is stored as 119 and 5.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return int64_t(timegm(&tm));
}

// Performs no validation, because many rows need impossible dates such as 2019-13-10 or
// 2019-05-00. The casts wrap silently, so the year must stay within 0 to 65535 and month and day
// within 0 to 255.
tZDate date(int year, int month, int day)
{
    tZDate d{};
    d.year = uint16_t(year);
    d.month = uint8_t(month);
    d.day = uint8_t(day);
    return d;
}

// Unchecked like date(): 24:00:00 and a second of 255 are wanted as inputs, and 255 is the largest
// value a field holds.
tZTime clockTime(int hour, int minute, int second)
{
    tZTime t{};
    t.hour = uint8_t(hour);
    t.minute = uint8_t(minute);
    t.second = uint8_t(second);
    return t;
}

// The widths are minimums, so an out-of-range field shows in full rather than being cut: year
// 65535 prints five digits. The longest possible result, 65535-255-255, fits the buffer easily.
std::string dateString(const tZDate &d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

// A second of 255 prints as three digits, which is why some expected texts look like 10:59:255.
std::string timeString(const tZTime &t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

// Every test runs on a fake host clock (2019-06-01 12:00:00 UTC, offset 0) and a zone without
// daylight saving unless it says otherwise; hooks, zone and module settings are restored after.
class ZTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char *tz = std::getenv("TZ");
        // Remembers whether TZ existed at all, since an unset TZ and an empty one are different
        // states. The text is copied into a string because the setenv call in setZone may
        // invalidate the pointer from getenv, so this must happen before the zone changes.
        m_hadTz = tz != nullptr;
        if (tz)
            m_savedTz = tz;
        setZone("UTC0");
        g_clock = {2019, 6, 1, 12, 0, 0, 0};
        // The argument order is hour, minute, second, day, month, year, offset, which differs from
        // the member order of FakeClock. All seven functions have the same type, so the compiler
        // cannot notice two of them being swapped.
        FmSetHostCallbacks(fakeHour, fakeMinute, fakeSecond, fakeDay, fakeMonth, fakeYear, fakeOffset,
                           nullptr, nullptr);
        // The module's own display settings are read here only so that TearDown can put them back,
        // as some tests change them.
        ZTimeGetTimeFormat(&m_format);
        ZTimeGetDateOrder(&m_order);
    }

    // GoogleTest runs this even when an ASSERT has ended the test body early, so the process-wide
    // state is put back after a failure too.
    void TearDown() override
    {
        FmSetHostCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (m_hadTz)
            setenv("TZ", m_savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps its own parsed copy of the zone, so changing the variable is not
        // enough until tzset reads it again.
        tzset();
        ZTimeSetTimeFormat(m_format);
        ZTimeSetDateOrder(m_order);
    }

    // Changes the zone for the whole process. The tzset call matters because functions such as
    // localtime_r are not required to look at TZ again by themselves.
    static void setZone(const char *zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    bool m_hadTz = false;
    std::string m_savedTz;
    int m_format = 0;
    int m_order = 0;
};

// Codes just outside the table (1 and -14) and the int extremes must give the fallback name, so a
// lookup that indexes by the negated code needs its bounds checked first; INT_MIN cannot even be
// negated in an int.
TEST_F(ZTimeTest, ErrorNamesCoverTheTableAndNothingElse)
{
    const struct
    {
        int code;
        const char *name;
    } cases[] = {
        {ZTIME_ERR_OK, "ZTIME_ERR_OK"},
        {ZTIME_ERR_BAD_INPUT_PARAMETERS, "ZTIME_ERR_BAD_INPUT_PARAMETERS"},
        {ZTIME_ERR_ACCESS_ERROR, "ZTIME_ERR_ACCESS_ERROR"},
        {ZTIME_ERR_HARDWARE_ERROR, "ZTIME_ERR_HARDWARE_ERROR"},
        {ZTIME_ERR_INVALID_DATE, "ZTIME_ERR_INVALID_DATE"},
        {ZTIME_ERR_INVALID_TIME, "ZTIME_ERR_INVALID_TIME"},
        {ZTIME_ERR_ALREADY_INITIALIZED, "ZTIME_ERR_ALREADY_INITIALIZED"},
        {ZTIME_ERR_MEMORY_ALLOCATION_ERROR, "ZTIME_ERR_MEMORY_ALLOCATION_ERROR"},
        {ZTIME_ERR_ALREADY_FINALIZED, "ZTIME_ERR_ALREADY_FINALIZED"},
        {ZTIME_ERR_INVALID_FORMAT, "ZTIME_ERR_INVALID_FORMAT"},
        {ZTIME_ERR_NOT_INITIALIZED, "ZTIME_ERR_NOT_INITIALIZED"},
        {ZTIME_ERR_INCORRECT_DATE, "ZTIME_ERR_INCORRECT_DATE"},
        {ZTIME_ERR_DATE_MODIFIED, "ZTIME_ERR_DATE_MODIFIED"},
        {ZTIME_ERR_TIME_MODIFIED, "ZTIME_ERR_TIME_MODIFIED"},
        {1, "UNKNOWN_ERROR"},
        {-14, "UNKNOWN_ERROR"},
        {INT_MIN, "UNKNOWN_ERROR"},
        {INT_MAX, "UNKNOWN_ERROR"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(ZTimeErrorName(c.code), c.name) << c.code;
    // The tables in the other tests write results as numbers, so two of the constants are pinned
    // to their values here. Renumbering them would break those rows.
    EXPECT_EQ(ZTIME_ERR_TIME_MODIFIED, -13);
    EXPECT_EQ(ZTIME_ERR_INVALID_FORMAT, -9);
}

// The full check treats the date as one value and wants all three field bits: flags 7 only report,
// 7 + 8 = 15 also correct, and 3 is refused with -1. A correction is announced with -12, so a
// caller can tell it from a date that was right already.
TEST_F(ZTimeTest, FullDateCheckReportsOrCorrects)
{
    // Correction first brings the day into its month, so 2023-02-29 becomes 02-28, and limits the
    // result to 1970-01-01 through 2038-01-19. The limit applies to the whole date: 2040-06-15
    // becomes 2038-01-19, not 2038-06-15. With flags 7 the date is left as it was, even when it is
    // refused.
    const struct
    {
        tZDate in;
        int flags;
        int result;
        const char *out;
    } cases[] = {
        {date(2024, 2, 29), 7, 0, "2024-02-29"},     {date(2000, 2, 29), 7, 0, "2000-02-29"},
        {date(2023, 2, 29), 7, -4, "2023-02-29"},    {date(2023, 2, 29), 15, -12, "2023-02-28"},
        {date(2023, 4, 31), 15, -12, "2023-04-30"},  {date(1969, 12, 31), 7, -4, "1969-12-31"},
        {date(1969, 12, 31), 15, -12, "1970-01-01"}, {date(1970, 1, 1), 7, 0, "1970-01-01"},
        {date(2038, 1, 19), 7, 0, "2038-01-19"},     {date(2038, 1, 20), 7, -4, "2038-01-20"},
        {date(2038, 1, 20), 15, -12, "2038-01-19"},  {date(2040, 6, 15), 15, -12, "2038-01-19"},
        {date(2019, 0, 10), 7, -4, "2019-00-10"},    {date(2019, 13, 10), 15, -12, "2019-12-10"},
        {date(2019, 5, 0), 15, -12, "2019-05-01"},   {date(2019, 5, 10), 3, -1, "2019-05-10"},
    };
    for (const auto &c : cases) {
        // The check may write to its argument, so it works on a copy and the failure message can
        // still show the original input.
        tZDate d = c.in;
        EXPECT_EQ(ZTimeCheckDate(&d, c.flags), c.result) << dateString(c.in) << " flags " << c.flags;
        EXPECT_EQ(dateString(d), c.out) << dateString(c.in) << " flags " << c.flags;
    }
    EXPECT_EQ(ZTimeCheckDate(nullptr, 7), ZTIME_ERR_BAD_INPUT_PARAMETERS);
    const tZDate leap = date(2024, 2, 29);
    const tZDate notLeap = date(2100, 2, 29);
    EXPECT_EQ(ZTimeDateIsValid(&leap), 0);
    EXPECT_EQ(ZTimeDateIsValid(&notLeap), -4);
}

// Here each field is judged alone. Bits 1, 2 and 4 pick day, month and year for dates, but second,
// minute and hour for times; 8 asks for correction, and 16 added to it wraps to the opposite end
// instead of stopping at the nearer one.
TEST_F(ZTimeTest, FieldChecksClampOrWrapOnlyTheFlaggedFields)
{
    // Day 0 in May becomes 1 when clamped and 31 when wrapped, and day 32 wraps to 1. A field
    // without its bit is not looked at, so day 40 passes with flags 2 | 4. Flags with no field bit
    // at all, such as 8, are a parameter error.
    const struct
    {
        tZDate in;
        int flags;
        int result;
        const char *out;
    } dates[] = {
        {date(2019, 5, 0), 1, -11, "2019-05-00"},
        {date(2019, 5, 0), 1 | 8, -12, "2019-05-01"},
        {date(2019, 5, 0), 1 | 8 | 16, -12, "2019-05-31"},
        {date(2019, 5, 32), 1 | 8 | 16, -12, "2019-05-01"},
        {date(2019, 13, 5), 2 | 8 | 16, -12, "2019-01-05"},
        {date(2039, 5, 5), 4 | 8 | 16, -12, "1970-05-05"},
        {date(1969, 5, 5), 4 | 8 | 16, -12, "2038-05-05"},
        {date(1969, 5, 5), 4 | 8, -12, "1970-05-05"},
        {date(2019, 5, 40), 2 | 4, 0, "2019-05-40"},
        {date(2019, 5, 40), 8, -1, "2019-05-40"},
    };
    for (const auto &c : dates) {
        tZDate d = c.in;
        EXPECT_EQ(ZTimeCheckDateFields(&d, c.flags), c.result) << dateString(c.in) << " flags " << c.flags;
        EXPECT_EQ(dateString(d), c.out) << dateString(c.in) << " flags " << c.flags;
    }

    // A second of 255 counts as one below zero, as an unsigned byte holds after stepping down from
    // 0: it clamps to 0 and wraps to 59. Hour 24 is above the range, so it clamps to 23 and wraps
    // to 0. Minute 60 survives in the rows that do not flag it.
    const struct
    {
        tZTime in;
        int flags;
        int result;
        const char *out;
    } times[] = {
        {clockTime(24, 0, 0), 7, -5, "24:00:00"},
        {clockTime(24, 0, 0), 15, -13, "23:00:00"},
        {clockTime(24, 0, 0), 31, -13, "00:00:00"},
        {clockTime(23, 59, 59), 7, 0, "23:59:59"},
        {clockTime(10, 60, 255), 1 | 8, -13, "10:60:00"},
        {clockTime(10, 60, 255), 1 | 8 | 16, -13, "10:60:59"},
        {clockTime(10, 60, 255), 2 | 8, -13, "10:59:255"},
        {clockTime(10, 60, 0), 0, -1, "10:60:00"},
    };
    for (const auto &c : times) {
        tZTime t = c.in;
        EXPECT_EQ(ZTimeCheckTime(&t, c.flags), c.result) << timeString(c.in) << " flags " << c.flags;
        EXPECT_EQ(timeString(t), c.out) << timeString(c.in) << " flags " << c.flags;
    }
}

// Compares the calendar arithmetic with gmtime_r for each day from 1970-01-01 to 2038-01-19 and
// converts back again, which covers all leap years in between. The ASSERT forms stop at the first
// wrong day instead of reporting thousands.
TEST_F(ZTimeTest, SecondsSince1970MatchTheCalendarOnEveryDayOfTheRange)
{
    // The last pass is day 24855, which is 2038-01-19. The counter is 64 bits wide so that the
    // product cannot overflow when the loop tests the day after the end.
    for (int64_t day = 0; day * 86400 <= INT32_MAX; ++day) {
        const std::time_t at = std::time_t(day * 86400 + 45296); // 12:34:56
        std::tm tm{};
        gmtime_r(&at, &tm);
        const tZDate d = date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        const tZTime t = clockTime(12, 34, 56);
        // On the last day 12:34:56 is 2147472000 + 45296 = 2147517296, which is above 2147483647,
        // so that day expects the failure value -1 and has nothing to convert back.
        const int32_t expected = at <= INT32_MAX ? int32_t(at) : -1;
        ASSERT_EQ(ZTimeToSeconds(&t, &d), expected) << dateString(d);
        if (expected == -1)
            continue;
        // The way back gives local time, and it matches the input here because the fake offset is
        // 0.
        tZTime backTime{};
        tZDate backDate{};
        ASSERT_EQ(ZTimeFromSeconds(expected, &backTime, &backDate), 0);
        ASSERT_EQ(dateString(backDate), dateString(d));
        ASSERT_EQ(timeString(backTime), "12:34:56");
    }
}

// The largest 32-bit second is 2038-01-19 03:14:07, so one second later must fail although the
// date itself is still accepted. Fields that form no real time or day fail as well and are not
// normalised.
TEST_F(ZTimeTest, SecondsSince1970AtTheEndsOfTheRange)
{
    const struct
    {
        tZTime time;
        tZDate date;
        int32_t seconds;
    } cases[] = {
        {clockTime(0, 0, 0), date(1970, 1, 1), 0},    {clockTime(3, 14, 7), date(2038, 1, 19), INT32_MAX},
        {clockTime(3, 14, 8), date(2038, 1, 19), -1}, {clockTime(0, 0, 0), date(2038, 1, 20), -1},
        {clockTime(24, 0, 0), date(2019, 1, 1), -1},  {clockTime(0, 0, 0), date(2019, 2, 29), -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZTimeToSeconds(&c.time, &c.date), c.seconds)
            << dateString(c.date) << " " << timeString(c.time);
    const tZTime t = clockTime(0, 0, 0);
    EXPECT_EQ(ZTimeToSeconds(nullptr, nullptr), -1);
    EXPECT_EQ(ZTimeToSeconds(&t, nullptr), -1);

    // The outputs start with recognisable values so the check after the failed call can show that
    // they were not touched.
    tZTime outTime = clockTime(1, 2, 3);
    tZDate outDate = date(2001, 2, 3);
    EXPECT_EQ(ZTimeFromSeconds(-1, &outTime, &outDate), ZTIME_ERR_INVALID_TIME);
    EXPECT_EQ(timeString(outTime), "01:02:03");
    EXPECT_EQ(ZTimeFromSeconds(0, nullptr, &outDate), ZTIME_ERR_BAD_INPUT_PARAMETERS);
}

// Adding seconds also repairs fields that are out of range, even when the amount is 0. Unlike the
// conversion to seconds it is not tied to 1970: one second before the epoch gives 1969-12-31
// 23:59:59.
TEST_F(ZTimeTest, AddingSecondsNormalisesEveryField)
{
    // Excess carries upwards: 12:75:90 is 12 h + 75 min + 90 s = 13:16:30. Month 13 of 2019
    // becomes January 2020, month 0 becomes December 2018, and day 0 of March becomes the last day
    // of February.
    const struct
    {
        tZTime time;
        tZDate date;
        int32_t add;
        const char *out;
    } cases[] = {
        {clockTime(23, 59, 59), date(2019, 12, 31), 1, "2020-01-01 00:00:00"},
        {clockTime(23, 0, 0), date(2024, 2, 28), 3600, "2024-02-29 00:00:00"},
        {clockTime(0, 0, 0), date(2023, 3, 1), -1, "2023-02-28 23:59:59"},
        {clockTime(0, 0, 0), date(1970, 1, 1), -1, "1969-12-31 23:59:59"},
        {clockTime(12, 0, 0), date(2019, 13, 1), 0, "2020-01-01 12:00:00"},
        {clockTime(12, 0, 0), date(2019, 3, 0), 0, "2019-02-28 12:00:00"},
        {clockTime(12, 0, 0), date(2019, 0, 15), 0, "2018-12-15 12:00:00"},
        {clockTime(12, 75, 90), date(2019, 1, 31), 0, "2019-01-31 13:16:30"},
        {clockTime(0, 0, 0), date(1970, 1, 1), INT32_MAX, "2038-01-19 03:14:07"},
    };
    for (const auto &c : cases) {
        tZTime t = c.time;
        tZDate d = c.date;
        ASSERT_EQ(ZTimeAddSeconds(&t, &d, c.add), 0);
        EXPECT_EQ(dateString(d) + " " + timeString(t), c.out) << dateString(c.date) << " + " << c.add;
    }

    tZTime t = clockTime(23, 59, 59);
    // 65535 is the highest year the 16-bit field can hold. One more second would need 65536, so
    // the call fails and leaves both structs as they were.
    tZDate d = date(65535, 12, 31);
    EXPECT_EQ(ZTimeAddSeconds(&t, &d, 1), ZTIME_ERR_INVALID_DATE);
    EXPECT_EQ(dateString(d) + " " + timeString(t), "65535-12-31 23:59:59");
    EXPECT_EQ(ZTimeAddSeconds(nullptr, &d, 1), ZTIME_ERR_BAD_INPUT_PARAMETERS);
}

TEST_F(ZTimeTest, NormalisingIgnoresTheLocalZonesDaylightRules)
{
    // 02:30 on the day the clocks go forward does not exist in Berlin; the fields are often UTC
    // and must not move.
    setZone("CET-1CEST,M3.5.0,M10.5.0/3");
    // If the fields went through the zone's local time, this nonexistent time would be shifted,
    // even with 0 seconds added.
    tZTime t = clockTime(2, 30, 0);
    tZDate d = date(2019, 3, 31);
    ASSERT_EQ(ZTimeAddSeconds(&t, &d, 0), 0);
    EXPECT_EQ(dateString(d) + " " + timeString(t), "2019-03-31 02:30:00");
    // One hour added to 02:30 must give exactly 03:30, with no extra hour for the clock change.
    ASSERT_EQ(ZTimeAddSeconds(&t, &d, 3600), 0);
    EXPECT_EQ(timeString(t), "03:30:00");
}

// The zone is UTC0 here, so the offset from the hook is the only thing that separates local time
// from UTC.
TEST_F(ZTimeTest, LocalTimeUsesTheHostOffset)
{
    g_clock.offset = 3 * 3600;
    const tZTime noon = clockTime(12, 0, 0);
    const tZDate day = date(2019, 6, 1);
    EXPECT_EQ(ZTimeToUtcSeconds(&noon, &day), utc(2019, 6, 1, 9));

    tZTime t{};
    tZDate d{};
    // 22:30 UTC plus three hours crosses midnight, so the date has to move along with the time.
    ASSERT_EQ(ZTimeFromSeconds(int32_t(utc(2019, 6, 1, 22, 30)), &t, &d), 0);
    EXPECT_EQ(dateString(d) + " " + timeString(t), "2019-06-02 01:30:00");

    // A stored FAT time of 2019-06-01 12:00:00 local.
    const uint16_t packedDate = uint16_t(1 | 6 << 5 | (2019 - 1980) << 9);
    const uint16_t packedTime = uint16_t(12 << 11);
    EXPECT_EQ(ZTimeFatToUtcSeconds(packedDate, packedTime), utc(2019, 6, 1, 9));

    // West of UTC the offset is negative and the conversion adds: noon at -5 h is 17:00 UTC.
    g_clock.offset = -5 * 3600;
    EXPECT_EQ(ZTimeToUtcSeconds(&noon, &day), utc(2019, 6, 1, 17));
}

// The answer for a refused input is -1. Bad fields are refused rather than carried over, so
// 2019-02-30 does not turn into 2 March, and the range is applied to the UTC result: 02:00 on the
// first day at +3 h would be -3600.
TEST_F(ZTimeTest, LocalToUtcRefusesWhatIsNoInstantInTheRange)
{
    g_clock.offset = 3 * 3600;
    const struct
    {
        tZTime time;
        tZDate date;
    } cases[] = {
        {clockTime(2, 0, 0), date(1970, 1, 1)},   // 23:00 the day before in UTC
        {clockTime(12, 0, 0), date(2019, 2, 30)}, // not a calendar day
        {clockTime(24, 0, 0), date(2019, 6, 1)},
        {clockTime(7, 0, 0), date(2038, 1, 19)}, // past 2^31 - 1 in UTC
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZTimeToUtcSeconds(&c.time, &c.date), -1) << dateString(c.date) << " " << timeString(c.time);
    const tZTime t = clockTime(0, 0, 0);
    EXPECT_EQ(ZTimeToUtcSeconds(&t, nullptr), -1);
    // Packed fields can hold values that no calendar has: 39 << 9 is the year 1980 + 39 = 2019 and
    // the month is 6, but the day bits are 0. The next check packs hour 24, which fits its five
    // bits and must be refused too.
    EXPECT_EQ(ZTimeFatToUtcSeconds(uint16_t(0 | 6 << 5 | 39 << 9), 0), -1); // day 0
    EXPECT_EQ(ZTimeFatToUtcSeconds(uint16_t(1 | 6 << 5 | 39 << 9), uint16_t(24 << 11)), -1);
}

// A single offset taken from the host's today would move winter files by an hour in summer and the
// other way round. The offset in force on the file's own date has to be used in both directions.
TEST_F(ZTimeTest, FileTimesKeepTheOffsetOfTheirOwnDateAcrossDaylightSaving)
{
    // The zone database where it is installed, else the same rules written as a POSIX zone.
    setZone(access("/usr/share/zoneinfo/Europe/Berlin", R_OK) == 0 ? "Europe/Berlin"
                                                                   : "CET-1CEST,M3.5.0,M10.5.0/3");
    // The same answers whether the host's today is in winter (+1 h) or in summer (+2 h).
    const FakeClock todays[] = {{2019, 1, 15, 10, 0, 0, 3600}, {2019, 7, 15, 10, 0, 0, 7200}};
    // Noon in Berlin is 11:00 UTC in winter and 10:00 UTC in summer. The days around the changes
    // matter most: 30 March is still +1 h, noon on 31 March is already +2 h, and noon on 27
    // October is back at +1 h.
    const struct
    {
        tZDate date;
        int64_t utcSeconds;
    } cases[] = {
        {date(2019, 1, 15), utc(2019, 1, 15, 11)},   {date(2019, 7, 15), utc(2019, 7, 15, 10)},
        {date(2019, 3, 30), utc(2019, 3, 30, 11)},   {date(2019, 3, 31), utc(2019, 3, 31, 10)},
        {date(2019, 10, 27), utc(2019, 10, 27, 11)},
    };
    for (const FakeClock &today : todays) {
        g_clock = today;
        for (const auto &c : cases) {
            const tZTime noon = clockTime(12, 0, 0);
            EXPECT_EQ(ZTimeToUtcSeconds(&noon, &c.date), c.utcSeconds)
                << dateString(c.date) << " today " << today.month;
            tZTime t{};
            tZDate d{};
            // The same instant must come back as noon on the same date, or a time written and read
            // again would drift.
            ASSERT_EQ(ZTimeFromSeconds(int32_t(c.utcSeconds), &t, &d), 0);
            EXPECT_EQ(dateString(d) + " " + timeString(t), dateString(c.date) + " 12:00:00")
                << "today " << today.month;
        }
    }
}

// The hooks deliver UTC. Half past eleven at night on 31 December with an offset of +1 h shows the
// difference, since local time is then already in the next year.
TEST_F(ZTimeTest, CurrentTimeComesFromTheHooks)
{
    g_clock = {2019, 12, 31, 23, 30, 15, 3600};
    tZTime t{};
    tZDate d{};
    ASSERT_EQ(ZTimeReadClock(&t, &d), 0);
    EXPECT_EQ(dateString(d) + " " + timeString(t), "2019-12-31 23:30:15");
    // The last argument chooses the clock: 0 adds the offset and gives 00:30:15 on 1 January, 1
    // returns the UTC fields as they are. Either output pointer may be null, but not both.
    ASSERT_EQ(ZTimeNow(&t, &d, 0), 0);
    EXPECT_EQ(dateString(d) + " " + timeString(t), "2020-01-01 00:30:15");
    ASSERT_EQ(ZTimeNow(&t, nullptr, 1), 0);
    EXPECT_EQ(timeString(t), "23:30:15");
    EXPECT_EQ(ZTimeNow(nullptr, nullptr, 0), ZTIME_ERR_BAD_INPUT_PARAMETERS);
    // Seconds since 1970 are counted in UTC, so the offset does not enter here.
    EXPECT_EQ(ZTimeNowSeconds(), utc(2019, 12, 31, 23, 30, 15));
    EXPECT_EQ(NowSeconds(), utc(2019, 12, 31, 23, 30, 15));

    tTime nowTime{};
    tDate nowDate{};
    EXPECT_EQ(NowTime(&nowTime), 1);
    EXPECT_EQ(NowDate(&nowDate), 1);
    EXPECT_EQ(nowTime.hour, 0);
    EXPECT_EQ(nowDate.year, 2020);

    // A clock the hooks cannot give, also one that would only fit a field by wrapping round.
    const struct
    {
        FakeClock clock;
        int result;
    } broken[] = {
        {{2019, 6, 1, 24, 0, 0, 0}, ZTIME_ERR_INVALID_TIME},
        {{2019, 6, 1, 268, 0, 0, 0}, ZTIME_ERR_INVALID_TIME},
        {{2019, 6, 1, 12, -1, 0, 0}, ZTIME_ERR_INVALID_TIME},
        {{2019, 13, 1, 12, 0, 0, 0}, ZTIME_ERR_INVALID_DATE},
        {{2019 + 65536, 6, 1, 12, 0, 0, 0}, ZTIME_ERR_INVALID_DATE},
    };
    for (const auto &b : broken) {
        g_clock = b.clock;
        EXPECT_EQ(ZTimeReadClock(&t, &d), b.result) << b.clock.hour << " " << b.clock.month;
        EXPECT_EQ(ZTimeNowSeconds(), -1);
    }
    // The clock still holds the last broken row. nowTime carried 30 minutes and 15 seconds from
    // the successful call above, so a sum of 0 shows that a failure resets the output to midnight.
    EXPECT_EQ(NowTime(&nowTime), 0);
    EXPECT_EQ(nowTime.hour + nowTime.minute + nowTime.second, 0);
}

// The format accepts 0 and 1 and the date order 0 to 6. A refused value must leave the earlier
// setting in force, which is why 1 and 2 are still read back after the three bad calls.
TEST_F(ZTimeTest, DisplaySettingsKeepTheirRanges)
{
    int format = -1;
    int order = -1;
    ZTimeSetTimeFormat(1);
    ZTimeSetDateOrder(2);
    EXPECT_EQ(ZTimeSetTimeFormat(2), ZTIME_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(ZTimeSetTimeFormat(-1), ZTIME_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(ZTimeSetDateOrder(7), ZTIME_ERR_BAD_INPUT_PARAMETERS);
    ASSERT_EQ(ZTimeGetTimeFormat(&format), 0);
    ASSERT_EQ(ZTimeGetDateOrder(&order), 0);
    EXPECT_EQ(format, 1);
    EXPECT_EQ(order, 2);
    EXPECT_EQ(ZTimeSetTimeFormat(0), 0);
    EXPECT_EQ(ZTimeSetDateOrder(6), 0);
    ZTimeGetTimeFormat(&format);
    ZTimeGetDateOrder(&order);
    EXPECT_EQ(format, 0);
    EXPECT_EQ(order, 6);
    EXPECT_EQ(ZTimeGetTimeFormat(nullptr), ZTIME_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(ZTimeGetDateOrder(nullptr), ZTIME_ERR_BAD_INPUT_PARAMETERS);
}

// The order number selects both the sequence of the fields and the separator, and the text written
// for an order must be readable with the same order.
TEST_F(ZTimeTest, DateTextInEveryOrderAndBack)
{
    const char *expected[7] = {"12/31/2019", "31/12/2019", "31.12.2019", "31-12-2019",
                               "2019/12/31", "2019.12.31", "2019-12-31"};
    const tZDate d = date(2019, 12, 31);
    for (int order = 0; order < 7; ++order) {
        char text[ZTIME_TEXT_SIZE];
        ASSERT_EQ(ZTimeDateToText(&d, text, order), 0);
        EXPECT_STREQ(text, expected[order]);
        tZDate back{};
        ASSERT_EQ(ZTimeDateFromText(text, &back, order), 0) << text;
        EXPECT_EQ(dateString(back), "2019-12-31");
    }
    // The buffer starts with junk to show that a failed call empties it, so a caller that ignores
    // the result does not display old text.
    char text[ZTIME_TEXT_SIZE] = "junk";
    const tZDate bad = date(2019, 2, 30);
    EXPECT_EQ(ZTimeDateToText(&bad, text, 2), ZTIME_ERR_INVALID_DATE);
    EXPECT_STREQ(text, "");
    std::strcpy(text, "junk");
    EXPECT_EQ(ZTimeDateToText(&d, text, 7), ZTIME_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_STREQ(text, "");
    // A null date stands for today, taken from the fake clock.
    ASSERT_EQ(ZTimeDateToText(nullptr, text, 2), 0);
    EXPECT_STREQ(text, "01.06.2019");
}

// The field index counts positions in the text, not fixed meanings: field 0 is the month in order
// 0 but the year in order 4.
TEST_F(ZTimeTest, DateFieldsHaveTheirColumnsWidthsAndSeparators)
{
    int result = 1;
    tZDate d = date(2019, 12, 31);
    tZTimeDateObj *usOrder = ZTimeDateNew(&d, 0, &result);
    tZTimeDateObj *isoOrder = ZTimeDateNew(&d, 4, &result);
    ASSERT_NE(usOrder, nullptr);
    ASSERT_NE(isoOrder, nullptr);
    // The start is the column in the complete text: in 12/31/2019 the fields begin at 0, 3 and 6.
    // The separator is the character that follows the field, so the last one has the null
    // character.
    const struct
    {
        const tZTimeDateObj *object;
        int field;
        const char *text;
        int start, width;
        char separator;
    } cases[] = {
        {usOrder, 0, "12", 0, 2, '/'},    {usOrder, 1, "31", 3, 2, '/'},  {usOrder, 2, "2019", 6, 4, '\0'},
        {isoOrder, 0, "2019", 0, 4, '/'}, {isoOrder, 1, "12", 5, 2, '/'}, {isoOrder, 2, "31", 8, 2, '\0'},
    };
    for (const auto &c : cases) {
        tZTimeField field{};
        ASSERT_EQ(ZTimeDateFieldText(c.object, c.field, &field), 0);
        EXPECT_STREQ(field.text, c.text);
        EXPECT_EQ(field.start, c.start) << c.text;
        EXPECT_EQ(field.width, c.width) << c.text;
        EXPECT_EQ(field.separator, c.separator) << c.text;
    }
    tZTimeField field{};
    int count = 0;
    EXPECT_EQ(ZTimeDateFieldText(usOrder, 3, &field), ZTIME_ERR_BAD_INPUT_PARAMETERS);
    ASSERT_EQ(ZTimeDateFieldCount(usOrder, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ZTimeObjFree(usOrder), 0);
    EXPECT_EQ(ZTimeObjFree(isoOrder), 0);
    EXPECT_EQ(ZTimeObjFree(nullptr), ZTIME_ERR_BAD_INPUT_PARAMETERS);
}

// An object cannot come to hold an invalid date: creation returns null with the reason in the
// result, and a refused set keeps the date that was there.
TEST_F(ZTimeTest, DateObjectsAreMadeOnlyFromValidDates)
{
    int result = 1;
    tZTimeDateObj *today = ZTimeDateNew(nullptr, 2, &result);
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(result, 0);
    tZDate d{};
    ZTimeDateGet(today, &d);
    EXPECT_EQ(dateString(d), "2019-06-01");

    const tZDate bad = date(2019, 2, 29);
    EXPECT_EQ(ZTimeDateSet(today, &bad), ZTIME_ERR_INVALID_DATE);
    ZTimeDateGet(today, &d);
    EXPECT_EQ(dateString(d), "2019-06-01");
    ZTimeObjFree(today);

    EXPECT_EQ(ZTimeDateNew(&bad, 2, &result), nullptr);
    EXPECT_EQ(result, ZTIME_ERR_INVALID_DATE);
    // The date is valid at this point, so only order 7, one past the last, can cause the refusal.
    EXPECT_EQ(ZTimeDateNew(&d, 7, &result), nullptr);
    EXPECT_EQ(result, ZTIME_ERR_BAD_INPUT_PARAMETERS);
    // The result pointer is optional, even when creation fails.
    EXPECT_EQ(ZTimeDateNew(&bad, 2, nullptr), nullptr);
}

// A plain value beyond the range stops at the nearest limit, while a step past the end goes round
// to the other one. Both report -12, whereas a change that needed no adjustment reports 0.
TEST_F(ZTimeTest, DateFieldsAreSetWithClampingAndSteppedWithWrapping)
{
    // Stepping does not carry: 31 May goes up to 1 May, not to 1 June. The value 257 must clamp to
    // 31; narrowed to a byte first, it would become day 1. The value -3 is neither a step nor a
    // field value, so it is refused and the date stays.
    const struct
    {
        tZDate start;
        int order;
        int field;
        int value;
        int result;
        const char *out;
    } cases[] = {
        {date(2019, 5, 31), 2, 0, ZTIME_FIELD_UP, -12, "2019-05-01"},
        {date(2019, 5, 1), 2, 0, ZTIME_FIELD_DOWN, -12, "2019-05-31"},
        {date(2019, 5, 10), 2, 0, ZTIME_FIELD_UP, 0, "2019-05-11"},
        {date(2019, 5, 10), 2, 0, 45, -12, "2019-05-31"},
        {date(2019, 5, 10), 2, 0, 257, -12, "2019-05-31"},
        {date(2019, 5, 10), 2, 0, 0, -12, "2019-05-01"},
        {date(2019, 12, 10), 2, 1, ZTIME_FIELD_UP, -12, "2019-01-10"},
        {date(2019, 5, 10), 0, 0, 7, 0, "2019-07-10"}, // month first in order 0
        {date(2038, 1, 10), 2, 2, ZTIME_FIELD_UP, -12, "1970-01-10"},
        {date(1970, 1, 10), 6, 0, ZTIME_FIELD_DOWN, -12, "2038-01-10"},
        {date(2019, 5, 10), 6, 0, 1900, -12, "1970-05-10"},
        {date(2019, 5, 10), 6, 0, 70000, -12, "2038-05-10"},
        {date(2019, 5, 10), 2, 0, -3, -1, "2019-05-10"},
    };
    for (const auto &c : cases) {
        int result = 1;
        tZTimeDateObj *object = ZTimeDateNew(&c.start, c.order, &result);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(ZTimeDateFieldSet(object, c.field, c.value), c.result)
            << dateString(c.start) << " " << c.value;
        tZDate d{};
        ZTimeDateGet(object, &d);
        EXPECT_EQ(dateString(d), c.out) << dateString(c.start) << " " << c.value;
        ZTimeObjFree(object);
    }
}

// Format 1 is the 24-hour clock and 0 the 12-hour one, where AM or PM counts as a field of its
// own. So 07:05:09 has three fields and 07:05:09 PM has four. Midnight and noon are both written
// as 12.
TEST_F(ZTimeTest, TimeTextInBothFormats)
{
    const struct
    {
        tZTime time;
        int format;
        int noSeconds;
        const char *text;
        int fields;
    } cases[] = {
        {clockTime(7, 5, 9), 1, 0, "07:05:09", 3},    {clockTime(7, 5, 9), 1, 1, "07:05", 2},
        {clockTime(19, 5, 0), 0, 1, "07:05 PM", 3},   {clockTime(19, 5, 9), 0, 0, "07:05:09 PM", 4},
        {clockTime(0, 0, 0), 0, 0, "12:00:00 AM", 4}, {clockTime(12, 0, 0), 0, 1, "12:00 PM", 3},
        {clockTime(11, 59, 0), 0, 1, "11:59 AM", 3},  {clockTime(23, 59, 0), 0, 1, "11:59 PM", 3},
    };
    for (const auto &c : cases) {
        char text[ZTIME_TEXT_SIZE];
        ASSERT_EQ(ZTimeTimeToText(&c.time, text, c.format, c.noSeconds), 0);
        EXPECT_STREQ(text, c.text);
        tZTime back{};
        ASSERT_EQ(ZTimeTimeFromText(text, &back, c.format, c.noSeconds), 0) << text;
        // A text without seconds cannot give them back, so they are expected as 0: 07:05:09
        // returns as 07:05:00.
        EXPECT_EQ(timeString(back),
                  timeString(clockTime(c.time.hour, c.time.minute, c.noSeconds ? 0 : c.time.second)));
        int result = 1;
        // The text functions take a flag to leave the seconds out, but the object takes one to
        // show them, hence the inversion.
        tZTimeTimeObj *object = ZTimeTimeNew(&c.time, c.format, c.noSeconds ? 0 : 1, &result);
        ASSERT_NE(object, nullptr);
        int count = 0;
        ZTimeTimeFieldCount(object, &count);
        EXPECT_EQ(count, c.fields) << c.text;
        tZTimeField last{};
        ASSERT_EQ(ZTimeTimeFieldText(object, count - 1, &last), 0);
        // Every field is two characters wide with one character between fields, so field n starts
        // at column 3 * n; the PM in 07:05:09 PM is field 3 at column 9.
        EXPECT_EQ(last.start, 3 * (count - 1));
        EXPECT_EQ(last.separator, '\0');
        EXPECT_EQ(ZTimeTimeFieldText(object, count, &last), ZTIME_ERR_BAD_INPUT_PARAMETERS);
        ZTimeObjFree(object);
    }
    char text[ZTIME_TEXT_SIZE] = "junk";
    const tZTime bad = clockTime(24, 0, 0);
    EXPECT_EQ(ZTimeTimeToText(&bad, text, 1, 0), ZTIME_ERR_INVALID_TIME);
    EXPECT_STREQ(text, "");
    // A null time means the current one, which is noon on the fake clock.
    ASSERT_EQ(ZTimeTimeToText(nullptr, text, 1, 0), 0);
    EXPECT_STREQ(text, "12:00:00");
}

// Day and month may have one or two digits, but the year needs exactly four, the separator must be
// the one of the order, and nothing may stand before or after the date.
TEST_F(ZTimeTest, DateParsingRefusesAnythingButTheOrdersLayout)
{
    // A text that has the right shape but names no date in the range, such as 29.02.2023 or
    // 20.01.2038, also gives -9 here. Only the unknown order 7 is a parameter error. Rows without
    // an expected text must leave the output alone.
    const struct
    {
        const char *text;
        int order;
        int result;
        const char *out;
    } cases[] = {
        {"31.12.2019", 2, 0, "2019-12-31"}, {"1.2.2019", 2, 0, "2019-02-01"},
        {"2019-1-9", 6, 0, "2019-01-09"},   {"12/31/2019", 0, 0, "2019-12-31"},
        {"31.12.19", 2, -9, nullptr},       {"31/12/2019", 2, -9, nullptr},
        {"31.12.02019", 2, -9, nullptr},    {"031.12.2019", 2, -9, nullptr},
        {"31.12.2019.", 2, -9, nullptr},    {"31..2019", 2, -9, nullptr},
        {"1.1.2019.5", 2, -9, nullptr},     {"3a.12.2019", 2, -9, nullptr},
        {" 1.12.2019", 2, -9, nullptr},     {"", 2, -9, nullptr},
        {"32.12.2019", 2, -9, nullptr},     {"00.12.2019", 2, -9, nullptr},
        {"29.02.2023", 2, -9, nullptr},     {"31.12.1969", 2, -9, nullptr},
        {"20.01.2038", 2, -9, nullptr},     {"31.12.2019", 7, -1, nullptr},
    };
    for (const auto &c : cases) {
        tZDate d = date(2001, 1, 1);
        EXPECT_EQ(ZTimeDateFromText(c.text, &d, c.order), c.result) << '"' << c.text << '"';
        // On failure the starting value 2001-01-01 has to be still there.
        EXPECT_EQ(dateString(d), c.out ? c.out : "2001-01-01") << '"' << c.text << '"';
    }
    tZDate d{};
    EXPECT_EQ(ZTimeDateFromText(nullptr, &d, 2), ZTIME_ERR_BAD_INPUT_PARAMETERS);
}

// The seconds must be present or absent exactly as the flag says. The 12-hour clock requires AM or
// PM, in either case and with at most one space before it; the 24-hour clock refuses it.
TEST_F(ZTimeTest, TimeParsingReadsBothClocksAndLeavesTheOutputOnFailure)
{
    // 12 AM is hour 0 and 12 PM stays 12, so the hour in a 12-hour text runs from 1 to 12 and both
    // 00:30 AM and 13:00 PM are format errors (-9). On the 24-hour clock 24:00:00 has the right
    // shape but is no time, which gives -5 instead.
    const struct
    {
        const char *text;
        int format;
        int noSeconds;
        int result;
        const char *out;
    } cases[] = {
        {"7:05 PM", 0, 1, 0, "19:05:00"},  {"7:05pm", 0, 1, 0, "19:05:00"},
        {"7:5:9AM", 0, 0, 0, "07:05:09"},  {"12:00 AM", 0, 1, 0, "00:00:00"},
        {"12:30 PM", 0, 1, 0, "12:30:00"}, {"11:59:59 PM", 0, 0, 0, "23:59:59"},
        {"00:30 AM", 0, 1, -9, nullptr},   {"13:00 PM", 0, 1, -9, nullptr},
        {"7:05 XM", 0, 1, -9, nullptr},    {"7:05  PM", 0, 1, -9, nullptr},
        {"7:05", 0, 1, -9, nullptr},       {"7:05:09 PM", 0, 1, -9, nullptr},
        {"07:05:09", 1, 0, 0, "07:05:09"}, {"7:5", 1, 1, 0, "07:05:00"},
        {"23:59", 1, 1, 0, "23:59:00"},    {"07:05", 1, 0, -9, nullptr},
        {"07:05:09", 1, 1, -9, nullptr},   {"123:00:00", 1, 0, -9, nullptr},
        {"07::09", 1, 0, -9, nullptr},     {"07:05:09 PM", 1, 0, -9, nullptr},
        {"7:", 1, 1, -9, nullptr},         {"24:00:00", 1, 0, -5, nullptr},
        {"10:60", 1, 1, -5, nullptr},      {"07:05:09 PMX", 0, 0, -9, nullptr},
    };
    for (const auto &c : cases) {
        tZTime t = clockTime(1, 2, 3);
        EXPECT_EQ(ZTimeTimeFromText(c.text, &t, c.format, c.noSeconds), c.result) << '"' << c.text << '"';
        EXPECT_EQ(timeString(t), c.out ? c.out : "01:02:03") << '"' << c.text << '"';
    }
    tZTime t{};
    EXPECT_EQ(ZTimeTimeFromText("07:05:09", &t, 2, 0), ZTIME_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(ZTimeTimeFromText(nullptr, &t, 1, 0), ZTIME_ERR_BAD_INPUT_PARAMETERS);
}

// Changing the displayed hour never switches between AM and PM; that takes a step on the half-day
// field, which is field 2 here because the seconds are not shown.
TEST_F(ZTimeTest, TwelveHourFieldsKeepTheHalfOfTheDay)
{
    // Stepping up from 11 gives 0 and from 23 gives 12, each staying in its half, and this counts
    // as a normal change with result 0. A typed 5 means 17 in the afternoon and 5 in the morning.
    // Out-of-range entries clamp to the displayed 1 to 12: in the afternoon 15 becomes 12 PM, hour
    // 12, and 0 becomes 1 PM, hour 13.
    const struct
    {
        int hour;
        int field;
        int value;
        int result;
        int outHour;
    } cases[] = {
        {11, 0, ZTIME_FIELD_UP, 0, 0},
        {23, 0, ZTIME_FIELD_UP, 0, 12},
        {0, 0, ZTIME_FIELD_UP, 0, 1},
        {12, 0, ZTIME_FIELD_UP, 0, 13},
        {1, 0, ZTIME_FIELD_DOWN, 0, 0},
        {0, 0, ZTIME_FIELD_DOWN, 0, 11},
        {12, 0, ZTIME_FIELD_DOWN, 0, 23},
        {17, 0, 5, 0, 17},
        {20, 0, 5, 0, 17},
        {8, 0, 5, 0, 5},
        {20, 0, 12, 0, 12},
        {8, 0, 12, 0, 0},
        {20, 0, 15, -13, 12},
        {20, 0, 0, -13, 13},
        {8, 0, 0, -13, 1},
        {8, 2, ZTIME_FIELD_UP, 0, 20},
        {20, 2, ZTIME_FIELD_DOWN, 0, 8},
        {8, 2, 1, -13, 8},
    };
    for (const auto &c : cases) {
        const tZTime start = clockTime(c.hour, 30, 0);
        int result = 1;
        tZTimeTimeObj *object = ZTimeTimeNew(&start, ZTIME_FORMAT_12H, 0, &result);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(ZTimeTimeFieldSet(object, c.field, c.value), c.result)
            << c.hour << " field " << c.field << " value " << c.value;
        tZTime t{};
        ZTimeTimeGet(object, &t);
        EXPECT_EQ(t.hour, c.outHour) << c.hour << " field " << c.field << " value " << c.value;
        EXPECT_EQ(t.minute, 30);
        ZTimeObjFree(object);
    }
}

// On the 24-hour clock going round the end is reported as -13, unlike the hour step on the 12-hour
// clock, which reports 0.
TEST_F(ZTimeTest, TwentyFourHourFieldsAreSetWithClampingAndSteppedWithWrapping)
{
    // Steps do not carry, so 10:59 goes up to 10:00. The value 300 must clamp to 59; narrowed to a
    // byte first, it would pass as 44. With seconds shown the fields are 0 to 2, so field 3 is
    // refused.
    const struct
    {
        tZTime start;
        int field;
        int value;
        int result;
        const char *out;
    } cases[] = {
        {clockTime(0, 0, 0), 0, ZTIME_FIELD_DOWN, -13, "23:00:00"},
        {clockTime(23, 0, 0), 0, ZTIME_FIELD_UP, -13, "00:00:00"},
        {clockTime(10, 59, 0), 1, ZTIME_FIELD_UP, -13, "10:00:00"},
        {clockTime(10, 0, 0), 2, ZTIME_FIELD_DOWN, -13, "10:00:59"},
        {clockTime(10, 0, 0), 0, 99, -13, "23:00:00"},
        {clockTime(10, 0, 0), 1, 300, -13, "10:59:00"},
        {clockTime(10, 0, 0), 2, 42, 0, "10:00:42"},
        {clockTime(10, 0, 0), 3, 1, -1, "10:00:00"},
    };
    for (const auto &c : cases) {
        int result = 1;
        tZTimeTimeObj *object = ZTimeTimeNew(&c.start, ZTIME_FORMAT_24H, 1, &result);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(ZTimeTimeFieldSet(object, c.field, c.value), c.result)
            << timeString(c.start) << " " << c.value;
        tZTime t{};
        ZTimeTimeGet(object, &t);
        EXPECT_EQ(timeString(t), c.out) << timeString(c.start) << " " << c.value;
        const tZTime bad = clockTime(12, 60, 0);
        EXPECT_EQ(ZTimeTimeSet(object, &bad), ZTIME_ERR_INVALID_TIME);
        ZTimeObjFree(object);
    }
    int result = 1;
    EXPECT_EQ(ZTimeTimeNew(nullptr, 2, 1, &result), nullptr);
    EXPECT_EQ(result, ZTIME_ERR_BAD_INPUT_PARAMETERS);
    const tZTime bad = clockTime(25, 0, 0);
    EXPECT_EQ(ZTimeTimeNew(&bad, 1, 1, &result), nullptr);
    EXPECT_EQ(result, ZTIME_ERR_INVALID_TIME);
}

// A time code combines the clock in its low four bits with 0x10 for showing seconds. Note the
// reversal: code 0 is the 24-hour clock, whose format number is 1, and code 1 is the 12-hour
// clock, format 0.
TEST_F(ZTimeTest, FormatCodesDecode)
{
    // Set so that the codes meaning "use the module setting" have a known answer: low bits 0xF
    // then give format 0, and date code 15 gives order 5.
    ZTimeSetTimeFormat(ZTIME_FORMAT_12H);
    ZTimeSetDateOrder(5);
    // 0x1F combines the stored format with seconds shown. Other low values, higher bits such as
    // 0x20 and negative codes are refused, and the decoded outputs are compared only for accepted
    // codes.
    const struct
    {
        int code;
        int ok, format, showSeconds;
    } times[] = {
        {0x00, 1, 1, 0}, {0x01, 1, 0, 0}, {0x10, 1, 1, 1}, {0x11, 1, 0, 1}, {0x0F, 1, 0, 0},
        {0x1F, 1, 0, 1}, {0x02, 0, 0, 0}, {0x21, 0, 0, 0}, {-1, 0, 0, 0},
    };
    for (const auto &c : times) {
        int format = -1;
        int showSeconds = -1;
        EXPECT_EQ(TimeFormatDecode(c.code, &format, &showSeconds), c.ok) << c.code;
        if (c.ok) {
            EXPECT_EQ(format, c.format) << c.code;
            EXPECT_EQ(showSeconds, c.showSeconds) << c.code;
        }
    }
    // Date codes 0 to 6 are the orders themselves and 15 picks the stored one; the gap from 7 to
    // 14 and anything above 15 are refused.
    const struct
    {
        int code;
        int ok, order;
    } dates[] = {{0, 1, 0}, {6, 1, 6}, {15, 1, 5}, {7, 0, 0}, {14, 0, 0}, {16, 0, 0}};
    for (const auto &c : dates) {
        int order = -1;
        EXPECT_EQ(DateFormatDecode(c.code, &order), c.ok) << c.code;
        if (c.ok) {
            EXPECT_EQ(order, c.order) << c.code;
        }
    }
}

// The facade reports success as 1 and failure as 0, the reverse of the lower functions where 0 is
// success. After a failure its outputs hold defaults: an empty text, midnight, or 2000-01-01.
TEST_F(ZTimeTest, FacadeTextsUseFormatCodesAndDefaultOnFailure)
{
    char text[ZTIME_TEXT_SIZE];
    const tTime evening = {19, 5, 9};
    const tDate day = {2019, 12, 31};
    EXPECT_EQ(TimeToText(&evening, text, 0x10), 1);
    EXPECT_STREQ(text, "19:05:09");
    EXPECT_EQ(TimeToText(&evening, text, 0x01), 1);
    EXPECT_STREQ(text, "07:05 PM");
    EXPECT_EQ(TimeToText(&evening, text, 0x02), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(DateToText(&day, text, 6), 1);
    EXPECT_STREQ(text, "2019-12-31");
    EXPECT_EQ(DateToText(nullptr, text, 2), 1);
    EXPECT_STREQ(text, "01.06.2019");
    const tDate bad = {2019, 2, 30};
    EXPECT_EQ(DateToText(&bad, text, 2), 0);
    EXPECT_STREQ(text, "");

    // Starts away from midnight so the reset after the failed parse below is visible.
    tTime t = {1, 2, 3};
    EXPECT_EQ(TimeFromText("7:05 PM", &t, 0x01), 1);
    EXPECT_EQ(t.hour, 19);
    EXPECT_EQ(TimeFromText("junk", &t, 0x10), 0);
    EXPECT_EQ(t.hour + t.minute + t.second, 0);

    tDate d = {2019, 5, 5};
    EXPECT_EQ(DateFromText("31.12.2019", &d, 2), 1);
    EXPECT_EQ(d.year, 2019);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 31);
    // This differs from ZTimeDateFromText, which leaves its output alone: the date parsed just
    // before is replaced by 2000-01-01.
    EXPECT_EQ(DateFromText("31.12.19", &d, 2), 0);
    EXPECT_EQ(d.year, 2000);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(TimeInit(&t), 1);
    EXPECT_EQ(DateInit(&d), 1);
    EXPECT_EQ(d.year, 2000);
}

// Facade dates and times are local and seconds are UTC, so the +3 h offset is taken off in one
// direction and added in the other.
TEST_F(ZTimeTest, FacadeSecondsRoundTripThroughLocalTime)
{
    g_clock.offset = 3 * 3600;
    const tTime noon = {12, 0, 0};
    const tDate day = {2019, 6, 1};
    EXPECT_EQ(DateTimeToSeconds(&noon, &day), utc(2019, 6, 1, 9));
    int32_t seconds = 0;
    // The checked form takes the date before the time, while DateTimeToSeconds takes the time
    // first. It also separates success from the value, storing -1 when it fails.
    EXPECT_EQ(DateTimeToSecondsChecked(&day, &noon, &seconds), 1);
    EXPECT_EQ(seconds, utc(2019, 6, 1, 9));
    const tDate bad = {2019, 2, 30};
    EXPECT_EQ(DateTimeToSecondsChecked(&bad, &noon, &seconds), 0);
    EXPECT_EQ(seconds, -1);

    tDate d{};
    tTime t{};
    EXPECT_EQ(SecondsToDateTime(int32_t(utc(2019, 6, 1, 9)), &d, &t), 1);
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(t.hour, 12);
    // The date output may be left out when only the time is wanted.
    EXPECT_EQ(SecondsToDateTime(int32_t(utc(2019, 6, 1, 9)), nullptr, &t), 1);
    // Negative seconds are refused, and both outputs fall back to their defaults.
    EXPECT_EQ(SecondsToDateTime(-5, &d, &t), 0);
    EXPECT_EQ(d.year, 2000);
    EXPECT_EQ(t.hour, 0);
    // 21:30 UTC is 00:30 on the next day at +3 h, so the day becomes 2.
    const int32_t in = int32_t(utc(2019, 6, 1, 21, 30));
    EXPECT_EQ(SecondsToDateTimeChecked(&in, &d, &t), 1);
    EXPECT_EQ(d.day, 2);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.minute, 30);
    EXPECT_EQ(SecondsToDateTimeChecked(nullptr, &d, &t), 0);

    EXPECT_EQ(NowSecondsChecked(&seconds), 1);
    EXPECT_EQ(seconds, utc(2019, 6, 1, 12));
    EXPECT_EQ(TimeIsValid(&noon), 1);
    EXPECT_EQ(DateIsValid(&bad), 0);
    // A real calendar day, but one past the last supported date, so it is not valid here.
    const tDate late = {2038, 1, 20};
    EXPECT_EQ(DateIsValid(&late), 0);
}

// A date packs day, month and years since 1980 from the low bits up; a time packs seconds halved,
// minutes and hours. The seconds are therefore always even after unpacking.
TEST_F(ZTimeTest, PackedFatTimesUnpack)
{
    tZTime t = clockTime(1, 2, 3);
    tZDate d = date(2001, 1, 1);
    // The packed 29 stands for 58 seconds and the 39 for 2019, which gives 2019-12-31 23:59:58.
    ASSERT_EQ(ZTimeUnpackFat(uint16_t(31 | 12 << 5 | 39 << 9), uint16_t(29 | 59 << 5 | 23 << 11), &t, &d), 0);
    EXPECT_EQ(dateString(d) + " " + timeString(t), "2019-12-31 23:59:58");
    EXPECT_EQ(ZTimeUnpackFat(uint16_t(1 | 13 << 5 | 39 << 9), 0, &t, &d), ZTIME_ERR_INVALID_DATE);
    // A stored 30 would mean 60 seconds and is refused although it fits its five bits. The last
    // check shows that neither failed call changed the outputs, not even the half that was valid.
    EXPECT_EQ(ZTimeUnpackFat(uint16_t(1 | 1 << 5 | 39 << 9), uint16_t(30), &t, &d), ZTIME_ERR_INVALID_TIME);
    EXPECT_EQ(dateString(d) + " " + timeString(t), "2019-12-31 23:59:58");
}

} // namespace
