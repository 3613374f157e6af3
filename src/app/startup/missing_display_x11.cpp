#include "app/startup/missing_display.h"

#include <QByteArray>
#include <QtGlobal>
#include <X11/Xlib.h>

namespace pressiva::app::startup {

namespace {

// Whether Qt is going to use X11: no other platform named, and no Wayland session to prefer.
bool uses_x11() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return platform.startsWith("xcb");
    return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

std::string missing_display_reason() {
    if (!uses_x11())
        return {};
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return "Pressiva needs a desktop session: no X display (DISPLAY is not set).";
    Display* display = XOpenDisplay(name.constData());
    if (!display)
        return "Pressiva needs a desktop session: no X display at '" + name.toStdString() + "'.";
    XCloseDisplay(display);
    return {};
}

} // namespace pressiva::app::startup
