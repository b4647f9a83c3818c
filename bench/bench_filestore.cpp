// File store throughput: a 256 MiB copy between two local drives against cp of the same file, and
// the listing of a folder of 1000 files by kind against plain directory listings.
// Without arguments it compares, in alternating rounds, small-file copies by FmCopyFile one by one
// against `cp -r` of the folder, for folders of 100, 1000 and 10000 snapshots of 4 KiB. A kind holds
// at most its maximum (1000 snapshots), so from a folder of 10000 the store copies 1000 while the
// peer goes through all 10000: the figures are per file handled. Then FmListKind against readdir
// with and without an fstatat per entry, for 100, 1000 and 10000 snapshots, the 10000 as ten stores
// of 1000 so that both sides list the same files (bench_listing.h). With --benchmark_* arguments it
// runs the Google benchmarks instead.
// The files live below $BENCH_DIR (default: the system's temporary folder).
#include "store/fileops.h"
#include "store/filestore.h"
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

constexpr qint64 kCopySize = 256LL * 1024 * 1024;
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

struct tCopyFixture
{
    QTemporaryDir folder{benchBase() + QStringLiteral("/fmbench-XXXXXX")};
    std::unique_ptr<tBenchDrive> source;
    std::unique_ptr<tBenchDrive> destination;
    uint32_t sourceId = 0;
    QString sourceFile;

    tCopyFixture()
    {
        QDir().mkpath(folder.path() + QStringLiteral("/a"));
        QDir().mkpath(folder.path() + QStringLiteral("/b"));
        source = std::make_unique<tBenchDrive>(folder.path() + QStringLiteral("/a"));
        destination = std::make_unique<tBenchDrive>(folder.path() + QStringLiteral("/b"));
        sourceFile = source->root + QStringLiteral("QX410MEM/TS/TS01.TS");
        QFile file(sourceFile);
        if (file.open(QIODevice::WriteOnly)) {
            QByteArray block(1 << 20, '\0');
            for (int i = 0; i < block.size(); ++i)
                block[i] = char(i * 31);
            for (qint64 written = 0; written < kCopySize; written += block.size())
                file.write(block);
        }
        sourceId = FmMakeFileId(FM_KIND_TS, "./QX410MEM/TS/TS01.TS");
    }

    QString destinationFile() const { return destination->root + QStringLiteral("QX410MEM/TS/TS01.TS"); }
};

tCopyFixture &copyFixture()
{
    static tCopyFixture fixture;
    return fixture;
}

void BM_FmCopyFile256MiB(benchmark::State &state)
{
    tCopyFixture &f = copyFixture();
    for (auto _ : state) {
        uint32_t newId = 0;
        const int rc = FmCopyFile(&f.source->drive, f.sourceId, &f.destination->drive, &newId);
        state.PauseTiming();
        if (rc != FM_OK)
            state.SkipWithError("copy failed");
        QFile::remove(f.destinationFile());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kCopySize);
}

void BM_CpCommand256MiB(benchmark::State &state)
{
    tCopyFixture &f = copyFixture();
    const std::string command =
        "cp '" + f.sourceFile.toStdString() + "' '" + f.destinationFile().toStdString() + "'";
    for (auto _ : state) {
        const int rc = std::system(command.c_str());
        state.PauseTiming();
        if (rc != 0)
            state.SkipWithError("cp failed");
        QFile::remove(f.destinationFile());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kCopySize);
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

// --- Small files, alternating with their peers ----------------------------------------------

constexpr int kSmallFileBytes = 4096;

// A store whose snapshot folder holds count files of 4 KiB.
struct tSmallFiles
{
    QTemporaryDir folder{benchBase() + QStringLiteral("/fmsmall-XXXXXX")};
    std::unique_ptr<tBenchDrive> drive;
    QString kindFolder;
    std::vector<uint32_t> ids;

    explicit tSmallFiles(int count)
    {
        drive = std::make_unique<tBenchDrive>(folder.path());
        kindFolder = drive->root + QStringLiteral("QX410MEM/SNAPSHOT");
        const QByteArray bytes(kSmallFileBytes, 'p');
        for (int n = 1; n <= count; ++n) {
            QFile file(kindFolder +
                       QStringLiteral("/SNAP%1.PNG").arg(n, count > 1000 ? 5 : 4, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        }
        int listed = 0;
        uint32_t *list = FmListKindAlloc(&drive->drive, FM_KIND_SNAPSHOT, nullptr, &listed);
        ids.assign(list, list + listed);
        FmFreeList(list);
    }
};

double copyOneByOne(tSmallFiles &source, const QString &target, int *failures)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    tBenchDrive destination(target);
    const double start = BenchCompare::Now();
    for (uint32_t id : source.ids)
        *failures += FmCopyFile(&source.drive->drive, id, &destination.drive, nullptr) != FM_OK;
    return BenchCompare::Now() - start;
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

void compareSmallFiles()
{
    for (int count : {100, 1000, 10000}) {
        tSmallFiles source(count);
        const QString target = source.folder.path() + QStringLiteral("/copy");
        const int rounds = count >= 10000 ? 5 : count >= 1000 ? 7 : 11;
        int failures = 0;
        const BenchCompare::tResult copy = BenchCompare::Alternate(
            rounds, [&] { return copyOneByOne(source, target, &failures); },
            [&] { return BenchCompare::CopyFolderWithCp(source.kindFolder, target); });
        if (failures)
            std::fprintf(stderr, "%d copies failed\n", failures);
        const double handled = double(source.ids.size());
        BenchCompare::PrintRow("FmCopyFile one by one vs cp -r, folder of " + std::to_string(count), copy,
                               handled, double(count));
    }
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

} // namespace

BENCHMARK(BM_FmCopyFile256MiB)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(BM_CpCommand256MiB)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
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
    compareSmallFiles();
    compareListings();
    return 0;
}
