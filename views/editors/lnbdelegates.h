// The delegates of an LNB's parameter column and of a local oscillator's column: the name as a
// line edit (written when it closes), the choices as lists and the frequencies as spin boxes
// (written at once). Both make, fill and write their editors alike (lnbdelegates.cpp); they differ
// in their lists, and choices the oscillator model forbids stay listed, disabled.
#pragma once

#include "editors/customdelegate.h"

namespace Ostrel {
namespace Models {
class LnbCfgLoModel;
}
namespace Views {

class LnbCfgDelegate : public CustomDelegate
{
    Q_OBJECT

public:
    explicit LnbCfgDelegate(QObject *parent = nullptr);
    ~LnbCfgDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

class LnbCfgLoDelegate : public CustomDelegate
{
    Q_OBJECT

public:
    LnbCfgLoDelegate(Models::LnbCfgLoModel *model, QObject *parent = nullptr);
    ~LnbCfgLoDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    Models::LnbCfgLoModel *loModel;
};

} // namespace Views
} // namespace Ostrel
