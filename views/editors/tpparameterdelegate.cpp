/*
 * Builds, fills and reads the editor of one parameter cell, choosing each time by the number the
 * index gives under DelegateRole. createEditor makes the widget and connects its commits,
 * setEditorData brings the model's value in, and setModelData writes back what differs. The latter
 * two both read the editor through editorValue, so a kind must be handled alike in all of these
 * switches. The combo and the on/off box commit on each change they signal, the PLS editor when
 * its edit is done.
 */
#include "editors/tpparameterdelegate.h"

#include "editors/onoffeditors.h"
#include "editors/plswidget.h"

#include "documents/tpmodels.h"
#include "tree/treemodel.h"

#include <QComboBox>
#include <QSpinBox>

namespace Ostrel {
namespace Views {

namespace {
enum Kind
{
    // These numbers are matched against what the model returns under DelegateRole, so they cannot
    // be renumbered here alone; any other number gets no editor.
    ChoiceKind = 2,
    FrequencyKind = 3,
    SymbolRateKind = 4,
    PlsKind = 6,
    IfKind = 7
};
const quint64 kIfOff = 4294967295u;
} // namespace

TpParameterDelegate::TpParameterDelegate(Models::TpModel *model, QObject *parent)
    : CustomDelegate(parent), tpModel(model)
{
}

TpParameterDelegate::~TpParameterDelegate() = default;

QWidget *TpParameterDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &index) const
{
    if (!index.data(Qt::DisplayRole).isValid())
        return nullptr;
    const int minimum = index.data(Models::MinValueRole).toInt();
    const int maximum = index.data(Models::MaxValueRole).toInt();
    switch (index.data(Models::DelegateRole).toInt()) {
    case ChoiceKind: {
        auto *combo = new QComboBox(parent);
        const int parameter = index.data(Models::IdRole).toInt();
        const QStringList names = tpModel ? tpModel->optionNames(parameter) : QStringList();
        for (int i = 0; i < names.size(); ++i)
            combo->addItem(names[i], i);
        // Each entry carries its place in optionNames as data, so with the first one gone, row 0
        // holds 1. Reading must therefore go through the data, not the row.
        if (parameter == Models::TpStandard && combo->count() > 0)
            combo->removeItem(0);
        // Connected after the filling, since the first addItem already makes an entry current and
        // would emit the signal.
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CustomDelegate::commitSenderData);
        return combo;
    }
    case FrequencyKind:
    case SymbolRateKind: {
        auto *spin = new QSpinBox(parent);
        spin->setMinimum(minimum);
        spin->setMaximum(maximum);
        spin->setSingleStep(index.data(Models::StepValueRole).toInt());
        spin->setSuffix(index.data(Models::DelegateRole).toInt() == FrequencyKind ? tr(" MHz") : tr(" kSps"));
        return spin;
    }
    case PlsKind: {
        auto *pls = new PlsWidget(parent);
        pls->setMinimum(int(index.data(Models::MinValueRole).toUInt()));
        pls->setMaximum(int(index.data(Models::MaxValueRole).toUInt()));
        pls->setOffValue(0);
        watchComposite(pls);
        // createEditor is const, while the commit goes through a non-const pointer. Only
        // editingDone is connected, so stepping the code does not by itself commit it here.
        auto *self = const_cast<TpParameterDelegate *>(this);
        connect(pls, &PlsWidget::editingDone, self, [self, pls] { self->commitAndClose(pls); });
        return pls;
    }
    case IfKind: {
        auto *onOff = new OnOffSpinBox(parent);
        onOff->setMinimum(int(index.data(Models::MinValueRole).toUInt()));
        onOff->setMaximum(int(index.data(Models::MaxValueRole).toUInt()));
        onOff->setOffValue(QVariant::fromValue(kIfOff));
        watchComposite(onOff);
        connect(onOff, &OnOffSpinBox::valueChanged, this, &CustomDelegate::commitSenderData);
        return onOff;
    }
    default:
        return nullptr;
    }
}

void TpParameterDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // In scope until the return, so it spans all the setters below; changing the combo or the
    // on/off box can fire signals that createEditor connected to a commit.
    const Filling filling(this);
    const QVariant value = index.data(Qt::EditRole);
    if (showsAlready(editor, editorValue(editor, index) == value))
        return;
    switch (index.data(Models::DelegateRole).toInt()) {
    case ChoiceKind:
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            selectData(combo, value.toInt());
        break;
    case FrequencyKind:
    case SymbolRateKind:
        if (auto *spin = qobject_cast<QSpinBox *>(editor))
            spin->setValue(value.toInt());
        break;
    case PlsKind:
        if (auto *pls = qobject_cast<PlsWidget *>(editor))
            pls->setValue(int(value.toUInt()));
        break;
    case IfKind:
        if (auto *onOff = qobject_cast<OnOffSpinBox *>(editor)) {
            // The value before the switch: switching on gives the spin box the focus, and the
            // value it holds then is the one Escape goes back to.
            if (value.toUInt() == kIfOff) {
                // Off is no number for the spin box: 4294967295 cast to int is -1. The minimum
                // goes in instead, so the box holds a value within its range when switched on.
                onOff->setValue(onOff->minimum());
                onOff->setOff(true);
            } else {
                onOff->setValue(int(value.toUInt()));
                onOff->setOff(false);
            }
        }
        break;
    default:
        break;
    }
}

QVariant TpParameterDelegate::editorValue(QWidget *editor, const QModelIndex &index) const
{
    switch (index.data(Models::DelegateRole).toInt()) {
    case ChoiceKind:
        // A combo without a current entry shows a value it does not offer: that value stays.
        if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->currentIndex() >= 0)
            return combo->currentData(Qt::UserRole);
        break;
    case FrequencyKind:
    case SymbolRateKind:
        if (auto *spin = qobject_cast<QSpinBox *>(editor))
            return spin->value();
        break;
    case PlsKind:
        if (auto *pls = qobject_cast<PlsWidget *>(editor))
            return pls->value();
        break;
    case IfKind:
        if (auto *onOff = qobject_cast<OnOffSpinBox *>(editor))
            return onOff->value();
        break;
    default:
        break;
    }
    // Reached by an unknown kind, an editor of another class or a combo with no current entry;
    // setModelData then leaves the model alone.
    return QVariant();
}

void TpParameterDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const
{
    const QVariant value = editorValue(editor, index);
    if (value.isValid())
        writeIfChanged(model, index, value, index.data(Qt::EditRole));
}

} // namespace Views
} // namespace Ostrel
