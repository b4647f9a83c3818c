#include "widgets/focusreturn.h"

#include "widgets/activation.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace Ostrel {
namespace Views {

namespace {

// Boxes, wait windows and dialogs; not the menus, tooltips and the notice, which never take the keys
// for long.
bool isDialog(const QObject *object)
{
    if (!object->isWidgetType())
        return false;
    const auto *widget = static_cast<const QWidget *>(object);
    return widget->isWindow() && widget->windowType() == Qt::Dialog;
}

bool canTakeFocus(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled();
}

QWidget *ownerWindow(const QWidget *dialog)
{
    return dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
}

// The window that is to have the keys: a modal box still up comes first, since it holds every other.
void activateForKeys(QWidget *window)
{
    QWidget *modal = QApplication::activeModalWidget();
    activateWindowOf(modal && modal->isVisible() ? modal : window);
}

class FocusReturn : public QObject
{
public:
    explicit FocusReturn(QObject *parent) : QObject(parent) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            // A spontaneous show is a window coming back from being minimised.
            if (!event->spontaneous() && isDialog(watched))
                remember(static_cast<QWidget *>(watched));
            break;
        case QEvent::Hide:
            if (!event->spontaneous() && isDialog(watched))
                giveBack(static_cast<QWidget *>(watched));
            break;
        case QEvent::WindowActivate:
            // Shown and hidden in a moment, a dialog may get the activation from the window system
            // once it is gone from the screen; the keys would go on to it.
            if (isDialog(watched) && !static_cast<QWidget *>(watched)->isVisible())
                activateForKeys(ownerWindow(static_cast<QWidget *>(watched)));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            if (!m_shown.isEmpty() && watched->isWidgetType())
                userActedIn(static_cast<QWidget *>(watched)->window());
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Shown
    {
        QPointer<QWidget> dialog;
        QPointer<QWidget> focus;
        // The user clicked or typed in the focus widget's window while the dialog was up (one that
        // holds no other window): where the focus is then is the user's choice.
        bool userMoved = false;
    };

    void remember(QWidget *dialog)
    {
        for (int i = m_shown.size() - 1; i >= 0; --i)
            if (!m_shown.at(i).dialog || m_shown.at(i).dialog == dialog)
                m_shown.removeAt(i);
        // Between a box that just went and the activation of the window under it, the keys belong
        // to nobody: that window's own focus widget is the one that had them.
        QWidget *focus = QApplication::focusWidget();
        if (!canTakeFocus(focus) || focus->window() == dialog) {
            QWidget *owner = ownerWindow(dialog);
            focus = owner ? owner->focusWidget() : nullptr;
        }
        m_shown.append({dialog, focus, false});
    }

    void giveBack(QWidget *dialog)
    {
        // Whatever the dialog held, Qt may have missed the window system's word that the window
        // under it has the keys again.
        mendMissedActivation(ownerWindow(dialog));
        int at = -1;
        for (int i = 0; i < m_shown.size() && at < 0; ++i)
            if (m_shown.at(i).dialog == dialog)
                at = i;
        if (at < 0)
            return;
        const Shown shown = m_shown.takeAt(at);
        const bool held = holdsActivation(dialog);
        QWidget *focus = shown.userMoved || !canTakeFocus(shown.focus) ? nullptr : shown.focus.data();
        // In a window that is not active this makes the widget the one that gets the keys as soon
        // as the window is activated.
        if (focus)
            focus->setFocus(Qt::ActiveWindowFocusReason);
        if (held)
            activateForKeys(focus ? focus->window() : ownerWindow(dialog));
    }

    void userActedIn(const QWidget *window)
    {
        for (Shown &shown : m_shown)
            if (shown.focus && shown.focus->window() == window && shown.dialog != window)
                shown.userMoved = true;
    }

    QList<Shown> m_shown;
};

QPointer<FocusReturn> g_focusReturn;

} // namespace

void returnFocusAfterDialogs()
{
    if (g_focusReturn || !qApp)
        return;
    g_focusReturn = new FocusReturn(qApp);
    qApp->installEventFilter(g_focusReturn);
}

} // namespace Views
} // namespace Ostrel
