// The desktop's default application for a file: `xdg-open` from PATH with the file's path as its one
// argument, never through a shell. Nothing waits for it: how it ends comes through the event loop.
//
// xdg-open hands the file to the application and exits, or runs it in the foreground. Its exit code
// is heard for `defaultAppAnswerBoundMs`; an opener still running then is taken to have opened the
// file, and what it answers later is not reported. It stays a child of the program, reaped when it
// ends, and is neither waited for nor killed when the program quits.
#pragma once

#include <QByteArray>

#include <functional>

class QObject;

namespace Ostrel {
namespace Views {

constexpr int defaultAppAnswerBoundMs = 10000;

// The openers still running are its children; each deletes itself once it has ended. The holder is
// never deleted, so that the program's end kills none of them.
QObject *runningDefaultApps();

// Hands the absolute `path` to the opener, byte for byte as the disk spells it (a name need not be
// valid in the locale's encoding). `failed` is called, later from the event loop and only while
// `receiver` lives, when the path is not absolute, the opener cannot be started, or it ends with an
// exit code other than 0 or by a crash within the bound.
void openInDefaultApp(const QByteArray &path, QObject *receiver, const std::function<void()> &failed);

} // namespace Views
} // namespace Ostrel
