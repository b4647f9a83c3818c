/*
 * Checks the text lines rendered for the delivery tags 0x43, 0x44, 0x5A, 0x62 and 0x79, field by
 * field. Most tests hand a table of tag, payload and expected lines to ExpectRenderings, which
 * sends each payload through the dispatcher from a block of exactly its size and compares text and
 * relative levels. Payloads that end early go the same way, since a missing field has to read as
 * zero. The last tests call the text helpers directly, for values that are easier to reach without
 * a payload. The tests share no state, so they can run in any order.
 */
#include "descriptors/delivery.h"

#include "descriptor_cases.h"

#include "sys/si_memory.h"

using namespace DescriptorCases;

// Frequencies and symbol rates of 0x43 and 0x44 are BCD, so their hex digits are the decimal
// digits: 01 17 50 00 reads 011.75000 and prints as 11.75000 GHz. The last four bytes hold seven
// digits of symbol rate and then FEC_inner: 02 75 00 03 gives 27.5000 and 3.
TEST(DeliveryDescriptors, RenderBcdFrequenciesPositionsAndNamedValues)
{
    // Bit fields are easiest to check in binary. In the first case 0xA5 is 1 01 00 1 01: east,
    // polarization 1, roll_off 0, system 1, type 1. The frequency of 0x5A is binary in units of 10
    // Hz: 0x02D34440 is 47400000, thus 474 MHz. In 0x79 the top bits of the first byte decide
    // which later fields exist; FD 23 45 holds six reserved bits (63) and an 18-bit index, 0x12345
    // or 74565.
    ExpectRenderings({
        {0x43,
         {0x01, 0x17, 0x50, 0x00, 0x01, 0x92, 0xA5, 0x02, 0x75, 0x00, 0x03},
         {{0, "frequency: 11.75000 GHz"},
          {0, "orbital_position: 19.2 east"},
          {0, "west_east_flag: 1 (east)"},
          {0, "polarization: 1 (linear - vertical)"},
          {0, "roll_off: 0 (a = 0,35)"},
          {0, "modulation_system: 1 (DVB-S2)"},
          {0, "modulation_type: 1 (QPSK)"},
          {0, "symbol_rate: 27.5000 Msymbol/s"},
          {0, "FEC_inner: 3 (3/4 conv. code rate)"}}},
        // DVB-S: roll_off is shown as a bare "zero" field.
        {0x43,
         {0x01, 0x23, 0x45, 0x67, 0x00, 0x00, 0x72, 0x02, 0x75, 0x00, 0x0F},
         {{0, "frequency: 12.34567 GHz"},
          {0, "orbital_position: 0.0 west"},
          {0, "west_east_flag: 0 (west)"},
          {0, "polarization: 3 (Circular - right)"},
          {0, "zero: 2"},
          {0, "modulation_system: 0 (DVB-S)"},
          {0, "modulation_type: 2 (8PSK)"},
          {0, "symbol_rate: 27.5000 Msymbol/s"},
          {0, "FEC_inner: 15 (no conv. Coding)"}}},
        {0x44,
         {0x03, 0x12, 0x00, 0x00, 0xFF, 0xF2, 0x03, 0x00, 0x69, 0x00, 0x0C},
         {{0, "frequency: 312.0000 MHz"},
          {0, "reserved_future_use: 4095"},
          {0, "FEC_outer: 2 (RS(204/188))"},
          {0, "modulation: 3 (64-QAM)"},
          {0, "symbol_rate: 6.9000 Msymbol/s"},
          {0, "FEC_inner: 12 (Reserved for future use)"}}},
        {0x44,
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x09, 0x00, 0x00, 0x00, 0x07},
         {{0, "frequency: 0.00000 MHz"},
          {0, "reserved_future_use: 0"},
          {0, "FEC_outer: 3 (Reserved for future use)"},
          {0, "modulation: 9 (Reserved for future use)"},
          {0, "symbol_rate: 0.0000 Msymbol/s"},
          {0, "FEC_inner: 7 (3/5 conv. code rate)"}}},
        {0x5A,
         {0x02, 0xD3, 0x44, 0x40, 0x13, 0x82, 0xE3, 0xFF, 0xFF, 0xFF, 0xFF},
         {{0, "centre_frequency: 474.000000 MHz"},
          {0, "bandwidth: 0 (8 MHz)"},
          {0, "priority: 1 (HP (high priority))"},
          {0, "Time_Slicing_indicator: 0"},
          {0, "MPE_FEC_indicator: 0"},
          {0, "reserved_future_use: 3"},
          {0, "constellation: 2 (64-QAM)"},
          {0, "hierarchy_information: 0 (non-hierarchical, native interleaver)"},
          {0, "code_rateHPstream: 2 (3/4)"},
          {0, "code_rateLPstream: 7 (Reserved for future use)"},
          {0, "guard_interval: 0 (1/32)"},
          {0, "transmission_mode: 1 (8k mode)"},
          {0, "other_frequency_flag: 1"},
          {0, "reserved_future_use2: 4294967295"}}},
        {0x5A,
         {0x02, 0xD3, 0x44, 0x40, 0xCC, 0xFF, 0x1E},
         {{0, "centre_frequency: 474.000000 MHz"},
          {0, "bandwidth: 6 (Reserved for future use)"},
          {0, "priority: 0 (LP (low priority))"},
          {0, "Time_Slicing_indicator: 1"},
          {0, "MPE_FEC_indicator: 1"},
          {0, "reserved_future_use: 0"},
          {0, "constellation: 3 (reserved for future use)"},
          {0, "hierarchy_information: 7 (a = 4, in-depth interleaver)"},
          {0, "code_rateHPstream: 7 (Reserved for future use)"},
          {0, "code_rateLPstream: 0 (1/2)"},
          {0, "guard_interval: 3 (1/4)"},
          {0, "transmission_mode: 3 (reserved for future use)"},
          {0, "other_frequency_flag: 0"},
          {0, "reserved_future_use2: 0"}}},
        {0x79,
         {0x1F},
         {{0, "scrambling_sequence_selector: 0"},
          {0, "multiple_input_stream_flag: 0"},
          {0, "backwards_compatibility_indicator: 0"},
          {0, "reserved_future_use: 31"}}},
        {0x79,
         {0x60, 0x07},
         {{0, "scrambling_sequence_selector: 0"},
          {0, "multiple_input_stream_flag: 1"},
          {0, "backwards_compatibility_indicator: 1"},
          {0, "reserved_future_use: 0"},
          {0, "input_stream_identifier: 7"}}},
        {0x79,
         {0xC0, 0xFD, 0x23, 0x45, 0x09},
         {{0, "scrambling_sequence_selector: 1"},
          {0, "multiple_input_stream_flag: 1"},
          {0, "backwards_compatibility_indicator: 0"},
          {0, "reserved_future_use: 0"},
          {0, "Reserved: 63"},
          {0, "scrambling_sequence_index: 74565"},
          {0, "input_stream_identifier: 9"}}},
        // The flags ask for bytes the payload lacks: they read as 0.
        {0x79,
         {0xC0, 0xFD},
         {{0, "scrambling_sequence_selector: 1"},
          {0, "multiple_input_stream_flag: 1"},
          {0, "backwards_compatibility_indicator: 0"},
          {0, "reserved_future_use: 0"},
          {0, "Reserved: 63"},
          {0, "scrambling_sequence_index: 65536"},
          {0, "input_stream_identifier: 0"}}},
    });
}

