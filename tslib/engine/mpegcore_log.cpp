// The engine's event log: {UTC seconds, code, value} entries, the last slot kept for the entry that
// says the log is full.
#include "engine/mpegcore_record.h"

uint32_t MpegLogAdd(tMpegCore *engine, uint32_t code, uint32_t value)
{
    if (!MpegTreeLock(engine))
        return X_ERR_INTFSEMAFORE;
    tMpegLog &log = engine->log;
    uint32_t result = X_ERR_OK;
    if (log.count < MPEG_LOG_CAPACITY - 1) {
        log.entries[log.count++] = {SysTimeUnix(), code, value};
    } else if (log.count == MPEG_LOG_CAPACITY - 1) {
        log.entries[log.count++] = {SysTimeUnix(), MPEG_LOG_FULL_CODE, value};
        result = X_ERR_LOG_FULL;
    } else {
        result = X_ERR_LOG_FULL;
    }
    MpegTreeUnlock(engine);
    return result;
}

void MpegLogReset(tMpegCore *engine)
{
    if (!MpegTreeLock(engine))
        return;
    engine->log.count = 0;
    MpegTreeUnlock(engine);
}
