// Main window: storages that the device poll attaches and detaches, the notices about them, the
// offer to download a new analyser's results, and the initialisation of a plain drive.
#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include "devicecalls/devicewait.h"
#include "documentviews/fileview.h"
#include "widgets/messagebox.h"
#include "widgets/richtext.h"
#include "widgets/waitwindow.h"

#include "tree/devicelist.h"
#include "tree/storage.h"

#include <QEvent>
#include <QMessageBox>

namespace Ostrel {
namespace Views {

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The wait window going away may end the wait of a deferred offer.
    if (watched == waitWindow && event->type() == QEvent::Hide && !pendingDownloadOffers.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::offerPendingDownloads);
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::isAttached(Models::Storage *storage) const
{
    return storage && deviceListModel->deviceList()->containsChild(storage);
}

void MainWindow::onDeviceConnected(Models::Storage *storage)
{
    if (!storage)
        return;
    notifyMessage(tr("Device %1 connected", "notifyMessage").arg(escapeRichText(storage->displayName())));
    connect(storage, &Models::TreeItem::tikPercent, waitWindow, &WaitWindow::takPercent,
            Qt::UniqueConnection);
    connect(storage, &Models::TreeItem::operationStarted, waitWindow, &WaitWindow::show,
            Qt::UniqueConnection);
    connect(storage, &Models::TreeItem::operationComplited, waitWindow, &WaitWindow::hide,
            Qt::UniqueConnection);
    connect(waitWindow, &WaitWindow::canceled, storage, &Models::Storage::requestCancel,
            Qt::UniqueConnection);
    watchOperations(storage);
    reattachViews(storage);
    // The offer comes once the poll is over, and never inside a running operation: a download
    // started from within a transfer's event loop would run inside that transfer.
    pendingDownloadOffers.append(storage);
    QTimer::singleShot(0, this, &MainWindow::offerPendingDownloads);
}

void MainWindow::offerPendingDownloads()
{
    if (offeringDownloads)
        return;
    // The poll processes events between its steps: a box opened there would hold it until answered,
    // and the next device would wait for the answer. Asked again until the poll has returned.
    if (deviceListModel->isUpdating()) {
        QTimer::singleShot(0, this, &MainWindow::offerPendingDownloads);
        return;
    }
    offeringDownloads = true;
    while (!pendingDownloadOffers.isEmpty() && !operationRunning()) {
        QPointer<Models::Storage> storage = pendingDownloadOffers.takeFirst();
        // A storage that went away before its turn is not offered.
        if (!isAttached(storage))
            continue;
        // The count and the question are the download's first steps: a close given meanwhile (once
        // the question is answered, say) is its Cancel, as in every other command.
        CommandScope scope(this, Cancel::Offered);
        const int count = storage->resultFileCount();
        if (count == 0 || commandCancelled)
            continue;
        const int answer = MessageBox::question(
            this, tr("Found results", "dialog title"),
            tr("There are(is) %1 results on device %2.<br/>Download them?", "dialog message")
                .arg(QString::number(count), escapeRichText(storage->displayName())),
            QDialogButtonBox::Yes | QDialogButtonBox::No);
        if (answer == QMessageBox::Yes && isAttached(storage))
            downloadAllResults(storage);
    }
    offeringDownloads = false;
    if (!pendingDownloadOffers.isEmpty() && deviceWaitInProgress())
        afterDeviceWaits(this, [this]() { offerPendingDownloads(); });
}

void MainWindow::onDeviceDisonnected(Models::Storage *storage)
{
    if (!storage)
        return;
    notifyMessage(tr("Device %1 disconnected", "notifyMessage").arg(escapeRichText(storage->displayName())));
}

// Whether a storage that came under a view's root path is the one the view's file lives on: a
// mount point comes from the volume's label, so another analyser or drive may take the same path.
bool MainWindow::sameIdentity(const Models::Storage *before, const Models::Storage *now)
{
    if (!before || !now || before->kind() != now->kind())
        return false;
    // An analyser's shown name is the serial of its identity file.
    if (now->kind() == Models::AnalyserStorage && before->displayName() != now->displayName())
        return false;
    return before->fileSystemId().isEmpty() || now->fileSystemId().isEmpty() ||
           before->fileSystemId() == now->fileSystemId();
}

void MainWindow::reattachViews(Models::Storage *storage)
{
    const QString root = storage->deviceRootPath();
    // New files have no entry in openFiles: the tabs are walked instead.
    for (FileView *view : fileViews())
        if (!view->isConnected() && view->storageRootPath() == root && sameIdentity(view->storage(), storage))
            view->attachStorage(storage);
}

void MainWindow::initializeDevice(Models::Storage *storage)
{
    if (!storage)
        return;
    if (storage->probe())
        MessageBox::information(this, tr("Initialize device", "dialog title"),
                                tr("Successfull!", "dialog message"), QDialogButtonBox::Ok);
    else
        MessageBox::warning(this, tr("Initialize device", "dialog title"), tr("Failed!", "dialog message"),
                            QDialogButtonBox::Ok);
}

} // namespace Views
} // namespace Ostrel
