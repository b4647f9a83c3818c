#include "descriptors/mpeg.h"

#include "descriptors/desc_reader.h"
#include "text/dvbfield.h"
#include "sys/si_memory.h"

namespace {

// Two 24-bit fields read one by one, so a short payload keeps the first.
uint64_t TwoFields24(const tDescReader &in)
{
    // The first field ends up in bits 47-24 and the second in bits 23-0: 00 00 02 00 00 05 becomes
    // 0x000002000005. The cast must come before the shift, since a 24-bit value moved up by 24
    // does not fit in 32 bits.
    return static_cast<uint64_t>(DescRead24(in, 0)) << 24 | DescRead24(in, 3);
}

} // namespace

tDescVideoStream DescDecodeVideoStream(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescVideoStream d = DescDecodedOf<tDescVideoStream>(record);
    d.flags = DescRead8(in, 0);
    // Bit 0x04 is the flag the renderer prints as MPEG_1_only_flag. The two further bytes are read
    // only when it is clear and the payload really has them; otherwise both fields stay as
    // DescDecodedOf left them.
    if (record.length >= 3 && !(d.flags & 0x04)) {
        d.profileAndLevelIndication = DescRead8(in, 1);
        d.chromaByte = DescRead8(in, 2);
    }
    return d;
}

tDescAudioStream DescDecodeAudioStream(tDescRecord record)
{
    tDescAudioStream d = DescDecodedOf<tDescAudioStream>(record);
    d.flags = DescRead8(DescReaderOf(record), 0);
    return d;
}

// Four single bytes, each with reserved bits above its value. They are stored unmasked because the
// renderer prints the reserved bits too.
tDescHierarchy DescDecodeHierarchy(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescHierarchy d = DescDecodedOf<tDescHierarchy>(record);
    d.typeByte = DescRead8(in, 0);
    d.layerIndexByte = DescRead8(in, 1);
    d.embeddedLayerByte = DescRead8(in, 2);
    d.channelByte = DescRead8(in, 3);
    return d;
}

tDescRegistration DescDecodeRegistration(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescRegistration d = DescDecodedOf<tDescRegistration>(record);
    d.formatIdentifier = DescRead32(in, 0);
    // The pointer is set only when bytes follow the identifier. The struct does not store how
    // many; a user of the copy derives that from descriptorLength less 4, and must later call
    // DescFreeRegistration.
    if (DescReaderLeft(in, 4))
        d.additionalIdentificationInfo = DescReadBytes(in, 4, DescReaderLeft(in, 4), 0);
    return d;
}

tDescDataStreamAlignment DescDecodeDataStreamAlignment(tDescRecord record)
{
    tDescDataStreamAlignment d = DescDecodedOf<tDescDataStreamAlignment>(record);
    d.alignmentType = DescRead8(DescReaderOf(record), 0);
    return d;
}

tDescTargetBackgroundGrid DescDecodeTargetBackgroundGrid(tDescRecord record)
{
    tDescTargetBackgroundGrid d = DescDecodedOf<tDescTargetBackgroundGrid>(record);
    // Three fields of 14, 14 and 4 bits share this word, so none of them starts on a byte boundary
    // after the first and they are taken apart only when rendered.
    d.gridWord = DescRead32(DescReaderOf(record), 0);
    return d;
}

tDescVideoWindow DescDecodeVideoWindow(tDescRecord record)
{
    tDescVideoWindow d = DescDecodedOf<tDescVideoWindow>(record);
    d.windowWord = DescRead32(DescReaderOf(record), 0);
    return d;
}

tDescCa DescDecodeCa(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescCa d = DescDecodedOf<tDescCa>(record);
    d.caSystemId = DescRead16(in, 0);
    // Three reserved bits and the 13-bit PID stay together here; anyone using the PID must mask
    // with 0x1FFF as the renderer does.
    d.pidWord = DescRead16(in, 2);
    // Private data is whatever follows the two 16-bit fields. The copy is the caller's to release
    // with DescFreeCa.
    if (DescReaderLeft(in, 4))
        d.privateData = DescReadBytes(in, 4, DescReaderLeft(in, 4), 0);
    return d;
}

