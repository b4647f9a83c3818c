// The file store's drive interface and the analyser's storage layout. The store never touches a disk:
// every operation goes through a tFmDrive, a table of drive functions that a back-end fills (on the
// PC the local-disk back-end in localdrive.h). On top of the drive this module defines the folder of
// each file kind under ./QX410MEM, names files by 32-bit ids made from their paths, walks folders,
// lists and finds files by kind and id, attaches and detaches drives and answers space queries. The
// file operations themselves (open, read, write, copy, delete) are built on it elsewhere.
//
// Store functions answer FM_OK (1) for success; drive slots answer drive errors (FM_DRV_*, 0 is
// success), which FmMapError turns into store results.
#pragma once

#include "base/crc32.h"
#include "store/fmpath.h"
#include "base/hostcallbacks.h"

#include <cstdint>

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

// FmWalkFolder answers this when its callback stopped it.
constexpr int FM_WALK_STOPPED = 9;

// Attribute bits of getAttr, tFmDirEntry and tFmStat.
constexpr uint8_t FM_ATTR_READONLY = 0x01;
constexpr uint8_t FM_ATTR_VOLUME = 0x08;
constexpr uint8_t FM_ATTR_FOLDER = 0x10;

// Open flags: bits 0-3 the mode index into FmOpenModes, bit 4 text mode, bits 5-8 the separator
// choice of a text open; no higher bit may be set.
constexpr uint32_t FM_OPEN_MODE_MASK = 0x0F;
constexpr uint32_t FM_OPEN_TEXT = 0x10;
constexpr uint32_t FM_SEP_MASK = 0x1E0;
constexpr uint32_t FM_SEP_CRLF = 0x00;
constexpr uint32_t FM_SEP_LF = 0x20;
constexpr uint32_t FM_SEP_CR = 0x40;
constexpr uint32_t FM_SEP_AUTO = 0x1E0;
constexpr uint32_t FM_TEXT_FLAGS_NONE = 480; // what a document keeps before it was ever read

constexpr int FM_MODE_COUNT = 6;
extern const char *const FmOpenModes[FM_MODE_COUNT]; // "r", "r+", "w", "w+", "a", "a+"

// File kinds and their folders below ./QX410MEM.
constexpr uint32_t FM_KIND_TVPLAN = 0;
constexpr uint32_t FM_KIND_SATLNB = 1;
constexpr uint32_t FM_KIND_SAT = 2;
constexpr uint32_t FM_KIND_CALIBR = 3;
constexpr uint32_t FM_KIND_TVLIM = 4;
constexpr uint32_t FM_KIND_TS = 5;
constexpr uint32_t FM_KIND_TVLOG = 6;
constexpr uint32_t FM_KIND_SNAPSHOT = 7;
constexpr uint32_t FM_KIND_RFSTAT = 8;
constexpr uint32_t FM_KIND_IPSTAT = 9;
constexpr uint32_t FM_KIND_MPEGAN = 10;
constexpr uint32_t FM_KIND_COUNT = 11;

extern const char FM_STORE_FOLDER[]; // "./QX410MEM"

struct tFmKind
{
    const char *folder;
    const char *extension;
    const char *pattern; // printf pattern of a numbered file name without extension
    int maximum;         // most files of the kind, and the highest number
};

extern const tFmKind FmKindTable[FM_KIND_COUNT];

// Line separators of text files.
struct tFmTextMode
{
    uint32_t option; // FM_SEP_CRLF, FM_SEP_LF or FM_SEP_CR
    const char *separator;
};

extern const tFmTextMode FmTextModes[3];

// One slot of a drive's open-file table; free while handle is null.
struct tFmOpenFile
{
    void *handle;
    char *path; // FM_PATH_SIZE bytes allocated by the store: the path relative to the drive root
    uint32_t id;
    uint32_t flags;
    const tFmTextMode *textMode; // null for a binary open
    char *lineBuffer;            // FM_LINE_BUFFER_SIZE bytes, text mode only
    uint32_t readPos;
    uint32_t bytesLeft;
    // A "w" or "w+" open of an existing file writes here, a sibling of path, and the close renames
    // it over path only when every write and the flush succeeded. Null when writing in place.
    char *tempPath;
    int writeFailure; // store result of the first failed write, 0 while none failed
    int created;      // 1 when the open made a new file, which a failed write then removes
    // A new file written under tempPath holds its name from the open with an empty file of its own,
    // which the close renames over only while the name still leads to it.
    int reserved;
    uint64_t reservedIdentity[2];
};

