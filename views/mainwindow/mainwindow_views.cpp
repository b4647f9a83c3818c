// Main window: the map of open file views keyed by their file's uuid, and the closing of tabs.
#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include "documentviews/fileview.h"

namespace Ostrel {
namespace Views {

// The old uuid is not passed in, so the entry is found by its view. It goes before the new one is
// added, which keeps a view from staying under two keys; a view not in the map yet is simply
// added.
void MainWindow::updateFileUuid(FileView *fileView, QUuid uuid)
{
    for (auto it = openFiles.begin(); it != openFiles.end(); ++it) {
        if (it.value() == fileView) {
            // The erase makes the iterator invalid, so the loop has to end here.
            openFiles.erase(it);
            break;
        }
    }
    openFiles.insert(uuid, fileView);
}

void MainWindow::removeFileView(FileView *view)
{
    for (auto it = openFiles.begin(); it != openFiles.end(); ++it) {
        if (it.value() == view) {
            openFiles.erase(it);
            break;
        }
    }
    // Deleted only after its entry is gone, so that the map never points to a dead view.
    delete view;
}

void MainWindow::closeFileView(int index)
{
    // An index without a tab gives null and ends the close below.
    const QPointer<FileView> view = qobject_cast<FileView *>(ui->mdiArea->widget(index));
    if (!view)
        return;
    // Its questions and its save serve events.
    if (!view->politeClose() || !view)
        return;
    ui->localStorageView->syncModel();
    ui->deviceView->syncModel();
    removeFileView(view);
    // Comes after the delete, which takes the tab away: closing the only tab leaves a count of 0
    // and disables the actions.
    updateFileActions();
}

void MainWindow::updateFileActions()
{
    const bool anyOpen = ui->mdiArea->count() > 0;
    for (QAction *action : {ui->actionCloseCurrentFile, ui->actionNextFile, ui->actionPreviousFile})
        action->setEnabled(anyOpen);
}

void MainWindow::on_mdiArea_tabCloseRequested(int index)
{
    if (index >= 0)
        closeFileView(index);
}

void MainWindow::on_actionCloseCurrentFile_triggered()
{
    const int current = ui->mdiArea->currentIndex();
    if (current >= 0)
        closeFileView(current);
}

} // namespace Views
} // namespace Ostrel
