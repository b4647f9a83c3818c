// The engine's entry points: its record, creation and destruction, posting and both sides of the
// waiting protocol, the commands callers post, and the readers of the parameter block and the log.
#include "engine/mpegcore_record.h"

#include "engine/mpegcpu.h"
#include "sys/si_memory.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Engines between a successful create and their release, each with the calls inside it. A handle
// outside the set answers 9999, so a second destroy touches nothing; a claimed one (its destroy
// accepted) takes no new call, and is released once its thread and every call inside it ended.
struct tLiveEngine
{
    // Serves as a key that is compared but not followed, so a handle whose record is already gone
    // can still be looked up.
    const tMpegCore *engine;
    // One for each tMpegUse currently held, so a thread in nested calls counts more than once.
    uint32_t uses;
    bool claimed;
};

// Guards g_live and everything in its entries; g_usesEnded is waited on with this lock.
std::mutex g_liveLock;
std::condition_variable g_usesEnded;
std::vector<tLiveEngine> g_live;

// The engines whose calls the current thread is inside, innermost last.
thread_local std::vector<const tMpegCore *> t_inside;

// The caller must hold g_liveLock and may use the iterator only until it lets go, since adding or
// erasing an engine can invalidate it.
std::vector<tLiveEngine>::iterator findLive(const tMpegCore *engine)
{
    return std::find_if(g_live.begin(), g_live.end(),
                        [engine](const tLiveEngine &live) { return live.engine == engine; });
}

// Adds a fresh, unclaimed entry. The engine must not be in the set already, as no check for
// duplicates is made here.
void markLive(const tMpegCore *engine)
{
    std::lock_guard<std::mutex> hold(g_liveLock);
    g_live.push_back({engine, 0, false});
}

// Answers for this moment only: once the lock is released the engine may be claimed and freed.
// Code that goes on to use the record needs a tMpegUse instead.
bool isLive(const tMpegCore *engine)
{
    if (!engine)
        return false;
    std::lock_guard<std::mutex> hold(g_liveLock);
    const auto found = findLive(engine);
    return found != g_live.end() && !found->claimed;
}

// Needs no lock, because the list belongs to the current thread.
bool insideCallOf(const tMpegCore *engine)
{
    return std::find(t_inside.begin(), t_inside.end(), engine) != t_inside.end();
}

// The outcome of a destroy's claim.
enum tClaim
{
    CLAIM_NOT_LIVE,
    CLAIM_OWN_THREAD, // on a thread the destroy would have to wait for, or inside a call it frees
    CLAIM_TAKEN,
};

// The record is only read while its entry is in the set and not claimed, which keeps it alive.
tClaim claim(const tMpegCore *engine)
{
    if (!engine)
        return CLAIM_NOT_LIVE;
    std::lock_guard<std::mutex> hold(g_liveLock);
    const auto found = findLive(engine);
    if (found == g_live.end() || found->claimed)
        return CLAIM_NOT_LIVE;
    // These tests come after the lookup because MpegOnEngineThread reads the record, which is
    // known to exist only once its entry was found. Going on from such a thread would make the
    // destroy wait for itself.
    if (MpegOnEngineThread(engine) || MpegOnSectionThread(engine) || insideCallOf(engine))
        return CLAIM_OWN_THREAD;
    // Set under the same lock that tMpegUse takes to enter, so a call is either counted before the
    // claim or turned away after it.
    found->claimed = true;
    return CLAIM_TAKEN;
}

// A refused destroy gives the handle back to its callers.
void unclaim(const tMpegCore *engine)
{
    std::lock_guard<std::mutex> hold(g_liveLock);
    const auto found = findLive(engine);
    if (found != g_live.end())
        found->claimed = false;
}

