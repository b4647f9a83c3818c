#include "store/localdrive.h"

#include "store/localdrive_file_names.h"
#include "store/localdrive_internal.h"

#include <QByteArray>
#include <QDate>
#include <QMutex>
#include <QMutexLocker>
#include <QTime>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace LocalDriveInternal;

// --- Directory searches --------------------------------------------------------------------------
// A search lists its folder once and keeps the names, so going through a folder of n files costs n
// steps. The names are put in order as they are taken, so that a walk that stops early (a kind holds
// at most its maximum) does not sort all of a large folder. The entry's two search words carry the
// search's token. Searches that a walk abandons are dropped once kMaxSearches newer ones exist; a
// findNext whose search was dropped lists the folder again and goes on behind the entry's name.

namespace {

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
    // The folder could not be read to its end: the drive error that the search answers once the
    // names read before the failure are given out.
    int failure = FM_DRV_OK;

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
    for (;;) {
        // A read that fails part way (a volume's I/O error) is no end of the folder.
        errno = 0;
        const dirent *item = readdir(dir);
        if (!item) {
            if (errno != 0)
                order.failure = FM_DRV_READ_FAILED;
            break;
        }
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

// Takes the next name of the search. Unless the search reads names only, path, when given, gets the
// system's spelling of the name with the folder, and else leaf the spelling of a name that is not
// plain ASCII (plain ASCII is its own). False when the search is unknown or exhausted; *failure
// then gets the drive error of a folder that could not be read to its end, else 0.
bool takeName(quint64 token, bool *known, bool *namesOnly, tTakenName *taken, QByteArray *leaf,
              QByteArray *path, int *failure)
{
    QMutexLocker locker(&g_searchMutex);
    *known = false;
    *failure = FM_DRV_OK;
    for (tSearch &search : g_searches) {
        if (search.token != token)
            continue;
        *known = true;
        *namesOnly = search.namesOnly;
        if (!search.names.next(taken)) {
            *failure = search.names.failure;
            return false;
        }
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

// Copies at most size bytes of text into a fixed field, zero-padded, not terminated when full.
void copyField(char *field, size_t size, const char *text, size_t length)
{
    std::memset(field, 0, size);
    std::memcpy(field, text, std::min(size, length));
}

// Fills the entry from the search's next file that still exists; 5 when there is none, or the
// error of a folder that could not be read to its end.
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
    int failure = FM_DRV_OK;
    while (takeName(token, &known, &namesOnly, &taken, &leaf, folder >= 0 ? nullptr : &path, &failure)) {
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
    return setError(drive, failure != FM_DRV_OK ? failure : FM_DRV_NOT_FOUND);
}

QString filterOf(const QString &base, const QString &suffix, bool hasDot)
{
    return hasDot ? base + QLatin1Char('.') + suffix : base;
}

constexpr size_t kMaxSearchFolders = 8;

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

namespace LocalDriveInternal {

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

} // namespace LocalDriveInternal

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
        return setError(drive, names.failure != FM_DRV_OK ? names.failure : FM_DRV_NOT_FOUND);
    // Goes on as a full search: its entries then tell more than a search of names needs.
    const quint64 fresh = addSearch(resolved.path, std::move(names), false);
    storeToken(entry, fresh);
    return fillNext(drive, entry, fresh);
}
