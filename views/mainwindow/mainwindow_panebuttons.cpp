// Main window: the buttons above each pane (up, new file, remove) and their state, with the path
// shown beside them.
#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include "widgets/elidedpath.h"

#include "tree/devicelist.h"
#include "tree/treemodel.h"

namespace Ostrel {
namespace Views {

void MainWindow::on_butDevicesGoUp_clicked()
{
    ui->deviceView->goUp();
    // Clicking the button can take the keyboard focus, so it is handed back and the next key acts
    // on the pane's list.
    ui->deviceView->setFocus(Qt::OtherFocusReason);
}

void MainWindow::on_butLocalStorageGoUp_clicked()
{
    ui->localStorageView->goUp();
    ui->localStorageView->setFocus(Qt::OtherFocusReason);
}

void MainWindow::on_butAddDevices_clicked()
{
    createNewFile(ui->deviceView);
}

void MainWindow::on_butAddLocal_clicked()
{
    createNewFile(ui->localStorageView);
}

void MainWindow::on_butRemoveLocal_clicked()
{
    // A view that has no model yet has no selection model, and the empty list then ends the
    // command quietly. selectedRows(0) gives one index per row, and only for rows selected across
    // all their columns.
    const QModelIndexList rows = ui->localStorageView->selectionModel()
                                     ? ui->localStorageView->selectionModel()->selectedRows(0)
                                     : QModelIndexList();
    if (!rows.isEmpty())
        removeFiles(rows, localStorageModel.get());
}

void MainWindow::on_butRemoveDevices_clicked()
{
    const QModelIndexList rows = ui->deviceView->selectionModel()
                                     ? ui->deviceView->selectionModel()->selectedRows(0)
                                     : QModelIndexList();
    if (!rows.isEmpty())
        removeFiles(rows, deviceListModel.get());
}

// Sets the buttons by the item the pane stands in, its root, not by the kind of the selected rows.
// In a storage with a row selected, remove is on and add is off; in a section with nothing
// selected, it is the other way round.
void MainWindow::updatePaneButtons(QWidget *addButton, QWidget *removeButton, QAbstractItemView *view)
{
    auto *tree = qobject_cast<Models::TreeModel *>(view->model());
    // The cast also gives null for a view without a model; -1 then stands for no kind.
    const int kind = tree ? tree->itemKind(view->rootIndex()) : -1;
    const bool selected = view->selectionModel() && view->selectionModel()->hasSelection();
    removeButton->setEnabled((kind == Models::StorageItem || kind == Models::SectionItem) && selected);
    addButton->setEnabled(kind == Models::SectionItem);
}

void MainWindow::on_localStorageView_currentRootChanged(QModelIndex index)
{
    showElidedPath(ui->localStorageCwd, localStorageModel->itemPath(index));
    // The path comes from index but the buttons from the view's own rootIndex(), so the signal has
    // to come after the view has taken its new root.
    updatePaneButtons(ui->butAddLocal, ui->butRemoveLocal, ui->localStorageView);
}

void MainWindow::on_deviceView_currentRootChanged(QModelIndex index)
{
    showElidedPath(ui->devicesCwd, deviceListModel->itemPath(index));
    updatePaneButtons(ui->butAddDevices, ui->butRemoveDevices, ui->deviceView);
}

void MainWindow::on_localStorageView_clicked(QModelIndex)
{
    // A click can change the selection while the root stays, so the state is read from the view
    // and the clicked index is not needed.
    updatePaneButtons(ui->butAddLocal, ui->butRemoveLocal, ui->localStorageView);
}

void MainWindow::on_deviceView_clicked(QModelIndex)
{
    updatePaneButtons(ui->butAddDevices, ui->butRemoveDevices, ui->deviceView);
}

} // namespace Views
} // namespace Ostrel
