// The widgets of the main window: a header band (logo, title, notice, status pill) over three
// cards (profiles and settings, controls and statistics, the activity log).
//
// Every widget is created with its final parent, in the order in which Tab should visit it:
// Qt's default focus chain is the order of creation.

#include "ui/activity_log.h"
#include "ui/app_ui.h"
#include "ui/card_parts.h"
#include "ui/combo_text.h"
#include "ui/controls_card.h"
#include "ui/grid_cell.h"
#include "ui/status_pill.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace pressiva::ui {

using namespace parts;

namespace {

constexpr int HEADER_HEIGHT_PX = 82;
constexpr int HEADER_SIDE_PAD_PX = 20;
constexpr int LOGO_SIZE_PX = 40;
constexpr int MAIN_AREA_PAD_PX = 20;
constexpr int CARD_GAP_X_PX = 20;
constexpr int CARD_GAP_Y_PX = 30;
// Darkened by Fusion to about #6c6e76 for the box outline.
const QString CHECK_BOX_OUTLINE_BASE = QStringLiteral("#8a8d96");

const QStringList INTERVAL_MODES = {QStringLiteral("fixed"), QStringLiteral("random"),
                                    QStringLiteral("smart")};

} // namespace

void AppUI::_build_ui() {
    auto* root = new QWidget(this);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(root);

    _build_header(root);
    _build_main_area(root);
    _apply_status_look(false); // the window starts in the stopped look
    _refresh_mode_fields();
}

void AppUI::_build_header(QWidget* parent) {
    auto* header = new QFrame(parent);
    set_variant(header, Variant::Header);
    header->setFixedHeight(HEADER_HEIGHT_PX);
    parent->layout()->addWidget(header);

    auto* band = new QHBoxLayout(header);
    band->setContentsMargins(HEADER_SIDE_PAD_PX, 0, HEADER_SIDE_PAD_PX, 0);
    band->setSpacing(0);

    // Left part: logo and title box.
    auto* left = plain_box(header);
    auto* left_row = new QHBoxLayout(left);
    left_row->setContentsMargins(0, 0, 0, 0);
    left_row->setSpacing(0);
    band->addWidget(left, 0, Qt::AlignVCenter);

    _load_logo();
    if (!logo_img.isNull()) {
        auto* logo_label = new QLabel(left);
        logo_label->setPixmap(logo_img);
        logo_label->setFixedSize(LOGO_SIZE_PX, LOGO_SIZE_PX);
        left_row->addWidget(logo_label);
        left_row->addSpacing(10);
    }

    auto* tbox = plain_box(left);
    auto* titles = new QVBoxLayout(tbox);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    left_row->addWidget(tbox);
    titles->addWidget(
        label(tbox, QStringLiteral("PRESSIVA"), Variant::HeaderTitle, ui_font(16, true)), 0,
        Qt::AlignLeft);
    titles->addWidget(
        label(tbox, QStringLiteral(" Automation Tool"), Variant::HeaderMuted, ui_font(10)), 0,
        Qt::AlignLeft);

    band->addStretch(1);

    // Right part: notice and status pill.
    auto* right = plain_box(header);
    auto* right_row = new QHBoxLayout(right);
    right_row->setContentsMargins(0, 0, 0, 0);
    right_row->setSpacing(0);
    band->addWidget(right, 0, Qt::AlignVCenter);

    right_row->addWidget(label(right, APP_COPYRIGHT, Variant::HeaderMuted, ui_font(9)));
    right_row->addSpacing(12);

    status_pill = new StatusPill({QColor(running_green), QColor(stopped_gray)}, right);
    right_row->addWidget(status_pill, 0, Qt::AlignVCenter);
    status_dot = status_pill->dot();
    status_label = status_pill->label();
}

