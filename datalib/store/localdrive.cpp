#include "store/localdrive.h"

#include "store/file_names.h"
#include "store/fileops.h"
#include "store/folder_watch.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStorageInfo>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// An open file: the descriptor, its position as the store sees it, and the bytes written but not
// yet handed to the system (small writes of text lines gather here).
struct tLocalHandle
{
    int fd;
    bool readable;
    bool writable;
    int64_t position;
    QString path; // absolute, as opened
    char *pending;
    size_t pendingSize;
    int64_t pendingAt;
    bool lost;            // gathered bytes could not be written: the close fails
    bool held;            // created exclusively: its writer holds it until it is renamed or removed
    const void *context;  // the drive's, for a held file
    std::string relative; // the path as the store named it, for a held file
    dev_t device = 0;     // the file's volume, once asked
    bool deviceKnown = false;
    bool unnamed = false;         // opened without a name (LocalDriveOpenUnnamed), none given yet
    struct stat unnamedInfo = {}; // of the unnamed file, as its size was last asked
    bool linkedAsSeen = false;    // named by LocalDriveLinkNew, unwritten since: the close changes nothing
};

constexpr size_t kWriteBufferSize = 16384;
constexpr size_t kDirectWriteSize = 4096;

// --- Paths -----------------------------------------------------------------------------------

// The root without its trailing '/' ("" for the file-system root); null when the drive has none.
bool rootOf(const tFmDrive *drive, QString *root)
{
    if (!drive || !drive->context)
        return false;
    QString text = *static_cast<const QString *>(drive->context);
    if (text.isEmpty())
        return false;
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    *root = text;
    return true;
}

enum tResolveState
{
    kFound,
    kMissing,
    kRefused
};

struct tResolved
{
    tResolveState state;
    QString path;     // absolute; existing components spelled as on the disk
    bool isRoot;      // the path names the root itself
    struct stat info; // of what path names when found (the root followed, nothing else); zero when absent
    bool cached;      // the folders came from a chain that still holds (info then unknown for a folder)
};

bool isRegular(const tResolved &resolved)
{
    return resolved.state == kFound && S_ISREG(resolved.info.st_mode);
}

bool isFolder(const tResolved &resolved)
{
    return resolved.state == kFound && S_ISDIR(resolved.info.st_mode);
}

QString folderText(const QString &folder)
{
    return folder.isEmpty() ? QStringLiteral("/") : folder;
}

bool statPath(const QString &path, struct stat *info, bool followLink)
{
    const QByteArray name = FileNameToSystem(folderText(path));
    const int rc = followLink ? ::stat(name.constData(), info) : ::lstat(name.constData(), info);
    if (rc != 0)
        std::memset(info, 0, sizeof *info);
    return rc == 0;
}

tFolderIdentity identityOf(const struct stat &info)
{
    return tFolderIdentity{uint64_t(info.st_dev), uint64_t(info.st_ino)};
}

// --- One operation's view of the disk ------------------------------------------------------------
// A store operation (bracketed by LocalDriveBeginOperation and LocalDriveEndOperation; a slot called
// outside a bracket is an operation of its own) looks at each root and catches up with the folder
// notices once, and what it resolved serves the rest of it. Its own changes update what it holds;
// what other programs change while it runs is seen by the next operation. Per thread, as a copy
// runs on a worker while the GUI thread may use the same drives.

struct tKnownRoot
{
    QString root;
    bool present;
    struct stat info;
};

// A drive's root text as its context held it, and the root taken from it.
struct tKnownContext
{
    const void *context;
    QString text;
    QString root;
};

struct tKnownPath
{
    const void *context; // the drive's; null once dropped
    bool asFolder;
    std::string relative;
    size_t relativeHash;
    tResolved resolved;
    uint anyCase; // anyCaseKey of resolved.path
};

size_t relativeHashOf(const char *relative, size_t length)
{
    return std::hash<std::string_view>()(std::string_view(relative, length));
}

// The paths an operation resolved, found again by the path as the store asked for it and dropped
// by the name they lead to in any spelling; a batch of copies resolves a few of each of its files,
// so both go through an index. A dropped entry stays as a hole until the next clear.
struct tKnownPaths
{
    std::vector<tKnownPath> entries;
    std::unordered_multimap<size_t, size_t> byRelative; // relativeHash -> entry
    std::unordered_multimap<uint, size_t> byAnyCase;    // anyCase -> entry

    bool empty() const { return byRelative.empty(); }
    void clear()
    {
        entries.clear();
        byRelative.clear();
        byAnyCase.clear();
    }
    const tKnownPath *find(const void *context, const char *relative, size_t length, bool asFolder) const
    {
        const auto range = byRelative.equal_range(relativeHashOf(relative, length));
        for (auto it = range.first; it != range.second; ++it) {
            const tKnownPath &known = entries[it->second];
            if (known.context == context && known.asFolder == asFolder && known.relative.size() == length &&
                std::memcmp(known.relative.data(), relative, length) == 0)
                return &known;
        }
        return nullptr;
    }
    void add(tKnownPath known)
    {
        const size_t at = entries.size();
        byRelative.emplace(known.relativeHash, at);
        byAnyCase.emplace(known.anyCase, at);
        entries.push_back(std::move(known));
    }
    template <typename tIndex, typename tKey>
    static void unindex(tIndex &index, tKey key, size_t at)
    {
        const auto range = index.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == at) {
                index.erase(it);
                return;
            }
        }
    }
    // Out of the index by path, and marked dropped; its place by name is the caller's to take out.
    void forget(size_t at)
    {
        tKnownPath &known = entries[at];
        unindex(byRelative, known.relativeHash, at);
        known.context = nullptr;
        known.resolved.path.clear();
    }
    void drop(size_t at)
    {
        unindex(byAnyCase, entries[at].anyCase, at);
        forget(at);
    }
    // The live entries whose resolved path has the anyCase key.
    template <typename tVisit>
    void forAnyCase(uint key, tVisit visit)
    {
        const auto range = byAnyCase.equal_range(key);
        for (auto it = range.first; it != range.second; ++it)
            visit(entries[it->second]);
    }
    // Drops those of them that match.
    template <typename tMatch>
    void dropAnyCase(uint key, tMatch matches)
    {
        const auto range = byAnyCase.equal_range(key);
        for (auto it = range.first; it != range.second;) {
            if (!matches(entries[it->second])) {
                ++it;
                continue;
            }
            forget(it->second);
            it = byAnyCase.erase(it);
        }
    }
    template <typename tPredicate>
    void dropIf(tPredicate predicate)
    {
        for (size_t at = 0; at < entries.size(); ++at)
            if (entries[at].context && predicate(entries[at]))
                drop(at);
    }
};

struct tOperation
{
    int depth = 0;
    bool caughtUp = false; // no notice of this operation's own changes is queued unread
    std::vector<tKnownRoot> roots;
    std::vector<tKnownContext> contexts;
    std::vector<std::string> chains; // chain keys checked in this operation
    tKnownPaths paths;
    // The folders of this operation's searches (token and descriptor), held open so that each
    // entry's status is asked relative to its folder; closed when the operation ends.
    std::vector<std::pair<quint64, int>> searchFolders;
    // The searches of names made in this operation: a walk may stop early, so they end with it.
    std::vector<quint64> nameSearches;
    // Folders opened beneath their root in this operation (path, descriptor), roots first.
    std::vector<std::pair<QString, int>> folders;
    // The volumes of some of those folders (descriptor, device), as asked once.
    std::vector<std::pair<int, dev_t>> folderDevices;
    // The folders some of those descriptors name, as looked at once.
    std::vector<std::pair<int, tFolderIdentity>> folderIdentities;
    // The drives (contexts) whose volume keeps no unnamed files, as found in this operation.
    std::vector<const void *> noUnnamed;
    // The context of a drive whose root this operation found on another volume than the one kept:
    // its slots fail with FM_DRV_BAD_VOLUME.
    const void *goneContext = nullptr;
};

