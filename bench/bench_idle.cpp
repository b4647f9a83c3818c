// The idle program as a whole: the CPU time a second of the real program (offscreen, its device poll
// ticking every second) beside a Qt Widgets program that shows a window and ticks a one-second timer
// doing nothing, each counted over all its threads from /proc/<pid>/task/*/schedstat. Both run side
// by side and are measured over the same windows, so a loaded machine weighs on both alike; the
// medians of the windows are compared. First with no device, then with one FAT32 analyser: an image
// made by mkfs.vfat, mounted through fusefat under /media (where the removable-volume layer looks)
// and given the analyser's folder and identity file; skipped where that cannot be done here.
// Arguments: [windows [seconds per window]], 7 and 10 by default.

#include "program_path.h"

#include "bench_compare.h"
#include "fat_image.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// CPU nanoseconds of every thread of the process so far; -1 when it is gone.
long long cpuNanoseconds(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty())
        return -1;
    long long total = 0;
    for (const QString &thread : threads) {
        QFile stat(tasks + QLatin1Char('/') + thread + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

class Idler
{
public:
    Idler(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(program, arguments);
        m_process.waitForStarted();
    }
    ~Idler()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    long long cpu() const { return cpuNanoseconds(m_process.processId()); }

private:
    QProcess m_process;
};

struct tWindows
{
    std::vector<double> project; // ms CPU a second, one per window
    std::vector<double> peer;
};

tWindows measure(const Idler &project, const Idler &peer, int windows, int seconds)
{
    tWindows result;
    for (int i = 0; i < windows; ++i) {
        const double start = BenchCompare::Now();
        const long long ours = project.cpu(), theirs = peer.cpu();
        QThread::sleep(ulong(seconds));
        const double elapsed = BenchCompare::Now() - start;
        const long long oursAfter = project.cpu(), theirsAfter = peer.cpu();
        if (ours < 0 || theirs < 0 || oursAfter < 0 || theirsAfter < 0)
            break;
        result.project.push_back(double(oursAfter - ours) * 1e-6 / elapsed);
        result.peer.push_back(double(theirsAfter - theirs) * 1e-6 / elapsed);
    }
    return result;
}

void printRow(const char *row, const tWindows &windows)
{
    const double ours = BenchCompare::Median(windows.project);
    const double theirs = BenchCompare::Median(windows.peer);
    std::printf("%-44s project %7.3f ms CPU/s  peer %7.3f ms CPU/s  ratio %5.2fx  (%zu windows)\n", row, ours,
                theirs, theirs > 0 ? ours / theirs : 0.0, windows.project.size());
    std::fflush(stdout);
}

// An analyser on a FAT32 image mounted through fusefat: its folder and identity file.
bool makeAnalyser(const FatImageMount &fat)
{
    QDir().mkpath(fat.mountPoint + QStringLiteral("/QX410MEM"));
    QFile id(fat.mountPoint + QStringLiteral("/______ID.INI"));
    return id.open(QIODevice::WriteOnly) &&
           id.write("[hardware]\r\nsn=QX-IDLE\r\nhw=2.1\r\n[localization]\r\nsn=QX-IDLE\r\n") > 0;
}

// The program attaches an analyser by laying out its kind folders.
bool attachedWithin(const FatImageMount &fat, int seconds)
{
    for (int i = 0; i < seconds * 10; ++i) {
        if (QFile::exists(fat.mountPoint + QStringLiteral("/QX410MEM/SNAPSHOT")))
            return true;
        QThread::msleep(100);
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int windows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    QTemporaryDir work;
    // The program keeps its installation record beside itself: a copy of its own, registered.
    const QString program = work.path() + QStringLiteral("/qx410sync");
    if (!QFile::copy(QStringLiteral(OSTREL_PROGRAM_PATH), program)) {
        std::fprintf(stderr, "cannot copy the program\n");
        return 1;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), work.path() + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), work.path() + QStringLiteral("/home/.config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.path() + QStringLiteral("/run"));
    QDir().mkpath(work.path() + QStringLiteral("/run"));
    QFile::setPermissions(work.path() + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess registration;
    registration.setProcessEnvironment(environment);
    registration.start(program, {QStringLiteral("-r")});
    if (!registration.waitForFinished(30000) || registration.exitCode() != 0) {
        std::fprintf(stderr, "the program could not be registered\n");
        return 1;
    }

    const Idler project(program, {}, environment);
    const Idler peer(QStringLiteral(OSTREL_IDLE_PEER_PATH), {}, environment);
    QThread::sleep(3); // past start-up and the first polls
    if (!project.running() || !peer.running()) {
        std::fprintf(stderr, "the program or its peer did not keep running\n");
        return 1;
    }
    printRow("idle, no device", measure(project, peer, windows, seconds));

    const FatImageMount device(work.path(), QStringLiteral("ostrel-idle"));
    const char *row = "idle, one FAT32 analyser (fusefat)";
    if (!device.mounted || !makeAnalyser(device)) {
        std::printf("%-44s skipped: %s\n", row, device.mounted ? "the image is not writable" : device.reason.c_str());
        return 0;
    }
    if (!attachedWithin(device, 10)) {
        std::printf("%-44s skipped: the program did not attach the analyser\n", row);
        return 0;
    }
    QThread::sleep(5); // past the notice of the new device
    printRow(row, measure(project, peer, windows, seconds));
    return 0;
}
