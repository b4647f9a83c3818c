/*
 * Tests the judging of measured channel pages against a limit plan at three depths: single values
 * through a limit checker, levels of different channels through a level analysis, and a whole page
 * turned into a list of row records with one status. Pages come from levelPage(), which joins a
 * channel plan, a limit plan and a vector of levels. Channels are addressed by their index in the
 * plan, so the order of the plan fixes the numbers used throughout. Lists are held by an owning
 * pointer, while single records, verdict arrays and analyses are released by explicit calls.
 */
#include "pages/chlogeval.h"

#include "test_chlog_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace ChLogTest;

namespace {

const uint32_t kNone = CHLOG_STREAM_NONE;

// Channels of the check table: analog dual sound, analog NICAM, analog mono, DVB-C, DVB-T, DVB-T2.
enum
{
    // The values double as channel indices in checkPlan(), so their order must match the order of
    // the add calls there. RowVerdictsDecideTheStatus also uses them as row numbers, which works
    // as long as no channel has more than one row.
    DUAL,
    NICAM,
    MONO,
    CABLE,
    TERRESTRIAL,
    T2,
};

// Channels go in by rising frequency, 21 to 26, so the index returned for one stays right when the
// next is added. A channel put in below the others would shift the indices and break the enum
// above.
ChPlan checkPlan()
{
    ChPlan plan = emptyPlan();
    const uint32_t dual = addAnalog(plan.get(), 21);
    EXPECT_EQ(ChPlanSetAudio(plan.get(), dual, CH_AUDIO_DUAL), CHPLAN_OK);
    const uint32_t nicam = addAnalog(plan.get(), 22);
    EXPECT_EQ(ChPlanSetAudio(plan.get(), nicam, CH_AUDIO_NICAM), CHPLAN_OK);
    addAnalog(plan.get(), 23);
    add(plan.get(), CH_TYPE_J83A, oirtCentre(24));
    add(plan.get(), CH_TYPE_DVBT, oirtCentre(25));
    add(plan.get(), CH_TYPE_DVBT2, oirtCentre(26));
    return plan;
}

enum Check
{
    LEVEL,
    CN,
    VA1,
    VA2,
    MER,
    BER1,
    BER2,
    PER
};

// One entry point lets the case table name the check as data. The modulation reaches the MER check
// alone; in the other cases the argument is ignored and the table passes -1. PER is handled by the
// default branch.
uint32_t check(const tChLogLimitChecker *checker, Check which, float value, uint32_t ch, int modulation)
{
    switch (which) {
    case LEVEL:
        return ChLogCheckLevel(checker, value, ch);
    case CN:
        return ChLogCheckCn(checker, value, ch);
    case VA1:
        return ChLogCheckVa1(checker, value, ch);
    case VA2:
        return ChLogCheckVa2(checker, value, ch);
    case MER:
        return ChLogCheckMer(checker, value, ch, modulation);
    case BER1:
        return ChLogCheckBer1(checker, value, ch);
    case BER2:
        return ChLogCheckBer2(checker, value, ch);
    default:
        return ChLogCheckPer(checker, value, ch);
    }
}

// A page over the plan with the default limit plan (changed by adjust), levels per channel (the
// no-value marker leaves one unmeasured).
Page levelPage(const tChPlan *plan, const std::vector<float> &levels, void (*adjust)(tLmPlan *) = nullptr)
{
    // The limits are adjusted before ChLogCreate is called, so the page is built with the changed
    // values.
    LmPlan limits(LmPlanNewDefault(nullptr));
    if (adjust)
        adjust(limits.get());
    Page page(ChLogCreate(plan, limits.get(), nullptr));
    // The position in the vector is the channel index. A shorter vector leaves the remaining
    // channels unmeasured, just as the marker does.
    for (uint32_t ch = 0; ch < levels.size(); ++ch) {
        if (levels[ch] != CHLOG_NO_VALUE) {
            EXPECT_EQ(ChLogSetLevel(page.get(), ch, kNone, levels[ch]), CHLOG_OK);
        }
    }
    return page;
}

// Lets unique_ptr release a list through ChLogEvalFree. With list.reset(ChLogEvaluate(...)) the
// new list is built first and the earlier one is freed after it.
struct EvalFree
{
    void operator()(tChLogEval *list) const { ChLogEvalFree(list); }
};
using Eval = std::unique_ptr<tChLogEval, EvalFree>;

} // namespace

