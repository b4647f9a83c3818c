/*
 * Puts a long path into a narrow field and checks that only the displayed text is shortened, while
 * the tooltip and shownPath still give the whole path.
 */
#include "widgets/elidedpath.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLineEdit>

using Ostrel::Views::showElidedPath;
using Ostrel::Views::shownPath;

TEST(ElidedPath, ANarrowFieldKeepsTheTopAndTheLastFolderAndTellsTheWholePathInItsTooltip)
{
    const QString path = QStringLiteral("/QX-410 0001 analyser of the workshop/Channel plans/");
    QLineEdit field;
    field.setReadOnly(true);
    field.resize(160, field.sizeHint().height());
    field.show();
    showElidedPath(&field, path);
    const QString shown = field.text();
    EXPECT_NE(shown, path);
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/Q"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/"))) << shown.toStdString();
    // Measured in the field's own font: the shortened text has to be narrower than the 160 pixel
    // field.
    EXPECT_LT(field.fontMetrics().horizontalAdvance(shown), field.width());
    EXPECT_EQ(field.toolTip(), path);
    EXPECT_EQ(shownPath(&field), path);

    // Room again: the whole path; a new path replaces the old one in both.
    field.resize(900, field.height());
    // showElidedPath was not called again since the resize, so the new width alone has to bring
    // the text up to date.
    EXPECT_EQ(field.text(), path);
    showElidedPath(&field, QStringLiteral("/"));
    EXPECT_EQ(field.text(), QStringLiteral("/"));
    EXPECT_EQ(field.toolTip(), QStringLiteral("/"));
}
