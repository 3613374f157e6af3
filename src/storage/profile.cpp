#include "storage/profile.h"

#include "storage/json_conversions.h"

namespace pressiva::storage {
namespace {

namespace conv = json_conversions;

const QString DEFAULT_KEY = QStringLiteral("e");

[[noreturn]] void fail(const QString& message) {
    throw StorageError(message.toStdString());
}

// One element per Unicode code point, so that a character outside the BMP stays whole.
QStringList split_code_points(const QString& text) {
    QStringList characters;
    for (const char32_t code_point : text.toUcs4()) {
        characters.append(QString::fromUcs4(&code_point, 1));
    }
    return characters;
}

QStringList keys_from_json(const Json& value) {
    if (!conv::is_truthy(value)) {
        return {DEFAULT_KEY};
    }
    QStringList keys;
    switch (value.type()) {
    case Json::value_t::array:
        for (std::size_t i = 0; i < value.size(); ++i) {
            const Json& element = value[i];
            if (!element.is_string()) {
                fail(QStringLiteral("keys: expected key names (texts), got %1 as item %2")
                         .arg(conv::describe(element), QString::number(i + 1)));
            }
            keys.append(conv::from_utf8(element.get_ref<const std::string&>()));
        }
        return keys;
    case Json::value_t::string:
        return split_code_points(conv::from_utf8(value.get_ref<const std::string&>()));
    case Json::value_t::object:
        for (const auto& member : value.items()) {
            keys.append(conv::from_utf8(member.key()));
        }
        return keys;
    default:
        fail(QStringLiteral("keys: expected a list of key names, got %1")
                 .arg(conv::describe(value)));
    }
}

} // namespace

Json Profile::to_dict() const {
    Json keys_array = Json::array();
    for (const QString& key : keys.isEmpty() ? QStringList{DEFAULT_KEY} : keys) {
        keys_array.push_back(conv::to_utf8(key));
    }
    Json dict = Json::object();
    dict["name"] = conv::to_utf8(name);
    dict["keys"] = std::move(keys_array);
    dict["stop_key"] = conv::to_utf8(stop_key);
    dict["interval_mode"] = conv::to_utf8(interval_mode);
    dict["interval_fixed"] = interval_fixed;
    dict["interval_min"] = interval_min;
    dict["interval_max"] = interval_max;
    dict["smart_base"] = smart_base;
    dict["smart_jitter_pct"] = smart_jitter_pct;
    dict["auto_start"] = auto_start;
    if (hold_ms != DEFAULT_HOLD_MS) {
        dict["hold_ms"] = hold_ms;
    }
    if (max_presses != 0) {
        dict["max_presses"] = max_presses;
    }
    if (max_minutes != 0) {
        dict["max_minutes"] = max_minutes;
    }
    if (!toggle_key.isEmpty()) {
        dict["toggle_key"] = conv::to_utf8(toggle_key);
    }
    return dict;
}

Profile Profile::from_dict(const Json& data) {
    if (!data.is_object()) {
        fail(QStringLiteral("A profile must be a JSON object, got %1").arg(conv::describe(data)));
    }
    Profile profile;
    profile.keys = {DEFAULT_KEY};
    const auto set_number = [&data](const char* member, qint64& field) {
        if (const auto it = data.find(member); it != data.end()) {
            field = conv::to_whole_number(*it, member);
        }
    };
    if (const auto it = data.find("name"); it != data.end()) {
        profile.name = conv::to_text(*it);
    }
    if (const auto it = data.find("keys"); it != data.end()) {
        profile.keys = keys_from_json(*it);
    }
    if (const auto it = data.find("stop_key"); it != data.end()) {
        profile.stop_key = conv::to_text(*it).toLower();
    }
    if (const auto it = data.find("interval_mode"); it != data.end()) {
        profile.interval_mode = conv::to_text(*it);
    }
    set_number("interval_fixed", profile.interval_fixed);
    set_number("interval_min", profile.interval_min);
    set_number("interval_max", profile.interval_max);
    set_number("smart_base", profile.smart_base);
    set_number("smart_jitter_pct", profile.smart_jitter_pct);
    if (const auto it = data.find("auto_start"); it != data.end()) {
        profile.auto_start = conv::is_truthy(*it);
    }
    set_number("hold_ms", profile.hold_ms);
    set_number("max_presses", profile.max_presses);
    set_number("max_minutes", profile.max_minutes);
    // Lower-cased like the stop key: both are key names, which are lower case.
    if (const auto it = data.find("toggle_key"); it != data.end()) {
        profile.toggle_key = conv::to_text(*it).toLower();
    }
    return profile;
}

} // namespace pressiva::storage
