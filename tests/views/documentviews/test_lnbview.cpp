/*
 * Checks the view of an LNB profile, which shows one tab for each LNB and on each tab a tool box
 * with the common settings, the satellite and the oscillators. LnbDesk saves a profile through
 * Desk::saveLnbProfile, defined here, and opens a view on it. The tests then add and remove LNBs,
 * change types, edit names and transponders, and compare the widgets with the profile's models.
 * They also hold the view to making later pages only when needed, to writing open editors before
 * it asks, and to surviving a profile that can no longer be read.
 */
#include "view_fixtures.h"

#include "box_script.h"

#include "documentviews/lnbview.h"
#include "editors/orbposwidget.h"

#include "documents/lnbfile.h"
#include "documents/lnbmodels.h"
#include "documents/satmodel.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBox>
#include <QToolButton>

#include <memory>

using namespace Ostrel;
using Views::LnbCfgView;
using Views::LnbView;

uint32_t ViewFixtures::Desk::saveLnbProfile(const QString &name, int lnbs) const
{
    std::unique_ptr<Models::File> made(store.section(Models::SatelliteLnbType)->createNewFile());
    auto *profile = qobject_cast<Models::LnbFile *>(made.get());
    EXPECT_TRUE(profile);
    profile->setName(name);
    // The loop ends only when addLnb has raised the count far enough, so lnbs must not exceed what
    // a profile can hold; the tests here ask for 1 to 4. A number below the starting count changes
    // nothing.
    while (profile->model()->lnbCount() < lnbs)
        profile->model()->addLnb();
    EXPECT_TRUE(profile->commit());
    const uint32_t id = profile->fileIdx();
    // A committed file belongs to its section.
    made.release();
    return id;
}

namespace {

// The window is not shown here. Tests that depend on visibility, focus or pages made on showing
// call tabs.show() themselves.
struct LnbDesk : ViewFixtures::Desk
{
    Models::LnbFile *file = nullptr;
    LnbView *view = nullptr;

    explicit LnbDesk(int lnbs = 2)
    {
        const uint32_t id = saveLnbProfile(QStringLiteral("Roof"), lnbs);
        file = qobject_cast<Models::LnbFile *>(listed(Models::SatelliteLnbType, id));
        view = open<LnbView>(file);
    }
    QTabWidget *pages() const { return view->findChild<QTabWidget *>(QStringLiteral("tabWidget")); }
    QStringList titles() const
    {
        QStringList all;
        for (int i = 0; i < pages()->count(); ++i)
            all.append(pages()->tabText(i));
        return all;
    }
    // The search stays within one page because the pages use the same object names; a search from
    // the view could return another tab's widget. The result is null if the page has no such
    // widget.
    template <class T>
    T *onPage(int page, const char *name) const
    {
        return view->cfgView(page)->findChild<T *>(QLatin1String(name));
    }
};

// The class and name of every widget within, sorted.
QStringList widgetNames(const QWidget *within)
{
    QStringList names;
    for (const QWidget *widget : within->findChildren<QWidget *>())
        names.append(QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') +
                     widget->objectName());
    // Sorting makes the comparison independent of the order of creation. Repeated names are kept,
    // so two lists match only if the number of each widget matches too.
    names.sort();
    return names;
}

} // namespace

