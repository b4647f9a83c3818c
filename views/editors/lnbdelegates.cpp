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
// The LNB's slot number row, and the oscillator's list rows.
constexpr int SlotCountParameter = 8;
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

// What the delegates fill: the list's entry, the spin box's value (and the LNB name's text).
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
        const QVector<Choice> entries = choices(parameter);
        if (entries.isEmpty())
            return nullptr;
        auto *combo = new QComboBox(parent);
        for (const Choice &entry : entries)
            combo->addItem(entry.text, entry.value);
        disableEntriesOutside(combo, allowedValues(parameter));
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CustomDelegate::commitSenderData);
        return combo;
    }
    case FrequencyKind: {
        QSpinBox *spin = frequencyBox(parent, index, frequencySuffix());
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

QVector<LnbCfgDelegate::Choice> LnbCfgDelegate::choices(int parameter) const
{
    QVector<Choice> entries;
    if (const Constants::NameTable *options = lnbOptions(parameter)) {
        for (int i = 0; i < options->size(); ++i)
            entries.append({options->translated(i), uint(i)});
    } else if (parameter == SlotCountParameter) {
        entries = {{QStringLiteral("4"), 4}, {QStringLiteral("8"), 8}};
    }
    return entries;
}

QSet<int> LnbCfgDelegate::allowedValues(int) const
{
    return QSet<int>();
}

QString LnbCfgDelegate::frequencySuffix() const
{
    return tr(" MHz");
}

// --- LnbCfgLoDelegate ------------------------------------------------------------------------------

LnbCfgLoDelegate::LnbCfgLoDelegate(Models::LnbCfgLoModel *model, QObject *parent)
    : LnbCfgDelegate(parent), loModel(model)
{
}

LnbCfgLoDelegate::~LnbCfgLoDelegate() = default;

QWidget *LnbCfgLoDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    if (loModel == nullptr || index.data(Models::DelegateRole).toInt() == TextKind)
        return nullptr;
    return LnbCfgDelegate::createEditor(parent, option, index);
}

QVector<LnbCfgDelegate::Choice> LnbCfgLoDelegate::choices(int parameter) const
{
    QVector<Choice> entries;
    if (parameter == LoPolarization) {
        for (int i = 0; i <= 4; ++i)
            entries.append({loModel->polarizationName(i), i});
    } else if (parameter == LoSelecting) {
        for (int i = 0; i <= 1; ++i)
            entries.append({loModel->loSelectingName(i), i});
    }
    return entries;
}

QSet<int> LnbCfgLoDelegate::allowedValues(int parameter) const
{
    return loModel->allowedValues(parameter);
}

QString LnbCfgLoDelegate::frequencySuffix() const
{
    return tr(" MHz");
}

} // namespace Views
} // namespace Ostrel
