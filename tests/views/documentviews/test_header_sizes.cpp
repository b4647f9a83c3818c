// Every table of the document views and of the table dialog, shown at 12, 18 and 24 points, in
// English and in Russian, plain and under each of the program's sheets, shows each header text
// whole: a horizontal header's sections and a vertical header's width hold the text and the margins
// the style draws around it.
#include "view_fixtures.h"

#include "../appearance_fixtures.h"

#include "dialogs/tableviewdialog.h"
#include "documentviews/chplanview.h"
#include "documentviews/lmplanview.h"
#include "documentviews/lnbview.h"
#include "documentviews/satview.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBox>

#include <gtest/gtest.h>

#include <functional>

using namespace Ostrel;

namespace {

// A header text's width in the header's font, bold as a highlighted section draws it.
int textWidth(const QHeaderView *header, const QString &text)
{
    QFont bold = header->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(text);
}

// The room a header text needs: its width and the style's margin on either side.
int roomFor(const QHeaderView *header, const QString &text)
{
    return textWidth(header, text) +
           2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}

void expectWholeHeaders(QWidget *view, const std::string &where)
{
    QCoreApplication::processEvents();
    for (QTableView *table : view->findChildren<QTableView *>()) {
        if (!table->isVisible() || table->model() == nullptr)
            continue;
        const std::string what = where + " " + table->objectName().toStdString();
        const QHeaderView *columns = table->horizontalHeader();
        if (columns->isVisible()) {
            int needed = 0;
            for (int i = 0; i < columns->count(); ++i) {
                const QString text = table->model()->headerData(i, Qt::Horizontal).toString();
                if (!columns->isSectionHidden(i) && !text.isEmpty()) {
                    EXPECT_GE(columns->sectionSize(i), roomFor(columns, text))
                        << what << " column " << i << " " << text.toStdString();
                    needed += roomFor(columns, text);
                }
            }
            // Where the texts fit side by side, none runs past the table's right edge, where only
            // its first letters would show; a header centres its texts in their sections.
            if (needed <= columns->width() && columns->offset() == 0) {
                for (int i = 0; i < columns->count(); ++i) {
                    const QString text = table->model()->headerData(i, Qt::Horizontal).toString();
                    if (!columns->isSectionHidden(i) && !text.isEmpty()) {
                        const int end = columns->sectionViewportPosition(i) +
                                        (columns->sectionSize(i) + textWidth(columns, text)) / 2;
                        EXPECT_LE(end, columns->width())
                            << what << " column " << i << " " << text.toStdString()
                            << " past the edge, the texts need " << needed << " of " << columns->width();
                    }
                }
            }
        }
        const QHeaderView *rows = table->verticalHeader();
        if (rows->isVisible()) {
            for (int i = 0; i < rows->count(); ++i) {
                const QString text = table->model()->headerData(i, Qt::Vertical).toString();
                if (!rows->isSectionHidden(i) && !text.isEmpty()) {
                    EXPECT_GE(rows->width(), roomFor(rows, text))
                        << what << " row " << i << " " << text.toStdString();
                }
            }
        }
    }
}

void expectWholeHeadersOnEveryToolBoxPage(QWidget *within, QWidget *view, const std::string &where)
{
    for (QToolBox *box : within->findChildren<QToolBox *>()) {
        for (int page = 0; page < box->count(); ++page) {
            box->setCurrentIndex(page);
            expectWholeHeaders(view, where + " page " + std::to_string(page));
        }
    }
}

// Each page of every tab widget and tool box in the view, in turn.
void expectWholeHeadersOnEveryPage(QWidget *view, const std::string &where)
{
    expectWholeHeaders(view, where);
    const QList<QTabWidget *> tabWidgets = view->findChildren<QTabWidget *>();
    if (tabWidgets.isEmpty())
        expectWholeHeadersOnEveryToolBoxPage(view, view, where);
    for (QTabWidget *tabs : tabWidgets) {
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            expectWholeHeadersOnEveryToolBoxPage(tabs->widget(tab), view,
                                                 where + " tab " + std::to_string(tab));
        }
    }
}

// Runs the check for every language, sheet and font size, each over fresh views in a tab area as
// wide as a screen, of the width the panes leave it in a window 1600 px wide, and of the narrower
// width of a small window.
void checkEverywhere(const std::function<void(ViewFixtures::Desk &, const std::string &)> &check)
{
    TestSupport::inEveryLanguageAndSheet([&check](const std::string &look) {
        for (int points : {12, 18, 24}) {
            const TestSupport::FontSize size(points);
            for (int width : {1600, 1150, 700}) {
                ViewFixtures::Desk desk;
                desk.tabs.resize(width, 900);
                desk.tabs.show();
                check(desk, std::to_string(points) + " pt " + std::to_string(width) + " px " + look);
            }
        }
    });
}

} // namespace

TEST(HeaderSizes, EveryDocumentTableShowsItsHeaderTextsWhole)
{
    checkEverywhere([](ViewFixtures::Desk &desk, const std::string &where) {
        const uint32_t plan = desk.savePlan("Town net", {{CH_TYPE_DVBT, 474000000, "21"}});
        expectWholeHeadersOnEveryPage(
            desk.open<Views::ChPlanView>(desk.listed(Models::ChannelPlanType, plan)),
            "channel plan at " + where);
        const uint32_t limits = desk.saveLimitPlan("Head end");
        expectWholeHeadersOnEveryPage(
            desk.open<Views::LmPlanView>(desk.listed(Models::LimitPlanType, limits)),
            "limit plan at " + where);
        const uint32_t sat = desk.saveSatellite("Hot Bird", 130, 3);
        expectWholeHeadersOnEveryPage(desk.open<Views::SatView>(desk.listed(Models::SatelliteTableType, sat)),
                                      "satellite at " + where);
        const uint32_t lnb = desk.saveLnbProfile(QStringLiteral("Roof"), 2);
        expectWholeHeadersOnEveryPage(desk.open<Views::LnbView>(desk.listed(Models::SatelliteLnbType, lnb)),
                                      "LNB profile at " + where);
    });
}

TEST(HeaderSizes, TheTableDialogShowsItsHeaderTextsWhole)
{
    checkEverywhere([](ViewFixtures::Desk &desk, const std::string &where) {
        Views::TableViewDialog dialog(&desk.tabs);
        dialog.setSize(2, 4);
        // The channel plan's summary and a text as long as the longest column names of the views.
        dialog.setHorizontalHeaderLabels(
            {QCoreApplication::translate("Ostrel::Views::ChPlanView", "Channel type"),
             QCoreApplication::translate("Ostrel::Views::ChPlanView", "Count"), QStringLiteral("FEC"),
             QStringLiteral("\u0421\u0438\u043c\u0432\u043e\u043b\u044c\u043d\u0430\u044f "
                            "\u0441\u043a\u043e\u0440\u043e\u0441\u0442\u044c")});
        dialog.show();
        expectWholeHeaders(&dialog, "table dialog at " + where);
    });
}
