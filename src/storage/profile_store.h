#pragma once

#include <QString>
#include <QStringList>

#include "storage/profile.h"

namespace pressiva::storage {

// All profiles of the user, held in memory as the profiles document and written to the
// profiles file after every change. Reads the file once, when constructed, and repairs it so
// that a "Default" profile exists and "active" names a stored profile.
//
// Use from one thread only.
class ProfileStore {
public:
    // Loads (or creates) get_config_path(). Throws StorageError when the data folder cannot be
    // created or the file cannot be written.
    ProfileStore();

    const QString path;
    Json data;

    void load();
    void save();

    QStringList list_profiles() const;
    QString get_active_name() const;
    void set_active(const QString& name);
    Profile get_profile(const QString& name) const;
    void upsert_profile(const Profile& profile);
    void delete_profile(const QString& name);
};

// The text of the profiles document in the file's layout (two-space indent, ASCII only,
// `newline` between lines, no newline at the end).
std::string serialize_profiles_document(const Json& document, const char* newline);

} // namespace pressiva::storage
