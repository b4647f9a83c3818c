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
// mount table), beside one read of the mount table. Then flushed copies of 100, 1000 and 10000
// files of 4 KiB and of 100 files of 1 MiB through the tree and through the store (FmCopyFiles),
// against `cp -r` + `sync -f` and `rsync -r --fsync`. Then copies of 30 snapshots of 4-16 KiB
// through the tree onto a FAT32 stick served by fusefat, into an empty snapshot folder and into one
// already holding 150 and 300 files, against `cp` + `sync -f` of the same files into the same
// folder of an identical stick; each round of either side gets a stick made afresh. $BENCH_ONLY=poll,
// small, big, list, batch or fat runs one group. Everything is made below $BENCH_DIR (default: the
// system's temporary folder), and each round's copy goes with its round. With --benchmark_*
// arguments: the Google benchmarks.

#include "store/attach.h"
#include "store/copies.h"
#include "store/drive.h"
#include "store/kinds.h"
#include "store/localdrive.h"
#include "tree/devicelist.h"
#include "tree/section.h"
#include "tree/storage.h"

#include "bench_compare.h"
#include "bench_cp.h"
#include "bench_fat.h"
#include "bench_listing.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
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

// The storages holding count snapshots of size bytes (4 KiB unless told), at most 1000 each (the
// kind's maximum).
std::vector<QString> storagesWithSmallFiles(int count, int size = 4096)
{
    std::vector<QString> roots;
    const QByteArray bytes(size, 'p');
    for (int first = 0; first < count; first += 1000) {
        const QString root =
            g_work->path() + QStringLiteral("/spread%1-%2-%3/").arg(count).arg(size).arg(first / 1000);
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
                const QString folder = BenchCompare::FreshFolder(target);
                const double seconds =
                    copySectionsThroughTree(sections, folder + QLatin1Char('/'), flushed, &copied);
                if (copied != handled || handled != count)
                    std::fprintf(stderr, "copied %d of %d (%d files)\n", copied, handled, count);
                QDir(folder).removeRecursively();
                return seconds;
            },
            [&](bool flushed) {
                const QString folder = BenchCompare::FreshFolder(peerTarget);
                const double seconds = BenchCompare::CopyWithCp(roots, folder, flushed, start);
                QDir(folder).removeRecursively();
                return seconds;
            });
    }
}

// The store's copy of many files: FmCopyFiles of every source's snapshots into a drive of its own
// below target, made and attached in the timed part as the tree's storages are; the seconds.
double copyThroughStore(const std::vector<tFmDrive *> &sources,
                        const std::vector<std::vector<tFmCopyItem>> &items, const QString &target,
                        int *copied)
{
    QDir().mkpath(target);
    BenchCompare::Clean();
    const double start = BenchCompare::Now();
    *copied = 0;
    for (size_t i = 0; i < sources.size(); ++i) {
        const QString root = target + QStringLiteral("%1/").arg(i);
        QDir().mkpath(root);
        tFmDrive drive;
        std::memset(&drive, 0, sizeof drive);
        LocalDriveBind(&drive, &root);
        FmAttachDrive(&drive);
        std::vector<tFmCopyItem> work = items[i];
        *copied += FmCopyFiles(sources[i], &drive, work.data(), int(work.size()), nullptr);
        FmDetachDrive(&drive);
    }
    return BenchCompare::Now() - start;
}

