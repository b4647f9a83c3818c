// The file store's core: the results its functions answer and the errors of drive slots, and the
// map between them. The store never touches a disk: every operation goes through a drive, a table
// of functions that a back-end fills (on the PC the local-disk back-end in localdrive.h). The store
// is in modules, each with its header:
//   drive.h        the drive record: its function slots, data words and open-file table; locks,
//                  operation brackets, space queries
//   kinds.h        the analyser's storage layout on a drive: the folder of each file kind under
//                  ./QX410MEM, file ids made from paths, folder walks, and the listing and lookup of
//                  files by kind and id with its cache
//   publication.h  the publication of a file written anew: its temporary from its making to its
//                  sweep, the reservation of a new name and the hold of a kind folder's names
//   attach.h       a drive's attachment to the store, and the close of an open-file slot
//   fileops.h      the file operations (open, read, write, delete, attributes, erase)
//   copies.h       the copies between drives (their batches: copy_batch_policy.h)
//
// This header is only the vocabulary they share; it includes none of them.
//
// Store functions answer FM_OK (1) for success; drive slots, and the store's steps built on them,
// answer drive errors (FM_DRV_*, 0 is success). The two meet only through FmMapError and
// FmDriveErrorOf; a system error becomes a drive error in the drive.
#pragma once

// Store results.
constexpr int FM_OK = 1;
constexpr int FM_ERR_ARGUMENT = 2;      // bad argument, no memory, or a drive failure mapped to 2
constexpr int FM_ERR_KIND = 3;          // file kind above 10 when creating a file
constexpr int FM_ERR_NOT_FOUND = 4;     // no such file, no free name, or the kind is full
constexpr int FM_ERR_DRIVE = 5;         // drive error 7
constexpr int FM_ERR_BAD_ID = 7;        // id 0, 0xFFFFFFFF or of a kind above 10; copy onto itself
constexpr int FM_ERR_VOLUME = 8;        // drive errors 1, 4, 16
constexpr int FM_ERR_NOT_OPEN = 9;      // the file is not open
constexpr int FM_ERR_TABLE_FULL = 10;   // every open-file slot is in use
constexpr int FM_ERR_ALREADY_OPEN = 11; // the file is already open
constexpr int FM_ERR_UNSUPPORTED = 12;  // drive error 2
constexpr int FM_ERR_FILE_OPEN = 13;    // a file concerned is open
constexpr int FM_ERR_DRIVE_35 = 14;     // drive error 35
constexpr int FM_ERR_DRIVE_37 = 15;     // drive error 37
constexpr int FM_EOF = 16;              // end of file

// Drive errors given by the PC back-end or by the store itself; a back-end may use others.
constexpr int FM_DRV_OK = 0;
constexpr int FM_DRV_BAD_VOLUME = 1;
constexpr int FM_DRV_UNSUPPORTED = 2;
constexpr int FM_DRV_BAD_PATH = 3;  // bad path for the folder maker; not a folder
constexpr int FM_DRV_NOT_FOUND = 5; // no such file or folder; no (further) entry
constexpr int FM_DRV_EXISTS = 6;    // folder already there; copy of a file onto itself
constexpr int FM_DRV_OPEN_FAILED = 8;
constexpr int FM_DRV_EOF = 9;
constexpr int FM_DRV_NOT_EMPTY = 12; // 14 means the same
constexpr int FM_DRV_NOT_EMPTY_2 = 14;
constexpr int FM_DRV_IN_USE = 13; // a writer still holds the file
constexpr int FM_DRV_READ_FAILED = 19;
constexpr int FM_DRV_WRITE_FAILED = 20; // write, create, remove, set-time, folder or rename failure
constexpr int FM_DRV_ACCESS_DENIED = 21; // open refused for want of permission (mapped as 8 is)
constexpr int FM_DRV_NO_MEMORY = 28;
constexpr int FM_DRV_SEEK_FAILED = 34;

// Store result of a drive error; numbers outside 0-37 give FM_ERR_ARGUMENT.
int FmMapError(int driveError);

// The drive error of a store result, for a step that answers drive errors and calls a function of
// the store: FM_DRV_OK for FM_OK, FM_DRV_NOT_FOUND for FM_ERR_NOT_FOUND (no such file, no free name,
// the kind full), and FM_DRV_WRITE_FAILED for every other failure, which no drive error names on
// its own (FmMapError gives it back as FM_ERR_ARGUMENT).
int FmDriveErrorOf(int storeResult);
