#include "tree/devicelist.h"
#include "tree/driveworkers.h"
#include "tree/identity_file.h"
#include "tree/section.h"
#include "tree/storage.h"
#include "fat_image.h"
#include "stoppable_fat.h"
#include "test_support.h"

#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/kinds.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Ostrel::Models;

namespace {

// Volumes chosen by the test; the device list owns the source, the test keeps a pointer to it.
class FakeVolumes : public VolumeSource
{
public:
    QList<VolumeInfo> volumes() const override
    {
        ++scans;
        return list;
    }
    bool mayHaveChanged() const override { return !quiet; }
    QList<VolumeInfo> list;
    mutable int scans = 0;
    bool quiet = false; // says no volume came or went (the test keeps its word)
};

VolumeInfo volumeAt(const QString &root, const QString &label = QString())
{
    VolumeInfo v;
    v.rootPath = root;
    v.name = label;
    v.fileSystemType = QStringLiteral("FAT32");
    v.removable = v.ready = v.valid = true;
    v.readOnly = false;
    return v;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

QString makeAnalyser(const QString &serial)
{
    const QString root = TestSupport::makeTempDir(QStringLiteral("vol")) + QLatin1Char('/');
    QDir().mkpath(root + QStringLiteral("QX410MEM"));
    QFile id(root + QStringLiteral("______ID.INI"));
    id.open(QIODevice::WriteOnly);
    if (!serial.isNull())
        id.write("[hardware]\nsn=" + serial.toUtf8() + "\n");
    return root;
}

struct Fixture
{
    FakeVolumes *volumes = new FakeVolumes();
    DeviceListModel model{std::unique_ptr<VolumeSource>(volumes)};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// An analyser's volume with two channel logs, attached to the fixture's list; answers its root.
QString attachAnalyserWithTwoLogs(Fixture &f)
{
    const QString root = makeAnalyser(QStringLiteral("A"));
    QDir().mkpath(root + QStringLiteral("QX410MEM/TVLOG"));
    for (const char *name : {"TVLOG001.CSV", "TVLOG002.CSV"}) {
        QFile file(root + QStringLiteral("QX410MEM/TVLOG/") + QLatin1String(name));
        if (file.open(QIODevice::WriteOnly))
            file.write("log");
    }
    f.volumes->list = {volumeAt(root)};
    f.model.updateList();
    return root;
}

} // namespace

TEST(DeviceList, NothingToDoCostsTwoScans)
{
    Fixture f;
    f.model.updateList();
    EXPECT_EQ(f.volumes->scans, 2);
    EXPECT_EQ(f.model.rowCount(), 0);
}

TEST(DeviceList, AnIdleTickOfASourceThatTellsChangesLooksAtNothing)
{
    Fixture f;
    const QString a = makeAnalyser(QStringLiteral("A"));
    f.volumes->list = {volumeAt(a)};
    f.volumes->quiet = true;
    f.model.updateList(); // the first pass has nothing to go by
    ASSERT_EQ(f.model.rowCount(), 1);
    f.volumes->scans = 0;
    f.model.updateList();
    f.model.updateList();
    EXPECT_EQ(f.volumes->scans, 0);

    // A change reported: a full pass, until it finds nothing to do.
    const QString b = makeAnalyser(QStringLiteral("B"));
    f.volumes->list = {volumeAt(a), volumeAt(b)};
    f.volumes->quiet = false;
    f.model.updateList();
    EXPECT_EQ(f.model.rowCount(), 2);
    f.volumes->quiet = true;
    f.volumes->scans = 0;
    f.model.updateList();
    EXPECT_EQ(f.volumes->scans, 0);

    // Storages that changed otherwise than by a pass: the next tick scans again.
    f.model.deviceList()->removeChildAt(1);
    f.model.updateList();
    EXPECT_GT(f.volumes->scans, 0);
    EXPECT_EQ(f.model.rowCount(), 2);
}

TEST(DeviceList, KindsAndNamesFollowTheFolderAndIdentityFile)
{
    Fixture f;
    const QString analyser = makeAnalyser(QStringLiteral("SN123"));
    const QString unnamed = makeAnalyser(QString());
    const QString written = TestSupport::makeTempDir(QStringLiteral("vol")) + QLatin1Char('/');
    QDir().mkpath(written + QStringLiteral("QX410MEM"));
    const QString plain = TestSupport::makeTempDir(QStringLiteral("vol")) + QLatin1Char('/');
    const QString labelled = TestSupport::makeTempDir(QStringLiteral("vol")) + QLatin1Char('/');
    f.volumes->list = {volumeAt(analyser), volumeAt(unnamed), volumeAt(written, QStringLiteral("STICK")),
                       volumeAt(plain), volumeAt(labelled, QStringLiteral("MY\tDRIVE"))};
    QSignalSpy connected(&f.model, &DeviceListModel::deviceConnected);
    f.model.updateList();
    ASSERT_EQ(connected.count(), 5);
    QMap<QString, Storage *> byRoot;
    for (const QList<QVariant> &call : connected) {
        auto *s = call.at(0).value<Storage *>();
        byRoot.insert(s->rootPath(), s);
    }
    EXPECT_EQ(byRoot[analyser]->kind(), AnalyserStorage);
    EXPECT_EQ(byRoot[analyser]->displayName(), QStringLiteral("SN123"));
    EXPECT_EQ(byRoot[unnamed]->displayName(), QStringLiteral("<unknown>"));
    EXPECT_EQ(byRoot[written]->kind(), AnalyserFolderStorage);
    EXPECT_EQ(byRoot[written]->displayName(), QStringLiteral("STICK"));
    EXPECT_EQ(byRoot[plain]->kind(), RemovableStorage);
    EXPECT_EQ(byRoot[plain]->displayName(), QStringLiteral("Drive ") + plain);
    EXPECT_EQ(byRoot[labelled]->displayName(), QStringLiteral("MYDRIVE"));
    // A kind-2 drive is not written to and shows no sections.
    EXPECT_FALSE(QFileInfo(plain + QStringLiteral("QX410MEM")).exists());
    EXPECT_FALSE(f.model.canFetchMore(f.model.indexOfItem(byRoot[plain])));
    // The analyser got its kind folders.
    EXPECT_TRUE(QFileInfo(analyser + QStringLiteral("QX410MEM/TVPLAN")).isDir());
    EXPECT_EQ(f.model.storageByName(QStringLiteral("SN123")), byRoot[analyser]);
}

TEST(DeviceList, OneCallAttachesInRootOrderAndRemovesFirst)
{
    Fixture f;
    const QString a = makeAnalyser(QStringLiteral("A"));
    const QString b = makeAnalyser(QStringLiteral("B"));
    const QString c = makeAnalyser(QStringLiteral("C"));
    f.volumes->list = {volumeAt(b), volumeAt(a)};
    QStringList events;
    QObject::connect(&f.model, &DeviceListModel::deviceConnected,
                     [&events](Storage *s) { events << QStringLiteral("+") + s->displayName(); });
    QObject::connect(&f.model, &DeviceListModel::deviceDisonnected,
                     [&events](Storage *s) { events << QStringLiteral("-") + s->displayName(); });
    f.model.updateList();
    const QString first = a < b ? QStringLiteral("+A") : QStringLiteral("+B");
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.first(), first);

    Storage *storageA = f.model.storageByName(QStringLiteral("A"));
    Storage *storageB = f.model.storageByName(QStringLiteral("B"));
    QSignalSpy aGone(storageA, &Storage::disconnected);
    QSignalSpy bGone(storageB, &Storage::disconnected);
    events.clear();
    f.volumes->list = {volumeAt(c), volumeAt(b)};
    f.model.updateList();
    EXPECT_EQ(events, (QStringList{QStringLiteral("-A"), QStringLiteral("+C")}));
    EXPECT_EQ(aGone.count(), 1);
    EXPECT_EQ(bGone.count(), 0); // a storage hears only its own disconnection
    EXPECT_EQ(f.model.rowCount(), 2);
    // The vanished storage stays alive, unlinked, with its drive.
    EXPECT_EQ(storageA->rootPath(), a);
    EXPECT_NE(storageA->drive(), nullptr);

    // A returning volume gets a new storage of the same root path.
    f.volumes->list.append(volumeAt(a));
    f.model.updateList();
    Storage *again = f.model.storageByName(QStringLiteral("A"));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, storageA);
    EXPECT_EQ(again->deviceRootPath(), storageA->deviceRootPath());
}

