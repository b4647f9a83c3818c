/*
 * Tests how a TV system, used as a template of numbered channels, is matched with a plan. Lookups
 * turn a frequency into a template or plan channel, and overlap, neighbour, adjacency and
 * free-channel searches build on the two lists together. Further tests cover labels, plans built
 * from a template, the list of template channels in a range, and the map from plan channels to
 * display rows. Template and plan indices are different numberings, and -1 stands for no channel
 * in both. In the OIRT system UHF channel n has index n + 29, so "21" is 50 and the last one,
 * "87", is 116.
 */
#include "channels/chtemplate.h"

#include "test_chplan_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ChPlanTest;

// Lets unique_ptr hand a system back through TvSysClose, also when an assertion leaves the test
// early.
struct SystemCloser
{
    void operator()(tTvSystem *system) const { TvSysClose(system); }
};
using System = std::unique_ptr<tTvSystem, SystemCloser>;

// Uses EXPECT because GoogleTest's ASSERT macros need a function returning void. A failed open is
// reported, but the null still reaches the caller.
System openSystem(uint32_t index)
{
    System system(TvSysOpen(index, nullptr));
    EXPECT_NE(system, nullptr);
    return system;
}

// Coverage lists and row maps are allocated by the functions under test, so each goes back to its
// own free function, not to delete.
struct CoverageFree
{
    void operator()(tTplCoverage *list) const { TplCoverageListFree(list); }
};
struct RowMapFree
{
    void operator()(uint16_t *map) const { TplRowMapFree(map); }
};
using RowMap = std::unique_ptr<uint16_t, RowMapFree>;

// Adds half a hertz before cutting off the fraction, so that a product slightly below a whole
// number does not lose 1 Hz. The one-hertz edge cases, such as 477.999999 MHz, depend on this.
constexpr uint32_t MHz(double mhz)
{
    return uint32_t(mhz * 1000000.0 + 0.5);
}

// The values are the indices passed to TvSysOpen, so they must follow the order of its systems.
enum
{
    OIRT = 0,
    CCIR = 1,
    AUSTRALIAN = 2,
    SBAND = 3
};

// OIRT UHF channel "n" (21-87) as an analog plan channel at its vision carrier.
tChannel oirtUhf(int number)
{
    // "22" gives 471.25 + 8 = 479.25 MHz. Standard K begins 1.25 MHz below the carrier and is 8
    // MHz wide, so the record fills the template channel exactly, 478 to 486 MHz.
    return analog(MHz(471.25 + 8.0 * (number - 21)), CH_STD_K);
}

// The buffer starts without any terminator, so an empty answer has to be written and cannot come
// from the initial state.
std::string numberAt(const tTvSystem *tpl, uint32_t f)
{
    char text[8];
    std::memset(text, 'x', sizeof text);
    TplNumberAt(tpl, f, text, sizeof text);
    return text;
}

// One byte more than the stated size is kept as a guard and must still hold its 'x' after the
// call. The size must be at least 1, or no terminator is written for the returned string.
std::string label(const tTvSystem *tpl, uint32_t i, size_t size = 16)
{
    std::vector<char> text(size + 1, 'x');
    TplChannelLabel(tpl, i, text.data(), size);
    EXPECT_EQ(text[size], 'x') << "wrote past the given size";
    return text.data();
}

std::string channelName(const tChPlan *plan, uint32_t i)
{
    char text[CH_NAME_SIZE];
    ChPlanGetChName(plan, i, text, sizeof text);
    return text;
}

// --- Lookups -----------------------------------------------------------------------------------

TEST(ChTemplate, FindChannelAnswersTheHoldingChannelOrTheNearestInEverySystem)
{
    // When a channel holds the frequency, index and nearest agree. In a gap index is -1 and
    // nearest is the channel below the gap; below the first channel it is 0, above the last one
    // the last index.
    struct Case
    {
        uint32_t system;
        double mhz;
        int index;
        int nearest;
        const char *number;
    };
    const Case cases[] = {
        {OIRT, 471.25, 50, 50, "21"},
        {OIRT, 105.0, -1, 4, ""},    // between "5" (to 100) and "S1" (from 110)
        {OIRT, 48.5, 0, 0, "1"},     // lower edge belongs to the channel
        {OIRT, 56.5, -1, 0, ""},     // upper edge does not
        {OIRT, 1.0, -1, 0, ""},      // below every channel
        {OIRT, 1100.0, -1, 116, ""}, // above every channel
        {OIRT, 1005.999999, 116, 116, "87"},
        {CCIR, 47.0, 0, 0, "2"},
        {CCIR, 54.0, 1, 1, "3"},
        {CCIR, 103.5, -1, 7, ""},
        {CCIR, 301.5, -1, 35, ""},
        {CCIR, 471.25, 57, 57, "59"},
        {AUSTRALIAN, 208.5, 11, 11, "9A"}, // "9A" and "10" overlap: the first one holds it
        {AUSTRALIAN, 209.0, 12, 12, "10"},
        {AUSTRALIAN, 120.0, -1, 5, ""},
        {AUSTRALIAN, 814.0, 57, 57, "69"},
        {SBAND, 118.0, 7, 7, "S3"},
        {SBAND, 300.5, -1, 31, ""},
        {SBAND, 477.0, 57, 57, "21"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "system " << c.system << " at " << c.mhz << " MHz");
        System tpl = openSystem(c.system);
        // 99 is no expected answer, so a nearest value that is not written shows up. The call
        // after the checks passes null for it, which must not change the result.
        int nearest = 99;
        EXPECT_EQ(TplFindChannel(tpl.get(), MHz(c.mhz), &nearest), c.index);
        EXPECT_EQ(nearest, c.nearest);
        EXPECT_EQ(TplFindChannel(tpl.get(), MHz(c.mhz), nullptr), c.index);
        EXPECT_EQ(numberAt(tpl.get(), MHz(c.mhz)), c.number);
    }
}

