#include "engine_fixture.h"

#include "engine/mpegcore_record.h"

// The wrapped Sys functions (by their mangled names, which the linker sees): the real ones unless
// a test armed a failure.
extern "C" {
void *__real__Z9SysCallocjj(uint32_t count, uint32_t size);
void *__real__Z10SysReallocPvj(void *pointer, uint32_t size);
tSysQueue *__real__Z14SysQueueCreatejj(uint32_t capacity, uint32_t elementSize);
tSysThread *__real__Z15SysThreadCreatejjPKcPFjPvES1_(uint32_t stackSize, uint32_t priorityIndex,
                                                     const char *name, tSysThreadRoutine routine,
                                                     void *context);
tSysSemaphore *__real__Z12SysSemCreatev(void);
uint32_t __real__Z10SysSemPostP13tSysSemaphore(tSysSemaphore *semaphore);
int32_t __real__Z11SysQueueGetP9tSysQueuePvj(tSysQueue *queue, void *destination, uint32_t timeoutMs);
int32_t __real__Z11SysQueuePutP9tSysQueuePKvj(tSysQueue *queue, const void *element, uint32_t timeoutMs);
uint32_t __real__Z10SysSemWaitP13tSysSemaphorej(tSysSemaphore *semaphore, uint32_t timeoutMs);
}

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
    const uint32_t begin = SysTicks();
    while (g_running.load() != 0) {
        if (SysTicks() - begin >= deadlineMs)
            return false;
        SysSleep(1);
    }
    return true;
}

Recorder &recorder()
{
    static Recorder instance;
    return instance;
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

void destroyEngine(tMpegCore *engine)
{
    EXPECT_EQ(MpegCoreDestroy(engine), 0u);
}

std::vector<uint8_t> params()
{
    std::vector<uint8_t> block(MPEG_PARAMS_SIZE, 0);
    block[MPEG_PARAM_EVENTS] = 1;
    return block;
}

} // namespace EngineFixture

using namespace EngineFixture;

extern "C" {

void *__wrap__Z9SysCallocjj(uint32_t count, uint32_t size)
{
    return failNow(g_failCalloc) ? nullptr : __real__Z9SysCallocjj(count, size);
}

void *__wrap__Z10SysReallocPvj(void *pointer, uint32_t size)
{
    return failNow(g_failRealloc) ? nullptr : __real__Z10SysReallocPvj(pointer, size);
}

tSysQueue *__wrap__Z14SysQueueCreatejj(uint32_t capacity, uint32_t elementSize)
{
    return failNow(g_failQueue) ? nullptr : __real__Z14SysQueueCreatejj(capacity, elementSize);
}

tSysThread *__wrap__Z15SysThreadCreatejjPKcPFjPvES1_(uint32_t stackSize, uint32_t priorityIndex,
                                                     const char *name, tSysThreadRoutine routine,
                                                     void *context)
{
    if (failNow(g_failThread))
        return nullptr;
    g_running.fetch_add(1);
    tSysThread *thread = __real__Z15SysThreadCreatejjPKcPFjPvES1_(
        stackSize, priorityIndex, name, trackedRoutine, new tTrackedStart{routine, context});
    if (!thread)
        g_running.fetch_sub(1);
    return thread;
}

tSysSemaphore *__wrap__Z12SysSemCreatev(void)
{
    return failNow(g_failSemaphore) ? nullptr : __real__Z12SysSemCreatev();
}

uint32_t __wrap__Z10SysSemPostP13tSysSemaphore(tSysSemaphore *semaphore)
{
    // Claimed before the post: a waiter that the post frees and that posts the semaphore in turn
    // must not be the one held.
    tSysSemaphore *slow = semaphore;
    const bool held = semaphore && g_slowPost.semaphore.compare_exchange_strong(slow, nullptr);
    for (const std::atomic<tSysSemaphore *> &watched : g_watchedPosts.semaphores)
        if (semaphore && watched.load() == semaphore)
            ++g_watchedPosts.posts;
    const uint32_t posted = __real__Z10SysSemPostP13tSysSemaphore(semaphore);
    if (held)
        if (Gate *gate = g_slowPost.gate.exchange(nullptr))
            gate->wait();
    return posted;
}

int32_t __wrap__Z11SysQueueGetP9tSysQueuePvj(tSysQueue *queue, void *destination, uint32_t timeoutMs)
{
    holdAtStart(g_heldTake, queue);
    const int32_t got = __real__Z11SysQueueGetP9tSysQueuePvj(queue, destination, timeoutMs);
    tSysQueue *slow = queue;
    if (got == 0 && queue && g_slowGet.queue.compare_exchange_strong(slow, nullptr))
        if (Gate *gate = g_slowGet.gate.exchange(nullptr))
            gate->wait();
    return got;
}

int32_t __wrap__Z11SysQueuePutP9tSysQueuePKvj(tSysQueue *queue, const void *element, uint32_t timeoutMs)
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
    return __real__Z11SysQueuePutP9tSysQueuePKvj(queue, element, timeoutMs);
}

uint32_t __wrap__Z10SysSemWaitP13tSysSemaphorej(tSysSemaphore *semaphore, uint32_t timeoutMs)
{
    holdAtStart(g_heldWait, semaphore);
    return __real__Z10SysSemWaitP13tSysSemaphorej(semaphore, timeoutMs);
}

} // extern "C"
