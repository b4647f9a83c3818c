/*
 * Drives the main window with fake volumes, canned answers for its message boxes and test
 * documents, then checks what a user would see: titles, panes, tabs, notices and stored layout.
 * The tests share a fixture that owns the window and finds its widgets by object name. Volumes are
 * plugged or unplugged first and noticed only at the next poll, which a test either calls itself
 * or leaves to the window's timer. Work queued by a poll, such as a download offer, needs the
 * event loop to run before it can be checked. The layout tests also pass state from one window to
 * the next through QSettings.
 */
#include "appearance_fixtures.h"
#include "box_answers.h"
#include "meta_types.h"
#include "queued_work.h"
#include "test_document.h"
#include "volume_fixtures.h"

#include "dialogs/aboutdialog.h"
#include "dialogs/configurationdialog.h"
#include "panes/filelistview.h"
#include "documentviews/fileview.h"
#include "tree/documentfactory.h"
#include "mainwindow/mainwindow.h"
#include "widgets/elidedpath.h"
#include "widgets/messagebox.h"
#include "widgets/popupwidget.h"
#include "widgets/tabdropwidget.h"
#include "widgets/waitwindow.h"

#include "tree/devicelist.h"
#include "tree/section.h"
#include "constants.h"
#include "settingskeys.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <QDockWidget>
#include <QFontMetrics>
#include <QToolBar>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

using namespace Ostrel;
using Ostrel::Views::FileListView;
using Ostrel::Views::FileView;
using Ostrel::Views::MainWindow;
using TestSupport::BoxAnswers;
using TestSupport::FakeVolumes;
using TestSupport::TestDocument;

namespace {

// The member order matters: volumes is initialised first, and window then takes ownership of it
// through the unique_ptr. The raw pointer stays behind only so that tests can plug and unplug, and
// is valid as long as the window keeps its source.
struct Window
{
    FakeVolumes *volumes = new FakeVolumes();
    MainWindow window{nullptr, std::unique_ptr<Models::VolumeSource>(volumes)};

    // The window member is already built when this body runs. Removing the keys means that a
    // layout found in the settings later was written by a window closed after this point, which
    // the close test relies on.
    Window()
    {
        QSettings settings;
        settings.remove(Settings::geometryKey);
        settings.remove(Settings::windowStateKey);
    }