// The first holding channel answers, so with overlapping channels such as "9A" and "10" this holds
// as long as an earlier channel does not reach the centre of a later one. Taking 1 Hz off the
// upper edge is needed because the edge itself is outside.
TEST(ChTemplate, EveryTemplateChannelHoldsItsCentreAndTheHertzBelowItsUpperEdge)
{
    for (uint32_t s = 0; s < TVSYS_COUNT; ++s) {
        System tpl = openSystem(s);
        for (uint32_t i = 0; i < TvSysCount(tpl.get()); ++i) {
            SCOPED_TRACE(testing::Message() << "system " << s << " channel " << i);
            EXPECT_EQ(TplFindChannel(tpl.get(), TvSysCentre(tpl.get(), i), nullptr), int(i));
            EXPECT_EQ(TplFindChannel(tpl.get(), TvSysUpperEdge(tpl.get(), i) - 1, nullptr), int(i));
            EXPECT_EQ(numberAt(tpl.get(), TvSysCentre(tpl.get(), i)), TvSysNumber(tpl.get(), i));
        }
    }
}

// Nearest is set to -1 rather than left alone, so callers can use it without looking at the result
// first.
TEST(ChTemplate, NullOrEmptyListsFindNothing)
{
    int nearest = 99;
    EXPECT_EQ(TplFindChannel(nullptr, MHz(471.25), &nearest), -1);
    EXPECT_EQ(nearest, -1);
    nearest = 99;
    EXPECT_EQ(ChPlanFindChannel(nullptr, MHz(471.25), &nearest), -1);
    EXPECT_EQ(nearest, -1);
    Plan empty = planOf({});
    nearest = 99;
    EXPECT_EQ(ChPlanFindChannel(empty.get(), MHz(471.25), &nearest), -1);
    EXPECT_EQ(nearest, -1);
    EXPECT_EQ(numberAt(nullptr, MHz(471.25)), "");
}

TEST(ChTemplate, PlanChannelHoldsItsBandButACarrierOnlyItsOwnFrequency)
{
    // Analog "21" holds 470-478 MHz; the pilot at 480 MHz holds 480 MHz only.
    Plan plan = planOf({oirtUhf(21), single(MHz(480))});
    struct Case
    {
        double mhz;
        int index;
        int nearest;
    };
    // Bands include their lower edge and exclude the upper one. At 479.999999 MHz the pilot is 1
    // Hz away, yet nearest is 0: below a channel's start the preceding channel is answered, not
    // the closer one.
    const Case cases[] = {
        {469.999999, -1, 0}, {470.0, 0, 0},       {477.999999, 0, 0},  {478.0, -1, 0},
        {480.0, 1, 1},       {480.000001, -1, 1}, {479.999999, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mhz << " MHz");
        int nearest = 99;
        EXPECT_EQ(ChPlanFindChannel(plan.get(), MHz(c.mhz), &nearest), c.index);
        EXPECT_EQ(nearest, c.nearest);
    }
}

