#include "devicecalls/commandgate.h"

#include "devicecalls/devicewait.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSplitterHandle>
#include <QTabBar>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace Ostrel {
namespace Views {

namespace {

enum class Hold
{
    Pass,     // not an input that starts a command
    Silently, // the rest of an attempt already told about, or one that is no attempt of its own
    Telling   // an attempt: the user is told
};

// What scrolls, resizes or splits: none of it starts a command, and it keeps working in a wait. The
// window itself takes the presses on the separators between its docks.
bool isFrame(const QObject *object, const QWidget *window)
{
    return object == window || qobject_cast<const QScrollBar *>(object) ||
           qobject_cast<const QSizeGrip *>(object) || qobject_cast<const QSplitterHandle *>(object);
}

// A modifier or lock key alone starts nothing; held with a key, it makes that key's attempt.
bool isModifierKey(const QEvent *event)
{
    switch (static_cast<const QKeyEvent *>(event)->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// Where the wheel changes a value rather than scrolling.
bool wheelChangesValue(const QObject *object)
{
    if (qobject_cast<const QScrollBar *>(object))
        return false;
    return qobject_cast<const QAbstractSpinBox *>(object) || qobject_cast<const QComboBox *>(object) ||
           qobject_cast<const QAbstractSlider *>(object) || qobject_cast<const QTabBar *>(object);
}

// Whether the wheel landing on the widget goes on to one that changes a value (a spin box's own
// line edit passes it to the spin box) before a view or a scroll bar scrolls with it.
bool wheelReachesAValue(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (wheelChangesValue(w))
            return true;
        if (qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QScrollBar *>(w) ||
            w->isWindow())
            return false;
    }
    return false;
}

const QWidget *popupOf(const QObject *object)
{
    const auto *widget = qobject_cast<const QWidget *>(object);
    const QWidget *window = widget ? widget->window() : nullptr;
    return window && window->windowType() == Qt::Popup ? window : nullptr;
}

// A press outside an open menu, or Escape in it, only closes it.
bool closesPopup(const QObject *object, const QEvent *event)
{
    const QWidget *popup = popupOf(object);
    if (!popup)
        return false;
    if (event->type() == QEvent::KeyPress)
        return static_cast<const QKeyEvent *>(event)->key() == Qt::Key_Escape;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    return object == popup && !popup->rect().contains(mouse->pos());
}

Hold holdFor(const QObject *watched, const QEvent *event, const QWidget *window)
{
    switch (event->type()) {
    case QEvent::Shortcut:
        return Hold::Telling;
    case QEvent::KeyPress:
        if (isModifierKey(event) || closesPopup(watched, event))
            return Hold::Pass;
        return static_cast<const QKeyEvent *>(event)->isAutoRepeat() ? Hold::Silently : Hold::Telling;
    case QEvent::KeyRelease:
        return isModifierKey(event) ? Hold::Pass : Hold::Silently;
    case QEvent::InputMethod:
        return Hold::Silently;
    case QEvent::MouseButtonPress:
        if (isFrame(watched, window) || closesPopup(watched, event))
            return Hold::Pass;
        return Hold::Telling;
    case QEvent::MouseButtonDblClick: // its first press told
    case QEvent::MouseButtonRelease:
        return isFrame(watched, window) ? Hold::Pass : Hold::Silently;
    case QEvent::MouseMove:
        // Pressed, a move drags rows or a selection; hovering is let be.
        if (static_cast<const QMouseEvent *>(event)->buttons() == Qt::NoButton || isFrame(watched, window))
            return Hold::Pass;
        return Hold::Silently;
    case QEvent::Wheel:
        return watched->isWidgetType() && wheelReachesAValue(static_cast<const QWidget *>(watched))
                   ? Hold::Silently
                   : Hold::Pass;
    case QEvent::ContextMenu:
        // A menu asked for with the mouse follows its press, which told.
        return static_cast<const QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Mouse
                   ? Hold::Silently
                   : Hold::Telling;
    case QEvent::DragEnter:
    case QEvent::Drop:
        return Hold::Telling;
    case QEvent::DragMove:
        return Hold::Silently;
    default:
        return Hold::Pass;
    }
}

// The widget that a press, a double click or a wheel that the window system hands to the window
// lands on, as Qt picks it; null for other events, and where an open menu or a widget that grabbed
// the mouse takes it wherever it lands (the gate then judges it on the widget, as ever).
QWidget *landingOf(const QWindow *window, const QEvent *event)
{
    QPoint at;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The second press of a double click reaches no widget: its double click does.
        if (static_cast<const QMouseEvent *>(event)->flags().testFlag(Qt::MouseEventCreatedDoubleClick))
            return nullptr;
        at = static_cast<const QMouseEvent *>(event)->pos();
        break;
    case QEvent::MouseButtonDblClick:
        at = static_cast<const QMouseEvent *>(event)->pos();
        break;
    case QEvent::Wheel:
        at = static_cast<const QWheelEvent *>(event)->position().toPoint();
        break;
    default:
        return nullptr;
    }
    if (QApplication::activePopupWidget() || QWidget::mouseGrabber())
        return nullptr;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *top : windows) {
        if (top->windowHandle() == window) {
            QWidget *child = top->childAt(at);
            return child ? child : top;
        }
    }
    return nullptr;
}

} // namespace

