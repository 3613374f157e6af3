#include "storage/profile_store.h"

#include "storage/app_paths.h"
#include "storage/json_conversions.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace pressiva::storage {
namespace {

namespace conv = json_conversions;

const std::string DEFAULT_NAME = "Default";
const std::string ACTIVE_MEMBER = "active";
const std::string PROFILES_MEMBER = "profiles";

Json empty_document() {
    Json document = Json::object();
    document[ACTIVE_MEMBER] = DEFAULT_NAME;
    document[PROFILES_MEMBER] = Json::object();
    return document;
}

// Puts a member back at `place` among the members of `object`. The ordered map cannot insert
// in the middle (its names are constant), so the members are moved into a new one.
void insert_member(Json& object, std::size_t place, const std::string& name, Json&& value) {
    auto& members = object.get_ref<Json::object_t&>();
    Json::object_t rebuilt;
    rebuilt.reserve(members.size() + 1);
    const auto split =
        std::next(members.begin(), static_cast<std::ptrdiff_t>(std::min(place, members.size())));
    for (auto member = members.begin(); member != split; ++member) {
        rebuilt.emplace_back(member->first, std::move(member->second));
    }
    rebuilt.emplace_back(name, std::move(value));
    for (auto member = split; member != members.end(); ++member) {
        rebuilt.emplace_back(member->first, std::move(member->second));
    }
    members = std::move(rebuilt);
}

Json default_profile() {
    Profile profile;
    profile.name = QString::fromStdString(DEFAULT_NAME);
    profile.settings.keys = {std::string(DEFAULT_KEY)};
    return profile.to_dict();
}

} // namespace

ProfileStore::ProfileStore() : path(get_config_path()), data(empty_document()) {
    // Left by a copy that was killed while saving; one copy runs per data folder, so no other
    // process is writing one now.
    remove_stale_save_files(path);
    load();
}

void ProfileStore::load() {
    unreadable_file_copy_.clear();
    ProfilesFileContent content = read_profiles_file(path);
    switch (content.state) {
    case ProfilesFileContent::State::missing:
        data = empty_document();
        break;
    case ProfilesFileContent::State::unusable:
        unreadable_file_copy_ = keep_file_as_found(path, content.bytes);
        data = empty_document();
        break;
    case ProfilesFileContent::State::usable:
        // Only the last of two profiles (or members) of one name is kept: the rewrite below
        // would lose the other unseen.
        if (content.repeated_name) {
            keep_file_as_found(path, content.bytes);
        }
        data = std::move(content.document);
        break;
    }
    bool repaired = false;
    Json& profiles = data[PROFILES_MEMBER];
    if (!profiles.contains(DEFAULT_NAME)) {
        profiles[DEFAULT_NAME] = default_profile();
        repaired = true;
    }
    if (!active_is_stored()) {
        data[ACTIVE_MEMBER] = DEFAULT_NAME;
        repaired = true;
    }
    // A file that already holds exactly what would be written is left alone (no temporary
    // file, no sync, no rename); it must still be writable, as every later change rewrites it.
    // Unrepaired, the document is what the bytes hold, unless a repeated name dropped a value,
    // so the bytes' layout alone tells whether writing it would change them.
    if (content.state == ProfilesFileContent::State::usable && !repaired &&
        !content.repeated_name && is_in_profiles_file_layout(*content.bytes)) {
        check_profiles_file_writable(path);
        return;
    }
    save();
}

void ProfileStore::save() {
    write_profiles_file(path, data);
}

void ProfileStore::save_or_undo(const std::function<void()>& undo) {
    try {
        save();
    } catch (const StorageError&) {
        undo();
        throw;
    }
}

bool ProfileStore::is_stored(const std::string& name) const {
    const auto profiles = data.find(PROFILES_MEMBER);
    return profiles != data.end() && profiles->is_object() && profiles->contains(name);
}

bool ProfileStore::active_is_stored() const {
    const auto active = data.find(ACTIVE_MEMBER);
    return active != data.end() && active->is_string() &&
           is_stored(active->get_ref<const std::string&>());
}

QStringList ProfileStore::list_profiles() const {
    std::vector<std::string> names;
    if (const auto profiles = data.find(PROFILES_MEMBER);
        profiles != data.end() && profiles->is_object()) {
        for (const auto& member : profiles->items()) {
            names.push_back(member.key());
        }
    }
    // Byte order of UTF-8 is code point order (std::string compares bytes as unsigned char);
    // QString's operator< compares UTF-16 units, which puts U+E000..U+FFFF after astral
    // characters.
    std::sort(names.begin(), names.end());
    QStringList result;
    result.reserve(static_cast<qsizetype>(names.size()));
    for (const std::string& name : names) {
        result.append(conv::from_utf8(name));
    }
    return result;
}

QString ProfileStore::get_active_name() const {
    const auto active = data.find(ACTIVE_MEMBER);
    if (active == data.end()) {
        return QString::fromStdString(DEFAULT_NAME);
    }
    return conv::to_text(*active);
}

void ProfileStore::set_active(const QString& name) {
    const std::string key = conv::to_utf8(name);
    if (!is_stored(key)) {
        return;
    }
    Json previous = std::exchange(data[ACTIVE_MEMBER], key);
    save_or_undo([this, &previous] { data[ACTIVE_MEMBER] = std::move(previous); });
}

Profile ProfileStore::get_profile(const QString& name) const {
    std::string stored_name = conv::to_utf8(name);
    if (!is_stored(stored_name)) {
        stored_name = DEFAULT_NAME;
    }
    if (!is_stored(stored_name)) {
        return Profile::from_dict(default_profile());
    }
    try {
        return Profile::from_dict(data.at(PROFILES_MEMBER).at(stored_name));
    } catch (const StorageError& error) {
        throw StorageError(QStringLiteral("Profile '%1': %2")
                               .arg(conv::from_utf8(stored_name), QString::fromUtf8(error.what()))
                               .toStdString());
    }
}

bool ProfileStore::upsert_profile(const Profile& profile) {
    const std::string key = conv::to_utf8(profile.name);
    std::optional<Json> replaced;
    if (is_stored(key)) {
        replaced = std::move(data[PROFILES_MEMBER][key]);
    }
    data[PROFILES_MEMBER][key] = profile.to_dict();
    const Json previous_active = data[ACTIVE_MEMBER];
    if (!active_is_stored()) {
        data[ACTIVE_MEMBER] = key;
    }
    save_or_undo([this, &key, &replaced, &previous_active] {
        data[ACTIVE_MEMBER] = previous_active;
        if (replaced) {
            data[PROFILES_MEMBER][key] = std::move(*replaced);
        } else {
            data[PROFILES_MEMBER].erase(key);
        }
    });
    return !replaced;
}

void ProfileStore::delete_profile(const QString& name) {
    const std::string key = conv::to_utf8(name);
    if (key == DEFAULT_NAME || !is_stored(key)) {
        return;
    }
    auto& profiles = data[PROFILES_MEMBER].get_ref<Json::object_t&>();
    const auto found = profiles.find(key);
    const auto place = static_cast<std::size_t>(found - profiles.begin());
    Json removed = std::move(found->second);
    profiles.erase(found);
    const Json previous_active = data[ACTIVE_MEMBER];
    if (!active_is_stored()) {
        data[ACTIVE_MEMBER] = DEFAULT_NAME;
    }
    save_or_undo([this, &key, &removed, place, &previous_active] {
        data[ACTIVE_MEMBER] = previous_active;
        insert_member(data[PROFILES_MEMBER], place, key, std::move(removed));
    });
}

} // namespace pressiva::storage
