// Every combo list of the document views (the editors their tables open for the cells the user
// may change, the orbital position's side), opened at 12, 18 and 24 points, in English and in
// Russian, plain and under each of the program's sheets, lies at its box and shows its items whole.
#include "view_fixtures.h"

#include "../appearance_fixtures.h"

#include "documentviews/lmplanview.h"
#include "documentviews/lnbview.h"

#include <QToolBox>

#include <gtest/gtest.h>

using namespace Ostrel;

namespace {

// On each page of every tool box and tab widget in the view, in turn.
void expectEveryListAtItsBoxOnEveryPage(QWidget *view, const std::string &where)
{
    const QList<QTabWidget *> tabWidgets = view->findChildren<QTabWidget *>();
    const int tabs = tabWidgets.isEmpty() ? 1 : tabWidgets.first()->count();
    for (int tab = 0; tab < tabs; ++tab) {
        if (!tabWidgets.isEmpty())
            tabWidgets.first()->setCurrentIndex(tab);
        QWidget *within = tabWidgets.isEmpty() ? view : tabWidgets.first()->widget(tab);
        for (QToolBox *box : within->findChildren<QToolBox *>()) {
            for (int page = 0; page < box->count(); ++page) {
                box->setCurrentIndex(page);
                QCoreApplication::processEvents();
                TestSupport::expectEveryListAtItsBox(box->widget(page), where + " tab " +
                                                                            std::to_string(tab) + " page " +
                                                                            std::to_string(page));
            }
        }
    }
}

} // namespace

TEST(DocumentCombos, EveryComboListOpensAtItsBoxAndShowsItsItemsWhole)
{
    TestSupport::inEveryLanguageAndSheet([](const std::string &look) {
        for (int points : {12, 18, 24}) {
            const TestSupport::FontSize size(points);
            ViewFixtures::Desk desk;
            desk.tabs.resize(1150, 900);
            desk.tabs.show();
            const std::string where = std::to_string(points) + " pt " + look;
            const uint32_t limits = desk.saveLimitPlan("Head end");
            expectEveryListAtItsBoxOnEveryPage(
                desk.open<Views::LmPlanView>(desk.listed(Models::LimitPlanType, limits)),
                "limit plan at " + where);
            const uint32_t lnb = desk.saveLnbProfile(QStringLiteral("Roof"), 2);
            expectEveryListAtItsBoxOnEveryPage(
                desk.open<Views::LnbView>(desk.listed(Models::SatelliteLnbType, lnb)),
                "LNB profile at " + where);
        }
    });
}
