// Main window: "Show in folder", which asks the file manager to show a file in its folder.
#include "mainwindow/mainwindow.h"

#include "mainwindow/shell_reveal.h"
#include "panes/fileopening.h"
#include "widgets/richtext.h"

#include "tree/driveworkers.h"
#include "tree/storage.h"

#include <QPointer>

namespace Ostrel {
namespace Views {

void MainWindow::showInFolder(Models::File *file)
{
    if (!file)
        return;
    QByteArray path;
    if (!answeredPathOf(this, file, &path))
        return;
    Models::Storage *storage = file->storage();
    RevealRequest request;
    // What the path is (a file, a folder, gone) is read on the drive's workers too.
    if (!path.isEmpty() && storage &&
        !storage->runOnOwnDrive<RevealRequest>(
            Models::probeBoundMs, [path]() { return revealRequestFor(path); }, &request)) {
        tellDeviceDoesNotAnswer(this);
        return;
    }
    // The fallback may come after a bus call, when the window may be gone.
    const QPointer<MainWindow> window(this);
    revealInFileManager(request, [window](const QUrl &folder) {
        if (window)
            window->notifyMessage(tr("No file manager could show the folder<br/>%1", "notifyMessage")
                                      .arg(escapeRichText(shownPath(diskPathOf(folder)))));
    });
}

} // namespace Views
} // namespace Ostrel