    // Finds a descendant by object name and type. It gives null when either does not match, and
    // most callers dereference the result at once, so renaming a widget in the form breaks the
    // tests here.
    template <typename T>
    T *child(const char *name) const
    {
        return window.findChild<T *>(QLatin1String(name));
    }
    FileListView *devicePane() const { return child<FileListView>("deviceView"); }
    FileListView *localPane() const { return child<FileListView>("localStorageView"); }
    // The cast is unchecked: it relies on the device pane showing the device list model directly,
    // with no proxy model in between.
    Models::DeviceListModel *devices() const
    {
        return static_cast<Models::DeviceListModel *>(devicePane()->model());
    }
    Views::TabDropWidget *tabs() const { return child<Views::TabDropWidget>("mdiArea"); }
    // Reads the notice from the first label inside the popup. A popup without a label gives an
    // empty string, but the popup itself must exist.
    QString popupText() const
    {
        auto *label = child<Views::PopupWidget>("_popup")->findChild<QLabel *>();
        return label ? label->text() : QString();
    }
    // Runs the device check at once, so that a test need not wait for the timer or even show the
    // window.
    void poll() { devices()->updateList(); }
    // A failed ASSERT returns only from this method, not from the test that called it, so the test
    // carries on with its own checks.
    void show()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

// A tab over a file of the given section, registered with the window as opening does it.
FileView *openView(Window &w, Models::File *file)
{
    auto *view = new FileView(w.tabs());
    w.tabs()->addTab(view, QString());
    view->setFile(file);
    w.window.updateFileUuid(view, file->uuid(QUuid()));
    return view;
}

// The title the X11 platform hands the window system (_NET_WM_NAME) for a shown window: the
// window's title, followed by " \u2014 " and the application's display name when one is set (unset,
// it reads back as the application's name), or the application's name alone for an empty title.
QString titleSeenByWindowSystem(QWidget *window)
{
    // A widget has no window handle until its native window is created, so one that was not shown
    // yet counts as having an empty title.
    const QString title = window->windowHandle() ? window->windowHandle()->title() : QString();
    const QString display = QGuiApplication::applicationDisplayName();
    const QString name = QCoreApplication::applicationName();
    if (display != name && !title.endsWith(display))
        return title.isEmpty() ? display : title + QStringLiteral(" \u2014 ") + display;
    return title.isEmpty() ? name : title;
}

} // namespace

// The expected titles carry no suffix, so a separate display name being set would fail the test
// too: "Configuration" would then be seen with the display name after it.
TEST(MainWindow, WindowsKeepTheirOwnTitlesAndUntitledOnesCarryTheProgramsName)
{
    Window w;
    w.show();
    const QString programName = QStringLiteral("QX-410 Synchronization Tool");
    // This dialog and those below are stack objects with the main window as parent. Declared after
    // w, they are destroyed before it and leave its child list; otherwise the parent would delete
    // them as well.
    Views::ConfigurationDialog configuration(&w.window);
    Views::AboutDialog about(QStringLiteral("QX410"), QStringLiteral("1.0"), &w.window);
    Views::WaitWindow wait(&w.window);
    Views::MessageBox box(Views::MessageBox::Critical, QStringLiteral("Error"), QStringLiteral("Text"),
                          QDialogButtonBox::Ok, &w.window);
    QMessageBox blank(QMessageBox::Information, QStringLiteral(" "), QStringLiteral("Text"), QMessageBox::Ok,
                      &w.window);
    QWidget retitled;
    retitled.setWindowTitle(QStringLiteral("Before"));
    const struct
    {
        QWidget *window;
        QString seen;
    } cases[] = {
        {&w.window, programName},
        {&configuration, QStringLiteral("Configuration")},
        {&about, programName}, // the form's title is empty
        {&wait, QStringLiteral("In progress...")},
        {&box, QStringLiteral("Dialog")}, // the form's, behind the box's own title strip
        {&blank, QStringLiteral(" ")},
        {&retitled, QStringLiteral("Before")},
    };
    // The windows stay shown after their turn, because the retitling checks below still need the
    // native window of the last one.
    for (const auto &c : cases) {
        c.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.window));
        EXPECT_EQ(titleSeenByWindowSystem(c.window), c.seen) << qPrintable(c.window->objectName());
    }
    // The widget's own title stays empty; a title taken away later gives way to the name again.
    EXPECT_TRUE(about.windowTitle().isEmpty());
    retitled.setWindowTitle(QString());
    EXPECT_EQ(titleSeenByWindowSystem(&retitled), programName);
    retitled.setWindowTitle(QStringLiteral("After"));
    EXPECT_EQ(titleSeenByWindowSystem(&retitled), QStringLiteral("After"));
    for (const auto &c : cases)
        c.window->hide();
}

TEST(MainWindow, FormToolbarAndPanesAsBuilt)
{
    Window w;
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("QX-410 Synchronization Tool"));
    EXPECT_EQ(w.window.objectName(), QStringLiteral("Ostrel__Views__MainWindow"));

    // Only direct children are taken, which leaves out buttons nested inside other toolbar
    // widgets. They come in child order, so the lists compared below pin the order as well as the
    // contents.
    const QList<QToolButton *> buttons =
        w.child<QToolBar>("toolBar")->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
    QStringList names;
    QStringList tips;
    for (QToolButton *button : buttons) {
        if (!button->defaultAction())
            continue; // the toolbar's own extension button
        names << button->objectName();
        tips << button->toolTip();
        EXPECT_TRUE(button->text().isEmpty()) << button->objectName().toStdString();
    }
    EXPECT_EQ(names, QStringList({"actionConfiguration", "actionCloseCurrentFile", "actionPreviousFile",
                                  "actionNextFile", "actionAbout"}));
    EXPECT_EQ(tips, QStringList({"Configuration [Ctrl+P]", "Close current file [Ctrl+W]",
                                 "Previous file [Ctrl+Shift+Tab]", "Next file [Ctrl+Tab]", "About"}));
    for (const char *action : {"actionCloseCurrentFile", "actionNextFile", "actionPreviousFile"})
        EXPECT_FALSE(w.child<QAction>(action)->isEnabled()) << action;
    EXPECT_FALSE(w.child<QAction>("actionAboutQt")->isVisible());
    for (const char *button : {"butAddDevices", "butRemoveDevices", "butAddLocal", "butRemoveLocal"})
        EXPECT_FALSE(w.child<QToolButton>(button)->isEnabled()) << button;
    EXPECT_NE(w.child<Views::PopupWidget>("_popup"), nullptr);

    w.show();
    EXPECT_EQ(w.child<QLineEdit>("devicesCwd")->text(), QStringLiteral("/"));
    // The local pane lists the store's sections as soon as it lays itself out.
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.localPane()->model()->rowCount() == 10; }, 1000));
    // No volume was plugged, so the device pane stays empty while the local one fills.
    EXPECT_EQ(w.devicePane()->model()->rowCount(), 0);
}

