// The peer of the folder listings: readdir, and one fstatat per entry, in C.
#pragma once

#include "bench_compare.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace BenchCompare {

// Counts the regular files of folder (hidden ones left out); the seconds of the listing.
inline double ReaddirFstatat(const QString &folder, int *count)
{
    const QByteArray path = QFile::encodeName(folder);
    const double start = Now();
    *count = 0;
    DIR *dir = opendir(path.constData());
    while (dirent *entry = dir ? readdir(dir) : nullptr) {
        struct stat st;
        if (entry->d_name[0] != '.' && fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            ++*count;
    }
    if (dir)
        closedir(dir);
    return Now() - start;
}

} // namespace BenchCompare
