/*
 * Decodes an extension descriptor into a struct holding its own copy of the selector bytes, then
 * turns that struct into text lines. Rendering decodes first, sets a second reader over the
 * selector copy, picks a layout by tag extension and frees the copy at the end. Offsets in the
 * render code therefore count from the first selector byte, one past the tag extension. A T2
 * delivery system with cells is walked twice, once to check and count and once to write, so a cell
 * list that runs past the selector leaves no half-written fields.
 */
#include "descriptors/extension.h"

#include "descriptors/delivery.h"
#include "descriptors/desc_reader.h"
#include "text/dvbfield.h"
#include "sys/si_memory.h"

#include <iterator>

namespace {

const uint8_t kT2DeliverySystem = 0x04;
const uint8_t kMessage = 0x08;
const uint8_t kT2mi = 0x11;
// plp_id takes one selector byte, T2_system_id two, and the bandwidth and mode bytes one each, so
// the first cell starts at 5.
const uint32_t kT2CellsAt = 5;

double Megahertz(uint32_t tenHertz)
{
    return DescTerrestrialMegahertz(tenHertz);
}

// One walk over the T2 cells from selector byte 5; with `out` null it only checks that every cell
// and loop fits. Answers the cell count, or -1 when something runs past the selector.
int32_t WalkT2Cells(const tDescReader &in, bool tfs, tDescLines *out, uint16_t level)
{
    const uint16_t cellLevel = static_cast<uint16_t>(level + 1);
    const uint16_t itemLevel = static_cast<uint16_t>(level + 2);
    int32_t cells = 0;
    uint32_t at = kT2CellsAt;
    // Each pass moves `at` forward by at least four bytes, so the loop ends. A non-TFS cell
    // without subcells takes 2 + 4 + 1 bytes: in a selector of 12 bytes `at` goes from 5 to 7, 11
    // and 12, and the answer is 1.
    while (at < in.size) {
        if (!DescReaderHas(in, at, 2))
            return -1;
        const uint16_t cellId = DescRead16(in, at);
        at += 2;
        if (out)
            DescLine(*out, cellLevel, u"cell_id: %d", cellId);
        if (!tfs) {
            if (!DescReaderHas(in, at, 4))
                return -1;
            if (out)
                DescLine(*out, cellLevel, u"centre_frequency: %.6f MHz", Megahertz(DescRead32(in, at)));
            at += 4;
        } else {
            // The length is read before it is checked: a missing byte reads as 0, and the check
            // for 1 + loop bytes then fails on the length byte itself.
            const uint32_t loop = DescRead8(in, at);
            if (!DescReaderHas(in, at, 1 + loop))
                return -1;
            if (out) {
                DescLine(*out, cellLevel, u"frequency_loop_length: %d", loop);
                DescLine(*out, cellLevel, u"centre_frequencies: %d", loop / 4);
                for (uint32_t f = 0; f < loop / 4; ++f)
                    DescLine(*out, itemLevel, u"centre_frequency: %.6f MHz",
                             Megahertz(DescRead32(in, at + 1 + 4 * f)));
            }
            // Moves by the declared length, not by the frequencies printed: a loop of 10 bytes
            // shows two frequencies and skips two bytes, so the subcell length is still read from
            // its own place.
            at += 1 + loop;
        }
        const uint32_t subcells = DescRead8(in, at);
        if (!DescReaderHas(in, at, 1 + subcells))
            return -1;
        if (out) {
            DescLine(*out, cellLevel, u"subcell_info_loop_length: %d", subcells);
            DescLine(*out, cellLevel, u"subcells: %d", subcells / 5);
            // A subcell is one byte of cell_id_extension and four of transposer_frequency, hence
            // the stride of 5.
            for (uint32_t s = 0; s < subcells / 5; ++s) {
                DescLine(*out, itemLevel, u"cell_id_extension: %d", DescRead8(in, at + 1 + 5 * s));
                DescLine(*out, itemLevel, u"transposer_frequency: %.6f MHz",
                         Megahertz(DescRead32(in, at + 2 + 5 * s)));
            }
        }
        at += 1 + subcells;
        ++cells;
    }
    return cells;
}

void RenderT2DeliverySystem(tDescLines &out, const tDescExtension &d, const tDescReader &in, uint16_t level)
{
    static const char16_t *const sisoMiso[4] = {u"SISO", u"MISO", u"reserved for future use",
                                                u"reserved for future use"};
    static const char16_t *const modes[8] = {u"2k mode",
                                             u"8k mode",
                                             u"4k mode",
                                             u"1k mode",
                                             u"16k mode",
                                             u"32k mode",
                                             u"reserved for future use",
                                             u"reserved for future use"};
    static const char16_t *const tfsNames[2] = {u"No TFS arrangement in place", u"TFS arrangement in place"};
    if (in.size < 3)
        return;
    // Length 4 is the tag extension plus plp_id and T2_system_id, the short form. Only a longer
    // descriptor goes on to bandwidth, mode and cells.
    const bool withCells = d.descriptorLength > 4;
    const uint8_t modeByte = DescRead8(in, 4);
    const bool tfs = modeByte & 1;
    // This dry pass must come before the first line is added, and it also supplies the count that
    // is printed ahead of the cells.
    const int32_t cells = withCells ? WalkT2Cells(in, tfs, nullptr, level) : 0;
    if (cells < 0)
        return;
    DescLine(out, level, u"plp_id: %d ", DescRead8(in, 0));
    DescLine(out, level, u"T2_system_id: %d ", DescRead16(in, 1));
    if (!withCells)
        return;
    const uint8_t bandwidthByte = DescRead8(in, 3);
    const uint8_t bandwidth = bandwidthByte >> 2 & 0x0F;
    const uint8_t guard = modeByte >> 5;
    const uint8_t mode = modeByte >> 2 & 7;
    // The shifts and masks keep each index inside its table: two bits for four names here, three
    // bits for eight modes. A bandwidth byte of 0x44 gives MISO and bandwidth 1; a mode byte of
    // 0x75 gives guard 3, mode 5 (32k) and tfs 1.
    DescLine(out, level, u"SISO/MISO: %ls", sisoMiso[bandwidthByte >> 6]);
    DescLine(out, level, u"bandwidth: %d (%ls) ", bandwidth, DescBandwidthName(bandwidth));
    DescLine(out, level, u"reserved_future_use: %d ", bandwidthByte & 3);
    DescLine(out, level, u"guard_interval: %d (%ls)", guard, DescGuardIntervalName(guard));
    DescLine(out, level, u"transmission_mode: %d (%ls)", mode, modes[mode]);
    DescLine(out, level, u"other_frequency_flag: %d", modeByte >> 1 & 1);
    DescLine(out, level, u"tfs_flag: %d (%ls)", tfs ? 1 : 0, tfsNames[tfs ? 1 : 0]);
    DescLine(out, level, u"cells: %u", static_cast<uint32_t>(cells));
    WalkT2Cells(in, tfs, &out, level);
}

} // namespace

