// The channel-log page: plans, entries and stream lists, the packed value fields, and the limit
// bytes of a page's limit plan.
#include "pages/chlog.h"

#include "base/crc32.h"
#include "base/levelunit.h"
#include "base/numutil.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const char kNewName[] = "new page";
const char kDevice[] = "QX-410";

// Relies on the type constants being consecutive, with the digital ones running from
// CH_TYPE_DIGITAL to CH_TYPE_DVBT2.
bool isDigitalType(int type)
{
    return type >= CH_TYPE_DIGITAL && type <= CH_TYPE_DVBT2;
}

bool isAnalogGroup(int type)
{
    return type >= CH_TYPE_ANALOG && type <= CH_TYPE_FM;
}

// The whole array is cleared first, so text is terminated even when cut and no old bytes remain
// behind a shorter one. ChLogChecksum hashes the full arrays, so leftovers would make equal texts
// look different.
void copyText(char *destination, size_t size, const char *text)
{
    std::memset(destination, 0, size);
    std::strncpy(destination, text, size - 1);
}

int getText(const char *text, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return CHLOG_ERR_ARGUMENT;
    // Emptied before the text is checked: the name getters pass null for a missing page, and the
    // caller then gets an empty string along with the error.
    buffer[0] = '\0';
    if (!text)
        return CHLOG_ERR_ARGUMENT;
    // Appending to the empty string adds the terminator within size. Longer text is cut and still
    // returns OK.
    std::strncat(buffer, text, size - 1);
    return CHLOG_OK;
}

// A record holding nothing, for a channel of the type.
void resetRecord(tChLogRecord &record, int type)
{
    // Clearing the raw bytes matters because the checksum hashes whole records, including fields
    // the type does not use.
    std::memset(&record, 0, sizeof record);
    // The level sits in the upper 15 bits and the error flag in bit 0, so the shift also starts
    // the flag at 0.
    record.flagsLevel = uint16_t(CHLOG_LEVEL_NONE << 1);
    record.snr = CHLOG_DB_NONE;
    record.valueA = CHLOG_DB_NONE;
    // The empty marker must match the decoder used for the type: valueB holds a ratio on digital
    // channels but decibels otherwise. For the other types valueC and valueD stay 0.
    if (isDigitalType(type)) {
        record.valueB = CHLOG_RATIO_NONE;
        record.valueC = CHLOG_RATIO_NONE;
        record.valueD = CHLOG_RATIO_NONE;
        record.modulation = CHLOG_MODULATION_UNKNOWN;
    } else {
        record.valueB = CHLOG_DB_NONE;
    }
}

// A null streams pointer means that the channel keeps its values in entry.record, so clearing the
// pointers returns the entry to that form. It also makes a second call harmless.
void freeStreams(tChLogEntry &entry)
{
    std::free(entry.streams);
    std::free(entry.streamIds);
    entry.streams = nullptr;
    entry.streamIds = nullptr;
    entry.streamCount = 0;
    entry.streamCapacity = 0;
}

// Stream lists go before the array that holds their pointers. The count is zeroed with the pointer
// so that later loops do not run over a missing array.
void freeEntries(tChLogPage *page)
{
    for (uint32_t i = 0; i < page->entryCount && page->entries; ++i)
        freeStreams(page->entries[i]);
    std::free(page->entries);
    page->entries = nullptr;
    page->entryCount = 0;
}

// Reads the page's own plan copy; callers make sure that the plan exists and the channel is in
// range.
int typeOf(const tChLogPage *page, uint32_t ch)
{
    return int(ChPlanGetType(page->chPlan, ch));
}

// Keeps the array and its length. The plan must already match the entries, since it supplies the
// types; with no entries the plan is not touched, so a page without one can be cleared.
void resetEntries(tChLogPage *page)
{
    for (uint32_t i = 0; i < page->entryCount; ++i) {
        freeStreams(page->entries[i]);
        resetRecord(page->entries[i].record, typeOf(page, i));
    }
}

// The record of (ch, id), or null with *code 9.
tChLogRecord *findRecord(const tChLogPage *page, uint32_t ch, uint32_t id, int *code)
{
    // There is no range check here: callers have checked ch against entryCount. The code pointer
    // must not be null.
    tChLogEntry &entry = page->entries[ch];
    // Asking without a stream reaches entry.record only while the channel has no stream list. Once
    // a list exists, the same request is a stream error.
    if (id == CHLOG_STREAM_NONE) {
        if (!entry.streams)
            return &entry.record;
    } else {
        for (uint32_t i = 0; i < entry.streamCount; ++i) {
            if (entry.streamIds[i] == id)
                return &entry.streams[i];
        }
    }
    *code = CHLOG_ERR_STREAM;
    return nullptr;
}

