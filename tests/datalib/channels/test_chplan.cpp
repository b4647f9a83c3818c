/*
 * Exercises a channel plan through its C functions: creation, copying, naming and deletion, then
 * the setters that change one field of one channel. Plans come from ChPlanNew or the fixtures'
 * planOf, are changed by a call, and are read back through a getter or straight from the struct.
 * ChPlanModified weighs the crc stored in the plan against its present content, so the tests store
 * a crc by hand to mark a plan as saved. A setter applies a value, steps to the next permitted
 * one, or refuses and leaves the field alone; two case tables drive those setters through one loop
 * each.
 */
#include "test_chplan_fixtures.h"

#include <gtest/gtest.h>

using namespace ChPlanTest;

namespace {

TEST(ChannelPlanObject, NewPlanIsEmptyNamedAndUnmodified)
{
    // Starts at a value that is neither success (0) nor refusal (1), so the check for CHPLAN_OK
    // also proves that the code was written.
    int code = -1;
    Plan plan(ChPlanNew(240, &code));
    ASSERT_TRUE(plan);
    EXPECT_EQ(code, CHPLAN_OK);
    EXPECT_EQ(plan->capacity, 240u);
    EXPECT_EQ(plan->textFlags, 480u);
    EXPECT_EQ(ChPlanCount(plan.get()), 0);
    EXPECT_EQ(ChPlanTvCount(plan.get()), 0);
    EXPECT_EQ(ChPlanFmCount(plan.get()), 0);
    char name[32];
    ChPlanGetName(plan.get(), name, sizeof name);
    EXPECT_STREQ(name, "new plan");
    EXPECT_EQ(ChPlanModified(plan.get()), 0);

    // 240 is the largest capacity accepted; one more gives a null plan and an argument error.
    EXPECT_EQ(ChPlanNew(241, &code), nullptr);
    EXPECT_EQ(code, CHPLAN_ERR_ARGUMENT);
    // Capacity 0 is valid and leaves the record array null, so adding must find the plan full
    // before it touches a record.
    Plan empty(ChPlanNew(0, &code));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->records, nullptr);
    EXPECT_EQ(ChPlanAddNew(empty.get(), CH_TYPE_FM, 100000000, &code), -1);
    EXPECT_EQ(code, CHPLAN_ERR_FULL);

    // A null plan gets an error from the free, "not modified" from the check and -1 from the
    // counts, which keeps it apart from an empty plan's 0.
    EXPECT_EQ(ChPlanFree(nullptr), CHPLAN_ERR_ARGUMENT);
    EXPECT_EQ(ChPlanModified(nullptr), 0);
    EXPECT_EQ(ChPlanCount(nullptr), -1);
    EXPECT_EQ(ChPlanTvCount(nullptr), -1);
    EXPECT_EQ(ChPlanFmCount(nullptr), -1);
}

// The modified state follows from the content and is not latched by the setters: a name that is
// changed and then put back reads as unmodified again.
TEST(ChannelPlanObject, EditingMarksThePlanModifiedUntilTheCrcIsTakenAgain)
{
    Plan plan(ChPlanNew(240, nullptr));
    ChPlanAddNew(plan.get(), CH_TYPE_DVBT, 474000000, nullptr);
    EXPECT_EQ(ChPlanModified(plan.get()), 1);
    // The crc has to be taken after the last edit that should count as saved; here it covers the
    // added channel and the name "new plan".
    plan->crc = ChPlanCrc(plan.get());
    ChPlanSetName(plan.get(), "renamed");
    EXPECT_EQ(ChPlanModified(plan.get()), 1);
    ChPlanSetName(plan.get(), "new plan");
    EXPECT_EQ(ChPlanModified(plan.get()), 0);
}

