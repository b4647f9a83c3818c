// Helpers for texts shown as rich text (message boxes, the notification popup).
#pragma once

#include <QString>

namespace Ostrel {
namespace Views {

// A text from outside (a serial number, a volume name, a document title) made safe to place in a
// rich-text message or a link: markup characters and quotes become entities, so the text shows
// as it is and cannot add markup or end an attribute.
QString escapeRichText(const QString &text);

} // namespace Views
} // namespace Ostrel
