/*
 * Judges the measurements of a page against its own limit plan, first row by row, then across
 * channels by their level differences. ChLogEvaluate runs the whole path: ChLogEvalBegin makes a
 * context, ChLogEvalRow stores the verdicts of one row in the context's list, and ChLogEvalFinish
 * adds neighbour pairs and the level summary, frees the context and hands the list to the caller.
 * A failure flag in the context gathers the outcome from step to step. The context only borrows
 * the page and its plans, so they must stay alive and unchanged until it is finished.
 */
#include "pages/chlogeval.h"

#include "channels/chtemplate.h"
#include "base/levelunit.h"
#include "channels/tvstd.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// The two markers of the float interface as doubles, for the comparisons with a tolerance below.
constexpr double kNoValue = 4294967296.0;
constexpr double kNoLock = 1e-30;
constexpr float kPerLimit = 1e-12f;
constexpr uint32_t kListStep = 5;

// An invalid limit also counts as on here, so callers rule out LM_INVALID before they rely on
// this.
bool isOn(int32_t limit)
{
    return limit != LM_OFF;
}

// A decibel value or level without a value (NaN is a value).
bool dbHasNoValue(float value)
{
    return std::fabs(double(value) - kNoValue) <= 0.1;
}

// No lock of a level, C/N, V/A or MER: any value other than 0 next to 1e-30.
bool dbNoLock(float value)
{
    return value != 0 && std::fabs(double(value) - kNoLock) < 0.1;
}

// Ratios are compared exactly. With the 0.1 tolerance of the decibel tests a real ratio such as
// 1e-6 would be taken for no lock.
bool ratioHasNoValue(float value)
{
    return value == CHLOG_NO_VALUE;
}

bool ratioNoLock(float value)
{
    return value == CHLOG_NO_LOCK;
}

// A level of exactly 0 counts as measured; otherwise anything within 0.1 of the CHLOG_NO_LEVEL
// marker is left out of the level analysis.
bool levelCounts(float level)
{
    return !(level != 0 && std::fabs(double(level) - double(CHLOG_NO_LEVEL)) < 0.1);
}

// Answers -1 for a missing checker or plan, a channel beyond the plan or a type outside the table,
// which the checks turn into UNTESTABLE. Any other answer is a valid index for kindOf.
int typeOf(const tChLogLimitChecker *checker, uint32_t ch)
{
    if (!checker || !checker->limits || !checker->channels || ch >= uint32_t(ChPlanCount(checker->channels)))
        return -1;
    const int32_t type = ChPlanGetType(checker->channels, ch);
    return type >= 0 && type < CH_TYPE_COUNT ? int(type) : -1;
}

// The signal kind of a channel type for the limit plan.
int32_t kindOf(int type)
{
    // Indexed directly by channel type, so the order must follow the CH_TYPE values and the caller
    // must have checked the range. The three J.83 types share one set of limits.
    static const int32_t kinds[CH_TYPE_COUNT] = {LM_KIND_ANALOG,  LM_KIND_PILOT, LM_KIND_FM,
                                                 LM_KIND_DIGITAL, LM_KIND_J83,   LM_KIND_J83,
                                                 LM_KIND_J83,     LM_KIND_DVBT,  LM_KIND_DVBT2};
    return kinds[type];
}

bool isJ83(int type)
{
    return type >= CH_TYPE_J83A && type <= CH_TYPE_J83C;
}

// Level differences are formed within a class or between the analog and the digital class; a
// channel of CLASS_NONE takes no part in them.
enum Class
{
    CLASS_NONE,
    CLASS_ANALOG,
    CLASS_DIGITAL,
};

Class classOf(int type)
{
    if (type == CH_TYPE_ANALOG)
        return CLASS_ANALOG;
    if (type >= CH_TYPE_DIGITAL && type < CH_TYPE_COUNT)
        return CLASS_DIGITAL;
    return CLASS_NONE;
}

// Both bounds belong to the window. With 60 and 80, the values 60 and 80 pass, 59.9 is BELOW and
// 80.1 is ABOVE. No lock fails against whichever limit is on, the minimum first, and passes only
// when both are off.
uint32_t windowCheck(float value, int32_t minimum, int32_t maximum)
{
    if (minimum == LM_INVALID || maximum == LM_INVALID)
        return CHLOG_VERDICT_UNTESTABLE;
    if (dbHasNoValue(value))
        return CHLOG_VERDICT_PASS;
    const bool noLock = dbNoLock(value);
    if (isOn(minimum) && (noLock || value < float(minimum)))
        return CHLOG_VERDICT_BELOW;
    if (!isOn(maximum))
        return CHLOG_VERDICT_PASS;
    return noLock || value > float(maximum) ? CHLOG_VERDICT_ABOVE : CHLOG_VERDICT_PASS;
}

// The limit is a code that LmBerValue turns into a ratio, so the invalid and off cases must be
// settled before the conversion. A value equal to the limit passes, and no lock fails as soon as
// the limit is on.
uint32_t ratioCheck(float value, int32_t limit)
{
    if (limit == LM_INVALID)
        return CHLOG_VERDICT_UNTESTABLE;
    if (ratioHasNoValue(value))
        return CHLOG_VERDICT_PASS;
    if (ratioNoLock(value))
        return isOn(limit) ? CHLOG_VERDICT_ABOVE : CHLOG_VERDICT_PASS;
    if (!isOn(limit))
        return CHLOG_VERDICT_PASS;
    return value > LmBerValue(limit) ? CHLOG_VERDICT_ABOVE : CHLOG_VERDICT_PASS;
}

