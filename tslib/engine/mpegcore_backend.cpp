// The backend operations table (co-processor row and local row), the engine's requests on the
// link's request channel, the start of an analysis and the data-stream dispatcher.
#include "engine/mpegcore_record.h"

#include "engine/mpegcpu.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Stores the low byte first whatever the host's byte order, so 0x1234 becomes 34 12. Working on
// single bytes also lets the target sit at an odd offset.
void write16(uint8_t *bytes, uint16_t value)
{
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

void write32(uint8_t *bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Bytes 0-1 of a response are not interpreted; bytes 2-5 are the status word.
constexpr uint16_t kStatusResponseSize = 6;
// The two 4-byte values at offsets 6 and 10 follow the status word, and the payload starts at 14.
constexpr uint16_t kQueryHeaderSize = 14;

// The one way to the link for commands, queries and start frames. X_ERR_OK only means that the
// exchange went through: the answer may be missing, so callers test both the pointer and the
// length. The returned pointer leads into the calling thread's own buffer and holds until that
// thread calls transact again.
uint32_t transact(tMpegCore *engine, const uint8_t *frame, uint32_t length, const uint8_t **response,
                  uint16_t *responseLength)
{
    // Once the engine has failed, requests are refused here without touching the link.
    if (engine->state.load() == MPEG_STATE_FAILED)
        return X_ERR_INVALID_COMMAND;
    *response = nullptr;
    *responseLength = 0;
    // The link's response lives until its next exchange, and direct reads exchange on callers'
    // threads beside the engine thread: each thread takes its own copy before letting go.
    static std::mutex exchange;
    thread_local std::vector<uint8_t> copy;
    std::lock_guard<std::mutex> hold(exchange);
    const uint8_t *answer = nullptr;
    uint16_t answerLength = 0;
    // A link error fails the whole engine, not just this request: the state set here makes later
    // calls stop at the check at the top.
    if (MpegCpuTransact(MPEGCPU_REQUEST_CHANNEL, frame, length, &answer, &answerLength) != MPEGCPU_ERR_OK) {
        MpegSetState(engine, MPEG_STATE_FAILED);
        return X_ERR_INVALID_COMMAND;
    }
    if (answer) {
        copy.assign(answer, answer + answerLength);
        *response = copy.data();
        *responseLength = answerLength;
    }
    return X_ERR_OK;
}

// Kind at byte 0, code at 2 and parameter at 4; whatever the frame holds beyond these eight bytes
// goes out as zero.
void buildCommandFrame(uint8_t *frame, uint16_t kind, uint16_t code, uint32_t parameter)
{
    std::memset(frame, 0, MPEGCPU_COMMAND_FRAME_SIZE);
    write16(frame, kind);
    write16(frame + 2, code);
    write32(frame + 4, parameter);
}

} // namespace

// Sends a query and hands back the bytes after the answer's header in a buffer that the caller
// must free. An answer of 20 bytes gives a payload of 6. An answer of exactly 14 bytes gives
// X_ERR_EMPTY_ANSWER, after its status word and header values have been stored.
uint32_t MpegLinkQuery(tMpegCore *engine, uint16_t code, uint32_t parameter, uint8_t **payload,
                       uint16_t *payloadSize)
{
    *payload = nullptr;
    *payloadSize = 0;
    uint8_t frame[MPEGCPU_COMMAND_FRAME_SIZE];
    buildCommandFrame(frame, MPEGCPU_FRAME_QUERY, code, parameter);
    const uint8_t *response = nullptr;
    uint16_t length = 0;
    const uint32_t sent = transact(engine, frame, sizeof frame, &response, &length);
    if (sent != X_ERR_OK)
        return sent;
    // A missing or short answer counts as success without a payload, so a caller has to look at
    // the size as well as the result. The engine's status word stays as it was.
    if (!response || length < kQueryHeaderSize)
        return X_ERR_OK;
    engine->status = MpegRead32(response + 2);
    // Every answer with a full header refreshes these fields of the common block, whichever query
    // was sent. If the lock can't be had, only this refresh is skipped and the query goes on.
    if (MpegTreeLock(engine)) {
        std::memcpy(engine->tsCheckCommon + 16, response + 6, 4);
        std::memset(engine->tsCheckCommon + 20, 0, 4);
        std::memcpy(engine->tsCheckCommon + 48, response + 10, 4);
        MpegTreeUnlock(engine);
    }
    if (length == kQueryHeaderSize)
        return X_ERR_EMPTY_ANSWER;
    // The length is above 14 here, so the subtraction can't wrap and the size is at least 1.
    const uint16_t size = static_cast<uint16_t>(length - kQueryHeaderSize);
    *payload = static_cast<uint8_t *>(SysAlloc(size));
    if (!*payload)
        return X_ERR_MEMORY_ALLOC;
    std::memcpy(*payload, response + kQueryHeaderSize, size);
    *payloadSize = size;
    return X_ERR_OK;
}

namespace {

// Queries 2 and 3: the block is replaced only by an answer long enough for it.
uint32_t readTsCheckBlock(tMpegCore *engine, uint16_t code, uint8_t *block, uint32_t blockSize,
                          uint32_t shortCode, uint32_t event)
{
    uint8_t *payload = nullptr;
    uint16_t size = 0;
    uint32_t result = MpegLinkQuery(engine, code, 0, &payload, &size);
    if (result == X_ERR_OK) {
        // Also catches the query that succeeded without a payload: its size is 0, so the copy
        // below never reads from a null pointer.
        if (size < blockSize) {
            result = shortCode;
        } else if (!MpegTreeLock(engine)) {
            result = X_ERR_INTFSEMAFORE;
        } else {
            std::memcpy(block, payload, blockSize);
            MpegTreeUnlock(engine);
        }
    }
    // Reached on failures too, so a payload that was too short or couldn't be stored is still
    // released.
    SysFreeIfSet(payload);
    // Sent after the lock is released, and only when the block was really replaced.
    if (result == X_ERR_OK)
        MpegSendEvent(engine, event, 0, nullptr, static_cast<int32_t>(result), nullptr);
    return result;
}

// ---- Co-processor row ---------------------------------------------------------------------------

uint32_t coprocessorStatusPoll(tMpegCore *engine, uint32_t *status)
{
    // The command's answer refreshes engine->status, which is why the word is read only
    // afterwards. On failure neither the caller's word nor the event is touched.
    const uint32_t result = MpegLinkCommand(engine, MPEGCPU_CMD_STATUS_POLL, 0);
    if (result != X_ERR_OK)
        return result;
    if (status)
        *status = engine->status.load();
    MpegSendEvent(engine, MPEG_EVENT_STATUS, 0, nullptr, 0, nullptr);
    return X_ERR_OK;
}

uint32_t coprocessorReadTree(tMpegCore *engine, uint8_t forced)
{
    return MpegOpReadTree(engine, forced);
}

uint32_t coprocessorReadTsCheckCommon(tMpegCore *engine)
{
    return readTsCheckBlock(engine, MPEGCPU_QUERY_TSCHECK_COMMON, engine->tsCheckCommon,
                            MPEG_TSCHECK_COMMON_SIZE, X_ERR_TSCHECK_COMMON_SIZE, MPEG_EVENT_TSCHECK_COMMON);
}

uint32_t coprocessorReadTsCheckFatal(tMpegCore *engine)
{
    return readTsCheckBlock(engine, MPEGCPU_QUERY_TSCHECK_FATAL, engine->tsCheckFatal,
                            MPEG_TSCHECK_FATAL_SIZE, X_ERR_TSCHECK_FATALERR_SIZE, MPEG_EVENT_TSCHECK_FATAL);
}

// The rates are worked out after a fresh read of the common block. If that read fails,
// engine->rates keeps its former values and no rates event is sent, though a good read has already
// sent its own event.
uint32_t coprocessorRates(tMpegCore *engine)
{
    uint32_t result = coprocessorReadTsCheckCommon(engine);
    if (result == X_ERR_OK)
        result = MpegCalcRates(engine, &engine->rates);
    if (result != X_ERR_OK)
        return result;
    MpegSendEvent(engine, MPEG_EVENT_RATES, 0, nullptr, 0, nullptr);
    return X_ERR_OK;
}

// Fills the services slot of the local row, where a request for the list is answered with the
// event alone; localRefreshAll calls MpegOpReadServices itself.
uint32_t servicesEvent(tMpegCore *engine)
{
    MpegSendEvent(engine, MPEG_EVENT_SERVICES, 0, nullptr, 0, nullptr);
    return X_ERR_OK;
}

// A null word is sent as 0.
uint32_t coprocessorInstruction(tMpegCore *engine, const uint32_t *word)
{
    return MpegLinkCommand(engine, MPEGCPU_CMD_INSTRUCTION, word ? *word : 0);
}

uint32_t coprocessorStatusOn(tMpegCore *engine, const uint32_t *word)
{
    // Kept before the command goes out, so the new word stays stored even if the command fails.
    // The periodicOn flag, in contrast, changes only once the co-processor has answered.
    engine->periodicWord = word ? *word : 0;
    const uint32_t result = MpegLinkCommand(engine, MPEGCPU_CMD_STATUS_ON, engine->periodicWord);
    if (result == X_ERR_OK) {
        engine->periodicOn = 1;
        // Recomputed after the flag has changed, since a timeout worked out earlier would still
        // reflect the old setting.
        MpegUpdateWaitTimeout(engine);
    }
    return result;
}

uint32_t coprocessorStatusOff(tMpegCore *engine)
{
    const uint32_t result = MpegLinkCommand(engine, MPEGCPU_CMD_STATUS_OFF, 0);
    if (result == X_ERR_OK) {
        engine->periodicOn = 0;
        MpegUpdateWaitTimeout(engine);
    }
    return result;
}

// Rates and services, then the data of every PID node (none before the tree exists).
uint32_t coprocessorRefreshAll(tMpegCore *engine)
{
    // Each step runs only if the one before succeeded, and the first failure is returned. Steps
    // already done are not undone.
    uint32_t result = coprocessorRates(engine);
    if (result == X_ERR_OK)
        result = MpegOpReadServices(engine);
    if (result == X_ERR_OK)
        result = MpegReadPidNodes(engine);
    return result;
}

// ---- Local row ----------------------------------------------------------------------------------

uint32_t localStatusPoll(tMpegCore *engine, uint32_t *status)
{
    // No exchange takes place: the caller gets the status word the engine already holds.
    if (status)
        *status = engine->status.load();
    MpegSendEvent(engine, MPEG_EVENT_STATUS, 0, nullptr, 0, nullptr);
    return X_ERR_OK;
}

// Reads nothing and reports the tree at once, so a forced read and an ordinary one are the same
// here.
uint32_t localReadTree(tMpegCore *engine, uint8_t forced)
{
    (void)forced;
    MpegSendEvent(engine, MPEG_EVENT_FIRST_TREE, 0, nullptr, 0, nullptr);
    return X_ERR_OK;
}

uint32_t localReadTsCheckCommon(tMpegCore *engine)
{
    MpegSendEvent(engine, MPEG_EVENT_TSCHECK_COMMON, 0, nullptr, 0, nullptr);
    return X_ERR_OK;
}

uint32_t localReadTsCheckFatal(tMpegCore *engine)
{
    MpegSendEvent(engine, MPEG_EVENT_TSCHECK_FATAL, 0, nullptr, 0, nullptr);
    return X_ERR_OK;
}

uint32_t localRates(tMpegCore *engine)
{
    const uint32_t result = MpegCalcRates(engine, &engine->rates);
    if (result != X_ERR_OK)
        return result;
    MpegSendEvent(engine, MPEG_EVENT_RATES, 0, nullptr, 0, nullptr);
    return X_ERR_OK;
}

// Fills two slots of the local row, the instruction and the switching on of periodic status, as
// both have the same signature and are refused alike.
uint32_t localInstruction(tMpegCore *engine, const uint32_t *word)
{
    (void)engine;
    (void)word;
    return X_ERR_INVALID_COMMAND;
}

uint32_t localStatusOff(tMpegCore *engine)
{
    (void)engine;
    return X_ERR_INVALID_COMMAND;
}

// Rate computation and service list with the events switch off; only the end is reported.
uint32_t localRefreshAll(tMpegCore *engine)
{
    // The former switch value is kept and put back on failure as well. It is restored before the
    // final event, so that event is sent under the caller's own setting and not under the
    // temporary 0.
    const uint8_t events = engine->eventsOn.exchange(0);
    uint32_t result = MpegCalcRates(engine, &engine->rates);
    if (result == X_ERR_OK)
        result = MpegOpReadServices(engine);
    engine->eventsOn = events;
    if (result == X_ERR_OK)
        MpegRefreshedEvent(engine);
    return result;
}

// Row 0 is the co-processor, row 1 the local backend, as MpegBackend indexes them. The entries are
// matched to the members of tMpegBackendOps by position, so a change of order there must be
// repeated in both rows.
const tMpegBackendOps kBackends[2] = {
    {coprocessorStatusPoll, coprocessorReadTree, MpegOpReadObject, MpegOpReadAddInfo,
     coprocessorReadTsCheckCommon, coprocessorReadTsCheckFatal, coprocessorRates, MpegOpReadServices,
     coprocessorInstruction, coprocessorStatusOn, coprocessorStatusOff, coprocessorRefreshAll},
    {localStatusPoll, localReadTree, MpegLocalReadObject, MpegLocalReadAddInfo, localReadTsCheckCommon,
     localReadTsCheckFatal, localRates, servicesEvent, localInstruction, localInstruction, localStatusOff,
     localRefreshAll},
};

// Kind-3 packet: the word, then 18 values; shorter packets are ignored.
void onStatusPacket(tMpegCore *engine, const uint8_t *packet, uint16_t length)
{
    // The packet is also dropped when no callback is set or events are off, before any decoding.
    if (length < MPEGCPU_STATUS_PACKET_SIZE || !engine->callbacks.status || !engine->eventsOn.load())
        return;
    // The word lies at bytes 2-5 and value i at 6 + 4 * i, so the last one, i = 17, takes bytes
    // 74-77.
    uint32_t word = MpegRead32(packet + 2);
    uint32_t values[18];
    for (int i = 0; i < 18; ++i)
        values[i] = MpegRead32(packet + 6 + 4 * i);
    // In input mode 1 the first nine values don't reach the callback as received: each is replaced
    // by the largest signed 32-bit number. The other nine pass unchanged.
    if ((engine->params[MPEG_PARAM_INPUT_MODE] & 7) == 1)
        for (int i = 0; i < 9; ++i)
            values[i] = 2147483647u;
    // The 72 is the size of the values in bytes, 18 times 4. Both pointers lead to locals, so the
    // callback must copy what it wants to keep.
    engine->callbacks.status(engine, 0, &word, engine->userWord, 72, values);
}

} // namespace

// Any backend value other than the local one selects the co-processor row.
const tMpegBackendOps &MpegBackend(const tMpegCore *engine)
{
    return kBackends[engine->backend == MPEG_BACKEND_LOCAL ? 1 : 0];
}

// With the local backend this succeeds without sending anything, so shared code can call it
// without asking which backend is active. Otherwise an answer under 6 bytes is an error for this
// command alone and doesn't put the engine into the failed state.
uint32_t MpegLinkCommand(tMpegCore *engine, uint16_t code, uint32_t parameter)
{
    if (engine->backend == MPEG_BACKEND_LOCAL)
        return X_ERR_OK;
    uint8_t frame[MPEGCPU_COMMAND_FRAME_SIZE];
    buildCommandFrame(frame, MPEGCPU_FRAME_COMMAND, code, parameter);
    const uint8_t *response = nullptr;
    uint16_t length = 0;
    const uint32_t sent = transact(engine, frame, sizeof frame, &response, &length);
    if (sent != X_ERR_OK)
        return sent;
    if (!response || length < kStatusResponseSize)
        return X_ERR_INVALID_COMMAND;
    engine->status = MpegRead32(response + 2);
    // Timed only after the stop has been answered; a stop that failed leaves the tick alone.
    if (code == MPEGCPU_CMD_STOP)
        engine->stopPollTick = SysTicks();
    return X_ERR_OK;
}

// Sends a stop on a best-effort basis: no result is reported, and stopPollTick is not touched.
// Unlike MpegLinkCommand it doesn't look at the backend.
void MpegLinkStopRequest(tMpegCore *engine)
{
    uint8_t frame[MPEGCPU_COMMAND_FRAME_SIZE];
    buildCommandFrame(frame, MPEGCPU_FRAME_COMMAND, MPEGCPU_CMD_STOP, 0);
    const uint8_t *response = nullptr;
    uint16_t length = 0;
    if (transact(engine, frame, sizeof frame, &response, &length) == X_ERR_OK && response &&
        length >= kStatusResponseSize)
        engine->status = MpegRead32(response + 2);
}

// Lays the parameter block out as a start frame. Parameter bytes 8-73 move up by two, to frame
// bytes 10-75, while bytes 6-7 go to 4 and bytes 0-1 go to 8. Bytes 3, 6 and 7 are never filled
// and stay zero from the memset. Multi-byte fields are copied as they stand, without reordering.
void MpegBuildStartFrame(const uint8_t *params, uint8_t *frame)
{
    std::memset(frame, 0, MPEGCPU_START_FRAME_SIZE);
    write16(frame, MPEGCPU_FRAME_START);
    uint8_t options = 0;
    if (params[MPEG_PARAM_OPTION_A])
        options |= 1u << 0;
    if (params[MPEG_PARAM_OPTION_B])
        options |= 1u << 1;
    // The mode takes bits 2-4. With option A set, B clear and mode 5, the byte is 1 | 5 << 2 =
    // 0x15.
    options |= static_cast<uint8_t>((params[MPEG_PARAM_INPUT_MODE] & 7u) << 2);
    frame[2] = options;
    std::memcpy(frame + 4, params + 6, 2);
    std::memcpy(frame + 8, params + 0, 2);
    std::memcpy(frame + 10, params + 8, 4);
    std::memcpy(frame + 14, params + 12, 2);
    std::memcpy(frame + 16, params + 14, 2);
    std::memcpy(frame + 18, params + 16, 52);
    std::memcpy(frame + 70, params + 68, 2);
    std::memcpy(frame + 72, params + 70, 4);
}

namespace {

// Sends a built start frame; 0 with the co-processor's status word once it takes it.
uint32_t sendStart(tMpegCore *engine, const uint8_t *frame, uint32_t *word)
{
    if (engine->state.load() == MPEG_STATE_FAILED)
        return X_ERR_INVALID_COMMAND;
    const uint8_t *response = nullptr;
    uint16_t length = 0;
    const uint32_t sent = transact(engine, frame, MPEGCPU_START_FRAME_SIZE, &response, &length);
    if (sent != X_ERR_OK)
        return sent;
    // The status word is bytes 2-5, so an answer needs 6 bytes to carry it.
    if (!response || length < kStatusResponseSize)
        return X_ERR_INVALID_COMMAND;
    *word = MpegRead32(response + 2);
    // Stored before the running bit is tested, so a refused start still updates the engine's
    // status.
    engine->status = *word;
    return *word & MPEGCPU_STATUS_RUNNING ? uint32_t{X_ERR_START_REFUSED} : uint32_t{X_ERR_OK};
}

// Option bits 0 and 1 of the start frame as a direct start sets them.
constexpr uint8_t kOptionBitsAB = 0x03;
constexpr uint8_t kOptionBitB = 0x02;

// The kept parameter block with the given option bits, sent on the caller's thread. Once the
// co-processor takes it the analysis runs, whatever other call waits, and its reset follows on the
// engine thread, between two commands: the reset releases the PID tree, whose nodes the engine
// thread's callbacks may hold while a command runs. An engine that quits starts nothing more, and
// stops a frame that it took meanwhile.
uint32_t directStart(tMpegCore *engine, uint8_t optionBits, uint32_t *status)
{
    const tMpegUse use(engine);
    if (!use)
        return X_ERR_INVALID_HANDLER;
    if (engine->backend == MPEG_BACKEND_LOCAL)
        return X_ERR_NOT_LOCAL;
    // The reset is done on the engine thread and this call waits for it, so on that thread it
    // would wait for itself.
    if (MpegOnEngineThread(engine))
        return X_ERR_ON_ENGINE_THREAD;
    if (engine->threadEnded.load() || engine->quitting.load())
        return X_ERR_INVALID_COMMAND;
    uint8_t params[MPEG_PARAMS_SIZE];
    if (!MpegTreeLock(engine))
        return X_ERR_INTFSEMAFORE;
    // A private copy taken under the lock: the frame is built from one consistent block, and the
    // lock isn't held during the exchange.
    std::memcpy(params, engine->params, sizeof params);
    MpegTreeUnlock(engine);
    uint8_t frame[MPEGCPU_START_FRAME_SIZE];
    MpegBuildStartFrame(params, frame);
    // The caller's bits replace those from the parameters, and the input mode survives. With both
    // options set and mode 2 the byte is 0x0B; a start with B alone turns it into 0x0A.
    frame[2] = static_cast<uint8_t>((frame[2] & ~kOptionBitsAB) | optionBits);
    uint32_t word = 0;
    uint32_t result = sendStart(engine, frame, &word);
    if (result == X_ERR_OK)
        result = MpegBeginAndWait(engine);
    if (result != X_ERR_OK)
        return result;
    if (status)
        *status = word;
    // The result is ignored on purpose of the return value: the analysis has already begun, and a
    // failed poll doesn't turn the start into an error.
    MpegLinkCommand(engine, MPEGCPU_CMD_STATUS_POLL, 0);
    return X_ERR_OK;
}

} // namespace

// Clears what the last analysis left, then opens the new one. The log is emptied before entry 54
// is added, or that entry would be lost, and the running state is set last, when the old tree,
// statistics and results are gone.
uint32_t MpegBeginAnalysis(tMpegCore *engine)
{
    engine->startTick = SysTicks();
    if (MpegTreeLock(engine)) {
        MpegTreeReset(&engine->tree);
        MpegErrorStatsReset(&engine->errorStats);
        MpegTreeUnlock(engine);
    }
    MpegLogReset(engine);
    MpegResultsReset(engine);
    MpegLogAdd(engine, 54, 0);
    // Flags of the options byte in the order of their log codes 66-73.
    static const uint8_t flagBits[8] = {7, 1, 0, 2, 4, 3, 5, 6};
    // Each set flag adds one entry. For 0x81, bit 7 gives code 66 and bit 0 gives code 68, in that
    // order.
    const uint8_t flags = engine->params[MPEG_PARAM_START_OPTIONS];
    for (uint32_t i = 0; i < 8; ++i)
        if (flags & (1u << flagBits[i]))
            MpegLogAdd(engine, 66 + i, 0);
    MpegSetState(engine, MPEG_STATE_RUNNING);
    return X_ERR_OK;
}

// Unlike a direct start, this takes the option bits from the parameters unchanged. A refused or
// failed start returns before anything is reset, so the previous analysis's data remains.
uint32_t MpegOpStart(tMpegCore *engine, uint32_t *status)
{
    uint8_t frame[MPEGCPU_START_FRAME_SIZE];
    MpegBuildStartFrame(engine->params, frame);
    uint32_t word = 0;
    const uint32_t sent = sendStart(engine, frame, &word);
    if (sent != X_ERR_OK)
        return sent;
    MpegBeginAnalysis(engine);
    if (status)
        *status = word;
    // The reply goes out before the status poll, so whoever waits for the start doesn't wait for
    // another exchange.
    MpegReply(engine, X_ERR_OK);
    MpegLinkCommand(engine, MPEGCPU_CMD_STATUS_POLL, 0);
    return X_ERR_OK;
}

uint32_t MpegCoreStartDirectAB(tMpegCore *engine, uint32_t *status)
{
    return directStart(engine, kOptionBitsAB, status);
}

uint32_t MpegCoreStartDirectB(tMpegCore *engine, uint32_t *status)
{
    return directStart(engine, kOptionBitB, status);
}

// Routes a packet by the 16-bit kind in its first two bytes. Results of the section and
// notification handlers go back to the caller, the end-of-analysis code among them; status packets
// and unknown kinds give X_ERR_OK, so they don't disturb the stream.
uint32_t MpegOnLinkData(tMpegCore *engine, const uint8_t *packet, uint16_t length)
{
    // A packet too short to carry its kind is no packet.
    if (!packet || length < 2)
        return X_ERR_OK;
    switch (MpegRead16(packet)) {
    case MPEGCPU_PACKET_SECTION:
        return MpegOnSectionData(engine, packet, length);
    case MPEGCPU_PACKET_NOTIFICATIONS:
        return MpegOnNotifications(engine, packet, length);
    case MPEGCPU_PACKET_STATUS:
        onStatusPacket(engine, packet, length);
        return X_ERR_OK;
    default:
        return X_ERR_OK;
    }
}
