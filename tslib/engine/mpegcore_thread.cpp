// The engine thread "mpeg-core", which executes the command queue one message at a time, and the
// section thread "mpeg-sects", which takes section data in the order it arrived; with the
// command set, the stop poll and periodic status timers with the command queue's wait, stop
// completion, the exit sequence and the link's two callbacks.
#include "engine/mpegcore_record.h"

#include "engine/mpegcpu.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

int32_t MpegRunThreadCall(const void *payload, uint16_t size);
int32_t MpegRunSnapshotCall(tMpegCore *engine, uint32_t code, const void *payload, uint16_t size);

namespace {

// Held by a data-ready notice from its look at the state to its post, and by a direct start from
// the state's change to the post of its begin: a notice that sees the analysis running is queued
// behind the begin.
std::mutex g_beginOrder;

// The engine whose section thread this is; null on every other thread.
thread_local const tMpegCore *t_sectionsOf = nullptr;

// A direct start's wait for its begin: answered once by the engine thread, or never when the thread
// ended first.
struct tBeginAnswer
{
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;
    int32_t result = X_ERR_INVALID_COMMAND;
};

void answerBegin(const tMpegMsg &message, int32_t result)
{
    tBeginAnswer *answer = nullptr;
    if (!message.payload || message.size != sizeof answer)
        return;
    std::memcpy(&answer, message.payload, sizeof answer);
    // Notified under the lock: once the caller sees the answer, it may return and free it.
    std::lock_guard<std::mutex> hold(answer->lock);
    answer->done = true;
    answer->result = result;
    answer->answered.notify_all();
}

// What a command leaves the loop to do.
enum tAfter
{
    AFTER_TAIL, // the common tail: done callback, payload, result
    AFTER_EXIT, // the exit sequence with the result; no done callback
};

void sendDone(tMpegCore *engine, const tMpegMsg &message, uint32_t result)
{
    switch (message.code) {
    case MPEG_CMD_READ_OBJECT_WAIT:
    case MPEG_CMD_READ_ADDINFO_WAIT:
    case MPEG_CMD_LINK_DATA:
    case MPEG_CMD_REFRESH_ALL_WAIT:
    case MPEG_CMD_CALL_IN_THREAD:
    case MPEG_CMD_BEGIN_ANALYSIS:
        return;
    default:
        break;
    }
    if (engine->callbacks.done)
        engine->callbacks.done(engine, message.code, message.payload, engine->userWord,
                               static_cast<int32_t>(result));
}

uint32_t payloadWord(const tMpegMsg &message)
{
    uint32_t word = 0;
    if (message.payload && message.size >= sizeof word)
        std::memcpy(&word, message.payload, sizeof word);
    return word;
}

// 9977 means the read was deferred, which counts as done.
uint32_t readTreeDeferred(tMpegCore *engine)
{
    const uint32_t result = MpegBackend(engine).readTree(engine, 0);
    return result == X_ERR_WAIT_READTREE ? uint32_t{X_ERR_OK} : result;
}

// Waits end when the stop poll or a periodic report is due, whichever comes first.
uint32_t queueWait(const tMpegCore *engine)
{
    uint32_t wait = engine->waitTimeout;
    const uint32_t now = SysTicks();
    if (engine->periodicOn && !engine->periodicSuppressed.load()) {
        const uint32_t since = now - engine->periodicTick;
        const uint32_t left = since > MPEG_PERIODIC_STATUS_MS ? 1 : MPEG_PERIODIC_STATUS_MS + 1 - since;
        wait = left < wait ? left : wait;
    }
    if (engine->stopPollTick != MPEG_TICK_OFF) {
        const uint32_t since = now - engine->stopPollTick;
        const uint32_t left = since > MPEG_STOP_POLL_MS ? 1 : MPEG_STOP_POLL_MS + 1 - since;
        wait = left < wait ? left : wait;
    }
    return wait;
}

void periodicStatus(tMpegCore *engine)
{
    if (engine->state.load() != MPEG_STATE_RUNNING || engine->periodicSuppressed.load() ||
        !engine->periodicOn || !engine->callbacks.status || !engine->eventsOn.load())
        return;
    if (SysTicks() - engine->periodicTick <= MPEG_PERIODIC_STATUS_MS)
        return;
    uint32_t values[18];
    for (uint32_t &value : values)
        value = 2147483647u;
    values[15] = 2147483646u;
    engine->callbacks.status(engine, 0, &engine->periodicWord, engine->userWord, 72, values);
    engine->waitTimeout = MPEG_PERIODIC_STATUS_MS;
    engine->periodicTick = SysTicks();
}

uint32_t stopPoll(tMpegCore *engine)
{
    if (engine->stopPollTick == MPEG_TICK_OFF || SysTicks() - engine->stopPollTick <= MPEG_STOP_POLL_MS)
        return X_ERR_OK;
    uint32_t status = 0;
    uint32_t result = MpegBackend(engine).statusPoll(engine, &status);
    if (result == X_ERR_OK && (status & MPEGCPU_STATUS_RUNNING) && engine->quitting.load()) {
        // A quit waits for the stop: the poll goes on, and the destroy's own wait decides.
        engine->stopPollTick = SysTicks();
        return X_ERR_OK;
    }
    if (result == X_ERR_OK && !(status & MPEGCPU_STATUS_RUNNING))
        result = MpegCorePost(engine->sections, MPEG_CMD_STOP, nullptr, 0);
    engine->stopPollTick = MPEG_TICK_OFF;
    if (!engine->periodicOn)
        engine->waitTimeout = SYS_WAIT_INFINITE;
    return result;
}

// The section thread is ended before the last event, and core-alive is posted last: once it is
// free, destroy may release the record, so the thread returns straight after it.
void exitSequence(tMpegCore *engine, uint32_t result)
{
    MpegDelayCancel(engine);
    if (!engine->eventsOn.load())
        MpegQuietRefresh(engine);
    // Waiting calls are answered before the section thread's end is awaited: a section-thread
    // callback may be waiting in one. A caller that waits already gets its answer; later ones see
    // threadEnded.
    engine->threadEnded = 1;
    const int32_t ended = X_ERR_INVALID_COMMAND;
    SysQueuePut(engine->replies, &ended, 0);
    if (engine->sectionThread) {
        // A full queue empties as the section thread works, so the end always gets through.
        while (MpegCorePost(engine->sections, MPEG_CMD_QUIT, nullptr, 0) != X_ERR_OK) {
        }
        SysSemWait(engine->sectionsAlive, SYS_WAIT_INFINITE);
        SysSemPost(engine->sectionsAlive);
        SysThreadClose(engine->sectionThread);
        engine->sectionThread = nullptr;
    }
    MpegSendEvent(engine, MPEG_EVENT_ENDING, 0, nullptr, static_cast<int32_t>(result), nullptr);
    SysSemPost(engine->coreAlive);
}

uint32_t stopCompleted(tMpegCore *engine, tAfter *after)
{
    const tMpegBackendOps &backend = MpegBackend(engine);
    uint32_t result = backend.readTree(engine, 1);
    if (result != X_ERR_OK)
        return result;
    uint32_t end = MPEG_EVENT_ENDED;
    if (engine->failureHandled.load()) {
        end = MPEG_EVENT_ERROR_END;
    } else if (engine->stopRequested.load()) {
        end = MPEG_EVENT_STOPPED;
    } else {
        uint32_t status = 0;
        result = backend.statusPoll(engine, &status);
        if (result != X_ERR_OK)
            return result;
        if ((status & MPEGCPU_STATUS_ERROR_END) || (engine->tsCheckFatal[17] & 0x80) ||
            (engine->tsCheckFatal[2] & 0x04))
            end = MPEG_EVENT_ERROR_END;
    }
    if (engine->state.load() != MPEG_STATE_IDLE && (engine->tsCheckFatal[2] & 0x04))
        MpegSendEvent(engine, MPEG_EVENT_FATAL_END, 0, nullptr, static_cast<int32_t>(result), nullptr);
    MpegSendEvent(engine, end, 0, nullptr, static_cast<int32_t>(result), nullptr);
    engine->stopRequested = 0;
    engine->failureHandled = 0;
    engine->overflow = MPEG_OVERFLOW_NONE;

    if (backend.readTsCheckFatal(engine) == X_ERR_OK) {
        const uint8_t *fatal = engine->tsCheckFatal;
        uint32_t reason = 0;
        if (fatal[2] & 0x04)
            reason = 60;
        else if (fatal[0] & 0x02)
            reason = 61;
        else if (fatal[17] & 0x80)
            reason = 62;
        else if (fatal[18] & 0x01)
            reason = 63;
        if (reason)
            MpegLogAdd(engine, reason, 0);
    }
    MpegLogAdd(engine, 55, 0);

    if (engine->state.load() == MPEG_STATE_QUITTING) {
        MpegSetState(engine, MPEG_STATE_READY_TO_QUIT);
        *after = AFTER_EXIT;
        return X_ERR_OK;
    }
    MpegSetState(engine, MPEG_STATE_IDLE);
    return X_ERR_OK;
}

// Packets taken by the read after an end notice, on this engine thread: their own notices find
// them gone and read nothing, instead of waiting for a packet that may never come.
thread_local uint32_t t_readAhead = 0;

uint32_t linkData(tMpegCore *engine)
{
    const uint8_t *packet = nullptr;
    uint16_t length = 0;
    if (t_readAhead) {
        --t_readAhead;
        return X_ERR_OK;
    }
    if (MpegCpuRead(MPEGCPU_DATA_STREAM, &packet, &length, SYS_WAIT_INFINITE) != MPEGCPU_ERR_OK)
        return X_ERR_INVALID_COMMAND;
    // Data that comes after the analysis ended is dropped.
    if (engine->state.load() == MPEG_STATE_IDLE)
        return X_ERR_OK;
    const uint32_t result = MpegOnLinkData(engine, packet, length);
    if (result != X_TS_STOPANALYZE)
        return result;
    if (MpegCpuRead(MPEGCPU_DATA_STREAM, &packet, &length, 0) == MPEGCPU_ERR_OK)
        ++t_readAhead;
    engine->stopPollTick = MPEG_TICK_OFF;
    if (!engine->eventsOn.load())
        MpegQuietRefresh(engine);
    return MpegCorePost(engine->sections, MPEG_CMD_STOP, nullptr, 0);
}

uint32_t execute(tMpegCore *engine, const tMpegMsg &message, tAfter *after)
{
    const tMpegBackendOps &backend = MpegBackend(engine);
    const uint32_t word = payloadWord(message);
    uint32_t result = X_ERR_OK;
    switch (message.code) {
    case MPEG_CMD_STOP: {
        uint32_t status = 0;
        result = backend.statusPoll(engine, &status);
        if (result != X_ERR_OK)
            break;
        if (status & MPEGCPU_STATUS_RUNNING)
            result = MpegLinkCommand(engine, MPEGCPU_CMD_STOP, 0);
        else
            result = MpegCorePost(engine->sections, MPEG_CMD_STOP, nullptr, 0);
        break;
    }
    case MPEG_CMD_QUIT:
        engine->quitting = 1;
        if (engine->state.load() == MPEG_STATE_IDLE) {
            *after = AFTER_EXIT;
            return X_ERR_OK;
        }
        SysSemPost(engine->eventHandshake);
        result = MpegLinkCommand(engine, MPEGCPU_CMD_STOP, 0);
        if (result != X_ERR_OK) {
            *after = AFTER_EXIT;
            return result;
        }
        MpegSetState(engine, MPEG_STATE_QUITTING);
        result = readTreeDeferred(engine);
        break;
    case MPEG_CMD_POLL_STATUS:
        result = backend.statusPoll(engine, nullptr);
        break;
    case MPEG_CMD_READ_TREE:
        result = readTreeDeferred(engine);
        break;
    case MPEG_CMD_READ_OBJECT:
    case MPEG_CMD_READ_OBJECT_WAIT:
        engine->replyPending = message.code == MPEG_CMD_READ_OBJECT_WAIT;
        result = backend.readObject(engine, word);
        break;
    case MPEG_CMD_READ_ADDINFO:
    case MPEG_CMD_READ_ADDINFO_WAIT:
        engine->replyPending = message.code == MPEG_CMD_READ_ADDINFO_WAIT;
        result = backend.readAddInfo(engine, word);
        break;
    case MPEG_CMD_READ_TSCHECK_COMMON:
        result = backend.readTsCheckCommon(engine);
        break;
    case MPEG_CMD_READ_TSCHECK_FATAL:
        result = backend.readTsCheckFatal(engine);
        break;
    case MPEG_CMD_LINK_DATA:
        result = linkData(engine);
        break;
    case MPEG_CMD_START:
        // The notices before a begin are all handled: one that never came was dropped.
        t_readAhead = 0;
        MpegCpuPrepare();
        if (message.payload && message.size == MPEG_PARAMS_SIZE && MpegTreeLock(engine)) {
            std::memcpy(engine->params, message.payload, MPEG_PARAMS_SIZE);
            engine->eventsOn = engine->params[MPEG_PARAM_EVENTS] ? 1 : 0;
            MpegTreeUnlock(engine);
        }
        engine->replyPending = 1;
        result = MpegOpStart(engine, nullptr);
        break;
    case MPEG_CMD_STATUS_ON:
        result = backend.statusOn(engine, &word);
        break;
    case MPEG_CMD_STATUS_OFF:
        result = backend.statusOff(engine);
        break;
    case MPEG_CMD_READ_RATES:
        result = backend.rates(engine);
        break;
    case MPEG_CMD_READ_SERVICES:
        result = backend.services(engine);
        break;
    case MPEG_CMD_SEND_COMMAND3:
        result = backend.instruction(engine, &word);
        break;
    case MPEG_CMD_REFRESH_ALL:
    case MPEG_CMD_REFRESH_ALL_WAIT:
        engine->replyPending = message.code == MPEG_CMD_REFRESH_ALL_WAIT;
        result = backend.refreshAll(engine);
        break;
    case MPEG_CMD_PING:
        MpegSendEvent(engine, MPEG_EVENT_PING, 0, nullptr, 0, nullptr);
        break;
    case MPEG_CMD_CALL_IN_THREAD: {
        const int32_t answer = MpegRunThreadCall(message.payload, message.size);
        SysQueuePut(engine->replies, &answer, 0);
        break;
    }
    case MPEG_CMD_SAVE_SNAPSHOT:
    case MPEG_CMD_LOAD_SNAPSHOT:
        engine->replyPending = 1;
        result =
            static_cast<uint32_t>(MpegRunSnapshotCall(engine, message.code, message.payload, message.size));
        break;
    case MPEG_CMD_STOP_COMPLETED:
        result = stopCompleted(engine, after);
        if (*after == AFTER_EXIT)
            return result;
        break;
    case MPEG_CMD_BEGIN_ANALYSIS:
        t_readAhead = 0;
        if (engine->quitting.load()) {
            // The frame may have reached the co-processor after the quit's stop request.
            MpegLinkCommand(engine, MPEGCPU_CMD_STOP, 0);
            result = X_ERR_INVALID_COMMAND;
        } else {
            result = MpegBeginAnalysis(engine);
        }
        answerBegin(message, static_cast<int32_t>(result));
        result = X_ERR_OK;
        break;
    case MPEG_CMD_LINK_EVENT:
        MpegSetState(engine, MPEG_STATE_FAILED);
        result = X_ERR_INVALID_COMMAND;
        MpegCpuHalt();
        break;
    default:
        break;
    }
    // A waiting caller gets the result; the loop goes on.
    if (engine->replyPending) {
        MpegReply(engine, static_cast<int32_t>(result));
        result = X_ERR_OK;
    }
    return result;
}

// A result that leaves the loop: reported, and the first runtime failure stops the analysis.
void handleFailure(tMpegCore *engine, uint32_t result, uint32_t code)
{
    if (code != MPEG_CMD_START)
        MpegSendEvent(engine, MPEG_EVENT_FAILURE, 0, nullptr, static_cast<int32_t>(result), nullptr);
    if (result == X_ERR_SNAPSHOT_LOAD || result == X_ERR_SNAPSHOT_SAVE || result == X_ERR_EMPTY_ANSWER)
        return;
    if (engine->failureHandled.exchange(1))
        return;
    uint32_t running = MPEG_STATE_RUNNING;
    engine->state.compare_exchange_strong(running, MPEG_STATE_ERROR);
    MpegLinkCommand(engine, MPEGCPU_CMD_STOP, 0);
}

// Handles a result that leaves the loop; true when the thread is to end. A failure while quitting
// ends the thread too: the stop completion the quit waits for may never come or never succeed.
bool leaveLoop(tMpegCore *engine, uint32_t result, uint32_t code)
{
    if (result == X_ERR_OK || engine->state.load() == MPEG_STATE_READY_TO_QUIT) {
        exitSequence(engine, result);
        return true;
    }
    handleFailure(engine, result, code);
    if (!engine->quitting.load())
        return false;
    exitSequence(engine, result);
    return true;
}

uint32_t sectionThread(void *context)
{
    tMpegCore *engine = static_cast<tMpegCore *>(context);
    t_sectionsOf = engine;
    for (;;) {
        tMpegMsg message;
        if (SysQueueGet(engine->sections, &message, SYS_WAIT_INFINITE) != 0)
            continue;
        uint32_t result = X_ERR_OK;
        if (message.code == MPEG_CMD_QUIT) {
            SysFreeIfSet(message.payload);
            break;
        }
        if (message.code == MPEG_CMD_STOP)
            result = MpegCorePost(engine->commands, MPEG_CMD_STOP_COMPLETED, nullptr, 0);
        else if (message.code == MPEG_CMD_SECTION_DATA)
            result = MpegSectsMerge(engine, static_cast<const uint8_t *>(message.payload), message.size);
        SysFreeIfSet(message.payload);
        if (result == X_ERR_OK)
            continue;
        MpegSendEvent(engine, MPEG_EVENT_FAILURE, 0, nullptr, static_cast<int32_t>(result), nullptr);
        if (engine->failureHandled.exchange(1))
            continue;
        uint32_t running = MPEG_STATE_RUNNING;
        engine->state.compare_exchange_strong(running, MPEG_STATE_ERROR);
        if (result == X_ERR_MEMORY_ALLOC)
            MpegLogAdd(engine, 60, 0);
        else if (result == X_ERR_CMDQUEUEOVERFLOW)
            MpegLogAdd(engine, 62, 0);
        MpegCorePost(engine->commands, MPEG_CMD_STOP, nullptr, 0);
    }
    // The thread's last touch of the record.
    SysSemPost(engine->sectionsAlive);
    return 0;
}

} // namespace

