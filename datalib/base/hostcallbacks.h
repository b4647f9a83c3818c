// The library's host table: nine hooks through which the device data library asks the program for
// the current UTC time and date, the local offset from UTC, whether the system language is Russian
// and the decimal point. Until the program installs its hooks with FmSetHostCallbacks, built-in
// defaults read the C library's clock, so no call ever meets a null hook.
#pragma once

typedef int (*tFmHostHook)(void);

struct tFmHostCallbacks {
    tFmHostHook utcHour;
    tFmHostHook utcMinute;
    tFmHostHook utcSecond;
    tFmHostHook utcDay;
    tFmHostHook utcMonth;
    tFmHostHook utcYear;
    tFmHostHook utcOffset;         // seconds east of UTC, now
    tFmHostHook languageIsRussian; // 1 on a Russian system locale
    tFmHostHook decimalPoint;      // character code of the decimal point
};

// Stores the nine hooks in this order; a later call replaces the table. A null hook keeps the
// built-in default for that entry.
void FmSetHostCallbacks(tFmHostHook hour, tFmHostHook minute, tFmHostHook second, tFmHostHook day,
                        tFmHostHook month, tFmHostHook year, tFmHostHook utcOffset,
                        tFmHostHook languageIsRussian, tFmHostHook decimalPoint);

// The hooks in force; never null, and none of its entries is null.
const tFmHostCallbacks *FmHostCallbacks(void);
