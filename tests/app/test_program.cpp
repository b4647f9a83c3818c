// Runs the built program from a copy in a fresh folder: the installation record lies beside the
// program file, and every child gets this test's private HOME and a config folder of its own. In
// the sanitizer build the child checks its own leaks too: a leak ends it with a failing exit code.
#include "program_path.h"
#include "stoppable_fat.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <memory>

namespace {

struct Outcome
{
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

class Program
{
public:
    Program() : m_folder(TestSupport::makeTempDir(QStringLiteral("program")))
    {
        m_path = m_folder + QStringLiteral("/qx410sync");
        m_copied = QFile::copy(QStringLiteral(OSTREL_PROGRAM_PATH), m_path) &&
                   QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool isReady() const { return m_copied; }
    QString recordPath() const { return m_folder + QStringLiteral("/settings.dat"); }
    QString configFolder() const { return m_folder + QStringLiteral("/config"); }

    Outcome run(const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(m_path, arguments);
        Outcome result;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the program did not end: " << arguments.join(' ').toStdString();
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.standardOutput = process.readAllStandardOutput();
        result.standardError = process.readAllStandardError();
        return result;
    }

    // Starts the program with the first-paint marker asked for, and ends it half a second after the
    // marker came (or a minute passed); answers what it wrote to its standard output.
    QByteArray outputUpToFirstPaint(const QByteArray &marker) const
    {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("OSTREL_FIRST_PAINT_MARKER"), QString::fromLatin1(marker));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(m_path, QStringList());
        QByteArray output;
        QElapsedTimer clock;
        clock.start();
        while (!output.contains(marker + '\n') && clock.elapsed() < 60000 &&
               process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(1000);
            output += process.readAllStandardOutput();
        }
        process.waitForReadyRead(500); // later paints write nothing more
        output += process.readAllStandardOutput();
        process.kill();
        process.waitForFinished();
        return output;
    }

    QByteArray record() const
    {
        QFile file(recordPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool settingsWritten() const { return QDir(configFolder()).exists(QStringLiteral("OSTREL")); }

    // Starts the program with its test commands on its standard input.
    void startControlled(QProcess &process) const
    {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("OSTREL_TEST_CONTROL"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.start(m_path, QStringList());
    }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No display and no platform asked for: the program must manage on its own.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("HOME"), TestSupport::homeDir());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder());
        return env;
    }

