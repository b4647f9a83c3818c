/*
 * Two cell editors that pair a check box with a value part, a spin box in one and a list in the
 * other. While the check box is off, the value part is disabled and value() gives the off value.
 * Both are built by buildComposite, and both send their keys through eventFilter and runScheme to
 * toggleOnOff, stepUp or stepDown. A toggle of the check box reaches switchValuePart, which keeps
 * the enabled state, the focus and the focus proxy in step. Changes of either part come out as the
 * one signal valueChanged.
 */
#include "editors/onoffeditors.h"

#include "editors/spinboxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace Ostrel {
namespace Views {

namespace {

// The layout both editors share: the check box and the value part side by side, without gaps.
QWidget *buildComposite(QWidget *owner, const char *objectName, const QSize &size, QHBoxLayout **outer,
                        QHBoxLayout **inner)
{
    // A name the owner has been given already is kept.
    if (owner->objectName().isEmpty())
        owner->setObjectName(QLatin1String(objectName));
    owner->resize(size);
    *outer = new QHBoxLayout(owner);
    (*outer)->setObjectName(QStringLiteral("horizontalLayout"));
    (*outer)->setSpacing(0);
    (*outer)->setContentsMargins(1, 1, 1, 1);
    auto *composite = new QWidget(owner);
    composite->setObjectName(QStringLiteral("compositeWidget"));
    (*outer)->addWidget(composite);
    *inner = new QHBoxLayout(composite);
    (*inner)->setObjectName(QStringLiteral("horizontalLayout_2"));
    (*inner)->setSpacing(0);
    (*inner)->setContentsMargins(0, 0, 0, 0);
    return composite;
}

// On: the value part is enabled and takes the focus; off: the check box does.
void switchValuePart(QWidget *owner, QCheckBox *check, QWidget *valuePart, bool on)
{
    if (on) {
        // Enabled first, because a disabled widget cannot take the focus.
        valuePart->setEnabled(true);
        valuePart->setFocus(Qt::OtherFocusReason);
        owner->setFocusProxy(valuePart);
    } else {
        // The focus moves before the value part is disabled; Qt would otherwise pass the focus of
        // a disabled widget on to some other one.
        check->setFocus();
        valuePart->setEnabled(false);
        owner->setFocusProxy(check);
    }
}

enum class SchemeKey
{
    None,
    Toggle,
    Up,
    Down
};

// The shared keyboard scheme; modifiers are not looked at.
SchemeKey schemeKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return SchemeKey::None;
    switch (static_cast<const QKeyEvent *>(event)->key()) {
    case Qt::Key_Space:
        return SchemeKey::Toggle;
    case Qt::Key_Up:
        return SchemeKey::Up;
    case Qt::Key_Down:
        return SchemeKey::Down;
    default:
        return SchemeKey::None;
    }
}

// Runs the scheme's key on the editor; true when the key is one of the scheme's (consumed even
// when nothing could be done).
template <typename Editor>
bool runScheme(Editor *editor, const QEvent *event)
{
    // Editor needs only toggleOnOff, stepUp and stepDown, so the two classes share this without a
    // common base.
    switch (schemeKey(event)) {
    case SchemeKey::Toggle:
        editor->toggleOnOff();
        return true;
    case SchemeKey::Up:
        editor->stepUp();
        return true;
    case SchemeKey::Down:
        editor->stepDown();
        return true;
    case SchemeKey::None:
        break;
    }
    return false;
}

void focusValuePartIfOn(const QCheckBox *check, QWidget *valuePart)
{
    // An editor that is off keeps its value part disabled, and the focus is left where it is.
    if (check->isChecked()) {
        valuePart->setEnabled(true);
        valuePart->setFocus();
    }
}

} // namespace

// --- OnOffSpinBox ----------------------------------------------------------------------------------

