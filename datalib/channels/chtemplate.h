// Channel templates: a built-in TV channel system used as a raster against which a channel plan is
// matched, labelled and built. A template channel holds the frequencies from its lower edge up to,
// but not including, its upper edge; a plan channel with a width likewise, and a single carrier or FM
// channel only its own frequency. Both lists are in ascending frequency and every search here is a
// BinarySearch over one of them. The module owns no state: it reads an open tTvSystem and reads or
// extends a tChPlan.
//
// Lookups that answer an index answer -1 for none, and also for a null template or plan or an index
// outside the plan; flags answer 0 and pointers null in those cases. Text results are cut to
// size - 1 characters and always end with a NUL; a null buffer or a size of 0 is left alone.
#pragma once

#include "channels/chplan.h"
#include "channels/tvstd.h"

#include <cstddef>
#include <cstdint>

// Flags of ChPlanFindOverlap: the overlapping plan channel counts only when it is analog.
enum
{
    TPL_OVERLAP_ANALOG = 1
};

// Flags of ChPlanNeighbour: look above f (else below); take only channels with a bandwidth range
// (digital, J.83, DVB-T, DVB-T2).
enum
{
    CH_NEIGHBOUR_ABOVE = 1,
    CH_NEIGHBOUR_WIDEBAND = 2
};

// Flags of the plan builders: digital channels at the template centres (else analog at the vision
// carriers); room for 240 channels (else for the channels built); channel names from the labels
// (else from the template names).
enum
{
    TPL_BUILD_DIGITAL = 1,
    TPL_BUILD_FULL_ROOM = 2,
    TPL_BUILD_LABELS = 4
};

// Size of a template channel label as the plan builders write it into a channel name.
enum
{
    TPL_LABEL_SIZE = 11
};

// One stretch of a frequency range inside template channel `channel` (Hz, to exclusive). A list
// ends with {0, 0, -1}.
struct tTplCoverage
{
    uint32_t from;
    uint32_t to;
    int32_t channel;
};
static_assert(sizeof(tTplCoverage) == 12, "a coverage entry is 12 bytes");

// A frequency range {lo, hi}, hi exclusive: the key of TplRangeCompare.
struct tTplRange
{
    uint32_t lo;
    uint32_t hi;
};

// --- Comparators for BinarySearch --------------------------------------------------------------
// 1: element index lies entirely below the key; -1: entirely above; 0: it holds (or overlaps) it.

// base a const tTvSystem *, key a const uint32_t * frequency.
int TplCompareFreq(const void *base, int index, const void *key);
// base a const tChPlan *, key a const uint32_t * frequency.
int ChPlanCompareFreq(const void *base, int index, const void *key);
// base a const tChPlan *, key a const tTplRange *.
int TplRangeCompare(const void *base, int index, const void *key);

// --- Lookups -----------------------------------------------------------------------------------

// The template (plan) channel holding f, or -1; *nearest (when given) as BinarySearch reports it,
// -1 for an empty list.
int TplFindChannel(const tTvSystem *tpl, uint32_t f, int *nearest);
int ChPlanFindChannel(const tChPlan *plan, uint32_t f, int *nearest);

// A plan channel overlapping template channel t (the first one the search meets), or -1; with
// TPL_OVERLAP_ANALOG -1 unless that channel is analog.
int ChPlanFindOverlap(const tTvSystem *tpl, const tChPlan *plan, int t, uint32_t flags);
// ChPlanFindOverlap for the template channel numbered text; -1 when none has that number.
int ChPlanFindOverlapByNumber(const tTvSystem *tpl, const tChPlan *plan, const char *text, uint32_t flags);

// The number text of the template channel holding f, else an empty text.
void TplNumberAt(const tTvSystem *tpl, uint32_t f, char *buffer, size_t size);
// The name of the plan channel holding f, else of the template channel holding f, else empty.
void TplNameAt(const tTvSystem *tpl, const tChPlan *plan, uint32_t f, char *buffer, size_t size);
void TplNameAtOrEmpty(const tTvSystem *tpl, const tChPlan *plan, uint32_t f, char *buffer, size_t size);