TEST(DeviceList, IgnoresVolumesThatAreNotCandidates)
{
    Fixture f;
    const QString root = makeAnalyser(QStringLiteral("X"));
    VolumeInfo readOnly = volumeAt(root), fixed = volumeAt(root), ntfs = volumeAt(root),
               notReady = volumeAt(root);
    readOnly.readOnly = true;
    fixed.removable = false;
    ntfs.fileSystemType = QStringLiteral("ntfs");
    notReady.ready = false;
    for (const VolumeInfo &v : {readOnly, fixed, ntfs, notReady}) {
        f.volumes->list = {v};
        f.model.updateList();
        EXPECT_EQ(f.model.rowCount(), 0);
    }
}

TEST(DeviceList, AHugeOrForeignIdentityFileNamesNoStorageAndFillsNoTable)
{
    const QString outside = TestSupport::makeTempDir(QStringLiteral("outside")) + QStringLiteral("/id.ini");
    QFile foreign(outside);
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("[hardware]\nsn=FOREIGN\nhw=1\n");
    foreign.close();
    const QByteArray longSerial(60000, 'S');
    struct Case
    {
        const char *what;
        QByteArray content;
        qint64 sparseSize; // the file is extended to this size with a hole, when above its content
        bool link;         // the identity file is a link to a file outside the volume
        QString name;
    } const cases[] = {
        {"a sparse file of 32 MiB", "[hardware]\nsn=BIG\nhw=1\n", qint64(32) << 20, false,
         QStringLiteral("<unknown>")},
        {"one byte over the bound", "[hardware]\nsn=OVER\nhw=1\n", identityFileLimit + 1, false,
         QStringLiteral("<unknown>")},
        {"a serial of 60000 characters", "[hardware]\nsn=" + longSerial + "\nhw=" + longSerial.left(100) + "\n",
         0, false, QString(identityValueLimit, QLatin1Char('S'))},
        {"a link out of the volume", QByteArray(), 0, true, QStringLiteral("<unknown>")},
    };
    for (const Case &c : cases) {
        Fixture f;
        const QString root = makeAnalyser(QString());
        const QString id = root + QStringLiteral("______ID.INI");
        QFile::remove(id);
        if (c.link) {
            ASSERT_TRUE(QFile::link(outside, id)) << c.what;
        } else {
            QFile file(id);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.what;
            file.write(c.content);
            if (c.sparseSize > c.content.size()) {
                ASSERT_TRUE(file.resize(c.sparseSize)) << c.what;
            }
        }
        f.volumes->list = {volumeAt(root)};
        f.model.updateList();
        Storage *s = f.model.deviceList()->storage(0);
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(s->kind(), AnalyserStorage) << c.what;
        EXPECT_EQ(s->displayName(), c.name) << c.what;
        // The device table: hardware/hw is its second row.
        const QVariant hw = s->deviceInfo()->item(1, 1)->data(Qt::EditRole);
        if (c.name == QLatin1String("<unknown>")) {
            EXPECT_FALSE(hw.isValid()) << c.what;
        } else {
            EXPECT_EQ(hw.toString(), QString(identityValueLimit, QLatin1Char('S'))) << c.what;
        }
        // A storage made on its own reads the file within the same bounds.
        Storage alone(nullptr, root, AnalyserStorage);
        alone.loadDeviceInfo();
        EXPECT_EQ(alone.deviceInfo()->item(1, 1)->data(Qt::EditRole), hw) << c.what;
    }
}

