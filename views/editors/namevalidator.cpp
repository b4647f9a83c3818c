/*
 * Checks names while they are typed and trims them for storing. refusal holds the rules and
 * returns a message; validate turns that message into a validator state and a signal, which attach
 * shows as a tooltip. An empty name is accepted.
 */
#include "editors/namevalidator.h"

#include "devicetext.h"

#include <QLineEdit>
#include <QToolTip>

namespace Ostrel {
namespace Views {

NameValidator::NameValidator(QObject *parent) : QValidator(parent) {}

QValidator::State NameValidator::validate(QString &input, int &) const
{
    const QString message = refusal(input);
    if (message.isEmpty())
        return Acceptable;
    emit refused(message);
    // Invalid rather than Intermediate, so the line edit rejects the keystroke and keeps its
    // earlier text.
    return Invalid;
}

QString NameValidator::refusal(const QString &text)
{
    // These rules concern the first character only; blanks and quote marks further on pass.
    if (!text.isEmpty()) {
        const QChar first = text.at(0);
        if (first.isSpace())
            return tr("A name cannot begin with a blank.", "editor tooltip");
        if (first == QLatin1Char('"') || first == QLatin1Char('\''))
            return tr("A name cannot begin with a quote mark.", "editor tooltip");
    }
    for (const QChar c : text) {
        if (c == QLatin1Char(';') || c == QLatin1Char('#') || c == QLatin1Char('\\'))
            return tr("A name cannot hold \"%1\".", "editor tooltip").arg(c);
        if (!Models::isDeviceCharacter(c))
            return tr("\"%1\" is not in the analyser's character set.", "editor tooltip").arg(c);
    }
    return QString();
}

QString NameValidator::storable(const QString &text)
{
    // "ab" followed by two blanks has length 4, which drops to 2; a text of blanks only becomes
    // empty.
    int length = text.size();
    while (length > 0 && text.at(length - 1).isSpace())
        --length;
    return text.left(length);
}

void NameValidator::attach(QLineEdit *edit)
{
    // The edit owns the validator, so both go together.
    auto *validator = new NameValidator(edit);
    edit->setValidator(validator);
    // Only for what the user types: filling the edit from a stored name says nothing.
    connect(validator, &NameValidator::refused, edit, [edit](const QString &message) {
        if (edit->hasFocus())
            QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), message, edit);
    });
}

} // namespace Views
} // namespace Ostrel
