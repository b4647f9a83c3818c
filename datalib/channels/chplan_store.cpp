// TVPLAN files through the file store: load, save, name reading, deletion and listing as thin
// wrappers around the dictionary form (chplan_dict.cpp) and the INI store flows. No key or value of
// the file is read or written here.
#include "channels/chfields.h"
#include "channels/chplan.h"
#include "store/dictionary_store.h"
#include "store/drive.h"
#include "store/inistore.h"
#include "store/kinds.h"

namespace {

// The store table below has no visible slot for the line writer's two codes, so they can pass as
// plan codes only while the values match; if either changes, the build stops.
static_assert(int(CHPLAN_ERR_WRITE) == INISTORE_ERR_WRITE &&
                  int(CHPLAN_ERR_WRITE_STORE) == INISTORE_ERR_WRITE_STORE,
              "the channel-plan write codes are the line writer's");

const tIniStoreKind kStore = {FM_KIND_TVPLAN,        CHPLAN_ERR_ARGUMENT,  CHPLAN_ERR_NOT_FOUND,
                              CHPLAN_ERR_UNREADABLE, CHPLAN_ERR_NO_MEMORY, CHPLAN_ERR_NO_FILE,
                              CHPLAN_ERR_DRIVE,      CHPLAN_ERR_DELETE,    0,
                              CHPLAN_FILE_MOST_BYTES};

// Lets callers pass null when they do not want the code.
void setCode(int *code, int value)
{
    if (code != nullptr) {
        *code = value;
    }
}

struct tLoading
{
    uint32_t selection;
    uint32_t capacity;
    tChPlan *plan;
};

// Callback for IniStoreRead: the plan travels back through the context, the outcome through the
// return value.
int makePlan(const IniDict *dict, const tIniReadContext *file, void *context)
{
    auto *loading = static_cast<tLoading *>(context);
    int result = CHPLAN_OK;
    loading->plan = ChPlanFromDict(dict, loading->selection, loading->capacity, &result);
    // A plan whose text flags cannot be obtained is freed and its pointer cleared, so the caller
    // gets null with the error rather than a half-loaded or dangling plan.
    if (loading->plan != nullptr && !IniStoreTextFlags(file, &loading->plan->textFlags)) {
        ChPlanDealloc(loading->plan);
        loading->plan = nullptr;
        result = CHPLAN_ERR_UNREADABLE;
    }
    return result;
}

// ChPlanToDict in the shape of DictStoreSave.
int buildDict(const tChPlan *plan, IniDict **dict)
{
    int code = CHPLAN_OK;
    *dict = ChPlanToDict(plan, &code);
    return code;
}

// Records the checksum of the plan as it stands, so a later ChPlanCrc result that differs from the
// field shows that name or records have changed.
void markSaved(tChPlan *plan)
{
    plan->crc = ChPlanCrc(plan);
}

} // namespace

tChPlan *ChPlanLoad(tFmDrive *drive, uint32_t id, uint32_t selection, uint32_t capacity, int *code)
{
    // Checked before any drive access.
    if (!ChFields::loadArgumentsValid(selection, capacity)) {
        setCode(code, CHPLAN_ERR_ARGUMENT);
        return nullptr;
    }
    // The plan pointer starts null, so the function returns null if the read ends before makePlan
    // runs.
    tLoading loading = {selection, capacity, nullptr};
    setCode(code, IniStoreRead(drive, id, &kStore, nullptr, nullptr, makePlan, &loading));
    return loading.plan;
}

int ChPlanSave(tChPlan *plan, tFmDrive *drive, uint32_t *id)
{
    return DictStoreSave(plan, drive, id, &kStore, CHPLAN_ERR_ARGUMENT, buildDict, markSaved);
}

int ChPlanReadName(tFmDrive *drive, uint32_t id, char *buffer, size_t size)
{
    return DictStoreReadName(drive, id, &kStore, CHPLAN_ERR_ARGUMENT, buffer, size, ChPlanNameFromDict);
}

int ChPlanDeleteFile(tFmDrive *drive, uint32_t id)
{
    return IniStoreDelete(drive, id, &kStore);
}

uint32_t *ChPlanListFiles(tFmDrive *drive, uint32_t *buffer, int *count)
{
    return FmListKindAlloc(drive, FM_KIND_TVPLAN, buffer, count);
}

// Counterpart of ChPlanListFiles.
void ChPlanFreeFileList(uint32_t *list)
{
    FmFreeList(list);
}
