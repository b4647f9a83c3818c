/*
 * Serves the store's files by id, on top of a drive's function slots: opening, sequential and
 * positioned reads and writes, text lines, queries, deletion and erasing a whole store. An open
 * fills one slot of the drive's open-file table, and the reads and writes that follow find that
 * slot again by id until a close empties it. Calls on files that are not open turn the id into an
 * allocated path and go to the drive with it. The table is searched and changed under the drive
 * lock, while the transfers themselves run outside it. Drive errors (FM_DRV_*) are mapped to store
 * results on the way out, except in the path helpers at the end that return them raw. A failed
 * write is remembered in the slot, so the result of the close decides whether a written file
 * counts.
 */
#include "store/fileops.h"

#include "base/ztime.h"
#include "store/attach.h"
#include "store/fmpath.h"
#include "store/kinds.h"
#include "store/publication.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Handed back in place of the 0 that asked for a new file, so that a failed create does not leave
// the caller with an id that would create again.
constexpr uint32_t kNoId = 0xFFFFFFFFu;
// These three are indices into FmOpenModes: 0 is "r", 2 is "w", 3 is "w+". They must follow that
// table's order.
constexpr uint32_t kModeRead = 0;
constexpr uint32_t kModeWrite = 2;
constexpr uint32_t kModeWriteRead = 3;
// The bits an open may carry: 0x0F for the mode, 0x10 for text and 0x1E0 for the separator add up
// to 0x1FF.
constexpr uint32_t kFlagBits = 0x1FF;
// 2^31: byte counts of one transfer stay below it. FM_SIZE_REST is the one larger value FmBlockIo
// accepts, and it is replaced by a real count before the read.
constexpr uint32_t kSizeLimit = 0x80000000u;
// The most bytes looked at to find a separator; FmTextModeOfSample cuts longer samples from other
// callers to the same length.
constexpr uint32_t kSampleSize = 255;

// The slot holding the open file of id; the caller holds the lock.
tFmOpenFile *findSlot(tFmDrive *drive, uint32_t id)
{
    // A drive that is not attached has no table; its files then read as not open.
    if (!drive->openFiles)
        return nullptr;
    for (int i = 0; i < FM_OPEN_SLOTS; ++i) {
        tFmOpenFile *slot = &drive->openFiles[i];
        // A null handle alone marks a slot as free, so the handle is tested before the id: what a
        // free slot holds as its id means nothing.
        if (slot->handle && slot->id == id)
            return slot;
    }
    return nullptr;
}

// The lock covers just the search. The pointer is used after it is released, so the caller must
// keep the file from being closed on another thread meanwhile.
tFmOpenFile *lookUp(tFmDrive *drive, uint32_t id)
{
    FmLockDrive(drive);
    tFmOpenFile *slot = findSlot(drive, id);
    FmUnlockDrive(drive);
    return slot;
}

// Takes the lock itself, so it suits callers that do not hold it; code already under the lock
// calls findSlot.
bool isOpen(tFmDrive *drive, uint32_t id)
{
    return lookUp(drive, id) != nullptr;
}

// Store result of a failed drive call.
int failure(tFmDrive *drive, int fallback)
{
    // The error word belongs to the drive and the next drive call may change it, so call this
    // straight after the failing call and before any clean-up. The fallback is a drive error, not
    // a store result, because it is mapped here too.
    return FmMapError(FmDriveFailure(drive, fallback));
}

// After a read that gave less than asked: the drive's error, else its end-of-file answer, else a
// read failure; never 0.
int shortReadError(tFmDrive *drive, void *handle)
{
    // With FM_DRV_OK as fallback, 0 comes back when the drive recorded no error, and only then is
    // its end-of-file slot asked.
    int error = FmDriveFailure(drive, FM_DRV_OK);
    if (error == FM_DRV_OK && drive->eof)
        error = drive->eof(drive, handle);
    // Without an eof slot, or when it denies the end, the short read counts as a failure; callers
    // that compare with FM_DRV_EOF then do not take it for a normal end.
    return error != FM_DRV_OK ? error : FM_DRV_READ_FAILED;
}

// Gives the first table row for an option that no row has, so the result is not null even when a
// drive's sepOption holds an unexpected value.
const tFmTextMode *textModeOf(uint32_t option)
{
    for (const tFmTextMode &mode : FmTextModes) {
        if (mode.option == option)
            return &mode;
    }
    return &FmTextModes[0];
}

// The data has a length and no terminator, so string functions would run past it. With length 0
// the answer is false and data is not read, which lets FmTextModeOfSample pass a null sample.
bool contains(const char *data, uint32_t length, const char *text)
{
    const size_t textLength = std::strlen(text);
    return std::search(data, data + length, text, text + textLength) != data + length;
}

// The separator of the file open at handle, from a sample of its first bytes read from where the
// handle stands; store result.
int sampleSeparator(tFmDrive *drive, void *handle, const tFmTextMode **mode)
{
    char sample[kSampleSize + 1];
    // An item size of 1 makes the returned count a count of bytes. The minimum keeps it within the
    // array even if a drive reports more than was asked.
    const uint32_t got = std::min(drive->read(drive, sample, 1, kSampleSize, handle), kSampleSize);
    // An empty file is no error: it goes on with a sample of length 0, which yields the drive's
    // own separator.
    if (got == 0) {
        const int error = shortReadError(drive, handle);
        if (error != FM_DRV_EOF)
            return FmMapError(error);
    }
    *mode = FmTextModeOfSample(drive, sample, got);
    return FM_OK;
}

// Samples through a handle of its own, for opens whose handle cannot be sampled and put back. It
// has to run before the real open, because a "w" open in place would empty the file first.
int detectSeparator(tFmDrive *drive, const char *path, const tFmTextMode **mode)
{
    void *handle = FmOpenPath(drive, path, "r");
    if (!handle)
        return failure(drive, FM_DRV_OPEN_FAILED);
    const int rc = sampleSeparator(drive, handle, mode);
    drive->close(drive, handle);
    return rc;
}

bool validFlags(uint32_t flags)
{
    // The mode field has room for 16 values but the table has 6 entries: flags 0x16, a text open
    // with mode 6, are refused here before the table is indexed.
    if ((flags & FM_OPEN_MODE_MASK) >= uint32_t(FM_MODE_COUNT) || (flags & ~kFlagBits))
        return false;
    // For a binary open the separator bits are accepted whatever they hold, since nothing uses
    // them.
    if (!(flags & FM_OPEN_TEXT))
        return true;
    // The four-bit field has more values than there are choices; 0x60, for example, is none of
    // them and is refused.
    const uint32_t separator = flags & FM_SEP_MASK;
    return separator == FM_SEP_CRLF || separator == FM_SEP_LF || separator == FM_SEP_CR ||
           separator == FM_SEP_AUTO;
}

