/*
 * Checks how mounted FAT volumes are found, from single parsing steps up to real mounts. The first
 * tests feed hand-made mount table lines, boot sectors and a fake sysfs tree to static functions,
 * so they need no device. Later ones ask RemovableVolumes objects about the running system, where
 * a long-lived object must notice a mount and an unmount and agree with a fresh one. The tests
 * that mount something skip themselves where that fails. The last one makes sure that a mount
 * which does not answer cannot block the search.
 */
#include "tree/driveworkers.h"
#include "tree/removable_volumes.h"
#include "fat_image.h"
#include "stoppable_fat.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <future>
#include <thread>

using Ostrel::Models::MountEntry;
using Ostrel::Models::RemovableVolumes;
using Ostrel::Models::VolumeInfo;

TEST(RemovableVolumes, ParsesMountInfoWithOptionalFieldsAndEscapes)
{
    // The second line has the optional field "shared:5" before the lone "-" and the others have
    // none, so the file system type has no fixed column and must be found from the "-". \040 is
    // the octal code of a blank.
    const QByteArray text =
        "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
        "46 28 8:17 / /media/user/MY\\040STICK rw,nosuid shared:5 - vfat /dev/sdb1 rw,fmask=0022\n"
        "47 28 0:41 / /media/qx rw,relatime - fuse.fusefat fusefat rw,user_id=0\n"
        "broken line\n";
    const QList<MountEntry> entries = RemovableVolumes::parseMountInfo(text);
    // The line without the expected fields is dropped and the other three stay in order. ASSERT,
    // because the indexing below needs all three.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[1].mountPoint, QStringLiteral("/media/user/MY STICK"));
    EXPECT_EQ(entries[1].fileSystemType, QStringLiteral("vfat"));
    EXPECT_EQ(entries[1].source, QStringLiteral("/dev/sdb1"));
    EXPECT_EQ(entries[1].major, 8u);
    EXPECT_EQ(entries[1].minor, 17u);
    EXPECT_EQ(entries[2].fileSystemType, QStringLiteral("fuse.fusefat"));
}

TEST(RemovableVolumes, KnowsTheFatTypeNamesAndVariants)
{
    EXPECT_TRUE(RemovableVolumes::isFatType(QStringLiteral("vfat")));
    EXPECT_TRUE(RemovableVolumes::isFatType(QStringLiteral("msdos")));
    EXPECT_TRUE(RemovableVolumes::isFatType(QStringLiteral("fuse.fusefat")));
    EXPECT_FALSE(RemovableVolumes::isFatType(QStringLiteral("exfat")));
    EXPECT_FALSE(RemovableVolumes::isFatType(QStringLiteral("ext4")));

    // One sector is changed step by step, so each expectation rests on the bytes set before it.
    // Its numbers are little-endian: 0x00, 0x02 is 0x0200, or 512.
    QByteArray sector(512, '\0');
    sector[11] = 0x00;
    sector[12] = 0x02; // 512 bytes a sector
    sector[13] = 8;
    sector[510] = char(0x55);
    sector[511] = char(0xAA);
    // The root entry count at 17 and the 16-bit FAT size at 22 are still zero, which is enough for
    // FAT32; no type name stands in the sector.
    EXPECT_EQ(RemovableVolumes::fatVariant(sector), QStringLiteral("FAT32"));
    sector[17] = 0x00;
    sector[18] = 0x02; // 512 root entries
    sector[22] = 0x20; // FAT size in sectors
    // Between FAT16 and FAT12 only this text differs here, so it decides. Five bytes replace five,
    // which keeps the sector at 512 bytes and the signature at 510.
    sector.replace(54, 5, "FAT16");
    EXPECT_EQ(RemovableVolumes::fatVariant(sector), QStringLiteral("FAT16"));
    sector.replace(54, 5, "FAT12");
    EXPECT_EQ(RemovableVolumes::fatVariant(sector), QStringLiteral("FAT12"));
    // Without the closing 55 AA the sector has no variant, whatever its other fields say, and
    // neither has a buffer shorter than a sector.
    sector[511] = 0;
    EXPECT_TRUE(RemovableVolumes::fatVariant(sector).isEmpty());
    EXPECT_TRUE(RemovableVolumes::fatVariant(QByteArray(100, '\0')).isEmpty());
}

TEST(RemovableVolumes, ReadsTheVolumeSerialWhereTheVariantKeepsIt)
{
    QByteArray sector(512, '\0');
    sector[12] = 0x02;
    sector[13] = 8;
    sector[510] = char(0x55);
    sector[511] = char(0xAA);
    sector.replace(67, 4, QByteArray::fromHex("4d3c2b1a")); // FAT32: at 0x43, little-endian
    // Both places hold a serial from the start, so reading the wrong one gives a wrong number and
    // not an empty one. The bytes 11 00 6f 5e are 0x5E6F0011, and the zeros in "0011" must be
    // kept.
    sector.replace(39, 4, QByteArray::fromHex("11006f5e"));
    EXPECT_EQ(RemovableVolumes::fatVolumeId(sector), QStringLiteral("1A2B-3C4D"));
    // These two bytes alone turn the sector into FAT16. No type name is set at 54, so the place of
    // the serial must not depend on it.
    sector[18] = 0x02;
    sector[22] = 0x20; // FAT16: at 0x27
    EXPECT_EQ(RemovableVolumes::fatVolumeId(sector), QStringLiteral("5E6F-0011"));
    sector[511] = 0;
    EXPECT_TRUE(RemovableVolumes::fatVolumeId(sector).isEmpty());
}

