// Random payloads through every tag's renderer and, inside sections, through the table parsers:
// each payload in a heap block of exactly its size, so a read past it stops the run under the
// address sanitizer. Every rendering must end, leave its payload alone and repeat itself.
#include "descriptor_cases.h"

#include "section_builder.h"
#include "tables/eit_tdt_tot.h"
#include "tables/nit_bat_sdt.h"
#include "tables/psi.h"

#include <random>

using namespace DescriptorCases;

namespace {

tBytes RandomBytes(std::mt19937 &random, size_t length)
{
    tBytes bytes(length);
    for (uint8_t &byte : bytes)
        byte = static_cast<uint8_t>(random());
    return bytes;
}

// A loop of random descriptors, each with a random tag; some declare more than is left.
tBytes RandomLoop(std::mt19937 &random, size_t descriptors)
{
    tBytes loop;
    for (size_t i = 0; i < descriptors; ++i) {
        const uint8_t length = static_cast<uint8_t>(random() % 64);
        tBytes payload = random() % 4 ? RandomBytes(random, length) : tBytes(length, 0xFF);
        loop.push_back(static_cast<uint8_t>(random()));
        loop.push_back(random() % 16 ? length : 0xFF);
        loop.insert(loop.end(), payload.begin(), payload.end());
    }
    return loop;
}

typedef std::vector<std::pair<uint16_t, std::u16string>> tRawLines;

tRawLines RenderRaw(uint8_t tag, const tExactPayload &payload)
{
    tTextLines text = {0, nullptr, nullptr};
    DescRenderByTag(tDescRecord{tag, static_cast<uint8_t>(payload.size), payload.data}, text.lines,
                    text.levels, text.count, 1);
    tRawLines lines;
    for (uint16_t i = 0; i < text.count; ++i)
        lines.emplace_back(text.levels[i], text.lines[i]);
    SiReleaseLines(text.lines, text.levels, text.count);
    return lines;
}

// Renders twice from a block of exactly the payload's size; false when the two differ or the
// payload changed.
bool RendersAlike(uint8_t tag, const tBytes &bytes)
{
    tExactPayload payload(bytes);
    const bool same = RenderRaw(tag, payload) == RenderRaw(tag, payload);
    return same && (bytes.empty() || std::memcmp(payload.data, bytes.data(), bytes.size()) == 0);
}

template <typename tRecord, typename tParse, typename tRender>
void ParseAndRender(const SectionBuilder::tBytes &bytes, tParse parse, tRender render)
{
    SectionBuilder::tHeapSection section(bytes);
    uint8_t status = 0;
    tRecord record = parse(section.data, section.size, &status);
    render(&record);
    const std::vector<SectionBuilder::tLevelLine> first = SectionBuilder::LevelLines(record);
    render(&record);
    EXPECT_EQ(SectionBuilder::LevelLines(record), first);
    SiTableFree(&record);
}

} // namespace

TEST(RandomPayloads, EveryTagRendersEveryLengthWithoutReadingPastItsPayload)
{
    std::mt19937 random(20261215);
    for (int tag = 0; tag < 256; ++tag) {
        SCOPED_TRACE("tag " + std::to_string(tag));
        // All 0xFF, so every inner length and count is at its largest: every short length and every
        // third long one for the tags with a renderer, a few lengths for the hex dump.
        const bool rendered = DescRendererOf(static_cast<uint8_t>(tag)) != nullptr;
        for (size_t length = 0; length < 256; length += rendered ? (length < 64 ? 1 : 3) : 51)
            ASSERT_TRUE(RendersAlike(static_cast<uint8_t>(tag), tBytes(length, 0xFF))) << "length " << length;
        for (int i = 0; i < 48; ++i) {
            const tBytes bytes = RandomBytes(random, i < 16 ? random() % 16 : random() % 256);
            ASSERT_TRUE(RendersAlike(static_cast<uint8_t>(tag), bytes)) << "length " << bytes.size();
        }
    }
}

TEST(RandomPayloads, TablesParseAndRenderRandomDescriptorLoops)
{
    using namespace SectionBuilder;
    std::mt19937 random(31);
    for (int round = 0; round < 300; ++round) {
        const tBytes program = RandomLoop(random, random() % 4);
        const tBytes streamLoop = RandomLoop(random, random() % 6);
        ParseAndRender<tSiPmt>(
            PmtSection(1, 0x100, program, {{0x02, 0x101, streamLoop}, {0x06, 0x102, program}}), SiPmtParse,
            SiPmtRender);
        ParseAndRender<tSiNit>(NetworkSection(0x40, 1, program, {{1, 2, streamLoop}}), SiNitParse,
                               SiNitRender);
        ParseAndRender<tSiSdt>(SdtSection(0x42, 1, 2, {{1, 4, streamLoop}, {2, 1, program}}), SiSdtParse,
                               SiSdtRender);
        ParseAndRender<tSiEit>(
            LongSection(Long(0x4E, 1), EitBody(Event(1, 0xC079, 0x124500, 0x013000, 4, 0,
                                                     static_cast<uint16_t>(streamLoop.size()), streamLoop))),
            SiEitParse, SiEitRender);
        ParseAndRender<tSiTot>(TotSection(0xC079, 0x124500, static_cast<uint16_t>(program.size()), program),
                               SiTotParse, SiTotRender);
        if (::testing::Test::HasFailure())
            return;
    }
}
