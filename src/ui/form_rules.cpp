#include "ui/form_rules.h"

#include <QChar>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <system_error>

namespace pressiva::ui {
namespace {

// A decimal number rewritten in ASCII for std::from_chars: "[-]digits[.digits]e[-]digits".
struct NormalisedNumber {
    std::string text;
    // Decimal exponent of the first non-zero digit (1 for "1", 0 for ".1", 4 for "1e3"; 0 for
    // zero); tells overflow from underflow when from_chars reports out of range.
    long long magnitude = 0;
};

// Exponents beyond this are saturated; any of them already over- or underflows a double.
constexpr long long EXPONENT_SATURATION = 1'000'000'000'000'000;

class NumberScanner {
public:
    explicit NumberScanner(const QString& text) : code_points_(text.toUcs4()) {}

    // The number's text, or nothing when the text does not follow the accepted syntax or
    // names infinity or NaN, which have no whole part either.
    std::optional<NormalisedNumber> scan() {
        NormalisedNumber number;
        if (accept(U'-')) {
            number.text += '-';
        } else {
            accept(U'+');
        }
        if (rest_is_non_finite_word()) {
            return std::nullopt;
        }
        std::string whole;
        std::string fraction;
        const bool has_whole = digit_run(whole);
        if (!has_whole && at_digit_run_error_) {
            return std::nullopt;
        }
        bool has_fraction = false;
        if (accept(U'.')) {
            has_fraction = digit_run(fraction);
            if (!has_fraction && at_digit_run_error_) {
                return std::nullopt;
            }
        }
        if (!has_whole && !has_fraction) {
            return std::nullopt;
        }
        long long exponent = 0;
        if (accept(U'e') || accept(U'E')) {
            const bool negative_exponent = accept(U'-');
            if (!negative_exponent) {
                accept(U'+');
            }
            std::string exponent_digits;
            if (!digit_run(exponent_digits)) {
                return std::nullopt;
            }
            exponent = saturated_value(exponent_digits) * (negative_exponent ? -1 : 1);
        }
        if (pos_ != code_points_.size()) {
            return std::nullopt;
        }
        number.text += whole.empty() ? std::string("0") : whole;
        if (!fraction.empty()) {
            number.text += '.';
            number.text += fraction;
        }
        if (exponent != 0) {
            number.text += 'e';
            number.text += std::to_string(exponent);
        }
        set_magnitude(number, whole, fraction, exponent);
        return number;
    }

private:
    bool accept(char32_t expected) {
        if (pos_ < code_points_.size() && code_points_[pos_] == expected) {
            ++pos_;
            return true;
        }
        return false;
    }

    static int decimal_digit(char32_t c) {
        // Decimal digits of every script (full-width, Arabic-Indic, ...), but not other
        // numerals such as superscripts or Roman numerals.
        if (QChar::category(c) != QChar::Number_DecimalDigit) {
            return -1;
        }
        return QChar::digitValue(c);
    }

    // Digits with single underscores between them. False with at_digit_run_error_ unset when
    // no digit starts here; false with it set when the run is malformed ("1_", "1__0").
    bool digit_run(std::string& digits) {
        at_digit_run_error_ = false;
        const qsizetype start = pos_;
        while (pos_ < code_points_.size()) {
            const int digit = decimal_digit(code_points_[pos_]);
            if (digit >= 0) {
                digits += static_cast<char>('0' + digit);
                ++pos_;
            } else if (code_points_[pos_] == U'_' && pos_ > start &&
                       decimal_digit(code_points_[pos_ - 1]) >= 0 &&
                       pos_ + 1 < code_points_.size() &&
                       decimal_digit(code_points_[pos_ + 1]) >= 0) {
                ++pos_;
            } else {
                break;
            }
        }
        if (pos_ < code_points_.size() && code_points_[pos_] == U'_') {
            at_digit_run_error_ = true;
            return false;
        }
        return pos_ > start;
    }

    bool rest_is_non_finite_word() const {
        QString rest;
        for (qsizetype i = pos_; i < code_points_.size(); ++i) {
            const char32_t c = code_points_[i];
            if (c > 0x7F) {
                return false;
            }
            rest += QChar(static_cast<char16_t>(c)).toLower();
        }
        return rest == u"inf" || rest == u"infinity" || rest == u"nan";
    }

    static long long saturated_value(const std::string& digits) {
        long long value = 0;
        for (const char digit : digits) {
            value = std::min(value * 10 + (digit - '0'), EXPONENT_SATURATION);
        }
        return value;
    }

    static void set_magnitude(NormalisedNumber& number, const std::string& whole,
                              const std::string& fraction, long long exponent) {
        const auto first_whole = whole.find_first_not_of('0');
        if (first_whole != std::string::npos) {
            number.magnitude = static_cast<long long>(whole.size() - first_whole) + exponent;
            return;
        }
        const auto first_fraction = fraction.find_first_not_of('0');
        if (first_fraction != std::string::npos) {
            number.magnitude = exponent - static_cast<long long>(first_fraction);
        }
    }

    QList<uint> code_points_;
    qsizetype pos_ = 0;
    bool at_digit_run_error_ = false;
};

// The nearest double to the text, or nothing when it is unreadable or not finite. A number
// too small for a double reads as zero.
std::optional<double> read_finite_number(const QString& text) {
    const std::optional<NormalisedNumber> number = NumberScanner(text).scan();
    if (!number) {
        return std::nullopt;
    }
    double value = 0.0;
    const char* first = number->text.data();
    const char* last = first + number->text.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        if (number->magnitude <= 0) {
            return 0.0;
        }
        return std::nullopt;
    }
    if (error != std::errc() || end != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

QString trim_text(const QString& text) {
    // QString::trimmed strips what QChar::isSpace accepts: the Unicode White_Space characters,
    // no-break space and ideographic space among them.
    return text.trimmed();
}

QStringList parse_keys_list(const QString& text) {
    const QString trimmed = trim_text(text);
    if (trimmed.isEmpty()) {
        return {};
    }
    QStringList keys;
    for (const QString& piece : trimmed.split(u',')) {
        const QString key = trim_text(piece).toLower();
        if (!key.isEmpty()) {
            keys.append(key);
        }
    }
    return keys;
}

bool is_readable_number(const QString& text) {
    return read_number(text).has_value();
}

std::optional<double> read_number(const QString& text) {
    return read_finite_number(trim_text(text));
}

long long clamp_to(const QString& text, const NumberRule& rule) {
    return clamp_int(text, rule.default_value, rule.minimum, rule.maximum);
}

long long clamp_int(const QString& text, long long fallback, long long mn, long long mx) {
    const std::optional<double> value = read_finite_number(trim_text(text));
    if (!value) {
        return fallback;
    }
    const double whole = std::trunc(*value);
    // Compare in double only outside the range of long long, where the cast would overflow;
    // 2^63 is exact as a double.
    constexpr double TWO_POW_63 = 9223372036854775808.0;
    if (whole < -TWO_POW_63) {
        return mn;
    }
    if (whole >= TWO_POW_63) {
        return mx;
    }
    const auto number = static_cast<long long>(whole);
    if (number < mn) {
        return mn;
    }
    if (number > mx) {
        return mx;
    }
    return number;
}

} // namespace pressiva::ui
