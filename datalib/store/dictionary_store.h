// The record flows of the INI store, over IniStoreRead and IniStoreSave: a save of a record that
// builds its whole dictionary before the file is touched and marks the record saved only when the
// file took it (every INI kind); a read of the file of an id into a record, whole or its header
// only, through the kind's own maker (the SAT and SATLNB kinds, whose reads choose between the
// two); and a read of a file's name alone (the channel and limit plans). It holds no dictionary
// form and no kind's codes: those stay in the kinds' modules. The channel and limit plans load
// through IniStoreRead directly: the one chooses channel kinds rather than a header, the other
// reads whole or not at all. The record types need a textFlags member.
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

// The context of DictStoreReadName's maker: the caller's buffer and the kind's name reader.
template <typename tSize>
struct tDictStoreNaming
{
    char *buffer;
    tSize size;
    int (*nameFromDict)(const IniDict *dict, char *buffer, tSize size);
};

// Reads only the ":name" key of the file of id into buffer through nameFromDict (the kind's code,
// the buffer filled): argumentCode for a null buffer or no room, else IniStoreRead's answer with
// the buffer emptied first.
template <typename tSize>
int DictStoreReadName(tFmDrive *drive, uint32_t id, const tIniStoreKind *kind, int argumentCode, char *buffer,
                      tSize size, int (*nameFromDict)(const IniDict *, char *, tSize))
{
    if (buffer == nullptr || size <= 0) {
        return argumentCode;
    }
    buffer[0] = '\0';
    static const char *const kNameOnly[] = {":name", nullptr};
    tDictStoreNaming<tSize> naming = {buffer, size, nameFromDict};
    const tIniStoreMake make = [](const IniDict *dict, const tIniReadContext *, void *context) {
        const auto *reading = static_cast<const tDictStoreNaming<tSize> *>(context);
        return reading->nameFromDict(dict, reading->buffer, reading->size);
    };
    return IniStoreRead(drive, id, kind, kNameOnly, nullptr, make, &naming);
}

// Builds the record's dictionary through toDict (int (const tRecord *, IniDict **): the kind's
// code, 0 with the dictionary), writes it to the file of *id (IniStoreSave) and, when that
// succeeds, marks the record saved. argumentCode for a missing record or id; toDict's failure (the
// file is then not touched); else IniStoreSave's answer.
template <typename tRecord, typename tToDict, typename tMarkSaved>
int DictStoreSave(tRecord *record, tFmDrive *drive, uint32_t *id, const tIniStoreKind *kind, int argumentCode,
                  tToDict toDict, tMarkSaved markSaved)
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
