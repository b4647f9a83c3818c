// Calls into a device are waited for with the events served (tree/driveworkers.h), so a handler
// that runs meanwhile runs inside the waiting code. While such a wait is on, the commands that would
// close, free or re-enter what that code holds are refused with a word to the user: the main window
// holds back the input that starts them at its gate (commandgate.h), and the commands that reach it
// otherwise ask here (a context-menu entry or a drop run later from the event loop, the restart the
// configuration asks for). Closing the window, and offering the results found on a device, wait for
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
