#include "drive_fixture.h"
#include "fault_drive.h"
#include "store/attach.h"
#include "store/copies.h"
#include "store/copy_batch_policy.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/kinds.h"
#include "store/publication.h"
#include "fat_image.h"
#include "full_disk.h"
#include "stoppable_fat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QPair>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uint32_t kNoId = 0xFFFFFFFFu;

QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

QStringList filesBelow(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QFileInfo(it.next()).fileName();
    names.sort();
    return names;
}

uint32_t planId(int number)
{
    const QByteArray path =
        QStringLiteral("./QX410MEM/TVPLAN/TVPLAN%1.INI").arg(number, 2, 10, QLatin1Char('0')).toUtf8();
    return FmMakeFileId(FM_KIND_TVPLAN, path.constData());
}

} // namespace

// A source drive (the fixture's) and a destination drive over a second folder.
class CopyTest : public AttachedDriveTest
{
protected:
    void SetUp() override
    {
        AttachedDriveTest::SetUp();
        otherRoot = TestSupport::makeTempDir(QStringLiteral("other")) + QLatin1Char('/');
        std::memset(&other, 0, sizeof other);
        LocalDriveBind(&other, &otherRoot);
        ASSERT_EQ(FmAttachDrive(&other), 1);
    }
    void TearDown() override
    {
        FmDetachDrive(&other);
        DriveTest::TearDown();
    }

