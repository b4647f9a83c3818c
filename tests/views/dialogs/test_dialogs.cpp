/*
 * Checks the list, table and about dialogs by driving them directly and reading back their
 * widgets, models and signals. The list dialog is shown and closed several times while signal
 * spies count its reports, and the table dialog is filled, resized and given bad input to see when
 * its model is made, replaced or kept. The about dialogs are checked for the texts, links and
 * device table they show, and one is opened through the main window's action. No event loop runs
 * here, so a test that waits for a deferred deletion has to send that event itself.
 */
#include "box_answers.h"
#include "volume_fixtures.h"

#include "dialogs/aboutdevicedialog.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/listviewdialog.h"
#include "mainwindow/mainwindow.h"
#include "dialogs/tableviewdialog.h"

#include "constants.h"
#include "tree/storage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QTextBrowser>

using namespace Ostrel;
using Views::TableViewDialog;

namespace {

// Reads a cell as the view would show it. The model must exist; a cell that was never filled, or
// lies outside the table, gives an empty string.
QString cell(TableViewDialog &dialog, int row, int column)
{
    return dialog.model()->index(row, column).data().toString();
}

} // namespace

// One dialog is shown three times and the spies keep counting: one report after the first OK, two
// after the double click, still two after Cancel.
TEST(ListViewDialog, OkReportsTheCurrentRowOrNone)
{
    Views::ListViewDialog dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Ostrel__Views__ListViewDialog"));
    EXPECT_FALSE(dialog.isModal());
    dialog.setTitle(QStringLiteral("LNB type"));
    EXPECT_EQ(dialog.findChild<QLabel *>("dialogTitle")->text(), QStringLiteral("LNB type"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("LNB type"));
    QStringListModel choices({"Single", "Twin", "Quad"});
    dialog.listView()->setModel(&choices);
    QSignalSpy rows(&dialog, &Views::ListViewDialog::itemSelected);
    QSignalSpy indexes(&dialog, &Views::ListViewDialog::indexSelected);

    dialog.show();
    // OK with no current row still reports, with row -1 and an invalid index, so a receiver must
    // be ready for both.
    dialog.accept();
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.at(0).at(0).toInt(), -1);
    EXPECT_FALSE(indexes.at(0).at(0).toModelIndex().isValid());
    EXPECT_EQ(dialog.selectedRow(), -1);

    dialog.show();
    dialog.listView()->setCurrentIndex(choices.index(2, 0));
    // The slot is called directly in place of a mouse event. It has to end as OK does: report row
    // 2, hide the dialog and leave the result Accepted.
    dialog.on_listView_doubleClicked(choices.index(2, 0));
    EXPECT_EQ(rows.at(1).at(0).toInt(), 2);
    EXPECT_EQ(indexes.at(1).at(0).toModelIndex(), choices.index(2, 0));
    EXPECT_EQ(dialog.selectedIndex(), choices.index(2, 0));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    dialog.show();
    dialog.reject();
    EXPECT_EQ(rows.count(), 2); // Cancel reports nothing
}

