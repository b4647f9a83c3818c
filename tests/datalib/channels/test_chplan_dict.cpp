/*
 * Checks how a channel plan is turned into INI text and read back. Plans are built from records in
 * memory, written through ChPlanToDict, and compared with literal text; in the other direction,
 * literal text goes through the parser into ChPlanFromDict, and the result code, counts, order and
 * record bytes are compared. The plan's own name sits in the section with an empty name, and each
 * channel has a section of its own. Most tests reuse one code variable, which holds the result of
 * the latest call, so a check on it has to follow that call directly.
 */
#include "test_chplan_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ChPlanTest;

namespace {

Plan mixedPlan()
{
    tChannel first =
        withSnr(analog(48250000, CH_STD_B, CH_COLOR_PAL, CH_AUDIO_NICAM, 5850000), CH_SNR_INBAND);
    // Only this record gets its own name; the others keep the "ch" that record() gives them.
    ChStrCopy(first.name, "A1", sizeof first.name);
    Plan plan = planOf({wideband(CH_TYPE_DVBT, 474000000, 8000000), single(300000000, 8000, -125),
                        record(CH_TYPE_FM, 100000000), first, analog(55250000, CH_STD_M),
                        j83(CH_TYPE_J83A, 306000000, CH_QAM256, 6900),
                        withSnr(wideband(CH_TYPE_DIGITAL, 500000000, 250000), CH_SNR_OUTBAND)});
    ChPlanSetName(plan.get(), "Plan A");
    return plan;
}

// Section numbers are positions after sorting, not the order of insertion. Noise values are held
// in kHz but written in Hz, so 8000 becomes 8000000 and -125 becomes -125000, while the symbol
// rate keeps its number, 6900. A channel whose SNR is off has no snr line, and a mono channel has
// no audio2-offset line, but system = auto is written out.
const char kMixedText[] = "\n[]\nname = Plan A\n\n"
                          "\n[0]\nname = A1\ntype = analog\nfreq = 48250000\nsnr = inband\nstandard = b\n"
                          "system = pal\naudio = nicam\naudio2-offset = 5850000\n\n"
                          "\n[1]\nname = ch\ntype = analog\nfreq = 55250000\nstandard = m\nsystem = auto\n"
                          "audio = mono\n\n"
                          "\n[2]\nname = ch\ntype = fm\nfreq = 100000000\n\n"
                          "\n[3]\nname = ch\ntype = single\nfreq = 300000000\nnoise-bw = 8000000\n"
                          "noise-offset = -125000\n\n"
                          "\n[4]\nname = ch\ntype = j83a\nfreq = 306000000\nqam = qam256\nsr = 6900\n\n"
                          "\n[5]\nname = ch\ntype = dvbt\nfreq = 474000000\nbw = 8000000\n\n"
                          "\n[6]\nname = ch\ntype = digital\nfreq = 500000000\nsnr = outband\nbw = 250000\n\n"
                          "\n";

TEST(ChannelPlanFile, WritesTheNameSectionThenChannelsInFrequencyOrderWithTheirKeys)
{
    Plan plan = mixedPlan();
    EXPECT_EQ(planText(plan.get()), kMixedText);
    int code = -1;
    // A null plan gives no dictionary, and the reason arrives through code.
    EXPECT_EQ(ChPlanToDict(nullptr, &code), nullptr);
    EXPECT_EQ(code, CHPLAN_ERR_ARGUMENT);
}

// The comparison is on raw memory, so it also covers bytes that the getters do not show, such as
// those behind the end of a name. It works because record() zeroes a record before filling it;
// stray bytes in either plan would fail the test even if the visible values matched.
TEST(ChannelPlanFile, WrittenTextReadsBackToTheSamePlan)
{
    Plan plan = mixedPlan();
    int code = -1;
    Plan loaded = planFromText(planText(plan.get()), &code);
    ASSERT_TRUE(loaded) << code;
    EXPECT_EQ(code, CHPLAN_OK);
    EXPECT_EQ(loaded->count, plan->count);
    EXPECT_EQ(loaded->tvCount, 6u);
    EXPECT_EQ(loaded->fmCount, 1u);
    EXPECT_EQ(std::memcmp(loaded->name, plan->name, sizeof plan->name), 0); // "[]" is the empty section
    EXPECT_EQ(std::memcmp(loaded->records, plan->records, plan->count * sizeof(tChannel)), 0);
    EXPECT_EQ(ChPlanCrc(loaded.get()), ChPlanCrc(plan.get()));
    // Loading fills the plan through the same kind of data an edit would, yet the result has to
    // count as unmodified.
    EXPECT_EQ(ChPlanModified(loaded.get()), 0);
    EXPECT_EQ(loaded->textFlags, 480u);
    EXPECT_EQ(loaded->capacity, 240u);
}

// The number in a section header carries no order and may leave gaps. Here [7] comes first in the
// text, but [2] holds the lower frequency, so it becomes channel 0 and is written as [0].
TEST(ChannelPlanFile, SectionsInAnyOrderLoadSortedAndAreRenumberedOnWriting)
{
    const std::string text = "[]\nname = P\n"
                             "[7]\nname = high\ntype = dvbt\nfreq = 200000000\nbw = 7000000\n"
                             "[2]\nname = low\ntype = fm\nfreq = 100000000\n";
    int code = -1;
    Plan plan = planFromText(text, &code);
    ASSERT_TRUE(plan) << code;
    EXPECT_EQ(ChPlanGetFreq(plan.get(), 0), 100000000u);
    EXPECT_EQ(ChPlanGetFreq(plan.get(), 1), 200000000u);
    EXPECT_EQ(planText(plan.get()), "\n[]\nname = P\n\n"
                                    "\n[0]\nname = low\ntype = fm\nfreq = 100000000\n\n"
                                    "\n[1]\nname = high\ntype = dvbt\nfreq = 200000000\nbw = 7000000\n\n\n");
}

// Rows mostly come in near pairs that differ in one key or value, so that a failure points at one
// rule. For FM, 100050000 is 2001 steps of 50 kHz and loads, while 100010000 falls between steps
// and is refused. For J.83 A at 8.25 MHz, symbol rate 5652 is the last one accepted and 5653 is
// refused. The row with 4294967296100000000 leaves exactly 100000000 in its low 32 bits, so a
// reader that narrowed the number before checking it would accept it as a good FM frequency.
TEST(ChannelPlanFile, EveryValueIsCheckedAgainstTheChannelRules)
{
    struct Case
    {
        // Only the lines below the "[0]" header; the loop puts the plan name and the header in
        // front.
        const char *section;
        int code;
    };
    const Case cases[] = {
        {"name = f\ntype = fm\nfreq = 100050000\n", CHPLAN_OK},
        {"name = f\ntype = fm\nfreq = 100010000\n", CHPLAN_ERR_FORMAT},
        {"name = f\ntype = fm\nfreq = 100000000\nbw = 5\nqam = x\n", CHPLAN_OK}, // other types' keys
        {"type = fm\nfreq = 100000000\n", CHPLAN_ERR_FORMAT},
        {"name = f\nfreq = 100000000\n", CHPLAN_ERR_FORMAT},
        {"name = f\ntype = dvbc\nfreq = 100000000\n", CHPLAN_ERR_FORMAT},
        {"name = f\ntype = FM\nfreq = 100000000\n", CHPLAN_ERR_FORMAT},
        {"name = f\ntype = fm\n", CHPLAN_ERR_FORMAT},
        {"name = f\ntype = fm\nfreq = 0\n", CHPLAN_ERR_FORMAT},
        {"name = f\ntype = fm\nfreq = 100 MHz\n", CHPLAN_ERR_FORMAT},
        {"name = f\ntype = fm\nfreq = -3694967296\n", CHPLAN_ERR_FORMAT}, // wraps to 600 MHz in 32 bits
        {"name = f\ntype = fm\nfreq = 4294967296100000000\n", CHPLAN_ERR_FORMAT},
        {"name = f\ntype = fm\nfreq = 100000000\nsnr = off\n", CHPLAN_OK},
        {"name = f\ntype = fm\nfreq = 100000000\nsnr = outband\n", CHPLAN_ERR_FORMAT},
        {"name = a\ntype = analog\nfreq = 48250000\nstandard = b\naudio = mono\n", CHPLAN_OK},
        {"name = a\ntype = analog\nfreq = 48250000\nstandard = b\naudio = mono\naudio2-offset = 0\n",
         CHPLAN_ERR_FORMAT},
        {"name = a\ntype = analog\nfreq = 48250000\nstandard = b\naudio = nicam\n", CHPLAN_ERR_FORMAT},
        {"name = a\ntype = analog\nfreq = 48250000\nstandard = b\naudio = nicam\naudio2-offset = 5850000\n",
         CHPLAN_OK},
        {"name = a\ntype = analog\nfreq = 48250000\nstandard = b\naudio = dual\naudio2-offset = 7001000\n",
         CHPLAN_ERR_FORMAT},
        {"name = a\ntype = analog\nfreq = 48250000\nstandard = b\naudio = dual\naudio2-offset = 1x\n",
         CHPLAN_ERR_FORMAT},
        {"name = a\ntype = analog\nfreq = 48250000\nstandard = n\naudio = nicam\naudio2-offset = 0\n",
         CHPLAN_ERR_FORMAT},
        {"name = a\ntype = analog\nfreq = 48250000\naudio = mono\n", CHPLAN_ERR_FORMAT},
        {"name = a\ntype = analog\nfreq = 1195250000\nstandard = d\naudio = mono\n", CHPLAN_ERR_FORMAT},
        {"name = a\ntype = analog\nfreq = 48250000\nstandard = b\nsystem = ntsc\naudio = mono\n",
         CHPLAN_ERR_FORMAT},
        {"name = a\ntype = analog\nfreq = 48250000\nstandard = m\nsystem = ntsc\naudio = mono\n", CHPLAN_OK},
        {"name = a\ntype = analog\nfreq = 48250000\nstandard = b\nsystem = hd\naudio = mono\n",
         CHPLAN_ERR_FORMAT},
        {"name = a\ntype = analog\nfreq = 48250000\nsnr = outband\nstandard = b\naudio = mono\n", CHPLAN_OK},
        {"name = a\ntype = analog\nfreq = 48250000\nsnr = loud\nstandard = b\naudio = mono\n",
         CHPLAN_ERR_FORMAT},
        {"name = s\ntype = single\nfreq = 5000000\nnoise-bw = 250000\nnoise-offset = 8000000\n", CHPLAN_OK},
        {"name = s\ntype = single\nfreq = 5000000\nnoise-bw = 250000\nnoise-offset = -125000\n",
         CHPLAN_ERR_FORMAT},
        {"name = s\ntype = single\nfreq = 5000000\nnoise-bw = 250000\nnoise-offset = 100000\n",
         CHPLAN_ERR_FORMAT},
        {"name = s\ntype = single\nfreq = 5000000\nnoise-bw = 300000\nnoise-offset = 0\n", CHPLAN_ERR_FORMAT},
        {"name = s\ntype = single\nfreq = 5000000\nnoise-bw = 250000\n", CHPLAN_ERR_FORMAT},
        {"name = s\ntype = single\nfreq = 5000000\nsnr = inband\nnoise-bw = 250000\nnoise-offset = 0\n",
         CHPLAN_ERR_FORMAT},
        {"name = d\ntype = dvbt\nfreq = 8500000\nbw = 7000000\n", CHPLAN_OK},
        {"name = d\ntype = dvbt\nfreq = 8500000\nbw = 8000000\n", CHPLAN_ERR_FORMAT},
        {"name = d\ntype = dvbt2\nfreq = 474000000\nbw = 6500000\n", CHPLAN_ERR_FORMAT},
        {"name = d\ntype = digital\nfreq = 474000000\n", CHPLAN_ERR_FORMAT},
        {"name = c\ntype = j83a\nfreq = 8250000\nqam = qam64\nsr = 5652\n", CHPLAN_OK},
        {"name = c\ntype = j83a\nfreq = 8250000\nqam = qam64\nsr = 5653\n", CHPLAN_ERR_FORMAT},
        {"name = c\ntype = j83b\nfreq = 306000000\nqam = qam128\nsr = 5000\n", CHPLAN_ERR_FORMAT},
        {"name = c\ntype = j83c\nfreq = 306000000\nqam = qam256\nsr = 0\n", CHPLAN_ERR_FORMAT},
        {"name = c\ntype = j83c\nfreq = 306000000\nqam = qam256\n", CHPLAN_ERR_FORMAT},
        {"name = c\ntype = j83c\nfreq = 306000000\nsr = 5000\n", CHPLAN_ERR_FORMAT},
    };
    // The section text is added to each failure message, since the row number alone would not show
    // which rule broke.
    for (const Case &c : cases) {
        int code = -1;
        Plan plan = planFromText(std::string("[]\nname = P\n[0]\n") + c.section, &code);
        EXPECT_EQ(code, c.code) << c.section;
        // A plan comes back exactly when the code is CHPLAN_OK; a refused channel does not leave a
        // partly filled plan.
        EXPECT_EQ(plan != nullptr, c.code == CHPLAN_OK) << c.section;
    }
}

TEST(ChannelPlanFile, OptionalKeysTakeTheirDefaultsAndTextsAreCut)
{
    int code = -1;
    Plan plan = planFromText("[]\nname = a plan name longer than sixteen\n"
                             "[0]\nname = a channel name of thirty\ntype = analog\nfreq = 48250000\n"
                             "standard = b\naudio = mono\n",
                             &code);
    ASSERT_TRUE(plan) << code;
    // Much larger than either name field, so any shortening seen below happened while loading and
    // not in the getters.
    char name[64];
    ChPlanGetName(plan.get(), name, sizeof name);
    EXPECT_STREQ(name, "a plan name long");
    ChPlanGetChName(plan.get(), 0, name, sizeof name);
    // Cut to 10 characters the name would end in a blank, which a reload strips: it is stripped here.
    EXPECT_STREQ(name, "a channel");
    EXPECT_EQ(ChPlanGetSnr(plan.get(), 0), CH_SNR_OFF);
    EXPECT_EQ(ChPlanGetSystem(plan.get(), 0), CH_COLOR_AUTO);
    // With mono sound there is no second carrier, and -1 marks the offset as absent; 0 would be a
    // real offset.
    EXPECT_EQ(ChFields::audio2Offset(plan->records[0]), -1);
    const tChannel expected = [] {
        tChannel c = analog(48250000, CH_STD_B);
        ChStrCopy(c.name, "a channel", sizeof c.name);
        return c;
    }();
    EXPECT_EQ(ChPlanChannelEquals(&expected, plan.get(), 0), 1); // nothing behind the name's text
}

TEST(ChannelPlanFile, ANameCutToTwoQuoteMarksLeavesNothingBehindItsText)
{
    // Cut to ten characters the name is "''" and blanks: it reads as empty, every byte of it.
    for (const char *quotes : {"''", "\"\""}) {
        int code = -1;
        // The x at the end keeps the form feeds inside the value, where trimming the line's end
        // cannot reach them. Cutting to ten characters drops the x and leaves two quote marks and
        // eight form feeds; with those stripped, only the quote pair remains, which reads as
        // empty.
        Plan plan = planFromText(std::string("[]\nname = quoted\n[0]\nname = ") + quotes +
                                     std::string(20, '\f') + "x\ntype = analog\nfreq = 48250000\n"
                                     "standard = b\naudio = mono\n",
                                 &code);
        ASSERT_TRUE(plan) << code;
        tChannel expected = analog(48250000, CH_STD_B);
        // analog() has put "ch" in the name, so the whole field is cleared. A quote mark left
        // behind the terminator in the loaded record would then make the comparison fail.
        std::memset(expected.name, 0, sizeof expected.name);
        EXPECT_EQ(ChPlanChannelEquals(&expected, plan.get(), 0), 1) << quotes;
    }
}

// A missing name, a name without a value and a name that shrinks to a bare quote pair are refused
// alike, both when loading a plan and when ChPlanNameFromDict fetches the name alone.
TEST(ChannelPlanFile, PlanNameIsRequired)
{
    int code = -1;
    EXPECT_FALSE(planFromText("[0]\nname = f\ntype = fm\nfreq = 100000000\n", &code));
    EXPECT_EQ(code, CHPLAN_ERR_FORMAT);
    EXPECT_FALSE(planFromText("[]\nname =\n", &code));
    EXPECT_EQ(code, CHPLAN_ERR_FORMAT);
    // Cut to 16 characters this name is "''", which a saved file would read back as empty.
    EXPECT_FALSE(planFromText("[]\nname = ''\t\t\t\t\t\t\t\t\t\t\t\t\t\tx\n", &code));
    EXPECT_EQ(code, CHPLAN_ERR_FORMAT);
    // Keys before any header belong to the same empty section as "[]", so this text names the
    // plan. Having no channels is not an error.
    Plan empty = planFromText("name = only a name\n", &code);
    ASSERT_TRUE(empty) << code;
    EXPECT_EQ(ChPlanCount(empty.get()), 0);

    // Room for seven characters and the terminator: a longer name is cut to fit and still reported
    // as CHPLAN_OK.
    char buffer[8];
    Dict dict = parse("\n[]\nname = Long plan name\n");
    EXPECT_EQ(ChPlanNameFromDict(dict.get(), buffer, sizeof buffer), CHPLAN_OK);
    EXPECT_STREQ(buffer, "Long pl");
    Dict none = parse("[0]\nname = x\n");
    EXPECT_EQ(ChPlanNameFromDict(none.get(), buffer, sizeof buffer), CHPLAN_ERR_FORMAT);
    Dict quotes = parse("[]\nname = \"\"              x\n");
    EXPECT_EQ(ChPlanNameFromDict(quotes.get(), buffer, sizeof buffer), CHPLAN_ERR_FORMAT);
    // The "Long pl" of the first call must not survive a refusal, or a caller that ignored the
    // code would show the name of another plan.
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(ChPlanNameFromDict(dict.get(), nullptr, 8), CHPLAN_ERR_ARGUMENT);
}

// TV channels start at 100 MHz in 1 MHz steps and FM channels at 88 MHz in 100 kHz steps. Even 101
// FM channels end at 98 MHz, so the two groups do not share a frequency and the FM ones sort
// first. The extra text is appended as it is.
std::string manySections(int tv, int fm, const char *extra = "")
{
    std::string text = "[]\nname = P\n";
    // Runs on through both loops, so no two sections share a number.
    int section = 0;
    for (int k = 0; k < tv; ++k, ++section) {
        text += "[" + std::to_string(section) +
                "]\nname = t\ntype = digital\nfreq = " + std::to_string(100000000 + k * 1000000) +
                "\nbw = 250000\n";
    }
    for (int k = 0; k < fm; ++k, ++section) {
        text += "[" + std::to_string(section) +
                "]\nname = f\ntype = fm\nfreq = " + std::to_string(88000000 + k * 100000) + "\n";
    }
    return text + extra;
}

// The limits are 140 TV and 100 FM channels, and they apply to the file as a whole: 141 TV
// sections fail the load even when only FM is asked for.
TEST(ChannelPlanFile, TooManyChannelsFailWhateverTheSelection)
{
    int code = -1;
    EXPECT_FALSE(planFromText(manySections(141, 1), &code, CHPLAN_SELECT_FM, 100));
    EXPECT_EQ(code, CHPLAN_ERR_FORMAT);
    EXPECT_FALSE(planFromText(manySections(1, 101), &code, CHPLAN_SELECT_TV, 140));
    EXPECT_EQ(code, CHPLAN_ERR_FORMAT);

    // Sections without a known type word do not count, but still fail when read.
    EXPECT_FALSE(planFromText(manySections(140, 100, "[x]\nname = u\ntype = dvbc\n"), &code));
    EXPECT_EQ(code, CHPLAN_ERR_FORMAT);

    // Exactly at both limits the load succeeds, so the refusals above come from the one channel
    // too many.
    Plan full = planFromText(manySections(140, 100), &code);
    ASSERT_TRUE(full) << code;
    EXPECT_EQ(ChPlanCount(full.get()), 240);
    EXPECT_EQ(ChPlanTvCount(full.get()), 140);
    EXPECT_EQ(ChPlanFmCount(full.get()), 100);
    EXPECT_EQ(ChPlanGetFreq(full.get(), 0), 88000000u);
}

TEST(ChannelPlanFile, SelectionKeepsOnlyTheAskedKindAndSizesThePlan)
{
    const std::string text = "[]\nname = P\n"
                             "[0]\nname = t\ntype = dvbt\nfreq = 1\n" // never checked when not asked for
                             "[1]\nname = f\ntype = fm\nfreq = 100000000\n"
                             "[2]\nname = g\ntype = fm\nfreq = 99000000\n";
    int code = -1;
    // Capacity 0 means as many places as there are channels of the selected kind, here the two FM
    // ones.
    Plan fm = planFromText(text, &code, CHPLAN_SELECT_FM, 0);
    ASSERT_TRUE(fm) << code;
    EXPECT_EQ(fm->capacity, 2u);
    EXPECT_EQ(ChPlanCount(fm.get()), 2);
    EXPECT_EQ(ChPlanTvCount(fm.get()), 0);
    EXPECT_EQ(ChPlanGetFreq(fm.get(), 0), 99000000u);

    // The same text fails once TV is selected too, because the DVB-T channel at 1 Hz is now
    // checked.
    EXPECT_FALSE(planFromText(text, &code, CHPLAN_SELECT_ALL, 0));
    EXPECT_EQ(code, CHPLAN_ERR_FORMAT);
    // Selection 0 takes no channels at all but still needs the plan name, and a capacity that is
    // given is kept although nothing fills it.
    Plan none = planFromText("[]\nname = P\n[0]\nname = t\ntype = dvbt\nfreq = 1\n", &code, 0, 100);
    ASSERT_TRUE(none) << code;
    EXPECT_EQ(none->capacity, 100u);
    // The name and type are read even for a kind not asked for.
    EXPECT_FALSE(planFromText("[]\nname = P\n[0]\ntype = dvbt\n", &code, CHPLAN_SELECT_FM, 0));
    EXPECT_EQ(code, CHPLAN_ERR_FORMAT);

    struct Argument
    {
        uint32_t selection;
        uint32_t capacity;
        int code;
    };
    // The largest capacity follows the selection: 240 for both kinds, 140 for TV, 100 for FM, and
    // no more than 100 when nothing is selected. The first row has a selection outside the known
    // bits.
    const Argument arguments[] = {
        {4, 0, CHPLAN_ERR_ARGUMENT},
        {CHPLAN_SELECT_ALL, 241, CHPLAN_ERR_ARGUMENT},
        {CHPLAN_SELECT_TV, 141, CHPLAN_ERR_ARGUMENT},
        {CHPLAN_SELECT_FM, 101, CHPLAN_ERR_ARGUMENT},
        {0, 101, CHPLAN_ERR_ARGUMENT},
        {CHPLAN_SELECT_TV, 140, CHPLAN_OK},
    };
    for (const Argument &a : arguments) {
        Dict dict = parse("[]\nname = P\n");
        Plan plan(ChPlanFromDict(dict.get(), a.selection, a.capacity, &code));
        EXPECT_EQ(code, a.code) << a.selection << " " << a.capacity;
    }
    // A missing dictionary is reported as unreadable rather than as a bad argument, so the result
    // of a failed read can be passed straight on.
    EXPECT_EQ(ChPlanFromDict(nullptr, CHPLAN_SELECT_ALL, 240, &code), nullptr);
    EXPECT_EQ(code, CHPLAN_ERR_UNREADABLE);
}

TEST(ChannelPlanFile, RecordWithoutWordsIsNotWritten)
{
    // A record inserted as it is, with a code that has no word in the file.
    Plan plan = planOf({analog(100000000, 9)});
    int code = -1;
    EXPECT_EQ(ChPlanToDict(plan.get(), &code), nullptr);
    EXPECT_EQ(code, CHPLAN_ERR_ARGUMENT);
}

} // namespace
