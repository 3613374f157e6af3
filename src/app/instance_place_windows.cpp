// The lock lives in the user's temporary folder, which Windows keeps private to the user. The
// pipe has no folder: pipe names are shared by every user and session of the computer, so the
// name carries the session, and the pipe admits only its own user (local_channel_windows.cpp).

#include "app/instance_place.h"
#include "keyboard/windows/win32_api.h"

#include <QDir>

namespace pressiva::app {
namespace {

// The session of this process: the same user signed in twice (a console and a remote desktop)
// has two, and a launch in one must not start a run on the other's desktop.
DWORD session_id() {
    DWORD session = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) {
        return 0;
    }
    return session;
}

} // namespace

QString user_identity() {
    return qEnvironmentVariable("USERDOMAIN") + QLatin1Char('\\') +
           qEnvironmentVariable("USERNAME");
}

QString private_instance_folder() {
    return QDir::tempPath();
}

QString server_name_in(const QString& /*folder*/, const QString& base) {
    return QStringLiteral("%1-session%2").arg(base).arg(session_id());
}

} // namespace pressiva::app
