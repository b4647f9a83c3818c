// The X server's own word on which window has the keyboard, for the windows of this program. Qt
// hears of a focus change once, as an event; an event that comes while a box holds the window is
// passed on to the box, and where that box is gone before it could take the focus, Qt believes the
// keys go to a hidden window while the server sends them to the shown one. It asks and tells over
// Qt's own connection, so the server is the one Qt shows on. Other platforms (offscreen, Wayland)
// answer false and do nothing.
#pragma once

class QWindow;

namespace Ostrel {
namespace Views {

// Whether the server's keyboard focus is on the window now.
bool windowSystemFocusIsOn(const QWindow *window);

// Tells Qt again that the window has the keyboard, as the server would on a change of focus. For a
// window that has it (windowSystemFocusIsOn).
void repeatFocusNotice(const QWindow *window);

} // namespace Views
} // namespace Ostrel
