/*
 * Creates temporary files beside a target, renames them to it once they are written, and clears up
 * what interrupted writes left. A writer opens a temporary with FmOpenTempFor, writes and closes
 * it, then publishes it over an old file or only under a free name. For a free name the drive's
 * renameNew is tried first; without it the name is either looked up just before a plain rename,
 * which relies on a held folder, or reserved by a small marked file that the rename replaces.
 * FmRemoveTempFiles knows leftovers by the same name pattern and mark, so makers and sweep must
 * change together.
 */
#include "store/publication.h"

#include "store/fmpath.h"
#include "store/kinds.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

// The text is exactly 32 characters, line end included, and the array has one more for the null.
// After a change of the text the sweep no longer knows reservations left with the old one.
const char FmReservationMark[FM_RESERVATION_MARK_SIZE + 1] = "~FM name held for a new file ~\r\n";

namespace {

constexpr int kTempTagLength = 5;
constexpr int kTempAttempts = 16;

// Five letters and digits that another program (or this one a moment ago) is unlikely to pick: a
// sequence from a seed of the system's randomness and the clock, mixed so that neighbours differ.
void temporaryTag(char *tag)
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Seeded once, at the first call; later calls, from whatever thread, only advance it.
    static std::atomic<uint64_t> sequence{[] {
        std::random_device device;
        const uint64_t clock = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        return (uint64_t(device()) << 32 ^ device()) ^ clock;
    }()};
    // The step is odd, so the counter goes through all 2^64 values before one comes back.
    uint64_t x = sequence.fetch_add(0x9E3779B97F4A7C15ull);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    // Five base 36 digits give 60,466,176 tags, so two different numbers can still end in the same
    // tag; the exclusive open in FmOpenTempFor settles that.
    for (int i = 0; i < kTempTagLength; ++i, x /= 36)
        tag[i] = digits[x % 36];
    tag[kTempTagLength] = '\0';
}

// Whether the entry is a reservation (FmReserveName), by its size and then its bytes.
bool isReservation(tFmDrive *drive, const char *path, const tFmDirEntry *entry)
{
    // The size from the listing is tested first, so that only files of exactly 32 bytes are
    // opened.
    if (entry->size != FM_RESERVATION_MARK_SIZE || !drive->read || !drive->close)
        return false;
    void *handle = drive->open(drive, path, "r");
    if (!handle)
        return false;
    // One byte more than the mark is asked for: a file that has grown since the listing reads as
    // 33 bytes and does not match.
    char bytes[FM_RESERVATION_MARK_SIZE + 1];
    const uint32_t got = drive->read(drive, bytes, 1, sizeof bytes, handle);
    drive->close(drive, handle);
    return got == FM_RESERVATION_MARK_SIZE && std::memcmp(bytes, FmReservationMark, got) == 0;
}

} // namespace

char *FmTempPathFor(const char *path)
{
    if (!path)
        return nullptr;
    char *temp = static_cast<char *>(std::calloc(FM_PATH_SIZE, 1));
    if (!temp)
        return nullptr;
    char parent[FM_PATH_SIZE] = {};
    char tag[kTempTagLength + 1] = {};
    temporaryTag(tag);
    int n = 0;
    // An 8.3 name that no kind lists, so a half-written file never shows up as a document.
    if (FmPathCount(path) > 1 && FmPathSlice(path, 0, -2, parent))
        n = std::snprintf(temp, FM_PATH_SIZE, "%s/~FM%s.TMP", parent, tag);
    else
        n = std::snprintf(temp, FM_PATH_SIZE, "~FM%s.TMP", tag);
    // snprintf answers the length the whole text needs, so FM_PATH_SIZE or more means a cut path,
    // which would name another file.
    if (n <= 0 || n >= FM_PATH_SIZE) {
        std::free(temp);
        return nullptr;
    }
    return temp;
}

// The length, 12 = 3 + 5 + 4, is tested before single characters are indexed: ~FM0K3ZQ.TMP passes,
// ~FM0K3Z.TMP does not.
bool FmIsTempName(const char *name)
{
    // "~FM", five letters or digits, ".TMP", as FmTempPathFor makes them.
    if (!name || std::strlen(name) != 12 || std::strncmp(name, "~FM", 3) != 0)
        return false;
    for (int i = 3; i < 3 + kTempTagLength; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return std::toupper(static_cast<unsigned char>(name[8])) == '.' &&
           std::toupper(static_cast<unsigned char>(name[9])) == 'T' &&
           std::toupper(static_cast<unsigned char>(name[10])) == 'M' &&
           std::toupper(static_cast<unsigned char>(name[11])) == 'P';
}

void *FmOpenTempFor(tFmDrive *drive, const char *path, const char *mode, char **tempPath)
{
    *tempPath = nullptr;
    // At most two characters, so that the mode, the added x and the null fit into four bytes: w+
    // becomes w+x.
    if (!drive || !path || !mode || std::strlen(mode) > 2)
        return nullptr;
    char exclusive[4] = {};
    std::snprintf(exclusive, sizeof exclusive, "%sx", mode);
    // Another writer may have taken a name a moment ago: the next one is tried.
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        char *temp = FmTempPathFor(path);
        if (!temp) {
            drive->error = FM_DRV_NO_MEMORY;
            return nullptr;
        }
        if (void *handle = FmOpenPath(drive, temp, exclusive)) {
            *tempPath = temp;
            return handle;
        }
        std::free(temp);
        // Only a taken name is worth another try. Without lastError the reason is unknown, so the
        // first failure ends the loop.
        if (!drive->lastError || drive->lastError(drive) != FM_DRV_EXISTS)
            return nullptr;
    }
    return nullptr;
}

