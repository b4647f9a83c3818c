// A satellite's orbital position in degrees eastward (0 to 360), shown the way installers read
// it: 0 to 180 degrees with East or West.
#pragma once

#include <QWidget>

namespace Ostrel {
namespace Views {

namespace Ui {
class OrbPosWidget;
}

class OrbPosWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OrbPosWidget(QWidget *parent = nullptr);
    ~OrbPosWidget() override;

    double value() const;
    void setValue(double degrees);
    void setSingleStep(double step);
    double singleStep() const;

signals:
    void valueChanged();

private:
    Ui::OrbPosWidget *ui;
};

} // namespace Views
} // namespace Ostrel
