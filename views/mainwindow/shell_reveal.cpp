/*
 * Turns a disk path into a request to show it in its folder, then hands that request to the bus
 * module or opens the folder through the desktop services. The two halves are separate:
 * revealRequestFor does the file system reads, and revealInFileManager can take its finished
 * result. Paths stay raw bytes throughout and become percent-encoded URLs only at the end. The bus
 * entry looked up for each folder is kept for later calls.
 */
#include "mainwindow/shell_reveal.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLibrary>

#include <cstdlib>

#include <sys/stat.h>

namespace Ostrel {
namespace Views {

// QLibrary adds the platform's prefix and suffix to this bare name. The entry is resolved by its
// plain symbol, so the module has to export it unmangled.
const char revealModuleName[] = "qx410sync_reveal";
const char revealModuleEntry[] = "ostrelRevealOverBus";

namespace {
// What the disk holds at path, links followed: 0 nothing, 1 a folder, 2 anything else.
int kindAt(const QByteArray &path)
{
    // A dangling link or a path that may not be searched also fails here and counts as nothing.
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return 0;
    return S_ISDIR(info.st_mode) ? 1 : 2;
}

QByteArray folderAbove(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    // "/a/b" gives "/a"; "/a", with its slash at 0, gives "/" rather than an empty path.
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nearestFolder(const QByteArray &path)
{
    QByteArray folder = folderAbove(path);
    // Each step drops one name, so the loop ends at "/" at the latest: for a gone "/a/b/c" where
    // only "/a" is left, it tries "/a/b" and stops at "/a".
    while (kindAt(folder) != 1 && folder != "/")
        folder = folderAbove(folder);
    return folder;
}

// The path made absolute and clean, byte for byte: Latin-1 carries each byte as one character.
QByteArray cleanAbsolute(const QByteArray &path)
{
    QString text = QString::fromLatin1(path);
    if (!path.startsWith('/'))
        text = QString::fromLatin1(QFile::encodeName(QDir::currentPath())) + QLatin1Char('/') + text;
    // Also drops a trailing slash, without which folderAbove would return the same folder instead
    // of its parent.
    return QDir::cleanPath(text).toLatin1();
}

QByteArray canonicalPath(const QByteArray &path)
{
    // Given no buffer, realpath allocates the result, which is freed here. On failure it returns
    // null, which makes an empty array and is harmless to free.
    char *resolved = ::realpath(path.constData(), nullptr);
    const QByteArray canonical(resolved);
    std::free(resolved);
    return canonical;
}
} // namespace

QUrl fileUrlOf(const QByteArray &path)
{
    // What fromLocalFile encodes and every byte above ASCII: a name that fromLocalFile keeps makes the
    // same URL.
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    // A percent sign in a name is encoded too, so "a%20b" becomes "a%2520b" and comes back
    // unchanged. The default DecodedMode would encode these signs a second time.
    url.setPath(QString::fromLatin1(path.toPercentEncoding("/!$&'()*+,;=:@[]")), QUrl::TolerantMode);
    return url;
}

QByteArray diskPathOf(const QUrl &fileUrl)
{
    // Asked for fully encoded, since decoding to text would lose bytes that are not valid UTF-8.
    return QByteArray::fromPercentEncoding(fileUrl.path(QUrl::FullyEncoded).toLatin1());
}

RevealRequest revealRequestFor(const QByteArray &path)
{
    RevealRequest request;
    if (path.isEmpty())
        return request;
    const QByteArray absolute = cleanAbsolute(path);
    const int kind = kindAt(absolute);
    // The path can vanish between the two calls; the empty result then takes the same way as a
    // path that is gone.
    const QByteArray canonical = kind ? canonicalPath(absolute) : QByteArray();
    if (canonical.isEmpty()) {
        // method and item stay empty, which leaves only a folder to open.
        request.folder = fileUrlOf(nearestFolder(absolute));
        return request;
    }
    request.item = fileUrlOf(canonical);
    if (kind == 1) {
        request.method = QStringLiteral("ShowFolders");
        request.folder = request.item;
    } else {
        request.method = QStringLiteral("ShowItems");
        // Taken from the resolved path: for a link "/a/l" to the file "/b/f" this is "/b".
        request.folder = fileUrlOf(folderAbove(canonical));
    }
    return request;
}

RevealOverBus revealOverBusFrom(const QString &folder)
{
    // Failed loads are kept as null too, so a missing module is not looked for again. The table
    // has no lock, so calls have to stay on one thread.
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

void revealInFileManager(const QByteArray &path, const FolderOpener &nothingShown)
{
    revealInFileManager(revealRequestFor(path), nothingShown);
}

void revealInFileManager(const RevealRequest &request, const FolderOpener &nothingShown)
{
    // Captures nothingShown by value, because the bus module may call this after the function has
    // returned.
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
