#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

namespace pressiva::app::startup {

// Reports when another program destroys a window's native window behind the toolkit's back
// (xdotool windowclose, a window manager's clean-up): the window is gone for good and cannot
// be shown again, so the program should end as if it was closed instead of running on unseen.
// The native windows that the toolkit destroys itself (when it replaces one) are not reported.
// X11 only (window_destroyed_watch_x11.cpp): elsewhere nothing is reported.
class WindowDestroyedWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit WindowDestroyedWatch(QWidget& window, QObject* parent = nullptr);
    ~WindowDestroyedWatch() override;
    WindowDestroyedWatch(const WindowDestroyedWatch&) = delete;
    WindowDestroyedWatch& operator=(const WindowDestroyedWatch&) = delete;

    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

signals:
    // Queued: emitted from the event loop after the event that told of it.
    void destroyed_by_another_program();

private:
    QWidget& window_;
};

} // namespace pressiva::app::startup
