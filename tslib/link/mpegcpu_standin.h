// A scripted co-processor link for the engine's tests and benchmarks, linked instead of the
// placeholder. By default it behaves like a small co-processor: a start sets its running bit, a
// stop request clears it, status polls answer it, and queries answer zero-filled blocks (an empty
// PID tree). A responder replaces that for scripted answers. Packets pushed by the test are
// announced through the engine's data-ready callback on the pushing thread. Every frame sent is
// recorded. Process-wide, like the link it stands in for.
#pragma once

#include "engine/mpegcpu.h"

#include <cstdint>
#include <functional>
#include <vector>

typedef std::vector<uint8_t> tStandInBytes;

struct tStandInFrame
{
    uint16_t kind; // 1 start, 2 command, 3 query
    uint16_t code; // command or query code; 0 for a start
    uint32_t parameter;
    tStandInBytes bytes;
};

// Answers one request frame: the link code, and the response when the code is 0.
typedef std::function<uint32_t(const tStandInFrame &frame, tStandInBytes &response)> tStandInResponder;

// Back to the default co-processor: no responder, no frames, no packets, counters 0, open 1,
// every operation answering 0.
void StandInReset();
void StandInSetResponder(tStandInResponder responder);
// The default answer to a frame (what the responder stands in for).
uint32_t StandInDefaultAnswer(const tStandInFrame &frame, tStandInBytes &response);
// A response of two uninterpreted bytes and the status word; query answers add A, B and payload.
tStandInBytes StandInStatusResponse(uint32_t status);
tStandInBytes StandInQueryResponse(uint32_t status, uint32_t valueA, uint32_t valueB,
                                   const tStandInBytes &payload);
// The running bit the default co-processor reports.
void StandInSetRunning(bool running);

void StandInSetOpenResult(uint32_t result);
void StandInSetCloseResult(uint32_t result);
void StandInSetStreamResult(uint32_t result);
void StandInSetCallbackResult(uint32_t result);

// Queues a packet and calls the data-ready callback; answers the callback's result (-1 when none
// is registered).
int32_t StandInPush(const tStandInBytes &packet);
// Queues a packet without announcing it.
void StandInQueue(const tStandInBytes &packet);
// Calls the event callback; -1 when none is registered.
int32_t StandInRaiseEvent(uint32_t eventWord);

std::vector<tStandInFrame> StandInFrames();
uint32_t StandInCount(uint16_t kind, uint16_t code);
uint32_t StandInHalts();
uint32_t StandInPrepares();
uint32_t StandInReads();
// Links opened and not yet closed.
int32_t StandInOpenLinks();
