/*
 * Draws a label's text cut to the room it has, and reports size hints just wide enough for the
 * elision mark.
 */
#include "widgets/elidedlabel.h"

#include <QPainter>
#include <QStyle>

namespace Ostrel {
namespace Views {

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

int ElidedLabel::narrowWidth() const
{
    const QString mark(QChar(0x2026));
    const QMargins margins = contentsMargins();
    // A text shorter than the mark counts with its own width: text 7, mark 10, margin 2 and
    // contents margins of 1 give 13.
    return qMin(fontMetrics().horizontalAdvance(text()), fontMetrics().horizontalAdvance(mark)) +
           2 * margin() + margins.left() + margins.right();
}

QSize ElidedLabel::sizeHint() const
{
    return QSize(narrowWidth(), QLabel::sizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(narrowWidth(), QLabel::minimumSizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // QLabel's own painting is not called, so the frame has to be drawn here.
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

} // namespace Views
} // namespace Ostrel
