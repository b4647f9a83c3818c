#include "store/localdrive.h"

#include "store/localdrive_internal.h"

#include <QByteArray>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

using namespace LocalDriveInternal;

namespace {

// Moves the file at oldPath to newPath in one step, replacing a file there or, without replace,
// only where no file has the name.
int renameFile(tFmDrive *drive, const char *oldPath, const char *newPath, bool replace)
{
    tSlotCall call;
    const tResolved from = resolve(drive, oldPath);
    if (from.state == kMissing)
        return setError(drive, FM_DRV_NOT_FOUND);
    const tResolved to = resolve(drive, newPath);
    // A name taken in any letter case is taken.
    if (!replace && to.state == kFound)
        return setError(drive, FM_DRV_EXISTS);
    if (!isRegular(from) || to.state == kRefused || (to.state == kFound && !isRegular(to)))
        return setError(drive, FM_DRV_WRITE_FAILED);
    int fromFolder = -1, toFolder = -1;
    QByteArray fromName, toName;
    if (!folderAndLeaf(drive, from.path, &fromFolder, &fromName) ||
        !folderAndLeaf(drive, to.path, &toFolder, &toName))
        return setError(drive, FM_DRV_WRITE_FAILED);
    // A call whose caller gave up renames nothing: what it reported as not done stays so.
    if (!beginRename())
        return setError(drive, FM_DRV_WRITE_FAILED);
    int rc = FM_DRV_OK;
    if (replace) {
        // rename(2) replaces an existing target in one step.
        if (::renameat(fromFolder, fromName.constData(), toFolder, toName.constData()) != 0)
            rc = FM_DRV_WRITE_FAILED;
    } else if (::renameat2(fromFolder, fromName.constData(), toFolder, toName.constData(),
                           RENAME_NOREPLACE) != 0) {
        rc = errno == EEXIST ? FM_DRV_EXISTS : FM_DRV_WRITE_FAILED;
        // Where the file system cannot rename without replacing, a second name is made exclusively.
        if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP || errno == EOPNOTSUPP) {
            if (::linkat(fromFolder, fromName.constData(), toFolder, toName.constData(), 0) == 0)
                rc = ::unlinkat(fromFolder, fromName.constData(), 0) == 0 ? FM_DRV_OK : FM_DRV_WRITE_FAILED;
            else if (errno == EEXIST)
                rc = FM_DRV_EXISTS;
            else
                rc = errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS
                         ? FM_DRV_UNSUPPORTED
                         : FM_DRV_WRITE_FAILED;
        }
    }
    endRename(rc == FM_DRV_OK);
    // Another program made the name since it was looked at: the next look sees it.
    if (rc == FM_DRV_EXISTS)
        noteChanged(to.path, true);
    if (rc != FM_DRV_OK)
        return setError(drive, rc);
    // The writer of a temporary is done with it once it has its name, and a reservation it
    // replaced is gone.
    releaseHeld(from.path);
    releaseHeld(to.path);
    noteChanged(from.path, true);
    noteChanged(to.path, true);
    // The file that was at the old name is the one at the new name now.
    rememberPath(drive, newPath, false, tResolved{kFound, to.path, false, from.info, false});
    return setError(drive, FM_DRV_OK);
}

} // namespace

int LocalDriveRename(tFmDrive *drive, const char *oldPath, const char *newPath)
{
    return renameFile(drive, oldPath, newPath, true);
}

int LocalDriveRenameNew(tFmDrive *drive, const char *oldPath, const char *newPath)
{
    return renameFile(drive, oldPath, newPath, false);
}