    void writeOther(const QString &relative, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(otherRoot + relative).path());
        QFile file(otherRoot + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray readOther(const QString &relative) const
    {
        QFile file(otherRoot + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QString otherRoot;
    tFmDrive other;
};

// --- Copy to another drive ---------------------------------------------------------------------

TEST_F(CopyTest, CopyKeepsTheNameWhenFreeElseTakesTheFirstFreeNumber)
{
    const QByteArray content = pattern(5000);
    writeFile("QX410MEM/TVPLAN/TVPLAN05.INI", content);
    const QDateTime stamp(QDate(2020, 2, 29), QTime(10, 20, 30), Qt::LocalTime);
    {
        QFile file(abs("QX410MEM/TVPLAN/TVPLAN05.INI"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    uint32_t newId = 0;
    ASSERT_EQ(FmCopyFile(&drive, planId(5), &other, &newId), FM_OK);
    EXPECT_EQ(newId, planId(5));
    EXPECT_EQ(readOther("QX410MEM/TVPLAN/TVPLAN05.INI"), content);
    EXPECT_EQ(QFileInfo(otherRoot + "QX410MEM/TVPLAN/TVPLAN05.INI").lastModified(), stamp);

    writeOther("QX410MEM/TVPLAN/TVPLAN01.INI", "one");
    ASSERT_EQ(FmCopyFile(&drive, planId(5), &other, &newId), FM_OK);
    EXPECT_EQ(newId, planId(2));
    EXPECT_EQ(readOther("QX410MEM/TVPLAN/TVPLAN02.INI"), content);
    EXPECT_EQ(readOther("QX410MEM/TVPLAN/TVPLAN01.INI"), QByteArray("one"));

    // Onto its own drive the copy is a new file beside the source.
    ASSERT_EQ(FmCopyFile(&drive, planId(5), &drive, &newId), FM_OK);
    EXPECT_EQ(newId, planId(1));
    EXPECT_EQ(readFile("QX410MEM/TVPLAN/TVPLAN05.INI"), content);
}

TEST_F(CopyTest, CopyRefusesOpenMissingAndBadFiles)
{
    writeFile("QX410MEM/TVPLAN/TVPLAN05.INI", "x");
    uint32_t id = planId(5);
    ASSERT_EQ(FmOpenFile(&drive, &id, 0, 0), FM_OK);
    uint32_t newId = 0;
    EXPECT_EQ(FmCopyFile(&drive, id, &other, &newId), FM_ERR_FILE_OPEN);
    EXPECT_EQ(newId, kNoId);
    FmCloseFile(&drive, id);

    struct Case
    {
        tFmDrive *source;
        uint32_t id;
        tFmDrive *destination;
        int result;
    } const cases[] = {
        {nullptr, id, &other, FM_ERR_ARGUMENT}, {&drive, 0, &other, FM_ERR_BAD_ID},
        {&drive, kNoId, &other, FM_ERR_BAD_ID}, {&drive, 0x58000001u, &other, FM_ERR_BAD_ID},
        {&drive, id, nullptr, FM_ERR_ARGUMENT}, {&drive, planId(6), &other, FM_ERR_NOT_FOUND},
    };
    for (const Case &c : cases) {
        newId = 0;
        EXPECT_EQ(FmCopyFile(c.source, c.id, c.destination, &newId), c.result) << std::hex << c.id;
        EXPECT_EQ(newId, kNoId);
    }

    for (int n = 1; n <= FmKindTable[FM_KIND_SATLNB].maximum; ++n)
        writeOther(QStringLiteral("QX410MEM/SATLNB/SATLNB%1.INI").arg(n, 2, 10, QLatin1Char('0')), "x");
    writeFile("QX410MEM/SATLNB/SATLNB01.INI", "x");
    EXPECT_EQ(
        FmCopyFile(&drive, FmMakeFileId(FM_KIND_SATLNB, "./QX410MEM/SATLNB/SATLNB01.INI"), &other, &newId),
        FM_ERR_NOT_FOUND);
    EXPECT_EQ(filesBelow(abs("QX410MEM")).size(), 2);
}

class FaultyCopyTest : public CopyTest
{
protected:
    void SetUp() override
    {
        CopyTest::SetUp();
        faulty = std::make_unique<FaultDrive>(&otherRoot);
        ASSERT_EQ(FmAttachDrive(&faulty->drive), 1);
    }
    void TearDown() override
    {
        faulty.reset();
        CopyTest::TearDown();
    }
    std::unique_ptr<FaultDrive> faulty;
};

// From the plain drive the bytes go by read and write; with both ends on the faulty drive they move
// in the system, and a fault of its step fails the copy as a failed write or read does.
TEST_F(FaultyCopyTest, AFailedCopyAnswersAFailureAndLeavesNoFile)
{
    // Three blocks and a bit, so that the failure can fall in the middle.
    const QByteArray content = pattern(int(3 * FM_COPY_BLOCK_SIZE + 100));
    writeFile("QX410MEM/TS/TS07.TS", content);
    writeOther("QX410MEM/TS/TS07.TS", content);
    const uint32_t source = FmMakeFileId(FM_KIND_TS, "./QX410MEM/TS/TS07.TS");
    struct Case
    {
        const char *what;
        bool inSystem;
        int failWriteAt;
        int failReadAt;
        bool failClose;
        bool failFlush;
        bool clearError;
    } const cases[] = {
        {"first block", false, 1, 0, false, false, false},
        {"third block", false, 3, 0, false, false, false},
        {"third block, error word cleared by another thread", false, 3, 0, false, false, true},
        {"close", false, 0, 0, true, false, true},
        {"flush", false, 0, 0, false, true, false},
        {"written in the system", true, 1, 0, false, false, false},
        {"read in the system", true, 0, 1, false, false, false},
        {"flush after the system's copy", true, 0, 0, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        faulty->writeCalls = faulty->readCalls = faulty->copyCalls = 0;
        faulty->failWriteAt = c.failWriteAt;
        faulty->failReadAt = c.failReadAt;
        faulty->failClose = c.failClose;
        faulty->failFlush = c.failFlush;
        faulty->clearErrorOnFailure = c.clearError;
        uint32_t newId = 0;
        const int rc = FmCopyFile(c.inSystem ? &faulty->drive : &drive, source, &faulty->drive, &newId);
        EXPECT_NE(rc, FM_OK);
        EXPECT_EQ(newId, kNoId);
        EXPECT_EQ(filesBelow(otherRoot), QStringList{"TS07.TS"});
        EXPECT_EQ(readFile("QX410MEM/TS/TS07.TS"), content);
        EXPECT_EQ(faulty->copyCalls > 0, c.inSystem);
    }
    faulty->failWriteAt = faulty->failReadAt = 0;
    faulty->failClose = faulty->failFlush = faulty->clearErrorOnFailure = false;
    faulty->writeCalls = faulty->copyCalls = faulty->flushCalls = 0;
    uint32_t newId = 0;
    ASSERT_EQ(FmCopyFile(&faulty->drive, source, &faulty->drive, &newId), FM_OK);
    EXPECT_EQ(readOther("QX410MEM/TS/TS01.TS"), content);
    EXPECT_EQ(faulty->copyCalls, 1);
    EXPECT_EQ(faulty->writeCalls, 1);
    EXPECT_EQ(faulty->flushCalls, 1);
}

// A volume pulled in the middle of a copy: the writes fail and nothing can be removed any more. A
// file written without a name leaves nothing; a named temporary stays until the next attach.
TEST_F(FaultyCopyTest, APulledVolumeKeepsOnlyATemporaryThatTheNextAttachClears)
{
    const QByteArray content = pattern(int(3 * FM_COPY_BLOCK_SIZE + 100));
    writeFile("QX410MEM/TS/TS03.TS", content);
    faulty->failRemove = true;
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "without a name");
        if (named)
            faulty->withoutUnnamedFiles();
        faulty->writeCalls = 0;
        faulty->failWriteAt = 2;
        uint32_t newId = 0;
        EXPECT_NE(
            FmCopyFile(&drive, FmMakeFileId(FM_KIND_TS, "./QX410MEM/TS/TS03.TS"), &faulty->drive, &newId),
            FM_OK);
        const QStringList left = filesBelow(otherRoot);
        ASSERT_EQ(left.size(), named ? 1 : 0);
        EXPECT_EQ(FmListKind(&other, FM_KIND_TS, nullptr), 0);
        if (!named)
            continue;
        EXPECT_TRUE(FmIsTempName(left.first().toLatin1().constData())) << left.first().toStdString();
        EXPECT_EQ(FmRemoveTempFiles(&other), 1);
        EXPECT_EQ(filesBelow(otherRoot), QStringList{});
    }
}

TEST_F(FaultyCopyTest, AWriteThatKeepsHalfOfWhatItAnsweredFailsTheCopy)
{
    faulty->halfWrites = true;
    for (const int size : {1000, int(FM_COPY_BLOCK_SIZE + 7)}) {
        SCOPED_TRACE(size);
        const QByteArray content = pattern(size);
        writeFile("QX410MEM/TS/TS07.TS", content);
        const uint32_t source = FmMakeFileId(FM_KIND_TS, "./QX410MEM/TS/TS07.TS");
        uint32_t newId = 0;
        EXPECT_NE(FmCopyFile(&drive, source, &faulty->drive, &newId), FM_OK);
        EXPECT_EQ(newId, kNoId);
        EXPECT_EQ(filesBelow(otherRoot), QStringList{});

        // Over an existing file: the copy fails and the old file stays.
        const QByteArray old("old content");
        writeOther("QX410MEM/TS/TS07.TS", old);
        EXPECT_NE(FmCopyOver(&faulty->drive, source, &drive, source), FM_OK);
        EXPECT_EQ(readOther("QX410MEM/TS/TS07.TS"), old);
        EXPECT_EQ(filesBelow(otherRoot), QStringList{"TS07.TS"});
        QFile::remove(otherRoot + "QX410MEM/TS/TS07.TS");
    }
    // An empty file is copied whole by a drive that halves every write.
    writeFile("QX410MEM/TS/TS08.TS", QByteArray());
    uint32_t newId = 0;
    EXPECT_EQ(FmCopyFile(&drive, FmMakeFileId(FM_KIND_TS, "./QX410MEM/TS/TS08.TS"), &faulty->drive, &newId),
              FM_OK);
    EXPECT_EQ(filesBelow(otherRoot), QStringList{"TS08.TS"});
}

TEST_F(FaultyCopyTest, ACopyOverWhoseFlushFailsKeepsTheOldFile)
{
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI", pattern(5000));
    writeOther("QX410MEM/TVPLAN/TVPLAN03.INI", "old destination");
    faulty->failFlush = true;
    EXPECT_NE(FmCopyOver(&faulty->drive, planId(3), &drive, planId(1)), FM_OK);
    EXPECT_EQ(readOther("QX410MEM/TVPLAN/TVPLAN03.INI"), QByteArray("old destination"));
    EXPECT_EQ(filesBelow(otherRoot), QStringList{"TVPLAN03.INI"});
}

TEST_F(CopyTest, AFailedSourceReadIsAFailureToo)
{
    writeFile("QX410MEM/TS/TS07.TS", pattern(int(2 * FM_COPY_BLOCK_SIZE)));
    const uint32_t source = FmMakeFileId(FM_KIND_TS, "./QX410MEM/TS/TS07.TS");
    // The faulty drive is the source here: its second read fails with the error word cleared.
    FaultDrive reader(&root);
    ASSERT_EQ(FmAttachDrive(&reader.drive), 1);
    reader.failReadAt = 2;
    reader.clearErrorOnFailure = true;
    uint32_t newId = 0;
    EXPECT_NE(FmCopyFile(&reader.drive, source, &other, &newId), FM_OK);
    EXPECT_EQ(newId, kNoId);
    EXPECT_EQ(filesBelow(otherRoot), QStringList{});
}

// --- Copy over an existing file ----------------------------------------------------------------

TEST_F(CopyTest, CopyOverReplacesTheContentAndLeavesNoTemporary)
{
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI", "source");
    writeOther("QX410MEM/TVPLAN/TVPLAN03.INI", "old destination");
    ASSERT_EQ(FmCopyOver(&other, planId(3), &drive, planId(1)), FM_OK);
    EXPECT_EQ(readOther("QX410MEM/TVPLAN/TVPLAN03.INI"), QByteArray("source"));
    EXPECT_EQ(filesBelow(otherRoot), QStringList{"TVPLAN03.INI"});
    EXPECT_EQ(readFile("QX410MEM/TVPLAN/TVPLAN01.INI"), QByteArray("source"));
}

TEST_F(CopyTest, CopyOverOfAFileOntoItselfIsRefused)
{
    const QByteArray content = pattern(3000);
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI", content);
    // A second drive on the same folder, its root spelled another way, and one through a link.
    const QString sameRoot = root + QStringLiteral("./");
    const QString linkRoot = otherRoot + QStringLiteral("link/");
    ASSERT_TRUE(QFile::link(root, otherRoot + QStringLiteral("link")));
    for (const QString *second : {static_cast<const QString *>(&root), &sameRoot, &linkRoot}) {
        SCOPED_TRACE(second->toStdString());
        tFmDrive twin;
        std::memset(&twin, 0, sizeof twin);
        LocalDriveBind(&twin, second);
        ASSERT_EQ(FmAttachDrive(&twin), 1);
        EXPECT_EQ(FmCopyOver(&twin, planId(1), &drive, planId(1)), FM_ERR_BAD_ID);
        EXPECT_EQ(FmCopyContents(&twin, "./QX410MEM/TVPLAN/TVPLAN01.INI", &drive,
                                 "./QX410MEM/TVPLAN/tvplan01.ini", nullptr, nullptr),
                  FM_DRV_EXISTS);
        FmDetachDrive(&twin);
        EXPECT_EQ(readFile("QX410MEM/TVPLAN/TVPLAN01.INI"), content);
    }
    EXPECT_EQ(FmCopyOver(&drive, planId(1), &drive, planId(1)), FM_ERR_BAD_ID);
    EXPECT_EQ(FmCopyContents(&drive, "./QX410MEM/TVPLAN/tvplan01.INI", &drive,
                             "./QX410MEM/TVPLAN/TVPLAN01.INI", nullptr, nullptr),
              FM_DRV_EXISTS);
    EXPECT_EQ(readFile("QX410MEM/TVPLAN/TVPLAN01.INI"), content);
    EXPECT_EQ(filesBelow(abs("QX410MEM")), QStringList{"TVPLAN01.INI"});
}

TEST_F(CopyTest, CopyOverRefusesOpenAndMissingFiles)
{
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI", "source");
    writeOther("QX410MEM/TVPLAN/TVPLAN03.INI", "old");
    for (auto [openDrive, openId] : {std::pair{&drive, planId(1)}, std::pair{&other, planId(3)}}) {
        uint32_t id = openId;
        ASSERT_EQ(FmOpenFile(openDrive, &id, 0, 0), FM_OK);
        EXPECT_EQ(FmCopyOver(&other, planId(3), &drive, planId(1)), FM_ERR_FILE_OPEN);
        FmCloseFile(openDrive, id);
    }
    EXPECT_EQ(FmCopyOver(&other, planId(4), &drive, planId(1)), FM_ERR_NOT_FOUND);
    EXPECT_EQ(FmCopyOver(&other, planId(3), &drive, planId(2)), FM_ERR_NOT_FOUND);
    EXPECT_EQ(FmCopyOver(nullptr, planId(3), &drive, planId(1)), FM_ERR_ARGUMENT);
    EXPECT_EQ(FmCopyOver(&other, 0, &drive, planId(1)), FM_ERR_BAD_ID);
    EXPECT_EQ(FmCopyOver(&other, planId(3), nullptr, planId(1)), FM_ERR_ARGUMENT);
    EXPECT_EQ(FmCopyOver(&other, planId(3), &drive, kNoId), FM_ERR_BAD_ID);
    EXPECT_EQ(readOther("QX410MEM/TVPLAN/TVPLAN03.INI"), QByteArray("old"));
}

TEST_F(FaultyCopyTest, AFailedCopyOverLeavesTheOldFileWhole)
{
    const QByteArray content = pattern(int(2 * FM_COPY_BLOCK_SIZE + 10));
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI", content);
    const QByteArray old = pattern(4000).toBase64();
    for (int failAt : {1, 2, 3}) {
        SCOPED_TRACE(failAt);
        writeOther("QX410MEM/TVPLAN/TVPLAN03.INI", old);
        faulty->writeCalls = 0;
        faulty->failWriteAt = failAt;
        faulty->clearErrorOnFailure = failAt == 2;
        EXPECT_NE(FmCopyOver(&faulty->drive, planId(3), &drive, planId(1)), FM_OK);
        EXPECT_EQ(readOther("QX410MEM/TVPLAN/TVPLAN03.INI"), old);
        EXPECT_EQ(filesBelow(otherRoot), QStringList{"TVPLAN03.INI"});
    }
    faulty->failWriteAt = 0;
    faulty->protectedPaths.insert("./QX410MEM/TVPLAN/TVPLAN03.INI");
    EXPECT_EQ(FmCopyOver(&faulty->drive, planId(3), &drive, planId(1)), FM_ERR_ARGUMENT);
    EXPECT_EQ(readOther("QX410MEM/TVPLAN/TVPLAN03.INI"), old);
    EXPECT_EQ(faulty->setAttrCalls, 0);
}

TEST_F(CopyTest, CopiesCarryTheReadOnlyBit)
{
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI", "source");
    // The faulty drive reports its own protection, so it is the source here.
    FaultDrive source(&root);
    ASSERT_EQ(FmAttachDrive(&source.drive), 1);
    source.protectedPaths.insert("./QX410MEM/TVPLAN/TVPLAN01.INI");
    uint32_t newId = 0;
    ASSERT_EQ(FmCopyFile(&source.drive, planId(1), &source.drive, &newId), FM_OK);
    EXPECT_EQ(newId, planId(2));
    EXPECT_EQ(source.protectedPaths.count("./QX410MEM/TVPLAN/TVPLAN02.INI"), 1u);
    EXPECT_EQ(readFile("QX410MEM/TVPLAN/TVPLAN01.INI"), QByteArray("source"));
}

// The store remembers folders, names and notices from one copy to the next; whatever another
// program changes in the destination between two copies must still be seen by the second.
TEST_F(CopyTest, EachCopySeesWhatOtherProgramsChangedSinceTheLastOne)
{
    const QString outside = TestSupport::makeTempDir(QStringLiteral("outside"));
    const QString kindFolder = otherRoot + QStringLiteral("QX410MEM/TVPLAN");
    struct Case
    {
        const char *change;
        std::function<void()> between;
        int result;
        const char *expected; // the file the second copy makes, relative to the destination root
        const char *absent;   // and what it must not make
    } const cases[] = {
        {"a name taken in another case", [&] { writeOther("QX410MEM/TVPLAN/tvplan01.ini", "theirs"); }, FM_OK,
         "QX410MEM/TVPLAN/TVPLAN03.INI", "QX410MEM/TVPLAN/TVPLAN01.INI"},
        {"the kind folder removed", [&] { QDir(kindFolder).removeRecursively(); }, FM_OK,
         "QX410MEM/TVPLAN/TVPLAN02.INI", nullptr},
        {"the kind folder renamed to another case",
         [&] { QDir().rename(kindFolder, otherRoot + QStringLiteral("QX410MEM/tvplan")); }, FM_OK,
         "QX410MEM/tvplan/TVPLAN01.INI", "QX410MEM/TVPLAN"},
        {"the kind folder replaced by a link",
         [&] {
             QDir().rename(kindFolder, otherRoot + QStringLiteral("QX410MEM/OLD"));
             QFile::link(outside, kindFolder);
         },
         FM_ERR_ARGUMENT, nullptr, nullptr}, // nothing opens below the link
        {"the root replaced",
         [&] {
             const QString folder = otherRoot.left(otherRoot.size() - 1);
             QDir().rename(folder, folder + QStringLiteral("-moved"));
             QDir().mkpath(kindFolder);
         },
         FM_OK, "QX410MEM/TVPLAN/TVPLAN02.INI", nullptr},
    };
    writeFile("QX410MEM/TVPLAN/TVPLAN02.INI", "ours");
    for (const Case &c : cases) {
        QDir(otherRoot).removeRecursively();
        QDir(otherRoot.left(otherRoot.size() - 1) + QStringLiteral("-moved")).removeRecursively();
        QDir().mkpath(kindFolder);
        uint32_t newId = 0;
        ASSERT_EQ(FmCopyFile(&drive, planId(2), &other, &newId), FM_OK) << c.change;
        ASSERT_EQ(readOther("QX410MEM/TVPLAN/TVPLAN02.INI"), QByteArray("ours")) << c.change;
        c.between();
        EXPECT_EQ(FmCopyFile(&drive, planId(2), &other, &newId), c.result) << c.change;
        if (c.expected) {
            EXPECT_EQ(readOther(QString::fromLatin1(c.expected)), QByteArray("ours")) << c.change;
        }
        if (c.absent) {
            EXPECT_FALSE(QFileInfo::exists(otherRoot + QString::fromLatin1(c.absent))) << c.change;
        }
        QFile::remove(kindFolder);
    }
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// --- Copy contents -------------------------------------------------------------------------------

TEST_F(CopyTest, CopyContentsReportsProgressInBlocks)
{
    struct Call
    {
        uint64_t done;
        uint64_t total;
    };
    const auto record = [](uint64_t done, uint64_t total, void *context) {
        static_cast<std::vector<Call> *>(context)->push_back({done, total});
    };
    const uint64_t size = FM_COPY_BLOCK_SIZE + 5;
    writeFile("QX410MEM/TS/TS01.TS", pattern(int(size)));
    writeFile("QX410MEM/TS/TS02.TS", "");
    std::vector<Call> calls;
    // In the system the same bytes go in one step.
    ASSERT_EQ(
        FmCopyContents(&other, "./QX410MEM/TS/TS10.TS", &drive, "./QX410MEM/TS/TS01.TS", record, &calls),
        FM_DRV_OK);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].done, 0u);
    EXPECT_EQ(calls[1].done, size);
    EXPECT_EQ(readOther("QX410MEM/TS/TS10.TS"), pattern(int(size)));
    calls.clear();
    // By read and write, where the destination cannot copy in the system.
    other.copyRange = nullptr;
    ASSERT_EQ(
        FmCopyContents(&other, "./QX410MEM/TS/TS09.TS", &drive, "./QX410MEM/TS/TS01.TS", record, &calls),
        FM_DRV_OK);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].done, 0u);
    EXPECT_EQ(calls[1].done, uint64_t(FM_COPY_BLOCK_SIZE));
    EXPECT_EQ(calls[2].done, size);
    for (const Call &call : calls)
        EXPECT_EQ(call.total, size);
    EXPECT_EQ(readOther("QX410MEM/TS/TS09.TS"), pattern(int(size)));

    calls.clear();
    ASSERT_EQ(
        FmCopyContents(&other, "./QX410MEM/TS/TS08.TS", &drive, "./QX410MEM/TS/TS02.TS", record, &calls),
        FM_DRV_OK);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].done, 0u);
    EXPECT_EQ(calls[0].total, 0u);
    EXPECT_EQ(readOther("QX410MEM/TS/TS08.TS"), QByteArray());

