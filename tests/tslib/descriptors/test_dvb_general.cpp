/*
 * Checks the rendering of general DVB tags, from names and country codes to nested cell lists and
 * announcements. Payload tables go through ExpectRenderings, and small helpers build the long
 * expected lists for cells. The main concern beyond field values is how lists end: a remainder too
 * short for an entry is dropped, an inner loop is cut to the bytes present, and the next outer
 * entry must start at the right place. One test also decodes and frees a record directly, to check
 * the count and the cleanup that the text cannot show.
 */
#include "descriptors/dvb_general.h"

#include "descriptor_cases.h"

using namespace DescriptorCases;

// Text starts with an optional selector for its character table. 0x15 means UTF-8, while 0x01 and
// the three bytes 10 00 05 both choose ISO 8859-5, where 0xB0 is U+0410. The selector never
// appears in the output.
TEST(DvbGeneralDescriptors, RenderNamesCodesComponentsAndContent)
{
    // Country codes take three bytes each, so the trailing X in the 0x49 case is dropped. An empty
    // 0x49 still shows a count of 0, whereas an empty 0x53 gives no line. In 0x6B and 0x70 the
    // byte is a set of flags: 5 sets bits 0 and 2 and lists both names, and a value with no named
    // bit leaves the brackets empty. A 0x50 payload that ends after the language code shows its
    // text as a question mark.
    ExpectRenderings({
        {0x47, Bytes("Bouquet"), {{0, "name: Bouquet"}}},
        {0x47, {0x15, 'A', 0xC3, 0xA9}, {{0, "name: A\xC3\xA9"}}},
        {0x47, {0x01, 0xB0, 0xD1}, {{0, "name: \xD0\x90\xD0\xB1"}}},
        {0x47, {0x10, 0x00, 0x05, 0xB0}, {{0, "name: \xD0\x90"}}},
        {0x47, {}, {{0, "name: "}}},
        {0x49, {}, {{0, "country_availability_flag: 0"}, {0, "reserved_future_use: 0"}, {0, "Codes: 0"}}},
        {0x49,
         {0x85, 'F', 'I', 'N', 'S', 'W', 0xC5, 'X'},
         {{0, "country_availability_flag: 1"},
          {0, "reserved_future_use: 5"},
          {0, "Codes: 2"},
          {1, "country_code: FIN"},
          {1, "country_code: SW\xEF\xBF\x85"}}},
        {0x50,
         {0xF2, 0x03, 0x07, 'e', 'n', 'g', 'A', 'B', 'C'},
         {{0, "reserved_future_use: 15"},
          {0, "stream_content: 0x2 ( MPEG-1 Layer 2 audio, stereo (2 channel))"},
          {0, "component_type: 0x3 ( MPEG-1 Layer 2 audio, stereo (2 channel))"},
          {0, "component_tag: 7"},
          {0, "ISO_639_language_code: eng"},
          {0, "text_char: ABC"}}},
        {0x50,
         {0x02, 0xB0, 0x01, 'f', 'i', 'n'},
         {{0, "reserved_future_use: 0"},
          {0, "stream_content: 0x2 ( user defined)"},
          {0, "component_type: 0xb0 ( user defined)"},
          {0, "component_tag: 1"},
          {0, "ISO_639_language_code: fin"},
          {0, "text_char: ?"}}},
        {0x53, {0x0B, 0x00, 0x09, 0x8C}, {{0, "CA_system_id: 2816"}, {0, "CA_system_id: 2444"}}},
        {0x53, {}, {}},
        {0x54,
         {0x10, 0x00, 0x3F, 0xAB},
         {{0, "Contents: 2"},
          {1, " movie/drama (general)"},
          {2, "content_nibble_level_1: 1"},
          {2, "content_nibble_level_2: 0"},
          {2, "user_byte: 0x00"},
          {1, " user defined"},
          {2, "content_nibble_level_1: 3"},
          {2, "content_nibble_level_2: 15"},
          {2, "user_byte: 0xab"}}},
        {0x6B,
         {0x05},
         {{0, "ancillary_data_identifier: 5 ( DVD-Video Ancillary Data Announcement Switching Data)"}}},
        {0x6B, {0x80}, {{0, "ancillary_data_identifier: 128 ()"}}},
        {0x70,
         {0x05},
         {{0, "adaptation_field_data_identifier: 5 ( announcement switching data field "
              "PVR_assist_information_data_field)"}}},
        {0x70, {0x08}, {{0, "adaptation_field_data_identifier: 8 ()"}}},
    });
}

// Identifiers are two bytes, high byte first: 0B 00 is 2816. A last single byte is ignored, so
// five bytes give two values and one byte gives none.
TEST(DvbGeneralDescriptors, AnOddCaIdentifierLengthGivesOnlyTheWholeValues)
{
    ExpectRenderings(
        {{0x53, {0x0B, 0x00, 0x09, 0x8C, 0x17}, {{0, "CA_system_id: 2816"}, {0, "CA_system_id: 2444"}}},
         {0x53, {0x17}, {}}});
    // Decodes without rendering, to see the count itself: three bytes make one identifier.
    tExactPayload payload({0x0B, 0x00, 0x17});
    tDescCaIdentifier decoded = DescDecodeCaIdentifier(tDescRecord{0x53, 3, payload.data});
    EXPECT_EQ(decoded.count, 1);
    // Frees the identifier array inside the struct and resets pointer and count. The struct is a
    // local and is not freed.
    DescFreeByTag(&decoded);
    EXPECT_EQ(decoded.caSystemIds, nullptr);
    EXPECT_EQ(decoded.count, 0);
}

