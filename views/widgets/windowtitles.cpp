#include "widgets/windowtitles.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace Ostrel {
namespace Views {

namespace {
class UntitledWindowNamer : public QObject
{
public:
    UntitledWindowNamer(const QString &name, QObject *parent) : QObject(parent), m_name(name) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget writes its title into its window before it announces the change, and the
        // window exists before the widget is told it is shown (and before it is mapped).
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange) {
            if (watched->isWidgetType()) {
                auto *widget = static_cast<QWidget *>(watched);
                if (widget->isWindow() && widget->windowTitle().isEmpty() && widget->windowHandle())
                    widget->windowHandle()->setTitle(m_name);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_name;
};

QPointer<UntitledWindowNamer> g_namer;
} // namespace

void nameUntitledWindows(const QString &name)
{
    if (g_namer || !qApp)
        return;
    g_namer = new UntitledWindowNamer(name, qApp);
    qApp->installEventFilter(g_namer);
}

} // namespace Views
} // namespace Ostrel
