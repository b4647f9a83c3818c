// The tab of a channel plan: the plan's name and a read-only table of its channels, with commands
// to add channels, edit one, remove the selected ones, clear the plan and count channels by type.
// Adding and editing go through the channel dialogs; nothing reaches the drive before Save.
#pragma once

#include "documentviews/fileview.h"

#include <QItemSelection>
#include <QModelIndex>

namespace Ostrel {
namespace Models {
class ChPlanFile;
class ChPlanModel;
} // namespace Models

namespace Views {

namespace Ui {
class ChPlanView;
}

class ChPlanView : public FileView
{
    Q_OBJECT

public:
    explicit ChPlanView(QWidget *parent = nullptr);
    ~ChPlanView() override;

    void setFile(Models::File *file) override;
    bool reload() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void defaultFocus() override;
    void editCurrentChannel();
    void addChannel();
    void removeChannel();
    void clearList();
    void showInfo();
    void on_tableView_doubleClicked(QModelIndex index);
    void on_tableView_clicked(QModelIndex index);
    void on_leName_textChanged(QString arg1);
    void channelListSelectionChanged(QItemSelection selected, QItemSelection deselected);
    void selectChannel(uint channelIdx);
    void onChannelRemoved(uint channelIdx);
    void on_tableView_customContextMenuRequested(QPoint pos);

private:
    bool hasSeveralChannels() const;
    int channelCount() const;

    Models::ChPlanFile *m_planFile = nullptr;
    Models::ChPlanModel *m_model = nullptr;
    Ui::ChPlanView *ui;
    QAction *m_actionAddChannel;
    QAction *m_actionRemoveChannel;
    QAction *m_actionRemoveAllChannels;
    QAction *m_actionInfo;
    QAction *m_actionEdit;
};

} // namespace Views
} // namespace Ostrel