// The open itself, under the drive lock; *openedId gets the file's id.
int openLocked(tFmDrive *drive, uint32_t id, uint32_t kind, uint32_t flags, uint32_t *openedId)
{
    // Id 0 asks for a new file of the given kind; any other id names an existing file, and kind is
    // then not used.
    const bool creating = id == 0;
    const uint32_t mode = flags & FM_OPEN_MODE_MASK;
    // A file has at most one slot, which is what makes the search by id unambiguous. A new file
    // has no id to look for yet.
    if (!creating && findSlot(drive, id))
        return FM_ERR_ALREADY_OPEN;
    // A free slot is found before anything is made on the drive, so a full table leaves no
    // reservation behind. The slot itself is filled only after the last step that can fail.
    tFmOpenFile *slot = nullptr;
    for (int i = 0; i < FM_OPEN_SLOTS && !slot; ++i) {
        if (!drive->openFiles[i].handle)
            slot = &drive->openFiles[i];
    }
    if (!slot)
        return FM_ERR_TABLE_FULL;

    int rc = FM_OK;
    char *path = nullptr;
    uint32_t fileId = id;
    uint64_t reservedIdentity[2] = {0, 0};
    if (creating) {
        // A kind that already has its maximum number of files gives FM_ERR_NOT_FOUND, before any
        // hold is taken.
        if (FmCountKind(drive, kind, nullptr) >= FmKindTable[kind].maximum)
            return FM_ERR_NOT_FOUND;
        // Written under a temporary, the new file holds its name from now on with a marked
        // reservation, chosen and made under the kind folder's hold so that no other program of
        // ours takes the name or its id meanwhile; one that is not ours and takes the free name
        // first makes this open take the next one.
        void *hold = nullptr;
        // When the hold fails nothing has been allocated or reserved yet, so a plain return is
        // enough.
        const int held = FmHoldNewNames(drive, kind, &hold);
        if (held != FM_DRV_OK)
            return FmMapError(held);
        // Tries one name per round. A drive without rename makes no reservation and leaves with
        // the first name. Otherwise a name taken meanwhile leads to the next round, up to maximum
        // + 1 rounds: with a maximum of 2 the attempts are 0, 1 and 2.
        for (int attempt = 0;; ++attempt) {
            path = FmNewFileName(drive, kind, nullptr, &rc);
            if (!path || !drive->rename)
                break;
            const int reserved = FmReserveName(drive, path, reservedIdentity);
            if (reserved == FM_DRV_OK)
                break;
            // The refused name is freed and cleared, so that leaving the loop here is seen below
            // as having no path.
            std::free(path);
            path = nullptr;
            rc = FmMapError(reserved);
            if (reserved != FM_DRV_EXISTS || attempt >= FmKindTable[kind].maximum)
                break;
        }
        // Reached from every exit of the loop, before the failure return, so the hold is not kept.
        // A reservation now guards the name by itself, and other creators need not wait while the
        // file is written.
        FmReleaseNewNames(drive, hold);
        if (!path)
            return rc;
        // The id is computed from the kind and the chosen path, so it exists only once the name is
        // settled.
        fileId = FmMakeFileId(kind, path);
    } else {
        // The path is allocated for this function, which must free it on failure; on success the
        // slot takes it over.
        path = FmPathById(drive, id, &rc);
        if (!path)
            return rc;
    }

    // What the open gathers stays in these locals until nothing can fail any more, so the failure
    // branch can undo it in one place.
    const tFmTextMode *textMode = nullptr;
    char *lineBuffer = nullptr;
    char *tempPath = nullptr;
    void *handle = nullptr;
    // A file opened for reading alone is sampled through its own handle, which then goes back to
    // its start: one open of the file, where a listing of many pages would open each twice.
    const bool sampledOpen = (flags & FM_OPEN_TEXT) && (flags & FM_SEP_MASK) == FM_SEP_AUTO && !creating &&
                             mode == kModeRead && drive->seek;
    // An explicit choice comes from the table, a new file takes the drive's option, and an
    // existing file is sampled. For a sampled open textMode stays null here and is filled in once
    // the handle exists.
    if (flags & FM_OPEN_TEXT) {
        const uint32_t choice = flags & FM_SEP_MASK;
        if (choice != FM_SEP_AUTO)
            textMode = textModeOf(choice);
        else if (creating)
            textMode = textModeOf(uint32_t(drive->sepOption));
        else if (!sampledOpen)
            rc = detectSeparator(drive, path, &textMode);
        // Each text open gets the buffer, opens for writing too. Running out of memory is reported
        // as FM_ERR_ARGUMENT.
        if (rc == FM_OK) {
            lineBuffer = static_cast<char *>(std::malloc(FM_LINE_BUFFER_SIZE));
            if (!lineBuffer)
                rc = FM_ERR_ARGUMENT;
        }
    }
    // A protected file is opened for reading only; the store never lifts the protection.
    if (rc == FM_OK && !creating && mode != kModeRead && FmDrivePathReadOnly(drive, path))
        rc = FmMapError(FM_DRV_OPEN_FAILED);
    // A new file and a replaced one go through a temporary sibling: the name shows only whole files
    // (a new one's is empty until the close).
    const bool throughTemporary = (creating || mode == kModeWrite || mode == kModeWriteRead) && drive->rename;
    // The rename would replace a file the system keeps from this program's writes.
    if (rc == FM_OK && !creating && throughTemporary && !FmMayWrite(drive, path))
        rc = failure(drive, FM_DRV_OPEN_FAILED);
    // "r+", "a" and "a+" on an existing file keep its contents, so they work on the file itself
    // and leave tempPath null.
    if (rc == FM_OK) {
        handle = throughTemporary ? FmOpenTempFor(drive, path, FmOpenModes[mode], &tempPath)
                                  : FmOpenPath(drive, path, FmOpenModes[mode]);
        if (!handle)
            rc = failure(drive, FM_DRV_OPEN_FAILED);
    }
    // The sample moved the handle by up to 255 bytes. Without the seek back to 0 the first read
    // would begin behind them.
    if (rc == FM_OK && sampledOpen) {
        rc = sampleSeparator(drive, handle, &textMode);
        if (rc == FM_OK && drive->seek(drive, handle, 0, 0) != FM_DRV_OK)
            rc = failure(drive, FM_DRV_SEEK_FAILED);
        // The handle is in no slot yet, so nobody else would close it. The error has been fetched
        // above, before the close can change the drive's error word.
        if (rc != FM_OK) {
            drive->close(drive, handle);
            handle = nullptr;
        }
    }
    // Undoes whatever was reached. The reservation is given up first because that still needs the
    // path; the pointers not yet set are null, which free accepts.
    if (rc != FM_OK) {
        if (creating && drive->rename)
            FmGiveUpReservation(drive, path, reservedIdentity);
        std::free(tempPath);
        std::free(lineBuffer);
        std::free(path);
        return rc;
    }
    // A free slot may still own the path of its previous file; it is released here before the new
    // one replaces it.
    std::free(slot->path);
    // From this assignment the slot counts as taken. The drive lock keeps other threads from
    // seeing it half filled.
    slot->handle = handle;
    slot->path = path;
    slot->id = fileId;
    slot->flags = flags;
    slot->textMode = textMode;
    slot->lineBuffer = lineBuffer;
    // No bytes left means the first FmReadLine fills the buffer from the file.
    slot->readPos = 0;
    slot->bytesLeft = 0;
    slot->tempPath = tempPath;
    slot->writeFailure = 0;
    slot->created = creating ? 1 : 0;
    // A reservation exists only beside a temporary; the close uses this flag and the identity to
    // know the placeholder again.
    slot->reserved = creating && tempPath ? 1 : 0;
    slot->reservedIdentity[0] = reservedIdentity[0];
    slot->reservedIdentity[1] = reservedIdentity[1];
    *openedId = fileId;
    return FM_OK;
}

