#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include "devicecalls/commandgate.h"
#include "devicecalls/devicewait.h"
#include "devicecalls/waitcursor.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/configurationdialog.h"
#include "documentviews/fileview.h"
#include "widgets/elidedpath.h"
#include "widgets/focusreturn.h"
#include "widgets/messagebox.h"
#include "widgets/popupwidget.h"
#include "widgets/windowtitles.h"
#include "widgets/waitwindow.h"

#include "constants.h"
#include "tree/devicelist.h"
#include "settingskeys.h"
#include "tree/storage.h"
#include "tree/transfer.h"
#include "tree/treemodel.h"

#include "host/hosthooks.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDataStream>
#include <QDockWidget>
#include <QFontMetrics>
#include <QStyle>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QToolButton>

namespace Ostrel {
namespace Views {

namespace {
constexpr int deviceUpdateInterval = 1000;

// Sets the shortcut and the tooltip "text [shortcut]".
void setActionShortcut(QAction *action, const QString &text, const QKeySequence &shortcut)
{
    action->setShortcut(shortcut);
    action->setToolTip(QStringLiteral("%1 [%2]").arg(text, shortcut.toString(QKeySequence::PortableText)));
}

// The frame that the window system drew around a window when its geometry was stored: the stored
// geometry begins with the frame's rectangle and the window's own, after a magic number and a
// version. None where it holds no such pair.
QMargins storedFrame(const QByteArray &geometry)
{
    QDataStream stream(geometry);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect frame, own;
    stream >> magic >> major >> minor >> frame >> own;
    if (stream.status() != QDataStream::Ok || magic != 0x1D9D0CB || !frame.contains(own))
        return QMargins();
    return QMargins(own.left() - frame.left(), own.top() - frame.top(), frame.right() - own.right(),
                    frame.bottom() - own.bottom());
}

// A window restored larger than its screen, or partly off it, as a window once widened by what it
// showed was stored, is brought back inside the screen's free area, frame and all; a maximised one
// fills it anyway. Before the window is shown, its position is that of its frame.
void keepInsideScreen(QWidget *window, const QMargins &frame)
{
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    QRect framed(window->pos(), window->size().grownBy(frame));
    QScreen *screen = QGuiApplication::screenAt(framed.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    if (room.contains(framed))
        return;
    framed.setSize(framed.size().boundedTo(room.size()));
    framed.moveLeft(qBound(room.left(), framed.left(), room.right() - framed.width() + 1));
    framed.moveTop(qBound(room.top(), framed.top(), room.bottom() - framed.height() + 1));
    // As the restore places it: the frame's position, the window's own size.
    window->move(framed.topLeft());
    window->resize(framed.size().shrunkBy(frame));
}

void preparePane(FileListView *view)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setDragEnabled(true);
    view->setAcceptDrops(true);
    view->setDropIndicatorShown(true);
}
} // namespace

MainWindow::MainWindow(QWidget *parent, std::unique_ptr<Models::VolumeSource> volumeSource)
    : QMainWindow(parent), ui(new Ui::MainWindow), popup(new PopupWidget(this)),
      waitWindow(new WaitWindow(this))
{
    // The application calls the filter installed last first: the gate, installed after the focus's
    // return, takes the input it refuses before that one counts it as the user's move.
    returnFocusAfterDialogs();
    commandGate = new CommandGate(this, [this](const QString &text) { notifyMessage(text); });
    ui->setupUi(this);
    setWindowTitle(Constants::applicationDisplayName);
    nameUntitledWindows(Constants::applicationDisplayName);
    showBusyCursorWhileDevicesWait();

    for (QAction *action : {ui->actionConfiguration, ui->actionCloseCurrentFile, ui->actionPreviousFile,
                            ui->actionNextFile, ui->actionAbout})
        addToolButton(action);
    popup->setObjectName(QStringLiteral("_popup"));
    fitPanesToTheirTexts();
    restoreSettings();

    ui->mdiArea->setAcceptDrops(true);
    connect(ui->mdiArea, &TabDropWidget::fileSended, this,
            [this](Models::TreeItem *item) {
                runLater([this, item = QPointer<Models::TreeItem>(item)] {
                    if (item)
                        openFile(item);
                });
            });

    deviceListModel = std::make_unique<Models::DeviceListModel>(std::move(volumeSource));
    ui->deviceView->setModel(deviceListModel.get());
    showElidedPath(ui->devicesCwd, deviceListModel->itemPath(ui->deviceView->rootIndex()));
    preparePane(ui->deviceView);
    connect(deviceListModel.get(), &Models::DeviceListModel::deviceConnected, this,
            &MainWindow::onDeviceConnected);
    connect(deviceListModel.get(), &Models::DeviceListModel::deviceDisonnected, this,
            &MainWindow::onDeviceDisonnected);
    connect(deviceListModel.get(), &Models::DeviceListModel::deviceDisonnected, ui->deviceView,
            &FileListView::onDeviceDisonnected);
    connectDrops(deviceListModel.get());
    connect(ui->deviceView, &FileListView::openFileRequest, this, &MainWindow::openFile);
    connect(ui->deviceView, &FileListView::deleteItemRequest, this, &MainWindow::removeFiles);
    connect(ui->deviceView, &FileListView::createFileRequest, this, &MainWindow::createNewFile);
    connect(&deviceUpdateTimer, &QTimer::timeout, deviceListModel.get(),
            &Models::DeviceListModel::updateList);

    localStorageModel = std::make_unique<Models::LocalStorageModel>();
    ui->localStorageView->setModel(localStorageModel.get());
    showElidedPath(ui->localStorageCwd, localStorageModel->itemPath(ui->localStorageView->rootIndex()));
    preparePane(ui->localStorageView);
    connectDrops(localStorageModel.get());
    connect(ui->localStorageView, &FileListView::openFileRequest, this, &MainWindow::openFile);
    connect(ui->localStorageView, &FileListView::deleteItemRequest, this, &MainWindow::removeFiles);
    connect(ui->localStorageView, &FileListView::createFileRequest, this, &MainWindow::createNewFile);

    goneFilesCheck.setSingleShot(true);
    goneFilesCheck.setInterval(0);
    connect(&goneFilesCheck, &QTimer::timeout, this, &MainWindow::markGoneFiles);
    for (QAbstractItemModel *model :
         {static_cast<QAbstractItemModel *>(deviceListModel.get()), static_cast<QAbstractItemModel *>(localStorageModel.get())})
        connect(model, &QAbstractItemModel::rowsRemoved, &goneFilesCheck, qOverload<>(&QTimer::start));

    // The transfer commands switch these on as each pane's shown level changes.
    for (QToolButton *button : {ui->butAddDevices, ui->butRemoveDevices, ui->butAddLocal, ui->butRemoveLocal})
        button->setEnabled(false);

    ui->actionAbout->setVisible(true);
    ui->actionAboutQt->setVisible(false);
    for (QAction *action : {ui->actionCloseCurrentFile, ui->actionNextFile, ui->actionPreviousFile})
        action->setEnabled(false);

    setActionShortcut(ui->actionCloseCurrentFile, tr("Close current file"),
                      QKeySequence(Qt::CTRL + Qt::Key_W));
    setActionShortcut(ui->actionConfiguration, tr("Configuration"), QKeySequence(Qt::CTRL + Qt::Key_P));
    setActionShortcut(ui->actionNextFile, tr("Next file"), QKeySequence(Qt::CTRL + Qt::Key_Tab));
    setActionShortcut(ui->actionPreviousFile, tr("Previous file"),
                      QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Tab));
    ui->actionAbout->setToolTip(tr("About"));