void MpegUpdateWaitTimeout(tMpegCore *engine)
{
    engine->waitTimeout = engine->periodicOn && !engine->periodicSuppressed.load() ? MPEG_PERIODIC_STATUS_MS
                                                                                   : SYS_WAIT_INFINITE;
}

uint32_t MpegCoreThread(void *context)
{
    tMpegCore *engine = static_cast<tMpegCore *>(context);
    // Published before the first callback, so that calls made from callbacks know the thread.
    engine->coreIdentity = SysThreadSelf();

    SysSemWait(engine->sectionsAlive, 0);
    engine->sectionThread =
        SysThreadCreate(10240, SYS_PRIORITY_ABOVE_NORMAL, "mpeg-sects", sectionThread, engine);
    if (!engine->sectionThread) {
        SysSemPost(engine->sectionsAlive);
        MpegSendEvent(engine, MPEG_EVENT_FAILURE, 0, nullptr, X_ERR_RUNTHREAD, nullptr);
        exitSequence(engine, X_ERR_RUNTHREAD);
        return 0;
    }

    uint32_t setUp = MPEGCPU_ERR_OK;
    if (engine->backend == MPEG_BACKEND_COPROCESSOR)
        setUp = MpegCpuOpenStream(MPEGCPU_DATA_STREAM, MpegOnLinkDataReady, engine);
    if (setUp == MPEGCPU_ERR_OK)
        setUp = MpegCpuSetCallback(MpegOnLinkEvent, engine);
    if (setUp != MPEGCPU_ERR_OK)
        handleFailure(engine, X_ERR_INVALID_COMMAND, MPEG_CMD_LINK_EVENT);
    else
        MpegSendEvent(engine, MPEG_EVENT_STARTED, 0, nullptr, 0, nullptr);

    for (;;) {
        tMpegMsg message;
        const bool got = SysQueueGet(engine->commands, &message, queueWait(engine)) == 0;
        periodicStatus(engine);
        const uint32_t polled = stopPoll(engine);
        if (polled != X_ERR_OK && leaveLoop(engine, polled, MPEG_CMD_STOP)) {
            if (got)
                SysFreeIfSet(message.payload);
            return 0;
        }
        if (!got)
            continue;
        tAfter after = AFTER_TAIL;
        uint32_t result = execute(engine, message, &after);
        if (after == AFTER_EXIT) {
            SysFreeIfSet(message.payload);
            exitSequence(engine, result);
            return 0;
        }
        sendDone(engine, message, result);
        SysFreeIfSet(message.payload);
        if (result == X_ERR_OK && (engine->status.load() & MPEGCPU_STATUS_TREE_CHANGED) &&
            engine->backend == MPEG_BACKEND_COPROCESSOR)
            result = readTreeDeferred(engine);
        if (result == X_ERR_OK && engine->overflow.load() == MPEG_OVERFLOW_FLAGGED) {
            engine->overflow = MPEG_OVERFLOW_REPORTED;
            result = X_ERR_CMDQUEUEOVERFLOW;
        }
        if (result != X_ERR_OK && leaveLoop(engine, result, message.code))
            return 0;
    }
}

