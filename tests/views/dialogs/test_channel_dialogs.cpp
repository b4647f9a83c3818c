/*
 * Drives the dialogs that edit one channel and add one or several to a channel plan, and checks
 * what reaches the plan and which signals come out. A test builds a plan holding one channel,
 * opens a dialog on its file, finds the widgets by object name and gives clicks and keys as a user
 * would. After OK or Cancel it runs the deferred deletion and then reads the plan and the signal
 * spies, which stay readable after the dialog is gone. The last tests fill a plan almost to its TV
 * maximum, so that a range fits only in part.
 */
#include "dialogs/channeldialogs.h"

#include "../box_answers.h"
#include "../editors/editor_fixtures.h"
#include "../silent_stick.h"

#include "documents/channelmodel.h"
#include "documents/chplanfile.h"
#include "documents/chplanmodel.h"
#include "documents/tvsystem.h"

#include "channels/chplan.h"

#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>

using namespace Ostrel::Models;
using namespace Ostrel::Views;

namespace {

// Type codes as the plan takes and returns them. Only the analog type can be added as a range.
constexpr int analog = 0;
constexpr int fmRadio = 2;

// A saved plan of one analog channel on the first CCIR row.
struct OneChannelPlan
{
    // Members are initialised in this order, and it matters: the store creates the file and the
    // file hands out the model. The system setting stands first, ahead of everything that may
    // depend on it.
    EditorFixtures::Setting system = EditorFixtures::ccir();
    EditorFixtures::Store store;
    ChPlanFile *file = store.savedNew<ChPlanFile>(ChannelPlanType);
    ChPlanModel *plan = file->model();
    // Rows of the TV system, the bound against which the range tests compute the largest count.
    int systemRows = TvSystem().channelCount();

    // Every channel as type, frequency and name, to compare the plan before and after.
    QStringList channels() const
    {
        // An analog channel on 48250000 named "A" becomes "0 48250000 A". The name is filled in
        // last, so a percent sign in it cannot be taken for a place marker.
        QStringList list;
        for (int i = 0; i < plan->rowCount(); ++i)
            list << QStringLiteral("%1 %2 %3")
                        .arg(plan->channelType(uint(i)))
                        .arg(plan->channelFrequency(uint(i)))
                        .arg(plan->channelName(uint(i)));
        return list;
    }
    QList<uint> systemRows_() const
    {
        // The rows come in plan order and are compared as a list, so a wrong order fails as much
        // as a wrong row.
        QList<uint> rows;
        for (int i = 0; i < plan->rowCount(); ++i)
            rows << plan->systemRowOfChannel(uint(i));
        return rows;
    }
};

template <typename T>
T *child(QObject *dialog, const char *name)
{
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value. A wrong
    // object name is thus reported by name.
    T *widget = dialog->findChild<T *>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

void settle()
{
    // A closed dialog is freed by a deferred delete, which processEvents alone does not deliver
    // when no event loop is running. Without this call the QPointer checks would still see the
    // dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void clickOk(QDialog *dialog)
{
    QTest::mouseClick(child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
}

void clickCancel(QDialog *dialog)
{
    QTest::mouseClick(child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel),
                      Qt::LeftButton);
}

void showActive(QDialog *dialog)
{
    // Keys and focus go to the active window, so the tests wait for activation before any input. A
    // failed ASSERT here ends only this helper, not the test that called it.
    dialog->show();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 5000));
}

void typeCount(QDialog *dialog, int n)
{
    // Selecting everything first makes the typed digits replace the old value instead of joining
    // it. Keys are used rather than setValue because the spin box then refuses a number above its
    // maximum, where setValue would clamp it.
    auto *count = child<QSpinBox>(dialog, "count");
    count->setFocus();
    count->selectAll();
    QTest::keyClicks(count, QString::number(n));
}

} // namespace

