// Names of the engine's and the link's result codes.
#include "engine/mpegcore.h"
#include "engine/mpegcpu.h"

namespace {

// One row of a lookup table. The names are string literals, so the pointers handed out stay valid
// for the whole run and must not be freed.
struct tCodeName
{
    int32_t code;
    const char *name;
};

// Scans from the top and returns the first match, so the rows need no particular order. The result
// is never null: a code without a row gives the fallback text, which callers can print directly.
const char *nameOf(const tCodeName *table, int count, int32_t code)
{
    for (int i = 0; i < count; ++i)
        if (table[i].code == code)
            return table[i].name;
    return "UNKNOWN_ERROR";
}

// A new engine code needs a row here to be shown by name; nothing else has to change, as the row
// count is taken from the array itself.
const tCodeName kCoreNames[] = {
    {0, "X_ERR_OK"},
    {9955, "X_ERR_SET_BAUDRATE"},
    {9956, "X_ERR_EMPTY_ANSWER"},
    {9957, "X_ERR_SET_CHECKMAP"},
    {9958, "X_ERR_TIME_SETTINGS"},
    {9959, "X_ERR_INVALID_FIND"},
    {9960, "X_ERR_PIDNOTFOUND"},
    {9961, "X_ERR_MEMORY_ALLOC"},
    {9962, "X_ERR_GETCHECK_SIZE"},
    {9963, "X_ERR_INVALID_ADDINFO_LENGTH"},
    {9964, "X_ERR_INTFSEMAFORE"},
    {9965, "X_ERR_THREADNONSTOP"},
    {9966, "X_ERR_SMAPHORE2"},
    {9967, "X_ERR_SMAPHORE1"},
    {9968, "X_ERR_QUEUECREATE"},
    {9969, "X_ERR_DSPCLOSE"},
    {9970, "X_ERR_DSPOPEN"},
    {9971, "X_TS_STOPANALYZE"},
    {9972, "X_ERR_RUNTHREAD"},
    {9973, "X_ERR_CMDQUEUEOVERFLOW"},
    {9974, "X_ERR_INVALID_SECTIONINDEX"},
    {9975, "X_ERR_DSP"},
    {9976, "X_ERR_TS_FATALCHANGE"},
    {9977, "X_ERR_WAIT_READTREE"},
    {9978, "X_ERR_UNKNOWN_OID"},
    {9979, "X_ERR_ERROR_DATA_SIZE"},
    {9980, "X_ERR_INVALID_OID"},
    {9981, "X_ERR_ERROR_FIND_PID"},
    {9982, "X_ERR_INVALID_OBJ_ID"},
    {9983, "X_ERR_INVALID_TYPE_ID"},
    {9984, "X_ERR_INVALID_PID_ID"},
    {9985, "X_ERR_TSCHECK_FATALERR_SIZE"},
    {9986, "X_ERR_TSCHECK_COMMON_SIZE"},
    {9987, "X_TSERR_TREE_PRG_CHANGE"},
    {9988, "X_TSERR_TREE_OBJ_NUM_LOWER"},
    {9989, "X_TSERR_TREE_OBJ_CHNG_TYPE"},
    {9990, "X_ERR_TREE_CHANGE_PID"},
    {9991, "X_ERR_TREE_CHANGE_PID_TYPE"},
    {9992, "X_TSERR_INVALID_TREE_PID_LOSS"},
    {9993, "X_TSERR_INVALID_TREE_PID_NUM"},
    {9994, "X_ERR_INVALID_TREE_LENGTH"},
    {9996, "X_ERR_INVALID_COMMAND"},
    {9997, "X_TSERR_INVALID_STRUCT"},
    {9998, "X_ERR_INVALID_INPUT_PARAMETERS"},
    {9999, "X_ERR_INVALID_HANDLER"},
};

// Kept apart from the engine's table because 0 occurs in both under different names, so a code
// alone doesn't tell which set it belongs to.
const tCodeName kLinkNames[] = {
    {0, "MPEGCPU_ERR_OK"},
    {989, "MPEGCPU_ERR_NO_RESPONSE"},
    {990, "MPEGCPU_ERR_RESPONSE_ERROR_STATUS"},
    {991, "MPEGCPU_ERR_INVALID_STREAM_INDEX"},
    {992, "MPEGCPU_ERR_NOT_OPENED"},
    {993, "MPEGCPU_ERR_BAD_INPUT_PARAMETERS"},
    {994, "MPEGCPU_ERR_MEMORY_ALLOCATION_ERROR"},
    {995, "MPEGCPU_ERR_TIMEOUT"},
    {996, "MPEGCPU_ERR_INVALID_PAYLOAD"},
    {997, "MPEGCPU_ERR_INTERRUPTED"},
    {998, "MPEGCPU_ERR_ALREADY_CLOSED"},
    {999, "MPEGCPU_ERR_ALREADY_OPENED"},
};

} // namespace

// For results of the engine's own calls. A link code such as 995 is not found here and gives
// UNKNOWN_ERROR.
const char *MpegCoreErrorName(int32_t code)
{
    return nameOf(kCoreNames, sizeof kCoreNames / sizeof kCoreNames[0], code);
}

// For results of the link: 995 gives MPEGCPU_ERR_TIMEOUT, while an engine code such as 9961 is
// unknown here.
const char *MpegCpuErrorName(int32_t code)
{
    return nameOf(kLinkNames, sizeof kLinkNames / sizeof kLinkNames[0], code);
}
