#include "devicecalls/waitcursor.h"

#include "tree/driveworkers.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>

namespace Ostrel {
namespace Views {

namespace {

// Lives with the application (and ends with it, when no cursor matters any more): one busy cursor
// from the first slow wait on, taken down once the last one ended.
class BusyCursorWhileWaiting : public QObject
{
public:
    explicit BusyCursorWhileWaiting(QObject *parent) : QObject(parent)
    {
        Models::DriveWorkers *workers = Models::DriveWorkers::instance();
        connect(workers, &Models::DriveWorkers::slowWaitBegan, this, [this]() { show(true); });
        connect(workers, &Models::DriveWorkers::slowWaitsEnded, this, [this]() { show(false); });
        show(workers->isWaitingSlowly());
    }
private:
    void show(bool busy)
    {
        if (busy == m_shown)
            return;
        m_shown = busy;
        if (busy)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QApplication::restoreOverrideCursor();
    }

    bool m_shown = false;
};

} // namespace

void showBusyCursorWhileDevicesWait()
{
    static QPointer<QObject> installed;
    if (!installed && QCoreApplication::instance())
        installed = new BusyCursorWhileWaiting(QCoreApplication::instance());
}

} // namespace Views
} // namespace Ostrel
