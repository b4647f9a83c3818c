#include "startup.h"

#include "appearance.h"
#include "settingskeys.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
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

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Synchronises the files of a QX-410 analyser with this computer."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Shows this help and ends."));
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("Shows the program's version and ends."));
    const QCommandLineOption registerOption(
        QStringLiteral("r"), QStringLiteral("Registers this installation (writes settings.dat beside the "
                                            "program, once) and ends."));
    const QCommandLineOption languageOption(
        QStringLiteral("l"),
        QStringLiteral("Language N (0 English, 1 Russian): stored with -r, or used by the first start "
                       "after the registration."),
        QStringLiteral("N"), QStringLiteral("0"));
    parser.addOption(registerOption);
    parser.addOption(languageOption);
    parser.addOption(helpOption);
    parser.addOption(versionOption);

    CommandLine line;
    auto fail = [&line, &parser](const QString &error) {
        line.finished = true;
        line.exitCode = badArgumentsExitCode;
        line.toStandardError = true;
        line.text = error + QStringLiteral("\n\n") + parser.helpText();
        return line;
    };
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    if (parser.isSet(helpOption)) {
        line.finished = true;
        line.text = parser.helpText();
        return line;
    }
    if (parser.isSet(versionOption)) {
        line.finished = true;
        line.text = QCoreApplication::applicationName() + QLatin1Char(' ') +
                    QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return line;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    line.registering = parser.isSet(registerOption);
    line.languageGiven = parser.isSet(languageOption);
    if (line.languageGiven) {
        bool ok = false;
        const QString value = parser.value(languageOption);
        line.language = value.toUInt(&ok, 10);
        if (!ok || line.language >= languageCount)
            return fail(QStringLiteral("Unknown language '%1' for -l: 0 English, 1 Russian.").arg(value));
    }
    return line;
}

void reportNotInstalled()
{
    // Untranslated: no catalogue is installed yet.
    const QString title = QStringLiteral("Error");
    const QString text = QStringLiteral("Programm was not successfully installed.\nTry to reinstall it.") +
                         QStringLiteral("\n\nTo register it here, run:\n%1 -r")
                             .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

} // namespace App
} // namespace Ostrel
