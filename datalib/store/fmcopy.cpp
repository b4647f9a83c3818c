// Copies between drives: the bytes of one path to another, and the copies of files by id, one at a
// time or in batches that share their flushes.
#include "store/fileops.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>

namespace {

constexpr uint32_t kNoId = 0xFFFFFFFFu;

void lockDrive(tFmDrive *drive)
{
    if (drive->lock)
        drive->lock(drive);
}

void unlockDrive(tFmDrive *drive)
{
    if (drive->unlock)
        drive->unlock(drive);
}

bool slotHolds(const tFmDrive *drive, uint32_t id)
{
    if (!drive->openFiles)
        return false;
    for (int i = 0; i < FM_OPEN_SLOTS; ++i) {
        if (drive->openFiles[i].handle && drive->openFiles[i].id == id)
            return true;
    }
    return false;
}

bool samePathText(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b) {
        const unsigned char x = static_cast<unsigned char>(*a);
        const unsigned char y = static_cast<unsigned char>(*b);
        const unsigned char upperX = x >= 'a' && x <= 'z' ? static_cast<unsigned char>(x - 32) : x;
        const unsigned char upperY = y >= 'a' && y <= 'z' ? static_cast<unsigned char>(y - 32) : y;
        if (upperX != upperY)
            return false;
    }
    return *a == *b;
}

// Both paths reach one file: one drive and one spelling (the store's names ignore letter case), or
// the back-end's identity of both, when both drives are of one back-end that gives one.
bool sameFile(tFmDrive *first, const char *firstPath, tFmDrive *second, const char *secondPath)
{
    if (first == second && samePathText(firstPath, secondPath))
        return true;
    if (!first->fileIdentity || first->fileIdentity != second->fileIdentity)
        return false;
    uint64_t firstDevice = 0, firstNode = 0, secondDevice = 0, secondNode = 0;
    return first->fileIdentity(first, firstPath, &firstDevice, &firstNode) == FM_DRV_OK &&
           second->fileIdentity(second, secondPath, &secondDevice, &secondNode) == FM_DRV_OK &&
           firstDevice == secondDevice && firstNode == secondNode;
}

bool copySlotsPresent(const tFmDrive *destination, const tFmDrive *source)
{
    return source->open && source->read && source->close && source->fileSize && destination->open &&
           destination->write && destination->close && destination->remove && destination->getAttr;
}

// Reads the source's attribute byte; store result.
int sourceAttributes(tFmDrive *source, const char *path, uint8_t *attr)
{
    *attr = 0;
    const int rc = source->getAttr ? source->getAttr(source, path, attr) : FM_DRV_UNSUPPORTED;
    return rc == FM_DRV_OK ? FM_OK : FmMapError(rc);
}

// The source's modification time as the copy read it onto the destination's path, or its open file
// (written to the end), when both drives can; a failure is not one of the copy.
void copyTime(tFmDrive *destination, const char *destinationPath, void *open, const tFmFileStamp &read)
{
    const bool settable = open ? destination->setOpenFileTime != nullptr : destination->setTime != nullptr;
    if (!settable || !read.known)
        return;
    if (open)
        destination->setOpenFileTime(destination, open, read.time, read.date);
    else
        destination->setTime(destination, destinationPath, read.time, read.date);
}

// The source as it stands before the copy opens it: what a move checks before it removes it.
// Unknown (known 0) where the drive gives no time.
tFmFileStamp stampOf(tFmDrive *source, const char *path)
{
    tFmFileStamp read{};
    read.identified =
        source->fileIdentity && source->fileIdentity(source, path, &read.device, &read.node) == FM_DRV_OK;
    read.known = source->getTime && source->getTime(source, path, &read.time, &read.date) == FM_DRV_OK;
    return read;
}

// A copy stopped by its caller between two steps; no drive error has this value.
constexpr int kStopped = -1;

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

// Moves bytes from input to output in blocks, in the system where both drives can, else by read
// and write; drive error, never 0 on a failure, kStopped when the steps stopped it.
int copyBytes(tFmDrive *destination, void *output, tFmDrive *source, void *input, uint64_t bytes,
              const tSteps &steps)
{
    int rc = FM_DRV_OK;
    // A file of one block costs the system more to copy than to read and write.
    bool inSystem =
        bytes > FM_COPY_BLOCK_SIZE && destination->copyRange && destination->copyRange == source->copyRange;
    char *buffer = nullptr;
    uint64_t done = 0;
    while (rc == FM_DRV_OK && done < bytes) {
        if (!steps.step(done, bytes)) {
            rc = kStopped;
            break;
        }
        if (inSystem) {
            const uint32_t step = uint32_t(std::min<uint64_t>(bytes - done, FM_COPY_SYSTEM_BLOCK_SIZE));
            uint32_t moved = 0;
            const int copied = destination->copyRange(destination, output, source, input, step, &moved);
            if (copied == FM_DRV_OK && moved > 0) {
                done += std::min<uint64_t>(moved, step);
                continue;
            }
            if (copied != FM_DRV_OK && copied != FM_DRV_UNSUPPORTED) {
                rc = copied;
                break;
            }
            // The system copies nothing more here (another file system, a pseudo file): read and
            // write move the rest.
            inSystem = false;
        }
        const uint32_t block = uint32_t(std::min<uint64_t>(bytes - done, FM_COPY_BLOCK_SIZE));
        if (!buffer) {
            buffer = static_cast<char *>(std::malloc(std::min<uint64_t>(bytes, FM_COPY_BLOCK_SIZE)));
            if (!buffer) {
                rc = FM_DRV_NO_MEMORY;
                break;
            }
        }
        // The error word is shared with other threads: a failure never reads as 0.
        if (source->read(source, buffer, block, 1, input) != 1)
            rc = FmDriveFailure(source, FM_DRV_READ_FAILED);
        else if (destination->write(destination, buffer, block, 1, output) != 1)
            rc = FmDriveFailure(destination, FM_DRV_WRITE_FAILED);
        else
            done += block;
    }
    if (rc == FM_DRV_OK)
        steps.step(bytes, bytes);
    std::free(buffer);
    return rc;
}

// How a copy writes its file until the file takes its name, chosen as the copy opens it.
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

    const char *writePath() const { return tempPath ? tempPath : destinationPath; }
};

