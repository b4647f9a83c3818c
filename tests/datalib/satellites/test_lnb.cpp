/*
 * Exercises the LNB profile API: presets, type and control rules, RF/IF conversion, slots, copies
 * and the INI-style text. Most tests create a profile, copy a preset into one of its slots, change
 * the slot through setters and read it back through getters or straight from the struct. Text runs
 * both ways: dumpProfile turns a profile into text, while lnbText and readProfile turn text into a
 * profile. Records are either free-standing, released by the caller, or slots that belong to a
 * profile; slots are held as raw pointers and must not be used after their profile is gone.
 */
#include "satellites/lnb.h"

#include "ini_text_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// unique_ptr does not call its deleter for a null pointer, so a failed creation or read needs no
// extra check before it goes out of scope.
struct ProfileDeleter
{
    void operator()(tLnbProfile *profile) const { LnbProfileFree(profile); }
};
using ProfilePtr = std::unique_ptr<tLnbProfile, ProfileDeleter>;

// For free-standing records such as presets and clones. LnbCfgFree refuses a slot of a profile
// with CFG_ERR_BAD_INPUT_PARAMETERS, which is why slot pointers are never wrapped in a CfgPtr.
struct CfgDeleter
{
    void operator()(tLnbCfg *record) const { LnbCfgFree(record); }
};
using CfgPtr = std::unique_ptr<tLnbCfg, CfgDeleter>;

// The number of inputs is the number of LNB slots. LnbProfileNew refuses 5 inputs and a capacity
// of 301, so callers stay within 4 and 300.
ProfilePtr makeProfile(uint32_t inputs = 4, uint32_t capacity = 8)
{
    // Starts at a value that is no named error, so the check for CFG_ERR_OK also proves that the
    // call wrote the code.
    int code = -1;
    ProfilePtr profile(LnbProfileNew(inputs, capacity, &code));
    EXPECT_EQ(code, CFG_ERR_OK);
    return profile;
}

// A profile slot holding preset i.
tLnbCfg *addPreset(tLnbProfile *profile, uint32_t i)
{
    // The preset is released when this function returns, while the slot stays in use, so the slot
    // has to hold its own copy. The result is null when the profile has no free slot.
    CfgPtr preset(LnbCfgPreset(i, nullptr));
    return LnbProfileAddLnb(profile, preset.get());
}

std::string dumpProfile(const tLnbProfile *profile)
{
    // Starts as null because a failed write leaves it untouched or null; the wrapper below then
    // never receives an uninitialised pointer.
    IniDict *raw = nullptr;
    EXPECT_EQ(LnbProfileToDict(profile, &raw), CFG_ERR_OK);
    IniText::Dict dict(raw);
    return IniText::dump(dict.get());
}

// Returns null on failure, with the reason in code. A header-only read is narrowed in two places:
// the parser gets kLnbHeaderKeys as its key list, and the transponder capacity passed to the
// reader is 0 instead of SAT_MAX_TRANSPONDERS.
ProfilePtr readProfile(const std::string &text, int headerOnly, int *code)
{
    // The dictionary ends with this function and the profile outlives it, so the profile must not
    // point into the dictionary.
    IniText::Dict dict = IniText::parse(text, headerOnly ? kLnbHeaderKeys : nullptr);
    return ProfilePtr(
        LnbProfileFromDict(dict.get(), headerOnly, headerOnly ? 0 : SAT_MAX_TRANSPONDERS, code));
}

// Flattens the oscillator rows to five numbers each, in the order frequency, band minimum, band
// maximum, polarisation, select. This is also the order in the text, so a two-row LNB gives ten
// numbers. A getter that answers -1 shows up as 4294967295 because of the casts.
std::vector<uint32_t> rowsOf(tLnbCfg *lnb)
{
    std::vector<uint32_t> out;
    for (int r = 0; r < LnbCfgLoCount(lnb); ++r) {
        const tLnbLo *row = LnbCfgLo(lnb, uint32_t(r));
        out.insert(out.end(), {uint32_t(LnbLoGetFreq(row)), uint32_t(LnbLoGetBandMin(row)),
                               uint32_t(LnbLoGetBandMax(row)), uint32_t(LnbLoGetPolarization(row)),
                               uint32_t(LnbLoGetSelect(row))});
    }
    return out;
}

std::vector<uint32_t> scrOf(const tLnbCfg *lnb)
{
    // The getter is not told the size of the array, so the array must have room for the largest
    // number of user bands.
    uint32_t mhz[8] = {};
    const int count = LnbCfgGetScrSlots(lnb, mhz);
    // A negative answer becomes an empty vector, so an error and an LNB without user bands look
    // the same to the callers.
    return std::vector<uint32_t>(mhz, mhz + (count > 0 ? count : 0));
}

// The one-line LNB section of a 1lo LNB with the given oscillator row, for the read tests.
std::string lnbText(const std::string &overrides)
{
    // Overrides have the form "|key = value|" and apply to the [lnb1] section alone. Key 1 of
    // [lnbsat] is the number of LNBs that follow.
    std::string text = "[lnbsat]\n0 = P\n1 = 1\n2 = rf\n3 = 0\n[lnb1]\n";
    const char *defaults[][2] = {{"0", "L"},
                                 {"1", "1lo"},
                                 {"2", "10750, 11700, 12750, 4, 0"},
                                 {"3", "0, 0, 0, 0, 0"},
                                 {"4", "0, 0, 0, 0, 0"},
                                 {"5", "0, 0, 0, 0, 0"},
                                 {"6", "no"},
                                 {"7", "13/18v"},
                                 {"8", "1"},
                                 {"9", "2"},
                                 {"10", "3"},
                                 {"11", "10_11_tb"},
                                 {"12", "0"},
                                 {"13", "2,a,ff"},
                                 {"14", "usals"},
                                 {"15", "7"}};
    // Keys without an override keep a default that reads correctly, so a test case changes one
    // value and any failure can be traced to it.
    for (const auto &entry : defaults) {
        const std::string key = std::string(entry[0]) + " = ";
        // The bar in front of the key is part of the search. Without it, key "1 = " would also be
        // found inside "|11 = sideways|" and the wrong line would be replaced.
        const size_t at = overrides.find("|" + key);
        if (at != std::string::npos) {
            // Starts one past the opening bar, or it would find that bar again. For "|15 = 256|"
            // the bars are at 0 and 9, so the eight characters "15 = 256" are copied.
            const size_t end = overrides.find('|', at + 1);
            text += overrides.substr(at + 1, end - at - 1) + "\n";
        } else {
            text += key + entry[1] + "\n";
        }
    }
    // Key 3 is the number of transponder lines, which start at key 4. The count and the lines have
    // to be changed together, since a count of 2 with one line is refused.
    return text + "[satellite1]\n0 = Sat\n1 = 130\n2 = dec 14,2026\n3 = 1\n4 = 11000,v,27500,34\n";
}

} // namespace

