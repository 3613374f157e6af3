#pragma once

// Where the copies of one user meet: the platform's part of the one-copy rule
// (single_instance.h). One implementation per platform, chosen by the build.

#include <QString>
#include <stdexcept>

namespace pressiva::app {

// No folder can safely hold the lock. The message is one line for the user: what stands in
// the way and what to do about it.
class InstancePlaceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The user who runs this process, as a text that tells users apart.
QString user_identity();

// The folder for the lock (and on Unix the socket) of this user's copies, one that no other
// user can write: otherwise another user could hold the lock, or answer in the running copy's
// place. Throws InstancePlaceError when there is none.
QString private_instance_folder();

// The name the running copy listens at, for names made from `base` in `folder`: a socket path
// on Unix, a pipe name on Windows.
QString server_name_in(const QString& folder, const QString& base);

} // namespace pressiva::app
