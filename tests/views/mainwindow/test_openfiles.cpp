/*
 * Drives a main window through opening, creating, saving, closing and dropping files, and checks
 * the tabs, boxes, popups and stored bytes that result. A typical test builds an analyser volume
 * in a folder, attaches it to an OpenDesk, takes a file item from a section of the storage and
 * hands it to openFile. What leaves the window is caught by OpenedUrls for folders, FakeOpener for
 * the default application and BoxScript for message boxes; each has to exist before the call it
 * watches. TvSystemSetting comes first as well, since openFile without a TV system ends in a
 * warning. Slow and refusing drives are made by swapping function pointers in the storage's
 * tFmDrive while a guard object lives.
 */
#include "desk_fixture.h"
#include "fake_opener.h"
#include "fat_image.h"
#include "foreign_pictures.h"
#include "memory_meter.h"
#include "modal_helper.h"
#include "meta_types.h"
#include "png_chunks.h"
#include "raw_names.h"

#include "../../models/document_fixtures.h"

#include "dialogs/configurationdialog.h"
#include "documentviews/chplanview.h"
#include "documentviews/lmplanview.h"
#include "documentviews/lnbview.h"
#include "documentviews/satview.h"
#include "documentviews/snapview.h"
#include "documentviews/fileview.h"
#include "widgets/tabdropwidget.h"
#include "widgets/waitwindow.h"

#include "channels/chplan.h"
#include "channels/lmplan.h"
#include "documents/lmplanfile.h"
#include "documents/lmplanmodel.h"
#include "documents/resultfiles.h"
#include "satellites/satellite.h"
#include "store/drive.h"
#include "store/filestore.h"
#include "store/localdrive.h"
#include "tree/treemodel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QBuffer>
#include <QComboBox>
#include <QDesktopServices>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

using namespace Ostrel;
using DocumentFixtures::TvSystemSetting;
using TestSupport::BoxScript;
using TestSupport::Desk;
using TestSupport::FakeOpener;
using TestSupport::listed;
using TestSupport::writeFile;

namespace {

// Records what the desktop services are asked to open; no program is started.
struct OpenedUrls
{
    // A text browser serves as the receiver because setSource is a slot that takes a URL and
    // source() gives the last one back, so no class with a slot of its own is needed.
    QTextBrowser browser;
    OpenedUrls()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // no file manager: "show in folder" opens the folder
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "setSource");
    }
    // The handler is registered for the whole process and points at browser, so it is taken away
    // here, in the destructor's body, which runs before the member is destroyed.
    ~OpenedUrls() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // Empty until a first file URL arrives; the test without a TV system relies on that to show
    // that no folder was opened.
    QUrl last() const { return browser.source(); }
};

// An analyser volume with one document of each settings type written by the format library and one
// file of each result type.
QString analyserWithEveryType(const QString &serial)
{
    // The root ends in a slash, which is why the paths below are built by plain appending.
    const QString root = TestSupport::makeAnalyserVolume(serial);
    {
        // This storage serves only to write the settings files through its drive and sections. It
        // ends with the block, so a desk that attaches the volume later builds its own items from
        // what is on disk.
        Models::Storage store(nullptr, root, Models::AnalyserStorage);
        store.loadChildren();
        tChPlan *plan = ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr);
        ChPlanSetName(plan, "Town");
        ChPlanAddNew(plan, 0, 175250000u, nullptr);
        uint32_t id = 0;
        EXPECT_EQ(ChPlanSave(plan, store.drive(), &id), CHPLAN_OK);
        ChPlanFree(plan);

        tSatellite *sat = SatCreate(SAT_MAX_TRANSPONDERS, nullptr);
        SatSetName(sat, "Orbit");
        // The position is in tenths of a degree: 130 is what the tab title later shows as 13.0°E.
        SatSetOrbPos(sat, 130);
        SatAddTp(sat, 0, 10700u, nullptr);
        // Reset before each further save, so that a number the previous save left in id is not
        // handed to the next one.
        id = 0;
        EXPECT_EQ(SatSave(sat, store.drive(), &id), SAT_ERR_OK);
        SatFree(sat);

        std::unique_ptr<Models::File> lnb(listed(&store, Models::SatelliteLnbType)->createNewFile());
        lnb->setName(QStringLiteral("Roof"));
        EXPECT_TRUE(lnb->commit());
        lnb.release(); // a committed file belongs to its section

        tLmPlan *limits = LmPlanNewDefault(nullptr);
        LmPlanSetName(limits, "Limits");
        id = 0;
        EXPECT_EQ(LmPlanSave(limits, store.drive(), &id), LMPLAN_OK);
        LmPlanFree(limits);
    }
    const QString folder = root + QStringLiteral("QX410MEM/");
    // The result files need only exist to be listed, so a few bytes will do. The snapshot is a
    // real picture because it is the one result type that the window decodes and shows in a tab of
    // its own.
    writeFile(folder + QStringLiteral("TVLOG/TVLOG001.CSV"), "log");
    writeFile(folder + QStringLiteral("SNAPSHOT/SNAP0001.PNG"), TestSupport::snapshotPng());
    writeFile(folder + QStringLiteral("RFSTAT/RFSTAT01.CSV"), "rf");
    writeFile(folder + QStringLiteral("IPSTAT/IPSTAT01.CSV"), "ip");
    writeFile(folder + QStringLiteral("TS/TS01.TS"), QByteArray(188, 0x47));
    writeFile(folder + QStringLiteral("MPEGAN/MPEGAN01.BIN"), "an");
    return root;
}

// Gives null both when the storage lists no section of the type and when the section is empty, so
// one ASSERT_TRUE in the caller covers both. The item stays the section's; the caller must not
// delete it.
Models::File *firstFile(Models::Storage *storage, int type)
{
    Models::Section *section = listed(storage, type);
    return section && section->childCount() > 0 ? section->file(0) : nullptr;
}

// The file's item as the storage lists it now.
Models::File *relisted(Models::Storage *storage, int type)
{
    // Needed when a file was written past the model, straight to the disk, after the storage was
    // listed. Unlike firstFile this uses the section without a null check, so the type must be one
    // the storage lists.
    Models::Section *section = listed(storage, type);
    section->reloadChildren();
    return firstFile(storage, type);
}

// A Desk with shortcuts for the tab area and the device pane. The accessors look their widgets up
// again on each call, so none of them keeps a pointer to a tab that has since been closed.
struct OpenDesk : Desk
{
    OpenDesk() : Desk(true) {}
    Views::TabDropWidget *tabs() const { return child<Views::TabDropWidget>("mdiArea"); }
    Views::FileView *current() const { return tabs()->currentFileView(); }
    // The title starts with the state of the file, then a space and the name: " Town" is
    // unchanged, "* Second" has unsaved changes, and a title beginning with "!" belongs to a file
    // whose device is gone. Hence the leading spaces in the expected titles.
    QString currentTitle() const { return tabs()->tabText(tabs()->currentIndex()); }
    QAction *action(const char *name) const { return child<QAction>(name); }
    // The storage under the root again, as a new item, after it was unplugged.
    Models::Storage *replug(const QString &root)
    {
        // The list is updated while the volume is absent, so that the old storage leaves it before
        // attach brings the volume in again; the caller gets a different Storage item for the same
        // folder.
        volumes->unplug(root);
        devices()->updateList();
        return attach(root);
    }
    // Enters the section of the storage in the device pane.
    void enterSection(Models::Storage *storage, int type)
    {
        // Goes the way a user does, with one double click on the storage and one on the section.
        // The type doubles as the section's row under the storage, so the enumerator is passed
        // straight to index().
        Views::FileListView *pane = devicePane();
        const QModelIndex storageIndex = devices()->index(storage->row(), 0, QModelIndex());
        pane->onDoubleClicked(storageIndex);
        pane->onDoubleClicked(devices()->index(type, 0, storageIndex));
    }
    // The snapshot of the bytes, listed on an analyser attached now or in My Computer.
    Models::File *snapshotOf(const QByteArray &bytes, bool onDevice)
    {
        const QString root =
            onDevice ? TestSupport::makeAnalyserVolume(QStringLiteral("QX-1")) : local()->rootPath();
        // Written before the volume is attached, so a new analyser is listed with it. My Computer
        // is listed already, which is why relisted reads the section again in both cases.
        writeFile(root + QStringLiteral("QX410MEM/SNAPSHOT/SNAP0001.PNG"), bytes);
        return relisted(onDevice ? attach(root) : local(), Models::SnapshotType);
    }
};

} // namespace

