/*
 * Checks what constructing a ProfileStore does to the profiles file it finds, since the
 * constructor performs the load. Each test first puts a file, a folder, a pipe or nothing at
 * config_path() in the temporary folder of TempAppDataTest, then builds the store and compares the
 * bytes on disk and the list of ".broken-" copies with what it expects. The setup has to come
 * before the store, because the load happens once, at construction. Several tests build a second
 * store or compare file times to show that a finished load leaves the file alone.
 */
#include "storage/profile_store.h"
#include "temp_app_data.h"

#include <QDateTime>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <gtest/gtest.h>
#include <string>

namespace pressiva::storage::testing {
namespace {

// Member order matters here: expectations are compared as file bytes, not as parsed values.
const std::string DEFAULT_PROFILE =
    R"({"name":"Default","keys":["e"],"stop_key":"f12","interval_mode":"fixed",)"
    R"("interval_fixed":13,"interval_min":10,"interval_max":18,"smart_base":13,)"
    R"("smart_jitter_pct":12,"auto_start":false})";
// Must stay below DEFAULT_PROFILE: both are built at run time, in the order they are defined in
// this file.
const std::string DEFAULT_DOCUMENT =
    R"({"active":"Default","profiles":{"Default":)" + DEFAULT_PROFILE + "}}";

// One row of the table below: the bytes found at start and what the load must leave behind.
struct RepairCase {
    const char* what;
    // Raw bytes, not text, because some rows hold invalid UTF-8 or a byte-order mark.
    QByteArray file;
    std::string expected; // compact JSON of the document the file ends with
    // True expects exactly one copy with the bytes of `file`; false expects no copy at all.
    bool copied_aside;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name for the parameter
// instead of a dump of its bytes.
void PrintTo(const RepairCase& c, std::ostream* os) {
    *os << c.what;
}

// Row for content that cannot be used: the defaults take its place and the original bytes survive
// in a copy. `what` is stored as a pointer, so pass a literal.
RepairCase starts_over(const char* what, const QByteArray& file) {
    return {what, file, DEFAULT_DOCUMENT, true};
}

// Row for a usable document: it is completed or corrected without a copy, as nothing the user
// wrote is lost apart from an unusable "active".
RepairCase repairs(const char* what, const char* file, const std::string& expected) {
    return {what, file, expected, false};
}

class LoadRepairs : public TempAppDataTest, public ::testing::WithParamInterface<RepairCase> {};

// Loads each row's file twice: the first load must produce the expected document, the second must
// find nothing left to do.
TEST_P(LoadRepairs, FileAndKeepsUnusableContentAside) {
    const RepairCase& c = GetParam();
    given_file(c.file);

    ProfileStore store;

    // The expected JSON goes through the serializer first, so this compares content and member
    // order without spelling out the layout in every row.
    EXPECT_EQ(read_bytes(config_path()), file_text_of(c.expected));
    const QStringList copies = broken_copies();
    if (c.copied_aside) {
        // ASSERT rather than EXPECT, because front() on an empty list would be undefined.
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(read_bytes(QDir(data_dir()).filePath(copies.front())), c.file);
    } else {
        EXPECT_TRUE(copies.isEmpty()) << copies.join(u',').toStdString();
    }

    // What a load wrote is final: loading it again changes no byte and keeps no copy.
    const QByteArray first = read_bytes(config_path());
    ProfileStore again;
    EXPECT_EQ(read_bytes(config_path()), first);
    // A second load that set the file aside again would add a name to this list, even if the
    // file's own bytes came out the same.
    EXPECT_EQ(broken_copies(), copies);
}

// The rows fix where members end up. A missing one is appended: {"profiles": {}} gains "active"
// after "profiles". An unusable "active" is replaced where it stands, so 5 becomes "Default" even
// though a profile "5" exists. For a repeated name the last value wins at the first one's
// position: two "Work" profiles with keys "a" and "b" leave "b" ahead of "Default". An empty file
// has nothing worth copying, while white space is kept aside. Unusable values inside a profile, or
// a profile that is no object, pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadRepairs,
    ::testing::Values(
        RepairCase{"empty file", "", DEFAULT_DOCUMENT, false}, starts_over("white space", " \n"),
        starts_over("trailing comma", R"({"active": "Default", "profiles": {},})"),
        starts_over("invalid UTF-8", "{\"active\": \"\xff\", \"profiles\": {}}"),
        starts_over("NaN literal", R"({"active": "Default", "profiles": {}, "x": NaN})"),
        starts_over("number beyond a double", R"({"profiles": {}, "x": 1e400})"),
        starts_over("top level array", "[]"),
        starts_over("top level array holding 'profiles'", R"(["profiles"])"),
        starts_over("top level text", R"("profiles")"), starts_over("top level number", "5"),
        starts_over("top level true", "true"), starts_over("top level false", "false"),
        starts_over("top level null", "null"),
        starts_over("no profiles member", R"({"active": "Default", "x": 1})"),
        starts_over("capitalised Profiles", R"({"active": "Work", "Profiles": {"Work": {}}})"),
        starts_over("profiles array", R"({"active": "Default", "profiles": []})"),
        starts_over("profiles text", R"({"active": "Default", "profiles": "Work"})"),
        starts_over("profiles number", R"({"profiles": 5})"),
        starts_over("profiles null", R"({"profiles": null})"),
        repairs("Default missing", R"({"active": "Work", "profiles": {"Work": {"name": "Work"}}})",
                R"({"active":"Work","profiles":{"Work":{"name":"Work"},"Default":)" +
                    DEFAULT_PROFILE + "}}"),
        repairs("only an empty profiles object", R"({"profiles": {}})",
                R"({"profiles":{"Default":)" + DEFAULT_PROFILE + R"(},"active":"Default"})"),
        repairs("active missing", R"({"profiles": {"Default": {}}, "x": 1})",
                R"({"profiles":{"Default":{}},"x":1,"active":"Default"})"),
        repairs("active unknown", R"({"x": 0, "active": "Nobody", "profiles": {"Default": {}}})",
                R"({"x":0,"active":"Default","profiles":{"Default":{}}})"),
        repairs("active in the wrong case",
                R"({"active": "work", "profiles": {"Work": {}, "Default": {}}})",
                R"({"active":"Default","profiles":{"Work":{},"Default":{}}})"),
        repairs("active a number", R"({"active": 5, "profiles": {"Default": {}, "5": {}}})",
                R"({"active":"Default","profiles":{"Default":{},"5":{}}})"),
        repairs("active null", R"({"active": null, "profiles": {"Default": {}}})",
                R"({"active":"Default","profiles":{"Default":{}}})"),
        repairs("active an array", R"({"active": ["Work"], "profiles": {"Default": {}}})",
                R"({"active":"Default","profiles":{"Default":{}}})"),
        repairs("nothing to repair",
                R"({"active": "Work", "profiles": {"Work": {}, "Default": 1}})",
                R"({"active":"Work","profiles":{"Work":{},"Default":1}})"),
        repairs("profiles that are not objects or are broken",
                R"({"active": "Default", "profiles": {"Default": [1], "Bad": {"keys": 5},)"
                R"( "Other": {"name": "Renamed", "interval_fixed": "abc"}}})",
                R"({"active":"Default","profiles":{"Default":[1],"Bad":{"keys":5},)"
                R"("Other":{"name":"Renamed","interval_fixed":"abc"}}})"),
        repairs("byte-order mark",
                "\xef\xbb\xbf{\"active\": \"Default\", \"profiles\": {\"Default\": {}}}",
                R"({"active":"Default","profiles":{"Default":{}}})"),
        // What a name given twice held first is dropped: the file as found is kept aside.
        RepairCase{"duplicate members",
                   R"({"active": "A", "profiles": {"Default": {}}, "active": "Default"})",
                   R"({"active":"Default","profiles":{"Default":{}}})", true},
        RepairCase{"two profiles of one name",
                   R"({"active": "Work", "profiles": {"Work": {"keys": ["a"]}, "Default": {},)"
                   R"( "Work": {"keys": ["b"]}}})",
                   R"({"active":"Work","profiles":{"Work":{"keys":["b"]},"Default":{}}})", true},
        RepairCase{"a member given twice inside a profile",
                   R"({"active": "Default", "profiles": {"Default": {"keys": ["a"],)"
                   R"( "keys": ["b"]}}})",
                   R"({"active":"Default","profiles":{"Default":{"keys":["b"]}}})", true}));

// No given_file() here, so even the Pressiva folder is missing and the store has to create it
// along with the file.
TEST_F(TempAppDataTest, FirstStartWritesTheDefaultContent) {
    ProfileStore store;
    EXPECT_EQ(read_bytes(config_path()), golden("default.json"));
    EXPECT_EQ(store.list_profiles(), QStringList{"Default"});
    EXPECT_EQ(store.get_active_name(), "Default");
    EXPECT_TRUE(broken_copies().isEmpty());
}

// The input is read with read_bytes(), so its line breaks stay as committed, while the expected
// text uses the platform's. The second load shows that the result is stable.
TEST_F(TempAppDataTest, LoadKeepsUnknownMembersAtEveryLevelInOrder) {
    given_file(read_bytes(PRESSIVA_GOLDEN_DIR "/unknown_members_input.json"));
    ProfileStore store;
    EXPECT_EQ(read_bytes(config_path()), golden("unknown_members_expected.json"));
    ProfileStore again;
    EXPECT_EQ(read_bytes(config_path()), golden("unknown_members_expected.json"));
}

TEST_F(TempAppDataTest, CopiesAsideNeverReplaceEarlierOnes) {
    // Take the plain and the "-2" names for every second around now, so that the copy made
    // below must fall back to "-3" whichever second it lands in.
    given_file("{broken");
    // Taken before the loop so that the offsets share one base: 66 seconds from 5 before to 60
    // after, which leaves room for a slow run.
    const QDateTime now = QDateTime::currentDateTime();
    for (int offset = -5; offset <= 60; ++offset) {
        const QString stamp = now.addSecs(offset).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const QString base = config_path() + QStringLiteral(".broken-") + stamp;
        write_bytes(base, "earlier");
        write_bytes(base + QStringLiteral("-2"), "earlier");
    }
    // Recorded before the load, so that whatever is listed later and not here was made by the
    // store.
    const QStringList earlier = broken_copies();

    ProfileStore store;

    QStringList copies = broken_copies();
    for (const QString& name : earlier) {
        // Taking the earlier names out leaves just the new copy in `copies`, while the next check
        // proves that the old content was not overwritten.
        copies.removeOne(name);
        EXPECT_EQ(read_bytes(QDir(data_dir()).filePath(name)), "earlier") << name.toStdString();
    }
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.front().endsWith(QStringLiteral("-3"))) << copies.front().toStdString();
    EXPECT_EQ(read_bytes(QDir(data_dir()).filePath(copies.front())), "{broken");
}

// The load runs between two readings of the local clock, so the stamp in the copy's name must lie
// between them; a second passing meanwhile does no harm.
TEST_F(TempAppDataTest, CopyAsideIsNamedAfterTheLocalTime) {
    given_file("[]");
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    ProfileStore store;
    const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QStringList copies = broken_copies();
    ASSERT_EQ(copies.size(), 1);
    const QString stamp = copies.front().mid(QStringLiteral("profiles.json.broken-").size());
    // yyyyMMdd-HHmmss has 8 + 1 + 6 = 15 characters, so a suffix such as "-2" would fail here.
    EXPECT_EQ(stamp.size(), 15) << stamp.toStdString();
    // Comparing as text works because the fields have fixed widths and run from year down to
    // second.
    EXPECT_TRUE(stamp >= before && stamp <= after) << stamp.toStdString();
}

TEST_F(TempAppDataTest, UnreadableFileIsMovedAsideWhole) {
    // Has no "Default", so a load that could read it would add one and keep "Work". Ending with
    // the plain defaults shows that the content was not read.
    given_file(R"({"active": "Default", "profiles": {"Work": {}}})");
    QFile::setPermissions(config_path(), QFileDevice::WriteOwner);
    // Tries the read instead of checking the user, since the permission change has no effect for
    // root.
    if (QFile file(config_path()); file.open(QIODevice::ReadOnly)) {
        GTEST_SKIP() << "permissions do not stop this user from reading (root?)";
    }
    ProfileStore store;
    EXPECT_EQ(read_bytes(config_path()), golden("default.json"));
    const QStringList copies = broken_copies();
    ASSERT_EQ(copies.size(), 1);
    const QString copy = QDir(data_dir()).filePath(copies.front());
    // The moved file still carries its write-only permission, so reading must be allowed again
    // before its bytes can be compared.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(read_bytes(copy), R"({"active": "Default", "profiles": {"Work": {}}})");
}

// Backdates a file that is already right: a rewrite with identical bytes would go unnoticed by
// content, but it would change the modification time.
TEST_F(TempAppDataTest, FileThatAlreadyHoldsTheRepairedContentIsNotRewritten) {
    given_file(golden("default.json"));
    const QDateTime long_ago(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    {
        // The inner scope closes the file before the store opens it. Setting a file time needs an
        // open file.
        QFile file(config_path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(long_ago, QFileDevice::FileModificationTime));
    }

    ProfileStore store;

    EXPECT_EQ(QFileInfo(config_path()).lastModified().toUTC(), long_ago) << "not replaced";
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
    EXPECT_EQ(QDir(data_dir()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("profiles.json")}))
        << "no temporary file left or made";
    EXPECT_EQ(read_bytes(config_path()), golden("default.json"));
}

// Something other than a file where the profiles file belongs. Opening a pipe for reading
// waits for a writer: the load must not open it, and must not put a file in its place.
enum class NotAFile { Folder, Pipe };

void PrintTo(NotAFile kind, std::ostream* os) {
    *os << (kind == NotAFile::Folder ? "folder" : "pipe");
}

class ThingAtTheProfilesPath : public TempAppDataTest,
                               public ::testing::WithParamInterface<NotAFile> {};

// Expects a StorageError with the exact message, and the folder or pipe still in place afterwards.
TEST_P(ThingAtTheProfilesPath, IsRefusedUntouchedWithoutWaiting) {
    // mkfifo() does not create parent folders, so the data folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(data_dir()));
    const QByteArray path = QFile::encodeName(config_path());
    if (GetParam() == NotAFile::Folder) {
        ASSERT_TRUE(QDir().mkpath(config_path()));
    } else {
#ifdef Q_OS_WIN
        GTEST_SKIP() << "no named pipes in the file system";
#else
        ASSERT_EQ(mkfifo(path.constData(), 0600), 0);
#endif
    }
#ifndef Q_OS_WIN
    // A load that opens the pipe would wait for ever: a writer comes after a while to end the
    // wait, and the test fails instead of hanging.
    std::promise<void> loaded;
    // Set on the writer thread and read on the test's own thread after join().
    std::atomic<bool> had_to_open_the_pipe{false};
    // The future is moved into the thread, the rest is captured by reference, so join() must come
    // before those locals go. For a folder the thread ends at once.
    std::thread writer([&, finished = loaded.get_future()] {
        if (GetParam() == NotAFile::Pipe &&
            finished.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            had_to_open_the_pipe = true;
            // With a reader waiting, this open succeeds and the close gives it end of file. With
            // none, O_NONBLOCK makes the open fail instead of blocking this thread too.
            close(open(path.constData(), O_WRONLY | O_NONBLOCK));
        }
    });
#endif

    // Stays empty if the load does not throw, which then fails the comparison with the expected
    // text.
    std::string message;
    try {
        ProfileStore store;
    } catch (const StorageError& error) {
        message = error.what();
    }
#ifndef Q_OS_WIN
    // Wakes the writer early, so a passing run does not sit out the 10 seconds.
    loaded.set_value();
    writer.join();
    EXPECT_FALSE(had_to_open_the_pipe) << "the load opened the pipe and waited for a writer";
#endif

    EXPECT_EQ(message, QStringLiteral("Could not write '%1': it is a folder or a special file, "
                                      "not a file")
                           .arg(QDir::toNativeSeparators(config_path()))
                           .toStdString());
    const QFileInfo still(config_path());
    // Holds for a folder and a pipe alike: the path exists but is no regular file.
    EXPECT_TRUE(still.exists() && !still.isFile()) << "what stood there was replaced";
    EXPECT_TRUE(broken_copies().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ThingAtTheProfilesPath,
                         ::testing::Values(NotAFile::Folder, NotAFile::Pipe));

#ifndef Q_OS_WIN // POSIX permission bits

// Names what refuses the write: the profiles file itself or the folder around it.
enum class Unwritable { File, Folder };

class UnwritableProfilesFile : public TempAppDataTest,
                               public ::testing::WithParamInterface<Unwritable> {};

// Root writes whatever the permissions say, so the load runs as "nobody" in a child process.
void run_as_unprivileged_user() {
    constexpr uid_t NOBODY = 65534;
    // The group goes first: after setuid() the process no longer has the right to change it.
    // Without root the current user is kept, as permissions already bind it.
    if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) {
        std::fprintf(stderr, "cannot become nobody");
        // Any status but 0 fails the EXPECT_EXIT below.
        std::_Exit(2);
    }
}

// The file already holds the defaults, so the load has nothing to write, yet it must fail with the
// same message as write_profiles_file().
TEST_P(UnwritableProfilesFile, StopsTheLoadAsAWriteWouldEvenWhenNothingChanges) {
    given_file(golden("default.json"));
    using P = QFileDevice::Permission;
    const QFileDevice::Permissions all_read = P::ReadOwner | P::ReadGroup | P::ReadOther;
    const QFileDevice::Permissions all_enter = P::ExeOwner | P::ExeGroup | P::ExeOther;
    const QFileDevice::Permissions all_write = P::WriteOwner | P::WriteGroup | P::WriteOther;
    const bool file_case = GetParam() == Unwritable::File;
    // QTemporaryDir makes its folder for the owner alone; "nobody" must be able to pass through it
    // to reach the file.
    ASSERT_TRUE(QFile::setPermissions(temp.path(), all_read | all_enter | P::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(data_dir(), file_case ? all_read | all_enter | P::WriteOwner
                                                            : all_read | all_enter));
    // In the folder case everyone may write the file, so the refusal has to come from the folder.
    ASSERT_TRUE(QFile::setPermissions(config_path(), file_case ? all_read : all_read | all_write));

    // Runs in a child process, so giving up root does not affect the parent. Exit status 3 means
    // that the write succeeded or its message differed, 4 that the load did not throw.
    EXPECT_EXIT(
        {
            run_as_unprivileged_user();
            std::string by_write;
            try {
                // Tried first, to record the message the load must repeat.
                write_profiles_file(config_path(), Json::parse(golden("default.json")));
            } catch (const StorageError& error) {
                by_write = error.what();
            }
            try {
                ProfileStore store;
            } catch (const StorageError& error) {
                std::fprintf(stderr, "%s", error.what());
                std::_Exit(!by_write.empty() && by_write == error.what() ? 0 : 3);
            }
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "Could not write '.*profiles.json'");
    EXPECT_EQ(read_bytes(config_path()), golden("default.json"));

    // Without write permission on the folder, its owner could not delete the file in it when the
    // temporary folder is removed.
    QFile::setPermissions(data_dir(), all_read | all_enter | P::WriteOwner);
}

INSTANTIATE_TEST_SUITE_P(Permissions, UnwritableProfilesFile,
                         ::testing::Values(Unwritable::File, Unwritable::Folder));

#endif

} // namespace
} // namespace pressiva::storage::testing
