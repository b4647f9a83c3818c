// Channel-plan objects: new, free, copy, assign, the modified test, the plan name, channel removal,
// and the setters of each channel field with their step commands.
#include "channels/chfields.h"
#include "channels/chplan.h"

#include <algorithm>
#include <cstring>

using namespace ChFields;

namespace {

// Lets callers pass a null code pointer when they do not want the reason for a failure.
void setCode(int *code, int value)
{
    if (code != nullptr) {
        *code = value;
    }
}

// Copies a NUL-terminated field of at most fieldSize bytes into a caller's buffer.
int copyOut(const char *field, size_t fieldSize, char *buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return CHPLAN_ERR_ARGUMENT;
    }
    // A missing plan or channel still leaves the buffer an empty string, so a caller that ignores
    // the result does not read old text.
    if (field == nullptr) {
        buffer[0] = '\0';
        return CHPLAN_ERR_ARGUMENT;
    }
    // The shorter of field and buffer decides: a 17-byte plan name read into 8 bytes yields at
    // most 7 characters and the NUL. A shortened text still answers CHPLAN_OK.
    const size_t length = std::min(strnlen(field, fieldSize - 1), size - 1);
    std::memcpy(buffer, field, length);
    buffer[length] = '\0';
    return CHPLAN_OK;
}

// Getter, setter and rule of one packed field. They let setCoded serve SNR, standard, colour
// system, audio mode and constellation with a single search.
typedef uint32_t (*tFieldGet)(const tChannel &);
typedef void (*tFieldPut)(tChannel &, uint32_t);
typedef int (*tFieldRule)(const tChannel *);

// A coded field: the current value must be allowed; a step takes the nearest allowed code in its
// direction (nothing changes when there is none); an explicit code must be allowed. fix re-derives
// the dependent fields after a change.
int setCoded(tChannel *c, int32_t value, uint32_t highest, tFieldGet get, tFieldPut put, tFieldRule rule,
             void (*fix)(tChannel *))
{
    if (c == nullptr || !rule(c)) {
        return CHPLAN_ERR_ARGUMENT;
    }
    const uint32_t current = get(*c);
    // Trial values go into this copy, because a rule judges a whole record. The plan's own record
    // stays untouched until a value has passed.
    tChannel candidate = *c;
    uint32_t chosen = current;
    // The step commands are -3 and -2, so they cannot collide with a code, which starts at 0.
    if (value == CH_STEP_UP || value == CH_STEP_DOWN) {
        bool found = false;
        if (value == CH_STEP_UP) {
            // chosen follows every code tried, also refused ones; that is harmless because it is
            // used only when found is set. From code 0, with 1 refused and 2 allowed, the step
            // lands on 2.
            for (uint32_t code = current + 1; code <= highest && !found; ++code) {
                put(candidate, code);
                found = rule(&candidate) != 0;
                chosen = code;
            }
        } else {
            // The test comes before the decrement: from 2 the loop tries 1 and then 0, and from 0
            // it does not run at all, so the unsigned code is never used after wrapping.
            for (uint32_t code = current; code-- > 0 && !found;) {
                put(candidate, code);
                found = rule(&candidate) != 0;
                chosen = code;
            }
        }
        if (!found) {
            return CHPLAN_OK;
        }
    } else {
        // The sign is tested before the cast; other negative values such as -1 are refused here.
        if (value < 0 || uint32_t(value) > highest) {
            return CHPLAN_ERR_ARGUMENT;
        }
        put(candidate, uint32_t(value));
        if (!rule(&candidate)) {
            return CHPLAN_ERR_ARGUMENT;
        }
        chosen = uint32_t(value);
    }
    put(*c, chosen);
    // Setting the value a record already has leaves its dependent fields alone.
    if (chosen != current && fix != nullptr) {
        fix(c);
    }
    return CHPLAN_OK;
}

// Adapts ChFixAnalog to the one-argument form setCoded calls; without reset, fields that are still
// valid keep their values.
void fixAnalog(tChannel *c)
{
    ChFixAnalog(c, 0, 0);
}

