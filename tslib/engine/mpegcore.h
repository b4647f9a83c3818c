// Transport-stream analysis engine: one engine per analysed stream, running on a co-processor
// backend (over the link of mpegcpu.h) or on a local backend that answers from the engine's own
// data. Callers post commands that the engine thread "mpeg-core" executes one at a time; calls
// that need a result wait for its reply. Results reach the caller through the callbacks given at
// creation and through the readers, which copy data out. Every function answers 0 or an X_ERR_*
// code. It is not thread-safe to destroy an engine while other threads still call it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct tMpegCore;
struct tMpegInfo;
struct tMpegObject;
struct tMpegPidRec;

// Engine result codes; MpegCoreErrorName names those that have a name.
enum
{
    X_ERR_OK = 0,
    X_ERR_PROGRAM_PIDS_FULL = 9948,
    X_ERR_ON_ENGINE_THREAD = 9949,
    X_ERR_SNAPSHOT_LOAD = 9950,
    X_ERR_SNAPSHOT_SAVE = 9951,
    X_ERR_NOT_LOCAL = 9952,
    X_ERR_USER_LOG_CODE = 9953,
    X_ERR_LOG_FULL = 9954,
    X_ERR_SET_BAUDRATE = 9955,
    X_ERR_EMPTY_ANSWER = 9956,
    X_ERR_SET_CHECKMAP = 9957,
    X_ERR_TIME_SETTINGS = 9958,
    X_ERR_INVALID_FIND = 9959,
    X_ERR_PIDNOTFOUND = 9960,
    X_ERR_MEMORY_ALLOC = 9961,
    X_ERR_GETCHECK_SIZE = 9962,
    X_ERR_INVALID_ADDINFO_LENGTH = 9963,
    X_ERR_INTFSEMAFORE = 9964,
    X_ERR_THREADNONSTOP = 9965,
    X_ERR_SMAPHORE2 = 9966,
    X_ERR_SMAPHORE1 = 9967,
    X_ERR_QUEUECREATE = 9968,
    X_ERR_DSPCLOSE = 9969,
    X_ERR_DSPOPEN = 9970,
    X_TS_STOPANALYZE = 9971,
    X_ERR_RUNTHREAD = 9972,
    X_ERR_CMDQUEUEOVERFLOW = 9973,
    X_ERR_INVALID_SECTIONINDEX = 9974,
    X_ERR_DSP = 9975,
    X_ERR_TS_FATALCHANGE = 9976,
    X_ERR_WAIT_READTREE = 9977,
    X_ERR_UNKNOWN_OID = 9978,
    X_ERR_ERROR_DATA_SIZE = 9979,
    X_ERR_INVALID_OID = 9980,
    X_ERR_ERROR_FIND_PID = 9981,
    X_ERR_INVALID_OBJ_ID = 9982,
    X_ERR_INVALID_TYPE_ID = 9983,
    X_ERR_INVALID_PID_ID = 9984,
    X_ERR_TSCHECK_FATALERR_SIZE = 9985,
    X_ERR_TSCHECK_COMMON_SIZE = 9986,
    X_TSERR_TREE_PRG_CHANGE = 9987,
    X_TSERR_TREE_OBJ_NUM_LOWER = 9988,
    X_TSERR_TREE_OBJ_CHNG_TYPE = 9989,
    X_ERR_TREE_CHANGE_PID = 9990,
    X_ERR_TREE_CHANGE_PID_TYPE = 9991,
    X_TSERR_INVALID_TREE_PID_LOSS = 9992,
    X_TSERR_INVALID_TREE_PID_NUM = 9993,
    X_ERR_INVALID_TREE_LENGTH = 9994,
    X_ERR_START_REFUSED = 9995,
    X_ERR_INVALID_COMMAND = 9996,
    X_TSERR_INVALID_STRUCT = 9997,
    X_ERR_INVALID_INPUT_PARAMETERS = 9998,
    X_ERR_INVALID_HANDLER = 9999,
};

enum
{
    MPEG_BACKEND_COPROCESSOR = 0,
    MPEG_BACKEND_LOCAL = 1,
};

