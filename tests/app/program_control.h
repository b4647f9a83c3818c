// The built program run from a copy in a fresh folder, for the tests that start it: the
// installation record lies beside the program file, and every child gets this test's private HOME
// and a config folder of its own. In the sanitizer build the child checks its own leaks too: a leak
// ends it with a failing exit code. Control drives a copy through its test commands
// (app/testcontrol.h).
#pragma once

#include "program_path.h"
#include "test_support.h"

#include "channels/chplan.h"
#include "tree/storage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <functional>

namespace TestProgram {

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

    // Whether the copy is there and its registration with arguments ended with exit code 0.
    ::testing::AssertionResult registers(const QStringList &arguments) const
    {
        if (!m_copied)
            return ::testing::AssertionFailure() << "the program was not copied";
        const Outcome registration = run(arguments);
        if (registration.exitCode != 0)
            return ::testing::AssertionFailure() << "the registration ended with " << registration.exitCode
                                                 << ": " << registration.standardError.toStdString();
        return ::testing::AssertionSuccess();
    }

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

    // The local store the program opens: the documents folder of the private HOME.
    static QString localStore()
    {
        return TestSupport::homeDir() + QStringLiteral("/Documents/OSTREL/QX410 Syncronization Tool/");
    }

    // The settings of a run after the registration, in English and with a television system
    // chosen, which opening a document needs.
    bool writeSettingsWithATelevisionSystem() const
    {
        const QByteArray stamp = record().split('\n').value(0);
        QDir().mkpath(configFolder() + QStringLiteral("/OSTREL"));
        QFile settings(configFolder() + QStringLiteral("/OSTREL/QX410 Syncronization Tool.conf"));
        return !stamp.isEmpty() && settings.open(QIODevice::WriteOnly) &&
               settings.write(
                   "[GUI]\nlanguage=0\nstyle=1\nfontPointSize=18\n\n[common]\nApplicationDateTime=" + stamp +
                   "\nTvSystem=0\n") > 0;
    }

    bool settingsWritten() const { return QDir(configFolder()).exists(QStringLiteral("OSTREL")); }

    // How the runs are told their display: by DISPLAY, with Qt's X platform asked for; or by Qt's
    // own -display option, with no platform asked for and DISPLAY naming another server or none.
    enum class Naming
    {
        Environment,
        Option
    };

    // The runs from now on show their window on that X display (":5"). With Naming::Option,
    // environmentDisplay is what DISPLAY holds (unset when empty).
    void showOn(const QString &display, Naming naming = Naming::Environment,
                const QString &environmentDisplay = QString())
    {
        m_display = display;
        m_naming = naming;
        m_environmentDisplay = environmentDisplay;
    }

    // Starts the program with its test commands on its standard input.
    void startControlled(QProcess &process) const
    {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("OSTREL_TEST_CONTROL"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        const bool byOption = !m_display.isEmpty() && m_naming == Naming::Option;
        process.start(m_path, byOption ? QStringList{QStringLiteral("-display"), m_display} : QStringList());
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
        if (!m_display.isEmpty()) {
            if (m_naming == Naming::Environment) {
                env.insert(QStringLiteral("DISPLAY"), m_display);
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            } else if (!m_environmentDisplay.isEmpty()) {
                env.insert(QStringLiteral("DISPLAY"), m_environmentDisplay);
            }
            // The window needs no OpenGL; the server's, loaded and unloaded, leaves memory behind
            // that the leak check would count.
            env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        }
        return env;
    }

    QString m_folder;
    QString m_display;
    Naming m_naming = Naming::Environment;
    QString m_environmentDisplay;
    QString m_path;
    bool m_copied = false;
};

// A fresh copy of the program run with its test commands: each is written on its standard input,
// and each answers a line that begins with the command's name. Lines come in the order the program
// ran the commands, which for a command that waits (save) is not the order they were sent in. The
// program ends with the test, whichever way the test ends. QProcess's waits block this thread
// without running an event loop, each within its bound (30 s where none is given); they hold only
// the child process, which this object owns.
class Control
{
public:
    // What the copy holds before it starts: its registration in English, and with Documents the
    // settings that opening a document needs too.
    enum Setup
    {
        Registered,
        Documents
    };

    ~Control()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // Before the start: the window shows on that X display (Program::showOn), and what the program
    // writes to its standard error goes to the file at path.
    void showOn(const QString &display, Program::Naming naming = Program::Naming::Environment,
                const QString &environmentDisplay = QString())
    {
        m_program.showOn(display, naming, environmentDisplay);
    }
    void keepErrorsIn(const QString &path) { m_process.setStandardErrorFile(path); }

    // Sets the copy up, starts it and answers whether its devices pane came to show row.
    ::testing::AssertionResult startsShowing(const QByteArray &row, Setup setup)
    {
        const ::testing::AssertionResult registered = m_program.registers({"-r", "-l", "0"}); // English
        if (!registered)
            return registered;
        if (setup == Documents && !m_program.writeSettingsWithATelevisionSystem())
            return ::testing::AssertionFailure() << "the settings were not written";
        m_program.startControlled(m_process);
        if (!m_process.waitForStarted())
            return ::testing::AssertionFailure() << "the program did not start";
        const QByteArray devices = devicesOnceThey(row);
        if (!devices.contains(row))
            return ::testing::AssertionFailure() << "the devices pane shows " << devices.toStdString();
        return ::testing::AssertionSuccess();
    }