// Waits until the deadline for the calls inside a claimed engine to end; on success the entry
// leaves the set.
bool retireWhenUnused(const tMpegCore *engine, uint32_t deadline)
{
    std::unique_lock<std::mutex> hold(g_liveLock);
    for (;;) {
        // Looked up afresh in every round, since the wait gives up the lock and other threads may
        // change the vector meanwhile.
        const auto found = findLive(engine);
        if (found == g_live.end())
            return true;
        if (found->uses == 0) {
            // Removed under the same lock that showed no uses, so no call can enter between the
            // check and the removal.
            g_live.erase(found);
            return true;
        }
        const uint32_t now = SysTicks();
        // The signed difference stays right when the tick counter wraps: with a deadline of 5 and
        // a current tick of 0xFFFFFFFB it gives 10 ms left, where a plain comparison would call it
        // expired.
        if (static_cast<int32_t>(deadline - now) <= 0)
            return false;
        // The condition is shared by all engines, so a wake-up may concern another one; the loop
        // checks the count again.
        g_usesEnded.wait_for(hold, std::chrono::milliseconds(deadline - now));
    }
}

// Everything MpegCoreAlloc made, the record last; nothing when the link refuses to close.
uint32_t releaseRecord(tMpegCore *engine)
{
    // Comes before anything is freed, so that after a refusal the record is still whole and the
    // release can be tried again.
    if (engine->linkOpen && MpegCpuClose() != MPEGCPU_ERR_OK)
        return X_ERR_DSPCLOSE;
    // The same semaphores that MpegCoreAlloc creates; one added there has to be added here.
    // Entries can be null when the creation failed partway.
    tSysSemaphore *semaphores[] = {engine->coreAlive,     engine->sectionsAlive, engine->delayAlive,
                                   engine->treeLock,      engine->delayCancel,   engine->replyCall,
                                   engine->eventHandshake};
    for (tSysSemaphore *semaphore : semaphores)
        if (semaphore)
            SysSemClose(semaphore);
    // After MpegCoreQueuesDrain the command and section pointers are null, which leaves only the
    // reply queue to destroy here.
    for (tSysQueue *queue : {engine->replies, engine->commands, engine->sections})
        if (queue)
            SysQueueDestroy(queue);
    MpegTreeReset(&engine->tree);
    MpegErrorStatsReset(&engine->errorStats);
    MpegResultsReset(engine);
    // The record was built with placement new in a block from SysCalloc, so its destructor is
    // called by hand and the block is freed separately.
    engine->~tMpegCore();
    SysFreeIfSet(engine);
    return X_ERR_OK;
}

uint32_t post(tMpegCore *engine, uint32_t code, const void *payload = nullptr, uint16_t size = 0)
{
    return MpegCorePost(engine->commands, code, payload, size);
}

// The commands without refusals of their own beyond the handle.
uint32_t postIfLive(tMpegCore *engine, uint32_t code)
{
    // Held until the post has returned, so a destroy cannot free the command queue in the middle
    // of it.
    const tMpegUse use(engine);
    return use ? post(engine, code) : uint32_t{X_ERR_INVALID_HANDLER};
}

bool isLocal(const tMpegCore *engine)
{
    return engine->backend == MPEG_BACKEND_LOCAL;
}

} // namespace

// ---- Shared helpers -----------------------------------------------------------------------------

uint32_t MpegCorePost(tSysQueue *queue, uint32_t code, const void *payload, uint16_t size)
{
    // Also met when a destroy has drained the queues but could not close the link: the engine is
    // live again, yet it has no command queue.
    if (!queue)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    tMpegMsg message{code, nullptr, 0};
    if (payload && size) {
        // The bytes are copied because callers pass addresses of their own locals, which may be
        // gone by the time the engine thread takes the message.
        message.payload = SysAlloc(size);
        if (!message.payload)
            return X_ERR_MEMORY_ALLOC;
        std::memcpy(message.payload, payload, size);
        message.size = size;
    }
    // Once queued, the payload belongs to whoever takes the message out. If no room appears within
    // the timeout it is still ours, and is freed before the overflow is reported.
    if (SysQueuePut(queue, &message, MPEG_POST_TIMEOUT_MS) != 0) {
        SysFreeIfSet(message.payload);
        return X_ERR_CMDQUEUEOVERFLOW;
    }
    return X_ERR_OK;
}

