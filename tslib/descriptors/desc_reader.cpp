/*
 * Gives decoders bounds-checked access to a record's payload and gives renderers helpers that
 * build one line. Reads go through a view of pointer and size whose size is 0 when there is no
 * payload, so the later checks need no special case. The line helpers end in DescLine, which
 * appends to the caller's arrays.
 */
#include "descriptors/desc_reader.h"

#include "text/dvbfield.h"
#include "sys/si_memory.h"

#include <string>

tDescReader DescReaderOf(const tDescRecord &record)
{
    return tDescReader{record.data, record.data ? record.length : 0u};
}

bool DescReaderHas(const tDescReader &reader, uint32_t offset, uint32_t count)
{
    // Subtracting after the offset check avoids offset + count, which could wrap in 32 bits and
    // let a huge count pass.
    return reader.bytes && offset <= reader.size && count <= reader.size - offset;
}

uint32_t DescReaderLeft(const tDescReader &reader, uint32_t offset)
{
    return offset < reader.size ? reader.size - offset : 0;
}

uint32_t DescReaderCut(const tDescReader &reader, uint32_t offset, uint32_t length)
{
    const uint32_t left = DescReaderLeft(reader, offset);
    return length < left ? length : left;
}

uint64_t DescReadNumber(const tDescReader &reader, uint32_t offset, uint32_t count)
{
    if (count == 0 || count > 8 || !DescReaderHas(reader, offset, count))
        return 0;
    uint64_t value = 0;
    // The first byte ends up highest: 12 34 gives 0x1234.
    for (uint32_t i = 0; i < count; ++i)
        value = value << 8 | reader.bytes[offset + i];
    return value;
}

uint8_t *DescReadBytes(const tDescReader &reader, uint32_t offset, uint32_t length, uint32_t extra)
{
    const uint32_t cut = DescReaderCut(reader, offset, length);
    uint8_t *block = static_cast<uint8_t *>(SiAlloc(cut + extra));
    if (!block)
        return nullptr;
    if (cut)
        SiMemCopy(block, reader.bytes + offset, cut);
    // The zeros start after the cut length, not the requested one.
    SiMemSet(block + cut, 0, extra);
    return block;
}

void *DescAllocEntries(uint32_t count, uint32_t size)
{
    return SiCalloc(count, size);
}

void DescByteListLine(tDescLines &out, uint16_t level, const char16_t *prefix, const uint8_t *bytes,
                      uint32_t length)
{
    std::u16string text(prefix);
    char16_t item[8];
    // Bytes beyond what one line holds are not formatted at all.
    for (uint32_t i = 0; bytes && i < length && text.size() < DESC_LINE_MAX_CHARS; ++i) {
        WPrintf(item, sizeof item, u"0x%x ", bytes[i]);
        text += item;
    }
    DescLine(out, level, u"%ls", text.c_str());
}

void DescDvbTextLine(tDescLines &out, uint16_t level, const char16_t *format, const uint8_t *bytes,
                     uint32_t length)
{
    // Clamped before the cast, since 0x10000 would otherwise become 0.
    DescOwnedTextLine(out, level, format,
                      DvbText(bytes, static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length)));
}

void DescOwnedTextLine(tDescLines &out, uint16_t level, const char16_t *format, char16_t *text)
{
    DescLine(out, level, format, text);
    // Freed only after formatting, which needs the text.
    SiFree(text);
}

char16_t *DescFlagText(uint32_t flags, const char16_t *const *names, uint32_t nameCount)
{
    std::u16string text;
    // The limit of 32 keeps the shift within the width of flags.
    for (uint32_t bit = 0; bit < nameCount && bit < 32; ++bit) {
        if ((flags >> bit & 1) && names[bit]) {
            text += u' ';
            text += names[bit];
        }
    }
    return WHeapPrintf(u"%ls", text.c_str());
}
