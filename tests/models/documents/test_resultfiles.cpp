#include "documents/resultfiles.h"
#include "documents/snapshotread.h"
#include "tree/section.h"
#include "tree/storage.h"
#include "tree/transfer.h"
#include "analyser_pages.h"
#include "foreign_pictures.h"
#include "listed_section.h"
#include "memory_meter.h"
#include "png_chunks.h"
#include "test_support.h"

#include "pages/chlog.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/kinds.h"
#include "pages/ipstat.h"
#include "base/levelunit.h"
#include "channels/chplan.h"
#include "channels/lmplan.h"
#include "pages/page.h"
#include "pages/rfstat.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>

#include <dirent.h>
#include <unistd.h>

using namespace Ostrel::Models;

namespace {

// A storage over a fresh folder with the analyser's folder tree.
struct ResultStore
{
    QString root = TestSupport::makeTempDir(QStringLiteral("results")) + QLatin1Char('/');
    std::unique_ptr<Storage> storage;

    ResultStore()
    {
        for (const char *kind : {"TVLOG", "SNAPSHOT", "RFSTAT", "IPSTAT", "TS", "MPEGAN"})
            QDir().mkpath(root + QStringLiteral("QX410MEM/") + QLatin1String(kind));
        storage = std::make_unique<Storage>(nullptr, root, AnalyserStorage);
    }

