// Calls into a device are waited for with the events served (tree/driveworkers.h), so a handler
// that runs meanwhile runs inside the waiting code. The commands that would close, free or re-enter
// what that code holds are refused while such a wait is on, with a word to the user: opening a file
// (from a pane or dropped on the tabs), creating one, closing a tab, a tab's Save and Reload, every
// entry of the panes' context menus (copying or moving files to a device or to My PC, removing
// files, clearing sections, showing a file in its folder, initialising a device, downloading all
// results, the device's details), copies and moves dropped on a pane, and the restart the
// configuration asks for. Closing the window, and offering the results found on a device, wait for
// the wait to end instead. Code that goes on after a wait or a question still checks what it holds.
#pragma once

#include <QString>

#include <functional>

class QObject;

namespace Ostrel {
namespace Views {

// Whether a call into a device is being waited for with events served now.
bool deviceWaitInProgress();

// While such a wait is on: tells the user through tell that the command was not run, and answers
// true. Else answers false and tells nothing.
bool refusedWhileDeviceWaits(const std::function<void(const QString &)> &tell);

// Runs command from the event loop once no call into a device is waited for (queued at once when
// none is), unless context went meanwhile.
void afterDeviceWaits(QObject *context, const std::function<void()> &command);

} // namespace Views
} // namespace Ostrel
