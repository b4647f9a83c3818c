// MPEG descriptors of ISO/IEC 13818-1 (tags 0x02 to 0x23, with the MPEG-4 descriptors of ISO/IEC
// 14496-1 it carries), as they appear in the PMT and the CAT: the decoded record of each tag, its
// decoder, its renderer, and its release where it owns heap memory. 0x13 to 0x1A and 0x22 have no
// codec.
//
// Decoders read through the bounded descriptor reader: a field past the payload is 0, a heap part
// holds only payload bytes. Records hold host-order values; a word holding several fields keeps
// them at their wire bit positions.
#pragma once

#include "descriptors/descriptor.h"

#include <cstdint>

struct tDescVideoStream
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    // multiple_frame_rate_flag (7), frame_rate_code (6-3), MPEG_1_only_flag (2),
    // constrained_parameter_flag (1), still_picture_flag (0).
    uint8_t flags;
    // Both 0 unless descriptor_length is at least 3 and MPEG_1_only_flag is 0.
    uint8_t profileAndLevelIndication;
    // chroma_format (7-6), frame_rate_extension_flag (5), reserved (4-0).
    uint8_t chromaByte;
};

struct tDescAudioStream
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    // free_format_flag (7), ID (6), layer (5-4), variable_rate_audio_indicator (3), reserved (2-0).
    uint8_t flags;
};

struct tDescHierarchy
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t typeByte;          // reserved (7-4), hierarchy_type (3-0)
    uint8_t layerIndexByte;    // reserved (7-6), hierarchy_layer_index (5-0)
    uint8_t embeddedLayerByte; // reserved (7-6), hierarchy_embedded_layer_index (5-0)
    uint8_t channelByte;       // reserved (7-6), hierarchy_channel (5-0)
};

struct tDescRegistration
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint32_t formatIdentifier;
    // The bytes after format_identifier; null when there are none.
    uint8_t *additionalIdentificationInfo;
};

struct tDescDataStreamAlignment
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t alignmentType;
};

struct tDescTargetBackgroundGrid
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    // horizontal_size (31-18), vertical_size (17-4), aspect_ratio_information (3-0).
    uint32_t gridWord;
};

struct tDescVideoWindow
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    // horizontal_offset (31-18), vertical_offset (17-4), window_priority (3-0).
    uint32_t windowWord;
};

struct tDescCa
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint16_t caSystemId;
    uint16_t pidWord; // reserved (15-13), CA_PID (12-0)
    // The bytes after the fixed part; null when there are none.
    uint8_t *privateData;
};

struct tDescIso639Language
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    // descriptor_length / 4 entries: ISO_639_language_code (31-8, first character highest),
    // audio_type (7-0).
    uint32_t *entries;
};

struct tDescSystemClock
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    // external_clock_reference_indicator (7), reserved (6), clock_accuracy_integer (5-0).
    uint8_t clockByte;
    uint8_t exponentByte; // clock_accuracy_exponent (7-5), reserved (4-0)
};

struct tDescMultiplexBufferUtilization
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint16_t lowerWord; // bound_valid_flag (15), LTW_offset_lower_bound (14-0)
    uint16_t upperWord; // reserved (15), LTW_offset_upper_bound (14-0)
};

struct tDescCopyright
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint32_t copyrightIdentifier;
    // The bytes after copyright_identifier; null when there are none.
    uint8_t *additionalCopyrightInfo;
};

struct tDescMaximumBitrate
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint32_t bitrateWord; // reserved (23-22), maximum_bitrate (21-0) in 50 bytes per second
};

struct tDescPrivateDataIndicator
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint32_t privateDataIndicator;
};

struct tDescSmoothingBuffer
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    // reserved (47-46), sb_leak_rate (45-24), reserved (23-22), sb_size (21-0).
    uint64_t bufferWord;
};

struct tDescStd
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t leakByte; // reserved (7-1), leak_valid_flag (0)
};

struct tDescIbp
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    // closed_gop_flag (15), identical_gop_flag (14), max_gop_length (13-0).
    uint16_t gopWord;
};

struct tDescMpeg4Video
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t visualProfileAndLevel;
};

struct tDescMpeg4Audio
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t audioProfileAndLevel;
};

struct tDescIod
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t scopeOfIodLabel;
    uint8_t iodLabel;
    uint8_t initialObjectDescriptor; // its first byte
};

struct tDescSl
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint16_t esId;
};

struct tDescFmcEntry
{
    uint16_t esId;
    uint8_t flexMuxChannel;
};

struct tDescFmc
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    // descriptor_length / 3 entries; null for none.
    tDescFmcEntry *entries;
};

struct tDescExternalEsId
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint16_t externalEsId;
};

