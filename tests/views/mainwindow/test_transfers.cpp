/*
 * Drives the main window's copy, move, download, remove and clear commands over real files and
 * checks what lands on disk, what the popup says and which questions were asked. A test builds a
 * Desk, attaches or plugs volumes, and scripts the answers before it calls the command, because
 * the questions are modal and come up inside that call. Disk states are compared as
 * "FOLDER/NAME=content" strings. Tests of timing swap a drive's function pointers for slow or
 * counting wrappers; their delays and counters are shared by the whole program, so a test sets
 * them before use and puts its delays back to zero.
 */
#include "analyser_pages.h"
#include "desk_fixture.h"
#include "event_gaps.h"
#include "held_first_read.h"
#include "meta_types.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "store/copy_batch_policy.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/localdrive.h"
#include "tree/driveworkers.h"
#include "widgets/messagebox.h"
#include "widgets/waitwindow.h"

#include <algorithm>
#include <atomic>
#include <chrono>

using namespace Ostrel;
using TestSupport::BoxScript;
using TestSupport::Desk;
using TestSupport::fileNamed;
using TestSupport::filesOnDisk;
using TestSupport::listed;
using TestSupport::writeFile;

namespace {

// Scripted answers are button captions. A null QString in their place stands for a box closed
// without a button, as the "closed" cases below use it.
const QString yes = QStringLiteral("Yes");
const QString no = QStringLiteral("No");
// Compared with the whole popup text, to prove that a command given during a move was refused and
// did not merely do nothing.
const QString commandRefused = QStringLiteral("A command is running. Try again once it has ended.");

// An analyser volume whose files hold the given contents ("TVLOG/TVLOG001.CSV" -> "log").
QString analyser(const QString &serial, const QMap<QString, QByteArray> &files)
{
    // The root is used as a path that already ends in its separator: the memory folder's name is
    // appended to it directly, here and wherever a test reaches into a volume by hand.
    const QString root = TestSupport::makeAnalyserVolume(serial);
    // Keys are paths below the memory folder, so "TVLOG/TVLOG001.CSV" lands in QX410MEM/TVLOG. An
    // empty map writes nothing and leaves the volume as it was made.
    for (auto it = files.begin(); it != files.end(); ++it)
        writeFile(root + QStringLiteral("QX410MEM/") + it.key(), it.value());
    return root;
}

// Writes to the disk only and tells the model nothing, so a test calls it before it lists the
// section or runs the command that is to find the file.
void putLocal(Desk &desk, const QString &file, const QByteArray &content)
{
    writeFile(desk.local()->rootPath() + QStringLiteral("QX410MEM/") + file, content);
}

// Fills the local store's RF statistics folder to its limit of 99 files.
void fillLocalRfStatistics(Desk &desk)
{
    // The names run from R01.CSV to R99.CSV, not RFSTAT01.CSV. A page called RFSTAT01.CSV
    // therefore meets no file of its own name here: it fails for want of a free number and raises
    // no same-name question.
    for (int i = 1; i <= 99; ++i)
        putLocal(desk, QStringLiteral("RFSTAT/R%1.CSV").arg(i, 2, 10, QLatin1Char('0')), "full");
}

// Each read of the storage's drive takes delayMs, and copies go by read and write.
uint32_t slowRead(tFmDrive *drive, void *buffer, uint32_t size, uint32_t count, void *handle);
// A drive's read is a plain function pointer and can capture nothing, so the delay has to be a
// global. It is atomic because the test's thread sets it while a read may be running on a worker's
// thread.
std::atomic<int> readDelayMs{0};
uint32_t slowRead(tFmDrive *drive, void *buffer, uint32_t size, uint32_t count, void *handle)
{
    // The sleep comes before the real read, so the caller gets the true bytes, only late. With a
    // delay of 0 the wrapper behaves like the plain local read.
    QThread::msleep(unsigned(readDelayMs.load()));
    return LocalDriveRead(drive, buffer, size, count, handle);
}
// Slows one storage's drive for the life of the object. The storage must be attached already, as
// its drive is patched in place. The delay is shared, so two of these alive at once would both run
// at the later one's delay, and the first to end would clear it for both.
struct SlowReads
{
    SlowReads(Models::Storage *storage, int delayMs)
    {
        readDelayMs = delayMs;
        storage->drive()->read = slowRead;
        // Without a range copy the data has to pass through read, which is where the delay sits.
        // With it left in place a copy could go round slowRead and finish at full speed.
        storage->drive()->copyRange = nullptr;
    }
    // Only the delay goes back. The drive keeps slowRead and its missing range copy, which then
    // cost no added sleep.
    ~SlowReads() { readDelayMs = 0; }
};

// Takes the list by value, so the caller's copy stays whole. The tests use it to leave out files
// that they put on the disk themselves and that are not the point of the comparison.
QStringList without(QStringList files, const QString &prefix)
{
    // Runs from the end to the start: removeAt shifts the entries behind it down by one, and those
    // have been looked at already. Going upwards would skip the entry after each removed one.
    for (int i = files.size() - 1; i >= 0; --i)
        if (files.at(i).startsWith(prefix))
            files.removeAt(i);
    return files;
}

} // namespace

