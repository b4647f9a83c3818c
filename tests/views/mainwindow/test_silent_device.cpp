// A device whose file system stops answering, on a FUSE mount whose daemon the test stops: the
// window goes on, a save that cannot finish keeps the changes, and the same save works once the
// device answers again.
#include "box_answers.h"
#include "box_script.h"
#include "constants.h"
#include "desk_fixture.h"
#include "fake_opener.h"
#include "../../models/document_fixtures.h"
#include "panes/filelistview.h"
#include "documentviews/fileview.h"
#include "stoppable_fat.h"
#include "widgets/tabdropwidget.h"
#include "widgets/waitwindow.h"

#include "channels/chplan.h"

#include "tree/devicelist.h"
#include "tree/documentfactory.h"
#include "tree/driveworkers.h"
#include "tree/section.h"
#include "tree/storage.h"
#include "test_support.h"
#include "hanging_rename.h"
#include "inside_a_device_wait.h"
#include "volume_fixtures.h"

#include "store/localdrive.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <future>
#include <memory>

#include <sys/mount.h>

using namespace Ostrel;
using TestSupport::BoxAnswers;
using TestSupport::InsideADeviceWait;

namespace {

// The text of every file below folder.
QByteArray contentsBelow(const QString &folder)
{
    QByteArray all;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

// A settings file and a result file below the mount's QX410MEM; neither needs to be a good one.
bool writeSettingsAndResultFile(const QString &mountPoint)
{
    for (const char *path : {"TVPLAN/TVPLAN01.INI", "RFSTAT/RFSTAT01.CSV"}) {
        const QString name = mountPoint + QStringLiteral("/QX410MEM/") + QLatin1String(path);
        QFile file(name);
        if (!QDir().mkpath(QFileInfo(name).path()) || !file.open(QIODevice::WriteOnly) ||
            file.write("1;2\r\n") != 5)
            return false;
    }
    return true;
}

// The storage of the volume at mountPoint once the device list has looked, with its sections made;
// null when the list did not take it.
Models::Storage *attachedDevice(Models::DeviceListModel &devices, const QString &mountPoint)
{
    devices.updateList();
    Models::Storage *storage = devices.storageByName(QStringLiteral("Drive %1/").arg(mountPoint));
    if (storage)
        storage->loadChildren();
    return storage;
}

bool makeTopFolder(const QString &mountPoint)
{
    return QDir().mkpath(mountPoint + QStringLiteral("/QX410MEM"));
}

bool makePlansFolder(const QString &mountPoint)
{
    return QDir().mkpath(mountPoint + QStringLiteral("/QX410MEM/TVPLAN"));
}

// Writes a channel plan of that name into the storage at root.
bool writePlan(const QString &root, const char *name)
{
    Models::Storage store(nullptr, root, Models::AnalyserFolderStorage);
    tChPlan *plan = ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr);
    ChPlanSetName(plan, name);
    ChPlanAddNew(plan, 0, 175250000u, nullptr);
    uint32_t id = 0;
    const bool saved = ChPlanSave(plan, store.drive(), &id) == CHPLAN_OK;
    ChPlanFree(plan);
    return saved;
}

// The main window with real documents and a television system chosen, over a stoppable device
// holding the channel plan "Town", and the local store holding "Home"; the device's QX410MEM is made
// here.
struct HungDesk : DocumentFixtures::TvSystemSetting, TestSupport::Desk
{
    explicit HungDesk(StoppableFat &device)
        : TvSystemSetting(0), Desk(true), root(device.mountPoint() + QLatin1Char('/'))
    {
        ready = QDir().mkpath(root + QStringLiteral("QX410MEM")) && writePlan(root, "Town") &&
                writePlan(local()->rootPath(), "Home");
        local()->reloadSections(-1);
        storage = ready ? attach(root) : nullptr;
        ready = storage != nullptr;
    }
    Models::File *plan(Models::Storage *on) const
    {
        Models::Section *section = TestSupport::listed(on, Models::ChannelPlanType);
        return section && section->childCount() > 0 ? section->file(0) : nullptr;
    }
    Views::TabDropWidget *tabs() const { return child<Views::TabDropWidget>("mdiArea"); }
    QString tabText(int i) const { return tabs()->tabText(i); }
    QAction *action(const char *name) const { return child<QAction>(name); }
    Views::FileView *view(int i) const { return qobject_cast<Views::FileView *>(tabs()->widget(i)); }
    // Types the name over the current tab's name field.
    void rename(const QString &name) const
    {
        auto *field = tabs()->currentWidget()->findChild<QLineEdit *>(QStringLiteral("leName"));
        field->selectAll();
        field->insert(name);
    }

    QString root;
    Models::Storage *storage = nullptr;
    bool ready = false;
};

// The device of a test: a fresh FAT image served at /media/<name> by a daemon that the test stops,
// mounted in a mount namespace of the test's own, and the device list that attaches it.
class SilentDevice : public ::testing::Test
{
protected:
    // Mounts the device (device, mountPoint) in place of the one mounted before; false, with the
    // test skipped, where none can be mounted. The first mount runs the test again inside a mount
    // namespace of its own (PrivateMounts); outside, it answers false with the inner run's outcome
    // reported, and the test ends there.
    bool mounted(const QString &name)
    {
        if (!privateMounts) {
            privateMounts = std::make_unique<PrivateMounts>();
            if (!privateMounts->ran())
                skip(privateMounts->reason());
        }
        if (!privateMounts->inside())
            return false;
        desk.reset();
        devices.reset();
        device.reset();
        mountPoint = QStringLiteral("/media/") + name;
        device = std::make_unique<StoppableFat>(TestSupport::makeTempDir(QStringLiteral("img")), mountPoint);
        if (!device->mounted)
            skip(device->reason);
        return device->mounted;
    }

    // The device's storage once a device list of its own (devices) has looked, with its sections
    // made; null when the list did not take it.
    Models::Storage *attach()
    {
        devices = std::make_unique<Models::DeviceListModel>();
        return attachedDevice(*devices, mountPoint);
    }

    // Mounts the device, has prepare write what it holds (given the mount point) and attaches it;
    // null, with the test skipped or failed, where one of them did not work, and outside the test's
    // mount namespace (see mounted).
    Models::Storage *attached(const QString &name, const std::function<bool(const QString &)> &prepare)
    {
        if (!mounted(name))
            return nullptr;
        if (!prepare(mountPoint)) {
            ADD_FAILURE() << "the files were not written on " << mountPoint.toStdString();
            return nullptr;
        }
        Models::Storage *storage = attach();
        EXPECT_NE(storage, nullptr) << "the device list did not attach " << mountPoint.toStdString();
        return storage;
    }