// Removes what the job wrote (a file without a name goes with its close; its temporary, or the
// file written in place) and lets it go.
void dropCopy(tFmDrive *destination, tCopyJob *job)
{
    if (job->output)
        destination->close(destination, job->output);
    job->output = nullptr;
    if (job->writing != tWriting::Unnamed)
        destination->remove(destination, job->writePath());
    std::free(job->tempPath);
    job->tempPath = nullptr;
}

// A new file is written without a name where the drive keeps such files (tWriting::Unnamed). Null
// where the drive has none (or cannot open one: the temporary then says why); a drive that refused
// them is not asked again.
void *openUnnamed(tFmDrive *destination, tCopyJob *job)
{
    if (!job->freeName || !destination->openUnnamed || !destination->linkNew || !destination->openFileSize ||
        FmDriveRefuses(destination, FM_REFUSED_UNNAMED))
        return nullptr;
    void *output = destination->openUnnamed(destination, job->destinationPath);
    if (!output && FmDriveFailure(destination, FM_DRV_OPEN_FAILED) == FM_DRV_UNSUPPORTED)
        FmNoteRefused(destination, FM_REFUSED_UNNAMED);
    return output;
}

// The folder that a temporary written beside the folder of the job's file goes in (FM_PATH_SIZE
// bytes): the store's top folder for a kind folder; false where the job's goes in its own folder.
bool besideFolder(const tCopyJob *job, char *folder)
{
    return job->besideFolder && FmPathCount(job->destinationPath) > 2 &&
           FmPathSlice(job->destinationPath, 0, -2, folder);
}

// Opens the source and the destination, copies the bytes and closes the source, leaving the
// destination open for its flush. Drive error, never 0 on a failure (kStopped when the steps
// stopped it); on a failure nothing of the job stays open or on the destination.
int writeCopy(tFmDrive *destination, tCopyJob *job, tFmDrive *source, const tSteps &steps)
{
    if (!copySlotsPresent(destination, source))
        return FM_DRV_OPEN_FAILED;
    if (!job->freeName && sameFile(destination, job->destinationPath, source, job->sourcePath))
        return FM_DRV_EXISTS;
    job->read = stampOf(source, job->sourcePath);
    void *input = FmOpenPath(source, job->sourcePath, "r");
    if (!input)
        return FmDriveFailure(source, FM_DRV_OPEN_FAILED);
    job->total = source->fileSize(source, job->sourcePath);
    job->read.size = job->total;
    if (job->total < 0) {
        const int rc = FmDriveFailure(source, FM_DRV_NOT_FOUND);
        source->close(source, input);
        return rc;
    }

    // A file the copy replaces must be one the system lets this program write.
    uint8_t attr = 0;
    const bool exists =
        !job->freeName && destination->getAttr(destination, job->destinationPath, &attr) == FM_DRV_OK;
    job->output = openUnnamed(destination, job);
    if (job->output)
        job->writing = tWriting::Unnamed;
    else if (destination->rename && !(exists && (attr & FM_ATTR_FOLDER)))
        job->writing = tWriting::Temporary;
    else
        job->writing = tWriting::InPlace;
    char folder[FM_PATH_SIZE];
    job->besideFolder = job->writing == tWriting::Temporary && besideFolder(job, folder);
    if (job->writing == tWriting::Temporary) {
        if (!exists || FmMayWrite(destination, job->destinationPath))
            job->output = FmOpenTempFor(destination, job->besideFolder ? folder : job->destinationPath, "w",
                                        &job->tempPath);
        else
            destination->error = FM_DRV_OPEN_FAILED;
    } else if (job->writing == tWriting::InPlace) {
        job->output = FmOpenPath(destination, job->destinationPath, "w");
    }
    if (!job->output) {
        const int rc = FmDriveFailure(destination, FM_DRV_OPEN_FAILED);
        source->close(source, input);
        return rc;
    }
    int rc = copyBytes(destination, job->output, source, input, uint64_t(job->total), steps);
    source->close(source, input);
    // A file without a name hands its bytes to the system now, as a copy of one file at a time
    // does: a volume that fills fails this file, which goes at once and leaves its room to the
    // next. Only a file of the source's size is a copy: a drive may answer every write in full
    // and still keep less.
    if (rc == FM_DRV_OK && job->writing == tWriting::Unnamed &&
        destination->openFileSize(destination, job->output) != job->total)
        rc = FmDriveFailure(destination, FM_DRV_WRITE_FAILED);
    if (rc != FM_DRV_OK)
        dropCopy(destination, job);
    return rc;
}

// Whether the flush of the job's batch puts its open file on the medium: a file written in place,
// under its name from the start, is not flushed.
bool flushedWithItsBatch(const tCopyJob *job)
{
    return job->output && job->writing != tWriting::InPlace;
}

// Puts the written temporaries of the jobs on the medium: one at a time through the flush slot,
// several at once through the drive's flush of many where it has one, which may flush the whole
// volume (*wholeVolume then 1, else 0). Drive error of them all. each (may be null) gets the drive
// error of each job: where the flush of many fails, which says nothing of which file failed, each
// file is flushed on its own.
int flushCopies(tFmDrive *destination, const std::vector<tCopyJob *> &jobs, int *wholeVolume,
                std::vector<int> *each = nullptr)
{
    *wholeVolume = 0;
    if (each)
        each->assign(jobs.size(), FM_DRV_OK);
    std::vector<void *> handles;
    for (tCopyJob *job : jobs)
        if (flushedWithItsBatch(job))
            handles.push_back(job->output);
    int rc = FM_DRV_OK;
    if (handles.size() > 1 && destination->flushFiles) {
        rc = destination->flushFiles(destination, handles.data(), int(handles.size()), wholeVolume);
        if (rc == FM_DRV_OK || !each || !destination->flush) {
            if (each)
                each->assign(jobs.size(), rc);
            return rc;
        }
        *wholeVolume = 0;
        rc = FM_DRV_OK;
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (!flushedWithItsBatch(jobs[i]))
            continue;
        const int one = destination->flush ? destination->flush(destination, jobs[i]->output) : FM_DRV_OK;
        if (each)
            (*each)[i] = one;
        if (one != FM_DRV_OK && rc == FM_DRV_OK)
            rc = one;
        if (one != FM_DRV_OK && !each)
            return rc;
    }
    return rc;
}

