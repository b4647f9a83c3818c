#include "view_fixtures.h"

#include "box_script.h"

#include "dialogs/channeldialogs.h"
#include "dialogs/tableviewdialog.h"
#include "documentviews/chplanview.h"

#include "documents/channelmodel.h"
#include "documents/chplanfile.h"
#include "documents/chplanmodel.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Ostrel;
using ViewFixtures::PlanChannel;
using Views::ChPlanView;

namespace {

// count DVB-T channels named T0, T1, ... then fm FM stations named F0, F1, ...
std::vector<PlanChannel> dvbtChannels(int count, int fm = 0)
{
    static std::vector<QByteArray> names;
    names.clear();
    for (int i = 0; i < count; ++i)
        names.push_back("T" + QByteArray::number(i));
    for (int i = 0; i < fm; ++i)
        names.push_back("F" + QByteArray::number(i));
    std::vector<PlanChannel> channels;
    for (int i = 0; i < fm; ++i)
        channels.push_back(
            {CH_TYPE_FM, 88000000u + uint32_t(i) * 100000u, names[size_t(count + i)].constData()});
    for (int i = 0; i < count; ++i)
        channels.push_back({CH_TYPE_DVBT, 474000000u + uint32_t(i) * 1000000u, names[size_t(i)].constData()});
    return channels;
}

struct PlanDesk : ViewFixtures::Desk
{
    uint32_t id = 0;
    Models::ChPlanFile *file = nullptr;
    ChPlanView *view = nullptr;

    explicit PlanDesk(const std::vector<PlanChannel> &channels, const char *name = "Town net")
    {
        id = savePlan(name, channels);
        file = qobject_cast<Models::ChPlanFile *>(listed(Models::ChannelPlanType, id));
        view = open<ChPlanView>(file);
    }

    QTableView *table() const { return view->findChild<QTableView *>(QStringLiteral("tableView")); }
    QLineEdit *nameEdit() const { return view->findChild<QLineEdit *>(QStringLiteral("leName")); }
    QAction *action(const char *name) const { return ViewFixtures::toolAction(view, QLatin1String(name)); }
    QStringList names() const
    {
        QStringList all;
        for (int i = 0; i < file->model()->rowCount(); ++i)
            all.append(file->model()->channelName(uint(i)));
        return all;
    }
    void select(const QList<int> &rows) const
    {
        table()->clearSelection();
        for (int row : rows)
            table()->selectionModel()->select(file->model()->index(row, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &index : table()->selectionModel()->selectedRows())
            rows.append(index.row());
        return rows;
    }
    QList<QMenu *> shownMenus() const
    {
        QList<QMenu *> menus;
        for (QMenu *menu : view->findChildren<QMenu *>())
            if (menu->isVisible())
                menus.append(menu);
        return menus;
    }
    // The classes of the dialogs the view shows.
    QStringList shownDialogs() const
    {
        QStringList shown;
        for (auto *dialog : view->findChildren<QDialog *>())
            if (dialog->isVisible())
                shown.append(QLatin1String(dialog->metaObject()->className()));
        return shown;
    }
    template <class Dialog>
    Dialog *shown() const
    {
        return ViewFixtures::shownDialog<Dialog>(view);
    }
};

const char *const infoDialog = "Ostrel::Views::TableViewDialog";
const char *const addDialog = "Ostrel::Views::AddChannelDialog";
const char *const editDialog = "Ostrel::Views::EditChannelDialog";

// The channel a dialog shows, in the working copy under its table.
Models::ChannelModel *dialogChannel(QDialog *dialog)
{
    auto *table = dialog->findChild<QTableView *>(QStringLiteral("tableView"));
    auto *proxy = qobject_cast<QAbstractProxyModel *>(table->model());
    return proxy ? qobject_cast<Models::ChannelModel *>(proxy->sourceModel()) : nullptr;
}

} // namespace

TEST(ChPlanView, OpensWithTheNameTheChannelsAndTheFirstRowSelectedAndUnmodified)
{
    PlanDesk desk({{CH_TYPE_ANALOG, 49750000, "1 ch"},
                   {CH_TYPE_FM, 100000000, "Radio"},
                   {CH_TYPE_DVBT, 474000000, "21 ch"}});
    ASSERT_TRUE(desk.view);
    EXPECT_EQ(desk.nameEdit()->text(), QStringLiteral("Town net"));
    EXPECT_EQ(desk.nameEdit()->maxLength(), 16);
    EXPECT_EQ(desk.table()->model()->rowCount(), 3);
    EXPECT_EQ(desk.selectedRows(), QList<int>({0}));
    EXPECT_EQ(desk.tabText(desk.view), QStringLiteral(" Town net"));
    EXPECT_FALSE(desk.file->isModified());
    EXPECT_FALSE(desk.view->saveAction()->isEnabled());
    EXPECT_TRUE(desk.action("actionRemoveChannel")->isEnabled());
    EXPECT_TRUE(desk.action("actionRemoveAllChannels")->isEnabled());
    EXPECT_EQ(desk.table()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST(ChPlanView, OpensAFullPlanOfTwoHundredFortyChannels)
{
    PlanDesk desk(dvbtChannels(CHPLAN_MAX_TV, CHPLAN_MAX_FM));
    ASSERT_TRUE(desk.view);
    EXPECT_EQ(desk.table()->model()->rowCount(), 240);
    EXPECT_FALSE(desk.file->isModified());
}

TEST(ChPlanView, KeysActOnlyWithTheirModifiersAndAreConsumed)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool handled;
        int channelsAfter;
        QStringList dialogsAfter;
    };
    const Case cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, true, 2, {}},
        {Qt::Key_Delete, Qt::ShiftModifier, true, 2, {}},
        {Qt::Key_X, Qt::ControlModifier, true, 1, {}},
        {Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier, false, 3, {}},
        {Qt::Key_X, Qt::NoModifier, false, 3, {}},
        {Qt::Key_I, Qt::ControlModifier, true, 3, {infoDialog}},
        {Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier, false, 3, {}},
        {Qt::Key_N, Qt::ControlModifier, true, 3, {addDialog}},
        {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, false, 3, {}},
        {Qt::Key_N, Qt::AltModifier, false, 3, {}},
        {Qt::Key_Return, Qt::ControlModifier, true, 3, {editDialog}},
        {Qt::Key_Enter, Qt::KeypadModifier, true, 3, {editDialog}},
        {Qt::Key_A, Qt::ControlModifier, false, 3, {}},
    };
    for (const Case &c : cases) {
        PlanDesk desk(dvbtChannels(3));
        ASSERT_TRUE(desk.view);
        desk.select({1});
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(desk.view->eventFilter(desk.table(), &press), c.handled) << c.key << " " << c.modifiers;
        EXPECT_EQ(desk.file->model()->rowCount(), c.channelsAfter) << c.key << " " << c.modifiers;
        EXPECT_EQ(desk.shownDialogs(), c.dialogsAfter) << c.key << " " << c.modifiers;
        for (auto *dialog : desk.view->findChildren<QDialog *>())
            dialog->reject();
    }
}

