/*
 * Opens stored snapshot pictures and RF statistics pages in the tabs of a test desk and checks
 * what the views' own widgets then show. Snapshot tests mostly go through a desk that writes a
 * generated PNG to the store and opens it from the section's listing; they then zoom by calls or
 * wheel events and read the result back from the child widgets. The zoom scale lives in QSettings,
 * so it outlasts a view, and a scope guard sets and removes it around the tests that depend on its
 * value. The page tests have the library write a real file first, with language and format hooks
 * that are set for the save and cleared after it.
 */
#include "fake_opener.h"
#include "png_chunks.h"
#include "view_fixtures.h"

#include "documentviews/csvfileview.h"
#include "documentviews/snapview.h"

#include "base/hostcallbacks.h"
#include "base/levelunit.h"
#include "pages/rfstat.h"
#include "settingskeys.h"
#include "documents/resultfiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QWidgetAction>
#include <QTextCodec>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's public interface; its header does not come with every compiler.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using namespace Ostrel;
using Views::CsvFileView;
using Views::SnapView;

namespace {

// A null source, the default, leaves the PNG without a Source text, which is how the caption test
// gets a picture that has none.
QByteArray png(int width, int height, const QString &source = QString())
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!source.isNull())
        image.setText(QStringLiteral("Source"), source);
    return TestSupport::pngOf(image);
}

// The stored snapshot scale for one test, removed afterwards; an invalid value removes it.
struct ScaleSetting
{
    // Declare it ahead of the desk: the view takes its first scale from this key when it opens,
    // and the guard, destroyed after the desk, then also removes what the view's zoom steps have
    // stored meanwhile.
    explicit ScaleSetting(const QVariant &value)
    {
        if (value.isValid())
            QSettings().setValue(Settings::snapshotScaleKey, value);
        else
            QSettings().remove(Settings::snapshotScaleKey);
    }
    ~ScaleSetting() { QSettings().remove(Settings::snapshotScaleKey); }
};

struct SnapDesk : ViewFixtures::Desk
{
    // Writes the picture before it asks for the section, which must then list exactly that one
    // file; any other count gives null, so callers check the view with ASSERT_TRUE. The default
    // size of 80 x 40 is what the expected sizes in the zoom tests are worked out from.
    SnapView *openSnapshot(const QString &source = QStringLiteral("DVB-T CH 21"), int width = 80,
                           int height = 40)
    {
        store.write(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG"), png(width, height, source));
        Models::Section *section = store.section(Models::SnapshotType);
        return section->childCount() == 1 ? open<SnapView>(section->file(0)) : nullptr;
    }
};

// The edit is found by its object name and used without a null check, so the name in the view and
// the one here have to change together.
QString scaleText(SnapView *view)
{
    return view->findChild<QLineEdit *>(QStringLiteral("scale"))->text();
}

// The size the picture is shown at: its label's, which paints it.
QSize pictureSize(SnapView *view)
{
    return view->findChild<QLabel *>(QStringLiteral("picture"))->size();
}

// The bytes the heap holds for the program now (the sanitizer's count while it runs).
size_t liveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    // glibc's malloc usually maps a large block such as an image buffer on its own and counts it
    // in hblkhd, not in uordblks; without the second term a big copy could go unnoticed.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// Sends the event through Qt's normal delivery, event filters included, and tells whether it was
// accepted on its way.
bool wheel(QObject *target, QPoint angle, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // A new event starts out accepted. Ignored first, it comes back accepted only if a receiver or
    // filter took it.
    event.ignore();
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

} // namespace

TEST(SnapView, OffersOnlyTheZoomButtonsAndShowsThePictureAtItsOwnSizeFirst)
{
    // The braces matter: with parentheses this line would declare a function that returns a
    // ScaleSetting, and no stored scale would be removed.
    ScaleSetting scale{QVariant()};
    SnapDesk desk;
    SnapView *view = desk.openSnapshot();
    ASSERT_TRUE(view);
    EXPECT_EQ(ViewFixtures::toolButtonNames(view), QStringList({"actionZoomIn", "actionZoomOut"}));
    EXPECT_EQ(scaleText(view), QStringLiteral("100 %"));
    EXPECT_EQ(pictureSize(view), QSize(80, 40));
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("sourceLabel"))->text(),
              QStringLiteral("DVB-T CH 21"));
    EXPECT_EQ(desk.tabText(view), QStringLiteral(" SNAP0001.PNG"));
}

