/*
 * Matches a channel plan against a TV channel system by frequency, and builds plans, coverage
 * lists and row maps from that system. The comparators share one meaning of order (1 for an
 * element below the key, -1 above, 0 on it), so the searches and the stepwise walks can test a
 * position the same way. Both lists have to be in ascending frequency, since the walks stop at the
 * first channel that lies too far on. The plan builders go through ChPlanAddFromTemplate. Lists
 * and maps are allocated with calloc and belong to the caller until passed to the matching free
 * function.
 */
#include "channels/chtemplate.h"

#include "base/numutil.h"
#include "base/textutil.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The unsigned count is capped at INT32_MAX, because indexes here are int with -1 for none and a
// larger count would turn negative in the conversion.
int templateCount(const tTvSystem *tpl)
{
    return int(std::min<uint32_t>(TvSysCount(tpl), INT32_MAX));
}

// A negative count is taken as 0, so the loops and searches see an empty plan and the comparison
// with an unsigned index in TplNextFreeChannel stays meaningful.
int planCount(const tChPlan *plan)
{
    return std::max<int32_t>(ChPlanCount(plan), 0);
}

// Equal edges mark a single carrier. The comparators need the difference because a carrier holds
// its own frequency, although that frequency is also its upper edge.
bool hasWidth(const tChPlan *plan, uint32_t j)
{
    return ChPlanGetLowerEdge(plan, j) != ChPlanGetUpperEdge(plan, j);
}

// Copies at most size - 1 characters of a text field of fieldSize bytes; nothing for no buffer.
void copyText(char *buffer, size_t size, const char *text, size_t fieldSize)
{
    if (buffer == nullptr || size == 0) {
        return;
    }
    // strnlen stops at the end of the field, so a text that fills it without a NUL is not read
    // past. With size 4, "CH21" is cut to "CH2".
    const size_t length = text != nullptr ? std::min(strnlen(text, fieldSize), size - 1) : 0;
    if (length > 0) {
        std::memcpy(buffer, text, length);
    }
    buffer[length] = '\0';
}

// The template channel the search reports for f: the one holding it, else the nearest (-1 for an
// empty template).
int foundOrNearest(const tTvSystem *tpl, uint32_t f)
{
    int nearest = -1;
    const int t = TplFindChannel(tpl, f, &nearest);
    return t >= 0 ? t : nearest;
}

// Order of template channel t against f: 1 when it ends at or below f, -1 when it starts above f,
// 0 when it holds f. t must be a valid index.
int compareTemplate(const tTvSystem *tpl, int t, uint32_t f)
{
    return TplCompareFreq(tpl, t, &f);
}

// Order of plan channel j against template channel t: 1 below it, -1 above it, 0 overlapping. The
// plan channel is the element and the template channel the key, so the signs are those of the plan
// channel.
int compareRange(const tChPlan *plan, int j, const tTvSystem *tpl, int t)
{
    const tTplRange range = {TvSysLowerEdge(tpl, uint32_t(t)), TvSysUpperEdge(tpl, uint32_t(t))};
    return TplRangeCompare(plan, j, &range);
}

// The plan is asked first, so a name given to a plan channel wins over the template's name for the
// same frequency. The template name is used only when no plan channel holds f.
void nameAt(const tTvSystem *tpl, const tChPlan *plan, uint32_t f, char *buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return;
    }
    const int j = ChPlanFindChannel(plan, f, nullptr);
    if (j >= 0) {
        ChPlanGetChName(plan, uint32_t(j), buffer, size);
        return;
    }
    const int t = TplFindChannel(tpl, f, nullptr);
    copyText(buffer, size, t >= 0 ? TvSysChannelName(tpl, uint32_t(t)) : nullptr, sizeof(tTvChannel::name));
}

// Number of the template channel holding plan channel j's frequency, or -1.
int templateOfPlanChannel(const tTvSystem *tpl, const tChPlan *plan, int j)
{
    return TplFindChannel(tpl, ChPlanGetFreq(plan, uint32_t(j)), nullptr);
}

