// What the RF and IPTV statistics pages have in common beyond the page layout of page.h: their
// result codes, the format-flag fields below the kind's own, the opening and closing header
// records (name, device, start, period; Metadata), the write driver, the store flows that save,
// load and delete a page file, and the record plumbing of a page (create, free, add, get). It knows
// nothing of a kind's own header fields or row columns; each kind passes its callbacks, and the
// record templates work on any page record with the fields header, count, capacity, records,
// textFlags and formatFlags.
#pragma once

#include "store/drive.h"
#include "pages/page.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// The codes both kinds answer with (their own names hold the same numbers).
enum
{
    STATPAGE_OK = 0,
    STATPAGE_ERR_ARGUMENT = 1,
    STATPAGE_ERR_MEMORY = 2,
    STATPAGE_ERR_DELETE = 3,
    STATPAGE_ERR_FORMAT = 4,
    STATPAGE_ERR_WRITE = 5,
    STATPAGE_ERR_NOT_FOUND = 7,
    STATPAGE_ERR_SETTING = 8,
    STATPAGE_ERR_VALUE = 11,
    STATPAGE_ERR_SETUP = 12,
    STATPAGE_ERR_TIME = 13,
    STATPAGE_ERR_METADATA = 16,
    STATPAGE_ERR_VERSION = 17,
    STATPAGE_ERR_STORE_DRIVE = 18,
    STATPAGE_ERR_STORE_VOLUME = 19,
    STATPAGE_ERR_STORE_NOT_FOUND = 20,
};

enum
{
    STATPAGE_VERSION = 1,
    STATPAGE_LOAD_CAPACITY = 300,
    STATPAGE_DECIMAL_SHIFT = 8,    // 2 bits
    STATPAGE_DELIMITER_SHIFT = 10, // 3 bits
    STATPAGE_DATE_SHIFT = 13,      // 4 bits
    STATPAGE_TIME_SHIFT = 17,      // 3 bits
    STATPAGE_FORMAT_MASK = 0xFFFFF, // the version and the four fields above
};

// The page fields that both kinds take from the format flags.
struct tStatPageFormat
{
    char decimal;
    int timeCode;
    int dateCode;
};

tStatPageFormat StatPageFormatOf(uint32_t flags);

// The module's code for a store failure to create a file (creating 1: 18, 19, 20, else 5) or to
// open one for its header (creating 0: 18, 19, else 4).
int StatPageStoreCode(int storeResult, int creating);

// The answer to a store result of a delete: 0 deleted, 7 not found, 1 refused, 3 other.
int StatPageDeleteResult(int storeResult);

// --- Writing ----------------------------------------------------------------------------------
// Asks for the four device settings: 1 with the version and their fields in *flags, 0 when one is
// not supplied or out of range.
int StatPageDeviceFlags(uint32_t *flags);

// Puts one header record; failCode when printed (what the value's print answered) is negative or
// the record cannot be formatted, else the writer's result.
int StatPagePutHeader(tPageRecordWriter *records, const char *label, const char *value, int printed,
                      int failCode);

// The four records that open a page: the kind's page label with the name, the device with its
// info, the start and "duration / interval sec".
struct tStatPageOpening
{
    const char *pageLabel;
    const char *name;
    const char *device;
    const char *deviceInfo;
    uint32_t time;
    uint32_t duration;
    uint32_t interval;
};

int StatPageWriteOpening(tPageRecordWriter *records, const tStatPageOpening *opening,
                         const tStatPageFormat *format);

// The record that closes the header (Metadata with the flags in hexadecimal) and the empty record.
int StatPageWriteClosing(tPageRecordWriter *records, uint32_t flags);

// What a kind writes between the set-up and the end of the page; each answers 0 to go on.
struct tStatPageBody
{
    int (*header)(void *context);
    int (*titles)(void *context);
    int (*row)(void *context, uint32_t index);
    uint32_t rows;
};

// Sets up the CSV quoting with the delimiter the flags name, starts records on the sink and writes
// the header, the titles and the rows through body. STATPAGE_ERR_SETUP, or the first failure.
int StatPageWrite(tPageRecordWriter *records, const tPageSink *sink, uint32_t flags,
                  const tStatPageBody *body, void *context);

// --- Reading ----------------------------------------------------------------------------------
// "device (info)": 0 with both parts copied, 1 when either is missing.
int StatPageReadDevice(const char *value, char *device, size_t deviceSize, char *info, size_t infoSize);

// "duration / interval": the interval may carry its unit. 0, or 1 with nothing set.
int StatPageReadDuration(const char *value, uint32_t *duration, uint32_t *interval);

// --- Page files -------------------------------------------------------------------------------
typedef int (*tStatPageWriter)(void *context, const tPageSink *sink);
typedef int (*tStatPageReader)(void *context, const tPageSource *source);

// Creates a new file of the kind with the text flags and writes it through write; *id receives the
// id whatever the result (the file stays, empty or cut, when the writing fails); a close that fails
// after a good write answers STATPAGE_ERR_WRITE.
int StatPageSaveFile(tFmDrive *drive, uint32_t kind, uint32_t textFlags, uint32_t *id, tStatPageWriter write,
                     void *context);

// What StatPageLoadFile reads, which decides the code of a file that cannot be opened.
enum
{
    STATPAGE_READ_PAGE = 0,
    STATPAGE_READ_HEADER = 1,
};

// Opens the file of the id for reading, reads it through read and closes it; read's result. When it
// cannot be opened: for a whole page 19 (store results 8 and 12) or 4; for a header
// StatPageStoreCode.
int StatPageLoadFile(tFmDrive *drive, uint32_t kind, uint32_t id, int what, tStatPageReader read,
                     void *context);

