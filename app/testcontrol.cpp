/*
 * Lets a test drive the running program over standard input and read the results from standard
 * output. Incoming bytes are gathered until a line is complete; the line is queued for the event
 * loop, where run picks the branch for its first word, finds the widgets by object name, text or
 * type, acts on them and writes an answer. An answer starts with the command's own word, save for
 * ping, which gets pong; close, closebutton and unknown words get none. The environment variable
 * OSTREL_TEST_CONTROL must be 1 for the reader to exist.
 */
#include "testcontrol.h"

#include "devicecalls/devicewait.h"
#include "panes/filelistview.h"
#include "widgets/messagebox.h"
#include "widgets/windowsystemfocus.h"

#include "tree/file.h"
#include "tree/storage.h"
#include "tree/treeitem.h"
#include "tree/treemodel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QCursor>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

// Qt's own entry for a key from the window system (the one its test library uses): the window's
// shortcuts are offered the key first, then the focus widget gets it.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *window, QEvent::Type type, int key,
                                    Qt::KeyboardModifiers modifiers, const QString &text = QString(),
                                    bool autorepeat = false, ushort count = 1);

namespace Ostrel {
namespace App {

namespace {

// The file item at path below item, listing the sections on the way; storages that cannot hold the
// path are not entered.
Models::File *fileAt(Models::TreeItem *item, const QString &path)
{
    if (!item)
        return nullptr;
    if (item->isFile()) {
        auto *file = static_cast<Models::File *>(item);
        // The path must come in cleaned, as the callers do with QDir::cleanPath; "/a//b" would
        // equal no file here.
        return QDir::cleanPath(file->fullPath()) == path ? file : nullptr;
    }
    // The prefix test only spares needless listing: a root "/mnt/a" lets "/mnt/ab/x" through as
    // well, and the full comparison of the file's path then decides.
    if (item->isStorage() && !path.startsWith(static_cast<Models::Storage *>(item)->rootPath()))
        return nullptr;
    // Loads only where no child is there yet, so items already listed are kept. The loop below
    // sees the children present when loadChildren returns.
    if (item->childCount() == 0 && item->hasUnloadedChildren())
        item->loadChildren();
    for (int i = 0; i < item->childCount(); ++i)
        if (Models::File *found = fileAt(item->child(i), path))
            return found;
    return nullptr;
}

// Whether the window system's events for window are held back, as they are while a modal window
// other than it is shown: one modal to the application, or one modal to window.
bool blockedByModal(const QWindow *window)
{
    for (const QWindow *other : QGuiApplication::topLevelWindows()) {
        if (other == window || !other->isVisible() || other->modality() == Qt::NonModal)
            continue;
        if (other->modality() == Qt::ApplicationModal)
            return true;
        // Follows the chain of owners: a box opened from a dialog that belongs to window blocks
        // window too, although its direct parent is the dialog.
        for (const QWindow *parent = other->transientParent(); parent; parent = parent->transientParent())
            if (parent == window)
                return true;
    }
    return false;
}

// A widget or window as the focus command names it.
QString nameOf(const QObject *object)
{
    // The dash fills the place of a missing object, so the fields of the focus answer keep their
    // positions.
    if (!object)
        return QStringLiteral("-");
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                          : object->objectName();
}

// The centre of the area of widget in its window, and that window's X number: the window system's
// placement of a window that Qt has not heard of yet does not enter.
QString centreOf(const QWidget *widget, const QRect &area)
{
    const QWidget *window = widget->window();
    // A button of 100 by 20 has its centre at 49,9; placed at 10,30 in its window it gives "59
    // 39", followed by the window's number, or 0 while there is no native window.
    const QPoint centre = widget->mapTo(window, area.center());
    const QWindow *handle = window->windowHandle();
    return QStringLiteral("%1 %2 %3").arg(centre.x()).arg(centre.y()).arg(handle ? handle->winId() : 0);
}

// A click on the button as the mouse gives it, so that it takes the road of the user's clicks.
void clickAsTheMouse(QAbstractButton *button)
{
    const QPoint centre = button->rect().center();
    const QPoint global = button->mapToGlobal(centre);
    // The last two button arguments are the button that changed and those held after the event:
    // left and left for the press, left and none for the release.
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent returns when the event has been handled, so the slots of a click have run before
    // the caller answers. If one of them opens a modal box, the caller waits here until the box is
    // closed, while the box's event loop runs the commands that follow.
    QApplication::sendEvent(button, &release);
}

class TestCommands : public QObject
{
public:
    // The window is the parent and deletes this object, so the reference to it stays valid for as
    // long as commands are served.
    explicit TestCommands(QWidget &window)
        : QObject(&window), m_window(window), m_input(STDIN_FILENO, QSocketNotifier::Read, this)
    {
        connect(&m_input, &QSocketNotifier::activated, this, &TestCommands::readCommands);
    }

private:
    void readCommands()
    {
        char block[256];
        // One read for each signal; when more than 256 bytes are waiting, the notifier fires again
        // for the rest.
        const ssize_t got = ::read(STDIN_FILENO, block, sizeof block);
        if (got <= 0) {
            // At the end of input the descriptor stays readable, and an enabled notifier would
            // fire without pause.
            m_input.setEnabled(false); // the test went away
            return;
        }
        // A block may end inside a line: "pi" followed by "ng\nrows\n" yields ping and rows.
        // Decoding waits for the whole line, so a UTF-8 character split between two blocks is not
        // damaged.
        m_pending.append(block, int(got));
        for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
            // Taken out before the next search, which would otherwise find the same line feed
            // again.
            m_pending.remove(0, end + 1);
            // Run from the loop: a command that waits keeps serving the ones after it.
            QTimer::singleShot(0, this, [this, line]() { run(line); });
        }
    }

