// The peer of the folder copies: `cp -r` of a kind folder into a fresh target, timed.
#pragma once

#include "bench_compare.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace BenchCompare {

inline std::string ShellQuoted(const QString &path)
{
    return "'" + QFile::encodeName(path).toStdString() + "'";
}

// Empties target, then copies folder to target/SNAPSHOT with `cp -r`; the seconds of the copy.
inline double CopyFolderWithCp(const QString &folder, const QString &target)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    const std::string command = "cp -r " + ShellQuoted(folder) + " " + ShellQuoted(target + "/SNAPSHOT");
    const double start = Now();
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "cp failed\n");
    return Now() - start;
}

} // namespace BenchCompare
