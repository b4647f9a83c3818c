// The local-disk drive back-end: the drive functions of the file store for an ordinary folder on the
// PC (the root of a mounted volume or the local store folder), written over the system's file calls
// and Qt's folder classes. The drive's context points to a QString holding the storage's root path,
// which the storage owns for the drive's lifetime; every path the store passes is UTF-8, relative to
// that root.
//
// The analyser's own volume is FAT and ignores letter case, a Linux disk does not: each path is
// resolved component by component, taking an exact name first and else the first entry that
// matches it in any letter case, so one file answers to every spelling of its name. No path may
// climb out of the root: ".." is refused, and a symbolic link below the root is neither listed nor
// followed by any operation. Each call acts on a file relative to a descriptor of its folder, opened
// from a descriptor of the root without following any link (openat2 beneath the root, else one
// component at a time), so a folder that another program swaps for a link meanwhile is not entered. Listings hold regular files only, sorted by name, and a name that
// differs from an earlier one only in the case of a-z (and so shares its file id) is listed once.
// A listed name keeps the bytes the disk holds, also where they are not valid in the file-name
// encoding (localdrive_file_names.h), so every name a listing gives addresses its file.
#pragma once

#include "store/drive.h"
#include "store/localdrive_give_up_calls.h"

#include <cstddef>

class QString;

// Fills the drive's function slots with the functions below, sets the separator option to CR LF and
// the context to root (which must outlive the drive). The drive's other words are left as they are.
void LocalDriveBind(tFmDrive *drive, const QString *root);

int LocalDriveInit(tFmDrive *drive);
void LocalDriveRelease(tFmDrive *drive);
void LocalDriveLock(tFmDrive *drive);
void LocalDriveUnlock(tFmDrive *drive);
// A mode with 'x' ("wx", "w+x", "ax", "a+x") creates the file exclusively and holds it for its
// writer (a lock on the open file) until it is renamed or removed.
void *LocalDriveOpen(tFmDrive *drive, const char *path, const char *mode);
// FM_DRV_WRITE_FAILED when the bytes it flushes cannot be written or the close fails.
int LocalDriveClose(tFmDrive *drive, void *handle);
uint32_t LocalDriveRead(tFmDrive *drive, void *buffer, uint32_t size, uint32_t count, void *handle);
uint32_t LocalDriveWrite(tFmDrive *drive, const void *buffer, uint32_t size, uint32_t count, void *handle);
int LocalDriveSeek(tFmDrive *drive, void *handle, int32_t offset, int origin);
int64_t LocalDriveTell(tFmDrive *drive, void *handle);
int LocalDriveEof(tFmDrive *drive, void *handle);
int LocalDriveGetAttr(tFmDrive *drive, const char *path, uint8_t *attr);
int LocalDriveSetAttr(tFmDrive *drive, const char *path, uint8_t attr);
int LocalDriveGetTime(tFmDrive *drive, const char *path, uint16_t *time, uint16_t *date);
int LocalDriveSetTime(tFmDrive *drive, const char *path, uint16_t time, uint16_t date);
int LocalDriveFormat(tFmDrive *drive);
int LocalDriveGetSpace(tFmDrive *drive, tFmSpace *space);
int LocalDriveStat(tFmDrive *drive, const char *path, tFmStat *stat);
int LocalDriveLastError(tFmDrive *drive);
int LocalDriveFindFirst(tFmDrive *drive, const char *pattern, tFmDirEntry *entry);
// As LocalDriveFindFirst, answering from the folder's listing alone: no status call per entry, and
// size, time and date left 0.
int LocalDriveFindFirstNames(tFmDrive *drive, const char *pattern, tFmDirEntry *entry);
int LocalDriveFindNext(tFmDrive *drive, tFmDirEntry *entry);
int LocalDriveRemove(tFmDrive *drive, const char *path);
int64_t LocalDriveFileSize(tFmDrive *drive, const char *path);
int LocalDriveMkDir(tFmDrive *drive, const char *path);
int LocalDriveRmDir(tFmDrive *drive, const char *path);
int LocalDriveDateText(tFmDrive *drive, const char *path, char *text);
// Renames in one step; the writer of an exclusively created file lets it go once it has its name.
int LocalDriveRename(tFmDrive *drive, const char *oldPath, const char *newPath);
// Renames only where no file has the new name in any letter case (FM_DRV_EXISTS when one has);
// FM_DRV_UNSUPPORTED where the file system can neither rename without replacing nor link.
int LocalDriveRenameNew(tFmDrive *drive, const char *oldPath, const char *newPath);
// fdatasync of the open file, fsync of the folder holding path; 0 also where the file system
// cannot.
int LocalDriveFlush(tFmDrive *drive, void *handle);
int LocalDriveFlushFolder(tFmDrive *drive, const char *path);
// The open files on the medium: one syncfs per volume (on FAT with the flush of one file of it,
// which sends the device's cache flush), or on a user-space file system or a kernel whose syncfs
// does not report what it lost, the flush of each file; a single file is flushed alone. The whole
// volume counts as flushed where all the files lie on one volume that syncfs flushed.
int LocalDriveFlushFiles(tFmDrive *drive, void *const *handles, int count, int *wholeVolume);
// A file without a name (O_TMPFILE) in the folder of path, reached beneath the root; the file
// system's own, so nothing of it stays once it is closed without a name or the program ends.
// FM_DRV_UNSUPPORTED where the volume has no such files (FAT, a user-space file system) or /proc
// is not there to name it through; a drive found so answers that at once for the rest of the
// operation.
void *LocalDriveOpenUnnamed(tFmDrive *drive, const char *path);
// Names the unnamed file of the handle (a link through /proc/self/fd) only where no file has the
// name in any letter case (FM_DRV_EXISTS when one has); a call whose caller gave up names nothing,
// as its renames do.
int LocalDriveLinkNew(tFmDrive *drive, void *handle, const char *newPath);
// fstat of the open file, after the bytes it gathered; futimens of it.
int64_t LocalDriveOpenFileSize(tFmDrive *drive, void *handle);
int LocalDriveSetOpenFileTime(tFmDrive *drive, void *handle, uint16_t time, uint16_t date);
// FM_DRV_EXISTS when the folder of path holds a name equal to its last component in another letter
// case, by the folder's notices read now (or a listing where it cannot be watched).
int LocalDriveCaseTwin(tFmDrive *drive, const char *path);
// Lets go of this program's hold on an exclusively created file without removing it, as a removal
// that fails does; also where path no longer reaches the file (its folder swapped meanwhile).
void LocalDriveDropHold(tFmDrive *drive, const char *path);
// Removes the file unless a writer holds its lock; FM_DRV_IN_USE while one does.
int LocalDriveRemoveUnheld(tFmDrive *drive, const char *path);
// copy_file_range between two of this back-end's handles; FM_DRV_UNSUPPORTED where the system
// cannot copy between them.
int LocalDriveCopyRange(tFmDrive *destination, void *output, tFmDrive *source, void *input, uint32_t bytes,
                        uint32_t *moved);
