#include "appearance.h"
#include "settingskeys.h"
#include "startup.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QProcessEnvironment>
#include <QSettings>

using namespace Ostrel::App;
namespace Keys = Ostrel::Settings;

namespace {
QProcessEnvironment environment(std::initializer_list<std::pair<const char *, const char *>> values)
{
    QProcessEnvironment env;
    for (const auto &value : values)
        env.insert(QString::fromUtf8(value.first), QString::fromUtf8(value.second));
    return env;
}
} // namespace

TEST(Startup, OffscreenPlatformForRegistrationAndWhenThereIsNoDisplay)
{
    struct Case
    {
        QStringList arguments;
        QProcessEnvironment environment;
        bool offscreen;
    };
    const QProcessEnvironment x11 = environment({{"DISPLAY", ":0"}});
    const QProcessEnvironment wayland = environment({{"WAYLAND_DISPLAY", "wayland-0"}});
    const QProcessEnvironment none = environment({});
    const QProcessEnvironment asked = environment({{"QT_QPA_PLATFORM", "xcb"}});
    const Case cases[] = {
        {{"qx410sync"}, x11, false},
        {{"qx410sync"}, wayland, false},
        {{"qx410sync"}, none, true},
        {{"qx410sync"}, asked, false},
        {{"qx410sync", "-r"}, x11, true},
        {{"qx410sync", "-r", "-l", "1"}, asked, true},
        {{"qx410sync", "--r"}, x11, true},
        {{"qx410sync", "-platform", "xcb"}, none, false},
        {{"qx410sync", "-l", "1"}, x11, false},
        {{"qx410sync", "--", "-r"}, x11, false},
        {{"-r"}, x11, false}, // the program name is not an option
    };
    for (const Case &c : cases)
        EXPECT_EQ(needsOffscreenPlatform(c.arguments, c.environment), c.offscreen)
            << c.arguments.join(' ').toStdString();
}

TEST(Startup, CommandLineAsksForAStartARegistrationOrAnAnswer)
{
    struct Case
    {
        QStringList arguments; // after the program name
        bool finished;
        int exitCode;
        bool registering;
        int language; // -1: not given
        const char *textHas;
    };
    const Case cases[] = {
        {{}, false, 0, false, -1, ""},
        {{"-r"}, false, 0, true, -1, ""},
        {{"-r", "-l", "1"}, false, 0, true, 1, ""},
        {{"-l", "01"}, false, 0, false, 1, ""},
        {{"-h"}, true, 0, false, -1, "-l <N>"},
        {{"--help"}, true, 0, false, -1, "-r"},
        {{"--version"}, true, 0, false, -1, "1.0.4.0"},
        {{"-l", "7"}, true, 2, false, -1, "'7'"},
        {{"-r", "-l", "x"}, true, 2, false, -1, "'x'"},
        {{"-l", "4294967297"}, true, 2, false, -1, "'4294967297'"},
        {{"-l"}, true, 2, false, -1, "'-l'"},
        {{"--bogus"}, true, 2, false, -1, "'bogus'"},
        {{"plans.ini"}, true, 2, false, -1, "'plans.ini'"},
    };
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.4.0"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine line = parseCommandLine(QStringList{QStringLiteral("qx410sync")} + c.arguments);
        EXPECT_EQ(line.finished, c.finished);
        EXPECT_EQ(line.exitCode, c.exitCode);
        EXPECT_EQ(line.toStandardError, c.exitCode != 0);
        EXPECT_TRUE(line.text.contains(QLatin1String(c.textHas))) << line.text.toStdString();
        if (c.exitCode != 0)
            EXPECT_TRUE(line.text.contains(QLatin1String("-l <N>"))) << "the usage follows the error";
        if (!c.finished) {
            EXPECT_EQ(line.registering, c.registering);
            EXPECT_EQ(line.languageGiven, c.language >= 0);
            if (c.language >= 0)
                EXPECT_EQ(line.language, unsigned(c.language));
        }
    }
}

TEST(Startup, ResetClearsEverySettingAndStoresTheNewInstallationsValues)
{
    QSettings settings(TestSupport::makeTempDir() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    settings.setValue(Keys::applicationDateTimeKey, 100u);
    settings.setValue(Keys::geometryKey, QByteArray("saved geometry"));
    settings.setValue(Keys::tvSystemKey, 2);
    settings.setValue(Keys::styleKey, 2);
    settings.setValue(QStringLiteral("other/key"), 7);

    resetSettings(settings, 1797313834u, 1);
    settings.sync();
    QStringList keys = settings.allKeys();
    keys.sort();
    QStringList expected = {Keys::applicationDateTimeKey, Keys::styleKey, Keys::fontPointSizeKey,
                            Keys::languageKey};
    expected.sort();
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(settings.value(Keys::applicationDateTimeKey).toUInt(), 1797313834u);
    EXPECT_EQ(settings.value(Keys::styleKey).toInt(), 1);
    EXPECT_EQ(settings.value(Keys::fontPointSizeKey).toInt(), 18);
    EXPECT_EQ(settings.value(Keys::languageKey).toInt(), 1);

    // A language from a hand-made record outside the table is stored as English.
    resetSettings(settings, 1797313834u, 9);
    EXPECT_EQ(settings.value(Keys::languageKey).toInt(), 0);
}

TEST(Startup, StoredAppearanceIsAppliedWithDefaultsForAbsentValues)
{
    QSettings settings(TestSupport::makeTempDir() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    settings.setValue(Keys::styleKey, 2);
    applyStoredAppearance(settings);
    EXPECT_TRUE(qApp->styleSheet().contains("#5087ff")) << "light cyan";
    EXPECT_EQ(QApplication::font().pointSize(), 12);
    EXPECT_EQ(QCoreApplication::translate("Ostrel::Views::MessageBox", "Save both"), "Save both");

    resetSettings(settings, 1797313834u, 1);
    applyStoredAppearance(settings);
    EXPECT_TRUE(qApp->styleSheet().contains("#0088ad")) << "dark blue";
    EXPECT_EQ(QApplication::font().pointSize(), 18);
    EXPECT_EQ(QCoreApplication::translate("Ostrel::Views::MessageBox", "Save both"), "Сохранить оба");
    setApplicationLanguage(0);
}
