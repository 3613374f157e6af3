// The texts of the interval mode: what a stored text runs as and is written back as, and what
// the settings form makes of the text it shows.

#include "engine/interval_mode.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace pressiva {
namespace {

struct ModeTextCase {
    std::string text;
    IntervalMode stored_runs_as; // the mode of from_stored_text(text)
    bool stored_is_the_mode;     // from_stored_text(text) equals the plain mode
    IntervalMode form_gives;     // the mode of from_form_text(text)
};

void PrintTo(const ModeTextCase& c, std::ostream* out) {
    *out << "«" << c.text << "»";
}

class IntervalModeText : public ::testing::TestWithParam<ModeTextCase> {};

TEST_P(IntervalModeText, RunsAsItsModeAndIsWrittenBackAsStored) {
    const ModeTextCase& c = GetParam();
    const IntervalModeSetting stored = IntervalModeSetting::from_stored_text(c.text);
    EXPECT_EQ(stored.mode(), c.stored_runs_as);
    EXPECT_EQ(stored.text(), c.text);
    EXPECT_EQ(stored == IntervalModeSetting(c.stored_runs_as), c.stored_is_the_mode);
}

TEST_P(IntervalModeText, FromTheFormIsOneOfTheThreeNamesOrFixed) {
    const ModeTextCase& c = GetParam();
    const IntervalModeSetting chosen = IntervalModeSetting::from_form_text(c.text);
    EXPECT_EQ(chosen, IntervalModeSetting(c.form_gives));
    EXPECT_EQ(chosen.text(), interval_mode_name(c.form_gives));
}

using enum IntervalMode;

INSTANTIATE_TEST_SUITE_P(Texts, IntervalModeText,
                         ::testing::Values(ModeTextCase{"fixed", Fixed, true, Fixed},
                                           ModeTextCase{"random", Random, true, Random},
                                           ModeTextCase{"smart", Smart, true, Smart},
                                           ModeTextCase{"Random", Smart, false, Fixed},
                                           ModeTextCase{"Fixed", Smart, false, Fixed},
                                           ModeTextCase{" smart ", Smart, false, Fixed},
                                           ModeTextCase{"turbo", Smart, false, Fixed},
                                           ModeTextCase{"", Smart, false, Fixed}));

TEST(IntervalModeSetting, IsFixedUnlessSet) {
    EXPECT_EQ(IntervalModeSetting().mode(), Fixed);
    EXPECT_EQ(IntervalModeSetting().text(), "fixed");
}

} // namespace
} // namespace pressiva
