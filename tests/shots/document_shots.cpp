// Screenshots of the document views, each over a real document written by the format library
// into a temporary store: run under a display server (Xvfb) with a private HOME; writes one PNG per
// view into the folder given as the first argument, in the style, language and font size the next
// arguments give. Not a test: the pictures are for people.

#include "../common/png_chunks.h"
#include "appearance.h"
#include "dialogs/channeldialogs.h"
#include "documentviews/chplanview.h"
#include "documentviews/csvfileview.h"
#include "documentviews/lmplanview.h"
#include "documentviews/lnbview.h"
#include "documentviews/satview.h"
#include "documentviews/snapview.h"

#include "documents/lnbfile.h"
#include "documents/lnbmodels.h"
#include "documents/satmodel.h"
#include "tree/section.h"
#include "tree/storage.h"

#include "base/hostcallbacks.h"
#include "base/levelunit.h"
#include "channels/chplan.h"
#include "channels/lmplan.h"
#include "pages/rfstat.h"
#include "satellites/satellite.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QToolBox>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Ostrel;

namespace {

// Turns text into Windows-1251, one byte per Cyrillic letter. The result is a temporary, so the
// constData() pointer that main takes from it lasts only until the end of that full expression.
QByteArray cp1251(const QString &text)
{
    return QTextCodec::codecForName("CP1251")->fromUnicode(text);
}

// One value per DEV_SETTING_ index, served by supplySettings. There are five slots, so an index
// must stay within 0 to 4, and main fills the values before it installs the function as the
// source.
uint32_t g_settings[5];

// Answers a setting query from g_settings and returns 1 for each index it serves.
int supplySettings(int index, uint32_t *value)
{
    *value = g_settings[index];
    return 1;
}

// A language callback with a constant answer, passed to FmSetHostCallbacks as the eighth argument.
int russian()
{
    return 1;
}

// Finds a document by the id that its save call gave back. The result belongs to the section and
// is null when no child has that id; show() uses it without a test, so callers pass ids of
// documents that main has already saved.
Models::File *fileOf(Models::Storage &storage, int type, uint32_t id)
{
    Models::Section *section = storage.section(type);
    // The plans, the satellite and the page are written through the drive and not through the
    // section, so the list of children is read again before the search.
    section->reloadChildren();
    if (section->hasUnloadedChildren())
        section->loadChildren();
    for (int i = 0; i < section->childCount(); ++i)
        if (section->file(i)->fileIdx() == id)
            return section->file(i);
    return nullptr;
}

// The file is opened before its title is read and before the view gets it. The view is a child of
// the tabs and becomes the current page, which is what the next grab() pictures.
template <class View>
View *show(QTabWidget &tabs, Models::File *file)
{
    file->open();
    auto *view = new View(&tabs);
    tabs.addTab(view, file->readTitle());
    tabs.setCurrentWidget(view);
    view->setFile(file);
    QObject::connect(file, &Models::File::modificationStateChanged, view, &Views::FileView::updateState);
    return view;
}

// Renders the tab widget itself, so a separate window such as a dialog does not appear in it;
// grabScreen covers that case. The wait runs the event loop so that pending layout and painting
// finish first.
void grab(QTabWidget &tabs, const QString &folder, const char *name)
{
    QTest::qWait(200);
    const QString path = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    std::printf("%s %s\n", qPrintable(path), tabs.grab().save(path) ? "written" : "FAILED");
}

// The screen over the tab area and the dialog open above it.
void grabScreen(QTabWidget &tabs, QWidget *dialog, const QString &folder, const char *name)
{
    QTest::qWait(200);
    const QString path = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    // Both rectangles are in global coordinates, and the union is the smallest one that holds
    // them. Tabs at 0,0 sized 900 by 560 with a dialog reaching down to 700 give a picture 700
    // high.
    const QRect area = QRect(tabs.mapToGlobal(QPoint(0, 0)), tabs.size()) | dialog->frameGeometry();
    const QPixmap shot = tabs.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    std::printf("%s %s\n", qPrintable(path), shot.save(path) ? "written" : "FAILED");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // QSettings() objects made without arguments find their store by these two names, so they are
    // set before the first setting is written.
    QApplication::setOrganizationName(QStringLiteral("OSTREL"));
    QApplication::setApplicationName(QStringLiteral("QX410 Syncronization Tool"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // Then, each optional: the style's index (default 0), the language's index (default 0, English),
    // the font's point size (default: the platform's) and the width and height of the tab area
    // (default 900 by 560).
    App::setApplicationStyle(argc > 2 ? unsigned(atoi(argv[2])) : 0u);
    App::setApplicationLanguage(argc > 3 ? unsigned(atoi(argv[3])) : 0u);
    if (argc > 4)
        App::setApplicationFontSize(atoi(argv[4]));
    // atoi gives 0 for text that is not a number, so the lower bounds also cover bad input: both
    // "abc" and "200" give a width of 400.
    const int tabsWidth = argc > 5 ? qMax(400, atoi(argv[5])) : 900;
    const int tabsHeight = argc > 6 ? qMax(300, atoi(argv[6])) : 560;
    // Written on every run, so that values left by an earlier run do not change the pictures.
    QSettings().setValue(QStringLiteral("common/TvSystem"), 0);
    QSettings().setValue(QStringLiteral("GUI/snapshotScale"), 1.0);

    // Declared before the storage, so it is destroyed after it: the folder is removed only when
    // the storage over it is gone.
    QTemporaryDir root;
    Models::Storage storage(nullptr, root.path() + QLatin1Char('/'), Models::AnalyserStorage);
    storage.loadChildren();
    tFmDrive *drive = storage.drive();

    tChPlan *plan = ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr);
    ChPlanSetName(plan, cp1251(QStringLiteral("Город сеть")).constData());
    ChPlanSetChName(plan, uint32_t(ChPlanAddNew(plan, CH_TYPE_ANALOG, 49750000, nullptr)), "1 ch");
    ChPlanSetChName(plan, uint32_t(ChPlanAddNew(plan, CH_TYPE_FM, 100000000, nullptr)), "Radio 100");
    // Six channels 8 MHz apart: i = 0 gives 474 MHz and "21 ch", i = 5 gives 514 MHz and "26 ch".
    for (int i = 0; i < 6; ++i)
        ChPlanSetChName(
            plan, uint32_t(ChPlanAddNew(plan, CH_TYPE_DVBT, 474000000u + uint32_t(i) * 8000000u, nullptr)),
            QByteArray::number(21 + i).append(" ch").constData());
    ChPlanSetChName(plan, uint32_t(ChPlanAddNew(plan, CH_TYPE_J83A, 306000000, nullptr)), "QAM 306");
    uint32_t planId = 0;
    // The save fills in planId, by which fileOf finds the document later. The plan in memory can
    // then be freed, as the view works on the stored file.
    ChPlanSave(plan, drive, &planId);
    ChPlanFree(plan);

    tLmPlan *limits = LmPlanNewDefault(nullptr);
    LmPlanSetName(limits, "Head end");
    uint32_t limitsId = 0;
    LmPlanSave(limits, drive, &limitsId);
    LmPlanFree(limits);

    tSatellite *sat = SatCreate(SAT_MAX_TRANSPONDERS, nullptr);
    SatSetName(sat, "Hot Bird");
    SatSetOrbPos(sat, 130);
    for (uint32_t mhz : {10719u, 10758u, 10815u, 11034u, 11137u, 11200u, 11393u, 12111u})
        SatAddTp(sat, 0, mhz, nullptr);
    uint32_t satId = 0;
    SatSave(sat, drive, &satId);
    SatFree(sat);

    uint32_t lnbId = 0;
    {
        // This document is made through the model classes instead of the C functions. Its id is
        // read after commit(), when the file has been stored.
        auto *made =
            qobject_cast<Models::LnbFile *>(storage.section(Models::SatelliteLnbType)->createNewFile());
        made->setName(QStringLiteral("Roof dish"));
        made->model()->addLnb();
        made->commit();
        lnbId = made->fileIdx();
    }

    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(20, 40, 90));
    // Sets one yellow pixel at the centre of every other 40-pixel cell: cell 0,0 gives pixel
    // 20,20, cell 1,0 gives none and cell 1,1 gives pixel 60,60. Single pixels make the zoom easy
    // to judge.
    for (int x = 0; x < 320; x += 40)
        for (int y = 0; y < 240; y += 40)
            if ((x / 40 + y / 40) % 2 == 0)
                image.setPixelColor(x + 20, y + 20, Qt::yellow);
    image.setText(QStringLiteral("Source"), QStringLiteral("<b>DVB-T CH 21</b> spectrum"));
    QDir().mkpath(root.path() + QStringLiteral("/QX410MEM/SNAPSHOT"));
    // The caption after the image data, as many tools write it.
    QByteArray png;
    // The PNG is built in memory because its bytes are rearranged before they go to disk.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QFile snapshot(root.path() + QStringLiteral("/QX410MEM/SNAPSHOT/SNAP0001.PNG"));
    if (!snapshot.open(QIODevice::WriteOnly) || snapshot.write(TestSupport::withTextAfterImageData(png)) < 0)
        std::printf("the snapshot was not written\n");
    snapshot.close();

    g_settings[DEV_SETTING_DECIMAL] = 0;
    g_settings[DEV_SETTING_DELIMITER] = 1;
    g_settings[DEV_SETTING_DATE_FORMAT] = 2;
    g_settings[DEV_SETTING_TIME_FORMAT] = 0;
    DevSettingSetSource(supplySettings);
    FmSetHostCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, russian, nullptr);
    tRfStatPage *page = RfStatCreate(4, nullptr);
    tRfStatHeader header{};
    // At most size - 1 bytes are copied into a zeroed header, so the name stays terminated. Here
    // 13 characters become 13 bytes.
    std::strncpy(header.name, cp1251(QStringLiteral("Канал 21 ночь")).constData(), sizeof header.name - 1);
    std::strcpy(header.device, "QX-410");
    std::strcpy(header.deviceInfo, "SN 1234");
    std::strcpy(header.channelName, "CH 21");
    header.time = 1600000000;
    header.interval = 10;
    header.duration = 20;
    header.channelType = RFSTAT_DVBC;
    header.streamId = RFSTAT_STREAM_NONE;
    header.referenceLevel = RFSTAT_REFERENCE_AUTO;
    RfStatSetHeader(page, &header);
    for (uint32_t i = 0; i < 3; ++i) {
        tRfStatRecord record{};
        // The times match the header: an interval of 10 and a duration of 20 give records at +0,
        // +10 and +20.
        record.time = 1600000000 + 10 * i;
        record.snr[0] = record.snr[1] = record.snr[2] = 350;
        record.level[0] = record.level[1] = record.level[2] = 612;
        RfStatAddRecord(page, &record);
    }
    uint32_t pageId = 0;
    RfStatSave(page, drive, LEVEL_UNIT_DBUV, &pageId);
    RfStatFree(page);