// Adds stream id to the channel's list, growing it by ten; null with *code 2 when memory runs out
// or the list cannot grow within its 16-bit count.
tChLogRecord *addStream(tChLogPage *page, uint32_t ch, uint32_t id, int *code)
{
    tChLogEntry &entry = page->entries[ch];
    // Growth is needed only when count meets capacity, which includes the first stream, where both
    // are 0.
    if (entry.streamCount == entry.streamCapacity) {
        const uint32_t capacity = uint32_t(entry.streamCapacity) + CHLOG_STREAM_STEP;
        // With steps of ten the last size that fits is 65530; the next, 65540, exceeds 65535 and
        // is refused before the 16-bit capacity could wrap.
        if (capacity > UINT16_MAX) {
            *code = CHLOG_ERR_MEMORY;
            return nullptr;
        }
        // Both new arrays are obtained before the old ones are released, so a failed allocation
        // leaves the existing list complete.
        auto *records = static_cast<tChLogRecord *>(std::calloc(capacity, sizeof(tChLogRecord)));
        auto *ids = static_cast<uint16_t *>(std::calloc(capacity, sizeof(uint16_t)));
        if (!records || !ids) {
            std::free(records);
            std::free(ids);
            *code = CHLOG_ERR_MEMORY;
            return nullptr;
        }
        // A first stream has no old arrays, so the copy from null pointers is skipped.
        if (entry.streamCount > 0) {
            std::memcpy(records, entry.streams, entry.streamCount * sizeof(tChLogRecord));
            std::memcpy(ids, entry.streamIds, entry.streamCount * sizeof(uint16_t));
        }
        std::free(entry.streams);
        std::free(entry.streamIds);
        // The records have moved: pointers into the old array, such as those given out by
        // ChLogFindRecord, are no longer valid.
        entry.streams = records;
        entry.streamIds = ids;
        entry.streamCapacity = uint16_t(capacity);
    }
    tChLogRecord &record = entry.streams[entry.streamCount];
    // The fresh record gets the empty markers of the channel's type, so fields not yet set read as
    // no value rather than 0.
    resetRecord(record, typeOf(page, ch));
    entry.streamIds[entry.streamCount] = uint16_t(id);
    ++entry.streamCount;
    return &record;
}

// The record a setter writes: found, or added as a new stream.
tChLogRecord *recordForSetter(tChLogPage *page, uint32_t ch, uint32_t id, int *code)
{
    // The lookup error stays in a local variable, because a missing stream is not yet a failure
    // for a setter.
    int found = CHLOG_OK;
    tChLogRecord *record = findRecord(page, ch, id, &found);
    if (record)
        return record;
    // Ids from CHLOG_STREAM_ANY upward cannot be stored as streams, so they fail when no record
    // was found.
    if (id >= CHLOG_STREAM_ANY) {
        *code = CHLOG_ERR_STREAM;
        return nullptr;
    }
    // The first stream added to a channel gives it a list, and from then on findRecord no longer
    // reaches the channel's own record.
    return addStream(page, ch, id, code);
}

// The checks every value setter makes before it encodes: 0 or the code.
int setterCheck(const tChLogPage *page, uint32_t ch)
{
    // The channel must lie within both the entries and the plan, because later steps index the
    // first and ask the second for its type. A missing plan gives the same code as a bad channel.
    if (!page)
        return CHLOG_ERR_ARGUMENT;
    if (!page->chPlan || ch >= page->entryCount || ch >= uint32_t(ChPlanCount(page->chPlan)))
        return CHLOG_ERR_VALUE_CHANNEL;
    return CHLOG_OK;
}

// Names the storage slot, not the quantity. valueA serves Va1 on analog channels and Mer on
// digital ones, and valueB serves Va2 or Ber1.
enum Field
{
    FIELD_SNR,
    FIELD_VALUE_A,
    FIELD_VALUE_B,
    FIELD_VALUE_C,
    FIELD_VALUE_D,
};

// Returns a reference so that setValue can assign through it; getValue uses the same switch on a
// copy.
uint16_t &fieldOf(tChLogRecord &record, Field field)
{
    switch (field) {
    case FIELD_SNR:
        return record.snr;
    case FIELD_VALUE_A:
        return record.valueA;
    case FIELD_VALUE_B:
        return record.valueB;
    case FIELD_VALUE_C:
        return record.valueC;
    default:
        return record.valueD;
    }
}

enum Applies
{
    APPLIES_ALL,
    APPLIES_ANALOG,  // types 0-2
    APPLIES_DIGITAL, // types 3-8
};

bool applies(int type, Applies which)
{
    switch (which) {
    case APPLIES_ANALOG:
        return isAnalogGroup(type);
    case APPLIES_DIGITAL:
        return isDigitalType(type);
    // Even the widest choice rejects a type outside 0 to CH_TYPE_COUNT - 1.
    default:
        return type >= 0 && type < CH_TYPE_COUNT;
    }
}

// An encoder writes the code only when it returns CHLOG_OK, and answers CHLOG_ERR_NO_VALUE for the
// no-value marker.
typedef int (*tEncoder)(float value, uint16_t *code);

int setValue(tChLogPage *page, uint32_t ch, uint32_t id, float value, Field field, Applies which,
             tEncoder encode)
{
    // The order matters: channel, type and encoding are checked before the record is requested,
    // since that request may add a stream. A rejected value therefore leaves no empty stream
    // behind.
    int result = setterCheck(page, ch);
    if (result != CHLOG_OK)
        return result;
    uint16_t code = 0;
    // On a type without this field the no-value marker still gets the answer an encoder would give
    // it, and other values get the type error.
    if (!applies(typeOf(page, ch), which))
        return ChLogSameFloat(value, CHLOG_NO_VALUE) ? CHLOG_ERR_NO_VALUE : CHLOG_ERR_TYPE;
    if ((result = encode(value, &code)) != CHLOG_OK)
        return result;
    tChLogRecord *record = recordForSetter(page, ch, id, &result);
    if (!record)
        return result;
    fieldOf(*record, field) = code;
    return CHLOG_OK;
}

// The record a getter reads, or null with *code set (0 when only the stream is missing).
const tChLogRecord *recordForGetter(const tChLogPage *page, uint32_t ch, uint32_t id, int *code)
{
    if (!page) {
        *code = CHLOG_ERR_ARGUMENT;
        return nullptr;
    }
    // The same bounds as setterCheck, but reported as a plan error.
    if (!page->chPlan || ch >= page->entryCount || ch >= uint32_t(ChPlanCount(page->chPlan))) {
        *code = CHLOG_ERR_CHPLAN;
        return nullptr;
    }
    // The stream error ends here in a local variable, which leaves *code as the caller set it.
    int missing = CHLOG_OK;
    return findRecord(page, ch, id, &missing);
}

