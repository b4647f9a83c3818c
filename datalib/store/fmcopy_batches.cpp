// Copies of many files between drives in batches that share their flushes (FmCopyFiles): each file's
// stage and each batch's, and the pipeline that writes one batch while the one before is flushed, as
// the diagram at the head of copies.h draws them.
#include "store/copies.h"

#include "store/copy_batch_policy.h"
#include "store/copy_job.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/fmpath.h"
#include "store/kinds.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>

using namespace FmCopyJob;

namespace {

// Each file and each batch keeps the stage it reached, so that a step goes by it rather than by
// which list holds the file; the stages and the moves between them are the diagram's (copies.h).

// Where a file of a batch is: down the list as far as Settled, or off it to Failed or Dropped.
enum class tFileStage
{
    Checking,
    Prepared,
    Written,       // open, not under its name
    Flushed,
    Closed,        // a file without a name stays open
    Published,     // under its name
    FolderFlushed, // its name on the medium where the drive can
    Finished,      // copied
    Settled,       // copied, and the feedback heard of it with its batch
    Failed,        // its result says which step; what it wrote went (a name whose folder could not
                   // be flushed stays)
    Dropped,       // a stop came first: nothing of it stays, its result is 0
};

// Where a batch is. FmCopyFiles holds at most three: the one being prepared and written, the one
// before it (Flushing) and the one before that (Published or Dropped).
enum class tBatchStage
{
    None, // an empty place of the pipeline
    Preparing,
    Writing,
    Flushing, // while the next is written (tBatchFlush)
    Published,
    Dropped, // a stop, or a 0 from mayPublish, came before its publication: what it wrote went
    Settled,
};

// One file of a batch: what FmCopyFiles learnt of it before its copy, and the copy.
struct tBatchFile
{
    tFmCopyItem *item = nullptr;
    int index = 0;
    char *sourcePath = nullptr;
    uint8_t attr = 0;
    // The source's attributes and size are asked just before it is written (sourceChecked false
    // until then): a file system that forgets a name it was asked about within a second or so (FAT
    // served from user space) then looks the name up once for both.
    bool sourceChecked = false;
    int64_t size = 0;
    uint32_t kind = 0;
    tFileStage stage = tFileStage::Checking;
    tCopyJob job;
};

// A batch: items[first] to items[last - 1], each as a file of the batch, and where it is.
struct tBatch
{
    std::vector<tBatchFile> files;
    int first = 0;
    int last = 0;
    tBatchStage stage = tBatchStage::None;
    // The policy of the destination as the batch began.
    const tFmBatchPolicy *policy = &FM_BATCHES_ANY_VOLUME;
    // The files of each kind's folder, counted once a batch (-1 where not counted): its own
    // temporaries change the folders, not the counts.
    int counted[FM_KIND_COUNT] = {};
};

void freeBatchFile(tBatchFile *file)
{
    std::free(file->sourcePath);
    file->sourcePath = nullptr;
}

// The files of the kind's folder as the batch counted them; -1 where not counted yet, or for no kind.
int folderFiles(const tBatch &batch, uint32_t kind)
{
    return kind < FM_KIND_COUNT ? batch.counted[kind] : -1;
}

// Whether a batch of the policy that holds files files ends before its next file, which goes into a
// kind folder of folderFiles files (-1: not counted yet).
bool batchFull(const tFmBatchPolicy &policy, int files, int folderFiles)
{
    return files >= policy.mostFiles ||
           (files >= policy.filesIntoFewFolder && folderFiles < policy.fewFolderFiles);
}

// Where the new files of a batch are written under a temporary name (a volume without files that
// have no name), each goes beside its kind folder, in the store's top folder, as the batch's policy
// places it.
void placeTemporaries(tBatch &batch)
{
    const tFmBatchPolicy &policy = *batch.policy;
    int newFiles = 0;
    for (const tBatchFile &file : batch.files)
        newFiles += file.stage == tFileStage::Prepared && file.job.freeName;
    for (tBatchFile &file : batch.files)
        file.job.besideFolder =
            file.stage == tFileStage::Prepared && file.job.freeName &&
            (policy.alwaysBeside || batch.counted[file.kind] >= policy.besideFolderFrom + newFiles);
}

// The source's attributes and size, asked once; store result.
int checkSource(tFmDrive *source, tBatchFile *file)
{
    if (file->sourceChecked)
        return FM_OK;
    const int rc = sourceAttributes(source, file->sourcePath, &file->attr);
    if (rc != FM_OK)
        return rc;
    file->size = source->fileSize ? std::max<int64_t>(source->fileSize(source, file->sourcePath), 0) : 0;
    file->sourceChecked = true;
    return FM_OK;
}

// The checks of a copy before any byte moves and its destination's name: a new file of the source's
// kind (its own name where free, else the first free number; pending more files of that kind
// already written in the batch), or the file of overId it replaces. Store result.
int prepareFile(tFmDrive *source, tFmDrive *destination, tBatchFile *file, int pendingOfKind, int *counted)
{
    tFmCopyItem *item = file->item;
    const bool over = item->overId != 0;
    if (!FmIsValidId(item->sourceId) || (over && !FmIsValidId(item->overId)) ||
        (over && source == destination && item->sourceId == item->overId))
        return FM_ERR_BAD_ID;
    FmLockDrive(source);
    if (destination != source)
        FmLockDrive(destination);
    const bool busy = slotHolds(source, item->sourceId) || (over && slotHolds(destination, item->overId));
    if (destination != source)
        FmUnlockDrive(destination);
    FmUnlockDrive(source);
    if (busy)
        return FM_ERR_FILE_OPEN;

    int rc = FM_OK;
    file->sourcePath = FmPathById(source, item->sourceId, &rc);
    if (!file->sourcePath)
        return rc;
    file->job.sourcePath = file->sourcePath;
    file->kind = FmIdKind(item->sourceId);
    // Bytes read a moment before are copied as they are: the source is not looked at again.
    if (item->sourceBytes) {
        file->job.given = static_cast<const char *>(item->sourceBytes);
        file->job.total = item->sourceLength;
        file->job.read = item->sourceRead;
        file->attr = item->sourceAttr;
        file->size = item->sourceLength;
        file->sourceChecked = true;
    }
    if (over) {
        char *destinationPath = FmPathById(destination, item->overId, &rc);
        if (!destinationPath)
            return rc;
        std::memcpy(file->job.destinationPath, destinationPath, FM_PATH_SIZE);
        std::free(destinationPath);
        uint8_t destinationAttr = 0;
        if (sameFile(destination, file->job.destinationPath, source, file->sourcePath))
            return FM_ERR_BAD_ID;
        if (!destination->getAttr)
            return FM_ERR_ARGUMENT;
        const int got = destination->getAttr(destination, file->job.destinationPath, &destinationAttr);
        if (got != FM_DRV_OK)
            return FmMapError(got);
        if (destinationAttr & FM_ATTR_READONLY)
            return FmMapError(FM_DRV_WRITE_FAILED); // never unprotected to be written over
        return checkSource(source, file);
    }
    // Counted once a batch: its own temporaries change the folder, not the count.
    if (counted[file->kind] < 0)
        counted[file->kind] = FmCountKind(destination, file->kind, nullptr);
    if (counted[file->kind] + pendingOfKind >= FmKindTable[file->kind].maximum)
        return FM_ERR_NOT_FOUND;
    file->job.freeName = true;
    // A copy that takes its name once written (a drive with rename) chooses it then, under the kind
    // folder's hold: until then its path is the source's name in the kind folder, which it is
    // written beside. Its source is looked at just before it is written (checkSource).
    char folder[FM_PATH_SIZE];
    FmKindFolder(file->kind, folder);
    const int length = std::snprintf(file->job.destinationPath, FM_PATH_SIZE, "%s/%s", folder,
                                     FmPathBaseName(file->sourcePath));
    if (destination->rename && length > 0 && length < FM_PATH_SIZE)
        return FM_OK;
    // Elsewhere the name is chosen now: the attributes are read first, so that this failure costs no
    // name.
    rc = checkSource(source, file);
    if (rc != FM_OK)
        return rc;
    char *destinationPath = FmNewFileName(destination, file->kind, FmPathBaseName(file->sourcePath), &rc);
    if (!destinationPath)
        return rc;
    std::memcpy(file->job.destinationPath, destinationPath, FM_PATH_SIZE);
    std::free(destinationPath);
    return FM_OK;
}

// After its publication: the read-only bit of the source (set on a new file, taken over by a
// replaced one), and a new file's id. Store result; a copy that cannot take the bit goes.
int finishFile(tFmDrive *destination, tBatchFile *file)
{
    tFmCopyItem *item = file->item;
    const bool over = item->overId != 0;
    const char *path = file->job.destinationPath;
    if (over || (file->attr & FM_ATTR_READONLY)) {
        const int rc = FmSetReadOnly(destination, path, file->attr & FM_ATTR_READONLY);
        if (rc != FM_OK) {
            destination->remove(destination, path);
            return rc;
        }
    }
    if (!over)
        item->newId = FmMakeFileId(file->kind, path);
    item->read = file->job.read;
    return FM_OK;
}

bool mayGoOn(const tFmCopyFeedback *feedback)
{
    return !feedback || !feedback->goOn || feedback->goOn(feedback->context);
}

bool mayPublish(const tFmCopyFeedback *feedback)
{
    return !feedback || !feedback->mayPublish || feedback->mayPublish(feedback->context);
}

// A file that a step failed: drive error, which its result answers mapped.
void failFile(tBatchFile *file, int driveError)
{
    file->item->result = FmMapError(driveError);
    file->stage = tFileStage::Failed;
}

// A file that a stop came before: not copied, its result 0.
void dropFile(tBatchFile *file)
{
    file->item->result = 0;
    file->stage = tFileStage::Dropped;
}

// Drops the written files of a batch that is not to be published, unflushed (or flushed, before
// they take their names); their result is 0, not copied.
void dropBatch(tFmDrive *destination, tBatch &batch)
{
    for (tBatchFile &file : batch.files) {
        if (file.stage != tFileStage::Written && file.stage != tFileStage::Flushed)
            continue;
        dropCopy(destination, &file.job);
        dropFile(&file);
    }
    batch.stage = tBatchStage::Dropped;
}

// Closes and publishes the written files of a batch once flushed has the answer of each one's
// flush (the files of the flush's jobs, in order): they take their names only once all of them
// that are to be published are on the medium. False when the feedback stopped the batch before its
// publication (its files then go).
bool publishBatch(tFmDrive *destination, tBatch &batch, const std::vector<int> &flushed,
                  const tFmCopyFeedback *feedback)
{
    size_t job = 0;
    bool any = false;
    for (tBatchFile &file : batch.files) {
        if (file.stage != tFileStage::Written)
            continue;
        const int rc = job < flushed.size() ? flushed[job] : FM_DRV_WRITE_FAILED;
        ++job;
        if (rc == FM_DRV_OK) {
            file.stage = tFileStage::Flushed;
            any = true;
            continue;
        }
        dropCopy(destination, &file.job);
        failFile(&file, rc);
    }
    if (any && !mayPublish(feedback)) {
        dropBatch(destination, batch);
        return false;
    }
    for (tBatchFile &file : batch.files) {
        if (file.stage != tFileStage::Flushed)
            continue;
        const int rc = closeCopy(destination, &file.job);
        if (rc == FM_DRV_OK)
            file.stage = tFileStage::Closed;
        else
            failFile(&file, rc);
    }
    // The renames, with the hold of a kind folder taken once for a run of new files of its kind.
    tNewNames names;
    for (tBatchFile &file : batch.files) {
        if (file.stage != tFileStage::Closed)
            continue;
        const int rc =
            publishCopy(destination, &file.job, file.item->overId ? FM_KIND_COUNT : file.kind, &names);
        if (rc == FM_DRV_OK)
            file.stage = tFileStage::Published;
        else
            failFile(&file, rc);
    }
    releaseNewNames(destination, &names);
    batch.stage = tBatchStage::Published;
    return true;
}

// Flushes once each folder that holds the published files of the batch, or with beside the folder
// that held the temporaries written beside their folders; a folder that cannot be flushed fails
// the copies concerned (they keep their names).
void flushFoldersOf(tFmDrive *destination, tBatch &batch, bool beside)
{
    std::vector<tBatchFile> &files = batch.files;
    const auto concerned = [beside](const tBatchFile &file) {
        return file.stage == tFileStage::Published && (!beside || file.job.besideFolder);
    };
    for (size_t i = 0; i < files.size(); ++i) {
        const char *path = files[i].job.destinationPath;
        if (!concerned(files[i]))
            continue;
        bool first = true;
        for (size_t j = 0; j < i && first; ++j)
            first = !(concerned(files[j]) && sameFolder(files[j].job.destinationPath, path));
        // The drive flushes the folder that holds the path it is given.
        char folder[FM_PATH_SIZE];
        if (!first || (beside && !FmPathSlice(path, 0, -2, folder)))
            continue;
        const int rc = destination->flushFolder(destination, beside ? folder : path);
        if (rc == FM_DRV_OK)
            continue;
        for (size_t j = i + 1; j < files.size(); ++j)
            if (concerned(files[j]) && sameFolder(files[j].job.destinationPath, path))
                failFile(&files[j], rc);
        failFile(&files[i], rc);
    }
}

// Settles a published or dropped batch: unless onMedium (a flush of the whole volume came after its
// renames), each folder is flushed once, and a folder that cannot be fails the copies that went
// into it (they keep their names); then the copies take their read-only bits and the feedback
// hears of the batch. An empty place, or a batch settled already, stays as it is.
void settleBatch(tFmDrive *destination, tBatch &batch, bool onMedium, const tFmCopyFeedback *feedback)
{
    if (batch.stage != tBatchStage::Published && batch.stage != tBatchStage::Dropped)
        return;
    // The folders that held temporaries beside the new files' folders first: where the medium then
    // keeps only one of a file's two entries, it is its temporary's removal, not a second name.
    if (!onMedium && destination->flushFolder && destination->rename) {
        flushFoldersOf(destination, batch, true);
        flushFoldersOf(destination, batch, false);
    }
    for (tBatchFile &file : batch.files)
        if (file.stage == tFileStage::Published)
            file.stage = tFileStage::FolderFlushed;
    for (tBatchFile &file : batch.files) {
        if (file.stage == tFileStage::FolderFlushed) {
            file.item->result = finishFile(destination, &file);
            file.stage = file.item->result == FM_OK ? tFileStage::Finished : tFileStage::Failed;
        }
        freeBatchFile(&file);
    }
    // Every file of the batch has its final result.
    for (tBatchFile &file : batch.files)
        if (file.stage == tFileStage::Finished)
            file.stage = tFileStage::Settled;
    batch.stage = tBatchStage::Settled;
    if (feedback && feedback->settled && batch.last > batch.first)
        feedback->settled(batch.first, batch.last, feedback->context);
    batch.files.clear();
}

// The flush of a written batch: on a thread of its own while the next batch is written, where
// another batch follows, as the flush waits for the medium and the writes for the program.
struct tBatchFlush
{
    tFmDrive *destination = nullptr;
    std::vector<tCopyJob *> jobs;
    int result = FM_DRV_OK;
    std::vector<int> each; // of each job
    int wholeVolume = 0;
    std::atomic<bool> done{false};
    pthread_t thread{};
    bool threaded = false; // a thread runs it, to be joined

