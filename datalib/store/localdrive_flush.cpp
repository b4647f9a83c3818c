#include "store/localdrive.h"

#include "store/localdrive_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <unistd.h>

using namespace LocalDriveInternal;

namespace {

// fsync's failures that only say the file system cannot.
bool cannotSync(int error)
{
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

constexpr long kFuseMagic = 0x65735546;
constexpr long kFatMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;

// syncfs answers the write-back failures of the whole volume since the descriptor was opened from
// Linux 5.8 on; before, it answers success whatever was lost.
bool syncfsReportsFailures()
{
    static const bool reports = [] {
        struct utsname name;
        int major = 0, minor = 0;
        return ::uname(&name) == 0 && std::sscanf(name.release, "%d.%d", &major, &minor) == 2 &&
               (major > 5 || (major == 5 && minor >= 8));
    }();
    return reports;
}

// How a batch of files of one volume goes on the medium.
enum tVolumeFlush
{
    kFileByFile, // a user-space file system keeps what it was given until each file's flush asks
    kSyncfs,
    kSyncfsAndCache // syncfs leaves the device's cache flush to the flush of a file (FAT)
};

tVolumeFlush volumeFlushOf(int fd)
{
    struct statfs info;
    if (!syncfsReportsFailures() || ::fstatfs(fd, &info) != 0 || long(info.f_type) == kFuseMagic)
        return kFileByFile;
    return long(info.f_type) == kFatMagic || long(info.f_type) == kExfatMagic ? kSyncfsAndCache : kSyncfs;
}

bool flushedFile(tLocalHandle *file)
{
    return untilNotInterrupted([file] { return ::fdatasync(file->fd); }) == 0 || cannotSync(errno);
}

} // namespace

int LocalDriveFlush(tFmDrive *drive, void *handle)
{
    tLocalHandle *file = handleOf(handle);
    if (!file || !file->writable || !flushPending(file) || file->lost)
        return setError(drive, FM_DRV_WRITE_FAILED);
    const int rc = untilNotInterrupted([file] { return ::fdatasync(file->fd); });
    return setError(drive, rc == 0 || cannotSync(errno) ? FM_DRV_OK : FM_DRV_WRITE_FAILED);
}

int LocalDriveFlushFiles(tFmDrive *drive, void *const *handles, int count, int *wholeVolume)
{
    int byVolumeOnly = 1;
    if (wholeVolume)
        *wholeVolume = 0;
    std::vector<tLocalHandle *> files;
    files.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        tLocalHandle *file = handleOf(handles[i]);
        if (!file || !file->writable || !flushPending(file) || file->lost)
            return setError(drive, FM_DRV_WRITE_FAILED);
        files.push_back(file);
    }
    if (files.size() <= 1)
        return setError(drive, files.empty() || flushedFile(files.front()) ? FM_DRV_OK : FM_DRV_WRITE_FAILED);
    // One syncfs per volume, on the handle of it opened first: its answer covers every write made
    // since, the other programs' too. On FAT the flush of one file after it sends the device its
    // cache flush, which syncfs leaves out there.
    for (tLocalHandle *file : files) {
        struct stat info;
        if (!file->deviceKnown && ::fstat(file->fd, &info) != 0)
            return setError(drive, FM_DRV_WRITE_FAILED);
        if (!file->deviceKnown)
            file->device = info.st_dev;
        file->deviceKnown = true;
    }
    std::vector<bool> done(files.size(), false);
    for (size_t i = 0; i < files.size(); ++i) {
        if (done[i])
            continue;
        const tVolumeFlush how = volumeFlushOf(files[i]->fd);
        const bool byVolume = how != kFileByFile;
        byVolumeOnly = byVolumeOnly && byVolume && i == 0;
        bool flushed = !byVolume || untilNotInterrupted([&] { return ::syncfs(files[i]->fd); }) == 0 ||
                       cannotSync(errno);
        if (flushed && how != kSyncfs)
            flushed = flushedFile(files[i]);
        for (size_t j = i; flushed && j < files.size(); ++j) {
            if (done[j] || files[j]->device != files[i]->device)
                continue;
            done[j] = true;
            if (!byVolume && j != i)
                flushed = flushedFile(files[j]);
        }
        if (!flushed)
            return setError(drive, FM_DRV_WRITE_FAILED);
    }
    if (wholeVolume)
        *wholeVolume = byVolumeOnly;
    return setError(drive, FM_DRV_OK);
}

int LocalDriveFlushFolder(tFmDrive *drive, const char *path)
{
    tSlotCall call;
    // The folder alone is looked up: the entry in it needs no look at the disk.
    if (!path)
        return setError(drive, FM_DRV_NOT_FOUND);
    const char *slash = std::strrchr(path, '/');
    const std::string folder = slash ? std::string(path, size_t(slash - path)) : std::string(".");
    const tResolved resolved = resolve(drive, folder.c_str(), true);
    if (resolved.state != kFound)
        return setError(drive, FM_DRV_NOT_FOUND);
    const int reached = folderFd(drive, resolved.path);
    const int fd = reached >= 0 ? readableFolder(reached) : -1;
    if (fd < 0)
        return setError(drive, FM_DRV_WRITE_FAILED);
    const int rc = untilNotInterrupted([fd] { return ::fsync(fd); });
    const bool synced = rc == 0 || cannotSync(errno);
    ::close(fd);
    return setError(drive, synced ? FM_DRV_OK : FM_DRV_WRITE_FAILED);
}
