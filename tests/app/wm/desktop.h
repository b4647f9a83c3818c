// A display of its own for the tests that drive the built program as a user does: Xvfb, managed by
// openbox, with xdotool's keys and clicks; and the waits on the program's answers that those tests
// share.
#pragma once

#include "../program_control.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <functional>
#include <string>

namespace TestProgram {

// Lost keys stayed lost for at least 12 s: what comes, comes well within this.
constexpr int keyBound = 3000;
constexpr int commandBound = 20000;

// A display of its own: Xvfb on a display number that it found free, managed by openbox. Both end
// with the object. QProcess's waits here block the test thread within their bounds.
class Desktop
{
public:
    Desktop()
    {
        for (const char *tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
                reason = std::string(tool) + " is not installed";
                return;
            }
        }
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp")});
        // The server writes its number once it takes connections.
        QByteArray number;
        QElapsedTimer clock;
        clock.start();
        while (!number.contains('\n') && clock.elapsed() < 20000 && m_server.state() != QProcess::NotRunning) {
            m_server.waitForReadyRead(200);
            number += m_server.readAllStandardOutput();
        }
        if (!number.contains('\n')) {
            reason = "Xvfb did not start";
            return;
        }
        m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        m_manager.setProcessEnvironment(environment());
        m_manager.setStandardOutputFile(QProcess::nullDevice());
        m_manager.setStandardErrorFile(QProcess::nullDevice());
        m_manager.start(QStringLiteral("openbox"), QStringList());
        while (!managed() && clock.elapsed() < 20000 && m_manager.state() != QProcess::NotRunning)
            QThread::msleep(20);
        if (!managed()) {
            reason = "openbox did not start";
            return;
        }
        ready = true;
    }
    ~Desktop()
    {
        for (QProcess *process : {&m_manager, &m_server}) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;

    QString display() const { return m_display; }

    // What the tool wrote, trimmed; null when it did not end within 10 s.
    QByteArray run(const QString &tool, const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(tool, arguments);
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
            return QByteArray();
        }
        return process.readAllStandardOutput().trimmed();
    }
    QByteArray xdotool(const QStringList &arguments) const { return run(QStringLiteral("xdotool"), arguments); }

    // A click of the button at "X Y N": X, Y in the X window numbered N, once the server shows that
    // window.
    void click(const QByteArray &at, const char *button = "1", const char *count = "1") const
    {
        const QList<QByteArray> xyn = at.split(' ');
        QElapsedTimer clock;
        clock.start();
        while (xyn.size() == 3 && !shown(xyn.at(2)) && clock.elapsed() < keyBound)
            QThread::msleep(20);
        if (xyn.size() == 3)
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromLatin1(xyn.at(2)),
                     QString::fromLatin1(xyn.at(0)), QString::fromLatin1(xyn.at(1)), QStringLiteral("click"),
                     QStringLiteral("--repeat"), QLatin1String(count), QLatin1String(button)});
    }
    void key(const char *keys) const { xdotool({QStringLiteral("key"), QLatin1String(keys)}); }
    void type(const char *text) const { xdotool({QStringLiteral("type"), QLatin1String(text)}); }
    // The window the window manager calls active, by its number in decimal.
    QByteArray activeWindow() const { return xdotool({QStringLiteral("getactivewindow")}); }

    bool ready = false;
    std::string reason;

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        return env;
    }
    bool shown(const QByteArray &window) const
    {
        return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::fromLatin1(window)})
            .contains("Map State: IsViewable");
    }
    // openbox names itself on the root window once it manages the screen.
    bool managed() const
    {
        return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
            .contains("window id");
    }

    QProcess m_server;
    QProcess m_manager;
    QString m_display;
};

// Asks until the answer satisfies wanted, within ms; answers whether it did.
inline bool comes(Control &control, const QByteArray &command, const std::function<bool(const QByteArray &)> &wanted,
           int ms = keyBound)
{
    const QByteArray prefix = command.split(' ').first() + ':';
    const QByteArray last = control.askUntil(command, prefix, wanted, ms);
    return !last.isNull() && wanted(last);
}

inline std::function<bool(const QByteArray &)> is(const QByteArray &wanted)
{
    return [wanted](const QByteArray &answer) { return answer == wanted; };
}

inline std::function<bool(const QByteArray &)> startsWith(const QByteArray &wanted)
{
    return [wanted](const QByteArray &answer) { return answer.startsWith(wanted); };
}

// The parts of the focus command's answer.
struct Focus
{
    QByteArray widget, active, keys, modal, mainNumber, keysNumber, modalNumber;
    explicit Focus(const QByteArray &answer)
    {
        const QList<QByteArray> parts = answer.split('|');
        if (parts.size() == 7) {
            widget = parts.at(0);
            active = parts.at(1);
            keys = parts.at(2);
            modal = parts.at(3);
            mainNumber = parts.at(4);
            keysNumber = parts.at(5);
            modalNumber = parts.at(6);
        }
    }
};

const QByteArray mainWindow = "Ostrel__Views__MainWindow";

// Starts a session s of the test's own Session class (a desktop, a stick and the program), or skips
// the test where the desktop or the stick cannot be had.
#define OSTREL_START_SESSION(s)                                                                              \
    OSTREL_IN_PRIVATE_MOUNTS();                                                                              \
    Session s;                                                                                               \
    if (!s.desktop.ready)                                                                                    \
        GTEST_SKIP() << s.desktop.reason;                                                                    \
    {                                                                                                        \
        const ::testing::AssertionResult started = s.starts();                                               \
        if (!started && s.stick && !s.stick->mounted)                                                        \
            GTEST_SKIP() << s.stick->reason;                                                                 \
        ASSERT_TRUE(started);                                                                                \
    }

} // namespace TestProgram
