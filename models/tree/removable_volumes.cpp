/*
 * Lists the mounted removable FAT volumes for a caller that polls. volumes() reads the mount table
 * through readChangedTable(), narrows it with candidateMounts() and has probe() look at each
 * candidate on its drive's workers. The outcome stays in mutable members, so a poll without a
 * mount notice gets the stored list back, unless a volume that was silent answers again. The open
 * descriptor, m_known and m_noticed together decide whether a new read is due.
 */
#include "tree/removable_volumes.h"

#include "tree/driveworkers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace Ostrel {
namespace Models {

VolumeSource::~VolumeSource() = default;

namespace {

// Mount points in mountinfo escape blanks, tabs, newlines and backslashes as octal.
QString unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        // Three digits must follow the backslash: "\040" gives 32, a blank. Anything else is
        // copied through unchanged.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3 && value < 256) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

quint16 le16(const QByteArray &b, int offset)
{
    // The uchar casts stop bytes from 0x80 up being sign-extended into the high half. Bytes 00 02
    // give 0x0200, or 512.
    return quint16(uchar(b[offset]) | uchar(b[offset + 1]) << 8);
}

QByteArray bootSectorOfMount(const MountEntry &entry)
{
    // Only a block device can be read for its boot sector; FUSE images do not name theirs.
    if (!entry.source.startsWith(QLatin1String("/dev/")))
        return QByteArray();
    QFile device(entry.source);
    if (!device.open(QIODevice::ReadOnly))
        return QByteArray();
    // A short or failed read gives fewer than 512 bytes, which fatVariant() turns down.
    return device.read(512);
}

} // namespace

QList<MountEntry> RemovableVolumes::parseMountInfo(const QByteArray &text)
{
    QList<MountEntry> entries;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        const int separator = fields.indexOf("-");
        // The number of optional fields varies, so the type and source are found from the "-" and
        // not by a fixed index. Six fields come before it at least.
        if (fields.size() < 10 || separator < 6 || separator + 2 >= fields.size())
            continue;
        MountEntry entry;
        const QList<QByteArray> numbers = fields[2].split(':');
        if (numbers.size() == 2) {
            // Numbers that don't parse stay 0, and isRemovableBlockDevice() takes major 0 for no
            // disk.
            entry.major = numbers[0].toUInt();
            entry.minor = numbers[1].toUInt();
        }
        entry.mountPoint = unescapeMountField(fields[4]);
        entry.fileSystemType = QString::fromUtf8(fields[separator + 1]);
        entry.source = unescapeMountField(fields[separator + 2]);
        entries.append(entry);
    }
    return entries;
}

bool RemovableVolumes::isFatType(const QString &kernelType)
{
    return kernelType == QLatin1String("vfat") || kernelType == QLatin1String("msdos") ||
           kernelType == QLatin1String("fuse.fusefat");
}

QString RemovableVolumes::fatVariant(const QByteArray &bootSector)
{
    if (bootSector.size() < 512 || uchar(bootSector[510]) != 0x55 || uchar(bootSector[511]) != 0xAA)
        return QString();
    const quint16 bytesPerSector = le16(bootSector, 11);
    const quint8 sectorsPerCluster = quint8(bootSector[13]);
    if (bytesPerSector == 0 || sectorsPerCluster == 0)
        return QString();
    // A FAT32 volume has no 16-bit FAT size and no fixed root directory.
    if (le16(bootSector, 22) == 0 && le16(bootSector, 17) == 0)
        return QStringLiteral("FAT32");
    // Only FAT12 is told by its label; whatever else gets this far counts as FAT16.
    const QByteArray label = bootSector.mid(54, 5);
    if (label == "FAT12")
        return QStringLiteral("FAT12");
    return QStringLiteral("FAT16");
}

