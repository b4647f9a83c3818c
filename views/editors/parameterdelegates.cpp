/*
 * Builds, fills and reads back the cell editors for limits, channel values and satellite data. The
 * model steers this through item roles: BerValueRole picks between the two limit editors, and
 * DelegateRole carries a Kind number for channels and satellites. setEditorData first checks
 * whether the editor already shows the stored value, while setModelData makes the reverse
 * comparison before it writes. Both must convert values in the same way, or an untouched cell
 * would look changed. Editors that commit while open are connected after their ranges and lists
 * are set, so that this setup is not taken for input.
 */
#include "editors/parameterdelegates.h"

#include "editors/namevalidator.h"
#include "editors/onoffeditors.h"
#include "editors/orbposwidget.h"
#include "editors/spinboxes.h"

#include "constants.h"
#include "documents/channelmodel.h"
#include "documents/tvsystem.h"
#include "tree/treemodel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSortFilterProxyModel>

#include <cmath>

namespace Ostrel {
namespace Views {

namespace {
// Marks a switched-off limit in the model. Both limit editors get it as their off value, so no
// separate flag is needed: it is read, compared and written like a limit.
const int kLimitOff = 0x7FFFFFF8;

// These numbers must match what the models answer for DelegateRole. None is 0, so a role without a
// value, which toInt() turns into 0, ends in a default branch.
enum Kind
{
    TextKind = 1,
    ChoiceKind = 2,
    FrequencyKind = 3,
    SymbolRateKind = 4,
    OrbitalPositionKind = 5
};

// Hertz as the channel model hands them over (offsets are negative numbers in an unsigned
// variant), read back as the signed number they are.
qint32 signedHertz(const QVariant &value)
{
    // The cut to 32 bits restores the sign: -125000 held as 4294842296 comes back as -125000, and
    // a variant that holds the negative number itself gives the same result.
    return qint32(quint32(value.toLongLong()));
}

// The channel model takes hertz as unsigned numbers and reads the offsets back as signed.
QVariant hertzForModel(qint32 hertz)
{
    return QVariant(uint(quint32(hertz)));
}

QString berText(int exponent)
{
    // Pads to two digits: 3 gives 1E-03 and 10 gives 1E-10.
    return QStringLiteral("1E-%1").arg(exponent, 2, 10, QLatin1Char('0'));
}

// The channel editor shows the cell's stored value.
bool showsChannelValue(QWidget *editor, int kind, const QVariant &stored)
{
    // An editor of the wrong class, a kind not listed here or a combo box without a selection
    // counts as not showing the value.
    switch (kind) {
    case ChoiceKind: {
        auto *combo = qobject_cast<QComboBox *>(editor);
        return combo && combo->currentIndex() >= 0 && combo->currentData().toInt() == stored.toInt();
    }
    case TextKind: {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        return edit && NameValidator::storable(edit->text()) == stored.toString();
    }
    case FrequencyKind: {
        auto *spin = qobject_cast<FrequencySpinBox *>(editor);
        return spin && spin->frequency() == signedHertz(stored);
    }
    case SymbolRateKind: {
        auto *spin = qobject_cast<SymbolRateSpinBox *>(editor);
        return spin && spin->symbolRate() == stored.toUInt();
    }
    default:
        return false;
    }
}

// Null means that the row has no name table. createEditor then builds the lists for NumberRow and
// BandwidthRow itself and opens no choice editor for other rows.
const Constants::NameTable *channelOptions(int row)
{
    using Row = Models::ChannelModel::Row;
    switch (row) {
    case Row::TypeRow:
        return &Constants::channelTypeNames;
    case Row::StandardRow:
        return &Constants::standardNames;
    case Row::ColorSystemRow:
        return &Constants::colorSystemNames;
    case Row::AudioRow:
        return &Constants::audioNames;
    case Row::SnrMethodRow:
        return &Constants::snrMethodNames;
    case Row::ConstellationRow:
        return &Constants::qamNames;
    default:
        return nullptr;
    }
}
} // namespace

// --- LmPlanParameterDelegate -----------------------------------------------------------------------

LmPlanParameterDelegate::LmPlanParameterDelegate(QObject *parent, int column)
    : CustomDelegate(parent), column(column)
{
}

LmPlanParameterDelegate::~LmPlanParameterDelegate() = default;

QWidget *LmPlanParameterDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                               const QModelIndex &index) const
{
    if (!index.data(Qt::DisplayRole).isValid())
        return nullptr;
    const int minimum = index.data(Models::MinValueRole).toInt();
    const int maximum = index.data(Models::MaxValueRole).toInt();
    // setEditorData and setModelData repeat this test to know which editor they were given, so the
    // condition must stay the same in all three.
    if (!index.data(Models::BerValueRole).isValid()) {
        auto *onOff = new OnOffSpinBox(parent);
        onOff->setMinimum(minimum);
        onOff->setMaximum(maximum);
        onOff->setOffValue(QVariant(kLimitOff));
        watchComposite(onOff);
        connect(onOff, &OnOffSpinBox::valueChanged, this, &CustomDelegate::commitSenderData);
        return onOff;
    }
    auto *ber = new LmPlanBerWidget(parent);
    ber->setMinimum(minimum);
    ber->setMaximum(maximum);
    ber->setOffValue(kLimitOff);
    // Both ends are included: 3 to 5 lists 1E-03, 1E-04 and 1E-05. If the maximum is switched off,
    // its marker is no exponent, and running the loop up to it would add about two billion
    // entries.
    if (minimum != kLimitOff && maximum != kLimitOff && minimum <= maximum) {
        for (int exponent = minimum; exponent <= maximum; ++exponent)
            ber->addItem(berText(exponent), exponent);
    }
    watchComposite(ber);
    connect(ber, &LmPlanBerWidget::valueChanged, this, &CustomDelegate::commitSenderData);
    return ber;
}

void LmPlanParameterDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const Filling filling(this);
    // The value goes in before the editor is switched on: switching on gives the value part the
    // focus, and what it holds then is what Escape goes back to.
    if (index.data(Models::BerValueRole).isValid()) {
        auto *ber = qobject_cast<LmPlanBerWidget *>(editor);
        if (ber == nullptr)
            return;
        const int value = index.data(Models::BerValueRole).toInt();
        // A switched-off editor answers kLimitOff, so this one comparison covers the off state
        // too. It matters because a view can call setEditorData again on an open editor after a
        // commit, and refilling would disturb what the user is typing.
        if (showsAlready(ber, ber->value() == value))
            return;
        const bool off = value == kLimitOff;
        // The marker must not reach the value part. With limits of 3 and 9, a switched-off cell in
        // column 0 is prepared with 3 and one in column 1 with 9, which is where the user starts
        // after ticking the box.
        ber->setValue(off ? (column == 0 ? ber->minimum() : ber->maximum()) : value);
        ber->setOff(off);
        return;
    }
    auto *onOff = qobject_cast<OnOffSpinBox *>(editor);
    if (onOff == nullptr)
        return;
    const int value = index.data(Qt::DisplayRole).toInt();
    if (showsAlready(onOff, onOff->value().toInt() == value))
        return;
    const bool off = value == kLimitOff;
    onOff->setValue(off ? (column == 0 ? onOff->minimum() : onOff->maximum()) : value);
    onOff->setOff(off);
}

void LmPlanParameterDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                           const QModelIndex &index) const
{
    // The comparison uses the role the editor was filled from: BerValueRole here, DisplayRole for
    // the spin box below. Mixing them up would compare the new value with something the editor did
    // not start from.
    if (index.data(Models::BerValueRole).isValid()) {
        if (auto *ber = qobject_cast<LmPlanBerWidget *>(editor))
            writeIfChanged(model, index, ber->value(), index.data(Models::BerValueRole).toInt());
        return;
    }
    if (auto *onOff = qobject_cast<OnOffSpinBox *>(editor))
        writeIfChanged(model, index, onOff->value().toInt(), index.data(Qt::DisplayRole).toInt());
}

QString LmPlanParameterDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // Variants other than int are shown as their own text. This test has to come first, since
    // toInt() would turn text that is not a number into 0.
    if (value.userType() != QMetaType::Int)
        return value.toString();
    if (uint(value.toInt()) == uint(kLimitOff))
        return tr("Off");
    // Uses the view's locale, so 1500 reads 1,500 in US English.
    return locale.toString(value.toInt());
}

// --- ChPlanParameterDelegate -----------------------------------------------------------------------

ChPlanParameterDelegate::ChPlanParameterDelegate(Models::ChannelModel *model, QObject *parent)
    : CustomDelegate(parent), channelModel(model)
{
}

ChPlanParameterDelegate::~ChPlanParameterDelegate() = default;

