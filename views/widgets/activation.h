// The windows that show over or beside the main window for a moment (a box, the wait window, the
// notice) never keep the keyboard: where one of them holds the activation, or gets it once hidden,
// it goes back to the window it belongs to, whose focus widget takes the keys again.
#pragma once

class QWidget;

namespace Ostrel {
namespace Views {

// Whether the window of `widget` is the one the keys go to now.
bool holdsActivation(const QWidget *widget);

// Activates the window that `widget` lies in, where it is shown.
void activateWindowOf(const QWidget *widget);

// Activates the window that `widget`'s parent lies in, where it is shown.
void activateOwner(const QWidget *widget);

// For a moment from now, while no shown window of the program has the keys in Qt's eyes: where the
// window system has them on the window of `widget` all the same, Qt is told again. Asking that
// window system for the activation would change nothing, and Qt would keep the keys for a window
// that is gone (windowsystemfocus.h). Asking again starts the moment afresh.
void mendMissedActivation(const QWidget *widget);

} // namespace Views
} // namespace Ostrel