    // Mounts the device, has prepare write what it holds besides and opens the main window over it,
    // which lives as long as the test; null, with the test skipped or failed, where one of them did
    // not work, and outside the test's mount namespace (see mounted).
    HungDesk *deskOver(const QString &name, const std::function<bool(const QString &)> &prepare = nothingMore)
    {
        if (!mounted(name))
            return nullptr;
        if (!prepare(mountPoint)) {
            ADD_FAILURE() << "the files were not written on " << mountPoint.toStdString();
            return nullptr;
        }
        desk = std::make_unique<HungDesk>(*device);
        EXPECT_TRUE(desk->ready) << "the window did not attach " << mountPoint.toStdString();
        return desk->ready ? desk.get() : nullptr;
    }

    QString mountPoint;
    // Declared before the list, so that the list that attached the device goes first.
    std::unique_ptr<StoppableFat> device;
    std::unique_ptr<Models::DeviceListModel> devices;

private:
    static void skip(const std::string &reason) { GTEST_SKIP() << reason; }
    static bool nothingMore(const QString &) { return true; }

    std::unique_ptr<PrivateMounts> privateMounts;
    // Declared after the device, so that the window over it goes first.
    std::unique_ptr<HungDesk> desk;
};

} // namespace

TEST_F(SilentDevice, ASaveThatCannotFinishKeepsTheChangesAndWorksOnceTheDeviceAnswers)
{
    Models::Storage *storage = attached(QStringLiteral("qx-silent"), makeTopFolder);
    if (!storage)
        return;
    ASSERT_TRUE(storage->isConnected());
    Models::File *plan = storage->section(Models::ChannelPlanType)->createNewFile();
    ASSERT_NE(plan, nullptr);
    plan->setName(QStringLiteral("KEPTEDIT"));

    QTabWidget tabs;
    auto *view = new Views::FileView(&tabs);
    tabs.addTab(view, QStringLiteral("tab"));
    QObject::connect(plan, &Models::File::modificationStateChanged, view, &Views::FileView::updateState);
    view->setFile(plan);
    ASSERT_TRUE(view->isModified());

    // The storage's row tells the pane when it stops answering and when it answers again.
    const QModelIndex row = devices->indexOfItem(storage);
    int rowChanges = 0;
    QObject::connect(devices.get(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &from, const QModelIndex &) { rowChanges += from == row; });
    device->stop();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks]() { ++ticks; });
    timer.start(50);
    {
        BoxAnswers answers({QDialogButtonBox::Yes, QDialogButtonBox::Ok});
        EXPECT_FALSE(view->politeSaveChanges());
        EXPECT_EQ(answers.lastText().toStdString(), "The device does not answer. Your changes are kept.");
    }
    EXPECT_GT(ticks, 20) << "the window did not serve its events while the device was silent";
    EXPECT_TRUE(view->isModified());
    EXPECT_FALSE(storage->isAnswering());
    EXPECT_TRUE(tabs.tabText(0).startsWith(QLatin1String("!*"))) << tabs.tabText(0).toStdString();
    EXPECT_TRUE(devices->data(devices->indexOfItem(storage), Qt::DisplayRole)
                    .toString()
                    .endsWith(QLatin1String("(does not answer)")));
    EXPECT_GE(rowChanges, 1);
    const int changesWhileSilent = rowChanges;

    device->carryOn();
    EXPECT_TRUE(QTest::qWaitFor([storage]() { return storage->isAnswering(); }, 30000));
    EXPECT_TRUE(tabs.tabText(0).startsWith(QLatin1String("*"))) << tabs.tabText(0).toStdString();
    EXPECT_GT(rowChanges, changesWhileSilent);
    {
        BoxAnswers answers({QDialogButtonBox::Yes});
        EXPECT_TRUE(view->politeSaveChanges());
        EXPECT_EQ(answers.count(), 1);
    }
    EXPECT_FALSE(view->isModified());
    EXPECT_TRUE(contentsBelow(mountPoint + QStringLiteral("/QX410MEM")).contains("KEPTEDIT"));
    delete view;
}

TEST_F(SilentDevice, ListingOpeningAndRemovingOnASilentDeviceGiveUpAndLeaveTheTreeAsItWas)
{
    Models::Storage *storage = attached(QStringLiteral("qx-listing"), writeSettingsAndResultFile);
    if (!storage)
        return;
    Models::Section *plans = storage->section(Models::ChannelPlanType);
    ASSERT_TRUE(plans->hasUnloadedChildren());

    // A listing of the silent device gives up at its bound and lists nothing.
    device->stop();
    QElapsedTimer clock;
    clock.start();
    plans->loadChildren();
    EXPECT_LT(clock.elapsed(), Models::fileWorkBoundMs) << "the listing waited for the device";
    EXPECT_EQ(plans->childCount(), 0);
    EXPECT_FALSE(storage->isAnswering());
    device->carryOn();
    ASSERT_TRUE(QTest::qWaitFor([storage]() { return storage->isAnswering(); }, 30000));
    plans->loadChildren();
    ASSERT_EQ(plans->childCount(), 1);

    Models::Section *pages = storage->section(Models::RfStatisticType);
    pages->loadChildren();
    ASSERT_EQ(pages->childCount(), 1);

    // Opens and a removal that the device does not answer leave the files' items as they were.
    device->stop();
    for (Models::File *file : {pages->file(0), plans->file(0)}) {
        const bool corrupted = file->isCorrupted(); // the fixture's files are no real ones
        file->open();
        EXPECT_TRUE(file->notAnswered()) << file->fileType();
        EXPECT_FALSE(file->isOpened()) << file->fileType();
        EXPECT_EQ(file->isCorrupted(), corrupted) << file->fileType();
    }
    EXPECT_FALSE(plans->file(0)->remove());
    EXPECT_EQ(plans->childCount(), 1);
    device->carryOn();
    // The storage keeps its drive for a stuck call: it goes once the call returned.
    EXPECT_TRUE(QTest::qWaitFor([storage]() { return storage->isAnswering(); }, 30000));
}

TEST_F(SilentDevice, AnAttachThatTheDeviceDoesNotAnswerIsMadeOnceItAnswers)
{
    if (!mounted(QStringLiteral("qx-attach")))
        return;
    ASSERT_TRUE(makeTopFolder(mountPoint));
    device->stop();
    QElapsedTimer clock;
    clock.start();
    Models::Storage storage(nullptr, mountPoint + QLatin1Char('/'), Models::AnalyserFolderStorage);
    EXPECT_LT(clock.elapsed(), Models::fileWorkBoundMs) << "the attach waited for the device";
    EXPECT_FALSE(storage.isConnected());
    device->carryOn();
    EXPECT_TRUE(QTest::qWaitFor([&storage]() { return storage.isConnected(); }, 30000));
    EXPECT_TRUE(storage.isAnswering());
}

