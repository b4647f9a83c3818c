// Bounded section reader of the table parsers: a view over the bytes of one section that never
// reaches past what was collected nor past what its section_length says, big-endian reads that
// answer 0 outside it, and the split of a descriptor loop cut at a limit inside it. Also the pieces
// every table module shares: the parse and copy result codes, the copy and release of a descriptor
// record array and of an entry array, the deep copy of a whole section array and the running_status
// names.
//
// This module parses no table; it only keeps every parser's reads inside its section.
#pragma once

#include "sys/si_memory.h"
#include "tables/sitable.h"

#include <cstdint>

// Parser status, as the table parsers return it through their out argument.
enum
{
    SI_PARSE_OK = 0,
    // The heap refused a loop array; the record holds what was read without it.
    SI_PARSE_NO_MEMORY = 1,
    // The loops do not end exactly where the section says; the record is still returned.
    SI_PARSE_LOOPS_MISMATCH = 2,
    // Not a section of this table (too short, a length that does not match, a foreign table_id):
    // the record is empty (section_length 0) and keeps a table_id of its own table, or none.
    SI_PARSE_REFUSED = 3,
};

// Copy results.
enum
{
    SI_COPY_OK = 0,
    // The heap refused a part; that loop is empty in the copy, which can still be released.
    SI_COPY_NO_MEMORY = 1,
    SI_COPY_NULL_ARGUMENT = 3,
};

struct tSiSectionView
{
    const uint8_t *bytes;
    // Bytes readable: the collected length, never more than section_length + 3.
    uint32_t size;
    // section_length as the section declares it, the low 12 bits of the word at offset 1 (0 when
    // fewer than 3 bytes were collected).
    uint16_t sectionLength;
};

// The view of a section of `collected` bytes; empty for a null pointer.
tSiSectionView SiSectionViewOf(const uint8_t *section, uint32_t collected);
// The view, and whether the section_length its readable bytes hold (SiViewHeldLength) reaches
// minimumSectionLength, the shortest section of the table with its CRC_32.
bool SiSectionViewOpen(const uint8_t *section, uint32_t collected, uint32_t minimumSectionLength,
                       tSiSectionView *view);
// The section_length that the readable bytes hold: size - 3, or 0 below three bytes.
inline uint32_t SiViewHeldLength(const tSiSectionView &view)
{
    return view.size < 3 ? 0 : view.size - 3;
}

// True when `count` bytes from `offset` lie inside the view.
bool SiViewHas(const tSiSectionView &view, uint32_t offset, uint32_t count);
// Big-endian reads of 1 to 8 bytes; 0 when any byte lies outside the view.
uint64_t SiViewNumber(const tSiSectionView &view, uint32_t offset, uint32_t count);
inline uint8_t SiViewU8(const tSiSectionView &view, uint32_t offset)
{
    return static_cast<uint8_t>(SiViewNumber(view, offset, 1));
}
inline uint16_t SiViewU16(const tSiSectionView &view, uint32_t offset)
{
    return static_cast<uint16_t>(SiViewNumber(view, offset, 2));
}
inline uint32_t SiViewU32(const tSiSectionView &view, uint32_t offset)
{
    return static_cast<uint32_t>(SiViewNumber(view, offset, 4));
}

// Splits the descriptor loop of `length` bytes at `offset`, cut at `limit` (an offset, normally
// where the CRC_32 begins) and at the end of the view. False when the heap refused the records
// (none are then kept); an empty loop gives true with no records.
bool SiViewSplitLoop(const tSiSectionView &view, uint32_t offset, uint32_t length, uint32_t limit,
                     tDescRecord **records, uint16_t *count);

// Stores a parser status when the caller asked for one.
inline void SiSetStatus(uint8_t *status, uint8_t value)
{
    if (status)
        *status = value;
}