TEST(LnbView, OneTabPerLnbAddedAndRemovedAtTheEndOnly)
{
    LnbDesk desk(2);
    ASSERT_TRUE(desk.view);
    EXPECT_EQ(desk.titles(), QStringList({"LNB1", "LNB2"}));
    EXPECT_EQ(desk.view->findChild<QLineEdit *>(QStringLiteral("leName"))->text(), QStringLiteral("Roof"));
    EXPECT_FALSE(desk.file->isModified());

    desk.pages()->setCurrentIndex(0);
    desk.view->lnbAdd();
    EXPECT_EQ(desk.titles(), QStringList({"LNB1", "LNB2", "LNB3"}));
    // A new LNB does not take the user away from the current tab.
    EXPECT_EQ(desk.pages()->currentIndex(), 0);
    EXPECT_TRUE(desk.file->isModified());
    desk.view->lnbAdd();
    desk.view->lnbAdd();
    // Two more were asked for but only one fitted: a profile stops at four LNBs.
    EXPECT_EQ(desk.titles(), QStringList({"LNB1", "LNB2", "LNB3", "LNB4"}));
    EXPECT_EQ(desk.file->model()->lnbCount(), 4);

    desk.pages()->setCurrentIndex(1);
    desk.view->lnbRemove();
    // The second tab is current, yet the last one goes, so the remaining LNBs keep their numbers.
    EXPECT_EQ(desk.titles(), QStringList({"LNB1", "LNB2", "LNB3"}));
    desk.view->lnbRemove();
    desk.view->lnbRemove();
    desk.view->lnbRemove();
    // Three removals from three LNBs leave one, as the last LNB can't be removed.
    EXPECT_EQ(desk.titles(), QStringList({"LNB1"}));
    EXPECT_EQ(desk.file->model()->lnbCount(), 1);
    // After all the adding and removing, each page left must still show the model with its own
    // index.
    for (int page = 0; page < desk.pages()->count(); ++page)
        EXPECT_EQ(desk.view->cfgView(page)->model(), desk.file->model()->lnbCfg(page));
}

TEST(LnbView, PagesBehindTheCurrentOneAreMadeWhenFirstShownAsTheFirstWas)
{
    LnbDesk desk(4);
    desk.tabs.show();
    QCoreApplication::processEvents();
    QTabWidget *pages = desk.pages();
    ASSERT_EQ(pages->count(), 4);
    // Only the page in front has been built so far; the others are bare widgets without children.
    for (int page = 1; page < 4; ++page)
        EXPECT_TRUE(pages->widget(page)->findChildren<QWidget *>().isEmpty()) << page;

    // The first page is the measure for the later ones: each must end up with the same classes and
    // names of widgets.
    const QStringList first = widgetNames(pages->widget(0));
    EXPECT_EQ(first.filter(QStringLiteral("QToolBar#FileViewToolBar")).size(), 2);
    for (int page = 1; page < 4; ++page) {
        pages->setCurrentIndex(page);
        // Shown whole at once, before any event is served: the first paint finds the form.
        auto *box = pages->widget(page)->findChild<QToolBox *>(QStringLiteral("heterodynsView"));
        ASSERT_TRUE(box) << page;
        EXPECT_TRUE(box->isVisible()) << page;
        auto *typeButton =
            pages->widget(page)->findChild<QToolButton *>(QStringLiteral("actionChangeLnbType"));
        ASSERT_TRUE(typeButton) << page;
        EXPECT_TRUE(typeButton->isVisible()) << page;
        EXPECT_EQ(widgetNames(pages->widget(page)), first) << page;
        Models::LnbCfgModel *lnb = desk.file->model()->lnbCfg(page);
        EXPECT_EQ(desk.view->cfgView(page)->model(), lnb);
        const auto *table = desk.onPage<QTableView>(page, "lnbCfgView");
        EXPECT_EQ(table->model()->index(0, 0).data().toString(), lnb->index(0, 0).data().toString()) << page;
        // Two fixed pages, Common and Satellite, come before one page for each oscillator, so an
        // LNB with two oscillators has 2 + 2 = 4.
        EXPECT_EQ(box->count(), 2 + lnb->loModelCount()) << page;
    }
}

TEST(LnbView, ANewTypeRebuildsTheOscillatorPages)
{
    LnbDesk desk(1);
    LnbCfgView *page = desk.view->cfgView(0);
    auto *box = desk.onPage<QToolBox>(0, "heterodynsView");
    Models::LnbCfgModel *lnb = page->model();
    // The caller owns the list of choices, hence the unique_ptr. Its rows serve as the types to
    // change to.
    std::unique_ptr<QStandardItemModel> types(lnb->profileModel()->lnbTypeChoices());
    for (int type : {3, 1, 0}) {
        lnb->lnbTypeChanged(types->index(type, 0));
        EXPECT_EQ(box->count(), 2 + lnb->loModelCount()) << type;
        EXPECT_EQ(box->itemText(0), QStringLiteral("Common"));
        EXPECT_EQ(box->itemText(1), QStringLiteral("Satellite"));
        // A type may have no oscillator, and then the tool box has no third page to name.
        if (lnb->loModelCount() > 0) {
            EXPECT_EQ(box->itemText(2), QStringLiteral("1st LO")) << type;
        }
    }
}

