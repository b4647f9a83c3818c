// Copies of the PID tree for callers' threads (the tree readers of mpegcore.h): PID records,
// objects and information blocks copied under the tree lock, and their release.
#include "engine/mpegcore_record.h"

#include <cstring>

namespace {

// An object copy remembers its sub-item count, which otherwise only its record's kind tells.
struct tObjectCopy
{
    tMpegObject object; // first, so that the caller's pointer is the copy's
    // Stays 0 until the sub-item array exists, so the release never walks an array that was not
    // allocated.
    uint16_t subItemCount;
};

// Callers may pass a null result, so the code is dropped rather than written.
void setResult(uint32_t *result, uint32_t code)
{
    if (result)
        *result = code;
}

// Runs copy under the tree lock; null with 9999 or 9964 when it cannot run.
template <typename tCopy>
auto underLock(tMpegCore *engine, uint32_t *result, tCopy copy) -> decltype(copy())
{
    // The use is held until the return, so it spans the lock, the copy and the unlock.
    const tMpegUse use(engine);
    if (!use) {
        setResult(result, X_ERR_INVALID_HANDLER);
        return nullptr;
    }
    if (!MpegTreeLock(engine)) {
        setResult(result, X_ERR_INTFSEMAFORE);
        return nullptr;
    }
    // The copy has to return normally: the unlock below is a plain call, and leaving by an
    // exception would keep the tree locked.
    auto made = copy();
    MpegTreeUnlock(engine);
    return made;
}

// The copy of record index of the tree; the lock is the caller's.
tMpegPidRec *copyRecord(tMpegCore *engine, int32_t index, uint8_t deep, uint32_t *result)
{
    // A signed index lets a failed lookup (-1) and a step past the last record end here alike:
    // with 3 records, index 3 gives X_ERR_PIDNOTFOUND.
    if (index < 0 || index >= engine->tree.count) {
        setResult(result, X_ERR_PIDNOTFOUND);
        return nullptr;
    }
    uint32_t code = X_ERR_OK;
    tMpegPidRec *copy = MpegPidRecCopy(engine->tree.records[index], deep, &code);
    setResult(result, code);
    return copy;
}

} // namespace

// Zero stands for an empty tree and also for an engine or lock that could not be had. The count
// may be outdated once the lock is released, so readers by index check it again.
uint16_t MpegCorePidCount(tMpegCore *engine)
{
    const tMpegUse use(engine);
    if (!use || !MpegTreeLock(engine))
        return 0;
    const uint16_t count = engine->tree.count;
    MpegTreeUnlock(engine);
    return count;
}

int32_t MpegCorePidOfRecord(tMpegCore *engine, uint16_t index, uint32_t *result)
{
    // Set first to cover each early way out: no use, no lock, or an index past the end. Only a
    // record that is found replaces it.
    setResult(result, X_ERR_INVALID_INPUT_PARAMETERS);
    const tMpegUse use(engine);
    if (!use || !MpegTreeLock(engine))
        return -1;
    int32_t pid = -1;
    if (index < engine->tree.count) {
        pid = MpegRecPid(engine->tree.records[index]);
        setResult(result, X_ERR_OK);
    }
    MpegTreeUnlock(engine);
    return pid;
}

tMpegPidRec *MpegCoreCopyPid(tMpegCore *engine, uint16_t index, uint8_t deep, uint32_t *result)
{
    return underLock(engine, result, [&] { return copyRecord(engine, index, deep, result); });
}

tMpegPidRec *MpegCoreCopyFirstPid(tMpegCore *engine, uint8_t deep, uint32_t *result)
{
    // On an empty tree index 0 already equals the count, so the answer is null with
    // X_ERR_PIDNOTFOUND.
    return MpegCoreCopyPid(engine, 0, deep, result);
}

tMpegPidRec *MpegCoreCopyNextPid(tMpegCore *engine, const tMpegPidRec *record, uint8_t deep, uint32_t *result)
{
    return underLock(engine, result, [&]() -> tMpegPidRec * {
        // The caller's record is matched against the live tree on each step, so a walk needs no
        // stored position. A record that no longer matches and the end of the tree give the same
        // code.
        const int16_t index = MpegMatchPid(&engine->tree, record);
        if (index < 0) {
            setResult(result, X_ERR_PIDNOTFOUND);
            return nullptr;
        }
        return copyRecord(engine, index + 1, deep, result);
    });
}

tMpegPidRec *MpegCoreCopyPidById(tMpegCore *engine, const uint32_t *objectId, uint8_t deep, uint32_t *result)
{
    return underLock(engine, result, [&]() -> tMpegPidRec * {
        int32_t index = -1;
        uint32_t found = X_ERR_OK;
        // The lookup's own code is discarded; a null or unknown id goes on as -1 and is reported
        // by copyRecord.
        if (!objectId || !MpegFindInfo(engine, objectId, &index, &found))
            index = -1;
        return copyRecord(engine, index, deep, result);
    });
}