// Used for a change of audio mode: the second audio offset takes its default even if the old one
// would still be valid.
void fixAnalogRenewingOffset(tChannel *c)
{
    ChFixAnalog(c, 0, 1);
}

void fixJ83(tChannel *c)
{
    ChFixJ83(c, 0);
}

// The stepped value of a numeric field, clamped to [low, high]; an explicit value as given.
int64_t stepped(int64_t current, int64_t value, int32_t up, int32_t down, int64_t step, int64_t low,
                int64_t high)
{
    // The sums are 64-bit, so a step near the limits of int32_t cannot overflow. With a noise
    // bandwidth of 8000000, one step up of 250000 is cut back to 8000000. Explicit values are not
    // clamped, so callers must run their own validity test on the result.
    if (value == up) {
        return std::min(current + step, high);
    }
    if (value == down) {
        return std::max(current - step, low);
    }
    return value;
}

} // namespace

// Guards the separate quotas of TV and FM channels: only a change that crosses between the two
// groups needs a free place in the other one.
bool ChFields::typeChangeAllowed(const tChPlan &plan, const tChannel &c, uint32_t t)
{
    const uint32_t current = type(c);
    if (t >= CH_TYPE_COUNT) {
        return false;
    }
    // Keeping the type needs no free place, so it is allowed even in a full group.
    if (t == current) {
        return true;
    }
    // An FM channel would join the TV group: with 140 TV channels in the plan it can only stay FM.
    if (current == CH_TYPE_FM) {
        return plan.tvCount < CHPLAN_MAX_TV;
    }
    if (t == CH_TYPE_FM) {
        return plan.fmCount < CHPLAN_MAX_FM;
    }
    return true;
}

tChPlan *ChPlanNew(uint32_t n, int *code)
{
    if (n > CHPLAN_MAX_CHANNELS) {
        setCode(code, CHPLAN_ERR_ARGUMENT);
        return nullptr;
    }
    tChPlan *plan = ChPlanAlloc(n);
    if (plan == nullptr) {
        setCode(code, CHPLAN_ERR_NO_MEMORY);
        return nullptr;
    }
    ChStrCopy(plan->name, "new plan", sizeof plan->name);
    // Taken after the name is set, since the checksum covers the name; a new plan therefore reads
    // as unmodified.
    plan->crc = ChPlanCrc(plan);
    setCode(code, CHPLAN_OK);
    return plan;
}

int ChPlanFree(tChPlan *plan)
{
    if (plan == nullptr) {
        return CHPLAN_ERR_ARGUMENT;
    }
    ChPlanDealloc(plan);
    return CHPLAN_OK;
}

// Hashes the content afresh on each call, so a change that is later undone reads as unmodified
// again. No setter has to keep a flag.
int ChPlanModified(const tChPlan *plan)
{
    return plan != nullptr && ChPlanCrc(plan) != plan->crc ? 1 : 0;
}

tChPlan *ChPlanCopy(const tChPlan *plan, uint32_t n, int *code)
{
    if (plan == nullptr) {
        return ChPlanNew(n, code);
    }
    if (n == 0) {
        n = plan->capacity;
    }
    // The room may be smaller than the source's capacity as long as all its channels fit: a plan
    // of 240 records with 10 channels can be copied into 10.
    if (n > CHPLAN_MAX_CHANNELS || n < plan->count) {
        setCode(code, CHPLAN_ERR_ARGUMENT);
        return nullptr;
    }
    tChPlan *copy = ChPlanAlloc(n);
    if (copy == nullptr) {
        setCode(code, CHPLAN_ERR_NO_MEMORY);
        return nullptr;
    }
    // The capacity is not copied, because ChPlanAlloc has already set it to n; records beyond the
    // count stay zeroed.
    copy->count = plan->count;
    copy->tvCount = plan->tvCount;
    copy->fmCount = plan->fmCount;
    copy->textFlags = plan->textFlags;
    std::memcpy(copy->name, plan->name, sizeof copy->name);
    // A plan without channels may have a null array, which must not reach memcpy.
    if (plan->count > 0) {
        std::memcpy(copy->records, plan->records, size_t(plan->count) * sizeof(tChannel));
    }
    // With a stored crc of 0 the copy reads as modified, unless its content happens to hash to 0.
    copy->crc = 0;
    setCode(code, CHPLAN_OK);
    return copy;
}

