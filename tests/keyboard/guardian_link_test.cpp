#include "keyboard/guardian/guardian_link.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace pressiva::keyboard::guardian {
namespace {

using Kind = Record::Kind;

// What one guardian started by the link went through.
struct GuardianLife {
    std::vector<Record> received;
    int waits_for_ready = 0;
    bool abandoned = false;
    bool closed = false;
};

// The guardians a link starts, scripted: how they answer, when their channel breaks.
struct GuardianScript {
    std::string start_error;        // non-empty: starting throws GuardianError with it
    std::string ready_answer;       // what await_ready returns: empty for ready
    int sends_before_breaking = -1; // of the next guardian started; -1: never breaks
    std::vector<std::shared_ptr<GuardianLife>> started;
};

class ScriptedGuardian final : public GuardianProcess {
public:
    ScriptedGuardian(std::shared_ptr<GuardianLife> life, std::string ready_answer,
                     int sends_before_breaking)
        : life_(std::move(life)), ready_answer_(std::move(ready_answer)),
          sends_left_(sends_before_breaking) {}
    ~ScriptedGuardian() override { life_->closed = true; }

    bool send(std::string_view bytes) override {
        if (sends_left_ == 0) {
            return false;
        }
        --sends_left_;
        for (const Record& record : reader_.feed(bytes)) {
            life_->received.push_back(record);
        }
        return true;
    }
    std::string await_ready(std::chrono::milliseconds) override {
        ++life_->waits_for_ready;
        return ready_answer_;
    }
    void abandon() override { life_->abandoned = true; }

private:
    std::shared_ptr<GuardianLife> life_;
    std::string ready_answer_;
    int sends_left_;
    RecordReader reader_;
};

class GuardianLinkTest : public testing::Test {
protected:
    std::unique_ptr<GuardianLink> make_link(std::filesystem::path program = "pressiva-guardian") {
        return std::make_unique<GuardianLink>(
            GuardianLaunch{std::move(program), {"--display", ":7"}},
            [this](const GuardianLaunch& launch) -> std::unique_ptr<GuardianProcess> {
                EXPECT_EQ(launch.arguments, (std::vector<std::string>{"--display", ":7"}));
                if (!script.start_error.empty()) {
                    throw GuardianError(script.start_error);
                }
                auto life = std::make_shared<GuardianLife>();
                script.started.push_back(life);
                return std::make_unique<ScriptedGuardian>(life, script.ready_answer,
                                                          script.sends_before_breaking);
            });
    }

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

TEST_F(GuardianLinkTest, StartsAtTheFirstKeyDownAndHearsOfEveryChange) {
    auto link = make_link();
    link->key_gone_up(A); // a release of a key pressed by someone else needs no guardian
    EXPECT_TRUE(script.started.empty());

    link->keycode_binding(248, SSHARP);
    link->key_going_down(SPARE);
    link->key_gone_up(SPARE);
    link->keycode_emptied(248);
    ASSERT_EQ(script.started.size(), 1u);
    EXPECT_EQ(script.started[0]->received, (std::vector<Record>{{Kind::KeycodeBound, SPARE, SSHARP},
                                                                {Kind::KeyDown, SPARE, 0},
                                                                {Kind::KeyUp, SPARE, 0},
                                                                {Kind::KeycodeEmptied, SPARE, 0}}));

    EXPECT_EQ(link->protect(), "");
    EXPECT_EQ(link->protect(), "");
    EXPECT_EQ(script.started.size(), 1u);
    EXPECT_EQ(script.started[0]->waits_for_ready, 1) << "ready is awaited once per guardian";
}

TEST_F(GuardianLinkTest, SaysGoodbyeLastAndStartsNothingAfterwards) {
    auto link = make_link();
    link->key_going_down(A);
    link->key_gone_up(A);
    const std::shared_ptr<GuardianLife> life = script.started.at(0);
    link->say_goodbye();
    EXPECT_TRUE(life->closed);
    EXPECT_EQ(life->received.back(), (Record{Kind::Goodbye, {}, 0}));
    EXPECT_FALSE(life->abandoned);

    link->key_going_down(A);
    EXPECT_EQ(link->protect(), "");
    link.reset();
    EXPECT_EQ(script.started.size(), 1u);
    EXPECT_EQ(life->received.size(), 3u);
}

TEST_F(GuardianLinkTest, ADestroyedLinkSaysGoodbye) {
    auto link = make_link();
    EXPECT_EQ(link->protect(), "");
    link.reset();
    ASSERT_EQ(script.started.size(), 1u);
    EXPECT_EQ(script.started[0]->received, (std::vector<Record>{{Kind::Goodbye, {}, 0}}));
    EXPECT_TRUE(script.started[0]->closed);
}

TEST_F(GuardianLinkTest, OneThatCannotBeUsedIsReportedOnceAndNeverTriedAgain) {
    struct Case {
        const char* name;
        std::string start_error;
        std::string ready_answer;
        int sends_before_breaking;
        std::string why;
    };
    const Case cases[] = {
        {"cannot start", "/opt/pressiva-guardian: No such file or directory", "", -1,
         "/opt/pressiva-guardian: No such file or directory"},
        {"not ready", "", "it cannot open the X display ':7'", -1,
         "it cannot open the X display ':7'"},
        {"gone before it heard what is held", "", "", 0, "it ended as soon as it started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = {c.start_error, c.ready_answer, c.sends_before_breaking, {}};
        auto link = make_link();
        link->key_going_down(A); // held when the guardian starts: it is told at once
        EXPECT_EQ(link->protect(), notice(c.why));
        link->key_gone_up(A);
        link->key_going_down(A);
        EXPECT_EQ(link->protect(), "");
        EXPECT_LE(script.started.size(), 1u) << "tried again";
        for (const auto& life : script.started) {
            EXPECT_TRUE(life->abandoned) << "a guardian that is of no use is ended at once";
        }
    }
}

TEST_F(GuardianLinkTest, OneThatGoesAwayIsReplacedByTheNextProtectKnowingWhatIsHeld) {
    script.sends_before_breaking = 2;
    auto link = make_link();
    EXPECT_EQ(link->protect(), "");
    link->keycode_binding(248, SSHARP);
    link->key_going_down(SPARE);
    link->key_going_down(A); // the channel breaks here
    EXPECT_TRUE(script.started.at(0)->abandoned);
    link->key_gone_up(A); // goes nowhere, and starts nothing
    ASSERT_EQ(script.started.size(), 1u);

    script.sends_before_breaking = -1;
    EXPECT_EQ(link->protect(), "") << "a replaced guardian is not worth a notice";
    ASSERT_EQ(script.started.size(), 2u);
    EXPECT_EQ(script.started[1]->received, (std::vector<Record>{{Kind::KeycodeBound, SPARE, SSHARP},
                                                                {Kind::KeyDown, SPARE, 0}}));
    EXPECT_EQ(script.started[1]->waits_for_ready, 1);
}

TEST_F(GuardianLinkTest, WithoutAProgramNothingIsStarted) {
    auto link = make_link("");
    link->key_going_down(A);
    EXPECT_EQ(link->protect(), "");
    EXPECT_TRUE(script.started.empty());
}

} // namespace
} // namespace pressiva::keyboard::guardian
