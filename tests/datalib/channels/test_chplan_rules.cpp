/*
 * Tests the field rules of a channel record, the normalisation that repairs a record against them,
 * and a plan's checksum and text helpers. Most tests are tables: builders pack a tChannel, and the
 * rule functions answer 1 or 0, or a value with -1 where the rule does not apply. The numbers hang
 * together: the distance from a frequency to 5 MHz or 1.2 GHz sets the room, the room limits
 * bandwidth and symbol rate, and normalisation has to choose values that pass the same rules.
 */
#include "test_chplan_fixtures.h"

#include "base/crc32.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ChPlanTest;
using namespace ChFields;

namespace {

// The range ends leave room for a narrow channel of the type between 5 MHz and 1.2 GHz. Analog
// starts at 6.25 MHz because its band begins 1.25 MHz below the carrier, J.83-A at 8.25 MHz
// because half of 6.5 MHz is 3.25 MHz.
TEST(ChannelRules, FrequencyIsOnTheTypesRasterWithinItsRange)
{
    struct Case
    {
        uint32_t type;
        uint32_t freq;
        int valid;
    };
    // 100.05 MHz separates the rasters: FM takes it, while a single carrier refuses it as no
    // multiple of 125 kHz. Type 9 is no type and is refused at a frequency that is otherwise fine.
    const Case cases[] = {
        {CH_TYPE_ANALOG, 6250000, 1},     {CH_TYPE_ANALOG, 6125000, 0},   {CH_TYPE_ANALOG, 1195250000, 1},
        {CH_TYPE_ANALOG, 1195375000, 0},  {CH_TYPE_SINGLE, 5000000, 1},   {CH_TYPE_SINGLE, 4875000, 0},
        {CH_TYPE_SINGLE, 1200000000, 1},  {CH_TYPE_SINGLE, 100050000, 0}, {CH_TYPE_FM, 100050000, 1},
        {CH_TYPE_FM, 100010000, 0},       {CH_TYPE_FM, 4950000, 0},       {CH_TYPE_FM, 1200050000, 0},
        {CH_TYPE_DIGITAL, 5125000, 1},    {CH_TYPE_DIGITAL, 5000000, 0},  {CH_TYPE_DIGITAL, 1199875000, 1},
        {CH_TYPE_DIGITAL, 1200000000, 0}, {CH_TYPE_J83A, 8250000, 1},     {CH_TYPE_J83A, 8125000, 0},
        {CH_TYPE_J83A, 1196750000, 1},    {CH_TYPE_J83A, 1196875000, 0},  {CH_TYPE_J83B, 7875000, 1},
        {CH_TYPE_J83B, 7750000, 0},       {CH_TYPE_J83C, 1197125000, 1},  {CH_TYPE_J83C, 1197250000, 0},
        {CH_TYPE_DVBT, 8000000, 1},       {CH_TYPE_DVBT, 7875000, 0},     {CH_TYPE_DVBT2, 1197000000, 1},
        {CH_TYPE_DVBT2, 1197125000, 0},   {CH_TYPE_DVBT, 100062500, 0},   {9, 100000000, 0},
    };
    for (const Case &c : cases) {
        const tChannel r = record(c.type, c.freq);
        EXPECT_EQ(ChFreqValid(&r), c.valid) << "type " << c.type << " at " << c.freq;
    }
    EXPECT_EQ(ChFreqValid(nullptr), 0);
}

// Digital types lie centred on freq, so 5.75 MHz at 100 MHz runs from 97.125 to 102.875 MHz. An
// analog freq is the vision carrier, 1.25 MHz above the lower edge, so standard B with 7 MHz runs
// from 98.75 to 105.75 MHz.
TEST(ChannelRules, EdgesAndOccupiedBandwidthFollowTheType)
{
    struct Case
    {
        tChannel record;
        int32_t occupied;
        uint32_t lower;
        uint32_t upper;
    };
    const Case cases[] = {
        // J.83-B: 5000 kS/s at 1120 Hz per kS/s is 5.6 MHz, rounded up to 5.75 MHz.
        {j83(CH_TYPE_J83B, 100000000, CH_QAM256, 5000), 5750000, 97125000, 102875000},
        {j83(CH_TYPE_J83B, 100000000, CH_QAM64, 5000), 6000000, 97000000, 103000000},
        {j83(CH_TYPE_J83A, 100000000, CH_QAM64, 5438), 6500000, 96750000, 103250000},
        // An exact multiple of 250 kHz is not rounded.
        {j83(CH_TYPE_J83A, 100000000, CH_QAM64, 5000), 5750000, 97125000, 102875000},
        {j83(CH_TYPE_J83C, 100000000, CH_QAM64, 5000), 5750000, 97125000, 102875000},
        {analog(100000000, CH_STD_B), 7000000, 98750000, 105750000},
        {analog(100000000, CH_STD_M), 6000000, 98750000, 104750000},
        {wideband(CH_TYPE_DVBT, 100000000, 7000000), 7000000, 96500000, 103500000},
        {wideband(CH_TYPE_DIGITAL, 100000000, 250000), 250000, 99875000, 100125000},
        {single(100000000), 0, 100000000, 100000000},
        {record(CH_TYPE_FM, 100000000), 0, 100000000, 100000000},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ChOccupiedBandwidth(&c.record), c.occupied)
            << c.record.freq << " type " << int(c.record.type);
        EXPECT_EQ(ChLowerEdge(&c.record), c.lower);
        EXPECT_EQ(ChUpperEdge(&c.record), c.upper);
    }
    // An unknown type answers its own frequency as the edge but has no bandwidth. An analog record
    // with an unknown standard has neither, so callers must expect CH_NO_FREQ as well as -1.
    const tChannel unknown = record(9, 100000000);
    EXPECT_EQ(ChOccupiedBandwidth(&unknown), -1);
    EXPECT_EQ(ChLowerEdge(&unknown), 100000000u);
    const tChannel noStandard = analog(100000000, 9);
    EXPECT_EQ(ChLowerEdge(&noStandard), CH_NO_FREQ);
    EXPECT_EQ(ChOccupiedBandwidth(&noStandard), -1);
}

