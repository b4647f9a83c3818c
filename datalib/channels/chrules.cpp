// Channel records and their rules: ranges, edges, bandwidths, symbol rates, allowed values and
// normalisation, plus the plan record's allocation and checksum.
#include "channels/chfields.h"
#include "channels/chplan.h"
#include "base/crc32.h"
#include "channels/tvstd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace ChFields;

namespace {

// Both limits are inclusive and in Hz. They are signed 64-bit so that subtracting a frequency
// outside the band gives a negative number instead of wrapping.
constexpr int64_t kBandLow = 5000000;
constexpr int64_t kBandHigh = 1200000000;

// Inclusive tuning limits in Hz. The table is indexed by type code, so its rows must stay in that
// order. A digital channel needs at least 250000 Hz, half of it below the carrier, hence 5000000 +
// 125000 = 5125000.
struct tTypeRange
{
    uint32_t minimum;
    uint32_t maximum;
};

// Band limits widened by half the type's smallest occupied bandwidth.
const tTypeRange kRanges[CH_TYPE_COUNT] = {
    {6250000, 1195250000}, // analog
    {5000000, 1200000000}, // single
    {5000000, 1200000000}, // fm
    {5125000, 1199875000}, // digital
    {8250000, 1196750000}, // j83a
    {7875000, 1197125000}, // j83b
    {7875000, 1197125000}, // j83c
    {8000000, 1197000000}, // dvbt
    {8000000, 1197000000}, // dvbt2
};

// Tuning step in Hz. The limits and midpoints of kRanges are multiples of it, which must stay so
// when a row changes, because freqValid tests both step and range.
uint32_t raster(uint32_t type)
{
    return type == CH_TYPE_FM ? 50000u : 125000u;
}

// Hz of occupied bandwidth per kS/s.
uint32_t j83Factor(uint32_t type, uint32_t constellation)
{
    switch (type) {
    case CH_TYPE_J83A:
        return 1150;
    case CH_TYPE_J83B:
        return constellation == CH_QAM64 ? 1180 : 1120;
    default:
        return 1130;
    }
}

// Rounds up to the next multiple of 250000 Hz. For J83A at 5438 kS/s, 5438 * 1150 = 6253700, which
// becomes 6500000. The values in ChBandwidthMin and the J83 values in bandwidthCap follow from
// this rounding at the lowest and highest rates, so the factors, rates and those tables must
// change together.
int64_t j83Occupied(uint32_t type, uint32_t constellation, int64_t ksps)
{
    const int64_t hz = ksps * j83Factor(type, constellation);
    return (hz + 249999) / 250000 * 250000;
}

int32_t minSymbolRate(uint32_t type)
{
    return type == CH_TYPE_J83A ? 5438 : 5000;
}

// The lower of the type's own ceiling and what the band edge leaves room for. J83A at 8250000 Hz
// has 6500000 Hz of headroom, and 6500000 / 1150 gives 5652 kS/s instead of 7200. Near an edge the
// result can fall below minSymbolRate, which means that no rate fits.
int32_t maxSymbolRate(uint32_t type, uint32_t constellation, uint32_t freq)
{
    const int64_t rate = headroom(freq) / j83Factor(type, constellation);
    return int32_t(std::min<int64_t>(rate, type == CH_TYPE_J83A ? 7200 : 5437));
}

int64_t bandwidthCap(uint32_t type, uint32_t constellation)
{
    switch (type) {
    case CH_TYPE_J83A:
        return 8500000;
    case CH_TYPE_J83B:
        return constellation == CH_QAM64 ? 6500000 : 6250000;
    case CH_TYPE_J83C:
        return 6250000;
    default:
        return 8000000;
    }
}

// A constellation is allowed if the type has it and its smallest symbol rate fits at this
// frequency. J83B at 7875000 Hz has 5750000 Hz of headroom: qam64 needs 6000000 and is refused,
// qam256 needs 5750000 and passes.
bool qamAllowed(uint32_t type, uint32_t constellation, uint32_t freq)
{
    if (!isJ83(type) || constellation > CH_QAM256) {
        return false;
    }
    if (type == CH_TYPE_J83B && constellation == CH_QAM128) {
        return false;
    }
    return j83Occupied(type, constellation, minSymbolRate(type)) <= headroom(freq);
}

bool snrAllowed(uint32_t type, uint32_t method)
{
    if (method == CH_SNR_OFF) {
        return type < CH_TYPE_COUNT;
    }
    switch (type) {
    case CH_TYPE_ANALOG:
        return method <= CH_SNR_OUTBAND;
    case CH_TYPE_SINGLE:
    case CH_TYPE_DIGITAL:
        return method == CH_SNR_OUTBAND;
    default:
        return false;
    }
}

// Takes a table row, not a standard code; callers must first rule out the negative row of an
// unknown standard.
bool soundBelowVision(int row)
{
    return TvStdSoundOffset(uint32_t(row)) < 0;
}

// Default second audio offset for the audio mode: none for mono, else the nearer end of its range.
int32_t defaultAudio2Offset(uint32_t code, uint32_t audioMode)
{
    if (audioMode == CH_AUDIO_MONO) {
        // This marks "no offset". It is not a multiple of 1000, so it cannot be mistaken for an
        // offset that audio2OffsetValid accepts.
        return -1;
    }
    const int row = TvStdRowOfStandard(code);
    if (row < 0 || !soundBelowVision(row)) {
        return 0;
    }
    // Equals the low bound that audio2Range gives for such a standard, so the default passes the
    // check if the channel width is a whole number of kHz.
    return -TvStdChannelBandwidth(uint32_t(row));
}

} // namespace