// Each case opens a new view at 100 % and steps one way, so the table covers the steps between the
// limits as well as one step beyond each limit.
TEST(SnapView, ZoomStepsByQuartersBetweenAQuarterAndThreeAndStoresEachStep)
{
    struct Case
    {
        int steps; // positive: in, negative: out
        const char *text;
        int width;
    };
    // A step adds or takes 0.25 of the picture's own width of 80: three steps in give 1.75 and 140
    // pixels, three out give 0.25 and 20. Eight steps in reach the upper limit of 3 and 240
    // pixels, and the ninth changes nothing, as the fourth step out changes nothing at the lower
    // one.
    const Case cases[] = {{1, "125 %", 100}, {3, "175 %", 140}, {8, "300 %", 240}, {9, "300 %", 240},
                          {-1, "75 %", 60},  {-3, "25 %", 20},  {-4, "25 %", 20}};
    for (const Case &c : cases) {
        // Renewed for each case, because the steps of the case before have stored their scale and
        // the next view would open at it.
        ScaleSetting scale{QVariant()};
        SnapDesk desk;
        SnapView *view = desk.openSnapshot();
        ASSERT_TRUE(view);
        for (int i = 0; i < std::abs(c.steps); ++i)
            c.steps > 0 ? view->zoomIn() : view->zoomOut();
        EXPECT_EQ(scaleText(view), QLatin1String(c.text)) << c.steps;
        EXPECT_EQ(pictureSize(view), QSize(c.width, c.width / 2)) << c.steps;
        // A missing key would read as 0, which no scale on the grid equals, so this also fails
        // when nothing was stored.
        EXPECT_DOUBLE_EQ(QSettings().value(Settings::snapshotScaleKey).toDouble(), view->scale()) << c.steps;
    }
}

TEST(SnapView, APhotoZoomedThreeTimesIsPaintedWhereItShowsWithoutACopyOfItsZoomedSize)
{
    ScaleSetting scale{QVariant()};
    SnapDesk desk;
    // A 12-megapixel photo whose lower right quarter is red, so that each part shows where it lies.
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    // An RGB32 row is a run of 32-bit QRgb values, so the right half of a row is the 2000 values
    // that start at index 2000.
    for (int y = 1500; y < 3000; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(photo.scanLine(y)) + 2000, 2000, qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo.save(&buffer, "PNG"));
    photo = QImage();
    desk.store.write(QStringLiteral("SNAPSHOT"), QStringLiteral("SNAP0001.PNG"), bytes);
    SnapView *view = desk.open<SnapView>(desk.store.section(Models::SnapshotType)->file(0));
    ASSERT_TRUE(view);
    // Taken with the view already open, so that what opening the photo allocated is not counted
    // against zooming and painting.
    const size_t before = liveHeapBytes();
    for (int i = 0; i < 8; ++i)
        view->zoomIn();
    ASSERT_EQ(scaleText(view), QStringLiteral("300 %"));
    EXPECT_EQ(pictureSize(view), QSize(12000, 9000));
    // A part of the label from the middle and one at the far corner, as a scrolled view paints them.
    auto *label = view->findChild<QLabel *>(QStringLiteral("picture"));
    // At three times the size the red quarter begins at x = 2000 * 3 = 6000 and y = 1500 * 3 =
    // 4500. Seen from this part's origin of (5900, 4400), that is pixel (100, 100).
    const QImage middle = label->grab(QRect(5900, 4400, 200, 200)).toImage();
    // Ends exactly at the label's last pixel: 11800 + 200 = 12000 and 8800 + 200 = 9000.
    const QImage corner = label->grab(QRect(11800, 8800, 200, 200)).toImage();
    // A copy of 12000 x 9000 would take 412 MiB.
    EXPECT_LT(liveHeapBytes() - before, size_t(32) << 20);
    // The label must not hold the picture as its pixmap; what the grabs show has to come from
    // painting.
    EXPECT_TRUE(label->pixmap(Qt::ReturnByValue).isNull());
    ASSERT_EQ(middle.size(), QSize(200, 200));
    ASSERT_EQ(corner.size(), QSize(200, 200));
    // The pixels around (100, 100) pin the border down exactly: (99, 99) is the last one before
    // it, (100, 99) lies to the right but still above, and (100, 100) is the first red one. An
    // offset or rounding error of one pixel would show here.
    EXPECT_EQ(QColor(middle.pixel(0, 0)), QColor(Qt::darkCyan));
    EXPECT_EQ(QColor(middle.pixel(99, 99)), QColor(Qt::darkCyan));
    EXPECT_EQ(QColor(middle.pixel(100, 99)), QColor(Qt::darkCyan));
    EXPECT_EQ(QColor(middle.pixel(100, 100)), QColor(Qt::red));
    EXPECT_EQ(QColor(middle.pixel(199, 0)), QColor(Qt::darkCyan));
    EXPECT_EQ(QColor(corner.pixel(0, 0)), QColor(Qt::red));
    EXPECT_EQ(QColor(corner.pixel(199, 199)), QColor(Qt::red));
}

