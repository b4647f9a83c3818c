// The dialogs of a channel plan that edit one channel or add one or a run of channels: the
// channel's parameters as a one-column table over the plan model's working copy. OK assigns the
// copy back into the plan, Cancel leaves the plan as it was; both delete the dialog.
#pragma once

#include <QDialog>
#include <QPointer>

namespace Ostrel {
namespace Models {
class ChannelModel;
class ChPlanFile;
class ChPlanModel;
class RemoveInvisibleProxy;
} // namespace Models
namespace Views {

namespace Ui {
class AddChannelDialog;
class EditChannelDialog;
} // namespace Ui

class TableViewNoSearch;

class EditChannelDialog : public QDialog
{
    Q_OBJECT

public:
    EditChannelDialog(Models::ChPlanFile *file, uint channelIdx, QWidget *parent = nullptr);
    ~EditChannelDialog() override;

signals:
    void canUpdate();
    void channelIdxChanged(uint channelIdx);

public slots:
    void accept() override;
    void reject() override;

private:
    Ui::EditChannelDialog *ui;
    Models::ChPlanFile *file;
    QPointer<Models::ChannelModel> channelModel; // a child of the working copy
    Models::RemoveInvisibleProxy *proxy;
};

class AddChannelDialog : public QDialog
{
    Q_OBJECT

public:
    AddChannelDialog(Models::ChPlanFile *file, uint afterIdx, QWidget *parent = nullptr);
    ~AddChannelDialog() override;

signals:
    void canUpdate();
    void channelAdded(uint channelIdx);

public slots:
    void accept() override;
    void reject() override;
    void onChannelTypeChanged(uint typeIdx);
    void on_rbSingle_toggled(bool checked);
    void on_numberFrom_currentIndexChanged(int index);
    void on_numberTo_currentIndexChanged(int index);
    void on_count_valueChanged(int arg1);
    void on_gaps_toggled(bool checked);

private:
    // The count and its maximum for the current rows and gaps.
    void updateCount();

    Ui::AddChannelDialog *ui;
    Models::ChPlanFile *file;
    Models::ChPlanModel *workingCopy;
    QPointer<Models::ChannelModel> channelModel;
    Models::RemoveInvisibleProxy *proxy;
    bool mayAddTvChannels;
};

} // namespace Views
} // namespace Ostrel
