// Storage-tree benchmarks: listing a section of 1000 snapshots and copying a 256 MiB transport
// stream between two storages, each beside the plain operation it stands on.
// Without arguments it compares, in alternating rounds: copying a section of 4 KiB snapshots
// through the tree (Section::copyTo, as downloading does) against `cp -r` of the folder, for folders
// of 100, 1000 and 10000 files (a kind holds at most 1000 snapshots, so the figures are per file
// handled); listing sections (Section::loadChildren) against readdir with and without an fstatat
// per entry, for 100, 1000 and 10000 snapshots, the 10000 as ten stores of 1000 so that both sides
// list the same files (bench_listing.h). Then the CPU time of one device-poll tick of an idle
// program (DeviceListModel::updateList over the real mount table), beside one read of the mount
// table. With --benchmark_* arguments: the Google benchmarks.

#include "tree/devicelist.h"
#include "tree/section.h"
#include "tree/storage.h"

#include "bench_compare.h"
#include "bench_cp.h"
#include "bench_listing.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

using namespace Ostrel::Models;

namespace {

QTemporaryDir *g_work = nullptr;

QString storeWith1000Snapshots()
{
    static QString root;
    if (root.isEmpty()) {
        root = g_work->path() + QStringLiteral("/shots/");
        QDir().mkpath(root + QStringLiteral("QX410MEM/SNAPSHOT"));
        for (int i = 1; i <= 1000; ++i) {
            QFile f(root + QStringLiteral("QX410MEM/SNAPSHOT/SNAP%1.PNG").arg(i, 4, 10, QLatin1Char('0')));
            f.open(QIODevice::WriteOnly);
            f.write("png");
        }
    }
    return root;
}

QString storeWithStream()
{
    static QString root;
    if (root.isEmpty()) {
        root = g_work->path() + QStringLiteral("/ts/");
        QDir().mkpath(root + QStringLiteral("QX410MEM/TS"));
        QFile f(root + QStringLiteral("QX410MEM/TS/TS01.TS"));
        f.open(QIODevice::WriteOnly);
        const QByteArray block(1 << 20, char(0x47));
        for (int i = 0; i < 256; ++i)
            f.write(block);
    }
    return root;
}

// Lists the snapshot section of the store at root, a new section each round.
void listSnapshotsOf(benchmark::State &state, const QString &root)
{
    Storage storage(nullptr, root, AnalyserStorage);
    storage.loadChildren();
    for (auto _ : state) {
        Section section(&storage, SnapshotType);
        section.loadChildren();
        benchmark::DoNotOptimize(section.childCount());
    }
}

void ListSectionOf1000Snapshots(benchmark::State &state)
{
    listSnapshotsOf(state, storeWith1000Snapshots());
}
BENCHMARK(ListSectionOf1000Snapshots)->Unit(benchmark::kMillisecond);

void PlainListingOf1000Snapshots(benchmark::State &state)
{
    const QString folder = storeWith1000Snapshots() + QStringLiteral("QX410MEM/SNAPSHOT");
    for (auto _ : state)
        benchmark::DoNotOptimize(QDir(folder).entryList(QDir::Files).size());
}
BENCHMARK(PlainListingOf1000Snapshots)->Unit(benchmark::kMillisecond);

QString storeWithSmallFiles(int count);

// The first 1000 of a folder of 10000 snapshots: the walk reads the whole folder to order it.
void ListSectionOf10000Snapshots(benchmark::State &state)
{
    listSnapshotsOf(state, storeWithSmallFiles(10000));
}
BENCHMARK(ListSectionOf10000Snapshots)->Unit(benchmark::kMillisecond);

void CopyStreamThroughTheTree(benchmark::State &state)
{
    Storage from(nullptr, storeWithStream(), AnalyserStorage);
    from.loadChildren();
    Section *streams = from.section(TransportStreamType);
    streams->loadChildren();
    const QString target = g_work->path() + QStringLiteral("/copy/");
    for (auto _ : state) {
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        Storage to(nullptr, target, AnalyserStorage);
        if (streams->file(0)->copyTo(&to) != 1) {
            state.SkipWithError("the copy failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 1024 * 1024);
}
BENCHMARK(CopyStreamThroughTheTree)->Unit(benchmark::kMillisecond)->UseRealTime();

void CopyStreamWithCp(benchmark::State &state)
{
    const QString source = storeWithStream() + QStringLiteral("QX410MEM/TS/TS01.TS");
    const QString target = g_work->path() + QStringLiteral("/cp.ts");
    for (auto _ : state) {
        QFile::remove(target);
        benchmark::DoNotOptimize(QProcess::execute(QStringLiteral("cp"), {source, target}));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 1024 * 1024);
}
BENCHMARK(CopyStreamWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Alternating comparisons ------------------------------------------------------------------

QString storeWithSmallFiles(int count)
{
    const QString root = g_work->path() + QStringLiteral("/small%1/").arg(count);
    QDir().mkpath(root + QStringLiteral("QX410MEM/SNAPSHOT"));
    const QByteArray bytes(4096, 'p');
    for (int n = 1; n <= count; ++n) {
        QFile f(root + QStringLiteral("QX410MEM/SNAPSHOT/SNAP%1.PNG")
                           .arg(n, count > 1000 ? 5 : 4, 10, QLatin1Char('0')));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    return root;
}

double copySectionThroughTree(Section *section, const QString &target, int *copied)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    Storage to(nullptr, target, AnalyserStorage);
    const double start = BenchCompare::Now();
    *copied = section->copyTo(&to);
    return BenchCompare::Now() - start;
}

double listSection(Storage *storage, int *listed)
{
    const double start = BenchCompare::Now();
    auto section = std::make_unique<Section>(storage, SnapshotType);
    section->loadChildren();
    *listed = section->childCount();
    const double seconds = BenchCompare::Now() - start;
    return seconds;
}

void compareSections()
{
    for (int count : {100, 1000, 10000}) {
        const QString root = storeWithSmallFiles(count);
        const QString folder = root + QStringLiteral("QX410MEM/SNAPSHOT");
        Storage from(nullptr, root, AnalyserStorage);
        from.loadChildren();
        Section *snapshots = from.section(SnapshotType);
        snapshots->loadChildren();
        const double handled = snapshots->childCount();
        const QString target = g_work->path() + QStringLiteral("/tree-copy/");
        const int rounds = count >= 1000 ? 5 : 9;
        int copied = 0;
        const BenchCompare::tResult copy = BenchCompare::Alternate(
            rounds, [&] { return copySectionThroughTree(snapshots, target, &copied); },
            [&] { return BenchCompare::CopyFolderWithCp(folder, target); });
        if (copied != int(handled))
            std::fprintf(stderr, "copied %d of %d\n", copied, int(handled));
        BenchCompare::PrintRow("Section::copyTo vs cp -r, folder of " + std::to_string(count), copy, handled,
                               double(count));
    }
}

// Each section listed anew, as opening it does, from stores of at most 1000 snapshots each.
void compareListings()
{
    for (int count : {100, 1000, 10000}) {
        const QStringList roots =
            BenchCompare::SnapshotStores(g_work->path() + QStringLiteral("/list%1").arg(count), count);
        std::vector<std::unique_ptr<Storage>> storages;
        for (const QString &root : roots) {
            storages.push_back(std::make_unique<Storage>(nullptr, root, AnalyserStorage));
            storages.back()->loadChildren();
        }
        BenchCompare::CompareListings("Section::loadChildren", count, BenchCompare::SnapshotFolders(roots),
                                      15, [&](int *listed) {
                                          double seconds = 0;
                                          *listed = 0;
                                          for (const auto &storage : storages) {
                                              int one = 0;
                                              seconds += listSection(storage.get(), &one);
                                              *listed += one;
                                          }
                                          return seconds;
                                      });
    }
}

double pollTick(DeviceListModel &model)
{
    const double start = BenchCompare::CpuNow();
    model.updateList();
    return BenchCompare::CpuNow() - start;
}

double readMountTable()
{
    const double start = BenchCompare::CpuNow();
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (table.open(QIODevice::ReadOnly))
        benchmark::DoNotOptimize(table.readAll().size());
    return BenchCompare::CpuNow() - start;
}

void comparePoll()
{
    DeviceListModel model;
    model.updateList();
    const BenchCompare::tResult tick = BenchCompare::Alternate(
        201, [&] { return pollTick(model); }, [] { return readMountTable(); });
    std::printf("%-58s project %10.3f ms CPU   peer %10.3f ms CPU (one read of the mount table)\n",
                "device-poll tick of the idle program", tick.project * 1e3, tick.peer * 1e3);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    g_work = &work;
    if (argc > 1) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    }
    comparePoll();
    compareSections();
    compareListings();
    return 0;
}
