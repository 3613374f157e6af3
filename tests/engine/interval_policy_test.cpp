/*
 * Checks how an engine turns the interval settings of a run into the seconds to wait before the
 * next press. A table of cases feeds one parameterised test, which builds run settings from a
 * case, draws many intervals from one engine and holds them against the range the case expects.
 * Two further tests show that random and smart draws vary, and that two engines with equal
 * settings give different series. No run is started here; the fake keyboard is passed because the
 * engine is constructed with one.
 */
#include "engine/pressiva_engine.h"
#include "keyboard/fake/fake_keyboard.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>

namespace pressiva {
namespace {

// If draws are even, the chance that 500 of them all miss a given tenth of the range is 0.9^500,
// about 1e-23, so the spread checks do not fail by chance.
constexpr int DRAWS_PER_CASE = 500;
// Absorbs rounding in bounds such as 13 * 1.12, which have no exact binary form.
constexpr double TOLERANCE = 1e-9;

struct IntervalCase {
    const char* name;
    std::string mode; // as a profile stores it
    // A case names the fields its mode depends on and leaves the others at these defaults.
    long long fixed = 13;
    long long min = 10;
    long long max = 18;
    long long base = 13;
    // Percent of the base to either side: 13 with 12 gives 13 - 1.56 = 11.44 up to 13 + 1.56 =
    // 14.56.
    long long jitter_pct = 12;
    // Bounds in seconds. Equal bounds mean that the draw must be exactly that value.
    double low;
    double high;
};

void PrintTo(const IntervalCase& c, std::ostream* out) {
    *out << c.name;
}

class IntervalPolicyTest : public ::testing::TestWithParam<IntervalCase> {
protected:
    PressivaEngine engine{std::make_shared<keyboard::FakeKeyboard>()};

    // The mode goes through the stored-text conversion instead of being set as an enum, so the
    // table also covers spellings such as "Fixed", which falls back to smart.
    static RunSettings settings_of(const IntervalCase& c) {
        RunSettings settings;
        settings.interval_mode = IntervalModeSetting::from_stored_text(c.mode);
        settings.interval_fixed = c.fixed;
        settings.interval_min = c.min;
        settings.interval_max = c.max;
        settings.smart_base = c.base;
        settings.smart_jitter_pct = c.jitter_pct;
        return settings;
    }
};

TEST_P(IntervalPolicyTest, EveryDrawLiesInTheRange) {
    const IntervalCase& c = GetParam();
    const RunSettings settings = settings_of(c);
    // Each extreme starts at the opposite end of the range, so the first draw inside the range
    // replaces it.
    double smallest = c.high;
    double largest = c.low;
    for (int i = 0; i < DRAWS_PER_CASE; ++i) {
        const double seconds = engine._pick_next_interval(settings);
        if (c.low == c.high) {
            ASSERT_EQ(seconds, c.low);
        } else {
            ASSERT_GE(seconds, c.low - TOLERANCE);
            ASSERT_LT(seconds, c.high + TOLERANCE);
        }
        smallest = std::min(smallest, seconds);
        largest = std::max(largest, seconds);
    }
    // The draws spread over the whole range, not a part of it.
    const double tenth = (c.high - c.low) / 10;
    // For random draws from 10 to 18 a tenth is 0.8: the smallest must be at most 10.8 and the
    // largest at least 17.2. For a range of one point the tenth is 0 and both checks hold.
    EXPECT_LE(smallest, c.low + tenth);
    EXPECT_GE(largest, c.high - tenth);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Modes, IntervalPolicyTest, ::testing::Values(
    IntervalCase{.name = "fixed", .mode = "fixed", .fixed = 13, .low = 13.0, .high = 13.0},
    IntervalCase{.name = "fixed_zero_is_one", .mode = "fixed", .fixed = 0, .low = 1.0, .high = 1.0},
    IntervalCase{.name = "fixed_negative_is_one", .mode = "fixed", .fixed = -7, .low = 1.0, .high = 1.0},
    IntervalCase{.name = "random", .mode = "random", .min = 10, .max = 18, .low = 10.0, .high = 18.0},
    IntervalCase{.name = "random_min_zero_is_one", .mode = "random", .min = 0, .max = 5, .low = 1.0, .high = 5.0},
    IntervalCase{.name = "random_all_zero_is_one", .mode = "random", .min = 0, .max = 0, .low = 1.0, .high = 1.0},
    IntervalCase{.name = "random_reversed_collapses_on_min", .mode = "random", .min = 15, .max = 8, .low = 15.0, .high = 15.0},
    IntervalCase{.name = "smart", .mode = "smart", .base = 13, .jitter_pct = 12, .low = 11.44, .high = 14.56},
    IntervalCase{.name = "smart_wide", .mode = "smart", .base = 13, .jitter_pct = 80, .low = 2.6, .high = 23.4},
    IntervalCase{.name = "smart_low_raised_to_one", .mode = "smart", .base = 1, .jitter_pct = 50, .low = 1.0, .high = 1.5},
    IntervalCase{.name = "smart_jitter_over_100", .mode = "smart", .base = 10, .jitter_pct = 150, .low = 1.0, .high = 25.0},
    IntervalCase{.name = "smart_jitter_zero_is_exact", .mode = "smart", .base = 13, .jitter_pct = 0, .low = 13.0, .high = 13.0},
    IntervalCase{.name = "smart_negative_jitter_is_zero", .mode = "smart", .base = 7, .jitter_pct = -20, .low = 7.0, .high = 7.0},
    IntervalCase{.name = "smart_base_zero_is_one", .mode = "smart", .base = 0, .jitter_pct = 0, .low = 1.0, .high = 1.0},
    IntervalCase{.name = "capitalised_fixed_is_smart", .mode = "Fixed", .fixed = 5, .base = 13, .jitter_pct = 0, .low = 13.0, .high = 13.0},
    IntervalCase{.name = "empty_mode_is_smart", .mode = "", .fixed = 5, .base = 9, .jitter_pct = 0, .low = 9.0, .high = 9.0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(IntervalPolicy, RandomAndSmartDrawsVary) {
    PressivaEngine engine{std::make_shared<keyboard::FakeKeyboard>()};
    for (const IntervalMode mode : {IntervalMode::Random, IntervalMode::Smart}) {
        RunSettings settings;
        settings.interval_mode = mode;
        std::set<double> seen;
        for (int i = 0; i < 20; ++i) {
            seen.insert(engine._pick_next_interval(settings));
        }
        // Room for a few repeats, but not for a coarse result: whole seconds from 10 to 18, say,
        // would give at most 9 different values.
        EXPECT_GT(seen.size(), 15u) << interval_mode_name(mode);
    }
}

TEST(IntervalPolicy, EachEngineDrawsItsOwnSeries) {
    PressivaEngine first{std::make_shared<keyboard::FakeKeyboard>()};
    PressivaEngine second{std::make_shared<keyboard::FakeKeyboard>()};
    RunSettings settings;
    settings.interval_mode = IntervalMode::Random;
    std::vector<double> first_series;
    std::vector<double> second_series;
    for (int i = 0; i < 5; ++i) {
        first_series.push_back(first._pick_next_interval(settings));
        second_series.push_back(second._pick_next_interval(settings));
    }
    // Settings are equal and the engines take turns, so the difference has to come from inside
    // each engine. Five draws make a chance match negligible.
    EXPECT_NE(first_series, second_series);
}

} // namespace
} // namespace pressiva
