#include "widgets/dialoghold.h"

#include <QHash>

namespace Ostrel {
namespace Views {

namespace {

constexpr int noRequest = -1;

struct Held
{
    QPointer<QDialog> dialog; // null once the dialog went: the entry is stale
    int depth = 0;
    int request = noRequest;
};

// GUI thread only, as the dialogs are.
QHash<const QDialog *, Held> &holds()
{
    static QHash<const QDialog *, Held> all;
    return all;
}

// The live entry of the dialog, or null; a stale one left by a dialog that went is dropped.
Held *find(const QDialog *dialog)
{
    auto it = holds().find(dialog);
    if (it == holds().end())
        return nullptr;
    if (it->dialog != dialog) {
        holds().erase(it);
        return nullptr;
    }
    return &*it;
}

void takeUp(QDialog *dialog)
{
    Held *held = find(dialog);
    // Held again since: the end of that hold takes the request up.
    if (!held || held->depth > 0)
        return;
    const int request = held->request;
    holds().remove(dialog);
    if (request == noRequest || !dialog->isVisible())
        return;
    if (request == QDialog::Accepted)
        dialog->accept();
    else
        dialog->reject();
}

} // namespace

DialogHold::DialogHold(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (!dialog)
            continue;
        Held *held = find(dialog);
        if (!held) {
            held = &holds()[dialog];
            held->dialog = dialog;
        }
        ++held->depth;
        m_dialogs.append(dialog);
    }
}

DialogHold::~DialogHold()
{
    for (const QPointer<QDialog> &dialog : qAsConst(m_dialogs)) {
        Held *held = dialog ? find(dialog) : nullptr;
        if (!held || --held->depth > 0)
            continue;
        if (held->request == noRequest) {
            holds().remove(dialog);
            continue;
        }
        // Not from here: the code that held the dialog goes on first.
        QDialog *target = dialog;
        QMetaObject::invokeMethod(
            target, [target]() { takeUp(target); }, Qt::QueuedConnection);
    }
}

bool DialogHold::putOff(QDialog *dialog, QDialog::DialogCode request)
{
    Held *held = find(dialog);
    if (!held)
        return false;
    if (held->depth == 0) {
        // A request still to be taken up gives way to this newer one, which runs now.
        holds().remove(dialog);
        return false;
    }
    held->request = request;
    return true;
}

} // namespace Views
} // namespace Ostrel
