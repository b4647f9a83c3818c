// Main window: removing files and clearing sections.
#include "mainwindow/mainwindow.h"

#include "widgets/messagebox.h"

#include "tree/file.h"
#include "tree/section.h"
#include "tree/treemodel.h"

#include <QMessageBox>

namespace Ostrel {
namespace Views {

void MainWindow::removeFiles(QModelIndexList indexList, Models::TreeModel *model)
{
    if (!model)
        return;
    CommandScope scope(this, Cancel::NotOffered);
    const int answer =
        MessageBox::question(this, tr("Remove files", "dialog title"),
                             tr("Do you really want to remove selected file(s)?", "dialog message"),
                             QDialogButtonBox::Yes | QDialogButtonBox::No);
    if (answer != QMessageBox::Yes)
        return;

    unsigned count = 0;
    // The items first: removing a file takes its row away and moves the rows below it.
    QList<Models::TreeItem *> items;
    for (const QModelIndex &index : qAsConst(indexList))
        items.append(model->itemFromIndex(index));
    for (Models::TreeItem *item : qAsConst(items)) {
        if (!item)
            continue;
        if (item->isFile()) {
            if (static_cast<Models::File *>(item)->remove())
                ++count;
        } else if (item->isSection()) {
            count += unsigned(static_cast<Models::Section *>(item)->clear());
        }
    }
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
    const int answer =
        MessageBox::question(this, tr("Clear sections", "dialog title"),
                             tr("Do you really want to clear selected section(s)?", "dialog message"),
                             QDialogButtonBox::Yes | QDialogButtonBox::No);
    if (answer != QMessageBox::Yes) {
        notifyMessage(tr("Canceled", "notifyMessage"));
        return;
    }
    int count = 0;
    for (const QModelIndex &index : qAsConst(indexList)) {
        Models::TreeItem *item = model->itemFromIndex(index);
        if (item && item->isSection())
            count += static_cast<Models::Section *>(item)->clear();
    }
    notifyMessage(tr("%1 files was removed", "notifyMessage").arg(count));
    emit model->layoutChanged();
}

} // namespace Views
} // namespace Ostrel