// J.83 channels have their first ratio judged by the post-correction maximum, the same limit that
// ChLogCheckBer2 uses for them; other types use the pre-correction maximum of their kind.
int32_t firstRatioLimit(const tChLogLimitChecker *checker, int type)
{
    return isJ83(type) ? LmGetPostBerMax(checker->limits, LM_KIND_J83)
                       : LmGetPreBerMax(checker->limits, kindOf(type));
}

// --- Lists ---

void freePairList(tChLogEvalPairList &list)
{
    std::free(list.pairs);
    // Cleared so that freeing the same list again does nothing.
    list.pairs = nullptr;
    list.count = 0;
}

void freeRecordLists(tChLogEvalRecord &record)
{
    freePairList(record.all);
    freePairList(record.adjacent);
    freePairList(record.analogDigital);
}

// The target is emptied first and gets its count only after the copy, so after a failure it can
// still be passed to freePairList. An empty source succeeds without an allocation.
bool copyPairList(const tChLogEvalPairList &source, tChLogEvalPairList &target)
{
    target.count = 0;
    target.pairs = nullptr;
    if (source.count == 0 || !source.pairs)
        return true;
    target.pairs = static_cast<tChLogEvalPair *>(std::malloc(source.count * sizeof(tChLogEvalPair)));
    if (!target.pairs)
        return false;
    std::memcpy(target.pairs, source.pairs, source.count * sizeof(tChLogEvalPair));
    target.count = source.count;
    return true;
}

// The record of a row, the list growing by five when the row lies beyond it; null without memory.
tChLogEvalRecord *recordAt(tChLogEval *list, uint32_t row)
{
    if (row < list->count)
        return &list->records[row];
    // The list grows only at its end, one row at a time; a row further out would leave records
    // that were never judged.
    if (row != list->count)
        return nullptr;
    if (list->count == list->capacity) {
        const uint32_t capacity = list->capacity + kListStep;
        auto *records =
            static_cast<tChLogEvalRecord *>(std::realloc(list->records, capacity * sizeof(tChLogEvalRecord)));
        if (!records)
            return nullptr;
        // New records must start with null pair pointers, because ChLogEvalFree passes each
        // counted record's lists to free. The old array stays in place when realloc fails, as the
        // list is updated only after success.
        std::memset(&records[list->capacity], 0, kListStep * sizeof(tChLogEvalRecord));
        list->records = records;
        list->capacity = capacity;
    }
    return &list->records[list->count++];
}

// Also frees the evaluation list, so a caller that wants to keep the list must take it out of the
// context first. Works on a half-built context.
void freeContext(tChLogEvalContext *context)
{
    if (!context)
        return;
    ChLogEvalFree(context->list);
    std::free(context->checker);
    std::free(context);
}

bool addPair(tChLogLevelPairs &list, const tChLogLevelPair &pair)
{
    // Callers ignore the answer: the lists have room for two pairs per channel, and the analysis
    // adds at most one per channel to each.
    if (list.count >= list.capacity)
        return false;
    list.pairs[list.count++] = pair;
    return true;
}

// The starting extremes of 1e10 and -1e10 let the first level set both ends, which is why the two
// tests are independent. On equal levels the channel that comes first in the plan is kept.
void updateClass(tChLogClassLevels &levels, float level, uint32_t ch)
{
    if (level < levels.lowest) {
        levels.lowest = level;
        levels.lowestChannel = ch;
    }
    if (level > levels.highest) {
        levels.highest = level;
        levels.highestChannel = ch;
    }
    ++levels.count;
}

// Pairs ch with the lowest or the highest channel of the other class, whichever comes closest to
// breaking a limit. The difference is analog minus digital whichever side ch is on. At least one
// of the two limits must be on and the other class must have a level, or its extremes would still
// be the starting values.
void analogDigitalPair(tChLogLevelAnalysis *a, uint32_t ch, float level, Class cls)
{
    const tChLogClassLevels &other = cls == CLASS_ANALOG ? a->digital : a->analog;
    float dLo, dHi;
    if (cls == CLASS_ANALOG) {
        dLo = level - other.lowest;
        dHi = level - other.highest;
    } else {
        dLo = other.lowest - level;
        dHi = other.highest - level;
    }
    const uint32_t pLo = other.lowestChannel;
    const uint32_t pHi = other.highestChannel;
    const bool minOn = isOn(a->andgDeltaMin);
    const bool maxOn = isOn(a->andgDeltaMax);
    const float minimum = float(a->andgDeltaMin);
    const float maximum = float(a->andgDeltaMax);

    // Margins to each limit that is on; dLo's partner on a tie.
    const float maxLo = maximum - dLo, maxHi = maximum - dHi;
    // Worked example: analog 70 against digital levels 50 to 62 gives dLo 20 and dHi 8. With a
    // maximum of 15 the margins are -5 and 7, so dLo counts; with a minimum of 5 they are 15 and
    // 3, so dHi counts. The maximum has the smaller margin, so the pair keeps difference 20 and
    // margin -5, and is ABOVE.
    const bool maxTakesHi = maxHi < maxLo;
    const float marginMax = maxTakesHi ? maxHi : maxLo;
    const float minLo = dLo - minimum, minHi = dHi - minimum;
    const bool minTakesHi = minHi < minLo;
    const float marginMin = minTakesHi ? minHi : minLo;

    // With both limits on the smaller margin decides, the minimum on a tie. The margin of an off
    // limit is computed above but never chosen here.
    bool takeMin = minOn && (!maxOn || marginMin <= marginMax);
    const bool hi = takeMin ? minTakesHi : maxTakesHi;
    tChLogLevelPair pair{};
    pair.first = ch;
    pair.second = hi ? pHi : pLo;
    pair.difference = hi ? dHi : dLo;
    if (minOn && maxOn)
        pair.margin = marginMin < marginMax ? marginMin : marginMax;
    else
        pair.margin = takeMin ? marginMin : marginMax;
    if (minOn && pair.difference < minimum)
        pair.verdict = CHLOG_VERDICT_BELOW;
    else if (maxOn && pair.difference > maximum)
        pair.verdict = CHLOG_VERDICT_ABOVE;
    addPair(a->analogDigital, pair);
}

