// Bounded descriptor reader: the one way every descriptor decoder reads its payload. Big-endian
// fields that read as 0 where any of their bytes lies past the payload, inner lengths cut to the
// bytes left, and heap copies of byte runs that never reach past the payload. Also the few line
// helpers the descriptor renderers share (byte lists, DVB texts, flag-name texts).
//
// Nothing here writes to a tDescRecord or its payload.
#pragma once

#include "descriptors/descriptor.h"

#include <cstdint>

struct tDescReader
{
    const uint8_t *bytes;
    // Readable bytes: the record's length, 0 for a record without payload.
    uint32_t size;
};

tDescReader DescReaderOf(const tDescRecord &record);

// True when `count` bytes from `offset` lie inside the payload.
bool DescReaderHas(const tDescReader &reader, uint32_t offset, uint32_t count);
// Bytes from offset to the end of the payload; 0 at or past the end.
uint32_t DescReaderLeft(const tDescReader &reader, uint32_t offset);
// `length` cut to the bytes left from offset.
uint32_t DescReaderCut(const tDescReader &reader, uint32_t offset, uint32_t length);

// Big-endian read of 1 to 8 bytes; 0 when any of them lies past the payload.
uint64_t DescReadNumber(const tDescReader &reader, uint32_t offset, uint32_t count);
inline uint8_t DescRead8(const tDescReader &reader, uint32_t offset)
{
    return static_cast<uint8_t>(DescReadNumber(reader, offset, 1));
}
inline uint16_t DescRead16(const tDescReader &reader, uint32_t offset)
{
    return static_cast<uint16_t>(DescReadNumber(reader, offset, 2));
}
inline uint32_t DescRead24(const tDescReader &reader, uint32_t offset)
{
    return static_cast<uint32_t>(DescReadNumber(reader, offset, 3));
}
inline uint32_t DescRead32(const tDescReader &reader, uint32_t offset)
{
    return static_cast<uint32_t>(DescReadNumber(reader, offset, 4));
}

// A heap copy of `length` bytes from offset, cut to the payload, plus `extra` zero bytes after
// them (1 for a terminated text). The block has the cut length plus extra bytes (at least one byte
// is allocated). Null when memory runs out.
uint8_t *DescReadBytes(const tDescReader &reader, uint32_t offset, uint32_t length, uint32_t extra);

// A zero-filled heap array of `count` entries of `size` bytes; null for a count of 0 or when memory
// runs out.
void *DescAllocEntries(uint32_t count, uint32_t size);

// The three output fields of a renderer, kept together for the helpers below.
struct tDescLines
{
    char16_t **&lines;
    uint16_t *&levels;
    uint16_t &count;
};

template <typename... Args>
inline void DescLine(tDescLines &out, uint16_t level, const char16_t *format, const Args &...args)
{
    DescAppendLine(out.lines, out.levels, out.count, level, format, args...);
}

// A byte-list line: the prefix, then "0x%x " for every byte (the line rule cuts it at 1024
// characters).
void DescByteListLine(tDescLines &out, uint16_t level, const char16_t *prefix, const uint8_t *bytes,
                      uint32_t length);
inline void DescHexRows(tDescLines &out, uint16_t level, const uint8_t *bytes, uint32_t length)
{
    DescAppendHexRows(bytes, length, out.lines, out.levels, out.count, level);
}
// One line whose single "%ls" is the DVB text of the bytes ("?" for a null pointer).
void DescDvbTextLine(tDescLines &out, uint16_t level, const char16_t *format, const uint8_t *bytes,
                     uint32_t length);
// One line whose single "%ls" is a heap text that the line then frees.
void DescOwnedTextLine(tDescLines &out, uint16_t level, const char16_t *format, char16_t *text);

// The names of the set bits of a flag field, in bit order from bit 0, each as " %ls"; bits at or
// beyond nameCount, and bits with a null name, are left out. Empty for no named set bit. Heap text.
char16_t *DescFlagText(uint32_t flags, const char16_t *const *names, uint32_t nameCount);

// Bytes after a fixed part of `fixed` bytes in a payload of `length`; 0 when there are none.
inline uint32_t DescBytesAfter(uint32_t length, uint32_t fixed)
{
    return length > fixed ? length - fixed : 0;
}

// A decoded text's bytes for DvbText: a missing text is empty here, not DvbText's "?".
inline const uint8_t *DescTextBytes(const char *text)
{
    return reinterpret_cast<const uint8_t *>(text ? text : "");
}

// A zeroed decoded record that starts with the record's tag and length.
template <typename tDecoded>
inline tDecoded DescDecodedOf(const tDescRecord &record)
{
    tDecoded decoded{};
    decoded.descriptorTag = record.tag;
    decoded.descriptorLength = record.length;
    return decoded;
}
