#include "tree/devicelist.h"

#include "constants.h"
#include "tree/driveworkers.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>

namespace Ostrel {
namespace Models {

DeviceList::DeviceList(TreeItem *parent, std::unique_ptr<VolumeSource> source)
    : TreeItem(parent, DeviceListItem, QString()), m_source(std::move(source))
{
    if (!m_source)
        m_source = std::make_unique<RemovableVolumes>();
    // A volume that answers again is looked at afresh.
    connect(DriveWorkers::instance(), &DriveWorkers::answeringAgain, this, [this]() { m_settled = false; });
}

Qt::ItemFlags DeviceList::flags() const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

Storage *DeviceList::storage(int i) const
{
    TreeItem *item = child(i);
    return item && item->isStorage() ? static_cast<Storage *>(item) : nullptr;
}

Storage *DeviceList::storageByName(const QString &name) const
{
    for (int i = 0; i < childCount(); ++i) {
        Storage *s = storage(i);
        if (s && s->displayName() == name)
            return s;
    }
    return nullptr;
}

bool DeviceList::isCandidate(const VolumeInfo &volume)
{
    return volume.removable && volume.fileSystemType == QLatin1String("FAT32") && volume.ready &&
           volume.valid && !volume.readOnly;
}

bool DeviceList::isSettled() const
{
    return m_settled && m_settledStorages == children() && !m_source->mayHaveChanged();
}

void DeviceList::noteSettled()
{
    m_settled = true;
    m_settledStorages = children();
}

namespace {

bool statusOf(const QString &path, struct stat *info)
{
    return ::stat(QFile::encodeName(path).constData(), info) == 0;
}

} // namespace

QMap<QString, VolumeInfo> DeviceList::candidates(QStringList *silent) const
{
    QMap<QString, VolumeInfo> found;
    QStringList identityPaths;
    for (const VolumeInfo &info : m_source->volumes()) {
        if (!info.answering) {
            const QString root = RemovableVolumes::withOneSlash(info.rootPath);
            if (silent)
                silent->append(root);
            // What was read of it stays known while it is silent.
            identityPaths.append(root + Constants::deviceIdFile.mid(1));
            continue;
        }
        if (!isCandidate(info))
            continue;
        const QString root = RemovableVolumes::withOneSlash(info.rootPath);
        found.insert(root, info);
        identityPaths.append(root + Constants::deviceIdFile.mid(1));
    }
    // An identity file is kept while its volume is mounted: one that comes back is read afresh.
    m_identities.keepOnly(identityPaths);
    return found;
}

Volume DeviceList::volumeOf(const VolumeInfo &info) const
{
    using Look = std::pair<Volume, IdentityFiles>;
    // The look runs on the volume's workers with a copy of the identities read before: what it
    // reads comes back with its answer, and is dropped when it does not answer in time.
    const std::function<Look()> look = [info, known = m_identities]() mutable {
        Look answer{lookInto(info, &known), known};
        return answer;
    };
    Look answer;
    if (!runOnDrive<Look>(RemovableVolumes::withOneSlash(info.rootPath), probeBoundMs, look, &answer)) {
        Volume silent;
        silent.rootPath = RemovableVolumes::withOneSlash(info.rootPath);
        silent.answering = false;
        return silent;
    }
    m_identities = answer.second;
    return answer.first;
}

Volume DeviceList::lookInto(const VolumeInfo &info, IdentityFiles *identities)
{
    Volume volume;
    volume.rootPath = RemovableVolumes::withOneSlash(info.rootPath);
    volume.device = info.device;
    volume.fileSystemType = info.fileSystemType;
    volume.fileSystemId = info.fileSystemId;
    // The root ends in '/', so the constants' leading '/' is dropped.
    const QString folder = volume.rootPath + Constants::deviceFolder.mid(1);
    const QString idFile = volume.rootPath + Constants::deviceIdFile.mid(1);
    struct stat status;
    if (!statusOf(folder, &status) || !S_ISDIR(status.st_mode)) {
        volume.kind = RemovableStorage;
    } else if (!statusOf(idFile, &status) || !S_ISREG(status.st_mode)) {
        volume.kind = AnalyserFolderStorage;
    } else {
        volume.kind = AnalyserStorage;
        // Read once per volume, and again only when the file changed.
        volume.identity = identities->of(idFile, status);
        const QVariant serial = volume.identity.value(QStringLiteral("hardware/sn"));
        volume.name = serial.isValid() ? serial.toString() : tr("<unknown>");
    }
    if (volume.kind != AnalyserStorage) {
        const QString label = plainDeviceText(info.name);
        volume.name = label.isEmpty() ? tr("Drive %1").arg(volume.rootPath) : label;
    }
    return volume;
}

QMap<QString, Volume> DeviceList::scanVolumes() const
{
    QMap<QString, Volume> scan;
    const QMap<QString, VolumeInfo> found = candidates();
    for (auto it = found.constBegin(); it != found.constEnd(); ++it)
        scan.insert(it.key(), volumeOf(it.value()));
    return scan;
}

// The two polls of a pass need the candidates' root paths, and the record of the first volume that
// has no storage yet: the volumes already attached are not looked into on every tick.
int DeviceList::indexOfRemoved() const
{
    QStringList silent;
    const QMap<QString, VolumeInfo> found = candidates(&silent);
    for (int i = childCount() - 1; i >= 0; --i) {
        Storage *s = storage(i);
        // A storage that does not answer stays while its volume is mounted; one whose drive found
        // another volume at its root goes, and that volume comes as a storage of its own.
        if (s && ((!found.contains(s->rootPath()) && !silent.contains(s->rootPath())) || s->volumeGone()))
            return i;
    }
    return -1;
}

Storage *DeviceList::takeNewStorage()
{
    QMap<QString, VolumeInfo> found = candidates();
    for (int i = 0; i < childCount(); ++i)
        if (Storage *s = storage(i))
            found.remove(s->rootPath());
    // A volume that does not answer is added once it does.
    Volume volume;
    volume.answering = false;
    for (auto it = found.constBegin(); it != found.constEnd() && !volume.answering; ++it)
        volume = volumeOf(it.value());
    if (!volume.answering)
        return nullptr;
    auto *storage = new Storage(this, volume.rootPath, volume.kind);
    storage->TreeItem::setName(volume.name);
    storage->setDevice(volume.device);
    storage->setFileSystemType(volume.fileSystemType);
    storage->setFileSystemId(volume.fileSystemId);
    storage->loadDeviceInfo(volume.identity);
    return storage;
}

DeviceListModel::DeviceListModel(std::unique_ptr<VolumeSource> source)
    : TreeModel(new DeviceList(nullptr, std::move(source)), nullptr)
{
}

DeviceList *DeviceListModel::deviceList() const
{
    return static_cast<DeviceList *>(root());
}

Storage *DeviceListModel::storageByName(const QString &name) const
{
    return deviceList()->storageByName(name);
}

void DeviceListModel::updateList()
{
    // The poll fires during transfers, which process events: a scan never runs inside another.
    if (m_updating)
        return;
    DeviceList *list = deviceList();
    // An idle tick: nothing came or went since a pass found nothing to do.
    if (list->isSettled())
        return;
    m_updating = true;
    for (;;) {
        QCoreApplication::processEvents();
        const int removed = list->indexOfRemoved();
        if (removed >= 0) {
            Storage *gone = list->storage(removed);
            emit deviceDisonnected(gone);
            emit gone->disconnected();
            list->removeChildAt(removed); // announced to the views; the storage stays alive
            continue;
        }
        QCoreApplication::processEvents();
        Storage *added = list->takeNewStorage();
        if (!added) {
            list->noteSettled();
            break;
        }
        list->appendChild(added);
        emit deviceConnected(added);
    }
    m_updating = false;
}

} // namespace Models
} // namespace Ostrel
