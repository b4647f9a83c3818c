/*
 * Narrows store results to three drive errors, with write failed as default.
 */
#include "store/results.h"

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
