/*
 * Shows a path in a line edit, elided to the width at hand. The whole path is kept in a dynamic
 * property of the field, from which the shown text is computed anew whenever an event filter sees
 * the field's size, font or style change.
 */
#include "widgets/elidedpath.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace Ostrel {
namespace Views {

namespace {
const char kPath[] = "ostrelPath";
const char kFollowed[] = "ostrelPathFollowed";

// The width the field's text can take: inside the frame and the text margins.
int textWidth(const QLineEdit *field)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QRect inside = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    // Two pixels of the cursor's room on either side, which the line edit keeps free.
    return inside.width() - margins.left() - margins.right() - 4;
}

// Works from the stored path, not from the field's text, which may already have lost its middle.
// Before any room is left the width is held at 0.
void elide(QLineEdit *field)
{
    const QString path = field->property(kPath).toString();
    const QString shown = field->fontMetrics().elidedText(path, Qt::ElideMiddle, qMax(0, textWidth(field)));
    if (field->text() != shown)
        field->setText(shown);
    // Keeps the start of the text in view.
    field->setCursorPosition(0);
}

// Owned by the field it filters; showElidedPath makes one per field, so the cast of the watched
// object holds.
class Elider : public QObject
{
public:
    explicit Elider(QLineEdit *field) : QObject(field) { field->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            elide(static_cast<QLineEdit *>(watched));
            break;
        default:
            break;
        }
        return false;
    }
};
} // namespace

void showElidedPath(QLineEdit *field, const QString &path)
{
    // The flag keeps later calls from installing a second filter.
    if (!field->property(kFollowed).toBool()) {
        field->setProperty(kFollowed, true);
        new Elider(field);
    }
    // Must be set before elide, which reads it.
    field->setProperty(kPath, path);
    field->setToolTip(path);
    elide(field);
}

// Empty for a field that showElidedPath was never called on.
QString shownPath(const QLineEdit *field)
{
    return field->property(kPath).toString();
}

} // namespace Views
} // namespace Ostrel
