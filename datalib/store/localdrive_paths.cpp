#include "store/localdrive.h"

#include "store/localdrive_file_names.h"
#include "store/localdrive_folder_watch.h"
#include "store/localdrive_internal.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace LocalDriveInternal;

// --- Paths -----------------------------------------------------------------------------------

namespace {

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
// of them changed (localdrive_folder_watch.h): the root, which has no watched parent here, must
// still be the same folder, and every folder of the chain keeps its stamp. The stamps are taken
// before each folder is searched, so a change during the walk is seen at the next use.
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

} // namespace

namespace LocalDriveInternal {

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

bool statPath(const QString &path, struct stat *info, bool followLink)
{
    const QByteArray name = FileNameToSystem(folderText(path));
    const int rc = followLink ? ::stat(name.constData(), info) : ::lstat(name.constData(), info);
    if (rc != 0)
        std::memset(info, 0, sizeof *info);
    return rc == 0;
}

tResolved resolve(const tFmDrive *drive, const char *relative, bool asFolder)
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

bool resolveFile(const tFmDrive *drive, const char *relative, tResolved *resolved)
{
    *resolved = resolve(drive, relative);
    return isRegular(*resolved);
}

} // namespace LocalDriveInternal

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
