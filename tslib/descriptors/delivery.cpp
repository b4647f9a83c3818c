/*
 * Turns five kinds of delivery-system descriptor into decoded structs and into indented text
 * lines. Each decoder reads big-endian fields at fixed byte offsets through a bounded reader and
 * keeps packed bytes whole; the matching renderer calls that decoder, splits the packed bytes with
 * shifts and masks, and appends one line per field to the caller's line arrays. Names come from
 * tables indexed by the raw field value. Only the frequency list owns heap memory, so its decoded
 * record has to be released with DescFreeFrequencyList after use, while the other decoded records
 * are plain values.
 */
#include "descriptors/delivery.h"

#include "descriptors/desc_reader.h"
#include "text/dvbfield.h"
#include "sys/si_memory.h"

#include <iterator>

namespace {

// Fallback that NameIn returns for a value past the end of a table, so callers can hand the result
// straight to a "%ls" without a null check.
const char16_t *const kReserved = u"Reserved for future use";

// In these tables the position is the coded value, so entries must not be reordered or removed;
// new values go at the end.
const char16_t *const kFecOuter[] = {u"not defined", u"no outer FEC coding", u"RS(204/188)"};
const char16_t *const kCableModulation[] = {u"not defined", u"16-QAM",  u"32-QAM",
                                            u"64-QAM",      u"128-QAM", u"256-QAM"};
// Covers values 0 to 9. Value 15 also has a meaning but is handled in DescFecInnerName, which
// saves filling 10 to 14 with placeholders.
const char16_t *const kFecInner[] = {
    u"not defined",         u"1/2 conv. code rate",  u"2/3 conv. code rate", u"3/4 conv. code rate",
    u"5/6 conv. code rate", u"7/8 conv. code rate",  u"8/9 conv. code rate", u"3/5 conv. code rate",
    u"4/5 conv. code rate", u"9/10 conv. code rate",
};
const char16_t *const kPolarization[] = {u"linear - horizontal", u"linear - vertical", u"Circular - left",
                                         u"Circular - right"};
const char16_t *const kRollOff[] = {u"a = 0,35", u"a = 0,25", u"a = 0,20", u"reserved"};
const char16_t *const kBandwidth[] = {u"8 MHz", u"7 MHz", u"6 MHz", u"5 MHz", u"10 MHz", u"1.712 MHz"};
const char16_t *const kHierarchyInformation[] = {
    u"non-hierarchical, native interleaver",
    u"a = 1), native interleaver",
    u"a = 2), native interleaver",
    u"a = 4), native interleaver",
    u"non-hierarchical), in-depth interleaver",
    u"a = 1), in-depth interleaver",
    u"a = 2), in-depth interleaver",
    u"a = 4, in-depth interleaver",
};
const char16_t *const kCodeRate[] = {u"1/2", u"2/3", u"3/4", u"5/6", u"7/8"};
const char16_t *const kGuardInterval[] = {u"1/32",  u"1/16",   u"1/8",    u"1/4",
                                          u"1/128", u"19/128", u"19/256", u"reserved for future use"};
// The renderers index this table and the type, priority, constellation, mode, coding and west/east
// tables directly, without NameIn. That holds because each has exactly as many entries as its
// masked field has values: two for a 1-bit field, four for a 2-bit field. Widening a mask means
// extending the table or going through NameIn.
const char16_t *const kModulationSystem[] = {u"DVB-S", u"DVB-S2"};
const char16_t *const kModulationType[] = {u"Auto", u"QPSK", u"8PSK", u"16-QAM"};
const char16_t *const kPriority[] = {u"LP (low priority)", u"HP (high priority)"};
const char16_t *const kConstellation[] = {u"QPSK", u"16-QAM", u"64-QAM", u"reserved for future use"};
const char16_t *const kTransmissionMode[] = {u"2k mode", u"8k mode", u"4k mode", u"reserved for future use"};
const char16_t *const kCodingType[] = {u"not defined", u"satellite", u"cable", u"terrestrial"};
const char16_t *const kWestEast[] = {u"west", u"east"};

// Takes the table by reference to its array type, so std::size knows the entry count at compile
// time and a new entry moves the limit by itself. A plain pointer would not compile here.
template <typename tTable>
const char16_t *NameIn(const tTable &table, uint32_t value)
{
    // The bound is tested before the access. Bandwidth 5 gives "1.712 MHz", while 6 and 7, which
    // the 3-bit field can also hold, give the fallback.
    return value < std::size(table) ? table[value] : kReserved;
}

// The BCD point index of a frequency with that many integer digits.
int8_t PointAfter(int8_t integerDigits)
{
    // Digits are numbered from 0 at the left, so four integer digits put the point after digit 3:
    // 0x03460000 reads as 0346.0000.
    return static_cast<int8_t>(integerDigits - 1);
}

// Shared by the cable and satellite renderers, whose last four bytes have the same layout: seven
// BCD digits, then a 4-bit code. For 0x02750003 the digits are 0275000 and the code is 3, "3/4
// conv. code rate".
void SymbolRateAndFecLines(tDescLines &out, uint16_t level, uint32_t symbolRateWord)
{
    // The shift drops the FEC nibble so that only the symbol-rate digits reach the BCD formatter.
    // The text is a heap string, which DescOwnedTextLine frees once the line is built.
    DescOwnedTextLine(out, level, u"symbol_rate: %ls Msymbol/s", DescBcdSymbolRateText(symbolRateWord >> 4));
    const uint8_t fec = symbolRateWord & 0x0F;
    DescLine(out, level, u"FEC_inner: %u (%ls)", fec, DescFecInnerName(fec));
}

} // namespace

