// The window with an analyser's identity: serial numbers, hardware and firmware versions and the
// MAC address from the storage's identity file, as a two-column table of the storage's own.
#pragma once

#include <QDialog>

namespace Ostrel {
namespace Models {
class Storage;
}

namespace Views {

namespace Ui {
class AboutDeviceDialog;
}

class AboutDeviceDialog : public QDialog
{
    Q_OBJECT

public:
    AboutDeviceDialog(Models::Storage *storage, QWidget *parent = nullptr);
    ~AboutDeviceDialog() override;

private:
    Ui::AboutDeviceDialog *ui;
};

} // namespace Views
} // namespace Ostrel