// The first desk is closed before the second opens, so the scale can reach the second view only by
// outliving the first.
TEST(SnapView, TheNextSnapshotOpensAtTheLastScaleWhichIsStoredAsAPlainNumber)
{
    ScaleSetting scale{QVariant()};
    {
        SnapDesk desk;
        SnapView *view = desk.openSnapshot();
        ASSERT_TRUE(view);
        for (int i = 0; i < 3; ++i)
            view->zoomIn();
    }
    QSettings settings;
    // QSettings may hold changes back in memory; the sync puts them in the file before it is read
    // as raw bytes.
    settings.sync();
    QFile ini(settings.fileName());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // QSettings writes a double as its text but a float as a serialized @Variant value, so this
    // fails if the scale is ever stored as a float.
    EXPECT_TRUE(ini.readAll().contains("snapshotScale=1.75"));

    SnapDesk desk;
    SnapView *view = desk.openSnapshot();
    ASSERT_TRUE(view);
    EXPECT_EQ(scaleText(view), QStringLiteral("175 %"));
    EXPECT_EQ(pictureSize(view), QSize(140, 70));
}

TEST(SnapView, AStoredScaleIsPutOnTheZoomGridAndAnUnreadableOneMeansOne)
{
    // Finite numbers go to the nearest quarter and then into the range 0.25 to 3: 1.3 is 5.2
    // quarters and becomes 5, so 125 %, while 1.4 is 5.6 quarters and becomes 6, so 150 %.
    // Not-a-number, infinity and text that is no number fall back to 100 %; infinity is not taken
    // as the upper limit. Text that reads as a number counts as that number, and a float is read
    // as well as a double.
    const struct
    {
        QVariant stored;
        const char *text;
    } cases[] = {
        {QVariant(), "100 %"},
        {QVariant(0.0), "25 %"},
        {QVariant(-2.0), "25 %"},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), "100 %"},
        {QVariant(std::numeric_limits<double>::infinity()), "100 %"},
        {QVariant(1e12), "300 %"},
        {QVariant(QStringLiteral("large")), "100 %"},
        {QVariant(QStringLiteral("1.5")), "150 %"},
        {QVariant(1.3), "125 %"},
        {QVariant(1.4), "150 %"},
        {QVariant(float(2.25)), "225 %"},
    };
    for (const auto &c : cases) {
        ScaleSetting scale{c.stored};
        SnapDesk desk;
        SnapView *view = desk.openSnapshot();
        ASSERT_TRUE(view);
        EXPECT_EQ(scaleText(view), QLatin1String(c.text)) << c.stored.toString().toStdString();
    }
}

