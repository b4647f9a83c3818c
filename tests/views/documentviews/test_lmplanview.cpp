/*
 * Checks the view of a limit plan: a name field and a tool box with one table for each limit
 * class, where page, table and model share the same index. Each test opens a freshly saved plan
 * through LimitDesk and acts on the real widgets with keys, page changes and editors. The results
 * are read from the plan's models, the tab text and the titles of the boxes that BoxScript
 * answered. An open cell editor must reach the model before any question is asked, and a plan that
 * can't be read must leave the view without models.
 */
#include "view_fixtures.h"

#include "box_script.h"

#include "documentviews/lmplanview.h"

#include "documents/lmplanfile.h"
#include "documents/lmplanmodel.h"
#include "tree/treemodel.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolBox>

using namespace Ostrel;
using Views::LmPlanView;

namespace {

struct LimitDesk : ViewFixtures::Desk
{
    Models::LmPlanFile *file = nullptr;
    LmPlanView *view = nullptr;

    LimitDesk()
    {
        const uint32_t id = saveLimitPlan("Limits A");
        file = qobject_cast<Models::LmPlanFile *>(listed(Models::LimitPlanType, id));
        view = open<LmPlanView>(file);
        tabs.show();
        tabs.activateWindow();
        // Keyboard focus exists only in an active window, so the focus and key checks would fail
        // without this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&tabs));
    }

    QTableView *table(int i) const
    {
        return view->findChild<QTableView *>(QStringLiteral("tableView%1").arg(i));
    }
    QToolBox *toolBox() const { return view->findChild<QToolBox *>(QStringLiteral("toolBox")); }

    // The first editable cell of a class with a value the plan takes in place of the present one.
    QModelIndex editableCell(int limitClass, int *newValue) const
    {
        Models::LmPlanModel *model = file->model(limitClass);
        const QModelIndex cell = model->firstEditableIndex();
        const int present = cell.data().toInt();
        // The value must differ from the present one, or writing it would not count as a change.
        // With a range of 5 to 90, a cell holding 40 gets 5 and a cell holding 5 gets 90.
        const int minimum = cell.data(Models::MinValueRole).toInt();
        *newValue = present != minimum ? minimum : cell.data(Models::MaxValueRole).toInt();
        return cell;
    }
};

} // namespace