// One table covers what may be picked (file, section, storage) and where it may be dropped (store,
// section, file). The point of the second and third cases is that the type of the source decides
// the folder: a channel log dropped on RF or IPTV statistics still lands in TVLOG.
TEST(Transfers, CopyTakesFilesSectionsAndWholeStoragesIntoTheSectionsOfTheirTypes)
{
    struct Case
    {
        const char *name;
        int sourceType; // the section or file picked, -1 for the whole storage
        // Has a say only when sourceType is not -1: true picks the section itself, false the file
        // TVLOG001.CSV in it.
        bool pickSection;
        int destination; // -1 the local store, else a local section of this type
        // Has a say only when destination is not -1. The file is IPSTAT01.CSV, so this goes with
        // the IPTV statistics section alone.
        bool onFile;     // dropped on the local file of the destination section
        // What the store holds afterwards, without the IPSTAT folder. Its size is also the number
        // that the popup must give.
        QStringList expected;
    };
    const Case cases[] = {
        {"a file onto the store", Models::ChannelLogType, false, -1, false, {"TVLOG/TVLOG001.CSV=log1"}},
        {"a file onto a section of another type",
         Models::ChannelLogType,
         false,
         Models::RfStatisticType,
         false,
         {"TVLOG/TVLOG001.CSV=log1"}},
        {"a file onto a file of another type",
         Models::ChannelLogType,
         false,
         Models::IptvStatisticType,
         true,
         {"TVLOG/TVLOG001.CSV=log1"}},
        {"a section",
         Models::ChannelLogType,
         true,
         -1,
         false,
         {"TVLOG/TVLOG001.CSV=log1", "TVLOG/TVLOG002.CSV=log2"}},
        {"the whole storage",
         -1,
         false,
         -1,
         false,
         {"SNAPSHOT/SNAP0001.PNG=snap", "TVLOG/TVLOG001.CSV=log1", "TVLOG/TVLOG002.CSV=log2",
          "TVPLAN/TVPLAN01.INI=plan"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        // Written for every case, so that the one that drops onto a file has a file to drop on.
        // The comparison of the store leaves it out again.
        putLocal(desk, QStringLiteral("IPSTAT/IPSTAT01.CSV"), "ip");
        const QString root = analyser(QStringLiteral("QX-1"), {{"TVPLAN/TVPLAN01.INI", "plan"},
                                                               {"TVLOG/TVLOG001.CSV", "log1"},
                                                               {"TVLOG/TVLOG002.CSV", "log2"},
                                                               {"SNAPSHOT/SNAP0001.PNG", "snap"}});
        Models::Storage *device = desk.attach(root);
        ASSERT_NE(device, nullptr);
        // Taken before the command, to show afterwards that a copy left the device as it was, in
        // names and in contents.
        const QStringList deviceBefore = filesOnDisk(root);

        Models::TreeItem *item = device;
        // The cast brings both arms to the base class: a section pointer and a file pointer share
        // no type that the conditional operator could choose by itself.
        if (c.sourceType >= 0)
            item = c.pickSection ? static_cast<Models::TreeItem *>(listed(device, c.sourceType))
                                 : fileNamed(device, c.sourceType, QStringLiteral("TVLOG001.CSV"));
        Models::TreeItem *destination = desk.local();
        if (c.destination >= 0)
            destination = c.onFile ? static_cast<Models::TreeItem *>(fileNamed(
                                         desk.local(), c.destination, QStringLiteral("IPSTAT01.CSV")))
                                   : listed(desk.local(), c.destination);
        // Asserted, not expected: a null item would go straight into the command and hide the real
        // cause, a file that the listing did not find.
        ASSERT_NE(item, nullptr);
        ASSERT_NE(destination, nullptr);
        // Listed as the pane lists a section it shows.
        Models::Section *localLogs = listed(desk.local(), Models::ChannelLogType);
        // Must come before the copy. The last check of the case is about a section that was listed
        // while still empty, and shows that the copy brings its rows up to date.
        localLogs->loadChildren();

        BoxScript boxes({yes});
        desk.window.onCopyItemsRequest({item}, destination);
        EXPECT_EQ(boxes.titles(), QStringList({"Copy"}));
        EXPECT_EQ(boxes.seen().first().text, QStringLiteral("Do you really want to copy selected items?"));
        // For the whole storage the expected list has 4 entries, so the popup below must read "4
        // files was copied". The IPSTAT page written at the start counts in neither.
        EXPECT_EQ(without(filesOnDisk(desk.local()->rootPath()), "IPSTAT/"), c.expected);
        EXPECT_EQ(filesOnDisk(root), deviceBefore);
        EXPECT_EQ(desk.popupText(), QStringLiteral("%1 files was copied").arg(c.expected.size()));
        // The destination's listed sections list the new files.
        EXPECT_EQ(localLogs->childCount(), c.expected.filter("TVLOG/").size());
    }
}

// A storage given as the item stands for the files of its sections, settings included: the channel
// plan moves along with the RF page. A download differs here, as it leaves the settings behind.
TEST(Transfers, MoveOfAWholeStorageEmptiesItsSections)
{
    Desk desk;
    const QString root =
        analyser(QStringLiteral("QX-1"), {{"TVPLAN/TVPLAN01.INI", "plan"}, {"RFSTAT/RFSTAT01.CSV", "rf"}});
    Models::Storage *device = desk.attach(root);
    BoxScript boxes({yes});
    desk.window.onMoveItemsRequest({device}, desk.local());
    EXPECT_EQ(boxes.titles(), QStringList({"Move"}));
    EXPECT_EQ(boxes.seen().first().text, QStringLiteral("Do you really want to move selected items?"));
    EXPECT_EQ(filesOnDisk(root), QStringList());
    EXPECT_EQ(filesOnDisk(desk.local()->rootPath()),
              QStringList({"RFSTAT/RFSTAT01.CSV=rf", "TVPLAN/TVPLAN01.INI=plan"}));
    // The model is checked as well as the disk: the section must not go on showing rows for files
    // that the move took away.
    EXPECT_EQ(device->section(Models::RfStatisticType)->childCount(), 0);
    EXPECT_EQ(desk.popupText(), QStringLiteral("2 files was moved"));
}

// Closing the question counts as No. Either way there is exactly one box, the files stay on the
// device, the store stays empty and the popup says "Canceled", which tells a refusal from a
// command that ran and found nothing.
TEST(Transfers, DeclinedCopyOrMoveChangesNothingAndSaysCanceled)
{
    struct Case
    {
        const char *name;
        bool move;
        // Null for a box that is closed without pressing a button.
        QString answer;
    };
    const Case cases[] = {
        {"copy answered No", false, no}, {"move answered No", true, no}, {"move closed", true, QString()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        const QString root = analyser(QStringLiteral("QX-1"), {{"TVLOG/TVLOG001.CSV", "log"}});
        Models::Storage *device = desk.attach(root);
        BoxScript boxes({c.answer});
        if (c.move)
            desk.window.onMoveItemsRequest({device}, desk.local());
        else
            desk.window.onCopyItemsRequest({device}, desk.local());
        // Exactly one: after the refusal no same-name question and no second confirmation may
        // follow.
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(desk.popupText(), QStringLiteral("Canceled"));
        EXPECT_EQ(filesOnDisk(root), QStringList({"TVLOG/TVLOG001.CSV=log"}));
        EXPECT_EQ(filesOnDisk(desk.local()->rootPath()), QStringList());
    }
}

// The question comes before anything is known about the number of files, so an empty section is
// asked about too. The result is a count of 0 and not "Canceled", since the user did agree.
TEST(Transfers, EmptySelectionStillAsksAndReportsNone)
{
    Desk desk;
    Models::Storage *device = desk.attach(analyser(QStringLiteral("QX-1"), {}));
    BoxScript boxes({yes});
    desk.window.onCopyItemsRequest({listed(device, Models::ChannelLogType)}, desk.local());
    EXPECT_EQ(boxes.titles(), QStringList({"Copy"}));
    EXPECT_EQ(desk.popupText(), QStringLiteral("0 files was copied"));
}

// The device brings TVLOG001.CSV, which the store has already, and RFSTAT01.CSV, which it has not.
// The RF page arrives under every answer, so the count is 2 when the log is written and 1 when it
// is skipped.
TEST(Transfers, ConflictAnswersDecideWhatLandsAndTheCount)
{
    struct Case
    {
        const char *name;
        bool move;
        // The answer to the second box, the same-name question. Null closes that box, which has
        // the effect of Skip: the old file stays and the RF page is still copied.
        QString answer;
        // The store afterwards. With "Save both" the incoming log takes the next free number,
        // TVLOG002.CSV, and the old one keeps its name.
        QStringList local;
        // The device afterwards. A copy leaves both files there; a move leaves only what was
        // skipped, so the skipped log must still be on it with its content.
        QStringList device;
        int count;
    };
    const QStringList bothOnDevice{"RFSTAT/RFSTAT01.CSV=rf", "TVLOG/TVLOG001.CSV=new"};
    const Case cases[] = {
        {"copy, Replace",
         false,
         "Replace",
         {"RFSTAT/RFSTAT01.CSV=rf", "TVLOG/TVLOG001.CSV=new"},
         bothOnDevice,
         2},
        {"copy, Save both",
         false,
         "Save both",
         {"RFSTAT/RFSTAT01.CSV=rf", "TVLOG/TVLOG001.CSV=old", "TVLOG/TVLOG002.CSV=new"},
         bothOnDevice,
         2},
        {"copy, Skip", false, "Skip", {"RFSTAT/RFSTAT01.CSV=rf", "TVLOG/TVLOG001.CSV=old"}, bothOnDevice, 1},
        {"copy, box closed",
         false,
         QString(),
         {"RFSTAT/RFSTAT01.CSV=rf", "TVLOG/TVLOG001.CSV=old"},
         bothOnDevice,
         1},
        {"move, Replace", true, "Replace", {"RFSTAT/RFSTAT01.CSV=rf", "TVLOG/TVLOG001.CSV=new"}, {}, 2},
        {"move, Save both",
         true,
         "Save both",
         {"RFSTAT/RFSTAT01.CSV=rf", "TVLOG/TVLOG001.CSV=old", "TVLOG/TVLOG002.CSV=new"},
         {},
         2},
        {"move, Skip",
         true,
         "Skip",
         {"RFSTAT/RFSTAT01.CSV=rf", "TVLOG/TVLOG001.CSV=old"},
         {"TVLOG/TVLOG001.CSV=new"},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        putLocal(desk, QStringLiteral("TVLOG/TVLOG001.CSV"), "old");
        const QString localLog = desk.local()->rootPath() + QStringLiteral("QX410MEM/TVLOG/TVLOG001.CSV");
        {
            // The inner block ends the QFile's life, and so closes the file, before the device is
            // attached and the times are read.
            QFile f(localLog);
            // The file must be open for its time to be set. ReadWrite keeps the content, where
            // WriteOnly alone would truncate the file and lose the "old" that the case looks for.
            f.open(QIODevice::ReadWrite);
            f.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)), QFileDevice::FileModificationTime);
        }
        const QString root =
            analyser(QStringLiteral("QX-1"), {{"TVLOG/TVLOG001.CSV", "new"}, {"RFSTAT/RFSTAT01.CSV", "rf"}});
        {
            QFile f(root + QStringLiteral("QX410MEM/TVLOG/TVLOG001.CSV"));
            f.open(QIODevice::ReadWrite);
            // Another year than the local file's, so that the question's two times can be told
            // apart by "2020" and "2021" alone, whatever format the date is shown in.
            f.setFileTime(QDateTime(QDate(2021, 6, 7), QTime(8, 9, 10)), QFileDevice::FileModificationTime);
        }
        Models::Storage *device = desk.attach(root);

        // Two answers in the order of the boxes: the command's own confirmation first, then the
        // same-name question.
        BoxScript boxes({yes, c.answer});
        if (c.move)
            desk.window.onMoveItemsRequest({device}, desk.local());
        else
            desk.window.onCopyItemsRequest({device}, desk.local());
        // Asserted because the next line takes box 1 by index, which would be out of range if no
        // conflict had been asked about.
        ASSERT_EQ(boxes.count(), 2);
        const TestSupport::ScriptedBox &conflict = boxes.seen().at(1);
        EXPECT_EQ(conflict.title, QStringLiteral("File already exist"));
        EXPECT_TRUE(conflict.text.startsWith(QStringLiteral("TVLOG001.CSV<br/><br/>Replace<br/>")))
            << conflict.text.toStdString();
        // The existing file's time first, then the incoming one's.
        EXPECT_LT(conflict.text.indexOf(QLatin1String("2020")), conflict.text.indexOf(QLatin1String("2021")));
        EXPECT_TRUE(conflict.text.endsWith(QStringLiteral(" ?")));
        for (const char *button : {"Replace", "Save both", "Skip"})
            EXPECT_TRUE(conflict.buttons.contains(QLatin1String(button))) << button;
        // The question comes in the middle of the running command, with its wait window up. The
        // offer of results in a later test is the opposite case and expects this to be false.
        EXPECT_TRUE(conflict.waitWindowShown);

        EXPECT_EQ(filesOnDisk(desk.local()->rootPath()), c.local);
        EXPECT_EQ(filesOnDisk(root), c.device);
        EXPECT_EQ(desk.popupText(),
                  (c.move ? QStringLiteral("%1 files was moved") : QStringLiteral("%1 files was copied"))
                      .arg(c.count));
    }
}

// A file whose time cannot be read (its volume pulled under the questions) is asked about with its
// time unknown, never with a date of 1969.
TEST(Transfers, TheSameNameQuestionShowsATimeThatCannotBeReadAsUnknown)
{
    // Order matters in this test: the local file is dated, the device's file is listed, and only
    // then does it go from the disk. The listed item therefore outlives its file, which is the
    // state that the question has to cope with.
    Desk desk;
    putLocal(desk, QStringLiteral("TVLOG/TVLOG001.CSV"), "old");
    {
        QFile f(desk.local()->rootPath() + QStringLiteral("QX410MEM/TVLOG/TVLOG001.CSV"));
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)), QFileDevice::FileModificationTime);
    }
    const QString root = analyser(QStringLiteral("QX-1"), {{"TVLOG/TVLOG001.CSV", "new"}});
    Models::Storage *device = desk.attach(root);
    // Looked up while the file still exists, as a listing made after the removal would have no
    // item to hand to the copy.
    Models::File *log = fileNamed(device, Models::ChannelLogType, QStringLiteral("TVLOG001.CSV"));
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("QX410MEM/TVLOG/TVLOG001.CSV")));
    // The item was made while the file was there, yet it must give no valid time now that the file
    // has gone.
    EXPECT_FALSE(log->modified().isValid());
    const QString tip = log->data(0, Qt::ToolTipRole).toString();
    // A tip need not exist, but one that does must say that the time is unknown and not show a
    // date.
    EXPECT_TRUE(tip.isEmpty() || tip.endsWith(QLatin1String("Modified: unknown"))) << tip.toStdString();

    // Replace is answered although nothing can be copied any more. The store must then still hold
    // "old", as the last check says.
    BoxScript boxes({yes, QStringLiteral("Replace")});
    desk.window.onCopyItemsRequest({log}, desk.local());
    ASSERT_EQ(boxes.count(), 2);
    const QString text = boxes.seen().at(1).text;
    EXPECT_TRUE(text.endsWith(QStringLiteral("<br/>with<br/>unknown (QX-1) ?"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("2020"))) << text.toStdString();
    // A time of zero seconds is the start of 1970 in UTC and the last evening of 1969 in zones to
    // the west, so either year would betray an unreadable time shown as a date.
    EXPECT_FALSE(text.contains(QLatin1String("1969")) || text.contains(QLatin1String("1970"))) << text.toStdString();
    EXPECT_EQ(filesOnDisk(desk.local()->rootPath()), QStringList({"TVLOG/TVLOG001.CSV=old"}));
}

// Damaged pages all show "*corrupted file*": a copy asks about one only over a file of its own file
// name, and the question names that file.
TEST(Transfers, ADamagedPageReplacesOnlyAFileOfItsOwnFileName)
{
    // With true the items read their files, which is how a page can be found damaged at all.
    // TVLOG006.CSV in the store has the same displayed title as the incoming pages but shares its
    // file name with neither of them.
    Desk desk(true);
    putLocal(desk, QStringLiteral("TVLOG/TVLOG006.CSV"), "not a page: six\r\n");
    putLocal(desk, QStringLiteral("TVLOG/TVLOG002.CSV"), "not a page: two here\r\n");
    const QString root =
        analyser(QStringLiteral("QX-1"), {{"TVLOG/TVLOG001.CSV", "not a page: one\r\n"},
                                          {"TVLOG/TVLOG002.CSV", "not a page: two there\r\n"}});
    Models::Storage *device = desk.attach(root);
    // Checked on both sides before the copy: if one page were read as sound, its title would
    // differ and the test would no longer be about pages that look the same.
    for (Models::Storage *storage : {device, desk.local()}) {
        Models::Section *logs = listed(storage, Models::ChannelLogType);
        for (int i = 0; i < logs->childCount(); ++i)
            ASSERT_TRUE(logs->file(i)->isCorrupted()) << logs->file(i)->title().toStdString();
    }

    BoxScript boxes({yes, QStringLiteral("Replace")});
    desk.window.onCopyItemsRequest({device}, desk.local());
    // One question for two incoming pages. TVLOG001.CSV meets only pages with its title and none
    // with its name, so it is copied without asking; TVLOG002.CSV meets its own file name and is
    // asked about.
    ASSERT_EQ(boxes.titles(), QStringList({"Copy", "File already exist"}));
    const QString question = boxes.seen().at(1).text;
    EXPECT_TRUE(question.startsWith(QStringLiteral("TVLOG002.CSV<br/><br/>Replace<br/>")))
        << question.toStdString();
    // TVLOG006.CSV keeps its content. A match by the displayed title could have put one of the
    // incoming pages over it.
    EXPECT_EQ(
        filesOnDisk(desk.local()->rootPath()),
        QStringList({"TVLOG/TVLOG001.CSV=not a page: one\r\n", "TVLOG/TVLOG002.CSV=not a page: two there\r\n",
                     "TVLOG/TVLOG006.CSV=not a page: six\r\n"}));
}

