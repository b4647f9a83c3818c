/*
 * Carries out what main needs around the window: it reads the arguments, writes and applies the
 * stored settings, and reports a missing installation. The platform choice works on plain strings
 * because no application object exists yet, while the other steps run after it has been made. On a
 * first start resetSettings must come before applyStoredAppearance, which reads back the keys that
 * it stored.
 */
#include "startup.h"

#include "appearance.h"
#include "settingskeys.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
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
    // "--platform" becomes "-platform", and a bare "--" becomes "-", which the caller takes as the
    // end of the options.
    return argument.startsWith(QLatin1String("--")) ? argument.mid(1) : argument;
}

// Passes drawing, size and picture requests to an inner icon, which loaded makes at the first of
// them.
class DeferredFileIconEngine : public QIconEngine
{
public:
    explicit DeferredFileIconEngine(const QString &path) : m_path(path) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().pixmap(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override
    {
        return loaded().availableSizes(mode, state);
    }
    // A copy made before the file was read reads it for itself later; one made afterwards shares
    // the pictures already held.
    QIconEngine *clone() const override { return new DeferredFileIconEngine(*this); }

private:
    const QIcon &loaded() const
    {
        if (!m_loaded) {
            m_icon = QIcon(m_path);
            m_loaded = true;
        }
        return m_icon;
    }

    QString m_path;
    // Mutable because availableSizes is const and may be the request that reads the file.
    mutable QIcon m_icon;
    mutable bool m_loaded = false;
};
} // namespace

QIcon deferredFileIcon(const QString &path)
{
    // The icon takes ownership of the engine.
    return QIcon(new DeferredFileIconEngine(path));
}

bool needsOffscreenPlatform(const QStringList &arguments, const QProcessEnvironment &environment)
{
    bool registering = false;
    bool displayNamed = false;
    bool platformAsked = !environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty();
    // Starts at 1 to pass over the program name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString option = normalisedOption(arguments.at(i));
        if (option == QLatin1String("-")) // "--": the options end here
            break;
        if (option == QLatin1String("-platform"))
            return false; // an explicit platform argument wins over everything
        if (option == QLatin1String("-r"))
            registering = true;
        // The X platform takes "-display NAME" out of the arguments; offscreen would leave it to
        // the program's parser, which knows no such option.
        if (option == QLatin1String("-display") && i + 1 < arguments.size())
            displayNamed = true;
    }
    const bool hasDisplay = displayNamed || !environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
                            !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    // Without -r and without a display the answer is true, unless QT_QPA_PLATFORM is set; with -r
    // it is true either way.
    return registering || (!hasDisplay && !platformAsked);
}

void resetSettings(QSettings &settings, unsigned stamp, unsigned languageIndex)
{
    settings.clear();
    settings.setValue(Settings::applicationDateTimeKey, stamp);
    settings.setValue(Settings::styleKey, 1);
    settings.setValue(Settings::fontPointSizeKey, 18);
    // The language is stored already in range: 5 goes in as 0.
    settings.setValue(Settings::languageKey, languageIndexOrDefault(languageIndex));
}

void applyStoredAppearance(QSettings &settings)
{
    setApplicationLanguage(settings.value(Settings::languageKey).toUInt());
    setApplicationStyle(settings.value(Settings::styleKey).toUInt());
    // An absent size reads as 0, which setApplicationFontSize turns into 12.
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
    // Kept apart from the value, because the default "0" looks the same as "-l 0"; main takes the
    // language of the record when this is false.
    line.languageGiven = parser.isSet(QStringLiteral("l"));
    bool ok = false;
    // The range is not checked here: "-l 7" gives 7, and resetSettings brings it down to 0.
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
    // Written and flushed before the box, which holds the program until somebody answers it.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::warning(nullptr, QStringLiteral("Error"), text, QMessageBox::Ok);
}

} // namespace App
} // namespace Ostrel
