// Keys typed after "Show in folder", after a notice and after every kind of box reach the widget
// that had them, as the window system delivers them: to the window that has the focus.
#include "desk_fixture.h"
#include "modal_helper.h"

#include "../../models/document_fixtures.h"

#include "documentviews/fileview.h"
#include "widgets/tabdropwidget.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>
#include <QTextBrowser>
#include <QToolBar>
#include <QWindow>

#include <functional>

using namespace Ostrel;
using DocumentFixtures::TvSystemSetting;
using TestSupport::Desk;
using TestSupport::writeFile;

namespace {

// The folders handed to the desktop services; no program is started.
struct OpenedFolders
{
    QTextBrowser browser;
    OpenedFolders()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // no file manager on a bus: the folder opens
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "setSource");
    }
    ~OpenedFolders() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
};

// A window over a local store with a snapshot open in the current tab and the pane in the
// transport streams, its first stream current and the pane focused.
struct StreamsDesk : Desk
{
    StreamsDesk() : Desk(true)
    {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        const QString folder = local()->rootPath() + QStringLiteral("QX410MEM/");
        writeFile(folder + QStringLiteral("SNAPSHOT/SNAP0001.PNG"), TestSupport::snapshotPng());
        writeFile(folder + QStringLiteral("TS/TS01.TS"), QByteArray(188, 0x47));
        writeFile(folder + QStringLiteral("TS/TS02.TS"), QByteArray(188, 0x47));
        local()->reloadSections(-1);
        Models::Section *snapshots = TestSupport::listed(local(), Models::SnapshotType);
        window.openFile(snapshots->file(0));
        localPane()->onDoubleClicked(localModel()->index(Models::TransportStreamType, 0, QModelIndex()));
        localPane()->setFocus(Qt::OtherFocusReason);
    }
    Views::TabDropWidget *tabs() const { return child<Views::TabDropWidget>("mdiArea"); }
    int currentRow() const { return localPane()->currentIndex().row(); }
};

// A key pressed and let go where the window system sends it.
void type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QCoreApplication::processEvents(); // what the window system said meanwhile
    QWindow *target = QGuiApplication::focusWindow();
    ASSERT_NE(target, nullptr) << "no window has the focus";
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// Whether the window is the one the keys go to, in time. Not qWaitForWindowActive: that counts a
// hidden box or wait window of the window that still holds the activation.
bool activeAgain(QWidget *window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 2000);
}

// The widget that takes the keys once the window is active again; null when none does in time.
QWidget *focusOnceActive(QWidget *window)
{
    return activeAgain(window) ? QApplication::focusWidget() : nullptr;
}

// A widget as a failure names it.
std::string nameOf(const QWidget *widget)
{
    if (!widget)
        return "no widget";
    return std::string(widget->metaObject()->className()) + " \"" + widget->objectName().toStdString() + "\"";
}

// A key pressed on the widget that has the focus, as a user at the keyboard would press it.
bool typeIntoFocus(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    QTest::keyClick(focus, Qt::Key(key), modifiers);
    return true;
}

QByteArray bytesAt(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A window with a plan of the local store open in its tab and renamed, so that Ctrl+S has something
// to save, and a channel log in the local store that a copy from an analyser can meet.
struct PlanDesk : Desk
{
    QString planPath;
    QString analyserRoot;

    PlanDesk() : Desk(true)
    {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        const QString folder = local()->rootPath() + QStringLiteral("QX410MEM/");
        planPath = folder + QStringLiteral("TVPLAN/TVPLAN01.INI");
        writeFile(planPath, "[]\r\nname = Town\r\n");
        writeFile(folder + QStringLiteral("TVLOG/TVLOG001.CSV"), "old");
        local()->reloadSections(-1);
        Models::File *plan = TestSupport::fileNamed(local(), Models::ChannelPlanType, QStringLiteral("Town"));
        EXPECT_NE(plan, nullptr);
        window.openFile(plan);
        plan->setName(QStringLiteral("Renamed"));
        EXPECT_TRUE(activeAgain(&window)); // the plan was read under the wait window
    }
    Views::FileView *view() const { return child<Views::TabDropWidget>("mdiArea")->currentFileView(); }
    QWidget *inView(const char *name) const { return view()->findChild<QWidget *>(QLatin1String(name)); }
    // An analyser with a channel log of the same name as the local one, and another of its own.
    Models::Storage *attachAnalyser()
    {
        analyserRoot = TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"));
        writeFile(analyserRoot + QStringLiteral("QX410MEM/TVLOG/TVLOG001.CSV"), "new");
        writeFile(analyserRoot + QStringLiteral("QX410MEM/RFSTAT/RFSTAT01.CSV"), "rf");
        Models::Storage *analyser = attach(analyserRoot);
        EXPECT_TRUE(activeAgain(&window)); // the download offer's box had it
        return analyser;
    }
};

// Opens Settings and closes it with Escape, once it has the keys.
void closeConfigurationWithEscape(PlanDesk &desk)
{
    bool closed = false;
    TestSupport::whenModalShown([&closed](QWidget *dialog) {
        closed = QTest::qWaitForWindowActive(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    desk.child<QAction>("actionConfiguration")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&closed] { return closed && !QApplication::activeModalWidget(); }, 2000));
}

} // namespace