// Engine states.
enum
{
    MPEG_STATE_IDLE = 0,
    MPEG_STATE_RUNNING = 1,
    MPEG_STATE_FAILED = 2,
    MPEG_STATE_LINK_EVENT = 3,
    MPEG_STATE_QUITTING = 4,
    MPEG_STATE_READY_TO_QUIT = 5,
    MPEG_STATE_ERROR = 6,
};

// Command codes of the command queue.
enum
{
    MPEG_CMD_STOP = 0,
    MPEG_CMD_QUIT = 1,
    MPEG_CMD_POLL_STATUS = 2,
    MPEG_CMD_READ_TREE = 3,
    MPEG_CMD_READ_OBJECT = 4,
    MPEG_CMD_READ_OBJECT_WAIT = 5,
    MPEG_CMD_READ_ADDINFO = 6,
    MPEG_CMD_READ_ADDINFO_WAIT = 7,
    MPEG_CMD_READ_TSCHECK_COMMON = 8,
    MPEG_CMD_READ_TSCHECK_FATAL = 9,
    MPEG_CMD_LINK_DATA = 10,
    MPEG_CMD_START = 11,
    MPEG_CMD_STATUS_ON = 12,
    MPEG_CMD_STATUS_OFF = 13,
    MPEG_CMD_READ_RATES = 14,
    MPEG_CMD_READ_SERVICES = 15,
    MPEG_CMD_SEND_COMMAND3 = 16,
    MPEG_CMD_REFRESH_ALL = 17,
    MPEG_CMD_PING = 18,
    MPEG_CMD_REFRESH_ALL_WAIT = 19,
    MPEG_CMD_CALL_IN_THREAD = 20,
    MPEG_CMD_SAVE_SNAPSHOT = 21,
    MPEG_CMD_LOAD_SNAPSHOT = 22,
    MPEG_CMD_SECTION_DATA = 23,
    MPEG_CMD_STOP_COMPLETED = 24,
    MPEG_CMD_LINK_EVENT = 25,
};

// Event codes of the event callback (4 to 37 are error notifications).
enum
{
    MPEG_EVENT_TREE_CHANGE = 0,
    MPEG_EVENT_FAILURE = 1,
    MPEG_EVENT_NEW_OBJECT = 2,
    MPEG_EVENT_ERROR_END = 3,
    MPEG_EVENT_FATAL_END = 28,
    MPEG_EVENT_PID_CHANGED = 10000,
    MPEG_EVENT_PID_ADDED = 10001,
    MPEG_EVENT_FIRST_TREE = 10002,
    MPEG_EVENT_STATUS = 10003,
    MPEG_EVENT_OBJECT_READ = 10004,
    MPEG_EVENT_TSCHECK_COMMON = 10005,
    MPEG_EVENT_TSCHECK_FATAL = 10006,
    MPEG_EVENT_SECTION_REPLACING = 10007,
    MPEG_EVENT_SECTION_MERGED = 10008,
    MPEG_EVENT_ADDINFO_READ = 10009,
    MPEG_EVENT_RATES = 10010,
    MPEG_EVENT_SERVICES = 10011,
    MPEG_EVENT_PING = 10012,
    MPEG_EVENT_STOPPED = 10013,
    MPEG_EVENT_ENDED = 10014,
    MPEG_EVENT_REFRESHED = 10015,
    MPEG_EVENT_REFRESHED_WAIT = 10016,
    MPEG_EVENT_STARTED = 10017,
    MPEG_EVENT_ENDING = 10018,
};

typedef void (*tMpegEventCallback)(tMpegCore *engine, uint32_t code, uint32_t a, void *b, uint32_t userWord,
                                   int32_t result, void *c);
typedef void (*tMpegDoneCallback)(tMpegCore *engine, uint32_t code, void *payload, uint32_t userWord,
                                  int32_t result);
// Asked about a new object (reason 0) or an error on an object (reason 1); answering 0 with the
// flag set makes the engine read the object's data at once.
typedef int32_t (*tMpegObjectCallback)(tMpegCore *engine, uint32_t *objectId, uint32_t userWord,
                                       uint32_t reason, uint8_t *readNow, tMpegInfo *info);
