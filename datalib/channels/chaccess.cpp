// Channel accessors with their ranges and value lists, record copies, and the editing of the channel
// list: insert, add, re-type, re-tune and re-sort, keeping the plan in ascending frequency.
#include "channels/chfields.h"
#include "channels/chplan.h"
#include "channels/tvstd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace ChFields;

namespace {

// Lets callers pass a null code when they don't need the reason, as ChPlanResort does.
void setCode(int *code, int value)
{
    if (code != nullptr) {
        *code = value;
    }
}

typedef void (*tFieldPut)(tChannel &, uint32_t);
// The getters below dereference a record only after its rule has answered non-zero, so they rely
// on each rule answering 0 for the null that channelAt gives for a bad index.
typedef int (*tFieldRule)(const tChannel *);

// Writes the codes 0..highest that the rule allows when put into a copy of channel i.
int listCodes(const tChPlan *plan, uint32_t i, uint32_t *out, uint32_t maximum, uint32_t highest,
              tFieldPut put, tFieldRule rule)
{
    const tChannel *c = channelAt(plan, i);
    if (c == nullptr || out == nullptr) {
        return 0;
    }
    uint32_t written = 0;
    // The highest code is itself tried. The loop also ends when out is full, so the result counts
    // the codes written, not all that are allowed: with three allowed codes and a maximum of 2,
    // the first two are written and 2 is returned.
    for (uint32_t code = 0; code <= highest && written < maximum; ++code) {
        // A fresh copy for each code leaves the plan untouched and lets the rule judge the code
        // together with the channel's other fields, such as audio against the standard.
        tChannel candidate = *c;
        put(candidate, code);
        if (rule(&candidate)) {
            out[written++] = code;
        }
    }
    return int(written);
}

uint32_t carrier(uint32_t freq, int32_t offset)
{
    // The marker must be caught before the addition. A negative offset works through unsigned
    // wrap-around: 100000000 plus uint32_t(-500000) gives 99500000.
    return offset == int32_t(CH_NO_OFFSET) ? CH_NO_FREQ : freq + uint32_t(offset);
}

} // namespace

uint32_t ChPlanGetFreqMin(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    // The limits follow from the type alone; the channel's present frequency plays no part.
    return c != nullptr ? ChFreqMin(type(*c)) : CH_NO_FREQ;
}

uint32_t ChPlanGetFreqMax(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    return c != nullptr ? ChFreqMax(type(*c)) : CH_NO_FREQ;
}

uint32_t ChPlanGetLowerEdge(const tChPlan *plan, uint32_t i)
{
    // The null for a bad index is passed straight on, so ChLowerEdge decides the answer in that
    // case.
    return ChLowerEdge(channelAt(plan, i));
}

uint32_t ChPlanGetUpperEdge(const tChPlan *plan, uint32_t i)
{
    return ChUpperEdge(channelAt(plan, i));
}

int32_t ChPlanGetSnr(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    return ChSnrAllowed(c) ? int32_t(snr(*c)) : -1;
}

int32_t ChPlanGetStandard(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    return ChStandardFits(c) ? int32_t(standard(*c)) : -1;
}

int32_t ChPlanGetSystem(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    return ChSystemAllowed(c) ? int32_t(colorSystem(*c)) : -1;
}

int32_t ChPlanGetAudio(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    return ChAudioAllowed(c) ? int32_t(audio(*c)) : -1;
}

int32_t ChPlanGetSoundOffset(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    if (!ChStandardFits(c)) {
        return CH_NO_OFFSET;
    }
    // This offset is not stored in the record: the standard code selects a table row, and the row
    // holds the offset. A standard that does not fit is turned away first.
    return TvStdSoundOffset(uint32_t(TvStdRowOfStandard(standard(*c))));
}

uint32_t ChPlanGetSoundCarrier(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    // The null test comes first because c->freq is read for the call. A missing offset arrives as
    // CH_NO_OFFSET, which carrier turns into CH_NO_FREQ.
    return c != nullptr ? carrier(c->freq, ChPlanGetSoundOffset(plan, i)) : CH_NO_FREQ;
}

int32_t ChPlanGetAudio2Offset(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    return ChAudio2OffsetValid(c) ? audio2Offset(*c) : CH_NO_OFFSET;
}

uint32_t ChPlanGetAudio2Carrier(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    return c != nullptr ? carrier(c->freq, ChPlanGetAudio2Offset(plan, i)) : CH_NO_FREQ;
}

