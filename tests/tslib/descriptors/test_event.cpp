/*
 * Checks how the event-related descriptors, tags 0x4D, 0x4E, 0x4F, 0x55, 0x58 and 0x69, are turned
 * into text lines. A case pairs a tag and a payload with the exact lines wanted, each a nesting
 * level and a text, and goes to ExpectRenderings as one entry of a table. Payloads are built from
 * Bytes for letters and Join for concatenation, so a field's position in the payload follows from
 * the order of the joins. Next to well-formed payloads stand cut ones, which fix what is shown
 * when a length or a fixed part reaches past the end.
 */
#include "descriptors/event.h"

#include "descriptor_cases.h"

using namespace DescriptorCases;

// The printed lengths are those of the text really kept, not the length bytes in the payload. A
// change that prints the raw byte would break the cut cases while leaving the first one passing.
TEST(EventDescriptors, ShortEventNamesAndTextsAreCutToThePayload)
{
    // The layout is three code letters, a name length, the name, a text length and the text. In
    // the third case the name length says 9 but two bytes follow, so the name is "AB", its length
    // prints as 2, and nothing remains for the text. In the fourth the text length 9 is cut to 1
    // in the same way.
    ExpectRenderings({
        {0x4D,
         Join(Bytes("fin"), Join({2}, Join(Bytes("Nm"), Join({3}, Bytes("Txt"))))),
         {{0, "ISO_639_language_code: fin"},
          {0, "event_name_length: 2"},
          {0, "event_name_char: Nm"},
          {0, "text_length: 3"},
          {0, "text_char: Txt"}}},
        // No byte is left for text_length: the text is empty, not "?".
        {0x4D,
         Join(Bytes("eng"), {1, 'A'}),
         {{0, "ISO_639_language_code: eng"},
          {0, "event_name_length: 1"},
          {0, "event_name_char: A"},
          {0, "text_length: 0"},
          {0, "text_char: "}}},
        {0x4D,
         Join(Bytes("eng"), {9, 'A', 'B'}),
         {{0, "ISO_639_language_code: eng"},
          {0, "event_name_length: 2"},
          {0, "event_name_char: AB"},
          {0, "text_length: 0"},
          {0, "text_char: "}}},
        {0x4D,
         Join(Bytes("eng"), {1, 'A', 9, 'T'}),
         {{0, "ISO_639_language_code: eng"},
          {0, "event_name_length: 1"},
          {0, "event_name_char: A"},
          {0, "text_length: 1"},
          {0, "text_char: T"}}},
        // Shorter than its fixed part: an empty name, the missing code byte 0.
        {0x4D,
         Bytes("en"),
         {{0, "ISO_639_language_code: en"},
          {0, "event_name_length: 0"},
          {0, "event_name_char: "},
          {0, "text_length: 0"},
          {0, "text_char: "}}},
    });
}

// An item needs a description length and an item length, and both must lie inside the area that
// length_of_items spans. The text length is read after that area, so a wrong area size would shift
// the text as well.
TEST(EventDescriptors, ExtendedEventItemsCountWhileBothLengthBytesLieInTheItemsArea)
{
    // In the first case 0x12 splits into number 1 and last number 2. The area of 8 holds
    // 2,'D','e',2,'I','t', which is six bytes, and then 0,0, which is a second item with both
    // parts empty. It still counts, so Items is 2, and the byte 3 after the area is the text
    // length.
    ExpectRenderings({
        {0x4E,
         Join(Join({0x12}, Bytes("eng")), {8, 2, 'D', 'e', 2, 'I', 't', 0, 0, 3, 'T', 'x', 't'}),
         {{0, "descriptor_number: 1 "},
          {0, "last_descriptor_number: 2"},
          {0, "ISO_639_language_code: eng"},
          {0, "length_of_items: 8"},
          {0, "Items: 2"},
          {1, "Items 0: De"},
          {2, "item_description_length: 2"},
          {2, "item_description_char: De"},
          {2, "item_length: 2"},
          {2, "item_char: It"},
          {1, "Items 1: "},
          {2, "item_description_length: 0"},
          {2, "item_description_char: "},
          {2, "item_length: 0"},
          {2, "item_char: "},
          {0, "text_length: 3"},
          {0, "text_char: Txt"}}},
        {0x4E,
         Join(Join({0x00}, Bytes("eng")), {0, 2, 'H', 'i'}),
         {{0, "descriptor_number: 0 "},
          {0, "last_descriptor_number: 0"},
          {0, "ISO_639_language_code: eng"},
          {0, "length_of_items: 0"},
          {0, "Items: 0"},
          {0, "text_length: 2"},
          {0, "text_char: Hi"}}},
        // length_of_items runs past the payload: it is cut, and the one byte left starts no item.
        {0x4E,
         Join(Join({0x00}, Bytes("eng")), {200, 1}),
         {{0, "descriptor_number: 0 "},
          {0, "last_descriptor_number: 0"},
          {0, "ISO_639_language_code: eng"},
          {0, "length_of_items: 1"},
          {0, "Items: 0"},
          {0, "text_length: 0"},
          {0, "text_char: "}}},
    });
}