// Tries both queues even if the first fails; whichever was made stays in the record, and the
// caller cleans up with MpegCoreQueuesDrain.
uint32_t MpegCoreQueuesCreate(tMpegCore *engine)
{
    engine->commands = SysQueueCreate(MPEG_COMMAND_QUEUE_SIZE, sizeof(tMpegMsg));
    engine->sections = SysQueueCreate(MPEG_SECTION_QUEUE_SIZE, sizeof(tMpegMsg));
    return engine->commands && engine->sections ? X_ERR_OK : X_ERR_QUEUECREATE;
}

// Run this only when nothing can post or read any more, since it destroys the queues. It also
// copes with queues that were never created.
void MpegCoreQueuesDrain(tMpegCore *engine)
{
    for (tSysQueue **queue : {&engine->commands, &engine->sections}) {
        if (!*queue)
            continue;
        tMpegMsg message;
        // A timeout of 0 ends the loop as soon as the queue is empty. Each payload is a heap copy
        // made by MpegCorePost that would be lost with the queue.
        while (SysQueueGet(*queue, &message, 0) == 0)
            SysFreeIfSet(message.payload);
        SysQueueDestroy(*queue);
        *queue = nullptr;
    }
}

bool MpegCoreIsLive(const tMpegCore *engine)
{
    return isLive(engine);
}

// Enters a call: counts it in the engine's entry and notes it for the current thread. For a null,
// unknown or claimed handle m_engine stays null, which the callers test before touching the
// record.
tMpegUse::tMpegUse(const tMpegCore *engine) : m_engine(nullptr)
{
    if (!engine)
        return;
    {
        std::lock_guard<std::mutex> hold(g_liveLock);
        const auto found = findLive(engine);
        if (found == g_live.end() || found->claimed)
            return;
        // While this count is above zero retireWhenUnused does not let the destroy go on, so the
        // record stays valid for the whole call.
        ++found->uses;
    }
    m_engine = engine;
    t_inside.push_back(engine);
}

tMpegUse::~tMpegUse()
{
    if (!m_engine)
        return;
    // Removes the innermost match: with A, B, A in the list the last A goes. base() of a reverse
    // iterator points one past its element, hence the minus 1.
    t_inside.erase(std::find(t_inside.rbegin(), t_inside.rend(), m_engine).base() - 1);
    {
        std::lock_guard<std::mutex> hold(g_liveLock);
        const auto found = findLive(m_engine);
        if (found != g_live.end())
            --found->uses;
    }
    // Once the count has dropped the engine may be freed at any moment, so from there on only
    // globals are touched.
    g_usesEnded.notify_all();
}

bool MpegOnEngineThread(const tMpegCore *engine)
{
    return SysThreadSelf() == engine->coreIdentity.load();
}

// Posts a command and blocks until the engine thread answers it through the reply queue. The
// result is either the reason why posting failed or the command's own answer.
uint32_t MpegCallAndWait(tMpegCore *engine, uint32_t code, const void *payload, uint16_t size)
{
    // The engine thread would be waiting for a reply that only it can send.
    if (MpegOnEngineThread(engine))
        return X_ERR_ON_ENGINE_THREAD;
    // Lets one caller through at a time. The reply queue has a single slot and replies carry no
    // sender, so two waiting callers could take each other's answer.
    SysSemWait(engine->replyCall, SYS_WAIT_INFINITE);
    uint32_t result = X_ERR_INVALID_COMMAND;
    // Checked while holding replyCall: with the thread gone nobody would answer, and the endless
    // wait below would not return.
    if (!engine->threadEnded.load()) {
        result = MpegCorePost(engine->commands, code, payload, size);
        if (result == X_ERR_OK) {
            int32_t reply = X_ERR_INVALID_COMMAND;
            SysQueueGet(engine->replies, &reply, SYS_WAIT_INFINITE);
            result = static_cast<uint32_t>(reply);
        }
    }
    SysSemPost(engine->replyCall);
    return result;
}

void MpegReply(tMpegCore *engine, int32_t result)
{
    // Ensures at most one reply for a pending call; a stray second one would sit in the queue and
    // be taken as the answer to the next call.
    if (!engine->replyPending)
        return;
    // Does not wait, so replying cannot stall the engine thread.
    SysQueuePut(engine->replies, &result, 0);
    engine->replyPending = 0;
}