// Flushed copies of many files: through the tree (Section::copyTo, as downloading does) and
// through the store (FmCopyFiles), against `cp -r` + `sync -f` (the limit: one flush for all) and
// `rsync -r --fsync` (a flush per file), the four in alternating rounds, each after a `sync`.
void compareBatchCopies()
{
    const BenchCompare::tPeerStart start(g_work->path() + QStringLiteral("/batch-start"));
    struct Size
    {
        int count;
        int bytes;
        int rounds;
    };
    for (const Size &size :
         {Size{100, 4096, 9}, Size{1000, 4096, 9}, Size{10000, 4096, 5}, Size{100, 1 << 20, 7}}) {
        const std::vector<QString> roots = storagesWithSmallFiles(size.count, size.bytes);
        std::vector<std::unique_ptr<Storage>> storages;
        std::vector<Section *> sections;
        std::vector<tFmDrive *> drives;
        std::vector<std::vector<tFmCopyItem>> items;
        for (const QString &root : roots) {
            storages.push_back(std::make_unique<Storage>(nullptr, root, AnalyserStorage));
            storages.back()->loadChildren();
            sections.push_back(storages.back()->section(SnapshotType));
            sections.back()->loadChildren();
            drives.push_back(storages.back()->drive());
            items.emplace_back();
            for (int i = 0; i < sections.back()->childCount(); ++i)
                items.back().push_back({sections.back()->file(i)->fileIdx(), 0, 0, 0});
        }
        const QString what = std::to_string(size.count).c_str() + QStringLiteral(" x ") +
                             (size.bytes >= (1 << 20) ? QStringLiteral("%1 MiB").arg(size.bytes >> 20)
                                                      : QStringLiteral("%1 KiB").arg(size.bytes >> 10));
        const QString base = g_work->path() + QStringLiteral("/batch");
        int copied = 0;
        auto check = [&](const char *side) {
            if (copied != size.count)
                std::fprintf(stderr, "%s copied %d of %d\n", side, copied, size.count);
        };
        const std::vector<double> medians = BenchCompare::AlternateRuns(
            size.rounds, {[&] {
                              const QString folder = BenchCompare::FreshFolder(base);
                              const double seconds =
                                  copySectionsThroughTree(sections, folder + QLatin1Char('/'), true, &copied);
                              check("tree");
                              QDir(folder).removeRecursively();
                              return seconds;
                          },
                          [&] {
                              const QString folder = BenchCompare::FreshFolder(base);
                              const double seconds =
                                  copyThroughStore(drives, items, folder + QLatin1Char('/'), &copied);
                              check("store");
                              QDir(folder).removeRecursively();
                              return seconds;
                          },
                          [&] {
                              const QString folder = BenchCompare::FreshFolder(base);
                              const double seconds = BenchCompare::CopyWithCp(roots, folder, true, start);
                              QDir(folder).removeRecursively();
                              return seconds;
                          },
                          [&] {
                              const QString folder = BenchCompare::FreshFolder(base);
                              const double seconds = BenchCompare::CopyWithRsync(roots, folder, start);
                              QDir(folder).removeRecursively();
                              return seconds;
                          }});
        const double files = size.count;
        for (int side = 0; side < 2; ++side) {
            const std::string row = (side == 0 ? "Section::copyTo, " : "FmCopyFiles, ") + what.toStdString();
            BenchCompare::PrintRow(row + ", flushed, limit cp -r + sync -f", {medians[side], medians[2]},
                                   files, files);
            BenchCompare::PrintRow(row + ", flushed, peer rsync -r --fsync", {medians[side], medians[3]},
                                   files, files);
        }
    }
}

