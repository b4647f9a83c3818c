#include "mainwindow/shell_reveal.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

namespace Ostrel {
namespace Views {

const char revealModuleName[] = "qx410sync_reveal";
const char revealModuleEntry[] = "ostrelRevealOverBus";

namespace {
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

RevealOverBus revealOverBusFrom(const QString &folder)
{
    static QHash<QString, RevealOverBus> loaded;
    const auto found = loaded.constFind(folder);
    if (found != loaded.constEnd())
        return found.value();
    // Left loaded: the entry stays valid for the process's life.
    QLibrary module(folder + QLatin1Char('/') + QLatin1String(revealModuleName));
    RevealOverBus entry = nullptr;
    if (module.load())
        entry = reinterpret_cast<RevealOverBus>(module.resolve(revealModuleEntry));
    loaded.insert(folder, entry);
    return entry;
}

void revealInFileManager(const QString &path, const FolderOpener &nothingShown)
{
    revealInFileManager(revealRequestFor(path), nothingShown);
}

void revealInFileManager(const RevealRequest &request, const FolderOpener &nothingShown)
{
    const FolderOpener openFolder = [nothingShown](const QUrl &folder) {
        if (!QDesktopServices::openUrl(folder) && nothingShown)
            nothingShown(folder);
    };
    if (const RevealOverBus overBus = revealOverBusFrom(QCoreApplication::applicationDirPath()))
        overBus(request, openFolder);
    else if (request.folder.isValid())
        openFolder(request.folder);
}

} // namespace Views
} // namespace Ostrel
