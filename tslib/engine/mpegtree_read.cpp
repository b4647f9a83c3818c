// The PID tree's wire form (query 0), the merge of a new tree into the engine's, and the tree read
// with its deferral to the end of the 3000 ms window after a start (the delay thread
// "mpeg-delay").
#include "engine/mpegtree.h"

#include "engine/mpegcore_record.h"
#include "engine/mpegcpu.h"

#include <cstring>
#include <vector>

namespace {

// An id holds sub-items 0-510 (511 means none), so a larger count would alias ids.
constexpr uint16_t kMaxSubItems = MPEG_SUBITEM_NONE;

// Takes the next four wire bytes and advances the position; when fewer remain, neither the
// position nor the output changes. At position 6 of 10 the read succeeds and moves to 10, and the
// next one fails.
bool take4(const uint8_t *wire, uint16_t length, uint16_t *position, uint8_t *out)
{
    // The sum is made in 32 bits so that a position near 65535 cannot wrap and pass the test.
    if (static_cast<uint32_t>(*position) + 4 > length)
        return false;
    std::memcpy(out, wire + *position, 4);
    *position = static_cast<uint16_t>(*position + 4);
    return true;
}

// Typed information blocks for the sub-items of one object.
uint32_t makeSubItems(tMpegPidRec &record, uint16_t object, uint16_t from, uint16_t to)
{
    tMpegObject &entry = record.objects[object];
    // An empty range succeeds without allocating, so an object with no sub-items keeps a null
    // array.
    if (to <= from)
        return X_ERR_OK;
    // Existing nodes keep their contents but may move, which invalidates pointers to them held
    // from before.
    void *grown = SysRealloc(entry.subItems, static_cast<uint32_t>(to) * sizeof(tMpegInfo));
    if (!grown)
        return X_ERR_MEMORY_ALLOC;
    entry.subItems = static_cast<tMpegInfo *>(grown);
    // The added part of a reallocated block is not cleared, and release would follow whatever
    // stood in its pointers.
    std::memset(entry.subItems + from, 0, static_cast<size_t>(to - from) * sizeof(tMpegInfo));
    for (uint16_t i = from; i < to; ++i) {
        // Classification reads the object's word, so the caller must have stored it already.
        const uint32_t typed = MpegClassifyRecord(record, object, i, &entry.subItems[i].type);
        if (typed != X_ERR_OK)
            return typed;
    }
    return X_ERR_OK;
}

// Keeps the objects below from and zeroes the new ones. A zeroed object has a sub-item count of 0
// and no array, so it can be released even if the wire data ends before it is filled.
uint32_t growObjects(tMpegPidRec &record, uint16_t from, uint16_t to)
{
    if (to <= from)
        return X_ERR_OK;
    void *grown = SysRealloc(record.objects, static_cast<uint32_t>(to) * sizeof(tMpegObject));
    if (!grown)
        return X_ERR_MEMORY_ALLOC;
    record.objects = static_cast<tMpegObject *>(grown);
    std::memset(record.objects + from, 0, static_cast<size_t>(to - from) * sizeof(tMpegObject));
    return X_ERR_OK;
}

// Creates the PID node on first use and otherwise only retypes it, keeping what it already holds.
// It must run after the objects are set, since a table record's type depends on them.
uint32_t typePidNode(tMpegPidRec &record)
{
    if (!record.info) {
        record.info = static_cast<tMpegInfo *>(SysCalloc(1, sizeof(tMpegInfo)));
        if (!record.info)
            return X_ERR_MEMORY_ALLOC;
    }
    return MpegClassifyRecord(record, MPEG_OBJECT_PID_NODE, MPEG_SUBITEM_NONE, &record.info->type);
}

// Keeps the tree in ascending PID order, with a new record placed after others of its PID.
uint16_t insertionPosition(const tMpegTree &tree, uint16_t pid)
{
    uint16_t position = 0;
    while (position < tree.count && MpegRecPid(tree.records[position]) <= pid)
        ++position;
    if (position > 0) {
        const tMpegPidRec &before = tree.records[position - 1];
        // An id record stays last among the records of its PID. With 0x100, a stream on 0x200 and
        // an id record on 0x200, a new record for 0x200 first gets position 3 and is then put at
        // 2.
        if (MpegRecPid(before) == pid && MpegRecKind(before) == MPEG_KIND_IDS_INFO && pid != MPEG_PID_NULL)
            --position;
    }
    return position;
}

// Updates a matched record from its wire form; changed is set when nodes were added or retyped.
uint32_t updateRecord(tMpegPidRec &record, const uint8_t *wire, uint16_t length, uint16_t *position,
                      bool *changed)
{
    uint8_t word[4];
    if (!take4(wire, length, position, word))
        return X_ERR_INVALID_TREE_LENGTH;
    // A temporary record holding just the words, so that the usual accessors can read the incoming
    // PID, kind and count.
    tMpegPidRec incoming{};
    std::memcpy(incoming.word, word, 4);
    if (MpegRecPid(incoming) != MpegRecPid(record))
        return X_ERR_TREE_CHANGE_PID;
    const uint8_t kind = MpegRecKind(incoming);
    if (kind != MpegRecKind(record)) {
        // A record may settle its kind once, from unclassified; nodes of any other kind are
        // already typed by it.
        if (MpegRecKind(record) != MPEG_KIND_UNCLASSIFIED)
            return X_ERR_TREE_CHANGE_PID_TYPE;
        // Replaces the top three bits and keeps the PID's high bits: 0xE1 with new kind 0 becomes
        // 0x01. Clearing the last two bytes makes the old object count 0, so every incoming object
        // is treated as new.
        record.word[1] = static_cast<uint8_t>((record.word[1] & 0x1F) | kind << 5);
        record.word[2] = record.word[3] = 0;
        *changed = true;
    }
    const uint16_t oldCount = MpegRecObjectCount(record);
    const uint16_t newCount = MpegRecObjectCount(incoming);
    if (kind == MPEG_KIND_TABLES || kind == MPEG_KIND_IDS || kind == MPEG_KIND_IDS_INFO) {
        // A shorter object list is not an error: the record keeps what it has. The position still
        // moves past the four bytes of each listed object, or the next record would be read from
        // the wrong place.
        if (newCount < oldCount) {
            *position = static_cast<uint16_t>(*position + 4u * newCount);
            if (*position > length)
                return X_ERR_INVALID_TREE_LENGTH;
            return X_ERR_OK;
        }
        uint32_t result = growObjects(record, oldCount, newCount);
        if (result != X_ERR_OK)
            return result;
        // The new count is stored only once the array has room for it, since release and lookup
        // trust the count in this word.
        record.word[2] = word[2];
        record.word[3] = word[3];
        for (uint16_t i = 0; i < newCount; ++i) {
            uint8_t objectWord[4];
            if (!take4(wire, length, position, objectWord))
                return X_ERR_INVALID_TREE_LENGTH;
            tMpegObject &object = record.objects[i];
            const bool known = i < oldCount;
            if (kind == MPEG_KIND_TABLES) {
                const uint16_t subs = static_cast<uint16_t>((objectWord[2] | objectWord[3] << 8) & 0x3FF);
                if (subs > kMaxSubItems)
                    return X_ERR_INVALID_TREE_LENGTH;
                const uint16_t had = known ? MpegObjectSubCount(object) : 0;
                // The first byte decided the type of the existing sections, so it may not change
                // under them.
                if (known && objectWord[0] != object.word[0])
                    return X_TSERR_TREE_OBJ_CHNG_TYPE;
                // Sections may be added but not withdrawn, because ids already handed out could
                // name them.
                if (known && subs < had)
                    return X_TSERR_TREE_OBJ_NUM_LOWER;
                std::memcpy(object.word, objectWord, 4);
                // Only the added sections are built. Going from 2 to 5 creates sub-items 2 to 4
                // and leaves 0 and 1 with their data. A new object counts as a change even with no
                // sections.
                if (subs > had || !known) {
                    result = makeSubItems(record, i, had, subs);
                    if (result != X_ERR_OK)
                        return result;
                    *changed = true;
                }
            } else {
                // For id records the first two bytes must stay the same; the other two may differ
                // and are simply taken over.
                if (known && std::memcmp(objectWord, object.word, 2) != 0)
                    return X_TSERR_TREE_PRG_CHANGE;
                std::memcpy(object.word, objectWord, 4);
                if (!known) {
                    *changed = true;
                    // Same condition as in MpegRecSubCount: only object 0 of a non-null PID has a
                    // node, and it is made when that object first appears.
                    if (kind == MPEG_KIND_IDS_INFO && i == 0 && MpegRecPid(record) != MPEG_PID_NULL) {
                        result = makeSubItems(record, 0, 0, 1);
                        if (result != X_ERR_OK)
                            return result;
                    }
                }
            }
        }
    } else if (kind >= MPEG_KIND_STREAM1 && kind <= MPEG_KIND_STREAM3) {
        record.word[2] = word[2];
        record.word[3] = word[3];
        uint8_t objectWord[4];
        if (!take4(wire, length, position, objectWord))
            return X_ERR_INVALID_TREE_LENGTH;
        if (record.objects && record.objects[0].subItems) {
            // Only the low 13 bits are compared, so 0x2100 and 0x4100 agree; a difference in the
            // top three bits is accepted and stored below.
            if ((objectWord[0] | (objectWord[1] & 0x1F) << 8) !=
                (record.objects[0].word[0] | (record.objects[0].word[1] & 0x1F) << 8))
                return X_TSERR_TREE_PRG_CHANGE;
        } else {
            // Handles both a record without an object and one whose object exists but lacks its
            // node; in the second case the range is empty and nothing is allocated.
            uint32_t result = growObjects(record, 0, record.objects ? 0 : 1);
            if (result == X_ERR_OK)
                result = makeSubItems(record, 0, 0, 1);
            if (result != X_ERR_OK)
                return result;
            *changed = true;
        }
        std::memcpy(record.objects[0].word, objectWord, 4);
    }
    // Added objects can alter the PID node's type, so it is worked out again, but only after a
    // change.
    if (*changed)
        return typePidNode(record);
    return X_ERR_OK;
}

uint32_t delayThread(void *context)
{
    tMpegCore *engine = static_cast<tMpegCore *>(context);
    // Unsigned subtraction gives the right elapsed time even when the tick counter has wrapped.
    // After 1200 ms, 1800 remain; once the window has passed the wait is 0.
    const uint32_t since = SysTicks() - engine->startTick;
    const uint32_t left = since >= MPEG_TREE_WINDOW_MS ? 0 : MPEG_TREE_WINDOW_MS - since;
    // Obtaining the semaphore means the wait was cancelled. It is given back so that it is free
    // again for the next delay. On a time-out it remains taken, and the post in MpegDelayCancel
    // restores it.
    if (SysSemWait(engine->delayCancel, left) == 1)
        SysSemPost(engine->delayCancel);
    else
        MpegCorePost(engine->commands, MPEG_CMD_READ_TREE, nullptr, 0);
    // The thread's last touch of the record.
    SysSemPost(engine->delayAlive);
    return 0;
}

} // namespace