    static void *run(void *self)
    {
        auto *flush = static_cast<tBatchFlush *>(self);
        flush->result = flushCopies(flush->destination, flush->jobs, &flush->wholeVolume, &flush->each);
        flush->done.store(true, std::memory_order_release);
        return nullptr;
    }
    // Where no thread can start, the flush is made here.
    void start(tFmDrive *drive, tBatch &batch, bool alongside)
    {
        destination = drive;
        jobs.clear();
        for (tBatchFile &file : batch.files)
            if (file.stage == tFileStage::Written)
                jobs.push_back(&file.job);
        result = FM_DRV_OK;
        wholeVolume = 0;
        done.store(false, std::memory_order_relaxed);
        threaded = alongside && pthread_create(&thread, nullptr, run, this) == 0;
        if (!threaded)
            run(this);
    }
    bool finished() const { return done.load(std::memory_order_acquire); }
    // The flush's drive error, once it is over.
    int wait()
    {
        if (threaded)
            pthread_join(thread, nullptr);
        threaded = false;
        return result;
    }
};

// One FmCopyFiles: its items and feedback, the batches of its pipeline, and how far it went.
struct tCopyFiles
{
    tFmDrive *source = nullptr;
    tFmDrive *destination = nullptr;
    tFmCopyItem *items = nullptr;
    int count = 0;
    const tFmCopyFeedback *feedback = nullptr;
    int next = 0; // the first item not taken into a batch yet
    // A stop came (goOn or mayPublish answered 0): no file is written after it.
    bool stopped = false;
    tBatch published;  // the batch before the written one, until it settles
    tBatch written;    // the batch before the one under way, until its files have their names
    tBatchFlush flush; // of the written batch
    // The most files of a batch.
    int batchFiles = FM_BATCH_FILES;
    // A file tried again for want of a descriptor, and the batch size to keep to once its open
    // succeeds with fewer files open: an open that fails for another reason changes no batch.
    int retried = -1;
    int retriedFiles = 0;
};

// Once the written batch's flush is over, the batch published before it settles (on the medium
// with that flush where it flushed the whole volume) and the written batch takes its names,
// becoming the published one and leaving its place empty. False when the feedback stopped the
// copies at its publication.
bool publishWritten(tCopyFiles &copy)
{
    const int flushed = copy.flush.wait();
    settleBatch(copy.destination, copy.published, flushed == FM_DRV_OK && copy.flush.wholeVolume,
                copy.feedback);
    const bool goOn = publishBatch(copy.destination, copy.written, copy.flush.each, copy.feedback);
    copy.published = std::move(copy.written);
    copy.written = tBatch{};
    return goOn;
}

// The files of the written batch that hold a descriptor while it is flushed.
int openFiles(const tBatch &written)
{
    if (written.stage != tBatchStage::Flushing)
        return 0;
    int open = 0;
    for (const tBatchFile &file : written.files)
        open += file.stage == tFileStage::Written;
    return open;
}

// The files of a batch: two batches are open at once, a descriptor for each of their files, and
// they take at most half of the process's limit, leaving the rest to the program.
int batchFilesWithin()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return FM_BATCH_FILES;
    return int(std::min<rlim_t>(std::max<rlim_t>(limit.rlim_cur / 4, 1), FM_BATCH_FILES));
}

