// The delegate of a transponder's parameter column: choice lists for polarization, standard,
// modulation and FEC, spin boxes for frequency and symbol rate, the PLS editor and the DLNB IF
// with its off state (4294967295). Only values that differ are written.
#pragma once

#include "editors/customdelegate.h"

namespace Ostrel {
namespace Models {
class TpModel;
}
namespace Views {

class TpParameterDelegate : public CustomDelegate
{
    Q_OBJECT

public:
    TpParameterDelegate(Models::TpModel *model, QObject *parent = nullptr);
    ~TpParameterDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    // What the editor holds, as the model takes it; invalid when there is nothing to write.
    QVariant editorValue(QWidget *editor, const QModelIndex &index) const;

    Models::TpModel *tpModel;
};

} // namespace Views
} // namespace Ostrel