TEST(KeyFocus, KeysReachThePaneAfterShowInFolderWithASnapshotTabCurrent)
{
    TvSystemSetting tvSystem{0};
    OpenedFolders opened;
    StreamsDesk desk;
    ASSERT_STREQ(desk.tabs()->currentFileView()->metaObject()->className(), "Ostrel::Views::SnapView");
    ASSERT_EQ(desk.currentRow(), 0);

    type(Qt::Key_Return); // the stream is shown in its folder
    ASSERT_TRUE(QTest::qWaitFor([&opened] { return !opened.browser.source().isEmpty(); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &desk.window);
    EXPECT_EQ(QApplication::focusWidget(), desk.localPane());
    type(Qt::Key_Down);
    EXPECT_EQ(desk.currentRow(), 1);
}

TEST(KeyFocus, KeysReachThePaneWhileANoticeIsShownAndAfterItWent)
{
    TvSystemSetting tvSystem{0};
    StreamsDesk desk;
    auto *popup = desk.child<Views::PopupWidget>("_popup");
    desk.window.notifyMessage(QStringLiteral("Device QX-1 connected"));
    ASSERT_TRUE(popup->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &desk.window);
    type(Qt::Key_Down);
    EXPECT_EQ(desk.currentRow(), 1);

    popup->hideAnimation();
    ASSERT_TRUE(QTest::qWaitFor([popup] { return !popup->isVisible(); }, 3000));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &desk.window);
    type(Qt::Key_Up);
    EXPECT_EQ(desk.currentRow(), 0);
}

// A new plan made with the add button in a section just entered, and saved at once with Ctrl+S
// as the keys come: the question comes and the plan is on the drive.
TEST(KeyFocus, ANewPlanSavedAtOnceIsSaved)
{
    TvSystemSetting tvSystem{0};
    Desk desk(true);
    desk.window.show();
    desk.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&desk.window));
    const QString plans = desk.local()->rootPath() + QStringLiteral("QX410MEM/TVPLAN/");
    writeFile(plans + QStringLiteral("TVPLAN01.INI"), "[]\r\nname = Town\r\n");
    desk.local()->loadChildren();
    // Entering the section lists it, under the wait window.
    desk.localPane()->setFocus(Qt::OtherFocusReason);
    desk.localPane()->onDoubleClicked(desk.localModel()->index(Models::ChannelPlanType, 0, QModelIndex()));
    auto *add = desk.child<QAbstractButton>("butAddLocal");
    ASSERT_TRUE(add->isEnabled());

    TestSupport::BoxScript boxes({QStringLiteral("Yes")});
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(desk.child<Views::TabDropWidget>("mdiArea")->count(), 1);
    type(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.titles(), QStringList({"File was modified"}));
    EXPECT_EQ(desk.popupText(), QStringLiteral("File \"Channel Plan 1\" was successfully saved."));
    EXPECT_TRUE(QFileInfo::exists(plans + QStringLiteral("TVPLAN02.INI")));
}

