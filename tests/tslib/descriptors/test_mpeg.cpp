/*
 * Checks the text lines for descriptors with tags from 0x02 to 0x23, and for some of them the
 * decoded record itself. Most cases feed a tag and a payload to ExpectRenderings; the null-pointer
 * checks call the DescDecode functions directly on a tDescRecord, and the line-length check calls
 * Render. The first test fixes the field splitting of full payloads, and the later ones fix what
 * happens when a payload is short, when announced counts exceed the bytes present, and when a line
 * grows too long.
 */
#include "descriptors/mpeg.h"

#include "descriptor_cases.h"

using namespace DescriptorCases;

// Fields are packed from the top bit down and often share bytes, so the payloads use uneven bit
// patterns: a field taken one bit off prints a different number.
TEST(MpegDescriptors, RenderTheirFieldsLineByLine)
{
    // For tag 0x02 the payload length decides whether the last four lines appear, and
    // MPEG_1_only_flag decides whether they carry values: 0x48 has the flag clear, so 0xBF splits
    // into 2, 1 and 31. For 0x07, 0B 40 24 03 splits into 14, 14 and 4 bits: 720, 576 and 3. For
    // 0x0E the low 22 bits, 4194303, count units of 400 bit/s, giving 1677.7212 Mbps. For 0x1F an
    // entry takes three bytes, so 0xEE is left over. For 0x21, 0x09 holds the slot count 1 in its
    // top five bits and the repetition count 1 in the low three.
    ExpectRenderings({
        {0x02,
         {0xFD},
         {{0, "multiple_frame_rate_flag: 1"},
          {0, "frame_rate_code: 15"},
          {0, "MPEG_1_only_flag: 1"},
          {0, "constrained_parameter_flag: 0"},
          {0, "still_picture_flag: 1"}}},
        {0x02,
         {0x48, 0x85, 0xBF},
         {{0, "multiple_frame_rate_flag: 0"},
          {0, "frame_rate_code: 9"},
          {0, "MPEG_1_only_flag: 0"},
          {0, "constrained_parameter_flag: 0"},
          {0, "still_picture_flag: 0"},
          {0, "profile_and_level_indication: 133"},
          {0, "chroma_format: 2"},
          {0, "frame_rate_extension_flag: 1"},
          {0, "reserved: 31"}}},
        // MPEG-1 only: the last two fields are not taken from the payload.
        {0x02,
         {0x04, 0x85, 0xBF},
         {{0, "multiple_frame_rate_flag: 0"},
          {0, "frame_rate_code: 0"},
          {0, "MPEG_1_only_flag: 1"},
          {0, "constrained_parameter_flag: 0"},
          {0, "still_picture_flag: 0"},
          {0, "profile_and_level_indication: 0"},
          {0, "chroma_format: 0"},
          {0, "frame_rate_extension_flag: 0"},
          {0, "reserved: 0"}}},
        {0x03,
         {0xDD},
         {{0, "free_format_flag: 1"},
          {0, "ID: 1"},
          {0, "layer: 1"},
          {0, "variable_rate_audio_indicator: 1"},
          {0, "reserved: 5"}}},
        {0x04,
         {0xF9, 0xC5, 0xC3, 0xFF},
         {{0, "reserved: 15"},
          {0, "hierarchy_type: 9 (Base layer)"},
          {0, "reserved: 3"},
          {0, "hierarchy_layer_index: 5"},
          {0, "reserved: 3"},
          {0, "hierarchy_embedded_layer_index: 3"},
          {0, "reserved: 3"},
          {0, "hierarchy_channel: 63"}}},
        {0x04,
         {0x08, 0, 0, 0},
         {{0, "reserved: 0"},
          {0, "hierarchy_type: 8 (Reserved)"},
          {0, "reserved: 0"},
          {0, "hierarchy_layer_index: 0"},
          {0, "reserved: 0"},
          {0, "hierarchy_embedded_layer_index: 0"},
          {0, "reserved: 0"},
          {0, "hierarchy_channel: 0"}}},
        {0x05,
         Join(Bytes("AC-3"), {0x01, 0xAB}),
         {{0, "format_identifier: 0x41432d33"}, {0, "additional_identification_info: 0x1 0xab "}}},
        {0x06, {0x02}, {{0, "alignment_type: 2"}}},
        {0x07,
         {0x0B, 0x40, 0x24, 0x03},
         {{0, "horizontal_size: 720"}, {0, "vertical_size: 576"}, {0, "aspect_ratio_information: 3"}}},
        {0x08,
         {0x0B, 0x40, 0x24, 0x03},
         {{0, "horizontal_offset: 720"}, {0, "vertical_offset: 576"}, {0, "window_priority: 3"}}},
        {0x09,
         {0x0B, 0x00, 0xE1, 0x11},
         {{0, "CA_system_ID: 2816"},
          {0, "reserved: 7"},
          {0, "CA_PID: 273 (0x0111)"},
          {0, "private_data_byte: "}}},
        {0x09,
         {0x0B, 0x00, 0xE1, 0x11, 0x01, 0xAB},
         {{0, "CA_system_ID: 2816"},
          {0, "reserved: 7"},
          {0, "CA_PID: 273 (0x0111)"},
          {0, "private_data_byte: 0x1 0xab "}}},
        {0x0A,
         Join(Bytes("eng\x01"), Bytes("deu\x03")),
         {{0, "Languages: 2"},
          {1, "Language 0"},
          {2, "ISO_639_language_code: eng"},
          {2, "audio_type: 1"},
          {1, "Language 1"},
          {2, "ISO_639_language_code: deu"},
          {2, "audio_type: 3"}}},
        // Not a whole number of entries: one byte list of the whole payload.
        {0x0A, Join(Bytes("eng"), {0x01, 0x02}), {{0, "data: 0x65 0x6e 0x67 0x1 0x2 "}}},
        {0x0A, {}, {{0, "Languages: 0"}}},
        {0x0B,
         {0xC5, 0xE3},
         {{0, "external_clock_reference_indicator: 1"},
          {0, "reserved: 1"},
          {0, "clock_accuracy_integer: 5"},
          {0, "clock_accuracy_exponent: 7"},
          {0, "reserved: 3"}}},
        {0x0C,
         {0x80, 0x05, 0x7F, 0xFF},
         {{0, "bound_valid_flag: 1"},
          {0, "LTW_offset_lower_bound: 5"},
          {0, "reserved: 0"},
          {0, "LTW_offset_upper_bound: 32767"}}},
        {0x0D, {0, 0, 0, 7, 0x10}, {{0, "copyright_identifier: 7"}, {0, "additional_copyright_info: 0x10 "}}},
        {0x0E, {0xFF, 0xFF, 0xFF}, {{0, "reserved: 3"}, {0, "maximum_bitrate: 1677.721200 Mbps"}}},
        {0x0F, {0x12, 0x34, 0x56, 0x78}, {{0, "private_data_indicator: 305419896"}}},
        {0x10,
         {0xC1, 0x02, 0x03, 0x44, 0x05, 0x06},
         {{0, "reserved: 3"}, {0, "sb_leak_rate: 66051"}, {0, "reserved: 1"}, {0, "sb_size: 263430"}}},
        {0x11, {0xFF}, {{0, "reserved: 127"}, {0, "leak_valid_flag: 1"}}},
        {0x12,
         {0xC1, 0x02},
         {{0, "closed_gop_flag: 1"}, {0, "identical_gop_flag: 1"}, {0, "max_gop_length: 258"}}},
        {0x1B, {0x15}, {{0, "MPEG_4_visual_profile_and_level: 21"}}},
        {0x1C, {0x52}, {{0, "MPEG_4_audio_profile_and_level: 82"}}},
        {0x1D,
         {1, 2, 3},
         {{0, "Scope_of_IOD_label: 1"}, {0, "IOD_label: 2"}, {0, "InitialObjectDescriptor: 3"}}},
        {0x1E, {0x01, 0x02}, {{0, "ES_ID: 258"}}},
        {0x1F,
         {0x00, 0x05, 0x07, 0x01, 0x00, 0x09, 0xEE},
         {{0, "FlexMux channel: 2"},
          {1, "ES_ID: 5"},
          {1, "FlexMuxChannel: 7"},
          {1, "ES_ID: 256"},
          {1, "FlexMuxChannel: 9"}}},
        {0x20, {0x12, 0x34}, {{0, "External_ES_ID: 4660"}}},
        {0x21,
         {5, 0x23, 2, 0x09, 0x04, 0x10, 0x02},
         {{0, "MuxCodeTables:"},
          {1, "length: 5"},
          {1, "MuxCode: 2"},
          {1, "version: 3"},
          {1, "substructureCount: 2"},
          {1, "substructures:"},
          {2, "repetitionCount: 1"},
          {2, "slotCount: 1"},
          {2, "Slots:"},
          {3, "flexMuxChannel: 4"},
          {3, "numberOfBytes: 16"},
          {2, "repetitionCount: 2"},
          {2, "slotCount: 0"},
          {2, "Slots:"}}},
        {0x23,
         {0x00, 0x10, 0x00, 0x00, 0x20, 0x00},
         {{0, "MB_buffer_size: 4096"}, {0, "TB_leak_rate: 8192"}}},
    });
}