QString RemovableVolumes::fatVolumeId(const QByteArray &bootSector)
{
    const QString variant = fatVariant(bootSector);
    if (variant.isEmpty())
        return QString();
    // The serial sits further on in a FAT32 boot sector. It is little-endian: bytes 4D 3C 2B 1A
    // read as 0x3C4D and 0x1A2B, giving "1A2B-3C4D".
    const int offset = variant == QLatin1String("FAT32") ? 67 : 39;
    const quint32 id = quint32(le16(bootSector, offset)) | quint32(le16(bootSector, offset + 2)) << 16;
    return QStringLiteral("%1-%2")
        .arg(id >> 16, 4, 16, QLatin1Char('0'))
        .arg(id & 0xFFFF, 4, 16, QLatin1Char('0'))
        .toUpper();
}

bool RemovableVolumes::isRemovableMountPoint(const QString &mountPoint)
{
    return mountPoint.startsWith(QLatin1String("/media/")) ||
           mountPoint.startsWith(QLatin1String("/run/media/"));
}

bool RemovableVolumes::isRemovableBlockDevice(quint32 major, quint32 minor, const QString &sysRoot)
{
    if (major == 0)
        return false; // anonymous devices (FUSE, tmpfs) have no disk
    const QString link = QStringLiteral("%1/dev/block/%2:%3").arg(sysRoot).arg(major).arg(minor);
    // Resolving the link gives the device's real place in sysfs, whose path names the buses it
    // hangs on; it is empty when the device is unknown.
    QString path = QFileInfo(link).canonicalFilePath();
    if (path.isEmpty())
        return false;
    if (path.contains(QLatin1String("/usb")))
        return true;
    // A partition's own folder has no removable flag; its disk, one level up, does.
    for (int level = 0; level < 2 && !path.isEmpty(); ++level) {
        QFile flag(path + QStringLiteral("/removable"));
        // The first flag file found decides, even when it says 0: a whole disk answers at level 0,
        // a partition at level 1.
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
        path = QFileInfo(path).path();
    }
    return false;
}

QString RemovableVolumes::withOneSlash(const QString &path)
{
    QString root = path;
    // Strips all trailing slashes first, so "/media/x//" becomes "/media/x/" and both "/" and an
    // empty path become "/".
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + QLatin1Char('/');
}

RemovableVolumes::~RemovableVolumes()
{
    if (m_table >= 0)
        ::close(m_table);
}

bool RemovableVolumes::readChangedTable(QByteArray *text) const
{
    if (m_table < 0)
        m_table = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (m_table < 0) {
        // Answering true with an empty text makes volumes() drop its list, and m_known at false
        // makes the next call try again.
        m_known = false;
        text->clear();
        return true;
    }
    if (m_known && !noticed())
        return false; // no mount came or went since the last read
    // Cleared before the read, so that a mount arriving during it raises a new notice instead of
    // being wiped with the old one.
    m_noticed = false;
    QByteArray fresh;
    char block[4096];
    bool whole = ::lseek(m_table, 0, SEEK_SET) == 0;
    for (ssize_t got = 0; whole && (got = ::read(m_table, block, sizeof block)) != 0;) {
        if (got < 0) {
            whole = false;
            break;
        }
        fresh.append(block, int(got));
    }
    if (!whole) {
        // Try a fresh descriptor next time, and look at the mounts again then.
        ::close(m_table);
        m_table = -1;
        m_known = false;
        text->clear();
        return true;
    }
    // m_text is what volumes() last took, so a notice that leaves the text as it was causes no new
    // look at the mounts.
    const bool changed = !m_known || fresh != m_text;
    m_known = true;
    *text = fresh;
    return changed;
}

bool RemovableVolumes::noticed() const
{
    // Polling takes the kernel's notice down: it is kept here until the table is read.
    if (!m_noticed) {
        pollfd watch{m_table, POLLPRI, 0};
        // A zero timeout keeps this from waiting. A poll error (-1) counts as a notice too, which
        // costs a read but misses no change. Without the latch, a notice seen by mayHaveChanged()
        // would be lost to the volumes() call after it.
        m_noticed = ::poll(&watch, 1, 0) != 0;
    }
    return m_noticed;
}