typedef float (*tDecoder)(uint16_t code);

float getValue(const tChLogPage *page, uint32_t ch, uint32_t id, int *code, Field field, Applies which,
               tDecoder decode)
{
    int result = CHLOG_OK;
    const tChLogRecord *record = recordForGetter(page, ch, id, &result);
    // Written before the type is considered, so a field that does not apply to the channel gives
    // no value together with CHLOG_OK.
    if (code)
        *code = result;
    // The record test comes first: a found record proves that page, plan and channel are valid for
    // typeOf.
    if (!record || !applies(typeOf(page, ch), which))
        return CHLOG_NO_VALUE;
    // fieldOf needs a record it may modify, so the const one is copied.
    tChLogRecord copy = *record;
    return decode(fieldOf(copy, field));
}

// Tenths of a value, truncated toward zero as the fields keep them, but a value that is a whole
// number of tenths up to float rounding ("0.7" read as 0.69999999) keeps that number.
bool tenthsOf(double value, double *tenths)
{
    if (!std::isfinite(value))
        return false;
    // 0.7 held as 0.69999999 scales to 6.9999999 and becomes 7, while 1.25 scales to 12.5 and is
    // cut to 12, and -1.25 to -12.
    const double scaled = value * 10.0;
    const double nearest = std::nearbyint(scaled);
    // The relative part follows float spacing, which widens with size: for 3000.0 the scaled 30000
    // gets 0.001 + 0.0075, or 0.0085 of a tenth.
    const double tolerance = 1e-3 + std::fabs(scaled) * 2.5e-7;
    *tenths = std::fabs(scaled - nearest) <= tolerance ? nearest : std::trunc(scaled);
    return true;
}

// The state is the low four bits of the shared byte; the source is in the high four.
int stateOf(const tChLogPage *page)
{
    return page->stateSource & 0x0F;
}

} // namespace

// --- Encodings ---

int ChLogSameFloat(float a, float b)
{
    // Two NaNs count as equal here, unlike with ==, so a comparison against a marker also works if
    // that marker is NaN.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) ? 1 : 0;
    return a == b ? 1 : 0;
}

int ChLogEncodeDecibels(float db, uint16_t *code)
{
    // Markers are sorted out before the arithmetic, so they do not go through the range check as
    // ordinary numbers.
    if (ChLogSameFloat(db, CHLOG_NO_VALUE))
        return CHLOG_ERR_NO_VALUE;
    if (ChLogSameFloat(db, CHLOG_NO_LOCK)) {
        *code = CHLOG_DB_NO_LOCK;
        return CHLOG_OK;
    }
    double tenths = 0;
    // Codes from CHLOG_DB_NONE up, and the no-lock code, are reserved, so a measurement landing
    // there is refused. 35.27 is stored as 352 and reads back as 35.2. A value between -0.1 and 0
    // is cut to zero and accepted.
    if (!tenthsOf(db, &tenths) || tenths < 0 || tenths >= CHLOG_DB_NONE || tenths == CHLOG_DB_NO_LOCK)
        return CHLOG_ERR_ENCODE;
    *code = uint16_t(tenths);
    return CHLOG_OK;
}

float ChLogDecodeDecibels(uint16_t code)
{
    if (code == CHLOG_DB_NONE)
        return CHLOG_NO_VALUE;
    if (code == CHLOG_DB_NO_LOCK)
        return CHLOG_NO_LOCK;
    return float(code / 10.0);
}

int ChLogEncodeLevel(float dbuv, uint16_t *bits)
{
    if (ChLogSameFloat(dbuv, CHLOG_NO_VALUE))
        return CHLOG_ERR_NO_VALUE;
    if (ChLogSameFloat(dbuv, CHLOG_NO_LOCK)) {
        *bits = CHLOG_LEVEL_NO_LOCK;
        return CHLOG_OK;
    }
    double tenths = 0;
    // This is the range of a signed 15-bit number in tenths, -1638.4 to 1638.3 dBuV.
    if (!tenthsOf(dbuv, &tenths) || tenths < -16384 || tenths > 16383)
        return CHLOG_ERR_ENCODE;
    // Keeps the low 15 bits of the two's complement form: -5.5 dBuV is -55 tenths and becomes
    // 0x7FC9.
    const uint16_t pattern = uint16_t(int32_t(tenths) & 0x7FFF);
    // -0.1 and -409.7 dBuV would read back as no value and no lock.
    if (pattern == CHLOG_LEVEL_NONE || pattern == CHLOG_LEVEL_NO_LOCK)
        return CHLOG_ERR_ENCODE;
    *bits = pattern;
    return CHLOG_OK;
}

float ChLogDecodeLevel(uint16_t bits)
{
    // Bit 15 is not part of a level and is dropped before the marker comparisons.
    bits &= 0x7FFF;
    if (bits == CHLOG_LEVEL_NONE)
        return CHLOG_NO_VALUE;
    if (bits == CHLOG_LEVEL_NO_LOCK)
        return CHLOG_NO_LOCK;
    // 0x4000 is the sign bit of the 15-bit form. 0x7FC9 has it set, so 0x8000 is subtracted,
    // giving -55 and then -5.5.
    const int32_t tenths = bits & 0x4000 ? int32_t(bits) - 0x8000 : int32_t(bits);
    return float(tenths / 10.0);
}