// Enough for what a batch of copies (FM_BATCH_FILES) resolves of each of its files.
constexpr size_t kMaxKnownPaths = 8 * size_t(FM_BATCH_FILES);
constexpr size_t kMaxSearchFolders = 8;

thread_local tOperation t_operation;

void dropSearch(quint64 token);

void closeFolders()
{
    for (const auto &folder : t_operation.folders)
        ::close(folder.second);
    t_operation.folders.clear();
    t_operation.folderDevices.clear();
    t_operation.folderIdentities.clear();
}

void forgetOperation()
{
    closeFolders();
    for (const auto &folder : t_operation.searchFolders)
        ::close(folder.second);
    t_operation.searchFolders.clear();
    for (const quint64 token : t_operation.nameSearches)
        dropSearch(token);
    t_operation.nameSearches.clear();
    t_operation.caughtUp = false;
    t_operation.roots.clear();
    t_operation.contexts.clear();
    t_operation.chains.clear();
    t_operation.paths.clear();
    t_operation.noUnnamed.clear();
    t_operation.goneContext = nullptr;
}

// Every slot is an operation, or a part of the one around it.
struct tSlotCall
{
    tSlotCall() { ++t_operation.depth; }
    ~tSlotCall()
    {
        if (--t_operation.depth == 0)
            forgetOperation();
    }
    tSlotCall(const tSlotCall &) = delete;
    tSlotCall &operator=(const tSlotCall &) = delete;
};

bool rootStatus(const QString &root, struct stat *info)
{
    for (const tKnownRoot &known : t_operation.roots) {
        if (known.root == root) {
            *info = known.info;
            return known.present;
        }
    }
    tKnownRoot known{root, false, {}};
    known.present = statPath(root, &known.info, true);
    t_operation.roots.push_back(known);
    *info = known.info;
    return known.present;
}

void catchUp()
{
    if (t_operation.caughtUp)
        return;
    FolderWatchCatchUp();
    t_operation.caughtUp = true;
}

// rootOf, taken once in an operation.
bool operationRootOf(const tFmDrive *drive, QString *root)
{
    if (!drive || !drive->context)
        return false;
    const QString &text = *static_cast<const QString *>(drive->context);
    for (const tKnownContext &known : t_operation.contexts) {
        if (known.context == drive->context && known.text == text) {
            *root = known.root;
            return true;
        }
    }
    if (!rootOf(drive, root))
        return false;
    t_operation.contexts.push_back(tKnownContext{drive->context, text, *root});
    return true;
}

// A key that two paths equal in any letter case share: their length and, but for letters that
// another character folds to, the ASCII characters of their last component with A-Z folded.
uint anyCaseKey(const QString &path)
{
    uint key = uint(path.size());
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    for (int i = slash + 1; i < path.size(); ++i) {
        ushort unit = path.at(i).unicode();
        if (unit >= 'A' && unit <= 'Z')
            unit = ushort(unit + ('a' - 'A'));
        // The Kelvin sign folds to k and the long s to s.
        if (unit >= 0x80 || unit == 'k' || unit == 's')
            unit = 0x80;
        key = key * 31u + unit;
    }
    return key;
}

const tResolved *knownPath(const tFmDrive *drive, const char *relative, bool asFolder)
{
    const tKnownPath *known =
        t_operation.paths.find(drive->context, relative, std::strlen(relative), asFolder);
    return known ? &known->resolved : nullptr;
}

// What this operation found a path of the drive with this context to lead to.
void rememberKnown(const void *context, const std::string &relative, bool asFolder, const tResolved &resolved)
{
    if (t_operation.paths.entries.size() >= kMaxKnownPaths)
        t_operation.paths.clear();
    t_operation.paths.add(tKnownPath{context, asFolder, relative,
                                     relativeHashOf(relative.data(), relative.size()), resolved,
                                     anyCaseKey(resolved.path)});
}

void rememberPath(const tFmDrive *drive, const char *relative, bool asFolder, const tResolved &resolved)
{
    rememberKnown(drive->context, relative, asFolder, resolved);
}

// This operation changed the file at path (absolute): what it held of that name, in any spelling,
// goes. namesChanged: an entry came, went or moved, so the folder notices have to be read again.
void noteChanged(const QString &path, bool namesChanged)
{
    if (namesChanged)
        t_operation.caughtUp = false;
    if (t_operation.paths.empty())
        return;
    t_operation.paths.dropAnyCase(anyCaseKey(path), [&path](const tKnownPath &known) {
        return known.resolved.path.compare(path, Qt::CaseInsensitive) == 0;
    });
}

// This operation made, removed or moved a folder: what it held of folders goes. A folder made
// leaves every folder it opened where it was, so their descriptors stay.
void noteFoldersChanged(bool onlyMade = false)
{
    if (!onlyMade)
        closeFolders();
    t_operation.caughtUp = false;
    t_operation.chains.clear();
    t_operation.paths.clear();
}

// --- Kept volumes ------------------------------------------------------------------------------
// A device's drive remembers the volume its root was on when it was attached: a root whose volume
// went is a bare folder of another file system, where nothing of the device may be written.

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

// Whether the root opened as rootFd is on the volume kept for the drive (always for a drive that
// keeps none); one that is not marks the volume gone.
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

// --- Calls that their caller may give up on ------------------------------------------------------

constexpr int kCallRenaming = 1;
constexpr int kCallGivenUp = 2;
constexpr int kCallRenamed = 4;

thread_local tLocalCall *t_call = nullptr;

// False, with nothing to be renamed, once the caller of this thread's call gave up on it.
bool beginRename()
{
    if (!t_call)
        return true;
    int state = t_call->state.load();
    while (!(state & kCallGivenUp)) {
        if (t_call->state.compare_exchange_weak(state, state | kCallRenaming))
            return true;
    }
    return false;
}

// Whether the caller of this thread's call gave up on it.
bool callGivenUp()
{
    return t_call && (t_call->state.load() & kCallGivenUp);
}

void endRename(bool renamed)
{
    if (!t_call)
        return;
    if (renamed)
        t_call->state.fetch_or(kCallRenamed);
    t_call->state.fetch_and(~kCallRenaming);
}

// --- Folders by descriptor ---------------------------------------------------------------------
// What the drive does to a file it does relative to a descriptor of the file's folder, opened from
// a descriptor of the root without following any link: a folder that another program swaps for a
// link between the lookup and the call is not entered, and nothing is done outside the root.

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

// A descriptor of the folder at path (absolute, as resolved), reached from the root of the drive
// without links; kept for the rest of the operation, and closed by it. -1 with errno when none.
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

// The folder and the last component of a resolved path: the folder's descriptor (the operation's)
// and the name in the system's spelling. False when the folder cannot be reached without a link.
bool folderAndLeaf(const tFmDrive *drive, const QString &path, int *folder, QByteArray *leaf)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    *leaf = FileNameToSystem(path.mid(slash + 1));
    *folder = folderFd(drive, path.left(slash));
    return *folder >= 0 && !leaf->isEmpty();
}

