// The steps of main that need no window: the choice of Qt platform before the application object
// exists, the command line, the settings reset of a new installation, the stored appearance,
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

// Clears every setting and stores the installation stamp, style 1, font size 18 and the language,
// in that order: the first start after an installation.
void resetSettings(QSettings &settings, unsigned stamp, unsigned languageIndex);

// Applies the stored language, style and font size, in that order (absent values count as 0).
void applyStoredAppearance(QSettings &settings);

// What the command line asks for. A request that ends the program at once (help, version, a bad
// argument) carries its text, the stream it goes to and the exit code.
struct CommandLine
{
    bool registering = false;   // -r
    bool languageGiven = false; // -l
    unsigned language = 0;      // its value, checked against the language table
    bool finished = false;
    int exitCode = 0;
    QString text;
    bool toStandardError = false;
};

// Exit code of a command line that the program does not understand.
constexpr int badArgumentsExitCode = 2;

// Reads the arguments (program name first) as left by QApplication. -h and --help give the usage,
// --version the version, each with exit code 0; an unknown option, a stray argument, or an -l that
// is missing or names no language give an error naming it, with the usage, and exit code 2.
CommandLine parseCommandLine(const QStringList &arguments);

// Tells that the program is not installed, and how to register it (-r): on standard error, and in a
// warning box when a display can show it (on the offscreen platform nobody could answer the box).
void reportNotInstalled();

} // namespace App
} // namespace Ostrel
