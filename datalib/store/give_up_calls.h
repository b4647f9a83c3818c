// A call made on a worker thread whose caller may stop waiting for it. While a thread runs one
// (between LocalDriveBeginCall and LocalDriveEndCall), each rename or link that gives a file its
// name (LocalDriveRename, LocalDriveRenameNew, LocalDriveLinkNew) checks it first: once the caller
// gave up, it fails with FM_DRV_WRITE_FAILED and names nothing, so the store drops its temporary;
// an open for writing then fails with FM_DRV_OPEN_FAILED, so that no file is made.
#pragma once

#include <atomic>

// Zero-initialised.
struct tLocalCall
{
    std::atomic<int> state; // bits: a rename under way, given up, a rename made
};
void LocalDriveBeginCall(tLocalCall *call);
void LocalDriveEndCall();
// Marks the call given up; 1 when one of its renames was under way or made by then, so that what
// it gave its name to may be on the disk, else 0.
int LocalDriveGiveUpCall(tLocalCall *call);
