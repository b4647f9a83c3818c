// OS layer of the transport-stream library: heap wrappers, sleep and ticks, the UTC clock,
// semaphores, threads, a bounded blocking FIFO (tSysQueue) and a bisection search with an
// insertion hint. It is the only place that touches the platform; the engine and the continuity
// checker reach the operating system through nothing else. Its one state is the call table, through
// which a test steers the calls it must (failures, held threads, the clock); every program runs on
// the platform's table. It is not the heap set of the SI and descriptor code (si_memory.h): what Sys
// allocates, Sys frees.
#pragma once

#include <cstdint>

// ---- Memory -------------------------------------------------------------------------------------

void *SysAlloc(uint32_t size);
// Null at once when count or size is 0; else a zero-filled block of count x size bytes.
void *SysCalloc(uint32_t count, uint32_t size);
// Heap semantics: a null pointer allocates; on failure null, and the old block stays valid.
void *SysRealloc(void *pointer, uint32_t size);
// Internal to the layer (the queue's destroy); the library frees through SysFreeIfSet.
void SysFree(void *pointer);
void SysFreeIfSet(void *pointer);
// Fills count bytes with the value narrowed to a byte.
void SysMemSet(void *pointer, int value, uint32_t count);
void SysMemCopy(void *destination, const void *source, uint32_t count);
// Library start and end hooks; empty.
void SysAttach(void);
void SysDetach(void);

// ---- Time ---------------------------------------------------------------------------------------

void SysSleep(uint32_t ms);
// Milliseconds of a monotonic clock that starts at system start; wraps after 2^32 ms, so time
// windows are differences taken in unsigned 32-bit arithmetic.
uint32_t SysTicks(void);
// Current UTC time in whole seconds since 1970-01-01 00:00:00, truncated to 32 bits; 0 when the
// system time cannot be read or converted.
uint32_t SysTimeUnix(void);
// The conversion behind SysTimeUnix for one UTC calendar time (years 1601-30827, month 1-12):
// seconds since 1601 minus the 11644473600 s up to 1970, low 32 bits; 0 for an invalid time.
uint32_t SysTimeUnixFrom(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute,
                         uint32_t second);

// ---- Semaphores ---------------------------------------------------------------------------------

struct tSysSemaphore;

// Time-out that waits without limit; a time-out of 0 only tries.
constexpr uint32_t SYS_WAIT_INFINITE = 0xFFFFFFFFu;

// A free count-one semaphore (count 1, maximum 1); null when the platform refuses.
tSysSemaphore *SysSemCreate(void);
// A counting semaphore with the given count and maximum; null when maximum is 0 or the count
// exceeds it.
tSysSemaphore *SysSemCreateCounting(uint32_t initialCount, uint32_t maximumCount);
// 1 when the semaphore was taken within the time-out, 0 on time-out or failure.
uint32_t SysSemWait(tSysSemaphore *semaphore, uint32_t timeoutMs);
// Raises the count by one: nonzero on success; 0 and no change when the count is at its maximum.
uint32_t SysSemPost(tSysSemaphore *semaphore);
// Nonzero on success. No thread may still wait on the semaphore.
uint32_t SysSemClose(tSysSemaphore *semaphore);

// ---- Threads ------------------------------------------------------------------------------------

struct tSysThread;

typedef uint32_t (*tSysThreadRoutine)(void *context);

// Indexes into the priority table; only these three are valid.
enum
{
    SYS_PRIORITY_BELOW_NORMAL = 0,
    SYS_PRIORITY_NORMAL = 1,
    SYS_PRIORITY_ABOVE_NORMAL = 2,
};

// Starts routine(context) at once on a new thread with at least stackSize bytes of stack and the
// priority of the given index. The name is kept for the caller's records only. Null when the
// thread cannot be started, the routine is null or the priority index is not 0-2.
tSysThread *SysThreadCreate(uint32_t stackSize, uint32_t priorityIndex, const char *name,
                            tSysThreadRoutine routine, void *context);
