// Cell editors for values that can be switched off: a check box in front says whether the value
// is in force, and the value part beside it (an integer spin box, or a list of bit-error-rate
// exponents) is enabled only while it is ticked. Switched off, the editor answers the caller's
// off value. Space switches, Up and Down step; these keys are consumed whatever the state.
#pragma once

#include <QVariant>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QHBoxLayout;

namespace Ostrel {
namespace Views {

class CustomSpinBox;

class OnOffSpinBox : public QWidget
{
    Q_OBJECT

public:
    explicit OnOffSpinBox(QWidget *parent = nullptr);
    ~OnOffSpinBox() override;

    void setMinimum(int minimum);
    int minimum() const;
    void setMaximum(int maximum);
    int maximum() const;
    void setOffValue(const QVariant &offValue);
    void setOff(bool off);
    void setValue(int value);
    QVariant value() const;
    void stepUp();
    void stepDown();

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void valueChanged();

public slots:
    void on_chbOn_toggled(bool checked);
    void on_spinBox_catched(int key);
    void toggleOnOff();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QHBoxLayout *horizontalLayout;
    QWidget *compositeWidget;
    QHBoxLayout *horizontalLayout_2;
    QCheckBox *chbOn;
    CustomSpinBox *spinBox;
    QVariant m_offValue;
};

class LmPlanBerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LmPlanBerWidget(QWidget *parent = nullptr);
    ~LmPlanBerWidget() override;

    void addItem(const QString &text, int data);
    void setMinimum(int minimum) { m_minimum = minimum; }
    int minimum() const { return m_minimum; }
    void setMaximum(int maximum) { m_maximum = maximum; }
    int maximum() const { return m_maximum; }
    void setOffValue(int offValue) { m_offValue = offValue; }
    void setOff(bool off);
    void setValue(int value);
    int value() const;
    void stepUp();
    void stepDown();

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void valueChanged();

public slots:
    void on_checkBox_toggled(bool checked);
    void toggleOnOff();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QHBoxLayout *horizontalLayout;
    QWidget *compositeWidget;
    QHBoxLayout *horizontalLayout_2;
    QCheckBox *checkBox;
    QComboBox *comboBox;
    int m_offValue = 0;
    int m_minimum = 0;
    int m_maximum = 0;
};

} // namespace Views
} // namespace Ostrel