// The room is twice the distance to the closer range end. At 8.25 MHz it is 2 x 3.25 = 6.5 MHz,
// which at 1150 Hz per kS/s holds 5652 kS/s. At 100 MHz the type's own top rate decides: 7200 kS/s
// need 8.28 MHz, rounded up to 8.5 MHz.
TEST(ChannelRules, BandwidthAndSymbolRateLimitsDependOnTheRoomAtTheFrequency)
{
    struct Case
    {
        tChannel record;
        int32_t largest;
        int32_t smallest;
        int32_t maxRate;
        int32_t minRate;
    };
    // The largest value can be below the smallest: J.83-B with qam64 at 7.875 MHz has 5.75 MHz of
    // room but needs 6 MHz for its lowest rate, so no rate is valid there. -1 marks a limit the
    // type does not have.
    const Case cases[] = {
        {j83(CH_TYPE_J83A, 8250000, CH_QAM64, 5438), 6500000, 6500000, 5652, 5438},
        {j83(CH_TYPE_J83A, 100000000, CH_QAM64, 5438), 8500000, 6500000, 7200, 5438},
        {j83(CH_TYPE_J83B, 100000000, CH_QAM64, 5000), 6500000, 6000000, 5437, 5000},
        {j83(CH_TYPE_J83B, 100000000, CH_QAM256, 5000), 6250000, 5750000, 5437, 5000},
        {j83(CH_TYPE_J83B, 7875000, CH_QAM64, 5000), 5750000, 6000000, 4872, 5000},
        {j83(CH_TYPE_J83B, 7875000, CH_QAM256, 5000), 5750000, 5750000, 5133, 5000},
        {j83(CH_TYPE_J83C, 100000000, CH_QAM256, 5000), 6250000, 5750000, 5437, 5000},
        {wideband(CH_TYPE_DIGITAL, 5125000, 250000), 250000, 250000, -1, -1},
        {wideband(CH_TYPE_DVBT, 8000000, 6000000), 6000000, 6000000, -1, -1},
        {wideband(CH_TYPE_DVBT2, 1196000000, 6000000), 8000000, 6000000, -1, -1},
        {analog(100000000, CH_STD_B), -1, -1, -1, -1},
        {single(100000000), -1, -1, -1, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ChBandwidth(&c.record), c.largest) << c.record.freq << " type " << int(c.record.type);
        EXPECT_EQ(ChBandwidthMin(&c.record), c.smallest);
        EXPECT_EQ(ChMaxSymbolRate(&c.record), c.maxRate);
        EXPECT_EQ(ChMinSymbolRate(&c.record), c.minRate);
    }
}

