// Remove files and Clear section on a device: the files go in one call with the window served,
// under the command's wait window and its bar, and the notice and the rows say what went, also
// where the device stops answering part way.
#include "box_script.h"
#include "desk_fixture.h"
#include "event_gaps.h"

#include "widgets/waitwindow.h"

#include "store/drive.h"
#include "store/localdrive.h"
#include "tree/driveworkers.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>

using namespace Ostrel;
using TestSupport::BoxScript;
using TestSupport::Desk;
using TestSupport::EventGaps;
using TestSupport::filesOnDisk;
using TestSupport::listed;

namespace {

enum class Command
{
    ClearSection,
    RemoveFiles
};

const char *nameOf(Command command)
{
    return command == Command::ClearSection ? "Clear section" : "Remove files";
}

// Answers the command's question with Yes and runs it on the rows.
void give(Desk &desk, Command command, const QModelIndexList &rows)
{
    BoxScript boxes({QStringLiteral("Yes")});
    if (command == Command::ClearSection)
        desk.window.clearSections(rows, desk.devices());
    else
        desk.window.removeFiles(rows, desk.devices());
    EXPECT_EQ(boxes.count(), 1);
}

QString noticeOf(Command command, int removed)
{
    return command == Command::ClearSection
               ? QStringLiteral("%1 files was removed").arg(removed)
               : QStringLiteral("%1 file(s) was successfully removed").arg(removed);
}

// An analyser volume holding count channel logs and the given further files.
QString volumeWithLogs(int count, const QStringList &others = {})
{
    QStringList files = others;
    for (int i = 1; i <= count; ++i)
        files << QString::asprintf("TVLOG/TVLOG%03d.CSV", i);
    return TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), files);
}

// Each removal on the drive takes delayMs; once stopAfter removals went, the next waits as on a
// device that stopped answering, until the test lets it go (or a bound passes, so that a test
// whose awaited event never came fails rather than hangs).
std::atomic<int> g_removeDelayMs{0};
std::atomic<int> g_removalsBeforeTheStop{-1};
std::shared_future<void> g_stopGate;

int removal(tFmDrive *drive, const char *path)
{
    if (g_removalsBeforeTheStop.fetch_sub(1) == 0)
        g_stopGate.wait_for(std::chrono::seconds(40));
    QThread::msleep(unsigned(g_removeDelayMs.load()));
    return LocalDriveRemove(drive, path);
}

struct SlowRemovals
{
    SlowRemovals(Models::Storage *storage, int delayMs, int stopAfter = -1)
    {
        g_removeDelayMs = delayMs;
        g_removalsBeforeTheStop = stopAfter;
        g_stopGate = stop.get_future().share();
        storage->drive()->remove = removal;
    }
    ~SlowRemovals()
    {
        letGo();
        g_removeDelayMs = 0;
        g_removalsBeforeTheStop = -1;
    }
    void letGo()
    {
        if (!letGone)
            stop.set_value();
        letGone = true;
    }
    std::promise<void> stop;
    bool letGone = false;
};

// The names of the files a section lists, sorted.
QStringList listedNames(Models::Section *section)
{
    QStringList names;
    for (int i = 0; i < section->childCount(); ++i)
        names << section->child(i)->displayName();
    names.sort();
    return names;
}

// The names of the files below a folder of the volume, sorted.
QStringList namesOnDisk(const QString &root, const QString &folder)
{
    QStringList names;
    for (const QString &file : filesOnDisk(root))
        if (file.startsWith(folder + QLatin1Char('/')))
            names << file.section(QLatin1Char('/'), 1).section(QLatin1Char('='), 0, 0);
    return names;
}

} // namespace

// A full section of a slow device, each removal well within a call's grace: the files go in one call
// whose wait serves the window from its start, under the wait window, whose bar rises as they go to
// its end; the notice counts them, and their rows go.
TEST(Removals, AFullSectionRemovedFromASlowDeviceKeepsTheWindowAnsweringUnderABarThatRisesAsTheFilesGo)
{
    for (const Command command : {Command::ClearSection, Command::RemoveFiles}) {
        SCOPED_TRACE(nameOf(command));
        Desk desk;
        const int count = 999;
        const QString root = volumeWithLogs(count, {QStringLiteral("TVPLAN/TVPLAN01.INI")});
        Models::Storage *device = desk.attach(root);
        ASSERT_NE(device, nullptr);
        Models::Section *logs = listed(device, Models::ChannelLogType);
        ASSERT_EQ(logs->childCount(), count);
        SlowRemovals slow(device, 2); // 2 s in all
        auto *bar = desk.window.findChild<QProgressBar *>();
        auto *wait = desk.window.findChild<Views::WaitWindow *>();
        ASSERT_TRUE(bar && wait);
        QList<int> values;
        QObject::connect(bar, &QProgressBar::valueChanged, [&values](int value) { values.append(value); });
        bool waitShown = false;
        EventGaps gaps;
        gaps.atEachTick = [&]() { waitShown = waitShown || wait->isVisible(); };

        give(desk, command, {desk.devices()->indexOfItem(logs)});
        EXPECT_LT(gaps.stop(), 500) << "the window went unanswered";
        EXPECT_TRUE(waitShown);
        EXPECT_FALSE(wait->isVisible());
        // From the empty bar it shows with, rising with the files to its end.
        ASSERT_GE(values.size(), 6) << "the bar stood still while the files went";
        for (int i = 1; i < values.size(); ++i)
            EXPECT_GT(values.at(i), values.at(i - 1)) << "at " << i;
        EXPECT_EQ(values.last(), 100);
        EXPECT_EQ(desk.popupText(), noticeOf(command, count));
        EXPECT_EQ(filesOnDisk(root), QStringList({"TVPLAN/TVPLAN01.INI=x"}));
        EXPECT_EQ(logs->childCount(), 0);
    }
}

