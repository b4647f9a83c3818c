#include "store/localdrive.h"

#include "store/localdrive_internal.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace LocalDriveInternal;

namespace {

// An unnamed file takes its name by its descriptor, which kernels from 6.10 on let its opener do,
// else through the descriptor's entry in /proc, which needs no privilege either.
bool procFdsReachable()
{
    static const bool reachable = ::access("/proc/self/fd", X_OK) == 0;
    return reachable;
}

std::atomic<bool> g_noLinkByDescriptor{false};

// linkat of the open file fd as name in folder; errno as linkat leaves it.
bool linkDescriptor(int fd, int folder, const char *name)
{
    if (!g_noLinkByDescriptor.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0)
            return true;
        // An older kernel refuses it to all but the privileged, with ENOENT.
        if (errno != ENOENT)
            return false;
    }
    char entry[32];
    std::snprintf(entry, sizeof entry, "/proc/self/fd/%d", fd);
    const bool linked = ::linkat(AT_FDCWD, entry, folder, name, AT_SYMLINK_FOLLOW) == 0;
    if (linked)
        g_noLinkByDescriptor.store(true, std::memory_order_relaxed);
    return linked;
}

bool unnamedRefused(const tFmDrive *drive)
{
    const auto &refused = t_operation.noUnnamed;
    return std::find(refused.begin(), refused.end(), drive->context) != refused.end();
}

// The volume of a folder of the operation (folderFd), asked once in it.
bool folderDevice(int folder, dev_t *device)
{
    for (const auto &known : t_operation.folderDevices) {
        if (known.first == folder) {
            *device = known.second;
            return true;
        }
    }
    struct stat info;
    if (::fstat(folder, &info) != 0)
        return false;
    t_operation.folderDevices.emplace_back(folder, info.st_dev);
    *device = info.st_dev;
    return true;
}

} // namespace

void *LocalDriveOpenUnnamed(tFmDrive *drive, const char *path)
{
    // A call whose caller gave up makes no file.
    if (callGivenUp()) {
        setError(drive, FM_DRV_OPEN_FAILED);
        return nullptr;
    }
    tSlotCall call;
    const char *slash = path ? std::strrchr(path, '/') : nullptr;
    if (!slash || !drive || !procFdsReachable() || unnamedRefused(drive)) {
        setError(drive, FM_DRV_UNSUPPORTED);
        return nullptr;
    }
    const tResolved resolved = resolveNewLeaf(drive, path, slash);
    int folder = -1;
    QByteArray leaf;
    if (resolved.state == kRefused || !folderAndLeaf(drive, resolved.path, &folder, &leaf)) {
        setError(drive, FM_DRV_OPEN_FAILED);
        return nullptr;
    }
    // The file is made on the folder's volume, which a batch's flush groups it by.
    dev_t device = 0;
    const int fd =
        folderDevice(folder, &device) ? ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
    if (fd < 0) {
        // FAT and user-space file systems have no such files; kernels before 3.11 take the flag for
        // O_DIRECTORY.
        const bool unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOSYS;
        if (unsupported)
            t_operation.noUnnamed.push_back(drive->context);
        setError(drive, unsupported ? FM_DRV_UNSUPPORTED : FM_DRV_OPEN_FAILED);
        return nullptr;
    }
    auto *file =
        new tLocalHandle{fd, false, true, 0, QString(), nullptr, 0, 0, false, false, drive->context, {}};
    file->device = device;
    file->deviceKnown = true;
    file->unnamed = true;
    return file;
}

int LocalDriveLinkNew(tFmDrive *drive, void *handle, const char *newPath)
{
    tLocalHandle *file = handleOf(handle);
    if (!file || !file->unnamed || !flushPending(file) || file->lost)
        return setError(drive, FM_DRV_WRITE_FAILED);
    tSlotCall call;
    const tResolved to = resolve(drive, newPath);
    // A name taken in any letter case is taken.
    if (to.state == kFound)
        return setError(drive, FM_DRV_EXISTS);
    int folder = -1;
    QByteArray leaf;
    if (to.state == kRefused || !folderAndLeaf(drive, to.path, &folder, &leaf))
        return setError(drive, FM_DRV_WRITE_FAILED);
    // A call whose caller gave up names nothing: what it reported as not done stays so.
    if (!beginRename())
        return setError(drive, FM_DRV_WRITE_FAILED);
    int rc = FM_DRV_OK;
    if (!linkDescriptor(file->fd, folder, leaf.constData()))
        rc = errno == EEXIST ? FM_DRV_EXISTS : FM_DRV_WRITE_FAILED;
    endRename(rc == FM_DRV_OK);
    // Either way the folder changed since it was looked at: the next look sees it.
    if (rc == FM_DRV_OK || rc == FM_DRV_EXISTS)
        noteChanged(to.path, true);
    if (rc != FM_DRV_OK)
        return setError(drive, rc);
    file->unnamed = false;
    file->path = to.path;
    // The file that the name leads to now, as its writer last saw it.
    if (S_ISREG(file->unnamedInfo.st_mode)) {
        struct stat info = file->unnamedInfo;
        info.st_nlink = 1;
        rememberPath(drive, newPath, false, tResolved{kFound, to.path, false, info, false});
        file->linkedAsSeen = true;
    }
    return setError(drive, FM_DRV_OK);
}