tMpegObject *MpegCoreCopyObject(tMpegCore *engine, const tMpegPidRec *record, uint32_t objectId,
                                uint8_t *kind, uint32_t *result)
{
    return underLock(engine, result, [&]() -> tMpegObject * {
        const int16_t index = record ? MpegMatchPid(&engine->tree, record) : -1;
        if (index < 0) {
            setResult(result, X_ERR_PIDNOTFOUND);
            return nullptr;
        }
        const tMpegPidRec &from = engine->tree.records[index];
        const uint16_t object = MpegIdObject(objectId);
        // Filled in before the object is checked, so the caller learns the record's kind even when
        // the object id is refused.
        if (kind)
            *kind = MpegRecKind(from);
        if (!from.objects || object >= MpegRecObjectCount(from)) {
            setResult(result, X_ERR_INVALID_OBJ_ID);
            return nullptr;
        }
        // Set ahead for the three failures below: the copy's allocation, the array's allocation
        // and a failed table copy.
        setResult(result, X_ERR_MEMORY_ALLOC);
        auto *copy = static_cast<tObjectCopy *>(SysCalloc(1, sizeof(tObjectCopy)));
        if (!copy)
            return nullptr;
        // Only the words are taken over. The sub-item pointer belongs to the tree and must not end
        // up in the copy, whose release would free it.
        std::memcpy(copy->object.word, from.objects[object].word, sizeof copy->object.word);
        const uint16_t subItems = from.objects[object].subItems ? MpegRecSubCount(from, object) : 0;
        if (subItems) {
            // Zeroed, because after a failure halfway the release still visits all entries,
            // including those never filled.
            copy->object.subItems = static_cast<tMpegInfo *>(SysCalloc(subItems, sizeof(tMpegInfo)));
            if (copy->object.subItems)
                copy->subItemCount = subItems;
            bool failed = !copy->object.subItems;
            for (uint16_t s = 0; !failed && s < subItems; ++s)
                failed = MpegCopyTable(&copy->object.subItems[s], &from.objects[object].subItems[s], 1) != 0;
            if (failed) {
                MpegCoreFreeObject(&copy->object);
                return nullptr;
            }
        }
        setResult(result, X_ERR_OK);
        return &copy->object;
    });
}

uint32_t MpegCoreCopyInfo(tMpegCore *engine, uint32_t objectId, tMpegInfo *destination, uint8_t deep)
{
    if (!destination)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    uint32_t result = X_ERR_OK;
    // The null returned is only there to suit underLock; the outcome travels in result, which
    // underLock itself sets when the copy cannot run.
    underLock(engine, &result, [&]() -> void * {
        int32_t record = -1;
        const tMpegInfo *node = MpegFindInfo(engine, &objectId, &record, &result);
        if (node)
            result = MpegCopyTable(destination, node, deep);
        return nullptr;
    });
    return result;
}

// A null objectId starts the walk and a given one continues after it, so passing each foundId back
// in steps through the tree until X_ERR_INVALID_FIND.
uint32_t MpegCoreFindObject(tMpegCore *engine, const uint32_t *objectId, uint32_t *foundId,
                            tMpegInfo *destination)
{
    if (!foundId || !destination)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    uint32_t result = X_ERR_OK;
    underLock(engine, &result, [&]() -> void * {
        uint32_t id = 0;
        // The walk answers 1 when it found a next id.
        const bool walked = objectId ? MpegNextObjectId(engine, *objectId, &id) == 1
                                     : MpegFirstObjectId(engine, &id) == X_ERR_OK;
        int32_t record = -1;
        uint32_t found = X_ERR_OK;
        const tMpegInfo *node = walked ? MpegFindInfo(engine, &id, &record, &found) : nullptr;
        if (!node) {
            result = X_ERR_INVALID_FIND;
            return nullptr;
        }
        *foundId = id;
        // foundId is already written here, so a failed copy still tells which id it was for.
        result = MpegCopyTable(destination, node, 1);
        return nullptr;
    });
    return result;
}

// Takes neither engine nor lock, so the source must be a block that no other thread changes
// meanwhile.
uint32_t MpegCoreCopyInfoBlock(tMpegInfo *destination, const tMpegInfo *source, uint8_t deep)
{
    if (!destination || !source)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    return MpegCopyTable(destination, source, deep);
}

void MpegCoreFreeInfo(tMpegInfo *info)
{
    MpegInfoFree(info);
}

// Takes only pointers made by MpegCoreCopyObject: the cast reads the count stored behind the
// object, which a plain tMpegObject does not have.
void MpegCoreFreeObject(tMpegObject *object)
{
    if (!object)
        return;
    tObjectCopy *copy = reinterpret_cast<tObjectCopy *>(object);
    if (copy->object.subItems) {
        // The entries' contents go first, since the array that holds them is freed right after.
        for (uint16_t s = 0; s < copy->subItemCount; ++s)
            MpegInfoFree(&copy->object.subItems[s]);
        SysFreeIfSet(copy->object.subItems);
    }
    SysFreeIfSet(copy);
}

void MpegCoreFreePidCopy(tMpegPidRec *record)
{
    if (!record)
        return;
    // Releases what the record holds; the record's own memory is freed separately, and last.
    MpegPidRecFree(record);
    SysFreeIfSet(record);
}