// A field or group that does not fit whole reads as zero, even if part of it is present. Trailing
// byte lists are then absent rather than pointing past the end.
TEST(MpegDescriptors, ShortPayloadsShowTheirMissingFieldsAsZeroWithoutAHeapPart)
{
    // For tag 0x05 two bytes are not enough for the four-byte identifier, so it prints 0x0 and not
    // 0x4142. For 0x09 the first two bytes still give 2816, but 0xE1 alone is half of the next
    // pair, so reserved prints 0 rather than 7. For 0x1F two bytes make no entry, and for 0x02 an
    // empty payload prints just the five one-byte fields.
    ExpectRenderings({
        {0x05, {0x41, 0x42}, {{0, "format_identifier: 0x0"}, {0, "additional_identification_info: "}}},
        {0x09,
         {0x0B, 0x00, 0xE1},
         {{0, "CA_system_ID: 2816"},
          {0, "reserved: 0"},
          {0, "CA_PID: 0 (0x0000)"},
          {0, "private_data_byte: "}}},
        {0x0D, {}, {{0, "copyright_identifier: 0"}, {0, "additional_copyright_info: "}}},
        {0x0E, {0x3F}, {{0, "reserved: 0"}, {0, "maximum_bitrate: 0.000000 Mbps"}}},
        {0x02,
         {},
         {{0, "multiple_frame_rate_flag: 0"},
          {0, "frame_rate_code: 0"},
          {0, "MPEG_1_only_flag: 0"},
          {0, "constrained_parameter_flag: 0"},
          {0, "still_picture_flag: 0"}}},
        {0x1F, {0x00, 0x05}, {{0, "FlexMux channel: 0"}}},
    });
    // These three descriptors have a fixed part of four bytes followed by a free byte list.
    // Lengths 0 to 3 all fall short of it, which makes twelve combinations in which the list
    // pointer must be null.
    for (const uint8_t tag : {0x05, 0x09, 0x0D})
        for (uint8_t length = 0; length < 4; ++length) {
            // The parentheses matter: they make a list of length bytes with the value 0xFF,
            // whereas braces would make a two-element list. The object is declared before the
            // record because the record uses its data pointer, so it has to live until decoding is
            // done.
            tExactPayload payload(tBytes(length, 0xFF));
            // The length handed over equals the number of bytes in the payload, so the decoder is
            // told the true end. The null check depends on this: a larger length would announce
            // bytes that do not exist.
            const tDescRecord record{tag, length, payload.data};
            if (tag == 0x05)
                EXPECT_EQ(DescDecodeRegistration(record).additionalIdentificationInfo, nullptr);
            else if (tag == 0x09)
                EXPECT_EQ(DescDecodeCa(record).privateData, nullptr);
            else
                EXPECT_EQ(DescDecodeCopyright(record).additionalCopyrightInfo, nullptr);
        }
}

