#include "storage/profile.h"

#include "storage/json_conversions.h"

#include <QStringList>
#include <string>
#include <vector>

namespace pressiva::storage {
namespace {

namespace conv = json_conversions;

[[noreturn]] void fail(const QString& message) {
    throw StorageError(message.toStdString());
}

// The stored members of a profile, in the order the file holds them: the one list that both
// conversions walk. `Fields` is a FieldWriter or a FieldReader; `P` is Profile or const Profile.
template <typename P, typename Fields> void walk_fields(P& profile, Fields& fields) {
    auto& settings = profile.settings;
    fields.text("name", profile.name);
    fields.keys("keys", settings.keys);
    fields.key_name("stop_key", settings.stop_key);
    fields.interval_mode("interval_mode", settings.interval_mode);
    fields.number("interval_fixed", settings.interval_fixed);
    fields.number("interval_min", settings.interval_min);
    fields.number("interval_max", settings.interval_max);
    fields.number("smart_base", settings.smart_base);
    fields.number("smart_jitter_pct", settings.smart_jitter_pct);
    fields.truth("auto_start", profile.auto_start);
    // Run options, stored only when they differ from their defaults, so that a profile which
    // does not use them is written exactly as before they existed.
    fields.optional_number("hold_ms", settings.hold_ms, run_numbers::HOLD_MS);
    fields.optional_number("max_presses", settings.max_presses, run_numbers::MAX_PRESSES);
    fields.optional_number("max_minutes", settings.max_minutes, run_numbers::MAX_MINUTES);
    fields.optional_key_name("toggle_key", profile.toggle_key);
}

// Builds the stored object, member by member.
class FieldWriter {
public:
    Json dict = Json::object();

    void text(const char* member, const QString& value) { dict[member] = conv::to_utf8(value); }
    void keys(const char* member, const std::vector<std::string>& keys) {
        Json names = Json::array();
        if (keys.empty()) {
            names.push_back(std::string(DEFAULT_KEY));
        }
        for (const std::string& key : keys) {
            names.push_back(key);
        }
        dict[member] = std::move(names);
    }
    void key_name(const char* member, const std::string& value) { dict[member] = value; }
    void interval_mode(const char* member, const IntervalModeSetting& mode) {
        dict[member] = mode.text();
    }
    void number(const char* member, long long value) { dict[member] = value; }
    void truth(const char* member, bool value) { dict[member] = value; }
    void optional_number(const char* member, long long value, const NumberRule& rule) {
        if (value != rule.default_value) {
            dict[member] = value;
        }
    }
    void optional_number(const char* member, double value, const NumberRule& rule) {
        if (value != static_cast<double>(rule.default_value)) {
            dict[member] = conv::number_json(value);
        }
    }
    void optional_key_name(const char* member, const QString& value) {
        if (!value.isEmpty()) {
            dict[member] = conv::to_utf8(value);
        }
    }
};

// One element per Unicode code point, so that a character outside the BMP stays whole.
std::vector<std::string> split_code_points(const std::string& text) {
    std::vector<std::string> characters;
    for (const char32_t code_point : conv::from_utf8(text).toUcs4()) {
        characters.push_back(conv::to_utf8(QString::fromUcs4(&code_point, 1)));
    }
    return characters;
}

std::vector<std::string> keys_from_json(const Json& value) {
    if (!conv::is_truthy(value)) {
        return {std::string(DEFAULT_KEY)};
    }
    std::vector<std::string> keys;
    switch (value.type()) {
    case Json::value_t::array:
        for (std::size_t i = 0; i < value.size(); ++i) {
            const Json& element = value[i];
            if (!element.is_string()) {
                fail(QStringLiteral("keys: expected key names (texts), got %1 as item %2")
                         .arg(conv::describe(element), QString::number(i + 1)));
            }
            keys.push_back(element.get_ref<const std::string&>());
        }
        return keys;
    case Json::value_t::string:
        return split_code_points(value.get_ref<const std::string&>());
    case Json::value_t::object:
        for (const auto& member : value.items()) {
            keys.push_back(member.key());
        }
        return keys;
    default:
        fail(QStringLiteral("keys: expected a list of key names, got %1")
                 .arg(conv::describe(value)));
    }
}

// Sets each field whose member the stored object holds, converting its value; a missing member
// leaves the field as it is.
class FieldReader {
public:
    explicit FieldReader(const Json& data) : data_(data) {}

    void text(const char* member, QString& field) {
        if (const Json* value = find(member)) {
            field = conv::to_text(*value);
        }
    }
    void keys(const char* member, std::vector<std::string>& field) {
        if (const Json* value = find(member)) {
            field = keys_from_json(*value);
        }
    }
    // Key names are lower case; a stored one is lower-cased but not trimmed.
    void key_name(const char* member, QString& field) {
        if (const Json* value = find(member)) {
            field = conv::to_text(*value).toLower();
        }
    }
    void key_name(const char* member, std::string& field) {
        if (const Json* value = find(member)) {
            field = conv::to_utf8(conv::to_text(*value).toLower());
        }
    }
    void interval_mode(const char* member, IntervalModeSetting& field) {
        if (const Json* value = find(member)) {
            field = IntervalModeSetting::from_stored_text(conv::to_utf8(conv::to_text(*value)));
        }
    }
    void number(const char* member, long long& field) {
        if (const Json* value = find(member)) {
            field = conv::to_whole_number(*value, member);
        }
    }
    void truth(const char* member, bool& field) {
        if (const Json* value = find(member)) {
            field = conv::is_truthy(*value);
        }
    }
    void optional_number(const char* member, long long& field, const NumberRule& /*rule*/) {
        number(member, field);
    }
    void optional_number(const char* member, double& field, const NumberRule& /*rule*/) {
        if (const Json* value = find(member)) {
            field = conv::to_number(*value, member);
        }
    }
    void optional_key_name(const char* member, QString& field) { key_name(member, field); }

private:
    const Json* find(const char* member) const {
        const auto it = data_.find(member);
        return it == data_.end() ? nullptr : &*it;
    }

    const Json& data_;
};

} // namespace

Json Profile::to_dict() const {
    FieldWriter writer;
    walk_fields(*this, writer);
    return std::move(writer.dict);
}

Profile Profile::from_dict(const Json& data) {
    if (!data.is_object()) {
        fail(QStringLiteral("A profile must be a JSON object, got %1").arg(conv::describe(data)));
    }
    // A stored profile without keys presses the default key, unlike a new record.
    Profile profile;
    profile.settings.keys = {std::string(DEFAULT_KEY)};
    FieldReader reader(data);
    walk_fields(profile, reader);
    return profile;
}

} // namespace pressiva::storage
