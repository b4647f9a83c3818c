/*
 * Checks a table of television standards, and four channel systems that refer to it, against
 * expected values built here. Builder functions produce each system's channels in ascending
 * frequency, and kSystems ties a system's index to its name, count, letters, colour code and
 * builder. The raster test walks every channel and derives its edges and sound carrier from the
 * row of its standard, while the row test pins those same offsets as literal numbers. The
 * remaining tests cover lookup, handle lifetime, name copying and the answers to invalid input.
 */
#include "channels/tvstd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Lets unique_ptr close a system on every way out of a test, a failed ASSERT included. unique_ptr
// skips the deleter for a null pointer, so a refused open needs no special case.
struct SystemCloser
{
    void operator()(tTvSystem *system) const { TvSysClose(system); }
};
using SystemHandle = std::unique_ptr<tTvSystem, SystemCloser>;

// Uses EXPECT because gtest's ASSERT macros return without a value and would not compile in a
// function that returns a handle. A failed open therefore still comes back, as an empty handle,
// and a test that needs a live one must check it.
SystemHandle openSystem(uint32_t index)
{
    int result = -1;
    SystemHandle system(TvSysOpen(index, &result));
    EXPECT_EQ(result, TVSYS_OK);
    EXPECT_NE(system, nullptr);
    return system;
}

constexpr uint32_t MHz(double mhz)
{
    // Adding 0.5 before the truncating cast rounds to the nearest hertz, so a product that lands
    // just below a whole number does not lose 1 Hz. 49.75 gives 49750000. The input must not be
    // negative, as the result is unsigned.
    return uint32_t(mhz * 1000000.0 + 0.5);
}

// One expected channel: number, name, vision carrier, standard code.
struct ExpectedChannel
{
    // Text rather than an integer, because numbers such as "5A" and "S11" occur.
    std::string number;
    // Filled for CCIR only; the other three systems expect an empty string, not null.
    std::string name;
    uint32_t vision;
    int standard;
};

// Appends numbers prefix+first..prefix+last, carriers first MHz plus step MHz each.
void addRun(std::vector<ExpectedChannel> &rows, const std::string &prefix, int first, int last, double mhz,
            double step, int standard)
{
    // Both ends are included, and a last below first adds nothing. "S", 1 to 8, from 111.25 in
    // steps of 8 gives S1 at 111.25 up to S8 at 111.25 + 8 * 7 = 167.25 MHz.
    for (int n = first; n <= last; ++n) {
        rows.push_back({prefix + std::to_string(n), "", MHz(mhz + step * (n - first)), standard});
    }
}

// The values are the standard codes the systems must answer. For these four the code and its row
// in the standards table are the same number; from code 5 on they differ.
enum
{
    B = 0,
    G = 1,
    D = 3,
    K = 4
};

// The rows add up to 5 + 8 + 7 + 30 + 67 = 117. The S numbers come in two runs with 6 to 12
// between them, so S9 and S10 do not exist: S8 at 167.25 is followed by 6 at 175.25, and 12 at
// 223.25 by S11.
std::vector<ExpectedChannel> expectedOirt()
{
    std::vector<ExpectedChannel> rows = {
        {"1", "", MHz(49.75), D}, {"2", "", MHz(59.25), D}, {"3", "", MHz(77.25), D},
        {"4", "", MHz(85.25), D}, {"5", "", MHz(93.25), D},
    };
    addRun(rows, "S", 1, 8, 111.25, 8, D);
    addRun(rows, "", 6, 12, 175.25, 8, D);
    addRun(rows, "S", 11, 40, 231.25, 8, D);
    addRun(rows, "", 21, 87, 471.25, 8, K);
    return rows;
}

