/*
 * Checks the rounding to a step and the spin boxes built around it. The frequency and symbol rate
 * boxes show a scaled value but take limits and give readings in the smaller unit, rounded to the
 * step on reading. The custom box is tested for keys it reports instead of handling, and for
 * Escape and focus changes.
 */
#include "editors/spinboxes.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>

using namespace Ostrel::Views;

TEST(SnapToStep, NearestMultipleOnTheGridAtZeroHalvesAwayFromZero)
{
    // The expected result is value times unit, rounded to a multiple of step: 0.0504 * 1e6 =
    // 50400, which is 50.4 steps of 1000, so 50000. In the last row 0.75 of a step rounds up to a
    // whole one.
    const struct
    {
        double value;
        double unit;
        quint32 step;
        qint64 expected;
    } cases[] = {
        {0.0504, 1e6, 1000, 50000},
        {0.0506, 1e6, 1000, 51000},
        {0.0025, 1e6, 5000, 5000},   // half a step goes up
        {-0.0025, 1e6, 5000, -5000}, // and away from zero below it
        {-1.0, 1e6, 125000, -1000000},
        {175.25, 1e6, 125000, 175250000},
        {27.5, 1000, 1000, 28000},
        {27.5, 1000, 1, 27500},
        {1.2345678, 1e6, 0, 1234568},           // a step of 0 counts as one unit
        {3000.0, 1e6, 4000000000u, 4000000000}, // beyond 32 bits, no wrap
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " step " << c.step);
        EXPECT_EQ(snapToStep(c.value, c.unit, c.step), c.expected);
    }
}

TEST(FrequencySpinBox, ShowsMegahertzWithinItsLimitsAndReadsBackHertzOnTheStep)
{
    FrequencySpinBox box;
    EXPECT_DOUBLE_EQ(box.minimum(), 0.0);
    EXPECT_DOUBLE_EQ(box.maximum(), 0.1);
    EXPECT_EQ(box.suffix(), QStringLiteral(" MHz"));
    EXPECT_EQ(box.decimals(), 3);

    // Limits and step are in hertz, the last argument is the number of decimals: a step of 250000
    // becomes 0.25 MHz.
    box.setLimits(1000000, 3000000, 250000, 2);
    EXPECT_DOUBLE_EQ(box.minimum(), 1.0);
    EXPECT_DOUBLE_EQ(box.maximum(), 3.0);
    EXPECT_DOUBLE_EQ(box.singleStep(), 0.25);
    box.setFrequency(2000000);
    EXPECT_EQ(box.text(), QStringLiteral("2.00 MHz"));
    EXPECT_EQ(box.frequency(), 2000000);
    // 2130000 Hz is 8.52 steps of 250000, so it reads back as 9 steps, 2250000.
    box.setValue(2.13);
    EXPECT_EQ(box.frequency(), 2250000);

    // Negative offsets are signed all the way.
    box.setLimits(-2000000, 2000000, 125000, 3);
    box.setFrequency(-1500000);
    EXPECT_EQ(box.text(), QStringLiteral("-1.500 MHz"));
    EXPECT_EQ(box.frequency(), -1500000);
}

TEST(FrequencySpinBox, AStepOfZeroOrOneBeyondTheIntRangeNeitherDividesByZeroNorWraps)
{
    FrequencySpinBox box;
    box.setLimits(0, 5000000, 0, 6);
    box.setValue(1.234567);
    EXPECT_EQ(box.frequency(), 1234567);

    box.setLimits(0, INT_MAX, 4000000000u, 3);
    // 2.1e9 Hz is 0.525 of the step and rounds up to 4e9, beyond the upper limit, so the reading
    // stops at INT_MAX.
    box.setValue(2100.0);
    EXPECT_EQ(box.frequency(), INT_MAX);
}

TEST(SymbolRateSpinBox, ShowsMegasymbolsAndReadsBackKilosymbolsOnTheStep)
{
    SymbolRateSpinBox box;
    EXPECT_DOUBLE_EQ(box.maximum(), 100.0);
    EXPECT_EQ(box.suffix(), QStringLiteral(" MSps"));
    box.setSymbolRate(27500);
    EXPECT_EQ(box.text(), QStringLiteral("27.500 MSps"));
    // The text keeps 27.500 while the reading is rounded, here before any limits were set. With a
    // step of 1 below, the same rate reads back exactly.
    EXPECT_EQ(box.symbolRate(), 28000u);
    box.setLimits(1000, 45000, 1, 3);
    box.setSymbolRate(27500);
    EXPECT_EQ(box.symbolRate(), 27500u);
    // The value survives new limits, and a step of 0 reads like a step of 1.
    box.setLimits(1000, 45000, 0, 3);
    EXPECT_EQ(box.symbolRate(), 27500u);
}

TEST(CustomSpinBox, CaughtKeysAreReportedNotHandledWhateverTheModifiers)
{
    CustomSpinBox box;
    box.setRange(0, 100);
    box.setValue(7);
    box.catchShortcut(Qt::Key_Space);
    // Registered twice on purpose: one press must still give one signal.
    box.catchShortcut(Qt::Key_Space);
    QSignalSpy caught(&box, &CustomSpinBox::catched);
    QTest::keyClick(&box, Qt::Key_Space);
    QTest::keyClick(&box, Qt::Key_Space, Qt::ShiftModifier);
    ASSERT_EQ(caught.count(), 2); // once per press: the key is listed once
    EXPECT_EQ(caught.at(0).at(0).toInt(), int(Qt::Key_Space));
    EXPECT_EQ(box.value(), 7);
    // A key that was not registered still steps the value.
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.value(), 8);
}

TEST(CustomSpinBox, EscapeGoesBackToTheFocusInValueAndLeavingEmitsNoEditingFinished)
{
    QWidget window;
    auto *box = new CustomSpinBox(&window);
    // Exists only to take the focus away from the box.
    auto *other = new QSpinBox(&window);
    box->setRange(0, 100);
    box->setValue(20);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
    // The focus comes after setValue(20), so 20 is the value Escape returns to.
    box->setFocus();
    QSignalSpy finished(box, &QAbstractSpinBox::editingFinished);
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->value(), 22);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->value(), 20);
    other->setFocus();
    // A plain spin box emits editingFinished when it loses the focus; this one must stay silent
    // through the keys, Escape and leaving.
    EXPECT_EQ(finished.count(), 0);
}
