// File operations of the file store: opening files by id (or creating the next numbered file of a
// kind) in the drive's 8-slot open-file table, binary reads and writes, text lines with the file's
// own separator, whole-file reads and writes, deletion, attributes, name, path, size and time
// queries, the room check for a write, erasing and formatting a store, and the path operations
// under them (read-only bits, the removal of a file or a folder tree). Everything goes through the
// drive. The copies between drives are in copies.h.
//
// What these write reaches its name only whole: a "w" or "w+" open of an existing file, the
// creation of a new file and FmWriteWholeFile write under a temporary name that the close renames
// over the target once every write succeeded (publication.h). A file that the drive reports
// read-only is never unprotected by the store: it opens for reading only, and deleting, removing or
// writing over it fails. The local drive reports no file read-only: there a file that the system
// keeps from this program's writes is not written over (FmMayWrite), and deleting it is up to its
// folder's permissions.
//
// Results are store results (FM_OK is 1) unless a function says it answers a drive error.
#pragma once

#include "store/drive.h"
#include "store/filestore.h"

#include <cstdint>

// Positions and sizes of FmBlockIo and FmWriteBytes.
constexpr uint32_t FM_POS_CURRENT = 0xFFFFFFFFu; // keep the current position
constexpr uint32_t FM_POS_END = 0xFFFFFFFEu;     // the end of the file
constexpr uint32_t FM_SIZE_REST = 0xFFFFFFFFu;   // the rest of the file from the position

// A source file as a copy read it: the back-end's identity of the file (where the drive gives one),
// its size and its modification time, taken before its bytes were read.
struct tFmFileStamp
{
    uint64_t device;
    uint64_t node;
    int64_t size;
    uint16_t time;
    uint16_t date;
    uint8_t identified; // device and node are known
    uint8_t known;      // the copy read the file
};

// --- Open files ------------------------------------------------------------------------------
// Opens the file of *id, or with *id 0 creates the next numbered file of the kind and writes its id
// back. flags: mode index in bits 0-3, FM_OPEN_TEXT, separator choice (FM_SEP_*). FM_OK;
// FM_ERR_BAD_ID (bad id, or "r" of id 0), FM_ERR_KIND, FM_ERR_ARGUMENT (bad flags, null pointers,
// a drive that is not attached, no memory, a write-protected file opened for writing),
// FM_ERR_ALREADY_OPEN, FM_ERR_TABLE_FULL, FM_ERR_NOT_FOUND, or the mapped drive failure. A failed
// create writes 0xFFFFFFFF back.
int FmOpenFile(tFmDrive *drive, uint32_t *id, uint32_t kind, uint32_t flags);

// Closes the file: FM_OK only when everything written since the open reached the file (see the
// module note); FM_ERR_NOT_OPEN, FM_ERR_BAD_ID, FM_ERR_ARGUMENT, or the write or close failure.
int FmCloseFile(tFmDrive *drive, uint32_t id);

// Closes every open file of the drive; FM_OK, or the first close failure.
int FmCloseAll(tFmDrive *drive);

// Reads size bytes at position into buffer; size FM_SIZE_REST reads to the end, 0 only positions.
// The lower 31 bits of an absolute position are the offset, bit 31 adds 2^31. FM_OK; FM_EOF when
// the end came first; FM_ERR_NOT_OPEN; FM_ERR_ARGUMENT for a null buffer or a size of 2^31 or more.
int FmBlockIo(tFmDrive *drive, uint32_t id, uint32_t position, uint32_t size, void *buffer);

// Writes size bytes at position (as for FmBlockIo). A failure is kept for FmCloseFile too.
int FmWriteBytes(tFmDrive *drive, uint32_t id, uint32_t position, uint32_t size, const void *buffer);

// Opens the file for reading, reads at most capacity bytes into buffer and closes it; *length (may
// be null) gets the number of bytes read. FM_OK when the whole file fitted; FM_ERR_ARGUMENT when it
// holds more than capacity (the buffer then full, nothing written past it); else the read's or the
// open's failure.
int FmReadWholeFile(tFmDrive *drive, uint32_t id, void *buffer, uint32_t capacity, uint32_t *length);

// The reading of FmReadWholeFile from where the open file stands, the file left open: for a reader
// that sizes its buffer from the open file (FmOpenFileSize). FM_ERR_NOT_OPEN when it is not open.
int FmReadOpenFile(tFmDrive *drive, uint32_t id, void *buffer, uint32_t capacity, uint32_t *length);

// Opens (or with *id 0 creates) the file with mode "w", writes size bytes and closes it; the old
// content stays unless all of it was written.
int FmWriteWholeFile(tFmDrive *drive, uint32_t *id, uint32_t kind, uint32_t size, const void *buffer);

// Reads the next text line into buffer (size bytes), its separator given as '\n'; a line longer
// than size - 1 comes in pieces, the last one ending in '\n'. FM_OK; FM_EOF with nothing read;
// FM_ERR_ARGUMENT for a binary file, a null buffer or a size of 0; FM_ERR_NOT_OPEN.
int FmReadLine(tFmDrive *drive, uint32_t id, char *buffer, uint32_t size);

// Bytes a text line is taken from: left bytes of data from position, and refill, which on an empty
// feed answers FM_OK with bytes again, FM_EOF at the end or a store failure.
struct tFmLineFeed
{
    const char *data;
    uint32_t position;
    uint32_t left;
    int (*refill)(void *context, tFmLineFeed *feed);
    void *context;
};