// Walks the plan from j in steps of step for the first channel outside template channel t; answers
// it when its template channel is t + step and touches t edge to edge, else -1.
int adjacentInDirection(const tTvSystem *tpl, const tChPlan *plan, int j, int step, int t)
{
    const int count = planCount(plan);
    for (; j >= 0 && j < count; j += step) {
        const int other = templateOfPlanChannel(tpl, plan, j);
        // Plan channels in a gap of the template, or sharing template channel t with the starting
        // one, say nothing about the neighbour, so the walk passes over them.
        if (other < 0 || other == t) {
            continue;
        }
        // Frequencies ascend, so once a plan channel lies beyond the neighbouring template
        // channel, the channels further on cannot lie inside it either.
        if (other != t + step) {
            return -1;
        }
        // Going down, the neighbour's upper edge must equal t's lower edge, and going up the
        // reverse. A gap of a single Hz already means not adjacent.
        const bool touching = step < 0
                                  ? TvSysUpperEdge(tpl, uint32_t(other)) == TvSysLowerEdge(tpl, uint32_t(t))
                                  : TvSysLowerEdge(tpl, uint32_t(other)) == TvSysUpperEdge(tpl, uint32_t(t));
        return touching ? j : -1;
    }
    return -1;
}

// Row numbers of the plan's channels before fitting (see TplRowMap).
std::vector<uint32_t> numberRows(const tTvSystem *tpl, const tChPlan *plan, int n)
{
    std::vector<uint32_t> rows(size_t(n), 0);
    const int templates = templateCount(tpl);
    int t = 0;
    uint32_t r = 0;
    bool previousInT = false;
    // A merge of two ascending lists: each turn moves on either the template or the plan. With
    // template channels 0-10, 10-20 and 20-30 and plan frequencies 5 and 25, the first gets row 0,
    // the empty middle channel takes row 1 and the second gets row 2.
    for (int j = 0; j < n;) {
        const uint32_t f = ChPlanGetFreq(plan, uint32_t(j));
        // Past the last template channel the order is set to -1, so the remaining plan channels
        // simply get consecutive rows.
        const int order = t < templates ? compareTemplate(tpl, t, f) : -1;
        if (order > 0) {
            ++t;
            // The template channel being left takes a row of its own only if the last plan channel
            // was not inside it; otherwise that plan channel's row already stands for it.
            if (!previousInT) {
                ++r;
            }
            previousInT = false;
        } else {
            // Several plan channels inside one template channel each get their own row, so the
            // numbers rise strictly. fitRows depends on that, as its differences are unsigned.
            rows[size_t(j)] = r++;
            previousInT = order == 0;
            ++j;
        }
    }
    return rows;
}

// Closes the first gaps in the numbers until the last one is below limit (n <= limit).
void fitRows(std::vector<uint32_t> &rows, uint32_t limit)
{
    const size_t n = rows.size();
    // Rows 0, 2, 5 with limit 4: the gap before 2 is closed, giving 0, 1, 4, then the gap before
    // the last shrinks by one, giving 0, 1, 3. rows must not be empty, since the last element is
    // read at once.
    while (rows[n - 1] >= limit) {
        size_t at = n;
        uint32_t gap = 0;
        // Rows before the first plan channel count as a gap too, and being the first one it is
        // closed before those between channels.
        if (rows[0] > 0) {
            at = 0;
            gap = rows[0];
        } else {
            for (size_t k = 0; k + 1 < n; ++k) {
                if (rows[k + 1] - rows[k] > 1) {
                    at = k + 1;
                    gap = rows[k + 1] - rows[k] - 1;
                    break;
                }
            }
        }
        if (at == n) {
            return; // no gap: cannot happen while n <= limit
        }
        // Takes no more than the gap holds, so the numbers stay distinct, and no more than is
        // needed to bring the last one to limit - 1. Both amounts are at least 1, so every pass
        // makes progress.
        const uint32_t lower = std::min(gap, rows[n - 1] - limit + 1);
        for (size_t k = at; k < n; ++k) {
            rows[k] -= lower;
        }
    }
}

} // namespace

// The upper edge is exclusive: with neighbours 100-107 and 107-114, the frequency 107 gives 1 for
// the first and 0 for the second, so touching channels never both hold it.
int TplCompareFreq(const void *base, int index, const void *key)
{
    const tTvSystem *tpl = static_cast<const tTvSystem *>(base);
    const uint32_t f = *static_cast<const uint32_t *>(key);
    if (TvSysUpperEdge(tpl, uint32_t(index)) <= f) {
        return 1;
    }
    if (f < TvSysLowerEdge(tpl, uint32_t(index))) {
        return -1;
    }
    return 0;
}