// Device and inode number of the file (stat(2)); 5 when it does not exist.
int LocalDriveFileIdentity(tFmDrive *drive, const char *path, uint64_t *device, uint64_t *node);
// The folder's change stamp (localdrive_folder_watch.h); FM_DRV_NOT_FOUND when it cannot be
// watched.
int LocalDriveFolderStamp(tFmDrive *drive, const char *path, uint64_t *stamp);
// An advisory lock (flock) on the folder itself, opened beneath the root: every holder of the same
// folder, in this program or another, waits for it, and the kernel drops it with its process (on
// FUSE the kernel keeps it itself). The operation then reads the folder notices again, so that it
// sees what the holder before it did.
int LocalDriveHoldFolder(tFmDrive *drive, const char *path, void **hold);
void LocalDriveReleaseFolder(tFmDrive *drive, void *hold);
// Bracket one store operation on this thread (brackets nest): each root is looked at and the folder
// notices are read once in it, and what its slots resolved serves its later slots; a search started
// in it goes on in the folder it found until the operation ends.
void LocalDriveBeginOperation(tFmDrive *drive);
void LocalDriveEndOperation(tFmDrive *drive);

// Remembers the volume that holds the drive's root now (its device and its mount): from then on
// each call that reaches the root checks that it is still that volume mounted there, and one that
// finds another fails with FM_DRV_BAD_VOLUME, writing nothing. A drive that keeps a volume already
// keeps that one. Drive error.
int LocalDriveKeepVolume(tFmDrive *drive);
// With fixed set, a drive that keeps its volume makes no folder directly in its root: those are
// made by initialising the volume.
void LocalDriveFixTop(tFmDrive *drive, int fixed);
// 1 once a call found the drive's root on another volume than the one kept.
int LocalDriveVolumeGone(const tFmDrive *drive);
// Forgets what LocalDriveKeepVolume remembered, before the drive's root text goes.
void LocalDriveForgetVolume(const tFmDrive *drive);

// Copies text into buffer: at most size - 1 characters and a NUL. format is not used.
void CopyText(char *buffer, size_t size, const char *format, const char *text);
