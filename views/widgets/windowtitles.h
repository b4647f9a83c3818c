// The program's name on the windows that carry no title of their own.
//
// The application's display name is left unset on purpose: where it is set, the X11 platform adds
// " — " and the name to every window's title, so "Configuration" would read "Configuration — ..."
// and a box titled with a single blank would show the name after a dash. Instead a window shown with
// an empty title hands the name to the window system; the widget's own title stays empty.
#pragma once

#include <QString>

namespace Ostrel {
namespace Views {

// Watches every window of the application from now on; calling it again changes nothing.
void nameUntitledWindows(const QString &name);

} // namespace Views
} // namespace Ostrel
