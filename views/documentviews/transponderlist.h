// The transponder dialogs opened over a satellite's list in a document tab: OK or Cancel refreshes
// the tab's marks, and the list selects the transponder added, edited or moved by the edit.
#pragma once

class QAbstractItemView;
class QDialog;
class QWidget;

namespace Ostrel {
namespace Models {
class SatelliteModel;
} // namespace Models
namespace Views {

class FileView;

// Both dialogs are shown without waiting; they are children of parent and delete themselves.
QDialog *openAddTransponder(Models::SatelliteModel *satellite, QAbstractItemView *list, FileView *view,
                            QWidget *parent);
QDialog *openEditTransponder(Models::SatelliteModel *satellite, int row, QAbstractItemView *list,
                             FileView *view, QWidget *parent);

} // namespace Views
} // namespace Ostrel