TEST(LmPlanView, OpensOnTheCommonPageWithItsFirstEditableCellCurrentAndFocused)
{
    LimitDesk desk;
    ASSERT_TRUE(desk.view);
    EXPECT_EQ(desk.view->findChild<QLineEdit *>(QStringLiteral("leName"))->text(),
              QStringLiteral("Limits A"));
    EXPECT_EQ(desk.view->findChild<QLineEdit *>(QStringLiteral("leName"))->maxLength(), 16);
    EXPECT_EQ(desk.toolBox()->currentIndex(), 0);
    EXPECT_EQ(desk.toolBox()->itemText(5), QStringLiteral("DVB-C/J.83 channels"));
    for (int i = 0; i < Models::LimitClassCount; ++i)
        EXPECT_EQ(desk.table(i)->model(), desk.file->model(i)) << i;
    EXPECT_EQ(desk.table(0)->currentIndex(), desk.file->model(0)->firstEditableIndex());
    EXPECT_TRUE(desk.table(0)->currentIndex().isValid());
    // When the current cell has its editor open, the focus is in the editor, a child of the table,
    // so both places are accepted.
    EXPECT_TRUE(desk.table(0)->hasFocus() || desk.table(0)->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(desk.tabText(desk.view), QStringLiteral(" Limits A"));
    EXPECT_FALSE(desk.file->isModified());

    // The cell editor the current cell opened writes nothing when it closes unchanged.
    TestSupport::BoxScript answers;
    EXPECT_TRUE(desk.view->politeSaveChanges());
    EXPECT_EQ(answers.count(), 0);
    EXPECT_FALSE(desk.table(0)->indexWidget(desk.table(0)->currentIndex()));
    EXPECT_FALSE(desk.file->isModified());
}

TEST(LmPlanView, APageTakesTheFocusAndItsFirstEditableCell)
{
    LimitDesk desk;
    // Page 0 is left out because it is already current, and setting it again would change nothing.
    // The order goes both back and forward.
    for (int page : {5, 1, 7}) {
        desk.toolBox()->setCurrentIndex(page);
        EXPECT_EQ(desk.table(page)->currentIndex(), desk.file->model(page)->firstEditableIndex()) << page;
        EXPECT_TRUE(desk.table(page)->hasFocus() ||
                    desk.table(page)->isAncestorOf(QApplication::focusWidget()))
            << page;
    }
}

TEST(LmPlanView, AnOpenEditorIsWrittenAndClosedBeforeTheSaveAndReloadQuestions)
{
    // The flag chooses between politeDiscardChanges and politeSaveChanges, and the titles list
    // every box expected, in order.
    struct Case
    {
        bool reload;
        const char *answer;
        QStringList titles;
    };
    const Case cases[] = {{false, "No", {"File was modified"}},
                          {false, "Yes", {"File was modified"}},
                          {true, "No", {"Reload?"}}};
    for (const Case &c : cases) {
        LimitDesk desk;
        desk.toolBox()->setCurrentIndex(1);
        QTableView *table = desk.table(1);
        int value = 0;
        const QModelIndex cell = desk.editableCell(1, &value);
        ViewFixtures::CommitOnCloseDelegate delegate;
        // The column's own delegate is kept to be put back at the end: the table does not own the
        // local one, which is destroyed before the desk and its table.
        QAbstractItemDelegate *own = table->itemDelegateForColumn(cell.column());
        table->setItemDelegateForColumn(cell.column(), &delegate);
        // The editor already open here came from the former delegate. It has to close first, so
        // that edit() makes one through the new delegate.
        table->closePersistentEditor(cell);
        table->setCurrentIndex(cell);
        table->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(table->indexWidget(cell));
        ASSERT_TRUE(editor);
        editor->setText(QString::number(value));
        // Setting the editor's text leaves the model alone until the editor commits, so the file
        // still counts as unmodified.
        ASSERT_FALSE(desk.file->isModified());

        TestSupport::BoxScript answers({QLatin1String(c.answer)});
        if (c.reload)
            desk.view->politeDiscardChanges();
        else
            desk.view->politeSaveChanges();
        EXPECT_EQ(answers.titles(), c.titles) << c.answer;
        EXPECT_FALSE(table->indexWidget(cell)) << c.answer;
        // The value is in the model whatever the answer was: the editor is written before the
        // question, and No does not take it back.
        EXPECT_EQ(cell.data().toInt(), value) << c.answer;
        if (!c.reload && QLatin1String(c.answer) == QLatin1String("Yes")) {
            EXPECT_FALSE(desk.file->isModified());
            // Closing and opening reads the plan from the store again, which proves that the value
            // was saved and not just held in the model.
            desk.file->close();
            desk.file->open();
            EXPECT_EQ(desk.file->model(1)->firstEditableIndex().data().toInt(), value);
        }
        table->setItemDelegateForColumn(cell.column(), own);
    }
}

TEST(LmPlanView, TabWalksTheEditableCellsOfThePage)
{
    LimitDesk desk;
    desk.toolBox()->setCurrentIndex(1);
    QTableView *table = desk.table(1);
    Models::LmPlanModel *model = desk.file->model(1);
    QModelIndex expected = model->firstEditableIndex();
    for (int step = 0; step < 4; ++step) {
        ASSERT_EQ(table->currentIndex(), expected) << step;
        // The focus is asked for anew at each step, because Tab closes one cell's editor and moves
        // on to another.
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
        expected = model->nextEditableIndex(expected);
    }
    // The loop checks the cell before each key, so the result of the fourth Tab is checked here.
    EXPECT_EQ(table->currentIndex(), expected);
    EXPECT_FALSE(desk.file->isModified());
}

TEST(LmPlanView, TheNameEditWritesThePlanNameAndTypingTheStoredNameBackUndoesIt)
{
    LimitDesk desk;
    auto *edit = desk.view->findChild<QLineEdit *>(QStringLiteral("leName"));
    edit->setFocus();
    // The cursor goes to the end with nothing selected, so that Z is added to the name and does
    // not replace it.
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("Z"));
    EXPECT_EQ(desk.file->readTitle(), QStringLiteral("Limits AZ"));
    EXPECT_EQ(desk.tabText(desk.view), QStringLiteral("* Limits AZ"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    // The modified state comes from comparing with what is stored, not from having been edited:
    // "Limits AZ" less its Z is the stored name again.
    EXPECT_FALSE(desk.file->isModified());
}

TEST(LmPlanView, ReloadOfAPlanThatCanNoLongerBeReadSaysSoAndKeepsNoModel)
{
    LimitDesk desk;
    auto *edit = desk.view->findChild<QLineEdit *>(QStringLiteral("leName"));
    edit->setText(QStringLiteral("Changed"));
    // The removal is asserted, since a wrong path would leave the plan readable and the reload
    // would succeed.
    ASSERT_TRUE(QFile::remove(desk.store.path(QStringLiteral("TVLIM"), desk.file->title())));
    TestSupport::BoxScript answers({QStringLiteral("Yes")});
    desk.view->politeDiscardChanges();
    EXPECT_EQ(answers.titles(), QStringList({"Reload?", "Can't reload"}));
    for (int i = 0; i < Models::LimitClassCount; ++i)
        EXPECT_EQ(desk.table(i)->model(), nullptr) << i;
    // Changing the page and closing editors must also work while the tables have no model.
    desk.toolBox()->setCurrentIndex(3);
    desk.view->closeAllEditors();
    EXPECT_FALSE(edit->isEnabled());
}