// The value must be one the type knows and must also fit the room. Digital takes multiples of 250
// kHz up to 8 MHz, DVB-T and DVB-T2 take 6, 7 or 8 MHz. At 8.5 MHz the room is 2 x 3.5 = 7 MHz, so
// 8 MHz fails there.
TEST(ChannelRules, BandwidthRuleAcceptsOnlyTheTypesValuesThatFit)
{
    struct Case
    {
        uint32_t type;
        uint32_t freq;
        uint32_t bw;
        int valid;
    };
    const Case cases[] = {
        {CH_TYPE_DIGITAL, 5125000, 250000, 1},    {CH_TYPE_DIGITAL, 5125000, 500000, 0},
        {CH_TYPE_DIGITAL, 100000000, 8000000, 1}, {CH_TYPE_DIGITAL, 100000000, 8250000, 0},
        {CH_TYPE_DIGITAL, 100000000, 300000, 0},  {CH_TYPE_DIGITAL, 100000000, 0, 0},
        {CH_TYPE_DVBT, 8000000, 6000000, 1},      {CH_TYPE_DVBT, 8000000, 7000000, 0},
        {CH_TYPE_DVBT, 8500000, 7000000, 1},      {CH_TYPE_DVBT, 8500000, 8000000, 0},
        {CH_TYPE_DVBT2, 9000000, 8000000, 1},     {CH_TYPE_DVBT2, 100000000, 6500000, 0},
        {CH_TYPE_DVBT, 100000000, 5000000, 0},    {CH_TYPE_J83A, 100000000, 6500000, 0},
    };
    for (const Case &c : cases) {
        const tChannel r = wideband(c.type, c.freq, c.bw);
        EXPECT_EQ(ChBandwidthValid(&r), c.valid) << "type " << c.type << " at " << c.freq << " bw " << c.bw;
    }
}

// The constellation is judged by whether the type offers it and its smallest rate fits at the
// frequency, not by the record's own rate. J.83-B with qam64 and 5438 kS/s therefore has an
// allowed constellation beside an invalid rate.
TEST(ChannelRules, SymbolRateAndConstellationRules)
{
    struct Case
    {
        tChannel record;
        int qamAllowed;
        int rateValid;
    };
    const Case cases[] = {
        {j83(CH_TYPE_J83A, 8250000, CH_QAM64, 5652), 1, 1},
        {j83(CH_TYPE_J83A, 8250000, CH_QAM64, 5653), 1, 0},
        {j83(CH_TYPE_J83A, 100000000, CH_QAM256, 5437), 1, 0},
        {j83(CH_TYPE_J83A, 100000000, 3, 7200), 0, 1},
        {j83(CH_TYPE_J83B, 100000000, CH_QAM128, 5000), 0, 1},
        {j83(CH_TYPE_J83B, 100000000, CH_QAM256, 5437), 1, 1},
        {j83(CH_TYPE_J83B, 100000000, CH_QAM64, 5438), 1, 0},
        // Beside the lowest J.83-B frequency qam64 leaves no room for 5000 kS/s.
        {j83(CH_TYPE_J83B, 7875000, CH_QAM64, 5000), 0, 0},
        {j83(CH_TYPE_J83B, 7875000, CH_QAM256, 5000), 1, 1},
        {j83(CH_TYPE_J83C, 7875000, CH_QAM64, 4999), 1, 0},
        {wideband(CH_TYPE_DIGITAL, 100000000, 250000), 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ChQamAllowed(&c.record), c.qamAllowed) << c.record.freq << " type " << int(c.record.type);
        EXPECT_EQ(ChSymbolRateValid(&c.record), c.rateValid)
            << c.record.freq << " type " << int(c.record.type);
    }
}