std::vector<ExpectedChannel> expectedCcir()
{
    // Names in table order, which is by frequency and not by alphabet: the S names are split
    // around E05 to E12. The list must end with 8 + 10 + 8 + 31 + 67 = 124 entries, one for each
    // number from 2 to 125.
    std::vector<std::string> names = {"E02", "E03", "E04", "X", "Y", "Z", "Z1", "Z2"};
    auto addNames = [&names](const char *prefix, int first, int last, bool twoDigits) {
        for (int n = first; n <= last; ++n) {
            char text[8];
            // Two digits pad the low numbers, giving "S01" and "E05"; the later runs start above 9
            // and need no padding.
            std::snprintf(text, sizeof text, twoDigits ? "%s%02d" : "%s%d", prefix, n);
            names.push_back(text);
        }
    };
    addNames("S", 1, 10, true);
    addNames("E", 5, 12, true);
    addNames("S", 11, 41, false);
    addNames("U", 21, 87, false);

    std::vector<ExpectedChannel> rows;
    for (int n = 2; n <= 125; ++n) {
        // Three runs: 7 MHz steps from 48.25, 7 MHz steps from 105.25 and 8 MHz steps from 303.25.
        // The joins are wider than a step, 97.25 to 105.25 and 294.25 to 303.25, so one formula
        // cannot cover them. Number 59 gives 303.25 + 8 * 21 = 471.25.
        double mhz = n <= 9 ? 48.25 + 7 * (n - 2) : n <= 37 ? 105.25 + 7 * (n - 10) : 303.25 + 8 * (n - 38);
        // The standard changes at 37, one channel before the spacing does at 38. at() throws if
        // the name list is too short, instead of reading past its end.
        rows.push_back({std::to_string(n), names.at(size_t(n - 2)), MHz(mhz), n <= 36 ? B : G});
    }
    return rows;
}

// Written out because the spacing is irregular. Both Australian systems use it, and the S-band
// builder cuts it by position, "5A" being entry 6, so a row added or moved here shifts those cuts.
std::vector<ExpectedChannel> australianVhf()
{
    return {{"0", "", MHz(46.25), B},   {"1", "", MHz(57.25), B},   {"2", "", MHz(64.25), B},
            {"3", "", MHz(86.25), B},   {"4", "", MHz(95.25), B},   {"5", "", MHz(102.25), B},
            {"5A", "", MHz(138.25), B}, {"6", "", MHz(175.25), B},  {"7", "", MHz(182.25), B},
            {"8", "", MHz(189.25), B},  {"9", "", MHz(196.25), B},  {"9A", "", MHz(203.25), B},
            {"10", "", MHz(209.25), B}, {"11", "", MHz(217.25), B}, {"12", "", MHz(224.25), B}};
}

std::vector<ExpectedChannel> expectedAustralian()
{
    std::vector<ExpectedChannel> rows = australianVhf();
    addRun(rows, "", 27, 69, 520.25, 7, B);
    return rows;
}

std::vector<ExpectedChannel> expectedAustralianSband()
{
    const std::vector<ExpectedChannel> vhf = australianVhf();
    // Stops before "5A", which comes back below in its place by frequency, between S4 at 126.25
    // and S7 at 147.25.
    std::vector<ExpectedChannel> rows(vhf.begin(), vhf.begin() + 6); // "0".."5"
    const std::vector<ExpectedChannel> sband = {
        {"S2", "", MHz(112.25), B}, {"S3", "", MHz(119.25), B},  {"S4", "", MHz(126.25), B},
        {"5A", "", MHz(138.25), B}, {"S7", "", MHz(147.25), B},  {"S8", "", MHz(154.25), B},
        {"S9", "", MHz(161.25), B}, {"S10", "", MHz(168.25), B},
    };
    rows.insert(rows.end(), sband.begin(), sband.end());
    rows.insert(rows.end(), vhf.begin() + 7, vhf.end()); // "6".."12" with "9A"
    addRun(rows, "S", 11, 20, 231.25, 7, B);
    // A run of its own because S20 at 294.25 is followed by a 9 MHz gap, not 7. S45 then lands on
    // 303.25 + 7 * 24 = 471.25, just below channel 21 at 478.25.
    addRun(rows, "S", 21, 45, 303.25, 7, B);
    addRun(rows, "", 21, 69, 478.25, 7, B);
    return rows;
}