    EXPECT_NE(
        FmCopyContents(&other, "./QX410MEM/TS/TS07.TS", &drive, "./QX410MEM/TS/NONE.TS", nullptr, nullptr),
        FM_DRV_OK);
    EXPECT_FALSE(QFileInfo::exists(otherRoot + "QX410MEM/TS/TS07.TS"));
}

// --- Real full disk ----------------------------------------------------------------------------------

TEST_F(CopyTest, CopiesOntoAFullDiskFailAndKeepWhatWasThere)
{
    FullDisk disk;
    if (!disk.mount(512 * 1024))
        GTEST_SKIP() << disk.why();
    const QString diskRoot = disk.root();
    tFmDrive full;
    std::memset(&full, 0, sizeof full);
    LocalDriveBind(&full, &diskRoot);
    ASSERT_EQ(FmAttachDrive(&full), 1);
    QDir().mkpath(diskRoot + "QX410MEM/TVPLAN");
    {
        QFile old(diskRoot + "QX410MEM/TVPLAN/TVPLAN03.INI");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old destination");
    }
    const QByteArray content = pattern(200 * 1024);
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI", content);
    ASSERT_TRUE(disk.leaveFree(64 * 1024));

    EXPECT_NE(FmCopyOver(&full, planId(3), &drive, planId(1)), FM_OK);
    QFile kept(diskRoot + "QX410MEM/TVPLAN/TVPLAN03.INI");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old destination"));

    uint32_t newId = 0;
    EXPECT_NE(FmCopyFile(&drive, planId(1), &full, &newId), FM_OK);
    EXPECT_EQ(newId, kNoId);
    EXPECT_EQ(filesBelow(diskRoot + "QX410MEM"), QStringList{"TVPLAN03.INI"});
    FmDetachDrive(&full);
}

// --- Batches -------------------------------------------------------------------------------------

namespace {

QString snapshotPath(int number)
{
    return QStringLiteral("QX410MEM/SNAPSHOT/SNAP%1.PNG").arg(number, 4, 10, QLatin1Char('0'));
}

uint32_t idOf(uint32_t kind, const QString &relative)
{
    return FmMakeFileId(kind, ("./" + relative).toUtf8().constData());
}

// The bytes of snapshot number: 4 KiB of their own.
QByteArray snapshotBytes(int number)
{
    return pattern(4096).replace(0, 8, QByteArray::number(number).rightJustified(8, '0'));
}

// A local source drive over a folder of its own holding count snapshots, as items of new copies.
struct SnapshotSource
{
    explicit SnapshotSource(int count)
        : root(TestSupport::makeTempDir(QStringLiteral("src")) + QLatin1Char('/'))
    {
        std::memset(&drive, 0, sizeof drive);
        LocalDriveBind(&drive, &root);
        FmAttachDrive(&drive);
        QDir().mkpath(root + "QX410MEM/SNAPSHOT");
        for (int i = 1; i <= count; ++i) {
            QFile file(root + snapshotPath(i));
            if (file.open(QIODevice::WriteOnly))
                file.write(snapshotBytes(i));
            items.push_back({idOf(FM_KIND_SNAPSHOT, snapshotPath(i)), 0, 0, 0});
        }
    }
    ~SnapshotSource() { FmDetachDrive(&drive); }
    SnapshotSource(const SnapshotSource &) = delete;
    SnapshotSource &operator=(const SnapshotSource &) = delete;