// An open of the folder of descriptor dir that lists and syncs (an O_PATH one does neither).
int readableFolder(int dir)
{
    return ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The folder that a descriptor of this operation's (folderFd) names, looked at once in the
// operation: the descriptor names that folder for as long as it is open. False for another
// descriptor, or one that cannot be looked at.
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

// The entry of folder that equals name in any letter case, first by name order; empty when none.
// dirFd: a descriptor of folder reached from the root without links, which it is watched or listed
// through; -1 when there is none, and then no entry is found. *spellings (may be null) gets how
// many entries equal name.
QString matchAnyCase(const QString &folder, const QString &name, const tFolderIdentity *identity, int dirFd,
                     int *spellings = nullptr)
{
    QString match;
    if (spellings)
        *spellings = 0;
    catchUp();
    // The watch answers for a folder it knows by the identity of the descriptor, which this
    // operation looked at once.
    tFolderIdentity named;
    if (!identity && operationFolderIdentity(dirFd, &named))
        identity = &named;
    if (FolderWatchMatch(folderText(folder), name, &match, true, identity, dirFd, spellings))
        return match;
    const int listed = dirFd >= 0 ? readableFolder(dirFd) : -1;
    DIR *dir = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!dir && listed >= 0)
        ::close(listed);
    if (!dir)
        return match;
    while (const dirent *item = readdir(dir)) {
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0)
            continue;
        const QString entry = FileNameFromSystem(item->d_name);
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (match.isEmpty() || entry < match)
            match = entry;
        if (spellings)
            ++*spellings;
    }
    closedir(dir);
    return match;
}

// One component: the exact name, else the entry of any letter case. Appends it to *current (spelled
// as found, or as asked when missing); a link is refused. identity: the folder *current, when this
// operation has looked at it; the folder's notices then answer for names it does not hold.
// dirFd: a descriptor of the folder *current (folderFd), which the entry is then asked about
// through, or -1 to ask by path; the search in any letter case goes through a descriptor of the
// folder either way.
tResolveState step(const tFmDrive *drive, QString *current, const tFolderIdentity *identity,
                   const QString &part, struct stat *info, int dirFd = -1)
{
    const auto look = [current, info, dirFd](const QString &name) {
        if (dirFd < 0)
            return statPath(*current + QLatin1Char('/') + name, info, false);
        const bool found =
            ::fstatat(dirFd, FileNameToSystem(name).constData(), info, AT_SYMLINK_NOFOLLOW) == 0;
        if (!found)
            std::memset(info, 0, sizeof *info);
        return found;
    };
    QString candidate = *current + QLatin1Char('/') + part;
    QString match;
    // The notices are read first, so that a watched folder answers a missing name without asking
    // the disk.
    if (identity)
        catchUp();
    if (identity && FolderWatchHeldMatch(folderText(*current), part, &match, *identity)) {
        if (match.isEmpty()) {
            std::memset(info, 0, sizeof *info);
            *current = candidate;
            return kMissing;
        }
        const QString spelled = *current + QLatin1Char('/') + match;
        if (look(match)) {
            if (S_ISLNK(info->st_mode))
                return kRefused;
            *current = spelled;
            return kFound;
        }
        // Gone since the notices were read: look again.
    }
    if (!look(part)) {
        match = matchAnyCase(*current, part, identity, dirFd >= 0 ? dirFd : folderFd(drive, *current));
        const QString spelled = *current + QLatin1Char('/') + match;
        // A match that cannot be looked at is gone since the folder was read.
        if (match.isEmpty() || !look(match)) {
            *current = candidate;
            return kMissing;
        }
        candidate = spelled;
    }
    if (S_ISLNK(info->st_mode))
        return kRefused;
    *current = candidate;
    return kFound;
}

// The resolved folders above a path's last component, kept while the kernel reports no entry of any
// of them changed (folder_watch.h): the root, which has no watched parent here, must still be the
// same folder, and every folder of the chain keeps its stamp. The stamps are taken before each
// folder is searched, so a change during the walk is seen at the next use.
struct tChain
{
    QString resolved;
    QStringList folders;
    QVector<uint64_t> stamps;
    dev_t device = 0;
    ino_t node = 0;
    tFolderIdentity last{0, 0}; // the folder the chain resolves to
};

constexpr int kMaxChains = 64;

QMutex g_chainMutex;
std::unordered_map<std::string, tChain> g_chains;

bool sameRoot(const tChain &chain, const QString &root)
{
    struct stat info;
    return rootStatus(root, &info) && info.st_dev == chain.device && info.st_ino == chain.node;
}

bool cachedChain(const std::string &key, const QString &root, QString *resolved, tFolderIdentity *last)
{
    auto &checked = t_operation.chains;
    const bool checkedBefore = std::find(checked.begin(), checked.end(), key) != checked.end();
    tChain chain;
    {
        QMutexLocker locker(&g_chainMutex);
        const auto it = g_chains.find(key);
        if (it == g_chains.end())
            return false;
        // Checked in this operation: only what it resolves to is needed.
        if (checkedBefore) {
            *resolved = it->second.resolved;
            *last = it->second.last;
            return true;
        }
        chain = it->second;
    }
    if (!sameRoot(chain, root))
        return false;
    catchUp();
    if (!FolderWatchStampsHold(chain.folders, chain.stamps, true))
        return false;
    checked.push_back(key);
    *resolved = chain.resolved;
    *last = chain.last;
    return true;
}

void keepChain(const std::string &key, const tChain &chain)
{
    QMutexLocker locker(&g_chainMutex);
    if (g_chains.size() >= kMaxChains)
        g_chains.clear();
    g_chains[key] = chain;
    t_operation.chains.push_back(key);
}

