/*
 * Opens the add and edit dialogs of a satellite's transponders and wires their signals to the
 * document tab. The dialogs report a row, and the list then selects it through selectWholeRow,
 * which ignores rows out of range. Connections are made before show, so nothing the user does is
 * missed.
 */
#include "documentviews/transponderlist.h"

#include "dialogs/transponderdialogs.h"
#include "documentviews/tablecommands.h"
#include "documentviews/fileview.h"

#include <QAbstractItemView>

namespace Ostrel {
namespace Views {

QDialog *openAddTransponder(Models::SatelliteModel *satellite, QAbstractItemView *list, FileView *view,
                            QWidget *parent)
{
    auto *dialog = new AddTransponderDialog(satellite, parent);
    QObject::connect(dialog, &AddTransponderDialog::canUpdate, view, &FileView::updateState);
    // The list is the context object, so the lambda's list pointer is not used after the list is
    // gone.
    QObject::connect(dialog, &AddTransponderDialog::tpAdded, list,
                     [list](uint row) { selectWholeRow(list, int(row)); });
    dialog->show();
    return dialog;
}

QDialog *openEditTransponder(Models::SatelliteModel *satellite, int row, QAbstractItemView *list,
                             FileView *view, QWidget *parent)
{
    auto *dialog = new EditTransponderDialog(satellite, row, parent);
    QObject::connect(dialog, &EditTransponderDialog::canUpdate, view, &FileView::updateState);
    QObject::connect(dialog, &EditTransponderDialog::indexChanged, list,
                     [list](uint moved) { selectWholeRow(list, int(moved)); });
    // A changed transponder in its place resets the list, which loses its current row.
    QObject::connect(dialog, &QDialog::accepted, list, [list, row] {
        // A row that is current already, such as one selected through indexChanged, is left alone;
        // otherwise the edited row is selected again.
        if (!list->currentIndex().isValid())
            selectWholeRow(list, row);
    });
    dialog->show();
    return dialog;
}

} // namespace Views
} // namespace Ostrel
