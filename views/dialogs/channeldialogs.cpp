/*
 * Edits one channel of a plan, or adds one or a range of them, on a working copy taken from the
 * file's model. Accepting ends any open cell edit, applies the working copy and signals the
 * result; rejecting signals canUpdate without applying. In the adding dialog the two row lists and
 * the count describe one range, and their slots keep them in step. Both dialogs delete themselves
 * once closed, so they must be created with new.
 */
#include "dialogs/channeldialogs.h"

#include "editors/parameterdelegates.h"
#include "widgets/tableviews.h"
#include "widgets/dialoghold.h"
#include "widgets/messagebox.h"

#include "documents/channelmodel.h"
#include "documents/chplanfile.h"
#include "documents/chplanmodel.h"
#include "documents/tvsystem.h"
#include "tree/treemodel.h"

#include "ui_addchanneldialog.h"
#include "ui_editchanneldialog.h"

#include <QHeaderView>

namespace Ostrel {
namespace Views {

namespace {

// Values of the channel model's type index. Only the FM one rules out adding several channels; the
// analog one replaces it when that mode is entered.
constexpr uint fmRadioType = 2;
constexpr uint analogType = 0;

void showChannel(QTableView *table, Models::RemoveInvisibleProxy *proxy, Models::ChannelModel *model)
{
    proxy->setSourceModel(model);
    table->setModel(proxy);
    // A view takes no ownership of its delegates, so the table is made the parent that frees this
    // one.
    table->setItemDelegateForColumn(0, new ChPlanParameterDelegate(model, table));
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    proxy->invalidate();
    keepRoomForEditors(table, 0);
}

// Taking the focus ends the edit of an open cell editor, which commits what it shows.
void finishCellEdit(QTableView *table)
{
    table->setFocus(Qt::OtherFocusReason);
}

} // namespace

// --- EditChannelDialog -----------------------------------------------------------------------------

EditChannelDialog::EditChannelDialog(Models::ChPlanFile *file, uint channelIdx, QWidget *parent)
    : QDialog(parent), ui(new Ui::EditChannelDialog), file(file), proxy(new Models::RemoveInvisibleProxy)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    channelModel = file->model()->workingCopy()->createChannelModel(channelIdx);
    showChannel(ui->tableView, proxy, channelModel);
}

EditChannelDialog::~EditChannelDialog()
{
    // Taken apart from the view inwards: the table lets go of the proxy before it is deleted, and
    // the proxy goes before its source model. The proxy has no parent, so nothing else frees it.
    ui->tableView->setModel(nullptr);
    delete proxy;
    if (channelModel)
        channelModel->deleteLater();
    delete ui;
}

void EditChannelDialog::accept()
{
    // Must come before the working copy is applied, or a value still open in an editor would be
    // left out.
    finishCellEdit(ui->tableView);
    file->model()->applyWorkingCopy();
    emit channelIdxChanged(channelModel->channelIndex());
    emit canUpdate();
    emit file->model()->layoutChanged();
    QDialog::accept();
    deleteLater();
}

void EditChannelDialog::reject()
{
    emit canUpdate();
    QDialog::reject();
    deleteLater();
}

// --- AddChannelDialog ------------------------------------------------------------------------------

AddChannelDialog::AddChannelDialog(Models::ChPlanFile *file, uint afterIdx, QWidget *parent)
    : QDialog(parent), ui(new Ui::AddChannelDialog), file(file), workingCopy(file->model()->workingCopy()),
      proxy(new Models::RemoveInvisibleProxy)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    {
        const Models::TvSystem system;
        // Filling an empty combo box selects its first row and signals it. Unblocked, the slots
        // that setupUi connected by name would compute a range while the other list is still
        // empty.
        const QSignalBlocker blockFrom(ui->numberFrom);
        const QSignalBlocker blockTo(ui->numberTo);
        ui->numberFrom->addItems(system.channelIds());
        ui->numberTo->addItems(system.channelIds());
        ui->count->setRange(1, system.channelCount());
    }
    ui->rbSingle->setChecked(true);
    // Asked before the new channel joins the working copy below, so the answer does not count it.
    // It is kept because each later type change needs it again.
    mayAddTvChannels = workingCopy->canAddTvChannel();
    ui->rbSeveral->setEnabled(mayAddTvChannels);
    ui->grbSeveral->hide();
    channelModel = workingCopy->createChannelModel(uint(workingCopy->addChannelAfter(afterIdx)));
    connect(channelModel, &Models::ChannelModel::typeChanged, this, &AddChannelDialog::onChannelTypeChanged);
    showChannel(ui->tableView, proxy, channelModel);
}

AddChannelDialog::~AddChannelDialog()
{
    ui->tableView->setModel(nullptr);
    delete proxy;
    if (channelModel)
        channelModel->deleteLater();
    delete ui;
}

void AddChannelDialog::onChannelTypeChanged(uint typeIdx)
{
    ui->rbSeveral->setEnabled(typeIdx != fmRadioType && mayAddTvChannels);
}