// These descriptors have fixed-size fields or entries, so what matters here is the bit splitting
// and what becomes of bytes that do not fill an entry.
TEST(EventDescriptors, RatingsOffsetsAndLabels)
{
    // One entry takes 13 bytes: three letters, a flag byte, a two-byte offset, a five-byte time
    // and the next offset. The flag byte 0x02 is 000000 1 0 in bits: region 0, reserved 1,
    // polarity 0. Offsets are in BCD, so 0x0100 reads +01:00. In the time, 0xC079 is the day
    // number 49273, which is 13 Oct 1993, and 12 45 00 is BCD.
    const tBytes berlin = Join(Bytes("DEU"), {0x02, 0x01, 0x00, 0xC0, 0x79, 0x12, 0x45, 0x00, 0x02, 0x00});
    // 0x17 is 000101 1 1 in bits: region 5, reserved 1, polarity 1. The polarity puts the minus
    // sign on both offsets, so 0x0130 reads -01:30 and 0x0200 reads -02:00.
    const tBytes west = Join(Bytes("DEU"), {0x17, 0x01, 0x30, 0xC0, 0x79, 0x12, 0x45, 0x00, 0x02, 0x00});
    // 0xF8 gives region 62 with the reserved and polarity bits clear, which covers the text for a
    // reserved region.
    const tBytes reserved = Join(Bytes("FIN"), {0xF8, 0, 0, 0xC0, 0x79, 0x12, 0x45, 0x00, 0, 0});
    // Rating 5 reads as 8 years because 3 is added; 0 and 16 get wording of their own. The ratings
    // payload has 13 bytes, so the final 0xEE starts no fourth entry, and twelve bytes are one too
    // few for an offset entry. The label keeps the low 20 bits of FC 65 0F, 0xC650F, split 5, 4, 5
    // and 6 bits into 24, 12, 20 and 15.
    ExpectRenderings({
        {0x4F,
         {0, 1, 0, 2},
         {{0, "reference_service_id: 1 (0x0001)"}, {0, "reference_event_id: 2 (0x0002)"}}},
        {0x55,
         Join(Join(Bytes("FIN\x05"), Join(Bytes("DEU"), {0})), Join(Bytes("GBR"), {0x10, 0xEE})),
         {{0, "Ratings: 3"},
          {1, "Rating minimum age: 8 years"},
          {2, "country_code: FIN"},
          {2, "rating: 5 (minimum age: 8 years)"},
          {1, "Rating undefined"},
          {2, "country_code: DEU"},
          {2, "rating: 0 (undefined)"},
          {1, "Rating defined by the broadcaster"},
          {2, "country_code: GBR"},
          {2, "rating: 16 (defined by the broadcaster)"}}},
        {0x55, {}, {{0, "Ratings: 0"}}},
        {0x58, tBytes(12, 0x20), {{0, "Offsets: 0"}}},
        {0x58,
         Join(Join(berlin, west), reserved),
         {{0, "Offsets: 3"},
          {1, "country_code: 0x444555 (DEU)"},
          {1, "country_region_id: 0 (no time zone extension used)"},
          {1, "reserved: 1"},
          {1, "local_time_offset_polarity: 0 "},
          {1, "local_time_offset: 0x100 (+01:00)"},
          {1, "time_of_change: 13 Oct 1993 12:45:00 UTC"},
          {1, "next_time_offset: 0x200 (+02:00)"},
          {1, "country_code: 0x444555 (DEU)"},
          {1, "country_region_id: (time zone 5)"},
          {1, "reserved: 1"},
          {1, "local_time_offset_polarity: 1 "},
          {1, "local_time_offset: 0x130 (-01:30)"},
          {1, "time_of_change: 13 Oct 1993 12:45:00 UTC"},
          {1, "next_time_offset: 0x200 (-02:00)"},
          {1, "country_code: 0x46494e (FIN)"},
          {1, "country_region_id: 62 (reserved)"},
          {1, "reserved: 0"},
          {1, "local_time_offset_polarity: 0 "},
          {1, "local_time_offset: 0x0 (+00:00)"},
          {1, "time_of_change: 13 Oct 1993 12:45:00 UTC"},
          {1, "next_time_offset: 0x0 (+00:00)"}}},
        {0x69,
         {0xFC, 0x65, 0x0F},
         {{0, "reserved_future_use: 15"}, {0, "programme_identification_label: 0xc650f (24/12 20:15 )"}}},
        {0x69,
         {0x01},
         {{0, "reserved_future_use: 0"}, {0, "programme_identification_label: 0x0 (0/0 0:0 )"}}},
    });
}