const char16_t *DescFecOuterName(uint8_t value)
{
    return NameIn(kFecOuter, value);
}
const char16_t *DescCableModulationName(uint8_t value)
{
    return NameIn(kCableModulation, value);
}
const char16_t *DescFecInnerName(uint8_t value)
{
    // 15 lies outside the table and must be tested first, otherwise it would come out as reserved.
    return value == 15 ? u"no conv. Coding" : NameIn(kFecInner, value);
}
const char16_t *DescPolarizationName(uint8_t value)
{
    return NameIn(kPolarization, value);
}
const char16_t *DescRollOffName(uint8_t value)
{
    return NameIn(kRollOff, value);
}
const char16_t *DescBandwidthName(uint8_t value)
{
    return NameIn(kBandwidth, value);
}
const char16_t *DescHierarchyInformationName(uint8_t value)
{
    return NameIn(kHierarchyInformation, value);
}
const char16_t *DescCodeRateName(uint8_t value)
{
    return NameIn(kCodeRate, value);
}
const char16_t *DescGuardIntervalName(uint8_t value)
{
    // The table has eight entries for the wider field of another descriptor; the terrestrial
    // renderer here masks to two bits and so reaches only the first four.
    return NameIn(kGuardInterval, value);
}

double DescTerrestrialMegahertz(uint32_t centreFrequency)
{
    // Multiplying by 10.0 makes the arithmetic floating point, so large 32-bit values cannot wrap.
    // 50000000 units of 10 Hz become 500.0 MHz.
    return centreFrequency * 10.0 / 1000000.0;
}

// Reuses the 8-digit frequency formatter for a 4-digit value. The result is a heap string on both
// paths, so the caller frees it the same way whatever the position was.
char16_t *DescOrbitalPositionText(uint16_t bcd)
{
    // Zero gets its own fixed text instead of passing through the BCD formatter.
    if (bcd == 0)
        return WHeapPrintf(u"0.0");
    // Digits 4-7 of the 8-digit form, the point after digit 6.
    return DescBcdFrequencyText(bcd, 6);
}

// Fixed layout of 11 bytes: frequency at 0-3, outer FEC word at 4-5, modulation at 6, symbol-rate
// word at 7-10. In a 9-byte payload the first three fields still decode and only the symbol-rate
// word is 0, since a partly present field is not assembled.
tDescCableDeliverySystem DescDecodeCableDeliverySystem(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescCableDeliverySystem d = DescDecodedOf<tDescCableDeliverySystem>(record);
    d.frequency = DescRead32(in, 0);
    d.fecOuterWord = DescRead16(in, 4);
    d.modulation = DescRead8(in, 6);
    d.symbolRateWord = DescRead32(in, 7);
    return d;
}

