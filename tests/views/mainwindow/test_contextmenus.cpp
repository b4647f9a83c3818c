/*
 * Drives the context menus of the main window's local and device panes, checking which entries
 * they offer and what picking one does. A test selects model items in a pane, has the window open
 * the menu for them, and picks an entry either by triggering its action or by real mouse clicks.
 * Where a command asks a question, a BoxScript holding the answers is set up before the pick.
 * Outcomes are read from the files on disk, the box titles, the popup text and the storage models.
 */
#include "desk_fixture.h"
#include "meta_types.h"

#include "dialogs/aboutdevicedialog.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QMenu>
#include <QTableView>
#include <QTextBrowser>

using namespace Ostrel;
using TestSupport::BoxScript;
using TestSupport::Desk;
using TestSupport::fileNamed;
using TestSupport::filesOnDisk;
using TestSupport::listed;
using TestSupport::writeFile;

namespace {

// Calls the window's slot directly, then looks for the visible menu among the window's own
// children, so the slot has to return while the menu is still open. Returns null when no menu is
// showing. A menu left visible from an earlier call could be found in place of the new one, so
// callers hide one menu before they open the next.
QMenu *openMenu(Desk &desk, Views::FileListView *pane)
{
    if (pane == desk.devicePane())
        desk.window.on_deviceView_customContextMenuRequested(QPoint(2, 2));
    else
        desk.window.on_localStorageView_customContextMenuRequested(QPoint(2, 2));
    for (QMenu *menu : desk.window.findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly))
        if (menu->isVisible())
            return menu;
    return nullptr;
}

// Texts come in menu order, so comparing the list checks the order and the absence of extra
// entries as well as the names.
QStringList entries(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->text());
    return texts;
}

// The text must match exactly, and the first match wins. Returns null when there is none.
QAction *entry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Picks an entry as a click does: the menu goes, the entry fires, and the event loop then runs its
// command.
void pick(QMenu *menu, const QString &text)
{
    QAction *action = entry(menu, text);
    // A failed ASSERT returns from this helper only, and the calling test carries on. It also
    // requires the helper to return void.
    ASSERT_NE(action, nullptr) << text.toStdString();
    menu->hide();
    action->trigger();
    // The first call delivers the queued command. Deferred deletions requested outside a running
    // event loop are not delivered by it, so the second call asks for them by type, and menus due
    // for deletion are gone before the next step.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Searches the application's top-level widgets rather than the window's children, so the wait
// window is found whoever owns it. One that exists but is hidden does not count.
bool waitWindowShown()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<Views::WaitWindow *>(widget) && widget->isVisible())
            return true;
    return false;
}