// Takes the next items into the batch with their checks and names, while no temporary of the
// batch changes the folders: they are answered from one walk of each. The batch holds at most
// copy.batchFiles files, and no more than its policy lets into the folders of its files, and ends
// once they hold FM_BATCH_BYTES, as far as their sizes are known here (the rest is cut as the batch
// is written); a file of that size is a batch of its own.
void prepareBatch(tCopyFiles &copy, tBatch &batch)
{
    batch.files.reserve(size_t(std::min(copy.count - copy.next, copy.batchFiles)));
    uint64_t bytes = 0;
    int prepared = 0;
    while (copy.next < copy.count && prepared < copy.batchFiles && bytes < FM_BATCH_BYTES) {
        if (batchFull(*batch.policy, prepared, folderFiles(batch, FmIdKind(copy.items[copy.next].sourceId))))
            break;
        if (!mayGoOn(copy.feedback)) {
            copy.stopped = true;
            break;
        }
        tBatchFile file;
        file.item = &copy.items[copy.next];
        file.index = copy.next;
        // The new files of this batch so far and those of the batch before, which are not in
        // their folder yet, count towards the kind's maximum.
        int pendingOfKind = 0;
        const uint32_t kind = FmIdKind(file.item->sourceId);
        for (const tBatchFile &other : batch.files)
            pendingOfKind += other.stage == tFileStage::Prepared && !other.item->overId && other.kind == kind;
        for (const tBatchFile &other : copy.written.files)
            pendingOfKind += other.stage == tFileStage::Written && !other.item->overId && other.kind == kind;
        const int rc = prepareFile(copy.source, copy.destination, &file,
                                   file.item->overId ? 0 : pendingOfKind, batch.counted);
        // A large file is a batch of its own (one whose size is not asked yet is found so as the
        // batch is written).
        if (prepared > 0 && rc == FM_OK && uint64_t(file.size) >= FM_BATCH_BYTES) {
            freeBatchFile(&file);
            break;
        }
        ++copy.next;
        file.stage = rc == FM_OK ? tFileStage::Prepared : tFileStage::Failed;
        file.item->result = rc == FM_OK ? kNotDoneYet : rc;
        if (file.stage == tFileStage::Prepared) {
            ++prepared;
            bytes += uint64_t(file.size);
        }
        batch.files.push_back(file);
    }
}

