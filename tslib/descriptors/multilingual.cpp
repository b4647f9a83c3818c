/*
 * Decodes, prints and releases descriptors whose payload is a run of entries, each a three-byte
 * language code followed by one or two length-led texts. WalkEntries is the one parser of that
 * layout: a decoder runs it once to count the entries and again to fill an array of that size.
 * Each renderer decodes the record afresh, prints from the decoded copy and then calls the
 * matching release function, so nothing decoded outlives the call. The decode functions instead
 * hand their heap memory to the caller, who must pass the result to the release function of the
 * same descriptor.
 */
#include "descriptors/multilingual.h"

#include "descriptors/desc_reader.h"
#include "text/dvbfield.h"
#include "sys/si_memory.h"

namespace {

// One text of an entry: its length byte at `at`, its bytes after it, cut at the payload's end.
struct tTextSpan
{
    uint32_t offset;
    uint8_t length;
};

// Walks the entries from `start`, each the three code bytes and `texts` (1 or 2) length-led texts;
// an entry counts while its code and length bytes lie inside the payload. visit(index, codeOffset,
// spans) fills an entry when given. Answers the entry count.
template <typename tVisit>
uint16_t WalkEntries(const tDescReader &in, uint32_t start, uint32_t texts, tVisit visit)
{
    uint16_t count = 0;
    uint32_t at = start;
    for (;;) {
        // Four bytes are the three code bytes and the first length byte, the least an entry can
        // have. Fewer trailing bytes end the walk and are ignored.
        if (!DescReaderHas(in, at, 4))
            return count;
        tTextSpan spans[2] = {};
        uint32_t next = at + 3;
        for (uint32_t t = 0; t < texts; ++t) {
            // With two texts, a first text that reaches the payload's end leaves no second length
            // byte, so the whole entry is dropped rather than reported half filled.
            if (!DescReaderHas(in, next, 1))
                return count;
            // The cut length, not the wire value, also moves the walk on. With one text, a length
            // byte of 5 followed by only 2 payload bytes gives a span of 2, and the walk stops
            // after that entry.
            spans[t].length = static_cast<uint8_t>(DescReaderCut(in, next + 1, DescRead8(in, next)));
            spans[t].offset = next + 1;
            next += 1 + spans[t].length;
        }
        // Runs only once every span of the entry is known, so a callback never sees a partial
        // entry. For the payload "eng", 2, "AB" it gets index 0, code offset 0 and a span at
        // offset 4 of length 2; the next entry would start at 6.
        visit(count, at, spans);
        ++count;
        at = next;
    }
}

void ReadCode(const tDescReader &in, uint32_t offset, uint8_t (&code)[3])
{
    for (uint32_t i = 0; i < 3; ++i)
        code[i] = DescRead8(in, offset + i);
}

void ReadText(const tDescReader &in, const tTextSpan &span, uint8_t &length, char *&text)
{
    text = reinterpret_cast<char *>(DescReadBytes(in, span.offset, span.length, 1));
    // The length follows the allocation: when no bytes came back it is 0, so a null text is never
    // paired with a nonzero length.
    length = text ? span.length : 0;
}

tDescMultilingualText *DecodeTexts(const tDescReader &in, uint32_t start, uint16_t &count)
{
    // Counting pass with an empty callback. Both passes must use the same reader, start and number
    // of texts, or the second could write past the array.
    const uint16_t entries = WalkEntries(in, start, 1, [](uint16_t, uint32_t, const tTextSpan *) {});
    tDescMultilingualText *array =
        static_cast<tDescMultilingualText *>(DescAllocEntries(entries, sizeof(tDescMultilingualText)));
    // Set before the allocation check so that a null array always comes with a count of 0.
    count = 0;
    if (!array)
        return nullptr;
    count = WalkEntries(in, start, 1, [&](uint16_t i, uint32_t at, const tTextSpan *spans) {
        ReadCode(in, at, array[i].languageCode);
        ReadText(in, spans[0], array[i].textLength, array[i].text);
    });
    return array;
}

// Takes the fields by reference so that the caller's record ends up with a null array and a zero
// count; a second call then skips the loop.
void FreeTexts(tDescMultilingualText *&entries, uint16_t &count)
{
    for (uint16_t i = 0; entries && i < count; ++i) {
        SiFree(entries[i].text);
        entries[i].text = nullptr;
        entries[i].textLength = 0;
    }
    SiFree(entries);
    entries = nullptr;
    count = 0;
}

// The count line, then per entry the title line with its text and the three field lines.
void RenderTexts(tDescLines &out, uint16_t level, const tDescMultilingualText *entries, uint16_t count,
                 const char16_t *countFormat, const char16_t *titleFormat, const char16_t *lengthFormat,
                 const char16_t *textFormat)
{
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 2);
    DescLine(out, level, countFormat, count);
    for (uint16_t i = 0; i < count; ++i) {
        const tDescMultilingualText &entry = entries[i];
        // Converted once for both the title and the last field line, so it is freed only after the
        // second use.
        char16_t *text = DvbText(DescTextBytes(entry.text), entry.textLength);
        DescLine(out, static_cast<uint16_t>(level + 1), titleFormat, text);
        DescOwnedTextLine(out, fieldLevel, u"ISO_639_language_code: %ls",
                          DescCodeBytesText(entry.languageCode));
        DescLine(out, fieldLevel, lengthFormat, entry.textLength);
        DescLine(out, fieldLevel, textFormat, text);
        SiFree(text);
    }
}

} // namespace

tDescMultilingualNetworkName DescDecodeMultilingualNetworkName(tDescRecord record)
{
    tDescMultilingualNetworkName d = DescDecodedOf<tDescMultilingualNetworkName>(record);
    d.entries = DecodeTexts(DescReaderOf(record), 0, d.count);
    return d;
}

