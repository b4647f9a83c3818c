// The PID tree's records: typing, object ids, lookup, matching, the walk, release and copies.
#include "engine/mpegtree.h"

#include "engine/mpegcore_record.h"
#include "sys/si_memory.h"

#include <cstring>

namespace {

// Indexed by the type number that MpegClassifyRecord yields. The array bound rejects surplus
// entries, but a missing one would silently become 0, so a new type needs its length here and a
// higher MPEG_TYPE_COUNT together.
const uint8_t kDataSize[MPEG_TYPE_COUNT] = {0, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,  6, 6, 6, 6, 9, 6, 8, 2, 6, 8,
                                            8, 6, 4, 4, 6, 4, 6, 4, 6, 4, 16, 6, 6, 6, 6, 6, 4, 6, 8, 6, 10};

// The PID is tested before the kind, so a record on one of the listed PIDs gets that PID's type
// whatever its kind bits say. The remaining PIDs are typed by kind, with 32 as the fallback.
uint32_t typeOfPidNode(const tMpegPidRec &record)
{
    switch (MpegRecPid(record)) {
    case 0x0000:
        return 1;
    case 0x0001:
        return 3;
    case 0x0002:
        return 40;
    case 0x0010:
        return 7;
    case 0x0011:
        return 10;
    case 0x0012:
        return 14;
    case 0x0013:
        return 22;
    case 0x0014:
        return 19;
    case 0x001E:
        return 36;
    case 0x001F:
        return 38;
    default:
        break;
    }
    switch (MpegRecKind(record)) {
    case MPEG_KIND_TABLES:
        // One object whose first byte is 0x02 is enough to make the node type 5. The answer
        // depends on the objects, so they must be in place before the PID node is typed, and it
        // can change from 32 to 5 when an object is added.
        for (uint16_t i = 0; i < MpegRecObjectCount(record); ++i)
            if (record.objects && record.objects[i].word[0] == 0x02)
                return 5;
        return 32;
    case MPEG_KIND_STREAM1:
        return 25;
    case MPEG_KIND_STREAM2:
        return 27;
    case MPEG_KIND_STREAM3:
        return 29;
    case MPEG_KIND_EMPTY:
        return 33;
    case MPEG_KIND_IDS:
        return 34;
    case MPEG_KIND_IDS_INFO:
        return 35;
    default:
        return 32;
    }
}

// Maps the first byte of an object's word to the type of its section nodes. An unlisted byte gives
// type 0, which is no error to the callers: such a node simply has a data length of 0.
uint32_t typeOfSection(uint8_t tableId)
{
    switch (tableId) {
    case 0x00:
        return 2;
    case 0x01:
        return 4;
    case 0x02:
        return 6;
    case 0x03:
        return 41;
    case 0x40:
        return 8;
    case 0x41:
        return 9;
    case 0x42:
        return 11;
    case 0x46:
        return 12;
    case 0x4A:
        return 13;
    case 0x4E:
        return 15;
    case 0x4F:
        return 17;
    case 0x70:
        return 20;
    case 0x71:
        return 23;
    case 0x72:
        return 24;
    case 0x73:
        return 21;
    case 0x7E:
        return 37;
    case 0x7F:
        return 39;
    default:
        break;
    }
    // Sixteen ids share one type here, so 0x50 and 0x5F both give 16; the next range does the same
    // with 18.
    if (tableId >= 0x50 && tableId <= 0x5F)
        return 16;
    if (tableId >= 0x60 && tableId <= 0x6F)
        return 18;
    return 0;
}

// The occurrence of record index among the adjacent records of its PID.
uint16_t occurrenceOf(const tMpegTree *tree, uint16_t index)
{
    // Counts backwards while the neighbour has the same PID, which works only because records of
    // one PID are kept side by side. With PIDs 0x100, 0x200, 0x200 and index 2, record 1 matches
    // and record 0 does not, giving occurrence 1. The index test stops the count at record 0.
    uint16_t occurrence = 0;
    while (index > occurrence &&
           MpegRecPid(tree->records[index - occurrence - 1]) == MpegRecPid(tree->records[index]))
        ++occurrence;
    // The id layout has four bits for the occurrence.
    return occurrence & 0xF;
}

// Tells whether a record has any node below its PID node. A table record needs an object with
// sub-items, a stream record has its one implied node, and the null PID has none even with ids.
bool hasReadableNode(const tMpegPidRec &record)
{
    switch (MpegRecKind(record)) {
    case MPEG_KIND_TABLES:
        for (uint16_t i = 0; i < MpegRecObjectCount(record); ++i)
            if (MpegRecSubCount(record, i))
                return true;
        return false;
    case MPEG_KIND_STREAM1:
    case MPEG_KIND_STREAM2:
    case MPEG_KIND_STREAM3:
        return true;
    case MPEG_KIND_IDS_INFO:
        return MpegRecPid(record) != MPEG_PID_NULL;
    default:
        return false;
    }
}

// The first object at or after start that has sub-items, or -1.
int32_t objectWithSubItems(const tMpegPidRec &record, uint16_t start)
{
    // A start equal to the object count is allowed and yields -1, so the walk can pass object + 1
    // without checking it first.
    for (uint16_t i = start; i < MpegRecObjectCount(record); ++i)
        if (MpegRecSubCount(record, i))
            return i;
    return -1;
}

} // namespace

