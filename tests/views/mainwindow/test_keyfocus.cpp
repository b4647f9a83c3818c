// Keys typed after "Show in folder" and after a notice reach the pane that had them, as the window
// system delivers them: to the window that has the focus.
#include "desk_fixture.h"

#include "../../models/document_fixtures.h"

#include "documentviews/fileview.h"
#include "widgets/tabdropwidget.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTextBrowser>
#include <QWindow>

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
