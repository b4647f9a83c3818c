/*
 * Presents a tree of TreeItem objects to Qt's views: each index carries its item's pointer, and
 * the invalid index stands for the root. Children not yet listed are brought in through
 * canFetchMore and fetchMore. Row signals that climb to the root become the begin and end calls Qt
 * needs around a change. A drag carries item pointers, and a drop changes nothing itself but emits
 * a request with the items and their destination. The model owns its root.
 */
#include "tree/treemodel.h"

#include "tree/storage.h"

namespace Ostrel {
namespace Models {

const char treeItemMimeType[] = "application/TreeModel.Item";

QHash<int, QByteArray> parameterRoleNames()
{
    return {{Qt::DisplayRole, "Qt::DisplayRole"},
            {Qt::DecorationRole, "Qt::DecorationRole"},
            {Qt::EditRole, "Qt::EditRole"},
            {ItemTypeRole, "ItemTypeRole"},
            {UrlRole, "UrlRole"},
            {IdRole, "IdRole"},
            {DelegateRole, "DelegateRole"},
            {MinValueRole, "MinValueRole"},
            {MaxValueRole, "MaxValueRole"},
            {StepValueRole, "StepValueRole"},
            {BerValueRole, "BerValueRole"},
            {DecimalsValueRole, "DecimalsValueRole"}};
}

// MimeItemList

MimeItemList::MimeItemList()
{
    // The format is entered with an empty payload so that a check against mimeTypes finds it; the
    // items travel as pointers in this object, which means nothing outside the process.
    setData(QString::fromLatin1(treeItemMimeType), QByteArray());
}

void MimeItemList::append(TreeItem *item)
{
    // The first item fixes the kind of the list, and later ones of another kind are dropped
    // silently: section, file, section leaves two sections.
    if (!item || (!m_items.isEmpty() && item->kind() != m_items.first()->kind()))
        return;
    m_items.append(item);
}

int MimeItemList::kind() const
{
    // An empty list answers 0, which is also RootItem, so the kind alone does not tell whether
    // there are items.
    return m_items.isEmpty() ? 0 : m_items.first()->kind();
}

TreeItem *MimeItemList::takeLast()
{
    return m_items.isEmpty() ? nullptr : m_items.takeLast();
}

// TreeModel

TreeModel::TreeModel(TreeItem *root, QObject *parent) : QAbstractItemModel(parent), m_root(root)
{
    if (m_root) {
        // The root's signals are enough, since appendChildren connects a child's signals to the
        // same ones of its parent.
        connect(m_root, &TreeItem::childrenAboutToBeInserted, this, &TreeModel::onAboutToInsert);
        connect(m_root, &TreeItem::childrenInserted, this, &TreeModel::onInserted);
        connect(m_root, &TreeItem::childrenAboutToBeRemoved, this, &TreeModel::onAboutToRemove);
        connect(m_root, &TreeItem::childrenRemoved, this, &TreeModel::onRemoved);
        connect(m_root, &TreeItem::itemChanged, this, [this](TreeItem *item) {
            // An item taken out of its parent's list keeps its connections and may still report a
            // change; it has no valid index then, and nothing is emitted.
            const QModelIndex index = indexOfItem(item);
            if (index.isValid())
                emit dataChanged(index, index.sibling(index.row(), qMax(0, item->columnCount() - 1)));
        });
    }
}

TreeModel::~TreeModel()
{
    // Disconnected first, so that nothing emitted while the root is destroyed reaches a model that
    // is itself going.
    if (m_root)
        disconnect(m_root, nullptr, this, nullptr);
    delete m_root;
}

QModelIndex TreeModel::indexOfItem(TreeItem *item) const
{
    // A removed item keeps its parent pointer although row() gives -1 for it, so the links up to
    // the root are checked before an index is made.
    if (!item || item == m_root || !item->isLinkedUnder(m_root))
        return QModelIndex();
    return createIndex(item->row(), 0, item);
}

void TreeModel::onAboutToInsert(TreeItem *parent, int first, int last)
{
    const bool visible = parent && parent->isLinkedUnder(m_root);
    // Remembered for the matching end call, which must not come without its begin; nested changes
    // unwind in reverse order. Appending 3 children to 5 arrives here as rows 5 to 7.
    m_announcing.append(visible);
    if (visible)
        beginInsertRows(indexOfItem(parent), first, last);
}

void TreeModel::onInserted(TreeItem *)
{
    // The entry is taken for a hidden parent too, or later pairs would read the wrong one.
    if (!m_announcing.isEmpty() && m_announcing.takeLast())
        endInsertRows();
}

void TreeModel::onAboutToRemove(TreeItem *parent, int first, int last)
{
    const bool visible = parent && parent->isLinkedUnder(m_root);
    m_announcing.append(visible);
    if (visible)
        beginRemoveRows(indexOfItem(parent), first, last);
}

void TreeModel::onRemoved(TreeItem *)
{
    // removeChildren emits this before it deletes the items, so the views drop their rows while
    // the pointers are still alive.
    if (!m_announcing.isEmpty() && m_announcing.takeLast())
        endRemoveRows();
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 has children, as is usual in Qt; rowCount keeps the same rule.
    if (parent.isValid() && parent.column() != 0)
        return QModelIndex();
    TreeItem *parentItem = itemFromIndex(parent);
    if (!parentItem)
        return QModelIndex();
    TreeItem *child = parentItem->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    TreeItem *item = static_cast<TreeItem *>(index.internalPointer());
    TreeItem *parentItem = item ? item->parentItem() : nullptr;
    // The parent of a top-level item is the root, which has no valid index.
    if (!parentItem || parentItem == m_root)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int TreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    TreeItem *item = itemFromIndex(parent);
    // Counts the children listed so far and starts no loading.
    return item ? item->childCount() : 0;
}

int TreeModel::columnCount(const QModelIndex &parent) const
{
    TreeItem *item = itemFromIndex(parent);
    return item ? item->columnCount() : 0;
}

QVariant TreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    return itemFromIndex(index)->data(index.column(), role);
}

bool TreeModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false;
}

