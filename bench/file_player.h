// A co-processor that plays a transport-stream file to an engine over the scripted link, for the
// benchmarks only. Packet by packet it checks the continuity counters (TsCcCheckPacket), counts
// packets per PID, assembles the PSI/SI sections of the PAT's PIDs and the SI PIDs, and classifies
// PIDs from the PAT and the PMTs. It pushes each section as a kind-1 packet and each continuity
// error as notification 4 (error class 0) for the PID node, and ends with notification 3. It
// answers queries from what it has seen: the wire tree, the packet count of a PID node (data bytes
// 2-5, doubled), a table's table_id_extension as additional information, and a common block with
// the packet totals (A all packets, P1 table, P2 stream, P3 null packets, B the stream's
// milliseconds at the given mux rate). A link thread of its own announces the packets, as a real
// link's would, so that waking the engine is not on the playing thread's path.
#pragma once

#include "link/mpegcpu_standin.h"
#include "engine/mpegtree.h"
#include "sections/tscheck.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace FilePlayer {

struct tTable
{
    uint8_t tableId;
    uint16_t sections; // sub-items: last_section_number + 1
    uint16_t extension;
};

struct tRecord
{
    uint8_t kind = MPEG_KIND_UNCLASSIFIED;
    uint16_t key = 0; // program number of a stream PID
    std::vector<tTable> tables;
};

struct tAssembly
{
    std::vector<uint8_t> bytes;
    bool started = false;
};

struct tFigures
{
    uint64_t packets = 0;
    uint64_t sections = 0;
    uint64_t notifications = 0;
};

class Player
{
public:
    explicit Player(double muxRate) : m_muxRate(muxRate)
    {
        for (uint16_t pid : {0x0000, 0x0001, 0x0010, 0x0011, 0x0012, 0x0014})
            m_collect[pid] = true;
    }

    // Installs the player as the link's responder; it must outlive every engine that talks to it.
    void attach()
    {
        StandInSetResponder(
            [this](const tStandInFrame &frame, tStandInBytes &response) { return answer(frame, response); });
    }

    // Plays the file once; false when a push found no engine or a full queue.
    bool play(const std::string &path, tFigures &figures)
    {
        FILE *file = std::fopen(path.c_str(), "rb");
        if (!file)
            return false;
        m_delivered = false;
        m_failed = false;
        std::thread link([this] { deliver(); });
        tTsCcChecker *checker = TsCcCreate();
        std::vector<uint8_t> block(512 * 188);
        size_t got = 0;
        while (!m_failed.load() && (got = std::fread(block.data(), 1, block.size(), file)) >= 188)
            for (size_t at = 0; at + 188 <= got; at += 188)
                packet(checker, block.data() + at, figures);
        std::fclose(file);
        TsCcDestroy(checker);
        m_running = false;
        push({MPEGCPU_PACKET_NOTIFICATIONS, 0, 3, 0, 0, 0, 0, 0});
        m_delivered = true;
        link.join();
        return !m_failed.load();
    }

private:
    void push(tStandInBytes bytes)
    {
        std::lock_guard<std::mutex> hold(m_outLock);
        m_out.push_back(std::move(bytes));
    }