// The temporary folder (TMPDIR, which QDir::tempPath reads) at path while it lives.
class TemporaryFolderAt
{
public:
    explicit TemporaryFolderAt(const QString &path)
        : m_wasSet(qEnvironmentVariableIsSet("TMPDIR")), m_was(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~TemporaryFolderAt()
    {
        if (m_wasSet)
            qputenv("TMPDIR", m_was);
        else
            qunsetenv("TMPDIR");
    }

private:
    bool m_wasSet;
    QByteArray m_was;
};

TEST(DeviceList, TheIdentityFileIsReadWhereItLiesWhateverTheTemporaryFolder)
{
    // Qt takes the folder's canonical path, and one that is not there for "/", where root may
    // write: a plain file is a folder that nobody can make a file in.
    const QString base = TestSupport::makeTempDir(QStringLiteral("temporary"));
    writeFile(base + QStringLiteral("/plain"), "a file, not a folder");
    QDir().mkpath(base + QStringLiteral("/empty"));
    const struct
    {
        const char *what;
        QString folder;
    } cases[] = {
        {"a plain file", base + QStringLiteral("/plain")},
        {"an empty folder", base + QStringLiteral("/empty")},
    };
    for (const auto &c : cases) {
        const TemporaryFolderAt temporary(c.folder);
        ASSERT_EQ(QDir::tempPath(), c.folder) << c.what;
        const bool usable = QFileInfo(c.folder).isDir();
        const int watch = usable ? inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
        if (usable) {
            ASSERT_GE(watch, 0);
            ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(c.folder).constData(), IN_CREATE), 0);
        }

