#include "widgets/applicationstyle.h"

#include "constants.h"

#include <QApplication>
#include <QFile>

namespace Ostrel {
namespace Views {

bool setApplicationStyle(unsigned index)
{
    const int style = index < unsigned(Constants::styleSheets.size()) ? int(index) : 0;
    QByteArray bytes;
    QFile sheet(Constants::styleSheets.text(style));
    if (sheet.open(QIODevice::ReadOnly))
        bytes = sheet.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    const QString text = QString::fromLatin1(bytes);
    // Qt re-polishes every widget of every window even when the same sheet is set again: the sheet
    // in place is left alone.
    if (!application || application->styleSheet() == text)
        return true;
    // Replacing a sheet polishes each widget once more for every ancestor it has, some 40 ms an open
    // tab: with a few dozen tabs the window is busy for a second or two, and says so.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    application->setStyleSheet(text);
    QApplication::restoreOverrideCursor();
    return true;
}

} // namespace Views
} // namespace Ostrel
