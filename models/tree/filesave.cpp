// File's save and what it knows of its bytes on the drive: it remembers them when read or saved,
// tells by them whether the file changed or left its drive since, writes a file that left it again
// under its name, and marks a save that gave up while it named the file as unsettled.
#include "tree/file.h"

#include "tree/driveworkers.h"
#include "tree/section.h"
#include "tree/storage.h"

#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/fmpath.h"
#include "store/kinds.h"
#include "store/localdrive.h"

#include <QCryptographicHash>
#include <QPointer>

#include <functional>
#include <utility>

namespace Ostrel {
namespace Models {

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

} // namespace Models
} // namespace Ostrel