TEST(Lnb, ErrorNamesCoverTheTableAndAnswerUnknownOutsideIt)
{
    EXPECT_STREQ(CfgErrorName(CFG_ERR_OK), "CFG_ERR_OK");
    EXPECT_STREQ(CfgErrorName(CFG_ERR_FORMAT_ERROR), "CFG_ERR_FORMAT_ERROR");
    EXPECT_STREQ(CfgErrorName(CFG_ERR_TP_SKIPPED), "CFG_ERR_TP_SKIPPED");
    // That -1 has no name matters here, because the other tests use it to mean "code not written
    // yet".
    for (int code : {-1, 11, 12, 13, 19, 20}) {
        EXPECT_STREQ(CfgErrorName(code), "UNKNOWN_ERROR") << code;
    }
}

// The name is checked on the free-standing preset, the rest on its copy in a slot, because most
// getters need a record that has a profile.
TEST(Lnb, PresetsHoldTheirTypesOscillatorsAndUserBands)
{
    struct Case
    {
        const char *name;
        int type;
        int loControl;
        int polControl;
        // Both lists are in the order that rowsOf and scrOf deliver.
        std::vector<uint32_t> rows;
        std::vector<uint32_t> scr;
    };
    // The second preset has the band 3000..4200, wider than the 3400..4200 that LnbLoSetFreq gives
    // for 5150. Setting the frequency again would therefore narrow it.
    const Case cases[] = {
        {"LO_10750MHz", LNB_TYPE_1LO, 0, 1, {10750, 11700, 12750, 4, 0}, {}},
        {"LO_5150MHz", LNB_TYPE_1LO, 0, 1, {5150, 3000, 4200, 4, 0}, {}},
        {"Universal", LNB_TYPE_2LO, 1, 1, {9750, 10700, 11700, 4, 0, 10600, 11700, 12700, 4, 1}, {}},
        {"Universal SCR",
         LNB_TYPE_SCR,
         2,
         2,
         {9750, 10700, 11700, 4, 0, 10600, 11700, 12700, 4, 1},
         {1210, 1420, 1680, 2040}},
        {"3LO LNB",
         LNB_TYPE_3LO,
         0,
         0,
         {9670, 11037, 11450, 0, 0, 9922, 11770, 12070, 1, 0, 10000, 10950, 11280, 1, 1},
         {}},
        {"4LO LNB",
         LNB_TYPE_4LO,
         0,
         0,
         {12860, 11010, 11068, 0, 0, 13112, 10962, 11200, 1, 0,
          13435, 11704, 11941, 0, 1, 13138, 11704, 12188, 1, 1},
         {}},
        {"DLNB", LNB_TYPE_DLNB, 0, 0, {}, {}},
    };
    // An assertion that ends the test, because the loop below indexes the seven cases by preset
    // number.
    ASSERT_EQ(LnbCfgPresetCount(), 7);
    ProfilePtr profile = makeProfile(1);
    for (uint32_t i = 0; i < 7; ++i) {
        const Case &c = cases[i];
        CfgPtr preset(LnbCfgPreset(i, nullptr));
        ASSERT_NE(preset, nullptr);
        char name[32];
        EXPECT_EQ(LnbCfgGetNameOf(preset.get(), name, sizeof name), CFG_ERR_OK);
        EXPECT_STREQ(name, c.name);
        // A free-standing preset answers no getter; in a profile slot it does.
        EXPECT_EQ(LnbCfgGetType(preset.get()), -1);
        tLnbCfg *lnb = LnbProfileAddLnb(profile.get(), preset.get());
        ASSERT_NE(lnb, nullptr);
        EXPECT_EQ(LnbCfgGetType(lnb), c.type) << c.name;
        EXPECT_EQ(LnbCfgGetLoControl(lnb), c.loControl) << c.name;
        EXPECT_EQ(LnbCfgGetPolControl(lnb), c.polControl) << c.name;
        EXPECT_EQ(rowsOf(lnb), c.rows) << c.name;
        EXPECT_EQ(scrOf(lnb), c.scr) << c.name;
        // Empties the only slot of this profile; without it the next LnbProfileAddLnb would return
        // null.
        EXPECT_EQ(LnbProfileRemoveLnb(lnb), CFG_ERR_OK);
    }
    // The valid indexes are 0 to 6, so 7 is the first one refused.
    int code = -1;
    EXPECT_EQ(LnbCfgPreset(7, &code), nullptr);
    EXPECT_EQ(code, CFG_ERR_BAD_INPUT_PARAMETERS);
}

TEST(Lnb, TypeSetsTheOscillatorRowsAndControls)
{
    struct Case
    {
        uint32_t type;
        int loCount;
        int loControl;
        int polControl;
        std::vector<uint32_t> los;
        size_t scrCount;
    };
    const Case cases[] = {
        {LNB_TYPE_2LO, 2, 1, 1, {9750, 10600}, 0},
        {LNB_TYPE_1LO, 1, 0, 1, {10750}, 0},
        {LNB_TYPE_SCR, 2, 2, 2, {9750, 10600}, 4},
        {LNB_TYPE_3LO, 3, 0, 0, {9670, 9922, 10000}, 0},
        {LNB_TYPE_4LO, 4, 0, 0, {12860, 13112, 13435, 13138}, 0},
        {LNB_TYPE_DLNB, 0, 0, 0, {}, 0},
    };
    ProfilePtr profile = makeProfile(1);
    // The same slot goes through all the types, so a row also checks that nothing is left from the
    // type before it. Going from 4lo to dlnb, for example, takes it from four oscillators to none.
    tLnbCfg *lnb = addPreset(profile.get(), 0);
    for (const Case &c : cases) {
        ASSERT_EQ(LnbCfgSetType(lnb, c.type), CFG_ERR_OK);
        EXPECT_EQ(LnbCfgLoCount(lnb), c.loCount) << c.type;
        EXPECT_EQ(LnbCfgGetLoControl(lnb), c.loControl) << c.type;
        EXPECT_EQ(LnbCfgGetPolControl(lnb), c.polControl) << c.type;
        std::vector<uint32_t> los;
        for (int r = 0; r < LnbCfgLoCount(lnb); ++r) {
            los.push_back(uint32_t(LnbLoGetFreq(LnbCfgLo(lnb, uint32_t(r)))));
        }
        EXPECT_EQ(los, c.los) << c.type;
        EXPECT_EQ(scrOf(lnb).size(), c.scrCount) << c.type;
        // Rows beyond the count are cleared.
        EXPECT_EQ(lnb->lo[3].lo, c.loCount == 4 ? 13138u : 0u) << c.type;
    }
    // Not the code of any of the six types listed above.
    EXPECT_EQ(LnbCfgSetType(lnb, 6), CFG_ERR_BAD_INPUT_PARAMETERS);

    // "2lo" on a "1lo" LNB: the Universal oscillators with select codes 0 and 1.
    LnbCfgSetType(lnb, LNB_TYPE_1LO);
    LnbCfgSetType(lnb, LNB_TYPE_2LO);
    EXPECT_EQ(LnbLoGetFreq(LnbCfgLo(lnb, 0)), 9750);
    EXPECT_EQ(LnbLoGetFreq(LnbCfgLo(lnb, 1)), 10600);
    EXPECT_EQ(LnbLoGetSelect(LnbCfgLo(lnb, 0)), 0);
    EXPECT_EQ(LnbLoGetSelect(LnbCfgLo(lnb, 1)), 1);
}

