// The two character tables of DVB text that Qt has no codec for: ISO/IEC 6937 (the default table of
// DVB text, with the euro sign at 0xA4 as DVB uses it) and the ISO/IEC 10646 Basic Multilingual Plane.
#include "text/dvbfield.h"

#include "sys/si_memory.h"

#include <QString>

namespace {

const char16_t kNoChar = 0xFFFD;

// Upper half of ISO 6937; the diacritic row 0xC0-0xCF is kDiacritics, 0x80-0x9F are the C1 controls.
// clang-format off
const char16_t kUpperHalf[0x60] = {
    /* 0xA0 */ 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x20AC, 0x00A5, kNoChar, 0x00A7,
    /* 0xA8 */ 0x00A4, 0x2018, 0x201C, 0x00AB, 0x2190, 0x2191, 0x2192, 0x2193,
    /* 0xB0 */ 0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00D7, 0x00B5, 0x00B6, 0x00B7,
    /* 0xB8 */ 0x00F7, 0x2019, 0x201D, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    /* 0xC0 */ kNoChar, kNoChar, kNoChar, kNoChar, kNoChar, kNoChar, kNoChar, kNoChar,
    /* 0xC8 */ kNoChar, kNoChar, kNoChar, kNoChar, kNoChar, kNoChar, kNoChar, kNoChar,
    /* 0xD0 */ 0x2015, 0x00B9, 0x00AE, 0x00A9, 0x2122, 0x266A, 0x00AC, 0x00A6,
    /* 0xD8 */ kNoChar, kNoChar, kNoChar, kNoChar, 0x215B, 0x215C, 0x215D, 0x215E,
    /* 0xE0 */ 0x2126, 0x00C6, 0x0110, 0x00AA, 0x0126, kNoChar, 0x0132, 0x013F,
    /* 0xE8 */ 0x0141, 0x00D8, 0x0152, 0x00BA, 0x00DE, 0x0166, 0x014A, 0x0149,
    /* 0xF0 */ 0x0138, 0x00E6, 0x0111, 0x00F0, 0x0127, 0x0131, 0x0133, 0x0140,
    /* 0xF8 */ 0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x0167, 0x014B, 0x00AD,
};
// clang-format on

// Diacritic row 0xC0-0xCF: the combining mark put after the next letter, and the spacing form used
// when no letter follows. 0xC9 is the older second diaeresis.
struct tDiacritic
{
    char16_t combining;
    char16_t spacing;
};
const tDiacritic kDiacritics[16] = {
    {0, kNoChar},     {0x0300, 0x0060}, {0x0301, 0x00B4}, {0x0302, 0x005E},
    {0x0303, 0x007E}, {0x0304, 0x00AF}, {0x0306, 0x02D8}, {0x0307, 0x02D9},
    {0x0308, 0x00A8}, {0x0308, 0x00A8}, {0x030A, 0x02DA}, {0x0327, 0x00B8},
    {0, kNoChar},     {0x030B, 0x02DD}, {0x0328, 0x02DB}, {0x030C, 0x02C7},
};

char16_t SingleByte(uint8_t byte)
{
    return byte < 0xA0 ? static_cast<char16_t>(byte) : kUpperHalf[byte - 0xA0];
}

bool IsDiacritic(uint8_t byte)
{
    return byte >= 0xC0 && byte <= 0xCF;
}

} // namespace

char16_t *DvbIso6937ToWide(const uint8_t *bytes, uint32_t length)
{
    QString text;
    text.reserve(static_cast<int>(length));
    for (uint32_t i = 0; bytes && i < length; ++i) {
        const uint8_t byte = bytes[i];
        if (!IsDiacritic(byte)) {
            text.append(QChar(SingleByte(byte)));
            continue;
        }
        const tDiacritic &mark = kDiacritics[byte - 0xC0];
        const bool letterFollows = i + 1 < length && bytes[i + 1] > 0x20 && !IsDiacritic(bytes[i + 1]);
        if (!mark.combining || !letterFollows) {
            text.append(QChar(mark.spacing));
            if (i + 1 < length && bytes[i + 1] == 0x20)
                ++i; // a diacritic and a space form the spacing mark
            continue;
        }
        // The precomposed letter where Unicode has one, else the letter and the combining mark.
        QString pair;
        pair.append(QChar(SingleByte(bytes[++i])));
        pair.append(QChar(mark.combining));
        text.append(pair.normalized(QString::NormalizationForm_C));
    }
    return DvbQStringToWide(text);
}

char16_t *DvbUcs2ToWide(const uint8_t *bytes, uint32_t length)
{
    const uint32_t count = bytes ? length / 2 : 0;
    char16_t *text = static_cast<char16_t *>(SiAlloc((count + 1) * 2));
    if (!text)
        return nullptr;
    for (uint32_t i = 0; i < count; ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    text[count] = 0;
    return text;
}