// Table and id records carry their count in the low six bits of word[2], so it is at most 63 and
// the highest index is 62, which leaves 63 free to mean the PID node. Stream records use the same
// bytes as their stream key, so their single object is implied by the kind.
uint16_t MpegRecObjectCount(const tMpegPidRec &record)
{
    switch (MpegRecKind(record)) {
    case MPEG_KIND_TABLES:
    case MPEG_KIND_IDS:
    case MPEG_KIND_IDS_INFO:
        return record.word[2] & 0x3F;
    case MPEG_KIND_STREAM1:
    case MPEG_KIND_STREAM2:
    case MPEG_KIND_STREAM3:
        return 1;
    default:
        return 0;
    }
}

// These counts also size the loops that release the nodes, so they must agree with the arrays that
// were allocated. For a table record the count is read from the object's own word.
uint16_t MpegRecSubCount(const tMpegPidRec &record, uint16_t object)
{
    switch (MpegRecKind(record)) {
    case MPEG_KIND_TABLES:
        // A missing array or an object out of range counts as 0, which lets callers pass an object
        // number taken straight from an id.
        return record.objects && object < MpegRecObjectCount(record)
                   ? MpegObjectSubCount(record.objects[object])
                   : 0;
    case MPEG_KIND_STREAM1:
    case MPEG_KIND_STREAM2:
    case MPEG_KIND_STREAM3:
        return 1;
    case MPEG_KIND_IDS_INFO:
        return object == 0 && MpegRecPid(record) != MPEG_PID_NULL ? 1 : 0;
    default:
        return 0;
    }
}

// Types outside the table give 0 rather than reading past its end; MpegCopyTable then copies no
// data block.
uint32_t MpegTypeDataSize(uint32_t type)
{
    return type < MPEG_TYPE_COUNT ? kDataSize[type] : 0;
}

// Derives the type from the record's words alone, without needing the node to exist. On an error
// the output is left as it was.
uint32_t MpegClassifyRecord(const tMpegPidRec &rec, uint16_t object, uint16_t subItem, uint32_t *type)
{
    if (!type)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    // The pair 63 and 511 names the PID node and is handled before the kind, since 63 would fail
    // the object range tests below.
    if (object == MPEG_OBJECT_PID_NODE && subItem == MPEG_SUBITEM_NONE) {
        *type = typeOfPidNode(rec);
        return X_ERR_OK;
    }
    switch (MpegRecKind(rec)) {
    case MPEG_KIND_TABLES:
        // The sub-item is not checked here: all sections of one object share the type given by the
        // object's first byte. That byte must therefore be filled in before its nodes are typed.
        if (object >= MpegRecObjectCount(rec) || !rec.objects)
            return X_ERR_INVALID_TYPE_ID;
        *type = typeOfSection(rec.objects[object].word[0]);
        return X_ERR_OK;
    case MPEG_KIND_STREAM1:
    case MPEG_KIND_STREAM2:
    case MPEG_KIND_STREAM3:
        // A stream record has exactly one node, object 0 with sub-item 0. Its type is computed
        // from the kind: kind 1 gives 26, kind 2 gives 26 + 2 = 28, and kind 3 gives 30.
        if (object != 0)
            return X_ERR_INVALID_TYPE_ID;
        if (subItem != 0)
            return X_ERR_INVALID_OBJ_ID;
        *type = 26 + 2u * (MpegRecKind(rec) - MPEG_KIND_STREAM1);
        return X_ERR_OK;
    case MPEG_KIND_IDS_INFO:
        *type = object == 0 && MpegRecPid(rec) != MPEG_PID_NULL ? 31 : 32;
        return X_ERR_OK;
    default:
        *type = 32;
        return X_ERR_OK;
    }
}