// The second argument pair mixes the numberings: a template index goes in, a plan index comes out.
// Template 50 to 53 are "21" to "24", and the answers 0, 1 and 2 are places in the plan.
TEST(ChTemplate, OverlapFindsThePlanChannelInATemplateChannel)
{
    System tpl = openSystem(OIRT);
    // Digital in "21" (470-478), pilot on the lower edge of "22", analog "24"; "23" stays empty.
    Plan plan = planOf({wideband(CH_TYPE_DIGITAL, MHz(474), 8000000), single(MHz(478)), oirtUhf(24)});
    EXPECT_EQ(ChPlanFindOverlap(tpl.get(), plan.get(), 50, 0), 0);
    // The analog flag leaves out other types, so the digital channel in "21" is not found.
    EXPECT_EQ(ChPlanFindOverlap(tpl.get(), plan.get(), 50, TPL_OVERLAP_ANALOG), -1);
    // The pilot at 478 MHz counts for "22" and not for "21", because the shared edge belongs to
    // the upper channel.
    EXPECT_EQ(ChPlanFindOverlap(tpl.get(), plan.get(), 51, 0), 1);
    EXPECT_EQ(ChPlanFindOverlap(tpl.get(), plan.get(), 52, 0), -1);
    EXPECT_EQ(ChPlanFindOverlap(tpl.get(), plan.get(), 53, TPL_OVERLAP_ANALOG), 2);
    // -1 and 117 lie just outside the template's indices 0 to 116, so the -1 of a failed lookup
    // can be passed on here.
    EXPECT_EQ(ChPlanFindOverlap(tpl.get(), plan.get(), -1, 0), -1);
    EXPECT_EQ(ChPlanFindOverlap(tpl.get(), plan.get(), 117, 0), -1);
    EXPECT_EQ(ChPlanFindOverlap(nullptr, plan.get(), 50, 0), -1);
    EXPECT_EQ(ChPlanFindOverlap(tpl.get(), nullptr, 50, 0), -1);

    EXPECT_EQ(ChPlanFindOverlapByNumber(tpl.get(), plan.get(), "24", TPL_OVERLAP_ANALOG), 2);
    EXPECT_EQ(ChPlanFindOverlapByNumber(tpl.get(), plan.get(), "22", 0), 1);
    EXPECT_EQ(ChPlanFindOverlapByNumber(tpl.get(), plan.get(), "S9", 0), -1);
    EXPECT_EQ(ChPlanFindOverlapByNumber(tpl.get(), plan.get(), nullptr, 0), -1);
}

TEST(ChTemplate, NameAtPrefersThePlanChannelThenTheTemplateName)
{
    System ccir = openSystem(CCIR);
    tChannel named = oirtUhf(22); // 478-486 MHz: inside CCIR "60" (U22, 478-486)
    ChStrCopy(named.name, "Local TV", sizeof named.name);
    Plan plan = planOf({named});
    // Both functions must give the same text in these cases, so they run through the same checks.
    for (auto nameAtFunction : {TplNameAt, TplNameAtOrEmpty}) {
        char text[16];
        nameAtFunction(ccir.get(), plan.get(), MHz(480), text, sizeof text);
        EXPECT_STREQ(text, "Local TV");
        nameAtFunction(ccir.get(), plan.get(), MHz(472), text, sizeof text);
        EXPECT_STREQ(text, "U21");
        nameAtFunction(ccir.get(), nullptr, MHz(472), text, sizeof text);
        EXPECT_STREQ(text, "U21");
        nameAtFunction(ccir.get(), plan.get(), MHz(1100), text, sizeof text);
        EXPECT_STREQ(text, "");
        // Room for 4 bytes keeps three characters and the terminator.
        nameAtFunction(ccir.get(), plan.get(), MHz(480), text, 4);
        EXPECT_STREQ(text, "Loc");
        std::strcpy(text, "keep");
        // With size 0 or no buffer there is nowhere to put even a terminator, so the earlier text
        // must stay.
        nameAtFunction(ccir.get(), plan.get(), MHz(480), text, 0);
        nameAtFunction(ccir.get(), plan.get(), MHz(480), nullptr, 8);
        EXPECT_STREQ(text, "keep");
    }
    // OIRT has no names: outside the plan the text is empty.
    System oirt = openSystem(OIRT);
    char text[16] = "keep";
    TplNameAt(oirt.get(), plan.get(), MHz(472), text, sizeof text);
    EXPECT_STREQ(text, "");
}

// The result tells which numbering the index belongs to: 1 means a plan index, 0 a template index.
// A caller that ignores it cannot tell plan channel 0 from template channel 0.
TEST(ChTemplate, LocateAnswersAPlanChannelOrTheTemplateChannel)
{
    System tpl = openSystem(OIRT);
    // Analog "21" and a pilot at 482 MHz inside "22".
    Plan plan = planOf({oirtUhf(21), single(MHz(482))});
    struct Case
    {
        double mhz;
        int result;
        int index;
    };
    // A plan channel need not hold the frequency itself. At 480 MHz the pilot at 482 MHz is
    // answered because both lie in "22", while "23" has no plan channel and gives its template
    // index 52.
    const Case cases[] = {
        {474.0, 1, 0},   // the plan channel holds it
        {480.0, 1, 1},   // "22" holds it and the pilot lies in "22"
        {490.0, 0, 52},  // "23" holds it, no plan channel in it
        {105.0, 0, 4},   // in the gap after "5": its nearest channel
        {1100.0, 0, 116} // above the template
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mhz << " MHz");
        int index = 99;
        EXPECT_EQ(TplLocate(tpl.get(), plan.get(), MHz(c.mhz), &index), c.result);
        EXPECT_EQ(index, c.index);
    }
    // Without a place for the index the answer is 0, although a plan channel holds 474 MHz.
    EXPECT_EQ(TplLocate(tpl.get(), plan.get(), MHz(474), nullptr), 0);
    int index = 99;
    EXPECT_EQ(TplLocate(nullptr, plan.get(), MHz(490), &index), 0);
    EXPECT_EQ(index, -1);
}