    void run(const QString &line)
    {
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        // The rest of the line with its inner spaces: "enter My Disk" gives the argument "My
        // Disk". It is empty when the command stands alone.
        const QString argument = line.section(QLatin1Char(' '), 1);
        if (command == QLatin1String("ping")) {
            answer("pong");
        } else if (command == QLatin1String("devices")) {
            // The top level of the model, whatever folder the pane shows; rows lists the folder
            // shown.
            answer("devices:" + rowsBelow(QModelIndex()));
        } else if (command == QLatin1String("rows")) {
            answer("rows:" + shownRows());
        } else if (command == QLatin1String("enter")) {
            enter(argument);
        } else if (command == QLatin1String("up")) {
            // A missing button is passed over, and the answer then lists the unchanged rows.
            if (auto *up = m_window.findChild<QAbstractButton *>(QStringLiteral("butDevicesGoUp")))
                up->click();
            answer("up:" + shownRows());
        } else if (command == QLatin1String("open")) {
            open(QDir::cleanPath(argument));
        } else if (command == QLatin1String("name")) {
            QWidget *view = currentView();
            auto *field = view ? view->findChild<QLineEdit *>(QStringLiteral("leName")) : nullptr;
            if (field) {
                field->selectAll();
                // insert replaces the selected old text and, like typing, respects the field's
                // validator. The answer carries the tab's text, not the field's.
                field->insert(argument);
            }
            answer("name:" + currentTabText());
        } else if (command == QLatin1String("save")) {
            QWidget *view = currentView();
            if (auto *button =
                    view ? view->findChild<QAbstractButton *>(QStringLiteral("actionSave")) : nullptr)
                clickAsTheMouse(button);
            answer("save:" + currentTabText());
        } else if (command == QLatin1String("key")) {
            // Keys reach the active window: where none is, the user clicks the window first, and
            // types once the window system told it so.
            if (!QApplication::activeWindow())
                m_window.activateWindow();
            // The portable form names keys the same way in each interface language, as in
            // "Ctrl+S".
            const QKeySequence keys = QKeySequence::fromString(argument, QKeySequence::PortableText);
            // Activation arrives as an event, so the keys wait for another turn of the loop. The
            // answer is written in that turn too, after the keys have been handled.
            QTimer::singleShot(0, this, [this, keys]() {
                pressKeys(keys);
                answer("key:" + currentTabText());
            });
        } else if (command == QLatin1String("closetab")) {
            if (auto *close = m_window.findChild<QAbstractButton *>(QStringLiteral("actionCloseCurrentFile")))
                clickAsTheMouse(close);
            QTabWidget *tabs = tabArea();
            // Counted after the click has been handled, so a tab that stayed open still counts;
            // without a tab area the number is 0.
            answer(QStringLiteral("closetab:%1").arg(tabs ? tabs->count() : 0));
        } else if (command == QLatin1String("tab")) {
            // A bare "tab" just reports the current one. Positions count from 0, so "tab 1"
            // selects the second, and an argument that is no number counts as 0.
            if (QTabWidget *tabs = tabArea(); tabs && !argument.isEmpty())
                tabs->setCurrentIndex(argument.toInt());
            answer("tab:" + currentTabText());
        } else if (command == QLatin1String("notice")) {
            const auto *popup = m_window.findChild<QWidget *>(QStringLiteral("_popup"));
            // The first label inside the popup supplies the text; without a popup or a label
            // nothing follows the colon.
            const auto *text = popup ? popup->findChild<QLabel *>() : nullptr;
            answer("notice:" + (text ? text->text() : QString()));
        } else if (command == QLatin1String("cursor")) {
            const QCursor *cursor = QGuiApplication::overrideCursor();
            // No override cursor and an override of another shape both give the bare "cursor:".
            answer(cursor && cursor->shape() == Qt::BusyCursor ? "cursor:busy" : "cursor:");
        } else if (command == QLatin1String("box")) {
            // The cast gives null for a modal widget of another type, so the answer is then the
            // same as with no box.
            auto *box = qobject_cast<Views::MessageBox *>(QApplication::activeModalWidget());
            answer("box:" +
                   (box ? box->title() + QLatin1Char('|') + box->messageLabel()->text() : QString()));
        } else if (command == QLatin1String("press")) {
            answer(QStringLiteral("press:%1").arg(press(argument) ? 1 : 0));
        } else if (command == QLatin1String("close")) {
            m_window.close();
        } else if (command == QLatin1String("closebutton")) {
            // The title bar's button does nothing while a modal window holds the events back, but
            // close() called from code would still work; hence the test.
            if (!blockedByModal(m_window.windowHandle()))
                m_window.close();
        } else if (command == QLatin1String("copy")) {
            Views::FileListView *pane = devicePane();
            auto *local = m_window.findChild<Views::FileListView *>(QStringLiteral("localStorageView"));
            Models::TreeModel *model = pane ? pane->treeModel() : nullptr;
            Models::File *file = model ? fileAt(model->root(), QDir::cleanPath(argument)) : nullptr;
            // Emits the request of the devices model itself, with the root of the local pane's
            // model as the target.
            if (file && local && local->treeModel())
                emit model->copyItemsRequest({file}, local->treeModel()->root());
            // "copy:1" tells that the file was found in the devices tree, not that copying has
            // finished.
            answer(file ? "copy:1" : "copy:0");
        } else if (command == QLatin1String("focus")) {
            answer("focus:" + focus());
        } else if (command == QLatin1String("where")) {
            answer("where:" + where(argument));
        } else if (command == QLatin1String("current")) {
            // The two texts come first, then row and row count for each pane. With "a.txt" current
            // in row 2 of 5 on the device and nothing current among 3 local rows, the answer is
            // "current:a.txt||2|5|-1|3".
            QStringList texts;
            QStringList places;
            for (const char *paneName : {"deviceView", "localStorageView"}) {
                auto *pane = m_window.findChild<Views::FileListView *>(QLatin1String(paneName));
                const QModelIndex current = pane ? pane->currentIndex() : QModelIndex();
                const QAbstractItemModel *model = pane ? pane->model() : nullptr;
                texts << current.data().toString();
                places << QString::number(current.isValid() ? current.row() : -1)
                       << QString::number(model ? model->rowCount(pane->rootIndex()) : 0);
            }
            answer("current:" + (texts + places).join(QLatin1Char('|')));
        } else if (command == QLatin1String("cell")) {
            const QTableView *table = currentTable();
            const QModelIndex current = table ? table->currentIndex() : QModelIndex();
            // An invalid index has row and column -1, so "cell:-1,-1" stands for no table or no
            // current cell.
            answer(QStringLiteral("cell:%1,%2").arg(current.row()).arg(current.column()));
        } else if (command == QLatin1String("cellat")) {
            // Where the cell "row column" of the current tab's table is, as where answers.
            const QTableView *table = currentTable();
            const QModelIndex index =
                table && table->model()
                    ? table->model()->index(argument.section(QLatin1Char(' '), 0, 0).toInt(),
                                            argument.section(QLatin1Char(' '), 1, 1).toInt())
                    : QModelIndex();
            // visualRect counts from the corner of the viewport, so the centre is mapped from
            // there; mapping from the table would leave out the headers.
            answer("cellat:" +
                   (index.isValid() ? centreOf(table->viewport(), table->visualRect(index)) : QString()));
        } else if (command == QLatin1String("serverfocus")) {
            answer(Views::windowSystemFocusIsOn(m_window.windowHandle()) ? "serverfocus:1" : "serverfocus:0");
        } else if (command == QLatin1String("waiting")) {
            answer(Views::deviceWaitInProgress() ? "waiting:1" : "waiting:0");
        } else if (command == QLatin1String("windows")) {
            QString shown;
            for (const QWidget *window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    shown += QLatin1Char('|') + nameOf(window);
            answer("windows:" + shown);
        }
    }

    QString focus() const
    {
        const QWindow *keys = QGuiApplication::focusWindow();
        // Starts as the bare window and becomes the widget that owns it where there is one, so the
        // answer gives the widget's name.
        const QObject *keysWidget = keys;
        for (const QWidget *window : QApplication::topLevelWidgets())
            if (keys && window->windowHandle() == keys)
                keysWidget = window;
        // Seven fields in a fixed order: focus widget, active window, focus window and modal
        // widget by name, then the window numbers of the main, focus and modal windows. With no
        // modal widget the fourth is "-" and the seventh is 0.
        QStringList parts = {nameOf(QApplication::focusWidget()), nameOf(QApplication::activeWindow()),
                             nameOf(keysWidget), nameOf(QApplication::activeModalWidget())};
        const QWindow *main = m_window.windowHandle();
        const QWidget *modal = QApplication::activeModalWidget();
        const QWindow *modalWindow = modal ? modal->windowHandle() : nullptr;
        parts << QString::number(main ? main->winId() : 0) << QString::number(keys ? keys->winId() : 0)
              << QString::number(modalWindow ? modalWindow->winId() : 0);
        return parts.join(QLatin1Char('|'));
    }

    QString where(const QString &text) const
    {
        // Looks from the front to the back: open menu, modal box, panes, then object names. A text
        // found in both a menu and a pane gives the place in the menu; a menu without it lets the
        // search go on.
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *action : menu->actions())
                if (action->text().remove(QLatin1Char('&')) == text)
                    return centreOf(menu, menu->actionGeometry(action));
        }
        if (auto *box = qobject_cast<Views::MessageBox *>(QApplication::activeModalWidget())) {
            for (QAbstractButton *button : box->buttonBox()->buttons())
                if (button->text().remove(QLatin1Char('&')) == text && button->isVisible())
                    return centreOf(button, button->rect());
        }
        for (const char *paneName : {"deviceView", "localStorageView"}) {
            auto *pane = m_window.findChild<Views::FileListView *>(QLatin1String(paneName));
            const QAbstractItemModel *model = pane ? pane->model() : nullptr;
            // model is tested first because it is null whenever pane is, which keeps the rest of
            // the condition from using a null pane.
            for (int row = 0; model && pane->isVisible() && row < model->rowCount(pane->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, 0, pane->rootIndex());
                if (index.data().toString() == text)
                    return centreOf(pane->viewport(), pane->visualRect(index));
            }
        }
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            // Here the argument is an object name, no longer a shown text. The search covers the
            // descendants of each window, not the window itself.
            const QList<QWidget *> named = window->findChildren<QWidget *>(text);
            for (const QWidget *widget : named)
                if (widget->isVisible())
                    return centreOf(widget, widget->rect());
        }
        return QString();
    }

