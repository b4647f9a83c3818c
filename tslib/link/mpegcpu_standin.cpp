// The scripted co-processor link (see mpegcpu_standin.h).
#include "link/mpegcpu_standin.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// State shared by the test-side functions and the link operations. Test calls set results, queue
// packets and read counters; the engine's calls consume them. lock guards the fields, except
// response, which changes only under transactLock. Where both mutexes are needed, transactLock is
// taken first, and lock is never held while a callback or responder runs.
struct tStandIn
{
    std::mutex lock;
    std::condition_variable packetArrived;
    std::mutex transactLock; // serialises transactions, as the link does
    tStandInResponder responder;
    std::vector<tStandInFrame> frames;
    std::deque<tStandInBytes> packets;
    tStandInBytes response; // valid until the next transaction
    tStandInBytes packet;   // valid until the next read
    tMpegCpuDataReady dataReady = nullptr;
    void *dataContext = nullptr;
    tMpegCpuEvent event = nullptr;
    void *eventContext = nullptr;
    bool running = false;
    // Opening succeeds with a nonzero value, unlike the other operations, which succeed with
    // MPEGCPU_ERR_OK.
    uint32_t openResult = 1;
    uint32_t closeResult = MPEGCPU_ERR_OK;
    uint32_t streamResult = MPEGCPU_ERR_OK;
    uint32_t callbackResult = MPEGCPU_ERR_OK;
    uint32_t halts = 0;
    uint32_t prepares = 0;
    uint32_t reads = 0;
    int32_t openLinks = 0;
};

tStandIn &standIn()
{
    // Constructed on first use, which the language makes thread-safe, so no start-up order between
    // source files matters.
    static tStandIn instance;
    return instance;
}

