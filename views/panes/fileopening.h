// Handing a file of a pane or a tab to the desktop. The file's path is asked of its drive within
// the drive's bound; when the device does not answer, the user is told so and nothing is handed on.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

namespace Ostrel {
namespace Models {
class File;
} // namespace Models

namespace Views {

// "Can't open": "The device does not answer."
void tellDeviceDoesNotAnswer(QWidget *parent);

// Sets *path to the file's path as the disk spells it, the store's "./" parts taken out (empty for
// a file that has none); false, after telling the user, when the file's device does not answer.
bool answeredPathOf(QWidget *parent, Models::File *file, QByteArray *path);

// A path of the disk as a message shows it.
QString shownPath(const QByteArray &path);

// Opens the file in the desktop's default application for its type. When nothing opens it, `tell`
// gets the notice that says so (rich text, naming the file), later from the event loop and only
// while `parent` lives.
void openWithDefaultApplication(QWidget *parent, Models::File *file,
                                const std::function<void(const QString &notice)> &tell);

} // namespace Views
} // namespace Ostrel