TEST(ChTemplate, NeighbourStepsBelowOrAboveAndCanSkipToWidebandChannels)
{
    // 0: analog 470-478, 1: pilot at 480, 2: digital 486-494.
    Plan plan = planOf({oirtUhf(21), single(MHz(480)), wideband(CH_TYPE_DIGITAL, MHz(490), 8000000)});
    // Flags of 0 mean the next channel below of whatever type; the two bits change the direction
    // and the types independently.
    const uint32_t below = 0;
    const uint32_t above = CH_NEIGHBOUR_ABOVE;
    const uint32_t wide = CH_NEIGHBOUR_WIDEBAND;
    struct Case
    {
        double mhz;
        uint32_t flags;
        int answer;
    };
    // The channel that holds the frequency is not its own neighbour: 490 MHz lies in channel 2,
    // and the answers are 1 below and none above. With the wideband flag the pilot and also the
    // analog channel are passed over, so from 474 MHz upwards 2 is found and from 483 MHz
    // downwards nothing.
    const Case cases[] = {
        {474.0, below, -1},       {474.0, above, 1},  {474.0, above | wide, 2},
        {480.0, below, 0},        {480.0, above, 2},  {480.0, below | wide, -1},
        {483.0, below, 1},        {483.0, above, 2},  {483.0, below | wide, -1},
        {490.0, below, 1},        {490.0, above, -1}, {500.0, below | wide, 2},
        {500.0, above, -1},       {400.0, below, -1}, {400.0, above, 0},
        {400.0, above | wide, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mhz << " MHz, flags " << c.flags);
        EXPECT_EQ(ChPlanNeighbour(plan.get(), MHz(c.mhz), c.flags), c.answer);
    }
    Plan empty = planOf({});
    EXPECT_EQ(ChPlanNeighbour(empty.get(), MHz(474), above), -1);
    EXPECT_EQ(ChPlanNeighbour(nullptr, MHz(474), above), -1);
}

