/*
 * Checks the keyboard behaviour of two table views: typed text leaves the current cell where it
 * is, and Tab and Backtab move between editable cells only, wrapping at the ends. Both tests fill
 * a small item model and read the view's current index after each search or key.
 */
#include "widgets/tableviews.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPair>
#include <QStandardItemModel>
#include <QTest>

using namespace Ostrel;

TEST(TableViews, TypingNeverMovesTheCurrentCell)
{
    QStandardItemModel model(3, 1);
    for (int row = 0; row < 3; ++row)
        model.setItem(row, 0, new QStandardItem(QStringLiteral("row %1").arg(row)));
    Views::TableViewNoSearch plain;
    Views::CorectOrderTableView ordered;
    for (QTableView *view : {static_cast<QTableView *>(&plain), static_cast<QTableView *>(&ordered)}) {
        view->setModel(&model);
        view->setCurrentIndex(model.index(0, 0));
        // A stock QTableView would jump to the row whose text starts with this; here row 0 has to
        // stay current.
        view->keyboardSearch(QStringLiteral("row 2"));
        EXPECT_EQ(view->currentIndex().row(), 0);
    }
}

TEST(TableViews, TabWalksOnlyOverEditableCellsAndWraps)
{
    // A 3 x 2 table whose editable cells are (0,1), (1,0) and (2,1).
    QStandardItemModel model(3, 2);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
            auto *item = new QStandardItem();
            item->setEditable((row == 0 && column == 1) || (row == 1 && column == 0) ||
                              (row == 2 && column == 1));
            model.setItem(row, column, item);
        }
    }
    Views::CorectOrderTableView view;
    view.setModel(&model);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    view.setCurrentIndex(model.index(0, 1));
    // From (1,0) the row-by-row walk skips (1,1) and (2,0), and from (2,1) it wraps to the top and
    // passes (0,0).
    const QList<QPair<int, int>> forward = {{1, 0}, {2, 1}, {0, 1}};
    for (const auto &cell : forward) {
        QTest::keyClick(&view, Qt::Key_Tab);
        EXPECT_EQ(view.currentIndex(), model.index(cell.first, cell.second));
    }
    QTest::keyClick(&view, Qt::Key_Backtab);
    EXPECT_EQ(view.currentIndex(), model.index(2, 1));
    // Without a current cell, forward gives the first editable cell and backward the last.
    EXPECT_EQ(Views::editableCellAfter(&model, QModelIndex(), QModelIndex(), true), model.index(0, 1));
    EXPECT_EQ(Views::editableCellAfter(&model, QModelIndex(), QModelIndex(), false), model.index(2, 1));
}
