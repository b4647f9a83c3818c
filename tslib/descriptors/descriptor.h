// Descriptor framework: what every descriptor of a PSI/SI loop goes through, whatever its tag. The
// split of a descriptor loop into records, the text-line output that every table and descriptor
// renderer appends to (and the one rule by which a line is stored), the loop renderer, the dispatch
// of a descriptor to its renderer by tag with the hex dump for tags without one, the tag names and
// the release of records and of decoded descriptors.
//
// The decoders and renderers of the individual descriptors live in their families' modules
// (descriptors/), each family decoding and rendering its own tags; they plug into the dispatch
// table of descriptor.cpp, which renders no tag itself.
#pragma once

#include "text/wprintf.h"

#include <cstdint>

// One descriptor of a loop: its tag, its declared length and a heap copy of its payload (always a
// block of `length` bytes, of size 0 for length 0). Owned by the record, freed by DescFreeRecords.
struct tDescRecord
{
    uint8_t tag;
    uint8_t length;
    uint8_t *data;
};

// The output of every renderer: `count` heap UTF-16 lines, each with the indentation depth of the
// same index in `levels`. The owner frees every line, then `lines`, then `levels`. Renderers only
// append. Renderers take the three fields by reference, so a table record may keep them as its own.
struct tTextLines
{
    uint16_t count;
    char16_t **lines;
    uint16_t *levels;
};

// Longest line in characters; a longer text is cut.
enum
{
    DESC_LINE_MAX_CHARS = 1024
};

// The renderer of one tag: appends the lines of the record's payload at level L.
typedef void (*tDescRenderer)(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                              uint16_t level);
// The release of one tag's decoded record (its heap parts only).
typedef void (*tDescRelease)(void *decoded);

// Splits a loop of `length` bytes into records in loop order; the count through recordCount. A
// descriptor whose header lies inside the loop is taken even when its payload runs past the end:
// the bytes present are copied and the rest of the declared length is zero. Null with a count of 0
// when memory runs out.
tDescRecord *DescSplitLoop(const uint8_t *loop, uint16_t length, uint16_t *recordCount);
// Frees every record's payload (and clears its pointer); the array stays the caller's.
void DescFreeRecords(tDescRecord *records, uint16_t recordCount);

// Appends "Descriptors: %d", then per record its name, tag and length lines and its rendering.
// Nothing for no records.
void DescRenderLoop(const tDescRecord *records, uint16_t recordCount, char16_t **&lines, uint16_t *&levels,
                    uint16_t &count, uint16_t level);
// Appends the lines of one descriptor's payload: its tag's renderer, or the hex dump.
void DescRenderByTag(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                     uint16_t level);
// Appends the hex dump: "data: " at L, then rows of up to 8 bytes "0x%.2x " at L + 1.
void DescRenderHexDump(const uint8_t *data, uint32_t length, char16_t **&lines, uint16_t *&levels,
                       uint16_t &count, uint16_t level);
// Appends the bytes as hex rows at `level`: up to 8 bytes a line, each "0x%.2x "; nothing for none.
void DescAppendHexRows(const uint8_t *data, uint32_t length, char16_t **&lines, uint16_t *&levels,
                       uint16_t &count, uint16_t level);
// Frees the heap parts of a decoded descriptor by its first byte (descriptor_tag); nothing for null.
void DescFreeByTag(void *decoded);

// The renderer and release of a tag in the dispatch table; null where the tag has none.
tDescRenderer DescRendererOf(uint8_t tag);
tDescRelease DescReleaseOf(uint8_t tag);

// Names of the tags 0x00 to 0x87; none is null.
enum
{
    DESC_TAG_NAME_COUNT = 0x88
};
extern const char16_t *const DescTagNames[DESC_TAG_NAME_COUNT];

// Appends one line by the line rule: both arrays grown to count + 1, the text formatted (and cut at
// DESC_LINE_MAX_CHARS) into a block just large enough, the level stored, count raised. False, with
// nothing changed, when memory runs out or count is already 65,535.
bool DescAppendLineArgs(char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level,
                        const char16_t *format, const tWArg *args, uint32_t argCount);

template <typename... Args>
inline bool DescAppendLine(char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level,
                           const char16_t *format, const Args &...args)
{
    const tWArg list[] = {WArg(args)..., WArg(nullptr)};
    return DescAppendLineArgs(lines, levels, count, level, format, list, sizeof...(Args));
}

// The same for a tTextLines record.
template <typename... Args>
inline bool DescAppendLine(tTextLines &text, uint16_t level, const char16_t *format, const Args &...args)
{
    return DescAppendLine(text.lines, text.levels, text.count, level, format, args...);
}
