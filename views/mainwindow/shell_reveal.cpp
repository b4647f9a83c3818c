#include "mainwindow/shell_reveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace Ostrel {
namespace Views {

namespace {
const char fileManagerService[] = "org.freedesktop.FileManager1";
const char fileManagerPath[] = "/org/freedesktop/FileManager1";
const char fileManagerInterface[] = "org.freedesktop.FileManager1";
// A file manager started on demand may take a while; after this the folder opens instead.
constexpr int callTimeout = 10000;

QString nearestFolder(const QString &path)
{
    QString folder = QDir::cleanPath(QFileInfo(path).absolutePath());
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            break;
        folder = up;
    }
    return folder;
}
} // namespace

RevealRequest revealRequestFor(const QString &path)
{
    RevealRequest request;
    if (path.isEmpty())
        return request;
    const QFileInfo info(path);
    if (!info.exists()) {
        request.folder = QUrl::fromLocalFile(nearestFolder(path));
        return request;
    }
    const QString canonical = info.canonicalFilePath();
    request.item = QUrl::fromLocalFile(canonical);
    if (info.isDir()) {
        request.method = QStringLiteral("ShowFolders");
        request.folder = request.item;
    } else {
        request.method = QStringLiteral("ShowItems");
        request.folder = QUrl::fromLocalFile(QFileInfo(canonical).absolutePath());
    }
    return request;
}

void revealInFileManager(const QString &path, const QDBusConnection &bus, const FolderOpener &openFolder)
{
    const RevealRequest request = revealRequestFor(path);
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

void revealInFileManager(const QString &path)
{
    revealInFileManager(path, QDBusConnection::sessionBus(),
                        [](const QUrl &folder) { QDesktopServices::openUrl(folder); });
}

} // namespace Views
} // namespace Ostrel