tDescIso639Language DescDecodeIso639Language(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescIso639Language d = DescDecodedOf<tDescIso639Language>(record);
    // An entry is a 3-byte language code and a 1-byte audio type, kept as one 32-bit word.
    // Division drops an incomplete last entry: 10 bytes give two entries. The count is not stored,
    // so users must divide by 4 again.
    const uint32_t count = in.size / 4;
    d.entries = static_cast<uint32_t *>(DescAllocEntries(count, sizeof(uint32_t)));
    // A failed allocation leaves entries null and reads nothing, so users have to test the pointer
    // as well as the count.
    for (uint32_t i = 0; d.entries && i < count; ++i)
        d.entries[i] = DescRead32(in, 4 * i);
    return d;
}

tDescSystemClock DescDecodeSystemClock(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescSystemClock d = DescDecodedOf<tDescSystemClock>(record);
    d.clockByte = DescRead8(in, 0);
    d.exponentByte = DescRead8(in, 1);
    return d;
}

// Each 16-bit word carries one flag or reserved bit above a 15-bit bound; the lower bound comes
// first in the payload.
tDescMultiplexBufferUtilization DescDecodeMultiplexBufferUtilization(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescMultiplexBufferUtilization d = DescDecodedOf<tDescMultiplexBufferUtilization>(record);
    d.lowerWord = DescRead16(in, 0);
    d.upperWord = DescRead16(in, 2);
    return d;
}

tDescCopyright DescDecodeCopyright(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescCopyright d = DescDecodedOf<tDescCopyright>(record);
    d.copyrightIdentifier = DescRead32(in, 0);
    // Same shape as registration: a 32-bit identifier, then an optional copy whose length is
    // descriptorLength less 4.
    if (DescReaderLeft(in, 4))
        d.additionalCopyrightInfo = DescReadBytes(in, 4, DescReaderLeft(in, 4), 0);
    return d;
}

tDescMaximumBitrate DescDecodeMaximumBitrate(tDescRecord record)
{
    tDescMaximumBitrate d = DescDecodedOf<tDescMaximumBitrate>(record);
    // Three bytes hold two reserved bits and a 22-bit rate in coded units; the conversion to Mbps
    // happens in the renderer.
    d.bitrateWord = DescRead24(DescReaderOf(record), 0);
    return d;
}

tDescPrivateDataIndicator DescDecodePrivateDataIndicator(tDescRecord record)
{
    tDescPrivateDataIndicator d = DescDecodedOf<tDescPrivateDataIndicator>(record);
    d.privateDataIndicator = DescRead32(DescReaderOf(record), 0);
    return d;
}

tDescSmoothingBuffer DescDecodeSmoothingBuffer(tDescRecord record)
{
    tDescSmoothingBuffer d = DescDecodedOf<tDescSmoothingBuffer>(record);
    // Both 24-bit halves keep their two reserved top bits, so this value needs masking before
    // either number is used.
    d.bufferWord = TwoFields24(DescReaderOf(record));
    return d;
}

tDescStd DescDecodeStd(tDescRecord record)
{
    tDescStd d = DescDecodedOf<tDescStd>(record);
    d.leakByte = DescRead8(DescReaderOf(record), 0);
    return d;
}

tDescIbp DescDecodeIbp(tDescRecord record)
{
    tDescIbp d = DescDecodedOf<tDescIbp>(record);
    d.gopWord = DescRead16(DescReaderOf(record), 0);
    return d;
}

tDescMpeg4Video DescDecodeMpeg4Video(tDescRecord record)
{
    tDescMpeg4Video d = DescDecodedOf<tDescMpeg4Video>(record);
    d.visualProfileAndLevel = DescRead8(DescReaderOf(record), 0);
    return d;
}

tDescMpeg4Audio DescDecodeMpeg4Audio(tDescRecord record)
{
    tDescMpeg4Audio d = DescDecodedOf<tDescMpeg4Audio>(record);
    d.audioProfileAndLevel = DescRead8(DescReaderOf(record), 0);
    return d;
}

tDescIod DescDecodeIod(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescIod d = DescDecodedOf<tDescIod>(record);
    d.scopeOfIodLabel = DescRead8(in, 0);
    d.iodLabel = DescRead8(in, 1);
    d.initialObjectDescriptor = DescRead8(in, 2);
    return d;
}

