#include "store/attach.h"

#include "store/filestore.h"
#include "store/kinds.h"
#include "store/publication.h"

#include <cstdlib>

int FmAttachDrive(tFmDrive *drive)
{
    if (!drive)
        return 0;
    if (!drive->openFiles) {
        drive->openFiles = static_cast<tFmOpenFile *>(std::calloc(FM_OPEN_SLOTS, sizeof(tFmOpenFile)));
        if (!drive->openFiles)
            return 0;
    }
    // The volume may be another one than at the last attach.
    __atomic_store_n(&drive->refused, 0u, __ATOMIC_RELAXED);
    FmMakeFolders(drive);
    return 1;
}

void FmDetachDrive(tFmDrive *drive)
{
    if (!drive)
        return;
    FmFreeLookupCache(drive);
    if (!drive->openFiles)
        return;
    FmLockDrive(drive);
    for (int i = 0; i < FM_OPEN_SLOTS; ++i) {
        if (drive->openFiles[i].handle)
            FmCloseSlot(drive, &drive->openFiles[i]);
        else
            std::free(drive->openFiles[i].path);
    }
    std::free(drive->openFiles);
    drive->openFiles = nullptr;
    FmUnlockDrive(drive);
}

int FmCloseSlot(tFmDrive *drive, tFmOpenFile *slot)
{
    if (!drive || !slot)
        return FM_ERR_ARGUMENT;
    int result = slot->writeFailure ? slot->writeFailure : FM_OK;
    slot->id = 0;
    // A file that takes its name at the close is on the medium before it does.
    if (result == FM_OK && slot->handle && slot->tempPath && drive->flush) {
        const int rc = drive->flush(drive, slot->handle);
        if (rc != FM_DRV_OK)
            result = FmMapError(rc);
    }
    if (slot->handle && drive->close) {
        // The close flushes what the drive still holds: its failure is a write failure.
        const int rc = drive->close(drive, slot->handle);
        if (rc != FM_DRV_OK && result == FM_OK)
            result = FmMapError(rc);
    }
    slot->handle = nullptr;
    if (slot->tempPath) {
        // A new file replaces only its own reservation: one that another program took away leaves
        // the name to it, and the file is published only where the name is free again.
        const bool ours = !slot->reserved || FmStillReserved(drive, slot->path, slot->reservedIdentity);
        if (result == FM_OK && slot->path) {
            const int rc = ours ? FmPublishTemp(drive, slot->tempPath, slot->path)
                                : FmPublishNewTemp(drive, slot->tempPath, slot->path);
            if (rc != FM_DRV_OK)
                result = FmMapError(rc);
        }
        if (result != FM_OK && drive->remove) {
            drive->remove(drive, slot->tempPath);
            if (slot->reserved)
                FmGiveUpReservation(drive, slot->path, slot->reservedIdentity);
        }
        std::free(slot->tempPath);
        slot->tempPath = nullptr;
    } else if (slot->created && result != FM_OK && slot->path && drive->remove) {
        drive->remove(drive, slot->path);
    }
    std::free(slot->lineBuffer);
    slot->lineBuffer = nullptr;
    slot->textMode = nullptr;
    slot->readPos = 0;
    slot->bytesLeft = 0;
    slot->flags = 0;
    slot->writeFailure = 0;
    slot->created = 0;
    slot->reserved = 0;
    std::free(slot->path);
    slot->path = nullptr;
    return result;
}
