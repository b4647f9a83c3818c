/*
 * Makes the locale on the first call and shares it afterwards.
 */
#include "base/c_numeric_locale.h"

locale_t CNumericLocale(void)
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}