struct ExpectedSystem
{
    uint32_t index;
    const char *name;
    // Stated apart from the builder, so that a row lost both there and in the library still fails
    // the test.
    uint32_t count;
    // Unused positions are 0, also when a later one is set: Australian has its 'A' in the second
    // position and nothing in the first.
    char letters[3];
    int colour;
    std::vector<ExpectedChannel> (*rows)();
};

const ExpectedSystem kSystems[] = {
    {0, "OIRT", 117, {'S', 0, 0}, 1, expectedOirt},
    {1, "CCIR", 124, {0, 0, 0}, 0, expectedCcir},
    {2, "Australian", 58, {0, 'A', 0}, 0, expectedAustralian},
    {3, "Australian SBAND", 106, {'S', 'A', 0}, 0, expectedAustralianSband},
};

} // namespace

TEST(TvStandard, RowsGiveTheirOffsetsBandwidthsAndAttributes)
{
    const uint32_t none = TVSTD_NONE;
    struct Row
    {
        uint32_t lower, upper, video, channel, vestigial;
        // Signed, because row 8 has its sound carrier 6.5 MHz below the vision carrier; its lower
        // and upper offsets are mirrored to match.
        int32_t sound;
        uint32_t nicam, sound2;
        int a1Low, a1High, a2Low, a2High;
    };
    // In every row the lower and upper offsets add up to the channel bandwidth: row 0 has 1.25 +
    // 5.75 = 7 MHz. A changed offset has to keep that sum.
    const Row rows[TVSTD_ROW_COUNT] = {
        {1250000, 5750000, 5000000, 7000000, 750000, 5500000, 5850000, 5742000, 0, 1, 0, 0},
        {1250000, 6750000, 5000000, 8000000, 750000, 5500000, 5850000, 5742000, 0, 1, 0, 0},
        {1250000, 6750000, 5000000, 8000000, 1250000, 5500000, 5850000, none, 0, 1, 0, 0},
        {1250000, 6750000, 6000000, 8000000, 750000, 6500000, 5850000, 6258000, 0, 1, 0, 0},
        {1250000, 6750000, 6000000, 8000000, 750000, 6500000, 5850000, 6258000, 0, 1, 0, 0},
        {1250000, 6750000, 6000000, 8000000, 1250000, 6500000, 5850000, none, 0, 1, 0, 0},
        {1250000, 6750000, 5500000, 8000000, 750000, 6000000, 6552000, none, 0, 1, 0, 0},
        {1250000, 6750000, 6000000, 8000000, 1250000, 6500000, 5850000, none, 1, 2, 0, 0},
        {6750000, 1250000, 6000000, 8000000, 1250000, -6500000, none, none, 1, 2, 1, 0},
        {1250000, 4750000, 4000000, 6000000, 750000, 4500000, none, 4724000, 0, 0, 0, 1},
        {1250000, 4750000, 4000000, 6000000, 750000, 4500000, none, none, 0, 0, 0, 0},
    };
    for (uint32_t r = 0; r < TVSTD_ROW_COUNT; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const Row &e = rows[r];
        EXPECT_EQ(TvStdLowerOffset(r), e.lower);
        EXPECT_EQ(TvStdUpperOffset(r), e.upper);
        EXPECT_EQ(TvStdVideoBandwidth(r), int32_t(e.video));
        EXPECT_EQ(TvStdChannelBandwidth(r), int32_t(e.channel));
        EXPECT_EQ(TvStdVestigialBandwidth(r), int32_t(e.vestigial));
        EXPECT_EQ(TvStdSoundOffset(r), e.sound);
        EXPECT_EQ(TvStdNicamOffset(r), e.nicam);
        EXPECT_EQ(TvStdSound2Offset(r), e.sound2);
        EXPECT_EQ(TvStdAttr1Low(r), e.a1Low);
        EXPECT_EQ(TvStdAttr1High(r), e.a1High);
        EXPECT_EQ(TvStdAttr2Low(r), e.a2Low);
        EXPECT_EQ(TvStdAttr2High(r), e.a2High);
    }
}