TEST(SnapView, OnlyAVerticalCtrlWheelZoomsAndSmallTurnsAddUpToNotches)
{
    struct Case
    {
        const char *name;
        QList<QPoint> turns;
        Qt::KeyboardModifiers modifiers;
        const char *text;
        // What the view's event filter must return: true keeps the event from the scroll area,
        // even when it does not change the scale.
        bool swallowed;
    };
    // A notch is 120 units, and turns one way add up until they reach it. A plain sum would give
    // 90 - 40 + 80 = 130 and a zoom step for the turn up, back and up again; as each change of
    // direction drops what was gathered, the counts are 90, -40 and 80, and none makes a notch.
    // The modifiers have to be Ctrl alone: with Shift added the event is left to the scroll area.
    const Case cases[] = {
        {"notch up", {QPoint(0, 120)}, Qt::ControlModifier, "125 %", true},
        {"notch down", {QPoint(0, -120)}, Qt::ControlModifier, "75 %", true},
        {"two notches at once", {QPoint(0, 240)}, Qt::ControlModifier, "150 %", true},
        {"scroll end", {QPoint(0, 0)}, Qt::ControlModifier, "100 %", true},
        {"sideways", {QPoint(120, 0)}, Qt::ControlModifier, "100 %", true},
        {"touchpad thirds",
         {QPoint(0, 40), QPoint(0, 40), QPoint(0, 40)},
         Qt::ControlModifier,
         "125 %",
         true},
        {"half a notch", {QPoint(0, 60)}, Qt::ControlModifier, "100 %", true},
        {"half up then half down", {QPoint(0, 60), QPoint(0, -60)}, Qt::ControlModifier, "100 %", true},
        // A turn back starts afresh: the full notch back counts whole, the leftover is gone.
        {"most of a notch up, then a notch down",
         {QPoint(0, 100), QPoint(0, -120)},
         Qt::ControlModifier,
         "75 %",
         true},
        {"up, a little back, up again",
         {QPoint(0, 90), QPoint(0, -40), QPoint(0, 80)},
         Qt::ControlModifier,
         "100 %",
         true},
        {"a notch up, then half down and half up",
         {QPoint(0, 120), QPoint(0, -60), QPoint(0, 60)},
         Qt::ControlModifier,
         "125 %",
         true},
        // Events that do not count keep what was turned so far.
        {"halves around a scroll end",
         {QPoint(0, 60), QPoint(0, 0), QPoint(0, 60)},
         Qt::ControlModifier,
         "125 %",
         true},
        {"halves around a sideways scroll",
         {QPoint(0, -60), QPoint(120, 0), QPoint(0, -60)},
         Qt::ControlModifier,
         "75 %",
         true},
        {"with Shift", {QPoint(0, 120)}, Qt::ControlModifier | Qt::ShiftModifier, "100 %", false},
        {"without Ctrl", {QPoint(0, 120)}, Qt::NoModifier, "100 %", false},
    };
    for (const Case &c : cases) {
        ScaleSetting scale{QVariant()};
        SnapDesk desk;
        SnapView *view = desk.openSnapshot();
        ASSERT_TRUE(view);
        auto *area = view->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
        // Over the picture the viewport gets the wheel first.
        for (const QPoint &turn : c.turns) {
            QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), turn, Qt::NoButton, c.modifiers,
                              Qt::NoScrollPhase, false);
            // The filter is called directly, so its own answer is seen for each single turn;
            // delivery through Qt is the next test's matter.
            EXPECT_EQ(view->eventFilter(area->viewport(), &event), c.swallowed) << c.name;
        }
        EXPECT_EQ(scaleText(view), QLatin1String(c.text)) << c.name;
    }
}

// Starts at the upper limit of 3, where a notch up cannot zoom. It must be accepted all the same,
// or the scroll area would scroll the picture instead.
TEST(SnapView, CtrlWheelReachesTheViewThroughTheScrollAreaAndItsViewportAndIsSwallowedAtTheLimit)
{
    ScaleSetting scale{QVariant(3.0)};
    SnapDesk desk;
    SnapView *view = desk.openSnapshot();
    ASSERT_TRUE(view);
    auto *area = view->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    EXPECT_TRUE(wheel(area->viewport(), QPoint(0, 120), Qt::ControlModifier));
    EXPECT_EQ(scaleText(view), QStringLiteral("300 %"));
    // One notch must make one step, whichever of the two widgets gets it: 300 to 275 through the
    // viewport, then 275 to 250 through the area. An event handled twice on its way up would skip
    // a value.
    wheel(area->viewport(), QPoint(0, -120), Qt::ControlModifier);
    EXPECT_EQ(scaleText(view), QStringLiteral("275 %"));
    wheel(area, QPoint(0, -120), Qt::ControlModifier);
    EXPECT_EQ(scaleText(view), QStringLiteral("250 %"));
}

TEST(SnapView, TheCaptionIsPlainTextAndEmptyWithoutASourceText)
{
    {
        SnapDesk desk;
        SnapView *view = desk.openSnapshot(QStringLiteral("<b>CH 21</b> <img src=x> & more"));
        ASSERT_TRUE(view);
        auto *caption = view->findChild<QLabel *>(QStringLiteral("sourceLabel"));
        // The text alone proves nothing, since a label returns the same string whichever way it
        // draws it. With QLabel's default format, markup like this would be drawn as rich text.
        EXPECT_EQ(caption->textFormat(), Qt::PlainText);
        EXPECT_EQ(caption->text(), QStringLiteral("<b>CH 21</b> <img src=x> & more"));
    }
    SnapDesk desk;
    SnapView *view = desk.openSnapshot(QString());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->findChild<QLabel *>(QStringLiteral("sourceLabel"))->text().isEmpty());
}

