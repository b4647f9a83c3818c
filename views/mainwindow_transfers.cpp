// Main window: copying and moving between storages, downloading results, removing files and
// clearing sections, and the state of the pane buttons. Until these commands are built, their
// slots do nothing and the buttons that reach them stay disabled.
#include "mainwindow.h"

#include "ui_mainwindow.h"

#include "devicelist.h"
#include "treemodel.h"

namespace Ostrel {
namespace Views {

void MainWindow::on_localStorageView_currentRootChanged(QModelIndex index)
{
    ui->localStorageCwd->setText(localStorageModel->itemPath(index));
}

void MainWindow::on_deviceView_currentRootChanged(QModelIndex index)
{
    ui->devicesCwd->setText(deviceListModel->itemPath(index));
}

void MainWindow::on_localStorageView_clicked(QModelIndex) {}

void MainWindow::on_deviceView_clicked(QModelIndex) {}

void MainWindow::on_butRemoveLocal_clicked() {}

void MainWindow::on_butRemoveDevices_clicked() {}

void MainWindow::downloadAllResults(Models::Storage *, Models::Storage *) {}

void MainWindow::downloadAllResults(Models::Storage *) {}

void MainWindow::politeDownloadAllResults(Models::Storage *, Models::Storage *) {}

void MainWindow::politeDownloadAllResults(Models::Storage *) {}

void MainWindow::clearSections(QModelIndexList, Models::TreeModel *) {}

void MainWindow::removeFiles(QModelIndexList, Models::TreeModel *) {}

void MainWindow::onCopyItemsRequest(QList<Models::TreeItem *>, Models::TreeItem *) {}

void MainWindow::onMoveItemsRequest(QList<Models::TreeItem *>, Models::TreeItem *) {}

void MainWindow::onPopupClicked(QString) {}

} // namespace Views
} // namespace Ostrel