// A channel with width ends just before its upper edge. For a carrier at 500 both edges are 500,
// so only hasWidth keeps the frequency 500 from being reported as above it.
int ChPlanCompareFreq(const void *base, int index, const void *key)
{
    const tChPlan *plan = static_cast<const tChPlan *>(base);
    const uint32_t f = *static_cast<const uint32_t *>(key);
    const uint32_t j = uint32_t(index);
    const uint32_t upper = ChPlanGetUpperEdge(plan, j);
    if (upper < f || (upper == f && hasWidth(plan, j))) {
        return 1;
    }
    if (ChPlanGetLowerEdge(plan, j) > f) {
        return -1;
    }
    return 0;
}

// Touching is not overlapping: for the range 100-107, a plan channel 93-100 gives 1 and one
// starting at 107 gives -1. A carrier at exactly 100 gives 0, as it lies inside the range.
int TplRangeCompare(const void *base, int index, const void *key)
{
    const tChPlan *plan = static_cast<const tChPlan *>(base);
    const tTplRange *range = static_cast<const tTplRange *>(key);
    const uint32_t j = uint32_t(index);
    if (range->hi <= ChPlanGetLowerEdge(plan, j)) {
        return -1;
    }
    const uint32_t upper = ChPlanGetUpperEdge(plan, j);
    if (upper < range->lo || (upper == range->lo && hasWidth(plan, j))) {
        return 1;
    }
    return 0;
}

// A null template is answered here like an empty one, with nearest set to -1, so callers can test
// nearest without checking the template first.
int TplFindChannel(const tTvSystem *tpl, uint32_t f, int *nearest)
{
    if (tpl == nullptr) {
        if (nearest != nullptr) {
            *nearest = -1;
        }
        return -1;
    }
    return BinarySearch(tpl, templateCount(tpl), &f, TplCompareFreq, nearest);
}

int ChPlanFindChannel(const tChPlan *plan, uint32_t f, int *nearest)
{
    if (plan == nullptr) {
        if (nearest != nullptr) {
            *nearest = -1;
        }
        return -1;
    }
    return BinarySearch(plan, planCount(plan), &f, ChPlanCompareFreq, nearest);
}

// Turns template channel t into a frequency range and searches the plan for it. A negative t is
// accepted and answers -1, so results of the find functions can be passed straight in.
int ChPlanFindOverlap(const tTvSystem *tpl, const tChPlan *plan, int t, uint32_t flags)
{
    if (tpl == nullptr || plan == nullptr || t < 0) {
        return -1;
    }
    const tTplRange range = {TvSysLowerEdge(tpl, uint32_t(t)), TvSysUpperEdge(tpl, uint32_t(t))};
    // An edge of 0 is taken as no range, so a template channel starting at 0 Hz finds no overlap.
    if (range.lo == 0 || range.hi == 0) {
        return -1;
    }
    const int j = BinarySearch(plan, planCount(plan), &range, TplRangeCompare, nullptr);
    // The audio value -1 marks a channel that is not analog. Only the channel the search met is
    // tested; another analog channel overlapping the same range is not looked for.
    if (j >= 0 && (flags & TPL_OVERLAP_ANALOG) != 0 && ChPlanGetAudio(plan, uint32_t(j)) == -1) {
        return -1;
    }
    return j;
}

int ChPlanFindOverlapByNumber(const tTvSystem *tpl, const tChPlan *plan, const char *text, uint32_t flags)
{
    const int t = TvSysFindNumber(tpl, text);
    return t >= 0 ? ChPlanFindOverlap(tpl, plan, t, flags) : -1;
}

void TplNumberAt(const tTvSystem *tpl, uint32_t f, char *buffer, size_t size)
{
    const int t = TplFindChannel(tpl, f, nullptr);
    copyText(buffer, size, t >= 0 ? TvSysNumber(tpl, uint32_t(t)) : nullptr, sizeof(tTvChannel::number));
}

void TplNameAt(const tTvSystem *tpl, const tChPlan *plan, uint32_t f, char *buffer, size_t size)
{
    nameAt(tpl, plan, f, buffer, size);
}

// Shares its body with TplNameAt, which also leaves an empty text when neither list holds f.
void TplNameAtOrEmpty(const tTvSystem *tpl, const tChPlan *plan, uint32_t f, char *buffer, size_t size)
{
    nameAt(tpl, plan, f, buffer, size);
}

