#include "storage/profiles_file.h"

#include "storage/file_layout_check.h"
#include "storage/file_sync.h"
#include "storage/ordered_json_reader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace pressiva::storage {
namespace {

constexpr char UTF8_BOM[] = "\xEF\xBB\xBF";
constexpr qsizetype UTF8_BOM_BYTES = 3;
// How many "-2", "-3", ... suffixes are tried before giving up on a free copy name.
constexpr int MAX_COPY_NAME_ATTEMPTS = 1000;

[[noreturn]] void fail(const QString& message) {
    throw StorageError(message.toStdString());
}

// Counts brackets outside strings; the parser itself rejects malformed text later.
bool nesting_deeper_than(const QByteArray& bytes, int max_depth) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char byte : bytes) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (byte == '\\') {
                escaped = true;
            } else if (byte == '"') {
                in_string = false;
            }
        } else if (byte == '"') {
            in_string = true;
        } else if (byte == '[' || byte == '{') {
            if (++depth > max_depth) {
                return true;
            }
        } else if (byte == ']' || byte == '}') {
            --depth;
        }
    }
    return false;
}

bool is_usable_document(const Json& document) {
    if (!document.is_object()) {
        return false;
    }
    const auto profiles = document.find("profiles");
    return profiles != document.end() && profiles->is_object();
}

QString copy_name(const QString& path, const QString& stamp, int attempt) {
    QString name = QStringLiteral("%1.broken-%2").arg(path, stamp);
    if (attempt > 1) {
        name += QStringLiteral("-%1").arg(attempt);
    }
    return name;
}

// Writes `bytes` to a file that did not exist before; false when the name is taken.
bool write_new_file(const QString& copy_path, const QByteArray& bytes) {
    QFile copy(copy_path);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (copy.exists()) {
            return false;
        }
        fail(QStringLiteral("Could not keep a copy of the profiles file as '%1': %2")
                 .arg(copy_path, copy.errorString()));
    }
    if (copy.write(bytes) != bytes.size() || !copy.flush()) {
        const QString reason = copy.errorString();
        copy.close();
        copy.remove();
        fail(QStringLiteral("Could not keep a copy of the profiles file as '%1': %2")
                 .arg(copy_path, reason));
    }
    return true;
}

// Moves the unreadable file to a name that did not exist before; false when the name is taken.
bool move_to_new_name(const QString& path, const QString& copy_path) {
    QFile file(path);
    if (file.rename(copy_path)) {
        return true;
    }
    if (QFileInfo::exists(copy_path)) {
        return false;
    }
    fail(QStringLiteral("Could not move the unreadable profiles file '%1' aside to '%2': %3")
             .arg(path, copy_path, file.errorString()));
}

} // namespace

std::string serialize_profiles_document(const Json& document, const char* newline) {
    // ensure_ascii writes every character above U+007E, and U+007F itself, as a lower-case
    // \u escape (surrogate pairs above U+FFFF), so no raw line break can occur inside a
    // string: every '\n' in the output is a line separator.
    std::string text = document.dump(2, ' ', true, Json::error_handler_t::replace);
    const std::string_view separator(newline);
    if (separator == "\n") {
        return text;
    }
    std::string result;
    result.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '\n') {
            result += separator;
        } else {
            result += c;
        }
    }
    return result;
}

std::optional<Json> parse_profiles_bytes(const QByteArray& bytes, bool* repeated_name) {
    QByteArray text = bytes;
    if (text.startsWith(QByteArray::fromRawData(UTF8_BOM, UTF8_BOM_BYTES))) {
        text.remove(0, UTF8_BOM_BYTES);
    }
    // The parser takes a NUL byte for the end of its input and would ignore what follows.
    if (text.contains('\0') || nesting_deeper_than(text, MAX_DOCUMENT_NESTING_DEPTH)) {
        return std::nullopt;
    }
    // The parser checks UTF-8 strictly inside strings, and any byte above 0x7F outside a
    // string is a syntax error, so invalid UTF-8 anywhere fails here. Non-finite numbers
    // (overflowing literals) are parse errors as well.
    return parse_ordered_json(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())), repeated_name);
}

bool is_not_a_file(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}