namespace {

// Builds the expected lines of one cell without its subcells, which the caller adds after it. The
// loop length is the one shown, after any cut to the payload, so it can be smaller than the byte
// in the payload.
tLines CellLines(uint16_t id, uint16_t latitude, uint16_t longitude, uint32_t extentLatitude,
                 uint32_t extentLongitude, uint32_t loopLength)
{
    return {{1, "Cell " + std::to_string(id)},
            {2, "cell_id " + std::to_string(id)},
            {2, "cell_latitude " + std::to_string(latitude)},
            {2, "cell_longitude " + std::to_string(longitude)},
            {2, "cell_extent_of_latitude " + std::to_string(extentLatitude)},
            {2, "cell_extent_of_longitude " + std::to_string(extentLongitude)},
            {2, "subcell_info_loop_length " + std::to_string(loopLength)},
            {2, "List of subcells"}};
}

// Joins the parts in the order given, which has to be the order of rendering: the count line, then
// each cell directly followed by its subcells.
tLines Concat(std::initializer_list<tLines> parts)
{
    tLines all;
    for (const tLines &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The lines for the subcell bytes 07 01 02 03 04 00 50 06. 0x0102 is 258 and 0x0304 is 772; the
// last three bytes hold two 12-bit extents, 0x005 and 0x006.
const tLines kSubcell = {{3, "cell_id_extension 7"},
                         {3, "subcell_latitude 258"},
                         {3, "subcell_longitude 772"},
                         {3, "subcell_extent_of_latitude 5"},
                         {3, "subcell_extent_of_longitude 6"}};

} // namespace

// A cell has two bytes each for id, latitude and longitude, three for both extents and one for the
// length of its subcell loop.
TEST(DvbGeneralDescriptors, CellListCellsAreTenBytesAndSubcellsEight)
{
    // The extent bytes AB CD EF split into 0xABC and 0xDEF, which shows that the middle byte is
    // shared.
    const tBytes first = {0x00, 0x01, 0x12, 0x34, 0x80, 0x00, 0xAB, 0xCD, 0xEF, 0x00};
    const tBytes second = {0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x10, 0x02, 0x00};
    const tBytes subcell = {0x07, 0x01, 0x02, 0x03, 0x04, 0x00, 0x50, 0x06};
    // Its last byte announces eight bytes of subcells, so in the third case the next cell starts
    // at offset 18. A walk that ignored the loop would read the subcell as a cell.
    const tBytes withSubcell = {0x00, 0x09, 0, 0, 0, 0, 0, 0, 0, 0x08};
    ExpectRenderings({
        // One cell and a byte that starts no other.
        {0x6C, Join(first, {0xEE}),
         Concat({{{0, "List of cells: 1"}}, CellLines(1, 0x1234, 0x8000, 0xABC, 0xDEF, 0)})},
        {0x6C, Join(Join(first, second), {0xEE, 0xEE}),
         Concat({{{0, "List of cells: 2"}},
                 CellLines(1, 0x1234, 0x8000, 0xABC, 0xDEF, 0),
                 CellLines(2, 3, 4, 1, 2, 0)})},
        {0x6C, Join(Join(withSubcell, subcell), first),
         Concat({{{0, "List of cells: 2"}},
                 CellLines(9, 0, 0, 0, 0, 8),
                 kSubcell,
                 CellLines(1, 0x1234, 0x8000, 0xABC, 0xDEF, 0)})},
        {0x6C, {}, {{0, "List of cells: 0"}}},
    });
}

// The length is first cut to the bytes that remain, and that cut value is what the text shows;
// whole subcells are then counted within it.
TEST(DvbGeneralDescriptors, ASubcellLoopLongerThanThePayloadIsCutToWholeSubcells)
{
    // Declares 20 bytes, but only nine follow: eight of a subcell and one extra. The text shows 9,
    // and 9 / 8 gives one subcell. In the 0x6D case 10 is declared and six remain, so 6 is shown
    // and, at five bytes each, one subcell is read.
    tBytes cell = {0x00, 0x09, 0, 0, 0, 0, 0, 0, 0, 20};
    ExpectRenderings({
        {0x6C, Join(Join(cell, {0x07, 0x01, 0x02, 0x03, 0x04, 0x00, 0x50, 0x06}), {0xEE}),
         Concat({{{0, "List of cells: 1"}}, CellLines(9, 0, 0, 0, 0, 9), kSubcell})},
        {0x6D,
         {0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 10, 0x03, 0xFF, 0xFF, 0xFF, 0xFE, 0x04},
         {{0, "List of cells: 1"},
          {1, "Cell 5"},
          {2, "cell_id 5"},
          {2, "frequency 1"},
          {2, "subcell_info_loop_length 6"},
          {2, "List of subcells"},
          {3, "cell_id_extension 3"},
          {3, "transposer_frequency 4294967294"}}},
    });
}

// A 0x6D cell is seven bytes: id, a four-byte frequency and the loop length. A subcell is five, an
// id extension and a frequency.
TEST(DvbGeneralDescriptors, CellFrequencyLinkCellsAndTheirSubcells)
{
    // Frequencies print as plain unsigned numbers, so FF FF FF FE must give 4294967294 and not a
    // negative value. In the third case the loop of four bytes holds no subcell but is still
    // skipped whole, which puts cell 6 at offset 11. Six bytes lack the length byte, so the last
    // case has no cell.
    ExpectRenderings({
        {0x6D,
         {0x00, 0x05, 0x01, 0x02, 0x03, 0x04, 0x00},
         {{0, "List of cells: 1"},
          {1, "Cell 5"},
          {2, "cell_id 5"},
          {2, "frequency 16909060"},
          {2, "subcell_info_loop_length 0"},
          {2, "List of subcells"}}},
        {0x6D,
         {0x00, 0x05, 0x01, 0x02, 0x03, 0x04, 10, 0x01, 0xFF, 0xFF, 0xFF, 0xFE, 0x02, 0x80, 0x00, 0x00, 0x01},
         {{0, "List of cells: 1"},
          {1, "Cell 5"},
          {2, "cell_id 5"},
          {2, "frequency 16909060"},
          {2, "subcell_info_loop_length 10"},
          {2, "List of subcells"},
          {3, "cell_id_extension 1"},
          {3, "transposer_frequency 4294967294"},
          {3, "cell_id_extension 2"},
          {3, "transposer_frequency 2147483649"}}},
        // Four bytes make no subcell; the next cell starts after them.
        {0x6D,
         {0x00, 0x05, 0, 0, 0, 1, 4, 9, 9, 9, 9, 0x00, 0x06, 0, 0, 0, 2, 0},
         {{0, "List of cells: 2"},
          {1, "Cell 5"},
          {2, "cell_id 5"},
          {2, "frequency 1"},
          {2, "subcell_info_loop_length 4"},
          {2, "List of subcells"},
          {1, "Cell 6"},
          {2, "cell_id 6"},
          {2, "frequency 2"},
          {2, "subcell_info_loop_length 0"},
          {2, "List of subcells"}}},
        {0x6D, {0x00, 0x05, 0, 0, 0, 1}, {{0, "List of cells: 0"}}},
    });
}

// The first byte of an entry holds four bits of type, one reserved and three of reference type:
// 0x75 is type 7, reserved 0, reference 5. For references 1 to 3 seven more bytes follow, three
// two-byte identifiers and a component tag; otherwise the next entry starts at once.
TEST(DvbGeneralDescriptors, AnnouncementEntriesTakeTheirIdentifiersOnlyForReferenceTypesOneToThree)
{
    // The indicator and the entries are read independently: 0x0003 names two announcements by its
    // bits, while Types counts the entries actually read. Bit 8 has no name, so 256 shows empty
    // brackets. A one-byte payload is too short for the indicator, which then reads as 0 with no
    // entries.
    ExpectRenderings({
        {0x6E,
         {0x00, 0x03, 0x10, 0x75},
         {{0, "announcement_support_indicator: 3 ( Emergency alarm Road Traffic flash)"},
          {0, "Types: 2"},
          {1, "Road Traffic flash"},
          {2, "announcement_type 1 (Road Traffic flash)"},
          {2, "reserved_future_use 0"},
          {2, "reference_type 0 ( Usual audio stream of the service)"},
          {1, "Personal call"},
          {2, "announcement_type 7 (Personal call)"},
          {2, "reserved_future_use 0"},
          {2, "reference_type 5 ( Reserved for future use)"}}},
        {0x6E,
         {0x01, 0x00, 0xFA, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x04},
         {{0, "announcement_support_indicator: 256 ()"},
          {0, "Types: 1"},
          {1, "Reserved for future use"},
          {2, "announcement_type 15 (Reserved for future use)"},
          {2, "reserved_future_use 1"},
          {2, "reference_type 2 ( Means of a different service within the same transport stream)"},
          {2, "original_network_id 1 (0x0001)"},
          {2, "transport_stream_id 2 (0x0002)"},
          {2, "service_id 3 (0x0003)"},
          {2, "component_tag__ 4"}}},
        // The last entry asks for seven bytes that are not there: it is not read.
        {0x6E,
         {0x00, 0x00, 0x10, 0x03, 0x00, 0x01},
         {{0, "announcement_support_indicator: 0 ()"},
          {0, "Types: 1"},
          {1, "Road Traffic flash"},
          {2, "announcement_type 1 (Road Traffic flash)"},
          {2, "reserved_future_use 0"},
          {2, "reference_type 0 ( Usual audio stream of the service)"}}},
        {0x6E, {0x00}, {{0, "announcement_support_indicator: 0 ()"}, {0, "Types: 0"}}},
    });
}
