// A change of style with documents open: what it costs the window, and what the tabs show after it.
#include "view_fixtures.h"

#include "appearance_fixtures.h"
#include "test_support.h"

#include "documentviews/chplanview.h"
#include "documentviews/lmplanview.h"
#include "documentviews/lnbview.h"
#include "documentviews/satview.h"
#include "widgets/applicationstyle.h"

#include <QImage>
#include <QTableView>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

// A change of style as the configuration dialog makes it, with the layouts and the repaint that
// follow it; its CPU seconds.
double changeStyle(unsigned style)
{
    const double start = TestSupport::threadCpuSeconds();
    Views::setApplicationStyle(style);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return TestSupport::threadCpuSeconds() - start;
}

constexpr unsigned styleCount = 3;

// An LNB profile as a roof with four dishes behind a switch: four LNBs, each a satellite.
uint32_t saveRoof(ViewFixtures::Desk &desk, int number)
{
    return desk.saveLnbProfile(QStringLiteral("Roof %1").arg(number), 4);
}

// One document of each kind opened in the desk's tabs; an LNB profile of four LNBs.
void openOneOfEachKind(ViewFixtures::Desk &desk)
{
    desk.open<Views::ChPlanView>(desk.listed(
        Models::ChannelPlanType,
        desk.savePlan("Town net", {{CH_TYPE_ANALOG, 175250000, "5"}, {CH_TYPE_DVBT, 474000000, "21"}})));
    desk.open<Views::SatView>(
        desk.listed(Models::SatelliteTableType, desk.saveSatellite("Hot Bird", 130, 12)));
    desk.open<Views::LnbView>(desk.listed(Models::SatelliteLnbType, saveRoof(desk, 1)));
    desk.open<Views::LmPlanView>(desk.listed(Models::LimitPlanType, desk.saveLimitPlan("Head end")));
    desk.tabs.setCurrentIndex(0);
    QCoreApplication::processEvents();
}

struct Shown
{
    std::string what;
    QImage image;
    QStringList colours;    // the class, name and palette of every widget shown, sorted
    bool madeLater = false; // a page whose widgets were made only when it was shown
};

QStringList coloursOf(QWidget *within)
{
    QStringList colours;
    for (QWidget *widget : within->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        QString line =
            QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') + widget->objectName();
        for (QPalette::ColorRole role :
             {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Button,
              QPalette::ButtonText, QPalette::Highlight, QPalette::HighlightedText})
            line += QLatin1Char(' ') + widget->palette().color(role).name();
        colours.append(line);
    }
    colours.sort();
    return colours;
}

// Each tab made current in turn, the tab area as the user sees it then; in a tab with pages of
// its own (an LNB profile), each page made current in turn, the page.
std::vector<Shown> everyTabAndPage(ViewFixtures::Desk &desk)
{
    std::vector<Shown> shown;
    auto look = [&](QWidget *widget, const std::string &what, bool madeLater) {
        QCoreApplication::processEvents();
        shown.push_back({what, widget->grab().toImage().convertToFormat(QImage::Format_RGB32),
                         coloursOf(widget), madeLater});
    };
    for (int tab = 0; tab < desk.tabs.count(); ++tab) {
        desk.tabs.setCurrentIndex(tab);
        look(&desk.tabs, "tab " + std::to_string(tab), false);
        for (QTabWidget *inner : desk.tabs.currentWidget()->findChildren<QTabWidget *>())
            for (int page = 0; page < inner->count(); ++page) {
                const bool made = !inner->widget(page)->findChildren<QWidget *>().isEmpty();
                inner->setCurrentIndex(page);
                look(inner->currentWidget(), "tab " + std::to_string(tab) + " page " + std::to_string(page),
                     !made);
            }
    }
    return shown;
}

// One document of each kind opened under the style, then the change made, where one is given:
// what every tab and page shows afterwards.
std::vector<Shown> shownAfter(unsigned opened, const std::function<void(ViewFixtures::Desk &)> &change)
{
    qApp->setStyleSheet(QString());
    Views::setApplicationStyle(opened);
    ViewFixtures::Desk desk;
    desk.tabs.show();
    openOneOfEachKind(desk);
    if (change)
        change(desk);
    return everyTabAndPage(desk);
}

