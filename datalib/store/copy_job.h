// The copy of one file between two drives, as a single copy and each file of a batch of copies make
// it: the job's record, how it writes its file, and the steps that write, flush, close and publish
// it. Internal to the store's copies (fmcopy.cpp, fmcopy_batches.cpp).
#pragma once

#include "store/copies.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/fmpath.h"
#include "store/kinds.h"

#include <cstdint>
#include <vector>

namespace FmCopyJob {

// The id of a copy that made no file.
constexpr uint32_t kNoId = 0xFFFFFFFFu;

bool slotHolds(const tFmDrive *drive, uint32_t id);

// Both paths reach one file: one drive and one spelling (the store's names ignore letter case), or
// the back-end's identity of both, when both drives are of one back-end that gives one.
bool sameFile(tFmDrive *first, const char *firstPath, tFmDrive *second, const char *secondPath);

// Reads the source's attribute byte; store result.
int sourceAttributes(tFmDrive *source, const char *path, uint8_t *attr);

// A copy that has no result yet in either vocabulary, as a value outside both (drive errors are
// 0-37, store results 0-16), so that it reads as neither a success nor a failure.
enum tUnfinished : int
{
    // An item of FmCopyFiles not carried to its end yet, where a store result is answered (the
    // diagram in copies.h: until Finished, Failed or Dropped).
    kNotDoneYet = -1,
    // A copy stopped by its caller between two steps, where a drive error is answered.
    kStopped = -2,
};

// Told of each step of a copy's bytes: FmCopyContents's progress, or a batch's feedback for one of
// its files, which may stop the copy before the step.
struct tSteps
{
    tFmProgress progress = nullptr;
    void *context = nullptr;
    const tFmCopyFeedback *feedback = nullptr;
    int index = 0;

    bool step(uint64_t done, uint64_t total) const
    {
        if (progress)
            progress(done, total, context);
        if (!feedback)
            return true;
        if (feedback->written)
            feedback->written(index, done, total, feedback->context);
        return done >= total || !feedback->goOn || feedback->goOn(feedback->context);
    }
};

// How a copy writes its file until the file takes its name, chosen as the copy opens it (the Written
// step of the diagram in copies.h); its publication goes by it.
enum class tWriting
{
    // A file without a name (the drive's openUnnamed), open until it takes its name by a link
    // (linkNew): nothing of it shows before, and nothing of a copy cut short is left to be swept.
    Unnamed,
    // Under a temporary name (tempPath) beside its final name, or beside its kind folder
    // (besideFolder), renamed over the file it replaces or into the folder as a new file.
    Temporary,
    // Under its name from the start, on a drive without rename.
    InPlace,
};

// One copy under way, which takes its name only once it is whole and on the medium (where the drive
// can rename).
struct tCopyJob
{
    const char *sourcePath = nullptr;
    char destinationPath[FM_PATH_SIZE] = {0};
    tWriting writing = tWriting::InPlace;
    char *tempPath = nullptr; // Temporary: until it takes its name or goes
    void *output = nullptr;
    int64_t total = 0;
    // The destination's name was found free just before: no file there to replace or to be the
    // source (its publication takes another where one came meanwhile).
    bool freeName = false;
    // The temporary lies beside the folder of destinationPath, not in it (besideFolder).
    bool besideFolder = false;
    tFmFileStamp read{};
    // The source's bytes, read before (total of them): written as they are, the source unread.
    const char *given = nullptr;

    const char *writePath() const { return tempPath ? tempPath : destinationPath; }
};

// Removes what the job wrote (a file without a name goes with its close; its temporary, or the
// file written in place) and lets it go.
void dropCopy(tFmDrive *destination, tCopyJob *job);

// A new file is written without a name where the drive keeps such files (tWriting::Unnamed). Null
// where the drive has none (or cannot open one: the temporary then says why); a drive that refused
// them is not asked again.
void *openUnnamed(tFmDrive *destination, tCopyJob *job);

// The folder that a temporary written beside the folder of the job's file goes in (FM_PATH_SIZE
// bytes): the store's top folder for a kind folder; false where the job's goes in its own folder.
bool besideFolder(const tCopyJob *job, char *folder);

// The source as it stands before the copy opens it: what a move checks before it removes it.
// Unknown (known 0) where the drive gives no time.
tFmFileStamp stampOf(tFmDrive *source, const char *path);

// Opens the source and the destination, copies the bytes and closes the source (or writes the bytes
// given, job->given), leaving the destination open for its flush. Drive error, never 0 on a failure
// (kStopped when the steps stopped it); on a failure nothing of the job stays open or on the
// destination.
int writeCopy(tFmDrive *destination, tCopyJob *job, tFmDrive *source, const tSteps &steps);

// Puts the written temporaries of the jobs on the medium: one at a time through the flush slot,
// several at once through the drive's flush of many where it has one, which may flush the whole
// volume (*wholeVolume then 1, else 0). Drive error of them all. each (may be null) gets the drive
// error of each job: where the flush of many fails, which says nothing of which file failed, each
// file is flushed on its own.
int flushCopies(tFmDrive *destination, const std::vector<tCopyJob *> &jobs, int *wholeVolume,
                std::vector<int> *each = nullptr);

// Closes the flushed destination and gives its temporary the source's time; a file without a
// name stays open until it has one (closed, it would go). Only a file of the source's size after
// its close is a copy: a drive may answer every write in full and still keep less. Drive error; a
// failed job is dropped.
int closeCopy(tFmDrive *destination, tCopyJob *job);

// The kind folder whose new names a batch holds while it publishes: never two at once, so that two
// programs that publish never wait on each other.
struct tNewNames
{
    uint32_t kind = FM_KIND_COUNT;
    void *hold = nullptr;
    // The kind's files, counted once the hold was taken, with those published under it: other
    // programs of ours publish only under the hold.
    int count = 0;
};

void releaseNewNames(tFmDrive *destination, tNewNames *names);

// Gives the job's temporary its final name, without the folder's flush: over the file there, or
// with newKind below FM_KIND_COUNT as a new file of that kind that no other file may lose: when
// another program takes the name first, the copy takes the next free one and destinationPath says
// which. A new file is not published where the kind holds its maximum already, as counted under
// the hold. names: the hold of the kind folder, taken here when it holds another (or none). The
// lookup is told of a new file, while the hold lasts, so that the next new file's name is chosen
// without a walk. Drive error; on a failure the temporary goes.
int publishCopy(tFmDrive *destination, tCopyJob *job, uint32_t newKind, tNewNames *names);

bool sameFolder(const char *a, const char *b);

} // namespace FmCopyJob