// The rows are indexed by the numeric type, so the order of the type constants is part of what is
// tested.
TEST(ChannelRules, SnrMethodsAllowedPerType)
{
    // Rows: types 0-8; columns: off, inband, outband.
    const int allowed[CH_TYPE_COUNT][3] = {
        {1, 1, 1}, {1, 0, 1}, {1, 0, 0}, {1, 0, 1}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0},
    };
    for (uint32_t t = 0; t < CH_TYPE_COUNT; ++t) {
        for (uint32_t method = 0; method < 3; ++method) {
            const tChannel r = withSnr(record(t, 100000000), method);
            EXPECT_EQ(ChSnrAllowed(&r), allowed[t][method]) << "type " << t << " snr " << method;
        }
        const tChannel r = withSnr(record(t, 100000000), 3);
        EXPECT_EQ(ChSnrAllowed(&r), 0);
    }
}

TEST(ChannelRules, AnalogStandardSystemAudioAndSecondOffset)
{
    // At 1195.25 MHz the band starts at 1194 MHz. Standard D is 8 MHz wide and would end at 1202
    // MHz, past the range; M with 6 MHz ends exactly on it.
    const tChannel lowD = analog(6250000, CH_STD_D);
    const tChannel highD = analog(1195250000, CH_STD_D);
    const tChannel highM = analog(1195250000, CH_STD_M);
    const tChannel noCode = analog(100000000, 8);
    EXPECT_EQ(ChStandardFits(&lowD), 1); // lower edge exactly 5 MHz
    EXPECT_EQ(ChStandardFits(&highD), 0);
    EXPECT_EQ(ChStandardFits(&highM), 1); // upper edge exactly 1.2 GHz
    EXPECT_EQ(ChStandardFits(&noCode), 0);

    struct Coded
    {
        uint32_t standard;
        uint32_t system;
        uint32_t audio;
        int systemOk;
        int audioOk;
    };
    // Colour and audio are each judged against the standard, not against each other, so a row can
    // pass one and fail the other. Audio code 3 is no mode.
    const Coded coded[] = {
        {CH_STD_B, CH_COLOR_NTSC, CH_AUDIO_NICAM, 0, 1}, {CH_STD_M, CH_COLOR_NTSC, CH_AUDIO_NICAM, 1, 0},
        {CH_STD_I, CH_COLOR_SECAM, CH_AUDIO_DUAL, 0, 1}, {CH_STD_N, CH_COLOR_SECAM, CH_AUDIO_NICAM, 0, 0},
        {CH_STD_D, CH_COLOR_SECAM, CH_AUDIO_MONO, 1, 1}, {CH_STD_N, CH_COLOR_PAL, CH_AUDIO_DUAL, 1, 1},
        {CH_STD_K, CH_COLOR_AUTO, CH_AUDIO_NICAM, 1, 1}, {CH_STD_B, CH_COLOR_AUTO, 3, 1, 0},
    };
    for (const Coded &c : coded) {
        const tChannel r = analog(100000000, c.standard, c.system, c.audio);
        EXPECT_EQ(ChSystemAllowed(&r), c.systemOk) << "standard " << c.standard << " system " << c.system;
        EXPECT_EQ(ChAudioAllowed(&r), c.audioOk) << "standard " << c.standard << " audio " << c.audio;
    }

    struct Offset
    {
        uint32_t standard;
        uint32_t audio;
        int32_t offset;
        int valid;
    };
    // The offset is a multiple of 1 kHz from 0 up to the channel width of the standard, such as 7
    // MHz for B. Mono has no second carrier, so even the -1 that normalisation stores for it does
    // not count as a valid offset.
    const Offset offsets[] = {
        {CH_STD_B, CH_AUDIO_NICAM, 5850000, 1}, {CH_STD_B, CH_AUDIO_DUAL, 0, 1},
        {CH_STD_B, CH_AUDIO_DUAL, 7000000, 1},  {CH_STD_B, CH_AUDIO_DUAL, 7001000, 0},
        {CH_STD_G, CH_AUDIO_DUAL, 8000000, 1},  {CH_STD_M, CH_AUDIO_DUAL, 6001000, 0},
        {CH_STD_B, CH_AUDIO_DUAL, -1000, 0},    {CH_STD_B, CH_AUDIO_DUAL, 1500, 0},
        {CH_STD_B, CH_AUDIO_MONO, 0, 0},        {CH_STD_B, CH_AUDIO_MONO, -1, 0},
    };
    for (const Offset &c : offsets) {
        const tChannel r = analog(100000000, c.standard, CH_COLOR_AUTO, c.audio, c.offset);
        EXPECT_EQ(ChAudio2OffsetValid(&r), c.valid) << "standard " << c.standard << " offset " << c.offset;
    }
    const tChannel notAnalog = single(100000000);
    EXPECT_EQ(ChSystemAllowed(&notAnalog), 0);
    EXPECT_EQ(ChAudioAllowed(&notAnalog), 0);
}