tDescSl DescDecodeSl(tDescRecord record)
{
    tDescSl d = DescDecodedOf<tDescSl>(record);
    d.esId = DescRead16(DescReaderOf(record), 0);
    return d;
}

tDescFmc DescDecodeFmc(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescFmc d = DescDecodedOf<tDescFmc>(record);
    // An entry is a 16-bit ES_ID and a channel byte. A payload of 7 bytes gives two entries, read
    // at offsets 0 and 3, and the seventh byte is ignored.
    const uint32_t count = in.size / 3;
    d.entries = static_cast<tDescFmcEntry *>(DescAllocEntries(count, sizeof(tDescFmcEntry)));
    for (uint32_t i = 0; d.entries && i < count; ++i) {
        d.entries[i].esId = DescRead16(in, 3 * i);
        d.entries[i].flexMuxChannel = DescRead8(in, 3 * i + 2);
    }
    return d;
}

tDescExternalEsId DescDecodeExternalEsId(tDescRecord record)
{
    tDescExternalEsId d = DescDecodedOf<tDescExternalEsId>(record);
    d.externalEsId = DescRead16(DescReaderOf(record), 0);
    return d;
}

namespace {

// One walk over the MuxCode tables; with `tables` null it only counts. A table header, a
// substructure byte or a slot that does not fit ends the walk; the counts keep what was read.
uint8_t WalkMuxCode(const tDescReader &in, tDescMuxCodeTable *tables)
{
    // The payload 05 12 01 11 03 04 05 06 is one table of length 5 with MuxCode 1, version 2 and
    // one substructure. Its slot byte 0x11 means two slots and repetition 1, the slots are (3, 4)
    // and (5, 6), and `at` ends at 8.
    uint32_t at = 0;
    // A table takes at least its three header bytes and a descriptor payload is at most 255 bytes,
    // so there can be no more than 85 tables and the 8-bit count does not wrap.
    uint8_t count = 0;
    // Cleared when the payload ends inside a table. The table at hand is still stored and counted,
    // but no further one is looked for, since `at` no longer marks the start of a header.
    bool whole = true;
    while (whole && DescReaderHas(in, at, 3)) {
        tDescMuxCodeTable table{};
        // This length is kept for display only. The walk moves by the substructures and slots it
        // reads, not by this value.
        table.length = DescRead8(in, at);
        table.muxCodeByte = DescRead8(in, at + 1);
        const uint8_t declared = DescRead8(in, at + 2);
        at += 3;
        // Room is made for the declared number, before it is known how many substructures the
        // payload really holds; substructureCount later says how many entries were filled.
        if (tables)
            table.substructures = static_cast<tDescMuxCodeSubstructure *>(
                DescAllocEntries(declared, sizeof(tDescMuxCodeSubstructure)));
        uint8_t read = 0;
        while (read < declared) {
            if (!DescReaderHas(in, at, 1)) {
                whole = false;
                break;
            }
            const uint8_t slotByte = DescRead8(in, at++);
            const uint32_t slots = slotByte >> 3;
            // A slot is two bytes, so half of what is left is the most that can be read. If the
            // example payload stopped after its 05, three bytes would be left for two declared
            // slots and only one would be kept.
            const uint32_t fitting = DescReaderLeft(in, at) / 2;
            const uint32_t kept = slots < fitting ? slots : fitting;
            if (table.substructures) {
                tDescMuxCodeSubstructure &sub = table.substructures[read];
                // The slot count in the upper five bits is rewritten to the number kept, with the
                // repetition bits unchanged, so that slotByte never promises more slots than were
                // allocated. In the shortened example 0x11 becomes 0x09.
                sub.slotByte = static_cast<uint8_t>(kept << 3 | (slotByte & 0x07));
                sub.slots = static_cast<tDescMuxCodeSlot *>(DescAllocEntries(kept, sizeof(tDescMuxCodeSlot)));
                for (uint32_t k = 0; sub.slots && k < kept; ++k) {
                    sub.slots[k].flexMuxChannel = DescRead8(in, at + 2 * k);
                    sub.slots[k].numberOfBytes = DescRead8(in, at + 2 * k + 1);
                }
                // Without a slot array the count bits are cleared, leaving just the repetition
                // count, and readers see a substructure with no slots.
                if (!sub.slots)
                    sub.slotByte &= 0x07;
            }
            // Must run whether or not the slots were stored. Both passes, and a pass with a failed
            // allocation, then follow the same path through the payload, which keeps the filling
            // pass within the counted tables.
            at += 2 * kept;
            ++read;
            // The cut substructure has already been counted in `read`, so its complete slots are
            // shown before the walk ends.
            if (kept < slots) {
                whole = false;
                break;
            }
        }
        // The condition groups as (substructures or no tables) ? read : 0. When filling, a failed
        // allocation gives 0, so no one loops over a null array; when counting, the table is
        // thrown away and the number does not matter.
        table.substructureCount = table.substructures || !tables ? read : 0;
        if (tables)
            tables[count] = table;
        ++count;
    }
    return count;
}

} // namespace

