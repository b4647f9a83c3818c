/*
 * Gives the table parsers bounded access to section bytes and handles the descriptor arrays cut
 * from them. A view is made once from the section and the number of bytes collected, and the reads
 * and loop splits here check against its size. The descriptor helpers keep pointer and count in
 * step, so an empty or failed loop is a null pointer with count 0.
 */
#include "tables/section_view.h"

// The size is the smaller of the bytes collected and section_length + 3: with section_length 20,
// 30 collected bytes give 23 and 15 give 15. Below 3 bytes the length field cannot be read, so
// sectionLength stays 0.
tSiSectionView SiSectionViewOf(const uint8_t *section, uint32_t collected)
{
    tSiSectionView view = {nullptr, 0, 0};
    if (!section)
        return view;
    view.bytes = section;
    if (collected < 3) {
        view.size = collected;
        return view;
    }
    view.sectionLength = static_cast<uint16_t>((section[1] << 8 | section[2]) & 0x0FFF);
    const uint32_t declared = view.sectionLength + 3u;
    view.size = collected < declared ? collected : declared;
    return view;
}

bool SiSectionViewOpen(const uint8_t *section, uint32_t collected, uint32_t minimumSectionLength,
                       tSiSectionView *view)
{
    *view = SiSectionViewOf(section, collected);
    return view->bytes && view->size >= 3 && SiViewHeldLength(*view) >= minimumSectionLength;
}

// Compares by subtraction because offset + count could wrap: 4 + 0xFFFFFFFF would come out as 3
// and pass.
bool SiViewHas(const tSiSectionView &view, uint32_t offset, uint32_t count)
{
    return view.bytes && offset <= view.size && count <= view.size - offset;
}

// Reads big-endian, so 0x12 0x34 gives 0x1234. A field that does not fit entirely gives 0, which
// callers cannot tell from a stored 0.
uint64_t SiViewNumber(const tSiSectionView &view, uint32_t offset, uint32_t count)
{
    if (count == 0 || count > 8 || !SiViewHas(view, offset, count))
        return 0;
    uint64_t value = 0;
    for (uint32_t i = 0; i < count; ++i)
        value = value << 8 | view.bytes[offset + i];
    return value;
}

bool SiViewSplitLoop(const tSiSectionView &view, uint32_t offset, uint32_t length, uint32_t limit,
                     tDescRecord **records, uint16_t *count)
{
    *records = nullptr;
    *count = 0;
    const uint32_t end = limit < view.size ? limit : view.size;
    if (!view.bytes || offset >= end || length == 0)
        return true;
    const uint32_t present = end - offset;
    // With offset 10, length 50, limit 29 and 40 bytes in view, 19 bytes are split.
    const uint16_t cut = static_cast<uint16_t>(length < present ? length : present);
    uint16_t split = 0;
    tDescRecord *result = DescSplitLoop(view.bytes + offset, cut, &split);
    if (!result)
        return false;
    // Frees the block when it holds no descriptors, so a count of 0 goes with a null pointer.
    if (split == 0) {
        SiFree(result);
        return true;
    }
    *records = result;
    *count = split;
    return true;
}

tDescRecord *SiCopyDescRecords(const tDescRecord *records, uint16_t count)
{
    if (!records || count == 0)
        return nullptr;
    tDescRecord *copy = static_cast<tDescRecord *>(SiCalloc(count, sizeof(tDescRecord)));
    if (!copy)
        return nullptr;
    for (uint16_t i = 0; i < count; ++i) {
        copy[i].tag = records[i].tag;
        copy[i].length = records[i].length;
        copy[i].data = static_cast<uint8_t *>(SiAlloc(records[i].length));
        if (!copy[i].data) {
            // Only the i records before this one have data; they are freed first, then the array
            // holding them.
            DescFreeRecords(copy, i);
            SiFree(copy);
            return nullptr;
        }
        if (records[i].data)
            SiMemCopy(copy[i].data, records[i].data, records[i].length);
        else
            SiMemSet(copy[i].data, 0, records[i].length);
    }
    return copy;
}

bool SiCopyDescLoop(tDescRecord *&records, uint16_t &count)
{
    if (count == 0 || !records) {
        records = nullptr;
        count = 0;
        return true;
    }
    // On failure this overwrites the borrowed pointer with null, so the copy cannot later free the
    // source's records.
    records = SiCopyDescRecords(records, count);
    if (records)
        return true;
    count = 0;
    return false;
}

void SiFreeDescArray(tDescRecord *&records, uint16_t &count)
{
    DescFreeRecords(records, count);
    SiFree(records);
    records = nullptr;
    count = 0;
}

const char16_t *SiRunningStatusName(uint8_t runningStatus)
{
    static const char16_t *const names[8] = {
        u"undefined",
        u"not running",
        u"starts in a few seconds (e.g. for video recording)",
        u"pausing",
        u"running",
        u"service off-air",
        u"reserved for future use",
        u"reserved for future use",
    };
    return names[runningStatus & 7];
}