// Both dialogs are only built, not shown, so this checks the state in which a user first meets
// them.
TEST(ChannelDialogs, FramelessApplicationModalWithTheirForms)
{
    OneChannelPlan doc;
    auto *edit = new EditChannelDialog(doc.file, 0);
    auto *add = new AddChannelDialog(doc.file, 0);
    for (QDialog *dialog : {static_cast<QDialog *>(edit), static_cast<QDialog *>(add)}) {
        EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_NE(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle")), nullptr);
    }
    EXPECT_EQ(edit->objectName(), QStringLiteral("Ostrel__Views__EditChannelDialog"));
    EXPECT_EQ(add->objectName(), QStringLiteral("Ostrel__Views__AddChannelDialog"));
    EXPECT_TRUE(child<QRadioButton>(add, "rbSingle")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(add, "gaps")->isChecked());
    // isHidden tells whether the group itself was hidden. isVisible would be false for every child
    // here, as the dialog is not shown.
    EXPECT_TRUE(child<QWidget>(add, "grbSeveral")->isHidden());
    EXPECT_EQ(child<QComboBox>(add, "numberFrom")->count(), doc.systemRows);
    EXPECT_EQ(child<QSpinBox>(add, "count")->value(), 1);
    // From row 0 without gaps the whole system can be filled, so the maximum is the number of
    // rows.
    EXPECT_EQ(child<QSpinBox>(add, "count")->maximum(), doc.systemRows);
    delete edit;
    delete add;
    settle();
}

TEST(ChannelDialogs, CancelLeavesThePlanAsItWasAndStillAsksForAnUpdate)
{
    OneChannelPlan doc;
    const QStringList before = doc.channels();
    {
        // The QPointer turns null when the dialog is destroyed, which is how the tests see that
        // closing also frees it.
        QPointer<EditChannelDialog> dialog = new EditChannelDialog(doc.file, 0);
        QSignalSpy updates(dialog.data(), &EditChannelDialog::canUpdate);
        auto *table = child<QTableView>(dialog, "tableView");
        auto *model = qobject_cast<QAbstractProxyModel *>(table->model());
        // The name is changed in the model behind the proxy, so Cancel has a real edit to drop.
        // The result is asserted, since a refused edit would make the later comparison prove
        // nothing.
        ASSERT_TRUE(model->sourceModel()->setData(model->sourceModel()->index(ChannelModel::NameRow, 0),
                                                  QStringLiteral("edited")));
        showActive(dialog);
        clickCancel(dialog);
        settle();
        EXPECT_TRUE(dialog.isNull());
        // Cancel announces canUpdate too, exactly once, so a listener that waits for the end of
        // the dialog is released either way.
        EXPECT_EQ(updates.count(), 1);
    }
    {
        QPointer<AddChannelDialog> dialog = new AddChannelDialog(doc.file, 0);
        QSignalSpy updates(dialog.data(), &AddChannelDialog::canUpdate);
        showActive(dialog);
        clickCancel(dialog);
        settle();
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(updates.count(), 1);
    }
    EXPECT_EQ(doc.channels(), before);
    EXPECT_FALSE(doc.file->isModified());
}

TEST(EditChannelDialog, OkStoresWhatAnOpenCellEditorShowsAndReportsTheIndex)
{
    OneChannelPlan doc;
    // The channel goes straight into the plan, past the model, so the model must be refreshed
    // before its rows are read.
    ASSERT_GE(ChPlanAddNew(doc.file->plan(), analog, 48250000, nullptr), 0);
    doc.plan->refresh();
    // Where the new channel landed is not assumed: with 48250000 at row 0 the dialog edits row 1,
    // otherwise row 0.
    const uint channel = doc.plan->channelFrequency(0) == 48250000 ? 1 : 0;
    QPointer<EditChannelDialog> dialog = new EditChannelDialog(doc.file, channel);
    QSignalSpy moved(dialog.data(), &EditChannelDialog::channelIdxChanged);
    QSignalSpy updates(dialog.data(), &EditChannelDialog::canUpdate);
    showActive(dialog);
    auto *table = child<QTableView>(dialog, "tableView");
    auto *proxy = qobject_cast<QAbstractProxyModel *>(table->model());
    table->setFocus();
    // The view knows only proxy indexes, so the name cell is named in the source model and mapped.
    table->setCurrentIndex(proxy->mapFromSource(proxy->sourceModel()->index(ChannelModel::NameRow, 0)));
    table->edit(table->currentIndex());
    // The cell editor is found as the focus widget, which works only because the dialog was made
    // active first.
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    line->selectAll();
    // No Enter follows, so the text is still only in the open editor when OK is clicked. OK itself
    // has to commit it.
    QTest::keyClicks(line, QStringLiteral("Typed"));
    clickOk(dialog);
    settle();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(doc.plan->channelName(channel), QStringLiteral("Typed"));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.first().first().toUInt(), channel);
    EXPECT_EQ(updates.count(), 1);
}

