// Full-stick benchmarks: a FAT32 stick served by fusefat and filled as the analyser fills it, beside
// the plain commands over the same files. In alternating rounds (bench_compare.h) it compares:
// entering Channel Logs of 100, 500 and 999 logs and Snapshots of 1000 (Section::loadChildren), on a
// stick and on the local disk, against `ls -l` of that folder, with the cost per file of the logs at
// 999 beside that at 100; attaching a full stick (1000 snapshots, 999 logs, 99 each of RF and IPTV
// pages, streams and MPEG analyses, a few settings files: constructing its Storage, which attaches
// the drive, and counting its results as the results offer does) against `ls -lR` of it; and
// downloading all its results into a local store (Storage::downloadResults) against `cp -r` of the
// same files, `sync -f` of the local store and `rm` of them on the stick. Every round of either side
// on a stick served afresh from one image (bench_fat.h), after a `sync`; a stick's storage is made
// under a device list, as the program makes it. The peer's process starts are taken out as
// bench_cp.h does: the same commands over an empty folder (or no file) right after, in the same
// round. It also clears Channel Logs of 999 logs on a stick through the program's window, as its
// Clear section does once the question is answered (the section listed as the pane shows it), against
// `rm` of the same files and `sync -f`, with the longest time the window left a 20 ms ping unanswered
// meanwhile, and a limit row: the same files unlinked from within this process. The files are made
// once: one channel log, RF page, IPTV page, channel plan and limit plan written by their own
// writers, their bytes copied to the other names. $BENCH_ONLY=list, attach, download or clear runs
// one group. Everything is made below $BENCH_DIR (default: the system's temporary folder).

#include "base/levelunit.h"
#include "channels/chplan.h"
#include "channels/lmplan.h"
#include "pages/chlog.h"
#include "pages/ipstat.h"
#include "pages/page.h"
#include "pages/rfstat.h"
#include "store/drive.h"
#include "store/kinds.h"
#include "tree/devicelist.h"
#include "tree/section.h"
#include "tree/storage.h"

#include "mainwindow/mainwindow.h"
#include "panes/filelistview.h"
#include "widgets/messagebox.h"

#include "bench_compare.h"
#include "bench_cp.h"
#include "bench_fat.h"
#include "bench_pinger.h"

#include <QApplication>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Ostrel::Models;