TEST(ChLogEval, MeasurementChecksGiveTheirVerdicts)
{
    ChPlan plan = checkPlan();
    LmPlan limits(LmPlanNewDefault(nullptr));
    // Defaults: analog level 60-80 dBuV, digital 50-80; analog C/N 43; V/A 1 10-20, V/A 2 10-20,
    // NICAM 20-30; DVB-T MER QPSK 13, QAM16 20, QAM64 27; DVB-T BER 1E-6 before, 1E-7 after the
    // inner decoder; J.83 1E-7 after it.
    tChLogLimitChecker checker{limits.get(), plan.get()};
    // No lock counts as a failed measurement, not as a missing one. It gives BELOW for C/N, but
    // ABOVE for MER and the error ratios, so a caller must not read ABOVE as a good MER.
    const float lock = CHLOG_NO_LOCK;
    struct Case
    {
        Check which;
        uint32_t ch;
        float value;
        // -1 means that the modulation is not known. For MER the check then falls back to the
        // first minimum that is set: 12 dB fails and 14 dB passes against the QPSK value of 13.
        int modulation;
        // PASS covers values inside the limits as well as values with nothing to judge them by,
        // such as an unmeasured level or a limit that is off. UNTESTABLE is kept for a missing
        // channel or limit plan.
        uint32_t verdict;
    } cases[] = {
        {LEVEL, MONO, 70.0f, -1, CHLOG_VERDICT_PASS},
        {LEVEL, MONO, 55.0f, -1, CHLOG_VERDICT_BELOW},
        {LEVEL, MONO, 85.0f, -1, CHLOG_VERDICT_ABOVE},
        {LEVEL, MONO, 0.05f, -1, CHLOG_VERDICT_BELOW}, // no lock fails the minimum
        {LEVEL, MONO, CHLOG_NO_VALUE, -1, CHLOG_VERDICT_PASS},
        {LEVEL, TERRESTRIAL, 55.0f, -1, CHLOG_VERDICT_PASS},
        {CN, MONO, 40.0f, -1, CHLOG_VERDICT_BELOW},
        {CN, MONO, 45.0f, -1, CHLOG_VERDICT_PASS},
        {CN, MONO, lock, -1, CHLOG_VERDICT_BELOW},
        {CN, TERRESTRIAL, 1.0f, -1, CHLOG_VERDICT_PASS}, // minimum off
        {VA1, MONO, 15.0f, -1, CHLOG_VERDICT_PASS},
        {VA1, MONO, 5.0f, -1, CHLOG_VERDICT_BELOW},
        {VA1, MONO, 25.0f, -1, CHLOG_VERDICT_ABOVE},
        {VA2, DUAL, 25.0f, -1, CHLOG_VERDICT_ABOVE},
        {VA2, NICAM, 25.0f, -1, CHLOG_VERDICT_PASS},
        {VA2, NICAM, 15.0f, -1, CHLOG_VERDICT_BELOW},
        {VA2, MONO, 99.0f, -1, CHLOG_VERDICT_PASS},
        {MER, TERRESTRIAL, 18.0f, CHLOG_QAM32, CHLOG_VERDICT_BELOW}, // QAM32 against the QAM16 minimum
        {MER, TERRESTRIAL, 21.0f, CHLOG_QAM32, CHLOG_VERDICT_PASS},
        {MER, TERRESTRIAL, 12.0f, -1, CHLOG_VERDICT_BELOW}, // unknown: the first minimum set (QPSK)
        {MER, TERRESTRIAL, 14.0f, -1, CHLOG_VERDICT_PASS},
        {MER, TERRESTRIAL, 26.0f, CHLOG_QAM64, CHLOG_VERDICT_BELOW},
        {MER, TERRESTRIAL, 1.0f, CHLOG_QAM128, CHLOG_VERDICT_PASS}, // DVB-T has no QAM128 minimum
        {MER, TERRESTRIAL, lock, CHLOG_QAM64, CHLOG_VERDICT_ABOVE},
        {MER, CABLE, 36.0f, CHLOG_QAM256, CHLOG_VERDICT_BELOW},
        {BER1, TERRESTRIAL, 2e-6f, -1, CHLOG_VERDICT_ABOVE},
        {BER1, TERRESTRIAL, 5e-7f, -1, CHLOG_VERDICT_PASS},
        {BER1, TERRESTRIAL, lock, -1, CHLOG_VERDICT_ABOVE},
        {BER1, CABLE, 2e-7f, -1, CHLOG_VERDICT_ABOVE}, // J.83: the limit after the inner decoder
        {BER2, TERRESTRIAL, 2e-7f, -1, CHLOG_VERDICT_ABOVE},
        {BER2, TERRESTRIAL, 5e-8f, -1, CHLOG_VERDICT_PASS},
        {PER, TERRESTRIAL, 2e-12f, -1, CHLOG_VERDICT_ABOVE},
        {PER, TERRESTRIAL, 1e-12f, -1, CHLOG_VERDICT_PASS},
        {PER, TERRESTRIAL, lock, -1, CHLOG_VERDICT_ABOVE},
        {PER, CABLE, 3e-12f, -1, CHLOG_VERDICT_ABOVE},
        {PER, MONO, 1.0f, -1, CHLOG_VERDICT_PASS},
        {LEVEL, 17, 70.0f, -1, CHLOG_VERDICT_UNTESTABLE}, // no such channel
    };
    for (const Case &c : cases) {
        EXPECT_EQ(check(&checker, c.which, c.value, c.ch, c.modulation), c.verdict)
            << c.which << " ch " << c.ch << " value " << c.value;
    }

    // Only a maximum: no lock is above it.
    LmSetLevelMin(limits.get(), LM_KIND_ANALOG, LM_OFF);
    // The checker points at the limit plan, so a limit changed after the checker was made takes
    // effect at once. The same 0.05 gave BELOW in the table while the minimum was on. 50 passes
    // now because the minimum is gone and the maximum is 80.
    EXPECT_EQ(ChLogCheckLevel(&checker, 0.05f, MONO), uint32_t(CHLOG_VERDICT_ABOVE));
    EXPECT_EQ(ChLogCheckLevel(&checker, 50.0f, MONO), uint32_t(CHLOG_VERDICT_PASS));
    // A PER is judged while either error-ratio limit is on, and not once both are off.
    LmSetPreBerMax(limits.get(), LM_KIND_DVBT, LM_OFF);
    // The limit before the inner decoder is off but the one after it is still on, which is enough
    // for 2e-12 to be judged and to fail.
    EXPECT_EQ(ChLogCheckPer(&checker, 2e-12f, TERRESTRIAL), uint32_t(CHLOG_VERDICT_ABOVE));
    LmSetPostBerMax(limits.get(), LM_KIND_DVBT, LM_OFF);
    EXPECT_EQ(ChLogCheckPer(&checker, 2e-12f, TERRESTRIAL), uint32_t(CHLOG_VERDICT_PASS));
    // Even a lost lock passes here, since a limit that is off gives nothing to fail against.
    EXPECT_EQ(ChLogCheckBer1(&checker, lock, TERRESTRIAL), uint32_t(CHLOG_VERDICT_PASS));
    // No limit plan: nothing can be tested.
    tChLogLimitChecker none{nullptr, plan.get()};
    EXPECT_EQ(ChLogCheckCn(&none, 1.0f, MONO), uint32_t(CHLOG_VERDICT_UNTESTABLE));
}

