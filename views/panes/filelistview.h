// The table view of both storage panes: one level of the storage tree at a time, the view's root
// index being the container shown (the device list, a storage or a section). Double click and
// Return enter an item, Backspace goes up one level; Tab and Shift+Tab leave the pane. The pane
// copies, opens or deletes nothing itself: it emits requests that the main window carries out, and
// the model turns drops into copy or move requests.
#pragma once

#include <QModelIndexList>
#include <QTableView>

namespace Ostrel {
namespace Models {
class MimeItemList;
class Storage;
class TreeItem;
class TreeModel;
} // namespace Models

namespace Views {

class FileListView : public QTableView
{
    Q_OBJECT

public:
    explicit FileListView(QWidget *parent = nullptr);

    Models::TreeModel *treeModel() const;
    Models::Storage *currentStorage() const { return m_currentStorage; }
    // Whether the dragged items may be dropped on the target (an invalid target is the shown top).
    bool canDrop(const Models::MimeItemList *data, const QModelIndex &target) const;
    // The line the pane shows below the rows of the level: that its device did not answer the
    // section's listing, or that the section's folder could not be read to its end. Empty when
    // there is none.
    QString note() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void openFileRequest(Ostrel::Models::TreeItem *item);
    void deleteItemRequest(QModelIndexList index, Ostrel::Models::TreeModel *model);
    void storageEntered(Ostrel::Models::Storage *storage);
    void currentRootChanged(QModelIndex index);
    void createFileRequest(QAbstractItemView *dataView);

public slots:
    // Makes every view over the model read names, titles and counts again.
    void syncModel();
    void onDeviceDisonnected(Ostrel::Models::Storage *storage);
    void goUp();
    void onDoubleClicked(QModelIndex index);

    void setModel(QAbstractItemModel *model) override;
    void setRootIndex(const QModelIndex &index) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QModelIndex dropTarget(const QPoint &position) const;
    void enter(const QModelIndex &index);
    // Lists what the shown level may hold that it does not show yet.
    void fetchShown();
    // Makes the row of index current and the only one selected, whatever keys are held.
    void selectOnly(const QModelIndex &index);
    // The storages' rows are as high as their wrapped names need ("... (does not answer)"); the
    // rows of the other levels are all of the header's height.
    void fitStorageRows();

    Models::Storage *m_currentStorage = nullptr;
    // The level was entered with no rows yet: its first row is selected once rows come.
    bool m_firstRowPending = false;
    int m_fittedRows = 0; // rows fitted to the storages' names
    QList<QMetaObject::Connection> m_modelConnections;
};

} // namespace Views
} // namespace Ostrel
