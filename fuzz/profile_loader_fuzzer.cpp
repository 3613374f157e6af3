// Feeds arbitrary bytes to the store as its profiles file. Beyond crashes and sanitizer
// reports it checks that the repaired file holds "Default" and a stored active name, that a
// second load leaves it byte for byte unchanged, and that a profile stored back reads back equal.
#include "storage/profile_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using pressiva::storage::Profile;
using pressiva::storage::ProfileStore;
using pressiva::storage::StorageError;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "profile_loader_fuzzer: %s\n", what);
    std::abort();
}

// The APPDATA of every run, emptied before each input.
class FuzzAppData {
public:
    FuzzAppData() {
        if (!temp_.isValid()) {
            fail("no temporary folder");
        }
        qputenv("APPDATA", temp_.path().toUtf8());
    }

    QString data_dir() const { return temp_.filePath(QStringLiteral("Pressiva")); }

    void reset(const uint8_t* data, size_t size) const {
        QDir(data_dir()).removeRecursively();
        QDir().mkpath(data_dir());
        QFile file(QDir(data_dir()).filePath(QStringLiteral("profiles.json")));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
                static_cast<qint64>(size)) {
            fail("cannot write the input file");
        }
    }

private:
    QTemporaryDir temp_;
};

QByteArray file_bytes(const ProfileStore& store) {
    QFile file(store.path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail("the store left no readable file");
    }
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzAppData app_data;
    app_data.reset(data, size);

    ProfileStore store;
    const QStringList names = store.list_profiles();
    if (!names.contains(QStringLiteral("Default")) || !names.contains(store.get_active_name())) {
        fail("the repaired document lacks Default or a stored active name");
    }
    std::optional<Profile> readable;
    for (const QString& name : names) {
        try {
            Profile profile = store.get_profile(name);
            if (!readable) {
                readable = std::move(profile);
            }
        } catch (const StorageError&) {
            // A stored object that is not a profile: expected for hand-edited files.
        }
    }
    const QByteArray first = file_bytes(store);

    ProfileStore reloaded;
    if (file_bytes(reloaded) != first) {
        fail("a second load changed the file");
    }

    if (readable) {
        reloaded.upsert_profile(*readable);
        if (!(reloaded.get_profile(readable->name) == *readable)) {
            fail("a profile stored back reads back different");
        }
    }
    return 0;
}
