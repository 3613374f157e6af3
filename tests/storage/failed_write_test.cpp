// A change whose write fails: the store reports it, the file stays as it was with no temporary
// file beside it, and the store goes on holding what the file holds, so that no later write
// carries out the change that failed.

#include "storage/profile_store.h"
#include "temp_app_data.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#ifndef Q_OS_WIN
#include "failing_disk_sync.h"
#endif

namespace pressiva::storage::testing {
namespace {

// "Work" is active and stands between two others, so that a delete undone must put it back
// in its place.
const char* const THREE_PROFILES = R"({"active": "Work", "profiles": {"Default": {},)"
                                   R"( "Work": {"name": "Work", "keys": ["w"]}, "Other": {}}})";

struct Change {
    const char* what;
    std::function<void(ProfileStore&)> apply;
};

void PrintTo(const Change& change, std::ostream* os) {
    *os << change.what;
}

Profile profile_named(const char* name) {
    Profile profile;
    profile.name = QString::fromUtf8(name);
    profile.settings.keys = {"q"};
    return profile;
}

const Change CHANGES[] = {
    {"select another", [](ProfileStore& store) { store.set_active(QStringLiteral("Other")); }},
    {"save a new profile", [](ProfileStore& store) { store.upsert_profile(profile_named("New")); }},
    {"save over the active one",
     [](ProfileStore& store) { store.upsert_profile(profile_named("Work")); }},
    {"delete the active one",
     [](ProfileStore& store) { store.delete_profile(QStringLiteral("Work")); }},
    {"delete the last one",
     [](ProfileStore& store) { store.delete_profile(QStringLiteral("Other")); }},
};

// How the write fails.
enum class Fault {
    FolderGone, // the data folder is not there: no temporary file can be made
#ifndef Q_OS_WIN
    SyncFails, // the disk reports that the written data could not be stored
#endif
};

const Fault FAULTS[] = {
    Fault::FolderGone,
#ifndef Q_OS_WIN
    Fault::SyncFails,
#endif
};

std::string name_of(Fault fault) {
    return fault == Fault::FolderGone ? "FolderGone" : "SyncFails";
}

void PrintTo(Fault fault, std::ostream* os) {
    *os << name_of(fault);
}

class FailedWrite : public TempAppDataTest,
                    public ::testing::WithParamInterface<std::tuple<Change, Fault>> {
protected:
    QString moved_folder() const { return data_dir() + QStringLiteral(".moved"); }
};

TEST_P(FailedWrite, LeavesFileAndStoreAsTheyWere) {
    const auto& [change, fault] = GetParam();
    given_file(THREE_PROFILES);
    ProfileStore store;
    const std::string held = store.data.dump();
    const QByteArray on_disk = read_bytes(config_path());

    std::string message;
    {
#ifndef Q_OS_WIN
        std::optional<FailingDiskSync> failing_sync;
        if (fault == Fault::SyncFails) {
            failing_sync.emplace();
        }
#endif
        if (fault == Fault::FolderGone) {
            ASSERT_TRUE(QDir().rename(data_dir(), moved_folder()));
        }
        try {
            change.apply(store);
        } catch (const StorageError& error) {
            message = error.what();
        }
        if (fault == Fault::FolderGone) {
            ASSERT_TRUE(QDir().rename(moved_folder(), data_dir()));
        }
    }

    const std::string expected_start =
        "Could not write '" + QDir::toNativeSeparators(config_path()).toStdString() + "': ";
    EXPECT_EQ(message.rfind(expected_start, 0), 0U) << "reported as: '" << message << "'";
#ifndef Q_OS_WIN
    if (fault == Fault::SyncFails) {
        EXPECT_EQ(message, expected_start + std::strerror(EIO)) << "the system's reason";
    }
#endif
    EXPECT_EQ(store.data.dump(), held);
    EXPECT_EQ(read_bytes(config_path()), on_disk);
    EXPECT_EQ(QDir(data_dir()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("profiles.json")})
        << "a temporary file was left";

    // The next write, of anything, writes what the file already held.
    store.save();
    EXPECT_EQ(read_bytes(config_path()), on_disk);
}

INSTANTIATE_TEST_SUITE_P(Table, FailedWrite,
                         ::testing::Combine(::testing::ValuesIn(CHANGES),
                                            ::testing::ValuesIn(FAULTS)),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param).what;
                             for (char& c : name) {
                                 if (c == ' ') {
                                     c = '_';
                                 }
                             }
                             return name + "_" + name_of(std::get<1>(info.param));
                         });

} // namespace
} // namespace pressiva::storage::testing