// A text line feed over the line buffer of the open file at slot.
struct tSlotFeed
{
    tFmDrive *drive;
    tFmOpenFile *slot;
};

// Refills the emptied line buffer from the file; FM_OK with bytes to take, FM_EOF, or the read
// failure.
int fillLineBuffer(void *context, tFmLineFeed *feed)
{
    const auto *file = static_cast<const tSlotFeed *>(context);
    tFmDrive *drive = file->drive;
    const tFmOpenFile *slot = file->slot;
    // A partly filled buffer is fine, as any number of bytes lets the line reader go on; only 0
    // needs an explanation from the drive.
    const uint32_t got = drive->read(drive, slot->lineBuffer, 1, FM_LINE_BUFFER_SIZE, slot->handle);
    if (got == 0) {
        // The end of the file must be told apart from a failure here: FmTakeLine completes an
        // unterminated last line on FM_EOF and on no other result.
        const int error = shortReadError(drive, slot->handle);
        return FmMapError(error);
    }
    // Only the feed is updated; FmReadLine carries position and count back to the slot.
    feed->position = 0;
    feed->left = std::min(got, FM_LINE_BUFFER_SIZE);
    return FM_OK;
}

// Moves to a FmBlockIo position; store result.
int positionFile(tFmDrive *drive, void *handle, uint32_t position)
{
    // No seek is made, so a drive without a seek slot can still be read and written in sequence.
    if (position == FM_POS_CURRENT)
        return FM_OK;
    if (!drive->seek)
        return FM_ERR_ARGUMENT;
    int rc = FM_DRV_OK;
    if (position == FM_POS_END) {
        rc = drive->seek(drive, handle, 0, 2);
    } else {
        // Goes to the low 31 bits from the start. For 0x80000010 that is 0x10, and the loop below
        // adds 0x40000000 twice to arrive at 0x80000010.
        rc = drive->seek(drive, handle, int32_t(position & 0x7FFFFFFFu), 0);
        // 2^31 does not fit the signed offset: two steps of 2^30.
        for (int step = 0; step < 2 && rc == FM_DRV_OK && (position & 0x80000000u); ++step)
            rc = drive->seek(drive, handle, 0x40000000, 1);
    }
    return FmMapError(rc);
}

// Searches the slot again by id, because its callers run outside the lock and the file may have
// been closed meanwhile.
void recordWriteFailure(tFmDrive *drive, uint32_t id, int result)
{
    FmLockDrive(drive);
    tFmOpenFile *slot = findSlot(drive, id);
    // The first failure is kept, since later ones often just follow from it. A value other than 0
    // keeps the close from renaming the temporary over the file.
    if (slot && !slot->writeFailure)
        slot->writeFailure = result;
    FmUnlockDrive(drive);
}

// The drive is tested first, so after FM_OK the callers may use its members without a null test of
// their own.
int checkDriveAndId(tFmDrive *drive, uint32_t id)
{
    if (!drive)
        return FM_ERR_ARGUMENT;
    return FmIsValidId(id) ? FM_OK : FM_ERR_BAD_ID;
}

int copyPathText(tFmDrive *drive, uint32_t id, char *buffer, uint32_t size, bool nameOnly)
{
    if (!buffer || size == 0)
        return FM_ERR_ARGUMENT;
    // Emptied before the remaining checks, so that after a failure the caller holds an empty
    // string and not old text.
    buffer[0] = '\0';
    int rc = checkDriveAndId(drive, id);
    if (rc != FM_OK)
        return rc;
    char *path = FmPathById(drive, id, &rc);
    if (!path)
        return rc;
    // The base name points into path, so path may be freed only after the copy.
    const char *text = nameOnly ? FmPathBaseName(path) : path;
    if (!text) {
        std::free(path);
        return FM_ERR_ARGUMENT;
    }
    // A text that does not fit is cut and still gives FM_OK: "abcdef" into 4 bytes becomes "abc".
    std::snprintf(buffer, size, "%s", text);
    std::free(path);
    return FM_OK;
}

// What the walk of FmFileSize carries from entry to entry: the file sought, the limit on files to
// look at, and the answer.
struct tSizeState
{
    uint32_t id;
    uint32_t kind;
    int maximum;
    int candidates;
    bool found;
    uint32_t size;
};

int sizeCallback(tFmDrive *, const char *path, tFmDirEntry *entry, void *context)
{
    auto *state = static_cast<tSizeState *>(context);
    // Returning 1 goes on with the walk and 0 ends it. Folders and files of other extensions do
    // not count towards the limit.
    if ((entry->attr & FM_ATTR_FOLDER) || !FmKindExtMatches(state->kind, path))
        return 1;
    // Stops at the first file beyond the kind's maximum without looking at it: with a maximum of 2
    // the third candidate ends the search as not found.
    if (++state->candidates > state->maximum)
        return 0;
    if (FmMakeFileId(state->kind, path) != state->id)
        return 1;
    state->found = true;
    state->size = entry->size;
    return 0;
}

// The drive error to report for a tree, as FM_DRV_* and not as a store result; FmRemoveTree reads
// it after the walk.
struct tRemoveState
{
    int result;
};

int removeCallback(tFmDrive *drive, const char *path, tFmDirEntry *entry, void *context)
{
    auto *state = static_cast<tRemoveState *>(context);
    if (!(entry->attr & FM_ATTR_FOLDER)) {
        if (FmDrivePathReadOnly(drive, path)) {
            // Passed over; the folder then stays, and the removal reports it.
            if (!state->result)
                state->result = FM_DRV_WRITE_FAILED;
            return 1;
        }
        // A failed removal ends the walk and replaces an earlier soft result, unlike a read-only
        // file, which is merely passed over.
        const int rc = drive->remove(drive, path);
        if (rc != FM_DRV_OK) {
            state->result = rc;
            return 0;
        }
        return 1;
    }
    // A folder is removed on its ".." entry, where path stands for the folder itself; removing it
    // on its own entry would come before its contents are gone.
    if (std::strcmp(entry->name, "..") != 0)
        return 1; // the walk goes into sub-folders itself
    const int rc = drive->rmDir(drive, path);
    // A folder that still holds something, such as a read-only file, does not end the walk: other
    // folders are still cleared. Both codes become one, and an earlier cause is kept.
    if (rc == FM_DRV_NOT_EMPTY || rc == FM_DRV_NOT_EMPTY_2) {
        if (!state->result)
            state->result = FM_DRV_NOT_EMPTY;
        return 1;
    }
    if (rc != FM_DRV_OK) {
        state->result = rc;
        return 0;
    }
    return 1;
}

