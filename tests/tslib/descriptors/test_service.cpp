/*
 * Checks how descriptors about services, networks and channel numbering are turned into text, and
 * how their decoded records are released. Most cases are rows of a tag, its payload bytes and the
 * expected lines, each line a nesting level and its exact text. Where text can't show the point, a
 * test decodes a payload into a record, reads its fields and then frees it. The payloads include
 * ones that end in the middle of an entry or declare more bytes than they hold, and the expected
 * results keep the part that fits.
 */
#include "descriptors/service.h"

#include "descriptor_cases.h"

using namespace DescriptorCases;

// Lists are read in whole entries and a shorter tail is dropped: seven bytes under 0x41 give two
// three-byte services and 0xEE shows nowhere, just as the 0x09 after the six-byte entry of 0x4B
// doesn't.
TEST(ServiceDescriptors, RenderServicesNetworksAndTheirTypes)
{
    // Texts must match to the letter, including the space that ends the 0x4C line and the capital
    // in "Reserved" for types 28 and 255 but not for 18. A channel entry under 0x83 is a 16-bit id
    // and a packed 16-bit word: 0xFC05 has the top bit set (visible 1), then five set bits
    // (reserved 31), then ten bits holding 5; 0x03FF gives 0, 0 and 1023.
    ExpectRenderings({
        {0x40, Bytes("Crafted Net"), {{0, "Network name: Crafted Net"}}},
        {0x41,
         {0x12, 0x34, 0x19, 0x00, 0x05, 0x85, 0xEE},
         {{0, "Services: 2"},
          {1, "Service 4660 (0x1234)"},
          {2, "service_id: 4660 (0x1234)"},
          {2, "service_type: 25 (advanced codec HD digital television service)"},
          {1, "Service 5 (0x0005)"},
          {2, "service_id: 5 (0x0005)"},
          {2, "service_type: 133 (user defined)"}}},
        {0x41,
         {0x00, 0x01, 0x1C, 0x00, 0x02, 0xFF, 0x00, 0x03, 0x12},
         {{0, "Services: 3"},
          {1, "Service 1 (0x0001)"},
          {2, "service_id: 1 (0x0001)"},
          {2, "service_type: 28 (Reserved for future use)"},
          {1, "Service 2 (0x0002)"},
          {2, "service_id: 2 (0x0002)"},
          {2, "service_type: 255 (Reserved for future use)"},
          {1, "Service 3 (0x0003)"},
          {2, "service_id: 3 (0x0003)"},
          {2, "service_type: 18 (reserved for future use)"}}},
        {0x48,
         Join({0x19, 0x00, 0x04}, Bytes("Name")),
         {{0, "service_type: 0x19 (advanced codec HD digital television service)"},
          {0, "service_provider_name_length: 0"},
          {0, "provider_name: "},
          {0, "service_name_length: 4"},
          {0, "service_name: Name"}}},
        {0x48,
         {0x80, 0x02, 'P', 'r', 0x03, 0x15, 0xC3, 0xA9},
         {{0, "service_type: 0x80 (user defined)"},
          {0, "service_provider_name_length: 2"},
          {0, "provider_name: Pr"},
          {0, "service_name_length: 3"},
          {0, "service_name: \xC3\xA9"}}},
        {0x4B,
         {0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x09},
         {{0, "Services: 1"},
          {1, "Service 3"},
          {2, "transport_stream_id: 1 (0x0001)"},
          {2, "original_network_id: 2 (0x0002)"},
          {2, "service_id: 3 (0x0003)"}}},
        {0x4C, {0x01, 0x02}, {{0, "reference_service_id: 258 (0x0102) "}}},
        {0x5F, {0x00, 0x00, 0x00, 0x28}, {{0, "private_data_specifier: 0x28"}}},
        {0x60,
         {0x00, 0x01, 0x00, 0x02, 0xAB, 0xCD},
         {{0, "new_original_network_id: 1 (0x0001)"},
          {0, "new_transport_stream_id: 2 (0x0002)"},
          {0, "new_service_id: 43981 (0xabcd)"}}},
        {0x72,
         {0x80, 0x00, 0x01, 0x00, 0x02},
         {{0, "availability_flag: 1"}, {0, "reserved: 0"}, {0, "cell_id: 1"}, {0, "cell_id: 2"}}},
        {0x72, {0x7F, 0x00}, {{0, "availability_flag: 0"}, {0, "reserved: 127"}}},
        {0x83, {}, {{0, "Channels: 0"}}},
        {0x83,
         {0x00, 0x10, 0xFC, 0x05, 0x00, 0x11, 0x03, 0xFF, 0x01},
         {{0, "Channels: 2"},
          {1, "Channel: 5"},
          {2, "service_id: 16 (0x0010)"},
          {2, "visible_service_flag: 1"},
          {2, "reserved: 31"},
          {2, "logical_channel_number: 5"},
          {1, "Channel: 1023"},
          {2, "service_id: 17 (0x0011)"},
          {2, "visible_service_flag: 0"},
          {2, "reserved: 0"},
          {2, "logical_channel_number: 1023"}}},
    });
}

