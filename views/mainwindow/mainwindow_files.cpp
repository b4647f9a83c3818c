// Main window: opening files in tabs or in the default application, creating new files, and the
// current tab. Until the document views exist, nothing opens and no file is created.
#include "mainwindow/mainwindow.h"

namespace Ostrel {
namespace Views {

void MainWindow::openFile(Models::TreeItem *) {}

void MainWindow::openFileWithDefaultApp(Models::File *) {}

void MainWindow::createNewFile(QAbstractItemView *) {}

void MainWindow::on_mdiArea_currentChanged(int) {}

} // namespace Views
} // namespace Ostrel
