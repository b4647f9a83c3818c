// Judging a channel-log page against the limit plan it carries: every row's measurements against
// the limits of its channel's signal kind (level window, C/N, carrier ratios, MER by modulation,
// error ratios), and the channel levels of the whole plan against the plan-wide limits (spread of
// the analog and of the digital levels, adjacent channels, analog against digital). The result is an
// evaluation list with one record of verdicts per row, the adjacent-channel pairs of each row's
// channel and a summary of the plan-wide checks. The page is not changed; storing the outcome
// (ChLogSetState, ChLogSetError) is the caller's business.
#pragma once

#include "pages/chlog.h"

#include <cstdint>

// Verdicts.
enum
{
    CHLOG_VERDICT_PASS = 0,      // within limits, or not tested (no value, limit off)
    CHLOG_VERDICT_BELOW = 1,     // below the minimum
    CHLOG_VERDICT_ABOVE = 2,     // above the maximum (also no lock where the rules say so)
    CHLOG_VERDICT_UNTESTABLE = 3 // no plan, no such channel, or a limit the plan refuses
};

// Statuses of an evaluation and of one row.
enum
{
    CHLOG_EVAL_FAILURE = 1,
    CHLOG_EVAL_NO_MEMORY = 2,
    CHLOG_EVAL_ERRORS = 3,    // errors found (the row failed)
    CHLOG_EVAL_NO_ERRORS = 4, // errors not found (the row passed)
};

// The eight verdicts of a row, in this order.
enum
{
    CHLOG_CHECK_LEVEL,
    CHLOG_CHECK_CN,
    CHLOG_CHECK_VA1,
    CHLOG_CHECK_VA2,
    CHLOG_CHECK_MER,
    CHLOG_CHECK_BER1,
    CHLOG_CHECK_BER2,
    CHLOG_CHECK_PER,
    CHLOG_CHECK_COUNT
};

// The level below which nothing counts: a channel without a level.
constexpr float CHLOG_NO_LEVEL = 1e-31f;

struct tChLogEvalPair
{
    uint32_t partner;
    float difference; // dB, this channel's level minus the partner's
    uint32_t verdict;
};

struct tChLogEvalPairList
{
    uint32_t count;
    tChLogEvalPair *pairs;
};

struct tChLogEvalRecord
{
    uint32_t verdicts[CHLOG_CHECK_COUNT];
    tChLogEvalPairList all;           // stays empty: reached through ChLogBestAllPair
    tChLogEvalPairList adjacent;      // filled by the evaluation
    tChLogEvalPairList analogDigital; // stays empty: reached through ChLogBestAndgPair
};

#pragma pack(push, 1)
struct tChLogSummaryBlock
{
    uint8_t tested;
    uint32_t failed;
    uint32_t first;
    uint32_t second;
    float value;
};

struct tChLogLevelSummary
{
    tChLogSummaryBlock analogSpread;
    tChLogSummaryBlock digitalSpread;
    tChLogSummaryBlock analogDigital;
};
#pragma pack(pop)

struct tChLogEval
{
    uint32_t count;
    uint32_t capacity;
    tChLogEvalRecord *records;
    tChLogLevelSummary summary;
};

struct tChLogLimitChecker
{
    const tLmPlan *limits;
    const tChPlan *channels;
};

struct tChLogEvalContext
{
    const tChLogPage *page;
    tChLogEval *list;
    tChLogLimitChecker *checker;
    int anyFailure;
};

// One level difference of the analysis.
struct tChLogLevelPair
{
    uint32_t first;
    uint32_t second;
    float difference; // first's level minus second's (analog minus digital in that list)
    float margin;     // how far the difference stays inside its limit
    uint32_t verdict;
};

struct tChLogLevelPairs
{
    uint32_t count;
    uint32_t capacity;
    tChLogLevelPair *pairs;
};

// The lowest and highest counting level of a class of channels.
struct tChLogClassLevels
{
    float lowest;
    float highest;
    uint32_t lowestChannel;
    uint32_t highestChannel;
    uint32_t count;
};

