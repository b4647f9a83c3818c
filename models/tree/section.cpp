#include "tree/section.h"

#include "constants.h"
#include "tree/documentfactory.h"
#include "tree/driveworkers.h"
#include "tree/removal.h"
#include "tree/storage.h"
#include "tree/transfer.h"

#include "store/drive.h"
#include "store/filestore.h"
#include "store/kinds.h"

#include <QCoreApplication>
#include <QIcon>
#include <QSemaphore>
#include <QSet>
#include <QVector>

#include <algorithm>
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
    // A listing that the device did not answer is made again once it answers, from the event loop
    // rather than inside the notice.
    if (parent)
        connect(parent, &Storage::answeringChanged, this, [this](bool answering) {
            // A fetch's listing that outlasted its bound: the pane tells that the device does not
            // answer, and its items come once the listing returns.
            if (!answering && m_fetching)
                setCutShort(true);
            if (answering && m_cutShort)
                QMetaObject::invokeMethod(
                    this,
                    [this]() {
                        if (listsTheRestNow() && !m_fetching)
                            loadChildren();
                    },
                    Qt::QueuedConnection);
        });
}

void Section::setCutShort(bool cutShort)
{
    if (cutShort == m_cutShort)
        return;
    m_cutShort = cutShort;
    // The pane tells whether the section is listed in full.
    emit itemChanged(this);
}

void Section::setNotWhole(bool notWhole)
{
    if (notWhole == m_notWhole)
        return;
    m_notWhole = notWhole;
    emit itemChanged(this);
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
    m_countUnanswered = !owner->runOnOwnDrive<int>(probeBoundMs, count, &found);
    if (!m_countUnanswered)
        m_knownCount = found;
    return found;
}

bool Section::mayLoadChildren()
{
    const Storage *owner = storage();
    // A model asks when the section is shown or entered: what another program changed since its
    // last listing is listed then.
    if (!owner || !owner->isDevice()) {
        m_listsAgain = m_listsAgain || listsOtherFiles();
        return hasUnloadedChildren();
    }
    if (!isValidSection())
        return false;
    if (childCount() > 0 && !listsTheRestNow()) {
        // A device's files are compared with the last listing on its workers: a difference comes
        // with a change of the row, and the next question lists.
        if (m_loaded && !m_askingListing && !changingRows()) {
            m_askingListing = askOnDrive<QSet<quint32>>(
                owner->rootPath(), probeBoundMs, listingTask(), this, [this](const QSet<quint32> &listed) {
                    m_askingListing = false;
                    if (!m_listsAgain && differsFromListing(listed)) {
                        m_listsAgain = true;
                        emit itemChanged(this);
                    }
                });
        }
        return m_listsAgain;
    }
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
        return resourceIcon(QStringLiteral(":/icons/light/Folder-New-01.png"));
    return TreeItem::data(column, role);
}

bool Section::listsTheRestNow() const
{
    const Storage *owner = storage();
    return m_cutShort && owner && owner->isAnswering();
}

std::function<QVector<quint32>()> Section::idsTask() const
{
    tFmDrive *target = drive();
    const uint32_t kind = uint32_t(sectionFolderKind(m_index));
    // The store answers from its last walk while the folder has not changed since.
    return [target, kind]() {
        int count = 0; // all of them
        uint32_t *ids = FmListKindAlloc(target, kind, nullptr, &count);
        QVector<quint32> found(ids ? count : 0);
        for (int i = 0; i < found.size(); ++i)
            found[i] = ids[i];
        FmFreeList(ids);
        return found;
    };
}

std::function<QSet<quint32>()> Section::listingTask() const
{
    const std::function<QVector<quint32>()> ids = idsTask();
    return [ids]() {
        const QVector<quint32> found = ids();
        return QSet<quint32>(found.begin(), found.end());
    };
}

bool Section::filesOnDrive(QVector<quint32> *ids)
{
    const Storage *owner = storage();
    return owner && isValidSection() && owner->runOnOwnDrive<QVector<quint32>>(probeBoundMs, idsTask(), ids);
}

