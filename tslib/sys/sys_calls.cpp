// The Sys call table: the platform's table, the installed one, and the Sys functions that call
// through it.

#include "sys/sys.h"
#include "sys/sys_platform.h"

#include <atomic>

// Positional, in the member order of tSysCalls. No two members share a type, so swapped entries do
// not compile.
const tSysCalls SysPlatformCalls = {
    SysPlatformCalloc,       SysPlatformRealloc,   SysPlatformQueueCreate, SysPlatformQueuePut,
    SysPlatformQueueGet,     SysPlatformSemCreate, SysPlatformSemWait,     SysPlatformSemPost,
    SysPlatformThreadCreate, SysPlatformTicks,     SysPlatformSleep,
};

namespace {

// Atomic since threads a test left behind may still call while the next test installs its table.
std::atomic<const tSysCalls *> g_calls{&SysPlatformCalls};

// Loads the pointer afresh on each use, so a thread follows a new table from its next Sys call on.
// It is never null, as SysInstallCalls stores the platform's table instead.
const tSysCalls &calls()
{
    return *g_calls.load(std::memory_order_acquire);
}

} // namespace

const tSysCalls *SysInstallCalls(const tSysCalls *table)
{
    // One exchange stores the new table and yields the old, so no other installation slips in
    // between; its release half lets the acquire load in calls() see the table's contents.
    return g_calls.exchange(table ? table : &SysPlatformCalls, std::memory_order_acq_rel);
}

void *SysCalloc(uint32_t count, uint32_t size)
{
    // The platform's queue creation takes its ring through here, so a failing calloc entry makes
    // that fail too.
    return calls().calloc(count, size);
}

void *SysRealloc(void *pointer, uint32_t size)
{
    return calls().realloc(pointer, size);
}

tSysQueue *SysQueueCreate(uint32_t capacity, uint32_t elementSize)
{
    return calls().queueCreate(capacity, elementSize);
}

int32_t SysQueuePut(tSysQueue *queue, const void *element, uint32_t timeoutMs)
{
    return calls().queuePut(queue, element, timeoutMs);
}

int32_t SysQueueGet(tSysQueue *queue, void *destination, uint32_t timeoutMs)
{
    return calls().queueGet(queue, destination, timeoutMs);
}

tSysSemaphore *SysSemCreate(void)
{
    return calls().semCreate();
}

uint32_t SysSemWait(tSysSemaphore *semaphore, uint32_t timeoutMs)
{
    // The platform queue's own waits bypass this; a table that steers them must replace queuePut
    // and queueGet.
    return calls().semWait(semaphore, timeoutMs);
}

uint32_t SysSemPost(tSysSemaphore *semaphore)
{
    return calls().semPost(semaphore);
}

tSysThread *SysThreadCreate(uint32_t stackSize, uint32_t priorityIndex, const char *name,
                            tSysThreadRoutine routine, void *context)
{
    return calls().threadCreate(stackSize, priorityIndex, name, routine, context);
}

uint32_t SysTicks(void)
{
    return calls().ticks();
}

void SysSleep(uint32_t ms)
{
    calls().sleep(ms);
}
