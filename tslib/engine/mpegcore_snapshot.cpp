// Snapshots: everything an engine knows written through a caller's transfer function and read
// back. Every item is moved field by field, little-endian, in its stored size, so the stream does
// not depend on the host's struct layout.
#include "engine/mpegcore_record.h"

#include "sys/si_memory.h"

#include <cstring>

namespace {

// The failure of a read that moved a different number of bytes than asked without setting the
// error word.
constexpr uint32_t kShortRead = 4294967294u;
// Each of the 54 counters is one word and each of the 29 lists adds three: 54 + 87 = 141.
constexpr uint32_t kStatsWords = MPEG_ERROR_STATS_STORED_SIZE / 4;

// One direction of a snapshot: the transfer, the error word it shares with the engine, and the
// first failure, after which nothing more moves.
struct tStream
{
    uint32_t handle;
    tMpegTransferFunction transfer;
    // The transfer writes this word through a pointer, and a nonzero value after a call means
    // failure even if all bytes were moved. The readers preset it with an error code, so a
    // transfer has to set it to 0 on success.
    uint32_t error;
    // Holds the first error and is not cleared again, which lets callers chain moves with && and
    // look up the reason once at the end.
    uint32_t failure;
    // Selects the code for a wrong byte count: kShortRead when loading, X_ERR_SNAPSHOT_SAVE when
    // saving.
    bool reading;

