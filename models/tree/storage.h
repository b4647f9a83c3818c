// One place that holds the analyser's folder tree: the local store, an attached analyser, a drive
// the analyser wrote, or another removable FAT32 volume. It owns its file-store drive over the local
// disk, its ten sections and the parameter table of the analyser's identity file.
#pragma once

#include "tree/driveworkers.h"
#include "tree/file.h"

#include <QStandardItemModel>

#include <atomic>
#include <functional>

#include <memory>

struct tFmDrive;

class QAbstractItemModel;

namespace Ostrel {
namespace Models {

class Section;
class Transfer;
struct IdentityFile;

enum StorageKind
{
    AnalyserStorage = 0,
    AnalyserFolderStorage = 1,
    RemovableStorage = 2
};

// A name or value from a volume or an identity file, as plain one-line text: control characters go.
QString plainDeviceText(const QString &text);

class Storage : public TreeItem
{
    Q_OBJECT
public:
    Storage(TreeItem *parent, const QString &rootPath, StorageKind kind);
    ~Storage() override;

    tFmDrive *drive() const { return m_drive.get(); }
    QString rootPath() const { return m_rootPath; }
    StorageKind kind() const { return m_kind; }
    bool isConnected() const { return m_connected; }
    // The last attach gave up on a device that did not answer: it is made again once it answers,
    // and the volume is no blank one for that.
    bool attachUnanswered() const { return m_attachUnanswered; }
    // A listing of one of its sections stops at the next file once this was asked for.
    bool cancelRequested() const { return m_cancelRequested; }
    // A listing forgets a cancel asked before it, except inside a download of or into the storage:
    // a cancel asked at any moment of one belongs to it.
    void clearCancelRequest()
    {
        if (m_downloads == 0)
            m_cancelRequested = false;
    }
    void setConnected(bool connected) { m_connected = connected; }
    QString device() const { return m_device; }
    void setDevice(const QString &device) { m_device = device; }
    QString fileSystemType() const { return m_fileSystemType; }
    void setFileSystemType(const QString &type) { m_fileSystemType = type; }
    QString fileSystemId() const { return m_fileSystemId; }
    void setFileSystemId(const QString &id) { m_fileSystemId = id; }
    QString deviceRootPath() const { return m_deviceRootPath; }
    QStandardItemModel *deviceInfo() const { return m_deviceInfo.get(); }

    Section *section(int i) const;
    void loadDeviceInfo();
    // The device table from an identity file read before (the device list's scan).
    void loadDeviceInfo(const IdentityFile &identity);
    int resultFileCount();
    int settingsFileCount();
    QList<TreeItem *> conflicts(TreeItem *item);
    void reloadSections(int idx = -1);
    // As reloadSections, each listing a part of the caller's operation: its progress goes to
    // share (Section::setListingShare).
    void reloadSections(int idx, const std::function<void(int)> &share);
    // What the caller of a download does in it. Either may be empty.
    struct DownloadCalls
    {
        // Asked before anything moves, in the files' order, for each file whose name the
        // destination holds already (namesakes): whether it goes, and over which namesake (null:
        // beside them, under the next free name).
        std::function<bool(File *file, const QList<TreeItem *> &namesakes, File **over)> sameName;
        // The transfer, as its copies are about to begin (to cancel it); it lives until the
        // download returns.
        std::function<void(Transfer *transfer)> copying;
        // Whether the caller's command was cancelled: looked at between the download's steps, as
        // the storages' own cancel is.
        std::function<bool()> cancelled;
    };
    // Moves the files of the result sections into the storage destination (Transfer::move), with
    // the storage's operation and progress signals; the number moved. The sections of both sides
    // that it lists for it are listed as part of it, so that one bar rises from the first listing
    // to the last removal. A cancel (requestCancel, of either storage) before the copies begin
    // (during the walks, the listings or the questions) moves nothing.
    int downloadResults(TreeItem *destination);
    int downloadResults(TreeItem *destination, const DownloadCalls &calls);
    int copySettingsTo(TreeItem *destination);
    static bool copyItemTo(TreeItem *item, TreeItem *destination);
    void fillSatelliteList(QAbstractItemModel *model);
    bool probe();
    // A storage of the device list, not the local store.
    bool isDevice() const;
    // False while a call into the storage's drive outlasted its bound and has not returned.
    bool isAnswering() const;
    // True once a call into a device's drive found its root on another volume than the one it
    // attached (the volume went, and the root is a bare folder or another volume's).
    bool volumeGone() const;
    // The drive whose workers carry a transfer between two storages: the device's, where one is.
    static QString transferRoot(const Storage *source, const Storage *target);
    // Runs a call into the drive: on a device, on its workers within boundMs (false when it did
    // not answer; the task owns what it uses); on the local store, in place.
    template<typename T>
    bool runOnOwnDrive(int boundMs, const std::function<T()> &task, T *result,
                       const DriveWait &how = DriveWait()) const
    {
        if (isDevice())
            return runOnDrive<T>(m_rootPath, boundMs, task, result, how);
        *result = task();
        return true;
    }