// Copies onto a FAT32 stick served by fusefat: 30 snapshots of 4-16 KiB through the tree
// (Section::copyTo onto the stick's storage, attached before the timed part) against `cp` of the same
// files then `sync -f`, into the snapshot folder of a stick that already holds `held` other files
// there; every round of either side on a stick made afresh from one image, after a `sync`.
void compareFatCopies()
{
    const QString base = g_work->path() + QStringLiteral("/fat");
    QDir().mkpath(base);
    const BenchCompare::tPeerStart start(base + QStringLiteral("/cp-start"));
    const int count = 30;
    const QString sourceRoot = base + QStringLiteral("/source/");
    const QString sourceFolder = sourceRoot + QStringLiteral("QX410MEM/SNAPSHOT/");
    QDir().mkpath(sourceFolder);
    QStringList sourceFiles;
    for (int n = 1; n <= count; ++n) {
        QFile file(sourceFolder + QStringLiteral("SNAP%1.PNG").arg(n, 4, 10, QLatin1Char('0')));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(4096 + (n * 3967) % (12 * 1024), char('a' + n % 26)));
        sourceFiles << file.fileName();
    }
    Storage source(nullptr, sourceRoot, AnalyserStorage);
    source.loadChildren();
    Section *shots = source.section(SnapshotType);
    shots->loadChildren();
    std::vector<std::string> cp{"cp"};
    for (const QString &file : sourceFiles)
        cp.push_back(BenchCompare::Encoded(file));
    for (const int held : {0, 150, 300}) {
        // The files already there have names of their own, so that both sides make new names.
        const QString heldFolder = base + QStringLiteral("/held%1/").arg(held);
        QDir().mkpath(heldFolder);
        QStringList heldFiles;
        for (int n = 1; n <= held; ++n) {
            QFile file(heldFolder + QStringLiteral("OLD%1.PNG").arg(n, 5, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(4096, 'o'));
            heldFiles << file.fileName();
        }
        const QString image = base + QStringLiteral("/template%1.img").arg(held);
        if (!BenchCompare::MakeFatTemplate(image, FM_KIND_SNAPSHOT, heldFiles)) {
            std::fprintf(stderr, "mkfs.vfat or mtools failed: no FAT rows\n");
            return;
        }
        QDir(heldFolder).removeRecursively();
        // One round of a side on a stick made afresh: its seconds, 0 where the stick is missing.
        const auto onAFreshStick = [&](const std::function<double(const QString &)> &copy) {
            BenchCompare::FatStick stick(image, base);
            if (!stick.mounted()) {
                std::fprintf(stderr, "fusefat could not mount the image\n");
                return 0.0;
            }
            BenchCompare::Clean();
            return copy(stick.root());
        };
        const BenchCompare::tResult result = BenchCompare::Alternate(
            5,
            [&] {
                return onAFreshStick([&](const QString &root) {
                    // Attached as the stick is when it comes, before anything is copied onto it.
                    Storage target(nullptr, root, AnalyserStorage);
                    BenchCompare::Clean();
                    const double begin = BenchCompare::Now();
                    const int copied = shots->copyTo(&target);
                    const double seconds = BenchCompare::Now() - begin;
                    if (copied != count)
                        std::fprintf(stderr, "tree copied %d of %d onto the stick\n", copied, count);
                    return seconds;
                });
            },
            [&] {
                return onAFreshStick([&](const QString &root) {
                    return BenchCompare::TimedCp(cp, root + QStringLiteral("QX410MEM/SNAPSHOT"), true) -
                           start.seconds(true);
                });
            });
        BenchCompare::PrintRow("Section::copyTo onto fusefat, " + std::to_string(count) +
                                   " files, folder of " + std::to_string(held) + ", peer cp + sync -f",
                               result, count, count);
    }
    QDir(base).removeRecursively();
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
    // Below $BENCH_DIR where set: a copy's files go with its round, and the rest with the run.
    const QByteArray benchDir = qgetenv("BENCH_DIR");
    QTemporaryDir work(benchDir.isEmpty()
                           ? QDir::tempPath() + QStringLiteral("/bench_tree-XXXXXX")
                           : QFile::decodeName(benchDir) + QStringLiteral("/bench_tree-XXXXXX"));
    g_work = &work;
    if (argc > 1) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    }
    // $BENCH_ONLY names one group: poll, small, big, list, batch or fat.
    if (BenchCompare::Wanted("poll"))
        comparePoll();
    if (BenchCompare::Wanted("small"))
        compareSectionCopies();
    if (BenchCompare::Wanted("big"))
        compareStreamCopy();
    if (BenchCompare::Wanted("list"))
        compareListings();
    if (BenchCompare::Wanted("batch"))
        compareBatchCopies();
    if (BenchCompare::Wanted("fat"))
        compareFatCopies();
    return 0;
}
