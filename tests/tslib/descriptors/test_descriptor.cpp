/*
 * Follows a descriptor loop from raw bytes to text and back to freed memory. DescSplitLoop cuts
 * the loop into records that own their payloads, DescRenderLoop and DescRenderByTag append lines
 * with levels to a growing list, and DescFreeRecords and SiReleaseLines give the memory back.
 * Small owner structs tie these releases to scope, so a failed ASSERT that leaves a test early
 * still frees what they hold. Further tests pin the limits of the 16-bit counts and levels, the
 * tag names, and which tags fall back to a hex dump.
 */
#include "descriptors/descriptor.h"

#include "descriptors/descriptor_cases.h"
#include "sys/si_memory.h"
#include "tables/sitable.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// The loop bytes in a block of exactly their size, so a read past the loop shows under ASan.
struct tLoop
{
    // The size is held in 16 bits, so a loop can have at most 65535 bytes here. The struct owns
    // its block and frees it once; keep it as a local and do not copy it.
    explicit tLoop(const std::vector<uint8_t> &bytes) : size(static_cast<uint16_t>(bytes.size()))
    {
        data = static_cast<uint8_t *>(SiAlloc(size));
        SiMemCopy(data, bytes.data(), size);
    }
    ~tLoop() { SiFree(data); }
    uint8_t *data;
    uint16_t size;
};

// Owns the result of one DescSplitLoop call. The payloads must go first, because DescFreeRecords
// finds them through the array and leaves the array itself to SiFree. The count has to be the one
// the split wrote.
struct tSplit
{
    tDescRecord *records = nullptr;
    uint16_t count = 0;
    ~tSplit()
    {
        DescFreeRecords(records, count);
        SiFree(records);
    }
};

// Copies as many bytes as the record declares, not as many as the loop held, so zero padding after
// a cut payload is compared too.
std::vector<uint8_t> Payload(const tDescRecord &record)
{
    return std::vector<uint8_t>(record.data, record.data + record.length);
}

using tRendered = std::vector<std::pair<std::string, int>>;

// Keeps the levels as stored, unlike DescriptorCases::Render, which counts them from the starting
// level. Tests that check absolute or wrapped levels need this form.
tRendered Lines(const tTextLines &text)
{
    tRendered out;
    for (uint16_t i = 0; i < text.count; ++i)
        out.emplace_back(QString::fromUtf16(text.lines[i]).toStdString(), text.levels[i]);
    return out;
}

struct tOwnedLines
{
    tTextLines text = {0, nullptr, nullptr};
    ~tOwnedLines() { SiReleaseLines(text.lines, text.levels, text.count); }
};

} // namespace

TEST(DescSplitLoop, LoopsShorterThanAHeaderHoldNoDescriptor)
{
    for (const std::vector<uint8_t> &bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{0x48}}) {
        tLoop loop(bytes);
        tSplit split;
        // A count other than zero beforehand proves that the split writes 0 itself. The array must
        // be non-null even when it holds no record.
        split.count = 7;
        split.records = DescSplitLoop(loop.data, loop.size, &split.count);
        EXPECT_NE(split.records, nullptr);
        EXPECT_EQ(split.count, 0);
    }
}

