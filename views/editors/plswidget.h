// The DVB-S2 physical-layer-scrambling code of a transponder: a check box switches scrambling on
// or off, the spin box holds the gold code, and Gold or Root take the typed number as a gold code
// or as a root code converted into the gold code. Space switches, Up and Down step, G and R act
// as the buttons; these keys are consumed whatever the state.
#pragma once

#include <QWidget>

namespace Ostrel {
namespace Views {

namespace Ui {
class PlsWidget;
}

class PlsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PlsWidget(QWidget *parent = nullptr);
    ~PlsWidget() override;

    void setMinimum(int minimum);
    int minimum() const;
    void setMaximum(int maximum);
    int maximum() const;
    void setOffValue(unsigned offValue);
    void setValue(int value);
    unsigned value() const { return m_value; }
    void stepUp();
    void stepDown();

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void valueChanged();
    // Gold or Root ended the edit: the code stands as it is now.
    void editingDone();

public slots:
    void on_butRoot_clicked();
    void on_butGold_clicked();
    void on_spinBox_editingFinished();
    void on_chbOn_toggled(bool checked);
    void toggleOnOff();
    void onValueChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void finishEdit();

    Ui::PlsWidget *ui;
    unsigned m_value = 0;
    unsigned m_offValue = 0;
};

} // namespace Views
} // namespace Ostrel