bool MpegOnSectionThread(const tMpegCore *engine)
{
    return t_sectionsOf == engine;
}

namespace {

// The state's change and the post of the begin, in one step for the data-ready notices; a begin
// clears the failure of the analysis before it.
uint32_t postBegin(tMpegCore *engine, tBeginAnswer *answer)
{
    std::lock_guard<std::mutex> hold(g_beginOrder);
    if (engine->quitting.load() || engine->threadEnded.load())
        return X_ERR_INVALID_COMMAND;
    uint32_t before = engine->state.load();
    const bool started = (before == MPEG_STATE_IDLE || before == MPEG_STATE_ERROR) &&
                         engine->state.compare_exchange_strong(before, MPEG_STATE_RUNNING);
    const uint8_t failed = started ? engine->failureHandled.exchange(0) : 0;
    const uint32_t posted = MpegCorePost(engine->commands, MPEG_CMD_BEGIN_ANALYSIS, &answer, sizeof answer);
    if (posted != X_ERR_OK && started) {
        engine->failureHandled = failed;
        uint32_t running = MPEG_STATE_RUNNING;
        engine->state.compare_exchange_strong(running, before);
    }
    return posted;
}

} // namespace

uint32_t MpegBeginAndWait(tMpegCore *engine)
{
    tBeginAnswer answer;
    uint32_t result = postBegin(engine, &answer);
    if (result == X_ERR_OK) {
        std::unique_lock<std::mutex> hold(answer.lock);
        // The thread's end sends no notice: it is looked at between short waits.
        while (!answer.done && !engine->threadEnded.load())
            answer.answered.wait_for(hold, std::chrono::milliseconds(10));
        // A begin the thread ran answered before the thread's end began.
        result = answer.done ? static_cast<uint32_t>(answer.result) : uint32_t{X_ERR_INVALID_COMMAND};
    }
    if (result != X_ERR_OK)
        MpegLinkStopRequest(engine);
    return result;
}

