// The yardstick of the start-up bench: the least a Qt Widgets program does to show a window
// of the same size as Pressiva's.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal Qt window"));
    window.resize(1040, 740);
    window.show();
    return QApplication::exec();
}