// Counts in the payload are upper limits. What is printed is the number of tables, substructures
// and slots that were read, while the length byte is shown as it stands.
TEST(MpegDescriptors, AMuxCodeWalkEndsAtTheFirstPartThatDoesNotFit)
{
    // In the first case 0xFF announces 255 substructures and 0xF8 announces 31 slots with
    // repetition 0. The pair 1, 2 makes one slot and the lone 3 makes none, so both counts print
    // as 1. In the second, 7 and 0x20 lack the third header byte. In the third, two substructures
    // are announced, but 0x00 is the only byte for them, so one empty substructure is shown.
    ExpectRenderings({
        // 255 substructures of 31 slots each are announced; one slot fits.
        {0x21,
         {9, 0x11, 0xFF, 0xF8, 0x01, 0x02, 0x03},
         {{0, "MuxCodeTables:"},
          {1, "length: 9"},
          {1, "MuxCode: 1"},
          {1, "version: 1"},
          {1, "substructureCount: 1"},
          {1, "substructures:"},
          {2, "repetitionCount: 0"},
          {2, "slotCount: 1"},
          {2, "Slots:"},
          {3, "flexMuxChannel: 1"},
          {3, "numberOfBytes: 2"}}},
        // A second table header that does not fit whole is no table.
        {0x21,
         {3, 0x10, 0, 7, 0x20},
         {{0, "MuxCodeTables:"},
          {1, "length: 3"},
          {1, "MuxCode: 1"},
          {1, "version: 0"},
          {1, "substructureCount: 0"},
          {1, "substructures:"}}},
        // The substructure byte itself is missing.
        {0x21,
         {3, 0x10, 2, 0x00},
         {{0, "MuxCodeTables:"},
          {1, "length: 3"},
          {1, "MuxCode: 1"},
          {1, "version: 0"},
          {1, "substructureCount: 1"},
          {1, "substructures:"},
          {2, "repetitionCount: 0"},
          {2, "slotCount: 0"},
          {2, "Slots:"}}},
        {0x21, {}, {{0, "MuxCodeTables:"}}},
    });
}

// The payload is four fixed bytes plus 251, which is 255, the most an eight-bit length can
// announce. This gives the longest list this tag can produce.
TEST(MpegDescriptors, AByteListStopsAtTheLongestLine)
{
    // 251 bytes of "0xab " would be 1255 characters: the line keeps its first 1024.
    const tLines lines = Render(0x09, Join({0x0B, 0x00, 0xE1, 0x11}, tBytes(251, 0xAB)));
    // An assertion that stops the test, because the next checks index lines[3], the list after the
    // system id, reserved and PID lines.
    ASSERT_EQ(lines.size(), 4u);
    // The limit covers the label too: "private_data_byte: " takes 19 characters, leaving 1005,
    // which is exactly 201 entries of five characters. The line therefore ends after a whole
    // entry.
    EXPECT_EQ(lines[3].second.size(), 1024u);
    // 24 characters are the 19 of the label and the first entry, which shows that the end of the
    // line is cut and not its beginning.
    EXPECT_EQ(lines[3].second.substr(0, 24), "private_data_byte: 0xab ");
}