// 1 folder, 0 absent, -1 something else (a file, or a failed query with *error set).
int folderState(tFmDrive *drive, const char *path, int *error)
{
    uint8_t attr = 0;
    const int rc = drive->getAttr(drive, path, &attr);
    // A missing parent also means that the folder is absent, so both codes give 0 and leave *error
    // alone.
    if (rc == FM_DRV_NOT_FOUND || rc == FM_DRV_BAD_PATH)
        return 0;
    if (rc != FM_DRV_OK) {
        *error = rc;
        return -1;
    }
    if (!(attr & FM_ATTR_FOLDER)) {
        *error = FM_DRV_BAD_PATH;
        return -1;
    }
    return 1;
}

int eraseLocked(tFmDrive *drive)
{
    int error = FM_DRV_OK;
    int state = folderState(drive, FM_STORE_FOLDER, &error);
    // Nothing to erase counts as success, so erasing twice in a row is no error.
    if (state == 0)
        return FM_OK;
    if (state < 0)
        return FmMapError(error);
    // A drive whose search lists files only never shows the kind folders: take them by name.
    int first = FM_DRV_OK;
    char folder[FM_PATH_SIZE];
    for (uint32_t kind = 0; kind < FM_KIND_COUNT; ++kind) {
        FmKindFolder(kind, folder);
        // Whatever is not a folder is skipped, a failed query included; the test at the end shows
        // whether anything is left.
        if (folderState(drive, folder, &error) != 1)
            continue;
        const int rc = FmRemoveTree(drive, folder);
        // One failure does not stop the other kinds from being cleared; the first is kept for the
        // report.
        if (rc != FM_DRV_OK && first == FM_DRV_OK)
            first = rc;
    }
    // Takes the store folder with all that is still in it, in case the removals above left it
    // standing.
    if (folderState(drive, FM_STORE_FOLDER, &error) == 1) {
        const int rc = FmRemoveTree(drive, FM_STORE_FOLDER);
        if (rc != FM_DRV_OK && first == FM_DRV_OK)
            first = rc;
    }
    // The outcome is judged by whether the store folder still exists, not by the errors met on the
    // way. The word is cleared so that an error of an earlier query is not mistaken for one of
    // this last query.
    error = FM_DRV_OK;
    state = folderState(drive, FM_STORE_FOLDER, &error);
    if (state == 0)
        return FM_OK;
    // Still there with no recorded cause: the last query's error serves, else FM_DRV_NOT_EMPTY, so
    // a remaining folder does not read as success.
    if (first == FM_DRV_OK)
        first = error != FM_DRV_OK ? error : FM_DRV_NOT_EMPTY;
    return FmMapError(first);
}

} // namespace

int FmOpenFile(tFmDrive *drive, uint32_t *id, uint32_t kind, uint32_t flags)
{
    if (!id)
        return FM_ERR_ARGUMENT;
    const uint32_t wanted = *id;
    const bool creating = wanted == 0;
    // There is nothing to read in a file that does not exist yet, so id 0 with "r" is refused
    // before the other checks.
    if ((flags & FM_OPEN_MODE_MASK) == kModeRead && creating) {
        *id = kNoId;
        return FM_ERR_BAD_ID;
    }
    int rc = FM_OK;
    // The order matters: the last test reads the drive's members and is reached only with a drive
    // that is not null.
    if (!drive)
        rc = FM_ERR_ARGUMENT;
    else if (creating && kind >= FM_KIND_COUNT)
        rc = FM_ERR_KIND;
    else if (!creating && !FmIsValidId(wanted))
        rc = FM_ERR_BAD_ID;
    else if (!validFlags(flags) || !drive->openFiles || !drive->open)
        rc = FM_ERR_ARGUMENT;
    if (rc == FM_OK) {
        uint32_t opened = 0;
        // Begun before the lock and ended after the unlock, as the block closes, so the bracket
        // covers the whole open.
        tFmOperation operation(drive);
        FmLockDrive(drive);
        rc = openLocked(drive, wanted, kind, flags, &opened);
        FmUnlockDrive(drive);
        // The caller's id changes only here and on a failed create; a failed open of an existing
        // file leaves it as it was.
        if (rc == FM_OK)
            *id = opened;
    }
    if (rc != FM_OK && creating)
        *id = kNoId;
    return rc;
}

int FmCloseFile(tFmDrive *drive, uint32_t id)
{
    int rc = checkDriveAndId(drive, id);
    if (rc != FM_OK)
        return rc;
    tFmOperation operation(drive);
    FmLockDrive(drive);
    tFmOpenFile *slot = findSlot(drive, id);
    // The result includes what the close itself does, such as the final rename. A caller that
    // wrote must look at it even when each write gave FM_OK.
    rc = slot ? FmCloseSlot(drive, slot) : FM_ERR_NOT_OPEN;
    FmUnlockDrive(drive);
    return rc;
}

int FmCloseAll(tFmDrive *drive)
{
    if (!drive)
        return FM_ERR_ARGUMENT;
    int result = FM_OK;
    FmLockDrive(drive);
    // A failed close does not keep the other files open; the loop goes through the whole table and
    // reports the first failure.
    for (int i = 0; drive->openFiles && i < FM_OPEN_SLOTS; ++i) {
        if (!drive->openFiles[i].handle)
            continue;
        const int rc = FmCloseSlot(drive, &drive->openFiles[i]);
        if (rc != FM_OK && result == FM_OK)
            result = rc;
    }
    FmUnlockDrive(drive);
    return result;
}

