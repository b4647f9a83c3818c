/*
 * Checks the level helpers, which treat dBuV as the base unit and reach dBmV and dBm by adding or
 * subtracting an offset. The conversions come first, then the unit names and printed texts, then
 * the scale of steps from 50 to 120 dBuV, whose labels are printed and parsed back. Tables drive
 * most tests, so one loop runs functions of the same signature. The host callbacks are
 * process-wide state, so the one test that needs Russian installs them through a scoped object
 * that clears them again.
 */
#include "base/hostcallbacks.h"
#include "base/levelunit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

int answerRussian()
{
    return 1;
}

// Puts the Russian language hook in force for the lifetime of the object. The destructor passes
// null for all nine callbacks, so a test that runs later does not inherit the language.
struct RussianHost
{
    RussianHost()
    {
        FmSetHostCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, answerRussian,
                           nullptr);
    }
    ~RussianHost()
    {
        FmSetHostCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
};

} // namespace

TEST(LevelUnits, ConvertByTheUnitsOffset)
{
    // The offsets are 60 for dBmV and 108.8 for dBm: 10 dBmV is 10 + 60 = 70 dBuV, and 70 dBuV is
    // 70 - 108.8 = -38.8 dBm. A unit number outside the three known ones leaves the level
    // unchanged in both directions.
    const struct
    {
        float (*convert)(float, int);
        float level;
        int unit;
        float expected;
    } cases[] = {
        {LevelToDbuv, 0.0f, LEVEL_UNIT_DBM, 108.8f},
        {LevelToDbuv, 10.0f, LEVEL_UNIT_DBMV, 70.0f},
        {LevelToDbuv, 70.0f, LEVEL_UNIT_DBUV, 70.0f},
        {LevelToDbuv, 33.0f, 5, 33.0f},
        {LevelToDbuv, 33.0f, -1, 33.0f},
        {LevelFromDbuv, 60.0f, LEVEL_UNIT_DBMV, 0.0f},
        {LevelFromDbuv, 70.0f, LEVEL_UNIT_DBM, -38.8f},
        {LevelFromDbuv, 33.0f, 5, 33.0f},
        {LevelToDbuvUnit, -40.0f, LEVEL_UNIT_DBM, 68.8f},
        {LevelToDbuvUnit, 33.0f, 5, 33.0f},
        {LevelFromDbuvUnit, 70.0f, LEVEL_UNIT_DBMV, 10.0f},
        {LevelFromDbuvUnit, 33.0f, 9, 33.0f},
    };
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(c.convert(c.level, c.unit), c.expected) << c.level << " in " << c.unit;
    // The current unit is dBuV here, so the level passes through with no offset.
    EXPECT_FLOAT_EQ(LevelToCurrentUnit(70.0f), 70.0f);
}

TEST(LevelUnits, NamesAreTheSameInBothLanguages)
{
    EXPECT_STREQ(LevelUnitName(LEVEL_UNIT_DBUV), "dBuV");
    EXPECT_STREQ(LevelUnitName(LEVEL_UNIT_DBMV), "dBmV");
    EXPECT_STREQ(LevelUnitName(LEVEL_UNIT_DBM), "dBm");
    EXPECT_STREQ(LevelUnitName(7), "dBuV");
    EXPECT_STREQ(LevelUnitNameCurrent(), "dBuV");
    // Compares pointers, not texts: the answer has to be the entry of the text table itself.
    EXPECT_EQ(LevelUnitNames(LEVEL_UNIT_DBM), TextPairAt(TEXT_DBM));
    // Declared this late so that the checks above run in English; it lasts to the end of the test.
    RussianHost russian;
    EXPECT_STREQ(LevelUnitName(LEVEL_UNIT_DBMV), "dBmV");
}