// A channel log in this place would be asked about. For a snapshot the script holds the
// confirmation only, and the list of titles shows that no second box came: SNAP0001.PNG in the
// store stays and the incoming one becomes SNAP0002.PNG.
TEST(Transfers, SnapshotsWithATakenNameAreCopiedUnderTheNextNumberWithoutAsking)
{
    Desk desk;
    putLocal(desk, QStringLiteral("SNAPSHOT/SNAP0001.PNG"), "old");
    const QString root = analyser(QStringLiteral("QX-1"), {{"SNAPSHOT/SNAP0001.PNG", "new"}});
    Models::Storage *device = desk.attach(root);
    BoxScript boxes({yes});
    desk.window.onCopyItemsRequest({device}, desk.local());
    EXPECT_EQ(boxes.titles(), QStringList({"Copy"}));
    EXPECT_EQ(filesOnDisk(desk.local()->rootPath()),
              QStringList({"SNAPSHOT/SNAP0001.PNG=old", "SNAPSHOT/SNAP0002.PNG=new"}));
    EXPECT_EQ(desk.popupText(), QStringLiteral("1 files was copied"));
}

// One file of three cannot arrive. The other two must still arrive, the popup must count them and
// name the third, and a move must leave that third file on the device, since its only copy is
// there. Run as a copy too, where all three sources stay.
TEST(Transfers, AMoveWhoseCopyFailsHalfwayKeepsThatSourceAndSaysSo)
{
    for (bool move : {true, false}) {
        SCOPED_TRACE(move ? "move" : "copy");
        Desk desk;
        fillLocalRfStatistics(desk); // no free number left: the RF page cannot arrive
        const QString root = analyser(
            QStringLiteral("QX-1"),
            {{"TVLOG/TVLOG001.CSV", "log"}, {"RFSTAT/RFSTAT01.CSV", "rf"}, {"IPSTAT/IPSTAT01.CSV", "ip"}});
        Models::Storage *device = desk.attach(root);
        BoxScript boxes({yes});
        if (move)
            desk.window.onMoveItemsRequest({device}, desk.local());
        else
            desk.window.onCopyItemsRequest({device}, desk.local());
        // The prefix takes out the 99 filler pages, and would take out RFSTAT01.CSV as well, so
        // the RF folder is checked by its own count below.
        EXPECT_EQ(without(filesOnDisk(desk.local()->rootPath()), "RFSTAT/R"),
                  QStringList({"IPSTAT/IPSTAT01.CSV=ip", "TVLOG/TVLOG001.CSV=log"}));
        // Still 99: the page that failed left no extra file behind, and none of the fillers was
        // removed to make room for it.
        EXPECT_EQ(filesOnDisk(desk.local()->rootPath()).filter("RFSTAT/").size(), 99);
        if (move) {
            // Only the page without a copy remains. The sources of the other two pages were
            // removed, so the failure did not undo or stop the rest of the move.
            EXPECT_EQ(filesOnDisk(root), QStringList({"RFSTAT/RFSTAT01.CSV=rf"}));
            EXPECT_EQ(desk.popupText(), QStringLiteral("2 files was moved<br/>Not moved: RFSTAT01.CSV"));
        } else {
            EXPECT_EQ(filesOnDisk(root).size(), 3);
            EXPECT_EQ(desk.popupText(), QStringLiteral("2 files was copied<br/>Not copied: RFSTAT01.CSV"));
        }
    }
}

// The user has agreed to replace the file, but the new content cannot be read. The old file must
// then survive whole, which means that it cannot be removed or emptied before the new one is
// ready.
TEST(Transfers, AReplaceWhoseCopyFailsLeavesTheExistingFileWhole)
{
    for (bool move : {true, false}) {
        SCOPED_TRACE(move ? "move" : "copy");
        Desk desk;
        putLocal(desk, QStringLiteral("TVLOG/TVLOG001.CSV"), "old");
        const QString root = analyser(QStringLiteral("QX-1"), {{"TVLOG/TVLOG001.CSV", "new"}});
        Models::Storage *device = desk.attach(root);
        // Looked up before the file is deleted, since the command needs a listed item to start
        // from.
        Models::File *incoming = fileNamed(device, Models::ChannelLogType, QStringLiteral("TVLOG001.CSV"));
        ASSERT_NE(incoming, nullptr);
        // The file goes from the device after it was listed: its copy cannot be made.
        QFile::remove(root + QStringLiteral("QX410MEM/TVLOG/TVLOG001.CSV"));
        BoxScript boxes({yes, QStringLiteral("Replace")});
        if (move)
            desk.window.onMoveItemsRequest({incoming}, desk.local());
        else
            desk.window.onCopyItemsRequest({incoming}, desk.local());
        // The question is asked even though the source has gone: the conflict is seen from the
        // listed item, and the failure shows only when the copy is made.
        EXPECT_EQ(boxes.count(), 2);
        EXPECT_EQ(filesOnDisk(desk.local()->rootPath()), QStringList({"TVLOG/TVLOG001.CSV=old"}));
        EXPECT_EQ(desk.popupText(), move ? QStringLiteral("0 files was moved<br/>Not moved: TVLOG001.CSV")
                                         : QStringLiteral("0 files was copied<br/>Not copied: TVLOG001.CSV"));
    }
}

// The bar moves as each file's copy begins, in batches of small files too: a copy or a download of
// twelve files shows one file's 100 / 12 while the first is being copied, before any file arrived;
// it only ever shows the running sums of 100 / count and ends with the last of them.
TEST(Transfers, TheBarMovesAsEachFileBeginsInCopiesAndDownloads)
{
    // With 12 files a step is 100 / 12 = 8.33, shown as 8. A move's half step is 4.17, shown as 4.
    constexpr int kFiles = 12;
    for (const bool download : {false, true}) {
        SCOPED_TRACE(download ? "download" : "copy");
        Desk desk;
        QMap<QString, QByteArray> files;
        for (int i = 1; i <= kFiles; ++i)
            files.insert(QStringLiteral("TVLOG/TVLOG%1.CSV").arg(i, 3, 10, QLatin1Char('0')), "log");
        Models::Storage *device = desk.attach(analyser(QStringLiteral("QX-1"), files));
        // Both sections are listed before the bar is watched, as a listing moves the same bar and
        // its values would mix with those of the copies. For the same reason the bar is set back
        // to 0 before the connection is made.
        Models::Section *logs = listed(device, Models::ChannelLogType);
        listed(desk.local(), Models::ChannelLogType);
        // Keeps the device's first read waiting until open() is called. The first copy thus cannot
        // finish while the handler looks, which makes "before any file arrived" a certain state
        // and not a race.
        TestSupport::HeldFirstRead held(device);
        auto *bar = desk.window.findChild<QProgressBar *>();
        ASSERT_NE(bar, nullptr);
        bar->setValue(0);
        QList<int> values;
        int firstValue = -1;
        bool whileHeld = false;
        int arrivedThen = -1;
        const QString local = desk.local()->rootPath();
        QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
            values.append(v);
            // The first value above 0 is the one that matters. Later ones are recorded in the list
            // and go no further, so open() is called once.
            if (v <= 0 || firstValue >= 0)
                return;
            firstValue = v;
            whileHeld = !held.opened;
            // The disk is looked at before the held read is let go. In the other order a file
            // might have arrived in between.
            arrivedThen = filesOnDisk(local).size();
            held.open();
        });
        if (download) {
            // This call asks nothing before it starts, so no answers are scripted for it; the
            // tests of the question itself use politeDownloadAllResults.
            desk.window.downloadAllResults(device);
        } else {
            BoxScript boxes({yes});
            desk.window.onCopyItemsRequest({logs}, desk.local());
        }
        EXPECT_TRUE(whileHeld) << "the bar stayed empty while the first file was copied";
        // A download is a move: a file's copy takes half of its step, its removal the other half.
        EXPECT_EQ(firstValue, download ? 4 : 8);
        EXPECT_EQ(arrivedThen, 0);
        QList<int> sums;
        // Summed in single precision and cut to an int at each step, so that the rounding falls as
        // it does on the bar. The expected end is whatever twelve additions of 100 / 12 give,
        // which need not be exactly 100.
        float sum = 0;
        for (int i = 0; i < kFiles; ++i)
            sums.append(int(sum += 100.0f / kFiles));
        for (int i = 0; i < values.size(); ++i) {
            // A download's half steps lie between these sums, its first one being 4, so its values
            // are only checked for rising.
            if (!download) {
                EXPECT_TRUE(sums.contains(values.at(i))) << "value " << values.at(i);
            }
            if (i > 0) {
                EXPECT_GT(values.at(i), values.at(i - 1));
            }
        }
        // last() on an empty list is undefined, so a bar that never moved has to end the test
        // here.
        ASSERT_FALSE(values.isEmpty());
        EXPECT_EQ(values.last(), sums.last());
        EXPECT_EQ(filesOnDisk(local).size(), kFiles);
        EXPECT_EQ(desk.popupText(), download ? QStringLiteral("12 files was downloaded")
                                             : QStringLiteral("12 files was copied"));
    }
}

// The same-name question of a file in the middle of what would be one batch comes before any file
// of the transfer is written.
TEST(Transfers, AConflictInTheMiddleOfABatchIsAskedBeforeAnyOfItsFilesIsWritten)
{
    // Only the third of five files has a namesake. Files 1 and 2 could be copied without asking,
    // so a transfer that wrote as it went would have them on the disk when the question comes up.
    Desk desk;
    putLocal(desk, QStringLiteral("TVLOG/TVLOG003.CSV"), "old");
    QMap<QString, QByteArray> files;
    for (int i = 1; i <= 5; ++i)
        files.insert(QStringLiteral("TVLOG/TVLOG%1.CSV").arg(i, 3, 10, QLatin1Char('0')), "new");
    Models::Storage *device = desk.attach(analyser(QStringLiteral("QX-1"), files));
    Models::Section *logs = listed(device, Models::ChannelLogType);
    const QString local = desk.local()->rootPath();
    // The boxes are answered here, so that the disk is looked at while the question is open.
    QStringList titles, atTheQuestion;
    // Must run before the command is called: the boxes block that call, and their own event loop
    // is what serves the timer.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // The cast gives null for any other modal window, and a box that is not yet visible is
        // left for a later tick.
        auto *box = qobject_cast<Views::MessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        titles.append(box->title());
        const bool conflict = box->title() == QLatin1String("File already exist");
        if (conflict)
            atTheQuestion = filesOnDisk(local);
        // Captions may carry an ampersand that marks the shortcut key, so it is taken out before
        // the comparison. The text is a copy and the button keeps its own.
        for (QAbstractButton *button : box->buttonBox()->buttons())
            if (button->text().remove(QLatin1Char('&')) == (conflict ? QStringLiteral("Replace") : yes)) {
                button->click();
                // Leaves at once after the click, which may end the box whose buttons this loop
                // walks.
                return;
            }
    });
    answer.start(5);
    desk.window.onCopyItemsRequest({logs}, desk.local());
    answer.stop();
    EXPECT_EQ(titles, QStringList({"Copy", "File already exist"}));
    // The state of the disk while the question was open: only the old file, not even the two files
    // that come before it in the list.
    EXPECT_EQ(atTheQuestion, QStringList({"TVLOG/TVLOG003.CSV=old"}));
    EXPECT_EQ(filesOnDisk(local),
              QStringList({"TVLOG/TVLOG001.CSV=new", "TVLOG/TVLOG002.CSV=new", "TVLOG/TVLOG003.CSV=new",
                           "TVLOG/TVLOG004.CSV=new", "TVLOG/TVLOG005.CSV=new"}));
    EXPECT_EQ(desk.popupText(), QStringLiteral("5 files was copied"));
}

