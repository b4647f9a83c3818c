/*
 * Binds the eight tables of a limit plan to the models of the plan file, one table per page of the
 * tool box. setFile() fills the name and hands out the models, page changes move the focus to the
 * first editable cell, and typing in the name edit renames the file. The base class announces
 * saves and reloads by signals, on which cell editors write their values back first.
 */
#include "documentviews/lmplanview.h"

#include "ui_lmplanview.h"

#include "widgets/tableviews.h"

#include "documentviews/tablecommands.h"
#include "editors/namevalidator.h"
#include "editors/parameterdelegates.h"

#include "documents/lmplanfile.h"
#include "documents/lmplanmodel.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QToolBar>

namespace Ostrel {
namespace Views {

LmPlanView::LmPlanView(QWidget *parent) : FileView(parent), ui(new Ui::LmPlanView)
{
    ui->setupUi(this);
    // The order matters: a table's place in this list is both its tool box page and its model
    // number in the plan.
    m_tables = {ui->tableView0, ui->tableView1, ui->tableView2, ui->tableView3,
                ui->tableView4, ui->tableView5, ui->tableView6, ui->tableView7};
    for (QTableView *table : m_tables) {
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        keepHeaderTextsWhole(table->horizontalHeader());
        table->setItemDelegateForColumn(0, new LmPlanParameterDelegate(table, 0));
        table->setItemDelegateForColumn(1, new LmPlanParameterDelegate(table, 1));
    }
    NameValidator::attach(ui->leName);
    ui->toolBox->setCurrentIndex(0);
    ui->verticalLayout->insertWidget(0, toolBar());
    // The slot has to finish before the emit returns, because the base class asks right after it
    // whether the file is modified. A queued call would commit the open cell too late.
    connect(this, &FileView::beforeSave, this, &LmPlanView::closeAllEditors, Qt::DirectConnection);
    connect(this, &FileView::beforeDiscard, this, &LmPlanView::closeAllEditors, Qt::DirectConnection);
}

LmPlanView::~LmPlanView()
{
    delete ui;
}

Models::LmPlanFile *LmPlanView::lmPlanFile() const
{
    return qobject_cast<Models::LmPlanFile *>(file());
}

void LmPlanView::setFile(Models::File *file)
{
    FileView::setFile(file);
    Models::LmPlanFile *plan = lmPlanFile();
    // A plan that could not be read again has no models: the tables show nothing.
    const bool readable = plan && plan->model(Models::GeneralLimits);
    {
        // Filling the edit must not come back through on_leName_textChanged() as if the user had
        // renamed the plan.
        const QSignalBlocker blocker(ui->leName);
        ui->leName->setMaxLength(file ? file->maxTitleLength() : 0);
        ui->leName->setText(readable ? file->readTitle() : QString());
    }
    ui->leName->setEnabled(readable);
    for (int i = 0; i < m_tables.size(); ++i) {
        setViewModel(m_tables.at(i), readable ? plan->model(i) : nullptr);
        m_tables.at(i)->resizeColumnsToContents();
    }
    // Called directly, since the tool box sends no signal when its page stays the same, while a
    // new model leaves the table without a current cell.
    on_toolBox_currentChanged(0);
}

void LmPlanView::on_toolBox_currentChanged(int index)
{
    if (index < 0 || index >= m_tables.size())
        return;
    QTableView *table = m_tables.at(index);
    table->setFocus(Qt::OtherFocusReason);
    Models::LmPlanFile *plan = lmPlanFile();
    if (table->model() && plan && plan->model(index))
        table->setCurrentIndex(plan->model(index)->firstEditableIndex());
}

// Goes through the hidden pages too, as an editor may still be open on one the user has left.
void LmPlanView::closeAllEditors()
{
    for (QTableView *table : m_tables)
        commitAndCloseEditors(table);
}

void LmPlanView::defaultFocus()
{
    ui->tableView0->setFocus(Qt::OtherFocusReason);
}

void LmPlanView::on_leName_textChanged(QString arg1)
{
    // Against the plan's own name, so that typing the stored name back restores it.
    const QString name = NameValidator::storable(arg1);
    if (file() && file()->isOpened() && name != file()->readTitle())
        file()->setName(name);
}

} // namespace Views
} // namespace Ostrel