namespace ChFields {

// Widest bandwidth that can be centred on the frequency without crossing a band limit: twice the
// distance to the closer limit. At 7875000 Hz that is 2 * 2875000 = 5750000. Outside the band it
// is 0, so nothing fits there.
int64_t headroom(uint32_t freq)
{
    const int64_t below = int64_t(freq) - kBandLow;
    const int64_t above = kBandHigh - int64_t(freq);
    if (below < 0 || above < 0) {
        return 0;
    }
    return 2 * std::min(below, above);
}

bool freqValid(uint32_t type, int64_t freq)
{
    // The type is tested first because it indexes kRanges in the return below.
    if (type >= CH_TYPE_COUNT || freq % raster(type) != 0) {
        return false;
    }
    return freq >= kRanges[type].minimum && freq <= kRanges[type].maximum;
}

// The offsets below and above the carrier come separately from the standard's row, so headroom,
// which assumes a centred channel, cannot be used here.
bool standardFits(uint32_t freq, uint32_t code)
{
    const int row = TvStdRowOfStandard(code);
    if (row < 0) {
        return false;
    }
    const int64_t lower = int64_t(freq) - int64_t(TvStdLowerOffset(uint32_t(row)));
    const int64_t upper = int64_t(freq) + int64_t(TvStdUpperOffset(uint32_t(row)));
    return lower >= kBandLow && upper <= kBandHigh;
}

bool systemAllowed(uint32_t code, uint32_t colorSystem)
{
    if (code >= CH_STD_COUNT) {
        return false;
    }
    switch (colorSystem) {
    case CH_COLOR_AUTO:
    case CH_COLOR_PAL:
        return true;
    case CH_COLOR_SECAM:
        return code != CH_STD_I && code != CH_STD_M && code != CH_STD_N;
    case CH_COLOR_NTSC:
        return code == CH_STD_M;
    default:
        return false;
    }
}

bool audioAllowed(uint32_t code, uint32_t audioMode)
{
    if (code >= CH_STD_COUNT) {
        return false;
    }
    switch (audioMode) {
    case CH_AUDIO_MONO:
    case CH_AUDIO_DUAL:
        return true;
    case CH_AUDIO_NICAM:
        return code != CH_STD_M && code != CH_STD_N;
    default:
        return false;
    }
}

// Gives the inclusive range in Hz on the side of the vision carrier where the standard has its
// sound: -width to 0, or 0 to width. For an unknown standard it returns false and leaves both
// outputs untouched.
bool audio2Range(uint32_t code, int32_t &low, int32_t &high)
{
    const int row = TvStdRowOfStandard(code);
    if (row < 0) {
        return false;
    }
    const int32_t width = TvStdChannelBandwidth(uint32_t(row));
    low = soundBelowVision(row) ? -width : 0;
    high = soundBelowVision(row) ? 0 : width;
    return true;
}

bool audio2OffsetValid(uint32_t code, uint32_t audioMode, int64_t hz)
{
    int32_t low = 0;
    int32_t high = 0;
    // Only the two modes with a second carrier have an offset to check, so mono fails here
    // whatever the value.
    if ((audioMode != CH_AUDIO_NICAM && audioMode != CH_AUDIO_DUAL) || !audio2Range(code, low, high)) {
        return false;
    }
    return hz % 1000 == 0 && hz >= low && hz <= high;
}

bool noiseBwValid(int64_t hz)
{
    return hz % 250000 == 0 && hz >= 250000 && hz <= 8000000;
}

// The noise centre itself must stay inside the band; its bandwidth is not considered. At 6000000
// Hz an offset of -1000000 is the lowest accepted, since it lands exactly on the lower limit.
bool noiseOffsetValid(uint32_t freq, int64_t hz)
{
    if (hz % 125000 != 0 || hz < -8000000 || hz > 8000000) {
        return false;
    }
    const int64_t carrier = int64_t(freq) + hz;
    return carrier >= kBandLow && carrier <= kBandHigh;
}

// Lower bound only: the 125000 Hz step that noiseOffsetValid also demands is not applied to the
// result.
int32_t noiseOffsetMin(uint32_t freq)
{
    return int32_t(std::max<int64_t>(kBandLow - int64_t(freq), -8000000));
}

int32_t noiseOffsetMax(uint32_t freq)
{
    return int32_t(std::min<int64_t>(kBandHigh - int64_t(freq), 8000000));
}

// Checks a proposed value in Hz against the record's type and frequency, not against the bandwidth
// the record holds. J83 types fail because their bandwidth is derived from the symbol rate. DVB-T
// at 8000000 Hz has 6000000 Hz of headroom, so 7000000 and 8000000 are refused there.
bool bandwidthValid(const tChannel &c, int64_t hz)
{
    const uint32_t t = type(c);
    const int64_t largest = ChBandwidth(&c);
    if (t == CH_TYPE_DIGITAL) {
        return hz % 250000 == 0 && hz >= 250000 && hz <= largest;
    }
    if (t == CH_TYPE_DVBT || t == CH_TYPE_DVBT2) {
        return (hz == 6000000 || hz == 7000000 || hz == 8000000) && hz <= largest;
    }
    return false;
}

bool symbolRateValid(const tChannel &c, int64_t ksps)
{
    const uint32_t t = type(c);
    if (!isJ83(t)) {
        return false;
    }
    // The upper limit depends on constellation and frequency, so a rate must be checked again
    // after either changes.
    return ksps >= minSymbolRate(t) && ksps <= maxSymbolRate(t, qam(c), c.freq);
}

} // namespace ChFields