        Fixture f;
        const QString root = makeAnalyser(QString());
        writeFile(root + QStringLiteral("______ID.INI"), "[hardware]\r\nsn=SN410\r\nhw=2.1\r\n");
        f.volumes->list = {volumeAt(root)};
        f.model.updateList();
        Storage *s = f.model.deviceList()->storage(0);
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(s->displayName(), QStringLiteral("SN410")) << c.what;
        EXPECT_EQ(s->deviceInfo()->item(1, 1)->text(), QStringLiteral("2.1")) << c.what;
        EXPECT_EQ(
            readIdentityFile(root + QStringLiteral("______ID.INI")).value(QStringLiteral("hardware/sn")),
            QVariant(QStringLiteral("SN410")))
            << c.what;

        if (usable) {
            char events[4096];
            EXPECT_LE(::read(watch, events, sizeof events), 0) << c.what << ": a file was made there";
            ::close(watch);
        }
    }
}

TEST(DeviceList, ReadsAnIdentityFileOncePerVolumeAndAgainWhenItChanges)
{
    Fixture f;
    const QString root = makeAnalyser(QStringLiteral("AAAA"));
    const QString id = root + QStringLiteral("______ID.INI");
    const QByteArray path = QFile::encodeName(id);
    f.volumes->list = {volumeAt(root)};
    EXPECT_EQ(f.model.deviceList()->scanVolumes().value(root).name, QStringLiteral("AAAA"));

    // Other bytes in place, the size and modification time kept: the scans keep what they read.
    struct stat before;
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    const auto rewrite = [&](const char *serial, bool keepTime) {
        QFile file(id);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray("[hardware]\nsn=") + serial + "\n");
        file.close();
        if (keepTime) {
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
        }
    };
    rewrite("BBBB", true);
    f.model.updateList();
    EXPECT_EQ(f.model.deviceList()->scanVolumes().value(root).name, QStringLiteral("AAAA"));
    ASSERT_EQ(f.model.rowCount(), 1);
    EXPECT_EQ(f.model.deviceList()->storage(0)->displayName(), QStringLiteral("AAAA"));

    // A new modification time: read again.
    rewrite("CCCC", false);
    struct timespec later[2] = {before.st_atim, before.st_mtim};
    later[1].tv_sec += 10;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), later, 0), 0);
    EXPECT_EQ(f.model.deviceList()->scanVolumes().value(root).name, QStringLiteral("CCCC"));

    // A volume that goes and comes back is read afresh, whatever its file's times say.
    rewrite("DDDD", false);
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), later, 0), 0);
    f.volumes->list.clear();
    f.model.updateList();
    EXPECT_EQ(f.model.rowCount(), 0);
    f.volumes->list = {volumeAt(root)};
    f.model.updateList();
    ASSERT_EQ(f.model.rowCount(), 1);
    EXPECT_EQ(f.model.deviceList()->storage(0)->displayName(), QStringLiteral("DDDD"));
}

TEST(DeviceList, PollsDoNotOpenAnUnchangedIdentityFile)
{
    // Many sections, as a device may write, within the bound; and a serial of 1 MiB beyond it.
    QByteArray sections = "[hardware]\nsn=MANY\n";
    for (int i = 0; sections.size() < identityFileLimit - 32; ++i)
        sections += "[s" + QByteArray::number(i) + "]\nk=v\n";
    const QByteArray huge = "[hardware]\nsn=" + QByteArray(1 << 20, 'H') + "\n";
    for (const QByteArray &content : {sections, huge}) {
        Fixture f;
        const QString root = makeAnalyser(QString());
        QFile id(root + QStringLiteral("______ID.INI"));
        ASSERT_TRUE(id.open(QIODevice::WriteOnly));
        id.write(content);
        id.close();
        f.volumes->list = {volumeAt(root)};
        f.model.updateList();
        ASSERT_EQ(f.model.rowCount(), 1);

        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(id.fileName()).constData(), IN_OPEN), 0);
        for (int tick = 0; tick < 5; ++tick)
            f.model.updateList();
        char events[4096];
        EXPECT_LE(::read(watch, events, sizeof events), 0)
            << "the identity file of " << content.size() << " bytes was opened again";
        ::close(watch);
    }
}

