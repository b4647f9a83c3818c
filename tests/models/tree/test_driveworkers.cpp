#include "tree/driveworkers.h"

#include "store/attach.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/kinds.h"
#include "store/localdrive.h"
#include "test_support.h"
#include "hanging_rename.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <future>

using namespace Ostrel::Models;

namespace {

// A call that waits in "the drive" until the test lets it go, as a call into a stopped device does.
struct HeldCall
{
    std::shared_ptr<std::promise<void>> release = std::make_shared<std::promise<void>>();
    std::shared_future<void> gate = release->get_future().share();

    std::function<int()> task(int answer) const
    {
        std::shared_future<void> wait = gate;
        return [wait, answer]() {
            wait.wait();
            return answer;
        };
    }
    void letGo() const { release->set_value(); }
};

} // namespace

TEST(DriveWorkers, AStuckCallGivesUpAtItsBoundWhileEventsAndOtherDrivesGoOn)
{
    DriveWorkers *workers = DriveWorkers::instance();
    const QString stuck = QStringLiteral("/media/stuck/");
    const QString other = QStringLiteral("/media/other/");
    QSignalSpy silent(workers, &DriveWorkers::notAnswering);
    QSignalSpy again(workers, &DriveWorkers::answeringAgain);

    HeldCall held;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks]() { ++ticks; });
    timer.start(10);
    int result = -1;
    QList<bool> slow;
    DriveWait how;
    how.slow = [&slow](bool on) { slow.append(on); };
    EXPECT_FALSE(runOnDrive<int>(stuck, 1000, held.task(7), &result, how));
    EXPECT_EQ(result, -1); // untouched
    EXPECT_GT(ticks, 10) << "the wait served no events";
    EXPECT_EQ(slow, QList<bool>({true, false})); // the wait window shows once the grace passed
    EXPECT_FALSE(workers->isAnswering(stuck));
    EXPECT_TRUE(workers->hasStuckCalls());
    ASSERT_EQ(silent.count(), 1);
    EXPECT_EQ(silent.at(0).at(0).toString(), stuck);

    // While the call is stuck no other is started on its drive; the other drive answers at once.
    bool ran = false;
    EXPECT_FALSE(runOnDrive<int>(stuck, 300, [&ran]() { ran = true; return 1; }, &result));
    EXPECT_FALSE(ran);
    // A call that ends within its grace serves no events: they keep the order they had.
    bool fired = false;
    QTimer::singleShot(0, [&fired]() { fired = true; });
    EXPECT_TRUE(runOnDrive<int>(other, 5000, []() { return 5; }, &result));
    EXPECT_EQ(result, 5);
    EXPECT_FALSE(fired);
    EXPECT_EQ(silent.count(), 1);

    // The stuck call returns: its answer is dropped, and the drive answers again.
    held.letGo();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return again.count() == 1; }, 10000));
    EXPECT_EQ(again.at(0).at(0).toString(), stuck);
    EXPECT_TRUE(workers->isAnswering(stuck));
    EXPECT_FALSE(workers->hasStuckCalls());
    EXPECT_TRUE(runOnDrive<int>(stuck, 5000, []() { return 9; }, &result));
    EXPECT_EQ(result, 9);
}

TEST(DriveWorkers, CallsNestedInTheWaitOfAnotherOnTheSameDriveRunBesideIt)
{
    // The device poll ticks during a long copy and looks at the same drive.
    const QString root = QStringLiteral("/media/nested/");
    HeldCall held;
    int inner = -1;
    QTimer::singleShot(0, [&]() {
        EXPECT_TRUE(runOnDrive<int>(root, 5000, []() { return 2; }, &inner));
        held.letGo();
    });
    int outer = -1;
    EXPECT_TRUE(runOnDrive<int>(root, 10000, held.task(1), &outer));
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 2);
    EXPECT_TRUE(DriveWorkers::instance()->isAnswering(root));
}