void summariseSpread(const tChLogClassLevels &levels, int32_t limit, tChLogSummaryBlock &block)
{
    // A spread needs two channels; with fewer the block stays zeroed and so reads as not tested.
    if (levels.count < 2)
        return;
    block.tested = 1;
    block.first = levels.lowestChannel;
    block.second = levels.highestChannel;
    block.value = levels.highest - levels.lowest;
    // Levels from 62 to 75 give a spread of 13, which fails a limit of 12. With the limit off the
    // spread is still reported but cannot fail.
    block.failed = isOn(limit) && block.value > float(limit) ? 1 : 0;
}

// The pair of the list involving ch with the smallest margin.
int bestPair(const tChLogLevelPairs &list, uint32_t ch, bool seenFromChannel, tChLogEvalPair *pair)
{
    const tChLogLevelPair *best = nullptr;
    for (uint32_t i = 0; i < list.count; ++i) {
        const tChLogLevelPair &p = list.pairs[i];
        // The strict comparison keeps the earliest pair when margins are equal. A negative margin
        // means the limit is broken, so the worst pair wins.
        if ((p.first == ch || p.second == ch) && (!best || p.margin < best->margin))
            best = &p;
    }
    if (!best)
        return 0;
    const bool first = best->first == ch;
    pair->partner = first ? best->second : best->first;
    // The stored difference is first minus second. Seen from the second channel the sign turns: a
    // difference of 4 stored for channels 3 and 7 reads -4 from channel 7.
    pair->difference = seenFromChannel && !first ? -best->difference : best->difference;
    pair->verdict = best->verdict;
    return 1;
}

} // namespace

// --- Checks ---

uint32_t ChLogCheckLevel(const tChLogLimitChecker *checker, float value, uint32_t ch)
{
    const int type = typeOf(checker, ch);
    if (type < 0)
        return CHLOG_VERDICT_UNTESTABLE;
    const int32_t kind = kindOf(type);
    return windowCheck(value, LmGetLevelMin(checker->limits, kind), LmGetLevelMax(checker->limits, kind));
}

// Only a minimum exists for this value, so no lock is reported as BELOW.
uint32_t ChLogCheckCn(const tChLogLimitChecker *checker, float value, uint32_t ch)
{
    const int type = typeOf(checker, ch);
    if (type < 0)
        return CHLOG_VERDICT_UNTESTABLE;
    const int32_t minimum = LmGetCnMin(checker->limits, kindOf(type));
    if (minimum == LM_INVALID)
        return CHLOG_VERDICT_UNTESTABLE;
    if (!isOn(minimum) || dbHasNoValue(value))
        return CHLOG_VERDICT_PASS;
    return dbNoLock(value) || value < float(minimum) ? CHLOG_VERDICT_BELOW : CHLOG_VERDICT_PASS;
}

uint32_t ChLogCheckVa1(const tChLogLimitChecker *checker, float value, uint32_t ch)
{
    const int type = typeOf(checker, ch);
    if (type < 0)
        return CHLOG_VERDICT_UNTESTABLE;
    const int32_t kind = kindOf(type);
    return windowCheck(value, LmGetVa1stMin(checker->limits, kind), LmGetVa1stMax(checker->limits, kind));
}

uint32_t ChLogCheckVa2(const tChLogLimitChecker *checker, float value, uint32_t ch)
{
    const int type = typeOf(checker, ch);
    if (type < 0)
        return CHLOG_VERDICT_UNTESTABLE;
    const int32_t kind = kindOf(type);
    // The second sound carrier has separate windows for dual sound and for NICAM; any other audio
    // setting has nothing to judge and passes.
    switch (ChPlanGetAudio(checker->channels, ch)) {
    case CH_AUDIO_DUAL:
        return windowCheck(value, LmGetVa2ndMin(checker->limits, kind), LmGetVa2ndMax(checker->limits, kind));
    case CH_AUDIO_NICAM:
        return windowCheck(value, LmGetVaNicamMin(checker->limits, kind),
                           LmGetVaNicamMax(checker->limits, kind));
    default:
        return CHLOG_VERDICT_PASS;
    }
}