int FmBlockIo(tFmDrive *drive, uint32_t id, uint32_t position, uint32_t size, void *buffer)
{
    int rc = checkDriveAndId(drive, id);
    if (rc != FM_OK)
        return rc;
    // The path is copied under the lock because the slot owns the original, which a close would be
    // free to release once the lock is gone.
    char path[FM_PATH_SIZE] = {};
    void *handle = nullptr;
    FmLockDrive(drive);
    if (tFmOpenFile *slot = findSlot(drive, id)) {
        handle = slot->handle;
        // The size of the rest is that of the file actually open, a temporary one included.
        std::snprintf(path, sizeof path, "%s", slot->tempPath ? slot->tempPath : slot->path);
        // Lines read ahead belong to the old position: a rewind reads them again from the file.
        if (position != FM_POS_CURRENT) {
            slot->readPos = 0;
            slot->bytesLeft = 0;
        }
    }
    FmUnlockDrive(drive);
    if (!handle)
        return FM_ERR_NOT_OPEN;
    // A null buffer is allowed only for size 0. FM_SIZE_REST is let through because the real size
    // is checked further down.
    if ((!buffer && size != 0) || (size >= kSizeLimit && size != FM_SIZE_REST) || !drive->read)
        return FM_ERR_ARGUMENT;
    // With FM_POS_CURRENT the read starts where the handle stands, which after FmReadLine is
    // behind all that was read ahead, not behind the last line taken.
    rc = positionFile(drive, handle, position);
    if (rc != FM_OK)
        return rc;
    // No capacity is passed in, so the caller's buffer must have room for everything from the
    // position to the end.
    if (size == FM_SIZE_REST) {
        if (!drive->fileSize || !drive->tell)
            return FM_ERR_ARGUMENT;
        const int64_t total = drive->fileSize(drive, path);
        if (total < 0)
            return failure(drive, FM_DRV_NOT_FOUND);
        const int64_t here = drive->tell(drive, handle);
        // For a file of 100 bytes at position 40 the rest is 60. At or beyond the end, or when
        // tell fails, it is 0 and the call succeeds without reading.
        const int64_t rest = here >= 0 && here < total ? total - here : 0;
        if (rest >= int64_t(kSizeLimit))
            return FM_ERR_ARGUMENT;
        size = uint32_t(rest);
    }
    if (size == 0)
        return FM_OK;
    // One item of size bytes makes this all or nothing: a file that ends earlier gives an error,
    // though part of the buffer may have been filled.
    if (drive->read(drive, buffer, size, 1, handle) == 1)
        return FM_OK;
    return FmMapError(shortReadError(drive, handle));
}

int FmWriteBytes(tFmDrive *drive, uint32_t id, uint32_t position, uint32_t size, const void *buffer)
{
    int rc = checkDriveAndId(drive, id);
    if (rc != FM_OK)
        return rc;
    tFmOpenFile *slot = lookUp(drive, id);
    if (!slot)
        return FM_ERR_NOT_OPEN;
    void *handle = slot->handle;
    // Bad arguments are recorded as a write failure too, so a file that lacks the bytes its writer
    // meant to add is not published.
    if ((!buffer && size != 0) || size >= kSizeLimit || !drive->write)
        rc = FM_ERR_ARGUMENT;
    else
        rc = positionFile(drive, handle, position);
    // Items of one byte let the count show a partial write, which counts as a failure. A size of 0
    // just moves the position.
    if (rc == FM_OK && size != 0 && drive->write(drive, buffer, 1, size, handle) != size)
        rc = failure(drive, FM_DRV_WRITE_FAILED);
    if (rc != FM_OK)
        recordWriteFailure(drive, id, rc);
    return rc;
}

namespace {

// The arguments of a whole read, *length (may be null) emptied first; store result.
int checkWholeRead(tFmDrive *drive, uint32_t id, const void *buffer, uint32_t capacity, uint32_t *length)
{
    // Set before the checks, so the caller reads 0 and no leftover value when they fail.
    if (length)
        *length = 0;
    const int rc = checkDriveAndId(drive, id);
    // No buffer with capacity 0 is allowed: such a read succeeds just for an empty file.
    return rc != FM_OK ? rc : !buffer && capacity != 0 ? FM_ERR_ARGUMENT : FM_OK;
}

} // namespace

int FmReadOpenFile(tFmDrive *drive, uint32_t id, void *buffer, uint32_t capacity, uint32_t *length)
{
    int rc = checkWholeRead(drive, id, buffer, capacity, length);
    if (rc != FM_OK)
        return rc;
    tFmOpenFile *slot = lookUp(drive, id);
    if (!slot)
        return FM_ERR_NOT_OPEN;
    void *handle = slot->handle;
    auto *bytes = static_cast<char *>(buffer);
    uint32_t done = 0;
    // Read until the end or the capacity, whatever the size was said to be. After a read that gave
    // less than asked, the drive says whether it met the end.
    while (rc == FM_OK && done < capacity) {
        // Asking for what is left after the bytes already taken lets a drive deliver the file in
        // several short reads.
        const uint32_t asked = capacity - done;
        const uint32_t got = std::min(drive->read(drive, bytes + done, 1, asked, handle), asked);
        if (got == 0) {
            const int error = shortReadError(drive, handle);
            if (error != FM_DRV_EOF)
                rc = FmMapError(error);
            break;
        }
        done += got;
        // At the end this saves a further read. Without an eof slot the loop reads once more, gets
        // 0 and finds the end that way.
        if (got < asked && drive->eof && drive->eof(drive, handle) == FM_DRV_EOF)
            break;
    }
    // A full buffer may be an exact fit or too small, and one more byte tells which. With capacity
    // 10, a file of 10 bytes succeeds; one of 11 gives FM_ERR_ARGUMENT with the first 10 in the
    // buffer.
    if (rc == FM_OK && done == capacity) {
        char extra = 0;
        if (drive->read(drive, &extra, 1, 1, handle) != 0) {
            rc = FM_ERR_ARGUMENT; // more than the buffer holds
        } else {
            const int error = shortReadError(drive, handle);
            if (error != FM_DRV_EOF)
                rc = FmMapError(error);
        }
    }
    // Set on failure as well: it counts the bytes that did arrive.
    if (length)
        *length = done;
    return rc;
}

int FmReadWholeFile(tFmDrive *drive, uint32_t id, void *buffer, uint32_t capacity, uint32_t *length)
{
    int rc = checkWholeRead(drive, id, buffer, capacity, length);
    if (rc != FM_OK)
        return rc;
    // FmOpenFile takes the id by pointer, so it gets a copy. The kind passed as 0 below plays no
    // part for an existing file.
    uint32_t fileId = id;
    rc = FmOpenFile(drive, &fileId, 0, kModeRead);
    if (rc != FM_OK)
        return rc;
    rc = FmReadOpenFile(drive, id, buffer, capacity, length);
    const int closed = FmCloseFile(drive, id);
    // The file is closed whatever the read gave, and the read's failure goes before that of the
    // close.
    return rc != FM_OK ? rc : closed;
}

int FmWriteWholeFile(tFmDrive *drive, uint32_t *id, uint32_t kind, uint32_t size, const void *buffer)
{
    if (!id || (!buffer && size != 0))
        return FM_ERR_ARGUMENT;
    const bool creating = *id == 0;
    // A binary "w" open. It replaces the caller's 0 with the new id, which is why creating is
    // noted beforehand.
    int rc = FmOpenFile(drive, id, kind, kModeWrite);
    if (rc != FM_OK)
        return rc;
    rc = FmWriteBytes(drive, *id, FM_POS_CURRENT, size, buffer);
    // Closed even after a failed write: that frees the slot, and the failure recorded by
    // FmWriteBytes tells the close not to publish the file.
    const int closed = FmCloseFile(drive, *id);
    if (rc == FM_OK)
        rc = closed;
    if (rc != FM_OK && creating)
        *id = kNoId; // the new file was removed again
    return rc;
}

