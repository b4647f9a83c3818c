#include "firstpaint.h"

#include <QByteArray>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

namespace Ostrel {
namespace App {

namespace {
class FirstPaintMarker : public QObject
{
public:
    FirstPaintMarker(QWidget &window, QByteArray marker) : QObject(&window), m_marker(std::move(marker))
    {
        m_marker += '\n';
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The paint and the flush to the screen end before the event loop runs the timer.
            QTimer::singleShot(0, this, [this] {
                const ssize_t written = ::write(STDOUT_FILENO, m_marker.constData(), size_t(m_marker.size()));
                Q_UNUSED(written) // nobody reads the marker: nothing to tell
                deleteLater();
            });
        }
        return false;
    }

private:
    QByteArray m_marker;
};
} // namespace

void markFirstPaintWhenAsked(QWidget &window)
{
    const QByteArray marker = qgetenv("OSTREL_FIRST_PAINT_MARKER");
    if (!marker.isEmpty())
        new FirstPaintMarker(window, marker);
}

} // namespace App
} // namespace Ostrel
