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
    // Qt replaces a sheet in place by polishing every widget once for itself and once more for each
    // ancestor it has, each time reading the rules anew: an LNB profile's tab, some fifteen levels
    // deep, takes a quarter of a second that way. Going back to the plain style first polishes each
    // widget once on the way out and once under the new sheet, whatever its depth, and ends in the
    // same looks.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (!text.isEmpty() && !application->styleSheet().isEmpty())
        application->setStyleSheet(QString());
    application->setStyleSheet(text);
    QApplication::restoreOverrideCursor();
    return true;
}

} // namespace Views
} // namespace Ostrel