    // Once the copy ended: starts it again, with the settings its runs left, and answers whether it
    // came to answer.
    ::testing::AssertionResult startsAgain()
    {
        m_pending.clear();
        m_lines.clear();
        m_program.startControlled(m_process);
        if (!m_process.waitForStarted())
            return ::testing::AssertionFailure() << "the program did not start again";
        if (ask("ping", "pong").isNull())
            return ::testing::AssertionFailure() << "the program started again does not answer";
        return ::testing::AssertionSuccess();
    }

    // Closes the window through the test control and answers whether the program ended by itself
    // with exit code 0 within 10 s.
    ::testing::AssertionResult closesAndEnds()
    {
        QElapsedTimer clock;
        clock.start();
        send("close");
        if (!m_process.waitForFinished(10000))
            return ::testing::AssertionFailure() << "the program did not end";
        if (clock.elapsed() >= 10000)
            return ::testing::AssertionFailure() << "the program took " << clock.elapsed() << " ms to end";
        if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
            return ::testing::AssertionFailure() << "exit code " << m_process.exitCode() << ": "
                                                 << m_process.readAllStandardError().toStdString();
        return ::testing::AssertionSuccess();
    }

    void send(const QByteArray &command) { m_process.write(command + '\n'); }

    // The first line beginning with prefix that came or comes within ms, without it; null when
    // none came. Lines of other commands are kept for their own waits.
    QByteArray awaitLine(const QByteArray &prefix, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            m_pending += m_process.readAllStandardOutput();
            for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
                m_lines.append(m_pending.left(end));
                m_pending.remove(0, end + 1);
            }
            for (int i = 0; i < m_lines.size(); ++i)
                if (m_lines.at(i).startsWith(prefix))
                    return m_lines.takeAt(i).mid(prefix.size());
            if (clock.elapsed() >= ms || m_process.state() != QProcess::Running)
                return QByteArray();
            m_process.waitForReadyRead(200);
        }
    }

    // Sends the command and waits for its answer (see awaitLine).
    QByteArray ask(const QByteArray &command, const QByteArray &prefix, int ms = 20000)
    {
        send(command);
        return awaitLine(prefix, ms);
    }

    // The devices pane's rows once they hold wanted, or as they were when the program stopped
    // answering or 30 s passed.
    QByteArray devicesOnceThey(const QByteArray &wanted)
    {
        QByteArray devices;
        QElapsedTimer waited;
        waited.start();
        while (!devices.contains(wanted) && waited.elapsed() < 30000 &&
               m_process.state() == QProcess::Running) {
            devices = ask("devices", "devices:");
            if (devices.isNull())
                break; // no answer: the window hangs
        }
        return devices;
    }

    QProcess &process() { return m_process; }

    // Asks until the answer to command satisfies wanted, for at most ms; answers the last answer.
    QByteArray askUntil(const QByteArray &command, const QByteArray &prefix,
                        const std::function<bool(const QByteArray &)> &wanted, int ms)
    {
        QByteArray last;
        QElapsedTimer waited;
        waited.start();
        do {
            last = ask(command, prefix);
            if (last.isNull() || wanted(last))
                break;
            QThread::msleep(50);
        } while (waited.elapsed() < ms);
        return last;
    }

private:
    Program m_program;
    QProcess m_process;
    QByteArray m_pending;
    QList<QByteArray> m_lines;
};

// Saves a channel plan of that name and of that many channels into the storage at root and answers
// its path, empty when it could not be saved.
inline QString savePlan(const QString &root, const char *name, int channels = 1)
{
    {
        Ostrel::Models::Storage store(nullptr, root, Ostrel::Models::AnalyserStorage);
        tChPlan *plan = ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr);
        ChPlanSetName(plan, name);
        for (int i = 0; i < channels; ++i)
            ChPlanAddNew(plan, 0, 175250000u + uint32_t(i) * 8000000u, nullptr);
        uint32_t id = 0;
        const int saved = ChPlanSave(plan, store.drive(), &id);
        ChPlanFree(plan);
        if (saved != CHPLAN_OK)
            return QString();
    }
    QDirIterator plans(root + QStringLiteral("QX410MEM/TVPLAN"), QDir::Files);
    return plans.hasNext() ? QDir::cleanPath(plans.next()) : QString();
}

inline QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits for the offer of a device's results for download and declines it, as the user does.
inline ::testing::AssertionResult declinesTheResultsOffer(Control &control)
{
    const QByteArray offer = control.askUntil(
        "box", "box:", [](const QByteArray &b) { return !b.isEmpty(); }, 20000);
    if (!offer.startsWith("Measurement results|"))
        return ::testing::AssertionFailure() << "the box asks " << offer.toStdString();
    if (control.ask("press No", "press:") != "1")
        return ::testing::AssertionFailure() << "No could not be pressed";
    return ::testing::AssertionSuccess();
}

} // namespace TestProgram