uint32_t ChLogCheckMer(const tChLogLimitChecker *checker, float value, uint32_t ch, int modulation)
{
    const int type = typeOf(checker, ch);
    if (type < 0)
        return CHLOG_VERDICT_UNTESTABLE;
    const int32_t kind = kindOf(type);
    const tLmPlan *plan = checker->limits;
    // Five minima serve six modulation codes, so the table below maps code to minimum: code 3
    // (QAM64) takes index 2.
    const int32_t minima[5] = {LmGetMerQpskMin(plan, kind), LmGetMerQam16Min(plan, kind),
                               LmGetMerQam64Min(plan, kind), LmGetMerQam128Min(plan, kind),
                               LmGetMerQam256Min(plan, kind)};
    // QAM32 is judged by the QAM16 minimum.
    static const int kLimitOf[6] = {0, 1, 1, 2, 3, 4};
    int32_t minimum = LM_OFF;
    // A known modulation uses its own minimum even when that one is off, in which case the value
    // passes; it does not fall back to another modulation's minimum.
    if (modulation >= CHLOG_QPSK && modulation <= CHLOG_QAM256) {
        minimum = minima[kLimitOf[modulation]];
        if (minimum == LM_INVALID)
            return CHLOG_VERDICT_UNTESTABLE;
    } else {
        // Unknown modulation (and the codes that name none): the first minimum that is set.
        for (int i = 0; i < 5 && !isOn(minimum); ++i) {
            // Invalid entries are skipped, since isOn alone would accept them. When no minimum is
            // set the limit stays off and the value passes.
            if (minima[i] != LM_INVALID && isOn(minima[i]))
                minimum = minima[i];
        }
    }
    if (dbHasNoValue(value) || !isOn(minimum))
        return CHLOG_VERDICT_PASS;
    // No lock is reported as ABOVE here and as BELOW for C/N; both count as failures when a row is
    // judged.
    if (dbNoLock(value))
        return CHLOG_VERDICT_ABOVE;
    return value < float(minimum) ? CHLOG_VERDICT_BELOW : CHLOG_VERDICT_PASS;
}

uint32_t ChLogCheckBer1(const tChLogLimitChecker *checker, float value, uint32_t ch)
{
    const int type = typeOf(checker, ch);
    if (type < 0)
        return CHLOG_VERDICT_UNTESTABLE;
    return ratioCheck(value, firstRatioLimit(checker, type));
}

uint32_t ChLogCheckBer2(const tChLogLimitChecker *checker, float value, uint32_t ch)
{
    const int type = typeOf(checker, ch);
    if (type < 0)
        return CHLOG_VERDICT_UNTESTABLE;
    return ratioCheck(value, LmGetPostBerMax(checker->limits, kindOf(type)));
}

uint32_t ChLogCheckPer(const tChLogLimitChecker *checker, float value, uint32_t ch)
{
    const int type = typeOf(checker, ch);
    if (type < 0)
        return CHLOG_VERDICT_UNTESTABLE;
    if (type < CH_TYPE_J83A || ratioHasNoValue(value))
        return CHLOG_VERDICT_PASS;
    // The packet error ratio has no limit of its own. It is judged against the fixed kPerLimit,
    // and only when at least one of the two bit error limits is on. An invalid limit gives a pass
    // here, not UNTESTABLE.
    const int32_t first = firstRatioLimit(checker, type);
    const int32_t second = LmGetPostBerMax(checker->limits, kindOf(type));
    if (first == LM_INVALID || second == LM_INVALID || (!isOn(first) && !isOn(second)))
        return CHLOG_VERDICT_PASS;
    return ratioNoLock(value) || value > kPerLimit ? CHLOG_VERDICT_ABOVE : CHLOG_VERDICT_PASS;
}

// --- Level analysis ---

