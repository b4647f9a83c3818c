// The longest time the event loop left a timer of 20 ms unanswered, from the object's making to
// stop(): how long the window went without answering. A hook may run at each tick.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace TestSupport {

struct EventGaps
{
    std::function<void()> atEachTick;

    EventGaps()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.restart());
            if (atEachTick)
                atEachTick();
        });
        m_since.start();
        m_timer.start(20);
    }
    // The longest gap in ms, up to now.
    qint64 stop()
    {
        m_timer.stop();
        m_longest = std::max(m_longest, m_since.elapsed());
        return m_longest;
    }

private:
    QElapsedTimer m_since;
    qint64 m_longest = 0;
    QTimer m_timer;
};

} // namespace TestSupport
