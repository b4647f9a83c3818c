#include "tree/storage.h"

#include "constants.h"
#include "tree/driveworkers.h"
#include "tree/identity_file.h"
#include "tree/section.h"
#include "tree/transfer.h"

#include "store/attach.h"
#include "store/drive.h"
#include "store/filestore.h"
#include "store/kinds.h"
#include "store/localdrive.h"
#include "store/publication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <QVector>

#include <algorithm>

namespace Ostrel {
namespace Models {

QString plainDeviceText(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control && c != QChar::LineSeparator &&
            c != QChar::ParagraphSeparator)
            plain.append(c);
    return plain;
}

namespace {

QString localStoreRoot()
{
    QString organization = QCoreApplication::organizationName();
    QString application = QCoreApplication::applicationName();
    if (organization.isEmpty())
        organization = Constants::organizationName;
    if (application.isEmpty() || application == QFileInfo(QCoreApplication::applicationFilePath()).fileName())
        application = Constants::applicationName;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') +
           organization + QLatin1Char('/') + application + QLatin1Char('/');
}

} // namespace

Storage::Storage(TreeItem *parent, const QString &rootPath, StorageKind kind)
    : TreeItem(parent, StorageItem, QString()), m_drive(new tFmDrive()), m_rootPath(rootPath), m_kind(kind),
      m_deviceInfo(new QStandardItemModel())
{
    if (m_rootPath.isEmpty()) {
        m_rootPath = localStoreRoot();
        QDir().mkpath(m_rootPath); // the local store's own folder may not exist yet
    }
    bindDriveOps();
    DriveWorkers *workers = DriveWorkers::instance();
    // The storage's row shows whether its device answers.
    connect(workers, &DriveWorkers::notAnswering, this, [this](const QString &root) {
        if (root != m_rootPath)
            return;
        emit answeringChanged(false);
        emit itemChanged(this);
    });
    connect(workers, &DriveWorkers::answeringAgain, this, [this](const QString &root) {
        if (root != m_rootPath)
            return;
        // An attach that the device did not answer is made again (attaching twice does no harm).
        if (m_attachUnanswered)
            m_connected = attachDrive(m_kind == RemovableStorage);
        emit answeringChanged(true);
        emit itemChanged(this);
    });
    if (m_kind == AnalyserStorage || m_kind == AnalyserFolderStorage)
        m_connected = attachDrive(false);
}

bool Storage::attachDrive(bool initialising)
{
    tFmDrive *drive = m_drive.get();
    // A device's drive writes only on the volume it attached, and makes the analyser's top folder
    // only when the volume is initialised.
    const bool device = isDevice();
    bool attached = false;
    m_attachUnanswered = !runOnDrive<bool>(
        m_rootPath, probeBoundMs,
        [drive, device, initialising]() {
            if (device) {
                if (LocalDriveKeepVolume(drive) != FM_DRV_OK)
                    return false;
                LocalDriveFixTop(drive, initialising ? 0 : 1);
            }
            if (FmAttachDrive(drive) == 0)
                return false;
            // Files whose writing was cut short, the volume pulled meanwhile, left
            // their temporaries here.
            FmRemoveTempFiles(drive);
            return true;
        },
        &attached);
    return attached;
}

Storage::~Storage()
{
    // The sections and their files go first; they may still name this drive.
    destroyChildren();
    // A worker may still be in the drive: the drive and the root it names stay until none is.
    tFmDrive *drive = m_drive.release();
    QString *root = m_driveRoot.release();
    DriveWorkers::instance()->whenIdle(m_rootPath, [drive, root]() {
        FmDetachDrive(drive);
        LocalDriveForgetVolume(drive);
        delete drive;
        delete root;
    });
}

bool Storage::isDevice() const
{
    const TreeItem *parent = parentItem();
    return parent && parent->isDeviceList();
}

bool Storage::volumeGone() const
{
    return LocalDriveVolumeGone(m_drive.get()) != 0;
}

bool Storage::isAnswering() const
{
    return DriveWorkers::instance()->isAnswering(m_rootPath);
}

QString Storage::transferRoot(const Storage *source, const Storage *target)
{
    if (source && (source->isDevice() || !target))
        return source->rootPath();
    return target ? target->rootPath() : QString();
}

void Storage::bindDriveOps()
{
    // All slots of the local-disk back-end, the atomic rename included; new text files get CR LF.
    m_driveRoot = std::make_unique<QString>(m_rootPath);
    LocalDriveBind(m_drive.get(), m_driveRoot.get());
    m_drive->sepOption = 0;
}

Section *Storage::section(int i) const
{
    TreeItem *item = child(i);
    return item && item->isSection() ? static_cast<Section *>(item) : nullptr;
}

int Storage::countHint()
{
    return Constants::sectionNames.size();
}

QVariant Storage::data(int column, int role) const
{
    if (hasColumn(column) && role == Qt::DecorationRole) {
        switch (m_kind) {
        case AnalyserFolderStorage:
            return resourceIcon(QStringLiteral(":/icons/light/Disk-HDD.png"));
        case RemovableStorage:
            return resourceIcon(QStringLiteral(":/icons/light/unDisk-HDD.png"));
        default:
            return resourceIcon(QStringLiteral(":/icons/light/Calculator.png"));
        }
    }
    if (hasColumn(column) && role == Qt::DisplayRole && !isAnswering())
        return tr("%1 (does not answer)", "pane text").arg(displayName());
    return TreeItem::data(column, role);
}

bool Storage::hasUnloadedChildren()
{
    return m_connected && childCount() == 0;
}

void Storage::loadChildren()
{
    if (childCount() > 0)
        return;
    QList<TreeItem *> sections;
    for (int i = 0; i < Constants::sectionNames.size(); ++i)
        sections.append(new Section(this, i));
    appendChildren(sections);
}

void Storage::ensureSections()
{
    if (hasUnloadedChildren())
        loadChildren();
}

void Storage::loadDeviceInfo()
{
    // A device that does not answer gives an empty table.
    const QString path = m_rootPath + Constants::deviceIdFile;
    IdentityFile identity;
    runOnOwnDrive<IdentityFile>(
        probeBoundMs, [path]() { return readIdentityFile(path); }, &identity);
    loadDeviceInfo(identity);
}

void Storage::loadDeviceInfo(const IdentityFile &identity)
{
    m_deviceInfo->clear();
    m_deviceInfo->setColumnCount(2);
    m_deviceInfo->setHorizontalHeaderItem(0, new QStandardItem(QStringLiteral("Parameter")));
    m_deviceInfo->setHorizontalHeaderItem(1, new QStandardItem(QStringLiteral("Value")));
    for (int i = 0; i < Constants::deviceInfoKeys.size(); ++i) {
        auto *label = new QStandardItem();
        label->setData(Constants::deviceInfoNames.translated(i), Qt::EditRole);
        auto *value = new QStandardItem();
        value->setData(identity.value(Constants::deviceInfoKeys.at(i)), Qt::EditRole);
        m_deviceInfo->appendRow({label, value});
    }
    m_deviceRootPath = m_rootPath;
}

int Storage::countFiles(bool results)
{
    ensureSections();
    QVector<uint32_t> kinds;
    for (int i = 0; i < childCount(); ++i) {
        Section *s = section(i);
        if (s && s->isValidSection() && (results ? s->isResultSection() : s->isSettingsSection()))
            kinds.append(uint32_t(sectionFolderKind(s->index())));
    }
    // One call on the drive's workers for all the sections; none counted when it does not answer.
    tFmDrive *drive = m_drive.get();
    int count = 0;
    runOnDrive<int>(m_rootPath, probeBoundMs,
                    [drive, kinds]() {
                        int found = 0;
                        for (const uint32_t kind : kinds)
                            found += FmListKind(drive, kind, nullptr);
                        return found;
                    },
                    &count);
    return count;
}

int Storage::resultFileCount()
{
    return countFiles(true);
}

int Storage::settingsFileCount()
{
    return countFiles(false);
}

QList<TreeItem *> Storage::conflicts(TreeItem *item)
{
    if (!item || !item->isFile())
        return {};
    ensureSections();
    Section *s = section(item->fileType());
    return s ? s->sameNameFiles(item) : QList<TreeItem *>();
}

void Storage::reloadSections(int idx)
{
    reloadSections(idx, {});
}

void Storage::reloadSections(int idx, const std::function<void(int)> &share)
{
    const auto reload = [&share](Section *s) {
        s->setListingShare(share);
        s->reloadChildren();
        s->setListingShare({});
    };
    if (idx == -1) {
        for (int i = childCount() - 1; i >= 0; --i)
            if (Section *s = section(i))
                reload(s);
    } else if (Section *s = section(idx)) {
        reload(s);
    }
}

int Storage::downloadResults(TreeItem *destination)
{
    return downloadResults(destination, DownloadCalls());
}

namespace {

// The bar of a download: the files it lists count half a step each, the files it moves a step each
// (half for the copy, half for the removal); the sum as the listings add it. Only rising.
struct DownloadBar
{
    double listingSteps = 0; // of the files to list, half a step each
    int files = 0;           // expected to move
    int last = 0;

