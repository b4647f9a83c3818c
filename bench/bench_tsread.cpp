// The section collector against libdvbpsi demultiplexing the same tables, with a plain read() of
// the same file in the same rounds as the limit, on three streams:
// - four SD programmes that ffmpeg writes at a 24 Mbit/s mux rate (PAT, PMTs, SDT, NIT), with
//   crafted EIT present/following and schedule, TDT and TOT sections carried in place of null
//   packets: mostly elementary-stream packets on 18 PIDs;
// - the same with its elementary-stream packets spread over 100 PIDs in all;
// - an SI-heavy stream of sections only, over 110 PIDs: a PAT of 105 programmes, a PMT on a PID of
//   each, SDT, NIT, EIT present/following and schedule for every service, TDT and TOT, repeated.
// All run over the file from the page cache in alternating rounds; the ratios are packet rates.
// libdvbpsi is fed only the packets of PIDs it has a decoder for (the PSI/SI PIDs).
//
// libdvbpsi is linked into this benchmark only (scripts/bench.sh installs it). The streams are made
// once below $BENCH_DIR (default $TMPDIR).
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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace SectionBuilder;

namespace {

const size_t kPacket = 188;
// Blocks of the reads: the collector's own (SiReadTsFile reads 4096 packets at a time), so that the
// peer and the limit read the file as it does.
const size_t kReadPackets = 4096;
const int kEsSpreadPids = 100;
const uint16_t kSiPrograms = 105; // with PAT, NIT, SDT, EIT and TDT/TOT: 110 PIDs
const size_t kSiHeavyPackets = 240000;

std::string TempFolder()
{
    return BenchStreams::CacheFolder();
}

// ffmpeg's multiplex: four SD programmes of CBR MPEG-2 video and MP2 audio at a 24 Mbit/s mux rate.
const char *const kBaseStream =
    "-f lavfi -i testsrc=duration=15:size=720x576:rate=25 "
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

// A service's EIT: present/following of one event a section, then schedule sections of four events.
std::vector<tBytes> ServiceEit(uint16_t service, uint8_t scheduleSections, uint16_t firstEvent,
                               uint16_t firstScheduled, uint16_t mjd)
{
    std::vector<tBytes> sections;
    for (uint8_t s = 0; s < 2; ++s)
        sections.push_back(
            LongSection(0x4E, service, 3, s, 1, EitBody(Events(uint16_t(firstEvent + s), 1, mjd))));
    for (uint8_t s = 0; s < scheduleSections; ++s)
        sections.push_back(LongSection(0x50, service, 7, s, uint8_t(scheduleSections - 1),
                                       EitBody(Events(uint16_t(firstScheduled + 4 * s), 4, mjd))));
    return sections;
}

// The SI carousel: EIT present/following and eight schedule sections for each service, a TDT and a
// TOT, as packets of their PIDs.
std::vector<tBytes> SiCarousel()
{
    std::vector<tBytes> packets;
    uint8_t ccEit = 0, ccTime = 0;
    const uint16_t mjd = 0xEA1F;
    for (uint16_t service = 1; service <= 4; ++service) {
        const std::vector<tBytes> sections =
            ServiceEit(service, 8, uint16_t(100 * service), uint16_t(1000 * service), mjd);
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
// the stream holds pidCount PIDs.
void SpreadPids(std::vector<uint8_t> &stream, size_t pidCount)
{
    const size_t packets = stream.size() / kPacket;
    std::set<uint16_t> kept;
    for (size_t i = 0; i < packets; ++i) {
        const uint8_t *packet = stream.data() + i * kPacket;
        const uint16_t pid = uint16_t((packet[1] & 0x1F) << 8 | packet[2]);
        if (pid < 0x0020 || pid == 0x1FFF || (pid >= 0x1000 && pid < 0x1010))
            kept.insert(pid);
    }
    const size_t spread = pidCount - kept.size();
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

// One turn of the SI-heavy carousel: sections by PID, in the order they are sent.
struct tCarouselPart
{
    uint16_t pid;
    std::vector<tBytes> sections;
    bool packed;
};

uint16_t PmtPid(uint16_t program)
{
    return uint16_t(0x0100 + program);
}

std::vector<tCarouselPart> SiHeavyCarousel()
{
    const uint16_t mjd = 0xEA1F;
    std::vector<std::pair<uint16_t, uint16_t>> programs{{0, 0x0010}};
    std::vector<tSdtService> services;
    std::vector<tNitStream> streams{{1, 2, {}}};
    for (uint16_t program = 1; program <= kSiPrograms; ++program) {
        programs.push_back({program, PmtPid(program)});
        services.push_back(
            {program, 4, ServiceDescriptor(1, "Provider", "Service " + std::to_string(program))});
    }
    std::vector<tCarouselPart> parts;
    parts.push_back({0x0000, {PatSection(1, programs)}, false});
    parts.push_back({0x0010, {NetworkSection(0x40, 1, Descriptor(0x40, Text("Network")), streams)}, false});
    // The services in three SDT sections of 35, each within the 1024 bytes of an SI section.
    const size_t perSection = (services.size() + 2) / 3;
    std::vector<tBytes> sdt;
    for (uint8_t s = 0; s < 3; ++s) {
        const auto from = services.begin() + std::min(services.size(), s * perSection);
        const auto to = services.begin() + std::min(services.size(), (s + 1u) * perSection);
        sdt.push_back(SdtSection(0x42, 1, 2, std::vector<tSdtService>(from, to), 0, s, 2));
    }
    parts.push_back({0x0011, sdt, false});
    for (uint16_t program = 1; program <= kSiPrograms; ++program) {
        parts.push_back(
            {PmtPid(program),
             {PmtSection(program, uint16_t(0x1100 + program), {},
                         {{0x02, uint16_t(0x1100 + program), {}}, {0x04, uint16_t(0x1200 + program), {}}})},
             false});
        parts.push_back({0x0012,
                         ServiceEit(program, 2, uint16_t(10 * program), uint16_t(1000 + 10 * program), mjd),
                         true});
    }
    const tBytes offset =
        Descriptor(0x58, {'D', 'E', 'U', 0x02, 0x01, 0x00, 0xEA, 0x1F, 0x02, 0x00, 0x00, 0x01, 0x00});
    parts.push_back({0x0014,
                     {TdtSection(mjd, 0x123456), TotSection(mjd, 0x123456, uint16_t(offset.size()), offset)},
                     false});
    return parts;
}

// The carousel turn after turn, each PID's continuity counter running on, up to kSiHeavyPackets.
std::vector<uint8_t> SiHeavyStream()
{
    const std::vector<tCarouselPart> carousel = SiHeavyCarousel();
    std::vector<uint8_t> counters(8192, 0);
    std::vector<uint8_t> stream;
    while (stream.size() < kSiHeavyPackets * kPacket)
        for (const tCarouselPart &part : carousel)
            for (const tBytes &packet : Packetize(part.pid, part.sections, counters[part.pid], part.packed))
                stream.insert(stream.end(), packet.begin(), packet.end());
    return stream;
}

size_t PidCount(const std::vector<uint8_t> &stream)
{
    std::set<uint16_t> pids;
    for (size_t at = 0; at + kPacket <= stream.size(); at += kPacket)
        pids.insert(uint16_t((stream[at + 1] & 0x1F) << 8 | stream[at + 2]));
    return pids.size();
}

struct tStream
{
    std::string name;
    std::string path;
    size_t pids = 0;
};

bool Kept(std::vector<tStream> &streams, const std::string &name, const std::string &file,
          const std::vector<uint8_t> &bytes)
{
    const std::string path = TempFolder() + "/" + file;
    if (!BenchStreams::WriteIfChanged(path, bytes))
        return false;
    streams.push_back({name, path, PidCount(bytes)});
    return true;
}

// The three streams; empty when one cannot be made.
const std::vector<tStream> &Streams()
{
    static std::vector<tStream> streams;
    if (!streams.empty())
        return streams;
    std::vector<uint8_t> bytes;
    if (!BenchStreams::MadeOnce(TempFolder() + "/bench_ts_sd4.ts", kBaseStream, bytes))
        return streams;
    CarrySi(bytes);
    std::vector<tStream> made;
    if (!Kept(made, "4 SD programmes + EIT/TDT/TOT", "bench_ts_sd4_si.ts", bytes))
        return streams;
    SpreadPids(bytes, kEsSpreadPids);
    if (!Kept(made, "the same, ES spread over 100 PIDs", "bench_ts_sd4_100pids.ts", bytes))
        return streams;
    if (!Kept(made, "SI-heavy: sections only, 110 PIDs", "bench_ts_si_110pids.ts", SiHeavyStream()))
        return streams;
    streams = made;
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

// Reads the file as SiReadTsFile does and pushes every packet of a PID that has a decoder.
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

// The limit: read() of the file in the same blocks, looking at each packet's sync byte.
double PlainRead(const std::string &path)
{
    const double start = BenchCompare::Now();
    std::vector<uint8_t> buffer(kReadPackets * kPacket);
    const int fd = open(path.c_str(), O_RDONLY);
    uint32_t syncs = 0;
    ssize_t got = 0;
    while (fd >= 0 && (got = read(fd, buffer.data(), buffer.size())) > 0)
        for (ssize_t i = 0; i + ssize_t(kPacket) <= got; i += ssize_t(kPacket))
            syncs += buffer[size_t(i)] == 0x47;
    if (fd >= 0)
        close(fd);
    benchmark::DoNotOptimize(syncs);
    return BenchCompare::Now() - start;
}

void CompareRow(const tStream &stream, int rounds)
{
    uint64_t packets = 0, tables = 0;
    CollectorRead(stream.path, &packets); // warms the page cache
    const std::vector<double> seconds = BenchCompare::AlternateRuns(
        rounds, {[&] { return CollectorRead(stream.path, &packets); },
                 [&] { return DvbpsiRead(stream.path, &tables); }, [&] { return PlainRead(stream.path); }});
    const double rate = double(packets) * 1e-6;
    std::printf("%-36s %4zu PIDs %7.0f kpkt | Mpkt/s: collector %6.1f  libdvbpsi %6.1f  read() %6.1f | "
                "collector/libdvbpsi %5.2fx  collector/read() %5.2fx | libdvbpsi gave %llu tables\n",
                stream.name.c_str(), stream.pids, double(packets) * 1e-3, rate / seconds[0],
                rate / seconds[1], rate / seconds[2], seconds[1] / seconds[0], seconds[2] / seconds[0],
                static_cast<unsigned long long>(tables));
    std::fflush(stdout);
}

void BM_SiReadTsFile(benchmark::State &state)
{
    const std::string &path = Streams().at(size_t(state.range(0))).path;
    for (auto _ : state) {
        uint64_t packets = 0;
        CollectorRead(path, &packets);
        state.SetItemsProcessed(state.items_processed() + int64_t(packets));
    }
}

void BM_Dvbpsi(benchmark::State &state)
{
    const std::string &path = Streams().at(size_t(state.range(0))).path;
    for (auto _ : state) {
        uint64_t tables = 0;
        DvbpsiRead(path, &tables);
    }
}

void BM_PlainRead(benchmark::State &state)
{
    const std::string &path = Streams().at(size_t(state.range(0))).path;
    for (auto _ : state)
        PlainRead(path);
}

} // namespace

BENCHMARK(BM_SiReadTsFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dvbpsi)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Without arguments: the alternating comparison. With --benchmark_* arguments: Google Benchmark,
// the argument the stream (0 SD programmes, 1 spread over 100 PIDs, 2 SI-heavy).
int main(int argc, char **argv)
{
    const std::vector<tStream> &streams = Streams();
    if (streams.empty()) {
        std::fprintf(stderr, "cannot make the streams (is ffmpeg installed?)\n");
        return 1;
    }
    if (argc > 1) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    }
    const int rounds = 11;
    for (const tStream &stream : streams)
        CompareRow(stream, rounds);
    return 0;
}
