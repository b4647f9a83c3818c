/*
 * Turns raw DVB fields into host-order numbers and into UTF-16 texts. DvbText reads the leading
 * selector bytes, picks a table index and hands the remaining bytes to CodecToWide, which uses
 * either the library's own codecs or a Qt codec. BCD times, dates, frequencies and symbol rates
 * are split into nibbles and formatted through the printf family, while component types and genres
 * are looked up in constant tables. Functions that return a char16_t pointer without const hand
 * over a new heap block, so even a literal "?" is copied first. Nothing is kept between calls.
 */
#include "text/dvbfield.h"

#include "sys/si_memory.h"
#include "text/wprintf.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTextCodec>
#include <QTime>

// The position in this list is the DVB_TABLE_ index, so the order must match the enum in the
// header. There is no ISO 8859-12, which is why the index equals the part number up to 11 and is
// one less from ISO 8859-13 on. The strings also serve as lookup names for Qt codecs, so their
// spelling matters.
const char *const DvbCharacterTableNames[DVB_TABLE_NONE] = {
    "ISO 6937",    "ISO 8859-1", "ISO 8859-2",    "ISO 8859-3",   "ISO 8859-4",  "ISO 8859-5",  "ISO 8859-6",
    "ISO 8859-7",  "ISO 8859-8", "ISO 8859-9",    "ISO 8859-10",  "ISO 8859-11", "ISO 8859-13", "ISO 8859-14",
    "ISO 8859-15", "ISO 10646",  "KSX 1001-2004", "GB 2312-1980", "Big-5",       "UTF-8",
};

