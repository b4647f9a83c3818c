#include "widgets/popupwidget.h"

#include "widgets/activation.h"
#include "widgets/richtext.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QtMath>

namespace Ostrel {
namespace Views {

namespace {
constexpr Qt::TextInteractionFlags labelInteraction = Qt::TextBrowserInteraction;
constexpr int rightInset = 16;
constexpr int topInset = 40;

// The width the rich text takes on one line in the font.
int richTextWidth(const QString &text, const QFont &font)
{
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setHtml(text);
    return qCeil(document.idealWidth());
}

QString plainOf(const QString &escaped)
{
    return QTextDocumentFragment::fromHtml(escaped).toPlainText();
}

// The rich text with what no wrapping would fit into `width` elided in the middle: a run of text
// between tags that holds a path, as the panes' path fields show it, and any word (between blanks)
// that is wider still. Measured in bold, so that a part in bold fits too; the text stays as it is
// when nothing is too wide.
QString withLongPartsElided(const QString &text, const QFont &font, int width)
{
    static const QRegularExpression runs(QStringLiteral("[^<>]+(?=<|$)"));
    static const QRegularExpression words(QStringLiteral("\\S+"));
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    auto elided = [&](const QString &escaped) {
        return escapeRichText(metrics.elidedText(plainOf(escaped), Qt::ElideMiddle, width));
    };
    QString result;
    int copied = 0;
    auto replace = [&](int start, int length, const QString &by) {
        result += text.mid(copied, start - copied) + by;
        copied = start + length;
    };
    QRegularExpressionMatchIterator run = runs.globalMatch(text);
    while (run.hasNext()) {
        const QRegularExpressionMatch match = run.next();
        const QString trimmed = match.captured().trimmed();
        if (trimmed.contains(QLatin1Char('/')) && metrics.horizontalAdvance(plainOf(trimmed)) > width) {
            replace(match.capturedStart() + match.captured().indexOf(trimmed), trimmed.size(),
                    elided(trimmed));
            continue;
        }
        QRegularExpressionMatchIterator word = words.globalMatch(match.captured());
        while (word.hasNext()) {
            const QRegularExpressionMatch each = word.next();
            if (metrics.horizontalAdvance(plainOf(each.captured())) > width)
                replace(match.capturedStart() + each.capturedStart(), each.capturedLength(),
                        elided(each.captured()));
        }
    }
    return copied == 0 ? text : result + text.mid(copied);
}
} // namespace

PopupWidget::PopupWidget(QWidget *parent)
    : QWidget(parent), label(new QLabel(this)), animation(this, "opacity"), hideTimer(new QTimer)
{
    // The popup never takes the focus (a window system that gives it all the same is answered in
    // event()); the tooltip of a shortened notice shows all the same.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_AlwaysShowToolTips);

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
    // No wider than the window, with the inset on either side: lines too long wrap, words too long
    // are elided in the middle, and the tooltip holds the whole notice.
    label->setWordWrap(false);
    label->setMinimumWidth(0);
    label->setMaximumWidth(QWIDGETSIZE_MAX);
    label->setText(text);
    label->setToolTip(QString());
    if (QWidget *window = parentWidget()) {
        label->ensurePolished();
        const QMargins outer = layout.contentsMargins();
        const int room = qMax(0, window->width() - 2 * rightInset - outer.left() - outer.right());
        const int wide = label->sizeHint().width();
        if (wide > room) {
            // The label's own margins around its text.
            const int around = wide - richTextWidth(text, label->font());
            label->setText(withLongPartsElided(text, label->font(), qMax(0, room - around)));
            label->setWordWrap(true);
            label->setFixedWidth(room);
            label->setToolTip(QStringLiteral("<qt>%1</qt>").arg(text));
        }
    }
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

bool PopupWidget::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        activateOwner(this);
    return QWidget::event(event);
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
