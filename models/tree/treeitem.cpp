#include "tree/treeitem.h"

#include <QHash>
#include <QMetaMethod>

#include <algorithm>
#include <functional>
#include <iterator>

namespace Ostrel {
namespace Models {

QIcon resourceIcon(const QString &resource)
{
    // Rows ask for their icon on every paint: each is read from its resource once.
    // Kept for the whole run, past the application object, which the icons need not outlive.
    static auto *icons = new QHash<QString, QIcon>();
    auto found = icons->find(resource);
    if (found == icons->end())
        found = icons->insert(resource, QIcon(resource));
    return *found;
}


bool isResultType(int type)
{
    return type >= ChannelLogType && type < FileTypeCount;
}

bool isSettingsType(int type)
{
    return unsigned(type) < unsigned(ChannelLogType);
}

TreeItem::TreeItem(TreeItem *parent, int kind, const QString &name)
    : QObject(nullptr), m_name(name), m_parentItem(parent), m_kind(kind)
{
}

TreeItem::~TreeItem()
{
    destroyChildren();
    if (m_parentItem) {
        m_parentItem->m_children.removeOne(this);
        m_parentItem->m_unlinked.removeOne(this);
    }
}

void TreeItem::destroyChildren()
{
    QList<TreeItem *> gone = m_children + m_unlinked;
    m_children.clear();
    m_unlinked.clear();
    for (TreeItem *child : gone) {
        child->m_parentItem = nullptr;
        delete child;
    }
}

TreeItem *TreeItem::child(int i) const
{
    return unsigned(i) < unsigned(m_children.size()) ? m_children.at(i) : nullptr;
}

TreeItem *TreeItem::topItem() const
{
    const TreeItem *item = this;
    while (item->m_parentItem)
        item = item->m_parentItem;
    return const_cast<TreeItem *>(item);
}

int TreeItem::row() const
{
    return m_parentItem ? m_parentItem->m_children.indexOf(const_cast<TreeItem *>(this)) : -1;
}

int TreeItem::indexOfChild(TreeItem *child) const
{
    const int i = m_children.indexOf(child);
    return i < 0 ? m_children.size() : i;
}

bool TreeItem::isLinkedUnder(const TreeItem *top) const
{
    const TreeItem *item = this;
    while (item != top) {
        if (!item->m_parentItem || !item->m_parentItem->m_children.contains(const_cast<TreeItem *>(item)))
            return false;
        item = item->m_parentItem;
    }
    return true;
}

bool TreeItem::hasSameRoot(const TreeItem *other) const
{
    return other && topItem() == other->topItem();
}

QString TreeItem::path() const
{
    if (!m_parentItem)
        return QStringLiteral("/");
    // A drive without a label is named by its root path, which ends in '/' already.
    const QString name = displayName();
    return m_parentItem->path() + name + (name.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/"));
}

namespace {

// The signals a child passes up, each to the same signal of its parent, as method indices: a
// connection by index costs less than one by member pointer. Highest index first (the row
// announcements are declared after the progress signals), so that the child's connection table
// grows once. An item's change goes up with its progress.
struct tForwardedSignals
{
    int rows[4];
    int progress[4];
    tForwardedSignals()
        : rows{QMetaMethod::fromSignal(&TreeItem::childrenRemoved).methodIndex(),
               QMetaMethod::fromSignal(&TreeItem::childrenAboutToBeRemoved).methodIndex(),
               QMetaMethod::fromSignal(&TreeItem::childrenInserted).methodIndex(),
               QMetaMethod::fromSignal(&TreeItem::childrenAboutToBeInserted).methodIndex()},
          progress{QMetaMethod::fromSignal(&TreeItem::itemChanged).methodIndex(),
                   QMetaMethod::fromSignal(&TreeItem::tikPercent).methodIndex(),
                   QMetaMethod::fromSignal(&TreeItem::operationComplited).methodIndex(),
                   QMetaMethod::fromSignal(&TreeItem::operationStarted).methodIndex()}
    {
        std::sort(std::begin(rows), std::end(rows), std::greater<int>());
        std::sort(std::begin(progress), std::end(progress), std::greater<int>());
    }
};

} // namespace

// An item that is appended again keeps the connections it was given the first time. A file holds
// no children, so it announces no rows: it passes up its progress only.
void TreeItem::connectChild(TreeItem *child)
{
    static const tForwardedSignals forwarded;
    if (!child->isFile()) {
        for (const int index : forwarded.rows)
            QMetaObject::connect(child, index, this, index, Qt::UniqueConnection);
    }
    for (const int index : forwarded.progress)
        QMetaObject::connect(child, index, this, index, Qt::UniqueConnection);
}

void TreeItem::appendChild(TreeItem *child)
{
    appendChildren({child});
}

void TreeItem::appendChildren(const QList<TreeItem *> &children)
{
    if (children.isEmpty())
        return;
    const int first = m_children.size();
    const RowChange change(this);
    emit childrenAboutToBeInserted(this, first, first + children.size() - 1);
    for (TreeItem *child : children) {
        if (child->m_parentItem)
            child->m_parentItem->m_unlinked.removeOne(child);
        child->m_parentItem = this;
        connectChild(child);
        m_children.append(child);
    }
    emit childrenInserted(this);
}

void TreeItem::removeChildAt(int i)
{
    if (unsigned(i) >= unsigned(m_children.size()))
        return;
    const RowChange change(this);
    emit childrenAboutToBeRemoved(this, i, i);
    m_unlinked.append(m_children.takeAt(i));
    emit childrenRemoved(this);
}

void TreeItem::removeChild(TreeItem *child)
{
    const int i = m_children.indexOf(child);
    if (i >= 0)
        removeChildAt(i);
}

bool TreeItem::removeChildren(int position, int count)
{
    if (position < 0 || count < 0 || position + count > m_children.size())
        return false;
    if (count == 0)
        return true;
    const RowChange change(this);
    emit childrenAboutToBeRemoved(this, position, position + count - 1);
    QList<TreeItem *> gone = m_children.mid(position, count);
    m_children.erase(m_children.begin() + position, m_children.begin() + position + count);
    emit childrenRemoved(this);
    qDeleteAll(gone);
    return true;
}

void TreeItem::collectFiles(QList<TreeItem *> &out)
{
    if (isFile()) {
        out.append(this);
        return;
    }
    if (hasUnloadedChildren())
        loadChildren();
    for (TreeItem *item : qAsConst(m_children)) {
        if (item->isFile())
            out.append(item);
        else
            item->collectFiles(out);
    }
}

int TreeItem::countHint()
{
    return 1;
}

int TreeItem::copyTo(TreeItem *)
{
    return 0;
}

int TreeItem::moveTo(TreeItem *)
{
    return 0;
}

QVariant TreeItem::data(int column, int role) const
{
    if (!hasColumn(column))
        return QVariant();
    if (role == Qt::DisplayRole)
        return displayName();
    if (role == Qt::ToolTipRole)
        return toolTip(column);
    return QVariant();
}

QVariant TreeItem::toolTip(int) const
{
    return QVariant();
}

bool TreeItem::setData(int, const QVariant &, int)
{
    return false;
}

Qt::ItemFlags TreeItem::flags() const
{
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

QString TreeItem::displayName() const
{
    return m_name;
}

void TreeItem::setName(const QString &name)
{
    m_name = name;
}

int TreeItem::fileType() const
{
    return -1;
}

} // namespace Models
} // namespace Ostrel