    // The single place where bytes pass through the transfer function. The pointer is mutable
    // because the same call serves both directions, which is why the writers cast const away.
    bool move(uint8_t *bytes, uint32_t count)
    {
        if (failure)
            return false;
        // Nothing to move succeeds without calling the transfer, so a section without bytes may
        // pass a null pointer here with count 0.
        if (!count)
            return true;
        const uint32_t moved = transfer(handle, bytes, count, &error);
        if (error)
            failure = error;
        else if (moved != count)
            failure = reading ? kShortRead : uint32_t{X_ERR_SNAPSHOT_SAVE};
        return !failure;
    }
};

// Little-endian fields of any width up to 8 bytes.
bool put(tStream &stream, uint64_t value, uint32_t size)
{
    // The size must not exceed 8. Only the low bytes are kept: 0x1FF in two bytes goes out as FF
    // 01.
    uint8_t bytes[8];
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return stream.move(bytes, size);
}

// The inverse of put, with the same limit of 8 bytes. The target is written only after the whole
// field has arrived, so a failed read leaves it as it was.
bool get(tStream &stream, uint64_t *value, uint32_t size)
{
    uint8_t bytes[8] = {};
    if (!stream.move(bytes, size))
        return false;
    uint64_t result = 0;
    for (uint32_t i = 0; i < size; ++i)
        result |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    *value = result;
    return true;
}

// Reads a field in the width of its own type unless a size is given. The width must match the one
// the writer passed to put, as the stream carries no tags or lengths to recover by.
template <typename T>
bool getField(tStream &stream, T *field, uint32_t size = sizeof(T))
{
    uint64_t value = 0;
    if (!get(stream, &value, size))
        return false;
    *field = static_cast<T>(value);
    return true;
}

// Overload for fields wrapped as unaligned. The value is read into an ordinary local and stored
// through set(), and the default width is that of the wrapped type, not of the wrapper.
template <typename T>
bool getField(tStream &stream, tMpegUnaligned<T> *field, uint32_t size = sizeof(T))
{
    T value{};
    if (!getField(stream, &value, size))
        return false;
    field->set(value);
    return true;
}

// Moves all MPEG_NAME_UNITS units, whatever the text's length, so that names take a fixed space in
// the stream.
bool putText(tStream &stream, const char16_t *text)
{
    for (uint32_t i = 0; i < MPEG_NAME_UNITS; ++i)
        if (!put(stream, text[i], 2))
            return false;
    return true;
}

bool getText(tStream &stream, char16_t *text)
{
    for (uint32_t i = 0; i < MPEG_NAME_UNITS; ++i)
        if (!getField(stream, &text[i], 2))
            return false;
    return true;
}

// ---- Error statistics -------------------------------------------------------------------------------

// The order in which the lists' entries follow the record, by class (35 standing for 35 and 36).
const uint8_t kListStreamClasses[MPEG_ERROR_LISTS] = {6,  9,  7,  8,  29, 20, 16, 17, 19, 18,
                                                      15, 13, 22, 26, 25, 27, 28, 24, 45, 42,
                                                      43, 44, 46, 47, 48, 34, 41, 35, 37};

// The record as its 141 stored words, each list's triple {count, capacity, present} after its
// counter; present words are 1 or 0.
void statsToWords(const tMpegErrorStats &stats, uint32_t *words)
{
    // Runs over counters and triples together. Counters 0 to 4 have no list and fill words 0 to 4;
    // counter 5, class 6, takes word 5 and its triple words 6 to 8, so counter 6 lands in word 9.
    uint32_t at = 0;
    for (uint32_t c = 0; c < MPEG_ERROR_COUNTERS; ++c) {
        words[at++] = MpegErrorCounter(stats, c);
        const int32_t list = MpegErrorListAfterCounter(c);
        if (list >= 0) {
            const tMpegErrorList &entry = MpegErrorList(stats, static_cast<uint32_t>(list));
            words[at++] = entry.count;
            words[at++] = entry.capacity;
            // Only the fact that an array exists is stored; the pointer would mean nothing to the
            // engine that loads it.
            words[at++] = entry.entries.get() ? 1 : 0;
        }
    }
}

// The inverse, without entries: the present words come back apart.
void statsFromWords(const uint32_t *words, tMpegErrorStats &stats, bool *present)
{
    uint32_t at = 0;
    // Clears the entry pointers without freeing them, so the record passed in must not own any
    // arrays.
    std::memset(&stats, 0, sizeof stats);
    for (uint32_t c = 0; c < MPEG_ERROR_COUNTERS; ++c) {
        MpegErrorCounter(stats, c) = words[at++];
        const int32_t list = MpegErrorListAfterCounter(c);
        if (list >= 0) {
            tMpegErrorList &entry = MpegErrorList(stats, static_cast<uint32_t>(list));
            entry.count = words[at++];
            entry.capacity = words[at++];
            present[list] = words[at++] != 0;
        }
    }
}

// The statistics record and its lists' entries, the one place that knows their stored form.
bool writeStats(tStream &stream, const tMpegErrorStats &stats)
{
    // The fixed words go first and the entries after them, since the reader needs every count
    // before it can size the arrays.
    uint32_t words[kStatsWords];
    statsToWords(stats, words);
    for (uint32_t word : words)
        if (!put(stream, word, 4))
            return false;
    // The entries follow in the order of this table, which differs from the lists' order in the
    // record. Reader and writer both walk it, and a change to it makes stored snapshots
    // unreadable.
    for (uint8_t errorClass : kListStreamClasses) {
        const tMpegErrorList &list = MpegErrorList(stats, static_cast<uint32_t>(MpegErrorListOf(errorClass)));
        const tMpegErrorListEntry *entries = list.entries;
        // The reader skips a list under the same two conditions, taken from the present and count
        // words, so both sides agree on which lists have entries in the stream.
        if (!entries || !list.count)
            continue;
        for (uint32_t i = 0; i < list.count; ++i)
            if (!put(stream, entries[i].id, 4) || !put(stream, entries[i].count, 4))
                return false;
    }
    return true;
}

// May fail with some lists already filled. The record then still owns those arrays and the caller
// has to reset it, as load does.
uint32_t readStats(tStream &stream, tMpegErrorStats &stats)
{
    uint32_t words[kStatsWords];
    for (uint32_t &word : words)
        if (!getField(stream, &word))
            return stream.failure;
    bool present[MPEG_ERROR_LISTS] = {};
    statsFromWords(words, stats, present);
    for (uint8_t errorClass : kListStreamClasses) {
        const int32_t index = MpegErrorListOf(errorClass);
        tMpegErrorList &list = MpegErrorList(stats, static_cast<uint32_t>(index));
        if (!present[index] || !list.count) {
            // No entries to count with: an empty list.
            list.count = 0;
            list.capacity = 0;
            continue;
        }
        // An entry is two 4-byte fields, so this keeps the array's size in bytes within 32 bits:
        // the limit is 536870911 entries. MpegErrorStatsCopy computes the same product in 32 bits.
        if (list.count > UINT32_MAX / 8)
            return X_ERR_SNAPSHOT_LOAD;
        list.entries = static_cast<tMpegErrorListEntry *>(SysCalloc(list.count, sizeof(tMpegErrorListEntry)));
        if (!list.entries)
            return X_ERR_MEMORY_ALLOC;
        // Replaces the stored capacity by what was allocated here. With 3 entries stored at a
        // larger capacity, MpegErrorListAdd would otherwise write a fourth past the end of the
        // array; now it grows the array first.
        list.capacity = list.count;
        for (uint32_t i = 0; i < list.count; ++i)
            if (!getField(stream, &list.entries[i].id) || !getField(stream, &list.entries[i].count))
                return stream.failure;
    }
    return X_ERR_OK;
}

// ---- Information blocks -------------------------------------------------------------------------------

bool writeInfo(tStream &stream, const tMpegInfo &info)
{
    // The data length is not written: it follows from the type, so the reader can work it out from
    // the type field that comes first.
    const uint32_t length = MpegTypeDataSize(info.type);
    const bool data = info.data && length;
    if (!put(stream, info.type, 4) || !put(stream, data ? 1 : 0, 1))
        return false;
    if (data && !stream.move(info.data, length))
        return false;
    if (!put(stream, info.addInfoRead, 1) || !stream.move(const_cast<uint8_t *>(info.addInfo), 8) ||
        !put(stream, info.errorMark, 1) || !put(stream, info.sectionCount, 2))
        return false;
    // Each section is its number, its size and then its bytes. An entry that a failed merge left
    // empty has size 0 and takes just those four bytes.
    for (uint16_t i = 0; i < info.sectionCount; ++i) {
        const tMpegSection &section = info.sections[i];
        if (!put(stream, section.number, 2) || !put(stream, section.size, 2) ||
            !stream.move(section.bytes, section.bytes ? section.size : 0))
            return false;
    }
    return true;
}

// Expects a zeroed block and fills it in place. On failure it frees nothing: what was allocated
// hangs on the block and is released with the tree that holds it.
uint32_t readInfo(tStream &stream, tMpegInfo &info)
{
    // A transfer that leaves the error word untouched on the next read is taken as failed with
    // this code.
    stream.error = X_ERR_SNAPSHOT_SAVE;
    uint8_t dataPresent = 0;
    if (!getField(stream, &info.type) || !getField(stream, &dataPresent))
        return stream.failure;
    // The type table gives the data length; a type outside it is no block of ours.
    if (info.type >= MPEG_TYPE_COUNT)
        return X_ERR_SNAPSHOT_SAVE;
    const uint32_t length = MpegTypeDataSize(info.type);
    // The flag must be exactly 1 for data to be read, and the block keeps a null data pointer
    // otherwise.
    if (dataPresent == 1 && length) {
        info.data = static_cast<uint8_t *>(SysAlloc(length));
        if (!info.data)
            return X_ERR_MEMORY_ALLOC;
        if (!stream.move(info.data, length))
            return stream.failure;
    }
    if (!getField(stream, &info.addInfoRead) || !stream.move(info.addInfo, 8) ||
        !getField(stream, &info.errorMark) || !getField(stream, &info.sectionCount))
        return stream.failure;
    // The count is set aside and rebuilt entry by entry, so that at any failure sectionCount
    // covers just the entries that were begun.
    const uint16_t count = info.sectionCount;
    info.sectionCount = 0;
    if (!count)
        return X_ERR_OK;
    // The sections and their bytes come from the Si allocator, because MpegSectsMerge later
    // resizes both with SiRealloc. The type's data above comes from SysAlloc instead, and the two
    // must not be mixed.
    info.sections = static_cast<tMpegSection *>(SiCalloc(count, sizeof(tMpegSection)));
    if (!info.sections)
        return X_ERR_MEMORY_ALLOC;
    for (uint16_t i = 0; i < count; ++i) {
        tMpegSection &section = info.sections[i];
        if (!getField(stream, &section.number) || !getField(stream, &section.size))
            return stream.failure;
        // Counted as soon as its header is read, so that its bytes are released too if their
        // transfer breaks off. Until they are allocated the pointer is null from the zeroed array.
        ++info.sectionCount;
        // Sections are kept ordered by number and looked up by bisection.
        if (i > 0 && section.number <= info.sections[i - 1].number)
            return X_ERR_SNAPSHOT_SAVE;
        if (!section.size)
            continue;
        section.bytes = static_cast<uint8_t *>(SiAlloc(section.size));
        if (!section.bytes)
            return X_ERR_MEMORY_ALLOC;
        if (!stream.move(section.bytes, section.size))
            return stream.failure;
    }
    return X_ERR_OK;
}

// ---- The PID tree -------------------------------------------------------------------------------------

bool writeTree(tStream &stream, const tMpegTree &tree)
{
    if (!put(stream, tree.count & 0x1FF, 2))
        return false;
    // A record goes out depth first: its own word and information block, then each object's word
    // followed directly by that object's sub-items. The words come before what they describe
    // because the reader takes its counts from them.
    for (uint16_t r = 0; r < tree.count; ++r) {
        const tMpegPidRec &record = tree.records[r];
        if (!put(stream, record.info ? 1 : 0, 4) || !stream.move(const_cast<uint8_t *>(record.word), 4))
            return false;
        if (record.info && !writeInfo(stream, *record.info))
            return false;
        const uint16_t objects = record.objects ? MpegRecObjectCount(record) : 0;
        for (uint16_t i = 0; i < objects; ++i) {
            if (!stream.move(const_cast<uint8_t *>(record.objects[i].word), 4))
                return false;
            const uint16_t subs = record.objects[i].subItems ? MpegRecSubCount(record, i) : 0;
            for (uint16_t s = 0; s < subs; ++s)
                if (!writeInfo(stream, record.objects[i].subItems[s]))
                    return false;
        }
    }
    return true;
}

// Fills a zeroed record that the caller has already counted. Each allocation is attached to the
// record before the next read, so a failure at any depth leaves everything reachable for
// MpegTreeReset.
uint32_t readRecord(tStream &stream, tMpegPidRec &record)
{
    stream.error = X_ERR_SNAPSHOT_SAVE;
    uint32_t present = 0;
    if (!getField(stream, &present) || !stream.move(record.word, 4))
        return stream.failure;
    // Allocated even when the stream says there is no block; such a record ends up with a zeroed
    // one. Saved again, it is therefore written as present.
    record.info = static_cast<tMpegInfo *>(SysCalloc(1, sizeof(tMpegInfo)));
    if (!record.info)
        return X_ERR_MEMORY_ALLOC;
    if (present) {
        const uint32_t result = readInfo(stream, *record.info);
        if (result != X_ERR_OK)
            return result;
    }
    // The count is held in the record's word, read just above, and the same goes for the sub-items
    // and the object's word below.
    const uint16_t objects = MpegRecObjectCount(record);
    if (!objects)
        return X_ERR_OK;
    record.objects = static_cast<tMpegObject *>(SysCalloc(objects, sizeof(tMpegObject)));
    if (!record.objects)
        return X_ERR_MEMORY_ALLOC;
    for (uint16_t i = 0; i < objects; ++i) {
        tMpegObject &object = record.objects[i];
        if (!stream.move(object.word, 4))
            return stream.failure;
        const uint16_t subs = MpegRecSubCount(record, i);
        // As many sub-items as a tree answer may hold; the release frees by what was allocated.
        if (subs > MPEG_SUBITEM_NONE)
            return X_ERR_SNAPSHOT_SAVE;
        if (!subs)
            continue;
        object.subItems = static_cast<tMpegInfo *>(SysCalloc(subs, sizeof(tMpegInfo)));
        if (!object.subItems)
            return X_ERR_MEMORY_ALLOC;
        for (uint16_t s = 0; s < subs; ++s) {
            const uint32_t result = readInfo(stream, object.subItems[s]);
            if (result != X_ERR_OK)
                return result;
        }
    }
    return X_ERR_OK;
}

// ---- The other items ----------------------------------------------------------------------------------

bool writeRates(tStream &stream, const tMpegRates &rates)
{
    // The order and widths here are the format: readRates has to repeat them exactly, since a
    // difference of one byte would shift everything that follows.
    return put(stream, rates.milliseconds, 4) && put(stream, rates.zero, 4) &&
           putText(stream, rates.networkName) && put(stream, rates.total, 8) &&
           put(stream, rates.word272, 4) && stream.move(const_cast<uint8_t *>(rates.pidWord), 3) &&
           put(stream, rates.programCount, 1) && put(stream, rates.shareP2, 2) &&
           put(stream, rates.shareP3, 2) && put(stream, rates.shareP1, 2) &&
           put(stream, rates.errorsFirst, 8) && put(stream, rates.errorsSecond, 8) &&
           put(stream, rates.errorsThird, 8);
}

// Reads straight into the target, so a stream that breaks off leaves the earlier fields replaced
// and the later ones as they were.
bool readRates(tStream &stream, tMpegRates &rates)
{
    return getField(stream, &rates.milliseconds) && getField(stream, &rates.zero) &&
           getText(stream, rates.networkName) && getField(stream, &rates.total) &&
           getField(stream, &rates.word272) && stream.move(rates.pidWord, 3) &&
           getField(stream, &rates.programCount) && getField(stream, &rates.shareP2) &&
           getField(stream, &rates.shareP3) && getField(stream, &rates.shareP1) &&
           getField(stream, &rates.errorsFirst) && getField(stream, &rates.errorsSecond) &&
           getField(stream, &rates.errorsThird);
}

bool writeProgram(tStream &stream, const tMpegProgram &program)
{
    if (!putText(stream, program.name) || !put(stream, program.programNumber, 2) ||
        !put(stream, program.flags, 2) || !put(stream, program.errorMark, 2) ||
        !put(stream, program.pidCount, 2))
        return false;
    // Every PID slot is written, used or not, at 13 bytes each (1 + 1 + 2 + 2 + 1 + 2 + 4). A
    // program thus has a fixed size, and the reader need not rely on pidCount.
    for (const tMpegProgramPid &entry : program.pids)
        if (!put(stream, entry.flags, 1) || !put(stream, entry.marker, 1) || !put(stream, entry.pid, 2) ||
            !put(stream, entry.zero, 2) || !put(stream, entry.subItemErrorMark, 1) ||
            !put(stream, entry.share, 2) || !put(stream, entry.bitrate, 4))
            return false;
    return put(stream, program.byte784, 1) && put(stream, program.byte785, 1) &&
           put(stream, program.share, 2) && put(stream, program.bitrate, 4) &&
           put(stream, program.packets, 8);
}

bool readProgram(tStream &stream, tMpegProgram &program)
{
    if (!getText(stream, program.name) || !getField(stream, &program.programNumber) ||
        !getField(stream, &program.flags) || !getField(stream, &program.errorMark) ||
        !getField(stream, &program.pidCount))
        return false;
    // Walks the whole array, like the writer, so a pidCount read from the stream does not steer
    // any index here.
    for (tMpegProgramPid &entry : program.pids)
        if (!getField(stream, &entry.flags) || !getField(stream, &entry.marker) ||
            !getField(stream, &entry.pid) || !getField(stream, &entry.zero) ||
            !getField(stream, &entry.subItemErrorMark) || !getField(stream, &entry.share) ||
            !getField(stream, &entry.bitrate))
            return false;
    return getField(stream, &program.byte784) && getField(stream, &program.byte785) &&
           getField(stream, &program.share) && getField(stream, &program.bitrate) &&
           getField(stream, &program.packets);
}

// The tree, when the stream breaks, the engine's is left empty.
uint32_t readTree(tStream &stream, tMpegTree &tree)
{
    // On failure the records read so far stay in the tree passed in, and the caller resets it.
    uint16_t header = 0;
    if (!getField(stream, &header))
        return stream.failure;
    // Nine bits are used, so a snapshot holds at most 511 records; higher bits of the header are
    // ignored.
    const uint16_t count = header & 0x1FF;
    if (count) {
        tree.records = static_cast<tMpegPidRec *>(SysCalloc(count, sizeof(tMpegPidRec)));
        if (!tree.records)
            return X_ERR_MEMORY_ALLOC;
    }
    for (uint16_t r = 0; r < count; ++r) {
        // Counted first, so that a failure releases what this record holds.
        ++tree.count;
        const uint32_t result = readRecord(stream, tree.records[r]);
        if (result != X_ERR_OK)
            return result;
    }
    return X_ERR_OK;
}

// Reads the items in the order MpegSnapshotSave writes them and hands each to the engine as soon
// as it is complete. There is no rollback: if the log turns out broken, the tree, parameters and
// statistics have already been replaced.
uint32_t load(tMpegCore *engine, tStream &stream)
{
    // Preset like the word in readInfo, here with the load error, so that a transfer which does
    // nothing at the first read fails with this code.
    stream.error = X_ERR_SNAPSHOT_LOAD;
    uint32_t snapshotWord = 0;
    uint32_t status = 0;
    const bool head = getField(stream, &snapshotWord) && getField(stream, &status);
    if (head) {
        engine->snapshotWord = snapshotWord;
        engine->status = status;
    }
    if (!MpegTreeLock(engine))
        return X_ERR_INTFSEMAFORE;
    // The old tree goes even if the two head words could not be read; the head result is looked at
    // only afterwards.
    MpegTreeReset(&engine->tree);
    MpegTreeUnlock(engine);
    if (!head)
        return stream.failure;

    // Built in a local tree, so the lock is not held during its transfer and other threads do not
    // see a half-read tree.
    tMpegTree tree{};
    uint32_t result = readTree(stream, tree);
    if (result != X_ERR_OK) {
        MpegTreeReset(&tree);
        return result;
    }
    // Also read into locals first, so a break in the middle of these items leaves the engine's
    // copies untouched.
    uint8_t common[MPEG_TSCHECK_COMMON_SIZE];
    uint8_t fatal[MPEG_TSCHECK_FATAL_SIZE];
    uint8_t params[MPEG_PARAMS_SIZE];
    uint16_t startWord = 0;
    uint32_t lastTreeRead = 0, startTick = 0, state = 0, backend = 0;
    if (!stream.move(common, sizeof common) || !stream.move(fatal, sizeof fatal) ||
        !getField(stream, &startWord) || !stream.move(params + 2, MPEG_PARAMS_SIZE - 2) ||
        !getField(stream, &lastTreeRead) || !getField(stream, &startTick) || !getField(stream, &state) ||
        !getField(stream, &backend)) {
        MpegTreeReset(&tree);
        return stream.failure;
    }
    // The first two parameter bytes travel as one 16-bit number and are split again low byte
    // first: 0x0102 gives params[0] = 2 and params[1] = 1. The remaining bytes were moved as they
    // are.
    params[0] = static_cast<uint8_t>(startWord);
    params[1] = static_cast<uint8_t>(startWord >> 8);
    if (!MpegTreeLock(engine)) {
        MpegTreeReset(&tree);
        return X_ERR_INTFSEMAFORE;
    }
    // Copies the record pointer, not the records, so from here on the engine owns them and the
    // local tree must not be reset any more.
    engine->tree = tree;
    std::memcpy(engine->tsCheckCommon, common, sizeof common);
    std::memcpy(engine->tsCheckFatal, fatal, sizeof fatal);
    std::memcpy(engine->params, params, sizeof params);
    engine->lastTreeRead = static_cast<int32_t>(lastTreeRead);
    engine->startTick = startTick;
    MpegTreeUnlock(engine);
    // A stored running state has no analysis behind it here: the engine stays idle and keeps the
    // word for a later save.
    engine->storedState = state;
    // Makes MpegSnapshotSave write the stored state instead of the live one, so saving a loaded
    // engine reproduces the word it was loaded with.
    engine->storedStateKept = 1;
    // The stored backend word is replaced: a loaded engine answers from its own data.
    (void)backend;

    tMpegErrorStats stats{};
    result = readStats(stream, stats);
    if (result == X_ERR_OK && MpegTreeLock(engine)) {
        // Frees the engine's own lists before the assignment overwrites their pointers. The
        // assignment then hands over the arrays readStats allocated.
        MpegErrorStatsReset(&engine->errorStats);
        engine->errorStats = stats;
        MpegTreeUnlock(engine);
    } else {
        // Reached when reading failed or the lock was not obtained. The arrays still belong to the
        // local record in both cases and are released here.
        MpegErrorStatsReset(&stats);
    }
    if (result != X_ERR_OK)
        return result;

    uint32_t logCount = 0;
    if (!getField(stream, &logCount))
        return stream.failure;
    // The entries go into an array of fixed size, so the count from the stream is checked before
    // the first one is stored.
    if (logCount > MPEG_LOG_CAPACITY)
        return X_ERR_SNAPSHOT_LOAD;
    // Unlike the tree, the log is read directly into the engine, so the lock is held during these
    // transfers.
    if (!MpegTreeLock(engine))
        return X_ERR_INTFSEMAFORE;
    tMpegLog &log = engine->log;
    // Starts again from 0 and grows with each complete entry; if the stream breaks off, a partly
    // read entry is not counted.
    log.count = 0;
    bool logRead = true;
    for (uint32_t i = 0; i < logCount && logRead; ++i) {
        tMpegLogEntry &entry = log.entries[i];
        logRead =
            getField(stream, &entry.time) && getField(stream, &entry.code) && getField(stream, &entry.value);
        if (logRead)
            ++log.count;
    }
    MpegTreeUnlock(engine);
    if (!logRead || !readRates(stream, engine->rates))
        return stream.failure;

    uint16_t programCount = 0;
    if (!getField(stream, &programCount))
        return stream.failure;
    if (programCount > MPEG_PROGRAM_CAPACITY)
        return X_ERR_SNAPSHOT_LOAD;
    // The same scheme as for the log: the count covers complete programs only, and its limit was
    // checked before the first one was stored.
    engine->programs.count = 0;
    for (uint16_t i = 0; i < programCount; ++i) {
        if (!readProgram(stream, engine->programs.records[i]))
            return stream.failure;
        ++engine->programs.count;
    }
    return X_ERR_OK;
}

} // namespace

