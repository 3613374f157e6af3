/*
 * Checks where the data folder is looked for, how it is created, and what a start or a save
 * reports when the file system refuses. Most tests point APPDATA or HOME at a place below a
 * temporary folder, run ProfileStore or get_app_dir, and compare paths, file bytes or the text of
 * the StorageError. The environment has to be set before the store is made, because its
 * constructor settles the path and creates the folder and the file. Tests that depend on refused
 * rights first try the forbidden operation and skip themselves if it succeeds.
 */
#include "storage/app_paths.h"
#include "storage/profile_store.h"
#include "temp_app_data.h"

#include <QFile>
#include <QFileInfo>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace pressiva::storage::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Turns a thrown StorageError into its text, so that a test can match the message. If nothing is
// thrown the test is marked as failed and an empty string comes back; ADD_FAILURE is used because
// FAIL() cannot return from a function with a result. Exceptions of other types pass through.
std::string error_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const StorageError& error) {
        return error.what();
    }
    ADD_FAILURE() << "no StorageError";
    return {};
}

// Four levels are missing at the start: a, b, c and Pressiva. Making the store must create them
// all and write the default document.
TEST_F(TempAppDataTest, FirstStartCreatesEveryMissingFolder) {
    const QString base = temp.filePath(QStringLiteral("a/b/c"));
    ScopedEnv nested("APPDATA", base.toUtf8());
    ProfileStore store;
    EXPECT_EQ(store.path,
              QDir::toNativeSeparators(base + QStringLiteral("/Pressiva/profiles.json")));
    EXPECT_EQ(read_bytes(store.path), golden("default.json"));
    // A folder that exists is no error.
    EXPECT_EQ(get_app_dir(), QDir::toNativeSeparators(base + QStringLiteral("/Pressiva")));
}

// The parameter is the value of APPDATA: nullopt for a variable that is not set, an empty array
// for one that is set to nothing. Both must lead to the home folder.
class HomeFolderTest : public TempAppDataTest,
                       public ::testing::WithParamInterface<std::optional<QByteArray>> {};

TEST_P(HomeFolderTest, ServesWhenAppDataIsUnsetOrEmpty) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows names the user's profile folder from the account, not from "
                    "USERPROFILE, so the fallback cannot be pointed at a temporary folder";
#endif
    const QString home = temp.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    ScopedEnv home_env("HOME", home.toUtf8());
    ScopedEnv userprofile_env("USERPROFILE", home.toUtf8());
    ScopedEnv appdata_env("APPDATA", GetParam());
    // Only the home folder exists up to here. Asking for the path also creates the Pressiva folder
    // in it, which the next check relies on.
    EXPECT_EQ(get_config_path(),
              QDir::toNativeSeparators(home + QStringLiteral("/Pressiva/profiles.json")));
    EXPECT_TRUE(QFileInfo(home + QStringLiteral("/Pressiva")).isDir());
}

INSTANTIATE_TEST_SUITE_P(AppData, HomeFolderTest,
                         ::testing::Values(std::nullopt, std::optional<QByteArray>("")));

#ifdef Q_OS_UNIX
// get_app_dir creates the folder it names, which here would be in the real home of the account
// running the tests. So only the answer of locate_app_dir is compared.
TEST_F(TempAppDataTest, WithoutHomeOrAppDataTheUserDatabaseNamesTheHome) {
    ScopedEnv no_appdata("APPDATA", QByteArray());
    ScopedEnv no_home("HOME", std::nullopt);
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(locate_app_dir(),
              QDir::cleanPath(QFile::decodeName(user->pw_dir) + QStringLiteral("/Pressiva")));
    // An empty HOME must count like a missing one. This object is destroyed before no_home, so the
    // settings are undone in reverse order.
    ScopedEnv empty_home("HOME", QByteArray());
    EXPECT_EQ(locate_app_dir(),
              QDir::cleanPath(QFile::decodeName(user->pw_dir) + QStringLiteral("/Pressiva")));
}

