#include "tree/driveworkers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

namespace Ostrel {
namespace Models {

namespace {
// Calls nested in the waits of others (the device poll during a copy) get a thread of their own.
constexpr int threadsPerDrive = 4;
} // namespace

DriveWorkers::DriveWorkers(QObject *parent) : QObject(parent) {}

DriveWorkers *DriveWorkers::instance()
{
    // Lives with the application; its pools wait for their idle threads when it goes.
    static QPointer<DriveWorkers> workers;
    if (!workers)
        workers = new DriveWorkers(QCoreApplication::instance());
    return workers;
}

bool DriveWorkers::isAnswering(const QString &root) const
{
    return m_stuck.value(root) == 0;
}

bool DriveWorkers::hasStuckCalls() const
{
    for (const int count : m_stuck)
        if (count > 0)
            return true;
    return false;
}

QThreadPool *DriveWorkers::pool(const QString &root)
{
    QThreadPool *&pool = m_pools[root];
    if (!pool) {
        pool = new QThreadPool(this);
        pool->setMaxThreadCount(threadsPerDrive);
    }
    return pool;
}

bool DriveWorkers::wait(const QString &root, const QFuture<void> &future, int boundMs)
{
    if (!future.isFinished()) {
        // The watcher's notice of the end and the timer are events of this thread: either wakes the
        // wait, which serves every other event (timers, the device poll) in the meantime.
        QFutureWatcher<void> watcher;
        watcher.setFuture(future);
        QTimer bound;
        bound.setSingleShot(true);
        bound.start(boundMs);
        const QDeadlineTimer deadline(boundMs);
        while (!future.isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    if (future.isFinished())
        return true;
    noteStuck(root, future);
    return false;
}

void DriveWorkers::noteStuck(const QString &root, const QFuture<void> &future)
{
    const bool first = m_stuck.value(root) == 0;
    ++m_stuck[root];
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, root]() {
        watcher->deleteLater();
        if (--m_stuck[root] == 0) {
            m_stuck.remove(root);
            emit answeringAgain(root);
        }
    });
    watcher->setFuture(future);
    if (first)
        emit notAnswering(root);
}

} // namespace Models
} // namespace Ostrel