int32_t ChPlanGetAudio2OffsetMin(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    int32_t low = 0;
    int32_t high = 0;
    // The order of the tests matters: the validity check also covers a null c, and low is read
    // only after audio2Range has succeeded in filling it.
    return ChAudio2OffsetValid(c) && audio2Range(standard(*c), low, high) ? low : CH_NO_OFFSET;
}

int32_t ChPlanGetAudio2OffsetMax(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    int32_t low = 0;
    int32_t high = 0;
    return ChAudio2OffsetValid(c) && audio2Range(standard(*c), low, high) ? high : CH_NO_OFFSET;
}

int32_t ChPlanGetNoiseBw(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    // The record holds kHz in 14 bits, at most 16383, so the product in Hz fits an int32_t: 8000
    // becomes 8000000.
    return ChNoiseBwValid(c) ? int32_t(noiseBwKhz(*c) * 1000) : -1;
}

int32_t ChPlanGetNoiseBwMin(const tChPlan *plan, uint32_t i)
{
    // The limits are constants in Hz, but are given only while the channel's own noise bandwidth
    // is valid.
    return ChNoiseBwValid(channelAt(plan, i)) ? 250000 : -1;
}

int32_t ChPlanGetNoiseBwMax(const tChPlan *plan, uint32_t i)
{
    return ChNoiseBwValid(channelAt(plan, i)) ? 8000000 : -1;
}

int32_t ChPlanGetNoiseOffset(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    return ChNoiseOffsetValid(c) ? noiseOffsetKhz(*c) * 1000 : CH_NO_OFFSET;
}

uint32_t ChPlanGetNoiseCarrier(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    return c != nullptr ? carrier(c->freq, ChPlanGetNoiseOffset(plan, i)) : CH_NO_FREQ;
}

int32_t ChPlanGetNoiseOffsetMin(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    // Unlike the noise bandwidth limits, these depend on the frequency, so a re-tuned channel can
    // have different ones.
    return ChNoiseOffsetValid(c) ? noiseOffsetMin(c->freq) : CH_NO_OFFSET;
}

int32_t ChPlanGetNoiseOffsetMax(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    return ChNoiseOffsetValid(c) ? noiseOffsetMax(c->freq) : CH_NO_OFFSET;
}

int32_t ChPlanGetBandwidth(const tChPlan *plan, uint32_t i)
{
    return ChOccupiedBandwidth(channelAt(plan, i));
}

int32_t ChPlanGetBandwidthMin(const tChPlan *plan, uint32_t i)
{
    return ChBandwidthMin(channelAt(plan, i));
}

int32_t ChPlanGetBandwidthMax(const tChPlan *plan, uint32_t i)
{
    return ChBandwidth(channelAt(plan, i));
}

int32_t ChPlanGetQam(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    return ChQamAllowed(c) ? int32_t(qam(*c)) : -1;
}

int32_t ChPlanGetSymbolRate(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    // Given in kS/s as stored, without the scaling by 1000 that the noise getters apply.
    return ChSymbolRateValid(c) ? int32_t(symbolRate(*c)) : -1;
}

int32_t ChPlanGetSymbolRateMin(const tChPlan *plan, uint32_t i)
{
    return ChMinSymbolRate(channelAt(plan, i));
}

int32_t ChPlanGetSymbolRateMax(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    return ChSymbolRateValid(c) ? ChMaxSymbolRate(c) : -1;
}

int ChPlanListSnr(const tChPlan *plan, uint32_t i, uint32_t *out, uint32_t maximum)
{
    // The last code handed to listCodes bounds the search, here and in the four lists below; a
    // code above it would not be listed even if its rule allowed it.
    return listCodes(plan, i, out, maximum, CH_SNR_OUTBAND, setSnr, ChSnrAllowed);
}

int ChPlanListStandards(const tChPlan *plan, uint32_t i, uint32_t *out, uint32_t maximum)
{
    return listCodes(plan, i, out, maximum, CH_STD_N, setStandard, ChStandardFits);
}

int ChPlanListSystems(const tChPlan *plan, uint32_t i, uint32_t *out, uint32_t maximum)
{
    return listCodes(plan, i, out, maximum, CH_COLOR_NTSC, setColorSystem, ChSystemAllowed);
}

int ChPlanListAudio(const tChPlan *plan, uint32_t i, uint32_t *out, uint32_t maximum)
{
    return listCodes(plan, i, out, maximum, CH_AUDIO_DUAL, setAudio, ChAudioAllowed);
}