const char16_t *DescExtensionName(uint8_t tagExtension)
{
    static const char16_t *const names[] = {
        u"image_icon_descriptor",
        u"cpcm_delivery_signalling_descriptor",
        u"CP_descriptor",
        u"CP_identifier_descriptor",
        u"T2_delivery_system_descriptor",
        u"SH_delivery_system_descriptor",
        u"supplementary_audio_descriptor",
        u"network_change_notify_descriptor",
        u"message_descriptor",
        u"target_region_descriptor",
        u"target_region_name_descriptor",
        u"service_relocated_descriptor",
        u"XAIT_PID_descriptor",
        u"C2_delivery_system_descriptor",
        u"reserved for future use",
        u"reserved for future use",
        u"video_depth_range_descriptor",
        u"T2MI_descriptor",
    };
    // The table is indexed by the tag extension itself, so the two reserved entries at 0x0E and
    // 0x0F must stay to keep the later names in place. From 0x12 to 0x7F the answer is reserved.
    if (tagExtension < std::size(names))
        return names[tagExtension];
    return tagExtension >= 0x80 ? u"user defined" : u"reserved for future use";
}

tDescExtension DescDecodeExtension(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescExtension d = DescDecodedOf<tDescExtension>(record);
    d.descriptorTagExtension = DescRead8(in, 0);
    // The copy belongs to the caller, who hands it back through DescFreeExtension. With nothing
    // after the tag extension no copy is made.
    if (DescReaderLeft(in, 1))
        d.selector = DescReadBytes(in, 1, DescReaderLeft(in, 1), 0);
    return d;
}

