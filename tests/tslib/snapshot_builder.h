// Engine snapshot streams crafted byte by byte for the tests: a PID tree of records with their
// nodes and sections, the fixed blocks, the statistics record with its lists, the log, the rate
// block and program records, all little-endian as a snapshot stores them.
#pragma once

#include "section_builder.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace SnapshotBuilder {

using SectionBuilder::tBytes;

inline void Le(tBytes &bytes, uint64_t value, uint32_t size)
{
    for (uint32_t i = 0; i < size; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void SetLe(tBytes &bytes, size_t at, uint64_t value, uint32_t size)
{
    for (uint32_t i = 0; i < size; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint64_t GetLe(const tBytes &bytes, size_t at, uint32_t size)
{
    uint64_t value = 0;
    for (uint32_t i = 0; i < size; ++i)
        value |= static_cast<uint64_t>(bytes[at + i]) << (8 * i);
    return value;
}

struct tNode
{
    uint32_t type = 0;
    tBytes data; // empty: no data block
    uint8_t addInfoRead = 0;
    tBytes addInfo = tBytes(8, 0);
    uint8_t errorMark = 0;
    std::vector<std::pair<uint16_t, tBytes>> sections; // {section number, bytes}
};

struct tObject
{
    uint8_t word[4] = {};
    std::vector<tNode> subItems;
};

struct tRecord
{
    bool present = true;
    uint8_t word[4] = {};
    tNode node;
    std::vector<tObject> objects;
};

// A record word: PID in bits 0-12, kind in bits 13-15, then bytes 2-3 (object count or stream key).
inline void RecordWord(tRecord &record, uint16_t pid, uint8_t kind, uint16_t high)
{
    const uint16_t low = static_cast<uint16_t>((pid & 0x1FFF) | kind << 13);
    record.word[0] = static_cast<uint8_t>(low);
    record.word[1] = static_cast<uint8_t>(low >> 8);
    record.word[2] = static_cast<uint8_t>(high);
    record.word[3] = static_cast<uint8_t>(high >> 8);
}

// An object of a kind-0 record: its table_id and sub-item count.
inline tObject TableObject(uint8_t tableId, std::vector<tNode> subItems)
{
    tObject object;
    object.word[0] = tableId;
    object.word[2] = static_cast<uint8_t>(subItems.size());
    object.word[3] = static_cast<uint8_t>(subItems.size() >> 8 & 3);
    object.subItems = std::move(subItems);
    return object;
}

// A table node of the given type holding sections.
inline tNode TableNode(uint32_t type, std::vector<tBytes> sections)
{
    tNode node;
    node.type = type;
    for (tBytes &section : sections) {
        const uint16_t number = section.size() > 6 && (section[1] & 0x80) ? section[6] : 0;
        node.sections.push_back({number, std::move(section)});
    }
    return node;
}

struct tList
{
    uint32_t counterWord; // the word index of the list's count in the 141-word record
    std::vector<std::pair<uint32_t, uint32_t>> entries;
};

struct tSnapshot
{
    uint32_t snapshotWord = 0;
    uint32_t status = 0;
    std::vector<tRecord> records;
    tBytes common = tBytes(56, 0);
    tBytes fatal = tBytes(20, 0);
    tBytes params = tBytes(74, 0);
    uint32_t lastTreeRead = 0;
    uint32_t startTick = 0;
    uint32_t state = 0;
    uint32_t backend = 1;
    std::vector<uint32_t> stats = std::vector<uint32_t>(141, 0);
    // Entries after the record, in the stream's list order; their count and present words are set
    // in stats by the test.
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> listEntries;
    std::vector<std::vector<uint32_t>> log; // {time, code, value}
    tBytes rates = tBytes(310, 0);
    uint32_t logCountOverride = UINT32_MAX;
    uint32_t programCountOverride = UINT32_MAX;
    std::vector<tBytes> programs; // 800 bytes each
};

inline void AppendNode(tBytes &out, const tNode &node)
{
    Le(out, node.type, 4);
    Le(out, node.data.empty() ? 0 : 1, 1);
    SectionBuilder::Append(out, node.data);
    Le(out, node.addInfoRead, 1);
    SectionBuilder::Append(out, node.addInfo);
    Le(out, node.errorMark, 1);
    Le(out, node.sections.size(), 2);
    for (const auto &section : node.sections) {
        Le(out, section.first, 2);
        Le(out, section.second.size(), 2);
        SectionBuilder::Append(out, section.second);
    }
}

inline tBytes Build(const tSnapshot &snapshot)
{
    tBytes out;
    Le(out, snapshot.snapshotWord, 4);
    Le(out, snapshot.status, 4);
    Le(out, snapshot.records.size(), 2);
    for (const tRecord &record : snapshot.records) {
        Le(out, record.present ? 1 : 0, 4);
        out.insert(out.end(), record.word, record.word + 4);
        if (record.present)
            AppendNode(out, record.node);
        for (const tObject &object : record.objects) {
            out.insert(out.end(), object.word, object.word + 4);
            for (const tNode &node : object.subItems)
                AppendNode(out, node);
        }
    }
    SectionBuilder::Append(out, snapshot.common);
    SectionBuilder::Append(out, snapshot.fatal);
    SectionBuilder::Append(out, snapshot.params);
    Le(out, snapshot.lastTreeRead, 4);
    Le(out, snapshot.startTick, 4);
    Le(out, snapshot.state, 4);
    Le(out, snapshot.backend, 4);
    for (uint32_t word : snapshot.stats)
        Le(out, word, 4);
    for (const auto &list : snapshot.listEntries)
        for (const auto &entry : list) {
            Le(out, entry.first, 4);
            Le(out, entry.second, 4);
        }
    Le(out, snapshot.logCountOverride != UINT32_MAX ? snapshot.logCountOverride : snapshot.log.size(), 4);
    for (const auto &entry : snapshot.log)
        for (uint32_t value : entry)
            Le(out, value, 4);
    SectionBuilder::Append(out, snapshot.rates);
    Le(out,
       snapshot.programCountOverride != UINT32_MAX ? snapshot.programCountOverride : snapshot.programs.size(),
       2);
    for (const tBytes &program : snapshot.programs)
        SectionBuilder::Append(out, program);
    return out;
}

// Memory streams for the transfer functions: handle i is streams()[i - 1].
struct tMemory
{
    tBytes bytes;
    size_t position = 0;
    uint32_t shortAt = UINT32_MAX; // the transfer with this index moves one byte less
    bool setsError = true;
    uint32_t transfers = 0;
};

inline std::vector<tMemory> &Streams()
{
    static std::vector<tMemory> streams(4);
    return streams;
}

inline uint32_t MemoryRead(uint32_t handle, uint8_t *bytes, uint32_t count, uint32_t *error)
{
    tMemory &memory = Streams()[handle - 1];
    if (memory.setsError)
        *error = 0;
    uint32_t moved = count;
    if (memory.transfers++ == memory.shortAt && moved)
        --moved;
    if (memory.position + moved > memory.bytes.size())
        moved = static_cast<uint32_t>(memory.bytes.size() - memory.position);
    std::memcpy(bytes, memory.bytes.data() + memory.position, moved);
    memory.position += moved;
    return moved;
}

inline uint32_t MemoryWrite(uint32_t handle, uint8_t *bytes, uint32_t count, uint32_t *error)
{
    tMemory &memory = Streams()[handle - 1];
    *error = 0;
    uint32_t moved = count;
    if (memory.transfers++ == memory.shortAt && moved)
        --moved;
    memory.bytes.insert(memory.bytes.end(), bytes, bytes + moved);
    return moved;
}

inline void ResetStream(uint32_t handle, tBytes bytes = {})
{
    Streams()[handle - 1] = tMemory();
    Streams()[handle - 1].bytes = std::move(bytes);
}

} // namespace SnapshotBuilder
