// The deep copy of a whole section array, shared by the table copies: the destination gets the
// source's count and mark and a new array in which every stored record has its own loops (made by
// the table's record copy) and no rendered lines, and every empty slot stays empty.
#pragma once

#include "si_memory.h"
#include "sitable.h"
#include "tables/psi.h"

// copyRecord(destination, source) receives a destination already holding the source's fields and
// replaces its pointers by copies of its own; false when some loop could not be copied (that loop
// is then empty, its count 0).
template <typename tRecord, typename tCopyRecord>
uint32_t SiCopySectionArray(tSiSectionArray<tRecord> *destination, const tSiSectionArray<tRecord> *source,
                            tCopyRecord copyRecord)
{
    if (!destination || !source)
        return SI_COPY_NULL;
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

// Replaces a copied loop pointer by a copy of its own; false (loop emptied) when memory runs out.
inline bool SiCopyDescLoop(tDescRecord *&records, uint16_t &count)
{
    if (count == 0 || !records) {
        records = nullptr;
        count = 0;
        return true;
    }
    records = SiCopyDescRecords(records, count);
    if (records)
        return true;
    count = 0;
    return false;
}