// A new array of count records, each with its own payload copy; null for a count of 0 and when
// memory runs out (nothing is left allocated then).
tDescRecord *SiCopyDescRecords(const tDescRecord *records, uint16_t count);
// Replaces a copied loop pointer by a copy of its own; false (loop emptied, count 0) when memory
// runs out.
bool SiCopyDescLoop(tDescRecord *&records, uint16_t &count);
// Frees the payloads and the array, and zeroes the pointer and count.
void SiFreeDescArray(tDescRecord *&records, uint16_t &count);

// Frees each entry's descriptor loop (its descriptors and descriptorCount), then the entry array;
// the pointer and count become 0.
template <typename tEntry>
void SiFreeEntries(tEntry *&entries, uint16_t &count)
{
    for (uint16_t i = 0; entries && i < count; ++i)
        SiFreeDescArray(entries[i].descriptors, entries[i].descriptorCount);
    SiFree(entries);
    entries = nullptr;
    count = 0;
}

// Replaces a copied entry array (pointer and count still the source's) by one of its own; each
// copied entry is handed to copyEntry, which gives it its own pointers. False when the heap refused
// a part: a refused array leaves none (count 0), a refused entry part is as copyEntry leaves it.
template <typename tEntry, typename tCopyEntry>
bool SiCopyEntryArray(tEntry *&entries, uint16_t &count, tCopyEntry copyEntry)
{
    const tEntry *source = entries;
    const uint16_t sourceCount = count;
    entries = nullptr;
    count = 0;
    if (!source || sourceCount == 0)
        return true;
    tEntry *copy = static_cast<tEntry *>(SiCalloc(sourceCount, sizeof(tEntry)));
    if (!copy)
        return false;
    bool whole = true;
    for (uint16_t i = 0; i < sourceCount; ++i) {
        copy[i] = source[i];
        whole = copyEntry(copy[i]) && whole;
    }
    entries = copy;
    count = sourceCount;
    return whole;
}

// Entries with a descriptor loop (descriptors, descriptorCount) each get a copy of their own loop.
template <typename tEntry>
bool SiCopyEntries(tEntry *&entries, uint16_t &count)
{
    return SiCopyEntryArray(entries, count, [](tEntry &entry) {
        return SiCopyDescLoop(entry.descriptors, entry.descriptorCount);
    });
}

// Entries without pointers of their own.
template <typename tEntry>
bool SiCopyPlainEntries(tEntry *&entries, uint16_t &count)
{
    return SiCopyEntryArray(entries, count, [](tEntry &) { return true; });
}

// The name of a 3-bit running_status (the value is masked to 3 bits); never null.
enum
{
    SI_RUNNING_STATUS_COUNT = 8
};
const char16_t *SiRunningStatusName(uint8_t runningStatus);

// The deep copy of a whole section array: the destination (taken as empty) gets the source's count
// and mark and a new array in which every stored record has its own loops and no rendered lines,
// and every empty slot stays empty (its header only). copyRecord(destination, source) receives a
// destination already holding the source's fields and replaces its pointers by copies of its own;
// false when some loop could not be copied (that loop is then empty, its count 0).
template <typename tRecord, typename tCopyRecord>
uint32_t SiCopySectionArray(tSiSectionArray<tRecord> *destination, const tSiSectionArray<tRecord> *source,
                            tCopyRecord copyRecord)
{
    if (!destination || !source)
        return SI_COPY_NULL_ARGUMENT;
    destination->count = 0;
    destination->records = nullptr;
    destination->mark = source->mark;
    if (source->count == 0 || !source->records)
        return SI_COPY_OK;
    tRecord *records = static_cast<tRecord *>(SiCalloc(source->count, sizeof(tRecord)));
    if (!records)
        return SI_COPY_NO_MEMORY;
    uint32_t result = SI_COPY_OK;
    for (uint32_t i = 0; i < source->count; ++i) {
        const tRecord &from = source->records[i];
        tRecord &to = records[i];
        if (SiSectionLength(from.header) == 0) {
            to.header = from.header;
            continue;
        }
        to = from;
        to.lines = tSiTableLines{};
        if (!copyRecord(to, from))
            result = SI_COPY_NO_MEMORY;
    }
    destination->count = source->count;
    destination->records = records;
    return result;
}
