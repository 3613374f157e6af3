#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace pressiva::storage {

using Json = nlohmann::ordered_json;

// Raised when a stored profile object cannot be turned into a Profile, or when the profiles
// file or its folder cannot be written. The message is meant for the user.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One named automation setup, as the profiles file stores it. Holds any values; the settings
// form validates what it puts in.
struct Profile {
    static constexpr qint64 DEFAULT_HOLD_MS = 30;

    QString name = QStringLiteral("Default");
    QStringList keys; // empty is written as ["e"]
    QString stop_key = QStringLiteral("f12");
    QString interval_mode = QStringLiteral("fixed");
    qint64 interval_fixed = 13;
    qint64 interval_min = 10;
    qint64 interval_max = 18;
    qint64 smart_base = 13;
    qint64 smart_jitter_pct = 12;
    bool auto_start = false;
    // Run options. Each is stored only when it differs from its default, so that a profile
    // which does not use them is written exactly as before they existed.
    qint64 hold_ms = DEFAULT_HOLD_MS; // how long each key is held down
    qint64 max_presses = 0;           // stop after this many presses; 0: no limit
    qint64 max_minutes = 0;           // stop after this many minutes; 0: no limit
    QString toggle_key;               // system-wide start/stop hotkey; empty: none

    // The JSON object stored for this profile, members in field order; run options at their
    // defaults are left out.
    Json to_dict() const;

    // Builds a profile from a stored object: missing members take their defaults, present
    // ones are converted. Throws StorageError naming the member and the value that failed.
    static Profile from_dict(const Json& data);

    friend bool operator==(const Profile&, const Profile&) = default;
};

} // namespace pressiva::storage