// Returns a zeroed plan with room for n records and a count of 0, or null when memory runs out.
// With n equal to 0 the record pointer stays null, which ChPlanCrc and ChPlanDealloc both accept.
// Release it with ChPlanDealloc.
tChPlan *ChPlanAlloc(uint32_t n)
{
    auto *plan = static_cast<tChPlan *>(std::calloc(1, sizeof(tChPlan)));
    if (plan == nullptr) {
        return nullptr;
    }
    if (n > 0) {
        plan->records = static_cast<tChannel *>(std::calloc(n, sizeof(tChannel)));
        if (plan->records == nullptr) {
            // The plan is not handed out without its records, so it has to be freed here.
            std::free(plan);
            return nullptr;
        }
    }
    plan->capacity = n;
    plan->textFlags = CHPLAN_NEVER_READ;
    return plan;
}

void ChPlanDealloc(tChPlan *plan)
{
    if (plan == nullptr) {
        return;
    }
    // The plan owns its record array, so the array must go first, while the pointer to it can
    // still be read.
    std::free(plan->records);
    std::free(plan);
}

// Covers the whole name array and the first count records as raw bytes; capacity, flags and the
// stored checksum are left out. Bytes after the name's terminator count too, so equal names give
// equal sums only if their tails match.
uint32_t ChPlanCrc(const tChPlan *plan)
{
    if (plan == nullptr) {
        return 0;
    }
    const uint32_t crc = Crc32Mpeg(0, plan->name, sizeof plan->name);
    if (plan->records == nullptr) {
        return crc;
    }
    // The first sum seeds the second, which makes one running checksum over name and records.
    return Crc32Mpeg(crc, plan->records, size_t(plan->count) * sizeof(tChannel));
}

