// The storage tree: a device list or the local store at the top, then storages, their ten sections
// and one file item per analyser file (tree/file.h). TreeItem owns its children through its own
// list (never through QObject parenthood), answers the item models through virtual operations, and
// passes the progress signals and the announcements of child rows up to the top of the tree.
#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

namespace Ostrel {
namespace Models {

enum ItemKind
{
    RootItem = 0,
    DeviceListItem = 1,
    StorageItem = 2,
    SectionItem = 3,
    FileItem = 4
};

// File types: the index of a storage section and of the document class.
enum FileType
{
    ChannelPlanType = 0,
    SatelliteTableType = 1,
    SatelliteLnbType = 2,
    LimitPlanType = 3,
    ChannelLogType = 4,
    SnapshotType = 5,
    RfStatisticType = 6,
    IptvStatisticType = 7,
    TransportStreamType = 8,
    MpegAnalysisType = 9,
    FileTypeCount = 10
};

bool isResultType(int type);
bool isSettingsType(int type);

// The icon of a resource, made once and shared by every row that shows it.
QIcon resourceIcon(const QString &resource);

class TreeItem : public QObject
{
    Q_OBJECT
public:
    TreeItem(TreeItem *parent, int kind, const QString &name);
    ~TreeItem() override;

    TreeItem *child(int i) const;
    int childCount() const { return m_children.size(); }
    QList<TreeItem *> children() const { return m_children; }
    bool hasColumn(int column) const { return unsigned(column) < unsigned(m_columnCount); }
    int columnCount() const { return m_columnCount; }

    TreeItem *parentItem() const { return m_parentItem; }
    TreeItem *topItem() const;
    int row() const;
    int indexOfChild(TreeItem *child) const;
    bool containsChild(TreeItem *child) const { return m_children.contains(child); }
    // True while every item from this one up to top is listed among its parent's children.
    bool isLinkedUnder(const TreeItem *top) const;

    int kind() const { return m_kind; }
    bool isFile() const { return m_kind == FileItem; }
    bool isSection() const { return m_kind == SectionItem; }
    bool isStorage() const { return m_kind == StorageItem; }
    bool isDeviceList() const { return m_kind == DeviceListItem; }
    bool isRoot() const { return m_kind == RootItem; }
    bool hasSameRoot(const TreeItem *other) const;
    QString path() const;

    // Appending and removing announce the rows to the models above (childrenAboutToBeInserted ...).
    // An appended child is owned by this item from then on, and is destroyed with it.
    void appendChild(TreeItem *child);
    void appendChildren(const QList<TreeItem *> &children);
    void reserveChildren(int n) { m_children.reserve(n); }
    // Takes the child out of the list and keeps it alive: this item still owns it and destroys it
    // with itself, unless it is appended again (here or elsewhere). A tab may still show it, and its
    // connections stay. An index outside the list, or a child not in it, changes nothing.
    void removeChildAt(int i);
    void removeChild(TreeItem *child);
    // Takes count children from position on out of the list and destroys them at once: no pointer
    // to them may outlive the call. False, and nothing changed, when the range does not lie in the list.
    bool removeChildren(int position, int count);
    void collectFiles(QList<TreeItem *> &out);

    int result() const { return m_result; }
    void setResult(int result) { m_result = result; }

    virtual int countHint();
    virtual int copyTo(TreeItem *destination);
    virtual int moveTo(TreeItem *destination);
    virtual QVariant data(int column, int role) const;
    virtual QVariant toolTip(int column) const;
    virtual bool setData(int column, const QVariant &value, int role);
    virtual bool hasUnloadedChildren() = 0;
    // hasUnloadedChildren as an item model asks it, where no event loop may run.
    virtual bool mayLoadChildren() { return hasUnloadedChildren(); }
    virtual void loadChildren() = 0;
    // Lists the children as an item model asks: an item whose listing waits for a device lists
    // them later instead, announcing the rows it appends then.
    virtual void fetchChildren()
    {
        if (hasUnloadedChildren())
            loadChildren();
    }
    virtual Qt::ItemFlags flags() const;
    virtual QString displayName() const;
    virtual void setName(const QString &name);
    virtual int fileType() const;

signals:
    void operationStarted(QString description);
    void operationComplited();
    void tikPercent(int percents);

    // Row announcements, forwarded up like the progress signals.
    void childrenAboutToBeInserted(Ostrel::Models::TreeItem *parent, int first, int last);
    void childrenInserted(Ostrel::Models::TreeItem *parent);
    void childrenAboutToBeRemoved(Ostrel::Models::TreeItem *parent, int first, int last);
    void childrenRemoved(Ostrel::Models::TreeItem *parent);
    // What the item shows changed (an answer asked of its drive came), forwarded up the same way.
    void itemChanged(Ostrel::Models::TreeItem *item);

protected:
    // Destroys the children without announcing them (for destructors).
    void destroyChildren();

    QString m_name;
    // While the rows are being announced and changed: what a model asks meanwhile must not change
    // them again.
    bool changingRows() const { return m_rowChanges > 0; }

private:
    void connectChild(TreeItem *child);

    QList<TreeItem *> m_children;
    // Children taken out of the list: still alive and owned here, destroyed with this item.
    QList<TreeItem *> m_unlinked;
    struct RowChange
    {
        explicit RowChange(TreeItem *item) : item(item) { ++item->m_rowChanges; }
        ~RowChange() { --item->m_rowChanges; }
        RowChange(const RowChange &) = delete;
        RowChange &operator=(const RowChange &) = delete;
        TreeItem *item;
    };
    int m_rowChanges = 0;
    TreeItem *m_parentItem;
    int m_columnCount = 1;
    int m_kind;
    int m_result = 0;
};

} // namespace Models
} // namespace Ostrel