TEST(DeviceList, APollDuringATransferDoesNotScanInsideItself)
{
    Fixture f;
    const QString a = makeAnalyser(QStringLiteral("A"));
    f.volumes->list = {volumeAt(a)};
    int nested = 0;
    // A slot that processes events (as a transfer's wait loop does) and polls again.
    QObject::connect(&f.model, &DeviceListModel::deviceConnected, [&f, &nested](Storage *) {
        const int before = f.volumes->scans;
        f.model.updateList();
        nested += f.volumes->scans - before;
    });
    f.model.updateList();
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(f.model.rowCount(), 1);
}

TEST(DeviceList, SeesARealFat32AnalyserImageComeAndGo)
{
    FatImageMount fat(TestSupport::makeTempDir(QStringLiteral("img")), QStringLiteral("ostrel-test"));
    if (!fat.mounted)
        GTEST_SKIP() << "no FAT32 image mount here: " << fat.reason;
    // A serial of this run only: other mounts on the machine may hold analysers too.
    const QString serial = QStringLiteral("QX-TEST-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(fat.mountPoint + QStringLiteral("/QX410MEM"));
    QFile id(fat.mountPoint + QStringLiteral("/______ID.INI"));
    ASSERT_TRUE(id.open(QIODevice::WriteOnly));
    id.write("[hardware]\r\nsn=" + serial.toUtf8() + "\r\n");
    id.close();

    DeviceListModel model; // the real volume layer
    model.updateList();
    Storage *analyser = model.storageByName(serial);
    ASSERT_NE(analyser, nullptr);
    EXPECT_EQ(analyser->kind(), AnalyserStorage);
    EXPECT_EQ(analyser->rootPath(), fat.mountPoint + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(fat.mountPoint + QStringLiteral("/QX410MEM/SNAPSHOT")).isDir());

    // Other tests' images may go in the same poll: count this analyser's disconnections only.
    int gone = 0;
    QObject::connect(&model, &DeviceListModel::deviceDisonnected,
                     [&gone, analyser](Storage *storage) { gone += storage == analyser; });
    fat.unmount();
    model.updateList();
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(model.storageByName(serial), nullptr);
}

// A device's section shown in two windows: what the other one changed there is listed once this
// one's model is asked again; the comparison runs on the device's workers and its answer comes
// with a change of the row.
TEST(DeviceList, ASectionOfADeviceListsWhatAnotherWindowChangedOnceAskedAgain)
{
    Fixture f;
    const QString root = attachAnalyserWithTwoLogs(f);
    ASSERT_EQ(f.model.rowCount(), 1);
    const QModelIndex device = f.model.index(0, 0);
    f.model.fetchMore(device);
    const QModelIndex logs = f.model.index(ChannelLogType, 0, device);
    f.model.fetchMore(logs);
    ASSERT_EQ(f.model.rowCount(logs), 2);
    const auto idOf = [](const char *path) { return FmMakeFileId(FM_KIND_TVLOG, path); };
    const auto shown = [&] {
        QSet<quint32> ids;
        for (int i = 0; i < f.model.rowCount(logs); ++i)
            ids << static_cast<File *>(f.model.itemFromIndex(f.model.index(i, 0, logs)))->fileIdx();
        return ids;
    };

    Storage other(nullptr, root, AnalyserStorage);
    ASSERT_EQ(FmDeleteFile(other.drive(), idOf("./QX410MEM/TVLOG/TVLOG001.CSV")), FM_OK);
    QFile made(root + QStringLiteral("QX410MEM/TVLOG/NEW.CSV"));
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();

    // The model is asked as a view asks it (the model tester here asks too, and fetches).
    const QSet<quint32> expected{idOf("./QX410MEM/TVLOG/TVLOG002.CSV"), idOf("./QX410MEM/TVLOG/NEW.CSV")};
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (f.model.canFetchMore(logs))
                f.model.fetchMore(logs);
            return shown() == expected;
        },
        5000));
    EXPECT_EQ(shown(), expected);
    EXPECT_FALSE(f.model.canFetchMore(logs));
}