    QString root;
    tFmDrive drive;
    std::vector<tFmCopyItem> items;
};

// Each file under a final name below destination holds the bytes of the source's file of that
// name; answers the temporaries found.
QStringList expectWholeOrAbsent(const QString &destination, const QString &source)
{
    QStringList temporaries;
    QDirIterator it(destination, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A user-space file system keeps a replaced file that was still open under a hidden name of
        // its own until it is closed, which a killed daemon never hears of: no name of the store.
        if (QFileInfo(path).fileName().startsWith(QLatin1String(".fuse_hidden")))
            continue;
        if (FmIsTempName(QFileInfo(path).fileName().toLatin1().constData())) {
            temporaries << QFileInfo(path).fileName();
            continue;
        }
        QFile copy(path), original(source + path.mid(destination.size()));
        EXPECT_TRUE(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(copy.readAll(), original.readAll()) << path.toStdString();
    }
    return temporaries;
}

// The temporaries left below root once a drive over it was attached again.
QStringList temporariesAfterTheNextAttach(const QString &root)
{
    tFmDrive again;
    std::memset(&again, 0, sizeof again);
    LocalDriveBind(&again, &root);
    FmAttachDrive(&again);
    FmRemoveTempFiles(&again);
    FmDetachDrive(&again);
    QStringList left;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (FmIsTempName(name.toLatin1().constData()))
            left << name;
    }
    return left;
}

// What a batch's feedback saw: the ranges settled, and where it stops (a file's index, or where the
// publication is refused).
struct BatchWatch
{
    int stopAt = -1;           // goOn answers 0 from the first step of this file on
    bool publishStopped = true; // mayPublish answers 0 once goOn does
    std::atomic<int> current{-1}; // also read where a batch is flushed
    QList<QPair<int, int>> settled;

    tFmCopyFeedback feedback()
    {
        tFmCopyFeedback f{};
        f.goOn = [](void *c) { return int(!static_cast<BatchWatch *>(c)->stopped()); };
        f.mayPublish = [](void *c) {
            auto *self = static_cast<BatchWatch *>(c);
            return int(!(self->publishStopped && self->stopped()));
        };
        f.written = [](int index, uint64_t, uint64_t, void *c) { static_cast<BatchWatch *>(c)->current = index; };
        f.settled = [](int first, int last, void *c) {
            static_cast<BatchWatch *>(c)->settled.append({first, last});
        };
        f.context = this;
        return f;
    }
    bool stopped() const { return stopAt >= 0 && current >= stopAt; }
};

} // namespace

class BatchCopyTest : public AttachedDriveTest
{
protected:
    // count snapshots of 4 KiB with contents of their own, as items of new copies.
    std::vector<tFmCopyItem> snapshots(int count)
    {
        std::vector<tFmCopyItem> items;
        for (int i = 1; i <= count; ++i) {
            writeFile(snapshotPath(i), snapshotBytes(i));
            items.push_back({idOf(FM_KIND_SNAPSHOT, snapshotPath(i)), 0, 0, 0});
        }
        return items;
    }
    QString freshRoot() { return TestSupport::makeTempDir(QStringLiteral("batch")) + QLatin1Char('/'); }
    // A destination drive over a fresh folder, attached; the folder lives as long as the test.
    bool attachFreshDrive(tFmDrive *other, QString *otherRoot)
    {
        *otherRoot = freshRoot();
        std::memset(other, 0, sizeof *other);
        LocalDriveBind(other, otherRoot);
        return FmAttachDrive(other) == 1;
    }
};

TEST_F(BatchCopyTest, ABatchGoesOnTheMediumWithOneFlushAndEachFolderOnceBeforeItsFilesAreWhole)
{
    std::vector<tFmCopyItem> items = snapshots(FM_BATCH_FILES + 6);
    writeFile("QX410MEM/TVLOG/TVLOG001.CSV", "new log");
    writeFile("QX410MEM/TVLOG/TVLOG002.CSV", "second log");
    items.push_back({idOf(FM_KIND_TVLOG, "QX410MEM/TVLOG/TVLOG002.CSV"), 0, 0, 0});
    // One replaces a file that is there, one has no source.
    const QString otherRoot = freshRoot();
    QDir().mkpath(otherRoot + "QX410MEM/TVLOG");
    {
        QFile old(otherRoot + "QX410MEM/TVLOG/TVLOG001.CSV");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old log");
    }
    const uint32_t oldLog = idOf(FM_KIND_TVLOG, "QX410MEM/TVLOG/TVLOG001.CSV");
    items.push_back({oldLog, oldLog, 0, 0});
    items.push_back({idOf(FM_KIND_TVLOG, "QX410MEM/TVLOG/TVLOG009.CSV"), 0, 0, 0});

    FaultDrive faulty(&otherRoot);
    ASSERT_EQ(FmAttachDrive(&faulty.drive), 1);
    BatchWatch watch;
    const tFmCopyFeedback feedback = watch.feedback();
    EXPECT_EQ(FmCopyFiles(&drive, &faulty.drive, items.data(), int(items.size()), &feedback),
              FM_BATCH_FILES + 8);

    for (size_t i = 0; i + 1 < items.size(); ++i) {
        EXPECT_EQ(items[i].result, FM_OK) << i;
        EXPECT_EQ(items[i].newId, i + 2 < items.size() ? items[i].sourceId : kNoId) << i;
    }
    EXPECT_EQ(items.back().result, FM_ERR_NOT_FOUND);
    EXPECT_EQ(items.back().newId, kNoId);
    EXPECT_EQ(expectWholeOrAbsent(otherRoot, root), QStringList());
    // A batch of snapshots, then the rest: two flushes of many, no flush of one. The second flush,
    // of the whole volume, put the first batch's names on the medium; the last batch's two folders
    // are flushed once each.
    EXPECT_EQ(faulty.flushFilesCalls, 2);
    EXPECT_EQ(faulty.flushCalls, 0);
    EXPECT_EQ(faulty.flushFolderCalls, 2);
    // The feedback heard of each batch once, in order: the ranges follow each other from the first
    // item to the last.
    ASSERT_EQ(watch.settled.size(), faulty.flushFilesCalls);
    int next = 0;
    for (const QPair<int, int> &range : watch.settled) {
        EXPECT_EQ(range.first, next);
        EXPECT_LT(range.first, range.second);
        next = range.second;
    }
    EXPECT_EQ(next, int(items.size()));
}

// The names of a batch's new files are chosen from what the store already knows of their folder,
// its own renames included: the folder is walked once, not once per file, also on a volume that
// keeps no files without a name and cannot rename without replacing (FAT).
TEST_F(BatchCopyTest, TheDestinationFolderIsWalkedOnceWhateverTheNumberOfFiles)
{
    static int walks = 0;
    for (const bool fat : {false, true}) {
        for (const int count : {FM_BATCH_FILES + 1, 3 * FM_BATCH_FILES + 10}) {
            SCOPED_TRACE(std::to_string(count) + (fat ? " files, as on FAT" : " files"));
            std::vector<tFmCopyItem> items = snapshots(count);
            const QString otherRoot = freshRoot();
            tFmDrive other;
            std::memset(&other, 0, sizeof other);
            LocalDriveBind(&other, &otherRoot);
            other.findFirst = [](tFmDrive *d, const char *pattern, tFmDirEntry *entry) {
                ++walks;
                return LocalDriveFindFirst(d, pattern, entry);
            };
            other.findFirstNames = nullptr;
            if (fat) {
                other.openUnnamed = nullptr;
                other.renameNew = [](tFmDrive *d, const char *, const char *) {
                    return d->error = FM_DRV_UNSUPPORTED;
                };
            }
            ASSERT_EQ(FmAttachDrive(&other), 1);
            walks = 0;
            EXPECT_EQ(FmCopyFiles(&drive, &other, items.data(), int(items.size()), nullptr), count);
            EXPECT_LE(walks, 1);
            EXPECT_EQ(expectWholeOrAbsent(otherRoot, root), QStringList());
            FmDetachDrive(&other);
        }
    }
}

TEST_F(BatchCopyTest, ALargeFileIsABatchOfItsOwn)
{
    std::vector<tFmCopyItem> items = snapshots(3);
    writeFile("QX410MEM/TS/TS01.TS", pattern(int(FM_BATCH_BYTES)));
    items.insert(items.begin() + 1, {idOf(FM_KIND_TS, "QX410MEM/TS/TS01.TS"), 0, 0, 0});
    const QString otherRoot = freshRoot();
    FaultDrive faulty(&otherRoot);
    ASSERT_EQ(FmAttachDrive(&faulty.drive), 1);
    BatchWatch watch;
    const tFmCopyFeedback feedback = watch.feedback();
    EXPECT_EQ(FmCopyFiles(&drive, &faulty.drive, items.data(), int(items.size()), &feedback), 4);
    EXPECT_EQ(watch.settled, (QList<QPair<int, int>>{{0, 1}, {1, 2}, {2, 4}}));
    EXPECT_EQ(expectWholeOrAbsent(otherRoot, root), QStringList());
}

// The source's paths that a copy asked about or opened (only opened, with g_opensOnly), in order, a
// run of questions about one path counted once.
std::vector<std::string> g_askedPaths;
bool g_opensOnly = false;

