// Reads of node data: one object's data block or additional information, asked over the link (on the
// engine thread, or directly on a caller's), their answers on the local backend, and the direct
// reads callers make on their own thread.
#include "engine/mpegcore_record.h"

#include "engine/mpegcpu.h"

#include <cstring>

namespace {

uint32_t directRead(tMpegCore *engine, uint32_t objectId)
{
    const tMpegUse use(engine);
    if (!use)
        return X_ERR_INVALID_HANDLER;
    return MpegOpReadObject(engine, objectId);
}

} // namespace

uint32_t MpegOpReadObject(tMpegCore *engine, uint32_t objectId)
{
    uint8_t *payload = nullptr;
    uint16_t size = 0;
    uint32_t result = MpegLinkQuery(engine, MPEGCPU_QUERY_OBJECT, objectId, &payload, &size);
    if (result != X_ERR_OK || !payload) {
        SysFreeIfSet(payload);
        return result;
    }
    // Looked up and stored in one locked step: direct reads run here on callers' threads while the
    // engine thread may merge a new tree.
    if (!MpegTreeLock(engine)) {
        SysFreeIfSet(payload);
        return X_ERR_INTFSEMAFORE;
    }
    int32_t record = -1;
    tMpegInfo *info = MpegFindInfo(engine, &objectId, &record, &result);
    bool stored = false;
    if (info) {
        const uint32_t length = MpegTypeDataSize(info->type);
        if (MpegRecPid(engine->tree.records[record]) != MpegIdPid(objectId))
            result = X_ERR_ERROR_FIND_PID;
        else if (length == 0)
            result = X_ERR_GETCHECK_SIZE;
        else if (size < length)
            result = X_ERR_ERROR_DATA_SIZE;
        else {
            if (!info->data)
                info->data = static_cast<uint8_t *>(SysAlloc(length));
            if (!info->data) {
                result = X_ERR_MEMORY_ALLOC;
            } else {
                std::memcpy(info->data, payload, length);
                if ((engine->params[MPEG_PARAM_INPUT_MODE] & 7) == 1 && info->type == 31) {
                    const float rate = 4.0e6f;
                    std::memcpy(info->data + 6, &rate, 4);
                    std::memset(info->data + 10, 0xFF, 4);
                }
                stored = true;
            }
        }
    } else if (result == X_ERR_INVALID_OID && record < 0) {
        result = X_ERR_INVALID_OID;
    }
    // A direct read's callback runs on the caller's thread while the engine thread may release
    // the tree: it gets a copy of the node, made under the lock.
    tMpegInfo copy{};
    const bool copied = stored && !MpegOnEngineThread(engine);
    if (copied && MpegCopyTable(&copy, info, 1) != X_ERR_OK) {
        MpegInfoFree(&copy);
        stored = false;
        result = X_ERR_MEMORY_ALLOC;
    }
    MpegTreeUnlock(engine);
    if (stored)
        MpegSendEvent(engine, MPEG_EVENT_OBJECT_READ, static_cast<uint32_t>(record), &objectId, 0,
                      copied ? &copy : info);
    if (copied)
        MpegInfoFree(&copy);
    SysFreeIfSet(payload);
    return result;
}

uint32_t MpegOpReadAddInfo(tMpegCore *engine, uint32_t objectId)
{
    tMpegInfo *info = MpegFindInfo(engine, &objectId, nullptr, nullptr);
    if (!info)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    if (info->addInfoRead)
        return X_ERR_OK;
    uint8_t *payload = nullptr;
    uint16_t size = 0;
    uint32_t result = MpegLinkQuery(engine, MPEGCPU_QUERY_ADDINFO, objectId, &payload, &size);
    if (result == X_ERR_OK && payload) {
        if (size < 8) {
            result = X_ERR_INVALID_ADDINFO_LENGTH;
        } else if (!MpegTreeLock(engine)) {
            result = X_ERR_INTFSEMAFORE;
        } else {
            std::memcpy(info->addInfo, payload, 8);
            info->addInfoRead = 1;
            MpegTreeUnlock(engine);
            MpegSendEvent(engine, MPEG_EVENT_ADDINFO_READ, 0, &objectId, 0, info);
        }
    }
    SysFreeIfSet(payload);
    return result;
}

uint32_t MpegLocalReadObject(tMpegCore *engine, uint32_t objectId)
{
    uint32_t result = X_ERR_OK;
    tMpegInfo *info = MpegFindInfo(engine, &objectId, nullptr, &result);
    if (info && info->type != 0)
        MpegSendEvent(engine, MPEG_EVENT_OBJECT_READ, 65535, &objectId, 0, info);
    return result;
}

uint32_t MpegLocalReadAddInfo(tMpegCore *engine, uint32_t objectId)
{
    uint32_t result = X_ERR_OK;
    tMpegInfo *info = MpegFindInfo(engine, &objectId, nullptr, &result);
    if (info)
        MpegSendEvent(engine, MPEG_EVENT_ADDINFO_READ, 0, &objectId, static_cast<int32_t>(result), info);
    return result;
}

uint32_t MpegCoreReadPidObject(tMpegCore *engine, uint16_t pid)
{
    return directRead(engine, MpegObjectId(pid, 0, MPEG_OBJECT_PID_NODE, MPEG_SUBITEM_NONE));
}

uint32_t MpegCoreReadObjectAt(tMpegCore *engine, uint16_t pid, uint8_t object, uint16_t subItem)
{
    return directRead(engine, MpegObjectId(pid, 0, object, subItem));
}

uint32_t MpegCoreReadAllPids(tMpegCore *engine)
{
    const tMpegUse use(engine);
    if (!use)
        return X_ERR_INVALID_HANDLER;
    return MpegReadPidNodes(engine);
}

uint32_t MpegCoreReadPidNodes(tMpegCore *engine)
{
    return MpegCoreReadAllPids(engine);
}
