/*
 * Checks the number helpers: parsing with a chosen decimal separator, rounding to a step, absolute
 * values, byte checksums and binary search. The decimal point can come from the host through a
 * callback that reads a global, so tests which need another point install it with a scoped object.
 * Parsing tests share one case type and one checking function, in which NaN stands for a text that
 * is no number.
 */
#include "base/hostcallbacks.h"
#include "base/numutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

int g_point = '.';
int pointHook()
{
    return g_point;
}

// Installs a decimal-point hook answering the given character for the test's lifetime.
struct HostPoint
{
    // The character is stored before the hook is installed, so the hook cannot answer the one left
    // by an earlier test. Because g_point is shared, two of these objects must not overlap.
    explicit HostPoint(int point)
    {
        g_point = point;
        FmSetHostCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, pointHook);
    }
    ~HostPoint()
    {
        FmSetHostCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
};

struct ParseCase
{
    const char *text;
    int decimal;
    double value; // NaN: no number
};

void expectParses(const ParseCase &c)
{
    const long double got = ParseNumber(c.text, c.decimal);
    // NaN is unequal even to itself, so a refused text needs its own check and cannot go through
    // the comparison below.
    if (std::isnan(c.value))
        EXPECT_TRUE(std::isnan(got)) << (c.text ? c.text : "(null)") << " / " << c.decimal;
    else
        EXPECT_DOUBLE_EQ(double(got), c.value) << c.text << " / " << c.decimal;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The sign describes the element as seen from the key: 1 when the element is smaller, -1 when it
// is larger.
int compareInt(const void *base, int index, const void *key)
{
    const int element = static_cast<const int *>(base)[index];
    const int wanted = *static_cast<const int *>(key);
    return element < wanted ? 1 : element == wanted ? 0 : -1;
}

} // namespace

TEST(ParseNumber, ReadsTheWholeTextWithTheChosenSeparator)
{
    // A separator of 0 accepts both comma and point, any other value just that character. Leading
    // blanks are allowed, but whatever is left after the number, even one blank or a second comma,
    // makes the whole text no number.
    const ParseCase cases[] = {
        {"12,5", ',', 12.5}, {"12,5", 0, 12.5},    {"12.5", 0, 12.5},    {"12.5", '.', 12.5},
        {"-3", ',', -3.0},   {" 7", '.', 7.0},     {"1,2,5", ',', kNaN}, {"12.5x", '.', kNaN},
        {"12,5", '.', kNaN}, {"7 ", '.', kNaN},    {"", '.', kNaN},      {nullptr, '.', kNaN},
        {"abc", '.', kNaN},  {"1e3", '.', 1000.0}, {".", '.', kNaN},
    };
    for (const ParseCase &c : cases)
        expectParses(c);
    EXPECT_EQ(ParseNumber("0.1", '.'), 0.1L); // extended precision
}

TEST(ParseNumber, ReadsWithTheHostsDecimalPoint)
{
    HostPoint comma(',');
    EXPECT_EQ(DecimalPoint(), ',');
    // An explicit separator outranks the host's comma: "12.5" still parses with '.', and 0 still
    // takes either character.
    const ParseCase cases[] = {
        {"12,5", ',', 12.5}, {"12.5", ',', kNaN}, {"12.5", '.', 12.5}, {"12.5", 0, 12.5}, {"12,5", 0, 12.5},
    };
    for (const ParseCase &c : cases)
        expectParses(c);
}

TEST(DecimalPoint, IsThePointUnlessTheHostGivesAnotherCharacter)
{
    EXPECT_EQ(DecimalPoint(), '.');
    // 0x2C00 carries the code of a comma in its high byte, so it shows that the answer is judged
    // as a whole number.
    for (const int odd : {0, -1, int('x'), int('5'), 0x2C00}) {
        HostPoint host(odd);
        EXPECT_EQ(DecimalPoint(), '.') << odd;
    }
}