TEST(AddChannelDialog, OkAddsTheSingleChannelAndReportsIt)
{
    OneChannelPlan doc;
    QPointer<AddChannelDialog> dialog = new AddChannelDialog(doc.file, 0);
    QSignalSpy added(dialog.data(), &AddChannelDialog::channelAdded);
    showActive(dialog);
    clickOk(dialog);
    settle();
    EXPECT_EQ(doc.plan->rowCount(), 2);
    ASSERT_EQ(added.count(), 1);
    // The new channel may stand before or after the first one, so the reported index may be 0 or
    // 1.
    EXPECT_LT(added.first().first().toUInt(), 2u);
}

// The range fields as the user sets them in turn, what they then show, and the rows OK fills.
struct RangeCase
{
    const char *name;
    bool gaps;
    int from;
    int to;
    int count; // typed last; 0 types nothing
    int shownFrom;
    int shownTo;
    int shownCount;
    // Without gaps this is n - from, with gaps (n - from + 1) / 2. For n = 20 and from = 3 that
    // gives 17, or 9 for rows 3, 5, up to 19.
    int maximum;
    QList<int> rows;
};

TEST(AddChannelDialog, RangeFieldsStayConsistentAndOkFillsTheirRows)
{
    OneChannelPlan doc;
    const int n = doc.systemRows;
    // Keeps the fixed rows, which go up to 8, and the ones counted back from n inside the system.
    ASSERT_GE(n, 20);
    // Four rows with gaps from 2 end at 2 + 3 * 2 = 8. With from 6 and then to 2, from comes down
    // to 2 and one row is left. From n - 3 the maximum is 3, so a typed 5 is refused and the count
    // stays 1.
    const QList<RangeCase> cases = {
        {"run without gaps", false, 3, 7, 0, 3, 7, 5, n - 3, {3, 4, 5, 6, 7}},
        {"run with gaps", true, 3, 7, 0, 3, 7, 3, (n - 3 + 1) / 2, {3, 5, 7}},
        {"count with gaps", true, 2, 2, 4, 2, 8, 4, (n - 2 + 1) / 2, {2, 4, 6, 8}},
        {"count without gaps", false, 2, 2, 4, 2, 5, 4, n - 2, {2, 3, 4, 5}},
        {"to below from raises to", false, 6, 2, 0, 2, 2, 1, n - 2, {2}},
        {"count above its maximum refused", false, n - 3, n - 3, 5, n - 3, n - 3, 1, 3, {n - 3}},
        {"count with gaps up to its maximum", true, n - 4, n - 4, 2, n - 4, n - 2, 2, 2, {n - 4, n - 2}},
    };
    for (const RangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        OneChannelPlan plan;
        QPointer<AddChannelDialog> dialog = new AddChannelDialog(plan.file, 0);
        QSignalSpy added(dialog.data(), &AddChannelDialog::channelAdded);
        showActive(dialog);
        QTest::mouseClick(child<QRadioButton>(dialog, "rbSeveral"), Qt::LeftButton);
        ASSERT_TRUE(child<QWidget>(dialog, "grbSeveral")->isVisible());
        if (c.gaps)
            QTest::mouseClick(child<QCheckBox>(dialog, "gaps"), Qt::LeftButton);
        auto *from = child<QComboBox>(dialog, "numberFrom");
        auto *to = child<QComboBox>(dialog, "numberTo");
        auto *count = child<QSpinBox>(dialog, "count");
        // The order is part of the case: the field set last wins and the others adapt to it.
        from->setCurrentIndex(c.from);
        to->setCurrentIndex(c.to);
        if (c.count > 0)
            typeCount(dialog, c.count);
        EXPECT_EQ(from->currentIndex(), c.shownFrom);
        EXPECT_EQ(to->currentIndex(), c.shownTo);
        EXPECT_EQ(count->value(), c.shownCount);
        EXPECT_EQ(count->maximum(), c.maximum);
        clickOk(dialog);
        settle();
        EXPECT_TRUE(dialog.isNull());
        // Row 0 is the channel the plan began with; the filled rows follow it.
        QList<uint> expected = {0};
        for (int row : c.rows)
            expected << uint(row);
        EXPECT_EQ(plan.systemRows_(), expected);
        // The signal comes once for the whole run, not once for each channel.
        EXPECT_EQ(added.count(), 1);
    }
}

