#include "tree/driveworkers.h"
#include "tree/section.h"
#include "tree/storage.h"
#include "tree/transfer.h"
#include "held_first_read.h"
#include "listed_section.h"
#include "test_support.h"

#include "store/copies.h"
#include "store/copy_batch_policy.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/localdrive.h"
#include "store/publication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <functional>
#include <future>

using namespace Ostrel::Models;

namespace {

// Each read of the slowed source takes this long.
std::atomic<int> g_readDelayMs{0};

uint32_t slowRead(tFmDrive *drive, void *buffer, uint32_t size, uint32_t count, void *handle)
{
    QThread::msleep(unsigned(g_readDelayMs.load()));
    return LocalDriveRead(drive, buffer, size, count, handle);
}

// Run once by the first close of a file on a worker thread, after that close: a copy has read its
// source then, and another program rewrites it.
std::atomic<bool> g_rewriteOnClose{false};
std::function<void()> g_rewrite;

int closeThenRewrite(tFmDrive *drive, void *handle)
{
    const int closed = LocalDriveClose(drive, handle);
    if (QThread::currentThread() != QCoreApplication::instance()->thread() &&
        g_rewriteOnClose.exchange(false))
        g_rewrite();
    return closed;
}

struct Folder
{
    QString root;
    explicit Folder(const QString &prefix) : root(TestSupport::makeTempDir(prefix) + QLatin1Char('/')) {}

