// SAT files through the file store: the rewinding line reader that the two comment passes need,
// and load, header load, save, deletion and listing as thin wrappers around the dictionary form
// (satellite_dict.cpp) and the INI store flows. No key or value of the file is read or written
// here.
#include "store/drive.h"
#include "store/inistore.h"
#include "store/kinds.h"
#include "store/dictionary_store.h"
#include "satellites/satellite.h"

namespace {

static_assert(int(SAT_ERR_FAILED_TO_WRITE) == INISTORE_ERR_WRITE &&
                  int(SAT_ERR_NO_ENOUGH_MEMORY) == INISTORE_ERR_WRITE_STORE,
              "the satellite write codes are the line writer's");

const tIniStoreKind kStore = {FM_KIND_SAT,
                              SAT_ERR_BAD_INPUT_PARAMETERS,
                              SAT_ERR_NOT_EXISTS,
                              SAT_ERR_FAILED_TO_READ,
                              SAT_ERR_MEMORY_ALLOCATION_ERROR,
                              SAT_ERR_SAVE_NOT_FOUND,
                              SAT_ERR_DRIVE,
                              SAT_ERR_FAILED_TO_DELETE,
                              0,
                              SAT_FILE_MOST_BYTES};

// The open file and whether the next line must come from its start again.
struct tSatReadContext
{
    tIniReadContext *file;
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
        if (!IniRewindReading(reader->file)) {
            return nullptr;
        }
    }
    return IniReadLine(buffer, size, reader->file);
}

void restartReading(void *context)
{
    static_cast<tSatReadContext *>(context)->rewind = 1;
}

using tLoading = tDictStoreLoading<tSatellite>;

IniDict *loadDict(tIniReadContext *file, void *context)
{
    tSatReadContext reader = {file, 0};
    return SatLoadDict(SatIniReadLine, &reader, restartReading, static_cast<tLoading *>(context)->headerOnly);
}

int makeSatellite(const IniDict *dict, const tIniReadContext *file, void *context)
{
    auto *loading = static_cast<tLoading *>(context);
    int result = SAT_ERR_FAILED_TO_READ;
    loading->record = SatFromDict(dict, loading->headerOnly, loading->capacity, &result);
    if (loading->record != nullptr && !IniStoreTextFlags(file, &loading->record->textFlags)) {
        result = SAT_ERR_FAILED_TO_READ;
        // A header is still answered without the file's text state.
        if (!loading->headerOnly) {
            SatFree(loading->record);
            loading->record = nullptr;
        }
    }
    return result;
}

tSatellite *SatReadIni(tFmDrive *drive, uint32_t id, int headerOnly, uint32_t capacity, int *code)
{
    return DictStoreRead<tSatellite>(drive, id, &kStore, headerOnly, capacity, nullptr, loadDict,
                                     makeSatellite, code);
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
    return DictStoreSave(sat, drive, id, &kStore, SAT_ERR_BAD_INPUT_PARAMETERS, SatToDict, SatMarkSaved);
}

int SatDeleteFile(tFmDrive *drive, uint32_t id)
{
    return IniStoreDelete(drive, id, &kStore);
}

uint32_t *SatListFiles(tFmDrive *drive, uint32_t *buffer, int *count)
{
    return FmListKindAlloc(drive, FM_KIND_SAT, buffer, count);
}

void SatFreeFileList(uint32_t *list)
{
    FmFreeList(list);
}
