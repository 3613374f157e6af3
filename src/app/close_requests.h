#pragma once

#include <QObject>
#include <memory>

namespace pressiva::app {

// Requests from outside the window to end the program as closing the window does: on Unix the
// signals SIGTERM, SIGINT, SIGHUP and SIGQUIT (a logout sends them) and every other signal
// that would end the process without being a fault of its own (SIGUSR1, SIGPIPE, SIGALRM, ...);
// on Windows the console's control events and the end of the session. `close_requested` is emitted
// on the thread that owns this object, where the window can be closed safely.
//
// One object per process: the operating system offers one handler per signal or event.
class CloseRequests : public QObject {
    Q_OBJECT

public:
    explicit CloseRequests(QObject* parent = nullptr);
    ~CloseRequests() override;

signals:
    void close_requested();

private:
    class Platform;
    std::unique_ptr<Platform> platform_;
};

} // namespace pressiva::app
