#include "tree/removal.h"

#include "tree/driveworkers.h"
#include "tree/file.h"
#include "tree/section.h"
#include "tree/storage.h"

#include "store/filestore.h"

#include <QHash>
#include <QSet>

#include <atomic>
#include <memory>
#include <vector>

namespace Ostrel {
namespace Models {

QVector<bool> removeOnDrive(Storage *storage, const QVector<quint32> &ids, const QVector<tFmFileStamp> &read,
                            const std::function<void(int tried)> &tried)
{
    QVector<bool> went(ids.size(), false);
    if (!storage || ids.isEmpty())
        return went;
    // What the call removes, shared with it: it may run on after its wait gave up, and stops
    // before its next file then.
    struct Job
    {
        std::vector<uint32_t> ids;
        std::vector<tFmFileStamp> read;
        std::vector<char> went;
        std::atomic<bool> stop{false};
        std::atomic<int> done{0}; // ids[0 .. done - 1] were tried, went telling which went
    };
    const auto job = std::make_shared<Job>();
    job->ids.assign(ids.begin(), ids.end());
    job->read.assign(read.begin(), read.end());
    job->went.assign(job->ids.size(), 0);
    tFmDrive *drive = storage->drive();
    const std::function<int()> task = [job, drive]() {
        const bool asRead = job->read.size() == job->ids.size();
        for (size_t k = 0; k < job->ids.size() && !job->stop.load(); ++k) {
            const int rc = asRead ? FmDeleteFileIfRead(drive, job->ids[k], &job->read[k])
                                  : FmDeleteFile(drive, job->ids[k]);
            job->went[k] = rc == FM_OK;
            job->done.store(int(k + 1));
        }
        return 0;
    };
    // The wait serves events from its start: the task holds the job, and the drive stays with its
    // storage, which a device leaving the list keeps alive (TreeItem::removeChildAt). The bar moves
    // as each file is tried.
    const auto tell = [job, tried]() {
        if (tried)
            tried(job->done.load());
    };
    int answer = 0;
    const bool answered = storage->runOnOwnDrive<int>(
        fileWorkBoundMs, task, &answer, eventsServedAtOnce(WaitTicks{progressIntervalMs, tell}));
    if (!answered)
        job->stop.store(true);
    // Read once: a call that runs on after its wait gave up may try one more, which is not counted.
    const int done = answered ? ids.size() : job->done.load();
    for (int k = 0; k < done; ++k)
        went[k] = job->went[size_t(k)] != 0;
    if (tried)
        tried(done);
    return went;
}

Removal::Removal(QObject *parent) : QObject(parent) {}

void Removal::addEntry(Storage *storage, quint32 id, File *item)
{
    // A file selected beside its section goes once.
    if (m_added.contains({storage, id}))
        return;
    m_added.insert({storage, id});
    m_entries.append(Entry{storage, id, item});
}

void Removal::add(File *file)
{
    if (file && !file->isNew() && file->storage())
        addEntry(file->storage(), file->fileIdx(), file);
}

bool Removal::addSection(Section *section)
{
    Storage *storage = section ? section->storage() : nullptr;
    QVector<quint32> ids;
    if (!storage || !section->filesOnDrive(&ids))
        return false;
    QHash<quint32, File *> shown;
    for (int i = 0; i < section->childCount(); ++i)
        if (File *file = section->file(i); file && !file->isNew())
            shown.insert(file->fileIdx(), file);
    // A section listed whole clears what it shows: a file another program added since is not one
    // the user saw, and stays. One never listed, or listed in part, clears what its folder holds.
    const bool onlyShown = section->isLoaded() && !section->listingUnanswered() && !section->listingNotWhole();
    for (const quint32 id : qAsConst(ids)) {
        File *item = shown.value(id);
        if (item || !onlyShown)
            addEntry(storage, id, item);
    }
    return true;
}

int Removal::run()
{
    const int count = m_entries.size();
    QVector<bool> went(count, false);
    int lastPercent = -1;
    // One call per run of files of one storage.
    for (int first = 0; first < count;) {
        Storage *storage = m_entries.at(first).storage;
        int last = first;
        QVector<quint32> ids;
        while (last < count && m_entries.at(last).storage == storage)
            ids.append(m_entries.at(last++).id);
        const auto tried = [this, first, count, &lastPercent](int files) {
            const int percent = int(qint64(first + files) * 100 / count);
            if (percent == lastPercent)
                return;
            lastPercent = percent;
            emit progress(percent);
        };
        // A storage that went meanwhile removes nothing.
        const QVector<bool> removed = removeOnDrive(storage, ids, {}, tried);
        for (int k = 0; k < removed.size(); ++k)
            went[first + k] = removed.at(k);
        first = last;
    }
    // The items leave their sections the last first.
    int removed = 0;
    for (int i = count - 1; i >= 0; --i) {
        if (!went.at(i))
            continue;
        ++removed;
        if (File *item = m_entries.at(i).item)
            item->noteRemoved();
    }
    return removed;
}

} // namespace Models
} // namespace Ostrel