namespace {

// Swaps the outer bytes and moves inward until the indexes meet, so 11 22 33 44 becomes 44 33 22
// 11. A second run restores the first order.
void ReverseBytes(uint8_t *field, int width)
{
    for (int i = 0, j = width - 1; i < j; ++i, --j) {
        const uint8_t swap = field[i];
        field[i] = field[j];
        field[j] = swap;
    }
}

void FixByteOrderWidth(void *record, const int32_t *offsets, int width)
{
    if (!record || !offsets)
        return;
    // The walk stops at the first negative offset and has no other limit, so a list without that
    // end mark would be read past its end.
    for (; *offsets >= 0; ++offsets)
        ReverseBytes(static_cast<uint8_t *>(record) + *offsets, width);
}

// Literals are copied to the heap so that the caller can release each result the same way, whether
// it was converted or constant.
char16_t *CopyText(const char16_t *text)
{
    return WHeapCopy(text, WTextLength(text));
}

// A conversion that gave nothing becomes "?"; the conversion's own null (no memory) is replaced too,
// and only a failing "?" itself leaves null.
char16_t *OrQuestionMark(char16_t *text)
{
    return text ? text : CopyText(u"?");
}

// The table a one-byte selection 0x01-0x1F picks (0x10 is the three-byte selection).
uint8_t SelectionTable(uint8_t first)
{
    // 0x01 gives 5 (ISO 8859-5) and 0x07 gives 11 (ISO 8859-11). 0x08 would be the absent ISO
    // 8859-12, so it falls through to no table.
    if (first >= 0x01 && first <= 0x07)
        return static_cast<uint8_t>(first + 4); // ISO 8859-5 to ISO 8859-11
    // The offset drops by one after the gap: 0x09 gives 12, which is DVB_TABLE_ISO8859_13.
    if (first >= 0x09 && first <= 0x0B)
        return static_cast<uint8_t>(first + 3); // ISO 8859-13 to ISO 8859-15
    // 0x11 gives 15 (ISO 10646) and 0x15 gives 19 (UTF-8).
    if (first >= 0x11 && first <= 0x15)
        return static_cast<uint8_t>(first - 2); // ISO 10646, KSX 1001, GB 2312, Big-5, UTF-8
    return DVB_TABLE_NONE;
}

// The shift is the bit position of the units digit, with the tens digit in the four bits above it.
// For 0x124500 and shift 8 the nibbles are 4 and 5, giving 45. Nibbles above 9 are not rejected:
// 0x1A gives 20.
int BcdPair(uint32_t bcd, int shift)
{
    return static_cast<int>((bcd >> (shift + 4)) & 0xF) * 10 + static_cast<int>((bcd >> shift) & 0xF);
}

// Digits of a BCD number, most significant first, with the point after digit pointIndex.
char16_t *BcdDecimalText(uint32_t bcd, int digitCount, int pointIndex)
{
    // Eight digits need at most 16 characters, because a nibble from 0xA to 0xF prints as two, and
    // the point and the null bring that to 18.
    char16_t text[40];
    uint32_t length = 0;
    bool started = false;
    for (int i = 0; i < digitCount; ++i) {
        const uint32_t digit = (bcd >> (4 * (digitCount - 1 - i))) & 0xF;
        // Leading zeros are dropped until a nonzero digit or the point position is reached. With
        // 0x01175000, eight digits and pointIndex 2, the first 0 is skipped and the result is
        // "11.75000".
        if (started || digit != 0 || i >= pointIndex) {
            started = true;
            // WPrintf takes its room and reports its length in bytes, while length counts
            // characters, hence the factor 2 on one side and the division on the other.
            length += WPrintf(text + length, sizeof text - length * 2, u"%d", digit) / 2;
        }
        // The digit at pointIndex has just been written, even when it is 0, so the text cannot
        // begin with a point.
        if (i == pointIndex)
            text[length++] = u'.';
    }
    // The point overwrites the null left by the last WPrintf, so the text needs its own end before
    // "%ls" reads it.
    text[length] = 0;
    return WHeapPrintf(u"%ls", text);
}

// Pairs a component_type code with its text. The codes have gaps, so the tables are searched by
// value instead of being indexed.
struct tNamedValue
{
    uint8_t value;
    const char16_t *text;
};

// Returns null for a code that is not listed. DescComponentTypeName relies on this to choose
// between the reserved and user defined texts.
const char16_t *FindName(const tNamedValue *names, uint32_t count, uint8_t value)
{
    for (uint32_t i = 0; i < count; ++i)
        if (names[i].value == value)
            return names[i].text;
    return nullptr;
}

const char16_t *const kReserved = u"Reserved for future use";
const char16_t *const kUserDefined = u"user defined";

const tNamedValue kMpeg2Video[] = {
    {0x01, u"MPEG-2 video, 4:3 aspect ratio, 25 Hz"},
    {0x02, u"MPEG-2 video, 16:9 aspect ratio with pan vectors, 25 Hz"},
    {0x03, u"MPEG-2 video, 16:9 aspect ratio without pan vectors, 25 Hz"},
    {0x04, u"MPEG-2 video, > 16:9 aspect ratio, 25 Hz"},
    {0x05, u"MPEG-2 video, 4:3 aspect ratio, 30 Hz"},
    {0x06, u"MPEG-2 video, 16:9 aspect ratio with pan vectors, 30 Hz"},
    {0x07, u"MPEG-2 video, 16:9 aspect ratio without pan vectors, 30 Hz"},
    {0x08, u"MPEG-2 video, > 16:9 aspect ratio, 30 Hz"},
    {0x09, u"MPEG-2 high definition video, 4:3 aspect ratio, 25 Hz"},
    {0x0A, u"MPEG-2 high definition video, 16:9 aspect ratio with pan vectors, 25 Hz"},
    {0x0B, u"MPEG-2 high definition video, 16:9 aspect ratio without pan vectors, 25 Hz"},
    {0x0C, u"MPEG-2 high definition video, > 16:9 aspect ratio, 25 Hz"},
    {0x0D, u"MPEG-2 high definition video, 4:3 aspect ratio, 30 Hz"},
    {0x0E, u"MPEG-2 high definition video, 16:9 aspect ratio with pan vectors, 30 Hz"},
    {0x0F, u"MPEG-2 high definition video, 16:9 aspect ratio without pan vectors, 30 Hz"},
    {0x10, u"MPEG-2 high definition video, > 16:9 aspect ratio, 30 Hz"},
};

const tNamedValue kMpeg1Layer2Audio[] = {
    {0x01, u"MPEG-1 Layer 2 audio, single mono channel"},
    {0x02, u"MPEG-1 Layer 2 audio, dual mono channel"},
    {0x03, u"MPEG-1 Layer 2 audio, stereo (2 channel)"},
    {0x04, u"MPEG-1 Layer 2 audio, multi-lingual, multi-channel"},
    {0x05, u"MPEG-1 Layer 2 audio, surround sound"},
    {0x40, u"MPEG-1 Layer 2 audio description for the visually impaired"},
    {0x41, u"MPEG-1 Layer 2 audio for the hard of hearing"},
    {0x42, u"receiver-mixed supplementary audio as per annex E of TS 101 154 [9]"},
    {0x47, u"MPEG-1 Layer 2 audio, receiver mix audio description as per annex E of TS 101 154 [9]"},
    {0x48, u"MPEG-1 Layer 2 audio, broadcaster mix audio description"},
};

const tNamedValue kSubtitlesTeletextVbi[] = {
    {0x01, u"EBU Teletext subtitles"},
    {0x02, u"associated EBU Teletext"},
    {0x03, u"VBI data"},
    {0x10, u"DVB subtitles (normal) with no monitor aspect ratio criticality"},
    {0x11, u"DVB subtitles (normal) for display on 4:3 aspect ratio monitor"},
    {0x12, u"DVB subtitles (normal) for display on 16:9 aspect ratio monitor"},
    {0x13, u"DVB subtitles (normal) for display on 2.21:1 aspect ratio monitor"},
    {0x14, u"DVB subtitles (normal) for display on a high definition monitor"},
    {0x20, u"DVB subtitles (for the hard of hearing) with no monitor aspect ratio criticality"},
    {0x21, u"DVB subtitles (for the hard of hearing) for display on 4:3 aspect ratio monitor"},
    {0x22, u"DVB subtitles (for the hard of hearing) for display on 16:9 aspect ratio monitor"},
    {0x23, u"DVB subtitles (for the hard of hearing) for display on 2.21:1 aspect ratio monitor"},
    {0x24, u"DVB subtitles (for the hard of hearing) for display on a high definition monitor"},
    {0x30, u"Open (in-vision) sign language interpretation for the deaf"},
    {0x31, u"Closed sign language interpretation for the deaf"},
    {0x40, u"video up-sampled from standard definition source material"},
};

// Codes left out here, such as 0x02 and 0x06, find no name and are reported as reserved.
const tNamedValue kAvcVideo[] = {
    {0x01, u"H.264/AVC standard definition video, 4:3 aspect ratio, 25 Hz"},
    {0x03, u"H.264/AVC standard definition video, 16:9 aspect ratio, 25 Hz"},
    {0x04, u"H.264/AVC standard definition video, > 16:9 aspect ratio, 25 Hz"},
    {0x05, u"H.264/AVC standard definition video, 4:3 aspect ratio, 30 Hz"},
    {0x07, u"H.264/AVC standard definition video, 16:9 aspect ratio, 30 Hz"},
    {0x08, u"H.264/AVC standard definition video, > 16:9 aspect ratio, 30 Hz"},
    {0x0B, u"H.264/AVC high definition video, 16:9 aspect ratio, 25 Hz"},
    {0x0C, u"H.264/AVC high definition video, > 16:9 aspect ratio, 25 Hz"},
    {0x0F, u"H.264/AVC high definition video, 16:9 aspect ratio, 30 Hz"},
    {0x10, u"H.264/AVC high definition video, > 16:9 aspect ratio, 30 Hz"},
};

const tNamedValue kHeAacAudio[] = {
    {0x01, u"HE-AAC audio, single mono channel"},
    {0x03, u"HE-AAC audio, stereo"},
    {0x05, u"HE-AAC audio, surround sound"},
    {0x40, u"HE-AAC audio description for the visually impaired"},
    {0x41, u"HE-AAC audio for the hard of hearing"},
    {0x42, u"HE-AAC receiver-mixed supplementary audio as per annex E of TS 101 154 [9]"},
    {0x43, u"HE-AAC v2 audio, stereo"},
    {0x44, u"HE-AAC v2 audio description for the visually impaired"},
    {0x45, u"HE-AAC v2 audio for the hard of hearing"},
    {0x46, u"HE-AAC v2 receiver-mixed supplementary audio as per annex E of TS 101 154 [9]"},
    {0x47, u"HE-AAC receiver mix audio description for the visually impaired"},
    {0x48, u"HE-AAC broadcaster mix audio description for the visually impaired"},
    {0x49, u"HE-AAC v2 receiver mix audio description for the visually impaired"},
    {0x4A, u"HE-AAC v2 broadcaster mix audio description for the visually impaired"},
};

// Genres by content_nibble_level_1 0x1-0xB, each indexed by content_nibble_level_2.
const char16_t *const kMovieDrama[] = {
    u"movie/drama (general)",
    u"detective/thriller",
    u"adventure/western/war",
    u"science fiction/fantasy/horror",
    u"comedy",
    u"soap/melodrama/folklore",
    u"romance",
    u"serious/classical/religious/historical movie/drama",
    u"adult movie/drama",
};
const char16_t *const kNews[] = {
    u"news/current affairs (general)", u"news/weather report", u"news magazine", u"documentary",
    u"discussion/interview/debate",
};
const char16_t *const kShow[] = {
    u"show/game show (general)",
    u"game show/quiz/contest",
    u"variety show",
    u"talk show",
};
const char16_t *const kSports[] = {
    u"sports (general)", u"special events (Olympic Games, World Cup, etc.)",
    u"sports magazines", u"football/soccer",
    u"tennis/squash",    u"team sports (excluding football)",
    u"athletics",        u"motor sport",
    u"water sport",      u"winter sports",
    u"equestrian",       u"martial sports",
};
const char16_t *const kChildren[] = {
    u"children's/youth programmes (general)",       u"pre-school children's programmes",
    u"entertainment programmes for 6 to14",         u"entertainment programmes for 10 to 16",
    u"informational/educational/school programmes", u"cartoons/puppets",
};
const char16_t *const kMusic[] = {
    u"music/ballet/dance (general)",
    u"rock/pop",
    u"serious music/classical music",
    u"folk/traditional music",
    u"jazz",
    u"musical/opera",
    u"ballet",
};
const char16_t *const kArts[] = {
    u"arts/culture (without music, general)",
    u"performing arts",
    u"fine arts",
    u"religion",
    u"popular culture/traditional arts",
    u"literature",
    u"film/cinema",
    u"experimental film/video",
    u"broadcasting/press",
    u"new media",
    u"arts/culture magazines",
    u"fashion",
};
const char16_t *const kSocial[] = {
    u"social/political issues/economics (general)",
    u"magazines/reports/documentary",
    u"economics/social advisory",
    u"remarkable people",
};
const char16_t *const kEducation[] = {
    u"education/science/factual topics (general)",
    u"nature/animals/environment",
    u"technology/natural sciences",
    u"medicine/physiology/psychology",
    u"foreign countries/expeditions",
    u"social/spiritual sciences",
    u"further education",
    u"languages",
};
const char16_t *const kLeisure[] = {
    u"leisure hobbies (general)",
    u"tourism/travel",
    u"handicraft",
    u"motoring",
    u"fitness and health",
    u"cooking",
    u"advertisement/shopping",
    u"gardening",
};
const char16_t *const kSpecial[] = {
    u"original language",
    u"black and white",
    u"unpublished",
    u"live broadcast",
};

// The lists differ in length, so each one travels with its count, which bounds the level 2 nibble
// before it is used as an index.
struct tGenreGroup
{
    const char16_t *const *names;
    uint8_t count;
};

// The count comes from sizeof, so the argument must be the array itself; a pointer would give a
// wrong count.
#define GENRES(list)                                                                                         \
    {                                                                                                        \
        list, static_cast<uint8_t>(sizeof(list) / sizeof(list[0]))                                           \
    }
// Indexed by level 1 minus 1, so the eleven groups must stay in the order of nibbles 0x1 to 0xB.
const tGenreGroup kGenres[] = {
    GENRES(kMovieDrama), GENRES(kNews),    GENRES(kShow),    GENRES(kSports),
    GENRES(kChildren),   GENRES(kMusic),   GENRES(kArts),    GENRES(kSocial),
    GENRES(kEducation),  GENRES(kLeisure), GENRES(kSpecial),
};
#undef GENRES

// Expands to two arguments, the list and its length, for the first two parameters of FindName. It
// needs a real array, as GENRES does.
#define NAMES(list) list, static_cast<uint32_t>(sizeof(list) / sizeof(list[0]))

} // namespace

