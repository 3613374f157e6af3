#pragma once

#include "storage/profile.h"
#include "storage/profiles_file.h"
#include "support/scoped_env.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace pressiva::storage::testing {

// The shared scoped environment variable, taking the byte arrays these tests build their
// values in.
class ScopedEnv : public test_support::ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<QByteArray>& value)
        : test_support::ScopedEnv(name, value ? std::optional<std::string>(value->toStdString())
                                              : std::nullopt) {}
};

inline QByteArray read_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

inline void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A golden file as this platform writes it (the committed files use LF).
inline QByteArray golden(const char* name) {
    QByteArray bytes = read_bytes(QStringLiteral(PRESSIVA_GOLDEN_DIR "/%1").arg(name));
    bytes.replace("\n", FILE_LINE_SEPARATOR);
    return bytes;
}

// The file text of a document given as compact JSON: for expectations about content and
// member order, where the layout itself is covered by the golden files.
inline QByteArray file_text_of(const std::string& compact_json) {
    const std::string text =
        serialize_profiles_document(Json::parse(compact_json), FILE_LINE_SEPARATOR);
    return QByteArray::fromStdString(text);
}

// Every test gets its own APPDATA, so the store's file lives in a fresh temporary folder.
class TempAppDataTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    ScopedEnv appdata{"APPDATA", temp.path().toUtf8()};

    QString data_dir() const { return temp.filePath(QStringLiteral("Pressiva")); }
    QString config_path() const { return temp.filePath(QStringLiteral("Pressiva/profiles.json")); }

    // Puts `bytes` where the store will look for its file.
    void given_file(const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(data_dir()));
        write_bytes(config_path(), bytes);
    }

    QStringList broken_copies() const {
        return QDir(data_dir())
            .entryList({QStringLiteral("profiles.json.broken-*")}, QDir::Files | QDir::Hidden,
                       QDir::Name);
    }
};

} // namespace pressiva::storage::testing