// Closes the flushed destination and gives its temporary the source's time; a file without a
// name stays open until it has one (closed, it would go). Only a file of the source's size after
// its close is a copy: a drive may answer every write in full and still keep less. Drive error; a
// failed job is dropped.
int closeCopy(tFmDrive *destination, tCopyJob *job)
{
    // Its size was checked once written.
    if (job->writing == tWriting::Unnamed) {
        copyTime(destination, nullptr, job->output, job->read);
        return FM_DRV_OK;
    }
    // The time goes through the open file where the drive can: a file system that answers the
    // change with the file's attributes then has them at hand for the close and the size.
    const bool timed = destination->setOpenFileTime != nullptr;
    if (timed)
        copyTime(destination, nullptr, job->output, job->read);
    int rc = destination->close(destination, job->output);
    job->output = nullptr;
    if (rc == FM_DRV_OK && destination->fileSize &&
        destination->fileSize(destination, job->writePath()) != job->total)
        rc = FM_DRV_WRITE_FAILED;
    if (rc != FM_DRV_OK) {
        dropCopy(destination, job);
        return rc;
    }
    if (!timed)
        copyTime(destination, job->writePath(), nullptr, job->read);
    return FM_DRV_OK;
}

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

// Holds the new names of kind, letting go of another kind's first. Drive error.
int holdNewNames(tFmDrive *destination, tNewNames *names, uint32_t kind)
{
    if (names->kind == kind)
        return FM_DRV_OK;
    FmReleaseNewNames(destination, names->hold);
    names->hold = nullptr;
    names->kind = FM_KIND_COUNT;
    const int rc = FmHoldNewNames(destination, kind, &names->hold);
    if (rc == FM_DRV_OK) {
        names->kind = kind;
        names->count = FmCountKind(destination, kind, nullptr);
    }
    return rc;
}

void releaseNewNames(tFmDrive *destination, tNewNames *names)
{
    FmReleaseNewNames(destination, names->hold);
    names->hold = nullptr;
    names->kind = FM_KIND_COUNT;
}

// Whether another program gave a file the new file's name in another letter case while it took
// it (a case-sensitive disk), which would give both one id.
bool twinCame(tFmDrive *destination, const char *path)
{
    return destination->caseTwin && destination->caseTwin(destination, path) == FM_DRV_EXISTS;
}

// Gives the job's temporary its final name, without the folder's flush: over the file there, or
// with newKind below FM_KIND_COUNT as a new file of that kind that no other file may lose: when
// another program takes the name first, the copy takes the next free one and destinationPath says
// which. A new file is not published where the kind holds its maximum already, as counted under
// the hold. names: the hold of the kind folder, taken here when it holds another (or none). The
// lookup is told of a new file, while the hold lasts, so that the next new file's name is chosen
// without a walk. Drive error; on a failure the temporary goes.
int publishCopy(tFmDrive *destination, tCopyJob *job, uint32_t newKind, tNewNames *names)
{
    if (job->writing == tWriting::InPlace) {
        if (newKind < FM_KIND_COUNT)
            FmLookupNoteCreated(destination, newKind, job->destinationPath);
        return FM_DRV_OK;
    }
    int rc = FM_DRV_OK;
    if (newKind >= FM_KIND_COUNT) {
        rc = FmRenameTemp(destination, job->tempPath, job->destinationPath);
    } else {
        // The name is chosen again and taken under the kind folder's hold, so that no other
        // program of ours takes it or its id meanwhile: the wanted one when free, else the first
        // free number; one that another program took anyway makes the copy take the next.
        char wanted[FM_PATH_SIZE];
        std::snprintf(wanted, sizeof wanted, "%s", FmPathBaseName(job->destinationPath));
        rc = holdNewNames(destination, names, newKind);
        if (rc == FM_DRV_OK && names->count >= FmKindTable[newKind].maximum)
            rc = FM_DRV_NOT_FOUND;
        // named: the copy is under destinationPath already, which it gives up for the next name.
        bool named = false;
        for (int attempt = 0; rc == FM_DRV_OK || rc == FM_DRV_EXISTS; ++attempt) {
            int chosen = FM_OK;
            char *next = FmNewFileName(destination, newKind, wanted, &chosen);
            if (!next) {
                rc = chosen == FM_ERR_NOT_FOUND ? FM_DRV_NOT_FOUND : FM_DRV_WRITE_FAILED;
                break;
            }
            char taken[FM_PATH_SIZE];
            std::memcpy(taken, job->destinationPath, FM_PATH_SIZE);
            std::memcpy(job->destinationPath, next, FM_PATH_SIZE);
            std::free(next);
            if (named)
                rc = FmRenameNewTempHeld(destination, taken, job->destinationPath);
            else
                rc = job->writing == tWriting::Unnamed
                         ? destination->linkNew(destination, job->output, job->destinationPath)
                         : FmRenameNewTempHeld(destination, job->tempPath, job->destinationPath);
            if (rc == FM_DRV_OK) {
                named = true;
                // A program that does not hold the folder may take the name in another spelling
                // while this one takes it: looked for once more, such a twin keeps the name.
                if (attempt < FmKindTable[newKind].maximum && twinCame(destination, job->destinationPath))
                    rc = FM_DRV_EXISTS;
            } else if (named) {
                std::memcpy(job->destinationPath, taken, FM_PATH_SIZE);
            }
            if (rc != FM_DRV_EXISTS || attempt >= FmKindTable[newKind].maximum)
                break;
        }
        // Still beside its twin: it stays under that name, a copy that failed.
        if (rc != FM_DRV_OK && named) {
            destination->remove(destination, job->destinationPath);
            if (job->writing == tWriting::Unnamed) {
                destination->close(destination, job->output);
                job->output = nullptr;
            }
            std::free(job->tempPath);
            job->tempPath = nullptr;
            return rc;
        }
        // A named file closes as any other; one whose close fails is not a copy.
        if (rc == FM_DRV_OK && job->writing == tWriting::Unnamed) {
            rc = destination->close(destination, job->output);
            job->output = nullptr;
            if (rc != FM_DRV_OK)
                destination->remove(destination, job->destinationPath);
        }
        if (rc == FM_DRV_OK) {
            FmLookupNoteCreated(destination, newKind, job->destinationPath);
            ++names->count;
        }
    }
    // Not under its name: what it wrote goes (a file without a name still open, or the temporary).
    if (rc != FM_DRV_OK && (job->output || job->tempPath))
        dropCopy(destination, job);
    std::free(job->tempPath);
    job->tempPath = nullptr;
    return rc;
}