    // The bar after listed files' listing.
    int afterListing(double listed) const
    {
        const double whole = listingSteps + files;
        return whole > 0 ? Transfer::percentAfter(files * (listed / 2) / whole, files) : 0;
    }
    // The share of the bar that the listings took, for the transfer of count files that follows.
    double leadIn(int count) const
    {
        const double whole = listingSteps + count;
        return whole > 0 ? listingSteps / whole : 0;
    }
    // value, unless the bar stands higher already; what to show.
    int rise(int value)
    {
        last = std::max(last, value);
        return last;
    }
};

} // namespace

// A download's hold on the cancels of its two storages: each starts cleared, and no listing inside
// the download clears it.
struct DownloadScope
{
    QPointer<Storage> storages[2];
    DownloadScope(Storage *source, Storage *target) : storages{source, target != source ? target : nullptr}
    {
        for (Storage *s : storages)
            if (s) {
                s->m_cancelRequested = false;
                ++s->m_downloads;
            }
    }
    ~DownloadScope()
    {
        for (Storage *s : storages)
            if (s)
                --s->m_downloads;
    }
    DownloadScope(const DownloadScope &) = delete;
    DownloadScope &operator=(const DownloadScope &) = delete;
};

int Storage::downloadResults(TreeItem *destination, const DownloadCalls &calls)
{
    ensureSections();
    auto *target = destination && destination->isStorage() ? static_cast<Storage *>(destination) : nullptr;
    emit operationStarted(tr("Downloading results:", "operation description"));
    const DownloadScope scope(this, target);
    const QPointer<Storage> targetAlive(target);
    const auto cancelled = [this, &targetAlive, &calls]() {
        return cancelRequested() || (targetAlive && targetAlive->cancelRequested()) ||
               (calls.cancelled && calls.cancelled());
    };
    if (target && calls.sameName)
        target->ensureSections();

    // What is to be listed: the result sections not listed yet, and where same-name questions come,
    // the target's sections of the same kinds.
    struct ToList
    {
        Section *section;
        int count;
    };
    QVector<ToList> listings;
    QVector<Section *> results;
    DownloadBar bar;
    // A cancel given as it began (its wait window's Cancel, as it showed) keeps even the first walk
    // from beginning.
    bool cancelledEarly = cancelled();
    for (int i = 0; i < childCount() && !cancelledEarly; ++i) {
        Section *s = section(i);
        if (!s || !s->isResultSection())
            continue;
        results.append(s);
        // The listing's own walk, made first, tells what the bar counts.
        const bool unlisted = s->hasUnloadedChildren();
        const int count = unlisted ? std::max(0, s->walkAhead()) : s->childCount();
        bar.files += count;
        if (unlisted)
            listings.append({s, count});
        Section *namesakes = target && calls.sameName ? target->section(s->index()) : nullptr;
        if (count > 0 && namesakes && namesakes != s && namesakes->hasUnloadedChildren())
            listings.append({namesakes, std::max(0, namesakes->walkAhead())});
        // A walk of a slow device serves events: a cancel meanwhile ends the download here.
        cancelledEarly = cancelled();
    }
    for (const ToList &listing : qAsConst(listings))
        bar.listingSteps += listing.count / 2.0;

    // The listings, as parts of this operation. A listing of the target comes before the files
    // that are asked about; a cancel meanwhile ends the download before anything moves.
    QList<TreeItem *> work;
    double listed = 0;
    bool stopped = cancelledEarly;
    for (int l = 0; l < listings.size() && !stopped; ++l) {
        const ToList &listing = listings.at(l);
        const double before = listed;
        const int count = listing.count;
        listing.section->setListingShare([this, &bar, before, count](int percent) {
            emit tikPercent(bar.rise(bar.afterListing(before + count * percent / 100.0)));
        });
        if (listing.section->storage() == this) {
            // Listed for the move; its files are taken below, in the sections' order.
            QList<TreeItem *> taken;
            listing.section->collectFilesForMove(taken, destination);
        } else {
            listing.section->loadChildren();
        }
        listing.section->setListingShare({});
        listed += count;
        emit tikPercent(bar.rise(bar.afterListing(listed)));
        stopped = cancelled();
    }
    // A walk that a cancel left unused goes: a later listing walks afresh.
    for (const ToList &listing : qAsConst(listings))
        listing.section->dropWalkAhead();
    // After a cancel, the sections not listed stay so.
    for (Section *s : qAsConst(results))
        if (!stopped || !s->hasUnloadedChildren())
            s->collectFilesForMove(work, destination);
    // Ended before anything moves: what the listings kept for the move goes.
    const auto endUnmoved = [this, &work]() {
        for (TreeItem *item : qAsConst(work))
            if (item->isFile())
                static_cast<File *>(item)->dropReadBytes();
        emit operationComplited();
        return 0;
    };
    stopped = stopped || cancelled();
    if (stopped || !target)
        return endUnmoved();

    // The questions, then the moves.
    Transfer transfer(target);
    for (TreeItem *item : qAsConst(work)) {
        if (!item->isFile())
            continue;
        auto *file = static_cast<File *>(item);
        File *over = nullptr;
        // A namesake's listing serves events: a cancel meanwhile ends the questions.
        if (stopped || (stopped = cancelled())) {
            file->dropReadBytes();
            continue;
        }
        if (calls.sameName && !file->allowsDuplicates()) {
            const QList<TreeItem *> namesakes = transfer.namesakesLeft(target->conflicts(file));
            if (!namesakes.isEmpty() && !calls.sameName(file, namesakes, &over)) {
                // A file left out keeps no bytes that its listing read.
                file->dropReadBytes();
                continue;
            }
        }
        transfer.add(file, over);
    }
    if (stopped || !targetAlive)
        return endUnmoved();
    transfer.setLeadIn(bar.leadIn(transfer.size()));
    bar.files = transfer.size();
    connect(&transfer, &Transfer::progress, this,
            [this, &bar](int percent) { emit tikPercent(bar.rise(percent)); });
    if (calls.copying)
        calls.copying(&transfer);
    // A source goes only once its copy is on the medium under its name.
    const int moved = transfer.move().count(Transfer::Moved);
    emit operationComplited();
    return moved;
}

int Storage::copyTo(TreeItem *destination)
{
    ensureSections();
    int count = 0;
    for (int i = 0; i < childCount(); ++i)
        if (Section *s = section(i))
            count += s->transferTo(destination);
    return count;
}

int Storage::copySettingsTo(TreeItem *destination)
{
    ensureSections();
    int count = 0;
    for (int i = 0; i < childCount(); ++i) {
        Section *s = section(i);
        if (s && s->isSettingsSection())
            count += s->copyTo(destination);
    }
    return count;
}

bool Storage::copyItemTo(TreeItem *item, TreeItem *destination)
{
    return item && item->copyTo(destination) != 0;
}

void Storage::fillSatelliteList(QAbstractItemModel *model)
{
    if (!model)
        return;
    ensureSections();
    Section *satellites = section(SatelliteTableType);
    if (!satellites)
        return;
    if (satellites->hasUnloadedChildren())
        satellites->loadChildren();
    const int first = model->rowCount();
    for (int i = 0; i < satellites->childCount(); ++i) {
        File *f = satellites->file(i);
        if (!f)
            continue;
        model->insertRow(first + i);
        const QModelIndex cell = model->index(first + i, 0);
        model->setData(cell, f->data(0, Qt::DisplayRole), Qt::DisplayRole);
        model->setData(cell, int(f->fileIdx()), Qt::UserRole);
    }
}

bool Storage::probe()
{
    if (m_kind != RemovableStorage)
        return false;
    if (!attachDrive(true))
        return false;
    const QString folder = m_rootPath + Constants::deviceFolder;
    tFmDrive *drive = m_drive.get();
    bool analyserFolder = false;
    runOnDrive<bool>(
        m_rootPath, probeBoundMs,
        [folder, drive]() {
            const bool initialised = QFileInfo(folder).isDir();
            // Initialised now: from here on only initialising makes the top folder.
            if (initialised)
                LocalDriveFixTop(drive, 1);
            return initialised;
        },
        &analyserFolder);
    if (analyserFolder) {
        m_kind = AnalyserFolderStorage;
        m_connected = true;
        return true;
    }
    // Detaching closes what the drive holds open, which may wait on the device; when it does not
    // answer, the drive stays attached until the storage goes (its destructor detaches it).
    runOnDrive<bool>(m_rootPath, probeBoundMs, [drive]() {
        FmDetachDrive(drive);
        return true;
    }, nullptr);
    return false;
}

} // namespace Models
} // namespace Ostrel
