#include "tree/driveworkers.h"

#include <QCoreApplication>
#include <QEventLoop>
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
        // The watcher's notice of the end and the bound's timer are events of this thread: either
        // ends the wait, which serves every other event (timers, the device poll) meanwhile. The
        // application's quit ends it too, so that quitting never waits on a device.
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
        if (!future.isFinished())
            loop.exec();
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
