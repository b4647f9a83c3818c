// Error statistics: the class-to-slot mapping of the record, id-list counting, reset and copies.
#include "engine/mpegcore_record.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Not among the listed classes, so the two spare words at the end of the record are found to have
// no list.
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
    // No counter belongs to class 1, and class 36 shares that of 35, so the offset between index
    // and class grows from 0 to 1 and then 2: index 34 is class 35, index 35 is class 37 and index
    // 51 is class 53.
    if (counter == 0)
        return 0;
    if (counter <= 34)
        return counter + 1; // 2-35 (35 standing for 35 and 36)
    if (counter <= 51)
        return counter + 2; // 37-53
    return kNoClass;
}

// The record's slots by index, in the record's order.
constexpr uint32_t tMpegErrorStats::*kCounters[MPEG_ERROR_COUNTERS] = {
    &tMpegErrorStats::class0, &tMpegErrorStats::class2, &tMpegErrorStats::class3,
    &tMpegErrorStats::class4, &tMpegErrorStats::class5, &tMpegErrorStats::class6,
    &tMpegErrorStats::class7, &tMpegErrorStats::class8, &tMpegErrorStats::class9,
    &tMpegErrorStats::class10, &tMpegErrorStats::class11, &tMpegErrorStats::class12,
    &tMpegErrorStats::class13, &tMpegErrorStats::class14, &tMpegErrorStats::class15,
    &tMpegErrorStats::class16, &tMpegErrorStats::class17, &tMpegErrorStats::class18,
    &tMpegErrorStats::class19, &tMpegErrorStats::class20, &tMpegErrorStats::class21,
    &tMpegErrorStats::class22, &tMpegErrorStats::class23, &tMpegErrorStats::class24,
    &tMpegErrorStats::class25, &tMpegErrorStats::class26, &tMpegErrorStats::class27,
    &tMpegErrorStats::class28, &tMpegErrorStats::class29, &tMpegErrorStats::class30,
    &tMpegErrorStats::class31, &tMpegErrorStats::class32, &tMpegErrorStats::class33,
    &tMpegErrorStats::class34, &tMpegErrorStats::class35And36, &tMpegErrorStats::class37,
    &tMpegErrorStats::class38, &tMpegErrorStats::class39, &tMpegErrorStats::class40,
    &tMpegErrorStats::class41, &tMpegErrorStats::class42, &tMpegErrorStats::class43,
    &tMpegErrorStats::class44, &tMpegErrorStats::class45, &tMpegErrorStats::class46,
    &tMpegErrorStats::class47, &tMpegErrorStats::class48, &tMpegErrorStats::class49,
    &tMpegErrorStats::class50, &tMpegErrorStats::class51, &tMpegErrorStats::class52,
    &tMpegErrorStats::class53, &tMpegErrorStats::spare1, &tMpegErrorStats::spare2,
};
// Must stay in the order of kListedClasses: MpegErrorListAfterCounter returns a position found by
// counting listed classes, and that position is used as the index here.
constexpr tMpegErrorList tMpegErrorStats::*kLists[MPEG_ERROR_LISTS] = {
    &tMpegErrorStats::ids6, &tMpegErrorStats::ids7, &tMpegErrorStats::ids8, &tMpegErrorStats::ids9,
    &tMpegErrorStats::ids13, &tMpegErrorStats::ids15, &tMpegErrorStats::ids16, &tMpegErrorStats::ids17,
    &tMpegErrorStats::ids18, &tMpegErrorStats::ids19, &tMpegErrorStats::ids20, &tMpegErrorStats::ids22,
    &tMpegErrorStats::ids24, &tMpegErrorStats::ids25, &tMpegErrorStats::ids26, &tMpegErrorStats::ids27,
    &tMpegErrorStats::ids28, &tMpegErrorStats::ids29, &tMpegErrorStats::ids34,
    &tMpegErrorStats::ids35And36, &tMpegErrorStats::ids37, &tMpegErrorStats::ids41,
    &tMpegErrorStats::ids42, &tMpegErrorStats::ids43, &tMpegErrorStats::ids44, &tMpegErrorStats::ids45,
    &tMpegErrorStats::ids46, &tMpegErrorStats::ids47, &tMpegErrorStats::ids48,
};

} // namespace

// The index is not checked and must be below MPEG_ERROR_COUNTERS. The result refers to the slot
// itself, which is how statsFromWords fills the record.
uint32_t &MpegErrorCounter(tMpegErrorStats &stats, uint32_t counter)
{
    return stats.*kCounters[counter];
}

uint32_t MpegErrorCounter(const tMpegErrorStats &stats, uint32_t counter)
{
    return stats.*kCounters[counter];
}

// Also unchecked: the -1 that the lookups below return for "no list" has to be caught before it is
// cast to an index.
tMpegErrorList &MpegErrorList(tMpegErrorStats &stats, uint32_t list)
{
    return stats.*kLists[list];
}

const tMpegErrorList &MpegErrorList(const tMpegErrorStats &stats, uint32_t list)
{
    return stats.*kLists[list];
}