// asFolder: every component is a folder of the chain, the last one too.
tResolved resolveOnDisk(const tFmDrive *drive, const QString &root, const char *relative, bool asFolder)
{
    tResolved result{kRefused, QString(), false, {}, false};
    // The components as byte ranges, "." and empty ones left out.
    std::vector<std::pair<const char *, int>> parts;
    for (const char *at = relative; *at;) {
        const char *end = std::strchr(at, '/');
        const int length = end ? int(end - at) : int(std::strlen(at));
        if (length == 2 && at[0] == '.' && at[1] == '.')
            return result;
        if (length > 0 && !(length == 1 && at[0] == '.'))
            parts.emplace_back(at, length);
        at += length + (end ? 1 : 0);
    }
    const auto part = [&parts](int i) {
        return FileNameFromUtf8(parts[size_t(i)].first, parts[size_t(i)].second);
    };
    if (parts.empty()) {
        result.state = kFound;
        result.path = folderText(root);
        result.isRoot = true;
        rootStatus(root, &result.info);
        return result;
    }

    // The folders above the last component: from the chain cache, or walked.
    const int folders = asFolder ? int(parts.size()) : int(parts.size()) - 1;
    QString current = root;
    bool missing = false;
    bool identified = false;
    tFolderIdentity identity{0, 0};
    // The root's length first, so that no root and folders read as another root and folders.
    const size_t rootLength = size_t(root.size());
    std::string key(reinterpret_cast<const char *>(&rootLength), sizeof rootLength);
    key.append(reinterpret_cast<const char *>(root.utf16()), rootLength * 2);
    for (int i = 0; i < folders; ++i) {
        key += '/';
        key.append(parts[size_t(i)].first, size_t(parts[size_t(i)].second));
    }
    result.cached = folders > 0 && cachedChain(key, root, &current, &identity);
    identified = result.cached;
    if (!result.cached) {
        current = root;
        tChain chain;
        identified = rootStatus(root, &result.info);
        identity = identityOf(result.info);
        bool keep = folders > 0 && identified;
        chain.device = result.info.st_dev;
        chain.node = result.info.st_ino;
        for (int i = 0; i < folders; ++i) {
            if (missing) {
                current += QLatin1Char('/') + part(i);
                continue;
            }
            uint64_t stamp = 0;
            if (keep) {
                catchUp();
                // A folder watched before answers from its record; one watched from now on is
                // watched through its descriptor.
                const QString watchedPath = folderText(current);
                keep = FolderWatchStamp(watchedPath, &stamp, true, &identity) ||
                       FolderWatchStamp(watchedPath, &stamp, true, &identity, folderFd(drive, current));
            }
            if (keep) {
                chain.folders.append(folderText(current));
                chain.stamps.append(stamp);
            }
            const tResolveState state =
                step(drive, &current, identified ? &identity : nullptr, part(i), &result.info);
            if (state == kRefused)
                return result;
            missing = state == kMissing;
            identified = !missing && S_ISDIR(result.info.st_mode);
            identity = identityOf(result.info);
            keep = keep && identified;
        }
        if (keep) {
            chain.resolved = current;
            chain.last = identity;
            keepChain(key, chain);
        }
    }

    if (asFolder) {
        if (result.cached)
            std::memset(&result.info, 0, sizeof result.info);
        result.state = missing ? kMissing : kFound;
        result.path = current;
        return result;
    }
    std::memset(&result.info, 0, sizeof result.info);
    // The last component is asked about through its folder reached from the root without a link.
    const int folder = missing ? -1 : folderFd(drive, current);
    if (!missing && folder < 0) {
        if (errno != ENOENT)
            return result;
        missing = true;
    }
    if (missing) {
        current += QLatin1Char('/') + part(int(parts.size()) - 1);
    } else {
        const tResolveState state = step(drive, &current, identified ? &identity : nullptr,
                                         part(int(parts.size()) - 1), &result.info, folder);
        if (state == kRefused)
            return result;
        missing = state == kMissing;
    }
    result.state = missing ? kMissing : kFound;
    result.path = current;
    return result;
}

tResolved resolve(const tFmDrive *drive, const char *relative, bool asFolder = false)
{
    tSlotCall call; // for the callers that are not slots of their own
    QString root;
    if (!relative || !operationRootOf(drive, &root))
        return tResolved{kRefused, QString(), false, {}, false};
    if (const tResolved *known = knownPath(drive, relative, asFolder))
        return *known;
    const tResolved resolved = resolveOnDisk(drive, root, relative, asFolder);
    rememberPath(drive, relative, asFolder, resolved);
    return resolved;
}

// The path whose last component (at slash) is a name not looked up: its folder resolved, and the
// name taken as missing there.
tResolved resolveNewLeaf(const tFmDrive *drive, const char *relative, const char *slash)
{
    tResolved resolved = resolve(drive, std::string(relative, size_t(slash - relative)).c_str(), true);
    if (resolved.state == kRefused)
        return resolved;
    resolved.isRoot = false;
    resolved.path += QLatin1Char('/') + FileNameFromUtf8(slash + 1, int(std::strlen(slash + 1)));
    resolved.state = kMissing;
    std::memset(&resolved.info, 0, sizeof resolved.info);
    resolved.cached = false;
    return resolved;
}

// An existing regular file (not a link) reached through the root.
bool resolveFile(const tFmDrive *drive, const char *relative, tResolved *resolved)
{
    *resolved = resolve(drive, relative);
    return isRegular(*resolved);
}

int setError(tFmDrive *drive, int error)
{
    // Every failure of a drive whose volume went says so.
    if (error != FM_DRV_OK && drive && drive->context &&
        (t_operation.goneContext == drive->context || LocalDriveVolumeGone(drive)))
        error = FM_DRV_BAD_VOLUME;
    if (drive)
        drive->error = error;
    return error;
}

tLocalHandle *handleOf(void *handle)
{
    return static_cast<tLocalHandle *>(handle);
}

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