void DescFreeExtension(tDescExtension *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->selector);
    decoded->selector = nullptr;
}

void DescRenderExtension(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                         uint16_t level)
{
    tDescLines out{lines, levels, count};
    if (record.length == 0 || !record.data) {
        DescRenderHexDump(nullptr, 0, lines, levels, count, level);
        return;
    }
    tDescExtension d = DescDecodeExtension(record);
    // The size follows the pointer: without a selector the reader is empty, whatever the
    // descriptor length says. A non-null selector means at least one byte followed the tag
    // extension, so the subtraction cannot wrap.
    const tDescReader in{d.selector, d.selector ? d.descriptorLength - 1u : 0u};
    const uint8_t extension = d.descriptorTagExtension;
    DescLine(out, level, u"descriptor_tag_extension: 0x%.2x (%ls)", extension, DescExtensionName(extension));
    if (extension == kMessage) {
        // One 32-bit read covers message_id in the top byte and the language code in the lower
        // three: 0x01656E67 is message 1 in "eng".
        const uint32_t word = DescRead32(in, 0);
        DescLine(out, level, u"message_id: %u", word >> 24);
        DescOwnedTextLine(out, level, u"ISO_639_language_code: %ls", DescCodeText(word & 0xFFFFFF));
        const uint32_t textLength = DescReaderLeft(in, 4);
        // in.bytes may be null when there is no text, so the address in.bytes + 4 is formed only
        // if a byte lies there.
        DescDvbTextLine(out, level, u"message: %ls",
                        textLength ? in.bytes + 4 : reinterpret_cast<const uint8_t *>(""), textLength);
    } else if (extension == kT2mi) {
        const uint8_t stream = DescRead8(in, 0);
        const uint8_t streams = DescRead8(in, 1);
        const uint8_t clock = DescRead8(in, 2);
        const uint32_t reserved = DescReaderLeft(in, 3);
        // Three packed bytes, each with its value in the low bits. The stream count is printed as
        // coded, so 2 means three streams.
        DescLine(out, level, u"reserved_future_use: %d ", stream >> 3);
        DescLine(out, level, u"t2mi_stream_id: %d ", stream & 7);
        DescLine(out, level, u"reserved_future_use: %d ", streams >> 3);
        DescLine(out, level, u"num_t2mi_streams_minus_one: %d ", streams & 7);
        DescLine(out, level, u"reserved_future_use: %d ", clock >> 1);
        DescLine(out, level, u"pcr_iscr_common_clock_flag: %d ", clock & 1);
        DescLine(out, level, u"reserved_bytes: %d ", reserved);
        DescHexRows(out, static_cast<uint16_t>(level + 1), reserved ? in.bytes + 3 : nullptr, reserved);
    } else if (extension == kT2DeliverySystem) {
        RenderT2DeliverySystem(out, d, in, level);
    } else {
        DescLine(out, level, u"id_selector_bytes: ");
        DescHexRows(out, static_cast<uint16_t>(level + 1), in.bytes, in.size);
    }
    DescFreeExtension(&d);
}