TEST(ChPlanView, DeleteRemovesTheSelectedRowsFromTheHighestDownAndSelectsTheLowestRowLeft)
{
    {
        PlanDesk desk(dvbtChannels(9));
        desk.select({2, 5, 7});
        QTest::keyClick(desk.table(), Qt::Key_Delete);
        EXPECT_EQ(desk.names(), QStringList({"T0", "T1", "T3", "T4", "T6", "T8"}));
        EXPECT_EQ(desk.selectedRows(), QList<int>({2}));
        EXPECT_EQ(desk.tabText(desk.view), QStringLiteral("* Town net"));
        EXPECT_TRUE(desk.view->saveAction()->isEnabled());
    }
    // Removing the last rows selects the row that is now last.
    PlanDesk desk(dvbtChannels(5));
    desk.select({3, 4});
    QTest::keyClick(desk.table(), Qt::Key_Delete);
    EXPECT_EQ(desk.names(), QStringList({"T0", "T1", "T2"}));
    EXPECT_EQ(desk.selectedRows(), QList<int>({2}));
}

TEST(ChPlanView, APlanKeepsItsLastChannelAndTheRemoveCommandsFollowTheCount)
{
    PlanDesk desk(dvbtChannels(2));
    desk.select({0, 1});
    desk.view->removeChannel();
    EXPECT_EQ(desk.names(), QStringList({"T0"}));
    EXPECT_EQ(desk.selectedRows(), QList<int>({0}));
    EXPECT_FALSE(desk.action("actionRemoveChannel")->isEnabled());
    EXPECT_FALSE(desk.action("actionRemoveAllChannels")->isEnabled());

    // The keys run their commands even while the buttons are disabled.
    QTest::keyClick(desk.table(), Qt::Key_Delete);
    EXPECT_EQ(desk.names(), QStringList({"T0"}));
    QTest::keyClick(desk.table(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(desk.file->model()->rowCount(), 1);
    EXPECT_NE(desk.file->model()->channelName(0), QStringLiteral("T0"));
}

TEST(ChPlanView, TheNameEditWritesThePlanNameAndTypingTheStoredNameBackUndoesIt)
{
    PlanDesk desk(dvbtChannels(2), "Net");
    QLineEdit *edit = desk.nameEdit();
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral(" 2"));
    EXPECT_EQ(desk.file->readTitle(), QStringLiteral("Net 2"));
    EXPECT_EQ(desk.tabText(desk.view), QStringLiteral("* Net 2"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(desk.file->readTitle(), QStringLiteral("Net"));
    EXPECT_FALSE(desk.file->isModified());
    EXPECT_EQ(desk.tabText(desk.view), QStringLiteral(" Net"));

    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(edit->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(desk.file->readTitle(), QStringLiteral("ABCDEFGHIJKLMNOP"));
}

TEST(ChPlanView, ReloadBringsBackTheStoredPlanAndItsCommandStates)
{
    PlanDesk desk(dvbtChannels(3));
    desk.view->clearList();
    EXPECT_FALSE(desk.action("actionRemoveAllChannels")->isEnabled());
    ASSERT_TRUE(desk.file->isModified());

    TestSupport::BoxScript answers({QStringLiteral("Yes")});
    desk.view->politeDiscardChanges();
    EXPECT_EQ(answers.titles(), QStringList({"Reload?"}));
    EXPECT_EQ(desk.names(), QStringList({"T0", "T1", "T2"}));
    EXPECT_EQ(desk.table()->model(), desk.file->model());
    EXPECT_TRUE(desk.action("actionRemoveAllChannels")->isEnabled());
    EXPECT_FALSE(desk.file->isModified());
    EXPECT_EQ(desk.tabText(desk.view), QStringLiteral(" Town net"));
}

TEST(ChPlanView, ReloadOfAPlanThatCanNoLongerBeReadSaysSoAndKeepsNoModel)
{
    for (bool damaged : {false, true}) {
        PlanDesk desk(dvbtChannels(3));
        desk.select({1});
        desk.view->removeChannel();
        const QString name = desk.file->title();
        if (damaged)
            desk.store.write(QStringLiteral("TVPLAN"), name, "[]\r\nname\r\n[0]\r\ntype = nothing\r\n");
        else
            ASSERT_TRUE(QFile::remove(desk.store.path(QStringLiteral("TVPLAN"), name)));

        TestSupport::BoxScript answers({QStringLiteral("Yes")});
        desk.view->politeDiscardChanges();
        EXPECT_EQ(answers.titles(), QStringList({"Reload?", "Can't reload"})) << damaged;
        EXPECT_FALSE(desk.file->model());
        EXPECT_EQ(desk.table()->model(), nullptr);
        EXPECT_FALSE(desk.action("actionRemoveChannel")->isEnabled());
        EXPECT_FALSE(desk.action("actionRemoveAllChannels")->isEnabled());
        EXPECT_FALSE(desk.view->saveAction()->isEnabled());
        // Nothing reaches the freed plan any more.
        QTest::keyClick(desk.table(), Qt::Key_Delete);
        QTest::keyClick(desk.table(), Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(desk.table(), Qt::Key_I, Qt::ControlModifier);
        desk.view->selectChannel(0);
        desk.view->on_tableView_clicked(QModelIndex());
        EXPECT_FALSE(desk.view->reload());
    }
}

TEST(ChPlanView, InformationCountsTheChannelsOfEachType)
{
    PlanDesk desk({{CH_TYPE_ANALOG, 49750000, "1 ch"},
                   {CH_TYPE_FM, 100000000, "Radio"},
                   {CH_TYPE_DVBT, 474000000, "21 ch"},
                   {CH_TYPE_DVBT, 482000000, "22 ch"}});
    QTest::keyClick(desk.table(), Qt::Key_I, Qt::ControlModifier);
    auto dialogs = desk.view->findChildren<Views::TableViewDialog *>();
    ASSERT_EQ(dialogs.size(), 1);
    QStandardItemModel *model = dialogs.first()->model();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Channel type"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Count"));
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r)
        rows.append(model->index(r, 0).data().toString() + QLatin1Char('=') +
                    model->index(r, 1).data().toString());
    EXPECT_TRUE(rows.contains(QStringLiteral("DVB-T=2"))) << rows.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Analog=1"))) << rows.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(dialogs.first()->tableView()->selectionMode(), QAbstractItemView::NoSelection);
    dialogs.first()->close();
}

TEST(ChPlanView, TheAddDialogAddsAChannelAndOkMarksTheTab)
{
    PlanDesk desk(dvbtChannels(3));
    desk.select({0, 1});
    QTest::keyClick(desk.table(), Qt::Key_N, Qt::ControlModifier);
    auto *dialog = desk.shown<Views::AddChannelDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->parent(), desk.view);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    ViewFixtures::finishDialog(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(desk.names(), QStringList({"T0", "T1", "T2"}));
    EXPECT_FALSE(desk.file->isModified());
    EXPECT_EQ(desk.tabText(desk.view), QStringLiteral(" Town net"));

    desk.select({0, 1});
    QTest::keyClick(desk.table(), Qt::Key_N, Qt::ControlModifier);
    dialog = desk.shown<Views::AddChannelDialog>();
    ASSERT_TRUE(dialog);
    const QString added = QStringLiteral("Added");
    Models::ChannelModel *channel = dialogChannel(dialog);
    ASSERT_TRUE(channel);
    ASSERT_TRUE(channel->setData(channel->index(Models::ChannelModel::NameRow, 0), added));
    ViewFixtures::finishDialog(dialog, QDialogButtonBox::Ok);
    ASSERT_EQ(desk.file->model()->rowCount(), 4);
    EXPECT_EQ(desk.selectedRows(), QList<int>({int(desk.names().indexOf(added))}));
    EXPECT_TRUE(desk.file->isModified());
    EXPECT_EQ(desk.tabText(desk.view), QStringLiteral("* Town net"));
    EXPECT_TRUE(desk.view->saveAction()->isEnabled());
    EXPECT_TRUE(desk.action("actionRemoveChannel")->isEnabled());
}

TEST(ChPlanView, TheEditDialogOpensOnTheRowDoubleClickedOrCurrentAndOkMarksTheTab)
{
    PlanDesk desk(dvbtChannels(3));
    desk.tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk.tabs));
    QTableView *table = desk.table();
    const QPoint third = table->visualRect(desk.file->model()->index(2, 0)).center();
    // The first click of a double click is a click of its own.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, third);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, third);
    auto *dialog = desk.shown<Views::EditChannelDialog>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialogChannel(dialog));
    EXPECT_EQ(dialogChannel(dialog)->channelIndex(), 2u);
    Models::ChannelModel *channel = dialogChannel(dialog);
    ASSERT_TRUE(channel->setData(channel->index(Models::ChannelModel::NameRow, 0), QStringLiteral("Lost")));
    ViewFixtures::finishDialog(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(desk.names(), QStringList({"T0", "T1", "T2"}));
    EXPECT_FALSE(desk.file->isModified());
    EXPECT_EQ(desk.tabText(desk.view), QStringLiteral(" Town net"));

    // The tool button edits the current row, as Return does.
    desk.select({1});
    table->setCurrentIndex(desk.file->model()->index(1, 0));
    desk.action("actionEdit")->trigger();
    dialog = desk.shown<Views::EditChannelDialog>();
    ASSERT_TRUE(dialog);
    channel = dialogChannel(dialog);
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->channelIndex(), 1u);
    ASSERT_TRUE(channel->setData(channel->index(Models::ChannelModel::NameRow, 0), QStringLiteral("Kept")));
    ViewFixtures::finishDialog(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(desk.names(), QStringList({"T0", "Kept", "T2"}));
    EXPECT_EQ(desk.selectedRows(), QList<int>({1}));
    EXPECT_TRUE(desk.file->isModified());
    EXPECT_EQ(desk.tabText(desk.view), QStringLiteral("* Town net"));
}

TEST(ChPlanView, TheContextMenuShowsOverACellOnlyAndItsEntriesAct)
{
    PlanDesk desk(dvbtChannels(3));
    desk.tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk.tabs));
    QTableView *table = desk.table();
    const QPoint below(5, table->viewport()->height() - 2);
    ASSERT_FALSE(table->indexAt(below).isValid());
    emit table->customContextMenuRequested(below);
    EXPECT_TRUE(desk.shownMenus().isEmpty());

    desk.select({1});
    emit table->customContextMenuRequested(table->visualRect(desk.file->model()->index(1, 0)).center());
    auto menus = desk.shownMenus();
    ASSERT_EQ(menus.size(), 1);
    QStringList entries;
    for (QAction *entry : menus.first()->actions())
        entries.append(entry->text());
    EXPECT_EQ(entries, QStringList({"Add", "Edit", "Delete"}));
    menus.first()->actions().at(2)->trigger();
    EXPECT_EQ(desk.names(), QStringList({"T0", "T2"}));
    menus.first()->close();
}