TEST_F(SilentDevice, TheModelAsksASilentDeviceForTooltipsAndCountsWithoutWaiting)
{
    Models::Storage *storage = attached(QStringLiteral("qx-tips"), writeSettingsAndResultFile);
    if (!storage)
        return;
    Models::Section *plans = storage->section(Models::ChannelPlanType);
    plans->loadChildren();
    ASSERT_EQ(plans->childCount(), 1);
    const QModelIndex file = devices->indexOfItem(plans->file(0));
    const QModelIndex pages = devices->indexOfItem(storage->section(Models::RfStatisticType));
    QSignalSpy changed(devices.get(), &QAbstractItemModel::dataChanged);

    // Asked while the device is silent, the model answers at once from what it knows: no tooltip
    // yet, and a section not listed yet may hold files. The stop's own limit lets a call that waits
    // for the device go well past the check.
    device->stop(std::chrono::seconds(20));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(devices->data(file, Qt::ToolTipRole).isValid());
    EXPECT_TRUE(devices->canFetchMore(pages));
    EXPECT_LT(clock.elapsed(), Models::answerGraceMs) << "the model waited for the device";

    // The answers come once the device answers, each with a change of its row.
    device->carryOn();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return devices->data(file, Qt::ToolTipRole).isValid(); }, 30000));
    EXPECT_TRUE(
        devices->data(file, Qt::ToolTipRole).toString().startsWith(QLatin1String("File size: 5 bytes\n")))
        << devices->data(file, Qt::ToolTipRole).toString().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return storage->isAnswering(); }, 30000));
    const auto changedRow = [&changed](const QModelIndex &index) {
        for (const QList<QVariant> &signal : qAsConst(changed))
            if (signal.at(0).toModelIndex() == index)
                return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor([&]() { return changedRow(file); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() {
            devices->canFetchMore(pages);
            return changedRow(pages);
        },
        30000));
    EXPECT_TRUE(devices->canFetchMore(pages));
    // The storage keeps its drive for a call in flight: it goes once the call returned.
    const QString root = storage->rootPath();
    EXPECT_TRUE(QTest::qWaitFor(
        [&root]() { return !Models::DriveWorkers::instance()->hasCallsInFlight(root); }, 30000));
}

TEST_F(SilentDevice, ItemsThatReadTheirHeaderAndTheDeviceTableGiveUpAtTheirBound)
{
    if (!mounted(QStringLiteral("qx-headers")))
        return;
    struct Case
    {
        int type;
        const char *path;
    };
    const Case cases[] = {{Models::SatelliteTableType, "SAT/SAT001.INI"},
                          {Models::MpegAnalysisType, "MPEGAN/MPEGAN01.BIN"}};
    for (const Case &c : cases) {
        const QString name = mountPoint + QStringLiteral("/QX410MEM/") + QLatin1String(c.path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(name).path()));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no header\r\n");
    }
    Models::Storage *storage = attach();
    ASSERT_NE(storage, nullptr);

    // Each read waits for the silent device no longer than a bound; the daemon's own limit lets
    // a read that waits for it go well past the check.
    const auto givesUp = [&](const std::function<void()> &read, const char *what) {
        device->stop(std::chrono::seconds(60));
        QElapsedTimer clock;
        clock.start();
        read();
        EXPECT_LE(clock.elapsed(), Models::fileWorkBoundMs + 5000) << what << " waited for the device";
        device->carryOn();
        EXPECT_TRUE(QTest::qWaitFor([storage]() { return storage->isAnswering(); }, 30000)) << what;
    };
    for (const Case &c : cases) {
        Models::Section *section = storage->section(c.type);
        section->loadChildren();
        ASSERT_EQ(section->childCount(), 1) << c.path;
        const quint32 id = section->file(0)->fileIdx();
        givesUp([section, &c, id]() { delete Models::createDocumentItem(section, c.type, id); }, c.path);
    }
    givesUp([storage]() { storage->loadDeviceInfo(); }, "the device table");
    EXPECT_EQ(storage->deviceInfo()->rowCount(), Constants::deviceInfoKeys.size());
}

namespace {
// The device that stops while the listing makes an item, after its walk answered, and the items
// made before that.
StoppableFat *g_stopsAtAnItem = nullptr;
int g_itemsBeforeTheStop = 0;

Models::File *stopThenMakeTheDocument(Models::Section *section, int type, uint32_t fileIdx)
{
    Models::setDocumentMaker(nullptr);
    const bool stops = g_itemsBeforeTheStop-- == 0;
    if (stops)
        g_stopsAtAnItem->stop();
    Models::File *item = Models::createDocumentItem(section, type, fileIdx);
    if (!stops)
        Models::setDocumentMaker(stopThenMakeTheDocument);
    return item;
}
} // namespace

TEST_F(SilentDevice, AListingThatTheDeviceStopsAnsweringKeepsTheItemsItReadAndListsTheRestOnceItAnswers)
{
    if (!mounted(QStringLiteral("qx-items")))
        return;
    // Documents whose items read their file when they are made: a header, a name.
    struct Case
    {
        int type;
        const char *folder;
        const char *names[3];
    };
    const Case cases[] = {
        {Models::SatelliteTableType, "SAT", {"SAT001.INI", "SAT002.INI", "SAT003.INI"}},
        {Models::MpegAnalysisType, "MPEGAN", {"MPEGAN01.BIN", "MPEGAN02.BIN", "MPEGAN03.BIN"}},
    };
    for (const Case &c : cases)
        for (const char *name : c.names)
            TestSupport::writeFile(mountPoint + QStringLiteral("/QX410MEM/%1/%2").arg(c.folder, name),
                                   "1;2\r\n");
    Models::Storage *storage = attach();
    ASSERT_NE(storage, nullptr);

    for (const Case &c : cases) {
        // Stopped at the first item, or at the second.
        for (int before = 0; before < 2; ++before) {
            Models::Section *section = storage->section(c.type);
            section->removeChildren(0, section->childCount());
            g_stopsAtAnItem = device.get();
            g_itemsBeforeTheStop = before;
            Models::setDocumentMaker(stopThenMakeTheDocument);
            QElapsedTimer clock;
            clock.start();
            section->loadChildren();
            EXPECT_LE(clock.elapsed(), Models::fileWorkBoundMs + 3000) << c.folder;
            Models::setDocumentMaker(nullptr);
            // None is shown as damaged or nameless for want of an answer.
            EXPECT_EQ(section->childCount(), before) << c.folder;
            EXPECT_FALSE(storage->isAnswering()) << c.folder;
            EXPECT_FALSE(section->hasUnloadedChildren()) << c.folder << ": listed while silent";

            EXPECT_TRUE(section->listingUnanswered()) << c.folder;

            // Once the device answers, the section lists the rest by itself.
            device->carryOn();
            ASSERT_TRUE(QTest::qWaitFor([storage]() { return storage->isAnswering(); }, 30000)) << c.folder;
            EXPECT_TRUE(QTest::qWaitFor([section]() { return section->childCount() == 3; }, 30000))
                << c.folder;
            EXPECT_FALSE(section->listingUnanswered()) << c.folder;
            EXPECT_FALSE(section->hasUnloadedChildren()) << c.folder;
        }
    }
}