uint16_t le16(const uint8_t *bytes)
{
    // Low byte first: 0x34, 0x12 gives 0x1234.
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t le32(const uint8_t *bytes)
{
    // Each byte is widened before its shift; as a promoted int, a top byte of 0x80 or more would
    // shift into the sign bit.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void append32(tStandInBytes &bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

// Clears the script and the records but leaves response and packet alone, so pointers already
// handed out by a transaction or read stay valid. openLinks also keeps its value.
void StandInReset()
{
    tStandIn &link = standIn();
    std::lock_guard<std::mutex> hold(link.lock);
    link.responder = nullptr;
    link.frames.clear();
    link.packets.clear();
    link.dataReady = nullptr;
    link.dataContext = nullptr;
    link.event = nullptr;
    link.eventContext = nullptr;
    link.running = false;
    link.openResult = 1;
    link.closeResult = MPEGCPU_ERR_OK;
    link.streamResult = MPEGCPU_ERR_OK;
    link.callbackResult = MPEGCPU_ERR_OK;
    link.halts = link.prepares = link.reads = 0;
}

void StandInSetResponder(tStandInResponder responder)
{
    tStandIn &link = standIn();
    std::lock_guard<std::mutex> hold(link.lock);
    // Takes effect from the next transaction; one already under way uses the copy it took.
    link.responder = std::move(responder);
}

tStandInBytes StandInStatusResponse(uint32_t status)
{
    // The braces make two zero bytes, not a count and a value. Status 0x01020304 then gives the
    // six bytes 00 00 04 03 02 01.
    tStandInBytes response{0, 0};
    append32(response, status);
    return response;
}

tStandInBytes StandInQueryResponse(uint32_t status, uint32_t valueA, uint32_t valueB,
                                   const tStandInBytes &payload)
{
    tStandInBytes response = StandInStatusResponse(status);
    append32(response, valueA);
    append32(response, valueB);
    response.insert(response.end(), payload.begin(), payload.end());
    return response;
}

void StandInSetRunning(bool running)
{
    tStandIn &link = standIn();
    std::lock_guard<std::mutex> hold(link.lock);
    link.running = running;
}

// Takes lock itself, so it must be called without it. A responder may therefore fall back on it
// for the frames it does not script.
uint32_t StandInDefaultAnswer(const tStandInFrame &frame, tStandInBytes &response)
{
    tStandIn &link = standIn();
    std::lock_guard<std::mutex> hold(link.lock);
    if (frame.kind == MPEGCPU_FRAME_START) {
        // The start's own response carries status 0; the running bit shows from the next command
        // or query on.
        response = StandInStatusResponse(0);
        link.running = true;
        return MPEGCPU_ERR_OK;
    }
    if (frame.kind == MPEGCPU_FRAME_COMMAND) {
        // Cleared before the status is built, so the stop request's own response already reports
        // not running.
        if (frame.code == MPEGCPU_CMD_STOP)
            link.running = false;
        response = StandInStatusResponse(link.running ? MPEGCPU_STATUS_RUNNING : 0);
        return MPEGCPU_ERR_OK;
    }
    // Payload size by query code, with 8 for any code not listed. The status response and the two
    // values put 14 bytes in front, so a tree query answers 16 bytes in all and a common check 70.
    size_t size = 8;
    if (frame.code == MPEGCPU_QUERY_TREE)
        size = 2;
    else if (frame.code == MPEGCPU_QUERY_TSCHECK_COMMON)
        size = 56;
    else if (frame.code == MPEGCPU_QUERY_TSCHECK_FATAL)
        size = 20;
    response = StandInQueryResponse(link.running ? MPEGCPU_STATUS_RUNNING : 0, 0, 0, tStandInBytes(size, 0));
    return MPEGCPU_ERR_OK;
}

void StandInSetOpenResult(uint32_t result)
{
    std::lock_guard<std::mutex> hold(standIn().lock);
    standIn().openResult = result;
}

void StandInSetCloseResult(uint32_t result)
{
    std::lock_guard<std::mutex> hold(standIn().lock);
    standIn().closeResult = result;
}

void StandInSetStreamResult(uint32_t result)
{
    std::lock_guard<std::mutex> hold(standIn().lock);
    standIn().streamResult = result;
}

void StandInSetCallbackResult(uint32_t result)
{
    std::lock_guard<std::mutex> hold(standIn().lock);
    standIn().callbackResult = result;
}

void StandInQueue(const tStandInBytes &packet)
{
    tStandIn &link = standIn();
    {
        std::lock_guard<std::mutex> hold(link.lock);
        link.packets.push_back(packet);
    }
    // Notified after lock is released, so the woken reader does not block on it at once. One
    // packet can satisfy only one reader.
    link.packetArrived.notify_one();
}

int32_t StandInPush(const tStandInBytes &packet)
{
    StandInQueue(packet);
    tStandIn &link = standIn();
    tMpegCpuDataReady callback;
    void *context;
    {
        // The callback and its context are copied as a pair under lock and called without it,
        // because the callback may call MpegCpuRead, which takes the same lock.
        std::lock_guard<std::mutex> hold(link.lock);
        callback = link.dataReady;
        context = link.dataContext;
    }
    return callback ? callback(0, context) : -1;
}

int32_t StandInRaiseEvent(uint32_t eventWord)
{
    tStandIn &link = standIn();
    tMpegCpuEvent callback;
    void *context;
    {
        std::lock_guard<std::mutex> hold(link.lock);
        callback = link.event;
        context = link.eventContext;
    }
    return callback ? callback(eventWord, context) : -1;
}

std::vector<tStandInFrame> StandInFrames()
{
    std::lock_guard<std::mutex> hold(standIn().lock);
    // Returns a copy made under lock, so the caller can walk it while transactions go on adding
    // frames.
    return standIn().frames;
}

// Starts are recorded with code 0, so they are counted by passing code 0.
uint32_t StandInCount(uint16_t kind, uint16_t code)
{
    std::lock_guard<std::mutex> hold(standIn().lock);
    uint32_t count = 0;
    for (const tStandInFrame &frame : standIn().frames)
        count += frame.kind == kind && frame.code == code;
    return count;
}

uint32_t StandInHalts()
{
    std::lock_guard<std::mutex> hold(standIn().lock);
    return standIn().halts;
}

uint32_t StandInPrepares()
{
    std::lock_guard<std::mutex> hold(standIn().lock);
    return standIn().prepares;
}

int32_t StandInOpenLinks()
{
    std::lock_guard<std::mutex> hold(standIn().lock);
    return standIn().openLinks;
}

uint32_t StandInReads()
{
    std::lock_guard<std::mutex> hold(standIn().lock);
    return standIn().reads;
}

// ---- The link's operations ----------------------------------------------------------------------

uint32_t MpegCpuOpen(void)
{
    std::lock_guard<std::mutex> hold(standIn().lock);
    // A scripted result of 0 is a failed open and leaves the link count unchanged.
    if (standIn().openResult)
        ++standIn().openLinks;
    return standIn().openResult;
}

uint32_t MpegCpuOpenStream(uint32_t streamIndex, tMpegCpuDataReady callback, void *context)
{
    tStandIn &link = standIn();
    std::lock_guard<std::mutex> hold(link.lock);
    if (streamIndex != MPEGCPU_DATA_STREAM)
        return MPEGCPU_ERR_INVALID_STREAM_INDEX;
    // A scripted failure leaves any earlier registration in place.
    if (link.streamResult != MPEGCPU_ERR_OK)
        return link.streamResult;
    link.dataReady = callback;
    link.dataContext = context;
    return MPEGCPU_ERR_OK;
}

uint32_t MpegCpuSetCallback(tMpegCpuEvent callback, void *context)
{
    tStandIn &link = standIn();
    std::lock_guard<std::mutex> hold(link.lock);
    if (link.callbackResult != MPEGCPU_ERR_OK)
        return link.callbackResult;
    link.event = callback;
    link.eventContext = context;
    return MPEGCPU_ERR_OK;
}

uint32_t MpegCpuTransact(uint32_t channel, const uint8_t *request, uint32_t requestLength,
                         const uint8_t **response, uint16_t *responseLength)
{
    tStandIn &link = standIn();
    // Eight bytes are the least that the parameter, read from offsets 4 to 7, needs. Calls refused
    // here are not recorded as frames.
    if (channel != MPEGCPU_REQUEST_CHANNEL || !request || requestLength < 8 || !response || !responseLength)
        return MPEGCPU_ERR_BAD_INPUT_PARAMETERS;
    std::lock_guard<std::mutex> serial(link.transactLock);
    tStandInFrame frame;
    frame.kind = le16(request);
    // A start has no code or parameter fields here; its raw contents remain in frame.bytes.
    frame.code = frame.kind == MPEGCPU_FRAME_START ? 0 : le16(request + 2);
    frame.parameter = frame.kind == MPEGCPU_FRAME_START ? 0 : le32(request + 4);
    frame.bytes.assign(request, request + requestLength);
    tStandInResponder responder;
    {
        std::lock_guard<std::mutex> hold(link.lock);
        // Recorded before it is answered, so a responder looking at StandInFrames finds the
        // current frame, and failed transactions count too.
        link.frames.push_back(frame);
        responder = link.responder;
    }
    tStandInBytes answer;
    const uint32_t code = responder ? responder(frame, answer) : StandInDefaultAnswer(frame, answer);
    if (code != MPEGCPU_ERR_OK)
        return code;
    // Kept in the shared state because the caller receives a pointer, not a copy. A failed
    // transaction returns earlier and leaves the previous response intact.
    link.response = std::move(answer);
    *response = link.response.data();
    *responseLength = static_cast<uint16_t>(link.response.size());
    return MPEGCPU_ERR_OK;
}

uint32_t MpegCpuRead(uint32_t streamIndex, const uint8_t **packet, uint16_t *packetLength, uint32_t timeoutMs)
{
    tStandIn &link = standIn();
    if (streamIndex != MPEGCPU_DATA_STREAM || !packet || !packetLength)
        return MPEGCPU_ERR_BAD_INPUT_PARAMETERS;
    std::unique_lock<std::mutex> hold(link.lock);
    // Tested before waiting and after each wake-up, so packets queued earlier are found at once
    // and a spurious wake-up is ignored. A timeout of 0 is a plain poll.
    const auto ready = [&link] { return !link.packets.empty(); };
    if (timeoutMs == 0xFFFFFFFFu)
        link.packetArrived.wait(hold, ready);
    else if (!link.packetArrived.wait_for(hold, std::chrono::milliseconds(timeoutMs), ready))
        return MPEGCPU_ERR_TIMEOUT;
    // Moved out before the pop destroys the queue's element; this replaces the bytes the previous
    // read handed out.
    link.packet = std::move(link.packets.front());
    link.packets.pop_front();
    // Only delivered packets count; a timeout does not.
    ++link.reads;
    *packet = link.packet.data();
    *packetLength = static_cast<uint16_t>(link.packet.size());
    return MPEGCPU_ERR_OK;
}

uint32_t MpegCpuPrepare(void)
{
    std::lock_guard<std::mutex> hold(standIn().lock);
    ++standIn().prepares;
    return MPEGCPU_ERR_OK;
}

uint32_t MpegCpuHalt(void)
{
    std::lock_guard<std::mutex> hold(standIn().lock);
    // A halt is only counted. The running bit stays as it was.
    ++standIn().halts;
    return MPEGCPU_ERR_OK;
}

uint32_t MpegCpuClose(void)
{
    tStandIn &link = standIn();
    std::lock_guard<std::mutex> hold(link.lock);
    if (link.closeResult != MPEGCPU_ERR_OK)
        return link.closeResult;
    // Reached only on success: a scripted close failure keeps the link counted and its callbacks
    // registered.
    --link.openLinks;
    // A closed link calls nobody back.
    link.dataReady = nullptr;
    link.dataContext = nullptr;
    link.event = nullptr;
    link.eventContext = nullptr;
    return MPEGCPU_ERR_OK;
}
