/*
 * Serves the fixed data of analog TV standards and channel systems from constant tables. Standard
 * getters index kStandards directly through standardRow, while channel getters start from a
 * handle, find the row with channelAt and, where a standard is needed, go through channelStandard
 * and kStandardMap to the standard's row. Frequencies are computed on each call from the vision
 * carrier plus or minus the standard's offsets, so no derived value is stored. The handle is the
 * one thing allocated here: TvSysOpen must succeed before the channel getters give data, and
 * TvSysClose ends its use.
 */
#include "channels/tvstd.h"
#include "channels/tvsystems.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kNone = TVSTD_NONE;

// Packs two 4-bit codes into one byte, so nibbles(1, 2) gives 0x21. The TvStdAttr getters take
// them apart again with & 0x0F and >> 4; both arguments must stay within 0-15.
constexpr uint8_t nibbles(unsigned low, unsigned high)
{
    return uint8_t(high << 4 | low);
}

// The row order is part of the interface: kStandardMap and the callers of the TvStd getters
// address rows by number, so a new row must not shift the existing ones. Row 8 is the one with a
// negative vision position, and its sound offset is negative to match.
const tTvStandard kStandards[TVSTD_ROW_COUNT] = {
    {1250000, 5000000, 7000000, 750000, 5500000, 5850000, 5742000, nibbles(0, 1), nibbles(0, 0), {0, 0}},
    {1250000, 5000000, 8000000, 750000, 5500000, 5850000, 5742000, nibbles(0, 1), nibbles(0, 0), {0, 0}},
    {1250000, 5000000, 8000000, 1250000, 5500000, 5850000, kNone, nibbles(0, 1), nibbles(0, 0), {0, 0}},
    {1250000, 6000000, 8000000, 750000, 6500000, 5850000, 6258000, nibbles(0, 1), nibbles(0, 0), {0, 0}},
    {1250000, 6000000, 8000000, 750000, 6500000, 5850000, 6258000, nibbles(0, 1), nibbles(0, 0), {0, 0}},
    {1250000, 6000000, 8000000, 1250000, 6500000, 5850000, kNone, nibbles(0, 1), nibbles(0, 0), {0, 0}},
    {1250000, 5500000, 8000000, 750000, 6000000, 6552000, kNone, nibbles(0, 1), nibbles(0, 0), {0, 0}},
    {1250000, 6000000, 8000000, 1250000, 6500000, 5850000, kNone, nibbles(1, 2), nibbles(0, 0), {0, 0}},
    {-1250000, 6000000, 8000000, 1250000, -6500000, kNone, kNone, nibbles(1, 2), nibbles(1, 0), {0, 0}},
    {1250000, 4000000, 6000000, 750000, 4500000, kNone, 4724000, nibbles(0, 0), nibbles(0, 1), {0, 0}},
    {1250000, 4000000, 6000000, 750000, 4500000, kNone, kNone, nibbles(0, 0), nibbles(0, 0), {0, 0}},
};

// Standard code 0-7 (B, G, H, D, K, I, M, N) to its row; rows 5, 7 and 8 have no code.
const uint8_t kStandardMap[TVSTD_CODE_COUNT] = {0, 1, 2, 3, 4, 6, 9, 10};

// The bounds check behind the TvStd getters; a null answer is what they turn into kNone or -1.
const tTvStandard *standardRow(uint32_t row)
{
    return row < TVSTD_ROW_COUNT ? &kStandards[row] : nullptr;
}

// Guards against a null handle, a handle without a table and an index at or above the count, so
// callers need to test one pointer.
const tTvChannel *channelAt(const tTvSystem *system, uint32_t i)
{
    if (system == nullptr || system->table == nullptr || i >= system->table->header->count) {
        return nullptr;
    }
    return &system->table->channels[i];
}

// The standard row of channel i, or null for an invalid handle or index.
const tTvStandard *channelStandard(const tTvSystem *system, uint32_t i, const tTvChannel **channel = nullptr)
{
    const tTvChannel *row = channelAt(system, i);
    if (row == nullptr) {
        return nullptr;
    }
    // The low nibble can hold 0-15 but the map has 8 entries, so codes 8-15 come back as -1 and
    // the channel is treated as having no standard.
    const int standard = TvStdRowOfStandard(row->standard & 0x0Fu);
    if (standard < 0) {
        return nullptr;
    }
    // Written on success alone; callers must test the returned standard before they use the
    // channel.
    if (channel != nullptr) {
        *channel = row;
    }
    return &kStandards[standard];
}

// Distance from the lower channel edge up to the vision carrier. A position of 1250000 is used as
// it is; for -1250000 with a bandwidth of 8000000 the unsigned sum wraps to 6750000.
uint32_t lowerOffset(const tTvStandard &s)
{
    return s.visionPosition > 0 ? uint32_t(s.visionPosition)
                                : uint32_t(s.visionPosition) + s.channelBandwidth;
}

