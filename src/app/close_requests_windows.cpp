// The end of the Windows session (WM_ENDSESSION) and the console's control events (Ctrl+C,
// closing the console, logoff, shutdown) become close requests. Windows ends the process soon
// after either is answered, so both wait until the window has been closed, which stops the run
// and releases a held key.

#include "app/close_requests.h"
#include "keyboard/windows/win32_api.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>

namespace pressiva::app {
namespace {

// The console handler receives no context, so the one CloseRequests object is process-wide.
std::atomic<CloseRequests*> console_target{nullptr};

BOOL WINAPI on_console_event(DWORD event) {
    CloseRequests* target = console_target.load();
    if (target == nullptr) {
        return FALSE;
    }
    // Runs on a thread of its own: hand the request to the window's thread and wait for it.
    QMetaObject::invokeMethod(
        target, [target] { emit target->close_requested(); }, Qt::BlockingQueuedConnection);
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT ||
           event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

} // namespace

class CloseRequests::Platform : public QAbstractNativeEventFilter {
public:
    explicit Platform(CloseRequests* owner) : owner_(owner) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        console_target.store(owner);
        SetConsoleCtrlHandler(on_console_event, TRUE);
    }

    ~Platform() override {
        SetConsoleCtrlHandler(on_console_event, FALSE);
        console_target.store(nullptr);
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
        if (type != "windows_generic_MSG") {
            return false;
        }
        const MSG* msg = static_cast<const MSG*>(message);
        // wParam TRUE: the session really ends (FALSE: another program cancelled it). Let Qt
        // answer the message as well.
        if (msg->message == WM_ENDSESSION && msg->wParam != FALSE) {
            emit owner_->close_requested();
        }
        return false;
    }

private:
    CloseRequests* owner_;
};

CloseRequests::CloseRequests(QObject* parent)
    : QObject(parent), platform_(std::make_unique<Platform>(this)) {}

CloseRequests::~CloseRequests() = default;

} // namespace pressiva::app
