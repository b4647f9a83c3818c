/*
 * Tests editors built from several widgets, such as a number with a side or with an on/off switch.
 * The inner widgets are looked up by object name, driven by key or by call, and compared with the
 * one value the editor answers; an editor with a switch answers its off value while switched off.
 * Host supplies an active window for focus and counts the keys that escape an editor, so tests of
 * the key scheme end by expecting none.
 */
#include "editors/onoffeditors.h"
#include "editors/orbposwidget.h"
#include "editors/plswidget.h"

#include "satellites/satellite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Ostrel::Views;

namespace {

// A shown, active window around one editor, counting the keys that reach it unconsumed.
template <typename Editor>
struct Host : QWidget
{
    Editor *editor = new Editor(this);
    int keysPassedOn = 0;

    // Focus moves only within an active window, and the tests read QApplication::focusWidget(), so
    // the host waits here until it is active.
    Host()
    {
        (new QVBoxLayout(this))->addWidget(editor);
        show();
        QApplication::setActiveWindow(this);
        EXPECT_TRUE(QTest::qWaitForWindowActive(this, 5000));
    }
    // Modifier keys pressed on their own are no keys of the scheme.
    void keyPressEvent(QKeyEvent *e) override
    {
        // A keyClick with Ctrl, Shift or Alt first sends that modifier as a press of its own,
        // which would otherwise be counted.
        if (e->key() < Qt::Key_Shift || e->key() > Qt::Key_AltGr)
            ++keysPassedOn;
    }
    template <typename Part>
    Part *part(const char *name) const
    {
        return editor->template findChild<Part *>(QLatin1String(name));
    }
};

} // namespace

// Above 180 the editor shows the rest of the circle as west: 340.5 is 360 - 340.5 = 19.5 W. 0 E
// and 0 W stay apart as 0.0 and 360.0, so switching the side at 0 gives 360.0, and setting 1 then
// gives 359.0.
TEST(OrbPosWidget, ShowsZeroTo180EastOrWestAndAnswersDegreesEastward)
{
    const struct
    {
        double set;
        double shown;
        int side;
        double value;
    } cases[] = {
        {13.0, 13.0, 0, 13.0}, {340.5, 19.5, 1, 340.5}, {180.0, 180.0, 0, 180.0}, {360.0, 0.0, 1, 360.0}};
    OrbPosWidget widget;
    auto *spin = widget.findChild<QDoubleSpinBox *>(QStringLiteral("spin"));
    auto *combo = widget.findChild<QComboBox *>(QStringLiteral("combo"));
    ASSERT_TRUE(spin && combo);
    EXPECT_EQ(combo->itemText(0), QString::fromUtf8("°E"));
    EXPECT_EQ(combo->itemText(1), QString::fromUtf8("°W"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.set);
        widget.setValue(c.set);
        EXPECT_DOUBLE_EQ(spin->value(), c.shown);
        EXPECT_EQ(combo->currentIndex(), c.side);
        EXPECT_DOUBLE_EQ(widget.value(), c.value);
    }
    widget.setValue(0.0);
    QSignalSpy changed(&widget, &OrbPosWidget::valueChanged);
    combo->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(widget.value(), 360.0);
    spin->setValue(1.0);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_DOUBLE_EQ(widget.value(), 359.0);
}

TEST(PlsWidget, TheOffValueSwitchesItOffAnyOtherCodeOn)
{
    PlsWidget pls;
    pls.setMinimum(1);
    pls.setMaximum(262142);
    // 0 lies below the minimum of 1, so no code in the range can be mistaken for off.
    pls.setOffValue(0);
    auto *check = pls.findChild<QCheckBox *>(QStringLiteral("chbOn"));
    auto *spin = pls.findChild<QSpinBox *>(QStringLiteral("spinBox"));
    pls.setValue(0);
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(spin->isEnabled());
    EXPECT_EQ(pls.value(), 0u);
    QSignalSpy changed(&pls, &PlsWidget::valueChanged);
    pls.setValue(262142);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(spin->value(), 262142);
    EXPECT_EQ(pls.value(), 262142u);
    EXPECT_EQ(changed.count(), 0); // filling reports no change of its own
}

// R reads the typed number as a root code and replaces it by its gold code. Root 1 gives 0, which
// means off, and does not end the edit; root 5 gives a usable code, reports editingDone once and
// hides the editor.
TEST(PlsWidget, RootTakesTheTypedCodeAsARootAndOneMeansOff)
{
    Host<PlsWidget> host;
    PlsWidget *pls = host.editor;
    pls->setMinimum(1);
    // Higher than the 262142 of the other PLS tests, as the spin box would otherwise clamp the
    // 262144 used below and the refusal could not be tried.
    pls->setMaximum(300000);
    pls->setValue(100);
    auto *spin = host.part<QSpinBox>("spinBox");
    QSignalSpy done(pls, &PlsWidget::editingDone);

    spin->setValue(1);
    QTest::keyClick(spin, Qt::Key_R);
    EXPECT_FALSE(host.part<QCheckBox>("chbOn")->isChecked());
    EXPECT_EQ(pls->value(), 0u);
    EXPECT_EQ(done.count(), 0);

    pls->setValue(100);
    // Outside the root sequence: nothing changes, the editor stays.
    spin->setValue(262144);
    QTest::keyClick(spin, Qt::Key_R);
    EXPECT_EQ(spin->value(), 262144);
    EXPECT_EQ(pls->value(), 262144u);
    EXPECT_TRUE(pls->isVisible());
    EXPECT_EQ(done.count(), 0);

    spin->setValue(5);
    QTest::keyClick(spin, Qt::Key_R, Qt::ShiftModifier);
    EXPECT_EQ(pls->value(), unsigned(PlsRootToGold(5)));
    EXPECT_EQ(spin->value(), PlsRootToGold(5));
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(pls->isVisible());
    EXPECT_EQ(host.keysPassedOn, 0);
}

