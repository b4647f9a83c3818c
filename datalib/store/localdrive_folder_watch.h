// The names of folders as the local-disk back-end sees them, kept current by the kernel's change
// notices (inotify) instead of listing a folder again for every name that is not there yet.
//
// A folder is listed once when it is first asked about, and watched from then on: every entry
// created, removed or moved in it, by this program or any other, reaches the list before the next
// answer. Each watched folder also has a stamp that changes with every such change, so that the
// store can tell whether what it learnt of a folder still holds. Where the folder cannot be watched
// (no inotify, too many folders, a folder that is not one) the functions answer false and the
// caller does without. Safe to use from several threads.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

// A folder's device and inode number, as a caller that has just looked at it knows them: the watch
// then takes its record of that path for this folder without looking at the disk again.
//
// A folder is watched and listed only through a descriptor of it that the caller reached without
// following a link (folderFd, O_PATH is enough): the watch then follows the folder the descriptor
// names, never what stands at its path, and a record whose folder is no longer the one at that path
// (another identity) is dropped, never answered from.
struct tFolderIdentity
{
    uint64_t device;
    uint64_t node;
};

// Applies every change notice queued so far. The functions below do it first themselves unless the
// caller says it just did (caughtUp).
void FolderWatchCatchUp();

// The entry of folder (an absolute path) equal to name in any letter case, the first by name order
// when several are; empty in *match when there is none; *spellings (may be null) gets how many there
// are. False when the folder cannot be watched, and without folderFd when it is not watched and
// listed yet as the folder of identity.
bool FolderWatchMatch(const QString &folder, const QString &name, QString *match, bool caughtUp = false,
                      const tFolderIdentity *identity = nullptr, int folderFd = -1, int *spellings = nullptr);

// FolderWatchMatch from what the watch already holds of the folder: false, without listing it or
// looking at the disk, when it is not listed yet or is another folder than identity.
bool FolderWatchHeldMatch(const QString &folder, const QString &name, QString *match,
                          const tFolderIdentity &identity);

// A number that changes whenever an entry of folder (an absolute path) comes, goes or moves, but for
// the store's temporaries (FmIsTempName), and when the folder is watched anew. False when the
// folder cannot be watched, and without folderFd when it is not watched yet as the folder of
// identity.
bool FolderWatchStamp(const QString &folder, uint64_t *stamp, bool caughtUp = false,
                      const tFolderIdentity *identity = nullptr, int folderFd = -1);

// Whether each of folders (absolute paths, watched before) still has the stamp beside it, by the
// notices queued so far and without looking at the disk: a folder moved or replaced shows up in its
// parent's stamp, not in its own. False when one is no longer watched.
bool FolderWatchStampsHold(const QStringList &folders, const QVector<uint64_t> &stamps,
                           bool caughtUp = false);

// The stamp of a folder watched before, by the notices applied so far: no look at the queue or the
// disk, for a caller that has just checked the folder's parents with FolderWatchStampsHold. False
// when it is not watched.
bool FolderWatchStampSeen(const QString &folder, uint64_t *stamp);
