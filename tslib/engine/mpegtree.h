// The engine's PID tree: one record per PID (and per use of a PID) as the co-processor describes
// it, each with typed objects and, for table PIDs, one node per section; every node that carries
// data has an information block. Nodes are addressed by object ids. This module holds the tree's
// records, their typing, the id layout, lookup and walk, release and copies; the wire form and the
// merge of a new tree are in mpegtree_read.cpp.
#pragma once

#include <cstdint>

struct tMpegCore;

struct tMpegSection
{
    uint16_t number;
    uint16_t size;
    uint8_t *bytes; // Si heap
};

struct tMpegInfo
{
    uint32_t type;
    uint8_t *data; // the type's data length; null until read
    uint8_t addInfoRead;
    uint8_t addInfo[8];
    uint8_t errorMark;
    uint16_t sectionCount;
    tMpegSection *sections; // ordered by section number
    uint16_t tableCount;
    void **tables; // parsed tables, filled by the table readers
};

struct tMpegObject
{
    uint32_t zero;
    tMpegInfo *subItems; // owned array
    uint8_t word[4];
};

struct tMpegPidRec
{
    tMpegInfo *info; // the PID node, owned
    uint8_t word[4];
    tMpegObject *objects; // owned array, null when there are none
};

struct tMpegTree
{
    uint16_t count; // low 9 bits
    tMpegPidRec *records;
};

// Record kinds.
enum
{
    MPEG_KIND_TABLES = 0,
    MPEG_KIND_STREAM1 = 1,
    MPEG_KIND_STREAM2 = 2,
    MPEG_KIND_STREAM3 = 3,
    MPEG_KIND_EMPTY = 4,
    MPEG_KIND_IDS = 5,
    MPEG_KIND_IDS_INFO = 6,
    MPEG_KIND_UNCLASSIFIED = 7,
};

constexpr uint16_t MPEG_PID_NULL = 0x1FFF;
constexpr uint16_t MPEG_OBJECT_PID_NODE = 63;
constexpr uint16_t MPEG_SUBITEM_NONE = 511;
constexpr uint32_t MPEG_TREE_MAX_RECORDS = 511;
constexpr uint32_t MPEG_TYPE_COUNT = 42;

inline uint16_t MpegRecPid(const tMpegPidRec &record)
{
    return static_cast<uint16_t>(record.word[0] | (record.word[1] & 0x1F) << 8);
}
inline uint8_t MpegRecKind(const tMpegPidRec &record)
{
    return static_cast<uint8_t>(record.word[1] >> 5);
}
inline uint16_t MpegRecStreamKey(const tMpegPidRec &record)
{
    return static_cast<uint16_t>(record.word[2] | record.word[3] << 8);
}
inline uint16_t MpegObjectSubCount(const tMpegObject &object)
{
    return static_cast<uint16_t>((object.word[2] | object.word[3] << 8) & 0x3FF);
}
inline uint16_t MpegObjectU16Id(const tMpegObject &object)
{
    return static_cast<uint16_t>(object.word[0] | object.word[1] << 8);
}
// Objects of a record by its kind.
uint16_t MpegRecObjectCount(const tMpegPidRec &record);
// Sub-items of one object by the record's kind.
uint16_t MpegRecSubCount(const tMpegPidRec &record, uint16_t object);

inline uint32_t MpegObjectId(uint16_t pid, uint16_t occurrence, uint16_t object, uint16_t subItem)
{
    return (pid & 0x1FFFu) | (occurrence & 0xFu) << 13 | (object & 0x3Fu) << 17 | (subItem & 0x1FFu) << 23;
}
inline uint16_t MpegIdPid(uint32_t id)
{
    return static_cast<uint16_t>(id & 0x1FFF);
}
inline uint16_t MpegIdOccurrence(uint32_t id)
{
    return static_cast<uint16_t>(id >> 13 & 0xF);
}
inline uint16_t MpegIdObject(uint32_t id)
{
    return static_cast<uint16_t>(id >> 17 & 0x3F);
}
inline uint16_t MpegIdSubItem(uint32_t id)
{
    return static_cast<uint16_t>(id >> 23 & 0x1FF);
}

// Data bytes of an object type; 0 for type 0 and for types outside the table.
uint32_t MpegTypeDataSize(uint32_t type);
uint32_t MpegClassifyRecord(const tMpegPidRec &record, uint16_t object, uint16_t subItem, uint32_t *type);
uint32_t MpegClassifyPid(const tMpegTree *tree, uint16_t record, uint16_t object, uint16_t subItem,
                         uint32_t *type);
// The node of an id, or null with the result; the tree lock is the caller's.
tMpegInfo *MpegFindInfo(tMpegCore *engine, const uint32_t *objectId, int32_t *record, uint32_t *result);
tMpegInfo *MpegTreeFindInfo(tMpegTree *tree, const uint32_t *objectId, int32_t *record, uint32_t *result);
int16_t MpegMatchPid(const tMpegTree *tree, const tMpegPidRec *key);
uint32_t MpegFirstObjectId(tMpegCore *engine, uint32_t *objectId);
uint32_t MpegNextObjectId(tMpegCore *engine, uint32_t objectId, uint32_t *next);
uint32_t MpegTreeFirstObjectId(const tMpegTree *tree, uint32_t *objectId);
uint32_t MpegTreeNextObjectId(const tMpegTree *tree, uint32_t objectId, uint32_t *next);

// ---- Wire form and tree reads (mpegtree_read.cpp) ------------------------------------------------

uint32_t MpegTreeParseRecord(tMpegTree *tree, uint16_t record, const uint8_t *wire, uint16_t length,
                             uint16_t *position);
uint32_t MpegTreeMerge(tMpegCore *engine, const uint8_t *wire, uint16_t length);
// Query 0 and merge, deferred to the end of the 3000 ms window after a start unless forced.
uint32_t MpegOpReadTree(tMpegCore *engine, uint16_t forced);
// Ends a waiting delay thread; the exit sequence's, so no delay thread outlives the engine thread.
void MpegDelayCancel(tMpegCore *engine);

void MpegInfoFree(tMpegInfo *info);
void MpegObjectFree(const tMpegPidRec &record, tMpegObject *object, uint16_t index);
void MpegPidRecFree(tMpegPidRec *record);
void MpegTreeReset(tMpegTree *tree);
// Copies type, data block, additional information and error mark; deep copies add the parsed
// tables and the sections. A copy that ran out of memory keeps what it holds for MpegInfoFree.
uint32_t MpegCopyTable(tMpegInfo *destination, const tMpegInfo *source, uint8_t deep);
// A copy of one record with its nodes, allocated through the Sys heap.
tMpegPidRec *MpegPidRecCopy(const tMpegPidRec &record, uint8_t deep, uint32_t *result);
