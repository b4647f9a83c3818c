// The engine's command path: pings answered per second from 1 and 8 posting threads, and link
// packets per second from the data-ready callback through command 10 and the link read to the
// status callback, over the scripted link. A co-processor may push a packet per TS packet, so the
// packet path needs about 100,000 a second to keep up with twice the packet rate of 80 Mbit/s.
// Then snapshots of a crafted tree of 511 records with a full EIT schedule (about 4 MB): save and
// load through a memory buffer (100 MB/s each is the goal) and the rate computation over it.
#include "mpegcore.h"
#include "mpegcpu_standin.h"

#include "../tests/tslib/snapshot_builder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

std::atomic<uint64_t> g_pings{0};
std::atomic<uint64_t> g_reports{0};
std::atomic<uint64_t> g_rates{0};

void onDone(tMpegCore *, uint32_t code, void *, uint32_t, int32_t)
{
    if (code == MPEG_CMD_PING)
        g_pings.fetch_add(1, std::memory_order_relaxed);
    if (code == MPEG_CMD_READ_RATES)
        g_rates.fetch_add(1, std::memory_order_relaxed);
}

void onStatus(tMpegCore *, uint32_t, uint32_t *, uint32_t, uint32_t, uint32_t *)
{
    g_reports.fetch_add(1, std::memory_order_relaxed);
}

tMpegCore *makeEngine(uint32_t backend)
{
    const tMpegCoreParams params{backend, nullptr, onDone, nullptr, onStatus, 0};
    return MpegCoreCreate(&params, nullptr);
}

void waitFor(const std::atomic<uint64_t> &counter, uint64_t target)
{
    while (counter.load(std::memory_order_relaxed) < target)
        std::this_thread::yield();
}

void BM_Pings(benchmark::State &state)
{
    const int threads = static_cast<int>(state.range(0));
    const int perThread = 20000 / threads;
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    if (!engine) {
        state.SkipWithError("no engine");
        return;
    }
    uint64_t total = 0;
    for (auto _ : state) {
        const uint64_t target = g_pings.load() + static_cast<uint64_t>(threads) * perThread;
        std::vector<std::thread> posters;
        for (int t = 0; t < threads; ++t)
            posters.emplace_back([engine, perThread] {
                for (int i = 0; i < perThread; ++i)
                    while (MpegCorePing(engine) != X_ERR_OK) {
                    }
            });
        for (std::thread &poster : posters)
            poster.join();
        waitFor(g_pings, target);
        total += static_cast<uint64_t>(threads) * perThread;
    }
    state.SetItemsProcessed(static_cast<int64_t>(total));
    MpegCoreDestroy(engine);
}
BENCHMARK(BM_Pings)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LinkPackets(benchmark::State &state)
{
    StandInReset();
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    uint8_t params[MPEG_PARAMS_SIZE] = {};
    params[MPEG_PARAM_EVENTS] = 1;
    if (!engine || MpegCoreStart(engine, params) != X_ERR_OK) {
        state.SkipWithError("no running engine");
        return;
    }
    tStandInBytes packet(MPEGCPU_STATUS_PACKET_SIZE, 0);
    packet[0] = MPEGCPU_PACKET_STATUS;
    const int batch = 50000;
    uint64_t total = 0;
    for (auto _ : state) {
        const uint64_t target = g_reports.load() + batch;
        for (int i = 0; i < batch; ++i)
            if (StandInPush(packet) != X_ERR_OK) {
                state.SkipWithError("the command queue overflowed");
                break;
            }
        waitFor(g_reports, target);
        total += batch;
    }
    state.SetItemsProcessed(static_cast<int64_t>(total));
    MpegCoreDestroy(engine);
}
BENCHMARK(BM_LinkPackets)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Snapshots --------------------------------------------------------------------------------------

using namespace SnapshotBuilder;

// PID 0x12 with the EIT schedule tables 0x50-0x5F of four services, each of 32 sections of
// 4 KB; 510 stream PIDs of 100 programs.
std::vector<uint8_t> scheduleSnapshot()
{
    tSnapshot snapshot;
    SetLe(snapshot.common, 16, 1000000, 8);
    SetLe(snapshot.common, 48, 1000, 4);
    tRecord eit;
    std::vector<tObject> objects;
    for (uint8_t table = 0x50; table <= 0x5F; ++table) {
        std::vector<tNode> services;
        for (uint16_t service = 1; service <= 4; ++service) {
            std::vector<tBytes> sections;
            for (uint8_t number = 0; number < 32; ++number)
                sections.push_back(SectionBuilder::LongSection(table, service, 0, number, 31,
                                                               SectionBuilder::EitBody(tBytes(4000, 0xFF))));
            services.push_back(TableNode(17, sections));
        }
        objects.push_back(TableObject(table, services));
    }
    RecordWord(eit, 0x0012, 0, static_cast<uint16_t>(objects.size()));
    eit.node.type = 14;
    eit.objects = objects;
    snapshot.records.push_back(eit);
    for (uint16_t i = 0; i < 510; ++i) {
        tRecord stream;
        RecordWord(stream, static_cast<uint16_t>(0x100 + i), 1, static_cast<uint16_t>(1 + i % 100));
        stream.node.type = 25;
        stream.node.data = tBytes{0, 0, 0x10, 0x27, 0, 0};
        tObject object;
        object.subItems.push_back(tNode());
        object.subItems[0].type = 26;
        stream.objects.push_back(object);
        snapshot.records.push_back(stream);
    }
    return Build(snapshot);
}

tMpegCore *loadedEngine(const std::vector<uint8_t> &stream)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ResetStream(1, stream);
    if (engine && MpegCoreLoadSnapshot(engine, 1, MemoryRead) != X_ERR_OK) {
        MpegCoreDestroy(engine);
        return nullptr;
    }
    return engine;
}

void BM_SnapshotSave(benchmark::State &state)
{
    const std::vector<uint8_t> stream = scheduleSnapshot();
    tMpegCore *engine = loadedEngine(stream);
    if (!engine) {
        state.SkipWithError("the snapshot did not load");
        return;
    }
    for (auto _ : state) {
        ResetStream(1);
        Streams()[0].bytes.reserve(stream.size());
        if (MpegCoreSaveSnapshot(engine, 1, MemoryWrite) != X_ERR_OK) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    // The save adds the 100 programs it derives.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Streams()[0].bytes.size()));
    MpegCoreDestroy(engine);
}
BENCHMARK(BM_SnapshotSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SnapshotLoad(benchmark::State &state)
{
    const std::vector<uint8_t> stream = scheduleSnapshot();
    tMpegCore *engine = loadedEngine(stream);
    if (!engine) {
        state.SkipWithError("the snapshot did not load");
        return;
    }
    for (auto _ : state) {
        Streams()[0].position = 0;
        Streams()[0].transfers = 0;
        if (MpegCoreLoadSnapshot(engine, 1, MemoryRead) != X_ERR_OK) {
            state.SkipWithError("the load failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    MpegCoreDestroy(engine);
}
BENCHMARK(BM_SnapshotLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// Program table over the 510 stream PIDs and the rate block, through command 14.
void BM_ReadRates(benchmark::State &state)
{
    tMpegCore *engine = loadedEngine(scheduleSnapshot());
    if (!engine) {
        state.SkipWithError("the snapshot did not load");
        return;
    }
    for (auto _ : state) {
        const uint64_t target = g_rates.load() + 1;
        MpegCoreReadRates(engine);
        waitFor(g_rates, target);
    }
    MpegCoreDestroy(engine);
}
BENCHMARK(BM_ReadRates)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
