#include "widgets/activation.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace Ostrel {
namespace Views {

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
}

void activateOwner(const QWidget *widget)
{
    activateWindowOf(widget->parentWidget());
}

} // namespace Views
} // namespace Ostrel