// The search starts at the template channel of plan channel i and goes up until one is empty. With
// "21", "22", "23" and "25" in the plan it stops at 53, which is "24", so a hole inside the plan
// is found before its end.
TEST(ChTemplate, NextFreeChannelSkipsTemplateChannelsThatPlanChannelsOccupy)
{
    System tpl = openSystem(OIRT);
    struct Case
    {
        const char *what;
        std::vector<tChannel> channels;
        uint32_t i;
        int answer;
    };
    // Starting in the gap after "5" gives 5, the template channel above the gap. Starting in or
    // above the last template channel leaves nothing to find.
    const Case cases[] = {
        {"21 22", {oirtUhf(21), oirtUhf(22)}, 0, 52},
        {"21 23", {oirtUhf(21), oirtUhf(23)}, 0, 51},
        {"21 22 23 25", {oirtUhf(21), oirtUhf(22), oirtUhf(23), oirtUhf(25)}, 0, 53},
        {"last plan channel", {oirtUhf(21), oirtUhf(30)}, 1, 60},
        {"plan channel in the last template channel", {oirtUhf(87)}, 0, -1},
        {"plan channel in the gap after 5", {single(MHz(105))}, 0, 5},
        {"plan channel above the template", {single(MHz(1100))}, 0, -1},
        {"plan ends inside the last template channel", {oirtUhf(85), oirtUhf(86), oirtUhf(87)}, 0, -1},
        {"bad index", {oirtUhf(21)}, 1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case fills a fresh plan with ChPlanInsert, so the index i refers to the order the
        // plan keeps.
        Plan plan = planOf({});
        for (const tChannel &record : c.channels) {
            ChPlanInsert(&record, plan.get(), nullptr);
        }
        EXPECT_EQ(TplNextFreeChannel(tpl.get(), plan.get(), c.i), c.answer);
    }
    Plan plan = planOf({oirtUhf(21)});
    EXPECT_EQ(TplNextFreeChannel(nullptr, plan.get(), 0), -1);
    EXPECT_EQ(TplNextFreeChannel(tpl.get(), nullptr, 0), -1);
}

// Adjacent means that the template channels touch and both are occupied; the next plan channel in
// the list is not enough. With "21" and "23" the empty "22" lies between them, so neither side has
// a neighbour.
TEST(ChTemplate, AdjacentChannelsLieInTouchingTemplateChannels)
{
    System tpl = openSystem(OIRT);
    struct Case
    {
        const char *what;
        std::vector<tChannel> channels;
        uint32_t i;
        int result;
        int below;
        int above;
    };
    // The channels are expected as plan indices, and the result is 1 as soon as one side has a
    // neighbour. In the case with "22" and "23" the lower side is missing and the result is still
    // 1.
    const Case cases[] = {
        {"21 23: 22 is empty", {oirtUhf(21), oirtUhf(23)}, 1, 0, -1, -1},
        {"21 22 23", {oirtUhf(21), oirtUhf(22), oirtUhf(23)}, 1, 1, 0, 2},
        {"22 23", {oirtUhf(22), oirtUhf(23)}, 0, 1, -1, 1},
        // The pilot in "22" itself is passed over; the analog channel in "21" is taken.
        {"21, pilot in 22, 22", {oirtUhf(21), single(MHz(479)), oirtUhf(22)}, 2, 1, 0, -1},
        // The nearest one below is the pilot in "21".
        {"21, pilot in 21, 22", {oirtUhf(21), single(MHz(476)), oirtUhf(22)}, 2, 1, 1, -1},
        // "5" ends at 100 MHz, "S1" starts at 110 MHz: not adjacent.
        {"5 S1", {analog(MHz(93.25), CH_STD_D), analog(MHz(111.25), CH_STD_D)}, 1, 0, -1, -1},
        {"plan channel outside the template",
         {single(MHz(105)), analog(MHz(111.25), CH_STD_D)},
         0,
         0,
         -1,
         -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Plan plan = planOf({});
        for (const tChannel &record : c.channels) {
            ChPlanInsert(&record, plan.get(), nullptr);
        }
        int below = 99;
        int above = 99;
        EXPECT_EQ(ChPlanAdjacentChannels(tpl.get(), plan.get(), c.i, &below, &above), c.result);
        EXPECT_EQ(below, c.below);
        EXPECT_EQ(above, c.above);
    }

    // Only the asked side counts.
    Plan plan = planOf({oirtUhf(22), oirtUhf(23)});
    int below = 99;
    // The plan has a neighbour above but none below, so the result changes with the side that is
    // asked for.
    EXPECT_EQ(ChPlanAdjacentChannels(tpl.get(), plan.get(), 0, &below, nullptr), 0);
    EXPECT_EQ(below, -1);
    int above = 99;
    EXPECT_EQ(ChPlanAdjacentChannels(tpl.get(), plan.get(), 0, nullptr, &above), 1);
    EXPECT_EQ(above, 1);
    below = above = 99;
    // Index 2 is past the two plan channels; both outputs are still set to -1.
    EXPECT_EQ(ChPlanAdjacentChannels(tpl.get(), plan.get(), 2, &below, &above), 0);
    EXPECT_EQ(below, -1);
    EXPECT_EQ(above, -1);
    EXPECT_EQ(ChPlanAdjacentChannels(nullptr, plan.get(), 0, nullptr, nullptr), 0);
}

// --- Labels ------------------------------------------------------------------------------------

TEST(ChTemplate, LabelIsTheNameOrTheNumberWithChCutToTheBuffer)
{
    // The size is the whole buffer including the terminator: 4 keeps "21 " and 1 leaves an empty
    // text.
    struct Case
    {
        uint32_t system;
        uint32_t i;
        size_t size;
        const char *label;
    };
    // OIRT has no channel names, so the number with " ch" is used, while CCIR channel 57 has the
    // name "U21" and gets no suffix. An index past the end gives an empty text.
    const Case cases[] = {
        {OIRT, 50, 16, "21 ch"},      {OIRT, 50, 4, "21 "},    {OIRT, 50, 1, ""},
        {CCIR, 57, 16, "U21"},        {CCIR, 57, 3, "U2"},     {CCIR, 3, 16, "X"},
        {AUSTRALIAN, 6, 16, "5A ch"}, {SBAND, 6, 16, "S2 ch"}, {SBAND, 106, 16, ""},
        {OIRT, 117, 16, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "system " << c.system << " channel " << c.i << " size " << c.size);
        System tpl = openSystem(c.system);
        EXPECT_EQ(label(tpl.get(), c.i, c.size), c.label);
        // The second label function must give the same text in a buffer of the same size.
        std::vector<char> text(c.size + 1, 'x');
        TplGetChannelLabel(tpl.get(), c.i, text.data(), c.size);
        EXPECT_STREQ(text.data(), c.label);
    }
    char text[4] = "abc";
    // A missing template still empties the buffer; a missing buffer or size 0, checked below,
    // writes nothing.
    TplChannelLabel(nullptr, 0, text, sizeof text);
    EXPECT_STREQ(text, "");
    std::strcpy(text, "abc");
    System tpl = openSystem(OIRT);
    TplGetChannelLabel(tpl.get(), 50, text, 0);
    TplGetChannelLabel(tpl.get(), 50, nullptr, 4);
    TplChannelLabel(tpl.get(), 50, nullptr, 4);
    EXPECT_STREQ(text, "abc");
}

// --- Plans from a template ---------------------------------------------------------------------

TEST(ChTemplate, PlanFromEveryTvSystemHoldsEveryChannelAsBuilt)
{
    // The flags are combined so that room, type and names are seen to be independent of one
    // another.
    const uint32_t flagCases[] = {0, TPL_BUILD_FULL_ROOM, TPL_BUILD_DIGITAL | TPL_BUILD_FULL_ROOM,
                                  TPL_BUILD_LABELS | TPL_BUILD_FULL_ROOM,
                                  TPL_BUILD_DIGITAL | TPL_BUILD_LABELS};
    for (uint32_t s = 0; s < TVSYS_COUNT; ++s) {
        System tpl = openSystem(s);
        const uint32_t count = TvSysCount(tpl.get());
        char systemName[CHPLAN_NAME_SIZE];
        TvSysName(tpl.get(), systemName, sizeof systemName);
        for (uint32_t flags : flagCases) {
            SCOPED_TRACE(testing::Message() << "system " << systemName << " flags " << flags);
            Plan plan(ChPlanFromTvSystemIndex(s, flags));
            ASSERT_NE(plan, nullptr);
            // Without the full-room flag the plan has exactly as many places as channels, so
            // nothing more can be added to it.
            EXPECT_EQ(plan->capacity, (flags & TPL_BUILD_FULL_ROOM) ? 240u : count);
            EXPECT_EQ(ChPlanCount(plan.get()), int32_t(count));
            char planName[CHPLAN_NAME_SIZE];
            ChPlanGetName(plan.get(), planName, sizeof planName);
            EXPECT_STREQ(planName, systemName);
            const bool digital = (flags & TPL_BUILD_DIGITAL) != 0;
            for (uint32_t i = 0; i < count; ++i) {
                SCOPED_TRACE(testing::Message() << "channel " << TvSysNumber(tpl.get(), i));
                // Without labels the plan takes the template's name, cut to 10 characters because
                // the name field has 11 bytes with the terminator.
                const std::string expectedName =
                    (flags & TPL_BUILD_LABELS) ? label(tpl.get(), i, TPL_LABEL_SIZE)
                                               : std::string(TvSysChannelName(tpl.get(), i)).substr(0, 10);
                EXPECT_EQ(channelName(plan.get(), i), expectedName);
                // The frequency means different things by type: a digital channel is stored at the
                // centre of the template channel, an analog one at its vision carrier. Mixing them
                // up would shift the band.
                if (digital) {
                    EXPECT_EQ(ChPlanGetType(plan.get(), i), CH_TYPE_DIGITAL);
                    EXPECT_EQ(ChPlanGetFreq(plan.get(), i), TvSysCentre(tpl.get(), i));
                    EXPECT_EQ(ChPlanGetBandwidth(plan.get(), i), TvSysChannelBandwidth(tpl.get(), i));
                    EXPECT_EQ(ChPlanGetSnr(plan.get(), i), CH_SNR_OUTBAND);
                } else {
                    EXPECT_EQ(ChPlanGetType(plan.get(), i), CH_TYPE_ANALOG);
                    EXPECT_EQ(ChPlanGetFreq(plan.get(), i), TvSysVisionCarrier(tpl.get(), i));
                    EXPECT_EQ(ChPlanGetStandard(plan.get(), i), TvSysStandard(tpl.get(), i));
                    EXPECT_EQ(ChPlanGetSystem(plan.get(), i), CH_COLOR_AUTO);
                    EXPECT_EQ(ChPlanGetAudio(plan.get(), i), CH_AUDIO_MONO);
                    EXPECT_EQ(ChPlanGetSnr(plan.get(), i), CH_SNR_INBAND);
                }
            }
        }
    }
}

// Checks fixed values, where the test over all systems compares with the template's own answers
// and would not notice a wrong template. "1" spans 48.5 to 56.5 MHz, hence the digital centre of
// 52.5 MHz.
TEST(ChTemplate, PlanFromOirtMatchesTheKnownChannels)
{
    Plan analogPlan(ChPlanFromTvSystemIndex(OIRT, TPL_BUILD_FULL_ROOM));
    ASSERT_NE(analogPlan, nullptr);
    EXPECT_EQ(ChPlanCount(analogPlan.get()), 117);
    EXPECT_EQ(channelName(analogPlan.get(), 50), "");
    EXPECT_EQ(ChPlanGetStandard(analogPlan.get(), 0), CH_STD_D);
    EXPECT_EQ(ChPlanGetStandard(analogPlan.get(), 50), CH_STD_K);

    Plan labelled(ChPlanFromTvSystemIndex(OIRT, TPL_BUILD_FULL_ROOM | TPL_BUILD_LABELS));
    ASSERT_NE(labelled, nullptr);
    EXPECT_EQ(channelName(labelled.get(), 0), "1 ch");
    EXPECT_EQ(channelName(labelled.get(), 49), "S40 ch");

    Plan digitalPlan(ChPlanFromTvSystemIndex(OIRT, TPL_BUILD_FULL_ROOM | TPL_BUILD_DIGITAL));
    ASSERT_NE(digitalPlan, nullptr);
    EXPECT_EQ(ChPlanGetFreq(digitalPlan.get(), 0), MHz(52.5));
    EXPECT_EQ(ChPlanGetBandwidth(digitalPlan.get(), 0), 8000000);

    // TVSYS_COUNT is the first index past the systems.
    EXPECT_EQ(ChPlanFromTvSystemIndex(TVSYS_COUNT, 0), nullptr);
    EXPECT_EQ(ChPlanFromTvSystem(nullptr, 0), nullptr);
}

// A plan made from one channel has room for just that one unless full room is asked for, which
// decides whether a second channel can be added.
TEST(ChTemplate, PlanFromOneChannelAndAddingToAFullPlan)
{
    System tpl = openSystem(CCIR);
    Plan one(ChPlanFromTvChannel(tpl.get(), 57, TPL_BUILD_LABELS));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->capacity, 1u);
    EXPECT_EQ(ChPlanCount(one.get()), 1);
    EXPECT_EQ(ChPlanGetFreq(one.get(), 0), MHz(471.25));
    EXPECT_EQ(channelName(one.get(), 0), "U21");
    EXPECT_EQ(ChPlanGetStandard(one.get(), 0), CH_STD_G);

    Plan roomy(ChPlanFromTvChannel(tpl.get(), 0, TPL_BUILD_FULL_ROOM | TPL_BUILD_DIGITAL));
    ASSERT_NE(roomy, nullptr);
    EXPECT_EQ(roomy->capacity, 240u);
    // CCIR channel "2" spans 47 to 54 MHz, so its centre is 50.5 MHz and its bandwidth 7 MHz.
    EXPECT_EQ(ChPlanGetFreq(roomy.get(), 0), MHz(50.5));
    EXPECT_EQ(ChPlanGetBandwidth(roomy.get(), 0), 7000000);

    EXPECT_EQ(ChPlanFromTvChannel(tpl.get(), 124, 0), nullptr);
    EXPECT_EQ(ChPlanFromTvChannel(nullptr, 0, 0), nullptr);

    // The one-channel plan is full: a second channel is refused and the plan stays as it was.
    EXPECT_EQ(ChPlanAddFromTemplate(one.get(), tpl.get(), 58, 0), 0);
    EXPECT_EQ(ChPlanAddTemplateChannel(one.get(), tpl.get(), 58, 0), 0);
    EXPECT_EQ(ChPlanCount(one.get()), 1);
    EXPECT_EQ(ChPlanGetFreq(one.get(), 0), MHz(471.25));
    // The same channel that the full plan refuses is accepted here, so the refusal came from the
    // lack of room. It is added as analog beside a digital one, as the flags count for each call.
    EXPECT_EQ(ChPlanAddTemplateChannel(roomy.get(), tpl.get(), 58, 0), 1);
    EXPECT_EQ(ChPlanCount(roomy.get()), 2);
    EXPECT_EQ(ChPlanAddFromTemplate(nullptr, tpl.get(), 0, 0), 0);
    EXPECT_EQ(ChPlanAddFromTemplate(roomy.get(), nullptr, 0, 0), 0);
}

// --- Coverage ----------------------------------------------------------------------------------

TEST(ChTemplate, CoverageListsTheTemplateChannelsOfARange)
{
    struct Case
    {
        uint32_t system;
        double from;
        double to;
        std::vector<tTplCoverage> entries; // without the final one
    };
    // Entries are cut to the asked range, and gaps between template channels get no entry. Where
    // "9A" overlaps "10", "10" starts at 209 MHz, the end of "9A", so the entries do not overlap.
    const Case cases[] = {
        {OIRT, 470, 490, {{MHz(470), MHz(478), 50}, {MHz(478), MHz(486), 51}, {MHz(486), MHz(490), 52}}},
        {OIRT, 100, 110, {}},                                                         // the gap after "5"
        {OIRT, 95, 115, {{MHz(95), MHz(100), 4}, {MHz(110), MHz(115), 5}}},           // across the gap
        {OIRT, 1, 49, {{MHz(48.5), MHz(49), 0}}},                                     // starts below "1"
        {OIRT, 1000, 1100, {{MHz(1000), MHz(1006), 116}}},                            // ends above "87"
        {AUSTRALIAN, 205, 212, {{MHz(205), MHz(209), 11}, {MHz(209), MHz(212), 12}}}, // "9A" overlaps "10"
        {OIRT, 490, 490, {}},
        {OIRT, 490, 480, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "system " << c.system << " " << c.from << "-" << c.to << " MHz");
        System tpl = openSystem(c.system);
        const int n = int(c.entries.size()) + 1;
        // Called without a list, the function counts, so a caller can size the buffer first. The
        // count includes the closing entry: two channels give 3, an empty range gives 1.
        EXPECT_EQ(TplCoverage(tpl.get(), MHz(c.from), MHz(c.to), nullptr), n);
        // One element more than needed, marked with channel 99, shows a write past the closing
        // entry.
        std::vector<tTplCoverage> list(size_t(n) + 1, tTplCoverage{1, 1, 99});
        EXPECT_EQ(TplCoverage(tpl.get(), MHz(c.from), MHz(c.to), list.data()), n);
        std::unique_ptr<tTplCoverage, CoverageFree> allocated(
            TplCoverageList(tpl.get(), MHz(c.from), MHz(c.to)));
        // An empty or reversed range gives no allocated list. A range that lies in a gap does give
        // one, holding the closing entry alone.
        EXPECT_EQ(allocated == nullptr, c.from >= c.to);
        std::vector<tTplCoverage> expected = c.entries;
        // The closing entry is recognised by channel -1, which ends a walk through the list
        // without a count.
        expected.push_back({0, 0, -1});
        for (size_t k = 0; k < expected.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "entry " << k);
            EXPECT_EQ(list[k].from, expected[k].from);
            EXPECT_EQ(list[k].to, expected[k].to);
            EXPECT_EQ(list[k].channel, expected[k].channel);
            if (allocated) {
                EXPECT_EQ(std::memcmp(&allocated.get()[k], &list[k], sizeof(tTplCoverage)), 0);
            }
        }
        EXPECT_EQ(list[expected.size()].channel, 99) << "wrote past the final entry";
    }
    // An empty or missing template covers nothing.
    EXPECT_EQ(TplCoverage(nullptr, MHz(470), MHz(490), nullptr), 1);
}

