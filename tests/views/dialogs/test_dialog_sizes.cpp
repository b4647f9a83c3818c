// Every dialog, shown at each font size from 12 to 24 points, gives each label, button, box, table
// header and table cell the room its text needs.
#include "dialogs/aboutdevicedialog.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/channeldialogs.h"
#include "dialogs/configurationdialog.h"
#include "dialogs/transponderdialogs.h"

#include "../appearance_fixtures.h"
#include "../editors/editor_fixtures.h"
#include "../volume_fixtures.h"

#include "documents/chplanfile.h"
#include "documents/chplanmodel.h"
#include "documents/satfile.h"
#include "documents/satmodel.h"
#include "tree/storage.h"

#include "channels/chplan.h"
#include "satellites/satellite.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace Ostrel::Models;
using namespace Ostrel::Views;

namespace {

// Takes out the ampersands that mark a button's shortcut letter, since they are not drawn: "&OK"
// is measured as "OK". The text is passed by value, so the caller's own string keeps them.
QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Each row's editor, opened as the user opens it, lies whole inside the table.
void expectEditorsInside(QTableView *table, const std::string &where)
{
    // The user can open no editor in such a table, so there is nothing to measure.
    if (table->editTriggers() == QAbstractItemView::NoEditTriggers)
        return;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        // Only column 0 is tried, so one editor stands for its whole row.
        const QModelIndex index = table->model()->index(row, 0);
        table->setCurrentIndex(index);
        // Moving the current cell opens its editor already (all edit triggers).
        if (TestSupport::openEditors(table).isEmpty())
            table->edit(index);
        // Lets the pending show and layout events run, so the geometry read below is the settled
        // one.
        QCoreApplication::processEvents();
        // Only direct children have a geometry in the viewport's coordinates. The line edit inside
        // a combo box, for example, is placed relative to that box and would be compared with the
        // wrong rectangle.
        for (QWidget *editor :
             table->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            // An editor that was closed is hidden first and deleted later, so the one from the row
            // before may still be among the children.
            if (editor->isVisible()) {
                // Touching the edge is allowed, crossing it is not: in a viewport 200 wide, an
                // editor at x 150 may be 50 wide but not 60.
                EXPECT_TRUE(table->viewport()->rect().contains(editor->geometry()))
                    << where << " row " << row << " " << editor->metaObject()->className() << " at "
                    << editor->x() << "," << editor->y() << " " << editor->width() << "x" << editor->height()
                    << " in " << table->viewport()->width() << "x" << table->viewport()->height();
            }
        }
    }
    // With no current cell and the focus back on the table, the last row's editor has no reason to
    // stay open.
    table->setCurrentIndex(QModelIndex());
    table->setFocus();
    // Deferred deletions wait for an event loop to handle them and processEvents() leaves them
    // pending here, so they are sent by hand before the dialog is used further.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each shown column of the table is as wide as the texts of its cells need, and lies whole inside
// the table.
void expectCellsWhole(QTableView *table, const std::string &what)
{
    // QTableView makes sizeHintForColumn() protected while the base class has it public, hence the
    // call through a base pointer.
    const QAbstractItemView *cells = table;
    for (int column = 0; column < table->model()->columnCount(table->rootIndex()); ++column) {
        // A hidden column has width 0 and would fail the comparison with its size hint.
        if (table->isColumnHidden(column))
            continue;
        EXPECT_GE(table->columnWidth(column), cells->sizeHintForColumn(column))
            << what << " column " << column;
        // The sum is the column's right edge: one that starts at 120 and is 80 wide just fits a
        // viewport of 200. A table that needs sideways scrolling fails here.
        EXPECT_LE(table->columnViewportPosition(column) + table->columnWidth(column),
                  table->viewport()->width())
            << what << " column " << column;
    }
}

// Sorts the visible widgets by type and measures each against its own text or size hint. Tables go
// through expectCellsWhole() at once, but their editors are left until the walk over the children
// is over.
void expectRoomForTexts(QDialog *dialog, const std::string &where)
{
    QList<QTableView *> tables;
    for (QWidget *part : dialog->findChildren<QWidget *>()) {
        if (!part->isVisible())
            continue;
        // Taken from the widget itself, since a style sheet can give a part another font than its
        // dialog has.
        const QFontMetrics metrics(part->font());
        const std::string what =
            where + " " + part->metaObject()->className() + " " + part->objectName().toStdString();
        if (auto *label = qobject_cast<QLabel *>(part)) {
            // horizontalAdvance() measures one line of literal text, so wrapped and rich text
            // labels can't be judged by it. A label left on automatic format is still measured, by
            // its raw string.
            if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
                continue;
            // The contents rectangle leaves out frame and margins, so this is the room the text
            // really gets.
            EXPECT_GE(label->contentsRect().width(), metrics.horizontalAdvance(label->text())) << what;
            EXPECT_GE(label->contentsRect().height(), metrics.height()) << what;
        } else if (auto *button = qobject_cast<QAbstractButton *>(part)) {
            EXPECT_GE(button->width(), metrics.horizontalAdvance(plain(button->text()))) << what;
            // Checked besides the bare text width, because the hint also counts the padding and
            // frame. The text check in turn catches a hint that is itself too small.
            EXPECT_GE(button->width(), button->sizeHint().width()) << what;
            EXPECT_GE(button->height(), button->sizeHint().height()) << what;
        } else if (qobject_cast<QComboBox *>(part) || qobject_cast<QAbstractSpinBox *>(part)) {
            EXPECT_GE(part->width(), part->sizeHint().width()) << what;
            EXPECT_GE(part->height(), part->sizeHint().height()) << what;
        } else if (auto *table = qobject_cast<QTableView *>(part)) {
            if (table->model() == nullptr)
                continue;
            expectCellsWhole(table, what);
            QHeaderView *names = table->verticalHeader();
            // A table with a hidden vertical header is finished here: it is not added to the list,
            // so its editors are not opened either.
            if (names->isHidden())
                continue;
            tables.append(table);
            for (int row = 0; row < table->model()->rowCount(); ++row) {
                const QString name = table->model()->headerData(row, Qt::Vertical).toString();
                EXPECT_GE(names->width(), QFontMetrics(names->font()).horizontalAdvance(name))
                    << what << " " << row;
                EXPECT_GE(names->sectionSize(row), QFontMetrics(names->font()).height())
                    << what << " " << row;
            }
        }
    }
    // Last: opening editors makes and deletes widgets.
    for (QTableView *table : tables)
        expectEditorsInside(table, where + " " + table->objectName().toStdString());
}

// Shows each dialog the factory makes at each of the font sizes, in English and in Russian, plain
// and under each of the program's sheets, and checks it.
void checkAtFontSizes(const char *name, const std::function<QDialog *()> &make, const std::vector<int> &sizes,
                      const std::function<void(QDialog *, const std::string &)> &check)
{
    TestSupport::inEveryLanguageAndSheet([&](const std::string &look) {
        for (int points : sizes) {
            // Declared before the dialog is made and alive until the end of the step, so the
            // dialog is built, shown and closed under one font size.
            const TestSupport::FontSize size(points);
            // The factory hands over ownership. The guarded pointer turns null if the dialog
            // deletes itself on closing, and the delete below then does nothing.
            QPointer<QDialog> dialog = make();
            dialog->show();
            QCoreApplication::processEvents();
            check(dialog, std::string(name) + " at " + std::to_string(points) + " pt " + look);
            dialog->reject();
            delete dialog.data();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    });
}

// The program's dialogs over a channel plan with one channel and a satellite with one transponder,
// each with its name and a factory.
class DialogSizes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plan = store.savedNew<ChPlanFile>(ChannelPlanType);
        // The edit dialog opens channel 0, so the plan must hold one. A fatal failure here also
        // keeps the test body from running.
        ASSERT_GE(ChPlanAddNew(plan->plan(), CH_TYPE_DVBT, 474000000, nullptr), 0);
        plan->model()->refresh();
        sat = store.savedNew<SatFile>(SatelliteTableType);
        sat->model()->beginRefresh();
        // Empties the list from the front, so that the transponder added next is number 0, the one
        // the edit dialog opens.
        while (SatTpCount(sat->satellite()) > 0)
            SatDeleteTp(sat->satellite(), 0);
        SatAddTpText(sat->satellite(), "11229,v,27500,23,s2,8psk,pls,262141", nullptr);
        sat->model()->endRefresh();
        const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-5"));
        TestSupport::writeFile(root + QStringLiteral("______ID.INI"),
                               "[localization]\nsn=QX410-000123\n[hardware]\nsn=QX-5\nhw=2.1\n"
                               "mac=00:1A:2B:3C:4D:5E\n[firmware]\ncpu-fw=1.0.4.0\napu-fw=1.0.4.0\n"
                               "cpu-boot=1.2\napu-boot=1.2\n");
        analyser = std::make_unique<Storage>(nullptr, root, AnalyserStorage);
    }

