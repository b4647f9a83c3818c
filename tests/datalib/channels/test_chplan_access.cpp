/*
 * Checks how a plan keeps its channels in frequency order while they are inserted, re-tuned or
 * given another type, and what the getters and value lists answer. An edit that can move a channel
 * returns its new index, or -1 on refusal, and the tests go on with that index. Small helpers
 * build plans filled up to a limit and turn frequencies and value lists into vectors for
 * comparison. The accessor tests cover the invalid answers first, then worked values for real
 * channels, and last the lists and separate copies of records.
 */
#include "test_chplan_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ChPlanTest;

namespace {

// Collects the frequencies in index order, so one comparison checks both the values and the
// sorting.
std::vector<uint32_t> frequencies(const tChPlan *plan)
{
    std::vector<uint32_t> out;
    // The count is -1 for a null plan, so the index is signed and the loop then does not run.
    for (int32_t i = 0; i < ChPlanCount(plan); ++i) {
        out.push_back(ChPlanGetFreq(plan, uint32_t(i)));
    }
    return out;
}

// A plan of n fm channels 100 kHz apart from 88 MHz.
Plan fmPlan(uint32_t n)
{
    // 240 records leave room beyond the fm limit, so a refusal in a plan filled with 100 channels
    // comes from that limit and not from the capacity.
    Plan plan(ChPlanNew(240, nullptr));
    for (uint32_t k = 0; k < n; ++k) {
        // No code is asked for, so a refused channel would go unnoticed here; the limit test
        // therefore asserts the count first. With n = 100 the channels run from 88.0 to 97.9 MHz.
        ChPlanAddNew(plan.get(), CH_TYPE_FM, 88000000 + k * 100000, nullptr);
    }
    return plan;
}

// Builds the TV counterpart with digital channels 1 MHz apart from 200 MHz; 140 of them end at 339
// MHz.
Plan tvPlan(uint32_t n)
{
    Plan plan(ChPlanNew(240, nullptr));
    for (uint32_t k = 0; k < n; ++k) {
        ChPlanAddNew(plan.get(), CH_TYPE_DIGITAL, 200000000 + k * 1000000, nullptr);
    }
    return plan;
}

std::vector<uint32_t> list(int (*lister)(const tChPlan *, uint32_t, uint32_t *, uint32_t),
                           const tChPlan *plan, uint32_t i, uint32_t maximum = 16)
{
    // Holds 16 values, so the maximum passed in must not exceed 16.
    uint32_t out[16] = {};
    const int n = lister(plan, i, out, maximum);
    // Relies on the lister returning the number of values it wrote, and 0 rather than a negative
    // number when it has none.
    return std::vector<uint32_t>(out, out + n);
}

TEST(ChannelPlanEditing, InsertGoesAfterEveryChannelOfEqualOrLowerFrequency)
{
    // Given in falling order on purpose; the plan must sort them.
    Plan plan = planOf({record(CH_TYPE_FM, 100050000), record(CH_TYPE_FM, 100000000)});
    int code = -1;
    // The new channel has the same frequency as the one at index 1 and goes behind it, to index 2.
    EXPECT_EQ(ChPlanAddNew(plan.get(), CH_TYPE_FM, 100050000, &code), 2);
    EXPECT_EQ(code, CHPLAN_OK);
    const tChannel low = analog(50000000, CH_STD_B);
    EXPECT_EQ(ChPlanInsert(&low, plan.get(), &code), 0);
    EXPECT_EQ(frequencies(plan.get()), (std::vector<uint32_t>{50000000, 100000000, 100050000, 100050000}));
    EXPECT_EQ(ChPlanFmCount(plan.get()), 3);
    EXPECT_EQ(ChPlanTvCount(plan.get()), 1);
    char name[16];
    // The two channels at 100.05 MHz can only be told apart by name: "ch" comes from the fixture
    // and "new ch" is the default of an added channel.
    ChPlanGetChName(plan.get(), 2, name, sizeof name);
    EXPECT_STREQ(name, "ch");
    ChPlanGetChName(plan.get(), 3, name, sizeof name);
    EXPECT_STREQ(name, "new ch");

    EXPECT_EQ(ChPlanInsert(nullptr, plan.get(), &code), -1);
    EXPECT_EQ(code, CHPLAN_ERR_ARGUMENT);
    EXPECT_EQ(ChPlanInsert(&low, nullptr, &code), -1);
    EXPECT_EQ(code, CHPLAN_ERR_ARGUMENT);
}

TEST(ChannelPlanEditing, PlanRefusesChannelsBeyondItsLimits)
{
    int code = -1;
    Plan fm = fmPlan(100);
    ASSERT_EQ(ChPlanFmCount(fm.get()), 100);
    // Only 100 of the 240 records are in use, so this is the separate limit for fm channels.
    EXPECT_EQ(ChPlanAddNew(fm.get(), CH_TYPE_FM, 107000000, &code), -1);
    EXPECT_EQ(code, CHPLAN_ERR_FULL);
    EXPECT_GE(ChPlanAddNew(fm.get(), CH_TYPE_DVBT, 474000000, &code), 0); // TV room is separate

    Plan tv = tvPlan(140);
    ASSERT_EQ(ChPlanTvCount(tv.get()), 140);
    // An analog channel counts against the same limit of 140 as the digital ones. Together with
    // the 100 fm channels that makes the full 240.
    EXPECT_EQ(ChPlanAddNew(tv.get(), CH_TYPE_ANALOG, 48250000, &code), -1);
    EXPECT_EQ(code, CHPLAN_ERR_FULL);

    // Here the capacity decides: one fm channel fills the plan, and a TV channel is refused
    // although its own limit is far away.
    Plan small(ChPlanNew(1, nullptr));
    EXPECT_EQ(ChPlanAddNew(small.get(), CH_TYPE_FM, 100000000, &code), 0);
    EXPECT_EQ(ChPlanAddNew(small.get(), CH_TYPE_DVBT, 474000000, &code), -1);
    EXPECT_EQ(code, CHPLAN_ERR_FULL);

    // The plan is already full, yet the answer is an argument error, so type and frequency are
    // checked before the room. Type codes end at 8, and 100.01 MHz is off the 50 kHz raster of fm.
    EXPECT_EQ(ChPlanAddNew(small.get(), 9, 474000000, &code), -1);
    EXPECT_EQ(code, CHPLAN_ERR_ARGUMENT);
    EXPECT_EQ(ChPlanAddNew(small.get(), CH_TYPE_FM, 100010000, &code), -1);
    EXPECT_EQ(code, CHPLAN_ERR_ARGUMENT);
    EXPECT_EQ(ChPlanAddNew(nullptr, CH_TYPE_FM, 100000000, &code), -1);
    EXPECT_EQ(code, CHPLAN_ERR_ARGUMENT);
}

TEST(ChannelPlanEditing, NewChannelsTakeTheirTypesDefaults)
{
    Plan plan(ChPlanNew(240, nullptr));
    const uint32_t analogAt = uint32_t(ChPlanAddNew(plan.get(), CH_TYPE_ANALOG, 48250000, nullptr));
    EXPECT_EQ(ChPlanGetStandard(plan.get(), analogAt), CH_STD_M);
    EXPECT_EQ(ChPlanGetSystem(plan.get(), analogAt), CH_COLOR_AUTO);
    EXPECT_EQ(ChPlanGetAudio(plan.get(), analogAt), CH_AUDIO_MONO);
    EXPECT_EQ(ChPlanGetAudio2Offset(plan.get(), analogAt), int32_t(CH_NO_OFFSET));
    EXPECT_EQ(ChPlanGetSnr(plan.get(), analogAt), CH_SNR_OFF);
    // Added at a higher frequency, so the analog channel keeps its index and analogAt stays valid.
    const uint32_t j83At = uint32_t(ChPlanAddNew(plan.get(), CH_TYPE_J83A, 306000000, nullptr));
    EXPECT_EQ(ChPlanGetQam(plan.get(), j83At), CH_QAM64);
    EXPECT_EQ(ChPlanGetSymbolRate(plan.get(), j83At), 5438);
}

TEST(ChannelPlanEditing, TypeChangeKeepsLimitsRoundsToTheRasterAndTakesDefaults)
{
    Plan full = fmPlan(100);
    // Both frequencies lie above the last fm channel at 97.9 MHz, so these channels follow the 100
    // fm ones and the later type changes do not reorder them.
    const uint32_t single = uint32_t(ChPlanAddNew(full.get(), CH_TYPE_SINGLE, 300000000, nullptr));
    const uint32_t digital = uint32_t(ChPlanAddNew(full.get(), CH_TYPE_DIGITAL, 400000000, nullptr));
    // A change to fm counts against the fm limit just as an added channel does, and the refusal
    // leaves the old type in place.
    EXPECT_EQ(ChPlanSetType(full.get(), single, CH_TYPE_FM), -1);
    EXPECT_EQ(ChPlanGetType(full.get(), single), CH_TYPE_SINGLE);
    EXPECT_EQ(ChPlanSetType(full.get(), digital, CH_STEP_UP), int32_t(digital));
    EXPECT_EQ(ChPlanGetType(full.get(), digital), CH_TYPE_J83A);
    EXPECT_EQ(ChPlanSetType(full.get(), single, CH_STEP_UP), int32_t(single));
    EXPECT_EQ(ChPlanGetType(full.get(), single), CH_TYPE_DIGITAL); // fm skipped
    // Code 2, fm, is absent because there is no room for another such channel; a list depends on
    // the whole plan and not just on the channel.
    EXPECT_EQ(list(ChPlanListTypes, full.get(), single), (std::vector<uint32_t>{0, 1, 3, 4, 5, 6, 7, 8}));

    Plan plan = planOf({record(CH_TYPE_FM, 100050000), wideband(CH_TYPE_DVBT, 100125000, 8000000)});
    EXPECT_EQ(ChPlanSetType(plan.get(), 0, CH_TYPE_DIGITAL), 0);
    // 100.05 MHz is not on the raster of the digital type, so the channel lands on 100 MHz and
    // takes the smallest bandwidth, 250 kHz.
    EXPECT_EQ(ChPlanGetFreq(plan.get(), 0), 100000000u);
    EXPECT_EQ(ChPlanGetBandwidth(plan.get(), 0), 250000);
    EXPECT_EQ(ChPlanSetType(plan.get(), 1, CH_TYPE_FM), 1);
    // 100.125 MHz lies halfway between two fm raster points and goes to the lower one.
    EXPECT_EQ(ChPlanGetFreq(plan.get(), 1), 100100000u);
    // A valid fm channel answers 0; -1 is left for a channel that does not exist.
    EXPECT_EQ(ChPlanGetBandwidth(plan.get(), 1), 0);
    // Both channels changed sides, so the totals are as before, but each counter had to go down
    // and up once.
    EXPECT_EQ(ChPlanTvCount(plan.get()), 1);
    EXPECT_EQ(ChPlanFmCount(plan.get()), 1);

    // Ends of the type codes and refused codes.
    EXPECT_EQ(ChPlanSetType(plan.get(), 1, 9), -1);
    EXPECT_EQ(ChPlanSetType(plan.get(), 1, -1), -1);
    // Setting the type a channel already has is accepted and answers its index.
    EXPECT_EQ(ChPlanSetType(plan.get(), 1, CH_TYPE_FM), 1);
    ChPlanSetType(plan.get(), 0, CH_TYPE_DVBT2);
    // There is no type above this one, so the step answers the index and changes nothing, unlike
    // the refused codes, which answer -1.
    EXPECT_EQ(ChPlanSetType(plan.get(), 0, CH_STEP_UP), 0);
    EXPECT_EQ(ChPlanGetType(plan.get(), 0), CH_TYPE_DVBT2);
    EXPECT_EQ(ChPlanSetType(plan.get(), 5, CH_TYPE_FM), -1);
}

TEST(ChannelPlanEditing, TypeChangeLeavesThePlanSortedWhenRoundingMovesAChannel)
{
    // The second channel becomes digital at 100 MHz, below its fm neighbour at 100.05 MHz.
    Plan plan = planOf({record(CH_TYPE_FM, 100050000), record(CH_TYPE_FM, 100100000)});
    // The answer is 0 and not the 1 passed in, because the channel has moved; a caller must go on
    // with the returned index.
    EXPECT_EQ(ChPlanSetType(plan.get(), 1, CH_TYPE_DIGITAL), 0);
    EXPECT_EQ(frequencies(plan.get()), (std::vector<uint32_t>{100000000, 100050000}));
    EXPECT_EQ(ChPlanGetType(plan.get(), 0), CH_TYPE_DIGITAL);

    // A type whose mid-range takes the channel far away: from single at 5 MHz to J.83-A.
    Plan far = planOf({single(5000000), wideband(CH_TYPE_DIGITAL, 300000000, 250000)});
    // 602.5 MHz is the middle between 5 and 1200 MHz. It lies above the neighbour at 300 MHz, so
    // the channel ends up at index 1.
    EXPECT_EQ(ChPlanSetType(far.get(), 0, CH_TYPE_J83A), 1);
    EXPECT_EQ(frequencies(far.get()), (std::vector<uint32_t>{300000000, 602500000}));
}

TEST(ChannelPlanEditing, FrequencyChangeAnswersTheNewIndexAndRevalidates)
{
    Plan plan =
        planOf({wideband(CH_TYPE_DVBT, 100000000, 8000000), wideband(CH_TYPE_DVBT, 200000000, 8000000),
                wideband(CH_TYPE_DVBT, 300000000, 8000000)});
    // 250 MHz belongs between 200 and 300 MHz. With the channel taken out of its old place, that
    // is index 1.
    EXPECT_EQ(ChPlanSetFreq(plan.get(), 0, 250000000), 1);
    EXPECT_EQ(frequencies(plan.get()), (std::vector<uint32_t>{200000000, 250000000, 300000000}));
    EXPECT_EQ(ChPlanSetFreq(plan.get(), 1, 8000000), 0);
    // From 8 MHz down to the lower limit of 5 MHz there are 3 MHz, which leaves room for a width
    // of 6 MHz at most.
    EXPECT_EQ(ChPlanGetBandwidth(plan.get(), 0), 6000000); // 8 MHz no longer fits
    // Off the raster: the channel can stand at 8.0 or 8.125 MHz but not in between.
    EXPECT_EQ(ChPlanSetFreq(plan.get(), 0, 8062500), -1);
    // This one is on the raster, but even the narrowest width of 6 MHz would reach down to 4.875
    // MHz.
    EXPECT_EQ(ChPlanSetFreq(plan.get(), 0, 7875000), -1);
    // Already at the lowest frequency, so the step succeeds without moving.
    EXPECT_EQ(ChPlanSetFreq(plan.get(), 0, CH_STEP_DOWN), 0);
    EXPECT_EQ(ChPlanGetFreq(plan.get(), 0), 8000000u);
    EXPECT_EQ(ChPlanSetFreq(plan.get(), 0, CH_STEP_UP), 0);
    EXPECT_EQ(ChPlanGetFreq(plan.get(), 0), 8125000u);
    EXPECT_EQ(ChPlanSetFreq(plan.get(), 3, CH_STEP_UP), -1);

    Plan top =
        planOf({analog(1195250000, CH_STD_M), analog(600000000, CH_STD_D), record(CH_TYPE_FM, 100000000)});
    // Index 2 is the channel at 1195.25 MHz, the highest frequency for analog, so the step leaves
    // it there.
    EXPECT_EQ(ChPlanSetFreq(top.get(), 2, CH_STEP_UP), 2);
    EXPECT_EQ(ChPlanGetFreq(top.get(), 2), 1195250000u);
    // The channel now shares its frequency with the one at index 2 but stays before it; only an
    // insert goes behind its equals. Standard D does not fit up here, so it becomes M.
    EXPECT_EQ(ChPlanSetFreq(top.get(), 1, 1195250000), 1);
    EXPECT_EQ(ChPlanGetStandard(top.get(), 1), CH_STD_M);
    EXPECT_EQ(ChPlanSetFreq(top.get(), 0, CH_STEP_UP), 0);
    EXPECT_EQ(ChPlanGetFreq(top.get(), 0), 100050000u); // fm steps by 50 kHz

    // A channel whose frequency is off its raster cannot be re-tuned.
    Plan off = planOf({record(CH_TYPE_FM, 100010000)});
    // The target is a valid fm frequency; it is the stored one that makes the call fail, as with
    // the coded setters.
    EXPECT_EQ(ChPlanSetFreq(off.get(), 0, 100000000), -1);
}

TEST(ChannelPlanAccessors, InvalidChannelAnswersEachGettersInvalidValue)
{
    Plan plan = planOf({analog(100000000, CH_STD_B)});
    // Runs the same checks for a null plan and for a real plan asked for index 1, one past its
    // only channel. The casts give both entries one type, which the braced list needs.
    for (const tChPlan *p :
         {static_cast<const tChPlan *>(nullptr), static_cast<const tChPlan *>(plan.get())}) {
        const uint32_t i = 1;
        // The invalid answer goes by kind: -1 for codes, widths and rates, CH_NO_FREQ for
        // frequencies and carriers, CH_NO_OFFSET for offsets, which may be negative in normal use.
        EXPECT_EQ(ChPlanGetType(p, i), -1);
        EXPECT_EQ(ChPlanGetFreq(p, i), CH_NO_FREQ);
        EXPECT_EQ(ChPlanGetFreqMin(p, i), CH_NO_FREQ);
        EXPECT_EQ(ChPlanGetFreqMax(p, i), CH_NO_FREQ);
        EXPECT_EQ(ChPlanGetLowerEdge(p, i), CH_NO_FREQ);
        EXPECT_EQ(ChPlanGetUpperEdge(p, i), CH_NO_FREQ);
        EXPECT_EQ(ChPlanGetSnr(p, i), -1);
        EXPECT_EQ(ChPlanGetStandard(p, i), -1);
        EXPECT_EQ(ChPlanGetSystem(p, i), -1);
        EXPECT_EQ(ChPlanGetAudio(p, i), -1);
        EXPECT_EQ(ChPlanGetSoundOffset(p, i), int32_t(CH_NO_OFFSET));
        EXPECT_EQ(ChPlanGetSoundCarrier(p, i), CH_NO_FREQ);
        EXPECT_EQ(ChPlanGetAudio2Offset(p, i), int32_t(CH_NO_OFFSET));
        EXPECT_EQ(ChPlanGetAudio2Carrier(p, i), CH_NO_FREQ);
        EXPECT_EQ(ChPlanGetAudio2OffsetMin(p, i), int32_t(CH_NO_OFFSET));
        EXPECT_EQ(ChPlanGetAudio2OffsetMax(p, i), int32_t(CH_NO_OFFSET));
        EXPECT_EQ(ChPlanGetNoiseBw(p, i), -1);
        EXPECT_EQ(ChPlanGetNoiseBwMin(p, i), -1);
        EXPECT_EQ(ChPlanGetNoiseBwMax(p, i), -1);
        EXPECT_EQ(ChPlanGetNoiseOffset(p, i), int32_t(CH_NO_OFFSET));
        EXPECT_EQ(ChPlanGetNoiseCarrier(p, i), CH_NO_FREQ);
        EXPECT_EQ(ChPlanGetNoiseOffsetMin(p, i), int32_t(CH_NO_OFFSET));
        EXPECT_EQ(ChPlanGetNoiseOffsetMax(p, i), int32_t(CH_NO_OFFSET));
        EXPECT_EQ(ChPlanGetBandwidth(p, i), -1);
        EXPECT_EQ(ChPlanGetBandwidthMin(p, i), -1);
        EXPECT_EQ(ChPlanGetBandwidthMax(p, i), -1);
        EXPECT_EQ(ChPlanGetQam(p, i), -1);
        EXPECT_EQ(ChPlanGetSymbolRate(p, i), -1);
        EXPECT_EQ(ChPlanGetSymbolRateMin(p, i), -1);
        EXPECT_EQ(ChPlanGetSymbolRateMax(p, i), -1);
        uint32_t out[4];
        // The lists answer 0 values and not -1, so their result can be used as a length without a
        // check.
        EXPECT_EQ(ChPlanListSnr(p, i, out, 4), 0);
        EXPECT_EQ(ChPlanListTypes(p, i, out, 4), 0);
    }
    uint32_t out[4];
    // The channel is valid here; a null buffer or no room in it gives an empty list as well.
    EXPECT_EQ(ChPlanListSnr(plan.get(), 0, nullptr, 4), 0);
    EXPECT_EQ(ChPlanListSnr(plan.get(), 0, out, 0), 0);
}

TEST(ChannelPlanAccessors, AnswersOfValidChannels)
{
    // Given out of order; sorted by frequency the single carrier at 5 MHz comes first, then the
    // analog channel, then J.83-B.
    Plan plan = planOf({analog(48250000, CH_STD_B, CH_COLOR_PAL, CH_AUDIO_NICAM, 5850000),
                        single(5000000, 500, 125), j83(CH_TYPE_J83B, 100000000, CH_QAM256, 5000)});
    const uint32_t pilot = 0;
    const uint32_t tv = 1;
    const uint32_t cable = 2;
    // An analog channel begins 1.25 MHz below its carrier, so 6.25 MHz puts its lower edge on 5
    // MHz.
    EXPECT_EQ(ChPlanGetFreqMin(plan.get(), tv), 6250000u);
    // Not limited by standard B, which is too wide for this frequency: re-tuning there may change
    // the standard to M.
    EXPECT_EQ(ChPlanGetFreqMax(plan.get(), tv), 1195250000u);
    EXPECT_EQ(ChPlanGetLowerEdge(plan.get(), tv), 47000000u);
    // The lower edge of 47 MHz plus the 7 MHz width of standard B.
    EXPECT_EQ(ChPlanGetUpperEdge(plan.get(), tv), 54000000u);
    EXPECT_EQ(ChPlanGetSoundOffset(plan.get(), tv), 5500000);
    EXPECT_EQ(ChPlanGetSoundCarrier(plan.get(), tv), 53750000u);
    EXPECT_EQ(ChPlanGetAudio2Offset(plan.get(), tv), 5850000);
    EXPECT_EQ(ChPlanGetAudio2Carrier(plan.get(), tv), 54100000u);
    EXPECT_EQ(ChPlanGetAudio2OffsetMin(plan.get(), tv), 0);
    EXPECT_EQ(ChPlanGetAudio2OffsetMax(plan.get(), tv), 7000000);
    EXPECT_EQ(ChPlanGetBandwidth(plan.get(), tv), 7000000);
    // The analog width follows from the standard and cannot be set, so it has a value but no
    // range.
    EXPECT_EQ(ChPlanGetBandwidthMin(plan.get(), tv), -1);

    EXPECT_EQ(ChPlanGetNoiseBw(plan.get(), pilot), 500000);
    EXPECT_EQ(ChPlanGetNoiseBwMin(plan.get(), pilot), 250000);
    EXPECT_EQ(ChPlanGetNoiseBwMax(plan.get(), pilot), 8000000);
    EXPECT_EQ(ChPlanGetNoiseOffset(plan.get(), pilot), 125000);
    EXPECT_EQ(ChPlanGetNoiseCarrier(plan.get(), pilot), 5125000u);
    // The carrier already stands at the lower limit of 5 MHz, so the noise carrier can only lie
    // above it.
    EXPECT_EQ(ChPlanGetNoiseOffsetMin(plan.get(), pilot), 0);
    EXPECT_EQ(ChPlanGetNoiseOffsetMax(plan.get(), pilot), 8000000);
    EXPECT_EQ(ChPlanGetSoundOffset(plan.get(), pilot), int32_t(CH_NO_OFFSET));

    EXPECT_EQ(ChPlanGetSymbolRateMax(plan.get(), cable), 5437);
    EXPECT_EQ(ChPlanGetSymbolRateMin(plan.get(), cable), 5000);
    // The width comes from the symbol rate, and its range follows the range of rates: 5000 gives
    // 5.75 MHz, the minimum. Half of that below 100 MHz is the lower edge, 97.125 MHz.
    EXPECT_EQ(ChPlanGetBandwidth(plan.get(), cable), 5750000);
    EXPECT_EQ(ChPlanGetBandwidthMin(plan.get(), cable), 5750000);
    EXPECT_EQ(ChPlanGetBandwidthMax(plan.get(), cable), 6250000);
    EXPECT_EQ(ChPlanGetLowerEdge(plan.get(), cable), 97125000u);
}

TEST(ChannelPlanAccessors, ValueListsHoldTheAllowedCodesInOrder)
{
    Plan plan =
        planOf({analog(1195250000, CH_STD_M), analog(100000000, CH_STD_B), analog(200000000, CH_STD_N),
                single(300000000), j83(CH_TYPE_J83B, 400000000, CH_QAM64, 5000),
                wideband(CH_TYPE_DVBT, 8500000, 6000000), wideband(CH_TYPE_DIGITAL, 500000000, 250000)});
    // Indexes in frequency order.
    const uint32_t dvbt = 0, b = 1, n = 2, pilot = 3, cable = 4, digital = 5, top = 6;
    EXPECT_EQ(list(ChPlanListStandards, plan.get(), top), (std::vector<uint32_t>{CH_STD_M, CH_STD_N}));
    EXPECT_EQ(list(ChPlanListStandards, plan.get(), b).size(), 8u);
    // Standard B leaves out code 3, ntsc, and standard M in the next check leaves out code 2,
    // secam.
    EXPECT_EQ(list(ChPlanListSystems, plan.get(), b), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(list(ChPlanListSystems, plan.get(), top), (std::vector<uint32_t>{0, 1, 3}));
    EXPECT_EQ(list(ChPlanListAudio, plan.get(), n), (std::vector<uint32_t>{CH_AUDIO_MONO, CH_AUDIO_DUAL}));
    EXPECT_EQ(list(ChPlanListAudio, plan.get(), b), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(list(ChPlanListSnr, plan.get(), b), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(list(ChPlanListSnr, plan.get(), pilot), (std::vector<uint32_t>{CH_SNR_OFF, CH_SNR_OUTBAND}));
    EXPECT_EQ(list(ChPlanListSnr, plan.get(), cable), (std::vector<uint32_t>{CH_SNR_OFF}));
    EXPECT_EQ(list(ChPlanListQam, plan.get(), cable), (std::vector<uint32_t>{CH_QAM64, CH_QAM256}));
    EXPECT_EQ(list(ChPlanListQam, plan.get(), b), (std::vector<uint32_t>{}));
    // At 8.5 MHz there are 3.5 MHz down to the limit on the lower side, so 8 MHz is missing from
    // the list.
    EXPECT_EQ(list(ChPlanListBandwidths, plan.get(), dvbt), (std::vector<uint32_t>{6000000, 7000000}));
    // Empty although the bandwidth can be set: the digital type takes it from a range in steps and
    // not from a fixed choice.
    EXPECT_EQ(list(ChPlanListBandwidths, plan.get(), digital), (std::vector<uint32_t>{}));
    // With room for two of the three codes the result is the number written, not the number that
    // exist.
    EXPECT_EQ(list(ChPlanListSystems, plan.get(), b, 2), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(list(ChPlanListTypes, plan.get(), b).size(), 9u);
}

TEST(ChannelPlanAccessors, RecordCopiesCompareByteForByte)
{
    Plan plan = planOf({analog(100000000, CH_STD_B), single(200000000)});
    int code = -1;
    // The caller owns this record and has to give it back with ChPlanFreeChannel.
    tChannel *copy = ChPlanGetChannel(plan.get(), 1, &code);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(code, CHPLAN_OK);
    EXPECT_EQ(ChPlanChannelEquals(copy, plan.get(), 1), 1);
    EXPECT_EQ(ChPlanChannelEquals(copy, plan.get(), 0), 0);
    // An index out of range or a null record counts as unequal and is not reported as an error.
    EXPECT_EQ(ChPlanChannelEquals(copy, plan.get(), 2), 0);
    EXPECT_EQ(ChPlanChannelEquals(nullptr, plan.get(), 1), 0);
    ChPlanSetNoiseBw(plan.get(), 1, CH_STEP_DOWN);
    // The plan's channel changed and the record did not, so the two share no storage.
    EXPECT_EQ(ChPlanChannelEquals(copy, plan.get(), 1), 0);
    // The copy has the same frequency as the channel at index 1 and goes behind it. The plan takes
    // its own copy, so the record still has to be freed here.
    EXPECT_EQ(ChPlanInsert(copy, plan.get(), &code), 2);
    EXPECT_EQ(ChPlanFreeChannel(copy), CHPLAN_OK);
    EXPECT_EQ(ChPlanFreeChannel(nullptr), CHPLAN_ERR_ARGUMENT);
    // The insert raised the count to 3, which makes index 3 the first invalid one.
    EXPECT_EQ(ChPlanGetChannel(plan.get(), 3, &code), nullptr);
    EXPECT_EQ(code, CHPLAN_ERR_ARGUMENT);
}

} // namespace