    void add(const QString &relative, const QByteArray &content) const
    {
        QDir().mkpath(QFileInfo(root + relative).path());
        QFile f(root + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // The names below the store folder, temporaries apart.
    QStringList names(QStringList *temporaries = nullptr) const
    {
        QStringList found;
        QDirIterator it(root + QStringLiteral("QX410MEM"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = QFileInfo(it.next()).fileName();
            if (FmIsTempName(name.toLatin1().constData())) {
                if (temporaries)
                    temporaries->append(name);
            } else {
                found.append(name);
            }
        }
        found.sort();
        return found;
    }
};

// The source's reads slowed for one test, its copies made by read and write.
struct SlowSource
{
    explicit SlowSource(Storage &storage, int delayMs)
    {
        g_readDelayMs = delayMs;
        storage.drive()->read = slowRead;
        storage.drive()->copyRange = nullptr;
    }
    ~SlowSource() { g_readDelayMs = 0; }
};

// Waits until the transfer's workers ended what they were left doing.
void waitForTheWorkers(const Storage &source)
{
    DriveWorkers::instance()->pool(source.rootPath())->waitForDone(20000);
}

} // namespace

// A file large enough to be a batch of its own: the bar moves as its blocks arrive, and is full
// only once the file is whole under its name.
TEST(Transfer, TheBarMovesAsTheBytesOfALargeFileArriveAndIsFullOnlyOnceItIsWhole)
{
    Folder source(QStringLiteral("src")), target(QStringLiteral("dst"));
    const QByteArray content(int(FM_BATCH_BYTES + 3 * FM_COPY_BLOCK_SIZE), 'T');
    source.add(QStringLiteral("QX410MEM/TS/TS01.TS"), content);
    Storage from(nullptr, source.root, AnalyserStorage);
    Storage to(nullptr, target.root, AnalyserStorage);
    Section *streams = TestSupport::listedSection(from, TransportStreamType);
    ASSERT_EQ(streams->childCount(), 1);
    SlowSource slow(from, 80);

    Transfer transfer(&to);
    transfer.add(streams->file(0));
    QList<int> values;
    QStringList arrived; // the destination's files as each value came
    QObject::connect(&transfer, &Transfer::progress, [&](int percents) {
        values.append(percents);
        arrived.append(target.names().join(QLatin1Char(',')));
    });
    EXPECT_EQ(transfer.run(), QVector<bool>{true});
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.last(), 100);
    bool between = false;
    for (int i = 0; i < values.size(); ++i) {
        between = between || (values[i] > 0 && values[i] < 100);
        if (i > 0) {
            EXPECT_GE(values[i], values[i - 1]);
        }
        // Full only once the file is there under its name.
        if (values[i] == 100) {
            EXPECT_EQ(arrived[i], QStringLiteral("TS01.TS")) << i;
        }
    }
    EXPECT_TRUE(between);
    QFile copy(target.root + QStringLiteral("QX410MEM/TS/TS01.TS"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), content);
}

// A batched copy of twelve small files, and a download of as many results, move the bar as the
// first file's copy begins, long before the batch has its names: one file's 100 / 12 of it.
TEST(Transfer, TheBarMovesAsTheFirstFileOfABatchBeginsInCopiesAndDownloads)
{
    constexpr int kFiles = 12;
    for (const bool download : {false, true}) {
        SCOPED_TRACE(download ? "download" : "section copy");
        Folder source(QStringLiteral("src")), target(QStringLiteral("dst"));
        for (int i = 1; i <= kFiles; ++i)
            source.add(QStringLiteral("QX410MEM/TVLOG/TVLOG%1.CSV").arg(i, 3, 10, QLatin1Char('0')), "log");
        Storage from(nullptr, source.root, AnalyserStorage);
        Storage to(nullptr, target.root, AnalyserStorage);
        Section *logs = TestSupport::listedSection(from, ChannelLogType);
        ASSERT_EQ(logs->childCount(), kFiles);
        TestSupport::HeldFirstRead held(&from);
        int firstValue = -1;
        bool whileHeld = false;
        QStringList arrived;
        QList<int> values;
        QObject::connect(&from, &TreeItem::tikPercent, [&](int percents) {
            values.append(percents);
            if (percents <= 0 || firstValue >= 0)
                return;
            firstValue = percents;
            whileHeld = !held.opened;
            arrived = target.names();
            held.open();
        });
        const int transferred = download ? from.downloadResults(&to) : logs->copyTo(&to);
        EXPECT_EQ(transferred, kFiles);
        EXPECT_TRUE(whileHeld) << "the bar stayed empty while the first file was copied";
        // A download is a move: a file's copy takes half of its step, its removal the other half.
        EXPECT_EQ(firstValue, download ? 4 : 8);
        EXPECT_EQ(arrived, QStringList()); // nothing reported as arrived early
        ASSERT_FALSE(values.isEmpty());
        EXPECT_EQ(values.last(), 100);
        EXPECT_EQ(target.names().size(), kFiles);
    }
}

// Cancel ends the wait at once; what was reported as copied is exactly what is there once the
// worker ended, and it leaves no temporary behind.
TEST(Transfer, CancelEndsTheWaitAtOnceAndLeavesOnlyWhatItReported)
{
    struct Case
    {
        const char *what;
        int files;
        int size;
        int delayMs;
        int cancelAbove; // per cent shown before Cancel
    };
    const Case cases[] = {
        {"in a large file", 1, int(FM_BATCH_BYTES + 8 * FM_COPY_BLOCK_SIZE), 150, 0},
        {"in the second batch of small files", 2 * FM_BATCH_FILES + 38, 100, 2, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Folder source(QStringLiteral("src")), target(QStringLiteral("dst"));
        for (int i = 1; i <= c.files; ++i)
            source.add(QStringLiteral("QX410MEM/SNAPSHOT/SNAP%1.PNG").arg(i, 4, 10, QLatin1Char('0')),
                       QByteArray(c.size, char('a' + i % 26)));
        Storage from(nullptr, source.root, AnalyserStorage);
        Storage to(nullptr, target.root, AnalyserStorage);
        Section *snapshots = TestSupport::listedSection(from, SnapshotType);
        ASSERT_EQ(snapshots->childCount(), c.files);
        SlowSource slow(from, c.delayMs);

        Transfer transfer(&to);
        for (int i = 0; i < c.files; ++i)
            transfer.add(snapshots->file(i));
        QElapsedTimer sinceCancel;
        QObject::connect(&transfer, &Transfer::progress, [&](int percents) {
            if (percents > c.cancelAbove && !sinceCancel.isValid()) {
                sinceCancel.start();
                transfer.cancel();
            }
        });
        const QVector<bool> copied = transfer.run();
        ASSERT_TRUE(sinceCancel.isValid());
        EXPECT_LT(sinceCancel.elapsed(), 1000);
        EXPECT_TRUE(transfer.endedEarly());
        // Not all of them.
        EXPECT_LT(copied.count(true), c.files);

        waitForTheWorkers(from);
        QStringList reported;
        for (int i = 0; i < c.files; ++i)
            if (copied[i])
                reported.append(snapshots->file(i)->displayName());
        reported.sort();
        QStringList temporaries;
        EXPECT_EQ(target.names(&temporaries), reported);
        EXPECT_EQ(temporaries, QStringList());
        // Each of them whole.
        const auto bytesOf = [](const Folder &folder, const QString &name) {
            QFile file(folder.root + QStringLiteral("QX410MEM/SNAPSHOT/") + name);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
        };
        for (const QString &name : reported)
            EXPECT_EQ(bytesOf(target, name), bytesOf(source, name)) << name.toStdString();
    }
}

// A tooltip's question comes while a copy waits, on the drive the copy runs on, whose other threads
// calls that nobody waits for hold: the copy's wait lends the drive a thread, so the question is
// answered within its grace, without the wait window, rather than queued until a wait of its own
// lends one.
TEST(Transfer, ACallNestedInACopysWaitFindsAThreadOfTheDriveAtOnce)
{
    Folder source(QStringLiteral("src")), target(QStringLiteral("dst"));
    source.add(QStringLiteral("QX410MEM/TVLOG/TVLOG001.CSV"), "log");
    Storage from(nullptr, source.root, AnalyserStorage);
    Storage to(nullptr, target.root, AnalyserStorage);
    Section *logs = TestSupport::listedSection(from, ChannelLogType);
    ASSERT_EQ(logs->childCount(), 1);
    TestSupport::HeldFirstRead held(&from);
    DriveWorkers *workers = DriveWorkers::instance();
    const QString root = Storage::transferRoot(&from, &to);

    std::promise<void> release;
    const std::shared_future<void> gate = release.get_future().share();
    QObject context;
    bool asked = false;
    bool slow = false;
    int answer = 0;
    Transfer transfer(&to);
    transfer.add(logs->file(0));
    QObject::connect(&transfer, &Transfer::progress, [&](int) {
        if (asked)
            return;
        asked = true;
        // The copy holds one of the drive's threads; three asked calls take the others.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(askOnDrive<int>(
                root, 10000, [gate]() { gate.wait(); return 0; }, &context, [](const int &) {}));
        DriveWait how;
        how.slow = [&slow](bool on) { slow = slow || on; };
        EXPECT_TRUE(runOnDrive<int>(root, 5000, []() { return 5; }, &answer, how));
        release.set_value();
        held.open();
    });
    EXPECT_EQ(transfer.run(), QVector<bool>{true});
    ASSERT_TRUE(asked);
    EXPECT_EQ(answer, 5);
    EXPECT_FALSE(slow) << "the question queued behind the copy and the asked calls";
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !workers->hasCallsInFlight(root) && workers->isAnswering(root); },
                                10000));
}