// The noise bandwidth, a multiple of 250 kHz up to 8 MHz, does not depend on the frequency: 8000
// kHz passes at 5 MHz. The offset, a multiple of 125 kHz up to 8 MHz either way, must stay in the
// range, so -125 kHz fails at 5 MHz and +125 kHz at 1.2 GHz.
TEST(ChannelRules, SingleCarrierNoiseBandwidthAndOffset)
{
    struct Case
    {
        uint32_t freq;
        uint32_t bwKhz;
        int32_t offsetKhz;
        int bwValid;
        int offsetValid;
    };
    const Case cases[] = {
        {5000000, 250, 0, 1, 1},     {5000000, 8000, 8000, 1, 1},    {5000000, 8000, -125, 1, 0},
        {5000000, 8250, 8125, 0, 0}, {1200000000, 300, -8000, 0, 1}, {1200000000, 0, 125, 0, 0},
        {100000000, 500, 62, 1, 0},  {100000000, 7750, -7875, 1, 1},
    };
    for (const Case &c : cases) {
        const tChannel r = single(c.freq, c.bwKhz, c.offsetKhz);
        EXPECT_EQ(ChNoiseBwValid(&r), c.bwValid) << c.freq << " bw " << c.bwKhz;
        EXPECT_EQ(ChNoiseOffsetValid(&r), c.offsetValid) << c.freq << " offset " << c.offsetKhz;
    }
    const tChannel notSingle = wideband(CH_TYPE_DIGITAL, 100000000, 250000);
    EXPECT_EQ(ChNoiseBwValid(&notSingle), 0);
}

TEST(ChannelNormalise, ResetGivesEachTypeItsDefaults)
{
    struct Expected
    {
        uint32_t type;
        tChannel normalised;
    };
    // Analog gets offset -1 because its default audio is mono. The J.83 types get qam64 with their
    // lowest rate, the DVB types their narrowest bandwidth.
    const Expected cases[] = {
        {CH_TYPE_ANALOG, analog(100000000, CH_STD_M, CH_COLOR_AUTO, CH_AUDIO_MONO, -1)},
        {CH_TYPE_SINGLE, single(100000000, 8000, 0)},
        {CH_TYPE_FM, record(CH_TYPE_FM, 100000000)},
        {CH_TYPE_DIGITAL, wideband(CH_TYPE_DIGITAL, 100000000, 250000)},
        {CH_TYPE_J83A, j83(CH_TYPE_J83A, 100000000, CH_QAM64, 5438)},
        {CH_TYPE_J83B, j83(CH_TYPE_J83B, 100000000, CH_QAM64, 5000)},
        {CH_TYPE_J83C, j83(CH_TYPE_J83C, 100000000, CH_QAM64, 5000)},
        {CH_TYPE_DVBT, wideband(CH_TYPE_DVBT, 100000000, 6000000)},
        {CH_TYPE_DVBT2, wideband(CH_TYPE_DVBT2, 100000000, 6000000)},
    };
    for (const Expected &c : cases) {
        // Starts with outband SNR and a word of all ones; the comparison covers the whole record,
        // so reset must clear the method and rewrite every bit of the word.
        tChannel r = withSnr(record(c.type, 100000000), CH_SNR_OUTBAND);
        r.word = 0xFFFFFFFFu; // stray bits go too
        ChNormalise(&r, 1);
        EXPECT_EQ(std::memcmp(&r, &c.normalised, sizeof r), 0) << "type " << c.type;
    }
}