struct tDescMuxCodeSlot
{
    uint8_t flexMuxChannel;
    uint8_t numberOfBytes;
};

struct tDescMuxCodeSubstructure
{
    uint8_t slotByte; // slotCount (7-3), repetitionCount (2-0); slotCount is the count decoded
    tDescMuxCodeSlot *slots;
};

struct tDescMuxCodeTable
{
    uint8_t length;            // shown, not used for the walk
    uint8_t muxCodeByte;       // MuxCode (7-4), version (3-0)
    uint8_t substructureCount; // the count decoded
    tDescMuxCodeSubstructure *substructures;
};

struct tDescMuxCode
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    tDescMuxCodeTable *tables;
    uint8_t tableCount;
};

struct tDescMultiplexBuffer
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint64_t bufferWord; // MB_buffer_size (47-24), TB_leak_rate (23-0)
};

tDescVideoStream DescDecodeVideoStream(tDescRecord record);
tDescAudioStream DescDecodeAudioStream(tDescRecord record);
tDescHierarchy DescDecodeHierarchy(tDescRecord record);
tDescRegistration DescDecodeRegistration(tDescRecord record);
tDescDataStreamAlignment DescDecodeDataStreamAlignment(tDescRecord record);
tDescTargetBackgroundGrid DescDecodeTargetBackgroundGrid(tDescRecord record);
tDescVideoWindow DescDecodeVideoWindow(tDescRecord record);
tDescCa DescDecodeCa(tDescRecord record);
tDescIso639Language DescDecodeIso639Language(tDescRecord record);
tDescSystemClock DescDecodeSystemClock(tDescRecord record);
tDescMultiplexBufferUtilization DescDecodeMultiplexBufferUtilization(tDescRecord record);
tDescCopyright DescDecodeCopyright(tDescRecord record);
tDescMaximumBitrate DescDecodeMaximumBitrate(tDescRecord record);
tDescPrivateDataIndicator DescDecodePrivateDataIndicator(tDescRecord record);
tDescSmoothingBuffer DescDecodeSmoothingBuffer(tDescRecord record);
tDescStd DescDecodeStd(tDescRecord record);
tDescIbp DescDecodeIbp(tDescRecord record);
tDescMpeg4Video DescDecodeMpeg4Video(tDescRecord record);
tDescMpeg4Audio DescDecodeMpeg4Audio(tDescRecord record);
tDescIod DescDecodeIod(tDescRecord record);
tDescSl DescDecodeSl(tDescRecord record);
tDescFmc DescDecodeFmc(tDescRecord record);
tDescExternalEsId DescDecodeExternalEsId(tDescRecord record);
tDescMuxCode DescDecodeMuxCode(tDescRecord record);
tDescMultiplexBuffer DescDecodeMultiplexBuffer(tDescRecord record);

void DescRenderVideoStream(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level);
void DescRenderAudioStream(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level);
void DescRenderHierarchy(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                         uint16_t level);
void DescRenderRegistration(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                            uint16_t level);
void DescRenderDataStreamAlignment(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                   uint16_t level);
void DescRenderTargetBackgroundGrid(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                    uint16_t level);
void DescRenderVideoWindow(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level);
void DescRenderCa(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level);
void DescRenderIso639Language(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                              uint16_t level);
void DescRenderSystemClock(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level);
void DescRenderMultiplexBufferUtilization(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                          uint16_t &count, uint16_t level);
void DescRenderCopyright(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                         uint16_t level);
void DescRenderMaximumBitrate(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                              uint16_t level);
void DescRenderPrivateDataIndicator(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                    uint16_t level);
void DescRenderSmoothingBuffer(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                               uint16_t level);
void DescRenderStd(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level);
void DescRenderIbp(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level);
void DescRenderMpeg4Video(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                          uint16_t level);
void DescRenderMpeg4Audio(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                          uint16_t level);
void DescRenderIod(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level);
void DescRenderSl(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level);
void DescRenderFmc(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level);
void DescRenderExternalEsId(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                            uint16_t level);
void DescRenderMuxCode(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                       uint16_t level);
void DescRenderMultiplexBuffer(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                               uint16_t level);

void DescFreeRegistration(tDescRegistration *decoded);
void DescFreeCa(tDescCa *decoded);
void DescFreeIso639Language(tDescIso639Language *decoded);
void DescFreeCopyright(tDescCopyright *decoded);
void DescFreeFmc(tDescFmc *decoded);
// Every table's substructures with their slots, then the tables; the table count becomes 0.
void DescFreeMuxCode(tDescMuxCode *decoded);

// The name of a hierarchy_type; never null.
const char16_t *DescHierarchyTypeName(uint8_t type);
