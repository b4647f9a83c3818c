/*
 * Opens a file in the desktop's default application: its disk path is fetched first, a device that
 * does not answer ends the attempt with a warning, and a later failure of the opener comes back as
 * a notice through tell.
 */
#include "panes/fileopening.h"

#include "panes/default_app.h"
#include "widgets/messagebox.h"
#include "widgets/richtext.h"

#include "tree/file.h"
#include "tree/storage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace Ostrel {
namespace Views {

void tellDeviceDoesNotAnswer(QWidget *parent)
{
    MessageBox::warning(
        parent, QCoreApplication::translate("Ostrel::Views::FileOpening", "Can't open", "dialog title"),
        QCoreApplication::translate("Ostrel::Views::FileOpening", "The device does not answer.",
                                    "dialog message"),
        QDialogButtonBox::Ok);
}

// False means the user has already been warned; true can still leave path empty, as for a null
// file, so callers check both.
bool answeredPathOf(QWidget *parent, Models::File *file, QByteArray *path)
{
    path->clear();
    if (!file)
        return true;
    *path = file->diskPath();
    if (path->isEmpty()) {
        const Models::Storage *storage = file->storage();
        if (storage && !storage->isAnswering()) {
            tellDeviceDoesNotAnswer(parent);
            return false;
        }
    }
    return true;
}

// For display only: decoding may alter a name not valid in the locale, so opening uses the bytes.
QString shownPath(const QByteArray &path)
{
    return QDir::toNativeSeparators(QFile::decodeName(path));
}

void openWithDefaultApplication(QWidget *parent, Models::File *file,
                                const std::function<void(const QString &notice)> &tell)
{
    QByteArray path;
    if (!answeredPathOf(parent, file, &path) || path.isEmpty())
        return;
    // Runs later from the event loop, hence the copies of path and tell.
    openInDefaultApp(path, parent, [path, tell] {
        tell(QCoreApplication::translate("Ostrel::Views::FileOpening",
                                         "No application could open the file<br/>%1", "notifyMessage")
                 .arg(escapeRichText(shownPath(path))));
    });
}

} // namespace Views
} // namespace Ostrel