TEST_F(TempAppDataTest, FolderNamesAreUsedAsTheirBytes) {
    // Valid UTF-8 beyond ASCII: the folder with exactly these bytes.
    const QByteArray utf8_base = QFile::encodeName(temp.path()) + "/Caf\xc3\xa9 \xe2\x98\x95";
    ScopedEnv appdata_env("APPDATA", utf8_base);
    ProfileStore store;
    // Looked up through std::filesystem, which on Unix takes the bytes as they are. A check
    // through Qt would convert the name the same way as the code under test and could hide a wrong
    // conversion.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(utf8_base.toStdString()) /
                                                 "Pressiva" / "profiles.json"));
}

TEST_F(TempAppDataTest, FolderNameThatIsNoTextIsRefusedNotReplacedByALookAlike) {
    // Latin-1 "Café": Qt would read the last byte as U+FFFD and name another folder.
    const QByteArray latin1_base = QFile::encodeName(temp.path()) + "/Caf\xe9";
    // HOME holds the bad name in both rounds. In the first, APPDATA holds it too and must be the
    // one named, so a bad APPDATA is not passed over in favour of HOME. In the second, APPDATA is
    // unset and HOME is to blame.
    for (const char* variable : {"APPDATA", "HOME"}) {
        ScopedEnv appdata_env("APPDATA", std::strcmp(variable, "APPDATA") == 0
                                             ? std::optional<QByteArray>(latin1_base)
                                             : std::nullopt);
        ScopedEnv home_env("HOME", latin1_base);
        EXPECT_THAT(error_of([] { ProfileStore store; }),
                    StartsWith(std::string("The folder in ") + variable));
    }
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList())
        << "nothing was created in the folder's place";
}
#endif