// Lets one list mix field widths. The swap does not look at the host's byte order, and a second
// call on the same record undoes the first, so a record should pass through here once.
void FixByteOrder(void *record, const tByteOrderField *layout)
{
    if (!record || !layout)
        return;
    for (; layout->width > 0; ++layout) {
        const int32_t width = layout->width;
        if ((width == 2 || width == 4 || width == 8) && layout->offset >= 0)
            ReverseBytes(static_cast<uint8_t *>(record) + layout->offset, width);
    }
}

void FixByteOrder16(void *record, const int32_t *offsets)
{
    FixByteOrderWidth(record, offsets, 2);
}

void FixByteOrder32(void *record, const int32_t *offsets)
{
    FixByteOrderWidth(record, offsets, 4);
}

void FixByteOrder64(void *record, const int32_t *offsets)
{
    FixByteOrderWidth(record, offsets, 8);
}

// QString counts UTF-16 units, not characters, and that count is what WHeapCopy expects. A
// character outside the Basic Multilingual Plane takes two units, and an embedded null is copied
// like other units.
char16_t *DvbQStringToWide(const QString &text)
{
    return WHeapCopy(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<uint32_t>(text.size()));
}

char16_t *CodecToWide(const uint8_t *bytes, uint32_t table, uint16_t length)
{
    // The index is checked before it reaches DvbCharacterTableNames, whose last valid index is
    // DVB_TABLE_NONE - 1. A null pointer passes only together with a length of 0.
    if (table >= DVB_TABLE_NONE || (!bytes && length))
        return nullptr;
    if (table == DVB_TABLE_ISO6937)
        return DvbIso6937ToWide(bytes, length);
    if (table == DVB_TABLE_ISO10646)
        return DvbUcs2ToWide(bytes, length);
    // Which codecs exist depends on the Qt installation, so a valid index can still find none. The
    // codec belongs to Qt and must not be deleted here.
    QTextCodec *codec = QTextCodec::codecForName(DvbCharacterTableNames[table]);
    if (!codec)
        return nullptr;
    const QByteArray raw(reinterpret_cast<const char *>(bytes), length);
    return DvbQStringToWide(codec->toUnicode(raw));
}

