// Main window: the context menus of the two panes. Each menu is built for the selection at the right
// click; its entries keep what they act on, so a later change of the selection does not change it.
// They keep rows (persistent indices), never items: what the models take away while the menu is
// open (a device that goes, a file removed) is left out when the entry runs, and an entry whose
// item went does nothing.
#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include "dialogs/aboutdevicedialog.h"
#include "panes/filelistview.h"

#include "tree/devicelist.h"
#include "tree/storage.h"
#include "tree/treemodel.h"

#include <QMenu>
#include <QPersistentModelIndex>

namespace Ostrel {
namespace Views {

namespace {

QMenu *newMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Not used again once closed. Deferred, and the entries' commands run later still, so that
    // nothing deletes the menu while its own code is on the stack.
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    return menu;
}

// The rows as they were selected; rows that went away since are left out when the entry runs.
QList<QPersistentModelIndex> keep(const QModelIndexList &rows)
{
    QList<QPersistentModelIndex> kept;
    for (const QModelIndex &row : rows)
        kept.append(QPersistentModelIndex(row));
    return kept;
}

QModelIndexList stillThere(const QList<QPersistentModelIndex> &rows)
{
    QModelIndexList there;
    for (const QPersistentModelIndex &row : rows)
        if (row.isValid())
            there.append(row);
    return there;
}

// The items of the rows still there.
QList<Models::TreeItem *> itemsStillThere(const QList<QPersistentModelIndex> &rows, Models::TreeModel *model)
{
    QList<Models::TreeItem *> items;
    for (const QModelIndex &row : stillThere(rows))
        items.append(model->itemFromIndex(row));
    return items;
}

// The storage of a row kept, or null once the row went.
Models::Storage *storageStillThere(const QPersistentModelIndex &row, Models::TreeModel *model)
{
    Models::TreeItem *item = row.isValid() ? model->itemFromIndex(row) : nullptr;
    return item && item->isStorage() ? static_cast<Models::Storage *>(item) : nullptr;
}

QModelIndexList selectedRows(QAbstractItemView *view)
{
    return view->selectionModel() ? view->selectionModel()->selectedRows(0) : QModelIndexList();
}

} // namespace

void MainWindow::on_localStorageView_customContextMenuRequested(QPoint pos)
{
    FileListView *view = ui->localStorageView;
    Models::TreeModel *model = localStorageModel.get();
    const QModelIndexList rows = selectedRows(view);
    if (rows.isEmpty())
        return;
    Models::TreeItem *first = model->itemFromIndex(rows.first());
    const QList<QPersistentModelIndex> kept = keep(rows);

    QMenu *menu = newMenu(this);
    const bool devicesListed = deviceListModel->rowCount(QModelIndex()) > 0;
    auto addTransferMenu = [this, menu, devicesListed, &kept, model](const QString &title, bool move) {
        QMenu *targets = menu->addMenu(title);
        targets->menuAction()->setEnabled(devicesListed);
        Models::TreeModel *devices = deviceListModel.get();
        Models::DeviceList *list = deviceListModel->deviceList();
        for (int i = 0; i < list->childCount(); ++i) {
            Models::Storage *storage = list->storage(i);
            if (!storage || !storage->isConnected())
                continue;
            const QPersistentModelIndex target(devices->index(i, 0));
            const QString text = devices->data(target, Qt::DisplayRole).toString();
            addEntry(targets, text, [this, kept, model, target, devices, move] {
                Models::Storage *storage = storageStillThere(target, devices);
                const QList<Models::TreeItem *> items = itemsStillThere(kept, model);
                if (!storage || items.isEmpty())
                    return;
                if (move)
                    onMoveItemsRequest(items, storage);
                else
                    onCopyItemsRequest(items, storage);
            });
        }
    };
    addTransferMenu(tr("Copy to ...", "contextmenu item"), false);
    addTransferMenu(tr("Move to ...", "contextmenu item"), true);

    addItemEntries(menu, first, kept, view, model);

    menu->popup(view->viewport()->mapToGlobal(pos));
}

void MainWindow::on_deviceView_customContextMenuRequested(QPoint pos)
{
    FileListView *view = ui->deviceView;
    Models::TreeModel *model = deviceListModel.get();
    const QModelIndexList rows = selectedRows(view);
    if (rows.isEmpty())
        return;
    Models::TreeItem *first = model->itemFromIndex(rows.first());
    const QList<QPersistentModelIndex> kept = keep(rows);

    QMenu *menu = newMenu(this);
    // The local store is the top of its own pane's model and lives as long as the window.
    auto transfer = [this, kept, model](bool move) {
        const QList<Models::TreeItem *> items = itemsStillThere(kept, model);
        if (items.isEmpty())
            return;
        if (move)
            onMoveItemsRequest(items, localStore());
        else
            onCopyItemsRequest(items, localStore());
    };
    addEntry(menu, tr("Copy to My PC", "contextmenu item"), [transfer] { transfer(false); });
    addEntry(menu, tr("Move to My PC", "contextmenu item"), [transfer] { transfer(true); });

    addItemEntries(menu, first, kept, view, model);

    if (rows.size() == 1 && first && first->isStorage()) {
        auto *storage = static_cast<Models::Storage *>(first);
        // Each entry acts on the storage only while its row is still in the list.
        const QPersistentModelIndex row = kept.first();
        auto onStorage = [this, row, model](void (MainWindow::*command)(Models::Storage *)) {
            return [this, row, model, command] {
                if (Models::Storage *still = storageStillThere(row, model))
                    (this->*command)(still);
            };
        };
        if (!storage->isConnected())
            addEntry(menu, tr("Initialize device", "contextmenu item"),
                     onStorage(&MainWindow::initializeDevice));
        addEntry(menu, tr("Download all results", "contextmenu item"),
                 onStorage(&MainWindow::politeDownloadAllResults));
        if (storage->kind() == Models::AnalyserStorage)
            addEntry(menu, tr("About device", "contextmenu item"), onStorage(&MainWindow::showDeviceInfo));
    }

    menu->popup(view->viewport()->mapToGlobal(pos));
}

void MainWindow::addItemEntries(QMenu *menu, Models::TreeItem *first,
                                const QList<QPersistentModelIndex> &rows, QAbstractItemView *view,
                                Models::TreeModel *model)
{
    if (first && first->isFile()) {
        addEntry(menu, tr("Remove file(s)", "contextmenu item"), [this, rows, view, model] {
            removeFiles(stillThere(rows), model);
            view->clearSelection();
        });
        const QPersistentModelIndex row = rows.first();
        addEntry(menu, tr("Show in folder", "contextmenu item"), [this, row, model] {
            Models::TreeItem *item = row.isValid() ? model->itemFromIndex(row) : nullptr;
            if (item && item->isFile())
                showInFolder(static_cast<Models::File *>(item));
        });
    }
    if (first && first->isSection())
        addEntry(menu, tr("Clear section(s)", "contextmenu item"), [this, rows, view, model] {
            clearSections(stillThere(rows), model);
            view->clearSelection();
        });
}

void MainWindow::runLater(std::function<void()> command)
{
    // Run from inside a wait for a device or inside another command, the command could free or
    // re-enter what those hold.
    QMetaObject::invokeMethod(
        this,
        [this, command = std::move(command)]() {
            if (!refusesCommands())
                command();
        },
        Qt::QueuedConnection);
}

QAction *MainWindow::addEntry(QMenu *menu, const QString &text, std::function<void()> command)
{
    QAction *action = menu->addAction(text);
    connect(action, &QAction::triggered, this, [this, command] { runLater(command); });
    return action;
}

void MainWindow::showDeviceInfo(Models::Storage *storage)
{
    if (!storage)
        return;
    auto *dialog = new AboutDeviceDialog(storage, this);
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

} // namespace Views
} // namespace Ostrel
