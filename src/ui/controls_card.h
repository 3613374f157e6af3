#pragma once

#include "ui/counter_label.h"

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

namespace pressiva::ui {

class RunOptionsForm;

// The controls card: the run buttons, the tool buttons, the statistics of the current run and
// the run options of the profile being edited.
// The buttons only announce a click; the window decides what it does.
class ControlsCard : public QFrame {
    Q_OBJECT

public:
    explicit ControlsCard(QWidget* parent);

    QPushButton* stop_button() const { return stop_btn_; }
    RunOptionsForm* run_options() const { return run_options_; }

    // Start is offered while stopped, Stop while running.
    void show_running(bool running);
    void show_stats(long long presses, long long runtime_sec);

signals:
    void start_requested();
    void stop_requested();
    void test_requested();
    void clear_requested();
    void license_requested();

private:
    QPushButton* start_btn_ = nullptr;
    QPushButton* stop_btn_ = nullptr;
    QPushButton* test_btn_ = nullptr;
    QPushButton* clear_btn_ = nullptr;
    QPushButton* license_btn_ = nullptr;
    QLabel* presses_label_ = nullptr;
    QLabel* runtime_label_ = nullptr;
    CounterText presses_text_;
    CounterText runtime_text_;
    RunOptionsForm* run_options_ = nullptr;
};

} // namespace pressiva::ui
