/*
 * Checks the text lines for tag 0x7F, whose first payload byte selects a further layout.
 * Extensions with a layout of their own here are 0x04, 0x08 and 0x11; the others shown get a name
 * and a byte dump. The 0x04 cases build on shared pieces: kCell supplies a cell's bytes and
 * CellLines the matching lines, so the two must be changed together. Cut payloads end differently
 * by extension: 0x08 prints zero and empty fields, while 0x04 can fall back to the extension line
 * alone.
 */
#include "descriptors/extension.h"

#include "descriptor_cases.h"

using namespace DescriptorCases;

namespace {

// A whole cell in 17 bytes: cell id 1, a frequency loop of 8 bytes with two frequencies, then a
// subcell loop of 5 bytes with one extension id and one frequency. Frequencies count in units of
// 10 Hz: 0x02D34440 is 47400000, so 474 MHz, and 0x02DF7940 is 48200000, so 482 MHz.
const tBytes kCell = {0,    1,    8, 0x02, 0xD3, 0x44, 0x40, 0x02, 0xDF,
                      0x79, 0x40, 5, 0x03, 0x02, 0xD3, 0x44, 0x40};

// Gives the lines for a cell with the bytes of kCell but a free id, so that two cells differing in
// their first two bytes can share one expectation.
tLines CellLines(int id)
{
    // The loop lengths 8 and 5 are bytes, while the counts 2 and 1 follow from entry sizes of 4
    // and 5 bytes. The lines with level 2 belong to the count line above them.
    return {{1, "cell_id: " + std::to_string(id)},
            {1, "frequency_loop_length: 8"},
            {1, "centre_frequencies: 2"},
            {2, "centre_frequency: 474.000000 MHz"},
            {2, "centre_frequency: 482.000000 MHz"},
            {1, "subcell_info_loop_length: 5"},
            {1, "subcells: 1"},
            {2, "cell_id_extension: 3"},
            {2, "transposer_frequency: 474.000000 MHz"}};
}

} // namespace

