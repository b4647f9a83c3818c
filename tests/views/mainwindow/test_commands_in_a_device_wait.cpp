// Every command of the main window given while a call into a device is waited for with the events
// served: a save's look at its plan on the device, held at its first read. Each command, given as
// the user gives it, is refused with the notice, once, or put off; nothing it would have done
// happens, and what the save holds is still there. The commands are found in the window where they
// can be: its buttons, the shortcuts of its actions, the entries of its context menus.
#include "desk_fixture.h"
#include "held_first_read.h"
#include "inside_a_device_wait.h"
#include "../../models/document_fixtures.h"

#include "documentviews/fileview.h"
#include "widgets/messagebox.h"
#include "widgets/popupwidget.h"
#include "widgets/tabdropwidget.h"
#include "widgets/waitwindow.h"

#include "channels/chplan.h"
#include "tree/driveworkers.h"
#include "tree/treemodel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidgetAction>
#include <QWindow>

#include <functional>
#include <memory>

using namespace Ostrel;

namespace {

const QString refusal = QStringLiteral("Waiting for a device to answer. Try again in a moment.");

// A plan of two channels, so that one can be removed.
void writePlan(tFmDrive *drive, const char *name)
{
    tChPlan *plan = ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr);
    ChPlanSetName(plan, name);
    ChPlanAddNew(plan, 0, 175250000u, nullptr);
    ChPlanAddNew(plan, 0, 183250000u, nullptr);
    uint32_t id = 0;
    EXPECT_EQ(ChPlanSave(plan, drive, &id), CHPLAN_OK) << name;
    ChPlanFree(plan);
}

// An analyser with the plan "Town" and a result file.
QString analyserWithTown()
{
    const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), {"RFSTAT/RFSTAT01.CSV"});
    Models::Storage store(nullptr, root, Models::AnalyserStorage);
    store.loadChildren();
    writePlan(store.drive(), "Town");
    return root;
}

bool insideADialog(const QObject *object)
{
    for (const QObject *o = object; o; o = o->parent())
        if (qobject_cast<const QDialog *>(o))
            return true;
    return false;
}

// Whether the user can reach the action now: one of its widgets is shown.
bool shownOn(const QAction *action)
{
    const QList<QWidget *> widgets = action->associatedWidgets();
    for (const QWidget *widget : widgets)
        if (widget->isVisible())
            return true;
    return false;
}

QString nameOf(const QAbstractButton *button)
{
    QString name = button->objectName();
    if (name.isEmpty())
        name = QLatin1String(button->metaObject()->className()) + QLatin1Char(' ') + button->toolTip();
    const QWidget *parent = button->parentWidget();
    return name + QStringLiteral(" in ") + (parent ? parent->objectName() : QString()) +
           QStringLiteral(" at ") + QStringLiteral("%1,%2").arg(button->x()).arg(button->y());
}

QList<QWidget *> shownWindows()
{
    QList<QWidget *> shown;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        if (window->isVisible() && !qobject_cast<Views::PopupWidget *>(window))
            shown.append(window);
    return shown;
}

// Closes the dialogs other than the program's message boxes (which a BoxScript answers) that a
// command opens with their own loop, and says which they were.
struct DialogCloser
{
    QStringList closed;
    QTimer timer;
    DialogCloser()
    {
        QObject::connect(&timer, &QTimer::timeout, [this]() {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || qobject_cast<Views::MessageBox *>(dialog))
                return;
            closed.append(QLatin1String(dialog->metaObject()->className()));
            dialog->reject();
        });
        timer.start(10);
    }
};

// The main window over an analyser with "Town" (and a result) and a plain drive, the local store
// holding "Home"; both plans open, "Town" current and renamed, each pane showing its plans with its
// plan selected, the window shown with the keyboard.
struct WaitDesk : DocumentFixtures::TvSystemSetting, TestSupport::Desk
{
    WaitDesk() : TvSystemSetting(0), Desk(true)
    {
        writePlan(local()->drive(), "Home");
        local()->reloadSections(-1);
        device = attach(analyserWithTown());
        plainDrive = attach(TestSupport::makePlainVolume());
        if (!device || !plainDrive)
            return;
        town = TestSupport::listed(device, Models::ChannelPlanType)->file(0);
        townHeld = town;
        home = TestSupport::listed(local(), Models::ChannelPlanType)->file(0);
        window.openFile(home);
        window.openFile(town);
        townView = tabs()->currentFileView();
        if (!townView || townView->file() != town)
            return;
        auto *name = townView->findChild<QLineEdit *>(QStringLiteral("leName"));
        name->selectAll();
        name->insert(QStringLiteral("Renamed"));
        window.show();
        window.activateWindow();
        ready = QTest::qWaitForWindowActive(&window) && townView->isModified();
    }