namespace {

// A drive whose walks of a folder wait at a gate, as on a slow device, until the test opens it.
std::shared_future<void> g_walkGate;
int (*g_findFirst)(tFmDrive *, const char *, tFmDirEntry *) = nullptr;
int (*g_findFirstNames)(tFmDrive *, const char *, tFmDirEntry *) = nullptr;

int slowFindFirst(tFmDrive *drive, const char *pattern, tFmDirEntry *entry)
{
    g_walkGate.wait();
    return g_findFirst(drive, pattern, entry);
}

int slowFindFirstNames(tFmDrive *drive, const char *pattern, tFmDirEntry *entry)
{
    g_walkGate.wait();
    return g_findFirstNames ? g_findFirstNames(drive, pattern, entry) : g_findFirst(drive, pattern, entry);
}

} // namespace

TEST(DeviceList, ASectionFetchedFromASlowDeviceServesNoEventsAndAnnouncesItsRowsOnceItAnswers)
{
    Fixture f; // its model tester asks and fetches as the rows come
    const QString root = attachAnalyserWithTwoLogs(f);
    ASSERT_EQ(f.model.rowCount(), 1);
    const QModelIndex device = f.model.index(0, 0);
    auto *storage = static_cast<Storage *>(f.model.itemFromIndex(device));
    std::promise<void> opened;
    g_walkGate = opened.get_future().share();
    std::once_flag once;
    const auto open = [&]() { std::call_once(once, [&]() { opened.set_value(); }); };
    tFmDrive *drive = storage->drive();
    g_findFirst = drive->findFirst;
    g_findFirstNames = drive->findFirstNames;
    drive->findFirst = slowFindFirst;
    drive->findFirstNames = slowFindFirstNames;
    f.model.fetchMore(device);
    const QModelIndex logs = f.model.index(ChannelLogType, 0, device);

    // Code that waits for the device has it answer a second into the fetch; once the test opened
    // the gate itself, the device does not stay for the rest of that second.
    std::thread answersLate([&open, gate = g_walkGate]() {
        gate.wait_for(std::chrono::seconds(1));
        open();
    });
    bool served = false;
    QTimer::singleShot(0, [&served]() { served = true; });
    QElapsedTimer clock;
    clock.start();
    f.model.fetchMore(logs);
    // It waits its grace at most (the device answers a second into the fetch).
    EXPECT_LT(clock.elapsed(), answerGraceMs + 500) << "the fetch waited for the device";
    EXPECT_FALSE(served) << "the fetch served events";
    EXPECT_EQ(f.model.rowCount(logs), 0);
    open();
    answersLate.join();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return f.model.rowCount(logs) == 2; }, 10000));
    EXPECT_TRUE(storage->isAnswering());
    EXPECT_FALSE(storage->section(ChannelLogType)->listingUnanswered());
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !DriveWorkers::instance()->hasCallsInFlight(root); }, 10000));
    drive->findFirst = g_findFirst;
    drive->findFirstNames = g_findFirstNames;
}

