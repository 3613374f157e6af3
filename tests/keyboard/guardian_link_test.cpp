#include "keyboard/guardian/guardian_link.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pressiva::keyboard::guardian {
namespace {

// The table in this process's own memory, which the test keeps after the link has gone, as the
// guardian keeps its mapping of the shared table.
class PlainTable final : public SharedTable {
public:
    explicit PlainTable(std::shared_ptr<HeldTable> memory) : memory_(std::move(memory)) {}
    HeldTable& table() override { return *memory_; }

private:
    std::shared_ptr<HeldTable> memory_;
};

// What one guardian started by the link went through.
struct GuardianLife {
    int waits_for_ready = 0;
    bool abandoned = false;
    bool closed = false;
    bool ended = false; // set by a test: the guardian has ended by itself
};

// How the guardians a link starts behave.
struct GuardianScript {
    std::string table_error;  // non-empty: making the table throws GuardianError with it
    std::string start_error;  // non-empty: starting throws GuardianError with it
    std::string ready_answer; // what await_ready returns: empty for ready
    std::vector<std::shared_ptr<GuardianLife>> started;
    std::shared_ptr<HeldTable> table; // the table the link made
};

class ScriptedGuardian final : public GuardianProcess {
public:
    // The life record is shared with the script because the link owns and destroys this object;
    // the destructor's mark would otherwise be lost with it.
    ScriptedGuardian(std::shared_ptr<GuardianLife> life, std::string ready_answer)
        : life_(std::move(life)), ready_answer_(std::move(ready_answer)) {}
    ~ScriptedGuardian() override { life_->closed = true; }

    // Answers at once whatever the timeout, so no test waits; the counter shows how often the link
    // asked.
    std::string await_ready(std::chrono::milliseconds) override {
        ++life_->waits_for_ready;
        return ready_answer_;
    }
    bool has_ended() override { return life_->ended; }
    void abandon() override { life_->abandoned = true; }

private:
    std::shared_ptr<GuardianLife> life_;
    std::string ready_answer_;
};

class GuardianLinkTest : public testing::Test {
protected:
    // Both callbacks read the script when they are called, not when the link is made, so a test
    // can still change it afterwards. They capture the fixture, which must outlive the link.
    std::unique_ptr<GuardianLink> make_link(std::filesystem::path program = "pressiva-guardian") {
        return std::make_unique<GuardianLink>(
            GuardianLaunch{std::move(program), {"--display", ":7"}},
            [this](const GuardianLaunch& launch,
                   SharedTable& shared) -> std::unique_ptr<GuardianProcess> {
                EXPECT_EQ(launch.arguments, (std::vector<std::string>{"--display", ":7"}));
                // The table has to exist before a guardian starts, and the one passed on must be
                // the one the table factory made last.
                EXPECT_EQ(&shared.table(), script.table.get());
                // Thrown before a life is recorded, so a failed start leaves the list of started
                // guardians empty.
                if (!script.start_error.empty()) {
                    throw GuardianError(script.start_error);
                }
                auto life = std::make_shared<GuardianLife>();
                script.started.push_back(life);
                return std::make_unique<ScriptedGuardian>(life, script.ready_answer);
            },
            [this]() -> std::unique_ptr<SharedTable> {
                if (!script.table_error.empty()) {
                    throw GuardianError(script.table_error);
                }
                script.table = std::make_shared<HeldTable>();
                return std::make_unique<PlainTable>(script.table);
            });
    }

    // Usable only once the link has made its table; until then the pointer is null.
    HeldState held() const { return read_held_state(*script.table); }

    // The full text of the notice, so a test compares every word and not just the reason in
    // brackets.
    static std::string notice(const std::string& why) {
        return "Pressiva's guardian, which lets go of held keys if Pressiva is killed or "
               "crashes, is not running (" +
               why +
               "). Keys are pressed as usual, but one held down at such a moment may stay "
               "down.";
    }