    Views::TabDropWidget *tabs() const { return child<Views::TabDropWidget>("mdiArea"); }
    Views::PopupWidget *popup() const { return child<Views::PopupWidget>("_popup"); }
    QTableView *townTable() const { return townView->findChild<QTableView *>(QStringLiteral("tableView")); }
    QModelIndex deviceIndex(Models::TreeItem *item) const { return devices()->indexOfItem(item); }
    QModelIndex localIndex(Models::TreeItem *item) const { return localModel()->indexOfItem(item); }

    // A pane showing root with row current and selected.
    static void place(Views::FileListView *pane, const QModelIndex &root, const QModelIndex &row)
    {
        if (pane->rootIndex() != root)
            pane->setRootIndex(root);
        pane->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    }
    // Both panes in their plans, the Town tab current, the window with the keyboard. A command
    // that ran all the same (before the gate) is undone as far as it is shown, so that the next one
    // finds the window as the first did.
    void placeAsAtTheStart()
    {
        const QModelIndex devicePlans = deviceIndex(town->section());
        const QModelIndex localPlans = localIndex(home->section());
        const bool deviceMoved = devicePane()->rootIndex() != devicePlans;
        const bool localMoved = localPane()->rootIndex() != localPlans;
        place(devicePane(), devicePlans, deviceIndex(town));
        place(localPane(), localPlans, localIndex(home));
        // The pane buttons follow the level shown.
        if (deviceMoved)
            window.on_deviceView_currentRootChanged(devicePlans);
        if (localMoved)
            window.on_localStorageView_currentRootChanged(localPlans);
        if (townView)
            tabs()->setCurrentWidget(townView);
        if (QApplication::activeWindow() != &window) {
            window.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        }
    }

    // Both panes entered as the user enters them, down to their plans, the tab's first channel
    // selected.
    void enterThePlans()
    {
        devicePane()->onDoubleClicked(deviceIndex(device));
        devicePane()->onDoubleClicked(deviceIndex(town->section()));
        localPane()->onDoubleClicked(localIndex(home->section()));
        placeAsAtTheStart();
        townTable()->selectRow(0);
    }

    // What a command could change: the tabs, the panes, the files on the drives, the plan being
    // saved and the windows shown (the open menus too, unless left out).
    QStringList scene(bool withMenus) const
    {
        QStringList lines;
        lines << QStringLiteral("tabs %1, current %2").arg(tabs()->count()).arg(tabs()->currentIndex());
        for (int i = 0; i < tabs()->count(); ++i)
            lines << QStringLiteral("tab ") + tabs()->tabText(i);
        for (Views::FileListView *pane : {devicePane(), localPane()}) {
            QStringList selected;
            const QModelIndexList rows = pane->selectionModel()->selectedRows(0);
            for (const QModelIndex &row : rows)
                selected << QString::number(row.row());
            lines << pane->objectName() + QStringLiteral(" at ") +
                         pane->treeModel()->itemPath(pane->rootIndex()) +
                         QStringLiteral(", row %1, selected ").arg(pane->currentIndex().row()) +
                         selected.join(QLatin1Char(' '));
        }
        for (Models::Storage *storage : {device, plainDrive, local()})
            lines << TestSupport::filesOnDisk(storage->rootPath());
        if (townView) {
            lines << QStringLiteral("town ") + town->readTitle() +
                         QStringLiteral(", %1 channels").arg(townTable()->model()->rowCount());
        }
        for (QWidget *shown : shownWindows())
            if (withMenus || !qobject_cast<QMenu *>(shown))
                lines << QStringLiteral("shown ") + QLatin1String(shown->metaObject()->className()) +
                             QLatin1Char(' ') + shown->objectName();
        return lines;
    }

    Models::Storage *device = nullptr;
    Models::Storage *plainDrive = nullptr;
    Models::File *town = nullptr;
    QPointer<Models::File> townHeld;
    Models::File *home = nullptr;
    QPointer<Views::FileView> townView;
    bool ready = false;
};

// A command as the user gives it; setUp brings the window where the command is given (a context
// menu opened on a row), and a command whose own menu closes as it runs is judged without menus.
struct Command
{
    QString name;
    std::function<void()> give;
    std::function<void()> setUp = nullptr;
    bool inItsOwnMenu = false;
};

void press(WaitDesk &desk, QWidget *focus, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(desk.window.windowHandle(), Qt::Key(key), modifiers);
}

// The drag of items entering the widget, moving over it and dropped at the point, as the window
// system delivers them.
void dropOn(QWidget *widget, const QPoint &at, Models::TreeItem *item)
{
    Models::MimeItemList data;
    data.append(item);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
}

