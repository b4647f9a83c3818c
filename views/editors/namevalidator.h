// The check on names that the analyser's INI files carry bare (channel, satellite, LNB and
// document names): a name may not hold ';', '#' or '\', nor a character outside CP1251, nor begin
// with a blank or a quote mark, since a reload would cut or change it. Trailing blanks are left
// out when the name is stored, so the cell shows what a reload gives.
#pragma once

#include <QValidator>

class QLineEdit;

namespace Ostrel {
namespace Views {

class NameValidator : public QValidator
{
    Q_OBJECT

public:
    explicit NameValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    // What the text holds that a name cannot carry, as a short message; empty when nothing.
    static QString refusal(const QString &text);
    // The text as it is stored: without its trailing blanks.
    static QString storable(const QString &text);
    // Gives the edit a validator whose refusals are shown at the edit while it has the focus.
    static void attach(QLineEdit *edit);

signals:
    void refused(const QString &message) const;
};

} // namespace Views
} // namespace Ostrel