// The buffer must hold CHPLAN_KEY_SIZE bytes; a longer key is cut and still terminated. Returning
// the buffer lets the call stand directly as an argument.
char *ChIniKey(char *key, const char *section, const char *name)
{
    std::snprintf(key, CHPLAN_KEY_SIZE, "%s:%s", section, name);
    return key;
}

// Size counts the terminator: with size 4, "abcdef" is stored as "abc". Null text gives an empty
// string.
void ChStrCopy(char *destination, const char *text, size_t size)
{
    if (destination == nullptr || size == 0) {
        return;
    }
    // Clearing the full buffer leaves no old bytes behind a shorter text, which matters for fields
    // that are summed as raw bytes, as ChPlanCrc does with the name.
    std::memset(destination, 0, size);
    if (text != nullptr) {
        std::strncpy(destination, text, size);
    }
    destination[size - 1] = '\0';
}

// Has the comparator form that qsort expects. It compares instead of subtracting, because an
// unsigned difference would wrap and give the wrong sign.
int ChFreqCompare(const void *a, const void *b)
{
    const uint32_t first = static_cast<const tChannel *>(a)->freq;
    const uint32_t second = static_cast<const tChannel *>(b)->freq;
    return first < second ? -1 : (first > second ? 1 : 0);
}

uint32_t ChFreqMin(uint32_t t)
{
    return t < CH_TYPE_COUNT ? kRanges[t].minimum : CH_NO_FREQ;
}

uint32_t ChFreqMax(uint32_t t)
{
    return t < CH_TYPE_COUNT ? kRanges[t].maximum : CH_NO_FREQ;
}

int ChFreqValid(const tChannel *record)
{
    return record != nullptr && freqValid(type(*record), record->freq);
}

// Derived from the stored symbol rate and constellation, without checking that either is valid; -1
// for other types.
int32_t ChJ83Bandwidth(const tChannel *record)
{
    if (record == nullptr || !isJ83(type(*record))) {
        return -1;
    }
    return int32_t(j83Occupied(type(*record), qam(*record), symbolRate(*record)));
}

int32_t ChOccupiedBandwidth(const tChannel *record)
{
    if (record == nullptr) {
        return -1;
    }
    const uint32_t t = type(*record);
    if (t == CH_TYPE_ANALOG) {
        return TvStdChannelBandwidth(uint32_t(TvStdRowOfStandard(standard(*record))));
    }
    if (t == CH_TYPE_SINGLE || t == CH_TYPE_FM) {
        return 0;
    }
    if (hasStoredBandwidth(t)) {
        return int32_t(bandwidth(*record));
    }
    // Also handles unknown types, for which it returns -1.
    return ChJ83Bandwidth(record);
}

// Analog channels use the standard's own lower offset; stored-bandwidth and J83 channels are
// centred, so half their width is subtracted. Other types have no width here and give the carrier
// itself. CH_NO_FREQ stands for a null record or an unknown standard.
uint32_t ChLowerEdge(const tChannel *record)
{
    if (record == nullptr) {
        return CH_NO_FREQ;
    }
    const uint32_t t = type(*record);
    if (t == CH_TYPE_ANALOG) {
        const int row = TvStdRowOfStandard(standard(*record));
        return row < 0 ? CH_NO_FREQ : record->freq - TvStdLowerOffset(uint32_t(row));
    }
    if (hasStoredBandwidth(t)) {
        return record->freq - bandwidth(*record) / 2;
    }
    if (isJ83(t)) {
        return record->freq - uint32_t(ChJ83Bandwidth(record)) / 2;
    }
    return record->freq;
}

uint32_t ChUpperEdge(const tChannel *record)
{
    if (record == nullptr) {
        return CH_NO_FREQ;
    }
    const uint32_t t = type(*record);
    if (t == CH_TYPE_ANALOG) {
        const int row = TvStdRowOfStandard(standard(*record));
        return row < 0 ? CH_NO_FREQ : record->freq + TvStdUpperOffset(uint32_t(row));
    }
    if (hasStoredBandwidth(t)) {
        return record->freq + bandwidth(*record) / 2;
    }
    if (isJ83(t)) {
        return record->freq + uint32_t(ChJ83Bandwidth(record)) / 2;
    }
    return record->freq;
}