TEST(TvStandard, RowsPastTheTableAnswerTheInvalidValues)
{
    // 11 is the first row past the table. Offsets answer 0x7FFFFFFF while bandwidths and
    // attributes answer -1, so a caller has to test for the value that belongs to the function; a
    // negative sound offset can be a valid one.
    for (uint32_t row : {11u, 12u, 0xFFFFFFFFu}) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(TvStdLowerOffset(row), 0x7FFFFFFFu);
        EXPECT_EQ(TvStdUpperOffset(row), 0x7FFFFFFFu);
        EXPECT_EQ(TvStdSoundOffset(row), 0x7FFFFFFF);
        EXPECT_EQ(TvStdNicamOffset(row), 0x7FFFFFFFu);
        EXPECT_EQ(TvStdSound2Offset(row), 0x7FFFFFFFu);
        EXPECT_EQ(TvStdVideoBandwidth(row), -1);
        EXPECT_EQ(TvStdChannelBandwidth(row), -1);
        EXPECT_EQ(TvStdVestigialBandwidth(row), -1);
        EXPECT_EQ(TvStdAttr1Low(row), -1);
        EXPECT_EQ(TvStdAttr1High(row), -1);
        EXPECT_EQ(TvStdAttr2Low(row), -1);
        EXPECT_EQ(TvStdAttr2High(row), -1);
    }
}

TEST(TvStandard, StandardCodesMapToTheirRowsAndSkipRowsFiveSevenAndEight)
{
    // Code and row agree up to 4, then code 5 gives row 6, code 6 row 9 and code 7 row 10. A code
    // must go through this mapping before it is used as a row.
    const int expected[TVSTD_CODE_COUNT] = {0, 1, 2, 3, 4, 6, 9, 10};
    for (uint32_t code = 0; code < TVSTD_CODE_COUNT; ++code) {
        EXPECT_EQ(TvStdRowOfStandard(code), expected[code]) << "code " << code;
    }
    EXPECT_EQ(TvStdRowOfStandard(8), -1);
    EXPECT_EQ(TvStdRowOfStandard(0xFFFFFFFFu), -1);
}

TEST(TvSystem, EveryChannelOfEverySystemMatchesItsRaster)
{
    for (const ExpectedSystem &sys : kSystems) {
        SCOPED_TRACE(sys.name);
        SystemHandle system = openSystem(sys.index);
        ASSERT_NE(system, nullptr);
        const std::vector<ExpectedChannel> rows = sys.rows();
        // Both sizes are asserted before the loop, since rows[i] is not bounds-checked.
        ASSERT_EQ(rows.size(), sys.count);
        ASSERT_EQ(TvSysCount(system.get()), sys.count);
        for (uint32_t i = 0; i < sys.count; ++i) {
            SCOPED_TRACE("channel " + std::to_string(i));
            const ExpectedChannel &e = rows[i];
            EXPECT_STREQ(TvSysNumber(system.get(), i), e.number.c_str());
            EXPECT_STREQ(TvSysChannelName(system.get(), i), e.name.c_str());
            EXPECT_EQ(TvSysVisionCarrier(system.get(), i), e.vision);
            EXPECT_EQ(TvSysStandard(system.get(), i), e.standard);
            EXPECT_EQ(TvSysColorSystem(system.get(), i), sys.colour);

            // A code without a row would answer -1, which the cast turns into 0xFFFFFFFF, a row
            // past the table that yields the invalid values rather than a bad read.
            const uint32_t row = uint32_t(TvStdRowOfStandard(uint32_t(e.standard)));
            EXPECT_EQ(TvSysLowerEdge(system.get(), i), e.vision - TvStdLowerOffset(row));
            EXPECT_EQ(TvSysUpperEdge(system.get(), i), e.vision + TvStdUpperOffset(row));
            EXPECT_EQ(TvSysSoundOffset(system.get(), i), TvStdSoundOffset(row));
            // Unsigned addition wraps modulo 2^32, so a negative sound offset would still give the
            // right carrier below the vision carrier.
            EXPECT_EQ(TvSysSoundCarrier(system.get(), i), e.vision + uint32_t(TvStdSoundOffset(row)));
            EXPECT_EQ(TvSysChannelBandwidth(system.get(), i), TvStdChannelBandwidth(row));
            EXPECT_EQ(TvSysVideoBandwidth(system.get(), i), TvStdVideoBandwidth(row));
            if (i > 0) {
                // Only carriers must rise strictly. Channel bands may still overlap: Australian 9A
                // ends at 203.25 + 5.75 = 209.0 MHz, while 10 starts at 209.25 - 1.25 = 208.0.
                EXPECT_GT(e.vision, rows[i - 1].vision) << "table order is ascending frequency";
            }
        }
    }
}

