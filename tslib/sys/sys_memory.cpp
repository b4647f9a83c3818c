/*
 * Implements the layer's heap and byte functions on the C library; only calloc and realloc are
 * reached through the call table, the others directly.
 */
#include "sys/sys.h"
#include "sys/sys_platform.h"

#include <cstdlib>
#include <cstring>

void *SysAlloc(uint32_t size)
{
    return std::malloc(size ? size : 1);
}

void *SysPlatformCalloc(uint32_t count, uint32_t size)
{
    if (count == 0 || size == 0)
        return nullptr;
    return std::calloc(count, size);
}

void *SysPlatformRealloc(void *pointer, uint32_t size)
{
    // For 0 bytes realloc may free the block and return null, but here null has to mean that the
    // old block is still valid.
    return std::realloc(pointer, size ? size : 1);
}

void SysFree(void *pointer)
{
    std::free(pointer);
}

void SysFreeIfSet(void *pointer)
{
    if (pointer)
        std::free(pointer);
}

void SysMemSet(void *pointer, int value, uint32_t count)
{
    if (pointer && count)
        std::memset(pointer, static_cast<unsigned char>(value), count);
}

void SysMemCopy(void *destination, const void *source, uint32_t count)
{
    if (destination && source && count)
        std::memmove(destination, source, count);
}

void SysAttach(void) {}

void SysDetach(void) {}