bool sameFolder(const char *a, const char *b)
{
    const char *endA = std::strrchr(a, '/');
    const char *endB = std::strrchr(b, '/');
    const size_t lengthA = endA ? size_t(endA - a) : 0;
    const size_t lengthB = endB ? size_t(endB - b) : 0;
    return lengthA == lengthB && std::strncmp(a, b, lengthA) == 0;
}

// FmCopyContents: one copy, on the medium under its name when it returns.
int copyContents(tFmDrive *destination, const char *destinationPath, tFmDrive *source, const char *sourcePath,
                 tFmProgress progress, void *context)
{
    if (!destination || !source || !destinationPath || !sourcePath)
        return FM_DRV_OPEN_FAILED;
    tFmOperation onSource(source), onDestination(destination);
    tCopyJob job;
    job.sourcePath = sourcePath;
    if (std::strlen(destinationPath) >= size_t(FM_PATH_SIZE))
        return FM_DRV_BAD_PATH;
    std::strcpy(job.destinationPath, destinationPath);
    tSteps steps;
    steps.progress = progress;
    steps.context = context;
    int rc = writeCopy(destination, &job, source, steps);
    if (rc != FM_DRV_OK)
        return rc;
    int wholeVolume = 0;
    const int flushed = flushCopies(destination, {&job}, &wholeVolume);
    if (flushed != FM_DRV_OK) {
        dropCopy(destination, &job);
        return flushed;
    }
    rc = closeCopy(destination, &job);
    if (rc == FM_DRV_OK)
        rc = publishCopy(destination, &job, FM_KIND_COUNT, nullptr);
    if (rc == FM_DRV_OK && job.writing == tWriting::Temporary && destination->flushFolder)
        rc = destination->flushFolder(destination, job.destinationPath);
    return rc;
}

// --- Batches ---------------------------------------------------------------------------------
// FmCopyFiles copies its items in batches, as a pipeline: a batch is written while the one before
// it is flushed on a thread of its own, and the one before that, published, settles once that flush
// is over, on the medium with it where it flushed the whole volume. Each file and each batch keeps
// the stage it reached.

// Where a file of a batch is. The steps go down the list as far as Settled; a step that fails ends
// in Failed, a stop in Dropped.
enum class tFileStage
{
    Checking,      // taken into its batch, its checks under way (prepareFile)
    Prepared,      // checked and named, to be written
    Written,       // its bytes written (writeCopy), open, not under its name
    Flushed,       // its batch's flush is over, and did not fail it
    Closed,        // closed with the source's time (closeCopy; a file without a name stays open)
    Published,     // under its name (publishCopy)
    FolderFlushed, // its name on the medium where the drive can: its folder flushed, or the whole
                   // volume with the next batch's flush
    Finished,      // its read-only bit and a new file's id taken (finishFile): copied
    Settled,       // copied, and the feedback heard of it with its batch
    Failed,        // a step failed: its result says which, and what it wrote went (a name whose folder
                   // could not be flushed stays)
    Dropped,       // a stop came first: nothing of it stays, its result is 0
};

// Where a batch is. FmCopyFiles holds at most three: the one being prepared and written, the one
// before it (Flushing) and the one before that (Published or Dropped).
enum class tBatchStage
{
    None,      // no batch: an empty place of the pipeline
    Preparing, // its files checked and named, before any of them is written
    Writing,   // its files written one after the other; before each, the batch before takes its
               // names where its flush is over
    Flushing,  // its written files on their way to the medium (tBatchFlush), while the next is written
    Published, // its files under their names, until the next batch's flush is over: it then settles
    Dropped,   // a stop, or a 0 from mayPublish, came before its publication: what it wrote went
    Settled,   // its files have their final results, and the feedback heard of them
};

// The result of an item that FmCopyFiles has not carried to its end; no store result is negative.
// An item the copy never reached answers 0.
constexpr int kNotDoneYet = -1;

// One file of a batch: what FmCopyFiles learnt of it before its copy, and the copy.
struct tBatchFile
{
    tFmCopyItem *item = nullptr;
    int index = 0;
    char *sourcePath = nullptr;
    uint8_t attr = 0;
    uint32_t kind = 0;
    tFileStage stage = tFileStage::Checking;
    tCopyJob job;
};

// A batch: items[first] to items[last - 1], each as a file of the batch, and where it is.
struct tBatch
{
    std::vector<tBatchFile> files;
    int first = 0;
    int last = 0;
    tBatchStage stage = tBatchStage::None;
};

void freeBatchFile(tBatchFile *file)
{
    std::free(file->sourcePath);
    file->sourcePath = nullptr;
}

// Where the new files of a batch are written under a temporary name (a volume without files that
// have no name), each goes beside its kind folder, in the store's top folder, once the kind folder
// (counted, -1 where not counted) holds more entries than the top folder will with all the batch's
// temporaries: on FAT each create searches its folder from the start, so a create in the smaller
// folder and a rename into the kind folder cost less than a create in the kind folder. On a volume
// known to name new files by a looked-up rename (fewNamed), whose batches into a folder of few
// files stay small, they always go beside.
void placeTemporaries(tBatch &batch, const int counted[FM_KIND_COUNT], bool fewNamed)
{
    int newFiles = 0;
    for (const tBatchFile &file : batch.files)
        newFiles += file.stage == tFileStage::Prepared && file.job.freeName;
    for (tBatchFile &file : batch.files)
        file.job.besideFolder = file.stage == tFileStage::Prepared && file.job.freeName &&
                                (fewNamed || counted[file.kind] >= int(FM_KIND_COUNT) + newFiles);
}

