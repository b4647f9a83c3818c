/*
 * Shows whole hertz as megahertz and whole kSps as MSps, and turns the shown decimal back into an
 * integer on the step's grid. Both decimal boxes keep their limits as integers, divide them for Qt
 * in applyLimits, and read back through snapToStep and then saturated. The integer box remembers
 * its value on focus-in for Escape, and reports the keys registered with catchShortcut through a
 * signal.
 */
#include "editors/spinboxes.h"

#include "units.h"

#include <QKeyEvent>

#include <cmath>
#include <limits>

namespace Ostrel {
namespace Views {

namespace {
template <typename T>
T saturated(qint64 value)
{
    // Compared in 64 bits, before the cast could wrap: as quint32, -5 gives 0 and 4294967296 gives
    // 4294967295.
    if (value < qint64(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (value > qint64(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(value);
}
} // namespace

qint64 snapToStep(double value, double unit, quint32 step)
{
    // The grid counts from zero, not from a minimum: 1.0006 with unit 1000 and step 5 is 200.12
    // steps, so 200, and gives 1000. A step of 0 would otherwise divide by zero.
    const quint32 grid = step == 0 ? 1 : step;
    // std::llround rounds halves away from zero.
    const qint64 steps = std::llround(value * unit / double(grid));
    return steps * qint64(grid);
}

FrequencySpinBox::FrequencySpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    applyLimits();
    setDecimals(3);
    setSuffix(tr(" MHz"));
}

FrequencySpinBox::~FrequencySpinBox() = default;

void FrequencySpinBox::setLimits(int minimum, int maximum, unsigned step, int decimals)
{
    m_minimum = minimum;
    m_maximum = maximum;
    m_step = step;
    applyLimits();
    setDecimals(decimals);
}

void FrequencySpinBox::applyLimits()
{
    setMinimum(m_minimum / 1e6);
    setMaximum(m_maximum / 1e6);
    setSingleStep(m_step / 1e6);
}

void FrequencySpinBox::setFrequency(int hertz)
{
    setValue(Units::Frequency(hertz, 1.0).inPreferredUnit());
}

int FrequencySpinBox::frequency() const
{
    // With step 1000, a shown 11.7 is 11700 steps and gives 11700000; anything above 2147.483647
    // MHz reads as 2147483647.
    return saturated<qint32>(snapToStep(value(), 1e6, m_step));
}

SymbolRateSpinBox::SymbolRateSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    applyLimits();
    setDecimals(3);
    setSuffix(tr(" MSps"));
}

SymbolRateSpinBox::~SymbolRateSpinBox() = default;

void SymbolRateSpinBox::setLimits(unsigned minimum, unsigned maximum, unsigned step, int decimals)
{
    m_minimum = minimum;
    m_maximum = maximum;
    m_step = step;
    applyLimits();
    setDecimals(decimals);
}

void SymbolRateSpinBox::applyLimits()
{
    setMinimum(m_minimum / 1000.0);
    setMaximum(m_maximum / 1000.0);
    setSingleStep(m_step / 1000.0);
}

void SymbolRateSpinBox::setSymbolRate(unsigned ksps)
{
    setValue(Units::SymbolRate(ksps, 1000.0).inPreferredUnit());
}

unsigned SymbolRateSpinBox::symbolRate() const
{
    return saturated<quint32>(snapToStep(value(), 1000.0, m_step));
}

CustomSpinBox::CustomSpinBox(QWidget *parent) : QSpinBox(parent) {}

CustomSpinBox::~CustomSpinBox() = default;

void CustomSpinBox::catchShortcut(int key)
{
    if (!m_shortcuts.contains(key))
        m_shortcuts.append(key);
}

void CustomSpinBox::keyPressEvent(QKeyEvent *event)
{
    // Escape restores before the shortcut test, so a registered Escape does both: the value goes
    // back and the key is reported. A caught key returns without reaching the base class.
    if (event->key() == Qt::Key_Escape)
        setValue(m_savedValue);
    if (m_shortcuts.contains(event->key())) {
        emit catched(event->key());
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void CustomSpinBox::focusInEvent(QFocusEvent *event)
{
    m_savedValue = value();
    selectAll();
    // Not the spin box's own focus-in: it would reinterpret the text.
    QWidget::focusInEvent(event);
}

void CustomSpinBox::focusOutEvent(QFocusEvent *event)
{
    // Not the spin box's own focus-out, which would emit editingFinished on every leave.
    QWidget::focusOutEvent(event);
}

} // namespace Views
} // namespace Ostrel