// Cancel, or Escape in the main window, in the middle of a move: the files whose copies were
// published moved, every other one stays at its source only, and the window serves its panes again.
TEST(Transfers, ACancelledMoveKeepsEverySourceWhoseCopyIsNotThere)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        Desk desk;
        QMap<QString, QByteArray> files;
        // More than two full batches, so that files are certain to be outstanding once the first
        // batch has its names and the cancel is given.
        const int count = 2 * FM_BATCH_FILES + 38;
        for (int i = 1; i <= count; ++i)
            files.insert(QStringLiteral("TVLOG/TVLOG%1.CSV").arg(i, 3, 10, QLatin1Char('0')), "log");
        const QString root = analyser(QStringLiteral("QX-1"), files);
        Models::Storage *device = desk.attach(root);
        Models::Section *logs = listed(device, Models::ChannelLogType);
        listed(desk.local(), Models::ChannelLogType);
        // Five ms for each read stretches the copying, which leaves the handler time to act
        // between two batches. The listing above is done by then and is not slowed.
        SlowReads slow(device, 5);
        auto *cancel = desk.window.findChild<QPushButton *>("cancelButton");
        auto *bar = desk.window.findChild<QProgressBar *>();
        ASSERT_TRUE(cancel && bar);
        bar->setValue(0);
        bool cancelShown = false, panesWaited = false, pressed = false;
        QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
            // Pressed once a batch has its names, while more files are copied.
            if (pressed || v <= 0 || v >= 100 || filesOnDisk(desk.local()->rootPath()).isEmpty())
                return;
            // Set before the keys and clicks below, so that a change of the bar while they are
            // handled does not press a second time.
            pressed = true;
            cancelShown = cancel->isVisible();
            // The window's other commands wait: a Delete in the local pane is refused.
            QTest::keyClick(desk.localPane(), Qt::Key_Delete);
            panesWaited = desk.popupText() == commandRefused;
            if (escape) {
                // The key is meant for the main window as the active one, so it is made active
                // first; the Delete sent just before went to the local pane.
                QApplication::setActiveWindow(&desk.window);
                QTest::keyClick(&desk.window, Qt::Key_Escape);
            } else {
                cancel->click();
            }
        });
        BoxScript boxes({yes});
        desk.window.onMoveItemsRequest({logs}, desk.local());
        ASSERT_TRUE(pressed);
        EXPECT_TRUE(cancelShown);
        EXPECT_TRUE(panesWaited);
        EXPECT_TRUE(desk.window.centralWidget()->isEnabled());
        // The cancel returns while work for the device may still be under way in its pool. The
        // disk is compared only after that has ended, with 20 s as the limit.
        Models::DriveWorkers::instance()->pool(root)->waitForDone(20000);
        const QStringList moved = filesOnDisk(desk.local()->rootPath());
        const QStringList left = filesOnDisk(root);
        // Some files moved whole, not all of them.
        EXPECT_GT(moved.size(), 0);
        EXPECT_LT(moved.size(), count);
        // Together with the check that no moved file is still on the device, this shows that each
        // file is in exactly one place: nothing was lost and nothing doubled.
        EXPECT_EQ(moved.size() + left.size(), count);
        for (const QString &file : moved) {
            EXPECT_TRUE(file.endsWith(QLatin1String("=log"))) << file.toStdString();
            EXPECT_FALSE(left.contains(file)) << file.toStdString();
        }
        // Only the start is compared. Which files follow after "Not moved: " depends on the moment
        // at which the cancel took effect.
        EXPECT_TRUE(desk.popupText().startsWith(
            QStringLiteral("%1 files was moved<br/>Not moved: ").arg(moved.size())))
            << desk.popupText().toStdString();
    }
}

namespace {

// Each removal on a drive takes removeDelayMs, as on a slow stick.
std::atomic<int> removeDelayMs{0};
// Raised as a removal begins, before its delay. A test that sees it above 0 therefore acts while
// the first removal is still going on.
std::atomic<int> removalsBegun{0};
int slowRemove(tFmDrive *drive, const char *path)
{
    ++removalsBegun;
    QThread::msleep(unsigned(removeDelayMs.load()));
    return LocalDriveRemove(drive, path);
}
// A drive has two entries for removing a file. Tests replace both with wrappers that count and
// wait alike, so the result does not depend on which of them the move uses.
int slowRemoveUnheld(tFmDrive *drive, const char *path)
{
    ++removalsBegun;
    QThread::msleep(unsigned(removeDelayMs.load()));
    return LocalDriveRemoveUnheld(drive, path);
}

// Counts the shows of a widget.
struct ShowCounter : QObject
{
    // The count belongs to the caller and must outlive this object, as it is written through the
    // pointer on each show.
    ShowCounter(QWidget *widget, int *count) : m_count(count) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++*m_count;
        // False passes the event on: the widget is watched and still shows as usual.
        return false;
    }
    int *m_count;
};

} // namespace

// A move removes its sources with the window served: on a slow device, the removal of many files
// never holds the event loop for the time of them all.
TEST(Transfers, AMoveServesTheWindowWhileItRemovesItsSources)
{
    Desk desk;
    QMap<QString, QByteArray> files;
    // 40 removals of 40 ms each make 1.6 s. The limit checked below is half of that, so a loop
    // blocked for the whole of the removals would fail the test clearly.
    const int count = 40;
    for (int i = 1; i <= count; ++i)
        files.insert(QStringLiteral("TVLOG/TVLOG%1.CSV").arg(i, 3, 10, QLatin1Char('0')), "log");
    const QString root = analyser(QStringLiteral("QX-1"), files);
    Models::Storage *device = desk.attach(root);
    Models::Section *logs = listed(device, Models::ChannelLogType);
    listed(desk.local(), Models::ChannelLogType);
    removeDelayMs = 40; // the removals take 1.6 s in all
    // Replaced after both sections were listed; only the move's removals are meant to be slow.
    device->drive()->remove = slowRemove;
    device->drive()->removeUnheld = slowRemoveUnheld;
    // The longest time the event loop went without serving a timer of 20 ms during the move.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticks;
    // restart() gives the time since the tick before and starts the next span. While the loop is
    // served this stays near 20 ms; a blocked loop shows up as one long span at the next tick.
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    BoxScript boxes({yes});
    sinceTick.start();
    ticks.start(20);
    desk.window.onMoveItemsRequest({logs}, desk.local());
    longestGap = std::max(longestGap, sinceTick.elapsed()); // up to the move's return
    ticks.stop();
    // Put back before the checks, as the delay is shared with the tests that follow.
    removeDelayMs = 0;
    EXPECT_LT(longestGap, 800);
    EXPECT_EQ(filesOnDisk(root), QStringList());
    EXPECT_EQ(filesOnDisk(desk.local()->rootPath()).size(), count);
    EXPECT_EQ(logs->childCount(), 0);
    EXPECT_EQ(desk.popupText(), QStringLiteral("%1 files was moved").arg(count));
}

// "Download all results" of sections that nobody listed yet, with a same-name question: one bar
// over the whole command, shown once, rising only, from the listings through the copies to the
// removals, whose end is its last value.
TEST(Transfers, TheBarOfADownloadRisesOnceFromItsListingsToItsLastRemoval)
{
    Desk desk;
    // The one name that exists already, which brings the same-name question into the middle of the
    // command.
    putLocal(desk, QStringLiteral("TVLOG/TVLOG001.CSV"), "older");
    QMap<QString, QByteArray> files;
    for (int i = 1; i <= 6; ++i)
        files.insert(QStringLiteral("TVLOG/TVLOG%1.CSV").arg(i, 3, 10, QLatin1Char('0')), "log");
    for (int i = 1; i <= 3; ++i)
        files.insert(QStringLiteral("SNAPSHOT/SNAP%1.PNG").arg(i, 4, 10, QLatin1Char('0')), "snap");
    // 6 logs, 3 snapshots and 1 RF page make the 10 files of the popup and the 10 steps of the
    // bar's last value.
    files.insert(QStringLiteral("RFSTAT/RFSTAT01.CSV"), "rf");
    const QString root = analyser(QStringLiteral("QX-1"), files);
    Models::Storage *device = desk.attach(root);
    ASSERT_NE(device, nullptr);
    // The test sets no delay. The wrappers serve here as counters that tie the values of the bar
    // to the removals.
    device->drive()->remove = slowRemove;
    device->drive()->removeUnheld = slowRemoveUnheld;
    // The counter is shared and may still hold the removals of an earlier test.
    removalsBegun = 0;

    auto *bar = desk.window.findChild<QProgressBar *>();
    auto *wait = desk.window.findChild<Views::WaitWindow *>();
    ASSERT_TRUE(bar && wait);
    // Pairs a value of the bar with the number of removals begun when it was shown, which tells
    // the values of the listings and copies from those of the removals.
    struct Value
    {
        int value;
        int removals;
    };
    QList<Value> values;
    QObject::connect(bar, &QProgressBar::valueChanged,
                     [&](int v) { values.append({v, removalsBegun.load()}); });
    int shown = 0;
    ShowCounter shows(wait, &shown);
    BoxScript boxes({yes, QStringLiteral("Replace")});
    desk.window.politeDownloadAllResults(device);

    EXPECT_EQ(boxes.titles(), QStringList({"Download", "File already exist"}));
    EXPECT_EQ(desk.popupText(), QStringLiteral("10 files was downloaded"));
    EXPECT_EQ(filesOnDisk(root), QStringList());
    // A second show would mean that the window was hidden between the listings, the question, the
    // copies and the removals, and that the user saw several commands instead of one.
    EXPECT_EQ(shown, 1) << "the wait window was shown again in the middle of the command";
    ASSERT_GE(values.size(), 3);
    for (int i = 1; i < values.size(); ++i)
        EXPECT_GT(values.at(i).value, values.at(i - 1).value) << "at " << i;
    // The listings and the copies move the bar before any source is removed, and the removals
    // move it on to its end: 10 steps of 10 in single precision.
    EXPECT_EQ(values.first().removals, 0);
    EXPECT_GT(values.first().value, 0);
    // Finds the first value that was shown after a removal had begun; the one before it is the
    // last of the copies. The two assertions below make that predecessor exist and the found value
    // readable.
    const auto beforeRemovals =
        std::find_if(values.begin(), values.end(), [](const Value &v) { return v.removals > 0; });
    ASSERT_NE(beforeRemovals, values.begin());
    ASSERT_NE(beforeRemovals, values.end()) << "the bar stood still while the sources were removed";
    EXPECT_LT(std::prev(beforeRemovals)->value, values.last().value);
    EXPECT_GT(values.last().removals, 0);
    // Ten additions of 10 in single precision, cut to an int like the bar's own value.
    float sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += 100.0f / 10;
    EXPECT_EQ(values.last().value, int(sum));
}