    QTabWidget tabs;
    tabs.setTabsClosable(true); // as the main window's tab area, with the close crosses
    tabs.resize(tabsWidth, tabsHeight);
    tabs.show();
    if (!QTest::qWaitForWindowExposed(&tabs))
        qWarning("the document tabs were not exposed");

    auto *planView = show<Views::ChPlanView>(tabs, fileOf(storage, Models::ChannelPlanType, planId));
    grab(tabs, folder, "channel_plan");
    // The dialog is looked up as a child of the view, which works only because addChannel()
    // returns while the dialog is still open.
    planView->addChannel();
    if (auto *dialog = planView->findChild<Views::AddChannelDialog *>()) {
        if (!QTest::qWaitForWindowExposed(dialog))
            std::printf("the add-channel dialog did not show\n");
        // Over the middle of the table, below the name row.
        const QPoint middle = tabs.mapToGlobal(tabs.rect().center());
        // Centres the dialog across the tabs: with the middle at x = 450 and a dialog 400 wide,
        // its left edge goes to 250.
        dialog->move(middle.x() - dialog->width() / 2, tabs.mapToGlobal(QPoint(0, 120)).y());
        grabScreen(tabs, dialog, folder, "channel_plan_add_dialog");
        dialog->reject();
    }

    auto *limitView = show<Views::LmPlanView>(tabs, fileOf(storage, Models::LimitPlanType, limitsId));
    // Opens the fifth page. The tool box is found by object name and used directly, so that name
    // must stay the same in the view.
    limitView->findChild<QToolBox *>(QStringLiteral("toolBox"))->setCurrentIndex(4);
    grab(tabs, folder, "limit_plan");

