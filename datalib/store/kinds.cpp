#include "store/kinds.h"

#include "base/crc32.h"
#include "store/fmpath.h"

#include <algorithm>
#include <unordered_map>
#include <vector>
#include <string>
#include <new>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char FM_STORE_FOLDER[] = "./QX410MEM";

const tFmKind FmKindTable[FM_KIND_COUNT] = {
    {"TVPLAN", "INI", "TVPLAN%02d", 99}, {"SATLNB", "INI", "SATLNB%02d", 50},
    {"SAT", "INI", "SAT%03d", 250},      {"CALIBR", "CSV", "CALIBR%02d", 99},
    {"TVLIM", "INI", "TVLIM%02d", 99},   {"TS", "TS", "TS%02d", 99},
    {"TVLOG", "CSV", "TVLOG%03d", 999},  {"SNAPSHOT", "PNG", "SNAP%04d", 1000},
    {"RFSTAT", "CSV", "RFSTAT%02d", 99}, {"IPSTAT", "CSV", "IPSTAT%02d", 99},
    {"MPEGAN", "BIN", "MPEGAN%02d", 99},
};

namespace {

constexpr uint32_t kIdSeed = 0x76543200u;

// ASCII-only upper-casing, the C locale's toupper whatever locale the program runs in.
inline unsigned char upperAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

bool isFolderEntry(const tFmDirEntry *entry)
{
    return (entry->attr & FM_ATTR_FOLDER) != 0;
}

bool isSafeName(const char *name)
{
    return *name && !std::strchr(name, '/') && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// Below, with the id lookup cache whose walk it shares.
int countKind(tFmDrive *drive, uint32_t kind, uint32_t *list, int capacity);

} // namespace

uint32_t FmMakeFileId(uint32_t kind, const char *path)
{
    unsigned char upper[FM_PATH_MAX];
    const size_t length = path ? strnlen(path, FM_PATH_MAX) : 0;
    for (size_t i = 0; i < length; ++i)
        upper[i] = upperAscii(static_cast<unsigned char>(path[i]));
    const uint32_t crc = Crc32Mpeg(kIdSeed + uint32_t(length), upper, length);
    return (kind % 32u) << 27 | crc >> 5;
}

int FmIsValidId(uint32_t id)
{
    return id != 0 && id != 0xFFFFFFFFu && id <= 0x57FFFFFFu;
}

int FmKindFolder(uint32_t kind, char *buffer)
{
    if (!buffer)
        return FM_ERR_ARGUMENT;
    buffer[0] = '\0';
    if (kind >= FM_KIND_COUNT)
        return FM_ERR_ARGUMENT;
    FmPathJoin(buffer, FM_STORE_FOLDER);
    FmPathJoin(buffer, FmKindTable[kind].folder);
    return FM_OK;
}

int FmKindExtMatches(uint32_t kind, const char *path)
{
    if (kind >= FM_KIND_COUNT || !path)
        return 0;
    const char *name = FmPathBaseName(path);
    if (!name)
        return 0;
    return FmPathTextEqual(FmPathExtension(name), FmKindTable[kind].extension) ? 1 : 0;
}

int FmMakePath(tFmDrive *drive, const char *path)
{
    if (!drive || !drive->mkDir || !path)
        return FM_DRV_BAD_PATH;
    const int count = FmPathCount(path);
    int first = 0;
    if (count > 0) {
        const int start = FmPathCompPos(path, 0, 0);
        const int end = FmPathCompPos(path, 0, 1);
        if (std::memchr(path + start, ':', size_t(end - start + 1)))
            first = 1; // a volume prefix is not created
    }
    if (count < first + 1)
        return FM_DRV_BAD_PATH;
    char slice[FM_PATH_SIZE];
    int rc = FM_DRV_BAD_PATH;
    for (int k = first; k < count; ++k) {
        if (!FmPathSlice(path, 0, k, slice))
            return FM_DRV_BAD_PATH;
        rc = drive->mkDir(drive, slice);
        if (rc != FM_DRV_OK && rc != FM_DRV_EXISTS)
            return rc;
    }
    return rc;
}

int FmMakeFolders(tFmDrive *drive)
{
    // One operation: the drive may keep what it found of the folders above from one to the next.
    tFmOperation operation(drive);
    int rc = FM_DRV_BAD_PATH;
    char folder[FM_PATH_SIZE];
    for (uint32_t kind = 0; kind < FM_KIND_COUNT; ++kind) {
        FmKindFolder(kind, folder);
        rc = FmMakePath(drive, folder);
    }
    return rc;
}

void *FmOpenPath(tFmDrive *drive, const char *path, const char *mode)
{
    if (!drive || !drive->open || !path || !mode)
        return nullptr;
    void *handle = drive->open(drive, path, mode);
    if (handle || std::strcmp(mode, "r") == 0 || std::strcmp(mode, "r+") == 0 ||
        FmDriveFailure(drive, FM_DRV_OPEN_FAILED) == FM_DRV_EXISTS)
        return handle;
    // A file opened for writing in a folder that is not there yet: the folder is made and the
    // open made again.
    char parent[FM_PATH_SIZE];
    if (!FmPathSlice(path, 0, -2, parent))
        return nullptr;
    FmMakePath(drive, parent);
    return drive->open(drive, path, mode);
}

namespace {

// The walk of FmWalkFolder; namesOnly for callbacks that read the entries' names and attributes only.
int walkFolder(tFmDrive *drive, const char *folder, int noDescent, tFmWalkCallback callback, void *context,
               bool namesOnly)
{
    if (!drive || !callback || !drive->findFirst || !drive->findNext)
        return FM_DRV_NO_MEMORY;
    char *path = static_cast<char *>(std::calloc(FM_PATH_SIZE, 1));
    auto *entry = static_cast<tFmDirEntry *>(std::calloc(1, sizeof(tFmDirEntry)));
    tFmDirEntry *parentEntry = nullptr;
    char self[FM_PATH_SIZE] = {};
    size_t selfLength = 0;
    int result = FM_DRV_OK;
    bool dotSeen = false;
    if (!path || !entry) {
        result = FM_DRV_NO_MEMORY;
        goto done;
    }
    if (folder)
        std::snprintf(self, sizeof self, "%s", folder);
    std::snprintf(path, FM_PATH_SIZE, "%s", self);
    if (*path)
        FmPathAppend(path, "*.*");
    else
        std::snprintf(path, FM_PATH_SIZE, "*.*");

    result = namesOnly && drive->findFirstNames ? drive->findFirstNames(drive, path, entry)
                                                : drive->findFirst(drive, path, entry);
    if (result != FM_DRV_OK)
        goto done;
    selfLength = strlen(self);
    for (;;) {
        std::memcpy(path, self, selfLength + 1);
        const size_t nameLength = strnlen(entry->name, sizeof entry->name);
        const bool fits =
            nameLength < sizeof entry->name && selfLength + 1 + nameLength <= size_t(FM_PATH_MAX);
        if (!isFolderEntry(entry)) {
            if (!(entry->attr & FM_ATTR_VOLUME) && fits && nameLength > 0) {
                FmPathAppend(path, entry->name);
                if (!callback(drive, path, entry, context)) {
                    result = FM_WALK_STOPPED;
                    goto done;
                }
            }
        } else if (std::strcmp(entry->name, ".") == 0) {
            dotSeen = true;
            if (!callback(drive, path, entry, context)) {
                result = FM_WALK_STOPPED;
                goto done;
            }
        } else if (std::strcmp(entry->name, "..") == 0) {
            if (!parentEntry) {
                parentEntry = static_cast<tFmDirEntry *>(std::malloc(sizeof(tFmDirEntry)));
                if (!parentEntry) {
                    result = FM_DRV_NO_MEMORY;
                    goto done;
                }
                std::memcpy(parentEntry, entry, sizeof *entry);
            }
        } else if (fits && nameLength > 0) {
            FmPathAppend(path, entry->name);
            if (!callback(drive, path, entry, context)) {
                result = FM_WALK_STOPPED;
                goto done;
            }
            if (!noDescent) {
                const int sub = walkFolder(drive, path, noDescent, callback, context, namesOnly);
                // An empty sub-folder (nothing matched) does not end the walk of its parent.
                if (sub != FM_DRV_OK && sub != FM_DRV_NOT_FOUND) {
                    result = sub;
                    goto done;
                }
            }
        }
        const int next = drive->findNext(drive, entry);
        if (next == FM_DRV_OK)
            continue;
        if (next == FM_DRV_NOT_FOUND) {
            result = FM_DRV_OK;
            if (dotSeen && parentEntry && !callback(drive, self, parentEntry, context))
                result = FM_WALK_STOPPED;
        } else {
            result = next;
        }
        break;
    }
done:
    std::free(parentEntry);
    std::free(entry);
    std::free(path);
    return result;
}

} // namespace

int FmWalkFolder(tFmDrive *drive, const char *folder, int noDescent, tFmWalkCallback callback, void *context)
{
    return walkFolder(drive, folder, noDescent, callback, context, false);
}

int FmCountKind(tFmDrive *drive, uint32_t kind, uint32_t *list)
{
    if (!drive || kind >= FM_KIND_COUNT)
        return 0;
    return countKind(drive, kind, list, list ? FmKindTable[kind].maximum : 0);
}

int FmListKind(tFmDrive *drive, uint32_t kind, uint32_t *list)
{
    if (!drive || kind >= FM_KIND_COUNT)
        return 0;
    FmLockDrive(drive);
    const int count = FmCountKind(drive, kind, list);
    FmUnlockDrive(drive);
    return count;
}

uint32_t *FmListKindAlloc(tFmDrive *drive, uint32_t kind, uint32_t *buffer, int *count)
{
    if (!count)
        return nullptr;
    int wanted = *count;
    *count = 0;
    if (!drive || kind >= FM_KIND_COUNT)
        return nullptr;
    // One walk into room for the kind's maximum, then an array of the size found.
    std::vector<uint32_t> walked(size_t(FmKindTable[kind].maximum));
    FmLockDrive(drive);
    const int found = countKind(drive, kind, walked.data(), int(walked.size()));
    FmUnlockDrive(drive);
    uint32_t *ids =
        found > 0 ? static_cast<uint32_t *>(std::calloc(size_t(found), sizeof(uint32_t))) : nullptr;
    if (!ids)
        return nullptr;
    std::memcpy(ids, walked.data(), size_t(found) * sizeof(uint32_t));
    if (wanted <= 0 || wanted > found)
        wanted = found;
    *count = wanted;
    if (!buffer)
        return ids;
    std::memcpy(buffer, ids, size_t(wanted) * sizeof(uint32_t));
    std::free(ids);
    return buffer;
}

void FmFreeList(uint32_t *list)
{
    std::free(list);
}

namespace {

// What one walk of a kind folder found: the path of each id (the first file of an id in walk order)
// and how many files of the kind there were, up to the kind's maximum. When the drive gives folder
// stamps, the record holds for as long as the folder's stamp stays what it was around the walk:
// hits and misses are then answered without the drive, and the store's own creates and removals
// keep it current. Without a stamp a hit is checked against the drive and a miss walks again. So a
// section of n files names its n files with one walk instead of n.
struct tKindNames
{
    bool valid = false;
    bool stamped = false; // stamp was the same before and after the walk
    bool fresh = false;   // the stamp still matched when last looked at
    uint64_t stamp = 0;
    int candidates = 0;
    std::unordered_map<uint32_t, std::string> paths;
};

struct tLookupCache
{
    std::mutex mutex;
    tKindNames kinds[FM_KIND_COUNT];
};

struct tWalkState
{
    uint32_t kind;
    int maximum;
    int candidates;
    std::unordered_map<uint32_t, std::string> *paths;
    uint32_t *list;
    int capacity;
    const char **named = nullptr; // with list: the last component of the path each listed id names
};

int walkCallback(tFmDrive *, const char *path, tFmDirEntry *entry, void *context)
{
    auto *state = static_cast<tWalkState *>(context);
    if (isFolderEntry(entry) || !FmKindExtMatches(state->kind, path))
        return 1;
    const uint32_t id = FmMakeFileId(state->kind, path);
    // The first file of an id in walk order is the one the id names; a later name of the same id
    // is no file of the kind, so that nothing reaches it by the other's id.
    const auto placed = state->paths->emplace(id, path);
    if (!placed.second)
        return 1;
    if (state->list && state->candidates < state->capacity) {
        state->list[state->candidates] = id;
        if (state->named)
            state->named[state->candidates] = FmPathBaseName(placed.first->second.c_str());
    }
    ++state->candidates;
    return state->candidates < state->maximum;
}

tLookupCache *lookupCacheOf(tFmDrive *drive)
{
    // Made by the first lookup; freed by FmDetachDrive.
    static std::mutex creation;
    std::lock_guard<std::mutex> guard(creation);
    if (!drive->lookupCache)
        drive->lookupCache = new (std::nothrow) tLookupCache();
    return static_cast<tLookupCache *>(drive->lookupCache);
}

bool folderStamp(tFmDrive *drive, uint32_t kind, uint64_t *stamp)
{
    if (!drive->folderStamp)
        return false;
    char folder[FM_PATH_SIZE];
    FmKindFolder(kind, folder);
    return drive->folderStamp(drive, folder, stamp) == FM_DRV_OK;
}

// The record still holds: it was stamped and the folder's stamp has not moved since.
bool isFresh(tFmDrive *drive, uint32_t kind, tKindNames &names)
{
    uint64_t now = 0;
    names.fresh = names.valid && names.stamped && folderStamp(drive, kind, &now) && now == names.stamp;
    return names.fresh;
}

// Walks the kind folder into the record, writing the ids in walk order into list (capacity ids)
// when given. The walk's drive error: 0, or FM_WALK_STOPPED / FM_DRV_NOT_FOUND, which count as
// complete, else the record is left invalid (with named, holding the paths found before the
// failure, which the names point into, and their count).
bool walkedWhole(int rc)
{
    return rc == FM_DRV_OK || rc == FM_WALK_STOPPED || rc == FM_DRV_NOT_FOUND;
}

int walkKind(tFmDrive *drive, uint32_t kind, tKindNames &names, uint32_t *list, int capacity,
             const char **named = nullptr)
{
    char folder[FM_PATH_SIZE];
    FmKindFolder(kind, folder);
    names.paths.clear();
    names.valid = false;
    names.fresh = false;
    uint64_t before = 0, after = 0;
    const bool stampedBefore = folderStamp(drive, kind, &before);
    tWalkState state{kind, FmKindTable[kind].maximum, 0, &names.paths, list, capacity, named};
    // The walk reads names only, in an operation of its own: a walk stops at the kind's maximum,
    // and the back-end lets go of what it read at the operation's end.
    int rc = FM_DRV_OK;
    {
        tFmOperation operation(drive);
        rc = walkFolder(drive, folder, 0, walkCallback, &state, true);
    }
    if (!walkedWhole(rc)) {
        names.candidates = state.candidates;
        if (!named)
            names.paths.clear();
        return rc;
    }
    names.valid = true;
    names.candidates = state.candidates;
    names.stamped = stampedBefore && folderStamp(drive, kind, &after) && before == after;
    names.stamp = before;
    names.fresh = names.stamped;
    return rc;
}

// An answer from the record leaves the drive's error word as the drive calls it stands for would
// have: callers read the word after a short read that set none.
void leaveErrorAs(tFmDrive *drive, int error)
{
    drive->error = error;
}

bool stillThere(tFmDrive *drive, const std::string &path)
{
    uint8_t attr = 0;
    return drive->getAttr && drive->getAttr(drive, path.c_str(), &attr) == FM_DRV_OK &&
           !(attr & FM_ATTR_FOLDER);
}

// Counts the kind (the walk, or the record while it holds), writing the ids into list when given.
int countKind(tFmDrive *drive, uint32_t kind, uint32_t *list, int capacity)
{
    if (!drive || kind >= FM_KIND_COUNT)
        return 0;
    tLookupCache *cache = lookupCacheOf(drive);
    if (!cache)
        return 0;
    std::lock_guard<std::mutex> guard(cache->mutex);
    tKindNames &names = cache->kinds[kind];
    if (!list && isFresh(drive, kind, names)) {
        // The walk stops on the entry that reaches the maximum, or runs out of entries.
        leaveErrorAs(drive, names.candidates >= FmKindTable[kind].maximum ? FM_DRV_OK : FM_DRV_NOT_FOUND);
        return names.candidates;
    }
    if (!walkedWhole(walkKind(drive, kind, names, list, capacity)))
        return 0;
    return names.candidates;
}

// Brings the record in line with a file that the store itself just made or removed at path. The
// record is kept only when it held before and the change is the one the drive shows; otherwise the
// next use walks again.
void noteChange(tFmDrive *drive, uint32_t kind, const char *path, bool created)
{
    if (!drive || !path || kind >= FM_KIND_COUNT || !drive->lookupCache)
        return;
    auto *cache = static_cast<tLookupCache *>(drive->lookupCache);
    std::lock_guard<std::mutex> guard(cache->mutex);
    tKindNames &names = cache->kinds[kind];
    if (!names.valid || !names.stamped || !names.fresh)
        return;
    names.valid = false;
    char folder[FM_PATH_SIZE];
    char parent[FM_PATH_SIZE];
    FmKindFolder(kind, folder);
    // Only a file directly in the kind folder, of the kind, while every file of the kind is held.
    if (!FmKindExtMatches(kind, path) || !FmPathSlice(path, 0, -2, parent) ||
        std::strcmp(parent, folder) != 0 || names.candidates >= FmKindTable[kind].maximum ||
        stillThere(drive, path) != created)
        return;
    const uint32_t id = FmMakeFileId(kind, path);
    const auto held = names.paths.find(id);
    if (created) {
        if (held != names.paths.end())
            return; // two names of one id: which comes first is the walk's to say
        names.paths.emplace(id, path);
        ++names.candidates;
    } else {
        if (held == names.paths.end() || held->second != path)
            return;
        names.paths.erase(held);
        --names.candidates;
    }
    names.valid = folderStamp(drive, kind, &names.stamp);
    names.fresh = names.valid;
}

} // namespace

tFmListedFile *FmListKindNamesAlloc(tFmDrive *drive, uint32_t kind, int *count, int *walkError)
{
    if (!count)
        return nullptr;
    *count = 0;
    if (walkError)
        *walkError = FM_DRV_OK;
    if (!drive || kind >= FM_KIND_COUNT)
        return nullptr;
    tLookupCache *cache = lookupCacheOf(drive);
    if (!cache)
        return nullptr;
    const size_t maximum = size_t(FmKindTable[kind].maximum);
    std::vector<uint32_t> ids(maximum);
    std::vector<const char *> baseNames(maximum); // in the record's paths, which the lock keeps
    tFmListedFile *files = nullptr;
    int found = 0;
    // One operation: the back-end may keep what it found of the folder for the whole walk.
    tFmOperation operation(drive);
    FmLockDrive(drive);
    {
        std::lock_guard<std::mutex> guard(cache->mutex);
        tKindNames &names = cache->kinds[kind];
        const int rc = walkKind(drive, kind, names, ids.data(), int(maximum), baseNames.data());
        // A walk cut short answers what it found only to a caller that hears of the failure.
        if (walkedWhole(rc) || walkError)
            found = std::min(names.candidates, int(maximum));
        if (!walkedWhole(rc) && walkError)
            *walkError = rc;
        // One block: the records, then their names, small enough to stay off a mapping of its own.
        size_t namesSize = 0;
        for (int i = 0; i < found; ++i) {
            const char *name = baseNames[size_t(i)];
            namesSize += (name ? strnlen(name, FM_PATH_SIZE - 1) : 0) + 1;
        }
        if (found > 0)
            files = static_cast<tFmListedFile *>(std::malloc(size_t(found) * sizeof(tFmListedFile) + namesSize));
        char *text = files ? reinterpret_cast<char *>(files + found) : nullptr;
        for (int i = 0; files && i < found; ++i) {
            files[i].id = ids[size_t(i)];
            const char *name = baseNames[size_t(i)];
            const size_t length = name ? strnlen(name, FM_PATH_SIZE - 1) : 0;
            if (length > 0)
                std::memcpy(text, name, length);
            text[length] = '\0';
            files[i].name = text;
            text += length + 1;
        }
        // Each name as a lookup in the fresh record would have left the word.
        if (files && walkedWhole(rc))
            leaveErrorAs(drive, FM_DRV_OK);
        if (!walkedWhole(rc))
            names.paths.clear();
    }
    FmUnlockDrive(drive);
    if (files)
        *count = found;
    return files;
}

void FmFreeListedFiles(tFmListedFile *files)
{
    std::free(files);
}

int FmFindNameById(tFmDrive *drive, uint32_t id, char *buffer)
{
    if (buffer)
        buffer[0] = '\0';
    if (!drive)
        return FM_ERR_ARGUMENT;
    if (!FmIsValidId(id))
        return FM_ERR_BAD_ID;
    const uint32_t kind = FmIdKind(id);
    tLookupCache *cache = lookupCacheOf(drive);
    if (!cache)
        return FmMapError(FM_DRV_NO_MEMORY);
    std::lock_guard<std::mutex> guard(cache->mutex);
    tKindNames &names = cache->kinds[kind];
    for (int pass = 0; pass < 2; ++pass) {
        if (names.valid) {
            const bool fresh = isFresh(drive, kind, names);
            const auto hit = names.paths.find(id);
            if (hit != names.paths.end() && (fresh || stillThere(drive, hit->second))) {
                if (fresh)
                    leaveErrorAs(drive, FM_DRV_OK); // the check of the file on the drive
                if (buffer)
                    std::snprintf(buffer, FM_PATH_SIZE, "%s", hit->second.c_str());
                return FM_OK;
            }
            if (fresh && pass == 0)
                leaveErrorAs(drive, FM_DRV_NOT_FOUND); // the walk again, to its end
            if (fresh || pass == 1)
                return FM_ERR_NOT_FOUND;
        }
        const int rc = walkKind(drive, kind, names, nullptr, 0);
        if (rc != FM_DRV_OK && rc != FM_DRV_NOT_FOUND && rc != FM_WALK_STOPPED)
            return FmMapError(rc);
    }
    return FM_ERR_NOT_FOUND;
}

void FmLookupNoteCreated(tFmDrive *drive, uint32_t kind, const char *path)
{
    noteChange(drive, kind, path, true);
}

void FmLookupNoteRemoved(tFmDrive *drive, uint32_t kind, const char *path)
{
    noteChange(drive, kind, path, false);
}

char *FmPathById(tFmDrive *drive, uint32_t id, int *result)
{
    int local = 0;
    if (!result)
        result = &local;
    if (!drive) {
        *result = FM_ERR_ARGUMENT;
        return nullptr;
    }
    if (!FmIsValidId(id)) {
        *result = FM_ERR_BAD_ID;
        return nullptr;
    }
    char *path = static_cast<char *>(std::calloc(FM_PATH_SIZE, 1));
    if (!path) {
        *result = FM_ERR_ARGUMENT;
        return nullptr;
    }
    *result = FmFindNameById(drive, id, path);
    if (*result != FM_OK) {
        std::free(path);
        return nullptr;
    }
    return path;
}

int FmLookupPath(tFmDrive *drive, uint32_t id, char *buffer)
{
    if (id == 0)
        return FM_ERR_BAD_ID;
    return FmFindNameById(drive, id, buffer);
}

int FmFileExists(tFmDrive *drive, uint32_t id)
{
    if (!drive)
        return FM_ERR_ARGUMENT;
    if (!FmIsValidId(id))
        return FM_ERR_BAD_ID;
    FmLockDrive(drive);
    const int rc = FmFindNameById(drive, id, nullptr);
    FmUnlockDrive(drive);
    return rc;
}

namespace {

// A free name whose id already leads to another file of the kind would not name its new file.
bool idTaken(tFmDrive *drive, uint32_t kind, const char *path)
{
    const int error = drive->error;
    const bool taken = FmFindNameById(drive, FmMakeFileId(kind, path), nullptr) == FM_OK;
    drive->error = error;
    return taken;
}

} // namespace

char *FmNewFileName(tFmDrive *drive, uint32_t kind, const char *wanted, int *result)
{
    int local = 0;
    if (!result)
        result = &local;
    if (!drive || !drive->getAttr || kind >= FM_KIND_COUNT) {
        *result = FM_ERR_ARGUMENT;
        return nullptr;
    }
    char *path = static_cast<char *>(std::calloc(FM_PATH_SIZE, 1));
    if (!path) {
        *result = FM_ERR_ARGUMENT;
        return nullptr;
    }
    char folder[FM_PATH_SIZE];
    FmKindFolder(kind, folder);
    uint8_t attr = 0;
    if (wanted && isSafeName(wanted)) {
        const int n = std::snprintf(path, FM_PATH_SIZE, "%s/%s", folder, wanted);
        if (n > 0 && n < FM_PATH_SIZE) {
            const int rc = drive->getAttr(drive, path, &attr);
            if ((rc == FM_DRV_BAD_PATH || rc == FM_DRV_NOT_FOUND) && !idTaken(drive, kind, path)) {
                *result = FM_OK;
                return path;
            }
        }
    }
    const tFmKind &info = FmKindTable[kind];
    char format[2 * FM_PATH_SIZE];
    std::snprintf(format, sizeof format, "%s/%s.%s", folder, info.pattern, info.extension);
    for (int number = 1; number <= info.maximum; ++number) {
        // The format comes from the constant kind table.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(path, FM_PATH_SIZE, format, number);
#pragma GCC diagnostic pop
        const int rc = drive->getAttr(drive, path, &attr);
        if (rc == FM_DRV_OK)
            continue;
        if ((rc == FM_DRV_BAD_PATH || rc == FM_DRV_NOT_FOUND) && idTaken(drive, kind, path))
            continue;
        if (rc == FM_DRV_BAD_PATH || rc == FM_DRV_NOT_FOUND) {
            *result = FM_OK;
            return path;
        }
        *result = FmMapError(rc);
        std::free(path);
        return nullptr;
    }
    *result = FM_ERR_NOT_FOUND;
    std::free(path);
    return nullptr;
}

void FmFreeLookupCache(tFmDrive *drive)
{
    delete static_cast<tLookupCache *>(drive->lookupCache);
    drive->lookupCache = nullptr;
}
