#include "startup.h"

#include "appearance.h"
#include "settingskeys.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QSettings>

#include <cstdio>

namespace Ostrel {
namespace App {

namespace {
// Qt accepts its own options and ours with one or two dashes.
QString normalisedOption(const QString &argument)
{
    return argument.startsWith(QLatin1String("--")) ? argument.mid(1) : argument;
}
} // namespace

bool needsOffscreenPlatform(const QStringList &arguments, const QProcessEnvironment &environment)
{
    bool registering = false;
    bool platformAsked = !environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString option = normalisedOption(arguments.at(i));
        if (option == QLatin1String("-")) // "--": the options end here
            break;
        if (option == QLatin1String("-platform"))
            return false; // an explicit platform argument wins over everything
        if (option == QLatin1String("-r"))
            registering = true;
    }
    const bool hasDisplay = !environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
                            !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    return registering || (!hasDisplay && !platformAsked);
}

void resetSettings(QSettings &settings, unsigned stamp, unsigned languageIndex)
{
    settings.clear();
    settings.setValue(Settings::applicationDateTimeKey, stamp);
    settings.setValue(Settings::styleKey, 1);
    settings.setValue(Settings::fontPointSizeKey, 18);
    settings.setValue(Settings::languageKey, languageIndexOrDefault(languageIndex));
}

void applyStoredAppearance(QSettings &settings)
{
    setApplicationLanguage(settings.value(Settings::languageKey).toUInt());
    setApplicationStyle(settings.value(Settings::styleKey).toUInt());
    setApplicationFontSize(settings.value(Settings::fontPointSizeKey).toInt());
}

void addCommandLineOptions(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(QStringLiteral("r"), QStringLiteral("register")));
    parser.addOption(QCommandLineOption(QStringLiteral("l"), QStringLiteral("language"),
                                        QStringLiteral("languageId"), QStringLiteral("0")));
}

CommandLine readCommandLine(const QCommandLineParser &parser)
{
    CommandLine line;
    line.registering = parser.isSet(QStringLiteral("r"));
    line.languageGiven = parser.isSet(QStringLiteral("l"));
    bool ok = false;
    line.language = parser.value(QStringLiteral("l")).toUInt(&ok, 10);
    if (!ok)
        line.language = 0;
    return line;
}

QString notInstalledText()
{
    return QStringLiteral("Programm was not successfully installed.\nTry to reinstall it.");
}

void reportNotInstalled()
{
    const QString text = notInstalledText();
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::warning(nullptr, QStringLiteral("Error"), text, QMessageBox::Ok);
}

} // namespace App
} // namespace Ostrel
