// Calls into a drive's file system, made on that drive's own workers: waited for within a bound,
// the calling (GUI) thread serving events once a short grace in which most calls end has passed
// (unless an EventsHeldBack lives), or answered later on the calling thread (askOnDrive). A call
// that outlasts its bound is left to finish: until it returns the drive counts as not answering, no
// further call is started on it, and notAnswering/answeringAgain tell the views; a wait that goes on
// past the grace tells them too (slowWaitBegan), so that the window shows that it waits. One stuck
// drive holds up no other: each drive, named by its root path, has a thread pool of its own.
#pragma once

#include <QElapsedTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSemaphore>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include "store/localdrive_give_up_calls.h"

#include <functional>
#include <memory>

class QEventLoop;
class QThreadPool;

namespace Ostrel {
namespace Models {

// A look at a volume or a listing of its files.
constexpr int probeBoundMs = 5000;
// Reading and writing files, while the wait window shows.
constexpr int fileWorkBoundMs = 15000;
// Copies and moves, which may carry large streams, while the wait window shows.
constexpr int transferBoundMs = 600000;
// A call is first waited for this long without serving events, so that where the device answers
// within it no event runs between the call and what its caller does next. A device section's fetch
// gives the device as long to list it before it leaves the listing to the event loop.
constexpr int answerGraceMs = 250;

// How often the bar of a long call moves.
constexpr int progressIntervalMs = 100;

// A bar that moves with a call: tick is called every intervalMs while its wait serves events.
struct WaitTicks
{
    int intervalMs = 0;
    std::function<void()> tick;
};

// How a call is waited for: graceMs without serving events first; slow(true) is called when the
// call outlasts that and events are served from then on, slow(false) when that wait ends.
// unsettled is called when the wait gave up while the call was giving a file its name, or after it
// gave one: what it wrote may be on the drive although the call reports nothing done. ticks move a
// bar while events are served.
struct DriveWait
{
    int graceMs = answerGraceMs;
    std::function<void(bool)> slow;
    std::function<void()> unsettled;
    WaitTicks ticks;
};

// How copies and moves are waited for: events served from their start, with neither the slow nor
// the unsettled notice.
inline DriveWait eventsServedAtOnce(const WaitTicks &ticks = WaitTicks())
{
    return DriveWait{0, nullptr, nullptr, ticks};
}

// Ends the wait for a call that its caller can stop (a copy's worker, which stops at its next file
// or block when told): cancel() quits the wait under way at once, and a wait given it once it was
// cancelled serves no events.
class WaitCancel
{
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    friend class DriveWorkers;
    bool m_cancelled = false;
    QEventLoop *m_loop = nullptr; // of the wait under way
};

class DriveWorkers : public QObject
{
    Q_OBJECT
public:
    static DriveWorkers *instance();

