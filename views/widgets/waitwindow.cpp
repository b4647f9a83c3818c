#include "widgets/waitwindow.h"

#include "ui_waitwindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QShortcut>
#include <QWindow>

namespace Ostrel {
namespace Views {

namespace {
constexpr int dotsInterval = 500;
constexpr int maximumDots = 3;
} // namespace

WaitWindow::WaitWindow(QWidget *parent)
    : QDialog(parent), ui(new Ui::WaitWindow), m_timer(new QTimer(this)), m_cancel(new QPushButton(this)),
      m_escape(new QShortcut(QKeySequence(Qt::Key_Escape), this))
{
    ui->setupUi(this);
    connect(m_timer, &QTimer::timeout, this, &WaitWindow::tak);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setText(tr("Cancel", "button"));
    m_cancel->setAutoDefault(false);
    layout()->addWidget(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, &WaitWindow::cancel);
    // Escape reaches the window also from the main window beside it.
    m_escape->setContext(Qt::ApplicationShortcut);
    connect(m_escape, &QShortcut::activated, this, &WaitWindow::cancel);
}

void WaitWindow::cancel()
{
    if (!isBusy() || m_cancel->isHidden() || !m_cancel->isEnabled())
        return;
    m_cancel->setEnabled(false); // asked once; the operation stops at its next step
    emit canceled();
}

void WaitWindow::setCancelable(bool cancelable)
{
    m_cancel->setVisible(cancelable);
}

WaitWindow::~WaitWindow()
{
    delete ui;
}

bool WaitWindow::isBusy() const
{
    // Visible already while show() processes events, before the dots timer starts.
    return isVisible() || m_timer->isActive();
}

void WaitWindow::show(const QString &description)
{
    showAs(description, Qt::ApplicationModal);
}

void WaitWindow::showBeside(const QString &description)
{
    showAs(description, QApplication::activeModalWidget() ? Qt::ApplicationModal : Qt::NonModal);
}

void WaitWindow::showAs(const QString &description, Qt::WindowModality modality)
{
    if (isVisible())
        return;
    setWindowModality(modality);
    ui->progressBar->setValue(0);
    m_description = description;
    m_dots = 0;
    ui->description->setText(m_description);
    m_cancel->setEnabled(true);
    // Installed after the owner window's own filters, so that it sees their presses first.
    if (modality == Qt::NonModal)
        qApp->installEventFilter(this);
    QDialog::show();
    QCoreApplication::processEvents();
    if (!m_timer->isActive())
        m_timer->start(dotsInterval);
}

void WaitWindow::tak()
{
    m_dots = m_dots + 1 > maximumDots ? 0 : m_dots + 1;
    ui->description->setText(m_description + QString(m_dots, QLatin1Char('.')));
    QCoreApplication::processEvents();
}

void WaitWindow::takPercent(int percents)
{
    ui->progressBar->setValue(percents);
    QCoreApplication::processEvents();
}

void WaitWindow::complete()
{
    hide();
}

void WaitWindow::hold()
{
    ++m_holds;
}

void WaitWindow::release()
{
    if (m_holds > 0 && --m_holds == 0)
        hide();
}

void WaitWindow::hide()
{
    if (m_holds > 0)
        return;
    m_timer->stop();
    qApp->removeEventFilter(this);
    m_pressedHere = nullptr;
    // The keys and the activation go back where they were (widgets/focusreturn.h).
    QDialog::hide();
}

bool WaitWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    const auto *widget = qobject_cast<const QWidget *>(watched);
    // The window system's press comes to the owner's window before any of its widgets (where the
    // window's gate judges it); a press sent to a widget comes there alone.
    const bool onOwner = owner && (widget ? widget->window() == owner
                                          : watched->isWindowType() && watched == owner->windowHandle());
    if (!onOwner || !isVisible() || isModal())
        return QDialog::eventFilter(watched, event);
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    QWidget *target = m_pressedHere;
    if (type != QEvent::MouseButtonRelease) {
        // Once the window system has shown this window, it gives this window what lands on it:
        // what lands on the owner then is the owner's. The window system's events come in order,
        // so a press it gave before the map comes before the word that this window is shown.
        const QWindow *handle = windowHandle();
        if ((handle && handle->isExposed()) || !geometry().contains(mouse->globalPos()))
            return QDialog::eventFilter(watched, event);
        target = childAt(mapFromGlobal(mouse->globalPos()));
        m_pressedHere = target ? target : this;
        target = m_pressedHere;
    } else if (mouse->buttons() == Qt::NoButton) {
        m_pressedHere = nullptr;
    }
    if (!target)
        return QDialog::eventFilter(watched, event);
    const QPoint local = target->mapFromGlobal(mouse->globalPos());
    QMouseEvent here(type, local, target->mapTo(this, local), mouse->screenPos(), mouse->button(),
                     mouse->buttons(), mouse->modifiers());
    QApplication::sendEvent(target, &here);
    return true;
}

void WaitWindow::reject()
{
    // Escape or the close: a cancel, never the end of the wait.
    if (isBusy()) {
        cancel();
        return;
    }
    QDialog::reject();
}

} // namespace Views
} // namespace Ostrel
