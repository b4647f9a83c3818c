/*
 * Checks values that carry a scale and a unit: naming the unit, normalizing to a readable one,
 * wrapping angles, stepping an edited number and formatting it. A quantity is its number times its
 * scale, so 474 with 1e6 is 474 MHz.
 */
#include "units.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace Ostrel::Units;

TEST(Units, FrequencyAndSymbolRateShowInTheirUnits)
{
    const Frequency f(474, 1e6);
    EXPECT_EQ(UnitsToString(f, true), QStringLiteral("474 MHz"));
    EXPECT_DOUBLE_EQ(f.inPreferredUnit(), 474.0);

    // The unit name follows the scale, here 1e3, while the preferred unit is fixed: 6875 thousand
    // symbols read as 6.875 million.
    const SymbolRate s(6875, 1e3);
    EXPECT_EQ(s.unitName(), QStringLiteral("kSps"));
    EXPECT_DOUBLE_EQ(s.inPreferredUnit(), 6.875);

    // No unit has the scale 100: the base unit names it.
    EXPECT_EQ(Frequency(5, 100.0).unitName(), QStringLiteral("Hz"));
    // For Frequency an integer second argument is a power of ten, so 9 means 1e9; the double 100.0
    // above is the scale itself.
    EXPECT_EQ(Frequency(1, 9).unitName(), QStringLiteral("GHz"));
}

TEST(Units, UnitlessValuesShowADecimalExponent)
{
    Value v(1500);
    v.normalize();
    EXPECT_DOUBLE_EQ(v.value(), 1.5);
    EXPECT_DOUBLE_EQ(v.scale(), 1000.0);
    EXPECT_EQ(UnitsToString(v, false), QStringLiteral("1.5E3"));
    // Asking for the unit leaves a trailing space, because the unit after it is empty.
    EXPECT_EQ(UnitsToString(v, true), QStringLiteral("1.5E3 "));

    Value small(0.5);
    small.normalize(); // between 0.001 and 1000 nothing changes
    EXPECT_DOUBLE_EQ(small.scale(), 1.0);
    EXPECT_EQ(UnitsToString(small, false), QStringLiteral("0.5"));
}

TEST(Units, NormalizePicksTheLargestFittingUnit)
{
    struct Case
    {
        Value value;
        double expectedValue;
        const char *unit;
    };
    // Normalizing also goes downwards, 0.5 MHz becoming 500 kHz, and zero keeps its unit. The
    // micro sign and "F" are separate literals because F is a hex digit and would be read as part
    // of the escape.
    const Case cases[] = {
        {Frequency(0, 1.0), 0.0, "Hz"},
        {Frequency(2.5e9, 1.0), 2.5, "GHz"},
        {Frequency(0.5, 1e6), 500.0, "kHz"},
        {Length(5000, 1), 5.0, "km"},
        {Capacitance(4.7e-6, 1), 4.7,
         "\xC2\xB5"
         "F"},
    };
    for (const Case &c : cases) {
        Value v = c.value;
        v.normalize();
        EXPECT_NEAR(v.value(), c.expectedValue, 1e-9) << c.unit;
        EXPECT_EQ(v.unitName(), QString::fromUtf8(c.unit));
    }
}

// The range includes -180 but not 180, so 190 becomes 190 - 360 = -170.
TEST(Units, AnglesWrapIntoTheHalfTurns)
{
    EXPECT_DOUBLE_EQ(wrapDegrees(190), -170.0);
    EXPECT_DOUBLE_EQ(wrapDegrees(-180), -180.0);
    EXPECT_DOUBLE_EQ(wrapDegrees(-190), 170.0);
    EXPECT_NEAR(wrapRadians(4.0), 4.0 - 6.2831855, 1e-6);
    Value a = Angle(370, 0.017453292519943295);
    a.normalize();
    EXPECT_NEAR(a.value(), 10.0, 1e-4);
    EXPECT_EQ(a.unitName(), QString::fromUtf8("\xC2\xB0"));
}

// 250 has its leading digit in the hundreds and moves by 10, 2500 moves by 100. The step does not
// drop below minStep: 9 moves by 1, and 0, which has no leading digit, moves by 0.1.
TEST(Units, StepValueMovesOneDecadeBelowTheLeadingDigit)
{
    struct Case
    {
        double minStep, start;
        int steps;
        double expected;
    };
    const Case cases[] = {
        {1, 250, 1, 260},    {1, 2500, 1, 2600}, {1, 0.5, 1, 2},
        {1, -250, -1, -260}, {1, 9, 1, 10},      {0.1, 0, 1, 0.1},
    };
    for (const Case &c : cases) {
        double v = c.start;
        stepValue(c.minStep, &v, c.steps);
        EXPECT_NEAR(v, c.expected, 1e-9) << c.start;
    }
    double untouched = 5;
    stepValue(0, &untouched, 1); // a step of 0 leaves the value alone instead of dividing by it
    EXPECT_EQ(untouched, 5);
}

// The digit count includes the zero before the point, so 0.125 at 3 digits keeps two decimals and
// gives 0.13. Digits before the point are never cut: 123456 stays whole.
TEST(Units, FixedDecimalsAndSignificantDigits)
{
    EXPECT_EQ(UnitsToStringPrec(Frequency(10.5, 1e6), 2, true), QStringLiteral("10.50 MHz"));
    EXPECT_EQ(UnitsToStringPrec(Frequency(12345.5, 1e6), 1, false), QStringLiteral("12345.5"));
    EXPECT_EQ(UnitsToStringDigits(Frequency(474.25, 1e6), 5, false), QStringLiteral("474.25"));
    EXPECT_EQ(UnitsToStringDigits(Frequency(0.125, 1e6), 3, false), QStringLiteral("0.13"));
    EXPECT_EQ(UnitsToStringDigits(Frequency(123456, 1e6), 3, false), QStringLiteral("123456"));
}
