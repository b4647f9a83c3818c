/*
 * Helpers that document views call around their item views. A key press goes through tableCommand
 * to become a command, and the caller then acts on it, for instance with the rows from
 * selectedRowsDescending. The helpers keep no state of their own: each works on the view,
 * selection or event it is given. Model and selection changes go through the view, so a missing
 * model has to be expected by the helpers that read rows.
 */
#include "documentviews/tablecommands.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace Ostrel {
namespace Views {

TableCommand tableCommand(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return TableCommand::None;
    const auto *key = static_cast<const QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TableCommand::Edit;
    case Qt::Key_Delete:
        return TableCommand::Remove;
    default:
        break;
    }
    // Must be exactly Ctrl: Ctrl+Shift+N sets two flags, fails the comparison and gives None. The
    // keys that ignore modifiers have already returned above.
    if (key->modifiers() != Qt::ControlModifier)
        return TableCommand::None;
    switch (key->key()) {
    case Qt::Key_N:
        return TableCommand::Add;
    case Qt::Key_I:
        return TableCommand::Info;
    case Qt::Key_X:
        return TableCommand::Clear;
    default:
        return TableCommand::None;
    }
}

QList<int> selectedRowsDescending(const QItemSelectionModel *selection)
{
    QList<int> rows;
    if (!selection)
        return rows;
    // selectedIndexes holds one index per cell, so a selected row of three columns turns up three
    // times.
    for (const QModelIndex &index : selection->selectedIndexes())
        if (!rows.contains(index.row()))
            rows.append(index.row());
    // With rows 2 and 5 selected, removing 5 first leaves 2 valid; the other way round, 5 would
    // have become 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    return rows;
}

void popUpCellMenu(QWidget *parent, QAbstractItemView *view, const QPoint &pos,
                   const QList<MenuEntry> &entries)
{
    if (!view->indexAt(pos).isValid())
        return;
    auto *menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // With parent as the context, an entry no longer runs once parent is destroyed.
    for (const MenuEntry &entry : entries)
        QObject::connect(menu->addAction(entry.text), &QAction::triggered, parent, entry.run);
    menu->popup(view->viewport()->mapToGlobal(pos));
}

void setViewModel(QAbstractItemView *view, QAbstractItemModel *model)
{
    // Fetched before setModel, which gives the view a new selection model and would leave no way
    // to reach this one.
    QItemSelectionModel *previous = view->selectionModel();
    view->setModel(model);
    // The view never deletes the selection model it made for the previous model.
    if (previous && previous != view->selectionModel())
        delete previous;
}

void selectWholeRow(QAbstractItemView *view, int row)
{
    const QAbstractItemModel *model = view->model();
    if (!model || row < 0 || row >= model->rowCount(view->rootIndex()))
        return;
    view->selectionModel()->setCurrentIndex(model->index(row, 0, view->rootIndex()),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void commitAndCloseEditors(QAbstractItemView *view)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        for (int column = 0; column < model->columnCount(root); ++column) {
            const QModelIndex index = model->index(row, column, root);
            QWidget *editor = view->indexWidget(index);
            if (!editor)
                continue;
            // The view's own commit slot hands the editor to the delegate's setModelData.
            if (QAbstractItemDelegate *delegate = view->itemDelegate(index))
                emit delegate->commitData(editor);
            // Closed only after the commit, since the editor's value goes with it.
            view->closePersistentEditor(index);
        }
    }
}

} // namespace Views
} // namespace Ostrel