TEST(TvSystem, HeadersGiveNamesAndNumberLetters)
{
    for (const ExpectedSystem &sys : kSystems) {
        SCOPED_TRACE(sys.name);
        SystemHandle system = openSystem(sys.index);
        // Exactly enough for the longest name, the 16 characters of "Australian SBAND", and its
        // terminator. Refilling with 'x' between the calls keeps the first result from passing for
        // the second.
        char name[17];
        std::memset(name, 'x', sizeof name);
        EXPECT_EQ(TvSysName(system.get(), name, sizeof name), 0);
        EXPECT_STREQ(name, sys.name);
        std::memset(name, 'x', sizeof name);
        EXPECT_EQ(TvSysNameOf(sys.index, name, sizeof name), 0);
        EXPECT_STREQ(name, sys.name);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(TvSysNumberLetter(system.get(), i), sys.letters[i]) << "letter " << i;
        }
        // Past the three positions the answer is 0, the same as for an unused letter.
        EXPECT_EQ(TvSysNumberLetter(system.get(), 3), 0);
    }
}

// Edges, centre and carriers of single channels, in MHz as an engineer would check them.
TEST(TvSystem, ChannelsGiveTheirEdgesCentreAndSoundCarrier)
{
    struct Case
    {
        // The cases sit mostly at the ends of runs and where the standard changes. The centre is
        // the middle of the edges, not the vision carrier: OIRT 1 spans 48.5 to 56.5 and so has
        // 52.5.
        uint32_t system;
        const char *number;
        double vision, lower, upper, centre, sound;
        int32_t bandwidth, video;
    };
    const Case cases[] = {
        {0, "1", 49.75, 48.5, 56.5, 52.5, 56.25, 8000000, 6000000}, // first OIRT, D
        {0, "S11", 231.25, 230.0, 238.0, 234.0, 237.75, 8000000, 6000000},
        {0, "21", 471.25, 470.0, 478.0, 474.0, 477.75, 8000000, 6000000},    // first K
        {0, "87", 999.25, 998.0, 1006.0, 1002.0, 1005.75, 8000000, 6000000}, // last OIRT
        {1, "2", 48.25, 47.0, 54.0, 50.5, 53.75, 7000000, 5000000},          // first CCIR, B
        {1, "36", 287.25, 286.0, 293.0, 289.5, 292.75, 7000000, 5000000},    // last B
        {1, "37", 294.25, 293.0, 301.0, 297.0, 299.75, 8000000, 5000000},    // first G
        {1, "125", 999.25, 998.0, 1006.0, 1002.0, 1004.75, 8000000, 5000000},
        {2, "0", 46.25, 45.0, 52.0, 48.5, 51.75, 7000000, 5000000},
        {2, "5A", 138.25, 137.0, 144.0, 140.5, 143.75, 7000000, 5000000},
        {2, "69", 814.25, 813.0, 820.0, 816.5, 819.75, 7000000, 5000000},
        {3, "S10", 168.25, 167.0, 174.0, 170.5, 173.75, 7000000, 5000000},
        {3, "S45", 471.25, 470.0, 477.0, 473.5, 476.75, 7000000, 5000000},
        {3, "69", 814.25, 813.0, 820.0, 816.5, 819.75, 7000000, 5000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.system) + " " + c.number);
        SystemHandle system = openSystem(c.system);
        const int found = TvSysFindNumber(system.get(), c.number);
        // Must stop here on -1, which the cast below would turn into a huge index.
        ASSERT_GE(found, 0);
        const uint32_t i = uint32_t(found);
        EXPECT_EQ(TvSysVisionCarrier(system.get(), i), MHz(c.vision));
        EXPECT_EQ(TvSysLowerEdge(system.get(), i), MHz(c.lower));
        EXPECT_EQ(TvSysUpperEdge(system.get(), i), MHz(c.upper));
        EXPECT_EQ(TvSysCentre(system.get(), i), MHz(c.centre));
        EXPECT_EQ(TvSysSoundCarrier(system.get(), i), MHz(c.sound));
        EXPECT_EQ(TvSysChannelBandwidth(system.get(), i), c.bandwidth);
        EXPECT_EQ(TvSysVideoBandwidth(system.get(), i), c.video);
    }
}

