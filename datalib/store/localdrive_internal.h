// The local drive's internals that more than one of its files uses (localdrive*.cpp, which alone
// include this header): the open file, a path as resolved beneath the drive's root, one operation's
// view of the disk, and the helpers that several of those files call. localdrive.h is the drive's
// public face.
#pragma once

#include "store/drive.h"
#include "store/localdrive_folder_watch.h"

#include <QString>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

class QByteArray;
class QDate;
class QTime;

namespace LocalDriveInternal {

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
    int64_t endReadAt = -1;       // where a read last met the end of the file, unwritten since; -1 none
};

inline tLocalHandle *handleOf(void *handle)
{
    return static_cast<tLocalHandle *>(handle);
}

// --- Paths (localdrive_paths.cpp) ----------------------------------------------------------------

// The root without its trailing '/' ("" for the file-system root); null when the drive has none.
bool rootOf(const tFmDrive *drive, QString *root);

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

inline bool isRegular(const tResolved &resolved)
{
    return resolved.state == kFound && S_ISREG(resolved.info.st_mode);
}

inline bool isFolder(const tResolved &resolved)
{
    return resolved.state == kFound && S_ISDIR(resolved.info.st_mode);
}

inline QString folderText(const QString &folder)
{
    return folder.isEmpty() ? QStringLiteral("/") : folder;
}

bool statPath(const QString &path, struct stat *info, bool followLink);

inline tFolderIdentity identityOf(const struct stat &info)
{
    return tFolderIdentity{uint64_t(info.st_dev), uint64_t(info.st_ino)};
}

tResolved resolve(const tFmDrive *drive, const char *relative, bool asFolder = false);

// The path whose last component (at slash) is a name not looked up: its folder resolved, and the
// name taken as missing there.
tResolved resolveNewLeaf(const tFmDrive *drive, const char *relative, const char *slash);

// An existing regular file (not a link) reached through the root.
bool resolveFile(const tFmDrive *drive, const char *relative, tResolved *resolved);

// --- One operation's view of the disk (localdrive_operation.cpp) ---------------------------------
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

inline size_t relativeHashOf(const char *relative, size_t length)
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

extern thread_local tOperation t_operation;

void forgetOperation();

// A slot of this thread's call returned: the device answers (localdrive_give_up_calls.cpp).
void noteHeard();

// Every slot is an operation, or a part of the one around it; each that returns is heard.
struct tSlotCall
{
    tSlotCall() { ++t_operation.depth; }
    ~tSlotCall()
    {
        noteHeard();
        if (--t_operation.depth == 0)
            forgetOperation();
    }
    tSlotCall(const tSlotCall &) = delete;
    tSlotCall &operator=(const tSlotCall &) = delete;
};

bool rootStatus(const QString &root, struct stat *info);

void catchUp();

// rootOf, taken once in an operation.
bool operationRootOf(const tFmDrive *drive, QString *root);

// A key that two paths equal in any letter case share: their length and, but for letters that
// another character folds to, the ASCII characters of their last component with A-Z folded.
uint anyCaseKey(const QString &path);

const tResolved *knownPath(const tFmDrive *drive, const char *relative, bool asFolder);

// What this operation found a path of the drive with this context to lead to.
void rememberKnown(const void *context, const std::string &relative, bool asFolder, const tResolved &resolved);

void rememberPath(const tFmDrive *drive, const char *relative, bool asFolder, const tResolved &resolved);

// This operation changed the file at path (absolute): what it held of that name, in any spelling,
// goes. namesChanged: an entry came, went or moved, so the folder notices have to be read again.
void noteChanged(const QString &path, bool namesChanged);

// This operation made, removed or moved a folder: what it held of folders goes. A folder made
// leaves every folder it opened where it was, so their descriptors stay.
void noteFoldersChanged(bool onlyMade = false);

// --- Kept volumes (localdrive_volume.cpp) --------------------------------------------------------

// Whether the root opened as rootFd is on the volume kept for the drive (always for a drive that
// keeps none); one that is not marks the volume gone.
bool onKeptVolume(const tFmDrive *drive, int rootFd);

bool hasFixedTop(const tFmDrive *drive);

// --- Calls that their caller may give up on (localdrive_give_up_calls.cpp) --------------------

// False, with nothing to be renamed, once the caller of this thread's call gave up on it.
bool beginRename();

// Whether the caller of this thread's call gave up on it.
bool callGivenUp();

void endRename(bool renamed);

// --- Folders by descriptor (localdrive_folders.cpp) ----------------------------------------------

// A descriptor of the folder at path (absolute, as resolved), reached from the root of the drive
// without links; kept for the rest of the operation, and closed by it. -1 with errno when none.
int folderFd(const tFmDrive *drive, const QString &path);

// The folder and the last component of a resolved path: the folder's descriptor (the operation's)
// and the name in the system's spelling. False when the folder cannot be reached without a link.
bool folderAndLeaf(const tFmDrive *drive, const QString &path, int *folder, QByteArray *leaf);

// An open of the folder of descriptor dir that lists and syncs (an O_PATH one does neither).
int readableFolder(int dir);

// The folder that a descriptor of this operation's (folderFd) names, looked at once in the
// operation: the descriptor names that folder for as long as it is open. False for another
// descriptor, or one that cannot be looked at.
bool operationFolderIdentity(int fd, tFolderIdentity *identity);

// --- The drive's error word (localdrive.cpp) -----------------------------------------------------

int setError(tFmDrive *drive, int error);

// --- Open files (localdrive_files.cpp) -----------------------------------------------------------

// Hands the gathered bytes to the system; false when they could not all be written.
bool flushPending(tLocalHandle *file);

// --- Files held by their writers (localdrive_holds.cpp) ------------------------------------------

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
bool holdNewFile(int fd, dev_t *device);

// Answers the descriptor that holds the lock from now on, -1 when none could be made.
int keepHeld(const QString &path, int fd, const void *context, const std::string &relative);

void releaseHeld(const QString &path);

// Sets the times of the file at path (absolute, as resolved): through the descriptor of the hold
// when this program holds the file, which needs no lookup by name, else by name in its folder, never
// through a link.
bool setFileTimes(const tFmDrive *drive, const QString &path, const struct timespec times[2]);

// --- Packed dates and times (localdrive_attributes.cpp) ------------------------------------------

uint16_t packDate(const QDate &date);

uint16_t packTime(const QTime &time);

// The packed local date and time of an instant; both 0 when it has none.
void packInstant(const struct timespec &instant, uint16_t *time, uint16_t *date);

// The instant of a packed local date and time; false for fields that name no day and time, and for
// a local time that the clocks skip.
bool unpackInstant(uint16_t time, uint16_t date, time_t *instant);

// --- Directory searches (localdrive_search.cpp) --------------------------------------------------

void dropSearch(quint64 token);

} // namespace LocalDriveInternal
