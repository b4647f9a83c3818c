// How FmCopyFiles cuts its items into batches and where a batch's new files stand until they take
// their names: the limits every volume gets, and the smaller batches of a volume whose new files
// take their names by a rename looked up just before (FAT served by a user-space file system), with
// the measurements that chose them. The policy is chosen from what the copies learnt of the
// destination drive as each batch begins. This is not the copy itself (fmcopy_batches.cpp) nor the
// writing of one file (copy_job.h).
#pragma once

#include "store/drive.h"

#include <cstdint>

// A batch of FmCopyFiles ends at this many files or once its files hold this many bytes; a file of
// that size or more is a batch of its own. Two batches are open at once (one written while the one
// before is flushed), so a batch holds at most a quarter of the process's descriptor limit.
constexpr int FM_BATCH_FILES = 256;
constexpr uint64_t FM_BATCH_BYTES = 4u * 1024u * 1024u;

// The batch sizes of a volume and where its new files' temporaries go. filesIntoFewFolder is never
// above mostFiles.
struct tFmBatchPolicy
{
    // The most files of a batch (fewer where the process has few descriptors).
    int mostFiles;
    // A batch whose next file goes into a kind folder of fewer than fewFolderFiles files (or one not
    // counted yet) ends at filesIntoFewFolder files.
    int fewFolderFiles;
    int filesIntoFewFolder;
    // Where a new file is written under a temporary name, the temporary goes beside its kind folder,
    // in the store's top folder: always, or once the kind folder holds besideFolderFrom entries more
    // than the batch has new files. On FAT each create searches its folder from the start, so a
    // create in the smaller folder and a rename into the kind folder cost less than a create in the
    // kind folder; the top folder holds the eleven kind folders and the batch's temporaries.
    bool alwaysBeside;
    int besideFolderFrom;
};

// A volume that keeps files without a name (the rename of a temporary into its folder then never
// comes), or that renamed a file without replacing one: whole batches.
inline constexpr tFmBatchPolicy FM_BATCHES_ANY_VOLUME = {
    FM_BATCH_FILES, // mostFiles
    0,              // fewFolderFiles: no folder holds few
    FM_BATCH_FILES, // filesIntoFewFolder
    false,          // alwaysBeside
    11,             // besideFolderFrom
};

// A volume whose new files are written under temporaries and take their names by a rename looked up
// just before (no files without a name, no rename that does not replace). Every create and rename
// there reads its folder from the start, and the batch's temporaries stand in one folder until they
// take their names, so a batch into a kind folder of fewer than 45 files holds at most 4; into a
// larger folder each batch's look at its names costs more than that, and the batch is larger
// (measured onto fusefat: 30 files into a folder of 35 or 40 cost 20-25% more in one batch than in
// batches of 4, into a folder of 45 or more 20-35% less). Any batch there holds at most 32, as each
// create of a temporary reads past those made before it (300 files onto fusefat: 1.6x cp's time in
// batches of 256, 1.0x in batches of 32). Its temporaries always stand beside the kind folder.
inline constexpr tFmBatchPolicy FM_BATCHES_LOOKED_UP_NAMES = {
    32,   // mostFiles
    45,   // fewFolderFiles
    4,    // filesIntoFewFolder
    true, // alwaysBeside
    11,   // besideFolderFrom (not asked)
};
static_assert(FM_BATCHES_LOOKED_UP_NAMES.filesIntoFewFolder <= FM_BATCHES_LOOKED_UP_NAMES.mostFiles &&
                  FM_BATCHES_LOOKED_UP_NAMES.mostFiles < FM_BATCHES_ANY_VOLUME.mostFiles,
              "the batches of a volume that names by a looked-up rename are the smaller ones");

// The policy of the destination as far as the copies learnt it: FM_BATCHES_LOOKED_UP_NAMES for a
// volume that keeps no files without a name and has not renamed without replacing
// (FmRenameNewTempHeld), else FM_BATCHES_ANY_VOLUME. What a fresh volume refuses is learnt as its
// first files are written (where: the diagram in copies.h).
const tFmBatchPolicy &FmBatchPolicyOf(const tFmDrive *destination);