// (engine, 0, word, user word, 72, 18 values).
typedef void (*tMpegStatusCallback)(tMpegCore *engine, uint32_t zero, uint32_t *word, uint32_t userWord,
                                    uint32_t size, uint32_t *values);
typedef int32_t (*tMpegThreadFunction)(uint32_t argument);

struct tMpegCoreCallbacks
{
    tMpegEventCallback event;
    tMpegDoneCallback done;
    tMpegObjectCallback object;
    tMpegStatusCallback status;
};

// Given to MpegCoreCreate; any callback may be null.
struct tMpegCoreParams
{
    uint32_t backend;
    tMpegEventCallback event;
    tMpegDoneCallback done;
    tMpegObjectCallback object;
    tMpegStatusCallback status;
    uint32_t userWord;
};

// The analysis parameter block, 74 packed bytes.
constexpr uint32_t MPEG_PARAMS_SIZE = 74;
enum
{
    MPEG_PARAM_START_WORD = 0,     // u16
    MPEG_PARAM_OPTION_A = 2,       // u8
    MPEG_PARAM_OPTION_B = 3,       // u8
    MPEG_PARAM_EVENTS = 4,         // u8, nonzero lets the engine report
    MPEG_PARAM_INPUT_MODE = 5,     // u8, 3 bits
    MPEG_PARAM_START_OPTIONS = 14, // u16, the low byte holds the flags logged at start
    MPEG_PARAM_ERROR_MASK = 70,    // u32
};

// Event log: 10,000 entries; the last one is {time, 74, value of the entry that did not fit}.
constexpr uint32_t MPEG_LOG_CAPACITY = 10000;
constexpr uint32_t MPEG_LOG_FULL_CODE = 74;
constexpr uint32_t MPEG_LOG_FIRST_USER_CODE = 79;

struct tMpegLogEntry
{
    uint32_t time; // UTC seconds since 1970
    uint32_t code;
    uint32_t value;
};

struct tMpegLog
{
    uint32_t count;
    tMpegLogEntry entries[MPEG_LOG_CAPACITY];
};
static_assert(sizeof(tMpegLogEntry) == 12 && offsetof(tMpegLog, entries) == 4 &&
                  sizeof(tMpegLog) == 4 + MPEG_LOG_CAPACITY * sizeof(tMpegLogEntry),
              "u32 count, then entries of three u32 words");

// A field at an offset its type cannot be aligned to, in the records laid out byte for byte: its
// bytes, read and written by value through memcpy, so that no reference or pointer to a misaligned
// value ever exists.
template <typename T>
struct tMpegUnaligned
{
    uint8_t bytes[sizeof(T)];

