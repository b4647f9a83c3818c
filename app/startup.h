// The steps of main that need no window: the choice of Qt platform before the application object
// exists, the command line, the settings reset of a new installation, the stored appearance,
// and the report of a missing installation.
#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;
class QIcon;
class QProcessEnvironment;
class QSettings;

namespace Ostrel {
namespace App {

// Registration (-r) shows no window and must work from a terminal without a display, and a start
// without any display (DISPLAY, WAYLAND_DISPLAY or Qt's -display option) must not abort in the
// platform plugin: both use Qt's offscreen platform, unless a platform was asked for (-platform or
// QT_QPA_PLATFORM). The arguments include the program name first, as in argv.
bool needsOffscreenPlatform(const QStringList &arguments, const QProcessEnvironment &environment);

// An icon read from the file when a size or a picture of it is first asked for, not when it is
// made: the program icon's seven images take milliseconds to decode, and a platform that shows no
// window icon never asks for them.
QIcon deferredFileIcon(const QString &path);

// Clears every setting and stores the installation stamp, style 1, font size 18 and the language,
// in that order: the first start after an installation.
void resetSettings(QSettings &settings, unsigned stamp, unsigned languageIndex);

// Applies the stored language, style and font size, in that order (absent values count as 0).
void applyStoredAppearance(QSettings &settings);

// What the command line asks for.
struct CommandLine
{
    bool registering = false;   // -r
    bool languageGiven = false; // -l
    unsigned language = 0;      // its value; one that is no base-10 unsigned number reads as 0
};

// Gives the parser the program's two options, -r ("register") and -l ("language", value
// "languageId", default "0"), in that order, and nothing else: no help or version option, so Qt's
// parser ends the program with code 1 on -h, --version or any other option it does not know.
void addCommandLineOptions(QCommandLineParser &parser);

// What a parser given those options found in the arguments it processed.
CommandLine readCommandLine(const QCommandLineParser &parser);

// The two lines of the not-installed warning, untranslated: no catalogue is installed yet.
QString notInstalledText();

// Tells that the program is not installed: in a warning box titled "Error" with the single button
// OK, when a display can show it (on the offscreen platform nobody could answer the box), and on
// standard error.
void reportNotInstalled();

} // namespace App
} // namespace Ostrel
