// Platform layer for the library's threads, semaphores, critical sections, sleep, tick count and
// system time, on the C++ standard library and POSIX.
//
// Semaphores are a count with a maximum under a mutex and a condition variable. Threads are
// detached POSIX threads whose handle record is shared by the thread and the handle's owner, so
// SysThreadSelf stays unique for as long as the thread runs, even after its handle was closed.
// Priorities become per-thread nice values around the main thread's: below normal one step nicer,
// above normal one step less nice, which Linux grants only with the right privilege (the attempt's
// result is ignored, as on the original platform).

#include "sys/sys.h"
#include "sys/sys_platform.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <new>
#include <thread>

#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// ---- Time ---------------------------------------------------------------------------------------

void SysPlatformSleep(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint32_t SysPlatformTicks(void)
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    const uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

namespace {

bool isLeapYear(uint32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days from 1601-01-01 to the given date of the proleptic Gregorian calendar.
uint64_t daysSince1601(uint32_t year, uint32_t month, uint32_t day)
{
    static const uint32_t daysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const uint64_t years = year - 1601u;
    uint64_t days = years * 365u + years / 4u - years / 100u + years / 400u;
    days += daysBeforeMonth[month - 1];
    if (month > 2 && isLeapYear(year))
        ++days;
    return days + day - 1u;
}

} // namespace

uint32_t SysTimeUnixFrom(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute,
                         uint32_t second)
{
    static const uint32_t daysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 ||
        second > 59)
        return 0;
    const uint32_t monthDays = daysInMonth[month - 1] + (month == 2 && isLeapYear(year) ? 1u : 0u);
    if (day > monthDays)
        return 0;
    const uint64_t since1601 =
        daysSince1601(year, month, day) * 86400u + hour * 3600u + minute * 60u + second;
    return static_cast<uint32_t>(since1601 - 11644473600ull);
}

uint32_t SysTimeUnix(void)
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return 0;
    const time_t seconds = now.tv_sec;
    tm utc{};
    if (!gmtime_r(&seconds, &utc))
        return 0;
    return SysTimeUnixFrom(static_cast<uint32_t>(utc.tm_year + 1900), static_cast<uint32_t>(utc.tm_mon + 1),
                           static_cast<uint32_t>(utc.tm_mday), static_cast<uint32_t>(utc.tm_hour),
                           static_cast<uint32_t>(utc.tm_min),
                           // A leap second reads as the last ordinary one.
                           static_cast<uint32_t>(utc.tm_sec > 59 ? 59 : utc.tm_sec));
}

// ---- Semaphores ---------------------------------------------------------------------------------

struct tSysSemaphore
{
    std::mutex mutex;
    std::condition_variable available;
    uint32_t count = 0;
    uint32_t maximum = 0;
};

tSysSemaphore *SysSemCreateCounting(uint32_t initialCount, uint32_t maximumCount)
{
    if (maximumCount == 0 || initialCount > maximumCount)
        return nullptr;
    tSysSemaphore *semaphore = new (std::nothrow) tSysSemaphore;
    if (!semaphore)
        return nullptr;
    semaphore->count = initialCount;
    semaphore->maximum = maximumCount;
    return semaphore;
}

tSysSemaphore *SysPlatformSemCreate(void)
{
    return SysSemCreateCounting(1, 1);
}

uint32_t SysPlatformSemWait(tSysSemaphore *semaphore, uint32_t timeoutMs)
{
    if (!semaphore)
        return 0;
    std::unique_lock<std::mutex> hold(semaphore->mutex);
    const auto ready = [semaphore] { return semaphore->count > 0; };
    if (timeoutMs == SYS_WAIT_INFINITE) {
        semaphore->available.wait(hold, ready);
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        if (!semaphore->available.wait_until(hold, deadline, ready))
            return 0;
    }
    --semaphore->count;
    return 1;
}

uint32_t SysPlatformSemPost(tSysSemaphore *semaphore)
{
    if (!semaphore)
        return 0;
    // Notified under the lock: a waiter that takes the count may close the semaphore at once, so
    // the poster must not touch it after unlocking.
    std::lock_guard<std::mutex> hold(semaphore->mutex);
    if (semaphore->count >= semaphore->maximum)
        return 0;
    ++semaphore->count;
    semaphore->available.notify_one();
    return 1;
}

uint32_t SysSemClose(tSysSemaphore *semaphore)
{
    if (!semaphore)
        return 0;
    delete semaphore;
    return 1;
}

// ---- Threads ------------------------------------------------------------------------------------

struct tSysThread
{
    // Two owners while the thread runs: the thread itself and the handle's holder.
    std::atomic<int> references{2};
    tSysThreadRoutine routine = nullptr;
    void *context = nullptr;
    uint32_t priorityIndex = SYS_PRIORITY_NORMAL;
    bool foreign = false; // the stand-in that SysThreadSelf gives on threads not started here
};

