// The section data path: the filter of the sections the link delivers, on the engine thread, and
// their merge into the PID tree on the section thread, with the section events and their handshake.
#include "engine/mpegcore_record.h"

#include "sys/si_memory.h"

#include <cstring>

namespace {

// Section bytes 1 (section_syntax_indicator), 5 (version) and 6 (section_number) are read.
constexpr uint16_t kSectionMinimum = 7;
// Kind, object id and two bytes before the section.
constexpr uint16_t kSectionPacketHeader = 8;
// Above this many queued commands, blocks of type 17 and 18 are dropped; sections of the other
// types still go to the queue.
constexpr uint32_t kEitOtherBacklog = 128;

// The number a section is stored under in its node. With the top bit of byte 1 set it is the
// section number in byte 6; without it the key is 0, so a node keeps one such section and each
// newcomer replaces the last.
uint16_t sectionKey(const uint8_t *section)
{
    return section[1] & 0x80 ? section[6] : 0;
}

// Negative when the key sorts before the entry, positive when after: key 5 against number 7 gives
// -2. Both sides are widened from 16 bits, so the difference cannot overflow.
int32_t compareSection(const void *collection, int32_t index, const void *key)
{
    const tMpegSection *sections = static_cast<const tMpegSection *>(collection);
    return static_cast<int32_t>(*static_cast<const uint16_t *>(key)) - sections[index].number;
}

// Index of the section, or a negative value when it is not stored; a non-null hint then tells
// MpegSectsMerge where the bisection ended. Call it with the tree lock held, because a merge can
// move the array.
int32_t findSection(const tMpegInfo *info, uint16_t key, int32_t *hint)
{
    return SysSearch(info->sections, info->sectionCount, &key, compareSection, hint);
}

bool reportsSections(tMpegCore *engine)
{
    return engine->eventsOn.load() && engine->state.load() == MPEG_STATE_RUNNING && engine->callbacks.event;
}

// A section event that waits for MpegCoreAckEvent, except once the engine is quitting.
void handshake(tMpegCore *engine, uint32_t code, void *record, int32_t result, uint16_t key)
{
    // The semaphore is taken before the event goes out, so the loop below ends on a post made
    // after this point and not on the count that was already there.
    SysSemWait(engine->eventHandshake, SYS_WAIT_INFINITE);
    uintptr_t number = key;
    MpegSendEvent(engine, code, 0, record, result, reinterpret_cast<void *>(number));
    // The wait is cut into short tries so that a quitting engine is noticed even if no
    // acknowledgement comes.
    while (SysSemWait(engine->eventHandshake, 100) != 1)
        if (engine->quitting.load())
            break;
    // Gives back the count taken above; without it the next handshake would block at its first
    // wait, which has no limit.
    SysSemPost(engine->eventHandshake);
}

} // namespace

// Runs on the engine thread and stores nothing itself. What passes the filter is posted without
// the two kind bytes, so the record starts with the object id and its section at offset 6, the
// layout MpegSectsMerge expects. A 200-byte packet is posted as 198 bytes, 192 of them section.
uint32_t MpegOnSectionData(tMpegCore *engine, const uint8_t *packet, uint16_t length)
{
    if (!packet || length < kSectionPacketHeader + kSectionMinimum)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    uint32_t objectId;
    std::memcpy(&objectId, packet + 2, 4);
    const uint8_t *section = packet + kSectionPacketHeader;
    uint32_t result = X_ERR_OK;
    tMpegInfo *info = MpegFindInfo(engine, &objectId, nullptr, &result);
    // An object the tree does not know yet: the tree is read again, then the object's additional
    // info, and the section is posted unfiltered, as there was no node to compare it with.
    if (!info) {
        result = MpegOpReadTree(engine, 1);
        if (result == X_ERR_OK)
            result = MpegOpReadAddInfo(engine, objectId);
        if (result != X_ERR_OK)
            return result;
        return MpegCorePost(engine->sections, MPEG_CMD_SECTION_DATA, packet + 2,
                            static_cast<uint16_t>(length - 2));
    }
    result = MpegOpReadAddInfo(engine, objectId);
    if (result != X_ERR_OK)
        return result;
    if (info->type == 17 || info->type == 18) {
        // Dropping under load is reported as success, so the caller does not take it for a
        // failure.
        if (SysQueueCount(engine->sections) > kEitOtherBacklog)
            return X_ERR_OK;
        // The section thread reallocates the node's sections under the lock.
        if (!MpegTreeLock(engine))
            return X_ERR_INTFSEMAFORE;
        const int32_t stored = findSection(info, sectionKey(section), nullptr);
        // The size test comes first because a merge that ran out of memory can leave an entry with
        // size 0 and no bytes. Equality of the whole of byte 5 counts as a repeat; the rest of the
        // section is not compared.
        const bool repeated = stored >= 0 && info->sections[stored].size >= kSectionMinimum &&
                              info->sections[stored].bytes[5] == section[5];
        MpegTreeUnlock(engine);
        if (repeated)
            return X_ERR_OK;
    }
    return MpegCorePost(engine->sections, MPEG_CMD_SECTION_DATA, packet + 2,
                        static_cast<uint16_t>(length - 2));
}