uint32_t MpegTreeParseRecord(tMpegTree *tree, uint16_t index, const uint8_t *wire, uint16_t length,
                             uint16_t *position)
{
    tMpegPidRec &record = tree->records[index];
    // The slot is overwritten without releasing anything, so the caller must supply one whose
    // pointers are owned elsewhere or are stale.
    std::memset(&record, 0, sizeof record);
    if (!take4(wire, length, position, record.word))
        return X_ERR_INVALID_TREE_LENGTH;
    const uint8_t kind = MpegRecKind(record);
    const uint16_t objects = MpegRecObjectCount(record);
    uint32_t result = growObjects(record, 0, objects);
    for (uint16_t i = 0; result == X_ERR_OK && i < objects; ++i) {
        if (!take4(wire, length, position, record.objects[i].word)) {
            result = X_ERR_INVALID_TREE_LENGTH;
            break;
        }
        if (kind == MPEG_KIND_TABLES && MpegObjectSubCount(record.objects[i]) > kMaxSubItems)
            result = X_ERR_INVALID_TREE_LENGTH;
    }
    // A second pass, because the sub-item counts and types are taken from the object words read in
    // the first one.
    for (uint16_t i = 0; result == X_ERR_OK && i < objects; ++i)
        result = makeSubItems(record, i, 0, MpegRecSubCount(record, i));
    if (result == X_ERR_OK)
        result = typePidNode(record);
    if (result != X_ERR_OK) {
        // Sub-item counts may not match what was made: free by what exists.
        if (record.objects)
            for (uint16_t i = 0; i < objects; ++i)
                if (record.objects[i].subItems) {
                    const uint16_t made = MpegRecSubCount(record, i);
                    for (uint16_t s = 0; s < made; ++s)
                        MpegInfoFree(&record.objects[i].subItems[s]);
                    SysFreeIfSet(record.objects[i].subItems);
                }
        SysFreeIfSet(record.objects);
        SysFreeIfSet(record.info);
        // A failed record leaves an empty slot and an unchanged tree count, which is what lets the
        // merge close the gap again.
        std::memset(&record, 0, sizeof record);
        return result;
    }
    // The only place where the count goes up, so it covers just the records that were fully built.
    ++tree->count;
    return X_ERR_OK;
}

