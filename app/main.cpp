// The program's entry: prepares the application, registers the installation with -r, or checks
// the installation record, resets the settings of a new installation, applies language, style and
// font, and runs the main window.
#include "appearance.h"
#include "constants.h"
#include "firstpaint.h"
#include "installation.h"
#include "mainwindow/mainwindow.h"
#include "startup.h"
#include "testcontrol.h"
#include "tree/driveworkers.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QIcon>
#include <QProcessEnvironment>
#include <QSettings>
#include <QThreadPool>

#include <cstdio>

#include <unistd.h>

using namespace Ostrel;

int main(int argc, char *argv[])
{
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    qSetMessagePattern(QStringLiteral("%{function} %{message}"));

    // The platform is chosen when the application object is made, so this looks at argv itself.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    if (App::needsOffscreenPlatform(rawArguments, QProcessEnvironment::systemEnvironment()))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(Constants::applicationName);
    QCoreApplication::setOrganizationName(Constants::organizationName);
    QCoreApplication::setOrganizationDomain(Constants::organizationDomain);
    QCoreApplication::setApplicationVersion(Constants::applicationVersion);
    QApplication::setWindowIcon(App::deferredFileIcon(QStringLiteral(":/pics/icon.ico")));

    QCommandLineParser parser;
    App::addCommandLineOptions(parser);
    parser.process(application); // an error ends the program here, with code 1
    const App::CommandLine commandLine = App::readCommandLine(parser);

    if (commandLine.registering) {
        const auto now = unsigned(QDateTime::currentSecsSinceEpoch());
        App::writeInstallFile(now, commandLine.language);
        return 0;
    }

    const unsigned stamp = App::readInstallDateTime();
    if (stamp == 0) {
        App::reportNotInstalled();
        return 1;
    }

    QSettings settings;
    bool newInstallation = false;
    if (!App::isSameApplicationDateTime(settings, stamp)) {
        const unsigned language =
            commandLine.languageGiven ? commandLine.language : App::readInstallLanguage();
        App::resetSettings(settings, stamp, language);
        newInstallation = true;
    }
    App::applyStoredAppearance(settings);

    Views::MainWindow window;
    App::markFirstPaintWhenAsked(window);
    App::acceptTestCommandsWhenAsked(window);
    if (newInstallation)
        window.showMaximized();
    else
        window.show();
    const int code = application.exec();
    // A call into a device that stopped answering may never return: the process ends without it.
    if (Models::DriveWorkers::instance()->hasStuckCalls()) {
        std::fflush(nullptr);
        ::_exit(code);
    }
    return code;
}
