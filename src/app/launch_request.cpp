/*
 * Converts launch requests and their replies to and from single lines of JSON. The encoders and
 * decoders share the member names and the action table below, so a change there alters both
 * directions at once. A decoder returns nullopt for a line it cannot accept.
 */
#include "app/launch_request.h"

#include "app/command_line.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <utility>

namespace pressiva::app {
namespace {

const QString PROFILE_MEMBER = QStringLiteral("profile");
const QString ACTION_MEMBER = QStringLiteral("action");
const QString MINIMIZED_MEMBER = QStringLiteral("minimized");
const QString STATUS_MEMBER = QStringLiteral("exit_status");
const QString MESSAGE_MEMBER = QStringLiteral("message");

// Read in both directions. An action without an entry would be encoded with no action member, and
// decode_request refuses such a line.
constexpr std::array<std::pair<RunAction, const char*>, 4> ACTION_NAMES{{
    {RunAction::none, "none"},
    {RunAction::start, "start"},
    {RunAction::stop, "stop"},
    {RunAction::toggle, "toggle"},
}};

QByteArray as_line(const QJsonObject& object) {
    // Compact output has no line breaks and JSON escapes those inside strings, so the newline
    // added here is the only one and marks the end.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QJsonObject> object_of(const QByteArray& line) {
    QJsonParseError error{};
    // An empty line is a parse error; a valid array is refused by the object check.
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

} // namespace

LaunchReply unknown_profile_reply(const QString& name) {
    // Carries the usage status, as a mistyped option does.
    return {EXIT_USAGE, QStringLiteral("No profile named '%1'.").arg(name)};
}

QByteArray encode_request(const LaunchRequest& request) {
    QJsonObject object;
    if (request.profile) {
        object[PROFILE_MEMBER] = *request.profile;
    }
    for (const auto& [action, name] : ACTION_NAMES) {
        if (action == request.action) {
            object[ACTION_MEMBER] = QString::fromLatin1(name);
        }
    }
    object[MINIMIZED_MEMBER] = request.minimized;
    return as_line(object);
}

std::optional<LaunchRequest> decode_request(const QByteArray& line) {
    const auto object = object_of(line);
    if (!object) {
        return std::nullopt;
    }
    LaunchRequest request;
    // A missing profile means none was asked for; any other type, null included, refuses the whole
    // request.
    if (const QJsonValue profile = object->value(PROFILE_MEMBER); profile.isString()) {
        request.profile = profile.toString();
    } else if (!profile.isUndefined()) {
        return std::nullopt;
    }
    // A missing or non-text action reads as an empty string, which matches no name and is refused
    // below.
    const QString action = object->value(ACTION_MEMBER).toString();
    bool known = false;
    for (const auto& [value, name] : ACTION_NAMES) {
        if (action == QLatin1String(name)) {
            request.action = value;
            known = true;
        }
    }
    if (!known) {
        return std::nullopt;
    }
    // Lenient, unlike the action: a missing or non-boolean value reads as false.
    request.minimized = object->value(MINIMIZED_MEMBER).toBool();
    return request;
}

QByteArray encode_reply(const LaunchReply& reply) {
    QJsonObject object;
    object[STATUS_MEMBER] = reply.exit_status;
    object[MESSAGE_MEMBER] = reply.message;
    return as_line(object);
}

std::optional<LaunchReply> decode_reply(const QByteArray& line) {
    const auto object = object_of(line);
    // The status must be a number; a missing message reads as empty, for which report() prints
    // nothing.
    if (!object || !object->value(STATUS_MEMBER).isDouble()) {
        return std::nullopt;
    }
    return LaunchReply{object->value(STATUS_MEMBER).toInt(),
                       object->value(MESSAGE_MEMBER).toString()};
}

} // namespace pressiva::app
