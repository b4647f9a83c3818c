/*
 * Shows a channel plan as a table with an editable name, and leads toolbar buttons, table keys and
 * the cell menu to the same few methods. setFile binds the file and its model; while the model is
 * null, those methods return without effect. Adding and editing open dialogs that report back
 * through signals, whereas removing and clearing change the model directly and then refresh the
 * file. Whether removal is offered follows the channel count and, for the selected channels, the
 * selection too, so both actions are updated as these change.
 */
#include "documentviews/chplanview.h"

#include "ui_chplanview.h"

#include "widgets/tableviews.h"

#include "dialogs/channeldialogs.h"
#include "dialogs/tableviewdialog.h"
#include "documentviews/tablecommands.h"
#include "editors/namevalidator.h"

#include "documents/chplanfile.h"
#include "documents/chplanmodel.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolBar>

namespace Ostrel {
namespace Views {

ChPlanView::ChPlanView(QWidget *parent) : FileView(parent), ui(new Ui::ChPlanView)
{
    ui->setupUi(this);
    NameValidator::attach(ui->leName);
    m_actionAddChannel = addToolButton(QStringLiteral("actionAddChannel"), tr("Add new channels [Ctrl+N]"));
    m_actionRemoveChannel =
        addToolButton(QStringLiteral("actionRemoveChannel"), tr("Remove selected channels [Del]"));
    m_actionRemoveAllChannels =
        addToolButton(QStringLiteral("actionRemoveAllChannels"), tr("Remove all channels [Ctrl+X]"));
    m_actionInfo = addToolButton(QStringLiteral("actionInfo"), tr("Information about channels [Ctrl+I]"));
    m_actionEdit = addToolButton(QStringLiteral("actionEdit"), tr("Edit current channel [Enter]"));
    connect(m_actionAddChannel, &QAction::triggered, this, &ChPlanView::addChannel);
    connect(m_actionRemoveChannel, &QAction::triggered, this, &ChPlanView::removeChannel);
    connect(m_actionRemoveAllChannels, &QAction::triggered, this, &ChPlanView::clearList);
    connect(m_actionInfo, &QAction::triggered, this, &ChPlanView::showInfo);
    connect(m_actionEdit, &QAction::triggered, this, &ChPlanView::editCurrentChannel);
    ui->verticalLayout->insertWidget(0, toolBar());
    // Lets eventFilter see the table's key events before the table handles them.
    ui->tableView->installEventFilter(this);
    ui->tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    keepHeaderTextsWhole(ui->tableView->horizontalHeader());
    ui->tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->tableView->setFocus(Qt::OtherFocusReason);
}

ChPlanView::~ChPlanView()
{
    delete ui;
}

int ChPlanView::channelCount() const
{
    // Without a model the count is 0, so hasSeveralChannels is false and the remove actions go off
    // with no check of their own.
    return m_model ? m_model->channelCount(Models::ChPlanModel::AllChannels) : 0;
}

bool ChPlanView::hasSeveralChannels() const
{
    return channelCount() > 1;
}

void ChPlanView::setFile(Models::File *file)
{
    FileView::setFile(file);
    m_planFile = qobject_cast<Models::ChPlanFile *>(file);
    // A plan that could not be read again has no model: the view shows nothing and offers nothing.
    m_model = m_planFile ? m_planFile->model() : nullptr;
    {
        // Filling the field would otherwise run on_leName_textChanged, which could set a name on a
        // file that is only being shown.
        const QSignalBlocker blocker(ui->leName);
        ui->leName->setMaxLength(file ? file->maxTitleLength() : 0);
        ui->leName->setText(m_model ? file->readTitle() : QString());
    }
    ui->leName->setEnabled(m_model != nullptr);
    setViewModel(ui->tableView, m_model);
    if (m_model)
        selectWholeRow(ui->tableView, 0);
    keepHeaderTextsWhole(ui->tableView->horizontalHeader());
    // Setting a model gives the view a new selection model, so this connection is made for every
    // file and only after setViewModel; made earlier, it would stay with the previous selection
    // model.
    connect(ui->tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ChPlanView::channelListSelectionChanged);
    m_actionRemoveAllChannels->setEnabled(hasSeveralChannels());
    m_actionRemoveChannel->setEnabled(hasSeveralChannels());
    for (QAction *action : {m_actionAddChannel, m_actionInfo, m_actionEdit})
        action->setEnabled(m_model != nullptr);
}

bool ChPlanView::reload()
{
    const bool reloaded = FileView::reload();
    if (reloaded) {
        m_actionRemoveAllChannels->setEnabled(hasSeveralChannels());
        // The handler ignores its index and works from the current selection, so an invalid one is
        // enough to update the remove action after a reload.
        on_tableView_clicked(QModelIndex());
    }
    return reloaded;
}

bool ChPlanView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ui->tableView)
        return FileView::eventFilter(watched, event);
    // Returning true consumes the event, so the table does not also act on a key that was taken as
    // a command. Other events go on to the base class.
    switch (tableCommand(event)) {
    case TableCommand::Clear:
        clearList();
        return true;
    case TableCommand::Info:
        showInfo();
        return true;
    case TableCommand::Add:
        addChannel();
        return true;
    case TableCommand::Edit:
        editCurrentChannel();
        return true;
    case TableCommand::Remove:
        removeChannel();
        return true;
    case TableCommand::None:
        break;
    }
    return FileView::eventFilter(watched, event);
}

void ChPlanView::defaultFocus()
{
    ui->tableView->setFocus(Qt::OtherFocusReason);
}