// Changes the state unless a stronger one is in place: a failed state is final, and a link event
// can only turn into a failure. A late change to idle, for example, leaves a failure standing.
void MpegSetState(tMpegCore *engine, uint32_t state)
{
    uint32_t current = engine->state.load();
    for (;;) {
        if (current == MPEG_STATE_FAILED)
            return;
        if (current == MPEG_STATE_LINK_EVENT && state != MPEG_STATE_FAILED)
            return;
        // On failure the exchange loads the state another thread has just set into current, and
        // the loop applies both rules to that value before trying again.
        if (engine->state.compare_exchange_weak(current, state))
            return;
    }
}

// Runs the callback directly on the calling thread, so the caller continues only after it has
// returned. Without a callback the event is dropped.
void MpegSendEvent(tMpegCore *engine, uint32_t code, uint32_t a, void *b, int32_t result, void *c)
{
    if (engine->callbacks.event)
        engine->callbacks.event(engine, code, a, b, engine->userWord, result, c);
}

bool MpegTreeLock(tMpegCore *engine)
{
    // True only when the semaphore was really taken; MpegTreeUnlock belongs to that case alone.
    return SysSemWait(engine->treeLock, SYS_WAIT_INFINITE) == 1;
}

void MpegTreeUnlock(tMpegCore *engine)
{
    SysSemPost(engine->treeLock);
}

// ---- Creation and destruction -------------------------------------------------------------------

tMpegCore *MpegCoreAlloc(const tMpegCoreCallbacks *callbacks, uint32_t userWord, uint32_t *result)
{
    void *block = SysCalloc(1, sizeof(tMpegCore));
    if (!block) {
        if (result)
            *result = X_ERR_MEMORY_ALLOC;
        return nullptr;
    }
    tMpegCore *engine = new (block) tMpegCore();
    engine->linkOpen = MpegCpuOpen();
    engine->params[MPEG_PARAM_EVENTS] = 1;
    engine->eventsOn = 1;
    engine->waitTimeout = SYS_WAIT_INFINITE;
    engine->stopPollTick = MPEG_TICK_OFF;
    tSysSemaphore **semaphores[] = {&engine->coreAlive,     &engine->sectionsAlive, &engine->delayAlive,
                                    &engine->treeLock,      &engine->delayCancel,   &engine->replyCall,
                                    &engine->eventHandshake};
    bool made = true;
    for (tSysSemaphore **semaphore : semaphores) {
        *semaphore = SysSemCreate();
        // The loop goes on after a failure, so every pointer has been assigned by the time
        // releaseRecord walks through them.
        made = made && *semaphore;
    }
    // One slot of one int32_t is enough, because replyCall admits a single waiting caller at a
    // time.
    engine->replies = SysQueueCreate(1, sizeof(int32_t));
    uint32_t code = X_ERR_OK;
    if (!made)
        code = X_ERR_MEMORY_ALLOC;
    else if (!engine->replies)
        code = X_ERR_QUEUECREATE;
    if (code != X_ERR_OK) {
        // Undoes a partial creation; it copes with semaphores and queues that are still null.
        releaseRecord(engine);
        if (result)
            *result = code;
        return nullptr;
    }
    if (callbacks)
        engine->callbacks = *callbacks;
    if (userWord)
        engine->userWord = userWord;
    engine->state = MPEG_STATE_IDLE;
    if (result)
        *result = X_ERR_OK;
    return engine;
}

