// TVLIM files through the file store: load, save, name reading, deletion and listing as thin
// wrappers around the dictionary form (lmplan_dict.cpp) and the INI store flows. No key or value of
// the file is read or written here.
#include "channels/lmplan.h"

#include "store/dictionary_store.h"
#include "store/drive.h"
#include "store/inistore.h"
#include "store/kinds.h"

namespace {

static_assert(int(LMPLAN_ERR_WRITE) == INISTORE_ERR_WRITE &&
                  int(LMPLAN_ERR_WRITE_STORE) == INISTORE_ERR_WRITE_STORE,
              "the limit-plan write codes are the line writer's");

// A failed create leaves the caller's id as it was, so that it can be tried again.
const tIniStoreKind kStore = {FM_KIND_TVLIM,         LMPLAN_ERR_ARGUMENT,  LMPLAN_ERR_NOT_FOUND,
                              LMPLAN_ERR_UNREADABLE, LMPLAN_ERR_NO_MEMORY, LMPLAN_ERR_NO_FILE,
                              LMPLAN_ERR_DRIVE,      LMPLAN_ERR_DELETE,    1,
                              LMPLAN_FILE_MOST_BYTES};

void setCode(int *code, int value)
{
    if (code != nullptr) {
        *code = value;
    }
}

int makePlan(const IniDict *dict, const tIniReadContext *file, void *context)
{
    auto **plan = static_cast<tLmPlan **>(context);
    int result = LMPLAN_OK;
    *plan = LmPlanFromDict(dict, &result);
    if (*plan != nullptr && !IniStoreTextFlags(file, &(*plan)->textFlags)) {
        LmPlanFree(*plan);
        *plan = nullptr;
        result = LMPLAN_ERR_UNREADABLE;
    }
    return result;
}

// LmPlanToDict in the shape of DictStoreSave.
int buildDict(const tLmPlan *plan, IniDict **dict)
{
    int code = LMPLAN_OK;
    *dict = LmPlanToDict(plan, &code);
    return code;
}

void markSaved(tLmPlan *plan)
{
    plan->crc = LmPlanCrc(plan);
}

} // namespace

tLmPlan *LmPlanLoad(tFmDrive *drive, uint32_t id, int *code)
{
    tLmPlan *plan = nullptr;
    setCode(code, IniStoreRead(drive, id, &kStore, nullptr, nullptr, makePlan, &plan));
    return plan;
}

int LmPlanReadName(tFmDrive *drive, uint32_t id, char *buffer, int size)
{
    return DictStoreReadName(drive, id, &kStore, LMPLAN_ERR_ARGUMENT, buffer, size, LmPlanNameFromDict);
}

int LmPlanSave(tLmPlan *plan, tFmDrive *drive, uint32_t *id)
{
    return DictStoreSave(plan, drive, id, &kStore, LMPLAN_ERR_ARGUMENT, buildDict, markSaved);
}

int LmPlanDeleteFile(tFmDrive *drive, uint32_t id)
{
    return IniStoreDelete(drive, id, &kStore);
}

uint32_t *LmPlanListFiles(tFmDrive *drive, uint32_t *buffer, int *count)
{
    return FmListKindAlloc(drive, FM_KIND_TVLIM, buffer, count);
}

void LmPlanFreeFileList(uint32_t *list)
{
    FmFreeList(list);
}
