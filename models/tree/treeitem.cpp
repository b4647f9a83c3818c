#include "tree/treeitem.h"

#include "devicetext.h"
#include "tree/driveworkers.h"
#include "tree/section.h"
#include "tree/storage.h"

#include "store/fileops.h"
#include "store/filestore.h"
#include "store/localdrive.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QIcon>
#include <QMetaMethod>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <iterator>

namespace Ostrel {
namespace Models {

bool isResultType(int type)
{
    return type >= ChannelLogType && type < FileTypeCount;
}

bool isSettingsType(int type)
{
    return unsigned(type) < unsigned(ChannelLogType);
}

// TreeItem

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
    return m_parentItem->path() + displayName() + QLatin1Char('/');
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

// File

namespace {
const char kCorruptedName[] = "*corrupted file*";

} // namespace

File::File(TreeItem *parent, int type, quint32 fileIdx, bool readName)
    : TreeItem(parent, FileItem, QString::fromLatin1(kCorruptedName)), m_fileIdx(fileIdx), m_type(type),
      m_isNew(fileIdx == 0)
{
    // Only pictures and streams may share a name; every other file asks before it is replaced.
    m_allowsDuplicates = type == SnapshotType || type == TransportStreamType;
    if (m_isNew) {
        m_cachedTitle = QStringLiteral("NewFile");
        m_newKey = QUuid::createUuid();
    } else if (readName) {
        m_cachedTitle = fileNameOnDrive();
        m_name = m_cachedTitle;
    }
}

Section *File::section() const
{
    TreeItem *parent = parentItem();
    return parent && parent->isSection() ? static_cast<Section *>(parent) : nullptr;
}

Storage *File::storage() const
{
    if (m_resumedOn)
        return m_resumedOn;
    Section *s = section();
    return s ? s->storage() : nullptr;
}

tFmDrive *File::drive() const
{
    Storage *s = storage();
    return s ? s->drive() : nullptr;
}

void File::resumeOn(Storage *storage)
{
    Section *s = section();
    // A storage whose volume went keeps that volume's drive, which writes on no other: the file is
    // reached through the drive of the storage that came back.
    m_resumedOn = s && storage == s->storage() ? nullptr : storage;
    m_cachedPath.clear();
    m_facts = Facts();
}

QString File::nameKey() const
{
    return displayName() + QLatin1Char(':') + QString::number(m_fileIdx);
}

QString File::fileNameOnDrive() const
{
    using Name = std::array<char, 21>;
    Name buffer{};
    // The item that a section makes from its listing takes the name that listing read.
    const Section *s = section();
    const tFmListedFile *listed = s ? s->fileBeingListed() : nullptr;
    if (listed && listed->id == m_fileIdx) {
        std::memcpy(buffer.data(), listed->name, strnlen(listed->name, buffer.size() - 1));
    } else {
        tFmDrive *d = drive();
        const quint32 id = m_fileIdx;
        using Named = std::pair<int, Name>;
        Named named{FM_ERR_DRIVE, Name{}};
        if (!onOwnDrive<Named>(
                probeBoundMs,
                [d, id]() {
                    Named answer{FM_ERR_DRIVE, Name{}};
                    answer.first = FmFileName(d, id, answer.second.data(), uint32_t(answer.second.size()));
                    return answer;
                },
                &named))
            return QString();
        if (named.first != FM_OK)
            return QString();
        buffer = named.second;
        buffer.back() = '\0';
    }
    return fromDeviceText(buffer.data());
}

QString File::readTitle()
{
    return fileNameOnDrive();
}

QString File::title()
{
    if (m_cachedTitle.isEmpty())
        m_cachedTitle = File::readTitle();
    return m_cachedTitle;
}

QString File::fullPath()
{
    Storage *s = storage();
    if (m_cachedPath.isEmpty() && s) {
        tFmDrive *d = drive();
        const quint32 id = m_fileIdx;
        QByteArray path;
        // Empty when the device does not answer.
        if (onOwnDrive<QByteArray>(
                probeBoundMs,
                [d, id]() {
                    char buffer[257] = {0};
                    return FmFilePath(d, id, buffer, sizeof buffer) == FM_OK ? QByteArray(buffer)
                                                                             : QByteArray();
                },
                &path) &&
            !path.isEmpty())
            m_cachedPath = s->rootPath() + QString::fromUtf8(path);
    }
    return m_cachedPath;
}

QDateTime File::modified() const
{
    tFmDrive *d = drive();
    const quint32 id = m_fileIdx;
    int32_t seconds = 0;
    // The time last known when the device does not answer.
    if (!onOwnDrive<int32_t>(
            probeBoundMs, [d, id]() { return FmFileTime(d, id); }, &seconds))
        seconds = m_facts.time;
    return QDateTime::fromSecsSinceEpoch(seconds);
}

QUuid File::uuid(const QUuid &ns) const
{
    Storage *s = storage();
    const QString root = s ? s->rootPath() : QString();
    // Unsaved files get a key of their own, so two new files of one storage never share one.
    const QString id = m_isNew ? QStringLiteral("new-") + m_newKey.toString() : QString::number(m_fileIdx);
    return QUuid::createUuidV5(ns, (root + QLatin1Char(':') + id).toUtf8());
}

void File::setFileIdx(quint32 id)
{
    m_fileIdx = id;
    m_cachedPath.clear();
    m_facts = Facts();
}

int File::copyTo(TreeItem *destination)
{
    if (!destination || !destination->isStorage())
        return 0;
    auto *to = static_cast<Storage *>(destination);
    tFmDrive *source = drive();
    tFmDrive *target = to->drive();
    const quint32 id = m_fileIdx;
    int result = FM_ERR_DRIVE;
    runOnDrive<int>(Storage::transferRoot(storage(), to), transferBoundMs,
                    [source, id, target]() { return FmCopyFile(source, id, target, nullptr); }, &result,
                    eventsServedAtOnce());
    return result == FM_OK ? 1 : 0;
}

bool File::copyOver(File *source)
{
    if (!source)
        return false;
    tFmDrive *target = drive();
    const quint32 targetId = m_fileIdx;
    tFmDrive *from = source->drive();
    const quint32 fromId = source->fileIdx();
    int result = FM_ERR_DRIVE;
    runOnDrive<int>(Storage::transferRoot(source->storage(), storage()), transferBoundMs,
                    [target, targetId, from, fromId]() { return FmCopyOver(target, targetId, from, fromId); },
                    &result, eventsServedAtOnce());
    return result == FM_OK;
}

int File::moveTo(TreeItem *destination)
{
    if (copyTo(destination) == 0)
        return 0;
    return remove() ? 1 : 0;
}

bool File::remove(const tFmFileStamp *read)
{
    Storage *s = storage();
    tFmDrive *target = drive();
    const quint32 id = m_fileIdx;
    int result = FM_ERR_DRIVE;
    const bool checked = read != nullptr;
    const tFmFileStamp stamp = checked ? *read : tFmFileStamp{};
    if (s)
        s->runOnOwnDrive<int>(
            fileWorkBoundMs,
            [target, id, checked, stamp]() {
                return checked ? FmDeleteFileIfRead(target, id, &stamp) : FmDeleteFile(target, id);
            },
            &result);
    if (result != FM_OK)
        return false;
    const bool was = m_gone;
    m_gone = true;
    if (TreeItem *parent = parentItem())
        parent->removeChild(this);
    if (!was)
        emit goneChanged();
    return true;
}

void File::reopen()
{
    close();
    open();
}

QVariant File::data(int column, int role) const
{
    if (hasColumn(column) && role == Qt::DecorationRole)
        return QIcon(QStringLiteral(":/icons/light/Document.png"));
    return TreeItem::data(column, role);
}

File::Facts File::knownFacts() const
{
    tFmDrive *d = drive();
    const quint32 id = m_fileIdx;
    const std::function<Facts()> read = [d, id]() {
        return Facts{true, FmFileSize(d, id), FmFileTime(d, id)};
    };
    Storage *s = storage();
    if (!s || !s->isDevice())
        return read();
    // One question at a time; a device that does not answer is not asked until it does.
    if (!m_askingFacts) {
        File *self = const_cast<File *>(this);
        m_askingFacts =
            askOnDrive<Facts>(s->rootPath(), probeBoundMs, read, self, [self, id](const Facts &facts) {
                self->m_askingFacts = false;
                if (id != self->m_fileIdx)
                    return;
                const bool changed = !self->m_facts.known || facts.size != self->m_facts.size ||
                                     facts.time != self->m_facts.time;
                self->m_facts = facts;
                if (changed)
                    emit self->itemChanged(self);
            });
    }
    return m_facts;
}

QVariant File::toolTip(int column) const
{
    if (column != 0)
        return QVariant();
    // Nothing until a device answered.
    const Facts facts = knownFacts();
    if (!facts.known)
        return QVariant();
    return tr("File size: %1 bytes\nModified: %2", "file tooltip")
        .arg(QString::number(facts.size), QDateTime::fromSecsSinceEpoch(facts.time).toString(Qt::TextDate));
}

Qt::ItemFlags File::flags() const
{
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

QString File::displayName() const
{
    return m_corrupted ? QString::fromLatin1(kCorruptedName) : m_name;
}

namespace {

// Settings documents are small; a file beyond this is not read to be compared.
constexpr uint32_t kLargestComparedFile = 64u * 1024u * 1024u;

// The file as it lies on the drive: its path relative to the root (empty when it is not there) and
// a digest of its bytes (empty when they cannot be read whole).
struct DriveContent
{
    QByteArray path;
    qint64 size = -1;
    int32_t time = 0;
    QByteArray digest;
};

DriveContent readDriveContent(tFmDrive *drive, quint32 id)
{
    DriveContent content;
    char path[FM_PATH_SIZE] = {0};
    if (!drive || FmFilePath(drive, id, path, sizeof path) != FM_OK)
        return content;
    content.path = path;
    content.time = FmFileTime(drive, id);
    const uint32_t listed = FmFileSize(drive, id);
    if (listed > kLargestComparedFile)
        return content;
    // One byte more than listed: a file that grew in the meantime does not fit and is not taken
    // for whole.
    QByteArray bytes(int(listed) + 1, '\0');
    uint32_t length = 0;
    if (FmReadWholeFile(drive, id, bytes.data(), uint32_t(bytes.size()), &length) != FM_OK)
        return content;
    bytes.truncate(int(length));
    content.size = length;
    content.digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    return content;
}

// An empty file made where a deleted file's name is free again, for its save to write over.
struct PlacedFile
{
    bool placed = false;
    uint64_t device = 0;
    uint64_t node = 0;
};

PlacedFile placeEmptyFile(tFmDrive *drive, quint32 id, const QByteArray &path)
{
    PlacedFile made;
    if (FmFileExists(drive, id) != FM_ERR_NOT_FOUND || FmMakeFileId(FmIdKind(id), path.constData()) != id)
        return made;
    if (void *handle = FmOpenPath(drive, path.constData(), "wx")) {
        made.placed = drive->close(drive, handle) == FM_DRV_OK;
        if (drive->fileIdentity &&
            drive->fileIdentity(drive, path.constData(), &made.device, &made.node) != FM_DRV_OK)
            made.device = made.node = 0;
    }
    return made;
}

// Removes the empty file again while it is still the one made here.
int removePlacedFile(tFmDrive *drive, const QByteArray &path, const PlacedFile &made)
{
    uint64_t device = 0, node = 0;
    if (drive->fileIdentity && (drive->fileIdentity(drive, path.constData(), &device, &node) != FM_DRV_OK ||
                                device != made.device || node != made.node))
        return FM_DRV_EXISTS;
    return FmRemovePath(drive, path.constData());
}

} // namespace

void File::rememberDriveContent()
{
    m_drivePath.clear();
    m_driveDigest.clear();
    m_driveSize = -1;
    m_driveTime = 0;
    tFmDrive *d = drive();
    if (m_isNew || !d)
        return;
    const quint32 id = m_fileIdx;
    DriveContent content;
    if (!onOwnDrive<DriveContent>(fileWorkBoundMs, [d, id]() { return readDriveContent(d, id); }, &content) ||
        content.path.isEmpty())
        return;
    m_gone = false;
    m_saveUnsettled = false;
    m_drivePath = content.path;
    m_driveSize = content.size;
    m_driveTime = content.time;
    m_driveDigest = content.digest;
}

int File::driveState()
{
    tFmDrive *d = drive();
    if (m_isNew || m_drivePath.isEmpty() || !d)
        return UnchangedOnDrive;
    const quint32 id = m_fileIdx;
    DriveContent content;
    // A device that does not answer is left to the save, which says so.
    if (!onOwnDrive<DriveContent>(fileWorkBoundMs, [d, id]() { return readDriveContent(d, id); }, &content))
        return UnchangedOnDrive;
    m_gone = content.path.isEmpty() && FmIsValidId(id);
    if (m_gone)
        return GoneFromDrive;
    // What the file is, never where it lies: a volume put back is another mount with other nodes.
    if (!content.digest.isEmpty() && content.digest == m_driveDigest && content.size == m_driveSize &&
        content.time == m_driveTime)
        return UnchangedOnDrive;
    return m_saveUnsettled ? UnsettledOnDrive : ChangedOnDrive;
}

void File::askGone()
{
    tFmDrive *d = drive();
    Storage *s = storage();
    if (m_isNew || !d || !s)
        return;
    const quint32 id = m_fileIdx;
    const std::function<int()> exists = [d, id]() { return FmFileExists(d, id); };
    const auto take = [this](int found) {
        const bool gone = found == FM_ERR_NOT_FOUND;
        if (gone == m_gone)
            return;
        m_gone = gone;
        emit goneChanged();
    };
    if (!s->isDevice()) {
        take(exists());
        return;
    }
    // One question at a time; a device that does not answer is not asked until it does. One asked
    // while another is under way is asked once that answers, whose answer may predate the change.
    if (m_askingGone) {
        m_askGoneAgain = true;
        return;
    }
    m_askingGone =
        askOnDrive<int>(s->rootPath(), probeBoundMs, exists, this, [this, id, take](const int &found) {
            m_askingGone = false;
            if (m_askGoneAgain) {
                m_askGoneAgain = false;
                askGone();
                return;
            }
            // An answer about the id the file had before a save wrote it elsewhere tells nothing.
            if (id == m_fileIdx)
                take(found);
        });
}

bool File::commit()
{
    Section *s = section();
    const bool wasListed = s && s->containsChild(this);
    if (s && !wasListed)
        s->appendChild(this);
    // The item takes the document's title (a document's own setName writes only its record), and
    // keeps its saved one when the save fails.
    const QString savedTitle = TreeItem::displayName();
    TreeItem::setName(readTitle());
    // A file that left its drive since it was read is written again under its own name: an empty
    // file there first, created only where the name is free, which the save then writes over.
    tFmDrive *d = drive();
    Storage *owner = storage();
    const quint32 id = m_fileIdx;
    const QByteArray path = m_drivePath;
    PlacedFile made;
    if (!m_isNew && !path.isEmpty() && d && owner)
        onOwnDrive<PlacedFile>(fileWorkBoundMs, [d, id, path]() { return placeEmptyFile(d, id, path); }, &made);
    const bool saved = save();
    int done = 0;
    if (made.placed)
        onOwnDrive<int>(fileWorkBoundMs, [d, path]() {
            LocalDriveDropHold(d, path.constData());
            return 0;
        }, &done);
    if (saved) {
        m_isNew = false;
        rememberDriveContent();
    } else {
        TreeItem::setName(savedTitle);
        if (made.placed)
            onOwnDrive<int>(fileWorkBoundMs, [d, path, made]() { return removePlacedFile(d, path, made); }, &done);
        // A first save that failed leaves no item behind for a file that does not exist.
        if (s && !wasListed)
            s->removeChild(this);
    }
    return saved;
}

DriveWait File::waitWindowWhileSlow(const QString &description)
{
    DriveWait how;
    const QString text = description.arg(displayName());
    const QPointer<File> self(this);
    how.slow = [self, text](bool slow) {
        if (self && slow)
            emit self->operationStarted(text);
        else if (self)
            emit self->operationComplited();
    };
    return how;
}

bool File::writeOnDrive(const std::function<int(tFmDrive *, uint32_t *)> &write, int *code)
{
    using Written = std::pair<int, uint32_t>;
    tFmDrive *target = drive();
    const quint32 id = m_fileIdx;
    const std::function<Written()> task = [write, target, id]() {
        uint32_t at = id;
        const int answer = write(target, &at);
        return Written{answer, at};
    };
    Written written;
    DriveWait how = waitWindowWhileSlow(tr("Saving file: %1", "operation description"));
    const QPointer<File> self(this);
    how.unsettled = [self]() {
        if (self)
            self->m_saveUnsettled = true;
    };
    m_notAnswered = !onOwnDrive<Written>(fileWorkBoundMs, task, &written, how);
    if (m_notAnswered)
        return false;
    *code = written.first;
    if (written.second != m_fileIdx)
        setFileIdx(written.second);
    return true;
}

void File::open()
{
    m_opened = true;
}

void File::close()
{
    m_opened = false;
}

} // namespace Models
} // namespace Ostrel