ProfilesFileContent read_profiles_file(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return {};
    }
    ProfilesFileContent content;
    content.state = ProfilesFileContent::State::unusable;
    if (is_not_a_file(path)) {
        return content;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return content;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return content;
    }
    std::optional<Json> document = parse_profiles_bytes(bytes, &content.repeated_name);
    if (document && is_usable_document(*document)) {
        content.state = ProfilesFileContent::State::usable;
        content.document = std::move(*document);
    }
    content.bytes = std::move(bytes);
    return content;
}

void write_profiles_file(const QString& path, const Json& document) {
    const std::string text = serialize_profiles_document(document, FILE_LINE_SEPARATOR);
    QSaveFile file(path);
    const auto fail_with = [&path](const QString& reason) {
        fail(QStringLiteral("Could not write '%1': %2").arg(path, reason));
    };
    // QSaveFile would put a file in place of a pipe or device, and names only folders itself.
    if (is_not_a_file(path)) {
        fail_with(QStringLiteral("it is a folder or a special file, not a file"));
    }
    // Unbuffered: with a write buffer, Qt 6.4 reports a failed flush (disk full, file size
    // limit) from QFileDevice::flush() but commit() still succeeds and installs the cut-short
    // file. Unbuffered writes fail at once and make commit() refuse.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail_with(file.errorString());
    }
    const auto size = static_cast<qint64>(text.size());
    for (qint64 written = 0; written < size;) {
        const qint64 result = file.write(text.data() + written, size - written);
        if (result <= 0) {
            fail_with(file.errorString()); // ~QSaveFile removes the temporary file
        }
        written += result;
    }
    // commit() syncs as well but goes on when the disk reports that the data could not be
    // stored, and would put the damaged file in place of the good one.
    if (const auto reason = sync_file_data(file.handle())) {
        fail_with(*reason); // ~QSaveFile removes the temporary file
    }
    if (!file.commit()) {
        fail_with(file.errorString());
    }
}

bool is_in_profiles_file_layout(const QByteArray& bytes) {
    return is_in_file_layout(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        FILE_LINE_SEPARATOR);
}

void check_profiles_file_writable(const QString& path) {
    // The two refusals of write_profiles_file's QSaveFile: a file that may not be written, and
    // a folder in which its temporary file may not be made.
    const QFileInfo file(path);
    if (file.exists() && !file.isWritable()) {
        fail(QStringLiteral("Could not write '%1': Existing file %1 is not writable").arg(path));
    }
    if (!QFileInfo(file.absolutePath()).isWritable()) {
        fail(QStringLiteral("Could not write '%1': Permission denied").arg(path));
    }
}

namespace {

// QSaveFile's temporary name for `file_name`: the name, a dot and six ASCII letters or digits.
// Matched by hand: a regular expression (or a wildcard filter, which QDir turns into one) would
// wake the regular expression engine at every start for this one check.
bool is_save_file_name(const QString& name, const QString& file_name) {
    constexpr qsizetype SUFFIX_CHARS = 6;
    if (name.size() != file_name.size() + 1 + SUFFIX_CHARS || !name.startsWith(file_name) ||
        name[file_name.size()] != QLatin1Char('.')) {
        return false;
    }
    for (const QChar c : QStringView(name).right(SUFFIX_CHARS)) {
        const bool ascii_alnum = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                                 (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                                 (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!ascii_alnum) {
            return false;
        }
    }
    return true;
}

} // namespace

int remove_stale_save_files(const QString& path) {
    const QFileInfo file(path);
    const QDir folder = file.absoluteDir();
    int removed = 0;
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (is_save_file_name(name, file.fileName()) && QFile::remove(folder.filePath(name))) {
            ++removed;
        }
    }
    return removed;
}

QString keep_file_as_found(const QString& path, const std::optional<QByteArray>& bytes) {
    if (is_not_a_file(path) || (bytes && bytes->isEmpty())) {
        return {};
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 1; attempt <= MAX_COPY_NAME_ATTEMPTS; ++attempt) {
        QString copy_path = copy_name(path, stamp, attempt);
        if (bytes ? write_new_file(copy_path, *bytes) : move_to_new_name(path, copy_path)) {
            return copy_path;
        }
    }
    fail(QStringLiteral("Could not keep a copy of the profiles file '%1': every name "
                        "from '%2' on is taken")
             .arg(path, copy_name(path, stamp, 1)));
}

} // namespace pressiva::storage