tChLogLevelAnalysis *ChLogLevelAnalyse(const tChLogLimitChecker *checker, const float *levels)
{
    // Levels must hold one float per plan channel, with CHLOG_NO_LEVEL where nothing was measured.
    // The caller frees the result with ChLogLevelAnalysisFree. Null stands for a missing argument,
    // an invalid limit, no memory, a channel type out of range or a TV system that cannot be
    // opened.
    if (!checker || !checker->limits || !checker->channels || !levels)
        return nullptr;
    const tLmPlan *limits = checker->limits;
    const tChPlan *plan = checker->channels;
    const int32_t allMax = LmGetAllDeltaMax(limits);
    const int32_t adjMax = LmGetAdjDeltaMax(limits);
    const int32_t andgMax = LmGetAndgDeltaMax(limits);
    const int32_t andgMin = LmGetAndgDeltaMin(limits);
    if (allMax == LM_INVALID || adjMax == LM_INVALID || andgMax == LM_INVALID || andgMin == LM_INVALID)
        return nullptr;

    // Zeroed memory lets ChLogLevelAnalysisFree run at any later point, while some pair lists are
    // still null.
    auto *a = static_cast<tChLogLevelAnalysis *>(std::calloc(1, sizeof(tChLogLevelAnalysis)));
    if (!a)
        return nullptr;
    a->allDeltaMax = allMax;
    a->adjDeltaMax = adjMax;
    a->andgDeltaMax = andgMax;
    a->andgDeltaMin = andgMin;
    for (tChLogClassLevels *c : {&a->analog, &a->digital}) {
        c->lowest = 1e10f;
        c->highest = -1e10f;
    }
    const uint32_t count = uint32_t(ChPlanCount(plan) > 0 ? ChPlanCount(plan) : 0);
    for (tChLogLevelPairs *list : {&a->all, &a->adjacent, &a->analogDigital}) {
        list->capacity = 2 * count;
        if (count > 0) {
            list->pairs = static_cast<tChLogLevelPair *>(std::calloc(2 * count, sizeof(tChLogLevelPair)));
            if (!list->pairs) {
                ChLogLevelAnalysisFree(a);
                return nullptr;
            }
        }
    }

    // The first pass only finds the lowest and highest level of each class. It must be complete
    // before any pair is formed, because the second pass measures every channel against these
    // extremes.
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t type = ChPlanGetType(plan, i);
        if (type < 0 || type >= CH_TYPE_COUNT) {
            ChLogLevelAnalysisFree(a);
            return nullptr;
        }
        const Class cls = classOf(int(type));
        if (cls != CLASS_NONE && levelCounts(levels[i]))
            updateClass(cls == CLASS_ANALOG ? a->analog : a->digital, levels[i], i);
    }
    // One channel has no partner, so the pair lists stay empty and no TV system is needed.
    if (count < 2)
        return a;

    int system = 0;
    // The channel raster of the device's TV system is needed to find neighbours. Without it the
    // whole analysis is dropped, including the extremes already found.
    tTvSystem *tpl = DevTvSystem(&system) && system >= 0 ? TvSysOpen(uint32_t(system), nullptr) : nullptr;
    if (!tpl) {
        ChLogLevelAnalysisFree(a);
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const float level = levels[i];
        if (!levelCounts(level))
            continue;
        const Class cls = classOf(int(ChPlanGetType(plan, i)));
        if (cls == CLASS_NONE)
            continue;
        const tChLogClassLevels &own = cls == CLASS_ANALOG ? a->analog : a->digital;
        // Each channel is compared with the extreme of its own class that lies further away. For
        // levels 60, 66 and 75 the middle one gives 6 and -9, so it pairs with the highest; with a
        // limit of 8 its margin is -1 and the pair is ABOVE.
        if (isOn(allMax)) {
            const float d1 = level - own.lowest;
            const float d2 = level - own.highest;
            const bool low = std::fabs(d1) >= std::fabs(d2);
            tChLogLevelPair pair{};
            pair.first = i;
            pair.second = low ? own.lowestChannel : own.highestChannel;
            pair.difference = low ? d1 : d2;
            pair.margin = float(allMax) - std::fabs(pair.difference);
            pair.verdict =
                std::fabs(pair.difference) > float(allMax) ? CHLOG_VERDICT_ABOVE : CHLOG_VERDICT_PASS;
            addPair(a->all, pair);
        }
        const tChLogClassLevels &other = cls == CLASS_ANALOG ? a->digital : a->analog;
        // Needs a measured channel in the other class and a limit to take a margin from.
        if ((isOn(andgMin) || isOn(andgMax)) && other.count > 0)
            analogDigitalPair(a, i, level, cls);
        // Only the lower neighbour is asked for, so two adjacent channels give one pair, recorded
        // when the upper one is reached. Both must have a level and be of the same class.
        int below = -1;
        ChPlanAdjacentChannels(tpl, plan, i, &below, nullptr);
        if (below >= 0 && uint32_t(below) < count && levelCounts(levels[below]) &&
            classOf(int(ChPlanGetType(plan, uint32_t(below)))) == cls) {
            tChLogLevelPair pair{};
            pair.first = uint32_t(below);
            pair.second = i;
            pair.difference = levels[below] - level;
            // With the limit off the pair is still listed for its difference, with margin and
            // verdict left at zero.
            if (isOn(adjMax)) {
                pair.margin = float(adjMax) - std::fabs(pair.difference);
                pair.verdict =
                    std::fabs(pair.difference) > float(adjMax) ? CHLOG_VERDICT_ABOVE : CHLOG_VERDICT_PASS;
            }
            addPair(a->adjacent, pair);
        }
    }
    TvSysClose(tpl);
    return a;
}

// Reduces the analysis to three blocks. The summary is cleared first, so a block that cannot be
// formed, or a missing analysis, reads as not tested.
void ChLogLevelSummarise(const tChLogLevelAnalysis *analysis, tChLogLevelSummary *summary)
{
    if (!summary)
        return;
    std::memset(summary, 0, sizeof *summary);
    if (!analysis)
        return;
    const tChLogLevelAnalysis &a = *analysis;
    summariseSpread(a.analog, a.allDeltaMax, summary->analogSpread);
    summariseSpread(a.digital, a.allDeltaMax, summary->digitalSpread);
    if (a.analog.count == 0 || a.digital.count == 0)
        return;
    // The smallest and the largest analog minus digital difference that the page contains. Analog
    // 68 to 74 against digital 55 to 63 gives d1 5 and d2 19.
    const float d1 = a.analog.lowest - a.digital.highest;
    const float d2 = a.analog.highest - a.digital.lowest;
    const bool minOn = isOn(a.andgDeltaMin);
    const bool maxOn = isOn(a.andgDeltaMax);
    // Picks which of the two differences to show: the one nearer to its limit, the only one with a
    // limit, or the larger in size when both are off. With limits 3 and 15 in the example the
    // margins are 2 and -4, so 19 is shown.
    bool takeFirst;
    if (!minOn && !maxOn)
        takeFirst = std::fabs(d1) > std::fabs(d2);
    else if (!minOn)
        takeFirst = false;
    else if (!maxOn)
        takeFirst = true;
    else
        takeFirst = float(a.andgDeltaMax) - d2 >= d1 - float(a.andgDeltaMin);
    tChLogSummaryBlock block{};
    block.tested = 1;
    block.first = takeFirst ? a.analog.lowestChannel : a.analog.highestChannel;
    block.second = takeFirst ? a.digital.highestChannel : a.digital.lowestChannel;
    block.value = takeFirst ? d1 : d2;
    // Both ends are tested whichever one is shown; d1 can only break the minimum first and d2 the
    // maximum.
    block.failed = (minOn && d1 < float(a.andgDeltaMin)) || (maxOn && d2 > float(a.andgDeltaMax)) ? 1 : 0;
    summary->analogDigital = block;
}

