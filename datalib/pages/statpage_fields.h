// The fields that the RF and IPTV statistics pages hold alike: the header's name, device, device
// info, start, duration and interval (members of those names in either kind's header) and the time
// that opens every row. Here are a new page's names, the header's text checks, the four opening
// records written from a header and read back into one, and the reading of a row's time.
#pragma once

#include "pages/statpage.h"

#include <cstddef>
#include <cstdint>

// The opening records that StatPageReadOpening reads: name, device, start, "duration / interval".
enum
{
    STATPAGE_OPENING_RECORDS = 4,
};

// A new page as StatPageCreate makes it, named name on the device "QX-410".
template <typename tPage>
tPage *StatPageCreateNamed(uint32_t capacity, int *code, const char *name)
{
    tPage *page = StatPageCreate<tPage>(capacity, code);
    if (page) {
        PageCopy(page->header.name, sizeof page->header.name, name);
        PageCopy(page->header.device, sizeof page->header.device, "QX-410");
    }
    return page;
}

// Whether the name, the device and the device info all hold text.
template <typename tHeader>
bool StatPageHasTexts(const tHeader &header)
{
    return header.name[0] && header.device[0] && header.deviceInfo[0];
}

// Terminates the name, the device and the device info at their last byte, whatever the caller left
// in them.
template <typename tHeader>
void StatPageTerminateTexts(tHeader &header)
{
    header.name[sizeof header.name - 1] = '\0';
    header.device[sizeof header.device - 1] = '\0';
    header.deviceInfo[sizeof header.deviceInfo - 1] = '\0';
}

// The opening records of the header under the kind's page label.
template <typename tHeader>
tStatPageOpening StatPageOpeningOf(const char *pageLabel, const tHeader &header)
{
    return tStatPageOpening{pageLabel,   header.name,     header.device,  header.deviceInfo,
                            header.time, header.duration, header.interval};
}

// Reads the value of opening record index (below STATPAGE_OPENING_RECORDS) into the header, the
// start in the date and time formats of flags: 0, or 1 when the value does not read.
template <typename tHeader>
int StatPageReadOpening(tHeader &header, int index, const char *value, uint32_t flags)
{
    switch (index) {
    case 0:
        PageCopy(header.name, sizeof header.name, value);
        return 0;
    case 1:
        return StatPageReadDevice(value, header.device, sizeof header.device, header.deviceInfo,
                                  sizeof header.deviceInfo);
    case 2: {
        const tStatPageFormat format = StatPageFormatOf(flags);
        return PageTimeParse(value, format.timeCode, format.dateCode, &header.time) ? 0 : 1;
    }
    case 3:
        return StatPageReadDuration(value, &header.duration, &header.interval);
    default:
        return 1;
    }
}

// Reads the first field of a row, its time, in the date and time formats of flags: 0 (an empty
// field leaves *time as it is), or 1 when the text does not parse.
int StatPageReadRowTime(const char *text, size_t length, uint32_t flags, uint32_t *time);