bool Section::differsFromListing(const QSet<quint32> &listed) const
{
    // A file that came unknown to the section, or one that it shows and that went. The files that
    // a cancelled listing did not reach, and the section's own copies and removals, do not count.
    QSet<quint32> shown;
    for (int i = 0; i < childCount(); ++i) {
        if (File *f = file(i); f && !f->isNew())
            shown.insert(f->fileIdx());
    }
    for (const quint32 id : listed) {
        if (!shown.contains(id) && !m_listedIds.contains(id))
            return true;
    }
    for (const quint32 id : qAsConst(shown)) {
        if (!listed.contains(id))
            return true;
    }
    return false;
}

bool Section::listsOtherFiles()
{
    const Storage *owner = storage();
    if (!m_loaded || !owner || !isValidSection() || changingRows())
        return false;
    QSet<quint32> listed;
    return owner->runOnOwnDrive<QSet<quint32>>(probeBoundMs, listingTask(), &listed) &&
           differsFromListing(listed);
}

bool Section::hasUnloadedChildren()
{
    if (childCount() > 0 && !listsTheRestNow())
        return m_listsAgain;
    if (fileCountOnDrive() > 0)
        return true;
    // A count that the device did not answer may hide files: nothing can be listed now, and the
    // section lists once the device answers.
    if (m_countUnanswered)
        setCutShort(true);
    return m_listsAgain;
}

std::function<Section::Listing()> Section::namesTask() const
{
    tFmDrive *target = drive();
    const uint32_t kind = uint32_t(sectionFolderKind(m_index));
    // One walk gives the ids and their names, so that no item looks its name up. A listing that
    // comes back after its wait gave up is freed on the worker.
    return [target, kind]() {
        int found = 0;
        int walkError = FM_DRV_OK;
        tFmListedFile *files = FmListKindNamesAlloc(target, kind, &found, &walkError);
        return Listing{std::shared_ptr<tFmListedFile>(files, FmFreeListedFiles), files ? found : 0,
                       walkError == FM_DRV_OK};
    };
}

void Section::loadChildren()
{
    if (!m_listingShare)
        emit operationStarted(tr("Reading section: %1", "operation description").arg(displayName()));
    Storage *owner = storage();
    if (owner)
        owner->clearCancelRequest();
    Listing listing;
    bool answered = false;
    if (m_walkedAhead) {
        listing = std::move(*m_walkedAhead);
        m_walkedAhead.reset();
        answered = true;
    } else if (isValidSection() && owner) {
        answered = runOnDrive<Listing>(owner->rootPath(), probeBoundMs, namesTask(), &listing);
    }
    makeItems(listing, answered, isValidSection() && owner && !answered, true, m_listingShare);
}

int Section::walkAhead()
{
    m_walkedAhead.reset();
    Storage *owner = storage();
    if (!isValidSection() || !owner)
        return 0;
    Listing listing;
    if (!runOnDrive<Listing>(owner->rootPath(), probeBoundMs, namesTask(), &listing))
        return -1;
    m_walkedAhead = std::make_unique<Listing>(std::move(listing));
    return m_walkedAhead->count;
}

void Section::collectFilesForMove(QList<TreeItem *> &out, const TreeItem *destination)
{
    if (!destination || !destination->isStorage()) {
        collectFiles(out);
        return;
    }
    if (hasUnloadedChildren()) {
        m_readBytesRoom = readBytesKept;
        loadChildren();
        m_readBytesRoom = 0;
    }
    for (TreeItem *item : children())
        if (item->isFile())
            out.append(item);
}

bool Section::keepsReadBytes(qint64 length)
{
    if (length <= 0 || length > m_readBytesRoom)
        return false;
    m_readBytesRoom -= length;
    return true;
}

bool Section::itemsReadTheirFiles() const
{
    // Pictures and streams take their names from the listing; every other item reads its file.
    return m_index != SnapshotType && m_index != TransportStreamType;
}

bool Section::listingWanted() const
{
    if (listsTheRestNow() || m_listsAgain)
        return true;
    // An empty section lists unless its last count found nothing; a listing costs what a count does.
    return childCount() == 0 && m_knownCount != 0;
}

