#pragma once

#include "engine/run_settings.h"

#include <QString>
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

// One named automation setup, as the profiles file stores it: the settings of its runs, and
// what the window does with them. Holds any values; the settings form validates what it puts
// in.
struct Profile {
    QString name = QStringLiteral("Default");
    bool auto_start = false; // a run starts by itself when the program opens on this profile
    QString toggle_key;      // system-wide start/stop hotkey; empty: none
    RunSettings settings;

    // The JSON object stored for this profile, members in the file's order; run options at
    // their defaults are left out.
    Json to_dict() const;

    // Builds a profile from a stored object: missing members take their defaults, present
    // ones are converted. Throws StorageError naming the member and the value that failed.
    static Profile from_dict(const Json& data);

    friend bool operator==(const Profile&, const Profile&) = default;
};

} // namespace pressiva::storage
