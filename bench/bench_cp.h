// The peer of the copies: `cp` (and `sync -f` on the destination where the project flushes its
// files), started without a shell. Its own process start is taken out: every timed run of the peer
// runs the same commands over one empty folder (or an empty file) right after, in the same round,
// and answers the difference. A copy round starts from clean pages: Clean() writes back everything
// dirty, untimed, before each side's run.
#pragma once

#include "bench_compare.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace BenchCompare {

// Runs the program with its arguments (found on PATH) and waits for it, its output dropped where
// quiet; false when it failed.
inline bool RunProgram(const std::vector<std::string> &arguments, bool quiet = false)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t child = -1;
    const bool started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes back every dirty page, untimed, so that no side inherits the other's write-back.
inline void Clean()
{
    ::sync();
}

inline std::string Encoded(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// A new folder below base at each call, for the copies of many small files: no round then writes
// where files were removed just before, which costs a file system that looks for a free inode past
// recently removed ones (ext4 without a journal) more than the copy itself.
inline QString FreshFolder(const QString &base)
{
    static int serial = 0;
    return base + QStringLiteral("/%1").arg(++serial);
}

// Seconds of the cp command line with target/ appended, then `sync -f target` when flushed.
inline double TimedCp(std::vector<std::string> cp, const QString &target, bool flushed)
{
    cp.push_back(Encoded(target) + "/");
    const double start = Now();
    bool done = RunProgram(cp);
    if (flushed)
        done = RunProgram({"sync", "-f", Encoded(target)}) && done;
    const double seconds = Now() - start;
    if (!done)
        std::fprintf(stderr, "cp failed\n");
    return seconds;
}

// The peer's start: `cp -r` of an empty folder below scratch (and `sync -f`), timed.
struct tPeerStart
{
    QString empty;
    QString target;

    explicit tPeerStart(const QString &scratch)
        : empty(scratch + QStringLiteral("/cp-start/empty")), target(scratch + QStringLiteral("/cp-start/to"))
    {
        QDir().mkpath(empty);
    }

    double seconds(bool flushed) const
    {
        const QString fresh = FreshFolder(target);
        QDir().mkpath(fresh);
        const double seconds = TimedCp({"cp", "-r", Encoded(empty)}, fresh, flushed);
        QDir(fresh).removeRecursively();
        return seconds;
    }
};

// Empties target and copies the sources (folders, or files) into it with `cp -r`, then (flushed)
// `sync -f`; the seconds, less those of the peer's start in the same round.
inline double CopyWithCp(const std::vector<QString> &sources, const QString &target, bool flushed,
                         const tPeerStart &start)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    std::vector<std::string> cp{"cp", "-r"};
    for (const QString &source : sources)
        cp.push_back(Encoded(source));
    Clean();
    const double seconds = TimedCp(cp, target, flushed);
    return seconds - start.seconds(flushed);
}

// The per-file peer of flushed copies: `rsync -r --fsync` of the sources into target, which flushes
// each file before it takes its name; the seconds, less those of the same command over an empty
// folder in the same round.
inline double CopyWithRsync(const std::vector<QString> &sources, const QString &target,
                            const tPeerStart &start)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    std::vector<std::string> rsync{"rsync", "-r", "--fsync"};
    for (const QString &source : sources)
        rsync.push_back(Encoded(source));
    rsync.push_back(Encoded(target) + "/");
    Clean();
    double begin = Now();
    if (!RunProgram(rsync))
        std::fprintf(stderr, "rsync failed\n");
    const double seconds = Now() - begin;
    const QString fresh = FreshFolder(start.target);
    QDir().mkpath(fresh);
    begin = Now();
    RunProgram({"rsync", "-r", "--fsync", Encoded(start.empty), Encoded(fresh) + "/"});
    const double startSeconds = Now() - begin;
    QDir(fresh).removeRecursively();
    return seconds - startSeconds;
}

// The rows of one copy without the flush (the peer `cp`) and with it (the peer `cp` then `sync -f`),
// in alternating rounds each, and what the flush costs the project per item. project and peer take
// whether to flush and answer the seconds of one round.
inline void CompareCopies(const std::string &what, int rounds, double projectItems, double peerItems,
                          const std::function<double(bool)> &project, const std::function<double(bool)> &peer,
                          const char *unit = "file")
{
    double perItem[2] = {0, 0};
    for (const bool flushed : {false, true}) {
        const tResult result = Alternate(
            rounds, [&] { return project(flushed); }, [&] { return peer(flushed); });
        PrintRow(what + (flushed ? ", flushed, peer cp + sync -f" : ", no flush, peer cp"), result,
                 projectItems, peerItems, unit);
        perItem[flushed] = result.project / projectItems;
    }
    // A difference of medians: below 0 it is within the rounds' noise.
    const double flush = (perItem[1] - perItem[0]) * 1e6;
    if (flush < 0)
        std::printf("%-58s unreadable: within the noise of the rounds\n", ("flush of " + what).c_str());
    else
        std::printf("%-58s %10.2f us/%s\n", ("flush of " + what).c_str(), flush, unit);
    std::fflush(stdout);
}

} // namespace BenchCompare
