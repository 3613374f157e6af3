/*
 * Checks what ProfileStore keeps in memory and what it writes for each operation. Tests of the
 * file format save profiles, compare the file byte for byte with a golden file, and read it back
 * through a second store. The others use StoreTest: the store reads a given document, the file is
 * then overwritten with a marker, and after the operation the marker's presence tells whether
 * anything was written. This works only if the marker goes in after the store is made and before
 * the operation.
 */
#include "storage/profile_store.h"
#include "temp_app_data.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pressiva::storage::testing {
namespace {

using namespace Qt::StringLiterals;

// Something the store never writes: left in the file after an operation, it proves that the
// operation did not write.
const QByteArray NOT_WRITTEN_BY_THE_STORE = "written by someone else";

// The key "e" is also what a stored profile without "keys" reads as: the test of an unknown name
// compares such a profile with the result of this function. Changing the key here breaks that
// test.
Profile profile_named(const QString& name) {
    Profile p;
    p.name = name;
    p.settings.keys = {"e"};
    return p;
}

// A store over a file with the given content, the file then replaced by a marker.
class StoreTest : public TempAppDataTest {
protected:
    std::unique_ptr<ProfileStore> store_over(const char* document) {
        given_file(document);
        auto store = std::make_unique<ProfileStore>();
        // Comes after the constructor, which needs the real document and may write the file
        // itself. From here on the store can work only from what it holds in memory.
        write_bytes(config_path(), NOT_WRITTEN_BY_THE_STORE);
        return store;
    }

    // Besides telling whether the marker is gone, this checks that the new content is the whole of
    // the store's data in the file layout. A wrong content fails the test but still returns true,
    // since EXPECT_EQ does not stop the function.
    bool file_was_written(const ProfileStore& store) {
        const QByteArray bytes = read_bytes(config_path());
        if (bytes == NOT_WRITTEN_BY_THE_STORE) {
            return false;
        }
        EXPECT_EQ(bytes, QByteArray::fromStdString(
                             serialize_profiles_document(store.data, FILE_LINE_SEPARATOR)));
        return true;
    }

