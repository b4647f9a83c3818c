// A section's listing: the names its items take, and the signals of its items on their way up.
#include "devicetext.h"
#include "tree/section.h"
#include "tree/storage.h"
#include "tree/treemodel.h"
#include "test_support.h"

#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/kinds.h"
#include "store/localdrive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <atomic>

using namespace Ostrel::Models;

namespace {

QString snapshotFolder(const QString &root)
{
    return root + QStringLiteral("QX410MEM/SNAPSHOT/");
}

QString storeWith(const QStringList &snapshots)
{
    const QString root = TestSupport::makeTempDir(QStringLiteral("listing")) + QLatin1Char('/');
    QDir().mkpath(snapshotFolder(root));
    for (const QString &name : snapshots) {
        QFile f(snapshotFolder(root) + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write("png");
    }
    return root;
}

// The name a file item of the id had before it was listed with names: the lookup's, cut to 20
// bytes, read as its volume holds it.
QString lookedUpName(tFmDrive *drive, quint32 id)
{
    char buffer[21] = {0};
    if (FmFileName(drive, id, buffer, sizeof buffer) != FM_OK)
        return QString();
    return Ostrel::Models::fromVolumeFileName(buffer, int(sizeof buffer) - 1);
}

Section *listedSnapshots(Storage &storage)
{
    storage.loadChildren();
    Section *section = storage.section(SnapshotType);
    section->loadChildren();
    return section;
}

// A drive whose folder reads fail after a number of entries of each search, as a volume's
// directory read that meets an I/O error part way.
std::atomic<int> g_entriesBeforeFailure{-1}; // -1: reads never fail
std::atomic<int> g_entriesGiven{0};

int countedFirst(tFmDrive *drive, const char *pattern, tFmDirEntry *entry)
{
    g_entriesGiven = 1;
    return LocalDriveFindFirstNames(drive, pattern, entry);
}

int failingNext(tFmDrive *drive, tFmDirEntry *entry)
{
    const int limit = g_entriesBeforeFailure.load();
    if (limit >= 0 && g_entriesGiven.load() >= limit) {
        drive->error = FM_DRV_READ_FAILED;
        return FM_DRV_READ_FAILED;
    }
    ++g_entriesGiven;
    return LocalDriveFindNext(drive, entry);
}

struct FolderReadsFail
{
    explicit FolderReadsFail(Storage &storage, int after)
    {
        g_entriesBeforeFailure = after;
        storage.drive()->findFirst = countedFirst;
        storage.drive()->findFirstNames = countedFirst;
        storage.drive()->findNext = failingNext;
    }
    ~FolderReadsFail() { g_entriesBeforeFailure = -1; }
};

} // namespace

// A folder read that fails part way: the section shows the files read before the failure and says
// that it could not be read whole, and a listing that reads it whole again clears that.
TEST(SectionListing, AFolderReadThatFailsPartWayShowsWhatWasReadAndSaysItIsNotWhole)
{
    QStringList names;
    for (int i = 1; i <= 25; ++i)
        names << QStringLiteral("SNAP%1.PNG").arg(i, 4, 10, QLatin1Char('0'));
    const QString root = storeWith(names);
    Storage storage(nullptr, root, AnalyserStorage);
    FolderReadsFail failing(storage, 7);
    storage.loadChildren();
    Section *section = storage.section(SnapshotType);
    QSignalSpy changed(&storage, &TreeItem::itemChanged);
    section->loadChildren();
    EXPECT_EQ(section->childCount(), 7);
    EXPECT_TRUE(section->listingNotWhole());
    EXPECT_FALSE(section->listingUnanswered());
    EXPECT_GE(changed.count(), 1); // the pane hears of it

    // The next listing reads the folder whole: the rest come, and the mark goes.
    g_entriesBeforeFailure = -1;
    section->reloadChildren();
    EXPECT_EQ(section->childCount(), 25);
    EXPECT_FALSE(section->listingNotWhole());

    // A later failure keeps the files shown beyond the point the read reached.
    g_entriesBeforeFailure = 3;
    section->reloadChildren();
    EXPECT_EQ(section->childCount(), 25);
    EXPECT_TRUE(section->listingNotWhole());
}

TEST(SectionListing, ItemsAreNamedAsTheirLookupsNameThem)
{
    // Every byte that UTF-8 names hold above ASCII: the continuation bytes
    // (after D0), each two-byte lead, three- and four-byte leads; and names past twenty bytes, cut
    // inside a character too.
    QStringList names = {QStringLiteral("SNAP0001.PNG"), QStringLiteral("snap0002.png"),
                         QStringLiteral("A_RATHER_LONG_SNAPSHOT_NAME.PNG"),
                         QString::fromUtf8("Снимок экрана.PNG"), QStringLiteral("DUP.PNG"),
                         QStringLiteral("dup.png")};
    QString chars;
    for (uint c = 0x400; c < 0x440; ++c)
        chars += QChar(c);
    for (uint lead = 0xC2; lead <= 0xDF; ++lead)
        chars += QChar((lead - 0xC0) << 6);
    for (uint lead = 0xE0; lead <= 0xEF; ++lead)
        chars += QChar(lead == 0xE0 ? 0x800 : (lead == 0xED ? 0xD000 : (lead - 0xE0) << 12));
    for (int at = 0; at < chars.size(); at += 6)
        names << chars.mid(at, 6) + QStringLiteral(".PNG");
    for (uint c : {0x10000u, 0x40000u, 0x80000u, 0xC0000u, 0x100000u})
        names << QString::fromUcs4(&c, 1) + QStringLiteral(".png");
    const QString root = storeWith(names);
    Storage storage(nullptr, root, AnalyserStorage);
    Section *section = listedSnapshots(storage);

    ASSERT_EQ(section->childCount(), names.size() - 1); // DUP.PNG and dup.png are one file
    for (int i = 0; i < section->childCount(); ++i) {
        File *file = section->file(i);
        const QString expected = lookedUpName(storage.drive(), file->fileIdx());
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(file->displayName(), expected) << i;
        EXPECT_EQ(file->title(), expected) << i;
        EXPECT_EQ(file->readTitle(), expected) << i; // the lookup itself, after the listing
    }
}

TEST(SectionListing, AReloadAfterChangesFromOutsideNamesTheNewFilesAndDropsTheGone)
{
    const QString root = storeWith({QStringLiteral("SNAP0001.PNG"), QStringLiteral("SNAP0002.PNG")});
    Storage storage(nullptr, root, AnalyserStorage);
    Section *section = listedSnapshots(storage);
    ASSERT_EQ(section->childCount(), 2);

    // Another program renames one file (a new id), adds one and removes one.
    ASSERT_TRUE(QFile::rename(snapshotFolder(root) + QStringLiteral("SNAP0001.PNG"),
                              snapshotFolder(root) + QStringLiteral("shot.png")));
    ASSERT_TRUE(QFile::remove(snapshotFolder(root) + QStringLiteral("SNAP0002.PNG")));
    QFile added(snapshotFolder(root) + QStringLiteral("SNAP0003.PNG"));
    ASSERT_TRUE(added.open(QIODevice::WriteOnly));
    added.close();
    section->reloadChildren();

    QStringList shown;
    for (int i = 0; i < section->childCount(); ++i)
        shown << section->file(i)->displayName();
    // The items of the files that went leave; the listing adds the files it had no item for.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("SNAP0003.PNG"), QStringLiteral("shot.png")}));
    for (int i = 0; i < section->childCount(); ++i)
        EXPECT_EQ(section->file(i)->displayName(), lookedUpName(storage.drive(), section->file(i)->fileIdx()));
}

TEST(SectionListing, SignalsOfFileItemsAndSectionsReachTheTopAndTheModelOnceEach)
{
    const QString root = storeWith({QStringLiteral("SNAP0001.PNG"), QStringLiteral("SNAP0002.PNG")});
    TreeModel model(new Storage(nullptr, root, AnalyserStorage));
    model.fetchMore(QModelIndex());
    const QModelIndex snapshots = model.index(SnapshotType, 0);
    model.fetchMore(snapshots);
    ASSERT_EQ(model.rowCount(snapshots), 2);
    auto *section = static_cast<Section *>(model.itemFromIndex(snapshots));
    File *file = section->file(1);
    // Taken out and appended again, as a failed first save and a commit do: still one connection.
    section->removeChild(file);
    section->appendChild(file);
    ASSERT_EQ(section->file(1), file);
    ASSERT_EQ(model.itemFromIndex(model.index(1, 0, snapshots)), file);

    TreeItem *top = model.root();
    QSignalSpy ticks(top, &TreeItem::tikPercent);
    QSignalSpy started(top, &TreeItem::operationStarted);
    QSignalSpy finished(top, &TreeItem::operationComplited);
    QSignalSpy aboutToInsert(top, &TreeItem::childrenAboutToBeInserted);
    QSignalSpy inserted(top, &TreeItem::childrenInserted);
    QSignalSpy aboutToRemove(top, &TreeItem::childrenAboutToBeRemoved);
    QSignalSpy removed(top, &TreeItem::childrenRemoved);
    QSignalSpy rowsInserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy rowsRemoved(&model, &QAbstractItemModel::rowsRemoved);

    // A file passes up its progress.
    emit file->tikPercent(42);
    emit file->operationStarted(QStringLiteral("reading"));
    emit file->operationComplited();
    ASSERT_EQ(ticks.count(), 1);
    EXPECT_EQ(ticks.at(0).at(0).toInt(), 42);
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.at(0).at(0).toString(), QStringLiteral("reading"));
    EXPECT_EQ(finished.count(), 1);

