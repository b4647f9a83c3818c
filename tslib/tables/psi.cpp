/*
 * Parses, renders, releases and copies the four PSI tables: PAT, CAT, TSDT and PMT. CAT and TSDT
 * share one set of helpers, because both are just a header, a descriptor loop and a CRC_32; PAT
 * and PMT have code of their own for their entry lists. Each parser checks length and table_id
 * before it reads a field, then allocates its arrays, and reports through `status` while returning
 * the record by value. Rendering is a separate step that fills the record's lines. The version
 * lines, stream class and stream name functions are also public, and the first is used by the
 * renderers of other tables.
 */
#include "tables/psi.h"

#include "sys/si_memory.h"

namespace {

// Shortest section_length of each table: the fixed fields after section_length and the CRC_32.
const uint32_t kPatMinimumLength = 9;
// 5 header bytes and the CRC_32 (4) make 9, a table whose descriptor loop is empty.
const uint32_t kCatMinimumLength = 9;
// 5 header bytes, pcrPidWord (2), programInfoWord (2) and the CRC_32 (4) make 13, a PMT without
// descriptors or streams.
const uint32_t kPmtMinimumLength = 13;

// One row of the lookup that SiStreamTypeName searches; the name is a string literal, so nothing
// has to be freed.
struct tStreamTypeName
{
    uint8_t streamType;
    const char16_t *name;
};

// Each code occurs once, so the order of the rows doesn't affect the result. A code added here
// also needs a place in SiStreamClassText, or its stream is named properly but still classed as
// User Private.
const tStreamTypeName kStreamTypeNames[] = {
    {0x00, u"ITU-T | ISO/IEC Reserved"},
    {0x01, u"ISO/IEC 11172 Video"},
    {0x02, u"ITU-T Rec. H.262 | ISO/IEC 13818-2 Video or ISO/IEC 11172-2 constrained parameter video stream"},
    {0x03, u"ISO/IEC 11172 Audio"},
    {0x04, u"ISO/IEC 13818-3 Audio"},
    {0x05, u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 private_sections"},
    {0x06, u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 PES packets containing private data"},
    {0x07, u"ISO/IEC 13522 MHEG"},
    {0x08, u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Annex A DSM-CC"},
    {0x09, u"ITU-T Rec. H.222.1"},
    {0x0A, u"ISO/IEC 13818-6 type A"},
    {0x0B, u"ISO/IEC 13818-6 type B"},
    {0x0C, u"ISO/IEC 13818-6 type C"},
    {0x0D, u"ISO/IEC 13818-6 type D"},
    {0x0E, u"ITU-T Rec. H.222.0 | ISO/IEC 13818-1 auxiliary"},
    {0x0F, u"ISO/IEC 13818-7 Audio with ADTS transport syntax"},
    {0x10, u"ISO/IEC 14496-2 Visual"},
    {0x11, u"ISO/IEC 14496-3 Audio with the LATM transport syntax as defined in ISO/IEC 14496-3 / AMD 1"},
    {0x12, u"ISO/IEC 14496-1 SL-packetized stream or FlexMux stream carried in PES packets"},
    {0x13, u"ISO/IEC 14496-1 SL-packetized stream or FlexMux stream carried in ISO/IEC14496_sections"},
    {0x14, u"ISO/IEC 13818-6 Synchronized Download Protocol"},
    {0x15, u"Packetized metadata"},
    {0x16, u"Sectioned metadata"},
    {0x17, u"ISO/IEC 13818-6 DSM CC Data Carousel metadata"},
    {0x18, u"ISO/IEC 13818-6 DSM CC Object Carousel metadata"},
    {0x19, u"ISO/IEC 13818-6 Synchronized Download Protocol metadata"},
    {0x1A, u"ISO/IEC 13818-11 IPMP"},
    {0x1B, u"ITU-T Rec. H.264 and ISO/IEC 14496-10 (lower bit-rate video) in a packetized stream"},
    {0x24, u"ITU-T Rec. H.265 and ISO/IEC 23008-2 (Ultra HD video) in a packetized stream"},
    {0x42, u"Chinese Video Standart in a packetized stream"},
    {0x80, u"ITU-T Rec. H.262 and ISO/IEC 13818-2 for DigiCipher II or PMC audio for Blu-ray in a packetized "
           u"stream"},
    {0x81, u"Dolby Digital up to six channel audio for ATSC and Blu-ray in a packetized stream"},
    {0x82, u"SCTE subtitle or DTS 6 channel audio for Blu-ray in a packetized stream"},
    {0x83, u"Dolby TrueHD lossless audio for Blu-ray in a packetized stream"},
    {0x84, u"Dolby Digital Plus up to 16 channel audio for Blu-ray in a packetized stream"},
    {0x85, u"DTS 8 channel audio for Blu-ray in a packetized stream"},
    {0x86, u"SCTE-35 digital program insertion cue message"},
    {0x87, u"Dolby Digital Plus up to 16 channel audio for ATSC in a packetized stream"},
    {0x90, u"Blu-ray Presentation Graphic Stream (subtitling) in a packetized stream"},
    {0x95, u"ATSC DSM CC Network Resources table"},
    {0xC0, u"DigiCipher II text in a packetized stream"},
    {0xC2, u"ATSC DSM CC synchronous data"},
    {0xD1, u"BBC Dirac (Ultra HD video) in a packetized stream"},
    {0xEA, u"Microsoft Windows Media Video 9 (lower bit-rate video) in a packetized stream"},
};

// Shared fallback of SiStreamClassText and SiStreamTypeName for codes that neither of them knows,
// 0x1C for example.
const char16_t kUserPrivate[] = u"User Private";

// The header fields kept by every PSI record, read from the view's first eight bytes.
tSiSectionHeader ReadHeader(const tSiSectionView &view)
{
    // Call only with a view that SiSectionViewOpen has opened; the parsers get here after that
    // check.
    tSiSectionHeader header;
    SiReadSectionHeader(view.bytes, view.size, &header);
    return header;
}

// Lets a parser set the status and return a zero record in one statement. The record type has to
// be named at the call, since it can't be deduced from `status`. Parsers use it before they
// allocate, so a refusal leaves nothing to release.
template <typename tRecord>
tRecord Refused(uint8_t *status)
{
    SiSetStatus(status, SI_PARSE_REFUSED);
    return tRecord{};
}

// Common parser of CAT and TSDT; the tableId argument is the only difference between them. A
// section of the other table is refused, even though its layout would fit.
tSiCat ParseDescriptorTable(const uint8_t *section, uint32_t length, uint8_t tableId, uint8_t *status)
{
    tSiSectionView view;
    if (!SiSectionViewOpen(section, length, kCatMinimumLength, &view) || view.bytes[0] != tableId)
        return Refused<tSiCat>(status);
    tSiCat record{};
    record.header = ReadHeader(view);
    const uint32_t crcOffset = SiViewHeldLength(view) - 1;
    // These tables carry no loop length, so the descriptors take everything from offset 8 up to
    // the CRC_32. At the minimum section_length of 9 the CRC_32 begins at 8 and the loop length is
    // 0; a smaller value would wrap the unsigned subtraction, so kCatMinimumLength must not be
    // lowered.
    const bool split =
        SiViewSplitLoop(view, 8, crcOffset - 8, crcOffset, &record.descriptors, &record.descriptorCount);
    record.crc32 = SiViewU32(view, crcOffset);
    // A failed split still returns the header and the CRC_32, with the status telling the caller
    // that descriptors are lacking.
    SiSetStatus(status, split ? SI_PARSE_OK : SI_PARSE_NO_MEMORY);
    return record;
}

void RenderDescriptorTable(tSiCat *record)
{
    if (!record)
        return;
    SiTableLinesRelease(record->lines);
    tTextLines &text = record->lines.text;
    const tSiSectionHeader &header = record->header;
    SiAppendSectionHeader(header, text.lines, text.levels, text.count);
    // In these tables the 16 bits after section_length are reserved and run on into the top two
    // bits of the version byte, so both are joined into one 18-bit number: 0xFFFF * 4 + 3 = 262143
    // when all bits are set. That is why SiAppendVersionLines, which prints those two bits as a
    // line of their own, isn't used here.
    const uint32_t reserved = static_cast<uint32_t>(header.tableIdExtension) * 4 + (header.versionByte >> 6);
    DescAppendLine(text, 0, u"reserved: %d", reserved);
    DescAppendLine(text, 0, u"version_number: %d", SiVersionNumber(header));
    DescAppendLine(text, 0, u"current_next_indicator: %d", header.versionByte & 1);
    DescAppendLine(text, 0, u"section_number: %d", header.sectionNumber);
    DescAppendLine(text, 0, u"last_section_number: %d", header.lastSectionNumber);
    DescRenderLoop(record->descriptors, record->descriptorCount, text.lines, text.levels, text.count, 0);
    DescAppendLine(text, 0, u"CRC_32: 0x%x", record->crc32);
}

// Leaves the header and crc32 as they are; only the descriptors and the lines are released.
void FreeDescriptorTable(tSiCat *record)
{
    if (!record)
        return;
    SiFreeDescArray(record->descriptors, record->descriptorCount);
    SiTableLinesRelease(record->lines);
}

// The source record goes unnamed because `to` must already carry its pointer and count. The
// parameter stays so that the function fits the call made for each section copied.
bool CopyDescriptorTable(tSiCat &to, const tSiCat &)
{
    return SiCopyDescLoop(to.descriptors, to.descriptorCount);
}

} // namespace

// Appends to the text without releasing anything, so a renderer calls it after the section header
// and the id line, in the order of the fields in the section. A versionByte of 0xC1 prints
// reserved 3 and current_next_indicator 1.
void SiAppendVersionLines(const tSiSectionHeader &header, tTextLines &text)
{
    DescAppendLine(text, 0, u"reserved: %d", header.versionByte >> 6);
    DescAppendLine(text, 0, u"version_number: %d", SiVersionNumber(header));
    DescAppendLine(text, 0, u"current_next_indicator: %d", header.versionByte & 1);
    DescAppendLine(text, 0, u"section_number: %d", header.sectionNumber);
    DescAppendLine(text, 0, u"last_section_number: %d", header.lastSectionNumber);
}

// Gives the short class shown in a stream's heading, always a string literal. It is decided by
// code alone and independently of the name table.
const char16_t *SiStreamClassText(uint8_t streamType)
{
    switch (streamType) {
    case 0x01:
    case 0x02:
    case 0x10:
    case 0x1B:
    case 0x24:
    case 0x42:
    case 0xD1:
    case 0xEA:
        return u"VIDEO";
    case 0x03:
    case 0x04:
    case 0x0F:
    case 0x11:
    case 0x81:
    case 0x83:
    case 0x84:
    case 0x85:
    case 0x87:
        return u"AUDIO";
    case 0x00:
    case 0x80:
    case 0x82:
    case 0x86:
    case 0x90:
    case 0x95:
    case 0xC0:
    case 0xC2:
        return u"DATA";
    default:
        // The two ranges leave out 0x0F to 0x11, which have cases of their own above. 0x1B is
        // taken above too, so 0x1C is the first code after the ranges to end as User Private.
        if ((streamType >= 0x05 && streamType <= 0x0E) || (streamType >= 0x12 && streamType <= 0x1A))
            return u"DATA";
        return kUserPrivate;
    }
}

// A linear search that falls back to kUserPrivate, so the result is never null and can go straight
// into a format string.
const char16_t *SiStreamTypeName(uint8_t streamType)
{
    for (const tStreamTypeName &entry : kStreamTypeNames)
        if (entry.streamType == streamType)
            return entry.name;
    return kUserPrivate;
}

tSiPat SiPatParse(const uint8_t *section, uint32_t length, uint8_t *status)
{
    tSiSectionView view;
    if (!SiSectionViewOpen(section, length, kPatMinimumLength, &view) || view.bytes[0] != 0x00)
        return Refused<tSiPat>(status);
    tSiPat record{};
    record.header = ReadHeader(view);
    const uint32_t sectionLength = SiViewHeldLength(view);
    record.crc32 = SiViewU32(view, sectionLength - 1);
    SiSetStatus(status, SI_PARSE_OK);
    // The first entry always once section_length is 13, then one more while its offset lies below
    // section_length - 4: every entry ends before the CRC_32's last byte.
    if (sectionLength < 13)
        return record;
    // Rounds (sectionLength - 12) / 4 up, which equals the whole 4-byte entries between offset 8
    // and the CRC_32. A sectionLength of 13 gives 4 / 4 = 1, 16 gives 7 / 4 = 1 and 17 gives 8 / 4
    // = 2; one to three leftover bytes are ignored.
    const uint32_t count = (sectionLength - 12 + 3) / 4;
    record.programs = static_cast<tSiPatProgram *>(SiCalloc(count, sizeof(tSiPatProgram)));
    // programCount is still 0 here, so the record reads as a PAT without programs, with its header
    // and CRC_32 kept.
    if (!record.programs) {
        SiSetStatus(status, SI_PARSE_NO_MEMORY);
        return record;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Entries start right after the 8 header bytes: i = 2 reads the program number at 16 and
        // the PID word at 18.
        const uint32_t entry = 8 + 4 * i;
        record.programs[i].programNumber = SiViewU16(view, entry);
        record.programs[i].pidWord = SiViewU16(view, entry + 2);
    }
    record.programCount = static_cast<uint16_t>(count);
    return record;
}

tSiCat SiCatParse(const uint8_t *section, uint32_t length, uint8_t *status)
{
    return ParseDescriptorTable(section, length, 0x01, status);
}

tSiTsdt SiTsdtParse(const uint8_t *section, uint32_t length, uint8_t *status)
{
    return ParseDescriptorTable(section, length, 0x03, status);
}

// Besides running out of memory, a PMT can report that its loops don't end exactly at the CRC_32.
// The record then still holds all that could be read, so SI_PARSE_LOOPS_MISMATCH comes with usable
// content, unlike SI_PARSE_REFUSED.
tSiPmt SiPmtParse(const uint8_t *section, uint32_t length, uint8_t *status)
{
    tSiSectionView view;
    if (!SiSectionViewOpen(section, length, kPmtMinimumLength, &view) || view.bytes[0] != 0x02)
        return Refused<tSiPmt>(status);
    tSiPmt record{};
    record.header = ReadHeader(view);
    record.pcrPidWord = SiViewU16(view, 8);
    record.programInfoWord = SiViewU16(view, 10);
    const uint32_t end = SiViewHeldLength(view) - 1;
    record.crc32 = SiViewU32(view, end);
    const uint32_t programInfoLength = SiLength12(record.programInfoWord);
    // `whole` gathers the outcome of this split and of each stream's split; one failure is enough
    // to turn the final status into SI_PARSE_NO_MEMORY.
    bool whole =
        SiViewSplitLoop(view, 12, programInfoLength, end, &record.descriptors, &record.descriptorCount);

    // An entry begins before the CRC_32 (its five bytes then lie inside the view); a descriptor loop
    // running past the CRC_32 is cut there.
    const uint32_t first = 12 + programInfoLength;
    // Each step is at least 5, so the walk ends even when the lengths are zero. A
    // programInfoLength that passes the CRC_32 puts `first` beyond `end`, and no stream is
    // counted.
    uint32_t count = 0;
    for (uint32_t p = first; p < end; p += 5 + SiLength12(SiViewU16(view, p + 3)))
        ++count;
    // Lives outside the block because its last value decides the status. Without streams it stays
    // at `first`, so a PMT whose program descriptors reach exactly to the CRC_32 is still
    // SI_PARSE_OK.
    uint32_t p = first;
    if (count != 0) {
        record.streams = static_cast<tSiPmtStream *>(SiCalloc(count, sizeof(tSiPmtStream)));
        if (!record.streams) {
            SiSetStatus(status, SI_PARSE_NO_MEMORY);
            return record;
        }
        for (uint32_t i = 0; i < count; ++i) {
            tSiPmtStream &stream = record.streams[i];
            stream.streamType = SiViewU8(view, p);
            stream.pidWord = SiViewU16(view, p + 1);
            stream.esInfoWord = SiViewU16(view, p + 3);
            const uint32_t esInfoLength = SiLength12(stream.esInfoWord);
            // The split comes before && so that later streams still get their descriptors after
            // one has failed.
            whole = SiViewSplitLoop(view, p + 5, esInfoLength, end, &stream.descriptors,
                                    &stream.descriptorCount) &&
                    whole;
            p += 5 + esInfoLength;
        }
        record.streamCount = static_cast<uint16_t>(count);
    }
    // Lack of memory takes precedence over a mismatch. With section_length 23, `end` is 22: two
    // streams without descriptors move p from 12 to 17 to 22, which is OK, while 3 descriptor
    // bytes declared by the second take it to 25, a mismatch.
    SiSetStatus(status, !whole ? SI_PARSE_NO_MEMORY : p == end ? SI_PARSE_OK : SI_PARSE_LOOPS_MISMATCH);
    return record;
}

void SiPatRender(tSiPat *record)
{
    if (!record)
        return;
    SiTableLinesRelease(record->lines);
    tTextLines &text = record->lines.text;
    const tSiSectionHeader &header = record->header;
    SiAppendSectionHeader(header, text.lines, text.levels, text.count);
    DescAppendLine(text, 0, u"transport_stream_id: %d (0x%.4x)", header.tableIdExtension,
                   header.tableIdExtension);
    SiAppendVersionLines(header, text);
    DescAppendLine(text, 0, u"Programs: %d", record->programCount);
    for (uint16_t i = 0; record->programs && i < record->programCount; ++i) {
        const tSiPatProgram &program = record->programs[i];
        const uint16_t pid = SiPid(program.pidWord);
        // Program number 0 marks the network PID rather than a program map, so the heading here
        // and the PID label below both depend on it.
        if (program.programNumber == 0)
            DescAppendLine(text, 1, u"NIT");
        else
            DescAppendLine(text, 1, u"Program: %d", program.programNumber);
        DescAppendLine(text, 2, u"program_number: %d (0x%.4x)", program.programNumber, program.programNumber);
        // The PID takes the low 13 bits, which leaves three reserved ones: a pidWord of 0xE100
        // prints 7 here and PID 256 below.
        DescAppendLine(text, 2, u"reserved: %d", program.pidWord >> 13);
        if (program.programNumber == 0)
            DescAppendLine(text, 2, u"network_PID: %d (0x%.4x)", pid, pid);
        else
            DescAppendLine(text, 2, u"program_map_PID: %d (0x%.4x)", pid, pid);
    }
    DescAppendLine(text, 0, u"CRC_32: 0x%x", record->crc32);
}

void SiCatRender(tSiCat *record)
{
    RenderDescriptorTable(record);
}

void SiTsdtRender(tSiTsdt *record)
{
    RenderDescriptorTable(record);
}

// Prints both kinds of packed word: PID words have 3 reserved bits (shift by 13), length words
// have 4 (shift by 12). So 0xE100 is reserved 7 with PID 256, and 0xF006 is reserved 15 with
// length 6.
void SiPmtRender(tSiPmt *record)
{
    if (!record)
        return;
    SiTableLinesRelease(record->lines);
    tTextLines &text = record->lines.text;
    const tSiSectionHeader &header = record->header;
    SiAppendSectionHeader(header, text.lines, text.levels, text.count);
    DescAppendLine(text, 0, u"program_number: %d (0x%.4x)", header.tableIdExtension, header.tableIdExtension);
    SiAppendVersionLines(header, text);
    const uint16_t pcrPid = SiPid(record->pcrPidWord);
    DescAppendLine(text, 0, u"reserved: %d", record->pcrPidWord >> 13);
    DescAppendLine(text, 0, u"PCR_PID: %d (0x%.4x)", pcrPid, pcrPid);
    DescAppendLine(text, 0, u"reserved: %d", record->programInfoWord >> 12);
    DescAppendLine(text, 0, u"program_info_length: %d", SiLength12(record->programInfoWord));
    DescRenderLoop(record->descriptors, record->descriptorCount, text.lines, text.levels, text.count, 0);
    DescAppendLine(text, 0, u"Streams: %d", record->streamCount);
    for (uint16_t i = 0; record->streams && i < record->streamCount; ++i) {
        const tSiPmtStream &stream = record->streams[i];
        const uint16_t pid = SiPid(stream.pidWord);
        // Headings count from 1, while the array index starts at 0.
        DescAppendLine(text, 1, u"Stream %d: %s", i + 1, SiStreamClassText(stream.streamType));
        DescAppendLine(text, 2, u"stream_type: %d (%s)", stream.streamType,
                       SiStreamTypeName(stream.streamType));
        DescAppendLine(text, 2, u"reserved: %d", stream.pidWord >> 13);
        DescAppendLine(text, 2, u"elementary_PID: %d (0x%.4x)", pid, pid);
        DescAppendLine(text, 2, u"reserved: %d", stream.esInfoWord >> 12);
        DescAppendLine(text, 2, u"ES_info_length: %d", SiLength12(stream.esInfoWord));
        DescRenderLoop(stream.descriptors, stream.descriptorCount, text.lines, text.levels, text.count, 2);
    }
    DescAppendLine(text, 0, u"CRC_32: 0x%x", record->crc32);
}

void SiPatFree(tSiPat *record)
{
    if (!record)
        return;
    // Programs are plain number pairs without pointers, so freeing the one block is enough.
    // Pointer and count are cleared together, and a later render then shows an empty table.
    SiFree(record->programs);
    record->programs = nullptr;
    record->programCount = 0;
    SiTableLinesRelease(record->lines);
}

void SiCatFree(tSiCat *record)
{
    FreeDescriptorTable(record);
}

void SiTsdtFree(tSiTsdt *record)
{
    FreeDescriptorTable(record);
}

void SiPmtFree(tSiPmt *record)
{
    if (!record)
        return;
    // Streams own descriptor arrays, hence SiFreeEntries with the count instead of a bare SiFree
    // of the block.
    SiFreeEntries(record->streams, record->streamCount);
    SiFreeDescArray(record->descriptors, record->descriptorCount);
    SiTableLinesRelease(record->lines);
}

uint32_t SiPatCopy(tSiSectionArray<tSiPat> *destination, const tSiSectionArray<tSiPat> *source)
{
    // The plain copy suffices because a program entry holds no pointer; were one added, copies
    // would share what it points to.
    return SiCopySectionArray(destination, source, [](tSiPat &to, const tSiPat &) {
        return SiCopyPlainEntries(to.programs, to.programCount);
    });
}

uint32_t SiCatCopy(tSiSectionArray<tSiCat> *destination, const tSiSectionArray<tSiCat> *source)
{
    return SiCopySectionArray(destination, source, CopyDescriptorTable);
}

uint32_t SiTsdtCopy(tSiSectionArray<tSiTsdt> *destination, const tSiSectionArray<tSiTsdt> *source)
{
    return SiCopySectionArray(destination, source, CopyDescriptorTable);
}

uint32_t SiPmtCopy(tSiSectionArray<tSiPmt> *destination, const tSiSectionArray<tSiPmt> *source)
{
    return SiCopySectionArray(destination, source, [](tSiPmt &to, const tSiPmt &) {
        // Stored first so that the streams are copied even when this fails. Otherwise `to` would
        // keep the source's stream array, and releasing the copy would free memory the source
        // still uses.
        const bool descriptors = SiCopyDescLoop(to.descriptors, to.descriptorCount);
        return SiCopyEntries(to.streams, to.streamCount) && descriptors;
    });
}
