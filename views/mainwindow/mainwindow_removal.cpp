// Main window: removing files and clearing sections.
#include "mainwindow/mainwindow.h"

#include "widgets/messagebox.h"
#include "widgets/waitwindow.h"

#include "tree/file.h"
#include "tree/removal.h"
#include "tree/section.h"
#include "tree/treemodel.h"

#include <QMessageBox>

namespace Ostrel {
namespace Views {

namespace {

// The items of the rows, looked up while the rows are as the command was given: a question and a
// removal take rows away and move the rows below them.
QList<QPointer<Models::TreeItem>> itemsOf(const QModelIndexList &indexList, Models::TreeModel *model)
{
    QList<QPointer<Models::TreeItem>> items;
    for (const QModelIndex &index : indexList)
        items.append(model->itemFromIndex(index));
    return items;
}

} // namespace

int MainWindow::removeItems(const QList<QPointer<Models::TreeItem>> &items)
{
    // One bar over the whole command, moving as each file is tried; the sections are walked for
    // their files first, none of which is read.
    showCommandWait(tr("Removing", "operation description"));
    Models::Removal removal;
    for (const QPointer<Models::TreeItem> &item : items) {
        if (item && item->isFile())
            removal.add(static_cast<Models::File *>(item.data()));
        else if (item && item->isSection())
            removal.addSection(static_cast<Models::Section *>(item.data()));
    }
    connect(&removal, &Models::Removal::progress, waitWindow, &WaitWindow::takPercent);
    const int count = removal.run();
    waitWindow->release();
    return count;
}

void MainWindow::removeFiles(QModelIndexList indexList, Models::TreeModel *model)
{
    if (!model)
        return;
    CommandScope scope(this, Cancel::NotOffered);
    const QList<QPointer<Models::TreeItem>> items = itemsOf(indexList, model);
    const int answer =
        MessageBox::question(this, tr("Remove files", "dialog title"),
                             tr("Do you really want to remove selected file(s)?", "dialog message"),
                             QDialogButtonBox::Yes | QDialogButtonBox::No);
    if (answer != QMessageBox::Yes)
        return;
    const int count = removeItems(items);
    if (count > 0)
        notifyMessage(tr("%1 file(s) was successfully removed", "notifyMessage").arg(count));
    else
        notifyMessage(tr("No files was removed", "notifyMessage"));
    emit model->layoutChanged();
}

void MainWindow::clearSections(QModelIndexList indexList, Models::TreeModel *model)
{
    if (!model)
        return;
    CommandScope scope(this, Cancel::NotOffered);
    QList<QPointer<Models::TreeItem>> sections;
    for (const QPointer<Models::TreeItem> &item : itemsOf(indexList, model))
        if (item && item->isSection())
            sections.append(item);
    const int answer =
        MessageBox::question(this, tr("Clear sections", "dialog title"),
                             tr("Do you really want to clear selected section(s)?", "dialog message"),
                             QDialogButtonBox::Yes | QDialogButtonBox::No);
    if (answer != QMessageBox::Yes) {
        notifyMessage(tr("Canceled", "notifyMessage"));
        return;
    }
    const int count = removeItems(sections);
    notifyMessage(tr("%1 files was removed", "notifyMessage").arg(count));
    emit model->layoutChanged();
}

} // namespace Views
} // namespace Ostrel