tDescMultilingualBouquetName DescDecodeMultilingualBouquetName(tDescRecord record)
{
    // Both descriptors share one payload layout, so the record types have to stay interchangeable
    // here and in the release function.
    return DescDecodeMultilingualNetworkName(record);
}

tDescMultilingualServiceName DescDecodeMultilingualServiceName(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescMultilingualServiceName d = DescDecodedOf<tDescMultilingualServiceName>(record);
    const uint16_t entries = WalkEntries(in, 0, 2, [](uint16_t, uint32_t, const tTextSpan *) {});
    d.entries = static_cast<tDescMultilingualServiceEntry *>(
        DescAllocEntries(entries, sizeof(tDescMultilingualServiceEntry)));
    if (!d.entries)
        return d;
    // Here spans[0] is the provider name and spans[1] the service name, in wire order. For "eng",
    // 2, "AB", 1, "C" they lie at offsets 4 and 7, and the next entry would start at 8.
    d.count = WalkEntries(in, 0, 2, [&](uint16_t i, uint32_t at, const tTextSpan *spans) {
        tDescMultilingualServiceEntry &entry = d.entries[i];
        ReadCode(in, at, entry.languageCode);
        ReadText(in, spans[0], entry.serviceProviderNameLength, entry.serviceProviderName);
        ReadText(in, spans[1], entry.serviceNameLength, entry.serviceName);
    });
    return d;
}

tDescMultilingualComponent DescDecodeMultilingualComponent(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescMultilingualComponent d = DescDecodedOf<tDescMultilingualComponent>(record);
    d.componentTag = DescRead8(in, 0);
    // Entries start at 1 because byte 0 is the component tag.
    d.entries = DecodeTexts(in, 1, d.count);
    return d;
}

void DescFreeMultilingualNetworkName(tDescMultilingualNetworkName *decoded)
{
    if (decoded)
        FreeTexts(decoded->entries, decoded->count);
}

void DescFreeMultilingualBouquetName(tDescMultilingualBouquetName *decoded)
{
    DescFreeMultilingualNetworkName(decoded);
}

void DescFreeMultilingualServiceName(tDescMultilingualServiceName *decoded)
{
    if (!decoded)
        return;
    // The texts go before the array, since their pointers are stored in it.
    for (uint16_t i = 0; decoded->entries && i < decoded->count; ++i) {
        tDescMultilingualServiceEntry &entry = decoded->entries[i];
        SiFree(entry.serviceProviderName);
        SiFree(entry.serviceName);
        entry.serviceProviderName = nullptr;
        entry.serviceName = nullptr;
        entry.serviceProviderNameLength = 0;
        entry.serviceNameLength = 0;
    }
    SiFree(decoded->entries);
    decoded->entries = nullptr;
    decoded->count = 0;
}

void DescFreeMultilingualComponent(tDescMultilingualComponent *decoded)
{
    if (decoded)
        FreeTexts(decoded->entries, decoded->count);
}

void DescRenderMultilingualNetworkName(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                       uint16_t &count, uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescMultilingualNetworkName d = DescDecodeMultilingualNetworkName(record);
    RenderTexts(out, level, d.entries, d.count, u"Networks: %d", u"Network %ls", u"network_name_length: %d",
                u"network_name: %ls");
    DescFreeMultilingualNetworkName(&d);
}

void DescRenderMultilingualBouquetName(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                       uint16_t &count, uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescMultilingualBouquetName d = DescDecodeMultilingualBouquetName(record);
    RenderTexts(out, level, d.entries, d.count, u"Bouquets: %d", u"Bouquet %ls", u"bouquet_name_length: %d",
                u"bouquet_name: %ls");
    DescFreeMultilingualBouquetName(&d);
}

void DescRenderMultilingualServiceName(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                       uint16_t &count, uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescMultilingualServiceName d = DescDecodeMultilingualServiceName(record);
    const uint16_t fieldLevel = static_cast<uint16_t>(level + 2);
    DescLine(out, level, u"Services: %d", d.count);
    for (uint16_t i = 0; i < d.count; ++i) {
        const tDescMultilingualServiceEntry &entry = d.entries[i];
        // The service name serves as title and as last field, so it is held across the loop body;
        // the provider name is printed once and needs no local.
        char16_t *name = DvbText(DescTextBytes(entry.serviceName), entry.serviceNameLength);
        DescLine(out, static_cast<uint16_t>(level + 1), u"Service %ls", name);
        DescOwnedTextLine(out, fieldLevel, u"ISO_639_language_code: %ls",
                          DescCodeBytesText(entry.languageCode));
        DescLine(out, fieldLevel, u"service_provider_name_length: %d", entry.serviceProviderNameLength);
        DescDvbTextLine(out, fieldLevel, u"provider_name: %ls", DescTextBytes(entry.serviceProviderName),
                        entry.serviceProviderNameLength);
        DescLine(out, fieldLevel, u"service_name_length: %d", entry.serviceNameLength);
        DescLine(out, fieldLevel, u"service_name: %ls", name);
        SiFree(name);
    }
    DescFreeMultilingualServiceName(&d);
}

void DescRenderMultilingualComponent(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                     uint16_t &count, uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescMultilingualComponent d = DescDecodeMultilingualComponent(record);
    DescLine(out, level, u"component_tag: %d", d.componentTag);
    RenderTexts(out, level, d.entries, d.count, u"Components: %d", u"Component %ls",
                u"text_description_length: %d", u"text_char: %ls");
    DescFreeMultilingualComponent(&d);
}
