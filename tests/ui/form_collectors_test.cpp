// The settings form turned into a profile and into the settings of a run: one table of typed
// texts for both destinations, the two refusals, and what a run started from the form receives.

#include "command_test_support.h"
#include "ui/form_error.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <gtest/gtest.h>

namespace pressiva::ui::testing {
namespace {

// Texts exactly as a user would type them, before any trimming or parsing. The cases below fill it
// by position, so the order of the fields must match the brace lists: two neighbouring texts
// swapped here would still compile.
struct TypedForm {
    const char* keys;
    const char* stop;
    const char* mode;
    const char* fixed;
    const char* rmin;
    const char* rmax;
    const char* smart_base;
    const char* jitter;
};

// Overwrites all eight text fields, so a second call leaves nothing of the first form behind. The
// auto-start box is not touched. The texts are decoded as UTF-8 because some cases hold non-ASCII
// white space.
void type_form(AppUI& window, const TypedForm& form) {
    widgets(window).keys_entry->setText(QString::fromUtf8(form.keys));
    widgets(window).stop_entry->setText(QString::fromUtf8(form.stop));
    set_combo_text(widgets(window).mode_combo, QString::fromUtf8(form.mode));
    widgets(window).fixed_entry->setText(QString::fromUtf8(form.fixed));
    widgets(window).rmin_entry->setText(QString::fromUtf8(form.rmin));
    widgets(window).rmax_entry->setText(QString::fromUtf8(form.rmax));
    widgets(window).smart_base_entry->setText(QString::fromUtf8(form.smart_base));
    widgets(window).smart_jit_entry->setText(QString::fromUtf8(form.jitter));
}

// What both destinations must hold once the texts are parsed, again filled by position. The
// numbers are the final ones, after truncation, fallback and clamping.
struct Collected {
    std::vector<std::string> keys;
    std::string stop_key;
    std::string mode;
    long long fixed, rmin, rmax, smart_base, jitter;
};

struct CollectCase {
    TypedForm typed;
    Collected expected;
};

// Starts a run from the form as the Start button does; the run's settings stay readable.
void start_from_form(AppUI& window) {
    window.controller().on_start();
    // A fatal assertion in a helper leaves only the helper; the calling test carries on and
    // reports its own failures too.
    ASSERT_TRUE(window.controller().engine().is_running());
}

void stop_run(AppUI& window) {
    window.controller().on_stop();
    // The engine may still be running when on_stop returns, so the end of the run is awaited
    // before a test starts another or looks at the idle state.
    ASSERT_TRUE(wait_until([&] { return !window.controller().engine().is_running(); }));
}

class FormCollectors : public ::testing::TestWithParam<CollectCase> {};

TEST_P(FormCollectors, GiveTheSameValuesToTheProfileAndToTheEngine) {
    WindowHarness harness(WindowOptions().hidden());
    AppUI& window = harness.window();
    type_form(window, GetParam().typed);
    const Collected& want = GetParam().expected;

    // The padded name would show any trimming by the collector: it has to come back with both
    // spaces.
    const storage::Profile profile = read_forms(window, QStringLiteral(" Work "));
    EXPECT_EQ(profile.name, QStringLiteral(" Work ")) << "the name is the caller's business";
    EXPECT_EQ(profile.settings.keys, want.keys);
    EXPECT_EQ(profile.settings.stop_key, want.stop_key);
    EXPECT_EQ(profile.settings.interval_mode.text(), want.mode);
    EXPECT_EQ(profile.settings.interval_fixed, want.fixed);
    EXPECT_EQ(profile.settings.interval_min, want.rmin);
    EXPECT_EQ(profile.settings.interval_max, want.rmax);
    EXPECT_EQ(profile.settings.smart_base, want.smart_base);
    EXPECT_EQ(profile.settings.smart_jitter_pct, want.jitter);

    // Collected before the start, through the call without a name, so that the run is compared
    // with what the form gave at that moment.
    const RunSettings collected = read_forms(window).settings;
    start_from_form(window);
    const RunSettings& run = window.controller().engine().settings();
    // The whole comparisons cover every field that equality looks at; the single ones below show
    // which value is off, and catch a mistake that both collectors share.
    EXPECT_EQ(run, collected);
    EXPECT_EQ(run, profile.settings);
    EXPECT_EQ(run.keys, want.keys);
    EXPECT_EQ(run.stop_key, want.stop_key);
    EXPECT_EQ(run.interval_mode.text(), want.mode);
    EXPECT_EQ(run.interval_fixed, want.fixed);
    EXPECT_EQ(run.interval_min, want.rmin);
    EXPECT_EQ(run.interval_max, want.rmax);
    EXPECT_EQ(run.smart_base, want.smart_base);
    EXPECT_EQ(run.smart_jitter_pct, want.jitter);
    stop_run(window);

    // Neither collector writes back into the form.
    EXPECT_EQ(widgets(window).keys_entry->text(), QString::fromUtf8(GetParam().typed.keys));
    // The first case runs with 12 while the field must go on showing 12.9.
    EXPECT_EQ(widgets(window).fixed_entry->text(), QString::fromUtf8(GetParam().typed.fixed));
}

// In the first case 12.9 is cut to 12, 1e3 reads as 1000 and a jitter of -5 is raised to 0. Its
// maximum "abc" falls back to 18 and stays there, although the minimum is 50: a fallback is not
// clamped. In the second case a readable maximum of 20 is raised to the minimum of 50, the unknown
// mode becomes fixed and a jitter of 95 is cut to 80. In the third the minimum itself falls back
// to 10, which then lifts the typed 5 to 10.
INSTANTIATE_TEST_SUITE_P(
    TypedTexts, FormCollectors,
    ::testing::Values(CollectCase{{"E, Space ,F1", " F12 ", " Random ", "12.9", "50", "abc", "1e3",
                                   "-5"},
                                  {{"e", "space", "f1"}, "f12", "random", 12, 50, 18, 1000, 0}},
                      CollectCase{{"e,e", "f12", "turbo", "0", "50", "20", "1_000", "95"},
                                  {{"e", "e"}, "f12", "fixed", 1, 50, 50, 1000, 80}},
                      CollectCase{{", ,e,,", "Esc", "", "2000000", "abc", "5", "inf", "12.7"},
                                  {{"e"}, "esc", "fixed", 999999, 10, 10, 13, 12}},
                      CollectCase{{"a b, c", "f12", "SMART", "-3", "1", "1e400", "nan", "x"},
                                  {{"a b", "c"}, "f12", "smart", 1, 1, 18, 13, 12}},
                      CollectCase{{"space", "f12", "smart", "abc", "", "", "", "0"},
                                  {{"space"}, "f12", "smart", 13, 10, 18, 13, 0}}));

// Only the keys and the stop key vary, since these are the two fields that can refuse a form; a
// bad number falls back instead. The message is compared in full.
struct RefusalCase {
    const char* keys;
    const char* stop;
    const char* message;
};

class FormRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FormRefusals, ProduceNothingAndLeaveTheEngineAsItWas) {
    WindowHarness harness(WindowOptions().hidden());
    AppUI& window = harness.window();
    type_form(window, {"x", "f9", "random", "5", "6", "7", "8", "9"});
    // A complete run first gives the engine known settings, against which a change by the refused
    // start can be seen.
    start_from_form(window);
    stop_run(window);
    // The mode and the numbers are readable and differ from those of the first form, so anything
    // taken over before the refusal would show up below.
    type_form(window, {GetParam().keys, GetParam().stop, "smart", "1", "2", "3", "4", "5"});