// The low two bits of the first byte choose how every four-byte entry is shown: 1 as BCD in GHz, 2
// as BCD in MHz, 3 as binary units of 10 Hz, and 0 as the raw hex value. Entries sit one level
// below the count.
TEST(DeliveryDescriptors, FrequencyListEntriesFollowTheCodingType)
{
    // An empty payload still gives the three heading lines, with coding type 0. In the seven-byte
    // case one entry follows the first byte, and the two bytes left over are too few for another,
    // so the count stays 1.
    ExpectRenderings({
        {0x62,
         {0x03},
         {{0, "reserved_future_use: 0"}, {0, "coding_type: 3 (terrestrial)"}, {0, "centre_frequencies: 0"}}},
        {0x62,
         {},
         {{0, "reserved_future_use: 0"}, {0, "coding_type: 0 (not defined)"}, {0, "centre_frequencies: 0"}}},
        {0x62,
         {0xFD, 0x01, 0x17, 0x50, 0x00, 0x12, 0x34},
         {{0, "reserved_future_use: 63"},
          {0, "coding_type: 1 (satellite)"},
          {0, "centre_frequencies: 1"},
          {1, "centre_frequency: 11.75000 GHz"}}},
        {0x62,
         {0x02, 0x03, 0x12, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00},
         {{0, "reserved_future_use: 0"},
          {0, "coding_type: 2 (cable)"},
          {0, "centre_frequencies: 2"},
          {1, "centre_frequency: 312.0000 MHz"},
          {1, "centre_frequency: 0.0800 MHz"}}},
        {0x62,
         {0x03, 0x02, 0xD3, 0x44, 0x40},
         {{0, "reserved_future_use: 0"},
          {0, "coding_type: 3 (terrestrial)"},
          {0, "centre_frequencies: 1"},
          {1, "centre_frequency: 474.000000 MHz"}}},
        {0x62,
         {0x00, 0x12, 0x34, 0x56, 0x78},
         {{0, "reserved_future_use: 0"},
          {0, "coding_type: 0 (not defined)"},
          {0, "centre_frequencies: 1"},
          {1, "centre_frequency: 0x12345678"}}},
    });
}

