// The store flows of the SAT and SATLNB files around their dictionary forms: a read of the file of
// an id into a record (whole or its header only) through the kind's own maker, and a save that
// builds the whole dictionary before the file is touched. The record types need a textFlags member.
#pragma once

#include "store/inistore.h"

#include <cstdint>

// The context a kind's maker (and loader) gets from DictStoreRead: whether only the header is
// read, the room for rows of a full read, and the record made.
template <typename tRecord>
struct tDictStoreLoading
{
    int headerOnly;
    uint32_t capacity;
    tRecord *record;
};

// Reads the file of id through IniStoreRead with keys, load and make (their context a
// tDictStoreLoading of the record type); the record made, its code to *code (optional).
template <typename tRecord>
tRecord *DictStoreRead(tFmDrive *drive, uint32_t id, const tIniStoreKind *kind, int headerOnly,
                       uint32_t capacity, const char *const *keys, tIniStoreLoad load, tIniStoreMake make,
                       int *code)
{
    tDictStoreLoading<tRecord> loading = {headerOnly, capacity, nullptr};
    const int result = IniStoreRead(drive, id, kind, keys, load, make, &loading);
    if (code != nullptr) {
        *code = result;
    }
    return loading.record;
}

// Builds the record's dictionary through toDict, writes it to the file of *id (IniStoreSave) and,
// when that succeeds, marks the record saved. argumentCode for a missing record or id; toDict's
// failure (the file is then not touched); else IniStoreSave's answer.
template <typename tRecord, typename tMarkSaved>
int DictStoreSave(tRecord *record, tFmDrive *drive, uint32_t *id, const tIniStoreKind *kind, int argumentCode,
                  int (*toDict)(const tRecord *, IniDict **), tMarkSaved markSaved)
{
    if (record == nullptr || id == nullptr) {
        return argumentCode;
    }
    IniDict *dict = nullptr;
    int result = toDict(record, &dict);
    if (result != INISTORE_OK) {
        return result;
    }
    result = IniStoreSave(drive, id, record->textFlags, dict, kind);
    if (result == INISTORE_OK) {
        markSaved(record);
    }
    IniDictFree(dict);
    return result;
}