TEST(DriveWorkers, AnAskedCallAnswersLaterCountsAsStuckPastItsBoundAndKeepsItsDrive)
{
    DriveWorkers *workers = DriveWorkers::instance();
    const QString root = QStringLiteral("/media/asked/");
    QSignalSpy silent(workers, &DriveWorkers::notAnswering);
    HeldCall held;
    QObject context;
    QList<int> answers;
    const std::function<void(const int &)> done = [&answers](const int &answer) { answers.append(answer); };
    EXPECT_TRUE(askOnDrive<int>(root, 200, held.task(4), &context, done));
    EXPECT_TRUE(answers.isEmpty()); // nothing waits for it
    EXPECT_TRUE(workers->hasCallsInFlight(root));
    // What the drive's owner leaves at its end stays while the call runs.
    bool released = false;
    workers->whenIdle(root, [&released]() { released = true; });
    EXPECT_FALSE(released);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !workers->isAnswering(root); }, 10000));
    EXPECT_EQ(silent.count(), 1);
    // No other call is asked of the stuck drive.
    EXPECT_FALSE(askOnDrive<int>(
        root, 200, []() { return 5; }, &context, done));

    held.letGo();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return released && workers->isAnswering(root); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !answers.isEmpty(); }, 10000));
    EXPECT_EQ(answers, QList<int>({4}));
    EXPECT_FALSE(workers->hasCallsInFlight(root));

    // An answer whose asker went is dropped; a release with no call in flight runs at once.
    HeldCall second;
    {
        QObject gone;
        EXPECT_TRUE(askOnDrive<int>(root, 10000, second.task(6), &gone, done));
    }
    second.letGo();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !workers->hasCallsInFlight(root); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, QList<int>({4}));
    released = false;
    workers->whenIdle(root, [&released]() { released = true; });
    EXPECT_TRUE(released);
}

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DriveWorkers, ACallWhoseWaitGaveUpMakesAndRenamesNothingUnlessItWasRenamingThen)
{
    struct Case
    {
        const char *what;
        bool hangsInTheRename;
        bool newFile;          // the call makes an empty file beside the old one, as a placeholder
        QByteArray afterwards; // the old file once the save returned
        bool unsettled;        // the wait was told that the outcome is not known
    };
    const Case cases[] = {{"hangs before it writes", false, false, "old", false},
                          {"hangs before it makes a new file", false, true, "old", false},
                          {"hangs in the rename", true, false, "new", true}};
    const char plan[] = "./QX410MEM/TVPLAN/TVPLAN01.INI";
    for (const Case &c : cases) {
        QString root = TestSupport::makeTempDir(QStringLiteral("abandon")) + QLatin1Char('/');
        writeFile(root + QStringLiteral("QX410MEM/TVPLAN/TVPLAN01.INI"), "old");
        tFmDrive drive{};
        LocalDriveBind(&drive, &root);
        ASSERT_EQ(FmAttachDrive(&drive), 1);
        HeldCall held;
        if (c.hangsInTheRename) {
            TestSupport::g_renameGate = held.gate;
            drive.rename = TestSupport::renameThenHang;
        }
        const std::shared_future<void> gate = held.gate;
        const bool inTheRename = c.hangsInTheRename;
        const bool newFile = c.newFile;
        tFmDrive *target = &drive;
        const auto ended = std::make_shared<std::atomic<bool>>(false);
        const std::function<int()> save = [gate, inTheRename, newFile, target, ended, &plan]() {
            if (!inTheRename)
                gate.wait();
            int rc = FM_ERR_ARGUMENT;
            if (newFile) {
                if (void *made = FmOpenPath(target, "./QX410MEM/TVPLAN/TVPLAN05.INI", "wx"))
                    rc = target->close(target, made) == FM_DRV_OK ? FM_OK : FM_ERR_ARGUMENT;
            } else {
                uint32_t id = FmMakeFileId(FM_KIND_TVPLAN, plan);
                rc = FmWriteWholeFile(target, &id, FM_KIND_TVPLAN, 3, "new");
            }
            ended->store(true);
            return rc;
        };
        bool unsettled = false;
        DriveWait how;
        how.unsettled = [&unsettled]() { unsettled = true; };
        int result = 0;
        const QString key = QStringLiteral("/media/abandon-%1/").arg(&c - cases);
        EXPECT_FALSE(runOnDrive<int>(key, 600, save, &result, how)) << c.what;
        EXPECT_EQ(unsettled, c.unsettled) << c.what;

        held.letGo();
        ASSERT_TRUE(QTest::qWaitFor(
            [&]() { return ended->load() && DriveWorkers::instance()->isAnswering(key); }, 10000))
            << c.what;
        EXPECT_EQ(readFile(root + QStringLiteral("QX410MEM/TVPLAN/TVPLAN01.INI")), c.afterwards) << c.what;
        // No temporary stays behind.
        EXPECT_EQ(QDir(root + QStringLiteral("QX410MEM/TVPLAN")).entryList(QDir::Files),
                  QStringList{QStringLiteral("TVPLAN01.INI")})
            << c.what;
        FmDetachDrive(&drive);
    }
}