void AppUI::_load_logo() {
    // Optional: any failure leaves the header without a logo, and says nothing.
    QImageReader reader(resource_path(QStringLiteral("assets/logo.png")));
    QImage image = reader.read();
    if (image.isNull())
        return;
    image =
        image.convertToFormat(QImage::Format_RGBA8888)
            .scaled(LOGO_SIZE_PX, LOGO_SIZE_PX, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    logo_img = QPixmap::fromImage(image);
}

void AppUI::_build_main_area(QWidget* parent) {
    // On a short screen the main area scrolls instead of squeezing its fields: every widget
    // keeps at least its natural height, the log card giving up height first (down to its
    // few lines).
    auto* scroller = new QScrollArea(parent);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields, not to the area
    parent->layout()->addWidget(scroller);

    auto* main_area = new QFrame;
    set_variant(main_area, Variant::MainArea);
    scroller->setWidget(main_area); // before its children exist, so Tab visits them in order
    main_area_ = main_area;

    auto* grid = new QGridLayout(main_area);
    grid->setContentsMargins(MAIN_AREA_PAD_PX, MAIN_AREA_PAD_PX, MAIN_AREA_PAD_PX,
                             MAIN_AREA_PAD_PX);
    grid->setHorizontalSpacing(CARD_GAP_X_PX);
    grid->setVerticalSpacing(CARD_GAP_Y_PX);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    auto* left_card = new QFrame(main_area);
    set_variant(left_card, Variant::Card);
    grid->addWidget(left_card, 0, 0);
    _build_left_card(left_card);

    controls_card = new ControlsCard(main_area);
    grid->addWidget(controls_card, 0, 1);
    start_btn = controls_card->start_button();
    stop_btn = controls_card->stop_button();
    test_btn = controls_card->test_button();
    clear_btn = controls_card->clear_button();
    license_btn = controls_card->license_button();
    presses_label = controls_card->presses_label();
    runtime_label = controls_card->runtime_label();
    connect(controls_card, &ControlsCard::start_requested, this, [this] { on_start(); });
    connect(controls_card, &ControlsCard::stop_requested, this, [this] { on_stop(); });
    connect(controls_card, &ControlsCard::test_requested, this, [this] { on_test(); });
    connect(controls_card, &ControlsCard::clear_requested, this, [this] { on_clear(); });
    connect(controls_card, &ControlsCard::license_requested, this, [this] { show_license(); });

    activity_log = new ActivityLog(QColor(text), main_area);
    grid->addWidget(activity_log, 1, 0, 1, 2);
    log_text = activity_log->view();
}

void AppUI::_build_left_card(QFrame* left_card) {
    QGridLayout* grid = card_grid(left_card);

    place(grid,
          label(left_card, QStringLiteral("Profiles & Presets"), Variant::CardTitle,
                ui_font(12, true)),
          {0, 0}, Sticky::West);
    place(grid,
          label(left_card, QStringLiteral("Save, load and manage automation setups"),
                Variant::CardSub, ui_font(10)),
          {1, 0}, Sticky::West, {.top = 2, .bottom = 18});

    auto* prof_row = plain_box(left_card);
    place(grid, prof_row, {2, 0}, Sticky::Fill);
    QGridLayout* prof_grid = plain_grid(prof_row);
    prof_grid->setColumnStretch(1, 1);
    place(prof_grid, field_caption(prof_row, QStringLiteral("Active profile")), {0, 0},
          Sticky::West, {.right = 10});
    profile_combo = read_only_combo(prof_row);
    profile_combo->addItems(store->list_profiles());
    set_combo_text(profile_combo, store->get_active_name());
    place(prof_grid, profile_combo, {0, 1}, Sticky::Fill);

    auto* btns = plain_box(left_card);
    place(grid, btns, {3, 0}, Sticky::Fill, {.top = 12});
    QGridLayout* btn_grid = plain_grid(btns);
    btn_grid->setHorizontalSpacing(BUTTON_GAP_PX);
    save_profile_btn = subtle_button(btns, QStringLiteral("💾 SAVE"));
    save_as_btn = subtle_button(btns, QStringLiteral("🧩 SAVE AS…"));
    delete_btn = subtle_button(btns, QStringLiteral("🗑 DELETE"));
    for (int column = 0; column < 3; ++column)
        btn_grid->setColumnStretch(column, 1);
    btn_grid->addWidget(save_profile_btn, 0, 0);
    btn_grid->addWidget(save_as_btn, 0, 1);
    btn_grid->addWidget(delete_btn, 0, 2);

    auto* separator = new QFrame(left_card);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    place(grid, separator, {4, 0}, Sticky::Fill, {.top = 16, .bottom = 16});

    place(grid,
          label(left_card, QStringLiteral("Automation Settings"), Variant::CardTitle,
                ui_font(12, true)),
          {5, 0}, Sticky::West);
    place(grid,
          label(left_card, QStringLiteral("Multiple keys, interval modes and auto-start"),
                Variant::CardSub, ui_font(10)),
          {6, 0}, Sticky::West, {.top = 2, .bottom = 18});

    auto* form = plain_box(left_card);
    place(grid, form, {7, 0}, Sticky::Fill);
    _build_settings_form(form);
    keep_content_top_left(grid);

    connect(profile_combo, &QComboBox::activated, this, [this] { on_profile_selected(); });
    connect(save_profile_btn, &QPushButton::clicked, this, [this] { on_save_profile(); });
    connect(save_as_btn, &QPushButton::clicked, this, [this] { on_save_as(); });
    connect(delete_btn, &QPushButton::clicked, this, [this] { on_delete_profile(); });
}

void AppUI::_build_settings_form(QWidget* form) {
    QGridLayout* grid = plain_grid(form);
    grid->setColumnStretch(0, 1);

    place(grid, field_caption(form, QStringLiteral("Keys (comma separated)")), {0, 0}, Sticky::West,
          {.bottom = 6});
    keys_entry = form_entry(form);
    place(grid, keys_entry, {1, 0}, Sticky::Fill, {.bottom = 14});
    place(grid, field_caption(form, QStringLiteral("Stop key")), {2, 0}, Sticky::West,
          {.bottom = 6});
    stop_entry = form_entry(form);
    place(grid, stop_entry, {3, 0}, Sticky::Fill, {.bottom = 14});

    auto* rowm = plain_box(form);
    place(grid, rowm, {4, 0}, Sticky::Fill);
    QGridLayout* mode_grid = plain_grid(rowm);
    mode_grid->setColumnStretch(1, 1);
    place(mode_grid, field_caption(rowm, QStringLiteral("Interval mode")), {0, 0}, Sticky::West,
          {.right = 10});
    mode_combo = read_only_combo(rowm);
    mode_combo->addItems(INTERVAL_MODES);
    set_combo_text(mode_combo, QStringLiteral("fixed"));
    place(mode_grid, mode_combo, {0, 1}, Sticky::Fill);

    mode_fields = new QFrame(form);
    place(grid, mode_fields, {5, 0}, Sticky::Fill, {.top = 12});
    QGridLayout* fields_grid = plain_grid(mode_fields);
    fields_grid->setColumnStretch(0, 1);
    fields_grid->setColumnStretch(1, 1);
    fixed_label = field_caption(mode_fields, QStringLiteral("Fixed interval (s)"));
    fixed_entry = form_entry(mode_fields);
    rmin_label = field_caption(mode_fields, QStringLiteral("Min (s)"));
    rmin_entry = form_entry(mode_fields);
    rmax_label = field_caption(mode_fields, QStringLiteral("Max (s)"));
    rmax_entry = form_entry(mode_fields);
    smart_base_label = field_caption(mode_fields, QStringLiteral("Smart base (s)"));
    smart_base_entry = form_entry(mode_fields);
    smart_jit_label = field_caption(mode_fields, QStringLiteral("Jitter (%)"));
    smart_jit_entry = form_entry(mode_fields);
    for (QWidget* widget : mode_fields->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        widget->hide();

    autostart_chk = new QCheckBox(QStringLiteral("Auto start this profile on launch"), form);
    set_variant(autostart_chk, Variant::CardCheck);
    autostart_chk->setFont(ui_font(10));
    autostart_chk->setFocusPolicy(Qt::TabFocus); // as the buttons: a click keeps the focus
    // Fusion fills the box with the base colour (the card's) and outlines it with the window
    // colour darkened, which on the card's own colour would not show.
    QPalette check_palette = autostart_chk->palette();
    check_palette.setColor(QPalette::Window, QColor(CHECK_BOX_OUTLINE_BASE));
    autostart_chk->setPalette(check_palette);
    place(grid, autostart_chk, {6, 0}, Sticky::West, {.top = 16});

    place(grid,
          label(form, QStringLiteral("Tip: keys example: e, space, f1 | stop key example: f12"),
                Variant::Hint, ui_font(9)),
          {7, 0}, Sticky::West, {.top = 10});

    connect(mode_combo, &QComboBox::activated, this, [this] { _refresh_mode_fields(); });
}

int AppUI::_content_height() const {
    return HEADER_HEIGHT_PX + main_area_->minimumSizeHint().height();
}

void AppUI::_refresh_mode_fields() {
    auto* grid = static_cast<QGridLayout*>(mode_fields->layout());
    clear_grid(grid);
    for (QWidget* widget : mode_fields->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        widget->hide();

    auto show_at = [grid](QWidget* widget, Cell cell, Sticky sticky, Pad pad) {
        place(grid, widget, cell, sticky, pad);
        widget->show();
    };
    const Pad caption_pad{.bottom = 6};
    const QString mode = mode_var();
    if (mode == QLatin1String("fixed")) {
        show_at(fixed_label, {0, 0}, Sticky::West, caption_pad);
        show_at(fixed_entry, {1, 0}, Sticky::Fill, {});
    } else if (mode == QLatin1String("random")) {
        show_at(rmin_label, {0, 0}, Sticky::West, caption_pad);
        show_at(rmax_label, {0, 1}, Sticky::West, caption_pad);
        show_at(rmin_entry, {1, 0}, Sticky::Fill, {.right = 10});
        show_at(rmax_entry, {1, 1}, Sticky::Fill, {});
    } else {
        show_at(smart_base_label, {0, 0}, Sticky::West, caption_pad);
        show_at(smart_jit_label, {0, 1}, Sticky::West, caption_pad);
        show_at(smart_base_entry, {1, 0}, Sticky::Fill, {.right = 10});
        show_at(smart_jit_entry, {1, 1}, Sticky::Fill, {});
    }
}

} // namespace pressiva::ui