// Makes the items the pane's whole selection. The list must not be empty, and its items should be
// siblings in this pane's model, because the parent of the first becomes the root the pane shows.
// For {analyser, blank} the pane shows their common parent with both rows selected.
void select(Views::FileListView *pane, const QList<Models::TreeItem *> &items)
{
    auto *model = static_cast<Models::TreeModel *>(pane->model());
    pane->setRootIndex(model->indexOfItem(items.first()).parent());
    // The Select flag below only adds rows, so whatever was selected before has to be dropped
    // first.
    pane->selectionModel()->clearSelection();
    for (Models::TreeItem *item : items)
        pane->selectionModel()->select(model->indexOfItem(item),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

// With no device attached the transfer entries stay in the menu but are disabled, while the
// entries that need no target are still offered.
TEST(ContextMenus, LocalFileWithoutDevicesOffersDisabledTransfers)
{
    Desk desk;
    // The path is appended without a separator, so rootPath() has to end with one.
    writeFile(desk.local()->rootPath() + QStringLiteral("QX410MEM/TVLOG/TVLOG001.CSV"), "log");
    select(desk.localPane(),
           {fileNamed(desk.local(), Models::ChannelLogType, QStringLiteral("TVLOG001.CSV"))});
    QMenu *menu = openMenu(desk, desk.localPane());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entries(menu), QStringList({"Copy to ...", "Move to ...", "Remove file(s)", "Show in folder"}));
    EXPECT_FALSE(entry(menu, "Copy to ...")->isEnabled());
    EXPECT_FALSE(entry(menu, "Move to ...")->isEnabled());
    menu->hide();
}

// A section offers "Clear section(s)" where a file offers removal and showing in its folder. The
// transfer entries carry a submenu of targets, and picking a target there copies the section after
// one confirmation.
TEST(ContextMenus, LocalSectionIsCopiedToAConnectedStorageOfTheSubmenu)
{
    Desk desk;
    writeFile(desk.local()->rootPath() + QStringLiteral("QX410MEM/TVLOG/TVLOG001.CSV"), "log");
    const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"));
    desk.attach(root);
    desk.attach(TestSupport::makePlainVolume());
    select(desk.localPane(), {listed(desk.local(), Models::ChannelLogType)});
    QMenu *menu = openMenu(desk, desk.localPane());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entries(menu), QStringList({"Copy to ...", "Move to ...", "Clear section(s)"}));
    QMenu *targets = entry(menu, "Copy to ...")->menu();
    ASSERT_NE(targets, nullptr);
    EXPECT_TRUE(entry(menu, "Copy to ...")->isEnabled());
    // The blank drive is not connected: only the analyser is offered.
    EXPECT_EQ(entries(targets), QStringList({"QX-1"}));

    BoxScript boxes({QStringLiteral("Yes")});
    // The pick is made on the submenu, since that is where the entry with the device's name lives.
    pick(targets, QStringLiteral("QX-1"));
    EXPECT_EQ(boxes.titles(), QStringList({"Copy"}));
    // filesOnDisk() gives each file as its path below QX410MEM, an equals sign and its content, so
    // the log written above appears on the analyser as "TVLOG/TVLOG001.CSV=log".
    EXPECT_EQ(filesOnDisk(root), QStringList({"TVLOG/TVLOG001.CSV=log"}));
}

TEST(ContextMenus, DevicePaneEntriesFollowTheSelection)
{
    Desk desk;
    Models::Storage *analyser =
        desk.attach(TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), {"TVPLAN/TVPLAN01.INI"}));
    // With an empty name the volume has the analyser's folders but no identity, which makes it an
    // AnalyserFolderStorage and costs it the "About device" entry.
    Models::Storage *folderOnly =
        desk.attach(TestSupport::makeAnalyserVolume(QString(), {"TVPLAN/TVPLAN01.INI"}));
    Models::Storage *blank = desk.attach(TestSupport::makePlainVolume());
    ASSERT_TRUE(analyser && folderOnly && blank);
    ASSERT_EQ(folderOnly->kind(), Models::AnalyserFolderStorage);

    const QStringList transfers{"Copy to My PC", "Move to My PC"};
    // Each row pairs a selection with the exact menu expected. The last one shows that entries for
    // a single storage do not add up: an analyser alone offers the download and a blank drive
    // alone offers initialising, yet both together leave only the transfers.
    const struct
    {
        const char *name;
        QList<Models::TreeItem *> items;
        QStringList expected;
    } cases[] = {
        {"a file",
         {fileNamed(analyser, Models::ChannelPlanType, QStringLiteral("TVPLAN01.INI"))},
         transfers + QStringList{"Remove file(s)", "Show in folder"}},
        {"a section",
         {listed(analyser, Models::ChannelPlanType)},
         transfers + QStringList{"Clear section(s)"}},
        {"an analyser", {analyser}, transfers + QStringList{"Download all results", "About device"}},
        {"an analyser's folder without identity",
         {folderOnly},
         transfers + QStringList{"Download all results"}},
        {"a blank drive", {blank}, transfers + QStringList{"Initialize device", "Download all results"}},
        {"two storages", {analyser, blank}, transfers},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        select(desk.devicePane(), c.items);
        QMenu *menu = openMenu(desk, desk.devicePane());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(entries(menu), c.expected);
        // Without this the next round's openMenu() could return this menu, as it takes the first
        // visible one.
        menu->hide();
    }

    // Every earlier menu was hidden, so null here means that an empty selection opens no menu at
    // all.
    desk.devicePane()->clearSelection();
    EXPECT_EQ(openMenu(desk, desk.devicePane()), nullptr);
}