tDescMuxCode DescDecodeMuxCode(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescMuxCode d = DescDecodedOf<tDescMuxCode>(record);
    const uint8_t count = WalkMuxCode(in, nullptr);
    d.tables = static_cast<tDescMuxCodeTable *>(DescAllocEntries(count, sizeof(tDescMuxCodeTable)));
    // The array is sized by the first pass and filled by the second. tableCount is taken from the
    // second pass only when the array exists.
    if (d.tables)
        d.tableCount = WalkMuxCode(in, d.tables);
    return d;
}

tDescMultiplexBuffer DescDecodeMultiplexBuffer(tDescRecord record)
{
    tDescMultiplexBuffer d = DescDecodedOf<tDescMultiplexBuffer>(record);
    d.bufferWord = TwoFields24(DescReaderOf(record));
    return d;
}

// Clearing the pointer keeps the struct from referring to freed memory; the struct itself belongs
// to the caller and is not freed. The other free functions here work the same way.
void DescFreeRegistration(tDescRegistration *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->additionalIdentificationInfo);
    decoded->additionalIdentificationInfo = nullptr;
}

void DescFreeCa(tDescCa *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->privateData);
    decoded->privateData = nullptr;
}

// The language words are plain values in one block, so no loop over the entries is needed.
void DescFreeIso639Language(tDescIso639Language *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->entries);
    decoded->entries = nullptr;
}

void DescFreeCopyright(tDescCopyright *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->additionalCopyrightInfo);
    decoded->additionalCopyrightInfo = nullptr;
}

void DescFreeFmc(tDescFmc *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->entries);
    decoded->entries = nullptr;
}

// Three levels are released from the inside out, slots, then substructures, then tables, because
// each level is reached only through the one above it.
void DescFreeMuxCode(tDescMuxCode *decoded)
{
    if (!decoded)
        return;
    for (uint8_t t = 0; decoded->tables && t < decoded->tableCount; ++t) {
        tDescMuxCodeTable &table = decoded->tables[t];
        // Runs to the number of substructures read, not to the number declared, so entries that
        // the walk never filled are not touched.
        for (uint8_t s = 0; table.substructures && s < table.substructureCount; ++s)
            SiFree(table.substructures[s].slots);
        SiFree(table.substructures);
    }
    SiFree(decoded->tables);
    decoded->tables = nullptr;
    decoded->tableCount = 0;
}

// Never null: a type without a case of its own, such as 0 or 8, gets the default text.
const char16_t *DescHierarchyTypeName(uint8_t type)
{
    switch (type) {
    case 1:
        return u"ITU-T Rec. H.262 | ISO/IEC 13818-2 Spatial Scalability";
    case 2:
        return u"ITU-T Rec. H.262 | ISO/IEC 13818-2 SNR Scalability";
    case 3:
        return u"ITU-T Rec. H.262 | ISO/IEC 13818-2 Temporal Scalability";
    case 4:
        return u"ITU-T Rec. H.262 | ISO/IEC 13818-2 Data partitioning";
    case 5:
        return u"ISO/IEC 13818-3 Extension bitstream";
    case 6:
        return u"ITU-T Rec.H222.0 | ISO/IEC 13818-1 Private Stream";
    case 7:
        return u"ITU-T Rec. H.262 | ISO/IEC 13818-2 Multi-view Profile";
    case 9:
        return u"Base layer";
    default:
        return u"Reserved";
    }
}

