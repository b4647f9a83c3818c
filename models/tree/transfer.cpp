#include "tree/transfer.h"

#include "tree/driveworkers.h"
#include "tree/removal.h"
#include "tree/storage.h"

#include "store/copies.h"
#include "store/copy_batch_policy.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"

#include <QSemaphore>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <memory>
#include <vector>

namespace Ostrel {
namespace Models {

namespace {

// What a job's worker and the waiting thread share. The gate orders a batch's publication against
// the end of the wait, so that after the wait no file is published that it did not count; its
// states and the feedback that moves them are in the diagram at the head of store/copies.h.
struct JobState
{
    enum Gate
    {
        Open = 0,
        Publishing = 1,
        Closed = 2
    };
    std::vector<tFmCopyItem> items;
    // The bytes some items are copied from, held as long as the worker may read them.
    std::vector<QByteArray> given;
    std::atomic<bool> stop{false};
    std::atomic<int> gate{Open};
    std::atomic<int> settled{0}; // items[0 .. settled - 1] have their final results
    std::atomic<int> begun{0};   // items[0 .. begun - 1] were begun, or passed over for a failed check
    std::atomic<int> current{-1};
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> total{0};
    QSemaphore ended;

    static JobState *of(void *context) { return static_cast<JobState *>(context); }

    static int goOn(void *context) { return !of(context)->stop.load(); }
    // 0 once the job is stopped or the wait closed the gate: FmCopyFiles then drops what it has not
    // published (tFmCopyFeedback::mayPublish).
    static int mayPublish(void *context)
    {
        JobState *state = of(context);
        int open = Open;
        return !state->stop.load() && state->gate.compare_exchange_strong(open, Publishing);
    }
    static void starting(int index, void *context)
    {
        JobState *state = of(context);
        state->begun.store(std::max(state->begun.load(), index + 1));
    }
    static void written(int index, uint64_t done, uint64_t total, void *context)
    {
        JobState *state = of(context);
        state->total.store(total);
        state->done.store(done);
        state->current.store(index);
    }
    // The items up to last have their final results (tFmCopyFeedback::settled): the gate opens
    // for the next batch.
    static void settledUpTo(int, int last, void *context)
    {
        JobState *state = of(context);
        state->settled.store(last);
        int publishing = Publishing;
        state->gate.compare_exchange_strong(publishing, Open);
    }