// Files of two storages go as two jobs, each on its own workers, in the order given.
TEST(Transfer, FilesOfTwoStoragesAreCopiedInTurn)
{
    Folder first(QStringLiteral("one")), second(QStringLiteral("two")), target(QStringLiteral("dst"));
    first.add(QStringLiteral("QX410MEM/TVLOG/TVLOG001.CSV"), "one");
    second.add(QStringLiteral("QX410MEM/TVLOG/TVLOG002.CSV"), "two");
    Storage a(nullptr, first.root, AnalyserStorage), b(nullptr, second.root, AnalyserStorage);
    Storage to(nullptr, target.root, AnalyserStorage);
    Transfer transfer(&to);
    transfer.add(TestSupport::listedSection(a, ChannelLogType)->file(0));
    transfer.add(TestSupport::listedSection(b, ChannelLogType)->file(0));
    transfer.add(nullptr);
    EXPECT_EQ(transfer.run(), (QVector<bool>{true, true, false}));
    EXPECT_EQ(target.names(), QStringList({"TVLOG001.CSV", "TVLOG002.CSV"}));
}

// A move removes a source only while it is the file its copy read: sources that a second program
// rewrote once the copies were made (a new file moved over the name, or new bytes written in place)
// stay with their new contents and count as not moved.
TEST(Transfer, AMoveKeepsTheSourcesThatAnotherProgramRewroteAfterTheyWereCopied)
{
    constexpr int kFiles = 12;
    Folder source(QStringLiteral("src")), target(QStringLiteral("dst"));
    for (int i = 1; i <= kFiles; ++i)
        source.add(QStringLiteral("QX410MEM/SNAPSHOT/SNAP%1.PNG").arg(i, 4, 10, QLatin1Char('0')),
                   QByteArray("old ") + QByteArray::number(i));
    Storage from(nullptr, source.root, AnalyserStorage);
    Storage to(nullptr, target.root, AnalyserStorage);
    Section *snapshots = TestSupport::listedSection(from, SnapshotType);
    ASSERT_EQ(snapshots->childCount(), kFiles);
    ASSERT_TRUE(snapshots->isResultSection());
    // Once every copy is begun (the copies' half of the bar, the earlier ones made), before the
    // removals: one moved over, one written in place.
    float sum = 0;
    for (int i = 0; i < kFiles / 2; ++i)
        sum += 100.0f / kFiles;
    const int copiesBegun = int(sum);
    const QString folder = source.root + QStringLiteral("QX410MEM/SNAPSHOT/");
    const QString script = QStringLiteral("printf 'new 3, moved over' > '%1SNAP0003.new' && mv '%1SNAP0003.new' "
                                          "'%1SNAP0003.PNG' && printf 'new 8, written in place' > '%1SNAP0008.PNG'")
                               .arg(folder);
    bool rewritten = false;
    QObject::connect(snapshots, &TreeItem::tikPercent, [&](int percents) {
        if (percents >= copiesBegun && !rewritten)
            rewritten = QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}) == 0;
    });
    EXPECT_EQ(snapshots->moveTo(&to), kFiles - 2);
    ASSERT_TRUE(rewritten);
    QStringList left;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        left.append(name);
    EXPECT_EQ(left, QStringList({"SNAP0003.PNG", "SNAP0008.PNG"}));
    QFile moved(folder + "SNAP0003.PNG"), inPlace(folder + "SNAP0008.PNG");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly) && inPlace.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "new 3, moved over");
    EXPECT_EQ(inPlace.readAll(), "new 8, written in place");
    EXPECT_EQ(target.names().size(), kFiles);
}