// Works in two passes over the same bytes. The first builds a separate tree and checks it against
// the present one, so most malformed input is refused before the engine's tree is touched. The
// second applies the records one by one under the lock; those applied before a later failure stay.
uint32_t MpegTreeMerge(tMpegCore *engine, const uint8_t *wire, uint16_t length)
{
    if (!engine)
        return X_ERR_INVALID_HANDLER;
    uint32_t result = X_ERR_OK;
    tMpegTree incoming{};
    tMpegTree &tree = engine->tree;
    const bool wasEmpty = tree.count == 0;
    // Events are sent once the lock is released, so that callbacks may read the tree.
    std::vector<std::pair<uint32_t, uint16_t>> events;
    if (!wire) {
        result = X_ERR_INVALID_INPUT_PARAMETERS;
    } else if (length < 2) {
        result = X_ERR_INVALID_TREE_LENGTH;
    } else {
        // The count is nine bits wide, so bytes 0x03 and 0x02 give 0x203 masked to 3. A tree may
        // grow or stay equal but not lose records.
        const uint16_t count = static_cast<uint16_t>((wire[0] | wire[1] << 8) & 0x1FF);
        if (count < tree.count)
            result = X_TSERR_INVALID_TREE_PID_NUM;
        if (result == X_ERR_OK && count) {
            incoming.records = static_cast<tMpegPidRec *>(SysCalloc(count, sizeof(tMpegPidRec)));
            if (!incoming.records)
                result = X_ERR_MEMORY_ALLOC;
        }
        uint16_t position = 2;
        for (uint16_t i = 0; result == X_ERR_OK && i < count; ++i)
            result = MpegTreeParseRecord(&incoming, i, wire, length, &position);
        if (result == X_ERR_OK && incoming.count != count)
            result = X_TSERR_INVALID_TREE_PID_NUM;
        // An equal or larger count could still hide a missing record, so each existing one has to
        // find a partner in the new tree.
        for (uint16_t i = 0; result == X_ERR_OK && i < tree.count; ++i)
            if (MpegMatchPid(&incoming, &tree.records[i]) < 0)
                result = X_TSERR_INVALID_TREE_PID_LOSS;
        // The array is enlarged once to the final count, so the insertions below only shift
        // records. The lock is needed because the array may move while another thread reads it.
        if (result == X_ERR_OK && count > tree.count) {
            if (!MpegTreeLock(engine)) {
                result = X_ERR_INTFSEMAFORE;
            } else {
                void *grown = SysRealloc(tree.records, static_cast<uint32_t>(count) * sizeof(tMpegPidRec));
                if (grown)
                    tree.records = static_cast<tMpegPidRec *>(grown);
                else
                    result = X_ERR_MEMORY_ALLOC;
                MpegTreeUnlock(engine);
            }
        }
        // Back to just after the count word, since the second pass builds its own nodes from the
        // wire instead of taking them from the checking tree.
        position = 2;
        for (uint16_t i = 0; result == X_ERR_OK && i < incoming.count; ++i) {
            const int16_t match = MpegMatchPid(&tree, &incoming.records[i]);
            if (!MpegTreeLock(engine)) {
                result = X_ERR_INTFSEMAFORE;
                break;
            }
            if (match < 0) {
                const uint16_t at = insertionPosition(tree, MpegRecPid(incoming.records[i]));
                // Opens a slot by moving the later records up by one. The slot still holds old
                // bytes, but the pointers in them now belong to the moved copy, and
                // MpegTreeParseRecord clears them unreleased.
                std::memmove(tree.records + at + 1, tree.records + at,
                             static_cast<size_t>(tree.count - at) * sizeof(tMpegPidRec));
                result = MpegTreeParseRecord(&tree, at, wire, length, &position);
                // On failure the count was not raised, so the same number of records is moved back
                // and the tree is as it was.
                if (result != X_ERR_OK)
                    std::memmove(tree.records + at, tree.records + at + 1,
                                 static_cast<size_t>(tree.count - at) * sizeof(tMpegPidRec));
                MpegTreeUnlock(engine);
                if (result == X_ERR_OK)
                    events.push_back({MPEG_EVENT_PID_ADDED, at});
            } else {
                bool changed = false;
                result = updateRecord(tree.records[match], wire, length, &position, &changed);
                MpegTreeUnlock(engine);
                if (result == X_ERR_OK && changed)
                    events.push_back({MPEG_EVENT_PID_CHANGED, static_cast<uint16_t>(match)});
            }
            // Sent after each record instead of at the end, because the stored index is right only
            // until the next insertion shifts the array.
            if (engine->eventsOn.load())
                for (const auto &event : events) {
                    uint32_t id = MpegObjectId(MpegRecPid(tree.records[event.second]), 0,
                                               MPEG_OBJECT_PID_NODE, MPEG_SUBITEM_NONE);
                    MpegSendEvent(engine, event.first, event.second, &id, 0, nullptr);
                }
            events.clear();
        }
    }
    // Reported once, when the tree goes from empty to holding records. This also happens when a
    // later record failed, and the result is passed along to show it.
    if (wasEmpty && tree.count)
        MpegSendEvent(engine, MPEG_EVENT_FIRST_TREE, 0, nullptr, static_cast<int32_t>(result), nullptr);
    // The checking tree owns all its nodes separately, so releasing it leaves the engine's tree
    // alone.
    MpegTreeReset(&incoming);
    engine->lastTreeRead = static_cast<int32_t>(result);
    return result;
}