// The inverse of classOfCounter, or -1 for a class without a counter. Class 37 gives index 35, and
// 35 and 36 both give 34.
int32_t MpegErrorCounterOf(uint32_t errorClass)
{
    // Four higher classes count under a lower one: 75 becomes 3 and ends at index 2, 76 becomes 38
    // and ends at 36. They are mapped before the range check, which would reject them.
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

// The list's index is the number of listed counters before this one. Counter 8, class 9, has
// classes 6, 7 and 8 ahead of it and so gives 3, which is ids9 in kLists.
int32_t MpegErrorListAfterCounter(uint32_t counter)
{
    if (counter >= MPEG_ERROR_COUNTERS || !hasList(classOfCounter(counter)))
        return -1;
    int32_t list = 0;
    for (uint32_t before = 0; before < counter; ++before)
        list += hasList(classOfCounter(before));
    return list;
}

// Goes through the counter, so shared and mapped classes find the right list without rules of
// their own: 36 gets the list of 35.
int32_t MpegErrorListOf(uint32_t errorClass)
{
    const int32_t counter = MpegErrorCounterOf(errorClass);
    return counter < 0 ? -1 : MpegErrorListAfterCounter(static_cast<uint32_t>(counter));
}

// Counts an id, adding it with count 1 if it is new. Returns 1 when the id was recorded and 0 for
// a null list or when memory ran out.
uint32_t MpegErrorListAdd(tMpegErrorList *list, uint32_t id)
{
    if (!list)
        return 0;
    tMpegErrorListEntry *entries = list->entries;
    for (uint32_t i = 0; i < list->count; ++i)
        if (entries[i].id == id) {
            ++entries[i].count;
            return 1;
        }
    // An empty list has capacity 0, so its first id comes through here. Pointer and capacity are
    // changed only after the allocation succeeded, so on failure the ids counted so far remain.
    if (list->count == list->capacity) {
        const uint32_t capacity = list->capacity + MPEG_ERROR_LIST_GROWTH;
        void *grown = SysRealloc(entries, capacity * sizeof(tMpegErrorListEntry));
        if (!grown)
            return 0;
        entries = static_cast<tMpegErrorListEntry *>(grown);
        list->entries = entries;
        list->capacity = capacity;
    }
    entries[list->count++] = {id, 1};
    return 1;
}

// Every list pointer must be null or owned by this record, so a record that was never initialised
// must not be passed. Clearing afterwards makes a second reset find nothing to free.
void MpegErrorStatsReset(tMpegErrorStats *stats)
{
    if (!stats)
        return;
    for (uint32_t i = 0; i < MPEG_ERROR_LISTS; ++i)
        SysFreeIfSet(MpegErrorList(*stats, i).entries);
    std::memset(stats, 0, sizeof *stats);
}

// Overwrites the destination without freeing, so lists it already owns have to be released
// beforehand. After X_ERR_MEMORY_ALLOC it holds all counters and the lists copied so far, and can
// still be released in the usual way.
uint32_t MpegErrorStatsCopy(tMpegErrorStats *destination, const tMpegErrorStats *source)
{
    if (!destination || !source)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    // Counters and lists in one copy, then the lists emptied and given arrays of their own.
    std::memcpy(destination, source, sizeof *destination);
    // All lists are emptied before the first allocation. Otherwise a failure halfway would leave
    // pointers to the source's arrays in the copy, and freeing both records would free them twice.
    for (uint32_t i = 0; i < MPEG_ERROR_LISTS; ++i)
        MpegErrorList(*destination, i) = {};
    for (uint32_t i = 0; i < MPEG_ERROR_LISTS; ++i) {
        const tMpegErrorList &from = MpegErrorList(*source, i);
        if (from.count == 0)
            continue;
        const uint32_t bytes = from.count * sizeof(tMpegErrorListEntry);
        void *entries = SysCalloc(from.count, sizeof(tMpegErrorListEntry));
        if (!entries)
            return X_ERR_MEMORY_ALLOC;
        std::memcpy(entries, from.entries, bytes);
        tMpegErrorList &to = MpegErrorList(*destination, i);
        to.count = from.count;
        // The copy's array has no spare room, whatever the source's capacity was, so the next new
        // id makes it grow.
        to.capacity = from.count;
        to.entries = static_cast<tMpegErrorListEntry *>(entries);
    }
    return X_ERR_OK;
}

// Holds the tree lock over the whole copy, so that counters and lists belong together and no list
// is moved while it is read. The caller owns the result and releases it with
// MpegCoreFreeErrorStats.
uint32_t MpegCoreCopyErrorStats(tMpegCore *engine, tMpegErrorStats *destination)
{
    const tMpegUse use(engine);
    if (!use)
        return X_ERR_INVALID_HANDLER;
    if (!destination)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    if (!MpegTreeLock(engine))
        return X_ERR_INTFSEMAFORE;
    const uint32_t result = MpegErrorStatsCopy(destination, &engine->errorStats);
    MpegTreeUnlock(engine);
    return result;
}

// Releases the lists of a copy but leaves its counters readable, whereas MpegErrorStatsReset
// clears both. The emptied lists make a repeated call harmless.
void MpegCoreFreeErrorStats(tMpegErrorStats *copy)
{
    if (!copy)
        return;
    for (uint32_t i = 0; i < MPEG_ERROR_LISTS; ++i) {
        tMpegErrorList &list = MpegErrorList(*copy, i);
        SysFreeIfSet(list.entries);
        list = {};
    }
}
