// A local-disk drive over a fresh temporary folder, shared by the file-store tests.
#pragma once

#include "store/attach.h"
#include "store/drive.h"
#include "store/kinds.h"
#include "store/localdrive.h"
#include "test_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstring>
#include <gtest/gtest.h>

// A local-disk drive over root, attached while it lasts: the drives of the test halves that run as
// programs of their own.
struct AttachedDrive
{
    explicit AttachedDrive(const QString &folder) : root(folder)
    {
        std::memset(&drive, 0, sizeof drive);
        LocalDriveBind(&drive, &root);
        attached = FmAttachDrive(&drive) == 1;
    }
    ~AttachedDrive() { FmDetachDrive(&drive); }
    AttachedDrive(const AttachedDrive &) = delete;
    AttachedDrive &operator=(const AttachedDrive &) = delete;

    QString root;
    tFmDrive drive;
    bool attached = false;
};

class DriveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = TestSupport::makeTempDir(QStringLiteral("drive")) + QLatin1Char('/');
        std::memset(&drive, 0, sizeof drive);
        LocalDriveBind(&drive, &root);
    }

    void TearDown() override { FmDetachDrive(&drive); }

    // Absolute path of a path relative to the root ("QX410MEM/TVPLAN/TVPLAN01.INI").
    QString abs(const QString &relative) const { return root + relative; }

    void writeFile(const QString &relative, const QByteArray &content = QByteArray("x"))
    {
        const QString path = abs(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray readFile(const QString &relative) const
    {
        QFile file(abs(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool exists(const QString &relative) const { return QFileInfo::exists(abs(relative)); }

    QString root;
    tFmDrive drive;
};

// The drive attached to the store for each test.
class AttachedDriveTest : public DriveTest
{
protected:
    void SetUp() override
    {
        DriveTest::SetUp();
        ASSERT_EQ(FmAttachDrive(&drive), 1);
    }

    // Writes the file at a path relative to the root and answers its id of the kind.
    uint32_t kindFile(uint32_t kind, const QString &relative, const QByteArray &content)
    {
        writeFile(relative, content);
        return FmMakeFileId(kind, ("./" + relative).toUtf8().constData());
    }
};