    // False while a call on the drive outlasted its bound and has not returned yet.
    bool isAnswering(const QString &root) const;
    // Whether some call that outlasted its bound still runs (the process cannot wait for it).
    bool hasStuckCalls() const;
    QThreadPool *pool(const QString &root);
    // How long a call has gone without an answer from its device, in ms; null where only the
    // call's whole length counts.
    using Silence = std::function<long long()>;
    // Waits for future, begun on root's pool, within boundMs (serving no events where that is 0);
    // false when the bound passed or the application quits meanwhile. With silence, the bound
    // measures how long the device has not answered, not how long the call has run: a call that
    // goes on answering is waited for, however long it takes. The call counts as stuck from its
    // bound on, also while a wait nested in this one holds it up. While it serves events the
    // drive's pool has a thread more, so that calls nested in it never queue behind the calls that
    // wait, and ticks move their bar. The one wait of every call that serves events: a copy's too.
    // With cancel, the call is its caller's to stop: the wait also ends (false) on cancel, and
    // counts the call as stuck at no point; where it ends before the call returned, its caller
    // stops the call and waits for it once more, which does. waitedMs tells how long the call was
    // waited for already without serving events: the wait counts as slow (isWaitingSlowly) once
    // the call has waited answerGraceMs in all.
    bool wait(const QString &root, const QFuture<void> &future, int boundMs, const Silence &silence = Silence(),
              const WaitTicks &ticks = WaitTicks(), WaitCancel *cancel = nullptr, int waitedMs = 0);
    // A call that nobody waits for keeps this while it runs on the drive at root.
    std::shared_ptr<void> hold(const QString &root);
    // Counts future, begun on root's pool and not waited for, as stuck once it outlasts boundMs
    // (with silence, once its device has not answered for that long).
    void watch(const QString &root, const QFuture<void> &future, int boundMs, const Silence &silence = Silence());
    // Whether a call that nobody waits for runs on the drive.
    bool hasCallsInFlight(const QString &root) const;
    // Runs release once no call that gave up its wait or that nobody waits for runs on the drive
    // (at once when none does; else on the thread of the last such call to end).
    void whenIdle(const QString &root, const std::function<void()> &release);
    // Whether some call is being waited for with events served now (a handler that runs meanwhile
    // runs inside that wait); waitsEnded comes when the last such wait returned.
    bool isWaiting() const { return m_waitsServingEvents > 0; }
    // Whether such a wait has gone on past its call's grace now, so that the user is left waiting
    // and the window is to show it; slowWaitBegan comes when the first one passed its grace,
    // slowWaitsEnded when the last one returned. Waits nested in a slow one count with it.
    bool isWaitingSlowly() const { return m_slowWaits > 0; }
    // While one lives, calls on the drives are waited for without serving events, and only until
    // withinMs have passed since it began: a call that has not returned by then is left to run (it
    // keeps its drive, and counts as stuck only past its bound, as a call that nobody waits for),
    // given up (it renames nothing into place) and answered as not done, which its caller tells
    // from a silent device by leftACall(). A device section's fetch holds one while it makes the
    // items of a listing that came within answerGraceMs, so that the view's fetchMore runs no event
    // loop and never holds the window long; the items it leaves are made from the event loop, where
    // a slow device is waited for as long as it answers.
    class EventsHeldBack
    {
    public:
        explicit EventsHeldBack(int withinMs = answerGraceMs);
        ~EventsHeldBack();
        EventsHeldBack(const EventsHeldBack &) = delete;
        EventsHeldBack &operator=(const EventsHeldBack &) = delete;
        // How long a call begun now may be waited for.
        int msLeft() const;
        bool timeIsUp() const { return msLeft() == 0; }
        // Whether a call under it was left to run.
        bool leftACall() const { return m_left > 0; }

    private:
        friend class DriveWorkers;
        EventsHeldBack *m_outer;
        QElapsedTimer m_clock;
        int m_withinMs;
        int m_left = 0;
    };
    // The innermost hold that lives now, or null.
    EventsHeldBack *eventsHeldBack() const { return m_eventsHeldBack; }
    bool holdsEventsBack() const { return m_eventsHeldBack != nullptr; }
    // A call begun on root's pool under hold that did not return in its time: it is left to run,
    // counted as stuck once it outlasts boundMs (with silence, of silence).
    void leave(EventsHeldBack *hold, const QString &root, const QFuture<void> &future, int boundMs,
               const Silence &silence);

signals:
    void notAnswering(QString root);
    void answeringAgain(QString root);
    void waitsEnded();
    void slowWaitBegan();
    void slowWaitsEnded();

private:
    // Counts a wait in count (the waits serving events, the slow ones) from begin() on while it
    // lives: began comes when it is the first one counted, ended when the last one counted went.
    class CountedWait
    {
    public:
        using Signal = void (DriveWorkers::*)();
        CountedWait(int DriveWorkers::*count, Signal began, Signal ended);
        ~CountedWait();
        CountedWait(const CountedWait &) = delete;
        CountedWait &operator=(const CountedWait &) = delete;
        void begin();

    private:
        QPointer<DriveWorkers> m_workers;
        int DriveWorkers::*m_count;
        Signal m_began;
        Signal m_ended;
        bool m_begun = false;
    };

    explicit DriveWorkers(QObject *parent);
    // Calls then on context's thread once boundMs passed without an answer (without silence, once
    // boundMs passed), unless done() holds by then.
    static void afterSilence(QObject *context, int boundMs, const Silence &silence,
                             const std::function<bool()> &done, const std::function<void()> &then);
    void noteStuck(const QString &root, const QFuture<void> &future);
    // noteStuck once for future, whether its bound's timer or its wait's end comes first.
    void noteStuckOnce(const QString &root, const QFuture<void> &future, const std::shared_ptr<bool> &noted);
    void releaseIfIdle(const QString &root);