void ChLogLevelAnalysisFree(tChLogLevelAnalysis *analysis)
{
    if (!analysis)
        return;
    std::free(analysis->all.pairs);
    std::free(analysis->adjacent.pairs);
    std::free(analysis->analogDigital.pairs);
    std::free(analysis);
}

// Answers 1 with the pair, 0 when the channel has none and -1 for a missing argument. The
// difference is the channel's level minus its partner's.
int ChLogBestAllPair(const tChLogLevelAnalysis *analysis, uint32_t ch, tChLogEvalPair *pair)
{
    if (!analysis || !pair)
        return -1;
    return bestPair(analysis->all, ch, true, pair);
}

// Answers like ChLogBestAllPair, but the difference stays analog minus digital even when the
// channel is the digital one.
int ChLogBestAndgPair(const tChLogLevelAnalysis *analysis, uint32_t ch, tChLogEvalPair *pair)
{
    if (!analysis || !pair)
        return -1;
    return bestPair(analysis->analogDigital, ch, false, pair);
}

// Answers the full number of pairs even when it exceeds max, so a call with a null array gives the
// size for a second call that fills it. Differences are turned to read as the level of ch minus
// its partner's.
uint32_t ChLogAdjacentPairs(const tChLogLevelAnalysis *analysis, uint32_t ch, uint32_t max,
                            tChLogEvalPair *pairs)
{
    if (!analysis)
        return 0;
    uint32_t found = 0;
    for (uint32_t i = 0; i < analysis->adjacent.count; ++i) {
        const tChLogLevelPair &p = analysis->adjacent.pairs[i];
        if (p.first != ch && p.second != ch)
            continue;
        if (pairs && found < max) {
            const bool first = p.first == ch;
            pairs[found].partner = first ? p.second : p.first;
            pairs[found].difference = first ? p.difference : -p.difference;
            pairs[found].verdict = p.verdict;
        }
        ++found;
    }
    return found;
}

// --- Evaluation ---

tChLogEvalContext *ChLogEvalBegin(const tChLogPage *page)
{
    if (!page || !page->lmPlan || !page->chPlan)
        return nullptr;
    auto *context = static_cast<tChLogEvalContext *>(std::calloc(1, sizeof(tChLogEvalContext)));
    if (!context)
        return nullptr;
    context->page = page;
    context->list = static_cast<tChLogEval *>(std::calloc(1, sizeof(tChLogEval)));
    context->checker = static_cast<tChLogLimitChecker *>(std::calloc(1, sizeof(tChLogLimitChecker)));
    // The list gets one zeroed record per row up front. A page without rows is no failure here;
    // its record array simply stays null.
    const uint32_t rows = ChLogRowCount(page);
    if (context->list && rows > 0) {
        context->list->records = static_cast<tChLogEvalRecord *>(std::calloc(rows, sizeof(tChLogEvalRecord)));
        if (context->list->records)
            context->list->count = context->list->capacity = rows;
    }
    if (!context->list || !context->checker || (rows > 0 && !context->list->records)) {
        freeContext(context);
        return nullptr;
    }
    context->checker->limits = page->lmPlan;
    context->checker->channels = page->chPlan;
    return context;
}