// Whether the destination writes new files under temporaries and gives them their names by a rename
// looked up just before, as far as the copies learnt: a volume that keeps no files without a name
// and has not renamed without replacing (FmRenameNewTempHeld).
bool namesByLookedUpRename(const tFmDrive *destination)
{
    const bool unnamed = destination->openUnnamed && destination->linkNew && destination->openFileSize &&
                         !FmDriveRefuses(destination, FM_REFUSED_UNNAMED);
    return !unnamed && !FmDriveRefuses(destination, FM_DONE_RENAME_NEW);
}

// Whether a batch's next file goes into a kind folder that holds few files (or one not counted yet):
// on a volume whose new files take their names by a looked-up rename (a FAT folder served from user
// space, read from its start at each name), a batch into such a folder stays small
// (FM_BATCH_NAMED_FILES), so that few temporaries stand beside it at once. Into a folder of more
// files the renames cost less with no create between them, and the batch is whole.
bool fewFilesIn(const int counted[FM_KIND_COUNT], uint32_t kind)
{
    return kind >= FM_KIND_COUNT || counted[kind] < int(FM_KIND_COUNT) + FM_BATCH_NAMED_FILES;
}

// The checks of a copy before any byte moves and its destination's name: a new file of the source's
// kind (its own name where free, else the first free number; pending more files of that kind
// already written in the batch), or the file of overId it replaces. Store result.
int prepareFile(tFmDrive *source, tFmDrive *destination, tBatchFile *file, int pendingOfKind, int *counted)
{
    tFmCopyItem *item = file->item;
    const bool over = item->overId != 0;
    if (!FmIsValidId(item->sourceId) || (over && !FmIsValidId(item->overId)) ||
        (over && source == destination && item->sourceId == item->overId))
        return FM_ERR_BAD_ID;
    lockDrive(source);
    if (destination != source)
        lockDrive(destination);
    const bool busy = slotHolds(source, item->sourceId) || (over && slotHolds(destination, item->overId));
    if (destination != source)
        unlockDrive(destination);
    unlockDrive(source);
    if (busy)
        return FM_ERR_FILE_OPEN;

    int rc = FM_OK;
    file->sourcePath = FmPathById(source, item->sourceId, &rc);
    if (!file->sourcePath)
        return rc;
    file->job.sourcePath = file->sourcePath;
    file->kind = FmIdKind(item->sourceId);
    if (over) {
        char *destinationPath = FmPathById(destination, item->overId, &rc);
        if (!destinationPath)
            return rc;
        std::memcpy(file->job.destinationPath, destinationPath, FM_PATH_SIZE);
        std::free(destinationPath);
        uint8_t destinationAttr = 0;
        if (sameFile(destination, file->job.destinationPath, source, file->sourcePath))
            return FM_ERR_BAD_ID;
        if (!destination->getAttr)
            return FM_ERR_ARGUMENT;
        const int got = destination->getAttr(destination, file->job.destinationPath, &destinationAttr);
        if (got != FM_DRV_OK)
            return FmMapError(got);
        if (destinationAttr & FM_ATTR_READONLY)
            return FmMapError(FM_DRV_WRITE_FAILED); // never unprotected to be written over
        return sourceAttributes(source, file->sourcePath, &file->attr);
    }
    // Counted once a batch: its own temporaries change the folder, not the count.
    if (counted[file->kind] < 0)
        counted[file->kind] = FmCountKind(destination, file->kind, nullptr);
    if (counted[file->kind] + pendingOfKind >= FmKindTable[file->kind].maximum)
        return FM_ERR_NOT_FOUND;
    // The attributes are read first, so that this failure costs no copy.
    rc = sourceAttributes(source, file->sourcePath, &file->attr);
    if (rc != FM_OK)
        return rc;
    file->job.freeName = true;
    // A copy that takes its name once written (a drive with rename) chooses it then, under the kind
    // folder's hold: until then its path is the source's name in the kind folder, which it is
    // written beside.
    char folder[FM_PATH_SIZE];
    FmKindFolder(file->kind, folder);
    const int length = std::snprintf(file->job.destinationPath, FM_PATH_SIZE, "%s/%s", folder,
                                     FmPathBaseName(file->sourcePath));
    if (destination->rename && length > 0 && length < FM_PATH_SIZE)
        return FM_OK;
    char *destinationPath = FmNewFileName(destination, file->kind, FmPathBaseName(file->sourcePath), &rc);
    if (!destinationPath)
        return rc;
    std::memcpy(file->job.destinationPath, destinationPath, FM_PATH_SIZE);
    std::free(destinationPath);
    return FM_OK;
}

// After its publication: the read-only bit of the source (set on a new file, taken over by a
// replaced one), and a new file's id. Store result; a copy that cannot take the bit goes.
int finishFile(tFmDrive *destination, tBatchFile *file)
{
    tFmCopyItem *item = file->item;
    const bool over = item->overId != 0;
    const char *path = file->job.destinationPath;
    if (over || (file->attr & FM_ATTR_READONLY)) {
        const int rc = FmSetReadOnly(destination, path, file->attr & FM_ATTR_READONLY);
        if (rc != FM_OK) {
            destination->remove(destination, path);
            return rc;
        }
    }
    if (!over)
        item->newId = FmMakeFileId(file->kind, path);
    item->read = file->job.read;
    return FM_OK;
}

bool mayGoOn(const tFmCopyFeedback *feedback)
{
    return !feedback || !feedback->goOn || feedback->goOn(feedback->context);
}

bool mayPublish(const tFmCopyFeedback *feedback)
{
    return !feedback || !feedback->mayPublish || feedback->mayPublish(feedback->context);
}

// A file that a step failed: drive error, which its result answers mapped.
void failFile(tBatchFile *file, int driveError)
{
    file->item->result = FmMapError(driveError);
    file->stage = tFileStage::Failed;
}

// A file that a stop came before: not copied, its result 0.
void dropFile(tBatchFile *file)
{
    file->item->result = 0;
    file->stage = tFileStage::Dropped;
}

// Drops the written files of a batch that is not to be published, unflushed (or flushed, before
// they take their names); their result is 0, not copied.
void dropBatch(tFmDrive *destination, tBatch &batch)
{
    for (tBatchFile &file : batch.files) {
        if (file.stage != tFileStage::Written && file.stage != tFileStage::Flushed)
            continue;
        dropCopy(destination, &file.job);
        dropFile(&file);
    }
    batch.stage = tBatchStage::Dropped;
}