TEST(DriveWorkers, ACallCountsAsStuckAtItsBoundAlsoWhileAWaitNestedInItsOwnGoesOn)
{
    DriveWorkers *workers = DriveWorkers::instance();
    const QString outer = QStringLiteral("/media/outer/");
    const QString inner = QStringLiteral("/media/inner/");
    HeldCall outerCall, innerCall;
    QElapsedTimer clock;
    qint64 silentAt = -1;
    QObject context;
    QObject::connect(workers, &DriveWorkers::notAnswering, &context, [&](const QString &root) {
        if (root == outer && silentAt < 0)
            silentAt = clock.elapsed();
    });
    // A wait that starts while the outer one waits, and holds it up past the outer's bound.
    QTimer::singleShot(0, [&]() {
        int ignored = 0;
        runOnDrive<int>(inner, 2000, innerCall.task(1), &ignored);
    });
    clock.start();
    int result = 0;
    EXPECT_FALSE(runOnDrive<int>(outer, 300, outerCall.task(2), &result));
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_GE(silentAt, 300);
    EXPECT_LT(silentAt, 1500) << "the outer call counted as stuck only once the nested wait ended";
    outerCall.letGo();
    innerCall.letGo();
    EXPECT_TRUE(
        QTest::qWaitFor([&]() { return workers->isAnswering(outer) && workers->isAnswering(inner); }, 10000));
}

TEST(DriveWorkers, FiveCallsNestedInEachOthersWaitsOnOneDriveAnswerWithinTheirBound)
{
    // A copy whose wait serves the device poll, whose wait serves a tooltip's question, and so on:
    // each outer call runs until the innermost one answered.
    DriveWorkers *workers = DriveWorkers::instance();
    const QString root = QStringLiteral("/media/deep/");
    constexpr int depth = 5;
    constexpr int boundMs = 3000;
    QSignalSpy silent(workers, &DriveWorkers::notAnswering);
    HeldCall held;
    QList<int> answers;
    std::function<void(int)> nest = [&](int level) {
        const bool innermost = level == depth - 1;
        if (!innermost)
            QTimer::singleShot(0, [&nest, level]() { nest(level + 1); });
        int answer = -1;
        const std::function<int()> task =
            innermost ? std::function<int()>([level]() { return level; }) : held.task(level);
        const bool answered = runOnDrive<int>(root, boundMs, task, &answer, eventsServedAtOnce());
        if (innermost)
            held.letGo();
        answers.append(answered ? answer : -1);
    };
    QElapsedTimer clock;
    clock.start();
    nest(0);
    EXPECT_EQ(answers, QList<int>({4, 3, 2, 1, 0}));
    EXPECT_LT(clock.elapsed(), boundMs);
    EXPECT_TRUE(workers->isAnswering(root));
    EXPECT_EQ(silent.count(), 0) << "a drive that answered every call was marked silent";
    // Afterwards the pool holds as many threads as before the waits.
    EXPECT_EQ(workers->pool(root)->maxThreadCount(), 4);
}

