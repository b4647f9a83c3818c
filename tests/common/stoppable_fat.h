// A FAT32 image served by a fusefat daemon that the test can stop (SIGSTOP) and let go on
// (SIGCONT), so that every call into the mount waits as it does on a device that stops answering.
// A stopped mount hangs whatever on the machine asks about all mounts, so these mounts are made
// only in a mount namespace of the test's own (PrivateMounts): the test re-runs itself there,
// with a private tmpfs on /media. The daemon is let go on at every way out: the guard's
// destructor, and a fatal signal or an abort of the test; it dies with the test.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace StoppableFatSupport {

// The daemons that may be stopped, continued from a fatal signal's handler.
constexpr int maxDaemons = 8;
inline volatile sig_atomic_t g_daemons[maxDaemons] = {};

inline void continueAll()
{
    for (int i = 0; i < maxDaemons; ++i)
        if (g_daemons[i] > 0)
            ::kill(pid_t(g_daemons[i]), SIGCONT);
}

inline void onFatalSignal(int signal)
{
    continueAll();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

inline void watchFatalSignals()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGINT, SIGALRM, SIGHUP})
        std::signal(signal, onFatalSignal);
}

// The requests of the FUSE connection behind mountPoint that the daemon has not answered yet, as
// the kernel's control folder counts them; -1 when that cannot be read.
inline int waitingRequests(dev_t device)
{
    QFile count(QStringLiteral("/sys/fs/fuse/connections/%1/waiting")
                    .arg((unsigned(major(device)) << 20) | unsigned(minor(device))));
    if (!count.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const int waiting = count.readAll().trimmed().toInt(&ok);
    return ok ? waiting : -1;
}

// Whether the process has stopped on its signal.
inline bool hasStopped(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    return end > 0 && line.size() > end + 2 && (line.at(end + 2) == 'T' || line.at(end + 2) == 't');
}

inline bool mountedAt(const QString &mountPoint)
{
    QFile info(QStringLiteral("/proc/self/mountinfo"));
    return info.open(QIODevice::ReadOnly) &&
           info.readAll().contains(" " + QFile::encodeName(mountPoint) + " ");
}

} // namespace StoppableFatSupport

// Runs the current test again inside a mount namespace of its own with a private /media. In the
// outer run, inside() is false and the outcome of the inner one has been reported; in the inner
// run inside() is true and the test goes on.
class PrivateMounts
{
public:
    PrivateMounts()
    {
        if (qgetenv("OSTREL_PRIVATE_MOUNTS") == "1") {
            m_inside = ::mount("ostrel-media", "/media", "tmpfs", 0, "mode=0755") == 0;
            if (!m_inside)
                m_reason = "cannot mount a private /media";
            // The kernel's count of each FUSE connection's requests, which the stop reads.
            if (!QFileInfo::exists(QStringLiteral("/sys/fs/fuse/connections/")) ||
                QDir(QStringLiteral("/sys/fs/fuse/connections")).isEmpty())
                ::mount("fusectl", "/sys/fs/fuse/connections", "fusectl", 0, nullptr);
            return;
        }
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty()) {
            m_reason = "unshare is not installed";
            return;
        }
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString filter =
            QStringLiteral("--gtest_filter=%1.%2")
                .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
        QProcess inner;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OSTREL_PRIVATE_MOUNTS"), QStringLiteral("1"));
        inner.setProcessEnvironment(env);
        inner.setProcessChannelMode(QProcess::MergedChannels);
        QDir().mkpath(QStringLiteral("/media"));
        inner.start(unshare,
                    {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                     QFile::decodeName(QByteArray(program_invocation_name)), filter});
        if (!inner.waitForFinished(240000)) {
            inner.kill();
            inner.waitForFinished();
        }
        const QByteArray output = inner.readAll();
        m_ran = inner.exitStatus() == QProcess::NormalExit;
        if (m_ran && output.contains("[  SKIPPED ]") && !output.contains("[  FAILED  ]")) {
            m_reason = "skipped inside its own mount namespace:\n" + output.toStdString();
            m_ran = false;
            return;
        }
        if (!m_ran && inner.error() == QProcess::FailedToStart)
            m_reason = "unshare could not be started";
        else
            EXPECT_TRUE(m_ran && inner.exitCode() == 0) << output.toStdString();
        m_ran = true;
    }

    bool inside() const { return m_inside; }
    // False when the test could be run in no namespace of its own; reason() tells why.
    bool ran() const { return m_inside || m_ran; }
    const std::string &reason() const { return m_reason; }

private:
    bool m_inside = false;
    bool m_ran = false;
    std::string m_reason;
};

// Goes on with the test in a mount namespace of its own (PrivateMounts), and skips it where none
// can be made; the outer run ends here with the inner one's outcome.
#define OSTREL_IN_PRIVATE_MOUNTS()                                                                           \
    PrivateMounts privateMounts;                                                                             \
    if (!privateMounts.ran())                                                                                \
        GTEST_SKIP() << privateMounts.reason();                                                              \
    if (!privateMounts.inside())                                                                             \
        return