tMpegCore *MpegCoreCreate(const tMpegCoreParams *params, uint32_t *result)
{
    uint32_t code = X_ERR_OK;
    // Checked before the attach calls, so this return has nothing to detach.
    if (!params || params->backend > MPEG_BACKEND_LOCAL) {
        if (result)
            *result = X_ERR_INVALID_INPUT_PARAMETERS;
        return nullptr;
    }
    SysAttach();
    SiAttach();
    const tMpegCoreCallbacks callbacks{params->event, params->done, params->object, params->status};
    tMpegCore *engine = MpegCoreAlloc(&callbacks, params->userWord, &code);
    if (engine) {
        engine->backend = params->backend;
        code = MpegCoreQueuesCreate(engine);
    }
    if (code == X_ERR_OK) {
        // Done before the thread starts, so that a callback from it can already use the handle in
        // calls that check the live set.
        markLive(engine);
        // Held for the thread from before it starts, so that a destroy cannot pass its wait
        // before the thread has run.
        SysSemWait(engine->coreAlive, 0);
        engine->coreThread =
            SysThreadCreate(153600, SYS_PRIORITY_ABOVE_NORMAL, "mpeg-core", MpegCoreThread, engine);
        if (!engine->coreThread) {
            {
                // Taken out of the set before the record is released below, so no entry is left
                // for a freed engine.
                std::lock_guard<std::mutex> hold(g_liveLock);
                g_live.erase(findLive(engine));
            }
            // Gives back the semaphore taken for a thread that never came to be.
            SysSemPost(engine->coreAlive);
            code = X_ERR_RUNTHREAD;
        }
    }
    if (code != X_ERR_OK) {
        // Null when MpegCoreAlloc failed, which has then cleaned up after itself; the detach calls
        // are due in either case.
        if (engine) {
            MpegCoreQueuesDrain(engine);
            releaseRecord(engine);
            engine = nullptr;
        }
        SysDetach();
        SiDetach();
    }
    if (result)
        *result = code;
    return engine;
}

// The engine thread's semaphore stays taken until the thread ends, so getting it means the thread
// is done. It is given back at once, so that another wait on the same engine succeeds as well.
uint32_t MpegCoreWaitThreadEnd(tMpegCore *engine, uint32_t timeoutMs)
{
    if (!engine)
        return X_ERR_INVALID_HANDLER;
    if (SysSemWait(engine->coreAlive, timeoutMs) != 1)
        return X_ERR_THREADNONSTOP;
    SysSemPost(engine->coreAlive);
    return X_ERR_OK;
}

uint32_t MpegCoreDestroy(tMpegCore *engine)
{
    // The engine thread's end waits for its own callbacks and for the section thread's end, and a
    // call the destroy is inside still uses the record.
    switch (claim(engine)) {
    case CLAIM_NOT_LIVE:
        return X_ERR_INVALID_HANDLER;
    case CLAIM_OWN_THREAD:
        return X_ERR_ON_ENGINE_THREAD;
    case CLAIM_TAKEN:
        break;
    }
    // Covers both waits: whatever the thread's end uses up is no longer available for the calls
    // still inside.
    const uint32_t deadline = SysTicks() + MPEG_DESTROY_WAIT_MS;
    // Null on a second attempt, when an earlier destroy had already closed the thread but failed
    // at a later step.
    if (engine->coreThread) {
        if (!engine->threadEnded.load()) {
            const uint32_t posted = post(engine, MPEG_CMD_QUIT);
            // A failed post matters only if the thread still runs, so the flag is read again: the
            // thread may have ended by itself in the meantime.
            if (posted != X_ERR_OK && !engine->threadEnded.load()) {
                unclaim(engine);
                return posted;
            }
        }
        if (MpegCoreWaitThreadEnd(engine, MPEG_DESTROY_WAIT_MS) != X_ERR_OK) {
            unclaim(engine);
            return X_ERR_THREADNONSTOP;
        }
        SysThreadClose(engine->coreThread);
        engine->coreThread = nullptr;
    }
    // Calls still inside leave once the thread ended: waiting calls have their answer by then.
    if (!retireWhenUnused(engine, deadline)) {
        unclaim(engine);
        return X_ERR_THREADNONSTOP;
    }
    // Past this point no thread and no call can reach the engine, which is what makes emptying and
    // destroying its queues possible.
    MpegCoreQueuesDrain(engine);
    const uint32_t freed = MpegCoreFree(engine);
    if (freed != X_ERR_OK)
        markLive(engine); // the record stays, and a later destroy tries to close the link again
    return freed;
}

// Detaches only after the record is gone, to balance the attach calls in MpegCoreCreate; after a
// refusal the record still needs both libraries.
uint32_t MpegCoreFree(tMpegCore *engine)
{
    if (!engine)
        return X_ERR_INVALID_HANDLER;
    const uint32_t result = releaseRecord(engine);
    if (result == X_ERR_OK) {
        SysDetach();
        SiDetach();
    }
    return result;
}

