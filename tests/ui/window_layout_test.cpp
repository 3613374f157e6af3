// What the window shows after start-up: texts and fonts, initial states, the data files, the
// interval fields of each mode, the focus order and how the cards share the window's space.

#include "ui/settings_form.h"
#include "ui_test_support.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

namespace pressiva::ui::testing {
namespace {

// One row of the table below. The members are bound by position, both in the braces of each row
// and in the structured binding of the test's loop, so a reordered or inserted member has to be
// followed in both places.
struct TextLook {
    QString text;
    int point_size;
    bool bold;
};

// Every fixed text of the window (buttons and check box included) with its font.
const TextLook WINDOW_TEXTS[] = {
    {QStringLiteral("PRESSIVA"), 16, true},
    {QStringLiteral(" Automation Tool"), 10, false},
    {APP_COPYRIGHT, 9, false},
    {QStringLiteral("STOPPED"), 10, true},
    {QStringLiteral("Profiles & Presets"), 12, true},
    {QStringLiteral("Save, load and manage automation setups"), 10, false},
    {QStringLiteral("Active profile"), 10, true},
    {QStringLiteral("💾 SAVE"), 10, false},
    {QStringLiteral("🧩 SAVE AS…"), 10, false},
    {QStringLiteral("🗑 DELETE"), 10, false},
    {QStringLiteral("Automation Settings"), 12, true},
    {QStringLiteral("Multiple keys, interval modes and auto-start"), 10, false},
    {QStringLiteral("Keys (comma separated)"), 10, true},
    {QStringLiteral("Stop key"), 10, true},
    {QStringLiteral("Interval mode"), 10, true},
    {QStringLiteral("Fixed interval (s)"), 10, true},
    {QStringLiteral("Min (s)"), 10, true},
    {QStringLiteral("Max (s)"), 10, true},
    {QStringLiteral("Smart base (s)"), 10, true},
    {QStringLiteral("Jitter (%)"), 10, true},
    {QStringLiteral("Auto start this profile on launch"), 10, false},
    {QStringLiteral("Tip: keys example: e, space, f1 | stop key example: f12"), 9, false},
    {QStringLiteral("Controls"), 12, true},
    {QStringLiteral("Start/stop automation + testing tools"), 10, false},
    {QStringLiteral("▶ START"), 11, true},
    {QStringLiteral("⏹ STOP"), 11, false},
    {QStringLiteral("🔧 TEST"), 10, false},
    {QStringLiteral("🗑 CLEAR LOG"), 10, false},
    {QStringLiteral("📄 LICENSE"), 10, false},
    {QStringLiteral("📊 Statistics"), 11, true},
    {QStringLiteral("Presses"), 10, false},
    {QStringLiteral("Runtime"), 10, false},
    {QStringLiteral("Activity Log"), 12, true},
    {QStringLiteral("Professional real-time logging"), 10, false},
};

// The widgets that show `text`: labels, buttons and check boxes.
QList<QWidget*> widgets_showing(QWidget& window, const QString& text) {
    // findChildren walks the whole widget tree, and the match is exact, so a changed emoji or a
    // lost leading space, as in " Automation Tool", finds nothing. QAbstractButton takes in push
    // buttons and check boxes alike. No label is also a button, so no widget is counted twice.
    QList<QWidget*> found;
    for (auto* label : window.findChildren<QLabel*>())
        if (label->text() == text)
            found.append(label);
    for (auto* button : window.findChildren<QAbstractButton*>())
        if (button->text() == text)
            found.append(button);
    return found;
}

// Walks the table row by row. The size check is an ASSERT because front() on an empty list is
// undefined; it also means that the first text that is missing or shown twice ends the test, while
// a wrong font only marks its own row as failed.
TEST(WindowLayout, ShowsEveryTextOnceInItsFont) {
    WindowHarness harness;
    for (const auto& [text, point_size, bold] : WINDOW_TEXTS) {
        SCOPED_TRACE(text.toStdString());
        const QList<QWidget*> widgets = widgets_showing(harness.window(), text);
        ASSERT_EQ(widgets.size(), 1);
        EXPECT_EQ(widgets.front()->font().pointSize(), point_size);
        EXPECT_EQ(widgets.front()->font().bold(), bold);
    }
}

TEST(WindowLayout, StartsStoppedWithTheDefaultProfileLoaded) {
    WindowHarness harness;
    AppUI& window = harness.window();
    // The start-up lines reach the log through posted events, so they have to run before the log
    // and the status are read below.
    run_posted_events();

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Pressiva — Orrindale"));
    // Taller than 740 where the content needs it and the screen allows (see AppUI).
    EXPECT_EQ(window.width(), 1040);
    EXPECT_GE(window.height(), 740);
    EXPECT_EQ(window.minimumSize(), QSize(920, 620));

    // Each widgets() call searches the window again by object name. A missing name is reported as
    // a failure but leaves a null pointer, which the next arrow would then dereference.
    EXPECT_TRUE(widgets(window).start_btn->isEnabled());
    EXPECT_FALSE(widgets(window).stop_btn->isEnabled());
    for (QWidget* always_on :
         {widgets(window).test_btn, widgets(window).clear_btn, widgets(window).license_btn})
        EXPECT_TRUE(always_on->isEnabled());
    EXPECT_EQ(shown_status(window), QStringLiteral("STOPPED"));
    EXPECT_EQ(widgets(window).presses_label->text(), QStringLiteral("0"));
    EXPECT_EQ(widgets(window).runtime_label->text(), QStringLiteral("00:00:00"));

    EXPECT_EQ(shown_profile_name(window), QStringLiteral("Default"));
    EXPECT_EQ(combo_text(widgets(window).mode_combo), QStringLiteral("fixed"));
    EXPECT_FALSE(widgets(window).profile_combo->isEditable());
    EXPECT_FALSE(widgets(window).mode_combo->isEditable());
    EXPECT_FALSE(widgets(window).log_text->isReadOnly());

    // The whole log is compared, so a first start without a profiles file must report these two
    // lines and nothing else, in this order.
    EXPECT_EQ(log_lines(window),
              QStringList({QStringLiteral("Pressiva — ") + APP_COPYRIGHT, APP_LICENSE_HINT}));
    EXPECT_TRUE(harness.dialogs().shown.empty());
}

TEST(WindowLayout, ModeListShowsItsThreeModes) {
    WindowHarness harness;
    // The order is checked as well as the texts, because the list is compared entry by entry from
    // index 0.
    QStringList entries;
    for (int i = 0; i < widgets(harness.window()).mode_combo->count(); ++i)
        entries << widgets(harness.window()).mode_combo->itemText(i);
    EXPECT_EQ(entries, QStringList({"fixed", "random", "smart"}));
}

TEST(WindowLayout, ALongProfileNameDoesNotWidenTheOpenedListBeyondTheField) {
    const QString long_name =
        QStringLiteral("Quarterly inventory reconciliation, third floor ").repeated(4);
    // One arg() call fills both "%1" markers, since QString replaces every occurrence of the
    // lowest-numbered marker. The name therefore serves as both the key and the "name" value. It
    // holds no quote or backslash, so it needs no JSON escaping.
    WindowOptions options;
    options.profiles_json =
        QStringLiteral(R"({"profiles": {"Default": {"name": "Default"}, "%1": {"name": "%1"}}})")
            .arg(long_name.trimmed())
            .toUtf8();
    WindowHarness harness(options);
    QComboBox* list = widgets(harness.window()).profile_combo;
    ASSERT_EQ(list->count(), 2);
    // A precondition of the test: if the name fitted into the field, the opened list would have no
    // cause to grow and the width check below would prove nothing.
    ASSERT_GT(list->fontMetrics().horizontalAdvance(long_name), list->width());

    list->showPopup();
    // The view sits inside the popup's own top-level window, so window() gives the frame that the
    // user sees rather than the inner list.
    QWidget* opened = list->view()->window();
    ASSERT_TRUE(wait_until([&] { return opened->isVisible(); }));
    EXPECT_LE(opened->width(), list->width());
    list->hidePopup();
}

// ---- data files -------------------------------------------------------------------------

// The size of the header's logo; invalid when the header shows none.
QSize logo_size(const QWidget& window) {
    // The size is in device-independent pixels: an 80 by 80 pixmap with a ratio of 2 counts as 40
    // by 40. Only a missing label gives the invalid QSize(); a label without a picture would give
    // 0 by 0, which QSize regards as valid.
    const auto* logo = window.findChild<QLabel*>(QStringLiteral("logo_label"));
    return logo ? logo->pixmap().deviceIndependentSize().toSize() : QSize();
}

TEST(WindowDataFiles, ComeFromTheProgramItselfByDefault) {
    WindowHarness harness;
    // The icon is set once the window has painted its first frame.
    ASSERT_TRUE(wait_until([&] { return harness.window().testAttribute(Qt::WA_SetWindowIcon); }));
    const QList<QSize> icon_sizes = harness.window().windowIcon().availableSizes();
    EXPECT_TRUE(icon_sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(icon_sizes.contains(QSize(256, 256)));
    EXPECT_EQ(logo_size(harness.window()), QSize(40, 40));
    EXPECT_TRUE(QFile::exists(harness.window().resource_path(QStringLiteral("LICENSE.txt"))));
}

TEST(WindowDataFiles, ResourcePathJoinsWithOneSlash) {
    // The first two cases give the base without and with its trailing slash and expect one slash
    // at the join in both. The last one shows that the built-in base leads to a Qt resource path,
    // which starts with ":/".
    EXPECT_EQ(resource_path(QStringLiteral("/opt/pressiva"), QStringLiteral("assets/icon.ico")),
              QStringLiteral("/opt/pressiva/assets/icon.ico"));
    EXPECT_EQ(resource_path(QStringLiteral("/opt/pressiva/"), QStringLiteral("LICENSE.txt")),
              QStringLiteral("/opt/pressiva/LICENSE.txt"));
    EXPECT_EQ(resource_path(default_resource_base(), QStringLiteral("assets/logo.png")),
              QStringLiteral(":/pressiva/assets/logo.png"));
}

// What the test puts at assets/logo.png: nothing at all, a text that no image reader accepts, or a
// real picture that is three times as wide as it is high.
enum class LogoFile { Missing, Undecodable, Wide };

class WindowLogo : public ::testing::TestWithParam<LogoFile> {};

TEST_P(WindowLogo, IsFortyPixelsSquareOrAbsentWithoutAWord) {
    // Declared before the harness so that it is destroyed after it: the folder stays in place for
    // as long as the window lives.
    QTemporaryDir resources;
    QDir().mkpath(resources.filePath(QStringLiteral("assets")));
    const QString logo_path = resources.filePath(QStringLiteral("assets/logo.png"));
    if (GetParam() == LogoFile::Undecodable) {
        // The file is closed, and its bytes flushed to disk, when this block ends, which is before
        // the window is built and looks for the logo.
        QFile file(logo_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    } else if (GetParam() == LogoFile::Wide) {
        // At 300 by 100, a logo scaled with its proportions kept to a width of 40 would be only 13
        // high, so the expected 40 by 40 shows that the result is made square. A new QImage has
        // undefined pixels, hence the fill.
        QImage wide(300, 100, QImage::Format_ARGB32);
        wide.fill(Qt::red);
        ASSERT_TRUE(wide.save(logo_path));
    }

    // with_resource_base() returns a reference to the temporary options, which live until the end
    // of this statement. That is enough for the constructor call, but a reference kept for later
    // would dangle.
    WindowHarness harness(WindowOptions().with_resource_base(resources.path()));
    run_posted_events();

    if (GetParam() == LogoFile::Wide)
        EXPECT_EQ(logo_size(harness.window()), QSize(40, 40));
    else
        EXPECT_FALSE(logo_size(harness.window()).isValid()) << "no logo in the header";
    // No icon file in that folder: the default icon, and nothing said about either.
    EXPECT_FALSE(harness.window().testAttribute(Qt::WA_SetWindowIcon));
    EXPECT_TRUE(harness.dialogs().shown.empty());
    // The two lines are the ones of every normal start, so a third would be a message about the
    // logo or the icon.
    EXPECT_EQ(log_lines(harness.window()).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Files, WindowLogo,
                         ::testing::Values(LogoFile::Missing, LogoFile::Undecodable,
                                           LogoFile::Wide));

// ---- interval fields --------------------------------------------------------------------

QWidget* widget_at(QGridLayout* grid, int row, int column) {
    // A cell may hold a widget directly or a nested layout, whose first item then stands for the
    // cell. An empty cell, an empty layout and a first item that is no widget all give null, which
    // is also what the expected grid holds for an unused place.
    QLayoutItem* item = grid->itemAtPosition(row, column);
    if (!item)
        return nullptr;
    if (item->widget())
        return item->widget();
    return item->layout() && item->layout()->count() > 0 ? item->layout()->itemAt(0)->widget()
                                                         : nullptr;
}

// A mode as the list shows it, with the fields it must lead to. Smart is the fallback: "", "turbo"
// and even "Random" with a capital R show the smart pair, so the mode names are case-sensitive.
struct ModeCase {
    const char* mode;
    const char* shown; // "fixed", "random" or "smart": the pair or pairs that must show
};

class WindowModeFields : public ::testing::TestWithParam<ModeCase> {};

TEST_P(WindowModeFields, ShowOnlyThePairsOfTheMode) {
    WindowHarness harness;
    AppUI& window = harness.window();
    const QString mode = QString::fromUtf8(GetParam().mode);
    // findText compares exactly and with case by default. "random" gives its index and takes the
    // first branch, while "Random" and "" give -1 and take the second.
    const int entry = widgets(window).mode_combo->findText(mode);
    if (entry >= 0) {
        // Picked by the user: the list's own signal re-lays the area.
        widgets(window).mode_combo->setCurrentIndex(entry);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so it is sent by hand. The index is set first so that whatever answers the signal
        // already reads the new mode.
        emit widgets(window).mode_combo->activated(entry);
    } else {
        set_combo_text(widgets(window).mode_combo,
                       mode); // a loaded text that is none of the entries
        // No user choice happens on this path, so the form is told directly to lay out its fields
        // for the text just set.
        window.findChild<SettingsForm*>()->refresh_mode_fields();
    }
    EXPECT_EQ(combo_text(widgets(window).mode_combo), mode);

    using Grid = std::array<std::array<QWidget*, 2>, 2>;
    const QString shown = QString::fromUtf8(GetParam().shown);
    // Row 0 holds the labels and row 1 the entries below them; the columns are the left and the
    // right field. The braces set every place to null, and fixed mode leaves the right column that
    // way.
    Grid expected{};
    if (shown == QLatin1String("fixed"))
        expected = {
            {{widgets(window).fixed_label, nullptr}, {widgets(window).fixed_entry, nullptr}}};
    else if (shown == QLatin1String("random"))
        expected = {{{widgets(window).rmin_label, widgets(window).rmax_label},
                     {widgets(window).rmin_entry, widgets(window).rmax_entry}}};
    else
        expected = {{{widgets(window).smart_base_label, widgets(window).smart_jit_label},
                     {widgets(window).smart_base_entry, widgets(window).smart_jit_entry}}};

    auto* grid = qobject_cast<QGridLayout*>(widgets(window).mode_fields->layout());
    ASSERT_NE(grid, nullptr);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(widget_at(grid, row, column), expected[row][column])
                << "row " << row << ", column " << column;

    const QList<QWidget*> placed = {expected[0][0], expected[0][1], expected[1][0], expected[1][1]};
    // Checks the reverse too: each field that is not placed must be hidden, not merely out of the
    // grid. Only direct children count, because an entry may have inner widgets of its own.
    // isHidden() is used because it tells whether the widget itself is hidden, whatever the state
    // of its parents.
    for (QWidget* widget :
         widgets(window).mode_fields->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_EQ(widget->isHidden(), !placed.contains(widget))
            << widget->metaObject()->className();
}

INSTANTIATE_TEST_SUITE_P(Modes, WindowModeFields,
                         ::testing::Values(ModeCase{"fixed", "fixed"}, ModeCase{"random", "random"},
                                           ModeCase{"smart", "smart"}, ModeCase{"Random", "smart"},
                                           ModeCase{"", "smart"}, ModeCase{"turbo", "smart"}));

TEST(WindowModeFields, KeepTypedValuesWhileHidden) {
    WindowHarness harness;
    AppUI& window = harness.window();
    // Sets the text before the refresh, since the refresh chooses the fields by the mode shown at
    // that moment.
    auto pick = [&](const QString& mode) {
        set_combo_text(widgets(window).mode_combo, mode);
        window.findChild<SettingsForm*>()->refresh_mode_fields();
    };
    pick(QStringLiteral("random"));
    widgets(window).rmin_entry->setText(QStringLiteral("7"));
    // Switching to fixed hides the random pair. Coming back must show the same "7", and the last
    // check makes sure that the field really is on screen again and not just holding its text.
    pick(QStringLiteral("fixed"));
    pick(QStringLiteral("random"));
    EXPECT_EQ(widgets(window).rmin_entry->text(), QStringLiteral("7"));
    EXPECT_FALSE(widgets(window).rmin_entry->isHidden());
}

// ---- focus order and space --------------------------------------------------------------

TEST(WindowLayout, TabVisitsTheInputsInTheirOrderOnScreen) {
    WindowHarness harness;
    AppUI& w = harness.window();
    const QList<QWidget*> expected = {
        widgets(w).profile_combo, widgets(w).save_profile_btn, widgets(w).save_as_btn,
        widgets(w).delete_btn,    widgets(w).keys_entry,       widgets(w).stop_entry,
        widgets(w).mode_combo,    widgets(w).fixed_entry,      widgets(w).rmin_entry,
        widgets(w).rmax_entry,    widgets(w).smart_base_entry, widgets(w).smart_jit_entry,
        widgets(w).autostart_chk, widgets(w).start_btn,        widgets(w).stop_btn,
        widgets(w).test_btn,      widgets(w).clear_btn,        widgets(w).license_btn,
        widgets(w).log_text,
    };
    QList<QWidget*> chain;
    // The focus chain is a ring, so the walk starts at the first input and ends on returning to
    // it; a do loop is needed because the end condition already holds at the start. The chain also
    // includes labels, frames and other widgets, which are skipped. Hidden entries and the
    // disabled stop button are part of it too, so their places are checked in any mode.
    QWidget* widget = expected.front();
    do {
        if (expected.contains(widget))
            chain.append(widget);
        widget = widget->nextInFocusChain();
    } while (widget != expected.front());
    EXPECT_EQ(chain, expected);
}

QWidget* ancestor_with_variant(QWidget* widget, const char* variant) {
    // The search begins with the widget itself and stops at the nearest match. A widget without
    // the property yields an empty string and is passed over; a null widget or no match gives
    // null.
    for (; widget; widget = widget->parentWidget())
        if (widget->property("variant").toString() == QLatin1String(variant))
            return widget;
    return nullptr;
}

// ---- short screens ----------------------------------------------------------------------

class WindowAtSize : public ::testing::TestWithParam<QSize> {};

// Every field, list, button and the check box keeps its natural height however short the
// window: the log card gives up height first, and then the main area scrolls.
TEST_P(WindowAtSize, KeepsEveryInputWhole) {
    WindowHarness harness;
    AppUI& window = harness.window();
    window.resize(GetParam());
    // A resize may take effect only after events have run, so the heights are not read until the
    // window reports the requested size.
    ASSERT_TRUE(wait_until([&] { return window.size() == GetParam(); }));
    run_posted_events();

    QList<QWidget*> inputs;
    for (auto* entry : window.findChildren<QLineEdit*>())
        inputs.append(entry);
    for (auto* combo : window.findChildren<QComboBox*>())
        inputs.append(combo);
    for (auto* button : window.findChildren<QAbstractButton*>())
        inputs.append(button);
    for (auto* label : window.findChildren<QLabel*>())
        inputs.append(label);
    // Guards against an empty pass: if the searches found few widgets or none, the loop below
    // would have little to fail on.
    ASSERT_GE(inputs.size(), 30);
    for (QWidget* input : inputs) {
        // Skips what is hidden by choice, such as the fields of the modes not selected, which get
        // no space from the layout.
        if (!input->isVisibleTo(&window))
            continue;
        SCOPED_TRACE(input->metaObject()->className() +
                     (" '" + input->objectName() + "'").toStdString());
        EXPECT_GE(input->height(), input->minimumSizeHint().height());
        EXPECT_GE(input->width(), input->minimumSizeHint().width());
    }
    EXPECT_GE(widgets(window).log_text->height(), widgets(window).log_text->minimumHeight());
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowAtSize,
                         ::testing::Values(QSize(920, 620), QSize(1040, 740), QSize(1366, 700)));

TEST(WindowLayout, OpensTallEnoughForItsContentWithoutScrolling) {
    WindowHarness harness;
    AppUI& window = harness.window();
    run_posted_events();
    auto* scroller = window.findChild<QScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(window.width(), 1040);
    EXPECT_GE(window.height(), 740);
    // The height is capped by the usable screen area, so the checks that no scroll bar shows rely
    // on a screen tall enough for the content.
    EXPECT_LE(window.height(), window.screen()->availableGeometry().height());
    EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());

    // At the smallest size the cards scroll instead, and only upwards and downwards.
    window.resize(920, 620);
    ASSERT_TRUE(wait_until([&] { return scroller->verticalScrollBar()->isVisible(); }));
    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
}

TEST(WindowLayout, ExtraSpaceGoesToTheColumnsEquallyAndToTheLogCardAlone) {
    WindowHarness harness;
    AppUI& window = harness.window();
    QWidget* left_card = ancestor_with_variant(widgets(window).keys_entry, "card");
    QWidget* right_card = ancestor_with_variant(widgets(window).start_btn, "card");
    QWidget* log_card = ancestor_with_variant(widgets(window).log_text, "card");
    QWidget* header = ancestor_with_variant(widgets(window).status_pill, "header");
    // Stops here if a card or the header was not found, since all four pointers are dereferenced
    // from now on.
    ASSERT_TRUE(left_card && right_card && log_card && header);

    window.resize(1040, 1000); // room for every card's natural height
    // Waits for the log card to take up its share, so that the first measurement is of the
    // finished layout and not of one still on its way.
    ASSERT_TRUE(wait_until([&] { return log_card->height() >= 200; }));
    // The positions are used as numbers below: 0 is the left card, 1 the right card, 2 the log
    // card, 3 the header and 4 the keys entry. The sizes are copied, so the first set stays as it
    // was after the next resize.
    auto sizes = [&] {
        return std::array<QSize, 5>{left_card->size(), right_card->size(), log_card->size(),
                                    header->size(), widgets(window).keys_entry->size()};
    };
    const auto before = sizes();
    window.resize(window.width() + 200, window.height() + 120);
    ASSERT_TRUE(wait_until([&] { return left_card->width() != before[0].width(); }));
    const auto after = sizes();

    // The 200 extra pixels of width split into 100 for each column, while the log card spans both
    // and gains all 200. The 120 extra pixels of height go to the log card alone, so the two upper
    // cards keep theirs.
    EXPECT_EQ(after[0].width() - before[0].width(), 100);
    EXPECT_EQ(after[1].width() - before[1].width(), 100);
    EXPECT_EQ(after[2].width() - before[2].width(), 200);
    EXPECT_EQ(after[0].height(), before[0].height());
    EXPECT_EQ(after[1].height(), before[1].height());
    EXPECT_EQ(after[2].height() - before[2].height(), 120);
    // An absolute value, unlike the differences above: the header's height is fixed and does not
    // depend on the window's.
    EXPECT_EQ(after[3].height(), 82);
    EXPECT_EQ(after[4], before[4]) << "the form keeps its natural size";
}

} // namespace
} // namespace pressiva::ui::testing