    try {
        read_forms(window, QStringLiteral("Default"));
        // Reached only if nothing was thrown; without it an accepted form would pass unnoticed.
        ADD_FAILURE() << "the form was accepted";
    } catch (const FormError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
    window.controller().on_start();
    EXPECT_FALSE(window.controller().engine().is_running());
    // The direct call above throws to its caller, while Start turns the same refusal into an error
    // dialog with the same text.
    EXPECT_EQ(harness.dialogs().shown.back(),
              (DialogRecord{DialogRecord::Kind::Error, QStringLiteral("Start failed"),
                            QString::fromUtf8(GetParam().message)}));
    EXPECT_EQ(window.controller().engine().settings().keys, std::vector<std::string>{"x"});
    EXPECT_EQ(window.controller().engine().settings().interval_mode,
              IntervalModeSetting(IntervalMode::Random));
    // Still the 9 of the first form, not the 5 typed last.
    EXPECT_EQ(window.controller().engine().settings().smart_jitter_pct, 9);
}

// With both fields empty the message is about the keys, which fixes the order of the two checks. A
// list of commas and blanks counts as empty, and so do the ideographic and the no-break space.
INSTANTIATE_TEST_SUITE_P(
    EmptyFields, FormRefusals,
    ::testing::Values(RefusalCase{"", "", "Keys list cannot be empty. Example: e, space, f1"},
                      RefusalCase{", ,", "f12", "Keys list cannot be empty. Example: e, space, f1"},
                      RefusalCase{" \u3000", "f12",
                                  "Keys list cannot be empty. Example: e, space, f1"},
                      RefusalCase{"e", "", "Stop key cannot be empty. Example: f12"},
                      RefusalCase{"e", " \u00a0 ", "Stop key cannot be empty. Example: f12"}));

TEST(FormCollectors, OnlyTheProfileTakesTheAutoStartFlag) {
    WindowHarness harness(WindowOptions().hidden());
    AppUI& window = harness.window();
    // Both states are tried, so a flag that is stuck at either value fails.
    for (const bool ticked : {true, false}) {
        widgets(window).autostart_chk->setChecked(ticked);
        EXPECT_EQ(read_forms(window, QStringLiteral("Default")).auto_start, ticked);
    }
}

TEST(FormCollectors, LeaveTheSettingsOfARunningEngineAlone) {
    WindowHarness harness(WindowOptions().hidden());
    AppUI& window = harness.window();
    type_form(window, {"e", "f12", "fixed", "13", "10", "18", "13", "12"});
    start_from_form(window); // the first press is 13 s away

    // Start during the run: the form is validated, the summary shows the running settings and
    // the engine refuses a second run.
    type_form(window, {"q, w", "f8", "random", "2", "3", "4", "5", "6"});
    window.controller().on_start();
    EXPECT_EQ(window.controller().engine().settings().keys, std::vector<std::string>{"e"});
    EXPECT_EQ(window.controller().engine().settings().interval_mode,
              IntervalModeSetting(IntervalMode::Fixed));
    // The running form typed 10 here, the new one 3.
    EXPECT_EQ(window.controller().engine().settings().interval_min, 10);
    // Lets queued events through first, so that the log is complete when its lines are counted.
    run_posted_events();
    // One line comes from the first start and one from the refused one; both name the keys of the
    // run that is going on.
    EXPECT_EQ(log_lines(window).count(QStringLiteral("  \u2022 Keys: e")), 2);
    EXPECT_FALSE(log_lines(window).contains(QStringLiteral("  \u2022 Keys: q, w")));

    // Even with a run going on, an empty list is reported as a form error, and the run must
    // survive it.
    widgets(window).keys_entry->setText(QString());
    window.controller().on_start();
    EXPECT_EQ(harness.dialogs().shown.back(),
              (DialogRecord{DialogRecord::Kind::Error, QStringLiteral("Start failed"),
                            EMPTY_KEYS_MESSAGE}))
        << "still validated";
    EXPECT_TRUE(window.controller().engine().is_running());
    stop_run(window);
}

} // namespace
} // namespace pressiva::ui::testing
