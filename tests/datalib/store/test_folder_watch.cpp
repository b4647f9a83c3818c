// The store's remembered listings against changes made behind its back and by its own copies.
#include "drive_fixture.h"

#include "store/attach.h"
#include "store/copies.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/kinds.h"
#include "store/publication.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include <fcntl.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

class RememberedListing : public AttachedDriveTest
{
protected:
    // The id is worked out from the kind and path text alone, without a drive, so a test can still
    // ask about a file that has already gone.
    uint32_t id(const char *path) const { return FmMakeFileId(FM_KIND_TVPLAN, path); }
};

} // namespace

TEST_F(RememberedListing, SeesFilesAddedAndRemovedOutsideTheStore)
{
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI");
    // Counting before the change gives the store a listing to remember; without it the later
    // counts would be first looks and prove nothing about a stale one.
    ASSERT_EQ(FmCountKind(&drive, FM_KIND_TVPLAN, nullptr), 1);
    ASSERT_EQ(FmFileExists(&drive, id("./QX410MEM/TVPLAN/TVPLAN01.INI")), FM_OK);

    writeFile("QX410MEM/TVPLAN/TVPLAN02.INI");
    EXPECT_EQ(FmCountKind(&drive, FM_KIND_TVPLAN, nullptr), 2);
    EXPECT_EQ(FmFileExists(&drive, id("./QX410MEM/TVPLAN/TVPLAN02.INI")), FM_OK);

    // Removal goes through Qt, not FmDeleteFile, so the store gets no notice of it and has to find
    // the change on the disk.
    ASSERT_TRUE(QFile::remove(abs("QX410MEM/TVPLAN/TVPLAN01.INI")));
    EXPECT_EQ(FmCountKind(&drive, FM_KIND_TVPLAN, nullptr), 1);
    EXPECT_EQ(FmFileExists(&drive, id("./QX410MEM/TVPLAN/TVPLAN01.INI")), FM_ERR_NOT_FOUND);
}

TEST_F(RememberedListing, ANameTakenInAnotherCaseOutsideTheStoreIsNotUsedAgain)
{
    // The first new name looks the folder up and remembers it; a file made afterwards in lower case
    // must still keep the next new file off that name.
    int rc = 0;
    // The wanted name is free here, so it comes back unchanged. The string belongs to the caller,
    // who releases it with std::free.
    char *first = FmNewFileName(&drive, FM_KIND_TVPLAN, "TVPLAN05.INI", &rc);
    ASSERT_EQ(rc, FM_OK);
    EXPECT_STREQ(first, "./QX410MEM/TVPLAN/TVPLAN05.INI");
    std::free(first);
    writeFile("QX410MEM/TVPLAN/tvplan05.ini");
    char *second = FmNewFileName(&drive, FM_KIND_TVPLAN, "TVPLAN05.INI", &rc);
    ASSERT_EQ(rc, FM_OK);
    // tvplan05.ini counts as TVPLAN05.INI, so the wanted name is refused. The replacement is the
    // lowest free number, 01, not the next one after 05.
    EXPECT_STREQ(second, "./QX410MEM/TVPLAN/TVPLAN01.INI");
    std::free(second);
}