// Writes the prepared files of the batch one after the other, each source looked at just before it
// is opened; before each, the batch before takes its names where its flush is over. The batch ends
// early at a file of FM_BATCH_BYTES or more, or once its files hold that many, at a file whose open
// found no descriptor while files of the copy held some, and where the volume turns out, as the
// batch is written, to need smaller batches than the policy it began with, once the files that went
// under temporaries fill a batch of the smaller one: the files from there on go to the next batch.
void writeBatch(tCopyFiles &copy, tBatch &batch)
{
    int writtenHere = 0;
    uint64_t bytes = 0;                // of the files written here
    int temporaries = 0;               // files of the batch written under a temporary name
    size_t again = batch.files.size(); // the first file to be tried again in the next batch
    for (size_t i = 0; i < batch.files.size(); ++i) {
        tBatchFile &file = batch.files[i];
        // The batch before takes its names as soon as it is on the medium.
        if (copy.written.stage == tBatchStage::Flushing && copy.flush.finished() && !publishWritten(copy))
            copy.stopped = true;
        if (file.stage != tFileStage::Prepared)
            continue;
        if (copy.stopped || !mayGoOn(copy.feedback)) {
            copy.stopped = true;
            dropFile(&file);
            continue;
        }
        const int checked = checkSource(copy.source, &file);
        if (checked != FM_OK) {
            file.item->result = checked;
            file.stage = tFileStage::Failed;
            continue;
        }
        // A large file is a batch of its own, and a batch ends once its files hold FM_BATCH_BYTES.
        if (writtenHere > 0 && (uint64_t(file.size) >= FM_BATCH_BYTES || bytes >= FM_BATCH_BYTES)) {
            again = i;
            break;
        }
        if (copy.feedback && copy.feedback->starting)
            copy.feedback->starting(file.index, copy.feedback->context);
        tSteps steps;
        steps.feedback = copy.feedback;
        steps.index = file.index;
        const int copied = writeCopy(copy.destination, &file.job, copy.source, steps);
        const int open = writtenHere + openFiles(copy.written);
        // An open that fails while files of the copy hold descriptors may have found none left:
        // the batch ends here, and the file is tried again once fewer are open.
        if (copied == FM_DRV_OPEN_FAILED && open > 0) {
            again = i;
            copy.retried = file.index;
            copy.retriedFiles = std::max(1, open / 2);
            break;
        }
        if (copied == FM_DRV_OK && file.index == copy.retried)
            copy.batchFiles = std::min(copy.batchFiles, copy.retriedFiles);
        if (copied == FM_DRV_OK) {
            file.stage = tFileStage::Written;
            ++writtenHere;
            bytes += uint64_t(file.size);
        } else if (copied == kStopped) {
            copy.stopped = true;
            dropFile(&file);
        } else {
            failFile(&file, copied);
        }
        // A volume found to keep no files without a name as this batch is written, whose policy
        // has smaller batches: once its temporaries fill one, the rest waits for the next batch.
        temporaries += file.stage == tFileStage::Written && file.job.writing == tWriting::Temporary;
        const tFmBatchPolicy &learnt = FmBatchPolicyOf(copy.destination);
        if (learnt.mostFiles < batch.policy->mostFiles &&
            batchFull(learnt, temporaries, folderFiles(batch, file.kind))) {
            again = i + 1;
            break;
        }
    }
    if (again < batch.files.size()) {
        copy.next = batch.files[again].index;
        for (size_t i = again; i < batch.files.size(); ++i) {
            batch.files[i].item->result = kNotDoneYet;
            freeBatchFile(&batch.files[i]);
        }
        batch.files.resize(again);
    }
    batch.last = copy.next;
}