// Releases the handle without stopping the thread: 0 on success, -1 on failure.
int32_t SysThreadClose(tSysThread *thread);
// The calling thread: equal to the handle SysThreadCreate returned for it, and on any other thread
// unequal to every such handle (never null). For comparison only; it is not to be closed.
tSysThread *SysThreadSelf(void);

// ---- Bounded queue ------------------------------------------------------------------------------

struct tSysCriticalSection;

// A bounded FIFO of fixed-size elements copied in and out by value. Any number of producers and
// consumers may use it at once. It owns its ring and synchronisation objects, not what an element
// points to.
struct tSysQueue
{
    tSysSemaphore *freeSlots;  // one unit per empty slot
    tSysSemaphore *usedSlots;  // one unit per queued element
    tSysCriticalSection *lock; // guards the ring, the indexes and queued
    uint8_t *ring;             // capacity x elementSize bytes
    uint32_t writeIndex;
    uint32_t readIndex;
    uint32_t capacity;
    uint32_t elementSize;
    uint32_t queued; // elements in the ring, so that a full ring tells itself from an empty one
};

// Null when capacity or element size is 0 or any part cannot be had (nothing is left allocated).
tSysQueue *SysQueueCreate(uint32_t capacity, uint32_t elementSize);
// 0 when the element was copied in; -1 for a null queue or when no slot frees within the time-out.
int32_t SysQueuePut(tSysQueue *queue, const void *element, uint32_t timeoutMs);
// 0 when an element was copied out; -1 for a null queue or when none comes within the time-out.
int32_t SysQueueGet(tSysQueue *queue, void *destination, uint32_t timeoutMs);
// Elements queued, 0 to capacity; 0 for a null queue.
uint32_t SysQueueCount(tSysQueue *queue);
// Drops what is still queued without looking at it: 0, or -1 for a null queue.
int32_t SysQueueDestroy(tSysQueue *queue);

// ---- Search -------------------------------------------------------------------------------------

// Positive when the key sorts after the element at index, 0 when equal, negative when before.
typedef int32_t (*tSysCompare)(const void *collection, int32_t index, const void *key);

// Bisection search over count ordered elements: the index of the first equal element, or -1. When
// hint is not null it receives where a missing key belongs: the last element that sorts before it
// (so it goes at hint + 1), or 0 when it sorts before every element, or count - 1 when after all.
int32_t SysSearch(const void *collection, int32_t count, const void *key, tSysCompare compare, int32_t *hint);

// ---- Call table ---------------------------------------------------------------------------------

// The Sys functions of these names call through the installed table; the others, and the layer's
// calls to itself inside one file, go to the platform directly. A test's table makes a call fail,
// holds a thread back at one, or runs the clock its own way (ticks, sleep, and the time-outs of the
// waits), and hands the rest to SysPlatformCalls.
struct tSysCalls
{
    void *(*calloc)(uint32_t count, uint32_t size);
    void *(*realloc)(void *pointer, uint32_t size);
    tSysQueue *(*queueCreate)(uint32_t capacity, uint32_t elementSize);
    int32_t (*queuePut)(tSysQueue *queue, const void *element, uint32_t timeoutMs);
    int32_t (*queueGet)(tSysQueue *queue, void *destination, uint32_t timeoutMs);
    tSysSemaphore *(*semCreate)(void);
    uint32_t (*semWait)(tSysSemaphore *semaphore, uint32_t timeoutMs);
    uint32_t (*semPost)(tSysSemaphore *semaphore);
    tSysThread *(*threadCreate)(uint32_t stackSize, uint32_t priorityIndex, const char *name,
                                tSysThreadRoutine routine, void *context);
    uint32_t (*ticks)(void);
    void (*sleep)(uint32_t ms);
};

// The platform's calls: the table in place until another is installed.
extern const tSysCalls SysPlatformCalls;

// Puts the table in place (null: the platform's) and returns the one it replaces. The table must
// stay valid while any thread may still call through it.
const tSysCalls *SysInstallCalls(const tSysCalls *calls);