TEST(MainWindow, PluggedAnalyserAppearsOneTickAfterShowingWithANotice)
{
    Window w;
    const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("<i>Q&A</i>"));
    w.volumes->plug(root);
    // Not polled before the window is shown. Nothing is to come, so nothing ends the wait: it lasts
    // one tick of the poll's timer (a second, give or take the 5% of a coarse timer).
    QTest::qWait(1100);
    EXPECT_EQ(w.devices()->rowCount(), 0);

    // Showing starts the poll without running it: the analyser comes with the timer's first tick.
    w.window.show();
    // No events are processed between showing and this check, so a timer tick cannot slip in. The
    // fixture's own show() would not do here, since it runs the event loop while it waits for the
    // window to be exposed.
    EXPECT_EQ(w.devices()->rowCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.devices()->rowCount() == 1; }, 5000));
    // The serial number is shown as text, not as markup.
    EXPECT_EQ(w.popupText(), QStringLiteral("Device &lt;i&gt;Q&amp;A&lt;/i&gt; connected"));

    w.volumes->unplug(root);
    // Nothing polls by hand here either: the removal has to be noticed by a later tick of the same
    // timer.
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.devices()->rowCount() == 0; }, 3000));
    EXPECT_EQ(w.popupText(), QStringLiteral("Device &lt;i&gt;Q&amp;A&lt;/i&gt; disconnected"));
}

// Of the three files on QX-1 only the log and the snapshot count as results, which gives the 2 in
// the text. The plan file does not count, and the second block confirms it: QX-2 holds a plan
// alone and brings no offer.
TEST(MainWindow, NewAnalyserWithResultsIsOfferedTheirDownload)
{
    Window w;
    {
        // The answers must be in place before the poll, because the box opens from work that the
        // poll queues and needs someone to close it.
        BoxAnswers answers({QDialogButtonBox::No});
        w.volumes->plug(TestSupport::makeAnalyserVolume(
            QStringLiteral("QX-1"), {"TVPLAN/TVPLAN01.INI", "TVLOG/TVLOG001.CSV", "SNAPSHOT/SNAP0001.PNG"}));
        w.poll();
        ASSERT_TRUE(QTest::qWaitFor([&answers] { return answers.count() == 1; }, 3000));
        EXPECT_EQ(answers.lastTitle(), QStringLiteral("Found results"));
        EXPECT_EQ(answers.lastText(),
                  QStringLiteral("There are(is) 2 results on device QX-1.<br/>Download them?"));
    }
    {
        // A blank drive and an analyser without results are announced only.
        BoxAnswers answers;
        w.volumes->plug(TestSupport::makePlainVolume());
        w.volumes->plug(TestSupport::makeAnalyserVolume(QStringLiteral("QX-2"), {"TVPLAN/TVPLAN01.INI"}));
        w.poll();
        // Without running the queue first, the check for no boxes would pass merely because an
        // offer had not had its turn yet.
        ASSERT_TRUE(TestSupport::runQueuedWork()); // the offers come after the poll
        // The three rows are QX-1 from the first block, which is still plugged, the plain drive
        // and QX-2.
        EXPECT_EQ(w.devices()->rowCount(), 3);
        EXPECT_EQ(answers.count(), 0);
    }
}

