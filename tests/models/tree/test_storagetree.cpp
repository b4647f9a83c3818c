/*
 * Checks the storage tree from the disk up: temporary folders are filled with files, Storage,
 * Section and File items are opened over them, and results are compared with signals, row counts
 * and what lies on the disk afterwards. A storage has to make its sections before a section can
 * list its files, so tests call fetchMore on the root and then on a section, or take a listed
 * section from a helper. Progress and row signals are watched at the root, where the items' own
 * signals arrive. Copies, moves and downloads run between two storages over separate folders.
 */
#include "tree/section.h"
#include "tree/storage.h"
#include "tree/transfer.h"
#include "tree/treemodel.h"
#include "listed_section.h"
#include "raw_names.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

using namespace Ostrel::Models;

namespace {

// A folder that holds the analyser's folder tree, filled by the tests.
struct StoreFolder
{
    // Ends with a slash, because paths are built by plain concatenation here and in the tests, and
    // the same text is handed to Storage as its root path.
    QString root;

    explicit StoreFolder(const QString &prefix = QStringLiteral("store"))
        : root(TestSupport::makeTempDir(prefix) + QLatin1Char('/'))
    {
    }

    // Makes the kind's folder on demand and writes the file anew. An existing name is truncated
    // and refilled, which the copy-over test uses to put old content back. The file is closed when
    // the function returns, so a storage opened next sees the full content. A failed ASSERT leaves
    // this helper but not the calling test.
    void addFile(const QString &kindFolder, const QString &name, const QByteArray &content = "x")
    {
        QDir().mkpath(root + QStringLiteral("QX410MEM/") + kindFolder);
        QFile f(root + QStringLiteral("QX410MEM/") + kindFolder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    bool exists(const QString &kindFolder, const QString &name) const
    {
        return QFile::exists(root + QStringLiteral("QX410MEM/") + kindFolder + QLatin1Char('/') + name);
    }
    // Counts plain files by what the disk holds, independent of any storage's items. A folder that
    // does not exist gives 0.
    int count(const QString &kindFolder) const
    {
        return QDir(root + QStringLiteral("QX410MEM/") + kindFolder).entryList(QDir::Files).size();
    }
};

// Collects the first argument of each recorded signal in the order of emission, so that a whole
// progress run can be compared with one expected list. It suits signals whose first argument
// converts to int, as the percentage of tikPercent does.
QList<int> ticksOf(const QSignalSpy &spy)
{
    QList<int> ticks;
    for (const QList<QVariant> &call : spy)
        ticks.append(call.at(0).toInt());
    return ticks;
}

} // namespace

TEST(Storage, LocalStoreLiesInDocumentsAndGetsTheFolderTree)
{
    // Nothing is set up beforehand: constructing the model is enough to settle the path and make
    // the folders checked below.
    LocalStorageModel model;
    auto *local = static_cast<Storage *>(model.root());
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                             QStringLiteral("/OSTREL/QX410 Syncronization Tool/");
    EXPECT_EQ(local->rootPath(), expected);
    EXPECT_TRUE(local->isConnected());
    // Eleven folders are expected although the model shows ten sections, so a folder in the tree
    // does not imply a row of its own.
    for (const char *folder : {"TVPLAN", "SATLNB", "SAT", "CALIBR", "TVLIM", "TS", "TVLOG", "SNAPSHOT",
                               "RFSTAT", "IPSTAT", "MPEGAN"})
        EXPECT_TRUE(QFileInfo(expected + QStringLiteral("QX410MEM/") + QLatin1String(folder)).isDir())
            << folder;
    EXPECT_EQ(local->displayName(), QStringLiteral("Local storage"));

    // Sections are made lazily. The model starts with no rows and offers them through
    // canFetchMore, which turns false again once they are in.
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(model.canFetchMore(QModelIndex()));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fetchMore(QModelIndex());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(inserted.count(), 1);
    // rowsInserted carries the parent, the first and the last row. Rows 0 to 9 in a single signal
    // mean that the ten sections are announced as one block.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 9);
    // The order here is the row order, and a section's row is also the value of its type: the
    // other tests pass constants such as SnapshotType straight to index() as a row. Moving a
    // section therefore changes both.
    const char *names[] = {
        "Channel plans", "Satellite tables", "Satellite LNB",  "Channel limits",    "Channel Logs",
        "Snapshots",     "RF statistic",     "IPTV statistic", "Transport streams", "MPEG analysis results"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(model.data(model.index(i, 0), Qt::DisplayRole).toString(), QLatin1String(names[i]));
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    EXPECT_EQ(model.itemPath(model.index(0, 0)), QStringLiteral("/Channel plans/"));
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::DisplayRole).isValid());
}

TEST(Section, ListingTicksAndAnnouncesExactlyTheNewRows)
{
    StoreFolder folder;
    for (int i = 1; i <= 6; ++i)
        folder.addFile(QStringLiteral("SNAPSHOT"),
                       QStringLiteral("SNAP%1.PNG").arg(i, 4, 10, QLatin1Char('0')));
    TreeModel model(new Storage(nullptr, folder.root, AnalyserStorage));
    // In Fatal mode the tester ends the run at the first broken rule of the item model contract,
    // so the fetches and reloads below are checked for consistent begin and end calls without
    // assertions of their own.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.fetchMore(QModelIndex());
    const QModelIndex snapshots = model.index(SnapshotType, 0);
    ASSERT_TRUE(model.canFetchMore(snapshots));

    auto *section = static_cast<Section *>(model.itemFromIndex(snapshots));
    // The spies sit on the root while the listing runs in a section, so these counts also cover
    // the way of the signals up the tree.
    QSignalSpy ticks(model.root(), &TreeItem::tikPercent);
    QSignalSpy started(model.root(), &TreeItem::operationStarted);
    QSignalSpy finished(model.root(), &TreeItem::operationComplited);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fetchMore(snapshots);
    // One tick per file. The values fit a running sum of 100 / 6 cut to whole numbers: 16.67 gives
    // 16, 33.33 gives 33, and so on, with the last sum falling just short of 100 and giving 99. A
    // whole-number step of 16 would end at 96 instead.
    EXPECT_EQ(ticksOf(ticks), (QList<int>{16, 33, 50, 66, 83, 99}));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    ASSERT_EQ(inserted.count(), 1);
    // Last minus first plus one is the size of the announced block: six files have to arrive in
    // one insertion, not in six.
    EXPECT_EQ(inserted.at(0).at(2).toInt() - inserted.at(0).at(1).toInt() + 1, 6);
    EXPECT_EQ(model.rowCount(snapshots), 6);
    EXPECT_EQ(section->file(0)->displayName(), QStringLiteral("SNAP0001.PNG"));

    // Two more files appear: a reload adds exactly those, and only they tick.
    folder.addFile(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0007.PNG"));
    folder.addFile(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0008.PNG"));
    ticks.clear();
    inserted.clear();
    static_cast<Storage *>(model.root())->reloadSections();
    EXPECT_EQ(ticks.count(), 2);
    ASSERT_EQ(inserted.count(), 1);
    // New items go behind the existing ones. Rows 0 to 5 keep their places and the two new files
    // take 6 and 7, so indexes a view holds for the old rows stay valid.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 6);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 7);
    EXPECT_EQ(model.rowCount(snapshots), 8);
}

TEST(Section, ACancelledListingKeepsWhatWasReadAndTheNextListingStartsAfresh)
{
    // The cancel comes while a file's tick processes events: in the first run of items the local
    // store makes under one drive operation, and in a later one.
    for (const auto &[files, cancelAt] : {std::pair<int, int>{6, 2}, {70, 40}}) {
        SCOPED_TRACE(files);
        StoreFolder folder;
        for (int i = 1; i <= files; ++i)
            folder.addFile(QStringLiteral("TVLOG"), QStringLiteral("TVLOG%1.CSV").arg(i, 3, 10, QLatin1Char('0')));
        TreeModel model(new Storage(nullptr, folder.root, AnalyserStorage));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        auto *storage = static_cast<Storage *>(model.root());
        model.fetchMore(QModelIndex());
        const QModelIndex logs = model.index(ChannelLogType, 0);
        int ticks = 0;
        // The listing processes events at its ticks, which is how a request made in this handler
        // can stop it. The counter goes on through the later reload and so passes cancelAt just
        // once, which keeps the handler from cancelling again. The init capture copies cancelAt,
        // as a structured binding cannot be captured by name in C++17.
        QObject::connect(storage, &TreeItem::tikPercent, storage, [&ticks, storage, cancelAt = cancelAt] {
            if (++ticks == cancelAt)
                storage->requestCancel();
        });
        QSignalSpy finished(storage, &TreeItem::operationComplited);
        model.fetchMore(logs);
        // The file whose tick brought the cancel is kept: stopping at tick 2 of 6 leaves 2 rows,
        // and stopping at tick 40 of 70 leaves 40. Files read up to then get their rows even
        // though the listing was cut short.
        EXPECT_EQ(model.rowCount(logs), cancelAt);
        EXPECT_EQ(ticks, cancelAt);
        // A cancelled listing still closes its operation, so whoever showed progress at the start
        // signal gets the matching end.
        EXPECT_EQ(finished.count(), 1);
        // A cancelled section counts as listed. A view will not start the listing again by itself,
        // so the rest comes in through an explicit reload.
        EXPECT_FALSE(model.canFetchMore(logs));

        // A later listing is not stopped by the old request and adds the rest.
        static_cast<Section *>(model.itemFromIndex(logs))->reloadChildren();
        EXPECT_EQ(model.rowCount(logs), files);
    }
}

TEST(Section, EmptySectionListsNothingAndAnnouncesNoRows)
{
    StoreFolder folder;
    TreeModel model(new Storage(nullptr, folder.root, AnalyserStorage));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.fetchMore(QModelIndex());
    auto *section = static_cast<Section *>(model.item(ChannelPlanType, 0));
    // The section knows that it is empty before it is listed, so a view need not offer to expand
    // it.
    EXPECT_FALSE(section->hasUnloadedChildren());
    EXPECT_EQ(section->countHint(), 0);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy ticks(section, &TreeItem::tikPercent);
    // Called directly, since a section with nothing to load has no unloaded children for the model
    // to fetch. The load must still mark the section as loaded, without an empty insertion or a
    // tick, where a share of 100 / 0 would have no meaning.
    section->loadChildren();
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(ticks.count(), 0);
    EXPECT_TRUE(section->isLoaded());
    // A new file is not yet part of the section, so the caller owns it, and the unique_ptr deletes
    // it here.
    std::unique_ptr<File> created(section->createNewFile());
    EXPECT_NE(created, nullptr);
    // Creating files is not offered for each kind: a section that does not support it answers
    // null, which callers have to check.
    EXPECT_EQ(static_cast<Section *>(model.item(RfStatisticType, 0))->createNewFile(), nullptr);
    // Besides the section numbers, -1 is accepted as well, while 10 lies one past the last of the
    // ten sections, 0 to 9.
    EXPECT_TRUE(section->isValidSection(-1));
    EXPECT_FALSE(section->isValidSection(10));
}

TEST(Section, MoveKeepsEverySourceWhoseCopyFailed)
{
    StoreFolder source(QStringLiteral("src"));
    StoreFolder target(QStringLiteral("dst"));
    for (int i = 1; i <= 3; ++i)
        source.addFile(QStringLiteral("RFSTAT"), QStringLiteral("SRC%1.CSV").arg(i));
    // The destination has room for one more RF page only.
    for (int i = 1; i <= 98; ++i)
        target.addFile(QStringLiteral("RFSTAT"),
                       QStringLiteral("RFSTAT%1.CSV").arg(i, 2, 10, QLatin1Char('0')));
    Storage from(nullptr, source.root, AnalyserStorage);
    Storage to(nullptr, target.root, AnalyserStorage);
    Section *section = TestSupport::listedSection(from, RfStatisticType);
    ASSERT_EQ(section->childCount(), 3);

    // The return value counts the files that really moved. With 98 places taken, the first copy
    // brings the target to 99 and the other two fail. A source is deleted only once its copy
    // exists, so 3 - 1 = 2 files and 2 items remain.
    EXPECT_EQ(section->moveTo(&to), 1);
    EXPECT_EQ(target.count(QStringLiteral("RFSTAT")), 99);
    EXPECT_EQ(source.count(QStringLiteral("RFSTAT")), 2);
    EXPECT_EQ(section->childCount(), 2);
}

TEST(File, CopyRunsOnThePoolWhileEventsAreProcessed)
{
    StoreFolder source(QStringLiteral("src"));
    StoreFolder target(QStringLiteral("dst"));
    source.addFile(QStringLiteral("TS"), QStringLiteral("TS01.TS"), QByteArray(96 * 1024 * 1024, 'G'));
    Storage from(nullptr, source.root, AnalyserStorage);
    Storage to(nullptr, target.root, AnalyserStorage);
    Section *section = TestSupport::listedSection(from, TransportStreamType);
    ASSERT_EQ(section->childCount(), 1);

    bool timerFired = false;
    // A zero timer fires only when events are processed, and nothing between here and the check
    // does so except copyTo. A copy that blocked the thread to its end would leave the flag false.
    QTimer::singleShot(0, [&timerFired]() { timerFired = true; });
    EXPECT_EQ(section->file(0)->copyTo(&to), 1);
    EXPECT_TRUE(timerFired);
    // Events running during the copy must not let copyTo return early: the full 100,663,296 bytes
    // have to be in place when it comes back.
    EXPECT_EQ(QFileInfo(target.root + QStringLiteral("QX410MEM/TS/TS01.TS")).size(), 96 * 1024 * 1024);
    EXPECT_EQ(section->file(0)->copyTo(section), 0); // only a storage receives a copy
}

TEST(File, CopyOverGivesAnExistingFileTheSourcesContentsUnderItsOwnNameAndId)
{
    StoreFolder source(QStringLiteral("src"));
    StoreFolder target(QStringLiteral("dst"));
    source.addFile(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG"), "new picture");
    target.addFile(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0002.PNG"), "old picture");
    Storage from(nullptr, source.root, AnalyserStorage);
    Storage to(nullptr, target.root, AnalyserStorage);
    File *copied = TestSupport::listedSection(from, SnapshotType)->file(0);
    File *existing = TestSupport::listedSection(to, SnapshotType)->file(0);
    ASSERT_TRUE(copied && existing);
    // Remembered before the copy. The id has to stay the same through a successful copy and
    // through the refused ones, since other code may hold the file by it.
    const quint32 id = existing->fileIdx();
    // A file that cannot be opened reads as empty, which never equals the non-empty texts expected
    // below, so a missing file fails the comparison.
    auto contentOf = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    EXPECT_TRUE(existing->copyOver(copied));
    EXPECT_EQ(existing->fileIdx(), id);
    EXPECT_EQ(existing->displayName(), QStringLiteral("SNAP0002.PNG"));
    // Still one file: the copy neither brought the source's name along nor left a second file
    // beside the target.
    EXPECT_EQ(target.count(QStringLiteral("SNAPSHOT")), 1);
    EXPECT_EQ(contentOf(existing->fullPath()), QByteArray("new picture"));
    EXPECT_EQ(contentOf(copied->fullPath()), QByteArray("new picture"));

    // A failed copy leaves the existing file as it was.
    target.addFile(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0002.PNG"), "old picture");
    // The old text was just written back, so a refused call that touched the target before
    // noticing its bad source would show in the final content check.
    EXPECT_FALSE(existing->copyOver(existing)); // one file cannot be copied over itself
    EXPECT_FALSE(existing->copyOver(nullptr));
    // Deleted behind the model's back, so the source item lives on without a file. copyOver has to
    // find that out while the target is still whole.
    ASSERT_TRUE(QFile::remove(copied->fullPath()));
    EXPECT_FALSE(existing->copyOver(copied)); // the source went from its drive
    EXPECT_EQ(existing->fileIdx(), id);
    EXPECT_EQ(contentOf(existing->fullPath()), QByteArray("old picture"));
}

// Names that another program made in a spelling that is not UTF-8 are listed, copied, moved and
// removed under their own bytes, and the path of each item is the one the disk holds.
TEST(File, ANameThatIsNotUtf8KeepsItsBytesThroughListingCopyMoveAndRemoval)
{
    StoreFolder source(QStringLiteral("src"));
    StoreFolder target(QStringLiteral("dst"));
    // The folders are made by hand because addFile takes QString names, and such a name cannot
    // carry bytes that are not valid text.
    QDir().mkpath(source.root + QStringLiteral("QX410MEM/TVLOG"));
    QDir().mkpath(target.root + QStringLiteral("QX410MEM/TVLOG"));
    // Paths are kept as bytes from here on. A detour through QString could replace the invalid
    // bytes, and the comparison would then accept a damaged name.
    const QByteArray from = QFile::encodeName(source.root) + "QX410MEM/TVLOG/";
    const QByteArray to = QFile::encodeName(target.root) + "QX410MEM/TVLOG/";
    const QList<QByteArray> names = TestSupport::channelLogNamesInManySpellings();
    // Each content spells out its own file name in hex, so a copy that landed under another file's
    // name is caught by its content.
    for (const QByteArray &name : names)
        ASSERT_TRUE(TestSupport::writeRawFile(from + name, "log " + name.toHex())) << name.toHex().constData();
    Storage sourceStore(nullptr, source.root, AnalyserStorage);
    Storage targetStore(nullptr, target.root, AnalyserStorage);
    Section *logs = TestSupport::listedSection(sourceStore, ChannelLogType);
    ASSERT_EQ(logs->childCount(), names.size());

    // Compared as sets, since the order in which such names are listed does not matter here.
    QSet<QByteArray> listed;
    for (int i = 0; i < logs->childCount(); ++i)
        listed.insert(logs->file(i)->diskPath());
    QSet<QByteArray> expected;
    for (const QByteArray &name : names)
        expected.insert(from + name);
    EXPECT_EQ(listed, expected);

    for (const QByteArray &name : names) {
        SCOPED_TRACE(name.toHex().toStdString());
        File *file = nullptr;
        // The item is looked up by its disk path on each pass, because the move at the end of a
        // pass takes an item out and shifts the rows behind it.
        for (int i = 0; i < logs->childCount() && !file; ++i)
            if (logs->file(i)->diskPath() == from + name)
                file = logs->file(i);
        ASSERT_TRUE(file);
        // A copy and its removal there.
        ASSERT_EQ(file->copyTo(&targetStore), 1);
        EXPECT_EQ(TestSupport::rawFileContent(to + name), "log " + name.toHex());
        Section *copies = TestSupport::listedSection(targetStore, ChannelLogType);
        // The target section stays listed from one pass to the next, so it is read again to be
        // sure that it has an item for the copy just made.
        copies->reloadChildren();
        File *copy = nullptr;
        for (int i = 0; i < copies->childCount() && !copy; ++i)
            if (copies->file(i)->diskPath() == to + name)
                copy = copies->file(i);
        ASSERT_TRUE(copy);
        // Removing the copy frees the name in the target. The move that follows then meets no
        // namesake and must arrive under exactly the same bytes.
        EXPECT_TRUE(copy->remove());
        EXPECT_FALSE(TestSupport::rawFileExists(to + name));
        // A move.
        ASSERT_EQ(file->moveTo(&targetStore), 1);
        EXPECT_EQ(TestSupport::rawFileContent(to + name), "log " + name.toHex());
        EXPECT_FALSE(TestSupport::rawFileExists(from + name));
    }
    // After the last pass the whole set has changed sides: nothing is left in the source, and the
    // target holds each original name, with no renamed extras.
    EXPECT_EQ(TestSupport::rawNamesIn(from), QSet<QByteArray>());
    EXPECT_EQ(TestSupport::rawNamesIn(to), QSet<QByteArray>(names.begin(), names.end()));
    EXPECT_TRUE(TestSupport::removeRawTree(to));
}

TEST(Section, CopyMakesEachFileInTurnWhileEventsAreProcessed)
{
    StoreFolder source(QStringLiteral("src"));
    StoreFolder target(QStringLiteral("dst"));
    for (int i = 1; i <= 4; ++i)
        source.addFile(QStringLiteral("RFSTAT"), QStringLiteral("SRC%1.CSV").arg(i), QByteArray::number(i));
    // The destination has room for two more RF pages only.
    for (int i = 1; i <= 97; ++i)
        target.addFile(QStringLiteral("RFSTAT"), QStringLiteral("RFSTAT%1.CSV").arg(i, 2, 10, QLatin1Char('0')));
    Storage from(nullptr, source.root, AnalyserStorage);
    Storage to(nullptr, target.root, AnalyserStorage);
    Section *section = TestSupport::listedSection(from, RfStatisticType);
    ASSERT_EQ(section->childCount(), 4);

    QSignalSpy started(section, &TreeItem::operationStarted);
    QSignalSpy completed(section, &TreeItem::operationComplited);
    bool timerFired = false;
    QTimer::singleShot(0, [&timerFired]() { timerFired = true; });
    // 97 places are taken, so two of the four files fit and the returned count is 2. The files
    // that found no room do not undo those that did.
    EXPECT_EQ(section->copyTo(&to), 2);
    EXPECT_TRUE(timerFired);
    // The section's copy is one operation for the watcher, however many files it goes through, and
    // it ends properly although some copies failed.
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(section->childCount(), 4);

    // The copies that found room are those of the section's first two files.
    auto contentOf = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };
    const QString targetFolder = target.root + QStringLiteral("QX410MEM/RFSTAT/");
    QStringList made;
    // The filler files hold the default "x" and the sources hold "1" to "4", so what remains after
    // this filter is the content of the new copies, whatever names they were given.
    for (const QString &name : QDir(targetFolder).entryList(QDir::Files))
        if (contentOf(targetFolder + name) != QStringLiteral("x"))
            made.append(contentOf(targetFolder + name));
    QStringList firstTwo;
    // Read through the section's items, as the first two rows need not be the files numbered 1 and
    // 2. Both lists are sorted below because the folder is read in name order, not in copy order.
    for (int i = 0; i < 2; ++i)
        firstTwo.append(contentOf(section->file(i)->fullPath()));
    made.sort();
    firstTwo.sort();
    EXPECT_EQ(made, firstTwo);
    EXPECT_EQ(section->copyTo(section), 0); // only a storage receives a copy
}

// A download lists the sections nobody listed yet, and the target's sections it asks about, as
// parts of its one operation: one start, one end, a bar that only rises and ends where the
// listings' sum of 100 / count ends.
TEST(Storage, ADownloadIsOneOperationWhoseBarRisesToTheListingsSum)
{
    struct Case
    {
        // Files in each of the three result sections filled below. Two make six results, and their
        // ticks end at 99 as in the six-file listing above. One makes three results, whose shares
        // add up to 100.
        int perSection;
        int lastTick;
    };
    for (const Case &c : {Case{2, 99}, Case{1, 100}}) {
        SCOPED_TRACE(c.perSection);
        StoreFolder device(QStringLiteral("dev"));
        StoreFolder local(QStringLiteral("local"));
        for (int i = 1; i <= c.perSection; ++i) {
            device.addFile(QStringLiteral("TVLOG"), QStringLiteral("TVLOG%1.CSV").arg(i, 3, 10, QLatin1Char('0')));
            device.addFile(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP%1.PNG").arg(i, 4, 10, QLatin1Char('0')));
            device.addFile(QStringLiteral("MPEGAN"), QStringLiteral("MPEGAN%1.BIN").arg(i, 2, 10, QLatin1Char('0')));
        }
        // Shares its kind but not its name with the device's files. The target's logs must be
        // listed to find that out, yet no question may follow from it.
        local.addFile(QStringLiteral("TVLOG"), QStringLiteral("TVLOG901.CSV"));
        Storage from(nullptr, device.root, AnalyserStorage);
        Storage to(nullptr, local.root, AnalyserStorage);
        QSignalSpy ticks(&from, &TreeItem::tikPercent);
        QSignalSpy started(&from, &TreeItem::operationStarted);
        QSignalSpy finished(&from, &TreeItem::operationComplited);
        QSignalSpy targetStarted(&to, &TreeItem::operationStarted);
        Storage::DownloadCalls calls;
        int asked = 0;
        // Answers true whenever it is asked, so a needless question would not stop the move and
        // shows up in the counter alone.
        calls.sameName = [&asked](File *, const QList<TreeItem *> &, File **) { return ++asked > 0; };
        EXPECT_EQ(from.downloadResults(&to, calls), 3 * c.perSection);
        EXPECT_EQ(started.count(), 1);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(targetStarted.count(), 0) << "a listing of the target began an operation of its own";
        const QList<int> values = ticksOf(ticks);
        ASSERT_FALSE(values.isEmpty());
        // Equal neighbours are allowed, a step back is not. A listing that started its own bar
        // from zero inside the download would fail here.
        for (int i = 1; i < values.size(); ++i)
            EXPECT_GE(values.at(i), values.at(i - 1)) << "at " << i;
        EXPECT_EQ(values.last(), c.lastTick);
        EXPECT_EQ(asked, 0);
        ASSERT_NE(to.section(ChannelLogType), nullptr);
        EXPECT_FALSE(to.section(ChannelLogType)->hasUnloadedChildren()); // listed for the questions
        EXPECT_EQ(local.count(QStringLiteral("TVLOG")), 1 + c.perSection);
    }
}

// A cancel while a download lists ends it there: nothing moves, and the sections it did not reach
// stay unlisted.
TEST(Storage, ACancelDuringADownloadsListingsMovesNothing)
{
    StoreFolder device(QStringLiteral("dev"));
    StoreFolder local(QStringLiteral("local"));
    for (int i = 1; i <= 3; ++i)
        device.addFile(QStringLiteral("TVLOG"), QStringLiteral("TVLOG%1.CSV").arg(i, 3, 10, QLatin1Char('0')));
    device.addFile(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG"));
    Storage from(nullptr, device.root, AnalyserStorage);
    Storage to(nullptr, local.root, AnalyserStorage);
    // The first tick already asks for the cancel. It comes from the channel logs, which stand at
    // row 4 before the snapshots at row 5, so the snapshots are not reached.
    QObject::connect(&from, &TreeItem::tikPercent, &from, [&from](int) { from.requestCancel(); });
    QSignalSpy finished(&from, &TreeItem::operationComplited);
    // The result counts moved files, and listing comes before moving, so a cancel at this point
    // gives 0 and leaves both disks as they were.
    EXPECT_EQ(from.downloadResults(&to), 0);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(device.count(QStringLiteral("TVLOG")), 3);
    EXPECT_EQ(device.count(QStringLiteral("SNAPSHOT")), 1);
    EXPECT_EQ(local.count(QStringLiteral("TVLOG")), 0);
    EXPECT_TRUE(from.section(SnapshotType)->hasUnloadedChildren());
}

// The same-name answers decide before anything moves: over a namesake, or not at all (the
// source stays).
TEST(Storage, ADownloadMovesAsTheSameNameAnswersSay)
{
    StoreFolder device(QStringLiteral("dev"));
    StoreFolder local(QStringLiteral("local"));
    device.addFile(QStringLiteral("MPEGAN"), QStringLiteral("MPEGAN01.BIN"), "new 1");
    device.addFile(QStringLiteral("MPEGAN"), QStringLiteral("MPEGAN02.BIN"), "new 2");
    local.addFile(QStringLiteral("MPEGAN"), QStringLiteral("MPEGAN01.BIN"), "old 1");
    local.addFile(QStringLiteral("MPEGAN"), QStringLiteral("MPEGAN02.BIN"), "old 2");
    Storage from(nullptr, device.root, AnalyserStorage);
    Storage to(nullptr, local.root, AnalyserStorage);
    Storage::DownloadCalls calls;
    QStringList asked;
    // The contract of the answer: false leaves the source where it is, and true with *over set
    // puts it onto that namesake. Here MPEGAN01.BIN replaces its namesake and MPEGAN02.BIN is
    // turned down.
    calls.sameName = [&asked](File *file, const QList<TreeItem *> &namesakes, File **over) {
        asked.append(file->displayName());
        if (!file->fullPath().endsWith(QLatin1String("MPEGAN01.BIN")))
            return false;
        *over = static_cast<File *>(namesakes.first());
        return true;
    };
    bool copying = false;
    // Each call overwrites the flag, so the last one has to carry a transfer and has to come after
    // both questions.
    calls.copying = [&copying, &asked](Transfer *transfer) { copying = transfer && asked.size() == 2; };
    EXPECT_EQ(from.downloadResults(&to, calls), 1);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(copying) << "the copies began before every question was answered";
    // The fallback text differs from an empty content, so a missing file and an emptied one can be
    // told apart when a check fails.
    const auto content = [](const StoreFolder &folder, const char *name) {
        QFile f(folder.root + QStringLiteral("QX410MEM/MPEGAN/") + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    EXPECT_EQ(content(local, "MPEGAN01.BIN"), QByteArray("new 1"));
    EXPECT_EQ(content(local, "MPEGAN02.BIN"), QByteArray("old 2"));
    // The replaced file keeps its place: two files before and two after, with no third one under a
    // new name.
    EXPECT_EQ(local.count(QStringLiteral("MPEGAN")), 2);
    EXPECT_EQ(content(device, "MPEGAN02.BIN"), QByteArray("new 2"));
    EXPECT_FALSE(device.exists(QStringLiteral("MPEGAN"), QStringLiteral("MPEGAN01.BIN")));
}

TEST(Storage, DownloadMovesEveryResultAndKeepsTheSettings)
{
    StoreFolder device(QStringLiteral("dev"));
    StoreFolder local(QStringLiteral("local"));
    device.addFile(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN01.INI"));
    device.addFile(QStringLiteral("TVLOG"), QStringLiteral("TVLOG001.CSV"));
    device.addFile(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG"));
    device.addFile(QStringLiteral("MPEGAN"), QStringLiteral("MPEGAN01.BIN"));
    Storage from(nullptr, device.root, AnalyserStorage);
    Storage to(nullptr, local.root, AnalyserStorage);
    // The counts are there before any section has been listed. The log, the snapshot and the
    // analysis are the three results, and the channel plan is the one settings file.
    EXPECT_EQ(from.resultFileCount(), 3);
    EXPECT_EQ(from.settingsFileCount(), 1);

    QSignalSpy ticks(&from, &TreeItem::tikPercent);
    QSignalSpy started(&from, &TreeItem::operationStarted);
    EXPECT_EQ(from.downloadResults(&to), 3);
    // Three results give shares of 100 / 3, whose sum reaches 100, unlike the six-file case that
    // stops at 99.
    EXPECT_EQ(ticksOf(ticks).last(), 100);
    EXPECT_EQ(started.last().at(0).toString(), QStringLiteral("Downloading results:"));
    EXPECT_TRUE(local.exists(QStringLiteral("TVLOG"), QStringLiteral("TVLOG001.CSV")));
    EXPECT_TRUE(local.exists(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG")));
    EXPECT_TRUE(local.exists(QStringLiteral("MPEGAN"), QStringLiteral("MPEGAN01.BIN")));
    EXPECT_FALSE(device.exists(QStringLiteral("TVLOG"), QStringLiteral("TVLOG001.CSV")));
    EXPECT_TRUE(device.exists(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN01.INI")));
    EXPECT_EQ(from.resultFileCount(), 0);

    // Copying a whole storage copies its settings and moves its results.
    device.addFile(QStringLiteral("RFSTAT"), QStringLiteral("RFSTAT01.CSV"));
    // The new file was written past the storage, and its sections were already listed by the
    // download, so without this reload there would be no item for it to copy.
    from.reloadSections();
    // One settings file copied and one result moved add up to 2. The two checks below tell them
    // apart: the plan is still on the device, the RF file is not.
    EXPECT_EQ(from.copyTo(&to), 2);
    EXPECT_TRUE(device.exists(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN01.INI")));
    EXPECT_FALSE(device.exists(QStringLiteral("RFSTAT"), QStringLiteral("RFSTAT01.CSV")));
    EXPECT_TRUE(local.exists(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN01.INI")));
}

TEST(Storage, ConflictsAndClearWorkOnSameNameFiles)
{
    StoreFolder device(QStringLiteral("dev"));
    StoreFolder local(QStringLiteral("local"));
    device.addFile(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG"));
    local.addFile(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG"));
    local.addFile(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0002.PNG"));
    Storage from(nullptr, device.root, AnalyserStorage);
    Storage to(nullptr, local.root, AnalyserStorage);
    File *snapshot = TestSupport::listedSection(from, SnapshotType)->file(0);
    // The test has not listed the target, so conflicts has to bring in its items before it can
    // compare names. The item it returns belongs to the target and is the one to copy over.
    const QList<TreeItem *> same = to.conflicts(snapshot);
    ASSERT_EQ(same.size(), 1);
    EXPECT_EQ(same.first()->displayName(), QStringLiteral("SNAP0001.PNG"));
    // Only a file can have a namesake. A section passed in gives an empty list.
    EXPECT_TRUE(to.conflicts(from.section(0)).isEmpty());

    Section *localShots = to.section(SnapshotType);
    // clear deletes the files on the disk along with their items and returns how many went, so
    // disk, rows and result have to agree.
    EXPECT_EQ(localShots->clear(), 2);
    EXPECT_EQ(local.count(QStringLiteral("SNAPSHOT")), 0);
    EXPECT_EQ(localShots->childCount(), 0);
}

TEST(Storage, RemovableDriveHasNoSectionsUntilProbed)
{
    StoreFolder drive(QStringLiteral("stick"));
    Storage stick(nullptr, drive.root, RemovableStorage);
    EXPECT_FALSE(stick.isConnected());
    EXPECT_FALSE(stick.hasUnloadedChildren());
    // The hint is ten, one for each section a storage can have, although this one offers none yet.
    // It must not be taken as a sign that there is something to load.
    EXPECT_EQ(stick.countHint(), 10);
    EXPECT_EQ(stick.resultFileCount(), 0);
    // Opening a removable drive writes nothing to it. The folder tree must not appear just because
    // a stick was plugged in.
    EXPECT_FALSE(QFileInfo(drive.root + QStringLiteral("QX410MEM")).exists());

    Storage analyser(nullptr, drive.root, AnalyserFolderStorage);
    // The answer tells of a change, not of the state: this storage is already an analyser folder
    // and gives false, while the stick turns from removable into one and gives true. The second
    // storage is opened on the same folder before the stick is probed, and that order has to stay.
    EXPECT_FALSE(analyser.probe());
    EXPECT_TRUE(stick.probe());
    EXPECT_EQ(stick.kind(), AnalyserFolderStorage);
    EXPECT_TRUE(stick.isConnected());
    EXPECT_TRUE(stick.hasUnloadedChildren());
}

TEST(Storage, AttachClearsTheTemporariesOfCutShortWrites)
{
    StoreFolder drive(QStringLiteral("pulled"));
    drive.addFile(QStringLiteral("TS"), QStringLiteral("~FM00007.TMP"), "half a stream");
    drive.addFile(QStringLiteral("TS"), QStringLiteral("TS01.TS"));
    drive.addFile(QStringLiteral("TVLOG"), QStringLiteral("~FM00008.TMP"));
    // The constructor alone does the clearing, as no other call comes before the checks.
    // Temporaries are looked for in more than one kind's folder, and a finished file beside them
    // is left alone.
    Storage analyser(nullptr, drive.root, AnalyserFolderStorage);
    ASSERT_TRUE(analyser.isConnected());
    EXPECT_FALSE(drive.exists(QStringLiteral("TS"), QStringLiteral("~FM00007.TMP")));
    EXPECT_FALSE(drive.exists(QStringLiteral("TVLOG"), QStringLiteral("~FM00008.TMP")));
    EXPECT_TRUE(drive.exists(QStringLiteral("TS"), QStringLiteral("TS01.TS")));
    // One result, TS01.TS. A temporary that stayed would otherwise risk being counted as a stream
    // or a log.
    EXPECT_EQ(analyser.resultFileCount(), 1);
}

TEST(Storage, IdentityFileFillsTheDeviceTableAsPlainText)
{
    StoreFolder device(QStringLiteral("dev"));
    QFile id(device.root + QStringLiteral("______ID.INI"));
    ASSERT_TRUE(id.open(QIODevice::WriteOnly));
    // The C++ escapes leave a backslash and a t inside the quotes of the file. Reading the value
    // turns them into a tab, and the table then drops it as a control character, which is why "AB"
    // is expected below.
    id.write("[hardware]\nhw=2.1\nmac=00:11:22\n[localization]\nsn=\"A\\tB\"\n");
    id.close();
    Storage storage(nullptr, device.root, AnalyserStorage);
    storage.loadDeviceInfo();
    QStandardItemModel *info = storage.deviceInfo();
    // The table has a fixed set of seven rows, although the file gives just three values. Rows
    // without a value stay in place, so row numbers can be relied on.
    ASSERT_EQ(info->rowCount(), 7);
    EXPECT_EQ(info->item(0, 0)->text(), QStringLiteral("localization/sn"));
    EXPECT_EQ(info->item(0, 1)->text(), QStringLiteral("AB"));
    EXPECT_EQ(info->item(1, 1)->text(), QStringLiteral("2.1"));
    // A value the file lacks is an invalid variant, not an empty string, so a view shows nothing
    // for it.
    EXPECT_FALSE(info->item(2, 1)->data(Qt::EditRole).isValid());
    EXPECT_EQ(info->item(6, 1)->text(), QStringLiteral("00:11:22"));
    EXPECT_EQ(storage.deviceRootPath(), device.root);
    // Line breaks and control characters go, the rest stays. The literal is split because a hex
    // escape takes in as many hex digits as follow: written in one piece, \x011 would be the
    // single character 0x11 and the digit 1 would be lost.
    EXPECT_EQ(plainDeviceText(QStringLiteral("S\nN\x01"
                                             "1")),
              QStringLiteral("SN1"));
}

TEST(File, NewFilesHaveKeysOfTheirOwnAndAFailedFirstSaveLeavesNoItem)
{
    StoreFolder folder;
    Storage storage(nullptr, folder.root, AnalyserStorage);
    Section *plans = TestSupport::listedSection(storage, ChannelPlanType);
    File *a = plans->createNewFile();
    File *b = plans->createNewFile();
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->isNew());
    // An unsaved file has id 0, so two of them cannot be told apart by id. That is why their uuids
    // must differ even when the same value is passed in.
    EXPECT_EQ(a->fileIdx(), 0u);
    EXPECT_EQ(a->title(), QStringLiteral("NewFile"));
    EXPECT_NE(a->uuid(QUuid()), b->uuid(QUuid()));
    // A new file joins the section's children only with its first successful save, so a failed
    // commit has no row to take back.
    EXPECT_FALSE(plans->containsChild(a));
    // Every TVPLAN name is taken, so the first save finds no free name.
    for (int i = 1; i <= 99; ++i)
        folder.addFile(QStringLiteral("TVPLAN"),
                       QStringLiteral("TVPLAN%1.INI").arg(i, 2, 10, QLatin1Char('0')));
    EXPECT_FALSE(a->commit());
    EXPECT_FALSE(plans->containsChild(a));
    // The section never took these items over, so they still belong to the test and are deleted
    // here.
    delete a;
    delete b;
}

TEST(TreeModel, DragsCarryOneKindAndDropsLandOnTheStorage)
{
    StoreFolder folder;
    folder.addFile(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN01.INI"));
    folder.addFile(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN02.INI"));
    LocalStorageModel local;
    TreeModel device(new Storage(nullptr, folder.root, AnalyserStorage));
    device.fetchMore(QModelIndex());
    const QModelIndex plans = device.index(0, 0);
    device.fetchMore(plans);
    const QModelIndex file = device.index(0, 0, plans);
    // 37 is 1 + 4 + 32: selectable, drag enabled and enabled. Drop (8) and edit (2) are missing,
    // so a file can be dragged away but not dropped upon or renamed in place.
    EXPECT_EQ(device.flags(file), Qt::ItemFlags(37));
    EXPECT_EQ(device.flags(QModelIndex()), Qt::NoItemFlags);
    // The invalid index stands for the empty area of the view. The local store accepts drops
    // there, while the device model gives no flags at all.
    EXPECT_EQ(local.flags(QModelIndex()), Qt::ItemIsDropEnabled);

    // A section is dragged together with two of its own files. The list keeps the section alone,
    // so its files are not sent twice and the receiver deals with one kind.
    std::unique_ptr<QMimeData> drag(device.mimeData({plans, file, device.index(1, 0, plans)}));
    auto *list = qobject_cast<MimeItemList *>(drag.get());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->kind(), int(SectionItem));
    EXPECT_TRUE(drag->hasFormat(QStringLiteral("application/TreeModel.Item")));

    // The sections must be fetched first, or index(3, 0) below would be invalid and the drop would
    // not test landing on a section.
    local.fetchMore(QModelIndex());
    QSignalSpy copies(&local, &TreeModel::copyItemsRequest);
    QSignalSpy unsupported(&local, &TreeModel::unsupportedAction);
    EXPECT_TRUE(local.dropMimeData(drag.get(), Qt::CopyAction, -1, -1, local.index(3, 0)));
    ASSERT_EQ(copies.count(), 1);
    // Dropped on a section, yet the request names the storage: the target is the root, and a
    // file's own kind, not the row under the cursor, has to decide where it goes.
    EXPECT_EQ(copies.at(0).at(1).value<TreeItem *>(), local.root());
    QMimeData foreign;
    EXPECT_FALSE(local.dropMimeData(&foreign, Qt::CopyAction, -1, -1, QModelIndex()));
    EXPECT_FALSE(local.dropMimeData(drag.get(), Qt::LinkAction, -1, -1, QModelIndex()));
    // Foreign data and an action other than the supported one are each refused with one signal.
    // The accepted drop above added none.
    EXPECT_EQ(unsupported.count(), 2);

    MimeItemList empty;
    EXPECT_EQ(empty.kind(), 0);
    EXPECT_EQ(empty.takeLast(), nullptr);
}

TEST(TreeModel, RemovedFilesLeaveTheirRowsAnnounced)
{
    StoreFolder folder;
    folder.addFile(QStringLiteral("TVLIM"), QStringLiteral("TVLIM01.INI"));
    folder.addFile(QStringLiteral("TVLIM"), QStringLiteral("TVLIM02.INI"));
    TreeModel model(new Storage(nullptr, folder.root, AnalyserStorage));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.fetchMore(QModelIndex());
    const QModelIndex limits = model.index(LimitPlanType, 0);
    model.fetchMore(limits);
    ASSERT_EQ(model.rowCount(limits), 2);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // The pointer outlives the row, since removal takes the item out of the section without
    // deleting it. The checks after the removal depend on that.
    auto *file = static_cast<File *>(model.item(1, 0, limits));
    EXPECT_TRUE(file->remove());
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(limits), 1);
    EXPECT_EQ(file->parentItem(), model.item(LimitPlanType, 0)); // unlinked, not destroyed
    EXPECT_FALSE(file->remove());                                // the file is gone from the drive
}

TEST(RemoveInvisibleProxy, HidesRowsWhoseFirstCellHasNoFlags)
{
    QStandardItemModel source(3, 2);
    source.setItem(1, 0, new QStandardItem());
    // Column 1 of the same row keeps its default flags, so the first cell alone decides. Cells
    // without an item report default flags too, which leaves rows 0 and 2 visible: 3 - 1 = 2.
    source.item(1, 0)->setFlags(Qt::NoItemFlags);
    source.setItem(1, 1, new QStandardItem());
    RemoveInvisibleProxy proxy;
    proxy.setSourceModel(&source);
    EXPECT_EQ(proxy.rowCount(), 2);
}