// A caption far wider than its tab asks the tab for no width: the label holds it whole and draws
// it elided at its end.
TEST(SnapView, ALongCaptionAsksTheTabForNoWidthAndIsDrawnElided)
{
    const QString caption = QStringLiteral("CH 21 474 MHz, DVB-T2 multiplex, ").repeated(30).left(1000);
    SnapDesk desk;
    SnapView *view = desk.openSnapshot(caption);
    ASSERT_TRUE(view);
    auto *label = view->findChild<QLabel *>(QStringLiteral("sourceLabel"));
    EXPECT_EQ(label->text(), caption);
    // A plain QLabel asks for the width of its whole text as its minimum, which would force the
    // tab, and the window with it, to the width of the caption.
    EXPECT_LT(label->minimumSizeHint().width(), 50);
    EXPECT_LT(view->minimumSizeHint().width(), 300);

    // Drawn as the elided text that fits is.
    label->resize(300, label->sizeHint().height());
    // Grabbed while the label still holds the whole caption. The text is then replaced with its
    // elided form for the same width, and the second grab has to give the same image.
    const QImage drawn = label->grab().toImage();
    label->setText(label->fontMetrics().elidedText(caption, Qt::ElideRight, label->contentsRect().width()));
    // Makes sure the caption was really shortened; if it fitted whole, the comparison below would
    // compare the label with itself.
    ASSERT_NE(label->text(), caption);
    EXPECT_EQ(drawn, label->grab().toImage());
}

// A caption of megabytes is cut where the file is read: the tab opens and zooms at once, and shows
// the caption's start.
TEST(SnapView, ACaptionOfMegabytesOpensAndZoomsAtOnce)
{
    // 14 characters repeated 150000 times, 2.1 million in all.
    const QString caption = QStringLiteral("CH 21 474 MHz ").repeated(150000);
    QElapsedTimer timer;
    // Started before the desk is made, so the 2000 ms also have to cover encoding the picture and
    // writing it to the store.
    timer.start();
    SnapDesk desk;
    SnapView *view = desk.openSnapshot(caption);
    ASSERT_TRUE(view);
    for (int step = 0; step < 4; ++step)
        view->zoomIn();
    EXPECT_LT(timer.elapsed(), 2000);
    const QString shown = view->findChild<QLabel *>(QStringLiteral("sourceLabel"))->text();
    // An empty text would pass both checks that follow, as it is short and every string starts
    // with it.
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_LT(shown.size(), 10000);
    EXPECT_TRUE(caption.startsWith(shown));
}

namespace {

// Handed to the library as a host callback by saveRussianRfPage, which takes it back after the
// save.
int russian()
{
    return 1;
}

// The callback that reads these gets an index but no context pointer, so the values have to be
// global. The DEV_SETTING_ constants are the indices, and the callback does not check them against
// the size of 5.
uint32_t g_pageSettings[5];

int supplyPageSettings(int index, uint32_t *value)
{
    *value = g_pageSettings[index];
    return 1;
}

// An RF statistics page the library writes in Russian, with a Cyrillic name.
uint32_t saveRussianRfPage(const ViewFixtures::Desk &desk, const QString &name)
{
    g_pageSettings[DEV_SETTING_DECIMAL] = 0;
    g_pageSettings[DEV_SETTING_DELIMITER] = 1;
    g_pageSettings[DEV_SETTING_DATE_FORMAT] = 2;
    g_pageSettings[DEV_SETTING_TIME_FORMAT] = 0;
    // From here on the library can ask for the settings, so the values it may read are filled in
    // beforehand, and the hooks are in place before the page is created.
    DevSettingSetSource(supplyPageSettings);
    FmSetHostCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, russian, nullptr);
    tRfStatPage *page = RfStatCreate(4, nullptr);
    tRfStatHeader header{};
    // The header holds bytes, not Unicode: in CP1251 each Cyrillic letter takes one, so the name's
    // length in bytes equals its length in letters.
    const QByteArray encoded = QTextCodec::codecForName("CP1251")->fromUnicode(name);
    // The header starts zeroed and the last byte is never written, so the name stays terminated
    // even when it is too long and gets cut.
    std::strncpy(header.name, encoded.constData(), sizeof header.name - 1);
    std::strcpy(header.device, "QX-410");
    std::strcpy(header.deviceInfo, "SN 1234");
    std::strcpy(header.channelName, "CH 21");
    header.time = 1600000000;
    header.interval = 10;
    header.duration = 10;
    header.channelType = RFSTAT_DVBC;
    header.streamId = RFSTAT_STREAM_NONE;
    header.referenceLevel = RFSTAT_REFERENCE_AUTO;
    // EXPECT rather than ASSERT in this function: ASSERT returns without a value, which a function
    // with a result does not allow, and going on after a failure lets the page be freed and the
    // hooks be cleared.
    EXPECT_EQ(RfStatSetHeader(page, &header), RFSTAT_OK);
    tRfStatRecord record{};
    record.time = 1600000000;
    record.snr[0] = record.snr[1] = record.snr[2] = 350;
    record.level[0] = record.level[1] = record.level[2] = 612;
    EXPECT_EQ(RfStatAddRecord(page, &record), RFSTAT_OK);
    uint32_t id = 0;
    EXPECT_EQ(RfStatSave(page, desk.store.storage()->drive(), LEVEL_UNIT_DBUV, &id), RFSTAT_OK);
    RfStatFree(page);
    // The hooks belong to the library, not to the page, so they would stay in force for later
    // tests in the same process.
    FmSetHostCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    DevSettingSetSource(nullptr);
    return id;
}

} // namespace

