#pragma once

#include "storage/profile.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

// The profiles file on disk: its text layout, reading it, writing it safely, and keeping a copy
// of content that cannot be used.
namespace pressiva::storage {

// The platform's text-file line separator (file_line_separator_unix.cpp,
// file_line_separator_windows.cpp).
extern const char* const FILE_LINE_SEPARATOR;

// Deeper documents are refused as unusable: writing JSON back recurses once per level, and
// no profiles file needs more than a handful.
inline constexpr int MAX_DOCUMENT_NESTING_DEPTH = 256;

// The text of the profiles document in the file's layout (two-space indent, ASCII only,
// `newline` between lines, no newline at the end).
std::string serialize_profiles_document(const Json& document, const char* newline);

// The JSON value held by the bytes of a profiles file, or nothing when they are not one
// valid JSON value in UTF-8 (a leading byte-order mark is skipped). NaN, Infinity and numbers
// beyond the range of a double are not JSON here. An object that names a member twice keeps
// the last value in the first place; `repeated_name`, when given, tells whether that happened.
std::optional<Json> parse_profiles_bytes(const QByteArray& bytes, bool* repeated_name = nullptr);

// What reading the profiles file found.
// NOLINTNEXTLINE(bugprone-exception-escape): takes the implicit constructor for a noexcept one
struct ProfilesFileContent {
    enum class State {
        missing,  // nothing at the path
        unusable, // not a file, unreadable, not UTF-8 JSON, or without a "profiles" object
        usable,   // `document` is an object with a "profiles" object
    };
    State state = State::missing;
    Json document;
    // The file's bytes when it could be read.
    std::optional<QByteArray> bytes;
    // Usable, but some object named a member twice: `document` holds only the last of them.
    bool repeated_name = false;
};

// Something other than a file stands at `path` (a folder, a pipe, a device), or a link to one.
// Such a path is never opened: opening a pipe waits for a writer that may never come.

bool is_not_a_file(const QString& path);

ProfilesFileContent read_profiles_file(const QString& path);

// Replaces the file with `document` through a temporary file beside it, so that a failed
// write leaves the old file whole. The new content is on the disk before it takes the old
// one's place. Throws StorageError with the system's message.
void write_profiles_file(const QString& path, const Json& document);

// True when `bytes`, which parse_profiles_bytes has read as a document, are exactly what
// write_profiles_file would write for that document (see is_in_file_layout), so that writing
// it again would change nothing. Repeated names are not its concern.
bool is_in_profiles_file_layout(const QByteArray& bytes);

// Throws StorageError, with the message that a failed write_profiles_file gives, when the file
// could not be replaced; writes nothing.
void check_profiles_file_writable(const QString& path);

// Removes the temporary files that an interrupted write_profiles_file left beside the file
// ("<file>.XXXXXX", six letters or digits); nothing else in the folder is touched. Only safe
// while no other process writes the file. Returns how many were removed.
int remove_stale_save_files(const QString& path);

// Keeps the file as it was found beside it as "<file>.broken-YYYYMMDD-HHMMSS" (local time,
// with "-2", "-3", ... when taken) before content that a load could not carry whole replaces
// it: the bytes when they could be read, otherwise the file itself is moved there. Nothing is
// kept for an empty file or for something that is not a file. Returns the copy's path, or an
// empty text when nothing was kept. Throws StorageError when the copy cannot be made, so that
// the content is never replaced unseen.
QString keep_file_as_found(const QString& path, const std::optional<QByteArray>& bytes);

} // namespace pressiva::storage