namespace {

thread_local tSysThread *t_currentThread = nullptr;

void releaseThread(tSysThread *thread)
{
    if (thread->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete thread;
}

// The nice value a thread of the given priority index gets: the main thread's stands for normal.
void applyPriority(uint32_t priorityIndex)
{
    static const int niceStep[3] = {+1, 0, -1};
    errno = 0;
    const int normal = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (normal == -1 && errno != 0)
        return;
    const int wanted = normal + niceStep[priorityIndex];
    const id_t self = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, self);
    if (current == -1 && errno != 0)
        return;
    if (current != wanted)
        (void)setpriority(PRIO_PROCESS, self, wanted);
}

void *threadEntry(void *argument)
{
    tSysThread *thread = static_cast<tSysThread *>(argument);
    t_currentThread = thread;
    applyPriority(thread->priorityIndex);
    (void)thread->routine(thread->context);
    t_currentThread = nullptr;
    releaseThread(thread);
    return nullptr;
}

// glibc refuses stacks below its minimum; the library's smallest requests are below it, and
// sanitizer builds need far more than uninstrumented code.
size_t stackSizeFor(uint32_t requested)
{
    const size_t floor = 256u * 1024u;
    size_t size = requested;
    const long platformMinimum = sysconf(_SC_THREAD_STACK_MIN);
    if (platformMinimum > 0 && size < static_cast<size_t>(platformMinimum))
        size = static_cast<size_t>(platformMinimum);
    if (size < static_cast<size_t>(PTHREAD_STACK_MIN))
        size = static_cast<size_t>(PTHREAD_STACK_MIN);
    if (size < floor)
        size = floor;
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0) {
        const size_t pageSize = static_cast<size_t>(page);
        size = (size + pageSize - 1) / pageSize * pageSize;
    }
    return size;
}

} // namespace

tSysThread *SysPlatformThreadCreate(uint32_t stackSize, uint32_t priorityIndex, const char *name,
                                    tSysThreadRoutine routine, void *context)
{
    (void)name;
    if (!routine || priorityIndex > SYS_PRIORITY_ABOVE_NORMAL)
        return nullptr;
    tSysThread *thread = new (std::nothrow) tSysThread;
    if (!thread)
        return nullptr;
    thread->routine = routine;
    thread->context = context;
    thread->priorityIndex = priorityIndex;

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        delete thread;
        return nullptr;
    }
    bool started = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
                   pthread_attr_setstacksize(&attributes, stackSizeFor(stackSize)) == 0;
    pthread_t id;
    if (started)
        started = pthread_create(&id, &attributes, threadEntry, thread) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        delete thread;
        return nullptr;
    }
    return thread;
}

int32_t SysThreadClose(tSysThread *thread)
{
    if (!thread || thread->foreign)
        return -1;
    releaseThread(thread);
    return 0;
}

tSysThread *SysThreadSelf(void)
{
    if (t_currentThread)
        return t_currentThread;
    thread_local tSysThread standIn;
    standIn.foreign = true;
    return &standIn;
}

// ---- Bounded queue ------------------------------------------------------------------------------

struct tSysCriticalSection
{
    std::mutex mutex;
};

tSysQueue *SysPlatformQueueCreate(uint32_t capacity, uint32_t elementSize)
{
    if (capacity == 0 || elementSize == 0)
        return nullptr;
    tSysQueue *queue = static_cast<tSysQueue *>(SysAlloc(sizeof(tSysQueue)));
    if (!queue)
        return nullptr;
    SysMemSet(queue, 0, sizeof(tSysQueue));
    queue->capacity = capacity;
    queue->elementSize = elementSize;
    // Through the call table, as every allocation of the library is.
    queue->ring = static_cast<uint8_t *>(SysCalloc(capacity, elementSize));
    queue->freeSlots = SysSemCreateCounting(capacity, capacity);
    queue->usedSlots = SysSemCreateCounting(0, capacity);
    queue->lock = new (std::nothrow) tSysCriticalSection;
    if (!queue->ring || !queue->freeSlots || !queue->usedSlots || !queue->lock) {
        SysQueueDestroy(queue);
        return nullptr;
    }
    return queue;
}

int32_t SysPlatformQueuePut(tSysQueue *queue, const void *element, uint32_t timeoutMs)
{
    if (!queue || !element)
        return -1;
    if (SysPlatformSemWait(queue->freeSlots, timeoutMs) != 1)
        return -1;
    {
        std::lock_guard<std::mutex> hold(queue->lock->mutex);
        std::memcpy(queue->ring + static_cast<size_t>(queue->writeIndex) * queue->elementSize, element,
                    queue->elementSize);
        queue->writeIndex = (queue->writeIndex + 1) % queue->capacity;
        ++queue->queued;
    }
    SysPlatformSemPost(queue->usedSlots);
    return 0;
}

int32_t SysPlatformQueueGet(tSysQueue *queue, void *destination, uint32_t timeoutMs)
{
    if (!queue || !destination)
        return -1;
    if (SysPlatformSemWait(queue->usedSlots, timeoutMs) != 1)
        return -1;
    {
        std::lock_guard<std::mutex> hold(queue->lock->mutex);
        std::memcpy(destination, queue->ring + static_cast<size_t>(queue->readIndex) * queue->elementSize,
                    queue->elementSize);
        queue->readIndex = (queue->readIndex + 1) % queue->capacity;
        --queue->queued;
    }
    SysPlatformSemPost(queue->freeSlots);
    return 0;
}

uint32_t SysQueueCount(tSysQueue *queue)
{
    if (!queue)
        return 0;
    std::lock_guard<std::mutex> hold(queue->lock->mutex);
    return queue->queued;
}

int32_t SysQueueDestroy(tSysQueue *queue)
{
    if (!queue)
        return -1;
    SysFreeIfSet(queue->ring);
    delete queue->lock;
    SysSemClose(queue->usedSlots);
    SysSemClose(queue->freeSlots);
    SysFree(queue);
    return 0;
}