// Polarisation code 0 is V and 4 is both. A setter can answer CFG_ERR_OK and still store something
// other than the value passed, because the LNB type and the current control decide which codes may
// stand. That is why the calls are followed by a read-back.
TEST(Lnb, ControlsBringSelectAndPolarisationCodesInLine)
{
    // Presets 0, 2, 4 and 3 give a 1lo, a 2lo, a 3lo and an scr LNB, one for each group of rules.
    ProfilePtr profile = makeProfile(4);
    tLnbCfg *one = addPreset(profile.get(), 0);
    tLnbCfg *two = addPreset(profile.get(), 2);
    tLnbCfg *three = addPreset(profile.get(), 4);
    tLnbCfg *scr = addPreset(profile.get(), 3);
    auto pols = [](tLnbCfg *lnb) {
        std::vector<int> out;
        for (int r = 0; r < LnbCfgLoCount(lnb); ++r) {
            out.push_back(LnbLoGetPolarization(LnbCfgLo(lnb, uint32_t(r))));
        }
        return out;
    };
    auto selects = [](tLnbCfg *lnb) {
        std::vector<int> out;
        for (int r = 0; r < LnbCfgLoCount(lnb); ++r) {
            out.push_back(LnbLoGetSelect(LnbCfgLo(lnb, uint32_t(r))));
        }
        return out;
    };

    // "1lo": polarisation control off turns "both" into V; the LO control stays off.
    EXPECT_EQ(LnbCfgSetPolControl(one, 0), CFG_ERR_OK);
    EXPECT_EQ(pols(one), (std::vector<int>{0}));
    EXPECT_EQ(LnbCfgSetPolControl(one, 2), CFG_ERR_OK);
    EXPECT_EQ(pols(one), (std::vector<int>{4}));
    EXPECT_EQ(LnbCfgSetLoControl(one, 1), CFG_ERR_OK);
    EXPECT_EQ(LnbCfgGetLoControl(one), 0);
    // Polarisation control is 2 at this point, so the single row must carry both polarisations:
    // the 1 is accepted but 4 is stored.
    EXPECT_EQ(LnbLoSetPolarization(LnbCfgLo(one, 0), 1), CFG_ERR_OK);
    EXPECT_EQ(pols(one), (std::vector<int>{4}));
    // With a single oscillator there is nothing to select between, so the code goes back to 0.
    EXPECT_EQ(LnbLoSetSelect(LnbCfgLo(one, 0), 1), CFG_ERR_OK);
    EXPECT_EQ(selects(one), (std::vector<int>{0}));
    // The getter also corrects a code that was set behind the control's back.
    one->lo[0].polarization = 0;
    EXPECT_EQ(LnbCfgGetPolControl(one), 2);
    EXPECT_EQ(pols(one), (std::vector<int>{4}));

    // "2lo": control off turns every "both" into V; LO control on forces selects 0 and 1.
    EXPECT_EQ(LnbCfgSetPolControl(two, 0), CFG_ERR_OK);
    EXPECT_EQ(pols(two), (std::vector<int>{0, 0}));
    // Swapped codes are planted in the struct directly, so that the LnbCfgSetLoControl call below
    // has something to put right.
    two->lo[0].select = 1;
    two->lo[1].select = 0;
    EXPECT_EQ(LnbCfgSetLoControl(two, 2), CFG_ERR_OK);
    EXPECT_EQ(LnbCfgGetLoControl(two), 2);
    EXPECT_EQ(selects(two), (std::vector<int>{0, 1}));
    EXPECT_EQ(LnbLoSetSelect(LnbCfgLo(two, 1), 0), CFG_ERR_OK);
    EXPECT_EQ(selects(two), (std::vector<int>{0, 1}));
    // Polarisation control was switched off above, so "both" is again stored as V.
    EXPECT_EQ(LnbLoSetPolarization(LnbCfgLo(two, 0), 4), CFG_ERR_OK);
    EXPECT_EQ(pols(two), (std::vector<int>{0, 0}));

    // "3lo" keeps both controls off with fixed codes.
    EXPECT_EQ(LnbCfgSetLoControl(three, 2), CFG_ERR_OK);
    EXPECT_EQ(LnbCfgSetPolControl(three, 1), CFG_ERR_OK);
    EXPECT_EQ(LnbCfgGetLoControl(three), 0);
    EXPECT_EQ(LnbCfgGetPolControl(three), 0);
    EXPECT_EQ(selects(three), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(pols(three), (std::vector<int>{0, 0, 1}));
    // The polarisation of a row is not frozen: 4 becomes 0 and does not fall back to the 1 the row
    // held before.
    EXPECT_EQ(LnbLoSetPolarization(LnbCfgLo(three, 2), 4), CFG_ERR_OK);
    EXPECT_EQ(pols(three), (std::vector<int>{0, 0, 0}));

    // "scr" keeps DiSEqC control with both polarisations on both rows.
    EXPECT_EQ(LnbCfgSetPolControl(scr, 0), CFG_ERR_OK);
    EXPECT_EQ(LnbCfgGetPolControl(scr), 2);
    EXPECT_EQ(LnbLoSetPolarization(LnbCfgLo(scr, 1), 1), CFG_ERR_OK);
    EXPECT_EQ(pols(scr), (std::vector<int>{4, 4}));

    // The accepted codes end at 2 for a control and at 4 for a polarisation; unlike the
    // corrections above, values beyond them are answered with an error.
    EXPECT_EQ(LnbCfgSetLoControl(two, 3), CFG_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(LnbLoSetPolarization(LnbCfgLo(two, 0), 5), CFG_ERR_BAD_INPUT_PARAMETERS);
}

// LnbLoSetFreq also fills in the band, from a table that depends on the LNB type. 9750 gives
// 10700..11700 on a 2lo but 0..0 on a 1lo. An oscillator that the table does not hold for the type
// is still accepted, only with a zero band, so a caller with a band of its own has to set it after
// the frequency.
TEST(Lnb, OscillatorFrequencyTakesItsBandFromTheKnownTable)
{
    struct Case
    {
        uint32_t type;
        uint32_t lo;
        uint32_t bandMin;
        uint32_t bandMax;
    };
    const Case cases[] = {
        {LNB_TYPE_1LO, 10750, 11700, 12750}, {LNB_TYPE_1LO, 5150, 3400, 4200},
        {LNB_TYPE_1LO, 3620, 2520, 2670},    {LNB_TYPE_1LO, 9750, 0, 0},
        {LNB_TYPE_2LO, 9750, 10700, 11700},  {LNB_TYPE_SCR, 11300, 12250, 12750},
        {LNB_TYPE_3LO, 10750, 0, 0},         {LNB_TYPE_4LO, 10500, 11450, 12200},
    };
    ProfilePtr profile = makeProfile(1);
    tLnbCfg *lnb = addPreset(profile.get(), 0);
    for (const Case &c : cases) {
        // The type must be set before the frequency, because the table lookup depends on it.
        LnbCfgSetType(lnb, c.type);
        tLnbLo *row = LnbCfgLo(lnb, 0);
        ASSERT_EQ(LnbLoSetFreq(row, c.lo), CFG_ERR_OK);
        EXPECT_EQ(LnbLoGetBandMin(row), int32_t(c.bandMin)) << c.type << " " << c.lo;
        EXPECT_EQ(LnbLoGetBandMax(row), int32_t(c.bandMax)) << c.type << " " << c.lo;
    }
    EXPECT_EQ(LnbLoSetFreq(LnbCfgLo(lnb, 0), 40001), CFG_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(LnbLoSetBandMax(LnbCfgLo(lnb, 0), 40001), CFG_ERR_BAD_INPUT_PARAMETERS);
    // The last case left the LNB as a 4lo, so its rows are 0 to 3 and 4 is the first index beyond
    // them.
    EXPECT_EQ(LnbCfgLo(lnb, 4), nullptr);
    EXPECT_EQ(LnbLoGetFreq(nullptr), -1);
}

// The IF is the distance between RF and oscillator, and both ends of a band must land within
// 950..2150 MHz. 9750 with 10700..11700 gives 950..1950 and fits; raising the upper end to 11950
// gives 2200 and fails. An oscillator inside its own band is refused as well.
TEST(Lnb, BandCheckMapsEveryBandIntoTheIfRange)
{
    struct Case
    {
        uint32_t type;
        uint32_t lo;
        uint32_t bandMin;
        uint32_t bandMax;
        int expected;
    };
    const Case cases[] = {
        {LNB_TYPE_2LO, 9750, 10700, 11700, CFG_ERR_OK},
        {LNB_TYPE_2LO, 9750, 10600, 11700, CFG_ERR_FORMAT_ERROR},  // IF 850
        {LNB_TYPE_2LO, 9750, 10700, 11950, CFG_ERR_FORMAT_ERROR},  // IF 2200
        {LNB_TYPE_1LO, 11000, 10700, 11700, CFG_ERR_FORMAT_ERROR}, // LO inside its band
        {LNB_TYPE_1LO, 5150, 3400, 4200, CFG_ERR_OK},              // inverted: IF 950..1750
        {LNB_TYPE_1LO, 5150, 3400, 4300, CFG_ERR_FORMAT_ERROR},    // inverted: IF 850
        {LNB_TYPE_1LO, 9750, 0, 11700, CFG_ERR_FORMAT_ERROR},
    };
    ProfilePtr profile = makeProfile(1);
    tLnbCfg *lnb = addPreset(profile.get(), 2);
    for (const Case &c : cases) {
        // Puts the other row back to its default, so that row 0 alone decides the result. On a 2lo
        // that other row is 10600 with 11700..12700, which gives 1100..2100 and fits.
        LnbCfgSetType(lnb, c.type);
        tLnbLo *row = LnbCfgLo(lnb, 0);
        // Written straight into the struct, since LnbLoSetFreq would replace the band with the one
        // from the table.
        row->lo = c.lo;
        row->bandMin = c.bandMin;
        row->bandMax = c.bandMax;
        EXPECT_EQ(LnbCfgCheckBands(lnb), c.expected) << c.lo << " " << c.bandMin << ".." << c.bandMax;
    }
    // Without oscillators there is no band that could fall outside the range, so the check passes.
    LnbCfgSetType(lnb, LNB_TYPE_DLNB);
    EXPECT_EQ(LnbCfgCheckBands(lnb), CFG_ERR_OK);
    EXPECT_EQ(LnbCfgCheckBands(nullptr), CFG_ERR_BAD_INPUT_PARAMETERS);
    // Every preset fits, the C-band one exactly at both IF limits.
    for (uint32_t i = 0; i < 7; ++i) {
        // The check works on a free-standing record, unlike the getters that answer -1 there. For
        // the 5150 preset the limits are 5150 - 4200 = 950 and 5150 - 3000 = 2150.
        CfgPtr preset(LnbCfgPreset(i, nullptr));
        EXPECT_EQ(LnbCfgCheckBands(preset.get()), CFG_ERR_OK) << i;
    }
}

// LnbRfToIf and LnbIfToRf work in kHz, while the rows hold MHz. There are three outcomes: a result
// inside the band, a result outside it that is still calculated but comes with
// CFG_ERR_OUT_OF_BAND, and refused input, which is handed back unchanged. A caller must look at
// the code, as the returned number alone does not tell these apart.
TEST(Lnb, RfAndIfConvertThroughAnOscillator)
{
    ProfilePtr profile = makeProfile(2);
    tLnbCfg *universal = addPreset(profile.get(), 2);
    tLnbCfg *cBand = addPreset(profile.get(), 0);
    LnbCfgSetType(cBand, LNB_TYPE_1LO);
    tLnbLo *c = LnbCfgLo(cBand, 0);
    // The table adds the band 3400..4200, and the IF limits checked further down follow from it:
    // 5150 - 4200 = 950 and 5150 - 3400 = 1750.
    LnbLoSetFreq(c, 5150);
    tLnbLo *low = LnbCfgLo(universal, 0);
    int code = -1;

    EXPECT_EQ(LnbRfToIf(low, 11000000, &code), 1250000);
    EXPECT_EQ(code, CFG_ERR_OK);
    // 12000 MHz is above the upper end of 11700, yet the difference 12000 - 9750 = 2250 is
    // delivered along with the code.
    EXPECT_EQ(LnbRfToIf(low, 12000000, &code), 2250000);
    EXPECT_EQ(code, CFG_ERR_OUT_OF_BAND);
    EXPECT_EQ(LnbIfToRf(low, 1250000, &code), 11000000);
    EXPECT_EQ(code, CFG_ERR_OK);
    // 2100 MHz is a valid IF, but 9750 + 2100 = 11850 lies above the band.
    EXPECT_EQ(LnbIfToRf(low, 2100000, &code), 11850000);
    EXPECT_EQ(code, CFG_ERR_OUT_OF_BAND);
    // 900 MHz is below the lowest IF of 950, so nothing is converted.
    EXPECT_EQ(LnbIfToRf(low, 900000, &code), 900000);
    EXPECT_EQ(code, CFG_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(LnbRfToIfMhz(low, 11000, &code), 1250);
    EXPECT_EQ(code, CFG_ERR_OK);
    // One above the highest IF of 2150.
    EXPECT_EQ(LnbIfToRfMhz(low, 2151, &code), 2151);
    EXPECT_EQ(code, CFG_ERR_BAD_INPUT_PARAMETERS);

    // An LO above its band inverts the spectrum.
    EXPECT_EQ(LnbLoInverted(c), 1);
    EXPECT_EQ(LnbLoGetIfMin(c), 950);
    EXPECT_EQ(LnbLoGetIfMax(c), 1750);
    // For an inverted row the subtraction is turned round: 5150 - 3800 = 1350. A higher RF
    // therefore gives a lower IF.
    EXPECT_EQ(LnbRfToIf(c, 3800000, &code), 1350000);
    EXPECT_EQ(code, CFG_ERR_OK);
    EXPECT_EQ(LnbIfToRfMhz(c, 1350, &code), 3800);
    EXPECT_EQ(code, CFG_ERR_OK);

    // An invalid row gives the input back with code 1.
    EXPECT_EQ(LnbRfToIf(nullptr, 11000000, &code), 11000000);
    EXPECT_EQ(code, CFG_ERR_BAD_INPUT_PARAMETERS);
    // This row is part of the struct, but it lies beyond the two rows of a 2lo and counts as
    // invalid.
    EXPECT_EQ(LnbRfToIf(&universal->lo[2], 11000000, &code), 11000000);
    EXPECT_EQ(code, CFG_ERR_BAD_INPUT_PARAMETERS);

    // Through any row: the highest-numbered row whose band holds the RF.
    int32_t ifKhz = 0;
    int row = -1;
    EXPECT_EQ(LnbRfToIfAnyLo(universal, 11000000, &ifKhz, &row), CFG_ERR_OK);
    EXPECT_EQ(row, 0);
    // 11700 is the upper end of row 0 and the lower end of row 1. Both ends belong to their band,
    // so both rows match and the higher one wins, with an IF of 11700 - 10600 = 1100 MHz.
    EXPECT_EQ(LnbRfToIfAnyLo(universal, 11700000, &ifKhz, &row), CFG_ERR_OK);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(ifKhz, 1100000);
    EXPECT_EQ(LnbRfToIfAnyLo(universal, 13000000, &ifKhz, &row), CFG_ERR_OUT_OF_BAND);
    universal->lo[1].polarization = 1;
    // Row 1 now has a different polarisation from the one asked for and is passed over, which
    // leaves row 0. At 12500 only row 1 has a fitting band, so the next call finds no row at all.
    EXPECT_EQ(LnbRfToIfPol(universal, 11700000, 4, &ifKhz, &row), CFG_ERR_OK);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(LnbRfToIfPol(universal, 12500000, 4, &ifKhz, &row), CFG_ERR_OUT_OF_BAND);
    EXPECT_EQ(LnbRfToIfAnyLo(nullptr, 11000000, &ifKhz, &row), CFG_ERR_BAD_INPUT_PARAMETERS);
}

TEST(Lnb, OscillatorClassesAndSeparateIfRanges)
{
    ProfilePtr profile = makeProfile(1);
    tLnbCfg *lnb = addPreset(profile.get(), 2);
    EXPECT_EQ(LnbCfgLoClass(lnb), 1);
    EXPECT_EQ(LnbCfgIfRangesApart(lnb), 0); // 950..1950 and 1100..2100 overlap
    struct Case
    {
        uint32_t lo;
        int loClass;
    };
    // The class numbers do not rise with the frequency: 5150 gives 0, while 5149, just below the
    // boundary, gives 4.
    for (const Case &c :
         {Case{17000, 2}, Case{16150, 2}, Case{8550, 1}, Case{5150, 0}, Case{5149, 4}, Case{3599, 3}}) {
        LnbCfgSetType(lnb, LNB_TYPE_1LO);
        LnbCfgLo(lnb, 0)->lo = c.lo;
        EXPECT_EQ(LnbCfgLoClass(lnb), c.loClass) << c.lo;
    }
    // A single oscillator has no second range to be apart from, so the answer is 0.
    EXPECT_EQ(LnbCfgIfRangesApart(lnb), 0);
    LnbCfgSetType(lnb, LNB_TYPE_3LO); // 1367..1780 and 1848..2148 are apart
    // The third row, 10000 with 10950..11280, gives 950..1280 and overlaps neither of the other
    // two.
    EXPECT_EQ(LnbCfgIfRangesApart(lnb), 1);
    LnbCfgSetType(lnb, LNB_TYPE_DLNB);
    EXPECT_EQ(LnbCfgLoClass(lnb), 6);
    // A DLNB has no rows and still answers 1, whereas the single-row LNB above answers 0.
    EXPECT_EQ(LnbCfgIfRangesApart(lnb), 1);
    EXPECT_EQ(LnbCfgLoClass(nullptr), 5);
}

// Satellites belong to the inputs, not to the LNBs. When an LNB moves down a slot, it takes on the
// satellite of its new input and leaves the former one behind.
TEST(Lnb, RemovingAnLnbMovesTheLaterOnesDownAndKeepsTheSatellites)
{
    ProfilePtr profile = makeProfile(4);
    addPreset(profile.get(), 0);
    tLnbCfg *second = addPreset(profile.get(), 2);
    addPreset(profile.get(), 5);
    SatSetName(profile->satellites[1], "Second input");
    // The pointer is kept in order to check identity: slot 1 must still lead to this very object
    // afterwards, not to an equal copy.
    tSatellite *input1 = profile->satellites[1];

    EXPECT_EQ(LnbProfileRemoveLnb(second), CFG_ERR_OK);
    ASSERT_EQ(LnbProfileLnbCount(profile.get()), 2);
    // Fetched again after the removal, because slot 1 now holds the LNB that was third.
    tLnbCfg *moved = LnbProfileLnb(profile.get(), 1);
    EXPECT_EQ(LnbCfgIndex(moved), 1);
    EXPECT_EQ(LnbCfgGetType(moved), LNB_TYPE_4LO);
    EXPECT_EQ(LnbCfgGetSatellite(moved), input1);
    // Rows can name their LNB and their own index, and after the move they must answer with the
    // new slot.
    for (uint32_t r = 0; r < 4; ++r) {
        EXPECT_EQ(LnbLoLnb(LnbCfgLo(moved, r)), moved) << r;
        EXPECT_EQ(LnbLoIndex(LnbCfgLo(moved, r)), int(r)) << r;
    }
    EXPECT_EQ(LnbProfileLnb(profile.get(), 2), nullptr);
    // This position is within the four inputs but no longer holds an LNB. It is reached through
    // the array because LnbProfileLnb returns null for it.
    EXPECT_EQ(LnbProfileRemoveLnb(&profile->records[2]), CFG_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(LnbProfileRemoveLnb(nullptr), CFG_ERR_BAD_INPUT_PARAMETERS);
}

TEST(Lnb, ProfileSlotsLimitsAndModifiedState)
{
    int code = -1;
    EXPECT_EQ(LnbProfileNew(5, 0, &code), nullptr);
    EXPECT_EQ(code, CFG_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(LnbProfileNew(1, 301, &code), nullptr);
    EXPECT_EQ(code, CFG_ERR_BAD_INPUT_PARAMETERS);
    // Zero inputs are not treated as a bad parameter; the failure is reported as a memory
    // allocation error.
    EXPECT_EQ(LnbProfileNew(0, 0, &code), nullptr);
    EXPECT_EQ(code, CFG_ERR_MEMORY_ALLOCATION_ERROR);

    ProfilePtr profile = makeProfile(2);
    char name[32];
    LnbProfileGetName(profile.get(), name, sizeof name);
    EXPECT_STREQ(name, "new config");
    EXPECT_EQ(LnbProfileModified(profile.get()), 0);
    // A null source is allowed and still takes up a slot.
    tLnbCfg *lnb = LnbProfileAddLnb(profile.get(), nullptr);
    ASSERT_NE(lnb, nullptr);
    EXPECT_EQ(LnbProfileModified(profile.get()), 1);
    // Adding an LNB changes the profile, but the new LNB itself counts as unmodified until one of
    // its own values changes.
    EXPECT_EQ(LnbCfgModified(lnb), 0);
    LnbProfileMarkSaved(profile.get());
    EXPECT_EQ(LnbProfileModified(profile.get()), 0);
    LnbCfgSetMotorParam(lnb, 9);
    EXPECT_EQ(LnbCfgModified(lnb), 1);
    EXPECT_EQ(LnbProfileModified(profile.get()), 1);
    LnbProfileMarkSaved(profile.get());
    // A change to the satellite of an input also counts as a change to the profile.
    SatAddDefaultTp(LnbCfgGetSatellite(lnb), nullptr);
    EXPECT_EQ(LnbProfileModified(profile.get()), 1);
    LnbProfileMarkSaved(profile.get());
    // Makes a profile that was just marked as saved count as modified, although none of its data
    // changed.
    LnbProfileClearCrc(profile.get());
    EXPECT_EQ(LnbProfileModified(profile.get()), 1);

    EXPECT_NE(LnbProfileAddLnb(profile.get(), nullptr), nullptr);
    // The profile has two inputs and both are taken now, so no slot is left.
    EXPECT_EQ(LnbProfileAddLnb(profile.get(), nullptr), nullptr);

    // Setters answer 1 for values out of range.
    EXPECT_EQ(LnbCfgSetToneBurstInput(lnb, 3), CFG_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(LnbCfgSetDiseqc10Input(lnb, 5), CFG_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(LnbCfgSetDiseqc11Input(lnb, 17), CFG_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(LnbCfgSetMotorParam(lnb, 256), CFG_ERR_BAD_INPUT_PARAMETERS);
    // A null array is refused when a count comes with it, but accepted with count 0, as the next
    // call shows.
    EXPECT_EQ(LnbCfgSetScrSlots(lnb, nullptr, 4), CFG_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(LnbCfgSetScrSlots(lnb, nullptr, 0), CFG_ERR_OK);
    // Only the low eight bits of a value are kept, so 0x1AB is read back as 0xAB.
    const uint32_t bytes[] = {0x1AB, 0x02};
    EXPECT_EQ(LnbCfgSetBytes(lnb, bytes, 2), CFG_ERR_OK);
    uint32_t out[16] = {};
    EXPECT_EQ(LnbCfgGetBytes(lnb, out), 2);
    EXPECT_EQ(out[0], 0xABu);
    // The limit is 16 bytes. The count has to be refused before any byte is read, because this
    // array holds just two.
    EXPECT_EQ(LnbCfgSetBytes(lnb, bytes, 17), CFG_ERR_BAD_INPUT_PARAMETERS);

    // Switch order "no" clears the three switch inputs.
    LnbCfgSetToneBurstInput(lnb, 2);
    LnbCfgSetDiseqc10Input(lnb, 4);
    LnbCfgSetDiseqc11Input(lnb, 16);
    // The inputs were first set to their highest values, 2, 4 and 16, so that there is something
    // to clear.
    EXPECT_EQ(LnbCfgSetSwitchOrder(lnb, 0), CFG_ERR_OK);
    EXPECT_EQ(LnbCfgGetToneBurstInput(lnb), 0);
    EXPECT_EQ(LnbCfgGetDiseqc10Input(lnb), 0);
    EXPECT_EQ(LnbCfgGetDiseqc11Input(lnb), 0);
}

TEST(Lnb, ClonesCopiesAndEquality)
{
    ProfilePtr a = makeProfile(2);
    ProfilePtr b = makeProfile(2);
    tLnbCfg *first = addPreset(a.get(), 3);
    tLnbCfg *other = addPreset(b.get(), 0);
    EXPECT_EQ(LnbProfileEqual(a.get(), b.get()), CFG_ERR_NOT_EQUAL);
    // The copy takes over the contents but not the owner: the destination stays in its own
    // profile, and its rows name the destination as their LNB.
    EXPECT_EQ(LnbCfgCopy(other, first), CFG_ERR_OK);
    EXPECT_EQ(LnbCfgProfile(other), b.get());
    EXPECT_EQ(LnbLoLnb(LnbCfgLo(other, 1)), other);
    // The compare functions answer with a code, CFG_ERR_EQUAL or CFG_ERR_NOT_EQUAL, and not with a
    // truth value, so their result must be compared with one of these names.
    EXPECT_EQ(LnbCfgEqual(first, other), CFG_ERR_EQUAL);
    EXPECT_EQ(LnbProfileEqual(a.get(), b.get()), CFG_ERR_EQUAL);
    // The comparison of profiles includes the satellites. One extra transponder makes them differ,
    // and carrying the satellite over to the other profile makes them equal again.
    SatAddDefaultTp(LnbCfgGetSatellite(other), nullptr);
    EXPECT_EQ(LnbProfileEqual(a.get(), b.get()), CFG_ERR_NOT_EQUAL);
    EXPECT_EQ(LnbCfgSetSatellite(first, LnbCfgGetSatellite(other)), CFG_ERR_OK);
    EXPECT_EQ(LnbProfileEqual(a.get(), b.get()), CFG_ERR_EQUAL);

    CfgPtr clone(LnbCfgClone(first, nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(LnbLoLnb(LnbCfgLo(clone.get(), 0)), clone.get());
    // The setter works on the free-standing clone, and the change must not reach the slot it was
    // cloned from.
    EXPECT_EQ(LnbCfgSetMotorControl(clone.get(), 2), CFG_ERR_OK);
    EXPECT_EQ(LnbCfgEqual(first, clone.get()), CFG_ERR_NOT_EQUAL);
    EXPECT_EQ(LnbCfgGetMotorControl(first), 0);
    // A profile's slot is not released as a free-standing record.
    EXPECT_EQ(LnbCfgFree(first), CFG_ERR_BAD_INPUT_PARAMETERS);
    // LnbCfgCopy above left the owner in place; assigning null removes it, and the getters then
    // answer -1.
    EXPECT_EQ(LnbCfgAssign(other, nullptr), CFG_ERR_OK);
    EXPECT_EQ(LnbCfgGetType(other), -1); // no owner any more
    EXPECT_EQ(LnbProfileEqual(a.get(), nullptr), CFG_ERR_BAD_INPUT_PARAMETERS);
}

// Pins the text down to its blank lines, so any change to key order, spacing or wording shows
// here. The LNB has two oscillators, yet keys 4 and 5 are still written, filled with zeros.
TEST(Lnb, SatlnbTextIsWrittenSectionBySection)
{
    ProfilePtr profile = makeProfile(4, 2);
    LnbProfileSetName(profile.get(), "Roof");
    tLnbCfg *lnb = addPreset(profile.get(), 3);
    LnbCfgSetName(lnb, "Cable");
    // Command bytes are written after their count, in lower-case hexadecimal without leading
    // zeros, so these two become "2,a,ff".
    const uint32_t bytes[] = {0x0A, 0xFF};
    LnbCfgSetBytes(lnb, bytes, 2);
    LnbCfgSetMotorControl(lnb, 2);
    LnbCfgSetMotorParam(lnb, 7);
    tSatellite *sat = LnbCfgGetSatellite(lnb);
    SatSetName(sat, "Astro");
    SatSetOrbPos(sat, 3592);
    // The members are in the order year, month, day, and the text form is "dec 14,2026".
    SatSetUpdateDate(sat, tDate{2026, 12, 14});
    SatAddTpText(sat, "11229,h,22000,23,s2,8psk,isi,5,pls,262141", nullptr);
    EXPECT_EQ(dumpProfile(profile.get()), "\n[lnbsat]\n0 = Roof\n1 = 1\n2 = rf\n3 = 0\n\n"
                                          "\n[lnb1]\n0 = Cable\n1 = scr\n"
                                          "2 = 9750, 10700, 11700, 4, 0\n3 = 10600, 11700, 12700, 4, 1\n"
                                          "4 = 0, 0, 0, 0, 0\n5 = 0, 0, 0, 0, 0\n"
                                          "6 = diseqc\n7 = diseqc\n8 = 0\n9 = 0\n10 = 0\n11 = no\n"
                                          "12 = 4,1210,1420,1680,2040\n13 = 2,a,ff\n14 = usals\n15 = 7\n\n"
                                          "\n[satellite1]\n0 = Astro\n1 = 3592\n2 = dec 14,2026\n3 = 1\n"
                                          "4 = 11229,h,22000,23,s2,8psk,isi,5,pls,262141\n\n\n");
}

TEST(Lnb, SatlnbTextRoundTripsThroughTheDictionary)
{
    ProfilePtr profile = makeProfile(4, 4);
    LnbProfileSetName(profile.get(), "Every type");
    // The presets are a 2lo, an scr, a 4lo and the 5150 1lo, so the sections have different
    // numbers of oscillators and user bands.
    for (uint32_t preset : {2u, 3u, 5u, 1u}) {
        tLnbCfg *lnb = addPreset(profile.get(), preset);
        LnbCfgSetSwitchOrder(lnb, 2);
        LnbCfgSetDiseqc11Input(lnb, 16);
        LnbCfgSetToneBurstInput(lnb, preset == 1 ? 2 : 0);
        tSatellite *sat = LnbCfgGetSatellite(lnb);
        // Gives the four satellites different positions (200, 300, 500 and 100), so that a mix-up
        // of inputs would make the comparison fail.
        SatSetOrbPos(sat, 100 * preset);
        SatAddTpText(sat, "10714,h,22000,56,if,1200", nullptr);
        SatAddTpText(sat, "12000,v,27500,91,s2,32apsk", nullptr);
    }
    // A satellite copied in from a file without a date still writes a readable date.
    std::memset(&profile->satellites[3]->date, 0, sizeof(tDate));

    const std::string text = dumpProfile(profile.get());
    int code = -1;
    ProfilePtr back = readProfile(text, 0, &code);
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(code, CFG_ERR_OK);
    // A profile that was just read must not ask to be saved.
    EXPECT_EQ(LnbProfileModified(back.get()), 0);
    // The zero date was written as 1 January 1970, so the source needs the same date before the
    // two can compare as equal.
    profile->satellites[3]->date = tDate{1970, 1, 1};
    EXPECT_EQ(LnbProfileEqual(back.get(), profile.get()), CFG_ERR_EQUAL);
    // A second check that does not depend on what LnbProfileEqual looks at.
    EXPECT_EQ(dumpProfile(back.get()), text);
}

TEST(Lnb, HeaderOnlyReadTakesNamesPositionsAndDates)
{
    int code = -1;
    // The text is complete; the header-only mode alone decides what is left out.
    ProfilePtr profile = readProfile(lnbText(""), 1, &code);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(code, CFG_ERR_OK);
    char name[32];
    LnbProfileGetName(profile.get(), name, sizeof name);
    EXPECT_STREQ(name, "P");
    tLnbCfg *lnb = LnbProfileLnb(profile.get(), 0);
    LnbCfgGetName(lnb, name, sizeof name);
    EXPECT_STREQ(name, "L");
    // The type is not taken over, so there are no oscillators, and a capacity of 0 leaves no room
    // for transponders.
    EXPECT_EQ(LnbCfgLoCount(lnb), 0);
    tSatellite *sat = LnbCfgGetSatellite(lnb);
    EXPECT_EQ(sat->capacity, 0u);
    SatGetName(sat, name, sizeof name);
    EXPECT_STREQ(name, "Sat");
    EXPECT_EQ(sat->date.year, 2026);

    // The same text read in full, for contrast. Words become codes on the way: "10_11_tb" gives
    // switch order 1 and "usals" gives motor control 2.
    ProfilePtr full = readProfile(lnbText(""), 0, &code);
    ASSERT_NE(full, nullptr);
    lnb = LnbProfileLnb(full.get(), 0);
    EXPECT_EQ(LnbCfgGetType(lnb), LNB_TYPE_1LO);
    EXPECT_EQ(LnbCfgGetSwitchOrder(lnb), 1);
    EXPECT_EQ(LnbCfgGetDiseqc11Input(lnb), 3);
    EXPECT_EQ(LnbCfgGetMotorControl(lnb), 2);
    EXPECT_EQ(SatTpCount(LnbCfgGetSatellite(lnb)), 1);
}

// One bad value makes the whole read fail: the result is null, not a profile with gaps or
// defaults.
TEST(Lnb, ReadRejectsMissingAndOutOfRangeValues)
{
    struct Case
    {
        const char *overrides;
        int expected;
    };
    // The type word is read without regard to case. Command bytes are hexadecimal, so "100" means
    // 256 and no longer fits a byte. 4294967296 is 2 to the power of 32 and would wrap to a valid
    // 0 in 32 bits, so it must be refused before it is narrowed.
    const Case cases[] = {
        {"", CFG_ERR_OK},
        {"|1 = 1LO|", CFG_ERR_OK},
        {"|12 = 4,1,2,3,4|", CFG_ERR_OK},
        {"|13 = 20,1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,10|", CFG_ERR_OK}, // above 16 read as 16
        {"|12 = 3,1210,1420,1680|", CFG_ERR_FORMAT_ERROR},
        {"|12 = 4,1210,1420|", CFG_ERR_FORMAT_ERROR},
        {"|13 = 2,a,100|", CFG_ERR_FORMAT_ERROR},
        {"|13 = 2,a,zz|", CFG_ERR_FORMAT_ERROR},
        {"|1 = 5lo|", CFG_ERR_FORMAT_ERROR},
        {"|0 = |", CFG_ERR_FORMAT_ERROR},
        {"|2 = 40001, 11700, 12750, 4, 0|", CFG_ERR_FORMAT_ERROR},
        {"|2 = 10750, 11700, 12750, 5, 0|", CFG_ERR_FORMAT_ERROR},
        {"|2 = 10750, 11700, 12750|", CFG_ERR_FORMAT_ERROR},
        {"|6 = maybe|", CFG_ERR_FORMAT_ERROR},
        {"|8 = 3|", CFG_ERR_FORMAT_ERROR},
        {"|9 = -1|", CFG_ERR_FORMAT_ERROR},
        {"|10 = 17|", CFG_ERR_FORMAT_ERROR},
        {"|11 = sideways|", CFG_ERR_FORMAT_ERROR},
        {"|14 = none|", CFG_ERR_FORMAT_ERROR},
        {"|15 = 256|", CFG_ERR_FORMAT_ERROR},
        {"|15 = 4294967296|", CFG_ERR_FORMAT_ERROR},
    };
    for (const Case &c : cases) {
        int code = -1;
        ProfilePtr profile = readProfile(lnbText(c.overrides), 0, &code);
        EXPECT_EQ(code, c.expected) << c.overrides;
        EXPECT_EQ(profile != nullptr, c.expected == CFG_ERR_OK) << c.overrides;
    }
    int code = -1;
    // The count of 20 is cut to 16, and exactly 16 values follow. The last one, "10", is
    // hexadecimal and reads as 16.
    ProfilePtr bytes = readProfile(lnbText("|13 = 20,1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,10|"), 0, &code);
    ASSERT_NE(bytes, nullptr);
    uint32_t values[16] = {};
    EXPECT_EQ(LnbCfgGetBytes(LnbProfileLnb(bytes.get(), 0), values), 16);
    EXPECT_EQ(values[15], 0x10u);
    // A stored band replaces the one the known-LO table gives.
    ProfilePtr band = readProfile(lnbText("|2 = 10750, 11000, 12000, 4, 0|"), 0, &code);
    ASSERT_NE(band, nullptr);
    // For 10750 on a 1lo the table would give 11700.
    EXPECT_EQ(LnbLoGetBandMin(LnbCfgLo(LnbProfileLnb(band.get(), 0), 0)), 11000);

    // Profile and satellite sections.
    struct Whole
    {
        std::string text;
        int expected;
    };
    const std::string base = lnbText("");
    // Changes the first match in a fresh copy of the text. The search text must occur, or
    // std::string::replace throws, and it must be long enough to hit the right section, as short
    // keys such as "1 = 1" repeat.
    auto replace = [&base](const std::string &from, const std::string &to) {
        std::string text = base;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // A satellite needs its position and date, but it may lack a name. Five LNBs are too many, and
    // a count of 0 is accepted even though an [lnb1] section follows.
    const Whole wholes[] = {
        {replace("0 = P\n", "0 = \n"), CFG_ERR_FORMAT_ERROR},
        {replace("1 = 1\n2 = rf", "1 = 5\n2 = rf"), CFG_ERR_FORMAT_ERROR},
        {replace("[satellite1]\n0 = Sat\n1 = 130\n", "[satellite1]\n0 = Sat\n"), CFG_ERR_FORMAT_ERROR},
        {replace("1 = 130\n", "1 = 3601\n"), CFG_ERR_FORMAT_ERROR},
        {replace("2 = dec 14,2026\n", "2 = \n"), CFG_ERR_FORMAT_ERROR},
        {replace("3 = 1\n4 = 11000", "3 = 2\n4 = 11000"), CFG_ERR_FORMAT_ERROR},
        {replace("[satellite1]\n0 = Sat\n", "[satellite1]\n"), CFG_ERR_OK},
        {replace("1 = 1\n2 = rf", "1 = 0\n2 = rf"), CFG_ERR_OK},
    };
    for (const Whole &w : wholes) {
        int result = -1;
        ProfilePtr profile = readProfile(w.text, 0, &result);
        EXPECT_EQ(result, w.expected) << w.text;
    }
    // A null dictionary counts as a failed read, not as a bad parameter.
    EXPECT_EQ(LnbProfileFromDict(nullptr, 0, 300, &code), nullptr);
    EXPECT_EQ(code, CFG_ERR_FAILED_TO_READ);
}

TEST(Lnb, SaveFailsInsteadOfDroppingATransponderLine)
{
    ProfilePtr profile = makeProfile(1, 2);
    tLnbCfg *lnb = addPreset(profile.get(), 0);
    tSatellite *sat = LnbCfgGetSatellite(lnb);
    // The result is the index of the new row, or negative on failure, so it must be checked before
    // it is used on the array.
    const int at = SatAddTpText(sat, "40000,v,27500,34,unk", nullptr);
    ASSERT_GE(at, 0);
    // Set in the struct after the text was accepted. The number fits in 32 unsigned bits, but the
    // row can no longer be written, so the save as a whole must fail and leave no dictionary
    // behind.
    sat->transponders[at].symbolRate = 4000000000u;
    IniDict *dict = nullptr;
    EXPECT_EQ(LnbProfileToDict(profile.get(), &dict), CFG_ERR_FAILED_TO_WRITE);
    EXPECT_EQ(dict, nullptr);
}
