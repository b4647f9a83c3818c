// Main window: the context menus of the two panes. Until they are built, no menu opens.
#include "mainwindow.h"

namespace Ostrel {
namespace Views {

void MainWindow::on_deviceView_customContextMenuRequested(QPoint) {}

void MainWindow::on_localStorageView_customContextMenuRequested(QPoint) {}

} // namespace Views
} // namespace Ostrel