int ChPlanAssign(tChPlan *destination, const tChPlan *source)
{
    if (destination == nullptr || source == nullptr || destination->capacity < source->capacity ||
        source->count > source->capacity) {
        return CHPLAN_ERR_ARGUMENT;
    }
    // Assigning a plan to itself must stop here, since memcpy does not allow overlapping areas.
    if (destination == source) {
        return CHPLAN_OK;
    }
    // Kept before the capacity is overwritten below, because the clearing has to cover the
    // destination's real array.
    const uint32_t room = destination->capacity;
    if (source->count > 0) {
        std::memcpy(destination->records, source->records, size_t(source->count) * sizeof(tChannel));
    }
    // Removes leftovers of the old content: with room for 240 and 10 channels copied, the other
    // 230 records are zeroed.
    if (room > source->count) {
        std::memset(destination->records + source->count, 0, size_t(room - source->count) * sizeof(tChannel));
    }
    // The array is not reallocated, but from here on the plan counts as having only the source's
    // room.
    destination->capacity = source->capacity;
    destination->count = source->count;
    destination->tvCount = source->tvCount;
    destination->fmCount = source->fmCount;
    destination->textFlags = source->textFlags;
    std::memcpy(destination->name, source->name, sizeof destination->name);
    // The source's modified state travels along: if it had unsaved changes, the destination reads
    // as modified too.
    destination->crc = source->crc;
    return CHPLAN_OK;
}

int ChPlanSetName(tChPlan *plan, const char *text)
{
    if (plan == nullptr || text == nullptr) {
        return CHPLAN_ERR_ARGUMENT;
    }
    // The stored crc is left alone, so a new name shows up in ChPlanModified. ChStrCopy clears the
    // rest of the field, which matters because all 17 bytes are hashed.
    ChStrCopy(plan->name, text, sizeof plan->name);
    return CHPLAN_OK;
}

int ChPlanGetName(const tChPlan *plan, char *buffer, size_t size)
{
    return copyOut(plan != nullptr ? plan->name : nullptr, CHPLAN_NAME_SIZE, buffer, size);
}

int32_t ChPlanCount(const tChPlan *plan)
{
    return plan != nullptr ? int32_t(plan->count) : -1;
}

int32_t ChPlanTvCount(const tChPlan *plan)
{
    return plan != nullptr ? int32_t(plan->tvCount) : -1;
}

int32_t ChPlanFmCount(const tChPlan *plan)
{
    return plan != nullptr ? int32_t(plan->fmCount) : -1;
}

int ChPlanDelete(tChPlan *plan, uint32_t i)
{
    tChannel *c = channelAt(plan, i);
    if (c == nullptr) {
        return CHPLAN_ERR_ARGUMENT;
    }
    // The counters are adjusted first, while c still holds the channel to remove; after the move
    // it points at the next one.
    if (type(*c) == CH_TYPE_FM) {
        --plan->fmCount;
    } else {
        --plan->tvCount;
    }
    // Closes the gap: deleting index 1 of 5 channels moves 3 records, deleting the last moves
    // none. The areas overlap, hence memmove.
    std::memmove(c, c + 1, size_t(plan->count - i - 1) * sizeof(tChannel));
    --plan->count;
    // Clears the vacated last slot, keeping unused records zeroed.
    std::memset(&plan->records[plan->count], 0, sizeof(tChannel));
    return CHPLAN_OK;
}