void noteAsked(const char *path, bool open = false)
{
    if (!path || !std::strstr(path, "SNAPSHOT/") || (g_opensOnly && !open))
        return;
    if (g_askedPaths.empty() || g_askedPaths.back() != path)
        g_askedPaths.emplace_back(path);
}

// Binds the source's slots that look at a file by its path to ones that note the path first.
void noteSourceQuestions(tFmDrive *source)
{
    source->getAttr = [](tFmDrive *d, const char *path, uint8_t *attr) {
        noteAsked(path);
        return LocalDriveGetAttr(d, path, attr);
    };
    source->fileSize = [](tFmDrive *d, const char *path) {
        noteAsked(path);
        return LocalDriveFileSize(d, path);
    };
    source->getTime = [](tFmDrive *d, const char *path, uint16_t *time, uint16_t *date) {
        noteAsked(path);
        return LocalDriveGetTime(d, path, time, date);
    };
    source->fileIdentity = [](tFmDrive *d, const char *path, uint64_t *device, uint64_t *node) {
        noteAsked(path);
        return LocalDriveFileIdentity(d, path, device, node);
    };
    source->open = [](tFmDrive *d, const char *path, const char *mode) {
        noteAsked(path, true);
        return LocalDriveOpen(d, path, mode);
    };
}

// A file system that forgets a name within a second or so of being asked about it (FAT served from
// user space) looks each source up once only where the copy asks about it just before it opens
// it: the questions about one file come together with its open, not a batch ahead.
TEST_F(BatchCopyTest, EachSourceIsAskedAboutJustBeforeItIsOpened)
{
    constexpr int kFiles = 12;
    std::vector<tFmCopyItem> items = snapshots(kFiles);
    QString otherRoot;
    tFmDrive other;
    ASSERT_TRUE(attachFreshDrive(&other, &otherRoot));
    noteSourceQuestions(&drive);
    g_askedPaths.clear();
    EXPECT_EQ(FmCopyFiles(&drive, &other, items.data(), kFiles, nullptr), kFiles);
    LocalDriveBind(&drive, &root);
    // Each file once: asked about, opened, and never again once the next was.
    ASSERT_EQ(g_askedPaths.size(), size_t(kFiles));
    for (int i = 0; i < kFiles; ++i)
        EXPECT_NE(g_askedPaths[size_t(i)].find(snapshotPath(i + 1).toStdString()), std::string::npos) << i;
    EXPECT_EQ(expectWholeOrAbsent(otherRoot, root), QStringList());
    FmDetachDrive(&other);
}

// A copy of bytes read a moment before writes those bytes and never opens the source; it answers the
// source as it stood when they were read, so that a move removes the source only while it is still
// that file.
TEST_F(BatchCopyTest, ACopyOfBytesReadBeforeWritesThemAndAnswersTheSourceAsItStoodThen)
{
    std::vector<tFmCopyItem> items = snapshots(3);
    std::vector<QByteArray> read(3);
    for (const int i : {0, 2}) {
        uint8_t attr = 0xFF;
        ASSERT_EQ(FmFileStampOf(&drive, items[size_t(i)].sourceId, &items[size_t(i)].sourceRead, &attr),
                  FM_OK);
        EXPECT_EQ(attr, 0);
        QFile file(root + snapshotPath(i + 1));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        read[size_t(i)] = file.readAll();
        EXPECT_EQ(items[size_t(i)].sourceRead.size, read[size_t(i)].size());
        items[size_t(i)].sourceBytes = read[size_t(i)].constData();
        items[size_t(i)].sourceLength = uint32_t(read[size_t(i)].size());
    }
    // Another program rewrites the third after it was read.
    writeFile(snapshotPath(3), "rewritten since");
    QString otherRoot;
    tFmDrive other;
    ASSERT_TRUE(attachFreshDrive(&other, &otherRoot));
    noteSourceQuestions(&drive);
    g_askedPaths.clear();
    g_opensOnly = true;
    EXPECT_EQ(FmCopyFiles(&drive, &other, items.data(), 3, nullptr), 3);
    g_opensOnly = false;
    LocalDriveBind(&drive, &root);
    ASSERT_EQ(g_askedPaths.size(), size_t(1));
    EXPECT_NE(g_askedPaths[0].find(snapshotPath(2).toStdString()), std::string::npos);
    for (int i = 0; i < 3; ++i) {
        QFile copy(otherRoot + snapshotPath(i + 1));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << i;
        EXPECT_EQ(copy.readAll(), i == 1 ? snapshotBytes(2) : read[size_t(i)]) << i;
    }
    EXPECT_EQ(FmDeleteFileIfRead(&drive, items[0].sourceId, &items[0].read), FM_OK);
    EXPECT_EQ(FmDeleteFileIfRead(&drive, items[2].sourceId, &items[2].read), FM_ERR_NOT_FOUND);
    EXPECT_EQ(readFile(snapshotPath(3)), "rewritten since");
    FmDetachDrive(&other);
}

// Whatever step fails, every file under its final name is whole, what failed is not there (or,
// where only its folder's flush failed, is whole and reported as failed, unless the flush of the
// whole volume for a later batch put its name on the medium), and the next attach leaves no
// temporary.
TEST_F(BatchCopyTest, ABatchCutByAFaultLeavesEachFileAbsentOrWhole)
{
    struct Case
    {
        const char *what;
        std::function<void(FaultDrive &)> fault;
        int copied; // -1: the batches before the last
        QList<int> failed; // indexes; every file when empty and copied is 0
        bool failedArePublished;
    };
    const Case cases[] = {
        {"the tenth file's write", [](FaultDrive &f) { f.failWriteAt = 10; }, 19, {9}, false},
        {"the batch's flush and each file's",
         [](FaultDrive &f) {
             f.failFlushFiles = true;
             f.failFlush = true;
         },
         0,
         {},
         false},
        {"the fifth rename", [](FaultDrive &f) { f.failRenameAt = 5; }, 19, {4}, false},
        {"the folder's flush", [](FaultDrive &f) { f.failFlushFolder = true; }, -1, {}, true},
        {"the volume pulled before the flush",
         [](FaultDrive &f) {
             f.failFlushFiles = true;
             f.failFlush = true;
             f.failRemove = true;
         },
         0,
         {},
         false},
    };
    std::vector<tFmCopyItem> items = snapshots(20);
    for (const bool named : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (named ? ", named temporaries" : ", files without a name"));
            const QString otherRoot = freshRoot();
            BatchWatch watch;
            const tFmCopyFeedback feedback = watch.feedback();
            int copied = 0;
            {
                FaultDrive faulty(&otherRoot);
                if (named)
                    faulty.withoutUnnamedFiles();
                ASSERT_EQ(FmAttachDrive(&faulty.drive), 1);
                c.fault(faulty);
                copied = FmCopyFiles(&drive, &faulty.drive, items.data(), int(items.size()), &feedback);
                faulty.failRemove = false;
            }
            ASSERT_FALSE(watch.settled.isEmpty());
            const int lastBatch = watch.settled.back().first;
            EXPECT_EQ(copied, c.copied < 0 ? lastBatch : c.copied);
            for (int i = 0; i < int(items.size()); ++i) {
                const bool failed = c.copied < 0 ? i >= lastBatch : c.copied == 0 || c.failed.contains(i);
                EXPECT_EQ(items[i].result == FM_OK, !failed) << i;
                EXPECT_EQ(QFileInfo::exists(otherRoot + snapshotPath(i + 1)), !failed || c.failedArePublished)
                    << i;
            }
            expectWholeOrAbsent(otherRoot, root);
            EXPECT_EQ(temporariesAfterTheNextAttach(otherRoot), QStringList());
        }
    }
}

// While a batch is written and flushed, no name below the destination is one of its files: where
// the volume keeps files without a name there is no entry at all, else only temporaries beside the
// files of the batches before it.
TEST_F(BatchCopyTest, NoFileOfABatchHasItsNameBeforeTheBatchIsOnTheMedium)
{
    std::vector<tFmCopyItem> items = snapshots(10);
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporaries" : "files without a name");
        const QString otherRoot = freshRoot();
        FaultDrive faulty(&otherRoot);
        if (named)
            faulty.withoutUnnamedFiles();
        ASSERT_EQ(FmAttachDrive(&faulty.drive), 1);
        int taken = 0;   // the names taken so far
        int flushed = 0; // the files whose flush began: those with names and the temporaries there
        int flushes = 0;
        faulty.beforeStep = [&](const char *step) {
            if (std::strcmp(step, "named") == 0) {
                ++taken;
                EXPECT_LE(taken, flushed);
            }
            if (std::strcmp(step, "flushFiles") != 0 && std::strcmp(step, "flush") != 0)
                return;
            ++flushes;
            int temporaries = 0;
            for (const QString &name : filesBelow(otherRoot))
                temporaries += FmIsTempName(name.toLatin1().constData());
            EXPECT_EQ(temporaries > 0, named);
            // Files without a name go in one batch, with no entry at all until it is flushed.
            if (!named) {
                EXPECT_EQ(filesBelow(otherRoot), QStringList());
            }
            flushed = named ? taken + temporaries : int(items.size());
        };
        EXPECT_EQ(FmCopyFiles(&drive, &faulty.drive, items.data(), int(items.size()), nullptr), 10);
        EXPECT_GT(flushes, 0);
        EXPECT_EQ(expectWholeOrAbsent(otherRoot, root), QStringList());
        EXPECT_EQ(filesBelow(otherRoot).size(), 10);
    }
}