constexpr int FM_OPEN_SLOTS = 8;
constexpr uint32_t FM_LINE_BUFFER_SIZE = 65536;

// A directory entry as findFirst and findNext fill it. The store reads name, attr and size; the
// rest belongs to the back-end.
struct tFmDirEntry
{
    char name[256];
    char base[8];  // 8.3 base, not terminated when 8 characters long
    char ext[3];   // 8.3 extension, not terminated
    uint8_t attr;  // FM_ATTR_* bits
    uint16_t time; // packed
    uint16_t date; // packed
    uint32_t size; // bytes, low 32 bits
    uint32_t search[2];
    char folder[256]; // the searched folder
    char patternBase[8];
    char patternExt[4];
    uint32_t searchTail[6];
};

struct tFmStat
{
    uint32_t size;
    uint16_t createDate;
    uint16_t createTime;
    uint16_t modDate;
    uint16_t modTime;
    uint16_t accessDate;
    uint8_t attr;
    uint32_t reserved;
};

// Byte counts of a volume, low words first, then the high words in the same order.
struct tFmSpace
{
    uint32_t totalLow;
    uint32_t freeLow;
    uint32_t usedLow;
    uint32_t badLow;
    uint32_t totalHigh;
    uint32_t freeHigh;
    uint32_t usedHigh;
    uint32_t badHigh;
};

// Packed FAT dates and times: date = day | month << 5 | (year - 1980) << 9;
// time = second / 2 | minute << 5 | hour << 11.

// The drive: function slots in their fixed order, then the four data words. Every slot takes the
// drive first; paths are relative to the drive root and '/'-separated.
struct tFmDrive
{
    int (*init)(tFmDrive *drive);
    void (*release)(tFmDrive *drive);
    void (*lock)(tFmDrive *drive); // taken around every use of the open-file table
    void (*unlock)(tFmDrive *drive);
    // Null on failure. A mode text with 'x' after "w" or "a" creates the file exclusively: it fails
    // with FM_DRV_EXISTS when the name is taken.
    void *(*open)(tFmDrive *drive, const char *path, const char *mode);
    int (*close)(tFmDrive *drive, void *handle);
    uint32_t (*read)(tFmDrive *drive, void *buffer, uint32_t size, uint32_t count, void *handle);
    uint32_t (*write)(tFmDrive *drive, const void *buffer, uint32_t size, uint32_t count, void *handle);
    int (*seek)(tFmDrive *drive, void *handle, int32_t offset, int origin); // 0 start, 1 current, 2 end
    int64_t (*tell)(tFmDrive *drive, void *handle);
    int (*eof)(tFmDrive *drive, void *handle); // 0, or FM_DRV_EOF at the end
    int (*getAttr)(tFmDrive *drive, const char *path, uint8_t *attr);
    int (*setAttr)(tFmDrive *drive, const char *path, uint8_t attr);
    int (*getTime)(tFmDrive *drive, const char *path, uint16_t *time, uint16_t *date);
    int (*setTime)(tFmDrive *drive, const char *path, uint16_t time, uint16_t date);
    int (*format)(tFmDrive *drive);
    int (*getSpace)(tFmDrive *drive, tFmSpace *space);
    int (*stat)(tFmDrive *drive, const char *path, tFmStat *stat);
    int (*lastError)(tFmDrive *drive);
    int (*findFirst)(tFmDrive *drive, const char *pattern, tFmDirEntry *entry); // folder "/" "*.*"
    int (*findNext)(tFmDrive *drive, tFmDirEntry *entry);
    int (*remove)(tFmDrive *drive, const char *path);
    int64_t (*fileSize)(tFmDrive *drive, const char *path); // -1 on failure
    int (*mkDir)(tFmDrive *drive, const char *path);        // FM_DRV_EXISTS counts as success
    int (*rmDir)(tFmDrive *drive, const char *path);
    int (*dateText)(tFmDrive *drive, const char *path, char *text); // 20 bytes; the store never calls it
    // Moves oldPath to newPath, replacing an existing newPath atomically. May be null on a drive
    // whose back-end cannot do it.
    int (*rename)(tFmDrive *drive, const char *oldPath, const char *newPath);
    // Two words naming the file of path on the host, equal for two paths (of any drives) that reach
    // one file; drive error. May be null: copies then tell files apart by drive and path alone.
    int (*fileIdentity)(tFmDrive *drive, const char *path, uint64_t *device, uint64_t *node);