const tFmTextMode *FmTextModeOfSample(const tFmDrive *drive, const char *sample, uint32_t length)
{
    // A null sample becomes length 0, so the tests below find nothing and do not touch it.
    length = sample ? std::min(length, kSampleSize) : 0;
    // The pair has to be tested first, as each of its characters would also match alone.
    // "a\nb\r\n" counts as CRLF although a lone line feed comes earlier.
    if (contains(sample, length, "\r\n"))
        return textModeOf(FM_SEP_CRLF);
    if (contains(sample, length, "\n"))
        return textModeOf(FM_SEP_LF);
    if (contains(sample, length, "\r"))
        return textModeOf(FM_SEP_CR);
    // No line break in the sample, as in an empty file: the drive's option decides, or CRLF
    // without a drive.
    return textModeOf(drive ? uint32_t(drive->sepOption) : FM_SEP_CRLF);
}

int FmTakeLine(tFmLineFeed *feed, const char *separator, char *buffer, uint32_t size)
{
    // Two bytes are the least that hold a character and the terminator. The full-buffer branch
    // relies on this, because it looks at the last byte held.
    if (!feed || !separator || !buffer || size < 2)
        return FM_ERR_ARGUMENT;
    const size_t separatorLength = std::strlen(separator);
    if (separatorLength < 1 || separatorLength > 2)
        return FM_ERR_ARGUMENT;
    // The search goes by the separator's last character; finding it then triggers a comparison of
    // the whole separator.
    const char last = separator[separatorLength - 1];
    // Gives FM_OK only with at least one byte to take. A feed without a refill function is just
    // the data it came with, and ends as FM_EOF.
    const auto refilled = [feed] {
        return feed->left > 0 ? FM_OK : feed->refill ? feed->refill(feed->context, feed) : FM_EOF;
    };
    buffer[0] = '\0';
    uint32_t held = 0;
    for (;;) {
        if (held + 1 >= size) {
            // Full. A separator begun at the end that the next byte completes still fits as '\n'.
            const bool begun = separatorLength == 2 && buffer[held - 1] == separator[0];
            // With size 4, "ab\r" fills the buffer; if the next byte is '\n' the result is "ab\n".
            // If the refill fails or finds the end, the text held is still returned, and the next
            // call meets that result again.
            if (begun && refilled() == FM_OK && feed->data[feed->position] == separator[1]) {
                ++feed->position;
                --feed->left;
                buffer[held - 1] = '\n';
            }
            return FM_OK; // else the rest of the line comes with the next call
        }
        const int rc = refilled();
        if (rc == FM_EOF) {
            // The end is reported only when no text is waiting; otherwise the text goes out first
            // and the next call gives FM_EOF.
            if (held == 0)
                return FM_EOF;
            // A last line without a separator gets one: "abc" at the end comes out as "abc\n". The
            // test at the top of the loop left room for it.
            buffer[held++] = '\n';
            buffer[held] = '\0';
            return FM_OK;
        }
        // The part of the line read before the failure stays in the buffer and is used up from the
        // feed.
        if (rc != FM_OK)
            return rc;
        // Up to the separator's last character, as much as the buffer has room for.
        const char *from = feed->data + feed->position;
        // The 1 taken off keeps a byte for the terminator. At least one byte of room is left here,
        // so every round makes progress.
        const uint32_t room = std::min(feed->left, size - 1 - held);
        const void *found = std::memchr(from, last, room);
        const uint32_t taken = found ? uint32_t(static_cast<const char *>(found) - from) + 1 : room;
        std::memcpy(buffer + held, from, taken);
        feed->position += taken;
        feed->left -= taken;
        held += taken;
        buffer[held] = '\0';
        // The comparison runs over the output buffer, so a "\r\n" split between two refills is
        // still found. A '\n' not preceded by '\r' fails it and stays in the line: "a\nb\r\n"
        // comes out as "a\nb\n".
        if (found && held >= separatorLength &&
            std::memcmp(buffer + held - separatorLength, separator, separatorLength) == 0) {
            // The separator, of one or two bytes, is replaced by a single '\n', which always fits
            // in its place.
            held -= uint32_t(separatorLength);
            buffer[held++] = '\n';
            buffer[held] = '\0';
            return FM_OK;
        }
    }
}

int FmReadLine(tFmDrive *drive, uint32_t id, char *buffer, uint32_t size)
{
    int rc = checkDriveAndId(drive, id);
    if (rc != FM_OK)
        return rc;
    // A buffer of one byte holds no character: it could never make progress.
    if (!buffer || size < 2)
        return FM_ERR_ARGUMENT;
    buffer[0] = '\0';
    tFmOpenFile *slot = lookUp(drive, id);
    if (!slot)
        return FM_ERR_NOT_OPEN;
    // Lines can be read only from a text open, which alone has a separator and a buffer.
    if (!slot->textMode || !slot->lineBuffer || !drive->read)
        return FM_ERR_ARGUMENT;
    tSlotFeed context{drive, slot};
    // The feed begins where the last call stopped in the slot's buffer, so bytes read ahead are
    // not lost between calls.
    tFmLineFeed feed{slot->lineBuffer, slot->readPos, slot->bytesLeft, fillLineBuffer, &context};
    rc = FmTakeLine(&feed, slot->textMode->separator, buffer, size);
    // Written back whatever the result: even a failed call may have consumed or refilled the
    // buffer.
    slot->readPos = feed.position;
    slot->bytesLeft = feed.left;
    return rc;
}

int FmWriteText(tFmDrive *drive, uint32_t id, const char *text)
{
    int rc = checkDriveAndId(drive, id);
    if (rc != FM_OK)
        return rc;
    if (!text)
        return FM_ERR_ARGUMENT;
    tFmOpenFile *slot = lookUp(drive, id);
    if (!slot)
        return FM_ERR_NOT_OPEN;
    if (!slot->textMode)
        return FM_ERR_ARGUMENT;
    // The text comes from the separator table and not from the slot, so it stays valid through the
    // writes below.
    const char *separator = slot->textMode->separator;
    const uint32_t separatorLength = uint32_t(std::strlen(separator));
    const char *piece = text;
    while (*piece) {
        // Splits at '\n' and writes the file's separator in its place. For CRLF "a\n\nb" is
        // written as "a", "\r\n", "\r\n", "b"; a '\r' already in the text goes through unchanged.
        const char *newline = std::strchr(piece, '\n');
        const size_t length = newline ? size_t(newline - piece) : std::strlen(piece);
        // Checked before the length is narrowed to 32 bits for FmWriteBytes. Pieces before this
        // one have been written already.
        if (length >= kSizeLimit)
            return FM_ERR_ARGUMENT;
        if (length > 0) {
            rc = FmWriteBytes(drive, id, FM_POS_CURRENT, uint32_t(length), piece);
            if (rc != FM_OK)
                return rc;
        }
        // The last piece had no '\n', so no separator is added after it.
        if (!newline)
            break;
        rc = FmWriteBytes(drive, id, FM_POS_CURRENT, separatorLength, separator);
        if (rc != FM_OK)
            return rc;
        piece = newline + 1;
    }
    return FM_OK;
}