OnOffSpinBox::OnOffSpinBox(QWidget *parent) : QWidget(parent)
{
    compositeWidget = buildComposite(this, "Ostrel__Views__OnOffSpinBox", QSize(178, 22), &horizontalLayout,
                                     &horizontalLayout_2);
    chbOn = new QCheckBox(compositeWidget);
    chbOn->setObjectName(QStringLiteral("chbOn"));
    chbOn->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    horizontalLayout_2->addWidget(chbOn);
    spinBox = new CustomSpinBox(compositeWidget);
    spinBox->setObjectName(QStringLiteral("spinBox"));
    horizontalLayout_2->addWidget(spinBox);
    // Connects on_chbOn_toggled and on_spinBox_catched by object name, so both children must exist
    // and carry these names by now; renaming one silently cuts its slot off.
    QMetaObject::connectSlotsByName(this);

    // A new check box is unchecked, so the editor starts off, with the spin box disabled, until
    // setOff(false) or a toggle.
    spinBox->setEnabled(chbOn->isChecked());
    spinBox->catchShortcut(Qt::Key_Space);
    connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &OnOffSpinBox::valueChanged);
    connect(chbOn, &QCheckBox::stateChanged, this, &OnOffSpinBox::valueChanged);
    setFocusPolicy(Qt::StrongFocus);
    spinBox->setFocusPolicy(Qt::StrongFocus);
    chbOn->setFocusPolicy(Qt::StrongFocus);
    // As a filter on both children, the editor sees Space, Up and Down before they act on them.
    spinBox->installEventFilter(this);
    chbOn->installEventFilter(this);
    installEventFilter(this);
    setFocusProxy(spinBox);
}

OnOffSpinBox::~OnOffSpinBox() = default;

void OnOffSpinBox::setMinimum(int minimum)
{
    spinBox->setMinimum(minimum);
}

int OnOffSpinBox::minimum() const
{
    return spinBox->minimum();
}

void OnOffSpinBox::setMaximum(int maximum)
{
    spinBox->setMaximum(maximum);
}

int OnOffSpinBox::maximum() const
{
    return spinBox->maximum();
}

void OnOffSpinBox::setOffValue(const QVariant &offValue)
{
    m_offValue = offValue;
}

void OnOffSpinBox::setOff(bool off)
{
    // If the state changes, on_chbOn_toggled runs within this call and valueChanged is emitted, so
    // filling an editor can also move the focus and look like a user's change to listeners.
    chbOn->setChecked(!off);
    spinBox->setEnabled(!off);
    // Also when the box was in that state already and no toggle moved the proxy.
    setFocusProxy(off ? static_cast<QWidget *>(chbOn) : spinBox);
}

void OnOffSpinBox::setValue(int value)
{
    spinBox->setValue(value);
}

QVariant OnOffSpinBox::value() const
{
    // With 40 in the spin box and an off value of -1, this gives 40 when checked and -1 when not.
    // The 40 stays in the box and counts again after the next toggle.
    return chbOn->isChecked() ? QVariant(spinBox->value()) : m_offValue;
}

void OnOffSpinBox::stepUp()
{
    // While the editor is off, stepping must not alter the number kept behind it.
    if (spinBox->isEnabled())
        spinBox->stepUp();
}

void OnOffSpinBox::stepDown()
{
    if (spinBox->isEnabled())
        spinBox->stepDown();
}

bool OnOffSpinBox::eventFilter(QObject *watched, QEvent *event)
{
    // When runScheme returns true the event ends here, and neither the spin box nor the check box
    // handles the key.
    return runScheme(this, event) || QObject::eventFilter(watched, event);
}

void OnOffSpinBox::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    focusValuePartIfOn(chbOn, spinBox);
}

void OnOffSpinBox::on_chbOn_toggled(bool checked)
{
    switchValuePart(this, chbOn, spinBox, checked);
}

void OnOffSpinBox::on_spinBox_catched(int key)
{
    // Unlike toggleOnOff, this does not focus the check box first; on_chbOn_toggled places the
    // focus.
    if (key == Qt::Key_Space)
        chbOn->toggle();
}

