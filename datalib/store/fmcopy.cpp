// Copies between drives: the bytes of one path to another, and the copy of one file by id (its
// publication included); the batches of many are in fmcopy_batches.cpp.
#include "store/copies.h"

#include "store/copy_job.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/fmpath.h"
#include "store/kinds.h"
#include "store/publication.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace FmCopyJob;

namespace {

bool copySlotsPresent(const tFmDrive *destination, const tFmDrive *source)
{
    return source->open && source->read && source->close && source->fileSize && destination->open &&
           destination->write && destination->close && destination->remove && destination->getAttr;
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

// Moves bytes from input to output in blocks, in the system where both drives can, else by read
// and write; with given, writes those bytes instead and reads no input. Drive error, never 0 on a
// failure, kStopped when the steps stopped it.
int copyBytes(tFmDrive *destination, void *output, tFmDrive *source, void *input, const char *given,
              uint64_t bytes, const tSteps &steps)
{
    int rc = FM_DRV_OK;
    // A file of one block costs the system more to copy than to read and write.
    bool inSystem = !given && bytes > FM_COPY_BLOCK_SIZE && destination->copyRange &&
                    destination->copyRange == source->copyRange;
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
        if (!given && !buffer) {
            buffer = static_cast<char *>(std::malloc(std::min<uint64_t>(bytes, FM_COPY_BLOCK_SIZE)));
            if (!buffer) {
                rc = FM_DRV_NO_MEMORY;
                break;
            }
        }
        // The error word is shared with other threads: a failure never reads as 0.
        if (!given && source->read(source, buffer, block, 1, input) != 1)
            rc = FmDriveFailure(source, FM_DRV_READ_FAILED);
        else if (destination->write(destination, given ? given + done : buffer, block, 1, output) != 1)
            rc = FmDriveFailure(destination, FM_DRV_WRITE_FAILED);
        else
            done += block;
    }
    if (rc == FM_DRV_OK)
        steps.step(bytes, bytes);
    std::free(buffer);
    return rc;
}

// Whether the flush of the job's batch puts its open file on the medium: a file written in place,
// under its name from the start, is not flushed.
bool flushedWithItsBatch(const tCopyJob *job)
{
    return job->output && job->writing != tWriting::InPlace;
}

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

// Whether another program gave a file the new file's name in another letter case while it took
// it (a case-sensitive disk), which would give both one id.
bool twinCame(tFmDrive *destination, const char *path)
{
    return destination->caseTwin && destination->caseTwin(destination, path) == FM_DRV_EXISTS;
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

} // namespace

namespace FmCopyJob {

tFmFileStamp stampOf(tFmDrive *source, const char *path)
{
    tFmFileStamp read{};
    read.identified =
        source->fileIdentity && source->fileIdentity(source, path, &read.device, &read.node) == FM_DRV_OK;
    read.known = source->getTime && source->getTime(source, path, &read.time, &read.date) == FM_DRV_OK;
    return read;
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

bool sameFile(tFmDrive *first, const char *firstPath, tFmDrive *second, const char *secondPath)
{
    if (first == second && FmPathTextEqual(firstPath, secondPath))
        return true;
    if (!first->fileIdentity || first->fileIdentity != second->fileIdentity)
        return false;
    uint64_t firstDevice = 0, firstNode = 0, secondDevice = 0, secondNode = 0;
    return first->fileIdentity(first, firstPath, &firstDevice, &firstNode) == FM_DRV_OK &&
           second->fileIdentity(second, secondPath, &secondDevice, &secondNode) == FM_DRV_OK &&
           firstDevice == secondDevice && firstNode == secondNode;
}

int sourceAttributes(tFmDrive *source, const char *path, uint8_t *attr)
{
    *attr = 0;
    const int rc = source->getAttr ? source->getAttr(source, path, attr) : FM_DRV_UNSUPPORTED;
    return FmMapError(rc);
}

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

bool besideFolder(const tCopyJob *job, char *folder)
{
    return job->besideFolder && FmPathCount(job->destinationPath) > 2 &&
           FmPathSlice(job->destinationPath, 0, -2, folder);
}

int writeCopy(tFmDrive *destination, tCopyJob *job, tFmDrive *source, const tSteps &steps)
{
    if (!copySlotsPresent(destination, source))
        return FM_DRV_OPEN_FAILED;
    if (!job->freeName && sameFile(destination, job->destinationPath, source, job->sourcePath))
        return FM_DRV_EXISTS;
    // Bytes read before are written as they are; the source was taken as it stood then.
    void *input = nullptr;
    if (!job->given) {
        job->read = stampOf(source, job->sourcePath);
        input = FmOpenPath(source, job->sourcePath, "r");
        if (!input)
            return FmDriveFailure(source, FM_DRV_OPEN_FAILED);
        job->total = source->fileSize(source, job->sourcePath);
        job->read.size = job->total;
        if (job->total < 0) {
            const int rc = FmDriveFailure(source, FM_DRV_NOT_FOUND);
            source->close(source, input);
            return rc;
        }
    }
    const auto closeInput = [source, &input]() {
        if (input)
            source->close(source, input);
        input = nullptr;
    };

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
        closeInput();
        return rc;
    }
    int rc = copyBytes(destination, job->output, source, input, job->given, uint64_t(job->total), steps);
    closeInput();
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

int flushCopies(tFmDrive *destination, const std::vector<tCopyJob *> &jobs, int *wholeVolume,
                std::vector<int> *each)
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

void releaseNewNames(tFmDrive *destination, tNewNames *names)
{
    FmReleaseNewNames(destination, names->hold);
    names->hold = nullptr;
    names->kind = FM_KIND_COUNT;
}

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
                rc = FmDriveErrorOf(chosen);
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

} // namespace FmCopyJob

int FmCopyContents(tFmDrive *destination, const char *destinationPath, tFmDrive *source,
                   const char *sourcePath, tFmProgress progress, void *context)
{
    return copyContents(destination, destinationPath, source, sourcePath, progress, context);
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

int FmFileStampOf(tFmDrive *drive, uint32_t id, tFmFileStamp *stamp, uint8_t *attr)
{
    if (!stamp || !drive || !drive->fileSize)
        return FM_ERR_ARGUMENT;
    *stamp = tFmFileStamp{};
    // One operation: a drive that resolved the path for the open of the file answers from that.
    tFmOperation operation(drive);
    int rc = FM_OK;
    char *path = FmPathById(drive, id, &rc);
    if (!path)
        return rc;
    uint8_t bits = 0;
    rc = sourceAttributes(drive, path, &bits);
    if (rc == FM_OK) {
        *stamp = stampOf(drive, path);
        stamp->size = drive->fileSize(drive, path);
        if (stamp->size < 0) {
            *stamp = tFmFileStamp{};
            rc = FmMapError(FmDriveFailure(drive, FM_DRV_NOT_FOUND));
        }
    }
    if (attr)
        *attr = bits;
    std::free(path);
    return rc;
}