TEST_F(SilentDevice, ShowingOrOpeningAFileOfASilentDeviceSaysSoAndHandsNothingToTheDesktop)
{
    if (!mounted(QStringLiteral("qx-reveal")))
        return;
    ASSERT_TRUE(writeSettingsAndResultFile(mountPoint));
    TestSupport::writeFile(mountPoint + QStringLiteral("/QX410MEM/TS/TS01.TS"), QByteArray(188, 0x47));

    DocumentFixtures::TvSystemSetting tvSystem{0};
    // What the desktop is handed; no file manager is asked, no program started.
    QTextBrowser handed;
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &handed, "setSource");
    TestSupport::FakeOpener opener;
    TestSupport::Desk desk;
    desk.volumes->plug(mountPoint + QLatin1Char('/'));
    Models::Storage *storage = attachedDevice(*desk.devices(), mountPoint);
    ASSERT_NE(storage, nullptr);
    Models::Section *streams = storage->section(Models::TransportStreamType);
    Models::Section *pages = storage->section(Models::RfStatisticType);
    streams->loadChildren();
    pages->loadChildren();
    ASSERT_EQ(streams->childCount(), 1);
    ASSERT_EQ(pages->childCount(), 1);
    // The stream's path is known before the device stops, so that only its folder is looked at then.
    Models::File *stream = streams->file(0);
    ASSERT_FALSE(stream->fullPath().isEmpty());

    device->stop();
    // "Show in folder" for the stream, "Open with application" for the page.
    for (Models::File *file : {stream, pages->file(0)}) {
        TestSupport::BoxScript boxes({QStringLiteral("OK")});
        QElapsedTimer clock;
        clock.start();
        desk.window.openFile(file);
        EXPECT_LE(clock.elapsed(), Models::probeBoundMs + 2000) << file->fileType();
        ASSERT_EQ(boxes.count(), 1) << file->fileType();
        EXPECT_EQ(boxes.seen().first().text, QStringLiteral("The device does not answer."));
    }
    EXPECT_TRUE(handed.source().isEmpty()) << handed.source().toString().toStdString();
    EXPECT_TRUE(opener.started().isEmpty());

    device->carryOn();
    ASSERT_TRUE(QTest::qWaitFor([storage]() { return storage->isAnswering(); }, 30000));
    desk.window.openFile(stream);
    EXPECT_EQ(handed.source(), QUrl::fromLocalFile(mountPoint + QStringLiteral("/QX410MEM/TS")));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

namespace {

// A tab over a channel plan of the storage: a new one named name, or with saved set, one that was
// saved there under that name first, and has been given another name since.
struct PlanTab
{
    PlanTab(Models::Storage *storage, const QString &name, bool saved)
    {
        plan = storage->section(Models::ChannelPlanType)->createNewFile();
        plan->setName(name);
        view = new Views::FileView(&tabs);
        tabs.addTab(view, QStringLiteral("tab"));
        QObject::connect(plan, &Models::File::modificationStateChanged, view, &Views::FileView::updateState);
        view->setFile(plan);
        if (!saved)
            return;
        BoxAnswers answers({QDialogButtonBox::Yes});
        EXPECT_TRUE(view->politeSaveChanges());
        plan->setName(name + QStringLiteral("X"));
        EXPECT_TRUE(view->isModified());
    }
    ~PlanTab() { delete view; }

    QTabWidget tabs;
    Views::FileView *view = nullptr;
    Models::File *plan = nullptr;
};

// Files and folders in folder, as the system shows it now.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

TEST_F(SilentDevice, ASaveReportedAsNotDoneLeavesNothingOnTheDeviceOnceItAnswers)
{
    Models::Storage *storage = attached(QStringLiteral("qx-late"), makePlansFolder);
    if (!storage)
        return;
    PlanTab tab(storage, QStringLiteral("LATEDROP"), false);

    device->stop();
    {
        BoxAnswers answers({QDialogButtonBox::Yes, QDialogButtonBox::Ok});
        EXPECT_FALSE(tab.view->politeSaveChanges());
        EXPECT_EQ(answers.lastText().toStdString(), "The device does not answer. Your changes are kept.");
    }
    // The user gives the changes up; the call the device held returns once it answers.
    const QString root = storage->rootPath();
    device->carryOn();
    ASSERT_TRUE(QTest::qWaitFor(
        [&root]() {
            return !Models::DriveWorkers::instance()->hasStuckCalls() &&
                   !Models::DriveWorkers::instance()->hasCallsInFlight(root);
        },
        30000));
    EXPECT_EQ(entriesOf(mountPoint + QStringLiteral("/QX410MEM/TVPLAN")), QStringList())
        << "the save reported as not done left a file on the device";
}

TEST_F(SilentDevice, AVolumeThatGoesUnderTheSaveQuestionOrAPendingSaveGetsNothingAndTheTabStaysModified)
{
    enum When
    {
        UnderTheQuestion,
        UnderTheQuestionWithThePoll, // the device list notices meanwhile, as its timer does
        UnderTheClosingQuestion,     // the tab is closed, and the user says to save
        WhileTheSaveWaits
    };
    for (const When when :
         {UnderTheQuestion, UnderTheQuestionWithThePoll, UnderTheClosingQuestion, WhileTheSaveWaits}) {
        Models::Storage *storage = attached(QStringLiteral("qx-pulled%1").arg(int(when)), makePlansFolder);
        if (!storage)
            return;
        PlanTab tab(storage, QStringLiteral("PULLED"), true);
        ASSERT_EQ(entriesOf(mountPoint + QStringLiteral("/QX410MEM/TVPLAN")).size(), 1);

        const QByteArray path = QFile::encodeName(mountPoint);
        BoxAnswers answers({QDialogButtonBox::Yes, QDialogButtonBox::Ok});
        if (when == WhileTheSaveWaits) {
            // The save waits on the silent device; the volume goes, and the device answers.
            device->stop();
            QTimer::singleShot(1000, [this, path]() {
                ::umount2(path.constData(), MNT_DETACH);
                device->carryOn();
            });
        } else {
            answers.beforeAnswering([&](const TestSupport::BoxSeen &box) {
                if (box.text != QLatin1String("Save?"))
                    return;
                ::umount2(path.constData(), MNT_DETACH);
                if (when == UnderTheQuestionWithThePoll)
                    devices->updateList();
            });
        }
        EXPECT_FALSE(when == UnderTheClosingQuestion ? tab.view->politeClose() : tab.view->politeSaveChanges())
            << when;
        EXPECT_EQ(answers.count(), 2) << when;
        EXPECT_TRUE(answers.lastText().contains(QLatin1String("disconnected")))
            << when << " " << answers.lastText().toStdString();
        EXPECT_TRUE(tab.view->isModified()) << when;
        EXPECT_TRUE(tab.tabs.tabText(0).contains(QLatin1Char('*'))) << when;
        EXPECT_EQ(entriesOf(mountPoint), QStringList()) << when << ": written beside the device";
        ASSERT_TRUE(
            QTest::qWaitFor([]() { return !Models::DriveWorkers::instance()->hasStuckCalls(); }, 30000));
        EXPECT_EQ(entriesOf(mountPoint), QStringList()) << when << ": written beside the device";
    }
}

TEST_F(SilentDevice, ASectionEnteredWhileItsDeviceIsSilentSaysSoAndListsItselfOnceItAnswers)
{
    Models::Storage *storage = attached(QStringLiteral("qx-enter"), writeSettingsAndResultFile);
    if (!storage)
        return;
    // The pane is not shown: the section lists itself, not a layout of the view.
    Views::FileListView pane;
    pane.setModel(devices.get());
    pane.onDoubleClicked(devices->indexOfItem(storage));
    const QModelIndex plans = devices->indexOfItem(storage->section(Models::ChannelPlanType));

    device->stop();
    QElapsedTimer clock;
    clock.start();
    pane.onDoubleClicked(plans);
    // The listing runs on the device's workers: the pane enters at once, and says that the device
    // does not answer once the listing outlasted its bound.
    EXPECT_LE(clock.elapsed(), Models::answerGraceMs + 2000) << "entering waited for the device";
    EXPECT_EQ(pane.rootIndex(), plans);
    EXPECT_EQ(devices->rowCount(plans), 0);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !pane.note().isEmpty(); }, Models::probeBoundMs + 10000));
    EXPECT_EQ(pane.note().toStdString(), "The device does not answer.");
    EXPECT_TRUE(devices->data(devices->indexOfItem(storage), Qt::DisplayRole)
                    .toString()
                    .endsWith(QLatin1String("(does not answer)")));

    device->carryOn();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return devices->rowCount(plans) == 1; }, 30000))
        << "the section did not list itself once the device answered";
    EXPECT_TRUE(pane.note().isEmpty());
}

