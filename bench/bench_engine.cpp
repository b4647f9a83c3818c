// The engine's command path: pings answered per second from 1 and 8 posting threads, and link
// packets per second from the data-ready callback through command 10 and the link read to the
// status callback, over the scripted link. A co-processor may push a packet per TS packet, so the
// packet path needs about 100,000 a second to keep up with twice the packet rate of 80 Mbit/s.
// Then a 200 MB stream of two programmes that ffmpeg makes once: SiReadTsFile over it, and an
// engine whose link plays the file (file_player.h), timed from the start to event 10014, in packets
// per second (the engine path's goal is 0.6 of SiReadTsFile's), sections and notifications per
// second. Then snapshots of the file's tree and of a crafted tree of 511 records with a full EIT
// schedule (about 8 MB): save and load through a memory buffer (100 MB/s each is the goal), and the
// rate computation over both.
#include "engine/mpegcore.h"
#include "link/mpegcpu_standin.h"

#include "sections/sicollect.h"

#include "../tests/tslib/snapshot_builder.h"
#include "bench_compare.h"
#include "bench_streams.h"
#include "file_player.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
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

// ---- The 200 MB file --------------------------------------------------------------------------------

const double kMuxRate = 16e6;

// Two programmes of MPEG-2 video near 7 Mbit/s each in a 16 Mbit/s multiplex, with one packet in
// 997 of the video PIDs given a wrong continuity counter, so that the player has errors to report.
const std::string &fileStream()
{
    static std::string path;
    if (!path.empty())
        return path;
    const std::string folder = BenchStreams::CacheFolder(OSTREL_BENCH_BUILD_DIR);
    const std::string damaged = folder + "/bench_engine_200M.ts";
    if (FILE *file = std::fopen(damaged.c_str(), "rb")) {
        std::fclose(file);
        return path = damaged;
    }
    const std::string base = folder + "/bench_engine_200M_base.ts";
    std::vector<uint8_t> bytes;
    if (!BenchStreams::MadeOnce(
            base,
            "-f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i testsrc2=size=720x576:rate=25 "
            "-map 0:v -map 1:v -c:v mpeg2video -b:v 7M -minrate 7M -maxrate 7M -bufsize 2M "
            "-program program_num=1:title=One:st=0 -program program_num=2:title=Two:st=1 "
            "-muxrate 16M -mpegts_flags nit -fs 200M",
            bytes))
        return path;
    for (size_t at = 0; at + 188 <= bytes.size(); at += 188 * 997) {
        uint8_t *packet = bytes.data() + at;
        const uint16_t pid = static_cast<uint16_t>((packet[1] & 0x1F) << 8 | packet[2]);
        if (packet[0] == 0x47 && pid >= 0x0100 && pid < 0x1000 && (packet[3] & 0x10))
            packet[3] = static_cast<uint8_t>((packet[3] & 0xF0) | ((packet[3] + 1) & 0x0F));
    }
    if (BenchStreams::WriteAll(damaged, bytes)) {
        std::remove(base.c_str());
        path = damaged;
    }
    return path;
}

// Packets SiReadTsFile collects from the file.
uint64_t readFile(const std::string &path)
{
    tSiCollector collector;
    SiReadTsFile(&collector, path.c_str(), nullptr);
    const uint64_t packets = collector.packets;
    SiFreeAllTables(&collector);
    return packets;
}