// Runs one file of each type through openFile. Each case names exactly one outcome, a new tab, a
// folder for the desktop or a page for the default application, and the loop also checks that the
// other two did not happen.
TEST(OpenFiles, EachFileTypeGoesWhereItsTypeCallsFor)
{
    TvSystemSetting tvSystem{0};
    OpenedUrls opened;
    FakeOpener opener;
    OpenDesk desk;
    const QString root = analyserWithEveryType(QStringLiteral("QX-1"));
    Models::Storage *analyser = desk.attach(root);
    ASSERT_TRUE(analyser);
    const QString folder = root + QStringLiteral("QX410MEM/");
    // canonicalFilePath resolves links and dot segments, and gives an empty string for a path that
    // does not exist, so the volume must be filled before these URLs are made.
    const QUrl folderOfStreams =
        QUrl::fromLocalFile(QFileInfo(folder + QStringLiteral("TS")).canonicalFilePath());
    const QUrl folderOfAnalyses =
        QUrl::fromLocalFile(QFileInfo(folder + QStringLiteral("MPEGAN")).canonicalFilePath());

    struct Case
    {
        int type;
        const char *title; // of the new tab; null: no tab
        QUrl url;          // the folder handed to the desktop; empty: none
        const char *page;  // handed to the default application; null: nothing
        // Compared with the class name from the meta object, which carries the namespaces; null
        // for the types that open no tab.
        const char *viewClass;
    } cases[] = {
        {Models::ChannelPlanType, " Town", {}, nullptr, "Ostrel::Views::ChPlanView"},
        {Models::SatelliteTableType, " 13.0\u00B0E - Orbit", {}, nullptr, "Ostrel::Views::SatView"},
        {Models::SatelliteLnbType, " Roof", {}, nullptr, "Ostrel::Views::LnbView"},
        {Models::LimitPlanType, " Limits", {}, nullptr, "Ostrel::Views::LmPlanView"},
        {Models::ChannelLogType, nullptr, {}, "TVLOG/TVLOG001.CSV", nullptr},
        {Models::SnapshotType, " SNAP0001.PNG", {}, nullptr, "Ostrel::Views::SnapView"},
        {Models::RfStatisticType, nullptr, {}, "RFSTAT/RFSTAT01.CSV", nullptr},
        {Models::IptvStatisticType, nullptr, {}, "IPSTAT/IPSTAT01.CSV", nullptr},
        {Models::TransportStreamType, nullptr, folderOfStreams, nullptr, nullptr},
        {Models::MpegAnalysisType, nullptr, folderOfAnalyses, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        Models::File *file = firstFile(analyser, c.type);
        ASSERT_TRUE(file);
        // All cases share one desk and one opener, and the tabs stay open, so each case is
        // measured against the state just before its own call.
        const int tabsBefore = desk.tabs()->count();
        const QUrl urlBefore = opened.last();
        const QStringList pagesBefore = opener.started();
        BoxScript boxes;
        desk.window.openFile(file);
        if (c.url.isEmpty()) {
            EXPECT_EQ(opened.last(), urlBefore);
        } else {
            // The URL is waited for, since it may reach the handler only after openFile has
            // returned.
            EXPECT_TRUE(QTest::qWaitFor([&] { return opened.last() == c.url; }, 2000))
                << opened.last().toString().toStdString();
        }
        if (!c.page) {
            EXPECT_EQ(opener.started(), pagesBefore);
        } else {
            // The opener is a separate process, so its log is read once it has ended. Each start
            // adds one line, "1 " followed by the full path, to those of the earlier cases.
            ASSERT_TRUE(FakeOpener::allEnded());
            EXPECT_EQ(opener.started(),
                      pagesBefore + QStringList{QStringLiteral("1 ") + folder + QLatin1String(c.page)});
        }
        EXPECT_EQ(boxes.count(), 0);
        if (!c.title) {
            EXPECT_EQ(desk.tabs()->count(), tabsBefore);
            continue;
        }
        ASSERT_EQ(desk.tabs()->count(), tabsBefore + 1);
        EXPECT_EQ(desk.currentTitle(), QString::fromUtf8(c.title));
        EXPECT_STREQ(desk.current()->metaObject()->className(), c.viewClass);
        EXPECT_EQ(desk.current()->file(), file);
        // The window must find the view by the file's uuid too, not just through the tab that
        // happens to be current.
        EXPECT_EQ(desk.window.openFileView(file->uuid(QUuid())), desk.current());
        for (const char *name : {"actionCloseCurrentFile", "actionNextFile", "actionPreviousFile"})
            EXPECT_TRUE(desk.action(name)->isEnabled()) << name;
    }

    // An open file comes forward as it is, changes included, without a second tab.
    Models::File *plan = firstFile(analyser, Models::ChannelPlanType);
    // The unsaved name is the probe: had the second openFile loaded the file again, the stored
    // name would be back and isModified would be false.
    plan->setName(QStringLiteral("Changed"));
    ASSERT_TRUE(plan->isModified());
    const int tabs = desk.tabs()->count();
    desk.window.openFile(plan);
    EXPECT_EQ(desk.tabs()->count(), tabs);
    EXPECT_EQ(desk.current()->file(), plan);
    EXPECT_TRUE(plan->isModified());
}

TEST(OpenFiles, ATabThatBecomesCurrentFocusesItsTable)
{
    TvSystemSetting tvSystem{0};
    OpenDesk desk;
    Models::Storage *analyser = desk.attach(analyserWithEveryType(QStringLiteral("QX-1")));
    desk.window.show();
    desk.window.activateWindow();
    // Focus is given to widgets of the active window, so the test waits for activation before it
    // moves the focus about.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&desk.window));
    desk.window.openFile(firstFile(analyser, Models::ChannelPlanType));
    desk.window.openFile(firstFile(analyser, Models::SatelliteTableType));
    // The second file's tab is current now and the focus goes to the device pane. The change to
    // tab 0 is thus a real change, and a table found focused afterwards can owe it only to that
    // change.
    desk.devicePane()->setFocus();
    desk.tabs()->setCurrentIndex(0);
    QWidget *focus = desk.window.focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(qobject_cast<QTableView *>(focus)) << focus->metaObject()->className();
    EXPECT_TRUE(desk.current()->isAncestorOf(focus));
}

// Without a TV system nothing opens, whatever the type: the warning, then the configuration dialog;
// a system chosen there lets the file open.
TEST(OpenFiles, WithoutATvSystemTheWarningLeadsToTheDialogAndTheChosenSystemLetsFilesOpen)
{
    // An invalid QVariant means that no system is set, unlike the 0 of the other tests, which is a
    // chosen system.
    TvSystemSetting noSystem{QVariant()};
    OpenedUrls opened;
    OpenDesk desk;
    Models::Storage *analyser = desk.attach(analyserWithEveryType(QStringLiteral("QX-1")));
    // Relies on the file types being consecutive enumerators, and on the volume holding a file for
    // each of them.
    for (int type = Models::ChannelPlanType; type <= Models::MpegAnalysisType; ++type) {
        SCOPED_TRACE(type);
        BoxScript boxes({QStringLiteral("OK")});
        desk.window.openFile(firstFile(analyser, type));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.seen().first().title, QStringLiteral("Warning"));
        EXPECT_EQ(boxes.seen().first().text, QStringLiteral("Tv system not configured"));
        auto *dialog = desk.window.findChild<Views::ConfigurationDialog *>();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(desk.tabs()->count(), 0);
        EXPECT_TRUE(opened.last().isEmpty());
        // The dialog outlives openFile as a child of the window. Left there, it would be what
        // findChild returns in the next round, and that round could pass without a dialog of its
        // own.
        delete dialog;
    }

    BoxScript boxes({QStringLiteral("OK")});
    desk.window.openFile(firstFile(analyser, Models::ChannelPlanType));
    auto *dialog = desk.window.findChild<Views::ConfigurationDialog *>();
    ASSERT_TRUE(dialog);
    // Picks the first entry as a user would; accepting the dialog stores it, and the next openFile
    // must find it there.
    dialog->findChild<QComboBox *>(QStringLiteral("tvSystem"))->setCurrentIndex(0);
    {
        BoxScript restart({QStringLiteral("No")}); // the font size may ask for a restart
        dialog->accept();
    }
    desk.window.openFile(firstFile(analyser, Models::ChannelPlanType));
    ASSERT_EQ(desk.tabs()->count(), 1);
    EXPECT_EQ(desk.currentTitle(), QStringLiteral(" Town"));
}

TEST(OpenFiles, ACorruptedFileSaysSoAndOpensNoTab)
{
    TvSystemSetting tvSystem{0};
    OpenDesk desk;
    const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"));
    // A section header that is never closed, followed by control bytes. It is on the disk before
    // attach lists the volume, so the section has an item for it.
    writeFile(root + QStringLiteral("QX410MEM/TVPLAN/TVPLAN01.INI"), "[broken\x01\x02");
    Models::Storage *analyser = desk.attach(root);
    Models::File *file = firstFile(analyser, Models::ChannelPlanType);
    ASSERT_TRUE(file);
    BoxScript boxes({QStringLiteral("OK")});
    desk.window.openFile(file);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.seen().first().title, QStringLiteral("Error"));
    EXPECT_EQ(boxes.seen().first().text, QStringLiteral("File corrupted"));
    EXPECT_EQ(desk.tabs()->count(), 0);
    // The failed open turns the item's name into a notice but leaves the item where it was: the
    // section still gives the very same pointer.
    EXPECT_EQ(file->displayName(), QStringLiteral("*corrupted file*"));
    EXPECT_EQ(firstFile(analyser, Models::ChannelPlanType), file);
}

