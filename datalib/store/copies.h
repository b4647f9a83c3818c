// The copies of files between drives (fmcopy.cpp: of one path's bytes and of one file by id;
// fmcopy_batches.cpp: of many files in batches). A copy writes its file as every new file of the
// store is written, to be published only whole (publication.h): under a temporary name, or where the
// drive keeps files without a name (openUnnamed) as such a file that takes its name (linkNew) where
// the rename would give it one. Everything goes through the drives. The opens, reads and writes of
// one drive's files are not here (fileops.h).
//
// Results are store results (FM_OK is 1) unless a function says it answers a drive error.
//
// The states of a copy of many files (FmCopyFiles), told here only. On the left a batch's stage
// (tBatchStage, fmcopy_batches.cpp), in the middle its files' (tFileStage), on the right the
// feedback call (tFmCopyFeedback) or the step behind each move; "->" leaves the ladder, "*" is what
// a step chooses or learns of the destination (the drive's refused bits, drive.h).
//
//   batch       file             behind the step
//   Preparing                    * the batch's policy (copy_batch_policy.h), from the refused bits
//               Checking         goOn before each item (0: a stop; the item is not taken)
//                 | -> Failed    prepareFile's checks: ids, open files, room in the kind, a name
//               Prepared
//   Writing       |              before each file, where the flush of the batch before is over:
//                 |                [S] and [P] below for the two batches before
//                 | -> Dropped   goOn (0: a stop)
//                 | -> Failed    the source's attributes
//                 | -> next      the batch ends before a large file, once it holds FM_BATCH_BYTES,
//                 |                at a file whose open found no descriptor, or after a file that
//                 |                showed a smaller policy to hold: the rest goes to the next batch
//                 |              starting(i)
//                 | -> Dropped   written(i, done, total), and goOn before each block (0: kStopped)
//                 | -> Failed    writeCopy
//               Written          * tWriting, at the open: Unnamed where openUnnamed gives a file
//                 |                (one refused notes FM_REFUSED_UNNAMED), else Temporary where the
//                 |                drive renames, else InPlace
//   Flushing      |              once written: [S] and [P] for the batches before (their flush
//                 |                waited for), goOn once more (0: a stop), then its own flush, on
//                 |                a thread of its own while the next batch is Writing
//   [P]           | -> Failed    the file's own flush, once the batch's is over
//               Flushed          mayPublish, where a file is Flushed (0: a stop; the batch and
//                 |                its files Dropped)
//                 | -> Failed    closeCopy (a file without a name stays open)
//               Closed
//                 | -> Failed    publishCopy, by tWriting: linkNew, a rename, nothing (in place)
//   Published   Published        * FM_REFUSED_RENAME_NEW or FM_DONE_RENAME_NEW, at a new file's
//                 |                rename (FmRenameNewTempHeld)
//   [S]           | -> Failed    the folder's flush, unless the next batch's flush took the whole
//               FolderFlushed      volume (the name stays)
//                 | -> Failed    finishFile: the read-only bit, a new file's id
//               Finished
//   Settled     Settled          settled(first, last): the batch's results are final (a Dropped
//                                  batch settles too)
//
// FmCopyFile and FmCopyOver are FmCopyFiles of one item, without feedback; FmCopyContents takes one
// path down the same file steps (writeCopy, its flush, closeCopy, publishCopy, the folder's flush)
// without a batch.
//
// The items go in batches of consecutive items, in their order; at most three batches are under
// way at once: while one is Writing, the one before is Flushing and the one before that
// Published. Once the Flushing one's flush is over (found so before a file is written, else waited
// for once the batch under way is written, or as the copy ends), the Published one settles [S] and
// then the Flushing one is published [P]. So a batch's settled comes after every written of its
// files and its own mayPublish, and before the next batch's mayPublish; mayPublish is asked between
// the two only after a stop.
//
// A stop writes no file after it, and every batch begun settles (Dropped ones too) before
// FmCopyFiles returns. After a stop, mayPublish is asked once more before the batch under way is
// flushed: 0 drops every batch not yet published, unflushed; 1 lets the files written before the
// stop go on, each batch asked again at its [P]. A 0 at the [P] that comes once the batch under
// way is written drops that batch at once, unasked.
//
// A file's result (tFmCopyItem::result) is kNotDoneYet (copy_job.h) until it is Finished (FM_OK),
// Failed (the failure) or Dropped (0); an item the copy never reached ends with 0. A caller whose
// end must not overtake a publication (Transfer, in the Qt layer) rests on that order with a gate:
// Open -> Publishing where its mayPublish answers 1, back to Open at that batch's settled; its end
// turns an Open gate Closed (every mayPublish answers 0 from then on) and finds a Publishing one
// held by a batch that is taking its names.
#pragma once

#include "store/drive.h"
#include "store/fileops.h"

#include <cstdint>

// Bytes moved by one step of a copy: one read and one write where the two drives cannot copy in
// the system or the file fits one such step, else one call of the drive's in-system copy (larger:
// each call costs the system a set-up, and a progress report of 64 MiB steps still moves).
constexpr uint32_t FM_COPY_BLOCK_SIZE = 1024u * 1024u;
constexpr uint32_t FM_COPY_SYSTEM_BLOCK_SIZE = 64u * 1024u * 1024u;

// --- Paths (drive errors) --------------------------------------------------------------------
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

// What FmCopyFiles tells and asks its caller, in the order of the diagram above; every slot may be
// null. FmCopyFiles calls them all on the thread that called it (a batch's flush runs on a thread
// of its own, which calls none).
struct tFmCopyFeedback
{
    // 0 stops the copies there; what the stopped file wrote goes.
    int (*goOn)(void *context);
    // At a publication, 0 stops the copies: the batch's files go, their results 0 (a file whose own
    // flush failed keeps its failure), and the batch under way writes no more files. Asked after a
    // stop, 0 drops every batch not yet published, their results 0.
    int (*mayPublish)(void *context);
    // items[index]'s copy begins: its checks passed, its bytes not written yet (a file tried again
    // in the next batch for want of a descriptor is told again). A file whose checks failed is not
    // told of.
    void (*starting)(int index, void *context);
    // The bytes written so far of items[index] (done of total), told from 0 on as its blocks go.
    void (*written)(int index, uint64_t done, uint64_t total, void *context);
    // items[first] to items[last - 1] have their final results, as FmCopyFiles answers them: FM_OK
    // for a copy under its name and on the medium with its folder, else the failure, or 0. Once for
    // each batch that holds items: the ranges follow each other from 0, and only items that a stop
    // kept the copy from reaching are in none.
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
// closed. A stop drops the batches not yet published without flushing them (the diagram above).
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

// The file of id as it stands now, as a copy takes it before it reads the file (its size too), and
// its attribute byte (attr may be null): taken before the file is read whole, for a copy of those
// bytes (tFmCopyItem::sourceBytes). known 0 where the drive gives no time. FM_OK; FM_ERR_BAD_ID,
// FM_ERR_ARGUMENT, FM_ERR_NOT_FOUND, or the drive's failure.
int FmFileStampOf(tFmDrive *drive, uint32_t id, tFmFileStamp *stamp, uint8_t *attr);
