#include "pages/chlog.h"

#include "test_chlog_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace ChLogTest;

namespace {

// A plan of an analog channel, a DVB-C channel, a DVB-T channel and a DVB-T2 channel (0-3).
ChPlan mixedPlan()
{
    ChPlan plan = emptyPlan();
    addAnalog(plan.get(), 21, "A21");
    add(plan.get(), CH_TYPE_J83A, oirtCentre(22), "C22");
    add(plan.get(), CH_TYPE_DVBT, oirtCentre(23), "T23");
    add(plan.get(), CH_TYPE_DVBT2, oirtCentre(24), "T24");
    return plan;
}

Page mixedPage(bool withLimits = true)
{
    ChPlan plan = mixedPlan();
    LmPlan limits(LmPlanNewDefault(nullptr));
    int code = -1;
    Page page(ChLogCreate(plan.get(), withLimits ? limits.get() : nullptr, &code));
    EXPECT_EQ(code, CHLOG_OK);
    return page;
}

} // namespace

TEST(ChLogPage, NewPageHoldsDefaultsAndOneEmptyRowPerChannel)
{
    Page page = mixedPage();
    ASSERT_TRUE(page);
    char text[CHLOG_TEXT_SIZE];
    EXPECT_EQ(ChLogGetName(page.get(), text, sizeof text), CHLOG_OK);
    EXPECT_STREQ(text, "new page");
    ChLogGetDevice(page.get(), text, sizeof text);
    EXPECT_STREQ(text, "QX-410");
    EXPECT_EQ(ChLogGetSpeed(page.get()), CHLOG_SPEED_NORMAL);
    EXPECT_EQ(ChLogGetState(page.get()), CHLOG_STATE_NOT_MEASURED);
    uint32_t time = 1;
    EXPECT_EQ(ChLogGetTime(page.get(), &time), CHLOG_ERR_NO_TIME);
    EXPECT_EQ(ChLogRowCount(page.get()), 4u);
    EXPECT_EQ(ChLogIsModified(page.get()), 0);
    for (uint32_t ch = 0; ch < 4; ++ch) {
        int code = -1;
        EXPECT_EQ(ChLogGetLevel(page.get(), ch, CHLOG_STREAM_NONE, &code), CHLOG_NO_VALUE);
        EXPECT_EQ(code, CHLOG_OK);
        EXPECT_EQ(ChLogGetSnr(page.get(), ch, CHLOG_STREAM_NONE, nullptr), CHLOG_NO_VALUE);
        EXPECT_EQ(ChLogGetBer1(page.get(), ch, CHLOG_STREAM_NONE, nullptr), CHLOG_NO_VALUE);
    }
    // The digital records carry the error-ratio no-value pattern, the analog one the decibel one.
    EXPECT_EQ(page->entries[0].record.valueB, CHLOG_DB_NONE);
    EXPECT_EQ(page->entries[1].record.valueB, CHLOG_RATIO_NONE);
    EXPECT_EQ(page->entries[2].record.modulation, CHLOG_MODULATION_UNKNOWN);

    ASSERT_EQ(ChLogSetLevel(page.get(), 0, CHLOG_STREAM_NONE, 65.5f), CHLOG_OK);
    EXPECT_EQ(ChLogIsModified(page.get()), 1);
    EXPECT_EQ(ChLogClearResults(page.get()), CHLOG_OK);
    EXPECT_EQ(ChLogIsModified(page.get()), 0);
}