    int sepOption;          // FM_SEP_CRLF, FM_SEP_LF or FM_SEP_CR for new text files
    tFmOpenFile *openFiles; // FM_OPEN_SLOTS slots while attached
    void *context;          // the back-end's own (on the PC: the storage's root path)
    int error;              // the last drive error
    void *lookupCache;      // the store's own: names of the kind folders by id, made on demand
    // A number that changes whenever a file or folder comes into, leaves or moves in the folder of
    // path (the store's own temporaries may not count); drive error. May be null, or fail: the
    // store then checks what it remembers of a folder against the drive each time.
    int (*folderStamp)(tFmDrive *drive, const char *path, uint64_t *stamp);
    // Bracket one store operation (brackets nest, on the thread that runs it): between them the
    // back-end may answer from what it learnt of the disk earlier in the same operation, and sees
    // what other programs changed meanwhile at the next operation. May be null.
    void (*beginOperation)(tFmDrive *drive);
    void (*endOperation)(tFmDrive *drive);
    // As findFirst, for a walk that reads only the entries' names and attributes: the back-end may
    // answer from the folder's listing alone, leaving size, time and date 0. findNext goes on with
    // it. May be null: findFirst then serves.
    int (*findFirstNames)(tFmDrive *drive, const char *pattern, tFmDirEntry *entry);
    // Puts what was written through the open handle on the medium; drive error (0 also where the
    // file system cannot). May be null: a drive without it publishes unflushed files.
    int (*flush)(tFmDrive *drive, void *handle);
    // Puts the entries of the folder holding path on the medium, after a rename into it; drive
    // error, 0 also where the file system cannot. May be null.
    int (*flushFolder)(tFmDrive *drive, const char *path);
    // Removes the file unless a writer (of this program or another) still holds it: the back-end's
    // exclusive creates (mode text with 'x') hold their file until it is renamed or removed.
    // FM_DRV_IN_USE while one does. May be null: the store then uses remove.
    int (*removeUnheld)(tFmDrive *drive, const char *path);
    // Moves up to bytes from the input's position to the output's, both handles of this back-end
    // (the store calls it only where the source drive has the same function), advancing both; drive
    // error. *moved may come back 0 at the end of what the system copies (a pseudo file), and
    // FM_DRV_UNSUPPORTED where the system cannot copy between the two: read and write then move
    // the rest. May be null.
    int (*copyRange)(tFmDrive *destination, void *output, tFmDrive *source, void *input, uint32_t bytes,
                     uint32_t *moved);
    // Moves oldPath to newPath only where no file has newPath's name (in any letter case, on a
    // drive that ignores it): FM_DRV_EXISTS when one has, FM_DRV_UNSUPPORTED where the file system
    // cannot tell in the same step. May be null.
    int (*renameNew)(tFmDrive *drive, const char *oldPath, const char *newPath);
    // Holds the folder of path against every other hold of it, by this program or another on the
    // same machine, until released; the hold's drive view then sees all that other holders did
    // before. *hold gets what release takes. Drive error. May both be null: a drive without them
    // is taken to have one program choosing new names at a time.
    int (*holdFolder)(tFmDrive *drive, const char *path, void **hold);
    void (*releaseFolder)(tFmDrive *drive, void *hold);
    // Lets go of this program's hold on a file it created exclusively at path (mode text with 'x')
    // without removing it, also where path no longer reaches it: a writer that gives up a
    // reservation it cannot remove leaves it to the sweep. May be null.
    void (*dropHold)(tFmDrive *drive, const char *path);
    // Puts what was written through count open handles of this drive on the medium at once, where
    // the file system can do so for all of them in one step; drive error, 0 only when all of them
    // are there. A failure says nothing of which file failed: none of them counts as flushed.
    // *wholeVolume becomes 1 when the flush put everything written to the volume before it on the
    // medium, folder entries and renames included, else 0. May be null: the store then flushes
    // each handle. A batch of copies calls it (or flush) on a thread of its own while the drive
    // writes the next files on another.
    int (*flushFiles)(tFmDrive *drive, void *const *handles, int count, int *wholeVolume);
    // Opens a new file for writing that has no name yet, in the folder of path: it takes one only
    // through linkNew, and closed without one it is gone, as it is when the program ends or the
    // volume goes, so that nothing of a write cut short stays to be swept. Null with the error
    // FM_DRV_UNSUPPORTED where the file system keeps no such files (the store then writes under a
    // temporary name), or with another error. The four may be null.
    void *(*openUnnamed)(tFmDrive *drive, const char *path);
    // Gives the file of an openUnnamed handle the name newPath, only where no file has that name (in
    // any letter case, on a drive that ignores it): FM_DRV_EXISTS when one has. The handle stays
    // open, and the file keeps the name once it is closed. Drive error.
    int (*linkNew)(tFmDrive *drive, void *handle, const char *newPath);
    // The size of the open file as the file system keeps it, the bytes the handle gathered
    // included; -1 on failure.
    int64_t (*openFileSize)(tFmDrive *drive, void *handle);
    // Sets the modification time of the open file once its writing is done (a later write sets it
    // anew); drive error.
    int (*setOpenFileTime)(tFmDrive *drive, void *handle, uint16_t time, uint16_t date);
    // FM_DRV_EXISTS when the folder of path holds another entry whose name is path's last
    // component in another letter case (a file system that tells them apart), else 0. May be null.
    int (*caseTwin)(tFmDrive *drive, const char *path);

