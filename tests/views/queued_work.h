// Runs the event loop until the work queued so far has run: the deferred calls a step of the program
// leaves behind (the offer of a new device's results, say), with the boxes they open answered. Not
// a wait for a timer of the program: a call it queues only later is not waited for.
#pragma once

#include <QObject>
#include <QTest>

namespace TestSupport {

// A call queued now runs after every call queued before it. When one of those opens a box, this call
// runs inside the box's loop, and the wait sees it only once the box was answered and that loop
// returned. False when all that took longer than timeoutMs.
inline bool runQueuedWork(int timeoutMs = 5000)
{
    bool reached = false;
    QObject marker; // a call still queued when it goes is dropped with it
    QMetaObject::invokeMethod(
        &marker, [&reached] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&reached] { return reached; }, timeoutMs);
}

} // namespace TestSupport