// The first descriptor is a bare header, so the second starts at offset 2. A payload of length 0
// still gets a non-null data pointer.
TEST(DescSplitLoop, SplitsDescriptorsInLoopOrderWithEmptyPayloads)
{
    tLoop loop({0x0A, 0x00, 0x48, 0x03, 0x01, 0x02, 0x03});
    tSplit split;
    split.records = DescSplitLoop(loop.data, loop.size, &split.count);
    ASSERT_EQ(split.count, 2);
    EXPECT_EQ(split.records[0].tag, 0x0A);
    EXPECT_EQ(split.records[0].length, 0);
    EXPECT_NE(split.records[0].data, nullptr);
    EXPECT_EQ(split.records[1].tag, 0x48);
    EXPECT_EQ(Payload(split.records[1]), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(DescSplitLoop, NeverReadsPastTheLoop)
{
    // Each case pairs loop bytes with the payloads expected. In the last one the first record
    // takes three bytes, which leaves a single byte where a header needs two.
    struct
    {
        std::vector<uint8_t> bytes;
        std::vector<std::vector<uint8_t>> payloads;
    } const cases[] = {
        // The payload runs past the end: what is there is copied, the rest of the length is zero.
        {{0x48, 0x05, 'a', 'b'}, {{'a', 'b', 0, 0, 0}}},
        {{0x0A, 0x00, 0x48, 0x02}, {{}, {0, 0}}},
        // A header cut by the end of the loop is no descriptor.
        {{0x0A, 0x01, 0x07, 0x48}, {{0x07}}},
    };
    for (const auto &c : cases) {
        tLoop loop(c.bytes);
        tSplit split;
        split.records = DescSplitLoop(loop.data, loop.size, &split.count);
        // Must stop the test on a mismatch, since the count bounds the index into the expected
        // payloads below.
        ASSERT_EQ(split.count, c.payloads.size());
        for (uint16_t i = 0; i < split.count; ++i) {
            EXPECT_EQ(split.records[i].length, c.payloads[i].size());
            EXPECT_EQ(Payload(split.records[i]), c.payloads[i]);
        }
    }
}

TEST(DescSplitLoop, ALengthNearTheEndOfALargeLoopDoesNotWrapBackIntoIt)
{
    // 32766 empty descriptors, the last of them declaring 255 bytes of which 3 are there; counted
    // in 16 bits its end would wrap to offset 251 and the walk would go round again.
    std::vector<uint8_t> bytes(65535, 0);
    // All earlier descriptors are two zero bytes, so headers lie at even offsets and lengths at
    // odd ones. Offset 65531 is the length of the header at 65530; its payload starts at 65532 and
    // has three bytes before the loop ends.
    bytes[65531] = 0xFF;
    bytes[65532] = 0x11;
    tLoop loop(bytes);
    tSplit split;
    split.records = DescSplitLoop(loop.data, loop.size, &split.count);
    // Headers at 0, 2, and so on up to 65530 make 65532 / 2 = 32766 records.
    ASSERT_EQ(split.count, 32766);
    const tDescRecord &last = split.records[32765];
    EXPECT_EQ(last.length, 255);
    EXPECT_EQ(last.data[0], 0x11);
    EXPECT_EQ(last.data[254], 0);
}

// After the call each data pointer is null while the tag is kept, and the array needs its own
// SiFree. A null array is accepted even with a count above zero.
TEST(DescFreeRecords, FreesThePayloadsAndLeavesTheArray)
{
    tLoop loop({0x40, 0x01, 'x', 0x41, 0x00});
    uint16_t count = 0;
    tDescRecord *records = DescSplitLoop(loop.data, loop.size, &count);
    ASSERT_EQ(count, 2);
    DescFreeRecords(records, count);
    EXPECT_EQ(records[0].data, nullptr);
    EXPECT_EQ(records[0].tag, 0x40);
    SiFree(records);
    DescFreeRecords(nullptr, 3);
}

TEST(DescTagNames, NameEveryTagUpTo0x87)
{
    // A tag without a name has an empty string, not a null pointer, so callers may convert any
    // entry below DESC_TAG_NAME_COUNT. The spot checks below sit mostly at the edges of ranges,
    // where a missing or doubled entry would shift the names.
    for (int tag = 0; tag < DESC_TAG_NAME_COUNT; ++tag)
        ASSERT_NE(DescTagNames[tag], nullptr) << tag;
    const std::pair<int, const char *> names[] = {
        {0x00, "Reserved"},
        {0x12, "IBP descriptor"},
        {0x13, "Define in ISO/IEC 13818-6"},
        {0x1A, "Define in ISO/IEC 13818-6"},
        {0x1B, "MPEG-4 video descriptor"},
        {0x23, "MultiplexBuffer descriptor"},
        {0x24, "ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved"},
        {0x3F, "ITU-T Rec. H.222.0 | ISO/IEC 13818-1 Reserved"},
        {0x40, "network_name_descriptor"},
        {0x5F, "private_data_specifier_descriptor"},
        {0x6F, "application_signalling_descriptor"},
        {0x7A, "enhanced_AC-3_descriptor"},
        {0x7B, "DTS descriptor"},
        {0x7F, "extension descriptor"},
        {0x80, ""},
        {0x83, "logical_channel_v1_descriptor"},
        {0x86, ""},
        {0x87, "logical_channel_v2_descriptor"},
    };
    for (const auto &name : names)
        EXPECT_EQ(QString::fromUtf16(DescTagNames[name.first]).toStdString(), name.second) << name.first;
}

// The count decides, not the pointer: with no records not even the heading with the number of
// descriptors is added, and the arrays stay unallocated.
TEST(DescRenderLoop, AppendsNothingForNoRecords)
{
    tOwnedLines out;
    DescRenderLoop(nullptr, 0, out.text.lines, out.text.levels, out.text.count, 1);
    tDescRecord record = {0x48, 0, nullptr};
    DescRenderLoop(&record, 0, out.text.lines, out.text.levels, out.text.count, 1);
    EXPECT_EQ(out.text.count, 0);
    EXPECT_EQ(out.text.lines, nullptr);
    EXPECT_EQ(out.text.levels, nullptr);
}

TEST(DescRenderLoop, NamesEachDescriptorThenDumpsAPayloadWithoutARenderer)
{
    // Three descriptors: 0x8A with nine bytes, 0x80 with none and 0x42 with one. Nine bytes force
    // a second dump row, as a row holds eight; the empty payload gives the "data: " line and no
    // row.
    tLoop loop({0x8A, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 0xAB, 0x80, 0x00, 0x42, 0x01, 'N'});
    tSplit split;
    split.records = DescSplitLoop(loop.data, loop.size, &split.count);
    ASSERT_EQ(split.count, 3);
    tOwnedLines out;
    // A line present beforehand must survive, because rendering appends to the list. From level 1
    // the heading stands at 1, names at 2, fields at 3 and dump rows at 4.
    DescAppendLine(out.text, 0, u"before");
    DescRenderLoop(split.records, split.count, out.text.lines, out.text.levels, out.text.count, 1);
    const tRendered expected = {
        {"before", 0},
        {"Descriptors: 3", 1},
        {"User Private: 138 (0x8a)", 2},
        {"descriptor_tag: 138 (0x8a) ", 3},
        {"descriptor_length: 9", 3},
        {"data: ", 3},
        {"0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 ", 4},
        {"0xab ", 4},
        {"", 2},
        {"descriptor_tag: 128 (0x80) ", 3},
        {"descriptor_length: 0", 3},
        {"data: ", 3},
        {"stuffing_descriptor", 2},
        {"descriptor_tag: 66 (0x42) ", 3},
        {"descriptor_length: 1", 3},
        {"data: ", 3},
        {"0x4e ", 4},
    };
    EXPECT_EQ(Lines(out.text), expected);
}

// The dump row goes one level below its heading, and 0xFFFF + 1 wraps to 0. The payload is a local
// array, so rendering must not free it.
TEST(DescRenderByTag, LevelsWrapInSixteenBits)
{
    uint8_t payload[] = {0x5A};
    tOwnedLines out;
    DescRenderByTag(tDescRecord{0x13, 1, payload}, out.text.lines, out.text.levels, out.text.count, 0xFFFF);
    const tRendered expected = {{"data: ", 0xFFFF}, {"0x5a ", 0}};
    EXPECT_EQ(Lines(out.text), expected);
}

// 2000 characters are cut to 1024 and the call still succeeds. The second line must not disturb
// the first.
TEST(DescAppendLine, CutsLongTextAndStoresEachLineInItsOwnBlock)
{
    const std::u16string longText(2000, u'w');
    tOwnedLines out;
    ASSERT_TRUE(DescAppendLine(out.text, 3, u"%ls", longText.c_str()));
    ASSERT_TRUE(DescAppendLine(out.text, 4, u"x: %d", 5));
    ASSERT_EQ(out.text.count, 2);
    EXPECT_EQ(WTextLength(out.text.lines[0]), 1024u);
    EXPECT_EQ(out.text.levels[0], 3);
    EXPECT_EQ(QString::fromUtf16(out.text.lines[1]).toStdString(), "x: 5");
}

TEST(DescAppendLine, RefusesALineBeyondTheLargestCount)
{
    // A plain struct rather than tOwnedLines, whose destructor would pass on a count of 65535 with
    // no arrays behind it. The refusal must come before any allocation, so lines stays null.
    tTextLines text = {0xFFFF, nullptr, nullptr};
    EXPECT_FALSE(DescAppendLine(text, 0, u"one too many"));
    EXPECT_EQ(text.count, 0xFFFF);
    EXPECT_EQ(text.lines, nullptr);
}

// The first byte of a decoded record serves as its tag. Neither 0x02 nor 0xFF has heap parts, so
// nothing in the local array may be taken for a pointer.
TEST(DescFreeByTag, IgnoresANullRecordAndTagsWithoutHeapParts)
{
    DescFreeByTag(nullptr);
    uint8_t decoded[16] = {0x02};
    DescFreeByTag(decoded);
    decoded[0] = 0xFF;
    DescFreeByTag(decoded);
}

TEST(DescRendererOf, OnlyTheTagsWithoutACodecRenderAsAHexDump)
{
    // The expected set, written out by hand. Giving a tag a codec means removing it here; 0x83 and
    // 0x87 are the gaps in the upper range that have one.
    auto hexDump = [](int tag) {
        return tag <= 0x01 || (tag >= 0x13 && tag <= 0x1A) || tag == 0x22 || (tag >= 0x24 && tag <= 0x3F) ||
               tag == 0x42 || tag == 0x67 || tag == 0x68 || tag == 0x6F || tag == 0x71 ||
               (tag >= 0x73 && tag <= 0x78) || (tag >= 0x7B && tag <= 0x7D) || (tag >= 0x80 && tag <= 0x82) ||
               (tag >= 0x84 && tag <= 0x86) || tag >= 0x88;
    };
    for (int tag = 0; tag < 256; ++tag)
        EXPECT_EQ(DescRendererOf(static_cast<uint8_t>(tag)) == nullptr, hexDump(tag)) << tag;

    // And from outside: through the dispatcher, each tag's lines are the hex dump exactly when the
    // tag is listed, for an ordinary payload and for one of all 0xFF.
    const std::vector<uint8_t> payloads[] = {{0x04, 0x01, 0x23, 0x45, 0x00, 0x10, 0x20, 0x30, 0x40},
                                             std::vector<uint8_t>(9, 0xFF)};
    for (const std::vector<uint8_t> &payload : payloads) {
        // Both payloads have nine bytes, hence two rows: i / 8 puts bytes 0 to 7 in the first and
        // byte 8 in the second.
        DescriptorCases::tLines dump = {{0, "data: "}, {1, ""}, {1, ""}};
        for (size_t i = 0; i < payload.size(); ++i) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%.2x ", payload[i]);
            dump[1 + i / 8].second += byte;
        }
        // Compares two booleans, so it fails both when a listed tag is not dumped and when an
        // unlisted tag gives exactly the dump.
        for (int tag = 0; tag < 256; ++tag)
            EXPECT_EQ(DescriptorCases::Render(static_cast<uint8_t>(tag), payload) == dump, hexDump(tag))
                << tag << " with " << int(payload[0]);
    }
}