// Does nothing when no delay thread was started. Otherwise it returns only after that thread has
// finished with the engine record, whether it was still waiting or had already timed out.
void MpegDelayCancel(tMpegCore *engine)
{
    if (!engine->delayThread)
        return;
    SysSemPost(engine->delayCancel);
    SysSemWait(engine->delayAlive, SYS_WAIT_INFINITE);
    // Puts the semaphore back to its free state; the next delayed read takes it again, and without
    // this post would block there.
    SysSemPost(engine->delayAlive);
    SysThreadClose(engine->delayThread);
    engine->delayThread = nullptr;
}

uint32_t MpegOpReadTree(tMpegCore *engine, uint16_t forced)
{
    // The unsigned difference also holds across a tick wrap. A forced read ignores the window.
    if (!forced && SysTicks() - engine->startTick < MPEG_TREE_WINDOW_MS) {
        // One delay thread serves the whole window; further requests during it only receive the
        // waiting code.
        if (!engine->delayThread) {
            // Both held for the delay thread from before it starts.
            SysSemWait(engine->delayCancel, SYS_WAIT_INFINITE);
            SysSemWait(engine->delayAlive, SYS_WAIT_INFINITE);
            engine->delayThread =
                SysThreadCreate(10240, SYS_PRIORITY_NORMAL, "mpeg-delay", delayThread, engine);
            if (!engine->delayThread) {
                // With no thread to give them back, both semaphores are released here, or the next
                // attempt would wait without end.
                SysSemPost(engine->delayAlive);
                SysSemPost(engine->delayCancel);
                return X_ERR_RUNTHREAD;
            }
        }
        // Tells the caller that the read is postponed; lastTreeRead keeps its earlier value.
        return X_ERR_WAIT_READTREE;
    }
    // The read goes ahead now; a waiting delay thread ends without posting, and is waited for, since
    // it still touches the record.
    MpegDelayCancel(engine);
    uint8_t *payload = nullptr;
    uint16_t size = 0;
    // The merge records its own result in lastTreeRead, so only a failed query has to be stored
    // here.
    uint32_t result = MpegLinkQuery(engine, MPEGCPU_QUERY_TREE, 0, &payload, &size);
    if (result == X_ERR_OK)
        result = MpegTreeMerge(engine, payload, size);
    else
        engine->lastTreeRead = static_cast<int32_t>(result);
    // The merge copies what it needs out of the payload, so no node refers to it when it is freed.
    SysFreeIfSet(payload);
    return result;
}