// The wheel turned by notches (up where more than 0) over the point of the window, as the window
// system gives it: Qt's test library has no wheel for a window.
void wheelOver(QWindow *window, const QPoint &at, int notches)
{
    QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // As Qt's test library gives its spontaneous keys: sendEvent would make the event the program's.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(window, &wheel);
}

// The open context menu of the window, or null.
QMenu *openMenu()
{
    for (QWidget *shown : shownWindows())
        if (auto *menu = qobject_cast<QMenu *>(shown))
            return menu;
    return nullptr;
}

// The entry reached through the texts, in the open menu and its submenus.
QAction *entryOf(const QStringList &path)
{
    QMenu *menu = openMenu();
    QAction *found = nullptr;
    for (const QString &text : path) {
        found = nullptr;
        for (QAction *action : menu ? menu->actions() : QList<QAction *>())
            if (action->text() == text)
                found = action;
        menu = found ? found->menu() : nullptr;
    }
    return found;
}

// The paths of the entries of the menu that run commands, the submenus' ones included.
QList<QStringList> entriesOf(const QMenu *menu, const QStringList &above = {})
{
    QList<QStringList> entries;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator() || !action->isEnabled())
            continue;
        const QStringList path = above + QStringList(action->text());
        if (action->menu())
            entries += entriesOf(action->menu(), path);
        else
            entries.append(path);
    }
    return entries;
}

