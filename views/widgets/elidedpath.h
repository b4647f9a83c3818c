// A path shown in a read-only line edit that may be narrower than the path: the text is elided in
// the middle, so the top and the current folder both stay in sight, and the whole path is the
// field's tooltip. The field follows its own resizes.
#pragma once

#include <QString>

class QLineEdit;

namespace Ostrel {
namespace Views {

void showElidedPath(QLineEdit *field, const QString &path);

// The whole path last shown in field (its text may be elided).
QString shownPath(const QLineEdit *field);

} // namespace Views
} // namespace Ostrel
