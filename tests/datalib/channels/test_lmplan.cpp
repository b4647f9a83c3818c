/*
 * Checks limit plans in memory and as TVLIM text, without a drive. saveText turns a plan into a
 * dictionary and dumps it, loadText parses text and builds a plan from the dictionary, and the
 * round-trip test joins the two. kDefaultText serves twice, as the expected output of a default
 * save and as the template in which withValue changes or drops one line for a load case. A changed
 * default therefore touches both that text and the byte table in the first test.
 */
#include "channels/lmplan.h"

#include "ini_text_fixture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Frees the plan when an ASSERT leaves a test early. unique_ptr skips the deleter for null, so a
// refused load held in a Plan does not reach LmPlanFree.
struct PlanDeleter
{
    void operator()(tLmPlan *plan) const { LmPlanFree(plan); }
};
using Plan = std::unique_ptr<tLmPlan, PlanDeleter>;

using IniText::Dict;
using IniText::parse;

std::string saveText(const tLmPlan *plan)
{
    int code = -1;
    Dict dict(LmPlanToDict(plan, &code));
    EXPECT_EQ(code, LMPLAN_OK);
    return IniText::dump(dict.get());
}

// Text that does not parse gives null and -1 before LmPlanFromDict is called, so a parse failure
// stays apart from a refusal by the plan loader. The dictionary is released on return, once the
// plan has been built.
Plan loadText(const std::string &text, int *code)
{
    Dict dict = parse(text);
    if (!dict) {
        *code = -1;
        return nullptr;
    }
    return Plan(LmPlanFromDict(dict.get(), code));
}

// Replaces the value of one "key = value" line of a TVLIM text; a null value drops the line.
std::string withValue(std::string text, const std::string &key, const char *value)
{
    // The leading newline and the " = " pin the match to a whole key: "level_min" would not match
    // inside "analog_level_min". The first key is found too, because the text has a header line
    // above it.
    const std::string head = "\n" + key + " = ";
    const size_t start = text.find(head);
    EXPECT_NE(start, std::string::npos) << key;
    const size_t end = text.find('\n', start + 1);
    if (value == nullptr) {
        // Erases from the newline before the key up to the one that ends its line, which stays, so
        // the neighbouring lines remain separate.
        text.erase(start, end - start);
    } else {
        text.replace(start + head.size(), end - start - head.size(), value);
    }
    return text;
}

// The text that a new default plan saves, key by key in the file's order.
const char kDefaultText[] = "\n[]\n"
                            "name = new plan\n"
                            "analog_level_min = 60\n"
                            "analog_level_max = 80\n"
                            "analog_va_1st_min = 10\n"
                            "analog_va_1st_max = 20\n"
                            "analog_va_2nd_min = 10\n"
                            "analog_va_2nd_max = 20\n"
                            "analog_va_nicam_min = 20\n"
                            "analog_va_nicam_max = 30\n"
                            "analog_cn_min = 43\n"
                            "pilot_level_min = 60\n"
                            "pilot_level_max = 80\n"
                            "pilot_cn_min = off\n"
                            "fm_level_min = 60\n"
                            "fm_level_max = 80\n"
                            "adj_delta_max = 3\n"
                            "all_delta_max = 15\n"
                            "andg_delta_min = 0\n"
                            "andg_delta_max = 10\n"
                            "digital_level_min = 50\n"
                            "digital_level_max = 80\n"
                            "digital_cn_min = 31\n"
                            "j83_level_min = 50\n"
                            "j83_level_max = 80\n"
                            "j83_cn_min = off\n"
                            "j83_qam64_mer_min = 31\n"
                            "j83_qam128_mer_min = 34\n"
                            "j83_qam256_mer_min = 37\n"
                            "j83_prers_max = 1E-7\n"
                            "dvbt_level_min = 50\n"
                            "dvbt_level_max = 80\n"
                            "dvbt_cn_min = off\n"
                            "dvbt_qpsk_mer_min = 13\n"
                            "dvbt_qam16_mer_min = 20\n"
                            "dvbt_qam64_mer_min = 27\n"
                            "dvbt_prev_max = 1E-6\n"
                            "dvbt_postv_max = 1E-7\n"
                            "dvbt2_level_min = 50\n"
                            "dvbt2_level_max = 80\n"
                            "dvbt2_cn_min = off\n"
                            "dvbt2_qpsk_mer_min = 8\n"
                            "dvbt2_qam16_mer_min = 14\n"
                            "dvbt2_qam64_mer_min = 19\n"
                            "dvbt2_qam256_mer_min = 24\n"
                            "dvbt2_prel_max = 1E-3\n"
                            "dvbt2_postl_max = 1E-6\n"
                            "\n\n";