// Every command the user can give the window as it stands: its buttons, the shortcuts of its
// actions, its menus, the panes' and the tab's keys and mouse, drops, the other tab, the notice's
// link and each entry of the panes' context menus. An action the user can reach that no command
// gives fails the test, so that a new one cannot slip past.
QList<Command> windowCommands(WaitDesk &desk)
{
    Views::FileListView *devicePane = desk.devicePane();
    Views::FileListView *localPane = desk.localPane();
    QWindow *window = desk.window.windowHandle();
    QList<Command> commands;

    // Every button of the window, its toolbar's, the panes', the tab's and the tabs' close buttons.
    QList<const QAbstractButton *> clicked;
    for (QAbstractButton *button : desk.window.findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || !button->isEnabled() || insideADialog(button))
            continue;
        clicked.append(button);
        const QPointer<QAbstractButton> alive(button);
        commands.append({QStringLiteral("a click on ") + nameOf(button), [alive]() {
                             if (alive)
                                 QTest::mouseClick(alive, Qt::LeftButton);
                         }});
    }
    // Every shortcut of an action the user can reach now.
    QList<const QAction *> byShortcut;
    for (QAction *action : desk.window.findChildren<QAction *>()) {
        if (action->shortcut().isEmpty() || !action->isEnabled() || !shownOn(action))
            continue;
        byShortcut.append(action);
        const int keys = action->shortcut()[0];
        commands.append({QStringLiteral("the shortcut ") + action->shortcut().toString(), [&desk, keys]() {
                             press(desk, nullptr, keys & ~int(Qt::KeyboardModifierMask),
                                   Qt::KeyboardModifiers(keys & int(Qt::KeyboardModifierMask)));
                         }});
    }
    // The menu bar's menus.
    for (QAction *action : desk.window.menuBar()->actions()) {
        if (!action->isVisible())
            continue;
        commands.append({QStringLiteral("the menu ") + action->text(), [&desk, action]() {
                             QMenuBar *bar = desk.window.menuBar();
                             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
                         }});
    }
    // Each action the user can reach is given by one of the commands above: a new one that is not
    // fails here.
    for (QAction *action : desk.window.findChildren<QAction *>()) {
        if (!action->isVisible() || !action->isEnabled() || !shownOn(action))
            continue;
        bool given = byShortcut.contains(action) || desk.window.menuBar()->actions().contains(action);
        for (QWidget *widget : action->associatedWidgets())
            given = given || clicked.contains(qobject_cast<QAbstractButton *>(widget));
        if (auto *carried = qobject_cast<QWidgetAction *>(action))
            given = given || clicked.contains(qobject_cast<QAbstractButton *>(carried->defaultWidget()));
        EXPECT_TRUE(given) << "no command of the test gives the action " << action->objectName().toStdString()
                           << " \"" << action->text().toStdString() << "\"";
    }

    // The panes' keys, the tab's table's and its name field's.
    struct Key
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key paneKeys[] = {{"Return", Qt::Key_Return, {}},
                            {"Enter", Qt::Key_Enter, {}},
                            {"Delete", Qt::Key_Delete, {}},
                            {"Backspace", Qt::Key_Backspace, {}},
                            {"Ctrl+N", Qt::Key_N, Qt::ControlModifier},
                            {"Home", Qt::Key_Home, {}},
                            {"End", Qt::Key_End, {}}};
    const Key tableKeys[] = {{"Return", Qt::Key_Return, {}},
                             {"Delete", Qt::Key_Delete, {}},
                             {"Ctrl+N", Qt::Key_N, Qt::ControlModifier},
                             {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
                             {"Ctrl+I", Qt::Key_I, Qt::ControlModifier}};
    const Key fieldKeys[] = {{"A", Qt::Key_A, {}}, {"Backspace", Qt::Key_Backspace, {}}};
    const auto addKeys = [&](QWidget *target, const QString &where, const auto &keys) {
        for (const Key &key : keys)
            commands.append({QLatin1String(key.name) + QStringLiteral(" in ") + where,
                             [&desk, target, key]() { press(desk, target, key.key, key.modifiers); }});
    };
    addKeys(devicePane, QStringLiteral("the device pane"), paneKeys);
    addKeys(localPane, QStringLiteral("the local pane"), paneKeys);
    addKeys(desk.townTable(), QStringLiteral("the tab's table"), tableKeys);
    addKeys(desk.townView->findChild<QLineEdit *>(QStringLiteral("leName")), QStringLiteral("the tab's name"),
            fieldKeys);

    // The panes' mouse and menu key, as the window system gives them (the context menu with the
    // right press, or after the key): a double click on a file, a right click and the menu key.
    for (Views::FileListView *pane : {devicePane, localPane}) {
        const QString where = QStringLiteral(" in ") + pane->objectName();
        const auto onThePlan = [&desk, pane]() {
            return pane->viewport()->mapTo(&desk.window, pane->visualRect(pane->currentIndex()).center());
        };
        commands.append({QStringLiteral("a double click on the plan") + where, [window, onThePlan]() {
                             QTest::mouseDClick(window, Qt::LeftButton, {}, onThePlan());
                         }});
        commands.append({QStringLiteral("a right click on the plan") + where, [window, onThePlan]() {
                             QTest::mouseClick(window, Qt::RightButton, {}, onThePlan());
                         }});
        commands.append({QStringLiteral("the menu key") + where, [&desk, pane]() {
                             press(desk, pane, Qt::Key_Menu);
                             QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                                    pane->mapToGlobal(QPoint(5, 5)));
                             QApplication::sendEvent(pane, &menu);
                         }});
    }

    // Drops: a plan of the other side on each pane's plans, and a plan on the tab area.
    commands.append({QStringLiteral("a drop of Home on the device's plans"), [&desk, devicePane]() {
                         dropOn(devicePane->viewport(), QPoint(10, devicePane->viewport()->height() - 5),
                                desk.home);
                     }});
    commands.append({QStringLiteral("a drop of Town on the local plans"), [&desk, localPane]() {
                         dropOn(localPane->viewport(), QPoint(10, localPane->viewport()->height() - 5),
                                desk.town);
                     }});
    commands.append({QStringLiteral("a drop of Home on the tab area"),
                     [&desk]() { dropOn(desk.tabs(), QPoint(10, 10), desk.home); }});

    // The other tab picked, and the notice's link.
    commands.append({QStringLiteral("a click on the other tab"), [&desk, window]() {
                         QTabBar *bar = desk.tabs()->tabBar();
                         QTest::mouseClick(window, Qt::LeftButton, {},
                                           bar->mapTo(&desk.window, bar->tabRect(0).center()));
                     }});
    commands.append({QStringLiteral("a click on the notice's link"), [&desk]() {
                         Views::PopupWidget *popup = desk.popup();
                         popup->setPopupText(QStringLiteral("<a href=\"downloadResults:QX-1\">QX-1</a>"));
                         popup->show();
                         auto *label = popup->findChild<QLabel *>();
                         QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
                     }});

    // Each entry of the panes' context menus, clicked and triggered, as the menus come for a file, a
    // section and a storage.
    struct MenuPlace
    {
        QString name;
        Views::FileListView *pane;
        QPersistentModelIndex root;
        QPersistentModelIndex row;
    };
    const MenuPlace menuPlaces[] = {
        {QStringLiteral("the device's plan"), devicePane, desk.deviceIndex(desk.town->section()),
         desk.deviceIndex(desk.town)},
        {QStringLiteral("the device's plans"), devicePane, desk.deviceIndex(desk.device),
         desk.deviceIndex(desk.town->section())},
        {QStringLiteral("the analyser"), devicePane, QModelIndex(), desk.deviceIndex(desk.device)},
        {QStringLiteral("the plain drive"), devicePane, QModelIndex(), desk.deviceIndex(desk.plainDrive)},
        {QStringLiteral("the local plan"), localPane, desk.localIndex(desk.home->section()),
         desk.localIndex(desk.home)},
        {QStringLiteral("the local plans"), localPane, QModelIndex(), desk.localIndex(desk.home->section())},
    };
    for (const MenuPlace &place : menuPlaces) {
        const auto openIt = [&desk, place]() {
            WaitDesk::place(place.pane, place.root, place.row);
            const QPoint at = place.pane->visualRect(place.row).center();
            if (place.pane == desk.devicePane())
                desk.window.on_deviceView_customContextMenuRequested(at);
            else
                desk.window.on_localStorageView_customContextMenuRequested(at);
        };
        openIt();
        QMenu *menu = openMenu();
        EXPECT_NE(menu, nullptr) << place.name.toStdString();
        if (!menu)
            continue;
        const QList<QStringList> entries = entriesOf(menu);
        EXPECT_FALSE(entries.isEmpty()) << place.name.toStdString();
        menu->close();
        QCoreApplication::processEvents();
        for (const QStringList &path : entries) {
            const QString entry = path.join(QStringLiteral(" > ")) + QStringLiteral(" on ") + place.name;
            if (path.size() == 1)
                commands.append({QStringLiteral("a click on ") + entry,
                                 [path]() {
                                     QAction *action = entryOf(path);
                                     QMenu *menu = openMenu();
                                     if (action && menu)
                                         QTest::mouseClick(menu, Qt::LeftButton, {},
                                                           menu->actionGeometry(action).center());
                                 },
                                 openIt, true});
            commands.append({QStringLiteral("the trigger of ") + entry,
                             [path]() {
                                 if (QAction *action = entryOf(path))
                                     action->trigger();
                             },
                             openIt, true});
        }
    }
    return commands;
}

