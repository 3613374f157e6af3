/*
 * Pins the conversion between run states and their text in both directions, where reading is
 * strict: a difference in case, a stray space or empty text gives Stopped rather than an error.
 */
#include "engine/run_status.h"

#include <gtest/gtest.h>
#include <string_view>

namespace pressiva {
namespace {

TEST(RunStatusText, NamesEachStatusInCapitals) {
    EXPECT_EQ(run_status_text(RunStatus::Running), "RUNNING");
    EXPECT_EQ(run_status_text(RunStatus::Stopped), "STOPPED");
}

TEST(RunStatusText, OnlyTheExactRunningTextIsRunning) {
    EXPECT_EQ(run_status_of_text("RUNNING"), RunStatus::Running);
    for (const std::string_view other : {"STOPPED", "running", " RUNNING", "RUNNING ", ""})
        EXPECT_EQ(run_status_of_text(other), RunStatus::Stopped) << "«" << other << "»";
}

} // namespace
} // namespace pressiva