    GuardianScript script;
};

const GuardedKey A{38, 0, 0};
const GuardedKey SPARE{248, 0, 0};
constexpr std::uint32_t SSHARP = 0xdf;

TEST_F(GuardianLinkTest, StartsAtTheFirstKeyDownAndKeepsTheTableUpToDate) {
    auto link = make_link();
    // This call comes before any key down, so a link that started its guardian on every event
    // would fail the next check.
    link->key_gone_up(A); // a release of a key pressed by someone else needs no guardian
    EXPECT_TRUE(script.started.empty());

    link->keycode_binding(248, SSHARP);
    link->key_going_down(SPARE);
    ASSERT_EQ(script.started.size(), 1u);
    EXPECT_EQ(held(), (HeldState{{SPARE}, {{248, SSHARP}}, false}));
    // The spare key goes up before its keycode is emptied, the reverse of binding and pressing,
    // and the table ends equal to a default state.
    link->key_gone_up(SPARE);
    link->keycode_emptied(248);
    EXPECT_EQ(held(), HeldState{});

    // The guardian was already started by the key down, so the first protect only waits for its
    // answer and the second does nothing more.
    EXPECT_EQ(link->protect(), "");
    EXPECT_EQ(link->protect(), "");
    EXPECT_EQ(script.started.size(), 1u);
    EXPECT_EQ(script.started[0]->waits_for_ready, 1) << "ready is awaited once per guardian";
}

TEST_F(GuardianLinkTest, GoodbyeIsWrittenBeforeTheChannelClosesAndEndsTheLink) {
    auto link = make_link();
    link->key_going_down(A);
    // Keeps the record alive beyond the guardian, which say_goodbye destroys; at() throws if none
    // was started.
    const std::shared_ptr<GuardianLife> life = script.started.at(0);
    link->say_goodbye();
    EXPECT_TRUE(held().said_goodbye);
    EXPECT_TRUE(life->closed);
    // Abandoning is for a guardian of no use, as the failure cases below show; a normal goodbye
    // closes the channel without it.
    EXPECT_FALSE(life->abandoned);

    // After the goodbye neither a key press, a protect nor the destructor may start a second
    // guardian.
    link->key_going_down(SPARE);
    EXPECT_EQ(link->protect(), "");
    link.reset();
    EXPECT_EQ(script.started.size(), 1u);
}

TEST_F(GuardianLinkTest, ADestroyedLinkSaysGoodbye) {
    auto link = make_link();
    EXPECT_EQ(link->protect(), "");
    link.reset();
    ASSERT_EQ(script.started.size(), 1u);
    EXPECT_TRUE(script.started[0]->closed);
    EXPECT_TRUE(held().said_goodbye);
}

TEST_F(GuardianLinkTest, OneThatCannotBeUsedIsReportedOnceAndNeverTriedAgain) {
    struct Case {
        const char* name;
        GuardianScript script;
        std::string why;
    };
    // The script fields are given in declaration order: table error, start error, ready answer,
    // then an empty list and no table.
    const Case cases[] = {
        {"cannot start",
         {"", "/opt/pressiva-guardian: No such file or directory", "", {}, nullptr},
         "/opt/pressiva-guardian: No such file or directory"},
        {"not ready",
         {"", "", "it cannot open the X display ':7'", {}, nullptr},
         "it cannot open the X display ':7'"},
        {"no shared memory",
         {"memfd_create: Too many open files", "", "", {}, nullptr},
         "it cannot share memory with Pressiva: memfd_create: Too many open files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole script, which also clears the guardians and the table left by the
        // previous case.
        script = c.script;
        auto link = make_link();
        // The key down comes before protect, so a start that fails during a press still has to be
        // reported by the protect that follows.
        link->key_going_down(A);
        EXPECT_EQ(link->protect(), notice(c.why));
        link->key_gone_up(A);
        link->key_going_down(A);
        EXPECT_EQ(link->protect(), "");
        // Only the "not ready" case gets as far as a started guardian, so its count is 1 and the
        // other two stay at 0.
        EXPECT_LE(script.started.size(), 1u) << "tried again";
        for (const auto& life : script.started) {
            EXPECT_TRUE(life->abandoned) << "a guardian that is of no use is ended at once";
        }
    }
}

TEST_F(GuardianLinkTest, OneThatEndedIsReplacedByTheNextProtectWithTheSameTable) {
    auto link = make_link();
    EXPECT_EQ(link->protect(), "");
    link->keycode_binding(248, SSHARP);
    link->key_going_down(SPARE);
    // Stands for a guardian that died while the link was in use; the link can learn of it through
    // has_ended().
    script.started.at(0)->ended = true;
    link->key_going_down(A); // starts nothing: presses never wait for a start
    ASSERT_EQ(script.started.size(), 1u);

    EXPECT_EQ(link->protect(), "") << "a replaced guardian is not worth a notice";
    ASSERT_EQ(script.started.size(), 2u);
    EXPECT_EQ(script.started[1]->waits_for_ready, 1);
    // A was pressed while no guardian was running, yet the new one finds it after SPARE, because
    // the table went on being updated in between.
    EXPECT_EQ(held(), (HeldState{{SPARE, A}, {{248, SSHARP}}, false}));
}

TEST_F(GuardianLinkTest, WithoutAProgramNothingIsStarted) {
    // An empty program path turns guarding off without a notice. The table pointer is checked
    // directly, since held() would dereference null.
    auto link = make_link("");
    link->key_going_down(A);
    EXPECT_EQ(link->protect(), "");
    EXPECT_TRUE(script.started.empty());
    EXPECT_EQ(script.table, nullptr);
}

} // namespace
} // namespace pressiva::keyboard::guardian