// Hands the gathered bytes to the system; false when they could not all be written.
bool flushPending(tLocalHandle *file)
{
    const qint64 length = qint64(file->pendingSize);
    const bool written = writeAt(file->fd, file->pending, length, file->pendingAt) == length;
    file->pendingSize = 0;
    file->lost = file->lost || !written;
    return written;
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

// --- Files held by their writers ----------------------------------------------------------------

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

// A call that a signal may interrupt before it did anything, made again until it is not; its result.
template <typename tCall>
int untilNotInterrupted(tCall call)
{
    int rc = 0;
    do
        rc = call();
    while (rc != 0 && errno == EINTR);
    return rc;
}

// Takes the writer's lock; false when the file was swept away meanwhile (its name is gone).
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

// Answers the descriptor that holds the lock from now on, -1 when none could be made.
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

// Sets the times of the file at path (absolute, as resolved): through the descriptor of the hold
// when this program holds the file, which needs no lookup by name, else by name in its folder, never
// through a link.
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

// fsync's failures that only say the file system cannot.
bool cannotSync(int error)
{
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// --- Packed dates and times --------------------------------------------------------------------

uint16_t packDate(const QDate &date)
{
    if (!date.isValid() || date.year() < 1980 || date.year() > 2107)
        return 0;
    return uint16_t(date.day() | date.month() << 5 | (date.year() - 1980) << 9);
}

uint16_t packTime(const QTime &time)
{
    if (!time.isValid())
        return 0;
    return uint16_t(time.second() / 2 | time.minute() << 5 | time.hour() << 11);
}

// The packed local date and time of an instant; both 0 when it has none.
void packInstant(const struct timespec &instant, uint16_t *time, uint16_t *date)
{
    std::tm local{};
    const time_t seconds = instant.tv_sec;
    *time = 0;
    *date = 0;
    if (!localtime_r(&seconds, &local))
        return;
    *time = packTime(QTime(local.tm_hour, local.tm_min, local.tm_sec));
    *date = packDate(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
}

// The instant of a packed local date and time; false for fields that name no day and time, and for
// a local time that the clocks skip.
bool unpackInstant(uint16_t time, uint16_t date, time_t *instant)
{
    const QDate day(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F);
    const QTime clock(time >> 11, (time >> 5) & 0x3F, 2 * (time & 0x1F));
    if (!day.isValid() || !clock.isValid())
        return false;
    std::tm fields{};
    fields.tm_year = day.year() - 1900;
    fields.tm_mon = day.month() - 1;
    fields.tm_mday = day.day();
    fields.tm_hour = clock.hour();
    fields.tm_min = clock.minute();
    fields.tm_sec = clock.second();
    // The fields as if they were UTC, less the zone's offset there: localtime_r reads the zone once
    // per process, where mktime looks at the zone file on every call.
    const time_t asUtc = timegm(&fields);
    std::tm local{};
    if (asUtc == time_t(-1) || !localtime_r(&asUtc, &local))
        return false;
    const time_t first = asUtc - local.tm_gmtoff;
    if (!localtime_r(&first, &local))
        return false;
    const time_t second = asUtc - local.tm_gmtoff;
    for (const time_t candidate : {second, first}) {
        std::tm back{};
        if (localtime_r(&candidate, &back) && back.tm_year == fields.tm_year &&
            back.tm_mon == fields.tm_mon && back.tm_mday == fields.tm_mday &&
            back.tm_hour == fields.tm_hour && back.tm_min == fields.tm_min && back.tm_sec == fields.tm_sec) {
            *instant = candidate;
            return true;
        }
    }
    return false; // a local time the clocks skip
}

// Copies at most size bytes of text into a fixed field, zero-padded, not terminated when full.
void copyField(char *field, size_t size, const char *text, size_t length)
{
    std::memset(field, 0, size);
    std::memcpy(field, text, std::min(size, length));
}

// --- Directory searches --------------------------------------------------------------------------
// A search lists its folder once and keeps the names, so going through a folder of n files costs n
// steps. The names are put in order as they are taken, so that a walk that stops early (a kind holds
// at most its maximum) does not sort all of a large folder. The entry's two search words carry the
// search's token. Searches that a walk abandons are dropped once kMaxSearches newer ones exist; a
// findNext whose search was dropped lists the folder again and goes on behind the entry's name.

bool isPlainAscii(const char *text)
{
    for (; *text; ++text) {
        if (uchar(*text) < 0x20 || uchar(*text) > 0x7E)
            return false;
    }
    return true;
}

// A name as a search gives it out: its UTF-8 spelling, at most 255 bytes, and the text of a name
// that is not plain ASCII.
struct tTakenName
{
    char utf8[256];
    uint32_t length;
    bool ascii;
    QString text; // empty for plain ASCII
};

// The files of a folder, given out sorted by name; a name that differs from an earlier one only in
// the case of a-z (and so shares its file id), and a name longer than 255 UTF-8 bytes, is passed
// over. The names stay as the folder gave them, one after another in a pool; the heap holds their
// places. Plain ASCII reads the same in every locale's encoding, and its byte order is the order of
// its characters; other names are compared as text.
struct tNameOrder
{
    struct tName
    {
        uint32_t at; // in the pool, NUL-terminated
        uint32_t length;
        bool ascii;
    };
    std::string pool;
    std::vector<tName> heap;              // not yet given out
    std::unordered_set<std::string> seen; // id spellings (ASCII upper case) given out

    void add(const char *name)
    {
        const size_t length = std::strlen(name);
        heap.push_back(tName{uint32_t(pool.size()), uint32_t(length), isPlainAscii(name)});
        pool.append(name, length + 1);
    }
    QString decoded(const tName &name) const
    {
        const char *text = pool.data() + name.at;
        return name.ascii ? QString::fromLatin1(text, int(name.length))
                          : FileNameFromSystem(text, int(name.length));
    }
    // Name order, reversed for a heap with the smallest name on top.
    bool comesAfter(const tName &a, const tName &b) const
    {
        if (!a.ascii || !b.ascii)
            return decoded(a) > decoded(b);
        const int order = std::memcmp(pool.data() + a.at, pool.data() + b.at, std::min(a.length, b.length));
        return order != 0 ? order > 0 : a.length > b.length;
    }
    auto heapOrder() const
    {
        return [this](const tName &a, const tName &b) { return comesAfter(a, b); };
    }
    void start() { std::make_heap(heap.begin(), heap.end(), heapOrder()); }
    bool next(tTakenName *taken)
    {
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), heapOrder());
            const tName top = heap.back();
            heap.pop_back();
            QString text;
            QByteArray converted;
            if (!top.ascii) {
                text = decoded(top);
                converted = FileNameToUtf8(text);
            }
            const char *utf8 = top.ascii ? pool.data() + top.at : converted.constData();
            const size_t length = top.ascii ? top.length : size_t(converted.size());
            if (length > 255)
                continue;
            std::string key(utf8, length);
            for (char &c : key) {
                if (c >= 'a' && c <= 'z')
                    c = char(c - 'a' + 'A');
            }
            if (!seen.insert(std::move(key)).second)
                continue;
            std::memcpy(taken->utf8, utf8, length);
            taken->utf8[length] = '\0';
            taken->length = uint32_t(length);
            taken->ascii = top.ascii;
            taken->text = text;
            return true;
        }
        return false;
    }
};

// A leading dot hides a file the way the PC's programs hide theirs (".name"), and "." and ".." are
// no files. A name that begins with two dots (..INI, as a device may hold) hides nothing: the
// store addresses it like any other, so it is listed and can be copied and removed.
bool isHiddenName(const char *name)
{
    return name[0] == '.' && (name[1] != '.' || name[2] == '\0');
}

// One pass over the folder: regular files only (no links), names matched case-insensitively like
// the FAT volumes.
tNameOrder listFolder(const tFmDrive *drive, const QString &folder, const QString &filter)
{
    tNameOrder order;
    const QByteArray pattern = FileNameToSystem(filter);
    // What every walk asks for: a name that holds a dot, whatever the locale's multibyte rules.
    const bool anyWithDot = pattern == "*.*";
    const int reached = folderFd(drive, folder);
    const int listed = reached >= 0 ? readableFolder(reached) : -1;
    DIR *dir = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return order;
    }
    while (const dirent *item = readdir(dir)) {
        if (isHiddenName(item->d_name))
            continue;
        bool regular = item->d_type == DT_REG;
        if (item->d_type == DT_UNKNOWN) {
            struct stat st;
            regular = fstatat(dirfd(dir), item->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
        }
        if (!regular)
            continue;
        if (anyWithDot ? !std::strchr(item->d_name, '.')
                       : fnmatch(pattern.constData(), item->d_name, FNM_CASEFOLD) != 0)
            continue;
        order.add(item->d_name);
    }
    closedir(dir);
    order.start();
    return order;
}

struct tSearch
{
    quint64 token;
    QString folder;
    QByteArray encodedFolder; // folder in the system's encoding
    tNameOrder names;
    bool namesOnly; // entries from the listing alone: no status call, no size or time
};

constexpr size_t kMaxSearches = 32;

QMutex g_searchMutex;
std::deque<tSearch> g_searches;
quint64 g_nextToken = 1;

void storeToken(tFmDirEntry *entry, quint64 token)
{
    entry->search[0] = uint32_t(token);
    entry->search[1] = uint32_t(token >> 32);
}

quint64 tokenOf(const tFmDirEntry *entry)
{
    return quint64(entry->search[1]) << 32 | entry->search[0];
}

quint64 addSearch(const QString &folder, tNameOrder names, bool namesOnly)
{
    const QByteArray encoded = FileNameToSystem(folder);
    QMutexLocker locker(&g_searchMutex);
    const quint64 token = g_nextToken++;
    g_searches.push_back(tSearch{token, folder, encoded, std::move(names), namesOnly});
    while (g_searches.size() > kMaxSearches)
        g_searches.pop_front();
    return token;
}

void dropSearch(quint64 token)
{
    QMutexLocker locker(&g_searchMutex);
    for (auto it = g_searches.begin(); it != g_searches.end(); ++it) {
        if (it->token == token) {
            g_searches.erase(it);
            return;
        }
    }
}

