// Telephone (0x57), data_broadcast (0x64) and data_broadcast_id (0x66) descriptors of ETSI
// EN 300 468: selector bytes and short texts. Decoders read through the bounded descriptor reader:
// fixed fields past the payload are 0 and every inner length is cut to the bytes left (the record
// keeps the cut value).
#pragma once

#include "descriptors/descriptor.h"

#include <cstdint>

struct tDescTelephone
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t connectionByte; // reserved_future_use (7-6), foreign_availability (5), connection_type (4-0)
    // reserved_future_use (7), country_prefix_length (6-5), international_area_code_length (4-2),
    // operator_code_length (1-0).
    uint8_t prefixLengths;
    // reserved_future_use (7), national_area_code_length (6-4), core_number_length (3-0).
    uint8_t numberLengths;
    char *countryPrefix;
    char *internationalAreaCode;
    char *operatorCode;
    char *nationalAreaCode;
    char *coreNumber;
};

struct tDescDataBroadcast
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint16_t dataBroadcastId;
    uint8_t componentTag;
    uint8_t selectorLength;
    uint8_t *selector;
    uint8_t languageCode[3];
    uint8_t textLength;
    char *text;
};

struct tDescDataBroadcastId
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint16_t dataBroadcastId;
    uint8_t *idSelector; // null when there are none
    uint8_t idSelectorLength;
};

tDescTelephone DescDecodeTelephone(tDescRecord record);
tDescDataBroadcast DescDecodeDataBroadcast(tDescRecord record);
tDescDataBroadcastId DescDecodeDataBroadcastId(tDescRecord record);
void DescRenderTelephone(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                         uint16_t level);
void DescRenderDataBroadcast(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                             uint16_t level);
void DescRenderDataBroadcastId(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                               uint16_t level);
void DescFreeTelephone(tDescTelephone *decoded);
void DescFreeDataBroadcast(tDescDataBroadcast *decoded);
void DescFreeDataBroadcastId(tDescDataBroadcastId *decoded);