// Loads the file of the id through read (the kind's whole-page reader); null with *code on failure.
template <typename tPage>
tPage *StatPageLoad(tFmDrive *drive, uint32_t kind, uint32_t id, int *code,
                    tPage *(*read)(const tPageSource *, int *))
{
    struct Loading
    {
        tPage *(*read)(const tPageSource *, int *);
        tPage *page;
    } loading{read, nullptr};
    const tStatPageReader readPage = [](void *context, const tPageSource *source) {
        auto *load = static_cast<Loading *>(context);
        int result = STATPAGE_OK;
        load->page = load->read(source, &result);
        return result;
    };
    const int result = StatPageLoadFile(drive, kind, id, STATPAGE_READ_PAGE, readPage, &loading);
    if (code)
        *code = result;
    return loading.page;
}

// Reads only the header records of the file of the id into header through readHeader.
template <typename tHeader>
int StatPageLoadHeader(tFmDrive *drive, uint32_t kind, uint32_t id, tHeader *header,
                       int (*readHeader)(const tPageSource *, tHeader *, uint32_t *))
{
    if (!header)
        return STATPAGE_ERR_ARGUMENT;
    struct Loading
    {
        int (*readHeader)(const tPageSource *, tHeader *, uint32_t *);
        tHeader *header;
    } loading{readHeader, header};
    const tStatPageReader read = [](void *context, const tPageSource *source) {
        auto *load = static_cast<Loading *>(context);
        return load->readHeader(source, load->header, nullptr);
    };
    return StatPageLoadFile(drive, kind, id, STATPAGE_READ_HEADER, read, &loading);
}

// --- Records of a page ------------------------------------------------------------------------
template <typename tPage>
using tStatPageRecordOf = std::remove_pointer_t<decltype(tPage::records)>;

// A zero-filled page with the version and no text flags, and room for capacity records. *code
// (optional) STATPAGE_OK, or STATPAGE_ERR_MEMORY (an allocated page is still returned, with no room).
template <typename tPage>
tPage *StatPageCreate(uint32_t capacity, int *code)
{
    using tRecord = tStatPageRecordOf<tPage>;
    auto *page = static_cast<tPage *>(std::calloc(1, sizeof(tPage)));
    if (!page) {
        if (code)
            *code = STATPAGE_ERR_MEMORY;
        return nullptr;
    }
    page->textFlags = FM_TEXT_FLAGS_NONE;
    page->formatFlags = STATPAGE_VERSION;
    int result = STATPAGE_OK;
    if (capacity > 0) {
        page->records = static_cast<tRecord *>(std::calloc(capacity, sizeof(tRecord)));
        if (page->records)
            page->capacity = capacity;
        else
            result = STATPAGE_ERR_MEMORY;
    }
    if (code)
        *code = result;
    return page;
}

template <typename tPage>
int StatPageFree(tPage *page)
{
    if (!page)
        return STATPAGE_ERR_ARGUMENT;
    std::free(page->records);
    std::free(page);
    return STATPAGE_OK;
}

template <typename tPage, typename tHeader>
int StatPageGetHeader(const tPage *page, tHeader *header)
{
    if (!page || !header)
        return STATPAGE_ERR_ARGUMENT;
    *header = page->header;
    return STATPAGE_OK;
}

// STATPAGE_ERR_ARGUMENT when the page is full or an argument is missing.
template <typename tPage, typename tRecord>
int StatPageAddRecord(tPage *page, const tRecord *record)
{
    if (!page || !record || !page->records || page->count >= page->capacity)
        return STATPAGE_ERR_ARGUMENT;
    page->records[page->count++] = *record;
    return STATPAGE_OK;
}

template <typename tPage>
uint32_t StatPageRecordCount(const tPage *page)
{
    return page ? page->count : 0;
}

template <typename tPage, typename tRecord>
int StatPageGetRecord(const tPage *page, uint32_t index, tRecord *record)
{
    if (!page || !record || index >= page->count)
        return STATPAGE_ERR_ARGUMENT;
    *record = page->records[index];
    return STATPAGE_OK;
}

// The table reader's context: the page the rows go to and the row being read.
template <typename tPage>
struct tStatPageTable
{
    tPage *page;
    tStatPageRecordOf<tPage> record;
};

// The end of a row: the record is added to the page (its full code ends the table) and emptied.
template <typename tPage>
int StatPageRowEnd(void *context)
{
    auto *table = static_cast<tStatPageTable<tPage> *>(context);
    const int result = StatPageAddRecord(table->page, &table->record);
    std::memset(&table->record, 0, sizeof table->record);
    return result;
}

// Reads a whole page from the source into a new page (made by create with room for
// STATPAGE_LOAD_CAPACITY records): its header through readHeader, then the rows through field into
// a tStatPageTable. Null with *code on failure.
template <typename tPage, typename tHeader>
tPage *StatPageRead(const tPageSource *source, int *code, tPage *(*create)(uint32_t, int *),
                    int (*readHeader)(const tPageSource *, tHeader *, uint32_t *), const tPageLayout *layout,
                    tPageRowField field)
{
    int result = STATPAGE_OK;
    tPage *page = source ? create(STATPAGE_LOAD_CAPACITY, &result) : nullptr;
    if (!source)
        result = STATPAGE_ERR_ARGUMENT;
    if (page && result == STATPAGE_OK)
        result = readHeader(source, &page->header, &page->formatFlags);
    if (page && result == STATPAGE_OK) {
        tStatPageTable<tPage> table{page, {}};
        result = PageReadTable(source, layout, page->formatFlags, field, StatPageRowEnd<tPage>, &table);
    }
    if (result != STATPAGE_OK) {
        StatPageFree(page);
        page = nullptr;
    }
    if (code)
        *code = result;
    return page;
}