// ---- Commands -----------------------------------------------------------------------------------

uint32_t MpegCoreStop(tMpegCore *engine)
{
    const tMpegUse use(engine);
    if (!use)
        return X_ERR_INVALID_HANDLER;
    if (isLocal(engine))
        return X_ERR_NOT_LOCAL;
    if (MpegOnEngineThread(engine))
        return X_ERR_ON_ENGINE_THREAD;
    const uint32_t state = engine->state.load();
    if (state == MPEG_STATE_FAILED)
        return X_ERR_INVALID_COMMAND;
    if (state != MPEG_STATE_RUNNING)
        return X_ERR_OK;
    // Set before the command is queued, so it is already in place when the engine thread takes the
    // command.
    engine->stopRequested = 1;
    return post(engine, MPEG_CMD_STOP);
}

// Starts an idle engine and waits for the outcome. On a running engine it only asks for a stop,
// and the result X_ERR_OK then does not mean that a new run has begun.
uint32_t MpegCoreStart(tMpegCore *engine, const uint8_t *params)
{
    const tMpegUse use(engine);
    if (!use)
        return X_ERR_INVALID_HANDLER;
    if (isLocal(engine))
        return X_ERR_NOT_LOCAL;
    if (MpegOnEngineThread(engine))
        return X_ERR_ON_ENGINE_THREAD;
    if (engine->state.load() == MPEG_STATE_FAILED)
        return X_ERR_INVALID_COMMAND;
    if (!params)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    if (engine->state.load() == MPEG_STATE_RUNNING) {
        // Enters a second, nested use of the same engine. If a destroy has claimed it since the
        // check above, this call returns the handle error, which is passed on.
        const uint32_t stopped = MpegCoreStop(engine);
        if (stopped != X_ERR_OK)
            return stopped;
    }
    // The caller starts again once the stop has completed.
    if (engine->state.load() != MPEG_STATE_IDLE)
        return X_ERR_OK;
    // MPEG_PARAMS_SIZE bytes are copied from params, so the caller's block must be at least that
    // long.
    return MpegCallAndWait(engine, MPEG_CMD_START, params, MPEG_PARAMS_SIZE);
}

// Only asks the thread to end. The record stays and the handle remains valid, so MpegCoreDestroy
// is still needed to free it.
uint32_t MpegCoreRequestQuit(tMpegCore *engine)
{
    return postIfLive(engine, MPEG_CMD_QUIT);
}

uint32_t MpegCorePollStatus(tMpegCore *engine)
{
    return postIfLive(engine, MPEG_CMD_POLL_STATUS);
}

uint32_t MpegCoreReadTree(tMpegCore *engine)
{
    return postIfLive(engine, MPEG_CMD_READ_TREE);
}

uint32_t MpegCoreReadTsCheckCommon(tMpegCore *engine)
{
    return postIfLive(engine, MPEG_CMD_READ_TSCHECK_COMMON);
}

uint32_t MpegCoreReadTsCheckFatal(tMpegCore *engine)
{
    return postIfLive(engine, MPEG_CMD_READ_TSCHECK_FATAL);
}

uint32_t MpegCoreReadRates(tMpegCore *engine)
{
    return postIfLive(engine, MPEG_CMD_READ_RATES);
}

uint32_t MpegCoreReadServices(tMpegCore *engine)
{
    return postIfLive(engine, MPEG_CMD_READ_SERVICES);
}

uint32_t MpegCoreRefreshAll(tMpegCore *engine)
{
    return postIfLive(engine, MPEG_CMD_REFRESH_ALL);
}

uint32_t MpegCorePing(tMpegCore *engine)
{
    return postIfLive(engine, MPEG_CMD_PING);
}

uint32_t MpegCoreReadObject(tMpegCore *engine, uint32_t objectId)
{
    const tMpegUse use(engine);
    if (!use)
        return X_ERR_INVALID_HANDLER;
    // The address of the parameter is good enough, since the post copies the id before returning.
    return post(engine, MPEG_CMD_READ_OBJECT, &objectId, sizeof objectId);
}

