// Storage-tree benchmarks: listing a section of 1000 snapshots and copying a 256 MiB transport
// stream between two storages, each beside the plain operation it stands on.

#include "tree/section.h"
#include "tree/storage.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>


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

void ListSectionOf1000Snapshots(benchmark::State &state)
{
    Storage storage(nullptr, storeWith1000Snapshots(), AnalyserStorage);
    storage.loadChildren();
    for (auto _ : state) {
        Section section(&storage, SnapshotType);
        section.loadChildren();
        benchmark::DoNotOptimize(section.childCount());
    }
}
BENCHMARK(ListSectionOf1000Snapshots)->Unit(benchmark::kMillisecond);

void PlainListingOf1000Snapshots(benchmark::State &state)
{
    const QString folder = storeWith1000Snapshots() + QStringLiteral("QX410MEM/SNAPSHOT");
    for (auto _ : state)
        benchmark::DoNotOptimize(QDir(folder).entryList(QDir::Files).size());
}
BENCHMARK(PlainListingOf1000Snapshots)->Unit(benchmark::kMillisecond);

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    g_work = &work;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
