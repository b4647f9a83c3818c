// Delivery-system descriptors of ETSI EN 300 468, as the NIT's transport-stream loop carries them:
// satellite (0x43), cable (0x44), terrestrial (0x5A), frequency_list (0x62) and S2 satellite (0x79),
// with the value-name tables they use (the bandwidth and guard-interval tables serve the T2
// delivery system of the extension descriptor too).
//
// Decoders read through the bounded descriptor reader: a field past the payload is 0.
#pragma once

#include "descriptors/descriptor.h"

#include <cstdint>

struct tDescCableDeliverySystem
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint32_t frequency;    // 8 BCD digits, MHz with 4 decimals
    uint16_t fecOuterWord; // reserved_future_use (15-4), FEC_outer (3-0)
    uint8_t modulation;
    uint32_t symbolRateWord; // symbol_rate (31-4, 7 BCD digits), FEC_inner (3-0)
};

struct tDescSatelliteDeliverySystem
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint32_t frequency;       // 8 BCD digits, GHz with 5 decimals
    uint16_t orbitalPosition; // 4 BCD digits, degrees with 1 decimal
    // west_east_flag (7), polarization (6-5), roll_off (4-3), modulation_system (2),
    // modulation_type (1-0).
    uint8_t modulationByte;
    uint32_t symbolRateWord; // as for cable
};

struct tDescTerrestrialDeliverySystem
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint32_t centreFrequency; // 10 Hz units
    // bandwidth (7-5), priority (4), Time_Slicing_indicator (3), MPE-FEC_indicator (2),
    // reserved_future_use (1-0).
    uint8_t bandwidthByte;
    uint8_t constellationByte; // constellation (7-6), hierarchy_information (5-3), code_rate-HP (2-0)
    // code_rate-LP (7-5), guard_interval (4-3), transmission_mode (2-1), other_frequency_flag (0).
    uint8_t guardByte;
    uint32_t reservedFutureUse;
};

struct tDescS2SatelliteDeliverySystem
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    // scrambling_sequence_selector (7), multiple_input_stream_flag (6),
    // backwards_compatibility_indicator (5), reserved_future_use (4-0).
    uint8_t flags;
    uint8_t inputStreamIdentifier;
    uint16_t scramblingSequenceIndex; // bits 15-0
    uint8_t indexHighByte;            // the 6 reserved bits (7-2), index bits 17-16 (1-0)
};

struct tDescFrequencyList
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t codingByte; // reserved_future_use (7-2), coding_type (1-0)
    // (descriptor_length - 1) / 4 centre frequencies; null for none.
    uint32_t *centreFrequencies;
};

tDescCableDeliverySystem DescDecodeCableDeliverySystem(tDescRecord record);
tDescSatelliteDeliverySystem DescDecodeSatelliteDeliverySystem(tDescRecord record);
tDescS2SatelliteDeliverySystem DescDecodeS2SatelliteDeliverySystem(tDescRecord record);
tDescTerrestrialDeliverySystem DescDecodeTerrestrialDeliverySystem(tDescRecord record);
tDescFrequencyList DescDecodeFrequencyList(tDescRecord record);

void DescRenderCableDeliverySystem(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                   uint16_t level);
void DescRenderSatelliteDeliverySystem(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                       uint16_t &count, uint16_t level);
void DescRenderS2SatelliteDeliverySystem(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                         uint16_t &count, uint16_t level);
void DescRenderTerrestrialDeliverySystem(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                         uint16_t &count, uint16_t level);
void DescRenderFrequencyList(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                             uint16_t level);

void DescFreeFrequencyList(tDescFrequencyList *decoded);

// Value names; a value beyond a table is "Reserved for future use". Never null.
const char16_t *DescFecOuterName(uint8_t value);
const char16_t *DescCableModulationName(uint8_t value);
const char16_t *DescFecInnerName(uint8_t value);
const char16_t *DescPolarizationName(uint8_t value);
const char16_t *DescRollOffName(uint8_t value);
const char16_t *DescBandwidthName(uint8_t value);
const char16_t *DescHierarchyInformationName(uint8_t value);
const char16_t *DescCodeRateName(uint8_t value);
// Indices 0-7: the terrestrial 2-bit field reaches 0-3, the T2 field all eight.
const char16_t *DescGuardIntervalName(uint8_t value);

// "%f" MHz of a centre frequency in 10 Hz units.
double DescTerrestrialMegahertz(uint32_t centreFrequency);
// The orbital-position text of 4 BCD digits: "." after the third digit, "0.0" for 0. Heap text.
char16_t *DescOrbitalPositionText(uint16_t bcd);