uint32_t MpegClassifyPid(const tMpegTree *tree, uint16_t record, uint16_t object, uint16_t subItem,
                         uint32_t *type)
{
    // The record argument is an index into the tree, not a PID.
    if (!tree || record >= tree->count)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    return MpegClassifyRecord(tree->records[record], object, subItem, type);
}

// Finds the record by PID and occurrence, then the node by object and sub-item. The pointer
// returned is into the tree's own storage: a merge may reallocate a sub-item array, so it must not
// be kept after the tree lock is given up.
tMpegInfo *MpegTreeFindInfo(tMpegTree *tree, const uint32_t *objectId, int32_t *record, uint32_t *result)
{
    if (record)
        *record = -1;
    // This stays the answer when no record has the PID, when the occurrence is beyond the last
    // one, or when the node found has no storage.
    uint32_t code = X_ERR_INVALID_OID;
    tMpegInfo *found = nullptr;
    if (objectId) {
        const uint32_t id = *objectId;
        const uint16_t pid = MpegIdPid(id), object = MpegIdObject(id), subItem = MpegIdSubItem(id);
        uint16_t skip = MpegIdOccurrence(id);
        for (uint16_t i = 0; i < tree->count && !found; ++i) {
            tMpegPidRec &rec = tree->records[i];
            if (MpegRecPid(rec) != pid)
                continue;
            // Passes over as many records of this PID as the id's occurrence says. For occurrence
            // 2 the first two are skipped and the third is examined.
            if (skip) {
                --skip;
                continue;
            }
            tMpegInfo *node = nullptr;
            const uint8_t kind = MpegRecKind(rec);
            if (object == MPEG_OBJECT_PID_NODE && subItem == MPEG_SUBITEM_NONE) {
                node = rec.info;
            } else if (kind == MPEG_KIND_TABLES) {
                // The id is well formed but points past what the record holds, so it gets its own
                // code, and the search ends rather than trying a later record of the PID.
                if (object >= MpegRecObjectCount(rec) || subItem >= MpegRecSubCount(rec, object)) {
                    code = X_ERR_UNKNOWN_OID;
                    break;
                }
                node = &rec.objects[object].subItems[subItem];
            } else if (kind == MPEG_KIND_STREAM1 || kind == MPEG_KIND_STREAM2 || kind == MPEG_KIND_STREAM3 ||
                       kind == MPEG_KIND_IDS_INFO) {
                // The null PID has ids but no node below them, matching MpegRecSubCount; the
                // search moves on to a later record.
                if (kind == MPEG_KIND_IDS_INFO && pid == MPEG_PID_NULL)
                    continue;
                if (object != 0 || subItem != 0) {
                    code = X_ERR_INVALID_OID;
                    break;
                }
                node = rec.objects && rec.objects[0].subItems ? &rec.objects[0].subItems[0] : nullptr;
            } else if (kind == MPEG_KIND_EMPTY) {
                continue;
            } else {
                // The kinds left over have a PID node only, so an id naming an object in them is
                // refused.
                code = X_ERR_INVALID_OID;
                break;
            }
            if (!node)
                continue;
            found = node;
            if (record)
                *record = i;
            code = X_ERR_OK;
        }
    }
    if (result)
        *result = code;
    return found;
}