// Both searches answer the position in the table, not the channel number: CCIR "2" is at 0 and
// "125" at 123. Case and trailing blanks count. An empty text finds nothing, even in the systems
// whose channel names are all empty.
TEST(TvSystem, FindsChannelsByNumberAndNameExactly)
{
    struct Case
    {
        uint32_t system;
        const char *text;
        bool byName;
        int expected;
    };
    const Case cases[] = {
        {0, "1", false, 0},    {0, "S1", false, 5},    {0, "S8", false, 12},  {0, "6", false, 13},
        {0, "S11", false, 20}, {0, "21", false, 50},   {0, "87", false, 116}, {0, "S9", false, -1},
        {0, "S10", false, -1}, {0, "s1", false, -1},   {0, "S1 ", false, -1}, {0, "", false, -1},
        {1, "2", false, 0},    {1, "125", false, 123}, {1, "1", false, -1},   {1, "U21", true, 57},
        {1, "E02", true, 0},   {1, "Z2", true, 7},     {1, "S01", true, 8},   {1, "E05", true, 18},
        {1, "S11", true, 26},  {1, "S41", true, 56},   {1, "U87", true, 123}, {1, "u21", true, -1},
        {1, "", true, -1},     {2, "5A", false, 6},    {2, "9A", false, 11},  {2, "27", false, 15},
        {2, "69", false, 57},  {3, "S2", false, 6},    {3, "5A", false, 9},   {3, "9A", false, 18},
        {3, "S11", false, 22}, {3, "S45", false, 56},  {3, "21", false, 57},  {3, "69", false, 105},
        {0, "", true, -1},     {2, "", true, -1},      {3, "", true, -1},     {2, "0", true, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.system) + (c.byName ? " name '" : " number '") + c.text + "'");
        SystemHandle system = openSystem(c.system);
        const int found =
            c.byName ? TvSysFindName(system.get(), c.text) : TvSysFindNumber(system.get(), c.text);
        EXPECT_EQ(found, c.expected);
    }
}

TEST(TvSystem, OpenRefusesAnIndexAboveThree)
{
    int result = -1;
    EXPECT_EQ(TvSysOpen(4, &result), nullptr);
    EXPECT_EQ(result, TVSYS_ERR_INDEX);
    // The result pointer is optional, and closing a null handle must be harmless.
    EXPECT_EQ(TvSysOpen(0xFFFFFFFFu, nullptr), nullptr);
    TvSysClose(nullptr);
}