uint32_t FmTextFlags(tFmDrive *drive, uint32_t id)
{
    if (checkDriveAndId(drive, id) != FM_OK)
        return FM_TEXT_FLAGS_NONE;
    FmLockDrive(drive);
    const tFmOpenFile *slot = findSlot(drive, id);
    // Gives the separator in use, without mode or text bits; for an automatic choice that is the
    // one found. FM_TEXT_FLAGS_NONE, 480, equals FM_SEP_AUTO, 0x1E0.
    const uint32_t option = slot && slot->textMode ? slot->textMode->option : FM_TEXT_FLAGS_NONE;
    FmUnlockDrive(drive);
    return option;
}

// The slot keeps the handle: the caller may use it until the file is closed, but must not close
// it.
void *FmFileHandle(tFmDrive *drive, uint32_t id)
{
    if (checkDriveAndId(drive, id) != FM_OK)
        return nullptr;
    FmLockDrive(drive);
    const tFmOpenFile *slot = findSlot(drive, id);
    void *handle = slot ? slot->handle : nullptr;
    FmUnlockDrive(drive);
    return handle;
}

int64_t FmOpenFileSize(tFmDrive *drive, uint32_t id)
{
    if (checkDriveAndId(drive, id) != FM_OK)
        return -1;
    FmLockDrive(drive);
    const tFmOpenFile *slot = findSlot(drive, id);
    void *handle = slot ? slot->handle : nullptr;
    const char *path = slot ? slot->path : nullptr;
    FmUnlockDrive(drive);
    if (!handle)
        return -1;
    // The handle is measured where the drive can do so, because that includes bytes not yet
    // written out; the size by path is the substitute.
    if (drive->openFileSize)
        return drive->openFileSize(drive, handle);
    return drive->fileSize && path ? drive->fileSize(drive, path) : -1;
}

namespace {

// Whether the file at path is still the one read: identity, size and time as the stamp has them.
bool stillAsRead(tFmDrive *drive, const char *path, const tFmFileStamp &read)
{
    // A stamp taken without an identity is compared by size and time alone.
    if (read.identified) {
        uint64_t device = 0, node = 0;
        if (!drive->fileIdentity || drive->fileIdentity(drive, path, &device, &node) != FM_DRV_OK ||
            device != read.device || node != read.node)
            return false;
    }
    uint16_t time = 0, date = 0;
    // A drive that lacks one of the slots, or fails a query, gives false: what cannot be confirmed
    // counts as changed.
    return drive->fileSize && drive->fileSize(drive, path) == read.size && drive->getTime &&
           drive->getTime(drive, path, &time, &date) == FM_DRV_OK && time == read.time && date == read.date;
}

// FmDeleteFile, with read (may be null) the file that alone may go.
int deleteFile(tFmDrive *drive, uint32_t id, const tFmFileStamp *read)
{
    int rc = checkDriveAndId(drive, id);
    if (rc != FM_OK)
        return rc;
    tFmOperation operation(drive);
    FmLockDrive(drive);
    // Checked under the same lock as the removal, so no open can come in between.
    if (findSlot(drive, id)) {
        rc = FM_ERR_FILE_OPEN;
    } else if (char *path = FmPathById(drive, id, &rc)) {
        // With a stamp, a file that was not known when read, or has changed since, is left alone
        // and reported as not found.
        const int removed = read && !(read->known && stillAsRead(drive, path, *read))
                                ? FM_DRV_NOT_FOUND
                                : FmRemovePath(drive, path);
        rc = FmMapError(removed);
        // The lookup forgets the name only after a real removal, and needs the path for it, so the
        // path is freed afterwards.
        if (rc == FM_OK)
            FmLookupNoteRemoved(drive, FmIdKind(id), path);
        std::free(path);
    }
    FmUnlockDrive(drive);
    return rc;
}

} // namespace

int FmDeleteFile(tFmDrive *drive, uint32_t id)
{
    return deleteFile(drive, id, nullptr);
}

int FmDeleteFileIfRead(tFmDrive *drive, uint32_t id, const tFmFileStamp *read)
{
    // Null must be refused here, because deleteFile takes it as leave to delete without comparing.
    if (!read)
        return FM_ERR_ARGUMENT;
    return deleteFile(drive, id, read);
}

// Finds the file by walking its kind folder instead of asking by path. The answer 0 stands for an
// empty file, a missing one and a failure alike.
uint32_t FmFileSize(tFmDrive *drive, uint32_t id)
{
    if (checkDriveAndId(drive, id) != FM_OK)
        return 0;
    const uint32_t kind = FmIdKind(id);
    char folder[FM_PATH_SIZE];
    FmKindFolder(kind, folder);
    tSizeState state{id, kind, FmKindTable[kind].maximum, 0, false, 0};
    FmWalkFolder(drive, folder, 0, sizeCallback, &state);
    return state.found ? state.size : 0;
}

uint32_t FmFileSizeDirect(tFmDrive *drive, uint32_t id)
{
    if (checkDriveAndId(drive, id) != FM_OK || !drive->fileSize)
        return 0;
    int rc = FM_OK;
    char *path = FmPathById(drive, id, &rc);
    if (!path)
        return 0;
    const int64_t size = drive->fileSize(drive, path);
    std::free(path);
    // Sizes beyond 32 bits are capped: 5 GiB gives 0xFFFFFFFF here, where the directory entry used
    // by FmFileSize holds the low 32 bits, 0x40000000.
    return size < 0 ? 0 : uint32_t(std::min<int64_t>(size, 0xFFFFFFFFll));
}

int32_t FmFileTime(tFmDrive *drive, uint32_t id)
{
    if (checkDriveAndId(drive, id) != FM_OK || !drive->stat)
        return -1;
    int rc = FM_OK;
    char *path = FmPathById(drive, id, &rc);
    if (!path)
        return -1;
    tFmStat stat;
    // Cleared first, so a field the drive does not fill in is 0 and not a random value.
    std::memset(&stat, 0, sizeof stat);
    rc = drive->stat(drive, path, &stat);
    std::free(path);
    if (rc != FM_DRV_OK)
        return -1;
    return ZTimeFatToUtcSeconds(stat.modDate, stat.modTime);
}

int FmFileName(tFmDrive *drive, uint32_t id, char *buffer, uint32_t size)
{
    return copyPathText(drive, id, buffer, size, true);
}

int FmFilePath(tFmDrive *drive, uint32_t id, char *buffer, uint32_t size)
{
    return copyPathText(drive, id, buffer, size, false);
}

int FmFileReadDenied(tFmDrive *drive, uint32_t id)
{
    if (checkDriveAndId(drive, id) != FM_OK)
        return 0;
    int rc = FM_OK;
    char *path = FmPathById(drive, id, &rc);
    if (!path)
        return 0;
    void *handle = FmOpenPath(drive, path, "r");
    std::free(path);
    if (handle) {
        drive->close(drive, handle);
        return 0;
    }
    // Only an open refused for lack of access gives 1; a missing file or any other failure gives
    // 0. The error is read with no drive call in between.
    return FmDriveFailure(drive, FM_DRV_OPEN_FAILED) == FM_DRV_ACCESS_DENIED ? 1 : 0;
}

