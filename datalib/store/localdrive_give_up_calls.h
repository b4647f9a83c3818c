// A call made on a worker thread whose caller may stop waiting for it. While a thread runs one
// (between LocalDriveBeginCall and LocalDriveEndCall), each rename or link that gives a file its
// name (LocalDriveRename, LocalDriveRenameNew, LocalDriveLinkNew) checks it first: once the caller
// gave up, it fails with FM_DRV_WRITE_FAILED and names nothing, so the store drops its temporary;
// an open for writing then fails with FM_DRV_OPEN_FAILED, so that no file is made. Each slot that
// returns notes the time, so that a caller can tell a slow call that answers from a silent one.
#pragma once

#include <atomic>

// Zero-initialised.
struct tLocalCall
{
    std::atomic<int> state; // bits: a rename under way, given up, a rename made
    // When the call began or a drive slot of it last returned, in ms of the steady clock: a call
    // that walks a slow device's full folder keeps answering, one stuck in a slot does not.
    std::atomic<long long> heardMs;
};
// Made now: its silence counts from here, while it waits for a worker too.
void LocalDriveMakeCall(tLocalCall *call);
void LocalDriveBeginCall(tLocalCall *call);
void LocalDriveEndCall();
// How long the call has gone without a slot returning (since its beginning when none did), in ms.
long long LocalDriveCallSilentMs(const tLocalCall *call);
// Marks the call given up; 1 when one of its renames was under way or made by then, so that what
// it gave its name to may be on the disk, else 0.
int LocalDriveGiveUpCall(tLocalCall *call);