// --- Row maps ----------------------------------------------------------------------------------

TEST(ChTemplate, RowMapNumbersPlanChannelsBetweenTemplateRowsAndFitsTheLimit)
{
    System tpl = openSystem(OIRT);
    struct Case
    {
        const char *what;
        std::vector<tChannel> channels;
        uint16_t limit;
        std::vector<uint16_t> rows;
        int rowCount;
    };
    // A map entry is the display row of the plan channel with that index. Two plan channels in "1"
    // take rows 0 and 1, "2" keeps an empty row 2, and "3" follows in row 3, one below its
    // template index. The limit bounds the rows: with limit 10 the channel in "21" moves from row
    // 50 to row 9.
    const Case cases[] = {
        {"one channel in 21", {oirtUhf(21)}, 240, {50}, 117},
        {"one channel in 21, limit 10", {oirtUhf(21)}, 10, {9}, 117},
        // Two plan channels in "1" take a row each, "2" is empty, "3" holds the third.
        {"1, pilot in 1, 3",
         {analog(MHz(49.75), CH_STD_D), single(MHz(50)), analog(MHz(77.25), CH_STD_D)},
         240,
         {0, 1, 3},
         117},
        {"1, pilot in 1, 3, limit 3",
         {analog(MHz(49.75), CH_STD_D), single(MHz(50)), analog(MHz(77.25), CH_STD_D)},
         3,
         {0, 1, 2},
         117},
        // The gap before is closed first, then the one between.
        {"21 23, limit 2", {oirtUhf(21), oirtUhf(23)}, 2, {0, 1}, 117},
        {"21 23, limit 52", {oirtUhf(21), oirtUhf(23)}, 52, {49, 51}, 117},
        {"above the template", {single(MHz(1100))}, 240, {117}, 118},
        {"in the gap after 5", {single(MHz(105))}, 240, {5}, 117},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Plan plan = planOf({});
        for (const tChannel &record : c.channels) {
            ChPlanInsert(&record, plan.get(), nullptr);
        }
        // "21" and "23" would take rows 50 and 52. Limit 52 allows rows up to 51, so one empty row
        // before "21" is dropped, giving 49 and 51; limit 2 uses up that gap and then the one
        // between, giving 0 and 1.
        RowMap map(TplRowMap(tpl.get(), plan.get(), c.limit));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(std::vector<uint16_t>(map.get(), map.get() + c.rows.size()), c.rows);
        // The count does not fall below the 117 template channels. A channel above the template
        // sits in row 117 and raises it to 118.
        EXPECT_EQ(TplRowCount(tpl.get(), plan.get(), map.get()), c.rowCount);
    }
}