TEST(MainWindow, DownloadOfferWaitsForTheRunningOperation)
{
    Window w;
    Models::TreeItem *localRoot = static_cast<Models::TreeModel *>(w.localPane()->model())->root();
    // The signal is emitted by hand to make the window believe that a copy is running; no file is
    // copied.
    emit localRoot->operationStarted(QStringLiteral("Copying"));
    w.volumes->plug(TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), {"TVLOG/TVLOG001.CSV"}));
    w.poll();
    ASSERT_TRUE(TestSupport::runQueuedWork()); // the offer comes after the poll
    EXPECT_EQ(w.devices()->rowCount(), 1);
    // No canned answers are set at this stage, so the test looks through the top-level widgets for
    // a visible box instead of counting answers.
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<Views::MessageBox *>(top) && top->isVisible());

    // The answers are set up before the operation is reported as finished, since that report is
    // what releases the held offer.
    BoxAnswers answers({QDialogButtonBox::No});
    emit localRoot->operationComplited();
    ASSERT_TRUE(QTest::qWaitFor([&answers] { return answers.count() == 1; }, 3000));
    EXPECT_EQ(answers.lastTitle(), QStringLiteral("Found results"));
}

TEST(MainWindow, DetectionGoesOnWhileTheDownloadOfferIsOpen)
{
    Window w;
    w.volumes->plug(TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), {"TVLOG/TVLOG001.CSV"}));
    // Acts as the device timer does while the offer is on screen: plugs a second drive and polls.
    bool plugged = false;
    // Set again on each tick that finds the box visible, so it ends up holding what the last such
    // tick saw. Once Escape has closed the box, further ticks return early and leave it alone.
    bool listedWhileOpen = false;
    int ticksSincePlug = 0;
    QTimer hand;
    // The box runs its own event loop while it is open, and this timer keeps firing inside it.
    // Ticks that find no visible message box do nothing, so the second drive is plugged only once
    // the offer is on screen.
    QObject::connect(&hand, &QTimer::timeout, [&] {
        auto *box = qobject_cast<Views::MessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (!plugged) {
            plugged = true;
            w.volumes->plug(TestSupport::makePlainVolume());
        }
        w.poll();
        listedWhileOpen = w.devices()->rowCount() == 2;
        // Escape ends the offer as soon as both drives are listed. If they never are, the 51st
        // tick with the box open closes it anyway, so the test fails on its expectation instead of
        // hanging.
        if (listedWhileOpen || ++ticksSincePlug > 50)
            QTest::keyClick(box, Qt::Key_Escape);
    });
    hand.start(10);
    w.poll();
    // Waits for two things: that the box did appear, and that no device update is still under way
    // when the rows are counted.
    ASSERT_TRUE(QTest::qWaitFor([&plugged, &w] { return plugged && !w.devices()->isUpdating(); }, 5000));
    ASSERT_TRUE(TestSupport::runQueuedWork()); // what the poll under the box queued
    hand.stop();
    EXPECT_TRUE(listedWhileOpen);
    EXPECT_EQ(w.devices()->rowCount(), 2);
}

TEST(MainWindow, PanesWalkWithKeysAndShowTheirPath)
{
    Window w;
    w.volumes->plug(TestSupport::makeAnalyserVolume(QStringLiteral("QX-1")));
    w.poll();
    w.show();
    auto *devicesCwd = w.child<QLineEdit>("devicesCwd");
    auto *localCwd = w.child<QLineEdit>("localStorageCwd");
    FileListView *local = w.localPane();
    local->setFocus();
    // The section type serves as the row number. In the local pane the sections are the top level,
    // so no parent index is given.
    local->setCurrentIndex(local->model()->index(Models::SatelliteTableType, 0));
    QTest::keyClick(local, Qt::Key_Return);
    EXPECT_EQ(localCwd->text(), QStringLiteral("/Satellite tables/"));
    QTest::keyClick(local, Qt::Key_Backspace);
    EXPECT_EQ(localCwd->text(), QStringLiteral("/"));

    FileListView *devices = w.devicePane();
    devices->setCurrentIndex(devices->model()->index(0, 0));
    QTest::keyClick(devices, Qt::Key_Return);
    EXPECT_EQ(devicesCwd->text(), QStringLiteral("/QX-1/"));
    // The device pane has storages at its top level, so a section's row is looked up under the
    // storage just entered, which is the pane's root index.
    devices->setCurrentIndex(devices->model()->index(Models::ChannelPlanType, 0, devices->rootIndex()));
    QTest::keyClick(devices, Qt::Key_Return);
    EXPECT_EQ(devicesCwd->text(), QStringLiteral("/QX-1/Channel plans/"));
    w.child<QToolButton>("butDevicesGoUp")->click();
    EXPECT_EQ(devicesCwd->text(), QStringLiteral("/QX-1/"));
    // Focus was given to the local pane above and is not set again by the test, so the device pane
    // must have gained it while it was being used.
    EXPECT_TRUE(devices->hasFocus());
}

