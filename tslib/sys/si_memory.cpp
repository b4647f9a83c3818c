/*
 * Passes heap and memory requests on to the C library, after settling zero sizes and, for the fill
 * and the copy, null pointers.
 */
#include "sys/si_memory.h"

#include <cstdlib>
#include <cstring>

void *SiAlloc(uint32_t size)
{
    return std::malloc(size ? size : 1);
}

void *SiCalloc(uint32_t count, uint32_t size)
{
    if (count == 0 || size == 0)
        return nullptr;
    return std::calloc(count, size);
}

void *SiRealloc(void *pointer, uint32_t size)
{
    // A realloc to 0 bytes may free the block and return null, which reads like a failure; 1 byte
    // avoids that.
    return std::realloc(pointer, size ? size : 1);
}

void SiFree(void *pointer)
{
    std::free(pointer);
}

void SiMemSet(void *pointer, int value, uint32_t count)
{
    if (pointer && count)
        std::memset(pointer, static_cast<unsigned char>(value), count);
}

void SiMemCopy(void *destination, const void *source, uint32_t count)
{
    if (destination && source && count)
        std::memmove(destination, source, count);
}

void SiAttach(void) {}

void SiDetach(void) {}