// Each plan channel needs a row of its own, so a plan with more channels than the limit gets no
// map, and neither does an empty one.
TEST(ChTemplate, RowMapNeedsOneToLimitChannels)
{
    System tpl = openSystem(OIRT);
    Plan empty = planOf({});
    EXPECT_EQ(TplRowMap(tpl.get(), empty.get(), 10), nullptr);
    Plan two = planOf({oirtUhf(21), oirtUhf(22)});
    EXPECT_EQ(TplRowMap(tpl.get(), two.get(), 1), nullptr);
    EXPECT_EQ(TplRowMap(tpl.get(), two.get(), 0), nullptr);
    EXPECT_EQ(TplRowMap(nullptr, two.get(), 10), nullptr);
    EXPECT_EQ(TplRowMap(tpl.get(), nullptr, 10), nullptr);
    // With as many rows as channels every empty row goes, so "21" and "22" end up in rows 0 and 1.
    RowMap exact(TplRowMap(tpl.get(), two.get(), 2));
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact.get()[0], 0);
    EXPECT_EQ(exact.get()[1], 1);

    // Without a map the count is the larger of plan and template.
    EXPECT_EQ(TplRowCount(tpl.get(), two.get(), nullptr), 117);
    // A missing template or plan counts as 0 in that comparison, so two channels without a
    // template give 2.
    EXPECT_EQ(TplRowCount(nullptr, two.get(), nullptr), 2);
    EXPECT_EQ(TplRowCount(nullptr, nullptr, nullptr), 0);
}

} // namespace
