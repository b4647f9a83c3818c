// inotify stands in for a directory cache of the file system: the kernel queues a notice of every
// change of a watched folder before the changing call returns, so draining the queue before each
// answer makes the answer as current as a fresh listing.
#include "store/localdrive_folder_watch.h"

#include "store/localdrive_file_names.h"
#include "store/publication.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxWatched = 64;
constexpr uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

struct tWatched
{
    QString path;
    dev_t device = 0;
    ino_t node = 0;
    uint32_t serial = 0;
    uint32_t generation = 0;
    bool listed = false;
    QHash<QString, QStringList> byFolded; // case-folded name -> its spellings in name order
};

struct tWatchState
{
    QMutex mutex;
    int fd = -1;
    bool unavailable = false;
    uint32_t nextSerial = 1;
    QHash<QString, int> byPath;
    QHash<int, tWatched> byDescriptor;
};

tWatchState &watchState()
{
    static tWatchState state;
    return state;
}

void forget(tWatchState &state, int descriptor)
{
    const auto it = state.byDescriptor.find(descriptor);
    if (it == state.byDescriptor.end())
        return;
    state.byPath.remove(it->path);
    state.byDescriptor.erase(it);
}

void noteEntry(tWatched &folder, const QString &name, bool added)
{
    // The store's temporaries are no files of any kind: their coming and going leaves the stamp.
    if (name.size() != 12 || !FmIsTempName(name.toLatin1().constData()))
        ++folder.generation;
    if (!folder.listed)
        return;
    const QString key = name.toCaseFolded();
    QStringList &spellings = folder.byFolded[key];
    const auto at = std::lower_bound(spellings.begin(), spellings.end(), name);
    const bool held = at != spellings.end() && *at == name;
    if (added && !held)
        spellings.insert(at, name);
    else if (!added && held)
        spellings.erase(at);
    if (spellings.isEmpty())
        folder.byFolded.remove(key);
}

// Applies every queued notice. Caller holds the mutex.
void drain(tWatchState &state)
{
    if (state.fd < 0)
        return;
    alignas(inotify_event) char buffer[16384];
    constexpr ssize_t kLargestEvent = ssize_t(sizeof(inotify_event)) + NAME_MAX + 1;
    for (ssize_t got = ssize_t(sizeof buffer); got > ssize_t(sizeof buffer) - kLargestEvent;) {
        // A read that left room for one more notice of any size took every notice queued.
        got = ::read(state.fd, buffer, sizeof buffer);
        if (got <= 0)
            return;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                for (tWatched &folder : state.byDescriptor) {
                    folder.listed = false;
                    ++folder.generation;
                }
                continue;
            }
            const auto it = state.byDescriptor.find(event->wd);
            if (it == state.byDescriptor.end())
                continue;
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                if (!(event->mask & IN_IGNORED))
                    inotify_rm_watch(state.fd, event->wd);
                forget(state, event->wd);
                continue;
            }
            if (event->len == 0)
                continue;
            const QString name = FileNameFromSystem(event->name, int(strnlen(event->name, event->len)));
            noteEntry(it.value(), name, (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0);
        }
    }
}

uint64_t stampOf(const tWatched &folder)
{
    return uint64_t(folder.serial) << 32 | folder.generation;
}

bool sameFolder(const tWatched &folder, const struct stat &info)
{
    return S_ISDIR(info.st_mode) && info.st_dev == folder.device && info.st_ino == folder.node;
}

// The watched record of folder, watched from now on when it was not; null when it cannot be.
// Caller holds the mutex and has drained the queue. identity: the folder as the caller found it at
// that path; folderFd: a descriptor of it, which a new record is made through. A record of that
// identity answers without a look at the disk; else the descriptor is looked at, and one that names
// another folder than identity gets no record.
tWatched *watched(tWatchState &state, const QString &folder, const tFolderIdentity *identity, int folderFd)
{
    struct stat info;
    std::memset(&info, 0, sizeof info);
    if (identity) {
        info.st_mode = S_IFDIR;
        info.st_dev = dev_t(identity->device);
        info.st_ino = ino_t(identity->node);
    } else if (folderFd < 0 || ::fstat(folderFd, &info) != 0 || !S_ISDIR(info.st_mode)) {
        return nullptr;
    }
    const auto known = state.byPath.find(folder);
    if (known != state.byPath.end() && sameFolder(state.byDescriptor[known.value()], info))
        return &state.byDescriptor[known.value()];
    if (identity && folderFd >= 0) {
        struct stat opened;
        if (::fstat(folderFd, &opened) != 0 || !S_ISDIR(opened.st_mode) || opened.st_dev != info.st_dev ||
            opened.st_ino != info.st_ino)
            return nullptr;
    }
    if (known != state.byPath.end()) {
        // Another folder stands at that path now (it or a parent was moved or replaced): what was
        // learnt of the old one is dropped, never taken for the new one.
        inotify_rm_watch(state.fd, known.value());
        forget(state, known.value());
    }
    if (state.unavailable || folderFd < 0)
        return nullptr;
    if (state.fd < 0) {
        state.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (state.fd < 0) {
            state.unavailable = true;
            return nullptr;
        }
    }
    if (state.byDescriptor.size() >= kMaxWatched) {
        for (auto it = state.byDescriptor.begin(); it != state.byDescriptor.end(); ++it)
            inotify_rm_watch(state.fd, it.key());
        state.byDescriptor.clear();
        state.byPath.clear();
    }
    // Through the descriptor's own entry, so that the folder watched is the one it names, whatever
    // stands at the path meanwhile (a link to a folder elsewhere, say).
    const QByteArray opened = "/proc/self/fd/" + QByteArray::number(folderFd);
    const int descriptor = inotify_add_watch(state.fd, opened.constData(), kWatchMask);
    if (descriptor < 0)
        return nullptr;
    // The same folder reached through another spelling shares the kernel's watch.
    if (state.byDescriptor.contains(descriptor)) {
        tWatched &folderRecord = state.byDescriptor[descriptor];
        if (sameFolder(folderRecord, info)) {
            state.byPath.insert(folder, descriptor);
            return &folderRecord;
        }
        forget(state, descriptor);
    }
    tWatched folderRecord;
    folderRecord.path = folder;
    folderRecord.device = info.st_dev;
    folderRecord.node = info.st_ino;
    folderRecord.serial = state.nextSerial++;
    state.byPath.insert(folder, descriptor);
    return &state.byDescriptor.insert(descriptor, folderRecord).value();
}