char16_t *DvbText(const uint8_t *bytes, uint16_t length)
{
    if (!bytes)
        return CopyText(u"?");
    if (length == 0)
        return CopyText(u"");
    const uint8_t first = bytes[0];
    // No selector is present, so the first byte is already text and the whole field is converted,
    // unlike the branches below that step over their selector.
    if (first >= 0x20)
        return OrQuestionMark(CodecToWide(bytes, DVB_TABLE_ISO6937, length));
    if (first == 0x00)
        return CopyText(length == 1 ? u"" : u"?");
    if (first == 0x10) {
        // The selector alone, with no text after it, is an empty text. This is decided before the
        // table number is checked, so a field of exactly three bytes starting with 0x10 gives ""
        // whatever the other two hold.
        if (length == 3)
            return CopyText(u"");
        if (length < 3)
            return CopyText(u"?");
        const uint8_t table = bytes[2];
        // Here the length is at least 4, so both selector bytes and one text byte exist. The
        // second byte must be 0, and 0x0C is refused because ISO 8859-12 has no entry.
        if (bytes[1] != 0x00 || table < 0x01 || table > 0x0F || table == 0x0C)
            return CopyText(u"?");
        // Converts the ISO 8859 part number to the table index, closing the gap at 12: 0x0B stays
        // 11, while 0x0D becomes 12 and 0x0F becomes 14.
        const uint32_t index = table <= 0x0B ? table : table - 1u;
        return OrQuestionMark(CodecToWide(bytes + 3, index, static_cast<uint16_t>(length - 3)));
    }
    const uint8_t table = SelectionTable(first);
    if (table == DVB_TABLE_NONE)
        return CopyText(u"?");
    return OrQuestionMark(CodecToWide(bytes + 1, table, static_cast<uint16_t>(length - 1)));
}