// A blank drive is named by its root path, which ends in '/': entered once initialised, its path
// reads with one '/' after it, and its sections' rows are all as high as one another, whatever
// height the storages' rows above took for their wrapped names.
TEST(MainWindow, AnInitialisedBlankDriveShowsItsPathOnceAndItsSectionsAtOneHeight)
{
    Window w;
    w.volumes->plug(TestSupport::makeAnalyserVolume(QStringLiteral("QX-1")));
    const QString blankRoot = TestSupport::makePlainVolume();
    w.volumes->plug(blankRoot);
    w.poll();
    // The narrow window is there to make the drive's long name wrap. The height check below
    // confirms that it did.
    w.window.resize(500, 600);
    w.show();
    FileListView *devices = w.devicePane();
    ASSERT_EQ(devices->model()->rowCount(), 2);
    // The order of the two storages is not taken for granted: if row 0 is QX-1 the blank drive is
    // row 1, otherwise it is row 0.
    const int blankRow = devices->model()->index(0, 0).data().toString() == QLatin1String("QX-1") ? 1 : 0;
    const QString blankName = devices->model()->index(blankRow, 0).data().toString();
    ASSERT_TRUE(blankName.endsWith(QLatin1Char('/'))) << blankName.toStdString();
    const int defaultHeight = devices->verticalHeader()->defaultSectionSize();
    // A precondition: if the name fitted on one line, its row would have the default height
    // anyway, and the section checks below could not tell a leftover height from a fresh one.
    ASSERT_GT(devices->rowHeight(blankRow), defaultHeight) << "the drive's name takes one line only";

    BoxAnswers answers({QDialogButtonBox::Yes}); // "Try to initialize?"
    devices->onDoubleClicked(devices->model()->index(blankRow, 0));
    ASSERT_EQ(answers.count(), 1);
    // Read anew on each call, and through shownPath instead of the field's text(), as the checks
    // need the whole path.
    auto path = [&w] { return Views::shownPath(w.child<QLineEdit>("devicesCwd")).toStdString(); };
    // For a drive named "X/" the path must be "/X/", and after entering the section below
    // "/X/Channel plans/", with no second slash after the name.
    EXPECT_EQ(path(), ('/' + blankName).toStdString());
    const int sections = devices->model()->rowCount(devices->rootIndex());
    ASSERT_EQ(sections, Constants::sectionNames.size());
    for (int row = 0; row < sections; ++row)
        EXPECT_EQ(devices->rowHeight(row), defaultHeight) << "row " << row;

    devices->setCurrentIndex(devices->model()->index(Models::ChannelPlanType, 0, devices->rootIndex()));
    QTest::keyClick(devices, Qt::Key_Return);
    EXPECT_EQ(path(), ('/' + blankName + QStringLiteral("Channel plans/")).toStdString());
}

