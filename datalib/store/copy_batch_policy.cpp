/*
 * Picks one of the two constant batch policies from the drive's slots and noted bits.
 */
#include "store/copy_batch_policy.h"

const tFmBatchPolicy &FmBatchPolicyOf(const tFmDrive *destination)
{
    const bool unnamed = destination->openUnnamed && destination->linkNew && destination->openFileSize &&
                         !FmDriveRefuses(destination, FM_REFUSED_UNNAMED);
    // The small batches last only until a rename without replacing is noted.
    return !unnamed && !FmDriveRefuses(destination, FM_DONE_RENAME_NEW) ? FM_BATCHES_LOOKED_UP_NAMES
                                                                        : FM_BATCHES_ANY_VOLUME;
}
