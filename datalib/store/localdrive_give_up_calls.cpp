/*
 * Settles whether a worker's rename or its caller's give-up came first, through atomic updates of
 * one state word. A thread-local pointer ties the worker to its call; without one, renames go
 * ahead. The call must outlive that pointer's use.
 */
#include "store/localdrive_give_up_calls.h"

#include "store/localdrive_internal.h"

#include <algorithm>
#include <chrono>

using namespace LocalDriveInternal;

namespace {

constexpr int kCallRenaming = 1;
constexpr int kCallGivenUp = 2;
constexpr int kCallRenamed = 4;

thread_local tLocalCall *t_call = nullptr;

long long steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

namespace LocalDriveInternal {

bool beginRename()
{
    if (!t_call)
        return true;
    int state = t_call->state.load();
    while (!(state & kCallGivenUp)) {
        // A failed exchange reloads state, so a give-up that slips in ends the loop.
        if (t_call->state.compare_exchange_weak(state, state | kCallRenaming))
            return true;
    }
    return false;
}

bool callGivenUp()
{
    return t_call && (t_call->state.load() & kCallGivenUp);
}

void noteHeard()
{
    if (t_call)
        t_call->heardMs.store(steadyMs(), std::memory_order_relaxed);
}

void endRename(bool renamed)
{
    if (!t_call)
        return;
    // Made is set before under way is cleared: 1 goes to 5, then 4, so a give-up in between still
    // returns 1.
    if (renamed)
        t_call->state.fetch_or(kCallRenamed);
    t_call->state.fetch_and(~kCallRenaming);
}

} // namespace LocalDriveInternal

void LocalDriveMakeCall(tLocalCall *call)
{
    if (call)
        call->heardMs.store(steadyMs());
}

void LocalDriveBeginCall(tLocalCall *call)
{
    t_call = call;
    noteHeard();
}

void LocalDriveEndCall()
{
    t_call = nullptr;
}

int LocalDriveGiveUpCall(tLocalCall *call)
{
    if (!call)
        return 0;
    const int before = call->state.fetch_or(kCallGivenUp);
    return (before & (kCallRenaming | kCallRenamed)) ? 1 : 0;
}

long long LocalDriveCallSilentMs(const tLocalCall *call)
{
    if (!call)
        return 0;
    // The worker may store a newer time after the clock is read here, hence the floor of 0.
    return std::max(0LL, steadyMs() - call->heardMs.load(std::memory_order_relaxed));
}