int ChPlanSetChName(tChPlan *plan, uint32_t i, const char *text)
{
    tChannel *c = channelAt(plan, i);
    if (c == nullptr || text == nullptr) {
        return CHPLAN_ERR_ARGUMENT;
    }
    ChStrCopy(c->name, text, sizeof c->name);
    return CHPLAN_OK;
}

int ChPlanGetChName(const tChPlan *plan, uint32_t i, char *buffer, size_t size)
{
    const tChannel *c = channelAt(plan, i);
    return copyOut(c != nullptr ? c->name : nullptr, CH_NAME_SIZE, buffer, size);
}

int32_t ChPlanGetType(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    // The type has four bits and can hold codes above 8, which are answered as -1.
    return c != nullptr && type(*c) < CH_TYPE_COUNT ? int32_t(type(*c)) : -1;
}

uint32_t ChPlanGetFreq(const tChPlan *plan, uint32_t i)
{
    const tChannel *c = channelAt(plan, i);
    return c != nullptr ? c->freq : CH_NO_FREQ;
}

int ChPlanListTypes(const tChPlan *plan, uint32_t i, uint32_t *out, uint32_t maximum)
{
    const tChannel *c = channelAt(plan, i);
    if (c == nullptr || out == nullptr) {
        return 0;
    }
    uint32_t written = 0;
    for (uint32_t t = 0; t < CH_TYPE_COUNT && written < maximum; ++t) {
        // The current type is always in the list if there is room for it; in a plan with 100 FM
        // channels a TV channel is offered everything but FM.
        if (typeChangeAllowed(*plan, *c, t)) {
            out[written++] = t;
        }
    }
    return int(written);
}

int ChPlanSetSnr(tChPlan *plan, uint32_t i, int32_t value)
{
    // No other field is re-derived after a change of SNR method, so there is no fix function.
    return setCoded(channelAt(plan, i), value, CH_SNR_OUTBAND, snr, setSnr, ChSnrAllowed, nullptr);
}

int ChPlanSetStandard(tChPlan *plan, uint32_t i, int32_t value)
{
    return setCoded(channelAt(plan, i), value, CH_STD_N, standard, setStandard, ChStandardFits, fixAnalog);
}

int ChPlanSetSystem(tChPlan *plan, uint32_t i, int32_t value)
{
    return setCoded(channelAt(plan, i), value, CH_COLOR_NTSC, colorSystem, setColorSystem, ChSystemAllowed,
                    fixAnalog);
}

int ChPlanSetAudio(tChPlan *plan, uint32_t i, int32_t value)
{
    return setCoded(channelAt(plan, i), value, CH_AUDIO_DUAL, audio, setAudio, ChAudioAllowed,
                    fixAnalogRenewingOffset);
}

int ChPlanSetQam(tChPlan *plan, uint32_t i, int32_t value)
{
    return setCoded(channelAt(plan, i), value, CH_QAM256, qam, setQam, ChQamAllowed, fixJ83);
}

int ChPlanSetAudio2Offset(tChPlan *plan, uint32_t i, int32_t hz)
{
    tChannel *c = channelAt(plan, i);
    int32_t low = 0;
    int32_t high = 0;
    // The limits are filled in only by a successful audio2Range, so this test must come before
    // they are used.
    if (c == nullptr || !ChAudio2OffsetValid(c) || !audio2Range(standard(*c), low, high)) {
        return CHPLAN_ERR_ARGUMENT;
    }
    const int32_t current = audio2Offset(*c);
    const int64_t next = stepped(current, hz, CH_OFFSET_STEP_UP, CH_OFFSET_STEP_DOWN, 1000, low, high);
    if (!audio2OffsetValid(standard(*c), audio(*c), next)) {
        return CHPLAN_ERR_ARGUMENT;
    }
    setAudio2Offset(*c, int32_t(next));
    // At a limit a step changes nothing and still answers CHPLAN_OK, without any re-derivation.
    if (next != current) {
        ChFixAnalog(c, 0, 0);
    }
    return CHPLAN_OK;
}

