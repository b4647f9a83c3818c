/*
 * Checks how a path, held as raw bytes, becomes a request to show it in a file manager, and how
 * that request travels over D-Bus. The first tests only inspect what revealRequestFor returns: a
 * method, an item URL and a folder URL, where an empty method means no file manager is asked. The
 * later ones pass such a request to askFileManager, whose callback receives the folder to open
 * when the bus or the call fails. For the last test a private daemon carries messages between two
 * connections, one of them serving a fake manager that records its calls.
 */
#include "raw_names.h"
#include "test_support.h"
#include "volume_fixtures.h"

#include "mainwindow/shell_reveal_bus.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

using namespace Ostrel::Views;

namespace {

// A file manager on the bus that records what it was asked to show; a member it does not know
// gets an error.
class FakeFileManager : public QDBusVirtualObject
{
public:
    struct Call
    {
        QString member;
        QStringList uris;
        QString startupId;
    };

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // QList::value gives an empty variant past the end, so a message with too few arguments is
        // recorded with empty fields instead of reading out of range.
        const QList<QVariant> arguments = message.arguments();
        {
            // Guards the list shared with calls(). The inner block releases the lock before the
            // reply is sent.
            QMutexLocker lock(&m_mutex);
            m_calls.append(
                {message.member(), arguments.value(0).toStringList(), arguments.value(1).toString()});
        }
        // Tested only after the call was recorded, so a refused member shows up in calls() as
        // well.
        const bool known = message.member() == QLatin1String("ShowItems") ||
                           message.member() == QLatin1String("ShowFolders");
        connection.send(known ? message.createReply()
                              : message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        // True tells Qt that the message was dealt with here, so it sends no answer of its own.
        return true;
    }
    QString introspect(const QString &) const override { return QString(); }

    QList<Call> calls()
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    QMutex m_mutex;
    QList<Call> m_calls;
};

// A bus of the test's own, so that nothing on the machine is started or asked.
class PrivateBus
{
public:
    // Each early return leaves address empty, which is how a caller learns that there is no bus to
    // use.
    PrivateBus()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return;
        const QString folder = TestSupport::makeTempDir(QStringLiteral("bus"));
        const QString config = folder + QStringLiteral("/bus.conf");
        // With unix:dir the daemon picks the socket's name inside the folder itself, so the
        // address is known only once it prints it. The policy lets a connection own any name,
        // which registerService needs.
        TestSupport::writeFile(
            config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                    "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                    "busconfig.dtd\">\n<busconfig><type>session</type><listen>unix:dir=" +
                        QFile::encodeName(folder) +
                        "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                        "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow own=\"*\"/>"
                        "</policy>"
                        "</busconfig>\n");
        // Without forking, the daemon stays the direct child of m_daemon, so terminate() and
        // kill() reach it.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return;
        // The printed line ends in a newline, which must not become part of the address.
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Connections are found by name, so these two must match the names the test gives to
        // connect().
        QDBusConnection::disconnectFromBus(QStringLiteral("fm-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fm-client"));
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            // Three seconds to end politely, then it is killed; the last wait collects the
            // process.
            if (!m_daemon.waitForFinished(3000))
                m_daemon.kill();
            m_daemon.waitForFinished(3000);
        }
    }
    QDBusConnection connect(const QString &name) { return QDBusConnection::connectToBus(address, name); }

    QString address;

private:
    QProcess m_daemon;
};

} // namespace

