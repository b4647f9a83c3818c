// Copies of many files into one storage, as jobs on the workers of the drive that carries them
// (Storage::transferRoot, one job per source storage): the files go in batches that share their
// flushes (FmCopyFiles), the progress moves as each file's copy begins (a large file's as its
// bytes arrive), and the wait for a job serves events and ends at once when it is cancelled or the
// application quits. The worker then stops at its next file or block, removing what it wrote of
// the file under way, and publishes nothing more; a batch whose publication was under way when the
// wait ended counts as not copied (it may still land, beside its source). A job holds the drives
// it uses until it ends. A move is such a copy followed by the removal of each source only while
// it is still the file its copy read; every move of the program goes through it. It asks no
// questions and shows nothing: what goes where is the caller's. The bar of a move rises once over
// its copies and its removals: each file counts half of its step as its copy begins and the other
// half as its source's removal is tried.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVector>

#include "store/fileops.h"
#include "tree/driveworkers.h"
#include "tree/file.h"

namespace Ostrel {
namespace Models {

class Storage;

class Transfer : public QObject
{
    Q_OBJECT
public:
    explicit Transfer(Storage *target, QObject *parent = nullptr);
    ~Transfer() override;

    // A copy of file as a new file of its kind in the target, or over the target's file over. The
    // bytes that a listing for a move kept of the file go with it (File::takeReadBytes): the copy
    // is made of them.
    void add(File *file, File *over = nullptr);
    // Each file item of items as a new file; any other item keeps its place and is not copied.
    void addFiles(const QList<TreeItem *> &items);
    // Of a file's namesakes in the target, those that no file added so far goes over: each is
    // offered to one source at most, so that no two sources land on one file.
    QList<TreeItem *> namesakesLeft(const QList<TreeItem *> &namesakes) const;
    int size() const { return m_entries.size(); }
    // The part of the bar (0 to 1) that work before the transfer took, such as the listing of what
    // it moves: the transfer's own progress fills the rest.
    void setLeadIn(double share) { m_leadIn = share; }
    // Copies what was added, in order, each job waited for within transferBoundMs; per file added,
    // whether its copy is whole under its name and on the medium. A file that went from the tree
    // meanwhile is not copied.
    QVector<bool> run();
    // Whether the wait ended before the copies did (cancelled, the bound passed, the program
    // quitting).
    bool endedEarly() const { return m_endedEarly; }
    // The bar after files of count: 100 / count added for each in single precision, as the
    // listings add it, the sum truncated; a part of a file adds its part of the step.
    static int percentAfter(double files, int count);
    // What became of a file added, once move ran.
    enum MoveResult
    {
        NotCopied = 0,   // no copy; the source stays
        Moved = 1,       // the copy is there and the source went
        KeptAtSource = 2 // the copy is there, and so is the source: it could not go, or it changed
    };
    // Copies what was added as run does, then removes the sources of the copies made: each only
    // while it is still the file its copy read, so that what another program wrote there since
    // stays. The sources of one storage go in one call on its drive, waited for with events served
    // for as long as the device answers (fileWorkBoundMs of silence). The items of those that went
    // leave the tree. Per file added, what became of it.
    QVector<MoveResult> move();

public slots:
    // Ends the wait at once; nothing more is copied.
    void cancel();

signals:
    // The per cent of the files begun, the bytes of a large one being written counted.
    void progress(int percents);
    // The copies of a move ended; the removal of their sources begins, and is not cancelled.
    void copiesEnded();

private:
    struct Entry
    {
        QPointer<File> file;
        QPointer<File> over;
        File::ReadBytes kept; // what a listing for a move kept of the file, copied from
    };
    // The end of the run of entries from first whose files are on one storage, and that storage
    // (null where the file went).
    int runEnd(int first, Storage **source) const;
    void runFrom(Storage *source, int first, int last, QVector<bool> *copied);
    // Per entry, whether its source went (copied: as run answered).
    QVector<bool> removeSources(const QVector<bool> &copied);
    void removeFrom(Storage *source, int first, int last, const QVector<bool> &copied,
                    QVector<bool> *removed);
    // The bar after steps of the files' steps: a copy's step whole, a move's half for its copy and
    // half for its removal.
    void tellSteps(double steps);

    QPointer<Storage> m_target;
    QList<Entry> m_entries;
    QSet<const TreeItem *> m_over; // the target's files that an entry goes over
    QVector<tFmFileStamp> m_read; // of each entry, as its copy read it
    WaitCancel m_cancel; // of the copies' waits
    bool m_endedEarly = false;
    double m_leadIn = 0;
    double m_copyShare = 1;    // of each file's step: 1 in a copy, a half in a move
    double m_copySteps = 0;     // the steps of the copies begun
    double m_removalsTried = 0; // in a move
    int m_lastPercent = -1;
};

} // namespace Models
} // namespace Ostrel