// After a box of any kind, a wait window or a dialog, the widget of the tab that had the focus has
// it again in the active window, and Ctrl+S there saves the plan.
TEST(KeyFocus, AfterEachKindOfBoxTheTabHasTheFocusBackAndCtrlSSaves)
{
    using Ostrel::Views::MessageBox;
    struct Case
    {
        const char *name;
        const char *focus; // the object name of the tab's widget that has the focus first
        std::function<void(PlanDesk &)> run;
    };
    const Case cases[] = {
        {"Ctrl+Z's question answered No", "tableView",
         [](PlanDesk &) {
             TestSupport::BoxScript boxes({QStringLiteral("No")});
             ASSERT_TRUE(typeIntoFocus(Qt::Key_Z, Qt::ControlModifier));
             EXPECT_EQ(boxes.titles(), QStringList({"Reload?"}));
         }},
        {"a question, with the Save button focused", "actionSave",
         [](PlanDesk &desk) {
             TestSupport::BoxScript boxes({QStringLiteral("Yes")});
             MessageBox::question(&desk.window, QStringLiteral("Copy"), QStringLiteral("Copy?"));
         }},
        {"a question, with the name field focused", "leName",
         [](PlanDesk &desk) {
             TestSupport::BoxScript boxes({QStringLiteral("Yes")});
             MessageBox::question(&desk.window, QStringLiteral("Copy"), QStringLiteral("Copy?"));
         }},
        {"a question, with the view itself focused", "Ostrel__Views__ChPlanView",
         [](PlanDesk &desk) {
             TestSupport::BoxScript boxes({QStringLiteral("Yes")});
             MessageBox::question(&desk.window, QStringLiteral("Copy"), QStringLiteral("Copy?"));
         }},
        {"information, warning and critical boxes in a row", "tableView",
         [](PlanDesk &desk) {
             TestSupport::BoxScript boxes({QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("OK")});
             MessageBox::information(&desk.window, QStringLiteral("Initialize device"),
                                     QStringLiteral("Done"));
             MessageBox::warning(&desk.window, QStringLiteral("Initialize device"), QStringLiteral("Failed"));
             MessageBox::critical(&desk.window, QStringLiteral("Error"), QStringLiteral("Failed"));
             EXPECT_EQ(boxes.count(), 3);
         }},
        {"a copy with a same-name question", "tableView",
         [](PlanDesk &desk) {
             Models::Storage *analyser = desk.attachAnalyser();
             TestSupport::BoxScript boxes({QStringLiteral("Yes"), QStringLiteral("Replace")});
             desk.window.onCopyItemsRequest({analyser}, desk.local());
             EXPECT_EQ(boxes.titles(), QStringList({"Copy", "File already exist"}));
             EXPECT_EQ(desk.popupText(), QStringLiteral("2 files was copied"));
         }},
        {"a copy whose analyser is pulled under its same-name question", "tableView",
         [](PlanDesk &desk) {
             Models::Storage *analyser = desk.attachAnalyser();
             TestSupport::BoxScript boxes({QStringLiteral("Yes"), QStringLiteral("Replace")});
             boxes.beforeAnswering([&desk](const TestSupport::ScriptedBox &box) {
                 if (box.title != QLatin1String("File already exist"))
                     return;
                 desk.volumes->unplug(desk.analyserRoot);
                 desk.devices()->updateList();
             });
             desk.window.onCopyItemsRequest({analyser}, desk.local());
             EXPECT_EQ(boxes.titles(), QStringList({"Copy", "File already exist"}));
             EXPECT_EQ(desk.devices()->deviceList()->childCount(), 0);
         }},
        {"a copy without a question, the tab disabled under its wait window", "tableView",
         [](PlanDesk &desk) {
             Models::Storage *analyser = desk.attachAnalyser();
             TestSupport::BoxScript boxes({QStringLiteral("Yes")});
             desk.window.onCopyItemsRequest({TestSupport::listed(analyser, Models::RfStatisticType)},
                                            desk.local());
             EXPECT_EQ(desk.popupText(), QStringLiteral("1 files was copied"));
         }},
        {"the wait window of a section's listing", "tableView",
         [](PlanDesk &desk) {
             desk.localPane()->onDoubleClicked(
                 desk.localModel()->index(Models::ChannelLogType, 0, QModelIndex()));
             EXPECT_EQ(desk.localPane()->model()->rowCount(desk.localPane()->rootIndex()), 1);
         }},
        {"the configuration dialog closed with Escape", "tableView",
         closeConfigurationWithEscape},
    };
    TvSystemSetting tvSystem{0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlanDesk desk;
        QWidget *had =
            c.focus == QLatin1String("Ostrel__Views__ChPlanView") ? desk.view() : desk.inView(c.focus);
        ASSERT_NE(had, nullptr);
        had->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), had);

        c.run(desk);
        QWidget *focus = focusOnceActive(&desk.window);
        EXPECT_EQ(focus, had) << nameOf(focus);

        TestSupport::BoxScript boxes({QStringLiteral("Yes")});
        if (!typeIntoFocus(Qt::Key_S, Qt::ControlModifier)) {
            ADD_FAILURE() << "no widget has the focus";
            continue;
        }
        EXPECT_EQ(boxes.titles(), QStringList({"File was modified"}));
        EXPECT_TRUE(bytesAt(desk.planPath).contains("Renamed"));
    }
}