// Gives each command while a wait or a command is on (stillOn), as the window stands at the
// start: each is refused with the notice, once, asks nothing, opens no dialog and changes nothing,
// and what the wait or command holds is still there.
void giveEachRefused(WaitDesk &desk, const QList<Command> &commands, const QString &notice,
                     QSignalSpy *refusals, TestSupport::BoxScript &boxes, DialogCloser &dialogs,
                     const std::function<bool()> &stillOn)
{
    const QPointer<Models::File> town = desk.townHeld;
    for (const Command &command : qAsConst(commands)) {
        SCOPED_TRACE(command.name.toStdString());
        desk.placeAsAtTheStart();
        if (command.setUp)
            command.setUp();
        const QStringList before = desk.scene(!command.inItsOwnMenu);
        const QList<QWidget *> shownBefore = shownWindows();
        desk.popup()->setPopupText(QString());
        const int told = refusals ? refusals->count() : 0;
        const int asked = boxes.count();

        command.give();
        // What the command left to the event loop runs now, still inside the wait.
        QCoreApplication::processEvents();

        if (!stillOn()) {
            ADD_FAILURE() << "the wait or command ended under the commands";
            break;
        }
        EXPECT_EQ(desk.popupText(), notice);
        if (refusals) {
            EXPECT_EQ(refusals->count() - told, 1) << "notices given";
        }
        EXPECT_EQ(boxes.count(), asked) << "asked: " << boxes.titles().mid(asked).join('|').toStdString();
        EXPECT_EQ(dialogs.closed, QStringList());
        EXPECT_EQ(desk.scene(!command.inItsOwnMenu), before);
        EXPECT_TRUE(desk.townView && town && town->isOpened() && desk.townView->file() == town)
            << "what the save holds went";

        dialogs.closed.clear();
        for (QWidget *shown : shownWindows()) {
            if (qobject_cast<QMenu *>(shown))
                shown->close();
            else if (!shownBefore.contains(shown))
                shown->close();
        }
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST(CommandsInADeviceWait, EachIsRefusedWithItsNoticeOrPutOffAndWhatTheWaitHoldsStays)
{
    WaitDesk desk;
    ASSERT_TRUE(desk.ready);
    Views::FileListView *devicePane = desk.devicePane();
    Views::FileListView *localPane = desk.localPane();
    desk.enterThePlans();
    const QString townPath = desk.town->fullPath();
    const QPointer<Models::File> town = desk.town;
    const QPointer<Models::Storage> device = desk.device;
    // A dialog that is up keeps working during the wait.
    desk.window.on_actionAbout_triggered();
    QPointer<QDialog> about;
    for (QWidget *shown : shownWindows())
        if (auto *dialog = qobject_cast<QDialog *>(shown))
            about = dialog;
    ASSERT_FALSE(about.isNull());

    QWindow *window = desk.window.windowHandle();
    const QList<Command> commands = windowCommands(desk);
    desk.placeAsAtTheStart();

    // Each refusal is told through the window's gate, once.
    QObject *gate = desk.window.findChild<QObject *>(QStringLiteral("commandGate"));
    EXPECT_NE(gate, nullptr) << "the window has no gate for its commands";
    std::unique_ptr<QSignalSpy> refusals;
    if (gate)
        refusals = std::make_unique<QSignalSpy>(gate, SIGNAL(refused()));

    TestSupport::BoxScript boxes;
    DialogCloser dialogs;
    TestSupport::HeldFirstRead held(desk.device, 60000);
    TestSupport::InsideADeviceWait inTheWait([&]() {
        QTest::keyClick(about, Qt::Key_Escape);
        EXPECT_TRUE(about.isNull() || !about->isVisible()) << "Escape did not close the dialog that was up";
        desk.placeAsAtTheStart();

        giveEachRefused(desk, commands, refusal, refusals.get(), boxes, dialogs,
                        []() { return Models::DriveWorkers::instance()->isWaiting(); });

        // What keeps working during the wait, with no notice: the wheel and the scroll bar over a
        // pane, and Escape in an open menu.
        const int toldBefore = refusals ? refusals->count() : 0;
        localPane->setRootIndex(QModelIndex()); // the local store's sections, more than the pane shows
        QScrollBar *bar = localPane->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 0) << "the pane shows all its rows: nothing to scroll";
        bar->setValue(0);
        const QPoint inThePane = localPane->viewport()->rect().center();
        QWheelEvent wheel(inThePane, localPane->viewport()->mapToGlobal(inThePane), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(localPane->viewport(), &wheel);
        EXPECT_GT(bar->value(), 0) << "the wheel did not scroll the pane";
        bar->setValue(0);
        wheelOver(window, localPane->viewport()->mapTo(&desk.window, inThePane), -1);
        EXPECT_GT(bar->value(), 0) << "the wheel given through the window did not scroll the pane";
        bar->setValue(0);
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() * 3 / 4));
        EXPECT_GT(bar->value(), 0) << "a click on the scroll bar did not scroll the pane";
        desk.placeAsAtTheStart();
        desk.window.on_deviceView_customContextMenuRequested(
            devicePane->visualRect(devicePane->currentIndex()).center());
        const QPointer<QMenu> menu = openMenu();
        EXPECT_FALSE(menu.isNull());
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_TRUE(menu.isNull() || !menu->isVisible()) << "Escape did not close the menu";
        // So does a click beside it, as the window system gives it, on the tab's table.
        desk.window.on_deviceView_customContextMenuRequested(
            devicePane->visualRect(devicePane->currentIndex()).center());
        const QPointer<QMenu> clickedAway = openMenu();
        EXPECT_FALSE(clickedAway.isNull());
        QTableView *table = desk.townTable();
        const QRect cell = table->visualRect(table->model()->index(1, 0));
        QTest::mouseClick(window, Qt::LeftButton, {}, table->viewport()->mapTo(&desk.window, cell.center()));
        EXPECT_TRUE(clickedAway.isNull() || !clickedAway->isVisible())
            << "a click beside the menu did not close it";
        if (refusals) {
            EXPECT_EQ(refusals->count(), toldBefore) << "told about what keeps working";
        }

        // Put off until the wait ends: the offer of a new analyser's results, and the close.
        const int asked = boxes.count();
        desk.volumes->plug(TestSupport::makeAnalyserVolume(QStringLiteral("QX-2"), {"IPSTAT/IPSTAT01.CSV"}));
        desk.devices()->updateList();
        QCoreApplication::processEvents();
        EXPECT_NE(desk.devices()->storageByName(QStringLiteral("QX-2")), nullptr);
        EXPECT_EQ(boxes.count(), asked) << "the results were offered inside the wait";
        EXPECT_FALSE(desk.window.close());
        EXPECT_TRUE(desk.window.isVisible());
        held.open();
    });

    EXPECT_TRUE(desk.townView->save());
    EXPECT_TRUE(inTheWait.ran()) << "no command was given inside the wait";
    ASSERT_FALSE(desk.townView.isNull());
    EXPECT_FALSE(desk.townView->isModified());
    EXPECT_EQ(desk.scene(true).mid(0, 3), QStringList({"tabs 2, current 1", "tab  Home", "tab  Renamed"}));
    QFile saved(townPath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("name = Renamed"));
    EXPECT_TRUE(
        QTest::qWaitFor([&]() { return boxes.titles().contains(QStringLiteral("Found results")); }, 10000))
        << boxes.titles().join('|').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !desk.window.isVisible(); }, 10000))
        << "the close was not made";
    EXPECT_FALSE(device.isNull());
}

