// SATLNB files through the file store: load, header load, save, deletion and listing as thin
// wrappers around the dictionary form (lnb_dict.cpp) and the INI store flows. No key or value of
// the file is read or written here.
#include "store/drive.h"
#include "store/inistore.h"
#include "store/kinds.h"
#include "store/dictionary_store.h"
#include "satellites/lnb.h"

namespace {

// Connects LNB profiles to the generic dictionary store. A load goes through LnbProfileRead to
// DictStoreRead, which gets makeProfile as the callback that turns the dictionary into a profile.
// A save hands over LnbProfileToDict and LnbProfileMarkSaved in the same way. kStore carries the
// file kind and this library's error codes into the shared flows, and the assertion keeps two of
// those codes equal to the store's own.
static_assert(int(CFG_ERR_FAILED_TO_WRITE) == INISTORE_ERR_WRITE &&
                  int(CFG_ERR_NO_ENOUGH_MEMORY) == INISTORE_ERR_WRITE_STORE,
              "the LNB-profile write codes are the line writer's");

const tIniStoreKind kStore = {FM_KIND_SATLNB,         CFG_ERR_BAD_INPUT_PARAMETERS,    CFG_ERR_NOT_EXISTS,
                              CFG_ERR_FAILED_TO_READ, CFG_ERR_MEMORY_ALLOCATION_ERROR, CFG_ERR_SAVE_NOT_FOUND,
                              CFG_ERR_DRIVE,          CFG_ERR_FAILED_TO_DELETE,        0,
                              LNB_FILE_MOST_BYTES};

using tLoading = tDictStoreLoading<tLnbProfile>;

// The result travels back in the loading record, while the return value carries only the code.
int makeProfile(const IniDict *dict, const tIniReadContext *file, void *context)
{
    auto *loading = static_cast<tLoading *>(context);
    int result = CFG_ERR_FAILED_TO_READ;
    loading->record = LnbProfileFromDict(dict, loading->headerOnly, loading->capacity, &result);
    // The text flags come from the file context, not the dictionary. If they cannot be read the
    // profile is freed and the pointer cleared, so no freed record is left for the caller.
    if (loading->record != nullptr && !IniStoreTextFlags(file, &loading->record->textFlags)) {
        LnbProfileFree(loading->record);
        loading->record = nullptr;
        result = CFG_ERR_FAILED_TO_READ;
    }
    return result;
}

// A whole load passes null instead of a key list; a header load passes kLnbHeaderKeys, which must
// cover the keys LnbProfileFromDict reads in that mode.
tLnbProfile *LnbProfileRead(tFmDrive *drive, uint32_t id, int headerOnly, uint32_t satCapacity, int *code)
{
    return DictStoreRead<tLnbProfile>(drive, id, &kStore, headerOnly, satCapacity,
                                      headerOnly ? kLnbHeaderKeys : nullptr, nullptr, makeProfile, code);
}

} // namespace

tLnbProfile *LnbProfileLoad(tFmDrive *drive, uint32_t id, int *code)
{
    return LnbProfileRead(drive, id, 0, SAT_MAX_TRANSPONDERS, code);
}

tLnbProfile *LnbProfileLoadHeader(tFmDrive *drive, uint32_t id, int *code)
{
    return LnbProfileRead(drive, id, 1, 0, code);
}

int LnbProfileSave(tLnbProfile *profile, tFmDrive *drive, uint32_t *id)
{
    return DictStoreSave(profile, drive, id, &kStore, CFG_ERR_BAD_INPUT_PARAMETERS, LnbProfileToDict,
                         LnbProfileMarkSaved);
}

int LnbProfileDeleteFile(tFmDrive *drive, uint32_t id)
{
    return IniStoreDelete(drive, id, &kStore);
}

uint32_t *LnbProfileListFiles(tFmDrive *drive, uint32_t *buffer, int *count)
{
    return FmListKindAlloc(drive, FM_KIND_SATLNB, buffer, count);
}

void LnbProfileFreeFileList(uint32_t *list)
{
    FmFreeList(list);
}