// The result tells which list the index belongs to: 1 for the plan, 0 for the template. A caller
// must look at it before using the index.
int TplLocate(const tTvSystem *tpl, const tChPlan *plan, uint32_t f, int *index)
{
    if (index == nullptr) {
        return 0;
    }
    const int j = ChPlanFindChannel(plan, f, nullptr);
    if (j >= 0) {
        *index = j;
        return 1;
    }
    // Without a plan channel at f, the template channel there, or the nearest, widens the search
    // to its whole range, so a plan channel elsewhere in the same raster position is still found.
    const int t = foundOrNearest(tpl, f);
    const int overlap = ChPlanFindOverlap(tpl, plan, t, 0);
    if (overlap >= 0) {
        *index = overlap;
        return 1;
    }
    *index = t;
    return 0;
}

int ChPlanNeighbour(const tChPlan *plan, uint32_t f, uint32_t flags)
{
    int k = -1;
    ChPlanFindChannel(plan, f, &k);
    if (k < 0) {
        return -1;
    }
    const int count = planCount(plan);
    // The nearest channel may lie on either side of f, so it is compared again. With carriers at
    // 200 and 300, f = 250 and looking up, nearest 200 gives order 1 and moves on to 300, while
    // nearest 300 is already the answer.
    const int order = ChPlanCompareFreq(plan, k, &f);
    int step = -1;
    if ((flags & CH_NEIGHBOUR_ABOVE) != 0) {
        step = 1;
        if (order >= 0) {
            ++k;
        }
    } else if (order <= 0) {
        --k;
    }
    if ((flags & CH_NEIGHBOUR_WIDEBAND) != 0) {
        // A minimum bandwidth of -1 means no bandwidth range. Running off either end leaves k at
        // -1 or count, which the return turns into -1.
        while (k >= 0 && k < count && ChPlanGetBandwidthMin(plan, uint32_t(k)) == -1) {
            k += step;
        }
    }
    return k >= 0 && k < count ? k : -1;
}

int TplNextFreeChannel(const tTvSystem *tpl, const tChPlan *plan, uint32_t i)
{
    const int count = planCount(plan);
    if (tpl == nullptr || plan == nullptr || i >= uint32_t(count)) {
        return -1;
    }
    const int templates = templateCount(tpl);
    const uint32_t f = ChPlanGetFreq(plan, i);
    int t = foundOrNearest(tpl, f);
    // A template channel that holds f or lies below it is not above plan channel i, so the search
    // starts one further. If the nearest already lies above f, it is the start itself.
    if (t >= 0 && compareTemplate(tpl, t, f) >= 0) {
        ++t;
    }
    if (t < 0 || t >= templates) {
        return -1;
    }
    int j = int(i) + 1;
    if (j >= count) {
        return t;
    }
    // A pass compares plan channels from j on with template channel t; a channel overlapping t
    // moves the search on to t + 1 starting again at that channel.
    int previous = 1; // order of the channel compared before, 1 (below) at the start of a pass
    bool first = true;
    for (; j < count; ++j) {
        // With channel i in template channel 0 and later ones in 1 and 3, t starts at 1. The first
        // later channel overlaps it and the next lies above, so t becomes 2 and the first is
        // compared again. It is now below, the next is still above, and 2 is the answer.
        const int order = compareRange(plan, j, tpl, t);
        if (order < 0) {
            if (first || previous > 0) {
                return t;
            }
            if (++t >= templates) {
                return -1;
            }
            j -= 2; // the loop steps back on to the overlapping channel
            first = true;
            previous = 1;
            continue;
        }
        previous = order;
        first = false;
    }
    // The plan ran out: t is free if the last channel compared lies below it, otherwise that
    // channel overlaps t and the one after is taken if the template has it.
    if (previous > 0) {
        return t;
    }
    return t + 1 < templates ? t + 1 : -1;
}

int ChPlanAdjacentChannels(const tTvSystem *tpl, const tChPlan *plan, uint32_t i, int *below, int *above)
{
    // Both outputs are set before the index is checked, so every early return leaves them at -1. A
    // null output means that side is not searched.
    if (below != nullptr) {
        *below = -1;
    }
    if (above != nullptr) {
        *above = -1;
    }
    if (tpl == nullptr || plan == nullptr || i >= uint32_t(planCount(plan))) {
        return 0;
    }
    const int t = templateOfPlanChannel(tpl, plan, int(i));
    if (t < 0) {
        return 0;
    }
    int found = 0;
    if (below != nullptr) {
        *below = adjacentInDirection(tpl, plan, int(i) - 1, -1, t);
        found |= *below >= 0;
    }
    if (above != nullptr) {
        *above = adjacentInDirection(tpl, plan, int(i) + 1, 1, t);
        found |= *above >= 0;
    }
    return found;
}

