#pragma once

#include "app/instance_lock.h"
#include "app/launch_request.h"
#include "app/local_channel.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pressiva::app {

// Where the one copy for a user and data folder is found. Both names come from a hash of the
// user and the data folder, so two users, or one user with two data folders, never meet.
struct InstanceAddress {
    QString lock_path;   // held by the running copy for its whole life
    QString server_name; // its local socket (a path on Unix, a pipe name on Windows)
};

// The address for `data_folder`: the lock and the socket live in a folder that only this user
// can write (instance_place.h); never in the data folder, which holds the profiles file only.
// Throws InstancePlaceError when no such folder can be had.
InstanceAddress instance_address(const QString& data_folder);

// The running copy's side: holds the lock and answers the requests of later launches, one line
// each way (launch_request.h).
class PrimaryInstance : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<LaunchReply(const LaunchRequest&)>;

    PrimaryInstance(std::unique_ptr<InstanceLock> lock, QString server_name);
    ~PrimaryInstance() override;

    // Starts answering requests with `handler`, first removing a socket that a crashed copy
    // left behind. Returns false, with the reason in `error`, when the socket cannot be made.
    bool listen(Handler handler, QString* error);

private:
    std::unique_ptr<InstanceLock> lock_;
    QString server_name_;
    LineServer server_;
    Handler handler_;
};

// What a launch is: the one copy (`primary` set), or a launch whose request a running copy
// has answered (`reply` set).
struct InstanceClaim {
    std::unique_ptr<PrimaryInstance> primary;
    std::optional<LaunchReply> reply;
};

// Takes the lock when no copy holds it; otherwise sends `request` to the copy that does and
// returns its reply. A copy that is still starting is waited for up to `patience`; one that
// never answers gives a refusal reply, and so does a socket that another user serves. The lock
// of a copy that has ended, however it ended, is free at once.
InstanceClaim claim_instance(const InstanceAddress& address, const LaunchRequest& request,
                             std::chrono::milliseconds patience);

} // namespace pressiva::app
