// File operations of the file store: opening files by id (or creating the next numbered file of a
// kind) in the drive's 8-slot open-file table, binary reads and writes, text lines with the file's
// own separator, whole-file reads and writes, deletion, attributes, name, path, size and time
// queries, the room check for a write, erasing and formatting a store, and the path operations
// under them (open with folders made, tree removal, copying one path's bytes to another). The
// copies between drives are in this header too (fmcopy.cpp). Everything goes through the drive.
//
// No file name ever shows a half-written file: a "w" or "w+" open of an existing file, the creation
// of a new file, FmWriteWholeFile and the copies write under a temporary name in the same folder and
// rename it to the target through the drive's rename slot once every write, the flush to the medium
// and the close succeeded (the folder is flushed after the rename); on a failure the temporary goes
// and an old file stays whole. A copy that makes a new file does the same without any temporary
// name where the drive keeps files without one (openUnnamed): the file takes its name (linkNew)
// where the rename would give it. Where the drive can only rename over a name (FAT), a new file's
// temporary, written beside the kind folder, is renamed into it to a name looked up free just
// before, under the kind folder's hold (FmRenameNewTempHeld). A temporary is created exclusively and belongs
// to its writer alone, so two programs (or two windows) saving into one folder never write into each other's.
// Where the temporary cannot go (a volume pulled), the listings pass over it and FmRemoveTempFiles
// clears it later. A drive without a rename slot is written in place, and a file created there is removed
// when its writing fails. A new file's name is chosen and taken (its reservation, or the copy's
// publication) under the drive's hold of the kind folder, so that two programs never give two files
// one name or one id, nor a kind more files than its maximum; a copy whose name a program that
// does not hold the folder takes meanwhile in another letter case takes the next free one. A file
// that the drive reports read-only is never unprotected by the store: it opens for reading only,
// and deleting, removing or writing over it fails. The local drive reports no file read-only:
// there a file that the system keeps from this program's writes is not written over
// (FmMayWrite), and deleting it is up to its folder's permissions.
//
// Results are store results (FM_OK is 1) unless a function says it answers a drive error.
#pragma once

#include "store/filestore.h"

#include <cstdint>

// Positions and sizes of FmBlockIo and FmWriteBytes.
constexpr uint32_t FM_POS_CURRENT = 0xFFFFFFFFu; // keep the current position
constexpr uint32_t FM_POS_END = 0xFFFFFFFEu;     // the end of the file
constexpr uint32_t FM_SIZE_REST = 0xFFFFFFFFu;   // the rest of the file from the position

// Bytes moved by one step of a copy: one read and one write where the two drives cannot copy in
// the system or the file fits one such step, else one call of the drive's in-system copy (larger:
// each call costs the system a set-up, and a progress report of 64 MiB steps still moves).
constexpr uint32_t FM_COPY_BLOCK_SIZE = 1024u * 1024u;
constexpr uint32_t FM_COPY_SYSTEM_BLOCK_SIZE = 64u * 1024u * 1024u;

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

// The file of id as it stands now, as a copy takes it before it reads the file (its size too), and
// its attribute byte (attr may be null): taken before the file is read whole, for a copy of those
// bytes (tFmCopyItem::sourceBytes). known 0 where the drive gives no time. FM_OK; FM_ERR_BAD_ID,
// FM_ERR_ARGUMENT, FM_ERR_NOT_FOUND, or the drive's failure.
int FmFileStampOf(tFmDrive *drive, uint32_t id, tFmFileStamp *stamp, uint8_t *attr);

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
// The drive's open, after making the parent folders for any mode other than "r" and "r+".
void *FmOpenPath(tFmDrive *drive, const char *path, const char *mode);

// Sets or clears the read-only bit from bit 0 of flag; store result (FM_OK or the mapped failure).
int FmSetReadOnly(tFmDrive *drive, const char *path, int flag);

// Clears a set read-only attribute; drive error.
int FmClearReadOnly(tFmDrive *drive, const char *path);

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

// Removes the temporaries and the reservations of new names (FmReserveName, told by the mark they
// hold) that writes cut short (a volume pulled, a crash) left in the kind folders and in the store's
// top folder (where new copies are written), unless a file of
// the drive is open; one that a writer still holds (another window on the same folder, another
// program) stays, and so does every other file. Answers how many went. Meant for the attach of a
// drive.
int FmRemoveTempFiles(tFmDrive *drive);

// Removes one file; FM_DRV_WRITE_FAILED for a write-protected one. Drive error.
int FmRemovePath(tFmDrive *drive, const char *path);

// Removes a folder with everything below it, also on a drive whose search lists files only.
// Drive error: 0 when the folder is gone; FM_DRV_BAD_PATH when the path is not a folder; else the
// failure that kept something there (FM_DRV_NOT_EMPTY when nothing else is known).
int FmRemoveTree(tFmDrive *drive, const char *path);

// Progress of a copy: bytes done and total.
typedef void (*tFmProgress)(uint64_t done, uint64_t total, void *context);

// Copies the bytes of the source path to the destination path (an existing destination is
// replaced only once the copy is whole) and then the modification time. Drive error: 0 done;
// FM_DRV_EXISTS when both name one file (also through two drives on one folder); else the failure,
// never 0, with a destination that the copy created removed.
int FmCopyContents(tFmDrive *destination, const char *destinationPath, tFmDrive *source,
                   const char *sourcePath, tFmProgress progress, void *context);

