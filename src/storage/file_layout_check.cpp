#include "storage/file_layout_check.h"

#include "storage/profile.h"

#include <charconv>
#include <string>

namespace pressiva::storage {
namespace {

constexpr std::size_t INDENT_SPACES = 2;
// Up to this many digits an integer is within range of every integer the parser keeps as one;
// longer ones are checked by writing the parsed number back.
constexpr std::size_t SURE_INTEGER_DIGITS = 18;

bool is_lower_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Walks one value at a time; every step returns false at the first byte the writer would not
// have put there.
class LayoutWalk {
public:
    LayoutWalk(std::string_view text, std::string_view newline) : text_(text), newline_(newline) {}

    bool whole_text() { return value(0) && pos_ == text_.size(); }

private:
    bool value(std::size_t level) {
        switch (peek()) {
        case '{':
            return container(level, '}', true);
        case '[':
            return container(level, ']', false);
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }

    // "{}" or "[]" when empty; otherwise one element a line, indented one level deeper, and the
    // closing bracket on a line of its own at the container's level.
    bool container(std::size_t level, char close, bool members) {
        ++pos_;
        if (take(close)) {
            return true;
        }
        do {
            if (!take(newline_) || !indent(level + 1)) {
                return false;
            }
            if (members && !(string() && take(": "))) {
                return false;
            }
            if (!value(level + 1)) {
                return false;
            }
        } while (take(','));
        return take(newline_) && indent(level) && take(close);
    }

    // ASCII from space to '~' as it is, except the quote and the backslash; the short escapes
    // for those two and for \b \f \n \r \t; lower-case \u escapes for the other control
    // characters and for everything from U+007F on (a pair of them above U+FFFF).
    bool string() {
        if (!take('"')) {
            return false;
        }
        while (pos_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[pos_++]);
            if (c == '"') {
                return true;
            }
            if (c < 0x20 || c >= 0x7F) {
                return false;
            }
            if (c == '\\' && !escape()) {
                return false;
            }
        }
        return false;
    }

    bool escape() {
        switch (peek()) {
        case '"':
        case '\\':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            ++pos_;
            return true;
        case 'u':
            break;
        default:
            return false; // "\/" is read as '/', which the writer writes as it is
        }
        ++pos_;
        unsigned code = 0;
        if (!hex_unit(code)) {
            return false;
        }
        if (code >= 0xD800 && code <= 0xDBFF) {
            // The parser accepted the text, so a low surrogate's escape follows.
            unsigned low = 0;
            return take("\\u") && hex_unit(low);
        }
        const bool has_short_escape =
            code == '\b' || code == '\f' || code == '\n' || code == '\r' || code == '\t';
        return (code < 0x20 && !has_short_escape) || code >= 0x7F;
    }

    bool hex_unit(unsigned& code) {
        constexpr std::size_t DIGITS = 4;
        if (text_.size() - pos_ < DIGITS) {
            return false;
        }
        for (std::size_t i = 0; i < DIGITS; ++i) {
            const char c = text_[pos_ + i];
            if (!is_lower_hex(c)) {
                return false;
            }
            code = code * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
        }
        pos_ += DIGITS;
        return true;
    }

    // An integer as plain digits without a leading zero or "-0"; anything else (a fraction,
    // an exponent, an integer beyond 64 bits, which the parser keeps as a double) is compared
    // with what the writer makes of the number parsed.
    bool number() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && is_number_char(text_[pos_])) {
            ++pos_;
        }
        const std::string_view token = text_.substr(start, pos_ - start);
        const std::string_view digits = token.starts_with('-') ? token.substr(1) : token;
        if (digits.empty()) {
            return false;
        }
        const bool plain_digits = digits.find_first_not_of("0123456789") == std::string_view::npos;
        if (plain_digits && digits.size() <= SURE_INTEGER_DIGITS) {
            return digits[0] != '0' || token == "0";
        }
        const Json parsed = Json::parse(token, nullptr, /*allow_exceptions=*/false);
        return !parsed.is_discarded() &&
               parsed.dump(-1, ' ', true, Json::error_handler_t::replace) == token;
    }

    static bool is_number_char(char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    }

    bool indent(std::size_t level) {
        const std::size_t spaces = level * INDENT_SPACES;
        if (text_.size() - pos_ < spaces) {
            return false;
        }
        for (std::size_t i = 0; i < spaces; ++i) {
            if (text_[pos_ + i] != ' ') {
                return false;
            }
        }
        pos_ += spaces;
        return true;
    }

    bool literal(std::string_view word) { return take(word); }

    bool take(char c) {
        if (peek() != c) {
            return false;
        }
        ++pos_;
        return true;
    }

    bool take(std::string_view expected) {
        if (!text_.substr(pos_).starts_with(expected)) {
            return false;
        }
        pos_ += expected.size();
        return true;
    }

    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    std::string_view text_;
    std::string_view newline_;
    std::size_t pos_ = 0;
};

} // namespace

bool is_in_file_layout(std::string_view text, std::string_view newline) {
    return LayoutWalk(text, newline).whole_text();
}

} // namespace pressiva::storage