namespace {

QTemporaryDir *g_work = nullptr;
// The parent of a stick's storage, as the device list is in the program.
DeviceList *g_devices = nullptr;

const int kStickRounds = 5;
const int kLocalRounds = 15;
// A download of a full stick takes most of a minute a side on fusefat.
const int kDownloadRounds = 3;

struct tKindCount
{
    uint32_t kind;
    int count;
};

// What a full stick holds: every result kind but calibrations at its most or near it, and a few
// settings files.
const tKindCount kFullStick[] = {
    {FM_KIND_SNAPSHOT, 1000}, {FM_KIND_TVLOG, 999}, {FM_KIND_RFSTAT, 99}, {FM_KIND_IPSTAT, 99},
    {FM_KIND_TS, 99},         {FM_KIND_MPEGAN, 99}, {FM_KIND_TVPLAN, 3},  {FM_KIND_TVLIM, 2},
};

bool isResultKind(uint32_t kind)
{
    return kind == FM_KIND_SNAPSHOT || kind == FM_KIND_TVLOG || kind == FM_KIND_RFSTAT ||
           kind == FM_KIND_IPSTAT || kind == FM_KIND_TS || kind == FM_KIND_MPEGAN;
}

int fullStickFiles(bool resultsOnly)
{
    int files = 0;
    for (const tKindCount &held : kFullStick)
        if (!resultsOnly || isResultKind(held.kind))
            files += held.count;
    return files;
}

QString kindFolder(const QString &root, uint32_t kind)
{
    return root + QStringLiteral("QX410MEM/") + QLatin1String(FmKindTable[kind].folder) + QLatin1Char('/');
}

// The name the analyser gives the file of number n of kind.
QString kindFileName(uint32_t kind, int n)
{
    char base[32] = {0};
    std::snprintf(base, sizeof base, FmKindTable[kind].pattern, n);
    return QString::fromLatin1(base) + QLatin1Char('.') + QLatin1String(FmKindTable[kind].extension);
}

void makeKindFolders(const QString &root)
{
    for (uint32_t kind = 0; kind < FM_KIND_COUNT; ++kind)
        QDir().mkpath(kindFolder(root, kind));
}

uint32_t g_settings[5];

int supplySettings(int index, uint32_t *value)
{
    *value = g_settings[index];
    return 1;
}

// The pages, logs and plans written through the store of the drive, each once; false when a writer
// failed.
bool writePages(tFmDrive *drive)
{
    g_settings[DEV_SETTING_DECIMAL] = 0;
    g_settings[DEV_SETTING_DELIMITER] = 1;
    g_settings[DEV_SETTING_DATE_FORMAT] = 2;
    g_settings[DEV_SETTING_TIME_FORMAT] = 0;
    DevSettingSetSource(supplySettings);
    bool written = true;
    tChPlan *channels = ChPlanNew(4, nullptr);
    tLmPlan *limits = LmPlanNewDefault(nullptr);
    ChPlanAddNew(channels, CH_TYPE_ANALOG, 48250000, nullptr);
    ChPlanAddNew(channels, CH_TYPE_DVBT, 474000000, nullptr);
    ChPlanSetName(channels, "Block 7");
    LmPlanSetName(limits, "Block 7");
    uint32_t id = 0;
    written = ChPlanSave(channels, drive, &id) == CHPLAN_OK && written;
    id = 0;
    written = LmPlanSave(limits, drive, &id) == LMPLAN_OK && written;

    tChLogPage *log = ChLogCreate(channels, limits, nullptr);
    ChLogSetName(log, "Block 7, riser 3");
    id = 0;
    written = ChLogSave(log, drive, &id) == CHLOG_OK && written;
    ChLogFree(log);
    ChPlanFree(channels);
    LmPlanFree(limits);

    tRfStatPage *rf = RfStatCreate(8, nullptr);
    tRfStatHeader rfHeader{};
    std::strcpy(rfHeader.name, "Roof feed");
    std::strcpy(rfHeader.device, "QX-410");
    std::strcpy(rfHeader.deviceInfo, "SN 1234");
    std::strcpy(rfHeader.channelName, "CH 21");
    rfHeader.time = 1600000000;
    rfHeader.interval = 10;
    rfHeader.duration = 40;
    rfHeader.channelType = RFSTAT_DVBC;
    rfHeader.streamId = RFSTAT_STREAM_NONE;
    rfHeader.referenceLevel = RFSTAT_REFERENCE_AUTO;
    RfStatSetHeader(rf, &rfHeader);
    for (uint32_t i = 0; i < 4; ++i) {
        tRfStatRecord record{};
        record.time = 1600000000 + 10 * i;
        record.snr[0] = record.snr[1] = record.snr[2] = 350;
        record.level[0] = record.level[1] = record.level[2] = 612;
        RfStatAddRecord(rf, &record);
    }
    id = 0;
    written = RfStatSave(rf, drive, LEVEL_UNIT_DBUV, &id) == RFSTAT_OK && written;
    RfStatFree(rf);

    tIpStatPage *ip = IpStatCreate(4, nullptr);
    tIpStatHeader ipHeader{};
    std::strcpy(ipHeader.name, "Head end");
    std::strcpy(ipHeader.device, "QX-410");
    std::strcpy(ipHeader.deviceInfo, "SN 1234");
    ipHeader.time = 1600000000;
    ipHeader.interval = 10;
    ipHeader.duration = 10;
    const uint8_t address[4] = {239, 1, 2, 3};
    std::memcpy(ipHeader.address, address, 4);
    ipHeader.port = 1234;
    IpStatSetHeader(ip, &ipHeader);
    tIpStatRecord record{};
    record.time = 1600000000;
    IpStatAddRecord(ip, &record);
    id = 0;
    written = IpStatSave(ip, drive, &id) == IPSTAT_OK && written;
    IpStatFree(ip);
    DevSettingSetSource(nullptr);
    return written;
}

QByteArray snapshotBytes()
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A stream of 100 null packets.
QByteArray streamBytes()
{
    QByteArray packet(188, char(0xFF));
    packet[0] = char(0x47);
    packet[1] = char(0x1F);
    packet[2] = char(0xFF);
    packet[3] = char(0x10);
    return packet.repeated(100);
}

// An analysis head: four bytes, the name from byte 4, and a little past it.
QByteArray analysisBytes()
{
    QByteArray head(MPEGAN_HEAD_SIZE + 16, '\0');
    head[0] = 'M';
    const QByteArray name("Mux 3 analysis");
    head.replace(MPEGAN_NAME_OFFSET, name.size(), name);
    return head;
}

// A store below the work folder holding the files of a full stick, made once: the file each writer
// wrote, or the one made here, and copies of its bytes under the kind's other names. Its root,
// ending in '/'; empty when a writer failed.
QString masterStore()
{
    static QString root;
    if (!root.isEmpty())
        return root;
    const QString folder = g_work->path() + QStringLiteral("/master/");
    makeKindFolders(folder);
    {
        Storage store(nullptr, folder, AnalyserStorage);
        if (!writePages(store.drive())) {
            std::fprintf(stderr, "a page writer failed: no rows\n");
            return QString();
        }
    }
    const auto writeFile = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    writeFile(kindFolder(folder, FM_KIND_SNAPSHOT) + kindFileName(FM_KIND_SNAPSHOT, 1), snapshotBytes());
    writeFile(kindFolder(folder, FM_KIND_TS) + kindFileName(FM_KIND_TS, 1), streamBytes());
    writeFile(kindFolder(folder, FM_KIND_MPEGAN) + kindFileName(FM_KIND_MPEGAN, 1), analysisBytes());
    for (const tKindCount &held : kFullStick) {
        QDir kindDir(kindFolder(folder, held.kind));
        const QStringList made = kindDir.entryList(QDir::Files);
        if (made.size() != 1) {
            std::fprintf(stderr, "%s holds %d files, not one\n", FmKindTable[held.kind].folder, int(made.size()));
            return QString();
        }
        QFile first(kindDir.filePath(made.first()));
        const QByteArray bytes = first.open(QIODevice::ReadOnly) ? first.readAll() : QByteArray();
        first.close();
        first.remove();
        for (int n = 1; n <= held.count; ++n)
            if (!writeFile(kindDir.filePath(kindFileName(held.kind, n)), bytes))
                return QString();
    }
    // Each page reads back whole under the name it was written with.
    const struct
    {
        int type;
        const char *title;
    } written[] = {{ChannelLogType, "Block 7, riser 3"},
                   {RfStatisticType, "Roof feed"},
                   {IptvStatisticType, "Head end"},
                   {MpegAnalysisType, "Mux 3 analysis"}};
    Storage store(nullptr, folder, AnalyserStorage);
    for (const auto &page : written) {
        Section section(&store, page.type);
        section.loadChildren();
        File *file = section.file(0);
        if (!file || file->isCorrupted() || file->displayName() != QLatin1String(page.title)) {
            std::fprintf(stderr, "a copied page of section %d does not read back\n", page.type);
            return QString();
        }
    }
    root = folder;
    return root;
}

// The first count files of kind in the master store.
QStringList masterFiles(uint32_t kind, int count)
{
    QStringList files;
    for (int n = 1; n <= count; ++n)
        files << kindFolder(masterStore(), kind) + kindFileName(kind, n);
    return files;
}

// A stick image holding the first count files of kind; empty when a tool failed.
QString listingImage(uint32_t kind, int count)
{
    const QString image = g_work->path() + QStringLiteral("/%1-%2.img").arg(FmKindTable[kind].folder).arg(count);
    if (!BenchCompare::MakeFatTemplate(image, kind, masterFiles(kind, count)))
        return QString();
    return image;
}

// A stick image holding everything a full stick holds; empty when a tool failed.
QString fullStickImage()
{
    const QString image = g_work->path() + QStringLiteral("/full.img");
    if (!BenchCompare::MakeFatTemplate(image, kFullStick[0].kind, masterFiles(kFullStick[0].kind, kFullStick[0].count)))
        return QString();
    for (const tKindCount &held : kFullStick) {
        if (held.kind == kFullStick[0].kind)
            continue;
        std::vector<std::string> copy{"mcopy", "-i", BenchCompare::Encoded(image)};
        for (const QString &file : masterFiles(held.kind, held.count))
            copy.push_back(BenchCompare::Encoded(file));
        copy.push_back(std::string("::QX410MEM/") + FmKindTable[held.kind].folder + "/");
        if (!BenchCompare::RunProgram(copy, true))
            return QString();
    }
    return image;
}

// A local store holding the first count files of kind, with every kind folder.
QString localStore(uint32_t kind, int count)
{
    const QString root = g_work->path() + QStringLiteral("/local-%1-%2/").arg(FmKindTable[kind].folder).arg(count);
    makeKindFolders(root);
    for (const QString &file : masterFiles(kind, count))
        QFile::copy(file, kindFolder(root, kind) + QFileInfo(file).fileName());
    return root;
}

QString emptyFolder()
{
    const QString folder = g_work->path() + QStringLiteral("/empty");
    QDir().mkpath(folder);
    return folder;
}

double timedQuietly(const std::vector<std::string> &command)
{
    const double start = BenchCompare::Now();
    if (!BenchCompare::RunProgram(command, true))
        std::fprintf(stderr, "%s failed\n", command.front().c_str());
    return BenchCompare::Now() - start;
}

// `ls` with options over path, its output dropped, less the same over an empty folder right after.
double timedLs(const char *options, const QString &path)
{
    const double seconds = timedQuietly({"ls", options, BenchCompare::Encoded(path)});
    return seconds - timedQuietly({"ls", options, BenchCompare::Encoded(emptyFolder())});
}

// One round of a side on a stick served afresh from image: its seconds, 0 where the stick is missing.
double onAFreshStick(const QString &image, const std::function<double(const QString &)> &run)
{
    BenchCompare::FatStick stick(image, g_work->path());
    if (!stick.mounted()) {
        std::fprintf(stderr, "fusefat could not mount the image\n");
        return 0;
    }
    BenchCompare::Clean();
    return run(stick.root());
}

// Enters the section of type as opening it does, a section made anew; the seconds.
double enterSection(Storage *storage, int type, int *listed)
{
    const double start = BenchCompare::Now();
    Section section(storage, type);
    section.loadChildren();
    *listed = section.childCount();
    return BenchCompare::Now() - start;
}

struct tListing
{
    const char *name;
    int type;
    uint32_t kind;
    int count;
};

void compareListings()
{
    const tListing listings[] = {
        {"Channel Logs", ChannelLogType, FM_KIND_TVLOG, 100},
        {"Channel Logs", ChannelLogType, FM_KIND_TVLOG, 500},
        {"Channel Logs", ChannelLogType, FM_KIND_TVLOG, 999},
        {"Snapshots", SnapshotType, FM_KIND_SNAPSHOT, 1000},
    };
    // The program's seconds per log, at the fewest and at the most, on a stick and on the disk.
    double perLog[2][2] = {{0, 0}, {0, 0}};
    for (const tListing &listing : listings) {
        const std::string what = std::string("Section::loadChildren, ") + listing.name + ", " +
                                 std::to_string(listing.count) + " files, ";
        int listed = 0;
        const auto check = [&] {
            if (listed != listing.count)
                std::fprintf(stderr, "%s: listed %d of %d\n", what.c_str(), listed, listing.count);
        };
        const QString image = listingImage(listing.kind, listing.count);
        if (image.isEmpty()) {
            std::fprintf(stderr, "mkfs.vfat or mtools failed: no listing rows\n");
            return;
        }
        const BenchCompare::tResult onStick = BenchCompare::Alternate(
            kStickRounds,
            [&] {
                return onAFreshStick(image, [&](const QString &root) {
                    // Attached as the stick is when it comes, before its section is entered.
                    Storage storage(g_devices, root, AnalyserStorage);
                    const double seconds = enterSection(&storage, listing.type, &listed);
                    check();
                    return seconds;
                });
            },
            [&] {
                return onAFreshStick(image, [&](const QString &root) {
                    return timedLs("-l", kindFolder(root, listing.kind));
                });
            });
        QFile::remove(image);
        BenchCompare::PrintRow(what + "fusefat, peer ls -l", onStick, listing.count, listing.count);

        const QString root = localStore(listing.kind, listing.count);
        Storage storage(nullptr, root, AnalyserStorage);
        const BenchCompare::tResult onDisk = BenchCompare::Alternate(
            kLocalRounds,
            [&] {
                const double seconds = enterSection(&storage, listing.type, &listed);
                check();
                return seconds;
            },
            [&] { return timedLs("-l", kindFolder(root, listing.kind)); });
        BenchCompare::PrintRow(what + "local disk, peer ls -l", onDisk, listing.count, listing.count);

        if (listing.type == ChannelLogType && (listing.count == 100 || listing.count == 999)) {
            const int at = listing.count == 100 ? 0 : 1;
            perLog[0][at] = onStick.project / listing.count;
            perLog[1][at] = onDisk.project / listing.count;
        }
    }
    for (int medium = 0; medium < 2; ++medium)
        if (perLog[medium][0] > 0)
            std::printf("%-58s %10.2fx\n",
                        medium == 0 ? "Channel Logs, cost per file at 999 / at 100, fusefat"
                                    : "Channel Logs, cost per file at 999 / at 100, local disk",
                        perLog[medium][1] / perLog[medium][0]);
    std::fflush(stdout);
}

// Attaching a full stick: its storage made (which attaches the drive) and its results counted, as
// the results offer does, against `ls -lR` of the stick.
void compareAttach(const QString &image)
{
    const int results = fullStickFiles(true);
    int counted = 0;
    const BenchCompare::tResult result = BenchCompare::Alternate(
        kStickRounds,
        [&] {
            return onAFreshStick(image, [&](const QString &root) {
                const double start = BenchCompare::Now();
                auto storage = std::make_unique<Storage>(g_devices, root, AnalyserStorage);
                counted = storage->resultFileCount();
                const double seconds = BenchCompare::Now() - start;
                if (counted != results)
                    std::fprintf(stderr, "counted %d of %d results\n", counted, results);
                return seconds;
            });
        },
        [&] { return onAFreshStick(image, [&](const QString &root) { return timedLs("-lR", root); }); });
    const int files = fullStickFiles(false);
    BenchCompare::PrintRow("Storage + resultFileCount, full stick, " + std::to_string(files) +
                               " files, fusefat, peer ls -lR",
                           result, files, files);
}

// Downloading all results of a full stick into a local store made fresh each round: the program
// through Storage::downloadResults as the window calls it, the peer `cp -r` of the result folders, `sync -f` of the store
// and `rm` of the files on the stick.
void compareDownload(const QString &image)
{
    const int results = fullStickFiles(true);
    const QString base = g_work->path() + QStringLiteral("/download");
    const BenchCompare::tPeerStart start(g_work->path() + QStringLiteral("/download-start"));
    const QString noFile = g_work->path() + QStringLiteral("/download-start/none");
    const BenchCompare::tResult result = BenchCompare::Alternate(
        kDownloadRounds,
        [&] {
            return onAFreshStick(image, [&](const QString &root) {
                const QString localRoot = BenchCompare::FreshFolder(base) + QLatin1Char('/');
                QDir().mkpath(localRoot);
                double seconds = 0;
                {
                    Storage stick(g_devices, root, AnalyserStorage);
                    Storage local(nullptr, localRoot, AnalyserStorage);
                    BenchCompare::Clean();
                    const double begin = BenchCompare::Now();
                    // As the window downloads: the store's sections listed for its same-name
                    // questions, which an empty store never asks.
                    Storage::DownloadCalls calls;
                    calls.sameName = [](File *, const QList<TreeItem *> &, File **) { return true; };
                    const int moved = stick.downloadResults(&local, calls);
                    seconds = BenchCompare::Now() - begin;
                    if (moved != results)
                        std::fprintf(stderr, "downloaded %d of %d results\n", moved, results);
                }
                QDir(localRoot).removeRecursively();
                return seconds;
            });
        },
        [&] {
            return onAFreshStick(image, [&](const QString &root) {
                const QString localRoot = BenchCompare::FreshFolder(base) + QLatin1Char('/');
                // The folders the local store's attach makes.
                makeKindFolders(localRoot);
                std::vector<std::string> cp{"cp", "-r"};
                std::vector<std::string> rm{"rm", "-f"};
                for (const tKindCount &held : kFullStick) {
                    if (!isResultKind(held.kind))
                        continue;
                    const QString folder = kindFolder(root, held.kind);
                    cp.push_back(BenchCompare::Encoded(folder.chopped(1)));
                    for (int n = 1; n <= held.count; ++n)
                        rm.push_back(BenchCompare::Encoded(folder + kindFileName(held.kind, n)));
                }
                cp.push_back(BenchCompare::Encoded(localRoot + QStringLiteral("QX410MEM/")));
                BenchCompare::Clean();
                const double begin = BenchCompare::Now();
                bool done = BenchCompare::RunProgram(cp);
                done = BenchCompare::RunProgram({"sync", "-f", BenchCompare::Encoded(localRoot)}) && done;
                done = BenchCompare::RunProgram(rm) && done;
                double seconds = BenchCompare::Now() - begin;
                if (!done)
                    std::fprintf(stderr, "cp, sync or rm failed\n");
                seconds -= start.seconds(true) + timedQuietly({"rm", "-f", BenchCompare::Encoded(noFile)});
                QDir(localRoot).removeRecursively();
                return seconds;
            });
        });
    BenchCompare::PrintRow("Storage::downloadResults, full stick, " + std::to_string(results) +
                               " results, fusefat, peer cp -r + sync -f + rm",
                           result, results, results);
}

// The window's only volume: the stick of the round, while one is plugged.
class StickVolume : public VolumeSource
{
public:
    QList<VolumeInfo> volumes() const override
    {
        if (root.isEmpty())
            return {};
        VolumeInfo volume;
        volume.rootPath = root;
        volume.fileSystemType = QStringLiteral("FAT32");
        volume.removable = volume.ready = volume.valid = true;
        volume.readOnly = false;
        return {volume};
    }
    QString root;
};

// The program's window over the stick of each round, with its question boxes answered: the offer of
// a new stick's results declined, the clear's question answered Yes.
struct ClearWindow
{
    StickVolume *volume = new StickVolume();
    Ostrel::Views::MainWindow window{nullptr, std::unique_ptr<VolumeSource>(volume)};
    DeviceListModel *devices = static_cast<DeviceListModel *>(
        window.findChild<Ostrel::Views::FileListView *>(QStringLiteral("deviceView"))->model());
    BenchCompare::Pinger pinger;
    QTimer answers;
    double answeredAt = 0; // when the clear's question was answered