    void open(const QString &path)
    {
        // The local pane is asked first; the device's tree, whose sections may have to be listed,
        // is searched only if the file is not there.
        for (const char *paneName : {"localStorageView", "deviceView"}) {
            auto *pane = m_window.findChild<Views::FileListView *>(QLatin1String(paneName));
            Models::TreeModel *model = pane ? pane->treeModel() : nullptr;
            if (Models::File *file = model ? fileAt(model->root(), path) : nullptr) {
                // The pane's own signal opens the file, so its slots do the work and the answer
                // reads the tab that is current afterwards.
                emit pane->openFileRequest(file);
                answer("open:" + currentTabText());
                return;
            }
        }
        answer("open:none");
    }

    Views::FileListView *devicePane() const
    {
        return m_window.findChild<Views::FileListView *>(QStringLiteral("deviceView"));
    }

    // The texts of the devices pane's rows below parent, each after a '|'.
    QString rowsBelow(const QModelIndex &parent) const
    {
        QString rows;
        const QAbstractItemView *pane = devicePane();
        const QAbstractItemModel *model = pane ? pane->model() : nullptr;
        // Rows "A" and "B" give "|A|B". As the mark stands before each text, one row with an empty
        // text, "|", differs from no rows at all.
        for (int row = 0; model && row < model->rowCount(parent); ++row)
            rows += QLatin1Char('|') + model->index(row, 0, parent).data().toString();
        return rows;
    }