// Same offsets and widths as the cable layout, but bytes 4-5 hold the orbital position and byte 6
// packs five small fields, which the renderer separates.
tDescSatelliteDeliverySystem DescDecodeSatelliteDeliverySystem(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescSatelliteDeliverySystem d = DescDecodedOf<tDescSatelliteDeliverySystem>(record);
    d.frequency = DescRead32(in, 0);
    d.orbitalPosition = DescRead16(in, 4);
    d.modulationByte = DescRead8(in, 6);
    d.symbolRateWord = DescRead32(in, 7);
    return d;
}

// The one layout here whose offsets depend on its own content, so the flags byte has to be read
// first. Optional fields that are absent stay 0 from DescDecodedOf; the flags tell an absent field
// from a real 0.
tDescS2SatelliteDeliverySystem DescDecodeS2SatelliteDeliverySystem(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescS2SatelliteDeliverySystem d = DescDecodedOf<tDescS2SatelliteDeliverySystem>(record);
    d.flags = DescRead8(in, 0);
    const bool scrambling = d.flags & 0x80;
    const bool multipleStreams = d.flags & 0x40;
    if (scrambling) {
        // The 18-bit index spans bytes 1 to 3. It is stored in two parts, and the renderer joins
        // them.
        d.indexHighByte = DescRead8(in, 1);
        d.scramblingSequenceIndex = DescRead16(in, 2);
    }
    // The stream identifier follows the three index bytes when they are present and otherwise
    // directly follows the flags: offset 4 for flags 0xC0, offset 1 for 0x40.
    if (multipleStreams)
        d.inputStreamIdentifier = DescRead8(in, scrambling ? 4 : 1);
    return d;
}

tDescTerrestrialDeliverySystem DescDecodeTerrestrialDeliverySystem(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescTerrestrialDeliverySystem d = DescDecodedOf<tDescTerrestrialDeliverySystem>(record);
    d.centreFrequency = DescRead32(in, 0);
    d.bandwidthByte = DescRead8(in, 4);
    d.constellationByte = DescRead8(in, 5);
    d.guardByte = DescRead8(in, 6);
    d.reservedFutureUse = DescRead32(in, 7);
    return d;
}

// The returned record owns the centreFrequencies array. A null array can mean no entries or a
// failed allocation, so readers must test the pointer and not rely on the length alone.
tDescFrequencyList DescDecodeFrequencyList(tDescRecord record)
{
    const tDescReader in = DescReaderOf(record);
    tDescFrequencyList d = DescDecodedOf<tDescFrequencyList>(record);
    d.codingByte = DescRead8(in, 0);
    // Integer division ignores a trailing piece shorter than four bytes. A 10-byte payload leaves
    // 9 after the coding byte, giving two entries and one unread byte.
    const uint32_t count = DescReaderLeft(in, 1) / 4;
    d.centreFrequencies = static_cast<uint32_t *>(DescAllocEntries(count, sizeof(uint32_t)));
    // The pointer is part of the loop condition, so a failed allocation skips the reads. Entry i
    // starts at 1 + 4 * i, past the coding byte.
    for (uint32_t i = 0; d.centreFrequencies && i < count; ++i)
        d.centreFrequencies[i] = DescRead32(in, 1 + 4 * i);
    return d;
}

void DescFreeFrequencyList(tDescFrequencyList *decoded)
{
    if (!decoded)
        return;
    SiFree(decoded->centreFrequencies);
    // Cleared so the record does not keep a pointer to freed memory; the struct itself belongs to
    // the caller.
    decoded->centreFrequencies = nullptr;
}

void DescRenderCableDeliverySystem(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                                   uint16_t level)
{
    // Binds references to the caller's pointers and count, so arrays moved by a reallocation are
    // seen by the caller at once.
    tDescLines out{lines, levels, count};
    const tDescCableDeliverySystem d = DescDecodeCableDeliverySystem(record);
    // The low nibble is the code and the upper 12 bits are printed as reserved. 0xFFF2 gives
    // reserved 4095 and code 2, "RS(204/188)".
    const uint8_t fecOuter = d.fecOuterWord & 0x0F;
    DescOwnedTextLine(out, level, u"frequency: %ls MHz", DescBcdFrequencyText(d.frequency, PointAfter(4)));
    DescLine(out, level, u"reserved_future_use: %d", d.fecOuterWord >> 4);
    DescLine(out, level, u"FEC_outer: %d (%ls)", fecOuter, DescFecOuterName(fecOuter));
    DescLine(out, level, u"modulation: %d (%ls)", d.modulation, DescCableModulationName(d.modulation));
    SymbolRateAndFecLines(out, level, d.symbolRateWord);
}

