/*
 * Launches the program file as a new process and then quits this one, through two replaceable
 * functions held in function-local statics that are created on first use.
 */
#include "dialogs/restart.h"

#include <QCoreApplication>
#include <QProcess>

namespace Ostrel {
namespace Views {

namespace {

bool startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

// Returned by reference, so that setProgramStarter assigns over the very object restartProgram
// calls.
ProgramStarter &starter()
{
    static ProgramStarter current = startDetached;
    return current;
}

ProgramQuitter &quitter()
{
    static ProgramQuitter current = QCoreApplication::quit;
    return current;
}

} // namespace

void setProgramStarter(ProgramStarter start, ProgramQuitter quit)
{
    starter() = start ? std::move(start) : ProgramStarter(startDetached);
    quitter() = quit ? std::move(quit) : ProgramQuitter(QCoreApplication::quit);
}

bool restartProgram()
{
    if (!starter()(QCoreApplication::applicationFilePath(), QStringList()))
        return false;
    quitter()();
    return true;
}

} // namespace Views
} // namespace Ostrel
