/*
 * Checks the text lines of the linkage descriptor, tag 0x4A, and the mosaic descriptor, tag 0x51.
 * Both have a type byte that decides which fields come next, so the cases go through the types and
 * see where the following bytes are picked up. For linkage that is the start of the private data;
 * for mosaic it is the start of the next cell. A field read or skipped wrongly therefore shows up
 * in the lines after it too.
 */
#include "descriptors/linkage.h"

#include "descriptor_cases.h"

using namespace DescriptorCases;

namespace {

// Three two-byte ids with the high byte first. They fill the first six bytes, so the linkage type
// is the seventh byte wherever kIds is joined in front.
const tBytes kIds = {0, 1, 0, 2, 0, 3};
// The expected lines for kIds, in the same order; the distinct values 1, 2 and 3 make swapped ids
// visible.
const tLines kIdLines = {{0, "transport_stream_id: 1 (0x0001)"},
                         {0, "original_network_id: 2 (0x0002)"},
                         {0, "service_id: 3 (0x0003)"}};

} // namespace

// The private data has no length or offset of its own: it is whatever remains after the fields of
// the linkage type. Its heading line appears even when no byte remains.
TEST(LinkageDescriptor, PrivateDataStartsWhereTheLinkageTypeSays)
{
    // For type 8 the next byte holds the hand-over type in its top four bits, three reserved bits
    // and the origin in the lowest. 0x41 gives 4, 0 and 1, so 0xAA is already private. 0x10 gives
    // type 1 and origin 0, so two ids are read before 0xBB. 0x0E gives type 0, reserved 7 and
    // origin 0, so one id follows. For type 13, 0xC5 is 1 1 000101 in bits, hence reserved 5. In
    // the last case three bytes cover the first id; the other fields print 0.
    ExpectRenderings({
        {0x4A, Join(kIds, {0x01}),
         JoinLines(kIdLines, {{0, "linkage_type: 1 (information service)"}, {0, "private_data_bytes:"}})},
        {0x4A, Join(kIds, {0x90, 0xAB}),
         JoinLines(kIdLines,
                   {{0, "linkage_type: 144 (user defined)"}, {0, "private_data_bytes:"}, {1, "0xab "}})},
        {0x4A, Join(kIds, {0x0E}),
         JoinLines(kIdLines,
                   {{0, "linkage_type: 14 (Reserved for future use)"}, {0, "private_data_bytes:"}})},
        // Hand-over type 4 from the SDT: no network_id, no initial_service_id.
        {0x4A, Join(kIds, {0x08, 0x41, 0xAA}),
         JoinLines(kIdLines, {{0, "linkage_type: 8 (mobile hand-over)"},
                              {0, "hand_over_type: 4 (Reserved for future use)"},
                              {0, "reserved_future_use: 0"},
                              {0, "origin_type: 1 (SDT)"},
                              {0, "private_data_bytes:"},
                              {1, "0xaa "}})},
        {0x4A, Join(kIds, {0x08, 0x10, 0x12, 0x34, 0x00, 0x05, 0xBB}),
         JoinLines(
             kIdLines,
             {{0, "linkage_type: 8 (mobile hand-over)"},
              {0, "hand_over_type: 1 (DVB hand-over to an identical service in a neighbouring country)"},
              {0, "reserved_future_use: 0"},
              {0, "origin_type: 0 (NIT)"},
              {0, "network_id: 4660 (0x1234)"},
              {0, "initial_service_id: 5 (0x0005)"},
              {0, "private_data_bytes:"},
              {1, "0xbb "}})},
        // Hand-over type 0 from the NIT carries initial_service_id and no network_id.
        {0x4A, Join(kIds, {0x08, 0x0E, 0x00, 0x09}),
         JoinLines(kIdLines, {{0, "linkage_type: 8 (mobile hand-over)"},
                              {0, "hand_over_type: 0 (Reserved for future use)"},
                              {0, "reserved_future_use: 7"},
                              {0, "origin_type: 0 (NIT)"},
                              {0, "initial_service_id: 9 (0x0009)"},
                              {0, "private_data_bytes:"}})},
        {0x4A, Join(kIds, {0x0D, 0x12, 0x34, 0xC5, 0xCC}),
         JoinLines(kIdLines, {{0, "linkage_type: 13 (event linkage)"},
                              {0, "target_event_id: 4660 (0x1234)"},
                              {0, "target_listed: 1"},
                              {0, "event_simulcast: 1"},
                              {0, "reserved: 5"},
                              {0, "private_data_bytes:"},
                              {1, "0xcc "}})},
        {0x4A,
         {0, 1, 0},
         {{0, "transport_stream_id: 1 (0x0001)"},
          {0, "original_network_id: 0 (0x0000)"},
          {0, "service_id: 0 (0x0000)"},
          {0, "linkage_type: 0 (reserved for future use)"},
          {0, "private_data_bytes:"}}},
    });
}

