// "Show in folder" reaches the session bus through a module beside the program.
#include "program_path.h"
#include "test_support.h"

#include "mainwindow/shell_reveal.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

using namespace Ostrel::Views;

TEST(RevealModule, FoundBesideTheProgramAndNowhereElse)
{
    const QString programFolder = QFileInfo(QStringLiteral(OSTREL_PROGRAM_PATH)).absolutePath();
    EXPECT_NE(revealOverBusFrom(programFolder), nullptr);
    // Asked again, the loaded entry answers.
    EXPECT_EQ(revealOverBusFrom(programFolder), revealOverBusFrom(programFolder));
    EXPECT_EQ(revealOverBusFrom(TestSupport::makeTempDir(QStringLiteral("no-module"))), nullptr);
}

TEST(RevealModule, ItsEntryOpensTheFolderWhenNoSessionBusAnswers)
{
    // Nothing listens there: the module's session bus is not connected.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    const RevealOverBus overBus =
        revealOverBusFrom(QFileInfo(QStringLiteral(OSTREL_PROGRAM_PATH)).absolutePath());
    ASSERT_NE(overBus, nullptr);
    const QString file = TestSupport::makeTempDir(QStringLiteral("reveal")) + QStringLiteral("/a.TS");
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.close();
    QList<QUrl> opened;
    const RevealRequest request = revealRequestFor(QFile::encodeName(file));
    overBus(request, [&opened](const QUrl &folder) { opened.append(folder); });
    EXPECT_EQ(opened, QList<QUrl>({request.folder}));
}
