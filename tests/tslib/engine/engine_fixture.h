// What the engine tests share: a recorder of every callback in the order it came, with bounded
// waits; engines made over the recorder's callbacks; parameter blocks; the tests' clock; and
// switches that make the next allocation, growth, queue, semaphore or thread start fail, or hold a
// poster, a taker, a putter or a waiter back at a gate. Every test runs on the fixture's Sys call
// table, which does both.
#pragma once

#include "engine/mpegcore.h"
#include "link/mpegcpu_standin.h"
#include "sys/sys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

namespace EngineFixture {

// Long enough for a loaded machine under sanitizers; a hung engine fails the test after it.
const uint32_t kDeadlineMs = 10000;

enum tCallKind
{
    CALL_EVENT,
    CALL_DONE,
    CALL_STATUS,
};

struct tCall
{
    tCallKind kind;
    uint32_t code; // event code, command code, or the status word
    int32_t result;
    uint32_t a;
    uint32_t tick;
    std::vector<uint32_t> values; // status values
    bool onEngineThread;          // reserved for the caller's checks
};

inline bool operator==(const tCall &left, const tCall &right)
{
    return left.kind == right.kind && left.code == right.code && left.result == right.result;
}

// Calls are kept in arrival order. A hook runs on the calling engine thread before the call is
// recorded, outside the recorder's lock, so it may block or call the engine.
class Recorder
{
public:
    std::function<void(tMpegCore *, const tCall &)> hook;

    void add(tMpegCore *engine, tCall call)
    {
        call.tick = SysTicks();
        if (hook)
            hook(engine, call);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_calls.push_back(call);
        }
        m_changed.notify_all();
    }

    std::vector<tCall> calls()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_calls;
    }

    void clear()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_calls.clear();
    }

    size_t count(tCallKind kind, uint32_t code)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        size_t found = 0;
        for (const tCall &call : m_calls)
            found += call.kind == kind && call.code == code;
        return found;
    }

    // True once the number of such calls reaches at least n, false at the deadline.
    bool waitFor(tCallKind kind, uint32_t code, size_t n = 1, uint32_t deadlineMs = kDeadlineMs)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, std::chrono::milliseconds(deadlineMs), [&] {
            size_t found = 0;
            for (const tCall &call : m_calls)
                found += call.kind == kind && call.code == code;
            return found >= n;
        });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<tCall> m_calls;
};

Recorder &recorder();

// Moves the clock on by stepMs at a time until the recorder holds n such calls, waiting for the
// next call after each step; false at the deadline.
bool moveClockUntil(tCallKind kind, uint32_t code, size_t n, uint32_t stepMs);

tMpegCore *makeEngine(uint32_t backend, uint32_t *result = nullptr, tMpegObjectCallback object = nullptr);
// While it lives, the engine thread's timed waits for its commands end as soon as they find
// nothing: the clock moves on to their end, as it would while the thread idles. A running engine's
// quit or stop then comes to its stop poll without waiting for it in real time.
class IdleWaitsPass
{
public:
    explicit IdleWaitsPass(const tMpegCore *engine);
    ~IdleWaitsPass();
    IdleWaitsPass(const IdleWaitsPass &) = delete;
    IdleWaitsPass &operator=(const IdleWaitsPass &) = delete;
};

// Destroys, the engine's idle waits passing, and checks that the destroy succeeded.
void destroyEngine(tMpegCore *engine);

// A parameter block with the events switch on.
std::vector<uint8_t> params();

// The tests' clock, which SysTicks, SysSleep and the time-outs of the waits follow: real time, plus
// what the tests moved it on by. A moved clock ends the timed waits that it passes within a few
// milliseconds, so that a test moves time past a time-out instead of sleeping for it.
void moveClock(uint32_t ms);

// How long a test waits for a call that must not come, once what would bring it had its chance.
const uint32_t kQuietMs = 100;

// Puts the fixture's call table in place and returns the one it replaced.
const tSysCalls *installSteeredCalls();

// Switches for the next call of a steered Sys function: skip this many calls, then fail one.
struct tFailure
{
    std::atomic<int> skip{-1}; // -1: off
};
extern tFailure g_failCalloc;
extern tFailure g_failRealloc;
extern tFailure g_failQueue;
extern tFailure g_failThread;
extern tFailure g_failSemaphore;

// Threads started through SysThreadCreate whose routine has not yet returned.
int runningThreads();
// True once no such thread runs, false at the deadline.
bool waitForNoThreads(uint32_t deadlineMs = kDeadlineMs);

// A gate that blocks the threads that reach it until it opens, or until the deadline passes.
class Gate
{
public:
    void wait()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait_for(hold, std::chrono::milliseconds(kDeadlineMs), [this] { return m_open; });
    }
    bool waitUntilBlocked()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, std::chrono::milliseconds(kDeadlineMs),
                                  [this] { return m_waiting > 0; });
    }
    void open()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_waiting = 0;
};

// The next thread that posts this semaphore waits at the gate right after the post, so that
// whoever waited on it runs ahead (a destroy then frees the record while the poster is still
// inside). Set the gate before the semaphore.
struct tSlowPost
{
    std::atomic<tSysSemaphore *> semaphore{nullptr};
    std::atomic<Gate *> gate{nullptr};
};
extern tSlowPost g_slowPost;

// The next thread whose get from this queue succeeds waits at the gate before it returns, so that
// whoever it let go runs ahead. Set the gate before the queue.
struct tSlowGet
{
    std::atomic<tSysQueue *> queue{nullptr};
    std::atomic<Gate *> gate{nullptr};
};
extern tSlowGet g_slowGet;

// The next thread that begins to take from this queue (g_heldTake) or to wait on this semaphore
// (g_heldWait) waits at the gate first, so that the test knows how far it got: a caller holds the
// waiting call and has posted its command once it takes from the reply queue, and it is inside the
// engine once it waits for the waiting call before it. Set the gate before the queue or semaphore.
template <typename tObject>
struct tHeldStart
{
    std::atomic<tObject *> object{nullptr};
    std::atomic<Gate *> gate{nullptr};
};
extern tHeldStart<tSysQueue> g_heldTake;
extern tHeldStart<tSysSemaphore> g_heldWait;

// The next put of a message with this code into this queue (of tMpegMsg elements) sleeps that long
// first, or waits at the gate when one is set, so that whoever races the poster runs ahead.
struct tSlowPut
{
    std::atomic<tSysQueue *> queue{nullptr};
    std::atomic<uint32_t> code{0};
    std::atomic<uint32_t> sleepMs{0};
    std::atomic<Gate *> gate{nullptr};
};
extern tSlowPut g_slowPut;

// Posts to these semaphores are counted (a stand-in record's semaphores, which nothing may post).
struct tWatchedPosts
{
    std::atomic<tSysSemaphore *> semaphores[8] = {};
    std::atomic<int> posts{0};
};
extern tWatchedPosts g_watchedPosts;

// Every test starts with the default stand-in and an empty recorder.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_platformCalls = installSteeredCalls();
        StandInReset();
        recorder().clear();
        recorder().hook = nullptr;
    }
    void TearDown() override
    {
        recorder().hook = nullptr;
        EXPECT_EQ(StandInOpenLinks(), 0);
        SysInstallCalls(m_platformCalls);
    }

private:
    const tSysCalls *m_platformCalls = nullptr;
};

} // namespace EngineFixture