class StoppableFat
{
public:
    // A fresh image in imageFolder (or with fresh false, the one a StoppableFat made there before),
    // served at mountPoint (made when missing).
    StoppableFat(const QString &imageFolder, const QString &mountPoint, bool fresh = true)
        : m_mountPoint(mountPoint)
    {
        StoppableFatSupport::watchFatalSignals();
        if (QStandardPaths::findExecutable(QStringLiteral("fusefat")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat")).isEmpty()) {
            reason = "fusefat or mkfs.vfat is not installed";
            return;
        }
        const QString image = imageFolder + QStringLiteral("/stoppable.img");
        QProcess mkfs;
        mkfs.setProcessChannelMode(QProcess::MergedChannels);
        if (fresh)
            mkfs.start(QStringLiteral("mkfs.vfat"), {QStringLiteral("-C"), QStringLiteral("-F"),
                                                     QStringLiteral("32"), image, QStringLiteral("40000")});
        if ((fresh && (!mkfs.waitForFinished(20000) || mkfs.exitCode() != 0)) || !QDir().mkpath(mountPoint)) {
            reason = "cannot make the image or its mount point";
            return;
        }
        const QByteArray imagePath = QFile::encodeName(image);
        const QByteArray mountPath = QFile::encodeName(mountPoint);
        m_daemon = ::fork();
        if (m_daemon == 0) {
            // The daemon dies with the test, whichever way the test ends.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The daemon talks about every request it serves.
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            // The kernel keeps no names or attributes: every look at the mount asks the daemon, which
            // serves one request at a time.
            ::execlp("fusefat", "fusefat", "-f", "-s", "-o", "rw+", "-o",
                     "attr_timeout=0,entry_timeout=0,negative_timeout=0", imagePath.constData(),
                     mountPath.constData(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < StoppableFatSupport::maxDaemons; ++i) {
            if (StoppableFatSupport::g_daemons[i] == 0) {
                StoppableFatSupport::g_daemons[i] = m_daemon;
                break;
            }
        }
        QElapsedTimer clock;
        clock.start();
        while (!StoppableFatSupport::mountedAt(mountPoint) && clock.elapsed() < 20000 && alive())
            QThread::msleep(10);
        mounted = StoppableFatSupport::mountedAt(mountPoint);
        struct stat info;
        if (mounted && ::stat(mountPath.constData(), &info) == 0)
            m_device = info.st_dev;
        if (!mounted)
            reason = "fusefat could not mount the image";
    }
    ~StoppableFat()
    {
        if (m_daemon <= 0)
            return;
        fullSpeed();
        carryOn();
        endWatch();
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
        ::kill(m_daemon, SIGTERM);
        ::waitpid(m_daemon, nullptr, 0);
        for (int i = 0; i < StoppableFatSupport::maxDaemons; ++i)
            if (StoppableFatSupport::g_daemons[i] == m_daemon)
                StoppableFatSupport::g_daemons[i] = 0;
    }
    StoppableFat(const StoppableFat &) = delete;
    StoppableFat &operator=(const StoppableFat &) = delete;

    // Every call into the mount waits from now on, until carryOn(), or at the latest until limit
    // passed: code that waits on the mount from the test's own thread is then let go with the test
    // failing instead of hanging.
    void stop(std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        endWatch();
        // Stopped in the middle of a request that it has read, the daemon would keep its caller in
        // an uninterruptible wait: not even the end of that process could go by. The daemon is
        // stopped when it holds none, so that every call waits for it where the kernel lets the
        // caller be killed.
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            ::kill(m_daemon, SIGSTOP);
            while (!StoppableFatSupport::hasStopped(m_daemon) && clock.elapsed() < 5000)
                QThread::msleep(1);
            if (m_device == 0 || StoppableFatSupport::waitingRequests(m_device) <= 0 ||
                clock.elapsed() > 10000)
                break;
            ::kill(m_daemon, SIGCONT);
            while (StoppableFatSupport::waitingRequests(m_device) > 0 && clock.elapsed() < 10000)
                QThread::msleep(1);
        }
        m_carriedOn = false;
        m_watch = std::thread([this, limit]() {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_wake.wait_for(lock, limit, [this]() { return m_carriedOn; }))
                ::kill(m_daemon, SIGCONT);
        });
    }
    void carryOn()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_carriedOn = true;
        }
        m_wake.notify_all();
        ::kill(m_daemon, SIGCONT);
    }
    // The daemon serves requests runningMs out of every stoppedMs + runningMs, until fullSpeed():
    // a slow medium that keeps answering.
    void slowDown(int stoppedMs, int runningMs)
    {
        fullSpeed();
        m_slow = true;
        m_slower = std::thread([this, stoppedMs, runningMs]() {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (m_slow) {
                ::kill(m_daemon, SIGSTOP);
                m_wake.wait_for(lock, std::chrono::milliseconds(stoppedMs), [this]() { return !m_slow; });
                ::kill(m_daemon, SIGCONT);
                m_wake.wait_for(lock, std::chrono::milliseconds(runningMs), [this]() { return !m_slow; });
            }
        });
    }
    void fullSpeed()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_slow = false;
        }
        m_wake.notify_all();
        if (m_slower.joinable())
            m_slower.join();
        ::kill(m_daemon, SIGCONT);
    }
    // The daemon dies as a crash would end it: every call into the mount fails from then on, and
    // what it had not written into the image is lost.
    void kill() { ::kill(m_daemon, SIGKILL); }
    QString mountPoint() const { return m_mountPoint; }
    // The requests into the mount that wait for the daemon now; -1 when that cannot be read.
    int waitingRequests() const { return StoppableFatSupport::waitingRequests(m_device); }

    bool mounted = false;
    std::string reason;

private:
    bool alive() const { return ::waitpid(m_daemon, nullptr, WNOHANG) == 0; }
    void endWatch()
    {
        if (m_watch.joinable()) {
            carryOn();
            m_watch.join();
        }
    }

    std::thread m_watch;
    std::thread m_slower;
    bool m_slow = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_carriedOn = true;

    QString m_mountPoint;
    pid_t m_daemon = -1;
    dev_t m_device = 0; // the mount's device, naming its FUSE connection
};