void DescRenderVideoStream(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescVideoStream d = DescDecodeVideoStream(record);
    DescLine(out, level, u"multiple_frame_rate_flag: %d", d.flags >> 7);
    // The mask after the shift removes the higher flag: 0x1A gives frame_rate_code 3,
    // constrained_parameter_flag 1 and 0 for the other flags. The shift binds tighter than &, so
    // no brackets are needed.
    DescLine(out, level, u"frame_rate_code: %d", d.flags >> 3 & 0x0F);
    DescLine(out, level, u"MPEG_1_only_flag: %d", d.flags >> 2 & 1);
    DescLine(out, level, u"constrained_parameter_flag: %d", d.flags >> 1 & 1);
    DescLine(out, level, u"still_picture_flag: %d", d.flags & 1);
    // The profile byte and the chroma byte are the second and third payload bytes, so a shorter
    // descriptor has no lines for them. A chroma byte of 0x5F is chroma_format 1, extension flag 0
    // and reserved 31.
    if (d.descriptorLength > 2) {
        DescLine(out, level, u"profile_and_level_indication: %d", d.profileAndLevelIndication);
        DescLine(out, level, u"chroma_format: %d", d.chromaByte >> 6);
        DescLine(out, level, u"frame_rate_extension_flag: %d", d.chromaByte >> 5 & 1);
        DescLine(out, level, u"reserved: %d", d.chromaByte & 0x1F);
    }
}

void DescRenderAudioStream(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescAudioStream d = DescDecodeAudioStream(record);
    // The byte splits 1-1-2-1-3 from the top: 0x67 gives ID 1, layer 2, no variable rate and
    // reserved 7.
    DescLine(out, level, u"free_format_flag: %d", d.flags >> 7);
    DescLine(out, level, u"ID: %d", d.flags >> 6 & 1);
    DescLine(out, level, u"layer: %d", d.flags >> 4 & 3);
    DescLine(out, level, u"variable_rate_audio_indicator: %d", d.flags >> 3 & 1);
    DescLine(out, level, u"reserved: %d", d.flags & 7);
}

void DescRenderHierarchy(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                         uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescHierarchy d = DescDecodeHierarchy(record);
    // Only the low four bits are the type. The name lookup must get the masked value, or set
    // reserved bits would turn a known type into "Reserved".
    const uint8_t type = d.typeByte & 0x0F;
    DescLine(out, level, u"reserved: %d", d.typeByte >> 4);
    DescLine(out, level, u"hierarchy_type: %d (%ls)", type, DescHierarchyTypeName(type));
    DescLine(out, level, u"reserved: %d", d.layerIndexByte >> 6);
    DescLine(out, level, u"hierarchy_layer_index: %d", d.layerIndexByte & 0x3F);
    DescLine(out, level, u"reserved: %d", d.embeddedLayerByte >> 6);
    DescLine(out, level, u"hierarchy_embedded_layer_index: %d", d.embeddedLayerByte & 0x3F);
    DescLine(out, level, u"reserved: %d", d.channelByte >> 6);
    DescLine(out, level, u"hierarchy_channel: %d", d.channelByte & 0x3F);
}

void DescRenderRegistration(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                            uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescRegistration d = DescDecodeRegistration(record);
    DescLine(out, level, u"format_identifier: 0x%x", d.formatIdentifier);
    // The struct has no length for the copy, so it is derived from the descriptor length less the
    // four identifier bytes, the same offset the decoder copied from.
    DescByteListLine(out, level, u"additional_identification_info: ", d.additionalIdentificationInfo,
                     DescBytesAfter(d.descriptorLength, 4));
    // The line above reads the copy, so it has to be added before this call.
    DescFreeRegistration(&d);
}

void DescRenderDataStreamAlignment(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                   uint16_t level)
{
    // The descriptor is a single value, so the line is added directly to the caller's arrays
    // without a tDescLines around them. The temporary struct owns no memory and needs no free.
    DescAppendLine(lines, levels, count, level, u"alignment_type: %d",
                   DescDecodeDataStreamAlignment(record).alignmentType);
}