// The length lines show the length after the cut, not the byte in the payload: 0x10 declares 16,
// two bytes follow, and the line says 2. An empty payload still renders all five lines, with zeros
// and empty names.
TEST(ServiceDescriptors, NameLengthsAreCutToWhatRemains)
{
    ExpectRenderings({
        // The provider name runs past the end; no byte is left for the service name's length.
        {0x48,
         {0x01, 0x10, 'P', 'r'},
         {{0, "service_type: 0x1 (digital television service)"},
          {0, "service_provider_name_length: 2"},
          {0, "provider_name: Pr"},
          {0, "service_name_length: 0"},
          {0, "service_name: "}}},
        {0x48,
         {0x01, 0x02, 'A', 'B', 0x09, 'X'},
         {{0, "service_type: 0x1 (digital television service)"},
          {0, "service_provider_name_length: 2"},
          {0, "provider_name: AB"},
          {0, "service_name_length: 1"},
          {0, "service_name: X"}}},
        {0x48,
         {},
         {{0, "service_type: 0x0 (reserved for future use)"},
          {0, "service_provider_name_length: 0"},
          {0, "provider_name: "},
          {0, "service_name_length: 0"},
          {0, "service_name: "}}},
    });
    // The second name declares 255 bytes. The type, the first length, "AB" and the second length
    // take five of the seven bytes, so two are left for it.
    tExactPayload payload({0x01, 0x02, 'A', 'B', 0xFF, 'X', 'Y'});
    // The record's length is written by hand and has to equal the number of bytes in the block
    // above.
    tDescService service = DescDecodeService(tDescRecord{0x48, 7, payload.data});
    EXPECT_EQ(service.serviceNameLength, 2);
    // Comparing as C strings also shows that the decoder ends the names with a zero, which the
    // payload doesn't contain.
    EXPECT_STREQ(service.serviceName, "XY");
    EXPECT_STREQ(service.serviceProviderName, "AB");
    // The names are compared before this call because it releases them; afterwards the record must
    // hold null and zero lengths, not stale values.
    DescFreeService(&service);
    EXPECT_EQ(service.serviceName, nullptr);
    EXPECT_EQ(service.serviceProviderNameLength, 0);
    EXPECT_EQ(service.serviceNameLength, 0);
}

TEST(ServiceDescriptors, ChannelListsShowTheirNamesCodesAndChannels)
{
    // One list is its id, a name length, the name, three code letters, a byte length and the
    // channel entries. The name length of 3 ends the name after "All", so "FIN" is read as the
    // code, and 8 bytes make two four-byte entries.
    const tBytes list =
        Join(Join({0x01, 0x03}, Bytes("AllFIN")), {0x08, 0x00, 0x10, 0xFC, 0x05, 0x00, 0x11, 0x7C, 0x06});
    // The code is shown as a number with its first letter highest: 'F', 'I', 'N' are 0x46, 0x49,
    // 0x4E, and 0x46494E is 4606286. Channel headings stand at the same level as their list's
    // heading, not below it.
    const tLines listLines = {{1, "Lists: 1 All"},
                              {2, "channel_list_id: 1 "},
                              {2, "channel_list_name_length: 3"},
                              {2, "channel_list_name: All"},
                              {2, "country_code: 4606286"},
                              {2, "descriptor_length: 8"},
                              {2, "Channels: 2"},
                              {1, "Channel: 5"},
                              {2, "service_id: 16 (0x0010)"},
                              {2, "visible_service_flag: 1"},
                              {2, "reserved: 31"},
                              {2, "logical_channel_number: 5"},
                              {1, "Channel: 6"},
                              {2, "service_id: 17 (0x0011)"},
                              {2, "visible_service_flag: 0"},
                              {2, "reserved: 31"},
                              {2, "logical_channel_number: 6"}};
    // The same list twice must give the same lines twice under one count, so the second list has
    // to start exactly where the first one's declared bytes end.
    tLines two = {{0, "Channel lists: 2"}};
    two.insert(two.end(), listLines.begin(), listLines.end());
    two.insert(two.end(), listLines.begin(), listLines.end());
    // An id with a zero name length and nothing after it doesn't count as a list.
    ExpectRenderings({
        {0x87, Join(list, list), two},
        {0x87, {0x01, 0x00}, {{0, "Channel lists: 0"}}},
    });
}