// Answers a separate copy of the verdicts that the caller must free, while the list keeps its own.
// Null comes with FAILURE for a bad context, row or reading, and with NO_MEMORY.
uint32_t *ChLogEvalRow(tChLogEvalContext *context, uint32_t row, int *status)
{
    int result = CHLOG_EVAL_FAILURE;
    uint32_t *verdicts = nullptr;
    uint32_t ch = 0;
    uint32_t id = 0;
    if (context && context->page && context->list && context->checker &&
        ChLogRowToChannel(context->page, row, &ch, &id) == CHLOG_OK) {
        const tChLogPage *page = context->page;
        const tChLogLimitChecker *checker = context->checker;
        uint32_t v[CHLOG_CHECK_COUNT] = {};
        // One more code than there are checks, because the modulation is read too, only to select
        // the MER limit.
        int codes[CHLOG_CHECK_COUNT + 1] = {};
        const float level = ChLogGetLevel(page, ch, id, &codes[0]);
        const float snr = ChLogGetSnr(page, ch, id, &codes[1]);
        const float va1 = ChLogGetVa1(page, ch, id, &codes[2]);
        const float va2 = ChLogGetVa2(page, ch, id, &codes[3]);
        const float mer = ChLogGetMer(page, ch, id, &codes[4]);
        const int modulation = ChLogGetModulation(page, ch, id, &codes[5]);
        const float ber1 = ChLogGetBer1(page, ch, id, &codes[6]);
        const float ber2 = ChLogGetBer2(page, ch, id, &codes[7]);
        const float per = ChLogGetBer3(page, ch, id, &codes[8]);
        bool readable = true;
        for (int code : codes)
            readable = readable && code == CHLOG_OK;
        if (readable) {
            // A value that is absent or does not apply to the channel type, such as the MER of an
            // analog channel, keeps verdict 0 and is never sent to its check.
            v[CHLOG_CHECK_LEVEL] = dbHasNoValue(level) ? 0 : ChLogCheckLevel(checker, level, ch);
            v[CHLOG_CHECK_CN] = dbHasNoValue(snr) ? 0 : ChLogCheckCn(checker, snr, ch);
            v[CHLOG_CHECK_VA1] = dbHasNoValue(va1) ? 0 : ChLogCheckVa1(checker, va1, ch);
            v[CHLOG_CHECK_VA2] = dbHasNoValue(va2) ? 0 : ChLogCheckVa2(checker, va2, ch);
            v[CHLOG_CHECK_MER] = dbHasNoValue(mer) ? 0 : ChLogCheckMer(checker, mer, ch, modulation);
            v[CHLOG_CHECK_BER1] = ratioHasNoValue(ber1) ? 0 : ChLogCheckBer1(checker, ber1, ch);
            v[CHLOG_CHECK_BER2] = ratioHasNoValue(ber2) ? 0 : ChLogCheckBer2(checker, ber2, ch);
            v[CHLOG_CHECK_PER] = ratioHasNoValue(per) ? 0 : ChLogCheckPer(checker, per, ch);
            tChLogEvalRecord *record = recordAt(context->list, row);
            verdicts = static_cast<uint32_t *>(std::malloc(sizeof v));
            if (!record || !verdicts) {
                std::free(verdicts);
                verdicts = nullptr;
                result = CHLOG_EVAL_NO_MEMORY;
            } else {
                std::memcpy(record->verdicts, v, sizeof v);
                std::memcpy(verdicts, v, sizeof v);
                bool failed = false;
                // UNTESTABLE is not a failure. The flag in the context is only ever set, so one
                // failed row marks the whole evaluation.
                for (uint32_t verdict : v)
                    failed = failed || verdict == CHLOG_VERDICT_BELOW || verdict == CHLOG_VERDICT_ABOVE;
                if (failed)
                    context->anyFailure = 1;
                result = failed ? CHLOG_EVAL_ERRORS : CHLOG_EVAL_NO_ERRORS;
            }
        }
    }
    if (status)
        *status = result;
    return verdicts;
}

// Uses up the context on every path, so the caller must not touch or free it afterwards. The list
// answered belongs to the caller and is freed with ChLogEvalFree; on failure it is freed here and
// null is answered.
tChLogEval *ChLogEvalFinish(tChLogEvalContext *context, int *status)
{
    if (!context || !context->page || !context->list || !context->checker) {
        freeContext(context);
        if (status)
            *status = CHLOG_EVAL_FAILURE;
        return nullptr;
    }
    const tChLogPage *page = context->page;
    tChLogEval *list = context->list;
    const int32_t planCount = ChPlanCount(page->chPlan);
    const uint32_t channels = planCount > 0 ? uint32_t(planCount) : 0;
    int result = CHLOG_OK;

    // At least one element is requested, since malloc of 0 bytes may answer null and would look
    // like a lack of memory.
    float *levels = static_cast<float *>(std::malloc((channels > 0 ? channels : 1) * sizeof(float)));
    if (!levels)
        result = CHLOG_EVAL_NO_MEMORY;
    tChLogLevelAnalysis *analysis = nullptr;
    if (levels) {
        for (uint32_t i = 0; i < channels; ++i)
            levels[i] = CHLOG_NO_LEVEL;
        // The level of a channel is the level of its first row.
        uint32_t previous = UINT32_MAX;
        const uint32_t rows = ChLogRowCount(page);
        for (uint32_t row = 0; row < rows; ++row) {
            uint32_t ch = 0;
            uint32_t id = 0;
            // The rows of one channel follow each other, so comparing with the previous channel is
            // enough to skip its further streams.
            if (ChLogRowToChannel(page, row, &ch, &id) != CHLOG_OK || ch >= channels || ch == previous)
                continue;
            previous = ch;
            const float level = ChLogGetLevel(page, ch, id, nullptr);
            // The no-value marker is a huge number and would otherwise become the highest level of
            // its class.
            levels[ch] = dbHasNoValue(level) ? CHLOG_NO_LEVEL : level;
        }
        analysis = ChLogLevelAnalyse(context->checker, levels);
    }
    // Without an analysis the summary stays zeroed and the row verdicts alone decide the result.
    if (analysis) {
        for (uint32_t row = 0; row < list->count && result == CHLOG_OK; ++row) {
            uint32_t ch = 0;
            uint32_t id = 0;
            if (ChLogRowToChannel(page, row, &ch, &id) != CHLOG_OK)
                continue;
            tChLogEvalRecord &record = list->records[row];
            // The first call only counts, the second fills the array. Every stream row of a
            // channel gets its own copy of the pairs, because each record frees its own lists.
            const uint32_t found = ChLogAdjacentPairs(analysis, ch, 0, nullptr);
            if (found == 0)
                continue;
            record.adjacent.pairs = static_cast<tChLogEvalPair *>(std::calloc(found, sizeof(tChLogEvalPair)));
            if (!record.adjacent.pairs) {
                result = CHLOG_EVAL_NO_MEMORY;
                break;
            }
            record.adjacent.count = ChLogAdjacentPairs(analysis, ch, found, record.adjacent.pairs);
            if (!context->anyFailure && ChLogEvalRecordFailed(&record))
                context->anyFailure = 1;
        }
        ChLogLevelSummarise(analysis, &list->summary);
        const tChLogLevelSummary &s = list->summary;
        // Spread and analog to digital failures reach the result through the summary only; the
        // records receive just their adjacent pairs here.
        if (s.analogSpread.failed || s.digitalSpread.failed || s.analogDigital.failed)
            context->anyFailure = 1;
    }
    std::free(levels);
    ChLogLevelAnalysisFree(analysis);

    if (result == CHLOG_OK) {
        result = context->anyFailure ? CHLOG_EVAL_ERRORS : CHLOG_EVAL_NO_ERRORS;
        // Takes the list out of the context so that freeContext below does not free what is
        // returned.
        context->list = nullptr;
    } else {
        list = nullptr;
    }
    freeContext(context);
    if (status)
        *status = result;
    return list;
}

