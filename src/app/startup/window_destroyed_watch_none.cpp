#include "app/startup/window_destroyed_watch.h"

namespace pressiva::app::startup {

// Only the X server tells of a window that another program destroyed: nothing to report here.
bool WindowDestroyedWatch::nativeEventFilter(const QByteArray&, void*, qintptr*) {
    return false; // the toolkit sees the event too
}

} // namespace pressiva::app::startup