TEST(ChannelNormalise, InvalidFrequencyMovesToMidRange)
{
    const struct
    {
        uint32_t type;
        uint32_t freq;
        uint32_t expected;
    } cases[] = {
        {CH_TYPE_ANALOG, 1000000, 600750000},   {CH_TYPE_FM, 100010000, 602500000},
        {CH_TYPE_J83B, 0, 602500000},           {CH_TYPE_DVBT, 1300000000, 602500000},
        {CH_TYPE_SINGLE, 100125000, 100125000},
    };
    for (const auto &c : cases) {
        tChannel r = record(c.type, c.freq);
        ChNormalise(&r, 0);
        EXPECT_EQ(r.freq, c.expected) << "type " << c.type;
    }
}

// Repairs depend on each other, so the standard must be settled before colour and audio, and audio
// before its offset. SECAM and NICAM are valid with D but not with M, so the change of standard at
// 1195.25 MHz forces them to automatic and mono, and mono forces offset -1.
TEST(ChannelNormalise, WithoutResetOnlyInvalidFieldsChange)
{
    struct Case
    {
        tChannel before;
        tChannel after;
    };
    // What is still valid stays: J.83-B loses qam128 but keeps 5437 kS/s, and J.83-A keeps qam256
    // while its rate drops to the minimum. A dual-audio offset out of range becomes 0, not -1,
    // since dual still has a second carrier.
    const Case cases[] = {
        // Valid records stay byte for byte.
        {withSnr(analog(100000000, CH_STD_B, CH_COLOR_PAL, CH_AUDIO_NICAM, 5850000), CH_SNR_INBAND),
         withSnr(analog(100000000, CH_STD_B, CH_COLOR_PAL, CH_AUDIO_NICAM, 5850000), CH_SNR_INBAND)},
        {withSnr(single(100000000, 500, -125), CH_SNR_OUTBAND),
         withSnr(single(100000000, 500, -125), CH_SNR_OUTBAND)},
        // D no longer fits at the top of the band: M, whose colour and audio choices are narrower.
        {analog(1195250000, CH_STD_D, CH_COLOR_SECAM, CH_AUDIO_NICAM, 5850000),
         analog(1195250000, CH_STD_M, CH_COLOR_AUTO, CH_AUDIO_MONO, -1)},
        {analog(100000000, CH_STD_G, CH_COLOR_PAL, CH_AUDIO_DUAL, 8000000),
         analog(100000000, CH_STD_G, CH_COLOR_PAL, CH_AUDIO_DUAL, 8000000)},
        {analog(100000000, CH_STD_M, CH_COLOR_PAL, CH_AUDIO_DUAL, 7000000),
         analog(100000000, CH_STD_M, CH_COLOR_PAL, CH_AUDIO_DUAL, 0)},
        {withSnr(single(5000000, 100, -125), CH_SNR_INBAND), single(5000000, 8000, 0)},
        {wideband(CH_TYPE_DVBT, 8000000, 8000000), wideband(CH_TYPE_DVBT, 8000000, 6000000)},
        {wideband(CH_TYPE_DIGITAL, 100000000, 1000000), wideband(CH_TYPE_DIGITAL, 100000000, 1000000)},
        {j83(CH_TYPE_J83A, 8250000, CH_QAM256, 7200), j83(CH_TYPE_J83A, 8250000, CH_QAM256, 5438)},
        {j83(CH_TYPE_J83B, 100000000, CH_QAM128, 5437), j83(CH_TYPE_J83B, 100000000, CH_QAM64, 5437)},
        // Where qam64 leaves no room for the smallest rate, the first constellation that does.
        {j83(CH_TYPE_J83B, 7875000, CH_QAM64, 5000), j83(CH_TYPE_J83B, 7875000, CH_QAM256, 5000)},
    };
    for (const Case &c : cases) {
        tChannel r = c.before;
        ChNormalise(&r, 0);
        EXPECT_EQ(std::memcmp(&r, &c.after, sizeof r), 0)
            << "type " << int(c.before.type & 15) << " at " << c.before.freq << ": word " << std::hex
            << r.word << " type byte " << int(r.type);
    }
}