uint32_t MpegCoreReadObjectWait(tMpegCore *engine, uint32_t objectId)
{
    const tMpegUse use(engine);
    if (!use)
        return X_ERR_INVALID_HANDLER;
    // MpegCallAndWait tests this too, but only here does it come before the state check; otherwise
    // an engine thread asking while idle would get success.
    if (MpegOnEngineThread(engine))
        return X_ERR_ON_ENGINE_THREAD;
    // Nothing is read in this case, so success does not by itself prove that the object was
    // refreshed.
    if (engine->state.load() != MPEG_STATE_RUNNING)
        return X_ERR_OK;
    const uint32_t result = MpegCallAndWait(engine, MPEG_CMD_READ_OBJECT_WAIT, &objectId, sizeof objectId);
    // An analysis that stopped during the read is no error to the caller; every other code is
    // passed on unchanged.
    return result == X_TS_STOPANALYZE ? uint32_t{X_ERR_OK} : result;
}

uint32_t MpegCoreReadAddInfo(tMpegCore *engine, uint32_t objectId)
{
    const tMpegUse use(engine);
    if (!use)
        return X_ERR_INVALID_HANDLER;
    // On the engine thread the backend is called directly and its own result returned. From other
    // threads the request is queued, and the result tells only whether posting worked.
    if (MpegOnEngineThread(engine))
        return MpegBackend(engine).readAddInfo(engine, objectId);
    return post(engine, MPEG_CMD_READ_ADDINFO, &objectId, sizeof objectId);
}

uint32_t MpegCoreReadAddInfoWait(tMpegCore *engine, uint32_t objectId)
{
    const tMpegUse use(engine);
    // A bad handle is answered with the parameter error here, not with the handle error that
    // MpegCoreReadAddInfo gives.
    if (!use)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    return MpegCallAndWait(engine, MPEG_CMD_READ_ADDINFO_WAIT, &objectId, sizeof objectId);
}

uint32_t MpegCoreStatusOn(tMpegCore *engine, uint32_t word)
{
    const tMpegUse use(engine);
    if (!use)
        return X_ERR_INVALID_HANDLER;
    if (isLocal(engine))
        return X_ERR_NOT_LOCAL;
    return post(engine, MPEG_CMD_STATUS_ON, &word, sizeof word);
}

uint32_t MpegCoreStatusOff(tMpegCore *engine)
{
    const tMpegUse use(engine);
    if (!use)
        return X_ERR_INVALID_HANDLER;
    if (isLocal(engine))
        return X_ERR_NOT_LOCAL;
    return post(engine, MPEG_CMD_STATUS_OFF);
}

uint32_t MpegCoreSendCommand3(tMpegCore *engine, uint32_t word)
{
    const tMpegUse use(engine);
    if (!use)
        return X_ERR_INVALID_HANDLER;
    return post(engine, MPEG_CMD_SEND_COMMAND3, &word, sizeof word);
}

uint32_t MpegCoreRefreshAllWait(tMpegCore *engine)
{
    const tMpegUse use(engine);
    if (!use)
        return X_ERR_INVALID_HANDLER;
    return MpegCallAndWait(engine, MPEG_CMD_REFRESH_ALL_WAIT, nullptr, 0);
}

// Travels through the command queue as raw bytes, so it must stay a type that memcpy may copy.
struct tMpegThreadCall
{
    tMpegThreadFunction function;
    uint32_t argument;
};

uint32_t MpegCoreCallInThread(tMpegCore *engine, tMpegThreadFunction function, uint32_t argument)
{
    const tMpegUse use(engine);
    // The function is checked here because MpegRunThreadCall calls it without a test.
    if (!use || !function)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    const tMpegThreadCall call{function, argument};
    return MpegCallAndWait(engine, MPEG_CMD_CALL_IN_THREAD, &call, sizeof call);
}

// Called by the engine thread for command 20.
int32_t MpegRunThreadCall(const void *payload, uint16_t size)
{
    // The size has to match exactly, since the bytes are about to be read back as this struct.
    if (!payload || size != sizeof(tMpegThreadCall))
        return X_ERR_INVALID_INPUT_PARAMETERS;
    // Copied into a local, as the payload is an untyped block.
    tMpegThreadCall call;
    std::memcpy(&call, payload, sizeof call);
    return call.function(call.argument);
}

