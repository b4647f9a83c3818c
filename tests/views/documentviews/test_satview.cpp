/*
 * Drives the satellite view through its table, editors, tool bar and dialogs and compares what it
 * shows with the model behind it. SatDesk writes a satellite into a temporary store, lists it back
 * and opens it in a tab, so a test starts from an unmodified file. Edits go from the view into the
 * file's model, and the file's signal then has the view update its state. The transponder dialogs
 * work on a copy that OK carries into the model. Message boxes need their answers set up before
 * the action that raises them.
 */
#include "view_fixtures.h"

#include "box_script.h"
#include "modal_helper.h"

#include "dialogs/tableviewdialog.h"
#include "documentviews/satview.h"
#include "editors/orbposwidget.h"

#include "documents/satfile.h"
#include "documents/satmodel.h"
#include "documents/tpmodels.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QWindow>

using namespace Ostrel;
using Views::SatView;

namespace {

struct SatDesk : ViewFixtures::Desk
{
    Models::SatFile *file = nullptr;
    SatView *view = nullptr;

    // By default 13.0 degrees east with transponders at 10700, 10702, 10704 and 10706 MHz. If the
    // saved id is not listed, open() answers null and view stays null.
    explicit SatDesk(int transponders = 4, const char *name = "Hot Bird", uint32_t tenths = 130)
    {
        const uint32_t id = saveSatellite(name, tenths, transponders);
        file = qobject_cast<Models::SatFile *>(listed(Models::SatelliteTableType, id));
        view = open<SatView>(file);
    }
    QTableView *table() const { return view->findChild<QTableView *>(QStringLiteral("tpView")); }
    QLineEdit *nameEdit() const { return view->findChild<QLineEdit *>(QStringLiteral("name")); }
    Views::OrbPosWidget *position() const
    {
        return view->findChild<Views::OrbPosWidget *>(QStringLiteral("orbPos"));
    }
    Models::SatelliteModel *model() const { return file->model(); }
    QAction *action(const char *name) const { return ViewFixtures::toolAction(view, QLatin1String(name)); }
    void select(const QList<int> &rows) const
    {
        table()->clearSelection();
        for (int row : rows)
            table()->selectionModel()->select(model()->tpListModel()->index(row, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QList<int> frequencies() const
    {
        QList<int> all;
        for (int i = 0; i < model()->tpCount(); ++i)
            all.append(model()->tpFrequency(i));
        return all;
    }
    template <class Dialog>
    Dialog *shown() const
    {
        return ViewFixtures::shownDialog<Dialog>(view);
    }
    int currentRow() const { return table()->currentIndex().row(); }
    bool marked() const { return tabText(view).startsWith(QLatin1Char('*')); }
};

} // namespace

TEST(SatView, OpensWithTheNamePositionAndTransponderListUnmodified)
{
    // The name is exactly 31 characters, the most the edit accepts, so a cut of even one character
    // would show.
    SatDesk desk(3, "Hot Bird 13 and the rest of it!");
    ASSERT_TRUE(desk.view);
    EXPECT_EQ(desk.nameEdit()->text(), QStringLiteral("Hot Bird 13 and the rest of it!"));
    EXPECT_EQ(desk.nameEdit()->maxLength(), 31);
    EXPECT_DOUBLE_EQ(desk.position()->value(), 13.0);
    EXPECT_DOUBLE_EQ(desk.position()->singleStep(), 1.0);
    EXPECT_EQ(desk.table()->model(), desk.model()->tpListModel());
    EXPECT_EQ(desk.table()->model()->rowCount(), 3);
    EXPECT_EQ(desk.table()->currentIndex().row(), 0);
    EXPECT_TRUE(desk.action("actionRemoveTp")->isEnabled());
    EXPECT_FALSE(desk.file->isModified());
    EXPECT_FALSE(desk.tabText(desk.view).startsWith(QLatin1Char('*')));
}

TEST(SatView, OpensAFullSatelliteAndRefusesAnotherTransponder)
{
    // With round brackets this would declare a function if the limit is a named constant and not a
    // macro; braces always make an object.
    SatDesk desk{int(SAT_MAX_TRANSPONDERS)};
    ASSERT_EQ(desk.table()->model()->rowCount(), 300);
    QString title, text;
    // Must be in place before the key press. It closes whichever modal appears, so a dialog of
    // another class leaves both strings empty and fails the comparisons rather than waiting for
    // input.
    TestSupport::whenModalShown([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            title = box->windowTitle();
            text = box->text();
        }
        modal->close();
    });
    QTest::keyClick(desk.table(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(title, QStringLiteral("Failed"));
    EXPECT_EQ(text, QStringLiteral("Can't create new transponder"));
    EXPECT_EQ(desk.model()->tpCount(), 300);
    EXPECT_FALSE(desk.file->isModified());
}

// The model keeps tenths counted eastward, so 347.0, which is 13 degrees west, becomes 3470. The
// desk starts at 192, which no case sets, so each case is a real change that has to mark file and
// tab.
TEST(SatView, ThePositionEditorStoresTenthsOfADegreeEast)
{
    const struct
    {
        double degrees;
        uint tenths;
    } cases[] = {{13.0, 130}, {347.0, 3470}, {0.0, 0}, {180.0, 1800}, {359.9, 3599}, {4.9, 49}};
    for (const auto &c : cases) {
        SatDesk desk(1, "Sat", 192);
        desk.position()->setValue(c.degrees);
        EXPECT_EQ(desk.model()->orbitalPosition(), c.tenths) << c.degrees;
        EXPECT_TRUE(desk.file->isModified()) << c.degrees;
        EXPECT_TRUE(desk.tabText(desk.view).startsWith(QLatin1Char('*'))) << c.degrees;
    }
}

TEST(SatView, RemovalTakesTheSelectedRowsFromTheHighestDown)
{
    {
        SatDesk desk(5);
        // The list is 10700 to 10708. Taking row 0 out first would move 10708 up to row 3, and the
        // second removal would take it in place of 10706; the expected list only comes out when
        // row 3 goes before row 0.
        desk.select({0, 3});
        QTest::keyClick(desk.table(), Qt::Key_Delete);
        EXPECT_EQ(desk.frequencies(), QList<int>({10702, 10704, 10708}));
        EXPECT_EQ(desk.table()->currentIndex().row(), 0);
        EXPECT_TRUE(desk.action("actionRemoveTp")->isEnabled());
        QTest::keyClick(desk.table(), Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_EQ(desk.frequencies(), QList<int>({10704, 10708}));
        EXPECT_TRUE(desk.file->isModified());
    }
    SatDesk desk(1);
    QTest::keyClick(desk.table(), Qt::Key_Delete);
    EXPECT_EQ(desk.model()->tpCount(), 0);
    EXPECT_FALSE(desk.table()->currentIndex().isValid());
    EXPECT_FALSE(desk.action("actionRemoveTp")->isEnabled());
}

// Calls the event filter directly, because its return value tells whether the key was consumed,
// which a simulated key press would not show. Keys it turns down must leave the two transponders
// alone and open no dialog.
TEST(SatView, KeysActOnlyWithTheirModifiersAndAreConsumed)
{
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool handled;
        int transpondersAfter;
        // Concerns only the table dialog of Ctrl+I; the transponder dialogs are checked
        // separately, from the key itself.
        bool dialog;
    } cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, true, 1, false},
        {Qt::Key_Delete, Qt::ShiftModifier, true, 1, false},
        {Qt::Key_I, Qt::ControlModifier, true, 2, true},
        {Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier, false, 2, false},
        {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, false, 2, false},
        {Qt::Key_X, Qt::ControlModifier, false, 2, false},
        {Qt::Key_Return, Qt::ShiftModifier, true, 2, false},
        {Qt::Key_N, Qt::ControlModifier, true, 2, false},
    };
    for (const auto &c : cases) {
        SatDesk desk(2);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(desk.view->eventFilter(desk.table(), &press), c.handled) << c.key;
        EXPECT_EQ(desk.model()->tpCount(), c.transpondersAfter) << c.key;
        auto dialogs = desk.view->findChildren<Views::TableViewDialog *>();
        EXPECT_EQ(!dialogs.isEmpty() && dialogs.first()->isVisible(), c.dialog) << c.key;
        if (c.dialog) {
            EXPECT_EQ(dialogs.first()->tableView()->model(), desk.model());
            dialogs.first()->close();
        }
        // Return edits the current transponder, Ctrl+N adds one; nothing changes before OK.
        const bool edits = c.key == Qt::Key_Return;
        // Ctrl+N and Ctrl+Shift+N share the key, so handled tells them apart.
        const bool adds = c.key == Qt::Key_N && c.handled;
        EXPECT_EQ(desk.shown<Views::EditTransponderDialog>() != nullptr, edits) << c.key;
        EXPECT_EQ(desk.shown<Views::AddTransponderDialog>() != nullptr, adds) << c.key;
        for (auto *dialog : desk.view->findChildren<Views::TransponderDialogBase *>())
            dialog->reject();
    }
}

// Cancel is tried after the key, OK after the tool bar action. OK without any input adds the
// dialog's default, 11222 MHz, which lands last because it is above 10704, and its row 3 becomes
// current.
TEST(SatView, TheAddDialogAddsTheDefaultTransponderAndOkMarksTheTab)
{
    SatDesk desk(3);
    QTest::keyClick(desk.table(), Qt::Key_N, Qt::ControlModifier);
    auto *dialog = desk.shown<Views::AddTransponderDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->parent(), desk.view);
    ViewFixtures::finishDialog(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(desk.frequencies(), QList<int>({10700, 10702, 10704}));
    EXPECT_FALSE(desk.file->isModified());
    EXPECT_FALSE(desk.marked());

    desk.action("actionAddTp")->trigger();
    dialog = desk.shown<Views::AddTransponderDialog>();
    ASSERT_TRUE(dialog);
    ViewFixtures::finishDialog(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(desk.frequencies(), QList<int>({10700, 10702, 10704, 11222}));
    EXPECT_EQ(desk.currentRow(), 3);
    EXPECT_TRUE(desk.file->isModified());
    EXPECT_TRUE(desk.marked());
    EXPECT_TRUE(desk.view->saveAction()->isEnabled());
}

// Goes from no transponder to one and back, where the remove action has to switch on and off.
// Nothing here selects the new row, so OK itself must make it current.
TEST(SatView, TheFirstTransponderOfAnEmptySatelliteCanBeRemovedAgain)
{
    SatDesk desk(0);
    desk.view->addTp();
    auto *dialog = desk.shown<Views::AddTransponderDialog>();
    ASSERT_TRUE(dialog);
    ViewFixtures::finishDialog(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(desk.currentRow(), 0);
    EXPECT_TRUE(desk.action("actionRemoveTp")->isEnabled());
    desk.action("actionRemoveTp")->trigger();
    EXPECT_TRUE(desk.frequencies().isEmpty());
    EXPECT_FALSE(desk.action("actionRemoveTp")->isEnabled());
}

TEST(SatView, TheEditDialogChangesTheTransponderAndTheListFollowsIt)
{
    SatDesk desk(3);
    desk.table()->setCurrentIndex(desk.model()->tpListModel()->index(1, 0));
    QTest::keyClick(desk.table(), Qt::Key_Return);
    auto *dialog = desk.shown<Views::EditTransponderDialog>();
    ASSERT_TRUE(dialog);
    ViewFixtures::setDialogFrequency(dialog, 10650);
    ViewFixtures::finishDialog(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(desk.frequencies(), QList<int>({10700, 10702, 10704}));
    EXPECT_FALSE(desk.file->isModified());
    EXPECT_FALSE(desk.marked());

    const struct
    {
        int row;
        int mhz;
        QList<int> after;
        int currentAfter;
    } cases[] = {
        {2, 10650, {10650, 10700, 10702}, 0}, // moved to the front
        {1, 10701, {10650, 10701, 10702}, 1}, // changed in its place
    };
    // One desk serves both cases, so their order matters: the first turns 10704 into 10650 and
    // sorts it to the front, and the second then finds 10700 at row 1 and makes it 10701.
    for (const auto &c : cases) {
        desk.view->on_tpView_doubleClicked(desk.model()->tpListModel()->index(c.row, 0));
        dialog = desk.shown<Views::EditTransponderDialog>();
        ASSERT_TRUE(dialog);
        ViewFixtures::setDialogFrequency(dialog, c.mhz);
        ViewFixtures::finishDialog(dialog, QDialogButtonBox::Ok);
        EXPECT_EQ(desk.frequencies(), c.after) << c.mhz;
        EXPECT_EQ(desk.currentRow(), c.currentAfter) << c.mhz;
        EXPECT_TRUE(desk.marked()) << c.mhz;
    }
}

// Input goes to the QWindow because Qt applies the block of a modal dialog on that path, while
// events sent straight to a widget pass it by. The same input is repeated after the dialog has
// closed, which shows that it was the dialog that held it back.
TEST(SatView, NoEditOrReloadReachesTheViewWhileTheAddDialogIsOpen)
{
    SatDesk desk(3);
    desk.tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk.tabs));
    // An unsaved change enables Reload. Were the button disabled, the click would do nothing with
    // or without the dialog, and the test would prove nothing.
    desk.nameEdit()->setText(QStringLiteral("Hot Bird 2"));
    ASSERT_TRUE(desk.view->reloadAction()->isEnabled());
    // Keys sent to the window reach its focus widget, so the list has to hold the focus.
    desk.table()->setFocus();
    QWindow *window = desk.tabs.windowHandle();
    QWidget *reload = desk.view->toolBar()->widgetForAction(desk.view->reloadAction());
    ASSERT_TRUE(reload);
    // What the user gives the tab through its window: a click on Reload (answered No), Delete on the
    // list, and Ctrl+N for another dialog over the same working copy.
    TestSupport::BoxScript answers({QStringLiteral("No"), QStringLiteral("No")});
    const auto poke = [&] {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          reload->mapTo(&desk.tabs, reload->rect().center()));
        QTest::keyClick(window, Qt::Key_Delete);
        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
    };

    QTest::keyClick(desk.table(), Qt::Key_N, Qt::ControlModifier);
    QPointer<Views::AddTransponderDialog> dialog = desk.shown<Views::AddTransponderDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(QApplication::activeModalWidget(), dialog.data());
    poke();
    EXPECT_EQ(answers.count(), 0);
    EXPECT_EQ(desk.frequencies(), QList<int>({10700, 10702, 10704}));
    EXPECT_EQ(desk.view->findChildren<Views::AddTransponderDialog *>().size(), 1);
    EXPECT_EQ(desk.model()->name(), QStringLiteral("Hot Bird 2"));
    ViewFixtures::finishDialog(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(desk.frequencies(), QList<int>({10700, 10702, 10704, 11222}));
    EXPECT_TRUE(desk.marked());

    // Once it has gone, the same input reaches the tab.
    poke();
    EXPECT_EQ(answers.titles(), QStringList({"Reload?"}));
    // The new transponder was left as the current row, so Delete takes 11222 out again, and the No
    // kept the reload from doing anything.
    EXPECT_EQ(desk.frequencies(), QList<int>({10700, 10702, 10704}));
    EXPECT_TRUE(desk.shown<Views::AddTransponderDialog>());
    for (auto *open : desk.view->findChildren<Views::AddTransponderDialog *>())
        open->reject();
}

// The edit refuses the semicolon, the hash and the backslash but lets the blank and the 1 through,
// so Astra becomes Astra 1. Of 32 typed letters it keeps 31.
TEST(SatView, TheNameEditTakesWhatAReloadGivesBack)
{
    SatDesk desk(1, "Astra");
    QLineEdit *edit = desk.nameEdit();
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral(";#\\ 1"));
    EXPECT_EQ(edit->text(), QStringLiteral("Astra 1"));
    EXPECT_EQ(desk.model()->name(), QStringLiteral("Astra 1"));
    // Backspace takes only the 1 and leaves the blank before it in the edit, yet the model's name
    // has no blank at its end. It equals the stored name again, so the file does not count as
    // modified.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(desk.model()->name(), QStringLiteral("Astra"));
    EXPECT_FALSE(desk.file->isModified());

    edit->selectAll();
    QTest::keyClicks(edit, QString(32, QLatin1Char('x')));
    EXPECT_EQ(edit->text(), QString(31, QLatin1Char('x')));
    EXPECT_EQ(desk.model()->name(), QString(31, QLatin1Char('x')));
}

// On the view, isModified() is more than a question: it also drops the list's current row. Whoever
// needs that row has to read it before asking; the other tests here ask the file instead.
TEST(SatView, AskingWhetherToSaveLeavesTheListWithoutACurrentRow)
{
    SatDesk desk(2);
    ASSERT_TRUE(desk.table()->currentIndex().isValid());
    EXPECT_FALSE(desk.view->isModified());
    EXPECT_FALSE(desk.table()->currentIndex().isValid());
}

TEST(SatView, ReloadBringsBackTheStoredTableAndAnUnreadableOneLeavesNoModel)
{
    SatDesk desk(3);
    desk.view->removeTp();
    {
        TestSupport::BoxScript yes({QStringLiteral("Yes")});
        desk.view->politeDiscardChanges();
    }
    EXPECT_EQ(desk.model()->tpCount(), 3);
    EXPECT_FALSE(desk.file->isModified());

    desk.view->removeTp();
    // With the stored file gone, the confirmed reload cannot read anything: a second box reports
    // it and the table is left without a model.
    ASSERT_TRUE(QFile::remove(desk.store.path(QStringLiteral("SAT"), desk.file->title())));
    TestSupport::BoxScript again({QStringLiteral("Yes")});
    desk.view->politeDiscardChanges();
    EXPECT_EQ(again.titles(), QStringList({"Reload?", "Can't reload"}));
    EXPECT_EQ(desk.table()->model(), nullptr);
    // These three steps have no expectation of their own; they must get through with no model
    // behind the table.
    QTest::keyClick(desk.table(), Qt::Key_Delete);
    QTest::keyClick(desk.table(), Qt::Key_I, Qt::ControlModifier);
    desk.position()->setValue(20.0);
    EXPECT_FALSE(desk.view->reload());
}

// The number of rows is only known once the dialog is open, so the loop ends from inside. The
// first Return has to close the cell's editor and keep the dialog, the second has to act as OK.
TEST(SatView, InTheEditDialogReturnEndsTheCellsEditAndTheNextReturnIsOk)
{
    // Every parameter's editor, opened in the dialog that Return on the list opened.
    for (int row = 0;; ++row) {
        SatDesk desk(3);
        desk.view->window()->show();
        desk.table()->setFocus();
        desk.table()->setCurrentIndex(desk.model()->tpListModel()->index(2, 0));
        QTest::keyClick(desk.table(), Qt::Key_Return);
        QPointer<Views::EditTransponderDialog> dialog = desk.shown<Views::EditTransponderDialog>();
        ASSERT_TRUE(dialog);
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 5000));
        auto *table = dialog->findChild<QTableView *>(QStringLiteral("tableView"));
        if (row >= table->model()->rowCount()) {
            dialog->reject();
            break;
        }
        SCOPED_TRACE(table->model()->headerData(row, Qt::Vertical).toString().toStdString());
        table->setCurrentIndex(table->model()->index(row, 0));
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, table);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // The table belongs to the dialog, so the test has to stop here if the first Return closed
        // it.
        ASSERT_TRUE(dialog && dialog->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), table);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // A closed dialog is deleted later, by a posted event; sending that event by hand lets the
        // pointer turn null before it is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(desk.frequencies(), QList<int>({10700, 10702, 10704}));
    }
}
