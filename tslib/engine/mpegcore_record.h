// The engine record and the functions its files share. Callers see the engine only through
// mpegcore.h; this header is for the engine's own files.
//
// Ownership of the fields: the engine thread owns everything not marked otherwise. Fields that
// callers' threads, the section thread or the link's callbacks also touch are atomics; the PID
// tree, the TS-check blocks, the parameter block and the event log change only under the tree
// lock.
#pragma once

#include "engine/mpegcore.h"
#include "engine/mpegtree.h"
#include "sys/sys.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Element of the command and section queues; the receiver frees the payload after the command.
struct tMpegMsg
{
    uint32_t code;
    void *payload; // Sys heap copy, null when there is none
    uint16_t size;
};

constexpr uint32_t MPEG_COMMAND_QUEUE_SIZE = 640;
constexpr uint32_t MPEG_SECTION_QUEUE_SIZE = 256;
constexpr uint32_t MPEG_POST_TIMEOUT_MS = 100;
constexpr uint32_t MPEG_STOP_POLL_MS = 3000;
constexpr uint32_t MPEG_PERIODIC_STATUS_MS = 1000;
constexpr uint32_t MPEG_TREE_WINDOW_MS = 3000;
constexpr uint32_t MPEG_TICK_OFF = 0xFFFFFFFFu;
constexpr uint32_t MPEG_TSCHECK_COMMON_SIZE = 56;
constexpr uint32_t MPEG_TSCHECK_FATAL_SIZE = 20;
// How long a destroy waits for the engine thread and the calls still inside the engine: a quit of
// a running analysis takes one stop poll, and the stop poll goes on while a quit waits.
constexpr uint32_t MPEG_DESTROY_WAIT_MS = 2 * MPEG_STOP_POLL_MS + 2000;

// The engine's own command, posted by a direct start: the analysis begins on the engine thread.
// It answers its waiting caller and gets no done callback.
constexpr uint32_t MPEG_CMD_BEGIN_ANALYSIS = 26;

// Values of the overflow flag.
enum
{
    MPEG_OVERFLOW_NONE = 0,
    MPEG_OVERFLOW_FLAGGED = 1,
    MPEG_OVERFLOW_REPORTED = 2,
};

// Only the order of the fields is fixed: pointers and atomics leave the layout to the host.
struct tMpegCore
{
    uint32_t snapshotWord;
    std::atomic<uint32_t> status; // the co-processor's status word from the last response
    tMpegTree tree;
    uint8_t tsCheckCommon[MPEG_TSCHECK_COMMON_SIZE];
    uint8_t tsCheckFatal[MPEG_TSCHECK_FATAL_SIZE];
    uint8_t params[MPEG_PARAMS_SIZE];
    uint32_t userWord;
    tMpegCoreCallbacks callbacks;
    int32_t lastTreeRead;
    std::atomic<uint32_t> startTick; // read by the delay thread

    tSysQueue *commands;
    tSysQueue *replies;
    tSysQueue *sections;

    std::atomic<uint32_t> state;
    uint32_t backend;

    tSysThread *coreThread;    // the creator's handle, closed by destroy
    tSysThread *sectionThread; // the engine thread's handle
    tSysThread *delayThread;   // the engine thread's, null while none waits
    // The engine thread's identity, published by the thread itself before its first callback.
    std::atomic<tSysThread *> coreIdentity;

    tSysSemaphore *coreAlive;     // held for the engine thread from before it starts to its last touch
    tSysSemaphore *sectionsAlive; // the same for the section thread
    tSysSemaphore *delayAlive;
    tSysSemaphore *treeLock;
    tSysSemaphore *delayCancel;
    tSysSemaphore *replyCall; // one waiting call in flight
    tSysSemaphore *eventHandshake;

    uint32_t linkOpen;
    tMpegErrorStats errorStats; // counted and copied under the tree lock
    tMpegLog log;
    tMpegRates rates;
    tMpegPrograms programs;

    uint8_t replyPending;
    uint32_t waitTimeout; // base wait of the command queue while the stop poll is off
    uint32_t stopPollTick;
    uint8_t periodicOn;
    uint32_t periodicWord;
    uint32_t periodicTick;
    std::atomic<uint8_t> periodicSuppressed;

    std::atomic<uint32_t> overflow;
    std::atomic<uint8_t> stopRequested;
    std::atomic<uint8_t> failureHandled;
    std::atomic<uint8_t> eventsOn; // parameter byte 4, read by every thread
    // Set by the engine thread as its exit sequence begins; waiting calls then answer 9996.
    std::atomic<uint8_t> threadEnded;
    // Set by the quit command: the section thread stops waiting for acknowledgements.
    std::atomic<uint8_t> quitting;

    uint32_t storedState; // the state word of the last loaded snapshot, written again by a save
    uint8_t storedStateKept;
};

