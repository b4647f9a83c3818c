// File store throughput, each row beside its peer in alternating rounds (bench_compare.h), a
// `sync` before every copy round, the peer's process start taken out (bench_cp.h):
// - a 1 GiB copy between two local drives (FmCopyFile) against `cp` of the same file, both with the
//   flush (the store's own, `cp` then `sync -f`) and without (the store's flush slots emptied); and
//   the same to a FAT32 volume when $BENCH_FAT names its mounted folder ($BENCH_FAT_MIB MiB, 256
//   unless set);
// - copies of 100, 1000 and 10000 snapshots of 4 KiB by FmCopyFile one by one against `cp -r`, with
//   and without the flush, and the flush's cost per file. A kind holds at most 1000 files: the files
//   are spread over stores of 1000 at most, which both sides copy whole (`cp -r` of the stores'
//   folders in one command), so both handle the same files.
// Then FmListKind against readdir with and without an fstatat per entry, for 100, 1000 and 10000
// snapshots, the 10000 as ten stores of 1000 so that both sides list the same files (bench_listing.h).
// With --benchmark_* arguments it runs the Google benchmarks of the listings instead.
// The files live below $BENCH_DIR (default: the system's temporary folder).
#include "store/attach.h"
#include "store/copies.h"
#include "store/drive.h"
#include "store/filestore.h"
#include "store/kinds.h"
#include "store/localdrive.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_compare.h"
#include "bench_cp.h"
#include "bench_listing.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr qint64 kBigCopySize = 1024LL * 1024 * 1024;
constexpr int kListCount = 1000;

struct tBenchDrive
{
    QString root;
    tFmDrive drive;

    explicit tBenchDrive(const QString &folder) : root(folder + QLatin1Char('/'))
    {
        std::memset(&drive, 0, sizeof drive);
        LocalDriveBind(&drive, &root);
        FmAttachDrive(&drive);
    }
    ~tBenchDrive() { FmDetachDrive(&drive); }
};

QString benchBase()
{
    const char *base = std::getenv("BENCH_DIR");
    return base && *base ? QString::fromLocal8Bit(base) : QDir::tempPath();
}

struct tListFixture
{
    QTemporaryDir folder{benchBase() + QStringLiteral("/fmlist-XXXXXX")};
    std::unique_ptr<tBenchDrive> drive;
    QString kindFolder;