// The menu is opened over the log section and the selection then moves to the snapshots. The clear
// must still empty the logs and leave the snapshot alone, so the entry acts on what was selected
// at opening, not at picking.
TEST(ContextMenus, ClearActsOnTheRowsSelectedWhenTheMenuOpened)
{
    Desk desk;
    const QString local = desk.local()->rootPath();
    writeFile(local + QStringLiteral("QX410MEM/TVLOG/TVLOG001.CSV"), "log");
    writeFile(local + QStringLiteral("QX410MEM/SNAPSHOT/SNAP0001.PNG"), "snap");
    Models::Section *snapshots = listed(desk.local(), Models::SnapshotType);
    select(desk.localPane(), {listed(desk.local(), Models::ChannelLogType)});
    QMenu *menu = openMenu(desk, desk.localPane());
    ASSERT_NE(menu, nullptr);
    select(desk.localPane(), {snapshots});
    BoxScript boxes({QStringLiteral("Yes")});
    pick(menu, QStringLiteral("Clear section(s)"));
    EXPECT_EQ(filesOnDisk(local), QStringList({"SNAPSHOT/SNAP0001.PNG=snap"}));
    EXPECT_EQ(desk.popupText(), QStringLiteral("1 files was removed"));
    // The command also drops the pane's selection, including the snapshot row selected after the
    // menu opened.
    EXPECT_FALSE(desk.localPane()->selectionModel()->hasSelection());
}

TEST(ContextMenus, DeviceEntriesRunTheirCommands)
{
    Desk desk;
    const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), {"TVPLAN/TVPLAN01.INI"});
    // Written before the volume is attached, so that the storage can read it then. The two
    // sections hold different serial numbers, which lets the dialog check below tell which one is
    // shown.
    writeFile(root + QStringLiteral("______ID.INI"), "[hardware]\nsn=QX-1\n[localization]\nsn=LOC-9\n");
    Models::Storage *analyser = desk.attach(root);
    Models::Storage *blank = desk.attach(TestSupport::makePlainVolume());
    {
        SCOPED_TRACE("copy a section to the local store");
        select(desk.devicePane(), {listed(analyser, Models::ChannelPlanType)});
        // Each block has its own script, so an answer left unused cannot reach the box of a later
        // command.
        BoxScript boxes({QStringLiteral("Yes")});
        pick(openMenu(desk, desk.devicePane()), QStringLiteral("Copy to My PC"));
        EXPECT_EQ(filesOnDisk(desk.local()->rootPath()), QStringList({"TVPLAN/TVPLAN01.INI=x"}));
    }
    {
        SCOPED_TRACE("download asks first");
        select(desk.devicePane(), {analyser});
        BoxScript boxes({QStringLiteral("No")});
        pick(openMenu(desk, desk.devicePane()), QStringLiteral("Download all results"));
        EXPECT_EQ(boxes.titles(), QStringList({"Download"}));
        // Answering No ends the command with a notice instead of a download.
        EXPECT_EQ(desk.popupText(), QStringLiteral("Canceled"));
    }
    {
        SCOPED_TRACE("about device");
        select(desk.devicePane(), {analyser});
        pick(openMenu(desk, desk.devicePane()), QStringLiteral("About device"));
        // The dialog is still open when pick() returns, so it can be looked up and examined here
        // without a nested event loop.
        auto *about = desk.window.findChild<Views::AboutDeviceDialog *>();
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(about->isVisible());
        EXPECT_TRUE(about->windowFlags() & Qt::FramelessWindowHint);
        QAbstractItemModel *table = about->findChild<QTableView *>("tableView")->model();
        ASSERT_NE(table, nullptr);
        // The table shows the storage's own info model, not a copy of it. Its first row holds the
        // serial number from the localization section, LOC-9, rather than QX-1 from the hardware
        // section.
        EXPECT_EQ(table, analyser->deviceInfo());
        EXPECT_EQ(table->index(0, 1).data().toString(), QStringLiteral("LOC-9"));
        about->close();
    }
    {
        SCOPED_TRACE("initialise a blank drive");
        select(desk.devicePane(), {blank});
        BoxScript boxes({QStringLiteral("OK")});
        pick(openMenu(desk, desk.devicePane()), QStringLiteral("Initialize device"));
        EXPECT_EQ(boxes.titles(), QStringList({"Initialize device"}));
        EXPECT_EQ(boxes.seen().first().text, QStringLiteral("Successfull!"));
        // Initialising changes the existing storage object in place: the same pointer now reports
        // a new kind and counts as connected.
        EXPECT_EQ(blank->kind(), Models::AnalyserFolderStorage);
        EXPECT_TRUE(blank->isConnected());
    }
}