    int countHint() override;
    int copyTo(TreeItem *destination) override;
    QVariant data(int column, int role) const override;
    bool hasUnloadedChildren() override;
    void loadChildren() override;

    virtual void bindDriveOps();

public slots:
    void requestCancel() { m_cancelRequested = true; }

signals:
    void disconnected();
    // A call into the drive outlasted its bound, or the last such call returned.
    void answeringChanged(bool answering);

private:
    // Attaches the drive and clears what cut-short writes left on it; false when it is not there.
    // Only initialising makes the analyser's top folder on a device.
    bool attachDrive(bool initialising);
    void ensureSections();
    int countFiles(bool results);

    std::unique_ptr<tFmDrive> m_drive;
    QString m_rootPath;
    std::unique_ptr<QString> m_driveRoot; // the root the drive names, kept with it
    StorageKind m_kind;
    std::unique_ptr<QStandardItemModel> m_deviceInfo;
    QString m_deviceRootPath;
    bool m_connected = false;
    bool m_attachUnanswered = false; // the last attach outlasted its bound
    bool m_cancelRequested = false;
    int m_downloads = 0; // downloads of or into the storage under way
    friend struct DownloadScope;
    QString m_device;
    QString m_fileSystemType;
    QString m_fileSystemId;
};

template<typename T>
T *File::loadOnDrive(const std::function<T *(tFmDrive *, uint32_t, int *)> &load, int (*release)(T *), int *code)
{
    return loadRecord<T>(load, release, code, false, WaitTicks());
}

template <typename T>
T *File::loadOffTheWindowsThread(const std::function<T *(tFmDrive *, uint32_t, int *)> &load,
                                 int (*release)(T *), int *code, const WaitTicks &ticks)
{
    return loadRecord<T>(load, release, code, true, ticks);
}

template <typename T>
T *File::loadRecord(const std::function<T *(tFmDrive *, uint32_t, int *)> &load, int (*release)(T *),
                    int *code, bool offTheWindowsThread, const WaitTicks &ticks)
{
    struct Loaded
    {
        std::shared_ptr<T> record;
        int code = 0;
    };
    // The record is freed with the worker's answer unless this thread took it.
    const auto taken = std::make_shared<std::atomic<bool>>(false);
    tFmDrive *target = drive();
    const uint32_t id = fileIdx();
    const std::function<Loaded()> task = [load, release, taken, target, id]() {
        Loaded loaded;
        T *record = load(target, id, &loaded.code);
        loaded.record = std::shared_ptr<T>(record, [release, taken](T *r) {
            if (r && !taken->load())
                release(r);
        });
        return loaded;
    };
    Loaded loaded;
    DriveWait how = waitWindowWhileSlow(tr("Opening file: %1", "operation description"));
    how.ticks = ticks;
    Storage *s = storage();
    m_notAnswered = offTheWindowsThread && s
                        ? !runOnDrive<Loaded>(s->rootPath(), fileWorkBoundMs, task, &loaded, how)
                        : !onOwnDrive<Loaded>(fileWorkBoundMs, task, &loaded, how);
    if (m_notAnswered)
        return nullptr;
    *code = loaded.code;
    taken->store(true);
    return loaded.record.get();
}

template <typename T>
bool File::onOwnDrive(int boundMs, const std::function<T()> &task, T *result, const DriveWait &how) const
{
    if (Storage *s = storage())
        return s->runOnOwnDrive<T>(boundMs, task, result, how);
    *result = task();
    return true;
}

template <typename T>
bool File::onOwnDrive(int boundMs, const std::function<T()> &task, T *result) const
{
    return onOwnDrive<T>(boundMs, task, result, DriveWait());
}

} // namespace Models
} // namespace Ostrel
