// The steps of main that need no window: the choice of Qt platform before the application object
// exists, the language option, the settings reset of a new installation, the stored appearance,
// and the report of a missing installation.
#pragma once

#include <QString>
#include <QStringList>

class QProcessEnvironment;
class QSettings;

namespace Ostrel {
namespace App {

// Registration (-r) shows no window and must work from a terminal without a display, and a start
// without any display must not abort in the platform plugin: both use Qt's offscreen platform,
// unless a platform was asked for (-platform or QT_QPA_PLATFORM). The arguments include the
// program name first, as in argv.
bool needsOffscreenPlatform(const QStringList &arguments, const QProcessEnvironment &environment);

// The -l value as a language index: base-10 unsigned, 0 when it is no number or outside the table.
unsigned languageFromOption(const QString &value);

// Clears every setting and stores the installation stamp, style 1, font size 18 and the language,
// in that order: the first start after an installation.
void resetSettings(QSettings &settings, unsigned stamp, unsigned languageIndex);

// Applies the stored language, style and font size, in that order (absent values count as 0).
void applyStoredAppearance(QSettings &settings);

// Tells that the program is not installed: on standard error, and in a warning box when a display
// can show it (on the offscreen platform nobody could answer the box).
void reportNotInstalled();

} // namespace App
} // namespace Ostrel