TEST(MainWindow, VanishedStorageDisconnectsItsViewsAndTheSameAnalyserTakesThemBack)
{
    // Views over file items titled by their file names: the fixture files are no documents.
    struct PlainItems
    {
        // The document maker is global to the program, so the destructor resets it however the
        // test ends, including on a failed ASSERT. Declared before the window, this object also
        // outlives it.
        PlainItems() { Models::setDocumentMaker(Models::createPlainItem); }
        ~PlainItems() { Models::setDocumentMaker(nullptr); }
    } plainItems;
    Window w;
    const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), {"TVPLAN/TVPLAN01.INI"});
    const QString otherRoot =
        TestSupport::makeAnalyserVolume(QStringLiteral("QX-9"), {"TVPLAN/TVPLAN01.INI"});
    w.volumes->plug(root);
    w.volumes->plug(otherRoot);
    w.poll();
    // Children are loaded level by level, the storage first and then its section, before the file
    // can be taken. Each volume was made with a single plan, so child 0 is that file. The tree
    // keeps ownership of it.
    auto fileOf = [&w](const QString &serial) {
        Models::Storage *storage = w.devices()->storageByName(serial);
        storage->loadChildren();
        Models::Section *plans = storage->section(Models::ChannelPlanType);
        plans->loadChildren();
        return static_cast<Models::File *>(plans->child(0));
    };
    Models::File *file = fileOf(QStringLiteral("QX-1"));
    Models::File *otherFile = fileOf(QStringLiteral("QX-9"));
    FileView *view = openView(w, file);
    FileView *otherView = openView(w, otherFile);
    // Taken while the storage is still plugged. The lookup after the unplug uses this saved key
    // and does not touch the file item again.
    const QUuid key = file->uuid(QUuid());
    ASSERT_EQ(w.window.openFileView(key), view);
    EXPECT_EQ(w.tabs()->tabText(0), QStringLiteral(" TVPLAN01.INI"));

    w.volumes->unplug(root);
    w.volumes->unplug(otherRoot);
    w.poll();
    EXPECT_FALSE(view->isConnected());
    // The first character of the tab text shows the state: a space while the storage is connected,
    // an exclamation mark once it is gone.
    EXPECT_EQ(w.tabs()->tabText(0), QStringLiteral("! TVPLAN01.INI"));
    EXPECT_EQ(w.window.openFileView(key), view);
    EXPECT_EQ(w.tabs()->count(), 2);

    // Another analyser under the same root leaves them disconnected; the same one takes them back.
    TestSupport::writeFile(root + QStringLiteral("______ID.INI"), "[hardware]\nsn=QX-2\n");
    // The root path is the same but the identity file now says QX-2, so a match by path alone
    // would wrongly reconnect the view.
    w.volumes->plug(root);
    w.poll();
    EXPECT_FALSE(view->isConnected());
    // The removal gets a poll of its own before the identity changes back, so the list sees QX-2
    // leave and QX-1 arrive as separate events.
    w.volumes->unplug(root);
    w.poll();
    TestSupport::writeFile(root + QStringLiteral("______ID.INI"), "[hardware]\nsn=QX-1\n");
    w.volumes->plug(root);
    w.poll();
    EXPECT_TRUE(view->isConnected());
    EXPECT_EQ(w.tabs()->tabText(0), QStringLiteral(" TVPLAN01.INI"));
    EXPECT_EQ(view->storageRootPath(), root);
    // QX-9 was not plugged again, so the return of QX-1 must not revive a view that belongs to
    // another analyser.
    EXPECT_FALSE(otherView->isConnected());
}

TEST(MainWindow, OpenViewsAreKeyedByUuidAndClosedThroughTheirTabs)
{
    Window w;
    Models::Storage storage(nullptr, TestSupport::makeTempDir(QStringLiteral("store")) + QLatin1Char('/'),
                            Models::AnalyserStorage);
    storage.loadChildren();
    Models::Section *plans = storage.section(Models::ChannelPlanType);
    auto *file = new TestDocument(plans, 0, QStringLiteral("New plan"));
    FileView *view = openView(w, file);
    const QUuid newKey = file->uuid(QUuid());
    file->modified = true;
    ASSERT_TRUE(view->save()); // re-keys through newFileUuid once connected as opening does
    // The helper that opened the view does not connect its signals, so the test registers the new
    // uuid by hand. Saving changed the file's uuid, and the old key must then find nothing.
    w.window.updateFileUuid(view, file->uuid(QUuid()));
    EXPECT_EQ(w.window.openFileView(newKey), nullptr);
    EXPECT_EQ(w.window.openFileView(file->uuid(QUuid())), view);

    // A modified view that refuses to close keeps its tab and entry.
    file->modified = true;
    {
        BoxAnswers answers({QDialogButtonBox::Cancel});
        w.window.on_mdiArea_tabCloseRequested(0);
        EXPECT_EQ(answers.count(), 1);
    }
    EXPECT_EQ(w.tabs()->count(), 1);
    // With nothing left to save the close needs no answer, so no canned ones are set for it.
    file->modified = false;
    w.window.on_mdiArea_tabCloseRequested(0);
    EXPECT_EQ(w.tabs()->count(), 0);
    EXPECT_EQ(w.window.openFileView(file->uuid(QUuid())), nullptr);
    for (const char *action : {"actionCloseCurrentFile", "actionNextFile", "actionPreviousFile"})
        EXPECT_FALSE(w.child<QAction>(action)->isEnabled()) << action;
}

