// Main window: the notices of the popup, and the count of running operations (the tree's
// operation signals and the window's own commands) that holds a download offer back.
#include "mainwindow/mainwindow.h"

#include "devicecalls/commandgate.h"
#include "devicecalls/devicewait.h"
#include "widgets/popupwidget.h"
#include "widgets/waitwindow.h"

#include "tree/transfer.h"
#include "tree/treeitem.h"

#include <QTimer>

namespace Ostrel {
namespace Views {

void MainWindow::notifyMessage(QString richText)
{
    if (popupsEnabled)
        showPopup(richText);
}

void MainWindow::showPopup(const QString &text)
{
    popup->setPopupText(text);
    popup->show();
}

void MainWindow::watchOperations(Models::TreeItem *item)
{
    connect(item, &Models::TreeItem::operationStarted, this, &MainWindow::onOperationStarted,
            Qt::UniqueConnection);
    connect(item, &Models::TreeItem::operationComplited, this, &MainWindow::onOperationComplited,
            Qt::UniqueConnection);
}

void MainWindow::onOperationStarted()
{
    ++runningOperations;
}

void MainWindow::onOperationComplited()
{
    if (runningOperations > 0)
        --runningOperations;
    if (runningOperations == 0 && !pendingDownloadOffers.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::offerPendingDownloads);
}

bool MainWindow::operationRunning() const
{
    // Tree operations nest (a storage copy runs section copies), so the wait window alone, which
    // hides at the first completion, does not tell. A download started inside a wait for a device
    // would run inside the waiting code.
    return runningOperations > 0 || waitWindow->isBusy() || deviceWaitInProgress();
}

MainWindow::CommandScope::CommandScope(MainWindow *window, Cancel cancel) : m_window(window)
{
    ++m_window->runningOperations;
    if (!m_window->commandGate->commandRunning())
        m_window->commandCancelled = false;
    m_window->commandGate->beginCommand();
    m_window->waitWindow->setCancelable(cancel == Cancel::Offered);
}

MainWindow::CommandScope::~CommandScope()
{
    m_window->commandGate->endCommand();
    m_window->waitWindow->setCancelable(true);
    // Decrements and lets a deferred download offer come once nothing runs.
    m_window->onOperationComplited();
}

void MainWindow::cancelCommand()
{
    if (commandGate->commandRunning())
        commandCancelled = true;
    if (runningTransfer)
        runningTransfer->cancel();
}

} // namespace Views
} // namespace Ostrel