// A full stick on a slow medium: the attach walks every folder for longer than a call's bound, but
// the device answers all the while, so it is never called silent and its attach is not given up.
TEST(DeviceList, AFullStickOnASlowMediumAttachesWithoutBeingCalledSilent)
{
    OSTREL_IN_PRIVATE_MOUNTS();
    // The stick's files are put into its image before it is served, as mtools writes them.
    const QString tree = TestSupport::makeTempDir(QStringLiteral("tree")) + QLatin1Char('/');
    QDir().mkpath(tree + QStringLiteral("QX410MEM/SNAPSHOT"));
    QDir().mkpath(tree + QStringLiteral("QX410MEM/TVLOG"));
    writeFile(tree + QStringLiteral("______ID.INI"), "[hardware]\r\nsn=QX-SLOW\r\n");
    for (int i = 1; i <= 150; ++i) {
        writeFile(tree + QString::asprintf("QX410MEM/SNAPSHOT/SNAP%04d.PNG", i), "png");
        writeFile(tree + QString::asprintf("QX410MEM/TVLOG/TVLOG%03d.CSV", i), "log\r\n");
    }
    const QString images = TestSupport::makeTempDir(QStringLiteral("img"));
    const QString image = images + QStringLiteral("/stoppable.img");
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    // The paths go to the shell as its arguments, never inside its script. A blocking wait: the
    // test holds nothing that events could take away.
    make.start(QStringLiteral("sh"),
               {QStringLiteral("-c"),
                QStringLiteral("mkfs.vfat -C -F 32 \"$1\" 40000 >/dev/null && "
                               "MTOOLS_SKIP_CHECK=1 mcopy -i \"$1\" -s -Q \"$2QX410MEM\" \"$2______ID.INI\" ::/"),
                QStringLiteral("sh"), image, tree});
    if (!make.waitForFinished(60000) || make.exitCode() != 0)
        GTEST_SKIP() << "mkfs.vfat or mcopy could not make the image: " << make.readAll().toStdString();
    const QString mountPoint = QStringLiteral("/media/qx-slow");
    StoppableFat stick(images, mountPoint, false);
    if (!stick.mounted)
        GTEST_SKIP() << stick.reason;
    const QString root = mountPoint + QLatin1Char('/');
    Fixture f;
    QSignalSpy silent(DriveWorkers::instance(), &DriveWorkers::notAnswering);
    stick.slowDown(98, 2);
    QElapsedTimer clock;
    clock.start();
    f.volumes->list = {volumeAt(root)};
    f.model.updateList();
    Storage *storage = f.model.storageByName(QStringLiteral("QX-SLOW"));
    ASSERT_NE(storage, nullptr);
    const int resultFiles = storage->resultFileCount();
    const qint64 took = clock.elapsed();
    stick.fullSpeed();
    // Slowed enough that the whole attach takes longer than a call may stay silent.
    EXPECT_GT(took, probeBoundMs);
    EXPECT_TRUE(silent.isEmpty()) << "called silent after " << took << " ms";
    EXPECT_TRUE(storage->isConnected());
    EXPECT_FALSE(storage->attachUnanswered());
    EXPECT_TRUE(storage->isAnswering());
    EXPECT_EQ(resultFiles, 300);
}

// A device's section whose items read their files: a few are made within the fetch; many are made
// from the event loop under an operation whose progress moves, so that the window answers.
TEST(DeviceList, AFetchOfManyPagesMakesTheirItemsUnderAnOperationWithProgress)
{
    struct Case
    {
        int logs;
        bool atOnce;
    };
    for (const Case c : {Case{5, true}, Case{40, false}}) {
        SCOPED_TRACE(c.logs);
        Fixture f;
        const QString root = makeAnalyser(QStringLiteral("A"));
        QDir().mkpath(root + QStringLiteral("QX410MEM/TVLOG"));
        for (int i = 1; i <= c.logs; ++i)
            writeFile(root + QString::asprintf("QX410MEM/TVLOG/TVLOG%03d.CSV", i), "log\r\n");
        f.volumes->list = {volumeAt(root)};
        f.model.updateList();
        const QModelIndex device = f.model.index(0, 0);
        f.model.fetchMore(device);
        auto *storage = static_cast<Storage *>(f.model.itemFromIndex(device));
        QSignalSpy started(storage, &TreeItem::operationStarted);
        QSignalSpy ticks(storage, &TreeItem::tikPercent);
        const QModelIndex logs = f.model.index(ChannelLogType, 0, device);
        f.model.fetchMore(logs);
        if (c.atOnce) {
            EXPECT_EQ(f.model.rowCount(logs), c.logs);
            EXPECT_TRUE(started.isEmpty());
            continue;
        }
        EXPECT_EQ(f.model.rowCount(logs), 0);
        EXPECT_TRUE(QTest::qWaitFor([&]() { return f.model.rowCount(logs) == c.logs; }, 10000));
        ASSERT_EQ(started.size(), 1);
        EXPECT_TRUE(started.first().first().toString().startsWith(QStringLiteral("Reading section")));
        ASSERT_EQ(ticks.size(), c.logs);
        EXPECT_EQ(ticks.first().first().toInt(), 100 / c.logs);
        EXPECT_GE(ticks.last().first().toInt(), 99);
    }
}