void DescRenderSatelliteDeliverySystem(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                       uint16_t &count, uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescSatelliteDeliverySystem d = DescDecodeSatelliteDeliverySystem(record);
    // As an example of the split below, 0x86 gives east flag 1, polarization 0, roll-off 0, system
    // 1 (DVB-S2) and type 2 (8PSK).
    const uint8_t m = d.modulationByte;
    const uint8_t eastFlag = m >> 7;
    const uint8_t polarization = m >> 5 & 3;
    const uint8_t rollOff = m >> 3 & 3;
    const uint8_t system = m >> 2 & 1;
    const uint8_t type = m & 3;
    DescOwnedTextLine(out, level, u"frequency: %ls GHz", DescBcdFrequencyText(d.frequency, PointAfter(3)));
    // This line has two text arguments, so DescOwnedTextLine, which takes a single text, does not
    // fit. The position is therefore kept until the line is formatted and freed by hand.
    char16_t *position = DescOrbitalPositionText(d.orbitalPosition);
    DescLine(out, level, u"orbital_position: %ls %ls", position, kWestEast[eastFlag]);
    SiFree(position);
    DescLine(out, level, u"west_east_flag: %d (%ls)", eastFlag, kWestEast[eastFlag]);
    DescLine(out, level, u"polarization: %d (%ls)", polarization, DescPolarizationName(polarization));
    // Bits 4-3 are a roll-off only when the system bit says DVB-S2; for DVB-S the same two bits
    // are printed as a plain number under "zero".
    if (system)
        DescLine(out, level, u"roll_off: %d (%ls)", rollOff, DescRollOffName(rollOff));
    else
        DescLine(out, level, u"zero: %d", rollOff);
    DescLine(out, level, u"modulation_system: %d (%ls)", system, kModulationSystem[system]);
    DescLine(out, level, u"modulation_type: %d (%ls)", type, kModulationType[type]);
    SymbolRateAndFecLines(out, level, d.symbolRateWord);
}

void DescRenderS2SatelliteDeliverySystem(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                         uint16_t &count, uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescS2SatelliteDeliverySystem d = DescDecodeS2SatelliteDeliverySystem(record);
    DescLine(out, level, u"scrambling_sequence_selector: %d", d.flags >> 7);
    DescLine(out, level, u"multiple_input_stream_flag: %d", d.flags >> 6 & 1);
    DescLine(out, level, u"backwards_compatibility_indicator: %d", d.flags >> 5 & 1);
    DescLine(out, level, u"reserved_future_use: %d", d.flags & 0x1F);
    // Tests the same flag bits as the decoder, so lines appear only for fields that the flags
    // declare.
    if (d.flags & 0x80) {
        DescLine(out, level, u"Reserved: %u", d.indexHighByte >> 2);
        // The two low bits of the high byte become bits 17-16 of the index. A high byte of 2 and a
        // low part of 1 give 0x20001, printed as 131073.
        DescLine(out, level, u"scrambling_sequence_index: %u",
                 static_cast<uint32_t>(d.indexHighByte & 3) << 16 | d.scramblingSequenceIndex);
    }
    if (d.flags & 0x40)
        DescLine(out, level, u"input_stream_identifier: %u", d.inputStreamIdentifier);
}