// As with service names, the lengths shown are the cut ones, and fields that the payload no longer
// reaches read as zero or empty.
TEST(ServiceDescriptors, AChannelListThatRunsPastThePayloadKeepsWhatFits)
{
    // In the first row five bytes follow the inner length of 20, so 5 is shown; four of them make
    // the channel and the last is dropped. In the second the name length 9 becomes 2.
    ExpectRenderings({
        // The inner length says 20; one entry is there.
        {0x87,
         Join(Join({0x02, 0x00}, Bytes("FIN")), {20, 0x00, 0x10, 0xFC, 0x05, 0x00}),
         {{0, "Channel lists: 1"},
          {1, "Lists: 2 "},
          {2, "channel_list_id: 2 "},
          {2, "channel_list_name_length: 0"},
          {2, "channel_list_name: "},
          {2, "country_code: 4606286"},
          {2, "descriptor_length: 5"},
          {2, "Channels: 1"},
          {1, "Channel: 5"},
          {2, "service_id: 16 (0x0010)"},
          {2, "visible_service_flag: 1"},
          {2, "reserved: 31"},
          {2, "logical_channel_number: 5"}}},
        // The name runs past the end: no code word, no channels.
        {0x87,
         {0x01, 0x09, 'A', 'B'},
         {{0, "Channel lists: 1"},
          {1, "Lists: 1 AB"},
          {2, "channel_list_id: 1 "},
          {2, "channel_list_name_length: 2"},
          {2, "channel_list_name: AB"},
          {2, "country_code: 0"},
          {2, "descriptor_length: 0"},
          {2, "Channels: 0"}}},
    });
}

// The calls hand over only the decoded record and no separate tag, for three record types with
// different contents.
TEST(ServiceDescriptors, FreeByTagReleasesWhatTheDecodersAllocated)
{
    tExactPayload names({0x01, 0x01, 'P', 0x01, 'N'});
    tDescService service = DescDecodeService(tDescRecord{0x48, 5, names.data});
    DescFreeByTag(&service);
    EXPECT_EQ(service.serviceProviderName, nullptr);
    EXPECT_EQ(service.serviceNameLength, 0);

    // Eleven bytes: id, name length, 'A', the three code letters, the inner length 4 and one
    // channel entry.
    tExactPayload lists({0x01, 0x01, 'A', 'F', 'I', 'N', 0x04, 0x00, 0x10, 0xFC, 0x05});
    tDescLogicalChannelV2 channels = DescDecodeLogicalChannelV2(tDescRecord{0x87, 11, lists.data});
    // An assertion that stops the test, because the next line reads the first list and must not
    // run without one.
    ASSERT_EQ(channels.listCount, 1u);
    EXPECT_EQ(channels.lists[0].channelCount, 1u);
    DescFreeByTag(&channels);
    EXPECT_EQ(channels.lists, nullptr);

    // Three bytes are exactly one service entry, so the count is not zero before the release
    // resets it.
    tExactPayload entries({0x00, 0x01, 0x01});
    tDescServiceList list = DescDecodeServiceList(tDescRecord{0x41, 3, entries.data});
    DescFreeByTag(&list);
    EXPECT_EQ(list.count, 0);
}
