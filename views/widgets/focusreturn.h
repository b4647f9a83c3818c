// Where the keys go once a box, a wait window or a dialog is over. Meanwhile the window under it
// can lose its focus widget unseen (disabled under a transfer, Qt drops the focus and never gives
// it back; rows or a tab taken away), and a box closed and deleted at once can leave no window of
// the program active, so that the next key goes nowhere until a click. Each dialog remembers, as it
// shows, the widget that had the focus and gives the focus back as it hides, where that widget
// still exists, is shown and enabled and the user did not click or type in its window meanwhile; a
// press that an application filter installed later holds back (the command gate) never reaches
// this one and counts for nothing. A dialog that held the activation hands it to that widget's
// window, or to a box still up over it; so does a dialog that the window system activates only
// after it was hidden. And where the window system gave the window under a dialog the keys while Qt
// missed it, Qt is told again (mendMissedActivation in activation.h).
#pragma once

namespace Ostrel {
namespace Views {

// Watches every dialog of the application from now on; calling it again changes nothing.
void returnFocusAfterDialogs();

} // namespace Views
} // namespace Ostrel
