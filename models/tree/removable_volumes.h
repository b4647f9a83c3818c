// Mounted volumes as the device list sees them.
//
// The device list asks a VolumeSource for the mounted volumes and keeps those that are removable,
// FAT32, ready, valid and writable. RemovableVolumes is the real source on Linux: it reads the
// mount table, keeps the candidate mounts (FAT, and removable by the mount point or sysfs) before it
// calls into any mounted file system, then looks at each candidate through QStorageInfo and answers
// the FAT variant from the volume's boot sector where it can be read.
// The table is kept open: the kernel flags it (POLLPRI) when a mount comes or goes, and only then is
// it read again; the mounts are looked at again only when its text changed.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace Ostrel {
namespace Models {

struct VolumeInfo
{
    QString rootPath;       // mount point, ending in exactly one '/'
    QString name;           // volume label, may be empty
    QString device;         // device or source of the mount
    QString fileSystemType; // "FAT32" for a FAT32 volume, else the kernel's type name
    QString fileSystemId;   // the FAT volume serial ("1A2B-3C4D"), empty when it cannot be read
    bool removable = false;
    bool ready = false;
    bool valid = false;
    bool readOnly = true;
    // False when a look into the volume outlasted its bound: the other fields are then unknown.
    bool answering = true;
};

class VolumeSource
{
public:
    virtual ~VolumeSource();
    virtual QList<VolumeInfo> volumes() const = 0;
    // Whether volumes() may answer otherwise than at its last call; true when the source cannot tell.
    virtual bool mayHaveChanged() const { return true; }
};

// One line of /proc/self/mountinfo.
struct MountEntry
{
    QString mountPoint;
    QString fileSystemType;
    QString source;
    quint32 major = 0;
    quint32 minor = 0;
};

class RemovableVolumes : public VolumeSource
{
public:
    RemovableVolumes() = default;
    RemovableVolumes(const RemovableVolumes &) = delete;
    RemovableVolumes &operator=(const RemovableVolumes &) = delete;
    ~RemovableVolumes() override;

    QList<VolumeInfo> volumes() const override;
    // False while the kernel has flagged no mount coming or going since the table was last read.
    bool mayHaveChanged() const override;

    // Parsing and decisions of the layer, open for tests.
    static QList<MountEntry> parseMountInfo(const QByteArray &text);
    static bool isFatType(const QString &kernelType);
    // "FAT12", "FAT16" or "FAT32" from a boot sector, empty when it is not one.
    static QString fatVariant(const QByteArray &bootSector);
    // The volume serial of a FAT boot sector as "1A2B-3C4D", empty when it is not one.
    static QString fatVolumeId(const QByteArray &bootSector);
    static bool isRemovableMountPoint(const QString &mountPoint);
    // Sysfs removable flag of the disk, or the disk hangs on the USB bus.
    static bool isRemovableBlockDevice(quint32 major, quint32 minor,
                                       const QString &sysRoot = QStringLiteral("/sys"));
    static QString withOneSlash(const QString &path);
    // Whether a mount can hold a device, from the mount table and sysfs alone: a FAT mount under
    // /media/ or /run/media/, or on a removable disk. No other mount is ever looked into.
    static bool isCandidateMount(const MountEntry &entry, const QString &sysRoot = QStringLiteral("/sys"));
    static QList<MountEntry> candidateMounts(const QByteArray &table);
    // Looks into a candidate mount (statfs, the boot sector); false when nothing is mounted there.
    // It may wait as long as the device takes to answer.
    static bool probe(const MountEntry &entry, VolumeInfo *volume);

private:
    // The mount table's text when it changed since the last call; false when it did not.
    bool readChangedTable(QByteArray *text) const;
    // Each candidate looked into on its drive's workers, within a bound.
    static QList<VolumeInfo> volumesOf(const QList<MountEntry> &mounts);
    // Whether a volume that did not answer at the last look answers again.
    bool silentVolumeAnswers() const;
    // Whether the kernel flagged a mount coming or going since the table was last read.
    bool noticed() const;

    mutable int m_table = -1; // /proc/self/mountinfo, open while this source lives
    mutable bool m_known = false;
    mutable bool m_noticed = false;
    mutable QByteArray m_text;
    mutable QList<MountEntry> m_mounts; // the candidates of m_text
    mutable QList<VolumeInfo> m_volumes;
};

} // namespace Models
} // namespace Ostrel