namespace {

// Writes the file under the name's own bytes, whatever the locale would make of them.
void writeNamed(const QByteArray &path, const QByteArray &content)
{
    std::FILE *file = std::fopen(path.constData(), "wb");
    // ASSERT_TRUE needs a function returning void and leaves only this one; the calling test is
    // marked as failed but goes on.
    ASSERT_TRUE(file);
    EXPECT_EQ(std::fwrite(content.constData(), 1, size_t(content.size()), file), size_t(content.size()));
    std::fclose(file);
}

// Snapshot names as a PC writes them on a stick: UTF-8.
const QByteArray kSnapshotNames[] = {"\xD0\xA1\xD0\xBD\xD0\xB8\xD0\xBC\xD0\xBE\xD0\xBA.PNG",
                                     "\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA.PNG"};

// Fills a FAT image with the analyser's identity file and the two snapshots, through mtools.
bool fillWithNamedSnapshots(const QString &image, const QByteArray &picture)
{
    const QString sources = TestSupport::makeTempDir(QStringLiteral("src")) + QLatin1Char('/');
    writeFile(sources + QStringLiteral("ID.INI"), "[hardware]\nsn=QX-FAT\n");
    writeFile(sources + QStringLiteral("SHOT.PNG"), picture);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps mtools from refusing the image over its sanity checks of the disk's geometry.
    environment.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    // The tools read the target names in the character set of the locale, so a UTF-8 locale is
    // forced for the Cyrillic names to arrive as written, whatever the test was started under.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // The order matters: mmd makes the folders before mcopy writes into them. With -i the image is
    // the disk, and "::" is its root. Both snapshots are copies of one picture, since only their
    // names are under test.
    const QList<QStringList> steps = {
        {QStringLiteral("mmd"), QStringLiteral("-i"), image, QStringLiteral("::QX410MEM"),
         QStringLiteral("::QX410MEM/SNAPSHOT")},
        {QStringLiteral("mcopy"), QStringLiteral("-i"), image, sources + QStringLiteral("ID.INI"),
         QStringLiteral("::______ID.INI")},
        {QStringLiteral("mcopy"), QStringLiteral("-i"), image, sources + QStringLiteral("SHOT.PNG"),
         QStringLiteral("::QX410MEM/SNAPSHOT/") + QString::fromUtf8(kSnapshotNames[0])},
        {QStringLiteral("mcopy"), QStringLiteral("-i"), image, sources + QStringLiteral("SHOT.PNG"),
         QStringLiteral("::QX410MEM/SNAPSHOT/") + QString::fromUtf8(kSnapshotNames[1])},
    };
    for (const QStringList &step : steps) {
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(step.first(), step.mid(1));
        // A tool that cannot be started, takes longer than 20 seconds, crashes or reports an error
        // ends the filling with false. The exit status is looked at before the code, because the
        // code means nothing after a crash.
        if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return false;
    }
    return true;
}

// The local store's drive refusing, for want of permission, to open its channel plans for reading.
struct ShutPlans
{
    tFmDrive *drive;
    // The function the drive had before, which the destructor puts back; the guard must therefore
    // end before the drive does.
    void *(*open)(tFmDrive *, const char *, const char *);
    explicit ShutPlans(tFmDrive *shut) : drive(shut), open(shut->open) { shut->open = refuse; }
    ~ShutPlans() { drive->open = open; }
    // Static because the drive holds a plain function pointer. It has no object to reach the saved
    // open through, so it passes all other calls to LocalDriveOpen, and the guard suits only a
    // drive that opens its files that way.
    static void *refuse(tFmDrive *drive, const char *path, const char *mode)
    {
        // Just reading under TVPLAN is refused: opening for writing, or any file elsewhere on the
        // drive, works as before.
        if (mode[0] == 'r' && std::strstr(path, "/TVPLAN/")) {
            // The error code tells this refusal from an open that failed for another reason; the
            // window is expected to answer it with a text about permission instead of "File
            // corrupted".
            drive->error = FM_DRV_ACCESS_DENIED;
            return nullptr;
        }
        return LocalDriveOpen(drive, path, mode);
    }
};

} // namespace

TEST(OpenFiles, SnapshotNamesInOtherScriptsListAndOpenUnderTheNamesTheirVolumeHolds)
{
    TvSystemSetting tvSystem{0};
    OpenDesk desk;
    const QByteArray picture = TestSupport::snapshotPng();
    const QString folder = TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"));
    // writeNamed creates no folders, so the section's folder has to be there first.
    QDir().mkpath(folder + QStringLiteral("QX410MEM/SNAPSHOT"));
    for (const QByteArray &name : kSnapshotNames)
        writeNamed(QFile::encodeName(folder) + "QX410MEM/SNAPSHOT/" + name, picture);
    // The folder volume is checked in any case. The FAT image joins it when it could be made and
    // mounted here; otherwise the reason is printed and the test goes on without it.
    QStringList roots = {folder};
    FatImageMount stick(TestSupport::makeTempDir(QStringLiteral("img")), QStringLiteral("ostrel-names"),
                        [&picture](const QString &image) { return fillWithNamedSnapshots(image, picture); });
    if (stick.mounted)
        roots << stick.mountPoint + QLatin1Char('/');
    else
        std::printf("no stick image here (%s): the folder volume alone\n", stick.reason.c_str());

    for (const QString &root : roots) {
        SCOPED_TRACE(root.toStdString());
        Models::Storage *analyser = desk.attach(root);
        ASSERT_TRUE(analyser);
        QStringList shown;
        for (int i = 0; i < listed(analyser, Models::SnapshotType)->childCount(); ++i)
            shown << listed(analyser, Models::SnapshotType)->file(i)->displayName();
        // Sorted because the order of a directory listing is not fixed. QStringList sorts by code
        // unit, and Ё (U+0401) comes before С (U+0421), hence the order of the expected list.
        shown.sort();
        EXPECT_EQ(shown, QStringList({QStringLiteral("Ёжик.PNG"), QStringLiteral("Снимок.PNG")}));
        for (const QString &name : {QStringLiteral("Снимок.PNG"), QStringLiteral("Ёжик.PNG")}) {
            Models::File *file = TestSupport::fileNamed(analyser, Models::SnapshotType, name);
            ASSERT_TRUE(file) << name.toStdString();
            BoxScript boxes;
            desk.window.openFile(file);
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_EQ(desk.currentTitle(), QLatin1Char(' ') + name);
            EXPECT_EQ(desk.current()->file(), file);
        }
    }
}

// Opens one snapshot file per case and tells three results apart: shown in full, refused for its
// size under its own name, and listed as corrupted. The refusals must also be quick and cheap in
// memory, which shows that they come before a full decode.
TEST(OpenFiles, ALargePhotoOpensAPictureBeyondTheBoundSaysSoAtOnceAndOneDamagedOrInAnotherFormatIsCorrupted)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray photo;
    {
        QBuffer buffer(&photo);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
    }
    // Lets go of 48 MB of pixels (4000 x 3000 x 4 bytes), so that they are not held while the
    // memory of the cases is measured.
    image = QImage();
    const QByteArray huge = TestSupport::blankPng(30000, 30000); // 3.4 GiB as a pixmap
    // The file itself stays below 1 MiB, so its refusal has to come from the dimensions it
    // declares and not from its length.
    ASSERT_LT(huge.size(), 1024 * 1024);
    const struct
    {
        const char *what;
        QByteArray bytes;
        const char *message; // null: the picture opens in a tab
        // The name the item shows after the attempt. A picture that is merely too large keeps its
        // file name; one that cannot be read as a snapshot loses it to the notice.
        const char *listedAs;
    } cases[] = {
        {"a photo of 4000 x 3000", photo, nullptr, "SNAP0001.PNG"},
        {"a picture of 30000 x 30000", huge, "Picture too large to show", "SNAP0001.PNG"},
        {"half a photo", photo.left(photo.size() / 2), "File corrupted", "*corrupted file*"},
        // Pictures that Qt reads in other formats are no snapshots, however small their files.
        {"an icon file around a PNG of 10000 x 10000",
         TestSupport::iconAround(TestSupport::blankPng(10000, 10000)), "File corrupted", "*corrupted file*"},
        {"an SVG of 8000 x 8000 that draws for seconds", TestSupport::slowSvg(), "File corrupted",
         "*corrupted file*"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TvSystemSetting tvSystem{0};
        OpenDesk desk;
        const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"));
        writeFile(root + QStringLiteral("QX410MEM/SNAPSHOT/SNAP0001.PNG"), c.bytes);
        Models::Storage *analyser = desk.attach(root);
        Models::File *file = firstFile(analyser, Models::SnapshotType);
        ASSERT_TRUE(file);

        BoxScript boxes({QStringLiteral("OK")});
        // Memory and time are measured from here, after the volume was listed, so that they cover
        // openFile alone.
        const TestSupport::MemoryMeter memory;
        QElapsedTimer timer;
        timer.start();
        desk.window.openFile(file);
        if (c.message) {
            // Refused at once, nothing decoded past the bound.
            EXPECT_LT(timer.elapsed(), 1000);
            // At four bytes a pixel the icon's picture of 10000 x 10000 would take about 381 MiB,
            // and so break the limit of 256 MiB if it were decoded. The SVG of 8000 x 8000 would
            // need some 244 MiB and stay below it; for that one the time limit above is the
            // sharper check.
            EXPECT_LT(memory.peakGrowth(), qint64(256) * 1024 * 1024);
            EXPECT_LT(memory.largestBlock(), qint64(256) * 1024 * 1024);
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.seen().first().title, QStringLiteral("Error"));
            EXPECT_EQ(boxes.seen().first().text, QLatin1String(c.message));
            EXPECT_EQ(desk.tabs()->count(), 0);
            EXPECT_FALSE(file->isOpened());
        } else {
            EXPECT_EQ(boxes.count(), 0);
            ASSERT_EQ(desk.tabs()->count(), 1);
            auto *view = qobject_cast<Views::SnapView *>(desk.current());
            ASSERT_TRUE(view);
            // The photo must arrive at its full size, not scaled down to fit a limit.
            EXPECT_EQ(view->snapFile()->pixmap().size(), QSize(4000, 3000));
        }
        EXPECT_EQ(file->displayName(), QLatin1String(c.listedAs));
    }
}