int ChPlanListQam(const tChPlan *plan, uint32_t i, uint32_t *out, uint32_t maximum)
{
    return listCodes(plan, i, out, maximum, CH_QAM256, setQam, ChQamAllowed);
}

int ChPlanListBandwidths(const tChPlan *plan, uint32_t i, uint32_t *out, uint32_t maximum)
{
    const tChannel *c = channelAt(plan, i);
    if (c == nullptr || out == nullptr || (type(*c) != CH_TYPE_DVBT && type(*c) != CH_TYPE_DVBT2)) {
        return 0;
    }
    const int32_t largest = ChBandwidth(c);
    uint32_t written = 0;
    // The candidates are 6, 7 and 8 MHz. With a largest of 7000000 the first two are written and 2
    // is returned. The comparison is signed, so a negative largest lists nothing.
    for (uint32_t hz = 6000000; hz <= 8000000 && written < maximum; hz += 1000000) {
        if (int32_t(hz) <= largest) {
            out[written++] = hz;
        }
    }
    return int(written);
}

// The caller owns the copy and releases it with ChPlanFreeChannel. Later changes to the plan do
// not reach it.
tChannel *ChPlanGetChannel(const tChPlan *plan, uint32_t i, int *code)
{
    const tChannel *c = channelAt(plan, i);
    if (c == nullptr) {
        setCode(code, CHPLAN_ERR_ARGUMENT);
        return nullptr;
    }
    auto *copy = static_cast<tChannel *>(std::malloc(sizeof(tChannel)));
    if (copy == nullptr) {
        setCode(code, CHPLAN_ERR_NO_MEMORY);
        return nullptr;
    }
    std::memcpy(copy, c, sizeof(tChannel));
    setCode(code, CHPLAN_OK);
    return copy;
}

int ChPlanFreeChannel(tChannel *record)
{
    if (record == nullptr) {
        return CHPLAN_ERR_ARGUMENT;
    }
    std::free(record);
    return CHPLAN_OK;
}

int ChPlanChannelEquals(const tChannel *record, const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    // Compares raw bytes, so differences in unused bits of the packed word or behind the end of
    // the name also count as unequal.
    return record != nullptr && c != nullptr && std::memcmp(record, c, sizeof(tChannel)) == 0 ? 1 : 0;
}

int32_t ChPlanInsert(const tChannel *record, tChPlan *plan, int *code)
{
    if (record == nullptr || plan == nullptr) {
        setCode(code, CHPLAN_ERR_ARGUMENT);
        return -1;
    }
    const bool fm = type(*record) == CH_TYPE_FM;
    // Room is tested before anything is written, so a refused insert leaves the plan as it was.
    // Every type but FM counts as TV, and a plan without an array is reported as full.
    if (plan->count >= plan->capacity || plan->records == nullptr || (fm && plan->fmCount >= CHPLAN_MAX_FM) ||
        (!fm && plan->tvCount >= CHPLAN_MAX_TV)) {
        setCode(code, CHPLAN_ERR_FULL);
        return -1;
    }
    // After every channel of lower or equal frequency.
    tChannel *end = plan->records + plan->count;
    // The binary search needs the plan already in ascending order. Inserting 200 into 100, 200,
    // 200, 300 gives index 3, so equal frequencies keep their order of insertion.
    tChannel *place = std::upper_bound(plan->records, end, record->freq,
                                       [](uint32_t freq, const tChannel &c) { return freq < c.freq; });
    // The ranges overlap, hence memmove. Record must not point into the plan's own array, because
    // this shift could replace its contents before they are copied.
    std::memmove(place + 1, place, size_t(end - place) * sizeof(tChannel));
    std::memcpy(place, record, sizeof(tChannel));
    ++plan->count;
    if (fm) {
        ++plan->fmCount;
    } else {
        ++plan->tvCount;
    }
    setCode(code, CHPLAN_OK);
    return int32_t(place - plan->records);
}

int32_t ChPlanAddNew(tChPlan *plan, uint32_t t, uint32_t freq, int *code)
{
    if (plan == nullptr || t >= CH_TYPE_COUNT) {
        setCode(code, CHPLAN_ERR_ARGUMENT);
        return -1;
    }
    tChannel record;
    // Clears the packed word and the rest of the name, so no stray bytes enter the plan or upset
    // ChPlanChannelEquals.
    std::memset(&record, 0, sizeof record);
    record.freq = freq;
    ChStrCopy(record.name, "new ch", sizeof record.name);
    setType(record, t);
    // The type has to be set by now, since the valid frequencies depend on it.
    if (!ChFreqValid(&record)) {
        setCode(code, CHPLAN_ERR_ARGUMENT);
        return -1;
    }
    ChNormalise(&record, 1);
    return ChPlanInsert(&record, plan, code);
}

