/*
 * Answers whether a device call is being waited for, refuses a command with a message while one
 * is, or puts a command off until none is. The state is not kept here: each check asks the shared
 * DriveWorkers instance again.
 */
#include "devicecalls/devicewait.h"

#include "tree/driveworkers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace Ostrel {
namespace Views {

bool deviceWaitInProgress()
{
    return Models::DriveWorkers::instance()->isWaiting();
}

bool refusedWhileDeviceWaits(const std::function<void(const QString &)> &tell)
{
    if (!deviceWaitInProgress())
        return false;
    tell(QCoreApplication::translate("Ostrel::Views::DeviceWait",
                                     "Waiting for a device to answer. Try again in a moment.",
                                     "notifyMessage"));
    return true;
}

void afterDeviceWaits(QObject *context, const std::function<void()> &command)
{
    const QPointer<QObject> alive(context);
    // Queued, so that it runs once the waiting code has returned, not in the wait's last step.
    QTimer::singleShot(0, context, [alive, command]() {
        if (!alive)
            return;
        if (!deviceWaitInProgress()) {
            command();
            return;
        }
        auto *workers = Models::DriveWorkers::instance();
        // The connection is shared with its own slot, which cuts it on the first waitsEnded;
        // otherwise a later wait would run the command again. The slot then starts over instead of
        // calling the command, since a new wait may have begun by the next turn of the event loop.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(workers, &Models::DriveWorkers::waitsEnded, alive.data(),
                                 [alive, command, once]() {
                                     QObject::disconnect(*once);
                                     if (alive)
                                         afterDeviceWaits(alive.data(), command);
                                 });
    });
}

} // namespace Views
} // namespace Ostrel
