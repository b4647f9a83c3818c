// The peers of the folder listings, in C: readdir alone (names and their d_type, the work of a
// names-only walk) and readdir with one fstatat per entry; and the snapshot folders both sides list.
//
// A kind holds at most 1000 snapshots, so a count above that is made as several stores of 1000
// each: both sides then go through the same files, the project one section per store and the peers
// one folder per store.
#pragma once

#include "bench_compare.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace BenchCompare {

const int kSnapshotsPerKind = 1000;

// Stores below base holding count snapshots in all, at most kSnapshotsPerKind each, in
// QX410MEM/SNAPSHOT; the roots, each ending in '/'. Files already there are kept.
inline QStringList SnapshotStores(const QString &base, int count)
{
    QStringList roots;
    for (int first = 0; first < count; first += kSnapshotsPerKind) {
        const QString root = base + QStringLiteral("/store%1/").arg(roots.size());
        const QString folder = root + QStringLiteral("QX410MEM/SNAPSHOT/");
        QDir().mkpath(folder);
        const int held = qMin(kSnapshotsPerKind, count - first);
        for (int n = 1; n <= held; ++n) {
            QFile file(folder + QStringLiteral("SNAP%1.PNG").arg(n, 4, 10, QLatin1Char('0')));
            if (!file.exists() && file.open(QIODevice::WriteOnly))
                file.write("png");
        }
        roots.append(root);
    }
    return roots;
}

inline QStringList SnapshotFolders(const QStringList &roots)
{
    QStringList folders;
    for (const QString &root : roots)
        folders.append(root + QStringLiteral("QX410MEM/SNAPSHOT"));
    return folders;
}

// Counts the regular files of the folders (hidden ones left out) into *count; the seconds of the
// listings. With withStatus each entry is looked at by fstatat, else its d_type answers (an entry of
// unknown type counted as a file).
inline double ListFolders(const QStringList &folders, bool withStatus, int *count)
{
    std::vector<QByteArray> paths;
    for (const QString &folder : folders)
        paths.push_back(QFile::encodeName(folder));
    const double start = Now();
    *count = 0;
    for (const QByteArray &path : paths) {
        DIR *dir = opendir(path.constData());
        while (dirent *entry = dir ? readdir(dir) : nullptr) {
            if (entry->d_name[0] == '.')
                continue;
            struct stat st;
            if (withStatus
                    ? fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
                    : entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN)
                ++*count;
        }
        if (dir)
            closedir(dir);
    }
    return Now() - start;
}

inline double ReaddirFstatat(const QStringList &folders, int *count)
{
    return ListFolders(folders, true, count);
}

inline double ReaddirNames(const QStringList &folders, int *count)
{
    return ListFolders(folders, false, count);
}

// Both listing rows of a count: the project against each peer, all three taking turns in every
// round. project answers the seconds of its listings and the files it listed.
inline void CompareListings(const std::string &what, int count, const QStringList &folders, int rounds,
                            const std::function<double(int *)> &project)
{
    int listed = 0, stated = 0, named = 0;
    const std::vector<double> seconds = AlternateRuns(
        rounds, {[&] { return project(&listed); }, [&] { return ReaddirFstatat(folders, &stated); },
                 [&] { return ReaddirNames(folders, &named); }});
    if (listed != count || stated != count || named != count)
        std::fprintf(stderr, "%s: listed %d, readdir + fstatat %d, readdir %d of %d files\n", what.c_str(),
                     listed, stated, named, count);
    const std::string files = ", " + std::to_string(count) + " files";
    PrintRow(what + " vs readdir + fstatat" + files, {seconds[0], seconds[1]}, double(listed),
             double(stated));
    PrintRow(what + " vs readdir names" + files, {seconds[0], seconds[2]}, double(listed), double(named));
}

} // namespace BenchCompare