// A snapshot whose image data inflate to gigabytes past its one pixel opens in its tab at once, from
// a device and from My Computer alike.
TEST(OpenFiles, ASnapshotWhoseImageDataInflateToGigabytesOpensInItsTabWithinTwoSeconds)
{
    // The cast comes before the shift because 2 << 30 is 2147483648, one more than a 32-bit int
    // can hold.
    const QByteArray bomb = TestSupport::pngWithSurplusImageData(qRgba(250, 120, 0, 255), qint64(2) << 30);
    for (const bool onDevice : {true, false}) {
        SCOPED_TRACE(onDevice ? "on a device" : "in My Computer");
        TvSystemSetting tvSystem{0};
        OpenDesk desk;
        Models::File *file = desk.snapshotOf(bomb, onDevice);
        ASSERT_TRUE(file);
        QElapsedTimer timer;
        timer.start();
        desk.window.openFile(file);
        EXPECT_LT(timer.elapsed(), 2000);
        ASSERT_EQ(desk.tabs()->count(), 1);
        auto *view = qobject_cast<Views::SnapView *>(desk.current());
        ASSERT_TRUE(view);
        // The picture counts as the 1 x 1 it declares; the surplus behind its pixel is neither
        // shown nor taken as damage.
        EXPECT_EQ(view->snapFile()->pixmap().size(), QSize(1, 1));
    }
}

namespace {

// Each read of a drive whose reads are slowed down takes readDelayMs, as on a slow stick.
std::atomic<int> readDelayMs{0};
// Has the form of the drive's read pointer, which leaves no room for a delay of its own, so the
// delay comes from readDelayMs. That is atomic because the test's thread sets it while a snapshot
// may be read on another one.
uint32_t slowRead(tFmDrive *drive, void *buffer, uint32_t size, uint32_t count, void *handle)
{
    QThread::msleep(unsigned(readDelayMs.load()));
    return LocalDriveRead(drive, buffer, size, count, handle);
}

// Slows one drive down for as long as the guard lives. The delay is global, so two guards must not
// overlap. The destructor puts LocalDriveRead back instead of a remembered pointer, so the drive
// has to be one that reads through that function.
struct SlowReads
{
    tFmDrive *drive;
    SlowReads(tFmDrive *slowed, int delayMs) : drive(slowed)
    {
        // Set before slowRead goes in, so that the first slowed read already has its delay; the
        // destructor undoes the two in the opposite order.
        readDelayMs = delayMs;
        drive->read = slowRead;
    }
    ~SlowReads()
    {
        drive->read = LocalDriveRead;
        readDelayMs = 0;
    }
};

} // namespace

// A snapshot whose read and decode take seconds, here through reads slowed down, in My Computer as
// on a device, is read off the window's thread: the window serves meanwhile and shows the wait
// window. Once read, the picture opens in its tab; a Cancel in the wait window ends the read at its
// next step, and the file stays closed, neither damaged nor refused, with no tab.
TEST(OpenFiles, ASnapshotSlowToReadLeavesTheWindowServingWithTheWaitAndItsCancel)
{
    // Noise does not compress: a picture of 1.2 MB, read in about twenty pieces.
    const QImage noise = TestSupport::noise(640, 480, 2024);
    const QByteArray picture = TestSupport::pngOf(noise);
    for (const bool onDevice : {false, true})
        for (const bool cancelled : {false, true}) {
            SCOPED_TRACE(std::string(onDevice ? "on a device" : "in My Computer") +
                         (cancelled ? ", cancelled" : ", waited for"));
            TvSystemSetting tvSystem{0};
            OpenDesk desk;
            Models::File *file = desk.snapshotOf(picture, onDevice);
            ASSERT_TRUE(file);
            // Both belong to the window before anything is read, so they can be fetched here and
            // watched from the timer while openFile is still running.
            auto *wait = desk.window.findChild<Views::WaitWindow *>();
            auto *cancel = desk.window.findChild<QPushButton *>(QStringLiteral("cancelButton"));
            ASSERT_TRUE(wait && cancel);
            int served = 0;
            bool shown = false;
            QTimer inTheWait;
            // The timer lives on the window's thread, and openFile has not returned while the read
            // goes on, so each tick proves that events are being served in the meantime. shown is
            // set at the first sight of the wait window, which also makes sure that Cancel is
            // clicked just once.
            QObject::connect(&inTheWait, &QTimer::timeout, [&]() {
                ++served;
                if (shown || !wait->isVisible())
                    return;
                shown = true;
                if (cancelled)
                    cancel->click();
            });
            inTheWait.start(20);
            // Slowed only now, after the listing. About twenty reads of 100 ms make some two
            // seconds, time for up to a hundred ticks of 20 ms, so the bound of more than five
            // leaves ample room for a busy machine.
            const SlowReads slow(file->storage()->drive(), 100);
            desk.window.openFile(file);
            inTheWait.stop();
            EXPECT_GT(served, 5) << "the window did not serve while the snapshot was read";
            EXPECT_TRUE(shown) << "the wait window was not shown";
            EXPECT_FALSE(wait->isVisible());
            // A cancelled read must leave the file as if it had not been tried: closed, and with
            // neither of the marks checked below, so that it can be opened again.
            EXPECT_EQ(file->isOpened(), !cancelled);
            EXPECT_FALSE(file->isCorrupted());
            EXPECT_FALSE(static_cast<Models::SnapFile *>(file)->isTooLarge());
            ASSERT_EQ(desk.tabs()->count(), cancelled ? 0 : 1);
            if (!cancelled) {
                auto *view = qobject_cast<Views::SnapView *>(desk.current());
                ASSERT_TRUE(view);
                // The pixmap may hold its pixels in another format, so it is converted before the
                // images are compared. PNG loses nothing, so every pixel has to match, which a
                // read with a missing or repeated piece would not pass.
                EXPECT_EQ(view->snapFile()->pixmap().toImage().convertToFormat(QImage::Format_RGB32), noise);
            }
        }
}

// A caption far wider than the window shows elided in its tab: the window keeps the size the user
// gave it, and stores that size when it closes.
TEST(OpenFiles, ASnapshotsLongCaptionLeavesTheWindowTheSizeItHad)
{
    // Adds entries such as "CH 21 474 MHz, " (306 + 8 x 21 = 474) until there are at least 1000
    // characters, then cuts the text to exactly 1000.
    QString caption;
    for (int channel = 21; caption.size() < 1000; ++channel)
        caption += QStringLiteral("CH %1 %2 MHz, ").arg(channel).arg(306 + 8 * channel);
    caption.truncate(1000);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // Stored in the PNG as a text entry under the key Source; the view shows it in sourceLabel.
    image.setText(QStringLiteral("Source"), caption);
    const QByteArray picture = TestSupport::pngOf(image);
    // Declared outside the block because the first desk has to be gone before a second window is
    // made, and that window's size is then compared with this one.
    QSize kept;
    {
        TvSystemSetting tvSystem{0};
        OpenDesk desk;
        const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"));
        writeFile(root + QStringLiteral("QX410MEM/SNAPSHOT/SNAP0001.PNG"), picture);
        Models::Storage *analyser = desk.attach(root);
        desk.window.resize(700, 500);
        desk.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk.window));
        // Taken once the window is on screen instead of assuming 700 x 500, since the platform may
        // have given it another size.
        kept = desk.window.size();
        desk.window.openFile(firstFile(analyser, Models::SnapshotType));
        ASSERT_EQ(desk.tabs()->count(), 1);
        // The window's layout takes in what its tab asks for now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        desk.window.layout()->activate();
        auto *label = desk.current()->findChild<QLabel *>(QStringLiteral("sourceLabel"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), caption);
        // text() still returns the whole caption, so the shortening shows only in the width: the
        // label fits into the window instead of stretching it.
        EXPECT_LT(label->width(), 700);
        EXPECT_EQ(desk.window.size(), kept);
        delete desk.current();
        ASSERT_TRUE(desk.window.close());
    }
    // A second window, with no volumes plugged in, can know the size only from what the first one
    // stored when it closed.
    Views::MainWindow again(nullptr, std::make_unique<TestSupport::FakeVolumes>());
    EXPECT_EQ(again.size(), kept);
}