// The window's close, or the device's unplug, while a move removes its sources: the removals run
// on with the files and the drive they hold, every file arrives whole and leaves its device, and
// the window closes once the move returned.
TEST(Transfers, ACloseOrAnUnplugWhileAMoveRemovesItsSourcesLosesNothing)
{
    enum Action
    {
        Close,
        Unplug
    };
    for (const Action action : {Close, Unplug}) {
        const char *name = action == Close ? "close" : "unplug";
        Desk desk;
        // Shown, so that the close has something to close and its visibility can be followed at
        // the end.
        desk.window.show();
        QMap<QString, QByteArray> files;
        // 20 removals of 40 ms last 0.8 s, which leaves the timer, at 5 ms a tick, plenty of time
        // to act in the middle of them.
        const int count = 20;
        for (int i = 1; i <= count; ++i)
            files.insert(QStringLiteral("TVLOG/TVLOG%1.CSV").arg(i, 3, 10, QLatin1Char('0')), "log");
        const QString root = analyser(QStringLiteral("QX-1"), files);
        Models::Storage *device = desk.attach(root);
        Models::Section *logs = listed(device, Models::ChannelLogType);
        listed(desk.local(), Models::ChannelLogType);
        removeDelayMs = 40;
        removalsBegun = 0;
        device->drive()->remove = slowRemove;
        device->drive()->removeUnheld = slowRemoveUnheld;
        // As the first removal begins: from the event loop the removals' wait serves.
        bool acted = false;
        // Starts as true, so that the check below passes only if close() was really called and
        // refused at that moment.
        bool closedAtOnce = true;
        QTimer during;
        QObject::connect(&during, &QTimer::timeout, [&]() {
            // Nothing is done while copies are made. The first tick that sees a removal begun
            // acts, and the timer is then stopped.
            if (acted || removalsBegun.load() == 0)
                return;
            acted = true;
            during.stop();
            if (action == Close) {
                closedAtOnce = desk.window.close();
            } else {
                // Taking the volume away is not enough by itself: the list is polled by hand, so
                // that the model drops the device while its files are still being removed.
                desk.volumes->unplug(root);
                desk.devices()->updateList();
            }
        });
        during.start(5);
        BoxScript boxes({yes});
        desk.window.onMoveItemsRequest({logs}, desk.local());
        removeDelayMs = 0;
        EXPECT_TRUE(acted) << name;
        EXPECT_EQ(filesOnDisk(root), QStringList()) << name;
        const QStringList local = filesOnDisk(desk.local()->rootPath());
        EXPECT_EQ(local.size(), count) << name;
        // Counted by content as well as by number, so a file that arrived empty or cut short would
        // be noticed.
        EXPECT_EQ(local.filter(QStringLiteral("=log")).size(), count) << name;
        EXPECT_EQ(desk.popupText(), QStringLiteral("%1 files was moved").arg(count)) << name;
        if (action == Close) {
            // The close is refused while the move runs and made later: the window has to become
            // invisible by itself once the move has returned.
            EXPECT_FALSE(closedAtOnce);
            EXPECT_TRUE(QTest::qWaitFor([&desk]() { return !desk.window.isVisible(); }, 10000));
        } else {
            EXPECT_EQ(desk.devices()->deviceList()->childCount(), 0);
        }
    }
}

namespace {

// The reads of the move's target: each takes targetReadMs, counted.
std::atomic<int> targetReadMs{0};
// Tells the test that the listing after the move has begun to read the target's items, which is
// the moment when the second stick is brought in.
std::atomic<int> targetReads{0};
uint32_t targetRead(tFmDrive *drive, void *buffer, uint32_t size, uint32_t count, void *handle)
{
    ++targetReads;
    QThread::msleep(unsigned(targetReadMs.load()));
    return LocalDriveRead(drive, buffer, size, count, handle);
}

// A stick that stops answering for stopMs from its first read on: every read until then waits.
constexpr int stopMs = 3000;
// 0 means that the stop has not begun. Otherwise it holds the time on the steady clock at which
// the stick answers again.
std::atomic<qint64> stoppedUntilMs{0};
// The steady clock does not jump when the system time is set, so a span measured with it stays
// right.
qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
uint32_t stopsAtItsFirstRead(tFmDrive *drive, void *buffer, uint32_t size, uint32_t count, void *handle)
{
    qint64 none = 0;
    // Only the read that finds 0 sets the end of the stop; for the others the exchange fails and
    // the end stays put. If the first read comes at 10000, the end is 13000, a read at 11200
    // sleeps for 1800 ms, and one at 13000 or later does not sleep.
    stoppedUntilMs.compare_exchange_strong(none, steadyMs() + stopMs);
    const qint64 left = stoppedUntilMs.load() - steadyMs();
    if (left > 0)
        QThread::msleep(unsigned(left));
    return LocalDriveRead(drive, buffer, size, count, handle);
}

} // namespace