// 1 with *index the plan channel holding f, or else the plan channel overlapping the template
// channel holding f (or the nearest one); 0 with *index that template channel (-1 for an empty
// template). 0 without touching anything for a null index.
int TplLocate(const tTvSystem *tpl, const tChPlan *plan, uint32_t f, int *index);

// The plan channel next below f (or above, CH_NEIGHBOUR_ABOVE); with CH_NEIGHBOUR_WIDEBAND the next
// one in that direction that has a bandwidth range; -1 when there is none.
int ChPlanNeighbour(const tChPlan *plan, uint32_t f, uint32_t flags);

// The first template channel above plan channel i that no later plan channel overlaps, or -1.
int TplNextFreeChannel(const tTvSystem *tpl, const tChPlan *plan, uint32_t i);

// The plan channels lying in the template channels right below and right above the one holding
// plan channel i, when those template channels touch it edge to edge; each out value -1 for none.
// 1 when one of the asked values holds a channel, else 0.
int ChPlanAdjacentChannels(const tTvSystem *tpl, const tChPlan *plan, uint32_t i, int *below, int *above);

// Label of template channel i: its name, or "<number> ch" when it has none; empty for a null
// template or an index outside it.
void TplChannelLabel(const tTvSystem *tpl, uint32_t i, char *buffer, size_t size);
void TplGetChannelLabel(const tTvSystem *tpl, uint32_t i, char *buffer, size_t size);

// --- Plans from a template ---------------------------------------------------------------------

// Adds template channel i to the plan (TPL_BUILD_DIGITAL, TPL_BUILD_LABELS): 1 done, 0 refused.
int ChPlanAddFromTemplate(tChPlan *plan, const tTvSystem *tpl, uint32_t i, uint32_t flags);
int ChPlanAddTemplateChannel(tChPlan *plan, const tTvSystem *tpl, uint32_t i, uint32_t flags);
// A new plan named after the template holding every template channel in order; null when a channel
// is refused or memory runs out. Free it with ChPlanFree.
tChPlan *ChPlanFromTvSystem(const tTvSystem *tpl, uint32_t flags);
// ChPlanFromTvSystem over built-in system index 0-3; null for another index.
tChPlan *ChPlanFromTvSystemIndex(uint32_t index, uint32_t flags);
// A new plan holding template channel i only; null when it is refused.
tChPlan *ChPlanFromTvChannel(const tTvSystem *tpl, uint32_t i, uint32_t flags);

// --- Coverage and row maps ---------------------------------------------------------------------

// How [from, to) is covered by template channels: the number of entries including the final
// {0, 0, -1}, written to list when it is given (it must have room for them all).
int TplCoverage(const tTvSystem *tpl, uint32_t from, uint32_t to, tTplCoverage *list);
// A new coverage list (null when from >= to or memory runs out), freed by TplCoverageListFree.
tTplCoverage *TplCoverageList(const tTvSystem *tpl, uint32_t from, uint32_t to);
void TplCoverageListFree(tTplCoverage *list);

// The rows of a joint view of template and plan: one rising row number per plan channel, with a row
// of its own for each template channel that holds no plan channel, squeezed so that every number is
// below limit. Null unless the plan has 1 to limit channels. Freed by TplRowMapFree.
uint16_t *TplRowMap(const tTvSystem *tpl, const tChPlan *plan, uint16_t limit);
void TplRowMapFree(uint16_t *map);
// The largest of the plan's channel count, the map's last number + 1 and the template's channel
// count. The map, when given, must be the plan's own (one number per channel).
int TplRowCount(const tTvSystem *tpl, const tChPlan *plan, const uint16_t *map);
