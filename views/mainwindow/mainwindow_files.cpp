// Main window: opening files in tabs, in the default application or in the file manager, creating
// new files, and the current tab.
#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include "documentviews/chplanview.h"
#include "documentviews/lmplanview.h"
#include "documentviews/lnbview.h"
#include "documentviews/satview.h"
#include "documentviews/snapview.h"
#include "panes/fileopening.h"
#include "panes/filelistview.h"
#include "documentviews/fileview.h"
#include "widgets/tabdropwidget.h"
#include "widgets/messagebox.h"

#include "documents/lmplanfile.h"
#include "documents/lmplanmodel.h"
#include "documents/resultfiles.h"
#include "documents/tvsystem.h"
#include "tree/section.h"
#include "tree/treemodel.h"

#include <QAbstractItemView>

namespace Ostrel {
namespace Views {

namespace {
FileView *createView(int fileType, QWidget *parent)
{
    switch (fileType) {
    case Models::ChannelPlanType:
        return new ChPlanView(parent);
    case Models::SatelliteTableType:
        return new SatView(parent);
    case Models::SatelliteLnbType:
        return new LnbView(parent);
    case Models::LimitPlanType:
        return new LmPlanView(parent);
    case Models::SnapshotType:
        return new SnapView(parent);
    default:
        return nullptr;
    }
}
} // namespace

FileView *MainWindow::viewOfFile(Models::File *file) const
{
    // A file reached again through another item (its storage was listed anew) has the uuid of the
    // open one, and so has the same file of another analyser under the same root path; a new file
    // has no entry, only its item.
    if (!file->isNew())
        if (FileView *view = openFiles.value(file->uuid(QUuid())))
            if (view->file() == file || sameIdentity(view->storage(), file->storage()))
                return view;
    for (FileView *view : fileViews())
        if (view->file() == file)
            return view;
    return nullptr;
}

void MainWindow::connectLevelUnits(Models::File *file)
{
    if (file->fileType() != Models::LimitPlanType)
        return;
    auto *plan = static_cast<Models::LmPlanFile *>(file);
    for (int limitClass = Models::AnalogLimits; limitClass <= Models::Dvbt2Limits; ++limitClass)
        if (Models::LmPlanModel *model = plan->model(limitClass))
            connect(this, &MainWindow::levelUnitsChanged, model, &Models::LmPlanModel::setLevelUnits,
                    Qt::UniqueConnection);
}

void MainWindow::openFile(Models::TreeItem *item)
{
    if (!item || !item->isFile())
        return;
    const QPointer<Models::File> file = static_cast<Models::File *>(item);
    {
        Models::TvSystem tvSystem;
        if (!tvSystem.isLoaded()) {
            MessageBox::warning(this, tr("Warning", "dialog title"),
                                tr("Tv system not configured", "dialog message"), QDialogButtonBox::Ok);
            on_actionConfiguration_triggered();
            return;
        }
    }
    const int type = file->fileType();
    if (type == Models::TransportStreamType || type == Models::MpegAnalysisType) {
        showInFolder(file);
        return;
    }
    if (type == Models::IptvStatisticType || type == Models::RfStatisticType ||
        type == Models::ChannelLogType) {
        openFileWithDefaultApp(file);
        return;
    }

    // The open tab is looked for before anything is loaded: a second item of the same file stays
    // unloaded, so that it cannot later show or save a stale copy.
    if (FileView *open = viewOfFile(file)) {
        connectLevelUnits(open->file());
        ui->mdiArea->setCurrentWidget(open);
        return;
    }
    // An item left loaded without a view shows the file as stored now. Reading serves events
    // (the wait window) on a device.
    if (file->isOpened() && !file->isNew())
        file->reopen();
    else
        file->open();
    if (!file)
        return;
    connectLevelUnits(file);
    if (file->notAnswered()) {
        tellDeviceDoesNotAnswer(this);
        file->close();
        return;
    }
    if (file->isCorrupted()) {
        // A file kept from this user is not damaged, only out of reach.
        const QString text = file->isReadDenied() ? tr("No permission to read the file", "dialog message")
                                                  : tr("File corrupted", "dialog message");
        MessageBox::critical(this, tr("Error", "dialog title"), text, QDialogButtonBox::Ok);
        file->close();
        return;
    }
    // A whole picture beyond what a snapshot may take in memory: not damaged, only refused.
    const auto *snapshot = qobject_cast<const Models::SnapFile *>(file.data());
    if (snapshot && snapshot->isTooLarge()) {
        MessageBox::critical(this, tr("Error", "dialog title"),
                             tr("Picture too large to show", "dialog message"), QDialogButtonBox::Ok);
        return;
    }
    // A snapshot whose open the user cancelled stays closed, with no tab.
    if (snapshot && !snapshot->isOpened())
        return;

    const QPointer<FileView> view = createView(type, ui->mdiArea);
    if (!view)
        return;
    // The view takes its file before it becomes a tab: what its file remembers of the drive is read
    // there, and no command reaches a view that is not a tab yet.
    view->setFile(file);
    if (!view || !file) {
        delete view;
        return;
    }
    ui->mdiArea->setCurrentIndex(ui->mdiArea->addTab(view, file->readTitle()));
    if (!file->isNew())
        openFiles.insert(file->uuid(QUuid()), view);
    view->updateState();
    // An unsaved new file belongs to nothing but its view; once saved, its section holds it.
    if (file->isNew()) {
        Models::File *owned = file;
        connect(view, &QObject::destroyed, owned, [owned] {
            if (owned->isNew())
                delete owned;
        });
    }

    connect(file, &Models::File::modificationStateChanged, view, &FileView::updateState);
    connect(file, &Models::File::goneChanged, view, &FileView::updateState);
    connect(view, &FileView::afterSave, ui->localStorageView, &FileListView::syncModel);
    connect(view, &FileView::afterSave, ui->deviceView, &FileListView::syncModel);
    connect(view, &FileView::notify, this, &MainWindow::notifyMessage);
    connect(view, &FileView::newFileUuid, this, &MainWindow::updateFileUuid);

    view->show();
    updateFileActions();
}

void MainWindow::openFileWithDefaultApp(Models::File *file)
{
    openWithDefaultApplication(this, file, [this](const QString &notice) { notifyMessage(notice); });
}

bool MainWindow::createNewFile(QAbstractItemView *dataView)
{
    auto *model = dataView ? qobject_cast<Models::TreeModel *>(dataView->model()) : nullptr;
    if (!model)
        return false;
    Models::TreeItem *root = model->itemFromIndex(dataView->rootIndex());
    if (!root || !root->isSection())
        return false;
    Models::File *file = static_cast<Models::Section *>(root)->createNewFile();
    if (!file)
        return false;
    openFile(file);
    if (!viewOfFile(file)) {
        delete file;
        return false;
    }
    return true;
}

void MainWindow::on_mdiArea_currentChanged(int)
{
    if (FileView *view = ui->mdiArea->currentFileView())
        view->defaultFocus();
    goneFilesCheck.start();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        goneFilesCheck.start();
}

void MainWindow::markGoneFiles()
{
    // Nothing waits here: a device answers later, and the tab changes with goneChanged.
    for (FileView *view : fileViews()) {
        Models::File *file = view->file();
        if (file && !file->isNew() && view->isConnected())
            file->askGone();
    }
}

} // namespace Views
} // namespace Ostrel
