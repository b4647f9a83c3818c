/*
 * Joins the widgets of a satellite tab to the model held by its file. setFile fills the table and
 * the editors from that model, and changes in the two editors go back through slots on their
 * change signals. Tool buttons, keys in the table and the context menu share the same methods, so
 * a command acts alike wherever it is given. Methods that need the model look it up again through
 * satelliteModel and do nothing without one.
 */
#include "documentviews/satview.h"

#include "ui_satview.h"

#include "widgets/tableviews.h"

#include "dialogs/tableviewdialog.h"
#include "documentviews/tablecommands.h"
#include "documentviews/transponderlist.h"
#include "editors/namevalidator.h"

#include "documents/satfile.h"
#include "documents/satmodel.h"
#include "documents/tpmodels.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolBar>

#include <cmath>

namespace Ostrel {
namespace Views {

namespace {
// The model's row of the orbital position, whose step the position editor takes.
constexpr int positionRow = 1;
} // namespace

// setupUi comes first, as it creates the widgets used below. It also connects the on_... slots by
// widget and signal name: renaming one side still compiles but cuts the connection.
SatView::SatView(QWidget *parent) : FileView(parent), ui(new Ui::SatView)
{
    ui->setupUi(this);
    NameValidator::attach(ui->name);
    m_actionInfo = addToolButton(QStringLiteral("actionInfo"), tr("Satellite information [Ctrl+I]"));
    m_actionAddTp = addToolButton(QStringLiteral("actionAddTp"), tr("Add new transponder [Ctrl+N]"));
    m_actionRemoveTp =
        addToolButton(QStringLiteral("actionRemoveTp"), tr("Remove current transponder [Del]"));
    m_actionEdit = addToolButton(QStringLiteral("actionEdit"), tr("Edit current transponder [Enter]"));
    connect(m_actionInfo, &QAction::triggered, this, &SatView::mainSettings);
    connect(m_actionAddTp, &QAction::triggered, this, &SatView::addTp);
    connect(m_actionRemoveTp, &QAction::triggered, this, &SatView::removeTp);
    connect(m_actionEdit, &QAction::triggered, this, &SatView::editCurrentTp);
    m_actionRemoveTp->setEnabled(false);
    ui->verticalLayout_3->insertWidget(0, toolBar());
    ui->tpView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    keepHeaderTextsWhole(ui->tpView->horizontalHeader());
    // The filter sees the table's events before the table does, which lets eventFilter take its
    // command keys.
    ui->tpView->installEventFilter(this);
    ui->tpView->setContextMenuPolicy(Qt::CustomContextMenu);
}

SatView::~SatView()
{
    // The form object is no QObject and has no parent to free it; the widgets themselves belong to
    // the view.
    delete ui;
}

Models::SatFile *SatView::satFile() const
{
    // The cast gives null both for no file and for a file of another kind.
    return qobject_cast<Models::SatFile *>(file());
}

Models::SatelliteModel *SatView::satelliteModel() const
{
    Models::SatFile *sat = satFile();
    return sat ? sat->model() : nullptr;
}

// The base class is called first, as satelliteModel finds the model through file().
void SatView::setFile(Models::File *file)
{
    FileView::setFile(file);
    Models::SatelliteModel *model = satelliteModel();
    // A table that could not be read again has no model: the view shows nothing.
    setViewModel(ui->tpView, model ? model->tpListModel() : nullptr);
    {
        // The stored values are shown as they are; showing them changes nothing.
        const QSignalBlocker nameBlocker(ui->name);
        // Unblocked, setValue would run on_orbPos_valueChanged and write the position back into
        // the model after the editor's own rounding and limits.
        const QSignalBlocker positionBlocker(ui->orbPos);
        ui->name->setMaxLength(Models::SatelliteModel::maxNameLength());
        ui->name->setText(model ? model->name() : QString());
        if (model) {
            // The model counts in tenths and the editor in whole units: a stored 192 shows as
            // 19.2, and a step of 1 becomes 0.1.
            ui->orbPos->setSingleStep(model->stepValue(positionRow).toDouble() / 10.0);
            ui->orbPos->setValue(model->orbitalPosition() / 10.0);
        }
    }
    ui->name->setEnabled(model != nullptr);
    ui->orbPos->setEnabled(model != nullptr);
    selectWholeRow(ui->tpView, 0);
    keepHeaderTextsWhole(ui->tpView->horizontalHeader());
    m_actionRemoveTp->setEnabled(model != nullptr);
    for (QAction *action : {m_actionInfo, m_actionAddTp, m_actionEdit})
        action->setEnabled(model != nullptr);
}

// More than a query: it takes the current cell away from the table, so editCurrentTp does nothing
// afterwards until a row is current again.
bool SatView::isModified()
{
    ui->tpView->setCurrentIndex(QModelIndex());
    return FileView::isModified();
}

bool SatView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ui->tpView)
        return FileView::eventFilter(watched, event);
    switch (tableCommand(event)) {
    case TableCommand::Edit:
        editCurrentTp();
        return true;
    case TableCommand::Remove:
        removeTp();
        return true;
    case TableCommand::Info:
        mainSettings();
        return true;
    case TableCommand::Add:
        addTp();
        return true;
    // Clear has no action here and goes on to the base class like an event that is no command.
    case TableCommand::Clear:
    case TableCommand::None:
        break;
    }
    return FileView::eventFilter(watched, event);
}