TEST(RemovableVolumes, RemovableByMountPointOrSysfsFlag)
{
    EXPECT_TRUE(RemovableVolumes::isRemovableMountPoint(QStringLiteral("/media/stick")));
    EXPECT_TRUE(RemovableVolumes::isRemovableMountPoint(QStringLiteral("/run/media/user/stick")));
    // The folder must be at the start of the path, and /media itself, with nothing below it, does
    // not count.
    EXPECT_FALSE(RemovableVolumes::isRemovableMountPoint(QStringLiteral("/mnt/media/stick")));
    EXPECT_FALSE(RemovableVolumes::isRemovableMountPoint(QStringLiteral("/media")));

    // A fake sysfs: a partition 8:17 below a removable disk, and 8:1 on a fixed disk.
    const QString sys = TestSupport::makeTempDir(QStringLiteral("sys"));
    QDir().mkpath(sys + QStringLiteral("/devices/pci0/block/sdb/sdb1"));
    QDir().mkpath(sys + QStringLiteral("/devices/pci0/block/sda/sda1"));
    QDir().mkpath(sys + QStringLiteral("/dev/block"));
    // A failed ASSERT in here leaves only the lambda; the test itself goes on.
    auto write = [](const QString &path, const QByteArray &text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // The flag lies in the folder of the disk, not of the partition, so the lookup for sdb1 has to
    // go one level up to find it.
    write(sys + QStringLiteral("/devices/pci0/block/sdb/removable"), "1\n");
    write(sys + QStringLiteral("/devices/pci0/block/sda/removable"), "0\n");
    // The link named by major and minor leads to the partition's folder. 8:99 and 0:41 get no
    // link, and an unknown device must count as not removable.
    QFile::link(sys + QStringLiteral("/devices/pci0/block/sdb/sdb1"),
                sys + QStringLiteral("/dev/block/8:17"));
    QFile::link(sys + QStringLiteral("/devices/pci0/block/sda/sda1"), sys + QStringLiteral("/dev/block/8:1"));
    EXPECT_TRUE(RemovableVolumes::isRemovableBlockDevice(8, 17, sys));
    EXPECT_FALSE(RemovableVolumes::isRemovableBlockDevice(8, 1, sys));
    EXPECT_FALSE(RemovableVolumes::isRemovableBlockDevice(8, 99, sys));
    EXPECT_FALSE(RemovableVolumes::isRemovableBlockDevice(0, 41, sys));
}

TEST(RemovableVolumes, RootPathsEndInExactlyOneSlash)
{
    EXPECT_EQ(RemovableVolumes::withOneSlash(QStringLiteral("/media/x")), QStringLiteral("/media/x/"));
    EXPECT_EQ(RemovableVolumes::withOneSlash(QStringLiteral("/media/x//")), QStringLiteral("/media/x/"));
    EXPECT_EQ(RemovableVolumes::withOneSlash(QStringLiteral("/")), QStringLiteral("/"));
}

namespace {

// Asks a new RemovableVolumes on each call, so nothing kept from an earlier look can colour the
// answer. root must end in a slash, and out is left as it was when nothing matches.
bool findVolume(const QString &root, VolumeInfo *out)
{
    for (const VolumeInfo &v : RemovableVolumes().volumes()) {
        if (v.rootPath == root) {
            *out = v;
            return true;
        }
    }
    return false;
}

} // namespace

// Asks the object passed in, unlike findVolume, so that what a long-lived source has kept is
// tested too.
bool listsRoot(const RemovableVolumes &source, const QString &root)
{
    for (const VolumeInfo &v : source.volumes())
        if (v.rootPath == root)
            return true;
    return false;
}

TEST(RemovableVolumes, ListsOnlyFatMounts)
{
    // On a machine without a FAT mount the list is empty and the test passes without checking an
    // entry.
    for (const VolumeInfo &v : RemovableVolumes().volumes()) {
        EXPECT_TRUE(v.fileSystemType.startsWith(QLatin1String("FAT"))) << v.rootPath.toStdString();
        EXPECT_NE(v.rootPath, QStringLiteral("/"));
    }
}

TEST(RemovableVolumes, ReportsARealFat32ImageAsRemovableWritableFat32)
{
    // A source that lives across the mount and the unmount keeps the mount table open and sees both.
    RemovableVolumes watcher;
    // The first look takes in the table as it is before the mount, so that the mount counts as a
    // change.
    watcher.volumes();
    FatImageMount fat(TestSupport::makeTempDir(QStringLiteral("img")), QStringLiteral("ostrel-test"));
    if (!fat.mounted)
        GTEST_SKIP() << "no FAT32 image mount here: " << fat.reason;
    const QString root = fat.mountPoint + QLatin1Char('/');
    // Asking whether the table changed leaves the change for the next look at the volumes.
    EXPECT_TRUE(watcher.mayHaveChanged());
    EXPECT_TRUE(watcher.mayHaveChanged());
    EXPECT_TRUE(listsRoot(watcher, root));
    EXPECT_TRUE(listsRoot(watcher, root)); // an unchanged table answers the same
    VolumeInfo volume;
    ASSERT_TRUE(findVolume(root, &volume));
    EXPECT_EQ(volume.fileSystemType, QStringLiteral("FAT32"));
    EXPECT_TRUE(volume.removable);
    EXPECT_TRUE(volume.ready);
    EXPECT_TRUE(volume.valid);
    EXPECT_FALSE(volume.readOnly);

    fat.unmount();
    ASSERT_FALSE(fat.mounted);
    // The listsRoot calls above took in the mount, so this change can come only from what happened
    // after them.
    EXPECT_TRUE(watcher.mayHaveChanged());
    // The folder left behind resolves to the parent file system and is no volume.
    EXPECT_FALSE(findVolume(root, &volume));
    EXPECT_FALSE(listsRoot(watcher, root));
    // Other tests mount and unmount at the same time, so the long-lived source is held against a
    // fresh one, not against the count it had before.
    QStringList kept, fresh;
    for (const VolumeInfo &v : watcher.volumes())
        kept << v.rootPath;
    for (const VolumeInfo &v : RemovableVolumes().volumes())
        fresh << v.rootPath;
    EXPECT_EQ(kept, fresh);
}

TEST(RemovableVolumes, CandidatesComeFromTheMountTableAndSysfsAlone)
{
    struct Case
    {
        const char *type;
        const char *mountPoint;
        quint32 major;
        bool candidate;
    };
    // A FAT type is required first, then a mount point under /media or /run/media or a removable
    // disk. The sysfs folder is empty, so here the mount point alone decides among the FAT rows.
    const Case cases[] = {
        {"vfat", "/media/user/STICK", 8, true},
        {"fuse.fusefat", "/run/media/user/QX", 0, true},
        {"fuse.fusefat", "/home/user/image", 0, false}, // anonymous device, not under /media
        {"vfat", "/mnt/stick", 0, false},
        {"ext4", "/media/user/DISK", 8, false},
    };
    for (const Case &c : cases) {
        MountEntry entry;
        entry.fileSystemType = QString::fromLatin1(c.type);
        entry.mountPoint = QString::fromLatin1(c.mountPoint);
        entry.major = c.major;
        entry.minor = 99; // no such disk in the empty sysfs
        EXPECT_EQ(RemovableVolumes::isCandidateMount(entry, TestSupport::makeTempDir(QStringLiteral("sys"))),
                  c.candidate)
            << c.type << " " << c.mountPoint;
    }
}

TEST(RemovableVolumes, AStoppedMountThatCannotBeADeviceIsNeverEntered)
{
    OSTREL_IN_PRIVATE_MOUNTS();
    // Both are FAT mounts, but this one lies in a temporary folder and the other under /media, so
    // only the other can pass as a device by its path.
    StoppableFat elsewhere(TestSupport::makeTempDir(QStringLiteral("img")),
                           TestSupport::makeTempDir(QStringLiteral("elsewhere")));
    StoppableFat device(TestSupport::makeTempDir(QStringLiteral("img")), QStringLiteral("/media/qx-device"));
    if (!elsewhere.mounted || !device.mounted)
        GTEST_SKIP() << elsewhere.reason << device.reason;
    elsewhere.stop();
    // Any call into the stopped mount would wait until the daemon goes on.
    Ostrel::Models::DriveWorkers::instance(); // of the application's thread
    std::promise<QStringList> roots;
    std::future<QStringList> answer = roots.get_future();
    // The look runs in a thread of its own so that the test can give up waiting. The thread uses
    // roots by reference, so it must be joined before this function returns.
    std::thread look([&roots]() {
        QStringList found;
        for (const VolumeInfo &v : RemovableVolumes().volumes())
            found << v.rootPath;
        roots.set_value(found);
    });
    // The result is kept and not asserted at once: leaving the test here would destroy a thread
    // still joinable, which ends the program.
    const bool answered = answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Must come before the join, since a look caught in the stopped mount returns only once the
    // mount answers again.
    elsewhere.carryOn();
    look.join();
    ASSERT_TRUE(answered) << "the look at the volumes entered the stopped mount";
    const QStringList found = answer.get();
    // The volume under /media must still be listed, which shows that the look ran to its end and
    // did not come back empty.
    EXPECT_TRUE(found.contains(QStringLiteral("/media/qx-device/")));
    EXPECT_FALSE(found.contains(RemovableVolumes::withOneSlash(elsewhere.mountPoint())));
}
