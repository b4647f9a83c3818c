// The program's only top-level window: the devices pane and the local-store pane (each a dock with
// a file-list view over its tree model), the tab area of open file views, the toolbar, the
// notification popup and the wait window. The implementation is split by concern: construction,
// settings and closing here; device events, notices and running operations, the open-view
// bookkeeping, transfers, removal, "Show in folder", the pane buttons, context menus and the
// opening of files in files of their own (mainwindow_<concern>.cpp).
#pragma once

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QModelIndexList>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include "tree/removable_volumes.h"

#include <functional>
#include <memory>

class QAbstractItemView;
class QMenu;
class QPersistentModelIndex;
class QKeySequence;
class QToolButton;

namespace Ostrel {
namespace Models {
class DeviceListModel;
class File;
class LocalStorageModel;
class Storage;
class Transfer;
class TreeItem;
class TreeModel;
} // namespace Models

namespace Views {

namespace Ui {
class MainWindow;
}

class CommandGate;
class FileView;
class PopupWidget;
class WaitWindow;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Without a volume source the device pane watches this machine's mounted volumes.
    explicit MainWindow(QWidget *parent = nullptr,
                        std::unique_ptr<Models::VolumeSource> volumeSource = nullptr);
    ~MainWindow() override;

    // The open view of the file with this uuid, or null.
    FileView *openFileView(const QUuid &uuid) const { return openFiles.value(uuid); }

signals:
    void levelUnitsChanged(int units);

public slots:
    void notifyMessage(QString richText);
    void on_actionConfiguration_triggered();
    void on_mdiArea_tabCloseRequested(int index);
    void on_butLocalStorageGoUp_clicked();
    void on_butDevicesGoUp_clicked();
    void on_localStorageView_currentRootChanged(QModelIndex index);
    void on_deviceView_currentRootChanged(QModelIndex index);
    void on_butAddLocal_clicked();
    void on_butAddDevices_clicked();
    void on_butRemoveLocal_clicked();
    void on_butRemoveDevices_clicked();
    void on_localStorageView_clicked(QModelIndex index);
    void on_deviceView_clicked(QModelIndex index);
    void on_deviceView_customContextMenuRequested(QPoint pos);
    void on_localStorageView_customContextMenuRequested(QPoint pos);
    void downloadAllResults(Ostrel::Models::Storage *src, Ostrel::Models::Storage *dst);
    void downloadAllResults(Ostrel::Models::Storage *src);
    void politeDownloadAllResults(Ostrel::Models::Storage *src, Ostrel::Models::Storage *dst);
    void politeDownloadAllResults(Ostrel::Models::Storage *src);
    void clearSections(QModelIndexList indexList, Ostrel::Models::TreeModel *model);
    void removeFiles(QModelIndexList indexList, Ostrel::Models::TreeModel *model);
    bool createNewFile(QAbstractItemView *dataView);
    void on_actionAbout_triggered();
    void on_actionAboutQt_triggered();
    void on_actionCloseCurrentFile_triggered();
    void onDeviceConnected(Ostrel::Models::Storage *storage);
    void onDeviceDisonnected(Ostrel::Models::Storage *storage);
    void onPopupClicked(QString link);
    void on_actionNextFile_triggered();
    void on_actionPreviousFile_triggered();
    void openFile(Ostrel::Models::TreeItem *item);
    void openFileWithDefaultApp(Ostrel::Models::File *file);
    void onCopyItemsRequest(QList<Ostrel::Models::TreeItem *> items, Ostrel::Models::TreeItem *destination);
    void onMoveItemsRequest(QList<Ostrel::Models::TreeItem *> items, Ostrel::Models::TreeItem *destination);
    void on_mdiArea_currentChanged(int index);
    void updateFileUuid(Ostrel::Views::FileView *fileView, QUuid uuid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void onOperationStarted();
    void onOperationComplited();
    void offerPendingDownloads();

private:
    void addToolButton(QAction *action);
    // Copies and moves dropped on the model's pane, run once the drop has returned.
    void connectDrops(Models::TreeModel *model);
    void watchOperations(Models::TreeItem *item);
    void restoreSettings();
    // Keeps each pane at least as wide as its title and its longest section name need in the
    // language and font of this run.
    void fitPanesToTheirTexts();
    void saveSettings();
    // True, after telling the user, while a call into a device is waited for or a command of the
    // window runs: the command asked for now is not run, so that it cannot close, free or re-enter
    // what the waiting or running code holds. The window's input is held at its gate; this serves
    // the commands that reach it otherwise.
    bool refusesCommands();
    // A close asked for during such a wait or command: made once no wait, no command and no box of
    // the window is open.
    void closeOnceDeviceWaitsEnded();
    // The Cancel of the running command (the wait window's, or a close): its copies stop, and what
    // has not begun to move does not.
    void cancelCommand();
    bool hasUnsavedFiles() const;
    void saveAllFiles();
    void showPopup(const QString &text);
    void reattachViews(Models::Storage *storage);
    // Whether a storage under a view's root path is the one its file lives on.
    static bool sameIdentity(const Models::Storage *before, const Models::Storage *now);
    bool isAttached(Models::Storage *storage) const;
    bool operationRunning() const;
    void removeFileView(FileView *view);
    void closeFileView(int index);
    void updateFileActions();
    void initializeDevice(Models::Storage *storage);
    QList<FileView *> fileViews() const;
    Models::Storage *localStore() const;
    void transferItems(const QList<Models::TreeItem *> &items, Models::TreeItem *destination, bool move);
    // What became of the files of one transfer.
    struct TransferOutcome
    {
        int count = 0;
        QStringList notTransferred; // both sides as they were
        QStringList keptAtSource;   // moved copies whose source could not be deleted
        bool cancelled = false;     // before anything moved: nothing did
    };
    // Copies or moves each file into the target's section of its type under the command's wait
    // window, asking about every file of the same name there (streams and snapshots take the next
    // free number); a Cancel before the copies begin moves nothing.
    TransferOutcome transferFiles(const QList<Models::TreeItem *> &files, Models::Storage *target, bool move);
    // Removes the files and the files of the sections among items under the command's wait window,
    // whose bar moves as each is tried; the number that went.
    int removeItems(const QList<QPointer<Models::TreeItem>> &items);
    // The wait window of a command, from its first listing to the reload after it: beside the main
    // window, which stays closable, with Cancel where the command has one; the window's gate refuses
    // its other commands meanwhile, so that nothing the command holds goes. Released by the caller.
    void showCommandWait(const QString &description);
    // The transfer under way: Cancel and a close stop its copies, not a move's removals.
    void watchTransfer(Models::Transfer *transfer);
    // The same-name question of file against each namesake in turn: whether it goes, and over
    // which (null: beside them).
    bool askSameName(Models::File *file, const QList<Models::TreeItem *> &namesakes, Models::File **over);
    void showInFolder(Models::File *file);
    // Marks the tabs whose file has left its drive: looked at when rows leave a pane, when a tab
    // becomes current and when the window is activated again (after another program had the user).
    void markGoneFiles();
    // The tab of the file: its uuid's entry, or the view of the very item.
    FileView *viewOfFile(Models::File *file) const;
    // The level-unit change reaches limit classes 1-7 of the plan, once each.
    void connectLevelUnits(Models::File *file);
    void updatePaneButtons(QWidget *addButton, QWidget *removeButton, QAbstractItemView *view);
    void showDeviceInfo(Models::Storage *storage);
    // "Remove file(s)", "Show in folder" and "Clear section(s)" as the first selected item allows.
    void addItemEntries(QMenu *menu, Models::TreeItem *first, const QList<QPersistentModelIndex> &rows,
                        QAbstractItemView *view, Models::TreeModel *model);
    // Runs the command from the event loop, once the menu entry or drop that asked for it has
    // returned: its wait window and boxes process events, which may delete the menu or the drag.
    void runLater(std::function<void()> command);
    // Adds an entry whose command runs later (above).
    QAction *addEntry(QMenu *menu, const QString &text, std::function<void()> command);

    // Counts a command of the window as a running operation for its whole length, questions
    // included, so that a device that comes meanwhile is offered its download only afterwards, and
    // the window's gate refuses every other command meanwhile. A copy, a move and a download can be
    // cancelled at any moment of it; a removal cannot.
    enum class Cancel
    {
        Offered,
        NotOffered
    };
    class CommandScope
    {
    public:
        CommandScope(MainWindow *window, Cancel cancel);
        ~CommandScope();
        CommandScope(const CommandScope &) = delete;
        CommandScope &operator=(const CommandScope &) = delete;

    private:
        MainWindow *m_window;
    };

    Ui::MainWindow *ui;
    QTimer deviceUpdateTimer;
    // Rows leaving a pane ask for one look at the open files once the removal is over.
    QTimer goneFilesCheck;
    // Deleted with the window, after the open views that hold their file items.
    std::unique_ptr<Models::DeviceListModel> deviceListModel;
    std::unique_ptr<Models::LocalStorageModel> localStorageModel;
    QMap<QUuid, FileView *> openFiles;
    PopupWidget *popup;
    WaitWindow *waitWindow;
    // Holds back the input that starts commands while a call into a device is waited for.
    CommandGate *commandGate = nullptr;
    bool popupsEnabled = false;
    // Storages whose results are yet to be offered for download, in the order they came.
    QList<QPointer<Models::Storage>> pendingDownloadOffers;
    bool offeringDownloads = false;
    int runningOperations = 0;
    // A close asked for while a call into a device was waited for, made once the wait ended.
    bool closeAfterDeviceWaits = false;
    // The copies under way, which a close ends first as their Cancel does.
    QPointer<Models::Transfer> runningTransfer;
    // The running command was cancelled (cleared as the outermost command begins).
    bool commandCancelled = false;
};

} // namespace Views
} // namespace Ostrel
