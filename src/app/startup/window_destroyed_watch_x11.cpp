#include "app/startup/window_destroyed_watch.h"

#include <QMetaObject>
#include <QWidget>
#include <xcb/xproto.h>

namespace pressiva::app::startup {

bool WindowDestroyedWatch::nativeEventFilter(const QByteArray& event_type, void* message,
                                             qintptr* result) {
    Q_UNUSED(result);
    if (event_type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    constexpr auto SENT_BY_CLIENT = 0x80; // the flag of an event that a client sent
    if ((event->response_type & ~SENT_BY_CLIENT) != XCB_DESTROY_NOTIFY)
        return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    // When the toolkit destroys a native window itself, the widget has already let go of it (or
    // holds its replacement) by the time the server's notice arrives.
    const WId current = window_.internalWinId();
    if (current != 0 && destroyed->window == current)
        QMetaObject::invokeMethod(this, &WindowDestroyedWatch::destroyed_by_another_program,
                                  Qt::QueuedConnection);
    return false; // the toolkit sees the event too
}

} // namespace pressiva::app::startup
