/*
 * Decodes three descriptors into plain structs with their own copies of the variable-length bytes,
 * frees those copies and prints the fields as text lines. Each render function runs the whole
 * cycle: decode the record, print its fields, free the copies. A caller who decodes directly has
 * to call the matching free function. The telephone descriptor packs five lengths into two bytes,
 * so its code reaches lengths and texts through one index from 0 to 4.
 */
#include "descriptors/data_broadcast.h"

#include "descriptors/desc_reader.h"
#include "text/dvbfield.h"
#include "sys/si_memory.h"

namespace {

// The five telephone texts: where each length sits in the two length bytes.
struct tTelephoneField
{
    bool second; // in numberLengths, else in prefixLengths
    uint8_t shift;
    uint8_t mask;
};
// The order is that of the texts in the payload. TelephoneText and the line formats in
// DescRenderTelephone use the same index, so all three have to change together.
const tTelephoneField kTelephoneFields[5] = {
    {false, 5, 0x03}, {false, 2, 0x07}, {false, 0, 0x03}, {true, 4, 0x07}, {true, 0, 0x0F}};

// Returns the address of the pointer field, so that the decoder can store a text there and the
// free function can null it.
char **TelephoneText(tDescTelephone &d, uint32_t index)
{
    char **texts[5] = {&d.countryPrefix, &d.internationalAreaCode, &d.operatorCode, &d.nationalAreaCode,
                       &d.coreNumber};
    return texts[index];
}

// With prefixLengths 0x2D (0010 1101), index 0 gives 1, index 1 gives 3 and index 2 gives 1.
uint8_t TelephoneLength(const tDescTelephone &d, uint32_t index)
{
    const tTelephoneField &f = kTelephoneFields[index];
    return ((f.second ? d.numberLengths : d.prefixLengths) >> f.shift) & f.mask;
}

// Clears only this field's bits before setting them, so the neighbouring lengths and the reserved
// bit survive. Storing 2 at index 1 turns 0x2D into 0x29.
void SetTelephoneLength(tDescTelephone &d, uint32_t index, uint8_t length)
{
    const tTelephoneField &f = kTelephoneFields[index];
    uint8_t &byte = f.second ? d.numberLengths : d.prefixLengths;
    byte = static_cast<uint8_t>((byte & ~(f.mask << f.shift)) | (length & f.mask) << f.shift);
}

} // namespace

tDescTelephone DescDecodeTelephone(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescTelephone d = DescDecodedOf<tDescTelephone>(record);
    d.connectionByte = DescRead8(in, 0);
    d.prefixLengths = DescRead8(in, 1);
    d.numberLengths = DescRead8(in, 2);
    uint32_t at = 3;
    for (uint32_t i = 0; i < 5; ++i) {
        // Each length is cut to what is left after the texts before it. In a 6-byte payload with
        // lengths 1 and 3, the first text takes byte 3, the second gets the last 2 bytes and later
        // texts get none.
        const uint8_t length = static_cast<uint8_t>(DescReaderCut(in, at, TelephoneLength(d, i)));
        char *&text = *TelephoneText(d, i);
        text = reinterpret_cast<char *>(DescReadBytes(in, at, length, 1));
        // The stored length is 0 where there is no text, while the offset still moves on by the
        // cut length, so the next text is read from its own place.
        SetTelephoneLength(d, i, text ? length : 0);
        at += length;
    }
    return d;
}

tDescDataBroadcast DescDecodeDataBroadcast(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescDataBroadcast d = DescDecodedOf<tDescDataBroadcast>(record);
    d.dataBroadcastId = DescRead16(in, 0);
    d.componentTag = DescRead8(in, 2);
    d.selectorLength = static_cast<uint8_t>(DescReaderCut(in, 4, DescRead8(in, 3)));
    d.selector = DescReadBytes(in, 4, d.selectorLength, 0);
    if (!d.selector)
        d.selectorLength = 0;
    // The language code follows the selector: 3 selector bytes put it at offset 7, the text length
    // at 10 and the text at 11.
    const uint32_t codeAt = 4u + d.selectorLength;
    for (uint32_t i = 0; i < 3; ++i)
        d.languageCode[i] = DescRead8(in, codeAt + i);
    d.textLength = static_cast<uint8_t>(DescReaderCut(in, codeAt + 4, DescRead8(in, codeAt + 3)));
    d.text = reinterpret_cast<char *>(DescReadBytes(in, codeAt + 4, d.textLength, 1));
    if (!d.text)
        d.textLength = 0;
    return d;
}

