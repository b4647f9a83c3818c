#include "fake_opener.h"

#include "panes/default_app.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>

#include <memory>

using Ostrel::Views::openInDefaultApp;
using TestSupport::FakeOpener;

// The opener gets the path as its one argument, and only an absolute one: another could be read as
// an option.
TEST(DefaultApp, OnlyAnAbsolutePathIsHandedOnAndAsOneArgument)
{
    const QString folder = TestSupport::makeTempDir(QStringLiteral("pages"));
    const struct
    {
        QString path;
        bool handed;
    } cases[] = {
        {folder + QStringLiteral("/-x --help 'a b'.csv"), true},
        {folder + QStringLiteral("/$(touch x);.csv"), true},
        {QStringLiteral("-x.csv"), false},
        {QStringLiteral("--help"), false},
        {QStringLiteral("TVLOG001.CSV"), false},
        {QStringLiteral("./TVLOG001.CSV"), false},
        {QString(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        FakeOpener opener("exit 3");
        QObject receiver;
        int told = 0;
        openInDefaultApp(c.path, &receiver, [&told] { ++told; });
        EXPECT_TRUE(QTest::qWaitFor([&told] { return told > 0; }, 5000));
        ASSERT_TRUE(FakeOpener::allEnded());
        EXPECT_EQ(told, 1);
        EXPECT_EQ(opener.started(), c.handed ? QStringList{QStringLiteral("1 ") + c.path} : QStringList());
    }
}

// A receiver that went before the answer came is not called.
TEST(DefaultApp, AnAnswerAfterItsReceiverWentIsDropped)
{
    for (const QString &path : {QStringLiteral("relative.csv"), QStringLiteral("/absent/page.csv")}) {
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