// The counterpart of lowerOffset: both together give the channel bandwidth. Row 0 gives 7000000 -
// 1250000 = 5750000, and row 8 gives 0 - (-1250000) = 1250000.
uint32_t upperOffset(const tTvStandard &s)
{
    return s.visionPosition > 0 ? s.channelBandwidth - uint32_t(s.visionPosition)
                                : uint32_t(0) - uint32_t(s.visionPosition);
}

// Converts units of 125 kHz to Hz, for example 394 to 49250000. The product is 32 bits wide, so
// units above 34359 would wrap.
uint32_t visionCarrierHz(const tTvChannel &channel)
{
    return uint32_t(channel.visionCarrier) * 125000u;
}

// The checks run in this order so that nothing is written for size 0 or a null buffer, while a
// missing table still leaves an empty string behind.
int copyName(const tTvSystemTable *table, char *buffer, size_t size)
{
    if (size == 0) {
        return 1;
    }
    if (buffer == nullptr) {
        return 1;
    }
    if (table == nullptr) {
        buffer[0] = '\0';
        return 1;
    }
    // strncpy leaves no terminator when the name fills the buffer, hence the forced zero in the
    // last byte. A name cut short still answers 0.
    std::strncpy(buffer, table->header->name, size);
    buffer[size - 1] = '\0';
    return 0;
}

// Matches text against one text field of every row; an empty text names no channel.
int findText(const tTvSystem *system, const char *text, const char *(*field)(const tTvChannel &))
{
    if (system == nullptr || system->table == nullptr || text == nullptr || text[0] == '\0') {
        return -1;
    }
    const uint32_t count = system->table->header->count;
    for (uint32_t i = 0; i < count; ++i) {
        // An exact, case-sensitive comparison; the lowest index wins when several rows carry the
        // same text.
        if (std::strcmp(field(system->table->channels[i]), text) == 0) {
            return int(i);
        }
    }
    return -1;
}

} // namespace

// The map turns the compact code of a channel row into a standard row, for example code 5 into row
// 6.
int TvStdRowOfStandard(uint32_t code)
{
    return code < TVSTD_CODE_COUNT ? kStandardMap[code] : -1;
}

uint32_t TvStdLowerOffset(uint32_t row)
{
    const tTvStandard *s = standardRow(row);
    return s != nullptr ? lowerOffset(*s) : kNone;
}

uint32_t TvStdUpperOffset(uint32_t row)
{
    const tTvStandard *s = standardRow(row);
    return s != nullptr ? upperOffset(*s) : kNone;
}

// kNone fits into int32_t, so the cast keeps its value and signed and unsigned offset getters
// share one marker.
int32_t TvStdSoundOffset(uint32_t row)
{
    const tTvStandard *s = standardRow(row);
    return s != nullptr ? s->soundOffset : int32_t(kNone);
}

uint32_t TvStdNicamOffset(uint32_t row)
{
    const tTvStandard *s = standardRow(row);
    return s != nullptr ? s->nicamOffset : kNone;
}

// kNone can mean either an invalid row or a standard without this carrier; the caller can't tell
// them apart from the answer.
uint32_t TvStdSound2Offset(uint32_t row)
{
    const tTvStandard *s = standardRow(row);
    return s != nullptr ? s->sound2Offset : kNone;
}

int32_t TvStdVideoBandwidth(uint32_t row)
{
    const tTvStandard *s = standardRow(row);
    return s != nullptr ? int32_t(s->videoBandwidth) : -1;
}

int32_t TvStdChannelBandwidth(uint32_t row)
{
    const tTvStandard *s = standardRow(row);
    return s != nullptr ? int32_t(s->channelBandwidth) : -1;
}

int32_t TvStdVestigialBandwidth(uint32_t row)
{
    const tTvStandard *s = standardRow(row);
    return s != nullptr ? int32_t(s->vestigialBandwidth) : -1;
}

int TvStdAttr1Low(uint32_t row)
{
    const tTvStandard *s = standardRow(row);
    return s != nullptr ? s->attr1 & 0x0F : -1;
}

int TvStdAttr1High(uint32_t row)
{
    const tTvStandard *s = standardRow(row);
    return s != nullptr ? s->attr1 >> 4 : -1;
}

int TvStdAttr2Low(uint32_t row)
{
    const tTvStandard *s = standardRow(row);
    return s != nullptr ? s->attr2 & 0x0F : -1;
}

int TvStdAttr2High(uint32_t row)
{
    const tTvStandard *s = standardRow(row);
    return s != nullptr ? s->attr2 >> 4 : -1;
}

// The index is checked before memory is taken, so a wrong index allocates nothing. The handle
// belongs to the caller and must go back through TvSysClose.
tTvSystem *TvSysOpen(uint32_t index, int *result)
{
    const tTvSystemTable *table = TvSysBuiltInTable(index);
    if (table == nullptr) {
        if (result != nullptr) {
            *result = TVSYS_ERR_INDEX;
        }
        return nullptr;
    }
    auto *system = static_cast<tTvSystem *>(std::calloc(1, sizeof(tTvSystem)));
    if (system == nullptr) {
        if (result != nullptr) {
            *result = TVSYS_ERR_NO_MEMORY;
        }
        return nullptr;
    }
    system->table = table;
    if (result != nullptr) {
        *result = TVSYS_OK;
    }
    return system;
}