CommandGate::CommandGate(QWidget *window, std::function<void(const QString &)> tell)
    : QObject(window), m_window(window), m_tell(std::move(tell))
{
    setObjectName(QStringLiteral("commandGate"));
    qApp->installEventFilter(this);
}

CommandGate::~CommandGate()
{
    qApp->removeEventFilter(this);
}

bool CommandGate::refuses()
{
    const auto tell = [this](const QString &text) {
        if (m_tell)
            m_tell(text);
        emit refused();
    };
    // Within a command, its own device calls are waited for too: the command is what the user
    // waits for.
    if (commandRunning()) {
        tell(tr("A command is running. Try again once it has ended.", "notifyMessage"));
        return true;
    }
    return refusedWhileDeviceWaits(tell);
}

void CommandGate::endCommand()
{
    if (m_commands > 0)
        --m_commands;
}

bool CommandGate::holds() const
{
    return commandRunning() || deviceWaitInProgress();
}

bool CommandGate::belongsToWindow(const QObject *object) const
{
    // The window's widgets, its popup and its menus; not its dialogs and boxes, which keep working.
    for (const QObject *o = object; o; o = o->parent()) {
        if (o == m_window)
            return true;
        const auto *dialog = qobject_cast<const QDialog *>(o);
        if (dialog && dialog->isWindow())
            return false;
    }
    if (const auto *action = qobject_cast<const QAction *>(object)) {
        const QList<QWidget *> widgets = action->associatedWidgets();
        for (const QWidget *widget : widgets)
            if (belongsToWindow(widget))
                return true;
    }
    return false;
}

bool CommandGate::eventFilter(QObject *watched, QEvent *event)
{
    // Qt gives the focus to the widget that a press or a wheel from the window system lands on
    // before this filter sees the event there: such an input is judged as its window receives it,
    // and one refused never reaches a widget, so that the focus and the current items stay.
    if (watched->isWindowType()) {
        QWidget *landing = landingOf(static_cast<QWindow *>(watched), event);
        return landing && eventFilter(landing, event);
    }
    Hold hold = holdFor(watched, event, m_window);
    if (hold == Hold::Pass || !m_window || !holds() || !belongsToWindow(watched))
        return false;
    // The menu key (or Shift+F10) brings the key and then a menu asked for with the keyboard.
    if (event->type() == QEvent::ContextMenu && m_keyTold)
        hold = Hold::Silently;

    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // No drop is shown as possible, and a drop is not taken.
        drop->setDropAction(Qt::IgnoreAction);
        drop->ignore();
        if (hold == Hold::Telling && drop->mimeData() != m_toldDrag) {
            m_toldDrag = drop->mimeData();
            m_keyTold = false;
            refuses();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
        // A button pressed before the wait is let go of without its click.
        if (auto *button = qobject_cast<QAbstractButton *>(watched))
            if (button->isDown())
                button->setDown(false);
        break;
    default:
        break;
    }
    event->accept();
    if (hold == Hold::Telling) {
        m_keyTold = event->type() == QEvent::KeyPress;
        refuses();
    }
    return true;
}

} // namespace Views
} // namespace Ostrel