// The first widget whose class, name or colours differ, as "shown | expected"; empty when none.
std::string firstDifference(const QStringList &shown, const QStringList &expected)
{
    for (int i = 0; i < qMax(shown.size(), expected.size()); ++i)
        if (shown.value(i) != expected.value(i))
            return (shown.value(i) + QStringLiteral(" | ") + expected.value(i)).toStdString();
    return std::string();
}

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

} // namespace

// Ten LNB profiles of four LNBs each: their share of a change of style with forty tabs open is a
// quarter of the 2 s the window may take. The sanitized debug build of the tests takes some 2.5
// times what a release build takes for it (0.17 s against 0.07 s on the machine that set this), so
// its bound is 1.25 s; counted in CPU time, which a loaded machine does not stretch.
TEST(Restyle, TenLnbProfilesTakeTheirShareOfAStyleChange)
{
    const TestSupport::StyleSheet none{QString()};
    Views::setApplicationStyle(0);
    ViewFixtures::Desk desk;
    desk.tabs.resize(1600, 900);
    desk.tabs.show();
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(desk.open<Views::LnbView>(desk.listed(Models::SatelliteLnbType, saveRoof(desk, i))));
    QCoreApplication::processEvents();

    // The least of three changes, through every sheet: a stray pause of the machine does not count.
    std::vector<double> seconds;
    for (unsigned style = 1; style <= styleCount; ++style)
        seconds.push_back(changeStyle(style % styleCount));
    const double least = *std::min_element(seconds.begin(), seconds.end());
    RecordProperty("seconds", std::to_string(least));
    EXPECT_LT(least, 0.5 * 2.5) << "a change of style with ten LNB profiles took " << least << " s";
}

// Changed with the tabs open, every tab and every page shows what it showed when Qt re-polished
// them in place under the new sheet. The pages of an LNB profile that are made only when first
// shown take the new sheet's colours, as a page opened under it does; they are held to the colours,
// not to the pixels: a tool bar takes the plain tool-bar rule's margin before its name is set and
// the margin of the rule for its name only from a re-polish, so the tool bars of a page made after
// the change stand two pixels taller than re-polished ones, as every tool bar does after a start.
TEST(Restyle, EveryTabAndPageShowsTheNewStyle)
{
    const TestSupport::StyleSheet none{QString()};
    for (unsigned from = 0; from < styleCount; ++from) {
        const unsigned to = (from + 1) % styleCount;
        const QString sheet = TestSupport::sheetText(QString::fromLatin1(TestSupport::styleSheets[to]));
        const std::string change =
            std::string(TestSupport::styleSheets[from]) + " to " + TestSupport::styleSheets[to];
        const std::vector<Shown> changed =
            shownAfter(from, [to](ViewFixtures::Desk &) { Views::setApplicationStyle(to); });
        // Every page made first (reaching a page makes it), then the sheet replaced in place.
        const std::vector<Shown> inPlace = shownAfter(from, [&sheet](ViewFixtures::Desk &desk) {
            for (auto *view : desk.tabs.findChildren<Views::LnbView *>()) {
                int page = 0;
                while (view->cfgView(page))
                    ++page;
            }
            qApp->setStyleSheet(sheet);
        });
        const std::vector<Shown> fresh = shownAfter(to, nullptr);
        const std::vector<Shown> shownBefore = shownAfter(from, nullptr);
        ASSERT_EQ(changed.size(), inPlace.size()) << change;
        ASSERT_EQ(changed.size(), fresh.size()) << change;
        ASSERT_EQ(changed.size(), shownBefore.size()) << change;
        // Four tabs and the pages of four LNBs.
        EXPECT_EQ(changed.size(), 8u) << change;
        for (size_t i = 0; i < changed.size(); ++i) {
            const std::string what = change + " " + changed[i].what;
            if (changed[i].madeLater) {
                EXPECT_EQ(firstDifference(changed[i].colours, fresh[i].colours), "") << what;
                EXPECT_NE(firstDifference(changed[i].colours, shownBefore[i].colours), "") << what;
            } else {
                EXPECT_EQ(firstDifference(changed[i].colours, inPlace[i].colours), "") << what;
                EXPECT_EQ(differingPixels(changed[i].image, inPlace[i].image), 0) << what;
            }
        }
    }
}