TEST(ContextMenus, ShowInFolderWithoutAFileManagerOpensTheFilesFolder)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // no session bus: the folder opens instead
    QTextBrowser opened;                   // records the address handed to the desktop services
    // The handler calls the browser's setSource() slot by name, so the folder's address can be
    // read back from source() and no program starts.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "setSource");
    Desk desk;
    const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), {"TS/TS01.TS"});
    Models::Storage *analyser = desk.attach(root);
    select(desk.devicePane(), {fileNamed(analyser, Models::TransportStreamType, QStringLiteral("TS01.TS"))});
    pick(openMenu(desk, desk.devicePane()), QStringLiteral("Show in folder"));
    EXPECT_TRUE(QTest::qWaitFor([&opened] { return !opened.source().isEmpty(); }, 2000));
    // The folder that holds the file is opened, not the file itself. The canonical path resolves
    // symbolic links, which a temporary directory may contain.
    EXPECT_EQ(opened.source(),
              QUrl::fromLocalFile(QFileInfo(root + QStringLiteral("QX410MEM/TS")).canonicalFilePath()));
    EXPECT_FALSE(desk.popupText().startsWith(QLatin1String("No file manager")));
    // The handler is registered for the whole process. Left in place it would outlast the browser
    // and also catch the folders opened by later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

TEST(ContextMenus, ShowInFolderWithNothingToOpenTheFolderSaysWhichFolderItWas)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // No handler: the offscreen platform has no way to open a folder, as a desktop without a file
    // manager has none.
    Desk desk;
    const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), {"TS/TS01.TS"});
    Models::Storage *analyser = desk.attach(root);
    select(desk.devicePane(), {fileNamed(analyser, Models::TransportStreamType, QStringLiteral("TS01.TS"))});
    pick(openMenu(desk, desk.devicePane()), QStringLiteral("Show in folder"));
    const QString folder =
        QDir::toNativeSeparators(QFileInfo(root + QStringLiteral("QX410MEM/TS")).canonicalFilePath());
    // The wait ends on the first words of the notice alone. The full text, with the folder in
    // native separators, is compared afterwards, so a wrong path fails with both texts shown.
    EXPECT_TRUE(
        QTest::qWaitFor([&desk] { return desk.popupText().startsWith(QLatin1String("No file")); }, 2000));
    EXPECT_EQ(desk.popupText(), QStringLiteral("No file manager could show the folder<br/>%1").arg(folder));
}