QWidget *ChPlanParameterDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                               const QModelIndex &index) const
{
    const QVariant kind = index.data(Models::DelegateRole);
    if (!kind.isValid())
        return nullptr;
    const int row = index.data(Models::IdRole).toInt();
    switch (kind.toInt()) {
    case ChoiceKind: {
        auto *combo = new QComboBox(parent);
        // The entry's data is its index in the name table, and that index is what setModelData
        // stores. Reordering a table would therefore change the meaning of stored values.
        if (const Constants::NameTable *options = channelOptions(row)) {
            for (int i = 0; i < options->size(); ++i)
                combo->addItem(options->translated(i), uint(i));
        } else if (row == Models::ChannelModel::NumberRow) {
            // The data is again the position in the list, not the channel's name: picking the
            // third id stores 2.
            const QStringList ids = Models::TvSystem().channelIds();
            for (int i = 0; i < ids.size(); ++i)
                combo->addItem(ids[i], i);
        } else if (row == Models::ChannelModel::BandwidthRow) {
            combo->addItem(tr("6 MHz"), 6000000);
            combo->addItem(tr("7 MHz"), 7000000);
            combo->addItem(tr("8 MHz"), 8000000);
        } else {
            // The combo box already belongs to the parent widget, so returning null without
            // deleting it would leave a stray child in the view.
            delete combo;
            return nullptr;
        }
        // Without a channel model the entries are left as they were added.
        if (channelModel)
            disableEntriesOutside(combo, channelModel->allowedValues(row));
        // Connected last because QComboBox selects the first entry added to an empty box and
        // reports that as a change. An earlier connection would commit that entry before
        // setEditorData has loaded the stored one.
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CustomDelegate::commitSenderData);
        return combo;
    }
    case TextKind: {
        auto *edit = new QLineEdit(parent);
        // For text, MaxValueRole is a length in characters; for the number kinds below it is the
        // highest value.
        edit->setMaxLength(index.data(Models::MaxValueRole).toInt());
        NameValidator::attach(edit);
        return edit;
    }
    case FrequencyKind: {
        auto *spin = new FrequencySpinBox(parent);
        // The limits need the same sign conversion as the value, since an offset's minimum can be
        // below zero. They are set before the connection because a spin box moves its value into a
        // new range and reports the move.
        spin->setLimits(signedHertz(index.data(Models::MinValueRole)),
                        signedHertz(index.data(Models::MaxValueRole)),
                        index.data(Models::StepValueRole).toUInt(), 3);
        connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &CustomDelegate::commitSenderData);
        return spin;
    }
    case SymbolRateKind: {
        auto *spin = new SymbolRateSpinBox(parent);
        spin->setLimits(index.data(Models::MinValueRole).toUInt(), index.data(Models::MaxValueRole).toUInt(),
                        index.data(Models::StepValueRole).toUInt(), 3);
        // Nothing is connected here or for text, so typing alone does not commit; the value is
        // written when the view asks for it, normally as the editor closes.
        return spin;
    }
    default:
        return nullptr;
    }
}

void ChPlanParameterDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant kind = index.data(Models::DelegateRole);
    if (!kind.isValid())
        return;
    const Filling filling(this);
    const QVariant value = index.data(Qt::EditRole);
    if (showsAlready(editor, showsChannelValue(editor, kind.toInt(), value)))
        return;
    switch (kind.toInt()) {
    case ChoiceKind:
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            selectData(combo, value.toInt());
        break;
    case TextKind:
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(value.toString());
        break;
    case FrequencyKind:
        if (auto *spin = qobject_cast<FrequencySpinBox *>(editor)) {
            // Decimals first: fewer decimals would round a value already shown.
            const QVariant decimals = index.data(Models::DecimalsValueRole);
            // A row that gives no decimals keeps the ones the spin box already has.
            if (decimals.isValid())
                spin->setDecimals(decimals.toInt());
            spin->setFrequency(signedHertz(value));
        }
        break;
    case SymbolRateKind:
        if (auto *spin = qobject_cast<SymbolRateSpinBox *>(editor))
            spin->setSymbolRate(value.toUInt());
        break;
    default:
        break;
    }
}

void ChPlanParameterDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                           const QModelIndex &index) const
{
    const QVariant kind = index.data(Models::DelegateRole);
    if (!kind.isValid())
        return;
    const QVariant current = index.data(Qt::EditRole);
    switch (kind.toInt()) {
    case ChoiceKind: {
        auto *combo = qobject_cast<QComboBox *>(editor);
        // Without a selection the data is an invalid variant, which would read as 0 and be stored
        // as the first option.
        if (combo == nullptr || combo->currentIndex() < 0)
            return;
        const QVariant chosen = combo->currentData(Qt::UserRole);
        // Returning here also spares the proxy a needless new filtering, for instance when the
        // editor closes after its choice has already been committed.
        if (chosen.toInt() == current.toInt())
            return;
        model->setData(index, chosen.toUInt(), Qt::EditRole);
        // A new type or audio mode changes which rows exist.
        if (auto *proxy = qobject_cast<QSortFilterProxyModel *>(model))
            proxy->invalidate();
        break;
    }
    case TextKind:
        // The storable form is both compared and written, so an edit that makes no difference to
        // it leaves the model alone.
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            writeIfChanged(model, index, NameValidator::storable(edit->text()), current.toString());
        break;
    case FrequencyKind:
        if (auto *spin = qobject_cast<FrequencySpinBox *>(editor)) {
            // Both sides are compared as signed numbers. An offset of -125000 may be stored as
            // 4294842296, and comparing the raw numbers would see a change where there is none.
            if (spin->frequency() != signedHertz(current))
                model->setData(index, hertzForModel(spin->frequency()), Qt::EditRole);
        }
        break;
    case SymbolRateKind:
        if (auto *spin = qobject_cast<SymbolRateSpinBox *>(editor))
            writeIfChanged(model, index, spin->symbolRate(), current.toUInt());
        break;
    default:
        break;
    }
}

QString ChPlanParameterDelegate::displayText(const QVariant &value, const QLocale &) const
{
    // The text is taken as the model gives it; unlike the limits, a plain number gets no digit
    // grouping from the locale.
    return value.toString();
}

// --- SatParameterDelegate --------------------------------------------------------------------------

SatParameterDelegate::SatParameterDelegate(QObject *parent) : CustomDelegate(parent) {}

SatParameterDelegate::~SatParameterDelegate() = default;

QWidget *SatParameterDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                            const QModelIndex &index) const
{
    if (!index.data(Qt::DisplayRole).isValid())
        return nullptr;
    switch (index.data(Models::DelegateRole).toInt()) {
    case TextKind: {
        auto *edit = new QLineEdit(parent);
        edit->setMaxLength(index.data(Models::MaxValueRole).toInt());
        NameValidator::attach(edit);
        // Unlike a channel's text, a satellite's name is committed at each change of the text.
        connect(edit, &QLineEdit::textChanged, this, &CustomDelegate::commitSenderData);
        return edit;
    }
    case OrbitalPositionKind: {
        auto *position = new OrbPosWidget(parent);
        // The model counts in tenths of a degree and the widget in degrees, so a step of 5 becomes
        // 0.5.
        position->setSingleStep(index.data(Models::StepValueRole).toDouble() / 10.0);
        watchComposite(position);
        connect(position, &OrbPosWidget::valueChanged, this, &CustomDelegate::commitSenderData);
        return position;
    }
    default:
        return nullptr;
    }
}

void SatParameterDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const Filling filling(this);
    const QVariant value = index.data(Qt::EditRole);
    bool same = false;
    // The editor's class picks the comparison here, and an unexpected class leaves same false. The
    // position is rounded to whole tenths first, because a value such as 340.8 has no exact binary
    // form and its product with 10 could miss 3408 by a tiny fraction.
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        same = NameValidator::storable(edit->text()) == value.toString();
    else if (auto *position = qobject_cast<OrbPosWidget *>(editor))
        same = std::round(position->value() * 10.0) == value.toDouble();
    if (showsAlready(editor, same))
        return;
    switch (index.data(Models::DelegateRole).toInt()) {
    case TextKind:
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(value.toString());
        break;
    case OrbitalPositionKind:
        // A stored 3408 becomes 340.8, which the widget shows as 19.2 West.
        if (auto *position = qobject_cast<OrbPosWidget *>(editor))
            position->setValue(value.toDouble() / 10.0);
        break;
    default:
        break;
    }
}

void SatParameterDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                        const QModelIndex &index) const
{
    const QVariant current = index.data(Qt::EditRole);
    switch (index.data(Models::DelegateRole).toInt()) {
    case TextKind:
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            writeIfChanged(model, index, NameValidator::storable(edit->text()), current.toString());
        break;
    case OrbitalPositionKind:
        if (auto *position = qobject_cast<OrbPosWidget *>(editor)) {
            // Whole tenths of a degree; 0.0 °W is 3600, which the satellite stores as 0.
            const double tenths = std::round(position->value() * 10.0);
            // Written as a double holding a whole number: 19.2 West is 340.8 degrees and goes to
            // the model as 3408.
            writeIfChanged(model, index, tenths, current.toDouble());
        }
        break;
    default:
        break;
    }
}

} // namespace Views
} // namespace Ostrel