char16_t *DvbLatin1Text(const uint8_t *bytes, uint16_t length)
{
    if (!bytes || length == 0)
        return CopyText(u"?");
    return OrQuestionMark(CodecToWide(bytes, DVB_TABLE_ISO8859_1, length));
}

// 0x124500 gives "12:45:00". Nibbles above 9 can make a pair three digits wide, as 0xFF counts
// 165, and the limit of 8 characters then cuts the end.
char16_t *DvbBcdHmsText(uint32_t bcd)
{
    return WBlockPrintf(8, u"%02d:%02d:%02d", BcdPair(bcd, 16), BcdPair(bcd, 8), BcdPair(bcd, 0));
}

char16_t *DvbBcdHmText(uint16_t bcd)
{
    return WBlockPrintf(5, u"%02d:%02d", BcdPair(bcd, 8), BcdPair(bcd, 0));
}

// Splits the field into the day number and the BCD time, turns the day number into a calendar date
// and joins both locale texts. For 0xC079124500 the day number is 49273: yearPrime is 93, yearDays
// 33968, monthPrime 11 and day 13, so the date is 13 October 1993 and the time 12:45:00.
char16_t *DvbUtcText(uint64_t field)
{
    const uint16_t mjd = static_cast<uint16_t>(field >> 24);
    const uint32_t bcd = static_cast<uint32_t>(field & 0xFFFFFF);
    // EN 300 468 Annex C, every conversion truncating toward zero.
    const uint16_t yearPrime = static_cast<uint16_t>(static_cast<int>((mjd - 15078.2) / 365.25));
    const int yearDays = static_cast<int>(yearPrime * 365.25);
    const int monthPrime = static_cast<int>((mjd - 14956.1 - yearDays) / 30.6001);
    const int day = static_cast<int>(mjd - 14956 - yearDays - static_cast<int>(monthPrime * 30.6001));
    // The formula counts January and February as months 14 and 15 of the year before. For these k
    // is 1, which adds a year and takes off 12 months, so monthPrime 14 becomes month 1.
    const int k = monthPrime == 14 || monthPrime == 15 ? 1 : 0;

    tDvbDate date;
    date.year = static_cast<uint16_t>(yearPrime + k + 1900);
    date.month = static_cast<uint8_t>(monthPrime - 1 - 12 * k);
    date.day = static_cast<uint8_t>(day);
    tDvbTime time;
    time.hour = static_cast<uint8_t>(BcdPair(bcd, 16));
    time.minute = static_cast<uint8_t>(BcdPair(bcd, 8));
    time.second = static_cast<uint8_t>(BcdPair(bcd, 0));

    // The zero fill is needed: when a locale text does not fit, the helper returns false without
    // touching the buffer, and the format below must then find an empty text. Each buffer holds 32
    // characters and a null.
    char16_t dateText[33] = {};
    char16_t timeText[33] = {};
    DvbLocaleDateText(date, dateText, sizeof dateText);
    DvbLocaleTimeText(time, timeText, sizeof timeText);
    return WBlockPrintf(32, u"%s %s UTC", dateText, timeText);
}