TEST(LevelText, PrintsTheLevelABlankAndTheUnit)
{
    // The two printers differ for an unknown unit: with unit 3 LevelText gives an empty text and
    // length 0, while LevelTextIn falls back to dBuV. Neither converts the level, so 10.0 with
    // dBmV prints as 10.0.
    const struct
    {
        int (*print)(char *, const char *, float, int);
        const char *format;
        float level;
        int unit;
        const char *text;
    } cases[] = {
        {LevelText, "%.1f", 54.5f, LEVEL_UNIT_DBUV, "54.5 dBuV"},
        {LevelText, "%.0f", -40.0f, LEVEL_UNIT_DBM, "-40 dBm"},
        {LevelText, "%5.2f", 1.0f, LEVEL_UNIT_DBMV, " 1.00 dBmV"},
        {LevelText, nullptr, 54.5f, LEVEL_UNIT_DBUV, ""},
        {LevelText, "%.1f", 54.5f, 3, ""},
        {LevelTextIn, "%.1f", 54.5f, 3, "54.5 dBuV"},
        {LevelTextIn, "%.1f", 10.0f, LEVEL_UNIT_DBMV, "10.0 dBmV"},
    };
    for (const auto &c : cases) {
        char buffer[64];
        // The filler makes the empty-text cases meaningful, since they pass only if a terminator
        // was written at the start.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(c.print(buffer, c.format, c.level, c.unit), int(std::strlen(c.text))) << c.text;
        EXPECT_STREQ(buffer, c.text);
    }
    char buffer[64];
    LevelTextCurrent(buffer, "%.1f", 70.0f);
    EXPECT_STREQ(buffer, "70.0 dBuV");
}

TEST(LevelStep, ScaleRunsFrom50To120DbuvInEveryUnit)
{
    const char *dbuv[] = {"50 dBuV", "60 dBuV",  "70 dBuV",  "80 dBuV",
                          "90 dBuV", "100 dBuV", "110 dBuV", "120 dBuV"};
    const char *dbmv[] = {"-10 dBmV", "0 dBmV",  "10 dBmV", "20 dBmV",
                          "30 dBmV",  "40 dBmV", "50 dBmV", "60 dBmV"};
    const char *dbm[] = {"-60 dBm", "-50 dBm", "-40 dBm", "-30 dBm", "-20 dBm", "-10 dBm", "0 dBm", "10 dBm"};
    // Indexed by unit number, so the rows must stay in the order dBuV, dBmV, dBm.
    const char *const *texts[] = {dbuv, dbmv, dbm};
    for (int unit = LEVEL_UNIT_DBUV; unit <= LEVEL_UNIT_DBM; ++unit) {
        for (int step = 1; step <= LEVEL_STEP_COUNT; ++step) {
            const char *expected = texts[unit][step - 1];
            char buffer[16];
            EXPECT_EQ(LevelStepText(step, unit, buffer), 1);
            EXPECT_STREQ(buffer, expected) << "step " << step << " unit " << unit;
            EXPECT_EQ(LevelStepIndex(expected, unit, '.'), step) << expected;
            // The parsed value counts units above the bottom of the scale, so step 3 gives (3 - 1)
            // * 10 = 20 whichever unit the label uses.
            EXPECT_EQ(LevelStepParse(expected, unit, '.'), (step - 1) * 10) << expected;
        }
    }
}