void OnOffSpinBox::toggleOnOff()
{
    // Focused before the toggle, so that switching on can then hand the focus to the spin box,
    // while switching off leaves it here.
    chbOn->setFocus();
    chbOn->toggle();
}

// --- LmPlanBerWidget -------------------------------------------------------------------------------

LmPlanBerWidget::LmPlanBerWidget(QWidget *parent) : QWidget(parent)
{
    compositeWidget = buildComposite(this, "Ostrel__Views__LmPlanBerWidget", QSize(84, 22), &horizontalLayout,
                                     &horizontalLayout_2);
    checkBox = new QCheckBox(compositeWidget);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    checkBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Minimum);
    horizontalLayout_2->addWidget(checkBox);
    comboBox = new QComboBox(compositeWidget);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    horizontalLayout_2->addWidget(comboBox);
    // Finds on_checkBox_toggled through the object name set above, so the name and the slot must
    // be changed together.
    QMetaObject::connectSlotsByName(this);

    comboBox->setEnabled(checkBox->isChecked());
    // Connected from the start, so the first addItem already emits valueChanged: a combo box makes
    // the first entry of an empty list current.
    connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LmPlanBerWidget::valueChanged);
    connect(checkBox, &QCheckBox::stateChanged, this, &LmPlanBerWidget::valueChanged);
    setFocusPolicy(Qt::StrongFocus);
    comboBox->setFocusPolicy(Qt::StrongFocus);
    checkBox->setFocusPolicy(Qt::StrongFocus);
    comboBox->installEventFilter(this);
    checkBox->installEventFilter(this);
    setFocusProxy(comboBox);
}

LmPlanBerWidget::~LmPlanBerWidget() = default;

void LmPlanBerWidget::addItem(const QString &text, int data)
{
    // The number is stored as the entry's user data, which setValue searches and value() returns;
    // the text is only shown.
    comboBox->addItem(text, data);
}

void LmPlanBerWidget::setOff(bool off)
{
    // A real change runs on_checkBox_toggled at once; the two lines below also cover a box that
    // was in this state already.
    checkBox->setChecked(!off);
    comboBox->setEnabled(!off);
    setFocusProxy(off ? static_cast<QWidget *>(checkBox) : comboBox);
}

void LmPlanBerWidget::setValue(int value)
{
    // A number that no entry carries gives index -1, so the list shows no choice and value() falls
    // back to the off value.
    comboBox->setCurrentIndex(comboBox->findData(value));
}

int LmPlanBerWidget::value() const
{
    // With entries for 10 and 20, checked and at index 1, the result is 20; unchecked, or at index
    // -1, it is m_offValue.
    if (!checkBox->isChecked() || comboBox->currentIndex() < 0)
        return m_offValue;
    return comboBox->currentData().toInt();
}

void LmPlanBerWidget::stepUp()
{
    // Up goes to the next higher index, which is further down the list. It stops at the end: of
    // three entries, index 2 stays. From index -1 it selects the first entry.
    if (comboBox->isEnabled() && comboBox->currentIndex() < comboBox->count() - 1)
        comboBox->setCurrentIndex(comboBox->currentIndex() + 1);
}

void LmPlanBerWidget::stepDown()
{
    // Stops at the first entry without wrapping; with no current entry nothing happens.
    if (comboBox->isEnabled() && comboBox->currentIndex() > 0)
        comboBox->setCurrentIndex(comboBox->currentIndex() - 1);
}

bool LmPlanBerWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The combo box's own handling of the arrow keys and Space is replaced by the scheme.
    return runScheme(this, event) || QObject::eventFilter(watched, event);
}

void LmPlanBerWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    focusValuePartIfOn(checkBox, comboBox);
}

void LmPlanBerWidget::on_checkBox_toggled(bool checked)
{
    switchValuePart(this, checkBox, comboBox, checked);
}

void LmPlanBerWidget::toggleOnOff()
{
    // The check box takes the focus first; if this switches the editor on, on_checkBox_toggled
    // passes it on to the list.
    checkBox->setFocus();
    checkBox->toggle();
}

} // namespace Views
} // namespace Ostrel