// A file moved on its own goes only while it is the file its copy read: one that another program
// rewrote (a new file moved over its name) once the copy had read it stays on its storage with its
// new bytes and its item, and the copy holds what was read.
TEST(Transfer, AFileMovedAloneKeepsItsSourceWhenAnotherProgramRewroteItAfterItsCopyRead)
{
    for (const bool rewritten : {false, true}) {
        SCOPED_TRACE(rewritten ? "rewritten after its copy read it" : "left alone");
        Folder source(QStringLiteral("src")), target(QStringLiteral("dst"));
        const QString path = source.root + QStringLiteral("QX410MEM/SNAPSHOT/SNAP0001.PNG");
        source.add(QStringLiteral("QX410MEM/SNAPSHOT/SNAP0001.PNG"), "as read");
        Storage from(nullptr, source.root, AnalyserStorage);
        Storage to(nullptr, target.root, AnalyserStorage);
        Section *snapshots = TestSupport::listedSection(from, SnapshotType);
        ASSERT_EQ(snapshots->childCount(), 1);
        File *file = snapshots->file(0);
        g_rewrite = [path]() {
            QFile next(path + QStringLiteral(".new"));
            if (next.open(QIODevice::WriteOnly) && next.write("rewritten since") > 0) {
                next.close();
                std::rename(next.fileName().toLocal8Bit().constData(), path.toLocal8Bit().constData());
            }
        };
        g_rewriteOnClose = rewritten;
        from.drive()->close = closeThenRewrite;

        EXPECT_EQ(file->moveTo(&to), rewritten ? 0 : 1);
        EXPECT_FALSE(g_rewriteOnClose.exchange(false)); // the copy read its source
        EXPECT_EQ(target.names(), QStringList({"SNAP0001.PNG"}));
        QFile copy(target.root + QStringLiteral("QX410MEM/SNAPSHOT/SNAP0001.PNG"));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), "as read");
        QFile left(path);
        EXPECT_EQ(left.exists(), rewritten);
        if (rewritten) {
            ASSERT_TRUE(left.open(QIODevice::ReadOnly));
            EXPECT_EQ(left.readAll(), "rewritten since");
        }
        EXPECT_EQ(snapshots->childCount(), rewritten ? 1 : 0);
        EXPECT_EQ(file->isGone(), !rewritten);
    }
}
