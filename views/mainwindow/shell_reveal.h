// "Show in folder": the desktop's file manager is asked over the session bus
// (org.freedesktop.FileManager1) to show a file selected; when no file manager answers there, the
// file's folder opens in the desktop's default application instead. No command line is ever built
// from a path.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QUrl>

#include <functional>

namespace Ostrel {
namespace Views {

// What is asked for one path.
struct RevealRequest
{
    QString method; // "ShowItems" for a file, "ShowFolders" for a folder, empty to ask no file manager
    QUrl item;      // the file or folder, canonical
    QUrl folder;    // opened when no file manager answers: the containing folder, or the nearest
                    // folder above a path that is gone; empty for an empty path
};

RevealRequest revealRequestFor(const QString &path);

using FolderOpener = std::function<void(const QUrl &folder)>;

// Does not wait for the file manager: its answer, or the fallback, comes through the event loop.
void revealInFileManager(const QString &path, const QDBusConnection &bus, const FolderOpener &openFolder);
// Over the session bus, with the desktop services as the fallback.
void revealInFileManager(const QString &path);

} // namespace Views
} // namespace Ostrel