// Checks that one pair is reported from both sides. Row 0 sees 70 - 66 = +4 dB and row 1 sees 66 -
// 70 = -4 dB, and both exceed the maximum of 3 because the size of the difference counts, not its
// sign.
TEST(ChLogEval, AdjacentChannelsTooFarApartFailBothRows)
{
    ChPlan plan = emptyPlan();
    addAnalog(plan.get(), 21);
    addAnalog(plan.get(), 22);
    // 4 dB apart with an adjacent maximum of 3 dB.
    Page page = levelPage(plan.get(), {70.0f, 66.0f}, [](tLmPlan *l) { LmSetAdjDeltaMax(l, 3); });
    int status = -1;
    Eval list(ChLogEvaluate(page.get(), &status));
    ASSERT_TRUE(list);
    EXPECT_EQ(status, CHLOG_EVAL_ERRORS);
    ASSERT_EQ(ChLogEvalCount(list.get()), 2u);
    const float seen[2] = {4.0f, -4.0f};
    for (uint32_t row = 0; row < 2; ++row) {
        // A record fetched this way is handed back with ChLogEvalFreeRecord at the end of the
        // pass. Records read in place through list->records belong to the list and are not freed
        // singly.
        tChLogEvalRecord *record = ChLogEvalGetRecord(list.get(), row);
        ASSERT_TRUE(record);
        // The verdicts on the row's own values stay PASS. The row fails through its adjacent pair
        // alone, so ChLogEvalRecordFailed has to look beyond this array.
        for (uint32_t verdict : record->verdicts)
            EXPECT_EQ(verdict, uint32_t(CHLOG_VERDICT_PASS));
        ASSERT_EQ(record->adjacent.count, 1u);
        EXPECT_EQ(record->adjacent.pairs[0].partner, 1 - row);
        EXPECT_FLOAT_EQ(record->adjacent.pairs[0].difference, seen[row]);
        EXPECT_EQ(record->adjacent.pairs[0].verdict, uint32_t(CHLOG_VERDICT_ABOVE));
        EXPECT_EQ(record->all.count, 0u);
        EXPECT_EQ(ChLogEvalRecordFailed(record), 1);
        ChLogEvalFreeRecord(record);
    }
    // Rows run from 0 to 1, so index 2 is the first one outside and gives null.
    EXPECT_EQ(ChLogEvalGetRecord(list.get(), 2), nullptr);

    // 3 dB apart passes.
    Page close = levelPage(plan.get(), {70.0f, 67.0f});
    list.reset(ChLogEvaluate(close.get(), &status));
    ASSERT_TRUE(list);
    EXPECT_EQ(status, CHLOG_EVAL_NO_ERRORS);
    // A pair that passes is still listed, with its verdict, so adjacent.count is not a number of
    // failures.
    EXPECT_EQ(list->records[1].adjacent.pairs[0].verdict, uint32_t(CHLOG_VERDICT_PASS));
}