TEST_F(BatchCopyTest, ABatchOntoAFullVolumeCopiesWhatFitsAndLeavesNoTemporary)
{
    FullDisk disk;
    if (!disk.mount(512 * 1024))
        GTEST_SKIP() << disk.why();
    const QString diskRoot = disk.root();
    tFmDrive full;
    std::memset(&full, 0, sizeof full);
    LocalDriveBind(&full, &diskRoot);
    ASSERT_EQ(FmAttachDrive(&full), 1);
    std::vector<tFmCopyItem> items = snapshots(40);
    ASSERT_TRUE(disk.leaveFree(64 * 1024));
    const int copied = FmCopyFiles(&drive, &full, items.data(), int(items.size()), nullptr);
    FmDetachDrive(&full);
    EXPECT_GT(copied, 0);
    EXPECT_LT(copied, 40);
    for (int i = 0; i < int(items.size()); ++i)
        EXPECT_EQ(QFileInfo::exists(diskRoot + snapshotPath(i + 1)), items[i].result == FM_OK) << i;
    EXPECT_EQ(expectWholeOrAbsent(diskRoot + "QX410MEM", root + "QX410MEM"), QStringList());
}

// Waits until done() answers true, for at most ten seconds.
template <typename tDone>
bool waitUntil(tDone done)
{
    for (int i = 0; i < 10000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// A stop between files: what was published stays, the rest is neither there nor reported as
// copied, and no temporary is left, without waiting for the next attach. The second batch is
// written while the first is flushed: the first keeps its files where it took its names before the
// stop, and loses them where its flush was still under way then.
TEST_F(BatchCopyTest, AStoppedBatchCopyKeepsWhatWasPublishedAndLeavesNoTemporary)
{
    enum tFirstFlush
    {
        kWhenever,
        kOverBeforeTheStop,
        kUnderWayAtTheStop
    };
    struct Case
    {
        const char *what;
        int stopAt;
        bool publishStopped;
        tFirstFlush firstFlush;
        int copied;
    };
    const Case cases[] = {
        {"stopped in the second batch, the first on the medium", FM_BATCH_FILES + 6, true, kOverBeforeTheStop,
         FM_BATCH_FILES},
        {"stopped in the second batch while the first is flushed", FM_BATCH_FILES + 6, true,
         kUnderWayAtTheStop, 0},
        {"stopped in the first batch", 10, true, kWhenever, 0},
        {"stopped, the files written before published", FM_BATCH_FILES + 6, false, kWhenever,
         FM_BATCH_FILES + 6},
    };
    std::vector<tFmCopyItem> items = snapshots(FM_BATCH_FILES + 36);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString otherRoot = freshRoot();
        FaultDrive target(&otherRoot);
        ASSERT_EQ(FmAttachDrive(&target.drive), 1);
        BatchWatch watch;
        watch.stopAt = c.stopAt;
        watch.publishStopped = c.publishStopped;
        bool waited = true;
        target.beforeStep = [&](const char *step) {
            const bool flushing = std::strcmp(step, "flushFiles") == 0;
            if (c.firstFlush == kOverBeforeTheStop && !flushing && watch.current >= FM_BATCH_FILES + 2)
                waited = waitUntil([&] { return target.flushFilesDone.load() >= 1; }) && waited;
            if (c.firstFlush == kUnderWayAtTheStop && flushing && target.flushFilesDone.load() == 0)
                waited = waitUntil([&] { return watch.stopped(); }) && waited;
        };
        const tFmCopyFeedback feedback = watch.feedback();
        EXPECT_EQ(FmCopyFiles(&drive, &target.drive, items.data(), int(items.size()), &feedback), c.copied);
        EXPECT_TRUE(waited);
        for (int i = 0; i < int(items.size()); ++i) {
            EXPECT_EQ(items[i].result, i < c.copied ? FM_OK : 0) << i;
            EXPECT_EQ(QFileInfo::exists(otherRoot + snapshotPath(i + 1)), i < c.copied) << i;
        }
        EXPECT_EQ(expectWholeOrAbsent(otherRoot, root), QStringList());
    }
}

// A batch whose flush fails is flushed file by file, and only the files whose own flush fails
// fail: the batches before and after it are copied, and the names of the one before, which that
// flush was to put on the medium, get there with their folder's.
TEST_F(BatchCopyTest, ABatchWhoseFlushFailsFailsOnlyItsFilesThatCannotBeFlushed)
{
    std::vector<tFmCopyItem> items = snapshots(2 * FM_BATCH_FILES + 10);
    const QString otherRoot = freshRoot();
    FaultDrive faulty(&otherRoot);
    ASSERT_EQ(FmAttachDrive(&faulty.drive), 1);
    faulty.failFlushFilesAt = 2;
    // Every third file of that batch cannot be flushed on its own either.
    int flushes = 0;
    faulty.beforeStep = [&](const char *step) {
        if (std::strcmp(step, "flush") == 0)
            faulty.failFlush = flushes++ % 3 == 0;
    };
    const auto failed = [](int i) { return i >= FM_BATCH_FILES && i < 2 * FM_BATCH_FILES && i % 3 == 1; };
    int expected = 0;
    for (int i = 0; i < int(items.size()); ++i)
        expected += !failed(i);
    EXPECT_EQ(FmCopyFiles(&drive, &faulty.drive, items.data(), int(items.size()), nullptr), expected);
    EXPECT_EQ(flushes, FM_BATCH_FILES);
    for (int i = 0; i < int(items.size()); ++i) {
        EXPECT_EQ(items[i].result == FM_OK, !failed(i)) << i;
        EXPECT_EQ(QFileInfo::exists(otherRoot + snapshotPath(i + 1)), !failed(i)) << i;
    }
    EXPECT_EQ(faulty.flushFilesCalls, 3);
    // The first batch's folder after the failed flush, the last batch's at the end.
    EXPECT_EQ(faulty.flushFolderCalls, 2);
    EXPECT_EQ(expectWholeOrAbsent(otherRoot, root), QStringList());
    EXPECT_EQ(temporariesAfterTheNextAttach(otherRoot), QStringList());
}

namespace {

// Copies the items from source onto a FaultDrive over root (set up by setUp) in a child process
// killed with SIGKILL at the at-th call of step (1-based); false when the copy ended before it.
bool copyKilledAt(tFmDrive *source, const QString &root, std::vector<tFmCopyItem> items,
                  const std::function<void(FaultDrive &)> &setUp, const char *step, int at)
{
    int reached[2];
    if (::pipe(reached) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::close(reached[0]);
        FaultDrive faulty(&root);
        setUp(faulty);
        FmAttachDrive(&faulty.drive);
        int calls = 0;
        faulty.beforeStep = [&](const char *what) {
            if (std::strcmp(what, step) != 0 || ++calls != at)
                return;
            const char byte = 1;
            (void)!::write(reached[1], &byte, 1);
            for (;;)
                ::pause();
        };
        FmCopyFiles(source, &faulty.drive, items.data(), int(items.size()), nullptr);
        ::_exit(0);
    }
    ::close(reached[1]);
    char byte = 0;
    const bool stoppedThere = ::read(reached[0], &byte, 1) == 1;
    ::close(reached[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return stoppedThere;
}

// The steps a copy of the items onto a FaultDrive over root (set up by setUp) tells its hook, in
// order. A batch's flush tells its steps from its own thread, beside the next batch's writes.
std::vector<std::string> stepsOfACopy(tFmDrive *source, const QString &root, std::vector<tFmCopyItem> items,
                                      const std::function<void(FaultDrive &)> &setUp)
{
    std::vector<std::string> steps;
    std::mutex stepsLock;
    FaultDrive faulty(&root);
    setUp(faulty);
    FmAttachDrive(&faulty.drive);
    faulty.beforeStep = [&](const char *what) {
        const std::lock_guard<std::mutex> locked(stepsLock);
        steps.emplace_back(what);
    };
    FmCopyFiles(source, &faulty.drive, items.data(), int(items.size()), nullptr);
    return steps;
}

} // namespace

// The process killed at each step of a batch: the next attach finds every file whole or absent and
// no temporary.
TEST_F(BatchCopyTest, AProcessKilledInTheMiddleOfABatchLeavesEachFileAbsentOrWhole)
{
    struct Case
    {
        const char *step;
        int at; // the step's how-manieth call
    };
    const Case cases[] = {{"write", 10}, {"flushFiles", 1}, {"rename", 5}, {"flushFolder", 1}};
    std::vector<tFmCopyItem> items = snapshots(20);
    for (const bool named : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.at) +
                         (named ? ", named temporaries" : ""));
            const QString otherRoot = freshRoot();
            ASSERT_TRUE(copyKilledAt(
                &drive, otherRoot, items,
                [named](FaultDrive &faulty) {
                    if (named)
                        faulty.withoutUnnamedFiles();
                },
                c.step, c.at));
            expectWholeOrAbsent(otherRoot, root);
            EXPECT_EQ(temporariesAfterTheNextAttach(otherRoot), QStringList());
        }
    }
}