// On success the status is NO_ERRORS or ERRORS and the caller owns the list. Null comes with
// NO_MEMORY or FAILURE; a page without rows and a page lacking a plan both give FAILURE.
tChLogEval *ChLogEvaluate(const tChLogPage *page, int *status)
{
    int result = CHLOG_EVAL_FAILURE;
    tChLogEval *list = nullptr;
    tChLogEvalContext *context = ChLogEvalBegin(page);
    const uint32_t rows = ChLogRowCount(page);
    if (!context) {
        result = page && page->lmPlan && page->chPlan ? CHLOG_EVAL_NO_MEMORY : CHLOG_EVAL_FAILURE;
    } else if (rows == 0) {
        freeContext(context);
    } else {
        for (uint32_t row = 0; row < rows; ++row) {
            int rowStatus = CHLOG_EVAL_FAILURE;
            // The verdicts are already stored in the list, so the returned copy is dropped at
            // once.
            std::free(ChLogEvalRow(context, row, &rowStatus));
            if (rowStatus == CHLOG_EVAL_FAILURE || rowStatus == CHLOG_EVAL_NO_MEMORY) {
                result = rowStatus;
                freeContext(context);
                // Cleared so that ChLogEvalFinish is not run on a freed context.
                context = nullptr;
                break;
            }
        }
        if (context)
            list = ChLogEvalFinish(context, &result);
    }
    if (status)
        *status = result;
    return list;
}

uint32_t ChLogEvalCount(const tChLogEval *list)
{
    return list ? list->count : 0;
}

// Answers a deep copy that outlives the list and must be freed with ChLogEvalFreeRecord. Null
// means a row out of range or no memory; a partly copied record is released first.
tChLogEvalRecord *ChLogEvalGetRecord(const tChLogEval *list, uint32_t row)
{
    if (!list || row >= list->count)
        return nullptr;
    const tChLogEvalRecord &source = list->records[row];
    auto *copy = static_cast<tChLogEvalRecord *>(std::calloc(1, sizeof(tChLogEvalRecord)));
    if (!copy)
        return nullptr;
    std::memcpy(copy->verdicts, source.verdicts, sizeof copy->verdicts);
    if (!copyPairList(source.all, copy->all) || !copyPairList(source.adjacent, copy->adjacent) ||
        !copyPairList(source.analogDigital, copy->analogDigital)) {
        ChLogEvalFreeRecord(copy);
        return nullptr;
    }
    return copy;
}

void ChLogEvalFreeRecord(tChLogEvalRecord *record)
{
    if (!record)
        return;
    freeRecordLists(*record);
    std::free(record);
}

// A row verdict fails only as BELOW or ABOVE, so UNTESTABLE is tolerated there, while in the pair
// lists anything other than PASS is a failure. A missing record counts as not failed.
int ChLogEvalRecordFailed(const tChLogEvalRecord *record)
{
    if (!record)
        return 0;
    for (uint32_t verdict : record->verdicts) {
        if (verdict == CHLOG_VERDICT_BELOW || verdict == CHLOG_VERDICT_ABOVE)
            return 1;
    }
    for (const tChLogEvalPairList *list : {&record->all, &record->adjacent, &record->analogDigital}) {
        for (uint32_t i = 0; i < list->count && list->pairs; ++i) {
            if (list->pairs[i].verdict != CHLOG_VERDICT_PASS)
                return 1;
        }
    }
    return 0;
}

// Copies the summary out, so it stays usable after the list is freed; -1 for a missing argument.
int ChLogEvalGetSummary(const tChLogEval *list, tChLogLevelSummary *summary)
{
    if (!list || !summary)
        return -1;
    std::memcpy(summary, &list->summary, sizeof *summary);
    return 0;
}

// Each record's pair lists must go before the array that holds their pointers. Spare slots beyond
// the count own no lists.
void ChLogEvalFree(tChLogEval *list)
{
    if (!list)
        return;
    for (uint32_t i = 0; i < list->count && list->records; ++i)
        freeRecordLists(list->records[i]);
    std::free(list->records);
    std::free(list);
}