// Cells have no common size: the elementary cell list and the linkage kind both change it. The
// next cell is found only if the one before it is measured correctly, which is why two cells of
// different kinds stand in one payload.
TEST(MosaicDescriptor, CellsWithTheirElementaryCellsAndLinkage)
{
    // These lines match the leading byte 0x87, in bits 1 000 0 111. The two size fields store one
    // less than the number of cells, so 0 prints as 1 and 7 prints as 8.
    const tLines layout = {{1, "mosaic_entry_point: 1)"},
                           {1, "number_of_horizontal_elementary_cells: 1)"},
                           {1, "reserved_future_use: 0)"},
                           {1, "number_of_vertical_elementary_cells: 8)"}};
    // The first cell's 0x14 0x01 splits into 6, 7 and 3 bits: id 5, reserved 0, presentation 1.
    // Its list has two bytes, of which 0xC3 gives reserved 3 and id 3. Linkage 4 then takes eight
    // bytes, with original_network_id ahead of transport_stream_id, the reverse of the linkage
    // descriptor. Linkage 1 takes just a bouquet id, 0x0042 or 66. In the second case linkage 4
    // has two bytes left, so the cell is dropped and the count is 0. An empty payload still shows
    // sizes of 1, because one is added to the zero fields.
    ExpectRenderings({
        {0x51,
         {0x87, 0x14, 0x01, 2, 0xC3, 0x04, 4, 0, 1, 0, 2, 0, 3, 0x12, 0x34, 0x08, 0x02, 0, 1, 0, 0x42},
         JoinLines(layout, {{0, "Cells: 2"},
                            {1, "logical_cell_id: 5"},
                            {1, "reserved_future_use: 0"},
                            {1, "logical_cell_presentation_info: 1 (video)"},
                            {1, "elementary_cell_field_length: 2"},
                            {1, "Elementary cells:"},
                            {2, "Elementary cell: 3"},
                            {3, "reserved_future_use: 3"},
                            {3, "elementary_cell_id: 3"},
                            {2, "Elementary cell: 4"},
                            {3, "reserved_future_use: 0"},
                            {3, "elementary_cell_id: 4"},
                            {1, "cell_linkage_info: 4 (event related)"},
                            {1, "original_network_id: 1 (0x0001)"},
                            {1, "transport_stream_id: 2 (0x0002)"},
                            {1, "service_id: 3 (0x0003)"},
                            {1, "event_id: 4660 (0x1234)"},
                            {1, "logical_cell_id: 2"},
                            {1, "reserved_future_use: 0"},
                            {1, "logical_cell_presentation_info: 2 (still picture (see note))"},
                            {1, "elementary_cell_field_length: 0"},
                            {1, "Elementary cells:"},
                            {1, "cell_linkage_info: 1 (bouquet related)"},
                            {1, "bouquet_id: 66 (0x0042)"}})},
        // A cell whose linkage fields do not fit is not read.
        {0x51, {0x87, 0x14, 0x01, 0, 4, 0, 1}, JoinLines(layout, {{0, "Cells: 0"}})},
        {0x51,
         {},
         {{1, "mosaic_entry_point: 0)"},
          {1, "number_of_horizontal_elementary_cells: 1)"},
          {1, "reserved_future_use: 0)"},
          {1, "number_of_vertical_elementary_cells: 1)"},
          {0, "Cells: 0"}}},
    });
}
