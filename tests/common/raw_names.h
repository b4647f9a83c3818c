// Files named by their bytes, as another program can name them in a spelling that no encoding
// reads back: QFile would spell such a name otherwise.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

// Writes content to path (its folder exists); false when the file could not be made.
inline bool writeRawFile(const QByteArray &path, const QByteArray &content = "x")
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == ssize_t(content.size());
    ::close(fd);
    return written;
}

inline bool rawFileExists(const QByteArray &path)
{
    return ::access(path.constData(), F_OK) == 0;
}

// The file's content; empty when it cannot be read.
inline QByteArray rawFileContent(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    QByteArray content;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, int(got));
    ::close(fd);
    return content;
}

// The names of the folder's entries but "." and "..".
inline QSet<QByteArray> rawNamesIn(const QByteArray &folder)
{
    QSet<QByteArray> names;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir))
            names.insert(QByteArray(entry->d_name));
        ::closedir(dir);
    }
    names.remove(".");
    names.remove("..");
    return names;
}

// Removes what the folder holds and then the folder, each entry by its bytes: the cleaning up of
// the test's HOME goes through QDir, which cannot remove a name that it spells otherwise.
inline bool removeRawTree(const QByteArray &folder)
{
    bool removed = true;
    for (const QByteArray &name : rawNamesIn(folder)) {
        const QByteArray path = folder + '/' + name;
        struct stat info;
        if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            removed = removeRawTree(path) && removed;
        else
            removed = ::unlink(path.constData()) == 0 && removed;
    }
    return ::rmdir(folder.constData()) == 0 && removed;
}

// Names that are not UTF-8, and one that is, each a channel log's; no two alike in any letter case.
inline QList<QByteArray> channelLogNamesInManySpellings()
{
    return {
        "caf\xe9.CSV",                               // Latin-1
        "\xd1\xed\xe8\xec\xee\xea.CSV",              // CP1251
        "\xff\xfe.CSV",                              // bytes no encoding of a name starts with
        "AB\xd0.CSV",                                // a UTF-8 lead byte with nothing after it
        "\xd0\xa1\xd0\xbd\xd0\xb8\xd0\xbc\xd0\xbe\xd0\xba.CSV", // UTF-8
    };
}

} // namespace TestSupport
