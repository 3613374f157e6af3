// The yardstick of the start-up bench: the least a Qt Widgets program does to show a window
// of the same size as Pressiva's.   usage: minimal_qt_window [width height]

#include <QApplication>
#include <QWidget>
#include <cstdlib>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int width = argc > 2 ? std::atoi(argv[1]) : 1040;
    const int height = argc > 2 ? std::atoi(argv[2]) : 740;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal Qt window"));
    window.resize(width, height);
    window.show();
    return QApplication::exec();
}
