/*
 * Checks three Qt style sheets, read from the Qt resource system, along two paths. One path parses
 * a sheet's bytes into an ordered list of selectors with their declarations and compares that list
 * with tables or computes contrast ratios from it. The other applies a sheet to the whole
 * application, shows real widgets, grabs them as images and counts pixels of an expected colour or
 * contrast. A position in the sheet table doubles as the number handed to setApplicationStyle, so
 * the two must stay in step. The application's style sheet is shared state: it is set before
 * widgets are grabbed, and the fixture clears it after each test.
 */
#include "appearance.h"
#include "contrast.h"

#include "../views/appearance_fixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QGroupBox>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <vector>

using namespace Ostrel::App;
using TestSupport::contrastRatio;
using TestSupport::pixelsStandingOut;

namespace {

// One row per style sheet. Tests reach a row either by walking the table or by its index, which
// they also pass to setApplicationStyle.
struct Sheet
{
    const char *path;
    // Searched for in the sheet as case-sensitive text, so it has to be spelled exactly as the
    // sheet spells it, here in lower case.
    const char *accent;
    const char *iconSet; // the glyph set of the tool-button images
};

// The order matters: index 0 must be the sheet that setApplicationStyle(0) applies, and so on,
// because tests take the accent and the rules from the row while the widgets are drawn under the
// style of the same number.
const Sheet kSheets[] = {{":/styles/darkGreen.qss", "#00a651", "light"},
                         {":/styles/darkBlue.qss", "#0088ad", "light"},
                         {":/styles/lightCyan.qss", "#5087ff", "dark"}};

// The tool-button image rules, in the order the sheets give them.
const std::pair<const char *, const char *> kImageRules[] = {
    {"QToolButton#actionConfiguration", "Customize-02"},
    {"QToolButton#actionCloseCurrentFile", "Window-Delete"},
    {"QToolButton#actionPreviousFile", "Arrowhead-Left-01"},
    {"QToolButton#actionNextFile", "Arrowhead-Right-01"},
    {"QToolButton#actionAbout", "Help"},
    {"QToolButton#butDevicesGoUp, QToolButton#butLocalStorageGoUp", "Arrowhead-Up"},
    {"QToolButton#butAddLocal, QToolButton#butAddDevices", "Document-Add-02"},
    {"QToolButton#butRemoveLocal, QToolButton#butRemoveDevices", "Document-Delete-02"},
    {"QToolButton#actionSave", "Save"},
    {"QToolButton#actionReload", "Command-Reset"},
    {"QToolButton#actionAddChannel, QToolButton#actionAddTp, QToolButton#actionAddLnb", "Add-New"},
    {"QToolButton#actionRemoveChannel, QToolButton#actionRemoveTp, QToolButton#actionRemoveLnb", "Minus"},
    {"QToolButton#actionRemoveAllChannels", "Delete"},
    {"QToolButton#actionInfo", "Dialog-Box-About"},
    {"QToolButton#actionEdit", "Data-Edit"},
    {"QToolButton#actionChangeLnbType", "Dish-Antenna"},
    {"QToolButton#actionChangeSatellite", "Satellite"},
    {"QToolButton#actionZoomIn", "Zoom-In"},
    {"QToolButton#actionZoomOut", "Zoom-Out"},
    {"QToolButton#csvExportAction", "CSV-Export"},
};

// The selectors of the class rules, in order.
const char *const kClassRules[] = {
    "QWidget, QFrame",
    "QTableView",
    "QTableView::item:hover:!selected",
    "QTableView QTableCornerButton::section, QHeaderView::section",
    "QTableView QHeaderView::section:checked",
    "QMainWindow::separator",
    "QMainWindow::separator:hover",
    "QToolButton",
    "QToolButton:hover",
    "QToolButton:pressed",
    "QToolButton:disabled",
    "QLabel",
    "QLineEdit:disabled, QComboBox:disabled, QAbstractSpinBox:disabled",
    "QLineEdit, QComboBox, QAbstractSpinBox",
    "QAbstractSpinBox::up-button, QAbstractSpinBox::down-button",
    "QAbstractSpinBox::up-button",
    "QAbstractSpinBox::down-button",
    "QAbstractSpinBox::up-arrow",
    "QAbstractSpinBox::down-arrow",
    "QComboBox",
    "QComboBox::drop-down",
    "QComboBox::down-arrow",
    "QPlainTextEdit, QAbstractItemView, QScrollArea",
    "QTabWidget::pane",
    "QTabBar::tab, QToolBox::tab",
    "QTabBar::tab:hover, QToolBox::tab:hover",
    "QTabBar::tab:selected, QToolBox::tab:selected",
    "QTabBar::close-button:selected",
    "QTabBar::close-button:!selected",
    "QScrollBar:vertical, QScrollBar:horizontal",
    "QScrollBar:hover",
    "QScrollBar::handle:vertical, QScrollBar::handle:horizontal",
    "QScrollBar::handle:hover",
    "QScrollBar::add-line:vertical, QScrollBar::add-line:horizontal",
    "QScrollBar::sub-line:vertical, QScrollBar::sub-line:horizontal",
    "QProgressBar",
    "QProgressBar::chunk",
    "QToolBar",
    "QToolBar#FileViewToolBar",
    "QStatusBar",
    "QWidget#_popup QLabel",
    "QMenu::item:selected",
    "QCheckBox, QRadioButton",
    "QCheckBox::indicator:unchecked",
    "QCheckBox::indicator:checked",
    "QRadioButton::indicator:unchecked",
    "QRadioButton::indicator:checked",
    "QDialog > QCheckBox::indicator:unchecked, QDialog > QCheckBox::indicator:checked, "
    "QDialog > QRadioButton::indicator:unchecked, QDialog > QRadioButton::indicator:checked, "
    "QDialog QGroupBox > QCheckBox::indicator:unchecked, QDialog QGroupBox > QCheckBox::indicator:checked, "
    "QDialog QGroupBox > QRadioButton::indicator:unchecked, QDialog QGroupBox > "
    "QRadioButton::indicator:checked",
    "QDockWidget",
    "QDockWidget QWidget",
    "QDockWidget QLabel",
    "QDockWidget QLineEdit",
    "QDockWidget QTableView",
    "QDockWidget QTableView::item:hover:!selected",
    "QDockWidget QToolButton",
    "QDockWidget::title",
    "QLabel#dialogTitle",
    "QLabel#dialogWarningTitle",
    "QLabel#dialogCriticalTitle",
    "QPushButton#website, QPushButton#email",
    "QMessageBox QLabel",
    "QDialog",
    "QDialog QWidget",
    "QDialog QGroupBox",
    "QDialog QGroupBox::title",
    "QDialog QPushButton",
    "QDialog QPushButton:hover, QDialog QPushButton:default",
    "QDialog QPushButton:pressed",
    "QDialog QLabel",
    "QPushButton",
    "QPushButton:hover, QPushButton:default",
    "QPushButton:pressed",
    "QWidget:disabled",
    "QLineEdit:focus, QComboBox:focus, QAbstractSpinBox:focus, QPlainTextEdit:focus, "
    "QAbstractItemView:focus, "
    "QScrollArea:focus, QCheckBox:focus, QRadioButton:focus",
    "QLineEdit:focus, QComboBox:focus, QAbstractSpinBox:focus, QPlainTextEdit:focus, "
    "QAbstractItemView:focus, QScrollArea:focus",
    "QDockWidget QLineEdit:focus",
    "QPushButton:focus, QToolButton:focus",
    "QTabBar::tab:selected:focus, QToolBox::tab:selected:focus",
};

// A file that cannot be opened and an empty file both give an empty array, so a caller that must
// tell a missing resource from a good one has to check for emptiness before it parses.
QByteArray resourceBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Declarations stay in the order written, duplicates included. Comparing two lists with ==
// therefore also compares the order of the properties, not just their values.
struct Rule
{
    QString selector;                                      // selectors joined by ", "
    std::vector<std::pair<QString, QString>> declarations; // property, value
};

// A sheet as its rules; blanks inside a selector list and around declarations do not matter.
std::vector<Rule> parseSheet(const QString &text)
{
    QString body = text;
    // Comments go first, because a brace, comma or semicolon inside one would upset the splitting
    // below. The lazy match stops at the nearest end mark, so rules between two comments survive,
    // and the dot has to match line ends for comments that span lines.
    body.remove(
        QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    std::vector<Rule> rules;
    // Splitting at the closing brace leaves pieces of the form "selectors { declarations". This
    // relies on blocks not being nested. The line end after the last rule is also a piece, and it
    // drops out below because it has no opening brace.
    for (const QString &block : body.split(QLatin1Char('}'), Qt::SkipEmptyParts)) {
        const int open = block.indexOf(QLatin1Char('{'));
        if (open < 0)
            continue;
        Rule rule;
        // Each selector is tidied by itself and joined again with one comma and one blank, the
        // form the tables use: "QWidget,\r\n  QFrame" becomes "QWidget, QFrame". Without this a
        // mere line break in a sheet would look like another selector.
        QStringList selectors = block.left(open).split(QLatin1Char(','));
        for (QString &selector : selectors)
            selector = selector.simplified();
        rule.selector = selectors.join(QStringLiteral(", "));
        for (const QString &declaration : block.mid(open + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Only the first colon separates property from value, so "image:
            // url(:/icons/light/Save.png)" gives "image" and keeps the colon inside the address.
            // The blank piece after the last semicolon has no colon and is skipped.
            const int colon = declaration.indexOf(QLatin1Char(':'));
            if (colon < 0)
                continue;
            // simplified() also folds line ends and runs of blanks inside the value, so a gradient
            // written over several lines compares equal to the same gradient written on one.
            rule.declarations.emplace_back(declaration.left(colon).trimmed(),
                                           declaration.mid(colon + 1).simplified());
        }
        rules.push_back(rule);
    }
    return rules;
}

// Matches the whole property name, so "border" does not find "border-color". The first declaration
// wins if a property is repeated, and an absent property gives an empty string, which callers test
// with isEmpty().
QString value(const Rule &rule, const char *property)
{
    for (const auto &declaration : rule.declarations)
        if (declaration.first == QLatin1String(property))
            return declaration.second;
    return QString();
}

// Leaves the widget shown. Events are processed between showing and grabbing so that the style,
// the layout and the first paint have been dealt with, and the common pixel format lets pictures
// of different widgets be compared with ==.
QImage grabbed(QWidget &widget)
{
    widget.show();
    QCoreApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels within a small distance of the colour.
int pixelsNear(const QImage &image, QColor colour, int tolerance = 24)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The distance is measured per channel, not over the colour as a whole. With the
            // default of 24, #222222 (34 in each channel) takes in channels from 10 to 58, which
            // leaves room for the softened edges of a glyph.
            if (qAbs(pixel.red() - colour.red()) <= tolerance &&
                qAbs(pixel.green() - colour.green()) <= tolerance &&
                qAbs(pixel.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

// Compares the complete selector list, in the form parseSheet gives it. The result points into the
// caller's vector, so it must not outlive that vector, and it is null when no rule matches.
const Rule *findRule(const std::vector<Rule> &rules, const QString &selector)
{
    for (const Rule &rule : rules)
        if (rule.selector == selector)
            return &rule;
    return nullptr;
}

// A colour as the sheets write it, or invalid for anything else (transparent, a gradient, none).
QColor sheetColour(const QString &text)
{
    // The names are listed one by one because QColor itself accepts "transparent" and would return
    // a valid colour with zero alpha, which would then be measured as if it were painted.
    if (text.startsWith(QLatin1Char('#')) || text == QLatin1String("black") || text == QLatin1String("white"))
        return QColor(text);
    return QColor();
}

// The short property "background" is preferred to "background-color" whenever a rule has both,
// whatever their order. With neither, the result is empty and sheetColour turns it into an invalid
// colour.
QString background(const Rule &rule)
{
    const QString own = value(rule, "background");
    return own.isEmpty() ? value(rule, "background-color") : own;
}

// The run of pixels of the frame's colour met first on the way from `start` in steps of `step`.
int frameWidthFrom(const QImage &image, QPoint at, QPoint step, const QColor &frame)
{
    // A channel may be off by up to 8, a much tighter limit than in pixelsNear, so that only the
    // frame counts and not a blend of the frame with its surroundings.
    auto isFrame = [&](QPoint point) {
        const QColor pixel = image.pixelColor(point);
        return qAbs(pixel.red() - frame.red()) <= 8 && qAbs(pixel.green() - frame.green()) <= 8 &&
               qAbs(pixel.blue() - frame.blue()) <= 8;
    };
    // Skips margins and other colours before the frame. If the colour never turns up, the point
    // runs off the image, the second loop does not start and the width is 0. The step must not be
    // zero, or a point inside the image would never move on.
    while (image.rect().contains(at) && !isFrame(at))
        at += step;
    int width = 0;
    for (; image.rect().contains(at) && isFrame(at); at += step)
        ++width;
    return width;
}

// Needs a running QApplication, since the sheet is set on qApp. The clean-up also runs after a
// failed ASSERT, so a test that stops half-way does not leave its sheet to the next one.
class StyleSheets : public ::testing::Test
{
protected:
    void TearDown() override { qApp->setStyleSheet(QString()); }
};

} // namespace

// Ties the sheets to the two tables above: adding, removing or moving a rule in a sheet means
// making the same change in the table and in the other sheets, because all three are held to one
// order.
TEST_F(StyleSheets, FollowTheRuleTableInOrderAsAsciiWithCrLf)
{
    for (const Sheet &sheet : kSheets) {
        SCOPED_TRACE(sheet.path);
        const QByteArray bytes = resourceBytes(QString::fromLatin1(sheet.path));
        ASSERT_FALSE(bytes.isEmpty());
        for (int i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            ASSERT_TRUE(c >= 0 && c != '\0') << "non-ASCII byte at " << i;
            // The two checks work as a pair: a line feed must follow a carriage return and a
            // carriage return must precede a line feed. The index tests keep the look behind and
            // the look ahead within the array at its first and last byte.
            if (c == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at " << i;
            }
            if (c == '\r') {
                ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare carriage return at " << i;
            }
        }

        const std::vector<Rule> rules = parseSheet(QString::fromLatin1(bytes));
        // Stops the test on a wrong count, because the loops below index the parsed rules by table
        // position. The image rules come first, 20 of them, so the first class rule is rules[20].
        // Messages count from 1, which makes the disabled edit rule number 13 of the class rules.
        ASSERT_EQ(rules.size(), std::size(kImageRules) + std::size(kClassRules));
        for (size_t i = 0; i < std::size(kImageRules); ++i) {
            EXPECT_EQ(rules[i].selector, QLatin1String(kImageRules[i].first)) << "image rule " << i + 1;
            // An image rule may hold nothing but its image; frames and sizes belong to the class
            // rules. Under the first sheet the first rule must read
            // url(:/icons/light/Customize-02.png).
            ASSERT_EQ(rules[i].declarations.size(), 1u) << kImageRules[i].first;
            EXPECT_EQ(value(rules[i], "image"),
                      QStringLiteral("url(:/icons/%1/%2.png)").arg(sheet.iconSet, kImageRules[i].second));
        }
        for (size_t i = 0; i < std::size(kClassRules); ++i)
            EXPECT_EQ(rules[std::size(kImageRules) + i].selector, QLatin1String(kClassRules[i]))
                << "rule " << i + 1;

        // The accent is the only colour of the sheet's own; no other sheet's accent shows.
        const QString text = QString::fromLatin1(bytes);
        // Counts every occurrence in the raw text, including repeats within one gradient and any
        // in comments, since this text has not been through parseSheet.
        EXPECT_GE(text.count(QLatin1String(sheet.accent)), 30);
        for (const Sheet &other : kSheets) {
            // Both loops take references into the same array, so comparing addresses is enough to
            // leave out the sheet under test.
            if (&other != &sheet) {
                EXPECT_FALSE(text.contains(QLatin1String(other.accent))) << other.accent;
            }
        }
    }
}

// Selectors appear only in the failure message here. That both sheets list them in the same order
// is checked by the rule table test, and this one compares the declarations position by position.
TEST_F(StyleSheets, DarkSheetsDifferOnlyInAccentAndDialogFrame)
{
    const QString green = QString::fromLatin1(resourceBytes(":/styles/darkGreen.qss"));
    QString blue = QString::fromLatin1(resourceBytes(":/styles/darkBlue.qss"));
    // The accent is swapped in the text before parsing, so that accents buried inside longer
    // values, such as the stops of a gradient, are replaced as well.
    blue.replace(QLatin1String("#0088ad"), QLatin1String("#00a651"));
    const std::vector<Rule> greenRules = parseSheet(green);
    const std::vector<Rule> blueRules = parseSheet(blue);
    ASSERT_EQ(greenRules.size(), blueRules.size());
    for (size_t i = 0; i < greenRules.size(); ++i) {
        // The one permitted difference: the dialog's border is 2 px wide in dark green and 1 px in
        // dark blue, so the whole rule is left out of the comparison.
        if (greenRules[i].selector == QLatin1String("QDialog"))
            continue;
        EXPECT_EQ(greenRules[i].declarations, blueRules[i].declarations)
            << greenRules[i].selector.toStdString();
    }
}

TEST_F(StyleSheets, KeyDeclarationsOfEachSheet)
{
    struct Case
    {
        // Index into kSheets: 0 is dark green, 1 dark blue, 2 light cyan.
        int sheet;
        const char *selector;
        const char *property;
        // Compared with the parsed value as text, so it has to be written with single blanks, just
        // as simplified() leaves it.
        const char *expected;
    };
    const Case cases[] = {
        // Dialog frames: 2 px in dark green only.
        {0, "QDialog", "border", "2px solid #595959"},
        {1, "QDialog", "border", "1px solid #595959"},
        {2, "QDialog", "border", "1px solid #333333"},
        // The selected tab's close button is dark in every sheet, the others light on the dark
        // sheets' tabs and dark on light cyan's.
        {0, "QTabBar::close-button:selected", "image", "url(:/icons/dark/Delete.png)"},
        {2, "QTabBar::close-button:selected", "image", "url(:/icons/dark/Delete.png)"},
        {0, "QTabBar::close-button:!selected", "image", "url(:/icons/light/Delete.png)"},
        {2, "QTabBar::close-button:!selected", "image", "url(:/icons/dark/Delete.png)"},
        // The spin boxes' arrows are the sheet's own glyphs.
        {0, "QAbstractSpinBox::up-arrow", "image", "url(:/icons/light/Arrowhead-Up.png)"},
        {2, "QAbstractSpinBox::down-arrow", "image", "url(:/icons/dark/Arrowhead-Down.png)"},
        // A focused edit trades a pixel of padding for the wider frame, in the docks too.
        {0, "QDockWidget QLineEdit:focus", "padding", "4px"},
        {2, "QDockWidget QLineEdit:focus", "padding", "0px"},
        // No scroll-bar arrows.
        {1, "QScrollBar::add-line:vertical, QScrollBar::add-line:horizontal", "height", "0px"},
        {1, "QScrollBar::sub-line:vertical, QScrollBar::sub-line:horizontal", "width", "0px"},
        {1, "QScrollBar::handle:vertical, QScrollBar::handle:horizontal", "background",
         "qlineargradient(x1: 0, y1: 0, x2: 1, y2: 1, stop: 0 #0088ad, stop: 0.5 #0088ad, stop: 1 #0088ad)"},
        // Light cyan's own values.
        {2, "QWidget, QFrame", "color", "#222222"},
        {2, "QLineEdit:disabled, QComboBox:disabled, QAbstractSpinBox:disabled", "background", "#eeeeee"},
        {2, "QCheckBox::indicator:checked", "border", "1px solid #5087ff"},
        {2, "QWidget:disabled", "color", "#888888"},
        {0, "QWidget:disabled", "color", "#666666"},
        {2, "QDockWidget QLineEdit", "background", "#dddddd"},
        {0, "QDockWidget QLineEdit", "padding", "5px"},
    };
    for (const Case &c : cases) {
        const std::vector<Rule> rules = parseSheet(QString::fromLatin1(resourceBytes(kSheets[c.sheet].path)));
        const auto rule = std::find_if(rules.begin(), rules.end(), [&](const Rule &r) {
            return r.selector == QLatin1String(c.selector);
        });
        // Has to be an ASSERT, since the next statement dereferences the iterator.
        ASSERT_NE(rule, rules.end()) << c.selector;
        EXPECT_EQ(value(*rule, c.property), QLatin1String(c.expected))
            << kSheets[c.sheet].path << " " << c.selector << " " << c.property;
    }
    // Light cyan's dock line edit has exactly its two declarations.
    const std::vector<Rule> light = parseSheet(QString::fromLatin1(resourceBytes(kSheets[2].path)));
    for (const Rule &rule : light) {
        if (rule.selector == QLatin1String("QDockWidget QLineEdit")) {
            // The count makes an added third property fail too, which looking up single values
            // would not notice.
            EXPECT_EQ(rule.declarations.size(), 2u);
        }
    }
}

// Uses an unnamed button as the yardstick: it gets the general QToolButton rules but no image
// rule. A named button of the same size has to differ from it, and what makes the difference is
// the picture that its object name selects.
TEST_F(StyleSheets, EveryNamedToolButtonShowsItsPictureAndOthersOnlyTheFrame)
{
    for (unsigned style = 0; style < 3; ++style) {
        SCOPED_TRACE(kSheets[style].path);
        setApplicationStyle(style);
        QToolButton plain;
        plain.setFixedSize(48, 48);
        const QImage frame = grabbed(plain);
        for (const auto &imageRule : kImageRules) {
            // A rule may name several buttons, and each is tried by itself. The loop takes a copy
            // of the string because remove() below changes it in place.
            for (QString selector : QString::fromLatin1(imageRule.first).split(QStringLiteral(", "))) {
                QToolButton button;
                // Turns "QToolButton#actionSave" into "actionSave". Selectors with # match the
                // object name, so the name has to be in place before the button is first shown and
                // styled.
                button.setObjectName(selector.remove(QStringLiteral("QToolButton#")));
                button.setFixedSize(48, 48);
                EXPECT_NE(grabbed(button), frame) << selector.toStdString() << " shows no picture";
            }
        }
    }
}

// The button stays alive across the change of style, so the test covers restyling and not only the
// first styling. A button made after the change serves as the reference, and equality with it
// shows that nothing of the old sheet is left on the first one.
TEST_F(StyleSheets, SwitchingTheStyleRepaintsOpenWidgetsWithTheNewPictures)
{
    setApplicationStyle(0);
    // Toolbar buttons, which never take the focus (a focused one shows its frame).
    QToolButton open;
    open.setObjectName(QStringLiteral("actionSave"));
    open.setFocusPolicy(Qt::NoFocus);
    open.setFixedSize(48, 48);
    const QImage darkGreen = grabbed(open);
    setApplicationStyle(2);
    const QImage lightCyan = grabbed(open);
    EXPECT_NE(lightCyan, darkGreen);
    QToolButton fresh;
    fresh.setObjectName(QStringLiteral("actionSave"));
    fresh.setFocusPolicy(Qt::NoFocus);
    fresh.setFixedSize(48, 48);
    EXPECT_EQ(grabbed(fresh), lightCyan);
    // Equal pictures alone would also pass if both buttons lacked a glyph, so the glyph's own
    // colour has to be there: dark grey in light cyan, light grey in dark green.
    EXPECT_GT(pixelsNear(lightCyan, QColor(0x22, 0x22, 0x22)), 20) << "light cyan shows the dark glyph";
    EXPECT_GT(pixelsNear(darkGreen, QColor(0xc0, 0xc0, 0xc0)), 20) << "dark green shows the light glyph";
}

// The parts that work a control (a tab's close cross, a spin box's arrows) keep a contrast of 3:1 to
// the background behind them, in each sheet and at the default font size: the glyph, not just a
// pixel or two of it.
TEST_F(StyleSheets, EveryTabsCloseCrossStandsOutFromItsTab)
{
    for (unsigned style = 0; style < 3; ++style) {
        SCOPED_TRACE(kSheets[style].path);
        setApplicationStyle(style);
        // A named object on purpose: it lives to the end of the loop body, whereas an unnamed
        // temporary would be gone before the tab bar is built.
        const TestSupport::FontSize size(18);
        QTabBar bar;
        bar.setTabsClosable(true);
        bar.addTab(QStringLiteral("CHPLAN01.INI"));
        bar.addTab(QStringLiteral("SAT.INI"));
        // Makes tab 0 the selected one. The sheets give the close buttons of selected and
        // unselected tabs separate rules, so the two tabs between them cover both.
        bar.setCurrentIndex(0);
        const QImage image = grabbed(bar);
        for (int tab : {0, 1}) {
            const QWidget *cross = bar.tabButton(tab, QTabBar::RightSide);
            // Expects the close button on the right of the tab. That side is the widget style's
            // choice, and with a style that puts it on the left the pointer is null and the test
            // stops here.
            ASSERT_NE(cross, nullptr);
            // The button is a child of the bar, so its geometry can be used directly as an area of
            // the bar's picture.
            EXPECT_GE(pixelsStandingOut(image, cross->geometry()), 20) << (tab == 0 ? "selected" : "other");
        }
    }
}

TEST_F(StyleSheets, SpinBoxArrowsStandOutFromTheirButtons)
{
    for (unsigned style = 0; style < 3; ++style) {
        SCOPED_TRACE(kSheets[style].path);
        setApplicationStyle(style);
        const TestSupport::FontSize size(18);
        QSpinBox spin;
        spin.setRange(0, 100);
        spin.setValue(50); // both steps possible
        spin.setFixedWidth(160);
        const QImage image = grabbed(spin);
        // Rebuilds by hand the option that the spin box passes to its style, whose own initialiser
        // is protected. initFrom fills in only the general part, such as rectangle, state and
        // palette, so the fields particular to spin boxes follow one by one. They should agree
        // with the widget, or the rectangles asked for below may not be those drawn.
        QStyleOptionSpinBox option;
        option.initFrom(&spin);
        option.subControls = QStyle::SC_All;
        option.frame = true;
        option.buttonSymbols = spin.buttonSymbols();
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        for (QStyle::SubControl button : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
            // Inside the button's own frame and bevel, where only the arrow is drawn.
            const QRect area = spin.style()
                                   ->subControlRect(QStyle::CC_SpinBox, &option, button, &spin)
                                   .adjusted(2, 2, -2, -2);
            // Two pixels are taken off each side, so a button 20 by 14 becomes 16 by 10. A button
            // of 4 pixels or less in either direction leaves nothing to measure, which is reported
            // as a failure and not passed over.
            ASSERT_FALSE(area.isEmpty());
            EXPECT_GE(pixelsStandingOut(image, area), 12) << (button == QStyle::SC_SpinBoxUp ? "up" : "down");
        }
    }
}

// Each sheet at the program's smallest, default and a large font size. The program always runs
// under one of its sheets: the platform's own look is not measured.
void inEverySheetAndSize(const std::function<void(const std::string &where)> &check)
{
    // Calls the check nine times, for three sheets at three sizes, with a label such as
    // ":/styles/darkGreen.qss 18 pt". The check has to create its own widgets, so that they are
    // built with both settings in place.
    for (const Sheet &each : kSheets) {
        const QString path = QString::fromLatin1(each.path);
        const TestSupport::StyleSheet sheet(path);
        for (int points : {12, 18, 24}) {
            const TestSupport::FontSize size(points);
            // A failed ASSERT inside the check returns from that one call only, so the remaining
            // sheets and sizes are still tried. This is why the label has to appear in the
            // messages.
            check(path.toStdString() + " " + std::to_string(points) + " pt");
        }
    }
}

TEST_F(StyleSheets, ComboBoxArrowsStandOutFromTheirButtons)
{
    inEverySheetAndSize([](const std::string &where) {
        QComboBox combo;
        combo.addItems({QStringLiteral("DVB-S"), QStringLiteral("DVB-S2")});
        combo.setFixedWidth(200);
        const QImage image = grabbed(combo);
        QStyleOptionComboBox option;
        option.initFrom(&combo);
        option.subControls = QStyle::SC_All;
        option.frame = true;
        // The option describes a plain drop-down list, like the widget above, which is not made
        // editable either.
        option.editable = false;
        // Inside the button's own frame and bevel, where only the arrow is drawn.
        const QRect area =
            combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo);
        // The same margin of 2 pixels is used here and in the count below; the two must be changed
        // together.
        ASSERT_FALSE(area.adjusted(2, 2, -2, -2).isEmpty()) << where;
        // A glyph of some 12 by 6 pixels at full strength: the platform's arrow, and one as small as
        // a spin box's half-height arrows, draw fewer.
        EXPECT_GE(pixelsStandingOut(image, area.adjusted(2, 2, -2, -2)), 30) << where;
    });
}

// A check box's or a radio button's indicator, checked or not, keeps 3:1 to what lies behind the
// control wherever the program puts one: on a dialog's panel, in a dialog's group box, and on the
// ground of a table cell's editor.
TEST_F(StyleSheets, CheckBoxAndRadioButtonIndicatorsStandOutFromWhatLiesBehind)
{
    inEverySheetAndSize([](const std::string &where) {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *group = new QGroupBox(&dialog);
        auto *cell = new QFrame(&dialog);
        // The group box and the frame need layouts of their own, because the loop below adds
        // controls through host.first->layout(), which is null for a widget without one.
        new QVBoxLayout(group);
        new QVBoxLayout(cell);
        layout->addWidget(group);
        layout->addWidget(cell);
        struct Placed
        {
            // Not owned: the control belongs to its host and is deleted with the dialog, which
            // outlives this list's use.
            QAbstractButton *button;
            // Label for failures, for example "cell unchecked QRadioButton".
            std::string what;
        };
        std::vector<Placed> placed;
        const std::pair<QWidget *, const char *> hosts[] = {
            {&dialog, "dialog"}, {group, "group box"}, {cell, "cell"}};
        // Three hosts, two states and two kinds of control make twelve controls, all shown in a
        // single dialog.
        for (const auto &host : hosts) {
            for (bool checked : {false, true}) {
                QAbstractButton *boxes[] = {new QCheckBox(QStringLiteral("Gaps"), host.first),
                                            new QRadioButton(QStringLiteral("Single"), host.first)};
                for (QAbstractButton *box : boxes) {
                    // Radio buttons under one parent exclude each other by default, so the state
                    // of one could depend on its neighbours. With this off, each keeps the state
                    // set on the next line.
                    box->setAutoExclusive(false);
                    box->setChecked(checked);
                    box->setFocusPolicy(Qt::NoFocus); // no focus frame around it
                    host.first->layout()->addWidget(box);
                    placed.push_back({box, std::string(host.second) +
                                               (checked ? " checked " : " unchecked ") +
                                               box->metaObject()->className()});
                }
            }
        }
        // Taken once, after the last control is added, so that the layout is final and the
        // positions worked out below fit the picture.
        const QImage image = grabbed(dialog);
        for (const Placed &p : placed) {
            QStyleOptionButton option;
            option.initFrom(p.button);
            const bool radio = qobject_cast<QRadioButton *>(p.button) != nullptr;
            // The style answers in the control's own coordinates, while the picture is of the
            // dialog, hence the shift by the control's position in it. The geometry used for the
            // ground colour below is relative to the parent instead, so it is shifted by the
            // parent's position.
            const QRect indicator =
                p.button->style()
                    ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                                     &option, p.button)
                    .translated(p.button->mapTo(&dialog, QPoint()));
            // The limit below follows the indicator's size with integer division: one 13 pixels
            // wide needs at least 6 pixels that stand out.
            ASSERT_FALSE(indicator.isEmpty()) << where << " " << p.what;
            // The control is transparent: what its area mostly shows lies behind it.
            const QColor behind = TestSupport::commonestColour(
                image, p.button->geometry().translated(p.button->parentWidget()->mapTo(&dialog, QPoint())));
            // A radio button's round border blends into the ground at its edges: half a side's worth
            // of pixels at full strength still draws the ring.
            EXPECT_GE(TestSupport::pixelsStandingOutFrom(image, indicator, behind), indicator.width() / 2)
                << where << " " << p.what << " on " << behind.name().toStdString();
        }
    });
}

TEST_F(StyleSheets, DisabledEditTakesItsOwnLookWithTheGeneralDisabledTextColour)
{
    struct Case
    {
        unsigned style;
        QColor background;
        QColor text;
    };
    // Dark sheets: rule 13 would give #888888, the later general rule gives #666666.
    const Case cases[] = {{0, QColor(0x22, 0x22, 0x22), QColor(0x66, 0x66, 0x66)},
                          {1, QColor(0x22, 0x22, 0x22), QColor(0x66, 0x66, 0x66)},
                          {2, QColor(0xee, 0xee, 0xee), QColor(0x88, 0x88, 0x88)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(kSheets[c.style].path);
        setApplicationStyle(c.style);
        QLineEdit edit(QStringLiteral("MMMMMMMM"));
        QFont font = edit.font();
        // Large bold capitals have strokes wide enough to hold many pixels of the pure text
        // colour; in small type most would be blends with the background.
        font.setPointSize(20);
        font.setBold(true);
        edit.setFont(font);
        edit.setFixedSize(240, 48);
        edit.setEnabled(false);
        const QImage image = grabbed(edit);
        // Reads one pixel near the right end at mid-height, (228, 24) in this 240 by 48 edit. The
        // text must stay short enough not to reach it.
        EXPECT_EQ(image.pixelColor(image.width() - 12, image.height() / 2), c.background);
        // The tolerance has to be small because the two greys are only 34 apart per channel. At 6
        // they cover 96 to 108 and 130 to 142; at the default of 24 the ranges would overlap.
        EXPECT_GT(pixelsNear(image, c.text, 6), 30);
        // Not a single pixel may have the other rule's grey. Softened letter edges do not trip
        // this: they lie between text and background, 34 to 102 in the dark sheets and 136 to 238
        // in light cyan, outside the other grey's range in both cases.
        EXPECT_EQ(pixelsNear(image,
                             QColor(0x88, 0x88, 0x88) == c.text ? QColor(0x66, 0x66, 0x66)
                                                                : QColor(0x88, 0x88, 0x88),
                             6),
                  0);
    }
}

// Works on the sheets' text alone, without drawing. A rule that sets a colour is paired with its
// own background or with that of a rule named in the first table; the second table adds the
// opposite case, a background whose text colour comes from elsewhere.
TEST_F(StyleSheets, EveryTextKeepsAContrastOfFourAndAHalfToItsBackground)
{
    // Rules whose text has no background of its own, and the rule that gives the one beneath it.
    const std::pair<const char *, const char *> beneath[] = {
        {"QMessageBox QLabel", "QDialog"},
        {"QDialog QLabel", "QDialog"},
        {"QPushButton#website, QPushButton#email", "QDialog"},
        {"QDialog QGroupBox", "QDialog QGroupBox::title"}, // a group box's text is its title
        {"QDockWidget", "QDockWidget::title"},             // so is a pane's, in the dock's colour
    };
    // Rules that give only a background, and the rule whose text colour the widgets there take.
    const std::pair<const char *, const char *> textFrom[] = {
        {"QDockWidget QLabel", "QDockWidget QWidget"},
        {"QDialog", "QWidget, QFrame"},
        {"QStatusBar", "QWidget, QFrame"},
        {"QToolBar", "QWidget, QFrame"},
    };
    for (const Sheet &sheet : kSheets) {
        SCOPED_TRACE(sheet.path);
        const std::vector<Rule> rules = parseSheet(QString::fromLatin1(resourceBytes(sheet.path)));
        ASSERT_FALSE(rules.empty());
        // The colour of an ordinary window, needed further down to work out what shows through the
        // popup's plate.
        const QColor base = sheetColour(background(*findRule(rules, QStringLiteral("QWidget, QFrame"))));
        int pairs = 0;
        // An ASSERT in here leaves only the lambda, so a pair with an unreadable colour fails the
        // test but is not counted, and the remaining rules are still examined.
        auto check = [&pairs](const QString &where, const QString &text, const QString &ground) {
            const QColor textColour = sheetColour(text);
            const QColor groundColour = sheetColour(ground);
            ASSERT_TRUE(textColour.isValid() && groundColour.isValid())
                << where.toStdString() << ": " << text.toStdString() << " on " << ground.toStdString();
            EXPECT_GE(contrastRatio(textColour, groundColour), 4.5)
                << where.toStdString() << ": " << text.toStdString() << " on " << ground.toStdString();
            ++pairs;
        };
        for (const Rule &rule : rules) {
            // Disabled widgets take no input and need not stand out.
            if (rule.selector.contains(QLatin1String(":disabled")))
                continue;
            // Checked before the text colour, because a rule may set selection colours without a
            // colour of its own and would be skipped by the test for an empty text below.
            const QString selection = value(rule, "selection-color");
            if (!selection.isEmpty())
                check(rule.selector + " selection", selection, value(rule, "selection-background-color"));
            const QString text = value(rule, "color");
            if (text.isEmpty())
                continue;
            if (rule.selector == QLatin1String("QWidget#_popup QLabel")) {
                // The popup paints its own plate: white at 150 of 255 over the window.
                const double alpha = 150.0 / 255.0;
                // Ordinary blending of white over the window, channel by channel: alpha times 1
                // plus the rest times the base. For a base channel of 34 that is 150 + 105 / 255 *
                // 34, or 164 of 255.
                const QColor plate =
                    QColor::fromRgbF(alpha + (1 - alpha) * base.redF(), alpha + (1 - alpha) * base.greenF(),
                                     alpha + (1 - alpha) * base.blueF());
                // name() gives the "#rrggbb" form, which sheetColour can read back.
                check(rule.selector, text, plate.name());
                continue;
            }
            QString ground = background(rule);
            const auto host = std::find_if(std::begin(beneath), std::end(beneath), [&](const auto &entry) {
                return rule.selector == QLatin1String(entry.first);
            });
            // An entry in the table overrides the rule's own background, so list only rules whose
            // text really lies on another rule's ground.
            if (host != std::end(beneath)) {
                const Rule *hostRule = findRule(rules, QString::fromLatin1(host->second));
                ASSERT_NE(hostRule, nullptr) << host->second;
                ground = background(*hostRule);
            }
            // A new rule that sets a text colour has to come with a plain background colour or a
            // row in the first table. Otherwise the test stops here, since there is nothing to
            // measure the text against.
            ASSERT_TRUE(sheetColour(ground).isValid())
                << "no background known for " << rule.selector.toStdString();
            check(rule.selector, text, ground);
        }
        // The loop above passes over rules that set no colour, so these grounds would go unchecked
        // without this second round.
        for (const auto &entry : textFrom) {
            const Rule *groundRule = findRule(rules, QString::fromLatin1(entry.first));
            const Rule *textRule = findRule(rules, QString::fromLatin1(entry.second));
            ASSERT_TRUE(groundRule && textRule) << entry.first;
            check(QString::fromLatin1(entry.first), value(*textRule, "color"), background(*groundRule));
        }
        // Guards against passing with little or nothing compared, for instance if the rules were
        // no longer parsed as expected.
        EXPECT_GE(pairs, 30);
    }
}

// The panes' titles as drawn: the text in the title strip keeps 4.5:1 to the strip.
TEST_F(StyleSheets, PaneTitlesStandOutFromTheirStrip)
{
    inEverySheetAndSize([](const std::string &where) {
        QMainWindow window;
        window.setCentralWidget(new QWidget(&window));
        QDockWidget *docks[2];
        int i = 0;
        for (const char *title : {"External devices", "My Computer"}) {
            QDockWidget *dock = docks[i++] = new QDockWidget(QString::fromLatin1(title), &window);
            // Without features the title bar has no close or float button, so what stands out in
            // the strip is the title's lettering.
            dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
            dock->setWidget(new QTableView(dock));
            // Both panes go into the same area, where they share the space and are visible
            // together. They belong to the window, so the array holds plain pointers.
            window.addDockWidget(Qt::LeftDockWidgetArea, dock);
        }
        window.resize(600, 500);
        // The window is shown as a whole first, so that the docks have their places and sizes
        // before each is grabbed by itself.
        window.show();
        for (QDockWidget *dock : docks) {
            const QImage image = grabbed(*dock);
            // The strip above the dock's contents, without its rounded ends.
            const QRect strip = QRect(0, 0, dock->width(), dock->widget()->geometry().top()).adjusted(6, 2, -6, -2);
            // The strip ends where the dock's contents begin. For a dock 300 wide whose contents
            // start at 24, trimming leaves 288 by 20 pixels. It is empty if the contents start at
            // the very top, that is, if no title is shown.
            ASSERT_FALSE(strip.isEmpty()) << where;
            // The letters, at full strength.
            EXPECT_GE(TestSupport::pixelsStandingOut(image, strip, 4.5), 40)
                << where << " " << dock->windowTitle().toStdString();
        }
    });
}

// Checks the focus mark twice: in the sheet's text, as a rule with a border for the kind of
// widget, and on screen, by comparing the widget before and after it takes the focus and measuring
// the frame.
TEST_F(StyleSheets, EveryWidgetThatTakesTheFocusShowsIt)
{
    struct Kind
    {
        const char *selector; // the focus rule's selector for the kind
        // Returns a new widget without a parent. Adding it to the dialog's layout hands it over,
        // and it is deleted with the dialog at the end of the loop body.
        std::function<QWidget *()> make;
        bool frameInAccent = true; // else in the selected text's colour, on the accent
    };
    const Kind kinds[] = {
        {"QLineEdit:focus", [] { return new QLineEdit(QStringLiteral("12345")); }},
        {"QComboBox:focus",
         [] {
             auto *combo = new QComboBox;
             combo->addItems({QStringLiteral("Dark green"), QStringLiteral("Light cyan")});
             return combo;
         }},
        {"QAbstractSpinBox:focus", [] { return new QSpinBox; }},
        {"QPlainTextEdit:focus", [] { return new QPlainTextEdit(QStringLiteral("log")); }},
        {"QAbstractItemView:focus",
         [] {
             auto *view = new QTableView;
             // The view does not take over a model given to setModel, so the model is made its
             // child in order to be deleted with it.
             auto *model = new QStandardItemModel(2, 2, view);
             view->setModel(model);
             return view;
         }},
        {"QScrollArea:focus",
         [] {
             auto *area = new QScrollArea;
             area->setWidget(new QLabel(QStringLiteral("snapshot")));
             return area;
         }},
        {"QTabBar::tab:selected:focus",
         [] {
             auto *bar = new QTabBar;
             bar->addTab(QStringLiteral("CHPLAN01.INI"));
             bar->addTab(QStringLiteral("SAT.INI"));
             return bar;
         },
         false},
        {"QCheckBox:focus", [] { return new QCheckBox(QStringLiteral("On")); }},
        {"QRadioButton:focus", [] { return new QRadioButton(QStringLiteral("Gold")); }},
        {"QPushButton:focus", [] { return new QPushButton(QStringLiteral("OK")); }},
        {"QToolButton:focus",
         [] {
             auto *button = new QToolButton;
             button->setObjectName(QStringLiteral("actionSave"));
             button->setFocusPolicy(Qt::StrongFocus);
             return button;
         }},
    };
    for (unsigned style = 0; style < 3; ++style) {
        SCOPED_TRACE(kSheets[style].path);
        const std::vector<Rule> rules = parseSheet(QString::fromLatin1(resourceBytes(kSheets[style].path)));
        setApplicationStyle(style);
        for (const Kind &kind : kinds) {
            SCOPED_TRACE(kind.selector);
            // A focus selector can occur in more than one rule, as "QLineEdit:focus" does, and it
            // is enough that one of them sets a border. The list is split so that only a whole
            // selector matches: "QDockWidget QLineEdit:focus" does not stand in for
            // "QLineEdit:focus".
            EXPECT_TRUE(std::any_of(rules.begin(), rules.end(), [&](const Rule &rule) {
                return rule.selector.split(QStringLiteral(", ")).contains(QLatin1String(kind.selector)) &&
                       !value(rule, "border").isEmpty();
            }));
            // In a dialog, as in Settings: the other button holds the focus first.
            QDialog window;
            auto *layout = new QVBoxLayout(&window);
            QWidget *widget = kind.make();
            // A fixed size keeps the two pictures alike in all but the focus and puts the points
            // measured below at known places.
            widget->setFixedSize(160, 60);
            auto *other = new QPushButton(QStringLiteral("Cancel"));
            layout->addWidget(widget);
            layout->addWidget(other);
            window.show();
            window.activateWindow();
            // Only a widget in the active window can hold the focus, so without this wait setFocus
            // might not take effect yet and the outcome would depend on timing.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            // The widget under test comes first in the dialog and could get the focus when the
            // window opens. Moving it to the other button makes sure the first picture shows the
            // unfocused look.
            other->setFocus();
            QCoreApplication::processEvents();
            const QImage before = widget->grab().toImage();
            widget->setFocus();
            // Lets the change of focus be delivered and the widget be restyled before the second
            // picture is taken.
            QCoreApplication::processEvents();
            ASSERT_TRUE(widget->hasFocus());
            const QImage focused = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_NE(focused, before.convertToFormat(QImage::Format_RGB32)) << "the focus does not show";
            // The frame is 2 px wide: across its left side at mid-height and its top at mid-width.
            const QColor frame(kind.frameInAccent ? QLatin1String(kSheets[style].accent)
                                                  : QLatin1String("#000000"));
            // Starts at the left edge at (0, 30) of the 160 by 60 widget and goes right. Anything
            // outside the frame is passed over, and the first run of the frame's colour has to be
            // at least 2 pixels long.
            EXPECT_GE(frameWidthFrom(focused, QPoint(0, focused.height() / 2), QPoint(1, 0), frame), 2);
            // Goes down from the top edge at a quarter of the width, x = 40, in the same way.
            EXPECT_GE(frameWidthFrom(focused, QPoint(focused.width() / 4, 0), QPoint(0, 1), frame), 2);
        }
    }
}