TEST(MainWindow, NextAndPreviousFileWrapAround)
{
    Window w;
    w.window.on_actionNextFile_triggered(); // no tab: nothing
    EXPECT_EQ(w.tabs()->currentIndex(), -1);
    // Plain widgets are enough, as these actions only move the current index. With three tabs,
    // next goes from 2 to 0, and previous goes from 0 to 2 and then to 1.
    for (int i = 0; i < 3; ++i)
        w.tabs()->addTab(new QWidget, QString::number(i));
    w.tabs()->setCurrentIndex(2);
    w.window.on_actionNextFile_triggered();
    EXPECT_EQ(w.tabs()->currentIndex(), 0);
    w.window.on_actionPreviousFile_triggered();
    EXPECT_EQ(w.tabs()->currentIndex(), 2);
    w.window.on_actionPreviousFile_triggered();
    EXPECT_EQ(w.tabs()->currentIndex(), 1);
}

TEST(MainWindow, CloseAsksAboutModifiedFilesAndStoresTheLayout)
{
    struct Case
    {
        const char *name;
        QList<QDialogButtonBox::StandardButton> answers;
        bool saveWorks;
        bool closes;
        int saves;
    };
    // Each row gives the answers in the order the boxes appear, whether saving succeeds, whether
    // the window closes and how many saves are tried. The last row needs two answers: Yes to the
    // question, then Ok to the box that follows the failed save.
    const Case cases[] = {
        {"Cancel keeps the window", {QDialogButtonBox::Cancel}, true, false, 0},
        {"Escape keeps the window", {QDialogButtonBox::NoButton}, true, false, 0},
        {"No closes without saving", {QDialogButtonBox::No}, true, true, 0},
        {"Yes saves and closes", {QDialogButtonBox::Yes}, true, true, 1},
        {"Yes with a failing save keeps the window",
         {QDialogButtonBox::Yes, QDialogButtonBox::Ok},
         false,
         false,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case also clears the stored layout, so keys left by an earlier
        // case that closed cannot satisfy this one.
        Window w;
        Models::Storage storage(nullptr, TestSupport::makeTempDir(QStringLiteral("store")) + QLatin1Char('/'),
                                Models::AnalyserStorage);
        storage.loadChildren();
        Models::Section *plans = storage.section(Models::ChannelPlanType);
        auto *file = new TestDocument(plans, 5, QStringLiteral("Plan"));
        plans->appendChild(file);
        openView(w, file);
        file->modified = true;
        file->saveWorks = c.saveWorks;
        w.show();
        {
            BoxAnswers answers(c.answers);
            EXPECT_EQ(w.window.close(), c.closes);
            // Must be fatal, because the next lines read the first entry of the list of boxes
            // seen.
            ASSERT_GE(answers.count(), 1);
            EXPECT_EQ(answers.seen().first().title, QStringLiteral("Unsaved changes"));
            EXPECT_EQ(answers.seen().first().text, QStringLiteral("Some files have unsaved changes. Save?"));
            EXPECT_EQ(answers.count(), int(c.answers.size()));
        }
        // The count covers attempts, not successes: the case with the failing save still expects
        // 1.
        EXPECT_EQ(file->saves, c.saves);
        // The layout is written only by a close that goes through; a refused one must leave the
        // settings untouched.
        EXPECT_EQ(QSettings().contains(Settings::geometryKey), c.closes);
        EXPECT_EQ(QSettings().contains(Settings::windowStateKey), c.closes);
        // The tab goes before the storage that holds its file.
        delete w.tabs()->widget(0);
    }
}

TEST(MainWindow, NextWindowRestoresTheSizeOfTheLastClose)
{
    {
        Window w;
        w.window.resize(640, 480);
        w.show();
        ASSERT_TRUE(w.window.close());
    }
    // Built directly and not through the fixture, which also removes the stored layout that this
    // test is about.
    FakeVolumes *volumes = new FakeVolumes();
    MainWindow again(nullptr, std::unique_ptr<Models::VolumeSource>(volumes));
    EXPECT_EQ(again.size(), QSize(640, 480));
}

// A window stored larger than the screen, or partly off it, as one that its content once widened
// was, starts inside the screen.
TEST(MainWindow, AStoredGeometryBeyondTheScreenIsBroughtInsideItAtStart)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // On a screen of 800 x 600 at the origin, the first rectangle is 2400 x 800 at (40, 30). The
    // second is 400 x 500 at (499, 399), since right() and bottom() are 799 and 599; it would fit
    // the screen but hangs over two edges.
    const struct
    {
        const char *what;
        QRect stored;
    } cases[] = {
        {"three screens wide and taller than the screen",
         QRect(screen.left() + 40, screen.top() + 30, 3 * screen.width(), screen.height() + 200)},
        {"partly beyond the screen's right and bottom edges",
         QRect(screen.right() - 300, screen.bottom() - 200, screen.width() / 2, screen.height() - 100)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the block because the frame can only be measured on a shown window,
        // while the second window is checked without being shown.
        QMargins frame;
        {
            Window w;
            w.window.setGeometry(c.stored);
            w.show();
            ASSERT_EQ(w.window.geometry(), c.stored) << "the platform does not keep the geometry";
            const QRect framed = w.window.frameGeometry();
            // The thickness of the frame on each side: with a 4 pixel border and a 24 pixel title
            // bar this gives 4 left, 24 top, 4 right and 4 bottom.
            frame = QMargins(c.stored.left() - framed.left(), c.stored.top() - framed.top(),
                             framed.right() - c.stored.right(), framed.bottom() - c.stored.bottom());
            ASSERT_TRUE(w.window.close());
        }
        MainWindow again(nullptr, std::make_unique<FakeVolumes>());
        // Not shown yet, the window stands where its frame will.
        const QRect framed(again.pos(), again.size().grownBy(frame));
        EXPECT_TRUE(screen.contains(framed))
            << framed.x() << ", " << framed.y() << " " << framed.width() << " x " << framed.height();
        // Only what does not fit is cut. With that frame on an 800 x 600 screen the limit is 792 x
        // 572, so 2400 x 800 shrinks to it, while 400 x 500 keeps its size and is only moved.
        EXPECT_EQ(again.size(), c.stored.size().boundedTo(screen.size().shrunkBy(frame)));
    }
}

TEST(MainWindow, PanesStartWideEnoughForTheirTitlesAndSectionNamesInEachLanguageAndFont)
{
    for (const char *catalogue : {"", TestSupport::russianCatalogue}) {
        // The language and the font size are set up before the window is built, so that its
        // starting widths are worked out under them. Each combination gets a new window, since it
        // is those first widths that are tested.
        const TestSupport::Catalogue language{QString::fromLatin1(catalogue)};
        ASSERT_EQ(language.installed(), *catalogue != '\0');
        for (int points : {12, 18, 24}) {
            const TestSupport::FontSize size(points);
            Window w;
            w.window.resize(780, 580); // inside the offscreen screen
            w.show();
            const std::string where = std::string(catalogue) + " at " + std::to_string(points) + " pt";
            for (const char *name : {"devicesDock", "localStorageDock"}) {
                auto *dock = w.child<QDockWidget>(name);
                // The two average characters leave some room around the title, so a dock exactly
                // as wide as its text does not pass.
                EXPECT_GE(dock->width(), QFontMetrics(dock->font()).horizontalAdvance(dock->windowTitle()) +
                                             2 * QFontMetrics(dock->font()).averageCharWidth())
                    << where << " " << dock->windowTitle().toStdString();
            }
            // Both panes are measured against all section names, although no volume is plugged and
            // the device pane lists none of them yet. It has to be wide enough before a storage is
            // entered.
            for (FileListView *pane : {w.devicePane(), w.localPane()}) {
                const QFontMetrics rows(pane->font());
                for (int i = 0; i < Constants::sectionNames.size(); ++i) {
                    const QString section = Constants::sectionNames.translated(i);
                    EXPECT_GE(pane->viewport()->width(),
                              rows.horizontalAdvance(section) +
                                  pane->style()->pixelMetric(QStyle::PM_SmallIconSize))
                        << where << " " << section.toStdString();
                }
            }
        }
    }
}
