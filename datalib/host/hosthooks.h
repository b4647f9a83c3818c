// The program's host hooks over Qt for the library's host table (base/hostcallbacks.h): the current
// UTC time and date, the local offset from UTC, the system language and the decimal point, in the
// order FmSetHostCallbacks takes them. Each call reads the clock anew. The library keeps C-library
// defaults until the program passes these to FmSetHostCallbacks (HostInstallCallbacks does exactly
// that).
#pragma once

int HostUtcHour(void);
int HostUtcMinute(void);
int HostUtcSecond(void);
int HostUtcDay(void);
int HostUtcMonth(void);
int HostUtcYear(void);
int HostUtcOffset(void);         // seconds east of UTC, now
int HostLanguageIsRussian(void); // 1 when the system locale's language is Russian
int HostDecimalPoint(void);      // always '.'

// FmSetHostCallbacks with the nine hooks above.
void HostInstallCallbacks(void);