TEST(CsvFileView, ShowsTheCp1251PageAsTextAndOffersOnlyTheDefaultApplication)
{
    ViewFixtures::Desk desk;
    const QString name = QStringLiteral("Канал 21 ночь");
    const uint32_t id = saveRussianRfPage(desk, name);
    Models::File *file = desk.listed(Models::RfStatisticType, id);
    ASSERT_TRUE(file);
    ASSERT_FALSE(file->isCorrupted());
    CsvFileView *view = desk.open<CsvFileView>(file);
    ASSERT_TRUE(view);
    EXPECT_EQ(ViewFixtures::toolButtonNames(view), QStringList({"csvExportAction"}));
    const QString shown = view->findChild<QPlainTextEdit *>(QStringLiteral("text"))->toPlainText();
    // The expected text is decoded here from the stored bytes, independently of the view, so a
    // wrong codec in the view shows as a difference.
    const QByteArray bytes = desk.store.read(QStringLiteral("RFSTAT"), file->title());
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(shown.contains(name));
    // The text edit keeps line feeds only.
    EXPECT_EQ(shown, QTextCodec::codecForName("CP1251")->toUnicode(bytes).replace(QLatin1String("\r\n"),
                                                                                  QLatin1String("\n")));
    EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(view->findChild<QPlainTextEdit *>(QStringLiteral("text"))->isReadOnly());
}

TEST(CsvFileView, OpensTheFileInTheDefaultApplicationByItsReducedPath)
{
    ViewFixtures::Desk desk;
    const uint32_t id = saveRussianRfPage(desk, QStringLiteral("Page"));
    Models::File *file = desk.listed(Models::RfStatisticType, id);
    ASSERT_TRUE(file);
    CsvFileView *view = desk.open<CsvFileView>(file);
    // A precondition of the test: the model's path must contain a "/./" for the reduced path
    // expected below to differ from it.
    ASSERT_TRUE(file->fullPath().contains(QLatin1String("/./")));

    // Stands in for the default application and ends with status 3, so one click shows both the
    // path passed on and how a failure is reported. It has to be in place before the click.
    TestSupport::FakeOpener opener("exit 3");
    QSignalSpy notices(view, &Views::FileView::notify);
    view->findChild<QToolButton *>(QStringLiteral("csvExportAction"))->click();
    // The notice is counted only after the started process has ended, as its exit status is what
    // makes the opening fail.
    ASSERT_TRUE(TestSupport::FakeOpener::allEnded());

    const QString expected = desk.store.path(QStringLiteral("RFSTAT"), file->title());
    ASSERT_FALSE(expected.contains(QLatin1String("/./")));
    EXPECT_EQ(opener.started(), QStringList{QStringLiteral("1 ") + expected});
    // The view's failure goes to its notices.
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.first().first().toString(),
              QStringLiteral("No application could open the file<br/>%1").arg(expected));
}
