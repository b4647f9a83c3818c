// A small tmpfs mounted for one test and filled to leave a chosen number of bytes free: a real
// full disk. Mounting needs root; a test skips when it is not possible.
#pragma once

#include "test_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/mount.h>
#include <sys/statvfs.h>

class FullDisk
{
public:
    FullDisk() = default;
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    ~FullDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }

    // Mounts a tmpfs of sizeBytes; false with why() set when that is not possible.
    bool mount(unsigned long sizeBytes)
    {
        folder_ = TestSupport::makeTempDir(QStringLiteral("tmpfs"));
        const std::string options = "size=" + std::to_string(sizeBytes);
        if (::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", 0, options.c_str()) != 0) {
            why_ = std::string("cannot mount a tmpfs (root needed): ") + std::strerror(errno);
            return false;
        }
        mounted_ = true;
        return true;
    }

    // Fills the disk with a filler file until bytes remain free (rounded to whole pages).
    bool leaveFree(unsigned long long bytes)
    {
        const unsigned long long free = freeBytes();
        if (free < bytes)
            return false;
        QFile filler(folder_ + QStringLiteral("/filler.bin"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const QByteArray chunk(4096, 'f');
        for (unsigned long long left = free - bytes; left >= 4096; left -= 4096) {
            if (filler.write(chunk) != chunk.size())
                return false;
        }
        return filler.flush() && freeBytes() <= bytes + 4096;
    }

    unsigned long long freeBytes() const
    {
        struct statvfs info;
        if (::statvfs(QFile::encodeName(folder_).constData(), &info) != 0)
            return 0;
        return static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    }

    // The drive root below the mount point, with its trailing '/'.
    QString root() const { return folder_ + QStringLiteral("/"); }
    const std::string &why() const { return why_; }

private:
    QString folder_;
    std::string why_;
    bool mounted_ = false;
};
