/*
 * Holds one process-wide table of hooks that starts as a copy of the built-in defaults.
 * FmSetHostCallbacks overwrites its entries in place, and FmHostCallbacks hands out its address,
 * so a pointer fetched earlier sees hooks installed later.
 */
#include "base/hostcallbacks.h"

#include <ctime>

namespace {

// Reads the clock afresh on every call, so each default hook reports its own moment.
std::tm utcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    return tm;
}

int defaultHour() { return utcNow().tm_hour; }
int defaultMinute() { return utcNow().tm_min; }
int defaultSecond() { return utcNow().tm_sec; }
int defaultDay() { return utcNow().tm_mday; }
// The C library counts months from 0 and years from 1900, so a tm_mon of 0 becomes 1 and a tm_year
// of 124 becomes 2024.
int defaultMonth() { return utcNow().tm_mon + 1; }
int defaultYear() { return utcNow().tm_year + 1900; }

int defaultOffset()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Includes daylight saving time when it is in force: one hour east gives 3600.
    return int(local.tm_gmtoff);
}

int defaultLanguageIsRussian() { return 0; }
int defaultDecimalPoint() { return '.'; }

// Filled by position, so the order must match the fields of tFmHostCallbacks.
const tFmHostCallbacks kDefaults = {defaultHour,   defaultMinute, defaultSecond,
                                    defaultDay,    defaultMonth,  defaultYear,
                                    defaultOffset, defaultLanguageIsRussian, defaultDecimalPoint};

tFmHostCallbacks g_host = kDefaults;

} // namespace

void FmSetHostCallbacks(tFmHostHook hour, tFmHostHook minute, tFmHostHook second, tFmHostHook day,
                        tFmHostHook month, tFmHostHook year, tFmHostHook utcOffset,
                        tFmHostHook languageIsRussian, tFmHostHook decimalPoint)
{
    // A null hook brings back the default, even where an earlier call had installed another.
    g_host.utcHour = hour ? hour : kDefaults.utcHour;
    g_host.utcMinute = minute ? minute : kDefaults.utcMinute;
    g_host.utcSecond = second ? second : kDefaults.utcSecond;
    g_host.utcDay = day ? day : kDefaults.utcDay;
    g_host.utcMonth = month ? month : kDefaults.utcMonth;
    g_host.utcYear = year ? year : kDefaults.utcYear;
    g_host.utcOffset = utcOffset ? utcOffset : kDefaults.utcOffset;
    g_host.languageIsRussian = languageIsRussian ? languageIsRussian : kDefaults.languageIsRussian;
    g_host.decimalPoint = decimalPoint ? decimalPoint : kDefaults.decimalPoint;
}

const tFmHostCallbacks *FmHostCallbacks(void)
{
    return &g_host;
}