// Slots that no key reads or writes. The default table below has 52 bytes; less these 7 that
// leaves 45, the number of keys in kDefaultText besides the name.
const int kSpareSlots[] = {20, 25, 26, 33, 34, 38, 40};

bool isSpare(int slot)
{
    for (int spare : kSpareSlots) {
        if (slot == spare) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(LmPlan, NewPlanHoldsTheDefaultsOrEveryLimitOff)
{
    int code = -1;
    Plan defaults(LmPlanNew(LMPLAN_NEW_DEFAULTS, &code));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(code, LMPLAN_OK);
    EXPECT_STREQ(defaults->name, "new plan");
    EXPECT_EQ(defaults->textFlags, 480u);
    EXPECT_EQ(LmPlanModified(defaults.get()), 0);
    // Indexed by slot, not in the order of the keys in the file. 127 is a limit that is off, as in
    // slot 19, pilot_cn_min. Spare slots hold 0, but the 0 in slot 0 is a real value,
    // andg_delta_min. BER limits are kept as exponents: the 6 in slot 41 is saved as dvbt_prev_max
    // = 1E-6.
    const uint8_t expected[LM_SLOT_COUNT] = {0,  10, 15, 3,  60, 60, 60,  50, 50, 50,  50,  80,  80,
                                             80, 80, 80, 80, 80, 43, 127, 0,  31, 127, 127, 127, 0,
                                             0,  31, 34, 37, 13, 20, 27,  0,  0,  8,   14,  19,  0,
                                             24, 0,  6,  3,  7,  7,  6,   10, 10, 20,  20,  20,  30};
    EXPECT_EQ(std::memcmp(defaults->limits, expected, LM_SLOT_COUNT), 0);

    Plan off(LmPlanNew(LMPLAN_NEW_ALL_OFF, &code));
    ASSERT_TRUE(off);
    EXPECT_EQ(code, LMPLAN_OK);
    for (int slot = 0; slot < LM_SLOT_COUNT; ++slot) {
        // Spare slots stay 0 even here. They have no key in the text, so another value would be
        // lost in a save and break the comparison of all limit bytes after loading.
        EXPECT_EQ(off->limits[slot], isSpare(slot) ? 0 : 127) << "slot " << slot;
    }
    EXPECT_EQ(LmPlanModified(off.get()), 0);

    Plan defaultAgain(LmPlanNewDefault(&code));
    ASSERT_TRUE(defaultAgain);
    EXPECT_EQ(std::memcmp(defaultAgain.get(), defaults.get(), sizeof(tLmPlan)), 0);

    code = -1;
    // An unknown mode gives null and an argument error; the call after the next shows that the
    // code pointer may be null on this path too.
    EXPECT_EQ(LmPlanNew(2, &code), nullptr);
    EXPECT_EQ(code, LMPLAN_ERR_ARGUMENT);
    EXPECT_EQ(LmPlanNew(-1, nullptr), nullptr);
}

TEST(LmPlan, ModifiedFollowsTheChecksumAndACopyReadsAsModified)
{
    Plan plan(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    ASSERT_TRUE(plan);
    LmSetLevelMin(plan.get(), LM_KIND_ANALOG, 61);
    EXPECT_EQ(LmPlanModified(plan.get()), 1);
    // Putting the old value back makes the plan unmodified again, because the answer comes from
    // comparing the content with the stored checksum, not from a flag set by the setters.
    LmSetLevelMin(plan.get(), LM_KIND_ANALOG, 60);
    EXPECT_EQ(LmPlanModified(plan.get()), 0);
    LmPlanSetName(plan.get(), "other");
    EXPECT_EQ(LmPlanModified(plan.get()), 1);
    EXPECT_EQ(LmPlanModified(nullptr), 0);

    int code = -1;
    Plan copy(LmPlanCopy(plan.get(), &code));
    ASSERT_TRUE(copy);
    EXPECT_EQ(code, LMPLAN_OK);
    // The copy takes over the content but not the checksum. With 0 stored there, it reads as
    // modified although nothing in it was changed.
    EXPECT_EQ(copy->crc, 0u);
    EXPECT_EQ(std::memcmp(copy->name, plan->name, sizeof copy->name), 0);
    EXPECT_EQ(std::memcmp(copy->limits, plan->limits, sizeof copy->limits), 0);
    EXPECT_EQ(copy->textFlags, plan->textFlags);
    EXPECT_EQ(LmPlanModified(copy.get()), 1);

    // Copying null is no failure: it gives a default plan with its checksum in place, so unlike a
    // real copy it reads as unmodified.
    Plan fromNull(LmPlanCopy(nullptr, &code));
    ASSERT_TRUE(fromNull);
    EXPECT_STREQ(fromNull->name, "new plan");
    EXPECT_EQ(LmPlanModified(fromNull.get()), 0);

    EXPECT_EQ(LmPlanFree(nullptr), LMPLAN_ERR_ARGUMENT);
}

TEST(LmPlan, NameKeepsSixteenCharactersAndIsClearedFirst)
{
    Plan plan(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    ASSERT_TRUE(plan);
    EXPECT_EQ(LmPlanSetName(plan.get(), "abcdefghijklmnopqrstuvwxyz"), LMPLAN_OK);
    EXPECT_STREQ(plan->name, "abcdefghijklmnop");
    EXPECT_EQ(LmPlanSetName(plan.get(), "ab"), LMPLAN_OK);
    // The initializer fills the rest of the array with zeros, so comparing the full size shows
    // that nothing of the longer name is left behind the new terminator.
    const char expected[LM_NAME_SIZE] = "ab";
    EXPECT_EQ(std::memcmp(plan->name, expected, LM_NAME_SIZE), 0);
    EXPECT_EQ(LmPlanSetName(plan.get(), nullptr), LMPLAN_ERR_ARGUMENT);
    EXPECT_EQ(LmPlanSetName(nullptr, "x"), LMPLAN_ERR_ARGUMENT);

    LmPlanSetName(plan.get(), "limits 1");
    char buffer[8] = "zzzzzzz";
    // The size counts the terminator: 4 bytes take "lim" from "limits 1".
    LmPlanGetName(plan.get(), buffer, 4);
    EXPECT_STREQ(buffer, "lim");
    LmPlanGetName(nullptr, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");

    // A record whose name fills all 17 bytes still gives a terminated text.
    std::memset(plan->name, 'x', LM_NAME_SIZE);
    // Larger than the name field, so the cut at 16 characters must come from LmPlanGetName and not
    // from the size of the buffer.
    char whole[32];
    LmPlanGetName(plan.get(), whole, sizeof whole);
    EXPECT_EQ(std::strlen(whole), 16u);
}

TEST(LmPlan, DefaultPlanSavesItsNameAndEveryKeyInFileOrder)
{
    Plan plan(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    ASSERT_TRUE(plan);
    EXPECT_EQ(saveText(plan.get()), kDefaultText);
}

TEST(LmPlan, AllOffPlanSavesEveryLimitAsOff)
{
    Plan plan(LmPlanNew(LMPLAN_NEW_ALL_OFF, nullptr));
    ASSERT_TRUE(plan);
    const std::string text = saveText(plan.get());
    int lines = 0;
    size_t position = text.find("name = new plan\n");
    ASSERT_NE(position, std::string::npos);
    // Steps past the name line; the walk then ends at the first empty line, where the newline
    // stands at position itself.
    position = text.find('\n', position) + 1;
    while (text.compare(position, 1, "\n") != 0) {
        const size_t end = text.find('\n', position);
        const std::string line = text.substr(position, end - position);
        EXPECT_EQ(line.substr(line.size() - 6), " = off") << line;
        ++lines;
        position = end + 1;
    }
    // Without the count, a text that broke off after a few keys would pass. The name line is not
    // counted.
    EXPECT_EQ(lines, LM_KEY_COUNT);
}

TEST(LmPlan, SavedPlansReadBackToTheSameRecord)
{
    Plan defaults(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    Plan off(LmPlanNew(LMPLAN_NEW_ALL_OFF, nullptr));
    // Ends of the ranges, the signed slots below zero and BER limits at both ends.
    Plan edges(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    ASSERT_TRUE(defaults && off && edges);
    LmPlanSetName(edges.get(), "Edges 16 chars!!");
    // Negative differences share the byte with the other limits: -30 is stored as 226 and has to
    // come back as the same byte.
    LmSetAndgDeltaMin(edges.get(), -30);
    LmSetAndgDeltaMax(edges.get(), -1);
    LmSetLevelMin(edges.get(), LM_KIND_DVBT2, 20);
    LmSetLevelMax(edges.get(), LM_KIND_FM, 120);
    LmSetPreBerMax(edges.get(), LM_KIND_DVBT, 3);
    LmSetPostBerMax(edges.get(), LM_KIND_J83, 8);
    LmSetCnMin(edges.get(), LM_KIND_ANALOG, LM_OFF);
    // The setters leave the stored checksum alone. It is renewed by hand because a loaded plan
    // carries the checksum of what was read, and the loop compares the two.
    edges->crc = LmPlanCrc(edges.get());

    for (const tLmPlan *plan : {defaults.get(), off.get(), edges.get()}) {
        int code = -1;
        Plan loaded = loadText(saveText(plan), &code);
        ASSERT_TRUE(loaded) << plan->name;
        EXPECT_EQ(code, LMPLAN_OK);
        EXPECT_EQ(std::memcmp(loaded->name, plan->name, sizeof plan->name), 0);
        EXPECT_EQ(std::memcmp(loaded->limits, plan->limits, sizeof plan->limits), 0) << plan->name;
        EXPECT_EQ(loaded->crc, plan->crc);
        EXPECT_EQ(LmPlanModified(loaded.get()), 0);
    }
}

TEST(LmPlan, LoadAcceptsValuesInRangeAndOffAndRefusesTheRest)
{
    // One changed line of the default text and the answer expected from the load. The last two
    // fields are looked at only after a successful load, so refused rows leave them 0.
    struct Case
    {
        const char *key;
        const char *value; // null: the key is missing
        int code;
        int slot;
        int stored; // the slot's byte after a successful load
    };
    // Limits are probed on both sides of a bound: -30 loads and -31 does not, 20 loads and 19 does
    // not. "off" must be in lower case, and a BER limit must be spelled 1E-n with a capital E, so
    // "6" and "1e-6" are refused. Ranges belong to the key: 1E-7 is too small for dvbt_prev_max,
    // yet it is the default of dvbt_postv_max.
    const Case cases[] = {
        {"pilot_cn_min", "off", LMPLAN_OK, 19, 127},
        {"pilot_cn_min", nullptr, LMPLAN_ERR_FORMAT, 0, 0},
        {"andg_delta_min", "-30", LMPLAN_OK, 0, uint8_t(-30)},
        {"andg_delta_min", "-31", LMPLAN_ERR_FORMAT, 0, 0},
        {"andg_delta_max", "30", LMPLAN_OK, 1, 30},
        {"andg_delta_max", "off", LMPLAN_OK, 1, 127},
        {"analog_level_min", "19", LMPLAN_ERR_FORMAT, 0, 0},
        {"analog_level_min", "20", LMPLAN_OK, 4, 20},
        {"analog_level_max", "121", LMPLAN_ERR_FORMAT, 0, 0},
        {"analog_level_max", "120", LMPLAN_OK, 11, 120},
        // Read as a 64-bit number, 4294967356 would wrap to 60.
        {"analog_level_min", "4294967356", LMPLAN_ERR_FORMAT, 0, 0},
        {"analog_level_min", "sixty", LMPLAN_ERR_FORMAT, 0, 0},
        {"analog_level_min", "60dB", LMPLAN_ERR_FORMAT, 0, 0},
        {"analog_level_min", "OFF", LMPLAN_ERR_FORMAT, 0, 0},
        {"dvbt_qpsk_mer_min", "2", LMPLAN_OK, 30, 2},
        {"dvbt2_qam256_mer_min", "21", LMPLAN_ERR_FORMAT, 0, 0},
        {"dvbt_prev_max", "1E-7", LMPLAN_ERR_FORMAT, 0, 0},
        {"dvbt_prev_max", "1E-3", LMPLAN_OK, 41, 3},
        {"dvbt_prev_max", "off", LMPLAN_OK, 41, 127},
        {"dvbt_prev_max", "6", LMPLAN_ERR_FORMAT, 0, 0},
        {"dvbt_prev_max", "1e-6", LMPLAN_ERR_FORMAT, 0, 0},
        {"dvbt2_postl_max", "1E-8", LMPLAN_OK, 45, 8},
        {"j83_prers_max", "1E-12", LMPLAN_ERR_FORMAT, 0, 0},
        {"name", nullptr, LMPLAN_ERR_FORMAT, 0, 0},
        {"name", "", LMPLAN_ERR_FORMAT, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + (c.value ? c.value : "(missing)"));
        int code = -1;
        Plan plan = loadText(withValue(kDefaultText, c.key, c.value), &code);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(plan != nullptr, c.code == LMPLAN_OK);
        if (plan) {
            EXPECT_EQ(plan->limits[c.slot], c.stored);
            EXPECT_EQ(LmPlanModified(plan.get()), 0);
        }
    }
}

TEST(LmPlan, LoadTakesKeysInAnyOrderAndWithoutTheSectionHeader)
{
    // The lines of the default text from last to first, with the header left out.
    std::string reversed;
    std::string text = kDefaultText;
    // Finds the newline that ends the last key line, just before the two blank ones. From there
    // the walk takes the line between two newlines and moves back. Index 3 is the newline that
    // closes the "[]" header, so the walk stops once the name line has been added.
    size_t end = text.rfind("\n\n\n");
    while (end != std::string::npos && end > 3) {
        const size_t start = text.rfind('\n', end - 1);
        const std::string line = text.substr(start + 1, end - start - 1);
        if (line != "[]") {
            reversed += line + "\n";
        }
        end = start;
    }
    int code = -1;
    Plan plan = loadText(reversed, &code);
    ASSERT_TRUE(plan);
    EXPECT_EQ(code, LMPLAN_OK);
    Plan defaults(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    // The whole record is compared, checksum and text flags included, so neither the order of the
    // keys nor the header may leave a trace in the plan.
    EXPECT_EQ(std::memcmp(plan.get(), defaults.get(), sizeof(tLmPlan)), 0);
}

TEST(LmPlan, LoadKeepsTheFirstSixteenCharactersOfALongName)
{
    int code = -1;
    Plan plan = loadText(withValue(kDefaultText, "name", "A rather long plan name"), &code);
    ASSERT_TRUE(plan);
    EXPECT_STREQ(plan->name, "A rather long pl");
    // A null dictionary is an argument error, unlike a dictionary with bad content, which is a
    // format error.
    EXPECT_EQ(LmPlanFromDict(nullptr, &code), nullptr);
    EXPECT_EQ(code, LMPLAN_ERR_ARGUMENT);
}

TEST(LmPlan, NameIsReadAloneFromADictionary)
{
    Dict dict = parse(withValue(kDefaultText, "name", "Cable head end"));
    ASSERT_TRUE(dict);
    char buffer[8] = "zzzzzzz";
    // Seven characters and the terminator fit into the 8 bytes. A cut name still counts as
    // success, while a null buffer or a size of 0 is an argument error.
    EXPECT_EQ(LmPlanNameFromDict(dict.get(), buffer, sizeof buffer), LMPLAN_OK);
    EXPECT_STREQ(buffer, "Cable h");
    EXPECT_EQ(LmPlanNameFromDict(dict.get(), nullptr, 8), LMPLAN_ERR_ARGUMENT);
    EXPECT_EQ(LmPlanNameFromDict(dict.get(), buffer, 0), LMPLAN_ERR_ARGUMENT);

    Dict noName = parse(withValue(kDefaultText, "name", ""));
    ASSERT_TRUE(noName);
    // Filled again so that the empty string below must have been written by the failing call.
    std::strcpy(buffer, "zz");
    EXPECT_EQ(LmPlanNameFromDict(noName.get(), buffer, sizeof buffer), LMPLAN_ERR_FORMAT);
    EXPECT_STREQ(buffer, "");
}

TEST(LmPlan, BerValueIsTenToTheMinusExponent)
{
    EXPECT_FLOAT_EQ(LmBerValue(0), 1.0f);
    EXPECT_FLOAT_EQ(LmBerValue(6), 1e-6f);
    EXPECT_FLOAT_EQ(LmBerValue(12), 1e-12f);
    // A limit that is off reads as 1, the same as exponent 0, which no error rate can exceed.
    // Exponents outside 0 to 12 give -1.
    EXPECT_FLOAT_EQ(LmBerValue(LM_OFF), 1.0f);
    EXPECT_FLOAT_EQ(LmBerValue(13), -1.0f);
    EXPECT_FLOAT_EQ(LmBerValue(-1), -1.0f);
}