bool RemovableVolumes::mayHaveChanged() const
{
    // The descriptor is tested first because poll ignores a negative one and would report no
    // change.
    return m_table < 0 || !m_known || noticed() || silentVolumeAnswers();
}

bool RemovableVolumes::silentVolumeAnswers() const
{
    for (const VolumeInfo &volume : m_volumes)
        if (!volume.answering && DriveWorkers::instance()->isAnswering(volume.rootPath))
            return true;
    return false;
}

QList<VolumeInfo> RemovableVolumes::volumes() const
{
    QByteArray table;
    if (readChangedTable(&table)) {
        // The text and its candidates are replaced together, so a later look at an unchanged table
        // can reuse m_mounts without parsing.
        m_text = table;
        m_mounts = candidateMounts(table);
    } else if (!silentVolumeAnswers()) {
        return m_volumes;
    }
    // Reached for a changed table or a silent volume that answers again; either way all the
    // candidates are looked at, not just that volume.
    m_volumes = volumesOf(m_mounts);
    return m_volumes;
}

bool RemovableVolumes::isCandidateMount(const MountEntry &entry, const QString &sysRoot)
{
    // The cheap tests on the table's text come first, and sysfs is asked only about a FAT mount
    // outside the two media folders.
    return isFatType(entry.fileSystemType) &&
           (isRemovableMountPoint(entry.mountPoint) || isRemovableBlockDevice(entry.major, entry.minor, sysRoot));
}

QList<MountEntry> RemovableVolumes::candidateMounts(const QByteArray &table)
{
    QList<MountEntry> candidates;
    for (const MountEntry &entry : parseMountInfo(table))
        if (isCandidateMount(entry))
            candidates.append(entry);
    return candidates;
}

bool RemovableVolumes::probe(const MountEntry &entry, VolumeInfo *volume)
{
    QStorageInfo storage(entry.mountPoint);
    // A folder left behind by an unplugged drive resolves to its parent file system.
    if (!storage.isValid() || QDir::cleanPath(storage.rootPath()) != QDir::cleanPath(entry.mountPoint))
        return false;
    volume->rootPath = withOneSlash(entry.mountPoint);
    volume->name = storage.name();
    volume->device = QString::fromUtf8(storage.device());
    const QByteArray bootSector = bootSectorOfMount(entry);
    const QString variant = fatVariant(bootSector);
    // Without a usable boot sector the volume passes as FAT32, with an empty serial.
    volume->fileSystemType = variant.isEmpty() ? QStringLiteral("FAT32") : variant;
    volume->fileSystemId = fatVolumeId(bootSector);
    volume->removable = true;
    volume->ready = storage.isReady();
    volume->valid = storage.isValid();
    volume->readOnly = storage.isReadOnly();
    return true;
}

QList<VolumeInfo> RemovableVolumes::volumesOf(const QList<MountEntry> &mounts)
{
    using Probe = std::pair<bool, VolumeInfo>;
    QList<VolumeInfo> list;
    // Only the candidates are looked into: any other mount may hang whoever asks it.
    for (const MountEntry &entry : mounts) {
        Probe probed;
        const QString root = withOneSlash(entry.mountPoint);
        // The entry is captured by value and the answer returned by value, so a look that outlasts
        // its bound touches none of this loop's variables.
        const std::function<Probe()> look = [entry]() {
            Probe answer;
            answer.first = probe(entry, &answer.second);
            return answer;
        };
        if (!runOnDrive<Probe>(root, probeBoundMs, look, &probed)) {
            // A volume that gave no answer in time stays listed under its root, which
            // silentVolumeAnswers() later asks about. One that answered but has nothing mounted is
            // left out.
            VolumeInfo silent;
            silent.rootPath = root;
            silent.removable = true;
            silent.answering = false;
            list.append(silent);
        } else if (probed.first) {
            list.append(probed.second);
        }
    }
    return list;
}

} // namespace Models
} // namespace Ostrel