void BM_FileSiReadTsFile(benchmark::State &state)
{
    const std::string &path = fileStream();
    if (path.empty()) {
        state.SkipWithError("no stream (is ffmpeg installed?)");
        return;
    }
    uint64_t packets = 0;
    for (auto _ : state)
        packets += readFile(path);
    state.SetItemsProcessed(static_cast<int64_t>(packets));
}
BENCHMARK(BM_FileSiReadTsFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the file engine's event callback saw.
struct tFileEvents
{
    std::mutex lock;
    std::condition_variable changed;
    uint32_t end = 0; // the end event's code
    std::atomic<uint64_t> merged{0};
    std::atomic<uint64_t> notified{0};
};
tFileEvents g_file;

void onFileEvent(tMpegCore *engine, uint32_t code, uint32_t, void *, uint32_t, int32_t, void *)
{
    if (code == MPEG_EVENT_SECTION_REPLACING || code == MPEG_EVENT_SECTION_MERGED) {
        if (code == MPEG_EVENT_SECTION_MERGED)
            g_file.merged.fetch_add(1, std::memory_order_relaxed);
        MpegCoreAckEvent(engine);
    } else if (code == 4) {
        g_file.notified.fetch_add(1, std::memory_order_relaxed);
    } else if (code == MPEG_EVENT_ENDED || code == MPEG_EVENT_STOPPED || code == MPEG_EVENT_ERROR_END) {
        std::lock_guard<std::mutex> hold(g_file.lock);
        g_file.end = code;
        g_file.changed.notify_all();
    }
}

// One analysis of the file: the engine, still answered by its player, for what comes after.
struct tFileAnalysis
{
    std::unique_ptr<FilePlayer::Player> player;
    tMpegCore *engine = nullptr;
    FilePlayer::tFigures figures;
    double seconds = 0;
    uint32_t end = 0;

    ~tFileAnalysis()
    {
        if (engine)
            MpegCoreDestroy(engine);
        StandInSetResponder(nullptr);
    }
};

// Class 0 (bit 0 of the error mask) counts the continuity errors.
bool analyseFile(tFileAnalysis &analysis)
{
    const std::string &path = fileStream();
    if (path.empty())
        return false;
    StandInReset();
    analysis.player.reset(new FilePlayer::Player(kMuxRate));
    analysis.player->attach();
    {
        std::lock_guard<std::mutex> hold(g_file.lock);
        g_file.end = 0;
    }
    const tMpegCoreParams params{MPEG_BACKEND_COPROCESSOR, onFileEvent, onDone, nullptr, nullptr, 0};
    analysis.engine = MpegCoreCreate(&params, nullptr);
    uint8_t block[MPEG_PARAMS_SIZE] = {};
    block[MPEG_PARAM_EVENTS] = 1;
    block[MPEG_PARAM_ERROR_MASK] = 1;
    const auto begin = std::chrono::steady_clock::now();
    if (!analysis.engine || MpegCoreStart(analysis.engine, block) != X_ERR_OK ||
        !analysis.player->play(path, analysis.figures))
        return false;
    std::unique_lock<std::mutex> hold(g_file.lock);
    g_file.changed.wait_for(hold, std::chrono::seconds(300), [] { return g_file.end != 0; });
    analysis.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    analysis.end = g_file.end;
    return analysis.end == MPEG_EVENT_ENDED;
}

void BM_FileEngine(benchmark::State &state)
{
    uint64_t packets = 0, sections = 0, notifications = 0, merged = 0, notified = 0;
    double seconds = 0;
    for (auto _ : state) {
        const uint64_t mergedBefore = g_file.merged.load(), notifiedBefore = g_file.notified.load();
        tFileAnalysis analysis;
        if (!analyseFile(analysis)) {
            state.SkipWithError("the analysis did not end with 10014");
            return;
        }
        state.SetIterationTime(analysis.seconds);
        seconds += analysis.seconds;
        packets += analysis.figures.packets;
        sections += analysis.figures.sections;
        notifications += analysis.figures.notifications;
        merged += g_file.merged.load() - mergedBefore;
        notified += g_file.notified.load() - notifiedBefore;
    }
    state.SetItemsProcessed(static_cast<int64_t>(packets));
    state.counters["sections/s"] = benchmark::Counter(double(sections) / seconds);
    state.counters["notes/s"] = benchmark::Counter(double(notifications) / seconds);
    state.counters["merged"] = benchmark::Counter(double(merged) / double(state.iterations()));
    state.counters["notified"] = benchmark::Counter(double(notified) / double(state.iterations()));
}
BENCHMARK(BM_FileEngine)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Both in alternating rounds, for a shared machine: the ratio of the medians' packet rates.
void BM_FileEngineOverSiReadTsFile(benchmark::State &state)
{
    const std::string &path = fileStream();
    uint64_t packets = 0;
    bool ended = true;
    const auto engine = [&] {
        tFileAnalysis analysis;
        ended = analyseFile(analysis) && ended;
        packets = analysis.figures.packets;
        return analysis.seconds;
    };
    const auto collector = [&] {
        const double begin = BenchCompare::Now();
        readFile(path);
        return BenchCompare::Now() - begin;
    };
    BenchCompare::tResult result{};
    for (auto _ : state)
        result = BenchCompare::Alternate(9, engine, collector);
    if (!ended) {
        state.SkipWithError("an analysis did not end with 10014");
        return;
    }
    state.counters["engine pkt/s"] = benchmark::Counter(double(packets) / result.project);
    state.counters["SiReadTsFile pkt/s"] = benchmark::Counter(double(packets) / result.peer);
    state.counters["ratio"] = benchmark::Counter(result.peer / result.project);
}
BENCHMARK(BM_FileEngineOverSiReadTsFile)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Rates and snapshots over both trees ------------------------------------------------------------

// Arg 0: the crafted tree; arg 1: the file's tree after its analysis, saved by the co-processor engine.
const std::vector<uint8_t> &snapshotOf(int64_t tree)
{
    static std::vector<uint8_t> streams[2];
    std::vector<uint8_t> &stream = streams[tree ? 1 : 0];
    if (!stream.empty())
        return stream;
    if (tree == 0) {
        stream = scheduleSnapshot();
        return stream;
    }
    tFileAnalysis analysis;
    ResetStream(1);
    if (analyseFile(analysis) && MpegCoreSaveSnapshot(analysis.engine, 1, MemoryWrite) == X_ERR_OK) {
        stream = Streams()[0].bytes;
        std::fprintf(stderr, "file tree: %u PID records, %u programs, snapshot of %zu bytes\n",
                     unsigned(MpegCorePidCount(analysis.engine)),
                     unsigned(MpegCoreGetPrograms(analysis.engine)->count), stream.size());
    }
    return stream;
}

// A local engine that has loaded the tree's snapshot, or null with the benchmark skipped.
tMpegCore *loadedEngine(benchmark::State &state, const std::vector<uint8_t> &stream)
{
    tMpegCore *engine = stream.empty() ? nullptr : makeEngine(MPEG_BACKEND_LOCAL);
    ResetStream(1, stream);
    if (engine && MpegCoreLoadSnapshot(engine, 1, MemoryRead) != X_ERR_OK) {
        MpegCoreDestroy(engine);
        engine = nullptr;
    }
    if (!engine)
        state.SkipWithError("the snapshot did not load");
    return engine;
}

void BM_SnapshotSave(benchmark::State &state)
{
    const std::vector<uint8_t> &stream = snapshotOf(state.range(0));
    tMpegCore *engine = loadedEngine(state, stream);
    if (!engine)
        return;
    for (auto _ : state) {
        ResetStream(1);
        Streams()[0].bytes.reserve(stream.size());
        if (MpegCoreSaveSnapshot(engine, 1, MemoryWrite) != X_ERR_OK) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    // A save of the crafted tree adds the 100 programs it derives.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Streams()[0].bytes.size()));
    MpegCoreDestroy(engine);
}
BENCHMARK(BM_SnapshotSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SnapshotLoad(benchmark::State &state)
{
    const std::vector<uint8_t> &stream = snapshotOf(state.range(0));
    tMpegCore *engine = loadedEngine(state, stream);
    if (!engine)
        return;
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
BENCHMARK(BM_SnapshotLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Command 14 to its done callback.
void measureReadRates(benchmark::State &state, tMpegCore *engine)
{
    for (auto _ : state) {
        const uint64_t target = g_rates.load() + 1;
        MpegCoreReadRates(engine);
        waitFor(g_rates, target);
    }
}

// The program table over the tree's PIDs and the rate block, on the local backend.
void BM_ReadRates(benchmark::State &state)
{
    tMpegCore *engine = loadedEngine(state, snapshotOf(state.range(0)));
    if (!engine)
        return;
    measureReadRates(state, engine);
    MpegCoreDestroy(engine);
}
BENCHMARK(BM_ReadRates)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same right after the file's analysis, on the co-processor engine: common block and PID
// nodes fetched from the player.
void BM_FileReadRatesAfterAnalysis(benchmark::State &state)
{
    tFileAnalysis analysis;
    if (!analyseFile(analysis)) {
        state.SkipWithError("the analysis did not end with 10014");
        return;
    }
    measureReadRates(state, analysis.engine);
}
BENCHMARK(BM_FileReadRatesAfterAnalysis)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