// Packs two significant digits in the high byte and the negated decimal exponent in the low byte.
// 2.5e-4 has exponent 4 and mantissa 25, packed as 0x1904.
int ChLogEncodeRatio(float ratio, uint16_t *code)
{
    if (ChLogSameFloat(ratio, CHLOG_NO_VALUE))
        return CHLOG_ERR_NO_VALUE;
    if (ChLogSameFloat(ratio, CHLOG_NO_LOCK)) {
        *code = CHLOG_RATIO_NO_LOCK;
        return CHLOG_OK;
    }
    if (!std::isfinite(ratio) || ratio < 0)
        return CHLOG_ERR_ENCODE;
    // Zero is handled apart because its logarithm is not finite. Code 0 has mantissa 0 and decodes
    // to 0 again.
    if (ratio == 0) {
        *code = 0;
        return CHLOG_OK;
    }
    const double x = ratio;
    // Negated so that small ratios get positive exponents. A ratio of 10 or more gets a negative
    // one: 20 gives -1, kept as 0xFF in the low byte.
    const double exponent = -std::floor(std::log10(x));
    if (exponent < -128 || exponent > 127)
        return CHLOG_ERR_ENCODE;
    // Adding a half before the cut rounds to the nearest digit. 9.96e-5 scales to 99.6 and becomes
    // 100, which still fits the byte and reads back as 1e-4.
    const double mantissa = std::trunc(x * std::pow(10.0, exponent) * 10.0 + 0.5);
    if (mantissa < 1 || mantissa > 255)
        return CHLOG_ERR_ENCODE;
    const uint16_t packed = uint16_t(uint32_t(mantissa) << 8 | (uint32_t(int32_t(exponent)) & 0xFF));
    // A value next to 1e-30 would read back as no lock.
    if (packed == CHLOG_RATIO_NO_LOCK || packed == CHLOG_RATIO_NONE)
        return CHLOG_ERR_ENCODE;
    *code = packed;
    return CHLOG_OK;
}

float ChLogDecodeRatio(uint16_t code)
{
    if (code == CHLOG_RATIO_NONE)
        return CHLOG_NO_VALUE;
    if (code == CHLOG_RATIO_NO_LOCK)
        return CHLOG_NO_LOCK;
    const int mantissa = code >> 8;
    // The low byte is read as signed, which restores the negative exponents of ratios of 10 and
    // above.
    const int exponent = int8_t(uint8_t(code & 0xFF));
    // The mantissa is ten times the leading digits, hence the extra 1: 0x1904 gives 25 times 10 to
    // the power -5, or 2.5e-4.
    return float(mantissa * std::pow(10.0, -(exponent + 1)));
}

// --- Page ---

uint32_t ChLogChecksum(const tChLogPage *page)
{
    if (!page)
        return 0;
    // Each part continues the running CRC, so the order of the calls is part of the result. The
    // stored checksum field is left out, which lets it hold the value computed here.
    uint32_t crc = 0;
    crc = Crc32Bytes(crc, page->name, sizeof page->name);
    crc = Crc32Bytes(crc, page->device, sizeof page->device);
    crc = Crc32Bytes(crc, page->deviceInfo, sizeof page->deviceInfo);
    // The small fields are widened to 32-bit words, so no struct padding enters the sum. The 1 or
    // 0 after each plan CRC tells a missing plan from one whose CRC is 0.
    const uint32_t words[] = {page->time,
                              page->stateSource,
                              page->powerReference,
                              page->attenuation,
                              page->speed,
                              page->chPlan ? ChPlanCrc(page->chPlan) : 0,
                              page->chPlan ? 1u : 0u,
                              page->lmPlan ? LmPlanCrc(page->lmPlan) : 0,
                              page->lmPlan ? 1u : 0u,
                              page->entryCount,
                              page->textFlags,
                              page->formatFlags};
    crc = Crc32Bytes(crc, words, sizeof words);
    for (uint32_t i = 0; i < page->entryCount && page->entries; ++i) {
        const tChLogEntry &entry = page->entries[i];
        crc = Crc32Bytes(crc, &entry.record, sizeof entry.record);
        // Stream capacity is not hashed, so spare room in a list does not make a page look
        // changed.
        const uint16_t counts[2] = {entry.streamCount, uint16_t(entry.streams ? 1 : 0)};
        crc = Crc32Bytes(crc, counts, sizeof counts);
        if (entry.streamCount > 0) {
            crc = Crc32Bytes(crc, entry.streams, entry.streamCount * sizeof(tChLogRecord));
            crc = Crc32Bytes(crc, entry.streamIds, entry.streamCount * sizeof(uint16_t));
        }
    }
    return crc;
}

// Once the page itself is allocated it is returned, even if copying a plan failed. The caller must
// read *code for that and still release the page with ChLogFree.
tChLogPage *ChLogCreate(const tChPlan *chPlan, const tLmPlan *lmPlan, int *code)
{
    auto *page = static_cast<tChLogPage *>(std::calloc(1, sizeof(tChLogPage)));
    if (!page) {
        if (code)
            *code = CHLOG_ERR_MEMORY;
        return nullptr;
    }
    copyText(page->name, sizeof page->name, kNewName);
    copyText(page->device, sizeof page->device, kDevice);
    page->speed = CHLOG_SPEED_NORMAL;
    page->textFlags = FM_TEXT_FLAGS_NONE;
    page->formatFlags = CHLOG_VERSION;
    int result = CHLOG_OK;
    if (chPlan)
        result = ChLogSetChPlan(page, chPlan);
    // The limit plan is tried only if the channel plan went in, or none was given.
    if (result == CHLOG_OK && lmPlan && ChLogSetLmPlan(page, lmPlan) != CHLOG_OK)
        result = CHLOG_ERR_MEMORY;
    // Taken last, after every field and plan is set, so a new page starts as unmodified.
    page->checksum = ChLogChecksum(page);
    if (code)
        *code = result;
    return page;
}