    // The link thread: announces what the playing thread queued, in order, polling while idle.
    void deliver()
    {
        std::deque<tStandInBytes> batch;
        for (;;) {
            const bool last = m_delivered.load();
            {
                std::lock_guard<std::mutex> hold(m_outLock);
                batch.swap(m_out);
            }
            for (const tStandInBytes &bytes : batch)
                if (StandInPush(bytes) != 0)
                    m_failed = true;
            if (batch.empty()) {
                if (last)
                    return;
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
            batch.clear();
        }
    }

    void packet(tTsCcChecker *checker, const uint8_t *packet, tFigures &figures)
    {
        if (packet[0] != 0x47)
            return;
        ++figures.packets;
        const uint16_t pid = static_cast<uint16_t>((packet[1] & 0x1F) << 8 | packet[2]);
        std::atomic<uint32_t> &count = m_packets[pid];
        count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        m_total.store(m_total.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (!m_known[pid]) {
            m_known[pid] = true;
            std::lock_guard<std::mutex> hold(m_lock);
            // A PMT may have classified it already.
            const auto made = m_records.emplace(pid, tRecord{});
            if (made.second && pid == MPEG_PID_NULL)
                made.first->second.kind = MPEG_KIND_EMPTY;
        }
        uint32_t lost = 0;
        if (TsCcCheckPacket(checker, packet, &lost) == 1) {
            ++figures.notifications;
            const uint32_t id = MpegObjectId(pid, 0, MPEG_OBJECT_PID_NODE, MPEG_SUBITEM_NONE);
            tStandInBytes note{MPEGCPU_PACKET_NOTIFICATIONS, 0, 4, 0};
            for (int i = 0; i < 4; ++i)
                note.push_back(static_cast<uint8_t>(id >> (8 * i)));
            push(std::move(note));
        }
        if (m_collect[pid])
            collect(pid, packet, figures);
    }

    void collect(uint16_t pid, const uint8_t *packet, tFigures &figures)
    {
        const uint8_t control = (packet[3] >> 4) & 3;
        if (!(control & 1))
            return;
        size_t offset = 4;
        if (control & 2)
            offset += 1 + size_t(packet[4]);
        if (offset >= 188)
            return;
        const uint8_t *payload = packet + offset;
        size_t size = 188 - offset;
        tAssembly &assembly = m_assembly[pid];
        if (packet[1] & 0x40) {
            const size_t pointer = payload[0];
            ++payload;
            --size;
            if (pointer > size) {
                assembly = {};
                return;
            }
            if (assembly.started) {
                assembly.bytes.insert(assembly.bytes.end(), payload, payload + pointer);
                drain(pid, assembly, figures);
            }
            assembly.bytes.clear();
            assembly.started = true;
            payload += pointer;
            size -= pointer;
        } else if (!assembly.started) {
            return;
        }
        assembly.bytes.insert(assembly.bytes.end(), payload, payload + size);
        drain(pid, assembly, figures);
    }

    // Hands on every complete section the buffer holds; stuffing ends the packet's sections.
    void drain(uint16_t pid, tAssembly &assembly, tFigures &figures)
    {
        size_t at = 0;
        std::vector<uint8_t> &bytes = assembly.bytes;
        while (bytes.size() - at >= 3) {
            if (bytes[at] == 0xFF) {
                assembly = {};
                return;
            }
            const size_t length = size_t((bytes[at + 1] & 0x0F) << 8 | bytes[at + 2]) + 3;
            if (bytes.size() - at < length)
                break;
            section(pid, bytes.data() + at, length, figures);
            at += length;
        }
        bytes.erase(bytes.begin(), bytes.begin() + long(at));
        if (bytes.size() > 4096)
            assembly = {};
    }

    void section(uint16_t pid, const uint8_t *bytes, size_t length, tFigures &figures)
    {
        if (length < 12 || !(bytes[1] & 0x80))
            return;
        const uint8_t tableId = bytes[0];
        const uint16_t extension = static_cast<uint16_t>(bytes[3] << 8 | bytes[4]);
        const uint8_t number = bytes[6];
        const uint16_t sections = static_cast<uint16_t>(std::max(bytes[7], number) + 1);
        uint16_t object = 0;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            tRecord &record = m_records[pid];
            record.kind = MPEG_KIND_TABLES;
            while (object < record.tables.size() && record.tables[object].tableId != tableId)
                ++object;
            if (object == record.tables.size())
                record.tables.push_back({tableId, sections, extension});
            tTable &table = record.tables[object];
            table.sections = std::max(table.sections, sections);
            if (tableId == 0x00)
                programs(bytes, length);
            else if (tableId == 0x02)
                streams(extension, bytes, length);
        }
        ++figures.sections;
        tStandInBytes packet(8 + length);
        packet[0] = MPEGCPU_PACKET_SECTION;
        const uint32_t id = MpegObjectId(pid, 0, object, number);
        for (int i = 0; i < 4; ++i)
            packet[2 + size_t(i)] = static_cast<uint8_t>(id >> (8 * i));
        std::memcpy(packet.data() + 8, bytes, length);
        push(std::move(packet));
    }

    // The PAT names the PMT PIDs, whose sections are collected from now on.
    void programs(const uint8_t *bytes, size_t length)
    {
        for (size_t at = 8; at + 4 <= length - 4; at += 4) {
            const uint16_t program = static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
            const uint16_t pid = static_cast<uint16_t>((bytes[at + 2] & 0x1F) << 8 | bytes[at + 3]);
            if (program != 0)
                m_collect[pid] = true;
        }
    }

    // A PMT classifies its elementary streams: video kind 1, audio kind 2, others kind 3.
    void streams(uint16_t program, const uint8_t *bytes, size_t length)
    {
        size_t at = 12 + size_t((bytes[10] & 0x0F) << 8 | bytes[11]);
        while (at + 5 <= length - 4) {
            const uint8_t type = bytes[at];
            const uint16_t pid = static_cast<uint16_t>((bytes[at + 1] & 0x1F) << 8 | bytes[at + 2]);
            tRecord &record = m_records[pid];
            if (record.kind == MPEG_KIND_UNCLASSIFIED) {
                const bool video = type == 0x01 || type == 0x02 || type == 0x1B || type == 0x24;
                const bool audio = type == 0x03 || type == 0x04 || type == 0x0F || type == 0x11;
                record.kind = video ? MPEG_KIND_STREAM1 : audio ? MPEG_KIND_STREAM2 : MPEG_KIND_STREAM3;
                record.key = program;
            }
            at += 5 + size_t((bytes[at + 3] & 0x0F) << 8 | bytes[at + 4]);
        }
    }

    static void put(tStandInBytes &bytes, size_t at, uint64_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes[at + size_t(i)] = static_cast<uint8_t>(value >> (8 * i));
    }

    tStandInBytes wireTree()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        tStandInBytes tree(2);
        put(tree, 0, m_records.size(), 2);
        for (const auto &entry : m_records) {
            const uint16_t pid = entry.first;
            const tRecord &record = entry.second;
            const bool stream = record.kind >= MPEG_KIND_STREAM1 && record.kind <= MPEG_KIND_STREAM3;
            tree.push_back(static_cast<uint8_t>(pid));
            tree.push_back(static_cast<uint8_t>((pid >> 8 & 0x1F) | record.kind << 5));
            tree.push_back(stream ? static_cast<uint8_t>(record.key)
                                  : static_cast<uint8_t>(record.tables.size()));
            tree.push_back(stream ? static_cast<uint8_t>(record.key >> 8) : 0);
            if (stream) {
                tree.insert(tree.end(), {static_cast<uint8_t>(pid), static_cast<uint8_t>(pid >> 8), 0, 0});
            } else if (record.kind == MPEG_KIND_TABLES) {
                for (const tTable &table : record.tables)
                    tree.insert(tree.end(), {table.tableId, 0, static_cast<uint8_t>(table.sections),
                                             static_cast<uint8_t>(table.sections >> 8)});
            }
        }
        return tree;
    }

