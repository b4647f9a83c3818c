/*
 * Settles the race between a worker about to rename and a caller who stops waiting, through atomic
 * bits in one shared tLocalCall. A rename must begin before the give-up is marked; afterwards it
 * is refused.
 */
#include "store/give_up_calls.h"

#include "store/localdrive_internal.h"

using namespace LocalDriveInternal;

namespace {

constexpr int kCallRenaming = 1;
constexpr int kCallGivenUp = 2;
constexpr int kCallRenamed = 4;

thread_local tLocalCall *t_call = nullptr;

} // namespace

namespace LocalDriveInternal {

bool beginRename()
{
    if (!t_call)
        return true;
    int state = t_call->state.load();
    while (!(state & kCallGivenUp)) {
        if (t_call->state.compare_exchange_weak(state, state | kCallRenaming))
            return true;
    }
    return false;
}

bool callGivenUp()
{
    return t_call && (t_call->state.load() & kCallGivenUp);
}

void endRename(bool renamed)
{
    if (!t_call)
        return;
    // The renamed bit is set before the under-way bit is cleared, so a give-up between the two
    // steps still sees one and answers 1.
    if (renamed)
        t_call->state.fetch_or(kCallRenamed);
    t_call->state.fetch_and(~kCallRenaming);
}

} // namespace LocalDriveInternal

void LocalDriveBeginCall(tLocalCall *call)
{
    t_call = call;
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