    // The files begun: a file counts as its copy begins, except one large enough to be a batch of
    // its own, which counts by the share of its bytes written until it settles.
    double filesBegun() const
    {
        const int files = begun.load();
        const uint64_t bytes = total.load();
        const bool alone = files > settled.load() && current.load() == files - 1 && bytes >= FM_BATCH_BYTES;
        return alone ? files - 1 + double(done.load()) / double(bytes + 1) : double(files);
    }
};

} // namespace

int Transfer::percentAfter(double files, int count)
{
    if (count <= 0)
        return 0;
    const float step = 100.0f / float(count);
    float sum = 0;
    const int whole = int(files);
    for (int i = 0; i < whole; ++i)
        sum += step;
    return int(double(sum) + (files - whole) * double(step));
}

Transfer::Transfer(Storage *target, QObject *parent) : QObject(parent), m_target(target) {}

Transfer::~Transfer() = default;

void Transfer::add(File *file, File *over)
{
    m_entries.append(Entry{file, over, file ? file->takeReadBytes() : File::ReadBytes()});
    if (over)
        m_over.insert(over);
}

QList<TreeItem *> Transfer::namesakesLeft(const QList<TreeItem *> &namesakes) const
{
    QList<TreeItem *> left;
    for (TreeItem *namesake : namesakes)
        if (!m_over.contains(namesake))
            left.append(namesake);
    return left;
}

void Transfer::addFiles(const QList<TreeItem *> &items)
{
    for (TreeItem *item : items)
        add(item && item->isFile() ? static_cast<File *>(item) : nullptr);
}

QVector<Transfer::MoveResult> Transfer::move()
{
    m_copyShare = 0.5;
    m_removalsTried = 0;
    const QVector<bool> copied = run();
    emit copiesEnded();
    const QVector<bool> removed = removeSources(copied);
    QVector<MoveResult> moved(m_entries.size(), NotCopied);
    for (int i = 0; i < moved.size(); ++i)
        moved[i] = !copied.at(i) ? NotCopied : removed.at(i) ? Moved : KeptAtSource;
    return moved;
}

QVector<bool> Transfer::removeSources(const QVector<bool> &copied)
{
    QVector<bool> removed(m_entries.size(), false);
    for (int first = 0; first < m_entries.size();) {
        Storage *source = nullptr;
        const int last = runEnd(first, &source);
        if (source)
            removeFrom(source, first, last, copied, &removed);
        first = last;
    }
    // The items leave their sections the last first.
    for (int i = m_entries.size() - 1; i >= 0; --i)
        if (removed[i] && m_entries[i].file)
            m_entries[i].file->noteRemoved();
    return removed;
}

void Transfer::removeFrom(Storage *source, int first, int last, const QVector<bool> &copied,
                          QVector<bool> *removed)
{
    QVector<quint32> ids;
    QVector<tFmFileStamp> read;
    QVector<int> entryOf;
    for (int i = first; i < last; ++i) {
        if (i < copied.size() && copied[i] && i < m_read.size() && m_read[i].known && m_entries[i].file) {
            ids.append(m_entries[i].file->fileIdx());
            read.append(m_read[i]);
            entryOf.append(i);
        }
    }
    if (entryOf.isEmpty())
        return;
    // The files are read through their QPointers once it returned. A close waits for the move to
    // return. The bar goes on with the removals, as each is tried.
    const double before = m_removalsTried;
    const QVector<bool> went = removeOnDrive(source, ids, read, [this, before](int tried) {
        m_removalsTried = before + tried;
        tellSteps(m_copySteps + (1 - m_copyShare) * m_removalsTried);
    });
    for (int k = 0; k < went.size(); ++k)
        (*removed)[entryOf[k]] = went[k];
}

void Transfer::tellSteps(double steps)
{
    const int count = m_entries.size();
    const double lead = std::clamp(m_leadIn, 0.0, 1.0);
    // Rounded, so that the last step lands on the sum the listings reach, not a hair below it.
    const double files = std::round((count * lead + (1 - lead) * steps) * 1e9) / 1e9;
    const int percent = std::max(m_lastPercent, percentAfter(files, count));
    m_lastPercent = percent;
    emit progress(percent);
}

void Transfer::cancel()
{
    m_cancel.cancel();
}

QVector<bool> Transfer::run()
{
    QVector<bool> copied(m_entries.size(), false);
    // One job per run of files from one storage.
    int first = 0;
    while (first < m_entries.size() && !m_cancel.isCancelled() && !m_endedEarly) {
        Storage *source = nullptr;
        const int last = runEnd(first, &source);
        if (source && m_target)
            runFrom(source, first, last, &copied);
        first = last;
    }
    if (m_cancel.isCancelled())
        m_endedEarly = true;
    return copied;
}

int Transfer::runEnd(int first, Storage **source) const
{
    const auto storageOf = [this](int i) {
        return m_entries[i].file ? m_entries[i].file->storage() : nullptr;
    };
    *source = storageOf(first);
    int last = first + 1;
    while (last < m_entries.size() && storageOf(last) == *source)
        ++last;
    return last;
}

void Transfer::runFrom(Storage *source, int first, int last, QVector<bool> *copied)
{
    const auto state = std::make_shared<JobState>();
    QVector<int> entryOf; // the entry of each item
    state->given.reserve(size_t(last - first));
    for (int i = first; i < last; ++i) {
        const Entry &entry = m_entries[i];
        if (!entry.file)
            continue;
        tFmCopyItem item{entry.file->fileIdx(), entry.over ? entry.over->fileIdx() : 0, 0, 0};
        if (entry.kept.kept()) {
            state->given.push_back(entry.kept.bytes);
            item.sourceBytes = state->given.back().constData();
            item.sourceLength = uint32_t(entry.kept.bytes.size());
            item.sourceAttr = entry.kept.attr;
            item.sourceRead = entry.kept.read;
        }
        state->items.push_back(item);
        entryOf.append(i);
    }
    if (state->items.empty())
        return;
    DriveWorkers *workers = DriveWorkers::instance();
    const QString root = Storage::transferRoot(source, m_target);
    if (!workers->isAnswering(root)) {
        m_endedEarly = true;
        return;
    }
    tFmDrive *from = source->drive();
    tFmDrive *to = m_target->drive();
    // The drives stay while the worker may be in them, also past the wait.
    const std::shared_ptr<void> sourceHold = workers->hold(source->rootPath());
    const std::shared_ptr<void> targetHold = workers->hold(m_target->rootPath());
    const QFuture<void> future =
        QtConcurrent::run(workers->pool(root), [state, from, to, sourceHold, targetHold]() {
            const tFmCopyFeedback feedback{JobState::goOn,    JobState::mayPublish,  JobState::starting,
                                           JobState::written, JobState::settledUpTo, state.get()};
            FmCopyFiles(from, to, state->items.data(), int(state->items.size()), &feedback);
            state->ended.release();
        });

    auto tell = [this, state, first]() {
        m_copySteps = m_copyShare * (first + state->filesBegun());
        tellSteps(m_copySteps);
    };
    // The wait serves events, whoever the caller: the files and the target are held through
    // QPointers and the drives by the holds the job keeps, so that nothing those events take away
    // is used once it went; keeping the rest of a window from the user meanwhile is the caller's.
    // It counts among the waits for a drive, so that what they refuse or put off waits for it too.
    bool workerEnded = workers->wait(root, future, transferBoundMs, DriveWorkers::Silence(),
                                     WaitTicks{progressIntervalMs, tell}, &m_cancel);
    if (!workerEnded) {
        m_endedEarly = true;
        state->stop.store(true);
        int gate = JobState::Open;
        const bool publishing =
            !state->gate.compare_exchange_strong(gate, JobState::Closed) && gate == JobState::Publishing;
        // A worker between two blocks stops at once; one that the device holds is left to it. On a
        // cancel, a batch whose files already took their names is waited for to settle (a moment
        // while the device answers), so that a move keeps no source of a copy that is there.
        workerEnded = state->ended.tryAcquire(1, answerGraceMs) ||
                      workers->wait(root, future, publishing && m_cancel.isCancelled() ? probeBoundMs : 0);
    }
    const int settled = workerEnded ? int(state->items.size()) : state->settled.load();
    m_read.resize(m_entries.size());
    for (int i = 0; i < settled; ++i) {
        (*copied)[entryOf[i]] = state->items[size_t(i)].result == FM_OK;
        m_read[entryOf[i]] = state->items[size_t(i)].read;
    }
    tell();
}

} // namespace Models
} // namespace Ostrel