// A snapshot's transfer, carried in the payload of commands 21 and 22.
struct tMpegSnapshotCall
{
    tMpegTransferFunction function;
    // Passed on with the function as it is; snapshotCall turns 0 away, so 0 cannot serve as a
    // handle.
    uint32_t handle;
};

namespace {

uint32_t snapshotCall(tMpegCore *engine, uint32_t code, uint32_t handle, tMpegTransferFunction function)
{
    const tMpegUse use(engine);
    // Tells two cases apart: a null engine is a parameter error, while a handle that is not live
    // or is being destroyed is a handle error.
    if (!use)
        return engine ? uint32_t{X_ERR_INVALID_HANDLER} : uint32_t{X_ERR_INVALID_INPUT_PARAMETERS};
    if (!function || !handle)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    const tMpegSnapshotCall call{function, handle};
    // Blocks until the engine thread has finished the transfer, so the function runs on that
    // thread and not on the caller's.
    return MpegCallAndWait(engine, code, &call, sizeof call);
}

} // namespace

uint32_t MpegCoreSaveSnapshot(tMpegCore *engine, uint32_t handle, tMpegTransferFunction write)
{
    return snapshotCall(engine, MPEG_CMD_SAVE_SNAPSHOT, handle, write);
}

uint32_t MpegCoreLoadSnapshot(tMpegCore *engine, uint32_t handle, tMpegTransferFunction read)
{
    return snapshotCall(engine, MPEG_CMD_LOAD_SNAPSHOT, handle, read);
}

// Called by the engine thread for commands 21 and 22.
int32_t MpegRunSnapshotCall(tMpegCore *engine, uint32_t code, const void *payload, uint16_t size)
{
    if (!payload || size != sizeof(tMpegSnapshotCall))
        return X_ERR_INVALID_INPUT_PARAMETERS;
    tMpegSnapshotCall call;
    std::memcpy(&call, payload, sizeof call);
    // Any code other than the save command ends up in the load branch, so the dispatcher must send
    // only these two here.
    const uint32_t result = code == MPEG_CMD_SAVE_SNAPSHOT
                                ? MpegSnapshotSave(engine, call.handle, call.function)
                                : MpegSnapshotLoad(engine, call.handle, call.function);
    return static_cast<int32_t>(result);
}

// ---- Readers ------------------------------------------------------------------------------------

const tMpegLog *MpegCoreGetLog(tMpegCore *engine)
{
    // The pointer leads into the engine's record and no use is held after the return, so it must
    // not be kept beyond the engine's destruction.
    return isLive(engine) ? &engine->log : nullptr;
}

uint32_t MpegCoreGetParams(tMpegCore *engine, uint8_t *destination)
{
    const tMpegUse use(engine);
    if (!use || !destination)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    if (!MpegTreeLock(engine))
        return X_ERR_INTFSEMAFORE;
    // Leaves out the first two bytes, so destination[0] receives params[2], and the buffer needs
    // room for MPEG_PARAMS_SIZE - 2 bytes. The tree lock is held around the copy.
    std::memcpy(destination, engine->params + 2, MPEG_PARAMS_SIZE - 2);
    MpegTreeUnlock(engine);
    return X_ERR_OK;
}

// Gives the eventHandshake semaphore once per call, without a command or a wait, so it can be
// called from any thread, the engine's own included.
uint32_t MpegCoreAckEvent(tMpegCore *engine)
{
    const tMpegUse use(engine);
    if (!use)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    SysSemPost(engine->eventHandshake);
    return X_ERR_OK;
}

uint32_t MpegCoreAddLog(tMpegCore *engine, uint32_t code)
{
    const tMpegUse use(engine);
    if (!use)
        return X_ERR_INVALID_HANDLER;
    // Lower codes are refused, so that entries added through this call cannot be confused with
    // those below the user range.
    if (code < MPEG_LOG_FIRST_USER_CODE)
        return X_ERR_USER_LOG_CODE;
    return MpegLogAdd(engine, code, 0);
}