TEST_F(SilentDevice, ASaveWhoseRenameDidNotEndInTimeIsAskedAboutAsSuchNotAsAnotherProgramsChange)
{
    auto *volumes = new TestSupport::FakeVolumes();
    const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("SN410002"));
    volumes->plug(root);
    Models::DeviceListModel devices{std::unique_ptr<Models::VolumeSource>(volumes)};
    devices.updateList();
    Models::Storage *storage = devices.storageByName(QStringLiteral("SN410002"));
    ASSERT_NE(storage, nullptr);
    storage->loadChildren();
    PlanTab tab(storage, QStringLiteral("RENAMED"), true);

    // The device renames the save's file into place and then stops answering.
    std::promise<void> release;
    TestSupport::g_renameGate = release.get_future().share();
    int (*const rename)(tFmDrive *, const char *, const char *) = storage->drive()->rename;
    storage->drive()->rename = TestSupport::renameThenHang;
    {
        BoxAnswers answers({QDialogButtonBox::Yes, QDialogButtonBox::Ok});
        EXPECT_FALSE(tab.view->politeSaveChanges());
        EXPECT_EQ(answers.lastText().toStdString(), "The device does not answer. Your changes are kept.");
    }
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([storage]() { return storage->isAnswering(); }, 30000));
    storage->drive()->rename = rename;

    // What is on the drive may be that save's: the question says so, and Yes saves.
    BoxAnswers answers({QDialogButtonBox::Yes, QDialogButtonBox::Yes});
    EXPECT_TRUE(tab.view->politeSaveChanges());
    ASSERT_EQ(answers.count(), 2);
    EXPECT_TRUE(answers.seen().at(1).text.startsWith(QLatin1String("The last save of")))
        << answers.seen().at(1).text.toStdString();
    EXPECT_FALSE(tab.view->isModified());
}

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString refusal = QStringLiteral("Waiting for a device to answer. Try again in a moment.");

// The window shown and given the keyboard, as the user's keys need it. Not qWaitForWindowActive
// alone: that counts a wait window of the window, hidden while the window was not yet shown, that
// still holds the activation.
bool shownActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window) &&
           QTest::qWaitFor([&window]() { return QApplication::activeWindow() == &window; }, 5000);
}

// A key pressed and let go as the window system gives it: to the window's shortcuts, then to the
// focus widget (focus, where given).
void press(QWidget &window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           QWidget *focus = nullptr)
{
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(window.windowHandle(), Qt::Key(key), modifiers);
}

} // namespace

TEST_F(SilentDevice, CtrlTabToATabOfASilentDeviceAndCtrlWRightAfterCloseItWithoutWaiting)
{
    HungDesk *desk = deskOver(QStringLiteral("qx-look"));
    if (!desk)
        return;
    desk->window.openFile(desk->plan(desk->storage));
    desk->window.openFile(desk->plan(desk->local()));
    ASSERT_EQ(desk->tabs()->count(), 2);
    ASSERT_EQ(desk->tabs()->currentIndex(), 1);

    // Ctrl+Tab to the device's tab makes the window ask whether its file is still there; Ctrl+W
    // comes a moment later, as the user's next key.
    device->stop();
    bool waited = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&waited]() { waited = waited || Models::DriveWorkers::instance()->isWaiting(); });
    watch.start(5);
    desk->action("actionNextFile")->trigger();
    QTimer::singleShot(100, [&desk]() { desk->action("actionCloseCurrentFile")->trigger(); });
    EXPECT_TRUE(QTest::qWaitFor([&]() { return desk->tabs()->count() == 1; }, 20000));
    EXPECT_FALSE(waited) << "the window waited for the device";
    EXPECT_EQ(desk->tabText(0), QStringLiteral(" Home"));

    // The answer that comes once the device answers finds no tab to mark.
    device->carryOn();
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() { return !Models::DriveWorkers::instance()->hasCallsInFlight(desk->storage->rootPath()); },
        30000));
    EXPECT_EQ(desk->tabs()->count(), 1);
    EXPECT_EQ(desk->tabText(0), QStringLiteral(" Home"));
}