// Closes and publishes the written files of a batch once flushed has the answer of each one's
// flush (the files of the flush's jobs, in order): they take their names only once all of them
// that are to be published are on the medium. False when the feedback stopped the batch before its
// publication (its files then go).
bool publishBatch(tFmDrive *destination, tBatch &batch, const std::vector<int> &flushed,
                  const tFmCopyFeedback *feedback)
{
    size_t job = 0;
    bool any = false;
    for (tBatchFile &file : batch.files) {
        if (file.stage != tFileStage::Written)
            continue;
        const int rc = job < flushed.size() ? flushed[job] : FM_DRV_WRITE_FAILED;
        ++job;
        if (rc == FM_DRV_OK) {
            file.stage = tFileStage::Flushed;
            any = true;
            continue;
        }
        dropCopy(destination, &file.job);
        failFile(&file, rc);
    }
    if (any && !mayPublish(feedback)) {
        dropBatch(destination, batch);
        return false;
    }
    for (tBatchFile &file : batch.files) {
        if (file.stage != tFileStage::Flushed)
            continue;
        const int rc = closeCopy(destination, &file.job);
        if (rc == FM_DRV_OK)
            file.stage = tFileStage::Closed;
        else
            failFile(&file, rc);
    }
    // The renames, with the hold of a kind folder taken once for a run of new files of its kind.
    tNewNames names;
    for (tBatchFile &file : batch.files) {
        if (file.stage != tFileStage::Closed)
            continue;
        const int rc =
            publishCopy(destination, &file.job, file.item->overId ? FM_KIND_COUNT : file.kind, &names);
        if (rc == FM_DRV_OK)
            file.stage = tFileStage::Published;
        else
            failFile(&file, rc);
    }
    releaseNewNames(destination, &names);
    batch.stage = tBatchStage::Published;
    return true;
}

// Flushes once each folder that holds the published files of the batch, or with beside the folder
// that held the temporaries written beside their folders; a folder that cannot be flushed fails
// the copies concerned (they keep their names).
void flushFoldersOf(tFmDrive *destination, tBatch &batch, bool beside)
{
    std::vector<tBatchFile> &files = batch.files;
    const auto concerned = [beside](const tBatchFile &file) {
        return file.stage == tFileStage::Published && (!beside || file.job.besideFolder);
    };
    for (size_t i = 0; i < files.size(); ++i) {
        const char *path = files[i].job.destinationPath;
        if (!concerned(files[i]))
            continue;
        bool first = true;
        for (size_t j = 0; j < i && first; ++j)
            first = !(concerned(files[j]) && sameFolder(files[j].job.destinationPath, path));
        // The drive flushes the folder that holds the path it is given.
        char folder[FM_PATH_SIZE];
        if (!first || (beside && !FmPathSlice(path, 0, -2, folder)))
            continue;
        const int rc = destination->flushFolder(destination, beside ? folder : path);
        if (rc == FM_DRV_OK)
            continue;
        for (size_t j = i + 1; j < files.size(); ++j)
            if (concerned(files[j]) && sameFolder(files[j].job.destinationPath, path))
                failFile(&files[j], rc);
        failFile(&files[i], rc);
    }
}

// Settles a published or dropped batch: unless onMedium (a flush of the whole volume came after its
// renames), each folder is flushed once, and a folder that cannot be fails the copies that went
// into it (they keep their names); then the copies take their read-only bits and the feedback
// hears of the batch. An empty place, or a batch settled already, stays as it is.
void settleBatch(tFmDrive *destination, tBatch &batch, bool onMedium, const tFmCopyFeedback *feedback)
{
    if (batch.stage != tBatchStage::Published && batch.stage != tBatchStage::Dropped)
        return;
    // The folders that held temporaries beside the new files' folders first: where the medium then
    // keeps only one of a file's two entries, it is its temporary's removal, not a second name.
    if (!onMedium && destination->flushFolder && destination->rename) {
        flushFoldersOf(destination, batch, true);
        flushFoldersOf(destination, batch, false);
    }
    for (tBatchFile &file : batch.files)
        if (file.stage == tFileStage::Published)
            file.stage = tFileStage::FolderFlushed;
    for (tBatchFile &file : batch.files) {
        if (file.stage == tFileStage::FolderFlushed) {
            file.item->result = finishFile(destination, &file);
            file.stage = file.item->result == FM_OK ? tFileStage::Finished : tFileStage::Failed;
        }
        freeBatchFile(&file);
    }
    // Every file of the batch has its final result.
    for (tBatchFile &file : batch.files)
        if (file.stage == tFileStage::Finished)
            file.stage = tFileStage::Settled;
    batch.stage = tBatchStage::Settled;
    if (feedback && feedback->settled && batch.last > batch.first)
        feedback->settled(batch.first, batch.last, feedback->context);
    batch.files.clear();
}

// The flush of a written batch: on a thread of its own while the next batch is written, where
// another batch follows, as the flush waits for the medium and the writes for the program.
struct tBatchFlush
{
    tFmDrive *destination = nullptr;
    std::vector<tCopyJob *> jobs;
    int result = FM_DRV_OK;
    std::vector<int> each; // of each job
    int wholeVolume = 0;
    std::atomic<bool> done{false};
    pthread_t thread{};
    bool threaded = false; // a thread runs it, to be joined

    static void *run(void *self)
    {
        auto *flush = static_cast<tBatchFlush *>(self);
        flush->result = flushCopies(flush->destination, flush->jobs, &flush->wholeVolume, &flush->each);
        flush->done.store(true, std::memory_order_release);
        return nullptr;
    }
    // Where no thread can start, the flush is made here.
    void start(tFmDrive *drive, tBatch &batch, bool alongside)
    {
        destination = drive;
        jobs.clear();
        for (tBatchFile &file : batch.files)
            if (file.stage == tFileStage::Written)
                jobs.push_back(&file.job);
        result = FM_DRV_OK;
        wholeVolume = 0;
        done.store(false, std::memory_order_relaxed);
        threaded = alongside && pthread_create(&thread, nullptr, run, this) == 0;
        if (!threaded)
            run(this);
    }
    bool finished() const { return done.load(std::memory_order_acquire); }
    // The flush's drive error, once it is over.
    int wait()
    {
        if (threaded)
            pthread_join(thread, nullptr);
        threaded = false;
        return result;
    }
};