    ClearWindow()
    {
        QObject::connect(&answers, &QTimer::timeout, [this] {
            auto *box = qobject_cast<Ostrel::Views::MessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            const bool clear = box->title() == QLatin1String("Clear sections");
            if (clear) {
                pinger.reset();
                answeredAt = BenchCompare::Now();
            }
            box->buttonBox()->button(clear ? QDialogButtonBox::Yes : QDialogButtonBox::No)->click();
        });
        answers.start(10);
        window.show();
        BenchCompare::ServeEvents(300);
    }

    // The Channel Logs of the stick at root once the window took it, listed as its pane lists them;
    // null when the window did not take it.
    Section *attach(const QString &root)
    {
        volume->root = root;
        devices->updateList();
        BenchCompare::ServeEvents(100); // the offer of its results, declined
        DeviceList *list = devices->deviceList();
        for (int i = 0; i < list->childCount(); ++i) {
            Storage *storage = list->storage(i);
            if (storage->rootPath() != root)
                continue;
            storage->loadChildren();
            Section *logs = storage->section(ChannelLogType);
            logs->loadChildren();
            return logs;
        }
        return nullptr;
    }
    void unplug()
    {
        volume->root.clear();
        devices->updateList();
        BenchCompare::ServeEvents(100);
    }
};

// Clearing Channel Logs of 999 logs: the window's Clear section, from the answer to its question to
// its return, against `rm` of the files and `sync -f` of the stick (less their process starts), and
// the files unlinked from within this process.
void compareClear()
{
    const int count = 999;
    const QString image = listingImage(FM_KIND_TVLOG, count);
    if (image.isEmpty()) {
        std::fprintf(stderr, "mkfs.vfat or mtools failed: no clear rows\n");
        return;
    }
    ClearWindow shown;
    std::vector<double> pings;
    const QString noFile = g_work->path() + QStringLiteral("/clear-none");
    const auto paths = [count](const QString &root) {
        std::vector<std::string> all;
        for (int n = 1; n <= count; ++n)
            all.push_back(
                BenchCompare::Encoded(kindFolder(root, FM_KIND_TVLOG) + kindFileName(FM_KIND_TVLOG, n)));
        return all;
    };
    const auto left = [](const QString &root) {
        return int(QDir(kindFolder(root, FM_KIND_TVLOG)).entryList(QDir::Files).size());
    };
    const std::vector<double> medians = BenchCompare::AlternateRuns(
        kStickRounds,
        {[&] {
             return onAFreshStick(image, [&](const QString &root) {
                 Section *logs = shown.attach(root);
                 if (!logs || logs->childCount() != count) {
                     std::fprintf(stderr, "the window did not list the stick's %d logs\n", count);
                     shown.unplug();
                     return 0.0;
                 }
                 const QModelIndexList rows{shown.devices->indexOfItem(logs)};
                 BenchCompare::Clean();
                 double returnedAt = 0;
                 shown.answeredAt = 0;
                 // From the event loop, as the section's menu entry runs it.
                 QTimer::singleShot(0, [&] {
                     shown.window.clearSections(rows, shown.devices);
                     returnedAt = BenchCompare::Now();
                 });
                 while (returnedAt == 0)
                     BenchCompare::ServeEvents(10);
                 BenchCompare::ServeEvents(60); // the ping that follows the return
                 pings.push_back(shown.pinger.longestSeconds());
                 if (left(root) != 0)
                     std::fprintf(stderr, "the clear left %d logs\n", left(root));
                 shown.unplug();
                 return returnedAt - shown.answeredAt;
             });
         },
         [&] {
             return onAFreshStick(image, [&](const QString &root) {
                 std::vector<std::string> rm{"rm"};
                 const std::vector<std::string> files = paths(root);
                 rm.insert(rm.end(), files.begin(), files.end());
                 BenchCompare::Clean();
                 const double begin = BenchCompare::Now();
                 bool done = BenchCompare::RunProgram(rm);
                 done = BenchCompare::RunProgram({"sync", "-f", BenchCompare::Encoded(root)}) && done;
                 const double seconds = BenchCompare::Now() - begin;
                 if (!done || left(root) != 0)
                     std::fprintf(stderr, "rm or sync failed\n");
                 return seconds - timedQuietly({"rm", "-f", BenchCompare::Encoded(noFile)}) -
                        timedQuietly({"sync", "-f", BenchCompare::Encoded(emptyFolder())});
             });
         },
         [&] {
             return onAFreshStick(image, [&](const QString &root) {
                 const std::vector<std::string> files = paths(root);
                 BenchCompare::Clean();
                 const double begin = BenchCompare::Now();
                 for (const std::string &file : files)
                     ::unlink(file.c_str());
                 const double seconds = BenchCompare::Now() - begin;
                 if (left(root) != 0)
                     std::fprintf(stderr, "unlink failed\n");
                 return seconds;
             });
         }});
    const std::string what = "Clear section, Channel Logs, " + std::to_string(count) + " files, fusefat, ";
    BenchCompare::PrintRow(what + "peer rm + sync -f", {medians[0], medians[1]}, count, count);
    BenchCompare::PrintRow("  limit: unlink in this process, against the same peer", {medians[2], medians[1]},
                           count, count);
    if (!pings.empty())
        std::printf("%-58s %10.1f ms median, %.1f ms worst (%zu rounds)\n",
                    "  longest unanswered ping of the window during the clear",
                    BenchCompare::Median(pings) * 1e3, *std::max_element(pings.begin(), pings.end()) * 1e3,
                    pings.size());
    std::fflush(stdout);
    QFile::remove(image);
}

} // namespace

