// A local-disk drive whose slots can be made to fail: the Nth write or read (a step of the
// in-system copy counts as both), the flush to the medium, the close (as a full disk shows at the
// flush), every removal (a volume pulled), every write kept at half its bytes though answered in
// full, with the error word cleared as another thread would, the flush of many files at once (every
// one or the Nth), the Nth rename (either kind, or the link that names a file written without a
// name), the flush of a folder; it can report files as write-protected, fix the free space, go
// without a rename slot or without files that have no name, or refuse as a FAT volume does both
// those files and the rename that does not replace (counting what it was asked), and tells a hook
// of each step before it is made (a batch's flush from the thread that makes it) and of each name
// a file took, once it has it. One at a time; FaultDriveTest gives each test one over the fixture's
// folder.
#pragma once

#include "drive_fixture.h"
#include "store/attach.h"
#include "store/drive.h"
#include "store/filestore.h"
#include "store/localdrive.h"
#include "store/publication.h"

#include <QString>

#include <atomic>
#include <cstring>
#include <functional>
#include <set>
#include <string>

struct FaultDrive
{
    tFmDrive drive;
    int failWriteAt = 0; // 1-based; 0 never
    int failReadAt = 0;
    bool failClose = false;
    bool failFlush = false;
    bool failRemove = false;          // removals fail, and this program's hold on the file goes with them
    bool clearErrorOnFailure = false; // a failing slot leaves the error word 0
    bool halfWrites = false;          // the write slot answers every item but writes half the bytes
    std::set<std::string> protectedPaths;
    int setAttrCalls = 0;
    bool fixedSpace = false;
    uint32_t freeBytes = 0;
    int writeCalls = 0;
    int readCalls = 0;
    int copyCalls = 0; // steps of the in-system copy
    int flushCalls = 0;
    bool failFlushFiles = false;
    int failFlushFilesAt = 0; // 1-based; 0 never
    bool failFlushFolder = false;
    int failRenameAt = 0; // 1-based, renames of both kinds and links of unnamed files; 0 never
    int flushFilesCalls = 0;
    std::atomic<int> flushFilesDone{0}; // flushes of many files over, failed or not
    int flushFolderCalls = 0;
    int renameCalls = 0;
    bool refuseAsFat = false; // no files without a name, no rename that does not replace
    int renameNewCalls = 0;   // asked of renameNew, refused ones included
    int openUnnamedCalls = 0;
    int exclusiveCreates = 0; // creates that fail where the name is taken (mode text with 'x')
    // Told "write", "flush", "flushFiles", "rename" or "flushFolder" before each such step, and "named" once
    // a rename, a link or an exclusive create gave a file a name that is not a temporary's.
    std::function<void(const char *)> beforeStep;

    static FaultDrive *&current()
    {
        static FaultDrive *instance = nullptr;
        return instance;
    }

    explicit FaultDrive(const QString *root)
    {
        std::memset(&drive, 0, sizeof drive);
        LocalDriveBind(&drive, root);
        drive.write = write;
        drive.read = read;
        drive.close = close;
        drive.flush = flush;
        drive.remove = remove;
        drive.copyRange = copyRange;
        drive.getAttr = getAttr;
        drive.setAttr = setAttr;
        drive.getSpace = getSpace;
        drive.flushFiles = flushFiles;
        drive.flushFolder = flushFolder;
        drive.rename = rename;
        drive.renameNew = renameNew;
        drive.linkNew = linkNew;
        drive.open = open;
        drive.openUnnamed = openUnnamed;
        current() = this;
    }

    // New files go under named temporaries, as on a volume that keeps no unnamed files.
    void withoutUnnamedFiles() { drive.openUnnamed = nullptr; }
    // As a FAT volume: files without a name and the rename that does not replace are refused.
    void asFat() { refuseAsFat = true; }

    ~FaultDrive()
    {
        FmDetachDrive(&drive);
        current() = nullptr;
    }

