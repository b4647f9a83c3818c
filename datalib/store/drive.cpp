/*
 * Answers questions about a drive through its slots: open files, a path's read-only bit, the last
 * failure and the volume's space. The space functions share querySpace, so a failed query reads as
 * 0 bytes, just like a full volume.
 */
#include "store/drive.h"

#include <cstring>

const char *const FmOpenModes[FM_MODE_COUNT] = {"r", "r+", "w", "w+", "a", "a+"};

const tFmTextMode FmTextModes[3] = {{FM_SEP_CRLF, "\r\n"}, {FM_SEP_LF, "\n"}, {FM_SEP_CR, "\r"}};

namespace {

bool querySpace(tFmDrive *drive, tFmSpace *space)
{
    std::memset(space, 0, sizeof *space);
    return drive && drive->getSpace && drive->getSpace(drive, space) == FM_DRV_OK;
}

} // namespace

bool FmDriveHasOpenFiles(const tFmDrive *drive)
{
    if (!drive->openFiles)
        return false;
    for (int i = 0; i < FM_OPEN_SLOTS; ++i) {
        if (drive->openFiles[i].handle)
            return true;
    }
    return false;
}

// False also when the attributes cannot be read, so it does not prove the file writable.
bool FmDrivePathReadOnly(tFmDrive *drive, const char *path)
{
    uint8_t attr = 0;
    return drive->getAttr && drive->getAttr(drive, path, &attr) == FM_DRV_OK && (attr & FM_ATTR_READONLY);
}

// A drive that reports no error gives the fallback, so a failed call is not answered as success.
int FmDriveFailure(tFmDrive *drive, int fallback)
{
    if (!drive)
        return fallback;
    const int error = drive->lastError ? drive->lastError(drive) : drive->error;
    return error != FM_DRV_OK ? error : fallback;
}

int FmDriveInit(tFmDrive *drive)
{
    if (!drive || !drive->init)
        return FM_ERR_ARGUMENT;
    return FmMapError(drive->init(drive));
}

void FmDriveRelease(tFmDrive *drive)
{
    if (drive && drive->release)
        drive->release(drive);
}

uint32_t FmDriveTotal(tFmDrive *drive)
{
    tFmSpace space;
    if (!querySpace(drive, &space))
        return 0;
    // Saturates from 4 GiB up: high 1, low 0 gives 0xFFFFFFFF, not 0.
    return space.totalHigh ? 0xFFFFFFFFu : space.totalLow;
}

uint32_t FmDriveFree(tFmDrive *drive)
{
    tFmSpace space;
    if (!querySpace(drive, &space))
        return 0;
    return space.freeHigh ? 0xFFFFFFFFu : space.freeLow;
}

uint64_t FmDriveTotal64(tFmDrive *drive)
{
    tFmSpace space;
    if (!querySpace(drive, &space))
        return 0;
    // Widened before the shift, since a 32-bit value cannot be shifted by 32: high 1, low 5 gives
    // 4294967301.
    return uint64_t(space.totalHigh) << 32 | space.totalLow;
}

uint64_t FmDriveFree64(tFmDrive *drive)
{
    tFmSpace space;
    if (!querySpace(drive, &space))
        return 0;
    return uint64_t(space.freeHigh) << 32 | space.freeLow;
}