    // The document in memory on one line without spaces. Members appear in the order they are
    // held, so comparing this text checks their order too.
    static std::string compact(const ProfileStore& store) { return store.data.dump(); }
};

TEST_F(StoreTest, WritesNonAsciiNamesAsEscapesAndReadsThemBack) {
    {
        ProfileStore store;
        Profile uber = profile_named(u"Über"_s);
        uber.settings.keys = {"ü", "space"};
        uber.settings.interval_mode = IntervalMode::Random;
        uber.settings.interval_min = 5;
        uber.settings.interval_max = 9;
        uber.auto_start = true;
        store.upsert_profile(uber);
        store.set_active(u"Über"_s);
        EXPECT_EQ(read_bytes(config_path()), golden("uber.json"));
    }
    // The first store is gone by now, so everything read here comes from the file. Opening it must
    // also leave its bytes as they were.
    ProfileStore reopened;
    EXPECT_EQ(reopened.get_active_name(), u"Über"_s);
    EXPECT_EQ(reopened.get_profile(u"Über"_s).name, u"Über"_s);
    EXPECT_EQ(reopened.get_profile(u"Über"_s).settings.keys,
              (std::vector<std::string>{"ü", "space"}));
    EXPECT_EQ(read_bytes(config_path()), golden("uber.json"));
}

TEST_F(StoreTest, WritesEmojiAndControlCharactersAsEscapes) {
    const QString name = u"Smile 😀\t\u0001\u007f/\"\\"_s;
    Profile odd = profile_named(name);
    // \x1f must stay last in its literal: a hex escape takes in every hex digit that follows it.
    odd.settings.keys = {"😀", "\n", "\r\b\f\x1f", "\uffff"};
    odd.settings.stop_key = "é";
    odd.settings.interval_mode = IntervalMode::Smart;
    odd.settings.interval_fixed = -1;
    odd.settings.interval_min = 0;
    odd.settings.interval_max = 999999;
    // The two ends of the 64-bit range show that numbers stay whole. Carried as a double,
    // 9223372036854775807 would come back as 9223372036854775808. Neither these nor the -1 above
    // may be clamped on the way.
    odd.settings.smart_base = std::numeric_limits<long long>::max();
    odd.settings.smart_jitter_pct = std::numeric_limits<long long>::min();
    {
        ProfileStore store;
        store.upsert_profile(odd);
        EXPECT_EQ(read_bytes(config_path()), golden("emoji_controls.json"));
    }
    ProfileStore reopened;
    EXPECT_EQ(reopened.get_profile(name), odd);
    EXPECT_EQ(read_bytes(config_path()), golden("emoji_controls.json"));
}

TEST_F(StoreTest, WritesRunOptionsAfterTheOtherMembersAndReadsThemBack) {
    Profile fast = profile_named(u"Fast"_s);
    fast.settings.keys = {"space"};
    fast.settings.hold_ms = 120;
    fast.settings.max_presses = 500;
    fast.settings.max_minutes = 45;
    fast.toggle_key = u"ctrl+f6"_s;
    // Sets max_minutes alone and leaves hold_ms, max_presses and toggle_key at their defaults, so
    // that a profile with a single run option is covered too.
    Profile timed = profile_named(u"Timed"_s);
    timed.settings.keys = {"e"};
    timed.settings.max_minutes = 1;
    {
        ProfileStore store;
        store.upsert_profile(fast);
        store.upsert_profile(timed);
        EXPECT_EQ(read_bytes(config_path()), golden("run_options.json"));
    }
    ProfileStore reopened;
    EXPECT_EQ(reopened.get_profile(u"Fast"_s), fast);
    EXPECT_EQ(reopened.get_profile(u"Timed"_s), timed);
    EXPECT_EQ(read_bytes(config_path()), golden("run_options.json"));
}

TEST_F(StoreTest, UpsertOfANewNameAppendsItAndKeepsTheActiveOne) {
    auto store = store_over(R"({"active": "Work", "profiles": {"Work": {}, "Default": {}}})");
    store->upsert_profile(profile_named("Zed"));
    EXPECT_TRUE(file_was_written(*store));
    // The list is sorted, while the document keeps its own order with the new profile at the end.
    // The empty objects of the other profiles stay empty; saving one profile does not fill in the
    // rest.
    EXPECT_EQ(store->list_profiles(), (QStringList{"Default", "Work", "Zed"}));
    EXPECT_EQ(compact(*store), R"({"active":"Work","profiles":{"Work":{},"Default":{},"Zed":)" +
                                   profile_named("Zed").to_dict().dump() + "}}");
}

// The stored object is replaced, not merged: the unknown member "note" disappears. The profile
// keeps its place before Default instead of moving to the end.
TEST_F(StoreTest, UpsertOfAStoredNameReplacesTheObjectInPlace) {
    auto store =
        store_over(R"({"active": "Default", "profiles": {"Work": {"note": "gone", "name": "Work"},)"
                   R"( "Default": {}}})");
    Profile work = profile_named("Work");
    work.settings.interval_fixed = 2;
    store->upsert_profile(work);
    EXPECT_TRUE(file_was_written(*store));
    EXPECT_EQ(compact(*store), R"({"active":"Default","profiles":{"Work":)" +
                                   work.to_dict().dump() + R"(,"Default":{}}})");
    EXPECT_EQ(store->get_profile("Work"), work);
}

// The store does not compare old and new to save a write; each upsert reaches the file.
TEST_F(StoreTest, UpsertOfAnUnchangedProfileStillWrites) {
    auto store = store_over(nullptr);
    store->upsert_profile(store->get_profile("Default"));
    EXPECT_TRUE(file_was_written(*store));
}

// One row of the delete table. If writes is false, the marker must still be in the file and
// resulting_document equals the starting document.
struct DeleteCase {
    const char* what;
    const char* name;
    bool writes;
    const char* resulting_document;
};

// GoogleTest finds this through the argument's type and shows the row's description in place of
// its raw bytes.
void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.what;
}

class DeleteProfile : public StoreTest, public ::testing::WithParamInterface<DeleteCase> {};

// Names are compared exactly: "default" can be deleted although "Default" cannot. The entry "x",
// which is not even an object, must survive every deletion, and deleting the active "Work" makes
// "Default" active.
TEST_P(DeleteProfile, RemovesOnlyStoredProfilesOtherThanDefault) {
    auto store = store_over(
        R"({"active": "Work", "profiles": {"Default": {}, "Work": {}, "default": {}, "x": 1}})");
    store->delete_profile(GetParam().name);
    EXPECT_EQ(file_was_written(*store), GetParam().writes);
    EXPECT_EQ(compact(*store), GetParam().resulting_document);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeleteProfile,
    ::testing::Values(
        DeleteCase{"Default", "Default", false,
                   R"({"active":"Work","profiles":{"Default":{},"Work":{},"default":{},"x":1}})"},
        DeleteCase{"unknown", "Nobody", false,
                   R"({"active":"Work","profiles":{"Default":{},"Work":{},"default":{},"x":1}})"},
        DeleteCase{"lower-case default", "default", true,
                   R"({"active":"Work","profiles":{"Default":{},"Work":{},"x":1}})"},
        DeleteCase{"active", "Work", true,
                   R"({"active":"Default","profiles":{"Default":{},"default":{},"x":1}})"}));