// The next line of the feed into buffer as FmReadLine gives it, for a file whose separator is
// separator (one or two characters). FmReadLine takes its lines here, and so can a reader of bytes
// already in memory.
int FmTakeLine(tFmLineFeed *feed, const char *separator, char *buffer, uint32_t size);

// The text mode an existing file opened with the automatic separator gets, from its first bytes
// (at most 255 of them are looked at): CR LF where they hold one, else LF, else CR, else the
// drive's own choice.
const tFmTextMode *FmTextModeOfSample(const tFmDrive *drive, const char *sample, uint32_t length);

// Writes the text with each '\n' written as the file's separator. FM_OK; FM_ERR_ARGUMENT for a
// binary file or a null text; FM_ERR_NOT_OPEN; or the write failure.
int FmWriteText(tFmDrive *drive, uint32_t id, const char *text);

// The separator option (FM_SEP_CRLF, FM_SEP_LF, FM_SEP_CR) of a file open in text mode, else
// FM_TEXT_FLAGS_NONE.
uint32_t FmTextFlags(tFmDrive *drive, uint32_t id);

// The drive handle of the open file, or null.
void *FmFileHandle(tFmDrive *drive, uint32_t id);

// The size of the open file in bytes, asked once of its handle (or, on a drive that cannot say it
// of a handle, of its path); -1 when it is not open or the drive cannot say.
int64_t FmOpenFileSize(tFmDrive *drive, uint32_t id);

// --- Files by id -----------------------------------------------------------------------------
// Removes a closed file. FM_OK; FM_ERR_FILE_OPEN; FM_ERR_NOT_FOUND; FM_ERR_BAD_ID; FM_ERR_ARGUMENT
// (also for a write-protected file).
int FmDeleteFile(tFmDrive *drive, uint32_t id);

// FmDeleteFile of the file only while it is the one a copy read: the same identity (where the drive
// gives one), size and time at the removal, so that a move never removes what another program
// wrote there since. FM_ERR_NOT_FOUND when it is another file or changed (it stays).
int FmDeleteFileIfRead(tFmDrive *drive, uint32_t id, const tFmFileStamp *read);

// Size from the file's directory entry; 0 for a null drive, a bad id or a file not found.
uint32_t FmFileSize(tFmDrive *drive, uint32_t id);

// The size of the file itself: its path from the id lookup (which walks the kind folder only where
// its last walk no longer holds), then one question to the drive about that file. For readers that
// size a buffer per file of a listing, where FmFileSize would walk the folder for each. 0 for a
// null drive, a bad id, a file not found or one the drive cannot size.
uint32_t FmFileSizeDirect(tFmDrive *drive, uint32_t id);

// Modification time as seconds since 1970 UTC; -1 on any failure.
int32_t FmFileTime(tFmDrive *drive, uint32_t id);

// The file's name (last component) or whole relative path, cut to size - 1 characters; the buffer
// is left empty on failure. FM_OK, FM_ERR_ARGUMENT, or the lookup's result.
int FmFileName(tFmDrive *drive, uint32_t id, char *buffer, uint32_t size);
int FmFilePath(tFmDrive *drive, uint32_t id, char *buffer, uint32_t size);

// 1 when the file is there but its drive refuses to open it for reading for want of permission
// (FM_DRV_ACCESS_DENIED), else 0; opens the file for reading and closes it again, takes no lock.
int FmFileReadDenied(tFmDrive *drive, uint32_t id);

// Sets (flag 1) or clears (flag 0) the read-only attribute of a closed file: the explicit user
// action. FM_ERR_ARGUMENT for another flag, FM_ERR_FILE_OPEN for an open file.
int FmSetFileReadOnly(tFmDrive *drive, uint32_t id, int flag);

// *flags = 1 when the closed file is read-only, else 0. FM_ERR_FILE_OPEN; FM_ERR_ARGUMENT.
int FmFileAttributes(tFmDrive *drive, uint32_t id, uint32_t *flags);

// 1 when size bytes fit: below the drive's free space (4 GiB or more counts as 0xFFFFFFFF), plus the
// size of the file of id where writing frees it first (a drive without rename; with one the old
// file stays until the new one is whole). 0 for a null drive, a bad id, or id 0 with a kind above 10.
int FmHasRoom(tFmDrive *drive, uint32_t id, uint32_t kind, uint32_t size);

// --- Whole store -----------------------------------------------------------------------------
// Removes ./QX410MEM with everything below it. FM_OK when it is gone (or was never there);
// FM_ERR_FILE_OPEN while a file is open; else a failure (a protected or unlisted entry left
// something behind). FM_ERR_ARGUMENT for a null drive.
int FmEraseStore(tFmDrive *drive);

// The drive's format, then the kind folders. FM_OK; FM_ERR_FILE_OPEN; else FM_ERR_ARGUMENT.
int FmFormatDrive(tFmDrive *drive);

// --- Paths (drive errors) --------------------------------------------------------------------
// Sets or clears the read-only bit from bit 0 of flag; store result (FM_OK or the mapped failure).
int FmSetReadOnly(tFmDrive *drive, const char *path, int flag);

// Clears a set read-only attribute; drive error.
int FmClearReadOnly(tFmDrive *drive, const char *path);

// Removes one file; FM_DRV_WRITE_FAILED for a write-protected one. Drive error.
int FmRemovePath(tFmDrive *drive, const char *path);

// Removes a folder with everything below it, also on a drive whose search lists files only.
// Drive error: 0 when the folder is gone; FM_DRV_BAD_PATH when the path is not a folder; else the
// failure that kept something there (FM_DRV_NOT_EMPTY when nothing else is known).
int FmRemoveTree(tFmDrive *drive, const char *path);