// A clicked row of My Computer takes Delete after a box as before it: the removal question comes.
TEST(KeyFocus, DeleteOnAClickedRowOfMyComputerAsksAfterEachKindOfBox)
{
    struct Case
    {
        const char *name;
        std::function<void(PlanDesk &)> run;
    };
    const Case cases[] = {
        {"the removal question answered No",
         [](PlanDesk &) {
             TestSupport::BoxScript boxes({QStringLiteral("No")});
             ASSERT_TRUE(typeIntoFocus(Qt::Key_Delete));
             EXPECT_EQ(boxes.titles(), QStringList({"Remove files"}));
         }},
        {"a copy with a same-name question",
         [](PlanDesk &desk) {
             Models::Storage *analyser = desk.attachAnalyser();
             TestSupport::BoxScript boxes({QStringLiteral("Yes"), QStringLiteral("Save both")});
             desk.window.onCopyItemsRequest({analyser}, desk.local());
             EXPECT_EQ(boxes.titles(), QStringList({"Copy", "File already exist"}));
         }},
        {"the configuration dialog closed with Escape",
         closeConfigurationWithEscape},
    };
    TvSystemSetting tvSystem{0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlanDesk desk;
        Views::FileListView *pane = desk.localPane();
        pane->onDoubleClicked(desk.localModel()->index(Models::ChannelLogType, 0, QModelIndex()));
        ASSERT_TRUE(activeAgain(&desk.window)); // the section was listed under the wait window
        const QModelIndex row = pane->model()->index(0, 0, pane->rootIndex());
        ASSERT_TRUE(row.isValid());
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::NoModifier, pane->visualRect(row).center());
        ASSERT_EQ(QApplication::focusWidget(), pane);

        c.run(desk);
        QWidget *focus = focusOnceActive(&desk.window);
        EXPECT_EQ(focus, pane) << nameOf(focus);

        TestSupport::BoxScript boxes({QStringLiteral("No")});
        if (!typeIntoFocus(Qt::Key_Delete)) {
            ADD_FAILURE() << "no widget has the focus";
            continue;
        }
        EXPECT_EQ(boxes.titles(), QStringList({"Remove files"}));
    }
}

namespace {

// The part of the main window that holds the widget, by the part's object name; "-" for none.
QString partOf(const Desk &desk, const QWidget *widget)
{
    for (const char *name : {"devicesDock", "localStorageDock", "toolBar", "mdiArea"}) {
        const QWidget *part = desk.child<QWidget>(name);
        if (widget && part && (part == widget || part->isAncestorOf(widget)))
            return QLatin1String(name);
    }
    return QStringLiteral("-");
}

} // namespace

TEST(KeyFocus, TabAndShiftTabLeaveMyComputersPaneForTheWindowsOtherPartsWhileTheArrowsMoveInIt)
{
    TvSystemSetting tvSystem{0};
    StreamsDesk desk;
    type(Qt::Key_Down);
    EXPECT_EQ(desk.currentRow(), 1);
    type(Qt::Key_Up);
    EXPECT_EQ(desk.currentRow(), 0);

    type(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), desk.localPane());
    EXPECT_EQ(desk.currentRow(), 0);
    type(Qt::Key_Backtab, Qt::ShiftModifier); // as the window system sends Shift+Tab
    EXPECT_EQ(QApplication::focusWidget(), desk.localPane()) << nameOf(QApplication::focusWidget());

    // Tab after Tab goes through each part of the window and comes back to the pane, its row unmoved.
    QStringList parts;
    for (int press = 0; press < 40; ++press) {
        type(Qt::Key_Tab);
        if (QApplication::focusWidget() == desk.localPane())
            break;
        const QString part = partOf(desk, QApplication::focusWidget());
        if (parts.isEmpty() || parts.last() != part)
            parts << part;
    }
    EXPECT_EQ(QApplication::focusWidget(), desk.localPane())
        << parts.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(desk.currentRow(), 0);
    for (const char *part : {"devicesDock", "mdiArea", "toolBar"})
        EXPECT_TRUE(parts.contains(QLatin1String(part)))
            << part << ": " << parts.join(QStringLiteral(", ")).toStdString();
}