    // Pairs each dialog's name with a factory that makes a new one per call, owned by the caller.
    // The members are copied to locals so that the lambdas capture plain pointers; these hold only
    // as long as the fixture lives.
    std::vector<std::pair<const char *, std::function<QDialog *()>>> every() const
    {
        ChPlanFile *plan = this->plan;
        SatFile *sat = this->sat;
        Storage *analyser = this->analyser.get();
        return {
            {"edit channel", [plan] { return new EditChannelDialog(plan, 0); }},
            {"add channel", [plan] { return new AddChannelDialog(plan, 0); }},
            {"settings",
             [] {
                 auto *dialog = new ConfigurationDialog;
                 dialog->loadSettings();
                 return dialog;
             }},
            {"edit transponder", [sat] { return new EditTransponderDialog(sat->model(), 0); }},
            {"add transponder", [sat] { return new AddTransponderDialog(sat->model()); }},
            {"about",
             [] {
                 return new AboutDialog(QStringLiteral("QX-410 Synchronization Tool"),
                                        QStringLiteral("1.0.4.0"));
             }},
            {"about device",
             [analyser] {
                 analyser->loadDeviceInfo(); // its labels in the language in place
                 return new AboutDeviceDialog(analyser);
             }},
        };
    }

    // Members are built in this order and destroyed in reverse, so the setting is in place before
    // the store exists and until after it is gone.
    EditorFixtures::Setting system = EditorFixtures::ccir();
    EditorFixtures::Store store;
    ChPlanFile *plan = nullptr;
    SatFile *sat = nullptr;
    std::unique_ptr<Storage> analyser;
};

} // namespace

// Seven dialogs at seven sizes make 49 dialogs for each combination of language and sheet.
TEST_F(DialogSizes, EveryDialogHoldsItsTextsAtEveryFontSize)
{
    for (const auto &dialog : every())
        checkAtFontSizes(dialog.first, dialog.second, {12, 14, 16, 18, 20, 22, 24}, expectRoomForTexts);
}

TEST_F(DialogSizes, EveryComboListOpensAtItsBoxAndShowsItsItemsWhole)
{
    for (const auto &dialog : every())
        checkAtFontSizes(dialog.first, dialog.second, {12, 18, 24}, TestSupport::expectEveryListAtItsBox);
}