int main(int argc, char **argv)
{
    // The window's private home: its local store lies in its documents folder, its settings in its
    // config.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + QStringLiteral("/Documents")).toLocal8Bit());
    QDir().mkpath(home.path() + QStringLiteral("/Documents"));
    QApplication app(argc, argv);
    // The rows alone: the offscreen platform's notices of what it does not do are dropped.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtWarningMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    const QByteArray benchDir = qgetenv("BENCH_DIR");
    QTemporaryDir work(benchDir.isEmpty()
                           ? QDir::tempPath() + QStringLiteral("/bench_fullstick-XXXXXX")
                           : QFile::decodeName(benchDir) + QStringLiteral("/bench_fullstick-XXXXXX"));
    g_work = &work;
    DeviceList devices(nullptr);
    g_devices = &devices;
    if (masterStore().isEmpty())
        return 1;
    // $BENCH_ONLY names one group: list, attach, download or clear.
    if (BenchCompare::Wanted("list"))
        compareListings();
    if (BenchCompare::Wanted("clear"))
        compareClear();
    if (BenchCompare::Wanted("attach") || BenchCompare::Wanted("download")) {
        const QString image = fullStickImage();
        if (image.isEmpty()) {
            std::fprintf(stderr, "mkfs.vfat or mtools failed: no full-stick rows\n");
            return 1;
        }
        if (BenchCompare::Wanted("attach"))
            compareAttach(image);
        if (BenchCompare::Wanted("download"))
            compareDownload(image);
    }
    return 0;
}
