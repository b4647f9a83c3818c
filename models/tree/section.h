// One of the ten fixed sections of a storage: lists the analyser files of its kind, creates a
// document item per file, and copies, moves and deletes its files.
#pragma once

#include "tree/driveworkers.h"
#include "tree/file.h"

#include <QSet>
#include <QVector>

#include <functional>
#include <memory>
#include <utility>

struct tFmListedFile;

namespace Ostrel {
namespace Models {

class Storage;

// The file-store kind of section index, -1 above 9.
int sectionFolderKind(int index);

class Section : public TreeItem
{
    Q_OBJECT
public:
    Section(Storage *parent, int index);

    Storage *storage() const;
    tFmDrive *drive() const;
    int index() const { return m_index; }
    bool isLoaded() const { return m_loaded; }
    // The last listing was not answered, or ended at an item that the device did not answer: the
    // section lists again once the device answers.
    bool listingUnanswered() const { return m_cutShort; }
    // The last listing's walk of the folder failed part way: it shows the files found before, and
    // more may be there.
    bool listingNotWhole() const { return m_notWhole; }
    bool isValidSection(int index = -1) const;
    // On a device, waited for within a bound (0 when it does not answer).
    int fileCountOnDrive();
    bool isResultSection() const { return isResultType(m_index); }
    bool isSettingsSection() const { return isSettingsType(m_index); }
    File *file(int i) const;
    bool containsFileId(quint32 fileIdx) const;
    void reloadChildren();
    int transferTo(TreeItem *destination);
    // Removes the section's files (Removal::addSection); the number that went.
    int clear();
    // The ids of the files the section's folder holds now, in the order of one walk of it (a call
    // on its drive); false when the device did not answer.
    bool filesOnDrive(QVector<quint32> *ids);
    QList<TreeItem *> sameNameFiles(TreeItem *item);
    File *createNewFile();

    int countHint() override;
    int copyTo(TreeItem *destination) override;
    int moveTo(TreeItem *destination) override;
    QVariant data(int column, int role) const override;
    bool hasUnloadedChildren() override;
    bool mayLoadChildren() override;
    void loadChildren() override;
    // On a device, the listing runs on its workers and the rows come once it answered.
    void fetchChildren() override;
    int fileType() const override { return m_index; }

    // While loadChildren makes the item of a listed file: that file as the listing read it.
    const tFmListedFile *fileBeingListed() const { return m_listed; }

    // The section's files, listed first where they are not yet as loadChildren lists them, for a
    // move of them into destination that follows at once: that listing's item of each page keeps the
    // bytes it read (File::takeReadBytes), up to readBytesKept bytes in all, so that the move's copy
    // does not read the page again. What the move does not take, its caller drops
    // (File::dropReadBytes). Where destination is no storage the move cannot run, and the files are
    // collected plainly (collectFiles): kept bytes never wait for a later copy.
    void collectFilesForMove(QList<TreeItem *> &out, const TreeItem *destination);
    // While such a listing makes its items: whether it keeps length more bytes, counted if so.
    bool keepsReadBytes(qint64 length);
    bool listsForMove() const { return m_readBytesRoom > 0; }
    // While set, a listing is a part of its caller's operation (a download): it shows no start or
    // end of its own and hands its progress, 0 to 100 of the section, to share instead of
    // tikPercent. Empty: the listing is an operation of its own.
    void setListingShare(std::function<void(int)> share) { m_listingShare = std::move(share); }
    // Walks the section's folder now for the listing that loadChildren makes next, which makes its
    // items from this walk instead of walking again: a caller learns the count of what it is about
    // to list. The number of files found; -1 when the device did not answer (no walk is kept).
    int walkAhead();
    // Forgets a walk made ahead that no listing used.
    void dropWalkAhead() { m_walkedAhead.reset(); }

private:
    // The files of a listing with their names, their count, and whether the folder was read to
    // its end.
    struct Listing
    {
        std::shared_ptr<tFmListedFile> files;
        int count = 0;
        bool whole = true;
    };
    // The listing of the section's files, as a call that owns what it uses.
    std::function<Listing()> namesTask() const;
    // Makes the items of the files that listing found; cutShort when the listing was not
    // answered. With progress, it ends the operation that loadChildren or a fetch began and tells
    // its progress (the wait window serves events as it shows them); with a share, it tells the
    // progress there and neither begins nor ends an operation. False when it left items for a later
    // pass over the same listing: under m_heldBack, once a read was left to run or the hold's time
    // was up.
    bool makeItems(const Listing &listing, bool answered, bool cutShort, bool progress,
                   const std::function<void(int)> &share = {});
    // Whether a fetch on a device lists: files may be there that the section does not show.
    bool listingWanted() const;
    // Whether making a file's item reads the file (a title, a head), beyond what the listing gave.
    bool itemsReadTheirFiles() const;
    // At most this many such items are made inside a fetch, with events held back; more are made
    // from the event loop under the wait window.
    static constexpr int inlineItemReads = 16;
    // The hold on events under which a fetch makes items now, or null.
    const DriveWorkers::EventsHeldBack *m_heldBack = nullptr;
    // Items of the local store made under one drive operation, which finds the root and the
    // folder once for all of them; the progress moves between runs.
    static constexpr int itemsPerOperation = 32;
    bool m_fetching = false; // a fetch's listing runs on the device's workers, or its items are made
    // The most bytes of pages that a listing for a move keeps, and the room it has left (0: the
    // listing keeps none, or is no listing for a move).
    static constexpr qint64 readBytesKept = 32 * 1024 * 1024;
    qint64 m_readBytesRoom = 0;
    std::function<void(int)> m_listingShare;
    std::unique_ptr<Listing> m_walkedAhead;

    int m_index;
    bool m_loaded = false;
    const tFmListedFile *m_listed = nullptr;
    // The last listing or its count was not answered, or it ended at an item that the device did
    // not answer; once it answers, the section lists again for the files not made.
    bool m_cutShort = false;
    bool m_notWhole = false;
    void setNotWhole(bool notWhole);
    bool listsTheRestNow() const;
    // The last count on the drive was not answered.
    bool m_countUnanswered = false;
    void setCutShort(bool cutShort);
    // Whether the drive lists other files than the section's last listing found: another program
    // made, removed or renamed one since. False when the drive does not answer within its bound.
    bool listsOtherFiles();
    // The ids of the section's files on its drive, in walk order and as a set, as calls that own
    // what they use.
    std::function<QVector<quint32>()> idsTask() const;
    std::function<QSet<quint32>()> listingTask() const;
    bool differsFromListing(const QSet<quint32> &listed) const;
    QSet<quint32> m_listedIds;
    bool m_listsAgain = false; // a difference was found: the next fetch lists
    bool m_askingListing = false;
    // The count of the section's files on its drive, as a call that owns what it uses.
    std::function<int()> countTask() const;
    // The count of the section's files on a device, as last known (-1 none yet), and whether it
    // is being asked.
    int m_knownCount = -1;
    bool m_askingCount = false;
};

} // namespace Models
} // namespace Ostrel
