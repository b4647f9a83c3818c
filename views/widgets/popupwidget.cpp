#include "widgets/popupwidget.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace Ostrel {
namespace Views {

namespace {
constexpr Qt::TextInteractionFlags labelInteraction = Qt::TextBrowserInteraction;
constexpr int rightInset = 16;
constexpr int topInset = 40;
} // namespace

PopupWidget::PopupWidget(QWidget *parent)
    : QWidget(parent), label(new QLabel(this)), animation(this, "opacity"), hideTimer(new QTimer)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);

    connect(&animation, &QAbstractAnimation::finished, this, &PopupWidget::hide);

    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(labelInteraction);
    connect(label, &QLabel::linkActivated, this, &PopupWidget::linkActivated);

    layout.addWidget(label, 0, 0);
    setLayout(&layout);

    // A coarse timer may end the four seconds up to 5% early.
    hideTimer->setTimerType(Qt::PreciseTimer);
    connect(hideTimer, &QTimer::timeout, this, &PopupWidget::hideAnimation);
}

PopupWidget::~PopupWidget()
{
    delete hideTimer;
}

float PopupWidget::opacity() const
{
    return m_opacity;
}

void PopupWidget::setOpacity(float opacity)
{
    m_opacity = opacity;
    setWindowOpacity(opacity);
}

void PopupWidget::setPopupText(const QString &text)
{
    label->setText(text);
    label->setTextInteractionFlags(labelInteraction);
    adjustSize();
}

void PopupWidget::show()
{
    setWindowOpacity(0.0);

    animation.setDuration(fadeInDuration);
    animation.setStartValue(0.0f);
    animation.setEndValue(1.0f);

    if (QWidget *window = parentWidget()) {
        setGeometry(window->x() + window->width() - width() - rightInset, window->y() + topInset, width(),
                    height());
    }

    QWidget::show();
    animation.start();
    hideTimer->start(shownDuration);
    QApplication::beep();
}

void PopupWidget::hideAnimation()
{
    hideTimer->stop();
    animation.setDuration(fadeOutDuration);
    animation.setStartValue(1.0f);
    animation.setEndValue(0.0f);
    animation.start();
}

void PopupWidget::hide()
{
    // The fade-in ends at 1.0 and leaves the popup up; only the fade-out ends at 0.0.
    if (m_opacity == 0.0f)
        QWidget::hide();
}

void PopupWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 150));
    painter.drawRoundedRect(QRect(5, 5, width() - 10, height() - 10), 10, 10, Qt::AbsoluteSize);
}

QStringList splitPopupLink(const QString &link)
{
    const int colon = link.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {link};
    return {link.left(colon), link.mid(colon + 1)};
}

} // namespace Views
} // namespace Ostrel