// The page owns its plans because the plan setters store copies, so both are released with it.
int ChLogFree(tChLogPage *page)
{
    if (!page)
        return CHLOG_ERR_ARGUMENT;
    freeEntries(page);
    ChPlanFree(page->chPlan);
    LmPlanFree(page->lmPlan);
    std::free(page);
    return CHLOG_OK;
}

// Compares content with the stored checksum rather than tracking edits, so putting an old value
// back makes the page unmodified again. A null page counts as unmodified.
int ChLogIsModified(const tChLogPage *page)
{
    return page && ChLogChecksum(page) != page->checksum ? 1 : 0;
}

// Drops the streams, values, state and time, but keeps the plans, texts, settings and the source
// in the high four bits.
int ChLogClearResults(tChLogPage *page)
{
    if (!page)
        return CHLOG_ERR_ARGUMENT;
    resetEntries(page);
    page->stateSource &= 0xF0;
    page->time = 0;
    return CHLOG_OK;
}

int ChLogSetChPlan(tChLogPage *page, const tChPlan *plan)
{
    if (!page)
        return CHLOG_ERR_ARGUMENT;
    if (!plan)
        return CHLOG_ERR_NO_PLAN;
    int copied = CHPLAN_OK;
    // The plan copy and the new entries are both ready before anything old is released, so a
    // failure leaves the page unchanged. This order also allows passing the page's own plan.
    tChPlan *copy = ChPlanCopy(plan, 0, &copied);
    if (!copy)
        return copied == CHPLAN_ERR_NO_MEMORY ? CHLOG_ERR_MEMORY : CHLOG_ERR_ARGUMENT;
    const uint32_t count = uint32_t(ChPlanCount(copy));
    tChLogEntry *entries = nullptr;
    // An empty plan skips the allocation, since calloc of zero items may return null and would be
    // taken for lack of memory.
    if (count > 0) {
        entries = static_cast<tChLogEntry *>(std::calloc(count, sizeof(tChLogEntry)));
        if (!entries) {
            ChPlanFree(copy);
            return CHLOG_ERR_MEMORY;
        }
    }
    freeEntries(page);
    ChPlanFree(page->chPlan);
    page->chPlan = copy;
    page->entries = entries;
    page->entryCount = count;
    // Must come after the new plan, entries and count are in place, because each record is reset
    // by its type in the new plan. The old measurements are gone at this point.
    resetEntries(page);
    return CHLOG_OK;
}

int ChLogSetLmPlan(tChLogPage *page, const tLmPlan *plan)
{
    if (!page)
        return CHLOG_ERR_ARGUMENT;
    if (!plan)
        return CHLOG_ERR_NO_PLAN;
    // Copied before the old plan is released, so the page's own limit plan may be passed. Recorded
    // values are kept.
    tLmPlan *copy = LmPlanCopy(plan, nullptr);
    if (!copy)
        return CHLOG_ERR_MEMORY;
    LmPlanFree(page->lmPlan);
    page->lmPlan = copy;
    return CHLOG_OK;
}

int ChLogSetName(tChLogPage *page, const char *text)
{
    if (!page || !text)
        return CHLOG_ERR_ARGUMENT;
    copyText(page->name, sizeof page->name, text);
    return CHLOG_OK;
}

int ChLogSetDeviceInfo(tChLogPage *page, const char *text)
{
    if (!page || !text)
        return CHLOG_ERR_ARGUMENT;
    copyText(page->deviceInfo, sizeof page->deviceInfo, text);
    return CHLOG_OK;
}

int ChLogSetSource(tChLogPage *page, int source)
{
    if (!page || source < 0 || source > 1)
        return CHLOG_ERR_ARGUMENT;
    // The shift binds tighter than the or: source 1 sets 0x10 while the state bits stay.
    page->stateSource = uint8_t((page->stateSource & 0x0F) | source << 4);
    return CHLOG_OK;
}

int ChLogSetPower(tChLogPage *page, int power)
{
    if (!page || power < 0 || power > 4)
        return CHLOG_ERR_ARGUMENT;
    // Power uses the low half of the byte and the reference level the high half. Power 3 with
    // reference 2 is 0x23, and each setter preserves the other's half.
    page->powerReference = uint8_t((page->powerReference & 0xF0) | power);
    return CHLOG_OK;
}

int ChLogSetRefLevel(tChLogPage *page, int reference)
{
    if (!page || reference < 0 || reference > LEVEL_STEP_COUNT)
        return CHLOG_ERR_ARGUMENT;
    page->powerReference = uint8_t((page->powerReference & 0x0F) | reference << 4);
    return CHLOG_OK;
}

int ChLogSetAttenuation(tChLogPage *page, float db)
{
    double tenths = 0;
    if (!page || !tenthsOf(db, &tenths) || tenths < 0 || tenths > double(UINT32_MAX))
        return CHLOG_ERR_ARGUMENT;
    // Stored in tenths, so 12.5 becomes 125; ChLogGetAttenuation divides by ten again.
    page->attenuation = uint32_t(tenths);
    return CHLOG_OK;
}

int ChLogSetSpeed(tChLogPage *page, int speed)
{
    if (!page || speed < CHLOG_SPEED_FAST || speed > CHLOG_SPEED_PRECISE)
        return CHLOG_ERR_ARGUMENT;
    page->speed = uint32_t(speed);
    return CHLOG_OK;
}

int ChLogSetOption(tChLogPage *page, int option)
{
    if (!page)
        return CHLOG_ERR_ARGUMENT;
    // An option outside 0 to 2 is ignored and still returns OK. The mask clears just the three
    // option bits, so the rest of formatFlags, including the version set at creation, survives.
    if (option >= 0 && option <= 2)
        page->formatFlags = (page->formatFlags & ~(7u << CHLOG_OPTION_SHIFT)) | uint32_t(option)
                                                                                    << CHLOG_OPTION_SHIFT;
    return CHLOG_OK;
}