void ChPlanView::editCurrentChannel()
{
    const QModelIndex current = ui->tableView->currentIndex();
    if (current.isValid())
        on_tableView_doubleClicked(current);
}

void ChPlanView::addChannel()
{
    if (!m_model)
        return;
    // New channels go after the lowest selected row on screen, the one with the highest number.
    // With rows 2 and 5 selected, after is 5; with nothing selected in a plan of ten channels, it
    // is 9, the last.
    QModelIndex highest;
    for (const QModelIndex &index : ui->tableView->selectionModel()->selectedRows(0))
        if (!highest.isValid() || index.row() > highest.row())
            highest = index;
    const int count = channelCount();
    const uint after = uint(highest.isValid() && highest.row() < count ? highest.row() : count - 1);
    // Asked before the dialog opens, so the user does not fill in a channel that the plan cannot
    // take.
    if (!m_model->canAddChannel(after)) {
        QMessageBox::information(this, tr("Operation failed", "dialog title"), tr("Can't create new channel"),
                                 QMessageBox::Ok);
        return;
    }
    auto *dialog = new AddChannelDialog(m_planFile, after, this);
    // show returns at once, so the outcome arrives through these signals: the new channel's index
    // to select, and the moment to update the view's state.
    connect(dialog, &AddChannelDialog::channelAdded, this, &ChPlanView::selectChannel);
    connect(dialog, &AddChannelDialog::canUpdate, this, &FileView::updateState);
    dialog->show();
}

void ChPlanView::on_tableView_doubleClicked(QModelIndex index)
{
    if (!m_model || !index.isValid())
        return;
    // The table row serves directly as the channel index, so the view has to show the channels in
    // plan order.
    auto *dialog = new EditChannelDialog(m_planFile, uint(index.row()), this);
    connect(dialog, &EditChannelDialog::channelIdxChanged, this, &ChPlanView::selectChannel);
    connect(dialog, &EditChannelDialog::canUpdate, this, &FileView::updateState);
    dialog->show();
}

void ChPlanView::removeChannel()
{
    if (!m_model)
        return;
    // Going from the highest row down keeps the remaining row numbers valid. With rows 2 and 5
    // selected, removing 2 first would turn 5 into 4, and the next pass would remove the wrong
    // channel.
    for (int row : selectedRowsDescending(ui->tableView->selectionModel())) {
        m_model->removeChannel(uint(row));
        m_planFile->refresh();
        onChannelRemoved(uint(row));
    }
}

void ChPlanView::onChannelRemoved(uint channelIdx)
{
    const int count = channelCount();
    // Selects the channel that moved into the gap, or the last one if the end was removed. With
    // four channels left, removing row 1 selects row 1, while removing row 4 selects row 3.
    selectWholeRow(ui->tableView, int(channelIdx) < count ? int(channelIdx) : count - 1);
    m_actionRemoveAllChannels->setEnabled(hasSeveralChannels());
    m_actionRemoveChannel->setEnabled(hasSeveralChannels());
}

void ChPlanView::clearList()
{
    if (!m_model)
        return;
    m_model->clear();
    m_planFile->refresh();
    m_actionRemoveAllChannels->setEnabled(false);
    m_actionRemoveChannel->setEnabled(false);
}

void ChPlanView::showInfo()
{
    if (!m_model)
        return;
    auto *dialog = new TableViewDialog(this);
    // TableViewDialog does not set this itself; without it, each closed dialog would stay in
    // memory until the view, its parent, is destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(m_planFile->displayName());
    dialog->setData(m_model->typeStatistics(), 2);
    // Has to follow setData, which builds a new table and hides both headers; giving labels shows
    // the horizontal one again.
    dialog->setHorizontalHeaderLabels({tr("Channel type"), tr("Count")});
    dialog->tableView()->setSelectionMode(QAbstractItemView::NoSelection);
    dialog->show();
}

void ChPlanView::selectChannel(uint channelIdx)
{
    selectWholeRow(ui->tableView, int(channelIdx));
    // An added channel can take the plan from one channel to two, which makes removing all
    // available.
    m_actionRemoveAllChannels->setEnabled(hasSeveralChannels());
}

void ChPlanView::channelListSelectionChanged(QItemSelection selected, QItemSelection)
{
    // selected holds only the cells newly selected by this change, not the whole selection. It is
    // empty when a click merely deselects a row, and on_tableView_clicked then decides from all
    // that is still selected.
    m_actionRemoveChannel->setEnabled(!selected.indexes().isEmpty() && hasSeveralChannels());
}

void ChPlanView::on_tableView_clicked(QModelIndex)
{
    m_actionRemoveChannel->setEnabled(!ui->tableView->selectionModel()->selectedIndexes().isEmpty() &&
                                      hasSeveralChannels());
}

void ChPlanView::on_leName_textChanged(QString arg1)
{
    // Against the plan's own name, so that typing the stored name back restores it.
    const QString name = NameValidator::storable(arg1);
    // The storable form is compared, not the raw text, so typing that comes out as the stored
    // title does not call setName.
    if (m_model && name != file()->readTitle())
        file()->setName(name);
}

void ChPlanView::on_tableView_customContextMenuRequested(QPoint pos)
{
    // The entries call the same methods as the toolbar and the keys, so the checks in those
    // methods cover the menu as well.
    popUpCellMenu(this, ui->tableView, pos,
                  {{tr("Add"), [this] { addChannel(); }},
                   {tr("Edit"), [this] { editCurrentChannel(); }},
                   {tr("Delete"), [this] { removeChannel(); }}});
}

} // namespace Views
} // namespace Ostrel