// A spread needs two levels of the same class, and the analog-to-digital block needs one level of
// each. A block without them is marked as not tested and leaves the status free of errors.
TEST(ChLogEval, SummaryBlocksAreTestedOnlyWithTheirLevels)
{
    ChPlan plan = emptyPlan();
    addAnalog(plan.get(), 21);
    int status = -1;
    Page one = levelPage(plan.get(), {70.0f});
    Eval list(ChLogEvaluate(one.get(), &status));
    ASSERT_TRUE(list);
    EXPECT_EQ(status, CHLOG_EVAL_NO_ERRORS);
    tChLogLevelSummary summary;
    EXPECT_EQ(ChLogEvalGetSummary(list.get(), &summary), 0);
    EXPECT_EQ(int(summary.analogSpread.tested), 0);
    EXPECT_EQ(int(summary.analogDigital.tested), 0);
    EXPECT_EQ(ChLogEvalGetSummary(nullptr, &summary), -1);

    // One analog and one digital channel (not adjacent classes): analog 70, DVB-T 62.
    add(plan.get(), CH_TYPE_DVBT, oirtCentre(22));
    // The plan has grown by a channel since the first page, so a new page is made. Levels go by
    // index: 70 to analog 21 and 62 to DVB-T 22.
    Page pair = levelPage(plan.get(), {70.0f, 62.0f});
    list.reset(ChLogEvaluate(pair.get(), &status));
    ASSERT_TRUE(list);
    EXPECT_EQ(status, CHLOG_EVAL_NO_ERRORS);
    ChLogEvalGetSummary(list.get(), &summary);
    EXPECT_EQ(int(summary.analogSpread.tested), 0);
    EXPECT_EQ(int(summary.digitalSpread.tested), 0);
    EXPECT_EQ(int(summary.analogDigital.tested), 1);
    EXPECT_EQ(uint32_t(summary.analogDigital.failed), 0u);
    // The value is analog minus digital, 70 - 62 = 8 dB, and keeps its sign. The louder digital
    // channel below gives 60 - 65 = -5 dB, with the analog channel as first and the digital one as
    // second.
    EXPECT_FLOAT_EQ(float(summary.analogDigital.value), 8.0f);
    EXPECT_EQ(list->records[0].adjacent.count, 0u) << "an analog and a digital channel are no adjacent pair";

    // Digital louder than analog: below the analog-to-digital minimum of 0 dB.
    Page louder = levelPage(plan.get(), {60.0f, 65.0f});
    list.reset(ChLogEvaluate(louder.get(), &status));
    ASSERT_TRUE(list);
    EXPECT_EQ(status, CHLOG_EVAL_ERRORS);
    ChLogEvalGetSummary(list.get(), &summary);
    EXPECT_EQ(uint32_t(summary.analogDigital.failed), 1u);
    EXPECT_FLOAT_EQ(float(summary.analogDigital.value), -5.0f);
    EXPECT_EQ(uint32_t(summary.analogDigital.first), 0u);
    EXPECT_EQ(uint32_t(summary.analogDigital.second), 1u);
}