// A leftover is recognised by "profiles.json." followed by exactly six letters or digits, such as
// aB3xY9. The names to keep each miss that: abcdefg has seven characters, ab-12x has six but one
// is a hyphen, the broken copy has a longer ending, and the last two do not begin with
// profiles.json.
TEST_F(TempAppDataTest, StaleTemporaryFilesOfASaveAreRemovedAtTheNextStart) {
    given_file(golden("default.json"));
    const QStringList stale{QStringLiteral("profiles.json.aB3xY9"),
                            QStringLiteral("profiles.json.000000")};
    const QStringList kept{QStringLiteral("profiles.json.broken-20260101-120000"),
                           QStringLiteral("profiles.json.abcdefg"),
                           QStringLiteral("profiles.json.ab-12x"),
                           QStringLiteral("other.json.aB3xY9"), QStringLiteral("notes.txt")};
    for (const QString& name : stale + kept) {
        write_bytes(QDir(data_dir()).filePath(name), "left over");
    }
    ProfileStore store;
    // The valid profiles.json must survive the clean-up as well. Both lists are sorted, as the
    // order in which a folder yields its entries is not fixed.
    QStringList expected = kept + QStringList{QStringLiteral("profiles.json")};
    expected.sort();
    EXPECT_EQ(QDir(data_dir()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

// The file sits exactly where the data folder belongs, so wanted path and obstacle are the same
// and arg() fills both places of %1 with it.
TEST_F(TempAppDataTest, FileInPlaceOfTheFolderIsNamedInTheError) {
    write_bytes(temp.filePath(QStringLiteral("Pressiva")), "not a folder");
    EXPECT_EQ(error_of([] { ProfileStore store; }),
              QStringLiteral("Could not create the data folder '%1': '%1' is a file, not a folder")
                  .arg(QDir::toNativeSeparators(data_dir()))
                  .toStdString());
}

// Here the two paths differ: the wanted folder is file/sub/Pressiva, but the message must name
// "file", the part of the path that stands in the way.
TEST_F(TempAppDataTest, FileInPlaceOfAParentFolderIsNamedInTheError) {
    const QString blocker = temp.filePath(QStringLiteral("file"));
    write_bytes(blocker, "not a folder");
    ScopedEnv below_a_file("APPDATA", (blocker + QStringLiteral("/sub")).toUtf8());
    EXPECT_EQ(error_of([] { get_app_dir(); }),
              QStringLiteral("Could not create the data folder '%1': '%2' is a file, not a folder")
                  .arg(QDir::toNativeSeparators(blocker + QStringLiteral("/sub/Pressiva")),
                       QDir::toNativeSeparators(blocker))
                  .toStdString());
}

TEST_F(TempAppDataTest, FolderWithoutWriteRightsGivesTheSystemReason) {
    const QString locked = temp.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    // The right to enter the folder stays, so that looking up names in it works and the refusal
    // comes from creating one.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ScopedEnv in_locked("APPDATA", locked.toUtf8());
    if (QDir().mkpath(locked + QStringLiteral("/probe"))) {
        GTEST_SKIP() << "permissions do not stop this user from writing (root?)";
    }
    EXPECT_THAT(
        error_of([] { get_app_dir(); }),
        StartsWith("Could not create the data folder '" +
                   QDir::toNativeSeparators(locked + QStringLiteral("/Pressiva")).toStdString() +
                   "': Permission denied"));
}

TEST_F(TempAppDataTest, FolderRemovedWhileRunningMakesTheNextWriteFail) {
    ProfileStore store;
    ASSERT_TRUE(QDir(data_dir()).removeRecursively());
    const std::string error = error_of([&] { store.upsert_profile(store.get_profile("Default")); });
    EXPECT_THAT(error, StartsWith("Could not write '" + store.path.toStdString() + "': "));
    // The save must not bring the folder back by itself.
    EXPECT_FALSE(QFileInfo::exists(data_dir()));
    // The change stays in memory.
    EXPECT_EQ(store.list_profiles(), QStringList{"Default"});
}

TEST_F(TempAppDataTest, ReadOnlyFileMakesSaveFailAndStaysAsItWas) {
    ProfileStore store;
    QFile::setPermissions(store.path, QFileDevice::ReadOwner);
    // Append keeps WriteOnly from emptying the file should the opening succeed.
    if (QFile file(store.path); file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        GTEST_SKIP() << "permissions do not stop this user from writing (root?)";
    }
    Profile work;
    work.name = "Work";
    EXPECT_THAT(error_of([&] { store.upsert_profile(work); }),
                StartsWith("Could not write '" + store.path.toStdString() + "': "));
    EXPECT_EQ(read_bytes(store.path), golden("default.json"));
    EXPECT_TRUE(store.data["profiles"].contains("Work"));
}

#ifdef Q_OS_UNIX
// Lowers the largest file this process may write, as a full disk would stop it; restores the
// limit and the default action of SIGXFSZ afterwards.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // Unless SIGXFSZ is ignored, a write beyond the limit ends the whole test program;
        // ignored, the write fails with EFBIG. It is set before the limit is lowered, and the
        // destructor goes the other way round, so the lowered limit is never in force without it.
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = old_;
        // Only the soft limit changes. A process without privileges could not raise a lowered hard
        // limit again.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    // A copy would lift the limit when it is destroyed, while the first object still counts on it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*old_handler_)(int) = SIG_DFL;
};

TEST_F(TempAppDataTest, WriteCutShortLeavesTheOldFileWhole) {
    ProfileStore store;
    const QByteArray before = read_bytes(store.path);
    Profile big;
    big.name = "Big";
    // The 200 quoted names alone take 200 * 7 = 1400 bytes on top of what the file already holds,
    // so the new document cannot fit into the old size.
    big.settings.keys = std::vector<std::string>(200, "space");
    std::string error;
    {
        // The limit holds for every file the process writes, so it covers the save alone and is
        // gone before the checks run.
        FileSizeLimit limit(static_cast<rlim_t>(before.size()));
        error = error_of([&] { store.upsert_profile(big); });
    }
    EXPECT_THAT(error, StartsWith("Could not write '" + store.path.toStdString() + "': "));
    EXPECT_THAT(error, HasSubstr("too large"));
    EXPECT_EQ(read_bytes(store.path), before);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(data_dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"profiles.json"});
}
#endif

} // namespace
} // namespace pressiva::storage::testing