inline uint16_t MpegRead16(const uint8_t *bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

inline uint32_t MpegRead32(const uint8_t *bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// ---- Tables, programs, rates and snapshots (mpegcore_tables.cpp, mpegcore_snapshot.cpp) -------

// A parsed form: slot records indexed by section_number (or one record for single-section tables),
// each the table's record type by value.
struct tMpegParsed
{
    uint32_t count;
    void *records; // Si heap, count * recordSize
    uint32_t zero;
    uint32_t recordSize;
};

inline tMpegParsed *MpegParsedOf(const tMpegInfo *info)
{
    return info && info->tableCount ? static_cast<tMpegParsed *>(static_cast<void *>(info->tables)) : nullptr;
}
inline void *MpegParsedSlot(const tMpegParsed *parsed, uint32_t slot)
{
    return static_cast<uint8_t *>(parsed->records) + static_cast<size_t>(slot) * parsed->recordSize;
}

// Parses the node's sections under the tree lock (never while holding it).
uint32_t MpegParseSection(tMpegCore *engine, tMpegInfo *info);
// The same, the caller holding the lock.
uint32_t MpegParseSectionLocked(tMpegInfo *info);
void MpegFreeParsed(tMpegInfo *info);
// The destination gets a copy of the source's parsed form, each record with its own loops, through
// the Si heap; MpegFreeParsed releases it.
uint32_t MpegCopyParsed(tMpegInfo *destination, const tMpegInfo *source);
uint32_t MpegOpReadServices(tMpegCore *engine);
uint32_t MpegCalcRates(tMpegCore *engine, tMpegRates *rates);
uint32_t MpegNetworkNameText(tMpegCore *engine, char16_t *buffer, uint32_t size, uint32_t *found);
uint32_t MpegCoreDistinctPidCount(const tMpegTree *tree);
uint32_t MpegCorePmtSectionCount(const tMpegTree *tree);
uint64_t MpegErrorTotalFirst(const tMpegErrorStats *stats);
uint64_t MpegErrorTotalSecond(const tMpegErrorStats *stats);
uint64_t MpegErrorTotalThird(const tMpegErrorStats *stats);
// Zeroes programs and rates (a start).
void MpegResultsReset(tMpegCore *engine);
uint32_t MpegSnapshotSave(tMpegCore *engine, uint32_t handle, tMpegTransferFunction write);
uint32_t MpegSnapshotLoad(tMpegCore *engine, uint32_t handle, tMpegTransferFunction read);

// ---- Record, queues and posting (mpegcore.cpp) ---------------------------------------------------

// 9998 for a null queue; 9961 when the payload cannot be copied; 9973 when no slot frees within
// 100 ms (the copy is then freed).
uint32_t MpegCorePost(tSysQueue *queue, uint32_t code, const void *payload, uint16_t size);
uint32_t MpegCoreQueuesCreate(tMpegCore *engine);
void MpegCoreQueuesDrain(tMpegCore *engine);
bool MpegOnEngineThread(const tMpegCore *engine);
// The waiting protocol: one waiting call in flight, answered once by the engine thread, or with
// 9996 once that thread is ending; 9949 on the engine thread.
uint32_t MpegCallAndWait(tMpegCore *engine, uint32_t code, const void *payload, uint16_t size);
// Puts the result into the reply queue when a caller still waits for it.
void MpegReply(tMpegCore *engine, int32_t result);
// Between a successful create and the acceptance of its destroy.
bool MpegCoreIsLive(const tMpegCore *engine);
// A call inside the engine, from its check of the handle to its return: the destroy accepted
// meanwhile releases the record only after it, and a destroy from inside it (a callback of a read
// on the caller's thread) is refused with 9949. False when the handle is not live.
class tMpegUse
{
public:
    explicit tMpegUse(const tMpegCore *engine);
    ~tMpegUse();
    tMpegUse(const tMpegUse &) = delete;
    tMpegUse &operator=(const tMpegUse &) = delete;
    explicit operator bool() const { return m_engine != nullptr; }

private:
    const tMpegCore *m_engine;
};
// Moves the state unless a link failure already decided it: failed is final and a pending link
// event only gives way to failed.
void MpegSetState(tMpegCore *engine, uint32_t state);
void MpegSendEvent(tMpegCore *engine, uint32_t code, uint32_t a, void *b, int32_t result, void *c);
bool MpegTreeLock(tMpegCore *engine);
void MpegTreeUnlock(tMpegCore *engine);

// ---- Event log (mpegcore_log.cpp) ----------------------------------------------------------------

// Takes the tree lock: never call it while holding the lock.
uint32_t MpegLogAdd(tMpegCore *engine, uint32_t code, uint32_t value);
void MpegLogReset(tMpegCore *engine);

// ---- Threads (mpegcore_thread.cpp) ---------------------------------------------------------------

uint32_t MpegCoreThread(void *context);
bool MpegOnSectionThread(const tMpegCore *engine);
// A direct start's analysis after the co-processor took its frame, on the caller's thread: the
// analysis counts as running from here on, so data-ready notices are no longer dropped, and each of
// them is queued behind the begin, which the engine thread runs between two commands. Answers the
// begin's result, 9996 when the engine quits first; the co-processor is then asked to stop again.
uint32_t MpegBeginAndWait(tMpegCore *engine);
int32_t MpegOnLinkDataReady(uint32_t word, void *context);
int32_t MpegOnLinkEvent(uint32_t eventWord, void *context);
// The command-queue wait while no stop poll runs: periodic reports when on and not suppressed.
void MpegUpdateWaitTimeout(tMpegCore *engine);

// ---- Backends and link requests (mpegcore_backend.cpp) -------------------------------------------

struct tMpegBackendOps
{
    uint32_t (*statusPoll)(tMpegCore *engine, uint32_t *status);
    uint32_t (*readTree)(tMpegCore *engine, uint8_t forced);
    uint32_t (*readObject)(tMpegCore *engine, uint32_t objectId);
    uint32_t (*readAddInfo)(tMpegCore *engine, uint32_t objectId);
    uint32_t (*readTsCheckCommon)(tMpegCore *engine);
    uint32_t (*readTsCheckFatal)(tMpegCore *engine);
    uint32_t (*rates)(tMpegCore *engine);
    uint32_t (*services)(tMpegCore *engine);
    uint32_t (*instruction)(tMpegCore *engine, const uint32_t *word);
    uint32_t (*statusOn)(tMpegCore *engine, const uint32_t *word);
    uint32_t (*statusOff)(tMpegCore *engine);
    uint32_t (*refreshAll)(tMpegCore *engine);
};

const tMpegBackendOps &MpegBackend(const tMpegCore *engine);
// A link command; the response's status word replaces the engine's copy. A successful stop request
// arms the stop poll. 0 on the local backend without sending.
// A query: 0 with the payload (a Sys heap copy the caller frees, null when empty), 9956 for an
// answer that holds nothing but its header, 9996 when the link failed.
uint32_t MpegLinkQuery(tMpegCore *engine, uint16_t code, uint32_t parameter, uint8_t **payload,
                       uint16_t *payloadSize);
uint32_t MpegLinkCommand(tMpegCore *engine, uint16_t code, uint32_t parameter);
// A stop request on a caller's thread for an analysis that never began: the stop poll belongs to
// the engine thread and stays as it is.
void MpegLinkStopRequest(tMpegCore *engine);
// Builds the start frame from the parameter block and sends it; the successful start replies 0 to
// the waiting caller itself.
uint32_t MpegOpStart(tMpegCore *engine, uint32_t *status);
// A start the co-processor took: the tree-read window, the reset of tree, statistics, log,
// programs and rates, the start's log entries, and the running state. On the engine thread only.
uint32_t MpegBeginAnalysis(tMpegCore *engine);
void MpegBuildStartFrame(const uint8_t *params, uint8_t *frame);
// The data-stream dispatcher (command 10).
uint32_t MpegOnLinkData(tMpegCore *engine, const uint8_t *packet, uint16_t length);

// ---- Object reads (mpegcore_object_reads.cpp) --------------------------------------------------

uint32_t MpegOpReadObject(tMpegCore *engine, uint32_t objectId);
uint32_t MpegOpReadAddInfo(tMpegCore *engine, uint32_t objectId);
uint32_t MpegLocalReadObject(tMpegCore *engine, uint32_t objectId);
uint32_t MpegLocalReadAddInfo(tMpegCore *engine, uint32_t objectId);

// ---- Refreshes (mpegcore_refresh.cpp) ----------------------------------------------------------

// The data of the PID node of each PID's first record, then event 10016 when a caller waits, else
// 10015; stops at the first failure.
uint32_t MpegReadPidNodes(tMpegCore *engine);
void MpegRefreshedEvent(tMpegCore *engine);
// The data of every node and the additional information of table sections; answers without data
// (9956) go on.
uint32_t MpegReadAllObjects(tMpegCore *engine);
// Refresh of tree and TS-check blocks with the events switch off (events switch off at the end).
uint32_t MpegQuietRefresh(tMpegCore *engine);

// ---- Section data (mpegcore_section_data.cpp) --------------------------------------------------

// The section filter for kind-1 packets, on the engine thread.
uint32_t MpegOnSectionData(tMpegCore *engine, const uint8_t *packet, uint16_t length);
// The merge of one section record into its node, on the section thread.
uint32_t MpegSectsMerge(tMpegCore *engine, const uint8_t *record, uint16_t size);

// ---- Notifications (mpegcore_notify.cpp) --------------------------------------------------------

// One 6-byte notification {u16 code, u32 id} on the engine thread; 9998 when fewer bytes are left.
uint32_t MpegOnNotification(tMpegCore *engine, const uint8_t *notification, uint16_t left);
// A kind-2 packet: every whole notification after the kind; 9971 when any ended the analysis,
// else the last one's result.
uint32_t MpegOnNotifications(tMpegCore *engine, const uint8_t *packet, uint16_t length);
