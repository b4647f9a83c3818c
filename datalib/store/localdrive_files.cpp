#include "store/localdrive.h"

#include "store/drive.h"
#include "store/filestore.h"
#include "store/localdrive_file_names.h"
#include "store/localdrive_internal.h"
#include "store/publication.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace LocalDriveInternal;

namespace {

constexpr size_t kWriteBufferSize = 16384;
constexpr size_t kDirectWriteSize = 4096;

// size x count bytes, held below the largest signed 64-bit count.
qint64 byteCount(uint32_t size, uint32_t count)
{
    const quint64 bytes = quint64(size) * count;
    return bytes > quint64(INT64_MAX) ? INT64_MAX : qint64(bytes);
}

// Writes length bytes at offset at, going on after interruptions and short writes; answers how many
// were written.
qint64 writeAt(int fd, const char *bytes, qint64 length, int64_t at)
{
    qint64 done = 0;
    while (done < length) {
        const size_t piece = size_t(std::min<qint64>(length - done, qint64(1) << 30));
        const ssize_t put = ::pwrite(fd, bytes + done, piece, off_t(at + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += put;
    }
    return done;
}

bool writeThrough(tLocalHandle *file, const char *bytes, qint64 length)
{
    const qint64 done = writeAt(file->fd, bytes, length, file->position);
    file->position += done;
    return done == length;
}

// The size of the open file, the gathered bytes included; -1 when it cannot be asked. An unnamed
// file keeps its status for the name it takes.
int64_t openFileSize(tLocalHandle *file, bool *flushed)
{
    *flushed = flushPending(file);
    struct stat info;
    if (::fstat(file->fd, &info) != 0)
        return -1;
    if (file->unnamed)
        file->unnamedInfo = info;
    return int64_t(info.st_size);
}

} // namespace

namespace LocalDriveInternal {

bool flushPending(tLocalHandle *file)
{
    const qint64 length = qint64(file->pendingSize);
    const bool written = writeAt(file->fd, file->pending, length, file->pendingAt) == length;
    file->pendingSize = 0;
    file->lost = file->lost || !written;
    return written;
}

} // namespace LocalDriveInternal

namespace {

// A file to be read, named as its folder spells it: opened at once and checked through its
// descriptor, which spares a look at its status by name first. Null where that open fails or finds
// no regular file (another spelling, a link, a FIFO, which O_NONBLOCK keeps from waiting): the full
// resolution then answers.
tLocalHandle *openSpelledToRead(tFmDrive *drive, const char *path)
{
    const char *slash = std::strrchr(path, '/');
    if (!slash || slash[1] == '\0' || knownPath(drive, path, false))
        return nullptr;
    const tResolved folder = resolve(drive, std::string(path, size_t(slash - path)).c_str(), true);
    if (folder.state != kFound)
        return nullptr;
    const int dir = folderFd(drive, folder.path);
    const QString name = FileNameFromUtf8(slash + 1);
    const int fd = dir >= 0 ? ::openat(dir, FileNameToSystem(name).constData(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                            : -1;
    if (fd < 0)
        return nullptr;
    tResolved resolved{kFound, folder.path + QLatin1Char('/') + name, false, {}, folder.cached};
    if (::fstat(fd, &resolved.info) != 0 || !S_ISREG(resolved.info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // What the rest of the operation asks of the file is answered from this status.
    rememberPath(drive, path, false, resolved);
    auto *file = new tLocalHandle{};
    file->fd = fd;
    file->readable = true;
    file->path = resolved.path;
    file->context = drive->context;
    return file;
}

} // namespace

void *LocalDriveOpen(tFmDrive *drive, const char *path, const char *mode)
{
    if (!mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) {
        setError(drive, FM_DRV_OPEN_FAILED);
        return nullptr;
    }
    // A call whose caller gave up makes no file and empties none.
    if (mode[0] != 'r' && callGivenUp()) {
        setError(drive, FM_DRV_OPEN_FAILED);
        return nullptr;
    }
    tSlotCall call;
    const bool update = std::strchr(mode + 1, '+') != nullptr;
    const bool exclusive = mode[0] != 'r' && std::strchr(mode + 1, 'x') != nullptr;
    if (mode[0] == 'r' && !update && path) {
        if (tLocalHandle *file = openSpelledToRead(drive, path))
            return file;
    }
    int flags = O_CLOEXEC | O_NOFOLLOW;
    if (mode[0] == 'r')
        flags |= update ? O_RDWR : O_RDONLY;
    else if (exclusive)
        flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | (mode[0] == 'w' ? 0 : O_APPEND);
    else
        flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | (mode[0] == 'w' ? O_TRUNC : O_APPEND);

    // The store's temporaries are names of its own making: for one, the exclusive create alone
    // says whether the name is taken, and no other spelling of it is looked for.
    const char *slash = path ? std::strrchr(path, '/') : nullptr;
    const tResolved resolved = exclusive && slash && FmIsTempName(slash + 1)
                                   ? resolveNewLeaf(drive, path, slash)
                                   : resolve(drive, path);
    // A name taken in any letter case is taken.
    if (exclusive && resolved.state == kFound) {
        setError(drive, FM_DRV_EXISTS);
        return nullptr;
    }
    // "r" and "r+" never create a file; nothing opens a folder or goes through a link.
    if (resolved.state == kRefused || (resolved.state == kMissing && mode[0] == 'r') ||
        (resolved.state == kFound && !isRegular(resolved))) {
        setError(drive, FM_DRV_OPEN_FAILED);
        return nullptr;
    }
    int folder = -1;
    QByteArray leaf;
    const int fd = folderAndLeaf(drive, resolved.path, &folder, &leaf)
                       ? ::openat(folder, leaf.constData(), flags, 0666)
                       : -1;
    if (fd < 0) {
        const int error = errno;
        const bool taken = exclusive && error == EEXIST;
        const bool denied = error == EACCES || error == EPERM;
        // Another program made the name since it was looked at: the next look sees it.
        if (taken)
            noteChanged(resolved.path, true);
        setError(drive, taken ? FM_DRV_EXISTS : denied ? FM_DRV_ACCESS_DENIED : FM_DRV_OPEN_FAILED);
        return nullptr;
    }
    // A sweep that took the new file before its writer did removed it: the name is another's now.
    dev_t device = 0;
    if (exclusive && !holdNewFile(fd, &device)) {
        ::close(fd);
        setError(drive, FM_DRV_EXISTS);
        return nullptr;
    }
    const bool readable = mode[0] == 'r' || update, writable = mode[0] != 'r' || update;
    auto *file = new tLocalHandle{
        fd, readable, writable, 0,         resolved.path,  nullptr,
        0,  0,        false,    exclusive, drive->context, exclusive ? std::string(path) : std::string(),
        device, exclusive};
    // Appending starts at the end, where every write goes.
    if (mode[0] == 'a') {
        const off_t end = ::lseek(fd, 0, SEEK_END);
        file->position = end > 0 ? int64_t(end) : 0;
    }
    if (mode[0] != 'r')
        noteChanged(resolved.path, resolved.state == kMissing);
    return file;
}

int LocalDriveClose(tFmDrive *drive, void *handle)
{
    bool flushed = true;
    if (tLocalHandle *file = handleOf(handle)) {
        tSlotCall call;
        // Bytes still gathered reach the disk here; a full or vanished volume shows up now.
        flushed = flushPending(file) && !file->lost;
        const int lock = file->held ? keepHeld(file->path, file->fd, file->context, file->relative) : -1;
        // Some file systems write back at the close and report their failure only here.
        flushed = ::close(file->fd) == 0 && flushed;
        if (file->writable && !file->unnamed && !file->linkedAsSeen)
            noteChanged(file->path, false);
        // The held file as the file system keeps it after the close, asked through the lock's
        // descriptor: what the writer asks of it next (its size, to check the copy) needs no
        // lookup by name. One that lost its name is looked up again.
        struct stat info;
        if (flushed && lock >= 0 && ::fstat(lock, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink > 0)
            rememberKnown(file->context, file->relative, false,
                          tResolved{kFound, file->path, false, info, false});
        delete[] file->pending;
        delete file;
    }
    return setError(drive, flushed ? FM_DRV_OK : FM_DRV_WRITE_FAILED);
}

uint32_t LocalDriveRead(tFmDrive *drive, void *buffer, uint32_t size, uint32_t count, void *handle)
{
    tLocalHandle *file = handleOf(handle);
    if (!file || !buffer || size == 0 || !file->readable || !flushPending(file)) {
        setError(drive, FM_DRV_READ_FAILED);
        return 0;
    }
    const qint64 wanted = byteCount(size, count);
    auto *bytes = static_cast<char *>(buffer);
    qint64 got = 0;
    while (got < wanted) {
        const size_t piece = size_t(std::min<qint64>(wanted - got, qint64(1) << 30));
        const ssize_t read = ::pread(file->fd, bytes + got, piece, off_t(file->position + got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0 && got == 0) {
            setError(drive, FM_DRV_READ_FAILED);
            return 0;
        }
        if (read <= 0) {
            if (read == 0)
                file->endReadAt = file->position + got;
            break;
        }
        got += read;
        // Every file the drive opens is a regular file, which reads short only at its end.
        if (size_t(read) < piece) {
            file->endReadAt = file->position + got;
            break;
        }
    }
    file->position += got;
    return uint32_t(got / size);
}

uint32_t LocalDriveWrite(tFmDrive *drive, const void *buffer, uint32_t size, uint32_t count, void *handle)
{
    tLocalHandle *file = handleOf(handle);
    if (!file || !buffer || size == 0 || !file->writable) {
        setError(drive, FM_DRV_WRITE_FAILED);
        return 0;
    }
    const qint64 wanted = byteCount(size, count);
    const auto *bytes = static_cast<const char *>(buffer);
    file->linkedAsSeen = false;
    file->endReadAt = -1;
    // Blocks of a page or more gain nothing from gathering.
    bool direct = wanted >= qint64(kDirectWriteSize);
    // What was gathered goes first unless these bytes join it.
    if (file->pendingSize > 0 &&
        (direct || file->pendingAt + int64_t(file->pendingSize) != file->position ||
         file->pendingSize + size_t(wanted) > kWriteBufferSize) &&
        !flushPending(file)) {
        setError(drive, FM_DRV_WRITE_FAILED);
        return 0;
    }
    if (!direct && !file->pending)
        file->pending = new (std::nothrow) char[kWriteBufferSize];
    direct = direct || !file->pending;
    if (direct) {
        const int64_t before = file->position;
        if (!writeThrough(file, bytes, wanted) && file->position == before) {
            setError(drive, FM_DRV_WRITE_FAILED);
            return 0;
        }
        return uint32_t((file->position - before) / size);
    }
    if (file->pendingSize == 0)
        file->pendingAt = file->position;
    std::memcpy(file->pending + file->pendingSize, bytes, size_t(wanted));
    file->pendingSize += size_t(wanted);
    file->position += wanted;
    return count;
}

int LocalDriveSeek(tFmDrive *drive, void *handle, int32_t offset, int origin)
{
    tLocalHandle *file = handleOf(handle);
    if (!file || origin < 0 || origin > 2)
        return setError(drive, FM_DRV_SEEK_FAILED);
    bool flushed = true;
    int64_t base = origin == 0 ? 0 : file->position;
    if (origin == 2)
        base = openFileSize(file, &flushed);
    const int64_t position = base + offset;
    if (!flushed || base < 0 || position < 0)
        return setError(drive, FM_DRV_SEEK_FAILED);
    if (position != file->position && !flushPending(file))
        return setError(drive, FM_DRV_SEEK_FAILED);
    file->position = position;
    return setError(drive, FM_DRV_OK);
}

int64_t LocalDriveTell(tFmDrive *, void *handle)
{
    const tLocalHandle *file = handleOf(handle);
    return file ? file->position : -1;
}

int LocalDriveEof(tFmDrive *drive, void *handle)
{
    tLocalHandle *file = handleOf(handle);
    // A read that has just met the end answers without asking the file system again.
    if (file && file->endReadAt >= 0 && file->position == file->endReadAt)
        return setError(drive, FM_DRV_EOF);
    bool flushed = true;
    const int64_t size = file ? openFileSize(file, &flushed) : -1;
    return setError(drive, size < 0 || file->position >= size ? FM_DRV_EOF : FM_DRV_OK);
}

int64_t LocalDriveOpenFileSize(tFmDrive *drive, void *handle)
{
    tLocalHandle *file = handleOf(handle);
    bool flushed = false;
    const int64_t size = file ? openFileSize(file, &flushed) : -1;
    if (!file || !flushed || file->lost) {
        setError(drive, FM_DRV_WRITE_FAILED);
        return -1;
    }
    setError(drive, size < 0 ? FM_DRV_READ_FAILED : FM_DRV_OK);
    return size;
}

int LocalDriveSetOpenFileTime(tFmDrive *drive, void *handle, uint16_t time, uint16_t date)
{
    tLocalHandle *file = handleOf(handle);
    time_t instant = 0;
    if (!file || !file->writable || !flushPending(file) || file->lost || !unpackInstant(time, date, &instant))
        return setError(drive, FM_DRV_WRITE_FAILED);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {instant, 0}};
    if (::futimens(file->fd, times) != 0)
        return setError(drive, FM_DRV_WRITE_FAILED);
    file->unnamedInfo.st_mtim = times[1];
    return setError(drive, FM_DRV_OK);
}

int LocalDriveCopyRange(tFmDrive *destination, void *output, tFmDrive *, void *input, uint32_t bytes,
                        uint32_t *moved)
{
    *moved = 0;
    tLocalHandle *to = handleOf(output);
    tLocalHandle *from = handleOf(input);
    if (!to || !from || !to->writable || !from->readable || !flushPending(to) || !flushPending(from))
        return setError(destination, FM_DRV_WRITE_FAILED);
    to->linkedAsSeen = false;
    to->endReadAt = -1;
    loff_t fromAt = loff_t(from->position), toAt = loff_t(to->position);
    // Read-ahead for a whole file, as for any sequential read of it.
    if (fromAt == 0)
        ::posix_fadvise(from->fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    uint32_t done = 0;
    while (done < bytes) {
        const ssize_t copied = ::copy_file_range(from->fd, &fromAt, to->fd, &toAt, bytes - done, 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && done == 0)
            return setError(destination, errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                                                 errno == EOPNOTSUPP || errno == ENOTSUP || errno == EBADF
                                             ? FM_DRV_UNSUPPORTED
                                             : FM_DRV_WRITE_FAILED);
        // The end of what the system copies, or a failure that the next step reports.
        if (copied <= 0)
            break;
        done += uint32_t(copied);
    }
    from->position += done;
    to->position += done;
    *moved = done;
    return setError(destination, FM_DRV_OK);
}

int LocalDriveRemove(tFmDrive *drive, const char *path)
{
    tSlotCall call;
    const tResolved resolved = resolve(drive, path);
    // A writer gives its file up with it, also when it could not go (the sweep clears it later).
    int folder = -1;
    QByteArray leaf;
    const bool removed = resolved.state == kFound && isRegular(resolved) &&
                         folderAndLeaf(drive, resolved.path, &folder, &leaf) &&
                         ::unlinkat(folder, leaf.constData(), 0) == 0;
    releaseHeld(resolved.path);
    if (resolved.state == kMissing)
        return setError(drive, FM_DRV_NOT_FOUND);
    if (!removed)
        return setError(drive, FM_DRV_WRITE_FAILED);
    noteChanged(resolved.path, true);
    return setError(drive, FM_DRV_OK);
}
