#include "app/startup/after_first_frame.h"

#include "app/startup/free_heap.h"
#include "ui/app_ui.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace pressiva::app::startup {

namespace {

// Watches the window's paint events and removes itself at the first one. A window shown
// minimized counts as painted when it is shown: the window manager keeps it unmapped, so it
// gets no paint event until the user restores it, and its icon is wanted in the task bar.
class FirstFrameWatcher : public QObject {
public:
    FirstFrameWatcher(QWidget* window, std::function<void()> action)
        : QObject(window), window_(window), action_(std::move(action)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_)
            return false;
        const bool painted = event->type() == QEvent::Paint;
        const bool shown_minimized = event->type() == QEvent::Show && window_->isMinimized();
        if (painted || shown_minimized) {
            window_->removeEventFilter(this);
            // Queued behind the rest of this frame's painting and its flush to the screen.
            QTimer::singleShot(0, window_, std::move(action_));
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> action_;
};

} // namespace

void run_after_first_frame(QWidget* window, std::function<void()> action) {
    new FirstFrameWatcher(window, std::move(action));
}

void finish_after_first_frame(ui::AppUI& window) {
    run_after_first_frame(&window, [&window] {
        window.finish_start_up();
        release_free_heap();
    });
}

} // namespace pressiva::app::startup
