// The publication of a file written anew, from its making to its sweep. No file name ever shows a
// half-written file: a "w" or "w+" open of an existing file, the creation of a new file,
// FmWriteWholeFile and the copies write under a temporary name in the same folder (FmOpenTempFor)
// and rename it to the target through the drive's rename slot once every write, the flush to the
// medium and the close succeeded (the folder is flushed after the rename: FmPublishTemp); on a
// failure the temporary goes and an old file stays whole. A copy that makes a new file does the same
// without any temporary name where the drive keeps files without one (openUnnamed): the file takes
// its name (linkNew) where the rename would give it. Where the drive can only rename over a name
// (FAT), a new file's temporary, written beside the kind folder, is renamed into it to a name looked
// up free just before, under the kind folder's hold (FmRenameNewTempHeld). A temporary is created
// exclusively and belongs to its writer alone, so two programs (or two windows) saving into one
// folder never write into each other's. Where the temporary cannot go (a volume pulled), the
// listings pass over it and FmRemoveTempFiles clears it later. A drive without a rename slot is
// written in place, and a file created there is removed when its writing fails. A new file's name is
// chosen and taken (its reservation, or the copy's publication) under the drive's hold of the kind
// folder (FmHoldNewNames), so that two programs never give two files one name or one id, nor a kind
// more files than its maximum; a copy whose name a program that does not hold the folder takes
// meanwhile in another letter case takes the next free one.
//
// This module names files and sweeps what was left; it does not write their bytes (fileops.h,
// copies.h) nor choose a free name (FmNewFileName, kinds.h). Results are drive errors unless a
// function says otherwise.
#pragma once

#include "store/drive.h"

#include <cstdint>

// --- Temporaries -----------------------------------------------------------------------------
// A new FM_PATH_SIZE path (freed with free()) for a temporary file beside path: an 8.3 name with
// the extension TMP, which no kind lists, and five letters and digits that change from call to call
// and from program to program; null when it does not fit or memory runs out.
char *FmTempPathFor(const char *path);

// Whether a file name (last component) is one of FmTempPathFor's.
bool FmIsTempName(const char *name);

// Creates a temporary beside path with the drive's exclusive open (mode "w", "w+", "a" or "a+"
// with 'x' added), another name each time one is taken; the handle, with *tempPath (freed with
// free()) its path, or null with the drive's error word telling why.
void *FmOpenTempFor(tFmDrive *drive, const char *path, const char *mode, char **tempPath);

// 1 when the system lets this program write the existing file at path: an open for writing in
// place, which changes nothing, succeeds. A replace through a temporary asks this first.
int FmMayWrite(tFmDrive *drive, const char *path);

// --- Reservations of new names ---------------------------------------------------------------
// What a reservation holds: a line no document holds, by which the sweep tells a reservation that its
// writer left behind (a crash, a removal that failed) from any file a user made, an empty one too.
extern const char FmReservationMark[];
constexpr uint32_t FM_RESERVATION_MARK_SIZE = 32;

// Makes a file holding FmReservationMark at path where no file has its name (an exclusive create),
// so that the name is this program's until a temporary is renamed over it; identity gets the
// drive's two words for it (both 0 on a drive without them). Drive error: FM_DRV_EXISTS when the
// name is taken.
int FmReserveName(tFmDrive *drive, const char *path, uint64_t identity[2]);

// 1 when path still leads to the file of identity (always on a drive that cannot tell files apart).
int FmStillReserved(tFmDrive *drive, const char *path, const uint64_t identity[2]);

// Gives up a reservation whose file was not written: it goes while path still leads to it, and
// else only this program's hold on it does, so that the sweep of a later attach can take it.
void FmGiveUpReservation(tFmDrive *drive, const char *path, const uint64_t identity[2]);

// --- Holds of new names ----------------------------------------------------------------------
// Holds the kind folder (made when missing) from the choice of a new file's name to its
// publication: no other program of ours chooses or publishes a name there meanwhile, and the name
// is chosen from everything they published before. *hold (null on a drive without the hold) goes
// to FmReleaseNewNames. Drive error.
int FmHoldNewNames(tFmDrive *drive, uint32_t kind, void **hold);
void FmReleaseNewNames(tFmDrive *drive, void *hold);

// --- Publication -----------------------------------------------------------------------------
// Gives a written and closed temporary its name: the rename over path, then the folder's entries put
// on the medium where the drive can; drive error (FM_DRV_WRITE_FAILED for a drive without rename).
int FmPublishTemp(tFmDrive *drive, const char *tempPath, const char *path);

// As FmPublishTemp for a file that must not replace another: FM_DRV_EXISTS when path is taken,
// and the temporary then stays. Where the drive cannot rename without replacing, the name is
// reserved first and only the reservation replaced.
int FmPublishNewTemp(tFmDrive *drive, const char *tempPath, const char *path);

// FmPublishTemp and FmPublishNewTemp without the folder's flush, for many files published into
// few folders: the caller flushes each folder once after its renames.
int FmRenameTemp(tFmDrive *drive, const char *tempPath, const char *path);
int FmRenameNewTemp(tFmDrive *drive, const char *tempPath, const char *path);
// FmRenameNewTemp for a caller that holds the kind folder of path (FmHoldNewNames): where the drive
// cannot rename without replacing, the name is looked up just before a rename over it instead of
// being reserved, as no program of ours takes a name there meanwhile. One name operation, and
// nothing under the name before the file is whole. What the file system leaves open is a file
// that a program which takes no hold makes under that very name between the look and the rename.
int FmRenameNewTempHeld(tFmDrive *drive, const char *tempPath, const char *path);

// --- Sweep -----------------------------------------------------------------------------------
// Removes the temporaries and the reservations of new names (FmReserveName, told by the mark they
// hold) that writes cut short (a volume pulled, a crash) left in the kind folders and in the store's
// top folder (where new copies are written), unless a file of the drive is open; one that a writer
// still holds (another window on the same folder, another program) stays, and so does every other
// file. Answers how many went. Meant for the attach of a drive.
int FmRemoveTempFiles(tFmDrive *drive);
