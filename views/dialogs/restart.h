// Restarting the program, after a change that takes effect only at start (language, font size).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Ostrel {
namespace Views {

// Starts a program detached with an argument list, never through a shell; true once it started.
using ProgramStarter = std::function<bool(const QString &program, const QStringList &arguments)>;

// Ends this instance's event loop.
using ProgramQuitter = std::function<void()>;

// Replaces the starter and the quitter (the tests record what would happen); empty ones restore
// the real ones.
void setProgramStarter(ProgramStarter starter, ProgramQuitter quitter = ProgramQuitter());

// Starts the program file again with no arguments and, only once it has started, ends this
// instance's event loop. False when it could not be started: this instance keeps running.
bool restartProgram();

} // namespace Views
} // namespace Ostrel