void Section::fetchChildren()
{
    Storage *owner = storage();
    if (!owner || !owner->isDevice()) {
        TreeItem::fetchChildren();
        return;
    }
    if (m_fetching || !isValidSection() || changingRows() || !listingWanted())
        return;
    // The model's caller never waits with events served. The listing runs on the device's
    // workers: answered within the grace, its items are made now without serving events, for as
    // long as their reads answer within a hold's time (EventsHeldBack); the rest, and a listing
    // answered later, come from the event loop. The section lives with its storage, which stays
    // while it is detached.
    const auto ended = std::make_shared<QSemaphore>();
    const auto answer = std::make_shared<Listing>();
    const auto takenHere = std::make_shared<bool>(false);
    const std::function<Listing()> names = namesTask();
    m_fetching = askOnDrive<Listing>(
        owner->rootPath(), probeBoundMs,
        [names, ended, answer]() {
            *answer = names();
            ended->release();
            return *answer;
        },
        this,
        [this, takenHere](const Listing &listing) {
            if (*takenHere)
                return;
            emit operationStarted(tr("Reading section: %1", "operation description").arg(displayName()));
            if (Storage *s = storage())
                s->clearCancelRequest();
            makeItems(listing, true, false, true);
            m_fetching = false;
        });
    // A device that does not answer is listed once it answers.
    if (!m_fetching) {
        setCutShort(true);
        return;
    }
    if (!ended->tryAcquire(1, answerGraceMs))
        return;
    // Items that each read their file take a while in numbers: they are made from the event loop,
    // under the wait window and its progress, rather than with events held back.
    if (itemsReadTheirFiles() && answer->count > inlineItemReads)
        return;
    *takenHere = true;
    owner->clearCancelRequest();
    {
        // The items left come with the listing's answer, from the event loop.
        const DriveWorkers::EventsHeldBack heldBack;
        m_heldBack = &heldBack;
        *takenHere = makeItems(*answer, true, false, false);
        m_heldBack = nullptr;
    }
    if (*takenHere)
        m_fetching = false;
}

bool Section::makeItems(const Listing &listing, bool answered, bool cutShort, bool progress,
                        const std::function<void(int)> &share)
{
    Storage *owner = storage();
    if (answered)
        m_knownCount = listing.count;
    tFmListedFile *files = listing.files.get();
    const int count = listing.count;
    if (answered) {
        // The item of a file that went (removed, or renamed by another program) leaves the
        // listing; it lives on for a tab that shows it. A listing cut short by a failed read says
        // nothing of the files it did not reach.
        QSet<quint32> listed;
        listed.reserve(count);
        for (int i = 0; i < count; ++i)
            listed.insert(files[i].id);
        for (int i = childCount() - 1; listing.whole && i >= 0; --i) {
            if (File *f = file(i); f && !f->isNew() && !listed.contains(f->fileIdx()))
                removeChildAt(i);
        }
        m_listedIds = listed;
        m_listsAgain = false;
    }
    QList<TreeItem *> added;
    added.reserve(count);
    // The ids already shown or made in this pass, so that each id gets one item.
    QSet<quint32> held;
    held.reserve(childCount() + count);
    for (int i = 0; i < childCount(); ++i) {
        if (File *f = file(i))
            held.insert(f->fileIdx());
    }
    float percent = 0;
    // A device's items are each a call on its workers; those of the local store come in runs under
    // one drive operation. A run's ticks come after its operation ended, since a tick may serve
    // events: a cancel there keeps the items up to its tick, as when each item ticks at once.
    const int run = owner && !owner->isDevice() ? itemsPerOperation : 1;
    QVector<int> ticks;
    ticks.reserve(run);
    bool ended = false;
    bool left = false; // to a later pass, by the hold on events
    for (int i = 0; i < count && !ended;) {
        const int runEnd = std::min(count, i + run);
        const int firstOfRun = added.size();
        ticks.clear();
        {
            const tFmOperation operation(run > 1 ? drive() : nullptr);
            for (; i < runEnd; ++i) {
                percent += 100.0f / float(count);
                if (held.contains(files[i].id))
                    continue;
                m_listed = &files[i];
                File *item = createDocumentItem(this, m_index, files[i].id);
                m_listed = nullptr;
                // Made with events held back: an item whose read was left to run is not kept, and
                // neither it nor the rest is made here.
                if (m_heldBack && m_heldBack->leftACall()) {
                    delete item;
                    left = ended = true;
                    break;
                }
                // An item whose reads the device did not answer would show a sound file as
                // damaged or nameless: it is not kept, and the listing ends there, so that it waits
                // for one item's bound at most after its walk. The items not made come with a
                // later listing.
                if (owner && !owner->isAnswering()) {
                    delete item;
                    cutShort = true;
                    ended = true;
                    break;
                }
                added.append(item);
                held.insert(item->fileIdx());
                ticks.append(int(percent));
                if (m_heldBack && m_heldBack->timeIsUp() && i + 1 < count) {
                    left = ended = true;
                    break;
                }
            }
        }
        for (int t = 0; t < ticks.size(); ++t) {
            if (progress && share)
                share(ticks.at(t));
            else if (progress)
                emit tikPercent(ticks.at(t));
            // Cancelled while the tick processed events: the section keeps what was read.
            if (owner && owner->cancelRequested()) {
                while (added.size() > firstOfRun + t + 1)
                    delete added.takeLast();
                ended = true;
                break;
            }
        }
    }
    // The rows are announced once, for exactly the items that were made.
    reserveChildren(childCount() + added.size());
    appendChildren(added);
    m_loaded = true;
    setCutShort(cutShort);
    if (answered)
        setNotWhole(!listing.whole);
    if (progress && !share)
        emit operationComplited();
    return !left;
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

// The destination as a transfer's target; null where it is no storage.
Storage *storageOf(TreeItem *destination)
{
    return destination && destination->isStorage() ? static_cast<Storage *>(destination) : nullptr;
}

} // namespace

