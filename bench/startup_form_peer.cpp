// The start-up benchmark's limit row: the program's own main-window form, under the program's style
// sheet and font, built and painted by Qt with nothing behind it (no models, devices, settings or
// catalogues). The program's start cannot be shorter than this; what it takes beyond is its own.
#include "firstpaint.h"
#include "ui_mainwindow.h"
#include "widgets/applicationstyle.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Ostrel::Views::setApplicationStyle(0);
    QFont font = QApplication::font();
    font.setPointSize(18); // the program's default size
    QApplication::setFont(font);
    QMainWindow window;
    Ostrel::Views::Ui_MainWindow form;
    form.setupUi(&window);
    window.resize(800, 600);
    Ostrel::App::markFirstPaintWhenAsked(window);
    window.show();
    return application.exec();
}
