// The floor of the startup benchmark: a bare Qt program that shows an empty main window, prints
// "idle" once its event loop has nothing left to do, and ends.

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(800, 560);
    window.show();
    QTimer::singleShot(0, &window, [] {
        std::printf("idle\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return app.exec();
}
