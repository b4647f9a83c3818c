// Folders that stand in for mounted volumes: an injected volume source and the analyser's layout.
#pragma once

#include "tree/removable_volumes.h"
#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace TestSupport {

// Volumes chosen by the test; the device list owns the source, the test keeps a pointer to it.
class FakeVolumes : public Ostrel::Models::VolumeSource
{
public:
    QList<Ostrel::Models::VolumeInfo> volumes() const override { return list; }

    void plug(const QString &root)
    {
        Ostrel::Models::VolumeInfo v;
        v.rootPath = root;
        v.fileSystemType = QStringLiteral("FAT32");
        v.removable = v.ready = v.valid = true;
        v.readOnly = false;
        list.append(v);
    }
    void unplug(const QString &root)
    {
        for (int i = list.size() - 1; i >= 0; --i)
            if (list.at(i).rootPath == root)
                list.removeAt(i);
    }

    QList<Ostrel::Models::VolumeInfo> list;
};

inline void writeFile(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
}

// A volume folder with the analyser's identity file and the given files below QX410MEM
// ("TVPLAN/TVPLAN01.INI", ...); a null serial leaves the identity file out.
inline QString makeAnalyserVolume(const QString &serial, const QStringList &files = {})
{
    const QString root = makeTempDir(QStringLiteral("vol")) + QLatin1Char('/');
    QDir().mkpath(root + QStringLiteral("QX410MEM"));
    if (!serial.isNull())
        writeFile(root + QStringLiteral("______ID.INI"), "[hardware]\nsn=" + serial.toUtf8() + "\n");
    for (const QString &file : files)
        writeFile(root + QStringLiteral("QX410MEM/") + file);
    return root;
}

// A small snapshot picture, as PNG bytes.
inline QByteArray snapshotPng()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A removable drive that holds no analyser folder.
inline QString makePlainVolume()
{
    return makeTempDir(QStringLiteral("vol")) + QLatin1Char('/');
}

} // namespace TestSupport