TEST(DriveWorkers, AWaitIsSlowFromTheEndOfItsCallsGraceUntilItEndsAndNestedWaitsCountOnce)
{
    DriveWorkers *workers = DriveWorkers::instance();
    const QString root = QStringLiteral("/media/slow/");
    const QString other = QStringLiteral("/media/slow-other/");
    QSignalSpy began(workers, &DriveWorkers::slowWaitBegan);
    QSignalSpy ended(workers, &DriveWorkers::slowWaitsEnded);

    // Calls that answer within their grace, waited for as calls or as copies: nothing is slow.
    int result = -1;
    EXPECT_TRUE(runOnDrive<int>(root, 5000, []() { return 1; }, &result));
    EXPECT_TRUE(runOnDrive<int>(root, 5000, []() { return 2; }, &result, eventsServedAtOnce()));
    EXPECT_EQ(began.count(), 0);
    EXPECT_EQ(ended.count(), 0);

    // A call that waits past its grace is slow at the first event its wait serves, and is until its
    // wait ended.
    HeldCall call;
    bool slowInTheWait = false;
    QTimer::singleShot(0, [&]() {
        slowInTheWait = workers->isWaitingSlowly();
        call.letGo();
    });
    EXPECT_TRUE(runOnDrive<int>(root, 5000, call.task(3), &result));
    EXPECT_TRUE(slowInTheWait);
    EXPECT_FALSE(workers->isWaitingSlowly());
    EXPECT_EQ(began.count(), 1);
    EXPECT_EQ(ended.count(), 1);

    // A copy's wait serves events from its start and is slow only once the grace passed; a wait
    // nested in it (the device poll on another drive) is slow with it, and both end as one.
    HeldCall copy, nested;
    QList<bool> slow;
    QTimer::singleShot(0, [&]() { slow.append(workers->isWaitingSlowly()); });
    QTimer::singleShot(2 * answerGraceMs, [&]() {
        slow.append(workers->isWaitingSlowly());
        QTimer::singleShot(0, [&]() {
            slow.append(workers->isWaitingSlowly());
            nested.letGo();
        });
        int inner = -1;
        EXPECT_TRUE(runOnDrive<int>(other, 5000, nested.task(4), &inner));
        slow.append(workers->isWaitingSlowly());
        copy.letGo();
    });
    EXPECT_TRUE(runOnDrive<int>(root, 5000, copy.task(5), &result, eventsServedAtOnce()));
    EXPECT_EQ(slow, QList<bool>({false, true, true, true}));
    EXPECT_FALSE(workers->isWaitingSlowly());
    EXPECT_EQ(began.count(), 2);
    EXPECT_EQ(ended.count(), 2);
}

// Under a hold on events (a fetch making its items inside the view's fetchMore), a call is waited
// for without serving events and only within the hold's time: one that has not answered by then
// is left to run and answered as not done, keeps its drive, and counts as stuck only once its
// device has been silent past its bound, so that a slow device that answers is never called silent.
TEST(DriveWorkers, ACallUnderAHoldOnEventsIsWaitedForWithinTheHoldsTimeThenLeftToRunWithItsDrive)
{
    DriveWorkers *workers = DriveWorkers::instance();
    QSignalSpy silent(workers, &DriveWorkers::notAnswering);
    struct Case
    {
        const char *what;
        bool answersLater; // within its bound; else it stays silent past it
    };
    for (const Case c : {Case{"a slow device", true}, Case{"a stopped device", false}}) {
        SCOPED_TRACE(c.what);
        silent.clear();
        const QString root = QStringLiteral("/media/held-back-%1/").arg(c.answersLater);
        constexpr int boundMs = 1500;
        HeldCall held;
        bool served = false;
        QTimer::singleShot(0, [&served]() { served = true; });
        int result = -1;
        bool left = false;
        QElapsedTimer clock;
        clock.start();
        {
            const DriveWorkers::EventsHeldBack hold(200);
            // Within the hold's time: taken as any call.
            EXPECT_TRUE(runOnDrive<int>(root, boundMs, []() { return 3; }, &result));
            EXPECT_EQ(result, 3);
            EXPECT_FALSE(runOnDrive<int>(root, boundMs, held.task(7), &result));
            left = hold.leftACall();
            EXPECT_TRUE(hold.timeIsUp());
        }
        EXPECT_LT(clock.elapsed(), 200 + answerGraceMs) << "the call was waited for past the hold's time";
        EXPECT_FALSE(served) << "the wait served events";
        EXPECT_TRUE(left);
        EXPECT_EQ(result, 3); // untouched
        EXPECT_TRUE(workers->isAnswering(root)) << "left, not called silent";
        EXPECT_TRUE(workers->hasCallsInFlight(root));
        bool released = false;
        workers->whenIdle(root, [&released]() { released = true; });
        EXPECT_FALSE(released) << "the drive went while the call runs";
        if (c.answersLater) {
            QTimer::singleShot(boundMs / 3, [&held]() { held.letGo(); });
            EXPECT_TRUE(QTest::qWaitFor([&]() { return released; }, 10000));
            QTest::qWait(boundMs);
            EXPECT_EQ(silent.count(), 0) << "a device that answered within its bound was called silent";
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&]() { return !workers->isAnswering(root); }, 10000));
            EXPECT_GE(clock.elapsed(), boundMs);
            EXPECT_EQ(silent.count(), 1);
            held.letGo();
            EXPECT_TRUE(QTest::qWaitFor([&]() { return released && workers->isAnswering(root); }, 10000));
        }
        EXPECT_FALSE(workers->hasCallsInFlight(root));
    }
}
