#include "store/filestore.h"

namespace {

// Drive errors that neither the PC back-end nor the store gives, each with a store result of its
// own: a back-end for another medium may give them.
constexpr int FM_DRV_VOLUME_4 = 4;   // mapped as FM_DRV_BAD_VOLUME is
constexpr int FM_DRV_DRIVE_7 = 7;    // FM_ERR_DRIVE
constexpr int FM_DRV_VOLUME_16 = 16; // mapped as FM_DRV_BAD_VOLUME is
constexpr int FM_DRV_DRIVE_35 = 35;  // FM_ERR_DRIVE_35
constexpr int FM_DRV_DRIVE_37 = 37;  // FM_ERR_DRIVE_37

} // namespace

int FmMapError(int driveError)
{
    switch (driveError) {
    case FM_DRV_OK:
        return FM_OK;
    case FM_DRV_BAD_VOLUME:
    case FM_DRV_VOLUME_4:
    case FM_DRV_VOLUME_16:
        return FM_ERR_VOLUME;
    case FM_DRV_UNSUPPORTED:
        return FM_ERR_UNSUPPORTED;
    case FM_DRV_BAD_PATH:
    case FM_DRV_NOT_FOUND:
        return FM_ERR_NOT_FOUND;
    case FM_DRV_DRIVE_7:
        return FM_ERR_DRIVE;
    case FM_DRV_EOF:
        return FM_EOF;
    case FM_DRV_DRIVE_35:
        return FM_ERR_DRIVE_35;
    case FM_DRV_DRIVE_37:
        return FM_ERR_DRIVE_37;
    default:
        // Every other failure of 0-37 (FM_DRV_EXISTS, FM_DRV_OPEN_FAILED, FM_DRV_ACCESS_DENIED,
        // FM_DRV_NO_MEMORY and the rest) has no result of its own, nor has a number outside.
        return FM_ERR_ARGUMENT;
    }
}

int FmDriveErrorOf(int storeResult)
{
    switch (storeResult) {
    case FM_OK:
        return FM_DRV_OK;
    case FM_ERR_NOT_FOUND:
        return FM_DRV_NOT_FOUND;
    default:
        return FM_DRV_WRITE_FAILED;
    }
}