// With a null engine only the result is written; the record index is not set to -1 as it is on the
// normal path.
tMpegInfo *MpegFindInfo(tMpegCore *engine, const uint32_t *objectId, int32_t *record, uint32_t *result)
{
    if (!engine) {
        if (result)
            *result = X_ERR_INVALID_HANDLER;
        return nullptr;
    }
    return MpegTreeFindInfo(&engine->tree, objectId, record, result);
}

// The merge uses this in both directions: to find each existing record in a new tree, and each new
// record in the existing one. It returns an index, or -1 when nothing matches.
int16_t MpegMatchPid(const tMpegTree *tree, const tMpegPidRec *key)
{
    if (!tree || !key)
        return -1;
    const uint8_t keyKind = MpegRecKind(*key);
    for (uint16_t i = 0; i < tree->count; ++i) {
        const tMpegPidRec &rec = tree->records[i];
        if (MpegRecPid(rec) != MpegRecPid(*key))
            continue;
        const uint8_t kind = MpegRecKind(rec);
        // One PID may have several stream records, told apart by the 16-bit key in word[2] and
        // word[3]. Bytes 0x05 and 0x01 form key 0x0105, so a record with key 0x0106 is passed
        // over. An unclassified record of the PID is accepted with any key, because it can still
        // take on a kind.
        if (keyKind >= MPEG_KIND_STREAM1 && keyKind <= MPEG_KIND_STREAM3) {
            if ((kind == MPEG_KIND_UNCLASSIFIED && kind != keyKind) ||
                MpegRecStreamKey(rec) == MpegRecStreamKey(*key))
                return static_cast<int16_t>(i);
            continue;
        }
        // An id record can share its PID with stream records, so it must pair with its own kind or
        // with an unclassified record and not with whichever comes first. For the null PID the PID
        // alone decides.
        if (keyKind == MPEG_KIND_IDS_INFO && MpegRecPid(*key) != MPEG_PID_NULL &&
            kind != MPEG_KIND_IDS_INFO && kind != MPEG_KIND_UNCLASSIFIED)
            continue;
        return static_cast<int16_t>(i);
    }
    return -1;
}

// An empty tree and a tree without readable nodes both give X_ERR_INVALID_FIND, and the output is
// then untouched.
uint32_t MpegTreeFirstObjectId(const tMpegTree *tree, uint32_t *objectId)
{
    for (uint16_t i = 0; i < tree->count; ++i)
        if (hasReadableNode(tree->records[i])) {
            *objectId = MpegObjectId(MpegRecPid(tree->records[i]), occurrenceOf(tree, i), 0, 0);
            return X_ERR_OK;
        }
    return X_ERR_INVALID_FIND;
}

uint32_t MpegFirstObjectId(tMpegCore *engine, uint32_t *objectId)
{
    // A null output pointer is reported with the same code as a null engine.
    if (!engine || !objectId)
        return X_ERR_INVALID_HANDLER;
    return MpegTreeFirstObjectId(&engine->tree, objectId);
}

