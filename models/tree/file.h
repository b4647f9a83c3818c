// The file item of the storage tree: its name, path and facts as read from the drive, its copy,
// move (a Transfer's) and deletion there (tree/file.cpp), and its save, which remembers the file's
// bytes on the drive to tell whether they changed there since (tree/filesave.cpp).
#pragma once

#include "tree/treeitem.h"

#include "store/drive.h"
#include "store/fileops.h"

#include <QByteArray>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>

struct tFmDrive;

namespace Ostrel {
namespace Models {

struct DriveWait;
struct WaitTicks;
class Section;
class Storage;

// One analyser file on a storage's drive; the base of every document class.
class File : public TreeItem
{
    Q_OBJECT
public:
    File(TreeItem *parent, int type, quint32 fileIdx, bool readName);

    quint32 fileIdx() const { return m_fileIdx; }
    bool isNew() const { return m_isNew; }
    bool isCorrupted() const { return m_corrupted; }
    bool isOpened() const { return m_opened; }
    bool allowsDuplicates() const { return m_allowsDuplicates; }
    bool isResultFile() const { return isResultType(m_type); }
    bool isSettingsFile() const { return isSettingsType(m_type); }

    Section *section() const;
    // The storage whose drive the file is reached through: its section's, or the one that came
    // back at the same root path after that one went (resumeOn).
    Storage *storage() const;
    tFmDrive *drive() const;
    // Reaches the file through storage from now on (its section's own storage: through that again).
    void resumeOn(Storage *storage);
    int titleBufferSize() { return maxTitleLength() + 1; }
    QString nameKey() const;
    QString title();
    // The path, a byte of the name that is not UTF-8 kept as the store's file names keep it (see
    // store/localdrive_file_names.h); empty when the device does not answer.
    QString fullPath();
    // The same path cleaned, as the disk spells it: what a program outside is handed, and what a
    // message shows through QFile::decodeName.
    QByteArray diskPath();
    // The modification time; the last one known where it cannot be read now, invalid where it
    // never could be.
    QDateTime modified() const;
    // A modification time as the window writes it, "unknown" for an invalid one.
    static QString timeText(const QDateTime &time);
    QUuid uuid(const QUuid &ns) const;
    bool copyOver(File *source);
    // Deletes the file from its drive.
    bool remove();
    // The file went from its drive (removed there by this program): the item leaves the tree.
    void noteRemoved();
    void reopen();

    // What became of the file on its drive since its document was read or last saved there.
    enum DriveState
    {
        UnchangedOnDrive = 0,
        ChangedOnDrive = 1, // other bytes, or bytes that cannot be read
        GoneFromDrive = 2,
        // Other bytes after a save that gave up once it had begun to give the file its name: they
        // may be that save's.
        UnsettledOnDrive = 3
    };
    // Takes the file's bytes on the drive as those of the document (after reading or saving it).
    void rememberDriveContent();
    // Compares the file on the drive with what was remembered; a file with nothing remembered (a
    // new one) is unchanged.
    int driveState();
    // True once the file is known to have left its drive; saving writes it again under its name.
    bool isGone() const { return m_gone; }
    // Asks again whether the file is still on its drive, without waiting: on a device the answer
    // comes from its workers later. goneChanged tells when isGone changed.
    void askGone();

    int copyTo(TreeItem *destination) override;
    // A move into the storage destination (Transfer::move): the source goes only while it is still
    // the file its copy read. 1 once the copy is there and the source went.
    int moveTo(TreeItem *destination) override;
    QVariant data(int column, int role) const override;
    QVariant toolTip(int column) const override;
    Qt::ItemFlags flags() const override;
    QString displayName() const override;
    int fileType() const override { return m_type; }
    bool hasUnloadedChildren() override { return false; }
    void loadChildren() override {}

    virtual QString readTitle();
    virtual int maxTitleLength() = 0;
    virtual void refresh() = 0;
    virtual bool isModified() = 0;
    virtual bool commit();
    virtual void open();
    virtual void close();
    virtual bool save() = 0;

    // The bytes that a listing for a move read of the file (Section::collectFilesForMove), with its
    // attribute byte and the file as it stood when they were read: the move's copy is made of them
    // and reads the file no more. Taking them leaves none; none were kept where bytes is empty.
    struct ReadBytes
    {
        QByteArray bytes;
        uint8_t attr = 0;
        tFmFileStamp read{};
        bool kept() const { return !bytes.isEmpty(); }
    };
    ReadBytes takeReadBytes();
    void dropReadBytes() { m_readBytes = ReadBytes(); }

