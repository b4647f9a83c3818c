#include "tree/section.h"

#include "constants.h"
#include "tree/documentfactory.h"
#include "tree/driveworkers.h"
#include "tree/storage.h"
#include "tree/transfer.h"

#include "store/fileops.h"
#include "store/filestore.h"

#include <QCoreApplication>
#include <QIcon>
#include <QSet>
#include <QVector>

#include <memory>

namespace Ostrel {
namespace Models {

int sectionFolderKind(int index)
{
    static const int kinds[FileTypeCount] = {FM_KIND_TVPLAN, FM_KIND_SAT,      FM_KIND_SATLNB, FM_KIND_TVLIM,
                                             FM_KIND_TVLOG,  FM_KIND_SNAPSHOT, FM_KIND_RFSTAT, FM_KIND_IPSTAT,
                                             FM_KIND_TS,     FM_KIND_MPEGAN};
    return unsigned(index) < unsigned(FileTypeCount) ? kinds[index] : -1;
}

Section::Section(Storage *parent, int index) : TreeItem(parent, SectionItem, QString()), m_index(index)
{
    m_name = Constants::sectionNames.translated(index);
}

Storage *Section::storage() const
{
    TreeItem *parent = parentItem();
    return parent && parent->isStorage() ? static_cast<Storage *>(parent) : nullptr;
}

tFmDrive *Section::drive() const
{
    Storage *s = storage();
    return s ? s->drive() : nullptr;
}

bool Section::isValidSection(int index) const
{
    return unsigned(index == -1 ? m_index : index) < unsigned(FileTypeCount);
}

std::function<int()> Section::countTask() const
{
    tFmDrive *target = drive();
    const uint32_t kind = uint32_t(sectionFolderKind(m_index));
    // The store answers from its last walk while the folder has not changed since.
    return [target, kind]() { return FmListKind(target, kind, nullptr); };
}

int Section::fileCountOnDrive()
{
    const Storage *owner = storage();
    if (!isValidSection())
        return 0;
    const std::function<int()> count = countTask();
    if (!owner)
        return count();
    int found = 0;
    if (owner->runOnOwnDrive<int>(probeBoundMs, count, &found))
        m_knownCount = found;
    return found;
}

bool Section::mayLoadChildren()
{
    const Storage *owner = storage();
    if (!owner || !owner->isDevice())
        return hasUnloadedChildren();
    if ((childCount() > 0 && !listsTheRestNow()) || !isValidSection())
        return false;
    // The count is asked again on the device's workers; until one came, the section may hold files.
    if (!m_askingCount) {
        m_askingCount = askOnDrive<int>(
            owner->rootPath(), probeBoundMs, countTask(), this,
            [this](const int &found) {
                m_askingCount = false;
                const bool changed = found != m_knownCount;
                m_knownCount = found;
                if (changed)
                    emit itemChanged(this);
            });
    }
    return m_knownCount != 0;
}

File *Section::file(int i) const
{
    TreeItem *item = child(i);
    return item && item->isFile() ? static_cast<File *>(item) : nullptr;
}

bool Section::containsFileId(quint32 fileIdx) const
{
    for (int i = 0; i < childCount(); ++i) {
        File *f = file(i);
        if (f && f->fileIdx() == fileIdx)
            return true;
    }
    return false;
}

int Section::countHint()
{
    return qMax(0, fileCountOnDrive() - childCount());
}

QVariant Section::data(int column, int role) const
{
    if (hasColumn(column) && role == Qt::DecorationRole)
        return QIcon(QStringLiteral(":/icons/light/Folder-New-01.png"));
    return TreeItem::data(column, role);
}

bool Section::listsTheRestNow() const
{
    const Storage *owner = storage();
    return m_cutShort && owner && owner->isAnswering();
}

bool Section::hasUnloadedChildren()
{
    return (childCount() == 0 || listsTheRestNow()) && fileCountOnDrive() > 0;
}

void Section::loadChildren()
{
    emit operationStarted(tr("Reading section: %1", "operation description").arg(displayName()));
    Storage *owner = storage();
    if (owner)
        owner->clearCancelRequest();
    m_cutShort = false;
    // One walk gives the ids and their names, so that no item looks its name up. It runs on the
    // drive's workers; a listing that comes back after the wait gave up is freed there.
    using Listing = std::pair<std::shared_ptr<tFmListedFile>, int>;
    Listing listing{nullptr, 0};
    if (isValidSection() && owner) {
        tFmDrive *target = drive();
        const uint32_t kind = uint32_t(sectionFolderKind(m_index));
        const bool answered = runOnDrive<Listing>(
            owner->rootPath(), probeBoundMs,
            [target, kind]() {
                int found = 0;
                tFmListedFile *files = FmListKindNamesAlloc(target, kind, &found);
                return Listing{std::shared_ptr<tFmListedFile>(files, FmFreeListedFiles), files ? found : 0};
            },
            &listing);
        if (answered)
            m_knownCount = listing.second;
    }
    tFmListedFile *files = listing.first.get();
    const int count = listing.second;
    QList<TreeItem *> added;
    added.reserve(count);
    // The ids already shown or made in this pass, so that each id gets one item.
    QSet<quint32> held;
    held.reserve(childCount() + count);
    for (int i = 0; i < childCount(); ++i) {
        if (File *f = file(i))
            held.insert(f->fileIdx());
    }
    float progress = 0;
    for (int i = 0; i < count; ++i) {
        progress += 100.0f / float(count);
        if (held.contains(files[i].id))
            continue;
        m_listed = &files[i];
        File *item = createDocumentItem(this, m_index, files[i].id);
        m_listed = nullptr;
        // An item whose reads the device did not answer would show a sound file as damaged or
        // nameless: it is not kept, and the listing ends there, so that it waits for one item's
        // bound at most after its walk. The items not made come with a later listing.
        if (owner && !owner->isAnswering()) {
            delete item;
            m_cutShort = true;
            break;
        }
        emit tikPercent(int(progress));
        added.append(item);
        held.insert(item->fileIdx());
        // Cancelled while the tick processed events: the section keeps what was read.
        if (owner && owner->cancelRequested())
            break;
    }
    // The rows are announced once, for exactly the items that were made.
    reserveChildren(childCount() + added.size());
    appendChildren(added);
    m_loaded = true;
    emit operationComplited();
}

void Section::reloadChildren()
{
    if (m_loaded)
        loadChildren();
}

int Section::transferTo(TreeItem *destination)
{
    return isResultSection() ? moveTo(destination) : copyTo(destination);
}

namespace {

// Copies the section's files to the destination in their order, as one transfer whose progress is
// the section's. Answers, per item, whether its copy was made; none was, as far as the caller
// knows, when the device did not answer.
QVector<bool> copyFilesTo(Section *section, const QList<TreeItem *> &items, TreeItem *destination)
{
    if (!destination || !destination->isStorage() || items.isEmpty())
        return QVector<bool>(items.size(), false);
    Transfer transfer(static_cast<Storage *>(destination));
    for (TreeItem *item : items)
        transfer.add(item->isFile() ? static_cast<File *>(item) : nullptr);
    QObject::connect(&transfer, &Transfer::progress, section, &TreeItem::tikPercent);
    return transfer.run();
}

} // namespace

int Section::copyTo(TreeItem *destination)
{
    if (hasUnloadedChildren())
        loadChildren();
    emit operationStarted(tr("Copying %1 to %2", "operation description")
                              .arg(displayName(), destination ? destination->displayName() : QString()));
    const int copied = copyFilesTo(this, children(), destination).count(true);
    emit operationComplited();
    return copied;
}

int Section::moveTo(TreeItem *destination)
{
    if (hasUnloadedChildren())
        loadChildren();
    emit operationStarted(tr("Moving %1 to %2", "operation description")
                              .arg(displayName(), destination ? destination->displayName() : QString()));
    const QList<TreeItem *> items = children();
    const QVector<bool> copied = copyFilesTo(this, items, destination);
    // A file counts as moved only when its copy exists and its source is gone.
    int moved = 0;
    for (int i = items.size() - 1; i >= 0; --i)
        if (copied[i] && static_cast<File *>(items[i])->remove())
            ++moved;
    emit operationComplited();
    return moved;
}

int Section::clear()
{
    if (hasUnloadedChildren())
        loadChildren();
    int removed = 0;
    for (int i = childCount() - 1; i >= 0; --i) {
        File *f = file(i);
        if (f && f->remove())
            ++removed;
    }
    return removed;
}

QList<TreeItem *> Section::sameNameFiles(TreeItem *item)
{
    QList<TreeItem *> same;
    if (!item || item->fileType() != m_index)
        return same;
    if (hasUnloadedChildren())
        loadChildren();
    const QString name = item->displayName();
    for (TreeItem *child : children())
        if (child->displayName() == name)
            same.append(child);
    return same;
}

File *Section::createNewFile()
{
    if (!isSettingsSection())
        return nullptr;
    return createDocumentItem(this, m_index, 0);
}

} // namespace Models
} // namespace Ostrel
