#include "panes/default_app.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <memory>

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
} // namespace

QObject *runningDefaultApps()
{
    static QObject *const holder = new QObject;
    return holder;
}

void openInDefaultApp(const QString &path, QObject *receiver, const std::function<void()> &failed)
{
    const auto watch = std::make_shared<Watch>(Watch{receiver, failed});
    // Only an absolute path: the opener would read one that begins with '-' as an option.
    if (!path.startsWith(QLatin1Char('/'))) {
        QTimer::singleShot(0, runningDefaultApps(), [watch] { tell(*watch); });
        return;
    }
    // Not the receiver's child: the receiver's end would kill the opener, and with it an application
    // it runs in the foreground.
    auto *opener = new QProcess(runningDefaultApps());
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({path});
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
