// SAT files through the file store: the rewinding line reader that the two comment passes need,
// and load, header load, save, deletion and listing around the dictionary form.
#include "chplan.h"
#include "fileops.h"
#include "satellite.h"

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

// The open file and whether the next line must come from its start again.
struct tSatReadContext
{
    tChIniReadContext file;
    int rewind;
};

char *SatIniReadLine(char *buffer, int size, void *context)
{
    auto *reader = static_cast<tSatReadContext *>(context);
    if (reader == nullptr) {
        return nullptr;
    }
    if (reader->rewind) {
        reader->rewind = 0;
        if (FmBlockIo(reader->file.drive, reader->file.id, 0, 0, nullptr) != FM_OK) {
            return nullptr;
        }
    }
    return IniReadLine(buffer, size, &reader->file);
}

void restartReading(void *context)
{
    static_cast<tSatReadContext *>(context)->rewind = 1;
}

tSatellite *SatReadIni(tFmDrive *drive, uint32_t id, int headerOnly, uint32_t capacity, int *code)
{
    uint32_t opened = id;
    const int store = FmOpenFile(drive, &opened, FM_KIND_SAT, kReadFlags);
    if (store != FM_OK) {
        setCode(code, store == FM_ERR_NOT_FOUND                               ? SAT_ERR_NOT_EXISTS
                      : store == FM_ERR_VOLUME || store == FM_ERR_UNSUPPORTED ? SAT_ERR_DRIVE
                                                                              : SAT_ERR_FAILED_TO_READ);
        return nullptr;
    }
    tSatReadContext context = {{drive, id}, 0};
    IniDict *dict = SatLoadDict(SatIniReadLine, &context, restartReading, headerOnly);
    int result = SAT_ERR_FAILED_TO_READ;
    tSatellite *sat = nullptr;
    if (dict != nullptr) {
        sat = SatFromDict(dict, headerOnly, capacity, &result);
        IniDictFree(dict);
    }
    if (sat != nullptr) {
        sat->textFlags = FmTextFlags(drive, id);
        if (sat->textFlags == FM_TEXT_FLAGS_NONE) {
            result = SAT_ERR_FAILED_TO_READ;
            if (!headerOnly) {
                SatFree(sat);
                sat = nullptr;
            }
        }
    }
    FmCloseFile(drive, id);
    setCode(code, result);
    return sat;
}

int saveFailure(int store)
{
    return store == FM_ERR_DRIVE ? SAT_ERR_NO_ENOUGH_MEMORY : SAT_ERR_FAILED_TO_WRITE;
}

} // namespace

tSatellite *SatLoad(tFmDrive *drive, uint32_t id, int *code)
{
    return SatReadIni(drive, id, 0, SAT_MAX_TRANSPONDERS, code);
}

tSatellite *SatLoadHeader(tFmDrive *drive, uint32_t id, int *code)
{
    return SatReadIni(drive, id, 1, 0, code);
}

int SatSave(tSatellite *sat, tFmDrive *drive, uint32_t *id)
{
    if (sat == nullptr || id == nullptr) {
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
    // The whole text is built before the file is touched: a record that cannot be written leaves
    // the stored file as it was.
    IniDict *dict = nullptr;
    int result = SatToDict(sat, &dict);
    if (result != SAT_ERR_OK) {
        return result;
    }
    auto *context = static_cast<tChIniWriteContext *>(std::calloc(1, sizeof(tChIniWriteContext)));
    if (context == nullptr) {
        IniDictFree(dict);
        return SAT_ERR_MEMORY_ALLOCATION_ERROR;
    }
    const int store = FmOpenFile(drive, id, FM_KIND_SAT, sat->textFlags | kWriteFlags);
    if (store == FM_OK) {
        context->drive = drive;
        context->id = *id;
        // The channel-plan writer's failure words are the same 6 and 7.
        IniDump(dict, IniWriteLine, context);
        result = context->error;
        // The store puts the new text in place only when the close succeeds.
        const int closed = FmCloseFile(drive, *id);
        if (result == SAT_ERR_OK && closed != FM_OK) {
            result = saveFailure(closed);
        }
    } else if (store == FM_ERR_DRIVE) {
        result = SAT_ERR_NO_ENOUGH_MEMORY;
    } else if (store == FM_ERR_NOT_FOUND) {
        result = SAT_ERR_SAVE_NOT_FOUND;
    } else if (store == FM_ERR_VOLUME || store == FM_ERR_UNSUPPORTED) {
        result = SAT_ERR_DRIVE;
    } else {
        result = SAT_ERR_FAILED_TO_WRITE;
    }
    if (result == SAT_ERR_OK) {
        SatMarkSaved(sat);
    }
    IniDictFree(dict);
    std::free(context);
    return result;
}

int SatDeleteFile(tFmDrive *drive, uint32_t id)
{
    switch (FmDeleteFile(drive, id)) {
    case FM_OK:
        return SAT_ERR_OK;
    case FM_ERR_NOT_FOUND:
        return SAT_ERR_NOT_EXISTS;
    case 6:
    case FM_ERR_UNSUPPORTED:
        return SAT_ERR_DRIVE;
    case FM_ERR_KIND:
    case FM_ERR_BAD_ID:
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    default:
        return SAT_ERR_FAILED_TO_DELETE;
    }
}

uint32_t *SatListFiles(tFmDrive *drive, uint32_t *buffer, int *count)
{
    return FmListKindAlloc(drive, FM_KIND_SAT, buffer, count);
}

void SatFreeFileList(uint32_t *list)
{
    FmFreeList(list);
}
