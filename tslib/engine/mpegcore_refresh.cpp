// Refreshes of the tree's data: the walks that read every PID node or every object, the event that
// ends a refresh, and the quiet refresh of tree, TS-check blocks and objects with the events off.
#include "engine/mpegcore_record.h"

#include <vector>

namespace {

// The ids a walk reads, taken under the lock; each read then looks its node up again, since the
// tree may change between reads when they run on a caller's thread.
struct tWalkStep
{
    uint32_t id;
    uint8_t kind;
    bool pidNode;
};

std::vector<tWalkStep> walkSteps(tMpegCore *engine, bool everyObject, uint32_t *result)
{
    std::vector<tWalkStep> steps;
    if (!MpegTreeLock(engine)) {
        *result = X_ERR_INTFSEMAFORE;
        return steps;
    }
    const tMpegTree &tree = engine->tree;
    uint16_t occurrence = 0;
    for (uint16_t i = 0; i < tree.count; ++i) {
        const tMpegPidRec &record = tree.records[i];
        const uint16_t pid = MpegRecPid(record);
        const bool first = i == 0 || MpegRecPid(tree.records[i - 1]) != pid;
        occurrence = first ? 0 : static_cast<uint16_t>((occurrence + 1) % 16);
        const uint8_t kind = MpegRecKind(record);
        if (first)
            steps.push_back({MpegObjectId(pid, 0, MPEG_OBJECT_PID_NODE, MPEG_SUBITEM_NONE), kind, true});
        if (!everyObject)
            continue;
        if ((kind == MPEG_KIND_IDS_INFO && pid < MPEG_PID_NULL) ||
            (first && kind >= MPEG_KIND_STREAM1 && kind <= MPEG_KIND_STREAM3))
            steps.push_back({MpegObjectId(pid, occurrence, 0, 0), kind, false});
        if (kind != MPEG_KIND_TABLES)
            continue;
        const uint16_t objects = MpegRecObjectCount(record);
        for (uint16_t object = 0; object < objects; ++object) {
            const uint16_t subItems = MpegRecSubCount(record, object);
            for (uint16_t sub = 0; sub < subItems; ++sub)
                steps.push_back({MpegObjectId(pid, occurrence, object, sub), kind, false});
        }
    }
    MpegTreeUnlock(engine);
    *result = X_ERR_OK;
    return steps;
}

bool goesOn(uint32_t result)
{
    return result == X_ERR_OK || result == X_ERR_EMPTY_ANSWER;
}

} // namespace

uint32_t MpegReadPidNodes(tMpegCore *engine)
{
    uint32_t result = X_ERR_OK;
    for (const tWalkStep &step : walkSteps(engine, false, &result)) {
        result = MpegOpReadObject(engine, step.id);
        if (result != X_ERR_OK)
            return result;
    }
    if (result != X_ERR_OK)
        return result;
    MpegRefreshedEvent(engine);
    return X_ERR_OK;
}

uint32_t MpegReadAllObjects(tMpegCore *engine)
{
    uint32_t result = X_ERR_OK;
    for (const tWalkStep &step : walkSteps(engine, true, &result)) {
        result = MpegOpReadObject(engine, step.id);
        if (goesOn(result) && step.kind == MPEG_KIND_TABLES && !step.pidNode)
            result = MpegOpReadAddInfo(engine, step.id);
        if (!goesOn(result))
            return result;
    }
    return goesOn(result) ? uint32_t{X_ERR_OK} : result;
}

void MpegRefreshedEvent(tMpegCore *engine)
{
    // The pending reply is the engine thread's; a walk on a caller's thread has none.
    const bool waited = MpegOnEngineThread(engine) && engine->replyPending;
    MpegSendEvent(engine, waited ? MPEG_EVENT_REFRESHED_WAIT : MPEG_EVENT_REFRESHED, 0, nullptr, 0, nullptr);
}

uint32_t MpegQuietRefresh(tMpegCore *engine)
{
    if (engine->backend == MPEG_BACKEND_LOCAL)
        return X_ERR_OK;
    const uint8_t events = engine->eventsOn.exchange(0);
    uint32_t result = MpegBackend(engine).readTree(engine, 1);
    if (result == X_ERR_OK)
        result = MpegBackend(engine).readTsCheckCommon(engine);
    if (result == X_ERR_OK)
        result = MpegBackend(engine).readTsCheckFatal(engine);
    if (result == X_ERR_OK)
        result = MpegReadAllObjects(engine);
    engine->eventsOn = events;
    return result;
}
