// Spin boxes of the parameter cells: a frequency kept in hertz and shown in megahertz, a symbol
// rate kept in kSps and shown in MSps, and an integer box that reports chosen keys instead of
// handling them and goes back to its focus-in value on Escape.
#pragma once

#include <QDoubleSpinBox>
#include <QList>
#include <QSpinBox>

namespace Ostrel {
namespace Views {

// The whole number of steps nearest to value × unit (halves away from zero), times the step, in
// 64 bits. A step of 0 counts as one unit.
qint64 snapToStep(double value, double unit, quint32 step);

class FrequencySpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit FrequencySpinBox(QWidget *parent = nullptr);
    ~FrequencySpinBox() override;

    void setLimits(int minimum, int maximum, unsigned step, int decimals);
    void applyLimits();
    void setFrequency(int hertz);
    // The shown value in hertz, on the step's grid (saturated to the int range).
    int frequency() const;

private:
    qint32 m_minimum = 0;
    qint32 m_maximum = 100000;
    quint32 m_step = 1000;
};

class SymbolRateSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit SymbolRateSpinBox(QWidget *parent = nullptr);
    ~SymbolRateSpinBox() override;

    void setLimits(unsigned minimum, unsigned maximum, unsigned step, int decimals);
    void applyLimits();
    void setSymbolRate(unsigned ksps);
    // The shown value in kSps, on the step's grid (saturated to the unsigned range).
    unsigned symbolRate() const;

private:
    quint32 m_minimum = 0;
    quint32 m_maximum = 100000;
    quint32 m_step = 1000;
};

class CustomSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit CustomSpinBox(QWidget *parent = nullptr);
    ~CustomSpinBox() override;

    void catchShortcut(int key);

signals:
    void catched(int shortcut);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QList<int> m_shortcuts;
    int m_savedValue = 0;
};

} // namespace Views
} // namespace Ostrel