    T get() const
    {
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    void set(T value)
    {
        std::memcpy(bytes, &value, sizeof value);
    }
    operator T() const
    {
        return get();
    }
    tMpegUnaligned &operator=(T value)
    {
        set(value);
        return *this;
    }
};

// Error statistics: one counter per error class, in class order, the counter of each of 29
// classes followed by the ids it was counted for. Counter and list indexes follow the record's
// order; MpegErrorCounterOf and MpegErrorListOf find a class's, MpegErrorCounter and
// MpegErrorList the slot of an index.
struct tMpegErrorListEntry
{
    uint32_t id;
    uint32_t count;
};

// The entries pointer follows two u32 words, so on 64-bit hosts it is not 8-aligned.
struct tMpegErrorList
{
    uint32_t count;
    uint32_t capacity;
    tMpegUnaligned<tMpegErrorListEntry *> entries; // Sys heap, null while empty
};
static_assert(sizeof(tMpegErrorList) == 8 + sizeof(void *), "count, capacity, entries");
static_assert(offsetof(tMpegErrorList, entries) == 8, "entries after the two words");

// 52 class counters (35 and 36 share one) and two words nothing counts.
constexpr uint32_t MPEG_ERROR_COUNTERS = 54;
constexpr uint32_t MPEG_ERROR_LISTS = 29;
constexpr uint32_t MPEG_ERROR_LIST_GROWTH = 10;
// Each counter 4 bytes, each list {count, capacity, 4-byte present word}.
constexpr uint32_t MPEG_ERROR_STATS_STORED_SIZE = 564;

struct tMpegErrorStats
{
    uint32_t class0;
    uint32_t class2;
    uint32_t class3;
    uint32_t class4;
    uint32_t class5;
    uint32_t class6;
    tMpegErrorList ids6;
    uint32_t class7;
    tMpegErrorList ids7;
    uint32_t class8;
    tMpegErrorList ids8;
    uint32_t class9;
    tMpegErrorList ids9;
    uint32_t class10;
    uint32_t class11;
    uint32_t class12;
    uint32_t class13;
    tMpegErrorList ids13;
    uint32_t class14;
    uint32_t class15;
    tMpegErrorList ids15;
    uint32_t class16;
    tMpegErrorList ids16;
    uint32_t class17;
    tMpegErrorList ids17;
    uint32_t class18;
    tMpegErrorList ids18;
    uint32_t class19;
    tMpegErrorList ids19;
    uint32_t class20;
    tMpegErrorList ids20;
    uint32_t class21;
    uint32_t class22;
    tMpegErrorList ids22;
    uint32_t class23;
    uint32_t class24;
    tMpegErrorList ids24;
    uint32_t class25;
    tMpegErrorList ids25;
    uint32_t class26;
    tMpegErrorList ids26;
    uint32_t class27;
    tMpegErrorList ids27;
    uint32_t class28;
    tMpegErrorList ids28;
    uint32_t class29;
    tMpegErrorList ids29;
    uint32_t class30;
    uint32_t class31;
    uint32_t class32;
    uint32_t class33;
    uint32_t class34;
    tMpegErrorList ids34;
    uint32_t class35And36;
    tMpegErrorList ids35And36;
    uint32_t class37;
    tMpegErrorList ids37;
    uint32_t class38;
    uint32_t class39;
    uint32_t class40;
    uint32_t class41;
    tMpegErrorList ids41;
    uint32_t class42;
    tMpegErrorList ids42;
    uint32_t class43;
    tMpegErrorList ids43;
    uint32_t class44;
    tMpegErrorList ids44;
    uint32_t class45;
    tMpegErrorList ids45;
    uint32_t class46;
    tMpegErrorList ids46;
    uint32_t class47;
    tMpegErrorList ids47;
    uint32_t class48;
    tMpegErrorList ids48;
    uint32_t class49;
    uint32_t class50;
    uint32_t class51;
    uint32_t class52;
    uint32_t class53;
    uint32_t spare1;
    uint32_t spare2;
};
static_assert(sizeof(tMpegErrorStats) == MPEG_ERROR_COUNTERS * 4 + MPEG_ERROR_LISTS * sizeof(tMpegErrorList),
              "counters and lists without gaps");
static_assert(offsetof(tMpegErrorStats, class6) == 20 && offsetof(tMpegErrorStats, ids6) == 24 &&
                  offsetof(tMpegErrorStats, class7) == 24 + sizeof(tMpegErrorList),
              "each listed class's counter is followed by its list");
static_assert(offsetof(tMpegErrorStats, class53) == sizeof(tMpegErrorStats) - 12 &&
                  offsetof(tMpegErrorStats, spare2) == sizeof(tMpegErrorStats) - 4,
              "class 53 and the two spare words close the record");

// ---- Creation and destruction -------------------------------------------------------------------

tMpegCore *MpegCoreCreate(const tMpegCoreParams *params, uint32_t *result);
tMpegCore *MpegCoreAlloc(const tMpegCoreCallbacks *callbacks, uint32_t userWord, uint32_t *result);
// Ends the engine thread and releases the engine once every call still inside it returned: 0,
// 9999 for a handle that is not live, 9949 from a callback on the engine thread or the section
// thread or inside a call on the engine (a direct read's callback), 9973 when the quit command
// finds the queue of a running thread full, 9965 when the thread or those calls do not end within
// 8 s (a co-processor that never completes its stop), 9969 when the link refuses to close. After
// 9973, 9965 and 9969 the engine stays live and a later destroy tries again.
uint32_t MpegCoreDestroy(tMpegCore *engine);
uint32_t MpegCoreFree(tMpegCore *engine);
// 0 once the engine thread has ended, 9965 when the time-out passes first.
uint32_t MpegCoreWaitThreadEnd(tMpegCore *engine, uint32_t timeoutMs);

// ---- Commands -----------------------------------------------------------------------------------

uint32_t MpegCoreStop(tMpegCore *engine);
uint32_t MpegCoreRequestQuit(tMpegCore *engine);
uint32_t MpegCorePollStatus(tMpegCore *engine);
uint32_t MpegCoreReadTree(tMpegCore *engine);
uint32_t MpegCoreReadObject(tMpegCore *engine, uint32_t objectId);
uint32_t MpegCoreReadObjectWait(tMpegCore *engine, uint32_t objectId);
uint32_t MpegCoreReadAddInfo(tMpegCore *engine, uint32_t objectId);
uint32_t MpegCoreReadAddInfoWait(tMpegCore *engine, uint32_t objectId);
uint32_t MpegCoreReadTsCheckCommon(tMpegCore *engine);
uint32_t MpegCoreReadTsCheckFatal(tMpegCore *engine);
uint32_t MpegCoreStart(tMpegCore *engine, const uint8_t *params);
// The start frame of the kept parameter block sent on the caller's thread, with option bits 0 and 1
// both set (AB) or only bit 1 (B); the co-processor's status word goes to status when given. Once
// the co-processor takes the frame the analysis runs; its reset follows on the engine thread once
// the current command is done, and the call waits for that. 9952 on the local backend, 9949 on the
// engine thread, 9996 once failed or once a quit began, 9995 when the co-processor refuses.
uint32_t MpegCoreStartDirectAB(tMpegCore *engine, uint32_t *status);
uint32_t MpegCoreStartDirectB(tMpegCore *engine, uint32_t *status);
uint32_t MpegCoreStatusOn(tMpegCore *engine, uint32_t word);
uint32_t MpegCoreStatusOff(tMpegCore *engine);
uint32_t MpegCoreReadRates(tMpegCore *engine);
uint32_t MpegCoreReadServices(tMpegCore *engine);
uint32_t MpegCoreSendCommand3(tMpegCore *engine, uint32_t word);
uint32_t MpegCoreRefreshAll(tMpegCore *engine);
uint32_t MpegCorePing(tMpegCore *engine);
uint32_t MpegCoreRefreshAllWait(tMpegCore *engine);
// The engine thread calls function(argument); answers its result.
uint32_t MpegCoreCallInThread(tMpegCore *engine, tMpegThreadFunction function, uint32_t argument);

// Object reads on the caller's thread, next to the engine thread: the PID node, or the given node,
// of the PID's first record; the PID node of every PID. Their object-read events carry a copy of
// the node that lives as long as the callback, since the engine thread may release the tree.
uint32_t MpegCoreReadPidObject(tMpegCore *engine, uint16_t pid);
uint32_t MpegCoreReadObjectAt(tMpegCore *engine, uint16_t pid, uint8_t object, uint16_t subItem);
uint32_t MpegCoreReadAllPids(tMpegCore *engine);
uint32_t MpegCoreReadPidNodes(tMpegCore *engine);

// ---- Readers ------------------------------------------------------------------------------------

// The log inside the engine, not a copy; consistent only while no analysis runs.
const tMpegLog *MpegCoreGetLog(tMpegCore *engine);
// Copies parameter bytes 2-73 (72 bytes).
uint32_t MpegCoreGetParams(tMpegCore *engine, uint8_t *destination);
uint32_t MpegCoreAckEvent(tMpegCore *engine);
// Adds {time, code, 0}; codes below 79 belong to the engine (9953).
uint32_t MpegCoreAddLog(tMpegCore *engine, uint32_t code);

// Tree readers: copies made under the tree lock (9964 when it cannot be taken), the caller's to
// release with the matching free function; a null engine answers 9999.
uint16_t MpegCorePidCount(tMpegCore *engine);
// The PID of record index; -1 with 9998 for a null engine or an index out of range.
int32_t MpegCorePidOfRecord(tMpegCore *engine, uint16_t index, uint32_t *result);
// Deep copies also carry the raw sections; 9960 for an index out of range, 9961.
tMpegPidRec *MpegCoreCopyPid(tMpegCore *engine, uint16_t index, uint8_t deep, uint32_t *result);
tMpegPidRec *MpegCoreCopyFirstPid(tMpegCore *engine, uint8_t deep, uint32_t *result);
// The record after the one of the tree matching the given record; 9960 when there is none.
tMpegPidRec *MpegCoreCopyNextPid(tMpegCore *engine, const tMpegPidRec *record, uint8_t deep,
                                 uint32_t *result);
// The record holding the object; 9960 when the id is not found.
tMpegPidRec *MpegCoreCopyPidById(tMpegCore *engine, const uint32_t *objectId, uint8_t deep, uint32_t *result);
// One object of the tree's record matching the given one, its sub-items deep; kind is the record's.
// 9960 when no record is given or none matches, 9982 for an object outside the record.
tMpegObject *MpegCoreCopyObject(tMpegCore *engine, const tMpegPidRec *record, uint32_t objectId,
                                uint8_t *kind, uint32_t *result);
// The object's information block into destination; 9998, 9964 or the look-up's code.
uint32_t MpegCoreCopyInfo(tMpegCore *engine, uint32_t objectId, tMpegInfo *destination, uint8_t deep);
// The first object of the tree (null id) or the one after the given id, its block copied deep and
// its id written; 9959 when there is none.
uint32_t MpegCoreFindObject(tMpegCore *engine, const uint32_t *objectId, uint32_t *foundId,
                            tMpegInfo *destination);
uint32_t MpegCoreCopyInfoBlock(tMpegInfo *destination, const tMpegInfo *source, uint8_t deep);
void MpegCoreFreeInfo(tMpegInfo *info);
// Frees the sub-items of a copy made by MpegCoreCopyObject, and the entry itself.
void MpegCoreFreeObject(tMpegObject *object);
void MpegCoreFreePidCopy(tMpegPidRec *record);

// Deep copy of the engine's error statistics into destination (whose old contents are not freed);
// 9999, 9998 for a null destination, 9964, 9961.
uint32_t MpegCoreCopyErrorStats(tMpegCore *engine, tMpegErrorStats *destination);
// Frees a copy's lists and leaves them empty.
void MpegCoreFreeErrorStats(tMpegErrorStats *copy);

// ---- Error statistics records -------------------------------------------------------------------

// Index of the class's counter, or -1 for a class that has none (75-78 share the counters of
// 3, 38, 31 and 51).
int32_t MpegErrorCounterOf(uint32_t errorClass);
// Index of the class's id list, or -1.
int32_t MpegErrorListOf(uint32_t errorClass);
// The counter and the list of an index (below MPEG_ERROR_COUNTERS, MPEG_ERROR_LISTS).
uint32_t &MpegErrorCounter(tMpegErrorStats &stats, uint32_t counter);
uint32_t MpegErrorCounter(const tMpegErrorStats &stats, uint32_t counter);
tMpegErrorList &MpegErrorList(tMpegErrorStats &stats, uint32_t list);
const tMpegErrorList &MpegErrorList(const tMpegErrorStats &stats, uint32_t list);
// The list stored right after a counter, or -1.
int32_t MpegErrorListAfterCounter(uint32_t counter);
// 1 counted; 0 when the list had to grow and could not.
uint32_t MpegErrorListAdd(tMpegErrorList *list, uint32_t id);
// Frees every list's entries and zeroes the record.
void MpegErrorStatsReset(tMpegErrorStats *stats);
// Copies source into destination with entry arrays of their own (capacity = count); 9998 for null
// arguments, 9961 when an array cannot be allocated (the lists not yet copied are left empty).
uint32_t MpegErrorStatsCopy(tMpegErrorStats *destination, const tMpegErrorStats *source);

// "UNKNOWN_ERROR" for codes without a name.
const char *MpegCoreErrorName(int32_t code);

#include "engine/mpegcore_results.h"
