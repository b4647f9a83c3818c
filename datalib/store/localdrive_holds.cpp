#include "store/localdrive.h"

#include "store/localdrive_file_names.h"
#include "store/localdrive_internal.h"

#include <QMutex>
#include <QMutexLocker>

#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace LocalDriveInternal;

// --- Files held by their writers ----------------------------------------------------------------

namespace {

// An exclusive create holds its file with a lock on the open file, which no other open of it (in
// this program or another) can take while it lasts. The lock outlives the close, so that the close's
// result is known before the rename, on a second descriptor kept here until the file is renamed or
// removed.
struct tHeld
{
    int lock;
    const void *context;  // the drive's
    std::string relative; // the path as the store named it
};

QMutex g_heldMutex;
std::unordered_map<std::string, tHeld> g_held; // by the absolute path, as opened

// releaseHeld of the file that the drive with this context opened by the name relative, for a
// writer that can no longer reach it by that name (its folder swapped for a link meanwhile).
void releaseHeldNamed(const void *context, const char *relative)
{
    std::vector<int> locks;
    {
        QMutexLocker locker(&g_heldMutex);
        for (auto it = g_held.begin(); it != g_held.end();) {
            if (it->second.context == context && it->second.relative == relative) {
                locks.push_back(it->second.lock);
                it = g_held.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const int lock : locks)
        ::close(lock);
}

} // namespace

namespace LocalDriveInternal {

bool holdNewFile(int fd, dev_t *device)
{
    untilNotInterrupted([fd] { return ::flock(fd, LOCK_EX); });
    struct stat info;
    // A file system without locks leaves it unheld; the sweep then cannot take it either.
    if (::fstat(fd, &info) != 0 || info.st_nlink == 0)
        return false;
    *device = info.st_dev;
    return true;
}

int keepHeld(const QString &path, int fd, const void *context, const std::string &relative)
{
    const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lock < 0)
        return -1;
    QMutexLocker locker(&g_heldMutex);
    const auto placed = g_held.emplace(FileNameToSystem(path).toStdString(), tHeld{lock, context, relative});
    if (!placed.second) {
        ::close(placed.first->second.lock);
        placed.first->second = tHeld{lock, context, relative};
    }
    return lock;
}

void releaseHeld(const QString &path)
{
    int lock = -1;
    {
        QMutexLocker locker(&g_heldMutex);
        const auto found = g_held.find(FileNameToSystem(path).toStdString());
        if (found == g_held.end())
            return;
        lock = found->second.lock;
        g_held.erase(found);
    }
    ::close(lock);
}

bool setFileTimes(const tFmDrive *drive, const QString &path, const struct timespec times[2])
{
    // The call goes to the file's own drive, which may take long to answer: the lock that every
    // drive's writes share is not held across it, only across taking a descriptor of its own.
    int held = -1;
    {
        QMutexLocker locker(&g_heldMutex);
        const auto found = g_held.find(FileNameToSystem(path).toStdString());
        if (found != g_held.end())
            held = ::fcntl(found->second.lock, F_DUPFD_CLOEXEC, 0);
    }
    if (held >= 0) {
        const bool set = ::futimens(held, times) == 0;
        ::close(held);
        return set;
    }
    int folder = -1;
    QByteArray leaf;
    return folderAndLeaf(drive, path, &folder, &leaf) &&
           ::utimensat(folder, leaf.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace LocalDriveInternal

void LocalDriveDropHold(tFmDrive *drive, const char *path)
{
    tSlotCall call;
    const tResolved resolved = resolve(drive, path);
    if (resolved.state == kFound)
        releaseHeld(resolved.path);
    else if (drive && path)
        releaseHeldNamed(drive->context, path);
}

int LocalDriveRemoveUnheld(tFmDrive *drive, const char *path)
{
    tSlotCall call;
    const tResolved resolved = resolve(drive, path);
    if (resolved.state == kMissing)
        return setError(drive, FM_DRV_NOT_FOUND);
    if (!isRegular(resolved))
        return setError(drive, FM_DRV_WRITE_FAILED);
    int folder = -1;
    QByteArray name;
    if (!folderAndLeaf(drive, resolved.path, &folder, &name))
        return setError(drive, FM_DRV_WRITE_FAILED);
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return setError(drive, errno == ENOENT ? FM_DRV_NOT_FOUND : FM_DRV_WRITE_FAILED);
    // Holding the lock, the file is nobody's: a writer that comes after it finds its name gone and
    // takes another. It goes only while the name still leads to it.
    int rc = FM_DRV_IN_USE;
    struct stat opened, named;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
        rc = ::unlinkat(folder, name.constData(), 0) == 0 ? FM_DRV_OK : FM_DRV_WRITE_FAILED;
    ::close(fd);
    if (rc == FM_DRV_OK)
        noteChanged(resolved.path, true);
    return setError(drive, rc);
}

// --- Folders held by their holders ---------------------------------------------------------------

namespace {

struct tFolderHold
{
    int fd;
};

} // namespace

int LocalDriveHoldFolder(tFmDrive *drive, const char *path, void **hold)
{
    *hold = nullptr;
    tSlotCall call;
    const tResolved resolved = resolve(drive, path, true);
    if (resolved.state == kMissing)
        return setError(drive, FM_DRV_NOT_FOUND);
    const int reached = resolved.state == kFound ? folderFd(drive, resolved.path) : -1;
    const int fd = reached >= 0 ? readableFolder(reached) : -1;
    if (fd < 0)
        return setError(drive, errno == ENOENT ? FM_DRV_NOT_FOUND : FM_DRV_OPEN_FAILED);
    // A file system without such locks leaves the folder unheld.
    untilNotInterrupted([fd] { return ::flock(fd, LOCK_EX); });
    // What the holder before this one published is seen from here on: the notices are read again
    // and the files of the folder looked up anew, but for the new files this program holds as
    // their writer; the folders this operation opened are still the ones it found, and what it
    // found elsewhere (a copy's sources) holds.
    t_operation.caughtUp = false;
    t_operation.chains.clear();
    {
        QMutexLocker locker(&g_heldMutex);
        const QString inside = resolved.path + QLatin1Char('/');
        t_operation.paths.dropIf([&inside](const tKnownPath &known) {
            return known.resolved.path.startsWith(inside) &&
                   (known.resolved.state != kFound ||
                    g_held.count(FileNameToSystem(known.resolved.path).toStdString()) == 0);
        });
    }
    *hold = new (std::nothrow) tFolderHold{fd};
    if (!*hold) {
        ::close(fd);
        return setError(drive, FM_DRV_NO_MEMORY);
    }
    return setError(drive, FM_DRV_OK);
}

void LocalDriveReleaseFolder(tFmDrive *, void *hold)
{
    if (auto *folder = static_cast<tFolderHold *>(hold)) {
        ::close(folder->fd);
        delete folder;
    }
}
