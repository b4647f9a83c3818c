// The engine's command path: pings answered per second from 1 and 8 posting threads, and link
// packets per second from the data-ready callback through command 10 and the link read to the
// status callback, over the scripted link. A co-processor may push a packet per TS packet, so the
// packet path needs about 100,000 a second to keep up with twice the packet rate of 80 Mbit/s.
#include "mpegcore.h"
#include "mpegcpu_standin.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<uint64_t> g_pings{0};
std::atomic<uint64_t> g_reports{0};

void onDone(tMpegCore *, uint32_t code, void *, uint32_t, int32_t)
{
    if (code == MPEG_CMD_PING)
        g_pings.fetch_add(1, std::memory_order_relaxed);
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

} // namespace

BENCHMARK_MAIN();
