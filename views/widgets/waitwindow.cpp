#include "widgets/waitwindow.h"

#include "ui_waitwindow.h"

#include <QApplication>
#include <QShortcut>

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
    // The keys and the activation go back where they were (widgets/focusreturn.h).
    QDialog::hide();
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
