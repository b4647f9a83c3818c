// The delegates of the limit tables, of a channel's parameter column and of a satellite's name
// and orbital position. Limits and the channel frequency are written as they change, the other
// channel values when their editor closes; a value that did not change is never written.
#pragma once

#include "editors/customdelegate.h"

namespace Ostrel {
namespace Models {
class ChannelModel;
}
namespace Views {

class LmPlanParameterDelegate : public CustomDelegate
{
    Q_OBJECT

public:
    // column 0 opens a switched-off limit at its lowest value, column 1 at its highest.
    LmPlanParameterDelegate(QObject *parent, int column);
    ~LmPlanParameterDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    QString displayText(const QVariant &value, const QLocale &locale) const override;

private:
    int column;
};

class ChPlanParameterDelegate : public CustomDelegate
{
    Q_OBJECT

public:
    ChPlanParameterDelegate(Models::ChannelModel *model, QObject *parent = nullptr);
    ~ChPlanParameterDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    QString displayText(const QVariant &value, const QLocale &locale) const override;

private:
    Models::ChannelModel *channelModel;
};

class SatParameterDelegate : public CustomDelegate
{
    Q_OBJECT

public:
    explicit SatParameterDelegate(QObject *parent = nullptr);
    ~SatParameterDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

} // namespace Views
} // namespace Ostrel
