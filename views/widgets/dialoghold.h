// A dialog whose own code waits (a message box it shows, a call into a device that serves events)
// is live again once that box is answered while the code has not returned yet: a timer that fired
// meanwhile may be waiting for a device further down the same stack. An OK, a Cancel, an Escape or
// a close given then would run the dialog's accept or reject inside that wait, a second time, and
// free the dialog (its deletion on close) with the box and the waiting code still using it.
//
// While a DialogHold lives, every dialog at and above its widget puts off its own accept and reject
// (they ask putOff first). The last request put off is taken up from the event loop once the last
// hold of the dialog has ended, unless the dialog was closed meanwhile: the code that held it went
// on and finished what the first request began.
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

namespace Ostrel {
namespace Views {

class DialogHold
{
public:
    explicit DialogHold(QWidget *widget);
    ~DialogHold();
    DialogHold(const DialogHold &) = delete;
    DialogHold &operator=(const DialogHold &) = delete;

    // For a dialog's accept and reject: while a hold of the dialog lives, keeps the request for
    // later and answers true; the caller then does nothing now.
    static bool putOff(QDialog *dialog, QDialog::DialogCode request);

private:
    QList<QPointer<QDialog>> m_dialogs;
};

} // namespace Views
} // namespace Ostrel