struct tChLogLevelAnalysis
{
    tChLogLevelPairs all;
    tChLogLevelPairs adjacent;
    tChLogLevelPairs analogDigital;
    tChLogClassLevels analog;  // type 0
    tChLogClassLevels digital; // types 3-8
    int32_t allDeltaMax;
    int32_t adjDeltaMax;
    int32_t andgDeltaMax;
    int32_t andgDeltaMin;
};

// Evaluates the page: the list with *status 3 (errors found) or 4 (none), else null with 1 (no
// page, plans or rows, or a record that cannot be read) or 2 (no memory).
tChLogEval *ChLogEvaluate(const tChLogPage *page, int *status);
uint32_t ChLogEvalCount(const tChLogEval *list);
// A copy of the row's record with copies of its pair lists; null for a row out of range or without
// memory. Free it with ChLogEvalFreeRecord.
tChLogEvalRecord *ChLogEvalGetRecord(const tChLogEval *list, uint32_t row);
void ChLogEvalFreeRecord(tChLogEvalRecord *record);
// 1 when a verdict is 1 or 2 or a pair of any of the three lists has a verdict, else 0.
int ChLogEvalRecordFailed(const tChLogEvalRecord *record);
// Copies the summary: 0, or -1 for a missing argument.
int ChLogEvalGetSummary(const tChLogEval *list, tChLogLevelSummary *summary);
void ChLogEvalFree(tChLogEval *list);

// The building blocks of ChLogEvaluate.
tChLogEvalContext *ChLogEvalBegin(const tChLogPage *page);
// The row's eight verdicts (free them with std::free), also stored in the list; *status 1, 2, 3
// (the row failed) or 4.
uint32_t *ChLogEvalRow(tChLogEvalContext *context, uint32_t row, int *status);
// Consumes the context; the list with *status 3 or 4, else null.
tChLogEval *ChLogEvalFinish(tChLogEvalContext *context, int *status);

// Per-measurement checks of a value of plan channel ch.
uint32_t ChLogCheckLevel(const tChLogLimitChecker *checker, float value, uint32_t ch);
uint32_t ChLogCheckCn(const tChLogLimitChecker *checker, float value, uint32_t ch);
uint32_t ChLogCheckVa1(const tChLogLimitChecker *checker, float value, uint32_t ch);
uint32_t ChLogCheckVa2(const tChLogLimitChecker *checker, float value, uint32_t ch);
// modulation: the code of ChLogGetModulation (-1 unknown).
uint32_t ChLogCheckMer(const tChLogLimitChecker *checker, float value, uint32_t ch, int modulation);
uint32_t ChLogCheckBer1(const tChLogLimitChecker *checker, float value, uint32_t ch);
uint32_t ChLogCheckBer2(const tChLogLimitChecker *checker, float value, uint32_t ch);
uint32_t ChLogCheckPer(const tChLogLimitChecker *checker, float value, uint32_t ch);

// The plan-wide level analysis over one level per plan channel (CHLOG_NO_LEVEL for none); null when
// no analysis can be made (a plan-wide limit refused, an unknown channel type, no TV system).
tChLogLevelAnalysis *ChLogLevelAnalyse(const tChLogLimitChecker *checker, const float *levels);
void ChLogLevelSummarise(const tChLogLevelAnalysis *analysis, tChLogLevelSummary *summary);
void ChLogLevelAnalysisFree(tChLogLevelAnalysis *analysis);

// The pair involving the channel with the smallest margin (the earlier on a tie): 1 found, 0 none,
// -1 missing argument. All-channel differences as seen from the channel, analog-to-digital ones as
// stored (analog minus digital).
int ChLogBestAllPair(const tChLogLevelAnalysis *analysis, uint32_t ch, tChLogEvalPair *pair);
int ChLogBestAndgPair(const tChLogLevelAnalysis *analysis, uint32_t ch, tChLogEvalPair *pair);
// The number of adjacent pairs involving the channel, at most max of them written to pairs (when
// given) as seen from the channel.
uint32_t ChLogAdjacentPairs(const tChLogLevelAnalysis *analysis, uint32_t ch, uint32_t max,
                            tChLogEvalPair *pairs);