void TplChannelLabel(const tTvSystem *tpl, uint32_t i, char *buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return;
    }
    const char *name = TvSysChannelName(tpl, i);
    const char *number = TvSysNumber(tpl, i);
    if (name == nullptr || number == nullptr) {
        buffer[0] = '\0';
    } else if (strnlen(name, sizeof(tTvChannel::name)) > 0) {
        copyText(buffer, size, name, sizeof(tTvChannel::name));
    } else {
        // The precision limits the read to the number field, which may have no NUL. A number "21"
        // becomes "21 ch".
        TextPrintN(buffer, size, "%.*s ch", int(sizeof(tTvChannel::number)), number);
    }
}

void TplGetChannelLabel(const tTvSystem *tpl, uint32_t i, char *buffer, size_t size)
{
    TplChannelLabel(tpl, i, buffer, size);
}

// A digital channel is placed at the template channel's centre and an analog one at its vision
// carrier, then its remaining settings are filled in at the index ChPlanAddNew answered.
int ChPlanAddFromTemplate(tChPlan *plan, const tTvSystem *tpl, uint32_t i, uint32_t flags)
{
    if (plan == nullptr || tpl == nullptr || i >= TvSysCount(tpl)) {
        return 0;
    }
    const bool digital = (flags & TPL_BUILD_DIGITAL) != 0;
    const int32_t j = digital ? ChPlanAddNew(plan, CH_TYPE_DIGITAL, TvSysCentre(tpl, i), nullptr)
                              : ChPlanAddNew(plan, CH_TYPE_ANALOG, TvSysVisionCarrier(tpl, i), nullptr);
    if (j < 0) {
        return 0;
    }
    const uint32_t at = uint32_t(j);
    // With TPL_LABEL_SIZE 11, a name or label is cut to 10 characters before it reaches the plan.
    char name[TPL_LABEL_SIZE];
    if ((flags & TPL_BUILD_LABELS) != 0) {
        TplChannelLabel(tpl, i, name, sizeof name);
    } else {
        copyText(name, sizeof name, TvSysChannelName(tpl, i), sizeof(tTvChannel::name));
    }
    ChPlanSetChName(plan, at, name);
    if (digital) {
        ChPlanSetBandwidth(plan, at, TvSysChannelBandwidth(tpl, i));
        ChPlanSetSnr(plan, at, CH_SNR_OUTBAND);
    } else {
        ChPlanSetStandard(plan, at, TvSysStandard(tpl, i));
        ChPlanSetSystem(plan, at, CH_COLOR_AUTO);
        ChPlanSetAudio(plan, at, CH_AUDIO_MONO);
        ChPlanSetSnr(plan, at, CH_SNR_INBAND);
    }
    return 1;
}

int ChPlanAddTemplateChannel(tChPlan *plan, const tTvSystem *tpl, uint32_t i, uint32_t flags)
{
    return ChPlanAddFromTemplate(plan, tpl, i, flags);
}

tChPlan *ChPlanFromTvSystem(const tTvSystem *tpl, uint32_t flags)
{
    if (tpl == nullptr) {
        return nullptr;
    }
    const uint32_t count = TvSysCount(tpl);
    tChPlan *plan =
        ChPlanNew((flags & TPL_BUILD_FULL_ROOM) != 0 ? uint32_t(CHPLAN_MAX_CHANNELS) : count, nullptr);
    if (plan == nullptr) {
        return nullptr;
    }
    char name[CHPLAN_NAME_SIZE];
    TvSysName(tpl, name, sizeof name);
    ChPlanSetName(plan, name);
    // All or nothing: one refused channel frees the whole plan, so a caller never gets a partly
    // filled one.
    for (uint32_t i = 0; i < count; ++i) {
        if (!ChPlanAddFromTemplate(plan, tpl, i, flags)) {
            ChPlanFree(plan);
            return nullptr;
        }
    }
    return plan;
}