// One FmCopyFiles: its items and feedback, the batches of its pipeline, and how far it went.
struct tCopyFiles
{
    tFmDrive *source = nullptr;
    tFmDrive *destination = nullptr;
    tFmCopyItem *items = nullptr;
    int count = 0;
    const tFmCopyFeedback *feedback = nullptr;
    int next = 0; // the first item not taken into a batch yet
    // A stop came (goOn or mayPublish answered 0): no file is written after it.
    bool stopped = false;
    tBatch published;  // the batch before the written one, until it settles
    tBatch written;    // the batch before the one under way, until its files have their names
    tBatchFlush flush; // of the written batch
    // The most files of a batch.
    int batchFiles = FM_BATCH_FILES;
    // A file tried again for want of a descriptor, and the batch size to keep to once its open
    // succeeds with fewer files open: an open that fails for another reason changes no batch.
    int retried = -1;
    int retriedFiles = 0;
};

// Once the written batch's flush is over, the batch published before it settles (on the medium
// with that flush where it flushed the whole volume) and the written batch takes its names,
// becoming the published one and leaving its place empty. False when the feedback stopped the
// copies at its publication.
bool publishWritten(tCopyFiles &copy)
{
    const int flushed = copy.flush.wait();
    settleBatch(copy.destination, copy.published, flushed == FM_DRV_OK && copy.flush.wholeVolume,
                copy.feedback);
    const bool goOn = publishBatch(copy.destination, copy.written, copy.flush.each, copy.feedback);
    copy.published = std::move(copy.written);
    copy.written = tBatch{};
    return goOn;
}

// The files of the written batch that hold a descriptor while it is flushed.
int openFiles(const tBatch &written)
{
    if (written.stage != tBatchStage::Flushing)
        return 0;
    int open = 0;
    for (const tBatchFile &file : written.files)
        open += file.stage == tFileStage::Written;
    return open;
}

// The files of a batch: two batches are open at once, a descriptor for each of their files, and
// they take at most half of the process's limit, leaving the rest to the program.
int batchFilesWithin()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return FM_BATCH_FILES;
    return int(std::min<rlim_t>(std::max<rlim_t>(limit.rlim_cur / 4, 1), FM_BATCH_FILES));
}

// Takes the next items into the batch with their checks and names, while no temporary of the
// batch changes the folders: they are answered from one walk of each. The batch holds at most
// copy.batchFiles files and ends once they hold FM_BATCH_BYTES; a file of that size is a batch of
// its own; where new files take their names by a looked-up rename (fewNamed), a batch into a folder
// of few files holds FM_BATCH_NAMED_FILES. counted: the files of each kind, counted once a batch.
void prepareBatch(tCopyFiles &copy, tBatch &batch, int counted[FM_KIND_COUNT], bool fewNamed)
{
    batch.files.reserve(size_t(std::min(copy.count - copy.next, copy.batchFiles)));
    uint64_t bytes = 0;
    int prepared = 0;
    while (copy.next < copy.count && prepared < copy.batchFiles && bytes < FM_BATCH_BYTES) {
        if (fewNamed && prepared >= FM_BATCH_NAMED_FILES &&
            fewFilesIn(counted, FmIdKind(copy.items[copy.next].sourceId)))
            break;
        if (!mayGoOn(copy.feedback)) {
            copy.stopped = true;
            break;
        }
        tBatchFile file;
        file.item = &copy.items[copy.next];
        file.index = copy.next;
        // The new files of this batch so far and those of the batch before, which are not in
        // their folder yet, count towards the kind's maximum.
        int pendingOfKind = 0;
        const uint32_t kind = FmIdKind(file.item->sourceId);
        for (const tBatchFile &other : batch.files)
            pendingOfKind += other.stage == tFileStage::Prepared && !other.item->overId && other.kind == kind;
        for (const tBatchFile &other : copy.written.files)
            pendingOfKind += other.stage == tFileStage::Written && !other.item->overId && other.kind == kind;
        const int rc =
            prepareFile(copy.source, copy.destination, &file, file.item->overId ? 0 : pendingOfKind, counted);
        const int64_t size =
            rc == FM_OK && copy.source->fileSize ? copy.source->fileSize(copy.source, file.sourcePath) : 0;
        // A large file is a batch of its own.
        if (prepared > 0 && uint64_t(std::max<int64_t>(size, 0)) >= FM_BATCH_BYTES) {
            freeBatchFile(&file);
            break;
        }
        ++copy.next;
        file.stage = rc == FM_OK ? tFileStage::Prepared : tFileStage::Failed;
        file.item->result = rc == FM_OK ? kNotDoneYet : rc;
        if (file.stage == tFileStage::Prepared) {
            ++prepared;
            bytes += uint64_t(std::max<int64_t>(size, 0));
        }
        batch.files.push_back(file);
    }
}