// Largest bandwidth possible at this frequency, not the one in use. It relies on the type codes
// running from CH_TYPE_DIGITAL to the end for every type that has a bandwidth limit; the codes
// before that give -1.
int32_t ChBandwidth(const tChannel *record)
{
    if (record == nullptr) {
        return -1;
    }
    const uint32_t t = type(*record);
    if (t < CH_TYPE_DIGITAL || t >= CH_TYPE_COUNT) {
        return -1;
    }
    return int32_t(std::min(headroom(record->freq), bandwidthCap(t, qam(*record))));
}

// For J83 this is the occupied bandwidth at the lowest symbol rate: J83B with qam64 gives 5000 *
// 1180 = 5900000, rounded up to 6000000. Frequency plays no part, so the result may exceed what
// ChBandwidth allows near an edge.
int32_t ChBandwidthMin(const tChannel *record)
{
    if (record == nullptr) {
        return -1;
    }
    switch (type(*record)) {
    case CH_TYPE_DIGITAL:
        return 250000;
    case CH_TYPE_J83A:
        return 6500000;
    case CH_TYPE_J83B:
        return qam(*record) == CH_QAM64 ? 6000000 : 5750000;
    case CH_TYPE_J83C:
        return 5750000;
    case CH_TYPE_DVBT:
    case CH_TYPE_DVBT2:
        return 6000000;
    default:
        return -1;
    }
}

int ChBandwidthValid(const tChannel *record)
{
    return record != nullptr && bandwidthValid(*record, bandwidth(*record));
}

int32_t ChMaxSymbolRate(const tChannel *record)
{
    if (record == nullptr || !isJ83(type(*record))) {
        return -1;
    }
    return maxSymbolRate(type(*record), qam(*record), record->freq);
}

int32_t ChMinSymbolRate(const tChannel *record)
{
    if (record == nullptr || !isJ83(type(*record))) {
        return -1;
    }
    return minSymbolRate(type(*record));
}

int ChSymbolRateValid(const tChannel *record)
{
    return record != nullptr && symbolRateValid(*record, symbolRate(*record));
}

int ChQamAllowed(const tChannel *record)
{
    return record != nullptr && qamAllowed(type(*record), qam(*record), record->freq);
}

int ChSnrAllowed(const tChannel *record)
{
    return record != nullptr && snrAllowed(type(*record), snr(*record));
}

int ChStandardFits(const tChannel *record)
{
    return record != nullptr && type(*record) == CH_TYPE_ANALOG &&
           standardFits(record->freq, standard(*record));
}

int ChSystemAllowed(const tChannel *record)
{
    return record != nullptr && type(*record) == CH_TYPE_ANALOG &&
           systemAllowed(standard(*record), colorSystem(*record));
}

int ChAudioAllowed(const tChannel *record)
{
    return record != nullptr && type(*record) == CH_TYPE_ANALOG &&
           audioAllowed(standard(*record), audio(*record));
}

int ChAudio2OffsetValid(const tChannel *record)
{
    return record != nullptr && type(*record) == CH_TYPE_ANALOG &&
           audio2OffsetValid(standard(*record), audio(*record), audio2Offset(*record));
}

int ChNoiseBwValid(const tChannel *record)
{
    // The record holds kHz while the rule works in Hz; widening before the multiplication keeps it
    // from overflowing.
    return record != nullptr && type(*record) == CH_TYPE_SINGLE &&
           noiseBwValid(int64_t(noiseBwKhz(*record)) * 1000);
}

int ChNoiseOffsetValid(const tChannel *record)
{
    return record != nullptr && type(*record) == CH_TYPE_SINGLE &&
           noiseOffsetValid(record->freq, int64_t(noiseOffsetKhz(*record)) * 1000);
}