namespace {

bool CopyIntoBuffer(const QString &text, char16_t *buffer, uint32_t size)
{
    // Counted in bytes with the null included, and in 64 bits so that a long text cannot wrap
    // around and appear to fit.
    const uint64_t needed = (static_cast<uint64_t>(text.size()) + 1) * 2;
    if (!buffer || needed > size)
        return false;
    SiMemCopy(buffer, text.utf16(), static_cast<uint32_t>(text.size()) * 2);
    buffer[text.size()] = 0;
    return true;
}

// The locale's long time format without its time-zone token: a QTime carries no zone, so the token
// would print the host's zone beside a time that is UTC. Quoted literal text is kept as it is.
QString LongTimeFormatWithoutZone(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        // The quote itself is still appended, since toString needs it to recognise literal text. A
        // doubled quote flips the state twice and so leaves it unchanged.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    // Removing the token leaves its separator behind: "HH:mm:ss t" becomes "HH:mm:ss " and loses
    // the last blank here.
    return result.trimmed();
}

} // namespace

bool DvbLocaleDateText(tDvbDate date, char16_t *buffer, uint32_t size)
{
    const QDate value(date.year, date.month, date.day);
    return CopyIntoBuffer(QLocale().toString(value, QLocale::ShortFormat), buffer, size);
}

bool DvbLocaleTimeText(tDvbTime time, char16_t *buffer, uint32_t size)
{
    const QTime value(time.hour, time.minute, time.second, 0);
    const QLocale locale;
    // One locale object supplies both the format and the conversion, so the pattern and the texts
    // put into it agree.
    return CopyIntoBuffer(locale.toString(value, LongTimeFormatWithoutZone(locale)), buffer, size);
}

// 0x656E67 gives "eng". A zero byte is stored as a null character, so a reader that stops at the
// null sees a shorter text.
char16_t *DescCodeText(uint32_t code)
{
    return WBlockPrintf(3, u"%c%c%c", (code >> 16) & 0xFF, (code >> 8) & 0xFF, code & 0xFF);
}