TEST(ChLogEval, AnalysisFindsTheSpreadAndTheAnalogDigitalPairs)
{
    ChPlan plan = emptyPlan();
    addAnalog(plan.get(), 21);
    addAnalog(plan.get(), 30);
    addAnalog(plan.get(), 40);
    add(plan.get(), CH_TYPE_DVBT, oirtCentre(50));
    LmPlan limits(LmPlanNewDefault(nullptr));
    LmSetAllDeltaMax(limits.get(), 15);
    tChLogLimitChecker checker{limits.get(), plan.get()};
    // One entry per channel of the plan, in index order. Channel 2 has no level, so the analog
    // count below is 2 although the plan holds three analog channels.
    const float levels[4] = {60.0f, 78.0f, CHLOG_NO_LEVEL, 70.0f};
    tChLogLevelAnalysis *analysis = ChLogLevelAnalyse(&checker, levels);
    ASSERT_TRUE(analysis);
    EXPECT_EQ(analysis->analog.count, 2u);
    EXPECT_EQ(analysis->digital.count, 1u);

    tChLogEvalPair pair{};
    // Returns 1 when a pair was found, 0 when the channel has none and -1 when there is no place
    // for the result. The pair is 60 - 78 = -18 dB, and 18 exceeds the maximum of 15 set above.
    ASSERT_EQ(ChLogBestAllPair(analysis, 0, &pair), 1);
    EXPECT_EQ(pair.partner, 1u);
    EXPECT_FLOAT_EQ(pair.difference, -18.0f);
    EXPECT_EQ(pair.verdict, uint32_t(CHLOG_VERDICT_ABOVE));
    ASSERT_EQ(ChLogBestAllPair(analysis, 1, &pair), 1);
    EXPECT_FLOAT_EQ(pair.difference, 18.0f);
    EXPECT_EQ(ChLogBestAllPair(analysis, 2, &pair), 0) << "a channel without a level takes no part";
    EXPECT_EQ(ChLogBestAllPair(analysis, 0, nullptr), -1);

    // Analog 78 against digital 70: 8 dB, inside 0-10.
    ASSERT_EQ(ChLogBestAndgPair(analysis, 1, &pair), 1);
    EXPECT_EQ(pair.partner, 3u);
    EXPECT_FLOAT_EQ(pair.difference, 8.0f);
    EXPECT_EQ(pair.verdict, uint32_t(CHLOG_VERDICT_PASS));
    // Analog 60 against digital 70: -10 dB, below the minimum.
    ASSERT_EQ(ChLogBestAndgPair(analysis, 0, &pair), 1);
    EXPECT_FLOAT_EQ(pair.difference, -10.0f);
    EXPECT_EQ(pair.verdict, uint32_t(CHLOG_VERDICT_BELOW));
    // Channel 21 has no neighbour in this plan, the next analog one being 30, and the call accepts
    // a null output.
    EXPECT_EQ(ChLogAdjacentPairs(analysis, 0, 0, nullptr), 0u);

    tChLogLevelSummary summary;
    ChLogLevelSummarise(analysis, &summary);
    // The analog spread is the widest gap, 78 - 60 = 18 dB, and fails against 15. A single digital
    // level has no spread, so that block stays untested.
    EXPECT_EQ(int(summary.analogSpread.tested), 1);
    EXPECT_EQ(uint32_t(summary.analogSpread.failed), 1u);
    EXPECT_FLOAT_EQ(float(summary.analogSpread.value), 18.0f);
    EXPECT_EQ(int(summary.digitalSpread.tested), 0);
    ChLogLevelAnalysisFree(analysis);
}

