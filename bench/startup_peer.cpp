// The start-up benchmark's peer: a Qt Widgets hello-world window, built like the program and marked
// at its first paint by the same code. It opens at the size the program's window opens with when
// no geometry is saved, so both paint as many pixels.
#include "firstpaint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Hello, world"));
    window.resize(800, 600);
    Ostrel::App::markFirstPaintWhenAsked(window);
    window.show();
    return application.exec();
}