    // The section's row announcements reach the top once, and the model announces them once.
    section->removeChild(file);
    section->appendChild(file);
    ASSERT_EQ(aboutToRemove.count(), 1);
    EXPECT_EQ(aboutToRemove.at(0).at(0).value<TreeItem *>(), section);
    EXPECT_EQ(aboutToRemove.at(0).at(1).toInt(), 1);
    EXPECT_EQ(removed.count(), 1);
    ASSERT_EQ(aboutToInsert.count(), 1);
    EXPECT_EQ(aboutToInsert.at(0).at(0).value<TreeItem *>(), section);
    EXPECT_EQ(aboutToInsert.at(0).at(2).toInt(), 1);
    EXPECT_EQ(inserted.count(), 1);
    ASSERT_EQ(rowsRemoved.count(), 1);
    EXPECT_EQ(rowsRemoved.at(0).at(0).toModelIndex(), snapshots);
    ASSERT_EQ(rowsInserted.count(), 1);
    EXPECT_EQ(rowsInserted.at(0).at(0).toModelIndex(), snapshots);
    EXPECT_EQ(rowsInserted.at(0).at(1).toInt(), 1);

    // Still one connection of the file's after it went out and in again.
    ticks.clear();
    emit file->tikPercent(5);
    EXPECT_EQ(ticks.count(), 1);
    // The section's own signals go up too.
    emit section->tikPercent(7);
    EXPECT_EQ(ticks.count(), 2);
}