    connect(popup, &PopupWidget::linkActivated, this, &MainWindow::onPopupClicked);

    waitWindow->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    waitWindow->installEventFilter(this);
    Models::TreeItem *localRoot = localStorageModel->itemFromIndex(QModelIndex());
    connect(localRoot, &Models::TreeItem::tikPercent, waitWindow, &WaitWindow::takPercent);
    connect(localRoot, &Models::TreeItem::operationStarted, waitWindow, &WaitWindow::show);
    connect(localRoot, &Models::TreeItem::operationComplited, waitWindow, &WaitWindow::hide);
    if (Models::Storage *local = localStore())
        connect(waitWindow, &WaitWindow::canceled, local, &Models::Storage::requestCancel);
    connect(waitWindow, &WaitWindow::canceled, this, &MainWindow::cancelCommand);
    watchOperations(localRoot);

    HostInstallCallbacks();
    popupsEnabled = true;
}

MainWindow::~MainWindow()
{
    // The open views close their files, which belong to the trees: they go before the models.
    openFiles.clear();
    while (ui->mdiArea->count() > 0) {
        QWidget *page = ui->mdiArea->widget(0);
        ui->mdiArea->removeTab(0);
        delete page;
    }
    ui->deviceView->setModel(nullptr);
    ui->localStorageView->setModel(nullptr);
    delete ui;
}

void MainWindow::addToolButton(QAction *action)
{
    auto *button = new QToolButton(ui->toolBar);
    button->setDefaultAction(action);
    button->setObjectName(action->objectName());
    action->setText(QString());
    ui->toolBar->addWidget(button);
}

namespace {

// A drop's items and target, held until the command runs: a listing or a device that went in
// between may have taken some away.
struct HeldDrop
{
    QList<QPointer<Models::TreeItem>> items;
    QPointer<Models::TreeItem> destination;