// The listing that follows a move into a device whose section is shown: the window answers
// throughout, whether the device answers each of the many reads of its items within a call's grace,
// or a second stick stops answering for a while as a view fetches its section from the events that
// listing serves (a pane's own fetch of what it shows). That stick's items come once it answers, and
// it is never called silent.
TEST(Transfers, TheListingAfterAMoveKeepsTheWindowAnsweringWhateverTheSticksDo)
{
    struct Case
    {
        const char *name;
        int files;
        int readMs; // of each of the target's reads
        bool secondStops;
    };
    // In the first case 100 reads of 40 ms make 4 s of short waits. In the second the other stick
    // stops for 3 s. Either would pass the limit of 2 s if the window were not served meanwhile.
    const Case cases[] = {{"each read answered within its grace", 100, 40, false},
                          {"a second stick stops as a view fetches its section", 3, 400, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk(true); // each log's item reads its file
        for (int i = 1; i <= c.files; ++i)
            putLocal(desk, QString::asprintf("TVLOG/TVLOG%03d.CSV", i), "log");
        Models::Section *localLogs = listed(desk.local(), Models::ChannelLogType);
        ASSERT_EQ(localLogs->childCount(), c.files);
        Models::Storage *target = desk.attach(TestSupport::makeAnalyserVolume(QStringLiteral("QX-A")));
        Models::Storage *second = desk.attach(TestSupport::makeAnalyserVolume(
            QStringLiteral("QX-B"), {"TVLOG/TVLOG001.CSV", "TVLOG/TVLOG002.CSV", "TVLOG/TVLOG003.CSV"}));
        ASSERT_TRUE(target && second);
        // Listed empty, as the pane lists the section it shows.
        Models::Section *targetLogs = listed(target, Models::ChannelLogType);
        targetLogs->loadChildren();
        // The section must be listed and empty beforehand, so that the count after the move shows
        // that the listing under test brought the rows.
        ASSERT_EQ(targetLogs->childCount(), 0);
        // Lists the sections of the second stick here; the files of its log section are left to
        // the fetch that is made during the move.
        second->loadChildren();
        Models::Section *secondLogs = second->section(Models::ChannelLogType);
        targetReadMs = c.readMs;
        targetReads = 0;
        // Hooked in only now, with the counter at 0, so that reads made while the volumes were
        // attached are not taken for the listing.
        target->drive()->read = targetRead;
        stoppedUntilMs = 0;
        if (c.secondStops)
            second->drive()->read = stopsAtItsFirstRead;
        bool fetched = false;
        TestSupport::EventGaps gaps;
        gaps.atEachTick = [&]() {
            // Once the target's listing reads its items.
            if (c.secondStops && !fetched && targetReads.load() > 0) {
                // Set before the fetch, so that a tick served while the fetch runs does not start
                // another one.
                fetched = true;
                desk.devices()->fetchMore(desk.devices()->indexOfItem(secondLogs));
            }
        };
        BoxScript boxes({yes});
        desk.window.onMoveItemsRequest({localLogs}, target);
        // Past the window's limit of 2 s the user sees it frozen.
        EXPECT_LT(gaps.stop(), 2000) << "the window went unanswered";
        EXPECT_EQ(boxes.titles(), QStringList({"Move"}));
        EXPECT_EQ(desk.popupText(), QStringLiteral("%1 files was moved").arg(c.files));
        EXPECT_EQ(targetLogs->childCount(), c.files);
        if (c.secondStops) {
            EXPECT_TRUE(fetched);
            // The items come after the stop of 3 s, possibly when the move has long returned,
            // hence the longer wait.
            EXPECT_TRUE(QTest::qWaitFor([secondLogs]() { return secondLogs->childCount() == 3; }, 10000));
            // A stick that was only slow must not be marked as silent, neither as a storage nor in
            // the section that was being fetched.
            EXPECT_TRUE(second->isAnswering());
            EXPECT_FALSE(secondLogs->listingUnanswered());
        }
        targetReadMs = 0;
    }
}

// The only file of the copy fails, so the bar must stay at 0: a step shown or an end reached would
// look like success. The popup gives a count of 0 and names the file.
TEST(Transfers, AFailedCopyKeepsTheBarShortOfTheEndAndIsNamed)
{
    Desk desk;
    const QString root = analyser(QStringLiteral("QX-1"), {{"TS/TS01.TS", "ts"}});
    Models::Storage *device = desk.attach(root);
    // Listed before its file is deleted, and before the bar is set to 0, as the listing may move
    // the bar.
    Models::File *stream = fileNamed(device, Models::TransportStreamType, QStringLiteral("TS01.TS"));
    ASSERT_NE(stream, nullptr);
    QFile::remove(root + QStringLiteral("QX410MEM/TS/TS01.TS")); // gone with the volume
    auto *bar = desk.window.findChild<QProgressBar *>();
    bar->setValue(0);
    BoxScript boxes({yes});
    desk.window.onCopyItemsRequest({stream}, desk.local());
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(desk.popupText(), QStringLiteral("0 files was copied<br/>Not copied: TS01.TS"));
    EXPECT_EQ(filesOnDisk(desk.local()->rootPath()), QStringList());
}

// A second analyser is noticed while a copy runs. Its question must not come up over the running
// transfer, but must not be lost either: it follows after the command has ended.
TEST(Transfers, ADevicePluggedInDuringATransferIsOfferedItsResultsOnlyAfterwards)
{
    Desk desk;
    Models::Storage *device = desk.attach(analyser(QStringLiteral("QX-1"), {{"TVLOG/TVLOG001.CSV", "log"}}));
    // Plugged but not yet polled, so the model learns of it only through updateList() below.
    desk.volumes->plug(analyser(QStringLiteral("QX-2"), {{"RFSTAT/RFSTAT01.CSV", "rf"}}));
    // The poll comes while the transfer's first question is up.
    QTimer::singleShot(0, [&desk] { desk.devices()->updateList(); });
    // Yes goes to the copy and No to the offer. That the RF page of the second device is not in
    // the store afterwards comes from this No.
    BoxScript boxes({yes, no});
    desk.window.onCopyItemsRequest({device}, desk.local());
    // The offer is made from the event loop once the command is over, so the box has to be waited
    // for here.
    ASSERT_TRUE(QTest::qWaitFor([&boxes] { return boxes.count() == 2; }, 3000));
    EXPECT_EQ(boxes.titles(), QStringList({"Copy", "Found results"}));
    // The wait window belongs to the transfer and is gone by the time the offer is shown.
    EXPECT_FALSE(boxes.seen().at(1).waitWindowShown);
    EXPECT_EQ(filesOnDisk(desk.local()->rootPath()), QStringList({"TVLOG/TVLOG001.CSV=log"}));
    EXPECT_EQ(desk.popupText(), QStringLiteral("1 files was copied"));
}

// The volume holds one file in each of ten sections: four of settings (SAT, SATLNB, TVLIM, TVPLAN)
// and six of results. A download takes the six and leaves the four, where a move of the storage
// would take them all.
TEST(Transfers, DownloadOfResultsMovesTheSixResultSectionsAndKeepsTheSettings)
{
    Desk desk;
    Models::Section *localLogs = listed(desk.local(), Models::ChannelLogType);
    // Listed while empty, so that the last check shows the section taking up the downloaded log by
    // itself.
    localLogs->loadChildren();
    const QString root = analyser(QStringLiteral("QX-7"), {{"TVPLAN/TVPLAN01.INI", "plan"},
                                                           {"SAT/SAT001.INI", "sat"},
                                                           {"SATLNB/SATLNB01.INI", "lnb"},
                                                           {"TVLIM/TVLIM01.INI", "lim"},
                                                           {"TVLOG/TVLOG001.CSV", "log"},
                                                           {"SNAPSHOT/SNAP0001.PNG", "snap"},
                                                           {"RFSTAT/RFSTAT01.CSV", "rf"},
                                                           {"IPSTAT/IPSTAT01.CSV", "ip"},
                                                           {"TS/TS01.TS", "ts"},
                                                           {"MPEGAN/MPEGAN01.BIN", "mpeg"}});
    desk.volumes->plug(root);
    // Yes to the offer of a new analyser downloads at once, without a second question.
    BoxScript boxes({yes});
    desk.devices()->updateList();
    // The offer and the download it starts run from the event loop after the poll, so the end is
    // recognised by the popup's text.
    ASSERT_TRUE(QTest::qWaitFor([&desk] { return desk.popupText().contains("downloaded"); }, 5000));
    EXPECT_EQ(boxes.titles(), QStringList({"Found results"}));
    EXPECT_EQ(desk.popupText(), QStringLiteral("6 files was downloaded"));
    EXPECT_EQ(filesOnDisk(root), QStringList({"SAT/SAT001.INI=sat", "SATLNB/SATLNB01.INI=lnb",
                                              "TVLIM/TVLIM01.INI=lim", "TVPLAN/TVPLAN01.INI=plan"}));
    EXPECT_EQ(filesOnDisk(desk.local()->rootPath()),
              QStringList({"IPSTAT/IPSTAT01.CSV=ip", "MPEGAN/MPEGAN01.BIN=mpeg", "RFSTAT/RFSTAT01.CSV=rf",
                           "SNAPSHOT/SNAP0001.PNG=snap", "TS/TS01.TS=ts", "TVLOG/TVLOG001.CSV=log"}));
    EXPECT_EQ(localLogs->childCount(), 1);
}

// Three outcomes of a download: refused, nothing to take, and a result that has no place in the
// store.
TEST(Transfers, DownloadAsksFirstAndReportsWhatStayedOnTheDevice)
{
    {
        SCOPED_TRACE("declined");
        Desk desk;
        // The name contains markup on purpose. The question is shown as rich text, so the name
        // must arrive in it escaped and be read as plain characters.
        const QString root = analyser(QStringLiteral("<b>QX</b>"), {{"TVLOG/TVLOG001.CSV", "log"}});
        Models::Storage *device = desk.attach(root);
        BoxScript boxes({no});
        desk.window.politeDownloadAllResults(device);
        EXPECT_EQ(boxes.titles(), QStringList({"Download"}));
        EXPECT_EQ(boxes.seen().first().text,
                  QStringLiteral(
                      "Do you really want to download all results<br/>from devices &lt;b&gt;QX&lt;/b&gt;?"));
        EXPECT_EQ(desk.popupText(), QStringLiteral("Canceled"));
        EXPECT_EQ(filesOnDisk(root).size(), 1);
    }
    {
        SCOPED_TRACE("nothing to download");
        Desk desk;
        Models::Storage *device =
            desk.attach(analyser(QStringLiteral("QX-1"), {{"TVPLAN/TVPLAN01.INI", "p"}}));
        // A channel plan is a setting and not a result: the download runs to its end with a count
        // of 0 and leaves the plan out.
        BoxScript boxes({yes});
        desk.window.politeDownloadAllResults(device, desk.local());
        EXPECT_EQ(desk.popupText(), QStringLiteral("0 files was downloaded"));
    }
    {
        SCOPED_TRACE("a result that cannot arrive");
        Desk desk;
        // All 99 numbers are taken, so the RF page fails while the log arrives.
        fillLocalRfStatistics(desk);
        const QString root =
            analyser(QStringLiteral("QX-1"), {{"TVLOG/TVLOG001.CSV", "log"}, {"RFSTAT/RFSTAT01.CSV", "rf"}});
        Models::Storage *device = desk.attach(root);
        BoxScript boxes({yes});
        desk.window.politeDownloadAllResults(device);
        // The popup of a download says "Left on the device" where that of a move says "Not moved";
        // both name the file that did not go.
        EXPECT_EQ(desk.popupText(),
                  QStringLiteral("1 files was downloaded<br/>Left on the device: RFSTAT01.CSV"));
        EXPECT_EQ(filesOnDisk(root), QStringList({"RFSTAT/RFSTAT01.CSV=rf"}));
    }
}

// The store holds three of the four names. Both logs are asked about separately and get different
// answers; the stream is not asked about at all.
TEST(Transfers, ASecondDownloadAsksAboutEveryNameThatExists)
{
    Desk desk;
    putLocal(desk, QStringLiteral("TVLOG/TVLOG001.CSV"), "first");
    putLocal(desk, QStringLiteral("TVLOG/TVLOG002.CSV"), "first");
    putLocal(desk, QStringLiteral("TS/TS01.TS"), "first");
    const QString root = analyser(QStringLiteral("QX-1"), {{"TVLOG/TVLOG001.CSV", "again"},
                                                           {"TVLOG/TVLOG002.CSV", "again"},
                                                           {"TVLOG/TVLOG003.CSV", "new"},
                                                           {"TS/TS01.TS", "again"}});
    Models::Storage *device = desk.attach(root);
    // Replace goes to TVLOG001.CSV and Skip to TVLOG002.CSV, in the order of the boxes.
    BoxScript boxes({yes, QStringLiteral("Replace"), QStringLiteral("Skip")});
    desk.window.politeDownloadAllResults(device);
    EXPECT_EQ(boxes.titles(), QStringList({"Download", "File already exist", "File already exist"}));
    // Each time says where its file lies.
    const QString question = boxes.seen().value(1).text;
    EXPECT_TRUE(question.startsWith(QStringLiteral("TVLOG001.CSV<br/>"))) << question.toStdString();
    EXPECT_LT(question.indexOf(QLatin1String("(Local storage)")), question.indexOf(QLatin1String("(QX-1)")))
        << question.toStdString();
    // Streams may share a name: the second one takes the next number, as in a copy.
    EXPECT_EQ(filesOnDisk(desk.local()->rootPath()),
              QStringList({"TS/TS01.TS=first", "TS/TS02.TS=again", "TVLOG/TVLOG001.CSV=again",
                           "TVLOG/TVLOG002.CSV=first", "TVLOG/TVLOG003.CSV=new"}));
    // Only the skipped log stays. The popup therefore counts 3: the replaced log, the new one and
    // the stream that became TS02.TS.
    EXPECT_EQ(filesOnDisk(root), QStringList({"TVLOG/TVLOG002.CSV=again"}));
    EXPECT_EQ(desk.popupText(),
              QStringLiteral("3 files was downloaded<br/>Left on the device: TVLOG002.CSV"));
}

// The download's copies are made of the bytes its listing read, over a file of the same name too:
// each page of the device is read once.
TEST(Transfers, ADownloadReadsEachPageOfTheDeviceOnce)
{
    Desk desk(true);
    putLocal(desk, QStringLiteral("TVLOG/TVLOG001.CSV"), "first");
    const QString root = analyser(QStringLiteral("QX-1"), {});
    Models::Storage *device = desk.attach(root);
    ASSERT_TRUE(device);
    // Real pages are saved through the drive, as items that read their files need content they can
    // parse.
    for (const char *title : {"Riser 1", "Riser 2", "Riser 3"})
        TestSupport::saveChannelLog(device->drive(), title);
    const QStringList pages = filesOnDisk(root);
    ASSERT_EQ(pages.size(), 3);
    // The count is taken at open, so a page that was opened once for the listing and again for the
    // copy would count twice. It is hooked in and zeroed after the pages were saved.
    device->drive()->open = TestSupport::countedLogOpen;
    TestSupport::channelLogReads() = 0;
    BoxScript boxes({yes, QStringLiteral("Replace")});
    desk.window.politeDownloadAllResults(device);
    EXPECT_EQ(boxes.titles(), QStringList({"Download", "File already exist"}));
    EXPECT_EQ(TestSupport::channelLogReads(), 3);
    // The pages arrive under their own names and with their own bytes, TVLOG001.CSV over the
    // "first" that was there.
    EXPECT_EQ(filesOnDisk(desk.local()->rootPath()), pages);
    EXPECT_EQ(filesOnDisk(root), QStringList());
}

// Three logs of one title go into a store that holds two: each namesake is offered to one of them
// only, the question asks about the store as the transfer will have made it, the third lands
// beside, and every source arrives whole.
TEST(Transfers, ReplaceGivesEachNamesakeToOneSourceOnlyAndLosesNothing)
{
    enum Road
    {
        Download,
        Move,
        Copy
    };
    const struct
    {
        const char *name;
        Road road;
        QString notice;
    } cases[] = {
        {"download", Download, QStringLiteral("3 files was downloaded")},
        {"move from the pane", Move, QStringLiteral("3 files was moved")},
        {"copy from the pane", Copy, QStringLiteral("3 files was copied")},
    };
    const QString logs = QStringLiteral("QX410MEM/TVLOG/");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Namesakes are logs of one title, and the title comes from the content, so the items have
        // to read their files.
        Desk desk(true);
        // L1 and L2 in the store, told apart by their times (even seconds, as FAT keeps them).
        for (int i = 0; i < 2; ++i)
            TestSupport::saveChannelLog(desk.local()->drive(), "Roof log A");
        const QString localLogs = desk.local()->rootPath() + logs;
        const QDateTime l1(QDate(2020, 1, 2), QTime(3, 4, 6));
        const QDateTime l2(QDate(2020, 3, 4), QTime(5, 6, 8));
        for (const auto &[name, time] : {std::pair{"TVLOG001.CSV", l1}, std::pair{"TVLOG002.CSV", l2}}) {
            QFile f(localLogs + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.setFileTime(time, QFileDevice::FileModificationTime);
        }
        // The pages were saved and dated behind the model's back, so the sections are listed anew
        // before the transfer compares against them.
        desk.local()->reloadSections(-1);
        const QString root = analyser(QStringLiteral("QX-1"), {});
        Models::Storage *device = desk.attach(root);
        ASSERT_TRUE(device);
        // Three on the stick that differ only in when they were measured.
        for (uint32_t at : {1700000000u, 1700003600u, 1700007200u})
            TestSupport::saveChannelLog(device->drive(), "Roof log A", true, at);
        QStringList sources;
        // Cuts off the name and keeps the content after the first equals sign. A file may arrive
        // under another number, so names cannot be compared.
        for (const QString &file : filesOnDisk(root))
            sources.append(file.section(QLatin1Char('='), 1));
        sources.sort();
        ASSERT_EQ(sources.size(), 3);
        // If two sources were equal, the loss of one could go unnoticed in the comparison at the
        // end.
        ASSERT_EQ(QSet<QString>(sources.begin(), sources.end()).size(), 3);

        const QString replace = QStringLiteral("Replace");
        // One Replace more than should be used. If the third source were offered a namesake as
        // well, the box would be answered and the count below would be 4 instead of 3.
        BoxScript boxes({yes, replace, replace, replace});
        if (c.road == Download)
            desk.window.politeDownloadAllResults(device);
        else if (c.road == Move)
            desk.window.onMoveItemsRequest({listed(device, Models::ChannelLogType)}, desk.local());
        else
            desk.window.onCopyItemsRequest({listed(device, Models::ChannelLogType)}, desk.local());

        // L1 is offered to the first source, L2 to the second; none is left for the third.
        ASSERT_EQ(boxes.count(), 3);
        const QString first = boxes.seen().at(1).text;
        const QString second = boxes.seen().at(2).text;
        EXPECT_EQ(boxes.seen().at(1).title, QStringLiteral("File already exist"));
        EXPECT_TRUE(first.contains(Models::File::timeText(l1))) << first.toStdString();
        EXPECT_TRUE(second.contains(Models::File::timeText(l2))) << second.toStdString();
        // The first question has given L1 away, so the second must not offer it again: two sources
        // replacing one file would leave only the later of them.
        EXPECT_FALSE(second.contains(Models::File::timeText(l1))) << second.toStdString();

        QStringList arrived;
        for (const QString &file : filesOnDisk(desk.local()->rootPath()))
            arrived.append(file.section(QLatin1Char('='), 1));
        arrived.sort();
        // The store ends with exactly the three sources. Two took the places of L1 and L2, and the
        // third was saved beside them.
        EXPECT_EQ(arrived, sources);
        EXPECT_EQ(filesOnDisk(root).size(), c.road == Copy ? 3 : 0);
        EXPECT_EQ(desk.popupText(), c.notice);
    }
}

// Cancel is tried at two stages: during a plain listing, which keeps the rows made so far, and
// during the listing of a copy's destination, which ends the whole command before a file is
// written.
TEST(Transfers, CancelStopsAListingAndACommandBeforeItsCopies)
{
    Desk desk;
    QMap<QString, QByteArray> logs;
    for (int i = 1; i <= 20; ++i)
        logs.insert(QStringLiteral("TVLOG/TVLOG%1.CSV").arg(i, 3, 10, QLatin1Char('0')), "log");
    Models::Storage *device = desk.attach(analyser(QStringLiteral("QX-1"), logs));
    auto *cancel = desk.window.findChild<QPushButton *>("cancelButton");
    auto *bar = desk.window.findChild<QProgressBar *>();
    ASSERT_TRUE(cancel && bar);
    // The user presses Cancel, where it is shown, as the listing shows its first progress.
    bool cancelShown = false;
    bool pressed = false;
    QObject::connect(bar, &QProgressBar::valueChanged, [&] {
        if (pressed)
            return;
        pressed = true;
        cancelShown = cancel->isVisible();
        if (cancelShown)
            cancel->click();
    });
    // The listing runs within this call, and the handler above presses Cancel from inside it.
    Models::Section *section = listed(device, Models::ChannelLogType);
    EXPECT_TRUE(cancelShown);
    // More than none and fewer than 20: the listing stopped early and kept its rows. The copy
    // below relies on there being a first one.
    EXPECT_GT(section->childCount(), 0);
    EXPECT_LT(section->childCount(), 20);

    // A copy's Cancel during its listing of the destination for the same-name test ends the
    // command: nothing is asked or copied.
    const QString otherRoot = analyser(QStringLiteral("QX-2"), logs);
    Models::Storage *other = desk.attach(otherRoot);
    Models::File *incoming = section->file(0);
    const QStringList before = filesOnDisk(otherRoot);
    pressed = false;
    cancelShown = false;
    // Drops the first handler before the second is connected, as it would press at any change of
    // the bar, now that its flag has been reset. The null arguments cover every connection made
    // from the bar's signals.
    QObject::disconnect(bar, nullptr, nullptr, nullptr);
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        if (pressed || value <= 0 || !cancel->isVisible())
            return;
        pressed = true;
        cancelShown = true;
        cancel->click();
    });
    // Skip is there in case the same-name question should come up; the list of titles shows that
    // it was not needed.
    BoxScript boxes({yes, QStringLiteral("Skip")});
    desk.window.onCopyItemsRequest({incoming}, other);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(cancelShown);
    EXPECT_EQ(boxes.titles(), QStringList({"Copy"}));
    EXPECT_EQ(desk.popupText(), QStringLiteral("Canceled"));
    EXPECT_EQ(filesOnDisk(otherRoot), before);
}

