#include "store/localdrive.h"

#include "store/localdrive_file_names.h"
#include "store/localdrive_internal.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStorageInfo>

#include <cstring>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace LocalDriveInternal;

// --- Kept volumes ------------------------------------------------------------------------------
// A device's drive remembers the volume its root was on when it was attached: a root whose volume
// went is a bare folder of another file system, where nothing of the device may be written.

namespace {

struct tKeptVolume
{
    uint64_t device;
    uint64_t mount;
    bool hasMount; // the kernel tells mounts apart
    bool fixedTop;
    bool gone;
};

QMutex g_keptMutex;
std::unordered_map<const void *, tKeptVolume> g_keptVolumes; // by the drive's context

// A mount's number that the kernel never gives again (the plain one is reused once a mount goes).
constexpr unsigned kStatxUniqueMountId = 0x4000U;

// The device and mount of the open folder fd, asked without a round trip to the file system.
bool volumeOfFolder(int fd, tKeptVolume *volume)
{
    struct statx info;
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, kStatxUniqueMountId, &info) != 0)
        return false;
    volume->device = uint64_t(makedev(info.stx_dev_major, info.stx_dev_minor));
    // An older kernel answers its plain mount number: a volume mounted there later may share it.
    volume->hasMount = (info.stx_mask & (kStatxUniqueMountId | STATX_MNT_ID)) != 0;
    volume->mount = volume->hasMount ? uint64_t(info.stx_mnt_id) : 0;
    return true;
}

} // namespace

namespace LocalDriveInternal {

bool onKeptVolume(const tFmDrive *drive, int rootFd)
{
    QMutexLocker lock(&g_keptMutex);
    const auto kept = g_keptVolumes.find(drive->context);
    if (kept == g_keptVolumes.end())
        return true;
    tKeptVolume now{};
    const bool same = volumeOfFolder(rootFd, &now) && now.device == kept->second.device &&
                      (!kept->second.hasMount || (now.hasMount && now.mount == kept->second.mount));
    if (!same)
        kept->second.gone = true;
    return same;
}

bool hasFixedTop(const tFmDrive *drive)
{
    QMutexLocker lock(&g_keptMutex);
    const auto kept = g_keptVolumes.find(drive->context);
    return kept != g_keptVolumes.end() && kept->second.fixedTop;
}

} // namespace LocalDriveInternal

int LocalDriveKeepVolume(tFmDrive *drive)
{
    QString root;
    if (!rootOf(drive, &root))
        return setError(drive, FM_DRV_BAD_VOLUME);
    bool kept = false;
    {
        QMutexLocker lock(&g_keptMutex);
        kept = g_keptVolumes.count(drive->context) != 0;
    }
    if (kept)
        return setError(drive, FM_DRV_OK);
    const int fd = ::open(FileNameToSystem(folderText(root)).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    tKeptVolume volume{};
    const bool known = fd >= 0 && volumeOfFolder(fd, &volume);
    if (fd >= 0)
        ::close(fd);
    if (!known)
        return setError(drive, FM_DRV_BAD_VOLUME);
    {
        QMutexLocker lock(&g_keptMutex);
        g_keptVolumes.emplace(drive->context, volume);
    }
    return setError(drive, FM_DRV_OK);
}

void LocalDriveFixTop(tFmDrive *drive, int fixed)
{
    if (!drive)
        return;
    QMutexLocker lock(&g_keptMutex);
    const auto kept = g_keptVolumes.find(drive->context);
    if (kept != g_keptVolumes.end())
        kept->second.fixedTop = fixed != 0;
}

int LocalDriveVolumeGone(const tFmDrive *drive)
{
    if (!drive)
        return 0;
    QMutexLocker lock(&g_keptMutex);
    const auto kept = g_keptVolumes.find(drive->context);
    return kept != g_keptVolumes.end() && kept->second.gone ? 1 : 0;
}

void LocalDriveForgetVolume(const tFmDrive *drive)
{
    if (!drive)
        return;
    QMutexLocker lock(&g_keptMutex);
    g_keptVolumes.erase(drive->context);
}

int LocalDriveGetSpace(tFmDrive *drive, tFmSpace *space)
{
    if (space)
        std::memset(space, 0, sizeof *space);
    QString root;
    if (!space || !rootOf(drive, &root))
        return setError(drive, FM_DRV_BAD_VOLUME);
    const QString folder = root.isEmpty() ? QStringLiteral("/") : root;
    if (!QFileInfo(folder).isDir())
        return setError(drive, FM_DRV_BAD_VOLUME);
    const QStorageInfo volume(folder);
    if (!volume.isValid() || !volume.isReady())
        return setError(drive, FM_DRV_BAD_VOLUME);
    const quint64 total = quint64(volume.bytesTotal());
    const quint64 free = quint64(volume.bytesFree());
    const quint64 used = total >= free ? total - free : 0;
    space->totalLow = uint32_t(total);
    space->freeLow = uint32_t(free);
    space->usedLow = uint32_t(used);
    space->totalHigh = uint32_t(total >> 32);
    space->freeHigh = uint32_t(free >> 32);
    space->usedHigh = uint32_t(used >> 32);
    return setError(drive, FM_DRV_OK);
}
