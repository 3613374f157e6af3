// The look as drawn: the window is grabbed and single pixels are compared with the theme's
// colours, away from text and edges.

#include "ui/status_dot.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace pressiva::ui::testing {
namespace {

// A point inside the left padding of a widget, vertically centred: no text is drawn there.
QPoint in_left_padding(QWidget* widget) {
    // Widget coordinates: a button 30 high is sampled at (5, 15), in from its left border and
    // clear of its rounded corners.
    return {5, widget->height() / 2};
}

// Climbs from the widget itself, so a widget that carries the variant is its own answer.
// Containers such as the header or a card are reached this way from a widget inside them. An unset
// property reads as an empty string and so matches no named variant.
QWidget* ancestor_with_variant(QWidget* widget, const char* variant) {
    for (; widget; widget = widget->parentWidget())
        if (widget->property("variant").toString() == QLatin1String(variant))
            return widget;
    // Reached past the top-level window, or at once for a null widget; expect_samples turns it
    // into a failure.
    return nullptr;
}

// One pixel to compare. The widget and the point are functions because both depend on a live
// window: the point is worked out from the widget's size only when expect_samples reaches the row.
struct Sample {
    const char* what;
    std::function<QWidget*(AppUI&)> widget;
    std::function<QPoint(QWidget*)> point;
    // Compared as text with QColor::name(), so it has to be written as "#rrggbb" in lower case.
    const char* colour;
};

void expect_samples(AppUI& window, const std::vector<Sample>& samples) {
    for (const Sample& sample : samples) {
        QWidget* widget = sample.widget(window);
        // A null widget would be dereferenced on the next line. The assertion leaves this function
        // only: later samples are skipped, while the calling test goes on.
        ASSERT_NE(widget, nullptr) << sample.what;
        EXPECT_EQ(pixel_at(widget, sample.point(widget)).name(), QLatin1String(sample.colour))
            << sample.what;
    }
}

// The stopped look. The status dot is sampled twice: its middle has the dot's colour, while its
// corner has to show the pill's #3a3a3a, so that no square is seen around the circle.
TEST(WindowLook, AtStartUp) {
    WindowHarness harness;
    run_posted_events();
    expect_samples(
        harness.window(),
        {
            {"Start button", [](AppUI& w) { return widgets(w).start_btn; }, in_left_padding,
             "#d51920"},
            {"disabled Stop button", [](AppUI& w) { return widgets(w).stop_btn; }, in_left_padding,
             "#1a1b1f"},
            {"Save button", [](AppUI& w) { return widgets(w).save_profile_btn; }, in_left_padding,
             "#23242a"},
            {"status pill", [](AppUI& w) { return widgets(w).status_pill; },
             [](QWidget*) { return QPoint(4, 4); }, "#3a3a3a"},
            {"status dot", [](AppUI& w) { return widgets(w).status_dot; },
             [](QWidget*) { return QPoint(6, 6); }, "#b0b2b8"},
            {"status dot's corner", [](AppUI& w) { return widgets(w).status_dot; },
             [](QWidget*) { return QPoint(0, 0); }, "#3a3a3a"},
            {"log view", [](AppUI& w) { return widgets(w).log_text->viewport(); },
             [](QWidget* v) { return QPoint(v->width() - 4, v->height() - 4); }, "#101012"},
            {"keys field", [](AppUI& w) { return widgets(w).keys_entry; },
             [](QWidget* e) { return QPoint(e->width() - 4, e->height() / 2); }, "#111113"},
            {"header band",
             [](AppUI& w) { return ancestor_with_variant(widgets(w).status_pill, "header"); },
             [](QWidget* h) { return QPoint(h->width() / 2, h->height() / 2); }, "#141416"},
            {"header outline",
             [](AppUI& w) { return ancestor_with_variant(widgets(w).status_pill, "header"); },
             [](QWidget* h) { return QPoint(h->width() / 2, 0); }, "#2a2b31"},
            {"card", [](AppUI& w) { return ancestor_with_variant(widgets(w).start_btn, "card"); },
             [](QWidget*) { return QPoint(3, 3); }, "#1b1c1f"},
            {"window",
             [](AppUI& w) { return ancestor_with_variant(widgets(w).start_btn, "main-area"); },
             [](QWidget*) { return QPoint(3, 3); }, "#0f0f10"},
        });
}

// Start and Stop swap roles here. The enabled Stop button has the card's #1b1c1f, one step from
// the disabled #1a1b1f in red and in green, so only an exact comparison tells the two states
// apart.
TEST(WindowLook, WhileRunning) {
    WindowHarness harness;
    harness.window().controller().set_status(RunStatus::Running);
    // The status change is posted, not done at once; without this the pixels would still be those
    // of the stopped window.
    run_posted_events();
    expect_samples(
        harness.window(),
        {
            {"disabled Start button", [](AppUI& w) { return widgets(w).start_btn; },
             in_left_padding, "#6b1a1d"},
            {"Stop button", [](AppUI& w) { return widgets(w).stop_btn; }, in_left_padding,
             "#1b1c1f"},
            {"disabled Save button", [](AppUI& w) { return widgets(w).save_profile_btn; },
             in_left_padding, "#1a1b1f"},
            {"Test button stays usable", [](AppUI& w) { return widgets(w).test_btn; },
             in_left_padding, "#23242a"},
            {"status pill", [](AppUI& w) { return widgets(w).status_pill; },
             [](QWidget*) { return QPoint(4, 4); }, "#1f8b4c"},
            {"status label", [](AppUI& w) { return widgets(w).status_label; },
             [](QWidget*) { return QPoint(2, 2); }, "#1f8b4c"},
            {"status dot", [](AppUI& w) { return widgets(w).status_dot; },
             [](QWidget*) { return QPoint(6, 6); }, "#c9ffd9"},
        });
}

TEST(WindowLook, CheckBoxHasAVisibleBoxAndGreysOutWhenLocked) {
    WindowHarness harness;
    QCheckBox* check = widgets(harness.window()).autostart_chk;
    // Unchecked, so that the sampled pixel belongs to the empty box and not to a checked one's
    // look.
    widgets(harness.window()).autostart_chk->setChecked(false);
    run_posted_events();
    QStyleOptionButton option;
    // Gives the option the check box's own rectangle and state, from which the style works out
    // where the box lies.
    option.initFrom(check);
    const QRect box = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
    ASSERT_TRUE(box.isValid());
    const QColor card(QStringLiteral("#1b1c1f"));
    // The middle of the left edge, where a rounded corner cannot blend the outline with the card.
    const QColor outline = pixel_at(check, QPoint(box.left(), box.center().y()));
    // Lightness runs from 0 to 255. The card's is (27 + 31) / 2 = 29, so the outline needs at
    // least 50; a darker outline fails too, as the difference is signed.
    EXPECT_GT(outline.lightness() - card.lightness(), 20) << outline.name().toStdString();

    // The text colour is read from the palette, since the pixels of smoothed letters are blends.
    EXPECT_EQ(check->palette().color(QPalette::Active, QPalette::WindowText).name(),
              QStringLiteral("#f4f4f5"));
    harness.window().controller().set_status(RunStatus::Running);
    run_posted_events();
    // The palette answers for the Disabled group even while the widget is enabled, so the state is
    // checked separately.
    ASSERT_FALSE(check->isEnabled());
    // Greyed like the locked fields and buttons.
    EXPECT_EQ(check->palette().color(QPalette::Disabled, QPalette::WindowText).name(),
              QStringLiteral("#7a7a80"));
}

// The button is a pointer to member, so a row can name it without a window; expect_hover_colours
// applies it to the window's widgets.
struct Hover {
    QPushButton* WindowWidgets::*button;
    const char* colour;
};

void expect_hover_colours(AppUI& window, std::initializer_list<Hover> hovers) {
    for (const auto& [member, colour] : hovers) {
        QPushButton* button = widgets(window).*member;
        QTest::mouseMove(button, button->rect().center());
        // The button learns of the pointer through an event that may arrive later, and a pixel
        // taken before it would show the colour without hover.
        ASSERT_TRUE(wait_until([&] { return button->underMouse(); }));
        EXPECT_EQ(pixel_at(button, in_left_padding(button)).name(), QLatin1String(colour))
            << button->text().toStdString();
    }
}

// Stop is hovered only during a run, when it is enabled. Start and Save are then disabled and keep
// the #6b1a1d and #1a1b1f they have without the pointer: a locked button does not react to it.
TEST(WindowLook, ButtonsUnderThePointer) {
    WindowHarness harness;
    expect_hover_colours(harness.window(), {{&WindowWidgets::start_btn, "#b3151b"},
                                            {&WindowWidgets::test_btn, "#2b2c33"}});

    harness.window().controller().set_status(RunStatus::Running);
    run_posted_events();
    expect_hover_colours(harness.window(), {{&WindowWidgets::stop_btn, "#2a2b31"},
                                            {&WindowWidgets::start_btn, "#6b1a1d"},
                                            {&WindowWidgets::save_profile_btn, "#1a1b1f"}});
}

} // namespace
} // namespace pressiva::ui::testing