// --- Copies by id ----------------------------------------------------------------------------
// The sizes of FmCopyFiles's batches are its policy's (copy_batch_policy.h).

// One file of FmCopyFiles: the source's id, and the destination's file it replaces (0: the copy is
// a new file of the source's kind, as with FmCopyFile; else as with FmCopyOver). newId gets the
// new file's id (0xFFFFFFFF otherwise); result FM_OK, the failure as FmCopyFile or FmCopyOver
// answer it, or 0 when the copy did not reach the file or a stop dropped it. read: the source as
// the copy read it, for a move's removal (FmDeleteFileIfRead).
struct tFmCopyItem
{
    uint32_t sourceId;
    uint32_t overId;
    uint32_t newId;
    int result;
    tFmFileStamp read{};
    // The source's bytes as read whole a moment before (sourceLength of them), its attribute byte
    // and the source as it stood when they were read (FmFileStampOf): the copy writes these bytes,
    // reads no source and answers sourceRead as read. Null: the copy reads the source. They stay
    // the caller's until FmCopyFiles returns.
    const void *sourceBytes = nullptr;
    uint32_t sourceLength = 0;
    uint8_t sourceAttr = 0;
    tFmFileStamp sourceRead{};
};

// What FmCopyFiles tells and asks its caller; every slot may be null. FmCopyFiles calls them all on
// the thread that called it (a batch's flush runs on a thread of its own, which calls none).
//
// The items go in batches of consecutive items, in their order. Each batch is written (goOn,
// starting and written for each of its files) and then flushed while the next batch is written.
// Once its flush is over (found so before a file of the next batch is written, waited for once the
// next batch is written or as the copy ends), the batch published before it settles, and then the
// batch is published: mayPublish is asked, where at least one of its files is on the medium, and
// only after a 1 do its files take their names. It settles in turn once the next batch's flush is
// over, or as the copy ends. So a batch's settled comes after every written of its files and its
// own mayPublish, and before the next batch's mayPublish; between the two, mayPublish is asked
// again only after a stop. A stop (goOn, or mayPublish at a publication, answering 0) ends the
// copy: no file is written after it, and every batch begun settles before FmCopyFiles returns.
struct tFmCopyFeedback
{
    // Asked as each file is checked, before each file and each block of a file is written, and once
    // more as a batch is written; 0 stops the copies there, and what the stopped file wrote goes.
    int (*goOn)(void *context);
    // Asked at each batch's publication and, after most stops, once more before the batch under
    // way (being prepared and written) is flushed:
    //  - At a publication, 0 stops the copies: the batch's files go, their results 0 (a file whose
    //    own flush failed keeps its failure), and the batch under way writes no more files.
    //  - After a stop, 0 drops every batch not yet published, unflushed, their results 0; 1 lets the
    //    files written before the stop be flushed and published, each batch asked again at its
    //    publication. A 0 at the publication that comes once the batch under way is written drops
    //    that batch at once, without this ask.
    int (*mayPublish)(void *context);
    // items[index]'s copy begins: told once its checks passed, before its bytes are written, the
    // files in their order (a file tried again in the next batch for want of a descriptor is told
    // again). A file whose checks failed is not told of.
    void (*starting)(int index, void *context);
    // The bytes written so far of items[index] (done of total), told from 0 on as its blocks go, the
    // files in their order.
    void (*written)(int index, uint64_t done, uint64_t total, void *context);
    // items[first] to items[last - 1] have their final results, as FmCopyFiles answers them: FM_OK
    // for a copy under its name and on the medium with its folder, else the failure, or 0. Once for
    // each batch that holds items, in order: the ranges follow each other from 0, and only items
    // that a stop kept the copy from reaching are in none.
    void (*settled)(int first, int last, void *context);
    void *context;
};

// Copies many files to the destination drive in batches: each batch's files are written to their
// temporaries (a new file without a name, where the drive can), put on the medium together (the
// drive's flush of many files, on a thread of its own while the next batch is written), then take
// their names with the publication of FmCopyFile or FmCopyOver, a new file's name chosen only
// then, and each folder is flushed once after its renames (or the next batch's flush of the whole
// volume puts the names on the medium). A file's result is FM_OK only once all of that is done. A
// batch whose flush fails is flushed file by file, and only the files whose own flush fails fail; a
// file that finds no descriptor while other files of the copy are open is tried again once they are
// closed. A stop drops the batches not yet published without flushing them (see tFmCopyFeedback).
// Answers how many were copied.
int FmCopyFiles(tFmDrive *source, tFmDrive *destination, tFmCopyItem *items, int count,
                const tFmCopyFeedback *feedback);

// Copies a closed file to the destination drive as a new file of its kind: its own name when free
// there, else the first free number. *newId (may be null) gets the id from the destination path, or
// 0xFFFFFFFF on failure. FM_OK; FM_ERR_FILE_OPEN; FM_ERR_NOT_FOUND (no such file, kind full);
// FM_ERR_BAD_ID; FM_ERR_ARGUMENT; or the copy's mapped failure, never FM_OK.
int FmCopyFile(tFmDrive *source, uint32_t sourceId, tFmDrive *destination, uint32_t *newId);

// Copies a closed file over another existing closed one, which takes the source's read-only bit.
// FM_ERR_BAD_ID also when both are one file (same id on one drive, or one file reached through two
// drives); FM_ERR_ARGUMENT for a write-protected destination. A failed copy leaves the destination
// as it was.
int FmCopyOver(tFmDrive *destination, uint32_t destinationId, tFmDrive *source, uint32_t sourceId);