TEST(LnbView, SatelliteEditsKeepTheCursorAndTheFieldsShowWhatIsStored)
{
    LnbDesk desk(1);
    desk.tabs.show();
    desk.tabs.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&desk.tabs));
    // The name field can take the focus only while its page is the one shown.
    desk.onPage<QToolBox>(0, "heterodynsView")->setCurrentIndex(1);
    auto *name = desk.onPage<QLineEdit>(0, "satName");
    Models::SatelliteModel *satellite = desk.view->cfgView(0)->model()->satelliteModel();
    // This change starts in the model, and the field has to follow it.
    satellite->setName(QStringLiteral("AstraSat"));
    ASSERT_EQ(name->text(), QStringLiteral("AstraSat"));
    name->setFocus();
    name->setCursorPosition(5);
    QTest::keyClicks(name, QStringLiteral(" 1"));
    EXPECT_EQ(name->text(), QStringLiteral("Astra 1Sat"));
    EXPECT_EQ(satellite->name(), QStringLiteral("Astra 1Sat"));
    // The cursor was at 5 and two characters were typed, so it stands at 7. If the model's change
    // were written back into the field with setText, it would jump to the end, at 10.
    EXPECT_EQ(name->cursorPosition(), 7);

    auto *position = desk.onPage<Views::OrbPosWidget>(0, "satOrbPos");
    position->setValue(347.0);
    // The model keeps tenths of a degree: 347.0 in the field is stored as 3470, and a stored 192
    // is shown as 19.2.
    EXPECT_EQ(satellite->orbitalPosition(), 3470u);
    satellite->setOrbitalPosition(192);
    EXPECT_DOUBLE_EQ(position->value(), 19.2);
    EXPECT_TRUE(desk.file->isModified());
}

TEST(LnbView, AnLnbNameOpenInItsEditorIsWrittenBeforeSaveAndClose)
{
    for (const char *answer : {"Yes", "No"}) {
        LnbDesk desk(2);
        desk.pages()->setCurrentIndex(0);
        // The editor is opened on the second page while the first tab is current, so the view has
        // to look for open editors on pages behind the front one too.
        auto *table = desk.onPage<QTableView>(1, "lnbCfgView");
        const QModelIndex nameCell = table->model()->index(0, 0);
        table->setCurrentIndex(nameCell);
        table->edit(nameCell);
        auto *editor = qobject_cast<QLineEdit *>(table->indexWidget(nameCell));
        ASSERT_TRUE(editor) << answer;
        editor->setText(QStringLiteral("Dish west"));
        ASSERT_FALSE(desk.file->isModified());

        TestSupport::BoxScript answers({QLatin1String(answer)});
        EXPECT_EQ(desk.view->politeClose(), QLatin1String(answer) == QLatin1String("No") ||
                                                QLatin1String(answer) == QLatin1String("Yes"));
        // The question itself shows that the editor was written first: before politeClose the file
        // was unmodified, and then nothing would have been asked.
        EXPECT_EQ(answers.titles(), QStringList({"File was modified"})) << answer;
        EXPECT_FALSE(table->indexWidget(nameCell)) << answer;
        // The name reaches the model with either answer. No only keeps it from being saved, so the
        // stored file is read back just for Yes.
        EXPECT_EQ(desk.file->model()->lnbCfg(1)->name(), QStringLiteral("Dish west")) << answer;
        if (QLatin1String(answer) == QLatin1String("Yes")) {
            desk.file->close();
            desk.file->open();
            EXPECT_EQ(desk.file->model()->lnbCfg(1)->name(), QStringLiteral("Dish west"));
        }
    }
}

