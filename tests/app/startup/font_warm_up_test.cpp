// The font warm-up on its own thread: what it prepares must serve the window's thread, and it
// must end whether or not its second stage was asked for. Each test runs in a process of its own
// (one per test), so no window has registered the symbol font before.

#include "app/startup/font_warm_up.h"
#include "ui/theme.h"
#include "ui_test_support.h"

#include <QFontDatabase>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using pressiva::app::startup::FontWarmUp;
using pressiva::ui::ui_font;
using pressiva::ui::testing::families_drawing;

namespace {

const QString SYMBOL_FAMILY = QStringLiteral("Pressiva Symbols");

TEST(FontWarmUp, TheWindowsThreadDrawsCaptionSymbolsFromTheFontRegisteredOnTheOtherThread) {
    ASSERT_FALSE(QFontDatabase::families().contains(SYMBOL_FAMILY)) << "registered before";
    FontWarmUp warm_up;
    warm_up.continue_with_font_database();
    warm_up.wait();

    EXPECT_TRUE(QFontDatabase::families().contains(SYMBOL_FAMILY));
    EXPECT_EQ(families_drawing(QStringLiteral("💾 SAVE"), ui_font(10)),
              (QStringList{QStringLiteral("DejaVu Sans"), SYMBOL_FAMILY}));
}

TEST(FontWarmUp, EndsWhenItsSecondStageIsNotAskedFor) {
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> end = ended->get_future();
    std::thread([ended] {
        { FontWarmUp warm_up; } // its thread would wait for the second stage for ever
        ended->set_value();
    }).detach();
    ASSERT_EQ(end.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "the warm-up kept waiting for a stage that was never asked for";
    EXPECT_FALSE(QFontDatabase::families().contains(SYMBOL_FAMILY)) << "the second stage ran";
}

} // namespace
