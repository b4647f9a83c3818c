// A FAT32 image mounted through FUSE under /media for the life of the object.
#pragma once

#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <string>

// The constructor stops at the first obstacle, leaving mounted false and the cause in reason, so a
// test can look at mounted and skip with that text.
class FatImageMount
{
public:
    FatImageMount()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("fusefat")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat")).isEmpty()) {
            reason = "fusefat or mkfs.vfat is not installed";
            return;
        }
        if (!QFile::exists(QStringLiteral("/dev/fuse"))) {
            reason = "FUSE is not available";
            return;
        }
        image = TestSupport::makeTempDir(QStringLiteral("img")) + QStringLiteral("/fat.img");
        // The process id keeps test programs running side by side from sharing a mount point.
        mountPoint = QStringLiteral("/media/ostrel-test-%1").arg(QCoreApplication::applicationPid());
        if (QProcess::execute(QStringLiteral("mkfs.vfat"),
                              {QStringLiteral("-C"), QStringLiteral("-F"), QStringLiteral("32"),
                               QStringLiteral("-n"), QStringLiteral("QXTEST"), image,
                               QStringLiteral("40000")}) != 0) {
            reason = "mkfs.vfat failed";
            return;
        }
        if (!QDir().mkpath(mountPoint)) {
            reason = "cannot create a folder under /media";
            return;
        }
        QProcess fuse;
        fuse.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fuse.start(QStringLiteral("fusefat"),
                   {QStringLiteral("-o"), QStringLiteral("rw+"), image, mountPoint});
        fuse.waitForFinished(20000);
        // The exit values alone do not settle it: QProcess reports a normal exit with code 0 even
        // for a program that never started, so the mount table has the last word.
        mounted = fuse.exitStatus() == QProcess::NormalExit && fuse.exitCode() == 0 && isMounted();
        if (!mounted)
            reason = "fusefat could not mount the image";
    }
    ~FatImageMount()
    {
        // Unmounting comes first, since rmdir() cannot remove a folder that is still a mount
        // point.
        unmount();
        if (!mountPoint.isEmpty())
            QDir().rmdir(mountPoint);
    }
    bool isMounted() const
    {
        // The spaces around the path demand a whole field, so a mount point ending in 12 does not
        // match one ending in 123.
        QFile info(QStringLiteral("/proc/self/mountinfo"));
        return info.open(QIODevice::ReadOnly) &&
               info.readAll().contains(" " + QFile::encodeName(mountPoint) + " ");
    }
    void unmount()
    {
        // Makes a repeated call harmless, and mounted stays true after a failed umount, so the
        // destructor tries again.
        if (mounted) {
            // Detached at once even while another program on the machine (the device poll of a
            // parallel test run) still looks into it.
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint});
            mounted = isMounted();
        }
    }

    QString image;
    QString mountPoint;
    bool mounted = false;
    std::string reason;
};
