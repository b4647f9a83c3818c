#include "dialogs/restart.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

namespace Ostrel {
namespace Views {

bool restartProgram()
{
    QCoreApplication::quit();
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), QStringList());
}

} // namespace Views
} // namespace Ostrel