TEST(ChannelPlanObject, CopyReadsAsModifiedAndAssignBringsItBack)
{
    Plan source = planOf({analog(200000000, CH_STD_B), record(CH_TYPE_FM, 100000000)});
    source->crc = ChPlanCrc(source.get());
    // Differs from the 480 of a new plan, so the check on the copy shows that the flags were
    // carried over and not set to their default.
    source->textFlags = 0x20;

    int code = -1;
    // A requested capacity of 0 does not mean an empty plan here, as it does for ChPlanNew: the
    // copy gets room for 240 records.
    Plan copy(ChPlanCopy(source.get(), 0, &code));
    ASSERT_TRUE(copy);
    EXPECT_EQ(code, CHPLAN_OK);
    EXPECT_EQ(copy->capacity, 240u);
    // The stored crc is not copied. With 0 in its place the copy reads as modified, although
    // ChPlanCrc gives the same sum for both plans.
    EXPECT_EQ(copy->crc, 0u);
    EXPECT_EQ(ChPlanModified(copy.get()), 1);
    EXPECT_EQ(ChPlanCrc(copy.get()), ChPlanCrc(source.get()));
    EXPECT_EQ(copy->textFlags, 0x20u);
    EXPECT_EQ(copy->tvCount, 1u);
    EXPECT_EQ(copy->fmCount, 1u);

    // The source holds two channels, so 2 is the smallest capacity that works and 1 is refused.
    Plan small(ChPlanCopy(source.get(), 2, &code));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->capacity, 2u);
    EXPECT_EQ(ChPlanCopy(source.get(), 1, &code), nullptr);
    EXPECT_EQ(code, CHPLAN_ERR_ARGUMENT);
    // A null source is no error: it yields a fresh plan, which reads as unmodified, unlike the
    // copy of a real one.
    Plan fresh(ChPlanCopy(nullptr, 10, &code));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(ChPlanModified(fresh.get()), 0);

    // The working copy is edited, then assigned back; the source then carries the saved crc.
    ChPlanDelete(copy.get(), 0);
    ChPlanSetName(copy.get(), "edited");
    ASSERT_EQ(ChPlanAssign(source.get(), copy.get()), CHPLAN_OK);
    // Index 0 was the fm channel, because the plan is kept in frequency order and 100 MHz comes
    // before 200 MHz. Only the TV channel is left.
    EXPECT_EQ(source->count, 1u);
    EXPECT_EQ(source->fmCount, 0u);
    EXPECT_EQ(source->records[1].freq, 0u); // nothing left behind the count
    EXPECT_EQ(ChPlanModified(source.get()), 1);

    // A destination with less room than the source's capacity is refused.
    EXPECT_EQ(ChPlanAssign(small.get(), copy.get()), CHPLAN_ERR_ARGUMENT);
    // The refusal goes by capacity and not by content, since the single channel left in the copy
    // would fit into two records. A null destination gets the same error.
    EXPECT_EQ(ChPlanAssign(nullptr, copy.get()), CHPLAN_ERR_ARGUMENT);
}