TEST_F(SilentDevice, ClosingATabWhileAnOpenReadsItsFileOnASilentDeviceIsRefused)
{
    HungDesk *desk = deskOver(QStringLiteral("qx-open"));
    if (!desk)
        return;
    Models::File *town = desk->plan(desk->storage);
    ASSERT_NE(town, nullptr);
    desk->window.openFile(desk->plan(desk->local()));
    ASSERT_EQ(desk->tabs()->count(), 1);
    ASSERT_TRUE(shownActive(desk->window));

    // The device stops once the document was read, as its view is made: the view's look at the
    // file on the drive waits, and Ctrl+W comes then.
    struct StopAtTheView : QObject
    {
        StoppableFat *device;
        explicit StopAtTheView(StoppableFat *d) : device(d) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::ChildAdded && device) {
                device->stop();
                device = nullptr;
            }
            return false;
        }
    } stopAtTheView(device.get());
    desk->tabs()->installEventFilter(&stopAtTheView);
    QString told;
    InsideADeviceWait closing([&]() {
        press(desk->window, Qt::Key_W, Qt::ControlModifier);
        told = desk->popupText();
        device->carryOn();
    });
    desk->window.openFile(town);
    desk->tabs()->removeEventFilter(&stopAtTheView);
    EXPECT_TRUE(closing.ran());
    EXPECT_EQ(told, refusal);
    ASSERT_EQ(desk->tabs()->count(), 2);
    EXPECT_EQ(desk->tabText(desk->tabs()->currentIndex()), QStringLiteral(" Town"));
    EXPECT_EQ(desk->tabText(0), QStringLiteral(" Home"));
}

TEST_F(SilentDevice, ACommandGivenWhileASaveWaitsForTheDeviceIsRefusedAndTheSaveGoesOn)
{
    HungDesk *desk = deskOver(QStringLiteral("qx-save"));
    if (!desk)
        return;
    Models::File *town = desk->plan(desk->storage);
    ASSERT_NE(town, nullptr);
    const QString path = town->fullPath();
    desk->window.openFile(town);
    const QPointer<Views::FileView> view = desk->view(0);
    ASSERT_NE(view, nullptr);
    // The device pane shows the device's plans and the local pane the local ones, each with its
    // plan selected.
    desk->devicePane()->onDoubleClicked(desk->devices()->indexOfItem(desk->storage));
    desk->devicePane()->onDoubleClicked(desk->devices()->indexOfItem(town->section()));
    ASSERT_EQ(desk->devicePane()->currentIndex(), desk->devices()->indexOfItem(town));
    Models::File *home = desk->plan(desk->local());
    desk->localPane()->onDoubleClicked(desk->localModel()->indexOfItem(home->section()));
    ASSERT_EQ(desk->localPane()->currentIndex(), desk->localModel()->indexOfItem(home));
    ASSERT_TRUE(shownActive(desk->window));

    // Each command comes while the save's look at the file on the device waits, as the user gives
    // it; a question it would ask is answered No.
    struct Case
    {
        const char *key;
        std::function<void()> give;
        const char *name;
    };
    const Case cases[] = {
        {"Ctrl+W", [&]() { press(desk->window, Qt::Key_W, Qt::ControlModifier); }, "Roof"},
        {"Ctrl+S", [&]() { press(desk->window, Qt::Key_S, Qt::ControlModifier); }, "Hill"},
        {"Ctrl+Z", [&]() { press(desk->window, Qt::Key_Z, Qt::ControlModifier); }, "Yard"},
        {"Delete in the pane", [&]() { press(desk->window, Qt::Key_Delete, {}, desk->devicePane()); },
         "Dale"},
        {"opening another file", [&]() { press(desk->window, Qt::Key_Return, {}, desk->localPane()); },
         "Moor"},
    };
    for (const Case &c : cases) {
        desk->rename(QLatin1String(c.name));
        ASSERT_TRUE(view->isModified()) << c.key;
        device->stop();
        TestSupport::BoxScript boxes({QStringLiteral("Yes"), QStringLiteral("No")});
        QString told;
        InsideADeviceWait pressing([&]() {
            c.give();
            told = desk->popupText();
            device->carryOn();
        });
        view->saveAction()->trigger();
        EXPECT_TRUE(pressing.ran()) << c.key;
        EXPECT_EQ(told, refusal) << c.key;
        ASSERT_FALSE(view.isNull()) << c.key;
        QStringList texts;
        for (const TestSupport::ScriptedBox &box : boxes.seen())
            texts.append(box.text);
        EXPECT_EQ(texts, QStringList{QStringLiteral("Save?")})
            << c.key << ": " << texts.join('|').toStdString();
        EXPECT_EQ(desk->tabs()->count(), 1) << c.key;
        EXPECT_FALSE(view->isModified()) << c.key;
        EXPECT_EQ(desk->tabText(0), QLatin1Char(' ') + QLatin1String(c.name)) << c.key;
        EXPECT_TRUE(bytesOf(path).contains(QByteArray("name = ") + c.name)) << c.key;
    }
}

// The panes are held under a copy's wait window, and Qt drops their focus; the window gives it back
// as the wait window goes. A key or a click that the window refuses in the wait is not the user's
// move elsewhere that would keep it from doing so.
TEST_F(SilentDevice, AnInputRefusedWhileACopyWaitsForTheDeviceLeavesTheFocusToComeBackToThePane)
{
    HungDesk *desk = deskOver(QStringLiteral("qx-copy"));
    if (!desk)
        return;
    Models::File *town = desk->plan(desk->storage);
    ASSERT_NE(town, nullptr);
    desk->devicePane()->onDoubleClicked(desk->devices()->indexOfItem(desk->storage));
    desk->devicePane()->onDoubleClicked(desk->devices()->indexOfItem(town->section()));
    ASSERT_EQ(desk->devicePane()->currentIndex(), desk->devices()->indexOfItem(town));
    QWindow *window = desk->window.windowHandle();
    const auto onThePath = [desk]() {
        auto *path = desk->child<QLineEdit>("devicesCwd");
        return path->mapTo(&desk->window, path->rect().center());
    };

    struct Case
    {
        const char *name;
        std::function<void()> give;
    };
    const Case cases[] = {
        {"Return", [window]() { QTest::keyClick(window, Qt::Key_Return); }},
        {"a click on the path line", [window, onThePath]() {
             QTest::mouseClick(window, Qt::LeftButton, {}, onThePath());
         }},
    };
    const QString local = desk->local()->rootPath();
    const QStringList before = TestSupport::filesOnDisk(local);
    for (const Case &c : cases) {
        ASSERT_TRUE(shownActive(desk->window)) << c.name;
        desk->devicePane()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(desk->devicePane()->hasFocus()) << c.name;
        device->stop();
        TestSupport::BoxScript boxes({QStringLiteral("Yes")});
        QString told;
        InsideADeviceWait pressing([&]() {
            c.give();
            told = desk->popupText();
            device->carryOn();
        });
        desk->window.onCopyItemsRequest({town}, desk->local());
        EXPECT_TRUE(pressing.ran()) << c.name;
        // A copy under way: its notice comes before the device's.
        EXPECT_EQ(told, QStringLiteral("A command is running. Try again once it has ended.")) << c.name;
        QStringList arrived = TestSupport::filesOnDisk(local);
        for (const QString &file : before)
            arrived.removeOne(file);
        EXPECT_EQ(arrived.size(), 1) << c.name << ": " << arrived.join('|').left(200).toStdString();
        // The window system hands the keys back to the window in its own time.
        const bool active = QTest::qWaitFor([desk]() { return QApplication::activeWindow() == &desk->window; }, 5000);
        EXPECT_TRUE(active) << c.name;
        const QWidget *focus = QApplication::focusWidget();
        EXPECT_EQ(focus, desk->devicePane()) << c.name << ": " << (focus ? focus->objectName().toStdString() : "none");
        // The next copy finds no namesake.
        for (const QString &file : arrived) // "FOLDER/NAME=content"
            QFile::remove(local + QStringLiteral("QX410MEM/") + file.section(QLatin1Char('='), 0, 0));
        desk->local()->reloadSections(-1);
    }
}

