/*
 * Stands for one file of a volume in the tree, reached by its storage's drive and a file id, with
 * id 0 for a file not saved yet. Questions to the volume mostly run on the drive's workers within
 * a bound, so their tasks capture the drive handle and the id by value and may outlive the wait.
 * An answer that fails leaves a default or the last known value. The path and the facts are cached
 * for the current storage and id, and are dropped when either changes. Copies, moves and deletions
 * report success only once the drive has confirmed it.
 */
#include "tree/file.h"

#include "devicetext.h"
#include "tree/driveworkers.h"
#include "tree/section.h"
#include "tree/storage.h"
#include "tree/transfer.h"

#include "store/copies.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/kinds.h"
#include "store/localdrive_file_names.h"

#include <QDir>
#include <QIcon>
#include <QPointer>

#include <array>
#include <cstring>
#include <functional>
#include <utility>

namespace Ostrel {
namespace Models {

namespace {
const char kCorruptedName[] = "*corrupted file*";

} // namespace

// With readName the name is asked of the drive here, which can wait for a device. Without it
// m_name is not set here, and title() later fills only the cached title.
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

// The storage set by resumeOn() goes before the section's own, so the calls that go through
// drive() or storage() follow the file to the volume that came back.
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
    // Both were read through the previous storage. Cleared, they are asked for again through the
    // new one.
    m_cachedPath.clear();
    m_facts = Facts();
}

QString File::nameKey() const
{
    // The id keeps apart files that show the same name: two files named A with ids 5 and 9 give
    // A:5 and A:9.
    return displayName() + QLatin1Char(':') + QString::number(m_fileIdx);
}

// Gives an empty string when the drive does not answer or reports an error.
QString File::fileNameOnDrive() const
{
    using Name = std::array<char, 21>;
    Name buffer{};
    // The item that a section makes from its listing takes the name that listing read.
    const Section *s = section();
    const tFmListedFile *listed = s ? s->fileBeingListed() : nullptr;
    if (listed && listed->id == m_fileIdx) {
        // Copies at most 20 bytes into the zeroed 21, so a terminator remains even where the
        // listed name fills its field.
        std::memcpy(buffer.data(), listed->name, strnlen(listed->name, buffer.size() - 1));
    } else {
        tFmDrive *d = drive();
        const quint32 id = m_fileIdx;
        using Named = std::pair<int, Name>;
        Named named{FM_ERR_DRIVE, Name{}};
        if (!onOwnDrive<Named>(
                probeBoundMs,
                [d, id]() {
                    // The buffer belongs to the task and comes back by value, because the task may
                    // still write to it after the caller stopped waiting.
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
    return fromVolumeFileName(buffer.data(), int(buffer.size()) - 1);
}

// True only while the section lists for a move and this very file is the one being listed.
bool File::keepsReadBytes() const
{
    const Section *s = section();
    return s && s->listsForMove() && s->fileBeingListed() && s->fileBeingListed()->id == m_fileIdx;
}

void File::offerReadBytes(const QByteArray &bytes, uint8_t attr, const tFmFileStamp &read)
{
    Section *s = section();
    // keepsReadBytes() is false without a section, so it has to stand before the call through s.
    // The size test refuses bytes that do not match the stamp they came with.
    if (!read.known || read.size != bytes.size() || !keepsReadBytes() || !s->keepsReadBytes(bytes.size()))
        return;
    m_readBytes = ReadBytes{bytes, attr, read};
}

// Hands the bytes over once: a second call gets an empty record unless new bytes were offered in
// between.
File::ReadBytes File::takeReadBytes()
{
    ReadBytes taken = m_readBytes;
    m_readBytes = ReadBytes();
    return taken;
}

QString File::readTitle()
{
    return fileNameOnDrive();
}

QString File::title()
{
    // An empty answer is not kept as a title, so the next call asks the drive again. The qualified
    // call uses this class's reading of the name, not a subclass's.
    if (m_cachedTitle.isEmpty())
        m_cachedTitle = File::readTitle();
    return m_cachedTitle;
}

QString File::fullPath()
{
    Storage *s = storage();
    // Only a path that was found is cached. After a failure the result is empty and the next call
    // asks again.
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
            m_cachedPath = s->rootPath() + FileNameFromUtf8(path.constData(), path.size());
    }
    return m_cachedPath;
}

QByteArray File::diskPath()
{
    const QString path = fullPath();
    return path.isEmpty() ? QByteArray() : FileNameToSystem(QDir::cleanPath(path));
}

// False also covers a new file and a drive that gave no answer, so it does not prove that the file
// can be read.
bool File::isReadDenied() const
{
    tFmDrive *d = drive();
    const quint32 id = m_fileIdx;
    int denied = 0;
    return !m_isNew &&
           onOwnDrive<int>(
               probeBoundMs, [d, id]() { return FmFileReadDenied(d, id); }, &denied) &&
           denied == 1;
}

QDateTime File::modified() const
{
    tFmDrive *d = drive();
    const quint32 id = m_fileIdx;
    int32_t seconds = kNoTime;
    // The time last known when the device does not answer or the time cannot be read (the file
    // gone, its volume pulled); none when it never was.
    if (!onOwnDrive<int32_t>(
            probeBoundMs, [d, id]() { return FmFileTime(d, id); }, &seconds) ||
        seconds == kNoTime)
        seconds = m_facts.known ? m_facts.time : kNoTime;
    return seconds == kNoTime ? QDateTime() : QDateTime::fromSecsSinceEpoch(seconds);
}

QString File::timeText(const QDateTime &time)
{
    return time.isValid() ? time.toString(Qt::TextDate) : tr("unknown", "file tooltip");
}

QUuid File::uuid(const QUuid &ns) const
{
    Storage *s = storage();
    const QString root = s ? s->rootPath() : QString();
    // Unsaved files get a key of their own, so two new files of one storage never share one.
    const QString id = m_isNew ? QStringLiteral("new-") + m_newKey.toString() : QString::number(m_fileIdx);
    // The same namespace, root and id give the same key each time: root /mnt/a and id 7 hash the
    // text /mnt/a:7.
    return QUuid::createUuidV5(ns, (root + QLatin1Char(':') + id).toUtf8());
}

// Drops what was cached for the old id. The title and the new-file mark stay as they are.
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
    // Stays an error when the call is not started or its wait gives up, so the copy then counts as
    // not done.
    int result = FM_ERR_DRIVE;
    runOnDrive<int>(Storage::transferRoot(storage(), to), transferBoundMs,
                    [source, id, target]() { return FmCopyFile(source, id, target, nullptr); }, &result,
                    eventsServedAtOnce());
    return result == FM_OK ? 1 : 0;
}

// Replaces this file's content with that of source. Events are served during the wait, so only
// locals are read once it ends.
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
    if (!destination || !destination->isStorage())
        return 0;
    Transfer transfer(static_cast<Storage *>(destination));
    transfer.add(this);
    return transfer.move().value(0) == Transfer::Moved ? 1 : 0;
}

bool File::remove()
{
    Storage *s = storage();
    tFmDrive *target = drive();
    const quint32 id = m_fileIdx;
    int result = FM_ERR_DRIVE;
    if (s)
        s->runOnOwnDrive<int>(
            fileWorkBoundMs, [target, id]() { return FmDeleteFile(target, id); }, &result);
    // The item leaves the tree only after a confirmed deletion. With no storage or no answer it
    // stays.
    if (result != FM_OK)
        return false;
    noteRemoved();
    return true;
}

void File::noteRemoved()
{
    const bool was = m_gone;
    // Set before the item leaves its parent, so that code run by the removal already sees the file
    // as gone. The item must outlive removeChild(), since the signal is sent from it afterwards,
    // and only the first time.
    m_gone = true;
    if (TreeItem *parent = parentItem())
        parent->removeChild(this);
    if (!was)
        emit goneChanged();
}

void File::reopen()
{
    close();
    open();
}

QVariant File::data(int column, int role) const
{
    if (hasColumn(column) && role == Qt::DecorationRole)
        return resourceIcon(QStringLiteral(":/icons/light/Document.png"));
    return TreeItem::data(column, role);
}

// Off a device the facts are read at once on the calling thread. For a device this returns what is
// known now, possibly nothing, and starts a question whose answer arrives later through
// itemChanged.
File::Facts File::knownFacts() const
{
    tFmDrive *d = drive();
    const quint32 id = m_fileIdx;
    const std::function<Facts()> read = [d, id]() {
        return Facts{true, FmFileSizeDirect(d, id), FmFileTime(d, id)};
    };
    Storage *s = storage();
    if (!s || !s->isDevice())
        return read();
    // One question at a time; a device that does not answer is not asked until it does.
    if (!m_askingFacts) {
        File *self = const_cast<File *>(this);
        // askOnDrive returns false when it started nothing, which leaves the flag clear so that a
        // later call tries again.
        m_askingFacts =
            askOnDrive<Facts>(s->rootPath(), probeBoundMs, read, self, [self, id](const Facts &facts) {
                // Cleared before the id is compared: an answer for an old id is discarded, yet
                // must not block the next question.
                self->m_askingFacts = false;
                if (id != self->m_fileIdx)
                    return;
                Facts read = facts;
                // A time that cannot be read now leaves the one known.
                if (read.time == kNoTime && self->m_facts.known)
                    read.time = self->m_facts.time;
                // With size 10 and time 500 known, an answer of size 10 without a time keeps 500
                // and counts as unchanged. Signalling only changes matters, because a listener
                // that reads the facts again starts another question, and equal answers would keep
                // that going.
                const bool changed = !self->m_facts.known || read.size != self->m_facts.size ||
                                     read.time != self->m_facts.time;
                self->m_facts = read;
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
    const QDateTime time = facts.time == kNoTime ? QDateTime() : QDateTime::fromSecsSinceEpoch(facts.time);
    return tr("File size: %1 bytes\nModified: %2", "file tooltip")
        .arg(QString::number(facts.size), timeText(time));
}

Qt::ItemFlags File::flags() const
{
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

QString File::displayName() const
{
    return m_corrupted ? QString::fromLatin1(kCorruptedName) : m_name;
}

// The description needs a place for the name, which is filled in now and not when the wait turns
// slow. The item may go while events are served, hence the guarded pointer; after that neither
// signal is sent.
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