TEST(ChannelPlanObject, NamesAreCutToTheirFieldsAndClearedBehind)
{
    Plan plan = planOf({record(CH_TYPE_FM, 100000000, "a long channel name")});
    char buffer[64];
    // Cutting a name is not an error. Sixteen characters are kept, which ends the text after
    // "long".
    EXPECT_EQ(ChPlanSetName(plan.get(), "a plan name longer than sixteen"), CHPLAN_OK);
    ChPlanGetName(plan.get(), buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "a plan name long");
    // The size includes the terminator, so a buffer of 5 takes four characters.
    ChPlanGetName(plan.get(), buffer, 5);
    EXPECT_STREQ(buffer, "a pl");
    // The buffer still holds "a pl" here, so the empty result shows that a null plan clears it and
    // does not leave the old text.
    ChPlanGetName(nullptr, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(ChPlanSetName(plan.get(), nullptr), CHPLAN_ERR_ARGUMENT);

    // Channel names are shorter than plan names: of these 13 characters the first 10 are kept.
    EXPECT_EQ(ChPlanSetChName(plan.get(), 0, "0123456789ABC"), CHPLAN_OK);
    ChPlanGetChName(plan.get(), 0, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "0123456789");
    ChPlanSetChName(plan.get(), 0, "x");
    // The comparison goes over the bytes of the record, so it succeeds only if the digits left
    // behind "x" by the longer name were cleared as well.
    const tChannel expected = record(CH_TYPE_FM, 100000000, "x");
    EXPECT_EQ(ChPlanChannelEquals(&expected, plan.get(), 0), 1);
    ChPlanGetChName(plan.get(), 1, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(ChPlanSetChName(plan.get(), 1, "y"), CHPLAN_ERR_ARGUMENT);
    EXPECT_EQ(ChPlanSetChName(plan.get(), 0, nullptr), CHPLAN_ERR_ARGUMENT);
}

TEST(ChannelPlanObject, DeleteKeepsTheOrderAndTheCounts)
{
    Plan plan =
        planOf({record(CH_TYPE_FM, 100000000), analog(200000000, CH_STD_B), record(CH_TYPE_FM, 300000000)});
    // Index 3 equals the count and is the first one refused; the checks below show that the plan
    // kept its three channels.
    EXPECT_EQ(ChPlanDelete(plan.get(), 3), CHPLAN_ERR_ARGUMENT);
    EXPECT_EQ(ChPlanDelete(plan.get(), 0), CHPLAN_OK);
    EXPECT_EQ(ChPlanCount(plan.get()), 2);
    EXPECT_EQ(ChPlanFmCount(plan.get()), 1);
    // The records behind the deleted one move down by one, so an index held from before a delete
    // then means another channel.
    EXPECT_EQ(ChPlanGetFreq(plan.get(), 0), 200000000u);
    EXPECT_EQ(ChPlanGetFreq(plan.get(), 1), 300000000u);
    EXPECT_EQ(ChPlanDelete(plan.get(), 0), CHPLAN_OK);
    EXPECT_EQ(ChPlanTvCount(plan.get()), 0);
    EXPECT_EQ(ChPlanDelete(nullptr, 0), CHPLAN_ERR_ARGUMENT);
}

// One setter call on channel 0 of a one-channel plan and the field it leaves.
struct CodedCase
{
    const char *what;
    tChannel channel;
    // Takes either a plain code or one of the step codes as its value.
    int (*setter)(tChPlan *, uint32_t, int32_t);
    int32_t value;
    // 0 when the call is accepted, even if a step found nothing to move to; 1 when it is refused.
    int result;
    int32_t (*getter)(const tChPlan *, uint32_t);
    // After a refusal this is the old value, or -1 where the channel's type does not have the
    // field.
    int32_t field;
};

TEST(ChannelPlanFields, CodedSettersStepOverRefusedValuesAndRefuseWhatIsNotAllowed)
{
    // A step passes over codes the channel may not take: J.83-B goes from qam64 past the refused
    // qam128 to qam256. If no permitted code lies in that direction, the step still answers 0 and
    // the field stays. An explicit code that is not permitted answers 1. What is permitted depends
    // on the type, the standard and the frequency: at 1195.25 MHz a channel starts 1.25 MHz lower
    // at 1194 MHz, and only the 6 MHz of M and N still end at 1200 MHz.
    const CodedCase cases[] = {
        {"snr: outband is the last", withSnr(analog(100000000, CH_STD_B), CH_SNR_OUTBAND), ChPlanSetSnr,
         CH_STEP_UP, 0, ChPlanGetSnr, CH_SNR_OUTBAND},
        {"snr: single skips inband", single(100000000), ChPlanSetSnr, CH_STEP_UP, 0, ChPlanGetSnr,
         CH_SNR_OUTBAND},
        {"snr: single down skips inband", withSnr(single(100000000), CH_SNR_OUTBAND), ChPlanSetSnr,
         CH_STEP_DOWN, 0, ChPlanGetSnr, CH_SNR_OFF},
        {"snr: J.83 takes only off", j83(CH_TYPE_J83A, 100000000, CH_QAM64, 6900), ChPlanSetSnr,
         CH_SNR_INBAND, 1, ChPlanGetSnr, CH_SNR_OFF},
        {"snr: J.83 step finds nothing", j83(CH_TYPE_J83A, 100000000, CH_QAM64, 6900), ChPlanSetSnr,
         CH_STEP_UP, 0, ChPlanGetSnr, CH_SNR_OFF},
        {"snr: out of range", analog(100000000, CH_STD_B), ChPlanSetSnr, 3, 1, ChPlanGetSnr, CH_SNR_OFF},
        {"system: B stops at secam", analog(100000000, CH_STD_B, CH_COLOR_SECAM), ChPlanSetSystem, CH_STEP_UP,
         0, ChPlanGetSystem, CH_COLOR_SECAM},
        {"system: B steps to secam", analog(100000000, CH_STD_B, CH_COLOR_PAL), ChPlanSetSystem, CH_STEP_UP,
         0, ChPlanGetSystem, CH_COLOR_SECAM},
        {"system: ntsc refused with B", analog(100000000, CH_STD_B), ChPlanSetSystem, CH_COLOR_NTSC, 1,
         ChPlanGetSystem, CH_COLOR_AUTO},
        {"system: M skips secam", analog(100000000, CH_STD_M, CH_COLOR_PAL), ChPlanSetSystem, CH_STEP_UP, 0,
         ChPlanGetSystem, CH_COLOR_NTSC},
        {"system: not analog", single(100000000), ChPlanSetSystem, CH_COLOR_PAL, 1, ChPlanGetSystem, -1},
        {"standard: step up to G", analog(100000000, CH_STD_B), ChPlanSetStandard, CH_STEP_UP, 0,
         ChPlanGetStandard, CH_STD_G},
        {"standard: at the top only M and N fit", analog(1195250000, CH_STD_N), ChPlanSetStandard,
         CH_STEP_DOWN, 0, ChPlanGetStandard, CH_STD_M},
        {"standard: D does not fit at the top", analog(1195250000, CH_STD_M), ChPlanSetStandard, CH_STD_D, 1,
         ChPlanGetStandard, CH_STD_M},
        {"audio: nicam refused with N", analog(100000000, CH_STD_N), ChPlanSetAudio, CH_AUDIO_NICAM, 1,
         ChPlanGetAudio, CH_AUDIO_MONO},
        {"audio: N steps over nicam", analog(100000000, CH_STD_N), ChPlanSetAudio, CH_STEP_UP, 0,
         ChPlanGetAudio, CH_AUDIO_DUAL},
        {"qam: J.83-B steps over qam128", j83(CH_TYPE_J83B, 100000000, CH_QAM64, 5000), ChPlanSetQam,
         CH_STEP_UP, 0, ChPlanGetQam, CH_QAM256},
        {"qam: J.83-B refuses qam128", j83(CH_TYPE_J83B, 100000000, CH_QAM64, 5000), ChPlanSetQam, CH_QAM128,
         1, ChPlanGetQam, CH_QAM64},
        {"qam: bottom step finds nothing", j83(CH_TYPE_J83C, 100000000, CH_QAM64, 5000), ChPlanSetQam,
         CH_STEP_DOWN, 0, ChPlanGetQam, CH_QAM64},
    };
    for (const CodedCase &c : cases) {
        // A new plan for each case keeps one case's change out of the next.
        Plan plan = planOf({c.channel});
        EXPECT_EQ(c.setter(plan.get(), 0, c.value), c.result) << c.what;
        EXPECT_EQ(c.getter(plan.get(), 0), c.field) << c.what;
        // The plan has one channel, so index 1 is the first invalid one. It is refused even for
        // step codes that answered 0 on channel 0.
        EXPECT_EQ(c.setter(plan.get(), 1, c.value), CHPLAN_ERR_ARGUMENT) << c.what;
        EXPECT_EQ(c.setter(nullptr, 0, c.value), CHPLAN_ERR_ARGUMENT) << c.what;
    }
}

TEST(ChannelPlanFields, CodedSetterRefusesWhenTheCurrentValueIsNotAllowed)
{
    // A record inserted as it is, with a colour system its standard does not take.
    Plan plan = planOf({analog(100000000, CH_STD_B, CH_COLOR_NTSC)});
    // Pal is permitted with standard B, so this refusal comes from the stored ntsc: the current
    // value is checked before the new one.
    EXPECT_EQ(ChPlanSetSystem(plan.get(), 0, CH_COLOR_PAL), CHPLAN_ERR_ARGUMENT);
    EXPECT_EQ(ChPlanSetSystem(plan.get(), 0, CH_STEP_DOWN), CHPLAN_ERR_ARGUMENT);
    // Its standard is fine and a change of standard repairs the colour system.
    EXPECT_EQ(ChPlanSetStandard(plan.get(), 0, CH_STD_G), CHPLAN_OK);
    // Ntsc is not kept for G; a value the new standard does not take falls back to auto.
    EXPECT_EQ(ChPlanGetSystem(plan.get(), 0), CH_COLOR_AUTO);
}

TEST(ChannelPlanFields, StandardChangeRederivesSystemAudioAndOffset)
{
    // Only what the new standard rules out is replaced. B does not take ntsc, so the system
    // becomes auto, while dual sound and the 6 MHz offset remain valid and stay.
    Plan plan = planOf({analog(100000000, CH_STD_M, CH_COLOR_NTSC, CH_AUDIO_DUAL, 6000000)});
    EXPECT_EQ(ChPlanSetStandard(plan.get(), 0, CH_STD_B), CHPLAN_OK);
    EXPECT_EQ(ChPlanGetSystem(plan.get(), 0), CH_COLOR_AUTO);
    EXPECT_EQ(ChPlanGetAudio(plan.get(), 0), CH_AUDIO_DUAL);
    EXPECT_EQ(ChPlanGetAudio2Offset(plan.get(), 0), 6000000); // still within B's 7 MHz

    // Here nothing survives: M takes neither secam nor nicam, and the mono sound that replaces
    // nicam has no second carrier, so the 7.5 MHz offset goes too.
    Plan wide = planOf({analog(100000000, CH_STD_G, CH_COLOR_SECAM, CH_AUDIO_NICAM, 7500000)});
    EXPECT_EQ(ChPlanSetStandard(wide.get(), 0, CH_STD_M), CHPLAN_OK);
    EXPECT_EQ(ChPlanGetSystem(wide.get(), 0), CH_COLOR_AUTO);
    EXPECT_EQ(ChPlanGetAudio(wide.get(), 0), CH_AUDIO_MONO);
    EXPECT_EQ(ChPlanGetAudio2Offset(wide.get(), 0), int32_t(CH_NO_OFFSET));
    // The record itself holds -1 for a missing offset; the getter translates that into
    // CH_NO_OFFSET.
    EXPECT_EQ(ChFields::audio2Offset(wide->records[0]), -1);
}

TEST(ChannelPlanFields, AudioChangeResetsTheSecondOffset)
{
    Plan plan = planOf({analog(100000000, CH_STD_B)});
    EXPECT_EQ(ChPlanSetAudio2Offset(plan.get(), 0, 5000000), CHPLAN_ERR_ARGUMENT); // mono has no offset
    EXPECT_EQ(ChPlanSetAudio(plan.get(), 0, CH_AUDIO_DUAL), CHPLAN_OK);
    EXPECT_EQ(ChPlanGetAudio2Offset(plan.get(), 0), 0);
    EXPECT_EQ(ChPlanSetAudio2Offset(plan.get(), 0, 5742000), CHPLAN_OK);
    EXPECT_EQ(ChPlanSetAudio(plan.get(), 0, CH_AUDIO_NICAM), CHPLAN_OK);
    // The 5742000 was still within the channel, yet it is dropped. A change of audio resets the
    // offset, whereas a change of standard keeps one that fits.
    EXPECT_EQ(ChPlanGetAudio2Offset(plan.get(), 0), 0);
    EXPECT_EQ(ChPlanSetAudio(plan.get(), 0, CH_AUDIO_MONO), CHPLAN_OK);
    EXPECT_EQ(ChPlanGetAudio2Offset(plan.get(), 0), int32_t(CH_NO_OFFSET));
    EXPECT_EQ(ChFields::audio2Offset(plan->records[0]), -1);
}

// A numeric setter call and the value it leaves, read back through the getter.
struct NumericCase
{
    const char *what;
    tChannel channel;
    int (*setter)(tChPlan *, uint32_t, int32_t);
    // A value in Hz, or a symbol rate, or a step code; the two offset setters have step codes of
    // their own.
    int32_t value;
    int result;
    int32_t (*getter)(const tChPlan *, uint32_t);
    // The getter's view after the call, which can be a derived value and not a stored one, as with
    // the J.83 bandwidth.
    int32_t field;
};

TEST(ChannelPlanFields, NumericSettersClampStepsAndRefuseInvalidValues)
{
    // Sits 1 kHz below the 7 MHz limit of standard B, so a step up must end on 7000000 and an
    // explicit 7001000 is refused.
    const tChannel dual = analog(100000000, CH_STD_B, CH_COLOR_AUTO, CH_AUDIO_DUAL, 6999000);
    // Steps stop at the limit and answer 0, while explicit values beyond it or off the raster
    // answer 1. Noise bandwidths go in 250 kHz steps, so 4100000 is refused. The room ends at 5
    // MHz: a DVB-T channel at 8.5 MHz reaches exactly 5 MHz with a width of 7 MHz but would reach
    // 4.5 MHz with 8 MHz. In the last case the stored rate of 7300 is itself out of range, so the
    // getter answers -1 and even 7000 is refused.
    const NumericCase cases[] = {
        {"offset up", dual, ChPlanSetAudio2Offset, CH_OFFSET_STEP_UP, 0, ChPlanGetAudio2Offset, 7000000},
        {"offset up clamps", analog(100000000, CH_STD_B, CH_COLOR_AUTO, CH_AUDIO_DUAL, 7000000),
         ChPlanSetAudio2Offset, CH_OFFSET_STEP_UP, 0, ChPlanGetAudio2Offset, 7000000},
        {"offset down clamps", analog(100000000, CH_STD_B, CH_COLOR_AUTO, CH_AUDIO_DUAL, 0),
         ChPlanSetAudio2Offset, CH_OFFSET_STEP_DOWN, 0, ChPlanGetAudio2Offset, 0},
        {"offset not whole kHz", dual, ChPlanSetAudio2Offset, 1500, 1, ChPlanGetAudio2Offset, 6999000},
        {"offset beyond the channel", dual, ChPlanSetAudio2Offset, 7001000, 1, ChPlanGetAudio2Offset,
         6999000},
        {"noise bw up clamps", single(100000000, 8000), ChPlanSetNoiseBw, CH_STEP_UP, 0, ChPlanGetNoiseBw,
         8000000},
        {"noise bw down", single(100000000, 8000), ChPlanSetNoiseBw, CH_STEP_DOWN, 0, ChPlanGetNoiseBw,
         7750000},
        {"noise bw down clamps", single(100000000, 250), ChPlanSetNoiseBw, CH_STEP_DOWN, 0, ChPlanGetNoiseBw,
         250000},
        {"noise bw explicit", single(100000000, 250), ChPlanSetNoiseBw, 4000000, 0, ChPlanGetNoiseBw,
         4000000},
        {"noise bw off raster", single(100000000, 250), ChPlanSetNoiseBw, 4100000, 1, ChPlanGetNoiseBw,
         250000},
        {"noise offset down at 5 MHz", single(5000000), ChPlanSetNoiseOffset, CH_OFFSET_STEP_DOWN, 0,
         ChPlanGetNoiseOffset, 0},
        {"noise offset up at 5 MHz", single(5000000), ChPlanSetNoiseOffset, CH_OFFSET_STEP_UP, 0,
         ChPlanGetNoiseOffset, 125000},
        {"noise offset up at 1.2 GHz", single(1200000000), ChPlanSetNoiseOffset, CH_OFFSET_STEP_UP, 0,
         ChPlanGetNoiseOffset, 0},
        {"noise offset below the band", single(5000000), ChPlanSetNoiseOffset, -125000, 1,
         ChPlanGetNoiseOffset, 0},
        {"noise offset explicit", single(100000000), ChPlanSetNoiseOffset, -8000000, 0, ChPlanGetNoiseOffset,
         -8000000},
        {"noise offset off raster", single(100000000), ChPlanSetNoiseOffset, 100000, 1, ChPlanGetNoiseOffset,
         0},
        {"digital bw up", wideband(CH_TYPE_DIGITAL, 100000000, 250000), ChPlanSetBandwidth, CH_STEP_UP, 0,
         ChPlanGetBandwidth, 500000},
        {"digital bw up clamps at the room", wideband(CH_TYPE_DIGITAL, 5250000, 500000), ChPlanSetBandwidth,
         CH_STEP_UP, 0, ChPlanGetBandwidth, 500000},
        {"digital bw down clamps", wideband(CH_TYPE_DIGITAL, 100000000, 250000), ChPlanSetBandwidth,
         CH_STEP_DOWN, 0, ChPlanGetBandwidth, 250000},
        {"dvbt up", wideband(CH_TYPE_DVBT, 100000000, 6000000), ChPlanSetBandwidth, CH_STEP_UP, 0,
         ChPlanGetBandwidth, 7000000},
        {"dvbt up stops at the room", wideband(CH_TYPE_DVBT, 8500000, 7000000), ChPlanSetBandwidth,
         CH_STEP_UP, 0, ChPlanGetBandwidth, 7000000},
        {"dvbt up stops at 8 MHz", wideband(CH_TYPE_DVBT2, 100000000, 8000000), ChPlanSetBandwidth,
         CH_STEP_UP, 0, ChPlanGetBandwidth, 8000000},
        {"dvbt down stops at 6 MHz", wideband(CH_TYPE_DVBT, 100000000, 6000000), ChPlanSetBandwidth,
         CH_STEP_DOWN, 0, ChPlanGetBandwidth, 6000000},
        {"dvbt 8 MHz does not fit", wideband(CH_TYPE_DVBT, 8500000, 6000000), ChPlanSetBandwidth, 8000000, 1,
         ChPlanGetBandwidth, 6000000},
        {"J.83 has no stored bandwidth", j83(CH_TYPE_J83A, 100000000, CH_QAM64, 6900), ChPlanSetBandwidth,
         8000000, 1, ChPlanGetBandwidth, 8000000},
        {"rate up stops at the largest", j83(CH_TYPE_J83A, 8250000, CH_QAM64, 5652), ChPlanSetSymbolRate,
         CH_STEP_UP, 0, ChPlanGetSymbolRate, 5652},
        {"rate down stops at the smallest", j83(CH_TYPE_J83B, 100000000, CH_QAM256, 5000),
         ChPlanSetSymbolRate, CH_STEP_DOWN, 0, ChPlanGetSymbolRate, 5000},
        {"rate explicit", j83(CH_TYPE_J83A, 100000000, CH_QAM256, 5438), ChPlanSetSymbolRate, 6900, 0,
         ChPlanGetSymbolRate, 6900},
        {"rate above the largest", j83(CH_TYPE_J83A, 100000000, CH_QAM256, 5438), ChPlanSetSymbolRate, 7201,
         1, ChPlanGetSymbolRate, 5438},
        {"rate of a channel out of range", j83(CH_TYPE_J83A, 100000000, CH_QAM256, 7300), ChPlanSetSymbolRate,
         7000, 1, ChPlanGetSymbolRate, -1},
    };
    for (const NumericCase &c : cases) {
        Plan plan = planOf({c.channel});
        // For J.83 the bandwidth setter refuses even 8000000, the very value its getter reports,
        // because that width follows from the symbol rate.
        EXPECT_EQ(c.setter(plan.get(), 0, c.value), c.result) << c.what;
        EXPECT_EQ(c.getter(plan.get(), 0), c.field) << c.what;
        EXPECT_EQ(c.setter(plan.get(), 1, c.value), CHPLAN_ERR_ARGUMENT) << c.what;
    }
}

} // namespace