int FmMayWrite(tFmDrive *drive, const char *path)
{
    // The mode r+ neither creates nor empties a file, so a missing file answers 0 and an existing
    // one keeps its bytes.
    void *probe = drive && drive->open && drive->close && path ? drive->open(drive, path, "r+") : nullptr;
    if (!probe)
        return 0;
    drive->close(drive, probe);
    return 1;
}

int FmRenameTemp(tFmDrive *drive, const char *tempPath, const char *path)
{
    return drive->rename ? drive->rename(drive, tempPath, path) : FM_DRV_WRITE_FAILED;
}

int FmPublishTemp(tFmDrive *drive, const char *tempPath, const char *path)
{
    int rc = FmRenameTemp(drive, tempPath, path);
    // The rename stands even when this flush fails: after such an error path already leads to the
    // new file.
    if (rc == FM_DRV_OK && drive->flushFolder)
        rc = drive->flushFolder(drive, path);
    return rc;
}

int FmReserveName(tFmDrive *drive, const char *path, uint64_t identity[2])
{
    identity[0] = identity[1] = 0;
    if (!drive || !path || !drive->open || !drive->close)
        return FM_DRV_WRITE_FAILED;
    char parent[FM_PATH_SIZE];
    // The result is not looked at: a folder that could not be made shows as a failure of the open
    // below.
    if (FmPathSlice(path, 0, -2, parent))
        FmMakePath(drive, parent);
    // The exclusive open tests and takes the name in one step. Its failure returns before the
    // removal below, so a file that already had the name is not removed.
    void *handle = drive->open(drive, path, "wx");
    if (!handle)
        return FmDriveFailure(drive, FM_DRV_OPEN_FAILED);
    const bool marked = drive->write && drive->write(drive, FmReservationMark, 1, FM_RESERVATION_MARK_SIZE,
                                                     handle) == FM_RESERVATION_MARK_SIZE;
    int rc = drive->close(drive, handle);
    // An error of the close goes before one of the write; either way the handle is closed by now.
    if (rc == FM_DRV_OK && !marked)
        rc = FmDriveFailure(drive, FM_DRV_WRITE_FAILED);
    if (rc == FM_DRV_OK && drive->fileIdentity)
        rc = drive->fileIdentity(drive, path, &identity[0], &identity[1]);
    // A reservation that is incomplete or has no identity would only block the name, so it goes at
    // once.
    if (rc != FM_DRV_OK && drive->remove)
        drive->remove(drive, path);
    return rc;
}

int FmStillReserved(tFmDrive *drive, const char *path, const uint64_t identity[2])
{
    if (!drive || !path)
        return 0;
    if (!drive->fileIdentity)
        return 1;
    uint64_t device = 0, node = 0;
    // A lookup that fails counts as a lost reservation, so the caller neither renames over the
    // name nor removes it.
    return drive->fileIdentity(drive, path, &device, &node) == FM_DRV_OK && device == identity[0] &&
           node == identity[1];
}

void FmGiveUpReservation(tFmDrive *drive, const char *path, const uint64_t identity[2])
{
    if (!drive || !path)
        return;
    if (drive->remove && FmStillReserved(drive, path, identity))
        drive->remove(drive, path);
    else if (drive->dropHold)
        drive->dropHold(drive, path);
}

namespace {

// renameNew unless the drive refused it before; FM_DRV_UNSUPPORTED where it cannot.
int renameNewOnce(tFmDrive *drive, const char *tempPath, const char *path)
{
    if (!drive->renameNew || FmDriveRefuses(drive, FM_REFUSED_RENAME_NEW))
        return FM_DRV_UNSUPPORTED;
    const int rc = drive->renameNew(drive, tempPath, path);
    // The refusal is noted so that later calls go straight to the fallback. FM_DRV_EXISTS counts
    // as done: the drive did understand the request.
    if (rc == FM_DRV_UNSUPPORTED)
        FmNoteRefused(drive, FM_REFUSED_RENAME_NEW);
    else if (rc == FM_DRV_OK || rc == FM_DRV_EXISTS)
        FmNoteRefused(drive, FM_DONE_RENAME_NEW);
    return rc;
}

} // namespace