int ChLogSetState(tChLogPage *page, int state)
{
    if (!page)
        return CHLOG_ERR_ARGUMENT;
    // A verdict needs both channels and limits, so both plans must be present.
    if (!page->chPlan || !page->lmPlan)
        return CHLOG_ERR_PLANS;
    // Other states are ignored with OK; the state bits go back to 0 through ChLogClearResults.
    if (state == CHLOG_STATE_PASSED || state == CHLOG_STATE_FAILED)
        page->stateSource = uint8_t((page->stateSource & 0xF0) | state);
    return CHLOG_OK;
}

int ChLogSetTime(tChLogPage *page, uint32_t time)
{
    if (!page)
        return CHLOG_ERR_ARGUMENT;
    page->time = time;
    return CHLOG_OK;
}

int ChLogGetName(const tChLogPage *page, char *buffer, size_t size)
{
    return getText(page ? page->name : nullptr, buffer, size);
}

int ChLogGetDevice(const tChLogPage *page, char *buffer, size_t size)
{
    return getText(page ? page->device : nullptr, buffer, size);
}

int ChLogGetDeviceInfo(const tChLogPage *page, char *buffer, size_t size)
{
    return getText(page ? page->deviceInfo : nullptr, buffer, size);
}

int ChLogGetTime(const tChLogPage *page, uint32_t *time)
{
    if (!page || !time)
        return CHLOG_ERR_ARGUMENT;
    *time = page->time;
    // Time 0 means not set. It is still written to the caller's variable, with CHLOG_ERR_NO_TIME
    // as the result.
    return page->time == 0 ? CHLOG_ERR_NO_TIME : CHLOG_OK;
}

int ChLogGetSource(const tChLogPage *page)
{
    return page ? page->stateSource >> 4 : 0;
}

int ChLogGetPower(const tChLogPage *page)
{
    return page ? page->powerReference & 0x0F : 0;
}

int ChLogGetRefLevel(const tChLogPage *page)
{
    return page ? page->powerReference >> 4 : 0;
}

int ChLogGetState(const tChLogPage *page)
{
    return page ? stateOf(page) : 0;
}

float ChLogGetAttenuation(const tChLogPage *page)
{
    // Without a page the answer is 1.0, not 0.
    return page ? float(page->attenuation / 10.0) : 1.0f;
}

int ChLogGetSpeed(const tChLogPage *page)
{
    return page ? int(page->speed) : CHLOG_SPEED_UNKNOWN;
}

int ChLogGetOption(const tChLogPage *page)
{
    // Without a page the answer is 3, which ChLogSetOption does not accept as an option.
    return page ? int(page->formatFlags >> CHLOG_OPTION_SHIFT & 7) : 3;
}

const tChPlan *ChLogGetChPlan(const tChLogPage *page)
{
    return page ? page->chPlan : nullptr;
}

const tLmPlan *ChLogGetLmPlan(const tChLogPage *page)
{
    return page ? page->lmPlan : nullptr;
}

// --- Rows ---

uint32_t ChLogRowCount(const tChLogPage *page)
{
    if (!page)
        return 0;
    uint32_t rows = 0;
    // A channel without a stream list takes one row, otherwise one per stream. Three channels with
    // 0, 3 and 0 streams give 5 rows.
    for (uint32_t i = 0; i < page->entryCount; ++i)
        rows += page->entries[i].streams ? page->entries[i].streamCount : 1;
    return rows;
}

int ChLogRowToChannel(const tChLogPage *page, uint32_t row, uint32_t *ch, uint32_t *id)
{
    if (!page || !ch || !id)
        return CHLOG_ERR_ARGUMENT;
    // first is the row where the current channel starts. With 0, 3 and 0 streams, row 2 falls in
    // channel 1, which starts at row 1, and picks its stream at index 1.
    uint32_t first = 0;
    for (uint32_t i = 0; i < page->entryCount; ++i) {
        const tChLogEntry &entry = page->entries[i];
        const uint32_t rows = entry.streams ? entry.streamCount : 1;
        if (row < first + rows) {
            *ch = i;
            *id = entry.streams ? uint32_t(entry.streamIds[row - first]) : uint32_t(CHLOG_STREAM_NONE);
            return CHLOG_OK;
        }
        first += rows;
    }
    return CHLOG_ERR_ROW;
}

// The reverse of ChLogRowToChannel. With 0, 3 and 0 streams, channel 2 is row 4. A failure returns
// -1 and sets the code if one is wanted.
int32_t ChLogChannelToRow(const tChLogPage *page, uint32_t ch, uint32_t id, int *code)
{
    int result = CHLOG_OK;
    int32_t row = -1;
    if (!page) {
        result = CHLOG_ERR_ARGUMENT;
    } else if (ch >= page->entryCount) {
        result = CHLOG_ERR_CHANNEL;
    } else {
        uint32_t first = 0;
        for (uint32_t i = 0; i < ch; ++i)
            first += page->entries[i].streams ? page->entries[i].streamCount : 1;
        const tChLogEntry &entry = page->entries[ch];
        if (!entry.streams) {
            // A channel without streams has one row, which matches both no stream and any stream.
            if (id == CHLOG_STREAM_NONE || id == CHLOG_STREAM_ANY)
                row = int32_t(first);
        } else {
            // The loop ends at the first match, so CHLOG_STREAM_ANY gives the channel's first
            // stream.
            for (uint32_t i = 0; i < entry.streamCount && row < 0; ++i) {
                if (id == CHLOG_STREAM_ANY || entry.streamIds[i] == id)
                    row = int32_t(first + i);
            }
        }
        if (row < 0)
            result = CHLOG_ERR_STREAM;
    }
    if (code)
        *code = result;
    return row;
}