void DescRenderTargetBackgroundGrid(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                    uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescTargetBackgroundGrid d = DescDecodeTargetBackgroundGrid(record);
    // Horizontal size is in bits 31-18, vertical size in bits 17-4 and the ratio in bits 3-0. For
    // 0x0B402403 that is 720, 576 and 3.
    DescLine(out, level, u"horizontal_size: %u", d.gridWord >> 18);
    DescLine(out, level, u"vertical_size: %u", d.gridWord >> 4 & 0x3FFF);
    DescLine(out, level, u"aspect_ratio_information: %u", d.gridWord & 0x0F);
}

void DescRenderVideoWindow(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescVideoWindow d = DescDecodeVideoWindow(record);
    // Same 14-14-4 split as the background grid, with two offsets and a priority in place of the
    // sizes and ratio.
    DescLine(out, level, u"horizontal_offset: %u", d.windowWord >> 18);
    DescLine(out, level, u"vertical_offset: %u", d.windowWord >> 4 & 0x3FFF);
    DescLine(out, level, u"window_priority: %u", d.windowWord & 0x0F);
}

void DescRenderCa(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescCa d = DescDecodeCa(record);
    // The top three bits of the word are reserved and must not reach the PID: 0xE123 is PID 291
    // (0x0123) with reserved 7.
    const uint16_t pid = d.pidWord & 0x1FFF;
    DescLine(out, level, u"CA_system_ID: %d", d.caSystemId);
    DescLine(out, level, u"reserved: %d", d.pidWord >> 13);
    DescLine(out, level, u"CA_PID: %d (0x%.4x)", pid, pid);
    DescByteListLine(out, level, u"private_data_byte: ", d.privateData,
                     DescBytesAfter(d.descriptorLength, 4));
    // Releases the private data copy made by the decoder, now that its bytes have been written
    // out.
    DescFreeCa(&d);
}

void DescRenderIso639Language(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                              uint16_t level)
{
    tDescLines out{lines, levels, count};
    // Entries are four bytes, so another length means that the payload is not a plain list of
    // them. It is then shown raw, all bytes included, instead of losing the tail the decoder would
    // drop. Nothing has been decoded yet, so there is nothing to free on this path.
    if (record.length % 4 != 0) {
        const tDescReader in = DescReaderOf(record);
        DescByteListLine(out, level, u"data: ", in.bytes, in.size);
        return;
    }
    tDescIso639Language d = DescDecodeIso639Language(record);
    // Has to match the decoder's own division, since this number is the only bound on the entries
    // array.
    const uint32_t languages = d.descriptorLength / 4;
    DescLine(out, level, u"Languages: %d", languages);
    // The heading above gives the number of languages even if the array could not be allocated;
    // the null test then leaves the list empty.
    for (uint32_t i = 0; d.entries && i < languages; ++i) {
        DescLine(out, static_cast<uint16_t>(level + 1), u"Language %d", i);
        // The code is in the upper three bytes and audio_type in the last: 0x656E6701 is "eng"
        // with type 1.
        DescOwnedTextLine(out, static_cast<uint16_t>(level + 2), u"ISO_639_language_code: %ls",
                          DescCodeText(d.entries[i] >> 8));
        DescLine(out, static_cast<uint16_t>(level + 2), u"audio_type: %u", d.entries[i] & 0xFF);
    }
    DescFreeIso639Language(&d);
}

void DescRenderSystemClock(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                           uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescSystemClock d = DescDecodeSystemClock(record);
    // A clock byte of 0x9E is an external reference with accuracy integer 30, and an exponent byte
    // of 0x9F is exponent 4 with reserved 31. Integer and exponent are printed as coded and not
    // combined into one accuracy.
    DescLine(out, level, u"external_clock_reference_indicator: %d", d.clockByte >> 7);
    DescLine(out, level, u"reserved: %d", d.clockByte >> 6 & 1);
    DescLine(out, level, u"clock_accuracy_integer: %d", d.clockByte & 0x3F);
    DescLine(out, level, u"clock_accuracy_exponent: %d", d.exponentByte >> 5);
    DescLine(out, level, u"reserved: %d", d.exponentByte & 0x1F);
}

