// Storage-tree benchmarks: listing a section of 1000 snapshots beside the plain operation it stands
// on.
// Without arguments it compares, in alternating rounds: copying 100, 1000 and 10000 snapshots of
// 4 KiB through the tree (Section::copyTo of each storage's snapshot section into a storage of its
// own, as downloading does) against `cp -r` of the same storages' folders in one command, with a
// `sync` before every copy round and cp's process start taken out (bench_cp.h), both with the flush
// (the store's own; cp then `sync -f`) and without; a kind holds at most 1000 snapshots, so the
// files are spread over storages of 1000 at most and both sides copy the same files. A 256 MiB
// stream copied through the tree against `cp` the same way. Listing sections
// (Section::loadChildren) against readdir with and without an fstatat per entry, for 100, 1000 and
// 10000 snapshots, the 10000 as ten stores of 1000 so that both sides list the same files
// (bench_listing.h). Then
// the CPU time of one device-poll tick of an idle program (DeviceListModel::updateList over the real
// mount table), beside one read of the mount table. $BENCH_ONLY=poll, small, big or list runs one
// group. With --benchmark_* arguments: the Google benchmarks.

#include "store/filestore.h"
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
#include <QTemporaryDir>

#include <algorithm>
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

// The storages holding count snapshots of 4 KiB, at most 1000 each (the kind's maximum).
std::vector<QString> storagesWithSmallFiles(int count)
{
    std::vector<QString> roots;
    const QByteArray bytes(4096, 'p');
    for (int first = 0; first < count; first += 1000) {
        const QString root = g_work->path() + QStringLiteral("/spread%1-%2/").arg(count).arg(first / 1000);
        QDir().mkpath(root + QStringLiteral("QX410MEM/SNAPSHOT"));
        for (int n = 1; n <= std::min(1000, count - first); ++n) {
            QFile f(root + QStringLiteral("QX410MEM/SNAPSHOT/SNAP%1.PNG").arg(n, 4, 10, QLatin1Char('0')));
            if (f.open(QIODevice::WriteOnly))
                f.write(bytes);
        }
        roots.push_back(root);
    }
    return roots;
}

// Storages made fresh below target, one per source, attached (which makes their folders, as cp -r
// does) inside the timed part.
struct tTargets
{
    std::vector<std::unique_ptr<Storage>> storages;

    tTargets(const QString &target, size_t count, bool flushed)
    {
        for (size_t i = 0; i < count; ++i) {
            const QString root = target + QStringLiteral("%1/").arg(i);
            QDir().mkpath(root);
            storages.push_back(std::make_unique<Storage>(nullptr, root, AnalyserStorage));
            if (!flushed) {
                storages.back()->drive()->flush = nullptr;
                storages.back()->drive()->flushFolder = nullptr;
            }
        }
    }
};

// Copies each source section into a storage of its own below target; the seconds.
double copySectionsThroughTree(const std::vector<Section *> &sections, const QString &target, bool flushed,
                               int *copied)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    BenchCompare::Clean();
    const double start = BenchCompare::Now();
    tTargets targets(target, sections.size(), flushed);
    *copied = 0;
    for (size_t i = 0; i < sections.size(); ++i)
        *copied += sections[i]->copyTo(targets.storages[i].get());
    return BenchCompare::Now() - start;
}

void compareSectionCopies()
{
    const BenchCompare::tPeerStart start(g_work->path() + QStringLiteral("/cp-start"));
    const QString target = g_work->path() + QStringLiteral("/tree-copy");
    const QString peerTarget = g_work->path() + QStringLiteral("/cp-copy");
    for (int count : {100, 1000, 10000}) {
        const std::vector<QString> roots = storagesWithSmallFiles(count);
        std::vector<std::unique_ptr<Storage>> sources;
        std::vector<Section *> sections;
        int handled = 0;
        for (const QString &root : roots) {
            sources.push_back(std::make_unique<Storage>(nullptr, root, AnalyserStorage));
            sources.back()->loadChildren();
            sections.push_back(sources.back()->section(SnapshotType));
            sections.back()->loadChildren();
            handled += sections.back()->childCount();
        }
        const int rounds = count >= 10000 ? 7 : 9;
        int copied = 0;
        BenchCompare::CompareCopies(
            "Section::copyTo vs cp -r, " + std::to_string(count) + " files", rounds, handled, double(count),
            [&](bool flushed) {
                const double seconds = copySectionsThroughTree(
                    sections, BenchCompare::FreshFolder(target) + QLatin1Char('/'), flushed, &copied);
                if (copied != handled || handled != count)
                    std::fprintf(stderr, "copied %d of %d (%d files)\n", copied, handled, count);
                return seconds;
            },
            [&](bool flushed) {
                return BenchCompare::CopyWithCp(roots, BenchCompare::FreshFolder(peerTarget), flushed, start);
            });
    }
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

void compareStreamCopy()
{
    Storage from(nullptr, storeWithStream(), AnalyserStorage);
    from.loadChildren();
    Section *streams = from.section(TransportStreamType);
    streams->loadChildren();
    const BenchCompare::tPeerStart start(g_work->path() + QStringLiteral("/cp-start"));
    const QString target = g_work->path() + QStringLiteral("/stream-copy/");
    const QString peerTarget = g_work->path() + QStringLiteral("/cp-stream/");
    const QString file = storeWithStream() + QStringLiteral("QX410MEM/TS/TS01.TS");
    BenchCompare::CompareCopies(
        "Section::copyTo vs cp, a 256 MiB stream", 7, 1, 1,
        [&](bool flushed) {
            int copied = 0;
            const double seconds = copySectionsThroughTree({streams}, target, flushed, &copied);
            if (copied != 1)
                std::fprintf(stderr, "the stream copy failed\n");
            return seconds;
        },
        [&](bool flushed) { return BenchCompare::CopyWithCp({file}, peerTarget, flushed, start); }, "copy");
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
    // $BENCH_ONLY names one group: poll, small, big or list.
    if (BenchCompare::Wanted("poll"))
        comparePoll();
    if (BenchCompare::Wanted("small"))
        compareSectionCopies();
    if (BenchCompare::Wanted("big"))
        compareStreamCopy();
    if (BenchCompare::Wanted("list"))
        compareListings();
    return 0;
}