void AddChannelDialog::on_rbSingle_toggled(bool checked)
{
    if (!checked) {
        // The range starts at the row of the channel edited so far. An FM channel is turned into
        // an analog one before FM is excluded from the model.
        ui->numberFrom->setCurrentIndex(int(workingCopy->systemRowOfChannel(channelModel->channelIndex())));
        if (uint(channelModel->channelType()) == fmRadioType)
            channelModel->setType(analogType);
    }
    channelModel->setRangeMode(!checked);
    channelModel->setFmExcluded(!checked);
    ui->grbSeveral->setVisible(!checked);
    proxy->invalidate();
}

void AddChannelDialog::updateCount()
{
    const int from = ui->numberFrom->currentIndex();
    const int to = ui->numberTo->currentIndex();
    const int rows = ui->numberFrom->count();
    // With gaps every second row counts, the first included. For 10 rows, from 3 and to 8, the
    // rows are 3, 5 and 7: (8 - 3 + 2) / 2 = 3, and at most (10 - 3 + 1) / 2 = 4 fit. The maximum
    // is set first because the spin box clamps its value to it.
    if (ui->gaps->isChecked()) {
        ui->count->setMaximum((rows - from + 1) / 2);
        ui->count->setValue((to - from + 2) / 2);
    } else {
        ui->count->setMaximum(rows - from);
        ui->count->setValue(to - from + 1);
    }
}

void AddChannelDialog::on_numberFrom_currentIndexChanged(int index)
{
    if (ui->numberTo->currentIndex() < index)
        ui->numberTo->setCurrentIndex(index);
    updateCount();
}

void AddChannelDialog::on_numberTo_currentIndexChanged(int index)
{
    if (ui->numberFrom->currentIndex() > index)
        ui->numberFrom->setCurrentIndex(index);
    const int from = ui->numberFrom->currentIndex();
    const int to = ui->numberTo->currentIndex();
    // The maximum depends on the first row alone, so only the value changes here.
    ui->count->setValue(ui->gaps->isChecked() ? (to - from + 2) / 2 : to - from + 1);
}

void AddChannelDialog::on_gaps_toggled(bool)
{
    updateCount();
}

void AddChannelDialog::on_count_valueChanged(int arg1)
{
    int from = ui->numberFrom->currentIndex();
    const int to = ui->numberTo->currentIndex();
    int span = arg1;
    if (ui->gaps->isChecked()) {
        // With gaps, two end rows give the same count: from 0, both 4 and 5 mean 3 channels.
        // Returning keeps an end the user chose at 5, which the span of 2 * 3 - 1 = 5 rows would
        // pull back to 4.
        if ((to - from + 2) / 2 == arg1)
            return;
        span = 2 * arg1 - 1;
    }
    const int rows = ui->numberFrom->count();
    int newTo = from + span - 1;
    // A span running past the last row is moved back whole: with 10 rows, from 8 and a span of 5,
    // the range becomes 5 to 9.
    if (newTo >= rows) {
        newTo = rows - 1;
        from = rows - span;
    }
    ui->numberFrom->setCurrentIndex(from);
    ui->numberTo->setCurrentIndex(newTo);
}

void AddChannelDialog::accept()
{
    // Given again while the warning about the channels not added is on the stack: the channels are
    // added once, and the accept under way closes the dialog.
    if (DialogHold::putOff(this, QDialog::Accepted))
        return;
    finishCellEdit(ui->tableView);
    int lastIdx = int(channelModel->channelIndex());
    int failed = 0;
    int requested = 0;
    if (ui->rbSeveral->isChecked()) {
        // The edited channel serves as the pattern: it is copied first, then removed, so that it
        // does not stay in the plan beside the channels made from it. The copy belongs to this
        // method, which frees it after the loop.
        tChannel *channelTemplate = workingCopy->copyChannel(channelModel->channelIndex());
        workingCopy->removeChannel(channelModel->channelIndex());
        bool insert = true;
        for (int row = ui->numberFrom->currentIndex(); row <= ui->numberTo->currentIndex(); ++row) {
            if (insert) {
                ++requested;
                lastIdx = workingCopy->insertChannel(channelTemplate, uint(row));
                if (lastIdx == -1)
                    ++failed;
            }
            // Flipping after each row makes rows 3 to 8 try 3, 5 and 7, matching the count shown.
            if (ui->gaps->isChecked())
                insert = !insert;
        }
        Models::ChPlanModel::freeChannel(channelTemplate);
    }
    file->model()->applyWorkingCopy();
    emit canUpdate();
    // In a range, lastIdx holds the result of the latest insertion, and -1 is no index to report.
    if (lastIdx != -1)
        emit channelAdded(uint(lastIdx));
    emit file->model()->layoutChanged();
    // Shown after the plan is updated and before the dialog closes, so the dialog can still be its
    // parent.
    if (failed > 0)
        MessageBox::warning(this, tr("Warning", "dialog title"),
                            tr("%1 of the %2 requested channels could not be added.", "dialog message")
                                .arg(failed)
                                .arg(requested),
                            QDialogButtonBox::Ok);
    QDialog::accept();
    deleteLater();
}

void AddChannelDialog::reject()
{
    if (DialogHold::putOff(this, QDialog::Rejected))
        return;
    emit canUpdate();
    QDialog::reject();
    deleteLater();
}

} // namespace Views
} // namespace Ostrel