    FaultDrive(const FaultDrive &) = delete;
    FaultDrive &operator=(const FaultDrive &) = delete;

    static std::string key(const char *path)
    {
        std::string text = path ? path : "";
        for (char &c : text) {
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        }
        return text;
    }

    static uint32_t failed(tFmDrive *d, int error)
    {
        d->error = current()->clearErrorOnFailure ? 0 : error;
        return 0;
    }

    static uint32_t write(tFmDrive *d, const void *buffer, uint32_t size, uint32_t count, void *handle)
    {
        FaultDrive *self = current();
        self->step("write");
        if (++self->writeCalls == self->failWriteAt)
            return failed(d, FM_DRV_WRITE_FAILED);
        if (self->halfWrites) {
            LocalDriveWrite(d, buffer, 1, size * count / 2, handle);
            d->error = 0;
            return count;
        }
        return LocalDriveWrite(d, buffer, size, count, handle);
    }

    static uint32_t read(tFmDrive *d, void *buffer, uint32_t size, uint32_t count, void *handle)
    {
        FaultDrive *self = current();
        if (++self->readCalls == self->failReadAt)
            return failed(d, FM_DRV_READ_FAILED);
        return LocalDriveRead(d, buffer, size, count, handle);
    }

    static int close(tFmDrive *d, void *handle)
    {
        const int rc = LocalDriveClose(d, handle);
        if (current()->failClose) {
            failed(d, FM_DRV_WRITE_FAILED);
            return FM_DRV_WRITE_FAILED;
        }
        return rc;
    }

    static int flush(tFmDrive *d, void *handle)
    {
        FaultDrive *self = current();
        self->step("flush");
        ++self->flushCalls;
        if (self->failFlush) {
            failed(d, FM_DRV_WRITE_FAILED);
            return FM_DRV_WRITE_FAILED;
        }
        return LocalDriveFlush(d, handle);
    }

    void step(const char *what)
    {
        if (beforeStep)
            beforeStep(what);
    }

    static int flushFiles(tFmDrive *d, void *const *handles, int count, int *wholeVolume)
    {
        *wholeVolume = 0;
        FaultDrive *self = current();
        self->step("flushFiles");
        ++self->flushFilesCalls;
        const int rc = self->failFlushFiles || self->flushFilesCalls == self->failFlushFilesAt
                           ? FM_DRV_WRITE_FAILED
                           : LocalDriveFlushFiles(d, handles, count, wholeVolume);
        if (rc != FM_DRV_OK)
            failed(d, rc);
        ++self->flushFilesDone;
        return rc;
    }

    static int flushFolder(tFmDrive *d, const char *path)
    {
        FaultDrive *self = current();
        self->step("flushFolder");
        ++self->flushFolderCalls;
        if (self->failFlushFolder) {
            failed(d, FM_DRV_WRITE_FAILED);
            return FM_DRV_WRITE_FAILED;
        }
        return LocalDriveFlushFolder(d, path);
    }

    static bool renameFails(tFmDrive *d)
    {
        FaultDrive *self = current();
        self->step("rename");
        if (++self->renameCalls != self->failRenameAt)
            return false;
        failed(d, FM_DRV_WRITE_FAILED);
        return true;
    }

    // The answer of a call that may have given a file its name; the hook hears of the name.
    static int named(int rc)
    {
        if (rc == FM_DRV_OK)
            current()->step("named");
        return rc;
    }

    static int rename(tFmDrive *d, const char *oldPath, const char *newPath)
    {
        return renameFails(d) ? FM_DRV_WRITE_FAILED : named(LocalDriveRename(d, oldPath, newPath));
    }

    static int renameNew(tFmDrive *d, const char *oldPath, const char *newPath)
    {
        FaultDrive *self = current();
        ++self->renameNewCalls;
        if (self->refuseAsFat)
            return d->error = FM_DRV_UNSUPPORTED;
        return renameFails(d) ? FM_DRV_WRITE_FAILED : named(LocalDriveRenameNew(d, oldPath, newPath));
    }

