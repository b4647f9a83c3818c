#include "pages/statpage_fields.h"

int StatPageReadRowTime(const char *text, size_t length, uint32_t flags, uint32_t *time)
{
    // A row time that does not parse has no text the writer could give it back: the page is
    // refused (the table is malformed).
    const tStatPageFormat format = StatPageFormatOf(flags);
    return length > 0 && !PageTimeParse(text, format.timeCode, format.dateCode, time) ? 1 : 0;
}
