#include "storage/json_conversions.h"

#include <cmath>
#include <limits>

namespace pressiva::storage::json_conversions {
namespace {

// Long texts are cut in messages so that a pasted essay does not fill the error box.
constexpr qsizetype MAX_QUOTED_TEXT_CHARS = 40;

// Dumping never throws: an invalid UTF-8 sequence put into the document by code (the parser
// rejects them) is written as U+FFFD.
std::string compact_json(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

[[noreturn]] void fail(const char* member, const QString& what) {
    throw StorageError(QStringLiteral("%1: %2").arg(QLatin1String(member), what).toStdString());
}

qint64 from_real(double value, const char* member) {
    if (!std::isfinite(value)) {
        fail(member, QStringLiteral("expected a whole number, got a number that is not finite"));
    }
    const double whole = std::trunc(value);
    // 2^63 is exact as a double; every double below it and at or above -2^63 fits.
    constexpr double TWO_POW_63 = 9223372036854775808.0;
    if (whole >= TWO_POW_63 || whole < -TWO_POW_63) {
        fail(member, QStringLiteral("the number %1 is too large for a whole number")
                         .arg(from_utf8(compact_json(Json(value)))));
    }
    return static_cast<qint64>(whole);
}

[[noreturn]] void fail_not_whole(const char* member, const Json& value) {
    fail(member, QStringLiteral("expected a whole number, got %1").arg(describe(value)));
}

// Optional sign and ASCII digits, with white space around them.
qint64 from_decimal_text(const Json& value, const char* member) {
    const QString trimmed = from_utf8(value.get_ref<const std::string&>()).trimmed();
    qsizetype pos = 0;
    const bool negative = trimmed.startsWith(u'-');
    if (negative || trimmed.startsWith(u'+')) {
        ++pos;
    }
    if (pos == trimmed.size()) {
        fail_not_whole(member, value);
    }
    // Accumulated as a negative number, whose range is one larger than the positive one.
    constexpr qint64 LOWEST = std::numeric_limits<qint64>::min();
    qint64 negated = 0;
    for (; pos < trimmed.size(); ++pos) {
        const char16_t c = trimmed[pos].unicode();
        if (c < u'0' || c > u'9') {
            fail_not_whole(member, value);
        }
        const int digit = c - u'0';
        if (negated < (LOWEST + digit) / 10 || (!negative && negated * 10 - digit == LOWEST)) {
            fail(member, QStringLiteral("%1 holds a number too large for a whole number")
                             .arg(describe(value)));
        }
        negated = negated * 10 - digit;
    }
    return negative ? negated : -negated;
}

} // namespace

QString from_utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string to_utf8(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

QString describe(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return QStringLiteral("the number %1").arg(from_utf8(compact_json(value)));
    case Json::value_t::string: {
        QString text = from_utf8(value.get_ref<const std::string&>());
        if (text.size() > MAX_QUOTED_TEXT_CHARS) {
            text = text.left(MAX_QUOTED_TEXT_CHARS) + QStringLiteral("…");
        }
        return QStringLiteral("the text '%1'").arg(text);
    }
    case Json::value_t::array:
        return QStringLiteral("an array");
    case Json::value_t::object:
        return QStringLiteral("an object");
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    return QStringLiteral("a value of an unknown kind");
}

QString to_text(const Json& value) {
    if (value.is_string()) {
        return from_utf8(value.get_ref<const std::string&>());
    }
    return from_utf8(compact_json(value));
}

qint64 to_whole_number(const Json& value, const char* member) {
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<qint64>();
    case Json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            fail(member, QStringLiteral("the number %1 is too large for a whole number")
                             .arg(QString::number(number)));
        }
        return static_cast<qint64>(number);
    }
    case Json::value_t::number_float:
        return from_real(value.get<double>(), member);
    case Json::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case Json::value_t::string:
        return from_decimal_text(value, member);
    default:
        fail_not_whole(member, value);
    }
}

double to_number(const Json& value, const char* member) {
    switch (value.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return value.get<double>();
    case Json::value_t::number_float: {
        const double number = value.get<double>();
        if (!std::isfinite(number)) {
            fail(member, QStringLiteral("expected a number, got a number that is not finite"));
        }
        return number;
    }
    case Json::value_t::boolean:
    case Json::value_t::string:
        return static_cast<double>(to_whole_number(value, member));
    default:
        fail(member, QStringLiteral("expected a number, got %1").arg(describe(value)));
    }
}

Json number_json(double value) {
    // 2^63 is exact as a double; every whole double below it and at or above -2^63 fits.
    constexpr double TWO_POW_63 = 9223372036854775808.0;
    if (std::trunc(value) == value && value < TWO_POW_63 && value >= -TWO_POW_63) {
        return static_cast<qint64>(value);
    }
    return value;
}

bool is_truthy(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return false;
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return value.get<qint64>() != 0;
    case Json::value_t::number_unsigned:
        return value.get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
        // NaN is true, as it compares unequal to zero.
        return value.get<double>() != 0.0;
    case Json::value_t::string:
        return !value.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
        return !value.empty();
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    return true;
}

} // namespace pressiva::storage::json_conversions