TEST(AddChannelDialog, RangeModeHidesNumberFrequencyAndNameAndOffersNoFmRadio)
{
    OneChannelPlan doc;
    QPointer<AddChannelDialog> dialog = new AddChannelDialog(doc.file, 0);
    showActive(dialog);
    auto *table = child<QTableView>(dialog, "tableView");
    auto *proxy = qobject_cast<QAbstractProxyModel *>(table->model());
    auto *channel = qobject_cast<ChannelModel *>(proxy->sourceModel());
    // The proxy filters rows out, so a hidden row has no valid proxy index.
    auto shown = [&](int row) { return proxy->mapFromSource(channel->index(row, 0)).isValid(); };

    // An FM-radio channel in single mode cannot be made a run; back to analog it can.
    ASSERT_TRUE(channel->setType(fmRadio));
    EXPECT_FALSE(child<QRadioButton>(dialog, "rbSeveral")->isEnabled());
    ASSERT_TRUE(channel->setType(analog));
    EXPECT_TRUE(child<QRadioButton>(dialog, "rbSeveral")->isEnabled());
    EXPECT_TRUE(shown(ChannelModel::NumberRow));
    EXPECT_TRUE(shown(ChannelModel::FrequencyRow));
    EXPECT_TRUE(shown(ChannelModel::NameRow));

    ASSERT_TRUE(channel->setType(fmRadio));
    // The button is disabled for FM radio and would ignore a click, so it is checked from code.
    // The dialog must then turn the channel back to analog by itself.
    child<QRadioButton>(dialog, "rbSeveral")->setChecked(true);
    EXPECT_EQ(channel->channelType(), analog);
    // The edited channel hangs under a plan model, from which the range takes its starting row:
    // from and to both begin at the channel's own row, with a count of 1.
    auto *copy = qobject_cast<ChPlanModel *>(channel->parent());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(child<QComboBox>(dialog, "numberFrom")->currentIndex(),
              int(copy->systemRowOfChannel(channel->channelIndex())));
    EXPECT_EQ(child<QComboBox>(dialog, "numberTo")->currentIndex(),
              child<QComboBox>(dialog, "numberFrom")->currentIndex());
    EXPECT_EQ(child<QSpinBox>(dialog, "count")->value(), 1);
    EXPECT_FALSE(shown(ChannelModel::NumberRow));
    EXPECT_FALSE(shown(ChannelModel::FrequencyRow));
    EXPECT_FALSE(shown(ChannelModel::NameRow));
    EXPECT_FALSE(channel->allowedValues(ChannelModel::TypeRow).contains(fmRadio));

    QTest::mouseClick(child<QRadioButton>(dialog, "rbSingle"), Qt::LeftButton);
    EXPECT_TRUE(shown(ChannelModel::NameRow));
    EXPECT_TRUE(child<QWidget>(dialog, "grbSeveral")->isHidden());
    clickCancel(dialog);
    settle();
}

