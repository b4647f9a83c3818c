/*
 * Sends hand-built drag-enter and drop events to a TabDropWidget and checks which data it accepts
 * and which items it hands on through fileSended. Two helpers deliver an event synchronously and
 * report whether it was accepted. One test offers plain text and URLs, which are refused; the
 * other loads a storage tree from a temporary folder and drags its section, then its files. After
 * the refusals the signal spy has to be empty.
 */
#include "meta_types.h"
#include "widgets/tabdropwidget.h"
#include "test_support.h"

#include "tree/section.h"
#include "tree/storage.h"
#include "tree/treemodel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>

using Ostrel::Views::TabDropWidget;

namespace {
bool dragEnterAccepted(TabDropWidget &target, QMimeData &data)
{
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // The event starts out ignored, so a true result means that the widget itself accepted it.
    event.ignore();
    QApplication::sendEvent(&target, &event);
    return event.isAccepted();
}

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

TEST(TabDropWidget, HandsOnDraggedFilesAndRefusesOtherItems)
{
    using namespace Ostrel::Models;
    TabDropWidget target;
    EXPECT_STREQ(treeItemMimeType, "application/TreeModel.Item");
    Storage storage(nullptr, TestSupport::makeTempDir(QStringLiteral("store")) + QLatin1Char('/'),
                    AnalyserStorage);
    const QString plans = storage.rootPath() + QStringLiteral("QX410MEM/TVPLAN/");
    // The files have to be on disk before the section loads its children, since its two tree items
    // come from them.
    for (const char *name : {"TVPLAN01.INI", "TVPLAN02.INI"}) {
        QFile f(plans + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    storage.loadChildren();
    Section *section = storage.section(ChannelPlanType);
    section->loadChildren();
    ASSERT_EQ(section->childCount(), 2);
    QSignalSpy sent(&target, &TabDropWidget::fileSended);

    // A section travels in the same item list as a file but has to be refused, so the kind of item
    // decides and not the format alone.
    MimeItemList sections;
    sections.append(section);
    EXPECT_FALSE(dragEnterAccepted(target, sections));
    EXPECT_FALSE(dropAccepted(target, sections));
    // The bare format without the tree's item list carries nothing to open.
    QMimeData bare;
    bare.setData(QString::fromLatin1(treeItemMimeType), QByteArray());
    EXPECT_FALSE(dragEnterAccepted(target, bare));
    EXPECT_EQ(sent.count(), 0);

    MimeItemList files;
    files.append(section->child(0));
    files.append(section->child(1));
    EXPECT_TRUE(dragEnterAccepted(target, files));
    EXPECT_TRUE(dropAccepted(target, files));
    // One drop of two files emits two signals, in the order in which the files were appended.
    ASSERT_EQ(sent.count(), 2);
    EXPECT_EQ(sent.at(0).at(0).value<TreeItem *>(), section->child(0));
    EXPECT_EQ(sent.at(1).at(0).value<TreeItem *>(), section->child(1));
}
