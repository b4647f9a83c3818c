/*
 * Splits one angle into a number and a side for display and joins them again when asked. No copy
 * of the angle is kept: the spin box and the combo box hold the state, and a change in either goes
 * out as valueChanged.
 */
#include "editors/orbposwidget.h"

#include "ui_orbposwidget.h"

namespace Ostrel {
namespace Views {

namespace {
enum Side
{
    East = 0,
    West = 1
};
} // namespace

OrbPosWidget::OrbPosWidget(QWidget *parent) : QWidget(parent), ui(new Ui::OrbPosWidget)
{
    ui->setupUi(this);
    connect(ui->spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &OrbPosWidget::valueChanged);
    connect(ui->combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OrbPosWidget::valueChanged);
}

OrbPosWidget::~OrbPosWidget()
{
    delete ui;
}

double OrbPosWidget::value() const
{
    const double shown = ui->spin->value();
    return ui->combo->currentIndex() == West ? 360.0 - shown : shown;
}

void OrbPosWidget::setValue(double degrees)
{
    // 180.0 itself stays East; 341.0 becomes 19.0 West, which value() turns back into 360.0 - 19.0
    // = 341.0.
    if (degrees > 180.0) {
        ui->spin->setValue(360.0 - degrees);
        ui->combo->setCurrentIndex(West);
    } else {
        ui->spin->setValue(degrees);
        ui->combo->setCurrentIndex(East);
    }
}

void OrbPosWidget::setSingleStep(double step)
{
    ui->spin->setSingleStep(step);
}

double OrbPosWidget::singleStep() const
{
    return ui->spin->singleStep();
}

} // namespace Views
} // namespace Ostrel
