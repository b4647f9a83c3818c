/*
 * Sends hand-built drag and drop events straight to a drop widget and reads back whether it
 * accepted them. Plain text and file links have to be refused, data under the widget's own mime
 * type taken.
 */
#include "tabdropwidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>

using Ostrel::Views::TabDropWidget;

namespace {
bool dragEnterAccepted(TabDropWidget &target, QMimeData &data)
{
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // Cleared first, so that an accepted flag read afterwards can only have been set while the
    // event was delivered.
    event.ignore();
    QApplication::sendEvent(&target, &event);
    return event.isAccepted();
}

// Here a drop is sent even where the drag enter was refused, so the drop handler has to judge the
// data itself.
bool dropAccepted(TabDropWidget &target, QMimeData &data)
{
    QDropEvent event(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    event.ignore();
    QApplication::sendEvent(&target, &event);
    return event.isAccepted();
}
} // namespace

TEST(TabDropWidget, RefusesDataFromOutsideTheStorageTree)
{
    TabDropWidget target;
    EXPECT_TRUE(target.acceptDrops());
    // Counts only: the item type is not a registered meta type yet.
    QSignalSpy sent(&target, &TabDropWidget::fileSended);
    QMimeData text;
    text.setText("TVPLAN01.INI");
    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile("/tmp/TVPLAN01.INI")});
    EXPECT_FALSE(dragEnterAccepted(target, text));
    EXPECT_FALSE(dragEnterAccepted(target, urls));
    EXPECT_FALSE(dropAccepted(target, text));
    EXPECT_EQ(sent.size(), 0);
}

TEST(TabDropWidget, AcceptsTheStorageTreesDragData)
{
    TabDropWidget target;
    QMimeData items;
    // The payload is empty: the presence of the format is enough to be accepted.
    items.setData(TabDropWidget::itemMimeType, QByteArray());
    EXPECT_EQ(TabDropWidget::itemMimeType, "application/TreeModel.Item");
    EXPECT_TRUE(dragEnterAccepted(target, items));
    EXPECT_TRUE(dropAccepted(target, items));
}