    QString shownRows() const
    {
        const QAbstractItemView *pane = devicePane();
        // The pane is tested here because rootIndex is called on it before rowsBelow makes its own
        // test.
        return pane ? rowsBelow(pane->rootIndex()) : QString();
    }

    void enter(const QString &text)
    {
        QAbstractItemView *pane = devicePane();
        const QAbstractItemModel *model = pane ? pane->model() : nullptr;
        for (int row = 0; model && row < model->rowCount(pane->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, pane->rootIndex());
            if (index.data().toString() == text) {
                emit pane->doubleClicked(index);
                // Leaves at the first match: the double click may have changed the pane's root,
                // and going on would search the new folder for the same text.
                break;
            }
        }
        // A text that no row has changes nothing, so the test sees the old rows again.
        answer("enter:" + shownRows());
    }

    // Each key of the sequence pressed and let go, as the window system delivers it to the window
    // that has the focus.
    void pressKeys(const QKeySequence &keys) const
    {
        // With no focus window the loop does not run, and the key command still answers.
        QWindow *window = QGuiApplication::focusWindow();
        for (int i = 0; window && i < keys.count(); ++i) {
            // A sequence keeps key and modifiers in one number: Ctrl+S is 0x04000053, which parts
            // into the key 0x53 and the control modifier.
            const int key = keys[uint(i)] & ~int(Qt::KeyboardModifierMask);
            const auto modifiers = Qt::KeyboardModifiers(keys[uint(i)] & int(Qt::KeyboardModifierMask));
            const QPointer<QWindow> alive(window);
            // No text goes with the key, so a plain letter can trigger a shortcut but types
            // nothing into a field; the name command fills the name field.
            qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers);
            // What the key ran served events (a box): the window may have gone meanwhile.
            if (alive)
                qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers);
        }
    }

    static bool press(const QString &text)
    {
        auto *box = qobject_cast<Views::MessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return false;
        for (QAbstractButton *button : box->buttonBox()->buttons()) {
            if (button->text().remove(QLatin1Char('&')) == text) {
                // Returns straight after the click, because its slots may close the box and the
                // remaining buttons must not be touched then.
                button->click();
                return true;
            }
        }
        return false;
    }

    QTabWidget *tabArea() const { return m_window.findChild<QTabWidget *>(QStringLiteral("mdiArea")); }
    QWidget *currentView() const
    {
        QTabWidget *tabs = tabArea();
        // Null both without a tab area and without tabs, so callers test the result before they
        // search in it.
        return tabs ? tabs->currentWidget() : nullptr;
    }
    QTableView *currentTable() const
    {
        QWidget *view = currentView();
        // The first table found inside the current tab's widget.
        return view ? view->findChild<QTableView *>() : nullptr;
    }
    QString currentTabText() const
    {
        QTabWidget *tabs = tabArea();
        // The current index is -1 when there are no tabs, and the text is then empty.
        return tabs && tabs->currentIndex() >= 0 ? tabs->tabText(tabs->currentIndex()) : QString();
    }

    static void answer(const QString &text)
    {
        const QByteArray line = text.toUtf8() + '\n';
        // Goes straight to the descriptor without a buffer, so the test can read the answer at
        // once and no flush is needed.
        const ssize_t written = ::write(STDOUT_FILENO, line.constData(), size_t(line.size()));
        Q_UNUSED(written) // a test that stopped reading asks nothing more
    }

    QWidget &m_window;
    QSocketNotifier m_input;
    // The bytes after the last line feed, kept until the rest of their line arrives.
    QByteArray m_pending;
};
} // namespace

void acceptTestCommandsWhenAsked(QWidget &window)
{
    // An unset variable reads as empty and other values do not count. The pointer is not kept, as
    // the window owns the object.
    if (qgetenv("OSTREL_TEST_CONTROL") == "1")
        new TestCommands(window);
}

} // namespace App
} // namespace Ostrel