// Writes the prepared files of the batch one after the other; before each, the batch before takes
// its names where its flush is over. The batch ends early at a file whose open found no descriptor
// while files of the copy held some, and where the volume turns out, as the batch is written, to
// name new files by a looked-up rename, once FM_BATCH_NAMED_FILES files went under temporaries and
// the last into a folder of few files: the files from there on go to the next batch.
void writeBatch(tCopyFiles &copy, tBatch &batch, const int counted[FM_KIND_COUNT], bool fewNamed)
{
    int writtenHere = 0;
    int temporaries = 0;               // files of the batch written under a temporary name
    size_t again = batch.files.size(); // the first file to be tried again in the next batch
    for (size_t i = 0; i < batch.files.size(); ++i) {
        tBatchFile &file = batch.files[i];
        // The batch before takes its names as soon as it is on the medium.
        if (copy.written.stage == tBatchStage::Flushing && copy.flush.finished() && !publishWritten(copy))
            copy.stopped = true;
        if (file.stage != tFileStage::Prepared)
            continue;
        if (copy.stopped || !mayGoOn(copy.feedback)) {
            copy.stopped = true;
            dropFile(&file);
            continue;
        }
        tSteps steps;
        steps.feedback = copy.feedback;
        steps.index = file.index;
        const int copied = writeCopy(copy.destination, &file.job, copy.source, steps);
        const int open = writtenHere + openFiles(copy.written);
        // An open that fails while files of the copy hold descriptors may have found none left:
        // the batch ends here, and the file is tried again once fewer are open.
        if (copied == FM_DRV_OPEN_FAILED && open > 0) {
            again = i;
            copy.retried = file.index;
            copy.retriedFiles = std::max(1, open / 2);
            break;
        }
        if (copied == FM_DRV_OK && file.index == copy.retried)
            copy.batchFiles = std::min(copy.batchFiles, copy.retriedFiles);
        if (copied == FM_DRV_OK) {
            file.stage = tFileStage::Written;
            ++writtenHere;
        } else if (copied == kStopped) {
            copy.stopped = true;
            dropFile(&file);
        } else {
            failFile(&file, copied);
        }
        // A volume found to keep no files without a name as this batch is written: the rest waits
        // for the next batch.
        temporaries += file.stage == tFileStage::Written && file.job.writing == tWriting::Temporary;
        if (!fewNamed && temporaries >= FM_BATCH_NAMED_FILES && namesByLookedUpRename(copy.destination) &&
            fewFilesIn(counted, file.kind)) {
            again = i + 1;
            break;
        }
    }
    if (again < batch.files.size()) {
        copy.next = batch.files[again].index;
        for (size_t i = again; i < batch.files.size(); ++i) {
            batch.files[i].item->result = kNotDoneYet;
            freeBatchFile(&batch.files[i]);
        }
        batch.files.resize(again);
    }
    batch.last = copy.next;
}

// Once the batch is written, the batch before takes its names before this batch's flush starts,
// which puts them on the medium too where it flushes the whole volume, and this batch's flush
// starts: it is the written batch. After a stop, what is not to be published goes unflushed: this
// batch at once, the batch before once the flush it began is over, after the batch published
// before it settled; false then, every batch settled.
bool flushBatch(tCopyFiles &copy, tBatch &batch)
{
    // After a stop, what is not to be published is dropped without a flush.
    bool drop = copy.stopped && !mayPublish(copy.feedback);
    if (!drop && copy.written.stage == tBatchStage::Flushing && !publishWritten(copy))
        copy.stopped = drop = true;
    // A stop that came while the last file's bytes or the batch before's names were written.
    if (!drop && !copy.stopped && !mayGoOn(copy.feedback)) {
        copy.stopped = true;
        drop = !mayPublish(copy.feedback);
    }
    if (drop) {
        dropBatch(copy.destination, batch);
        settleBatch(copy.destination, copy.published, false, copy.feedback);
        if (copy.written.stage == tBatchStage::Flushing) {
            copy.flush.wait();
            dropBatch(copy.destination, copy.written);
            settleBatch(copy.destination, copy.written, false, copy.feedback);
        }
        settleBatch(copy.destination, batch, false, copy.feedback);
        return false;
    }
    batch.stage = tBatchStage::Flushing;
    copy.written = std::move(batch);
    copy.flush.start(copy.destination, copy.written, copy.next < copy.count);
    return true;
}

} // namespace

int FmCopyContents(tFmDrive *destination, const char *destinationPath, tFmDrive *source,
                   const char *sourcePath, tFmProgress progress, void *context)
{
    return copyContents(destination, destinationPath, source, sourcePath, progress, context);
}

int FmCopyFiles(tFmDrive *source, tFmDrive *destination, tFmCopyItem *items, int count,
                const tFmCopyFeedback *feedback)
{
    if (!items || count <= 0)
        return 0;
    for (int i = 0; i < count; ++i) {
        items[i].newId = kNoId;
        items[i].result = source && destination ? kNotDoneYet : FM_ERR_ARGUMENT;
    }
    if (!source || !destination)
        return 0;
    tCopyFiles copy;
    copy.source = source;
    copy.destination = destination;
    copy.items = items;
    copy.count = count;
    copy.feedback = feedback;
    copy.batchFiles = batchFilesWithin();
    while (copy.next < count && !copy.stopped) {
        // One operation a batch: what the drives resolved for one file serves the next.
        tFmOperation onSource(source), onDestination(destination);
        tBatch batch;
        batch.first = copy.next;
        batch.stage = tBatchStage::Preparing;
        int counted[FM_KIND_COUNT];
        std::fill(counted, counted + FM_KIND_COUNT, -1);
        // The first batch onto a drive learns as it writes whether the batch is to stay small.
        const bool fewNamed = namesByLookedUpRename(destination);
        prepareBatch(copy, batch, counted, fewNamed);
        placeTemporaries(batch, counted, fewNamed);
        batch.stage = tBatchStage::Writing;
        writeBatch(copy, batch, counted, fewNamed);
        if (!flushBatch(copy, batch))
            break;
    }
    {
        tFmOperation onSource(source), onDestination(destination);
        if (copy.written.stage == tBatchStage::Flushing)
            publishWritten(copy);
        settleBatch(destination, copy.published, false, feedback);
    }
    int copied = 0;
    for (int i = 0; i < count; ++i) {
        // An item the copy never reached is not copied.
        if (items[i].result == kNotDoneYet)
            items[i].result = 0;
        copied += items[i].result == FM_OK;
    }
    return copied;
}

int FmCopyFile(tFmDrive *source, uint32_t sourceId, tFmDrive *destination, uint32_t *newId)
{
    if (newId)
        *newId = kNoId;
    if (!source)
        return FM_ERR_ARGUMENT;
    if (!FmIsValidId(sourceId))
        return FM_ERR_BAD_ID;
    if (!destination)
        return FM_ERR_ARGUMENT;
    tFmCopyItem item{sourceId, 0, kNoId, 0};
    FmCopyFiles(source, destination, &item, 1, nullptr);
    if (newId)
        *newId = item.newId;
    return item.result;
}

int FmCopyOver(tFmDrive *destination, uint32_t destinationId, tFmDrive *source, uint32_t sourceId)
{
    if (!destination)
        return FM_ERR_ARGUMENT;
    if (!FmIsValidId(destinationId))
        return FM_ERR_BAD_ID;
    if (!source)
        return FM_ERR_ARGUMENT;
    tFmCopyItem item{sourceId, destinationId, kNoId, 0};
    FmCopyFiles(source, destination, &item, 1, nullptr);
    return item.result;
}
