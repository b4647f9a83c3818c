// The store's two result vocabularies and the one way across each. Store functions answer store
// results (FM_OK is 1, FM_ERR_*, FM_EOF); drive slots, and the store's steps built on them, answer
// drive errors (FM_DRV_OK is 0, FM_DRV_*). A drive error becomes a store result through FmMapError
// (filestore.h); a store result becomes a drive error through FmDriveErrorOf here, where a step
// that answers drive errors calls a function of the store. The codes themselves are defined with
// the drive interface (filestore.h), and a system error becomes a drive error in the drive.
#pragma once

#include "store/filestore.h"

// The drive error of a store result: FM_DRV_OK for FM_OK, FM_DRV_NOT_FOUND for FM_ERR_NOT_FOUND (no
// such file, no free name, the kind full), and FM_DRV_WRITE_FAILED for every other failure, which no
// drive error names on its own (FmMapError gives it back as FM_ERR_ARGUMENT).
int FmDriveErrorOf(int storeResult);