void DescRenderMultiplexBufferUtilization(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                          uint16_t &count, uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescMultiplexBufferUtilization d = DescDecodeMultiplexBufferUtilization(record);
    // The top bit says whether the bounds are valid, but both are printed either way. A lower word
    // of 0x8010 is a valid bound of 16.
    DescLine(out, level, u"bound_valid_flag: %d", d.lowerWord >> 15);
    DescLine(out, level, u"LTW_offset_lower_bound: %d", d.lowerWord & 0x7FFF);
    DescLine(out, level, u"reserved: %d", d.upperWord >> 15);
    DescLine(out, level, u"LTW_offset_upper_bound: %d", d.upperWord & 0x7FFF);
}

void DescRenderCopyright(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                         uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescCopyright d = DescDecodeCopyright(record);
    DescLine(out, level, u"copyright_identifier: %u", d.copyrightIdentifier);
    // Prints the bytes after the 32-bit identifier; the length comes from the descriptor, as the
    // struct keeps only the pointer.
    DescByteListLine(out, level, u"additional_copyright_info: ", d.additionalCopyrightInfo,
                     DescBytesAfter(d.descriptorLength, 4));
    DescFreeCopyright(&d);
}

void DescRenderMaximumBitrate(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                              uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescMaximumBitrate d = DescDecodeMaximumBitrate(record);
    DescLine(out, level, u"reserved: %u", d.bitrateWord >> 22 & 3);
    // The unit is 50 bytes per second, which is 400 bits. A word of 0xC09C40 has reserved 3 and a
    // rate of 40000, and 40000 * 400 / 1000000 prints as 16 Mbps. The mask must drop the reserved
    // bits first, or they would be counted as rate.
    DescLine(out, level, u"maximum_bitrate: %f Mbps", (d.bitrateWord & 0x3FFFFF) * 400.0 / 1000000.0);
}

void DescRenderPrivateDataIndicator(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                    uint16_t level)
{
    DescAppendLine(lines, levels, count, level, u"private_data_indicator: %u",
                   DescDecodePrivateDataIndicator(record).privateDataIndicator);
}

void DescRenderSmoothingBuffer(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                               uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescSmoothingBuffer d = DescDecodeSmoothingBuffer(record);
    // Each 24-bit half is two reserved bits over a 22-bit number: C0 00 02 C0 00 05 gives leak
    // rate 2 and size 5, both with reserved 3. The casts are needed because %u takes a 32-bit
    // argument and bufferWord has 64 bits.
    DescLine(out, level, u"reserved: %u", static_cast<uint32_t>(d.bufferWord >> 46 & 3));
    DescLine(out, level, u"sb_leak_rate: %u", static_cast<uint32_t>(d.bufferWord >> 24 & 0x3FFFFF));
    DescLine(out, level, u"reserved: %u", static_cast<uint32_t>(d.bufferWord >> 22 & 3));
    DescLine(out, level, u"sb_size: %u", static_cast<uint32_t>(d.bufferWord & 0x3FFFFF));
}

void DescRenderStd(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescStd d = DescDecodeStd(record);
    // Only the lowest bit carries meaning; the seven above it are printed as one reserved number.
    DescLine(out, level, u"reserved: %d", d.leakByte >> 1);
    DescLine(out, level, u"leak_valid_flag: %d", d.leakByte & 1);
}

void DescRenderIbp(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescIbp d = DescDecodeIbp(record);
    // Two flags sit above a 14-bit length: 0x800F is a closed GOP, not identical, with a maximum
    // length of 15.
    DescLine(out, level, u"closed_gop_flag: %d", d.gopWord >> 15);
    DescLine(out, level, u"identical_gop_flag: %d", d.gopWord >> 14 & 1);
    DescLine(out, level, u"max_gop_length: %d", d.gopWord & 0x3FFF);
}

void DescRenderMpeg4Video(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                          uint16_t level)
{
    DescAppendLine(lines, levels, count, level, u"MPEG_4_visual_profile_and_level: %d",
                   DescDecodeMpeg4Video(record).visualProfileAndLevel);
}

void DescRenderMpeg4Audio(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                          uint16_t level)
{
    DescAppendLine(lines, levels, count, level, u"MPEG_4_audio_profile_and_level: %d",
                   DescDecodeMpeg4Audio(record).audioProfileAndLevel);
}

