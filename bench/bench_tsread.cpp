// The section collector against libdvbpsi demultiplexing the same tables, on a 24 Mbit/s stream of
// four programmes that ffmpeg writes (PAT, PMTs, SDT, NIT), with crafted EIT present/following and
// schedule, TDT and TOT sections carried in place of null packets. A second stream is the same with
// its elementary-stream packets spread over 110 PIDs. Both run over the file from the page cache,
// in alternating rounds; the ratio is the collector's packet rate over libdvbpsi's.
//
// libdvbpsi is linked into this benchmark only (scripts/bench.sh installs it). The streams are made
// once below $TMPDIR.
#include "sections/sicollect.h"

#include "../tests/tslib/section_builder.h"
#include "bench_compare.h"
#include "bench_streams.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <dvbpsi/dvbpsi.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/demux.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/pat.h>
#include <dvbpsi/pmt.h>
#include <dvbpsi/sdt.h>
#include <dvbpsi/nit.h>
#include <dvbpsi/bat.h>
#include <dvbpsi/eit.h>
#include <dvbpsi/tot.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace SectionBuilder;
using BenchStreams::WriteAll;

namespace {

const size_t kPacket = 188;
const size_t kReadPackets = 512;
const int kSpreadPids = 110;

std::string TempFolder()
{
    return BenchStreams::CacheFolder();
}

// ffmpeg's multiplex: four programmes of CBR MPEG-2 video and MP2 audio at a 24 Mbit/s mux rate.
const char *const kBaseStream =
    "-f lavfi -i testsrc=duration=15:size=320x240:rate=25 "
    "-f lavfi -i sine=duration=15 -map 0:v -map 0:v -map 0:v -map 0:v -map 1:a -map 1:a -map 1:a "
    "-map 1:a -c:v mpeg2video -b:v 4.5M -minrate 4.5M -maxrate 4.5M -bufsize 1M -c:a mp2 "
    "-program program_num=1:title=One:st=0:st=4 -program program_num=2:title=Two:st=1:st=5 "
    "-program program_num=3:title=Three:st=2:st=6 -program program_num=4:title=Four:st=3:st=7 "
    "-muxrate 24000000 -mpegts_flags nit";

tBytes ShortEvent(const std::string &name, const std::string &text)
{
    tBytes payload = Text("eng");
    payload.push_back(static_cast<uint8_t>(name.size()));
    Append(payload, Text(name));
    payload.push_back(static_cast<uint8_t>(text.size()));
    Append(payload, Text(text));
    return Descriptor(0x4D, payload);
}

tBytes Events(uint16_t firstId, int count, uint16_t mjd)
{
    tBytes events;
    for (int i = 0; i < count; ++i) {
        tBytes loop = ShortEvent("Event " + std::to_string(firstId + i),
                                 "A programme of the benchmark stream with a short description of it.");
        Append(loop, Descriptor(0x54, {0x12, 0x00}));
        events =
            Append2(events, Event(static_cast<uint16_t>(firstId + i), mjd, 0x200000 + 0x10000 * uint32_t(i),
                                  0x013000, 4, 0, static_cast<uint16_t>(loop.size()), loop));
    }
    return events;
}

// The SI carousel: EIT present/following and eight schedule sections for each service, a TDT and a
// TOT, as packets of their PIDs.
std::vector<tBytes> SiCarousel()
{
    std::vector<tBytes> packets;
    uint8_t ccEit = 0, ccTime = 0;
    const uint16_t mjd = 0xEA1F;
    for (uint16_t service = 1; service <= 4; ++service) {
        std::vector<tBytes> sections;
        for (uint8_t s = 0; s < 2; ++s)
            sections.push_back(
                LongSection(0x4E, service, 3, s, 1, EitBody(Events(uint16_t(100 * service + s), 1, mjd))));
        for (uint8_t s = 0; s < 8; ++s)
            sections.push_back(LongSection(0x50, service, 7, s, 7,
                                           EitBody(Events(uint16_t(1000 * service + 4 * s), 4, mjd))));
        AppendPackets(packets, Packetize(0x0012, sections, ccEit));
        AppendPackets(packets, Packetize(0x0014, {TdtSection(mjd, 0x123456)}, ccTime));
    }
    const tBytes offset =
        Descriptor(0x58, {'D', 'E', 'U', 0x02, 0x01, 0x00, 0xEA, 0x1F, 0x02, 0x00, 0x00, 0x01, 0x00});
    AppendPackets(packets,
                  Packetize(0x0014, {TotSection(mjd, 0x123456, uint16_t(offset.size()), offset)}, ccTime));
    return packets;
}

// Null packets carry the SI carousel, up to one packet in twelve of the stream.
void CarrySi(std::vector<uint8_t> &stream)
{
    const std::vector<tBytes> carousel = SiCarousel();
    const size_t packets = stream.size() / kPacket;
    size_t carried = 0, next = 0;
    for (size_t i = 0; i < packets; ++i) {
        uint8_t *packet = stream.data() + i * kPacket;
        const uint16_t pid = uint16_t((packet[1] & 0x1F) << 8 | packet[2]);
        if (pid != 0x1FFF || carried * 12 >= i)
            continue;
        std::memcpy(packet, carousel[next].data(), kPacket);
        next = (next + 1) % carousel.size();
        ++carried;
    }
}

// Elementary-stream packets (every PID the SI does not use) moved onto PIDs from 0x0300 on, so that
// the stream holds kSpreadPids PIDs.
void SpreadPids(std::vector<uint8_t> &stream)
{
    const size_t packets = stream.size() / kPacket;
    std::set<uint16_t> kept;
    for (size_t i = 0; i < packets; ++i) {
        const uint8_t *packet = stream.data() + i * kPacket;
        const uint16_t pid = uint16_t((packet[1] & 0x1F) << 8 | packet[2]);
        if (pid < 0x0020 || pid == 0x1FFF || (pid >= 0x1000 && pid < 0x1010))
            kept.insert(pid);
    }
    const size_t spread = kSpreadPids - kept.size();
    size_t n = 0;
    for (size_t i = 0; i < packets; ++i) {
        uint8_t *packet = stream.data() + i * kPacket;
        const uint16_t pid = uint16_t((packet[1] & 0x1F) << 8 | packet[2]);
        if (kept.count(pid))
            continue;
        const uint16_t moved = uint16_t(0x0300 + n++ % spread);
        packet[1] = uint8_t((packet[1] & 0xE0) | moved >> 8);
        packet[2] = uint8_t(moved);
    }
}

struct tStreams
{
    std::string fullSi;
    std::string spread;
};

const tStreams &Streams()
{
    static tStreams streams;
    if (!streams.fullSi.empty())
        return streams;
    const std::string base = TempFolder() + "/bench_ts_base.ts";
    std::vector<uint8_t> bytes;
    if (!BenchStreams::MadeOnce(base, kBaseStream, bytes))
        return streams;
    CarrySi(bytes);
    const std::string fullSi = TempFolder() + "/bench_ts_fullsi.ts";
    if (!WriteAll(fullSi, bytes))
        return streams;
    SpreadPids(bytes);
    const std::string spread = TempFolder() + "/bench_ts_110pids.ts";
    if (!WriteAll(spread, bytes))
        return streams;
    streams.fullSi = fullSi;
    streams.spread = spread;
    return streams;
}

// --- libdvbpsi: one handle per PID of the PSI/SI; every table it completes is freed at once ---

struct tDvbpsiReader
{
    dvbpsi_t *handles[8192] = {};
    bool isDemux[8192] = {};
    bool isPmt[8192] = {};
    uint64_t tables = 0;
};

void Message(dvbpsi_t *, const dvbpsi_msg_level_t, const char *) {}

void OnPmt(void *data, dvbpsi_pmt_t *pmt)
{
    ++static_cast<tDvbpsiReader *>(data)->tables;
    dvbpsi_pmt_delete(pmt);
}

void OnPat(void *data, dvbpsi_pat_t *pat)
{
    auto *reader = static_cast<tDvbpsiReader *>(data);
    ++reader->tables;
    for (dvbpsi_pat_program_t *program = pat->p_first_program; program; program = program->p_next) {
        if (program->i_number == 0 || reader->handles[program->i_pid])
            continue;
        dvbpsi_t *handle = dvbpsi_new(Message, DVBPSI_MSG_NONE);
        if (handle && dvbpsi_pmt_attach(handle, program->i_number, OnPmt, reader)) {
            reader->handles[program->i_pid] = handle;
            reader->isPmt[program->i_pid] = true;
        } else if (handle) {
            dvbpsi_delete(handle);
        }
    }
    dvbpsi_pat_delete(pat);
}

void OnSdt(void *data, dvbpsi_sdt_t *sdt)
{
    ++static_cast<tDvbpsiReader *>(data)->tables;
    dvbpsi_sdt_delete(sdt);
}

void OnNit(void *data, dvbpsi_nit_t *nit)
{
    ++static_cast<tDvbpsiReader *>(data)->tables;
    dvbpsi_nit_delete(nit);
}

void OnBat(void *data, dvbpsi_bat_t *bat)
{
    ++static_cast<tDvbpsiReader *>(data)->tables;
    dvbpsi_bat_delete(bat);
}

void OnEit(void *data, dvbpsi_eit_t *eit)
{
    ++static_cast<tDvbpsiReader *>(data)->tables;
    dvbpsi_eit_delete(eit);
}

void OnTot(void *data, dvbpsi_tot_t *tot)
{
    ++static_cast<tDvbpsiReader *>(data)->tables;
    dvbpsi_tot_delete(tot);
}

void NewSubtable(dvbpsi_t *handle, uint8_t tableId, uint16_t extension, void *data)
{
    if (tableId == 0x40 || tableId == 0x41)
        dvbpsi_nit_attach(handle, tableId, extension, OnNit, data);
    else if (tableId == 0x42 || tableId == 0x46)
        dvbpsi_sdt_attach(handle, tableId, extension, OnSdt, data);
    else if (tableId == 0x4A)
        dvbpsi_bat_attach(handle, tableId, extension, OnBat, data);
    else if (tableId >= 0x4E && tableId <= 0x6F)
        dvbpsi_eit_attach(handle, tableId, extension, OnEit, data);
    else if (tableId == 0x70 || tableId == 0x73)
        dvbpsi_tot_attach(handle, tableId, extension, OnTot, data);
}

void OpenDvbpsi(tDvbpsiReader &reader)
{
    reader.handles[0] = dvbpsi_new(Message, DVBPSI_MSG_NONE);
    dvbpsi_pat_attach(reader.handles[0], OnPat, &reader);
    for (uint16_t pid : {0x0010, 0x0011, 0x0012, 0x0014}) {
        reader.handles[pid] = dvbpsi_new(Message, DVBPSI_MSG_NONE);
        dvbpsi_AttachDemux(reader.handles[pid], NewSubtable, &reader);
        reader.isDemux[pid] = true;
    }
}

void CloseDvbpsi(tDvbpsiReader &reader)
{
    for (int pid = 0; pid < 8192; ++pid) {
        dvbpsi_t *handle = reader.handles[pid];
        if (!handle)
            continue;
        if (pid == 0)
            dvbpsi_pat_detach(handle);
        else if (reader.isPmt[pid])
            dvbpsi_pmt_detach(handle);
        else if (reader.isDemux[pid])
            dvbpsi_DetachDemux(handle);
        dvbpsi_delete(handle);
    }
}

// Reads the file as SiReadTsFile does (blocks of 512 packets) and pushes every packet of a PID
// that has a decoder.
double DvbpsiRead(const std::string &path, uint64_t *tables)
{
    const double start = BenchCompare::Now();
    auto *reader = new tDvbpsiReader;
    OpenDvbpsi(*reader);
    std::vector<uint8_t> buffer(kReadPackets * kPacket);
    FILE *file = std::fopen(path.c_str(), "rb");
    size_t got = 0;
    while (file && (got = std::fread(buffer.data(), 1, buffer.size(), file)) >= kPacket) {
        for (size_t at = 0; at + kPacket <= got; at += kPacket) {
            uint8_t *packet = buffer.data() + at;
            if (packet[0] != 0x47)
                continue;
            dvbpsi_t *handle = reader->handles[(packet[1] & 0x1F) << 8 | packet[2]];
            if (handle)
                dvbpsi_packet_push(handle, packet);
        }
    }
    if (file)
        std::fclose(file);
    *tables = reader->tables;
    CloseDvbpsi(*reader);
    delete reader;
    return BenchCompare::Now() - start;
}

double CollectorRead(const std::string &path, uint64_t *packets)
{
    const double start = BenchCompare::Now();
    tSiCollector collector;
    SiReadTsFile(&collector, path.c_str(), nullptr);
    *packets = collector.packets;
    SiFreeAllTables(&collector);
    return BenchCompare::Now() - start;
}

double PlainRead(const std::string &path)
{
    const double start = BenchCompare::Now();
    std::vector<uint8_t> buffer(kReadPackets * kPacket);
    FILE *file = std::fopen(path.c_str(), "rb");
    uint32_t syncs = 0;
    size_t got = 0;
    while (file && (got = std::fread(buffer.data(), 1, buffer.size(), file)) != 0)
        for (size_t i = 0; i < got; i += kPacket)
            syncs += buffer[i] == 0x47;
    if (file)
        std::fclose(file);
    benchmark::DoNotOptimize(syncs);
    return BenchCompare::Now() - start;
}

void CompareRow(const std::string &name, const std::string &path, int rounds)
{
    uint64_t packets = 0, tables = 0;
    CollectorRead(path, &packets); // warms the page cache
    const BenchCompare::tResult result = BenchCompare::Alternate(
        rounds, [&] { return CollectorRead(path, &packets); }, [&] { return DvbpsiRead(path, &tables); });
    const double packetCount = double(packets);
    BenchCompare::PrintRow(name, result, packetCount, packetCount, "packet");
    std::printf("%-58s packet rate: collector %.1f Mpkt/s, libdvbpsi %.1f Mpkt/s, rate ratio %.2fx "
                "(plain read %.1f ms)\n",
                "", packetCount / result.project * 1e-6, packetCount / result.peer * 1e-6,
                result.peer / result.project, PlainRead(path) * 1e3);
}

void BM_SiReadTsFile(benchmark::State &state)
{
    const std::string &path = Streams().fullSi;
    for (auto _ : state) {
        uint64_t packets = 0;
        CollectorRead(path, &packets);
        state.SetItemsProcessed(state.items_processed() + int64_t(packets));
    }
}

void BM_Dvbpsi(benchmark::State &state)
{
    const std::string &path = Streams().fullSi;
    for (auto _ : state) {
        uint64_t tables = 0;
        DvbpsiRead(path, &tables);
    }
}

} // namespace

BENCHMARK(BM_SiReadTsFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dvbpsi)->Unit(benchmark::kMillisecond);

// Without arguments: the alternating comparison. With --benchmark_* arguments: Google Benchmark.
int main(int argc, char **argv)
{
    const tStreams &streams = Streams();
    if (streams.fullSi.empty()) {
        std::fprintf(stderr, "cannot make the streams (is ffmpeg installed?)\n");
        return 1;
    }
    if (argc > 1) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    }
    const int rounds = 9;
    CompareRow("SiReadTsFile, 4 programmes, full SI vs libdvbpsi", streams.fullSi, rounds);
    CompareRow("SiReadTsFile, packets over 110 PIDs vs libdvbpsi", streams.spread, rounds);
    return 0;
}
