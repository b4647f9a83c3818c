/*
 * Calls the startup helpers directly, without launching the program: the choice of platform, the
 * command line, the settings of a new installation and the look applied from them. The first two
 * tests are tables whose rows are inputs with the expected answer. The settings tests each work on
 * an INI file in a temporary folder, so the user's own settings stay untouched. The last test
 * chains two helpers, as what resetSettings stores is what applyStoredAppearance then reads, and
 * it changes the style sheet, font and language of the whole test process.
 */
#include "appearance.h"
#include "settingskeys.h"
#include "startup.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QIcon>
#include <QProcessEnvironment>
#include <QSettings>

using namespace Ostrel::App;
namespace Keys = Ostrel::Settings;

namespace {
// Starts from an empty environment, not the system's, so a DISPLAY set on the machine running the
// tests cannot change a case.
QProcessEnvironment environment(std::initializer_list<std::pair<const char *, const char *>> values)
{
    QProcessEnvironment env;
    for (const auto &value : values)
        env.insert(QString::fromUtf8(value.first), QString::fromUtf8(value.second));
    return env;
}
} // namespace

// Registration wins over everything, even a platform the user asked for. Without it, any one of a
// display variable, QT_QPA_PLATFORM, -platform or -display with a value keeps the normal platform.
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
    // Names a platform but no display, so its row without -r shows that the variable alone is
    // enough.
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
        // Qt's X platform takes its -display option, which offscreen would leave to the parser.
        {{"qx410sync", "-display", ":5"}, none, false},
        {{"qx410sync", "--display", ":5", "-l", "1"}, none, false},
        {{"qx410sync", "-display"}, none, true}, // no display named
    };
    for (const Case &c : cases)
        EXPECT_EQ(needsOffscreenPlatform(c.arguments, c.environment), c.offscreen)
            << c.arguments.join(' ').toStdString();
}

TEST(Startup, CommandLineHasOnlyRegisterAndLanguageAndReadsABadLanguageAsZero)
{
    struct Case
    {
        QStringList arguments; // after the program name
        bool registering;
        // Kept apart from the number, because 0 is also the answer for a missing or unreadable
        // language.
        bool languageGiven;
        unsigned language;
    };
    // 4294967297 is 2^32 + 1: cut to 32 bits it would pass as language 1, so the expected 0 shows
    // that a number out of range is rejected whole. "-1" is taken as the value of -l, not as
    // another option, and reads as 0 too.
    const Case cases[] = {
        {{}, false, false, 0},
        {{"-r"}, true, false, 0},
        {{"-r", "-l", "1"}, true, true, 1},
        {{"-l", "01"}, false, true, 1},
        {{"-l", "7"}, false, true, 7}, // outside the table: the readers fall back, not the parser
        {{"-r", "-l", "x"}, true, true, 0},
        {{"-l", "-1"}, false, true, 0},
        {{"-l", "4294967297"}, false, true, 0},
        {{"--r", "--l=1"}, true, true, 1},
        {{"plans.ini", "-r"}, true, false, 0}, // a stray argument is no error
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QCommandLineParser parser;
        addCommandLineOptions(parser);
        // parse() reports an error through its return value, where process() would end the test
        // program. It skips the first argument as the program name, hence the one put in front.
        ASSERT_TRUE(parser.parse(QStringList{QStringLiteral("qx410sync")} + c.arguments))
            << parser.errorText().toStdString();
        const CommandLine line = readCommandLine(parser);
        EXPECT_EQ(line.registering, c.registering);
        EXPECT_EQ(line.languageGiven, c.languageGiven);
        EXPECT_EQ(line.language, c.language);
    }

    QCommandLineParser parser;
    addCommandLineOptions(parser);
    for (const char *unknown : {"-h", "--help", "--version", "-v", "-x"})
        EXPECT_FALSE(parser.parse({QStringLiteral("qx410sync"), QString::fromLatin1(unknown)})) << unknown;
    EXPECT_FALSE(parser.parse({QStringLiteral("qx410sync"), QStringLiteral("-l")})) << "-l needs its value";
    // Each option's line in the help starts with two spaces and a hyphen, so the count shows that
    // no third option was added.
    EXPECT_EQ(parser.helpText().count(QStringLiteral("\n  -")), 2) << parser.helpText().toStdString();
    EXPECT_TRUE(parser.helpText().contains(QStringLiteral("-l <languageId>  language")))
        << parser.helpText().toStdString();
}

TEST(Startup, NotInstalledTextIsItsTwoLines)
{
    EXPECT_EQ(notInstalledText(),
              QStringLiteral("Programm was not successfully installed.\nTry to reinstall it."));
}

TEST(Startup, DeferredIconShowsWhatTheFileHolds)
{
    const QString path = QStringLiteral(":/pics/icon.ico");
    const QIcon direct(path);
    const QIcon deferred = deferredFileIcon(path);
    EXPECT_FALSE(deferred.isNull());
    ASSERT_EQ(deferred.availableSizes(), direct.availableSizes());
    // Guards the comparisons: with the resource missing, both size lists would be empty and still
    // equal.
    EXPECT_EQ(deferred.availableSizes().size(), 7);
    for (int side : {16, 32, 48, 256}) {
        const QSize size(side, side);
        EXPECT_EQ(deferred.actualSize(size), direct.actualSize(size)) << side;
        EXPECT_EQ(deferred.pixmap(size).toImage(), direct.pixmap(size).toImage()) << side;
    }
    // 24 is not among the sizes drawn above, so the copy has to serve a new request.
    const QIcon copy = deferred; // shares the engine and what it read
    EXPECT_EQ(copy.pixmap(QSize(24, 24)).toImage(), direct.pixmap(QSize(24, 24)).toImage());
}

TEST(Startup, ResetClearsEverySettingAndStoresTheNewInstallationsValues)
{
    QSettings settings(TestSupport::makeTempDir() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    // Two of these keys get new values from the reset; the geometry, the TV system and the unknown
    // key must vanish.
    settings.setValue(Keys::applicationDateTimeKey, 100u);
    settings.setValue(Keys::geometryKey, QByteArray("saved geometry"));
    settings.setValue(Keys::tvSystemKey, 2);
    settings.setValue(Keys::styleKey, 2);
    settings.setValue(QStringLiteral("other/key"), 7);

    resetSettings(settings, 1797313834u, 1);
    settings.sync();
    QStringList keys = settings.allKeys();
    // Both lists are sorted so that only their content counts, and comparing them whole catches a
    // leftover key as well as a missing one.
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
    // Only the style is stored, so font and language take their defaults: 12 points, not the 18 a
    // reset stores, and the untranslated source text.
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
    // The language holds for the whole process, so it is set back to English for tests that run
    // later.
    setApplicationLanguage(0);
}
