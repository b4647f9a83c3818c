// The dialogs that edit one transponder of a satellite or add one: the transponder's parameter
// table over the satellite model's working copy, refreshed when the dialog opens. OK writes the
// copy back (only when it differs), Cancel leaves the document as it was; both delete the dialog.
// Both are modal to the application, so no other edit can refresh the shared copy meanwhile.
#pragma once

#include <QDialog>
#include <QPointer>

class QDialogButtonBox;
class QLabel;
class QVBoxLayout;

#include "documents/tpmodels.h"

namespace Ostrel {
namespace Models {
class SatelliteModel;
} // namespace Models
namespace Views {

class TableViewNoSearch;

// The form both dialogs share.
class TransponderDialogBase : public QDialog
{
    Q_OBJECT

public:
    ~TransponderDialogBase() override;

    Models::TpModel *transponderModel() const { return tpModel; }

protected:
    TransponderDialogBase(Models::SatelliteModel *satelliteModel, const char *objectName, QWidget *parent);
    // Shows the transponder of the working copy in the table.
    void showTransponder(Models::TpModel *model);
    // Lets an open cell editor hand its value to the copy before it is written back.
    void finishCellEdit();

    QVBoxLayout *verticalLayout;
    QLabel *dialogTitle;
    TableViewNoSearch *tableView;
    QDialogButtonBox *buttonBox;
    Models::SatelliteModel *satelliteModel;
    QPointer<Models::TpModel> tpModel; // a child of the working copy, which may go first
};

class EditTransponderDialog : public TransponderDialogBase
{
    Q_OBJECT

public:
    EditTransponderDialog(Models::SatelliteModel *satelliteModel, int tpIdx, QWidget *parent = nullptr);
    ~EditTransponderDialog() override;

signals:
    void canUpdate();
    void indexChanged(uint tpIdx);

public slots:
    void accept() override;
    void reject() override;

private:
    int tpIdx;
};

class AddTransponderDialog : public TransponderDialogBase
{
    Q_OBJECT

public:
    explicit AddTransponderDialog(Models::SatelliteModel *satelliteModel, QWidget *parent = nullptr);
    ~AddTransponderDialog() override;

signals:
    void canUpdate();
    void tpAdded(uint tpIdx);

public slots:
    void accept() override;
    void reject() override;
};

} // namespace Views
} // namespace Ostrel
