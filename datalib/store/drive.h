// The drive record: the table of drive functions that a back-end fills (on the PC the local-disk
// back-end in localdrive.h) in their fixed order, the drive's data words, the store's open-file
// table the drive holds while attached, and what the store asks of a drive directly: its lock, the
// brackets of one operation, its last error, its first two slots and its space. Every operation of
// the store goes through a drive; the slots answer drive errors (filestore.h). It is not a
// back-end, and knows nothing of the analyser's folders (kinds.h) or of how a file is written.
#pragma once

#include "store/filestore.h"

#include <cstdint>

// Attribute bits of getAttr, tFmDirEntry and tFmStat.
constexpr uint8_t FM_ATTR_READONLY = 0x01;
constexpr uint8_t FM_ATTR_VOLUME = 0x08;
constexpr uint8_t FM_ATTR_FOLDER = 0x10;

// --- The open-file table ---------------------------------------------------------------------
// The store's table of a drive's open files, FM_OPEN_SLOTS slots from FmAttachDrive to FmDetachDrive
// (attach.h); FmOpenFile fills a slot (fileops.h) and FmCloseSlot empties it.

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

// --- The drive -------------------------------------------------------------------------------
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
    void *lookupCache;      // the store's own (kinds.h): names of the kind folders by id, made on demand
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
    // file or found its name taken. The store's own; FmAttachDrive clears it. Where a copy learns
    // them and what its batches make of them: the diagram in copies.h.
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

// --- What the store asks of a drive ----------------------------------------------------------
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

// 1 when a slot of the drive's open-file table holds an open file; the caller holds the drive lock.
bool FmDriveHasOpenFiles(const tFmDrive *drive);

// Whether the drive reports the path read-only (its getAttr slot); false where it cannot say.
bool FmDrivePathReadOnly(tFmDrive *drive, const char *path);

// The drive's last error (through its lastError slot), or fallback when that is 0: a failed drive
// call never reads as success because the shared error word was cleared meanwhile.
int FmDriveFailure(tFmDrive *drive, int fallback);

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