TEST(OpenFiles, APlanItsUserMayNotReadSaysSoRatherThanCorrupted)
{
    TvSystemSetting tvSystem{0};
    OpenDesk desk;
    Models::Storage *local = desk.local();
    tChPlan *plan = ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr);
    ChPlanSetName(plan, "Town");
    ChPlanAddNew(plan, 0, 175250000u, nullptr);
    uint32_t id = 0;
    ASSERT_EQ(ChPlanSave(plan, local->drive(), &id), CHPLAN_OK);
    ChPlanFree(plan);

    // Through a drive that answers the permission's error, and where this test is not run as
    // root (who reads every file), through a plan of mode 000.
    const QString path = local->rootPath() + QStringLiteral("QX410MEM/TVPLAN/TVPLAN01.INI");
    for (const bool real : {false, true}) {
        SCOPED_TRACE(real ? "mode 000" : "refusing drive");
        if (real && ::geteuid() == 0) {
            std::printf("run as root: no mode-000 plan is kept from this user\n");
            continue;
        }
        // Listed again for each round, and while the plan is still readable: the item has to be
        // intact beforehand, so that the refusal met by openFile is the one thing under test.
        Models::File *file = relisted(local, Models::ChannelPlanType);
        ASSERT_TRUE(file);
        ASSERT_FALSE(file->isCorrupted());
        // Null in the round with real permissions. In the other round the drive's own open
        // function comes back when this pointer goes at the end of the round, before the plan is
        // listed again.
        std::unique_ptr<ShutPlans> shut(real ? nullptr : new ShutPlans(local->drive()));
        if (real) {
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
        }
        BoxScript boxes({QStringLiteral("OK")});
        desk.window.openFile(file);
        // The mode is put back before the first check that can end the test, so that a failure
        // leaves no unreadable file behind.
        if (real)
            ::chmod(QFile::encodeName(path).constData(), 0644);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.seen().first().title, QStringLiteral("Error"));
        EXPECT_EQ(boxes.seen().first().text, QStringLiteral("No permission to read the file"));
        EXPECT_EQ(desk.tabs()->count(), 0);
    }
}

TEST(OpenFiles, APageWithNoApplicationToOpenItSaysSoAsShowInFolderDoes)
{
    TvSystemSetting tvSystem{0};
    // No program to open files with: none on the path, and the offscreen platform has no other way.
    const QByteArray path = qgetenv("PATH");
    // The program path now holds one empty folder, so a search for an opener finds nothing.
    qputenv("PATH", QFile::encodeName(TestSupport::makeTempDir(QStringLiteral("bin"))));
    OpenDesk desk;
    const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), {"TVLOG/TVLOG001.CSV"});
    Models::Storage *analyser = desk.attach(root);
    Models::File *file = firstFile(analyser, Models::ChannelLogType);
    ASSERT_TRUE(file);
    BoxScript boxes;
    desk.window.openFile(file);
    // Put back as soon as openFile has returned, since the variable is shared by the whole
    // process.
    qputenv("PATH", path);
    const QString notice = QStringLiteral("No application could open the file<br/>%1")
                               .arg(QDir::toNativeSeparators(
                                   QDir::cleanPath(root + QStringLiteral("QX410MEM/TVLOG/TVLOG001.CSV"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return desk.popupText() == notice; }, 5000))
        << desk.popupText().toStdString();
    // The failure is told in the popup, which needs no answer; a message box here would hold the
    // user up.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(desk.tabs()->count(), 0);
}

// How the default application's opener ends is what the window says: only one that does not exit
// with 0 brings the notice.
TEST(OpenFiles, APageWhoseOpenerFailsSaysSoAndOneItOpensSaysNothing)
{
    TvSystemSetting tvSystem{0};
    const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), {"RFSTAT/RFSTAT01.CSV"});
    const QString page = QDir::cleanPath(root + QStringLiteral("QX410MEM/RFSTAT/RFSTAT01.CSV"));
    const QString notice = QStringLiteral("No application could open the file<br/>%1").arg(page);
    const struct
    {
        // Shell text with which the fake opener ends. In the last case $$ is the shell's own
        // process id, so the script kills itself and ends by a signal, without an exit code.
        const char *end;
        bool told;
    } cases[] = {
        {"exit 0", false},    // handed on
        {"exit 3", true},     // no tool to open it with
        {"exit 4", true},     // opening failed
        {"exit 1", true},     // a wrong call
        {"kill -9 $$", true}, // a crash
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.end);
        FakeOpener opener(c.end);
        OpenDesk desk;
        Models::File *file = firstFile(desk.attach(root), Models::RfStatisticType);
        ASSERT_TRUE(file);
        // For an opener that exits with 0 the popup must not change at all, so its text is kept
        // from before the call instead of being taken as empty.
        const QString before = desk.popupText();
        BoxScript boxes;
        desk.window.openFile(file);
        ASSERT_TRUE(FakeOpener::allEnded());
        // The opener is new in each case, so its log holds this single start and nothing from the
        // case before.
        EXPECT_EQ(opener.started(), QStringList{QStringLiteral("1 ") + page});
        EXPECT_EQ(desk.popupText(), c.told ? notice : before);
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(desk.tabs()->count(), 0);
    }
}

// A page in My Computer that another program named in a spelling that is not UTF-8 goes to the
// opener under the bytes the disk holds, and the notice of its failure names it as
// QFile::decodeName reads those bytes.
TEST(OpenFiles, ALocalPageWhoseNameIsNotUtf8ReachesTheOpenerUnderItsOwnBytes)
{
    TvSystemSetting tvSystem{0};
    FakeOpener opener("exit 3");
    OpenDesk desk;
    Models::Storage *local = desk.local();
    // The folder is turned into bytes once and the raw name is appended to it as bytes. Passing
    // the name through a QString could change the very bytes the test is about.
    const QByteArray folder = QFile::encodeName(local->rootPath() + QStringLiteral("QX410MEM/TVLOG/"));
    for (const QByteArray &name : TestSupport::channelLogNamesInManySpellings()) {
        SCOPED_TRACE(name.toHex().toStdString());
        const QByteArray path = folder + name;
        ASSERT_TRUE(TestSupport::writeRawFile(path, "log"));
        Models::File *log = relisted(local, Models::ChannelLogType);
        ASSERT_TRUE(log);
        // One opener serves all the names, so the new start is looked for behind those already
        // logged. The log is compared as bytes, for a text comparison could hide a changed
        // spelling.
        const QList<QByteArray> before = opener.startedBytes();
        const QString notice = QStringLiteral("No application could open the file<br/>") + QFile::decodeName(path);
        BoxScript boxes;
        desk.window.openFile(log);
        ASSERT_TRUE(FakeOpener::allEnded());
        EXPECT_EQ(opener.startedBytes(), before + QList<QByteArray>{"1 " + path});
        // A path too long for the window is elided in the popup, whose tooltip holds the whole notice.
        const auto *label = desk.child<Views::PopupWidget>("_popup")->findChild<QLabel *>();
        ASSERT_TRUE(label);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return label->text() == notice || label->toolTip() == QStringLiteral("<qt>%1</qt>").arg(notice);
            },
            5000))
            << label->toolTip().toStdString();
        EXPECT_EQ(boxes.count(), 0);
        // Removed before the next name is written, because relisted returns the first file of the
        // section, which must be the new one.
        ASSERT_EQ(::unlink(path.constData()), 0);
    }
}