TEST(AddChannelDialog, APlanNearItsTvMaximumAddsWhatFitsAndSaysHowManyWereNot)
{
    OneChannelPlan doc;
    // One channel already; fill up to two below the maximum of TV channels.
    for (int i = 1; i < CHPLAN_MAX_TV - 2; ++i)
        ASSERT_GE(ChPlanAddNew(doc.file->plan(), analog, 175250000, nullptr), 0) << i;
    doc.plan->refresh();
    {
        QPointer<AddChannelDialog> dialog = new AddChannelDialog(doc.file, 0);
        QSignalSpy added(dialog.data(), &AddChannelDialog::channelAdded);
        showActive(dialog);
        QTest::mouseClick(child<QRadioButton>(dialog, "rbSeveral"), Qt::LeftButton);
        // Rows 3 to 7 ask for five channels where two fit, hence the "3 of the 5" in the warning.
        child<QComboBox>(dialog, "numberFrom")->setCurrentIndex(3);
        child<QComboBox>(dialog, "numberTo")->setCurrentIndex(7);
        // The answers must be in place before OK, as the click does not return until the warning
        // is closed.
        TestSupport::BoxAnswers answers({QDialogButtonBox::Ok});
        clickOk(dialog);
        settle();
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(doc.plan->channelCount(ChPlanModel::TvChannels), CHPLAN_MAX_TV);
        ASSERT_EQ(answers.count(), 1);
        EXPECT_TRUE(answers.lastText().contains(QStringLiteral("3 of the 5")))
            << answers.lastText().toStdString();
        // The last insertion failed, so no channel is reported.
        EXPECT_EQ(added.count(), 0);
    }
    {
        // The plan is now full, so a new dialog does not offer the range at all.
        QPointer<AddChannelDialog> dialog = new AddChannelDialog(doc.file, 0);
        EXPECT_FALSE(child<QRadioButton>(dialog, "rbSeveral")->isEnabled());
        delete dialog;
        settle();
    }
}

// The warning about the channels not added is answered while a device poll that came meanwhile
// waits for a stick that does not answer: the warning is gone, its call has not returned, and the
// dialog takes input again. An OK, an Escape, a Cancel or a close given then neither adds the
// channels again nor frees the dialog under the warning: the accept under way closes it.
TEST(AddChannelDialog, ClosingItWhileItsWarningWaitsOnADeviceAddsTheChannelsOnce)
{
    struct Case
    {
        const char *name;
        std::function<void(QDialog *)> input;
    };
    const Case cases[] = {
        {"OK again", [](QDialog *dialog) { clickOk(dialog); }},
        {"Escape", [](QDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
        {"Cancel", [](QDialog *dialog) { clickCancel(dialog); }},
        {"closed by the window system", [](QDialog *dialog) { dialog->close(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OneChannelPlan doc;
        for (int i = 1; i < CHPLAN_MAX_TV - 2; ++i)
            ASSERT_GE(ChPlanAddNew(doc.file->plan(), analog, 175250000, nullptr), 0) << i;
        doc.plan->refresh();
        // The device model owns the stick through the unique_ptr; the plain pointer is kept to
        // steer it.
        auto *stick = new TestSupport::SilentStick();
        DeviceListModel devices{std::unique_ptr<VolumeSource>(stick)};
        QPointer<AddChannelDialog> dialog = new AddChannelDialog(doc.file, 0);
        QSignalSpy updates(dialog.data(), &AddChannelDialog::canUpdate);
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        showActive(dialog);
        QTest::mouseClick(child<QRadioButton>(dialog, "rbSeveral"), Qt::LeftButton);
        child<QComboBox>(dialog, "numberFrom")->setCurrentIndex(3);
        child<QComboBox>(dialog, "numberTo")->setCurrentIndex(7);
        {
            // Set up before the click, because the warning, the wait and the extra input all
            // happen inside clickOk. The guard skips the input if the dialog is already gone or
            // hidden.
            TestSupport::AnsweredDuringAWait script(stick, &devices, QDialogButtonBox::Ok, [&]() {
                if (dialog && dialog->isVisible())
                    c.input(dialog);
            });
            clickOk(dialog);
            // A second accept would run into the full plan and bring another title.
            EXPECT_EQ(script.titles, QStringList({QStringLiteral("Warning")}));
            EXPECT_TRUE(script.inputGiven);
            EXPECT_TRUE(script.waitedAfterIt);
        }
        settle();
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(updates.count(), 1);
        ASSERT_EQ(finished.count(), 1);
        // Accepted is expected even after Escape, Cancel or a close: the first OK decides the
        // result.
        EXPECT_EQ(finished.first().first().toInt(), int(QDialog::Accepted));
        EXPECT_EQ(doc.plan->channelCount(ChPlanModel::TvChannels), CHPLAN_MAX_TV);
        EXPECT_EQ(doc.plan->rowCount(), CHPLAN_MAX_TV);
    }
}