    // What the drive's volume cannot do (FM_REFUSED_* bits), learnt from the first FM_DRV_UNSUPPORTED
    // of the slot: the store does not ask it again; and FM_DONE_RENAME_NEW once renameNew renamed a
    // file or found its name taken. The store's own; FmAttachDrive clears it.
    uint32_t refused;
};

// Bits of tFmDrive::refused.
constexpr uint32_t FM_REFUSED_RENAME_NEW = 0x01; // renameNew
constexpr uint32_t FM_REFUSED_UNNAMED = 0x02;    // openUnnamed
constexpr uint32_t FM_DONE_RENAME_NEW = 0x04;    // renameNew works there

// Whether the drive refused what bit names; a drive is used from several threads.
inline bool FmDriveRefuses(const tFmDrive *drive, uint32_t bit)
{
    return (__atomic_load_n(&drive->refused, __ATOMIC_RELAXED) & bit) != 0;
}

inline void FmNoteRefused(tFmDrive *drive, uint32_t bit)
{
    __atomic_fetch_or(&drive->refused, bit, __ATOMIC_RELAXED);
}

// The drive's lock around its open-file table, where it has one.
inline void FmLockDrive(tFmDrive *drive)
{
    if (drive->lock)
        drive->lock(drive);
}

inline void FmUnlockDrive(tFmDrive *drive)
{
    if (drive->unlock)
        drive->unlock(drive);
}

// A store operation on a drive, from its making to its end (the drive's bracket slots).
struct tFmOperation
{
    explicit tFmOperation(tFmDrive *drive) : drive(drive)
    {
        if (drive && drive->beginOperation)
            drive->beginOperation(drive);
    }
    ~tFmOperation()
    {
        if (drive && drive->endOperation)
            drive->endOperation(drive);
    }
    tFmOperation(const tFmOperation &) = delete;
    tFmOperation &operator=(const tFmOperation &) = delete;
    tFmDrive *drive;
};

// Store result of a drive error; numbers outside 0-37 give FM_ERR_ARGUMENT.
int FmMapError(int driveError);

// --- File ids -------------------------------------------------------------------------------
// kind << 27 | CRC >> 5, the CRC over the path as the store spells it, upper-cased (a-z only), at
// most its first 255 characters, seeded from 0x76543200 plus that length. The kind is taken modulo
// 32; callers check it.
uint32_t FmMakeFileId(uint32_t kind, const char *path);

// 1 for an id that can name a file: neither 0 nor 0xFFFFFFFF and of a kind 0-10.
int FmIsValidId(uint32_t id);