// The opener is not waited for: while it runs, the window goes on serving the user, and its failure
// is told when it comes.
TEST(OpenFiles, TheWindowServesTheUserWhileTheOpenerRunsAndTellsItsFailureWhenItComes)
{
    TvSystemSetting tvSystem{0};
    // With true as the second argument the opener stays running until release() is called; its
    // exit code 3 is therefore still to come while the window is being used.
    FakeOpener opener("exit 3", true);
    OpenDesk desk;
    const QString root = analyserWithEveryType(QStringLiteral("QX-1"));
    Models::Storage *analyser = desk.attach(root);
    Models::File *log = firstFile(analyser, Models::ChannelLogType);
    ASSERT_TRUE(log);
    const QString notice = QStringLiteral("No application could open the file<br/>%1")
                               .arg(QDir::cleanPath(root + QStringLiteral("QX410MEM/TVLOG/TVLOG001.CSV")));

    QElapsedTimer clock;
    clock.start();
    desk.window.openFile(log);
    EXPECT_LT(clock.elapsed(), 2000);
    // Makes sure that the opener is really running before the checks below, which would otherwise
    // prove nothing about the time in which it runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.started().isEmpty(); }, 5000));
    bool served = false;
    // A timer of zero fires as soon as the event loop turns, so served becomes true only if the
    // window's thread is not stuck waiting for the opener.
    QTimer::singleShot(0, [&served] { served = true; });
    EXPECT_TRUE(QTest::qWaitFor([&served] { return served; }, 2000));
    desk.window.openFile(firstFile(analyser, Models::ChannelPlanType));
    EXPECT_EQ(desk.tabs()->count(), 1);
    EXPECT_NE(desk.popupText(), notice);
    // The running opener hangs under an object that is reached without the window, so it does not
    // depend on the window for its life.
    EXPECT_FALSE(Views::runningDefaultApps()->children().isEmpty());

    opener.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return desk.popupText() == notice; }, 5000))
        << desk.popupText().toStdString();
}

// An opener that outlives the window is neither killed with it nor heard after it.
TEST(OpenFiles, AnOpenerThatOutlivesItsWindowGoesOnAndItsFailureIsNotTold)
{
    TvSystemSetting tvSystem{0};
    // Before it fails, the script adds the line "ended" to a file in the opener's folder. That
    // line is the evidence that it ran on to its end and was not killed.
    FakeOpener opener("echo ended >> \"$folder/ended\"; exit 3", true);
    const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), {"IPSTAT/IPSTAT01.CSV"});
    {
        OpenDesk desk;
        Models::File *page = firstFile(desk.attach(root), Models::IptvStatisticType);
        ASSERT_TRUE(page);
        desk.window.openFile(page);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.started().isEmpty(); }, 5000));
    }
    // Released only after the block has destroyed the desk, so the exit code 3 arrives when there
    // is no window left to show it.
    opener.release();
    ASSERT_TRUE(FakeOpener::allEnded());
    EXPECT_EQ(opener.logged(QStringLiteral("ended")), QStringList{QStringLiteral("ended")});
}

TEST(OpenFiles, NewFilesComeOnlyInSettingsSectionsEachInATabThatItsFirstSaveMakesFindable)
{
    TvSystemSetting tvSystem{0};
    OpenDesk desk;
    const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), {"TVLOG/TVLOG001.CSV"});
    Models::Storage *analyser = desk.attach(root);
    desk.window.show();
    auto *add = desk.child<QToolButton>("butAddDevices");

    // Channel logs are results, which the program does not create. The add button, the direct call
    // and Ctrl+N are each tried in that section, and none of them may open a tab.
    desk.enterSection(analyser, Models::ChannelLogType);
    add->click();
    EXPECT_FALSE(desk.window.createNewFile(desk.devicePane()));
    QTest::keyClick(desk.devicePane(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(desk.tabs()->count(), 0);
    desk.devicePane()->goUp();
    EXPECT_FALSE(desk.window.createNewFile(desk.devicePane())); // a storage shown, not a section

    desk.enterSection(analyser, Models::ChannelPlanType);
    ASSERT_TRUE(add->isEnabled());
    add->click();
    ASSERT_EQ(desk.tabs()->count(), 1);
    Views::FileView *first = desk.current();
    // A second new plan gets its own tab although the first is still unsaved: unsaved files must
    // not be taken for one another.
    QTest::keyClick(desk.devicePane(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(desk.tabs()->count(), 2);
    EXPECT_NE(desk.current(), first);
    EXPECT_TRUE(first->file()->isNew());

    // The first save stores it, both panes list it, and opening it from the pane finds its tab.
    const int rows = desk.devices()->rowCount(desk.devicePane()->rootIndex());
    ASSERT_TRUE(first->save());
    // The new file was not listed while it was unsaved; the save adds exactly one row to the pane.
    EXPECT_EQ(desk.devices()->rowCount(desk.devicePane()->rootIndex()), rows + 1);
    Models::File *stored = relisted(analyser, Models::ChannelPlanType);
    ASSERT_TRUE(stored);
    desk.window.openFile(stored);
    EXPECT_EQ(desk.tabs()->count(), 2);
    // The second new plan's tab was in front, so finding the first one current shows that openFile
    // recognised the saved file and switched to its tab.
    EXPECT_EQ(desk.current(), first);
}

TEST(OpenFiles, LevelUnitsReachClassesOneToSevenOfEachOpenLimitPlanOnce)
{
    TvSystemSetting tvSystem{0};
    OpenDesk desk;
    Models::Storage *analyser = desk.attach(analyserWithEveryType(QStringLiteral("QX-1")));
    auto *plan = static_cast<Models::LmPlanFile *>(firstFile(analyser, Models::LimitPlanType));
    desk.window.openFile(plan);
    // Opened twice on purpose: the second call must bring the same tab forward and not set the
    // plan's models up again.
    desk.window.openFile(plan);
    ASSERT_EQ(desk.tabs()->count(), 1);
    // The classes from AnalogLimits to Dvbt2Limits are consecutive and each has a model of its
    // own. They start with unit 0, so the 1 sent below is a visible change.
    for (int limitClass = Models::AnalogLimits; limitClass <= Models::Dvbt2Limits; ++limitClass)
        EXPECT_EQ(plan->model(limitClass)->levelUnits(), 0) << limitClass;
    // The general limits do not follow the level units. Their value is recorded, not assumed, and
    // must be the same after the signal.
    const int general = plan->model(Models::GeneralLimits)->levelUnits();
    // Emitted straight from the test, which leaves the settings out and checks just the
    // connections between the window and the models.
    emit desk.window.levelUnitsChanged(1);
    for (int limitClass = Models::AnalogLimits; limitClass <= Models::Dvbt2Limits; ++limitClass)
        EXPECT_EQ(plan->model(limitClass)->levelUnits(), 1) << limitClass;
    EXPECT_EQ(plan->model(Models::GeneralLimits)->levelUnits(), general);

    // Closing the tab frees the models and their connections; a reopened plan gets a new set.
    desk.action("actionCloseCurrentFile")->trigger();
    desk.window.openFile(plan);
    // A value that was not used before: the first models had 0 and then 1, so a 2 in the reopened
    // plan can only have come through a connection made for the new models.
    emit desk.window.levelUnitsChanged(2);
    EXPECT_EQ(plan->model(Models::DvbtLimits)->levelUnits(), 2);
}

// A file reached through the items of a storage listed again (the analyser unplugged and plugged in)
// comes forward in its open tab unloaded; once that tab is closed, it opens as stored.
TEST(OpenFiles, ASecondItemOfAnOpenFileStaysUnloadedAndLaterShowsTheFileAsStored)
{
    TvSystemSetting tvSystem{0};
    OpenDesk desk;
    const QString root = analyserWithEveryType(QStringLiteral("QX-1"));
    Models::Storage *before = desk.attach(root);
    Models::File *oldItem = firstFile(before, Models::ChannelPlanType);
    desk.window.openFile(oldItem);
    Views::FileView *view = desk.current();

    Models::Storage *after = desk.replug(root);
    ASSERT_TRUE(after);
    // Compares pointers only. It proves that the volume was really listed anew; otherwise both
    // items below would be one and the test would show nothing.
    ASSERT_NE(after, before);
    Models::File *newItem = firstFile(after, Models::ChannelPlanType);
    ASSERT_NE(newItem, oldItem);
    desk.window.openFile(newItem);
    EXPECT_EQ(desk.tabs()->count(), 1);
    EXPECT_EQ(desk.current(), view);
    // The tab goes on showing the old item, so the new one must not be loaded. Loaded now, it
    // would hold the name "Town" and miss the change saved below.
    EXPECT_FALSE(newItem->isOpened());

    // The rename and the save go through the item the tab was opened with; they reach the disk
    // because the view was connected to the storage that came back.
    oldItem->setName(QStringLiteral("Renamed"));
    ASSERT_TRUE(view->isConnected());
    ASSERT_TRUE(view->save());
    desk.action("actionCloseCurrentFile")->trigger();
    ASSERT_EQ(desk.tabs()->count(), 0);

    // The new item is read here for the first time, so it shows the name that the other item
    // stored.
    desk.window.openFile(newItem);
    ASSERT_EQ(desk.tabs()->count(), 1);
    EXPECT_EQ(desk.currentTitle(), QStringLiteral(" Renamed"));
}

// A new file's view has no uuid entry: it is re-attached all the same and can be saved.
TEST(OpenFiles, ANewUnsavedFileIsReattachedWhenItsAnalyserComesBack)
{
    TvSystemSetting tvSystem{0};
    OpenDesk desk;
    const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"));
    Models::Storage *analyser = desk.attach(root);
    desk.enterSection(analyser, Models::ChannelPlanType);
    ASSERT_TRUE(desk.window.createNewFile(desk.devicePane()));
    Views::FileView *view = desk.current();
    ASSERT_TRUE(view->file()->isNew());

    // The removal and the update are done by hand here instead of through replug, so that the view
    // can be seen disconnected in between.
    desk.volumes->unplug(root);
    desk.devices()->updateList();
    EXPECT_FALSE(view->isConnected());
    desk.attach(root);
    EXPECT_TRUE(view->isConnected());
    EXPECT_FALSE(desk.currentTitle().startsWith(QLatin1Char('!')));
    ASSERT_TRUE(view->save());
    // The section was empty, so the plan gets the first number. The file on the disk shows that
    // the save went to the volume that came back.
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("QX410MEM/TVPLAN/TVPLAN01.INI")));
}

// Mount points come from volume labels: another analyser or another volume may come under the same
// path. Only the same one takes the views back.
TEST(OpenFiles, ViewsReattachOnlyToAStorageOfTheSameIdentity)
{
    // A volume counts as the same when both the analyser's serial number and the file system's id
    // agree. The third case changes only the serial, the fourth only the id. Two empty ids with
    // equal serials count as a match.
    struct Case
    {
        const char *serialAfter;
        const char *idBefore;
        const char *idAfter;
        bool reattached;
    } cases[] = {
        {"QX-1", "", "", true},
        {"QX-1", "1A2B-3C4D", "1A2B-3C4D", true},
        {"QX-2", "", "", false},
        {"QX-1", "1A2B-3C4D", "5E6F-0011", false},
    };
    TvSystemSetting tvSystem{0};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.serialAfter, c.idBefore, c.idAfter).toStdString());
        OpenDesk desk;
        const QString root = analyserWithEveryType(QStringLiteral("QX-1"));
        // Plugged by hand instead of through attach, so that the file system's id can be filled in
        // before the poll first sees the volume.
        desk.volumes->plug(root);
        desk.volumes->list.last().fileSystemId = QString::fromLatin1(c.idBefore);
        desk.pollDecliningOffers();
        Models::Storage *first = desk.devices()->deviceList()->storage(0);
        desk.window.openFile(firstFile(first, Models::ChannelPlanType));
        Views::FileView *view = desk.current();
        view->file()->setName(QStringLiteral("Mine"));

        desk.volumes->unplug(root);
        desk.devices()->updateList();
        // Rewrites the identity file while the volume is away. The same folder then returns under
        // the same path, but with the serial number of the case.
        writeFile(root + QStringLiteral("______ID.INI"),
                  "[hardware]\nsn=" + QByteArray(c.serialAfter) + "\n");
        // The plan's bytes at the time of the swap. Comparing with them later shows that the
        // refused save wrote nothing, though a file of that name exists at the path.
        const QByteArray stored = [&] {
            QFile f(root + QStringLiteral("QX410MEM/TVPLAN/TVPLAN01.INI"));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        desk.volumes->plug(root);
        desk.volumes->list.last().fileSystemId = QString::fromLatin1(c.idAfter);
        desk.pollDecliningOffers();
        EXPECT_EQ(view->isConnected(), c.reattached);
        EXPECT_EQ(desk.currentTitle().startsWith(QLatin1Char('!')), !c.reattached)
            << desk.currentTitle().toStdString();
        if (c.reattached)
            continue;
        // The view holds the unsaved name "Mine", so there is something to save; it must be
        // refused with one box and no write to the foreign volume.
        BoxScript boxes({QStringLiteral("OK")});
        EXPECT_FALSE(view->politeSaveChanges());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.seen().first().title, QStringLiteral("Can't save"));
        QFile f(root + QStringLiteral("QX410MEM/TVPLAN/TVPLAN01.INI"));
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), stored);

        // The plan of the storage there now opens in a tab of its own.
        Models::File *theirs = firstFile(desk.devices()->deviceList()->storage(0), Models::ChannelPlanType);
        // The path equals that of the plan already open, so a lookup by path alone would bring the
        // wrong tab forward.
        desk.window.openFile(theirs);
        ASSERT_EQ(desk.tabs()->count(), 2);
        EXPECT_EQ(desk.current()->file(), theirs);
        EXPECT_TRUE(desk.current()->isConnected());
    }
}

