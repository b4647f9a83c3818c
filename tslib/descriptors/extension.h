// The extension_descriptor (0x7F) of ETSI EN 300 468: descriptor_tag_extension selects the actual
// descriptor. T2_delivery_system (0x04), message (0x08) and T2MI (0x11) are rendered field by
// field, every other extension as a hex dump of its selector bytes.
//
// An extension of length 0 has no descriptor_tag_extension and renders as an empty hex dump. The
// selector is read through the bounded descriptor reader: missing fixed bytes are 0.
#pragma once

#include "descriptors/descriptor.h"

#include <cstdint>

struct tDescExtension
{
    uint8_t descriptorTag;
    uint8_t descriptorLength;
    uint8_t descriptorTagExtension;
    uint8_t *selector; // descriptor_length - 1 bytes; null when there are none
};

tDescExtension DescDecodeExtension(tDescRecord record);
void DescRenderExtension(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                         uint16_t level);
void DescFreeExtension(tDescExtension *decoded);

// The name of a descriptor_tag_extension; never null.
const char16_t *DescExtensionName(uint8_t tagExtension);