int32_t ChPlanResort(tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    if (c == nullptr) {
        return -1;
    }
    // Looking at the two neighbours is enough because only channel i may be out of place. Equal
    // frequencies do not count as disorder, so such a channel keeps its index.
    const bool early = i > 0 && plan->records[i - 1].freq > c->freq;
    const bool late = i + 1 < plan->count && plan->records[i + 1].freq < c->freq;
    if (!early && !late) {
        return int32_t(i);
    }
    // The copy must be taken before the delete, as c points into the array being changed. The
    // insert counts the record under its present type, so the TV and FM counters must already
    // match that type. With 250, 200, 300 and i = 0, the channel ends at index 1.
    const tChannel record = *c;
    ChPlanDelete(plan, i);
    return ChPlanInsert(&record, plan, nullptr);
}

// Returns the channel's index after the change, which can differ from i, or -1 when the change is
// refused. A step skips types that are not allowed and does not wrap round.
int32_t ChPlanSetType(tChPlan *plan, uint32_t i, int32_t t)
{
    tChannel *c = channelAt(plan, i);
    if (c == nullptr || type(*c) >= CH_TYPE_COUNT) {
        return -1;
    }
    const uint32_t current = type(*c);
    uint32_t next = current;
    if (t == CH_STEP_UP) {
        for (uint32_t candidate = current + 1; candidate < CH_TYPE_COUNT; ++candidate) {
            if (typeChangeAllowed(*plan, *c, candidate)) {
                next = candidate;
                break;
            }
        }
    } else if (t == CH_STEP_DOWN) {
        // Tests before it decrements, so the unsigned counter ends cleanly at 0: from type 2 it
        // tries 1, then 0.
        for (uint32_t candidate = current; candidate-- > 0;) {
            if (typeChangeAllowed(*plan, *c, candidate)) {
                next = candidate;
                break;
            }
        }
    } else {
        if (t < 0 || !typeChangeAllowed(*plan, *c, uint32_t(t))) {
            return -1;
        }
        next = uint32_t(t);
    }
    // Also reached when a step finds no allowed type; the record then stays untouched.
    if (next == current) {
        return int32_t(i);
    }
    setType(*c, next);
    // The counters move only when the channel crosses between FM and TV, and must do so before the
    // re-sort. The frequency is rounded down to the new raster: 98300000 leaving FM becomes
    // 98250000.
    if (current == CH_TYPE_FM) {
        --plan->fmCount;
        ++plan->tvCount;
        c->freq -= c->freq % 125000;
    } else if (next == CH_TYPE_FM) {
        --plan->tvCount;
        ++plan->fmCount;
        c->freq -= c->freq % 50000;
    }
    // The packed word was written for the old type and its bits mean something else under the new
    // one, so the record is normalised before use.
    ChNormalise(c, 1);
    // Rounding to the new raster alone can move a channel below a neighbour: always re-sort.
    return ChPlanResort(plan, i);
}

int32_t ChPlanSetFreq(tChPlan *plan, uint32_t i, int32_t hz)
{
    tChannel *c = channelAt(plan, i);
    if (c == nullptr || !ChFreqValid(c)) {
        return -1;
    }
    const uint32_t t = type(*c);
    // The steps equal the rasters used in ChPlanSetType. 64-bit arithmetic keeps the sums and
    // differences from wrapping before they are clamped to the band limits.
    const int64_t step = t == CH_TYPE_FM ? 50000 : 125000;
    int64_t next = hz;
    if (hz == CH_STEP_UP) {
        next = std::min<int64_t>(int64_t(c->freq) + step, ChFreqMax(t));
    } else if (hz == CH_STEP_DOWN) {
        next = std::max<int64_t>(int64_t(c->freq) - step, ChFreqMin(t));
    } else if (!freqValid(t, hz)) {
        return -1;
    }
    if (uint32_t(next) != c->freq) {
        c->freq = uint32_t(next);
        // The standard and noise offset rules take the frequency into account, so fields that
        // suited the old one may no longer fit.
        ChNormalise(c, 0);
    }
    // The channel may have moved, so callers must go on with the returned index instead of i.
    return ChPlanResort(plan, i);
}
