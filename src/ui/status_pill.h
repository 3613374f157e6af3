#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;

namespace pressiva::ui {

class StatusDot;

// The pill at the right of the header: a light and the engine's status text, grey while
// stopped and green while running.
class StatusPill : public QFrame {
    Q_OBJECT

public:
    struct Colours {
        QColor running; // the pill
        QColor stopped;
        QColor light_running; // the light in it
        QColor light_stopped;
    };

    StatusPill(Colours colours, QWidget* parent);

    void set_text(const QString& status);
    // The running or the stopped look of the pill, its text and its light.
    void show_running(bool running);

private:
    Colours colours_;
    StatusDot* dot_ = nullptr;
    QLabel* label_ = nullptr;
};

} // namespace pressiva::ui
