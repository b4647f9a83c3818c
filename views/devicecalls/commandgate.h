// The one gate that the user's commands in a window pass while a call into a device is waited for
// with the events served (devicewait.h), or while a command of the window runs (a copy, a move, a
// download, a removal: from its first question to the reload after it), when every handler runs
// inside the waiting or running code. It watches the application's events and, only at such times,
// holds back the input that starts commands in the window, its tabs, its notice and its menus: keys
// and shortcuts, clicks and double clicks, context menus, drags and drops, the wheel over a value.
// The user is told once per attempt. Left alone: dialogs and message boxes (the wait window's Cancel
// and Escape among them), the window's close (which the window puts off), scrolling, resizing,
// painting and timers, the closing of an open menu, and everything while neither is on. So a new
// action, key or button of the window is held without its author having to know of the waits. A
// press or a wheel from the window system is judged as the window receives it, before Qt gives the
// focus to the widget it lands on: an input refused moves neither the focus nor a current item.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QMimeData;
class QWidget;

namespace Ostrel {
namespace Views {

class CommandGate : public QObject
{
    Q_OBJECT

public:
    // Watches the input bound for window, whose child the gate becomes; tell shows the notice.
    CommandGate(QWidget *window, std::function<void(const QString &)> tell);
    ~CommandGate() override;

    // While such a wait is on or a command runs: tells the user that the command asked for now is
    // not run, and answers true. For commands that reach the window other than by its input: one
    // run later from the event loop, one asked for in a dialog.
    bool refuses();
    // A command of the window runs while one is begun and not ended (they nest).
    void beginCommand() { ++m_commands; }
    void endCommand();
    bool commandRunning() const { return m_commands > 0; }
    // Whether the window's input is held now.
    bool holds() const;

signals:
    // The user was told that a command was not run.
    void refused();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool belongsToWindow(const QObject *object) const;

    QPointer<QWidget> m_window;
    std::function<void(const QString &)> m_tell;
    // The drag already told about, so that its entering and its drop tell once.
    QPointer<const QMimeData> m_toldDrag;
    // The last attempt told was a key, which a menu asked for with the keyboard may follow.
    bool m_keyTold = false;
    int m_commands = 0;
};

} // namespace Views
} // namespace Ostrel
