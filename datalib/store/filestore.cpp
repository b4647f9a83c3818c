#include "store/filestore.h"

namespace {

// Store result of each drive error 0-37.
constexpr int kErrorMap[38] = {
    1, 8, 12, 4, 8, 4,  2, 5,  2, 16, // 0-9
    2, 2, 2,  2, 2, 2,  8, 2,  2, 2,  // 10-19
    2, 2, 2,  2, 2, 2,  2, 2,  2, 2,  // 20-29
    2, 2, 2,  2, 2, 14, 2, 15,        // 30-37
};

} // namespace

int FmMapError(int driveError)
{
    if (driveError < 0 || driveError > 37)
        return FM_ERR_ARGUMENT;
    return kErrorMap[driveError];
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
