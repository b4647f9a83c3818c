// A drive's rename slot that renames and then hangs, as a device that stops answering before it
// confirms the rename, until the test opens the gate.
#pragma once

#include "store/localdrive.h"

#include <future>

namespace TestSupport {

// The gate the rename waits at, after it renamed.
inline std::shared_future<void> g_renameGate;

inline int renameThenHang(tFmDrive *drive, const char *oldPath, const char *newPath)
{
    const int rc = LocalDriveRename(drive, oldPath, newPath);
    g_renameGate.wait();
    return rc;
}

} // namespace TestSupport