    // Whether the last open or save could not be made because the device did not answer in time.
    bool notAnswered() const { return m_notAnswered; }
    // Whether the drive refuses to read the file for want of permission, asked of it now; false
    // when the device does not answer.
    bool isReadDenied() const;

signals:
    void modificationStateChanged();
    void goneChanged();

protected:
    // Writes a document through write, which gets the drive and the id to write to and answers the
    // store's code. On a device it runs on the drive's workers while the wait window shows, so it
    // must own what it writes (a copy of the record, never the record the editor keeps). False when
    // the device did not answer; else *code is write's answer and the item takes the id written.
    bool writeOnDrive(const std::function<int(tFmDrive *, uint32_t *)> &write, int *code);
    // A wait for the drive that shows the wait window, with the description (%1 the file's name),
    // once the call outlasts its grace.
    DriveWait waitWindowWhileSlow(const QString &description);
    // Reads a record of the file the same way (the wait window shows on a device): load gets the
    // drive and the id, answers the record and sets *code; release frees a record that comes back
    // after the wait gave up. Null when the device did not answer (notAnswered()) or the load gave
    // none. Defined in tree/storage.h.
    template<typename T>
    T *loadOnDrive(const std::function<T *(tFmDrive *, uint32_t, int *)> &load, int (*release)(T *), int *code);
    // The same on the workers of the file's storage, the local store's too: for a read whose own
    // work (a picture's decode) may take seconds whatever the drive, so that the window serves
    // meanwhile and shows the wait window while it is slow; ticks run while it waits.
    template <typename T>
    T *loadOffTheWindowsThread(const std::function<T *(tFmDrive *, uint32_t, int *)> &load,
                               int (*release)(T *), int *code, const WaitTicks &ticks);
    void setCorrupted(bool corrupted) { m_corrupted = corrupted; }
    // A call into the file's drive: on a device on its workers within boundMs (false when it did
    // not answer; the task owns what it uses), on the local store in place. Defined in
    // tree/storage.h.
    template<typename T>
    bool onOwnDrive(int boundMs, const std::function<T()> &task, T *result) const;
    // The same, waiting as how says (the wait window while slow, say).
    template<typename T>
    bool onOwnDrive(int boundMs, const std::function<T()> &task, T *result, const DriveWait &how) const;
    void setFileIdx(quint32 id);
    void setAllowsDuplicates(bool allows) { m_allowsDuplicates = allows; }
    // The name on the drive, as the store reports it, decoded as its volume holds it
    // (fromVolumeFileName).
    QString fileNameOnDrive() const;
    // Whether the file's section lists for a move that keeps the bytes its items read.
    bool keepsReadBytes() const;
    // Keeps the bytes read whole of the file, with the file as it stood before they were read, where
    // its section lists for a move and has room for them.
    void offerReadBytes(const QByteArray &bytes, uint8_t attr, const tFmFileStamp &read);

private:
    template <typename T>
    T *loadRecord(const std::function<T *(tFmDrive *, uint32_t, int *)> &load, int (*release)(T *), int *code,
                  bool offTheWindowsThread, const WaitTicks &ticks);

    // FmFileTime's answer for a time that cannot be read.
    static constexpr int32_t kNoTime = -1;
    // The size and time the tooltip shows, as last read from the drive.
    struct Facts
    {
        bool known = false;
        uint32_t size = 0;
        int32_t time = 0;
    };
    // The facts as last known; on a device they are asked again on its workers, and itemChanged
    // tells when other ones came. Never waits.
    Facts knownFacts() const;

    quint32 m_fileIdx;
    int m_type;
    bool m_corrupted = false;
    bool m_isNew;
    bool m_opened = false;
    bool m_allowsDuplicates = true;
    bool m_notAnswered = false;
    // A save gave up after it began to give the file its name: the bytes on the drive may be its.
    bool m_saveUnsettled = false;
    QUuid m_newKey; // the key of an unsaved file, unique to the item
    QPointer<Storage> m_resumedOn;
    QString m_cachedPath;
    QString m_cachedTitle;
    mutable Facts m_facts;
    mutable bool m_askingFacts = false;
    bool m_askingGone = false;
    bool m_askGoneAgain = false; // asked while a question was under way
    // The file as rememberDriveContent found it: its path relative to the drive root, its size and
    // time, and a digest of its bytes (empty path: nothing remembered; empty digest: the bytes could
    // not be read).
    QByteArray m_drivePath;
    qint64 m_driveSize = -1;
    int32_t m_driveTime = 0;
    QByteArray m_driveDigest;
    bool m_gone = false;
    ReadBytes m_readBytes;
};

} // namespace Models
} // namespace Ostrel