TEST(TableViewDialog, BuiltAsAReadOnlyTableWithOneCentredOk)
{
    TableViewDialog dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Ostrel__Views__TableViewDialog"));
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.tableView()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(dialog.tableView()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(dialog.buttonBox()->centerButtons());
    EXPECT_EQ(dialog.buttonBox()->standardButtons(), QDialogButtonBox::Ok);
    // Nothing happens to a table that is not there yet.
    dialog.setCell(0, 0, QStringLiteral("x"));
    dialog.setHorizontalHeaderLabels({"a"});
    EXPECT_EQ(dialog.model(), nullptr);
    dialog.setTitle(QStringLiteral("<b>Sat</b>"));
    // Plain text format makes the title show its tags as typed instead of turning bold, so a name
    // from outside can't change the look.
    EXPECT_EQ(dialog.findChild<QLabel *>("dialogTitle")->textFormat(), Qt::PlainText);
}

// The texts are taken in pairs of name and value, while the row count is the number of texts
// divided by the columns, rounded down: 7 texts in 2 columns give 3 rows.
TEST(TableViewDialog, SetDataFillsNameValueRowsAndRefusesNoColumns)
{
    struct Case
    {
        const char *name;
        QStringList texts;
        int columns;
        int rows;
        QStringList firstColumn;
    };
    // In the one-column case 3 texts make 3 rows. The pair "a", "1" fills row 0, where the "1" has
    // no column to go to, and "b" has no partner and is left out, so rows 1 and 2 stay empty.
    const Case cases[] = {
        {"six texts in pairs", {"a", "1", "b", "2", "c", "3"}, 2, 3, {"a", "b", "c"}},
        {"an odd text is left out", {"a", "1", "b", "2", "c", "3", "d"}, 2, 3, {"a", "b", "c"}},
        {"one column still takes whole pairs", {"a", "1", "b"}, 1, 3, {"a", "", ""}},
        {"no texts", {}, 2, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableViewDialog dialog;
        dialog.setData(c.texts, c.columns);
        ASSERT_NE(dialog.model(), nullptr);
        EXPECT_EQ(dialog.model()->rowCount(), c.rows);
        EXPECT_EQ(dialog.model()->columnCount(), c.columns);
        for (int r = 0; r < c.firstColumn.size(); ++r)
            EXPECT_EQ(cell(dialog, r, 0), c.firstColumn.at(r));
        // Cell (1, 1) exists only in the two-column cases that have rows; it holds the value of
        // the second pair.
        if (c.columns == 2 && c.rows > 0) {
            EXPECT_EQ(cell(dialog, 1, 1), QStringLiteral("2"));
        }
        EXPECT_TRUE(dialog.tableView()->horizontalHeader()->isHidden());
        EXPECT_TRUE(dialog.tableView()->verticalHeader()->isHidden());
    }
    // A column count below 1 is refused before anything changes: a new dialog gets no model, and a
    // filled one keeps what it has.
    for (int columns : {0, -2}) {
        SCOPED_TRACE(columns);
        TableViewDialog dialog;
        dialog.setData({"a", "1"}, columns);
        EXPECT_EQ(dialog.model(), nullptr);
        dialog.setData({"a", "1"}, 2);
        QStandardItemModel *kept = dialog.model();
        dialog.setData({"b", "2"}, columns);
        // The same pointer shows that the model was not replaced, and the "a" below that it was
        // not refilled with "b".
        EXPECT_EQ(dialog.model(), kept);
        EXPECT_EQ(cell(dialog, 0, 0), QStringLiteral("a"));
    }
}

TEST(TableViewDialog, NewSizeReplacesTheTableAndHeadersShowWithLabels)
{
    TableViewDialog dialog;
    dialog.setSize(2, 3);
    // The guarded pointer turns null when the old model is destroyed. No events are processed in
    // between, so setSize() has to delete it at once, and a pointer taken from model() earlier is
    // no longer valid.
    QPointer<QStandardItemModel> first = dialog.model();
    dialog.setSize(4, 2);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(dialog.tableView()->model(), dialog.model());
    EXPECT_EQ(dialog.model()->rowCount(), 4);
    dialog.setHorizontalHeaderLabels({"Parameter", "Value"});
    EXPECT_FALSE(dialog.tableView()->horizontalHeader()->isHidden());
    EXPECT_EQ(dialog.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    // An empty list of labels hides the header again, so the labels alone decide whether it shows.
    dialog.setHorizontalHeaderLabels({});
    EXPECT_TRUE(dialog.tableView()->horizontalHeader()->isHidden());
    // With 4 rows and 2 columns, (3, 1) is the last cell inside the table.
    dialog.setCell(3, 1, 42);
    dialog.setCell(9, 9, 1); // outside the table: nothing
    EXPECT_EQ(dialog.model()->index(3, 1).data().toInt(), 42);
}

TEST(AboutDeviceDialog, ShowsTheStoragesIdentityTable)
{
    const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-5"));
    TestSupport::writeFile(root + QStringLiteral("______ID.INI"),
                           "[localization]\nsn=<b>L-1</b>\n[hardware]\nsn=QX-5\nmac=00:11\n");
    Models::Storage storage(nullptr, root, Models::AnalyserStorage);
    // Loaded before the dialog is built, so the table has its rows by the time they are read.
    storage.loadDeviceInfo();
    Views::AboutDeviceDialog dialog(&storage);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Ostrel__Views__AboutDeviceDialog"));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.findChild<QLabel *>("dialogTitle")->text(), QStringLiteral("About device"));
    auto *table = dialog.findChild<QTableView *>("tableView");
    // The dialog shows the storage's own model and not a copy, so the storage has to outlive it.
    // Here it is declared first and therefore destroyed last.
    EXPECT_EQ(table->model(), storage.deviceInfo());
    // Row 0 holds the serial number from the localization section, and its tags come through the
    // model unchanged.
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), QStringLiteral("<b>L-1</b>"));
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_TRUE(table->horizontalHeader()->isHidden());
    EXPECT_TRUE(table->verticalHeader()->isHidden());
    EXPECT_EQ(dialog.findChild<QDialogButtonBox *>("buttonBox")->standardButtons(), QDialogButtonBox::Close);
}

// The dialog is made with new because it deletes itself once closed, which an object on the stack
// must not do. The guarded pointer lets the end of the test see that it is gone.
TEST(AboutDialog, ShowsNameAndVersionOpensItsLinksAndGoesWhenClosed)
{
    QPointer<Views::AboutDialog> dialog =
        new Views::AboutDialog(QStringLiteral("Name"), QStringLiteral("1.2"));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("Ostrel__Views__AboutDialog"));
    EXPECT_TRUE(dialog->windowTitle().isEmpty());
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog->findChild<QLabel *>("programName")->text(), QStringLiteral("Name"));
    EXPECT_EQ(dialog->findChild<QLabel *>("programVersion")->text(), QStringLiteral("1.2"));
    EXPECT_EQ(dialog->findChild<QLabel *>("label")->text(), QStringLiteral("Version:"));
    ASSERT_NE(dialog->findChild<QLabel *>("picture"), nullptr);
    // A label without a picture gives a null pixmap of size 0 by 0, so a banner that failed to
    // load fails the size check.
    const QPixmap banner = dialog->findChild<QLabel *>("picture")->pixmap(Qt::ReturnByValue);
    EXPECT_EQ(banner.size(), QSize(600, 350)) << "the about box shows no banner";
    EXPECT_EQ(dialog->findChild<QDialogButtonBox *>("buttonBox")->standardButtons(), QDialogButtonBox::Ok);

    QTextBrowser web, mail; // record the addresses handed to the desktop services
    // While a handler is set, opening an address of that scheme calls the named slot instead of
    // starting a browser or mail program.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &web, "setSource");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &mail, "setSource");
    dialog->findChild<QPushButton *>("website")->click();
    dialog->findChild<QPushButton *>("email")->click();
    // The handlers are registered for the whole program and point at two local objects, so they
    // must go before the test ends. click() runs its slots at once, so both addresses have arrived
    // by now.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    EXPECT_EQ(web.source(), Views::AboutDialog::websiteUrl());
    EXPECT_EQ(mail.source(), QUrl(QStringLiteral("mailto:support@example.com")));
    EXPECT_EQ(dialog->findChild<QPushButton *>("website")->text(),
              Views::AboutDialog::websiteUrl().toString());

    dialog->show();
    dialog->accept();
    // Closing only schedules the deletion, and with no event loop running it would stay pending
    // without this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

// Goes through the action as a user would, to check that it is enabled, connected and passes the
// program's own name and version to the dialog.
TEST(AboutDialog, TheMainWindowsAboutActionOpensIt)
{
    Views::MainWindow window(nullptr, std::make_unique<TestSupport::FakeVolumes>());
    auto *action = window.findChild<QAction *>("actionAbout");
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    // The dialog is found among the window's children, so the window is its parent. That the test
    // gets here with it still open shows that trigger() does not wait for it to close.
    auto *about = window.findChild<Views::AboutDialog *>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->findChild<QLabel *>("programName")->text(), Constants::applicationName);
    EXPECT_EQ(about->findChild<QLabel *>("programVersion")->text(), Constants::applicationVersion);
    about->reject();
}
