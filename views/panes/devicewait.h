// Calls into a device are waited for with the events served (tree/driveworkers.h), so a handler
// that runs meanwhile runs inside the waiting code. Commands that would close, free or re-enter what
// that code holds (closing a tab, saving or reloading, opening, creating, removing or copying
// files) are refused while such a wait is on, with a word to the user; closing the window waits
// for the wait to end. Code that goes on after a wait or a question still checks what it holds.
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