// Takes the next name of the search. Unless the search reads names only, path, when given, gets the
// system's spelling of the name with the folder, and else leaf the spelling of a name that is not
// plain ASCII (plain ASCII is its own). False when the search is unknown or exhausted.
bool takeName(quint64 token, bool *known, bool *namesOnly, tTakenName *taken, QByteArray *leaf,
              QByteArray *path)
{
    QMutexLocker locker(&g_searchMutex);
    *known = false;
    for (tSearch &search : g_searches) {
        if (search.token != token)
            continue;
        *known = true;
        *namesOnly = search.namesOnly;
        if (!search.names.next(taken))
            return false;
        if (search.namesOnly)
            return true;
        if (path && taken->ascii)
            *path = search.encodedFolder + '/' + QByteArray(taken->utf8, int(taken->length));
        else if (path)
            *path = FileNameToSystem(search.folder + QLatin1Char('/') + taken->text);
        else if (!taken->ascii)
            *leaf = FileNameToSystem(taken->text);
        return true;
    }
    return false;
}

// Fills the entry from the search's next file that still exists; 5 when there is none.
int fillNext(tFmDrive *drive, tFmDirEntry *entry, quint64 token)
{
    bool known = false;
    bool namesOnly = false;
    tTakenName taken;
    QByteArray path;
    QByteArray leaf;
    int folder = -1;
    for (const auto &held : t_operation.searchFolders)
        folder = held.first == token ? held.second : folder;
    while (takeName(token, &known, &namesOnly, &taken, &leaf, folder >= 0 ? nullptr : &path)) {
        // A full search asks the status of each entry: the file must still be a regular file, not a
        // link. A search of names answers from the listing.
        struct statx st;
        st.stx_mask = 0;
        st.stx_size = 0;
        if (!namesOnly) {
            const unsigned int mask = STATX_TYPE | STATX_SIZE | STATX_BTIME;
            const int rc = folder >= 0 ? statx(folder, taken.ascii ? taken.utf8 : leaf.constData(),
                                               AT_SYMLINK_NOFOLLOW, mask, &st)
                                       : statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, mask, &st);
            if (rc != 0 || !S_ISREG(st.stx_mode))
                continue; // gone, or replaced since the listing
        }
        // A name fits the entry (the listing passes longer ones over). The last dot of the UTF-8
        // spelling is the last dot of the text.
        const size_t length = taken.length;
        std::memcpy(entry->name, taken.utf8, length + 1);
        const char *dot = static_cast<const char *>(memrchr(taken.utf8, '.', length));
        const size_t baseLength = dot ? size_t(dot - taken.utf8) : length;
        copyField(entry->base, sizeof entry->base, taken.utf8, baseLength);
        copyField(entry->ext, sizeof entry->ext, dot ? dot + 1 : "", dot ? length - baseLength - 1 : 0);
        entry->attr = 0;
        // The creation time as local FAT fields; none when the file system keeps no birth time.
        entry->time = 0;
        entry->date = 0;
        std::tm local{};
        const time_t born = time_t(st.stx_btime.tv_sec);
        if ((st.stx_mask & STATX_BTIME) && localtime_r(&born, &local)) {
            entry->time = packTime(QTime(local.tm_hour, local.tm_min, local.tm_sec));
            entry->date = packDate(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
        }
        entry->size = uint32_t(st.stx_size);
        std::memset(entry->searchTail, 0, sizeof entry->searchTail);
        return setError(drive, FM_DRV_OK);
    }
    if (known)
        dropSearch(token);
    return setError(drive, FM_DRV_NOT_FOUND);
}

QString filterOf(const QString &base, const QString &suffix, bool hasDot)
{
    return hasDot ? base + QLatin1Char('.') + suffix : base;
}

} // namespace

void CopyText(char *buffer, size_t size, const char *, const char *text)
{
    if (!buffer || size == 0)
        return;
    std::snprintf(buffer, size, "%s", text ? text : "");
}

void LocalDriveBind(tFmDrive *drive, const QString *root)
{
    if (!drive)
        return;
    drive->init = LocalDriveInit;
    drive->release = LocalDriveRelease;
    drive->lock = LocalDriveLock;
    drive->unlock = LocalDriveUnlock;
    drive->open = LocalDriveOpen;
    drive->close = LocalDriveClose;
    drive->read = LocalDriveRead;
    drive->write = LocalDriveWrite;
    drive->seek = LocalDriveSeek;
    drive->tell = LocalDriveTell;
    drive->eof = LocalDriveEof;
    drive->getAttr = LocalDriveGetAttr;
    drive->setAttr = LocalDriveSetAttr;
    drive->getTime = LocalDriveGetTime;
    drive->setTime = LocalDriveSetTime;
    drive->format = LocalDriveFormat;
    drive->getSpace = LocalDriveGetSpace;
    drive->stat = LocalDriveStat;
    drive->lastError = LocalDriveLastError;
    drive->findFirst = LocalDriveFindFirst;
    drive->findNext = LocalDriveFindNext;
    drive->remove = LocalDriveRemove;
    drive->fileSize = LocalDriveFileSize;
    drive->mkDir = LocalDriveMkDir;
    drive->rmDir = LocalDriveRmDir;
    drive->dateText = LocalDriveDateText;
    drive->rename = LocalDriveRename;
    drive->fileIdentity = LocalDriveFileIdentity;
    drive->folderStamp = LocalDriveFolderStamp;
    drive->beginOperation = LocalDriveBeginOperation;
    drive->endOperation = LocalDriveEndOperation;
    drive->findFirstNames = LocalDriveFindFirstNames;
    drive->flush = LocalDriveFlush;
    drive->flushFolder = LocalDriveFlushFolder;
    drive->removeUnheld = LocalDriveRemoveUnheld;
    drive->copyRange = LocalDriveCopyRange;
    drive->renameNew = LocalDriveRenameNew;
    drive->dropHold = LocalDriveDropHold;
    drive->holdFolder = LocalDriveHoldFolder;
    drive->releaseFolder = LocalDriveReleaseFolder;
    drive->flushFiles = LocalDriveFlushFiles;
    drive->openUnnamed = LocalDriveOpenUnnamed;
    drive->linkNew = LocalDriveLinkNew;
    drive->openFileSize = LocalDriveOpenFileSize;
    drive->setOpenFileTime = LocalDriveSetOpenFileTime;
    drive->caseTwin = LocalDriveCaseTwin;
    drive->sepOption = int(FM_SEP_CRLF);
    drive->context = const_cast<QString *>(root);
}

int LocalDriveInit(tFmDrive *drive)
{
    return setError(drive, FM_DRV_OK);
}

void LocalDriveRelease(tFmDrive *drive)
{
    setError(drive, FM_DRV_OK);
}

void LocalDriveLock(tFmDrive *drive)
{
    setError(drive, FM_DRV_OK);
}

void LocalDriveUnlock(tFmDrive *drive)
{
    setError(drive, FM_DRV_OK);
}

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
        const bool taken = exclusive && errno == EEXIST;
        // Another program made the name since it was looked at: the next look sees it.
        if (taken)
            noteChanged(resolved.path, true);
        setError(drive, taken ? FM_DRV_EXISTS : FM_DRV_OPEN_FAILED);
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
        if (read <= 0)
            break;
        got += read;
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
    bool flushed = true;
    const int64_t size = file ? openFileSize(file, &flushed) : -1;
    return setError(drive, size < 0 || file->position >= size ? FM_DRV_EOF : FM_DRV_OK);
}

int LocalDriveGetAttr(tFmDrive *drive, const char *path, uint8_t *attr)
{
    tSlotCall call;
    const tResolved resolved = resolve(drive, path);
    if (resolved.state == kMissing)
        return setError(drive, FM_DRV_NOT_FOUND);
    // A link is reported as a plain file: it exists, so no new file is made in its place, and
    // nothing else goes through it.
    const bool folder = isFolder(resolved);
    if (attr)
        *attr = folder ? FM_ATTR_FOLDER : 0;
    return setError(drive, FM_DRV_OK);
}

