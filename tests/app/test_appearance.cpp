#include "appearance.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFile>
#include <QIcon>

using namespace Ostrel::App;

namespace {
QString tr(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

QString resourceText(const char *path)
{
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}
} // namespace

TEST(Appearance, LanguageInstallsTheQtAndProgramCataloguesOfThatLanguage)
{
    EXPECT_TRUE(setApplicationLanguage(1));
    EXPECT_EQ(tr("Ostrel::Views::MessageBox", "Save both"), "Сохранить оба");
    EXPECT_EQ(tr("Ostrel::Constants", "DarkBlue"), "Тёмно-синий");
    EXPECT_EQ(tr("QPlatformTheme", "Cancel"), "Отмена");

    // English: the program catalogue rewords, Qt's own texts stay as they are; the Qt catalogue
    // is empty, so the call reports false.
    EXPECT_FALSE(setApplicationLanguage(0));
    EXPECT_EQ(tr("Ostrel::Constants", "DarkBlue"), "Dark blue");
    EXPECT_EQ(tr("Ostrel::Views::WaitWindow", "In progress..."), "Moving files...");
    EXPECT_EQ(tr("QPlatformTheme", "Cancel"), "Cancel");
}

TEST(Appearance, IndexesOutsideTheTablesFallBackToTheFirstEntry)
{
    setApplicationLanguage(1);
    setApplicationLanguage(2);
    EXPECT_EQ(tr("Ostrel::Constants", "DarkBlue"), "Dark blue");
    EXPECT_EQ(tr("QPlatformTheme", "Cancel"), "Cancel");

    EXPECT_TRUE(setApplicationStyle(3));
    EXPECT_EQ(qApp->styleSheet(), resourceText(":/styles/darkGreen.qss"));
    EXPECT_EQ(styleIndexOrDefault(4294967295u), 0u);
    EXPECT_EQ(languageIndexOrDefault(4294967295u), 0u);
}

TEST(Appearance, StyleSetsTheWholeSheetOfTheStyle)
{
    const char *sheets[] = {":/styles/darkGreen.qss", ":/styles/darkBlue.qss", ":/styles/lightCyan.qss"};
    for (unsigned style = 0; style < 3; ++style) {
        const QString sheet = resourceText(sheets[style]);
        ASSERT_FALSE(sheet.isEmpty()) << sheets[style];
        EXPECT_TRUE(setApplicationStyle(style));
        EXPECT_EQ(qApp->styleSheet(), sheet) << sheets[style];
        for (const char *name : {"#dialogTitle", "#dialogWarningTitle", "#dialogCriticalTitle", "#_popup"})
            EXPECT_TRUE(sheet.contains(name)) << sheets[style] << " " << name;
    }
    qApp->setStyleSheet(QString());
}

TEST(Appearance, FontSizeZeroMeansTwelvePoints)
{
    const std::pair<int, int> cases[] = {{0, 12}, {18, 18}, {14, 14}, {-3, 12}};
    for (const auto &c : cases) {
        EXPECT_TRUE(setApplicationFontSize(c.first));
        EXPECT_EQ(QApplication::font().pointSize(), c.second) << c.first;
    }
}

TEST(Appearance, ProgramIconIsAPicture)
{
    EXPECT_FALSE(QIcon(QStringLiteral(":/pics/icon.ico")).pixmap(32, 32).isNull());
}
