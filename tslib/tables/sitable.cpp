/*
 * Handles parsed table records through untyped pointers, using the table_id in their first byte to
 * pick the concrete type. Two parallel lookups turn that id into a release function or an accessor
 * to the record's lines; SiTableFree and SiTableLine filter the id through SiTableIdKnown before
 * they use them. The remaining functions render the common header fields into heap strings and
 * free line arrays. A new table_id has to be added to the known-id test and to both lookups, or
 * freeing and walking its records do nothing.
 */
#include "tables/sitable.h"

#include "sys/si_memory.h"
#include "tables/eit_tdt_tot.h"
#include "tables/nit_bat_sdt.h"
#include "tables/psi.h"
#include "tables/rst_st_dit_sit.h"

namespace {

// The typed free is a template argument, so each instance is an ordinary function of type
// tSiTableRelease and no function pointer is cast to another signature.
template <typename tRecord, void (*release)(tRecord *)>
void ReleaseAs(void *record)
{
    release(static_cast<tRecord *>(record));
}

// Points into the record rather than at a copy, so a cursor moved through it persists between
// calls.
template <typename tRecord>
tSiTableLines *LinesOf(void *record)
{
    return &static_cast<tRecord *>(record)->lines;
}

const uint8_t kTdtTableId = 0x70;
const uint8_t kRstTableId = 0x71;
const uint8_t kStTableId = 0x72;
const uint8_t kTotTableId = 0x73;

} // namespace

bool SiReadSectionHeader(const uint8_t *section, uint32_t length, tSiSectionHeader *header)
{
    if (!header)
        return false;
    *header = tSiSectionHeader{};
    if (!section || length < 8)
        return false;
    header->tableId = section[0];
    // Built byte by byte because the section is big-endian whatever the host: 0xF0 0x25 gives
    // 0xF025, whose low 12 bits are a section_length of 37.
    header->syntaxWord = static_cast<uint16_t>(section[1] << 8 | section[2]);
    header->tableIdExtension = static_cast<uint16_t>(section[3] << 8 | section[4]);
    header->versionByte = section[5];
    header->sectionNumber = section[6];
    header->lastSectionNumber = section[7];
    return true;
}

bool SiTableIdKnown(uint8_t tableId)
{
    return tableId <= 0x03 || (tableId >= 0x40 && tableId <= 0x42) || tableId == 0x46 || tableId == 0x4A ||
           (tableId >= 0x4E && tableId <= 0x73) || tableId == 0x7E || tableId == 0x7F;
}

// Dispatch by table_id: PAT 0x00, CAT 0x01, PMT 0x02, TSDT 0x03, NIT 0x40-0x41, SDT 0x42 and
// 0x46, BAT 0x4A, EIT 0x4E-0x6F, TDT 0x70, RST 0x71, ST 0x72, TOT 0x73, DIT 0x7E, SIT 0x7F.
tSiTableRelease SiTableReleaseOf(uint8_t tableId)
{
    if (SiEitTableId(tableId))
        return ReleaseAs<tSiEit, SiEitFree>;
    switch (tableId) {
    case 0x00:
        return ReleaseAs<tSiPat, SiPatFree>;
    case 0x01:
        return ReleaseAs<tSiCat, SiCatFree>;
    case 0x02:
        return ReleaseAs<tSiPmt, SiPmtFree>;
    case 0x03:
        return ReleaseAs<tSiTsdt, SiTsdtFree>;
    case 0x40:
    case 0x41:
        return ReleaseAs<tSiNit, SiNitFree>;
    case 0x42:
    case 0x46:
        return ReleaseAs<tSiSdt, SiSdtFree>;
    case 0x4A:
        return ReleaseAs<tSiBat, SiBatFree>;
    case 0x70:
        return ReleaseAs<tSiTdt, SiTdtFree>;
    case 0x71:
        return ReleaseAs<tSiRst, SiRstFree>;
    case 0x72:
        return ReleaseAs<tSiSt, SiStFree>;
    case 0x73:
        return ReleaseAs<tSiTot, SiTotFree>;
    case 0x7E:
        return ReleaseAs<tSiDit, SiDitFree>;
    case 0x7F:
        return ReleaseAs<tSiSit, SiSitFree>;
    default:
        return nullptr;
    }
}

tSiTableLinesOf SiTableLinesAccessOf(uint8_t tableId)
{
    if (SiEitTableId(tableId))
        return LinesOf<tSiEit>;
    switch (tableId) {
    case 0x00:
        return LinesOf<tSiPat>;
    // TSDT is read through the CAT type, and BAT below through the NIT type, so lines must sit at
    // the same offset in both records of each pair.
    case 0x01:
    case 0x03:
        return LinesOf<tSiCat>;
    case 0x02:
        return LinesOf<tSiPmt>;
    case 0x40:
    case 0x41:
    case 0x4A:
        return LinesOf<tSiNit>;
    case 0x42:
    case 0x46:
        return LinesOf<tSiSdt>;
    case 0x70:
        return LinesOf<tSiTdt>;
    case 0x71:
        return LinesOf<tSiRst>;
    case 0x72:
        return LinesOf<tSiSt>;
    case 0x73:
        return LinesOf<tSiTot>;
    case 0x7E:
        return LinesOf<tSiDit>;
    case 0x7F:
        return LinesOf<tSiSit>;
    default:
        return nullptr;
    }
}