// Steps from a PID node through the sections of a table record, then to the PID node of the next
// record. If object 0 has two sub-items, object 1 none and object 2 one, the order is node, 0/0,
// 0/1, 2/0, next record. A return of 0 ends the walk.
uint32_t MpegTreeNextObjectId(const tMpegTree *tree, uint32_t objectId, uint32_t *next)
{
    const uint16_t pid = MpegIdPid(objectId), occurrence = MpegIdOccurrence(objectId);
    const uint16_t object = MpegIdObject(objectId), subItem = MpegIdSubItem(objectId);
    // The record the id names.
    int32_t index = -1;
    uint16_t skip = occurrence;
    for (uint16_t i = 0; i < tree->count; ++i) {
        if (MpegRecPid(tree->records[i]) != pid)
            continue;
        if (skip == 0) {
            index = i;
            break;
        }
        --skip;
    }
    // An id whose record is not in the tree looks to the caller just like the end of the walk.
    if (index < 0)
        return 0;
    const tMpegPidRec &rec = tree->records[index];
    // Only table records are entered; from any id of another kind the walk goes straight to the
    // following record.
    if (MpegRecKind(rec) == MPEG_KIND_TABLES) {
        int32_t nextObject = -1;
        uint16_t nextSub = 0;
        if (object == MPEG_OBJECT_PID_NODE) {
            nextObject = objectWithSubItems(rec, 0);
        } else if (subItem + 1 < MpegRecSubCount(rec, object)) {
            nextObject = object;
            nextSub = static_cast<uint16_t>(subItem + 1);
        } else {
            // Objects without sub-items are stepped over here, since no id could name a node in
            // them.
            nextObject = objectWithSubItems(rec, static_cast<uint16_t>(object + 1));
        }
        if (nextObject >= 0) {
            *next = MpegObjectId(pid, occurrence, static_cast<uint16_t>(nextObject), nextSub);
            return 1;
        }
    }
    // The PID node of the next record.
    int32_t following = index + 1;
    // Occurrence 15 is the last an id can express. Going on to a sixteenth would wrap to 0 and
    // send the walk back to the first record of the PID, so the rest of that PID is skipped.
    if (following < tree->count && MpegRecPid(tree->records[following]) == pid && occurrence == 15)
        while (following < tree->count && MpegRecPid(tree->records[following]) == pid)
            ++following;
    if (following >= tree->count)
        return 0;
    // Because equal PIDs are adjacent, a different PID here is at its first record and starts
    // again at occurrence 0.
    const uint16_t nextPid = MpegRecPid(tree->records[following]);
    *next =
        MpegObjectId(nextPid, nextPid == pid ? occurrence + 1 : 0, MPEG_OBJECT_PID_NODE, MPEG_SUBITEM_NONE);
    return 1;
}

uint32_t MpegNextObjectId(tMpegCore *engine, uint32_t objectId, uint32_t *next)
{
    if (!engine || !next)
        return 0;
    return MpegTreeNextObjectId(&engine->tree, objectId, next);
}

// ---- Release ------------------------------------------------------------------------------------

void MpegInfoFree(tMpegInfo *info)
{
    if (!info)
        return;
    // The data block comes from the Sys heap and the sections from the Si heap, so each must go
    // back to its own. The block info itself is left for the caller, as it may be one element of
    // an array.
    SysFreeIfSet(info->data);
    info->data = nullptr;
    for (uint16_t i = 0; i < info->sectionCount; ++i)
        SiFree(info->sections[i].bytes);
    SiFree(info->sections);
    info->sections = nullptr;
    info->sectionCount = 0;
    MpegFreeParsed(info);
}

void MpegObjectFree(const tMpegPidRec &record, tMpegObject *object, uint16_t index)
{
    if (!object || !object->subItems)
        return;
    // The count is worked out from the record's words, so release has to happen before those words
    // are cleared or replaced.
    const uint16_t count = MpegRecSubCount(record, index);
    for (uint16_t i = 0; i < count; ++i)
        MpegInfoFree(&object->subItems[i]);
    SysFreeIfSet(object->subItems);
    object->subItems = nullptr;
}

void MpegPidRecFree(tMpegPidRec *record)
{
    if (!record)
        return;
    if (record->objects) {
        // Nodes go first, then the array that holds them. The record's own memory is not freed,
        // because it may be an element of the tree's array; its words are kept.
        const uint16_t count = MpegRecObjectCount(*record);
        for (uint16_t i = 0; i < count; ++i)
            MpegObjectFree(*record, &record->objects[i], i);
        SysFreeIfSet(record->objects);
        record->objects = nullptr;
    }
    if (record->info) {
        MpegInfoFree(record->info);
        SysFreeIfSet(record->info);
        record->info = nullptr;
    }
}

void MpegTreeReset(tMpegTree *tree)
{
    for (uint16_t i = 0; i < tree->count; ++i)
        MpegPidRecFree(&tree->records[i]);
    SysFreeIfSet(tree->records);
    tree->records = nullptr;
    tree->count = 0;
}

// ---- Copies -------------------------------------------------------------------------------------