// Dropped files open once the drop has returned, each in its tab; a section among them is skipped.
TEST(OpenFiles, FilesDroppedOnTheTabAreaOpenInTheirOrder)
{
    TvSystemSetting tvSystem{0};
    OpenDesk desk;
    Models::Storage *analyser = desk.attach(analyserWithEveryType(QStringLiteral("QX-1")));
    desk.window.show();
    // The satellite table is put before the plan although its type comes later, so the order of
    // the tabs must follow the drop and not the types.
    Models::MimeItemList data;
    data.append(firstFile(analyser, Models::SatelliteTableType));
    data.append(listed(analyser, Models::ChannelPlanType));
    data.append(firstFile(analyser, Models::ChannelPlanType));
    // A drop is preceded by a drag entering the widget, which is where a widget accepts what is
    // carried, so both events are sent in that order.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(desk.tabs(), &enter);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(desk.tabs(), &event);
    EXPECT_EQ(desk.tabs()->count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&desk] { return desk.tabs()->count() == 2; }, 2000));
    // Two tabs out of three dropped items, with the plan second and current: the section in the
    // middle neither opened nor kept the files after it from opening.
    EXPECT_EQ(desk.tabs()->currentIndex(), 1);
    EXPECT_EQ(desk.current()->file(), firstFile(analyser, Models::ChannelPlanType));
}