int LocalDriveSetAttr(tFmDrive *drive, const char *, uint8_t)
{
    return setError(drive, FM_DRV_OK);
}

int LocalDriveGetTime(tFmDrive *drive, const char *path, uint16_t *time, uint16_t *date)
{
    tSlotCall call;
    tResolved resolved;
    uint16_t packedTime = 0, packedDate = 0;
    const bool found = resolveFile(drive, path, &resolved);
    if (found)
        packInstant(resolved.info.st_mtim, &packedTime, &packedDate);
    if (time)
        *time = packedTime;
    if (date)
        *date = packedDate;
    return setError(drive, found ? FM_DRV_OK : FM_DRV_NOT_FOUND);
}

int LocalDriveSetTime(tFmDrive *drive, const char *path, uint16_t time, uint16_t date)
{
    tSlotCall call;
    tResolved resolved;
    time_t instant = 0;
    if (!resolveFile(drive, path, &resolved) || !unpackInstant(time, date, &instant))
        return setError(drive, FM_DRV_WRITE_FAILED);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {instant, 0}};
    if (!setFileTimes(drive, resolved.path, times))
        return setError(drive, FM_DRV_WRITE_FAILED);
    t_operation.paths.forAnyCase(anyCaseKey(resolved.path), [&resolved, &times](tKnownPath &known) {
        if (known.resolved.path == resolved.path)
            known.resolved.info.st_mtim = times[1];
    });
    return setError(drive, FM_DRV_OK);
}

