// The fixed "C" locale in which the library prints and parses numbers. A Qt program applies the
// environment's locale at start-up, so the runtime's own conversions could otherwise print or expect
// a ',' for the decimal point; the library's number texts never depend on the process locale.
// POSIX seam: newlocale, uselocale and the _l conversions.
#pragma once

#include <locale.h>

// The "C" locale, made once and kept for the whole run; (locale_t)0 when it cannot be made.
locale_t CNumericLocale(void);