void DescRenderTerrestrialDeliverySystem(tDescRecord record, char16_t **&lines, uint16_t *&levels,
                                         uint16_t &count, uint16_t level)
{
    tDescLines out{lines, levels, count};
    const tDescTerrestrialDeliverySystem d = DescDecodeTerrestrialDeliverySystem(record);
    // The three packed bytes are split here. A constellationByte of 0x82 gives 64-QAM, hierarchy 0
    // and high-priority rate 3/4; a guardByte of 0x48 gives low-priority rate 3/4, guard 1/16 and
    // 2k mode.
    const uint8_t bandwidth = d.bandwidthByte >> 5;
    const uint8_t priority = d.bandwidthByte >> 4 & 1;
    const uint8_t constellation = d.constellationByte >> 6;
    const uint8_t hierarchy = d.constellationByte >> 3 & 7;
    const uint8_t rateHp = d.constellationByte & 7;
    const uint8_t rateLp = d.guardByte >> 5;
    const uint8_t guard = d.guardByte >> 3 & 3;
    const uint8_t mode = d.guardByte >> 1 & 3;
    DescLine(out, level, u"centre_frequency: %f MHz", DescTerrestrialMegahertz(d.centreFrequency));
    DescLine(out, level, u"bandwidth: %d (%ls)", bandwidth, DescBandwidthName(bandwidth));
    DescLine(out, level, u"priority: %d (%ls)", priority, kPriority[priority]);
    DescLine(out, level, u"Time_Slicing_indicator: %d", d.bandwidthByte >> 3 & 1);
    DescLine(out, level, u"MPE_FEC_indicator: %d", d.bandwidthByte >> 2 & 1);
    DescLine(out, level, u"reserved_future_use: %d", d.bandwidthByte & 3);
    DescLine(out, level, u"constellation: %d (%ls)", constellation, kConstellation[constellation]);
    DescLine(out, level, u"hierarchy_information: %d (%ls)", hierarchy,
             DescHierarchyInformationName(hierarchy));
    DescLine(out, level, u"code_rateHPstream: %d (%ls)", rateHp, DescCodeRateName(rateHp));
    DescLine(out, level, u"code_rateLPstream: %d (%ls)", rateLp, DescCodeRateName(rateLp));
    DescLine(out, level, u"guard_interval: %d (%ls)", guard, DescGuardIntervalName(guard));
    DescLine(out, level, u"transmission_mode: %d (%ls)", mode, kTransmissionMode[mode]);
    DescLine(out, level, u"other_frequency_flag: %d", d.guardByte & 1);
    DescLine(out, level, u"reserved_future_use2: %u", d.reservedFutureUse);
}

void DescRenderFrequencyList(tDescRecord record, char16_t **&lines, uint16_t *&levels, uint16_t &count,
                             uint16_t level)
{
    tDescLines out{lines, levels, count};
    tDescFrequencyList d = DescDecodeFrequencyList(record);
    const uint8_t coding = d.codingByte & 3;
    // Works out the count from the declared length with the same formula as the decoder. For a
    // record without payload the decoder makes no array, so the pointer test in the loop is what
    // keeps the two in step.
    const uint32_t entries = DescBytesAfter(d.descriptorLength, 1) / 4;
    const uint16_t entryLevel = static_cast<uint16_t>(level + 1);
    DescLine(out, level, u"reserved_future_use: %d", d.codingByte >> 2);
    DescLine(out, level, u"coding_type: %d (%ls)", coding, kCodingType[coding]);
    DescLine(out, level, u"centre_frequencies: %d", entries);
    for (uint32_t i = 0; d.centreFrequencies && i < entries; ++i) {
        const uint32_t frequency = d.centreFrequencies[i];
        // The coding type decides how the same 32 bits are read: BCD GHz for satellite, BCD MHz
        // for cable, binary 10 Hz units for terrestrial.
        switch (coding) {
        case 1:
            DescOwnedTextLine(out, entryLevel, u"centre_frequency: %ls GHz",
                              DescBcdFrequencyText(frequency, PointAfter(3)));
            break;
        case 2:
            DescOwnedTextLine(out, entryLevel, u"centre_frequency: %ls MHz",
                              DescBcdFrequencyText(frequency, PointAfter(4)));
            break;
        case 3:
            DescLine(out, entryLevel, u"centre_frequency: %f MHz", DescTerrestrialMegahertz(frequency));
            break;
        // With two bits masked, only coding type 0 arrives here. Its unit is not defined, so the
        // raw value is shown in hex.
        default:
            DescLine(out, entryLevel, u"centre_frequency: 0x%08x", frequency);
            break;
        }
    }
    // Must come after the loop, the last reader of the array.
    DescFreeFrequencyList(&d);
}
