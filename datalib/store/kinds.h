// The analyser's storage layout on a drive: the folder of each file kind under ./QX410MEM, the
// 32-bit ids that name files by their paths, the folders made and walked, and the listing and
// lookup of files by kind and id, with the cache of each kind folder's names that spares a lookup
// the walk (kept in the drive's lookupCache word), and the choice of a free name for a new file.
// It reads what is on the drive and makes folders; it neither opens documents nor writes files
// (fileops.h, publication.h).
#pragma once

#include "store/drive.h"

#include <cstdint>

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

// The drive's open, after making the parent folders for any mode other than "r" and "r+".
void *FmOpenPath(tFmDrive *drive, const char *path, const char *mode);

// FmWalkFolder answers this when its callback stopped it.
constexpr int FM_WALK_STOPPED = 9;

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

// Lets go of the drive's lookup cache, which the next lookup makes anew (FmDetachDrive).
void FmFreeLookupCache(tFmDrive *drive);