int LocalDriveFormat(tFmDrive *drive)
{
    return setError(drive, FM_DRV_UNSUPPORTED);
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

int LocalDriveStat(tFmDrive *drive, const char *path, tFmStat *stat)
{
    tSlotCall call;
    tFmStat record;
    std::memset(&record, 0, sizeof record);
    tResolved resolved;
    const bool found = resolveFile(drive, path, &resolved);
    if (found) {
        record.size = uint32_t(uint64_t(resolved.info.st_size));
        packInstant(resolved.info.st_mtim, &record.modTime, &record.modDate);
        uint16_t unused = 0;
        packInstant(resolved.info.st_atim, &unused, &record.accessDate);
        // The birth time only statx(2) tells; none on a file system that keeps none.
        struct statx born;
        int folder = -1;
        QByteArray leaf;
        if (folderAndLeaf(drive, resolved.path, &folder, &leaf) &&
            statx(folder, leaf.constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &born) == 0 &&
            (born.stx_mask & STATX_BTIME)) {
            const struct timespec instant = {time_t(born.stx_btime.tv_sec), long(born.stx_btime.tv_nsec)};
            packInstant(instant, &record.createTime, &record.createDate);
        }
    }
    if (stat)
        *stat = record;
    return setError(drive, found ? FM_DRV_OK : FM_DRV_NOT_FOUND);
}

int LocalDriveLastError(tFmDrive *drive)
{
    return drive ? drive->error : FM_DRV_NOT_FOUND;
}

namespace {

int findFirst(tFmDrive *drive, const char *pattern, tFmDirEntry *entry, bool namesOnly)
{
    if (!pattern || !entry)
        return setError(drive, FM_DRV_NOT_FOUND);
    const bool bracketed = t_operation.depth > 0;
    tSlotCall call;
    const QString text = FileNameFromUtf8(pattern);
    const int slash = text.lastIndexOf(QLatin1Char('/'));
    const QString folderPart = slash >= 0 ? text.left(slash) : QString();
    const QString namePart = text.mid(slash + 1);
    const int dot = namePart.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? namePart.left(dot) : namePart;
    const QString suffix = dot >= 0 ? namePart.mid(dot + 1) : QString();

    const QByteArray folderUtf8 = FileNameToUtf8(folderPart);
    const tResolved resolved = resolve(drive, folderUtf8.constData());
    if (!isFolder(resolved))
        return setError(drive, FM_DRV_NOT_FOUND);

    std::memset(entry, 0, sizeof *entry);
    CopyText(entry->folder, sizeof entry->folder, "%s", folderUtf8.constData());
    CopyText(entry->patternBase, sizeof entry->patternBase, "%s", FileNameToUtf8(base).constData());
    CopyText(entry->patternExt, sizeof entry->patternExt, "%s", FileNameToUtf8(suffix).constData());

    const quint64 token = addSearch(
        resolved.path, listFolder(drive, resolved.path, filterOf(base, suffix, dot >= 0)), namesOnly);
    storeToken(entry, token);
    if (namesOnly && bracketed) {
        // A search of names ends with its operation: a walk may stop before the last name.
        t_operation.nameSearches.push_back(token);
    } else if (bracketed && t_operation.searchFolders.size() < kMaxSearchFolders) {
        // Within a bracketed operation the folder stays as it was found: its entries are asked
        // about relative to it.
        const int reached = folderFd(drive, resolved.path);
        const int folder = reached >= 0 ? ::fcntl(reached, F_DUPFD_CLOEXEC, 0) : -1;
        if (folder >= 0)
            t_operation.searchFolders.emplace_back(token, folder);
    }
    return fillNext(drive, entry, token);
}

} // namespace

int LocalDriveFindFirst(tFmDrive *drive, const char *pattern, tFmDirEntry *entry)
{
    return findFirst(drive, pattern, entry, false);
}

int LocalDriveFindFirstNames(tFmDrive *drive, const char *pattern, tFmDirEntry *entry)
{
    return findFirst(drive, pattern, entry, true);
}

int LocalDriveFindNext(tFmDrive *drive, tFmDirEntry *entry)
{
    if (!entry)
        return setError(drive, FM_DRV_NOT_FOUND);
    tSlotCall call;
    const quint64 token = tokenOf(entry);
    bool known = false;
    {
        QMutexLocker locker(&g_searchMutex);
        for (const tSearch &search : g_searches)
            known = known || search.token == token;
    }
    if (known)
        return fillNext(drive, entry, token);

    // The search was dropped: list the folder again and go on behind the entry's name.
    const tResolved resolved = resolve(drive, entry->folder);
    if (!isFolder(resolved))
        return setError(drive, FM_DRV_NOT_FOUND);
    char base[sizeof entry->patternBase + 1] = {};
    std::memcpy(base, entry->patternBase, sizeof entry->patternBase);
    char suffix[sizeof entry->patternExt] = {};
    std::memcpy(suffix, entry->patternExt, sizeof entry->patternExt - 1);
    tNameOrder names = listFolder(
        drive, resolved.path, filterOf(FileNameFromUtf8(base), FileNameFromUtf8(suffix), *suffix != '\0'));
    const size_t lastLength = strnlen(entry->name, sizeof entry->name);
    tTakenName taken;
    bool found = false;
    while (!found && names.next(&taken))
        found = taken.length == lastLength && std::memcmp(taken.utf8, entry->name, lastLength) == 0;
    if (!found)
        return setError(drive, FM_DRV_NOT_FOUND);
    // Goes on as a full search: its entries then tell more than a search of names needs.
    const quint64 fresh = addSearch(resolved.path, std::move(names), false);
    storeToken(entry, fresh);
    return fillNext(drive, entry, fresh);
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

int64_t LocalDriveFileSize(tFmDrive *drive, const char *path)
{
    tSlotCall call;
    tResolved resolved;
    if (!resolveFile(drive, path, &resolved)) {
        setError(drive, FM_DRV_NOT_FOUND);
        return -1;
    }
    setError(drive, FM_DRV_OK);
    return int64_t(resolved.info.st_size);
}

namespace {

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

int LocalDriveDateText(tFmDrive *drive, const char *path, char *text)
{
    if (!text)
        return setError(drive, FM_DRV_OK);
    tResolved resolved;
    QByteArray date;
    if (resolveFile(drive, path, &resolved))
        date = QDateTime::fromSecsSinceEpoch(resolved.info.st_mtim.tv_sec)
                   .toString(QStringLiteral("dd.MM.yyyy"))
                   .toUtf8();
    std::strncpy(text, date.constData(), 20);
    return setError(drive, FM_DRV_OK);
}

namespace {

// Moves the file at oldPath to newPath in one step, replacing a file there or, without replace,
// only where no file has the name.
int renameFile(tFmDrive *drive, const char *oldPath, const char *newPath, bool replace)
{
    tSlotCall call;
    const tResolved from = resolve(drive, oldPath);
    if (from.state == kMissing)
        return setError(drive, FM_DRV_NOT_FOUND);
    const tResolved to = resolve(drive, newPath);
    // A name taken in any letter case is taken.
    if (!replace && to.state == kFound)
        return setError(drive, FM_DRV_EXISTS);
    if (!isRegular(from) || to.state == kRefused || (to.state == kFound && !isRegular(to)))
        return setError(drive, FM_DRV_WRITE_FAILED);
    int fromFolder = -1, toFolder = -1;
    QByteArray fromName, toName;
    if (!folderAndLeaf(drive, from.path, &fromFolder, &fromName) ||
        !folderAndLeaf(drive, to.path, &toFolder, &toName))
        return setError(drive, FM_DRV_WRITE_FAILED);
    // A call whose caller gave up renames nothing: what it reported as not done stays so.
    if (!beginRename())
        return setError(drive, FM_DRV_WRITE_FAILED);
    int rc = FM_DRV_OK;
    if (replace) {
        // rename(2) replaces an existing target in one step.
        if (::renameat(fromFolder, fromName.constData(), toFolder, toName.constData()) != 0)
            rc = FM_DRV_WRITE_FAILED;
    } else if (::renameat2(fromFolder, fromName.constData(), toFolder, toName.constData(),
                           RENAME_NOREPLACE) != 0) {
        rc = errno == EEXIST ? FM_DRV_EXISTS : FM_DRV_WRITE_FAILED;
        // Where the file system cannot rename without replacing, a second name is made exclusively.
        if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP || errno == EOPNOTSUPP) {
            if (::linkat(fromFolder, fromName.constData(), toFolder, toName.constData(), 0) == 0)
                rc = ::unlinkat(fromFolder, fromName.constData(), 0) == 0 ? FM_DRV_OK : FM_DRV_WRITE_FAILED;
            else if (errno == EEXIST)
                rc = FM_DRV_EXISTS;
            else
                rc = errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS
                         ? FM_DRV_UNSUPPORTED
                         : FM_DRV_WRITE_FAILED;
        }
    }
    endRename(rc == FM_DRV_OK);
    // Another program made the name since it was looked at: the next look sees it.
    if (rc == FM_DRV_EXISTS)
        noteChanged(to.path, true);
    if (rc != FM_DRV_OK)
        return setError(drive, rc);
    // The writer of a temporary is done with it once it has its name, and a reservation it
    // replaced is gone.
    releaseHeld(from.path);
    releaseHeld(to.path);
    noteChanged(from.path, true);
    noteChanged(to.path, true);
    // The file that was at the old name is the one at the new name now.
    rememberPath(drive, newPath, false, tResolved{kFound, to.path, false, from.info, false});
    return setError(drive, FM_DRV_OK);
}

} // namespace

int LocalDriveRename(tFmDrive *drive, const char *oldPath, const char *newPath)
{
    return renameFile(drive, oldPath, newPath, true);
}

int LocalDriveRenameNew(tFmDrive *drive, const char *oldPath, const char *newPath)
{
    return renameFile(drive, oldPath, newPath, false);
}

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

int LocalDriveCaseTwin(tFmDrive *drive, const char *path)
{
    tSlotCall call;
    const tResolved resolved = resolve(drive, path);
    const int slash = resolved.path.lastIndexOf(QLatin1Char('/'));
    if (resolved.state != kFound || slash < 0)
        return setError(drive, FM_DRV_OK);
    // The notices of what came since are read first: a name that another program took a moment
    // ago counts.
    t_operation.caughtUp = false;
    const QString folder = resolved.path.left(slash);
    int spellings = 0;
    matchAnyCase(folder, resolved.path.mid(slash + 1), nullptr, folderFd(drive, folder), &spellings);
    return setError(drive, spellings > 1 ? FM_DRV_EXISTS : FM_DRV_OK);
}

void LocalDriveDropHold(tFmDrive *drive, const char *path)
{
    tSlotCall call;
    const tResolved resolved = resolve(drive, path);
    if (resolved.state == kFound)
        releaseHeld(resolved.path);
    else if (drive && path)
        releaseHeldNamed(drive->context, path);
}

int LocalDriveFlush(tFmDrive *drive, void *handle)
{
    tLocalHandle *file = handleOf(handle);
    if (!file || !file->writable || !flushPending(file) || file->lost)
        return setError(drive, FM_DRV_WRITE_FAILED);
    const int rc = untilNotInterrupted([file] { return ::fdatasync(file->fd); });
    return setError(drive, rc == 0 || cannotSync(errno) ? FM_DRV_OK : FM_DRV_WRITE_FAILED);
}

namespace {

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

int LocalDriveCopyRange(tFmDrive *destination, void *output, tFmDrive *, void *input, uint32_t bytes,
                        uint32_t *moved)
{
    *moved = 0;
    tLocalHandle *to = handleOf(output);
    tLocalHandle *from = handleOf(input);
    if (!to || !from || !to->writable || !from->readable || !flushPending(to) || !flushPending(from))
        return setError(destination, FM_DRV_WRITE_FAILED);
    to->linkedAsSeen = false;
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

int LocalDriveFileIdentity(tFmDrive *drive, const char *path, uint64_t *device, uint64_t *node)
{
    tSlotCall call;
    const tResolved resolved = resolve(drive, path);
    if (resolved.state == kMissing)
        return setError(drive, FM_DRV_NOT_FOUND);
    if (resolved.state == kRefused || resolved.info.st_mode == 0)
        return setError(drive, FM_DRV_NOT_FOUND);
    if (device)
        *device = uint64_t(resolved.info.st_dev);
    if (node)
        *node = uint64_t(resolved.info.st_ino);
    return setError(drive, FM_DRV_OK);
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

void LocalDriveBeginCall(tLocalCall *call)
{
    t_call = call;
}

void LocalDriveEndCall()
{
    t_call = nullptr;
}

int LocalDriveGiveUpCall(tLocalCall *call)
{
    if (!call)
        return 0;
    const int before = call->state.fetch_or(kCallGivenUp);
    return (before & (kCallRenaming | kCallRenamed)) ? 1 : 0;
}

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

void LocalDriveBeginOperation(tFmDrive *)
{
    ++t_operation.depth;
}

void LocalDriveEndOperation(tFmDrive *)
{
    if (t_operation.depth > 0 && --t_operation.depth == 0)
        forgetOperation();
}
