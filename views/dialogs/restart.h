// Restarting the program, after a change that takes effect only at start (language, font size).
#pragma once

namespace Ostrel {
namespace Views {

// Ends the event loop (the main window is not closed, so nothing asks about unsaved files) and
// starts the program file again, detached, with no arguments. The program is started directly,
// not through a shell, so its path needs no quoting. False when it could not be started.
bool restartProgram();

} // namespace Views
} // namespace Ostrel