    QString pathOf(const QString &kind, const QString &name) const
    {
        return root + QStringLiteral("QX410MEM/") + kind + QLatin1Char('/') + name;
    }
    void write(const QString &kind, const QString &name, const QByteArray &content) const
    {
        QFile f(pathOf(kind, name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray read(const QString &kind, const QString &name) const
    {
        QFile f(pathOf(kind, name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString fileName(uint32_t id) const
    {
        char name[64] = {0};
        EXPECT_EQ(FmFileName(storage->drive(), id, name, sizeof name), FM_OK);
        return QString::fromLatin1(name);
    }

    uint32_t saveChannelLog(const char *name, bool withChannels = true)
    {
        return TestSupport::saveChannelLog(storage->drive(), name, withChannels);
    }

    uint32_t saveRfPage(const char *name, uint32_t records = 2)
    {
        const TestSupport::AnalyserSettings settings;
        tRfStatPage *page = RfStatCreate(8, nullptr);
        tRfStatHeader header{};
        std::strcpy(header.name, name);
        std::strcpy(header.device, "QX-410");
        std::strcpy(header.deviceInfo, "SN 1234");
        std::strcpy(header.channelName, "CH 21");
        header.time = 1600000000;
        header.interval = 10;
        header.duration = 20;
        header.channelType = RFSTAT_DVBC;
        header.streamId = RFSTAT_STREAM_NONE;
        header.referenceLevel = RFSTAT_REFERENCE_AUTO;
        EXPECT_EQ(RfStatSetHeader(page, &header), RFSTAT_OK);
        for (uint32_t i = 0; i < records; ++i) {
            tRfStatRecord record{};
            record.time = 1600000000 + 10 * i;
            record.snr[0] = record.snr[1] = record.snr[2] = 350;
            record.level[0] = record.level[1] = record.level[2] = 612;
            EXPECT_EQ(RfStatAddRecord(page, &record), RFSTAT_OK);
        }
        uint32_t id = 0;
        EXPECT_EQ(RfStatSave(page, storage->drive(), LEVEL_UNIT_DBUV, &id), RFSTAT_OK);
        RfStatFree(page);
        return id;
    }

    uint32_t saveIpPage(const char *name)
    {
        const TestSupport::AnalyserSettings settings;
        tIpStatPage *page = IpStatCreate(4, nullptr);
        tIpStatHeader header{};
        std::strcpy(header.name, name);
        std::strcpy(header.device, "QX-410");
        std::strcpy(header.deviceInfo, "SN 1234");
        header.time = 1600000000;
        header.interval = 10;
        header.duration = 10;
        const uint8_t address[4] = {239, 1, 2, 3};
        std::memcpy(header.address, address, 4);
        header.port = 1234;
        EXPECT_EQ(IpStatSetHeader(page, &header), IPSTAT_OK);
        tIpStatRecord record{};
        record.time = 1600000000;
        EXPECT_EQ(IpStatAddRecord(page, &record), IPSTAT_OK);
        uint32_t id = 0;
        EXPECT_EQ(IpStatSave(page, storage->drive(), &id), IPSTAT_OK);
        IpStatFree(page);
        return id;
    }

    Section *listed(int type)
    {
        if (storage->hasUnloadedChildren())
            storage->loadChildren();
        Section *section = storage->section(type);
        section->reloadChildren();
        if (section->hasUnloadedChildren())
            section->loadChildren();
        return section;
    }
};

// An MPEG-analysis file head: four bytes, then the analysis name (NUL-padded) up to byte 41.
QByteArray mpegHead(const QByteArray &name, int size = MPEGAN_HEAD_SIZE + 16)
{
    QByteArray head(size, '\0');
    head[0] = 'M';
    head.replace(MPEGAN_NAME_OFFSET, qMin(name.size(), size - MPEGAN_NAME_OFFSET),
                 name.left(size - MPEGAN_NAME_OFFSET));
    return head.left(size);
}

QByteArray png(int width, int height, const QString &source = QString())
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    if (!source.isNull())
        image.setText(QStringLiteral("Source"), source);
    return TestSupport::pngOf(image);
}

File *itemOf(Section *section, const QString &fileName)
{
    for (int i = 0; i < section->childCount(); ++i) {
        File *file = section->file(i);
        if (file->title() == fileName)
            return file;
    }
    return nullptr;
}

} // namespace

TEST(ResultSections, ListPagesAndAnalysesByStoredNamesAndTheRestByFileName)
{
    ResultStore store;
    const QString log = store.fileName(store.saveChannelLog("Block 7, riser \xCA\xE0\xED\xE0\xEB"));
    const QString spoiledLog = store.fileName(store.saveChannelLog("Spoiled"));
    // Two limit bytes short: the reader makes the page, then fails and hands it back with its code.
    QByteArray shortLimits = store.read(QStringLiteral("TVLOG"), spoiledLog);
    int lineEnd = shortLimits.indexOf('\n', shortLimits.indexOf("Metadata:"));
    if (lineEnd > 0 && shortLimits.at(lineEnd - 1) == '\r')
        --lineEnd;
    ASSERT_GT(lineEnd, 4);
    store.write(QStringLiteral("TVLOG"), spoiledLog, shortLimits.remove(lineEnd - 4, 4));
    store.write(QStringLiteral("TVLOG"), QStringLiteral("BROKEN.CSV"), "not a page\r\n");
    // Cut in the middle of its last row; and a log without rows.
    const QByteArray whole = store.read(QStringLiteral("TVLOG"), log);
    ASSERT_TRUE(whole.endsWith("\r\n"));
    store.write(QStringLiteral("TVLOG"), QStringLiteral("CUT.CSV"), whole.left(whole.size() - 9));
    const QString noRows = store.fileName(store.saveChannelLog("No rows", false));
    store.saveRfPage("Roof feed \xCA\xE0\xED\xE0\xEB"); // CP1251 "Канал"
    store.write(QStringLiteral("RFSTAT"), QStringLiteral("RFSTAT02.CSV"), "not a page\r\n");
    const QByteArray rf = store.read(QStringLiteral("RFSTAT"), QStringLiteral("RFSTAT01.CSV"));
    store.write(QStringLiteral("RFSTAT"), QStringLiteral("RFSTAT03.CSV"), rf.left(rf.size() - 1));
    store.saveIpPage("Head end");
    store.write(QStringLiteral("IPSTAT"), QStringLiteral("IPSTAT02.CSV"), QByteArray());
    const QByteArray ip = store.read(QStringLiteral("IPSTAT"), QStringLiteral("IPSTAT01.CSV"));
    store.write(QStringLiteral("IPSTAT"), QStringLiteral("IPSTAT03.CSV"), ip.left(ip.size() - 5));
    store.write(QStringLiteral("MPEGAN"), QStringLiteral("MPEGAN01.BIN"), mpegHead("Mux \x01scan"));
    store.write(QStringLiteral("MPEGAN"), QStringLiteral("MPEGAN02.BIN"), mpegHead(QByteArray()));
    store.write(QStringLiteral("MPEGAN"), QStringLiteral("MPEGAN03.BIN"), mpegHead("Short", 20));
    store.write(QStringLiteral("MPEGAN"), QStringLiteral("MPEGAN04.BIN"), mpegHead(QByteArray(37, 'L')));
    store.write(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG"), "not even a picture");
    store.write(QStringLiteral("TS"), QStringLiteral("TS01.TS"), QByteArray(188, 'G'));

    struct Case
    {
        int type;
        QString fileName;
        QString listedAs;
        bool corrupted;
        bool allowsDuplicates;
    } cases[] = {
        {ChannelLogType, log, QStringLiteral("Block 7, riser Канал"), false, false},
        {ChannelLogType, spoiledLog, QStringLiteral("*corrupted file*"), true, false},
        {ChannelLogType, QStringLiteral("BROKEN.CSV"), QStringLiteral("*corrupted file*"), true, false},
        {ChannelLogType, QStringLiteral("CUT.CSV"), QStringLiteral("*corrupted file*"), true, false},
        {ChannelLogType, noRows, QStringLiteral("*corrupted file*"), true, false},
        {RfStatisticType, QStringLiteral("RFSTAT01.CSV"), QStringLiteral("Roof feed Канал"), false, false},
        {RfStatisticType, QStringLiteral("RFSTAT02.CSV"), QStringLiteral("*corrupted file*"), true, false},
        {RfStatisticType, QStringLiteral("RFSTAT03.CSV"), QStringLiteral("*corrupted file*"), true, false},
        {IptvStatisticType, QStringLiteral("IPSTAT01.CSV"), QStringLiteral("Head end"), false, false},
        {IptvStatisticType, QStringLiteral("IPSTAT02.CSV"), QStringLiteral("*corrupted file*"), true, false},
        {IptvStatisticType, QStringLiteral("IPSTAT03.CSV"), QStringLiteral("*corrupted file*"), true, false},
        {MpegAnalysisType, QStringLiteral("MPEGAN01.BIN"), QStringLiteral("Mux scan"), false, false},
        {MpegAnalysisType, QStringLiteral("MPEGAN02.BIN"), QStringLiteral("*corrupted file*"), true, false},
        {MpegAnalysisType, QStringLiteral("MPEGAN03.BIN"), QStringLiteral("*corrupted file*"), true, false},
        {MpegAnalysisType, QStringLiteral("MPEGAN04.BIN"), QString(32, QLatin1Char('L')), false, false},
        // Snapshots are not read until opened, so even a broken one lists by its name.
        {SnapshotType, QStringLiteral("SNAP0001.PNG"), QStringLiteral("SNAP0001.PNG"), false, true},
        {TransportStreamType, QStringLiteral("TS01.TS"), QStringLiteral("TS01.TS"), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        File *file = itemOf(store.listed(c.type), c.fileName);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->fileType(), c.type);
        EXPECT_EQ(file->displayName(), c.listedAs);
        EXPECT_EQ(file->isCorrupted(), c.corrupted);
        EXPECT_EQ(file->allowsDuplicates(), c.allowsDuplicates);
        EXPECT_FALSE(file->isOpened()); // listing keeps nothing open
        EXPECT_FALSE(file->isModified());
    }
    EXPECT_EQ(store.listed(MpegAnalysisType)->childCount(), 4);

    // The reader's code is kept: the broken RF page was refused as malformed.
    EXPECT_NE(itemOf(store.listed(RfStatisticType), QStringLiteral("RFSTAT02.CSV"))->result(), 0);
    EXPECT_EQ(itemOf(store.listed(ChannelLogType), spoiledLog)->result(), int(CHLOG_ERR_METADATA));
    EXPECT_EQ(itemOf(store.listed(MpegAnalysisType), QStringLiteral("MPEGAN03.BIN"))->result(),
              int(MPEGAN_ERR_READ));
}

// Every damaged page shows one name, "*corrupted file*": it clashes only with a file of its own
// file name, damaged or not, while healthy pages still clash by the names they show.
TEST(ResultSections, ADamagedPageClashesOnlyWithAFileOfItsOwnFileName)
{
    ResultStore pages;
    const QByteArray healthy =
        pages.read(QStringLiteral("TVLOG"), pages.fileName(pages.saveChannelLog("Block 7")));
    ASSERT_FALSE(healthy.isEmpty());
    const QByteArray damaged = "not a page\r\n";
    struct Case
    {
        const char *name;
        QString incoming;
        QByteArray incomingBytes;
        QString existing;
        QByteArray existingBytes;
        bool clashes;
    } cases[] = {
        {"two damaged files of different names", "TVLOG006.CSV", damaged, "TVLOG001.CSV", damaged, false},
        {"two damaged files of one name", "TVLOG001.CSV", damaged, "TVLOG001.CSV", damaged, true},
        {"a damaged file and a healthy one of another name", "TVLOG006.CSV", damaged, "TVLOG001.CSV", healthy,
         false},
        {"a healthy file and a damaged one of its name", "TVLOG001.CSV", healthy, "TVLOG001.CSV", damaged,
         true},
        {"two healthy files of one shown name", "TVLOG006.CSV", healthy, "TVLOG001.CSV", healthy, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResultStore device;
        ResultStore local;
        device.write(QStringLiteral("TVLOG"), c.incoming, c.incomingBytes);
        local.write(QStringLiteral("TVLOG"), c.existing, c.existingBytes);
        File *incoming = device.listed(ChannelLogType)->file(0);
        File *existing = local.listed(ChannelLogType)->file(0);
        ASSERT_TRUE(incoming && existing);
        EXPECT_EQ(incoming->isCorrupted(), c.incomingBytes == damaged);
        EXPECT_EQ(existing->isCorrupted(), c.existingBytes == damaged);
        const QList<TreeItem *> same = local.storage->conflicts(incoming);
        EXPECT_EQ(same, c.clashes ? QList<TreeItem *>{existing} : QList<TreeItem *>());
    }
}

TEST(CsvFile, OpenHoldsPageAndBytesWhichCloseDropsAndTheNextOpenReadsAgain)
{
    ResultStore store;
    store.saveRfPage("Roof feed", 3);
    store.saveIpPage("Head end");
    const QString logName = store.fileName(store.saveChannelLog("Block 7"));
    auto *rf = qobject_cast<RfStatFile *>(store.listed(RfStatisticType)->file(0));
    auto *ip = qobject_cast<IpStatFile *>(store.listed(IptvStatisticType)->file(0));
    ASSERT_TRUE(rf && ip);
    EXPECT_EQ(rf->page(), nullptr);
    EXPECT_TRUE(rf->content().isEmpty());

    rf->open();
    ASSERT_TRUE(rf->isOpened());
    ASSERT_TRUE(rf->page());
    EXPECT_EQ(RfStatRecordCount(rf->page()), 3u);
    EXPECT_EQ(rf->content(), store.read(QStringLiteral("RFSTAT"), QStringLiteral("RFSTAT01.CSV")));
    EXPECT_TRUE(rf->content().startsWith("RF Statistics page:     Roof feed"));
    rf->close();
    EXPECT_FALSE(rf->isOpened());
    EXPECT_EQ(rf->page(), nullptr);
    EXPECT_TRUE(rf->content().isEmpty());

    // The file changes on the drive: the next open reads it anew; a reopen too.
    QFile::remove(store.pathOf(QStringLiteral("RFSTAT"), QStringLiteral("RFSTAT01.CSV")));
    store.saveRfPage("Roof feed", 5);
    rf->open();
    ASSERT_TRUE(rf->page());
    EXPECT_EQ(RfStatRecordCount(rf->page()), 5u);
    EXPECT_EQ(rf->content(), store.read(QStringLiteral("RFSTAT"), QStringLiteral("RFSTAT01.CSV")));
    rf->reopen();
    EXPECT_TRUE(rf->isOpened());
    EXPECT_EQ(RfStatRecordCount(rf->page()), 5u);

    ip->open();
    ASSERT_TRUE(ip->isOpened());
    ASSERT_TRUE(ip->page());
    EXPECT_EQ(IpStatRecordCount(ip->page()), 1u);
    EXPECT_EQ(ip->content(), store.read(QStringLiteral("IPSTAT"), QStringLiteral("IPSTAT01.CSV")));

    auto *log = qobject_cast<ChLogFile *>(store.listed(ChannelLogType)->file(0));
    ASSERT_TRUE(log);
    EXPECT_EQ(log->page(), nullptr);
    log->open();
    ASSERT_TRUE(log->isOpened());
    ASSERT_TRUE(log->page());
    EXPECT_EQ(log->readTitle(), QStringLiteral("Block 7"));
    EXPECT_EQ(log->content(), store.read(QStringLiteral("TVLOG"), logName));
    // These stay open here: destroying the storage closes them (the sanitizer sees no leak).
}

// A page is read whole once and parsed from its bytes: with either line end the analyser's files
// have, it lists by its name and opens with every byte of its file. A file larger than what is read
// at first (a snapshot) is read whole too.
TEST(CsvFile, APageListsAndOpensWholeWhateverItsLineEndsAndAPictureWhateverItsSize)
{
    ResultStore store;
    const QString logName = store.fileName(store.saveChannelLog("Block 7"));
    const QByteArray log = store.read(QStringLiteral("TVLOG"), logName);
    ASSERT_TRUE(log.contains("\r\n"));
    for (const char *lineEnd : {"\r\n", "\n"}) {
        SCOPED_TRACE(QByteArray(lineEnd).toHex().constData());
        QByteArray bytes = log;
        bytes.replace("\r\n", lineEnd);
        store.write(QStringLiteral("TVLOG"), logName, bytes);
        auto *page = qobject_cast<ChLogFile *>(store.listed(ChannelLogType)->file(0));
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->isCorrupted());
        EXPECT_EQ(page->displayName(), QStringLiteral("Block 7"));
        page->open();
        ASSERT_TRUE(page->page());
        EXPECT_EQ(ChLogRowCount(page->page()), 2u);
        EXPECT_EQ(page->content(), bytes);
        page->close();
        store.listed(ChannelLogType)->removeChildAt(0);
    }

    // Noise does not compress: far more than the first read's 64 KiB.
    const QImage noise = TestSupport::noise(300, 300, 12345);
    const QByteArray picture = TestSupport::pngOf(noise);
    ASSERT_GT(picture.size(), 64 * 1024);
    store.write(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG"), picture);
    auto *snap = qobject_cast<SnapFile *>(store.listed(SnapshotType)->file(0));
    ASSERT_TRUE(snap);
    snap->open();
    ASSERT_TRUE(snap->isOpened());
    EXPECT_EQ(snap->pixmap().toImage().convertToFormat(QImage::Format_RGB32), noise);
}

TEST(CsvFile, APageSpoiledAfterListingIsCorruptedWhenOpenedAndHoldsNothing)
{
    ResultStore store;
    store.saveRfPage("Roof feed");
    File *rf = store.listed(RfStatisticType)->file(0);
    ASSERT_FALSE(rf->isCorrupted());
    store.write(QStringLiteral("RFSTAT"), QStringLiteral("RFSTAT01.CSV"), "RF Statistics page:     x\r\n");
    rf->open();
    EXPECT_FALSE(rf->isOpened());
    EXPECT_TRUE(rf->isCorrupted());
    EXPECT_EQ(rf->displayName(), QStringLiteral("*corrupted file*"));
    EXPECT_EQ(static_cast<RfStatFile *>(rf)->page(), nullptr);
    EXPECT_TRUE(static_cast<RfStatFile *>(rf)->content().isEmpty());
}

TEST(SnapFile, ReadsAndDecodesThePictureOnlyWhileOpen)
{
    ResultStore store;
    const QByteArray picture = png(40, 30, QStringLiteral("QX-410\x1bSN 1234"));
    store.write(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG"), picture);
    store.write(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0002.PNG"), png(8, 8));
    store.write(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0003.PNG"), picture.left(picture.size() / 2));
    Section *shots = store.listed(SnapshotType);
    auto *snap = qobject_cast<SnapFile *>(itemOf(shots, QStringLiteral("SNAP0001.PNG")));
    ASSERT_TRUE(snap);
    EXPECT_TRUE(snap->pixmap().isNull());
    EXPECT_TRUE(snap->source().isEmpty());

    snap->open();
    ASSERT_TRUE(snap->isOpened());
    EXPECT_EQ(snap->pixmap().size(), QSize(40, 30));
    EXPECT_EQ(snap->pixmap().toImage().pixel(39, 29), QColor(Qt::darkBlue).rgb());
    EXPECT_EQ(snap->source(), QStringLiteral("QX-410SN 1234")); // shown as one plain line
    EXPECT_EQ(snap->displayName(), QStringLiteral("SNAP0001.PNG"));

    snap->close();
    EXPECT_FALSE(snap->isOpened());
    EXPECT_TRUE(snap->pixmap().isNull());
    EXPECT_TRUE(snap->source().isEmpty());

    auto *plain = static_cast<SnapFile *>(itemOf(shots, QStringLiteral("SNAP0002.PNG")));
    plain->open();
    EXPECT_TRUE(plain->isOpened());
    EXPECT_TRUE(plain->source().isEmpty());

    auto *cut = static_cast<SnapFile *>(itemOf(shots, QStringLiteral("SNAP0003.PNG")));
    cut->open();
    EXPECT_FALSE(cut->isOpened());
    EXPECT_TRUE(cut->isCorrupted());
    EXPECT_TRUE(cut->pixmap().isNull());
}

TEST(ResultSections, NamesInOtherScriptsShowAsTheVolumeHoldsThemAndCopyByteForByte)
{
    ResultStore store;
    // Two names as a PC writes them (UTF-8), one as the analyser does (CP1251).
    const QByteArray names[] = {"\xD0\xA1\xD0\xBD\xD0\xB8\xD0\xBC\xD0\xBE\xD0\xBA.PNG",
                                "\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA.PNG", "\xD1\xE0\xEC.PNG"};
    const QByteArray folder = QFile::encodeName(store.root) + "QX410MEM/SNAPSHOT/";
    ResultStore other;
    const QByteArray copies = QFile::encodeName(other.root) + "QX410MEM/SNAPSHOT/";
    // The temporary folders' removal spells names in the locale's encoding, which reaches no CP1251
    // name: they are removed here by their bytes.
    struct RemovedByBytes
    {
        const QByteArray *names;
        QByteArrayList folders;
        ~RemovedByBytes()
        {
            for (const QByteArray &folder : folders)
                for (int i = 0; i < 3; ++i)
                    ::unlink((folder + names[i]).constData());
        }
    } removed{names, {folder, copies}};
    for (const QByteArray &name : names) {
        const QByteArray picture = png(4, 3);
        std::FILE *file = std::fopen((folder + name).constData(), "wb");
        ASSERT_TRUE(file);
        EXPECT_EQ(std::fwrite(picture.constData(), 1, size_t(picture.size()), file), size_t(picture.size()));
        std::fclose(file);
    }
    Section *shots = store.listed(SnapshotType);
    QStringList shown;
    for (int i = 0; i < shots->childCount(); ++i)
        shown << shots->file(i)->displayName();
    shown.sort();
    EXPECT_EQ(shown, QStringList({QStringLiteral("Ёжик.PNG"), QStringLiteral("Сам.PNG"),
                                  QStringLiteral("Снимок.PNG")}));

    auto *snap = qobject_cast<SnapFile *>(itemOf(shots, QStringLiteral("Снимок.PNG")));
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->fileIdx(), FmMakeFileId(FM_KIND_SNAPSHOT, "./QX410MEM/SNAPSHOT/" + names[0]));
    EXPECT_EQ(snap->readTitle(), QStringLiteral("Снимок.PNG"));
    snap->open();
    EXPECT_TRUE(snap->isOpened());
    snap->close();

    // A copy keeps the bytes of every name.
    for (int i = 0; i < shots->childCount(); ++i)
        EXPECT_EQ(shots->file(i)->copyTo(other.storage.get()), 1) << i;
    QList<QByteArray> copied;
    DIR *listing = ::opendir(copies.constData());
    ASSERT_TRUE(listing);
    while (const dirent *entry = ::readdir(listing))
        if (entry->d_name[0] != '.')
            copied << QByteArray(entry->d_name);
    ::closedir(listing);
    std::sort(copied.begin(), copied.end());
    QList<QByteArray> expected(std::begin(names), std::end(names));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(copied, expected);
}

// What a snapshot may take decoded.
constexpr qint64 kDecodedBound = qint64(256) << 20;
// A refused snapshot is never decoded: its open asks for no block of this size, and raises the peak
// of resident memory by less.
constexpr qint64 kNothingDecoded = qint64(64) << 20;

// Opens the snapshot within boundMs, asking for no block and no more memory than a refused one.
void openCheaply(SnapFile *snap, qint64 boundMs = 2000)
{
    const TestSupport::MemoryMeter memory;
    QElapsedTimer timer;
    timer.start();
    snap->open();
    EXPECT_LT(timer.elapsed(), boundMs);
    EXPECT_LT(memory.largestBlock(), kNothingDecoded);
    EXPECT_LT(memory.peakGrowth(), kNothingDecoded);
}

// A PNG of the size and pixel layout whose image data decode to nothing: its header is whole.
QByteArray pngWithoutImage(quint32 width, quint32 height, uchar bitDepth, uchar colourType)
{
    uchar header[13] = {0};
    qToBigEndian(width, header);
    qToBigEndian(height, header + 4);
    header[8] = bitDepth;
    header[9] = colourType;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) +
           TestSupport::pngChunk("IHDR", QByteArray(reinterpret_cast<const char *>(header), 13)) +
           TestSupport::pngChunk("IDAT", QByteArray(8, '\0')) + TestSupport::pngChunk("IEND", QByteArray());
}

TEST(SnapFile, APictureIsBoundByTheMemoryItTakesDecodedAndOneBeyondItIsNotDamaged)
{
    enum Outcome
    {
        Opens,
        TooLarge,
        Damaged
    };
    struct Case
    {
        const char *what;
        QByteArray bytes;
        Outcome outcome;
        QSize size; // of the picture that opens
    };
    const QByteArray photo = png(4000, 3000); // a 12-megapixel photo: 48 MiB decoded
    const Case cases[] = {
        {"a photo of 4000 x 3000", photo, Opens, QSize(4000, 3000)},
        {"a picture of 2049 x 2048", TestSupport::blankPng(2049, 2048), Opens, QSize(2049, 2048)},
        // One bit a pixel in the file, 32 in the pixmap it becomes: 256 MiB, and 256 MiB and 32 KiB.
        {"a picture of 8192 x 8192", TestSupport::blankPng(8192, 8192), Opens, QSize(8192, 8192)},
        {"a picture of 8193 x 8192", TestSupport::blankPng(8193, 8192), TooLarge, QSize()},
        {"a picture of 30000 x 30000 in 110 kB", TestSupport::blankPng(30000, 30000), TooLarge, QSize()},
        {"a header of 100000 x 100000 without its image data", pngWithoutImage(100000, 100000, 8, 6),
         TooLarge, QSize()},
        // Refused by the PNG library, which reads no side of more than a million pixels.
        {"a header of 2^31 - 1 x 2^31 - 1", pngWithoutImage(0x7FFFFFFFu, 0x7FFFFFFFu, 16, 6), Damaged,
         QSize()},
        // 16 bits a channel decode to 64 bits a pixel: 275 MiB, where 8 bits would take 137 MiB.
        {"6000 x 6000 at 16 bits a channel", pngWithoutImage(6000, 6000, 16, 6), TooLarge, QSize()},
        {"6000 x 6000 at 8 bits a channel, its data damaged", pngWithoutImage(6000, 6000, 8, 6), Damaged,
         QSize()},
        {"half a photo", photo.left(photo.size() / 2), Damaged, QSize()},
        {"no picture", "QX-410 snapshot", Damaged, QSize()},
        {"a picture of no size", pngWithoutImage(0, 0, 8, 2), Damaged, QSize()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResultStore store;
        store.write(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG"), c.bytes);
        auto *snap = static_cast<SnapFile *>(store.listed(SnapshotType)->file(0));
        const TestSupport::MemoryMeter memory;
        snap->open();
        // No block beyond the bound is asked for, even where the data turn out short; the image
        // decoded and the pixmap made of it may stand side by side for a moment.
        const bool decodes = c.outcome != TooLarge;
        EXPECT_LE(memory.largestBlock(), decodes ? kDecodedBound : kNothingDecoded);
        EXPECT_LT(memory.peakGrowth(), decodes ? 2 * kDecodedBound + kNothingDecoded : kNothingDecoded);
        EXPECT_EQ(snap->isOpened(), c.outcome == Opens);
        EXPECT_EQ(snap->isTooLarge(), c.outcome == TooLarge);
        EXPECT_EQ(snap->isCorrupted(), c.outcome == Damaged);
        EXPECT_EQ(snap->displayName(),
                  c.outcome == Damaged ? QStringLiteral("*corrupted file*") : QStringLiteral("SNAP0001.PNG"));
        EXPECT_EQ(snap->pixmap().size(), c.outcome == Opens ? c.size : QSize(0, 0));
        snap->close();
    }
}

TEST(SnapFile, APictureInAnyFormatButPngIsDamagedAtOnceWithoutBeingDecoded)
{
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QSet<QByteArray> covered;
    for (const TestSupport::ForeignPicture &picture : TestSupport::foreignPictures()) {
        SCOPED_TRACE(std::string(picture.what) + " (" + picture.format.toStdString() + ")");
        if (readable.contains(picture.format)) {
            // A picture that Qt reads when the content picks the format.
            QBuffer buffer;
            buffer.setData(picture.bytes);
            buffer.open(QIODevice::ReadOnly);
            EXPECT_TRUE(QImageReader(&buffer).canRead()) << "the fixture is no picture";
            covered.insert(picture.format);
        }
        ResultStore store;
        store.write(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0002.PNG"), picture.bytes);
        auto *snap = static_cast<SnapFile *>(store.listed(SnapshotType)->file(0));
        openCheaply(snap, 1000);
        EXPECT_FALSE(snap->isOpened());
        EXPECT_TRUE(snap->isCorrupted());
        EXPECT_FALSE(snap->isTooLarge());
        EXPECT_EQ(snap->displayName(), QStringLiteral("*corrupted file*"));
        EXPECT_TRUE(snap->pixmap().isNull());
    }
    const TestSupport::MemoryMeter meter;
    if (meter.peakGrowth() < 0 || meter.largestBlock() < 0)
        std::printf("memory measured here only in part: resident peak %s, largest block %s\n",
                    meter.peakGrowth() < 0 ? "no" : "yes", meter.largestBlock() < 0 ? "no" : "yes");
    for (const QByteArray &format : readable)
        if (format != "png" && !covered.contains(format))
            std::printf("Qt reads %s here, for which no picture is made\n", format.constData());
}

TEST(SnapFile, AnOpenTellsOfItsOwnPictureAfterOneThatFoundATooLargeOne)
{
    ResultStore store;
    const QString name = QStringLiteral("SNAP0001.PNG");
    store.write(QStringLiteral("SNAPSHOT"), name, TestSupport::blankPng(30000, 30000));
    auto *snap = static_cast<SnapFile *>(store.listed(SnapshotType)->file(0));
    snap->open();
    ASSERT_TRUE(snap->isTooLarge());
    EXPECT_FALSE(snap->isOpened());

    store.write(QStringLiteral("SNAPSHOT"), name, png(40, 30));
    snap->open();
    EXPECT_TRUE(snap->isOpened());
    EXPECT_FALSE(snap->isTooLarge());
    EXPECT_FALSE(snap->isCorrupted());
    snap->open(); // an open file stays as it is
    EXPECT_TRUE(snap->isOpened());
    EXPECT_EQ(snap->pixmap().size(), QSize(40, 30));
}

TEST(SnapFile, TheCaptionIsReadWhereverItsTextChunkLies)
{
    // Short Latin-1 texts are stored plain, long ones compressed and others as international text.
    const QString plain = QStringLiteral("QX-410 SN 1234");
    const QString longer = QStringLiteral("QX-410 SN 1234, channel 21, 474.000 MHz, DVB-T2 multiplex");
    const QString cyrillic = QStringLiteral("\u041a\u0430\u043d\u0430\u043b 21");
    for (const QString &caption : {plain, longer, cyrillic}) {
        const QByteArray before = png(12, 10, caption);
        const QByteArray after = TestSupport::withTextAfterImageData(before);
        ASSERT_EQ(after.size(), before.size());
        ASSERT_NE(after, before) << "the fixture moved no text chunk";
        for (const QByteArray &bytes : {before, after}) {
            ResultStore store;
            store.write(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG"), bytes);
            auto *snap = static_cast<SnapFile *>(store.listed(SnapshotType)->file(0));
            snap->open();
            ASSERT_TRUE(snap->isOpened()) << qPrintable(caption);
            EXPECT_EQ(snap->source(), caption) << (bytes == before ? "before" : "after") << " the image data";
        }
    }
}

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

// A piece of a sparse file: its bytes at their offset.
struct Piece
{
    qint64 offset;
    QByteArray bytes;
};

// Writes a file of size bytes that holds the pieces and zeros between them, which the file system
// keeps as holes: a file of gigabytes that takes no room on the disk.
void writeSparse(const QString &path, qint64 size, const QVector<Piece> &pieces)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
    for (const Piece &piece : pieces) {
        ASSERT_TRUE(file.seek(piece.offset));
        ASSERT_EQ(file.write(piece.bytes), piece.bytes.size());
    }
}

// The picture with a chunk of length bytes put in before its chunk of type before: the chunk's
// head and the first bytes of its data as given, zeros after them, and its CRC left at 0 (every
// reader skips such a chunk or drops it).
QVector<Piece> withHugeChunk(const QByteArray &picture, const QByteArray &before, const QByteArray &type,
                             const QByteArray &start, qint64 length, qint64 *size)
{
    const QByteArray marked = TestSupport::withChunkBefore(picture, before, "MARK");
    const int at = marked.indexOf("MARK");
    uchar head[4];
    qToBigEndian(quint32(length), head);
    const QByteArray rest = QByteArray(4, '\0') + picture.mid(at);
    *size = at + 8 + length + rest.size();
    return {{0, picture.left(at) + QByteArray(reinterpret_cast<const char *>(head), 4) + type + start},
            {at + 8 + length, rest}};
}

// A text chunk of the kind under the key; an international one has no language and no translation
// of its key, and is compressed where asked.
QByteArray textChunk(const QByteArray &type, const QByteArray &key, const QByteArray &text,
                     bool compressed = false)
{
    const QByteArray zlib = compressed ? qCompress(text, 9).mid(4) : QByteArray();
    if (type == "zTXt")
        return TestSupport::pngChunk(type, key + '\0' + '\0' + zlib);
    if (type == "iTXt")
        return TestSupport::pngChunk(type, key + '\0' + char(compressed ? 1 : 0) + '\0' + '\0' + '\0' +
                                               (compressed ? zlib : text));
    return TestSupport::pngChunk(type, key + '\0' + text);
}

} // namespace

// A snapshot is judged from its first bytes and read no further than its picture can need: neither
// a tail after its end nor a file that is no PNG at all, nor a chunk that no picture needs, is read
// into memory, however large.
TEST(SnapFile, ASnapshotIsJudgedFromItsFirstBytesAndReadNoFurtherThanItsPictureNeeds)
{
    const QByteArray small = png(16, 16);
    uchar header[13] = {0};
    qToBigEndian(quint32(16), header);
    qToBigEndian(quint32(16), header + 4);
    header[8] = 8;
    header[9] = 2;
    const QByteArray head =
        small.left(8) + TestSupport::pngChunk("IHDR", QByteArray(reinterpret_cast<const char *>(header), 13));
    const qint64 huge = 768 * kMiB;
    struct Case
    {
        const char *what;
        qint64 size;
        QVector<Piece> pieces;
        bool opens;
    };
    qint64 commentSize = 0, claimSize = 0;
    const QVector<Piece> comment = withHugeChunk(small, "IDAT", "tEXt", "Comment", huge, &commentSize);
    const QVector<Piece> claim = withHugeChunk(head + TestSupport::pngChunk("IEND", QByteArray()), "IEND",
                                               "IDAT", QByteArray(), huge, &claimSize);
    const Case cases[] = {
        {"a picture of 16 x 16 followed by 768 MiB", small.size() + huge, {{0, small}}, true},
        {"768 MiB that are no PNG", huge, {{0, "QX-410"}}, false},
        {"a PNG signature followed by 768 MiB", huge, {{0, small.left(8)}}, false},
        {"a picture with a comment of 768 MiB before its image data", commentSize, comment, true},
        {"a picture whose image data claim 768 MiB", claimSize, claim, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResultStore store;
        writeSparse(store.pathOf(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG")), c.size,
                    c.pieces);
        auto *snap = static_cast<SnapFile *>(store.listed(SnapshotType)->file(0));
        openCheaply(snap);
        EXPECT_EQ(snap->isOpened(), c.opens);
        EXPECT_EQ(snap->isCorrupted(), !c.opens);
        EXPECT_FALSE(snap->isTooLarge());
        EXPECT_EQ(snap->pixmap().size(), c.opens ? QSize(16, 16) : QSize(0, 0));
    }
}

// The image data of a small picture may inflate to gigabytes past its rows: they are not inflated.
TEST(SnapFile, APictureWhoseImageDataInflateToGigabytesOpensAtOnceWithoutInflatingThem)
{
    const QRgb pixel = qRgba(10, 200, 30, 255);
    const QByteArray bomb = TestSupport::pngWithSurplusImageData(pixel, qint64(2) << 30);
    ASSERT_LT(bomb.size(), 16 * kMiB);
    ResultStore store;
    store.write(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG"), bomb);
    auto *snap = static_cast<SnapFile *>(store.listed(SnapshotType)->file(0));
    openCheaply(snap);
    ASSERT_TRUE(snap->isOpened());
    EXPECT_EQ(snap->pixmap().size(), QSize(1, 1));
    EXPECT_EQ(snap->pixmap().toImage().pixel(0, 0), pixel);
}

// A caption of megabytes is read as far as a caption shows, compressed or not, and a text under
// another key is skipped unread, however large.
TEST(SnapFile, ACaptionIsReadOnlyAsFarAsItShowsAndOtherTextsAreSkippedUnread)
{
    QByteArray channels;
    for (int i = 0; i < 100; ++i)
        channels += "CH " + QByteArray::number(i) + " 474 MHz ";
    const QByteArray latin = channels.repeated(int(40 * kMiB / channels.size()));
    const QByteArray two = latin.left(2 * kMiB);
    const QString latinCaption = QString::fromLatin1(latin.left(kMaxCaptionBytes));
    // One byte, then characters of two: the cut falls inside one, which is left out.
    const QByteArray cyrillic =
        "K" + QStringLiteral("\u041a\u0430\u043d\u0430\u043b ").repeated(200000).toUtf8();
    const QString cyrillicCaption = QString::fromUtf8(cyrillic.left(kMaxCaptionBytes - 1));
    const QByteArray picture = png(12, 10);
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString caption;
    };
    const Case cases[] = {
        {"2 MiB of text before the image data",
         TestSupport::withChunkBefore(picture, "IDAT", textChunk("tEXt", "Source", two)), latinCaption},
        {"40 MiB of text after the image data",
         TestSupport::withChunkBefore(picture, "IEND", textChunk("tEXt", "Source", latin)), latinCaption},
        {"2 MiB compressed",
         TestSupport::withChunkBefore(picture, "IDAT", textChunk("zTXt", "Source", two, true)), latinCaption},
        {"2 MiB of international text, compressed",
         TestSupport::withChunkBefore(picture, "IEND", textChunk("iTXt", "Source", cyrillic, true)),
         cyrillicCaption},
        {"2 MiB of international text",
         TestSupport::withChunkBefore(picture, "IDAT", textChunk("iTXt", "Source", cyrillic)),
         cyrillicCaption},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResultStore store;
        store.write(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG"), c.bytes);
        auto *snap = static_cast<SnapFile *>(store.listed(SnapshotType)->file(0));
        openCheaply(snap);
        ASSERT_TRUE(snap->isOpened());
        EXPECT_EQ(snap->source(), c.caption);
    }

    // 200 MiB under another key, which a sparse file holds without taking the disk.
    ResultStore store;
    qint64 size = 0;
    const QVector<Piece> pieces =
        withHugeChunk(TestSupport::withChunkBefore(picture, "IEND", textChunk("tEXt", "Source", "CH 21")),
                      "IDAT", "tEXt", QByteArray("Comment\0", 8), 200 * kMiB, &size);
    writeSparse(store.pathOf(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG")), size, pieces);
    auto *snap = static_cast<SnapFile *>(store.listed(SnapshotType)->file(0));
    openCheaply(snap);
    ASSERT_TRUE(snap->isOpened());
    EXPECT_EQ(snap->source(), QStringLiteral("CH 21"));
}

// The picture that opens is the one the decoder reads from the whole file, whatever its layout and
// however its image data are cut into chunks; a file the decoder refuses is damaged, and one it
// only warns of opens.
TEST(SnapFile, APictureOpensAsTheDecoderReadsTheWholeFile)
{
    QImage colours(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < colours.height(); ++y)
        for (int x = 0; x < colours.width(); ++x)
            colours.setPixel(x, y, qRgba(x * 30, y * 50, 255 - x * y, 60 + x * 20));
    QImage indexed(9, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 128), qRgba(0, 0, 0, 0)});
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            indexed.setPixel(x, y, uint((x + y) % 3));
    const QByteArray photo = TestSupport::pngOf(colours);
    // The image data in pieces of one byte each.
    QByteArray pieces = photo.left(photo.indexOf("IDAT") - 4);
    const int dataAt = photo.indexOf("IDAT") + 4;
    const int dataLength = int(qFromBigEndian<quint32>(photo.constData() + dataAt - 8));
    for (int i = 0; i < dataLength; ++i)
        pieces += TestSupport::pngChunk("IDAT", photo.mid(dataAt + i, 1));
    pieces += photo.mid(dataAt + dataLength + 4);
    QByteArray badCrc = photo;
    badCrc[dataAt + dataLength] = char(badCrc[dataAt + dataLength] ^ 1);
    const QByteArray noEnd = photo.left(photo.indexOf("IEND") - 4);
    const QByteArray stream = photo.mid(dataAt, dataLength);
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"red, green, blue and alpha of 8 bits", photo},
        {"16 bits a channel", TestSupport::pngOf(colours.convertToFormat(QImage::Format_RGBA64))},
        {"grey of 16 bits", TestSupport::pngOf(colours.convertToFormat(QImage::Format_Grayscale16))},
        {"a palette with transparency", TestSupport::pngOf(indexed)},
        {"interlaced 1 x 1", TestSupport::blankPng(1, 1, true)},
        {"interlaced 3 x 2", TestSupport::blankPng(3, 2, true)},
        {"interlaced 5 x 9", TestSupport::blankPng(5, 9, true)},
        {"interlaced 33 x 17", TestSupport::blankPng(33, 17, true)},
        {"interlaced 1 x 40", TestSupport::blankPng(1, 40, true)},
        {"image data in chunks of one byte", pieces},
        {"an empty image data chunk first",
         TestSupport::withChunkBefore(photo, "IDAT", TestSupport::pngChunk("IDAT", {}))},
        {"an ancillary chunk it does not know",
         TestSupport::withChunkBefore(photo, "IDAT", TestSupport::pngChunk("quXx", "x"))},
        {"the image data's CRC damaged", badCrc},
        {"no end chunk", noEnd},
        {"a critical chunk it does not know",
         TestSupport::withChunkBefore(photo, "IDAT", TestSupport::pngChunk("QUXX", "x"))},
        {"a text between two image data chunks",
         photo.left(dataAt - 8) + TestSupport::pngChunk("IDAT", stream.left(4)) +
             textChunk("tEXt", "Source", "x") + TestSupport::pngChunk("IDAT", stream.mid(4)) +
             photo.mid(dataAt + dataLength + 4)},
        {"a stream that ends without its checksum", photo.left(dataAt - 8) +
                                                        TestSupport::pngChunk("IDAT", stream.chopped(4)) +
                                                        photo.mid(dataAt + dataLength + 4)},
        {"a stream with a wrong checksum",
         photo.left(dataAt - 8) + TestSupport::pngChunk("IDAT", stream.chopped(1) + char(stream.back() ^ 1)) +
             photo.mid(dataAt + dataLength + 4)},
        {"garbage after the end chunk", photo + "garbage"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QImage decoded = QImage::fromData(c.bytes, "PNG");
        ResultStore store;
        store.write(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG"), c.bytes);
        auto *snap = static_cast<SnapFile *>(store.listed(SnapshotType)->file(0));
        snap->open();
        ASSERT_EQ(snap->isOpened(), !decoded.isNull());
        EXPECT_EQ(snap->isCorrupted(), decoded.isNull());
        if (snap->isOpened()) {
            EXPECT_EQ(snap->pixmap().toImage(), QPixmap::fromImage(decoded).toImage());
        }
    }
}

TEST(ResultFiles, OnlyAnMpegAnalysisItemCanBeRenamed)
{
    ResultStore store;
    store.saveChannelLog("Block 7");
    store.saveRfPage("Roof feed");
    store.saveIpPage("Head end");
    store.write(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG"), png(2, 2));
    store.write(QStringLiteral("TS"), QStringLiteral("TS01.TS"), QByteArray(188, 'G'));
    store.write(QStringLiteral("MPEGAN"), QStringLiteral("MPEGAN01.BIN"), mpegHead("Mux scan"));
    for (int type : {ChannelLogType, RfStatisticType, IptvStatisticType, SnapshotType, TransportStreamType}) {
        File *file = store.listed(type)->file(0);
        const QString before = file->displayName();
        file->setName(QStringLiteral("Renamed"));
        EXPECT_EQ(file->displayName(), before) << type;
    }
    File *analysis = store.listed(MpegAnalysisType)->file(0);
    analysis->setName(QStringLiteral("Renamed"));
    EXPECT_EQ(analysis->displayName(), QStringLiteral("Renamed"));
    // Opening and closing it neither reads nor marks anything; a transport stream only marks open.
    analysis->open();
    EXPECT_FALSE(analysis->isOpened());
    File *stream = store.listed(TransportStreamType)->file(0);
    stream->open();
    EXPECT_TRUE(stream->isOpened());
    stream->close();
    EXPECT_FALSE(stream->isOpened());
}

namespace {

// Counts the walks that begin in the channel-log folder, made through the drive's searches.
std::atomic<int> g_logFolderWalks{0};
int (*g_findFirst)(tFmDrive *, const char *, tFmDirEntry *) = nullptr;
int (*g_findFirstNames)(tFmDrive *, const char *, tFmDirEntry *) = nullptr;

bool inLogFolder(const char *pattern)
{
    return std::strncmp(pattern, "./QX410MEM/TVLOG/", std::strlen("./QX410MEM/TVLOG/")) == 0;
}

int countedFindFirst(tFmDrive *drive, const char *pattern, tFmDirEntry *entry)
{
    if (inLogFolder(pattern))
        ++g_logFolderWalks;
    return g_findFirst(drive, pattern, entry);
}

int countedFindFirstNames(tFmDrive *drive, const char *pattern, tFmDirEntry *entry)
{
    if (inLogFolder(pattern))
        ++g_logFolderWalks;
    return g_findFirstNames(drive, pattern, entry);
}

// Lists a fresh storage's channel logs, made of count copies of one log, and answers the walks of
// their folder that the listing made.
int walksListing(int count)
{
    ResultStore store;
    const QByteArray log = store.read(QStringLiteral("TVLOG"), store.fileName(store.saveChannelLog("Riser")));
    for (int i = 2; i <= count; ++i)
        store.write(QStringLiteral("TVLOG"), QString::asprintf("TVLOG%03d.CSV", i), log);
    Storage storage(nullptr, store.root, AnalyserStorage);
    tFmDrive *drive = storage.drive();
    g_findFirst = drive->findFirst;
    g_findFirstNames = drive->findFirstNames;
    drive->findFirst = countedFindFirst;
    if (drive->findFirstNames)
        drive->findFirstNames = countedFindFirstNames;
    g_logFolderWalks = 0;
    Section *section = TestSupport::listedSection(storage, ChannelLogType);
    const int walks = g_logFolderWalks;
    EXPECT_EQ(section->childCount(), count);
    for (int i = 0; i < section->childCount(); ++i)
        EXPECT_EQ(section->file(i)->displayName(), QStringLiteral("Riser")) << i;
    return walks;
}

} // namespace

TEST(ResultSections, AFullSectionOfPagesListsWithAsManyWalksOfItsFolderAsAFewPages)
{
    // Each page is read for its title: its size comes from the file, not from a walk per page.
    const int few = walksListing(5);
    const int full = walksListing(500);
    EXPECT_GT(few, 0);
    EXPECT_EQ(full, few);
}

TEST(ResultSections, EveryRowOfAKindShowsOneIconMadeOnce)
{
    ResultStore store;
    store.saveChannelLog("One");
    store.saveChannelLog("Two");
    Section *section = store.listed(ChannelLogType);
    ASSERT_EQ(section->childCount(), 2);
    const auto iconOf = [](const TreeItem *item) {
        return item->data(0, Qt::DecorationRole).value<QIcon>();
    };
    const QIcon first = iconOf(section->file(0));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(iconOf(section->file(0)).cacheKey(), first.cacheKey()); // the next paint
    EXPECT_EQ(iconOf(section->file(1)).cacheKey(), first.cacheKey()); // the next row
    EXPECT_EQ(iconOf(section).cacheKey(), iconOf(store.storage->section(SnapshotType)).cacheKey());
    EXPECT_EQ(iconOf(store.storage.get()).cacheKey(), iconOf(store.storage.get()).cacheKey());
}

// A move lists its pages and copies the bytes that listing read: each page is read once, and a page
// that another program rewrote after its listing stays on the source, the copy holding the page as
// it was listed.
TEST(ResultSections, AMoveCopiesThePagesAsItsListingReadThemAndKeepsAPageRewrittenSince)
{
    // Each moves, calling rewrite once the pages are listed, before any copy.
    const struct
    {
        const char *what;
        std::function<int(Storage *, Storage *, const std::function<void()> &)> move;
    } cases[] = {
        {"a section moved",
         [](Storage *from, Storage *to, const std::function<void()> &rewrite) {
             QObject::connect(from, &TreeItem::operationStarted, [rewrite](const QString &what) {
                 if (what.startsWith(QLatin1String("Moving")))
                     rewrite();
             });
             return from->section(ChannelLogType)->moveTo(to);
         }},
        {"a download",
         [](Storage *from, Storage *to, const std::function<void()> &rewrite) {
             Storage::DownloadCalls calls;
             calls.copying = [rewrite](Transfer *) { rewrite(); };
             return from->downloadResults(to, calls);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResultStore from, to;
        for (const char *title : {"Riser 1", "Riser 2", "Riser 3"})
            from.saveChannelLog(title);
        const QByteArray listed = from.read(QStringLiteral("TVLOG"), QStringLiteral("TVLOG002.CSV"));
        from.storage->drive()->open = TestSupport::countedLogOpen;
        from.storage->loadChildren();
        const auto rewrite = [&from]() {
            from.write(QStringLiteral("TVLOG"), QStringLiteral("TVLOG002.CSV"), "rewritten\n");
        };
        TestSupport::channelLogReads() = 0;
        EXPECT_EQ(c.move(from.storage.get(), to.storage.get(), rewrite), 2);
        EXPECT_EQ(TestSupport::channelLogReads(), 3);
        EXPECT_EQ(QDir(from.root + QStringLiteral("QX410MEM/TVLOG")).entryList(QDir::Files),
                  QStringList({"TVLOG002.CSV"}));
        EXPECT_EQ(from.read(QStringLiteral("TVLOG"), QStringLiteral("TVLOG002.CSV")), "rewritten\n");
        EXPECT_EQ(to.read(QStringLiteral("TVLOG"), QStringLiteral("TVLOG002.CSV")), listed);
        EXPECT_EQ(QDir(to.root + QStringLiteral("QX410MEM/TVLOG")).entryList(QDir::Files).size(), 3);
    }
}

// A move that has nowhere to go lists its pages as a plain listing does: a later copy reads the page
// as it stands then, not as that listing found it.
TEST(ResultSections, AMoveThatCannotRunLeavesALaterCopyToReadThePageAnew)
{
    const struct
    {
        const char *what;
        std::function<int(Storage *)> move;
    } cases[] = {
        {"a section moved", [](Storage *from) { return from->section(ChannelLogType)->moveTo(nullptr); }},
        {"a download", [](Storage *from) { return from->downloadResults(nullptr); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResultStore from, to;
        const QString name = from.fileName(from.saveChannelLog("Riser 1"));
        from.storage->loadChildren();
        EXPECT_EQ(c.move(from.storage.get()), 0);
        from.write(QStringLiteral("TVLOG"), name, "rewritten\n");
        EXPECT_EQ(from.storage->section(ChannelLogType)->copyTo(to.storage.get()), 1);
        EXPECT_EQ(to.read(QStringLiteral("TVLOG"), name), "rewritten\n");
    }
}