// The device stops answering part way: the removal gives up once it has been silent past its bound,
// with the window answering meanwhile. The notice counts exactly the files that went, every file
// still on the device is listed still, and the removal under way when it stopped is the only one
// that may still be made once it answers.
TEST(Removals, ARemovalThatTheDeviceStopsAnsweringPartWayCountsWhatWentAndLeavesTheRestListed)
{
    for (const Command command : {Command::ClearSection, Command::RemoveFiles}) {
        SCOPED_TRACE(nameOf(command));
        Desk desk;
        const int logCount = 20;
        const QString root = volumeWithLogs(
            logCount, {QStringLiteral("RFSTAT/RFSTAT01.CSV"), QStringLiteral("RFSTAT/RFSTAT02.CSV")});
        Models::Storage *device = desk.attach(root);
        ASSERT_NE(device, nullptr);
        Models::Section *logs = listed(device, Models::ChannelLogType);
        Models::Section *pages = listed(device, Models::RfStatisticType);
        ASSERT_EQ(logs->childCount(), logCount);
        ASSERT_EQ(pages->childCount(), 2);
        // Remove files takes a page first, then the section's logs.
        QModelIndexList rows{desk.devices()->indexOfItem(logs)};
        if (command == Command::RemoveFiles)
            rows.prepend(desk.devices()->indexOfItem(pages->child(0)));
        const int before = filesOnDisk(root).size();
        constexpr int wentBeforeTheStop = 8;
        SlowRemovals stops(device, 0, wentBeforeTheStop);
        EventGaps gaps;

        give(desk, command, rows);
        EXPECT_LT(gaps.stop(), 1000) << "the window went unanswered";
        EXPECT_FALSE(device->isAnswering());
        EXPECT_EQ(desk.popupText(), noticeOf(command, wentBeforeTheStop));
        EXPECT_EQ(filesOnDisk(root).size(), before - wentBeforeTheStop);
        EXPECT_EQ(listedNames(logs), namesOnDisk(root, QStringLiteral("TVLOG")));
        EXPECT_EQ(listedNames(pages), namesOnDisk(root, QStringLiteral("RFSTAT")));

        stops.letGo();
        ASSERT_TRUE(QTest::qWaitFor([device]() { return device->isAnswering(); }, 30000));
        EXPECT_GE(filesOnDisk(root).size(), before - wentBeforeTheStop - 1);
    }
}

// Clear section takes what the user saw: a section listed whole clears the files it shows, and a
// file that another program wrote since stays, listed once the section lists again; a section
// never entered clears every file its folder holds.
TEST(Removals, ClearSectionRemovesTheFilesItShowsAndLeavesOneWrittenSinceByAnotherProgram)
{
    struct Case
    {
        const char *name;
        bool entered;
        QStringList left;
    };
    const Case cases[] = {
        {"listed before", true, {QStringLiteral("TVLOG/TVLOG004.CSV=x")}},
        {"never entered", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        const QString root = volumeWithLogs(3);
        Models::Storage *device = desk.attach(root);
        ASSERT_NE(device, nullptr);
        Models::Section *logs = c.entered ? listed(device, Models::ChannelLogType)
                                          : device->section(Models::ChannelLogType);
        ASSERT_NE(logs, nullptr);
        TestSupport::writeFile(root + QStringLiteral("QX410MEM/TVLOG/TVLOG004.CSV"));

        give(desk, Command::ClearSection, {desk.devices()->indexOfItem(logs)});
        EXPECT_EQ(desk.popupText(), noticeOf(Command::ClearSection, c.entered ? 3 : 4));
        EXPECT_EQ(filesOnDisk(root), c.left);
    }
}
