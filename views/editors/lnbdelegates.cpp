#include "editors/lnbdelegates.h"

#include "editors/namevalidator.h"

#include "constants.h"
#include "documents/lnbmodels.h"
#include "tree/treemodel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace Ostrel {
namespace Views {

namespace {
enum Kind
{
    TextKind = 1,
    ChoiceKind = 2,
    FrequencyKind = 3
};
enum LoParameter
{
    LoPolarization = 3,
    LoSelecting = 4
};

// The option tables of the LNB rows 1-7; row 8 (slot number) has its own two entries.
const Constants::NameTable *lnbOptions(int parameter)
{
    switch (parameter) {
    case 1:
        return &Constants::lnbTypeNames;
    case 2:
        return &Constants::heterodyneSelectingNames;
    case 3:
        return &Constants::polarizationSelectingNames;
    case 4:
        return &Constants::switchOrderNames;
    case 5:
        return &Constants::diseqc10InputNames;
    case 6:
        return &Constants::diseqc11InputNames;
    case 7:
        return &Constants::toneBurstInputNames;
    default:
        return nullptr;
    }
}

QSpinBox *frequencyBox(QWidget *parent, const QModelIndex &index, const QString &suffix)
{
    auto *spin = new QSpinBox(parent);
    spin->setMinimum(index.data(Models::MinValueRole).toInt());
    spin->setMaximum(index.data(Models::MaxValueRole).toInt());
    spin->setSingleStep(1);
    spin->setSuffix(suffix);
    return spin;
}

// The editor's value for the model; invalid when there is nothing to write.
QVariant editorValue(QWidget *editor, const QModelIndex &index)
{
    const QVariant kind = index.data(Models::DelegateRole);
    if (!kind.isValid())
        return QVariant();
    switch (kind.toInt()) {
    case TextKind:
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            return NameValidator::storable(edit->text());
        break;
    case ChoiceKind:
        // Without a current entry the list shows a value it does not offer: that value stays.
        if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->currentIndex() >= 0)
            return combo->currentData(Qt::UserRole).toInt();
        break;
    case FrequencyKind:
        if (auto *spin = qobject_cast<QSpinBox *>(editor))
            return spin->value();
        break;
    default:
        break;
    }
    return QVariant();
}

// What both delegates fill: the list's entry, the spin box's value (and the LNB name's text).
void fillEditor(QWidget *editor, const QModelIndex &index, void (*select)(QComboBox *, int))
{
    const QVariant kind = index.data(Models::DelegateRole);
    if (!kind.isValid())
        return;
    const QVariant value = index.data(Qt::EditRole);
    switch (kind.toInt()) {
    case TextKind:
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(value.toString());
        break;
    case ChoiceKind:
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            select(combo, value.toInt());
        break;
    case FrequencyKind:
        if (auto *spin = qobject_cast<QSpinBox *>(editor))
            spin->setValue(value.toInt());
        break;
    default:
        break;
    }
}

void writeEditorValue(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index)
{
    const QVariant value = editorValue(editor, index);
    if (value.isValid() && value != index.data(Qt::EditRole))
        model->setData(index, value, Qt::EditRole);
}
} // namespace

// --- LnbCfgDelegate --------------------------------------------------------------------------------

LnbCfgDelegate::LnbCfgDelegate(QObject *parent) : CustomDelegate(parent) {}

LnbCfgDelegate::~LnbCfgDelegate() = default;

QWidget *LnbCfgDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                      const QModelIndex &index) const
{
    const QVariant kind = index.data(Models::DelegateRole);
    if (!kind.isValid())
        return nullptr;
    const int parameter = index.data(Models::IdRole).toInt();
    switch (kind.toInt()) {
    case TextKind: {
        auto *edit = new QLineEdit(parent);
        edit->setMaxLength(index.data(Models::MaxValueRole).toInt());
        NameValidator::attach(edit);
        return edit;
    }
    case ChoiceKind: {
        auto *combo = new QComboBox(parent);
        if (const Constants::NameTable *options = lnbOptions(parameter)) {
            for (int i = 0; i < options->size(); ++i)
                combo->addItem(options->translated(i), uint(i));
        } else if (parameter == 8) {
            combo->addItem(QStringLiteral("4"), 4);
            combo->addItem(QStringLiteral("8"), 8);
        } else {
            delete combo;
            return nullptr;
        }
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CustomDelegate::commitSenderData);
        return combo;
    }
    case FrequencyKind: {
        QSpinBox *spin = frequencyBox(parent, index, tr(" MHz"));
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &CustomDelegate::commitSenderData);
        return spin;
    }
    default:
        return nullptr;
    }
}

void LnbCfgDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const Filling filling(this);
    if (!showsAlready(editor, editorValue(editor, index) == index.data(Qt::EditRole)))
        fillEditor(editor, index, &CustomDelegate::selectData);
}

void LnbCfgDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    writeEditorValue(editor, model, index);
}

// --- LnbCfgLoDelegate ------------------------------------------------------------------------------

LnbCfgLoDelegate::LnbCfgLoDelegate(Models::LnbCfgLoModel *model, QObject *parent)
    : CustomDelegate(parent), loModel(model)
{
}

LnbCfgLoDelegate::~LnbCfgLoDelegate() = default;

QWidget *LnbCfgLoDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &index) const
{
    const QVariant kind = index.data(Models::DelegateRole);
    if (!kind.isValid() || loModel == nullptr)
        return nullptr;
    const int parameter = index.data(Models::IdRole).toInt();
    switch (kind.toInt()) {
    case ChoiceKind: {
        const QSet<int> allowed = loModel->allowedValues(parameter);
        auto *combo = new QComboBox(parent);
        if (parameter == LoPolarization) {
            for (int i = 0; i <= 4; ++i)
                combo->addItem(loModel->polarizationName(i), i);
        } else if (parameter == LoSelecting) {
            for (int i = 0; i <= 1; ++i)
                combo->addItem(loModel->loSelectingName(i), i);
        } else {
            delete combo;
            return nullptr;
        }
        disableEntriesOutside(combo, allowed);
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CustomDelegate::commitSenderData);
        return combo;
    }
    case FrequencyKind: {
        QSpinBox *spin = frequencyBox(parent, index, tr(" MHz"));
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &CustomDelegate::commitSenderData);
        return spin;
    }
    default:
        return nullptr;
    }
}

void LnbCfgLoDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const Filling filling(this);
    if (!showsAlready(editor, editorValue(editor, index) == index.data(Qt::EditRole)))
        fillEditor(editor, index, &CustomDelegate::selectData);
}

void LnbCfgLoDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    writeEditorValue(editor, model, index);
}

} // namespace Views
} // namespace Ostrel