void SatView::defaultFocus()
{
    ui->tpView->setFocus(Qt::OtherFocusReason);
}

void SatView::addTp()
{
    Models::SatelliteModel *model = satelliteModel();
    if (!model)
        return;
    if (!model->canAddTp()) {
        QMessageBox::information(this, tr("Failed", "dialog title"),
                                 tr("Can't create new transponder", "dialog message"), QMessageBox::Ok);
        return;
    }
    QDialog *dialog = openAddTransponder(model, ui->tpView, this, this);
    // The first transponder of an empty list becomes current: it may be removed again.
    connect(dialog, &QDialog::finished, this, [this] { on_tpView_clicked(QModelIndex()); });
}

void SatView::editCurrentTp()
{
    const QModelIndex current = ui->tpView->currentIndex();
    if (current.isValid())
        on_tpView_doubleClicked(current);
}

void SatView::on_tpView_doubleClicked(QModelIndex index)
{
    Models::SatelliteModel *model = satelliteModel();
    if (!model || !index.isValid())
        return;
    // The table's row is used as the list's row, here and in removeTp; a sorting or filtering
    // proxy would need its rows mapped first.
    openEditTransponder(model, index.row(), ui->tpView, this, this);
}

// The argument is ignored in favour of the table's current cell, so addTp can call this with an
// empty index.
void SatView::on_tpView_clicked(QModelIndex)
{
    m_actionRemoveTp->setEnabled(ui->tpView->currentIndex().isValid());
}

void SatView::removeTp()
{
    Models::SatelliteModel *model = satelliteModel();
    if (!model)
        return;
    Models::TpListModel *list = model->tpListModel();
    // Going from the bottom up keeps the remaining row numbers right: with rows 2 and 5 selected,
    // removing 2 first would turn 5 into 4.
    for (int row : selectedRowsDescending(ui->tpView->selectionModel())) {
        list->removeTp(row);
        // Selects the row that moved up into the gap, or the new last one: after row 5 of six
        // goes, five remain and row 4 is selected. An emptied list gives -1.
        selectWholeRow(ui->tpView, row < list->rowCount() ? row : list->rowCount() - 1);
    }
    m_actionRemoveTp->setEnabled(ui->tpView->currentIndex().isValid());
}

void SatView::mainSettings()
{
    Models::SatelliteModel *model = satelliteModel();
    if (!model)
        return;
    auto *dialog = new TableViewDialog(this);
    // show() returns at once, so the dialog outlives this call and frees itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(file()->displayName());
    dialog->tableView()->setModel(model);
    dialog->tableView()->horizontalHeader()->hide();
    dialog->tableView()->verticalHeader()->hide();
    dialog->tableView()->setSelectionMode(QAbstractItemView::NoSelection);
    dialog->show();
}

void SatView::on_name_textChanged(QString arg1)
{
    // Against the satellite's own name: the displayed name joins position and name.
    Models::SatelliteModel *model = satelliteModel();
    // The storable form is compared, not the typed text: typing that leaves this form equal to the
    // model's name does not rename the file.
    const QString name = NameValidator::storable(arg1);
    if (model && name != model->name())
        file()->setName(name);
}

void SatView::on_orbPos_valueChanged()
{
    if (Models::SatelliteModel *model = satelliteModel())
        model->setOrbitalPosition(uint(std::lround(ui->orbPos->value() * 10.0)));
}

void SatView::on_tpView_customContextMenuRequested(QPoint pos)
{
    // For a scroll area such as this table, pos counts from the viewport, not from the outer
    // frame.
    popUpCellMenu(this, ui->tpView, pos,
                  {{tr("Add"), [this] { addTp(); }},
                   {tr("Edit"), [this] { editCurrentTp(); }},
                   {tr("Delete"), [this] { removeTp(); }}});
}

} // namespace Views
} // namespace Ostrel