// The value is 0 while off, 1 (the minimum) once on, 2 after Up, 0 on Alt+Space and 2 again on the
// next Space, so the spin box keeps its number while off. The focus proxy changes with the switch:
// the check box while off, the spin box while on.
TEST(PlsWidget, KeysOfTheSchemeAreConsumedOnOrOff)
{
    Host<PlsWidget> host;
    PlsWidget *pls = host.editor;
    pls->setMinimum(1);
    pls->setMaximum(262142);
    pls->setValue(0);
    auto *check = host.part<QCheckBox>("chbOn");
    auto *spin = host.part<QSpinBox>("spinBox");
    pls->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), check);
    QTest::keyClick(check, Qt::Key_Up);
    QTest::keyClick(check, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(pls->value(), 0u);
    QTest::keyClick(check, Qt::Key_Space);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), spin);
    EXPECT_EQ(pls->focusProxy(), spin);
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(pls->value(), 2u);
    QTest::keyClick(spin, Qt::Key_Space, Qt::AltModifier);
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(pls->focusProxy(), check);
    EXPECT_EQ(pls->value(), 0u);
    QTest::keyClick(check, Qt::Key_G); // the buttons are off too
    EXPECT_TRUE(pls->isVisible());
    QTest::keyClick(check, Qt::Key_Space);
    QTest::keyClick(spin, Qt::Key_G);
    EXPECT_FALSE(pls->isVisible()); // Gold ends the edit
    EXPECT_EQ(pls->value(), 2u);
    EXPECT_EQ(host.keysPassedOn, 0);
}

TEST(OnOffSpinBox, AnswersTheOffValueWhileOffAndSpaceSwitchesFromEveryPart)
{
    Host<OnOffSpinBox> host;
    OnOffSpinBox *box = host.editor;
    box->setMinimum(-10);
    box->setMaximum(120);
    // The same number as the 2147483640 expected below, far outside -10 to 120, so it cannot be a
    // typed value.
    box->setOffValue(QVariant(0x7FFFFFF8));
    box->setValue(30);
    box->setOff(true);
    EXPECT_EQ(box->value(), QVariant(2147483640));
    auto *check = host.part<QCheckBox>("chbOn");
    auto *spin = host.part<QSpinBox>("spinBox");
    QSignalSpy changed(box, &OnOffSpinBox::valueChanged);

    QTest::keyClick(check, Qt::Key_Up);
    QTest::keyClick(check, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(spin->value(), 30);
    EXPECT_EQ(changed.count(), 0);

    for (QWidget *target : {static_cast<QWidget *>(check), static_cast<QWidget *>(box)}) {
        const bool wasOn = check->isChecked();
        QTest::keyClick(target, Qt::Key_Space);
        EXPECT_NE(check->isChecked(), wasOn);
    }
    // Off again after two switches; on once more from the spin box side.
    box->setOff(false);
    QTest::keyClick(spin, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(spin->isEnabled());
    // Three key presses have switched it so far; the lower bound leaves open whether setOff()
    // reports as well.
    EXPECT_GE(changed.count(), 3);
    QTest::keyClick(check, Qt::Key_Space);
    EXPECT_TRUE(spin->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), spin);
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(box->value(), QVariant(31));
    EXPECT_EQ(host.keysPassedOn, 0);
}

TEST(LmPlanBerWidget, StepsThroughItsExponentsAndAnswersOffWithoutAChoice)
{
    Host<LmPlanBerWidget> host;
    LmPlanBerWidget *ber = host.editor;
    auto *combo = host.part<QComboBox>("comboBox");
    auto *check = host.part<QCheckBox>("checkBox");
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(combo->isEnabled());
    ber->setOffValue(0x7FFFFFF8);
    for (int e = 3; e <= 9; ++e)
        ber->addItem(QStringLiteral("1E-%1").arg(e, 2, 10, QLatin1Char('0')), e);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("1E-03"));
    EXPECT_EQ(combo->itemText(6), QStringLiteral("1E-09"));
    // Unlike with PlsWidget, setting a value here does not switch the editor on; the choice is
    // kept and answered once setOff(false) is called.
    ber->setValue(5);
    EXPECT_EQ(ber->value(), 0x7FFFFFF8); // still off
    ber->setOff(false);
    EXPECT_EQ(ber->value(), 5);
    // Up goes to the next entry, from 5 to 6, where a plain QComboBox would go to the previous
    // one. At the last entry, 9, it stays.
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(ber->value(), 6);
    ber->setValue(9);
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(ber->value(), 9);
    // No entry holds 42, so nothing is chosen and the off value is answered although the switch is
    // still on, as the Space below shows by turning it off.
    ber->setValue(42);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(ber->value(), 0x7FFFFFF8);
    QTest::keyClick(combo, Qt::Key_Space);
    EXPECT_FALSE(check->isChecked());
    QTest::keyClick(check, Qt::Key_Down);
    EXPECT_EQ(host.keysPassedOn, 0);
}
