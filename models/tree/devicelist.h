// Attached analysers and drives, found by polling the mounted volumes. DeviceList is the top item of
// the devices tree; DeviceListModel applies one change per fresh scan until a scan finds nothing
// to do, vanished storages first. A tick after such a pass, with no mount come or gone since, does
// nothing more than ask the volume source so; a pass looks into no volume that has a storage.
#pragma once

#include "tree/identity_file.h"
#include "tree/removable_volumes.h"
#include "tree/storage.h"
#include "tree/treemodel.h"

#include <QMap>

#include <memory>

namespace Ostrel {
namespace Models {

// A candidate volume of a scan.
struct Volume
{
    QString name;
    QString rootPath; // ends in exactly one '/'
    QString device;
    QString fileSystemType;
    QString fileSystemId;
    StorageKind kind = RemovableStorage;
    IdentityFile identity; // of an analyser; empty for the other kinds
    bool answering = true;  // false when the look into it outlasted its bound
};

class DeviceList : public TreeItem
{
    Q_OBJECT
public:
    // Without a source the real volume layer of this machine is used.
    explicit DeviceList(TreeItem *parent, std::unique_ptr<VolumeSource> source = nullptr);

    bool hasUnloadedChildren() override { return false; }
    void loadChildren() override {}
    Qt::ItemFlags flags() const override;

    Storage *storage(int i) const;
    Storage *storageByName(const QString &name) const;
    QMap<QString, Volume> scanVolumes() const;
    int indexOfRemoved() const;
    Storage *takeNewStorage();

    static bool isCandidate(const VolumeInfo &volume);

    // True while a pass could find nothing to do: the last one ended with nothing left, no volume
    // came or went since, and the storages are the ones it left.
    bool isSettled() const;
    void noteSettled();

private:
    // The candidate volumes of a fresh look at the mounts, by root path; those that did not answer
    // go to silent when it is given.
    QMap<QString, VolumeInfo> candidates(QStringList *silent = nullptr) const;
    // A candidate's record: its kind by the analyser's folder and identity file, and its name.
    // Looked at on the volume's workers, within a bound; not answering when the bound passed.
    Volume volumeOf(const VolumeInfo &info) const;
    // The look itself, with the identities read before.
    static Volume lookInto(const VolumeInfo &info, IdentityFiles *identities);

    std::unique_ptr<VolumeSource> m_source;
    bool m_settled = false;
    QList<TreeItem *> m_settledStorages; // when the last pass ended with nothing to do
    mutable IdentityFiles m_identities; // of the volumes mounted at the last look
};

class DeviceListModel : public TreeModel
{
    Q_OBJECT
public:
    explicit DeviceListModel(std::unique_ptr<VolumeSource> source = nullptr);

    DeviceList *deviceList() const;
    Storage *storageByName(const QString &name) const;
    // True while a scan runs; its announcements are made from inside it.
    bool isUpdating() const { return m_updating; }

public slots:
    void updateList();

signals:
    void deviceConnected(Ostrel::Models::Storage *storage);
    void deviceDisonnected(Ostrel::Models::Storage *storage);

private:
    bool m_updating = false;
};

} // namespace Models
} // namespace Ostrel