tDescDataBroadcastId DescDecodeDataBroadcastId(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescDataBroadcastId d = DescDecodedOf<tDescDataBroadcastId>(record);
    d.dataBroadcastId = DescRead16(in, 0);
    // No length byte precedes this selector; it runs to the end of the payload, so a payload of 5
    // bytes leaves 3 for it.
    d.idSelectorLength = static_cast<uint8_t>(DescReaderLeft(in, 2));
    if (d.idSelectorLength) {
        d.idSelector = DescReadBytes(in, 2, d.idSelectorLength, 0);
        if (!d.idSelector)
            d.idSelectorLength = 0;
    }
    return d;
}

// Leaves the struct with null texts and zero lengths, so it holds no stale pointer; the connection
// byte and the reserved bits stay.
void DescFreeTelephone(tDescTelephone *decoded)
{
    if (!decoded)
        return;
    for (uint32_t i = 0; i < 5; ++i) {
        SiFree(*TelephoneText(*decoded, i));
        *TelephoneText(*decoded, i) = nullptr;
        SetTelephoneLength(*decoded, i, 0);
    }
}

void DescFreeDataBroadcast(tDescDataBroadcast *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->selector);
    SiFree(decoded->text);
    decoded->selector = nullptr;
    decoded->text = nullptr;
    decoded->selectorLength = 0;
    decoded->textLength = 0;
}

void DescFreeDataBroadcastId(tDescDataBroadcastId *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->idSelector);
    decoded->idSelector = nullptr;
    decoded->idSelectorLength = 0;
}

void DescRenderTelephone(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                         uint16_t level)
{
    static const char16_t *const textLines[5] = {
        u"country_prefix_char: %ls", u"international_area_code_char: %ls", u"operator_code_char: %ls",
        u"national_area_code_char: %ls", u"core_number_char: %ls"};
    tDescLines out{lines, levels, count};
    tDescTelephone d = DescDecodeTelephone(record);
    // A connection byte of 0xE3 prints 3, 1 and 3 in these three lines.
    DescLine(out, level, u"reserved_future_use: %d", d.connectionByte >> 6);
    DescLine(out, level, u"foreign_availability: %d", d.connectionByte >> 5 & 1);
    DescLine(out, level, u"connection_type: %d", d.connectionByte & 0x1F);
    DescLine(out, level, u"reserved_future_use: %d", d.prefixLengths >> 7);
    // The decoder wrote the cut lengths back, so the length lines can show less than the payload
    // states.
    DescLine(out, level, u"country_prefix_length: %d", TelephoneLength(d, 0));
    DescLine(out, level, u"international_area_code_length: %d", TelephoneLength(d, 1));
    DescLine(out, level, u"operator_code_length: %d", TelephoneLength(d, 2));
    DescLine(out, level, u"reserved_future_use: %d", d.numberLengths >> 7);
    DescLine(out, level, u"national_area_code_length: %d", TelephoneLength(d, 3));
    DescLine(out, level, u"core_number_length: %d", TelephoneLength(d, 4));
    for (uint32_t i = 0; i < 5; ++i) {
        const uint8_t length = TelephoneLength(d, i);
        // An empty number part is empty, not the "?" of a failed conversion.
        char16_t *text = length
                             ? DvbLatin1Text(reinterpret_cast<const uint8_t *>(*TelephoneText(d, i)), length)
                             : WHeapPrintf(u"");
        DescOwnedTextLine(out, level, textLines[i], text);
    }
    DescFreeTelephone(&d);
}

void DescRenderDataBroadcast(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                             uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescDataBroadcast d = DescDecodeDataBroadcast(record);
    DescLine(out, level, u"data_broadcast_id: %d (0x%.4x)", d.dataBroadcastId, d.dataBroadcastId);
    DescLine(out, level, u"component_tag: %d", d.componentTag);
    DescLine(out, level, u"selector_length: %d", d.selectorLength);
    DescLine(out, level, u"selector_bytes:");
    DescHexRows(out, static_cast<uint16_t>(level + 1), d.selector, d.selectorLength);
    DescOwnedTextLine(out, level, u"ISO_639_language_code: %ls", DescCodeBytesText(d.languageCode));
    DescLine(out, level, u"text_length: %d", d.textLength);
    DescDvbTextLine(out, level, u"text: %ls", DescTextBytes(d.text), d.textLength);
    DescFreeDataBroadcast(&d);
}

void DescRenderDataBroadcastId(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                               uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescDataBroadcastId d = DescDecodeDataBroadcastId(record);
    DescLine(out, level, u"data_broadcast_id: %d (0x%.4x)", d.dataBroadcastId, d.dataBroadcastId);
    DescLine(out, level, u"id_selector_bytes: ");
    // The raw bytes go one level deeper than their heading.
    DescHexRows(out, static_cast<uint16_t>(level + 1), d.idSelector, d.idSelectorLength);
    DescFreeDataBroadcastId(&d);
}
