#include "dialogs/aboutdevicedialog.h"

#include "ui_aboutdevicedialog.h"

#include "tree/storage.h"

#include <QHeaderView>

namespace Ostrel {
namespace Views {

AboutDeviceDialog::AboutDeviceDialog(Models::Storage *storage, QWidget *parent)
    : QDialog(parent), ui(new Ui::AboutDeviceDialog)
{
    ui->setupUi(this);
    if (storage)
        ui->tableView->setModel(storage->deviceInfo());
    ui->tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

AboutDeviceDialog::~AboutDeviceDialog()
{
    delete ui;
}

} // namespace Views
} // namespace Ostrel