void SiTableFree(void *record)
{
    if (!record)
        return;
    const uint8_t tableId = *static_cast<const uint8_t *>(record);
    if (!SiTableIdKnown(tableId))
        return;
    // TDT and TOT records keep the length inside their 64-bit head, so the id has to be checked
    // before the cast is chosen; the other struct would read the wrong bytes.
    const uint16_t sectionLength = tableId == kTdtTableId || tableId == kTotTableId
                                       ? SiTimeHeadSectionLength(*static_cast<const tSiTimeHead *>(record))
                                       : SiSectionLength(*static_cast<const tSiSectionHeader *>(record));
    // An empty slot of a section array reads section_length 0. RST and ST are held alone, and a
    // stored one of section_length 0 (one 188-byte packet) is no empty slot: it has rendered lines.
    if (sectionLength == 0 && tableId != kRstTableId && tableId != kStTableId)
        return;
    if (const tSiTableRelease release = SiTableReleaseOf(tableId))
        release(record);
}

const char16_t *SiTableLinesNext(tSiTableLines &lines, uint16_t *level)
{
    // The cursor moves before the bounds test, so after 65535 it wraps to 0 and the walk starts
    // over. Past the last line, level is left untouched.
    const uint16_t cursor = lines.cursor++;
    if (cursor < lines.text.count && lines.text.lines) {
        if (level && lines.text.levels)
            *level = lines.text.levels[cursor];
        return lines.text.lines[cursor];
    }
    return u"";
}

const char16_t *SiTableLine(void *record, uint16_t *level)
{
    if (!record)
        return nullptr;
    const uint8_t tableId = *static_cast<const uint8_t *>(record);
    const tSiTableLinesOf access = SiTableIdKnown(tableId) ? SiTableLinesAccessOf(tableId) : nullptr;
    if (!access)
        return nullptr;
    return SiTableLinesNext(*access(record), level);
}

char16_t *SiRenderSectionHeader(uint32_t word, uint16_t field, uint16_t *level)
{
    const uint32_t tableId = word & 0xFF;
    // For word 0xF02542 the table_id is 0x42 and the syntax word 0xF025, so fields 1 to 4 print 1,
    // 1, 3 and 37.
    const uint32_t syntaxWord = (word >> 8) & 0xFFFF;
    char16_t *line = nullptr;
    switch (field) {
    case 0:
        line = WHeapPrintf(u"table_id: %d (0x%.2x)", tableId, tableId);
        break;
    case 1:
        line = WHeapPrintf(u"section_syntax_indicator: %d", (syntaxWord >> 15) & 1);
        break;
    case 2:
        // The same bit is printed either way; only its label depends on the table_id.
        line = WHeapPrintf(tableId < 0x40 ? u"zero: %d" : u"reserved_future_use: %d", (syntaxWord >> 14) & 1);
        break;
    case 3:
        line = WHeapPrintf(u"reserved: %d", (syntaxWord >> 12) & 3);
        break;
    case 4:
        line = WHeapPrintf(u"section_length: %d", syntaxWord & 0x0FFF);
        break;
    default:
        line = WHeapPrintf(u"unkown");
        break;
    }
    if (level)
        *level = 0;
    return line;
}

char16_t *SiRenderTableIdLine(const void *record, uint16_t *level)
{
    // Only field 0 is requested, so the syntax bits of the word can stay 0; a null record prints
    // table_id 0.
    const uint8_t tableId = record ? *static_cast<const uint8_t *>(record) : 0;
    return SiRenderSectionHeader(tableId, 0, level);
}

void SiAppendSectionHeader(const tSiSectionHeader &header, char16_t **&lines, uint16_t *&levels,
                           uint16_t &count)
{
    const uint32_t word = header.tableId | static_cast<uint32_t>(header.syntaxWord) << 8;
    for (uint16_t field = 0; field < SI_HEADER_FIELD_COUNT; ++field) {
        uint16_t level = 0;
        char16_t *line = SiRenderSectionHeader(word, field, &level);
        // The text is formatted again into the arrays, so this temporary is freed right after. A
        // field that could not be rendered is left out and the later ones still follow.
        if (line)
            DescAppendLine(lines, levels, count, level, u"%ls", line);
        SiFree(line);
    }
}

void SiFreeLines(char16_t **lines, uint16_t *levels, uint16_t count)
{
    if (lines) {
        for (uint16_t i = 0; i < count; ++i)
            SiFree(lines[i]);
        SiFree(lines);
    }
    if (levels)
        SiFree(levels);
}

void SiReleaseLines(char16_t **lines, uint16_t *levels, uint16_t count)
{
    if (!lines && !levels)
        return;
    SiFreeLines(lines, levels, count);
}

void SiTableLinesRelease(tSiTableLines &lines)
{
    SiReleaseLines(lines.text.lines, lines.text.levels, lines.text.count);
    // Clearing the fields makes a second release do nothing and lets SiTableLinesNext answer empty
    // text instead of reading freed memory.
    lines.text.lines = nullptr;
    lines.text.levels = nullptr;
    lines.text.count = 0;
}
