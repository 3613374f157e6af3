// wayland_key_recorder: a window that records every key event it receives, for the checks that
// run the whole program in a Wayland session of a virtual machine. Started with
// QT_QPA_PLATFORM=wayland; its app_id is "wayland_key_recorder". Prints one JSON object per
// line on stdout, flushed at once:
//   {"event":"ready"}                          the window is shown
//   {"event":"active"} / {"event":"inactive"}  the window gained or lost the keyboard focus
//   {"event":"press"|"release","scan":N,"text":"…","time":MS,"repeat":B}
// "scan" is the native scan code, the XKB keycode (the evdev code plus 8); "text" the character
// the compositor's keymap gives the key with the modifiers then held; "time" the compositor's
// timestamp of the event in milliseconds; "repeat" marks the client's own key repeat.
#include <QApplication>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QWidget>
#include <cstdio>

namespace {

void print_line(const QJsonObject& line) {
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact);
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class KeyRecorderWindow : public QWidget {
public:
    KeyRecorderWindow() {
        setWindowTitle(QStringLiteral("Key recorder"));
        setFocusPolicy(Qt::StrongFocus);
        resize(400, 200);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override { record(QStringLiteral("press"), event); }
    void keyReleaseEvent(QKeyEvent* event) override { record(QStringLiteral("release"), event); }

    // Every key reaches these two; none may move the focus away or close the window.
    bool focusNextPrevChild(bool) override { return false; }

    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ActivationChange) {
            print_line({{QStringLiteral("event"), isActiveWindow() ? QStringLiteral("active")
                                                                   : QStringLiteral("inactive")}});
        }
        QWidget::changeEvent(event);
    }

    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        print_line({{QStringLiteral("event"), QStringLiteral("ready")}});
    }

private:
    static void record(const QString& kind, const QKeyEvent* event) {
        print_line({
            {QStringLiteral("event"), kind},
            {QStringLiteral("scan"), static_cast<qint64>(event->nativeScanCode())},
            {QStringLiteral("text"), event->text()},
            {QStringLiteral("time"), static_cast<qint64>(event->timestamp())},
            {QStringLiteral("repeat"), event->isAutoRepeat()},
        });
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication::setDesktopFileName(QStringLiteral("wayland_key_recorder"));
    QApplication application(argc, argv);
    KeyRecorderWindow window;
    window.show();
    window.setFocus();
    return QApplication::exec();
}