// A device may go while a menu over its rows is open: the entries keep rows, not items, and one whose
// rows or target went does nothing when picked.
TEST(ContextMenus, AnEntryWhoseDeviceWentWhileTheMenuWasOpenDoesNothing)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // a folder shown would be opened through the handler
    QTextBrowser opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "setSource");
    Desk desk;
    writeFile(desk.local()->rootPath() + QStringLiteral("QX410MEM/TVLOG/TVLOG001.CSV"), "log");
    // These take the device as an argument because every case attaches a new one, so the table can
    // hold only the way to find an item, not the item.
    const auto plan = [](Models::Storage *device) -> Models::TreeItem * {
        return fileNamed(device, Models::ChannelPlanType, QStringLiteral("TVPLAN01.INI"));
    };
    const auto itself = [](Models::Storage *device) -> Models::TreeItem * { return device; };
    const auto localLog = [&desk](Models::Storage *) -> Models::TreeItem * {
        return fileNamed(desk.local(), Models::ChannelLogType, QStringLiteral("TVLOG001.CSV"));
    };
    const struct
    {
        const char *name;
        bool blank;      // a drive without the analyser's folders
        bool devicePane; // else the local pane, whose transfers go to the device
        std::function<Models::TreeItem *(Models::Storage *)> item;
        QStringList path; // the entry, or a submenu and its entry (the device's name)
    } cases[] = {
        {"copy to my pc", false, true, plan, {"Copy to My PC"}},
        {"move to my pc", false, true, plan, {"Move to My PC"}},
        {"show in folder", false, true, plan, {"Show in folder"}},
        {"download all results", false, true, itself, {"Download all results"}},
        {"about device", false, true, itself, {"About device"}},
        {"initialise a drive", true, true, itself, {"Initialize device"}},
        {"copy to the device", false, false, localLog, {"Copy to ...", "QX-7"}},
        {"move to the device", false, false, localLog, {"Move to ...", "QX-7"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString root =
            c.blank ? TestSupport::makePlainVolume()
                    : TestSupport::makeAnalyserVolume(QStringLiteral("QX-7"), {"TVPLAN/TVPLAN01.INI"});
        Models::Storage *device = desk.attach(root);
        ASSERT_NE(device, nullptr);
        Views::FileListView *pane = c.devicePane ? desk.devicePane() : desk.localPane();
        select(pane, {c.item(device)});
        // Guarded because picking may delete the menu, and the pointer is tested again after the
        // pick.
        const QPointer<QMenu> menu = openMenu(desk, pane);
        ASSERT_FALSE(menu.isNull());
        QAction *submenu = c.path.size() > 1 ? entry(menu, c.path.first()) : nullptr;
        QMenu *clicked = submenu ? submenu->menu() : menu.data();
        ASSERT_NE(clicked, nullptr);
        // Taken while the device is still attached. Unplugging leaves the files on disk, so
        // comparing later shows whether the command touched them.
        const QStringList before = filesOnDisk(root);

        // Unplugging changes the list of volumes, and updateList() makes the device model follow
        // it while the menu stays open. The device pointer must not be used from here on.
        desk.volumes->unplug(root);
        desk.devices()->updateList();
        // No answers are scripted, since a command that does nothing opens no box.
        BoxScript boxes;
        pick(clicked, c.path.last());
        if (menu) // a submenu's entry was picked: its menu goes too
            menu->hide();
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(desk.window.findChild<Views::AboutDeviceDialog *>(), nullptr);
        EXPECT_TRUE(opened.source().isEmpty());
        EXPECT_EQ(filesOnDisk(root), before);
        // The local log must survive even the move to the device, and no plan may have arrived
        // from it.
        EXPECT_EQ(filesOnDisk(desk.local()->rootPath()), QStringList({"TVLOG/TVLOG001.CSV=log"}));
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// The commands open boxes and the wait window, whose event processing deletes the closed menu: they
// must run only once the menu's own click handling has returned, never inside it.
TEST(ContextMenus, EveryCommandRunsAfterTheClickedMenuHasReturned)
{
    Desk desk;
    const QString local = desk.local()->rootPath();
    for (const char *name : {"TVLOG/TVLOG001.CSV", "TVLOG/TVLOG002.CSV", "SNAPSHOT/SNAP0001.PNG"})
        writeFile(local + QStringLiteral("QX410MEM/") + QLatin1String(name), "l");
    const QString root =
        TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), {"TVPLAN/TVPLAN01.INI", "TVPLAN/TVPLAN02.INI",
                                                                 "SATLNB/SATLNB01.INI", "TS/TS01.TS"});
    Models::Storage *analyser = desk.attach(root);
    Models::Storage *blank = desk.attach(TestSupport::makePlainVolume());
    ASSERT_TRUE(analyser && blank);
    auto localFile = [&desk](const char *name) -> Models::TreeItem * {
        return fileNamed(desk.local(), Models::ChannelLogType, QLatin1String(name));
    };
    auto plan = [analyser](const char *name) -> Models::TreeItem * {
        return fileNamed(analyser, Models::ChannelPlanType, QLatin1String(name));
    };

    // The cases share one desk and run in order, each changing the files that later ones see.
    // TVLOG001.CSV, for example, has to be copied to the analyser before the later case removes it
    // locally. Items are therefore looked up by a function when their turn comes.
    const struct
    {
        const char *name;
        bool devicePane;
        std::function<Models::TreeItem *()> item;
        QStringList path; // the entry, or a submenu and its entry
        QString answer;
        QString title;
    } cases[] = {
        {"copy to my pc", true, [&] { return plan("TVPLAN01.INI"); }, {"Copy to My PC"}, "Yes", "Copy"},
        {"move to my pc", true, [&] { return plan("TVPLAN02.INI"); }, {"Move to My PC"}, "Yes", "Move"},
        {"remove a device file",
         true,
         [&] { return fileNamed(analyser, Models::SatelliteLnbType, "SATLNB01.INI"); },
         {"Remove file(s)"},
         "Yes",
         "Remove files"},
        {"clear a device section",
         true,
         [&] { return listed(analyser, Models::TransportStreamType); },
         {"Clear section(s)"},
         "Yes",
         "Clear sections"},
        {"download all results", true, [&] { return analyser; }, {"Download all results"}, "No", "Download"},
        {"initialise a drive", true, [&] { return blank; }, {"Initialize device"}, "OK", "Initialize device"},
        {"copy to the analyser",
         false,
         [&] { return localFile("TVLOG001.CSV"); },
         {"Copy to ...", "QX-1"},
         "Yes",
         "Copy"},
        {"move to the analyser",
         false,
         [&] { return localFile("TVLOG002.CSV"); },
         {"Move to ...", "QX-1"},
         "Yes",
         "Move"},
        {"remove a local file",
         false,
         [&] { return localFile("TVLOG001.CSV"); },
         {"Remove file(s)"},
         "Yes",
         "Remove files"},
        {"clear a local section",
         false,
         [&] { return listed(desk.local(), Models::SnapshotType); },
         {"Clear section(s)"},
         "Yes",
         "Clear sections"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Views::FileListView *pane = c.devicePane ? desk.devicePane() : desk.localPane();
        Models::TreeItem *item = c.item();
        ASSERT_NE(item, nullptr);
        select(pane, {item});
        QPointer<QMenu> menu = openMenu(desk, pane);
        ASSERT_FALSE(menu.isNull());
        QMenu *clicked = menu;
        if (c.path.size() > 1) {
            QAction *submenu = entry(menu, c.path.first());
            ASSERT_TRUE(submenu && submenu->menu());
            clicked = submenu->menu();
            // Opens the submenu by a click, as a user would. It may appear with a delay, so its
            // visibility is waited for before its entry is clicked.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(submenu).center());
            ASSERT_TRUE(QTest::qWaitFor([clicked] { return clicked->isVisible(); }, 5000));
        }
        QAction *action = entry(clicked, c.path.last());
        ASSERT_NE(action, nullptr);

        // In place before the click, so that a box opened too early, inside the click, would be
        // counted by the check that follows.
        BoxScript boxes({c.answer});
        QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->actionGeometry(action).center());
        // Right after the click nothing may have run: no box, no wait window, and the menu hidden
        // but not yet deleted. A command run inside the click handling would break at least one of
        // these.
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_FALSE(waitWindowShown());
        EXPECT_FALSE(menu.isNull());
        EXPECT_FALSE(menu->isVisible());

        EXPECT_TRUE(QTest::qWaitFor([&boxes] { return boxes.count() > 0; }, 5000));
        EXPECT_EQ(boxes.titles().value(0), c.title);
        // The next case starts only when this menu is deleted and the wait window has gone, so
        // neither can be mistaken for its own.
        EXPECT_TRUE(QTest::qWaitFor([&menu] { return menu.isNull() && !waitWindowShown(); }, 5000));
    }
    // The sum of all the cases. The analyser received both logs, lost TVPLAN02.INI to the move and
    // SATLNB01.INI and TS01.TS to removal and clearing. The local store lost its logs and snapshot
    // and gained both plans.
    EXPECT_EQ(filesOnDisk(root),
              QStringList({"TVLOG/TVLOG001.CSV=l", "TVLOG/TVLOG002.CSV=l", "TVPLAN/TVPLAN01.INI=x"}));
    EXPECT_EQ(filesOnDisk(local), QStringList({"TVPLAN/TVPLAN01.INI=x", "TVPLAN/TVPLAN02.INI=x"}));

    // "About device" opens a dialog rather than a scripted box, so it is checked apart from the
    // table: absent right after the click, present once the event loop has run.
    select(desk.devicePane(), {analyser});
    QPointer<QMenu> menu = openMenu(desk, desk.devicePane());
    ASSERT_FALSE(menu.isNull());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry(menu, "About device")).center());
    EXPECT_EQ(desk.window.findChild<Views::AboutDeviceDialog *>(), nullptr);
    EXPECT_TRUE(
        QTest::qWaitFor([&desk] { return desk.window.findChild<Views::AboutDeviceDialog *>(); }, 5000));
    desk.window.findChild<Views::AboutDeviceDialog *>()->close();
}
