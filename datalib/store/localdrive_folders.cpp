#include "store/localdrive.h"

#include "store/localdrive_file_names.h"
#include "store/localdrive_folder_watch.h"
#include "store/localdrive_internal.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace LocalDriveInternal;

// --- Folders by descriptor ---------------------------------------------------------------------
// What the drive does to a file it does relative to a descriptor of the file's folder, opened from
// a descriptor of the root without following any link: a folder that another program swaps for a
// link between the lookup and the call is not entered, and nothing is done outside the root.

namespace {

std::atomic<bool> g_noOpenat2{false};

// The folder name in folder, as an O_PATH descriptor, unless it is a link.
int openFolderIn(int folder, const QByteArray &name)
{
    return ::openat(folder, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The folder at relative (the system's spelling, '/'-separated, no "..") beneath the folder of
// rootFd, as an O_PATH descriptor; -1 with errno when it cannot be reached without a link.
int openBeneath(int rootFd, const QByteArray &relative)
{
    if (!g_noOpenat2.load(std::memory_order_relaxed)) {
        struct open_how how;
        std::memset(&how, 0, sizeof how);
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        // A rename elsewhere on the volume during the walk makes the kernel ask for another try.
        for (int attempt = 0; attempt < 16; ++attempt) {
            const int fd = int(::syscall(SYS_openat2, rootFd, relative.constData(), &how, sizeof how));
            if (fd >= 0 || (errno != EAGAIN && errno != EINTR && errno != ENOSYS))
                return fd;
            if (errno == ENOSYS)
                break;
        }
        if (errno != ENOSYS)
            return -1;
        g_noOpenat2.store(true, std::memory_order_relaxed);
    }
    // A kernel without openat2: one component at a time, none of them a link.
    int fd = ::fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
    for (const QByteArray &part : relative.split('/')) {
        if (fd < 0)
            break;
        if (part.isEmpty() || part == ".")
            continue;
        const int next = part == ".." ? -1 : openFolderIn(fd, part);
        const int error = part == ".." ? EPERM : errno;
        ::close(fd);
        fd = next;
        errno = error;
    }
    return fd;
}

// The components of a resolved path below the drive's root, in the system's spelling; false for a
// path outside the root or with "..".
bool componentsBelowRoot(const tFmDrive *drive, const QString &path, QString *root,
                         std::vector<QByteArray> *parts)
{
    if (!operationRootOf(drive, root) || !path.startsWith(*root))
        return false;
    const QByteArray relative = FileNameToSystem(path.mid(root->size()));
    if (!relative.isEmpty() && relative.at(0) != '/')
        return false;
    for (const QByteArray &part : relative.split('/')) {
        if (part == "..")
            return false;
        if (!part.isEmpty() && part != ".")
            parts->push_back(part);
    }
    return true;
}

} // namespace

namespace LocalDriveInternal {

int folderFd(const tFmDrive *drive, const QString &path)
{
    QString root;
    if (!operationRootOf(drive, &root)) {
        errno = ENOENT;
        return -1;
    }
    for (const auto &folder : t_operation.folders) {
        if (folder.first == path)
            return folder.second;
    }
    const QString rootKey = QLatin1Char('\n') + root;
    int rootFd = -1;
    for (const auto &folder : t_operation.folders) {
        if (folder.first == rootKey)
            rootFd = folder.second;
    }
    const bool beneath =
        path.startsWith(root) && (path.size() == root.size() || path.at(root.size()) == QLatin1Char('/'));
    if (!beneath) {
        errno = EPERM;
        return -1;
    }
    if (rootFd < 0) {
        rootFd = ::open(FileNameToSystem(folderText(root)).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (rootFd < 0)
            return -1;
        // Everything of the operation is reached from this descriptor: checked once, it holds.
        if (!onKeptVolume(drive, rootFd)) {
            ::close(rootFd);
            t_operation.goneContext = drive->context;
            errno = ENODEV;
            return -1;
        }
        t_operation.folders.emplace_back(rootKey, rootFd);
    }
    QString relative = path.mid(root.size());
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    const int fd = relative.isEmpty() ? ::fcntl(rootFd, F_DUPFD_CLOEXEC, 0)
                                      : openBeneath(rootFd, FileNameToSystem(relative));
    if (fd >= 0)
        t_operation.folders.emplace_back(path, fd);
    return fd;
}

bool folderAndLeaf(const tFmDrive *drive, const QString &path, int *folder, QByteArray *leaf)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    *leaf = FileNameToSystem(path.mid(slash + 1));
    *folder = folderFd(drive, path.left(slash));
    return *folder >= 0 && !leaf->isEmpty();
}

int readableFolder(int dir)
{
    return ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool operationFolderIdentity(int fd, tFolderIdentity *identity)
{
    for (const auto &known : t_operation.folderIdentities) {
        if (known.first == fd) {
            *identity = known.second;
            return true;
        }
    }
    const bool ours = std::any_of(t_operation.folders.begin(), t_operation.folders.end(),
                                  [fd](const std::pair<QString, int> &folder) { return folder.second == fd; });
    struct stat info;
    if (fd < 0 || !ours || ::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    *identity = identityOf(info);
    t_operation.folderIdentities.emplace_back(fd, *identity);
    return true;
}

} // namespace LocalDriveInternal

int LocalDriveMkDir(tFmDrive *drive, const char *path)
{
    tSlotCall call;
    // Every folder of the path: a chain that still holds answers without a look at the disk.
    const tResolved resolved = resolve(drive, path, true);
    if (resolved.state == kRefused)
        return setError(drive, FM_DRV_WRITE_FAILED);
    if (resolved.state == kFound)
        return setError(drive, resolved.cached || isFolder(resolved) ? FM_DRV_OK : FM_DRV_WRITE_FAILED);
    noteFoldersChanged(true);
    // Each folder from the root down, made where missing and entered without following a link.
    QString root;
    std::vector<QByteArray> parts;
    const int rootFd = componentsBelowRoot(drive, resolved.path, &root, &parts) ? folderFd(drive, root) : -1;
    int folder = rootFd >= 0 ? ::fcntl(rootFd, F_DUPFD_CLOEXEC, 0) : -1;
    const bool fixedTop = hasFixedTop(drive);
    for (size_t level = 0; level < parts.size(); ++level) {
        if (folder < 0)
            break;
        const QByteArray &part = parts[level];
        int next = openFolderIn(folder, part);
        if (next < 0 && errno == ENOENT && !(fixedTop && level == 0) &&
            (::mkdirat(folder, part.constData(), 0777) == 0 || errno == EEXIST))
            next = openFolderIn(folder, part);
        ::close(folder);
        folder = next;
    }
    if (folder < 0)
        return setError(drive, FM_DRV_WRITE_FAILED);
    ::close(folder);
    return setError(drive, FM_DRV_OK);
}

int LocalDriveRmDir(tFmDrive *drive, const char *path)
{
    tSlotCall call;
    QString root;
    std::vector<QByteArray> parts;
    const tResolved resolved = resolve(drive, path);
    if (resolved.state != kFound || resolved.isRoot || !isFolder(resolved) ||
        !componentsBelowRoot(drive, resolved.path, &root, &parts) || parts.empty())
        return setError(drive, FM_DRV_WRITE_FAILED);
    // The folders from the root down to the one that holds the removed folder, none of them a link.
    std::vector<int> folders;
    const int rootFd = folderFd(drive, root);
    folders.push_back(rootFd >= 0 ? ::fcntl(rootFd, F_DUPFD_CLOEXEC, 0) : -1);
    for (size_t i = 0; i + 1 < parts.size() && folders.back() >= 0; ++i)
        folders.push_back(openFolderIn(folders.back(), parts[i]));
    bool removed =
        folders.back() >= 0 && ::unlinkat(folders.back(), parts.back().constData(), AT_REMOVEDIR) == 0;
    if (removed) {
        noteFoldersChanged();
        // Parents that became empty go too, up to but never including the root.
        for (size_t level = folders.size() - 1; level > 0; --level) {
            if (::unlinkat(folders[level - 1], parts[level - 1].constData(), AT_REMOVEDIR) != 0)
                break;
        }
    }
    for (const int folder : folders) {
        if (folder >= 0)
            ::close(folder);
    }
    return setError(drive, removed ? FM_DRV_OK : FM_DRV_WRITE_FAILED);
}

// Leaves the error word alone: the store asks between other calls whose errors it reads.
int LocalDriveFolderStamp(tFmDrive *drive, const char *path, uint64_t *stamp)
{
    tSlotCall call;
    // Asked around every lookup by id: a chain that holds answers without a look at the disk.
    const tResolved resolved = resolve(drive, path, true);
    if (resolved.state != kFound || !stamp)
        return FM_DRV_NOT_FOUND;
    // The operation's own changes count.
    catchUp();
    if (resolved.cached && FolderWatchStampSeen(resolved.path, stamp))
        return FM_DRV_OK;
    // A chain's folder whose record went is looked at through its descriptor.
    const tFolderIdentity identity = identityOf(resolved.info);
    const tFolderIdentity *known = isFolder(resolved) ? &identity : nullptr;
    if ((known && FolderWatchStamp(resolved.path, stamp, true, known)) ||
        FolderWatchStamp(resolved.path, stamp, true, known, folderFd(drive, resolved.path)))
        return FM_DRV_OK;
    return FM_DRV_NOT_FOUND;
}