TEST(RoundToStep, RoundsToTheNearestMultipleAndNeverDividesByZero)
{
    const struct
    {
        float value, step, rounded;
    } cases[] = {
        {0.26f, 0.05f, 0.25f},  {0.0f, 5.0f, 0.0f}, {12.0f, 5.0f, 10.0f},   {12.5f, 5.0f, 15.0f},
        {-12.6f, 5.0f, -15.0f}, {7.4f, 0.0f, 7.4f}, {1e38f, 1e-38f, 1e38f},
    };
    for (const auto &c : cases) {
        const float got = RoundToStep(c.value, c.step);
        EXPECT_TRUE(std::isfinite(got)) << c.value << " / " << c.step;
        EXPECT_FLOAT_EQ(got, c.rounded) << c.value << " / " << c.step;
    }
}

TEST(Abs, MostNegativeIntegersStayAsTheyAre)
{
    EXPECT_EQ(AbsI8(-5), 5);
    // The positive counterpart, 128, does not fit a signed byte, so the value comes back
    // unchanged; the wider types follow the same rule.
    EXPECT_EQ(AbsI8(INT8_MIN), INT8_MIN);
    EXPECT_EQ(AbsI8(INT8_MAX), INT8_MAX);
    EXPECT_EQ(AbsI16(-300), 300);
    EXPECT_EQ(AbsI16(INT16_MIN), INT16_MIN);
    EXPECT_EQ(AbsI32(-70000), 70000);
    EXPECT_EQ(AbsI32(INT32_MIN), INT32_MIN);
    EXPECT_EQ(AbsI32(INT32_MIN + 1), INT32_MAX);
    EXPECT_EQ(AbsF32(-0.5f), 0.5f);
    EXPECT_EQ(AbsF64(-2.25), 2.25);
}

TEST(XorBytes, CombinesEveryByteAndReadsNoneForAnEmptyRange)
{
    const unsigned char bytes[] = {0x01, 0x02, 0x04, 0xF0};
    // The four bytes combine to 0xF7, and 0xF7 with the start value 0x80 gives 0x77.
    EXPECT_EQ(XorBytes(0x80, bytes, sizeof bytes), 0x77);
    EXPECT_EQ(XorBytes(0x80, bytes, 1), 0x81);
    // A zero-length allocation gives a non-null pointer with no readable byte behind it, so the
    // range must be judged by its count.
    const std::unique_ptr<unsigned char[]> empty(new unsigned char[0]);
    EXPECT_EQ(XorBytes(0x5A, empty.get(), 0), 0x5A);
    EXPECT_EQ(XorBytes(0x5A, nullptr, 4), 0x5A);
    EXPECT_EQ(Crc32Bytes(0xFFFFFFFFu, "123456789", 9), 0x0376E6E7u);
}

TEST(BinarySearch, FindsTheFirstMatchOrReportsTheNearestElementBelow)
{
    const int values[] = {1, 3, 5};
    const struct
    {
        int key, answer, nearest;
    } cases[] = {
        {4, -1, 1}, {3, 1, 1}, {1, 0, 0}, {5, 2, 2}, {0, -1, 0}, {6, -1, 2}, {2, -1, 0},
    };
    for (const auto &c : cases) {
        int nearest = 99;
        EXPECT_EQ(BinarySearch(values, 3, &c.key, compareInt, &nearest), c.answer) << c.key;
        EXPECT_EQ(nearest, c.nearest) << c.key;
    }
    const int same[] = {2, 2, 2, 2};
    const int two = 2;
    EXPECT_EQ(BinarySearch(same, 4, &two, compareInt, nullptr), 0);

    int nearest = 99;
    // With no elements or no comparator there is no nearest element either, and both results
    // become -1.
    EXPECT_EQ(BinarySearch(values, 0, &two, compareInt, &nearest), -1);
    EXPECT_EQ(nearest, -1);
    EXPECT_EQ(BinarySearch(values, 3, &two, nullptr, &nearest), -1);
    EXPECT_EQ(nearest, -1);
}