    show<Views::SatView>(tabs, fileOf(storage, Models::SatelliteTableType, satId));
    grab(tabs, folder, "satellite");

    auto *lnbView = show<Views::LnbView>(tabs, fileOf(storage, Models::SatelliteLnbType, lnbId));
    grab(tabs, folder, "lnb_profile");
    lnbView->cfgView(0)->findChild<QToolBox *>(QStringLiteral("heterodynsView"))->setCurrentIndex(1);
    grab(tabs, folder, "lnb_profile_satellite");

    Models::Section *snaps = storage.section(Models::SnapshotType);
    snaps->reloadChildren();
    if (snaps->hasUnloadedChildren())
        snaps->loadChildren();
    // The snapshot was written as a plain file and has no id from a save call, so the first child
    // is taken. If writing failed, this picture is skipped.
    if (snaps->childCount() > 0) {
        auto *view = show<Views::SnapView>(tabs, snaps->file(0));
        view->zoomIn();
        view->zoomIn();
        grab(tabs, folder, "snapshot_zoomed");
    }

    show<Views::CsvFileView>(tabs, fileOf(storage, Models::RfStatisticType, pageId));
    grab(tabs, folder, "csv_page");

    // Deleting a page also takes it out of the tab widget, so the count falls and index 0 is the
    // next page. The views go while the storage that holds their files still exists.
    while (tabs.count() > 0)
        delete tabs.widget(0);
    // The callbacks and the settings source are withdrawn only after the last view is gone.
    FmSetHostCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    DevSettingSetSource(nullptr);
    return 0;
}