// On a volume that neither keeps files without a name nor renames without replacing (FAT), a kill
// at any step of a batch, a name taken included, leaves only whole files under final names after
// the next attach, and no temporary: into an empty folder, in small batches whose temporaries stand
// in the folder and then beside it, and into one that holds enough files for one batch whose
// temporaries are written beside it.
TEST_F(BatchCopyTest, AKillAtEveryStepOfACopyOntoFatLeavesOnlyWholeFiles)
{
    std::vector<tFmCopyItem> items = snapshots(FM_BATCHES_LOOKED_UP_NAMES.filesIntoFewFolder + 2);
    const auto asFat = [](FaultDrive &faulty) { faulty.asFat(); };
    for (const int held : {0, FM_BATCHES_ANY_VOLUME.besideFolderFrom + int(items.size())}) {
        // The files already there are the source's too, so that each is whole.
        const auto destination = [&] {
            const QString otherRoot = freshRoot();
            for (int i = 1; i <= held; ++i) {
                const QString path =
                    QStringLiteral("QX410MEM/SNAPSHOT/OLD%1.PNG").arg(i, 5, 10, QLatin1Char('0'));
                writeFile(path, snapshotBytes(100 + i));
                QDir().mkpath(otherRoot + "QX410MEM/SNAPSHOT");
                QFile::copy(root + path, otherRoot + path);
            }
            return otherRoot;
        };
        const std::vector<std::string> steps = stepsOfACopy(&drive, destination(), items, asFat);
        // The last batch's temporaries stood beside the folder, whose folder is flushed too; the
        // batches before reached the medium with the flush of the whole volume after them.
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "flushFolder"), 2);
        std::map<std::string, int> calls;
        for (const std::string &step : steps) {
            const int at = ++calls[step];
            SCOPED_TRACE(step + " " + std::to_string(at) + ", " + std::to_string(held) + " files there");
            const QString otherRoot = destination();
            ASSERT_TRUE(copyKilledAt(&drive, otherRoot, items, asFat, step.c_str(), at));
            EXPECT_EQ(temporariesAfterTheNextAttach(otherRoot), QStringList());
            expectWholeOrAbsent(otherRoot, root);
        }
    }
}

// What a volume cannot do is asked once per attach, not for every file: a FAT volume's refusal of
// files without a name and of the rename that does not replace. Each new file costs one create
// (its temporary's) and one rename.
TEST_F(BatchCopyTest, WhatAVolumeRefusesIsAskedOncePerAttach)
{
    const int count = FM_BATCH_FILES + 10;
    std::vector<tFmCopyItem> items = snapshots(count);
    const QString otherRoot = freshRoot();
    FaultDrive faulty(&otherRoot);
    faulty.asFat();
    ASSERT_EQ(FmAttachDrive(&faulty.drive), 1);
    EXPECT_EQ(FmCopyFiles(&drive, &faulty.drive, items.data(), count, nullptr), count);
    EXPECT_EQ(expectWholeOrAbsent(otherRoot, root), QStringList());
    // A copy of its own, which takes the next free number.
    uint32_t newId = 0;
    EXPECT_EQ(FmCopyFile(&drive, items[0].sourceId, &faulty.drive, &newId), FM_OK);
    EXPECT_EQ(faulty.renameNewCalls, 1);
    EXPECT_EQ(faulty.openUnnamedCalls, 1);
    EXPECT_EQ(faulty.exclusiveCreates, count + 1);
    EXPECT_EQ(faulty.renameCalls, count + 1);
    EXPECT_EQ(filesBelow(otherRoot).size(), count + 1);
    // Another attach may find another volume there: it is asked again, once.
    ASSERT_EQ(FmAttachDrive(&faulty.drive), 1);
    EXPECT_EQ(FmCopyFile(&drive, items[1].sourceId, &faulty.drive, &newId), FM_OK);
    EXPECT_EQ(faulty.renameNewCalls, 2);
    EXPECT_EQ(faulty.openUnnamedCalls, 2);
}

// On a volume whose new files take their names by a looked-up rename (FAT served from user space,
// which reads a folder from its start at every name), a copy keeps few temporaries standing at once
// while their folder holds few files, and never many; a volume that renames without replacing has
// whole batches again once it did so.
TEST_F(BatchCopyTest, OntoFatFewTemporariesStandAtOnceBesideAFolderOfFewFiles)
{
    const int count = 200;
    std::vector<tFmCopyItem> items = snapshots(count);
    for (const bool fat : {true, false}) {
        SCOPED_TRACE(fat ? "as FAT" : "without files that have no name");
        const QString otherRoot = freshRoot();
        FaultDrive faulty(&otherRoot);
        if (fat)
            faulty.asFat();
        else
            faulty.withoutUnnamedFiles();
        ASSERT_EQ(FmAttachDrive(&faulty.drive), 1);
        // The most temporaries seen as a file takes its name while the folder holds few files, and
        // at any time.
        int most = 0;
        int mostAtAll = 0;
        faulty.beforeStep = [&](const char *step) {
            if (std::strcmp(step, "rename") != 0)
                return;
            const QStringList names = filesBelow(otherRoot);
            const int temporaries = int(std::count_if(names.begin(), names.end(), [](const QString &name) {
                return FmIsTempName(name.toLatin1().constData());
            }));
            if (names.size() - temporaries < FM_BATCHES_LOOKED_UP_NAMES.fewFolderFiles)
                most = std::max(most, temporaries);
            mostAtAll = std::max(mostAtAll, temporaries);
        };
        EXPECT_EQ(FmCopyFiles(&drive, &faulty.drive, items.data(), count, nullptr), count);
        EXPECT_EQ(expectWholeOrAbsent(otherRoot, root), QStringList());
        EXPECT_EQ(filesBelow(otherRoot).size(), count);
        // A batch being written beside the one taking its names.
        const tFmBatchPolicy &small = FM_BATCHES_LOOKED_UP_NAMES;
        if (fat) {
            EXPECT_LE(most, 2 * small.filesIntoFewFolder);
            EXPECT_LE(mostAtAll, 2 * small.mostFiles);
        } else {
            EXPECT_GT(most, 2 * small.filesIntoFewFolder);
        }
    }
}

// A process copying onto a user-space FAT volume killed the moment its first file has its name:
// the next attach finds only whole files under final names, and no temporary.
TEST(BatchOntoADevice, AProcessKilledAsItsFirstFileTakesItsNameLeavesOnlyWholeFiles)
{
    FatImageMount fat(TestSupport::makeTempDir(QStringLiteral("img")), QStringLiteral("ostrel-killed"));
    if (!fat.mounted)
        GTEST_SKIP() << fat.reason;
    SnapshotSource source(4);
    const QString root = fat.mountPoint + QLatin1Char('/');
    const auto asItIs = [](FaultDrive &) {};
    ASSERT_TRUE(copyKilledAt(&source.drive, root, source.items, asItIs, "named", 1));
    EXPECT_EQ(temporariesAfterTheNextAttach(root), QStringList());
    // The volume's label shows as a file of the root.
    expectWholeOrAbsent(root + "QX410MEM", source.root + "QX410MEM");
}

// The daemon of a user-space FAT volume killed at each step of a batch: once the image is served
// again, every file is whole or absent and the next attach leaves no temporary.
TEST(BatchOntoADevice, ADaemonKilledInTheMiddleOfABatchLeavesEachFileAbsentOrWhole)
{
    OSTREL_IN_PRIVATE_MOUNTS();
    struct Case
    {
        const char *step;
        int at;
    };
    const Case cases[] = {{"write", 10}, {"flushFiles", 1}, {"rename", 5}, {"flushFolder", 1}};
    SnapshotSource from(20);
    std::vector<tFmCopyItem> &items = from.items;
    const QString &source = from.root;
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.at));
        const QString images = TestSupport::makeTempDir(QStringLiteral("img"));
        int copied = 0;
        {
            StoppableFat device(images, QStringLiteral("/media/qx-killed%1").arg(++serial));
            if (!device.mounted)
                GTEST_SKIP() << device.reason;
            const QString root = device.mountPoint() + QLatin1Char('/');
            FaultDrive faulty(&root);
            ASSERT_EQ(FmAttachDrive(&faulty.drive), 1);
            int calls = 0;
            faulty.beforeStep = [&](const char *step) {
                if (std::strcmp(step, c.step) == 0 && ++calls == c.at)
                    device.kill();
            };
            copied = FmCopyFiles(&from.drive, &faulty.drive, items.data(), int(items.size()), nullptr);
        }
        EXPECT_LT(copied, int(items.size()));
        StoppableFat again(images, QStringLiteral("/media/qx-again%1").arg(serial), false);
        ASSERT_TRUE(again.mounted) << again.reason;
        const QString root = again.mountPoint() + QLatin1Char('/');
        for (int i = 0; i < int(items.size()); ++i)
            EXPECT_TRUE(items[i].result != FM_OK || QFileInfo::exists(root + snapshotPath(i + 1))) << i;
        expectWholeOrAbsent(root, source);
        EXPECT_EQ(temporariesAfterTheNextAttach(root), QStringList());
    }
}

// --- A second program, a full volume, few descriptors ---------------------------------------------

namespace {

// The bytes of the n-th source of the full-volume test: 2 to 6 KiB, so that some are written at
// once and some gathered by the drive.
QByteArray smallFile(int n)
{
    return pattern(2048 + (n * 977) % 4097).replace(0, 8, QByteArray::number(n).rightJustified(8, '0'));
}

// Removes every file below folder.
void emptyFolder(const QString &folder)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::remove(it.next());
}

} // namespace

