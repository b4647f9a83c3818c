#include "appearance.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFile>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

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

// A frame holding a label and a line edit, in the layout of its parent.
QFrame *addRow(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(new QLabel(QStringLiteral("Name:"), frame));
    layout->addWidget(new QLineEdit(frame));
    parent->layout()->addWidget(frame);
    return frame;
}

// Sixty such rows (180 widgets) in a shown window: side by side, or each inside the one before.
std::unique_ptr<QWidget> rows(bool nested)
{
    auto window = std::make_unique<QWidget>();
    new QVBoxLayout(window.get());
    QWidget *parent = window.get();
    for (int i = 0; i < 60; ++i) {
        QFrame *row = addRow(parent);
        if (nested)
            parent = row;
    }
    window->show();
    QCoreApplication::processEvents();
    return window;
}

// The least CPU time of three changes of style: the re-polish alone, not the layouts and the
// repaint that follow, which a deeper tree takes longer for whatever the style does.
double leastChange()
{
    std::vector<double> seconds;
    for (unsigned style : {1u, 2u, 0u}) {
        const double start = TestSupport::threadCpuSeconds();
        setApplicationStyle(style);
        seconds.push_back(TestSupport::threadCpuSeconds() - start);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return *std::min_element(seconds.begin(), seconds.end());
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

// Replacing a sheet costs a widget about the same wherever it sits. Qt's own replacement in place
// polishes each widget once more for every ancestor it has, which makes sixty rows nested inside
// one another cost some 17 times what sixty rows side by side cost; a fresh polish keeps it near 3.
TEST(Appearance, AChangeOfStyleCostsADeepTreeLittleMoreThanAFlatOne)
{
    setApplicationStyle(0);
    const std::unique_ptr<QWidget> flat = rows(false);
    const double side = leastChange();
    flat->hide();
    const std::unique_ptr<QWidget> deep = rows(true);
    const double nested = leastChange();
    qApp->setStyleSheet(QString());
    EXPECT_LT(nested, side * 6) << "nested " << nested << " s, side by side " << side << " s";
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
