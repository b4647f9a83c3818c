#include "engine_fixture.h"

#include "engine/mpegcore_record.h"

#include <algorithm>

namespace EngineFixture {

tFailure g_failCalloc;
tFailure g_failRealloc;
tFailure g_failQueue;
tFailure g_failThread;
tFailure g_failSemaphore;
tSlowPost g_slowPost;
tSlowGet g_slowGet;
tSlowPut g_slowPut;
tHeldStart<tSysQueue> g_heldTake;
tHeldStart<tSysSemaphore> g_heldWait;
tWatchedPosts g_watchedPosts;

namespace {

std::atomic<int> g_running{0};

struct tTrackedStart
{
    tSysThreadRoutine routine;
    void *context;
};

uint32_t trackedRoutine(void *start)
{
    const tTrackedStart tracked = *static_cast<tTrackedStart *>(start);
    delete static_cast<tTrackedStart *>(start);
    const uint32_t code = tracked.routine(tracked.context);
    g_running.fetch_sub(1);
    return code;
}

// Holds this thread at the gate when it is the next to reach the object.
template <typename tObject>
void holdAtStart(tHeldStart<tObject> &held, tObject *object)
{
    tObject *expected = object;
    if (object && held.object.load() == object && held.object.compare_exchange_strong(expected, nullptr))
        if (Gate *gate = held.gate.exchange(nullptr))
            gate->wait();
}

// True when this call is the one to fail.
bool failNow(tFailure &failure)
{
    int skip = failure.skip.load();
    while (skip >= 0) {
        if (failure.skip.compare_exchange_weak(skip, skip - 1))
            return skip == 0;
    }
    return false;
}

// The tests' clock: the platform's ticks plus what the tests moved it on by, so it never runs
// slower than real time and never goes back.
std::atomic<uint32_t> g_clockMoved{0};

uint32_t clockTicks()
{
    return SysPlatformCalls.ticks() + g_clockMoved.load();
}

// A timed wait ends by the tests' clock: the platform waits in short slices and the clock is read
// between them, so a moved clock ends the wait within a slice. Waits without a limit and tries stay
// single calls.
const uint32_t kSliceMs = 2;

// While set, a timed take from this queue that finds nothing for a slice moves the clock on to its
// end: its thread idles, so nothing changes but how soon the time-out comes.
std::atomic<tSysQueue *> g_idleQueue{nullptr};

template <typename tAttempt>
bool untilClockPasses(uint32_t timeoutMs, tAttempt attempt, const tSysQueue *queue = nullptr)
{
    if (timeoutMs == 0 || timeoutMs == SYS_WAIT_INFINITE)
        return attempt(timeoutMs);
    const uint32_t deadline = clockTicks() + timeoutMs;
    for (;;) {
        const int32_t left = static_cast<int32_t>(deadline - clockTicks());
        if (left <= 0)
            return attempt(0);
        if (attempt(std::min(static_cast<uint32_t>(left), kSliceMs)))
            return true;
        if (queue && g_idleQueue.load() == queue) {
            const int32_t rest = static_cast<int32_t>(deadline - clockTicks());
            if (rest > 0)
                g_clockMoved.fetch_add(static_cast<uint32_t>(rest));
        }
    }
}

void steeredSleep(uint32_t ms)
{
    const uint32_t until = clockTicks() + ms;
    for (int32_t left = static_cast<int32_t>(ms); left > 0; left = static_cast<int32_t>(until - clockTicks()))
        SysPlatformCalls.sleep(std::min(static_cast<uint32_t>(left), kSliceMs));
}

void *steeredCalloc(uint32_t count, uint32_t size)
{
    return failNow(g_failCalloc) ? nullptr : SysPlatformCalls.calloc(count, size);
}

void *steeredRealloc(void *pointer, uint32_t size)
{
    return failNow(g_failRealloc) ? nullptr : SysPlatformCalls.realloc(pointer, size);
}

tSysQueue *steeredQueueCreate(uint32_t capacity, uint32_t elementSize)
{
    return failNow(g_failQueue) ? nullptr : SysPlatformCalls.queueCreate(capacity, elementSize);
}

tSysThread *steeredThreadCreate(uint32_t stackSize, uint32_t priorityIndex, const char *name,
                                tSysThreadRoutine routine, void *context)
{
    if (failNow(g_failThread))
        return nullptr;
    g_running.fetch_add(1);
    tSysThread *thread = SysPlatformCalls.threadCreate(stackSize, priorityIndex, name, trackedRoutine,
                                                       new tTrackedStart{routine, context});
    if (!thread)
        g_running.fetch_sub(1);
    return thread;
}

tSysSemaphore *steeredSemCreate(void)
{
    return failNow(g_failSemaphore) ? nullptr : SysPlatformCalls.semCreate();
}

uint32_t steeredSemPost(tSysSemaphore *semaphore)
{
    // Claimed before the post: a waiter that the post frees and that posts the semaphore in turn
    // must not be the one held.
    tSysSemaphore *slow = semaphore;
    const bool held = semaphore && g_slowPost.semaphore.compare_exchange_strong(slow, nullptr);
    for (const std::atomic<tSysSemaphore *> &watched : g_watchedPosts.semaphores)
        if (semaphore && watched.load() == semaphore)
            ++g_watchedPosts.posts;
    const uint32_t posted = SysPlatformCalls.semPost(semaphore);
    if (held)
        if (Gate *gate = g_slowPost.gate.exchange(nullptr))
            gate->wait();
    return posted;
}

int32_t steeredQueueGet(tSysQueue *queue, void *destination, uint32_t timeoutMs)
{
    holdAtStart(g_heldTake, queue);
    if (!queue || !destination)
        return SysPlatformCalls.queueGet(queue, destination, timeoutMs);
    const auto take = [&](uint32_t wait) { return SysPlatformCalls.queueGet(queue, destination, wait) == 0; };
    const int32_t got = untilClockPasses(timeoutMs, take, queue) ? 0 : -1;
    tSysQueue *slow = queue;
    if (got == 0 && queue && g_slowGet.queue.compare_exchange_strong(slow, nullptr))
        if (Gate *gate = g_slowGet.gate.exchange(nullptr))
            gate->wait();
    return got;
}

int32_t steeredQueuePut(tSysQueue *queue, const void *element, uint32_t timeoutMs)
{
    tSysQueue *slow = queue;
    if (queue && element && g_slowPut.queue.load() == queue &&
        static_cast<const tMpegMsg *>(element)->code == g_slowPut.code.load() &&
        g_slowPut.queue.compare_exchange_strong(slow, nullptr)) {
        if (Gate *gate = g_slowPut.gate.exchange(nullptr))
            gate->wait();
        else
            SysSleep(g_slowPut.sleepMs.load());
    }
    if (!queue || !element)
        return SysPlatformCalls.queuePut(queue, element, timeoutMs);
    const auto put = [&](uint32_t wait) { return SysPlatformCalls.queuePut(queue, element, wait) == 0; };
    return untilClockPasses(timeoutMs, put) ? 0 : -1;
}

uint32_t steeredSemWait(tSysSemaphore *semaphore, uint32_t timeoutMs)
{
    holdAtStart(g_heldWait, semaphore);
    if (!semaphore)
        return SysPlatformCalls.semWait(semaphore, timeoutMs);
    const auto take = [&](uint32_t wait) { return SysPlatformCalls.semWait(semaphore, wait) == 1; };
    return untilClockPasses(timeoutMs, take) ? 1 : 0;
}

const tSysCalls g_steered = {
    steeredCalloc,  steeredRealloc, steeredQueueCreate,  steeredQueuePut, steeredQueueGet, steeredSemCreate,
    steeredSemWait, steeredSemPost, steeredThreadCreate, clockTicks,      steeredSleep,
};

void onEvent(tMpegCore *engine, uint32_t code, uint32_t a, void *, uint32_t, int32_t result, void *)
{
    recorder().add(engine, {CALL_EVENT, code, result, a, 0, {}, false});
}

void onDone(tMpegCore *engine, uint32_t code, void *, uint32_t, int32_t result)
{
    recorder().add(engine, {CALL_DONE, code, result, 0, 0, {}, false});
}

void onStatus(tMpegCore *engine, uint32_t, uint32_t *word, uint32_t, uint32_t size, uint32_t *values)
{
    recorder().add(engine, {CALL_STATUS, *word, static_cast<int32_t>(size), 0, 0,
                            std::vector<uint32_t>(values, values + 18), false});
}

} // namespace

int runningThreads()
{
    return g_running.load();
}

bool waitForNoThreads(uint32_t deadlineMs)
{
    // Bounded in real time, whatever the tests' clock does meanwhile.
    const uint32_t begin = SysPlatformCalls.ticks();
    while (g_running.load() != 0) {
        if (SysPlatformCalls.ticks() - begin >= deadlineMs)
            return false;
        SysPlatformCalls.sleep(1);
    }
    return true;
}

void moveClock(uint32_t ms)
{
    g_clockMoved.fetch_add(ms);
}

const tSysCalls *installSteeredCalls()
{
    return SysInstallCalls(&g_steered);
}

Recorder &recorder()
{
    static Recorder instance;
    return instance;
}

bool moveClockUntil(tCallKind kind, uint32_t code, size_t n, uint32_t stepMs)
{
    const uint32_t begin = SysPlatformCalls.ticks();
    for (size_t have = recorder().count(kind, code); have < n; have = recorder().count(kind, code)) {
        if (SysPlatformCalls.ticks() - begin >= kDeadlineMs)
            return false;
        moveClock(stepMs);
        // Bounded: a step that came too early for the call is followed by another.
        recorder().waitFor(kind, code, have + 1, kQuietMs);
    }
    return true;
}

tMpegCore *makeEngine(uint32_t backend, uint32_t *result, tMpegObjectCallback object)
{
    const tMpegCoreParams params{backend, onEvent, onDone, object, onStatus, 7};
    uint32_t code = 1;
    tMpegCore *engine = MpegCoreCreate(&params, &code);
    if (result)
        *result = code;
    return engine;
}

IdleWaitsPass::IdleWaitsPass(const tMpegCore *engine)
{
    g_idleQueue = engine ? engine->commands : nullptr;
}

IdleWaitsPass::~IdleWaitsPass()
{
    g_idleQueue = nullptr;
}

void destroyEngine(tMpegCore *engine)
{
    const IdleWaitsPass idle(engine);
    EXPECT_EQ(MpegCoreDestroy(engine), 0u);
}

std::vector<uint8_t> params()
{
    std::vector<uint8_t> block(MPEG_PARAMS_SIZE, 0);
    block[MPEG_PARAM_EVENTS] = 1;
    return block;
}

} // namespace EngineFixture