    HeldDrop(const QList<Models::TreeItem *> &dropped, Models::TreeItem *target) : destination(target)
    {
        for (Models::TreeItem *item : dropped)
            items.append(item);
    }
    // The items still there; none when the target went.
    QList<Models::TreeItem *> stillThere() const
    {
        QList<Models::TreeItem *> there;
        if (destination) {
            for (const QPointer<Models::TreeItem> &item : items) {
                if (item)
                    there.append(item);
            }
        }
        return there;
    }
};

} // namespace

void MainWindow::connectDrops(Models::TreeModel *model)
{
    connect(model, &Models::TreeModel::copyItemsRequest, this,
            [this](QList<Models::TreeItem *> items, Models::TreeItem *destination) {
                runLater([this, drop = HeldDrop(items, destination)] {
                    const QList<Models::TreeItem *> there = drop.stillThere();
                    if (!there.isEmpty())
                        onCopyItemsRequest(there, drop.destination);
                });
            });
    connect(model, &Models::TreeModel::moveItemsRequest, this,
            [this](QList<Models::TreeItem *> items, Models::TreeItem *destination) {
                runLater([this, drop = HeldDrop(items, destination)] {
                    const QList<Models::TreeItem *> there = drop.stillThere();
                    if (!there.isEmpty())
                        onMoveItemsRequest(there, drop.destination);
                });
            });
}

void MainWindow::fitPanesToTheirTexts()
{
    int width = 0;
    for (QDockWidget *dock : {ui->devicesDock, ui->localStorageDock}) {
        dock->ensurePolished();
        const QStyle *style = dock->style();
        const QFontMetrics title(dock->font());
        // The title between the bar's margins and the dock's frames, with a few characters of room
        // for the paddings of the style sheets.
        width = qMax(width, title.horizontalAdvance(dock->windowTitle()) +
                                2 * style->pixelMetric(QStyle::PM_DockWidgetTitleMargin, nullptr, dock) +
                                2 * style->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, dock) +
                                4 * title.averageCharWidth());
    }
    for (FileListView *view : {ui->deviceView, ui->localStorageView}) {
        view->ensurePolished();
        const QStyle *style = view->style();
        const QFontMetrics rows(view->font());
        int longest = 0;
        for (int i = 0; i < Constants::sectionNames.size(); ++i)
            longest = qMax(longest, rows.horizontalAdvance(Constants::sectionNames.translated(i)));
        const int icon = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
        // The name beside its icon, inside the cell's margins, the view's frame and its scroll bar.
        width =
            qMax(width, longest + icon + 4 * style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) +
                            2 * view->frameWidth() +
                            style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view) +
                            4 * rows.averageCharWidth());
    }
    for (QDockWidget *dock : {ui->devicesDock, ui->localStorageDock})
        dock->setMinimumWidth(width);
    resizeDocks({ui->devicesDock, ui->localStorageDock}, {width, width}, Qt::Horizontal);
}

void MainWindow::restoreSettings()
{
    QSettings settings;
    if (settings.contains(Settings::geometryKey)) {
        const QByteArray geometry = settings.value(Settings::geometryKey).toByteArray();
        restoreGeometry(geometry);
        keepInsideScreen(this, storedFrame(geometry));
    }
    if (settings.contains(Settings::windowStateKey))
        restoreState(settings.value(Settings::windowStateKey).toByteArray(), 0);
}

