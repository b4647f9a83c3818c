// DVB field helpers: the small field operations that the table parsers and descriptor renderers
// share. Byte-order fix-up of packed records driven by constant layout lists; DVB text fields
// (character table selection by the first bytes) converted to UTF-16; texts of BCD times, of the
// 40-bit MJD/UTC field, of three-character codes, of BCD frequencies and symbol rates, of component
// types and of content genres.
//
// Every text returned here is a UTF-16 string with its null in a heap block of its own, freed with
// SiFree; only the two locale texts write into a caller's buffer. The helpers keep no state.
// This module is not a renderer: it appends no lines.
#pragma once

#include <cstdint>

class QString;

// One entry of a general layout list: a field's width in bytes and its offset in the record. A list
// ends with the first entry whose width is 0 or negative (the lists end with {-1, -1}).
struct tByteOrderField
{
    int32_t width;
    int32_t offset;
};

// Reverses in place the bytes of each listed field of width 2, 4 or 8; other widths and negative
// offsets are skipped. The list is trusted to describe the record.
void FixByteOrder(void *record, const tByteOrderField *layout);
// Single-width lists: field offsets ending with the first negative value.
void FixByteOrder16(void *record, const int32_t *offsets);
void FixByteOrder32(void *record, const int32_t *offsets);
void FixByteOrder64(void *record, const int32_t *offsets);

// Character tables, by index; DVB_TABLE_NONE stands for no table in the selection rules.
enum
{
    DVB_TABLE_ISO6937 = 0,
    DVB_TABLE_ISO8859_1 = 1,
    DVB_TABLE_ISO8859_11 = 11,
    DVB_TABLE_ISO8859_13 = 12,
    DVB_TABLE_ISO8859_14 = 13,
    DVB_TABLE_ISO8859_15 = 14,
    DVB_TABLE_ISO10646 = 15,
    DVB_TABLE_KSX1001 = 16,
    DVB_TABLE_GB2312 = 17,
    DVB_TABLE_BIG5 = 18,
    DVB_TABLE_UTF8 = 19,
    DVB_TABLE_NONE = 20,
};
extern const char *const DvbCharacterTableNames[DVB_TABLE_NONE];

// A DVB text field: the first byte (or the three bytes 0x10 0x00 nn) selects the character table, a
// first byte from 0x20 up means the default table with the byte part of the text. "?" for a null
// pointer, a selection without a table and a failed conversion; empty for no characters. Null only
// when memory runs out. Control codes 0x80-0x9F are passed to the table as they stand.
char16_t *DvbText(const uint8_t *bytes, uint16_t length);
// The bytes read as ISO 8859-1; "?" for a null pointer, a length of 0 or a failed conversion.
char16_t *DvbLatin1Text(const uint8_t *bytes, uint16_t length);
// The bytes converted by the character table of that index, embedded zero bytes included; null when
// the table has no codec here or memory runs out. ISO 6937 and ISO 10646 are converted by this
// library's own codecs, the others by Qt's codec of the table's name.
char16_t *CodecToWide(const uint8_t *bytes, uint32_t table, uint16_t length);

// The heap text of a Qt conversion's result: its UTF-16 units and a null; null when memory runs out.
char16_t *DvbQStringToWide(const QString &text);

// The library's own codecs (Qt has none for these tables); heap texts, null when memory runs out.
// ISO 6937: single bytes, and a diacritic byte 0xC1-0xCF followed by the letter it marks.
char16_t *DvbIso6937ToWide(const uint8_t *bytes, uint32_t length);
// ISO 10646 Basic Multilingual Plane: two bytes a character, most significant first; an odd last
// byte is dropped.
char16_t *DvbUcs2ToWide(const uint8_t *bytes, uint32_t length);

// "%02d:%02d:%02d" of 6 BCD digits in bits 23-0 (at most 8 characters), "%02d:%02d" of 4 digits (at
// most 5). A BCD pair counts tens x 10 + units, digits above 9 at their value.
char16_t *DvbBcdHmsText(uint32_t bcd);
char16_t *DvbBcdHmText(uint16_t bcd);
// "<date> <time> UTC" of the 40-bit field (MJD in bits 39-24, 6 BCD digits in bits 23-0), with the
// date and time texts of the default locale; at most 32 characters.
char16_t *DvbUtcText(uint64_t field);

struct tDvbDate
{
    uint16_t year;
    uint8_t month;
    uint8_t day;
};
struct tDvbTime
{
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};
// The default locale's short date and long time texts (the time without the long format's time-zone
// token: the time is UTC, not the host's zone), copied with their null into the buffer only
// when both fit into size bytes; true when copied. An invalid date or time gives the empty text.
bool DvbLocaleDateText(tDvbDate date, char16_t *buffer, uint32_t size);
bool DvbLocaleTimeText(tDvbTime time, char16_t *buffer, uint32_t size);

// "%c%c%c" of a 24-bit code, the first character in bits 23-16, each byte the character 0-255.
char16_t *DescCodeText(uint32_t code);
// "%c%c%c" of three bytes in memory order; a byte above 0x7F becomes the character 0xFF00 + byte.
char16_t *DescCodeBytesText(const uint8_t *bytes);

// The description of a stream_content/component_type pair and the genre of a content nibble pair,
// as constant texts; never null.
const char16_t *DescComponentTypeName(uint8_t streamContent, uint8_t componentType);
const char16_t *DescContentGenreName(uint8_t level1, uint8_t level2);
// The same texts as heap lines " %ls" (with a leading blank).
char16_t *DescComponentTypeText(uint8_t streamContent, uint8_t componentType);
char16_t *DescContentGenreText(uint8_t level1, uint8_t level2);

// Decimal text of 8 BCD digits (digit 0 is bits 31-28), each written with "%d", "." after digit
// pointIndex: zero digits before the first nonzero one are left out unless they are digit pointIndex
// or after it, so an index below 0 writes every digit and an index outside 0-7 writes no point.
// 0 gives "0.00000" whatever the index.
char16_t *DescBcdFrequencyText(uint32_t bcd, int8_t pointIndex);
// Decimal text of 7 BCD digits in bits 27-0 with three integer digits; 0 gives "0.0000".
char16_t *DescBcdSymbolRateText(uint32_t bcd);