// Every command of the window given while a download lists its results, between the device's
// answers (as the bar moves), is refused with the notice of a running command and changes nothing;
// the download then moves every result and says so. A close ends a download as its Cancel does:
// nothing moves, and the window closes once the download returned.
TEST(CommandsInADownload, EachIsRefusedWithItsNoticeAndTheDownloadThenSaysWhatIsSo)
{
    WaitDesk desk;
    ASSERT_TRUE(desk.ready);
    desk.enterThePlans();
    const QString deviceRoot = desk.device->rootPath();
    const auto putLogs = [&deviceRoot]() {
        for (int i = 1; i <= 12; ++i)
            TestSupport::writeFile(deviceRoot + QStringLiteral("QX410MEM/TVLOG/TVLOG%1.CSV").arg(i, 3, 10, QLatin1Char('0')),
                                   "log");
    };
    putLogs();
    const QList<Command> commands = windowCommands(desk);
    desk.placeAsAtTheStart();
    const QString refused = QStringLiteral("A command is running. Try again once it has ended.");
    QObject *gate = desk.window.findChild<QObject *>(QStringLiteral("commandGate"));
    ASSERT_NE(gate, nullptr);
    QSignalSpy refusals(gate, SIGNAL(refused()));
    auto *bar = desk.window.findChild<QProgressBar *>();
    ASSERT_NE(bar, nullptr);
    const auto betweenTheDevicesAnswers = [&desk, bar](int value) {
        auto *wait = desk.window.findChild<Views::WaitWindow *>();
        return value > 0 && value < 100 && wait && wait->isVisible() &&
               !Models::DriveWorkers::instance()->isWaiting();
    };
    const auto results = [](const QString &root) {
        QStringList found;
        for (const QString &file : TestSupport::filesOnDisk(root))
            if (file.startsWith(QLatin1String("TVLOG/")) || file.startsWith(QLatin1String("RFSTAT/")))
                found.append(file);
        return found;
    };
    const QStringList onTheDevice = results(deviceRoot);
    ASSERT_EQ(onTheDevice.size(), 13);

    {
        TestSupport::BoxScript boxes({QStringLiteral("Yes")});
        DialogCloser dialogs;
        bool downloading = false, ran = false;
        const QMetaObject::Connection given = QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
            if (ran || !downloading || !betweenTheDevicesAnswers(value))
                return;
            ran = true;
            giveEachRefused(desk, commands, refused, &refusals, boxes, dialogs, [&downloading]() { return downloading; });
        });
        downloading = true;
        desk.window.politeDownloadAllResults(desk.device);
        downloading = false;
        QObject::disconnect(given);
        EXPECT_TRUE(ran) << "no command was given while the download listed";
        EXPECT_EQ(boxes.titles(), QStringList({"Download"}));
        EXPECT_EQ(desk.popupText(), QStringLiteral("13 files was downloaded"));
        EXPECT_EQ(results(deviceRoot), QStringList());
        EXPECT_EQ(results(desk.local()->rootPath()), onTheDevice);
    }

    // A close: the download ends as its Cancel ends it, before anything moved, and the window
    // closes afterwards (its renamed plan not saved, as answered).
    for (const QString &file : results(desk.local()->rootPath()))
        QFile::remove(desk.local()->rootPath() + QStringLiteral("QX410MEM/") + file.section(QLatin1Char('='), 0, 0));
    putLogs();
    TestSupport::BoxScript boxes({QStringLiteral("Yes"), QStringLiteral("No")});
    bool closeAsked = false;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        if (closeAsked || !betweenTheDevicesAnswers(value))
            return;
        closeAsked = true;
        EXPECT_FALSE(desk.window.close()) << "the window closed under the download";
    });
    desk.window.politeDownloadAllResults(desk.device);
    EXPECT_TRUE(closeAsked);
    EXPECT_EQ(desk.popupText(), QStringLiteral("Canceled"));
    EXPECT_EQ(results(deviceRoot).size(), 12);
    EXPECT_EQ(results(desk.local()->rootPath()), QStringList());
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !desk.window.isVisible(); }, 10000)) << "the close was not made";
    EXPECT_EQ(boxes.titles(), QStringList({"Download", "Unsaved changes"}));
}

