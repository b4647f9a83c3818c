// Stream and component descriptors of ETSI EN 300 468, mostly in the PMT and SDT: VBI_data (0x45),
// VBI_teletext (0x46), stream_identifier (0x52), teletext (0x56), subtitling (0x59),
// short_smoothing_buffer (0x61), partial_transport_stream (0x63), scrambling (0x65), AC-3 (0x6A),
// enhanced AC-3 (0x7A) and FTA_content_management (0x7E): each tag's decoded record, decoder,
// renderer and release.
//
// Decoders read through the bounded descriptor reader: fields past the payload are 0, inner
// lengths are cut to the bytes left, and optional bytes the flags call for but the payload lacks
// read as 0 and leave no additional_info.
#pragma once

#include "descriptors/descriptor.h"

#include <cstdint>

struct tDescVbiDataEntry
{
    uint8_t dataServiceId;
    uint8_t dataServiceDescriptorLength; // cut to the bytes left
    uint8_t *data;                       // null for a length of 0
};

struct tDescVbiData
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    tDescVbiDataEntry *entries;
    uint16_t count;
};

struct tDescTeletextEntry
{
    uint8_t languageCode[3];
    uint8_t typeMagazine; // teletext_type (7-3), teletext_magazine_number (2-0)
    uint8_t pageNumber;
};

// VBI_teletext (0x46) and teletext (0x56) share their layout.
struct tDescTeletext
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    tDescTeletextEntry *entries;
    uint16_t count; // descriptor_length / 5
};
typedef tDescTeletext tDescVbiTeletext;

struct tDescStreamIdentifier
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t componentTag;
};

struct tDescSubtitlingEntry
{
    uint8_t languageCode[3];
    uint8_t subtitlingType;
    uint16_t compositionPageId;
    uint16_t ancillaryPageId;
};

struct tDescSubtitling
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    tDescSubtitlingEntry *entries;
    uint16_t count; // descriptor_length / 8
};

struct tDescShortSmoothingBuffer
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t bufferByte;   // sb_size (7-6), sb_leak_rate (5-0)
    uint8_t *dvbReserved; // the bytes after the first; null when there are none
};

struct tDescPartialTransportStream
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    // reserved (63-62), peak_rate (61-40), reserved (39-38), minimum_overall_smoothing_rate (37-16),
    // reserved (15-14), maximum_overall_smoothing_buffer (13-0).
    uint64_t rateWord;
};

struct tDescScrambling
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t scramblingMode;
};

struct tDescAc3
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    // component_type_flag (7), bsid_flag (6), mainid_flag (5), asvc_flag (4), reserved (3-0).
    uint8_t flags;
    uint8_t componentType;
    uint8_t bsid;
    uint8_t mainid;
    uint8_t asvc;
    uint8_t *additionalInfo; // null when there is none
    uint8_t additionalInfoLength;
};

struct tDescEnhancedAc3
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    // component_type_flag (7), bsid_flag (6), mainid_flag (5), asvc_flag (4), mixinfoexists (3),
    // substream1_flag (2), substream2_flag (1), substream3_flag (0).
    uint8_t flags;
    uint8_t componentType;
    uint8_t bsid;
    uint8_t mainid;
    uint8_t asvc;
    uint8_t substream1;
    uint8_t substream2;
    uint8_t substream3;
    uint8_t *additionalInfo;
    uint8_t additionalInfoLength;
};

struct tDescFtaContentManagement
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    // user_defined and reserved_future_use (7-4), do_not_scramble (3),
    // control_remote_access_over_internet (2-1), do_not_apply_revocation (0).
    uint8_t flags;
};

tDescVbiData DescDecodeVbiData(tDescRecord record);
tDescVbiTeletext DescDecodeVbiTeletext(tDescRecord record);
tDescStreamIdentifier DescDecodeStreamIdentifier(tDescRecord record);
tDescTeletext DescDecodeTeletext(tDescRecord record);
tDescSubtitling DescDecodeSubtitling(tDescRecord record);
tDescShortSmoothingBuffer DescDecodeShortSmoothingBuffer(tDescRecord record);
tDescPartialTransportStream DescDecodePartialTransportStream(tDescRecord record);
tDescScrambling DescDecodeScrambling(tDescRecord record);
tDescAc3 DescDecodeAc3(tDescRecord record);
tDescEnhancedAc3 DescDecodeEnhancedAc3(tDescRecord record);
tDescFtaContentManagement DescDecodeFtaContentManagement(tDescRecord record);

void DescRenderVbiData(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                       uint16_t level);
void DescRenderVbiTeletext(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level);
void DescRenderStreamIdentifier(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                uint16_t level);
void DescRenderTeletext(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                        uint16_t level);
void DescRenderSubtitling(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                          uint16_t level);
void DescRenderShortSmoothingBuffer(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                    uint16_t level);
void DescRenderPartialTransportStream(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                      uint16_t &count, uint16_t level);
void DescRenderScrambling(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                          uint16_t level);
void DescRenderAc3(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level);
void DescRenderEnhancedAc3(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level);
void DescRenderFtaContentManagement(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                    uint16_t level);

void DescFreeVbiData(tDescVbiData *decoded);
void DescFreeVbiTeletext(tDescVbiTeletext *decoded);
void DescFreeTeletext(tDescTeletext *decoded);
void DescFreeSubtitling(tDescSubtitling *decoded);
void DescFreeShortSmoothingBuffer(tDescShortSmoothingBuffer *decoded);
void DescFreeAc3(tDescAc3 *decoded);
void DescFreeEnhancedAc3(tDescEnhancedAc3 *decoded);

// The name of a scrambling_mode (scrambling_descriptor); never null.
const char16_t *DescScramblingModeName(uint8_t mode);