int FmRenameNewTempHeld(tFmDrive *drive, const char *tempPath, const char *path)
{
    const int rc = renameNewOnce(drive, tempPath, path);
    if (rc != FM_DRV_UNSUPPORTED)
        return rc;
    if (!drive->rename || !drive->getAttr)
        return FM_DRV_WRITE_FAILED;
    uint8_t attr = 0;
    const int looked = drive->getAttr(drive, path, &attr);
    if (looked == FM_DRV_OK)
        return FM_DRV_EXISTS;
    // Only a missing file or folder means a free name. After another error the name may be taken,
    // and the rename below would replace its file.
    if (looked != FM_DRV_NOT_FOUND && looked != FM_DRV_BAD_PATH)
        return looked;
    return drive->rename(drive, tempPath, path);
}

int FmRenameNewTemp(tFmDrive *drive, const char *tempPath, const char *path)
{
    int rc = renameNewOnce(drive, tempPath, path);
    if (rc == FM_DRV_UNSUPPORTED && drive->rename) {
        uint64_t identity[2];
        rc = FmReserveName(drive, path, identity);
        if (rc == FM_DRV_OK) {
            // The plain rename replaces whatever has the name, so the identity is checked right
            // before it; a file that took the reservation's place counts as a taken name.
            rc =
                FmStillReserved(drive, path, identity) ? drive->rename(drive, tempPath, path) : FM_DRV_EXISTS;
            if (rc != FM_DRV_OK)
                FmGiveUpReservation(drive, path, identity);
        }
    } else if (rc == FM_DRV_UNSUPPORTED) {
        rc = FM_DRV_WRITE_FAILED;
    }
    return rc;
}

int FmPublishNewTemp(tFmDrive *drive, const char *tempPath, const char *path)
{
    int rc = FmRenameNewTemp(drive, tempPath, path);
    if (rc == FM_DRV_OK && drive->flushFolder)
        rc = drive->flushFolder(drive, path);
    return rc;
}

int FmHoldNewNames(tFmDrive *drive, uint32_t kind, void **hold)
{
    *hold = nullptr;
    char folder[FM_PATH_SIZE];
    if (!drive || FmKindFolder(kind, folder) != FM_OK)
        return FM_DRV_BAD_PATH;
    // Without the hold slots the caller goes on unheld: success with a null hold, which
    // FmReleaseNewNames passes over.
    if (!drive->holdFolder || !drive->releaseFolder)
        return FM_DRV_OK;
    int rc = drive->holdFolder(drive, folder, hold);
    // Only a missing folder gets a second try, and only one, after the folder was made.
    if (rc == FM_DRV_NOT_FOUND) {
        FmMakePath(drive, folder);
        rc = drive->holdFolder(drive, folder, hold);
    }
    return rc;
}

void FmReleaseNewNames(tFmDrive *drive, void *hold)
{
    if (drive && hold && drive->releaseFolder)
        drive->releaseFolder(drive, hold);
}

int FmRemoveTempFiles(tFmDrive *drive)
{
    if (!drive || !drive->remove)
        return 0;
    struct tSweep
    {
        int removed;
    } sweep{0};
    auto callback = [](tFmDrive *d, const char *path, tFmDirEntry *entry, void *context) -> int {
        // The name is tested before the content, so a file with a temporary's name is not opened
        // to look for the mark.
        if (entry->attr & FM_ATTR_FOLDER || !(FmIsTempName(entry->name) || isReservation(d, path, entry)) ||
            FmDrivePathReadOnly(d, path))
            return 1;
        // A temporary that a writer still holds (this program's other window, another program) is
        // being written; only the others were cut short.
        const int rc = d->removeUnheld ? d->removeUnheld(d, path) : d->remove(d, path);
        if (rc == FM_DRV_OK)
            ++static_cast<tSweep *>(context)->removed;
        return 1;
    };
    FmLockDrive(drive);
    // An open file's temporary is its own, still being written.
    const bool busy = FmDriveHasOpenFiles(drive);
    FmUnlockDrive(drive);
    if (busy)
        return 0;
    // One operation: the folders above the kind folders are found once. The store's top folder
    // holds the temporaries of new copies.
    tFmOperation operation(drive);
    FmWalkFolder(drive, FM_STORE_FOLDER, 1, callback, &sweep);
    for (uint32_t kind = 0; kind < FM_KIND_COUNT; ++kind) {
        char folder[FM_PATH_SIZE];
        FmKindFolder(kind, folder);
        FmWalkFolder(drive, folder, 1, callback, &sweep);
    }
    return sweep.removed;
}
