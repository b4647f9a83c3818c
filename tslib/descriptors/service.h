// Service and network descriptors: network_name (0x40), service_list (0x41), service (0x48),
// NVOD_reference (0x4B), time_shifted_service (0x4C), private_data_specifier (0x5F), service_move
// (0x60), service_availability (0x72) of ETSI EN 300 468, and the two private logical-channel
// descriptors (0x83, 0x87): each tag's decoded record, decoder, renderer and release; the engine
// names services through DescDecodeService.
//
// Decoders read through the bounded descriptor reader: fields past the payload are 0 and every
// inner length (the two service names, a channel list's name and entry loop) is cut to the bytes
// left, the record keeping the cut value. Texts stay raw DVB-coded bytes until they are rendered.
#pragma once

#include "descriptors/descriptor.h"

#include <cstdint>

struct tDescNetworkName
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    char *networkName; // descriptor_length bytes and a 0 byte
};

struct tDescServiceListEntry
{
    uint16_t serviceId;
    uint8_t serviceType;
};

struct tDescServiceList
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    tDescServiceListEntry *entries;
    uint16_t count; // descriptor_length / 3
};

struct tDescService
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t serviceType;
    uint8_t serviceProviderNameLength; // cut to the bytes left
    char *serviceProviderName;         // that many bytes and a 0 byte
    uint8_t serviceNameLength;         // cut to the bytes left
    char *serviceName;                 // that many bytes and a 0 byte
};

struct tDescNvodReferenceEntry
{
    uint16_t transportStreamId;
    uint16_t originalNetworkId;
    uint16_t serviceId;
};

struct tDescNvodReference
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    tDescNvodReferenceEntry *entries;
    uint16_t count; // descriptor_length / 6
};

struct tDescTimeShiftedService
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint16_t referenceServiceId;
};

struct tDescPrivateDataSpecifier
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint32_t privateDataSpecifier;
};

struct tDescServiceMove
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint16_t newOriginalNetworkId;
    uint16_t newTransportStreamId;
    uint16_t newServiceId;
};

struct tDescServiceAvailability
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t flagByte; // availability_flag (7), reserved_future_use (6-0)
    uint16_t *cellIds;
    uint16_t count; // (descriptor_length - 1) / 2
};

struct tDescLogicalChannel
{
    uint16_t serviceId;
    // visible_service_flag (15), reserved (14-10), logical_channel_number (9-0).
    uint16_t channelWord;
};

struct tDescLogicalChannelV1
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint32_t count; // descriptor_length / 4
    tDescLogicalChannel *channels;
};

struct tDescChannelList
{
    uint8_t channelListId;
    uint8_t channelListNameLength; // cut to the bytes left
    uint8_t *channelListName;      // exactly that many bytes, no terminator
    uint8_t descriptorLength;      // the inner one, cut to the bytes left
    uint32_t countryCode;          // three characters, the first in bits 23-16
    uint32_t channelCount;         // descriptorLength / 4
    tDescLogicalChannel *channels;
};

struct tDescLogicalChannelV2
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint32_t listCount;
    tDescChannelList *lists;
};

tDescNetworkName DescDecodeNetworkName(tDescRecord record);
tDescServiceList DescDecodeServiceList(tDescRecord record);
tDescService DescDecodeService(tDescRecord record);
tDescNvodReference DescDecodeNvodReference(tDescRecord record);
tDescTimeShiftedService DescDecodeTimeShiftedService(tDescRecord record);
tDescPrivateDataSpecifier DescDecodePrivateDataSpecifier(tDescRecord record);
tDescServiceMove DescDecodeServiceMove(tDescRecord record);
tDescServiceAvailability DescDecodeServiceAvailability(tDescRecord record);
tDescLogicalChannelV1 DescDecodeLogicalChannelV1(tDescRecord record);
tDescLogicalChannelV2 DescDecodeLogicalChannelV2(tDescRecord record);

void DescRenderNetworkName(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level);
void DescRenderServiceList(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level);
void DescRenderService(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                       uint16_t level);
void DescRenderNvodReference(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                             uint16_t level);
void DescRenderTimeShiftedService(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                  uint16_t level);
void DescRenderPrivateDataSpecifier(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                    uint16_t level);
void DescRenderServiceMove(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level);
void DescRenderServiceAvailability(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                   uint16_t level);
void DescRenderLogicalChannelV1(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                uint16_t level);
void DescRenderLogicalChannelV2(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                uint16_t level);

void DescFreeNetworkName(tDescNetworkName *decoded);
void DescFreeServiceList(tDescServiceList *decoded);
// Both names freed, both lengths 0.
void DescFreeService(tDescService *decoded);
void DescFreeNvodReference(tDescNvodReference *decoded);
void DescFreeServiceAvailability(tDescServiceAvailability *decoded);
void DescFreeLogicalChannelV1(tDescLogicalChannelV1 *decoded);
void DescFreeLogicalChannelV2(tDescLogicalChannelV2 *decoded);

// The name of a service_type; never null.
const char16_t *DescServiceTypeName(uint8_t serviceType);
