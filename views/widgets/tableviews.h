// Two small table-view variants that designer forms use: neither moves the current cell when the
// user types, and CorectOrderTableView lets Tab and Backtab walk only over editable cells.
#pragma once

#include <QTableView>

namespace Ostrel {
namespace Views {

// A table whose Tab and Backtab go to the next or previous editable cell, row by row, wrapping at
// the ends (the limit tables, where most cells are fixed).
class CorectOrderTableView : public QTableView
{
    Q_OBJECT

public:
    explicit CorectOrderTableView(QWidget *parent = nullptr);

    void keyboardSearch(const QString &search) override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
};

// The editable cell after (or before) `from` under `root`, in row-major order with wrapping; for an
// invalid `from` the first (or last) editable cell; invalid when the walk finds none but `from`.
QModelIndex editableCellAfter(const QAbstractItemModel *model, const QModelIndex &root,
                              const QModelIndex &from, bool forward);

// Widens the column to the widest editor its delegate makes for the model's rows, and keeps the
// table at least as wide as its row names, that column and a vertical scroll bar: a dialog around
// it then opens every editor whole.
void keepRoomForEditors(QTableView *table, int column);

// Keeps every section of a horizontal header as wide as its text asks, at any font, sheet or
// language and for any model the table shows later. A header set to stretch is sized here: its
// sections stay as even as the width allows, each holding its own text, and the table scrolls when
// the texts need more than the width. In other headers a section made narrower than its text grows
// back. The header's own minimum stays the least width. Called again, it sizes the sections anew.
void keepHeaderTextsWhole(QHeaderView *header);

class TableViewNoSearch : public QTableView
{
    Q_OBJECT

public:
    explicit TableViewNoSearch(QWidget *parent = nullptr);

    void keyboardSearch(const QString &search) override;
};

} // namespace Views
} // namespace Ostrel
