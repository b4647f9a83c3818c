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

} // namespace Views
} // namespace Ostrel
