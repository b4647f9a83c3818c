// The platform's implementations behind the Sys call table (sys.h), for the OS layer's own files:
// sys_calls.cpp puts them in the platform's table, and a Sys function that uses another of the same
// file calls it here, past any installed table. It is not an interface for the rest of the library,
// which calls the Sys functions.
#pragma once

#include "sys/sys.h"

void *SysPlatformCalloc(uint32_t count, uint32_t size);
void *SysPlatformRealloc(void *pointer, uint32_t size);
tSysQueue *SysPlatformQueueCreate(uint32_t capacity, uint32_t elementSize);
int32_t SysPlatformQueuePut(tSysQueue *queue, const void *element, uint32_t timeoutMs);
int32_t SysPlatformQueueGet(tSysQueue *queue, void *destination, uint32_t timeoutMs);
tSysSemaphore *SysPlatformSemCreate(void);
uint32_t SysPlatformSemWait(tSysSemaphore *semaphore, uint32_t timeoutMs);
uint32_t SysPlatformSemPost(tSysSemaphore *semaphore);
tSysThread *SysPlatformThreadCreate(uint32_t stackSize, uint32_t priorityIndex, const char *name,
                                    tSysThreadRoutine routine, void *context);
uint32_t SysPlatformTicks(void);
void SysPlatformSleep(uint32_t ms);