TEST(ShellReveal, RequestNamesTheFileOrFolderAndTheFolderToFallBackTo)
{
    // Canonical, so that a symbolic link in the temporary path cannot make the expected URLs
    // differ.
    const QString base = QFileInfo(TestSupport::makeTempDir(QStringLiteral("reveal"))).canonicalFilePath();
    const QString file = base + QStringLiteral("/my folder/TS01.TS");
    TestSupport::writeFile(file);
    const auto requestFor = [](const QString &path) { return revealRequestFor(QFile::encodeName(path)); };

    // The "./" must be gone from the item's URL.
    RevealRequest request = requestFor(base + QStringLiteral("/my folder/./TS01.TS"));
    EXPECT_EQ(request.method, QStringLiteral("ShowItems"));
    EXPECT_EQ(request.item, QUrl::fromLocalFile(file));
    EXPECT_EQ(request.folder, QUrl::fromLocalFile(base + QStringLiteral("/my folder")));

    request = requestFor(base + QStringLiteral("/my folder"));
    EXPECT_EQ(request.method, QStringLiteral("ShowFolders"));
    EXPECT_EQ(request.folder, QUrl::fromLocalFile(base + QStringLiteral("/my folder")));

    // A file that is gone asks no file manager; the nearest folder that is left opens.
    request = requestFor(base + QStringLiteral("/gone/deeper/TS02.TS"));
    // Neither "gone" nor "deeper" exists, so the search climbs past both and ends at base.
    EXPECT_TRUE(request.method.isEmpty());
    EXPECT_EQ(request.folder, QUrl::fromLocalFile(base));

    request = requestFor(QString());
    EXPECT_TRUE(request.method.isEmpty());
    EXPECT_FALSE(request.folder.isValid());
}

// A name that is not UTF-8 is asked for and fallen back from under its own bytes: QUrl::fromLocalFile
// of its decoding would name a file that does not exist.
TEST(ShellReveal, ARequestCarriesTheBytesOfANameThatIsNotUtf8)
{
    const QByteArray base =
        QFile::encodeName(QFileInfo(TestSupport::makeTempDir(QStringLiteral("reveal"))).canonicalFilePath());
    // The first three names are not valid UTF-8: in "caf\xe9.TS" the lone byte E9 must come out as
    // %E9. The fourth is valid UTF-8, and the fifth holds characters that a URL must escape, as a
    // bare # would start a fragment.
    const struct
    {
        QByteArray name;
        const char *encoded; // as the URL spells it
    } cases[] = {
        {"caf\xe9.TS", "caf%E9.TS"},
        {"\xd1\xed\xe8\xec.TS", "%D1%ED%E8%EC.TS"},
        {"\xff\xfe.TS", "%FF%FE.TS"},
        {"\xd0\xa1\xd0\xbd.TS", "%D0%A1%D0%BD.TS"},
        {"a b#c%d.TS", "a%20b%23c%25d.TS"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.encoded);
        // In a folder of the same name: the fallback to the folder keeps its bytes too.
        const QByteArray folder = base + '/' + c.name + ".folder";
        const QByteArray file = folder + '/' + c.name;
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        ASSERT_TRUE(TestSupport::writeRawFile(file));

        RevealRequest request = revealRequestFor(file);
        EXPECT_EQ(request.method, QStringLiteral("ShowItems"));
        EXPECT_EQ(diskPathOf(request.item), file);
        EXPECT_TRUE(request.item.toString(QUrl::FullyEncoded).endsWith(QLatin1String(c.encoded)))
            << request.item.toString(QUrl::FullyEncoded).toStdString();
        EXPECT_EQ(diskPathOf(request.folder), folder);
        // The helper and the request must spell the same file identically.
        EXPECT_EQ(fileUrlOf(file), request.item);

        request = revealRequestFor(folder);
        EXPECT_EQ(request.method, QStringLiteral("ShowFolders"));
        EXPECT_EQ(diskPathOf(request.item), folder);

        request = revealRequestFor(folder + "/gone/" + c.name);
        EXPECT_TRUE(request.method.isEmpty());
        EXPECT_EQ(diskPathOf(request.folder), folder);
        EXPECT_TRUE(TestSupport::removeRawTree(folder));
    }
}