// Once the batch is written, the batch before takes its names before this batch's flush starts,
// which puts them on the medium too where it flushes the whole volume, and this batch's flush
// starts: it is the written batch. After a stop, what is not to be published goes unflushed: this
// batch at once, the batch before once the flush it began is over, after the batch published
// before it settled; false then, every batch settled.
bool flushBatch(tCopyFiles &copy, tBatch &batch)
{
    // After a stop, what is not to be published is dropped without a flush.
    bool drop = copy.stopped && !mayPublish(copy.feedback);
    if (!drop && copy.written.stage == tBatchStage::Flushing && !publishWritten(copy))
        copy.stopped = drop = true;
    // A stop that came while the last file's bytes or the batch before's names were written.
    if (!drop && !copy.stopped && !mayGoOn(copy.feedback)) {
        copy.stopped = true;
        drop = !mayPublish(copy.feedback);
    }
    if (drop) {
        dropBatch(copy.destination, batch);
        settleBatch(copy.destination, copy.published, false, copy.feedback);
        if (copy.written.stage == tBatchStage::Flushing) {
            copy.flush.wait();
            dropBatch(copy.destination, copy.written);
            settleBatch(copy.destination, copy.written, false, copy.feedback);
        }
        settleBatch(copy.destination, batch, false, copy.feedback);
        return false;
    }
    batch.stage = tBatchStage::Flushing;
    copy.written = std::move(batch);
    copy.flush.start(copy.destination, copy.written, copy.next < copy.count);
    return true;
}

} // namespace

