// The product's co-processor link: no co-processor exists, so every operation answers a fixed
// value. The link opens, and every transaction and read fails, which puts an engine on the
// co-processor backend into its failed state at its first link request. No callback is ever made.
#include "engine/mpegcpu.h"

uint32_t MpegCpuOpen(void)
{
    return 1;
}

uint32_t MpegCpuOpenStream(uint32_t streamIndex, tMpegCpuDataReady callback, void *context)
{
    (void)streamIndex;
    (void)callback;
    (void)context;
    return MPEGCPU_ERR_OK;
}

uint32_t MpegCpuSetCallback(tMpegCpuEvent callback, void *context)
{
    (void)callback;
    (void)context;
    return MPEGCPU_ERR_OK;
}

uint32_t MpegCpuTransact(uint32_t channel, const uint8_t *request, uint32_t requestLength,
                         const uint8_t **response, uint16_t *responseLength)
{
    (void)channel;
    (void)request;
    (void)requestLength;
    (void)response;
    (void)responseLength;
    return MPEGCPU_ERR_BAD_INPUT_PARAMETERS;
}

uint32_t MpegCpuRead(uint32_t streamIndex, const uint8_t **packet, uint16_t *packetLength, uint32_t timeoutMs)
{
    (void)streamIndex;
    (void)packet;
    (void)packetLength;
    (void)timeoutMs;
    return MPEGCPU_ERR_BAD_INPUT_PARAMETERS;
}

uint32_t MpegCpuPrepare(void)
{
    return MPEGCPU_ERR_OK;
}

uint32_t MpegCpuHalt(void)
{
    return MPEGCPU_ERR_OK;
}

uint32_t MpegCpuClose(void)
{
    return MPEGCPU_ERR_OK;
}
