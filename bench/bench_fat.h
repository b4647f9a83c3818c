// FAT32 sticks for the copies onto a device: an image made once with mkfs.vfat and mtools (outside
// any mount, so that filling its folder costs nothing of a round), holding the store's kind folders
// and a number of files in one of them, then for each round a copy of that image served by fusefat
// at a mount point of its own, unmounted and removed with the round.
#pragma once

#include "bench_cp.h"
#include "store/kinds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <string>
#include <vector>

namespace BenchCompare {

inline bool MountedAt(const QString &mountPoint)
{
    QFile info(QStringLiteral("/proc/self/mountinfo"));
    return info.open(QIODevice::ReadOnly) &&
           info.readAll().contains(" " + QFile::encodeName(mountPoint) + " ");
}

// An image at path holding ./QX410MEM with every kind folder, and the files given (local paths)
// in the folder of kind; false when a tool failed or is missing.
inline bool MakeFatTemplate(const QString &path, uint32_t kind, const QStringList &files)
{
    QFile::remove(path);
    const std::string image = Encoded(path);
    if (!RunProgram({"mkfs.vfat", "-C", "-F", "32", "-n", "QXBENCH", image, "40000"}, true))
        return false;
    std::vector<std::string> folders{"mmd", "-i", image, "::QX410MEM"};
    for (uint32_t k = 0; k < FM_KIND_COUNT; ++k)
        folders.push_back(std::string("::QX410MEM/") + FmKindTable[k].folder);
    if (!RunProgram(folders, true))
        return false;
    if (files.isEmpty())
        return true;
    std::vector<std::string> copy{"mcopy", "-i", image};
    for (const QString &file : files)
        copy.push_back(Encoded(file));
    copy.push_back(std::string("::QX410MEM/") + FmKindTable[kind].folder + "/");
    return RunProgram(copy, true);
}

// A copy of the template served by fusefat below base for the life of the object.
class FatStick
{
public:
    FatStick(const QString &templatePath, const QString &base)
    {
        static int serial = 0;
        ++serial;
        m_image = base + QStringLiteral("/stick%1.img").arg(serial);
        m_mountPoint = base + QStringLiteral("/stick%1").arg(serial);
        QFile::remove(m_image);
        if (!QFile::copy(templatePath, m_image) || !QDir().mkpath(m_mountPoint))
            return;
        RunProgram({"fusefat", "-o", "rw+", Encoded(m_image), Encoded(m_mountPoint)}, true);
        QElapsedTimer clock;
        clock.start();
        while (!MountedAt(m_mountPoint) && clock.elapsed() < 10000)
            QThread::msleep(10);
        m_mounted = MountedAt(m_mountPoint);
    }
    ~FatStick()
    {
        if (m_mounted)
            RunProgram({"umount", Encoded(m_mountPoint)}, true);
        QDir().rmdir(m_mountPoint);
        QFile::remove(m_image);
    }
    FatStick(const FatStick &) = delete;
    FatStick &operator=(const FatStick &) = delete;

    bool mounted() const { return m_mounted; }
    // The mount point, ending in '/'.
    QString root() const { return m_mountPoint + QLatin1Char('/'); }

private:
    QString m_image;
    QString m_mountPoint;
    bool m_mounted = false;
};

} // namespace BenchCompare
