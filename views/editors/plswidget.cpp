#include "editors/plswidget.h"

#include "ui_plswidget.h"

#include "satellites/satellite.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>

namespace Ostrel {
namespace Views {

PlsWidget::PlsWidget(QWidget *parent) : QWidget(parent), ui(new Ui::PlsWidget)
{
    ui->setupUi(this);
    // The form's widths hold the captions at the smaller fonts; a larger one widens the buttons.
    ensurePolished();
    for (QPushButton *button : {ui->butGold, ui->butRoot})
        button->setMaximumWidth(qMax(button->maximumWidth(), button->sizeHint().width()));
    ui->spinBox->setEnabled(ui->chbOn->isChecked());
    connect(ui->spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &PlsWidget::onValueChanged);
    connect(ui->chbOn, &QCheckBox::stateChanged, this, &PlsWidget::onValueChanged);
    setFocusPolicy(Qt::StrongFocus);
    ui->spinBox->setFocusPolicy(Qt::StrongFocus);
    ui->chbOn->setFocusPolicy(Qt::StrongFocus);
    ui->spinBox->installEventFilter(this);
    ui->chbOn->installEventFilter(this);
    installEventFilter(this);
    setFocusProxy(ui->spinBox);
}

PlsWidget::~PlsWidget()
{
    delete ui;
}

void PlsWidget::setMinimum(int minimum)
{
    ui->spinBox->setMinimum(minimum);
}

int PlsWidget::minimum() const
{
    return ui->spinBox->minimum();
}

void PlsWidget::setMaximum(int maximum)
{
    ui->spinBox->setMaximum(maximum);
}

int PlsWidget::maximum() const
{
    return ui->spinBox->maximum();
}

void PlsWidget::setOffValue(unsigned offValue)
{
    m_offValue = offValue;
}

void PlsWidget::setValue(int value)
{
    m_value = unsigned(value);
    if (unsigned(value) == m_offValue) {
        ui->chbOn->setChecked(false);
        // Also when the box was clear already and no toggle moved the proxy off the spin box.
        setFocusProxy(ui->chbOn);
        return;
    }
    // The code first, so the spin box holds it when the switch gives it the focus; quietly, so the
    // off state in between is never reported.
    {
        const QSignalBlocker quiet(ui->spinBox);
        ui->spinBox->setValue(value);
    }
    ui->chbOn->setChecked(true);
}

void PlsWidget::stepUp()
{
    if (ui->spinBox->isEnabled())
        ui->spinBox->stepUp();
}

void PlsWidget::stepDown()
{
    if (ui->spinBox->isEnabled())
        ui->spinBox->stepDown();
}

bool PlsWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Space:
            toggleOnOff();
            return true;
        case Qt::Key_G:
            on_butGold_clicked();
            return true;
        case Qt::Key_R:
            on_butRoot_clicked();
            return true;
        case Qt::Key_Up:
            stepUp();
            return true;
        case Qt::Key_Down:
            stepDown();
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PlsWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (ui->chbOn->isChecked()) {
        ui->spinBox->setEnabled(true);
        ui->spinBox->setFocus();
    }
}

void PlsWidget::onValueChanged()
{
    const unsigned v = ui->chbOn->isChecked() ? unsigned(ui->spinBox->value()) : m_offValue;
    if (v == m_value)
        return;
    m_value = v;
    emit valueChanged();
}

void PlsWidget::on_chbOn_toggled(bool checked)
{
    if (checked) {
        ui->spinBox->setEnabled(true);
        ui->butGold->setEnabled(true);
        ui->butRoot->setEnabled(true);
        ui->spinBox->setFocus(Qt::OtherFocusReason);
        setFocusProxy(ui->spinBox);
        ui->spinBox->selectAll();
    } else {
        ui->chbOn->setFocus();
        ui->spinBox->setEnabled(false);
        ui->butGold->setEnabled(false);
        ui->butRoot->setEnabled(false);
        setFocusProxy(ui->chbOn);
    }
}

void PlsWidget::toggleOnOff()
{
    ui->chbOn->setFocus();
    ui->chbOn->toggle();
}

void PlsWidget::on_spinBox_editingFinished()
{
    // Switching off moves the focus out of the still enabled spin box, which ends its edit: the
    // off value must stay.
    if (ui->spinBox->isEnabled() && ui->chbOn->isChecked())
        m_value = unsigned(ui->spinBox->value());
}

void PlsWidget::on_butGold_clicked()
{
    if (!ui->butGold->isEnabled())
        return;
    ui->spinBox->setFocus();
    finishEdit();
}

void PlsWidget::on_butRoot_clicked()
{
    if (!ui->butRoot->isEnabled())
        return;
    const int root = ui->spinBox->value();
    if (root == 1) {
        // Root code 1 is gold code 0: no scrambling.
        ui->chbOn->setChecked(false);
        return;
    }
    const int gold = PlsRootToGold(uint32_t(root));
    // A number outside the root sequence has no gold code; the typed number stays as it is.
    if (gold < 0)
        return;
    m_value = unsigned(gold);
    ui->spinBox->setValue(gold);
    ui->spinBox->setFocus();
    finishEdit();
}

void PlsWidget::finishEdit()
{
    emit editingDone();
    close();
}

} // namespace Views
} // namespace Ostrel