int FmSetFileReadOnly(tFmDrive *drive, uint32_t id, int flag)
{
    int rc = checkDriveAndId(drive, id);
    if (rc != FM_OK)
        return rc;
    // Stricter than FmSetReadOnly, which looks at the lowest bit alone and would take 2 as a
    // request to clear.
    if (flag != 0 && flag != 1)
        return FM_ERR_ARGUMENT;
    if (isOpen(drive, id))
        return FM_ERR_FILE_OPEN;
    char *path = FmPathById(drive, id, &rc);
    if (!path)
        return rc;
    rc = FmSetReadOnly(drive, path, flag);
    std::free(path);
    return rc;
}

int FmFileAttributes(tFmDrive *drive, uint32_t id, uint32_t *flags)
{
    if (!drive || !flags)
        return FM_ERR_ARGUMENT;
    *flags = 0;
    if (!FmIsValidId(id))
        return FM_ERR_BAD_ID;
    if (isOpen(drive, id))
        return FM_ERR_FILE_OPEN;
    int rc = FM_OK;
    char *path = FmPathById(drive, id, &rc);
    if (!path)
        return rc;
    uint8_t attr = 0;
    // A drive without the slot gives a mapped error instead of reporting the file as writable.
    const int got = drive->getAttr ? drive->getAttr(drive, path, &attr) : FM_DRV_UNSUPPORTED;
    std::free(path);
    if (got != FM_DRV_OK)
        return FmMapError(got);
    if (attr & FM_ATTR_READONLY)
        *flags = 1;
    return FM_OK;
}

int FmHasRoom(tFmDrive *drive, uint32_t id, uint32_t kind, uint32_t size)
{
    if (!drive || (id != 0 && !FmIsValidId(id)) || (id == 0 && kind >= FM_KIND_COUNT))
        return 0;
    uint64_t room = 0;
    // With a rename the old file stays until the new one is complete: its bytes are not free.
    if (id != 0 && !drive->rename)
        room = FmFileSize(drive, id);
    // The sum is formed in 64 bits and then capped. Without rename, replacing a file of 30 bytes
    // with 80 free gives room for 110.
    room = std::min<uint64_t>(room + FmDriveFree(drive), 0xFFFFFFFFu);
    // The comparison is strict: a size equal to the room is refused.
    return size < room ? 1 : 0;
}

int FmEraseStore(tFmDrive *drive)
{
    if (!drive || !drive->getAttr)
        return FM_ERR_ARGUMENT;
    FmLockDrive(drive);
    // The lock is held through the whole erase, so no file can be opened in a folder that is about
    // to go.
    const int rc = FmDriveHasOpenFiles(drive) ? FM_ERR_FILE_OPEN : eraseLocked(drive);
    FmUnlockDrive(drive);
    return rc;
}

int FmFormatDrive(tFmDrive *drive)
{
    if (!drive)
        return FM_ERR_ARGUMENT;
    FmLockDrive(drive);
    if (FmDriveHasOpenFiles(drive)) {
        FmUnlockDrive(drive);
        return FM_ERR_FILE_OPEN;
    }
    const int rc = drive->format ? drive->format(drive) : FM_DRV_UNSUPPORTED;
    FmUnlockDrive(drive);
    // The drive's own reason is not passed on: every format failure becomes FM_ERR_ARGUMENT.
    if (rc != FM_DRV_OK)
        return FM_ERR_ARGUMENT;
    // A formatted volume is empty, so the folders are made anew, after the lock has been released.
    FmMakeFolders(drive);
    return FM_OK;
}

int FmSetReadOnly(tFmDrive *drive, const char *path, int flag)
{
    if (!drive || !path || !drive->getAttr || !drive->setAttr)
        return FM_ERR_ARGUMENT;
    uint8_t attr = 0;
    int rc = drive->getAttr(drive, path, &attr);
    if (rc != FM_DRV_OK)
        return FmMapError(rc);
    // Only the read-only bit changes and the others are written back as read: 0x10 becomes 0x11
    // with flag 1, and 0x11 becomes 0x10 with flag 0.
    attr = (flag & 1) ? uint8_t(attr | FM_ATTR_READONLY) : uint8_t(attr & ~FM_ATTR_READONLY);
    rc = drive->setAttr(drive, path, attr);
    return FmMapError(rc);
}

// Returns a raw drive error, unlike FmSetReadOnly, so the result must not be compared with store
// results.
int FmClearReadOnly(tFmDrive *drive, const char *path)
{
    if (!drive || !path || !drive->getAttr || !drive->setAttr)
        return FM_DRV_BAD_PATH;
    uint8_t attr = 0;
    const int rc = drive->getAttr(drive, path, &attr);
    // A file that is already writable gives FM_DRV_OK without a write to the drive.
    if (rc != FM_DRV_OK || !(attr & FM_ATTR_READONLY))
        return rc;
    return drive->setAttr(drive, path, uint8_t(attr & ~FM_ATTR_READONLY));
}

int FmRemovePath(tFmDrive *drive, const char *path)
{
    if (!drive || !path || !drive->remove)
        return FM_DRV_BAD_PATH;
    // Protection is respected, not lifted: the caller gets FM_DRV_WRITE_FAILED and has to clear
    // the bit first if the file is to go.
    if (FmDrivePathReadOnly(drive, path))
        return FM_DRV_WRITE_FAILED;
    return drive->remove(drive, path);
}

int FmRemoveTree(tFmDrive *drive, const char *path)
{
    if (!drive || !path || !drive->getAttr || !drive->remove || !drive->rmDir)
        return FM_DRV_BAD_PATH;
    uint8_t attr = 0;
    int rc = drive->getAttr(drive, path, &attr);
    if (rc != FM_DRV_OK)
        return rc;
    if (!(attr & FM_ATTR_FOLDER))
        return FM_DRV_BAD_PATH;
    tRemoveState state{FM_DRV_OK};
    // The walk's own result tells only whether it ran; failures of single removals are in state
    // and are weighed after the last attempt on the folder.
    const int walked = FmWalkFolder(drive, path, 0, removeCallback, &state);
    // An empty folder has nothing to match.
    if (walked != FM_DRV_OK && walked != FM_WALK_STOPPED && walked != FM_DRV_NOT_FOUND)
        return walked;
    // Gone when the walk reported the folder itself; a drive that lists files only never does.
    int error = FM_DRV_OK;
    if (folderState(drive, path, &error) == 0)
        return FM_DRV_OK;
    rc = drive->rmDir(drive, path);
    if (rc == FM_DRV_OK)
        return FM_DRV_OK;
    // The cause met during the walk says more than the refusal of the folder, which is often just
    // its consequence: after a read-only file the result is FM_DRV_WRITE_FAILED.
    if (state.result != FM_DRV_OK)
        return state.result;
    return rc == FM_DRV_NOT_EMPTY_2 ? FM_DRV_NOT_EMPTY : rc;
}
