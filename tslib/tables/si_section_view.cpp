/*
 * Limits a section's readable size once, in SiSectionViewOf, so that number reads and loop splits
 * only have to test against that size. Offsets count from the section's first byte. Record arrays
 * handed out by the split or the copy belong to the caller, who gives them back through
 * SiViewFreeDescRecords.
 */
#include "tables/si_section_view.h"

#include "si_memory.h"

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
    // Bytes 0xB0 0x0D give 0xB00D, masked to 13; that length leaves out the first 3 bytes, so 16
    // are declared. With 20 collected the size is 16, with 10 it is 10.
    view.sectionLength = static_cast<uint16_t>((section[1] << 8 | section[2]) & 0x0FFF);
    const uint32_t declared = view.sectionLength + 3u;
    view.size = collected < declared ? collected : declared;
    return view;
}

bool SiViewHas(const tSiSectionView &view, uint32_t offset, uint32_t count)
{
    // Subtracting after the offset test avoids the wrap that offset + count could make near the
    // 32-bit limit.
    return view.bytes && offset <= view.size && count <= view.size - offset;
}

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
    // With offset 12, length 20, limit 28 and size 32, end is 28 and 16 bytes go to the split.
    const uint16_t cut = static_cast<uint16_t>(length < present ? length : present);
    uint16_t split = 0;
    tDescRecord *result = DescSplitLoop(view.bytes + offset, cut, &split);
    if (!result)
        return false;
    // An array without records is freed here, so a null pointer goes with a count of 0.
    if (split == 0) {
        SiFree(result);
        return true;
    }
    *records = result;
    *count = split;
    return true;
}

bool SiViewCopyDescRecords(const tDescRecord *source, uint16_t count, tDescRecord **copy, uint16_t *copyCount)
{
    *copy = nullptr;
    *copyCount = 0;
    if (!source || count == 0)
        return true;
    tDescRecord *records = static_cast<tDescRecord *>(SiCalloc(count, sizeof(tDescRecord)));
    if (!records)
        return false;
    for (uint16_t i = 0; i < count; ++i) {
        records[i].tag = source[i].tag;
        records[i].length = source[i].length;
        records[i].data = static_cast<uint8_t *>(SiAlloc(source[i].length));
        if (!records[i].data) {
            // Only the first i records have payloads at this point, so the cleanup stops there.
            DescFreeRecords(records, i);
            SiFree(records);
            return false;
        }
        if (source[i].data)
            SiMemCopy(records[i].data, source[i].data, source[i].length);
        else
            SiMemSet(records[i].data, 0, source[i].length);
    }
    *copy = records;
    *copyCount = count;
    return true;
}

void SiViewFreeDescRecords(tDescRecord *&records, uint16_t &count)
{
    DescFreeRecords(records, count);
    SiFree(records);
    records = nullptr;
    count = 0;
}

const char16_t *SiViewRunningStatusName(uint8_t runningStatus)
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
    // The mask keeps the index inside the eight names: 12 becomes 4, running.
    return names[runningStatus & 7];
}
