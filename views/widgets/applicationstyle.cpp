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
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        application->setStyleSheet(QString::fromLatin1(bytes));
    return true;
}

} // namespace Views
} // namespace Ostrel