TEST(ShellReveal, WithoutABusTheFolderOpens)
{
    const QString file = TestSupport::makeTempDir(QStringLiteral("reveal")) + QStringLiteral("/a.TS");
    TestSupport::writeFile(file);
    const RevealRequest request = revealRequestFor(QFile::encodeName(file));
    QList<QUrl> opened;
    // No connection was ever made under this name, so it is a disconnected one. The list is
    // checked without running the event loop, so the callback has to come before askFileManager
    // returns.
    askFileManager(request, QDBusConnection(QStringLiteral("no-such-bus")),
                   [&opened](const QUrl &folder) { opened.append(folder); });
    EXPECT_EQ(opened, QList<QUrl>({request.folder}));
}

TEST(ShellReveal, TheFileManagerOnTheBusShowsTheFileSelected)
{
    PrivateBus bus;
    if (bus.address.isEmpty())
        GTEST_SKIP() << "no dbus-daemon to run a private bus";
    QDBusConnection service = bus.connect(QStringLiteral("fm-service"));
    QDBusConnection client = bus.connect(QStringLiteral("fm-client"));
    ASSERT_TRUE(service.isConnected() && client.isConnected());

    const QByteArray dir =
        QFile::encodeName(QFileInfo(TestSupport::makeTempDir(QStringLiteral("reveal"))).canonicalFilePath());
    const QByteArray file = dir + "/with space.TS";
    ASSERT_TRUE(TestSupport::writeRawFile(file));
    const RevealRequest request = revealRequestFor(file);
    QList<QUrl> opened;
    auto record = [&opened](const QUrl &folder) { opened.append(folder); };

    // No file manager on the bus yet: the error reply opens the folder.
    askFileManager(request, client, record);
    // The error reply arrives through the event loop, which qWaitFor keeps running.
    ASSERT_TRUE(QTest::qWaitFor([&opened] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened.first(), request.folder);

    FakeFileManager manager;
    // The object goes on the connection before the name is claimed, so whoever finds the name
    // finds the object too.
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    opened.clear();
    askFileManager(request, client, record);
    // This shows only that the call arrived, not that its reply was handled; the failing call
    // further down settles that.
    ASSERT_TRUE(QTest::qWaitFor([&manager] { return !manager.calls().isEmpty(); }, 5000));
    const FakeFileManager::Call call = manager.calls().first();
    EXPECT_EQ(call.member, QStringLiteral("ShowItems"));
    EXPECT_EQ(call.uris, QStringList({request.item.toString(QUrl::FullyEncoded)}));
    EXPECT_TRUE(call.uris.first().endsWith(QLatin1String("/with%20space.TS")));
    EXPECT_TRUE(call.startupId.isEmpty());
    // A name that is not UTF-8 reaches it as its bytes, percent-encoded.
    const QByteArray latin1 = dir + "/caf\xe9.TS";
    ASSERT_TRUE(TestSupport::writeRawFile(latin1));
    askFileManager(revealRequestFor(latin1), client, record);
    ASSERT_TRUE(QTest::qWaitFor([&manager] { return manager.calls().size() == 2; }, 5000));
    // Slashes stay as they are and other special bytes are escaped, so the name ends in
    // /caf%E9.TS.
    EXPECT_EQ(manager.calls().at(1).uris,
              QStringList({QLatin1String("file://") + QString::fromLatin1(latin1.toPercentEncoding("/"))}));
    EXPECT_EQ(::unlink(latin1.constData()), 0);
    // The answer opened no folder. A call that fails comes back after it, over the same two
    // connections: once its folder opened, the first answer was handled too.
    RevealRequest failing = request;
    failing.method = QStringLiteral("NoSuchMember");
    // A folder other than request.folder, so that this fallback can be told from one made by the
    // earlier calls.
    failing.folder = QUrl::fromLocalFile(QDir::tempPath());
    askFileManager(failing, client, record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.contains(failing.folder); }, 5000));
    // The list was cleared before the manager's first call, so a fallback from either successful
    // call would appear here as an extra entry.
    EXPECT_EQ(opened, QList<QUrl>({failing.folder}));

    // The manager is a local that is destroyed before bus, so the connection must let go of it
    // first.
    service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}