TEST(SectionListing, TheFileCountFollowsChangesFromOutsideBetweenListings)
{
    const QString root = storeWith({QStringLiteral("SNAP0001.PNG"), QStringLiteral("SNAP0002.PNG")});
    Storage storage(nullptr, root, AnalyserStorage);
    storage.loadChildren();
    Section *section = storage.section(SnapshotType);
    EXPECT_EQ(section->fileCountOnDrive(), 2);
    EXPECT_TRUE(section->hasUnloadedChildren());
    section->loadChildren();
    EXPECT_EQ(section->fileCountOnDrive(), 2);
    EXPECT_EQ(section->countHint(), 0);

    QFile added(snapshotFolder(root) + QStringLiteral("SNAP0003.PNG"));
    ASSERT_TRUE(added.open(QIODevice::WriteOnly));
    added.close();
    EXPECT_EQ(section->fileCountOnDrive(), 3);
    EXPECT_EQ(section->countHint(), 1);
    ASSERT_TRUE(QFile::remove(snapshotFolder(root) + QStringLiteral("SNAP0001.PNG")));
    ASSERT_TRUE(QFile::remove(snapshotFolder(root) + QStringLiteral("SNAP0002.PNG")));
    EXPECT_EQ(section->fileCountOnDrive(), 1);
    // Files of another kind do not count.
    QDir().mkpath(root + QStringLiteral("QX410MEM/TS"));
    QFile stream(root + QStringLiteral("QX410MEM/TS/TS01.TS"));
    ASSERT_TRUE(stream.open(QIODevice::WriteOnly));
    stream.close();
    EXPECT_EQ(section->fileCountOnDrive(), 1);
    EXPECT_EQ(storage.section(TransportStreamType)->fileCountOnDrive(), 1);
}

// Two windows on one folder: what the other one makes, removes or renames there shows in this one's
// section once it is entered again, and a file that went leaves its row (which marks its tab).
TEST(SectionListing, ASectionEnteredAgainShowsWhatAnotherWindowChanged)
{
    const QString root = storeWith(
        {QStringLiteral("SNAP0001.PNG"), QStringLiteral("SNAP0002.PNG"), QStringLiteral("SNAP0003.PNG")});
    TreeModel model(new Storage(nullptr, root, AnalyserStorage));
    model.fetchMore(QModelIndex());
    const QModelIndex snapshots = model.index(SnapshotType, 0);
    model.fetchMore(snapshots);
    ASSERT_EQ(model.rowCount(snapshots), 3);
    const auto shown = [&] {
        QStringList names;
        for (int i = 0; i < model.rowCount(snapshots); ++i)
            names << model.itemFromIndex(model.index(i, 0, snapshots))->displayName();
        names.sort();
        return names;
    };
    // Entered again with nothing changed: nothing to list.
    EXPECT_FALSE(model.canFetchMore(snapshots));

    Storage other(nullptr, root, AnalyserStorage);
    tFmDrive *drive = other.drive();
    ASSERT_EQ(FmDeleteFile(drive, FmMakeFileId(FM_KIND_SNAPSHOT, "./QX410MEM/SNAPSHOT/SNAP0001.PNG")), FM_OK);
    uint32_t made = 0;
    ASSERT_EQ(FmWriteWholeFile(drive, &made, FM_KIND_SNAPSHOT, 3, "png"), FM_OK);
    ASSERT_TRUE(QFile::rename(snapshotFolder(root) + QStringLiteral("SNAP0002.PNG"),
                              snapshotFolder(root) + QStringLiteral("shot.png")));

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    ASSERT_TRUE(model.canFetchMore(snapshots));
    model.fetchMore(snapshots);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("SNAP0001.PNG"), QStringLiteral("SNAP0003.PNG"),
                                    QStringLiteral("shot.png")}));
    EXPECT_GE(removed.count(), 1);
    EXPECT_FALSE(model.canFetchMore(snapshots));
}