// The extension byte is named even when nothing follows it; with no payload at all there is no
// byte to name and an empty data line appears instead.
TEST(ExtensionDescriptor, NamesItsExtensionAndDumpsTheOnesWithoutRendering)
{
    // In the case with only 0x08 and 7, the 7 is present but message_id still prints 0: the fixed
    // part is taken whole or not at all. In the last case 0xF9 splits into 31 and stream id 1,
    // 0x02 into 0 and 2, and 0x01 into 0 and flag 1. Four bytes are then used up, leaving 9 of the
    // 13 for the dump, which breaks its line after eight.
    ExpectRenderings({
        {0x7F, {}, {{0, "data: "}}},
        {0x7F,
         {0x0E, 1, 2},
         {{0, "descriptor_tag_extension: 0x0e (reserved for future use)"},
          {0, "id_selector_bytes: "},
          {1, "0x01 0x02 "}}},
        {0x7F, {0x85}, {{0, "descriptor_tag_extension: 0x85 (user defined)"}, {0, "id_selector_bytes: "}}},
        {0x7F,
         {0x06},
         {{0, "descriptor_tag_extension: 0x06 (supplementary_audio_descriptor)"},
          {0, "id_selector_bytes: "}}},
        {0x7F,
         Join({0x08, 7}, Bytes("engHi")),
         {{0, "descriptor_tag_extension: 0x08 (message_descriptor)"},
          {0, "message_id: 7"},
          {0, "ISO_639_language_code: eng"},
          {0, "message: Hi"}}},
        {0x7F,
         Join({0x08, 7}, Bytes("eng")),
         {{0, "descriptor_tag_extension: 0x08 (message_descriptor)"},
          {0, "message_id: 7"},
          {0, "ISO_639_language_code: eng"},
          {0, "message: "}}},
        // Shorter than its fixed part: the code word reads 0, the text is empty.
        {0x7F,
         {0x08, 7},
         {{0, "descriptor_tag_extension: 0x08 (message_descriptor)"},
          {0, "message_id: 0"},
          {0, "ISO_639_language_code: "},
          {0, "message: "}}},
        // Length 13: nine reserved bytes, shown as nine.
        {0x7F,
         {0x11, 0xF9, 0x02, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         {{0, "descriptor_tag_extension: 0x11 (T2MI_descriptor)"},
          {0, "reserved_future_use: 31 "},
          {0, "t2mi_stream_id: 1 "},
          {0, "reserved_future_use: 0 "},
          {0, "num_t2mi_streams_minus_one: 2 "},
          {0, "reserved_future_use: 0 "},
          {0, "pcr_iscr_common_clock_flag: 1 "},
          {0, "reserved_bytes: 9 "},
          {1, "0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 "},
          {1, "0x09 "}}},
    });
}

// Length decides how much appears: up to three bytes give the extension line, four add the ids,
// and five or more add the modes and cells. A cell that does not fit removes everything after the
// first line, not just itself.
TEST(ExtensionDescriptor, T2DeliverySystemShowsItsCellsOrOnlyTheExtensionLine)
{
    // The first line is also used alone, as head[0], for payloads that are rejected, so it must
    // stay first.
    const tLines head = {{0, "descriptor_tag_extension: 0x04 (T2_delivery_system_descriptor)"},
                         {0, "plp_id: 1 "},
                         {0, "T2_system_id: 2 "}};
    // These lines belong to the mode bytes 0x00 and 0x5D. The second is 010 111 0 1 in bits: guard
    // interval 2, transmission mode 7, other_frequency_flag 0 and tfs_flag 1.
    const tLines modes = {{0, "SISO/MISO: SISO"},
                          {0, "bandwidth: 0 (8 MHz) "},
                          {0, "reserved_future_use: 0 "},
                          {0, "guard_interval: 2 (1/8)"},
                          {0, "transmission_mode: 7 (reserved for future use)"},
                          {0, "other_frequency_flag: 0"},
                          {0, "tfs_flag: 1 (TFS arrangement in place)"},
                          {0, "cells: 2"}};
    // The tfs_flag chooses the cell layout. When it is 1, a length byte and a list of frequencies
    // follow the cell id, as in kCell; when it is 0, there is exactly one frequency and no length
    // byte, as for cell 9. The second cell of the long case reuses kCell from its third byte on,
    // behind the id bytes 0 and 2. In the last case two bytes follow the cell id, too few for a
    // four-byte frequency, so the fallback applies.
    ExpectRenderings({
        {0x7F, {0x04, 1, 0, 2}, head},
        {0x7F, {0x04, 1, 0}, {head[0]}},
        // Length 5: the mode byte is missing and reads 0.
        {0x7F,
         {0x04, 1, 0, 2, 0x44},
         JoinLines(head, {{0, "SISO/MISO: MISO"},
                          {0, "bandwidth: 1 (7 MHz) "},
                          {0, "reserved_future_use: 0 "},
                          {0, "guard_interval: 0 (1/32)"},
                          {0, "transmission_mode: 0 (2k mode)"},
                          {0, "other_frequency_flag: 0"},
                          {0, "tfs_flag: 0 (No TFS arrangement in place)"},
                          {0, "cells: 0"}})},
        {0x7F,
         Join(Join({0x04, 1, 0, 2, 0x00, 0x5D}, kCell), Join({0, 2}, tBytes(kCell.begin() + 2, kCell.end()))),
         JoinLines(JoinLines(head, modes), JoinLines(CellLines(1), CellLines(2)))},
        {0x7F,
         {0x04, 1, 0, 2, 0x3C, 0x02, 0, 9, 0x02, 0xD3, 0x44, 0x40, 0},
         JoinLines(head, {{0, "SISO/MISO: SISO"},
                          {0, "bandwidth: 15 (Reserved for future use) "},
                          {0, "reserved_future_use: 0 "},
                          {0, "guard_interval: 0 (1/32)"},
                          {0, "transmission_mode: 0 (2k mode)"},
                          {0, "other_frequency_flag: 1"},
                          {0, "tfs_flag: 0 (No TFS arrangement in place)"},
                          {0, "cells: 1"},
                          {1, "cell_id: 9"},
                          {1, "centre_frequency: 474.000000 MHz"},
                          {1, "subcell_info_loop_length: 0"},
                          {1, "subcells: 0"}})},
        // A cell whose frequency loop runs past the end leaves the extension line alone.
        {0x7F, {0x04, 1, 0, 2, 0x00, 0x5D, 0, 1, 8, 1, 2, 3}, {head[0]}},
        {0x7F, {0x04, 1, 0, 2, 0x00, 0x00, 0, 1, 0, 0}, {head[0]}},
    });
}