int32_t MpegOnLinkDataReady(uint32_t word, void *context)
{
    (void)word;
    tMpegCore *engine = static_cast<tMpegCore *>(context);
    const tMpegUse use(engine);
    if (!use)
        return X_ERR_INVALID_HANDLER;
    std::lock_guard<std::mutex> hold(g_beginOrder);
    const uint32_t overflow = engine->overflow.load();
    if (overflow != MPEG_OVERFLOW_NONE || engine->state.load() != MPEG_STATE_RUNNING)
        return static_cast<int32_t>(overflow);
    const uint32_t posted = MpegCorePost(engine->commands, MPEG_CMD_LINK_DATA, nullptr, 0);
    if (posted == X_ERR_CMDQUEUEOVERFLOW) {
        uint32_t none = MPEG_OVERFLOW_NONE;
        engine->overflow.compare_exchange_strong(none, MPEG_OVERFLOW_FLAGGED);
    }
    return static_cast<int32_t>(posted);
}

int32_t MpegOnLinkEvent(uint32_t eventWord, void *context)
{
    tMpegCore *engine = static_cast<tMpegCore *>(context);
    const tMpegUse use(engine);
    if (!use)
        return X_ERR_INVALID_HANDLER;
    uint32_t state = engine->state.load();
    do {
        if (state == MPEG_STATE_FAILED || state == MPEG_STATE_LINK_EVENT)
            return X_ERR_OK;
    } while (!engine->state.compare_exchange_weak(state, MPEG_STATE_LINK_EVENT));
    const uint32_t posted = MpegCorePost(engine->commands, MPEG_CMD_LINK_EVENT, &eventWord, sizeof eventWord);
    if (posted == X_ERR_CMDQUEUEOVERFLOW) {
        uint32_t none = MPEG_OVERFLOW_NONE;
        engine->overflow.compare_exchange_strong(none, MPEG_OVERFLOW_FLAGGED);
    }
    return static_cast<int32_t>(posted);
}
