/*
 * Builds one form in code, a title, a one-transponder parameter table and OK and Cancel, and lets
 * two dialogs put it to different use. Each derived constructor creates a parameter model on the
 * satellite's working copy and hands it to showTransponder. Cell edits then go to that copy until
 * accept ends the open edit, applies the copy, announces the result and closes. reject skips the
 * apply and emits only canUpdate.
 */
#include "dialogs/transponderdialogs.h"

#include "editors/tpparameterdelegate.h"
#include "widgets/tableviews.h"

#include "documents/satmodel.h"
#include "documents/tpmodels.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace Ostrel {
namespace Views {

TransponderDialogBase::TransponderDialogBase(Models::SatelliteModel *satelliteModel, const char *objectName,
                                             QWidget *parent)
    : QDialog(parent), satelliteModel(satelliteModel)
{
    if (this->objectName().isEmpty())
        setObjectName(QLatin1String(objectName));
    resize(450, 450);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(2, 2, 2, 2);
    dialogTitle = new QLabel(this);
    dialogTitle->setObjectName(QStringLiteral("dialogTitle"));
    dialogTitle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    dialogTitle->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(dialogTitle);
    tableView = new TableViewNoSearch(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->horizontalHeader()->setVisible(false);
    tableView->horizontalHeader()->setStretchLastSection(true);
    verticalLayout->addWidget(tableView);
    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttonBox->setCenterButtons(true);
    verticalLayout->addWidget(buttonBox);
    // accept and reject are virtual, so these connections made in the base constructor still reach
    // the overrides of the derived dialog.
    connect(buttonBox, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
    QMetaObject::connectSlotsByName(this);
    // Both modal to the application: an edit elsewhere would refresh the shared working copy.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

TransponderDialogBase::~TransponderDialogBase()
{
    // The pointer is null if the working copy was destroyed first and took its child along.
    // Otherwise the deletion is deferred, because the table is a child widget that is destroyed
    // only after this body and still has the model set.
    if (tpModel)
        tpModel->deleteLater();
}

void TransponderDialogBase::showTransponder(Models::TpModel *model)
{
    tpModel = model;
    tableView->setModel(tpModel);
    tableView->setItemDelegateForColumn(0, new TpParameterDelegate(tpModel, tableView));
    tableView->resizeColumnsToContents();
    tableView->setColumnWidth(0, 200);
    // Comes after the column has its width and before the row heights are fixed below, after which
    // the user cannot drag them.
    keepRoomForEditors(tableView, 0);
    tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

void TransponderDialogBase::finishCellEdit()
{
    // Taking the focus ends the edit of an open editor, which commits what it shows.
    tableView->setFocus(Qt::OtherFocusReason);
}

// --- EditTransponderDialog -------------------------------------------------------------------------

EditTransponderDialog::EditTransponderDialog(Models::SatelliteModel *satelliteModel, int tpIdx,
                                             QWidget *parent)
    : TransponderDialogBase(satelliteModel, "Ostrel__Views__EditTransponderDialog", parent), tpIdx(tpIdx)
{
    dialogTitle->setText(tr("Edit transponder", "dialog title"));
    showTransponder(satelliteModel->workingCopy()->createTpModel(tpIdx));
}

EditTransponderDialog::~EditTransponderDialog() = default;

void EditTransponderDialog::accept()
{
    // Must precede the apply: a value still in an open editor has not reached the working copy and
    // would be left out of the document.
    finishCellEdit();
    satelliteModel->applyWorkingCopy();
    // tpIdx keeps the index the dialog was opened with. If that was 3 and the model now reports 5,
    // indexChanged carries 5; if it is still 3, nothing is emitted.
    if (tpModel->tpIndex() != tpIdx)
        emit indexChanged(uint(tpModel->tpIndex()));
    emit canUpdate();
    QDialog::accept();
    close();
    // The constructor does not set WA_DeleteOnClose, so each way out schedules the deletion
    // itself. Deferring it keeps the dialog alive until the button's signal that led here has
    // returned.
    deleteLater();
}

void EditTransponderDialog::reject()
{
    emit canUpdate();
    QDialog::reject();
    close();
    deleteLater();
}

// --- AddTransponderDialog --------------------------------------------------------------------------

AddTransponderDialog::AddTransponderDialog(Models::SatelliteModel *satelliteModel, QWidget *parent)
    : TransponderDialogBase(satelliteModel, "Ostrel__Views__AddTransponderDialog", parent)
{
    setWindowTitle(tr("Add new transponder", "window title"));
    dialogTitle->setText(tr("Add new transponder", "dialog title"));
    Models::SatelliteModel *copy = satelliteModel->workingCopy();
    // addTp gives the index of the new transponder, and the model is made for that index on the
    // same copy. The transponder stays in the copy until accept applies it, which is why reject
    // has nothing to remove from the document.
    showTransponder(copy->createTpModel(copy->addTp()));
}

AddTransponderDialog::~AddTransponderDialog() = default;

void AddTransponderDialog::accept()
{
    finishCellEdit();
    satelliteModel->applyWorkingCopy();
    emit canUpdate();
    // Emitted after the apply, so a receiver that looks up this index finds the document already
    // written.
    emit tpAdded(uint(tpModel->tpIndex()));
    QDialog::accept();
    close();
    deleteLater();
}

void AddTransponderDialog::reject()
{
    emit canUpdate();
    QDialog::reject();
    close();
    deleteLater();
}

} // namespace Views
} // namespace Ostrel
