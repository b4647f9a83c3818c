// Event and local-time descriptors of ETSI EN 300 468, as the EIT and TOT carry them: short_event
// (0x4D), extended_event (0x4E), time_shifted_event (0x4F), parental_rating (0x55),
// local_time_offset (0x58) and PDC (0x69).
//
// Decoders read through the bounded descriptor reader: fields past the payload are 0 and every
// inner length is cut to the bytes left (the record keeps the cut value).
#pragma once

#include "descriptors/descriptor.h"

#include <cstdint>

struct tDescShortEvent
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t languageCode[3];
    uint8_t eventNameLength; // cut to the bytes left
    char *eventName;         // that many bytes and a 0 byte
    uint8_t textLength;      // 0 without a text
    char *text;              // null without a text
};

struct tDescExtendedEventItem
{
    uint8_t itemDescriptionLength;
    char *itemDescription;
    uint8_t itemLength;
    char *item;
};

struct tDescExtendedEvent
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    // descriptor_number (31-28), last_descriptor_number (27-24), ISO_639_language_code (23-0).
    uint32_t numberCode;
    uint8_t lengthOfItems; // cut to the bytes left
    tDescExtendedEventItem *items;
    uint8_t itemCount;
    uint8_t textLength;
    char *text;
};

struct tDescTimeShiftedEvent
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint16_t referenceServiceId;
    uint16_t referenceEventId;
};

struct tDescParentalRatingEntry
{
    uint8_t countryCode[3];
    uint8_t rating;
};

struct tDescParentalRating
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    tDescParentalRatingEntry *entries;
    uint16_t count; // descriptor_length / 4
};

struct tDescLocalTimeOffsetEntry
{
    uint32_t countryCode;     // three characters, the first in bits 23-16
    uint8_t regionByte;       // country_region_id (7-2), reserved (1), local_time_offset_polarity (0)
    uint16_t localTimeOffset; // 4 BCD digits hhmm
    uint64_t timeOfChange;    // MJD (39-24), 6 BCD digits (23-0)
    uint16_t nextTimeOffset;
};

struct tDescLocalTimeOffset
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    tDescLocalTimeOffsetEntry *entries;
    uint16_t count; // descriptor_length / 13
};

struct tDescPdc
{
    uint8_t descriptorTag;
    // descriptor_length (31-24), reserved_future_use (23-20), programme_identification_label (19-0).
    uint32_t labelWord;
};

tDescShortEvent DescDecodeShortEvent(tDescRecord record);
tDescExtendedEvent DescDecodeExtendedEvent(tDescRecord record);
tDescTimeShiftedEvent DescDecodeTimeShiftedEvent(tDescRecord record);
tDescParentalRating DescDecodeParentalRating(tDescRecord record);
tDescLocalTimeOffset DescDecodeLocalTimeOffset(tDescRecord record);
tDescPdc DescDecodePdc(tDescRecord record);

void DescRenderShortEvent(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                          uint16_t level);
void DescRenderExtendedEvent(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                             uint16_t level);
void DescRenderTimeShiftedEvent(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                uint16_t level);
void DescRenderParentalRating(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                              uint16_t level);
void DescRenderLocalTimeOffset(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                               uint16_t level);
void DescRenderPdc(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level);

void DescFreeShortEvent(tDescShortEvent *decoded);
void DescFreeExtendedEvent(tDescExtendedEvent *decoded);
void DescFreeParentalRating(tDescParentalRating *decoded);
void DescFreeLocalTimeOffset(tDescLocalTimeOffset *decoded);
