// The session-bus half of "Show in folder", built into a module of its own (see shell_reveal.h).
#pragma once

#include "mainwindow/shell_reveal.h"

#include <QDBusConnection>

namespace Ostrel {
namespace Views {

// Asks the file manager on `bus` to show the request's item; opens its folder when the bus is not
// connected, the request names no method, or the call fails.
void askFileManager(const RevealRequest &request, const QDBusConnection &bus, const FolderOpener &openFolder);

} // namespace Views
} // namespace Ostrel
