// SATLNB files through the file store: load, header load, save, deletion and listing around the
// dictionary form, with the INI store flows.
#include "store/fileops.h"
#include "store/inistore.h"
#include "satellites/lnb.h"

namespace {

// Loads and saves LNB profiles by way of an INI dictionary. A load packs its options into a
// tLoading, and IniStoreRead gets makeProfile to build the profile from the dictionary. A save
// builds the dictionary first, writes it, and marks the profile saved only if the write succeeded.
// The assertion keeps two error codes equal to the store's own.
static_assert(int(CFG_ERR_FAILED_TO_WRITE) == INISTORE_ERR_WRITE &&
                  int(CFG_ERR_NO_ENOUGH_MEMORY) == INISTORE_ERR_WRITE_STORE,
              "the LNB-profile write codes are the line writer's");

const tIniStoreKind kStore = {FM_KIND_SATLNB,         CFG_ERR_BAD_INPUT_PARAMETERS,    CFG_ERR_NOT_EXISTS,
                              CFG_ERR_FAILED_TO_READ, CFG_ERR_MEMORY_ALLOCATION_ERROR, CFG_ERR_SAVE_NOT_FOUND,
                              CFG_ERR_DRIVE,          CFG_ERR_FAILED_TO_DELETE,        0};

void setCode(int *code, int value)
{
    if (code != nullptr) {
        *code = value;
    }
}

// Carries the options into makeProfile through its untyped context pointer, and the finished
// profile back out.
struct tLoading
{
    int headerOnly;
    uint32_t satCapacity;
    tLnbProfile *profile;
};

int makeProfile(const IniDict *dict, const tChIniReadContext *file, void *context)
{
    auto *loading = static_cast<tLoading *>(context);
    int result = CFG_ERR_FAILED_TO_READ;
    loading->profile = LnbProfileFromDict(dict, loading->headerOnly, loading->satCapacity, &result);
    // A profile without its text flags is not usable: it is freed and the pointer cleared, so
    // LnbProfileRead returns null along with the code.
    if (loading->profile != nullptr && !IniStoreTextFlags(file, &loading->profile->textFlags)) {
        LnbProfileFree(loading->profile);
        loading->profile = nullptr;
        result = CFG_ERR_FAILED_TO_READ;
    }
    return result;
}

tLnbProfile *LnbProfileRead(tFmDrive *drive, uint32_t id, int headerOnly, uint32_t satCapacity, int *code)
{
    // The profile starts as null, so a read that ends before makeProfile runs returns null.
    tLoading loading = {headerOnly, satCapacity, nullptr};
    // The read happens inside this call's argument, so it runs even when code is null, and
    // loading.profile must not be used before it.
    setCode(code, IniStoreRead(drive, id, &kStore, headerOnly ? kLnbHeaderKeys : nullptr, nullptr,
                               makeProfile, &loading));
    return loading.profile;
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
    if (profile == nullptr || id == nullptr) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    // The whole text is built before the file is touched.
    IniDict *dict = nullptr;
    int result = LnbProfileToDict(profile, &dict);
    // No dictionary to free here: LnbProfileToDict leaves it null when it fails.
    if (result != CFG_ERR_OK) {
        return result;
    }
    result = IniStoreSave(drive, id, profile->textFlags, dict, &kStore);
    if (result == CFG_ERR_OK) {
        // After a failed write the profile is not marked, so unsaved changes are still reported as
        // such.
        LnbProfileMarkSaved(profile);
    }
    // Freed on both outcomes; the profile itself stays with the caller.
    IniDictFree(dict);
    return result;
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
