// Qt item models over the storage tree: the devices pane and the local-store pane, the drag data
// that carries tree items inside the program, and the proxy that hides disabled parameter rows.
#pragma once

#include "tree/treeitem.h"

#include <QAbstractItemModel>
#include <QMimeData>
#include <QSortFilterProxyModel>

namespace Ostrel {
namespace Models {

// Item-data roles shared by the parameter models and the editing delegates.
enum ItemDataRole
{
    ItemTypeRole = 256,
    UrlRole = 257,
    IdRole = 258,
    DelegateRole = 259,
    MinValueRole = 260,
    MaxValueRole = 261,
    StepValueRole = 262,
    BerValueRole = 263,
    DecimalsValueRole = 264
};

QHash<int, QByteArray> parameterRoleNames();

extern const char treeItemMimeType[]; // "application/TreeModel.Item"

// Tree items of one kind, carried by a drag inside the program.
class MimeItemList : public QMimeData
{
    Q_OBJECT
public:
    MimeItemList();

    void append(TreeItem *item);
    int kind() const;
    int count() const { return m_items.size(); }
    TreeItem *at(int i) const { return m_items.at(i); }
    QList<TreeItem *> items() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }
    TreeItem *takeLast();

private:
    QList<TreeItem *> m_items;
};

class TreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    TreeModel(TreeItem *root, QObject *parent = nullptr);
    ~TreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QHash<int, QByteArray> roleNames() const override;

    TreeItem *root() const { return m_root; }
    TreeItem *itemFromIndex(const QModelIndex &index) const;
    TreeItem *item(int row, int column, const QModelIndex &parent = QModelIndex()) const;
    QString itemPath(const QModelIndex &index) const;
    int itemKind(const QModelIndex &index) const;
    // The index of an item linked below the root; invalid for the root and for unlinked items.
    QModelIndex indexOfItem(TreeItem *item) const;

signals:
    void copyItemsRequest(QList<Ostrel::Models::TreeItem *> items, Ostrel::Models::TreeItem *destination);
    void moveItemsRequest(QList<Ostrel::Models::TreeItem *> items, Ostrel::Models::TreeItem *destination);
    void unsupportedAction();

private:
    void onAboutToInsert(TreeItem *parent, int first, int last);
    void onInserted(TreeItem *parent);
    void onAboutToRemove(TreeItem *parent, int first, int last);
    void onRemoved(TreeItem *parent);

    TreeItem *m_root;
    QList<bool> m_announcing; // for each begin: whether it reached the views
};

// The model of the local-store pane: its root is the local store.
class LocalStorageModel : public TreeModel
{
    Q_OBJECT
public:
    LocalStorageModel();
    Qt::ItemFlags flags(const QModelIndex &index) const override;
};

// Hides the rows whose first cell has no flags.
class RemoveInvisibleProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit RemoveInvisibleProxy(QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};

} // namespace Models
} // namespace Ostrel
