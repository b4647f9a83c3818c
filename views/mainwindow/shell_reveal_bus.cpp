#include "mainwindow/shell_reveal_bus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>

namespace Ostrel {
namespace Views {

namespace {
const char fileManagerService[] = "org.freedesktop.FileManager1";
const char fileManagerPath[] = "/org/freedesktop/FileManager1";
const char fileManagerInterface[] = "org.freedesktop.FileManager1";
// A file manager started on demand may take a while; after this the folder opens instead.
constexpr int callTimeout = 10000;
} // namespace

void askFileManager(const RevealRequest &request, const QDBusConnection &bus, const FolderOpener &openFolder)
{
    if (request.method.isEmpty() || !bus.isConnected()) {
        if (request.folder.isValid() && openFolder)
            openFolder(request.folder);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(fileManagerService), QLatin1String(fileManagerPath),
                                       QLatin1String(fileManagerInterface), request.method);
    // The URIs to show and the startup notification id, which we do not have.
    call << QStringList{request.item.toString(QUrl::FullyEncoded)} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeout));
    const QUrl folder = request.folder;
    const FolderOpener open = openFolder;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, folder, open] {
        if (watcher->isError() && open)
            open(folder);
        watcher->deleteLater();
    });
}

} // namespace Views
} // namespace Ostrel
