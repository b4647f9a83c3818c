// SATLNB files through the file store: load, header load, save, deletion and listing around the
// dictionary form, with the channel-plan module's INI line callbacks over the store.
#include "chplan.h"
#include "fileops.h"
#include "lnb.h"

#include <cstdlib>

namespace {

constexpr uint32_t kReadFlags = FM_SEP_AUTO | FM_OPEN_TEXT; // 496: "r", text, automatic separator
constexpr uint32_t kWriteFlags = FM_OPEN_TEXT | 2u;         // 18: "w", text

void setCode(int *code, int value)
{
    if (code != nullptr) {
        *code = value;
    }
}

tLnbProfile *LnbProfileRead(tFmDrive *drive, uint32_t id, int headerOnly, uint32_t satCapacity, int *code)
{
    // The store takes the id by address, so a copy goes in and the caller's id stays as given for
    // the calls that follow.
    uint32_t opened = id;
    const int store = FmOpenFile(drive, &opened, FM_KIND_SATLNB, kReadFlags);
    if (store != FM_OK) {
        // Nothing is open yet on this path, so it returns without a close.
        setCode(code, store == FM_ERR_NOT_FOUND                               ? CFG_ERR_NOT_EXISTS
                      : store == FM_ERR_VOLUME || store == FM_ERR_UNSUPPORTED ? CFG_ERR_DRIVE
                                                                              : CFG_ERR_FAILED_TO_READ);
        return nullptr;
    }
    tChIniReadContext context = {drive, id};
    // A header load passes the header key list to the parser; a full load passes null in its
    // place.
    IniDict *dict = IniLoad(IniReadLine, &context, headerOnly ? kLnbHeaderKeys : nullptr, INI_COMMENTS_BOTH);
    int result = CFG_ERR_FAILED_TO_READ;
    tLnbProfile *profile = nullptr;
    // With no dictionary, result keeps the read failure it started with; otherwise the conversion
    // reports its own code through it. The dictionary is freed here whether or not a profile came
    // out.
    if (dict != nullptr) {
        profile = LnbProfileFromDict(dict, headerOnly, satCapacity, &result);
        IniDictFree(dict);
    }
    if (profile != nullptr) {
        // The flags are read while the file is still open, because LnbProfileSave combines them
        // with its write flags. A profile without them is dropped and reported as a read failure.
        profile->textFlags = FmTextFlags(drive, id);
        if (profile->textFlags == FM_TEXT_FLAGS_NONE) {
            LnbProfileFree(profile);
            profile = nullptr;
            result = CFG_ERR_FAILED_TO_READ;
        }
    }
    // Success and failure after the open both come through here, which keeps open and close
    // paired.
    FmCloseFile(drive, id);
    setCode(code, result);
    return profile;
}

int saveFailure(int store)
{
    return store == FM_ERR_DRIVE ? CFG_ERR_NO_ENOUGH_MEMORY : CFG_ERR_FAILED_TO_WRITE;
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

// The id goes to the store by address and is read again after the open, so the line writer and the
// close use the value it holds then.
int LnbProfileSave(tLnbProfile *profile, tFmDrive *drive, uint32_t *id)
{
    if (profile == nullptr || id == nullptr) {
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    }
    // The whole text is built before the file is touched.
    IniDict *dict = nullptr;
    int result = LnbProfileToDict(profile, &dict);
    if (result != CFG_ERR_OK) {
        return result;
    }
    // Allocated before the open, so running out of memory leaves the file alone. Zero filling
    // gives the error field a defined start for the line callbacks.
    auto *context = static_cast<tChIniWriteContext *>(std::calloc(1, sizeof(tChIniWriteContext)));
    if (context == nullptr) {
        IniDictFree(dict);
        return CFG_ERR_MEMORY_ALLOCATION_ERROR;
    }
    const int store = FmOpenFile(drive, id, FM_KIND_SATLNB, profile->textFlags | kWriteFlags);
    if (store == FM_OK) {
        context->drive = drive;
        context->id = *id;
        IniDump(dict, IniWriteLine, context);
        result = context->error;
        // The store puts the new text in place only when the close succeeds.
        const int closed = FmCloseFile(drive, *id);
        // An error from writing lines wins over one from the close.
        if (result == CFG_ERR_OK && closed != FM_OK) {
            result = saveFailure(closed);
        }
    } else if (store == FM_ERR_DRIVE) {
        result = CFG_ERR_NO_ENOUGH_MEMORY;
    } else if (store == FM_ERR_NOT_FOUND) {
        result = CFG_ERR_SAVE_NOT_FOUND;
    } else if (store == FM_ERR_VOLUME || store == FM_ERR_UNSUPPORTED) {
        result = CFG_ERR_DRIVE;
    } else {
        result = CFG_ERR_FAILED_TO_WRITE;
    }
    // Reached with OK only after both the lines and the close succeeded; a failed save does not
    // mark the profile.
    if (result == CFG_ERR_OK) {
        LnbProfileMarkSaved(profile);
    }
    IniDictFree(dict);
    std::free(context);
    return result;
}

int LnbProfileDeleteFile(tFmDrive *drive, uint32_t id)
{
    switch (FmDeleteFile(drive, id)) {
    case FM_OK:
        return CFG_ERR_OK;
    case FM_ERR_NOT_FOUND:
        return CFG_ERR_NOT_EXISTS;
    case 6:
    case FM_ERR_UNSUPPORTED:
        return CFG_ERR_DRIVE;
    case FM_ERR_KIND:
    case FM_ERR_BAD_ID:
        return CFG_ERR_BAD_INPUT_PARAMETERS;
    default:
        return CFG_ERR_FAILED_TO_DELETE;
    }
}

uint32_t *LnbProfileListFiles(tFmDrive *drive, uint32_t *buffer, int *count)
{
    return FmListKindAlloc(drive, FM_KIND_SATLNB, buffer, count);
}

// Takes a list from the store's listing call above and returns it through the matching release.
void LnbProfileFreeFileList(uint32_t *list)
{
    FmFreeList(list);
}
