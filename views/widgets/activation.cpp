#include "widgets/activation.h"

#include "widgets/windowsystemfocus.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace Ostrel {
namespace Views {

namespace {

// How often, and how long, the window system's word is compared with Qt's once a window came back:
// its own notice of the change may still be on its way.
constexpr int mendInterval = 10;
constexpr int mendTries = 100;

// Whether Qt sends the keys to a shown window (a box over the window among them).
bool keysReachAShownWindow()
{
    const QWindow *keys = QGuiApplication::focusWindow();
    return keys && keys->isVisible();
}

// Tells Qt again where the window system has the keys on `window`; answers whether that was needed
// and done.
bool mendNow(const QWidget *window)
{
    if (!window->isVisible() || keysReachAShownWindow())
        return false;
    const QWindow *handle = window->windowHandle();
    if (!windowSystemFocusIsOn(handle))
        return false;
    repeatFocusNotice(handle);
    return true;
}

class ActivationMender : public QObject
{
public:
    explicit ActivationMender(QObject *parent) : QObject(parent)
    {
        m_timer.setInterval(mendInterval);
        connect(&m_timer, &QTimer::timeout, this, &ActivationMender::look);
    }

    void watch(QWidget *window)
    {
        m_window = window;
        m_triesLeft = mendTries;
        look();
        if (m_window && m_triesLeft > 0)
            m_timer.start();
    }

private:
    void look()
    {
        const bool inStep = m_window && QGuiApplication::focusWindow() == m_window->windowHandle();
        if (!m_window || inStep || mendNow(m_window) || --m_triesLeft <= 0) {
            m_timer.stop();
            m_triesLeft = 0;
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_window;
    int m_triesLeft = 0;
};

QPointer<ActivationMender> g_mender;

} // namespace

bool holdsActivation(const QWidget *widget)
{
    const QWidget *window = widget->window();
    const QWindow *handle = window->windowHandle();
    return QApplication::activeWindow() == window || (handle && QGuiApplication::focusWindow() == handle);
}

void activateWindowOf(const QWidget *widget)
{
    QWidget *window = widget ? widget->window() : nullptr;
    if (!window || !window->isVisible() || window->isMinimized())
        return;
    // Not activateWindow(): that asks nothing while the focus window is one of the window's
    // transient windows, even a hidden one, and the keys would go on to that one.
    if (QWindow *handle = window->windowHandle())
        handle->requestActivate();
    mendMissedActivation(window);
}

void activateOwner(const QWidget *widget)
{
    activateWindowOf(widget->parentWidget());
}

void mendMissedActivation(const QWidget *widget)
{
    QWidget *window = widget ? widget->window() : nullptr;
    if (!window || !qApp)
        return;
    if (!g_mender)
        g_mender = new ActivationMender(qApp);
    g_mender->watch(window);
}

} // namespace Views
} // namespace Ostrel