TEST(TvSystem, HandlesAreIndependentCellsOverTheSameTable)
{
    SystemHandle first = openSystem(1);
    SystemHandle second = openSystem(1);
    ASSERT_NE(first.get(), second.get());
    // Compares the addresses, not the characters: both handles must answer the same stored string.
    EXPECT_EQ(TvSysNumber(first.get(), 5), TvSysNumber(second.get(), 5));
    // Closing one handle must leave the shared table readable through the other. Position 5 is "7"
    // because CCIR numbers start at 2.
    first.reset();
    EXPECT_STREQ(TvSysNumber(second.get(), 5), "7");
}

TEST(TvSystem, NameCopiesRespectTheCallersBuffer)
{
    // Truncated to the buffer, always terminated, nothing written past size.
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // Size 5 leaves room for four characters and the terminator. Truncation still counts as
    // success, so the return value does not tell a caller that the name was cut.
    EXPECT_EQ(TvSysNameOf(3, buffer, 5), 0);
    EXPECT_STREQ(buffer, "Aust");
    EXPECT_EQ(buffer[5], 'x');

    // An invalid index empties the buffer.
    std::memset(buffer, 'x', sizeof buffer);
    // Only the first byte is cleared; the rest of the buffer keeps its old content.
    EXPECT_EQ(TvSysNameOf(4, buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');

    // A null handle is an invalid index.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(TvSysName(nullptr, buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], '\0');

    // Size 0 writes nothing, whatever the index; no buffer fails.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(TvSysNameOf(0, buffer, 0), 1);
    EXPECT_EQ(TvSysNameOf(4, buffer, 0), 1);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(TvSysNameOf(0, nullptr, 17), 1);
    EXPECT_EQ(TvSysNameOf(4, nullptr, 17), 1);

    char one[1] = {'x'};
    // With one byte there is room for the terminator alone, and the call still succeeds, unlike
    // size 0.
    EXPECT_EQ(TvSysNameOf(0, one, 1), 0);
    EXPECT_EQ(one[0], '\0');
}

TEST(TvSystem, NullHandleAndIndexPastTheCountAnswerTheInvalidValues)
{
    // Must outlive the cases, which hold plain pointers to it. Its valid positions are 0 to 116,
    // so 117 is the first one past the end.
    SystemHandle oirt = openSystem(0);
    struct Case
    {
        const tTvSystem *system;
        uint32_t i;
    };
    const Case cases[] = {{nullptr, 0}, {oirt.get(), 117}, {oirt.get(), 0xFFFFFFFFu}};
    for (const Case &c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.i));
        EXPECT_EQ(TvSysVisionCarrier(c.system, c.i), 0u);
        EXPECT_EQ(TvSysLowerEdge(c.system, c.i), 0u);
        EXPECT_EQ(TvSysUpperEdge(c.system, c.i), 0u);
        EXPECT_EQ(TvSysCentre(c.system, c.i), 0u);
        EXPECT_EQ(TvSysSoundCarrier(c.system, c.i), 0u);
        // 0 would read as a sound carrier right on the vision carrier, so the offset has an
        // invalid value of its own, while the absolute frequencies above use 0.
        EXPECT_EQ(TvSysSoundOffset(c.system, c.i), 0x7FFFFFFF);
        EXPECT_EQ(TvSysChannelBandwidth(c.system, c.i), -1);
        EXPECT_EQ(TvSysVideoBandwidth(c.system, c.i), -1);
        EXPECT_EQ(TvSysStandard(c.system, c.i), -1);
        EXPECT_EQ(TvSysColorSystem(c.system, c.i), -1);
        EXPECT_EQ(TvSysNumber(c.system, c.i), nullptr);
        EXPECT_EQ(TvSysChannelName(c.system, c.i), nullptr);
    }
    EXPECT_EQ(TvSysCount(nullptr), 0u);
    EXPECT_EQ(TvSysNumberLetter(nullptr, 0), 0);
    EXPECT_EQ(TvSysFindNumber(nullptr, "1"), -1);
    EXPECT_EQ(TvSysFindName(nullptr, "E02"), -1);
    EXPECT_EQ(TvSysFindNumber(oirt.get(), nullptr), -1);
    EXPECT_EQ(TvSysFindName(oirt.get(), nullptr), -1);
}