// Repairs in order of dependence: colour system and audio mode are judged against the standard,
// and the offset against standard and audio mode. If NICAM was set and the standard no longer
// fits, the standard becomes M, which has no NICAM, so audio becomes mono and the offset -1.
void ChFixAnalog(tChannel *record, int reset, int renewOffset)
{
    if (record == nullptr || type(*record) != CH_TYPE_ANALOG) {
        return;
    }
    if (reset) {
        setStandard(*record, CH_STD_M);
        setColorSystem(*record, CH_COLOR_AUTO);
        setAudio(*record, CH_AUDIO_MONO);
    } else {
        if (!ChStandardFits(record)) {
            setStandard(*record, CH_STD_M);
        }
        if (!ChSystemAllowed(record)) {
            setColorSystem(*record, CH_COLOR_AUTO);
        }
        if (!ChAudioAllowed(record)) {
            setAudio(*record, CH_AUDIO_MONO);
        }
    }
    // A mono record fails the offset check and so has its offset set to -1 on each call, which
    // changes nothing if it was -1 already.
    if (reset || renewOffset || !ChAudio2OffsetValid(record)) {
        setAudio2Offset(*record, defaultAudio2Offset(standard(*record), audio(*record)));
    }
}

void ChFixSingle(tChannel *record, int reset)
{
    if (record == nullptr || type(*record) != CH_TYPE_SINGLE) {
        return;
    }
    if (reset || !ChNoiseOffsetValid(record)) {
        // Zero puts the noise on the carrier, which is valid for any frequency inside the band.
        setNoiseOffsetKhz(*record, 0);
    }
    if (reset || !ChNoiseBwValid(record)) {
        // This is the upper limit of noiseBwValid, in kHz.
        setNoiseBwKhz(*record, 8000);
    }
}

void ChFixBandwidth(tChannel *record, int reset)
{
    if (record == nullptr || !hasStoredBandwidth(type(*record))) {
        return;
    }
    if (reset || !ChBandwidthValid(record)) {
        // The minimum fits at any frequency that freqValid accepts for the type, so the frequency
        // must be put right before this runs.
        setBandwidth(*record, uint32_t(ChBandwidthMin(record)));
    }
}

void ChFixJ83(tChannel *record, int reset)
{
    if (record == nullptr || !isJ83(type(*record))) {
        return;
    }
    if (reset || !ChQamAllowed(record)) {
        // qam64, unless near a band edge it leaves no room for the smallest symbol rate: then the
        // first constellation that does, so the record ends valid.
        uint32_t chosen = CH_QAM64;
        for (uint32_t code = CH_QAM64; code <= CH_QAM256; ++code) {
            if (qamAllowed(type(*record), code, record->freq)) {
                chosen = code;
                break;
            }
        }
        setQam(*record, chosen);
    }
    // Comes after the constellation is settled, because the highest valid rate depends on it.
    // Choosing a denser constellation can therefore leave the old rate valid or force it down to
    // the minimum.
    if (reset || !ChSymbolRateValid(record)) {
        setSymbolRate(*record, uint32_t(minSymbolRate(type(*record))));
    }
}

// Makes a record consistent for its type. Without reset, values that are still valid are kept;
// with reset, everything but a valid frequency goes back to defaults. A null record or an unknown
// type is left untouched.
void ChNormalise(tChannel *record, int reset)
{
    if (record == nullptr) {
        return;
    }
    const uint32_t t = type(*record);
    if (t >= CH_TYPE_COUNT) {
        return;
    }
    // Must come first, since the later checks measure the room around the carrier. The midpoint is
    // on the tuning raster: for analog, (6250000 + 1195250000) / 2 = 600750000, which is 4806
    // steps of 125000.
    if (!ChFreqValid(record)) {
        record->freq = (kRanges[t].minimum + kRanges[t].maximum) / 2;
    }
    if (reset) {
        setSnr(*record, CH_SNR_OFF);
        // Cleared ahead of the switch, so that it cannot wipe defaults the type's own repair
        // writes afterwards.
        record->word = 0;
    } else if (!ChSnrAllowed(record)) {
        setSnr(*record, CH_SNR_OFF);
    }
    switch (t) {
    case CH_TYPE_ANALOG:
        ChFixAnalog(record, reset, 0);
        break;
    case CH_TYPE_SINGLE:
        ChFixSingle(record, reset);
        break;
    case CH_TYPE_DIGITAL:
    case CH_TYPE_DVBT:
    case CH_TYPE_DVBT2:
        ChFixBandwidth(record, reset);
        break;
    case CH_TYPE_J83A:
    case CH_TYPE_J83B:
    case CH_TYPE_J83C:
        ChFixJ83(record, reset);
        break;
    // FM ends here: beyond frequency and noise method it has no settings to repair.
    default:
        break;
    }
}