int Section::copyTo(TreeItem *destination)
{
    if (hasUnloadedChildren())
        loadChildren();
    emit operationStarted(tr("Copying %1 to %2", "operation description")
                              .arg(displayName(), destination ? destination->displayName() : QString()));
    Transfer transfer(storageOf(destination));
    transfer.addFiles(children());
    connect(&transfer, &Transfer::progress, this, &TreeItem::tikPercent);
    // None was made, as far as the caller knows, when the device did not answer.
    const int copied = transfer.run().count(true);
    emit operationComplited();
    return copied;
}

int Section::moveTo(TreeItem *destination)
{
    QList<TreeItem *> items;
    collectFilesForMove(items, destination);
    emit operationStarted(tr("Moving %1 to %2", "operation description")
                              .arg(displayName(), destination ? destination->displayName() : QString()));
    Transfer transfer(storageOf(destination));
    transfer.addFiles(items);
    connect(&transfer, &Transfer::progress, this, &TreeItem::tikPercent);
    // A file counts as moved only when its copy exists and its source is gone.
    const int moved = transfer.move().count(Transfer::Moved);
    emit operationComplited();
    return moved;
}

int Section::clear()
{
    // The files are not listed first: a removal reads none of them.
    Removal removal;
    removal.addSection(this);
    return removal.run();
}

QList<TreeItem *> Section::sameNameFiles(TreeItem *item)
{
    QList<TreeItem *> same;
    if (!item || item->fileType() != m_index)
        return same;
    if (hasUnloadedChildren())
        loadChildren();
    // Every damaged file shows the same name: one clashes only with a file of its own file name.
    auto *file = item->isFile() ? static_cast<File *>(item) : nullptr;
    const QString name = item->displayName();
    for (TreeItem *child : children()) {
        auto *other = child->isFile() ? static_cast<File *>(child) : nullptr;
        if (file && other && (file->isCorrupted() || other->isCorrupted())) {
            const QString fileName = file->title();
            if (!fileName.isEmpty() && fileName.compare(other->title(), Qt::CaseInsensitive) == 0)
                same.append(child);
        } else if (child->displayName() == name) {
            same.append(child);
        }
    }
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