uint32_t ChLogStreamCount(const tChLogPage *page, uint32_t ch, int *code)
{
    if (!page || ch >= page->entryCount) {
        if (code)
            *code = page ? CHLOG_ERR_CHANNEL : CHLOG_ERR_ARGUMENT;
        return 0;
    }
    if (code)
        *code = CHLOG_OK;
    // Unlike the row count, a channel without a list counts as 0 here, with CHLOG_OK.
    return page->entries[ch].streams ? page->entries[ch].streamCount : 0;
}

// --- Value setters and getters ---

tChLogRecord *ChLogFindRecord(tChLogPage *page, uint32_t ch, uint32_t id, int add, int *code)
{
    // Gives direct access to a stored record. The pointer lasts until the channel's list grows or
    // the entries are cleared or replaced. With add set, a missing stream is created as the value
    // setters do.
    int result = setterCheck(page, ch);
    tChLogRecord *record = nullptr;
    if (result == CHLOG_OK)
        record = add ? recordForSetter(page, ch, id, &result) : findRecord(page, ch, id, &result);
    if (code)
        *code = record ? CHLOG_OK : result;
    return record;
}

void ChLogResetRecord(tChLogRecord *record, int type)
{
    if (record)
        resetRecord(*record, type);
}

int ChLogSetError(tChLogPage *page, uint32_t ch, uint32_t id, int value)
{
    if (!page)
        return CHLOG_ERR_ARGUMENT;
    // A value outside 0 to 2 gets the same code as a missing plan.
    if (!page->chPlan || !page->lmPlan || value < 0 || value > 2)
        return CHLOG_ERR_PLANS;
    int result = setterCheck(page, ch);
    if (result != CHLOG_OK)
        return result;
    tChLogRecord *record = recordForSetter(page, ch, id, &result);
    if (!record)
        return result;
    // Value 2 clears the flag just as 0 does, since one bit cannot keep it apart. The 15 level
    // bits are preserved.
    record->flagsLevel = uint16_t((record->flagsLevel & ~1u) | (value == 1 ? 1u : 0u));
    return CHLOG_OK;
}

int ChLogSetLevel(tChLogPage *page, uint32_t ch, uint32_t id, float dbuv)
{
    // No type check is made: a level is accepted for whatever type the channel has.
    int result = setterCheck(page, ch);
    if (result != CHLOG_OK)
        return result;
    uint16_t bits = 0;
    if ((result = ChLogEncodeLevel(dbuv, &bits)) != CHLOG_OK)
        return result;
    tChLogRecord *record = recordForSetter(page, ch, id, &result);
    if (!record)
        return result;
    // The level moves above the error flag, which is kept. 60.0 dBuV is 600 tenths, stored as
    // 1200, or 1201 with the flag set.
    record->flagsLevel = uint16_t((record->flagsLevel & 1u) | uint32_t(bits) << 1);
    return CHLOG_OK;
}

int ChLogSetSnr(tChLogPage *page, uint32_t ch, uint32_t id, float db)
{
    return setValue(page, ch, id, db, FIELD_SNR, APPLIES_ALL, ChLogEncodeDecibels);
}

int ChLogSetVa1(tChLogPage *page, uint32_t ch, uint32_t id, float db)
{
    return setValue(page, ch, id, db, FIELD_VALUE_A, APPLIES_ANALOG, ChLogEncodeDecibels);
}

int ChLogSetVa2(tChLogPage *page, uint32_t ch, uint32_t id, float db)
{
    return setValue(page, ch, id, db, FIELD_VALUE_B, APPLIES_ANALOG, ChLogEncodeDecibels);
}

int ChLogSetMer(tChLogPage *page, uint32_t ch, uint32_t id, float db)
{
    // Writes the slot that ChLogSetVa1 uses; the type check keeps the two meanings apart.
    return setValue(page, ch, id, db, FIELD_VALUE_A, APPLIES_DIGITAL, ChLogEncodeDecibels);
}

int ChLogSetBer1(tChLogPage *page, uint32_t ch, uint32_t id, float ratio)
{
    return setValue(page, ch, id, ratio, FIELD_VALUE_B, APPLIES_DIGITAL, ChLogEncodeRatio);
}

int ChLogSetBer2(tChLogPage *page, uint32_t ch, uint32_t id, float ratio)
{
    return setValue(page, ch, id, ratio, FIELD_VALUE_C, APPLIES_DIGITAL, ChLogEncodeRatio);
}

int ChLogSetBer3(tChLogPage *page, uint32_t ch, uint32_t id, float ratio)
{
    return setValue(page, ch, id, ratio, FIELD_VALUE_D, APPLIES_DIGITAL, ChLogEncodeRatio);
}

int ChLogSetModulation(tChLogPage *page, uint32_t ch, uint32_t id, int code)
{
    int result = setterCheck(page, ch);
    if (result != CHLOG_OK)
        return result;
    // Tested before the type, so the unknown marker gives the no-value answer on other channel
    // types too.
    if (code == CHLOG_MODULATION_UNKNOWN)
        return CHLOG_ERR_NO_VALUE;
    const int type = typeOf(page, ch);
    // Only these two types store a modulation in the record; for the J83 types ChLogGetModulation
    // reads it from the plan.
    if (type != CH_TYPE_DVBT && type != CH_TYPE_DVBT2)
        return CHLOG_ERR_TYPE;
    if (code < 0 || code > 254)
        return CHLOG_ERR_ENCODE;
    tChLogRecord *record = recordForSetter(page, ch, id, &result);
    if (!record)
        return result;
    record->modulation = uint8_t(code);
    return CHLOG_OK;
}

