#include "tree/driveworkers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <utility>

namespace Ostrel {
namespace Models {

namespace {
// The threads of a drive that no wait serving events holds. Each such wait holds one more while
// its call runs: calls nested in it (the device poll during a copy) find as many free threads
// however deep the waits nest.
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

void DriveWorkers::afterSilence(QObject *context, int boundMs, const Silence &silence,
                                const std::function<bool()> &done, const std::function<void()> &then)
{
    const long long silent = silence ? silence() : 0;
    const long long left = silence ? boundMs - silent : boundMs;
    QTimer::singleShot(int(qMax(0LL, left)), context, [context, boundMs, silence, done, then]() {
        if (done())
            return;
        // Heard from meanwhile: the bound starts again from the last answer.
        if (silence && silence() < boundMs) {
            afterSilence(context, boundMs, silence, done, then);
            return;
        }
        then();
    });
}

bool DriveWorkers::wait(const QString &root, const QFuture<void> &future, int boundMs, const Silence &silence,
                        const WaitTicks &ticks, WaitCancel *cancel, int waitedMs)
{
    const auto noted = std::make_shared<bool>(false);
    if (!future.isFinished() && boundMs > 0) {
        const auto finished = [future]() { return future.isFinished(); };
        // The bound's own timer marks the call stuck where a nested wait keeps this one from ending.
        if (!cancel)
            afterSilence(this, boundMs, silence, finished,
                         [this, root, future, noted]() { noteStuckOnce(root, future, noted); });
        // The watcher's notice of the end and the bound's timer are events of this thread: either
        // ends the wait, which serves every other event (timers, the device poll) meanwhile. The
        // application's quit ends it too, so that quitting never waits on a device.
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        afterSilence(&loop, boundMs, silence, finished, [&loop]() { loop.quit(); });
        QTimer timer;
        if (ticks.tick) {
            connect(&timer, &QTimer::timeout, &loop, ticks.tick);
            timer.start(ticks.intervalMs);
        }
        if (!future.isFinished() && !(cancel && cancel->isCancelled())) {
            CountedWait serving(&DriveWorkers::m_waitsServingEvents, nullptr, &DriveWorkers::waitsEnded);
            serving.begin();
            // Slow once the call has waited its grace: a call that answers within it shows nothing.
            CountedWait slow(&DriveWorkers::m_slowWaits, &DriveWorkers::slowWaitBegan,
                             &DriveWorkers::slowWaitsEnded);
            QTimer grace;
            grace.setSingleShot(true);
            connect(&grace, &QTimer::timeout, &loop, [&slow]() { slow.begin(); });
            if (waitedMs >= answerGraceMs)
                slow.begin();
            else
                grace.start(answerGraceMs - qMax(0, waitedMs));
            // A call nested in this wait finds a thread of the drive free however deep the waits go.
            QThreadPool *threads = pool(root);
            threads->setMaxThreadCount(threads->maxThreadCount() + 1);
            QEventLoop *outer = cancel ? std::exchange(cancel->m_loop, &loop) : nullptr;
            loop.exec();
            if (cancel)
                cancel->m_loop = outer;
            threads->setMaxThreadCount(threads->maxThreadCount() - 1);
        }
    }
    if (future.isFinished())
        return true;
    if (!cancel)
        noteStuckOnce(root, future, noted);
    return false;
}

void WaitCancel::cancel()
{
    m_cancelled = true;
    if (m_loop)
        m_loop->quit();
}

DriveWorkers::CountedWait::CountedWait(int DriveWorkers::*count, Signal began, Signal ended)
    : m_workers(DriveWorkers::instance()), m_count(count), m_began(began), m_ended(ended)
{
}

void DriveWorkers::CountedWait::begin()
{
    if (m_begun || !m_workers)
        return;
    m_begun = true;
    if (++(m_workers->*m_count) == 1 && m_began)
        emit(m_workers->*m_began)();
}

DriveWorkers::CountedWait::~CountedWait()
{
    if (m_begun && m_workers && --(m_workers->*m_count) == 0 && m_ended)
        emit(m_workers->*m_ended)();
}

void DriveWorkers::noteStuckOnce(const QString &root, const QFuture<void> &future,
                                 const std::shared_ptr<bool> &noted)
{
    if (*noted)
        return;
    *noted = true;
    noteStuck(root, future);
}

// The releases left for the drive, run when the last call that keeps it ends (the count of the
// shared pointer orders the list's writes before that).
struct DriveWorkers::Hold
{
    QList<std::function<void()>> releases;
    ~Hold()
    {
        for (const std::function<void()> &release : qAsConst(releases))
            release();
    }
};

std::shared_ptr<void> DriveWorkers::hold(const QString &root)
{
    std::shared_ptr<Hold> held = m_holds.value(root).lock();
    if (!held) {
        held = std::make_shared<Hold>();
        m_holds.insert(root, held);
    }
    return held;
}

void DriveWorkers::watch(const QString &root, const QFuture<void> &future, int boundMs, const Silence &silence)
{
    afterSilence(this, boundMs, silence, [future]() { return future.isFinished(); },
                 [this, root, future]() { noteStuck(root, future); });
}

bool DriveWorkers::hasCallsInFlight(const QString &root) const
{
    return !m_holds.value(root).expired();
}

void DriveWorkers::whenIdle(const QString &root, const std::function<void()> &release)
{
    m_whenIdle[root].append(release);
    releaseIfIdle(root);
}

void DriveWorkers::releaseIfIdle(const QString &root)
{
    if (m_stuck.value(root) > 0)
        return;
    const QList<std::function<void()>> releases = m_whenIdle.take(root);
    if (releases.isEmpty())
        return;
    if (const std::shared_ptr<Hold> held = m_holds.value(root).lock()) {
        held->releases += releases;
        return;
    }
    for (const std::function<void()> &release : releases)
        release();
}

DriveWorkers::EventsHeldBack::EventsHeldBack(int withinMs)
    : m_outer(std::exchange(instance()->m_eventsHeldBack, this)), m_withinMs(withinMs)
{
    m_clock.start();
}

DriveWorkers::EventsHeldBack::~EventsHeldBack()
{
    instance()->m_eventsHeldBack = m_outer;
}

int DriveWorkers::EventsHeldBack::msLeft() const
{
    return int(qMax(0LL, m_withinMs - m_clock.elapsed()));
}

void DriveWorkers::leave(EventsHeldBack *hold, const QString &root, const QFuture<void> &future, int boundMs,
                         const Silence &silence)
{
    ++hold->m_left;
    watch(root, future, boundMs, silence);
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
            releaseIfIdle(root);
            emit answeringAgain(root);
        }
    });
    watcher->setFuture(future);
    if (first)
        emit notAnswering(root);
}

} // namespace Models
} // namespace Ostrel