QVariant TreeModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

Qt::ItemFlags TreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return itemFromIndex(index)->flags();
}

Qt::DropActions TreeModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions TreeModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

QStringList TreeModel::mimeTypes() const
{
    return {QString::fromLatin1(treeItemMimeType)};
}

QMimeData *TreeModel::mimeData(const QModelIndexList &indexes) const
{
    auto *list = new MimeItemList();
    for (const QModelIndex &index : indexes)
        if (index.isValid())
            list->append(itemFromIndex(index));
    return list;
}

bool TreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                             const QModelIndex &parent)
{
    // The cast fails for a drag from another process, which arrives as plain QMimeData even if it
    // names the format.
    const auto *list = qobject_cast<const MimeItemList *>(data);
    if (!list || (action != Qt::CopyAction && action != Qt::MoveAction)) {
        emit unsupportedAction();
        return false;
    }
    TreeItem *destination = itemFromIndex(parent);
    // A drop on a section or a file is a drop on the storage that holds it.
    while (destination && (destination->isSection() || destination->isFile()) && destination->parentItem())
        destination = destination->parentItem();
    if (action == Qt::CopyAction)
        emit copyItemsRequest(list->items(), destination);
    else
        emit moveItemsRequest(list->items(), destination);
    // True means that the request was sent, not that anything was copied or moved.
    return true;
}

bool TreeModel::canFetchMore(const QModelIndex &parent) const
{
    TreeItem *item = itemFromIndex(parent);
    return item && item->mayLoadChildren();
}

void TreeModel::fetchMore(const QModelIndex &parent)
{
    // The item announces exactly the rows it appends, now or once its drive answered.
    if (TreeItem *item = itemFromIndex(parent))
        item->fetchChildren();
}

QHash<int, QByteArray> TreeModel::roleNames() const
{
    return parameterRoleNames();
}

TreeItem *TreeModel::itemFromIndex(const QModelIndex &index) const
{
    // An invalid index, or one of another model, falls through to the root: a proxy's index must
    // be mapped to this model first.
    if (index.isValid() && index.model() == this && index.internalPointer())
        return static_cast<TreeItem *>(index.internalPointer());
    return m_root;
}

TreeItem *TreeModel::item(int row, int column, const QModelIndex &parent) const
{
    // A row outside the list gives an invalid index, and so the root rather than null.
    return itemFromIndex(index(row, column, parent));
}

QString TreeModel::itemPath(const QModelIndex &index) const
{
    TreeItem *item = itemFromIndex(index);
    return item ? item->path() : QString();
}

int TreeModel::itemKind(const QModelIndex &index) const
{
    TreeItem *item = itemFromIndex(index);
    return item ? item->kind() : -1;
}

// LocalStorageModel

LocalStorageModel::LocalStorageModel() : TreeModel(new Storage(nullptr, QString(), AnalyserStorage), nullptr)
{
    root()->setName(QStringLiteral("Local storage"));
}

Qt::ItemFlags LocalStorageModel::flags(const QModelIndex &index) const
{
    // The empty area of a view accepts drops as well; dropMimeData resolves it to the root
    // storage.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // These flags are not empty for a valid index, so RemoveInvisibleProxy hides no row of this
    // model.
    return TreeModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

// RemoveInvisibleProxy

RemoveInvisibleProxy::RemoveInvisibleProxy(QObject *parent) : QSortFilterProxyModel(parent) {}

bool RemoveInvisibleProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *source = sourceModel();
    // A row without any flags is hidden, and its subtree with it.
    return source && source->flags(source->index(sourceRow, 0, sourceParent)) != Qt::NoItemFlags;
}

} // namespace Models
} // namespace Ostrel