namespace {

// Gives an empty array when the file is missing or cannot be read, which a test uses as the sign
// that a plan is gone. The path of a file item may contain "/./", which is reduced to "/" in a
// copy, since replace changes the string it is called on.
QByteArray bytesAt(const QString &path)
{
    QFile file(QString(path).replace(QStringLiteral("/./"), QStringLiteral("/")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Two windows of the program with one plan open: the later save sees the earlier one.
TEST(OpenFiles, SavingOverAPlanThatChangedSinceItOpenedAsksAndCancelKeepsEditing)
{
    TvSystemSetting tvSystem{0};
    // Two desks in one process over the same folder: each has its own items, so each window knows
    // the plan only as it last read or wrote it.
    OpenDesk first;
    OpenDesk second;
    const QString root = analyserWithEveryType(QStringLiteral("QX-1"));
    Models::File *planA = firstFile(first.attach(root), Models::ChannelPlanType);
    Models::File *planB = firstFile(second.attach(root), Models::ChannelPlanType);
    ASSERT_TRUE(planA && planB);
    first.window.openFile(planA);
    second.window.openFile(planB);
    Views::FileView *viewA = first.current();
    Views::FileView *viewB = second.current();
    ASSERT_TRUE(viewA && viewB);
    const QString path = planA->fullPath();

    planA->setName(QStringLiteral("First"));
    {
        BoxScript boxes;
        ASSERT_TRUE(viewA->save());
        EXPECT_EQ(boxes.count(), 0);
    }
    ASSERT_TRUE(bytesAt(path).contains("name = First"));

    planB->setName(QStringLiteral("Second"));
    {
        // Two questions follow each other: first whether to save at all, answered Yes, then what
        // to do about the file that changed meanwhile. Cancel at the second makes the whole call
        // return false.
        BoxScript boxes({QStringLiteral("Yes"), QStringLiteral("Cancel")});
        EXPECT_FALSE(viewB->politeSaveChanges());
        // Cancelled: no error box follows.
        EXPECT_EQ(boxes.titles(), QStringList({"File was modified", "File was changed"}));
    }
    {
        // Return answers the default, which keeps the other window's file.
        TestSupport::whenModalShown([](QWidget *box) { QTest::keyClick(box, Qt::Key_Return); });
        EXPECT_FALSE(viewB->save());
    }
    // Both refused saves must leave the tab as it was: changes kept, title still starred, and the
    // first window's text on the disk.
    EXPECT_TRUE(viewB->isModified());
    EXPECT_EQ(second.currentTitle(), QStringLiteral("* Second"));
    EXPECT_TRUE(bytesAt(path).contains("name = First"));

    {
        // save() skips the question whether to save, so the one about the changed file is the only
        // box here.
        BoxScript boxes({QStringLiteral("Overwrite")});
        EXPECT_TRUE(viewB->save());
        EXPECT_EQ(boxes.titles(), QStringList({"File was changed"}));
    }
    EXPECT_TRUE(bytesAt(path).contains("name = Second"));
    EXPECT_FALSE(viewB->isModified());

    // What a window wrote itself is what it compares with next time; the same bytes written again
    // by another program change nothing either.
    const QByteArray same = bytesAt(path);
    TestSupport::writeFile(QString(path).replace(QStringLiteral("/./"), QStringLiteral("/")), same);
    planB->setName(QStringLiteral("Third"));
    {
        BoxScript boxes;
        EXPECT_TRUE(viewB->save());
        EXPECT_EQ(boxes.count(), 0);
    }
    // The first window, which read the plan before both saves, is asked.
    planA->setName(QStringLiteral("Fourth"));
    {
        // The plan as this window last wrote it is named First while the disk holds Third, so its
        // save has to ask. Cancel leaves Third in place.
        BoxScript boxes({QStringLiteral("Cancel")});
        EXPECT_FALSE(viewA->save());
        EXPECT_EQ(boxes.titles(), QStringList({"File was changed"}));
    }
    EXPECT_TRUE(bytesAt(path).contains("name = Third"));
}

TEST(OpenFiles, APlanRemovedWhileOpenIsMarkedAndItsSaveWritesItAgainUnderItsName)
{
    struct Case
    {
        const char *name;
        bool fromThePane; // else another program deletes it, seen when the window is active again
    };
    for (const Case &c : {Case{"removed from the pane", true}, Case{"deleted by another program", false}}) {
        SCOPED_TRACE(c.name);
        TvSystemSetting tvSystem{0};
        OpenDesk desk;
        desk.window.show();
        const QString root = analyserWithEveryType(QStringLiteral("QX-1"));
        Models::Storage *storage = desk.attach(root);
        Models::File *plan = firstFile(storage, Models::ChannelPlanType);
        ASSERT_TRUE(plan);
        desk.window.openFile(plan);
        Views::FileView *view = desk.current();
        ASSERT_TRUE(view);
        // Path and number are noted before the removal; the later checks use them to show that the
        // save brings the same file back and does not take a new number.
        const QString path = plan->fullPath();
        const quint32 id = plan->fileIdx();
        EXPECT_EQ(desk.currentTitle(), QStringLiteral(" Town"));

        if (c.fromThePane) {
            desk.enterSection(storage, Models::ChannelPlanType);
            Views::FileListView *pane = desk.devicePane();
            // The remove button works on the pane's selection, so the plan's row is selected
            // first. It is row 0 because the section holds just this one file.
            pane->selectionModel()->select(pane->model()->index(0, 0, pane->rootIndex()),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            BoxScript boxes({QStringLiteral("Yes")});
            desk.child<QToolButton>("butRemoveDevices")->click();
            EXPECT_EQ(boxes.titles(), QStringList({"Remove files"}));
        } else {
            // The window looks at its files again when it becomes active. It must therefore lose
            // activity first, for activating a window that is active already would bring no such
            // change.
            QWidget elsewhere; // the user is in another program meanwhile
            elsewhere.show();
            elsewhere.activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere.isActiveWindow(); }, 5000));
            ASSERT_TRUE(QFile::remove(QString(path).replace(QStringLiteral("/./"), QStringLiteral("/"))));
            // Activated only after the file has been removed, so that this is the moment at which
            // the window can notice the loss.
            desk.window.activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return desk.window.isActiveWindow(); }, 5000));
        }
        ASSERT_TRUE(bytesAt(path).isEmpty());
        // The tab learns of it once the removal is over.
        EXPECT_TRUE(QTest::qWaitFor([&] { return desk.currentTitle() != QLatin1String(" Town"); }, 5000));
        EXPECT_EQ(desk.currentTitle(), QStringLiteral(" Town (deleted)"));

        // An edit adds the star but keeps the mark of the deletion; both go with the save.
        plan->setName(QStringLiteral("Kept"));
        EXPECT_EQ(desk.currentTitle(), QStringLiteral("* Kept (deleted)"));
        {
            BoxScript boxes({QStringLiteral("Yes")});
            EXPECT_TRUE(view->politeSaveChanges());
            // One question only: a file that is gone is written again without the question about a
            // file changed by others.
            EXPECT_EQ(boxes.titles(), QStringList({"File was modified"}));
        }
        EXPECT_TRUE(bytesAt(path).contains("name = Kept"));
        EXPECT_EQ(plan->fileIdx(), id);
        EXPECT_EQ(desk.currentTitle(), QStringLiteral(" Kept"));
        // The item the tab held all along is listed in its section again, not a second item for
        // the same file.
        EXPECT_EQ(firstFile(storage, Models::ChannelPlanType), plan);
        EXPECT_TRUE(TestSupport::fileNamed(storage, Models::ChannelPlanType, QStringLiteral("Kept")));
        desk.action("actionCloseCurrentFile")->trigger();
    }
}

// The questions before a save serve events, in which the device poll may take the device away:
// the save is then not made, and the tab keeps its changes.
TEST(OpenFiles, ASaveAnsweredAfterItsDeviceWentIsNotMadeAndKeepsTheChanges)
{
    TvSystemSetting tvSystem{0};
    OpenDesk desk;
    const QString root = analyserWithEveryType(QStringLiteral("QX-1"));
    Models::Storage *analyser = desk.attach(root);
    Models::File *file = firstFile(analyser, Models::ChannelPlanType);
    ASSERT_TRUE(file);
    const QString path = file->fullPath();
    // The stored plan as it is before any edit; after each case the disk must still hold exactly
    // these bytes.
    const QByteArray before = [&path]() {
        QFile stored(path);
        return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());
    struct Case
    {
        const char *command;
        // How the case starts the save. Both ways raise the same question, but closing would also
        // remove the tab if it took the failed save for a finished one.
        std::function<void(Views::FileView *)> run;
        const char *question;
    };
    const Case cases[] = {
        {"Save", [](Views::FileView *view) { view->politeSaveChanges(); }, "Save?"},
        {"Close", [&desk](Views::FileView *) { desk.action("actionCloseCurrentFile")->trigger(); }, "Save?"},
    };
    for (const Case &c : cases) {
        desk.window.openFile(file);
        Views::FileView *view = desk.current();
        ASSERT_TRUE(view) << c.command;
        view->file()->setName(QStringLiteral("Changed"));
        ASSERT_TRUE(view->isModified()) << c.command;

        // The device goes while the question is open; then the question is answered Yes.
        QStringList seen;
        // Makes the device go just once per case; a box that comes later is answered with OK,
        // whatever its text.
        bool unplugged = false;
        QTimer answering;
        // c.run does not return while a box is open, so the boxes are answered from this timer,
        // which ticks in the event loop of the box itself. A tick that finds no visible box does
        // nothing.
        QObject::connect(&answering, &QTimer::timeout, [&]() {
            auto *box = qobject_cast<Views::MessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            seen.append(box->messageLabel()->text());
            // The first box is the question: its device is removed while it is still open, and
            // then it gets Yes. The next is the notice that the device is gone, which gets OK.
            const bool question = box->messageLabel()->text() == QLatin1String(c.question) && !unplugged;
            if (question) {
                unplugged = true;
                desk.volumes->unplug(root);
                desk.devices()->updateList();
            }
            // The ampersand that marks a button's shortcut key is dropped before the texts are
            // compared, so "&Yes" would match as "Yes".
            for (QAbstractButton *button : box->buttonBox()->buttons())
                if (button->text().remove(QLatin1Char('&')) ==
                    (question ? QLatin1String("Yes") : QLatin1String("OK")))
                    button->click();
        });
        answering.start(10);
        c.run(view);
        answering.stop();
        EXPECT_EQ(
            seen,
            QStringList({QLatin1String(c.question),
                         QStringLiteral("Device for this file was disconnected.<br>Changes won't save.")}))
            << c.command;
        // The tab survives in both cases, even when the command was to close it, because the
        // changes it holds are stored nowhere else. Its title then bears "!" for the missing
        // device and "*" for the changes.
        ASSERT_EQ(desk.tabs()->count(), 1) << c.command;
        EXPECT_TRUE(view->isModified()) << c.command;
        EXPECT_TRUE(desk.currentTitle().startsWith(QLatin1String("!*"))) << c.command;
        QFile stored(path);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), before) << c.command;

        // Back for the next case: the tab goes without saving, the device comes again.
        {
            // Answering No lets the tab go with its changes, so the next case opens the plan as it
            // is stored.
            BoxScript discard({QStringLiteral("No")});
            desk.action("actionCloseCurrentFile")->trigger();
        }
        ASSERT_EQ(desk.tabs()->count(), 0) << c.command;
        // Attaching the volume again makes new items, so both pointers are fetched anew; those
        // from before the removal must not be used in the next case.
        analyser = desk.attach(root);
        file = firstFile(analyser, Models::ChannelPlanType);
        ASSERT_TRUE(file);
    }
}
