// Error statistics: the class-to-slot mapping of the record, id-list counting, reset and copies.
#include "engine/mpegcore_record.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr uint32_t kNoClass = 0xFF;
constexpr uint32_t kLastCountedClass = 53;

// The classes whose counter is followed by an id list (36 shares 35's).
constexpr uint8_t kListedClasses[MPEG_ERROR_LISTS] = {6,  7,  8,  9,  13, 15, 16, 17, 18, 19,
                                                      20, 22, 24, 25, 26, 27, 28, 29, 34, 35,
                                                      37, 41, 42, 43, 44, 45, 46, 47, 48};

bool hasList(uint32_t errorClass)
{
    return std::find(std::begin(kListedClasses), std::end(kListedClasses), errorClass) !=
           std::end(kListedClasses);
}

// The class whose counter is at each index; the last two words belong to none.
uint32_t classOfCounter(uint32_t counter)
{
    if (counter == 0)
        return 0;
    if (counter <= 34)
        return counter + 1; // 2-35 (35 standing for 35 and 36)
    if (counter <= 51)
        return counter + 2; // 37-53
    return kNoClass;
}

} // namespace

int32_t MpegErrorCounterOf(uint32_t errorClass)
{
    switch (errorClass) {
    case 75:
        errorClass = 3;
        break;
    case 76:
        errorClass = 38;
        break;
    case 77:
        errorClass = 31;
        break;
    case 78:
        errorClass = 51;
        break;
    default:
        break;
    }
    if (errorClass == 0)
        return 0;
    if (errorClass == 1 || errorClass > kLastCountedClass)
        return -1;
    if (errorClass <= 35)
        return static_cast<int32_t>(errorClass) - 1;
    if (errorClass == 36)
        return 34;
    return static_cast<int32_t>(errorClass) - 2;
}

int32_t MpegErrorListAfterCounter(uint32_t counter)
{
    if (counter >= MPEG_ERROR_COUNTERS || !hasList(classOfCounter(counter)))
        return -1;
    int32_t list = 0;
    for (uint32_t before = 0; before < counter; ++before)
        list += hasList(classOfCounter(before));
    return list;
}

int32_t MpegErrorListOf(uint32_t errorClass)
{
    const int32_t counter = MpegErrorCounterOf(errorClass);
    return counter < 0 ? -1 : MpegErrorListAfterCounter(static_cast<uint32_t>(counter));
}

uint32_t MpegErrorListAdd(tMpegErrorList *list, uint32_t id)
{
    if (!list)
        return 0;
    for (uint32_t i = 0; i < list->count; ++i)
        if (list->entries[i].id == id) {
            ++list->entries[i].count;
            return 1;
        }
    if (list->count == list->capacity) {
        const uint32_t capacity = list->capacity + MPEG_ERROR_LIST_GROWTH;
        void *grown = SysRealloc(list->entries, capacity * sizeof(tMpegErrorListEntry));
        if (!grown)
            return 0;
        list->entries = static_cast<tMpegErrorListEntry *>(grown);
        list->capacity = capacity;
    }
    list->entries[list->count++] = {id, 1};
    return 1;
}

void MpegErrorStatsReset(tMpegErrorStats *stats)
{
    if (!stats)
        return;
    for (tMpegErrorList &list : stats->lists)
        SysFreeIfSet(list.entries);
    std::memset(stats, 0, sizeof *stats);
}

uint32_t MpegErrorStatsCopy(tMpegErrorStats *destination, const tMpegErrorStats *source)
{
    if (!destination || !source)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    std::memcpy(destination->counters, source->counters, sizeof destination->counters);
    for (tMpegErrorList &list : destination->lists)
        list = {};
    for (uint32_t i = 0; i < MPEG_ERROR_LISTS; ++i) {
        const tMpegErrorList &from = source->lists[i];
        if (from.count == 0)
            continue;
        const uint32_t bytes = from.count * sizeof(tMpegErrorListEntry);
        void *entries = SysCalloc(from.count, sizeof(tMpegErrorListEntry));
        if (!entries)
            return X_ERR_MEMORY_ALLOC;
        std::memcpy(entries, from.entries, bytes);
        destination->lists[i] = {from.count, from.count, static_cast<tMpegErrorListEntry *>(entries)};
    }
    return X_ERR_OK;
}

uint32_t MpegCoreCopyErrorStats(tMpegCore *engine, tMpegErrorStats *destination)
{
    if (!MpegCoreIsLive(engine))
        return X_ERR_INVALID_HANDLER;
    if (!destination)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    if (!MpegTreeLock(engine))
        return X_ERR_INTFSEMAFORE;
    const uint32_t result = MpegErrorStatsCopy(destination, &engine->errorStats);
    MpegTreeUnlock(engine);
    return result;
}

void MpegCoreFreeErrorStats(tMpegErrorStats *copy)
{
    if (!copy)
        return;
    for (tMpegErrorList &list : copy->lists) {
        SysFreeIfSet(list.entries);
        list = {};
    }
}