int FmCopyFiles(tFmDrive *source, tFmDrive *destination, tFmCopyItem *items, int count,
                const tFmCopyFeedback *feedback)
{
    if (!items || count <= 0)
        return 0;
    for (int i = 0; i < count; ++i) {
        items[i].newId = kNoId;
        items[i].result = source && destination ? kNotDoneYet : FM_ERR_ARGUMENT;
    }
    if (!source || !destination)
        return 0;
    tCopyFiles copy;
    copy.source = source;
    copy.destination = destination;
    copy.items = items;
    copy.count = count;
    copy.feedback = feedback;
    copy.batchFiles = batchFilesWithin();
    while (copy.next < count && !copy.stopped) {
        // One operation a batch: what the drives resolved for one file serves the next.
        tFmOperation onSource(source), onDestination(destination);
        tBatch batch;
        batch.first = copy.next;
        batch.stage = tBatchStage::Preparing;
        std::fill(std::begin(batch.counted), std::end(batch.counted), -1);
        // As far as the copies learnt the destination: the first batch onto a drive learns as it
        // writes whether batches there are to stay small.
        batch.policy = &FmBatchPolicyOf(destination);
        prepareBatch(copy, batch);
        placeTemporaries(batch);
        batch.stage = tBatchStage::Writing;
        writeBatch(copy, batch);
        if (!flushBatch(copy, batch))
            break;
    }
    {
        tFmOperation onSource(source), onDestination(destination);
        if (copy.written.stage == tBatchStage::Flushing)
            publishWritten(copy);
        settleBatch(destination, copy.published, false, feedback);
    }
    int copied = 0;
    for (int i = 0; i < count; ++i) {
        // An item the copy never reached is not copied.
        if (items[i].result == kNotDoneYet)
            items[i].result = 0;
        copied += items[i].result == FM_OK;
    }
    return copied;
}