// A volume that fills in the middle of a batch keeps at least the files that copies made one at a
// time keep on it, and each file's result says whether it is there.
TEST_F(BatchCopyTest, AVolumeThatFillsInTheMiddleOfABatchKeepsWhatOneAtATimeKeeps)
{
    FullDisk disk;
    if (!disk.mount(2 * 1024 * 1024))
        GTEST_SKIP() << disk.why();
    std::vector<tFmCopyItem> items;
    for (int i = 1; i <= 700; ++i) {
        writeFile(snapshotPath(i), smallFile(i));
        items.push_back({idOf(FM_KIND_SNAPSHOT, snapshotPath(i)), 0, 0, 0});
    }
    const QString diskRoot = disk.root();
    tFmDrive full;
    std::memset(&full, 0, sizeof full);
    LocalDriveBind(&full, &diskRoot);
    ASSERT_EQ(FmAttachDrive(&full), 1);
    int alone = 0;
    for (const tFmCopyItem &item : items)
        alone += FmCopyFile(&drive, item.sourceId, &full, nullptr) == FM_OK;
    ASSERT_GT(alone, 0);
    ASSERT_LT(alone, int(items.size()));
    emptyFolder(diskRoot + "QX410MEM");
    const int copied = FmCopyFiles(&drive, &full, items.data(), int(items.size()), nullptr);
    FmDetachDrive(&full);
    EXPECT_GE(copied, alone);
    for (int i = 0; i < int(items.size()); ++i) {
        EXPECT_EQ(QFileInfo::exists(diskRoot + snapshotPath(i + 1)), items[i].result == FM_OK) << i;
        EXPECT_NE(items[i].result, 0) << i;
    }
    EXPECT_EQ(expectWholeOrAbsent(diskRoot + "QX410MEM", root + "QX410MEM"), QStringList());
}

// The half of the descriptor-limit test that copies: a process of its own whose soft limit it
// lowers first; it prints how many were copied.
TEST(BatchUnderADescriptorLimit, CopiesTheSnapshotsOfItsSource)
{
    if (!qEnvironmentVariableIsSet("OSTREL_FD_LIMIT"))
        GTEST_SKIP() << "runs as a child of the descriptor-limit test";
    struct rlimit limit;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = rlim_t(qEnvironmentVariableIntValue("OSTREL_FD_LIMIT"));
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    AttachedDrive from(qEnvironmentVariable("OSTREL_FD_SOURCE")),
        to(qEnvironmentVariable("OSTREL_FD_TARGET"));
    ASSERT_TRUE(from.attached && to.attached);
    std::vector<tFmCopyItem> items;
    for (int i = 1; i <= qEnvironmentVariableIntValue("OSTREL_FD_FILES"); ++i)
        items.push_back({idOf(FM_KIND_SNAPSHOT, snapshotPath(i)), 0, 0, 0});
    const int copied = FmCopyFiles(&from.drive, &to.drive, items.data(), int(items.size()), nullptr);
    std::printf("copied %d\n", copied);
}

// Under a low descriptor limit a large copy still copies every file: its batches are sized from
// the limit, and a file that finds no descriptor waits for fewer to be open.
TEST_F(BatchCopyTest, ACopyUnderALowDescriptorLimitCopiesEveryFile)
{
    constexpr int kFiles = 400;
    snapshots(kFiles);
    for (const int limit : {64, 256}) {
        SCOPED_TRACE(limit);
        const QString otherRoot = freshRoot();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("OSTREL_FD_LIMIT", QString::number(limit));
        environment.insert("OSTREL_FD_SOURCE", root);
        environment.insert("OSTREL_FD_TARGET", otherRoot);
        environment.insert("OSTREL_FD_FILES", QString::number(kFiles));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=BatchUnderADescriptorLimit.*")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAllStandardOutput();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString() << child.readAllStandardError().toStdString();
        EXPECT_TRUE(output.contains("copied " + QByteArray::number(kFiles) + "\n")) << output.toStdString();
        EXPECT_EQ(filesBelow(otherRoot).size(), kFiles);
        EXPECT_EQ(expectWholeOrAbsent(otherRoot, root), QStringList());
    }
}

// A stop in a large file's batch drops that batch without flushing it: the batch before, already
// under its names, settles first, and the stop waits for no flush of what it drops.
TEST_F(BatchCopyTest, AStopInALargeFilesBatchDropsItUnflushedAfterTheBatchBeforeSettled)
{
    std::vector<tFmCopyItem> items = snapshots(20);
    writeFile("QX410MEM/TS/TS01.TS", pattern(int(FM_BATCH_BYTES) + 1));
    items.push_back({idOf(FM_KIND_TS, "QX410MEM/TS/TS01.TS"), 0, 0, 0});
    const int large = int(items.size()) - 1;
    const QString otherRoot = freshRoot();
    FaultDrive target(&otherRoot);
    ASSERT_EQ(FmAttachDrive(&target.drive), 1);
    // The stop comes once the large file is written and the batch before took its names, in
    // whichever order the two came.
    struct Watch
    {
        int large = 0;
        std::atomic<bool> largeWritten{false};
        std::atomic<bool> published{false};
        std::atomic<bool> stop{false};
        QList<QPair<int, int>> settled;
    } watch;
    watch.large = large;
    tFmCopyFeedback feedback{};
    feedback.goOn = [](void *c) { return int(!static_cast<Watch *>(c)->stop); };
    feedback.mayPublish = [](void *c) {
        auto *w = static_cast<Watch *>(c);
        if (w->stop)
            return 0;
        w->published = true;
        w->stop = w->largeWritten.load();
        return 1;
    };
    feedback.written = [](int index, uint64_t done, uint64_t total, void *c) {
        auto *w = static_cast<Watch *>(c);
        if (index == w->large && done == total) {
            w->largeWritten = true;
            w->stop = w->published.load();
        }
    };
    feedback.settled = [](int first, int last, void *c) {
        static_cast<Watch *>(c)->settled.append({first, last});
    };
    feedback.context = &watch;
    // A flush after the stop is slow, as the medium of a large file's bytes is.
    int flushesAfterStop = 0;
    target.beforeStep = [&](const char *step) {
        if ((std::strcmp(step, "flush") == 0 || std::strcmp(step, "flushFiles") == 0) && watch.stop) {
            ++flushesAfterStop;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    };
    EXPECT_EQ(FmCopyFiles(&drive, &target.drive, items.data(), int(items.size()), &feedback), large);
    EXPECT_TRUE(watch.stop);
    EXPECT_EQ(flushesAfterStop, 0);
    EXPECT_EQ(watch.settled, (QList<QPair<int, int>>{{0, large}, {large, large + 1}}));
    for (int i = 0; i < large; ++i)
        EXPECT_EQ(items[i].result, FM_OK) << i;
    EXPECT_EQ(items[size_t(large)].result, 0);
    EXPECT_FALSE(QFileInfo::exists(otherRoot + "QX410MEM/TS/TS01.TS"));
    EXPECT_EQ(expectWholeOrAbsent(otherRoot, root), QStringList());
}

// Another program that gives a file the new file's name in another letter case while the copy
// takes it: the copy gives the name up for the next free one, so that no two files share an id.
TEST_F(BatchCopyTest, ANameTakenInAnotherCaseMeanwhileIsGivenUpForTheNext)
{
    writeFile("QX410MEM/SNAPSHOT/snap0581.png", "ours");
    writeFile("QX410MEM/SNAPSHOT/SNAP0002.PNG", "second");
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporaries" : "files without a name");
        std::vector<tFmCopyItem> items = {
            {idOf(FM_KIND_SNAPSHOT, "QX410MEM/SNAPSHOT/snap0581.png"), 0, 0, 0},
            {idOf(FM_KIND_SNAPSHOT, "QX410MEM/SNAPSHOT/SNAP0002.PNG"), 0, 0, 0}};
        const QString otherRoot = freshRoot();
        FaultDrive target(&otherRoot);
        if (named)
            target.withoutUnnamedFiles();
        ASSERT_EQ(FmAttachDrive(&target.drive), 1);
        const QString folder = otherRoot + "QX410MEM/SNAPSHOT/";
        bool made = false;
        target.beforeStep = [&](const char *step) {
            if (made || std::strcmp(step, "named") != 0 || !QFileInfo::exists(folder + "snap0581.png"))
                return;
            QFile twin(folder + "SNAP0581.PNG");
            made = twin.open(QIODevice::NewOnly) && twin.write("theirs") == 6;
        };
        EXPECT_EQ(FmCopyFiles(&drive, &target.drive, items.data(), int(items.size()), nullptr), 2);
        EXPECT_TRUE(made);
        EXPECT_EQ(filesBelow(folder), QStringList({"SNAP0001.PNG", "SNAP0002.PNG", "SNAP0581.PNG"}));
        QFile theirs(folder + "SNAP0581.PNG"), ours(folder + "SNAP0001.PNG");
        ASSERT_TRUE(theirs.open(QIODevice::ReadOnly) && ours.open(QIODevice::ReadOnly));
        EXPECT_EQ(theirs.readAll(), "theirs");
        EXPECT_EQ(ours.readAll(), "ours");
        EXPECT_EQ(items[0].newId, idOf(FM_KIND_SNAPSHOT, "QX410MEM/SNAPSHOT/SNAP0001.PNG"));
        EXPECT_EQ(temporariesAfterTheNextAttach(otherRoot), QStringList());
    }
}