namespace {

// Each folder walk of a drive whose findFirstNames is this takes walkDelayMs, as on a slow stick.
std::atomic<int> walkDelayMs{0};
int slowWalk(tFmDrive *drive, const char *pattern, tFmDirEntry *entry)
{
    // The delay comes before the walk starts, so the folder's names are complete when they come,
    // only late.
    QThread::msleep(unsigned(walkDelayMs.load()));
    return LocalDriveFindFirstNames(drive, pattern, entry);
}

} // namespace

// A Cancel while a download walks the folders of a slow device, before it lists or asks anything,
// ends the command: nothing moves and every file stays where it was.
TEST(Transfers, ACancelWhileADownloadWalksASlowDeviceMovesNothing)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        Desk desk;
        QMap<QString, QByteArray> files;
        for (int i = 1; i <= 5; ++i) {
            files.insert(QStringLiteral("TVLOG/TVLOG%1.CSV").arg(i, 3, 10, QLatin1Char('0')), "log");
            files.insert(QStringLiteral("SNAPSHOT/SNAP%1.PNG").arg(i, 4, 10, QLatin1Char('0')), "png");
        }
        const QString root = analyser(QStringLiteral("QX-1"), files);
        Models::Storage *device = desk.attach(root);
        ASSERT_TRUE(device);
        const QStringList before = filesOnDisk(root);
        // Twice the grace, so that the wait goes on beyond it and begins to serve events. With a
        // shorter walk there would be no moment at which Cancel could be pressed.
        walkDelayMs = 2 * Models::answerGraceMs;
        // Slowed after the device was attached, so that only the walk of the download is affected.
        device->drive()->findFirstNames = slowWalk;
        auto *cancel = desk.window.findChild<QPushButton *>("cancelButton");
        ASSERT_TRUE(cancel);
        // Pressed during the first walk, once the wait serves events.
        bool pressed = false;
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            // Both conditions are needed: Cancel has to be visible to the user, and the window has
            // to be inside the wait for the drive and not in the question before it.
            if (pressed || !cancel->isVisible() || !Models::DriveWorkers::instance()->isWaiting())
                return;
            pressed = true;
            if (escape) {
                QApplication::setActiveWindow(&desk.window);
                QTest::keyClick(&desk.window, Qt::Key_Escape);
            } else {
                cancel->click();
            }
        });
        press.start(5);
        BoxScript boxes({yes, QStringLiteral("Replace")});
        desk.window.politeDownloadAllResults(device);
        walkDelayMs = 0;
        EXPECT_TRUE(pressed);
        // The download's own question only. The Replace in the script stays unused, as the command
        // ended before any names were compared.
        EXPECT_EQ(boxes.titles(), QStringList({"Download"}));
        EXPECT_EQ(desk.popupText(), QStringLiteral("Canceled"));
        EXPECT_EQ(filesOnDisk(root), before);
        EXPECT_EQ(filesOnDisk(desk.local()->rootPath()), QStringList());
    }
}

// A download that the offer starts while a dialog is open (Settings, About) shows its wait window
// over that dialog: a click on its Cancel, or Escape, given as the window system gives them (QTest's
// events for a window, which Qt holds back from a window that a modal one blocks) while the device
// is walked, ends it with nothing moved.
TEST(Transfers, ADownloadOfferedOverAnOpenDialogTakesTheCancelAndEscapeOfItsWaitWindow)
{
    const struct
    {
        const char *name;
        // A pointer to the slot that opens the dialog, so that one body of the test serves both
        // dialogs.
        void (Views::MainWindow::*open)();
        bool escape;
    } cases[] = {
        {"a click on Cancel over Settings", &Views::MainWindow::on_actionConfiguration_triggered, false},
        {"Escape over Settings", &Views::MainWindow::on_actionConfiguration_triggered, true},
        {"a click on Cancel over About", &Views::MainWindow::on_actionAbout_triggered, false},
        {"Escape over About", &Views::MainWindow::on_actionAbout_triggered, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        desk.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk.window));
        (desk.window.*c.open)();
        // The slot has returned and the dialog is still open: the rest of the test runs underneath
        // it.
        ASSERT_NE(QApplication::activeModalWidget(), nullptr) << "no dialog is open";
        QMap<QString, QByteArray> files;
        for (int i = 1; i <= 5; ++i) {
            files.insert(QStringLiteral("TVLOG/TVLOG%1.CSV").arg(i, 3, 10, QLatin1Char('0')), "log");
            files.insert(QStringLiteral("SNAPSHOT/SNAP%1.PNG").arg(i, 4, 10, QLatin1Char('0')), "png");
        }
        const QString root = analyser(QStringLiteral("QX-1"), files);
        const QStringList before = filesOnDisk(root);
        auto *wait = desk.window.findChild<Views::WaitWindow *>();
        auto *cancel = desk.window.findChild<QPushButton *>("cancelButton");
        ASSERT_TRUE(wait && cancel);
        // Given during the first walk, once the wait serves events.
        bool given = false;
        QTimer give;
        QObject::connect(&give, &QTimer::timeout, [&] {
            if (given || !wait->isVisible() || !Models::DriveWorkers::instance()->isWaiting())
                return;
            given = true;
            // The events go to the native window and not to the widget. Sent to the widget
            // directly they would arrive even if a modal dialog blocked the window, and the test
            // would prove nothing.
            QWindow *window = wait->windowHandle();
            if (c.escape)
                QTest::keyClick(window, Qt::Key_Escape);
            else
                QTest::mouseClick(window, Qt::LeftButton, {}, cancel->mapTo(wait, cancel->rect().center()));
        });
        give.start(5);
        BoxScript boxes({yes});
        // The device walks slowly from the download on; the offer counted its results before.
        boxes.beforeAnswering([&desk](const TestSupport::ScriptedBox &) {
            // Looked up by name at the moment of the answer, as the model makes the storage only
            // when the poll finds the volume.
            if (Models::Storage *device = desk.devices()->storageByName(QStringLiteral("QX-1")))
                device->drive()->findFirstNames = slowWalk;
        });
        // Set before the device is plugged in but without effect until the hook above is in place.
        walkDelayMs = 2 * Models::answerGraceMs;
        desk.volumes->plug(root);
        desk.devices()->updateList();
        // Waits for either outcome, so that a download that wrongly runs to its end is reported at
        // once and not after the full 10 s.
        const bool ended = QTest::qWaitFor(
            [&desk] { return desk.popupText() == QLatin1String("Canceled") || desk.popupText().contains("downloaded"); },
            10000);
        // Put back before the assertion, which could leave the test with the delay still set.
        walkDelayMs = 0;
        ASSERT_TRUE(ended) << desk.popupText().toStdString();
        EXPECT_TRUE(given);
        EXPECT_EQ(boxes.titles(), QStringList({"Found results"}));
        EXPECT_EQ(desk.popupText(), QStringLiteral("Canceled"));
        EXPECT_EQ(filesOnDisk(root), before);
        EXPECT_EQ(filesOnDisk(desk.local()->rootPath()), QStringList());
    }
}

// A close that the window takes as the offer's Yes goes, before the offer's question has returned
// (both came in one pass of the window system's events), is the download's Cancel: the download
// does not begin, and the window closes once the offer returned.
TEST(Transfers, ACloseTakenAsTheOffersYesGoesEndsTheDownloadBeforeItBegins)
{
    Desk desk;
    desk.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk.window));
    const QString root =
        analyser(QStringLiteral("QX-1"), {{"TVLOG/TVLOG001.CSV", "log"}, {"SNAPSHOT/SNAP0001.PNG", "png"}});
    const QStringList before = filesOnDisk(root);
    bool closed = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<Views::MessageBox *>(QApplication::activeModalWidget());
        // The flag makes this happen once: a later box, if one came, would stay unanswered.
        if (closed || !box || !box->isVisible())
            return;
        closed = true;
        // Yes and the close are given in one tick. The click only ends the box; the code that
        // asked the question goes on after this handler has returned, and by then the close has
        // already been taken.
        box->buttonBox()->button(QDialogButtonBox::Yes)->click();
        desk.window.close();
    });
    answer.start(10);
    desk.volumes->plug(root);
    desk.devices()->updateList();
    EXPECT_TRUE(QTest::qWaitFor([&desk] { return !desk.window.isVisible(); }, 10000)) << "the close was not made";
    // Lets work that is still queued run before the popup and the disk are checked, so that a
    // download starting late would be seen.
    ASSERT_TRUE(TestSupport::runQueuedWork());
    EXPECT_TRUE(closed);
    EXPECT_EQ(desk.popupText(), QStringLiteral("Canceled"));
    EXPECT_EQ(filesOnDisk(root), before);
    EXPECT_EQ(filesOnDisk(desk.local()->rootPath()), QStringList());
}

