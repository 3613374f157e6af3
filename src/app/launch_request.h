#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace pressiva::app {

// What the command line asks of the run: nothing, or one of the three run commands.
enum class RunAction { none, start, stop, toggle };

// One launch's wishes, as the command line gave them. The same value travels from a second
// launch to the copy that is already running.
struct LaunchRequest {
    std::optional<QString> profile; // --profile NAME
    RunAction action = RunAction::none;
    bool minimized = false; // --minimized

    bool operator==(const LaunchRequest&) const = default;
};

// The answer of the copy that acted on a request: the exit status for the launch that sent it
// and, for a refusal, the one line it prints.
struct LaunchReply {
    int exit_status = 0;
    QString message;

    bool operator==(const LaunchReply&) const = default;
};

// The refusal for a profile name that is not stored.
LaunchReply unknown_profile_reply(const QString& name);

// One line of compact JSON each, ending in '\n', so a reader knows where a message ends.
QByteArray encode_request(const LaunchRequest& request);
std::optional<LaunchRequest> decode_request(const QByteArray& line);
QByteArray encode_reply(const LaunchReply& reply);
std::optional<LaunchReply> decode_reply(const QByteArray& line);

} // namespace pressiva::app
