// Multilingual name descriptors of ETSI EN 300 468: network name (0x5B), bouquet name (0x5C),
// service name (0x5D) and component (0x5E). Each is a run of entries led by an ISO 639 language
// code; an entry is read while its code and length bytes lie inside the payload, its texts cut at
// the payload's end (the record keeps the cut lengths).
#pragma once

#include "descriptors/descriptor.h"

#include <cstdint>

// An entry with one text: a network or bouquet name, or a component's text description.
struct tDescMultilingualText
{
    uint8_t languageCode[3];
    uint8_t textLength;
    char *text; // textLength bytes and a 0 byte
};

struct tDescMultilingualServiceEntry
{
    uint8_t languageCode[3];
    uint8_t serviceProviderNameLength;
    char *serviceProviderName;
    uint8_t serviceNameLength;
    char *serviceName;
};

struct tDescMultilingualNetworkName
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    tDescMultilingualText *entries;
    uint16_t count;
};
typedef tDescMultilingualNetworkName tDescMultilingualBouquetName;

struct tDescMultilingualServiceName
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    tDescMultilingualServiceEntry *entries;
    uint16_t count;
};

struct tDescMultilingualComponent
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t componentTag;
    tDescMultilingualText *entries;
    uint16_t count;
};

tDescMultilingualNetworkName DescDecodeMultilingualNetworkName(tDescRecord record);
tDescMultilingualBouquetName DescDecodeMultilingualBouquetName(tDescRecord record);
tDescMultilingualServiceName DescDecodeMultilingualServiceName(tDescRecord record);
tDescMultilingualComponent DescDecodeMultilingualComponent(tDescRecord record);

void DescRenderMultilingualNetworkName(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                       uint16_t &count, uint16_t level);
void DescRenderMultilingualBouquetName(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                       uint16_t &count, uint16_t level);
void DescRenderMultilingualServiceName(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                       uint16_t &count, uint16_t level);
void DescRenderMultilingualComponent(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                     uint16_t &count, uint16_t level);

void DescFreeMultilingualNetworkName(tDescMultilingualNetworkName *decoded);
void DescFreeMultilingualBouquetName(tDescMultilingualBouquetName *decoded);
void DescFreeMultilingualServiceName(tDescMultilingualServiceName *decoded);
void DescFreeMultilingualComponent(tDescMultilingualComponent *decoded);
