/*
 * Turns records and the guardian's answers into lines of text and back. A record becomes a verb
 * followed by decimal numbers, and the parser accepts just that form, so the encoder and the
 * parser must change together. Incoming bytes may be cut anywhere: the reader keeps an unfinished
 * line between calls and parses it once its newline arrives. Answers take a separate path, as one
 * line that says ready or carries a reason.
 */
#include "keyboard/guardian/guardian_records.h"

#include <charconv>

namespace pressiva::keyboard::guardian {
namespace {

constexpr std::string_view DOWN = "down";
constexpr std::string_view UP = "up";
constexpr std::string_view BIND = "bind";
constexpr std::string_view EMPTY = "empty";
constexpr std::string_view BYE = "bye";
constexpr std::string_view READY = "ready";
// The space belongs to the prefix, so cutting off its length leaves the bare reason.
constexpr std::string_view FAILURE = "error ";

std::string numbers_of(const GuardedKey& key) {
    return std::to_string(key.code) + ' ' + std::to_string(key.scan) + ' ' +
           std::to_string(key.flags);
}

// Reads the words of `line` after the verb as exactly `values.size()` unsigned numbers.
bool read_numbers(std::string_view line, std::initializer_list<std::uint32_t*> values) {
    const char* position = line.data();
    const char* const end = line.data() + line.size();
    for (std::uint32_t* value : values) {
        if (position == end || *position != ' ') {
            return false;
        }
        // For an unsigned target from_chars takes no blank or sign, and a number above 4294967295
        // is an error instead of wrapping. "38  0" with two spaces therefore fails at the second
        // one.
        const auto [after, error] = std::from_chars(position + 1, end, *value);
        if (error != std::errc{} || after == position + 1) {
            return false;
        }
        position = after;
    }
    // Leftover text refuses the whole line: "up 38 0 0 7" is no key-up.
    return position == end;
}

std::optional<Record> parse_line(std::string_view line) {
    // Without a space find gives npos, so the verb is the whole line and the rest is empty; a lone
    // "down" then fails for want of numbers.
    const std::string_view verb = line.substr(0, line.find(' '));
    const std::string_view rest = line.substr(verb.size());
    Record record;
    if (verb == DOWN || verb == UP) {
        record.kind = verb == DOWN ? Record::Kind::KeyDown : Record::Kind::KeyUp;
        if (read_numbers(rest, {&record.key.code, &record.key.scan, &record.key.flags})) {
            return record;
        }
    } else if (verb == BIND) {
        record.kind = Record::Kind::KeycodeBound;
        if (read_numbers(rest, {&record.key.code, &record.keysym})) {
            return record;
        }
    } else if (verb == EMPTY) {
        record.kind = Record::Kind::KeycodeEmptied;
        if (read_numbers(rest, {&record.key.code})) {
            return record;
        }
    } else if (line == BYE) {
        return Record{Record::Kind::Goodbye, {}, 0};
    }
    return std::nullopt;
}

} // namespace

std::string encode_record(const Record& record) {
    std::string line;
    switch (record.kind) {
    case Record::Kind::KeyDown:
        line = std::string(DOWN) + ' ' + numbers_of(record.key);
        break;
    case Record::Kind::KeyUp:
        line = std::string(UP) + ' ' + numbers_of(record.key);
        break;
    case Record::Kind::KeycodeBound:
        line = std::string(BIND) + ' ' + std::to_string(record.key.code) + ' ' +
               std::to_string(record.keysym);
        break;
    case Record::Kind::KeycodeEmptied:
        line = std::string(EMPTY) + ' ' + std::to_string(record.key.code);
        break;
    case Record::Kind::Goodbye:
        line = BYE;
        break;
    }
    return line + '\n';
}

// Fed "down 3" and then "8 0 0\nup", the first call returns nothing, the second returns one
// key-down for code 38 and keeps "up" for later.
std::vector<Record> RecordReader::feed(std::string_view bytes) {
    std::vector<Record> records;
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, newline);
        if (!skipping_) {
            partial_.append(piece);
        }
        // Tested before the newline is handled, so a line of 81 bytes is dropped even when it
        // arrives complete. Skipping lasts until its newline, which keeps its tail from being read
        // as a record.
        if (partial_.size() > MAX_LINE_BYTES) {
            partial_.clear();
            skipping_ = true;
        }
        if (newline == std::string_view::npos) {
            break;
        }
        if (!skipping_) {
            if (std::optional<Record> record = parse_line(partial_)) {
                records.push_back(*record);
            }
        }
        partial_.clear();
        skipping_ = false;
        bytes.remove_prefix(newline + 1);
    }
    return records;
}

std::string ready_answer() {
    return std::string(READY) + '\n';
}

std::string failure_answer(std::string_view reason) {
    std::string line(FAILURE);
    for (const char c : reason) {
        // A newline inside the reason would end the answer early and lose the rest.
        line += c == '\n' ? ' ' : c;
    }
    return line + '\n';
}

std::optional<std::string> failure_in_answer(std::string_view line) {
    if (line == READY) {
        return std::nullopt;
    }
    if (line.starts_with(FAILURE)) {
        return std::string(line.substr(FAILURE.size()));
    }
    return "it answered \"" + std::string(line.substr(0, 40)) + "\"";
}

} // namespace pressiva::keyboard::guardian
