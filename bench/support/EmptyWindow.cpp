// The floor of the program benchmarks: an empty Qt Widgets program that shows one window and runs
// its event loop, as the program does once it is ready.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty"));
    window.resize(400, 300);
    window.show();
    return application.exec();
}