// Works in two locked passes: the first only finds out whether a section is about to be replaced,
// the second does the merge. Both handshakes run between or after the passes with the lock
// released, since holding it would stall every other user of the tree until the event is
// acknowledged.
uint32_t MpegSectsMerge(tMpegCore *engine, const uint8_t *record, uint16_t size)
{
    if (!engine || !record)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    if (size < 6 + kSectionMinimum)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    uint32_t objectId;
    std::memcpy(&objectId, record, 4);
    const uint8_t *section = record + 6;
    const uint16_t length = static_cast<uint16_t>(size - 6);
    const uint16_t key = sectionKey(section);
    void *recordPointer = const_cast<uint8_t *>(record);

    if (!MpegTreeLock(engine))
        return X_ERR_INTFSEMAFORE;
    tMpegInfo *info = MpegFindInfo(engine, &objectId, nullptr, nullptr);
    const bool stored = info && findSection(info, key, nullptr) >= 0;
    MpegTreeUnlock(engine);
    if (stored && reportsSections(engine))
        handshake(engine, MPEG_EVENT_SECTION_REPLACING, recordPointer, 0, key);

    if (!MpegTreeLock(engine))
        return X_ERR_INTFSEMAFORE;
    uint32_t result = X_ERR_OK;
    // Looked up afresh: the tree may have changed while the lock was free, so the pointer from the
    // first pass cannot be reused.
    info = MpegFindInfo(engine, &objectId, nullptr, nullptr);
    if (!info) {
        result = X_ERR_INVALID_OID;
    } else {
        int32_t hint = -1;
        int32_t index = findSection(info, key, &hint);
        if (index < 0) {
            void *grown = SiRealloc(info->sections, (info->sectionCount + 1u) * sizeof(tMpegSection));
            if (!grown) {
                result = X_ERR_MEMORY_ALLOC;
            } else {
                info->sections = static_cast<tMpegSection *>(grown);
                // The hint names the entry just below the key, except that 0 also stands for a key
                // below the first entry. With numbers 4 and 9, key 6 goes to index 1, while key 1
                // gives hint 0 too and is put at index 0 by the test below.
                index = hint + 1;
                if (info->sectionCount == 0 || (hint == 0 && info->sections[0].number > key))
                    index = 0;
                std::memmove(info->sections + index + 1, info->sections + index,
                             (info->sectionCount - index) * sizeof(tMpegSection));
                info->sections[index] = {key, 0, nullptr};
                // Counted before its bytes exist. If the allocation below fails, the entry stays
                // with size 0 and a later section with this key fills it.
                ++info->sectionCount;
            }
        }
        if (result == X_ERR_OK) {
            tMpegSection &entry = info->sections[index];
            // The size is the length of the stored section, not of the buffer: a shorter section
            // reuses the buffer. If growing fails, the previous section stays whole with its old
            // size.
            if (length > entry.size || !entry.bytes) {
                void *bytes = SiRealloc(entry.bytes, length);
                if (!bytes)
                    result = X_ERR_MEMORY_ALLOC;
                else
                    entry.bytes = static_cast<uint8_t *>(bytes);
            }
            if (result == X_ERR_OK) {
                std::memcpy(entry.bytes, section, length);
                entry.size = length;
            }
        }
    }
    MpegTreeUnlock(engine);
    // Sent for a failed merge as well, with the result in the event.
    if (reportsSections(engine))
        handshake(engine, MPEG_EVENT_SECTION_MERGED, recordPointer, static_cast<int32_t>(result), key);
    return result;
}