// The record watched at the folder's path as the queue last left it, with no look at the disk; null
// when there is none. Caller holds the mutex.
const tWatched *recordAt(const tWatchState &state, const QString &folder)
{
    const auto known = state.byPath.constFind(folder);
    if (known == state.byPath.constEnd())
        return nullptr;
    const auto record = state.byDescriptor.constFind(known.value());
    return record == state.byDescriptor.constEnd() ? nullptr : &record.value();
}

// The spellings of name in a listed folder, whatever their case, in name order; null when it has none.
const QStringList *spellingsOf(const tWatched &folder, const QString &name)
{
    const auto found = folder.byFolded.constFind(name.toCaseFolded());
    return found == folder.byFolded.constEnd() ? nullptr : &found.value();
}

// Lists the folder once through its descriptor; the watch set up before keeps it current from then
// on.
bool list(tWatched &folder, int folderFd)
{
    struct stat info;
    if (folderFd < 0 || ::fstat(folderFd, &info) != 0 || !sameFolder(folder, info))
        return false;
    const int readable = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = readable >= 0 ? fdopendir(readable) : nullptr;
    if (!dir) {
        if (readable >= 0)
            ::close(readable);
        return false;
    }
    QStringList names;
    while (const dirent *item = readdir(dir)) {
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
            names.append(FileNameFromSystem(item->d_name));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    folder.byFolded.clear();
    for (const QString &name : qAsConst(names))
        folder.byFolded[name.toCaseFolded()].append(name);
    folder.listed = true;
    return true;
}

} // namespace

void FolderWatchCatchUp()
{
    tWatchState &state = watchState();
    QMutexLocker locker(&state.mutex);
    drain(state);
}

bool FolderWatchMatch(const QString &folder, const QString &name, QString *match, bool caughtUp,
                      const tFolderIdentity *identity, int folderFd, int *spellings)
{
    tWatchState &state = watchState();
    QMutexLocker locker(&state.mutex);
    if (!caughtUp)
        drain(state);
    tWatched *record = watched(state, folder, identity, folderFd);
    if (!record)
        return false;
    if (!record->listed) {
        if (!list(*record, folderFd))
            return false;
        // Notices of changes made while listing apply on top of it.
        drain(state);
        record = watched(state, folder, identity, folderFd);
        if (!record || !record->listed)
            return false;
    }
    const QStringList *found = spellingsOf(*record, name);
    *match = found ? found->first() : QString();
    if (spellings)
        *spellings = found ? found->size() : 0;
    return true;
}

bool FolderWatchHeldMatch(const QString &folder, const QString &name, QString *match,
                          const tFolderIdentity &identity)
{
    tWatchState &state = watchState();
    QMutexLocker locker(&state.mutex);
    const tWatched *record = recordAt(state, folder);
    if (!record || !record->listed || record->device != dev_t(identity.device) ||
        record->node != ino_t(identity.node))
        return false;
    const QStringList *spellings = spellingsOf(*record, name);
    *match = spellings ? spellings->first() : QString();
    return true;
}

bool FolderWatchStamp(const QString &folder, uint64_t *stamp, bool caughtUp, const tFolderIdentity *identity,
                      int folderFd)
{
    tWatchState &state = watchState();
    QMutexLocker locker(&state.mutex);
    if (!caughtUp)
        drain(state);
    const tWatched *record = watched(state, folder, identity, folderFd);
    if (!record)
        return false;
    *stamp = stampOf(*record);
    return true;
}

bool FolderWatchStampsHold(const QStringList &folders, const QVector<uint64_t> &stamps, bool caughtUp)
{
    if (folders.size() != stamps.size())
        return false;
    tWatchState &state = watchState();
    QMutexLocker locker(&state.mutex);
    if (!caughtUp)
        drain(state);
    for (int i = 0; i < folders.size(); ++i) {
        const tWatched *record = recordAt(state, folders.at(i));
        if (!record || stampOf(*record) != stamps.at(i))
            return false;
    }
    return true;
}

bool FolderWatchStampSeen(const QString &folder, uint64_t *stamp)
{
    tWatchState &state = watchState();
    QMutexLocker locker(&state.mutex);
    const tWatched *record = recordAt(state, folder);
    if (!record)
        return false;
    *stamp = stampOf(*record);
    return true;
}