    QString m_folder;
    QString m_path;
    bool m_copied = false;
};

} // namespace

TEST(Program, RegistrationWritesTheRecordOnceWithoutDisplayOrSettings)
{
    Program program;
    ASSERT_TRUE(program.isReady());
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    EXPECT_EQ(program.run({"-r", "-l", "1"}).exitCode, 0);
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    const QByteArray record = program.record();
    const QRegularExpressionMatch match =
        QRegularExpression("^([0-9]+)\n1\n$").match(QString::fromLatin1(record));
    ASSERT_TRUE(match.hasMatch()) << record.toStdString();
    const qint64 stamp = match.captured(1).toLongLong();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_FALSE(program.settingsWritten());

    EXPECT_EQ(program.run({"-r", "-l", "0"}).exitCode, 0);
    EXPECT_EQ(program.record(), record);
}

TEST(Program, RegistrationStoresTheLanguageAsGivenAndANonNumberAsZero)
{
    const struct
    {
        const char *language;
        const char *line;
    } cases[] = {{"7", "\n7\n"}, {"x", "\n0\n"}};
    for (const auto &c : cases) {
        Program program;
        ASSERT_TRUE(program.isReady());
        EXPECT_EQ(program.run({"-r", "-l", c.language}).exitCode, 0) << c.language;
        EXPECT_TRUE(program.record().endsWith(c.line)) << program.record().toStdString();
    }
}

TEST(Program, RefusesToStartWithoutAnInstallation)
{
    struct Case
    {
        const char *name;
        const char *record; // null: no record
    };
    const Case cases[] = {{"no record", nullptr}, {"stamp 0", "0\n1\n"}, {"not a number", "soon\n1\n"}};
    for (const Case &c : cases) {
        Program program;
        ASSERT_TRUE(program.isReady());
        if (c.record) {
            QFile file(program.recordPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.record);
        }
        const Outcome run = program.run({});
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(
            run.standardError.contains("Programm was not successfully installed.\nTry to reinstall it."))
            << c.name << ": " << run.standardError.toStdString();
        EXPECT_FALSE(run.standardError.contains("-r")) << c.name;
        EXPECT_FALSE(program.settingsWritten()) << c.name;
    }
}

TEST(Program, AnOptionTheParserDoesNotKnowEndsWithOneAndChangesNothing)
{
    Program program;
    ASSERT_TRUE(program.isReady());
    const struct
    {
        QStringList arguments;
        const char *named;
    } cases[] = {
        {{"-h"}, "h"}, {{"--help"}, "help"}, {{"--version"}, "version"}, {{"-x"}, "x"}, {{"-r", "-l"}, "-l"}};
    for (const auto &c : cases) {
        const Outcome run = program.run(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.named;
        EXPECT_TRUE(run.standardError.contains(QByteArray("'") + c.named + "'"))
            << run.standardError.toStdString();
        EXPECT_TRUE(run.standardOutput.isEmpty()) << run.standardOutput.toStdString();
    }
    EXPECT_TRUE(program.record().isEmpty());
    EXPECT_FALSE(program.settingsWritten());
}

TEST(Program, WritesTheFirstPaintMarkerOnceWhenAsked)
{
    Program program;
    ASSERT_TRUE(program.isReady());
    ASSERT_EQ(program.run({"-r"}).exitCode, 0);
    EXPECT_EQ(program.outputUpToFirstPaint("painted"), QByteArray("painted\n"));
}

namespace {

// Sends a test command and answers the line the program wrote back; empty when none came in ms.
QByteArray ask(QProcess &process, QByteArray *pending, const QByteArray &command, int ms)
{
    process.write(command + '\n');
    QElapsedTimer clock;
    clock.start();
    while (!pending->contains('\n') && clock.elapsed() < ms && process.state() == QProcess::Running) {
        process.waitForReadyRead(200);
        *pending += process.readAllStandardOutput();
    }
    const int end = pending->indexOf('\n');
    if (end < 0)
        return QByteArray();
    const QByteArray line = pending->left(end);
    pending->remove(0, end + 1);
    return line;
}

} // namespace

TEST(Program, AnswersAndQuitsWhileADeviceAndAnotherMountHang)
{
    PrivateMounts mounts;
    if (!mounts.ran())
        GTEST_SKIP() << mounts.reason();
    if (!mounts.inside())
        return;
    StoppableFat device(TestSupport::makeTempDir(QStringLiteral("img")), QStringLiteral("/media/qx-hung"));
    StoppableFat elsewhere(TestSupport::makeTempDir(QStringLiteral("img")),
                           TestSupport::makeTempDir(QStringLiteral("elsewhere")));
    if (!device.mounted || !elsewhere.mounted)
        GTEST_SKIP() << device.reason << elsewhere.reason;
    ASSERT_TRUE(QDir().mkpath(device.mountPoint() + QStringLiteral("/QX410MEM")));
    Program program;
    ASSERT_TRUE(program.isReady());
    ASSERT_EQ(program.run({"-r", "-l", "0"}).exitCode, 0); // English

    QProcess process;
    // A test that fails on the way leaves no program behind.
    const std::unique_ptr<QProcess, void (*)(QProcess *)> ender(&process, [](QProcess *p) {
        p->kill();
        p->waitForFinished();
    });
    program.startControlled(process);
    ASSERT_TRUE(process.waitForStarted());
    QByteArray pending;
    // The devices pane's rows once they hold wanted, or as they were when the program stopped
    // answering or the time ran out.
    const auto devicesOnceThey = [&](const QByteArray &wanted) {
        QByteArray devices;
        QElapsedTimer waited;
        waited.start();
        while (!devices.contains(wanted) && waited.elapsed() < 30000 && process.state() == QProcess::Running) {
            devices = ask(process, &pending, "devices", 20000);
            if (devices.isEmpty())
                break; // no answer: the window hangs
        }
        return devices;
    };
    const QByteArray shown = "|Drive /media/qx-hung/";
    const QByteArray attached = devicesOnceThey(shown);
    ASSERT_TRUE(attached.contains(shown)) << attached.toStdString();

    // Both stop answering; a mount that comes makes the poll look at the volumes again.
    device.stop();
    elsewhere.stop();
    const QByteArray other = QFile::encodeName(TestSupport::makeTempDir(QStringLiteral("other")));
    ASSERT_EQ(::mount("ostrel-other", other.constData(), "tmpfs", 0, nullptr), 0);
    const QByteArray silent = "|Drive /media/qx-hung/ (does not answer)";
    const QByteArray devices = devicesOnceThey(silent);
    EXPECT_TRUE(devices.contains(silent)) << devices.toStdString();
    EXPECT_EQ(ask(process, &pending, "ping", 20000), QByteArray("pong"));

    QElapsedTimer clock;
    clock.start();
    process.write("close\n");
    const bool ended = process.waitForFinished(10000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    EXPECT_TRUE(ended) << "the program did not end while the device hung";
    if (ended) {
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
    ::umount2(other.constData(), MNT_DETACH);
}