    QHash<QString, QThreadPool *> m_pools;
    QHash<QString, int> m_stuck; // calls past their bound, per drive
    struct Hold;
    QHash<QString, std::weak_ptr<Hold>> m_holds; // kept by the calls not waited for, per drive
    QHash<QString, QList<std::function<void()>>> m_whenIdle;
    int m_waitsServingEvents = 0;
    int m_slowWaits = 0;
    EventsHeldBack *m_eventsHeldBack = nullptr;
};

// Starts task on pool as the call, whose silence its waiter reads; ended runs once it returned.
template <typename T>
QFuture<T> startCall(QThreadPool *pool, const std::function<T()> &task, const std::shared_ptr<tLocalCall> &call,
                     const std::function<void()> &ended)
{
    LocalDriveMakeCall(call.get());
    return QtConcurrent::run(pool, [task, call, ended]() {
        LocalDriveBeginCall(call.get());
        const T answer = task();
        LocalDriveEndCall();
        ended();
        return answer;
    });
}

// Runs task on the workers of the drive at root and waits for it within boundMs, as how tells;
// answers false, with *result untouched, when the drive does not answer (the task is not run while
// an earlier call is stuck). The task may run on after the wait gave up, so it owns what it uses:
// it captures by value, never a local of the caller or a record the user edits on. A task given up
// renames no file into place from then on (LocalDriveBeginCall), so what it wrote goes with its
// temporaries.
template<typename T>
bool runOnDrive(const QString &root, int boundMs, const std::function<T()> &task, T *result,
                const DriveWait &how = DriveWait())
{
    DriveWorkers *workers = DriveWorkers::instance();
    if (!workers->isAnswering(root))
        return false;
    const auto ended = std::make_shared<QSemaphore>();
    const auto call = std::make_shared<tLocalCall>();
    DriveWorkers::EventsHeldBack *heldBack = workers->eventsHeldBack();
    // A call that may be left to run keeps its drive until it returns.
    const std::shared_ptr<void> keep = heldBack ? workers->hold(root) : nullptr;
    const QFuture<T> future =
        startCall<T>(workers->pool(root), task, call, [ended, keep]() { ended->release(); });
    // The bound is one of silence: a slow device that answers is waited for.
    const DriveWorkers::Silence silence = [call]() { return LocalDriveCallSilentMs(call.get()); };
    const auto giveUp = [&call, &how]() {
        if (LocalDriveGiveUpCall(call.get()) && how.unsettled)
            how.unsettled();
        return false;
    };
    const int graceMs = qBound(0, how.graceMs, boundMs);
    if (heldBack) {
        if (!ended->tryAcquire(1, heldBack->msLeft())) {
            workers->leave(heldBack, root, future, boundMs, silence);
            return giveUp();
        }
    } else if (!ended->tryAcquire(1, graceMs)) {
        if (how.slow)
            how.slow(true);
        const bool answered = workers->wait(root, future, boundMs, silence, how.ticks, nullptr, graceMs);
        if (how.slow)
            how.slow(false);
        if (!answered)
            return giveUp();
    }
    if (result)
        *result = future.result();
    return true;
}

// Starts task on the workers of the drive at root without waiting for it; done gets its answer on
// the calling thread when it returns, unless context went meanwhile. For answers asked where no
// event loop may run: an item model's data() and canFetchMore, and a device section's fetch, which
// takes the answer at once where it comes within answerGraceMs. A call that outlasts boundMs counts
// as stuck, as in runOnDrive. False, with nothing started, when the drive does not answer. The task
// owns what it uses, as in runOnDrive.
template <typename T>
bool askOnDrive(const QString &root, int boundMs, const std::function<T()> &task, QObject *context,
                const std::function<void(const T &)> &done)
{
    DriveWorkers *workers = DriveWorkers::instance();
    if (!workers->isAnswering(root))
        return false;
    // The hold goes with the worker's copy of the task, once it ran.
    const std::shared_ptr<void> hold = workers->hold(root);
    const auto call = std::make_shared<tLocalCall>();
    const QFuture<T> future = startCall<T>(workers->pool(root), task, call, [hold]() {});
    auto *watcher = new QFutureWatcher<T>(workers);
    const QPointer<QObject> alive(context);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, workers, [watcher, alive, done]() {
        watcher->deleteLater();
        if (alive)
            done(watcher->result());
    });
    watcher->setFuture(future);
    workers->watch(root, future, boundMs, [call]() { return LocalDriveCallSilentMs(call.get()); });
    return true;
}

} // namespace Models
} // namespace Ostrel