// A close given while a download lists a section whose files are read slowly ends the listing at
// its next file, as Cancel does: the window closes well within a second, with nothing moved.
TEST(Transfers, ACloseDuringADownloadsListingClosesTheWindowAtOnce)
{
    Desk desk(true); // each log's row reads its file
    desk.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk.window));
    QMap<QString, QByteArray> logs;
    for (int i = 1; i <= 100; ++i)
        logs.insert(QStringLiteral("TVLOG/TVLOG%1.CSV").arg(i, 3, 10, QLatin1Char('0')), "log");
    const QString root = analyser(QStringLiteral("QX-1"), logs);
    Models::Storage *device = desk.attach(root);
    ASSERT_TRUE(device);
    const QStringList before = filesOnDisk(root);
    // Each log is read as the listing makes its row: the listing takes seconds.
    SlowReads slow(device, 30);
    auto *bar = desk.window.findChild<QProgressBar *>();
    ASSERT_TRUE(bar);
    QElapsedTimer sinceTheClose;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        // The timer doubles as the flag: it is valid from the close on, so only the first progress
        // gives one.
        if (sinceTheClose.isValid() || value <= 0)
            return;
        sinceTheClose.start();
        // Refused at that moment, because the window must not go while the download still runs in
        // it. The close is made after the command has ended.
        EXPECT_FALSE(desk.window.close()) << "the window closed under the download";
    });
    BoxScript boxes({yes});
    desk.window.politeDownloadAllResults(device);
    ASSERT_TRUE(sinceTheClose.isValid()) << "no close was given during the listing";
    EXPECT_TRUE(QTest::qWaitFor([&desk] { return !desk.window.isVisible(); }, 20000)) << "the close was not made";
    // The wait above allows 20 s and the limit stands here, so a late close is reported with its
    // time and is told from one that was not made.
    EXPECT_LT(sinceTheClose.elapsed(), 1000);
    EXPECT_EQ(boxes.titles(), QStringList({"Download"}));
    EXPECT_EQ(desk.popupText(), QStringLiteral("Canceled"));
    EXPECT_EQ(filesOnDisk(root), before);
    EXPECT_EQ(filesOnDisk(desk.local()->rootPath()), QStringList());
}

// The storage's name contains a colon, so only the first colon of the link may separate the
// command from the name. A link without a name, with an unknown name or with another command asks
// nothing.
TEST(Transfers, PopupLinkAsksToDownloadFromTheNamedStorageOnly)
{
    Desk desk;
    desk.attach(analyser(QStringLiteral("QX:7"), {{"TVLOG/TVLOG001.CSV", "log"}}));
    const struct
    {
        const char *link;
        int boxes;
    } cases[] = {
        {"downloadResults:QX:7", 1}, {"downloadResults", 0}, {"downloadResults:QX-8", 0}, {"open:QX:7", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        // Answered No, so the file stays on the device and the cases can share one Desk.
        BoxScript boxes({no});
        desk.window.onPopupClicked(QLatin1String(c.link));
        EXPECT_EQ(boxes.count(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes.titles(), QStringList({"Download"}));
        }
    }
}

// The parts share one device and build on each other: the disk goes from 5 files to 3 and then to
// 1.
TEST(Transfers, RemoveDeletesFilesAndSectionsAndCountsWhatWent)
{
    Desk desk;
    const QString root = analyser(QStringLiteral("QX-1"), {{"TVLOG/TVLOG001.CSV", "a"},
                                                           {"TVLOG/TVLOG002.CSV", "b"},
                                                           {"RFSTAT/RFSTAT01.CSV", "c"},
                                                           {"RFSTAT/RFSTAT02.CSV", "d"},
                                                           {"TVPLAN/TVPLAN01.INI", "e"}});
    Models::Storage *device = desk.attach(root);
    Models::TreeModel *model = desk.devices();
    auto rowOf = [model](Models::TreeItem *item) { return model->indexOfItem(item); };
    Models::File *first = fileNamed(device, Models::ChannelLogType, QStringLiteral("TVLOG001.CSV"));
    Models::File *second = fileNamed(device, Models::ChannelLogType, QStringLiteral("TVLOG002.CSV"));
    {
        SCOPED_TRACE("declined: silent");
        // Unlike a copy, a move or a clear, a declined removal leaves the popup as it was and does
        // not say "Canceled".
        const QString before = desk.popupText();
        BoxScript boxes({no});
        desk.window.removeFiles({rowOf(first)}, model);
        EXPECT_EQ(boxes.titles(), QStringList({"Remove files"}));
        EXPECT_EQ(boxes.seen().first().text,
                  QStringLiteral("Do you really want to remove selected file(s)?"));
        EXPECT_EQ(desk.popupText(), before);
        EXPECT_EQ(filesOnDisk(root).size(), 5);
    }
    {
        SCOPED_TRACE("one of two fails");
        // The second file goes from the disk while its row stays in the model, so its removal
        // fails. It is not counted, and the removal of the first is not held up by it.
        QFile::remove(root + QStringLiteral("QX410MEM/TVLOG/TVLOG002.CSV"));
        BoxScript boxes({yes});
        desk.window.removeFiles({rowOf(first), rowOf(second)}, model);
        EXPECT_EQ(desk.popupText(), QStringLiteral("1 file(s) was successfully removed"));
        EXPECT_EQ(filesOnDisk(root).filter("TVLOG/").size(), 0);
    }
    {
        SCOPED_TRACE("a section row and a storage row");
        BoxScript boxes({yes});
        // The section stands for its two files, which make the count of 2. The row of the storage
        // adds nothing: the channel plan on the same device is still there.
        desk.window.removeFiles({rowOf(listed(device, Models::RfStatisticType)), rowOf(device)}, model);
        EXPECT_EQ(desk.popupText(), QStringLiteral("2 file(s) was successfully removed"));
        EXPECT_EQ(filesOnDisk(root), QStringList({"TVPLAN/TVPLAN01.INI=e"}));
    }
    {
        SCOPED_TRACE("nothing removed");
        BoxScript boxes({yes});
        // The section is empty by now. The text for nothing removed has no number, in contrast to
        // the "0 files was removed" of a clear.
        desk.window.removeFiles({rowOf(listed(device, Models::RfStatisticType))}, model);
        EXPECT_EQ(desk.popupText(), QStringLiteral("No files was removed"));
    }
}

// A clear names sections and takes all their files. Sections that were not selected keep theirs,
// and a refusal is reported as "Canceled".
TEST(Transfers, ClearEmptiesTheSelectedSectionsOnly)
{
    Desk desk;
    putLocal(desk, QStringLiteral("TVLOG/TVLOG001.CSV"), "a");
    putLocal(desk, QStringLiteral("TVLOG/TVLOG002.CSV"), "b");
    putLocal(desk, QStringLiteral("TVPLAN/TVPLAN01.INI"), "c");
    Models::TreeModel *model = desk.localModel();
    const QModelIndex logs = model->indexOfItem(listed(desk.local(), Models::ChannelLogType));
    const QModelIndex snapshots = model->indexOfItem(listed(desk.local(), Models::SnapshotType));
    {
        BoxScript boxes({no});
        desk.window.clearSections({logs}, model);
        EXPECT_EQ(boxes.titles(), QStringList({"Clear sections"}));
        EXPECT_EQ(boxes.seen().first().text,
                  QStringLiteral("Do you really want to clear selected section(s)?"));
        EXPECT_EQ(desk.popupText(), QStringLiteral("Canceled"));
        EXPECT_EQ(filesOnDisk(desk.local()->rootPath()).size(), 3);
    }
    {
        BoxScript boxes({yes});
        // The empty snapshot section is cleared along with the logs: it adds nothing to the count
        // of 2 and does not make the command fail.
        desk.window.clearSections({logs, snapshots}, model);
        EXPECT_EQ(desk.popupText(), QStringLiteral("2 files was removed"));
        EXPECT_EQ(filesOnDisk(desk.local()->rootPath()), QStringList({"TVPLAN/TVPLAN01.INI=c"}));
    }
    {
        BoxScript boxes({yes});
        desk.window.clearSections({snapshots}, model);
        EXPECT_EQ(desk.popupText(), QStringLiteral("0 files was removed"));
    }
}

// Walks the device pane down from the list of devices to a section and back up, and checks the
// remove button at each level. The add button stays disabled all the way, as nothing is selected
// in the local pane.
TEST(Transfers, PaneButtonsFollowTheLevelShownAndRemoveTheSelection)
{
    Desk desk;
    const QString root = analyser(QStringLiteral("QX-1"), {{"TVPLAN/TVPLAN01.INI", "p"}});
    desk.attach(root);
    desk.window.show();
    auto *add = desk.child<QToolButton>("butAddDevices");
    auto *remove = desk.child<QToolButton>("butRemoveDevices");
    Views::FileListView *pane = desk.devicePane();
    EXPECT_FALSE(remove->isEnabled());

    pane->onDoubleClicked(pane->model()->index(0, 0)); // into the storage, first row selected
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_FALSE(add->isEnabled());
    // The row of a section within its storage is the number of its type, so the type can be used
    // as the row.
    pane->onDoubleClicked(pane->model()->index(Models::ChannelPlanType, 0, pane->rootIndex()));
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_EQ(desk.child<QLineEdit>("devicesCwd")->text(), QStringLiteral("/QX-1/Channel plans/"));

    {
        BoxScript boxes({yes});
        // The file that is removed is the one the pane selected on entering the section; the test
        // selects nothing itself.
        remove->click();
        EXPECT_EQ(boxes.titles(), QStringList({"Remove files"}));
    }
    EXPECT_EQ(filesOnDisk(root), QStringList());

    // Two steps: from the section to the storage, and from there to the list of devices, where
    // there is nothing that can be removed.
    pane->goUp();
    pane->goUp();
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(add->isEnabled());
    // An invalid index is a click on the empty part of the view and must not enable the button.
    desk.window.on_deviceView_clicked(QModelIndex());
    EXPECT_FALSE(remove->isEnabled());
}

TEST(Transfers, ADroppedFileThatWentBeforeTheDropRunsIsNotTouched)
{
    // A drop runs on the next pass of the loop; a listing in between may have taken its file away.
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "the file went" : "the file is still there");
        Desk desk;
        const QString root = analyser(QStringLiteral("QX-1"), {{"TVLOG/TVLOG001.CSV", "log1"}});
        Models::Storage *device = desk.attach(root);
        ASSERT_NE(device, nullptr);
        Models::TreeItem *file = fileNamed(device, Models::ChannelLogType, QStringLiteral("TVLOG001.CSV"));
        ASSERT_NE(file, nullptr);
        // Set up before the signal, as the question comes later from the event loop and would find
        // no answer otherwise.
        BoxScript boxes({yes});
        // The handler does not run within this emit but is queued. The lines up to the next event
        // loop therefore fall between the drop and its execution.
        emit desk.devices()->copyItemsRequest({file}, desk.local());
        if (gone) {
            Models::Section *logs = device->section(Models::ChannelLogType);
            // Takes the row out of the model and with it the item that the queued drop refers to.
            // The file on the disk is not touched, as the last check of the loop shows.
            ASSERT_TRUE(logs->removeChildren(0, logs->childCount()));
        }
        if (gone) {
            // Nothing to wait for: a later queued call proves the drop's turn has passed.
            bool passed = false;
            // Queued to the same window after the drop's call. Calls queued to one object run in
            // the order in which they were posted, so once this one has run, the drop has had its
            // turn.
            QMetaObject::invokeMethod(&desk.window, [&passed] { passed = true; }, Qt::QueuedConnection);
            ASSERT_TRUE(QTest::qWaitFor([&passed] { return passed; }, 5000));
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_EQ(filesOnDisk(desk.local()->rootPath()), QStringList());
        } else {
            ASSERT_TRUE(QTest::qWaitFor(
                [&desk] { return desk.popupText() == QLatin1String("1 files was copied"); }, 5000))
                << desk.popupText().toStdString();
            EXPECT_EQ(boxes.titles(), QStringList({"Copy"}));
            EXPECT_EQ(filesOnDisk(desk.local()->rootPath()), QStringList({"TVLOG/TVLOG001.CSV=log1"}));
        }
        EXPECT_EQ(filesOnDisk(root), QStringList({"TVLOG/TVLOG001.CSV=log1"}));
    }
}
