#pragma once

#include "storage/profile.h"
#include "storage/profiles_file.h"

#include <QString>
#include <QStringList>
#include <functional>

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

    // Reads and repairs the file, then writes it back in the file's layout. Content that cannot
    // be used, or that the load does not carry whole (a name given twice in one object), is
    // first kept beside the file (see keep_file_as_found).
    void load();
    // Replaces the file with `data`. Throws StorageError; the file then stays as it was.
    void save();

    // The copy that load() kept of a file it could not read before it started anew; empty when
    // it kept none.
    const QString& unreadable_file_copy() const { return unreadable_file_copy_; }

    // Names of all stored profiles, ordered by Unicode code point.
    QStringList list_profiles() const;
    QString get_active_name() const;
    // The three changes below write the file at once. When that fails they throw StorageError
    // and take the change back, so that the store keeps holding what the file holds.

    // Makes a stored profile the active one and saves; an unknown name changes nothing.
    void set_active(const QString& name);
    // The profile stored under `name`, or "Default" when there is none. Throws StorageError
    // when the stored object cannot be read as a profile.
    Profile get_profile(const QString& name) const;
    // Stores the profile under its name (in place when it exists, last otherwise) and saves.
    // Returns true when the name was new to the store.
    bool upsert_profile(const Profile& profile);
    // Removes a stored profile other than "Default" and saves; "Default" becomes active when
    // the active profile is removed. Unknown names and "Default" change nothing.
    void delete_profile(const QString& name);

private:
    bool is_stored(const std::string& name) const;
    bool active_is_stored() const;
    // Saves; when that fails, calls `undo` to put `data` back as it was, then throws.
    void save_or_undo(const std::function<void()>& undo);

    QString unreadable_file_copy_;
};

} // namespace pressiva::storage