// Frees the handle cell alone; the table it points at is constant. Null is accepted, as free
// ignores it.
void TvSysClose(tTvSystem *system)
{
    std::free(system);
}

int TvSysNameOf(uint32_t index, char *buffer, size_t size)
{
    return copyName(TvSysBuiltInTable(index), buffer, size);
}

int TvSysName(const tTvSystem *system, char *buffer, size_t size)
{
    return copyName(system != nullptr ? system->table : nullptr, buffer, size);
}

uint32_t TvSysCount(const tTvSystem *system)
{
    return system != nullptr && system->table != nullptr ? system->table->header->count : 0;
}

int TvSysFindNumber(const tTvSystem *system, const char *text)
{
    return findText(system, text, [](const tTvChannel &channel) -> const char * { return channel.number; });
}

int TvSysFindName(const tTvSystem *system, const char *text)
{
    return findText(system, text, [](const tTvChannel &channel) -> const char * { return channel.name; });
}

// The index counts header letters, not channels, so it is checked against the size of the letters
// array.
char TvSysNumberLetter(const tTvSystem *system, uint32_t i)
{
    if (system == nullptr || system->table == nullptr || i >= sizeof system->table->header->letters) {
        return 0;
    }
    return system->table->header->letters[i];
}

uint32_t TvSysVisionCarrier(const tTvSystem *system, uint32_t i)
{
    const tTvChannel *channel = channelAt(system, i);
    return channel != nullptr ? visionCarrierHz(*channel) : 0;
}

uint32_t TvSysLowerEdge(const tTvSystem *system, uint32_t i)
{
    const tTvChannel *channel = nullptr;
    const tTvStandard *s = channelStandard(system, i, &channel);
    return s != nullptr ? visionCarrierHz(*channel) - lowerOffset(*s) : 0;
}

uint32_t TvSysUpperEdge(const tTvSystem *system, uint32_t i)
{
    const tTvChannel *channel = nullptr;
    const tTvStandard *s = channelStandard(system, i, &channel);
    return s != nullptr ? visionCarrierHz(*channel) + upperOffset(*s) : 0;
}

uint32_t TvSysCentre(const tTvSystem *system, uint32_t i)
{
    const tTvChannel *channel = nullptr;
    const tTvStandard *s = channelStandard(system, i, &channel);
    if (s == nullptr) {
        return 0;
    }
    const uint32_t vision = visionCarrierHz(*channel);
    // The mean of both edges, not the vision carrier: a vision carrier of 49250000 in row 0 has
    // the edges 48000000 and 55000000 and so the centre 51500000. The edges are added before
    // halving, so their sum must fit into 32 bits.
    return ((vision + upperOffset(*s)) + (vision - lowerOffset(*s))) / 2;
}

uint32_t TvSysSoundCarrier(const tTvSystem *system, uint32_t i)
{
    const tTvChannel *channel = nullptr;
    const tTvStandard *s = channelStandard(system, i, &channel);
    // A negative offset becomes a large unsigned number, and the wrapping addition then subtracts
    // it correctly.
    return s != nullptr ? visionCarrierHz(*channel) + uint32_t(s->soundOffset) : 0;
}

int32_t TvSysSoundOffset(const tTvSystem *system, uint32_t i)
{
    const tTvStandard *s = channelStandard(system, i);
    return s != nullptr ? s->soundOffset : int32_t(kNone);
}

int32_t TvSysChannelBandwidth(const tTvSystem *system, uint32_t i)
{
    const tTvStandard *s = channelStandard(system, i);
    return s != nullptr ? int32_t(s->channelBandwidth) : -1;
}

int32_t TvSysVideoBandwidth(const tTvSystem *system, uint32_t i)
{
    const tTvStandard *s = channelStandard(system, i);
    return s != nullptr ? int32_t(s->videoBandwidth) : -1;
}

// Returns the stored code without going through the standard map; use TvStdRowOfStandard to get
// the row for the TvStd getters.
int TvSysStandard(const tTvSystem *system, uint32_t i)
{
    const tTvChannel *channel = channelAt(system, i);
    return channel != nullptr ? channel->standard & 0x0F : -1;
}

int TvSysColorSystem(const tTvSystem *system, uint32_t i)
{
    const tTvChannel *channel = channelAt(system, i);
    return channel != nullptr ? channel->standard >> 4 : -1;
}

// The pointer leads into the constant table, so it must not be freed and stays usable after the
// handle is closed.
const char *TvSysNumber(const tTvSystem *system, uint32_t i)
{
    const tTvChannel *channel = channelAt(system, i);
    return channel != nullptr ? channel->number : nullptr;
}

const char *TvSysChannelName(const tTvSystem *system, uint32_t i)
{
    const tTvChannel *channel = channelAt(system, i);
    return channel != nullptr ? channel->name : nullptr;
}
