#include "store/localdrive.h"

#include "store/folder_watch.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStorageInfo>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

namespace {

struct tLocalHandle
{
    QFile *file;
};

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
    const QByteArray name = QFile::encodeName(folderText(path));
    const int rc = followLink ? ::stat(name.constData(), info) : ::lstat(name.constData(), info);
    if (rc != 0)
        std::memset(info, 0, sizeof *info);
    return rc == 0;
}

// The entry of folder that equals name in any letter case, first by name order; empty when none.
QString matchAnyCase(const QString &folder, const QString &name)
{
    QString match;
    if (FolderWatchMatch(folderText(folder), name, &match))
        return match;
    QDir dir(folderText(folder));
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

// One component: the exact name, else the entry of any letter case. Appends it to *current (spelled
// as found, or as asked when missing); a link is refused.
tResolveState step(QString *current, const QString &part, struct stat *info)
{
    QString candidate = *current + QLatin1Char('/') + part;
    if (!statPath(candidate, info, false)) {
        const QString match = matchAnyCase(*current, part);
        if (match.isEmpty()) {
            *current = candidate;
            return kMissing;
        }
        candidate = *current + QLatin1Char('/') + match;
        statPath(candidate, info, false);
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
};

constexpr int kMaxChains = 64;

QMutex g_chainMutex;
QHash<QString, tChain> g_chains;

bool sameRoot(const tChain &chain, const QString &root)
{
    struct stat info;
    return statPath(root, &info, true) && info.st_dev == chain.device && info.st_ino == chain.node;
}

bool cachedChain(const QString &key, const QString &root, QString *resolved)
{
    tChain chain;
    {
        QMutexLocker locker(&g_chainMutex);
        const auto it = g_chains.constFind(key);
        if (it == g_chains.constEnd())
            return false;
        chain = it.value();
    }
    if (!sameRoot(chain, root) || !FolderWatchStampsHold(chain.folders, chain.stamps))
        return false;
    *resolved = chain.resolved;
    return true;
}

void keepChain(const QString &key, const tChain &chain)
{
    QMutexLocker locker(&g_chainMutex);
    if (g_chains.size() >= kMaxChains)
        g_chains.clear();
    g_chains.insert(key, chain);
}

// asFolder: every component is a folder of the chain, the last one too.
tResolved resolve(const tFmDrive *drive, const char *relative, bool asFolder = false)
{
    tResolved result{kRefused, QString(), false, {}, false};
    QString root;
    if (!relative || !rootOf(drive, &root))
        return result;
    QStringList parts = QString::fromUtf8(relative).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    if (parts.contains(QStringLiteral("..")))
        return result;
    if (parts.isEmpty()) {
        result.state = kFound;
        result.path = folderText(root);
        result.isRoot = true;
        statPath(root, &result.info, true);
        return result;
    }

    // The folders above the last component: from the chain cache, or walked.
    const int folders = asFolder ? parts.size() : parts.size() - 1;
    QString current = root;
    bool missing = false;
    const QString key = root + QLatin1Char('\n') + QStringList(parts.mid(0, folders)).join(QLatin1Char('/'));
    result.cached = folders > 0 && cachedChain(key, root, &current);
    if (!result.cached) {
        current = root;
        tChain chain;
        bool keep = folders > 0 && statPath(root, &result.info, true);
        chain.device = result.info.st_dev;
        chain.node = result.info.st_ino;
        for (int i = 0; i < folders; ++i) {
            if (missing) {
                current += QLatin1Char('/') + parts.at(i);
                continue;
            }
            uint64_t stamp = 0;
            if (keep && FolderWatchStamp(folderText(current), &stamp)) {
                chain.folders.append(folderText(current));
                chain.stamps.append(stamp);
            } else {
                keep = false;
            }
            const tResolveState state = step(&current, parts.at(i), &result.info);
            if (state == kRefused)
                return result;
            missing = state == kMissing;
            keep = keep && !missing && S_ISDIR(result.info.st_mode);
        }
        if (keep) {
            chain.resolved = current;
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
    if (missing) {
        current += QLatin1Char('/') + parts.last();
    } else {
        const tResolveState state = step(&current, parts.last(), &result.info);
        if (state == kRefused)
            return result;
        missing = state == kMissing;
    }
    result.state = missing ? kMissing : kFound;
    result.path = current;
    return result;
}

// An existing regular file (not a link) reached through the root.
bool resolveFile(const tFmDrive *drive, const char *relative, tResolved *resolved)
{
    *resolved = resolve(drive, relative);
    return isRegular(*resolved);
}

int setError(tFmDrive *drive, int error)
{
    if (drive)
        drive->error = error;
    return error;
}

QFile *fileOf(void *handle)
{
    return handle ? static_cast<tLocalHandle *>(handle)->file : nullptr;
}

// size x count bytes, held below the largest signed 64-bit count.
qint64 byteCount(uint32_t size, uint32_t count)
{
    const quint64 bytes = quint64(size) * count;
    return bytes > quint64(INT64_MAX) ? INT64_MAX : qint64(bytes);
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

// Copies at most size bytes of text into a fixed field, zero-padded, not terminated when full.
void copyField(char *field, size_t size, const QByteArray &text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.constData(), std::min(size, size_t(text.size())));
}

// --- Directory searches --------------------------------------------------------------------------
// A search lists its folder once and keeps the names, so going through a folder of n files costs n
// steps. The entry's two search words carry the search's token. Searches that a walk abandons are
// dropped once kMaxSearches newer ones exist; a findNext whose search was dropped lists the folder
// again and goes on behind the entry's name.

struct tSearch
{
    quint64 token;
    QString folder;
    QStringList names;
    int next;
};

constexpr size_t kMaxSearches = 32;

QMutex g_searchMutex;
std::deque<tSearch> g_searches;
quint64 g_nextToken = 1;

// ASCII upper case, the letter folding of file ids.
QByteArray idSpelling(const QByteArray &name)
{
    QByteArray upper = name;
    for (char &c : upper) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return upper;
}

// One pass over the folder: regular files only (no links), names matched case-insensitively like
// the FAT volumes, sorted by name.
QStringList listFolder(const QString &folder, const QString &filter)
{
    const QByteArray path = QFile::encodeName(folder.isEmpty() ? QStringLiteral("/") : folder);
    const QByteArray pattern = filter.toUtf8();
    DIR *dir = opendir(path.constData());
    if (!dir)
        return {};
    QStringList names;
    while (const dirent *item = readdir(dir)) {
        if (item->d_name[0] == '.')
            continue; // ".", ".." and hidden files
        bool regular = item->d_type == DT_REG;
        if (item->d_type == DT_UNKNOWN) {
            struct stat st;
            regular = fstatat(dirfd(dir), item->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
        }
        if (!regular || fnmatch(pattern.constData(), item->d_name, FNM_CASEFOLD) != 0)
            continue;
        names.append(QFile::decodeName(item->d_name));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    QStringList kept;
    QSet<QByteArray> seen;
    for (const QString &name : qAsConst(names)) {
        const QByteArray utf8 = name.toUtf8();
        if (utf8.size() > 255)
            continue;
        const QByteArray key = idSpelling(utf8);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(name);
    }
    return kept;
}

void storeToken(tFmDirEntry *entry, quint64 token)
{
    entry->search[0] = uint32_t(token);
    entry->search[1] = uint32_t(token >> 32);
}

quint64 tokenOf(const tFmDirEntry *entry)
{
    return quint64(entry->search[1]) << 32 | entry->search[0];
}

quint64 addSearch(const QString &folder, const QStringList &names, int next)
{
    QMutexLocker locker(&g_searchMutex);
    const quint64 token = g_nextToken++;
    g_searches.push_back(tSearch{token, folder, names, next});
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

// Takes the next name of the search; false when the search is unknown or exhausted.
bool takeName(quint64 token, bool *known, QString *folder, QString *name)
{
    QMutexLocker locker(&g_searchMutex);
    *known = false;
    for (tSearch &search : g_searches) {
        if (search.token != token)
            continue;
        *known = true;
        if (search.next >= search.names.size())
            return false;
        *folder = search.folder;
        *name = search.names.at(search.next++);
        return true;
    }
    return false;
}

// Fills the entry from the search's next file that still exists; 5 when there is none.
int fillNext(tFmDrive *drive, tFmDirEntry *entry, quint64 token)
{
    bool known = false;
    QString folder;
    QString name;
    while (takeName(token, &known, &folder, &name)) {
        // One status call per entry: the file must still be a regular file, not a link.
        struct statx st;
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        if (statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE | STATX_BTIME,
                  &st) != 0 ||
            !S_ISREG(st.stx_mode))
            continue; // gone, or replaced since the listing
        const QByteArray utf8 = name.toUtf8();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        CopyText(entry->name, sizeof entry->name, "%s", utf8.constData());
        copyField(entry->base, sizeof entry->base, (dot < 0 ? name : name.left(dot)).toUtf8());
        copyField(entry->ext, sizeof entry->ext, (dot < 0 ? QString() : name.mid(dot + 1)).toUtf8());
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
    const bool update = std::strchr(mode + 1, '+') != nullptr;
    QIODevice::OpenMode openMode;
    if (mode[0] == 'r')
        openMode = update ? QIODevice::ReadWrite : QIODevice::ReadOnly;
    else if (mode[0] == 'w')
        openMode = (update ? QIODevice::ReadWrite : QIODevice::WriteOnly) | QIODevice::Truncate;
    else
        openMode = (update ? QIODevice::ReadWrite : QIODevice::WriteOnly) | QIODevice::Append;

    const tResolved resolved = resolve(drive, path);
    // "r" and "r+" never create a file; nothing opens a folder or goes through a link.
    if (resolved.state == kRefused || (resolved.state == kMissing && mode[0] == 'r') ||
        (resolved.state == kFound && !isRegular(resolved))) {
        setError(drive, FM_DRV_OPEN_FAILED);
        return nullptr;
    }
    auto *file = new QFile(resolved.path);
    if (!file->open(openMode)) {
        delete file;
        setError(drive, FM_DRV_OPEN_FAILED);
        return nullptr;
    }
    return new tLocalHandle{file};
}

int LocalDriveClose(tFmDrive *drive, void *handle)
{
    bool flushed = true;
    if (handle) {
        auto *cell = static_cast<tLocalHandle *>(handle);
        // Bytes still buffered reach the disk here; a full or vanished volume shows up now.
        if (cell->file->isWritable())
            flushed = cell->file->flush();
        cell->file->close();
        delete cell->file;
        delete cell;
    }
    return setError(drive, flushed ? FM_DRV_OK : FM_DRV_WRITE_FAILED);
}

uint32_t LocalDriveRead(tFmDrive *drive, void *buffer, uint32_t size, uint32_t count, void *handle)
{
    QFile *file = fileOf(handle);
    if (!file || !buffer || size == 0) {
        setError(drive, FM_DRV_READ_FAILED);
        return 0;
    }
    const qint64 wanted = byteCount(size, count);
    const qint64 got = file->read(static_cast<char *>(buffer), wanted);
    if (got < 0) {
        setError(drive, FM_DRV_READ_FAILED);
        return 0;
    }
    return uint32_t(got / size);
}

uint32_t LocalDriveWrite(tFmDrive *drive, const void *buffer, uint32_t size, uint32_t count, void *handle)
{
    QFile *file = fileOf(handle);
    if (!file || !buffer || size == 0) {
        setError(drive, FM_DRV_WRITE_FAILED);
        return 0;
    }
    const qint64 wanted = byteCount(size, count);
    const qint64 put = file->write(static_cast<const char *>(buffer), wanted);
    if (put < 0) {
        setError(drive, FM_DRV_WRITE_FAILED);
        return 0;
    }
    return uint32_t(put / size);
}

int LocalDriveSeek(tFmDrive *drive, void *handle, int32_t offset, int origin)
{
    QFile *file = fileOf(handle);
    if (!file || origin < 0 || origin > 2)
        return setError(drive, FM_DRV_SEEK_FAILED);
    const qint64 base = origin == 0 ? 0 : origin == 1 ? file->pos() : file->size();
    const qint64 position = base + offset;
    if (position < 0 || !file->seek(position))
        return setError(drive, FM_DRV_SEEK_FAILED);
    return setError(drive, FM_DRV_OK);
}

int64_t LocalDriveTell(tFmDrive *, void *handle)
{
    QFile *file = fileOf(handle);
    return file ? file->pos() : -1;
}

int LocalDriveEof(tFmDrive *drive, void *handle)
{
    QFile *file = fileOf(handle);
    return setError(drive, !file || file->atEnd() ? FM_DRV_EOF : FM_DRV_OK);
}

int LocalDriveGetAttr(tFmDrive *drive, const char *path, uint8_t *attr)
{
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
    tFmStat stat;
    LocalDriveStat(drive, path, &stat);
    if (time)
        *time = stat.modTime;
    if (date)
        *date = stat.modDate;
    return drive ? drive->error : FM_DRV_NOT_FOUND;
}

int LocalDriveSetTime(tFmDrive *drive, const char *path, uint16_t time, uint16_t date)
{
    tResolved resolved;
    if (!resolveFile(drive, path, &resolved))
        return setError(drive, FM_DRV_WRITE_FAILED);
    const QDate day(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F);
    const QTime clock(time >> 11, (time >> 5) & 0x3F, 2 * (time & 0x1F));
    const QDateTime stamp(day, clock, Qt::LocalTime);
    if (!stamp.isValid())
        return setError(drive, FM_DRV_WRITE_FAILED);
    QFile file(resolved.path);
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(stamp, QFileDevice::FileModificationTime))
        return setError(drive, FM_DRV_WRITE_FAILED);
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
    tFmStat record;
    std::memset(&record, 0, sizeof record);
    tResolved resolved;
    const bool found = resolveFile(drive, path, &resolved);
    if (found) {
        const QFileInfo info(resolved.path);
        record.size = uint32_t(quint64(info.size()));
        const QDateTime born = info.birthTime();
        const QDateTime modified = info.lastModified();
        record.createDate = packDate(born.date());
        record.createTime = packTime(born.time());
        record.modDate = packDate(modified.date());
        record.modTime = packTime(modified.time());
        record.accessDate = packDate(info.lastRead().date());
    }
    if (stat)
        *stat = record;
    return setError(drive, found ? FM_DRV_OK : FM_DRV_NOT_FOUND);
}

int LocalDriveLastError(tFmDrive *drive)
{
    return drive ? drive->error : FM_DRV_NOT_FOUND;
}

int LocalDriveFindFirst(tFmDrive *drive, const char *pattern, tFmDirEntry *entry)
{
    if (!pattern || !entry)
        return setError(drive, FM_DRV_NOT_FOUND);
    const QString text = QString::fromUtf8(pattern);
    const int slash = text.lastIndexOf(QLatin1Char('/'));
    const QString folderPart = slash >= 0 ? text.left(slash) : QString();
    const QString namePart = text.mid(slash + 1);
    const int dot = namePart.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? namePart.left(dot) : namePart;
    const QString suffix = dot >= 0 ? namePart.mid(dot + 1) : QString();

    const QByteArray folderUtf8 = folderPart.toUtf8();
    const tResolved resolved = resolve(drive, folderUtf8.constData());
    if (!isFolder(resolved))
        return setError(drive, FM_DRV_NOT_FOUND);

    std::memset(entry, 0, sizeof *entry);
    CopyText(entry->folder, sizeof entry->folder, "%s", folderUtf8.constData());
    CopyText(entry->patternBase, sizeof entry->patternBase, "%s", base.toUtf8().constData());
    CopyText(entry->patternExt, sizeof entry->patternExt, "%s", suffix.toUtf8().constData());

    const quint64 token =
        addSearch(resolved.path, listFolder(resolved.path, filterOf(base, suffix, dot >= 0)), 0);
    storeToken(entry, token);
    return fillNext(drive, entry, token);
}

int LocalDriveFindNext(tFmDrive *drive, tFmDirEntry *entry)
{
    if (!entry)
        return setError(drive, FM_DRV_NOT_FOUND);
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
    const QStringList names = listFolder(
        resolved.path, filterOf(QString::fromUtf8(base), QString::fromUtf8(suffix), *suffix != '\0'));
    const QString last = QString::fromUtf8(entry->name, int(strnlen(entry->name, sizeof entry->name)));
    const int index = names.indexOf(last);
    if (index < 0)
        return setError(drive, FM_DRV_NOT_FOUND);
    const quint64 fresh = addSearch(resolved.path, names, index + 1);
    storeToken(entry, fresh);
    return fillNext(drive, entry, fresh);
}

int LocalDriveRemove(tFmDrive *drive, const char *path)
{
    const tResolved resolved = resolve(drive, path);
    if (resolved.state == kMissing)
        return setError(drive, FM_DRV_NOT_FOUND);
    if (!isRegular(resolved) || !QFile::remove(resolved.path))
        return setError(drive, FM_DRV_WRITE_FAILED);
    return setError(drive, FM_DRV_OK);
}

int64_t LocalDriveFileSize(tFmDrive *drive, const char *path)
{
    tResolved resolved;
    if (!resolveFile(drive, path, &resolved)) {
        setError(drive, FM_DRV_NOT_FOUND);
        return -1;
    }
    setError(drive, FM_DRV_OK);
    return int64_t(resolved.info.st_size);
}

int LocalDriveMkDir(tFmDrive *drive, const char *path)
{
    const tResolved resolved = resolve(drive, path);
    if (resolved.state == kRefused)
        return setError(drive, FM_DRV_WRITE_FAILED);
    if (resolved.state == kFound)
        return setError(drive, isFolder(resolved) ? FM_DRV_OK : FM_DRV_WRITE_FAILED);
    return setError(drive, QDir().mkpath(resolved.path) ? FM_DRV_OK : FM_DRV_WRITE_FAILED);
}

int LocalDriveRmDir(tFmDrive *drive, const char *path)
{
    QString root;
    const tResolved resolved = resolve(drive, path);
    if (resolved.state != kFound || resolved.isRoot || !rootOf(drive, &root) || !isFolder(resolved) ||
        !QDir().rmdir(resolved.path))
        return setError(drive, FM_DRV_WRITE_FAILED);
    // Parents that became empty go too, up to but never including the root.
    QString parent = resolved.path;
    for (;;) {
        const int slash = parent.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            break;
        parent.truncate(slash);
        if (parent.size() <= root.size() || !QDir().rmdir(parent))
            break;
    }
    return setError(drive, FM_DRV_OK);
}

int LocalDriveDateText(tFmDrive *drive, const char *path, char *text)
{
    if (!text)
        return setError(drive, FM_DRV_OK);
    tResolved resolved;
    QByteArray date;
    if (resolveFile(drive, path, &resolved))
        date = QFileInfo(resolved.path).lastModified().toString(QStringLiteral("dd.MM.yyyy")).toUtf8();
    std::strncpy(text, date.constData(), 20);
    return setError(drive, FM_DRV_OK);
}

int LocalDriveRename(tFmDrive *drive, const char *oldPath, const char *newPath)
{
    const tResolved from = resolve(drive, oldPath);
    if (from.state == kMissing)
        return setError(drive, FM_DRV_NOT_FOUND);
    const tResolved to = resolve(drive, newPath);
    if (!isRegular(from) || to.state == kRefused || (to.state == kFound && !isRegular(to)))
        return setError(drive, FM_DRV_WRITE_FAILED);
    // rename(2) replaces an existing target in one step.
    if (std::rename(QFile::encodeName(from.path).constData(), QFile::encodeName(to.path).constData()) != 0)
        return setError(drive, FM_DRV_WRITE_FAILED);
    return setError(drive, FM_DRV_OK);
}

int LocalDriveFileIdentity(tFmDrive *drive, const char *path, uint64_t *device, uint64_t *node)
{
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
    // Asked around every lookup by id: a chain that holds answers without a look at the disk.
    const tResolved resolved = resolve(drive, path, true);
    if (resolved.state != kFound || !stamp)
        return FM_DRV_NOT_FOUND;
    if (resolved.cached && FolderWatchStampSeen(resolved.path, stamp))
        return FM_DRV_OK;
    if (!FolderWatchStamp(resolved.path, stamp))
        return FM_DRV_NOT_FOUND;
    return FM_DRV_OK;
}
