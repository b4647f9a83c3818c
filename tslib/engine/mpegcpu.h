// Co-processor link: the operations the engine calls to talk to an MPEG co-processor, the two
// callbacks it registers, the frames and packets that travel on the link, and the link's result
// codes. The link is process-wide and has no handle. This header is only the interface: the
// product links the placeholder (tslib_link_placeholder), whose operations answer fixed values;
// the engine tests link a scripted stand-in. Nothing here knows the engine's record.
#pragma once

#include <cstdint>

// Link result codes; MpegCpuErrorName gives their names.
enum
{
    MPEGCPU_ERR_OK = 0,
    MPEGCPU_ERR_NO_RESPONSE = 989,
    MPEGCPU_ERR_RESPONSE_ERROR_STATUS = 990,
    MPEGCPU_ERR_INVALID_STREAM_INDEX = 991,
    MPEGCPU_ERR_NOT_OPENED = 992,
    MPEGCPU_ERR_BAD_INPUT_PARAMETERS = 993,
    MPEGCPU_ERR_MEMORY_ALLOCATION_ERROR = 994,
    MPEGCPU_ERR_TIMEOUT = 995,
    MPEGCPU_ERR_INVALID_PAYLOAD = 996,
    MPEGCPU_ERR_INTERRUPTED = 997,
    MPEGCPU_ERR_ALREADY_CLOSED = 998,
    MPEGCPU_ERR_ALREADY_OPENED = 999,
};

// Frames (all fields little-endian).
enum
{
    MPEGCPU_FRAME_START = 1,
    MPEGCPU_FRAME_COMMAND = 2,
    MPEGCPU_FRAME_QUERY = 3,
};
constexpr uint32_t MPEGCPU_START_FRAME_SIZE = 76;
constexpr uint32_t MPEGCPU_COMMAND_FRAME_SIZE = 34; // command and query frames alike

// Command codes of a command frame.
enum
{
    MPEGCPU_CMD_STATUS_POLL = 0,
    MPEGCPU_CMD_STOP = 1,
    MPEGCPU_CMD_INSTRUCTION = 3,
    MPEGCPU_CMD_STATUS_ON = 4,
    MPEGCPU_CMD_STATUS_OFF = 5,
};

// Query codes of a query frame.
enum
{
    MPEGCPU_QUERY_TREE = 0,
    MPEGCPU_QUERY_OBJECT = 1,
    MPEGCPU_QUERY_TSCHECK_COMMON = 2,
    MPEGCPU_QUERY_TSCHECK_FATAL = 3,
    MPEGCPU_QUERY_ADDINFO = 4,
};

// Status word bits.
constexpr uint32_t MPEGCPU_STATUS_RUNNING = 1u << 0;
constexpr uint32_t MPEGCPU_STATUS_ERROR_END = (1u << 1) | (1u << 2);
constexpr uint32_t MPEGCPU_STATUS_TREE_CHANGED = 1u << 3;

// Data-stream packet kinds (stream 1).
enum
{
    MPEGCPU_PACKET_SECTION = 1,
    MPEGCPU_PACKET_NOTIFICATIONS = 2,
    MPEGCPU_PACKET_STATUS = 3,
};
// Kind, word and 18 values.
constexpr uint32_t MPEGCPU_STATUS_PACKET_SIZE = 2 + 4 + 72;

constexpr uint32_t MPEGCPU_REQUEST_CHANNEL = 0;
constexpr uint32_t MPEGCPU_DATA_STREAM = 1;

// Called by the link when a packet waits on stream 1, and on a link event (failure). Either may
// come on any thread of the link.
typedef int32_t (*tMpegCpuDataReady)(uint32_t word, void *context);
typedef int32_t (*tMpegCpuEvent)(uint32_t eventWord, void *context);

// Nonzero when the link is open.
uint32_t MpegCpuOpen(void);
uint32_t MpegCpuOpenStream(uint32_t streamIndex, tMpegCpuDataReady callback, void *context);
uint32_t MpegCpuSetCallback(tMpegCpuEvent callback, void *context);
// Sends one frame and waits for its response, which stays the link's until the next transaction.
// Transactions are serialised by the link.
uint32_t MpegCpuTransact(uint32_t channel, const uint8_t *request, uint32_t requestLength,
                         const uint8_t **response, uint16_t *responseLength);
// The next packet of the stream, waiting up to the time-out (SYS_WAIT_INFINITE: no limit); the
// packet stays the link's until the next read.
uint32_t MpegCpuRead(uint32_t streamIndex, const uint8_t **packet, uint16_t *packetLength,
                     uint32_t timeoutMs);
uint32_t MpegCpuPrepare(void);
uint32_t MpegCpuHalt(void);
uint32_t MpegCpuClose(void);

// "UNKNOWN_ERROR" for codes outside the table.
const char *MpegCpuErrorName(int32_t code);
