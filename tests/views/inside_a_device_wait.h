// Input given inside a call into a device that is waited for with the events served, as the user
// gives it meanwhile.
#pragma once

#include "tree/driveworkers.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace TestSupport {

// Runs action once, from the event loop, as soon as a call into a device is waited for with the
// events served: inside that wait, as a key the user presses then.
class InsideADeviceWait
{
public:
    explicit InsideADeviceWait(std::function<void()> action) : m_action(std::move(action))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            if (!Ostrel::Models::DriveWorkers::instance()->isWaiting())
                return;
            m_timer.stop();
            m_ran = true;
            m_action();
        });
        m_timer.start(5);
    }
    bool ran() const { return m_ran; }

private:
    std::function<void()> m_action;
    QTimer m_timer;
    bool m_ran = false;
};

} // namespace TestSupport