TEST(ChLogPage, HeaderSettersKeepTheirRangesAndTheOptionAndStateRules)
{
    Page page = mixedPage();
    EXPECT_EQ(ChLogSetSource(page.get(), 2), CHLOG_ERR_ARGUMENT);
    EXPECT_EQ(ChLogSetPower(page.get(), 5), CHLOG_ERR_ARGUMENT);
    EXPECT_EQ(ChLogSetRefLevel(page.get(), 9), CHLOG_ERR_ARGUMENT);
    EXPECT_EQ(ChLogSetSpeed(page.get(), 3), CHLOG_ERR_ARGUMENT);
    EXPECT_EQ(ChLogSetAttenuation(page.get(), NAN), CHLOG_ERR_ARGUMENT);
    EXPECT_EQ(ChLogSetAttenuation(page.get(), -1.0f), CHLOG_ERR_ARGUMENT);
    EXPECT_EQ(ChLogSetSource(page.get(), 1), CHLOG_OK);
    EXPECT_EQ(ChLogSetPower(page.get(), 4), CHLOG_OK);
    EXPECT_EQ(ChLogSetRefLevel(page.get(), 8), CHLOG_OK);
    EXPECT_EQ(ChLogSetAttenuation(page.get(), 12.34f), CHLOG_OK);
    EXPECT_EQ(ChLogGetSource(page.get()), 1);
    EXPECT_EQ(ChLogGetPower(page.get()), 4);
    EXPECT_EQ(ChLogGetRefLevel(page.get()), 8);
    EXPECT_FLOAT_EQ(ChLogGetAttenuation(page.get()), 12.3f);
    // A value that is a whole number of tenths stays so despite float rounding.
    EXPECT_EQ(ChLogSetAttenuation(page.get(), 0.7f), CHLOG_OK);
    EXPECT_EQ(page->attenuation, 7u);

    EXPECT_EQ(ChLogSetName(page.get(), "a name much longer than thirty-two characters"), CHLOG_OK);
    char name[64];
    ChLogGetName(page.get(), name, sizeof name);
    EXPECT_EQ(std::strlen(name), 32u);

    EXPECT_EQ(ChLogSetOption(page.get(), 2), CHLOG_OK);
    EXPECT_EQ(ChLogSetOption(page.get(), 3), CHLOG_OK);
    EXPECT_EQ(ChLogGetOption(page.get()), 2);
    EXPECT_EQ(ChLogSetState(page.get(), CHLOG_STATE_FAILED), CHLOG_OK);
    EXPECT_EQ(ChLogSetState(page.get(), 0), CHLOG_OK);
    EXPECT_EQ(ChLogGetState(page.get()), CHLOG_STATE_FAILED);

    Page bare(ChLogCreate(nullptr, nullptr, nullptr));
    EXPECT_EQ(ChLogSetState(bare.get(), CHLOG_STATE_PASSED), CHLOG_ERR_PLANS);
    EXPECT_EQ(ChLogGetSpeed(nullptr), CHLOG_SPEED_UNKNOWN);
    EXPECT_EQ(ChLogGetOption(nullptr), 3);
    EXPECT_FLOAT_EQ(ChLogGetAttenuation(nullptr), 1.0f);
}