// Brings the engine's data up to date first and only then writes, all under one hold of the tree
// lock. The transfer function is called with that lock held, so it must not wait for a thread that
// needs the tree.
uint32_t MpegSnapshotSave(tMpegCore *engine, uint32_t handle, tMpegTransferFunction write)
{
    if (!engine || !handle || !write)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    // X_ERR_WAIT_READTREE is accepted too, in which case the tree is saved as it stands. Any other
    // failure is turned into X_ERR_SNAPSHOT_SAVE.
    uint32_t result = MpegQuietRefresh(engine);
    if (result != X_ERR_OK && result != X_ERR_WAIT_READTREE)
        return X_ERR_SNAPSHOT_SAVE;
    // Rates and services are refreshed before the lock is taken and the first byte written, so a
    // failure here leaves the caller's stream empty.
    result = MpegCalcRates(engine, &engine->rates);
    if (result == X_ERR_OK)
        result = MpegOpReadServices(engine);
    if (result != X_ERR_OK)
        return result;

    // The section thread merges under the lock, so the stream is written holding it.
    if (!MpegTreeLock(engine))
        return X_ERR_INTFSEMAFORE;
    tStream stream{handle, write, 0, 0, false};
    const uint32_t state = engine->storedStateKept ? engine->storedState : engine->state.load();
    const uint8_t *params = engine->params;
    // This chain fixes the order of the stream, and load must follow it item by item. The && stops
    // it at the first failed move.
    bool written =
        put(stream, engine->snapshotWord, 4) && put(stream, engine->status.load(), 4) &&
        writeTree(stream, engine->tree) && stream.move(engine->tsCheckCommon, MPEG_TSCHECK_COMMON_SIZE) &&
        stream.move(engine->tsCheckFatal, MPEG_TSCHECK_FATAL_SIZE) &&
        put(stream, static_cast<uint16_t>(params[0] | params[1] << 8), 2) &&
        stream.move(engine->params + 2, MPEG_PARAMS_SIZE - 2) &&
        put(stream, static_cast<uint32_t>(engine->lastTreeRead), 4) && put(stream, engine->startTick.load(), 4) &&
        put(stream, state, 4) && put(stream, engine->backend, 4) && writeStats(stream, engine->errorStats) &&
        put(stream, engine->log.count, 4);
    for (uint32_t i = 0; written && i < engine->log.count && i < MPEG_LOG_CAPACITY; ++i) {
        const tMpegLogEntry &entry = engine->log.entries[i];
        written = put(stream, entry.time, 4) && put(stream, entry.code, 4) && put(stream, entry.value, 4);
    }
    written = written && writeRates(stream, engine->rates) && put(stream, engine->programs.count, 2);
    for (uint16_t i = 0; written && i < engine->programs.count; ++i)
        written = writeProgram(stream, engine->programs.records[i]);
    MpegTreeUnlock(engine);
    // On failure this is the transfer's own error code, or X_ERR_SNAPSHOT_SAVE if it moved a wrong
    // number of bytes without reporting one.
    return written ? uint32_t{X_ERR_OK} : stream.failure;
}

// Wraps load with what has to hold on either outcome: after a failure the tree is emptied again
// while backend and state keep their values, and after a success the engine is local and idle.
uint32_t MpegSnapshotLoad(tMpegCore *engine, uint32_t handle, tMpegTransferFunction read)
{
    if (!engine || !handle || !read)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    tStream stream{handle, read, 0, 0, true};
    const uint32_t result = load(engine, stream);
    if (result != X_ERR_OK) {
        if (MpegTreeLock(engine)) {
            MpegTreeReset(&engine->tree);
            MpegTreeUnlock(engine);
        }
        return result;
    }
    // Idle even after a link failure: the engine no longer uses the link, and a quit from any
    // other state would wait for a stop completion that only the co-processor sends.
    engine->backend = MPEG_BACKEND_LOCAL;
    engine->state = MPEG_STATE_IDLE;
    return X_ERR_OK;
}