TEST_F(SilentDevice, ClosingTheWindowWhileASaveWaitsForTheDeviceClosesItOnceTheSaveReturned)
{
    HungDesk *desk = deskOver(QStringLiteral("qx-quit"));
    if (!desk)
        return;
    Models::File *town = desk->plan(desk->storage);
    ASSERT_NE(town, nullptr);
    const QString path = town->fullPath();
    desk->window.openFile(town);
    // Whether another program changed the file since it was opened: the save then asks, after its
    // wait, whether to overwrite it, and the close comes only once that was answered.
    struct Case
    {
        const char *name;
        bool changedMeanwhile;
        QStringList answers;
        QStringList titles;
    };
    const Case cases[] = {
        {"Roof", false, {"Yes"}, {"File was modified"}},
        {"Hill", true, {"Yes", "Overwrite"}, {"File was modified", "File was changed"}},
    };
    for (const Case &c : cases) {
        desk->rename(QLatin1String(c.name));
        desk->window.show();
        if (c.changedMeanwhile)
            TestSupport::writeFile(path, bytesOf(path) + "; another program\r\n");

        device->stop();
        TestSupport::BoxScript boxes(c.answers);
        bool closedAtOnce = true;
        InsideADeviceWait closing([&]() {
            closedAtOnce = desk->window.close();
            device->carryOn();
        });
        desk->view(0)->saveAction()->trigger();
        EXPECT_TRUE(closing.ran()) << c.name;
        EXPECT_FALSE(closedAtOnce) << c.name;
        EXPECT_TRUE(QTest::qWaitFor([&]() { return !desk->window.isVisible(); }, 20000)) << c.name;
        EXPECT_EQ(boxes.titles(), c.titles) << c.name;
        EXPECT_TRUE(bytesOf(path).contains(QByteArray("name = ") + c.name)) << c.name;
    }
}

TEST_F(SilentDevice, ASnapshotsTabChangesItsMarksWithoutAskingTheSilentDevice)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
    const auto writeSnapshot = [&png](const QString &mountPoint) {
        TestSupport::writeFile(mountPoint + QStringLiteral("/QX410MEM/SNAPSHOT/SNAP0001.PNG"), png);
        return true;
    };
    HungDesk *desk = deskOver(QStringLiteral("qx-snap"), writeSnapshot);
    if (!desk)
        return;
    Models::Section *snapshots = TestSupport::listed(desk->storage, Models::SnapshotType);
    ASSERT_EQ(snapshots->childCount(), 1);
    desk->window.openFile(snapshots->file(0));
    Views::FileView *view = desk->view(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(desk->tabText(0), QStringLiteral(" SNAP0001.PNG"));

    device->stop();
    QElapsedTimer clock;
    clock.start();
    view->onStorageDisconnected();
    EXPECT_LT(clock.elapsed(), Models::answerGraceMs) << "the tab waited for the device";
    EXPECT_EQ(desk->tabText(0), QStringLiteral("! SNAP0001.PNG"));
}

namespace {

// Whether the window shows now that it waits: its wait window is up, or the cursor is the busy one.
bool showsThatItWaits(const QWidget &window)
{
    const auto *wait = window.findChild<Views::WaitWindow *>();
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return (wait && wait->isVisible()) || (cursor && cursor->shape() == Qt::BusyCursor);
}

// Looks at the window every 20 ms from its making on: when it first showed that it waits.
struct WaitShownAt
{
    explicit WaitShownAt(const QWidget &window) : window(window)
    {
        clock.start();
        QObject::connect(&timer, &QTimer::timeout, [this]() {
            if (firstMs < 0 && showsThatItWaits(this->window))
                firstMs = clock.elapsed();
        });
        timer.start(20);
    }

    const QWidget &window;
    QElapsedTimer clock;
    QTimer timer;
    qint64 firstMs = -1;
};

} // namespace

TEST_F(SilentDevice, AnOpenOrASaveThatWaitsForTheStoppedDeviceShowsThatItWaitsUntilItGivesUp)
{
    HungDesk *desk = deskOver(QStringLiteral("qx-busy"));
    if (!desk)
        return;
    Models::File *town = desk->plan(desk->storage);
    ASSERT_NE(town, nullptr);
    // Within a second of the device's stop the window shows that it waits, and it does no longer
    // once the wait gave up and the box says so.
    const auto showsUntilTheBox = [&](const char *what, const std::function<void()> &command,
                                      const QStringList &answers, const QString &told) {
        device->stop();
        TestSupport::BoxScript boxes(answers);
        bool shownAtTheBox = true;
        boxes.beforeAnswering([&](const TestSupport::ScriptedBox &box) {
            if (box.text == told)
                shownAtTheBox = showsThatItWaits(desk->window);
        });
        WaitShownAt shown(desk->window);
        command();
        EXPECT_GE(shown.firstMs, 0) << what << ": the window never showed that it waits";
        EXPECT_LE(shown.firstMs, 1000) << what;
        ASSERT_FALSE(boxes.seen().isEmpty()) << what;
        EXPECT_EQ(boxes.seen().last().text, told) << what;
        EXPECT_FALSE(shownAtTheBox) << what << ": still shown once the wait gave up";
        EXPECT_FALSE(showsThatItWaits(desk->window)) << what;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << what;
        device->carryOn();
        EXPECT_TRUE(QTest::qWaitFor([&]() { return desk->storage->isAnswering(); }, 30000)) << what;
    };

    showsUntilTheBox("open", [&]() { desk->window.openFile(town); }, {QStringLiteral("OK")},
                     QStringLiteral("The device does not answer."));
    EXPECT_EQ(desk->tabs()->count(), 0);

    desk->window.openFile(town);
    ASSERT_EQ(desk->tabs()->count(), 1);
    desk->rename(QStringLiteral("Roof"));
    showsUntilTheBox("save", [&]() { desk->view(0)->saveAction()->trigger(); },
                     {QStringLiteral("Yes"), QStringLiteral("OK")},
                     QStringLiteral("The device does not answer. Your changes are kept."));
    EXPECT_TRUE(desk->view(0)->isModified());
}