tChPlan *ChPlanFromTvSystemIndex(uint32_t index, uint32_t flags)
{
    tTvSystem *tpl = TvSysOpen(index, nullptr);
    if (tpl == nullptr) {
        return nullptr;
    }
    tChPlan *plan = ChPlanFromTvSystem(tpl, flags);
    // The system is open only during the build and is closed whether or not the build succeeded.
    TvSysClose(tpl);
    return plan;
}

tChPlan *ChPlanFromTvChannel(const tTvSystem *tpl, uint32_t i, uint32_t flags)
{
    if (tpl == nullptr) {
        return nullptr;
    }
    tChPlan *plan =
        ChPlanNew((flags & TPL_BUILD_FULL_ROOM) != 0 ? uint32_t(CHPLAN_MAX_CHANNELS) : 1u, nullptr);
    if (plan == nullptr) {
        return nullptr;
    }
    // An index outside the template is refused here, and the new plan is freed rather than
    // returned empty.
    if (!ChPlanAddFromTemplate(plan, tpl, i, flags)) {
        ChPlanFree(plan);
        return nullptr;
    }
    return plan;
}

// Template channels 10-20, 20-30 and 40-50 over 15 to 45 give {15, 20, 0}, {20, 30, 1}, {40, 45,
// 2} and the end entry, so the answer is 4. The gap from 30 to 40 gets no entry.
int TplCoverage(const tTvSystem *tpl, uint32_t from, uint32_t to, tTplCoverage *list)
{
    int n = 0;
    const int templates = templateCount(tpl);
    uint32_t f = from;
    while (f < to) {
        int nearest = -1;
        const int t = TplFindChannel(tpl, f, &nearest);
        if (t >= 0) {
            const uint32_t upper = TvSysUpperEdge(tpl, uint32_t(t));
            if (list != nullptr) {
                list[n] = tTplCoverage{f, std::min(upper, to), t};
            }
            ++n;
            // The upper edge lies above any frequency the channel holds, so f always advances and
            // the loop ends.
            f = upper;
            continue;
        }
        // The first template channel lying entirely above f.
        int above = nearest;
        if (above >= 0 && compareTemplate(tpl, above, f) >= 0) {
            ++above;
        }
        if (above < 0 || above >= templates) {
            break;
        }
        f = TvSysLowerEdge(tpl, uint32_t(above));
    }
    if (list != nullptr) {
        list[n] = tTplCoverage{0, 0, -1};
    }
    return n + 1;
}

tTplCoverage *TplCoverageList(const tTvSystem *tpl, uint32_t from, uint32_t to)
{
    if (from >= to) {
        return nullptr;
    }
    // A first pass without a list only counts, and the second fills exactly that many entries. The
    // count includes the end entry, so it is at least 1.
    const int n = TplCoverage(tpl, from, to, nullptr);
    tTplCoverage *list = static_cast<tTplCoverage *>(std::calloc(size_t(n), sizeof(tTplCoverage)));
    if (list != nullptr) {
        TplCoverage(tpl, from, to, list);
    }
    return list;
}

void TplCoverageListFree(tTplCoverage *list)
{
    std::free(list);
}

uint16_t *TplRowMap(const tTvSystem *tpl, const tChPlan *plan, uint16_t limit)
{
    const int n = planCount(plan);
    // Distinct row numbers below limit exist only for at most limit channels, so a larger plan is
    // refused before fitRows. An empty plan must also stop here, as fitRows reads the last
    // element.
    if (tpl == nullptr || n < 1 || n > int(limit)) {
        return nullptr;
    }
    std::vector<uint32_t> rows = numberRows(tpl, plan, n);
    fitRows(rows, limit);
    uint16_t *map = static_cast<uint16_t *>(std::calloc(size_t(n), sizeof(uint16_t)));
    if (map != nullptr) {
        for (int j = 0; j < n; ++j) {
            // After fitting, each number is below a 16-bit limit, so the narrowing loses nothing.
            map[j] = uint16_t(rows[size_t(j)]);
        }
    }
    return map;
}

void TplRowMapFree(uint16_t *map)
{
    std::free(map);
}

int TplRowCount(const tTvSystem *tpl, const tChPlan *plan, const uint16_t *map)
{
    const int n = planCount(plan);
    // numberRows gives no row to template channels above the last plan channel, so the template's
    // count is taken into account here.
    int rows = std::max(n, templateCount(tpl));
    if (map != nullptr && n > 0) {
        // Row numbers rise with the plan index, so the last entry is the largest.
        rows = std::max(rows, int(map[n - 1]) + 1);
    }
    return rows;
}
