// Fuzz target: arbitrary bytes as one descriptor loop, split, rendered and released.
#include "descriptors/descriptor.h"
#include "sys/si_memory.h"
#include "tables/sitable.h"

#include "fuzz_main.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

OSTREL_FUZZ_NO_SEEDS()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The loop in a block of exactly its size; loops are at most 16 bits long.
    const uint16_t length = static_cast<uint16_t>(size > 0xFFFF ? 0xFFFF : size);
    uint8_t *loop = static_cast<uint8_t *>(SiAlloc(length));
    if (!loop)
        return 0;
    if (length)
        std::memcpy(loop, data, length);
    uint16_t count = 0;
    tDescRecord *records = DescSplitLoop(loop, length, &count);
    tTextLines text = {0, nullptr, nullptr};
    DescRenderLoop(records, count, text.lines, text.levels, text.count, 0);
    SiReleaseLines(text.lines, text.levels, text.count);
    DescFreeRecords(records, count);
    SiFree(records);
    SiFree(loop);
    return 0;
}