// A copy from a stopped stick waits for the names of its files with the wait window's Cancel
// offered, and Escape is heard at once: the copy ends as soon as the call in hand gives up, with
// nothing copied.
TEST_F(SilentDevice, ACopyThatWaitsForTheStoppedDeviceOffersItsCancelAndEscapeEndsItWithNothingCopied)
{
    HungDesk *desk = deskOver(QStringLiteral("qx-names"));
    if (!desk)
        return;
    const QStringList localBefore = TestSupport::filesOnDisk(desk->local()->rootPath());
    auto *wait = desk->window.findChild<Views::WaitWindow *>();
    auto *cancel = desk->window.findChild<QPushButton *>(QStringLiteral("cancelButton"));
    ASSERT_TRUE(wait && cancel);
    bool offered = false, heard = false;
    QTimer inTheWait;
    QObject::connect(&inTheWait, &QTimer::timeout, [&]() {
        if (offered || !Models::DriveWorkers::instance()->isWaiting() || !wait->isVisible())
            return;
        offered = cancel->isVisible() && cancel->isEnabled();
        QApplication::setActiveWindow(&desk->window);
        QTest::keyClick(&desk->window, Qt::Key_Escape);
        heard = !cancel->isEnabled();
        inTheWait.stop();
    });
    inTheWait.start(10);
    device->stop();
    TestSupport::BoxScript boxes({QStringLiteral("Yes")});
    desk->window.onCopyItemsRequest({desk->storage}, desk->local());
    inTheWait.stop();
    EXPECT_TRUE(offered) << "the copy waited without its Cancel";
    EXPECT_TRUE(heard) << "Escape was not heard while the device was silent";
    EXPECT_EQ(boxes.titles(), QStringList({"Copy"}));
    EXPECT_EQ(desk->popupText(), QStringLiteral("Canceled"));
    EXPECT_EQ(TestSupport::filesOnDisk(desk->local()->rootPath()), localBefore);
    device->carryOn();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return desk->storage->isAnswering(); }, 30000));
}

// A copy of a plan that My Computer holds under the same name, from a stopped stick: Escape or a
// close given while the copy waits for the stick ends it with no question asked afterwards, and
// nothing copied.
TEST_F(SilentDevice, ACopyCancelledWhileItWaitsForTheDeviceAsksNoSameNameQuestion)
{
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "a close" : "Escape");
        HungDesk *desk = deskOver(QStringLiteral("qx-namesake"));
        if (!desk)
            return;
        desk->window.show();
        ASSERT_TRUE(writePlan(desk->local()->rootPath(), "Town"));
        desk->local()->reloadSections(-1);
        Models::File *town = desk->plan(desk->storage);
        ASSERT_NE(town, nullptr);
        const QStringList localBefore = TestSupport::filesOnDisk(desk->local()->rootPath());
        auto *wait = desk->window.findChild<Views::WaitWindow *>();
        ASSERT_NE(wait, nullptr);
        bool given = false;
        QTimer inTheWait;
        QObject::connect(&inTheWait, &QTimer::timeout, [&]() {
            if (given || !Models::DriveWorkers::instance()->isWaiting() || !wait->isVisible())
                return;
            given = true;
            if (close) {
                EXPECT_FALSE(desk->window.close()) << "the window closed under the copy";
            } else {
                QApplication::setActiveWindow(&desk->window);
                QTest::keyClick(&desk->window, Qt::Key_Escape);
            }
        });
        inTheWait.start(10);
        device->stop();
        TestSupport::BoxScript boxes({QStringLiteral("Yes"), QStringLiteral("Replace")});
        desk->window.onCopyItemsRequest({town}, desk->local());
        inTheWait.stop();
        EXPECT_TRUE(given) << "the copy did not wait for the device";
        EXPECT_EQ(boxes.titles(), QStringList({"Copy"}));
        EXPECT_EQ(desk->popupText(), QStringLiteral("Canceled"));
        EXPECT_EQ(TestSupport::filesOnDisk(desk->local()->rootPath()), localBefore);
        if (close) {
            EXPECT_TRUE(QTest::qWaitFor([&]() { return !desk->window.isVisible(); }, 10000))
                << "the close was not made";
        }
        device->carryOn();
        EXPECT_TRUE(QTest::qWaitFor([&]() { return desk->storage->isAnswering(); }, 30000));
    }
}

TEST(DeviceWaits, AnOpenAndASaveThatTheDeviceAnswersWithinTheGraceShowNoWait)
{
    DocumentFixtures::TvSystemSetting tvSystem{0};
    TestSupport::Desk desk(true);
    const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-QUICK"));
    ASSERT_TRUE(writePlan(root, "Town"));
    Models::Storage *storage = desk.attach(root);
    ASSERT_NE(storage, nullptr);
    Models::File *town = TestSupport::fileNamed(storage, Models::ChannelPlanType, QStringLiteral("Town"));
    ASSERT_NE(town, nullptr);

    // The wait window is never shown, not even for a moment, and no wait grows slow.
    struct Shows : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::Show;
            return false;
        }
    } shows;
    auto *wait = desk.window.findChild<Views::WaitWindow *>();
    ASSERT_NE(wait, nullptr);
    wait->installEventFilter(&shows);
    QSignalSpy slow(Models::DriveWorkers::instance(), &Models::DriveWorkers::slowWaitBegan);

    desk.window.openFile(town);
    auto *tabs = desk.child<Views::TabDropWidget>("mdiArea");
    ASSERT_EQ(tabs->count(), 1);
    auto *name = tabs->currentWidget()->findChild<QLineEdit *>(QStringLiteral("leName"));
    ASSERT_NE(name, nullptr);
    name->selectAll();
    name->insert(QStringLiteral("Roof"));
    auto *view = qobject_cast<Views::FileView *>(tabs->currentWidget());
    ASSERT_NE(view, nullptr);
    {
        TestSupport::BoxScript boxes({QStringLiteral("Yes")});
        view->saveAction()->trigger();
        EXPECT_EQ(boxes.count(), 1);
    }
    EXPECT_FALSE(view->isModified());
    EXPECT_EQ(shows.count, 0);
    EXPECT_EQ(slow.count(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    wait->removeEventFilter(&shows);
}