// The kind in an id's top five bits.
inline uint32_t FmIdKind(uint32_t id)
{
    return id >> 27;
}

// --- Kinds -----------------------------------------------------------------------------------
// Writes "./QX410MEM/<folder>" into buffer (FM_PATH_SIZE bytes); FM_OK, or FM_ERR_ARGUMENT with the
// buffer emptied for a kind above 10 or a null buffer.
int FmKindFolder(uint32_t kind, char *buffer);

// 1 when the extension of the path's last component equals the kind's, in any letter case. The
// path is not changed.
int FmKindExtMatches(uint32_t kind, const char *path);

// --- Folders ---------------------------------------------------------------------------------
// Creates every folder of path from the top: a first component holding ':' (a volume) is not
// created. Drive error: 0 or FM_DRV_EXISTS on success, FM_DRV_BAD_PATH for a null drive or path or
// too few components, else the failing mkDir's answer.
int FmMakePath(tFmDrive *drive, const char *path);

// Creates the kind folders of kinds 0-10 in order; answers the last one's drive error.
int FmMakeFolders(tFmDrive *drive);

// Walk callback: nonzero goes on, 0 stops the walk.
typedef int (*tFmWalkCallback)(tFmDrive *drive, const char *path, tFmDirEntry *entry, void *context);

// Walks folder (null: the drive root) through findFirst/findNext, calling back for every file and
// folder and descending into sub-folders unless noDescent is set. Drive error: 0 complete,
// FM_WALK_STOPPED when the callback stopped it, FM_DRV_NO_MEMORY without a callback or memory, else
// the drive's error. Entries whose path would not fit in FM_PATH_SIZE bytes are passed over.
int FmWalkFolder(tFmDrive *drive, const char *folder, int noDescent, tFmWalkCallback callback, void *context);

// --- Listing and lookup ----------------------------------------------------------------------
// Counts the files of the kind folder whose extension is the kind's, stopping at the kind's
// maximum; with a list (room for FmKindTable[kind].maximum ids) writes their ids in walk order.
// An id belongs to the first file that has it in walk order: a later name with the same id is
// neither counted nor listed, and no lookup by id reaches it.
// Answers the count, 0 when the walk fails, the drive is null or the kind is above 10.
int FmCountKind(tFmDrive *drive, uint32_t kind, uint32_t *list);

// FmCountKind under the drive lock.
int FmListKind(tFmDrive *drive, uint32_t kind, uint32_t *list);

// Lists the kind into a new array. *count in: how many ids are wanted (0 or more than there are:
// all); out: how many were given. With a buffer (room for *count ids) copies them there and answers
// the buffer; without, answers the array, freed with FmFreeList. Null with *count 0 when there are
// no files, no memory, or the folder changed between counting and listing; null without touching
// anything when count is null.
uint32_t *FmListKindAlloc(tFmDrive *drive, uint32_t kind, uint32_t *buffer, int *count);

void FmFreeList(uint32_t *list);

// A file of a kind listing: its id and the last component of the path the id names (held in the
// listing's own block).
struct tFmListedFile
{
    uint32_t id;
    const char *name;
};

// FmListKindAlloc of all files that also names each id from the same walk: the name is the one
// FmFileName gives while the folder stays as the walk saw it. Answers a new array of *count files
// in walk order, freed with FmFreeListedFiles; null with *count 0 where FmListKindAlloc answers
// null. Leaves the drive's error word as naming each file with FmFileName would. Under the drive
// lock. With walkError, a walk that fails part way answers the files it found before the failure,
// and *walkError gets the drive's error (0 when the walk read the folder to its end or to the
// kind's maximum).
tFmListedFile *FmListKindNamesAlloc(tFmDrive *drive, uint32_t kind, int *count, int *walkError = nullptr);

void FmFreeListedFiles(tFmListedFile *files);

// Finds the file of the id by walking its kind folder; copies its path into buffer (FM_PATH_SIZE
// bytes) when given. FM_OK found, FM_ERR_NOT_FOUND not found, FM_ERR_BAD_ID, FM_ERR_ARGUMENT for a
// null drive, else the mapped walk error. Takes no lock.
int FmFindNameById(tFmDrive *drive, uint32_t id, char *buffer);

