#include "app/startup/window_destroyed_watch.h"

#include <QCoreApplication>

namespace pressiva::app::startup {

// What the watch reads from the platform's events (nativeEventFilter) is the platform's
// (window_destroyed_watch_x11.cpp, window_destroyed_watch_none.cpp).

WindowDestroyedWatch::WindowDestroyedWatch(QWidget& window, QObject* parent)
    : QObject(parent), window_(window) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowDestroyedWatch::~WindowDestroyedWatch() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

} // namespace pressiva::app::startup