int ChLogGetError(const tChLogPage *page, uint32_t ch, uint32_t id, int *code)
{
    int result = CHLOG_OK;
    const tChLogRecord *record = recordForGetter(page, ch, id, &result);
    if (code)
        *code = result;
    // Answers 2 while the page is not measured, because a cleared flag would otherwise look like a
    // pass.
    if (!record || stateOf(page) == CHLOG_STATE_NOT_MEASURED)
        return 2;
    return record->flagsLevel & 1;
}

float ChLogGetLevel(const tChLogPage *page, uint32_t ch, uint32_t id, int *code)
{
    int result = CHLOG_OK;
    const tChLogRecord *record = recordForGetter(page, ch, id, &result);
    if (code)
        *code = result;
    // The shift drops the error flag and leaves the 15 level bits.
    return record ? ChLogDecodeLevel(uint16_t(record->flagsLevel >> 1)) : CHLOG_NO_VALUE;
}

float ChLogGetSnr(const tChLogPage *page, uint32_t ch, uint32_t id, int *code)
{
    return getValue(page, ch, id, code, FIELD_SNR, APPLIES_ALL, ChLogDecodeDecibels);
}

float ChLogGetVa1(const tChLogPage *page, uint32_t ch, uint32_t id, int *code)
{
    return getValue(page, ch, id, code, FIELD_VALUE_A, APPLIES_ANALOG, ChLogDecodeDecibels);
}

float ChLogGetVa2(const tChLogPage *page, uint32_t ch, uint32_t id, int *code)
{
    return getValue(page, ch, id, code, FIELD_VALUE_B, APPLIES_ANALOG, ChLogDecodeDecibels);
}

float ChLogGetMer(const tChLogPage *page, uint32_t ch, uint32_t id, int *code)
{
    return getValue(page, ch, id, code, FIELD_VALUE_A, APPLIES_DIGITAL, ChLogDecodeDecibels);
}

float ChLogGetBer1(const tChLogPage *page, uint32_t ch, uint32_t id, int *code)
{
    return getValue(page, ch, id, code, FIELD_VALUE_B, APPLIES_DIGITAL, ChLogDecodeRatio);
}

float ChLogGetBer2(const tChLogPage *page, uint32_t ch, uint32_t id, int *code)
{
    return getValue(page, ch, id, code, FIELD_VALUE_C, APPLIES_DIGITAL, ChLogDecodeRatio);
}

float ChLogGetBer3(const tChLogPage *page, uint32_t ch, uint32_t id, int *code)
{
    return getValue(page, ch, id, code, FIELD_VALUE_D, APPLIES_DIGITAL, ChLogDecodeRatio);
}

int ChLogGetModulation(const tChLogPage *page, uint32_t ch, uint32_t id, int *code)
{
    int result = CHLOG_OK;
    const tChLogRecord *record = recordForGetter(page, ch, id, &result);
    // A plan or channel failure is reported as a channel error here, unlike in the other getters.
    if (code)
        *code = result == CHLOG_ERR_CHPLAN ? CHLOG_ERR_CHANNEL : result;
    if (!page || result != CHLOG_OK)
        return -1;
    const int type = typeOf(page, ch);
    // The plan decides the modulation for these types, so the answer does not depend on the record
    // and is given even if the stream is missing.
    if (type >= CH_TYPE_J83A && type <= CH_TYPE_J83C) {
        const int32_t qam = ChPlanGetQam(page->chPlan, ch);
        return qam >= CH_QAM64 && qam <= CH_QAM256 ? CHLOG_QAM64 + qam : -1;
    }
    if (!record || (type != CH_TYPE_DVBT && type != CH_TYPE_DVBT2) ||
        record->modulation == CHLOG_MODULATION_UNKNOWN)
        return -1;
    return record->modulation;
}

// --- Limit parameters ---

int ChLogLimitParamCount(void)
{
    return CHLOG_LIMIT_COUNT;
}

int32_t ChLogLimitParam(const tLmPlan *plan, int index)
{
    if (!plan || index < 0 || index >= CHLOG_LIMIT_COUNT)
        return CHLOG_LIMIT_NONE;
    const tLmItem &item = LmItems[index];
    // The table entry supplies the getter, its kind argument and the byte conversions, so the
    // index alone selects the limit.
    const int32_t value = item.get(plan, item.kind);
    if (value == LM_INVALID)
        return CHLOG_LIMIT_NONE;
    // The byte -8 stands for off; a real -8 (a signed difference limit) has no byte of its own.
    if (value != LM_OFF && LmItemByteToValue(item.toByte(value)) != value && value != -1)
        return CHLOG_LIMIT_NONE;
    // Reached only by off, by -1, or by a value that survives the trip to a byte and back
    // unchanged; a limit that would lose precision has answered CHLOG_LIMIT_NONE above.
    return item.toByte(value);
}

int32_t ChLogSetLimitParam(tLmPlan *plan, int index, int8_t byte)
{
    if (!plan || index < 0 || index >= CHLOG_LIMIT_COUNT)
        return CHLOG_LIMIT_NONE;
    const tLmItem &item = LmItems[index];
    // The byte ff is the value -1: a plan never gives the bad-argument answer for its own limits.
    const int32_t value = byte == -1 ? -1 : item.fromByte(byte);
    // The answer is built from what the plan's setter returned, not from the byte passed in, so
    // the caller sees the limit as it was stored.
    const int32_t stored = item.set(plan, item.kind, value);
    if (stored == LM_INVALID)
        return CHLOG_LIMIT_NONE;
    // Off is answered with its own constant, without going through the byte conversion.
    return stored == LM_OFF ? CHLOG_LIMIT_OFF : int32_t(item.toByte(stored));
}