TEST_F(RememberedListing, CopiesAndDeletesKeepCountsAndIdsInStep)
{
    // The closing slash is needed because relative paths are appended to the root directly, as in
    // the check on the disk at the end of this test.
    const QString otherRoot = TestSupport::makeTempDir(QStringLiteral("other")) + QLatin1Char('/');
    tFmDrive other;
    std::memset(&other, 0, sizeof other);
    LocalDriveBind(&other, &otherRoot);
    ASSERT_EQ(FmAttachDrive(&other), 1);
    for (const char *name :
         {"QX410MEM/TVPLAN/TVPLAN01.INI", "QX410MEM/TVPLAN/TVPLAN02.INI", "QX410MEM/TVPLAN/TVPLAN03.INI"})
        writeFile(name);
    uint32_t ids[99] = {};
    ASSERT_EQ(FmListKind(&drive, FM_KIND_TVPLAN, ids), 3);
    // Counting right after each copy, 1, 2, then 3, makes a listing of the target that missed its
    // own new file show up at once.
    for (int i = 0; i < 3; ++i) {
        uint32_t copied = 0;
        ASSERT_EQ(FmCopyFile(&drive, ids[i], &other, &copied), FM_OK);
        EXPECT_EQ(copied, ids[i]); // the same name on an empty store
        EXPECT_EQ(FmCountKind(&other, FM_KIND_TVPLAN, nullptr), i + 1);
        EXPECT_EQ(FmFileExists(&other, copied), FM_OK);
    }
    // Copying over the same names again takes numbered names, the first free ones.
    uint32_t again = 0;
    ASSERT_EQ(FmCopyFile(&drive, ids[0], &other, &again), FM_OK);
    EXPECT_EQ(again, FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN04.INI"));
    EXPECT_EQ(FmCountKind(&other, FM_KIND_TVPLAN, nullptr), 4);

    // ids[1] belongs to TVPLAN02.INI, the second name listed. The count drops from 4 to 3, and
    // deleting the same id once more answers not found instead of success.
    ASSERT_EQ(FmDeleteFile(&other, ids[1]), FM_OK);
    EXPECT_EQ(FmFileExists(&other, ids[1]), FM_ERR_NOT_FOUND);
    EXPECT_EQ(FmCountKind(&other, FM_KIND_TVPLAN, nullptr), 3);
    EXPECT_EQ(FmDeleteFile(&other, ids[1]), FM_ERR_NOT_FOUND);
    EXPECT_FALSE(QFileInfo::exists(otherRoot + "QX410MEM/TVPLAN/TVPLAN02.INI"));
    FmDetachDrive(&other);
}

// Another program exchanges a folder of the store with a link to a folder outside it, again and
// again for a while, as the store lists, saves and creates there. Nothing outside is opened, and
// once the folder is back every document in it saves and reads back in the same process.
TEST(SwappedFolder, AFolderSwappedForALinkForAWhileIsNeitherLeftNorRememberedWrong)
{
    const struct
    {
        const char *what;
        const char *swapped; // below the root
    } cases[] = {{"the kind folder", "QX410MEM/TVLOG"}, {"the store folder", "QX410MEM"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = TestSupport::makeTempDir(QStringLiteral("swapped")) + QLatin1Char('/');
        const QString outside = TestSupport::makeTempDir(QStringLiteral("outside"));
        const QString folder = root + QStringLiteral("QX410MEM/TVLOG/");
        QDir().mkpath(folder);
        // The number is padded to three digits, giving TVLOG001.CSV to TVLOG004.CSV.
        for (int n = 1; n <= 4; ++n) {
            QFile file(folder + QStringLiteral("TVLOG%1.CSV").arg(n, 3, 10, QLatin1Char('0')));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("inside");
        }
        // The outside folder looks like the one it stands in for, with other files.
        const QString outsideLogs = QString::fromLatin1(c.swapped).endsWith(QLatin1String("TVLOG"))
                                        ? outside
                                        : outside + QStringLiteral("/TVLOG");
        QDir().mkpath(outsideLogs);
        // TVLOG001.CSV also exists inside, so a save that followed the link would overwrite this
        // copy; OUTSIDE.CSV exists only here.
        for (const char *name : {"TVLOG001.CSV", "OUTSIDE.CSV"}) {
            QFile file(outsideLogs + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("outside");
        }
        // The link stands beside the folder it replaces, for example QX410MEM/TVLOG.link next to
        // QX410MEM/TVLOG, because a rename cannot cross file systems.
        const QByteArray real = QFile::encodeName(root + QLatin1String(c.swapped));
        const QByteArray link = real + ".link";
        ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), link.constData()), 0);

        tFmDrive drive;
        std::memset(&drive, 0, sizeof drive);
        LocalDriveBind(&drive, &root);
        ASSERT_EQ(FmAttachDrive(&drive), 1);
        const auto listed = [&drive] {
            int count = 0; // all of them
            FmFreeList(FmListKindAlloc(&drive, FM_KIND_TVLOG, nullptr, &count));
            return count;
        };
        // This listing comes before the first swap, so the store enters the loop already
        // remembering the real folder.
        ASSERT_EQ(listed(), 4);

        // The watch starts after the test has written its own outside files and is closed before
        // it reads one back, so its own accesses raise no events. Non-blocking mode lets the later
        // read return at once when nothing happened.
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        // inotify does not look into subfolders, so both levels are watched. When the kind folder
        // is swapped both paths are the same, and the second call merely renews the first watch.
        for (const QString &watched : {outside, outsideLogs})
            inotify_add_watch(watch, QFile::encodeName(watched).constData(),
                              IN_OPEN | IN_ACCESS | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_TO |
                                  IN_ATTRIB);

        std::atomic<bool> stop{false};
        // The stop flag is tested only between full rounds of two exchanges, so the thread ends
        // with the real folder back in place. The fixed seed repeats the same pauses of 0 to 1999
        // microseconds.
        std::thread swapper([&] {
            std::mt19937 random(7);
            while (!stop.load()) {
                // The exchange is atomic, so the name always leads to either the folder or the
                // link and is never absent. If it fails, the folder is still in its place.
                if (::renameat2(AT_FDCWD, real.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE) != 0)
                    break;
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
                ::renameat2(AT_FDCWD, real.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE);
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
            }
        });
        const uint32_t first = FmMakeFileId(FM_KIND_TVLOG, "./QX410MEM/TVLOG/TVLOG001.CSV");
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
        // Results are ignored here, since a call may fail while the link is in place; the checks
        // after the join decide. The first write replaces TVLOG001.CSV, while id 0 asks for a new
        // file.
        while (std::chrono::steady_clock::now() < end) {
            listed();
            uint32_t id = first;
            FmWriteWholeFile(&drive, &id, FM_KIND_TVLOG, 5, "saved");
            id = 0;
            FmWriteWholeFile(&drive, &id, FM_KIND_TVLOG, 3, "new");
        }
        stop = true;
        swapper.join();
        // isDir follows links and would accept a link to a folder, so isSymLink has to be asked as
        // well.
        QFileInfo back(QFile::decodeName(real));
        ASSERT_TRUE(back.isDir() && !back.isSymLink());

        char events[4096];
        // An empty queue makes the read return -1, so any positive length means at least one
        // event.
        const ssize_t got = ::read(watch, events, sizeof events);
        EXPECT_LE(got, 0) << "something outside the root was opened or changed";
        ::close(watch);
        QFile untouched(outsideLogs + QStringLiteral("/TVLOG001.CSV"));
        ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
        EXPECT_EQ(untouched.readAll(), QByteArray("outside"));

        // What saves cut short by the swap left goes with the sweep; every document stays.
        FmRemoveTempFiles(&drive);
        // This list comes from the disk through Qt, independent of the store. Its length is not
        // fixed, since the number of files created depends on timing.
        const QStringList documents =
            QDir(folder).entryList({QStringLiteral("*.CSV")}, QDir::Files, QDir::Name);
        EXPECT_EQ(listed(), documents.size());
        for (const QString &name : documents) {
            QFile file(folder + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // A document still holding the reservation mark would be a name that was taken but
            // never filled.
            EXPECT_NE(file.readAll(), QByteArray(FmReservationMark))
                << name.toStdString() << " was never saved";
        }
        int failed = 0;
        for (const QString &name : documents) {
            uint32_t id = FmMakeFileId(FM_KIND_TVLOG, ("./QX410MEM/TVLOG/" + name).toLatin1().constData());
            // Each document gets text with its own name, such as the 18 bytes of "saved
            // TVLOG001.CSV", so reading back a different file would be noticed.
            const QByteArray bytes = "saved " + name.toLatin1();
            char back[64] = {};
            uint32_t length = 0;
            if (FmWriteWholeFile(&drive, &id, FM_KIND_TVLOG, uint32_t(bytes.size()), bytes.constData()) !=
                    FM_OK ||
                FmReadWholeFile(&drive, id, back, sizeof back, &length) != FM_OK ||
                QByteArray(back, int(length)) != bytes)
                ++failed;
        }
        EXPECT_EQ(failed, 0) << "of " << documents.size() << " documents";
        FmDetachDrive(&drive);
    }
}