void DescRenderIod(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescIod d = DescDecodeIod(record);
    DescLine(out, level, u"Scope_of_IOD_label: %d", d.scopeOfIodLabel);
    DescLine(out, level, u"IOD_label: %d", d.iodLabel);
    DescLine(out, level, u"InitialObjectDescriptor: %d", d.initialObjectDescriptor);
}

void DescRenderSl(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level)
{
    DescAppendLine(lines, levels, count, level, u"ES_ID: %d", DescDecodeSl(record).esId);
}

void DescRenderFmc(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count, uint16_t level)
{
    tDescFmc d = DescDecodeFmc(record);
    // Repeats the decoder's division, because tDescFmc does not carry its entry count. The count
    // line below is written even when the entries could not be allocated.
    const uint32_t entries = d.descriptorLength / 3u;
    const uint16_t entryLevel = static_cast<uint16_t>(level + 1);
    DescAppendLine(lines, levels, count, level, u"FlexMux channel: %d", entries);
    for (uint32_t i = 0; d.entries && i < entries; ++i) {
        DescAppendLine(lines, levels, count, entryLevel, u"ES_ID: %d", d.entries[i].esId);
        DescAppendLine(lines, levels, count, entryLevel, u"FlexMuxChannel: %d", d.entries[i].flexMuxChannel);
    }
    // The entries are read for the last time in the loop above; d owns them until this call.
    DescFreeFmc(&d);
}

void DescRenderExternalEsId(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                            uint16_t level)
{
    DescAppendLine(lines, levels, count, level, u"External_ES_ID: %d",
                   DescDecodeExternalEsId(record).externalEsId);
}

void DescRenderMuxCode(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                       uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescMuxCode d = DescDecodeMuxCode(record);
    const uint16_t tableLevel = static_cast<uint16_t>(level + 1);
    const uint16_t subLevel = static_cast<uint16_t>(level + 2);
    const uint16_t slotLevel = static_cast<uint16_t>(level + 3);
    // Output is nested one level per structure: table fields at level + 1, substructures at level
    // + 2 and slots at level + 3.
    DescLine(out, level, u"MuxCodeTables:");
    for (uint8_t t = 0; d.tables && t < d.tableCount; ++t) {
        const tDescMuxCodeTable &table = d.tables[t];
        DescLine(out, tableLevel, u"length: %d", table.length);
        DescLine(out, tableLevel, u"MuxCode: %d", table.muxCodeByte >> 4);
        DescLine(out, tableLevel, u"version: %d", table.muxCodeByte & 0x0F);
        // The number of substructures actually read, which is lower than the declared one when the
        // payload was cut short.
        DescLine(out, tableLevel, u"substructureCount: %d", table.substructureCount);
        DescLine(out, tableLevel, u"substructures:");
        for (uint8_t s = 0; table.substructures && s < table.substructureCount; ++s) {
            const tDescMuxCodeSubstructure &sub = table.substructures[s];
            // The decoder has already lowered these bits to the slots it stored, so the loop below
            // stays inside the array even for a shortened payload.
            const uint8_t slots = sub.slotByte >> 3;
            DescLine(out, subLevel, u"repetitionCount: %d", sub.slotByte & 0x07);
            DescLine(out, subLevel, u"slotCount: %d", slots);
            DescLine(out, subLevel, u"Slots:");
            for (uint8_t k = 0; sub.slots && k < slots; ++k) {
                DescLine(out, slotLevel, u"flexMuxChannel: %d", sub.slots[k].flexMuxChannel);
                DescLine(out, slotLevel, u"numberOfBytes: %d", sub.slots[k].numberOfBytes);
            }
        }
    }
    // Frees the slots and substructures along with the tables, so no reference into d may be used
    // after this.
    DescFreeMuxCode(&d);
}

void DescRenderMultiplexBuffer(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                               uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescMultiplexBuffer d = DescDecodeMultiplexBuffer(record);
    // Unlike the smoothing buffer, both numbers use their full 24 bits, so no reserved bits are
    // masked off. The shift leaves the first field and the mask the second: 00 00 02 00 00 05
    // gives size 2 and rate 5.
    DescLine(out, level, u"MB_buffer_size: %u", static_cast<uint32_t>(d.bufferWord >> 24));
    DescLine(out, level, u"TB_leak_rate: %u", static_cast<uint32_t>(d.bufferWord & 0xFFFFFF));
}
