/*
 * Supplies the library with time, language and number settings taken from Qt. HostInstallCallbacks
 * hands over all the hooks in one call, and from then on each hook works alone with no shared
 * state. Since every time hook reads the clock itself, parts fetched around a boundary can belong
 * to different moments: hour 10 read at 10:59:59 and minute 0 read a second later.
 */
#include "host/hosthooks.h"

#include "base/hostcallbacks.h"

#include <QDateTime>
#include <QLocale>

int HostUtcHour(void)
{
    return QDateTime::currentDateTimeUtc().time().hour();
}

int HostUtcMinute(void)
{
    return QDateTime::currentDateTimeUtc().time().minute();
}

int HostUtcSecond(void)
{
    return QDateTime::currentDateTimeUtc().time().second();
}

int HostUtcDay(void)
{
    return QDateTime::currentDateTimeUtc().date().day();
}

int HostUtcMonth(void)
{
    return QDateTime::currentDateTimeUtc().date().month();
}

int HostUtcYear(void)
{
    return QDateTime::currentDateTimeUtc().date().year();
}

// Includes daylight saving time when it is in force; a zone three hours ahead of UTC gives 10800.
int HostUtcOffset(void)
{
    return QDateTime::currentDateTime().offsetFromUtc();
}

int HostLanguageIsRussian(void)
{
    // The system locale, not the program's default locale or its own language setting.
    return QLocale::system().language() == QLocale::Russian ? 1 : 0;
}

int HostDecimalPoint(void)
{
    return '.';
}

void HostInstallCallbacks(void)
{
    // The hooks share one signature, so the compiler cannot notice two swapped arguments.
    FmSetHostCallbacks(HostUtcHour, HostUtcMinute, HostUtcSecond, HostUtcDay, HostUtcMonth, HostUtcYear,
                       HostUtcOffset, HostLanguageIsRussian, HostDecimalPoint);
}