// Tell the id lookup cache of a file of the kind that the store itself has just created or removed
// at path, so that the next lookup need not walk the folder again. The change is checked against
// the drive; anything else makes the next lookup walk.
void FmLookupNoteCreated(tFmDrive *drive, uint32_t kind, const char *path);
void FmLookupNoteRemoved(tFmDrive *drive, uint32_t kind, const char *path);

// FmFindNameById into a new FM_PATH_SIZE buffer that the caller frees with free(); null with
// *result FM_ERR_ARGUMENT (no memory), FM_ERR_BAD_ID or the lookup's result.
char *FmPathById(tFmDrive *drive, uint32_t id, int *result);

// FmFindNameById without the lock; FM_ERR_BAD_ID for id 0.
int FmLookupPath(tFmDrive *drive, uint32_t id, char *buffer);

// FM_OK when the file of the id exists; FM_ERR_ARGUMENT null drive, FM_ERR_BAD_ID, else the lookup's
// result. Under the drive lock.
int FmFileExists(tFmDrive *drive, uint32_t id);

// A new FM_PATH_SIZE path (freed with free()) for a file of the kind that does not exist yet: the
// kind folder and the wanted name when that is free (a wanted name holding '/' or being "." or ".."
// is not used), else the first free numbered name from 1 to the kind's maximum. A name is free when
// no file has it and its id leads to no other file. *result FM_OK;
// FM_ERR_NOT_FOUND when every number is taken; FM_ERR_ARGUMENT for a null drive, a kind above 10 or
// no memory; else the mapped getAttr error. result may be null.
char *FmNewFileName(tFmDrive *drive, uint32_t kind, const char *wanted, int *result);

// --- Drive lifetime --------------------------------------------------------------------------
// Allocates the open-file table (kept when the drive is already attached) and creates the kind
// folders (result ignored); 1, or 0 for a null drive or no memory.
int FmAttachDrive(tFmDrive *drive);

// Closes every open file, frees the open-file table and clears the word.
void FmDetachDrive(tFmDrive *drive);

// The drive's last error (through its lastError slot), or fallback when that is 0: a failed drive
// call never reads as success because the shared error word was cleared meanwhile.
int FmDriveFailure(tFmDrive *drive, int fallback);

// Gives a written and closed temporary its name: the rename over path, then the folder's entries put
// on the medium where the drive can; drive error (FM_DRV_WRITE_FAILED for a drive without rename).
int FmPublishTemp(tFmDrive *drive, const char *tempPath, const char *path);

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

// As FmPublishTemp for a file that must not replace another: FM_DRV_EXISTS when path is taken,
// and the temporary then stays. Where the drive cannot rename without replacing, the name is
// reserved first and only the reservation replaced.
int FmPublishNewTemp(tFmDrive *drive, const char *tempPath, const char *path);

// Holds the kind folder (made when missing) from the choice of a new file's name to its
// publication: no other program of ours chooses or publishes a name there meanwhile, and the name
// is chosen from everything they published before. *hold (null on a drive without the hold) goes
// to FmReleaseNewNames. Drive error.
int FmHoldNewNames(tFmDrive *drive, uint32_t kind, void **hold);
void FmReleaseNewNames(tFmDrive *drive, void *hold);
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

// Closes one open slot and leaves it free: the drive's close, then for a file written under a
// temporary name the rename over the real one when nothing failed (else the temporary is removed),
// and for a file this open created whose write failed, its removal. FM_OK, the first write
// failure, or the mapped failure of the close or rename. The caller holds the drive lock.
int FmCloseSlot(tFmDrive *drive, tFmOpenFile *slot);

// Slot 0, mapped; FM_ERR_ARGUMENT for a null drive.
int FmDriveInit(tFmDrive *drive);

// Slot 1.
void FmDriveRelease(tFmDrive *drive);

// --- Space -----------------------------------------------------------------------------------
// Total or free bytes; 0xFFFFFFFF when the count does not fit in 32 bits; 0 for a null drive or a
// failed query.
uint32_t FmDriveTotal(tFmDrive *drive);
uint32_t FmDriveFree(tFmDrive *drive);

// The same as 64-bit counts; 0 on failure.
uint64_t FmDriveTotal64(tFmDrive *drive);
uint64_t FmDriveFree64(tFmDrive *drive);
