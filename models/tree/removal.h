// Removals of files from their drives: the files of one storage go in one call on its drive, on a
// device waited for with events served from its start for as long as the device answers
// (fileWorkBoundMs of silence), and the bar moves as each is tried; on the local store in place. A
// wait that gives up stops the call before its next file: what it had not tried stays, and what it
// was removing then may still go once the device answers, reported as not removed. Every removal of
// many files goes through removeOnDrive: a move's sources (Transfer), Remove files and Clear
// section (Removal). It asks nothing and shows nothing: the caller shows the bar.
#pragma once

#include "store/fileops.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QVector>

#include <functional>

namespace Ostrel {
namespace Models {

class File;
class Section;
class Storage;

// Removes the files of ids from the drive of storage, in order; per id, whether it went. Where
// read is not empty, it holds for each id the file as a copy read it, and the file goes only while
// it is still that one (FmDeleteFileIfRead). tried hears, on the calling thread, how many were tried
// so far: while the wait serves events, and once more at its end.
QVector<bool> removeOnDrive(Storage *storage, const QVector<quint32> &ids, const QVector<tFmFileStamp> &read,
                            const std::function<void(int tried)> &tried);

// Remove files and Clear section: what was added goes, one call per run of files of one storage,
// under one bar; the items of the files that went leave the tree.
class Removal : public QObject
{
    Q_OBJECT
public:
    explicit Removal(QObject *parent = nullptr);

    // The file; a new one, which is on no drive yet, or one added already, is not added.
    void add(File *file);
    // The section's files as one walk of its folder finds them now (a call on its drive): where the
    // section was listed whole, those it shows; else every one. False, with none added, when the
    // device did not answer.
    bool addSection(Section *section);
    int size() const { return m_entries.size(); }
    // Removes what was added; the number of files that went.
    int run();

signals:
    // The per cent of the files tried.
    void progress(int percents);

private:
    struct Entry
    {
        QPointer<Storage> storage;
        quint32 id = 0;
        QPointer<File> item; // null where no item shows the file
    };
    void addEntry(Storage *storage, quint32 id, File *item);

    QList<Entry> m_entries;
    QSet<QPair<const Storage *, quint32>> m_added;
};

} // namespace Models
} // namespace Ostrel