TEST(LnbView, ReloadRebuildsThePagesAndAnUnreadableProfileLeavesNone)
{
    LnbDesk desk(2);
    desk.view->lnbAdd();
    {
        TestSupport::BoxScript yes({QStringLiteral("Yes")});
        desk.view->politeDiscardChanges();
    }
    // The third LNB was never saved, so the reload rebuilds the tabs from the two in the store.
    EXPECT_EQ(desk.titles(), QStringList({"LNB1", "LNB2"}));
    EXPECT_FALSE(desk.file->isModified());

    desk.view->lnbAdd();
    // With the stored file gone, the reload after Yes has nothing to read.
    ASSERT_TRUE(QFile::remove(desk.file->fullPath()));
    TestSupport::BoxScript again({QStringLiteral("Yes")});
    desk.view->politeDiscardChanges();
    EXPECT_EQ(again.titles(), QStringList({"Reload?", "Can't reload"}));
    EXPECT_TRUE(desk.titles().isEmpty());
    // Without pages there is no current LNB, and each of these calls must do nothing rather than
    // reach for one.
    desk.view->lnbAdd();
    desk.view->lnbRemove();
    desk.view->addTp();
    desk.view->closeAllEditors();
    EXPECT_TRUE(desk.titles().isEmpty());
    // A further reload fails as well and reports it in its result.
    EXPECT_FALSE(desk.view->reload());
}

TEST(LnbView, ThePageOfTheCurrentTabAddsAndEditsItsTransponderThroughTheDialogs)
{
    LnbDesk desk(2);
    desk.pages()->setCurrentIndex(1);
    LnbCfgView *page = desk.view->cfgView(1);
    Models::SatelliteModel *satellite = page->model()->satelliteModel();
    auto *list = desk.onPage<QTableView>(1, "tpListView");
    const int before = satellite->tpCount();
    // The dialog is looked up anew after each opening, since every action brings up another one.
    const auto shown = [&] { return ViewFixtures::shownDialog<Views::TransponderDialogBase>(desk.view); };
    const auto marked = [&] { return desk.tabText(desk.view).startsWith(QLatin1Char('*')); };

    ViewFixtures::toolAction(page, QStringLiteral("actionAddTp"))->trigger();
    Views::TransponderDialogBase *dialog = shown();
    ASSERT_TRUE(qobject_cast<Views::AddTransponderDialog *>(dialog));
    // The dialog belongs to the page of its LNB, which ties its result to that page's satellite.
    EXPECT_EQ(dialog->parent(), page);
    ViewFixtures::finishDialog(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(satellite->tpCount(), before);
    EXPECT_FALSE(desk.file->isModified());
    EXPECT_FALSE(marked());

    // The key goes to the list itself, so this covers the shortcut where the first opening used
    // the tool button's action.
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
    dialog = shown();
    ASSERT_TRUE(qobject_cast<Views::AddTransponderDialog *>(dialog));
    ViewFixtures::finishDialog(dialog, QDialogButtonBox::Ok);
    ASSERT_EQ(satellite->tpCount(), before + 1);
    // The view makes the new transponder current, so its row is taken from there and not assumed
    // to be the last.
    const int added = list->currentIndex().row();
    ASSERT_GE(added, 0);
    EXPECT_EQ(satellite->tpFrequency(added), 11222);
    EXPECT_TRUE(desk.file->isModified());
    EXPECT_TRUE(marked());
    // The other LNB keeps its own satellite.
    EXPECT_EQ(desk.view->cfgView(0)->model()->satelliteModel()->tpCount(), before);

    // Return opens the editing dialog for the current row, which is the transponder just added.
    QTest::keyClick(list, Qt::Key_Return);
    dialog = shown();
    ASSERT_TRUE(qobject_cast<Views::EditTransponderDialog *>(dialog));
    ViewFixtures::setDialogFrequency(dialog, 12345);
    ViewFixtures::finishDialog(dialog, QDialogButtonBox::Ok);
    ASSERT_GE(list->currentIndex().row(), 0);
    // The row is read again instead of using the earlier one, so the check holds wherever the
    // changed transponder now stands in the list.
    EXPECT_EQ(satellite->tpFrequency(list->currentIndex().row()), 12345);
    EXPECT_TRUE(marked());
}
