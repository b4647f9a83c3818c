// What the document views share around their tables: the key commands (a letter only with
// exactly Ctrl, Return, Enter and Delete with any modifiers), the rows of a selection for removal
// from the highest down, the Add/Edit/Delete context menu, and the closing of open cell editors
// with what they show written into the model first.
#pragma once

#include <QList>
#include <QString>

#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class QEvent;
class QItemSelectionModel;
class QPoint;
class QWidget;

namespace Ostrel {
namespace Views {

enum class TableCommand
{
    None,
    Edit,   // Return or Enter
    Remove, // Delete
    Add,    // Ctrl+N
    Info,   // Ctrl+I
    Clear   // Ctrl+X
};

// The command of a key press; None for any other event or key.
TableCommand tableCommand(const QEvent *event);

// The selected rows, each once, the highest first.
QList<int> selectedRowsDescending(const QItemSelectionModel *selection);

struct MenuEntry
{
    QString text;
    std::function<void()> run;
};

// A menu of the entries over the cell at pos (in the view's viewport); nothing off the cells.
void popUpCellMenu(QWidget *parent, QAbstractItemView *view, const QPoint &pos,
                   const QList<MenuEntry> &entries);

// Puts the model (or none) under the view and drops the selection model of the previous one.
void setViewModel(QAbstractItemView *view, QAbstractItemModel *model);

// Makes the row current and its only selection, whatever the view's layout; nothing outside the rows.
void selectWholeRow(QAbstractItemView *view, int row);

// Every cell editor open in the view writes its value through its delegate and is closed.
void commitAndCloseEditors(QAbstractItemView *view);

} // namespace Views
} // namespace Ostrel