TEST(LevelStep, ValuesAreTenthsOfTheUnit)
{
    EXPECT_EQ(LevelStepValue(3, LEVEL_UNIT_DBUV), 700);
    EXPECT_EQ(LevelStepValue(3, LEVEL_UNIT_DBMV), 100);
    // The value keeps the exact offset, 70 - 108.8 = -38.8, while the label of the same step is
    // the round "-40 dBm".
    EXPECT_EQ(LevelStepValue(3, LEVEL_UNIT_DBM), -388);
    EXPECT_EQ(LevelStepValue(8, LEVEL_UNIT_DBUV), 1200);
    EXPECT_EQ(LevelStepValue(3, 6), 700);
    // Invalid steps use the value 0 (50 dBuV).
    for (const int invalid : {0, 9, -1}) {
        EXPECT_EQ(LevelStepValue(invalid, LEVEL_UNIT_DBUV), 500);
        char buffer[16];
        LevelStepText(invalid, LEVEL_UNIT_DBUV, buffer);
        EXPECT_STREQ(buffer, "50 dBuV");
    }
    char buffer[16];
    // The first argument is the distance above 50 dBuV, so 20 prints as 70; the unknown unit 6 is
    // shown as dBuV.
    LevelStepFormat(20, 6, buffer);
    EXPECT_STREQ(buffer, "70 dBuV");
    // Tenths are limited to the 16-bit range at both ends and do not wrap around.
    EXPECT_EQ(LevelStepTenths(1000000, LEVEL_UNIT_DBUV), INT16_MAX);
    EXPECT_EQ(LevelStepTenths(-1000000, LEVEL_UNIT_DBUV), INT16_MIN);
}

TEST(LevelStep, ParsesOnlyTextsEndingInTheUnit)
{
    // Must outlive the table, which keeps only a pointer into this string.
    const std::string longText = std::string(70, ' ') + "70 dBuV";
    const struct
    {
        const char *text;
        int unit;
        int decimal;
        int value;
        int step;
    } cases[] = {
        {"70 dBuV", LEVEL_UNIT_DBUV, '.', 20, 3},
        {"10 dBmV", LEVEL_UNIT_DBMV, '.', 20, 3},
        {"-40 dBm", LEVEL_UNIT_DBM, '.', 20, 3},
        {"-38.8 dBm", LEVEL_UNIT_DBM, '.', 21, -1},
        {"70,0 dBuV", LEVEL_UNIT_DBUV, ',', 20, 3},
        {"70.0 dBuV", LEVEL_UNIT_DBUV, 0, 20, 3},
        {"70 dBuV", 7, '.', 20, 3},
        {"71 dBuV", LEVEL_UNIT_DBUV, '.', 21, -1},
        {"70", LEVEL_UNIT_DBUV, '.', -1, -1},
        {"70 dBmV", LEVEL_UNIT_DBUV, '.', -1, -1},
        {"10 dBmV", LEVEL_UNIT_DBM, '.', -1, -1}, // " dBm" inside "dBmV" is no dBm suffix
        {"70 dBuV ", LEVEL_UNIT_DBUV, '.', -1, -1},
        {"abc dBuV", LEVEL_UNIT_DBUV, '.', -1, -1},
        {"99999 dBuV", LEVEL_UNIT_DBUV, '.', -1, -1}, // beyond 16-bit tenths
        {"1e4000 dBuV", LEVEL_UNIT_DBUV, '.', -1, -1},
        {longText.c_str(), LEVEL_UNIT_DBUV, '.', -1, -1}, // only 63 characters are read
        {nullptr, LEVEL_UNIT_DBUV, '.', -1, -1},
    };
    for (const auto &c : cases) {
        const char *shown = c.text ? c.text : "(null)";
        EXPECT_EQ(LevelStepParse(c.text, c.unit, c.decimal), c.value) << shown << " in " << c.unit;
        EXPECT_EQ(LevelStepIndex(c.text, c.unit, c.decimal), c.step) << shown << " in " << c.unit;
    }
}

TEST(DeviceSettings, ThePcFixesDbuvAndTvSystemZero)
{
    // Neither getter answers 9, so the checks show that both variables were really written.
    int unit = 9;
    int system = 9;
    EXPECT_EQ(DevLevelUnit(&unit), 1);
    EXPECT_EQ(unit, LEVEL_UNIT_DBUV);
    EXPECT_EQ(DevTvSystem(&system), 1);
    EXPECT_EQ(system, 0);
    EXPECT_EQ(DevLevelUnit(nullptr), 0);
    EXPECT_EQ(DevTvSystem(nullptr), 0);
}