TEST_F(StoreTest, SetActiveOfAnUnknownNameChangesAndWritesNothing) {
    auto store = store_over(R"({"active": "Work", "profiles": {"Default": {}, "Work": {}}})");
    // Differs from the stored "Work" only in case and therefore counts as unknown.
    store->set_active("work");
    EXPECT_FALSE(file_was_written(*store));
    EXPECT_EQ(store->get_active_name(), "Work");
}

TEST_F(StoreTest, SetActiveOfTheActiveNameWrites) {
    auto store = store_over(R"({"active": "Work", "profiles": {"Default": {}, "Work": {}}})");
    store->set_active("Work");
    EXPECT_TRUE(file_was_written(*store));
    EXPECT_EQ(store->get_active_name(), "Work");
}

// The member "active" changes its value but stays first, and the unknown member "x" is carried
// along.
TEST_F(StoreTest, SetActiveOfAnotherStoredNameWritesItInPlace) {
    auto store =
        store_over(R"({"active": "Work", "profiles": {"Default": {}, "Work": {}}, "x": 1})");
    store->set_active("Default");
    EXPECT_TRUE(file_was_written(*store));
    EXPECT_EQ(compact(*store), R"({"active":"Default","profiles":{"Default":{},"Work":{}},"x":1})");
}

TEST_F(StoreTest, GetProfileOfAnUnknownNameGivesDefaultAndReadsWriteNothing) {
    auto store = store_over(
        R"({"active": "Default", "profiles": {"Default": {"name": "Default", "interval_fixed": 4}, "Work": {"name": "W"}}})");
    // The answer for "Nobody" is the stored Default with its interval_fixed of 4; members absent
    // from the stored object take their default values.
    Profile expected = profile_named("Default");
    expected.settings.interval_fixed = 4;
    EXPECT_EQ(store->get_profile("Nobody"), expected);
    // The record's name is the object's "name" member, not the name it is stored under.
    EXPECT_EQ(store->get_profile("Work").name, "W");
    // The results do not matter here. The calls are made so that the next check covers these
    // readers as well.
    store->list_profiles();
    store->get_active_name();
    EXPECT_FALSE(file_was_written(*store));
}

TEST_F(StoreTest, ListsNamesByCodePoint) {
    // U+FF21 sorts before U+1F600 by code point, but after it by UTF-16 unit.
    auto store =
        store_over(R"({"active": "Default", "profiles": {"beta": {}, "Alpha": {}, "Default": {},)"
                   R"( "alpha": {}, "\ud83d\ude00": {}, "\uff21": {}, "\u00e9": {}, "Zeta": {}}})");
    // By code point, capitals come before small letters, so "Zeta" (Z is U+005A) precedes "alpha"
    // (a is U+0061), and é, U+00E9, follows all ASCII names. In UTF-16 the emoji begins with the
    // unit D83D, which is below FF21; comparing units would swap the last two.
    EXPECT_EQ(store->list_profiles(), (QStringList{"Alpha", "Default", "Zeta", "alpha", "beta",
                                                   u"é"_s, u"\uff21"_s, u"😀"_s}));
}

// The store opens although one profile is broken, and the error comes only when that profile is
// asked for. The second round shows that the first failure neither repaired nor dropped it.
TEST_F(StoreTest, ProfileThatCannotBeReadStaysAndFailsEveryTime) {
    const char* document =
        R"({"active": "Work", "profiles": {"Default": {}, "Work": {"interval_fixed": "abc"}}})";
    given_file(document);
    ProfileStore store;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            store.get_profile("Work");
            // FAIL() records the failure and returns from the test; it does not throw, so the
            // handler below sees only errors of the store.
            FAIL() << "get_profile accepted a broken profile";
        } catch (const StorageError& error) {
            EXPECT_STREQ(error.what(), "Profile 'Work': interval_fixed: expected a whole number, "
                                       "got the text 'abc'");
        }
    }
    EXPECT_EQ(read_bytes(config_path()), file_text_of(document));
    // One unreadable profile is no reason to set the whole file aside as broken.
    EXPECT_TRUE(broken_copies().isEmpty());
}

} // namespace
} // namespace pressiva::storage::testing