int ChPlanSetNoiseBw(tChPlan *plan, uint32_t i, int32_t hz)
{
    tChannel *c = channelAt(plan, i);
    if (c == nullptr || !ChNoiseBwValid(c)) {
        return CHPLAN_ERR_ARGUMENT;
    }
    // The record stores kHz while the interface takes Hz, so the value is scaled here and divided
    // again when stored.
    const int64_t current = int64_t(noiseBwKhz(*c)) * 1000;
    const int64_t next = stepped(current, hz, CH_STEP_UP, CH_STEP_DOWN, 250000, 250000, 8000000);
    if (!noiseBwValid(next)) {
        return CHPLAN_ERR_ARGUMENT;
    }
    setNoiseBwKhz(*c, uint32_t(next / 1000));
    if (next != current) {
        ChFixSingle(c, 0);
    }
    return CHPLAN_OK;
}

int ChPlanSetNoiseOffset(tChPlan *plan, uint32_t i, int32_t hz)
{
    tChannel *c = channelAt(plan, i);
    if (c == nullptr || !ChNoiseOffsetValid(c)) {
        return CHPLAN_ERR_ARGUMENT;
    }
    const int64_t current = int64_t(noiseOffsetKhz(*c)) * 1000;
    // The limits depend on the channel's frequency, so the same step can stop at different offsets
    // in different channels.
    const int64_t next = stepped(current, hz, CH_OFFSET_STEP_UP, CH_OFFSET_STEP_DOWN, 125000,
                                 noiseOffsetMin(c->freq), noiseOffsetMax(c->freq));
    if (!noiseOffsetValid(c->freq, next)) {
        return CHPLAN_ERR_ARGUMENT;
    }
    setNoiseOffsetKhz(*c, int32_t(next / 1000));
    if (next != current) {
        ChFixSingle(c, 0);
    }
    return CHPLAN_OK;
}

int ChPlanSetBandwidth(tChPlan *plan, uint32_t i, int32_t hz)
{
    tChannel *c = channelAt(plan, i);
    if (c == nullptr || !ChBandwidthValid(c)) {
        return CHPLAN_ERR_ARGUMENT;
    }
    const int64_t current = bandwidth(*c);
    const int64_t largest = ChBandwidth(c);
    int64_t next = hz;
    if (type(*c) == CH_TYPE_DIGITAL) {
        next = stepped(current, hz, CH_STEP_UP, CH_STEP_DOWN, 250000, 250000, largest);
    } else if (hz == CH_STEP_UP) {
        // DVB-T and DVB-T2 move between 6, 7 and 8 MHz only.
        next = current + 1000000 <= std::min<int64_t>(largest, 8000000) ? current + 1000000 : current;
    } else if (hz == CH_STEP_DOWN) {
        // From 7 MHz this gives 6 MHz, and at 6 MHz the bandwidth stays.
        next = current - 1000000 >= 6000000 ? current - 1000000 : current;
    }
    if (!bandwidthValid(*c, next)) {
        return CHPLAN_ERR_ARGUMENT;
    }
    setBandwidth(*c, uint32_t(next));
    // Runs even when the bandwidth did not change, unlike the re-derivation in the other numeric
    // setters.
    ChFixBandwidth(c, 0);
    return CHPLAN_OK;
}

int ChPlanSetSymbolRate(tChPlan *plan, uint32_t i, int32_t ksps)
{
    tChannel *c = channelAt(plan, i);
    if (c == nullptr || !ChSymbolRateValid(c)) {
        return CHPLAN_ERR_ARGUMENT;
    }
    const int64_t current = symbolRate(*c);
    // Steps by 1 kS/s between limits computed from the record itself.
    const int64_t next =
        stepped(current, ksps, CH_STEP_UP, CH_STEP_DOWN, 1, ChMinSymbolRate(c), ChMaxSymbolRate(c));
    if (!symbolRateValid(*c, next)) {
        return CHPLAN_ERR_ARGUMENT;
    }
    setSymbolRate(*c, uint32_t(next));
    if (next != current) {
        ChFixJ83(c, 0);
    }
    return CHPLAN_OK;
}
