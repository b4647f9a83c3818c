// Copies between drives: the bytes of one path to another, and the copies of files by id.
#include "store/fileops.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

bool isOpen(tFmDrive *drive, uint32_t id)
{
    lockDrive(drive);
    const bool open = slotHolds(drive, id);
    unlockDrive(drive);
    return open;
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

// The source's modification time onto the destination, when both drives can; a failure is not one
// of the copy.
void copyTime(tFmDrive *destination, const char *destinationPath, tFmDrive *source, const char *sourcePath)
{
    uint16_t time = 0, date = 0;
    if (source->getTime && destination->setTime &&
        source->getTime(source, sourcePath, &time, &date) == FM_DRV_OK)
        destination->setTime(destination, destinationPath, time, date);
}

// Moves bytes from input to output in blocks, in the system where both drives can, else by read
// and write; drive error, never 0 on a failure.
int copyBytes(tFmDrive *destination, void *output, tFmDrive *source, void *input, uint64_t bytes,
              tFmProgress progress, void *context)
{
    int rc = FM_DRV_OK;
    // A file of one block costs the system more to copy than to read and write.
    bool inSystem =
        bytes > FM_COPY_BLOCK_SIZE && destination->copyRange && destination->copyRange == source->copyRange;
    char *buffer = nullptr;
    uint64_t done = 0;
    while (rc == FM_DRV_OK && done < bytes) {
        if (progress)
            progress(done, bytes, context);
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
    if (rc == FM_DRV_OK && progress)
        progress(bytes, bytes, context);
    std::free(buffer);
    return rc;
}

} // namespace

namespace {

// Gives the whole copy at tempPath a new file's name of the kind: the wanted one (destinationPath's
// last component) when free, else the first free number, chosen and published under the kind
// folder's hold so that no other program of ours takes the name or its id meanwhile; another
// program that took a name anyway makes the copy take the next one. destinationPath says which.
int publishNewCopy(tFmDrive *destination, const char *tempPath, char *destinationPath, uint32_t kind)
{
    char wanted[FM_PATH_SIZE];
    std::snprintf(wanted, sizeof wanted, "%s", FmPathBaseName(destinationPath));
    void *hold = nullptr;
    int rc = FmHoldNewNames(destination, kind, &hold);
    for (int attempt = 0; rc == FM_DRV_OK; ++attempt) {
        int named = FM_OK;
        char *next = FmNewFileName(destination, kind, wanted, &named);
        if (!next) {
            rc = named == FM_ERR_NOT_FOUND ? FM_DRV_NOT_FOUND : FM_DRV_WRITE_FAILED;
            break;
        }
        std::memcpy(destinationPath, next, FM_PATH_SIZE);
        std::free(next);
        rc = FmPublishNewTemp(destination, tempPath, destinationPath);
        if (rc != FM_DRV_EXISTS || attempt >= FmKindTable[kind].maximum)
            break;
    }
    FmReleaseNewNames(destination, hold);
    return rc;
}

// FmCopyContents; with newKind below FM_KIND_COUNT the destination is a new file of that kind whose
// name (destinationPath, FM_PATH_SIZE bytes) no other file may lose: when another program takes it
// first, the copy takes the next free name and destinationPath says which.
int copyContents(tFmDrive *destination, char *destinationPath, tFmDrive *source, const char *sourcePath,
                 tFmProgress progress, void *context, uint32_t newKind)
{
    if (!destination || !source || !destinationPath || !sourcePath || !copySlotsPresent(destination, source))
        return FM_DRV_OPEN_FAILED;
    tFmOperation onSource(source), onDestination(destination);
    if (sameFile(destination, destinationPath, source, sourcePath))
        return FM_DRV_EXISTS;

    void *input = FmOpenPath(source, sourcePath, "r");
    if (!input)
        return FmDriveFailure(source, FM_DRV_OPEN_FAILED);
    const int64_t total = source->fileSize(source, sourcePath);
    if (total < 0) {
        const int rc = FmDriveFailure(source, FM_DRV_NOT_FOUND);
        source->close(source, input);
        return rc;
    }

    // The copy is written beside its destination and takes the name only once it is whole; a file
    // it replaces must be one the system lets this program write.
    uint8_t attr = 0;
    char *tempPath = nullptr;
    void *output = nullptr;
    const bool exists = destination->getAttr(destination, destinationPath, &attr) == FM_DRV_OK;
    if (destination->rename && !(exists && (attr & FM_ATTR_FOLDER))) {
        if (!exists || FmMayWrite(destination, destinationPath))
            output = FmOpenTempFor(destination, destinationPath, "w", &tempPath);
        else
            destination->error = FM_DRV_OPEN_FAILED;
    } else {
        output = FmOpenPath(destination, destinationPath, "w");
    }
    if (!output) {
        const int rc = FmDriveFailure(destination, FM_DRV_OPEN_FAILED);
        source->close(source, input);
        return rc;
    }
    const char *writePath = tempPath ? tempPath : destinationPath;

    int rc = copyBytes(destination, output, source, input, uint64_t(total), progress, context);
    // A copy that takes its name by the rename is on the medium before it does.
    if (rc == FM_DRV_OK && tempPath && destination->flush) {
        const int flushed = destination->flush(destination, output);
        if (flushed != FM_DRV_OK)
            rc = flushed;
    }
    source->close(source, input);
    const int closed = destination->close(destination, output);
    if (rc == FM_DRV_OK && closed != FM_DRV_OK)
        rc = closed;
    // Only a target of the source's size after its close is a copy: a drive may answer every write
    // in full and still keep less.
    if (rc == FM_DRV_OK && destination->fileSize && destination->fileSize(destination, writePath) != total)
        rc = FM_DRV_WRITE_FAILED;
    if (rc == FM_DRV_OK && tempPath) {
        // The time goes with the bytes, before the copy takes its name.
        copyTime(destination, tempPath, source, sourcePath);
        if (newKind >= FM_KIND_COUNT)
            rc = FmPublishTemp(destination, tempPath, destinationPath);
        else
            rc = publishNewCopy(destination, tempPath, destinationPath, newKind);
    }
    if (rc != FM_DRV_OK) {
        destination->remove(destination, writePath);
        std::free(tempPath);
        return rc;
    }
    if (!tempPath)
        copyTime(destination, destinationPath, source, sourcePath);
    std::free(tempPath);
    return FM_DRV_OK;
}

} // namespace

int FmCopyContents(tFmDrive *destination, const char *destinationPath, tFmDrive *source,
                   const char *sourcePath, tFmProgress progress, void *context)
{
    return copyContents(destination, const_cast<char *>(destinationPath), source, sourcePath, progress,
                        context, FM_KIND_COUNT);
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
    if (isOpen(source, sourceId))
        return FM_ERR_FILE_OPEN;
    tFmOperation onSource(source), onDestination(destination);
    int rc = FM_OK;
    char *sourcePath = FmPathById(source, sourceId, &rc);
    if (!sourcePath)
        return rc;
    const uint32_t kind = FmIdKind(sourceId);
    char *destinationPath = nullptr;
    uint8_t attr = 0;
    if (FmCountKind(destination, kind, nullptr) >= FmKindTable[kind].maximum)
        rc = FM_ERR_NOT_FOUND;
    // The attributes are read first, so that this failure costs no copy.
    if (rc == FM_OK)
        rc = sourceAttributes(source, sourcePath, &attr);
    if (rc == FM_OK)
        destinationPath = FmNewFileName(destination, kind, FmPathBaseName(sourcePath), &rc);
    if (rc == FM_OK) {
        const int copied =
            copyContents(destination, destinationPath, source, sourcePath, nullptr, nullptr, kind);
        if (copied != FM_DRV_OK)
            rc = FmMapError(copied);
    }
    if (rc == FM_OK && (attr & FM_ATTR_READONLY)) {
        rc = FmSetReadOnly(destination, destinationPath, 1);
        if (rc != FM_OK)
            destination->remove(destination, destinationPath);
    }
    if (rc == FM_OK)
        FmLookupNoteCreated(destination, kind, destinationPath);
    if (rc == FM_OK && newId)
        *newId = FmMakeFileId(kind, destinationPath);
    std::free(destinationPath);
    std::free(sourcePath);
    return rc;
}

int FmCopyOver(tFmDrive *destination, uint32_t destinationId, tFmDrive *source, uint32_t sourceId)
{
    if (!destination)
        return FM_ERR_ARGUMENT;
    if (!FmIsValidId(destinationId))
        return FM_ERR_BAD_ID;
    if (!source)
        return FM_ERR_ARGUMENT;
    if (!FmIsValidId(sourceId) || (source == destination && sourceId == destinationId))
        return FM_ERR_BAD_ID;

    lockDrive(source);
    if (destination != source)
        lockDrive(destination);
    const bool busy = slotHolds(destination, destinationId) || slotHolds(source, sourceId);
    if (destination != source)
        unlockDrive(destination);
    unlockDrive(source);
    if (busy)
        return FM_ERR_FILE_OPEN;

    tFmOperation onSource(source), onDestination(destination);
    int rc = FM_OK;
    char *sourcePath = FmPathById(source, sourceId, &rc);
    if (!sourcePath)
        return rc;
    char *destinationPath = FmPathById(destination, destinationId, &rc);
    if (!destinationPath) {
        std::free(sourcePath);
        return rc;
    }
    uint8_t attr = 0;
    uint8_t destinationAttr = 0;
    if (sameFile(destination, destinationPath, source, sourcePath)) {
        rc = FM_ERR_BAD_ID;
    } else if (!destination->getAttr) {
        rc = FM_ERR_ARGUMENT;
    } else {
        const int got = destination->getAttr(destination, destinationPath, &destinationAttr);
        if (got != FM_DRV_OK)
            rc = FmMapError(got);
        else if (destinationAttr & FM_ATTR_READONLY)
            rc = FmMapError(FM_DRV_WRITE_FAILED); // never unprotected to be written over
    }
    if (rc == FM_OK)
        rc = sourceAttributes(source, sourcePath, &attr);
    if (rc == FM_OK) {
        const int copied = FmCopyContents(destination, destinationPath, source, sourcePath, nullptr, nullptr);
        if (copied != FM_DRV_OK)
            rc = FmMapError(copied);
    }
    if (rc == FM_OK) {
        rc = FmSetReadOnly(destination, destinationPath, attr & FM_ATTR_READONLY);
        if (rc != FM_OK)
            destination->remove(destination, destinationPath);
    }
    std::free(destinationPath);
    std::free(sourcePath);
    return rc;
}