TEST(ChannelNormalise, ResetAlwaysEndsValid)
{
    // Every type at its range ends and in the middle comes out of normalisation with valid fields.
    for (uint32_t t = 0; t < CH_TYPE_COUNT; ++t) {
        // The range ends are the hard cases: J.83-B at 7.875 MHz has no room for the default
        // qam64, so reset has to choose another constellation.
        for (uint32_t freq : {ChFreqMin(t), ChFreqMax(t), 600000000u}) {
            tChannel r = record(t, freq);
            ChNormalise(&r, 1);
            EXPECT_EQ(ChFreqValid(&r), 1);
            EXPECT_EQ(ChSnrAllowed(&r), 1);
            if (t == CH_TYPE_ANALOG) {
                EXPECT_TRUE(ChStandardFits(&r) && ChSystemAllowed(&r) && ChAudioAllowed(&r)) << freq;
            } else if (t == CH_TYPE_SINGLE) {
                EXPECT_TRUE(ChNoiseBwValid(&r) && ChNoiseOffsetValid(&r)) << freq;
            } else if (isJ83(t)) {
                EXPECT_TRUE(ChQamAllowed(&r) && ChSymbolRateValid(&r)) << "type " << t << " at " << freq;
            } else if (hasStoredBandwidth(t)) {
                EXPECT_EQ(ChBandwidthValid(&r), 1) << "type " << t << " at " << freq;
            }
        }
    }
}

// Builds the checksummed bytes by hand, so padding, a moved field or another byte order shows as a
// different checksum. The zero-filled name takes 17 bytes and a record 4 + 11 + 1 + 4 = 20, which
// makes 57 bytes for two records.
TEST(ChannelPlanChecksum, CoversTheNameAndTheRecordsAsPointerFreeBytes)
{
    Plan plan = planOf({analog(100000000, CH_STD_B, CH_COLOR_PAL, CH_AUDIO_DUAL, 5742000),
                        j83(CH_TYPE_J83A, 300000000, CH_QAM256, 6900)});
    ChPlanSetName(plan.get(), "Plan A");

    // The bytes as the record layout defines them: freq, name[11], type byte, packed word.
    std::vector<unsigned char> bytes(17, 0);
    std::memcpy(bytes.data(), "Plan A", 6);
    // Appends the low byte first whatever the host's byte order: 0x12345678 goes in as 78 56 34
    // 12.
    auto put32 = [&bytes](uint32_t v) {
        for (int k = 0; k < 4; ++k) {
            bytes.push_back((unsigned char)(v >> (8 * k)));
        }
    };
    for (uint32_t i = 0; i < plan->count; ++i) {
        const tChannel &c = plan->records[i];
        put32(c.freq);
        bytes.insert(bytes.end(), c.name, c.name + 11);
        bytes.push_back(c.type);
        put32(c.word);
    }
    EXPECT_EQ(bytes.size(), 17u + 2 * 20u);
    EXPECT_EQ(ChPlanCrc(plan.get()), Crc32Mpeg(0, bytes.data(), bytes.size()));
    // Pins the packing of the word. Analog has the offset from bit 8, audio in bits 6 and 7,
    // colour in bits 4 and 5 and the standard below; J.83 has the rate above a two-bit
    // constellation.
    EXPECT_EQ(plan->records[0].word, uint32_t(5742000) << 8 | 2u << 6 | 1u << 4 | CH_STD_B);
    EXPECT_EQ(plan->records[1].word, uint32_t(6900) << 2 | CH_QAM256);

    // Records beyond the count do not count.
    const uint32_t before = ChPlanCrc(plan.get());
    plan->records[5].freq = 12345;
    EXPECT_EQ(ChPlanCrc(plan.get()), before);
}

TEST(ChannelHelpers, KeyAndBoundedCopy)
{
    char key[CHPLAN_KEY_SIZE];
    EXPECT_STREQ(ChIniKey(key, "12", "freq"), "12:freq");
    // Filled with 'x' so that a missing terminator shows. The field has 11 bytes, which leaves 10
    // characters of the longer text.
    char field[CH_NAME_SIZE];
    std::memset(field, 'x', sizeof field);
    ChStrCopy(field, "abcdefghijklmnop", sizeof field);
    EXPECT_STREQ(field, "abcdefghij");
    ChStrCopy(field, "ab", sizeof field);
    // The rest must be zeroed, not left with the earlier letters: the checksum covers all 11 name
    // bytes, so leftovers would make equal plans differ.
    for (size_t k = 2; k < sizeof field; ++k) {
        EXPECT_EQ(field[k], '\0');
    }
}

} // namespace