TEST(ChLogEval, RowVerdictsDecideTheStatus)
{
    ChPlan plan = checkPlan();
    // The levels are chosen to pass by themselves: neighbours of one class are equal, and 70
    // against 60 is 10 dB, the top of the allowed 0-10. The errors below therefore come from the
    // MER and the PER.
    Page page = levelPage(plan.get(), {70.0f, 70.0f, CHLOG_NO_VALUE, 60.0f, 60.0f, 60.0f});
    tChLogPage *p = page.get();
    ASSERT_EQ(ChLogSetModulation(p, TERRESTRIAL, kNone, CHLOG_QAM32), CHLOG_OK);
    ASSERT_EQ(ChLogSetMer(p, TERRESTRIAL, kNone, 18.0f), CHLOG_OK);
    ASSERT_EQ(ChLogSetBer3(p, T2, 0, 2e-12f), CHLOG_OK); // a stream row of its own
    int status = -1;
    Eval list(ChLogEvaluate(p, &status));
    ASSERT_TRUE(list);
    EXPECT_EQ(status, CHLOG_EVAL_ERRORS);
    // Still six rows for six channels: the first stream of the DVB-T2 channel adds no further row,
    // so records can be indexed by the channel constants.
    ASSERT_EQ(ChLogEvalCount(list.get()), 6u);
    EXPECT_EQ(list->records[MONO].verdicts[CHLOG_CHECK_LEVEL], uint32_t(CHLOG_VERDICT_PASS)) << "no value";
    EXPECT_EQ(list->records[TERRESTRIAL].verdicts[CHLOG_CHECK_MER], uint32_t(CHLOG_VERDICT_BELOW));
    EXPECT_EQ(list->records[T2].verdicts[CHLOG_CHECK_PER], uint32_t(CHLOG_VERDICT_ABOVE));
    EXPECT_EQ(ChLogEvalRecordFailed(&list->records[CABLE]), 0);

    // The building blocks give the same verdicts row by row.
    tChLogEvalContext *context = ChLogEvalBegin(p);
    ASSERT_TRUE(context);
    // The caller owns the returned verdicts and releases them with std::free. The status speaks
    // for this row alone, which is why CABLE reports no errors after TERRESTRIAL has failed.
    uint32_t *verdicts = ChLogEvalRow(context, TERRESTRIAL, &status);
    ASSERT_TRUE(verdicts);
    EXPECT_EQ(status, CHLOG_EVAL_ERRORS);
    EXPECT_EQ(verdicts[CHLOG_CHECK_MER], uint32_t(CHLOG_VERDICT_BELOW));
    std::free(verdicts);
    verdicts = ChLogEvalRow(context, CABLE, &status);
    EXPECT_EQ(status, CHLOG_EVAL_NO_ERRORS);
    std::free(verdicts);
    EXPECT_EQ(ChLogEvalRow(context, 99, &status), nullptr);
    EXPECT_EQ(status, CHLOG_EVAL_FAILURE);
    // The refused row 99 does no harm to the context: finishing it still gives a list, and the
    // status is again that of the page. The context is not used after this call.
    Eval finished(ChLogEvalFinish(context, &status));
    EXPECT_TRUE(finished);
    EXPECT_EQ(status, CHLOG_EVAL_ERRORS);
}

TEST(ChLogEval, PagesThatCannotBeEvaluatedGiveNoList)
{
    int status = -1;
    // No rows.
    ChPlan empty = emptyPlan();
    // With no channels and no levels the page has no rows. That is a failure with a null list, not
    // an empty list without errors.
    Page noRows = levelPage(empty.get(), {});
    EXPECT_EQ(ChLogEvaluate(noRows.get(), &status), nullptr);
    EXPECT_EQ(status, CHLOG_EVAL_FAILURE);
    // No limit plan.
    ChPlan plan = emptyPlan();
    addAnalog(plan.get(), 21);
    Page noLimits(ChLogCreate(plan.get(), nullptr, nullptr));
    EXPECT_EQ(ChLogEvaluate(noLimits.get(), &status), nullptr);
    EXPECT_EQ(status, CHLOG_EVAL_FAILURE);
    EXPECT_EQ(ChLogEvaluate(nullptr, &status), nullptr);
    EXPECT_EQ(status, CHLOG_EVAL_FAILURE);
    EXPECT_EQ(ChLogEvalFinish(nullptr, &status), nullptr);
    EXPECT_EQ(status, CHLOG_EVAL_FAILURE);
}
