#include "dialogs/aboutdevicedialog.h"

#include "ui_aboutdevicedialog.h"

#include "tree/storage.h"

#include <QHeaderView>
#include <QLayout>
#include <QScreen>

namespace Ostrel {
namespace Views {

AboutDeviceDialog::AboutDeviceDialog(Models::Storage *storage, QWidget *parent)
    : QDialog(parent), ui(new Ui::AboutDeviceDialog)
{
    ui->setupUi(this);
    QTableView *table = ui->tableView;
    if (storage)
        table->setModel(storage->deviceInfo());
    // The labels' column as wide as its longest label at the font and sheet in place, the values'
    // taking the rest; the dialog is made wide enough for both whole, within the screen. The columns
    // share what the (hidden) header holds inside its own frame.
    QHeaderView *columns = table->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::ResizeToContents);
    ensurePolished();
    const QAbstractItemView *cells = table;
    const QMargins frames = table->contentsMargins() + columns->contentsMargins();
    int width = frames.left() + frames.right() + qMax(0, cells->sizeHintForColumn(0)) +
                qMax(0, cells->sizeHintForColumn(1));
    if (const QScreen *shown = screen())
        width = qMin(width, shown->availableGeometry().width() - layout()->contentsMargins().left() -
                                layout()->contentsMargins().right());
    table->setMinimumWidth(width);
}

AboutDeviceDialog::~AboutDeviceDialog()
{
    delete ui;
}

} // namespace Views
} // namespace Ostrel
