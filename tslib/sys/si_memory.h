// SI memory layer: the heap wrappers of the section collector, the table and descriptor code and
// the DVB field helpers. What this set allocates is freed by this set (SiFree), never by Sys.
#pragma once

#include <cstdint>

void *SiAlloc(uint32_t size);
// Null at once when count or size is 0; else a zero-filled block of count x size bytes.
void *SiCalloc(uint32_t count, uint32_t size);
// Heap semantics: a null pointer allocates; on failure null, and the old block stays valid.
void *SiRealloc(void *pointer, uint32_t size);
// Freeing null is harmless.
void SiFree(void *pointer);
void SiMemSet(void *pointer, int value, uint32_t count);
void SiMemCopy(void *destination, const void *source, uint32_t count);
// Library start and end hooks; empty.
void SiAttach(void);
void SiDetach(void);
