// A FAT32 image mounted through FUSE under /media for the life of the object; the tests and the idle
// benchmark share it.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <functional>
#include <string>

class FatImageMount
{
public:
    // The image is made in imageFolder and mounted at /media/<mountName>-<pid>; fill, when given,
    // writes into the image before it is mounted (false: it could not).
    FatImageMount(const QString &imageFolder, const QString &mountName,
                  const std::function<bool(const QString &image)> &fill = {})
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
        image = imageFolder + QStringLiteral("/fat.img");
        mountPoint = QStringLiteral("/media/%1-%2").arg(mountName).arg(QCoreApplication::applicationPid());
        if (run(QStringLiteral("mkfs.vfat"), {QStringLiteral("-C"), QStringLiteral("-F"), QStringLiteral("32"),
                                              QStringLiteral("-n"), QStringLiteral("QXTEST"), image,
                                              QStringLiteral("40000")}) != 0) {
            reason = "mkfs.vfat failed";
            return;
        }
        if (fill && !fill(image)) {
            reason = "the image could not be filled";
            return;
        }
        if (!QDir().mkpath(mountPoint)) {
            reason = "cannot create a folder under /media";
            return;
        }
        mounted = run(QStringLiteral("fusefat"), {QStringLiteral("-o"), QStringLiteral("rw+"), image, mountPoint}) == 0 &&
                  isMounted();
        if (!mounted)
            reason = "fusefat could not mount the image";
    }
    ~FatImageMount()
    {
        unmount();
        if (!mountPoint.isEmpty())
            QDir().rmdir(mountPoint);
    }
    bool isMounted() const
    {
        QFile info(QStringLiteral("/proc/self/mountinfo"));
        return info.open(QIODevice::ReadOnly) &&
               info.readAll().contains(" " + QFile::encodeName(mountPoint) + " ");
    }
    void unmount()
    {
        if (mounted) {
            // Detached at once even while another program on the machine (the device poll of a
            // parallel test run) still looks into it.
            run(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint});
            mounted = isMounted();
        }
    }

    QString image;
    QString mountPoint;
    bool mounted = false;
    std::string reason;

private:
    // The tool's exit code, its output dropped; -1 when it did not end normally.
    static int run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }
};