char16_t *DescCodeBytesText(const uint8_t *bytes)
{
    if (!bytes)
        return CopyText(u"?");
    uint32_t c[3];
    // 0xE9 becomes 0xFFE9 here, whereas DescCodeText keeps it as 0xE9, so the two functions agree
    // only for bytes up to 0x7F.
    for (int i = 0; i < 3; ++i)
        c[i] = bytes[i] > 0x7F ? 0xFF00u + bytes[i] : bytes[i];
    return WBlockPrintf(3, u"%c%c%c", c[0], c[1], c[2]);
}

// Stream contents with a table set name and leave the switch; the others return at once and so
// skip the user defined range tested at the end. The stream content is not masked to four bits, so
// values above 0x0F count as user defined.
const char16_t *DescComponentTypeName(uint8_t streamContent, uint8_t componentType)
{
    const char16_t *name = nullptr;
    switch (streamContent) {
    case 0x01:
        name = FindName(NAMES(kMpeg2Video), componentType);
        break;
    case 0x02:
        name = FindName(NAMES(kMpeg1Layer2Audio), componentType);
        break;
    case 0x03:
        name = FindName(NAMES(kSubtitlesTeletextVbi), componentType);
        break;
    case 0x05:
        name = FindName(NAMES(kAvcVideo), componentType);
        break;
    case 0x06:
        name = FindName(NAMES(kHeAacAudio), componentType);
        break;
    case 0x04:
        return componentType <= 0x7F ? u"reserved for AC-3 audio modes"
                                     : u"reserved for enhanced AC-3 audio modes";
    case 0x07:
        return componentType <= 0x7F ? u"reserved for DTS audio modes (refer to annex G)" : kReserved;
    case 0x08:
        if (componentType == 0x00)
            return kReserved;
        return componentType == 0x01 ? u"DVB SRM data [48]" : u"reserved for DVB CPCM modes [46] to [i.4]";
    default:
        return streamContent >= 0x0C ? kUserDefined : kReserved;
    }
    if (name)
        return name;
    // Reached when a table has no entry. 0xB0 to 0xFE is the user defined range, while 0xFF is
    // reserved.
    return componentType >= 0xB0 && componentType <= 0xFE ? kUserDefined : kReserved;
}

const char16_t *DescContentGenreName(uint8_t level1, uint8_t level2)
{
    level1 &= 0xF;
    level2 &= 0xF;
    if (level1 == 0x0)
        return u"undefined content";
    // Must come before the test for 0xC and above, which would otherwise report 0xF as reserved.
    if (level1 == 0xF)
        return kUserDefined;
    if (level1 >= 0xC)
        return kReserved;
    // Level 1 is now between 0x1 and 0xB, so the index stays within the eleven groups.
    const tGenreGroup &group = kGenres[level1 - 1];
    // Level 1 0x4 with level 2 0x3 gives "football/soccer". Level 1 0x2 with level 2 0x7 lies
    // beyond the five news entries and gives the reserved text.
    if (level2 < group.count)
        return group.names[level2];
    return level2 == 0xF ? kUserDefined : kReserved;
}

char16_t *DescComponentTypeText(uint8_t streamContent, uint8_t componentType)
{
    return WHeapPrintf(u" %ls", DescComponentTypeName(streamContent, componentType));
}

char16_t *DescContentGenreText(uint8_t level1, uint8_t level2)
{
    return WHeapPrintf(u" %ls", DescContentGenreName(level1, level2));
}

char16_t *DescBcdFrequencyText(uint32_t bcd, int8_t pointIndex)
{
    // Zero is handled apart because the digit walk would let pointIndex decide the number of
    // decimals: index 3 would give "0.0000".
    if (bcd == 0)
        return WHeapPrintf(u"0.00000");
    return BcdDecimalText(bcd, 8, pointIndex);
}

char16_t *DescBcdSymbolRateText(uint32_t bcd)
{
    // Bits 31-28 are not part of the seven digits and must not influence the zero test. A value of
    // 0x0275000 then prints as "27.5000".
    bcd &= 0x0FFFFFFF;
    if (bcd == 0)
        return WHeapPrintf(u"0.0000");
    return BcdDecimalText(bcd, 7, 2);
}
