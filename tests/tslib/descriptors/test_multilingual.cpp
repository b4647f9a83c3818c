/*
 * Checks the text lines for tags 0x5B to 0x5E, whose payloads repeat one entry per language. Each
 * case expects a count line, then a title line per entry with its fields one level deeper. The
 * first test uses complete entries, the second cut ones.
 */
#include "descriptors/multilingual.h"

#include "descriptor_cases.h"

using namespace DescriptorCases;

// The title line repeats the entry's name or text; for services it is the service name, not the
// provider's.
TEST(MultilingualDescriptors, RenderACountLineAndOneGroupPerLanguage)
{
    // The literal "eng\x01" "B" is split because a hex escape would otherwise swallow the B as a
    // further digit. In the second service the length 4 counts the leading 0x15, which in DVB text
    // selects UTF-8 and is not shown. Tag 0x5E has one component_tag byte ahead of its entries.
    ExpectRenderings({
        {0x5B, {}, {{0, "Networks: 0"}}},
        {0x5B,
         Join(Bytes("eng\x03Net"), Bytes("fin\x04Verk")),
         {{0, "Networks: 2"},
          {1, "Network Net"},
          {2, "ISO_639_language_code: eng"},
          {2, "network_name_length: 3"},
          {2, "network_name: Net"},
          {1, "Network Verk"},
          {2, "ISO_639_language_code: fin"},
          {2, "network_name_length: 4"},
          {2, "network_name: Verk"}}},
        // The last entry has an empty name.
        {0x5C,
         Join(Bytes("eng\x01"
                    "B"),
              Join(Bytes("fin"), {0})),
         {{0, "Bouquets: 2"},
          {1, "Bouquet B"},
          {2, "ISO_639_language_code: eng"},
          {2, "bouquet_name_length: 1"},
          {2, "bouquet_name: B"},
          {1, "Bouquet "},
          {2, "ISO_639_language_code: fin"},
          {2, "bouquet_name_length: 0"},
          {2, "bouquet_name: "}}},
        {0x5D,
         Join(Join(Bytes("eng"), {1, 'P', 2, 'S', '1'}), Join(Bytes("fin"), {0, 4, 0x15, 'S', 0xC3, 0xA4})),
         {{0, "Services: 2"},
          {1, "Service S1"},
          {2, "ISO_639_language_code: eng"},
          {2, "service_provider_name_length: 1"},
          {2, "provider_name: P"},
          {2, "service_name_length: 2"},
          {2, "service_name: S1"},
          {1, "Service S\xC3\xA4"},
          {2, "ISO_639_language_code: fin"},
          {2, "service_provider_name_length: 0"},
          {2, "provider_name: "},
          {2, "service_name_length: 4"},
          {2, "service_name: S\xC3\xA4"}}},
        {0x5E,
         Join({7}, Bytes("eng\x02Tx")),
         {{0, "component_tag: 7"},
          {0, "Components: 1"},
          {1, "Component Tx"},
          {2, "ISO_639_language_code: eng"},
          {2, "text_description_length: 2"},
          {2, "text_char: Tx"}}},
    });
}

// A text that runs past the end is shortened and its entry kept, but a missing length byte drops
// the entry.
TEST(MultilingualDescriptors, TextsAreCutAndEntriesWithoutTheirLengthBytesAreNotRead)
{
    // The length 9 with one letter left prints as 1.
    ExpectRenderings({
        {0x5B,
         Join(Bytes("eng\x09"
                    "A"),
              {}),
         {{0, "Networks: 1"},
          {1, "Network A"},
          {2, "ISO_639_language_code: eng"},
          {2, "network_name_length: 1"},
          {2, "network_name: A"}}},
        {0x5B, Bytes("eng"), {{0, "Networks: 0"}}},
        // The service name's length byte is missing: no entry.
        {0x5D, Join(Bytes("eng"), {1, 'P'}), {{0, "Services: 0"}}},
        {0x5E, {}, {{0, "component_tag: 0"}, {0, "Components: 0"}}},
    });
}
