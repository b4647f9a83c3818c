#include "panes/tableviews.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <memory>

namespace Ostrel {
namespace Views {

QModelIndex editableCellAfter(const QAbstractItemModel *model, const QModelIndex &root,
                              const QModelIndex &from, bool forward)
{
    if (!model)
        return QModelIndex();
    const int rows = model->rowCount(root);
    const int columns = model->columnCount(root);
    const int cells = rows * columns;
    if (cells <= 0)
        return QModelIndex();
    const bool fromCell = from.isValid() && from.row() < rows && from.column() < columns;
    // Position of the walk's start in row-major order; an invalid start sits just outside the table.
    const int start = fromCell ? from.row() * columns + from.column() : (forward ? -1 : cells);
    const int steps = fromCell ? cells - 1 : cells;
    for (int step = 1; step <= steps; ++step) {
        const int cell = ((start + (forward ? step : -step)) % cells + cells) % cells;
        const QModelIndex index = model->index(cell / columns, cell % columns, root);
        if (model->flags(index) & Qt::ItemIsEditable)
            return index;
    }
    return QModelIndex();
}

CorectOrderTableView::CorectOrderTableView(QWidget *parent) : QTableView(parent) {}

void CorectOrderTableView::keyboardSearch(const QString &) {}

QModelIndex CorectOrderTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction == MoveNext || cursorAction == MovePrevious)
        return editableCellAfter(model(), rootIndex(), currentIndex(), cursorAction == MoveNext);
    return QTableView::moveCursor(cursorAction, modifiers);
}

TableViewNoSearch::TableViewNoSearch(QWidget *parent) : QTableView(parent) {}

void TableViewNoSearch::keyboardSearch(const QString &) {}

void keepRoomForEditors(QTableView *table, int column)
{
    const QAbstractItemModel *model = table->model();
    QAbstractItemDelegate *delegate = table->itemDelegateForColumn(column);
    if (model == nullptr || delegate == nullptr)
        return;
    int widest = table->columnWidth(column);
    const QStyleOptionViewItem option;
    for (int row = 0; row < model->rowCount(); ++row) {
        const std::unique_ptr<QWidget> editor(
            delegate->createEditor(table->viewport(), option, model->index(row, column)));
        if (!editor)
            continue;
        // Polished, so that the sheet's paddings and the font count.
        editor->ensurePolished();
        widest = qMax(widest, editor->sizeHint().width());
    }
    table->setColumnWidth(column, widest);
    table->setMinimumWidth(table->verticalHeader()->sizeHint().width() + widest + 2 * table->frameWidth() +
                           table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table));
}

} // namespace Views
} // namespace Ostrel