    tStandInBytes commonBlock()
    {
        uint64_t tables = 0, streams = 0;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            for (const auto &entry : m_records) {
                const uint64_t count = m_packets[entry.first].load(std::memory_order_relaxed);
                if (entry.second.kind == MPEG_KIND_TABLES)
                    tables += count;
                else if (entry.first != MPEG_PID_NULL)
                    streams += count;
            }
        }
        tStandInBytes block(56, 0);
        put(block, 16, total(), 8);
        put(block, 24, tables, 8);
        put(block, 32, streams, 8);
        put(block, 40, m_packets[MPEG_PID_NULL].load(std::memory_order_relaxed), 8);
        put(block, 48, milliseconds(), 4);
        return block;
    }

    uint32_t total() const { return m_total.load(std::memory_order_relaxed); }
    uint32_t milliseconds() const
    {
        return static_cast<uint32_t>(double(total()) * 188 * 8 * 1000 / m_muxRate);
    }

    uint32_t answer(const tStandInFrame &frame, tStandInBytes &response)
    {
        const uint32_t status = m_running.load() ? MPEGCPU_STATUS_RUNNING : 0;
        if (frame.kind == MPEGCPU_FRAME_START) {
            response = StandInStatusResponse(0);
            m_running = true;
            return MPEGCPU_ERR_OK;
        }
        if (frame.kind == MPEGCPU_FRAME_COMMAND) {
            if (frame.code == MPEGCPU_CMD_STOP)
                m_running = false;
            response = StandInStatusResponse(status);
            return MPEGCPU_ERR_OK;
        }
        const uint16_t pid = static_cast<uint16_t>(frame.parameter & 0x1FFF);
        const uint32_t object = frame.parameter >> 17 & 0x3F;
        tStandInBytes payload;
        switch (frame.code) {
        case MPEGCPU_QUERY_TREE:
            payload = wireTree();
            break;
        case MPEGCPU_QUERY_OBJECT:
            payload.assign(16, 0);
            if (object == MPEG_OBJECT_PID_NODE)
                put(payload, 2, uint64_t(m_packets[pid].load(std::memory_order_relaxed)) << 1, 4);
            break;
        case MPEGCPU_QUERY_TSCHECK_COMMON:
            payload = commonBlock();
            break;
        case MPEGCPU_QUERY_TSCHECK_FATAL:
            payload.assign(20, 0);
            break;
        default: {
            payload.assign(8, 0);
            std::lock_guard<std::mutex> hold(m_lock);
            const auto found = m_records.find(pid);
            if (found != m_records.end() && object < found->second.tables.size())
                put(payload, 0, found->second.tables[object].extension, 2);
            break;
        }
        }
        response = StandInQueryResponse(status, total(), milliseconds(), payload);
        return MPEGCPU_ERR_OK;
    }

    const double m_muxRate;
    std::atomic<bool> m_running{false};
    std::mutex m_outLock;
    std::deque<tStandInBytes> m_out;
    std::atomic<bool> m_delivered{false}; // everything is queued
    std::atomic<bool> m_failed{false};
    std::atomic<uint32_t> m_total{0};
    std::atomic<uint32_t> m_packets[8192] = {};
    // The playing thread's own.
    bool m_known[8192] = {};
    bool m_collect[8192] = {};
    tAssembly m_assembly[8192];
    // What queries read, under the lock.
    std::mutex m_lock;
    std::map<uint16_t, tRecord> m_records;
};

} // namespace FilePlayer