// A press, a double click, Tab or the wheel over a value that the window refuses during a device
// wait, given as the window system gives the user's mouse and keys: the focus, the tab's current
// cell, the panes' current rows and the value stay as they were, and the next keys reach the widget
// that had them.
TEST(CommandsInADeviceWait, ARefusedInputLeavesTheFocusAndTheCurrentItemsWhereTheyWere)
{
    WaitDesk desk;
    ASSERT_TRUE(desk.ready);
    desk.enterThePlans();
    QWindow *window = desk.window.windowHandle();
    QTableView *table = desk.townTable();
    auto *name = desk.townView->findChild<QLineEdit *>(QStringLiteral("leName"));
    Views::FileListView *localPane = desk.localPane();
    // A value in the tab that the wheel would turn (and give the focus to), as a cell's editor is.
    auto *value = new QSpinBox(desk.townView);
    desk.townView->layout()->addWidget(value);
    value->show();
    const auto centreOf = [&desk](const QWidget *widget, const QRect &area) {
        return widget->mapTo(&desk.window, area.center());
    };
    const auto onTheCell = [&]() {
        return centreOf(table->viewport(), table->visualRect(table->model()->index(1, 1)));
    };
    const auto onALocalRow = [&]() {
        return centreOf(localPane->viewport(), localPane->visualRect(localPane->model()->index(3, 0)));
    };
    // Where the keys and the current items are (My Computer shows its sections), and the value.
    const auto scene = [&]() {
        const QWidget *focus = QApplication::focusWidget();
        const QModelIndex cell = table->currentIndex();
        return QStringLiteral(
                   "focus %1, cell %2,%3, device row %4, local row %5, name %6 at %7 selected %8, value %9")
            .arg(focus ? focus->objectName() + QLatin1Char(' ') +
                             QLatin1String(focus->metaObject()->className())
                       : QStringLiteral("none"))
            .arg(cell.row())
            .arg(cell.column())
            .arg(desk.devicePane()->currentIndex().row())
            .arg(localPane->currentIndex().row())
            .arg(name->text())
            .arg(name->cursorPosition())
            .arg(name->selectedText())
            .arg(value->value())
            .toStdString();
    };

    struct Case
    {
        const char *name;
        bool fromThePane; // else the name field has the keys
        std::function<void()> give;
        bool told = true; // the wheel over a value is refused without a word, as ever
    };
    const Case cases[] = {
        {"a click on a cell of the table", false,
         [&]() { QTest::mouseClick(window, Qt::LeftButton, {}, onTheCell()); }},
        {"a right click on a cell of the table", false,
         [&]() { QTest::mouseClick(window, Qt::RightButton, {}, onTheCell()); }},
        {"a double click on a cell of the table", false,
         [&]() { QTest::mouseDClick(window, Qt::LeftButton, {}, onTheCell()); }},
        {"a click on a row of My Computer", false,
         [&]() { QTest::mouseClick(window, Qt::LeftButton, {}, onALocalRow()); }},
        {"the wheel over the value", false, [&]() { wheelOver(window, centreOf(value, value->rect()), 1); },
         false},
        {"Tab in the name field", false, [&]() { QTest::keyClick(window, Qt::Key_Tab); }},
        {"a click on a cell of the table from My Computer", true,
         [&]() { QTest::mouseClick(window, Qt::LeftButton, {}, onTheCell()); }},
        {"a click on another row of My Computer", true,
         [&]() { QTest::mouseClick(window, Qt::LeftButton, {}, onALocalRow()); }},
        {"Tab in My Computer", true, [&]() { QTest::keyClick(window, Qt::Key_Tab); }},
    };
    const auto active = [&desk]() { return QApplication::activeWindow() == &desk.window; };
    int saves = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        desk.placeAsAtTheStart();
        ASSERT_TRUE(QTest::qWaitFor(active, 5000));
        WaitDesk::place(localPane, QModelIndex(), desk.localIndex(desk.home->section()));
        table->setCurrentIndex(table->model()->index(0, 0));
        const QString named = QStringLiteral("Saved %1").arg(++saves);
        name->setText(named);
        ASSERT_TRUE(desk.townView->isModified());
        if (c.fromThePane) {
            localPane->setFocus(Qt::OtherFocusReason);
        } else {
            name->setFocus(Qt::OtherFocusReason);
            name->setCursorPosition(3);
        }
        const std::string before = scene();

        TestSupport::HeldFirstRead held(desk.device, 60000);
        QString told;
        const TestSupport::InsideADeviceWait inTheWait([&]() {
            desk.popup()->setPopupText(QString());
            c.give();
            QCoreApplication::processEvents();
            told = desk.popupText();
            held.open();
        });
        EXPECT_TRUE(desk.townView->save());
        ASSERT_TRUE(inTheWait.ran());
        EXPECT_EQ(told, c.told ? refusal : QString());
        EXPECT_TRUE(QTest::qWaitFor(active, 5000));
        EXPECT_EQ(scene(), before);

        if (c.fromThePane) {
            const int row = localPane->currentIndex().row();
            QTest::keyClick(window, Qt::Key_Down);
            EXPECT_EQ(localPane->currentIndex().row(), row + 1) << "Down did not move My Computer's row";
        } else {
            QTest::keyClick(window, Qt::Key_Q);
            EXPECT_EQ(name->text().toStdString(), QString(named).insert(3, QLatin1Char('q')).toStdString())
                << "the letter did not reach the name field";
        }
    }
}
