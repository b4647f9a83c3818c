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

void activateOwner(const QWidget *widget)
{
    QWidget *owner = widget->parentWidget() ? widget->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible() || owner->isMinimized())
        return;
    // Not activateWindow(): that asks nothing while the focus window is one of the owner's
    // transient windows, even a hidden one, and the keys would go on to that one.
    if (QWindow *handle = owner->windowHandle())
        handle->requestActivate();
}

} // namespace Views
} // namespace Ostrel
