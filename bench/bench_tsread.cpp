// Reading a 100 MB transport stream through the section collector, next to a plain read of the same
// file: the collector should cost little more than the read itself.
#include "sicollect.h"

#include "../tests/tslib/section_builder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace SectionBuilder;

namespace {

const size_t kFileBytes = 100u * 1000u * 1000u;

// A stream like a broadcast multiplex: PAT, two PMTs, NIT and SDT repeated every 200 packets,
// the rest video, audio and null packets on PIDs that are only counted.
const std::string &StreamPath()
{
    static std::string path;
    if (!path.empty())
        return path;
    const char *folder = std::getenv("TMPDIR");
    path = std::string(folder ? folder : "/tmp") + "/bench_tsread.ts";
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) {
        path.clear();
        return path;
    }
    uint8_t ccPat = 0, ccPmt1 = 0, ccPmt2 = 0, ccNit = 0, ccSdt = 0, ccVideo = 0, ccAudio = 0;
    const tBytes pat = PatSection(1, {{0, 0x10}, {1, 0x100}, {2, 0x110}});
    const tBytes pmt1 = PmtSection(1, 0x101, {}, {{0x02, 0x101, {}}, {0x04, 0x102, {}}});
    const tBytes pmt2 = PmtSection(2, 0x111, {}, {{0x1B, 0x111, {}}, {0x0F, 0x112, {}}});
    const tBytes nit = NetworkSection(0x40, 1, Descriptor(0x40, Text("Bench")), {{1, 1, {}}});
    std::vector<tSdtService> services;
    for (uint16_t id = 1; id <= 10; ++id)
        services.push_back({id, 4, ServiceDescriptor(1, "Provider", "Service " + std::to_string(id))});
    const tBytes sdt = SdtSection(0x42, 1, 1, services);
    const tBytes payload(184, 0x5A);
    size_t written = 0;
    while (written < kFileBytes) {
        std::vector<tBytes> packets;
        AppendPackets(packets, Packetize(0x0000, {pat}, ccPat));
        AppendPackets(packets, Packetize(0x0100, {pmt1}, ccPmt1));
        AppendPackets(packets, Packetize(0x0110, {pmt2}, ccPmt2));
        AppendPackets(packets, Packetize(0x0010, {nit}, ccNit));
        AppendPackets(packets, Packetize(0x0011, {sdt}, ccSdt));
        while (packets.size() < 200) {
            const size_t i = packets.size();
            if (i % 10 == 0)
                packets.push_back(Packet(0x1FFF, false, 0, payload));
            else if (i % 4 == 0)
                packets.push_back(Packet(0x0102, i % 20 == 4, ccAudio++, payload));
            else
                packets.push_back(Packet(0x0101, i % 50 == 5, ccVideo++, payload));
        }
        for (const tBytes &packet : packets)
            written += std::fwrite(packet.data(), 1, packet.size(), file);
    }
    std::fclose(file);
    return path;
}

void BM_PlainRead(benchmark::State &state)
{
    const std::string &path = StreamPath();
    if (path.empty()) {
        state.SkipWithError("cannot write the stream");
        return;
    }
    std::vector<uint8_t> buffer(512 * 188);
    size_t total = 0;
    for (auto _ : state) {
        FILE *file = std::fopen(path.c_str(), "rb");
        uint32_t syncs = 0;
        size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) != 0) {
            for (size_t i = 0; i < got; i += 188)
                syncs += buffer[i] == 0x47;
            total += got;
        }
        std::fclose(file);
        benchmark::DoNotOptimize(syncs);
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
}

void BM_SiReadTsFile(benchmark::State &state)
{
    const std::string &path = StreamPath();
    if (path.empty()) {
        state.SkipWithError("cannot write the stream");
        return;
    }
    size_t total = 0;
    for (auto _ : state) {
        tSiCollector collector;
        SiReadTsFile(&collector, path.c_str(), nullptr);
        total += collector.packets * 188;
        benchmark::DoNotOptimize(collector.sdtActual.count);
        SiFreeAllTables(&collector);
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
}

} // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SiReadTsFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
