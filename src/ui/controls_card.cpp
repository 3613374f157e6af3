#include "ui/controls_card.h"

#include "ui/card_parts.h"
#include "ui/counter_label.h"
#include "ui/duration_text.h"
#include "ui/grid_cell.h"
#include "ui/run_options_form.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <utility>

namespace pressiva::ui {

using namespace parts;

// Each widget has the card or a box inside it as parent, so Qt deletes them with the card and the
// member pointers own nothing.
ControlsCard::ControlsCard(QWidget* parent) : QFrame(parent) {
    set_variant(this, Variant::Card);
    QGridLayout* grid = card_grid(this);

    place(grid, label(this, QStringLiteral("Controls"), Variant::CardTitle, ui_font(12, true)),
          {0, 0}, Sticky::West);
    place(grid,
          label(this, QStringLiteral("Start/stop automation + testing tools"), Variant::CardSub,
                ui_font(10)),
          {1, 0}, Sticky::West, {.top = 2, .bottom = 18});

    // The buttons get a grid of their own, because their two equal columns would otherwise become
    // columns of the card, whose column 1 is spare room.
    auto* buttons = plain_box(this);
    place(grid, buttons, {2, 0}, Sticky::Fill);
    QGridLayout* button_grid = plain_grid(buttons);
    button_grid->setHorizontalSpacing(BUTTON_GAP_PX);
    button_grid->setVerticalSpacing(BUTTON_GAP_PX);
    button_grid->setColumnStretch(0, 1);
    button_grid->setColumnStretch(1, 1);
    start_btn_ = button(buttons, QStringLiteral("▶ START"), Variant::Primary, ui_font(11, true));
    stop_btn_ = button(buttons, QStringLiteral("⏹ STOP"), Variant::Ghost, ui_font(11));
    test_btn_ = subtle_button(buttons, QStringLiteral("🔧 TEST"));
    clear_btn_ = subtle_button(buttons, QStringLiteral("🗑 CLEAR LOG"));
    license_btn_ = subtle_button(buttons, QStringLiteral("📄 LICENSE"));
    const std::pair<QWidget*, const char*> named[] = {
        {start_btn_, "start_btn"}, {stop_btn_, "stop_btn"},       {test_btn_, "test_btn"},
        {clear_btn_, "clear_btn"}, {license_btn_, "license_btn"},
    };
    for (const auto& [widget, name] : named)
        widget->setObjectName(QLatin1String(name));
    button_grid->addWidget(start_btn_, 0, 0);
    button_grid->addWidget(stop_btn_, 0, 1);
    button_grid->addWidget(test_btn_, 1, 0);
    button_grid->addWidget(clear_btn_, 1, 1);
    button_grid->addWidget(license_btn_, 2, 0, 1, 2);

    auto* stats = plain_box(this);
    place(grid, stats, {3, 0}, Sticky::Fill, {.top = 18});
    auto* stats_column = new QVBoxLayout(stats);
    stats_column->setContentsMargins(0, 0, 0, 0);
    stats_column->setSpacing(0);
    stats_column->addWidget(
        label(stats, QStringLiteral("📊 Statistics"), Variant::CardText, ui_font(11, true)), 0,
        Qt::AlignLeft);
    stats_column->addSpacing(10);
    stats_column->addWidget(
        label(stats, QStringLiteral("Presses"), Variant::CardMuted, ui_font(10)), 0, Qt::AlignLeft);
    presses_label_ = label(stats, QStringLiteral("0"), Variant::CardText, ui_font(14, true));
    presses_label_->setObjectName(QStringLiteral("presses_label"));
    stats_column->addWidget(presses_label_, 0, Qt::AlignLeft);
    stats_column->addSpacing(10);
    stats_column->addWidget(
        label(stats, QStringLiteral("Runtime"), Variant::CardMuted, ui_font(10)), 0, Qt::AlignLeft);
    runtime_label_ = label(stats, QStringLiteral("00:00:00"), Variant::CardText, ui_font(14, true));
    runtime_label_->setObjectName(QStringLiteral("runtime_label"));
    stats_column->addWidget(runtime_label_, 0, Qt::AlignLeft);

    // The run options are wider than the buttons above them: they reach into the card's spare
    // column, so that the buttons and the statistics keep their own width.
    run_options_ = new RunOptionsForm(this);
    place(grid, run_options_, {4, 0, 1, 2}, Sticky::West, {.top = 18});
    // Set by hand, because keep_content_top_left would count two columns here, as the run options
    // span both, and put the stretch in column 2, outside their span.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 5, 1);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);

    // Each click is passed on signal to signal; the checked flag of clicked is dropped, as the
    // card's signals take no argument.
    connect(start_btn_, &QPushButton::clicked, this, &ControlsCard::start_requested);
    connect(stop_btn_, &QPushButton::clicked, this, &ControlsCard::stop_requested);
    connect(test_btn_, &QPushButton::clicked, this, &ControlsCard::test_requested);
    connect(clear_btn_, &QPushButton::clicked, this, &ControlsCard::clear_requested);
    connect(license_btn_, &QPushButton::clicked, this, &ControlsCard::license_requested);
}

void ControlsCard::show_running(bool running) {
    // The button that is offered now takes the keyboard focus from the one that goes grey, so
    // that a run started with the keyboard is stopped with the next Enter.
    QPushButton* offered = running ? stop_btn_ : start_btn_;
    QPushButton* withdrawn = running ? start_btn_ : stop_btn_;
    // Asks the window instead of hasFocus(), which is false while the window is inactive, so the
    // focus also moves when a run starts or stops behind another program.
    const bool focus_moves = withdrawn->window()->focusWidget() == withdrawn;
    // Enabled first, since a disabled widget takes no focus; the other button is disabled last,
    // because Qt moves the focus on by itself when the focused widget is disabled.
    offered->setEnabled(true);
    if (focus_moves)
        offered->setFocus(Qt::TabFocusReason);
    withdrawn->setEnabled(false);
}

void ControlsCard::show_stats(long long presses, long long runtime_sec) {
    presses_text_.show(*presses_label_, QString::number(presses));
    runtime_text_.show(*runtime_label_, duration_text(runtime_sec));
}

} // namespace pressiva::ui