void MainWindow::saveSettings()
{
    QSettings settings;
    settings.setValue(Settings::geometryKey, saveGeometry());
    settings.setValue(Settings::windowStateKey, saveState(0));
}

QList<FileView *> MainWindow::fileViews() const
{
    QList<FileView *> views;
    for (int i = 0; i < ui->mdiArea->count(); ++i)
        if (auto *view = qobject_cast<FileView *>(ui->mdiArea->widget(i)))
            views.append(view);
    return views;
}

bool MainWindow::hasUnsavedFiles() const
{
    for (FileView *view : fileViews())
        if (view->isModified())
            return true;
    return false;
}

bool MainWindow::refusesCommands()
{
    return commandGate->refuses();
}

void MainWindow::saveAllFiles()
{
    // Each save may wait for its device: the views are looked at again after every one.
    QList<QPointer<FileView>> views;
    for (FileView *view : fileViews())
        views.append(view);
    for (const QPointer<FileView> &view : qAsConst(views))
        if (view && view->isModified())
            view->save();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    deviceUpdateTimer.start(deviceUpdateInterval);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A command holds its files: closing ends it first, as its Cancel does (the wait window's, which
    // also stops the listing under way at its next file), and closes once the command returned.
    waitWindow->cancel();
    cancelCommand();
    // The waiting code holds the open views and their files: the window closes once it returned.
    if (deviceWaitInProgress() || commandGate->commandRunning() || runningTransfer) {
        event->ignore();
        if (!closeAfterDeviceWaits) {
            closeAfterDeviceWaits = true;
            closeOnceDeviceWaitsEnded();
        }
        return;
    }
    if (hasUnsavedFiles()) {
        const int answer =
            MessageBox::question(this, tr("Unsaved changes", "dialog title"),
                                 tr("Some files have unsaved changes. Save?", "dialog message"),
                                 QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        if (answer == QMessageBox::Yes) {
            saveAllFiles();
            // Closing now would drop the changes that could not be written.
            if (hasUnsavedFiles()) {
                MessageBox::warning(this, tr("Unsaved changes", "dialog title"),
                                    tr("Some files could not be saved.", "dialog message"),
                                    QDialogButtonBox::Ok);
                event->ignore();
                return;
            }
        } else if (answer != QMessageBox::No) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
    saveSettings();
}

void MainWindow::closeOnceDeviceWaitsEnded()
{
    afterDeviceWaits(this, [this]() {
        // Not from inside a box that the code after the wait opened (its failure, say): the close's
        // own question would come on top of it. Nor from the events a transfer's progress serves
        // between its waits.
        if (QApplication::activeModalWidget() || commandGate->commandRunning() || runningTransfer) {
            QTimer::singleShot(100, this, &MainWindow::closeOnceDeviceWaitsEnded);
            return;
        }
        closeAfterDeviceWaits = false;
        close();
    });
}

void MainWindow::on_actionConfiguration_triggered()
{
    auto *dialog = new ConfigurationDialog(this);
    connect(dialog, &ConfigurationDialog::levelUnitsChanged, this, &MainWindow::levelUnitsChanged);
    // Before a restart, the same question as on closing; the window stays open, so a failed or
    // cancelled restart keeps this instance as it was.
    dialog->setRestartGuard([this] {
        if (refusesCommands())
            return false;
        QCloseEvent event;
        closeEvent(&event);
        return event.isAccepted();
    });
    dialog->loadSettings();
    dialog->show();
}

void MainWindow::on_actionAbout_triggered()
{
    auto *about = new AboutDialog(Constants::applicationName, Constants::applicationVersion, this);
    about->show();
}

void MainWindow::on_actionAboutQt_triggered()
{
    QMessageBox::aboutQt(this, QString());
}

void MainWindow::on_actionNextFile_triggered()
{
    const int current = ui->mdiArea->currentIndex();
    if (current < 0)
        return;
    ui->mdiArea->setCurrentIndex((current + 1) % ui->mdiArea->count());
}

void MainWindow::on_actionPreviousFile_triggered()
{
    const int current = ui->mdiArea->currentIndex();
    if (current < 0)
        return;
    const int count = ui->mdiArea->count();
    ui->mdiArea->setCurrentIndex((current + count - 1) % count);
}

} // namespace Views
} // namespace Ostrel
