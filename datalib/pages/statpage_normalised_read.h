// Reading a statistics page as a reload of it gives it: the page read from a file is written again
// with the file's own format and that text is read back, so that what the file holds beyond what
// the writer writes is dropped. Both kinds read their whole pages this way.
#pragma once

#include "pages/statpage.h"

#include <cstdint>
#include <string>

// Reads a whole page as StatPageRead does (create, readHeader, layout and field as there), writes
// it through rewrite with the format fields of its flags (STATPAGE_FORMAT_MASK) and reads that text
// again. Null with *code on failure; STATPAGE_ERR_FORMAT for a page that cannot be written, or whose
// text does not read again.
template <typename tPage, typename tHeader>
tPage *StatPageReadNormalised(const tPageSource *source, int *code, tPage *(*create)(uint32_t, int *),
                              int (*readHeader)(const tPageSource *, tHeader *, uint32_t *),
                              const tPageLayout *layout, tPageRowField field,
                              int (*rewrite)(const tPage *page, uint32_t formatFlags, const tPageSink *sink))
{
    tPage *page = StatPageRead(source, code, create, readHeader, layout, field);
    if (!page)
        return nullptr;
    std::string text;
    const tPageSink sink = PageStringSink(&text);
    int result = rewrite(page, page->formatFlags & STATPAGE_FORMAT_MASK, &sink);
    tPage *again = nullptr;
    if (result == STATPAGE_OK) {
        tPageTextReader reader;
        const tPageSource normalised = PageTextSource(&reader, text.data(), text.size());
        again = StatPageRead(&normalised, &result, create, readHeader, layout, field);
    }
    StatPageFree(page);
    if (!again && code)
        *code = STATPAGE_ERR_FORMAT;
    return again;
}
