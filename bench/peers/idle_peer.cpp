// The idle benchmark's peer: a Qt Widgets program that shows an empty window and ticks a one-second
// timer that does nothing, as the program ticks its device poll.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(640, 480);
    window.show();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(1000);
    return application.exec();
}
