#include "panes/default_app.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <array>
#include <memory>

#include <unistd.h>

namespace Ostrel {
namespace Views {

namespace {
struct Watch
{
    QPointer<QObject> receiver;
    std::function<void()> failed;
    bool over = false; // answered, or past the bound
};

void tell(Watch &watch)
{
    if (watch.over)
        return;
    watch.over = true;
    if (watch.receiver)
        watch.failed();
}

// QProcess spells its arguments in the locale's encoding, which turns a name that is not valid there
// into another name. The child runs the program itself with the argument's own bytes, just before
// QProcess would.
class BytesProcess : public QProcess
{
public:
    BytesProcess(const QString &program, const QByteArray &argument, QObject *parent)
        : QProcess(parent), m_program(QFile::encodeName(program)), m_argument(argument)
    {
        setProgram(program);
        m_argv = {m_program.data(), m_argument.data(), nullptr};
    }

protected:
    void setupChildProcess() override
    {
        // In the child, after the fork: nothing here may allocate.
        ::execv(m_argv[0], m_argv.data());
        // Never QProcess's own start with the argument spelled otherwise: the opener counts as
        // failed.
        ::_exit(127);
    }

private:
    QByteArray m_program;
    QByteArray m_argument;
    std::array<char *, 3> m_argv{};
};
} // namespace

QObject *runningDefaultApps()
{
    static QObject *const holder = new QObject;
    return holder;
}

void openInDefaultApp(const QByteArray &path, QObject *receiver, const std::function<void()> &failed)
{
    const auto watch = std::make_shared<Watch>(Watch{receiver, failed});
    // Only an absolute path: the opener would read one that begins with '-' as an option. The child
    // runs the program by the full path looked up here on PATH, as QProcess would.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!path.startsWith('/') || program.isEmpty()) {
        QTimer::singleShot(0, runningDefaultApps(), [watch] { tell(*watch); });
        return;
    }
    // Not the receiver's child: the receiver's end would kill the opener, and with it an application
    // it runs in the foreground.
    auto *opener = new BytesProcess(program, path, runningDefaultApps());
    // Nothing of the program's terminal is read; what the opener says goes where the program's own
    // output goes, and no pipe it writes to closes when the program quits.
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, watch](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // a crash ends in finished() too
        tell(*watch);
        opener->deleteLater();
    });
    QObject::connect(opener, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), opener,
                     [opener, watch](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0)
                             tell(*watch);
                         opener->deleteLater();
                     });
    QTimer::singleShot(defaultAppAnswerBoundMs, opener, [watch] { watch->over = true; });
    opener->start();
}

} // namespace Views
} // namespace Ostrel