    tListFixture()
    {
        drive = std::make_unique<tBenchDrive>(folder.path());
        kindFolder = drive->root + QStringLiteral("QX410MEM/SNAPSHOT");
        for (int n = 1; n <= kListCount; ++n) {
            QFile file(kindFolder + QStringLiteral("/SNAP%1.PNG").arg(n, 4, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write("png");
        }
    }
};

tListFixture &listFixture()
{
    static tListFixture fixture;
    return fixture;
}

void BM_FmListKind1000(benchmark::State &state)
{
    tListFixture &f = listFixture();
    std::vector<uint32_t> ids(size_t(FmKindTable[FM_KIND_SNAPSHOT].maximum));
    for (auto _ : state) {
        const int count = FmListKind(&f.drive->drive, FM_KIND_SNAPSHOT, ids.data());
        if (count != kListCount)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(ids.data());
    }
    state.SetItemsProcessed(state.iterations() * kListCount);
}

void BM_QDirEntryList1000(benchmark::State &state)
{
    tListFixture &f = listFixture();
    for (auto _ : state) {
        QDir dir(f.kindFolder);
        const QStringList names = dir.entryList(QStringList{QStringLiteral("*.*")}, QDir::Files, QDir::Name);
        if (names.size() != kListCount)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(names.size());
    }
    state.SetItemsProcessed(state.iterations() * kListCount);
}

void BM_Readdir1000(benchmark::State &state)
{
    tListFixture &f = listFixture();
    for (auto _ : state) {
        int count = 0;
        BenchCompare::ReaddirNames({f.kindFolder}, &count);
        if (count != kListCount)
            state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(state.iterations() * kListCount);
}

// --- Copies, alternating with their peers ------------------------------------------------------

// Empties the drive's flush slots: the copy without the flush.
void setFlushed(tFmDrive *drive, bool flushed)
{
    if (!flushed) {
        drive->flush = nullptr;
        drive->flushFolder = nullptr;
    }
}

// A file of size bytes at QX410MEM/TS/TS01.TS below a new store folder.
struct tBigFile
{
    QTemporaryDir folder;
    std::unique_ptr<tBenchDrive> source;
    QString sourceFile;
    uint32_t sourceId = FmMakeFileId(FM_KIND_TS, "./QX410MEM/TS/TS01.TS");

    tBigFile(const QString &base, qint64 size) : folder(base + QStringLiteral("/fmbig-XXXXXX"))
    {
        QDir().mkpath(folder.path() + QStringLiteral("/a"));
        source = std::make_unique<tBenchDrive>(folder.path() + QStringLiteral("/a"));
        sourceFile = source->root + QStringLiteral("QX410MEM/TS/TS01.TS");
        QFile file(sourceFile);
        if (file.open(QIODevice::WriteOnly)) {
            QByteArray block(1 << 20, '\0');
            for (int i = 0; i < block.size(); ++i)
                block[i] = char(i * 31);
            for (qint64 written = 0; written < size; written += block.size())
                file.write(block);
        }
    }
};

// FmCopyFile of the big file into a fresh store at target; the seconds of the copy.
double copyBigWithStore(tBigFile &big, const QString &target, bool flushed, int *failures)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    tBenchDrive destination(target);
    setFlushed(&destination.drive, flushed);
    BenchCompare::Clean();
    const double start = BenchCompare::Now();
    *failures += FmCopyFile(&big.source->drive, big.sourceId, &destination.drive, nullptr) != FM_OK;
    return BenchCompare::Now() - start;
}

void compareBigCopy(const char *where, const QString &targetBase, qint64 size, int rounds)
{
    tBigFile big(benchBase(), size);
    const QString ours = targetBase + QStringLiteral("/fmbig-store");
    const QString theirs = targetBase + QStringLiteral("/fmbig-cp");
    const BenchCompare::tPeerStart start(targetBase + QStringLiteral("/fmbig-start"));
    int failures = 0;
    BenchCompare::CompareCopies(
        "FmCopyFile " + std::to_string(size >> 20) + " MiB vs cp, " + where, rounds, 1, 1,
        [&](bool flushed) { return copyBigWithStore(big, ours, flushed, &failures); },
        [&](bool flushed) { return BenchCompare::CopyWithCp({big.sourceFile}, theirs, flushed, start); },
        "copy");
    if (failures)
        std::fprintf(stderr, "%d copies failed\n", failures);
    QDir(ours).removeRecursively();
    QDir(theirs).removeRecursively();
    QDir(targetBase + QStringLiteral("/fmbig-start")).removeRecursively();
}

constexpr int kSmallFileBytes = 4096;
constexpr int kStoreFiles = 1000; // the snapshot kind's maximum

// count snapshots of 4 KiB spread over stores of at most kStoreFiles each, below one folder.
struct tSmallFiles
{
    QTemporaryDir folder{benchBase() + QStringLiteral("/fmsmall-XXXXXX")};
    std::vector<std::unique_ptr<tBenchDrive>> stores;
    std::vector<QString> roots;
    std::vector<std::vector<uint32_t>> ids;
    int count = 0;

    explicit tSmallFiles(int files) : count(files)
    {
        const QByteArray bytes(kSmallFileBytes, 'p');
        for (int first = 0; first < files; first += kStoreFiles) {
            const QString root = folder.path() + QStringLiteral("/s%1").arg(first / kStoreFiles);
            QDir().mkpath(root);
            stores.push_back(std::make_unique<tBenchDrive>(root));
            roots.push_back(root);
            const QString kindFolder = stores.back()->root + QStringLiteral("QX410MEM/SNAPSHOT");
            for (int n = 1; n <= std::min(kStoreFiles, files - first); ++n) {
                QFile file(kindFolder + QStringLiteral("/SNAP%1.PNG").arg(n, 4, 10, QLatin1Char('0')));
                if (file.open(QIODevice::WriteOnly))
                    file.write(bytes);
            }
            int listed = 0;
            uint32_t *list = FmListKindAlloc(&stores.back()->drive, FM_KIND_SNAPSHOT, nullptr, &listed);
            ids.emplace_back(list, list + listed);
            FmFreeList(list);
        }
    }

    int listed() const
    {
        int total = 0;
        for (const std::vector<uint32_t> &store : ids)
            total += int(store.size());
        return total;
    }
};

// FmCopyFile of every file, one by one, each store into a store of its own below target; the
// seconds, the destinations' attach (which makes their folders, as cp -r does) included.
double copyOneByOne(tSmallFiles &source, const QString &target, bool flushed, int *failures)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    BenchCompare::Clean();
    const double start = BenchCompare::Now();
    for (size_t store = 0; store < source.stores.size(); ++store) {
        const QString root = target + QStringLiteral("/s%1").arg(store);
        QDir().mkpath(root);
        tBenchDrive destination(root);
        setFlushed(&destination.drive, flushed);
        for (uint32_t id : source.ids[store])
            *failures += FmCopyFile(&source.stores[store]->drive, id, &destination.drive, nullptr) != FM_OK;
    }
    return BenchCompare::Now() - start;
}

void compareSmallFiles()
{
    for (int count : {100, 1000, 10000}) {
        tSmallFiles source(count);
        const QString target = source.folder.path() + QStringLiteral("/copy");
        const BenchCompare::tPeerStart start(source.folder.path());
        const int rounds = count >= 10000 ? 7 : count >= 1000 ? 9 : 11;
        const double handled = double(source.listed());
        if (source.listed() != count)
            std::fprintf(stderr, "listed %d of %d\n", source.listed(), count);
        int failures = 0;
        BenchCompare::CompareCopies(
            "FmCopyFile one by one vs cp -r, " + std::to_string(count) + " files", rounds, handled,
            double(count),
            [&](bool flushed) {
                return copyOneByOne(source, BenchCompare::FreshFolder(target), flushed, &failures);
            },
            [&](bool flushed) {
                return BenchCompare::CopyWithCp(source.roots, BenchCompare::FreshFolder(target), flushed,
                                                start);
            });
        if (failures)
            std::fprintf(stderr, "%d copies failed\n", failures);
    }
}

// Lists the drive's snapshots into a fresh id list, adding their count to *listed.
double listWithStore(tFmDrive &drive, int *listed)
{
    std::vector<uint32_t> ids(size_t(FmKindTable[FM_KIND_SNAPSHOT].maximum));
    const double start = BenchCompare::Now();
    const int count = FmListKind(&drive, FM_KIND_SNAPSHOT, ids.data());
    const double seconds = BenchCompare::Now() - start;
    *listed += count > 0 ? count : 0;
    return seconds;
}

// FmListKind over stores of at most 1000 snapshots each, into a fresh list each time.
void compareListings()
{
    const QTemporaryDir folder{benchBase() + QStringLiteral("/fmlistings-XXXXXX")};
    for (int count : {100, 1000, 10000}) {
        const QStringList roots =
            BenchCompare::SnapshotStores(folder.path() + QStringLiteral("/%1").arg(count), count);
        std::vector<std::unique_ptr<tBenchDrive>> drives;
        for (const QString &root : roots)
            drives.push_back(std::make_unique<tBenchDrive>(root.chopped(1)));
        BenchCompare::CompareListings("FmListKind", count, BenchCompare::SnapshotFolders(roots), 15,
                                      [&](int *listed) {
                                          double seconds = 0;
                                          *listed = 0;
                                          for (const auto &drive : drives)
                                              seconds += listWithStore(drive->drive, listed);
                                          return seconds;
                                      });
    }
}

void compareBigCopies()
{
    compareBigCopy("same ext4", benchBase(), kBigCopySize, 7);
    const char *fat = std::getenv("BENCH_FAT");
    if (fat && *fat) {
        const char *mib = std::getenv("BENCH_FAT_MIB");
        const qint64 size = (mib && *mib ? std::atoll(mib) : 256) << 20;
        compareBigCopy("to FAT32", QString::fromLocal8Bit(fat), size, 7);
    }
}

} // namespace

BENCHMARK(BM_FmListKind1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QDirEntryList1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Readdir1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (argc > 1) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    }
    // $BENCH_ONLY names one group: big, small or list.
    if (BenchCompare::Wanted("big"))
        compareBigCopies();
    if (BenchCompare::Wanted("small"))
        compareSmallFiles();
    if (BenchCompare::Wanted("list"))
        compareListings();
    return 0;
}