uint32_t MpegCopyTable(tMpegInfo *destination, const tMpegInfo *source, uint8_t deep)
{
    if (!destination || !source)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    // Overwrites the destination without releasing anything, so it must not own blocks on entry.
    std::memset(destination, 0, sizeof *destination);
    destination->type = source->type;
    destination->addInfoRead = source->addInfoRead;
    std::memcpy(destination->addInfo, source->addInfo, sizeof destination->addInfo);
    destination->errorMark = source->errorMark;
    // The length follows from the type, not from a stored size. A source not yet read has null
    // data, and the copy keeps it null.
    const uint32_t size = MpegTypeDataSize(source->type);
    if (source->data && size) {
        destination->data = static_cast<uint8_t *>(SysAlloc(size));
        if (!destination->data)
            return X_ERR_MEMORY_ALLOC;
        std::memcpy(destination->data, source->data, size);
    }
    // A shallow copy ends with zero counts and null pointers for sections and tables, so releasing
    // it touches neither.
    if (!deep)
        return X_ERR_OK;
    const uint32_t tables = MpegCopyParsed(destination, source);
    if (tables != X_ERR_OK)
        return tables;
    if (!source->sectionCount)
        return X_ERR_OK;
    destination->sections = static_cast<tMpegSection *>(SiCalloc(source->sectionCount, sizeof(tMpegSection)));
    if (!destination->sections)
        return X_ERR_MEMORY_ALLOC;
    for (uint16_t i = 0; i < source->sectionCount; ++i) {
        const tMpegSection &from = source->sections[i];
        tMpegSection &to = destination->sections[i];
        to.number = from.number;
        if (from.size) {
            to.bytes = static_cast<uint8_t *>(SiAlloc(from.size));
            if (!to.bytes)
                return X_ERR_MEMORY_ALLOC;
            std::memcpy(to.bytes, from.bytes, from.size);
        }
        to.size = from.size;
        // Raised only after the section is complete. If the allocation for the third section
        // fails, the count is 2 and MpegInfoFree releases exactly those two and the array.
        destination->sectionCount = static_cast<uint16_t>(i + 1);
    }
    return X_ERR_OK;
}

tMpegPidRec *MpegPidRecCopy(const tMpegPidRec &record, uint8_t deep, uint32_t *result)
{
    *result = X_ERR_MEMORY_ALLOC;
    tMpegPidRec *copy = static_cast<tMpegPidRec *>(SysCalloc(1, sizeof(tMpegPidRec)));
    if (!copy)
        return nullptr;
    // The words come first because the object and sub-item counts, including those used to release
    // a half-built copy, are read from them.
    std::memcpy(copy->word, record.word, sizeof copy->word);
    bool failed = false;
    if (record.info) {
        copy->info = static_cast<tMpegInfo *>(SysCalloc(1, sizeof(tMpegInfo)));
        failed = !copy->info || MpegCopyTable(copy->info, record.info, deep) != X_ERR_OK;
    }
    const uint16_t objects = MpegRecObjectCount(record);
    if (!failed && record.objects && objects) {
        copy->objects = static_cast<tMpegObject *>(SysCalloc(objects, sizeof(tMpegObject)));
        failed = !copy->objects;
        for (uint16_t i = 0; !failed && i < objects; ++i) {
            copy->objects[i].zero = 0;
            // The object's word is set before its nodes for the same reason: the release takes
            // their number from it.
            std::memcpy(copy->objects[i].word, record.objects[i].word, 4);
            const uint16_t subItems = MpegRecSubCount(record, i);
            if (!subItems || !record.objects[i].subItems)
                continue;
            copy->objects[i].subItems = static_cast<tMpegInfo *>(SysCalloc(subItems, sizeof(tMpegInfo)));
            failed = !copy->objects[i].subItems;
            for (uint16_t s = 0; !failed && s < subItems; ++s)
                failed =
                    MpegCopyTable(&copy->objects[i].subItems[s], &record.objects[i].subItems[s], deep) != 0;
        }
    }
    // Zeroed allocations make a partial copy releasable by the ordinary path. Whatever step
    // failed, the result stays X_ERR_MEMORY_ALLOC. On success the caller owns both the nodes and
    // the record block, which MpegPidRecFree does not free.
    if (failed) {
        MpegPidRecFree(copy);
        SysFreeIfSet(copy);
        return nullptr;
    }
    *result = X_ERR_OK;
    return copy;
}