TEST(ChLogPage, ValueSettersAnswerTheirCodes)
{
    Page page = mixedPage();
    tChLogPage *p = page.get();
    const uint32_t none = CHLOG_STREAM_NONE;
    struct Case
    {
        int (*set)(tChLogPage *, uint32_t, uint32_t, float);
        uint32_t ch;
        float value;
        int code;
    } cases[] = {
        {ChLogSetLevel, 4, 60.0f, CHLOG_ERR_VALUE_CHANNEL}, // beyond the plan
        {ChLogSetVa1, 2, 40.0f, CHLOG_ERR_TYPE},            // DVB-T has no carrier ratios
        {ChLogSetMer, 0, 30.0f, CHLOG_ERR_TYPE},            // analog has no MER
        {ChLogSetSnr, 0, CHLOG_NO_VALUE, CHLOG_ERR_NO_VALUE},
        {ChLogSetSnr, 0, 7000.0f, CHLOG_ERR_ENCODE},
        {ChLogSetSnr, 0, -0.5f, CHLOG_ERR_ENCODE},   // an unsigned field
        {ChLogSetSnr, 0, 6143.9f, CHLOG_ERR_ENCODE}, // would read back as no lock
        {ChLogSetSnr, 0, NAN, CHLOG_ERR_ENCODE},
        {ChLogSetSnr, 0, 6553.4f, CHLOG_OK},
        {ChLogSetLevel, 0, -0.1f, CHLOG_ERR_ENCODE},   // would read back as no value
        {ChLogSetLevel, 0, -409.7f, CHLOG_ERR_ENCODE}, // would read back as no lock
        {ChLogSetLevel, 0, 1638.4f, CHLOG_ERR_ENCODE}, // past the 15-bit field, not wrapped
        {ChLogSetLevel, 0, 3300.0f, CHLOG_ERR_ENCODE},
        {ChLogSetLevel, 0, 1638.3f, CHLOG_OK},
        {ChLogSetLevel, 0, -1638.4f, CHLOG_OK},
        {ChLogSetBer1, 1, -1e-5f, CHLOG_ERR_ENCODE},
        {ChLogSetBer1, 1, 1.02e-30f, CHLOG_ERR_ENCODE}, // would read back as no lock
        {ChLogSetBer1, 1, INFINITY, CHLOG_ERR_ENCODE},
        {ChLogSetBer1, 0, 1e-5f, CHLOG_ERR_TYPE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.set(p, c.ch, none, c.value), c.code) << c.ch << " " << c.value;
    EXPECT_EQ(ChLogSetModulation(p, 1, none, CHLOG_QAM64), CHLOG_ERR_TYPE);
    EXPECT_EQ(ChLogSetModulation(p, 2, none, CHLOG_MODULATION_UNKNOWN), CHLOG_ERR_NO_VALUE);
    EXPECT_EQ(ChLogSetModulation(p, 2, none, 300), CHLOG_ERR_ENCODE);
    EXPECT_EQ(ChLogSetError(p, 0, none, 3), CHLOG_ERR_PLANS);
    EXPECT_EQ(ChLogSetLevel(nullptr, 0, none, 1.0f), CHLOG_ERR_ARGUMENT);

    Page noLimits = mixedPage(false);
    EXPECT_EQ(ChLogSetError(noLimits.get(), 0, none, 1), CHLOG_ERR_PLANS);
    Page noPlan(ChLogCreate(nullptr, nullptr, nullptr));
    EXPECT_EQ(ChLogSetSnr(noPlan.get(), 0, none, 1.0f), CHLOG_ERR_VALUE_CHANNEL);
    int code = -1;
    EXPECT_EQ(ChLogGetSnr(noPlan.get(), 0, none, &code), CHLOG_NO_VALUE);
    EXPECT_EQ(code, CHLOG_ERR_CHPLAN);
}

TEST(ChLogPage, ValuesReadBackThroughTheirEncodings)
{
    Page page = mixedPage();
    tChLogPage *p = page.get();
    const uint32_t none = CHLOG_STREAM_NONE;
    struct Case
    {
        int (*set)(tChLogPage *, uint32_t, uint32_t, float);
        float (*get)(const tChLogPage *, uint32_t, uint32_t, int *);
        uint32_t ch;
        float value;
        float expected;
    } cases[] = {
        {ChLogSetLevel, ChLogGetLevel, 0, 65.47f, 65.4f},
        {ChLogSetLevel, ChLogGetLevel, 0, -20.3f, -20.3f},
        {ChLogSetLevel, ChLogGetLevel, 0, 0.0f, 0.0f},
        {ChLogSetLevel, ChLogGetLevel, 0, CHLOG_NO_LOCK, CHLOG_NO_LOCK},
        {ChLogSetSnr, ChLogGetSnr, 0, 0.7f, 0.7f},
        {ChLogSetSnr, ChLogGetSnr, 0, CHLOG_NO_LOCK, CHLOG_NO_LOCK},
        {ChLogSetVa1, ChLogGetVa1, 0, 12.39f, 12.3f},
        {ChLogSetVa2, ChLogGetVa2, 0, 20.0f, 20.0f},
        {ChLogSetMer, ChLogGetMer, 2, 33.1f, 33.1f},
        {ChLogSetBer1, ChLogGetBer1, 1, 2.5e-5f, 2.5e-5f},
        {ChLogSetBer1, ChLogGetBer1, 1, 0.0f, 0.0f},
        {ChLogSetBer2, ChLogGetBer2, 2, 1e-5f, 1e-5f},
        {ChLogSetBer3, ChLogGetBer3, 3, CHLOG_NO_LOCK, CHLOG_NO_LOCK},
        {ChLogSetBer3, ChLogGetBer3, 3, 3.0e2f, 3.0e2f},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(c.set(p, c.ch, none, c.value), CHLOG_OK) << c.value;
        EXPECT_FLOAT_EQ(c.get(p, c.ch, none, nullptr), c.expected) << c.value;
    }
    // 2.5E-05 is mantissa 25, exponent 5.
    ASSERT_EQ(ChLogSetBer1(p, 1, none, 2.5e-5f), CHLOG_OK);
    EXPECT_EQ(p->entries[1].record.valueB, uint16_t(25 << 8 | 5));
    ASSERT_EQ(ChLogSetSnr(p, 0, none, CHLOG_NO_LOCK), CHLOG_OK);
    EXPECT_EQ(p->entries[0].record.snr, CHLOG_DB_NO_LOCK);
    // The level leaves the error flag alone.
    ASSERT_EQ(ChLogSetError(p, 0, none, 1), CHLOG_OK);
    ASSERT_EQ(ChLogSetLevel(p, 0, none, 70.0f), CHLOG_OK);
    ASSERT_EQ(ChLogSetState(p, CHLOG_STATE_FAILED), CHLOG_OK);
    EXPECT_EQ(ChLogGetError(p, 0, none, nullptr), 1);
    EXPECT_FLOAT_EQ(ChLogGetLevel(p, 0, none, nullptr), 70.0f);
}

TEST(ChLogPage, ErrorReadsTwoWhileThePageIsNotMeasured)
{
    Page page = mixedPage();
    ASSERT_EQ(ChLogSetError(page.get(), 0, CHLOG_STREAM_NONE, 1), CHLOG_OK);
    EXPECT_EQ(ChLogGetError(page.get(), 0, CHLOG_STREAM_NONE, nullptr), 2);
    ASSERT_EQ(ChLogSetState(page.get(), CHLOG_STATE_FAILED), CHLOG_OK);
    EXPECT_EQ(ChLogGetError(page.get(), 0, CHLOG_STREAM_NONE, nullptr), 1);
    EXPECT_EQ(ChLogGetError(page.get(), 1, CHLOG_STREAM_NONE, nullptr), 0);
}

TEST(ChLogPage, ModulationOfJ83ComesFromThePlan)
{
    Page page = mixedPage();
    ASSERT_EQ(ChPlanSetQam(page->chPlan, 1, CH_QAM256), CHPLAN_OK);
    EXPECT_EQ(ChLogGetModulation(page.get(), 1, CHLOG_STREAM_NONE, nullptr), CHLOG_QAM256);
    EXPECT_EQ(ChLogGetModulation(page.get(), 2, CHLOG_STREAM_NONE, nullptr), -1);
    ASSERT_EQ(ChLogSetModulation(page.get(), 2, CHLOG_STREAM_NONE, CHLOG_QAM32), CHLOG_OK);
    EXPECT_EQ(ChLogGetModulation(page.get(), 2, CHLOG_STREAM_NONE, nullptr), CHLOG_QAM32);
    int code = -1;
    EXPECT_EQ(ChLogGetModulation(page.get(), 9, CHLOG_STREAM_NONE, &code), -1);
    EXPECT_EQ(code, CHLOG_ERR_CHANNEL);
}

TEST(ChLogPage, StreamsStartAListAndMapToRows)
{
    Page page = mixedPage();
    tChLogPage *p = page.get();
    // A value for stream 3 starts the DVB-T2 channel's list: its inline record is no row any more.
    ASSERT_EQ(ChLogSetLevel(p, 3, 3, 50.0f), CHLOG_OK);
    EXPECT_EQ(ChLogRowCount(p), 4u);
    EXPECT_EQ(ChLogStreamCount(p, 3, nullptr), 1u);
    ASSERT_EQ(ChLogSetLevel(p, 3, 0, 51.0f), CHLOG_OK);
    EXPECT_EQ(ChLogRowCount(p), 5u);

    uint32_t ch = 0, id = 0;
    ASSERT_EQ(ChLogRowToChannel(p, 3, &ch, &id), CHLOG_OK);
    EXPECT_EQ(ch, 3u);
    EXPECT_EQ(id, 3u);
    ASSERT_EQ(ChLogRowToChannel(p, 4, &ch, &id), CHLOG_OK);
    EXPECT_EQ(id, 0u);
    ASSERT_EQ(ChLogRowToChannel(p, 0, &ch, &id), CHLOG_OK);
    EXPECT_EQ(id, uint32_t(CHLOG_STREAM_NONE));
    EXPECT_EQ(ChLogRowToChannel(p, 5, &ch, &id), CHLOG_ERR_ROW);

    int code = -1;
    EXPECT_EQ(ChLogChannelToRow(p, 3, 0, &code), 4);
    EXPECT_EQ(ChLogChannelToRow(p, 3, CHLOG_STREAM_ANY, &code), 3);
    EXPECT_EQ(ChLogChannelToRow(p, 1, CHLOG_STREAM_NONE, &code), 1);
    EXPECT_EQ(ChLogChannelToRow(p, 3, CHLOG_STREAM_NONE, &code), -1);
    EXPECT_EQ(code, CHLOG_ERR_STREAM);
    EXPECT_EQ(ChLogChannelToRow(p, 7, 0, &code), -1);
    EXPECT_EQ(code, CHLOG_ERR_CHANNEL);

    EXPECT_FLOAT_EQ(ChLogGetLevel(p, 3, 3, nullptr), 50.0f);
    EXPECT_FLOAT_EQ(ChLogGetLevel(p, 3, 0, nullptr), 51.0f);
    EXPECT_EQ(ChLogGetLevel(p, 3, 7, nullptr), CHLOG_NO_VALUE);
    // The inline record of a channel with streams cannot be set, nor can "any stream".
    EXPECT_EQ(ChLogSetLevel(p, 3, CHLOG_STREAM_NONE, 1.0f), CHLOG_ERR_STREAM);
    EXPECT_EQ(ChLogSetLevel(p, 3, CHLOG_STREAM_ANY, 1.0f), CHLOG_ERR_STREAM);
}

TEST(ChLogPage, StreamListsGrowByTenAndStopAtTheirCountsWidth)
{
    Page page = mixedPage();
    tChLogPage *p = page.get();
    for (uint32_t id = 0; id < 25; ++id)
        ASSERT_EQ(ChLogSetSnr(p, 3, id, float(id)), CHLOG_OK);
    EXPECT_EQ(p->entries[3].streamCapacity, 30u);
    for (uint32_t id = 0; id < 25; ++id)
        EXPECT_FLOAT_EQ(ChLogGetSnr(p, 3, id, nullptr), float(id));

    // A list whose 16-bit capacity cannot take ten more refuses the next stream instead of wrapping.
    tChLogEntry &entry = p->entries[2];
    const uint32_t full = 65530;
    entry.streams = static_cast<tChLogRecord *>(std::calloc(full, sizeof(tChLogRecord)));
    entry.streamIds = static_cast<uint16_t *>(std::calloc(full, sizeof(uint16_t)));
    ASSERT_TRUE(entry.streams && entry.streamIds);
    for (uint32_t i = 0; i < full; ++i)
        entry.streamIds[i] = uint16_t(i);
    entry.streamCount = entry.streamCapacity = uint16_t(full);
    EXPECT_EQ(ChLogSetSnr(p, 2, full, 1.0f), CHLOG_ERR_MEMORY);
    EXPECT_EQ(ChLogSetSnr(p, 2, 17, 1.0f), CHLOG_OK);
}

TEST(ChLogPage, LimitParametersKeepRealValuesApartFromOff)
{
    EXPECT_EQ(ChLogLimitParamCount(), 45);
    LmPlan plan(LmPlanNewDefault(nullptr));
    EXPECT_EQ(ChLogLimitParam(plan.get(), 45), CHLOG_LIMIT_NONE);
    EXPECT_EQ(ChLogLimitParam(nullptr, 0), CHLOG_LIMIT_NONE);
    EXPECT_EQ(ChLogSetLimitParam(plan.get(), 45, 3), CHLOG_LIMIT_NONE);
    EXPECT_EQ(ChLogLimitParam(plan.get(), 0), 3);  // adjacent maximum
    EXPECT_EQ(ChLogLimitParam(plan.get(), 4), 60); // analog level minimum

    // An off limit reads -8; setting -8 switches one off.
    EXPECT_EQ(ChLogSetLimitParam(plan.get(), 4, CHLOG_LIMIT_OFF), CHLOG_LIMIT_OFF);
    EXPECT_EQ(LmGetLevelMin(plan.get(), LM_KIND_ANALOG), LM_OFF);
    EXPECT_EQ(ChLogLimitParam(plan.get(), 4), CHLOG_LIMIT_OFF);

    // A real -1 is stored and read as -1, not refused as a bad argument.
    EXPECT_EQ(ChLogSetLimitParam(plan.get(), 3, -1), -1);
    EXPECT_EQ(LmGetAndgDeltaMin(plan.get()), -1);
    EXPECT_EQ(ChLogLimitParam(plan.get(), 3), -1);
    // A real -8 has no byte of its own: it is never given out as off.
    EXPECT_EQ(LmSetAndgDeltaMin(plan.get(), -8), -8);
    EXPECT_EQ(ChLogLimitParam(plan.get(), 3), CHLOG_LIMIT_NONE);
    // Bytes outside a limit's range are held to it.
    EXPECT_EQ(ChLogSetLimitParam(plan.get(), 4, 5), 20);

    // Every byte of a plan goes into another plan unchanged.
    LmPlan source(LmPlanNewDefault(nullptr));
    LmSetCnMin(source.get(), LM_KIND_DIGITAL, LM_OFF);
    LmSetAndgDeltaMax(source.get(), -12);
    LmPlan target(LmPlanNew(LMPLAN_NEW_ALL_OFF, nullptr));
    for (int i = 0; i < 45; ++i) {
        const int32_t byte = ChLogLimitParam(source.get(), i);
        ASSERT_NE(byte, CHLOG_LIMIT_NONE) << i;
        EXPECT_EQ(ChLogSetLimitParam(target.get(), i, int8_t(byte)), byte) << i;
    }
    for (int i = 0; i < 45; ++i)
        EXPECT_EQ(LmItems[i].get(target.get(), LmItems[i].kind),
                  LmItems[i].get(source.get(), LmItems[i].kind))
            << i;
}

TEST(ChLogPage, SetChPlanRebuildsTheEntries)
{
    Page page = mixedPage();
    ASSERT_EQ(ChLogSetLevel(page.get(), 3, 3, 50.0f), CHLOG_OK);
    ChPlan other = emptyPlan();
    addAnalog(other.get(), 30);
    addAnalog(other.get(), 31);
    EXPECT_EQ(ChLogSetChPlan(page.get(), other.get()), CHLOG_OK);
    EXPECT_EQ(ChLogRowCount(page.get()), 2u);
    EXPECT_EQ(ChLogSetChPlan(page.get(), nullptr), CHLOG_ERR_NO_PLAN);
    EXPECT_EQ(ChLogSetLmPlan(page.get(), nullptr), CHLOG_ERR_NO_PLAN);
    EXPECT_EQ(ChLogSetChPlan(nullptr, other.get()), CHLOG_ERR_ARGUMENT);
    EXPECT_EQ(ChLogFree(nullptr), CHLOG_ERR_ARGUMENT);
}
