// A drive's attachment to the store: from FmAttachDrive, which gives the drive its open-file table
// and its kind folders, to FmDetachDrive, which closes every file still open and lets go of what
// the store kept of the drive; and the close of one slot of the open-file table, through which
// every file of the store is closed (its temporary published or removed as its writing went). It
// does not bind a back-end (LocalDriveBind) nor sweep temporaries (FmRemoveTempFiles).
#pragma once

#include "store/drive.h"

// Allocates the open-file table (kept when the drive is already attached) and creates the kind
// folders (result ignored); 1, or 0 for a null drive or no memory.
int FmAttachDrive(tFmDrive *drive);

// Closes every open file, frees the open-file table and clears the word.
void FmDetachDrive(tFmDrive *drive);

// Closes one open slot and leaves it free: the drive's close, then for a file written under a
// temporary name the rename over the real one when nothing failed (else the temporary is removed),
// and for a file this open created whose write failed, its removal. FM_OK, the first write
// failure, or the mapped failure of the close or rename. The caller holds the drive lock.
int FmCloseSlot(tFmDrive *drive, tFmOpenFile *slot);
