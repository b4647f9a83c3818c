/*
 * Connects a drive record to the local-disk functions and supplies the slots that need no file
 * access. Binding fills the record's function table and points its context at the root text; from
 * then on the store calls through the slots. Results pass through one helper that leaves the
 * outcome in the drive's error word, where the last-error slot reads it back.
 */
#include "store/localdrive.h"

#include "store/localdrive_internal.h"

#include <cstdio>

using namespace LocalDriveInternal;

namespace LocalDriveInternal {

// Stores the outcome and hands it back, so a slot can record and return in one statement. Success
// passes through unchanged, while a failure may be replaced by FM_DRV_BAD_VOLUME, so callers must
// use the returned value, not the one they passed in. A null drive is allowed and gets its error
// back unaltered.
int setError(tFmDrive *drive, int error)
{
    // Every failure of a drive whose volume went says so.
    if (error != FM_DRV_OK && drive && drive->context &&
        (t_operation.goneContext == drive->context || LocalDriveVolumeGone(drive)))
        error = FM_DRV_BAD_VOLUME;
    if (drive)
        drive->error = error;
    return error;
}

} // namespace LocalDriveInternal

void CopyText(char *buffer, size_t size, const char *, const char *text)
{
    if (!buffer || size == 0)
        return;
    // The fixed "%s" keeps percent signs in text from being read as a format. With size 4,
    // "abcdef" becomes "abc" and a NUL.
    std::snprintf(buffer, size, "%s", text ? text : "");
}

void LocalDriveBind(tFmDrive *drive, const QString *root)
{
    if (!drive)
        return;
    drive->init = LocalDriveInit;
    drive->release = LocalDriveRelease;
    drive->lock = LocalDriveLock;
    drive->unlock = LocalDriveUnlock;
    drive->open = LocalDriveOpen;
    drive->close = LocalDriveClose;
    drive->read = LocalDriveRead;
    drive->write = LocalDriveWrite;
    drive->seek = LocalDriveSeek;
    drive->tell = LocalDriveTell;
    drive->eof = LocalDriveEof;
    drive->getAttr = LocalDriveGetAttr;
    drive->setAttr = LocalDriveSetAttr;
    drive->getTime = LocalDriveGetTime;
    drive->setTime = LocalDriveSetTime;
    drive->format = LocalDriveFormat;
    drive->getSpace = LocalDriveGetSpace;
    drive->stat = LocalDriveStat;
    drive->lastError = LocalDriveLastError;
    drive->findFirst = LocalDriveFindFirst;
    drive->findNext = LocalDriveFindNext;
    drive->remove = LocalDriveRemove;
    drive->fileSize = LocalDriveFileSize;
    drive->mkDir = LocalDriveMkDir;
    drive->rmDir = LocalDriveRmDir;
    drive->dateText = LocalDriveDateText;
    drive->rename = LocalDriveRename;
    drive->fileIdentity = LocalDriveFileIdentity;
    drive->folderStamp = LocalDriveFolderStamp;
    drive->beginOperation = LocalDriveBeginOperation;
    drive->endOperation = LocalDriveEndOperation;
    drive->findFirstNames = LocalDriveFindFirstNames;
    drive->flush = LocalDriveFlush;
    drive->flushFolder = LocalDriveFlushFolder;
    drive->removeUnheld = LocalDriveRemoveUnheld;
    drive->copyRange = LocalDriveCopyRange;
    drive->renameNew = LocalDriveRenameNew;
    drive->dropHold = LocalDriveDropHold;
    drive->holdFolder = LocalDriveHoldFolder;
    drive->releaseFolder = LocalDriveReleaseFolder;
    drive->flushFiles = LocalDriveFlushFiles;
    drive->openUnnamed = LocalDriveOpenUnnamed;
    drive->linkNew = LocalDriveLinkNew;
    drive->openFileSize = LocalDriveOpenFileSize;
    drive->setOpenFileTime = LocalDriveSetOpenFileTime;
    drive->caseTwin = LocalDriveCaseTwin;
    drive->sepOption = int(FM_SEP_CRLF);
    // Only the pointer is kept; the cast is needed because the context slot is not const.
    drive->context = const_cast<QString *>(root);
}

int LocalDriveInit(tFmDrive *drive)
{
    return setError(drive, FM_DRV_OK);
}

void LocalDriveRelease(tFmDrive *drive)
{
    setError(drive, FM_DRV_OK);
}

// Takes no mutex: locking and unlocking here only reset the error word, so read the last error
// before either call.
void LocalDriveLock(tFmDrive *drive)
{
    setError(drive, FM_DRV_OK);
}

void LocalDriveUnlock(tFmDrive *drive)
{
    setError(drive, FM_DRV_OK);
}

int LocalDriveFormat(tFmDrive *drive)
{
    return setError(drive, FM_DRV_UNSUPPORTED);
}

int LocalDriveLastError(tFmDrive *drive)
{
    // Reading leaves the error in place, so it can be asked for repeatedly.
    return drive ? drive->error : FM_DRV_NOT_FOUND;
}
