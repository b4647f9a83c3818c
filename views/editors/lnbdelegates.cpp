#include "editors/lnbdelegates.h"

#include "editors/namevalidator.h"

#include "constants.h"
#include "documents/lnbmodels.h"
#include "tree/treemodel.h"

#include <QComboBox>
#include <QSet>
#include <QVector>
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

// One entry of a parameter's list: its text and the value it writes.
struct Choice
{
    QString text;
    QVariant value;
};

// The LNB rows' lists; empty for a row without one.
QVector<Choice> lnbChoices(int parameter)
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

// An oscillator's lists, named by its model.
QVector<Choice> loChoices(const Models::LnbCfgLoModel *model, int parameter)
{
    QVector<Choice> entries;
    if (parameter == LoPolarization) {
        for (int i = 0; i <= 4; ++i)
            entries.append({model->polarizationName(i), i});
    } else if (parameter == LoSelecting) {
        for (int i = 0; i <= 1; ++i)
            entries.append({model->loSelectingName(i), i});
    }
    return entries;
}

// The editor of a cell for both delegates: the name's line edit, the list of choices (the entries
// outside allowed disabled by disable), or the frequency's spin box with suffix; none for a list
// without entries or a cell of another kind.
QWidget *makeEditor(const CustomDelegate *delegate, QWidget *parent, const QModelIndex &index,
                    const QVector<Choice> &choices, const QSet<int> &allowed,
                    void (*disable)(QComboBox *, const QSet<int> &), const QString &suffix)
{
    const QVariant kind = index.data(Models::DelegateRole);
    if (!kind.isValid())
        return nullptr;
    switch (kind.toInt()) {
    case TextKind: {
        auto *edit = new QLineEdit(parent);
        edit->setMaxLength(index.data(Models::MaxValueRole).toInt());
        NameValidator::attach(edit);
        return edit;
    }
    case ChoiceKind: {
        if (choices.isEmpty())
            return nullptr;
        auto *combo = new QComboBox(parent);
        for (const Choice &entry : choices)
            combo->addItem(entry.text, entry.value);
        disable(combo, allowed);
        QObject::connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), delegate,
                         &CustomDelegate::commitSenderData);
        return combo;
    }
    case FrequencyKind: {
        QSpinBox *spin = frequencyBox(parent, index, suffix);
        QObject::connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), delegate,
                         &CustomDelegate::commitSenderData);
        return spin;
    }
    default:
        return nullptr;
    }
}
} // namespace

// --- LnbCfgDelegate --------------------------------------------------------------------------------

LnbCfgDelegate::LnbCfgDelegate(QObject *parent) : CustomDelegate(parent) {}

LnbCfgDelegate::~LnbCfgDelegate() = default;

QWidget *LnbCfgDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                      const QModelIndex &index) const
{
    return makeEditor(this, parent, index, lnbChoices(index.data(Models::IdRole).toInt()), QSet<int>(),
                      &CustomDelegate::disableEntriesOutside, tr(" MHz"));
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

// No editor without a model, nor for a text: an oscillator has no name.
QWidget *LnbCfgLoDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &index) const
{
    if (loModel == nullptr || index.data(Models::DelegateRole).toInt() == TextKind)
        return nullptr;
    const int parameter = index.data(Models::IdRole).toInt();
    return makeEditor(this, parent, index, loChoices(loModel, parameter), loModel->allowedValues(parameter),
                      &CustomDelegate::disableEntriesOutside, tr(" MHz"));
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