    static int linkNew(tFmDrive *d, void *handle, const char *newPath)
    {
        return renameFails(d) ? FM_DRV_WRITE_FAILED : named(LocalDriveLinkNew(d, handle, newPath));
    }

    static void *open(tFmDrive *d, const char *path, const char *mode)
    {
        const bool exclusive = mode && mode[0] != 'r' && std::strchr(mode, 'x');
        void *handle = LocalDriveOpen(d, path, mode);
        const char *slash = path ? std::strrchr(path, '/') : nullptr;
        if (exclusive)
            ++current()->exclusiveCreates;
        if (exclusive && handle && !FmIsTempName(slash ? slash + 1 : path))
            current()->step("named");
        return handle;
    }

    static void *openUnnamed(tFmDrive *d, const char *path)
    {
        FaultDrive *self = current();
        ++self->openUnnamedCalls;
        if (self->refuseAsFat) {
            d->error = FM_DRV_UNSUPPORTED;
            return nullptr;
        }
        return LocalDriveOpenUnnamed(d, path);
    }

    static int remove(tFmDrive *d, const char *path)
    {
        if (!current()->failRemove)
            return LocalDriveRemove(d, path);
        LocalDriveDropHold(d, path);
        return failed(d, FM_DRV_WRITE_FAILED), FM_DRV_WRITE_FAILED;
    }

    // Faults of writes and reads fail a step of the in-system copy too; halved writes need the
    // write slot, so such a drive copies by read and write.
    static int copyRange(tFmDrive *destination, void *output, tFmDrive *source, void *input, uint32_t bytes,
                         uint32_t *moved)
    {
        FaultDrive *self = current();
        *moved = 0;
        ++self->copyCalls;
        if (self->halfWrites)
            return FM_DRV_UNSUPPORTED;
        if (++self->writeCalls == self->failWriteAt)
            return failed(destination, FM_DRV_WRITE_FAILED), FM_DRV_WRITE_FAILED;
        if (++self->readCalls == self->failReadAt)
            return failed(destination, FM_DRV_READ_FAILED), FM_DRV_READ_FAILED;
        return LocalDriveCopyRange(destination, output, source, input, bytes, moved);
    }

    static int getAttr(tFmDrive *d, const char *path, uint8_t *attr)
    {
        const int rc = LocalDriveGetAttr(d, path, attr);
        if (rc == FM_DRV_OK && attr && current()->protectedPaths.count(key(path)))
            *attr |= FM_ATTR_READONLY;
        return rc;
    }

    static int setAttr(tFmDrive *d, const char *path, uint8_t attr)
    {
        FaultDrive *self = current();
        ++self->setAttrCalls;
        if (attr & FM_ATTR_READONLY)
            self->protectedPaths.insert(key(path));
        else
            self->protectedPaths.erase(key(path));
        return LocalDriveSetAttr(d, path, attr);
    }

    static int getSpace(tFmDrive *d, tFmSpace *space)
    {
        FaultDrive *self = current();
        if (!self->fixedSpace)
            return LocalDriveGetSpace(d, space);
        std::memset(space, 0, sizeof *space);
        space->freeLow = self->freeBytes;
        space->totalLow = self->freeBytes;
        d->error = 0;
        return 0;
    }
};

// The root's drive seen through a FaultDrive, attached for each test.
class FaultDriveTest : public DriveTest
{
protected:
    void SetUp() override
    {
        DriveTest::SetUp();
        faulty = new FaultDrive(&root);
        ASSERT_EQ(FmAttachDrive(&faulty->drive), 1);
    }
    void TearDown() override
    {
        delete faulty;
        DriveTest::TearDown();
    }
    FaultDrive *faulty = nullptr;
};