// A field cut in the middle reads as zero as a whole. The fifth byte, 0xFF, is the first half of
// the 16 bits that hold reserved_future_use and FEC_outer; keeping that half would show 4080
// instead of the expected 0.
TEST(DeliveryDescriptors, ShortPayloadsReadTheirMissingFieldsAsZero)
{
    ExpectRenderings({
        {0x44,
         {0x03, 0x12, 0x00, 0x00, 0xFF},
         {{0, "frequency: 312.0000 MHz"},
          {0, "reserved_future_use: 0"},
          {0, "FEC_outer: 0 (not defined)"},
          {0, "modulation: 0 (not defined)"},
          {0, "symbol_rate: 0.0000 Msymbol/s"},
          {0, "FEC_inner: 0 (not defined)"}}},
    });
    // No lines are expected here; the checks are those inside Render: the same result twice, an
    // unchanged payload and, under a sanitizer, no read past the block. Lengths 0 to 11 cut the
    // 11-byte layouts at each byte, and 0xFF sets every flag that asks for further fields.
    for (const uint8_t tag : {0x43, 0x44, 0x5A, 0x62, 0x79})
        for (uint8_t length = 0; length < 12; ++length)
            Render(tag, tBytes(length, 0xFF));
}

// The argument is four BCD digits. Leading zeros are dropped, but one digit always stays before
// the point, so 0x0008 gives 0.8 and 0x0192 gives 19.2.
TEST(DeliveryDescriptors, OrbitalPositionsPutThePointAfterTheThirdDigit)
{
    const std::pair<uint16_t, const char *> cases[] = {
        {0x0000, "0.0"}, {0x0192, "19.2"}, {0x1800, "180.0"},
        {0x0008, "0.8"}, {0x0130, "13.0"}, {0x9999, "999.9"},
    };
    for (const auto &c : cases) {
        // The text is a heap block that belongs to the caller, hence the SiFree in each round. A
        // failure prints the argument in decimal, 0x0192 as 402.
        char16_t *text = DescOrbitalPositionText(c.first);
        EXPECT_EQ(QString::fromUtf16(text).toStdString(), c.second) << c.first;
        SiFree(text);
    }
}

// The guard interval in 0x5A has two bits, so no payload of that tag reaches names above 3 and the
// function is called directly. Values 7 and 8 differ only in the case of the first letter, which
// the comparison keeps apart. These names are not freed, unlike the orbital position text.
TEST(DeliveryDescriptors, GuardIntervalNamesReachTheSecondGenerationValues)
{
    EXPECT_EQ(QString::fromUtf16(DescGuardIntervalName(4)).toStdString(), "1/128");
    EXPECT_EQ(QString::fromUtf16(DescGuardIntervalName(7)).toStdString(), "reserved for future use");
    EXPECT_EQ(QString::fromUtf16(DescGuardIntervalName(8)).toStdString(), "Reserved for future use");
    EXPECT_EQ(QString::fromUtf16(DescBandwidthName(5)).toStdString(), "1.712 MHz");
}
