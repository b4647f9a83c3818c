// "Show in folder": the desktop's file manager is asked over the session bus
// (org.freedesktop.FileManager1) to show a file selected; when no file manager answers there, the
// file's folder opens in the desktop's default application instead. No command line is ever built
// from a path.
//
// The bus is reached through a module of its own next to the program (shell_reveal_bus.h), loaded
// on the first request, so that the D-Bus libraries are not loaded at every start.
#pragma once

#include <QByteArray>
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

// path: as the disk spells it; the request's URLs carry its bytes, percent-encoded.
RevealRequest revealRequestFor(const QByteArray &path);

// The file URL of a path of the disk, and back: every byte of it kept, also where the name is not
// valid in the locale's encoding (QUrl::fromLocalFile would make another name of it).
QUrl fileUrlOf(const QByteArray &path);
QByteArray diskPathOf(const QUrl &fileUrl);

using FolderOpener = std::function<void(const QUrl &folder)>;

// The bus module's entry: asks the file manager on the session bus, and opens the folder when none
// answers. Does not wait: the answer, or the fallback, comes through the event loop.
using RevealOverBus = void (*)(const RevealRequest &request, const FolderOpener &openFolder);
extern const char revealModuleName[];
extern const char revealModuleEntry[];

// The entry of the bus module in `folder`, loaded once per folder; null when it is not there.
RevealOverBus revealOverBusFrom(const QString &folder);

// Through the bus module next to the program, with the desktop services opening the folder; without
// the module the folder opens at once. When the desktop services cannot open it either (no file
// manager at all), `nothingShown` gets the folder, possibly later from the event loop.
void revealInFileManager(const QByteArray &path, const FolderOpener &nothingShown = FolderOpener());
// The same for a request made before (revealRequestFor), which is where the file system is read.
void revealInFileManager(const RevealRequest &request, const FolderOpener &nothingShown = FolderOpener());

} // namespace Views
} // namespace Ostrel
