#include "fake_opener.h"

#include "panes/default_app.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QObject>
#include <QTest>

#include <memory>

using Ostrel::Views::openInDefaultApp;
using TestSupport::FakeOpener;

// The opener gets the path as its one argument, and only an absolute one: another could be read as
// an option. The argument is the path's own bytes, also where they are not valid UTF-8.
TEST(DefaultApp, OnlyAnAbsolutePathIsHandedOnAndAsOneArgumentByteForByte)
{
    const QByteArray folder = QFile::encodeName(TestSupport::makeTempDir(QStringLiteral("pages")));
    const struct
    {
        QByteArray path;
        bool handed;
    } cases[] = {
        {folder + "/-x --help 'a b'.csv", true},
        {folder + "/$(touch x);.csv", true},
        {folder + "/caf\xe9.CSV", true},                 // Latin-1
        {folder + "/\xd1\xed\xe8\xec\xee\xea.CSV", true}, // CP1251
        {folder + "/\xff\xfe.CSV", true},
        {folder + "/\xd0\xa1\xd0\xbd\xd0\xb8\xd0\xbc\xd0\xbe\xd0\xba.CSV", true}, // UTF-8
        {"-x.csv", false},
        {"--help", false},
        {"TVLOG001.CSV", false},
        {"./TVLOG001.CSV", false},
        {QByteArray(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toHex().toStdString());
        FakeOpener opener("exit 3");
        QObject receiver;
        int told = 0;
        openInDefaultApp(c.path, &receiver, [&told] { ++told; });
        EXPECT_TRUE(QTest::qWaitFor([&told] { return told > 0; }, 5000));
        ASSERT_TRUE(FakeOpener::allEnded());
        EXPECT_EQ(told, 1);
        EXPECT_EQ(opener.startedBytes(), c.handed ? QList<QByteArray>{"1 " + c.path} : QList<QByteArray>());
    }
}

// A receiver that went before the answer came is not called.
TEST(DefaultApp, AnAnswerAfterItsReceiverWentIsDropped)
{
    for (const QByteArray &path : {QByteArray("relative.csv"), QByteArray("/absent/page.csv")}) {
        SCOPED_TRACE(path.toStdString());
        FakeOpener opener("exit 3");
        int told = 0;
        {
            QObject receiver;
            openInDefaultApp(path, &receiver, [&told] { ++told; });
        }
        ASSERT_TRUE(FakeOpener::allEnded());
        QCoreApplication::processEvents();
        EXPECT_EQ(told, 0);
    }
}
